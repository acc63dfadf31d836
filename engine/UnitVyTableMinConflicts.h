#pragma once
// Min-conflicts local search for large problems: every lesson atom gets a random
// allowed slot, then conflicted atoms are moved one at a time to the slot of
// their domain with the fewest conflicts, with a tabu list, occasional sideways
// steps, kicks when progress stalls and full restarts. The best assignment seen
// is kept and handed out as a grid.
//
// Conflicts are kept incrementally: occupancy counts per class, teacher and
// shared room and slot, a busy-hour bit mask per class day, a penalty per class
// day and the set of conflicted atoms. A move touches only the two class days,
// the teacher cells and the room cells of its old and new slot. A teacher who
// teaches two groups of one atom is counted once for it. A from-scratch
// recount, independent of those structures, can be switched on to check them
// after every change.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableDomain.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableRandom.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class EMinConflicts : public EEngine {
public:
    using EEngine::EEngine;
};

struct TMinConflictsStats {
    std::int32_t Iterations = 0;
    std::int32_t InitialConflicts = 0;
    std::int32_t FinalConflicts = 0;
    std::int32_t BestConflicts = 0;
    std::int32_t PlateauKicks = 0;
    std::int32_t AtomMoves = 0;
    std::uint32_t ElapsedMs = 0;

    std::string Summary() const;
};

class TMinConflictsSolver;

using TMCProgressEvent =
    std::function<void(TMinConflictsSolver* sender, std::int32_t iteration, std::int32_t maxIter,
                       std::int32_t currentConflicts, std::int32_t bestConflicts, std::uint32_t elapsedMs)>;

class TMinConflictsSolver {
public:
    // The input, the decomposition and the domains are only read and must outlive
    // the solver; parallel solvers may share them. The random generator is seeded
    // from the clock mixed with the attempt number, so attempts created at the
    // same moment still search differently.
    TMinConflictsSolver(const TScheduleInput* input, const TAtomDecomposition& decomp, const TDomainSet* domainSet,
                        std::uint32_t attempt = 0);
    TMinConflictsSolver(const TMinConflictsSolver&) = delete;
    TMinConflictsSolver& operator=(const TMinConflictsSolver&) = delete;
    ~TMinConflictsSolver();

    // One search from a fresh random assignment; afterwards Schedule() holds the best one.
    TMinConflictsStats RunOnce();
    // Up to 10 searches, keeping the best.
    TMinConflictsStats Run();

    const TSchedule& Schedule() const { return *FBest; }
    const TMinConflictsStats& Stats() const { return FStats; }
    const TMCProgressEvent& OnProgress() const { return FOnProgress; }
    void SetOnProgress(TMCProgressEvent handler) { FOnProgress = std::move(handler); }
    std::uint32_t ProgressInterval() const { return FProgressInterval; }
    void SetProgressInterval(std::uint32_t ms) { FProgressInterval = ms; }

    // The assignment the search works on. MoveAtom and ConflictsAt take any slot
    // of the grid, also one outside the atom's domain.
    void ClearAssignment();
    void RandomAssignment();
    void MoveAtom(std::int32_t atomID, const TSlotKey& slot);
    void Kick(std::int32_t count);
    bool AssignedSlot(std::int32_t atomID, TSlotKey& slot) const;

    // The conflicts the atom would have at the slot with the rest of the
    // assignment unchanged; the atom itself and ignoredAtomID are left out.
    std::int32_t ConflictsAt(std::int32_t atomID, const TSlotKey& slot, std::int32_t ignoredAtomID = -1) const;
    std::int32_t TotalConflicts() const;

    // Test hooks. SetSeed fixes the random stream. The recount computes both
    // conflict measures from the assignment alone, without the incremental
    // structures; VerifyIncremental compares everything against it and raises
    // EMinConflicts on the first difference. With SetVerifyEveryChange(true)
    // that check runs after every move, kick and assignment, and every slot the
    // search evaluates is compared too (slow: for tests and debugging only).
    void SetSeed(std::uint64_t seed);
    void SetVerifyEveryChange(bool on) { FVerify = on; }
    std::int32_t RecountConflictsAt(std::int32_t atomID, const TSlotKey& slot, std::int32_t ignoredAtomID = -1) const;
    std::int32_t RecountTotalConflicts() const;
    void VerifyIncremental() const;

private:
    struct AtomInfo {
        std::int32_t Class = -1;       // dense class index, -1 when the class does not exist
        std::int32_t Room = -1;        // dense shared-room index, -1 for none
        std::int32_t TeacherOff = 0;   // distinct teachers in FAtomTeachers
        std::int32_t TeacherCount = 0;
        std::int32_t DomainOff = 0;    // allowed slot indices in FDomainPool, ascending
        std::int32_t DomainLen = 0;
        std::int32_t DomainDayOff = 0; // the same slots by day in FDomainDays
        std::int32_t DomainDayCount = 0;
        std::int32_t LinkBase = 0;     // class link, then one per teacher, then the room link
    };

    struct TDomainDay {
        std::int32_t Day = 0;          // day of the cycle
        std::uint32_t Hours = 0;
    };

    struct ClassInfo {
        std::int32_t ID = -1;
        std::int32_t MaxHours = 0;
        std::uint32_t Window = 0;      // hour bits of the class window
        std::uint8_t WorkingDays = 0;
    };

    // Set-up: IDs to dense indices, once.
    std::map<std::int32_t, std::int32_t> BuildClassTables();
    void BuildAtomTables(const TDomainSet& domains, const std::map<std::int32_t, std::int32_t>& classIndex);
    void AllocateState();

