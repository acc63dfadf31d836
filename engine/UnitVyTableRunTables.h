#pragma once
// Dense per-run tables for the searches' inner loops: every ID of the input is
// translated once into a position (atom index, class index, teacher index, shared
// room index, class-subject pair index), and a placed schedule is mirrored as
// cells and busy-hour bit masks per class, teacher and pair and day. The fast
// placement check and the incremental soft cost work on these.
//
// Slot index = week * 7 * HoursPerDay + day * HoursPerDay + hour, as in TSchedule;
// day index = week * 7 + day, and a day's hours are the bits 0..HoursPerDay-1 of a
// mask (a day has at most 24 hours).

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

struct TRunClass {
    std::int32_t ID = -1;
    // False for a class that atoms name but the input lacks: its lessons still
    // occupy their teachers, but no class rule or class term sees them.
    bool Exists = false;
    std::uint8_t WorkingDays = 0;  // bit d = day of ordinal d
    std::int32_t WorkingDayCount = 0;
    std::int32_t MinHoursPerDay = 0;
    std::int32_t MaxHoursPerDay = 0;
    std::uint32_t ShiftMask = 0;   // hours the shift rule lets through (all when it does not apply)
    std::uint32_t WindowMask = 0;  // hours of the class window, inside the day
    std::int32_t WindowFirst = 0;
    std::int32_t EarlyStart = 0;  // window start of the early-hour term
};

struct TRunAtom {
    std::int32_t Class = -1;
    std::int32_t Pair = -1;
    std::int32_t SharedRoom = -1;   // -1: no room, a class room or a room the input lacks
    std::int32_t FirstTeacher = 0;  // into TRunTables::AtomTeachers
    std::int32_t TeacherCount = 0;  // distinct teachers of the atom's groups
};

struct TRunPair {
    std::int32_t Class = -1;
    std::int32_t SubjectID = -1;
    // The policy the consecutive term applies; cpNoPreference also when the term
    // does not look at the pair (its class or subject is not in the input).
    TConsecutivePolicy Policy = cpNoPreference;
    std::int32_t TargetHours = 0;
    bool HasEarly = false;
    double EarlyWeight = 0.0;
    bool HasDensity = false;
    double DensityTarget = 0.0;
    std::int32_t FirstDensity = 0;  // into TRunTables::DensityPenalty, HoursPerDay + 1 entries
};

struct TRunUnavailability {
    std::int32_t Teacher = -1;
    std::int32_t Slot = -1;
};

class TRunTables {
  public:
    // Reads the input and the atoms once; both may change or go away afterwards.
    // Atom IDs must equal their index, as the decomposition makes them.
    TRunTables(const TScheduleInput& input, const TAtomDecomposition& decomp);

    std::int32_t Weeks() const { return FWeeks; }
    std::int32_t HoursPerDay() const { return FHours; }
    std::int32_t SlotsTotal() const { return FSlotsTotal; }
    std::int32_t DayCount() const { return FWeeks * kDaysPerWeek; }
    std::int32_t SlotIndex(const TSlotKey& slot) const {
        return (slot.Week * kDaysPerWeek + static_cast<std::int32_t>(slot.Day)) * FHours +
               slot.Hour;
    }
    TSlotKey SlotKey(std::int32_t slot) const;
    // Table lookups in place of the divisions the inner loops would make.
    std::int32_t SlotDay(std::int32_t slot) const { return FSlotDay[slot]; }
    std::uint32_t SlotBit(std::int32_t slot) const { return FSlotBit[slot]; }
    bool IsWorkingDay(const TRunClass& cls, std::int32_t day) const {
        return (cls.WorkingDays >> FDayWeekDay[day]) & 1u;
    }

    const std::vector<TRunAtom>& Atoms() const { return FAtoms; }
    const std::vector<TRunClass>& Classes() const { return FClasses; }
    const std::vector<TRunPair>& Pairs() const { return FPairs; }
    const std::vector<std::int32_t>& TeacherIDs() const { return FTeacherIDs; }
    bool TeacherInInput(std::int32_t teacher) const { return FTeacherInInput[teacher] != 0; }
    const std::vector<std::int32_t>& SharedRoomIDs() const { return FSharedRoomIDs; }
    const std::int32_t* TeachersOf(std::int32_t atom) const {
        return FAtomTeachers.data() + FAtoms[atom].FirstTeacher;
    }
    std::int32_t MaxTeachersPerAtom() const { return FMaxTeachersPerAtom; }
    // Hours of the class's allowed gaps on a day.
    std::uint32_t GapMask(std::int32_t cls, std::int32_t day) const {
        return FGapMasks[cls * DayCount() + day];
    }
    // How many unavailability entries the teacher has at the slot.
    std::int32_t UnavailCount(std::int32_t teacher, std::int32_t slot) const {
        return FUnavailCounts[teacher * FSlotsTotal + slot];
    }
    const std::vector<TRunUnavailability>& Unavailabilities() const { return FUnavail; }
    double DensityPenalty(const TRunPair& pair, std::int32_t lessons) const {
        return FDensityPenalty[pair.FirstDensity + lessons];
    }

