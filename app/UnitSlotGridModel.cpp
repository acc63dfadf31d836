/*
 * Models the slot-grid editor without a window. BuildSlotGrid lays out one row per week and
 * working day of the cycle, with two fixed columns followed by one column per lesson hour, and
 * TSlotGrid maps cells to TSlotKey values. The marking functions read and write one owner's keys
 * in the TScheduleInput, and TSlotMode chooses between a teacher's unavailable hours and a class's
 * allowed gaps. A caller builds the grid and turns clicked cells, rows or columns into key lists.
 * It then passes those lists to the toggle or unmark functions, which change only keys whose state
 * differs.
 */
#include "app/UnitSlotGridModel.h"

#include <algorithm>
#include <cstdio>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"

namespace korvane {
namespace {

constexpr std::int32_t kMissingBreakMinutes = 10;

}  // namespace

int SlotGridWidth(int hoursPerDay) {
    // The two fixed columns with room for the grid lines, the border and a scroll bar.
    return 148 + kSlotHourWidth * hoursPerDay;
}

int SlotClientWidth(int hoursPerDay) {
    // Adds 16 on each side of the grid, then keeps the minimum: 8 hours give 148 + 448 + 32 = 628,
    // so 720 is used, while 12 hours give 852.
    return std::max(kSlotMinClientWidth, SlotGridWidth(hoursPerDay) + 32);
}

QString HourStartText(std::int32_t startMinutes, std::int32_t lessonMinutes,
                      const std::vector<std::int32_t>& breaks, int hour) {
    std::int64_t start = startMinutes;
    for (int i = 0; i < hour; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // Each earlier hour adds its lesson and the break after it, and a break list shorter than
        // the hours falls back to 10 minutes. Start 480, lessons of 45, breaks {5} and hour 2 give
        // 480 + 50 + 55 = 585, shown as 09:45.
        start += lessonMinutes + (index < breaks.size() ? breaks[index] : kMissingBreakMinutes);
    }
    // A negative start (a corrupt file) still shows a time of the day.
    const std::int64_t hours = ((start / 60) % 24 + 24) % 24;
    const std::int64_t minutes = (start % 60 + 60) % 60;
    char text[8];
    std::snprintf(text, sizeof text, "%.2d:%.2d", static_cast<int>(hours),
                  static_cast<int>(minutes));
    return QString::fromLatin1(text);
}

std::optional<TSlotKey> TSlotGrid::SlotAt(int column, int row) const {
    // Column 2 is hour 0 and grid row 1 is Rows[0], so column 4, row 3 gives Rows[2] at hour 2.
    // Headers, the fixed columns and anything out of range give no slot.
    if (column < 2 || column >= ColumnCount() || row < 1 || row >= RowCount()) return std::nullopt;
    const TSlotGridRow& r = Rows[static_cast<std::size_t>(row - 1)];
    return TSlotKey::Make(r.Week, r.Day, column - 2);
}

QString TSlotGrid::CellText(int column, int row) const {
    if (row == 0) {
        if (column == 0) return TextOf(102);
        if (column == 1) return TextOf(103);
        const auto index = static_cast<std::size_t>(column - 2);
        return index < HourHeaders.size() ? HourHeaders[index] : QString();
    }
    if (row >= RowCount()) return {};
    const TSlotGridRow& r = Rows[static_cast<std::size_t>(row - 1)];
    if (column == 0) return QString::number(r.Week + 1);
    if (column == 1) return DayShortName(r.Day);
    return {};
}

// Only data rows can yield keys, so a fixed or out-of-range column gives an empty list.
std::vector<TSlotKey> TSlotGrid::SlotsOfColumn(int column) const {
    std::vector<TSlotKey> keys;
    for (int row = 1; row < RowCount(); ++row)
        if (const auto slot = SlotAt(column, row)) keys.push_back(*slot);
    return keys;
}

std::vector<TSlotKey> TSlotGrid::SlotsOfRow(int row) const {
    std::vector<TSlotKey> keys;
    for (int column = 2; column < ColumnCount(); ++column)
        if (const auto slot = SlotAt(column, row)) keys.push_back(*slot);
    return keys;
}

std::vector<TSlotKey> TSlotGrid::AllSlots() const {
    std::vector<TSlotKey> keys;
    // Keys come row by row, with each row's hours in column order.
    for (int row = 1; row < RowCount(); ++row) {
        const std::vector<TSlotKey> rowKeys = SlotsOfRow(row);
        keys.insert(keys.end(), rowKeys.begin(), rowKeys.end());
    }
    return keys;
}

TWeekDays SlotGridDays(const TScheduleInput& input, TSlotMode mode, std::int32_t ownerID) {
    // A teacher's rows do not depend on any class, so the owner is not looked up.
    if (mode == smTeacherUnavail) return TWeekDays::FromBits(0x7F);
    TClassInfo cls;
    return input.FindClass(ownerID, cls) ? cls.WorkingDays : DefaultWorkingDays();
}

TSlotGrid BuildSlotGrid(const TKorvane_Project& project, TSlotMode mode, std::int32_t ownerID) {
    const TScheduleInput& input = project.Input();
    TSlotGrid grid;
    // A negative hour count is taken as none, so ColumnCount never drops below the two fixed
    // columns.
    grid.Hours = std::max(0, input.Options().HoursPerDay);
    const TWeekDays days = SlotGridDays(input, mode, ownerID);
    // Rows run week by week, with each week's days in order from Monday and days outside the set
    // skipped. SlotAt's row index relies on this order.
    for (std::int32_t week = 0; week < input.Options().WeeksInCycle(); ++week)
        for (int d = wdMonday; d < kDaysPerWeek; ++d)
            if (days.Contains(static_cast<TWeekDay>(d)))
                grid.Rows.push_back({week, static_cast<TWeekDay>(d)});
    // Each header is the hour number counted from 1, a line break, then the hour's start time.
    for (int h = 0; h < grid.Hours; ++h)
        grid.HourHeaders.push_back(QString::number(h + 1) + QStringLiteral("\r\n") +
                                   HourStartText(project.StartTimeMinutes(),
                                                 project.LessonDurationMin(),
                                                 project.BreakDurations(), h));
    return grid;
}

bool IsSlotMarked(const TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                  const TSlotKey& slot) {
    return mode == smTeacherUnavail ? input.IsTeacherUnavailable(ownerID, slot)
                                    : input.IsAllowedGap(ownerID, slot);
}

void SetSlotMarked(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                   const TSlotKey& slot, bool marked) {
    // Returning when the state already matches keeps an add from duplicating a key and a remove
    // from acting on a missing one.
    if (IsSlotMarked(input, mode, ownerID, slot) == marked) return;
    if (mode == smTeacherUnavail) {
        if (marked)
            input.AddTeacherUnavailable(ownerID, slot.Week, slot.Day, slot.Hour);
        else
            input.RemoveTeacherUnavailable(ownerID, slot);
    } else {
        if (marked)
            input.AddAllowedGap(ownerID, slot.Week, slot.Day, slot.Hour);
        else
            input.RemoveAllowedGap(ownerID, slot);
    }
}

void ToggleSlot(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID, const TSlotKey& slot) {
    SetSlotMarked(input, mode, ownerID, slot, !IsSlotMarked(input, mode, ownerID, slot));
}

bool BulkToggleSlots(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                     const std::vector<TSlotKey>& keys) {
    if (keys.empty()) return false;
    // Counted once before any change: with three keys of which two are marked, all three become
    // marked, and only when all three are marked are they all unmarked.
    const bool allMarked =
        MarkedSlotCount(input, mode, ownerID, keys) == static_cast<int>(keys.size());
    for (const TSlotKey& slot : keys) SetSlotMarked(input, mode, ownerID, slot, !allMarked);
    return true;
}

void UnmarkSlots(TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                 const std::vector<TSlotKey>& keys) {
    for (const TSlotKey& slot : keys) SetSlotMarked(input, mode, ownerID, slot, false);
}

int MarkedSlotCount(const TScheduleInput& input, TSlotMode mode, std::int32_t ownerID,
                    const std::vector<TSlotKey>& keys) {
    // A key listed twice is counted twice.
    return static_cast<int>(std::count_if(keys.begin(), keys.end(), [&](const TSlotKey& s) {
        return IsSlotMarked(input, mode, ownerID, s);
    }));
}

void ClearAllSlots(TScheduleInput& input, TSlotMode mode) {
    if (mode == smTeacherUnavail)
        input.ClearAllTeacherUnavailable();
    else
        input.ClearAllAllowedGaps();
}

}  // namespace korvane
