/*
 * Implements the teacher list dialog and the helpers that colour its rows. Each row shows a
 * teacher's ID, name, target and summed load hours, and its colour compares the load with the
 * target within a tolerance. The buttons read the name edit and the target spin box, change the
 * project's input through GuardedEdit and then rebuild the list from the input. The list therefore
 * keeps no teacher data of its own beyond the current selection. FormShow runs on each show that
 * the window system did not trigger, and resets the captions, the fields and the list.
 */
#include "app/UnitFormEditTeachers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/UnitEditorList.h"
#include "app/UnitSplitRecompute.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {
namespace {

// The text row that BtnDeleteClick passes to ConfirmDeleteWithLoads.
constexpr int kRowDeleteTeacherWithLoads = 345;

}  // namespace

// Sums HoursPerCycle over every load of the teacher, giving 0 when there are none.
std::int32_t TeacherLoadHours(const TScheduleInput& input, std::int32_t teacherID) {
    std::int32_t sum = 0;
    for (const TLoad& load : input.AllLoads())
        if (load.TeacherID == teacherID) sum += load.HoursPerCycle;
    return sum;
}

std::int32_t TeacherTolerance(std::int32_t target) {
    // Integer tenth: a target of 25 gives 2, and a target of 5 gives 0, which is raised to 1.
    return std::max(1, target / 10);
}

std::optional<TColor> TeacherRowColor(std::int32_t assigned, std::int32_t target) {
    // The order of these tests matters: no load is red even without a target, and only after that
    // does a zero target leave the row uncoloured. With target 20 the tolerance is 2, so 23 is
    // red, 17 orange, and 18 to 22 green.
    if (assigned == 0) return kRowOverColor;
    if (target == 0) return std::nullopt;
    const std::int32_t tolerance = TeacherTolerance(target);
    if (assigned > target + tolerance) return kRowOverColor;
    if (assigned < target - tolerance) return kRowUnderColor;
    return kRowWithinColor;
}

QString TeacherTargetText(std::int32_t target) {
    // A target of 0 or less shows a dash.
    return target <= 0 ? QStringLiteral("\u2014") : QString::number(target);
}

TFormEditTeachers::TFormEditTeachers(TKorvane_Project* project, QWidget* parent)
    : QDialog(parent), fProject(project) {
    setObjectName(QStringLiteral("FormEditTeachers"));
    setFont(EditorFont(15));
    setSizeGripEnabled(true);
    BuildControls();
    resize(600, 480);
}

void TFormEditTeachers::BuildControls() {
    const TListEditorTop top = MakeListEditorTop(*this, {50, 280, 100, 0});
    LabelTitle = top.Title;
    ListView = top.List;
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewSelectItem(); });

    PanelEdit = MakeFixedPanel(this, QStringLiteral("PanelEdit"), 120);
    LabelName = MakePanelLabel(PanelEdit, "LabelName", 12, 8, 86);
    EditName = MakeNameEdit(PanelEdit);
    EditName->setGeometry(100, 8, 480, 24);
    LabelTarget = MakePanelLabel(PanelEdit, "LabelTarget", 12, 42, 86);
    SpinTarget = new QSpinBox(PanelEdit);
    SpinTarget->setObjectName(QStringLiteral("SpinTarget"));
    // Targets run from 0, meaning no target, up to 200.
    SpinTarget->setRange(0, 200);
    SpinTarget->setGeometry(100, 42, 80, 24);
    MakeEditButtons(PanelEdit, 12, 78, 110, BtnAdd, BtnUpdate, BtnDelete);
    top.Layout->addWidget(PanelEdit);
    BtnClose = AddClosePanel(*this, *top.Layout);

    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnUpdate, &QPushButton::clicked, this, [this] { BtnUpdateClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

void TFormEditTeachers::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored after being minimised is shown again by the window system: it
    // keeps what the planner typed and selected.
    if (!event->spontaneous()) FormShow();
}

void TFormEditTeachers::FormShow() {
    setWindowTitle(TextOf(27));
    LabelTitle->setText(TextOf(27));
    LabelName->setText(TextOf(36) + QLatin1Char(':'));
    LabelTarget->setText(TextOf(57) + QLatin1Char(':'));
    SetEditButtonTexts(*BtnAdd, *BtnUpdate, *BtnDelete, *BtnClose);
    SetColumnCaptions(*ListView, {TextOf(44), TextOf(36), TextOf(57), TextOf(43)});
    PlaceLabelled(*LabelName, *EditName, 12, 100, 8, true);
    PlaceLabelled(*LabelTarget, *SpinTarget, 12, 100, 42);
    EditName->clear();
    SpinTarget->setValue(0);
    // The reorder buttons are created on the first show only; later calls return early because
    // fBtnUp is already set.
    BuildReorderButtons();
    RefreshList();
    EditName->setFocus();
}

void TFormEditTeachers::BuildReorderButtons() {
    if (fBtnUp != nullptr) return;
    MakeReorderButtons(PanelEdit, *BtnDelete, fBtnUp, fBtnDown);
    connect(fBtnUp, &QPushButton::clicked, this, [this] { BtnUpClick(); });
    connect(fBtnDown, &QPushButton::clicked, this, [this] { BtnDownClick(); });
}

