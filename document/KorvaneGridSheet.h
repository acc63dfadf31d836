#pragma once
// One week of the timetable drawn as a grid: a column per class (or teacher), a row
// per lesson hour of each working day, and a lesson card in the cell of every
// lesson. A transposed sheet exchanges the two axes. The sheet draws in canvas
// coordinates from (0, 0); its Bounds play no part in drawing or geometry.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/KorvaneAtomCard.h"
#include "document/KorvaneGraphics.h"
#include "document/KorvaneGridStyle.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

enum TGridPerspective : std::uint8_t { gpClass = 0, gpTeacher = 1 };

// How a label of a grid laid out to fill a frame stands in its cell: on one line, broken
// at its blanks onto more lines, and either of them a quarter turn to the left in a cell
// taller than wide.
struct TLabelLayout {
    bool Turned = false;
    QStringList Lines;
};

// The kinds of label, each with a font of its own in such a grid.
enum TLabelKind : std::uint8_t { lkName, lkDay, lkHour };

// The first arrangement, in the order one line, more lines, turned on one line, turned
// on more lines, in which the text fits a width × height cell at the font; none when
// it fits in none.
std::optional<TLabelLayout> FitLabelLayout(const QString& text, const TCanvasFont& font,
                                           double width, double height);
// The same with the font's line height at hand.
std::optional<TLabelLayout> FitLabelLayout(const QString& text, const TCanvasFont& font,
                                           double lineHeight, double width, double height);
enum TGridSortOrder : std::uint8_t { gsByID = 0, gsByName = 1 };

class TKorvane_GridSheet;

// The labels of a sheet measured once at one font size, for the lengths of the bands
// they stand in as the sheet's cells change size.
class TLabelBandLengths {
  public:
    TLabelBandLengths(const TKorvane_GridSheet& sheet, std::int32_t fontSize);
    ~TLabelBandLengths();
    TLabelBandLengths(const TLabelBandLengths&) = delete;
    TLabelBandLengths& operator=(const TLabelBandLengths&) = delete;

    // For the header band (its height) or the side band (its width), the cells across it
    // being across long: the current length when every label standing in the band fits
    // its cell there in one of its arrangements, otherwise the least length up to most at
    // which they all do; none when no such length does.
    std::optional<std::int32_t> Length(bool inHeader, std::int32_t current, double across,
                                       std::int32_t most) const;

  private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
};

inline constexpr int kMaxShifts = 3;

class TKorvane_GridSheet : public TKorvane_GraphicItem {
  public:
    using TCardList = std::vector<std::unique_ptr<TKorvane_AtomCard>>;

    TKorvane_GridSheet() = default;

    const QString& Name() const { return fName; }
    void SetName(const QString& name) { fName = name; }
    std::int32_t WeekIndex() const { return fWeekIndex; }
    void SetWeekIndex(std::int32_t week) { fWeekIndex = week; }
    std::int32_t HoursPerDay() const { return fHoursPerDay; }
    void SetHoursPerDay(std::int32_t hours) { fHoursPerDay = hours; }
    TWeekDays WorkingDays() const { return fWorkingDays; }
    void SetWorkingDays(TWeekDays days) { fWorkingDays = days; }
    bool Transposed() const { return fTransposed; }
    void SetTransposed(bool transposed) { fTransposed = transposed; }
    TGridPerspective Perspective() const { return fPerspective; }
    void SetPerspective(TGridPerspective perspective) { fPerspective = perspective; }
    // Entity IDs (classes or teachers) in display order, and their names.
    const std::vector<std::int32_t>& ClassOrder() const { return fClassOrder; }
    void SetClassOrder(const std::vector<std::int32_t>& ids) { fClassOrder = ids; }
    const QStringList& ClassNames() const { return fClassNames; }
    void SetClassNames(const QStringList& names) { fClassNames = names; }
    const TKorvane_GridStyle& Style() const { return fStyle; }
    void SetStyle(const TKorvane_GridStyle& style) { fStyle = style; }
    std::int32_t StartTimeMinutes() const { return fStartTimeMinutes; }
    void SetStartTimeMinutes(std::int32_t minutes) { fStartTimeMinutes = minutes; }
    std::int32_t LessonDurationMin() const { return fLessonDurationMin; }
    void SetLessonDurationMin(std::int32_t minutes) { fLessonDurationMin = minutes; }
    // Break after lesson i, in minutes; 5 for a lesson past the list.
    const std::vector<std::int32_t>& BreakDurations() const { return fBreakDurations; }
    void SetBreakDurations(const std::vector<std::int32_t>& minutes) { fBreakDurations = minutes; }
    std::int32_t ShiftCount() const { return fShiftCount; }
    void SetShiftCount(std::int32_t count) { fShiftCount = count; }
    // Index 0 to 2; others are ignored (set) or 0 (get).
    void SetShiftHours(std::int32_t index, std::int32_t hours);
    std::int32_t GetShiftHours(std::int32_t index) const;
    // 0 = whole day, s = 1..3 = only shift s.
    std::int32_t ShiftFilter() const { return fShiftFilter; }
    // The lesson hour of the first row shown.
    std::int32_t HourOffset() const { return fHourOffset; }

