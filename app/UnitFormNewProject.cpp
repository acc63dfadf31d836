/*
 * Builds and runs the dialog in which a new project is set up or an existing project's settings
 * are changed. It covers the name, week form, hours per day, rooms, start time, lesson length, the
 * minutes of each break between lessons, whether the grid shows teachers and rooms, up to three
 * shifts, and the solver's quality preset and limits. The constructor only builds controls at
 * fixed pixel positions inside a scrolling panel; texts, combo items and values are filled on the
 * first show by FormShow, either from defaults or from the project given to LoadFromProject
 * beforehand. Value-change handlers keep hours per day, shift hours and the break rows consistent,
 * but do nothing until fBuiltOnce is set, so FormShow's own filling does not set them off. Once
 * the dialog is accepted, the getters read the answers straight from the controls.
 */
#include "app/UnitFormNewProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "document/UnitTranslate.h"
#include "platform/KorvaneCanvas.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

namespace {

// The declared form and what the constructor adds to it.
constexpr int kDeclaredWidth = 760;
constexpr int kDeclaredHeight = 540;
constexpr int kGrowWidth = 400;
constexpr int kGrowHeight = 200;
// What a window manager's frame and title bar take around the dialog, at most.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 40;
// 700 holds the panel's second column (it ends at 690) and leaves the break rows the
// room their longest translated descriptions need.
constexpr int kLeftPanelWidth = 700;
// These are the heights of the title strip, the buttons row and the solver panel; the content's
// fixed height leaves out kButtonsHeight because the buttons sit outside the scroll area.
constexpr int kTopHeight = 56;
constexpr int kButtonsHeight = 60;
constexpr int kQualityHeight = 200;
// Wide enough for the longest translation of the limits' labels (Russian).
constexpr int kQualityLabelWidth = 290;
// Limit labels start at 20 and are kQualityLabelWidth wide, ending at 310, so the limit controls
// start 10 pixels after the widest label.
constexpr int kQualityControlLeft = 320;

// Default values of the constructor; the dialog's show replaces them.
constexpr int kDefaultTimeLimitSec = 60;
constexpr int kDefaultAnnealing = 50000;
constexpr int kDefaultBacktrack = 5000000;
// Minutes a newly added break row starts with, until a stored value is laid over it.
constexpr int kDefaultBreak = 5;

// Fixed colours for headings, hints, the break list and the break rows; the marked pair is used
// for rows whose minutes reach kLongBreakMinutes.
const QColor kHeadingColour(0x11, 0x33, 0x55);
const QColor kHintColour(0x80, 0x80, 0x80);
const QColor kScrollBoxColour(0xF6, 0xF8, 0xFA);
const QColor kMarkedRow(0xFB, 0xF0, 0xDC);
const QColor kMarkedBadge(0xE0, 0xB0, 0x66);
const QColor kPlainBadge(0xD8, 0xE5, 0xF0);

// Text rows of the dialog.
constexpr int kRowOk = 4, kRowCancel = 5, kRowNew = 14, kRowProject = 21, kRowName = 36;
// Each row number is passed to TextOf. FormShow fills the week-form combo from kRowSingleWeek and
// the three rows after it, so that block must stay contiguous and in the order FormType expects.
constexpr int kRowFormType = 45, kRowHours = 46, kRowSingleWeek = 47, kRowUseRooms = 52;
constexpr int kRowStartTime = 69, kRowLesson = 70, kRowBreak = 71, kRowBreaks = 79;
constexpr int kRowBreaksHint = 80, kRowMin = 81, kRowParameters = 82, kRowEditProject = 84;
constexpr int kRowQuality = 262, kRowBalanced = 264, kRowThorough = 265, kRowCustom = 266;
constexpr int kRowQualityHint = 267, kRowTimeLimit = 268, kRowAnnealing = 269;
constexpr int kRowBacktrack = 270, kRowShowTeachers = 278, kRowShowRoom = 279;
constexpr int kRowShiftCount = 282, kRowShiftHours = 283, kRowShiftsTooLong = 286;

// Builds a dialog font from a family passed through SubstituteFontFamily; sizes are in pixels, the
// same unit as the fixed geometry used for the controls.
QFont DialogFont(const QString& family, int pixelHeight, bool bold) {
    QFont font(SubstituteFontFamily(family));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

// A plain widget paints its Window colour only with auto-fill on, so both steps are needed for the
// colour to appear. The palette is copied, changed and set back, so its other roles stay as they
// were.
void SetBackground(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

// Labels and check boxes draw their text in WindowText, so this colours the text without touching
// the background.
void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Creates a sunken horizontal or vertical separator; the caller adds it to a layout.
QFrame* AddLine(QWidget* parent, const QString& name, QFrame::Shape shape) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Copies the three solver limits into their spin boxes. Milliseconds are cut to whole seconds, so
// 1500 ms shows as 1 s. The 64-bit backtrack count is first capped at the spin box's maximum so
// that narrowing it to int cannot wrap; for example, 3,000,000,000 shows as 1,000,000,000.
// QSpinBox itself raises values below a minimum.
void SetLimits(TFormNewProject& form, const TSolverOptions& options) {
    form.SpinTimeLimitSec->setValue(int(options.TimeLimitMs / 1000));
    form.SpinAnnealingIter->setValue(options.AnnealingIterations);
    form.SpinBacktrackSteps->setValue(
        int(std::min<std::int64_t>(options.MaxBacktrackSteps, form.SpinBacktrackSteps->maximum())));
}

}  // namespace

// The order matters: BuildMainPanels creates PanelContent and PanelQuality, which the sizing and
// the two later builders fill, and SetTabOrder needs every listed control to exist. No text or
// combo item is set here; FormShow does that on the first show.
TFormNewProject::TFormNewProject(QWidget* owner) : QDialog(owner) {
    fRows.clear();
    fBuiltOnce = false;
    fEditMode = false;
    fInitProject = nullptr;
    fPrevQuality = sqBalanced;
    setObjectName(QStringLiteral("FormNewProject"));
    setFont(DialogFont(QStringLiteral("Segoe UI"), 15, false));
    SetBackground(this, palette().color(QPalette::Base));
    BuildMainPanels();
    // The declared form grows to make room for the solver's limits and the shifts.
    PanelContent->setFixedSize(kDeclaredWidth + kGrowWidth,
                               kDeclaredHeight + kGrowHeight - kButtonsHeight);
    // Without a primary screen the work area is an empty rect, and FitToWorkArea then keeps the
    // full wanted size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    FitToWorkArea(screen ? screen->availableGeometry() : QRect());
    BuildQualityPanel();
    BuildCardsAndShifts();
    SetTabOrder();
}

void TFormNewProject::SetTabOrder() {
    // Down the left column, then the cards and shifts, the breaks (each row adds its
    // minutes after the shifts), the solver's limits and the buttons.
    QWidget* const order[] = {EditName,
                              ComboFormType,
                              SpinHours,
                              ChkUseRooms,
                              DateStartTime,
                              SpinLessonLength,
                              ChkShowTeachers,
                              ChkShowRoom,
                              SpinShiftCount,
                              SpinShift1Hours,
                              SpinShift2Hours,
                              SpinShift3Hours,
                              ComboSolverQuality,
                              SpinTimeLimitSec,
                              SpinAnnealingIter,
                              SpinBacktrackSteps,
                              BtnOk,
                              BtnCancel};
    // Chains each control to the next, so 18 controls give 17 setTabOrder calls. Break rows are
    // made later, and AddBreakRow links their spin boxes in after SpinShift3Hours.
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

TFormNewProject::~TFormNewProject() {
    fRows.clear();  // the row controls belong to the form
}

// Creates a spin box at a fixed position. The range is set before the value so that a value above
// QSpinBox's default maximum of 99, such as 5,000,000 backtrack steps, is not clamped to 99.
QSpinBox* TFormNewProject::AddSpin(QWidget* parent, const QString& name, int left, int top,
                                   int width, int height, int minimum, int maximum, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setGeometry(left, top, width, height);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// Creates a label at a fixed position with its text centred vertically; the text itself is set
// later in FormShow.
QLabel* TFormNewProject::AddLabel(QWidget* parent, const QString& name, int left, int top,
                                  int width, int height) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(left, top, width, height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void TFormNewProject::BuildMainPanels() {
    // Everything but the buttons scrolls, so that a screen smaller than the dialog
    // still shows OK and Cancel and reaches every field.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The scroll area gets the stretch, so it takes whatever height the fixed-size dialog leaves
    // after the 60-pixel buttons row.
    ScrollBoxContent = new QScrollArea(this);
    ScrollBoxContent->setObjectName(QStringLiteral("ScrollBoxContent"));
    ScrollBoxContent->setFrameShape(QFrame::NoFrame);
    ScrollBoxContent->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(ScrollBoxContent, 1);
    // PanelContent has no parent until setWidget below. The scroll area is not widget-resizable,
    // so the fixed size set in the constructor is what brings up scroll bars when the dialog is
    // smaller.
    PanelContent = new QWidget;
    PanelContent->setObjectName(QStringLiteral("PanelContent"));
    auto* main = new QVBoxLayout(PanelContent);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // Panels created with the dialog as parent are moved into PanelContent when its layout takes
    // them.
    PanelTop = new QWidget(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(kTopHeight);
    LabelTitle = AddLabel(PanelTop, QStringLiteral("LabelTitle"), 24, 0, 1000, kTopHeight);
    LabelTitle->setFont(DialogFont(QStringLiteral("Segoe UI Semibold"), 22, true));
    SetTextColour(LabelTitle, kHeadingColour);
    main->addWidget(PanelTop);
    BevelTopSep = AddLine(this, QStringLiteral("BevelTopSep"), QFrame::HLine);
    main->addWidget(BevelTopSep);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    main->addLayout(middle, 1);
    // The left panel places its controls by absolute geometry; its fixed width leaves the rest to
    // the right panel, which gets the stretch.
    PanelEditLeft = new QWidget(this);
    PanelEditLeft->setObjectName(QStringLiteral("PanelEditLeft"));
    PanelEditLeft->setFixedWidth(kLeftPanelWidth);
    middle->addWidget(PanelEditLeft);
    BevelMidSep = AddLine(this, QStringLiteral("BevelMidSep"), QFrame::VLine);
    middle->addWidget(BevelMidSep);
    PanelEditRight = new QWidget(this);
    PanelEditRight->setObjectName(QStringLiteral("PanelEditRight"));
    middle->addWidget(PanelEditRight, 1);

    const QFont headingFont = DialogFont(QStringLiteral("Segoe UI Semibold"), 16, true);
    LabelLeftHeader = AddLabel(PanelEditLeft, QStringLiteral("LabelLeftHeader"), 24, 16, 320, 26);
    LabelLeftHeader->setFont(headingFont);
    SetTextColour(LabelLeftHeader, kHeadingColour);
    LabelName = AddLabel(PanelEditLeft, QStringLiteral("LabelName"), 24, 56, 120, 28);
    EditName = new QLineEdit(PanelEditLeft);
    EditName->setObjectName(QStringLiteral("EditName"));
    EditName->setGeometry(144, 56, 200, 28);
    LabelFormType = AddLabel(PanelEditLeft, QStringLiteral("LabelFormType"), 24, 96, 120, 28);
    ComboFormType = new QComboBox(PanelEditLeft);
    ComboFormType->setObjectName(QStringLiteral("ComboFormType"));
    ComboFormType->setGeometry(144, 96, 200, 28);
    LabelHours = AddLabel(PanelEditLeft, QStringLiteral("LabelHours"), 24, 136, 120, 28);
    // Hours per day run from 1 to kMaxHoursPerDay. Each change goes through SpinHoursChange, which
    // ignores changes until the first show has finished.
    SpinHours = AddSpin(PanelEditLeft, QStringLiteral("SpinHours"), 144, 136, 100, 28, 1,
                        kMaxHoursPerDay, 7);
    connect(SpinHours, &QSpinBox::valueChanged, this,
            [this] { RunGuarded([this] { SpinHoursChange(); }); });
    ChkUseRooms = new QCheckBox(PanelEditLeft);
    ChkUseRooms->setObjectName(QStringLiteral("ChkUseRooms"));
    ChkUseRooms->setGeometry(24, 180, 320, 24);
    LabelStartTime = AddLabel(PanelEditLeft, QStringLiteral("LabelStartTime"), 24, 222, 120, 28);
    // Only hours and minutes are shown; StartTimeMinutes turns the time into minutes after
    // midnight.
    DateStartTime = new QTimeEdit(PanelEditLeft);
    DateStartTime->setObjectName(QStringLiteral("DateStartTime"));
    DateStartTime->setDisplayFormat(QStringLiteral("HH:mm"));
    DateStartTime->setGeometry(144, 222, 100, 28);
    LabelLessonLength =
        AddLabel(PanelEditLeft, QStringLiteral("LabelLessonLength"), 24, 262, 120, 28);
    SpinLessonLength =
        AddSpin(PanelEditLeft, QStringLiteral("SpinLessonLength"), 144, 262, 100, 28, 5, 240, 45);

    // The right column uses a layout: heading, wrapped hint, a gap of 8, then the break list,
    // which takes the remaining height.
    auto* right = new QVBoxLayout(PanelEditRight);
    right->setContentsMargins(24, 16, 24, 8);
    right->setSpacing(2);
    LabelBreaks = new QLabel(PanelEditRight);
    LabelBreaks->setObjectName(QStringLiteral("LabelBreaks"));
    LabelBreaks->setFont(headingFont);
    SetTextColour(LabelBreaks, kHeadingColour);
    right->addWidget(LabelBreaks);
    LabelBreaksHint = new QLabel(PanelEditRight);
    LabelBreaksHint->setObjectName(QStringLiteral("LabelBreaksHint"));
    LabelBreaksHint->setFont(DialogFont(QStringLiteral("Segoe UI"), 13, false));
    LabelBreaksHint->setWordWrap(true);
    SetTextColour(LabelBreaksHint, palette().color(QPalette::PlaceholderText));
    right->addWidget(LabelBreaksHint);
    right->addSpacing(8);
    // The list has no horizontal bar and resizes its content to the viewport, so the rows always
    // take the list's width and scroll only up and down.
    ScrollBoxBreaks = new QScrollArea(PanelEditRight);
    ScrollBoxBreaks->setObjectName(QStringLiteral("ScrollBoxBreaks"));
    ScrollBoxBreaks->setFrameShape(QFrame::NoFrame);
    ScrollBoxBreaks->setFocusPolicy(Qt::NoFocus);  // its rows take the focus
    ScrollBoxBreaks->setWidgetResizable(true);
    ScrollBoxBreaks->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBoxBreaks->verticalScrollBar()->setTracking(true);
    fBreakRowsHost = new QWidget;
    fBreakRowsHost->setObjectName(QStringLiteral("ScrollBoxBreaksRows"));
    SetBackground(fBreakRowsHost, kScrollBoxColour);
    auto* rows = new QVBoxLayout(fBreakRowsHost);
    // Each row's margins: 8 left, 14 right, 6 above.
    rows->setContentsMargins(8, 6, 14, 6);
    rows->setSpacing(6);
    // The stretch stays last in the layout. AddBreakRow inserts each row at its index in front of
    // it, which keeps the rows packed at the top.
    rows->addStretch(1);
    ScrollBoxBreaks->setWidget(fBreakRowsHost);
    SetBackground(ScrollBoxBreaks->viewport(), kScrollBoxColour);
    right->addWidget(ScrollBoxBreaks, 1);

    // The panel's controls are placed by BuildQualityPanel after the constructor has sized the
    // content.
    PanelQuality = new QWidget(this);
    PanelQuality->setObjectName(QStringLiteral("PanelQuality"));
    PanelQuality->setFixedHeight(kQualityHeight);
    main->addWidget(PanelQuality);
    ScrollBoxContent->setWidget(PanelContent);

    // The buttons row sits outside the scroll area, below it in the outer layout, so OK and Cancel
    // stay in view whatever the scroll position.
    PanelButtons = new QWidget(this);
    PanelButtons->setObjectName(QStringLiteral("PanelButtons"));
    PanelButtons->setFixedHeight(kButtonsHeight);
    auto* buttons = new QVBoxLayout(PanelButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(AddLine(PanelButtons, QStringLiteral("BevelButtonsSep"), QFrame::HLine));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 0, 24, 0);
    row->setSpacing(12);
    row->addStretch(1);
    BtnOk = new QPushButton(PanelButtons);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // OK is the default button, so Enter in a field runs BtnOkClick. Cancel is not auto-default,
    // so it never takes that role when it has the focus.
    BtnOk->setDefault(true);
    BtnOk->setFixedSize(110, 32);
    connect(BtnOk, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnOkClick(); }); });
    row->addWidget(BtnOk);
    BtnCancel = new QPushButton(PanelButtons);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    BtnCancel->setFixedSize(110, 32);
    // Cancel rejects straight away, without any checks.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(BtnCancel);
    buttons->addLayout(row, 1);
    outer->addWidget(PanelButtons);
}

// Places the quality row, its hint and the three limits at fixed positions inside PanelQuality.
// The combo reacts to activated, which fires on the user's choice but not on setCurrentIndex, so
// SelectSolverQuality never runs the preset logic; FormShow calls ShowQualityPreset itself.
void TFormNewProject::BuildQualityPanel() {
    QWidget* p = PanelQuality;
    LabelSolverQuality =
        AddLabel(p, QStringLiteral("LabelSolverQuality"), 20, 16, kQualityLabelWidth, 22);
    ComboSolverQuality = new QComboBox(p);
    ComboSolverQuality->setObjectName(QStringLiteral("ComboSolverQuality"));
    ComboSolverQuality->setGeometry(kQualityControlLeft, 12, 320, 28);
    connect(ComboSolverQuality, &QComboBox::activated, this,
            [this] { RunGuarded([this] { ComboSolverQualityChange(); }); });
    LabelQualityHint = AddLabel(p, QStringLiteral("LabelQualityHint"), 20, 48, 700, 40);
    LabelQualityHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelQualityHint->setWordWrap(true);
    QFont italic = LabelQualityHint->font();
    italic.setItalic(true);
    LabelQualityHint->setFont(italic);
    SetTextColour(LabelQualityHint, kHintColour);
    LabelTimeLimit = AddLabel(p, QStringLiteral("LabelTimeLimit"), 20, 100, kQualityLabelWidth, 22);
    // The ranges are 1 to 3600 seconds, 1000 to 10,000,000 annealing iterations in steps of 5000,
    // and 100,000 to 1,000,000,000 backtrack steps in steps of 100,000.
    SpinTimeLimitSec = AddSpin(p, QStringLiteral("SpinTimeLimitSec"), kQualityControlLeft, 96, 120,
                               26, 1, 3600, kDefaultTimeLimitSec);
    LabelAnnealing = AddLabel(p, QStringLiteral("LabelAnnealing"), 20, 132, kQualityLabelWidth, 22);
    SpinAnnealingIter = AddSpin(p, QStringLiteral("SpinAnnealingIter"), kQualityControlLeft, 128,
                                160, 26, 1000, 10000000, kDefaultAnnealing);
    SpinAnnealingIter->setSingleStep(5000);
    LabelBacktrack = AddLabel(p, QStringLiteral("LabelBacktrack"), 20, 164, kQualityLabelWidth, 22);
    SpinBacktrackSteps = AddSpin(p, QStringLiteral("SpinBacktrackSteps"), kQualityControlLeft, 160,
                                 160, 26, 100000, 1000000000, kDefaultBacktrack);
    SpinBacktrackSteps->setSingleStep(100000);
    // Long limits read better with their thousands marked.
    for (QSpinBox* spin : {SpinAnnealingIter, SpinBacktrackSteps}) {
        // A fixed English (United States) locale gives comma separators whatever the program's
        // language, so 5000000 shows as 5,000,000.
        spin->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        spin->setGroupSeparatorShown(true);
    }
}

// Adds the second column of the left panel, from x 380 to 690: the two grid check boxes, the shift
// count and three shift-hour rows 28 pixels apart. The loop fills the member pointers through
// pointer-to-pointer arrays so the three rows share one body. The defaults of 7, 5 and 4 hours
// match SetDefaults. All three rows are built, and UpdateShiftVisibility hides those beyond the
// count.
void TFormNewProject::BuildCardsAndShifts() {
    QWidget* p = PanelEditLeft;
    ChkShowTeachers = new QCheckBox(p);
    ChkShowTeachers->setObjectName(QStringLiteral("ChkShowTeachers"));
    ChkShowTeachers->setGeometry(380, 60, 316, 22);
    ChkShowTeachers->setChecked(true);
    ChkShowRoom = new QCheckBox(p);
    ChkShowRoom->setObjectName(QStringLiteral("ChkShowRoom"));
    ChkShowRoom->setGeometry(380, 88, 316, 22);
    ChkShowRoom->setChecked(true);
    LabelShiftCount = AddLabel(p, QStringLiteral("LabelShiftCount"), 380, 130, 220, 22);
    // One to three shifts; each change goes through SpinShiftCountChange.
    SpinShiftCount = AddSpin(p, QStringLiteral("SpinShiftCount"), 610, 126, 80, 28, 1, 3, 1);
    connect(SpinShiftCount, &QSpinBox::valueChanged, this,
            [this] { RunGuarded([this] { SpinShiftCountChange(); }); });
    const int tops[3] = {158, 186, 214};
    const int values[3] = {7, 5, 4};
    QLabel** labels[3] = {&LabelShift1Hours, &LabelShift2Hours, &LabelShift3Hours};
    QSpinBox** spins[3] = {&SpinShift1Hours, &SpinShift2Hours, &SpinShift3Hours};
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        *labels[i] =
            AddLabel(p, QStringLiteral("LabelShift%1Hours").arg(n), 380, tops[i] + 4, 220, 22);
        *spins[i] = AddSpin(p, QStringLiteral("SpinShift%1Hours").arg(n), 610, tops[i], 80, 26, 1,
                            kMaxHoursPerDay, values[i]);
        connect(*spins[i], &QSpinBox::valueChanged, this,
                [this] { RunGuarded([this] { SpinShiftHoursChange(); }); });
    }
}

// Only records the project and switches to edit mode. Values are read on the first show, so this
// must be called before the dialog is shown. The dialog keeps a pointer to the project, so the
// project has to outlive the dialog.
void TFormNewProject::LoadFromProject(TKorvane_Project& project) {
    fEditMode = true;
    fInitProject = &project;
}

// ---- the answers ----

QString TFormNewProject::ProjectName() const {
    // Leading and trailing spaces are dropped; BtnOkClick refuses an empty result.
    return EditName->text().trimmed();
}

TFormType TFormNewProject::FormType() const {
    // Maps the combo index to a form type in the order FormShow adds the items and
    // LoadValuesFromProject selects them; index -1 or any unknown index gives single week.
    switch (ComboFormType->currentIndex()) {
        case 1:
            return ftAltUstWeek;
        case 2:
            return ftThreeWeek;
        case 3:
            return ftFourWeek;
        default:
            return ftSingleWeek;
    }
}

std::int32_t TFormNewProject::HoursPerDay() const {
    return SpinHours->value();
}
bool TFormNewProject::UseRoomMode() const {
    return ChkUseRooms->isChecked();
}
// Returns minutes after midnight; for example, 08:30 gives 510.
std::int32_t TFormNewProject::StartTimeMinutes() const {
    const QTime time = DateStartTime->time();
    return time.hour() * 60 + time.minute();
}
std::int32_t TFormNewProject::LessonDurationMin() const {
    return SpinLessonLength->value();
}

// Returns one value per break row, in row order. With 7 hours there are 6 entries, the first being
// the break after lesson 1.
std::vector<std::int32_t> TFormNewProject::BreakDurations() const {
    std::vector<std::int32_t> minutes;
    minutes.reserve(fRows.size());
    for (const TBreakRowRefs& row : fRows) minutes.push_back(row.Spn->value());
    return minutes;
}

TSolverQuality TFormNewProject::SolverQuality() const {
    // Before FormShow fills the combo its index is -1, and Balanced is returned; otherwise the
    // item's data holds the enum value.
    if (ComboSolverQuality->currentIndex() < 0) return sqBalanced;
    return static_cast<TSolverQuality>(ComboSolverQuality->currentData().toInt());
}

// Seconds times 1000; the maximum of 3600 s gives 3,600,000 ms, well inside 32 bits.
std::uint32_t TFormNewProject::TimeLimitMs() const {
    return std::uint32_t(SpinTimeLimitSec->value()) * 1000u;
}
std::int32_t TFormNewProject::AnnealingIterations() const {
    return SpinAnnealingIter->value();
}
std::int64_t TFormNewProject::MaxBacktrackSteps() const {
    return SpinBacktrackSteps->value();
}
bool TFormNewProject::ShowTeachers() const {
    return ChkShowTeachers->isChecked();
}
bool TFormNewProject::ShowRoom() const {
    return ChkShowRoom->isChecked();
}
std::int32_t TFormNewProject::ShiftCount() const {
    return SpinShiftCount->value();
}
std::int32_t TFormNewProject::Shift1Hours() const {
    return SpinShift1Hours->value();
}
// Hidden shifts report 0 hours whatever their spin box holds, so the caller sees only the shifts
// in use.
std::int32_t TFormNewProject::Shift2Hours() const {
    return ShiftCount() >= 2 ? SpinShift2Hours->value() : 0;
}
std::int32_t TFormNewProject::Shift3Hours() const {
    return ShiftCount() >= 3 ? SpinShift3Hours->value() : 0;
}

// ---- showing ----

void TFormNewProject::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fBuiltOnce) return;  // shown once; a second show keeps what the planner typed
    // The dialog is placed before FormShow fills it; its size is already fixed, so the centring
    // does not depend on the texts.
    CentreOnMainWindow();
    RunGuarded([this] { FormShow(); });
}

