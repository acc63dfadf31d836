/*
 * Shows and edits the project's teaching loads in one of three views that ComboMode picks: by
 * class, by teacher, or every load read-only. On a show that the program asks for, FormShow sets
 * the texts, fills the edit combos and calls ApplyView, which rebuilds the columns, the
 * visibility, the selector and the list, in that order. Selecting a row copies it into the edit
 * panel. Add, Update and Delete read the panel back through PanelPair or PanelLoad and hand it to
 * the workload actions through RunAction, which reports refusals, marks the project modified and
 * refreshes the list. A row's stored ID is a subject ID in the class view and a load position in
 * the other views, so every handler reads it according to fMode.
 */
#include "app/UnitFormEditWorkload.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/UnitEditorList.h"
#include "app/UnitWorkloadActions.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {
namespace {

// Rows passed to TextOf: the first for the message shown when no row is selected, the second for
// the delete confirmation.
constexpr int kRowSelectFirst = 315;
constexpr int kRowDeletePair = 330;
// Fills teacher and room cells that have no value, and heads teacher combos 2 to 4 as their item
// with data -1.
const QString kNone = QStringLiteral("\u2014");

// Translated text with a colon appended; for example, Colon(42) gives TextOf(42) followed by ':'.
QString Colon(int row) {
    return TextOf(row) + QLatin1Char(':');
}

// Returns -1 both when nothing is selected and when the "none" item that FillCombo adds (data -1)
// is selected, so callers treat the two the same.
std::int32_t SelectedID(const QComboBox& combo) {
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

// The item carrying the ID, or the first item when none does.
void SelectByID(QComboBox& combo, std::int32_t id) {
    const QSignalBlocker blocker(combo);
    const int index = combo.findData(id);
    // For example, id -1 on a combo with a none item selects that item; on ComboSubject, which has
    // no none item, an unknown ID selects the first subject; an empty combo gets index -1.
    combo.setCurrentIndex(index >= 0 ? index : (combo.count() > 0 ? 0 : -1));
}

// Replaces all items; a non-empty noneText becomes the first item with data -1, and the first item
// ends up selected, or -1 if the combo is left empty.
void FillCombo(QComboBox& combo, const std::vector<std::pair<QString, std::int32_t>>& items,
               const QString& noneText = {}) {
    const QSignalBlocker blocker(combo);
    combo.clear();
    if (!noneText.isEmpty()) combo.addItem(noneText, -1);
    for (const auto& [name, id] : items) combo.addItem(name, id);
    combo.setCurrentIndex(combo.count() > 0 ? 0 : -1);
}

// Works for any record type with a std::string Name and an ID, and keeps the records' order, so
// the combo follows whatever sort the caller applied.
template <typename T>
std::vector<std::pair<QString, std::int32_t>> NamedItems(const std::vector<T>& records) {
    std::vector<std::pair<QString, std::int32_t>> items;
    for (const T& r : records) items.emplace_back(QString::fromStdString(r.Name), r.ID);
    return items;
}

// Copies the records, sorts them with the document's sort helper and pairs each name with its ID.
std::vector<std::pair<QString, std::int32_t>> SortedClasses(const TScheduleInput& input) {
    std::vector<TClassInfo> classes = input.AllClasses();
    SortClasses(classes);
    return NamedItems(classes);
}

std::vector<std::pair<QString, std::int32_t>> SortedTeachers(const TScheduleInput& input) {
    std::vector<TTeacherInfo> teachers = input.AllTeachers();
    SortTeachers(teachers);
    return NamedItems(teachers);
}

std::vector<std::pair<QString, std::int32_t>> SortedSubjects(const TScheduleInput& input) {
    std::vector<TSubjectInfo> subjects = input.AllSubjects();
    SortSubjects(subjects);
    return NamedItems(subjects);
}

std::vector<std::pair<QString, std::int32_t>> SortedSharedRooms(const TScheduleInput& input) {
    std::vector<TRoomInfo> rooms = input.AllRooms();
    // Rooms flagged IsClassRoom are dropped, so a class's own room never appears in ComboRoom;
    // SelectPairRow relies on this falling back to the none item.
    std::erase_if(rooms, [](const TRoomInfo& r) { return r.IsClassRoom; });
    SortRooms(rooms);
    return NamedItems(rooms);
}

// The lookup helpers below show "?" when the input has no record with that ID, so a load that
// refers to a missing record still gets a row.
QString ClassName(const TScheduleInput& input, std::int32_t id) {
    TClassInfo info;
    return input.FindClass(id, info) ? QString::fromStdString(info.Name) : QStringLiteral("?");
}

QString SubjectName(const TScheduleInput& input, std::int32_t id) {
    TSubjectInfo info;
    return input.FindSubject(id, info) ? QString::fromStdString(info.Name) : QStringLiteral("?");
}

QString TeacherName(const TScheduleInput& input, std::int32_t id) {
    TTeacherInfo info;
    return input.FindTeacher(id, info) ? QString::fromStdString(info.Name) : QStringLiteral("?");
}

QString RoomName(const TScheduleInput& input, std::int32_t id) {
    TRoomInfo info;
    return input.FindRoom(id, info) ? QString::fromStdString(info.Name) : QStringLiteral("?");
}

// tcRed and tcOrange map to their colours; tcGreen, and any value the switch does not list, gets
// green.
TColor TotalColor(TTotalColor color) {
    switch (color) {
        case TTotalColor::tcRed:
            return kTotalRedColor;
        case TTotalColor::tcOrange:
            return kTotalOrangeColor;
        case TTotalColor::tcGreen:
            break;
    }
    return kTotalGreenColor;
}

}  // namespace

// The project may be null. Only the widgets are built here; texts and combo contents wait for
// FormShow.
TFormEditWorkload::TFormEditWorkload(TKorvane_Project* project, QWidget* parent)
    : QDialog(parent), fProject(project) {
    setObjectName(QStringLiteral("FormEditWorkload"));
    setFont(EditorFont(15));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    BuildControls();
    resize(980, 620);
}

// Stacks the top panel, the stretching list, the edit panel and the button bar; the list's stretch
// factor of 1 makes it take all height the fixed panels leave.
void TFormEditWorkload::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QWidget* top = MakeFixedPanel(this, QStringLiteral("PanelTop"), 90);
    BuildTopPanel(top);
    layout->addWidget(top);

