/*
 * Builds the settings dialog in code: a tab widget holding the interface tab (grid-step and
 * language combos and an Apply button) and the About tab (product name and version line), above a
 * fixed bottom panel with Close. The constructor creates every widget, then ApplyCaptions fills
 * their texts from the text table, then LoadSettings selects the stored step and the current
 * language. Apply stores the step at once and, only when the language differs, switches
 * translations, recaptions this dialog and retranslates the main window. Close accepts without
 * writing anything.
 */
#include "app/UnitFormUserSettings.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <iterator>

#include "platform/widgets/KorvaneQtTranslations.h"
#include "app/UnitMain.h"
#include "designer/DesignerView.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"

namespace korvane {
namespace {

// Rows of the text table, read through TextOf in ApplyCaptions.
constexpr int kRowSettings = 232;
constexpr int kRowAbout = 234;
constexpr int kRowClose = 35;
constexpr int kRowInterface = 247;
constexpr int kRowGridStep = 248;
constexpr int kRowLanguage = 249;
constexpr int kRowApply = 251;

constexpr int kDefaultStepItem = 1;  // 10 mm
constexpr int kMargin = 12;
constexpr int kBottomPanelHeight = 48;
constexpr int kLabelWidth = 240;
constexpr int kComboWidth = 280;
constexpr int kLineHeight = 28;
constexpr int kLinePitch = 40;
constexpr int kTabInset = 16;
constexpr int kAboutLineWidth = 640;
constexpr int kAboutLineHeight = 22;
constexpr int kAboutLinePitch = 26;
constexpr int kAboutTop = 24;
constexpr int kAboutFontSize = 10;

// The languages by their own names, never translated; the index is the language.
const char* const kLanguageNames[] = {"English", "Azərbaycan", "Русский", "Türkçe"};

}  // namespace

// Linear search over the item list: 15 gives item 2, while a stored 12 matches nothing and falls
// back to item 1.
int GridStepItemOfMm(int mm) {
    for (int i = 0; i < static_cast<int>(std::size(kGridStepItemsMm)); ++i)
        if (kGridStepItemsMm[i] == mm) return i;
    return kDefaultStepItem;
}

std::optional<int> GridStepMmOfItem(int item) {
    // Guards the -1 that currentIndex returns when no item is selected, so Apply then skips
    // writing the step.
    if (item < 0 || item >= static_cast<int>(std::size(kGridStepItemsMm))) return std::nullopt;
    return kGridStepItemsMm[item];
}

QString VersionLineText(const std::optional<TFileVersion>& version) {
    QString line = QStringLiteral("    ");
    if (version)
        line += QString::asprintf("v %d.%d.%d.%d", version->Major, version->Minor, version->Release,
                                  version->Build);
    return line;
}

TFormUserSettings::TFormUserSettings(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormUserSettings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    resize(720, 560);
    setMinimumSize(640, 480);
    setSizeGripEnabled(true);

    // The page area gets stretch 1, so resizing grows the tabs while the bottom panel keeps its
    // fixed height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* pageArea = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(kMargin, kMargin, kMargin, 0);
    fPageControl = new QTabWidget(pageArea);
    fPageControl->setObjectName(QStringLiteral("fPageControl"));
    pageLayout->addWidget(fPageControl);
    layout->addWidget(pageArea, 1);

    // ApplyCaptions dereferences every widget, including fBtnClose, so all three builders must run
    // first; LoadSettings needs the combos already filled.
    BuildInterfaceTab();
    BuildAboutTab();
    BuildBottomPanel();
    layout->addWidget(fPanelBottom);
    ApplyCaptions();
    LoadSettings();
}

void TFormUserSettings::BuildInterfaceTab() {
    fTabInterface = new QWidget;
    fTabInterface->setObjectName(QStringLiteral("fTabInterface"));
    fPageControl->addTab(fTabInterface, QString());

    const auto line = [this](int index, const char* labelName, const char* comboName,
                             QLabel*& label, QComboBox*& combo) {
        const int top = kTabInset + index * kLinePitch;
        label = new QLabel(fTabInterface);
        label->setObjectName(QLatin1String(labelName));
        label->setGeometry(kTabInset, top, kLabelWidth, kLineHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        combo = new QComboBox(fTabInterface);
        combo->setObjectName(QLatin1String(comboName));
        combo->setEditable(false);
        combo->setGeometry(kTabInset + kLabelWidth, top, kComboWidth, kLineHeight);
    };
    line(0, "fLblGridStep", "fCmbGridStep", fLblGridStep, fCmbGridStep);
    line(1, "fLblLang", "fCmbLang", fLblLang, fCmbLang);
    // Items go in kGridStepItemsMm order, so an item index converts back to millimetres through
    // GridStepMmOfItem.
    for (int mm : kGridStepItemsMm) fCmbGridStep->addItem(QStringLiteral("%1 mm").arg(mm));
    // The item index is the language number, which is why LoadSettings and Apply pass
    // CurrentLanguage and currentIndex straight through.
    for (const char* name : kLanguageNames) fCmbLang->addItem(QString::fromUtf8(name));

    fBtnApply = new QPushButton(fTabInterface);
    fBtnApply->setObjectName(QStringLiteral("fBtnApply"));
    // With auto-default off, Enter goes to the default Close button rather than applying.
    fBtnApply->setAutoDefault(false);
    // Placed in the combo column under the second line: 16 + 2 * 40 + 8 = 104 pixels from the top.
    fBtnApply->setGeometry(kTabInset + kLabelWidth, kTabInset + 2 * kLinePitch + 8, 180, 30);
    connect(fBtnApply, &QPushButton::clicked, this, &TFormUserSettings::Apply);
}

void TFormUserSettings::BuildAboutTab() {
    fTabAbout = new QWidget;
    fTabAbout->setObjectName(QStringLiteral("fTabAbout"));
    fPageControl->addTab(fTabAbout, QString());
    const QStringList lines = {QStringLiteral("Korvane"), VersionLineText(OwnFileVersion())};
    for (int i = 0; i < lines.size(); ++i) {
        auto* label = new QLabel(lines[i], fTabAbout);
        label->setObjectName(QStringLiteral("fAboutLabel%1").arg(i));
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(kTabInset, kAboutTop + i * kAboutLinePitch, kAboutLineWidth,
                           kAboutLineHeight);
        QFont font = label->font();
        font.setPointSize(kAboutFontSize);
        // Only the first line, the product name, is bold.
        font.setBold(i == 0);
        label->setFont(font);
        fAboutLabels.push_back(label);
    }
}

void TFormUserSettings::BuildBottomPanel() {
    fPanelBottom = new QWidget(this);
    fPanelBottom->setObjectName(QStringLiteral("fPanelBottom"));
    fPanelBottom->setFixedHeight(kBottomPanelHeight);
    auto* row = new QHBoxLayout(fPanelBottom);
    // The bottom margin is 48 - 9 - 30 = 9, so the 30-pixel button has 9 pixels above and below
    // it.
    row->setContentsMargins(0, 9, kMargin, kBottomPanelHeight - 9 - 30);
    row->addStretch(1);
    fBtnClose = new QPushButton(fPanelBottom);
    fBtnClose->setObjectName(QStringLiteral("fBtnClose"));
    fBtnClose->setFixedSize(110, 30);
    fBtnClose->setDefault(true);
    row->addWidget(fBtnClose);
    // Close only accepts; settings already written by Apply stay, and unapplied changes are
    // dropped.
    connect(fBtnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TFormUserSettings::ApplyCaptions() {
    setWindowTitle(TextOf(kRowSettings));
    // The tabs were added with empty titles, so they are found by indexOf and titled here, which
    // also lets Apply recaption them after a language switch.
    fPageControl->setTabText(fPageControl->indexOf(fTabInterface), TextOf(kRowInterface));
    fPageControl->setTabText(fPageControl->indexOf(fTabAbout), TextOf(kRowAbout));
    fBtnClose->setText(TextOf(kRowClose));
    fLblGridStep->setText(TextOf(kRowGridStep));
    fLblLang->setText(TextOf(kRowLanguage));
    fBtnApply->setText(TextOf(kRowApply));
}

void TFormUserSettings::LoadSettings() {
    fCmbGridStep->setCurrentIndex(GridStepItemOfMm(AppRegistry().DesignerGridStepMm()));
    fCmbLang->setCurrentIndex(CurrentLanguage());
}

void TFormUserSettings::Apply() {
    // The step is written whenever an item is selected, even if it is unchanged.
    if (const std::optional<int> mm = GridStepMmOfItem(fCmbGridStep->currentIndex())) {
        AppRegistry().SetDesignerGridStepMm(*mm);
        UpdateGridStepPx();
    }
    const int language = fCmbLang->currentIndex();
    // An unselected or unchanged language returns here, so nothing is retranslated or rebuilt.
    if (language < 0 || language == CurrentLanguage()) return;
    SetCurrentLanguage(language);
    // Qt's own translations are loaded for the new language before it is stored in the registry
    // and the captions are set again.
    LoadQtTranslations(CurrentLanguage());
    AppRegistry().SetLanguageIndex(CurrentLanguage());
    ApplyCaptions();
    if (TFormMain* main = FormMain()) {
        main->ApplyTranslation();
        // The week tabs are named when the sheets are made: they are made anew.
        main->RebuildScheduleView();
    }
}

// Centred on the main window when there is one.
void TFormUserSettings::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base handler runs first; when the main window is missing or hidden, the position is left
    // as Qt chose it.
    if (const TFormMain* main = FormMain(); main != nullptr && main->isVisible()) {
        QRect frame = frameGeometry();
        frame.moveCenter(main->frameGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace korvane