namespace {

// An empty work area means no screen is known, and the wanted size is used as is. Otherwise each
// side is capped at the work area less the frame allowance: a 1366 by 728 area allows at most 1350
// by 688, so 1160 by 740 becomes 1160 by 688 and the content scrolls.
QSize FittedDialogSize(const QSize& wanted, const QRect& workArea) {
    if (workArea.isEmpty()) return wanted;
    return wanted.boundedTo(workArea.size() - QSize(kFrameAllowanceWidth, kFrameAllowanceHeight));
}

}  // namespace

// Fixes the dialog at the fitted size. Any shortfall from the wanted size is taken up by the
// scroll area, and the buttons keep their 60 pixels.
void TFormNewProject::FitToWorkArea(const QRect& workArea) {
    setFixedSize(FittedDialogSize(
        QSize(kDeclaredWidth + kGrowWidth, kDeclaredHeight + kGrowHeight), workArea));
}

void TFormNewProject::CentreOnMainWindow() {
    // The active window is taken as the main window. When it is the dialog itself, the screen's
    // work area is used instead; an empty area, with neither window nor screen, leaves the
    // position to the window system.
    QWidget* main = QApplication::activeWindow();
    if (main == this) main = nullptr;
    QRect area;
    if (main) {
        area = main->frameGeometry();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isEmpty()) return;
    QRect frame(QPoint(), size());
    frame.moveCenter(area.center());
    // Centred on a main window near the screen's edge, the title bar stays on screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        // The upper bound is raised to the lower one when the dialog is wider or taller than the
        // work area, because std::clamp needs low not above high; the dialog then sits at the work
        // area's left or top edge. For example, with a 1920-wide area starting at 0 and a
        // 1160-wide dialog, left is held between 0 and 759.
        frame.moveLeft(std::clamp(frame.left(), work.left(),
                                  std::max(work.left(), work.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), work.top(),
                                 std::max(work.top(), work.bottom() - frame.height())));
    }
    move(frame.topLeft());
}