    ListView = MakeReportList(this, QStringLiteral("ListView"), {50});
    // RunGuarded wraps each handler; RefreshList blocks this signal while it clears, so a refresh
    // does not call ListViewSelectItem.
    connect(ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunGuarded([this] { ListViewSelectItem(); }); });
    auto* listBox = new QHBoxLayout;
    listBox->setContentsMargins(12, 0, 12, 0);
    listBox->addWidget(ListView);
    layout->addLayout(listBox, 1);

    PanelEdit = MakeFixedPanel(this, QStringLiteral("PanelEdit"), 190);
    BuildEditPanel();
    layout->addWidget(PanelEdit);

    QWidget* bottom = MakeFixedPanel(this, QStringLiteral("PanelButtons"), 50);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(12, 8, 12, 8);
    bottomLayout->addStretch(1);
    BtnClose = new QPushButton(bottom);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setMinimumWidth(100);
    // As the default button, Close takes Enter; the edit buttons turn off autoDefault, so a
    // focused Add or Delete does not take Enter away from it.
    BtnClose->setDefault(true);
    bottomLayout->addWidget(BtnClose);
    layout->addWidget(bottom);
    connect(BtnClose, &QPushButton::clicked, this, [this] { BtnCloseClick(); });
}

// Row 0 holds the title across six columns. Row 1 holds the mode, a spacer, the selector and the
// total; stretching column 5 pushes the right-aligned total to the far edge.
void TFormEditWorkload::BuildTopPanel(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    LabelTitle = new QLabel(panel);
    LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
    LabelTitle->setFont(EditorFont(19, true, QStringLiteral("Segoe UI Semibold")));
    grid->addWidget(LabelTitle, 0, 0, 1, 6);

    const auto label = [panel](const char* name) {
        auto* l = new QLabel(panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    LabelMode = label("LabelMode");
    ComboMode = new QComboBox(panel);
    ComboMode->setObjectName(QStringLiteral("ComboMode"));
    ComboMode->setMinimumWidth(160);
    LabelSelector = label("LabelSelector");
    ComboSelector = new QComboBox(panel);
    ComboSelector->setObjectName(QStringLiteral("ComboSelector"));
    ComboSelector->setMinimumWidth(240);
    LabelTotal = label("LabelTotal");
    LabelTotal->setFont(EditorFont(15, true));
    LabelTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(LabelMode, 1, 0);
    grid->addWidget(ComboMode, 1, 1);
    grid->addItem(new QSpacerItem(24, 1), 1, 2);
    grid->addWidget(LabelSelector, 1, 3);
    grid->addWidget(ComboSelector, 1, 4);
    grid->addWidget(LabelTotal, 1, 5);
    grid->setColumnStretch(5, 1);

    // activated: only the planner's choice, never a refill.
    connect(ComboMode, &QComboBox::activated, this,
            [this] { RunGuarded([this] { ComboModeChange(); }); });
    connect(ComboSelector, &QComboBox::activated, this,
            [this] { RunGuarded([this] { ComboSelectorChange(); }); });
}

// Row 0 holds subject, hours and class; row 1 the four teacher combos; row 2 the room; row 3 the
// buttons; row 4 takes the spare height.
void TFormEditWorkload::BuildEditPanel() {
    auto* grid = new QGridLayout(PanelEdit);
    grid->setContentsMargins(12, 10, 12, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(PanelEdit);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(PanelEdit);
        c->setObjectName(QLatin1String(name));
        c->setMinimumWidth(150);
        return c;
    };
    LabelSubject = label("LabelSubject");
    ComboSubject = combo("ComboSubject");
    LabelHours = label("LabelHours");
    SpinHours = new QSpinBox(PanelEdit);
    SpinHours->setObjectName(QStringLiteral("SpinHours"));
    // QSpinBox clamps values outside 1 to 200, so SelectPairRow's hours of 0, for a pair with no
    // loads, shows as 1.
    SpinHours->setRange(1, 200);
    SpinHours->setValue(1);
    SpinHours->setMinimumWidth(80);
    LabelClassEdit = label("LabelClassEdit");
    ComboClassEdit = combo("ComboClassEdit");
    LabelTeachers = label("LabelTeachers");
    // There must be exactly four teacher combos: PanelPair indexes 0 to 3 directly, and the class
    // view shows four teacher columns.
    for (const char* name : {"ComboT1", "ComboT2", "ComboT3", "ComboT4"})
        fTeacherCombos.push_back(combo(name));
    LabelRoom = label("LabelRoom");
    ComboRoom = combo("ComboRoom");

    grid->addWidget(LabelSubject, 0, 0);
    grid->addWidget(ComboSubject, 0, 1);
    grid->addWidget(LabelHours, 0, 2);
    grid->addWidget(SpinHours, 0, 3);
    grid->addWidget(LabelClassEdit, 0, 4);
    grid->addWidget(ComboClassEdit, 0, 5);
    grid->addWidget(LabelTeachers, 1, 0);
    auto* teachers = new QHBoxLayout;
    teachers->setSpacing(8);
    for (QComboBox* c : fTeacherCombos) {
        c->setMinimumWidth(180);
        teachers->addWidget(c);
    }
    teachers->addStretch(1);
    grid->addLayout(teachers, 1, 1, 1, 6);
    grid->addWidget(LabelRoom, 2, 0);
    grid->addWidget(ComboRoom, 2, 1);
    // These widths replace the 150 that the combo lambda set.
    ComboSubject->setMinimumWidth(220);
    ComboClassEdit->setMinimumWidth(180);
    ComboRoom->setMinimumWidth(220);
    grid->setColumnStretch(6, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const auto button = [this, buttons](const char* name) {
        auto* b = new QPushButton(PanelEdit);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(110, 32);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BtnAdd = button("BtnAdd");
    BtnUpdate = button("BtnUpdate");
    BtnDelete = button("BtnDelete");
    buttons->addStretch(1);
    grid->addLayout(buttons, 3, 0, 1, 6);
    grid->setRowStretch(4, 1);

    // Only a user's choice sets the flag; SelectPairRow selects rooms through SelectByID, which
    // emits no activated, and then clears the flag.
    connect(ComboRoom, &QComboBox::activated, this, [this] { fRoomPicked = true; });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnAddClick(); }); });
    connect(BtnUpdate, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnUpdateClick(); }); });
    connect(BtnDelete, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { BtnDeleteClick(); }); });
}

