/*
 * Imports classes, subjects, teachers and loads from a workbook laid out however the user says.
 * The dialog turns its combo and spin choices into a TImportMapping, and ImportMapped reads with
 * it into a fresh TScheduleInput. All reads share one TMappedImportState: the class, subject and
 * teacher readers fill its three name tables, so ReadMappedLoads must run after them to resolve
 * its names into IDs. Every rejected row adds a line to its Errors. The project's input is
 * replaced only when nothing threw and ReportEmptyTables returns false. Browse must set a file
 * before DoImport does anything.
 */
#include "designer/UnitFormImportMapping.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <utility>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/WorkbookReader.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/ScreenCursors.h"

namespace korvane {

namespace {

// The first entry of an optional column's combo; MappedColumnIndex turns it into -1, that is, not
// mapped.
const QString kNotMapped = QStringLiteral("—");

// Upper bounds on the scanned rows. Name lists also stop at their first empty name, and loads stop
// after three blank rows in a row. 10000 is also the reader's row limit in ImportMapped, so no
// read asks past it.
constexpr int kLastNameRow = 5000;
constexpr int kLastLoadRow = 10000;
constexpr int kBlankRowsThatEnd = 3;

// Hours given to a class whose min or max column is unmapped, since GetMappedInt returns its
// default for column -1.
constexpr int kDefaultMinHours = 3;
constexpr int kDefaultMaxHours = 6;

// Every column the mapping reads, so that a sheet chosen by several groups is read once.
TColumnSet MappedColumns(const TImportMapping& m) {
    return TColumnSet::Of({m.ClassName, m.ClassDays, m.ClassMin, m.ClassMax, m.SubjectName,
                           m.TeacherName, m.TeacherTarget, m.LoadTeacher, m.LoadSubject,
                           m.LoadClass, m.LoadHours});
}

// Null when IndexOfSheet gives a negative index for the chosen name, and then the caller reads
// nothing for that kind. Every sheet is asked for the same MappedColumns set, whichever kind uses
// it.
const TWorkbookSheetData* MappedSheet(TMappedImportState& state, const TMappedSheet& mapped) {
    const int index = state.Workbook.IndexOfSheet(mapped.Sheet);
    return index >= 0 ? &state.Workbook.Sheet(index, MappedColumns(state.Mapping)) : nullptr;
}

// ReadName gets the sheet name, the row and the error list, so it can report the cell it was
// given.
TReadName MappedName(TMappedImportState& state, const TMappedSheet& mapped,
                     const TWorkbookSheetData& sheet, int row, int column) {
    return ReadName(GetMappedText(&sheet, row, column), mapped.Sheet, row, state.Errors);
}

// The names of one column from the first data row to the first empty one; add
// makes the record and returns its ID. A repeated name gives its line.
template <typename AddRow>
void ReadMappedNames(TMappedImportState& state, const TMappedSheet& mapped, int nameColumn,
                     TNameTable& table, const char* duplicateFormat, AddRow add) {
    const TWorkbookSheetData* sheet = MappedSheet(state, mapped);
    if (sheet == nullptr) return;
    // Rows start at the spreadsheet row chosen in the dialog. The first empty name ends the list,
    // so one blank row hides everything below it.
    for (int row = mapped.FirstRow; row <= kLastNameRow; ++row) {
        const TReadName name = MappedName(state, mapped, *sheet, row, nameColumn);
        if (name.IsEmpty()) break;
        // When NoteRepeat reports the name as already seen, the row is only reported: add is not
        // called and the name keeps its first ID.
        if (table.NoteRepeat(name)) {
            state.Errors << QString::fromUtf8(duplicateFormat).arg(name.Stored);
            continue;
        }
        // add creates the record in state.Input and returns its ID; storing it under the name is
        // what lets ReadMappedLoads find it later.
        table.Insert(name, add(*sheet, row, name.Stored));
    }
}

// With AdjustToMinimumContentsLengthWithIcon, the size hint rests on four characters rather than
// the longest item, so long sheet names do not widen the grid.
QComboBox* NewCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(4);
    return combo;
}

// Rows 1 to 1000, starting at 2 like TMappedSheet::FirstRow, which leaves one header row above the
// data.
QSpinBox* NewRowSpin(QWidget* parent, const char* name) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(1, 1000);
    spin->setValue(2);
    return spin;
}

