/*
 * Backs the class editor dialog. Free functions turn a class and the project's loads into list
 * text, hour totals and a row colour. The dialog builds its widgets once in the constructor, then
 * refills texts, the shift combo, the reorder buttons and the list on each show that is not
 * spontaneous. Selecting a row copies the stored class into the edit boxes; Add, Update and Delete
 * read those boxes, check them in ReadEdits and change the project's input inside GuardedEdit,
 * which refreshes the list. Up and Down swap class IDs through the project.
 */
#include "app/UnitFormEditClasses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/UnitEditorList.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {

QString WorkingDaysText(TWeekDays days) {
    // Indexed by day number, so Tuesday and Thursday, and Saturday and Sunday, share a letter, and
    // only the position tells them apart; Monday to Friday gives "MTWTF··".
    static const QString kLetters = QStringLiteral("MTWTFSS");
    QString text;
    for (int d = 0; d < kDaysPerWeek; ++d)
        text += days.Contains(static_cast<TWeekDay>(d)) ? kLetters[d] : QChar(0x00B7);
    return text;
}

std::int32_t ClassLoadHours(const TScheduleInput& input, std::int32_t classID) {
    std::map<std::int32_t, std::int32_t> largestPerSubject;
    // Example: subject 5 has loads of 2 and 3 hours and subject 7 one load of 4, so the class
    // counts 3 + 4 = 7; a class with no loads gives 0.
    for (const TLoad& load : input.AllLoads()) {
        if (load.ClassID != classID) continue;
        // The first load of a subject is stored as it is; later loads of that subject only raise
        // it to their hours when those are larger.
        auto [it, added] = largestPerSubject.try_emplace(load.SubjectID, load.HoursPerCycle);
        if (!added) it->second = std::max(it->second, load.HoursPerCycle);
    }
    std::int32_t sum = 0;
    for (const auto& [subject, hours] : largestPerSubject) sum += hours;
    return sum;
}

std::int32_t ClassCapacityHours(const TScheduleInput& input, const TClassInfo& cls) {
    // Example: 5 working days, at most 7 hours a day and a cycle of 2 weeks give 70 hours.
    return cls.WorkingDays.Count() * cls.MaxHoursPerDay * input.Options().WeeksInCycle();
}

std::int32_t ClassMinimumHours(const TScheduleInput& input, const TClassInfo& cls) {
    return cls.WorkingDays.Count() * cls.MinHoursPerDay * input.Options().WeeksInCycle();
}

TColor ClassRowColor(const TScheduleInput& input, const TClassInfo& cls) {
    const std::int32_t load = ClassLoadHours(input, cls.ID);
    // Zero load is tested first, so a class with no loads is red whatever its minimum. A load
    // equal to the capacity is not over it: with capacity 70 and minimum 40, 35 is orange, 70
    // green and 71 red.
    if (load == 0 || load > ClassCapacityHours(input, cls)) return kRowOverColor;
    if (load < ClassMinimumHours(input, cls)) return kRowUnderColor;
    return kRowWithinColor;
}

QString ShiftText(std::int32_t shift) {
    // The text table's row holds a printf placeholder.
    return shift > 0 ? QString::asprintf(TextOf(284).toUtf8().constData(), int{shift})
                     : TextOf(281);
}