void TFormEditWorkload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window;
    // skipping them keeps the chosen view and selection instead of resetting to the class view.
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

// Runs on each program-requested show. It sets the translated texts, refills all combos from the
// input and always starts in the class view.
void TFormEditWorkload::FormShow() {
    setWindowTitle(TextOf(29));
    LabelTitle->setText(TextOf(29));
    LabelMode->setText(Colon(53));
    LabelSubject->setText(Colon(41));
    LabelHours->setText(Colon(43));
    LabelTeachers->setText(Colon(40));
    LabelClassEdit->setText(Colon(42));
    LabelRoom->setText(Colon(51));
    BtnAdd->setText(TextOf(32));
    BtnUpdate->setText(TextOf(33));
    BtnDelete->setText(TextOf(34));
    BtnClose->setText(TextOf(35));
    {
        const QSignalBlocker blocker(ComboMode);
        ComboMode->clear();
        // The items' order must match TViewMode's values 0 to 2, because ComboModeChange casts the
        // index straight to the mode.
        ComboMode->addItems({TextOf(54), TextOf(55), TextOf(56)});
    }
    // The edit combos are filled before ApplyView so that the panel and the list show the same
    // data.
    FillEditCombos();
    fMode = vmByClass;
    ComboMode->setCurrentIndex(0);
    ApplyView();
}

