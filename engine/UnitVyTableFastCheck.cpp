/*
 * Answers the three grid checks from the run tables and the grid's bit masks. CanPlace rejects a
 * slot in this order: non-working day, hour outside the shift, class already busy, a teacher busy,
 * shared room taken, daily maximum reached; GapsAllowed then judges the gap pattern. DayValid and
 * DayEmpty judge a whole class day through the class window.
 */
#include "engine/UnitVyTableFastCheck.h"

#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableFormat.h"

namespace korvane {

bool TFastChecker::CanPlace(const TDenseGrid& grid, std::int32_t atom, std::int32_t slot) const {
    const TRunTables& t = *FTables;
    const TRunAtom& a = t.Atoms()[atom];
    const TRunClass& cls = t.Classes()[a.Class];
    if (!cls.Exists) throw EConstraints(Format("GetClassInfo: %d ID-li sinif tapılmadı.", cls.ID));
    const std::int32_t day = t.SlotDay(slot);
    const std::uint32_t bit = t.SlotBit(slot);
    if (!t.IsWorkingDay(cls, day)) return false;
    if ((cls.ShiftMask & bit) == 0) return false;
    if (grid.ClassCell(a.Class, slot) != -1) return false;
    const std::int32_t* teachers = t.TeachersOf(atom);
    for (std::int32_t i = 0; i < a.TeacherCount; ++i)
        if ((grid.TeacherBusy(teachers[i], day) & bit) != 0) return false;
    if (a.SharedRoom != -1 && grid.RoomCount(a.SharedRoom, slot) > 0) return false;
    const std::uint32_t busy = grid.ClassBusy(a.Class, day);
    // Counts the whole day, not only the window, plus the new lesson: 5 busy hours against a
    // maximum of 5 gives 6 > 5, so the slot is refused.
    if (__builtin_popcount(busy) + 1 > cls.MaxHoursPerDay) return false;
    // Gaps are judged on the day as it would look after the placement, cut to the class window.
    return GapsAllowed((busy | bit) & cls.WindowMask, t.GapMask(a.Class, day), cls.WindowFirst);
}

bool TFastChecker::DayValid(const TDenseGrid& grid, std::int32_t cls, std::int32_t day) const {
    const TRunClass& c = FTables->Classes()[cls];
    if (!c.Exists) return false;
    const std::uint32_t busy = grid.ClassBusy(cls, day) & c.WindowMask;
    if (busy == 0) return true;
    if (__builtin_popcount(busy) > c.MaxHoursPerDay) return false;
    return GapsAllowed(busy, FTables->GapMask(cls, day), c.WindowFirst);
}

bool TFastChecker::DayEmpty(const TDenseGrid& grid, std::int32_t cls, std::int32_t day) const {
    const TRunClass& c = FTables->Classes()[cls];
    if (!c.Exists || !FTables->IsWorkingDay(c, day)) return false;
    return (grid.ClassBusy(cls, day) & c.WindowMask) == 0;
}

}  // namespace korvane