    const TCardList& AtomCards() const { return fAtomCards; }
    TKorvane_AtomCard& AddCard(std::unique_ptr<TKorvane_AtomCard> card);

    // The cell of entity classIdx at a day and a lesson hour; empty outside the
    // working days or the hours shown. classIdx is not compared with the entity count.
    TRect CellRect(std::int32_t classIdx, TWeekDay day, std::int32_t hour) const;
    // False, with classIdx and hour -1 and day Monday, outside the cells.
    bool CellAt(const TPoint& pt, std::int32_t& classIdx, TWeekDay& day, std::int32_t& hour) const;
    // The size of the whole drawing, bands included.
    TSize ContentSize() const;

    // "HH:MM" of lesson n of the day, counted from 0.
    QString LessonStartTime(std::int32_t lesson) const;
    // The label of the first hour of a day: its day name and start time, apart by the
    // separator of the band it stands in.
    QString DayLabel(TWeekDay day) const;
    // The labels of a kind and the cell each stands in (all cells of a kind are alike).
    QStringList LabelsOf(TLabelKind kind) const;
    TSize LabelCellSize(TLabelKind kind) const;
    // The font of a kind of label as the style gives it.
    TCanvasFont LabelFont(TLabelKind kind) const;
    // True for the kinds of label that stand in the header band, false for the side band's.
    bool LabelInHeader(TLabelKind kind) const { return (kind == lkName) != fTransposed; }

    void SetDragHighlight(const TRect& targetRect, TColor color, bool showSwap,
                          const TRect& swapRect);
    void ClearDragHighlight();
    bool DragHighlightActive() const { return fDragHighlightActive; }
    const TRect& DragHighlight() const { return fDragHighlight; }
    TColor DragHighlightColor() const { return fDragHighlightColor; }
    bool DragHighlightSwapActive() const { return fDragHighlightSwapActive; }
    const TRect& DragHighlightSwap() const { return fDragHighlightSwap; }

    // Rebuilds the entities and cards of one week from a timetable. A null schedule
    // leaves the sheet with its entities and no cards. Positions in the schedule are
    // decoded with the schedule's own dimensions, which may differ from the input's
    // when the input was replaced after the run.
    void RebuildFromResult(const TScheduleInput& input, const TSchedule* schedule,
                           const std::vector<TAtomLesson>& atoms, std::int32_t weekIndex,
                           TGridPerspective perspective, const std::vector<std::int32_t>& filter,
                           TGridSortOrder sortOrder, std::int32_t shiftFilter);
    // Puts every card into the cell of its slot in its entity's column; a card whose
    // entity is not among the columns keeps its Bounds.
    void RelayoutCards();
    // The topmost card hit (the last drawn), or null.
    TKorvane_AtomCard* CardAt(const TPoint& pt) const;
    // The first card in list order showing the atom, or null.
    TKorvane_AtomCard* FindCardByAtomID(std::int32_t atomID) const;