// Does nothing without a project, which leaves all edit combos empty.
void TFormEditWorkload::FillEditCombos() {
    if (fProject == nullptr) return;
    const TScheduleInput& input = fProject->Input();
    FillCombo(*ComboSubject, SortedSubjects(input));
    FillCombo(*ComboClassEdit, SortedClasses(input));
    const auto teachers = SortedTeachers(input);
    // Teacher 1 has no none item, so a pair always carries a teacher when any exist; teachers 2 to
    // 4 start on kNone.
    FillCombo(*fTeacherCombos[0], teachers);
    for (std::size_t i = 1; i < fTeacherCombos.size(); ++i)
        FillCombo(*fTeacherCombos[i], teachers, kNone);
    // The room combo's none item, built around TextOf(42), comes first with data -1.
    FillCombo(*ComboRoom, SortedSharedRooms(input),
              QStringLiteral("\u2014 ") + TextOf(42) + QStringLiteral(" \u2014"));
}

void TFormEditWorkload::ComboModeChange() {
    const int index = ComboMode->currentIndex();
    // An index outside 0 to 2, such as -1 for an empty combo, keeps the old mode, but the view is
    // still rebuilt.
    if (index >= vmByClass && index <= vmAll) fMode = static_cast<TViewMode>(index);
    ApplyView();
}

// The order matters: BuildColumns clears the list, and FillSelector must refill ComboSelector
// before RefreshList reads the class or teacher from it.
void TFormEditWorkload::ApplyView() {
    BuildColumns();
    ApplyVisibility();
    FillSelector();
    RefreshList();
}

