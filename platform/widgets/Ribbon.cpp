#include "platform/widgets/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QVBoxLayout>

#include "platform/widgets/ImageList.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

namespace {

constexpr int kLargeIconSize = 32;
constexpr int kLargeButtonTextWidth = 76;

struct THintPauses {
    int Pause = 500;
    int HidePause = 2500;
};

THintPauses& Pauses() {
    static THintPauses pauses;
    return pauses;
}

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
            if (widget->toolTipDuration() < 0) widget->setToolTipDuration(Pauses().HidePause);
        }
        return false;
    }
};

QString EscapeMnemonics(QString text) {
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
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFont(manager.BarFont());
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick) RunGuarded(OnClick);
    });
}

void TBarLargeButton::SetCaption(const QString& caption) {
    fCaption = caption;
    setText(LargeButtonText(caption, fontMetrics(), kLargeButtonTextWidth));
}

void TBarLargeButton::SetImageIndex(int index) {
    fImageIndex = index;
    RefreshImage();
}

void TBarLargeButton::RefreshImage() {
    const TImageList* images = fManager.LargeImages();
    setIcon(images ? images->Icon(fImageIndex) : QIcon());
}

void TBarLargeButton::SetShortCut(const QKeySequence& key) {
    fShortCut = key;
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

TBar::TBar(QWidget* parent) : QWidget(parent), fLayout(new QHBoxLayout(this)) {
    fLayout->setContentsMargins(2, 2, 2, 0);
    fLayout->setSpacing(2);
}

void TBar::SetCaption(const QString& caption) {
    fCaption = caption;
    if (OnCaptionChanged) OnCaptionChanged();
}

void TBar::AddButton(TBarLargeButton& button) {
    button.setParent(this);
    fLayout->addWidget(&button);
    button.show();
    fButtons.push_back(&button);
}

// ---- TBarManager ----

TBarManager::TBarManager(QWidget& owner) : QObject(&owner), fOwner(owner), fFont(owner.font()) {}

TBarLargeButton& TBarManager::AddLargeButton(const QString& objectName) {
    auto* button = new TBarLargeButton(*this, &fOwner);
    button->setObjectName(objectName);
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
    for (TBarLargeButton* button : fButtons) button->RefreshImage();
}

void TBarManager::SetBarFont(const QFont& font) {
    fFont = font;
    for (TBarLargeButton* button : fButtons) {
        button->setFont(font);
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
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, &bar, 1);
    bar.show();
    fCaption->setFont(bar.font());
    bar.OnCaptionChanged = [this] { fCaption->setText(Caption()); };
    fCaption->setText(Caption());
}

QString TRibbonTabGroup::Caption() const {
    return fBar ? fBar->Caption() : QString();
}

// ---- TRibbonTab ----

TRibbonTab::TRibbonTab(TRibbon& ribbon, QWidget* parent)
    : QWidget(parent),
      fRibbon(ribbon),
      fContent(new QWidget(this)),
      fLayout(new QHBoxLayout(fContent)) {
    fLayout->setContentsMargins(2, 2, 2, 2);
    fLayout->setSpacing(0);
    fLayout->addStretch(1);
}

void TRibbonTab::SetCaption(const QString& caption) {
    fCaption = caption;
    const int index = fRibbon.indexOf(this);
    if (index >= 0) fRibbon.setTabText(index, EscapeMnemonics(caption));
}

TRibbonTabGroup& TRibbonTab::AddGroup(const QString& objectName) {
    auto* group = new TRibbonTabGroup(fContent);
    group->setObjectName(objectName);
    if (!fGroups.empty()) {
        auto* separator = new QFrame(fContent);
        separator->setFrameShape(QFrame::VLine);
        separator->setFrameShadow(QFrame::Plain);
        separator->setForegroundRole(QPalette::Mid);
        fLayout->insertWidget(fLayout->count() - 1, separator);
    }
    fLayout->insertWidget(fLayout->count() - 1, group);
    fGroups.push_back(group);
    return *group;
}

QSize TRibbonTab::minimumSizeHint() const {
    return {0, fContent->minimumSizeHint().height()};
}

void TRibbonTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceContent();
}

bool TRibbonTab::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) PlaceContent();  // a caption changed
    return QWidget::event(event);
}

void TRibbonTab::PlaceContent() {
    fContent->setGeometry(0, 0, qMax(width(), fContent->sizeHint().width()), height());
}

// ---- TRibbon ----

TRibbon::TRibbon(QWidget* parent, TBarManager& manager) : QTabWidget(parent), fManager(manager) {
    setDocumentMode(true);
    setFont(manager.BarFont());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(134);
}

TRibbonTab& TRibbon::AddTab(const QString& objectName) {
    auto* tab = new TRibbonTab(*this, this);
    tab->setObjectName(objectName);
    addTab(tab, QString());
    fTabs.push_back(tab);
    return *tab;
}

// ---- free functions ----

QString LargeButtonText(const QString& caption, const QFontMetrics& metrics, int maxWidth) {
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
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(0xA0, 0xA0, 0xA0));
    }
    return palette;
}

void ApplyLookAndFeel(const QString& skinName) {
    SkinName() = skinName;
    QApplication::setStyle(new TKorvaneStyle);
    QApplication::setPalette(LightPalette());
}

QString CurrentSkinName() {
    return SkinName();
}

void SetHintPauses(int pauseMs, int hidePauseMs) {
    Pauses() = {pauseMs, hidePauseMs};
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