// Runs once, on the first show. Texts and combo items come from TextOf in the current language.
// The values are then set, from the project in edit mode or from defaults; the break rows are
// built for the hours now set and stored minutes are laid over them. Finally the preset and the
// shift visibility are brought in line.
void TFormNewProject::FormShow() {
    const QString title =
        fEditMode ? TextOf(kRowEditProject) : TextOf(kRowNew) + u' ' + TextOf(kRowProject);
    setWindowTitle(title);
    LabelTitle->setText(title);
    const auto withColon = [](int row) { return TextOf(row) + u':'; };
    LabelLeftHeader->setText(TextOf(kRowParameters));
    LabelName->setText(withColon(kRowName));
    LabelFormType->setText(withColon(kRowFormType));
    LabelHours->setText(withColon(kRowHours));
    LabelStartTime->setText(withColon(kRowStartTime));
    LabelLessonLength->setText(withColon(kRowLesson));
    ChkUseRooms->setText(TextOf(kRowUseRooms));
    LabelBreaks->setText(TextOf(kRowBreaks));
    LabelBreaksHint->setText(TextOf(kRowBreaksHint));
    LabelSolverQuality->setText(TextOf(kRowQuality));
    LabelQualityHint->setText(TextOf(kRowQualityHint));
    LabelTimeLimit->setText(TextOf(kRowTimeLimit));
    LabelAnnealing->setText(TextOf(kRowAnnealing));
    LabelBacktrack->setText(TextOf(kRowBacktrack));
    ChkShowTeachers->setText(TextOf(kRowShowTeachers));
    ChkShowRoom->setText(TextOf(kRowShowRoom));
    LabelShiftCount->setText(TextOf(kRowShiftCount));
    LabelShift1Hours->setText(FillNumbers(TextOf(kRowShiftHours), {1}));
    LabelShift2Hours->setText(FillNumbers(TextOf(kRowShiftHours), {2}));
    LabelShift3Hours->setText(FillNumbers(TextOf(kRowShiftHours), {3}));
    BtnOk->setText(TextOf(kRowOk));
    BtnCancel->setText(TextOf(kRowCancel));

    // Both combos are refilled from scratch. The quality items carry their enum as data, which
    // SolverQuality and SelectSolverQuality read, while the form-type items rely on their
    // position.
    ComboSolverQuality->clear();
    ComboSolverQuality->addItem(TextOf(kRowBalanced), int(sqBalanced));
    ComboSolverQuality->addItem(TextOf(kRowThorough), int(sqThorough));
    ComboSolverQuality->addItem(TextOf(kRowCustom), int(sqCustom));
    ComboFormType->clear();
    for (int row = kRowSingleWeek; row < kRowSingleWeek + 4; ++row) {
        ComboFormType->addItem(TextOf(row));
    }

    if (fEditMode && fInitProject) {
        LoadValuesFromProject();
    } else {
        SetDefaults();
    }
    // The rows are built here explicitly because SpinHoursChange ignored the hour value set above
    // while fBuiltOnce was still false.
    RebuildBreakRows();
    if (fEditMode && fInitProject) {
        // Stored minutes are laid over the new rows by position. A shorter list leaves the
        // remaining rows at 5 minutes; a longer one has its extra values ignored.
        const std::vector<std::int32_t>& stored = fInitProject->BreakDurations();
        for (size_t i = 0; i < fRows.size() && i < stored.size(); ++i) {
            fRows[i].Spn->setValue(stored[i]);
            UpdateBreakRowColours(fRows[i]);
        }
    }
    // From here on the value handlers act on changes. ShowQualityPreset uses fPrevQuality, which
    // LoadValuesFromProject has set from the project so that its Custom limits are kept.
    fBuiltOnce = true;
    ShowQualityPreset();
    UpdateShiftVisibility();
    EditName->setFocus();
}