void TFormEditWorkload::BuildColumns() {
    // Example in the class view: without room mode there are seven columns, and teacher 4, at
    // width 0, fills the rest; with room mode, teacher 4 gets 130 and an eighth room column fills
    // the rest.
    QList<std::pair<QString, int>> columns;  // width 0: the rest of the list
    const QString teacher = TextOf(40);
    if (fMode == vmByClass) {
        const bool rooms = fProject != nullptr && fProject->UseRoomMode();
        columns = {{TextOf(44), 50},
                   {TextOf(41), 180},
                   {TextOf(43), 70},
                   {teacher + QStringLiteral(" 1"), 130},
                   {teacher + QStringLiteral(" 2"), 130},
                   {teacher + QStringLiteral(" 3"), 130},
                   {teacher + QStringLiteral(" 4"), rooms ? 130 : 0}};
        if (rooms) columns.push_back({TextOf(51), 0});
    } else if (fMode == vmByTeacher) {
        columns = {
            {QStringLiteral("#"), 50}, {TextOf(42), 200}, {TextOf(41), 300}, {TextOf(43), 0}};
    } else {
        columns = {{QStringLiteral("#"), 50},
                   {teacher, 200},
                   {TextOf(42), 150},
                   {TextOf(41), 250},
                   {TextOf(43), 0}};
    }
    ListView->clear();
    ListView->setColumnCount(static_cast<int>(columns.size()));
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].second > 0) ListView->setColumnWidth(c, columns[c].second);
    QStringList captions;
    for (const auto& column : columns) captions << column.first;
    ListView->setHeaderLabels(captions);
    // A caption wider than its column (other languages, other fonts) widens it.
    const QFontMetrics metrics(ListView->header()->font());
    // The loop stops before the last column so that it keeps filling the remaining width. For
    // example, a caption measuring 100 px over a 70 px column widens the column to 116.
    for (int c = 0; c + 1 < columns.size(); ++c)
        ListView->setColumnWidth(
            c, std::max(ListView->columnWidth(c), metrics.horizontalAdvance(captions[c]) + 16));
}

// The edit panel and the selector are hidden in the all view. The class view shows the teacher
// combos, plus the room combo in room mode; the teacher view shows the class combo instead.
void TFormEditWorkload::ApplyVisibility() {
    const bool byClass = fMode == vmByClass;
    const bool byTeacher = fMode == vmByTeacher;
    const bool rooms = byClass && fProject != nullptr && fProject->UseRoomMode();
    PanelEdit->setVisible(fMode != vmAll);
    LabelTeachers->setVisible(byClass);
    for (QComboBox* c : fTeacherCombos) c->setVisible(byClass);
    LabelClassEdit->setVisible(byTeacher);
    ComboClassEdit->setVisible(byTeacher);
    LabelRoom->setVisible(rooms);
    ComboRoom->setVisible(rooms);
    LabelSelector->setVisible(fMode != vmAll);
    ComboSelector->setVisible(fMode != vmAll);
}

void TFormEditWorkload::FillSelector() {
    // The all view leaves the hidden selector as it is.
    if (fMode == vmAll) return;
    LabelSelector->setText(Colon(fMode == vmByClass ? 42 : 40));
    if (fProject == nullptr) return;
    const TScheduleInput& input = fProject->Input();
    // FillCombo selects the first entry, so each change of view starts at the first sorted class
    // or teacher.
    FillCombo(*ComboSelector, fMode == vmByClass ? SortedClasses(input) : SortedTeachers(input));
}

// Without a project the list stays as BuildColumns left it, and the total keeps its old text.
void TFormEditWorkload::RefreshList() {
    if (fProject == nullptr) return;
    // Turning updates off while filling avoids a repaint for each inserted row.
    ListView->setUpdatesEnabled(false);
    {
        // The blocker keeps the clear from firing itemSelectionChanged. After a refresh no row is
        // selected, but the edit panel keeps its last values.
        const QSignalBlocker blocker(ListView);
        ListView->clear();
    }
    if (fMode == vmByClass)
        RefreshByClass();
    else if (fMode == vmByTeacher)
        RefreshByTeacher();
    else
        RefreshAll();
    ListView->setUpdatesEnabled(true);
}

