/*
 * Builds, for each atom, the set of slots it may take. TAtomDomain keeps one bit per slot of the
 * cycle, numbered week, then day, then hour, with FCount equal to the number of set bits.
 * TDomainSet stores domains in a vector indexed by atom ID, with presence flags. TDomainBuilder
 * makes one domain per class from its working days and hour window and copies those bits into each
 * of the class's atoms. Out-of-range input raises EDomain.
 */
#include "engine/UnitVyTableDomain.h"

#include <algorithm>
#include <limits>
#include <map>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Keeps a 64-bit hour printable through %d in an error message.
std::int32_t SaturateToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool DayInRange(TWeekDay day) {
    return static_cast<int>(day) < kDaysPerWeek;
}

}  // namespace

// --------------------------------------------------------------- TAtomDomain

TAtomDomain::TAtomDomain(std::int32_t atomID, std::int32_t weeksInCycle, std::int32_t hoursPerDay)
    : FAtomID(atomID), FWeeksInCycle(weeksInCycle), FHoursPerDay(hoursPerDay) {
    // Both sizes are checked before the slot counts are derived from them.
    if (weeksInCycle < 1 || weeksInCycle > kMaxWeeksInCycle)
        throw EDomain(Format("TAtomDomain: WeeksInCycle %d aralıqdan kənar (1..%d).", weeksInCycle,
                             kMaxWeeksInCycle));
    if (hoursPerDay < 1 || hoursPerDay > kMaxHoursPerDay)
        throw EDomain(Format("TAtomDomain: HoursPerDay %d aralıqdan kənar (1..%d).", hoursPerDay,
                             kMaxHoursPerDay));
    FSlotsPerWeek = kDaysPerWeek * hoursPerDay;
    FSlotsTotal = weeksInCycle * FSlotsPerWeek;
}

// Unlike Allow and Forbid, an out-of-range slot gives false instead of throwing.
bool TAtomDomain::IsAllowed(const TSlotKey& slot) const {
    if (slot.Week < 0 || slot.Week >= FWeeksInCycle) return false;
    if (slot.Hour < 0 || slot.Hour >= FHoursPerDay) return false;
    if (!DayInRange(slot.Day)) return false;
    return IsAllowedAt(SlotIndex(slot));
}

// Undoes the slot numbering. With 42 slots per week and 6 hours a day, index 50 is week 1, in-week
// slot 8, day 1, hour 2.
TSlotKey TAtomDomain::SlotAt(std::int32_t index) const {
    const std::int32_t inWeek = index % FSlotsPerWeek;
    return TSlotKey::Make(index / FSlotsPerWeek, static_cast<TWeekDay>(inWeek / FHoursPerDay),
                          inWeek % FHoursPerDay);
}

std::vector<TSlotKey> TAtomDomain::AllowedSlots() const {
    std::vector<TSlotKey> slots;
    slots.reserve(static_cast<std::size_t>(FCount));
    ForEachAllowedIndex([&](std::int32_t index) { slots.push_back(SlotAt(index)); });
    return slots;
}

// The lowest set bit is the earliest allowed slot: first by week, then day, then hour.
bool TAtomDomain::FirstAllowed(TSlotKey& slot) const {
    for (int w = 0; w < kWords; ++w) {
        if (FBits[w] != 0) {
            slot = SlotAt(w * kWordBits + std::countr_zero(FBits[w]));
            return true;
        }
    }
    return false;
}

void TAtomDomain::CheckSlotRange(const TSlotKey& slot) const {
    if (slot.Week < 0 || slot.Week >= FWeeksInCycle)
        throw EDomain(
            Format("Slot.Week %d aralıqdan kənar (0..%d).", slot.Week, FWeeksInCycle - 1));
    if (slot.Hour < 0 || slot.Hour >= FHoursPerDay)
        throw EDomain(Format("Slot.Hour %d aralıqdan kənar (0..%d).", slot.Hour, FHoursPerDay - 1));
    // A day past Sunday would address another day's or week's flags.
    if (!DayInRange(slot.Day))
        throw EDomain(Format("Slot.Day %d aralıqdan kənar (0..%d).", static_cast<int>(slot.Day),
                             kDaysPerWeek - 1));
}

// Allowing an already allowed slot leaves FCount unchanged, so repeats don't inflate it.
void TAtomDomain::Allow(const TSlotKey& slot) {
    CheckSlotRange(slot);
    const std::int32_t index = SlotIndex(slot);
    std::uint64_t& word = FBits[static_cast<std::size_t>(index) / kWordBits];
    const std::uint64_t bit = std::uint64_t{1} << (index % kWordBits);
    if ((word & bit) == 0) {
        word |= bit;
        ++FCount;
    }
}