// Sets the values of a new project. Setting SpinHours fires SpinHoursChange, which returns at once
// before the first show, so shift 1 is copied from the hours here. The default limits set last are
// replaced by the Balanced preset when FormShow calls ShowQualityPreset.
void TFormNewProject::SetDefaults() {
    EditName->clear();
    ComboFormType->setCurrentIndex(0);
    SpinHours->setValue(7);
    ChkUseRooms->setChecked(false);
    DateStartTime->setTime(QTime(8, 0));
    SpinLessonLength->setValue(45);
    ChkShowTeachers->setChecked(true);
    ChkShowRoom->setChecked(true);
    SpinShiftCount->setValue(1);
    SpinShift1Hours->setValue(SpinHours->value());
    SpinShift2Hours->setValue(5);
    SpinShift3Hours->setValue(4);
    SelectSolverQuality(sqBalanced);
    SetLimits(*this, TSolverOptions::Default());
}

// Copies a stored project into the controls. SpinHours is set before the shift rows because shift
// 1 falls back to it. A shift count of zero or less becomes 1, and shift hours of zero or less
// become the hours per day, 5 and 4 respectively. QSpinBox clamps out-of-range values.
void TFormNewProject::LoadValuesFromProject() {
    const TKorvane_Project& project = *fInitProject;
    const TSolverOptions& options = project.Input().Options();
    EditName->setText(project.Name());
    switch (options.Form) {
        case ftAltUstWeek:
            ComboFormType->setCurrentIndex(1);
            break;
        case ftThreeWeek:
            ComboFormType->setCurrentIndex(2);
            break;
        case ftFourWeek:
            ComboFormType->setCurrentIndex(3);
            break;
        default:
            ComboFormType->setCurrentIndex(0);
    }
    SpinHours->setValue(options.HoursPerDay);
    ChkUseRooms->setChecked(project.UseRoomMode());
    // Minutes are split into hours and minutes, and the hour wraps past midnight; for example,
    // 1530 minutes give 01:30.
    DateStartTime->setTime(
        QTime(project.StartTimeMinutes() / 60 % 24, project.StartTimeMinutes() % 60));
    SpinLessonLength->setValue(project.LessonDurationMin());
    ChkShowTeachers->setChecked(project.GridStyle().ShowTeachers);
    ChkShowRoom->setChecked(project.GridStyle().ShowRoom);
    SpinShiftCount->setValue(options.ShiftCount <= 0 ? 1 : options.ShiftCount);
    const auto orFallback = [](std::int32_t hours, int fallback) {
        return hours <= 0 ? fallback : hours;
    };
    SpinShift1Hours->setValue(orFallback(options.ShiftHours[0], SpinHours->value()));
    SpinShift2Hours->setValue(orFallback(options.ShiftHours[1], 5));
    SpinShift3Hours->setValue(orFallback(options.ShiftHours[2], 4));
    SelectSolverQuality(project.SolverQuality());
    SetLimits(*this, options);
    // A Custom project keeps its own limits when the preset is shown.
    fPrevQuality = project.SolverQuality();
}