void TFormEditWorkload::SetTotal(const QString& text, std::optional<TColor> color) {
    LabelTotal->setText(text);
    // On the window-coloured dialog a label draws in the text role.
    QPalette palette = LabelTotal->palette();
    // With no colour the label takes the dialog's own text colour, so a total that was red goes
    // back to the default colour.
    palette.setColor(QPalette::Text,
                     color ? ToQColor(*color) : this->palette().color(QPalette::Text));
    LabelTotal->setPalette(palette);
}

// Lists one row per class-subject pair. The first column shows the subject ID, and the same
// subject ID is stored as the row ID for SelectPairRow, Update and Delete.
void TFormEditWorkload::RefreshByClass() {
    const std::int32_t classID = SelectedID(*ComboSelector);
    // No class is selected, for example because the input has no classes: the list stays empty and
    // the total is cleared.
    if (classID == -1) {
        SetTotal({}, std::nullopt);
        return;
    }
    const TScheduleInput& input = fProject->Input();
    const bool rooms = fProject->UseRoomMode();
    const std::vector<TPairRow> rows = PairRowsOfClass(input, classID);
    for (const TPairRow& row : rows) {
        QStringList texts = {QString::number(row.SubjectID), SubjectName(input, row.SubjectID),
                             QString::number(row.Hours)};
        for (std::size_t t = 0; t < 4; ++t)
            texts << (t < row.Teachers.size() ? TeacherName(input, row.Teachers[t]) : kNone);
        if (rooms) {
            std::int32_t roomID = -1;
            texts << (input.GetRoomRequirement(classID, row.SubjectID, roomID)
                          ? RoomName(input, roomID)
                          : kNone);
        }
        auto* item = new QTreeWidgetItem(ListView, texts);
        SetRowID(*item, row.SubjectID);
    }
    const std::int32_t total = PairRowsTotal(rows);
    TClassInfo cls;
    // When the class record is missing, the total is shown alone, without a capacity or a colour.
    if (!input.FindClass(classID, cls)) {
        SetTotal(QString::number(total), std::nullopt);
        return;
    }
    const std::int32_t weeks = input.Options().WeeksInCycle();
    const std::int32_t capacity = ClassCapacity(cls, weeks);
    // For example, "28 / 30". The colour comes from ClassTotalColor, which compares the total with
    // the capacity and with the class minimum for the cycle's number of weeks.
    SetTotal(QStringLiteral("%1 / %2").arg(total).arg(capacity),
             TotalColor(ClassTotalColor(total, capacity, ClassMinimum(cls, weeks))));
}

// The total is cleared first, so an early return without a teacher leaves it empty.
void TFormEditWorkload::RefreshByTeacher() {
    SetTotal({}, std::nullopt);
    const std::int32_t teacherID = SelectedID(*ComboSelector);
    if (teacherID == -1) return;
    const TScheduleInput& input = fProject->Input();
    std::int32_t total = 0;
    int number = 0;
    for (std::int32_t i = 0; i < input.LoadCount(); ++i) {
        const TLoad& load = input.AllLoads()[static_cast<std::size_t>(i)];
        if (load.TeacherID != teacherID) continue;
        auto* item = new QTreeWidgetItem(
            ListView, {QString::number(++number), ClassName(input, load.ClassID),
                       SubjectName(input, load.SubjectID), QString::number(load.HoursPerCycle)});
        // The row number counts only this teacher's loads, but the row ID is the load's position
        // in AllLoads. For example, loads at positions 2 and 5 show as rows 1 and 2, with IDs 2
        // and 5.
        SetRowID(*item, i);
        total += load.HoursPerCycle;
    }
    SetTotal(QString::number(total), std::nullopt);
}

