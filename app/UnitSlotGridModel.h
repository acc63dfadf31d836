#pragma once
// What the slot-grid editor shows and does, without a window: the grid of the
// cycle's weeks and days against the lesson hours for one owner (a teacher's
// unavailable hours or a class's allowed free hours), each row keeping its own week
// and day, and the marking of keys in the input.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/UnitVyTableInput.h"

namespace korvane {

class TKorvane_Project;

enum TSlotMode : std::uint8_t { smTeacherUnavail = 0, smAllowedGap };

// Sizes at 96 DPI.
inline constexpr int kSlotHeaderHeight = 40;
inline constexpr int kSlotRowHeight = 28;
inline constexpr int kSlotWeekWidth = 50;
inline constexpr int kSlotDayWidth = 70;
inline constexpr int kSlotHourWidth = 56;
inline constexpr int kSlotMinClientWidth = 720;

// The grid is exactly as wide as its columns; the dialog leaves 16 on each side but is
// never narrower than its buttons need.
int SlotGridWidth(int hoursPerDay);
int SlotClientWidth(int hoursPerDay);

// "HH:MM" of the start of hour (from 0): the first lesson's start, then each earlier
// lesson and the break after it (10 minutes where no break is given); past midnight
// the hours wrap.
QString HourStartText(std::int32_t startMinutes, std::int32_t lessonMinutes,
                      const std::vector<std::int32_t>& breaks, int hour);

struct TSlotGridRow {
    std::int32_t Week = 0;  // from 0
    TWeekDay Day = wdMonday;
};

// Columns: the week, the day, then one per lesson hour; row 0 is the header.
struct TSlotGrid {
    int Hours = 0;
    std::vector<TSlotGridRow> Rows;    // the data rows, grid row r is Rows[r - 1]
    std::vector<QString> HourHeaders;  // "h\r\nHH:MM"

    int ColumnCount() const { return Hours + 2; }
    int RowCount() const { return static_cast<int>(Rows.size()) + 1; }
    // The slot of a data cell; none for the header row and the two fixed columns.
    std::optional<TSlotKey> SlotAt(int column, int row) const;
    // What a cell reads (data cells read nothing; their marks are drawn).
    QString CellText(int column, int row) const;
    std::vector<TSlotKey> SlotsOfColumn(int column) const;
    std::vector<TSlotKey> SlotsOfRow(int row) const;
    std::vector<TSlotKey> AllSlots() const;
};

// The days the grid shows: all seven for a teacher; a class's working days, or Monday
// to Friday when the class is not found.
TWeekDays SlotGridDays(const TScheduleInput& input, TSlotMode mode, std::int32_t ownerID);
TSlotGrid BuildSlotGrid(const TKorvane_Project& project, TSlotMode mode, std::int32_t ownerID);

bool IsSlotMarked(const TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                  const TSlotKey& slot);
void SetSlotMarked(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                   const TSlotKey& slot, bool marked);
void ToggleSlot(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID, const TSlotKey& slot);
// All marked unless all are marked already, then all unmarked. False when there is
// nothing to toggle.
bool BulkToggleSlots(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                     const std::vector<TSlotKey>& keys);
void UnmarkSlots(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                 const std::vector<TSlotKey>& keys);
int MarkedSlotCount(const TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                    const std::vector<TSlotKey>& keys);
// Every owner's entries of the mode.
void ClearAllSlots(TScheduleInput& input, TSlotMode mode);

}  // namespace korvane
