/*
 * Lays out a timetable as a grid: the shown classes or teachers along one axis and every working
 * day's hours along the other, exchanged when the sheet is transposed. RebuildFromResult picks the
 * hour window from the shift filter, fills the entity order and names, then finds each lesson's
 * cell in the schedule and makes a card placed by CellRect. CellRect, CellAt, ContentSize and the
 * band cells share one cell geometry, computed in 64 bits and saturated to 32. Labels are fitted
 * by trying whole, two-line and word-a-line breaks, upright or turned a quarter, and
 * TLabelBandLengths searches the band length at which every label of a band fits. Drawing runs
 * bands, grid lines, clip-culled cards and drag frames in that order; WriteTo and ReadFrom stream
 * the item header followed by the sheet's own fields.
 */
#include "document/KorvaneGridSheet.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "document/UnitTranslate.h"

namespace korvane {

namespace {

// Shown for a subject, teacher or class ID that the input does not hold.
const QString kUnknownName = QStringLiteral("?");

constexpr TTextFlags kLabelFlags = dtCenter | dtVCenter | dtSingleLine | dtNoPrefix;
// Entity names, and the slot labels of a transposed header, use the ellipsis variant, so a label
// drawn whole that is too long is cut with an ellipsis.
constexpr TTextFlags kEllipsisLabelFlags = kLabelFlags | dtEndEllipsis;

// Sizes come from files and styles the user scales; geometry is computed wide and
// saturated so that no combination of them overflows.
std::int32_t Saturate(std::int64_t value) {
    // For example 3,000,000,000 becomes 2,147,483,647, and any value below the 32-bit minimum
    // becomes that minimum.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Only A to Z are folded; accented, Cyrillic and all other letters are left as they are and
// compare by their code units.
char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Code unit by code unit, folding only the ASCII letters.
int CompareIgnoringAsciiCase(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = AsciiLower(a[i].unicode());
        const char16_t cb = AsciiLower(b[i].unicode());
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With equal common parts the shorter string sorts first: "Ab" before "abc"; "abc" against
    // "ABD" gives -1 from 'c' < 'd'.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// A class or teacher that may become a column or row; teachers always carry Shift 0.
struct TEntity {
    std::int32_t ID;
    QString Name;
    std::int32_t Shift;
};

// Any order other than gsByName sorts by ID alone.
void SortEntities(std::vector<TEntity>& entities, TGridSortOrder order) {
    if (order != gsByName) {
        std::sort(entities.begin(), entities.end(),
                  [](const TEntity& a, const TEntity& b) { return a.ID < b.ID; });
        return;
    }
    // Equal names keep a defined order: by ID.
    std::sort(entities.begin(), entities.end(), [](const TEntity& a, const TEntity& b) {
        const int c = CompareIgnoringAsciiCase(a.Name, b.Name);
        return c != 0 ? c < 0 : a.ID < b.ID;
    });
}

// A linear scan; FillEntities calls it once per entity, so the cost grows with entities times
// filter size.
bool Holds(const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The three name lookups fall back to kUnknownName when the ID is not found.
QString SubjectName(const TScheduleInput& input, std::int32_t id) {
    TSubjectInfo info;
    return input.FindSubject(id, info) ? QString::fromStdString(info.Name) : kUnknownName;
}

QString TeacherName(const TScheduleInput& input, std::int32_t id) {
    TTeacherInfo info;
    return input.FindTeacher(id, info) ? QString::fromStdString(info.Name) : kUnknownName;
}

QString ClassName(const TScheduleInput& input, std::int32_t id) {
    TClassInfo info;
    return input.FindClass(id, info) ? QString::fromStdString(info.Name) : kUnknownName;
}

// Empty for no room and for a class's own room, which the class sheet shows anyway.
QString RoomName(const TScheduleInput& input, std::int32_t id) {
    TRoomInfo info;
    if (!input.FindRoom(id, info) || info.IsClassRoom) return QString();
    return QString::fromStdString(info.Name);
}

// The first cell of the class's row holding the atom, decoded with the schedule's
// own dimensions; false when the row is empty or lacks the atom.
bool FindAtomSlot(const TSchedule& schedule, const TAtomLesson& atom, TSlotKey& slot) {
    const TSchedule::Row& row = schedule.ClassRow(atom.ClassID);
    const auto it = std::find(row.begin(), row.end(), atom.AtomID);
    if (it == row.end()) return false;
    slot = schedule.SlotFromIndex(static_cast<std::int32_t>(it - row.begin()));
    return true;
}

// A label at a font: the ways it may be broken into lines, in the order they are tried
// (whole, in two where the longer line is the shortest, a word a line), each break and
// each line's width found when first asked for.
class TMeasuredLabel {
  public:
    // Words are split at single spaces with empty pieces dropped. Break 0 is the text unchanged,
    // spaces included; break 2 exists only with three or more words; break 1 is filled on first
    // request. One word gives one break, two words give two (a word a line would repeat the
    // two-line split), three or more give all three. An empty text still gets break 0.
    TMeasuredLabel(const QString& text, const TCanvasFont& font, double lineHeight)
        : fFont(font), fLineHeight(lineHeight), fWords(text.split(u' ', Qt::SkipEmptyParts)) {
        fBreaks.resize(std::min<qsizetype>(fWords.size(), 3));
        if (fBreaks.empty()) fBreaks.resize(1);
        fBreaks[0].Lines = QStringList{text};
        if (fBreaks.size() > 2) fBreaks[2].Lines = fWords;
    }

    std::size_t BreakCount() const { return fBreaks.size(); }
    // Known without measuring, so a height test can reject a break before any width is measured.
    qsizetype LineCount(std::size_t i) const {
        return i == 0 ? 1 : i == 1 ? 2 : fWords.size();
    }
    const QStringList& Lines(std::size_t i) const {
        // An empty line list marks break 1 as not yet computed; TwoLines also sets its width, so
        // Widest never measures it again.
        if (i == 1 && fBreaks[1].Lines.isEmpty()) fBreaks[1] = TwoLines();
        return fBreaks[i].Lines;
    }
    double Widest(std::size_t i) const {
        const QStringList& lines = Lines(i);
        // The widest line of each break is measured once and kept in the break.
        TBreak& b = fBreaks[i];
        if (!b.Widest) {
            double widest = 0;
            for (const QString& line : lines)
                widest = std::max(widest, Width(line));
            b.Widest = widest;
        }
        return *b.Widest;
    }
    double LineHeight() const { return fLineHeight; }

  private:
    // Measured as the label is drawn, with the one layout every surface draws with.
    double Width(const QString& line) const { return LaidOutTextWidth(line, fFont); }

    struct TBreak {
        QStringList Lines;
        std::optional<double> Widest;
    };

    // Tries every split point from after the first word to before the last and keeps the split
    // whose longer line is narrowest; with strict < the earliest of equal splits wins. With one
    // word the loop never runs and the result has no lines.
    TBreak TwoLines() const {
        TBreak best;
        for (qsizetype i = 1; i < fWords.size(); ++i) {
            QStringList lines{fWords.mid(0, i).join(u' '), fWords.mid(i).join(u' ')};
            const double w = std::max(Width(lines[0]), Width(lines[1]));
            if (!best.Widest || w < *best.Widest) best = TBreak{std::move(lines), w};
        }
        return best;
    }

    TCanvasFont fFont;
    double fLineHeight;
    QStringList fWords;
    // Mutable so that the const queries can fill the caches.
    mutable std::vector<TBreak> fBreaks;
};

// Upright is tried first and turned only for a cell taller than wide, with width and height
// exchanged; within each, breaks are tried in order and the first that fits wins. Example: cell 60
// by 20, line height 15, whole label 50 wide: 15 <= 20 and 50 <= 58, so it fits whole and upright.
// At 70 wide, the whole label is too wide and two lines need 30 > 20; turning is not tried since
// 20 <= 60, so the result is nullopt.
std::optional<TLabelLayout> FitMeasuredLabel(const TMeasuredLabel& label, double width,
                                             double height) {
    // A label keeps a pixel clear of either side of its cell.
    const auto fits = [&](std::size_t i, double w, double h) {
        if (static_cast<double>(label.LineCount(i)) * label.LineHeight() > h) return false;
        return label.Widest(i) <= w - 2;
    };
    for (const bool turned : {false, true}) {
        // A square cell is never tried turned.
        if (turned && height <= width) break;
        const double w = turned ? height : width;
        const double h = turned ? width : height;
        for (std::size_t i = 0; i < label.BreakCount(); ++i)
            if (fits(i, w, h)) return TLabelLayout{turned, label.Lines(i)};
    }
    return std::nullopt;
}

}  // namespace

// Uses the font's own line height, as QFontMetricsF reports it for the font built from the canvas
// font.
std::optional<TLabelLayout> FitLabelLayout(const QString& text, const TCanvasFont& font,
                                           double width, double height) {
    return FitLabelLayout(text, font, QFontMetricsF(MakeQFont(font)).height(), width, height);
}

std::optional<TLabelLayout> FitLabelLayout(const QString& text, const TCanvasFont& font,
                                           double lineHeight, double width, double height) {
    return FitMeasuredLabel(TMeasuredLabel(text, font, lineHeight), width, height);
}

// The labels are measured once, so every Length call reuses the cached breaks and widths.
struct TLabelBandLengths::TImpl {
    std::vector<TMeasuredLabel> Header, Side;
};

// Each kind is measured at the given size instead of its own, with the line height of that size,
// and filed under the band LabelInHeader puts it in.
TLabelBandLengths::TLabelBandLengths(const TKorvane_GridSheet& sheet, std::int32_t fontSize)
    : fImpl(std::make_unique<TImpl>()) {
    for (const TLabelKind kind : {lkName, lkDay, lkHour}) {
        TCanvasFont font = sheet.LabelFont(kind);
        font.Size = fontSize;
        const double lineHeight = QFontMetricsF(MakeQFont(font)).height();
        for (const QString& text : sheet.LabelsOf(kind))
            (sheet.LabelInHeader(kind) ? fImpl->Header : fImpl->Side)
                .emplace_back(text, font, lineHeight);
    }
}

TLabelBandLengths::~TLabelBandLengths() = default;

// The length is the band's extent: the header height when inHeader, where across is the cell
// width, or the sidebar width otherwise, where across is the cell height. It keeps current when
// every label fits there, else returns the smallest candidate at or above least that fits all, or
// nullopt. The candidates are scanned rather than bisected: in the side band a greater width can
// stop a label from turning, since turning needs a cell taller than wide.
std::optional<std::int32_t> TLabelBandLengths::Length(bool inHeader, std::int32_t current,
                                                      double across, std::int32_t most) const {
    const std::vector<TMeasuredLabel>& labels = inHeader ? fImpl->Header : fImpl->Side;
    const auto fits = [&](const TMeasuredLabel& label, std::int32_t length) {
        return FitMeasuredLabel(label, inHeader ? across : length, inHeader ? length : across)
            .has_value();
    };
    const auto allFit = [&](std::int32_t length) {
        return std::all_of(labels.begin(), labels.end(),
                           [&](const TMeasuredLabel& label) { return fits(label, length); });
    };
    if (allFit(current)) return current;
    // The lengths at which an arrangement of a label starts to fit: its lines stacked, or
    // its widest line, upright or turned a quarter (which needs a cell taller than wide).
    // No length below the least at which each label fits on its own fits them all.
    std::set<std::int32_t> lengths;
    std::int32_t least = 1;
    for (const TMeasuredLabel& label : labels) {
        std::set<std::int32_t> own;
        for (std::size_t i = 0; i < label.BreakCount(); ++i) {
            const double stacked = static_cast<double>(label.LineCount(i)) * label.LineHeight();
            // The 2 is the pixel a fitted label keeps clear on either side of its cell.
            const double widest = label.Widest(i) + 2;
            for (const double length :
                 {inHeader ? stacked : widest, inHeader ? std::max(widest, across + 1) : stacked})
                if (length <= most)
                    own.insert(std::max(1, static_cast<std::int32_t>(std::ceil(length))));
        }
        // Example in the header, across 40: label A fits upright at its stacked height 15; a
        // one-word label B 50 wide needs 52, so it only fits turned, at max(52, 41) = 52. least
        // becomes 52, and if A also fits at 52 the result is 52.
        const auto first = std::find_if(own.begin(), own.end(),
                                        [&](std::int32_t length) { return fits(label, length); });
        // A label with no fitting candidate up to most makes the whole band impossible.
        if (first == own.end()) return std::nullopt;
        least = std::max(least, *first);
        lengths.insert(own.begin(), own.end());
    }
    for (auto it = lengths.lower_bound(least); it != lengths.end(); ++it)
        if (allFit(*it)) return *it;
    return std::nullopt;
}

// An index outside 0 to kMaxShifts - 1 is ignored here and reads as 0 in GetShiftHours.
void TKorvane_GridSheet::SetShiftHours(std::int32_t index, std::int32_t hours) {
    if (index >= 0 && index < kMaxShifts) fShiftHours[index] = hours;
}

std::int32_t TKorvane_GridSheet::GetShiftHours(std::int32_t index) const {
    return (index >= 0 && index < kMaxShifts) ? fShiftHours[index] : 0;
}

// Takes ownership; the returned reference stays valid until the card list is cleared or replaced
// by RebuildFromResult or ReadFrom.
TKorvane_AtomCard& TKorvane_GridSheet::AddCard(std::unique_ptr<TKorvane_AtomCard> card) {
    fAtomCards.push_back(std::move(card));
    return *fAtomCards.back();
}

// ---------------------------------------------------------------- geometry

std::int32_t TKorvane_GridSheet::DayPosition(TWeekDay day) const {
    // The day's index among the working days, or -1 for a day past the week or one that is not
    // worked. Example: with days 0, 1 and 3 worked, day 3 is at position 2.
    if (static_cast<int>(day) >= kDaysPerWeek || !fWorkingDays.Contains(day)) return -1;
    std::int32_t position = 0;
    for (int d = 0; d < day; ++d)
        if (fWorkingDays.Contains(static_cast<TWeekDay>(d))) ++position;
    return position;
}

// The inverse of DayPosition; a negative or too large position returns false and leaves day
// unchanged.
bool TKorvane_GridSheet::DayAtPosition(std::int32_t position, TWeekDay& day) const {
    std::int32_t k = 0;
    for (int d = 0; d < kDaysPerWeek; ++d) {
        if (!fWorkingDays.Contains(static_cast<TWeekDay>(d))) continue;
        if (k++ == position) {
            day = static_cast<TWeekDay>(d);
            return true;
        }
    }
    return false;
}

std::int32_t TKorvane_GridSheet::SlotCount() const {
    return Saturate(static_cast<std::int64_t>(fWorkingDays.Count()) * fHoursPerDay);
}

// Cells start after the sidebar and below the header. Example: sidebar 80, cell width 50, column 2
// gives left 180 and right 230.
TRect TKorvane_GridSheet::ColumnRowRect(std::int64_t column, std::int64_t row) const {
    const std::int64_t left = fStyle.SidebarWidth + column * fStyle.CellWidth;
    const std::int64_t top = fStyle.HeaderHeight + row * fStyle.CellHeight;
    return TRect{Saturate(left), Saturate(top), Saturate(left + fStyle.CellWidth),
                 Saturate(top + fStyle.CellHeight)};
}

// hour is absolute; the window starts at fHourOffset. A negative class index, a day not worked or
// an hour outside the window gives an empty rect; classIdx is not checked against EntityCount.
// Example: 6 hours a day, offset 0, day position 1, hour 2 gives slot 8, a column when transposed
// and a row otherwise.
TRect TKorvane_GridSheet::CellRect(std::int32_t classIdx, TWeekDay day, std::int32_t hour) const {
    const std::int32_t k = DayPosition(day);
    const std::int64_t inDay = static_cast<std::int64_t>(hour) - fHourOffset;
    if (classIdx < 0 || k < 0 || inDay < 0 || inDay >= fHoursPerDay) return TRect{};
    const std::int64_t slot = static_cast<std::int64_t>(k) * fHoursPerDay + inDay;
    return fTransposed ? ColumnRowRect(slot, classIdx) : ColumnRowRect(classIdx, slot);
}

// The outputs are reset first, so a miss leaves -1, wdMonday and -1. Example, not transposed:
// sidebar 80, header 30, cells 50 by 20, point (185, 95): column 2, row 3; with 6 hours a day that
// is entity 2, day position 0, hour 3 plus the offset. A column past the entities or a row past
// the last working day is a miss.
bool TKorvane_GridSheet::CellAt(const TPoint& pt, std::int32_t& classIdx, TWeekDay& day,
                                std::int32_t& hour) const {
    classIdx = -1;
    day = wdMonday;
    hour = -1;
    if (pt.X < fStyle.SidebarWidth || pt.Y < fStyle.HeaderHeight) return false;
    // Checked before the divisions below, which would otherwise divide by zero.
    if (fStyle.CellWidth <= 0 || fStyle.CellHeight <= 0 || fHoursPerDay <= 0) return false;
    const std::int64_t cx =
        (static_cast<std::int64_t>(pt.X) - fStyle.SidebarWidth) / fStyle.CellWidth;
    const std::int64_t cy =
        (static_cast<std::int64_t>(pt.Y) - fStyle.HeaderHeight) / fStyle.CellHeight;
    const std::int64_t entity = fTransposed ? cy : cx;
    const std::int64_t slot = fTransposed ? cx : cy;
    TWeekDay found = wdMonday;
    if (entity >= EntityCount() ||
        !DayAtPosition(static_cast<std::int32_t>(slot / fHoursPerDay), found))
        return false;
    classIdx = static_cast<std::int32_t>(entity);
    hour = Saturate(slot % fHoursPerDay + fHourOffset);
    day = found;
    return true;
}

// The whole grid plus both bands, each side saturated.
TSize TKorvane_GridSheet::ContentSize() const {
    const std::int64_t slotTotal = static_cast<std::int64_t>(fWorkingDays.Count()) * fHoursPerDay;
    const std::int64_t entities = EntityCount();
    const std::int64_t columns = fTransposed ? slotTotal : entities;
    const std::int64_t rows = fTransposed ? entities : slotTotal;
    return TSize{Saturate(columns * fStyle.CellWidth + fStyle.SidebarWidth),
                 Saturate(rows * fStyle.CellHeight + fStyle.HeaderHeight)};
}

// Each earlier lesson adds its duration plus the break after it, 5 minutes where fBreakDurations
// has no entry; hours wrap past midnight. Example: start 480, duration 45, breaks {10}, lesson 2:
// 480 + 55 + 50 = 585, shown "09:45".
QString TKorvane_GridSheet::LessonStartTime(std::int32_t lesson) const {
    std::int64_t t = fStartTimeMinutes;
    for (std::int32_t i = 0; i < lesson; ++i) {
        const std::int32_t pause =
            i < static_cast<std::int32_t>(fBreakDurations.size()) ? fBreakDurations[i] : 5;
        t += static_cast<std::int64_t>(fLessonDurationMin) + pause;
    }
    return QString::asprintf("%.2lld:%.2lld", static_cast<long long>((t / 60) % 24),
                             static_cast<long long>(t % 60));
}

QString TKorvane_GridSheet::DayLabel(TWeekDay day) const {
    // The side band of a sheet has room for two blanks, the header band for one.
    const QString separator = fTransposed ? QStringLiteral(" ") : QStringLiteral("  ");
    // The day label carries the start time of the first lesson of the shown window.
    return DayShortName(day) + separator + LessonStartTime(fHourOffset);
}

// Hour labels start at 1 because the first row or column of each day shows the day label instead
// (see DrawSlotLabel); an hour's labels are alike for every day, so each is listed once.
QStringList TKorvane_GridSheet::LabelsOf(TLabelKind kind) const {
    QStringList labels;
    if (kind == lkName) {
        for (std::int32_t i = 0; i < EntityCount(); ++i) labels.append(EntityName(i));
    } else if (kind == lkDay) {
        for (int d = 0; d < kDaysPerWeek; ++d)
            if (DayPosition(static_cast<TWeekDay>(d)) >= 0)
                labels.append(DayLabel(static_cast<TWeekDay>(d)));
    } else {
        for (std::int32_t h = 1; h < fHoursPerDay; ++h) labels.append(LessonStartTime(h + fHourOffset));
    }
    return labels;
}

TSize TKorvane_GridSheet::LabelCellSize(TLabelKind kind) const {
    // Entity names head the columns unless the sheet is transposed; hours the rows.
    return LabelInHeader(kind) ? TSize{fStyle.CellWidth, fStyle.HeaderHeight}
                               : TSize{fStyle.SidebarWidth, fStyle.CellHeight};
}

// A kind's own size is used when positive, else the header size; hour labels are regular, names
// and days bold.
TCanvasFont TKorvane_GridSheet::LabelFont(TLabelKind kind) const {
    const std::int32_t own = kind == lkName  ? fStyle.NameLabelFontSize
                             : kind == lkDay ? fStyle.DayLabelFontSize
                                             : fStyle.HourLabelFontSize;
    return TCanvasFont{fStyle.HeaderFontName, own > 0 ? own : fStyle.HeaderFontSize,
                       kind == lkHour ? TFontStyles{} : TFontStyles::Of(fsBold),
                       fStyle.HeaderFgColor};
}

// Without showSwap the swap frame keeps the state it had; ClearDragHighlight turns both frames
// off.
void TKorvane_GridSheet::SetDragHighlight(const TRect& targetRect, TColor color, bool showSwap,
                                          const TRect& swapRect) {
    fDragHighlight = targetRect;
    fDragHighlightColor = color;
    fDragHighlightActive = true;
    if (showSwap) {
        fDragHighlightSwap = swapRect;
        fDragHighlightSwapActive = true;
    }
}

void TKorvane_GridSheet::ClearDragHighlight() {
    fDragHighlightActive = false;
    fDragHighlightSwapActive = false;
}

// ---------------------------------------------------------------- rebuilding

void TKorvane_GridSheet::FillEntities(const TScheduleInput& input, TGridPerspective perspective,
                                      const std::vector<std::int32_t>& filter,
                                      TGridSortOrder sortOrder, std::int32_t shiftFilter) {
    std::vector<TEntity> entities;
    if (perspective == gpTeacher) {
        for (const TTeacherInfo& t : input.AllTeachers())
            entities.push_back({t.ID, QString::fromStdString(t.Name), 0});
    } else {
        for (const TClassInfo& c : input.AllClasses())
            entities.push_back({c.ID, QString::fromStdString(c.Name), c.Shift});
    }
    SortEntities(entities, sortOrder);
    const bool byShift = perspective != gpTeacher && shiftFilter >= 1;
    fClassOrder.clear();
    fClassNames.clear();
    for (const TEntity& e : entities) {
        if (!filter.empty() && !Holds(filter, e.ID)) continue;
        if (byShift && e.Shift != shiftFilter) continue;
        fClassOrder.push_back(e.ID);
        fClassNames.append(e.Name);
    }
}

// A linear search; -1 for an entity the sheet does not show.
std::int32_t TKorvane_GridSheet::EntityColumn(std::int32_t entityID) const {
    const auto it = std::find(fClassOrder.begin(), fClassOrder.end(), entityID);
    return it == fClassOrder.end() ? -1 : static_cast<std::int32_t>(it - fClassOrder.begin());
}

// Reads fPerspective, so the perspective must be set before cards are made, as RebuildFromResult
// does. Teacher sheets list the class on the card; class sheets list the teacher of every group.
// The bounds are those of the column of entityID.
std::unique_ptr<TKorvane_AtomCard> TKorvane_GridSheet::MakeCard(const TScheduleInput& input,
                                                                const TAtomLesson& atom,
                                                                const TSlotKey& slot,
                                                                std::int32_t entityID) const {
    auto card = std::make_unique<TKorvane_AtomCard>();
    card->SetAtomID(atom.AtomID);
    card->SetSlot(slot);
    card->SetClassID(atom.ClassID);
    card->SetSubjectID(atom.SubjectID);
    card->SetEntityID(entityID);
    card->SetSubjectText(SubjectName(input, atom.SubjectID));
    QStringList lines;
    if (fPerspective == gpTeacher) {
        lines.append(ClassName(input, atom.ClassID));
    } else {
        for (const TGroupAssignment& g : atom.Groups) lines.append(TeacherName(input, g.TeacherID));
    }
    card->SetTeacherTexts(lines);
    if (fStyle.ShowRoom) card->SetRoomText(RoomName(input, atom.RoomID));
    card->SetBackgroundColor(PaletteColor(atom.SubjectID));
    card->SetBounds(CellRect(EntityColumn(entityID), slot.Day, slot.Hour));
    card->SetVisible(true);
    return card;
}

// A teacher named in two groups of the atom gets two cards in the same cell.
void TKorvane_GridSheet::AddCardsOfAtom(const TScheduleInput& input, const TAtomLesson& atom,
                                        const TSlotKey& slot) {
    if (fPerspective != gpTeacher) {
        if (EntityColumn(atom.ClassID) >= 0) AddCard(MakeCard(input, atom, slot, atom.ClassID));
        return;
    }
    // One card per group teacher, each in that teacher's column.
    for (const TGroupAssignment& g : atom.Groups)
        if (EntityColumn(g.TeacherID) >= 0) AddCard(MakeCard(input, atom, slot, g.TeacherID));
}

// Cards are cleared and the window and entities set before anything is placed, so CellRect and
// EntityColumn see the new layout. Example: shift filter 2 with ShiftStart(1) = 6 and
// ShiftHours[1] = 5 shows hours 6 to 10. Without a schedule the sheet keeps its entities and
// window and has no cards.
void TKorvane_GridSheet::RebuildFromResult(const TScheduleInput& input, const TSchedule* schedule,
                                           const std::vector<TAtomLesson>& atoms,
                                           std::int32_t weekIndex, TGridPerspective perspective,
                                           const std::vector<std::int32_t>& filter,
                                           TGridSortOrder sortOrder, std::int32_t shiftFilter) {
    fAtomCards.clear();
    fPerspective = perspective;
    fWeekIndex = weekIndex;
    fShiftFilter = shiftFilter;
    const TSolverOptions& options = input.Options();
    // The options hold at most three shifts; a filter past them shows the whole day.
    if (shiftFilter < 1 || shiftFilter > options.ShiftCount || shiftFilter > kMaxShifts) {
        fHourOffset = 0;
        fHoursPerDay = options.HoursPerDay;
    } else {
        fHourOffset = options.ShiftStart(shiftFilter - 1);
        fHoursPerDay = options.ShiftHours[shiftFilter - 1];
    }
    FillEntities(input, perspective, filter, sortOrder, shiftFilter);
    if (schedule == nullptr) return;

    for (const TAtomLesson& atom : atoms) {
        TSlotKey slot;
        // An atom absent from the schedule, or placed in another week, gets no card.
        if (!FindAtomSlot(*schedule, atom, slot) || slot.Week != weekIndex) continue;
        // With a shift filter, a lesson outside the window's hours gets no card.
        if (shiftFilter > 0 && (slot.Hour < fHourOffset || slot.Hour >= fHourOffset + fHoursPerDay))
            continue;
        AddCardsOfAtom(input, atom, slot);
    }
}

// Re-places the cards after a change of style, order or transposition; a card whose entity is no
// longer shown keeps its old bounds.
void TKorvane_GridSheet::RelayoutCards() {
    for (const auto& card : fAtomCards) {
        const std::int32_t column = EntityColumn(card->ColumnEntityID());
        if (column < 0) continue;
        card->SetBounds(CellRect(column, card->Slot().Day, card->Slot().Hour));
    }
}

// Searched from the back: the card drawn last, the one on top, wins.
TKorvane_AtomCard* TKorvane_GridSheet::CardAt(const TPoint& pt) const {
    for (auto it = fAtomCards.rbegin(); it != fAtomCards.rend(); ++it)
        if ((*it)->HitTest(pt)) return it->get();
    return nullptr;
}

// Returns the first card; in teacher perspective an atom may have several.
TKorvane_AtomCard* TKorvane_GridSheet::FindCardByAtomID(std::int32_t atomID) const {
    for (const auto& card : fAtomCards)
        if (card->AtomID() == atomID) return card.get();
    return nullptr;
}

// ---------------------------------------------------------------- drawing

QString TKorvane_GridSheet::EntityName(std::int32_t index) const {
    // A file may hold fewer names than IDs; the missing ones show the ID as a number. index must
    // lie within fClassOrder.
    return index < fClassNames.size() ? fClassNames[index] : QString::number(fClassOrder[index]);
}

// Labels are fitted only when CardsTakeCellShape is set; otherwise, or when nothing fits, the text
// is drawn once with the given flags. Only size and style are set here, so font name and colour
// come from Draw. Example: frame height 40, two lines, text height 15: step 15, block 30, top =
// frame.Top + 5, lines at +5 to +20 and +20 to +35.
void TKorvane_GridSheet::DrawLabel(TKorvaneCanvas& canvas, const TRect& cell, const QString& text,
                                   TLabelKind kind, TTextFlags flags) const {
    const TCanvasFont font = LabelFont(kind);
    canvas.Font().Size = font.Size;
    canvas.Font().Style = font.Style;
    const std::optional<TLabelLayout> layout =
        fStyle.CardsTakeCellShape ? FitLabelLayout(text, font, cell.Width(), cell.Height())
                                  : std::nullopt;
    if (!layout) {
        canvas.DrawText(cell, text, flags);
        return;
    }
    // The guard restores the canvas transform that the quarter turn changes.
    const TWorldTransformScope guard(canvas);
    const TRect frame = layout->Turned ? TurnQuarterLeft(canvas, cell, guard) : cell;
    const auto lines = static_cast<std::int32_t>(layout->Lines.size());
    // Lines a whole pixel height apart, or where the frame holds fewer of those, as close
    // as the fit measured them: by the font's exact height.
    const double step = std::min<double>(canvas.TextHeight(QStringLiteral("Mg")),
                                         static_cast<double>(frame.Height()) / lines);
    const std::int32_t top =
        frame.Top + (frame.Height() - static_cast<std::int32_t>(std::ceil(lines * step))) / 2;
    for (std::int32_t i = 0; i < lines; ++i)
        canvas.DrawText(TRect{frame.Left, top + RoundHalfEven(i * step), frame.Right,
                              top + RoundHalfEven((i + 1) * step)},
                        layout->Lines[i], kLabelFlags);
}

// The cell is filled with the current brush, the header background set in Draw, then the brush is
// cleared so the text leaves that fill visible. hour is the index within the window: 0 shows the
// day label, others the start time of hour plus the offset.
void TKorvane_GridSheet::DrawSlotLabel(TKorvaneCanvas& canvas, const TRect& cell, TWeekDay day,
                                       std::int32_t hour, TTextFlags flags) const {
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(cell);
    canvas.Brush().Style = bsClear;
    if (hour == 0)
        DrawLabel(canvas, cell, DayLabel(day), lkDay, flags);
    else
        DrawLabel(canvas, cell, LessonStartTime(hour + fHourOffset), lkHour, flags);
}

void TKorvane_GridSheet::DrawEntityLabel(TKorvaneCanvas& canvas, const TRect& cell,
                                         std::int32_t index) const {
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(cell);
    canvas.Brush().Style = bsClear;
    DrawLabel(canvas, cell, EntityName(index), lkName, kEllipsisLabelFlags);
}

// Header cells run along the top, right of the sidebar; side cells run down the left, below the
// header. Example: sidebar 80, cell width 50, header index 1 gives the cell from 130 to 180.
TRect TKorvane_GridSheet::BandCell(bool inHeader, std::int64_t index) const {
    const TKorvane_GridStyle& s = fStyle;
    if (inHeader)
        return TRect::FromSize(Saturate(s.SidebarWidth + index * s.CellWidth), 0, s.CellWidth,
                               s.HeaderHeight);
    return TRect::FromSize(0, Saturate(s.HeaderHeight + index * s.CellHeight), s.SidebarWidth,
                           s.CellHeight);
}

void TKorvane_GridSheet::DrawEntityLabels(TKorvaneCanvas& canvas, bool inHeader) const {
    for (std::int32_t i = 0; i < EntityCount(); ++i)
        DrawEntityLabel(canvas, BandCell(inHeader, i), i);
}

// Slots are laid out by day position, so days not worked leave no gap.
void TKorvane_GridSheet::DrawSlotLabels(TKorvaneCanvas& canvas, bool inHeader,
                                        TTextFlags flags) const {
    for (int d = 0; d < kDaysPerWeek; ++d) {
        const TWeekDay day = static_cast<TWeekDay>(d);
        const std::int32_t k = DayPosition(day);
        if (k < 0) continue;
        for (std::int32_t h = 0; h < fHoursPerDay; ++h) {
            const std::int64_t slot = std::int64_t{k} * fHoursPerDay + h;
            DrawSlotLabel(canvas, BandCell(inHeader, slot), day, h, flags);
        }
    }
}

// The bands swap contents with transposition: entity names go to the side and slots to the header,
// or the other way round.
void TKorvane_GridSheet::DrawSideBand(TKorvaneCanvas& canvas) const {
    if (fTransposed)
        DrawEntityLabels(canvas, false);
    else
        DrawSlotLabels(canvas, false, kLabelFlags);
}

void TKorvane_GridSheet::DrawHeaderBand(TKorvaneCanvas& canvas) const {
    const TKorvane_GridStyle& s = fStyle;
    canvas.Brush().Style = bsSolid;
    canvas.Font().Style = TFontStyles::Of(fsBold);
    // Fills the corner where the two bands meet.
    canvas.FillRect(TRect{0, 0, s.SidebarWidth, s.HeaderHeight});
    if (fTransposed)
        DrawSlotLabels(canvas, true, kEllipsisLabelFlags);
    else
        DrawEntityLabels(canvas, true);
}

// Columns + 1 vertical and rows + 1 horizontal lines frame every cell and run through the bands.
void TKorvane_GridSheet::DrawGridLines(TKorvaneCanvas& canvas) const {
    const TKorvane_GridStyle& s = fStyle;
    const TSize size = ContentSize();
    const std::int32_t columns = fTransposed ? SlotCount() : EntityCount();
    const std::int32_t rows = fTransposed ? EntityCount() : SlotCount();
    canvas.Pen() = TCanvasPen{s.GridLineColor, 1, psSolid};
    for (std::int32_t c = 0; c <= columns; ++c) {
        const std::int32_t x = Saturate(s.SidebarWidth + std::int64_t{c} * s.CellWidth);
        canvas.Line(TPoint{x, 0}, TPoint{x, size.cy});
    }
    canvas.Line(TPoint{s.SidebarWidth, 0}, TPoint{s.SidebarWidth, size.cy});
    canvas.Line(TPoint{0, s.HeaderHeight}, TPoint{size.cx, s.HeaderHeight});
    for (std::int32_t r = 0; r <= rows; ++r) {
        const std::int32_t y = Saturate(s.HeaderHeight + std::int64_t{r} * s.CellHeight);
        canvas.Line(TPoint{0, y}, TPoint{size.cx, y});
    }
    DrawShiftBorders(canvas);
}

// Only with two or more shifts and the whole day shown. Each shift after the first gets a 3-pixel
// line in every working day, at SaturatedShiftSum(fShiftHours, j) hours into the day. The pen
// colour is the one DrawGridLines set before calling, and the width is set back to 1 afterwards.
void TKorvane_GridSheet::DrawShiftBorders(TKorvaneCanvas& canvas) const {
    if (fShiftCount < 2 || fShiftFilter != 0) return;
    const TKorvane_GridStyle& s = fStyle;
    const TSize size = ContentSize();
    canvas.Pen().Width = 3;
    for (std::int32_t j = 1; j < std::min(fShiftCount, kMaxShifts); ++j) {
        const std::int64_t sum = SaturatedShiftSum(fShiftHours, j);
        for (std::int32_t e = 0; e < fWorkingDays.Count(); ++e) {
            const std::int64_t slot = std::int64_t{e} * fHoursPerDay + sum;
            if (fTransposed) {
                const std::int32_t x = Saturate(s.SidebarWidth + slot * s.CellWidth);
                canvas.Line(TPoint{x, s.HeaderHeight}, TPoint{x, size.cy});
            } else {
                const std::int32_t y = Saturate(s.HeaderHeight + slot * s.CellHeight);
                canvas.Line(TPoint{s.SidebarWidth, y}, TPoint{size.cx, y});
            }
        }
    }
    canvas.Pen().Width = 1;
}

// Frames are inset 2 pixels so the 3-pixel pen stays inside the cell; the swap target is dotted.
// Width and style are set back afterwards, the colour is not.
void TKorvane_GridSheet::DrawDragFrames(TKorvaneCanvas& canvas) const {
    if (!fDragHighlightActive) return;
    canvas.Pen() = TCanvasPen{fDragHighlightColor, 3, psSolid};
    canvas.Brush().Style = bsClear;
    canvas.Rectangle(fDragHighlight.Inflated(-2, -2));
    if (fDragHighlightSwapActive) {
        canvas.Pen().Style = psDot;
        canvas.Rectangle(fDragHighlightSwap.Inflated(-2, -2));
    }
    canvas.Pen().Width = 1;
    canvas.Pen().Style = psSolid;
}

// Bands first, then grid lines over them, cards, and the drag frames on top.
void TKorvane_GridSheet::Draw(TKorvaneCanvas& canvas) {
    if (!Visible()) return;
    canvas.Brush() = TCanvasBrush{fStyle.HeaderBgColor, bsSolid};
    canvas.Font() = TCanvasFont{fStyle.HeaderFontName, fStyle.HeaderFontSize, TFontStyles{},
                                fStyle.HeaderFgColor};
    DrawSideBand(canvas);
    DrawHeaderBand(canvas);
    DrawGridLines(canvas);
    // A card's texts cost their layout even where the clip hides them all: a canvas
    // zoomed in on a large grid, or a part of one drawn on its own, shows a few of its
    // cards. A card is skipped only when even text spilling past its edges (by its own
    // size, or a long word at the smallest font) could not reach the clip.
    constexpr double kSpillRoom = 64;
    QPainter& painter = canvas.Painter();
    const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    // Each card's culling box is widened on every side by its own size or 64 pixels, whichever is
    // more; no clip draws every card.
    const auto shown = [&](const TRect& b) {
        const double dx = std::max<double>(b.Width(), kSpillRoom);
        const double dy = std::max<double>(b.Height(), kSpillRoom);
        return clip.isNull() || clip.intersects(QRectF(b.Left - dx, b.Top - dy, b.Width() + 2 * dx,
                                                       b.Height() + 2 * dy));
    };
    // Cards of the same texts in cells of the same size are arranged alike.
    TCardLayoutCache layouts;
    for (const auto& card : fAtomCards)
        if (card->Visible() && shown(card->Bounds())) card->DrawWithStyle(canvas, fStyle, &layouts);
    DrawDragFrames(canvas);
}

// ---------------------------------------------------------------- stream

void TKorvane_GridSheet::WriteTo(TKorvaneValueWriter& writer) const {
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteString(fName);
    writer.WriteInteger(fWeekIndex);
    writer.WriteInteger(fHoursPerDay);
    writer.WriteRawUInt8(fWorkingDays.Bits);
    writer.WriteCount(static_cast<qsizetype>(fClassOrder.size()));
    for (std::int32_t id : fClassOrder) writer.WriteInteger(id);
    writer.WriteCount(fClassNames.size());
    for (const QString& name : fClassNames) writer.WriteString(name);
    WriteGridStyle(writer, fStyle);
    writer.WriteCount(static_cast<qsizetype>(fAtomCards.size()));
    for (const auto& card : fAtomCards) card->WriteTo(writer);
}

// Cards are read into a local list and moved in at the end, so a read that throws part way keeps
// the previous cards while the fields read before it are already replaced.
void TKorvane_GridSheet::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    fName = reader.ReadString();
    fWeekIndex = reader.ReadInteger();
    const std::int32_t hours = reader.ReadInteger();
    // More rows than a day can have only comes from a damaged file, and drawing
    // them would take forever.
    if (hours < 0 || hours > kMaxHoursPerDay) throw EReadError(kInvalidPropertyValue);
    // Zero hours is accepted; CellAt then finds no cell and nothing has a row.
    fHoursPerDay = hours;
    fWorkingDays = TWeekDays::FromBits(reader.ReadRawUInt8());
    fClassOrder.clear();
    for (std::int32_t i = 0, n = reader.ReadCount(); i < n; ++i)
        fClassOrder.push_back(reader.ReadInteger());
    fClassNames.clear();
    for (std::int32_t i = 0, n = reader.ReadCount(); i < n; ++i)
        fClassNames.append(reader.ReadString());
    ReadGridStyle(reader, fStyle);
    TCardList cards;
    for (std::int32_t i = 0, n = reader.ReadCount(); i < n; ++i) {
        auto card = std::make_unique<TKorvane_AtomCard>();
        // With true each card reads and skips its own type code.
        card->ReadFrom(reader, true);
        cards.push_back(std::move(card));
    }
    fAtomCards = std::move(cards);
}

}  // namespace korvane