// Every load gets a row, numbered by its position plus 1, with that position as its row ID.
void TFormEditWorkload::RefreshAll() {
    const TScheduleInput& input = fProject->Input();
    std::int32_t total = 0;
    for (std::int32_t i = 0; i < input.LoadCount(); ++i) {
        const TLoad& load = input.AllLoads()[static_cast<std::size_t>(i)];
        auto* item = new QTreeWidgetItem(
            ListView, {QString::number(i + 1), TeacherName(input, load.TeacherID),
                       ClassName(input, load.ClassID), SubjectName(input, load.SubjectID),
                       QString::number(load.HoursPerCycle)});
        SetRowID(*item, i);
        total += load.HoursPerCycle;
    }
    // Shows the load count and then the hour sum; for example, three loads of 4, 2 and 5 hours
    // give "3  |  11".
    SetTotal(QStringLiteral("%1  |  %2").arg(input.LoadCount()).arg(total), std::nullopt);
}

void TFormEditWorkload::ListViewSelectItem() {
    if (fProject == nullptr || ListView->selectedItems().isEmpty()) return;
    const std::int32_t data = SelectedRowID(*ListView);
    // In the all view, selecting a row fills nothing, because the edit panel is hidden there.
    if (fMode == vmByClass)
        SelectPairRow(data);
    else if (fMode == vmByTeacher)
        SelectLoadRow(data);
}

// Teachers are collected in AllLoads order, and hours come from the last matching load. With no
// match, hours show as 1, teacher 1 falls back to the first teacher and teachers 2 to 4 to kNone.
void TFormEditWorkload::SelectPairRow(std::int32_t subjectID) {
    const std::int32_t classID = SelectedID(*ComboSelector);
    if (classID == -1) return;
    const TScheduleInput& input = fProject->Input();
    std::vector<std::int32_t> teachers;
    std::int32_t hours = 0;
    for (const TLoad& load : input.AllLoads()) {
        if (load.ClassID != classID || load.SubjectID != subjectID) continue;
        teachers.push_back(load.TeacherID);
        hours = load.HoursPerCycle;
    }
    SelectByID(*ComboSubject, subjectID);
    SpinHours->setValue(hours);
    for (std::size_t t = 0; t < fTeacherCombos.size(); ++t)
        SelectByID(*fTeacherCombos[t], t < teachers.size() ? teachers[t] : -1);
    // Clearing the flag means Update keeps the pair's stored room requirement unless the user
    // picks a room afterwards.
    fRoomPicked = false;
    if (fProject->UseRoomMode()) {
        std::int32_t roomID = -1;
        // No requirement selects the none item. So does a room missing from the combo, such as a
        // class room, because SelectByID falls back to index 0, which is the none item.
        SelectByID(*ComboRoom, input.GetRoomRequirement(classID, subjectID, roomID) ? roomID : -1);
    }
}

void TFormEditWorkload::SelectLoadRow(std::int32_t position) {
    // The position is checked against LoadCount, because the list may come from an older state of
    // the input.
    const TScheduleInput& input = fProject->Input();
    if (position < 0 || position >= input.LoadCount()) return;
    const TLoad& load = input.AllLoads()[static_cast<std::size_t>(position)];
    // The teacher stays in ComboSelector, so only subject, class and hours go into the panel.
    SelectByID(*ComboSubject, load.SubjectID);
    SelectByID(*ComboClassEdit, load.ClassID);
    SpinHours->setValue(load.HoursPerCycle);
}

bool TFormEditWorkload::Editable() const {
    return fProject != nullptr && fMode != vmAll;
}

// Reads the pair as the panel shows it, for the class selected in ComboSelector. Teacher combos
// set to none pass -1 to ChosenTeachers. RoomID is set only when chooseRoom is true and the
// project uses room mode; otherwise it keeps TPairEdit's own value.
TPairEdit TFormEditWorkload::PanelPair(std::int32_t subjectID, bool chooseRoom) const {
    TPairEdit edit;
    edit.ClassID = SelectedID(*ComboSelector);
    edit.SubjectID = subjectID;
    edit.Hours = SpinHours->value();
    edit.Teachers =
        ChosenTeachers({SelectedID(*fTeacherCombos[0]), SelectedID(*fTeacherCombos[1]),
                        SelectedID(*fTeacherCombos[2]), SelectedID(*fTeacherCombos[3])});
    if (chooseRoom && fProject->UseRoomMode()) edit.RoomID = SelectedID(*ComboRoom);
    return edit;
}