namespace {

QString Colon(int row) {
    return TextOf(row) + QLatin1Char(':');
}

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

TFormEditClasses::TFormEditClasses(TKorvane_Project* project, QWidget* parent)
    : QDialog(parent), fProject(project) {
    setObjectName(QStringLiteral("FormEditClasses"));
    setFont(EditorFont(15));
    setSizeGripEnabled(true);
    BuildControls();
    resize(900, 640);
}

void TFormEditClasses::BuildControls() {
    // Seven widths, one for each of the seven captions set in FormShow.
    const TListEditorTop top = MakeListEditorTop(*this, {50, 200, 110, 60, 60, 80, 0});
    LabelTitle = top.Title;
    ListView = top.List;
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectItem(); });

    PanelEdit = MakeFixedPanel(this, QStringLiteral("PanelEdit"), 160);
    const auto label = [this](const char* name, int left, int top, int width) {
        return MakePanelLabel(PanelEdit, name, left, top, width);
    };
    LabelName = label("LabelName", 12, 8, 76);
    EditName = MakeNameEdit(PanelEdit);
    EditName->setGeometry(90, 8, 612, 24);

    LabelDays = label("LabelDays", 12, 40, 76);
    static const char* const kDayBoxNames[kDaysPerWeek] = {"ChkMon", "ChkTue", "ChkWed", "ChkThu",
                                                           "ChkFri", "ChkSat", "ChkSun"};
    for (int d = 0; d < kDaysPerWeek; ++d) {
        fDayBoxes[d] = new QCheckBox(PanelEdit);
        fDayBoxes[d]->setObjectName(QLatin1String(kDayBoxNames[d]));
        // Boxes stand 66 pixels apart, each 64 wide; LayoutEditPanel moves them later by the same
        // step.
        fDayBoxes[d]->setGeometry(90 + d * 66, 40, 64, 24);
    }

    const auto spin = [this](const char* name, int left) {
        auto* s = new QSpinBox(PanelEdit);
        s->setObjectName(QLatin1String(name));
        // No day may have fewer than one hour. The two spin boxes are not linked, so a minimum
        // above the maximum is only refused in ReadEdits.
        s->setRange(1, kMaxHoursPerDay);
        s->setGeometry(left, 74, 64, 24);
        return s;
    };
    LabelMin = label("LabelMin", 12, 74, 76);
    SpinMin = spin("SpinMin", 90);
    LabelMax = label("LabelMax", 170, 74, 110);
    SpinMax = spin("SpinMax", 284);

    MakeEditButtons(PanelEdit, 12, 112, 100, BtnAdd, BtnUpdate, BtnDelete);
    top.Layout->addWidget(PanelEdit);
    BtnClose = AddClosePanel(*this, *top.Layout);

    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

void TFormEditClasses::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored after being minimised is shown again by the window system: it
    // keeps what the planner typed and selected.
    if (!event->spontaneous()) FormShow();
}

// Runs on each show that is not spontaneous, so the edit boxes go back to the default days and a
// range of 4 to 7 hours each time. Labels get their texts before LayoutEditPanel, which places
// them by the room those texts need.
void TFormEditClasses::FormShow() {
    setWindowTitle(TextOf(28));
    LabelTitle->setText(TextOf(28));
    LabelName->setText(Colon(36));
    LabelDays->setText(Colon(37));
    LabelMin->setText(Colon(38));
    LabelMax->setText(Colon(39));
    SetEditButtonTexts(*BtnAdd, *BtnUpdate, *BtnDelete, *BtnClose);
    BuildShiftControls();
    BuildReorderButtons();
    LayoutEditPanel();
    SetColumnCaptions(*ListView, {TextOf(44), TextOf(36), TextOf(37), TextOf(38), TextOf(39),
                                  TextOf(43), TextOf(280)});
    // Day names come from consecutive text rows, Monday first.
    for (int d = 0; d < kDaysPerWeek; ++d) fDayBoxes[d]->setText(TextOf(271 + d));
    SetCheckedDays(DefaultWorkingDays());
    SpinMin->setValue(4);
    SpinMax->setValue(7);
    RefreshList();
    EditName->setFocus();
}

// The texts of some languages are wider than the places made for English ones.
void TFormEditClasses::LayoutEditPanel() {
    PlaceLabelled(*LabelName, *EditName, 12, 90, 8, true);
    // The value PlaceLabelled returns, less the box width of 64, is taken as the first box's left
    // edge; the other six follow at 66-pixel steps. With 154 the boxes start at 90, as built.
    const int daysLeft = PlaceLabelled(*LabelDays, *fDayBoxes[0], 12, 90, 40) - 64;
    for (int d = 1; d < kDaysPerWeek; ++d) fDayBoxes[d]->setGeometry(daysLeft + d * 66, 40, 64, 24);
    const int minRight = PlaceLabelled(*LabelMin, *SpinMin, 12, 90, 74);
    // The maximum's label starts 24 pixels past the place the minimum's spin box ends.
    PlaceLabelled(*LabelMax, *SpinMax, minRight + 24, minRight + 24, 74);
}

