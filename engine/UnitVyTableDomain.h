#pragma once
// Slot domains: for every lesson atom the slots (week, day, hour) of the cycle in
// which it may be placed at all, from the rules of its class alone (working days,
// shift or daily maximum). The solvers narrow, restore and read them in their
// inner loops, so a domain is a fixed-size bit set without heap storage and the
// set is a vector indexed by atom ID.

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class EDomain : public EEngine {
public:
    using EEngine::EEngine;
};

// The allowed-slot set of one atom. Slot index = Week * 7 * HoursPerDay +
// Day * HoursPerDay + Hour (the layout of TSchedule rows); bits past SlotsTotal
// are always clear.
class TAtomDomain {
public:
    static constexpr int kMaxSlots = kMaxWeeksInCycle * kDaysPerWeek * kMaxHoursPerDay;
    static constexpr int kWordBits = 64;
    static constexpr int kWords = (kMaxSlots + kWordBits - 1) / kWordBits;

    // Every slot starts forbidden.
    TAtomDomain(std::int32_t atomID, std::int32_t weeksInCycle, std::int32_t hoursPerDay);

    std::int32_t AtomID() const { return FAtomID; }
    std::int32_t WeeksInCycle() const { return FWeeksInCycle; }
    std::int32_t HoursPerDay() const { return FHoursPerDay; }
    std::int32_t SlotsPerWeek() const { return FSlotsPerWeek; }
    std::int32_t SlotsTotal() const { return FSlotsTotal; }

    // False (no error) for a slot outside the domain's grid.
    bool IsAllowed(const TSlotKey& slot) const;
    std::int32_t AllowedCount() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }
    // In index order (week, day, hour); exactly AllowedCount entries.
    std::vector<TSlotKey> AllowedSlots() const;
    // The allowed slot with the lowest index; false, slot untouched, when none.
    bool FirstAllowed(TSlotKey& slot) const;

    // Both raise EDomain for a slot outside the grid.
    void Allow(const TSlotKey& slot);
    // True when the slot was allowed.
    bool Forbid(const TSlotKey& slot);
    void AllowAll();
    void ForbidAll();
    // Takes over the other domain's flags; raises EDomain for a null or differently
    // sized domain.
    void CopyFrom(const TAtomDomain* other);

    // Dense access for the searches: index must lie in [0, SlotsTotal).
    std::int32_t SlotIndex(const TSlotKey& slot) const {
        return slot.Week * FSlotsPerWeek + static_cast<std::int32_t>(slot.Day) * FHoursPerDay +
               slot.Hour;
    }
    TSlotKey SlotAt(std::int32_t index) const;
    bool IsAllowedAt(std::int32_t index) const {
        return (FBits[static_cast<std::size_t>(index) / kWordBits] >> (index % kWordBits)) & 1u;
    }
    // Calls visit(index) for every allowed slot in ascending index order.
    template <typename Visit>
    void ForEachAllowedIndex(Visit&& visit) const;

private:
    void CheckSlotRange(const TSlotKey& slot) const;

    std::int32_t FAtomID;
    std::int32_t FWeeksInCycle;
    std::int32_t FHoursPerDay;
    std::int32_t FSlotsPerWeek = 0;
    std::int32_t FSlotsTotal = 0;
    std::array<std::uint64_t, kWords> FBits{};
    std::int32_t FCount = 0;
};

template <typename Visit>
void TAtomDomain::ForEachAllowedIndex(Visit&& visit) const {
    for (int w = 0; w < kWords; ++w) {
        std::uint64_t word = FBits[w];
        while (word != 0) {
            visit(static_cast<std::int32_t>(w * kWordBits + std::countr_zero(word)));
            word &= word - 1;
        }
    }
}

// The domains of one run, indexed by atom ID (IDs are dense from 0). References
// handed out stay valid until GetOrCreate adds an ID at or past the reserved
// capacity.
class TDomainSet {
public:
    TDomainSet(std::int32_t weeksInCycle, std::int32_t hoursPerDay);

    std::int32_t WeeksInCycle() const { return FWeeksInCycle; }
    std::int32_t HoursPerDay() const { return FHoursPerDay; }

    void Reserve(std::int32_t atomCount);
    // Creates the domain (all slots forbidden) when missing; raises EDomain for a
    // negative ID.
    TAtomDomain& GetOrCreate(std::int32_t atomID);
    // Raises EDomain when the atom has no domain.
    TAtomDomain& Get(std::int32_t atomID) { return FDomains[CheckedIndex(atomID)]; }
    const TAtomDomain& Get(std::int32_t atomID) const { return FDomains[CheckedIndex(atomID)]; }
    bool Has(std::int32_t atomID) const {
        return atomID >= 0 && static_cast<std::size_t>(atomID) < FPresent.size() &&
               FPresent[atomID] != 0;
    }
    std::int32_t Count() const { return FCount; }
    // Both in ascending atom ID order.
    std::vector<std::int32_t> AllAtomIDs() const;
    std::vector<TAtomDomain*> AllDomains();

private:
    std::size_t CheckedIndex(std::int32_t atomID) const;

    std::int32_t FWeeksInCycle;
    std::int32_t FHoursPerDay;
    // Slot i of FDomains holds a real domain only where FPresent[i] is set.
    std::vector<TAtomDomain> FDomains;
    std::vector<std::uint8_t> FPresent;
    std::int32_t FCount = 0;
};

// The hours [Start, End) of a class day. A window reaching past the day must be
// cut with ClipToDay before its hours touch a day's cells.
struct THourWindow {
    std::int64_t Start = 0;
    std::int64_t End = 0;

    THourWindow ClipToDay(std::int32_t hoursPerDay) const;
};

// The shift's hours when the class follows one of the options' shifts (Shift in
// 1..ShiftCount and ShiftCount > 1), otherwise hours 0 to min(MaxHoursPerDay,
// HoursPerDay). Not cut to the day: shift settings are not validated.
THourWindow ClassHourWindow(const TSolverOptions& options, const TClassInfo& cls);

class TDomainBuilder {
public:
    // Both are borrowed and must outlive the builder; a null input raises EDomain.
    TDomainBuilder(const TScheduleInput* input, const TAtomDecomposition& decomp);
    TDomainBuilder(const TScheduleInput* input, TAtomDecomposition&& decomp) = delete;

    // A shift window that reaches outside the day raises the slot range error.
    std::unique_ptr<TDomainSet> Build() const;

private:
    TAtomDomain ClassDomain(std::int32_t atomID, const TClassInfo& cls) const;

    const TScheduleInput* FInput;
    const TAtomDecomposition& FDecomp;
};

}  // namespace korvane
