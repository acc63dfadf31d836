#pragma once
// The timetable as XLSX workbooks: one workbook with an overview of all classes side
// by side, all classes one below the other, one sheet per class and one per
// teacher; or a folder with one workbook per such sheet. Every sheet is laid out from
// a temporary grid sheet rebuilt for one class or teacher, so that the lesson texts
// and colours are those of the screen. Every week of the cycle is exported: with
// more than one, the weeks follow one another, each under a "Week N" band, and a
// title counts the hours of the whole cycle. A cell that two lessons share (a
// double booking) lists both in the conflict colour. Every sheet of day columns
// (the master sheet and each class's and teacher's) is laid out on its printed
// pages as it is written (LayOutPrintedRows): a master-sheet class that does not fit
// on what is left of a page starts the next one; a class or teacher taller than a
// page is cut instead, before a week or, in a week taller than a page, before an
// hour, never leaving an hour alone on either side: each band after the first then
// names whose it is ("5a — Week 2"), and a page that goes on inside a week begins
// with such a band ("Class 5a" in a cycle of one week) over the day header, so
// that no printed page shows hours without saying whose, which week and which day.
// The all-schedules sheet is paged by days (LayOutOverviewRows): every page after
// the first begins at a day (or, in a day taller than a page, an hour) under the
// class names repeated as print titles, each hour beside its day's label. A sheet
// that fits one page has neither breaks nor print titles. The project is only read.
//
// Rows and columns are the workbook's, counted from 0 (row 0, column 0 is A1).
// A file that cannot be written raises EWorkbook (platform/Workbook.h).

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "document/KorvaneClasses.h"
#include "document/KorvaneGridSheet.h"
#include "engine/UnitVyTableTypes.h"
#include "platform/Workbook.h"