void TFormEditTeachers::RefreshList() {
    if (fProject == nullptr) return;
    const TScheduleInput& input = fProject->Input();
    // Repaints are switched off while the list is cleared and refilled, and turned back on at the
    // end.
    ListView->setUpdatesEnabled(false);
    ListView->clear();
    for (const TTeacherInfo& t : input.AllTeachers()) {  // ascending ID
        auto* item =
            new QTreeWidgetItem(ListView, {QString::number(t.ID), QString::fromStdString(t.Name),
                                           TeacherTargetText(t.TargetHoursPerCycle),
                                           QString::number(TeacherLoadHours(input, t.ID))});
        SetRowID(*item, t.ID);
        // Each row is coloured right after it is made, from the teacher found by its stored ID.
        ListViewCustomDrawItem(*item);
    }
    ListView->setUpdatesEnabled(true);
}

void TFormEditTeachers::ListViewCustomDrawItem(QTreeWidgetItem& item) const {
    TTeacherInfo t;
    // A row whose teacher is not found keeps its default background.
    if (fProject == nullptr || !fProject->Input().FindTeacher(RowID(item), t)) return;
    SetRowBackground(
        item, TeacherRowColor(TeacherLoadHours(fProject->Input(), t.ID), t.TargetHoursPerCycle));
}

// Selecting a row copies its teacher into the fields for Update. Losing the selection leaves the
// fields unchanged.
void TFormEditTeachers::ListViewSelectItem() {
    TTeacherInfo t;
    const std::int32_t id = SelectedTeacherID();
    if (id < 0 || fProject == nullptr || !fProject->Input().FindTeacher(id, t)) return;
    EditName->setText(QString::fromStdString(t.Name));
    SpinTarget->setValue(t.TargetHoursPerCycle);
}

std::int32_t TFormEditTeachers::SelectedTeacherID() const {
    return SelectedRowID(*ListView);
}

void TFormEditTeachers::GuardedEdit(const std::function<void(bool& changed)>& edit) {
    GuardedInputEdit(*fProject, edit, [this] { RefreshList(); });
}

void TFormEditTeachers::BtnAddClick() {
    if (fProject == nullptr) return;
    QString name;
    if (!ReadName(*EditName, name)) return;
    GuardedEdit([&](bool& changed) {
        fProject->Input().AddTeacher(TTeacherInfo{-1, name.toStdString(), SpinTarget->value()});
        changed = true;
        fProject->SetIsModified(true);
        // After an add the fields are cleared and focused, so the next name can be typed at once.
        EditName->clear();
        SpinTarget->setValue(0);
        RefreshList();
        EditName->setFocus();
    });
}

void TFormEditTeachers::BtnUpdateClick() {
    if (fProject == nullptr) return;
    const std::int32_t id = RequireSelectedRowID(*ListView);
    // Without a selection the ID is negative and the click does nothing.
    if (id < 0) return;
    TTeacherInfo t;
    // The stored record is fetched first, so any fields the form does not edit are written back
    // unchanged.
    if (!fProject->Input().FindTeacher(id, t)) return;
    QString name;
    if (!ReadName(*EditName, name)) return;
    t.Name = name.toStdString();
    t.TargetHoursPerCycle = SpinTarget->value();
    GuardedEdit([&](bool& changed) {
        fProject->Input().UpdateTeacher(id, t);
        changed = true;
        fProject->SetIsModified(true);
        RefreshList();
    });
}

void TFormEditTeachers::BtnDeleteClick() {
    if (fProject == nullptr) return;
    const std::int32_t id = RequireSelectedRowID(*ListView);
    if (id < 0) return;
    // Nothing changes unless the planner confirms; the teacher's share of loads from
    // TeacherLoadsShare is passed with the question.
    if (!ConfirmDeleteWithLoads(kRowDeleteTeacherWithLoads,
                                TeacherLoadsShare(fProject->Input(), id)))
        return;
    GuardedEdit([&](bool& changed) {
        changed = true;
        RemoveTeacherWithSplits(fProject->Input(), id);
        fProject->SetIsModified(true);
        // The selected row disappears, so its text is cleared from the fields.
        EditName->clear();
        SpinTarget->setValue(0);
        RefreshList();
    });
}

void TFormEditTeachers::MoveSelected(int step) {
    if (fProject == nullptr) return;
    // The list is ordered by ascending ID, so moving a row swaps the IDs of the selected teacher
    // and its neighbour across the project and then rebuilds the list.
    MoveSelectedRow(
        *fProject, *ListView, step,
        [this](std::int32_t a, std::int32_t b) { fProject->SwapTeacherIDsInProject(a, b); },
        [this] { RefreshList(); });
}

void TFormEditTeachers::BtnUpClick() {
    MoveSelected(-1);
}

void TFormEditTeachers::BtnDownClick() {
    MoveSelected(+1);
}

void TFormEditTeachers::BtnCloseClick() {
    // Closing accepts, since every edit is already in the project.
    accept();
}

}  // namespace korvane