// ---- solver quality ----

void TFormNewProject::SelectSolverQuality(TSolverQuality quality) {
    // The combo has no Fast item, so Fast is shown as Balanced; a value with no item selects the
    // first item.
    if (quality == sqFast) quality = sqBalanced;
    const int index = ComboSolverQuality->findData(int(quality));
    ComboSolverQuality->setCurrentIndex(index < 0 ? 0 : index);
}

void TFormNewProject::ComboSolverQualityChange() {
    ShowQualityPreset();
}

// Balanced and Thorough show their preset's limits, built on the default options, and lock the
// spin boxes. Custom unlocks them: arriving at Custom from another choice starts from the Thorough
// limits, while Custom after Custom keeps the values already there, such as limits loaded from a
// project. A new project switched to Custom therefore shows the Thorough values, since
// fPrevQuality starts as Balanced.
void TFormNewProject::ShowQualityPreset() {
    const TSolverQuality quality = SolverQuality();
    const bool custom = quality == sqCustom;
    if (!custom) {
        SetLimits(*this, ApplySolverQualityPreset(quality, TSolverOptions::Default()));
    } else if (fPrevQuality != sqCustom) {
        SetLimits(*this, ApplySolverQualityPreset(sqThorough, TSolverOptions::Default()));
    }
    for (QSpinBox* spin : {SpinTimeLimitSec, SpinAnnealingIter, SpinBacktrackSteps}) {
        spin->setEnabled(custom);
    }
    fPrevQuality = quality;
}