void TFormEditClasses::BuildShiftControls() {
    // Label and combo are made once, but their items are refilled on every show because the
    // project's shift count may have changed.
    if (fComboShift == nullptr) {
        fLabelShift = new QLabel(PanelEdit);
        fLabelShift->setObjectName(QStringLiteral("fLabelShift"));
        fLabelShift->setGeometry(420, 74, 80, 24);
        fLabelShift->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        fComboShift = new QComboBox(PanelEdit);
        fComboShift->setObjectName(QStringLiteral("fComboShift"));
        fComboShift->setGeometry(500, 74, 200, 24);
        // activated is emitted only when the user picks an item, not for setCurrentIndex, so
        // fShiftPicked records the planner's own choices only.
        connect(fComboShift, &QComboBox::activated, this, [this] { fShiftPicked = true; });
    }
    fLabelShift->setText(TextOf(280));
    // Without a project the count is 1, which hides the controls.
    const std::int32_t count = fProject ? fProject->Input().Options().ShiftCount : 1;
    fComboShift->clear();
    fComboShift->addItem(TextOf(281));
    // Item index equals shift number: item 0 is no shift and item i is shift i, which
    // SelectedShift and SelectShift rely on.
    for (std::int32_t i = 1; i <= count; ++i) fComboShift->addItem(ShiftText(i));
    fComboShift->setCurrentIndex(0);
    fShiftControlsShown = count > 1;
    fLabelShift->setVisible(fShiftControlsShown);
    fComboShift->setVisible(fShiftControlsShown);
}

void TFormEditClasses::BuildReorderButtons() {
    // Returns early on later shows so the buttons and their connections are made only once.
    if (fBtnUp != nullptr) return;
    MakeReorderButtons(PanelEdit, *BtnDelete, fBtnUp, fBtnDown);
    connect(fBtnUp, &QPushButton::clicked, this, [this] { BtnUpClick(); });
    connect(fBtnDown, &QPushButton::clicked, this, [this] { BtnDownClick(); });
}

void TFormEditClasses::RefreshList() {
    if (fProject == nullptr) return;
    const TScheduleInput& input = fProject->Input();
    // Painting is off while the rows are rebuilt and turned back on at the end.
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    for (const TClassInfo& cls : input.AllClasses()) {  // ascending ID
        auto* item = new QTreeWidgetItem(
            ListView, {QString::number(cls.ID), ToQ(cls.Name), WorkingDaysText(cls.WorkingDays),
                       QString::number(cls.MinHoursPerDay), QString::number(cls.MaxHoursPerDay),
                       QStringLiteral("%1 / %2")
                           .arg(ClassLoadHours(input, cls.ID))
                           .arg(ClassCapacityHours(input, cls)),
                       ShiftText(cls.Shift)});
        SetRowID(*item, cls.ID);
        // Comes after SetRowID because the colour is looked up through the row's ID.
        ListViewCustomDrawItem(*item);
    }
    ListView->setUpdatesEnabled(true);
}

void TFormEditClasses::ListViewCustomDrawItem(QTreeWidgetItem& item) const {
    TClassInfo cls;
    // A row whose ID finds no class keeps its background.
    if (fProject == nullptr || !fProject->Input().FindClass(RowID(item), cls)) return;
    SetRowBackground(item, ClassRowColor(fProject->Input(), cls));
}

void TFormEditClasses::ListViewSelectItem() {
    TClassInfo cls;
    const std::int32_t id = SelectedClassID();
    // Nothing is copied when no row is selected or the class has gone, so the boxes keep what they
    // hold.
    if (id < 0 || fProject == nullptr || !fProject->Input().FindClass(id, cls)) return;
    EditName->setText(ToQ(cls.Name));
    SetCheckedDays(cls.WorkingDays);
    SpinMin->setValue(cls.MinHoursPerDay);
    SpinMax->setValue(cls.MaxHoursPerDay);
    SelectShift(cls.Shift);
    // Cleared after SelectShift so that Update keeps the stored shift until the planner picks
    // another item.
    fShiftPicked = false;
}

TWeekDays TFormEditClasses::GetCheckedDays() const {
    TWeekDays days;
    for (int d = 0; d < kDaysPerWeek; ++d)
        if (fDayBoxes[d]->isChecked()) days.Include(static_cast<TWeekDay>(d));
    return days;
}

void TFormEditClasses::SetCheckedDays(TWeekDays days) {
    for (int d = 0; d < kDaysPerWeek; ++d)
        fDayBoxes[d]->setChecked(days.Contains(static_cast<TWeekDay>(d)));
}