namespace korvane {

// One workbook of every sheet, the all-schedules sheet active. Nothing happens
// without a project or a result.
void ExportProjectToXlsx(const TKorvane_Project* project, const QString& fileName);
// One workbook per sheet in folder, which is made with its missing parents. Nothing
// happens, and no folder is made, without a project or a result. The workbooks
// saved before a failure stay.
void ExportProjectToXlsxFolder(const TKorvane_Project* project, const QString& folder);

using TSheetWriter = std::function<void(TWorkbook&)>;
// Runs build on a new workbook, drops "Sheet1" when build added a sheet, and saves
// it as folder (ending in a path delimiter) + SanitizeFileName(name) + ".xlsx". A
// file name this export wrote already (in written, compared exactly) gets " (2)",
// " (3)"... before ".xlsx". Returns the path written and adds the file name to
// written.
QString SaveSheetWorkbook(const TSheetWriter& build, const QString& folder, const QString& name,
                          std::set<QString>& written);

// The sheet writers; each adds at most one sheet.
void WriteAllSchedulesSheet(TWorkbook& workbook, const TKorvane_Project& project);
void WriteMasterScheduleSheet(TWorkbook& workbook, const TKorvane_Project& project);
void WriteEntityScheduleSheet(TWorkbook& workbook, const TKorvane_Project& project,
                              const QString& sheetName, const QString& entityLabel,
                              TGridPerspective perspective, std::int32_t entityID, TWeekDays days,
                              std::int32_t shiftFilter);

// Distinct (day, hour) cells of the sheet's lessons in the week.
std::int32_t CountBusySlots(const TKorvane_GridSheet& sheet, std::int32_t week);
// Monday to Sunday.
std::vector<TWeekDay> WeekDaysToArray(TWeekDays days);
// By the project's ScheduleSortBy: by ID, or by name compared by UTF-16 code unit
// with only ASCII a-z folded to capitals (a prefix first); equal names by ID.
std::vector<TClassInfo> SortedClasses(const TKorvane_Project& project);
std::vector<TTeacherInfo> SortedTeachers(const TKorvane_Project& project);

// A name the format takes for a sheet: none of /\?*[]: or a control character
// ("_" instead), trimmed, "Sheet" for nothing, at most 31 characters (a surrogate
// pair is never split), no apostrophe at either end, and "History" as "History_".
QString SanitizeSheetName(const QString& text);
// SanitizeSheetName(text), or with " (2)", " (3)"... when the workbook has a sheet
// of that name without regard to case; the base is shortened so that the suffix
// fits the 31 characters.
QString UniqueSheetName(const TWorkbook& workbook, const QString& text);
// Trimmed, none of \/:*?"<>| or a control character ("_" instead), "Sheet" for
// nothing, at most 80 characters.
QString SanitizeFileName(const QString& text);
// "HH:MM" at which lesson n (from 0) of the day starts; a break missing from the
// project's list counts 10 minutes.
QString LessonStartTimeText(const TKorvane_Project& project, std::int32_t lesson);
// The lesson's lines joined by CR LF: subject; the class (on a teacher's sheet, an
// empty line for an unknown class) or the teachers, when any; the room, when any.
QString CardCellText(const TKorvane_Project& project, const TKorvane_AtomCard& card,
                     bool showClassName);
// Landscape A4, one page wide, margins 0.4" (header and footer 0.2"), the
// project's name left in the header, the sheet's name in its centre, "page / pages"
// in the footer's centre.
void ApplySheetPrintSetup(TWorksheet& sheet, const TKorvane_Project& project);

// ---------------------------------------------------------------- printed pages
// Which rows of a sheet go on which printed page. A sheet is laid out as blocks
// one below the other under its title: the master sheet's classes, each under a
// title row of its own, or the one class or teacher of its own sheet.
struct TPrintBlock {
    bool Titled = false;                  // a title row of its own above its weeks
    std::vector<std::int32_t> WeekHours;  // the hour rows of each week of the cycle
};

enum class TPrintRowKind {
    Title,       // the block's title
    WeekBand,    // "Week N", when the block has several weeks
    NamingBand,  // names the block (and, with several weeks, the week) on a later page
    DayHeader,
    Hour,
    Spacer,  // between two blocks
};

struct TPrintRow {
    TPrintRowKind Kind = TPrintRowKind::Hour;
    std::int32_t Block = 0;
    std::int32_t Week = 0;
    std::int32_t Hour = 0;    // of an hour row: the hour of the day, from 0
    bool StartsPage = false;  // a page break before it
    bool operator==(const TPrintRow&) const = default;
};

// The rows of the blocks from just below the sheet's title (titleHeight pixels
// with its gap) on pages pageHeight pixels high. A block that does not fit on what
// is left of a page starts the next. One taller than a page, or the first when it
// does not fit beside the sheet's title (which is never left alone on a page), is
// cut instead: before a week that fits a page, or before an hour, keeping at least
// two hour rows of the week on each side of the cut; every page it goes on to
// begins with a band naming it over the day header.
std::vector<TPrintRow> LayOutPrintedRows(const std::vector<TPrintBlock>& blocks, double pageHeight,
                                         double titleHeight);

// Which rows of the all-schedules sheet go on which printed page: below the sheet's
// title and class names (firstHeading pixels) on pages pageHeight pixels high,
// each later page headed by the class names again (pageHeading pixels). The hours
// of each day of each week follow in order; a page starts at a day: a day that does
// not fit on what is left of a page starts the next, and only a day taller than a
// page is cut, before an hour, keeping at least two of its hours on each side. In
// a cycle of several weeks each week begins under its band, and so does every
// page that starts inside a week.
struct TOverviewRow {
    bool Band = false;  // the band of the week, else an hour row
    std::int32_t Week = 0;
    std::int32_t Day = 0;   // of an hour row: the day's index among the sheet's days
    std::int32_t Hour = 0;  // of an hour row: from 0, of the hours shown
    bool StartsPage = false;
    bool operator==(const TOverviewRow&) const = default;
};

std::vector<TOverviewRow> LayOutOverviewRows(std::int32_t weeks, std::int32_t days,
                                             std::int32_t hours, double pageHeight,
                                             double firstHeading, double pageHeading);

// The three cell styles of the export, and the plain grid cell.
void WriteTitleCell(TWorksheet& sheet, std::int32_t row, std::int32_t column, const QString& text);
void WriteHeaderCell(TWorksheet& sheet, std::int32_t row, std::int32_t column, const QString& text);
void WriteCardCell(TWorksheet& sheet, std::int32_t row, std::int32_t column, const QString& text,
                   TColor fill, double fontSize);
void SetThinBorders(TWorksheet& sheet, std::int32_t row, std::int32_t column);

}  // namespace korvane