// Returns false, with FCount unchanged, when the slot was already forbidden.
bool TAtomDomain::Forbid(const TSlotKey& slot) {
    CheckSlotRange(slot);
    const std::int32_t index = SlotIndex(slot);
    std::uint64_t& word = FBits[static_cast<std::size_t>(index) / kWordBits];
    const std::uint64_t bit = std::uint64_t{1} << (index % kWordBits);
    if ((word & bit) == 0) return false;
    word &= ~bit;
    --FCount;
    return true;
}

// Sets exactly the first FSlotsTotal bits and leaves bits past the cycle clear. With 64-bit words,
// 84 slots give one full word and a tail mask of the 20 low bits.
void TAtomDomain::AllowAll() {
    FBits.fill(0);
    const int fullWords = FSlotsTotal / kWordBits;
    for (int w = 0; w < fullWords; ++w) FBits[w] = ~std::uint64_t{0};
    const int tail = FSlotsTotal % kWordBits;
    if (tail != 0) FBits[fullWords] = (std::uint64_t{1} << tail) - 1;
    FCount = FSlotsTotal;
}

void TAtomDomain::ForbidAll() {
    FBits.fill(0);
    FCount = 0;
}

// Copies the bits and the count but keeps this domain's own atom ID; the sizes must match.
void TAtomDomain::CopyFrom(const TAtomDomain* other) {
    if (other == nullptr) throw EDomain("CopyFrom: Other nil ola bilməz.");
    if (other->FWeeksInCycle != FWeeksInCycle || other->FHoursPerDay != FHoursPerDay)
        throw EDomain("CopyFrom: domain ölçüləri uyğun deyil.");
    FBits = other->FBits;
    FCount = other->FCount;
}

// ---------------------------------------------------------------- TDomainSet

TDomainSet::TDomainSet(std::int32_t weeksInCycle, std::int32_t hoursPerDay)
    : FWeeksInCycle(weeksInCycle), FHoursPerDay(hoursPerDay) {}

void TDomainSet::Reserve(std::int32_t atomCount) {
    if (atomCount <= 0) return;
    FDomains.reserve(static_cast<std::size_t>(atomCount));
    FPresent.reserve(static_cast<std::size_t>(atomCount));
}

// An existing domain is returned as it is, not reset. Growing the vector can move stored domains,
// so references from earlier calls may no longer hold.
TAtomDomain& TDomainSet::GetOrCreate(std::int32_t atomID) {
    if (atomID < 0) throw EDomain(Format("TDomainSet.GetOrCreate: AtomID %d mənfidir.", atomID));
    if (Has(atomID)) return FDomains[static_cast<std::size_t>(atomID)];
    TAtomDomain domain(atomID, FWeeksInCycle, FHoursPerDay);
    const auto index = static_cast<std::size_t>(atomID);
    if (index >= FDomains.size()) {
        // The filler entries stand for missing IDs and are never handed out.
        FDomains.resize(index + 1, domain);
        FPresent.resize(index + 1, 0);
    }
    FDomains[index] = domain;
    FPresent[index] = 1;
    ++FCount;
    return FDomains[index];
}

std::size_t TDomainSet::CheckedIndex(std::int32_t atomID) const {
    if (!Has(atomID)) throw EDomain(Format("TDomainSet.Get: AtomID %d tapılmadı.", atomID));
    return static_cast<std::size_t>(atomID);
}

std::vector<std::int32_t> TDomainSet::AllAtomIDs() const {
    std::vector<std::int32_t> ids;
    ids.reserve(static_cast<std::size_t>(FCount));
    for (std::size_t i = 0; i < FPresent.size(); ++i)
        if (FPresent[i] != 0) ids.push_back(static_cast<std::int32_t>(i));
    return ids;
}

std::vector<TAtomDomain*> TDomainSet::AllDomains() {
    std::vector<TAtomDomain*> domains;
    domains.reserve(static_cast<std::size_t>(FCount));
    for (std::size_t i = 0; i < FPresent.size(); ++i)
        if (FPresent[i] != 0) domains.push_back(&FDomains[i]);
    return domains;
}

// -------------------------------------------------------------- hour windows