std::int32_t TFormEditClasses::SelectedShift() const {
    // Both the no-shift item (0) and no current item (-1) give shift 0.
    if (fComboShift == nullptr || fComboShift->currentIndex() < 1) return 0;
    return fComboShift->currentIndex();
}

void TFormEditClasses::SelectShift(std::int32_t shift) {
    if (fComboShift == nullptr) return;
    // A stored shift the combo lacks shows item 0: with two shifts the combo has items 0 to 2, and
    // shift 3 shows as no shift.
    fComboShift->setCurrentIndex(shift >= 0 && shift < fComboShift->count() ? shift : 0);
}

std::int32_t TFormEditClasses::SelectedClassID() const {
    return SelectedRowID(*ListView);
}

bool TFormEditClasses::ReadEdits(TClassInfo& info) {
    QString name;
    // Each check returns before info is written, so a refused edit leaves info as it was.
    if (!ReadName(*EditName, name)) return false;
    const TWeekDays days = GetCheckedDays();
    if (days.Empty()) {
        AppDialogs().Message(TextOf(319));
        return false;
    }
    if (SpinMin->value() > SpinMax->value()) {
        AppDialogs().Message(TextOf(320));
        return false;
    }
    info.Name = name.toStdString();
    info.WorkingDays = days;
    info.MinHoursPerDay = SpinMin->value();
    info.MaxHoursPerDay = SpinMax->value();
    return true;
}

void TFormEditClasses::GuardedEdit(const std::function<void(bool& changed)>& edit) {
    // Dereferences fProject; each caller checks it for null first.
    GuardedInputEdit(*fProject, edit, [this] { RefreshList(); });
}

void TFormEditClasses::BtnAddClick() {
    if (fProject == nullptr) return;
    TClassInfo info;
    if (!ReadEdits(info)) return;
    // New classes get -1 for ID and own room, and shift 0 when the shift controls are hidden,
    // whatever the combo holds.
    info.ID = -1;
    info.OwnRoomID = -1;
    info.Shift = fShiftControlsShown ? SelectedShift() : 0;
    GuardedEdit([&](bool& changed) {
        fProject->Input().AddClass(info);
        // changed is set only once the input call has returned.
        changed = true;
        fProject->SetIsModified(true);
        EditName->clear();
        RefreshList();
        EditName->setFocus();
    });
}

void TFormEditClasses::BtnUpdateClick() {
    if (fProject == nullptr) return;
    const std::int32_t id = RequireSelectedRowID(*ListView);
    if (id < 0) return;
    TClassInfo stored;
    if (!fProject->Input().FindClass(id, stored)) return;
    // Starts from the stored class so fields ReadEdits does not write, such as the ID, own room
    // and an unpicked shift, keep their values.
    TClassInfo info = stored;
    if (!ReadEdits(info)) return;
    if (fShiftPicked) info.Shift = SelectedShift();
    GuardedEdit([&](bool& changed) {
        fProject->Input().UpdateClass(id, info);
        changed = true;
        fProject->SetIsModified(true);
        RefreshList();
    });
}

void TFormEditClasses::BtnDeleteClick() {
    if (fProject == nullptr) return;
    const std::int32_t id = RequireSelectedRowID(*ListView);
    if (id < 0) return;
    // Declining the question leaves the input and the list untouched.
    if (!AppDialogs().AskYesNo(TextOf(317), TMsgKind::mkWarning)) return;
    GuardedEdit([&](bool& changed) {
        fProject->Input().RemoveClass(id);
        changed = true;
        fProject->SetIsModified(true);
        EditName->clear();
        RefreshList();
    });
}

void TFormEditClasses::MoveSelected(int step) {
    if (fProject == nullptr) return;
    // Step -1 moves the selected row up and +1 down; the two class IDs are swapped across the
    // project and the list is refilled.
    MoveSelectedRow(
        *fProject, *ListView, step,
        [this](std::int32_t a, std::int32_t b) { fProject->SwapClassIDsInProject(a, b); },
        [this] { RefreshList(); });
}

void TFormEditClasses::BtnUpClick() {
    MoveSelected(-1);
}

void TFormEditClasses::BtnDownClick() {
    MoveSelected(+1);
}

void TFormEditClasses::BtnCloseClick() {
    // Changes are already in the project's input, so closing only ends the dialog.
    accept();
}

}  // namespace korvane