    TKorvane_GraphicItemType ItemType() const override { return gitGridSheet; }
    void Draw(TKorvaneCanvas& canvas) override;

    // Transposition, perspective, times, breaks, shift values and drag state are not
    // stored: a read sheet keeps the values it had.
    void WriteTo(TKorvaneValueWriter& writer) const override;
    void ReadFrom(TKorvaneValueReader& reader, bool canReadType) override;

  private:
    std::int32_t DayPosition(TWeekDay day) const;
    bool DayAtPosition(std::int32_t position, TWeekDay& day) const;
    std::int32_t EntityCount() const { return static_cast<std::int32_t>(fClassOrder.size()); }
    std::int32_t SlotCount() const;
    std::int32_t EntityColumn(std::int32_t entityID) const;
    QString EntityName(std::int32_t index) const;
    TRect ColumnRowRect(std::int64_t column, std::int64_t row) const;
    void FillEntities(const TScheduleInput& input, TGridPerspective perspective,
                      const std::vector<std::int32_t>& filter, TGridSortOrder sortOrder,
                      std::int32_t shiftFilter);
    void AddCardsOfAtom(const TScheduleInput& input, const TAtomLesson& atom, const TSlotKey& slot);
    std::unique_ptr<TKorvane_AtomCard> MakeCard(const TScheduleInput& input,
                                                const TAtomLesson& atom, const TSlotKey& slot,
                                                std::int32_t entityID) const;
    void DrawSideBand(TKorvaneCanvas& canvas) const;
    void DrawHeaderBand(TKorvaneCanvas& canvas) const;
    // The index-th cell of the header band (entities or slots along x) or of the side
    // band (along y).
    TRect BandCell(bool inHeader, std::int64_t index) const;
    void DrawEntityLabels(TKorvaneCanvas& canvas, bool inHeader) const;
    // One label per hour of every shown day, in slot order.
    void DrawSlotLabels(TKorvaneCanvas& canvas, bool inHeader, TTextFlags flags) const;
    void DrawSlotLabel(TKorvaneCanvas& canvas, const TRect& cell, TWeekDay day, std::int32_t hour,
                       TTextFlags flags) const;
    void DrawEntityLabel(TKorvaneCanvas& canvas, const TRect& cell, std::int32_t index) const;
    // A label in its cell, in the arrangement its cell's shape allows when the style lets
    // labels take it, otherwise centred on one line with the flags.
    void DrawLabel(TKorvaneCanvas& canvas, const TRect& cell, const QString& text,
                   TLabelKind kind, TTextFlags flags) const;
    void DrawGridLines(TKorvaneCanvas& canvas) const;
    void DrawShiftBorders(TKorvaneCanvas& canvas) const;
    void DrawDragFrames(TKorvaneCanvas& canvas) const;

    QString fName;
    std::int32_t fWeekIndex = 0;
    std::int32_t fHoursPerDay = 8;
    TWeekDays fWorkingDays = DefaultWorkingDays();
    bool fTransposed = false;
    TGridPerspective fPerspective = gpClass;
    std::vector<std::int32_t> fClassOrder;
    QStringList fClassNames;
    TKorvane_GridStyle fStyle;
    TCardList fAtomCards;
    std::int32_t fStartTimeMinutes = 480;
    std::int32_t fLessonDurationMin = 45;
    std::vector<std::int32_t> fBreakDurations;
    std::int32_t fShiftCount = 1;
    std::array<std::int32_t, kMaxShifts> fShiftHours{0, 0, 0};
    std::int32_t fShiftFilter = 0;
    std::int32_t fHourOffset = 0;
    TRect fDragHighlight;
    bool fDragHighlightActive = false;
    TColor fDragHighlightColor = clBlack;
    TRect fDragHighlightSwap;
    bool fDragHighlightSwapActive = false;
};

}  // namespace korvane