TLoad TFormEditWorkload::PanelLoad() const {
    // In the teacher view the selector holds the teacher. The values are given by position, so
    // they must follow TLoad's member order.
    return TLoad{SelectedID(*ComboSelector), SelectedID(*ComboSubject), SelectedID(*ComboClassEdit),
                 SpinHours->value()};
}

// The action returns a TextOf row as its refusal, or 0, and sets changed; done copies changed out
// of the guarded call.
void TFormEditWorkload::RunAction(const std::function<int(bool& changed)>& action) {
    int refusal = 0;
    bool done = false;
    GuardedInputEdit(
        *fProject,
        [&](bool& changed) {
            refusal = action(changed);
            done = changed;
        },
        [this] { RefreshList(); });
    // A refusal returns before the project is marked modified, whatever changed says.
    if (refusal != 0) {
        AppDialogs().Message(TextOf(refusal));
        return;
    }
    // GuardedInputEdit has already refreshed after an exception; done stays false then.
    if (!done) return;
    fProject->SetIsModified(true);
    RefreshList();
}

// In the class view the subject comes from ComboSubject and the room is always taken in room mode.
// In the teacher view the whole load comes from the panel.
void TFormEditWorkload::BtnAddClick() {
    if (!Editable()) return;
    if (fMode == vmByClass) {
        const TPairEdit edit = PanelPair(SelectedID(*ComboSubject), true);
        RunAction([&](bool& changed) { return AddPairByClass(fProject->Input(), edit, changed); });
    } else {
        const TLoad load = PanelLoad();
        RunAction(
            [&](bool& changed) { return AddLoadByTeacher(fProject->Input(), load, changed); });
    }
}

void TFormEditWorkload::BtnUpdateClick() {
    if (!Editable()) return;
    if (ListView->selectedItems().isEmpty()) {
        AppDialogs().Message(TextOf(kRowSelectFirst));
        return;
    }
    const std::int32_t data = SelectedRowID(*ListView);
    if (fMode == vmByClass) {
        // The subject is the selected row's, not ComboSubject's, so picking another subject in the
        // combo does not move the pair; the room is written only if the user picked one since
        // selecting the row.
        const TPairEdit edit = PanelPair(data, fRoomPicked);
        RunAction(
            [&](bool& changed) { return UpdatePairByClass(fProject->Input(), edit, changed); });
    } else {
        const TLoad load = PanelLoad();
        RunAction([&](bool& changed) {
            // Here data is the load's position in AllLoads, as RefreshByTeacher stored it.
            return UpdateLoadByTeacher(fProject->Input(), data, load, changed);
        });
    }
}

void TFormEditWorkload::BtnDeleteClick() {
    if (!Editable()) return;
    if (ListView->selectedItems().isEmpty()) {
        AppDialogs().Message(TextOf(kRowSelectFirst));
        return;
    }
    // The user confirms before the row ID is read; a No leaves the input untouched.
    if (!AppDialogs().AskYesNo(TextOf(kRowDeletePair))) return;
    const std::int32_t data = SelectedRowID(*ListView);
    if (fMode == vmByClass) {
        const std::int32_t classID = SelectedID(*ComboSelector);
        const bool rooms = fProject->UseRoomMode();
        RunAction([&](bool& changed) {
            // The class view deletes by class from the selector and subject from the row, and
            // passes the room-mode flag along.
            return DeletePairByClass(fProject->Input(), classID, data, rooms, changed);
        });
    } else {
        RunAction(
            [&](bool& changed) { return DeleteLoadByTeacher(fProject->Input(), data, changed); });
    }
}

}  // namespace korvane