QGroupBox* NewGroup(QWidget* parent, const char* name, int captionRow) {
    auto* group = new QGroupBox(QStringLiteral(" %1 ").arg(TextOf(captionRow)), parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

// A caption and its control in a cell pair of the group's grid.
void AddField(QGridLayout* grid, int row, int pair, int captionRow, QWidget* control) {
    auto* label = new QLabel(TextOf(captionRow), grid->parentWidget());
    label->setBuddy(control);
    grid->addWidget(label, row, pair * 2);
    grid->addWidget(control, row, pair * 2 + 1);
}

// Only the control columns 1 and 3 stretch, so extra width goes to the controls and the captions
// keep their width.
QGridLayout* NewGroupGrid(QGroupBox* group) {
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

// The caption columns of all groups as wide as their widest caption, so that the
// choices of the four groups stand in two straight columns.
void AlignCaptionColumns(std::initializer_list<QGroupBox*> groups) {
    // The static_cast holds because every group's layout comes from NewGroupGrid. The QLabel test
    // skips the load group's checkbox, which starts in column 0 of row 3 and spans all four
    // columns.
    for (const int column : {0, 2}) {
        int width = 0;
        for (QGroupBox* group : groups) {
            auto* grid = static_cast<QGridLayout*>(group->layout());
            for (int row = 0; row < grid->rowCount(); ++row) {
                const QLayoutItem* item = grid->itemAtPosition(row, column);
                if (item != nullptr && item->widget() != nullptr &&
                    qobject_cast<QLabel*>(item->widget()) != nullptr)
                    width = std::max(width, item->widget()->sizeHint().width());
            }
        }
        // Every group gets the same minimum for a column, so a long caption in one group widens
        // that column in all four.
        for (QGroupBox* group : groups)
            static_cast<QGridLayout*>(group->layout())->setColumnMinimumWidth(column, width);
    }
}

// Optional columns start on "—", which reads as not mapped until the user picks a letter. Required
// columns start on A. Only A to Z are offered.
void FillColumnChoices(QComboBox* combo, bool optional) {
    combo->clear();
    if (optional) combo->addItem(kNotMapped);
    for (char c = 'A'; c <= 'Z'; ++c) combo->addItem(QString(QChar(c)));
    combo->setCurrentIndex(0);
}

}  // namespace

// --- Reading

int MappedColumnIndex(const QString& choice) {
    // Only the first character counts. "C" gives 67 - 65 = 2, and "AB" gives 0. A character below
    // 'A' gives a negative value and one above 'Z' gives more than 25; both end as -1.
    if (choice.isEmpty() || choice == kNotMapped) return -1;
    const int index = choice.at(0).unicode() - u'A';
    return index >= 0 && index <= 25 ? index : -1;
}

int MappedColumnIndex(const QComboBox& combo) {
    // Index -1 means no item is selected, as in a combo still empty before Browse has filled it.
    if (combo.currentIndex() < 0) return -1;
    return MappedColumnIndex(combo.currentText());
}

// An unmapped column (-1) becomes empty text before GetCellText is called, so GetCellText never
// gets a negative column.
QString GetMappedText(const TWorkbookSheetData* sheet, int row, int column) {
    return column < 0 ? QString() : GetCellText(sheet, row, column);
}

std::int32_t GetMappedInt(const TWorkbookSheetData* sheet, int row, int column,
                          std::int32_t defaultValue) {
    return column < 0 ? defaultValue : GetCellInt(sheet, row, column, defaultValue);
}

TWeekDays ParseMappedDayList(const QString& text) {
    return ParseDayList(text);
}

// Days, min and max come from the same row as the class name. An unmapped days column passes empty
// text to ParseDayList.
void ReadMappedClasses(TMappedImportState& state) {
    const TImportMapping& m = state.Mapping;
    ReadMappedNames(state, m.Classes, m.ClassName, state.Classes, "Sinif \"%1\" təkrarlanır.",
                    [&](const TWorkbookSheetData& sheet, int row, const QString& name) {
                        return state.Input.AddClass(
                            name.toStdString(),
                            ParseMappedDayList(GetMappedText(&sheet, row, m.ClassDays)),
                            GetMappedInt(&sheet, row, m.ClassMin, kDefaultMinHours),
                            GetMappedInt(&sheet, row, m.ClassMax, kDefaultMaxHours));
                    });
}

// Only the name column is used; the sheet and row arguments of add are ignored.
void ReadMappedSubjects(TMappedImportState& state) {
    const TImportMapping& m = state.Mapping;
    ReadMappedNames(state, m.Subjects, m.SubjectName, state.Subjects, "Fənn \"%1\" təkrarlanır.",
                    [&](const TWorkbookSheetData&, int, const QString& name) {
                        return state.Input.AddSubject(name.toStdString());
                    });
}

// An unmapped target column gives the teacher a target of 0.
void ReadMappedTeachers(TMappedImportState& state) {
    const TImportMapping& m = state.Mapping;
    ReadMappedNames(state, m.Teachers, m.TeacherName, state.Teachers, "Müəllim \"%1\" təkrarlanır.",
                    [&](const TWorkbookSheetData& sheet, int row, const QString& name) {
                        return AddImportedTeacher(state.Input, name,
                                                  GetMappedInt(&sheet, row, m.TeacherTarget, 0));
                    });
}

namespace {

// The row's single error line, or empty when the load can be added.
QString LoadRowError(const TMappedImportState& state, int row, const TReadName& teacher,
                     const TReadName& subject, const TReadName& klass, std::int32_t hours) {
    // The teacher, subject and class entries are passed to UnknownNameLine in that order and it
    // returns one line. The hours are checked only when that line is empty. A zero hours value, as
    // from an unmapped hours column, is also rejected.
    const QString unknown =
        UnknownNameLine(row, {{state.Teachers, teacher, "Yük (sətir %1): müəllim \"%2\" tapılmadı."},
                              {state.Subjects, subject, "Yük (sətir %1): fənn \"%2\" tapılmadı."},
                              {state.Classes, klass, "Yük (sətir %1): sinif \"%2\" tapılmadı."}});
    if (!unknown.isEmpty()) return unknown;
    if (hours <= 0) return QStringLiteral("Yük (sətir %1): saat dəyəri keçərsizdir.").arg(row);
    return QString();
}

}  // namespace

void ReadMappedLoads(TMappedImportState& state) {
    const TImportMapping& m = state.Mapping;
    const TWorkbookSheetData* sheet = MappedSheet(state, m.Loads);
    if (sheet == nullptr) return;
    // lastTeacher holds the most recent non-empty teacher for FillTeacher. It survives blank rows
    // and rows that fail with an error.
    TReadName lastTeacher;
    int blankRows = 0;
    for (int row = m.Loads.FirstRow; row <= kLastLoadRow; ++row) {
        TReadName teacher = MappedName(state, m.Loads, *sheet, row, m.LoadTeacher);
        const TReadName subject = MappedName(state, m.Loads, *sheet, row, m.LoadSubject);
        const TReadName klass = MappedName(state, m.Loads, *sheet, row, m.LoadClass);
        const std::int32_t hours = GetMappedInt(sheet, row, m.LoadHours, 0);
        // A row counts as blank only when all four fields are empty or zero. One or two blank rows
        // are stepped over and the count resets on the next filled row. Example: blank rows 20, 21
        // and 22 end the loop at 22.
        if (teacher.IsEmpty() && subject.IsEmpty() && klass.IsEmpty() && hours == 0) {
            if (++blankRows >= kBlankRowsThatEnd) break;
            continue;
        }
        blankRows = 0;
        // A row with an empty teacher takes the one above, so a teacher written once covers the
        // rows that follow. On the first filled row lastTeacher is still empty, and the teacher
        // stays empty.
        if (teacher.IsEmpty() && m.FillTeacher) teacher = lastTeacher;
        if (!teacher.IsEmpty()) lastTeacher = teacher;
        const QString error = LoadRowError(state, row, teacher, subject, klass, hours);
        if (!error.isEmpty()) {
            state.Errors << error;
            continue;
        }
        // The three names were just checked by LoadRowError, so each Find looks up a name known to
        // its table.
        state.Input.AddLoad(state.Teachers.Find(teacher), state.Subjects.Find(subject),
                            state.Classes.Find(klass), hours);
    }
}

QStringList ImportMapped(TKorvane_Project& project, const QString& fileName,
                         const TImportMapping& mapping) {
    TScheduleInput input;  // a cleared input: empty tables, IDs from 1, default options
    QStringList errors;
    // Opening the workbook and every read are inside the try. Any exception returns only the one
    // line from FileNotOpenedLine: the row errors gathered so far are dropped and the project
    // keeps its old input.
    try {
        // 10000 covers both scan bounds, so the reader never cuts a row that a read asks for.
        TWorkbookLimits limits;
        limits.MaxRows = kLastLoadRow;
        TWorkbookReader workbook(fileName, limits);
        TMappedImportState state(workbook, input, mapping);
        ReadMappedClasses(state);
        ReadMappedSubjects(state);
        ReadMappedTeachers(state);
        ReadMappedLoads(state);
        // DetectAndApplySplits runs only once all loads have been added.
        DetectAndApplySplits(input);
        // The errors are moved out here because state, like the reader, ends with the try block.
        errors = std::move(state.Errors);
    } catch (...) {
        return {FileNotOpenedLine(std::current_exception())};
    }
    // ReportEmptyTables receives the error list; when it returns true, those lines are returned
    // and the project stays untouched.
    if (ReportEmptyTables(input, errors)) return errors;
    // Row errors do not stop the replacement. DoImport then lists them and keeps the dialog open,
    // although the project already holds the new input.
    project.ReplaceInput(std::move(input));
    project.SetIsModified(true);
    return errors;
}

// --- The dialog

TFormImportMapping::TFormImportMapping(QWidget* owner, TKorvane_Project* project)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      fProject(project) {
    setObjectName(QStringLiteral("TFormImportMapping"));
    setWindowTitle(TextOf(207));
    setSizeGripEnabled(true);
    BuildControls();
    // The size is 720 by 720 at 96 logical dpi and scales with it; 144 dpi gives 1080 by 1080.
    const double scale = logicalDpiX() / 96.0;
    resize(static_cast<int>(720 * scale), static_cast<int>(720 * scale));
    // The main window opens it without owner: it is centred on the active window.
    const QWidget* mainWindow = owner != nullptr ? owner->window() : QApplication::activeWindow();
    // Without a window it falls back to the screen's available area. With neither, the QRect is
    // invalid and the move is skipped.
    const QRect around = mainWindow != nullptr ? mainWindow->frameGeometry()
                         : screen() != nullptr ? screen()->availableGeometry()
                                               : QRect();
    // Subtracting the dialog's own centre places its top-left so that the two centres meet.
    if (around.isValid()) move(around.center() - rect().center());
}

void TFormImportMapping::BuildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    fLblFile = new QLabel(TextOf(36), this);
    fLblFile->setObjectName(QStringLiteral("fLblFile"));
    fEditFile = new QLineEdit(this);
    fEditFile->setObjectName(QStringLiteral("fEditFile"));
    // Only Browse sets the path, so the edit is read-only.
    fEditFile->setReadOnly(true);
    fLblFile->setBuddy(fEditFile);
    fBtnBrowse = new QPushButton(TextOf(208), this);
    fBtnBrowse->setObjectName(QStringLiteral("fBtnBrowse"));
    fileRow->addWidget(fLblFile);
    fileRow->addWidget(fEditFile, 1);
    fileRow->addWidget(fBtnBrowse);
    layout->addLayout(fileRow);

    layout->addWidget(BuildClassGroup());
    layout->addWidget(BuildSubjectGroup());
    layout->addWidget(BuildTeacherGroup());
    layout->addWidget(BuildLoadGroup());
    // Called after all four groups are built, because it measures their caption labels.
    AlignCaptionColumns({fGrpClass, fGrpSubject, fGrpTeacher, fGrpLoad});

    fMemoErrors = new QPlainTextEdit(this);
    fMemoErrors->setObjectName(QStringLiteral("fMemoErrors"));
    fMemoErrors->setReadOnly(true);
    fMemoErrors->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(fMemoErrors, 1);

    auto* buttons = new QHBoxLayout;
    fBtnImport = new QPushButton(TextOf(191), this);
    fBtnImport->setObjectName(QStringLiteral("fBtnImport"));
    fBtnCancel = new QPushButton(TextOf(35), this);
    fBtnCancel->setObjectName(QStringLiteral("fBtnCancel"));
    // Neither button is a default, so Enter in the dialog neither imports nor cancels.
    fBtnImport->setAutoDefault(false);
    fBtnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(fBtnImport);
    buttons->addWidget(fBtnCancel);
    layout->addLayout(buttons);

    // Browse can raise for an unreadable workbook; both actions run inside RunGuarded.
    connect(fBtnBrowse, &QPushButton::clicked, this, [this] { RunGuarded([this] { Browse(); }); });
    connect(fBtnImport, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { DoImport(); }); });
    connect(fBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Three grid rows of two fields: sheet and first row, then name and days, then min and max.
QGroupBox* TFormImportMapping::BuildClassGroup() {
    fGrpClass = NewGroup(this, "fGrpClass", 192);
    fCmbCSheet = NewCombo(fGrpClass, "fCmbCSheet");
    fSpnCRow = NewRowSpin(fGrpClass, "fSpnCRow");
    fCmbCName = NewCombo(fGrpClass, "fCmbCName");
    fCmbCDays = NewCombo(fGrpClass, "fCmbCDays");
    fCmbCMin = NewCombo(fGrpClass, "fCmbCMin");
    fCmbCMax = NewCombo(fGrpClass, "fCmbCMax");
    QGridLayout* grid = NewGroupGrid(fGrpClass);
    AddField(grid, 0, 0, 209, fCmbCSheet);
    AddField(grid, 0, 1, 210, fSpnCRow);
    AddField(grid, 1, 0, 211, fCmbCName);
    AddField(grid, 1, 1, 212, fCmbCDays);
    AddField(grid, 2, 0, 213, fCmbCMin);
    AddField(grid, 2, 1, 214, fCmbCMax);
    return fGrpClass;
}

QGroupBox* TFormImportMapping::BuildSubjectGroup() {
    fGrpSubject = NewGroup(this, "fGrpSubject", 193);
    fCmbSSheet = NewCombo(fGrpSubject, "fCmbSSheet");
    fSpnSRow = NewRowSpin(fGrpSubject, "fSpnSRow");
    fCmbSName = NewCombo(fGrpSubject, "fCmbSName");
    QGridLayout* grid = NewGroupGrid(fGrpSubject);
    AddField(grid, 0, 0, 209, fCmbSSheet);
    AddField(grid, 0, 1, 210, fSpnSRow);
    AddField(grid, 1, 0, 211, fCmbSName);
    return fGrpSubject;
}

QGroupBox* TFormImportMapping::BuildTeacherGroup() {
    fGrpTeacher = NewGroup(this, "fGrpTeacher", 194);
    fCmbTSheet = NewCombo(fGrpTeacher, "fCmbTSheet");
    fSpnTRow = NewRowSpin(fGrpTeacher, "fSpnTRow");
    fCmbTName = NewCombo(fGrpTeacher, "fCmbTName");
    fCmbTTarget = NewCombo(fGrpTeacher, "fCmbTTarget");
    QGridLayout* grid = NewGroupGrid(fGrpTeacher);
    AddField(grid, 0, 0, 209, fCmbTSheet);
    AddField(grid, 0, 1, 210, fSpnTRow);
    AddField(grid, 1, 0, 211, fCmbTName);
    AddField(grid, 1, 1, 57, fCmbTTarget);
    return fGrpTeacher;
}

QGroupBox* TFormImportMapping::BuildLoadGroup() {
    fGrpLoad = NewGroup(this, "fGrpLoad", 195);
    fCmbLSheet = NewCombo(fGrpLoad, "fCmbLSheet");
    fSpnLRow = NewRowSpin(fGrpLoad, "fSpnLRow");
    fCmbLTeacher = NewCombo(fGrpLoad, "fCmbLTeacher");
    fCmbLSubject = NewCombo(fGrpLoad, "fCmbLSubject");
    fCmbLClass = NewCombo(fGrpLoad, "fCmbLClass");
    fCmbLHours = NewCombo(fGrpLoad, "fCmbLHours");
    fChkFillTeacher = new QCheckBox(TextOf(216), fGrpLoad);
    fChkFillTeacher->setObjectName(QStringLiteral("fChkFillTeacher"));
    fChkFillTeacher->setChecked(true);
    QGridLayout* grid = NewGroupGrid(fGrpLoad);
    AddField(grid, 0, 0, 209, fCmbLSheet);
    AddField(grid, 0, 1, 210, fSpnLRow);
    AddField(grid, 1, 0, 40, fCmbLTeacher);
    AddField(grid, 1, 1, 41, fCmbLSubject);
    AddField(grid, 2, 0, 42, fCmbLClass);
    AddField(grid, 2, 1, 215, fCmbLHours);
    // Row 3, all four columns; AlignCaptionColumns skips it because it is not a QLabel.
    grid->addWidget(fChkFillTeacher, 3, 0, 1, 4);
    return fGrpLoad;
}

// Each column combo becomes 0 to 25, or -1 through MappedColumnIndex. Before Browse every combo is
// empty, so every column reads as -1 and every sheet name as empty.
TImportMapping TFormImportMapping::Mapping() const {
    TImportMapping m;
    m.Classes = {fCmbCSheet->currentText(), fSpnCRow->value()};
    m.ClassName = MappedColumnIndex(*fCmbCName);
    m.ClassDays = MappedColumnIndex(*fCmbCDays);
    m.ClassMin = MappedColumnIndex(*fCmbCMin);
    m.ClassMax = MappedColumnIndex(*fCmbCMax);
    m.Subjects = {fCmbSSheet->currentText(), fSpnSRow->value()};
    m.SubjectName = MappedColumnIndex(*fCmbSName);
    m.Teachers = {fCmbTSheet->currentText(), fSpnTRow->value()};
    m.TeacherName = MappedColumnIndex(*fCmbTName);
    m.TeacherTarget = MappedColumnIndex(*fCmbTTarget);
    m.Loads = {fCmbLSheet->currentText(), fSpnLRow->value()};
    m.LoadTeacher = MappedColumnIndex(*fCmbLTeacher);
    m.LoadSubject = MappedColumnIndex(*fCmbLSubject);
    m.LoadClass = MappedColumnIndex(*fCmbLClass);
    m.LoadHours = MappedColumnIndex(*fCmbLHours);
    m.FillTeacher = fChkFillTeacher->isChecked();
    return m;
}

void TFormImportMapping::Browse() {
    TFileDialogRequest request;
    request.DefaultSuffix = QStringLiteral("xlsx");
    request.Filter = QStringLiteral("Excel (*.xlsx)|*.xlsx");
    // Cancelling the file dialog leaves the file, the sheets and all choices as they were.
    const std::optional<QString> chosen = AppDialogs().OpenFileName(request);
    if (!chosen) return;
    // The file name is stored before the sheet names are read, so if SheetNames raises, the new
    // name stays while the combos keep their old choices.
    fFile = *chosen;
    fEditFile->setText(fFile);
    QStringList names;
    {
        // The wait cursor lasts only for this block, so it ends before the combos are refilled,
        // also when SheetNames raises.
        TScreenCursorScope wait(crWait);
        names = TWorkbookReader(fFile).SheetNames();
    }
    fSheetNames = std::move(names);
    RefillChoices();
}

// Every combo is cleared and refilled, so choices made for an earlier workbook are lost. With no
// sheets, the sheet combos get index -1.
void TFormImportMapping::RefillChoices() {
    for (QComboBox* combo : {fCmbCSheet, fCmbSSheet, fCmbTSheet, fCmbLSheet}) {
        combo->clear();
        combo->addItems(fSheetNames);
        combo->setCurrentIndex(fSheetNames.isEmpty() ? -1 : 0);
    }
    for (QComboBox* combo :
         {fCmbCName, fCmbSName, fCmbTName, fCmbLTeacher, fCmbLSubject, fCmbLClass, fCmbLHours})
        FillColumnChoices(combo, false);
    for (QComboBox* combo : {fCmbCDays, fCmbCMin, fCmbCMax, fCmbTTarget})
        FillColumnChoices(combo, true);
}

void TFormImportMapping::DoImport() {
    // Without a file, a fixed line goes into the error box and nothing else happens.
    if (fFile.isEmpty()) {
        fMemoErrors->setPlainText(QStringLiteral("Fayl seçilməyib."));
        return;
    }
    if (fProject == nullptr) return;
    fMemoErrors->clear();
    // std::as_const reads the project through its const interface before anything is replaced.
    const TScheduleInput& input = std::as_const(*fProject).Input();
    const bool hasData = input.ClassCount() > 0 || input.SubjectCount() > 0 ||
                         input.TeacherCount() > 0 || input.LoadCount() > 0;
    // Existing data is replaced only after a yes; an empty project gets no question.
    if (hasData && !AppDialogs().AskYesNo(TextOf(335))) return;
    QStringList errors;
    {
        TScreenCursorScope wait(crWait);
        // Mapping() is read at click time, so the current choices are used.
        errors = ImportMapped(*fProject, fFile, Mapping());
    }
    // Any line keeps the dialog open with the list shown, even when the project has already taken
    // the new input.
    if (!errors.isEmpty()) {
        ShowErrors(errors);
        return;
    }
    const TScheduleInput& imported = std::as_const(*fProject).Input();
    // TextOf(334) serves as a printf format for four ints, in class, subject, teacher and load
    // order.
    AppDialogs().Message(QString::asprintf(TextOf(334).toUtf8().constData(), imported.ClassCount(),
                                           imported.SubjectCount(), imported.TeacherCount(),
                                           imported.LoadCount()));
    accept();
}

void TFormImportMapping::ShowErrors(const QStringList& errors) {
    fMemoErrors->setPlainText(errors.join(u'\n'));
}

}  // namespace korvane
