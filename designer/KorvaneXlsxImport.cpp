/*
 * Reads a school's classes, subjects, teachers, rooms, loads and room requirements from
 * fixed-layout sheets of an XLSX workbook into a new TScheduleInput, and writes a sample workbook
 * in that same layout. ImportFromXlsx opens the workbook with a row limit and runs the readers in
 * a fixed order. The name readers fill the TNameTables of the shared TXlsxImportState first,
 * because loads and room requirements look their names up there. DetectAndApplySplits then runs
 * over the loads. Each problem becomes a line in the state's error list rather than ending the
 * import; only an exception ends it, and the project is replaced only when all four required
 * tables have rows.
 */
#include "designer/KorvaneXlsxImport.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <new>
#include <limits>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "document/KorvaneClasses.h"
#include "document/KorvaneUtils.h"
#include "document/UnitTranslate.h"
#include "platform/Workbook.h"
#include "platform/WorkbookReader.h"

namespace korvane {

namespace {

// Columns of the fixed layout.
constexpr int kColA = 0;
constexpr int kColB = 1;
constexpr int kColC = 2;
constexpr int kColD = 3;

// Name sheets and room requirements are scanned up to kLastNameRow, loads up to kLastLoadRow; each
// bound also tells ReportRowsNotRead where reading stopped, and kLastLoadRow is the reader's own
// row limit.
constexpr int kFirstDataRow = 2;
constexpr int kLastNameRow = 1001;
constexpr int kLastLoadRow = 5001;

// Used for columns C and D of the classes sheet when a cell is blank or holds no readable number.
constexpr int kDefaultMinHours = 3;
constexpr int kDefaultMaxHours = 6;

// Text rows for TextOf. The six sheet captions also appear as literals in TemplateSheets, so the
// two must change together.
constexpr int kRowUnknownFailure = 374;
constexpr int kRowClassesSheet = 192;
constexpr int kRowSubjectsSheet = 193;
constexpr int kRowTeachersSheet = 194;
constexpr int kRowLoadsSheet = 195;
constexpr int kRowRoomsSheet = 196;
constexpr int kRowRoomReqsSheet = 197;
constexpr int kRowNothingImported = 386;
constexpr int kRowNameCut = 385;
constexpr int kRowNoRowsRead = 387;
constexpr int kRowRowsNotRead = 393;
constexpr int kRowOneRowNotRead = 407;

// Rounds to nearest, ties to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
// NaN, infinities and values outside int32 give false and leave result unchanged.
bool RoundToInt32(double value, std::int32_t& result) {
    if (!std::isfinite(value)) return false;
    const double rounded = std::nearbyint(value);  // halves to even
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        return false;
    result = static_cast<std::int32_t>(rounded);
    return true;
}

// An optional sign and decimal digits only, within 32 bits.
bool ParseInteger(const QString& text, std::int32_t& value) {
    // No whitespace is accepted, so callers trim first; an empty text or a lone sign gives false.
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    if (at == text.size()) return false;
    std::int64_t result = 0;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') return false;
        result = result * 10 + (c - u'0');
        // Allowing max + 1 lets "-2147483648" through, and the check after the sign turns
        // "+2147483648" down; stopping here also keeps a long run of digits from overflowing the
        // int64.
        if (result > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (negative) result = -result;
    if (result < std::numeric_limits<std::int32_t>::min() ||
        result > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(result);
    return true;
}

// A decimal number with '.' whatever the locale says.
bool ParseDecimal(const QString& text, double& value) {
    // from_chars ignores the locale and takes no leading '+', hence the erase. The whole text must
    // be consumed, so "3,5" fails and "1e3" gives 1000; "inf" and "nan" parse but are turned down
    // later by RoundToInt32.
    std::string bytes = text.toStdString();
    if (!bytes.empty() && bytes.front() == '+') bytes.erase(0, 1);
    if (bytes.empty()) return false;
    const char* end = bytes.data() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.data(), end, value);
    return error == std::errc() && stop == end;
}

// These three helpers differ only in the order they pass arguments, which must match the %1/%2
// order of the format strings their callers use.
QString Quoted(const char* format, const QString& name) {
    return QString::fromUtf8(format).arg(name);
}

QString WithRow(const char* format, const QString& name, int row) {
    return QString::fromUtf8(format).arg(name, QString::number(row));
}

QString RowFirst(const char* format, int row, const QString& name) {
    return QString::fromUtf8(format).arg(QString::number(row), name);
}

// The sheet named by the caption of that text row, in the current interface language
// first, then in the others; nullptr when the workbook has none. A needed one missing
// gives the sheet error line with the current language's caption. sheetName is set to
// the name it was found under (the lines about its rows name it so), else the caption.
const TWorkbookSheetData* FindSheet(TXlsxImportState& state, int captionRow, bool needed,
                                    QString& sheetName) {
    // The current language's caption is tried first; if no language matches, sheetName keeps that
    // caption for the error line.
    sheetName = TextOf(captionRow);
    int index = state.Workbook.IndexOfSheet(sheetName);
    for (int language = 0; index < 0 && language < kLanguageCount; ++language) {
        const QString caption = TextOf(captionRow, language);
        index = state.Workbook.IndexOfSheet(caption);
        if (index >= 0) sheetName = caption;
    }
    // Only columns A to D are asked of the reader, the only ones any sheet of this import uses.
    if (index >= 0) return &state.Workbook.Sheet(index, TColumnSet::Of({kColA, kColB, kColC, kColD}));
    if (needed) {
        state.Errors << Quoted("Sheet \"%1\" tapılmadı.", sheetName);
        // Recording the caption row lets ReportEmptyTables skip its "no rows" line for a sheet
        // whose absence was already reported.
        state.MissingSheets << captionRow;
    }
    return nullptr;
}

// The rows past lastRow that hold something in a column the import reads: those the
// reader kept up to its row limit, and those past it, which it only counted.
int RowsHoldingText(const TWorkbookSheetData& sheet, int lastRow) {
    // Each row is counted at most once, at its first non-empty column; rows the reader dropped
    // past its limit are already counted, since their text was never kept.
    int rows = sheet.RowsPastLimit();
    for (int row = lastRow + 1; row <= sheet.LastRow(); ++row) {
        for (int column = kColA; column <= kColD; ++column) {
            if (GetCellText(&sheet, row, column).isEmpty()) continue;
            ++rows;
            break;
        }
    }
    return rows;
}

// Reading that went on to the last row of the sheet's range stopped only there:
// the rows it left behind get a line.
void ReportRowsNotRead(TXlsxImportState& state, const TWorkbookSheetData& sheet,
                       const QString& sheetName, int lastRow) {
    // One row and several rows use different text rows: three rows left past row 1001 fill the
    // numbers {3, 1001}, while one row fills only {1001}.
    const int rows = RowsHoldingText(sheet, lastRow);
    if (rows == 1)
        state.Errors << FillNumbers(FillPlaceholders(TextOf(kRowOneRowNotRead), {sheetName}), {lastRow});
    else if (rows > 1)
        state.Errors << FillNumbers(FillPlaceholders(TextOf(kRowRowsNotRead), {sheetName}),
                                    {rows, lastRow});
}

TReadName CellName(TXlsxImportState& state, const TWorkbookSheetData* sheet,
                   const QString& sheetName, int row, int column) {
    // The cell's trimmed text is cut to the name limit and its control characters replaced, with a
    // line for a cut.
    return ReadName(GetCellText(sheet, row, column), sheetName, row, state.Errors);
}

// The names of column A from row 2 to the first empty one; add makes the record
// and returns its ID. A repeated name gives its line and keeps the first.
template <typename AddRow>
void ReadNames(TXlsxImportState& state, const TWorkbookSheetData* sheet, const QString& sheetName,
               TNameTable& table, const char* duplicateFormat, AddRow add) {
    if (sheet == nullptr) return;
    // The loop ends at the first empty name, so ReportRowsNotRead below is reached only when every
    // row up to kLastNameRow held a name.
    for (int row = kFirstDataRow; row <= kLastNameRow; ++row) {
        const TReadName name = CellName(state, sheet, sheetName, row, kColA);
        if (name.IsEmpty()) return;
        // A repeated name never reaches add, so no second record is made; reading goes on past it.
        if (table.NoteRepeat(name)) {
            state.Errors << WithRow(duplicateFormat, name.Stored, row);
            continue;
        }
        table.Insert(name, add(row, name.Stored));
    }
    ReportRowsNotRead(state, *sheet, sheetName, kLastNameRow);
}

// The first name not in its table gives the row's line; false then.
bool LookUpAll(TXlsxImportState& state, int row, std::initializer_list<TNameLookup> lookups) {
    // Only the first unknown name of a row is reported, so the order of lookups decides which one
    // the line names.
    const QString line = UnknownNameLine(row, lookups);
    if (!line.isEmpty()) state.Errors << line;
    return line.isEmpty();
}

}  // namespace

QString ClassesSheetName() {
    return TextOf(kRowClassesSheet);
}
QString SubjectsSheetName() {
    return TextOf(kRowSubjectsSheet);
}
QString TeachersSheetName() {
    return TextOf(kRowTeachersSheet);
}
QString LoadsSheetName() {
    return TextOf(kRowLoadsSheet);
}
QString RoomsSheetName() {
    return TextOf(kRowRoomsSheet);
}
QString RoomReqsSheetName() {
    return TextOf(kRowRoomReqsSheet);
}

QString FileNotOpenedText() {
    return QStringLiteral("Fayl açılmadı: ");
}

QString NothingImportedText() {
    return TextOf(kRowNothingImported);
}

// A bad_alloc is reported with TWorkbookReader::TooLargeText() rather than its what(); any
// exception that is not a std::exception gets the text of kRowUnknownFailure.
QString FileNotOpenedLine(const std::exception_ptr& failure) {
    QString cause;
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        cause = TWorkbookReader::TooLargeText();
    } catch (const std::exception& e) {
        cause = QString::fromUtf8(e.what());
    } catch (...) {
        cause = TextOf(kRowUnknownFailure);
    }
    return FileNotOpenedText() + cause;
}

// Each character of the Other_Control category (such as a tab or line feed inside a cell) becomes
// '_'; the length does not change.
QString ImportedName(const QString& text) {
    QString name = text;
    for (QChar& c : name)
        if (c.category() == QChar::Other_Control) c = u'_';
    return name;
}

QString NameCutLine(const QString& sheetName, int row) {
    return FillNumbers(FillPlaceholders(TextOf(kRowNameCut), {sheetName}), {row, kMaxNameLength});
}

// The length is counted in UTF-16 code units; a cut name gives a line with the row and
// kMaxNameLength, and TKorvaneUtils::CutUnits produces the shortened form.
QString BoundedName(const QString& name, const QString& sheetName, int row, QStringList& errors) {
    if (name.size() <= kMaxNameLength) return name;
    errors << NameCutLine(sheetName, row);
    return TKorvaneUtils::CutUnits(name, kMaxNameLength);
}

TReadName ReadName(const QString& text, const QString& sheetName, int row, QStringList& errors) {
    // Cut first, so that a long cell is looked through only as far as the name goes; the
    // whole is kept only for a name that was cut, to tell it from others cut alike.
    TReadName name{ImportedName(BoundedName(text, sheetName, row, errors)), {}};
    if (text.size() > kMaxNameLength) name.Whole = ImportedName(text);
    return name;
}

// True when a name with the same stored form is already in the table. Differing written forms mean
// two different long names were cut alike, and the entry is then marked in doubt.
bool TNameTable::NoteRepeat(const TReadName& name) {
    const auto it = fEntries.find(name.Stored);
    if (it == fEntries.end()) return false;
    if (name.Written() != it->Written) it->InDoubt = true;
    return true;
}

void TNameTable::Insert(const TReadName& name, std::int32_t id) {
    fEntries.insert(name.Stored, TEntry{id, name.Written(), false});
}

// An entry in doubt is found only by a name written like the first one, so the second of two long
// names cut alike is reported unknown rather than attached to the first's record.
std::int32_t TNameTable::Find(const TReadName& name) const {
    const auto it = fEntries.constFind(name.Stored);
    if (it == fEntries.constEnd()) return -1;
    if (it->InDoubt && name.Written() != it->Written) return -1;
    return it->ID;
}

// Returns an empty string when every name is found; the format fills the row first and then the
// stored name.
QString UnknownNameLine(int row, std::initializer_list<TNameLookup> lookups) {
    for (const TNameLookup& lookup : lookups) {
        if (lookup.Table.Find(lookup.Name) < 0)
            return RowFirst(lookup.Format, row, lookup.Name.Stored);
    }
    return QString();
}

// Rooms are optional, so only these four tables are checked. A loads sheet whose rows all failed
// gets its "no rows read" line, then the nothing-imported line follows.
bool ReportEmptyTables(const TScheduleInput& input, QStringList& errors,
                       const QList<int>& missingSheets) {
    const std::pair<int, std::int32_t> tables[] = {{kRowClassesSheet, input.ClassCount()},
                                                   {kRowSubjectsSheet, input.SubjectCount()},
                                                   {kRowTeachersSheet, input.TeacherCount()},
                                                   {kRowLoadsSheet, input.LoadCount()}};
    bool anyEmpty = false;
    for (const auto& [captionRow, count] : tables) {
        if (count > 0) continue;
        anyEmpty = true;
        if (!missingSheets.contains(captionRow))
            errors << FillPlaceholders(TextOf(kRowNoRowsRead), {TextOf(captionRow)});
    }
    if (anyEmpty) errors << NothingImportedText();
    return anyEmpty;
}

// An integer is tried before a decimal so that whole numbers are taken exactly: " 12 " gives 12,
// "4.5" gives 4, "5.5" gives 6, and "abc" gives defaultValue.
std::int32_t TextInt(const QString& text, std::int32_t defaultValue) {
    const QString trimmed = text.trimmed();
    std::int32_t value = 0;
    if (ParseInteger(trimmed, value)) return value;
    double number = 0.0;
    if (ParseDecimal(trimmed, number) && RoundToInt32(number, value)) return value;
    return defaultValue;
}

// A number cell is rounded straight away; a cell of any other non-blank type goes through its
// text.
std::int32_t CellInt(const TReadCell* cell, std::int32_t defaultValue) {
    if (cell == nullptr || cell->Type == TReadCellType::rcBlank) return defaultValue;
    if (cell->Type == TReadCellType::rcNumber) {
        std::int32_t value = 0;
        return RoundToInt32(cell->Number, value) ? value : defaultValue;
    }
    return TextInt(cell->AsText(), defaultValue);
}

// Pieces that are not integers or fall outside 1..kDaysPerWeek are skipped, and day 1 is TWeekDay
// 0: "1, 3,9,x" gives the first and third days. Nothing valid, an empty cell included, gives
// DefaultWorkingDays().
TWeekDays ParseDayList(const QString& text) {
    TWeekDays days;
    for (const QString& piece : text.split(u',')) {
        std::int32_t day = 0;
        if (ParseInteger(piece.trimmed(), day) && day >= 1 && day <= kDaysPerWeek)
            days.Include(static_cast<TWeekDay>(day - 1));
    }
    return days.Empty() ? DefaultWorkingDays() : days;
}

// A missing sheet reads as empty text, so a reader handed nullptr simply finds no rows.
QString GetCellText(const TWorkbookSheetData* sheet, int row, int column) {
    return sheet != nullptr ? sheet->CellText(row, column).trimmed() : QString();
}

std::int32_t GetCellInt(const TWorkbookSheetData* sheet, int row, int column,
                        std::int32_t defaultValue) {
    return CellInt(sheet != nullptr ? sheet->Cell(row, column) : nullptr, defaultValue);
}

// A target of 0 or less, the value of a blank cell, leaves the teacher's target as AddTeacher set
// it.
std::int32_t AddImportedTeacher(TScheduleInput& input, const QString& name, std::int32_t target) {
    const std::int32_t id = input.AddTeacher(name.toStdString());
    TTeacherInfo teacher;
    if (target > 0 && input.FindTeacher(id, teacher)) {
        teacher.TargetHoursPerCycle = target;
        input.UpdateTeacher(id, teacher);
    }
    return id;
}

// Loads are grouped by (class, subject), with the class ID in the upper 32 bits of the key: class
// 3, subject 7 gives 3 * 2^32 + 7. A pair with two or more loads that all have the same hours gets
// a split equal to their count: two rows of 5 hours give SetSplit(subject, class, 2), while rows
// of 5 and 3 give none.
void DetectAndApplySplits(TScheduleInput& input) {
    struct TPairStat {
        TClassSubjectKey Pair;
        TStat Stat;
    };
    std::map<std::int64_t, TPairStat> stats;
    for (const TLoad& load : input.AllLoads()) {
        const std::int64_t key =
            static_cast<std::int64_t>(load.ClassID) * 4294967296LL + load.SubjectID;
        const auto [it, isNew] = stats.try_emplace(key);
        TStat& stat = it->second.Stat;
        if (isNew) {
            it->second.Pair = TClassSubjectKey::Make(load.ClassID, load.SubjectID);
            stat = {1, load.HoursPerCycle, true};
            continue;
        }
        ++stat.Count;
        if (load.HoursPerCycle != stat.HoursValue) stat.AllSame = false;
    }
    for (const auto& [key, entry] : stats) {
        if (entry.Stat.Count >= 2 && entry.Stat.AllSame)
            input.SetSplit(entry.Pair.SubjectID, entry.Pair.ClassID, entry.Stat.Count);
    }
}

// Column B holds the day list, C and D numbers that default to kDefaultMinHours and
// kDefaultMaxHours.
void ReadClasses(TXlsxImportState& state) {
    QString sheetName;
    const TWorkbookSheetData* sheet = FindSheet(state, kRowClassesSheet, true, sheetName);
    ReadNames(state, sheet, sheetName, state.Classes, "Sinif \"%1\" təkrarlanır (sətir %2).",
              [&](int row, const QString& name) {
                  return state.Input.AddClass(name.toStdString(),
                                              ParseDayList(GetCellText(sheet, row, kColB)),
                                              GetCellInt(sheet, row, kColC, kDefaultMinHours),
                                              GetCellInt(sheet, row, kColD, kDefaultMaxHours));
              });
}

void ReadSubjects(TXlsxImportState& state) {
    QString sheetName;
    const TWorkbookSheetData* sheet = FindSheet(state, kRowSubjectsSheet, true, sheetName);
    ReadNames(state, sheet, sheetName, state.Subjects, "Fənn \"%1\" təkrarlanır (sətir %2).",
              [&](int, const QString& name) { return state.Input.AddSubject(name.toStdString()); });
}

void ReadTeachers(TXlsxImportState& state) {
    QString sheetName;
    const TWorkbookSheetData* sheet = FindSheet(state, kRowTeachersSheet, true, sheetName);
    ReadNames(state, sheet, sheetName, state.Teachers, "Müəllim \"%1\" təkrarlanır (sətir %2).",
              [&](int row, const QString& name) {
                  return AddImportedTeacher(state.Input, name, GetCellInt(sheet, row, kColB, 0));
              });
}

// The rooms sheet is optional; adding any room marks rooms as seen, which later turns on the
// project's room mode.
void ReadRooms(TXlsxImportState& state) {
    QString sheetName;
    const TWorkbookSheetData* sheet = FindSheet(state, kRowRoomsSheet, false, sheetName);
    ReadNames(state, sheet, sheetName, state.Rooms, "Otaq \"%1\" təkrarlanır (sətir %2).",
              [&](int, const QString& name) {
                  state.RoomsSeen = true;
                  return state.Input.AddRoom(name.toStdString());
              });
}

// Requires the teachers, subjects and classes tables to be filled first. A row is the end when A,
// B and C are all empty, whatever D holds.
void ReadLoads(TXlsxImportState& state) {
    QString sheetName;
    const TWorkbookSheetData* sheet = FindSheet(state, kRowLoadsSheet, true, sheetName);
    if (sheet == nullptr) return;
    for (int row = kFirstDataRow; row <= kLastLoadRow; ++row) {
        const TReadName teacher = CellName(state, sheet, sheetName, row, kColA);
        const TReadName subject = CellName(state, sheet, sheetName, row, kColB);
        const TReadName klass = CellName(state, sheet, sheetName, row, kColC);
        const std::int32_t hours = GetCellInt(sheet, row, kColD, 0);
        if (teacher.IsEmpty() && subject.IsEmpty() && klass.IsEmpty()) return;
        if (!LookUpAll(state, row,
                       {{state.Teachers, teacher, "Yük (sətir %1): müəllim \"%2\" tapılmadı."},
                        {state.Subjects, subject, "Yük (sətir %1): fənn \"%2\" tapılmadı."},
                        {state.Classes, klass, "Yük (sətir %1): sinif \"%2\" tapılmadı."}}))
            continue;
        // A blank or unreadable hours cell defaults to 0, so it is reported here too; the row is
        // skipped only after its names were found.
        if (hours <= 0) {
            state.Errors << QStringLiteral("Yük (sətir %1): saat dəyəri keçərsizdir.").arg(row);
            continue;
        }
        state.Input.AddLoad(state.Teachers.Find(teacher), state.Subjects.Find(subject),
                            state.Classes.Find(klass), hours);
    }
    ReportRowsNotRead(state, *sheet, sheetName, kLastLoadRow);
}

// Requires ReadRooms to have run, since every room named here must be in state.Rooms; rows are
// bounded like the name sheets.
void ReadRoomRequirements(TXlsxImportState& state) {
    QString sheetName;
    const TWorkbookSheetData* sheet = FindSheet(state, kRowRoomReqsSheet, false, sheetName);
    if (sheet == nullptr) return;
    for (int row = kFirstDataRow; row <= kLastNameRow; ++row) {
        const TReadName klass = CellName(state, sheet, sheetName, row, kColA);
        const TReadName subject = CellName(state, sheet, sheetName, row, kColB);
        const TReadName room = CellName(state, sheet, sheetName, row, kColC);
        if (klass.IsEmpty() && subject.IsEmpty() && room.IsEmpty()) return;
        if (!LookUpAll(state, row,
                       {{state.Classes, klass, "Otaq tələbi (sətir %1): sinif \"%2\" tapılmadı."},
                        {state.Subjects, subject, "Otaq tələbi (sətir %1): fənn \"%2\" tapılmadı."},
                        {state.Rooms, room, "Otaq tələbi (sətir %1): otaq \"%2\" tapılmadı."}}))
            continue;
        state.Input.SetRoomRequirement(state.Classes.Find(klass), state.Subjects.Find(subject),
                                       state.Rooms.Find(room));
        state.RoomsSeen = true;
    }
    ReportRowsNotRead(state, *sheet, sheetName, kLastNameRow);
}

// The readers run in an order where names come before the rows that look them up. The schedule is
// built in a local input so that the project is left untouched until every step has succeeded; a
// null project leaves errors empty.
void ImportFromXlsx(TKorvane_Project* project, const QString& fileName, QStringList& errors) {
    errors.clear();
    if (project == nullptr) return;
    TScheduleInput input;  // a cleared input: empty tables, IDs from 1, default options
    bool roomsSeen = false;
    QList<int> missingSheets;
    try {
        TWorkbookLimits limits;
        // The reader keeps rows up to the last load row and only counts those beyond, which
        // RowsHoldingText then adds in.
        limits.MaxRows = kLastLoadRow;
        TWorkbookReader workbook(fileName, limits);
        TXlsxImportState state{workbook, input};
        ReadClasses(state);
        ReadSubjects(state);
        ReadTeachers(state);
        ReadRooms(state);
        ReadLoads(state);
        ReadRoomRequirements(state);
        DetectAndApplySplits(input);
        // Moved out inside the try because the state refers to the workbook that ends with this
        // block.
        errors = std::move(state.Errors);
        roomsSeen = state.RoomsSeen;
        missingSheets = std::move(state.MissingSheets);
    } catch (...) {
        // Running out of memory included: the project keeps its data and its state.
        errors = QStringList{FileNotOpenedLine(std::current_exception())};
        return;
    }
    // Without one of its four tables the workbook holds no school: the project's own
    // stays, with its timetable, locks and undo history.
    if (ReportEmptyTables(input, errors, missingSheets)) return;
    project->ReplaceInput(std::move(input));
    // Room mode is only ever switched on here, never off.
    if (roomsSeen) project->SetUseRoomMode(true);
    project->SetIsModified(true);
}

}  // namespace korvane

