#pragma once
// The school's base data in one fixed spreadsheet layout: a template workbook
// with six sheets and a small sample school, and the import of a workbook in
// that layout into the project's input. The reading rules for numbers, day
// lists and splits are shared with the column-mapping import.
//
// An import reads into a fresh input and hands it to the project only when the
// whole workbook has been read, so a file that turns out damaged half-way leaves
// the project's data as it was.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <initializer_list>

#include "engine/UnitVyTableInput.h"

namespace korvane {

class TKorvane_Project;
class TWorkbookReader;
class TWorkbookSheetData;
struct TReadCell;

// The sheet names: captions in the current interface language. An import also finds
// a sheet under its caption in any other interface language, so that a template
// travels between planners who work in different languages.
QString ClassesSheetName();
QString SubjectsSheetName();
QString TeachersSheetName();
QString LoadsSheetName();
QString RoomsSheetName();
QString RoomReqsSheetName();

// The text that starts the line of a workbook that could not be read.
QString FileNotOpenedText();
// The single line of an import that failed: FileNotOpenedText and the cause (a
// workbook too large for the memory it would take when the memory ran out).
QString FileNotOpenedLine(const std::exception_ptr& failure);
// The last line of an import refused whole: the project keeps what it had.
QString NothingImportedText();

// A name as the imports keep it: every control character (which no name shows and
// the exports replace) as "_".
QString ImportedName(const QString& text);
// The line of a name cut to kMaxNameLength characters, naming where it stood.
QString NameCutLine(const QString& sheetName, int row);
// The name cut to kMaxNameLength characters (never inside a surrogate pair); when
// it was cut, NameCutLine is added to errors.
QString BoundedName(const QString& name, const QString& sheetName, int row, QStringList& errors);

// A name read from a cell: as the input will store it, and, when the cut dropped some
// of it, the whole of it as written.
struct TReadName {
    QString Stored;
    QString Whole;  // empty unless the name was cut
    bool IsEmpty() const { return Stored.isEmpty(); }
    const QString& Written() const { return Whole.isEmpty() ? Stored : Whole; }
};
// ImportedName of the text within the bound of a name (BoundedName, whose line it adds).
TReadName ReadName(const QString& text, const QString& sheetName, int row, QStringList& errors);

// --- Reading rules of both imports. Rows count from 1, columns from 0 (A = 0).

// A blank or missing cell gives the default; a number is rounded to the nearest
// integer, halves to even; any other cell is read as its trimmed text: an integer,
// else a decimal number with '.' (no locale), rounded, else the default. A value
// outside the 32-bit range, infinite or NaN gives the default.
std::int32_t CellInt(const TReadCell* cell, std::int32_t defaultValue);
// The same for a text alone.
std::int32_t TextInt(const QString& text, std::int32_t defaultValue);
// Pieces between commas, trimmed, that are integers 1 to 7 add Monday to Sunday;
// others are ignored; nothing usable gives Monday to Friday.
TWeekDays ParseDayList(const QString& text);

// The trimmed text of a cell; empty for a missing sheet, row or cell.
QString GetCellText(const TWorkbookSheetData* sheet, int row, int column);
std::int32_t GetCellInt(const TWorkbookSheetData* sheet, int row, int column,
                        std::int32_t defaultValue);

// The split counter of one (class, subject) pair.
struct TStat {
    std::int32_t Count = 0;       // loads of the pair
    std::int32_t HoursValue = 0;  // hours per cycle of its first load
    bool AllSame = true;          // every load of the pair has those hours
};

// A pair taught by two or more loads of equal hours is one class split into that
// many groups taught at the same time.
void DetectAndApplySplits(TScheduleInput& input);

// Adds a teacher read from a sheet; a target of 0 or less leaves the teacher without
// one. Returns the new teacher's ID.
std::int32_t AddImportedTeacher(TScheduleInput& input, const QString& name, std::int32_t target);

// The names of one kind an import has read, compared as the input stores them: two
// names alike up to the cut are one, and the second is a repeat. A repeat written
// otherwise than the name kept leaves that name in doubt: a row that names it then
// finds it only when written exactly as the kept one, so that the repeat's rows are
// reported rather than given to the first.
class TNameTable {
  public:
    // True when the stored name is there already (the row is a repeat).
    bool NoteRepeat(const TReadName& name);
    void Insert(const TReadName& name, std::int32_t id);
    // The ID the name refers to; -1 when none.
    std::int32_t Find(const TReadName& name) const;

  private:
    struct TEntry {
        std::int32_t ID = -1;
        QString Written;
        bool InDoubt = false;
    };
    QHash<QString, TEntry> fEntries;
};

// One name a row refers to, the table it must be in, and the row's line when it is not
// there (its %1 the row, its %2 the name).
struct TNameLookup {
    const TNameTable& Table;
    const TReadName& Name;
    const char* Format;
};
// The line of the first name not found; empty when every one is found.
QString UnknownNameLine(int row, std::initializer_list<TNameLookup> lookups);

// Classes, subjects, teachers and loads: a school needs them all. When the import read
// nothing into any one of them (a load naming no known class is none), a line per empty
// table (but those whose missing sheet has its line already, by caption row) and the
// line that nothing was imported are added, and the import must change nothing: true.
bool ReportEmptyTables(const TScheduleInput& input, QStringList& errors,
                       const QList<int>& missingSheets = {});

// What the readers of one import share.
struct TXlsxImportState {
    TXlsxImportState(TWorkbookReader& workbook, TScheduleInput& input)
        : Workbook(workbook), Input(input) {}
    TWorkbookReader& Workbook;
    TScheduleInput& Input;
    TNameTable Classes;
    TNameTable Subjects;
    TNameTable Teachers;
    TNameTable Rooms;
    QStringList Errors;
    bool RoomsSeen = false;
    // The caption rows of the needed sheets missing under every language's name.
    QList<int> MissingSheets;
};

// In calling order. Each finds its sheet by name (without regard to case) and
// raises EWorkbookRead when the sheet's part turns out damaged. One that reads on to
// the last row of its range (1001, or 5001 for loads) adds a line saying how many
// rows past it hold something and were not read.
void ReadClasses(TXlsxImportState& state);
void ReadSubjects(TXlsxImportState& state);
void ReadTeachers(TXlsxImportState& state);
void ReadRooms(TXlsxImportState& state);
void ReadLoads(TXlsxImportState& state);
void ReadRoomRequirements(TXlsxImportState& state);

// Writes the template workbook: the six sheets with their headers and a small
// sample school, "Classes" active. Raises EWorkbook when the file cannot be written.
void ExportXlsxTemplate(const QString& fileName);

// Replaces the project's input by the workbook's data; the error lines in the
// order they arose, empty when all went well. Nothing happens for a nil project.
// A workbook that cannot be read, or any other failure (memory included), gives
// the single line "Fayl açılmadı: ..." and changes neither the input nor the
// modified state. A workbook that lacks a needed sheet (another program's file, say),
// or whose classes, subjects, teachers or loads come to nothing, changes nothing
// either: its lines end with the one that says so.
void ImportFromXlsx(TKorvane_Project* project, const QString& fileName, QStringList& errors);

}  // namespace korvane