// ---- hours, shifts and breaks ----

void TFormNewProject::SpinHoursChange() {
    // With one shift, that shift's hours follow the hours per day; setting it fires
    // SpinShiftHoursChange, which finds the two equal and stops. The break rows are then resized
    // to the new hour count.
    if (!fBuiltOnce) return;
    if (SpinShiftCount->value() <= 1 && SpinShift1Hours->value() != SpinHours->value()) {
        SpinShift1Hours->setValue(SpinHours->value());
    }
    RebuildBreakRows();
}

// Shows or hides the shift rows first, then recomputes hours per day from the shifts now counted.
void TFormNewProject::SpinShiftCountChange() {
    if (!fBuiltOnce) return;
    UpdateShiftVisibility();
    SyncHoursFromShifts();
}

void TFormNewProject::SpinShiftHoursChange() {
    if (!fBuiltOnce) return;
    SyncHoursFromShifts();
}

void TFormNewProject::UpdateShiftVisibility() {
    // Shift 1 is always visible, shift 2 from a count of 2, and shift 3 only at 3.
    const int count = SpinShiftCount->value();
    LabelShift1Hours->setVisible(true);
    SpinShift1Hours->setVisible(true);
    LabelShift2Hours->setVisible(count >= 2);
    SpinShift2Hours->setVisible(count >= 2);
    LabelShift3Hours->setVisible(count == 3);
    SpinShift3Hours->setVisible(count == 3);
    // With shifts the hours per day follow from them.
    SpinHours->setEnabled(count < 2);
}

