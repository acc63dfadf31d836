/*
 * Builds a ribbon of tabs, groups, bars and large buttons. TBarManager creates the buttons and
 * bars as hidden children of its owner and holds the font and image list they share. A TBar grids
 * its buttons one per column when large and three per column when small, and a TRibbonTabGroup
 * stacks one bar above a caption. A TRibbonTab lines up its groups between separators; on each
 * resize, show or layout request it picks a TFit, meaning how many groups from the right turn
 * small and how many buttons from the end move to an overflow menu, and applies it. The look and
 * feel functions install a Fusion proxy style, a fixed palette and hint pauses that the style and
 * an application-wide event filter read when they are used.
 */
#include "platform/widgets/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/widgets/ImageList.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

namespace {

constexpr int kLargeIconSize = 32;
constexpr int kSmallIconSize = 16;
// A caption wider than this, in pixels, is split into two lines at a space.
constexpr int kLargeButtonTextWidth = 76;
constexpr int kSmallButtonsPerColumn = 3;
// The strip kept at the tab's right edge for the overflow button whenever any button overflows.
constexpr int kOverflowButtonWidth = 22;

// Milliseconds before a hint appears and how long it stays; TKorvaneStyle and THintDurationFilter
// read these on each use.
struct THintPauses {
    int Pause = 500;
    int HidePause = 2500;
};

THintPauses& Pauses() {
    static THintPauses pauses;
    return pauses;
}

// ApplyLookAndFeel records the name here; the style and palette it installs do not depend on it.
QString& SkinName() {
    static QString name;
    return name;
}

// Fusion, with the hint pause of the program.
class TKorvaneStyle : public QProxyStyle {
  public:
    TKorvaneStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // The pause is read at every query, so SetHintPauses takes effect without installing the
        // style again.
        if (hint == SH_ToolTip_WakeUpDelay) return Pauses().Pause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Every hint of the application stays for the hide pause unless its widget says otherwise.
class THintDurationFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Only a widget whose duration is still negative, Qt's unset value, gets the hide
            // pause; returning false lets the hint event go on.
            if (widget->toolTipDuration() < 0) widget->setToolTipDuration(Pauses().HidePause);
        }
        return false;
    }
};

QString EscapeMnemonics(QString text) {
    // Doubling '&' makes Qt show it literally instead of as a mnemonic: "Save & Close" becomes
    // "Save && Close".
    return text.replace(u'&', QStringLiteral("&&"));
}

}  // namespace

// ---- TBarLargeButton ----

TBarLargeButton::TBarLargeButton(TBarManager& manager, QWidget* parent)
    : QToolButton(parent), fManager(manager) {
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(kLargeIconSize, kLargeIconSize));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    // Expanding height lets a large button fill the bar's height; SetSmall switches this back to
    // Preferred.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFont(manager.BarFont());
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick) RunGuarded(OnClick);
    });
}

void TBarLargeButton::SetCaption(const QString& caption) {
    fCaption = caption;
    ShowCaption();
}

void TBarLargeButton::ShowCaption() {
    // The caption is kept unescaped, and the shown text is derived again whenever the size mode or
    // the font changes.
    setText(fSmall ? SmallButtonText(fCaption)
                   : LargeButtonText(fCaption, fontMetrics(), kLargeButtonTextWidth));
}