THourWindow THourWindow::ClipToDay(std::int32_t hoursPerDay) const {
    // Clamps to hours 0 up to hoursPerDay. An empty result is Start to Start, so a window of -1 to
    // 8 in a 6-hour day gives 0 to 6.
    const std::int64_t start = std::max<std::int64_t>(Start, 0);
    const std::int64_t end = std::min<std::int64_t>(End, hoursPerDay);
    return end > start ? THourWindow{start, end} : THourWindow{start, start};
}

// A shift class gets the hours after all earlier shifts: ShiftHours {6, 5} and shift 2 give hours
// 6 to 11. Other classes start at 0 and end at the smaller of their own and the day's hour count.
THourWindow ClassHourWindow(const TSolverOptions& options, const TClassInfo& cls) {
    if (ShiftRuleApplies(cls, options)) {
        const std::int32_t shiftIdx = cls.Shift - 1;
        if (shiftIdx >= static_cast<std::int32_t>(options.ShiftHours.size())) return {};
        // Summed in 64 bits: unvalidated shift hours may not fit a 32-bit sum.
        std::int64_t start = 0;
        for (std::int32_t i = 0; i < shiftIdx; ++i) start += options.ShiftHours[i];
        return THourWindow{start, start + options.ShiftHours[shiftIdx]};
    }
    return THourWindow{0, std::min(cls.MaxHoursPerDay, options.HoursPerDay)};
}

// ------------------------------------------------------------ TDomainBuilder

TDomainBuilder::TDomainBuilder(const TScheduleInput* input, const TAtomDecomposition& decomp)
    : FInput(input), FDecomp(decomp) {
    if (input == nullptr) throw EDomain("TDomainBuilder: AInput nil ola bilməz.");
}

// Every atom of a class gets the same domain, so it is made once per class.
TAtomDomain TDomainBuilder::ClassDomain(std::int32_t atomID, const TClassInfo& cls) const {
    const TSolverOptions& options = FInput->Options();
    TAtomDomain domain(atomID, options.WeeksInCycle(), options.HoursPerDay);
    // A class with no working day keeps the domain as constructed, with no slot allowed here.
    if (cls.WorkingDays.Empty()) return domain;
    const THourWindow window = ClassHourWindow(options, cls);
    const std::int32_t hours = domain.HoursPerDay();
    // A nonempty window reaching outside the day is an error rather than being clipped. The
    // reported hour is the window start when that lies outside the day, else the first hour past
    // it, so 4 to 8 in a 6-hour day reports 6.
    if (window.Start < window.End && (window.Start < 0 || window.End > hours)) {
        // The first hour of the window that no day has.
        const std::int64_t badHour =
            window.Start < 0 || window.Start >= hours ? window.Start : hours;
        throw EDomain(
            Format("Slot.Hour %d aralıqdan kənar (0..%d).", SaturateToInt32(badHour), hours - 1));
    }
    // Only an empty window or one inside the day gets here, and an empty window allows no hour.
    const THourWindow inside = window.ClipToDay(hours);
    for (std::int32_t week = 0; week < domain.WeeksInCycle(); ++week)
        for (int day = wdMonday; day <= wdSunday; ++day) {
            if (!cls.WorkingDays.Contains(static_cast<TWeekDay>(day))) continue;
            for (auto hour = static_cast<std::int32_t>(inside.Start); hour < inside.End; ++hour)
                domain.Allow(TSlotKey::Make(week, static_cast<TWeekDay>(day), hour));
        }
    return domain;
}

// Class domains are cached by class ID, so each is built once, with the ID of the class's first
// atom. CopyFrom then gives every atom the class's bits under its own ID.
std::unique_ptr<TDomainSet> TDomainBuilder::Build() const {
    const TSolverOptions& options = FInput->Options();
    auto set = std::make_unique<TDomainSet>(options.WeeksInCycle(), options.HoursPerDay);
    set->Reserve(FDecomp.AtomCount());
    std::map<std::int32_t, TAtomDomain> byClass;
    for (const TAtomLesson& atom : FDecomp.Atoms) {
        auto it = byClass.find(atom.ClassID);
        if (it == byClass.end()) {
            TClassInfo cls;
            // An atom whose class is absent from the input stops the build with EDomain.
            if (!FInput->FindClass(atom.ClassID, cls))
                throw EDomain(Format("AtomID %d: %d ID-li sinif input-da yoxdur.", atom.AtomID,
                                     atom.ClassID));
            it = byClass.emplace(atom.ClassID, ClassDomain(atom.AtomID, cls)).first;
        }
        set->GetOrCreate(atom.AtomID).CopyFrom(&it->second);
    }
    return set;
}

}  // namespace korvane
