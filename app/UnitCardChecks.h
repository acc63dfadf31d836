#pragma once
// Whether one lesson may move to a free cell, or two lessons of one class may change
// places, when the planner edits a finished timetable by hand. Each check runs its
// rules in a fixed order and stops at the first that fails, handing back the reason
// in the current language. They read the project's input and the schedule of its
// result and change nothing. User-interface thread only.
//
// Unavailable teacher hours count as forbidden here, although the engine only weighs
// them; gaps, the daily minimum, shifts, splits and soft preferences are left to the
// card conflicts the edit brings afterwards.

#include <QString>
#include <cstdint>
#include <span>

#include "engine/UnitVyTableTypes.h"

namespace korvane {

class TKorvane_Project;

// True when atom, now in fromSlot, may move into the free slot toSlot. Reason is
// always set: empty on True, and empty on a False that has no text (the atom's class
// is not in the input, the project has no result, or toSlot is outside the result's
// grid).
bool CheckCardMove(const TKorvane_Project& project, const TAtomLesson& atom,
                   const TSlotKey& fromSlot, const TSlotKey& toSlot, QString& reason);
// True when atomA (in slotA) and atomB (in slotB), both of atomA's class, may change
// places. No daily limit applies: the class keeps its count of lessons per day.
bool CheckCardSwap(const TKorvane_Project& project, const TAtomLesson& atomA,
                   const TAtomLesson& atomB, const TSlotKey& slotA, const TSlotKey& slotB,
                   QString& reason);
bool CanMoveCard(const TKorvane_Project& project, const TAtomLesson& atom, const TSlotKey& fromSlot,
                 const TSlotKey& toSlot);
bool CanSwapCards(const TKorvane_Project& project, const TAtomLesson& atomA,
                  const TAtomLesson& atomB, const TSlotKey& slotA, const TSlotKey& slotB);

// What a Shift-forced drop may still not break. Forcing waives the rules whose breaking
// leaves the class and teacher rows in agreement (working day, unavailability, shared
// room, daily limit, a locked partner); it cannot put a lesson where one of its
// teachers already teaches another lesson, because placing it would overwrite that
// lesson's teacher cell and undoing it would then free the cell for good. False with
// the reason of row 158 for that teacher, or with an empty reason when a slot lies
// outside the result's grid or there is no result.
bool CheckForcedMove(const TKorvane_Project& project, const TAtomLesson& atom,
                     const TSlotKey& toSlot, QString& reason);
// The same for a forced swap: atomA goes to slotB and atomB to slotA; each may meet
// the other's teachers, not a third lesson's.
bool CheckForcedSwap(const TKorvane_Project& project, const TAtomLesson& atomA,
                     const TAtomLesson& atomB, const TSlotKey& slotA, const TSlotKey& slotB,
                     QString& reason);

// True when another lesson, not one of ignoreAtomIDs, uses atom's shared room in slot;
// roomName and className then name the room and the first such class in the input's
// order. A class's own room never clashes.
bool FindRoomClash(const TKorvane_Project& project, const TAtomLesson& atom, const TSlotKey& slot,
                   std::span<const std::int32_t> ignoreAtomIDs, QString& roomName,
                   QString& className);

// The occupied hours of the class on that day of that week, excludeSlot not counted.
std::int32_t CountClassBusyHours(const TSchedule& schedule, std::int32_t classID, std::int32_t week,
                                 TWeekDay day, const TSlotKey& excludeSlot);

}  // namespace korvane