void TBarLargeButton::SetSmall(bool small) {
    // An unchanged mode returns early, leaving the style, icon size and text as they are.
    if (small == fSmall) return;
    fSmall = small;
    setToolButtonStyle(small ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    const int iconSize = small ? kSmallIconSize : kLargeIconSize;
    setIconSize(QSize(iconSize, iconSize));
    setSizePolicy(QSizePolicy::Preferred, small ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    ShowCaption();
}

void TBarLargeButton::SetImageIndex(int index) {
    fImageIndex = index;
    RefreshImage();
}

void TBarLargeButton::RefreshImage() {
    const TImageList* images = fManager.LargeImages();
    // With no image list the icon is empty; an index outside the list gives a null icon from
    // TImageList.
    setIcon(images ? images->Icon(fImageIndex) : QIcon());
}

void TBarLargeButton::SetShortCut(const QKeySequence& key) {
    fShortCut = key;
    // One action is made on the first call and added to the owner window, so the key works
    // anywhere in that window even though the button never takes focus; it fires only while the
    // button is enabled, and through click(), so OnClick runs by the usual path.
    if (!fShortCutAction) {
        fShortCutAction = new QAction(this);
        fShortCutAction->setShortcutContext(Qt::WindowShortcut);
        fManager.Owner().addAction(fShortCutAction);
        connect(fShortCutAction, &QAction::triggered, this, [this] {
            if (isEnabled()) click();
        });
    }
    fShortCutAction->setShortcut(key);
}

// ---- TBar ----

TBar::TBar(QWidget* parent) : QWidget(parent), fLayout(nullptr) {
    // Building the empty grid here means fLayout is never null, which ArrangedWidth relies on when
    // it reads margins and spacing.
    PlaceButtons();
}

void TBar::SetCaption(const QString& caption) {
    fCaption = caption;
    // A group's caption label follows the bar through this callback.
    if (OnCaptionChanged) OnCaptionChanged();
}

void TBar::AddButton(TBarLargeButton& button) {
    button.setParent(this);
    fButtons.push_back(&button);
    // Adding a button shows every button again and drops any count set by an earlier Arrange.
    fShown = static_cast<int>(fButtons.size());
    PlaceButtons();
}

void TBar::Arrange(bool small, int shown) {
    shown = std::clamp(shown, 0, static_cast<int>(fButtons.size()));
    // PlaceButtons rebuilds the whole grid, so an unchanged arrangement is skipped.
    if (small == fSmall && shown == fShown) return;
    fSmall = small;
    fShown = shown;
    PlaceButtons();
}

// Measures an arrangement without changing any widget: each column is as wide as its widest button
// in the asked mode. Five small buttons make columns of 3 and 2, giving margins + widest of the
// first three + 2 + widest of the last two.
int TBar::ArrangedWidth(bool small, int shown) const {
    shown = std::clamp(shown, 0, static_cast<int>(fButtons.size()));
    if (shown == 0) return 0;
    // The clamp and the zero check guarantee at least one button here.
    const TBarManager& manager = fButtons.front()->Manager();
    const int perColumn = small ? kSmallButtonsPerColumn : 1;
    int width = fLayout->contentsMargins().left() + fLayout->contentsMargins().right();
    for (int first = 0; first < shown; first += perColumn) {
        int column = 0;
        for (int i = first; i < std::min(shown, first + perColumn); ++i)
            column = std::max(column, manager.ButtonSizeHint(*fButtons[size_t(i)], small).width());
        width += column + (first > 0 ? fLayout->horizontalSpacing() : 0);
    }
    return width;
}

// A fresh grid each time: a grid keeps the columns it once had.
void TBar::PlaceButtons() {
    // Deleting the old grid leaves the buttons as children of the bar; only their places are
    // rebuilt.
    delete fLayout;
    fLayout = new QGridLayout(this);
    fLayout->setContentsMargins(2, 1, 2, 0);  // two caption lines need every pixel
    fLayout->setHorizontalSpacing(2);
    fLayout->setVerticalSpacing(0);
    const int perColumn = fSmall ? kSmallButtonsPerColumn : 1;
    for (int i = 0; i < static_cast<int>(fButtons.size()); ++i) {
        TBarLargeButton& button = *fButtons[size_t(i)];
        button.SetSmall(fSmall);
        if (i < fShown) {
            // The row is i % perColumn and the column i / perColumn: when small, the fifth button
            // (i = 4) goes to row 1, column 1.
            fLayout->addWidget(&button, i % perColumn, i / perColumn);
            button.show();
        } else {
            // Buttons past the shown count are the ones offered in the tab's overflow menu.
            button.hide();
        }
    }
}

// ---- TBarManager ----

TBarManager::TBarManager(QWidget& owner)
    : QObject(&owner),
      fOwner(owner),
      fMeasure(std::make_unique<QToolButton>()),
      fFont(owner.font()) {
    // This button is never shown; it only measures buttons in the mode they are not in.
    fMeasure->setAutoRaise(true);
}

QSize TBarManager::ButtonSizeHint(const TBarLargeButton& button, bool small) const {
    // In the button's current mode its own hint is right; for the other mode the measure button is
    // given the same font, icon, style, icon size and text first.
    if (small == button.Small()) return button.sizeHint();
    QToolButton& measure = *fMeasure;
    measure.setFont(button.font());
    measure.setIcon(button.icon());
    measure.setToolButtonStyle(small ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
    const int iconSize = small ? kSmallIconSize : kLargeIconSize;
    measure.setIconSize(QSize(iconSize, iconSize));
    measure.setText(
        small ? SmallButtonText(button.Caption())
              : LargeButtonText(button.Caption(), button.fontMetrics(), kLargeButtonTextWidth));
    return measure.sizeHint();
}

TBarLargeButton& TBarManager::AddLargeButton(const QString& objectName) {
    auto* button = new TBarLargeButton(*this, &fOwner);
    button->setObjectName(objectName);
    // Buttons stay hidden until a bar places them.
    button->hide();
    fButtons.push_back(button);
    return *button;
}

TBar& TBarManager::AddBar(const QString& objectName) {
    auto* bar = new TBar(&fOwner);
    bar->setObjectName(objectName);
    bar->setFont(fFont);
    bar->hide();
    fBars.push_back(bar);
    return *bar;
}

void TBarManager::SetLargeImages(const TImageList* images) {
    fLargeImages = images;
    // Buttons made so far refresh now; a later button picks up the list when SetImageIndex is
    // called.
    for (TBarLargeButton* button : fButtons) button->RefreshImage();
}

void TBarManager::SetBarFont(const QFont& font) {
    fFont = font;
    for (TBarLargeButton* button : fButtons) {
        button->setFont(font);
        // Setting the caption again splits it anew with the new font's metrics.
        button->SetCaption(button->Caption());
    }
    for (TBar* bar : fBars) bar->setFont(font);
}

// ---- TRibbonTabGroup ----

TRibbonTabGroup::TRibbonTabGroup(QWidget* parent) : QWidget(parent), fCaption(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 2);
    layout->setSpacing(0);
    fCaption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    fCaption->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(fCaption);
}

void TRibbonTabGroup::SetToolBar(TBar& bar) {
    fBar = &bar;
    bar.setParent(this);
    // The bar goes above the caption with stretch 1, so it takes the spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, &bar, 1);
    bar.show();
    fCaption->setFont(bar.font());
    // This replaces any earlier OnCaptionChanged of the bar.
    bar.OnCaptionChanged = [this] { fCaption->setText(Caption()); };
    fCaption->setText(Caption());
}

QString TRibbonTabGroup::Caption() const {
    return fBar ? fBar->Caption() : QString();
}

int TRibbonTabGroup::ArrangedWidth(bool small, int shown) const {
    const int bar = fBar ? fBar->ArrangedWidth(small, shown) : 0;
    // A group with no bar or no shown button measures 0, which makes FitWidth leave out both the
    // group and its separator.
    if (bar == 0) return 0;
    const QMargins margins = layout()->contentsMargins();
    // A caption wider than the buttons widens the whole group.
    return std::max(bar, fCaption->sizeHint().width()) + margins.left() + margins.right();
}

void TRibbonTabGroup::Arrange(bool small, int shown) {
    if (!fBar) return;
    fBar->Arrange(small, shown);
    const bool visible = fBar->ShownCount() > 0;
    // The group, and the separator to its left, are hidden exactly when the bar shows no button;
    // setVisible is called only when that state changes.
    if (isHidden() == visible) setVisible(visible);
    if (fSeparator && fSeparator->isHidden() == visible) fSeparator->setVisible(visible);
}

// ---- TRibbonTab ----

TRibbonTab::TRibbonTab(TRibbon& ribbon, QWidget* parent)
    : QWidget(parent),
      fRibbon(ribbon),
      fContent(new QWidget(this)),
      fLayout(new QHBoxLayout(fContent)),
      fOverflow(new QToolButton(this)),
      fOverflowMenu(new QMenu(fOverflow)) {
    fLayout->setContentsMargins(2, 2, 2, 2);
    fLayout->setSpacing(0);
    // The trailing stretch keeps the groups at the left; new groups and separators are inserted
    // before it at count() - 1.
    fLayout->addStretch(1);
    fOverflow->setArrowType(Qt::DownArrow);
    fOverflow->setAutoRaise(true);
    fOverflow->setFocusPolicy(Qt::NoFocus);
    fOverflow->setToolTip(ribbon.OverflowHint());
    fOverflow->hide();
    connect(fOverflowMenu, &QMenu::aboutToShow, this, [this] { FillOverflowMenu(); });
    connect(fOverflow, &QToolButton::clicked, this, [this] {
        // The menu opens right under the overflow button.
        fOverflowMenu->popup(fOverflow->mapToGlobal(QPoint(0, fOverflow->height())));
    });
}

void TRibbonTab::SetCaption(const QString& caption) {
    fCaption = caption;
    const int index = fRibbon.indexOf(this);
    // A tab not yet in the ribbon has index -1 and keeps no text, so the caption must be set after
    // AddTab.
    if (index >= 0) fRibbon.setTabText(index, EscapeMnemonics(caption));
}

TRibbonTabGroup& TRibbonTab::AddGroup(const QString& objectName) {
    auto* group = new TRibbonTabGroup(fContent);
    group->setObjectName(objectName);
    // Every group but the first gets a separator on its left, which the group hides and shows with
    // itself.
    if (!fGroups.empty()) {
        auto* separator = new QFrame(fContent);
        separator->setFrameShape(QFrame::VLine);
        separator->setFrameShadow(QFrame::Plain);
        separator->setForegroundRole(QPalette::Mid);
        fLayout->insertWidget(fLayout->count() - 1, separator);
        group->SetSeparator(separator);
    }
    fLayout->insertWidget(fLayout->count() - 1, group);
    fGroups.push_back(group);
    return *group;
}

QSize TRibbonTab::minimumSizeHint() const {
    // A zero minimum width lets the ribbon shrink below its content; the overflow menu takes what
    // no longer fits.
    return {0, fContent->minimumSizeHint().height()};
}

void TRibbonTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceContent();
}

bool TRibbonTab::event(QEvent* event) {
    // A caption changed, or the tab shows after changes made while another one showed.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) PlaceContent();
    return QWidget::event(event);
}

int TRibbonTab::ButtonCount() const {
    int count = 0;
    for (const TRibbonTabGroup* group : fGroups)
        count += group->ToolBar() ? static_cast<int>(group->ToolBar()->Buttons().size()) : 0;
    return count;
}

// Walks the groups from the right: overflow takes buttons from the end, and group i is small when
// i >= groups - SmallGroups. With 3 groups of 4, 2 and 5 buttons and 6 overflowing, the last group
// hides all 5, the middle one 1, the first none.
int TRibbonTab::FitWidth(const TFit& fit) const {
    const QMargins margins = fLayout->contentsMargins();
    int width = margins.left() + margins.right();
    int overflowLeft = fit.Overflowing;
    const int groups = static_cast<int>(fGroups.size());
    for (int i = groups - 1; i >= 0; --i) {
        const TRibbonTabGroup& group = *fGroups[size_t(i)];
        const int buttons =
            group.ToolBar() ? static_cast<int>(group.ToolBar()->Buttons().size()) : 0;
        const int hidden = std::min(buttons, overflowLeft);
        overflowLeft -= hidden;
        const int groupWidth = group.ArrangedWidth(i >= groups - fit.SmallGroups, buttons - hidden);
        if (groupWidth == 0) continue;
        width += groupWidth + (group.Separator() ? group.Separator()->sizeHint().width() : 0);
    }
    // The overflow strip counts only when some button overflows.
    return width + (fit.Overflowing > 0 ? kOverflowButtonWidth : 0);
}

// Groups turn small from the right first; only when all are small do buttons, from
// the tab's end, go to the overflow menu.
TRibbonTab::TFit TRibbonTab::FitFor(int width) const {
    const int groups = static_cast<int>(fGroups.size());
    for (int small = 0; small <= groups; ++small) {
        // Tries 0 small groups up to all of them, and the first width that fits wins.
        if (FitWidth({small, 0}) <= width) return {small, 0};
    }
    const int buttons = ButtonCount();
    // With every group small, buttons move to the menu one at a time; if no count fits, every
    // button goes.
    for (int overflowing = 1; overflowing < buttons; ++overflowing) {
        if (FitWidth({groups, overflowing}) <= width) return {groups, overflowing};
    }
    return {groups, buttons};
}

void TRibbonTab::ApplyFit(const TFit& fit) {
    fFit = fit;
    int overflowLeft = fit.Overflowing;
    const int groups = static_cast<int>(fGroups.size());
    for (int i = groups - 1; i >= 0; --i) {
        TRibbonTabGroup& group = *fGroups[size_t(i)];
        const int buttons =
            group.ToolBar() ? static_cast<int>(group.ToolBar()->Buttons().size()) : 0;
        const int hidden = std::min(buttons, overflowLeft);
        overflowLeft -= hidden;
        // The same walk as FitWidth, so what is shown matches what was measured.
        group.Arrange(i >= groups - fit.SmallGroups, buttons - hidden);
    }
}

void TRibbonTab::PlaceContent() {
    if (fPlacing) return;  // arranging the groups asks for a new layout itself
    // The rollback clears the flag however the method leaves.
    const QScopedValueRollback placing(fPlacing, true);
    ++fLayoutPasses;
    const TFit fit = FitFor(width());
    ApplyFit(fit);
    const bool overflow = fit.Overflowing > 0;
    const int overflowWidth = overflow ? kOverflowButtonWidth : 0;
    const int needed = FitWidth({fit.SmallGroups, fit.Overflowing}) - overflowWidth;
    // The content gets the width minus the overflow strip, but never less than it needs: at width
    // 300 with 22 for the strip and 320 needed, it stays 320 wide and the tab clips what lies past
    // its edge.
    fContent->setGeometry(0, 0, std::max(width() - overflowWidth, needed), height());
    // A group that changed its buttons' size is laid out again now, not when its own
    // layout request comes: a bar keeps the width of its former arrangement till then.
    // Only layouts a change left dirty do any work here; forcing the tab's own layout
    // dirty as well would post the next layout request, and with it the next pass, for
    // ever.
    for (TRibbonTabGroup* group : fGroups) {
        if (group->ToolBar()) group->ToolBar()->layout()->activate();
        group->layout()->activate();
    }
    fLayout->activate();
    // The overflow button sits at the right edge at all times but is shown only when needed, and
    // raise keeps it above content that may run under it.
    fOverflow->setGeometry(width() - kOverflowButtonWidth, 0, kOverflowButtonWidth, height());
    if (fOverflow->isHidden() == overflow) fOverflow->setVisible(overflow);
    if (overflow) fOverflow->raise();
}

std::vector<TBarLargeButton*> TRibbonTab::OverflowButtons() const {
    std::vector<TBarLargeButton*> buttons;
    for (const TRibbonTabGroup* group : fGroups) {
        const TBar* bar = group->ToolBar();
        if (!bar) continue;
        // Buttons past a bar's shown count are the hidden ones, listed group by group in order,
        // the same buttons FitWidth took from the end.
        for (size_t i = size_t(bar->ShownCount()); i < bar->Buttons().size(); ++i)
            buttons.push_back(bar->Buttons()[i]);
    }
    return buttons;
}

// Filled as the menu opens, so that its entries are enabled as the buttons are then.
void TRibbonTab::FillOverflowMenu() {
    fOverflowMenu->clear();
    fOverflowMenu->setFont(fRibbon.font());  // a menu is a window of its own: it inherits no font
    const TBar* lastBar = nullptr;
    for (TBarLargeButton* button : OverflowButtons()) {
        // AddButton made the bar the button's parent; a separator goes between buttons of
        // different bars.
        const auto* bar = static_cast<const TBar*>(button->parentWidget());
        if (lastBar && bar != lastBar) fOverflowMenu->addSeparator();
        lastBar = bar;
        QAction* entry =
            fOverflowMenu->addAction(button->icon(), SmallButtonText(button->Caption()));
        entry->setObjectName(button->objectName());
        entry->setToolTip(button->Hint());
        entry->setEnabled(button->isEnabled());
        // With the button as the context the connection dies with it, and it clicks only if the
        // button is still enabled.
        connect(entry, &QAction::triggered, button, [button] {
            if (button->isEnabled()) button->click();
        });
    }
}

// ---- TRibbon ----

TRibbon::TRibbon(QWidget* parent, TBarManager& manager) : QTabWidget(parent), fManager(manager) {
    setDocumentMode(true);
    setFont(manager.BarFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The ribbon has a fixed height of 134 pixels and never grows vertically.
    setFixedHeight(134);
}

TRibbonTab& TRibbon::AddTab(const QString& objectName) {
    auto* tab = new TRibbonTab(*this, this);
    tab->setObjectName(objectName);
    tab->OverflowButton()->setObjectName(objectName + QStringLiteral("Overflow"));
    tab->OverflowMenu()->setObjectName(objectName + QStringLiteral("OverflowMenu"));
    // The tab starts without text; SetCaption supplies it once the tab is in the ribbon.
    addTab(tab, QString());
    fTabs.push_back(tab);
    return *tab;
}

void TRibbon::SetOverflowHint(const QString& hint) {
    fOverflowHint = hint;
    // Tabs made later read the hint in their constructor.
    for (TRibbonTab* tab : fTabs) tab->OverflowButton()->setToolTip(hint);
}

// ---- free functions ----

QString SmallButtonText(const QString& caption) {
    return EscapeMnemonics(caption);
}

QString LargeButtonText(const QString& caption, const QFontMetrics& metrics, int maxWidth) {
    // A caption that fits stays on one line. Otherwise every space is tried and the split whose
    // wider half is narrowest wins, the first space winning ties; a caption with no space stays on
    // one line however wide.
    if (metrics.horizontalAdvance(caption) <= maxWidth) return EscapeMnemonics(caption);
    qsizetype best = -1;
    int bestWidth = 0;
    for (qsizetype i = caption.indexOf(u' '); i >= 0; i = caption.indexOf(u' ', i + 1)) {
        const int width = qMax(metrics.horizontalAdvance(caption.left(i)),
                               metrics.horizontalAdvance(caption.mid(i + 1)));
        if (best < 0 || width < bestWidth) {
            best = i;
            bestWidth = width;
        }
    }
    if (best < 0) return EscapeMnemonics(caption);
    // Each half is escaped on its own and they are joined by a newline, the chosen space being
    // dropped.
    return EscapeMnemonics(caption.left(best)) + u'\n' + EscapeMnemonics(caption.mid(best + 1));
}

QPalette LightPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xF3, 0xF3, 0xF3));
    palette.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0x6E, 0x6E, 0x6E));
    palette.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Button, QColor(0xFB, 0xFB, 0xFB));
    palette.setColor(QPalette::ButtonText, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Light, Qt::white);
    palette.setColor(QPalette::Midlight, QColor(0xE8, 0xE8, 0xE8));
    palette.setColor(QPalette::Mid, QColor(0xC8, 0xC8, 0xC8));
    palette.setColor(QPalette::Dark, QColor(0xA0, 0xA0, 0xA0));
    palette.setColor(QPalette::Shadow, QColor(0x70, 0x70, 0x70));
    palette.setColor(QPalette::Highlight, QColor(0x2B, 0x79, 0xD7));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x2B, 0x79, 0xD7));
    // The disabled text roles share one colour, whatever their active colours.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(0xA0, 0xA0, 0xA0));
    }
    return palette;
}

void ApplyLookAndFeel(const QString& skinName) {
    SkinName() = skinName;
    // The application takes ownership of the new style; each call installs a fresh one, whatever
    // skin is named.
    QApplication::setStyle(new TKorvaneStyle);
    QApplication::setPalette(LightPalette());
}

QString CurrentSkinName() {
    return SkinName();
}

void SetHintPauses(int pauseMs, int hidePauseMs) {
    Pauses() = {pauseMs, hidePauseMs};
    // The filter is installed once, at the first call made while an application exists; later
    // calls only change the pauses that the style and the filter read.
    static THintDurationFilter* filter = nullptr;
    if (!filter && qApp) {
        filter = new THintDurationFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

int HintPause() {
    return Pauses().Pause;
}
int HintHidePause() {
    return Pauses().HidePause;
}

}  // namespace korvane