// This is called only when there are two or three shifts. Shift 3 counts only at 3, so two shifts
// of 4 and 3 hours give 7.
std::int32_t TFormNewProject::ShiftSum() const {
    const int count = SpinShiftCount->value();
    return SpinShift1Hours->value() + SpinShift2Hours->value() +
           (count == 3 ? SpinShift3Hours->value() : 0);
}

// With several shifts, hours per day become their sum: shifts of 4 and 3 give 7, which through
// SpinHoursChange rebuilds 6 break rows. A sum above the spin box's maximum leaves the hours as
// they are. With one shift, shift 1 is pulled back to the hours per day. The inequality checks
// stop the handlers from setting each other back and forth.
void TFormNewProject::SyncHoursFromShifts() {
    if (SpinShiftCount->value() > 1) {
        const std::int32_t sum = ShiftSum();
        if (sum <= SpinHours->maximum() && sum != SpinHours->value()) SpinHours->setValue(sum);
        return;
    }
    if (SpinShift1Hours->value() != SpinHours->value()) {
        SpinShift1Hours->setValue(SpinHours->value());
    }
}

// There is one break between each pair of lessons, so 7 hours give 6 rows and 1 hour none. Only
// the tail is added or removed, so minutes typed into the remaining rows are kept. Painting is
// held off while rows change, and every row is renumbered afterwards.
void TFormNewProject::RebuildBreakRows() {
    const size_t wanted = size_t(std::max(SpinHours->value() - 1, 0));
    ScrollBoxBreaks->setUpdatesEnabled(false);
    while (fRows.size() > wanted) RemoveLastBreakRow();
    while (fRows.size() < wanted) AddBreakRow();
    ScrollBoxBreaks->setUpdatesEnabled(true);
    RelabelBreakRows();
}