    std::int32_t IndexOfAtom(std::int32_t atomID) const;
    std::int32_t CheckedSlotIndex(const TSlotKey& slot, const char* operation) const;
    TSlotKey SlotKeyOf(std::int32_t s) const;
    const std::int32_t* TeachersOf(const AtomInfo& a) const { return FAtomTeachers.data() + a.TeacherOff; }
    const std::int32_t* DomainOf(const AtomInfo& a) const { return FDomainPool.data() + a.DomainOff; }
    const TDomainDay* DomainDaysOf(const AtomInfo& a) const { return FDomainDays.data() + a.DomainDayOff; }

    // Incremental structures.
    void Index(std::int32_t atom, std::int32_t s);
    void Unindex(std::int32_t atom);
    void ChangeDayMask(std::int32_t c, std::int32_t day, std::uint32_t newMask);
    std::int32_t DayTerm(std::int32_t c, std::int32_t day, std::uint32_t mask) const;
    std::int32_t DayPenalty(std::int32_t c, std::int32_t day, std::uint32_t othersMask, std::int32_t hour) const;
    std::int32_t OwnConflicts(std::int32_t atom) const;
    bool DayOwnConflicted(std::int32_t atom, std::int32_t s) const;
    void RefreshConflicted(std::int32_t atom);
    enum TClassScope { csNone, csCell, csDay };
    void RefreshAround(std::int32_t atom, std::int32_t s, TClassScope scope);
    void RefreshAll();
    void Move(std::int32_t atom, std::int32_t s);
    void Verify(const std::string& context) const;
    void VerifyCells(const std::string& context) const;

    // The search.
    std::uint32_t ElapsedMs() const;
    bool WithinTimeLimit(std::uint32_t elapsed) const;
    void ClearTabu();
    bool IsTabu(std::int32_t atom, std::int32_t iteration) const;
    std::int32_t PickCandidate(std::int32_t iteration);
    std::int32_t ChooseTarget(std::int32_t atom);
    void VerifySlotValue(std::int32_t atom, std::int32_t s, std::int32_t value) const;
    void SaveBest() { FBestSlot = FSlot; }
    void SaveBestIfLower(std::int32_t total);
    void FillBestGrid();
    void ReportProgress(std::int32_t iteration, std::int32_t current);

    const TScheduleInput* FInput;
    const TAtomDecomposition& FDecomp;
    std::int32_t FWeeks;
    std::int32_t FHours;
    std::int32_t FDays;   // days of the cycle, 7 per week
    std::int32_t FSlots;  // cells of the cycle

    std::vector<ClassInfo> FClasses;            // AllClasses order
    std::vector<std::uint32_t> FNonAllowed;     // per class day: window hours that are not allowed gaps
    std::vector<std::int32_t> FTeacherIDs;      // dense teacher index -> ID
    std::vector<AtomInfo> FAtoms;
    std::vector<std::int32_t> FAtomTeachers;
    std::vector<std::int32_t> FDomainPool;
    std::vector<TDomainDay> FDomainDays;
    std::vector<std::int32_t> FSlotDay;         // slot index -> day of the cycle
    std::vector<std::int32_t> FSlotHour;
    std::int32_t FRoomCount = 0;
    std::int32_t FLinkCount = 0;

    // The current assignment and its incremental view.
    std::vector<std::int32_t> FSlot;            // per atom, -1 unassigned
    std::vector<std::int32_t> FAssigned;        // assigned atoms, for kicks
    std::vector<std::int32_t> FClassCnt;        // [class * FSlots + slot]
    std::vector<std::int32_t> FTeacherCnt;
    std::vector<std::int32_t> FRoomCnt;
    std::vector<std::int32_t> FClassHead;       // cell lists of atom links, same layout as the counts
    std::vector<std::int32_t> FTeacherHead;
    std::vector<std::int32_t> FRoomHead;
    std::vector<std::int32_t> FLinkNext;
    std::vector<std::int32_t> FLinkPrev;
    std::vector<std::int32_t> FLinkAtom;
    std::vector<std::uint32_t> FDayMask;        // [class * FDays + day], bit h: some atom of the class at hour h
    std::vector<std::int32_t> FDayTerm;         // the class-day part of the total
    std::vector<std::int32_t> FDayOwn;          // the day terms of any atom of the class day at its own slot
    std::vector<std::int32_t> FZeroRow;
    std::int64_t FDaySum = 0;
    std::int32_t FClassExcess = 0;              // atoms beyond the first per class cell inside the window
    std::int32_t FTeacherExcess = 0;
    std::int32_t FRoomExcess = 0;
    std::vector<std::int32_t> FConflicted;      // atoms whose own slot has conflicts
    std::vector<std::int32_t> FConflictedPos;   // per atom, -1 when not conflicted

    std::vector<std::int32_t> FBestSlot;
    std::vector<std::int32_t> FTabuUntil;
    std::vector<std::uint32_t> FTabuEpoch;
    std::uint32_t FEpoch = 1;
    std::vector<std::int32_t> FScratch;
    std::vector<const std::int32_t*> FScratchRows;
    std::int32_t FTabuTenure = 50;

    std::unique_ptr<TSchedule> FBest;
    TRandom FRandom;
    std::uint64_t FStream;
    std::chrono::steady_clock::time_point FStart;
    TMinConflictsStats FStats;
    TMCProgressEvent FOnProgress;
    std::uint32_t FProgressInterval = 500;
    std::uint32_t FLastProgressMs = 0;
    bool FVerify = false;
};

}  // namespace korvane
