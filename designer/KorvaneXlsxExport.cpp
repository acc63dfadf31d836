/*
 * Writes a project's timetable into spreadsheet workbooks: an overview sheet with a column per
 * class, a master sheet of every class one below the other, and a sheet per class and per teacher,
 * either in one workbook or each in its own workbook in a folder. Each schedule is read from
 * temporary grid sheets, one per week of the cycle, whose atom cards go into cells by day and
 * hour. Before any cell is written, LayOutPrintedRows or LayOutOverviewRows walks the rows through
 * TPrintedPages, which tracks how much of a printed page is used. The page height comes from the
 * column widths, so widths must be set first. The writers then put each planned row on the next
 * sheet row and record a row break wherever a planned page starts.
 */
#include "designer/KorvaneXlsxExport.h"

#include <QDir>
#include <algorithm>
#include <map>
#include <memory>

#include "document/KorvaneUtils.h"
#include "document/UnitTranslate.h"

namespace korvane {

namespace {

// Arguments of TextOf that give the captions used in titles, bands, labels and sheet names.
constexpr int kRowTeacher = 40;
constexpr int kRowClass = 42;
constexpr int kRowHoursPerCycle = 43;
constexpr int kRowWeek = 102;
constexpr int kRowMasterSchedule = 188;
constexpr int kRowAllSchedules = 189;

// Sheet names are cut to this many code units, the spreadsheet format's limit; file names to
// kMaxFileName.
constexpr int kMaxSheetName = 31;
constexpr int kMaxFileName = 80;
// Used by LessonStartTimeText for every earlier lesson that has no entry in the project's break
// durations.
constexpr int kMissingBreakMinutes = 10;
// The header's left section must leave room for "&L" and "&C&A" within the
// format's 255 characters.
constexpr int kMaxHeaderLeft = 255 - 6;

// Fill colours of title cells and of header cells.
constexpr TColor kTitleFill = 0xC8B898;
constexpr TColor kHeaderFill = 0xF0E0D0;
// Row heights in the sheet's pixels; PrintRowHeight and the page planners use the same values, so
// the planned pages match the rows as written.
constexpr int kTitleHeight = 36;
constexpr int kGapHeight = 8;
constexpr int kHeaderHeight = 28;
constexpr int kHourHeight = 60;
constexpr int kSpacerHeight = 14;
// Card font on the master and entity sheets; the overview's narrower class columns use
// kOverviewCardFontSize.
constexpr double kCardFontSize = 9;
// The printed page of ApplySheetPrintSetup: A4 landscape within its margins, in
// inches; and a little room for the rounding of the programs that print.
constexpr double kPrintWidthInches = 11.69 - 2 * 0.4;
constexpr double kPrintHeightInches = 8.27 - 2 * 0.4;
// Shrinks each planned page slightly below the printed one; at scale 1 a page is 7.47 in × 96 =
// 717.12 px × 0.97 ≈ 695.6 px.
constexpr double kPrintSlack = 0.97;
constexpr int kPixelsPerInch = 96;
constexpr double kOverviewCardFontSize = 8;

// Separates the lines inside one cell; CardLineText splits card text on it.
const QString kCrLf = QStringLiteral("\r\n");

// An unnamed project falls back to a fixed name, so titles and the header never start empty.
QString ProjectTitleName(const TKorvane_Project& project) {
    return project.Name().isEmpty() ? QStringLiteral("Korvane") : project.Name();
}

// "Project – caption", joined by an en dash.
QString DashTitle(const TKorvane_Project& project, const QString& caption) {
    return QStringLiteral("%1 \u2013 %2").arg(ProjectTitleName(project), caption);
}

// Every code unit up to and including the space counts as blank, so control characters are trimmed
// as well.
bool IsBlank(QChar c) {
    return c.unicode() <= 0x20;
}

// Trims blanks at both ends only, e.g. "  5 a\t" becomes "5 a"; an all-blank text gives an empty
// string.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

// Every control character below 0x20 and every character of bad becomes '_', so the length never
// changes.
QString ReplaceChars(const QString& text, const QString& bad) {
    QString result = text;
    for (QChar& c : result)
        if (c.unicode() < 0x20 || bad.contains(c)) c = u'_';
    return result;
}

// Hours and first hour of a shift, or of the whole day outside 1..ShiftCount.
struct THourRange {
    std::int32_t Hours = 0;
    std::int32_t Offset = 0;
};

// Shift 0 or any shift outside 1..ShiftCount gives the whole day from hour 0; the kMaxShifts check
// keeps the index inside ShiftHours. Shift 2 gives ShiftHours[1] hours starting at ShiftStart(1).
THourRange ShiftHourRange(const TSolverOptions& options, std::int32_t shift) {
    if (shift >= 1 && shift <= options.ShiftCount && shift <= kMaxShifts)
        return {options.ShiftHours[shift - 1], options.ShiftStart(shift - 1)};
    return {options.HoursPerDay, 0};
}

std::int32_t CycleWeeks(const TKorvane_Project& project) {
    // WeeksInCycle is clamped to 1..kMaxWeeksInCycle, so there is always at least one week sheet.
    return std::clamp(project.Input().Options().WeeksInCycle(), 1, kMaxWeeksInCycle);
}

// A grid sheet of one week for one class or teacher, built as the project builds
// its own sheets.
std::unique_ptr<TKorvane_GridSheet> TemporarySheet(const TKorvane_Project& project, TWeekDays days,
                                                   TGridPerspective perspective,
                                                   std::int32_t entityID, std::int32_t shiftFilter,
                                                   std::int32_t week) {
    // An empty list outlives the call, so the reference passed without a result stays valid.
    static const std::vector<TAtomLesson> kNoAtoms;
    const TScheduleInput& input = project.Input();
    const TSolverOptions& options = input.Options();
    auto sheet = std::make_unique<TKorvane_GridSheet>();
    sheet->SetStyle(project.GridStyle());
    sheet->SetWeekIndex(week);
    // Only the filtered shift's hours are shown; a shift filter of 0 shows the whole day.
    sheet->SetHoursPerDay(ShiftHourRange(options, shiftFilter).Hours);
    sheet->SetWorkingDays(days);
    sheet->SetStartTimeMinutes(project.StartTimeMinutes());
    sheet->SetLessonDurationMin(project.LessonDurationMin());
    sheet->SetBreakDurations(project.BreakDurations());
    sheet->SetShiftCount(options.ShiftCount);
    for (std::int32_t i = 0; i < kMaxShifts; ++i) sheet->SetShiftHours(i, options.ShiftHours[i]);
    const TScheduleResult* result = project.Result();
    // Builds the cards of this one entity for the given week; without a result the schedule is
    // null and the sheet has no cards.
    sheet->RebuildFromResult(input, result ? &result->Schedule() : nullptr,
                             result ? result->Atoms() : kNoAtoms, week, perspective, {entityID},
                             gsByID, shiftFilter);
    return sheet;
}

using TWeekSheets = std::vector<std::unique_ptr<TKorvane_GridSheet>>;

// One temporary sheet per week of the cycle.
TWeekSheets CycleSheets(const TKorvane_Project& project, TWeekDays days,
                        TGridPerspective perspective, std::int32_t entityID,
                        std::int32_t shiftFilter) {
    TWeekSheets sheets;
    // Sheet w holds week w, so a sheet's index in the list equals its WeekIndex.
    for (std::int32_t w = 0; w < CycleWeeks(project); ++w)
        sheets.push_back(TemporarySheet(project, days, perspective, entityID, shiftFilter, w));
    return sheets;
}

// Sums the distinct busy day and hour slots of each week; a double booking counts as one slot.
std::int32_t CountCycleSlots(const TWeekSheets& sheets) {
    std::int32_t count = 0;
    for (const auto& sheet : sheets) count += CountBusySlots(*sheet, sheet->WeekIndex());
    return count;
}

// A shift filter of 0 keeps every class; otherwise only classes of that shift stay, in sorted
// order.
std::vector<TClassInfo> ClassesOfShiftFilter(const TKorvane_Project& project) {
    std::vector<TClassInfo> classes = SortedClasses(project);
    const std::int32_t shift = project.ShiftFilter();
    if (shift != 0)
        std::erase_if(classes, [shift](const TClassInfo& c) { return c.Shift != shift; });
    return classes;
}

std::int32_t DayIndex(const std::vector<TWeekDay>& days, TWeekDay day) {
    const auto it = std::find(days.begin(), days.end(), day);
    // -1 for a day that is not shown; callers skip cards on such days.
    return it == days.end() ? -1 : static_cast<std::int32_t>(it - days.begin());
}

QString HourLabel(const TKorvane_Project& project, std::int32_t lesson) {
    // One-based lesson number above its start time; with a start of 480 minutes, lesson 0 reads
    // "1", a line break, "08:00".
    return QString::number(lesson + 1) + kCrLf + LessonStartTimeText(project, lesson);
}

// ASCII a-z folded to capitals, every other code unit as it is.
char16_t FoldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// Compares code units after folding ASCII letters only, so "abc" sorts before "ABD", and a prefix
// sorts first, so "ab" before "abc"; non-ASCII letters of different case stay unequal.
bool NameLess(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = FoldAscii(a[i].unicode());
        const char16_t y = FoldAscii(b[i].unicode());
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

template <typename TInfo>
void SortByProjectOrder(std::vector<TInfo>& items, TGridSortOrder order) {
    // By name, names equal after folding fall through to the ID; with any other order the ID alone
    // decides, which keeps the sort a strict weak order.
    std::sort(items.begin(), items.end(), [order](const TInfo& a, const TInfo& b) {
        if (order == gsByName) {
            const QString na = QString::fromStdString(a.Name);
            const QString nb = QString::fromStdString(b.Name);
            if (NameLess(na, nb)) return true;
            if (NameLess(nb, na)) return false;
        }
        return a.ID < b.ID;
    });
}

// Row 0 is the title, row 1 an empty gap; blocks and headers start at row 2.
void SetTitleRows(TWorksheet& sheet) {
    sheet.SetRowHeight(0, kTitleHeight);
    sheet.SetRowHeight(1, kGapHeight);
}

// Black text centred both ways with thin borders on every side; callers add the fill.
TCellStyle BoxStyle(const QString& font, double size, bool bold, bool wrap) {
    TCellStyle style;
    style.FontName = font;
    style.FontSize = size;
    style.Bold = bold;
    style.SetFontColor(clBlack);
    style.HorzAlign = TCellHorzAlign::Center;
    style.VertAlign = TCellVertAlign::Center;
    style.WordWrap = wrap;
    style.SetAllBorders(TCellBorder::Thin);
    return style;
}

void WriteStyledCell(TWorksheet& sheet, std::int32_t row, std::int32_t column, const QString& text,
                     const TCellStyle& style) {
    // Replaces the cell's whole style, so any earlier borders or fill on that cell are lost.
    TWorkbookCell& cell = sheet.CreateCell(row, column);
    cell.SetText(text);
    cell.Style() = style;
}

// The project name as the header's left section: ampersands doubled, and cut so
// that the whole header stays within the format's limit.
QString HeaderLeftSection(const TKorvane_Project& project) {
    // Tries lengths from the full name downwards; escaping can lengthen the text, so the first
    // escaped prefix within kMaxHeaderLeft wins, and an empty section results only if none fits.
    const QString name = ProjectTitleName(project);
    for (qsizetype length = name.size(); length > 0; --length) {
        const QString prefix = TKorvaneUtils::CutUnits(name, length);
        if (prefix.size() != length) continue;  // would split a surrogate pair
        const QString escaped = EscapeHeaderFooterText(prefix);
        if (escaped.size() <= kMaxHeaderLeft) return escaped;
    }
    return {};
}

// The lessons of a sheet by the cell they are written to, in card order.
using TCellLessons = std::map<TCellPos, std::vector<const TKorvane_AtomCard*>>;

// A lesson on one line, for a cell that holds more than one.
QString CardLineText(const TKorvane_Project& project, const TKorvane_AtomCard& card,
                     bool showClassName) {
    // Empty lines are dropped before joining, so a card with no teacher or room has no doubled
    // separator.
    QStringList parts = CardCellText(project, card, showClassName).split(kCrLf);
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u00B7 "));
}

// A cell of one lesson as the lesson's card; a cell of several (a double booking)
// lists them one per line in white on the conflict colour, so that none is hidden.
void WriteLessonCells(TWorksheet& view, const TKorvane_Project& project,
                      const TCellLessons& lessons, bool showClassName, double fontSize) {
    // The map is ordered by cell position, and each cell's cards keep the order they were added.
    for (const auto& [pos, cards] : lessons) {
        if (cards.size() == 1) {
            WriteCardCell(view, pos.Row, pos.Column,
                          CardCellText(project, *cards.front(), showClassName),
                          cards.front()->BackgroundColor(), fontSize);
            continue;
        }
        QStringList lines;
        for (const TKorvane_AtomCard* card : cards)
            lines << CardLineText(project, *card, showClassName);
        WriteCardCell(view, pos.Row, pos.Column, lines.join(kCrLf), kConflictMarkColor, fontSize);
        view.CreateCell(pos.Row, pos.Column).Style().SetFontColor(clWhite);  // legible on the mark
    }
}

// Week numbers are shown one-based: week 0 reads as the caption followed by "1".
QString WeekBandText(std::int32_t week) {
    return TextOf(kRowWeek) + u' ' + QString::number(week + 1);
}

// A header band over columns A to lastColumn.
void WriteBand(TWorksheet& view, std::int32_t row, std::int32_t lastColumn, const QString& text) {
    WriteHeaderCell(view, row, 0, text);
    // Merging is skipped when the band spans column A alone.
    if (lastColumn > 0) view.MergeCells({row, 0, row, lastColumn});
    view.SetRowHeight(row, kHeaderHeight);
}

// The band above a week's rows when the cycle has more than one week.
void WriteWeekBand(TWorksheet& view, std::int32_t row, std::int32_t lastColumn,
                   std::int32_t week) {
    WriteBand(view, row, lastColumn, WeekBandText(week));
}

// The sheet row of each shown hour of each day of one week of the all-schedules
// sheet, by day and hour.
using TDayRows = std::vector<std::vector<std::int32_t>>;

void WriteOverviewClassColumn(TWorksheet& view, const TKorvane_Project& project,
                              const TClassInfo& cls, std::int32_t column,
                              const std::vector<TWeekDay>& days, THourRange range,
                              std::int32_t week, const TDayRows& rows) {
    // Built over the union of working days and in the class's own shift, so every shown day has a
    // column position.
    const auto sheet = TemporarySheet(project, project.Input().UnionWorkingDays(), gpClass,
                                      cls.ID, cls.Shift, week);
    TCellLessons lessons;
    for (const auto& card : sheet->AtomCards()) {
        // Cards of another week, a day not shown, or an hour outside the filtered range are left
        // out; rows[d] has exactly range.Hours entries because each laid-out day has that many
        // hour rows.
        if (card->Slot().Week != week) continue;
        const std::int32_t d = DayIndex(days, card->Slot().Day);
        const std::int32_t r = card->Slot().Hour - range.Offset;
        if (d < 0 || r < 0 || r >= range.Hours) continue;
        lessons[{rows[d][r], column}].push_back(card.get());
    }
    WriteLessonCells(view, project, lessons, false, kOverviewCardFontSize);
}

// An hour row of the all-schedules sheet: its label and its empty class cells.
void WriteOverviewHourRow(TWorksheet& view, const TKorvane_Project& project, std::int32_t row,
                          std::int32_t lesson, std::int32_t classCount) {
    // The hour label goes in column 1; class columns start at 2 and get borders only, and
    // WriteOverviewClassColumn later writes lessons over them.
    WriteHeaderCell(view, row, 1, HourLabel(project, lesson));
    view.SetRowHeight(row, kHourHeight);
    for (std::int32_t c = 0; c < classCount; ++c) SetThinBorders(view, row, 2 + c);
}

// The label of a day beside its hour rows first..last of one page.
void WriteOverviewDayLabel(TWorksheet& view, TWeekDay day, std::int32_t first,
                           std::int32_t last) {
    WriteHeaderCell(view, first, 0, DayShortName(day));
    // A run of one row needs no merge.
    if (last > first) view.MergeCells({first, 0, last, 0});
}

// The height of a printed page in the sheet's pixels, the sheet scaled to fit its
// width on one page (never enlarged).
double PrintedPageHeight(const TWorksheet& sheet, std::int32_t lastColumn) {
    double width = 0;
    // Negative widths count as zero; with no width at all the scale stays 1.
    for (std::int32_t c = 0; c <= lastColumn; ++c) width += std::max(sheet.ColumnWidth(c), 0);
    // For columns 1500 px wide, the printable 10.89 in × 96 = 1045.44 px gives a scale of about
    // 0.697, so a page holds 717.12 / 0.697 × 0.97 ≈ 998 px of rows.
    const double scale = width > 0 ? std::min(1.0, kPrintWidthInches * kPixelsPerInch / width) : 1.0;
    return kPrintHeightInches * kPixelsPerInch / scale * kPrintSlack;
}

// Where the printed pages of a sheet break, followed row by row as the rows are
// laid out (heights in the sheet's pixels). At first the page holds the sheet's
// title alone, which is never left alone on a page.
class TPrintedPages {
  public:
    // The first page starts with titleHeight already used and is marked as holding the title
    // alone.
    TPrintedPages(double pageHeight, double titleHeight)
        : fPageHeight(pageHeight), fUsed(titleHeight) {}

    double PageHeight() const { return fPageHeight; }
    bool Fits(double height) const { return fUsed + height <= fPageHeight; }
    // Whether a break here leaves something on the page besides the title.
    bool CanBreak() const { return fUsed > 0 && !fTitleAlone; }
    // Only the used height is reset; since fUsed becomes 0, CanBreak is false until a row is
    // placed, so two breaks never follow each other.
    void Break() { fUsed = 0; }
    // A row that does not fit starts a page of its own accord.
    void Place(double height) {
        // With 650 of 695.6 px used, a 60 px hour gives 60 px used on the next page.
        fUsed = fUsed + height > fPageHeight ? height : fUsed + height;
        fTitleAlone = false;
    }

  private:
    double fPageHeight;
    double fUsed;
    bool fTitleAlone = true;
};

int PrintRowHeight(TPrintRowKind kind) {
    // Bands and day headers share the header height; the same value is set as the row height when
    // the row is written.
    switch (kind) {
        case TPrintRowKind::Title:
            return kTitleHeight;
        case TPrintRowKind::Hour:
            return kHourHeight;
        case TPrintRowKind::Spacer:
            return kSpacerHeight;
        case TPrintRowKind::WeekBand:
        case TPrintRowKind::NamingBand:
        case TPrintRowKind::DayHeader:
            break;
    }
    return kHeaderHeight;
}

// Fewer hour rows than this on either side of a cut would leave a page that holds
// an hour or two of a week, which a planner reads as a stray.
constexpr std::int32_t kMinHoursBesideCut = 2;

// Whether a week or day taller than a page goes on on the next page before an hour,
// with rest of its hours left from that one on and onPage of them on this page:
// when the hour does not fit, or when the last two would not both fit and one of
// them would be left alone on the next page.
bool CutsBeforeHour(const TPrintedPages& pages, std::int32_t rest, std::int32_t onPage) {
    // For example, with two hours left, three already on this page and room for one more but not
    // two, the cut comes now, so the last two hours stay together; with onPage 1 no cut is made,
    // so this page keeps at least two hours.
    if (!pages.Fits(kHourHeight)) return true;
    return rest == kMinHoursBesideCut && onPage >= kMinHoursBesideCut &&
           !pages.Fits(static_cast<double>(kHourHeight) * rest);
}

// The rows of a sheet's blocks as LayOutPrintedRows lays them out.
class TPrintLayout {
  public:
    // Wraps one TPrintedPages for the whole sheet; blocks are fed in order by LayOutPrintedRows.
    TPrintLayout(double pageHeight, double titleHeight) : fPages(pageHeight, titleHeight) {}

    void AddBlock(const TPrintBlock& block, bool last) {
        fBlock = &block;
        // A titled block of two weeks with 8 hours each is 36 + 2 × (28 + 28 + 8 × 60) = 1108 px.
        double height = block.Titled ? kTitleHeight : 0;
        for (const std::int32_t hours : block.WeekHours) height += WeekHeight(hours);
        // A block that fits here, or that fits a fresh page when a break is allowed, stays whole;
        // only a block taller than a page is cut.
        if (fPages.Fits(height) || (fPages.CanBreak() && height <= fPages.PageHeight())) {
            if (!fPages.Fits(height)) Break();
            AddWholeBlock();
        } else {
            AddCutBlock();
        }
        // No spacer follows the last block.
        if (!last) {
            // A spacer that does not fit begins the next page itself, so that the
            // block after it is laid out on the page it is printed on.
            if (!fPages.Fits(kSpacerHeight) && fPages.CanBreak()) Break();
            Add(TPrintRowKind::Spacer);
        }
        ++fBlockIndex;
    }

    // Moves the rows out, so it is called once, after every block.
    std::vector<TPrintRow> TakeRows() { return std::move(fRows); }

  private:
    // Week bands are written only for a cycle of more than one week.
    bool WeekBands() const { return fBlock->WeekHours.size() > 1; }

    double WeekHeadingHeight() const { return (WeekBands() ? kHeaderHeight : 0) + kHeaderHeight; }

    // A week under its band (when there are several) and day header.
    double WeekHeight(std::int32_t hours) const {
        // Negative hour counts are taken as no hours.
        return WeekHeadingHeight() + static_cast<double>(kHourHeight) * std::max(hours, 0);
    }

    void Add(TPrintRowKind kind, std::int32_t week = 0, std::int32_t hour = 0) {
        // The row carries the pending break, so only the first row after Break starts a page; a
        // row that wraps in Place starts no planned break.
        fRows.push_back({kind, fBlockIndex, week, hour, fBreakPending});
        fBreakPending = false;
        fPages.Place(PrintRowHeight(kind));
    }

    void Break() {
        fPages.Break();
        fBreakPending = true;
    }

    void AddWholeBlock() {
        // Order of a whole block: title, then for each week its band, day header and hours.
        if (fBlock->Titled) Add(TPrintRowKind::Title);
        for (std::size_t w = 0; w < fBlock->WeekHours.size(); ++w) {
            const auto week = static_cast<std::int32_t>(w);
            if (WeekBands()) Add(TPrintRowKind::WeekBand, week);
            Add(TPrintRowKind::DayHeader, week);
            for (std::int32_t i = 0; i < fBlock->WeekHours[w]; ++i)
                Add(TPrintRowKind::Hour, week, i);
        }
    }

    void AddCutBlock() {
        for (std::size_t w = 0; w < fBlock->WeekHours.size(); ++w) {
            const auto week = static_cast<std::int32_t>(w);
            const std::int32_t hours = fBlock->WeekHours[w];
            // Only the first week carries the block's title.
            const double title = w == 0 && fBlock->Titled ? kTitleHeight : 0;
            const double part = title + WeekHeight(hours);
            // A week that fits a page is kept whole; one that does not keeps at least
            // its first hours with its heading.
            const double first =
                title + WeekHeadingHeight() +
                static_cast<double>(kHourHeight) * std::min(hours, kMinHoursBesideCut);
            // Whole when the week fits here or on a fresh page; otherwise only the title, heading
            // and at most two hours have to fit before it starts.
            const bool whole = fPages.Fits(part) || part <= fPages.PageHeight();
            if (!fPages.Fits(whole ? part : first) && fPages.CanBreak()) Break();
            if (title > 0) Add(TPrintRowKind::Title);
            if (WeekBands())
                Add(w == 0 ? TPrintRowKind::WeekBand : TPrintRowKind::NamingBand, week);
            Add(TPrintRowKind::DayHeader, week);
            std::int32_t onPage = 0;
            for (std::int32_t i = 0; i < hours; ++i) {
                if (CutsBeforeHour(fPages, hours - i, onPage) && fPages.CanBreak()) {
                    Break();
                    // After a cut inside a week, the new page repeats a naming band and the day
                    // header, so its hours are labelled.
                    Add(TPrintRowKind::NamingBand, week);
                    Add(TPrintRowKind::DayHeader, week);
                    onPage = 0;
                }
                Add(TPrintRowKind::Hour, week, i);
                ++onPage;
            }
        }
    }

    TPrintedPages fPages;
    const TPrintBlock* fBlock = nullptr;
    // Stored in each row so the writer can find the block it belongs to.
    std::int32_t fBlockIndex = 0;
    bool fBreakPending = false;
    std::vector<TPrintRow> fRows;
};

// The rows of the all-schedules sheet as LayOutOverviewRows lays them out.
class TOverviewLayout {
  public:
    // firstHeading is the space used on the first page (title, gap and class header); pageHeading
    // is the class header repeated on each later page.
    TOverviewLayout(std::int32_t weeks, std::int32_t hours, double pageHeight, double firstHeading,
                    double pageHeading)
        : fWeeks(weeks), fHours(hours), fPageHeading(pageHeading), fPages(pageHeight, firstHeading) {}

    void AddDay(std::int32_t week, std::int32_t day) {
        // The week band goes above day 0 of each week only when the cycle has several weeks.
        const bool band = fWeeks > 1 && day == 0;
        const double height = (band ? kHeaderHeight : 0) + static_cast<double>(kHourHeight) * fHours;
        // A day that does not fit begins a new page, but only when this page already holds hours,
        // so a page never ends with headings alone.
        if (!fPages.Fits(height) && fHoursOnPage > 0) Break(week, band);
        if (band) Add({true, week, day, 0});
        std::int32_t onPage = 0;
        for (std::int32_t i = 0; i < fHours; ++i) {
            // A cut is allowed only once the page holds an hour; CutsBeforeHour keeps the last two
            // hours of a day together where it can.
            if (fHoursOnPage > 0 && CutsBeforeHour(fPages, fHours - i, onPage)) {
                Break(week, false);
                onPage = 0;
            }
            Add({false, week, day, i});
            ++onPage;
        }
    }

    std::vector<TOverviewRow> TakeRows() { return std::move(fRows); }

  private:
    void Add(TOverviewRow row) {
        row.StartsPage = fBreakPending;
        fBreakPending = false;
        fPages.Place(row.Band ? kHeaderHeight : kHourHeight);
        // Bands are not counted, so fHoursOnPage tells whether the page holds any hour.
        if (!row.Band) ++fHoursOnPage;
        fRows.push_back(row);
    }

    // A new page under the repeated class names; inside a week of several, its
    // band says again which week it is.
    void Break(std::int32_t week, bool bandFollows) {
        // The repeated class header takes its height from the new page before any row is placed.
        fPages.Break();
        fPages.Place(fPageHeading);
        fBreakPending = true;
        fHoursOnPage = 0;
        // The repeated band is the row that starts the page; its Day and Hour fields are not read
        // for bands.
        if (fWeeks > 1 && !bandFollows) Add({true, week, 0, 0});
    }

    std::int32_t fWeeks;
    std::int32_t fHours;
    double fPageHeading;
    TPrintedPages fPages;
    std::int32_t fHoursOnPage = 0;
    bool fBreakPending = false;
    std::vector<TOverviewRow> fRows;
};

void WriteDayHeaderRow(TWorksheet& view, const std::vector<TWeekDay>& days, std::int32_t row,
                       std::int32_t leftColumn) {
    // The corner cell above the hour labels stays empty; day names follow to its right.
    WriteHeaderCell(view, row, leftColumn, QString());
    for (std::size_t k = 0; k < days.size(); ++k)
        WriteHeaderCell(view, row, leftColumn + 1 + static_cast<std::int32_t>(k), DayShortName(days[k]));
}

// Hour i of the sheet's day (its label, its lessons and its empty cells) in row
// hourRows[i].
void WriteHourRows(TWorksheet& view, const TKorvane_Project& project,
                   const TKorvane_GridSheet& sheet, const std::vector<std::int32_t>& hourRows,
                   std::int32_t leftColumn, bool showClassName) {
    // hourRows[i] is the sheet row of hour i; cards of hours past the last entry are dropped.
    const auto hours = static_cast<std::int32_t>(hourRows.size());
    const std::int32_t offset = sheet.HourOffset();
    const std::vector<TWeekDay> days = WeekDaysToArray(sheet.WorkingDays());
    const auto dayCount = static_cast<std::int32_t>(days.size());
    for (std::int32_t i = 0; i < hours; ++i)
        WriteHeaderCell(view, hourRows[i], leftColumn, HourLabel(project, offset + i));
    TCellLessons lessons;
    for (const auto& card : sheet.AtomCards()) {
        if (card->Slot().Week != sheet.WeekIndex()) continue;
        const std::int32_t k = DayIndex(days, card->Slot().Day);
        const std::int32_t r = card->Slot().Hour - offset;
        if (k < 0 || r < 0 || r >= hours) continue;
        // Day k goes in column leftColumn + 1 + k, the same column as its header.
        lessons[{hourRows[r], leftColumn + 1 + k}].push_back(card.get());
    }
    WriteLessonCells(view, project, lessons, showClassName, kCardFontSize);
    // Cells without a lesson still get borders, so the grid is closed.
    for (std::int32_t i = 0; i < hours; ++i)
        for (std::int32_t k = 0; k < dayCount; ++k)
            if (!lessons.contains({hourRows[i], leftColumn + 1 + k}))
                SetThinBorders(view, hourRows[i], leftColumn + 1 + k);
}

// One block of a sheet as it is written: a master-sheet class, or the class or
// teacher of its own sheet.
struct TSheetBlock {
    QString Title;  // the block's own title row; none when empty
    QString Label;  // names it on a later page of a cycle of one week ("Class 5a")
    QString Name;   // names it before the week on a later page ("5a — Week 2")
    // One sheet per week of the cycle; more than one turns on the week bands.
    TWeekSheets Sheets;
};

QString NamingBandText(const TSheetBlock& block, std::int32_t week) {
    // With one week the naming band holds the label; with several it is "Name — Week n".
    if (block.Sheets.size() < 2) return block.Label;
    return block.Name + QStringLiteral(" \u2014 ") + WeekBandText(week);
}

// The blocks one below the other from row 2 on, on the sheet's printed pages
// (LayOutPrintedRows), with a page break wherever a page starts; the pages are
// measured by the sheet's column widths, which are set first.
void WritePrintedBlocks(TWorksheet& view, const TKorvane_Project& project,
                        const std::vector<TSheetBlock>& blocks, std::int32_t lastColumn,
                        bool showClassName) {
    std::vector<TPrintBlock> plan;
    for (const TSheetBlock& block : blocks) {
        TPrintBlock& planned = plan.emplace_back();
        // A block with an empty title is laid out without a title row.
        planned.Titled = !block.Title.isEmpty();
        for (const auto& sheet : block.Sheets) planned.WeekHours.push_back(sheet->HoursPerDay());
    }
    // Sheet rows of each block's week by (block, week), in hour order, filled as rows are placed
    // and read once all rows exist.
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> hourRows;
    std::vector<std::int32_t> breaks;
    // Row 2 is the first row below the title and the gap.
    std::int32_t r = 2;
    for (const TPrintRow& row :
         LayOutPrintedRows(plan, PrintedPageHeight(view, lastColumn), kTitleHeight + kGapHeight)) {
        if (row.StartsPage) breaks.push_back(r);
        const TSheetBlock& block = blocks[static_cast<std::size_t>(row.Block)];
        switch (row.Kind) {
            case TPrintRowKind::Title:
                WriteTitleCell(view, r, 0, block.Title);
                view.MergeCells({r, 0, r, lastColumn});
                break;
            case TPrintRowKind::WeekBand:
                WriteWeekBand(view, r, lastColumn, row.Week);
                break;
            case TPrintRowKind::NamingBand:
                WriteBand(view, r, lastColumn, NamingBandText(block, row.Week));
                break;
            case TPrintRowKind::DayHeader:
                WriteDayHeaderRow(view, WeekDaysToArray(block.Sheets[row.Week]->WorkingDays()), r,
                                  0);
                break;
            case TPrintRowKind::Hour:
                hourRows[{row.Block, row.Week}].push_back(r);
                break;
            case TPrintRowKind::Spacer:
                break;
        }
        // Every row gets the height the planner measured it with, spacers included.
        view.SetRowHeight(r++, PrintRowHeight(row.Kind));
    }
    for (const auto& [week, rows] : hourRows)
        WriteHourRows(view, project, *blocks[week.first].Sheets[week.second], rows, 0,
                      showClassName);
    view.SetRowBreaks(std::move(breaks));
}

// The title of a sheet of day columns over column A and its days, and the widths
// of those columns.
void WriteDaySheetTitle(TWorksheet& view, const QString& title, std::int32_t dayCount) {
    // The title is merged over column A and the day columns, which are then sized; this has to
    // happen before WritePrintedBlocks measures the page by those widths.
    WriteTitleCell(view, 0, 0, title);
    view.MergeCells({0, 0, 0, dayCount});
    SetTitleRows(view);
    view.SetColumnWidth(0, 70);
    for (std::int32_t k = 0; k < dayCount; ++k) view.SetColumnWidth(1 + k, 140);
}

// "name (n)", for example "Week (2)".
QString NumberedName(const QString& name, int n) {
    return QStringLiteral("%1 (%2)").arg(name).arg(n);
}

}  // namespace

// ---------------------------------------------------------------- cells

void WriteTitleCell(TWorksheet& sheet, std::int32_t row, std::int32_t column, const QString& text) {
    // Semibold 14 pt bold without wrapping, on the title fill.
    TCellStyle style = BoxStyle(QStringLiteral("Segoe UI Semibold"), 14, true, false);
    style.SetFill(kTitleFill);
    WriteStyledCell(sheet, row, column, text, style);
}

void WriteHeaderCell(TWorksheet& sheet, std::int32_t row, std::int32_t column,
                     const QString& text) {
    // Header cells wrap, so an hour label's two lines both show.
    TCellStyle style = BoxStyle(QStringLiteral("Segoe UI"), 10, true, true);
    style.SetFill(kHeaderFill);
    WriteStyledCell(sheet, row, column, text, style);
}

void WriteCardCell(TWorksheet& sheet, std::int32_t row, std::int32_t column, const QString& text,
                   TColor fill, double fontSize) {
    // Cards wrap in regular weight on the card's own fill.
    TCellStyle style = BoxStyle(QStringLiteral("Segoe UI"), fontSize, false, true);
    style.SetFill(fill);
    WriteStyledCell(sheet, row, column, text, style);
}

void SetThinBorders(TWorksheet& sheet, std::int32_t row, std::int32_t column) {
    // Sets borders only, leaving text and fill as they are.
    sheet.CreateCell(row, column).Style().SetAllBorders(TCellBorder::Thin);
}

// ---------------------------------------------------------------- helpers

std::int32_t CountBusySlots(const TKorvane_GridSheet& sheet, std::int32_t week) {
    // Distinct (day, hour) pairs of one week, so a double booking counts once.
    std::set<std::pair<int, std::int32_t>> busy;
    for (const auto& card : sheet.AtomCards())
        if (card->Slot().Week == week)
            busy.emplace(static_cast<int>(card->Slot().Day), card->Slot().Hour);
    return static_cast<std::int32_t>(busy.size());
}

std::vector<TWeekDay> WeekDaysToArray(TWeekDays days) {
    std::vector<TWeekDay> result;
    // Days come out in index order from 0 to kDaysPerWeek - 1, whatever order they were set in.
    for (int d = 0; d < kDaysPerWeek; ++d)
        if (days.Contains(static_cast<TWeekDay>(d))) result.push_back(static_cast<TWeekDay>(d));
    return result;
}

std::vector<TClassInfo> SortedClasses(const TKorvane_Project& project) {
    std::vector<TClassInfo> classes = project.Input().AllClasses();
    SortByProjectOrder(classes, project.ScheduleSortBy());
    return classes;
}

std::vector<TTeacherInfo> SortedTeachers(const TKorvane_Project& project) {
    std::vector<TTeacherInfo> teachers = project.Input().AllTeachers();
    SortByProjectOrder(teachers, project.ScheduleSortBy());
    return teachers;
}

// Characters the format forbids in sheet names become '_'; e.g. "  5/a " gives "5_a".
QString SanitizeSheetName(const QString& text) {
    QString name = TrimBlanks(ReplaceChars(text, QStringLiteral("/\\?*[]:")));
    // An empty result falls back to "Sheet".
    if (name.isEmpty()) name = QStringLiteral("Sheet");
    name = TKorvaneUtils::CutUnits(name, kMaxSheetName);
    // Apostrophes at either end are replaced, since sheet names may not start or end with one.
    if (name.startsWith(u'\'')) name[0] = u'_';
    if (name.endsWith(u'\'')) name[name.size() - 1] = u'_';
    // "History" in any case is reserved by the spreadsheet program, so a '_' is appended.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0) name += u'_';
    return name;
}

QString UniqueSheetName(const TWorkbook& workbook, const QString& text) {
    const QString base = SanitizeSheetName(text);
    QString name = base;
    // Tries " (2)", " (3)" and so on, cutting the base so the suffix still fits 31 units; "Week"
    // taken gives "Week (2)".
    for (int n = 2; workbook.FindSheet(name) != nullptr; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = TKorvaneUtils::CutUnits(base, kMaxSheetName - suffix.size()) + suffix;
    }
    return name;
}

QString SanitizeFileName(const QString& text) {
    // Trims first, then replaces characters that are not allowed in file names; empty gives
    // "Sheet", then cut to kMaxFileName.
    QString name = ReplaceChars(TrimBlanks(text), QStringLiteral("\\/:*?\"<>|"));
    if (name.isEmpty()) name = QStringLiteral("Sheet");
    return TKorvaneUtils::CutUnits(name, kMaxFileName);
}

QString LessonStartTimeText(const TKorvane_Project& project, std::int32_t lesson) {
    const std::vector<std::int32_t>& breaks = project.BreakDurations();
    std::int64_t minutes = project.StartTimeMinutes();
    // Adds one lesson and the break after it for each earlier lesson; start 480, duration 45,
    // breaks {5, 15}, lesson 2 gives 480 + 50 + 60 = 590, "09:50".
    for (std::int32_t i = 0; i < lesson; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        minutes += project.LessonDurationMin() +
                   (index < breaks.size() ? breaks[index] : kMissingBreakMinutes);
    }
    // Hours wrap past midnight modulo 24; the 64-bit sum keeps long lesson counts from
    // overflowing.
    return QString::asprintf("%.2d:%.2d", static_cast<int>((minutes / 60) % 24),
                             static_cast<int>(minutes % 60));
}

QString CardCellText(const TKorvane_Project& project, const TKorvane_AtomCard& card,
                     bool showClassName) {
    // Lines are the subject, then the class name on teacher sheets or the teachers otherwise, then
    // the room.
    QStringList lines{card.SubjectText()};
    if (showClassName) {
        TClassInfo cls;
        // A class that is not found leaves an empty line, which TrimBlanks removes only when it
        // ends the text.
        lines.append(project.Input().FindClass(card.ClassID(), cls)
                         ? QString::fromStdString(cls.Name)
                         : QString());
    } else {
        const QString teachers = card.TeacherTexts().join(QStringLiteral(", "));
        if (!teachers.isEmpty()) lines.append(teachers);
    }
    if (!card.RoomText().isEmpty()) lines.append(card.RoomText());
    return TrimBlanks(lines.join(kCrLf));
}

void ApplySheetPrintSetup(TWorksheet& sheet, const TKorvane_Project& project) {
    TWorksheetPrintSetup& print = sheet.PrintSetup();
    print.Landscape = true;
    print.PaperSize = 9;
    // One page wide and any number of pages tall, which PrintedPageHeight's scaling assumes.
    print.FitToPage = true;
    print.FitToWidth = 1;
    print.FitToHeight = 0;
    print.MarginsSet = true;
    // Margins of 0.4 in match those subtracted in kPrintWidthInches and kPrintHeightInches.
    print.MarginTop = print.MarginBottom = print.MarginLeft = print.MarginRight = 0.4;
    print.MarginHeader = print.MarginFooter = 0.2;
    print.HeaderLeft = HeaderLeftSection(project);
    // &A prints the sheet's name and &P / &N page number and page count, as spreadsheet headers
    // define them.
    print.HeaderCenter = QStringLiteral("&A");
    print.FooterCenter = QStringLiteral("&P / &N");
}

std::vector<TPrintRow> LayOutPrintedRows(const std::vector<TPrintBlock>& blocks, double pageHeight,
                                         double titleHeight) {
    TPrintLayout layout(pageHeight, titleHeight);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        layout.AddBlock(blocks[b], b + 1 == blocks.size());
    return layout.TakeRows();
}

std::vector<TOverviewRow> LayOutOverviewRows(std::int32_t weeks, std::int32_t days,
                                             std::int32_t hours, double pageHeight,
                                             double firstHeading, double pageHeading) {
    TOverviewLayout layout(weeks, hours, pageHeight, firstHeading, pageHeading);
    // Weeks, then days, each day getting exactly hours hour rows.
    for (std::int32_t w = 0; w < weeks; ++w)
        for (std::int32_t d = 0; d < days; ++d) layout.AddDay(w, d);
    return layout.TakeRows();
}

// ---------------------------------------------------------------- sheets

void WriteAllSchedulesSheet(TWorkbook& workbook, const TKorvane_Project& project) {
    const std::vector<TClassInfo> classes = ClassesOfShiftFilter(project);
    // No sheet is added without classes in the filter or without working days.
    if (classes.empty()) return;
    const TScheduleInput& input = project.Input();
    const THourRange range = ShiftHourRange(input.Options(), project.ShiftFilter());
    const std::vector<TWeekDay> days = WeekDaysToArray(input.UnionWorkingDays());
    if (days.empty()) return;

    TWorksheet& view = workbook.AddSheet(UniqueSheetName(workbook, TextOf(kRowAllSchedules)));
    const auto classCount = static_cast<std::int32_t>(classes.size());
    WriteTitleCell(view, 0, 0, DashTitle(project, TextOf(kRowAllSchedules)));
    // The title spans the day column, the hour column and one column per class.
    view.MergeCells({0, 0, 0, 1 + classCount});
    SetTitleRows(view);
    // Row 2 holds two empty corner cells and the class names; it is the row repeated on each
    // printed page.
    WriteHeaderCell(view, 2, 0, QString());
    WriteHeaderCell(view, 2, 1, QString());
    for (std::int32_t c = 0; c < classCount; ++c)
        WriteHeaderCell(view, 2, 2 + c, QString::fromStdString(classes[c].Name));
    view.SetRowHeight(2, kHeaderHeight);
    // Widths are set here because PrintedPageHeight below measures the page by them.
    view.SetColumnWidth(0, 90);
    view.SetColumnWidth(1, 70);
    for (std::int32_t c = 0; c < classCount; ++c) view.SetColumnWidth(2 + c, 130);

    const std::int32_t weeks = CycleWeeks(project);
    const auto dayCount = static_cast<std::int32_t>(days.size());
    // rows[w][d] lists the sheet rows of day d's hours in week w.
    std::vector<TDayRows> rows(static_cast<std::size_t>(weeks),
                               TDayRows(days.size()));
    std::vector<std::int32_t> breaks;
    // A day's label spans its hour rows of one page: a run of rows from runFirst.
    std::int32_t r = 3;
    // A run ends at a band, a page start, or a change of week or day; endRun merges its label.
    std::int32_t runFirst = -1;
    const TOverviewRow* runRow = nullptr;
    const auto endRun = [&] {
        if (runRow != nullptr) WriteOverviewDayLabel(view, days[runRow->Day], runFirst, r - 1);
        runRow = nullptr;
    };
    const std::vector<TOverviewRow> laidOut = LayOutOverviewRows(
        weeks, dayCount, range.Hours, PrintedPageHeight(view, 1 + classCount),
        kTitleHeight + kGapHeight + kHeaderHeight, kHeaderHeight);
    // Rows are written in planned order from row 3, one sheet row each.
    for (const TOverviewRow& row : laidOut) {
        if (row.Band || row.StartsPage || runRow == nullptr || runRow->Week != row.Week ||
            runRow->Day != row.Day)
            endRun();
        if (row.StartsPage) breaks.push_back(r);
        if (row.Band) {
            WriteWeekBand(view, r, 1 + classCount, row.Week);
        } else {
            if (runRow == nullptr) runFirst = r;
            runRow = &row;
            rows[row.Week][row.Day].push_back(r);
            // The label shows the real lesson number, offset by the filtered shift's first hour.
            WriteOverviewHourRow(view, project, r, range.Offset + row.Hour, classCount);
        }
        ++r;
    }
    endRun();
    // Lessons are written after all rows exist, since each class column needs every week's row
    // positions.
    for (std::int32_t w = 0; w < weeks; ++w)
        for (std::int32_t c = 0; c < classCount; ++c)
            WriteOverviewClassColumn(view, project, classes[c], 2 + c, days, range, w, rows[w]);
    view.FreezePanes(2, 1);
    ApplySheetPrintSetup(view, project);
    // The class names head every page the sheet goes on to.
    if (!breaks.empty()) {
        view.SetRowBreaks(std::move(breaks));
        // Row 2 is printed as title row on every page.
        view.PrintSetup().TitleFirstRow = view.PrintSetup().TitleLastRow = 2;
    }
}

void WriteMasterScheduleSheet(TWorkbook& workbook, const TKorvane_Project& project) {
    const std::vector<TClassInfo> classes = ClassesOfShiftFilter(project);
    if (classes.empty()) return;
    TWorksheet& view = workbook.AddSheet(UniqueSheetName(workbook, QStringLiteral("Master")));
    const TScheduleInput& input = project.Input();
    const auto dayCount =
        static_cast<std::int32_t>(WeekDaysToArray(input.UnionWorkingDays()).size());
    if (dayCount == 0) return;

    WriteDaySheetTitle(view, DashTitle(project, TextOf(kRowMasterSchedule)), dayCount);
    std::vector<TSheetBlock> blocks;
    for (const TClassInfo& cls : classes) {
        TSheetBlock& block = blocks.emplace_back();
        // Each class uses its own working days and shift, so a block may show fewer hours than the
        // overview.
        block.Sheets = CycleSheets(project, cls.WorkingDays, gpClass, cls.ID, cls.Shift);
        block.Name = QString::fromStdString(cls.Name);
        block.Label = TextOf(kRowClass) + u' ' + block.Name;
        // The title counts the class's busy slots over the cycle, followed by the
        // TextOf(kRowHoursPerCycle) caption.
        block.Title = QStringLiteral("%1 (%2 %3)")
                          .arg(block.Label)
                          .arg(CountCycleSlots(block.Sheets))
                          .arg(TextOf(kRowHoursPerCycle));
    }
    // Column A holds hour labels, so dayCount is also the last column index.
    WritePrintedBlocks(view, project, blocks, dayCount, false);
    view.FreezePanes(0, -1);
    ApplySheetPrintSetup(view, project);
}

void WriteEntityScheduleSheet(TWorkbook& workbook, const TKorvane_Project& project,
                              const QString& sheetName, const QString& entityLabel,
                              TGridPerspective perspective, std::int32_t entityID, TWeekDays days,
                              std::int32_t shiftFilter) {
    // No sheet is added when no day is shown.
    const auto dayCount = static_cast<std::int32_t>(WeekDaysToArray(days).size());
    if (dayCount == 0) return;
    std::vector<TSheetBlock> blocks(1);
    TSheetBlock& block = blocks.front();
    block.Sheets = CycleSheets(project, days, perspective, entityID, shiftFilter);
    // Both names are the entity's, since the sheet title names it; the block itself has no title
    // row.
    block.Label = block.Name = entityLabel;
    TWorksheet& view = workbook.AddSheet(UniqueSheetName(workbook, sheetName));
    WriteDaySheetTitle(view,
                       QStringLiteral("%1 \u2013 %2 (%3 %4)")
                           .arg(ProjectTitleName(project), entityLabel)
                           .arg(CountCycleSlots(block.Sheets))
                           .arg(TextOf(kRowHoursPerCycle)),
                       dayCount);
    // Teacher sheets show the class on each card instead of the teachers.
    WritePrintedBlocks(view, project, blocks, dayCount, perspective == gpTeacher);
    // With several weeks each week has its own day header, so only the title stays.
    if (block.Sheets.size() > 1) {
        view.FreezePanes(1, 0);
    } else {
        view.FreezePanes(2, 0);
    }
    ApplySheetPrintSetup(view, project);
}

// ---------------------------------------------------------------- workbooks

namespace {

bool HasTimetable(const TKorvane_Project* project) {
    // A project counts only when it exists and has a result.
    return project != nullptr && project->Result() != nullptr;
}

void DropPlaceholderSheet(TWorkbook& workbook) {
    // Sheet1 is deleted only when another sheet exists, so a workbook never ends up without
    // sheets.
    if (workbook.SheetCount() > 1) workbook.DeleteSheet(workbook.IndexOfSheet("Sheet1"));
}

// Caption, a space, then the name.
QString EntityLabel(int captionRow, const std::string& name) {
    return TextOf(captionRow) + u' ' + QString::fromStdString(name);
}

void WriteClassSheet(TWorkbook& workbook, const TKorvane_Project& project, const TClassInfo& c) {
    // A class sheet uses the class's own working days and shift.
    WriteEntityScheduleSheet(workbook, project, QString::fromStdString(c.Name),
                             EntityLabel(kRowClass, c.Name), gpClass, c.ID, c.WorkingDays, c.Shift);
}

void WriteTeacherSheet(TWorkbook& workbook, const TKorvane_Project& project,
                       const TTeacherInfo& t) {
    // A teacher sheet shows every working day of the project and every shift.
    WriteEntityScheduleSheet(workbook, project, QString::fromStdString(t.Name),
                             EntityLabel(kRowTeacher, t.Name), gpTeacher, t.ID,
                             project.Input().UnionWorkingDays(), 0);
}

}  // namespace

void ExportProjectToXlsx(const TKorvane_Project* project, const QString& fileName) {
    if (!HasTimetable(project)) return;
    TWorkbook workbook;
    WriteAllSchedulesSheet(workbook, *project);
    WriteMasterScheduleSheet(workbook, *project);
    // Sheets follow in this order: overview, master, classes, teachers.
    for (const TClassInfo& c : SortedClasses(*project)) WriteClassSheet(workbook, *project, c);
    for (const TTeacherInfo& t : SortedTeachers(*project)) WriteTeacherSheet(workbook, *project, t);
    DropPlaceholderSheet(workbook);
    // The overview is found by its sanitized name; when it was not written the index is negative
    // and the active sheet stays as it is.
    const std::int32_t overview =
        workbook.IndexOfSheet(SanitizeSheetName(TextOf(kRowAllSchedules)));
    if (overview >= 0) workbook.SetActiveSheetIndex(overview);
    workbook.SaveToFile(fileName);
}

QString SaveSheetWorkbook(const TSheetWriter& build, const QString& folder, const QString& name,
                          std::set<QString>& written) {
    TWorkbook workbook;
    // When build adds no sheet, DropPlaceholderSheet deletes nothing and the workbook is saved as
    // it is.
    build(workbook);
    DropPlaceholderSheet(workbook);
    const QString base = SanitizeFileName(name);
    QString fileName = base + QStringLiteral(".xlsx");
    // The file name is made unique only against the names in written, by " (2)", " (3)" and so on.
    for (int n = 2; written.contains(fileName); ++n)
        fileName = NumberedName(base, n) + QStringLiteral(".xlsx");
    const QString path = folder + fileName;
    workbook.SaveToFile(path);
    written.insert(fileName);
    return path;
}

void ExportProjectToXlsxFolder(const TKorvane_Project* project, const QString& folder) {
    if (!HasTimetable(project)) return;
    QString base = folder;
    // A trailing slash is added so file names can be appended directly; mkpath creates any missing
    // folders.
    if (!base.endsWith(u'/')) base += u'/';
    QDir().mkpath(base);
    const TKorvane_Project& p = *project;
    std::set<QString> written;
    SaveSheetWorkbook([&p](TWorkbook& w) { WriteAllSchedulesSheet(w, p); }, base,
                      TextOf(kRowAllSchedules), written);
    SaveSheetWorkbook([&p](TWorkbook& w) { WriteMasterScheduleSheet(w, p); }, base,
                      TextOf(kRowMasterSchedule), written);
    for (const TClassInfo& c : SortedClasses(p))
        SaveSheetWorkbook([&](TWorkbook& w) { WriteClassSheet(w, p, c); }, base,
                          EntityLabel(kRowClass, c.Name), written);
    for (const TTeacherInfo& t : SortedTeachers(p))
        SaveSheetWorkbook([&](TWorkbook& w) { WriteTeacherSheet(w, p, t); }, base,
                          EntityLabel(kRowTeacher, t.Name), written);
}

}  // namespace korvane