    // -1 when the ID has no entry.
    std::int32_t ClassIndex(std::int32_t classID) const;
    std::int32_t TeacherIndex(std::int32_t teacherID) const;

  private:
    void BuildClasses(const TScheduleInput& input, const TAtomDecomposition& decomp);
    void BuildTeachers(const TScheduleInput& input, const TAtomDecomposition& decomp);
    void BuildAtoms(const TScheduleInput& input, const TAtomDecomposition& decomp);
    void BuildPairs(const TScheduleInput& input);
    void BuildGaps(const TScheduleInput& input);
    void BuildUnavailability(const TScheduleInput& input);
    std::int32_t PairIndex(std::int32_t cls, std::int32_t subjectID);

    std::int32_t FWeeks;
    std::int32_t FHours;
    std::int32_t FSlotsTotal;
    std::vector<std::int32_t> FSlotDay;
    std::vector<std::uint32_t> FSlotBit;
    std::vector<std::uint8_t> FDayWeekDay;
    std::vector<TRunAtom> FAtoms;
    std::vector<TRunClass> FClasses;
    std::vector<TRunPair> FPairs;
    std::vector<std::int32_t> FTeacherIDs;
    std::vector<char> FTeacherInInput;
    std::vector<std::int32_t> FAtomTeachers;
    std::int32_t FMaxTeachersPerAtom = 0;
    std::vector<std::int32_t> FSharedRoomIDs;
    std::vector<std::uint32_t> FGapMasks;
    std::vector<std::int32_t> FUnavailCounts;
    std::vector<TRunUnavailability> FUnavail;
    std::vector<double> FDensityPenalty;
    std::map<std::int32_t, std::int32_t> FClassIndex;    // ID -> index
    std::map<std::int32_t, std::int32_t> FTeacherIndex;  // ID -> index
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t>
        FPairIndex;  // (class, subject) -> index
};

// A placed schedule in the dense form. Place and Unplace behave exactly like
// TSchedule's (a cell is overwritten, unplacing frees the cells whatever they
// hold), so a grid and a schedule given the same calls stay alike.
class TDenseGrid {
  public:
    explicit TDenseGrid(const TRunTables& tables);

    void Clear();
    void Place(std::int32_t atom, std::int32_t slot);
    void Unplace(std::int32_t atom, std::int32_t slot);

    // The atom index in the class's cell, -1 when free.
    std::int32_t ClassCell(std::int32_t cls, std::int32_t slot) const {
        return FClassCells[cls * FTables->SlotsTotal() + slot];
    }
    std::uint32_t ClassBusy(std::int32_t cls, std::int32_t day) const {
        return FClassBusy[cls * FTables->DayCount() + day];
    }
    std::uint32_t TeacherBusy(std::int32_t teacher, std::int32_t day) const {
        return FTeacherBusy[teacher * FTables->DayCount() + day];
    }
    // Hours of the day at which the pair's class cells hold a lesson of the pair.
    std::uint32_t PairBusy(std::int32_t pair, std::int32_t day) const {
        return FPairBusy[pair * FTables->DayCount() + day];
    }
    // Lessons of existing classes in the shared room at the slot.
    std::int32_t RoomCount(std::int32_t room, std::int32_t slot) const {
        return FRoomCounts[room * FTables->SlotsTotal() + slot];
    }

    // Empties the grid, then places every atom that the schedule's class rows hold
    // (cells naming no atom, or an atom of another class, are left out).
    void LoadFrom(const TSchedule& schedule);
    // Empties the schedule, then places every atom of the class cells (the atoms
    // the tables were built from).
    void StoreTo(const TAtomDecomposition& decomp, TSchedule& schedule) const;

  private:
    void EnterClassCell(std::int32_t atom, std::int32_t slot, int step);

    const TRunTables* FTables;
    std::vector<std::int32_t> FClassCells;
    std::vector<std::uint32_t> FClassBusy;
    std::vector<std::uint32_t> FTeacherBusy;
    std::vector<std::uint32_t> FPairBusy;
    std::vector<std::int32_t> FRoomCounts;
};

}  // namespace korvane