// Builds one row: a numbered badge, a description filled by RelabelBreakRows, and a 0 to 60 minute
// spin box starting at 5, with its unit label. Each spin box's handler captures its own pointer so
// that BreakSpinChange can find the row.
void TFormNewProject::AddBreakRow() {
    const int i = int(fRows.size());
    TBreakRowRefs row;
    row.Pnl = new QFrame(fBreakRowsHost);
    row.Pnl->setObjectName(QStringLiteral("PnlBreak%1").arg(i + 1));
    row.Pnl->setFixedHeight(40);
    auto* line = new QHBoxLayout(row.Pnl);
    line->setContentsMargins(6, 4, 0, 4);
    line->setSpacing(0);

    row.Badge = new QFrame(row.Pnl);
    row.Badge->setObjectName(QStringLiteral("Badge"));
    row.Badge->setFixedWidth(32);
    auto* badge = new QVBoxLayout(row.Badge);
    badge->setContentsMargins(0, 0, 0, 0);
    row.LblNum = new QLabel(row.Badge);
    row.LblNum->setObjectName(QStringLiteral("LblNum"));
    row.LblNum->setAlignment(Qt::AlignCenter);
    QFont bold = row.LblNum->font();
    bold.setBold(true);
    row.LblNum->setFont(bold);
    badge->addWidget(row.LblNum);
    line->addWidget(row.Badge);
    line->addSpacing(10);

    row.LblDesc = new QLabel(row.Pnl);
    row.LblDesc->setObjectName(QStringLiteral("LblDesc"));
    row.LblDesc->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(row.LblDesc, 1);
    line->addSpacing(4);

    auto* holder = new QWidget(row.Pnl);
    holder->setObjectName(QStringLiteral("PnlSpin"));
    holder->setFixedSize(116, 32);
    row.Spn = AddSpin(holder, QStringLiteral("Spn"), 0, 2, 70, 28, 0, 60, kDefaultBreak);
    QSpinBox* spin = row.Spn;
    connect(spin, &QSpinBox::valueChanged, this,
            [this, spin] { RunGuarded([this, spin] { BreakSpinChange(spin); }); });
    row.LblUnit = AddLabel(holder, QStringLiteral("LblUnit"), 78, 7, 32, 19);
    row.LblUnit->setText(TextOf(kRowMin));
    SetTextColour(row.LblUnit, palette().color(QPalette::PlaceholderText));
    line->addWidget(holder);
    line->addSpacing(6);

    // The host's layout is the one made in BuildMainPanels. Inserting at index i puts the row
    // after the earlier rows and before the closing stretch.
    auto* rows = static_cast<QVBoxLayout*>(fBreakRowsHost->layout());
    rows->insertWidget(i, row.Pnl);
    // The rows keep the order they were made in, after the shifts.
    setTabOrder(i > 0 ? static_cast<QWidget*>(fRows.back().Spn) : SpinShift3Hours, spin);
    fRows.push_back(row);
    UpdateBreakRowColours(fRows.back());
    // A widget added to an already visible parent stays hidden until shown, so the explicit show
    // is needed when hours change after the first show.
    row.Pnl->show();
}

// Deleting the panel deletes its badge, labels and spin box with it, and Qt drops it from the
// layout; an empty list is left alone.
void TFormNewProject::RemoveLastBreakRow() {
    if (fRows.empty()) return;
    delete fRows.back().Pnl;
    fRows.pop_back();
}

// Numbers run from 1, and row i describes the break between lessons i+1 and i+2, so the first row
// shows the break text followed by 1 → 2. The unit text is set again as well.
void TFormNewProject::RelabelBreakRows() {
    for (size_t i = 0; i < fRows.size(); ++i) {
        const TBreakRowRefs& row = fRows[i];
        row.LblNum->setText(QString::number(i + 1));
        row.LblDesc->setText(
            QStringLiteral("%1 %2 \u2192 %3")
                .arg(TextOf(kRowBreak), QString::number(i + 1), QString::number(i + 2)));
        row.LblUnit->setText(TextOf(kRowMin));
        UpdateBreakRowColours(row);
    }
}

// Rows whose minutes reach kLongBreakMinutes get the marked colours; others are white with a plain
// badge. The spin box's holder is painted with the row, so no strip of another colour shows around
// it.
void TFormNewProject::UpdateBreakRowColours(const TBreakRowRefs& row) {
    const bool marked = row.Spn->value() >= kLongBreakMinutes;
    const QColor panel = marked ? kMarkedRow : QColor(Qt::white);
    SetBackground(row.Pnl, panel);
    SetBackground(row.Spn->parentWidget(), panel);
    SetBackground(row.Badge, marked ? kMarkedBadge : kPlainBadge);
    SetTextColour(row.LblNum, marked ? QColor(Qt::white) : kHeadingColour);
}

// Finds the row by its spin box and repaints only that row; a sender not in the list is ignored.
void TFormNewProject::BreakSpinChange(QSpinBox* sender) {
    for (const TBreakRowRefs& row : fRows) {
        if (row.Spn == sender) {
            UpdateBreakRowColours(row);
            return;
        }
    }
}

// Checks the answers before accepting. An empty name only moves the focus to the name field and
// keeps the dialog open. One shift is accepted as is. With two or three, a sum up to
// kMaxShiftHoursPerDay is accepted; a larger one shows a warning with the sum and the limit filled
// in and moves the focus to shift 1.
void TFormNewProject::BtnOkClick() {
    if (ProjectName().isEmpty()) {
        EditName->setFocus();
        return;
    }
    if (SpinShiftCount->value() < 2) {
        accept();
        return;
    }
    const std::int32_t sum = ShiftSum();
    if (sum <= kMaxShiftHoursPerDay) {
        accept();
        return;
    }
    AppDialogs().Message(FillNumbers(TextOf(kRowShiftsTooLong), {sum, kMaxShiftHoursPerDay}),
                         TMsgKind::mkWarning);
    SpinShift1Hours->setFocus();
}

}  // namespace korvane