// --- The template

namespace korvane {

namespace {

using TTemplateValue = std::variant<const char*, int>;

// One sheet of the template: CaptionRow gives the sheet's name through TextOf, and each entry of
// Rows fills one row under the header row, text or number by its type.
struct TTemplateSheet {
    int CaptionRow;
    std::vector<int> HeaderRows;  // text rows of the headers, column A first
    std::vector<int> Widths;      // of columns A, B, ... in pixels
    std::vector<std::vector<TTemplateValue>> Rows;
};

// Every teacher, subject, class and room named on the loads and room-requirement sheets is listed
// on its own name sheet. The room-requirement sheet's third header reuses the rooms sheet's
// caption row.
std::vector<TTemplateSheet> TemplateSheets() {
    const char* az = "Azərbaycan dili";
    const char* math = "Riyaziyyat";
    const char* pe = "Fiziki tərbiyə";
    const char* music = "Musiqi";
    const char* musicRoom = "Musiqi kabineti";
    return {
        {192,
         {36, 37, 38, 39},
         {100, 130, 110, 110},
         {{"I", "1,2,3,4,5", 2, 4}, {"II", "1,2,3,4,5", 2, 4}}},
        {193, {36}, {200}, {{az}, {math}, {pe}, {music}}},
        {194, {36, 57}, {180, 110}, {{"M01", 13}, {"M02", 13}}},
        {195,
         {40, 41, 42, 43},
         {180, 180, 100, 110},
         {{"M01", az, "I", 5},
          {"M01", math, "I", 5},
          {"M01", pe, "I", 2},
          {"M01", music, "I", 1},
          {"M02", az, "II", 5},
          {"M02", math, "II", 5},
          {"M02", pe, "II", 2},
          {"M02", music, "II", 1}}},
        {196, {36}, {200}, {{musicRoom}}},
        {197, {42, 41, 196}, {100, 180, 180}, {{"I", music, musicRoom}, {"II", music, musicRoom}}},
    };
}

// Shared by every template header cell.
TCellStyle TemplateHeaderStyle() {
    TCellStyle style;
    style.FontName = QStringLiteral("Segoe UI");
    style.FontSize = 10;
    style.Bold = true;
    style.SetFill(static_cast<TColor>(0xF0E0D0));
    style.HorzAlign = TCellHorzAlign::Center;
    style.VertAlign = TCellVertAlign::Center;
    style.SetAllBorders(TCellBorder::Thin);
    return style;
}

constexpr int kTemplateHeaderHeight = 26;

// Headers go in row 0 and the sample rows from row 1; a row shorter than the header leaves its
// last cells empty.
void FillTemplateSheet(TWorksheet& sheet, const TTemplateSheet& layout) {
    const TCellStyle headerStyle = TemplateHeaderStyle();
    for (std::size_t c = 0; c < layout.HeaderRows.size(); ++c) {
        TWorkbookCell& cell = sheet.CreateCell(0, static_cast<std::int32_t>(c));
        cell.SetText(TextOf(layout.HeaderRows[c]));
        cell.Style() = headerStyle;
    }
    sheet.SetRowHeight(0, kTemplateHeaderHeight);
    for (std::size_t r = 0; r < layout.Rows.size(); ++r) {
        for (std::size_t c = 0; c < layout.Rows[r].size(); ++c) {
            const auto row = static_cast<std::int32_t>(r + 1);
            const auto column = static_cast<std::int32_t>(c);
            const TTemplateValue& value = layout.Rows[r][c];
            if (const char* const* text = std::get_if<const char*>(&value))
                sheet.SetCellText(row, column, QString::fromUtf8(*text));
            else
                sheet.SetCellNumber(row, column, std::get<int>(value));
        }
    }
    for (std::size_t c = 0; c < layout.Widths.size(); ++c)
        sheet.SetColumnWidth(static_cast<std::int32_t>(c), layout.Widths[c]);
}

}  // namespace

void ExportXlsxTemplate(const QString& fileName) {
    TWorkbook workbook;
    for (const TTemplateSheet& layout : TemplateSheets())
        FillTemplateSheet(workbook.AddSheet(TextOf(layout.CaptionRow)), layout);
    // The default "Sheet1" is deleted only when another sheet exists, so the workbook is never
    // left with no sheets; the classes sheet is made active.
    const std::int32_t defaultSheet = workbook.IndexOfSheet(QStringLiteral("Sheet1"));
    if (workbook.SheetCount() > 1 && defaultSheet >= 0) workbook.DeleteSheet(defaultSheet);
    workbook.SetActiveSheetIndex(workbook.IndexOfSheet(ClassesSheetName()));
    workbook.SaveToFile(fileName);
}

}  // namespace korvane
