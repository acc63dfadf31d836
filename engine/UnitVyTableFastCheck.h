#pragma once
// The hard rules as yes/no answers over the dense grid, for the searches' inner
// loops: no text is formatted and nothing is allocated. They answer exactly as
// TConstraintChecker does on a schedule holding the same placements.

#include <cstdint>

#include "engine/UnitVyTableRunTables.h"

namespace korvane {

class TFastChecker {
  public:
    explicit TFastChecker(const TRunTables& tables) : FTables(&tables) {}

    // TConstraintChecker::CanPlace(...).Allowed for the atom at the slot. Like it,
    // raises EConstraints for an atom whose class is not in the input.
    bool CanPlace(const TDenseGrid& grid, std::int32_t atom, std::int32_t slot) const;

    // The class-day rule of a finished day, counted over the class window only (as
    // the final check counts it, unlike the daily maximum of CanPlace, which counts
    // the whole day): True for a day without lessons in the window; otherwise at most
    // MaxHoursPerDay lessons there and no free hour before or between them that is
    // not an allowed gap. False for a class that is not in the input.
    bool DayValid(const TDenseGrid& grid, std::int32_t cls, std::int32_t day) const;
    // A working day of an existing class with no lesson in the class window.
    bool DayEmpty(const TDenseGrid& grid, std::int32_t cls, std::int32_t day) const;

    // No free hour of the window before the first busy hour or between busy hours
    // that is not allowed. `busy` holds only hours of the window.
    static bool GapsAllowed(std::uint32_t busy, std::uint32_t allowed, std::int32_t windowFirst) {
        if (busy == 0) return true;
        const int first = __builtin_ctz(busy);
        const int last = 31 - __builtin_clz(busy);
        const std::uint32_t leading = ((1u << first) - 1u) & ~((1u << windowFirst) - 1u);
        const std::uint32_t inner = ((1u << last) - 1u) & ~((2u << first) - 1u) & ~busy;
        return ((leading | inner) & ~allowed) == 0;
    }

  private:
    const TRunTables* FTables;
};

}  // namespace korvane
