/*
 * Searches for a lesson timetable by min-conflicts local search: each atom, a lesson with a class,
 * its groups' teachers and a room, holds one slot of the cycle's grid, and the search keeps moving
 * a conflicted atom to the domain slot with the fewest conflicts. The constructor turns the input
 * and decomposition into dense tables: class windows, teacher and shared-room indices, and
 * per-atom domains. Each Move then updates per-cell counts, intrusive per-cell atom lists,
 * per-class day masks and the conflicted-atom set, so the total and an atom's conflicts are read
 * without a rescan. RunOnce drives one search with tabu marks, kicks and restarts and keeps its
 * best assignment; Run repeats it over several attempts and fills the schedule from the best one.
 * With FVerify set, every change is checked against from-scratch recounts that follow the rules
 * term by term.
 */
#include "engine/UnitVyTableMinConflicts.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Iteration cap of one run when the options give no positive AnnealingIterations.
constexpr std::int32_t kMaxIterDefault = 50000;
// A run whose best is still above zero stops once more than this many milliseconds pass without a
// new best.
constexpr std::uint32_t kStallMs = 5000;
// Every this many iterations the total is taken, compared with the best, and progress is reported.
constexpr std::int32_t kCheckEvery = 100;
// Ten checks in a row without a new best, about 1000 iterations, trigger a kick of random moves.
constexpr std::int32_t kChecksBeforeKick = 10;
// Kick sizes: 10 random moves at first, 10 more after every third kick, never more than 50.
constexpr std::int32_t kKickStart = 10;
constexpr std::int32_t kKickStep = 10;
constexpr std::int32_t kKickMax = 50;
// After this many kicks without a new best, the whole assignment is drawn afresh.
constexpr std::int32_t kKicksBeforeRestart = 15;
// Percent of target choices that may also take a slot one conflict worse than the best found.
constexpr std::int32_t kExplorePercent = 5;
// Added per lesson a class has on a day that is not one of its working days (per atom in
// DayPenalty).
constexpr std::int32_t kWorkingDayPenalty = 10;
// Added once for a working day on which a class has no lesson inside its window.
constexpr std::int32_t kEmptyDayPenalty = 5;
// Run makes at most this many RunOnce attempts.
constexpr std::int32_t kRunAttempts = 10;
// Random draws among the conflicted atoms before the non-tabu ones are listed.
constexpr int kCandidateDraws = 8;
constexpr std::int32_t kClockMask = 15;  // the clock is read when i & kClockMask is 0

// Spreads the bits of x so that neighbouring inputs, such as consecutive attempt numbers or clock
// ticks, give unrelated 64-bit outputs: a constant is added, then two xor-shift-multiply rounds
// and a final xor-shift follow.
std::uint64_t Mix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Inline bit count: the portable build has no popcount instruction, and the
// library call would cost more than the count itself in the inner loop.
int PopCount(std::uint32_t x) {
    // Counts bits in parallel: first in pairs, then in nibbles, then in bytes; the multiply adds
    // the four byte counts into the top byte. Example: 0b1011 gives 3.
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return static_cast<int>((x * 0x01010101u) >> 24);
}
// Index of the highest set bit. x must not be zero, as __builtin_clz(0) is undefined, so every
// caller first checks for a nonzero mask.
int HighestBit(std::uint32_t x) { return 31 - __builtin_clz(x); }
// Mask of the hours below hour; e.g. hour 3 gives 0b0111. Like every hour mask here, it needs
// hours below 32.
std::uint32_t BitsBelow(int hour) { return (1u << hour) - 1u; }

// The atom's teacher IDs, sorted and without duplicates, so that a teacher who leads two groups of
// one atom counts once per slot.
std::vector<std::int32_t> DistinctTeachers(const TAtomLesson& atom) {
    std::vector<std::int32_t> ids;
    for (const TGroupAssignment& g : atom.Groups) ids.push_back(g.TeacherID);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Only rooms that exist and are not class rooms are tracked for clashes; -1 means no room.
bool IsSharedRoom(const TScheduleInput& input, std::int32_t roomID) {
    TRoomInfo room;
    return roomID != -1 && input.FindRoom(roomID, room) && !room.IsClassRoom;
}

// Puts link at the front of the doubly linked list starting at head. next and prev are shared by
// all lists and indexed by link number.
void PushLink(std::int32_t& head, std::int32_t link, std::vector<std::int32_t>& next,
              std::vector<std::int32_t>& prev) {
    next[link] = head;
    prev[link] = -1;
    if (head >= 0) prev[head] = link;
    head = link;
}

// Unlinks link in constant time. Its own next and prev are left as they are; PushLink overwrites
// them when the link is used again.
void DropLink(std::int32_t& head, std::int32_t link, std::vector<std::int32_t>& next,
              std::vector<std::int32_t>& prev) {
    if (prev[link] >= 0)
        next[prev[link]] = next[link];
    else
        head = next[link];
    if (next[link] >= 0) prev[next[link]] = prev[link];
}

}  // namespace

// The stats as text: one labelled line per counter, each line ending in CRLF.
std::string TMinConflictsStats::Summary() const {
    std::string s;
    s += "--- Min-Conflicts statistikası ---\r\n";
    s += Format("  İterasiya:           %d\r\n", Iterations);
    s += Format("  Atom köçürmə:        %d\r\n", AtomMoves);
    s += Format("  Plateau kick:        %d\r\n", PlateauKicks);
    s += Format("  Vaxt:                %d ms\r\n", static_cast<int>(ElapsedMs));
    s += "  ---\r\n";
    s += Format("  İlkin konflikt:      %d\r\n", InitialConflicts);
    s += Format("  Son konflikt:        %d\r\n", FinalConflicts);
    s += Format("  Ən yaxşı konflikt:   %d\r\n", BestConflicts);
    return s;
}

// ---------------------------------------------------------------- set-up

TMinConflictsSolver::TMinConflictsSolver(const TScheduleInput* input, const TAtomDecomposition& decomp,
                                         const TDomainSet* domainSet, std::uint32_t attempt)
    : FInput(input), FDecomp(decomp) {
    // Both pointers are required; a null one raises EMinConflicts before any table is built.
    if (!input) throw EMinConflicts("AInput nil.");
    if (!domainSet) throw EMinConflicts("ADomainSet nil.");
    const TSolverOptions& options = input->Options();
    // The best schedule fixes the grid dimensions that every table below uses.
    FBest = std::make_unique<TSchedule>(options.WeeksInCycle(), options.HoursPerDay);
    FWeeks = FBest->WeeksInCycle();
    FHours = FBest->HoursPerDay();
    FDays = FWeeks * kDaysPerWeek;
    FSlots = FBest->SlotsTotal();
    // Slot index s is day * FHours + hour, with days counted across every week of the cycle; e.g.
    // with 8 hours a day, slot 19 is day 2, hour 3. The tables spare the inner loops a division.
    FSlotDay.resize(FSlots);
    FSlotHour.resize(FSlots);
    for (std::int32_t s = 0; s < FSlots; ++s) {
        FSlotDay[s] = s / FHours;
        FSlotHour[s] = s % FHours;
    }
    // The order matters: the atom tables need the class index, the state arrays need the sizes of
    // both, and ClearAssignment needs the state arrays.
    const auto classIndex = BuildClassTables();
    BuildAtomTables(*domainSet, classIndex);
    AllocateState();
    ClearAssignment();

    // Attempts started in the same clock tick still differ: the attempt number
    // picks the stream and is mixed into the seed.
    FStream = Mix64(0x4D696E436F6E666CULL + attempt);
    const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    FRandom.Seed(Mix64(ticks ^ Mix64(attempt)), FStream);
}

TMinConflictsSolver::~TMinConflictsSolver() = default;

// Gives each class a dense index in input order and records its daily maximum, its working days
// and its window as an hour mask over [First, End). Returns the ID-to-index map for
// BuildAtomTables.
std::map<std::int32_t, std::int32_t> TMinConflictsSolver::BuildClassTables() {
    std::map<std::int32_t, std::int32_t> classIndex;
    const TSolverOptions& options = FInput->Options();
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const TClassWindow w = ShiftHourWindow(cls, options);
        ClassInfo info;
        info.ID = cls.ID;
        info.MaxHours = cls.MaxHoursPerDay;
        info.WorkingDays = cls.WorkingDays.Bits;
        for (std::int32_t h = w.First; h < w.End; ++h) info.Window |= 1u << h;
        classIndex[cls.ID] = static_cast<std::int32_t>(FClasses.size());
        FClasses.push_back(info);
    }
    // FNonAllowed holds, per class and per day of the cycle, the window hours where a free hour
    // counts as a gap. It starts as the whole window, and each allowed gap is then removed.
    FNonAllowed.assign(FClasses.size() * FDays, 0);
    for (std::size_t c = 0; c < FClasses.size(); ++c)
        std::fill_n(FNonAllowed.begin() + static_cast<std::ptrdiff_t>(c * FDays), FDays, FClasses[c].Window);
    for (const TAllowedGap& gap : FInput->AllAllowedGaps()) {
        const auto it = classIndex.find(gap.ClassID);
        // Gaps of unknown classes, and gaps outside the grid, are ignored.
        if (it == classIndex.end() || gap.Week < 0 || gap.Week >= FWeeks || gap.Day >= kDaysPerWeek ||
            gap.Hour < 0 || gap.Hour >= FHours)
            continue;
        FNonAllowed[it->second * FDays + gap.Week * kDaysPerWeek + gap.Day] &= ~(1u << gap.Hour);
    }
    return classIndex;
}

// Teacher IDs found in any atom get dense indices in ascending ID order; shared rooms get indices
// in order of first use. Each atom's teachers are stored back to back in FAtomTeachers, found by
// TeacherOff and TeacherCount.
void TMinConflictsSolver::BuildAtomTables(const TDomainSet& domains,
                                          const std::map<std::int32_t, std::int32_t>& classIndex) {
    const std::vector<TAtomLesson>& atoms = FDecomp.Atoms;
    std::map<std::int32_t, std::int32_t> teacherIndex;
    std::map<std::int32_t, std::int32_t> roomIndex;
    for (const TAtomLesson& atom : atoms)
        for (const TGroupAssignment& g : atom.Groups) teacherIndex.emplace(g.TeacherID, 0);
    for (auto& [id, index] : teacherIndex) {
        index = static_cast<std::int32_t>(FTeacherIDs.size());
        FTeacherIDs.push_back(id);
    }

    FAtoms.resize(atoms.size());
    std::vector<std::int32_t> slots;
    for (std::size_t a = 0; a < atoms.size(); ++a) {
        const TAtomLesson& atom = atoms[a];
        AtomInfo& info = FAtoms[a];
        const auto cls = classIndex.find(atom.ClassID);
        info.Class = cls == classIndex.end() ? -1 : cls->second;
        if (IsSharedRoom(*FInput, atom.RoomID))
            info.Room = roomIndex.emplace(atom.RoomID, static_cast<std::int32_t>(roomIndex.size())).first->second;
        info.TeacherOff = static_cast<std::int32_t>(FAtomTeachers.size());
        for (std::int32_t id : DistinctTeachers(atom)) FAtomTeachers.push_back(teacherIndex[id]);
        info.TeacherCount = static_cast<std::int32_t>(FAtomTeachers.size()) - info.TeacherOff;
        info.LinkBase = FLinkCount;
        // Each atom owns 2 + TeacherCount links: LinkBase for its class cell, LinkBase + 1 + j for
        // teacher j, and the last for its room cell. The room link is reserved even when the atom
        // has no shared room.
        FLinkCount += 2 + info.TeacherCount;

        slots.clear();
        const TAtomDomain& domain = domains.Get(atom.AtomID);
        // A domain with the same dimensions is read by slot index directly. Otherwise its slots
        // are converted one by one, and those off this grid are dropped.
        if (domain.WeeksInCycle() == FWeeks && domain.HoursPerDay() == FHours)
            domain.ForEachAllowedIndex([&](std::int32_t s) { slots.push_back(s); });
        else
            for (const TSlotKey& slot : domain.AllowedSlots())
                if (FBest->InGrid(slot)) slots.push_back(FBest->SlotIndex(slot));
        // All atoms of a class share one domain: store it once.
        const bool samePrevious = a > 0 && std::equal(slots.begin(), slots.end(), DomainOf(FAtoms[a - 1]),
                                                      DomainOf(FAtoms[a - 1]) + FAtoms[a - 1].DomainLen);
        info.DomainLen = static_cast<std::int32_t>(slots.size());
        // Only the previous atom's domain is compared, so sharing works for atoms with equal
        // domains that follow one another; the day list is then shared too.
        if (samePrevious) {
            info.DomainOff = FAtoms[a - 1].DomainOff;
            info.DomainDayOff = FAtoms[a - 1].DomainDayOff;
            info.DomainDayCount = FAtoms[a - 1].DomainDayCount;
        } else {
            info.DomainOff = static_cast<std::int32_t>(FDomainPool.size());
            FDomainPool.insert(FDomainPool.end(), slots.begin(), slots.end());
            info.DomainDayOff = static_cast<std::int32_t>(FDomainDays.size());
            // Groups the domain by day: each run of slots on one day becomes one entry with an
            // hour mask. A day that comes back after another day starts a new entry.
            for (std::int32_t slot : slots) {
                if (FDomainDays.size() == static_cast<std::size_t>(info.DomainDayOff) ||
                    FDomainDays.back().Day != FSlotDay[slot])
                    FDomainDays.push_back({FSlotDay[slot], 0});
                FDomainDays.back().Hours |= 1u << FSlotHour[slot];
            }
            info.DomainDayCount = static_cast<std::int32_t>(FDomainDays.size()) - info.DomainDayOff;
        }
    }
    FRoomCount = static_cast<std::int32_t>(roomIndex.size());
}

// Sizes every state array from the tables: per atom; per class, teacher or room and slot (a count
// and a list head); per link; and per class and day. FZeroRow is a row of zeros that ChooseTarget
// uses in place of a missing teacher or room row.
void TMinConflictsSolver::AllocateState() {
    const std::size_t atoms = FAtoms.size();
    FSlot.assign(atoms, -1);
    FBestSlot.assign(atoms, -1);
    FConflictedPos.assign(atoms, -1);
    FTabuUntil.assign(atoms, 0);
    FTabuEpoch.assign(atoms, 0);
    FClassCnt.assign(FClasses.size() * FSlots, 0);
    FTeacherCnt.assign(FTeacherIDs.size() * FSlots, 0);
    FRoomCnt.assign(static_cast<std::size_t>(FRoomCount) * FSlots, 0);
    FClassHead.assign(FClassCnt.size(), -1);
    FTeacherHead.assign(FTeacherCnt.size(), -1);
    FRoomHead.assign(FRoomCnt.size(), -1);
    FLinkNext.assign(FLinkCount, -1);
    FLinkPrev.assign(FLinkCount, -1);
    FLinkAtom.assign(FLinkCount, -1);
    // Maps each link back to its atom, so walking a cell's list yields atoms.
    for (std::size_t a = 0; a < atoms; ++a)
        for (std::int32_t k = 0; k < 2 + FAtoms[a].TeacherCount; ++k)
            FLinkAtom[FAtoms[a].LinkBase + k] = static_cast<std::int32_t>(a);
    FDayMask.assign(FClasses.size() * FDays, 0);
    FDayTerm.assign(FDayMask.size(), 0);
    FDayOwn.assign(FDayMask.size(), 0);
    FZeroRow.assign(FSlots, 0);
}

// Throws when the decomposition does not know the ID. Otherwise the ID itself serves as the index
// into the per-atom tables.
std::int32_t TMinConflictsSolver::IndexOfAtom(std::int32_t atomID) const {
    if (FDecomp.FindAtom(atomID) != nullptr) return atomID;
    throw EMinConflicts(Format("FindAtom: %d tapılmadı.", atomID));
}

// Turns a slot key into its index, raising EMinConflicts with the operation's name when the slot
// lies off the grid.
std::int32_t TMinConflictsSolver::CheckedSlotIndex(const TSlotKey& slot, const char* operation) const {
    if (!FBest->InGrid(slot))
        throw EMinConflicts(Format("%s: slot %s cədvəldən kənardadır.", operation, slot.ToString().c_str()));
    return FBest->SlotIndex(slot);
}

TSlotKey TMinConflictsSolver::SlotKeyOf(std::int32_t s) const { return FBest->SlotFromIndex(s); }

// ---------------------------------------------------------------- incremental structures

void TMinConflictsSolver::ClearAssignment() {
    // Unplaces every atom and resets the counts, list heads, masks and excess counters.
    std::fill(FSlot.begin(), FSlot.end(), -1);
    FAssigned.clear();
    std::fill(FClassCnt.begin(), FClassCnt.end(), 0);
    std::fill(FTeacherCnt.begin(), FTeacherCnt.end(), 0);
    std::fill(FRoomCnt.begin(), FRoomCnt.end(), 0);
    std::fill(FClassHead.begin(), FClassHead.end(), -1);
    std::fill(FTeacherHead.begin(), FTeacherHead.end(), -1);
    std::fill(FRoomHead.begin(), FRoomHead.end(), -1);
    std::fill(FDayMask.begin(), FDayMask.end(), 0);
    FClassExcess = FTeacherExcess = FRoomExcess = 0;
    FDaySum = 0;
    // With every mask empty the day terms are not zero: each working class day adds
    // kEmptyDayPenalty, so two classes with five working days each in a one-week cycle start at
    // 50.
    for (std::size_t c = 0; c < FClasses.size(); ++c)
        for (std::int32_t day = 0; day < FDays; ++day) {
            const std::size_t idx = c * FDays + day;
            FDayTerm[idx] = DayTerm(static_cast<std::int32_t>(c), day, 0);
            FDayOwn[idx] = DayPenalty(static_cast<std::int32_t>(c), day, 0, -1);
            FDaySum += FDayTerm[idx];
        }
    // Positions are reset through the list itself, so only the atoms in it are touched.
    for (std::int32_t atom : FConflicted) FConflictedPos[atom] = -1;
    FConflicted.clear();
    if (FVerify) Verify("ClearAssignment");
}

void TMinConflictsSolver::ChangeDayMask(std::int32_t c, std::int32_t day, std::uint32_t newMask) {
    // Keeps FDaySum equal to the sum of all FDayTerm entries by adding the difference, and
    // refreshes the day's shared FDayOwn. Every change to a day mask goes through here.
    const std::size_t idx = static_cast<std::size_t>(c) * FDays + day;
    FDayMask[idx] = newMask;
    const std::int32_t term = DayTerm(c, day, newMask);
    FDaySum += term - FDayTerm[idx];
    FDayTerm[idx] = term;
    FDayOwn[idx] = DayPenalty(c, day, newMask, -1);
}

void TMinConflictsSolver::Index(std::int32_t atom, std::int32_t s) {
    // Places atom at slot s in every structure: the class, teacher and room counts and lists, the
    // excess counters and the class's day mask.
    const AtomInfo& a = FAtoms[atom];
    FSlot[atom] = s;
    if (a.Class >= 0) {
        const std::size_t cell = static_cast<std::size_t>(a.Class) * FSlots + s;
        const std::int32_t n = ++FClassCnt[cell];
        const std::uint32_t bit = 1u << FSlotHour[s];
        // Each atom from the second one on adds one excess, so a cell with n atoms holds n - 1.
        // Class clashes count only inside the class window, as in RecountTotalConflicts.
        if (n >= 2 && (FClasses[a.Class].Window & bit)) ++FClassExcess;
        // The mask changes only when the cell becomes occupied; further atoms at the same hour
        // leave it as it is.
        if (n == 1) {
            const std::int32_t day = FSlotDay[s];
            ChangeDayMask(a.Class, day, FDayMask[static_cast<std::size_t>(a.Class) * FDays + day] | bit);
        }
        PushLink(FClassHead[cell], a.LinkBase, FLinkNext, FLinkPrev);
    }
    const std::int32_t* teachers = TeachersOf(a);
    for (std::int32_t j = 0; j < a.TeacherCount; ++j) {
        const std::size_t cell = static_cast<std::size_t>(teachers[j]) * FSlots + s;
        // Teacher and room clashes count at every hour.
        if (++FTeacherCnt[cell] >= 2) ++FTeacherExcess;
        PushLink(FTeacherHead[cell], a.LinkBase + 1 + j, FLinkNext, FLinkPrev);
    }
    if (a.Room >= 0) {
        const std::size_t cell = static_cast<std::size_t>(a.Room) * FSlots + s;
        if (++FRoomCnt[cell] >= 2) ++FRoomExcess;
        PushLink(FRoomHead[cell], a.LinkBase + 1 + a.TeacherCount, FLinkNext, FLinkPrev);
    }
}

// The mirror of Index. It reads the old slot from FSlot before clearing it, so it must run while
// the atom is still recorded there.
void TMinConflictsSolver::Unindex(std::int32_t atom) {
    const AtomInfo& a = FAtoms[atom];
    const std::int32_t s = FSlot[atom];
    FSlot[atom] = -1;
    if (a.Class >= 0) {
        const std::size_t cell = static_cast<std::size_t>(a.Class) * FSlots + s;
        // n is the count before the decrement, so n == 1 means the cell is now empty and the hour
        // leaves the day mask.
        const std::int32_t n = FClassCnt[cell]--;
        const std::uint32_t bit = 1u << FSlotHour[s];
        if (n >= 2 && (FClasses[a.Class].Window & bit)) --FClassExcess;
        if (n == 1) {
            const std::int32_t day = FSlotDay[s];
            ChangeDayMask(a.Class, day, FDayMask[static_cast<std::size_t>(a.Class) * FDays + day] & ~bit);
        }
        DropLink(FClassHead[cell], a.LinkBase, FLinkNext, FLinkPrev);
    }
    const std::int32_t* teachers = TeachersOf(a);
    for (std::int32_t j = 0; j < a.TeacherCount; ++j) {
        const std::size_t cell = static_cast<std::size_t>(teachers[j]) * FSlots + s;
        if (FTeacherCnt[cell]-- >= 2) --FTeacherExcess;
        DropLink(FTeacherHead[cell], a.LinkBase + 1 + j, FLinkNext, FLinkPrev);
    }
    if (a.Room >= 0) {
        const std::size_t cell = static_cast<std::size_t>(a.Room) * FSlots + s;
        if (FRoomCnt[cell]-- >= 2) --FRoomExcess;
        DropLink(FRoomHead[cell], a.LinkBase + 1 + a.TeacherCount, FLinkNext, FLinkPrev);
    }
}

// The class-day part of the total: empty working days, hours beyond the
// maximum, lessons on a day off and unallowed free hours, all from the mask.
std::int32_t TMinConflictsSolver::DayTerm(std::int32_t c, std::int32_t day, std::uint32_t mask) const {
    const ClassInfo& cls = FClasses[c];
    // Only window hours count here, so lessons outside the window add nothing to the day's count.
    const std::uint32_t busy = mask & cls.Window;
    const bool working = (cls.WorkingDays >> (day % kDaysPerWeek)) & 1u;
    const std::int32_t k = PopCount(busy);
    // An empty working day gives its fixed penalty and nothing else; an empty day off gives zero.
    if (k == 0 && working) return kEmptyDayPenalty;
    std::int32_t term = k > cls.MaxHours ? k - cls.MaxHours : 0;
    // On a day off every lesson adds kWorkingDayPenalty, so three lessons add 30.
    if (!working) term += kWorkingDayPenalty * k;
    if (k > 0) {
        // The window hours below the last lesson that are free: the leading ones
        // and the inner ones.
        const std::uint32_t nonAllowed = FNonAllowed[static_cast<std::size_t>(c) * FDays + day];
        // Example: window hours 0 to 5 and lessons at hours 1 and 3. BitsBelow(3) is 0b0111;
        // taking away the busy bits leaves hours 0 and 2, so 2 is added unless those hours are
        // allowed gaps.
        term += PopCount(nonAllowed & BitsBelow(HighestBit(busy)) & ~busy);
    }
    return term;
}

// The daily-maximum, gap and working-day terms of one atom at one hour of a
// class day, given the hours the class's other atoms hold that day. An atom at
// its own slot has its hour in the day's mask already; with hour -1 the mask is
// taken as it is, which gives the same terms for every atom of that class day.
std::int32_t TMinConflictsSolver::DayPenalty(std::int32_t c, std::int32_t day, std::uint32_t othersMask,
                                             std::int32_t hour) const {
    const ClassInfo& cls = FClasses[c];
    // The atom's hour counts once even when othersMask already has it. For the daily maximum,
    // othersMask counts in full, window or not; the gap count uses window hours only.
    const std::uint32_t bit = hour >= 0 ? 1u << hour : 0u;
    const std::int32_t hours = (hour >= 0 ? 1 : 0) + PopCount(othersMask & ~bit);
    std::int32_t v = hours > cls.MaxHours ? hours - cls.MaxHours : 0;
    const std::uint32_t busy = (othersMask | bit) & cls.Window;
    if (busy) v += PopCount(FNonAllowed[static_cast<std::size_t>(c) * FDays + day] & BitsBelow(HighestBit(busy)) & ~busy);
    // A day off adds the penalty once per atom here, not once per lesson as in DayTerm.
    if (!((cls.WorkingDays >> (day % kDaysPerWeek)) & 1u)) v += kWorkingDayPenalty;
    return v;
}

std::int32_t TMinConflictsSolver::OwnConflicts(std::int32_t atom) const {
    // The conflicts the atom sees at its own slot: one per other atom in its class cell, its
    // teacher cells and its room cell, plus its class day's shared term. Unplaced or classless
    // atoms get zero, so they never enter FConflicted.
    const AtomInfo& a = FAtoms[atom];
    const std::int32_t s = FSlot[atom];
    if (s < 0 || a.Class < 0) return 0;
    std::int32_t v = FClassCnt[static_cast<std::size_t>(a.Class) * FSlots + s] - 1;
    const std::int32_t* teachers = TeachersOf(a);
    for (std::int32_t j = 0; j < a.TeacherCount; ++j)
        v += FTeacherCnt[static_cast<std::size_t>(teachers[j]) * FSlots + s] - 1;
    if (a.Room >= 0) v += FRoomCnt[static_cast<std::size_t>(a.Room) * FSlots + s] - 1;
    return v + FDayOwn[static_cast<std::size_t>(a.Class) * FDays + FSlotDay[s]];
}

// Whether the class day of slot s has a nonzero shared day term; false for s = -1.
bool TMinConflictsSolver::DayOwnConflicted(std::int32_t atom, std::int32_t s) const {
    const std::int32_t c = FAtoms[atom].Class;
    return s >= 0 && c >= 0 && FDayOwn[static_cast<std::size_t>(c) * FDays + FSlotDay[s]] > 0;
}

void TMinConflictsSolver::RefreshConflicted(std::int32_t atom) {
    // FConflicted is an unordered set with positions kept in FConflictedPos. Adding appends;
    // removing moves the last element into the hole. Both take constant time.
    const bool conflicted = FSlot[atom] >= 0 && OwnConflicts(atom) > 0;
    std::int32_t& pos = FConflictedPos[atom];
    // Nothing to do when the membership already matches.
    if (conflicted == (pos >= 0)) return;
    if (conflicted) {
        pos = static_cast<std::int32_t>(FConflicted.size());
        FConflicted.push_back(atom);
    } else {
        const std::int32_t last = FConflicted.back();
        FConflicted[pos] = last;
        FConflictedPos[last] = pos;
        FConflicted.pop_back();
        pos = -1;
    }
}

// Re-judges every atom whose conflicts a change at slot s can alter: the atoms
// sharing a teacher or the room there, and the class's atoms in that cell or,
// when the class's busy hours of the day changed, on the whole day.
void TMinConflictsSolver::RefreshAround(std::int32_t atom, std::int32_t s, TClassScope scope) {
    const AtomInfo& a = FAtoms[atom];
    if (a.Class >= 0 && scope != csNone) {
        const std::size_t cells = static_cast<std::size_t>(a.Class) * FSlots;
        // csCell walks only the atoms in the class cell at s. csDay walks every busy hour of the
        // class day through its mask, and each hour's cell list. csNone skips the class part.
        if (scope == csCell) {
            for (std::int32_t l = FClassHead[cells + s]; l >= 0; l = FLinkNext[l]) RefreshConflicted(FLinkAtom[l]);
        } else {
            const std::int32_t day = FSlotDay[s];
            const std::size_t dayBase = cells + static_cast<std::size_t>(day) * FHours;
            for (std::uint32_t mask = FDayMask[static_cast<std::size_t>(a.Class) * FDays + day]; mask; mask &= mask - 1)
                for (std::int32_t l = FClassHead[dayBase + __builtin_ctz(mask)]; l >= 0; l = FLinkNext[l])
                    RefreshConflicted(FLinkAtom[l]);
        }
    }
    // The teacher and room cells at s are walked whatever the scope.
    const std::int32_t* teachers = TeachersOf(a);
    for (std::int32_t j = 0; j < a.TeacherCount; ++j)
        for (std::int32_t l = FTeacherHead[static_cast<std::size_t>(teachers[j]) * FSlots + s]; l >= 0; l = FLinkNext[l])
            RefreshConflicted(FLinkAtom[l]);
    if (a.Room >= 0)
        for (std::int32_t l = FRoomHead[static_cast<std::size_t>(a.Room) * FSlots + s]; l >= 0; l = FLinkNext[l])
            RefreshConflicted(FLinkAtom[l]);
}

void TMinConflictsSolver::RefreshAll() {
    for (std::int32_t atom : FAssigned) RefreshConflicted(atom);
}

// Only the cells whose counts changed need a fresh look, unless the move turned
// the day part of a class day's conflicts on or off: then its every atom does.
void TMinConflictsSolver::Move(std::int32_t atom, std::int32_t s) {
    // The day flags are read before the move, so that a change of the shared day term between zero
    // and nonzero can be detected afterwards.
    const std::int32_t old = FSlot[atom];
    if (old == s) return;
    const bool oldDayBefore = DayOwnConflicted(atom, old);
    const bool newDayBefore = DayOwnConflicted(atom, s);
    // A first placement adds the atom to FAssigned; a move first unindexes the atom from its old
    // slot.
    if (old >= 0)
        Unindex(atom);
    else
        FAssigned.push_back(atom);
    Index(atom, s);
    ++FStats.AtomMoves;
    const bool newDayFlipped = newDayBefore != DayOwnConflicted(atom, s);
    RefreshAround(atom, s, newDayFlipped ? csDay : csCell);
    if (old >= 0) {
        const bool sameDay = FSlotDay[old] == FSlotDay[s];
        const bool oldDayFlipped = oldDayBefore != DayOwnConflicted(atom, old);
        // When both slots share a day whose term flipped, the day walk above has already covered
        // the class atoms at the old hour, so only the teacher and room cells there remain.
        RefreshAround(atom, old, sameDay && newDayFlipped ? csNone : oldDayFlipped ? csDay : csCell);
    }
    // The atom itself is judged last, after all its cells are up to date.
    RefreshConflicted(atom);
    if (FVerify) Verify(Format("atom %d -> %s", FDecomp.Atoms[atom].AtomID, SlotKeyOf(s).ToString().c_str()));
}

void TMinConflictsSolver::RandomAssignment() {
    // Every atom with a nonempty domain gets a slot drawn uniformly from its domain; atoms with an
    // empty domain stay unplaced. Indexing without per-move refreshes, then one RefreshAll, builds
    // the conflicted set once.
    ClearAssignment();
    for (std::size_t atom = 0; atom < FAtoms.size(); ++atom) {
        const AtomInfo& a = FAtoms[atom];
        if (a.DomainLen == 0) continue;
        Index(static_cast<std::int32_t>(atom), DomainOf(a)[FRandom.Below(a.DomainLen)]);
        FAssigned.push_back(static_cast<std::int32_t>(atom));
    }
    RefreshAll();
    if (FVerify) Verify("RandomAssignment");
}

void TMinConflictsSolver::MoveAtom(std::int32_t atomID, const TSlotKey& slot) {
    Move(IndexOfAtom(atomID), CheckedSlotIndex(slot, "MoveAtom"));
}

void TMinConflictsSolver::Kick(std::int32_t count) {
    // Moves count randomly chosen placed atoms to random slots of their domains. Drawing the
    // current slot leaves the atom where it is, and one atom may be drawn more than once.
    for (std::int32_t n = 0; n < count && !FAssigned.empty(); ++n) {
        const std::int32_t atom = FAssigned[FRandom.Below(static_cast<std::int32_t>(FAssigned.size()))];
        const AtomInfo& a = FAtoms[atom];
        if (a.DomainLen > 0) Move(atom, DomainOf(a)[FRandom.Below(a.DomainLen)]);
    }
    ++FStats.PlateauKicks;
}

bool TMinConflictsSolver::AssignedSlot(std::int32_t atomID, TSlotKey& slot) const {
    // False when the atom is not placed; otherwise slot receives its key.
    const std::int32_t s = FSlot[IndexOfAtom(atomID)];
    if (s < 0) return false;
    slot = SlotKeyOf(s);
    return true;
}

std::int32_t TMinConflictsSolver::ConflictsAt(std::int32_t atomID, const TSlotKey& slot,
                                              std::int32_t ignoredAtomID) const {
    // The conflicts the atom would see at slot if neither it nor the ignored atom stood anywhere:
    // the cell counts at slot minus those two where they stand there, plus the day terms with
    // their hours removed from the class day. Classless atoms give zero.
    const std::int32_t atom = IndexOfAtom(atomID);
    const std::int32_t s = CheckedSlotIndex(slot, "ConflictsAt");
    const AtomInfo& a = FAtoms[atom];
    if (a.Class < 0) return 0;
    std::int32_t left[2] = {atom, -1};
    std::int32_t leftCount = 1;
    if (ignoredAtomID != -1 && ignoredAtomID != atomID) left[leftCount++] = IndexOfAtom(ignoredAtomID);

    // Counts at a cell minus the left-out atoms standing there with the same key.
    const auto leftAt = [&](std::int32_t cellSlot, auto&& sameKey) {
        std::int32_t n = 0;
        for (std::int32_t k = 0; k < leftCount; ++k)
            if (FSlot[left[k]] == cellSlot && sameKey(FAtoms[left[k]])) ++n;
        return n;
    };
    const auto sameClass = [&](const AtomInfo& x) { return x.Class == a.Class; };
    std::int32_t v = FClassCnt[static_cast<std::size_t>(a.Class) * FSlots + s] - leftAt(s, sameClass);
    const std::int32_t* teachers = TeachersOf(a);
    for (std::int32_t j = 0; j < a.TeacherCount; ++j) {
        const std::int32_t t = teachers[j];
        const auto hasTeacher = [&](const AtomInfo& x) {
            return std::find(TeachersOf(x), TeachersOf(x) + x.TeacherCount, t) != TeachersOf(x) + x.TeacherCount;
        };
        v += FTeacherCnt[static_cast<std::size_t>(t) * FSlots + s] - leftAt(s, hasTeacher);
    }
    if (a.Room >= 0) {
        const auto sameRoom = [&](const AtomInfo& x) { return x.Room == a.Room; };
        v += FRoomCnt[static_cast<std::size_t>(a.Room) * FSlots + s] - leftAt(s, sameRoom);
    }
    const std::int32_t day = FSlotDay[s];
    std::uint32_t others = FDayMask[static_cast<std::size_t>(a.Class) * FDays + day];
    // A left-out atom's hour leaves the mask only when every atom in that class cell is left out.
    // For example, two atoms at hour 2, one of them left out, keep the bit.
    for (std::int32_t k = 0; k < leftCount; ++k) {
        const std::int32_t sx = FSlot[left[k]];
        if (sx < 0 || FAtoms[left[k]].Class != a.Class || FSlotDay[sx] != day) continue;
        if (FClassCnt[static_cast<std::size_t>(a.Class) * FSlots + sx] == leftAt(sx, sameClass))
            others &= ~(1u << FSlotHour[sx]);
    }
    return v + DayPenalty(a.Class, day, others, FSlotHour[s]);
}

// Sum of the four parts kept up to date incrementally; Verify checks it against
// RecountTotalConflicts.
std::int32_t TMinConflictsSolver::TotalConflicts() const {
    return static_cast<std::int32_t>(FClassExcess + FTeacherExcess + FRoomExcess + FDaySum);
}

// ---------------------------------------------------------------- the search

void TMinConflictsSolver::SetSeed(std::uint64_t seed) { FRandom.Seed(seed, FStream); }

// Milliseconds since FStart, which RunOnce sets when it begins.
std::uint32_t TMinConflictsSolver::ElapsedMs() const {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStart).count());
}

// A limit of 0 means no time limit.
bool TMinConflictsSolver::WithinTimeLimit(std::uint32_t elapsed) const {
    const std::uint32_t limit = FInput->Options().TimeLimitMs;
    return limit == 0 || elapsed < limit;
}

// Tabu marks carry the epoch in which they were set, so raising the epoch lifts every mark at once
// without touching the per-atom arrays.
void TMinConflictsSolver::ClearTabu() { ++FEpoch; }

// An atom is tabu while its mark is from the current epoch and the iteration is below the mark's
// end.
bool TMinConflictsSolver::IsTabu(std::int32_t atom, std::int32_t iteration) const {
    return FTabuEpoch[atom] == FEpoch && iteration < FTabuUntil[atom];
}

// A conflicted atom that is not tabu, uniformly at random; -1 when there is none.
// Most picks succeed by drawing from the whole conflicted set; only when the
// draws keep hitting tabu atoms are the candidates listed.
std::int32_t TMinConflictsSolver::PickCandidate(std::int32_t iteration) {
    const auto n = static_cast<std::int32_t>(FConflicted.size());
    if (n == 0) return -1;
    for (int draw = 0; draw < kCandidateDraws; ++draw) {
        const std::int32_t atom = FConflicted[FRandom.Below(n)];
        if (!IsTabu(atom, iteration)) return atom;
    }
    // Every draw hit a tabu atom: the non-tabu atoms are listed and one is drawn from them, which
    // keeps the pick uniform.
    FScratch.clear();
    for (std::int32_t atom : FConflicted)
        if (!IsTabu(atom, iteration)) FScratch.push_back(atom);
    if (FScratch.empty()) return -1;
    return FScratch[FRandom.Below(static_cast<std::int32_t>(FScratch.size()))];
}

// Walks the atom's domain for the slot with the fewest conflicts, taking now
// and then a slot one conflict worse. The atom stays indexed at its own slot, so
// the counts at any other slot already leave it out; only its own class day
// needs its hour taken off the mask.
std::int32_t TMinConflictsSolver::ChooseTarget(std::int32_t atom) {
    const AtomInfo& a = FAtoms[atom];
    // In RunOnce the atom comes from FConflicted, so it is placed and has a class. best starts at
    // the atom's conflicts at its own slot, so target stays s0 unless a slot is strictly better or
    // a sideways step is taken.
    const ClassInfo& cls = FClasses[a.Class];
    const std::int32_t s0 = FSlot[atom];
    std::int32_t best = OwnConflicts(atom);
    const bool explore = FRandom.Below(100) < kExplorePercent;

    const std::int32_t* classRow = FClassCnt.data() + static_cast<std::size_t>(a.Class) * FSlots;
    const std::uint32_t* masks = FDayMask.data() + static_cast<std::size_t>(a.Class) * FDays;
    const std::uint32_t* nonAllowed = FNonAllowed.data() + static_cast<std::size_t>(a.Class) * FDays;
    const std::int32_t day0 = FSlotDay[s0];
    std::uint32_t others0 = masks[day0];
    // The atom's own hour leaves the day mask only when the atom is alone in its cell; with
    // another atom there, the hour stays busy.
    if (classRow[s0] == 1) others0 &= ~(1u << FSlotHour[s0]);
    // Up to two teacher or room rows are read directly, the rare rest in a loop.
    FScratchRows.clear();
    const std::int32_t* teachers = TeachersOf(a);
    for (std::int32_t j = 0; j < a.TeacherCount; ++j)
        FScratchRows.push_back(FTeacherCnt.data() + static_cast<std::size_t>(teachers[j]) * FSlots);
    if (a.Room >= 0) FScratchRows.push_back(FRoomCnt.data() + static_cast<std::size_t>(a.Room) * FSlots);
    while (FScratchRows.size() < 2) FScratchRows.push_back(FZeroRow.data());
    const std::int32_t* row0 = FScratchRows[0];
    const std::int32_t* row1 = FScratchRows[1];
    const std::int32_t* const* moreRows = FScratchRows.data() + 2;
    const auto moreCount = static_cast<std::int32_t>(FScratchRows.size()) - 2;

    // A slot is of use only below best, or at best + 1 for a sideways step; the
    // recount check looks at every slot.
    const auto limitFor = [&](std::int32_t b) { return FVerify ? INT32_MAX : explore ? b + 2 : b; };
    std::int32_t limit = limitFor(best);
    std::int32_t target = s0;
    const TDomainDay* days = DomainDaysOf(a);
    bool done = false;
    for (std::int32_t k = 0; k < a.DomainDayCount && !done; ++k) {
        const std::int32_t day = days[k].Day;
        std::uint32_t hoursLeft = days[k].Hours;
        // The current slot is not a candidate; it is the default target.
        if (day == day0) hoursLeft &= ~(1u << FSlotHour[s0]);
        const std::uint32_t others = day == day0 ? others0 : masks[day];
        const std::int32_t othersHours = PopCount(others);
        const std::uint32_t gapHours = nonAllowed[day];
        // The day-off penalty, added once per atom as in DayPenalty.
        const std::int32_t dayOff = (cls.WorkingDays >> (day % kDaysPerWeek)) & 1u ? 0 : kWorkingDayPenalty;
        const std::int32_t base = day * FHours;
        for (; hoursLeft && !done; hoursLeft &= hoursLeft - 1) {
            const std::int32_t hour = __builtin_ctz(hoursLeft);
            const std::int32_t s = base + hour;
            // The cell counts at s already leave the atom out, since it stands only at s0.
            std::int32_t v = classRow[s] + row0[s] + row1[s] + dayOff;
            for (std::int32_t r = 0; r < moreCount; ++r) v += moreRows[r][s];
            if (v >= limit) continue;  // the day terms only add
            const std::uint32_t bit = 1u << hour;
            // The day's busy hours with the atom at hour, its hour counted once; as in DayPenalty,
            // all hours of the mask count toward the maximum.
            const std::int32_t hours = 1 + othersHours - static_cast<std::int32_t>((others >> hour) & 1u);
            if (hours > cls.MaxHours) v += hours - cls.MaxHours;
            const std::uint32_t busy = (others | bit) & cls.Window;
            if (busy) v += PopCount(gapHours & BitsBelow(HighestBit(busy)) & ~busy);
            if (FVerify) VerifySlotValue(atom, s, v);
            if (v < best) {
                best = v;
                target = s;
                done = best == 0 && !explore;  // nothing can beat it, and no sideways step is wanted
                limit = limitFor(best);
            } else if (explore && v == best + 1 && FRandom.Below(3) == 0) {
                target = s;
                done = true;
            }
        }
    }
    return target;
}

// Only a strictly lower total is saved, so an equal total keeps the assignment saved earlier.
void TMinConflictsSolver::SaveBestIfLower(std::int32_t total) {
    if (total >= FStats.BestConflicts) return;
    FStats.BestConflicts = total;
    SaveBest();
}

TMinConflictsStats TMinConflictsSolver::RunOnce() {
    // One search from a fresh random assignment. Stats, clock and tabu are reset first, and the
    // initial assignment is saved as the best so far.
    FStats = TMinConflictsStats{};
    FStart = std::chrono::steady_clock::now();
    FLastProgressMs = 0;
    ClearTabu();
    RandomAssignment();
    const std::int32_t initial = TotalConflicts();
    FStats.InitialConflicts = FStats.BestConflicts = initial;
    SaveBest();
    // A conflict-free start needs no search.
    if (initial == 0) {
        FStats.FinalConflicts = 0;
        FStats.ElapsedMs = ElapsedMs();
        FillBestGrid();
        return FStats;
    }

    const std::int32_t configured = FInput->Options().AnnealingIterations;
    const std::int32_t maxIter = configured > 0 ? configured : kMaxIterDefault;
    // Worked numbers: a kick follows 10 checks without a new best, that is 1000 iterations. Kick
    // sizes run 10, 10, 10, 20, 20, 20 and so on up to 50. The 15th kick is followed by a fresh
    // random assignment, about 15000 iterations after the last new best.
    std::int32_t stalls = 0;
    std::int32_t kicks = 0;
    std::int32_t kickSize = kKickStart;
    std::uint32_t now = ElapsedMs();
    std::uint32_t lastImprovement = now;
    for (std::int32_t i = 0; i < maxIter; ++i) {
        ++FStats.Iterations;
        // The clock is read every few iterations: a stop comes microseconds late
        // at most, and reading it costs as much as an iteration.
        if ((i & kClockMask) == 0) now = ElapsedMs();
        if (!WithinTimeLimit(now)) break;
        // The stall limit applies only while conflicts remain.
        if (FStats.BestConflicts > 0 && now - lastImprovement > kStallMs) break;

        const std::int32_t atom = PickCandidate(i);
        if (atom < 0) {
            // Conflicts that no single atom sees (an empty working day) leave no
            // candidate; the check below still counts such iterations as stalled,
            // so that kicks and restarts get the search out.
            const std::int32_t total = TotalConflicts();
            if (total == 0) {
                FStats.BestConflicts = 0;
                SaveBest();
                break;
            }
            SaveBestIfLower(total);
            ClearTabu();
        } else {
            // An atom with an empty domain is skipped, and so is this iteration's check.
            if (FAtoms[atom].DomainLen == 0) continue;
            Move(atom, ChooseTarget(atom));
            // The moved atom stays tabu for FTabuTenure iterations within the current epoch.
            FTabuEpoch[atom] = FEpoch;
            FTabuUntil[atom] = i + FTabuTenure;
        }

        // Checks fall on i = 0, 100, 200 and so on.
        if (i % kCheckEvery != 0) continue;
        const std::int32_t total = TotalConflicts();
        if (total < FStats.BestConflicts) {
            FStats.BestConflicts = total;
            SaveBest();
            stalls = kicks = 0;
            kickSize = kKickStart;
            // A new best resets the stall count, the kick count and size, and the stall clock.
            lastImprovement = now = ElapsedMs();
        } else if (++stalls == kChecksBeforeKick) {
            Kick(kickSize);
            ClearTabu();
            stalls = 0;
            ++kicks;
            // Every third kick enlarges the next kicks by kKickStep, up to kKickMax.
            if (kicks % 3 == 0) kickSize = std::min(kickSize + kKickStep, kKickMax);
            if (kicks == kKicksBeforeRestart) {
                RandomAssignment();
                ClearTabu();
                kickSize = kKickStart;
                kicks = stalls = 0;
            }
        }
        // Progress goes out at each check, throttled by FProgressInterval.
        ReportProgress(i, total);
        if (total == 0) {
            FStats.BestConflicts = 0;
            SaveBest();
            break;
        }
    }
    // The final assignment may beat the best seen at the checks, so it is compared once more
    // before the grid is filled.
    const std::int32_t total = TotalConflicts();
    SaveBestIfLower(total);
    FStats.FinalConflicts = total;
    FStats.ElapsedMs = ElapsedMs();
    // PlateauKicks ends as the kicks since the last new best or restart, replacing the count that
    // Kick kept.
    FStats.PlateauKicks = kicks;
    FillBestGrid();
    return FStats;
}

TMinConflictsStats TMinConflictsSolver::Run() {
    // Each attempt restarts its own clock in RunOnce for the per-attempt time limit. The clock
    // here only decides whether another attempt starts, and it gives the reported time.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    TMinConflictsStats best;
    best.BestConflicts = INT32_MAX;
    std::vector<std::int32_t> bestSlots = FBestSlot;
    const std::uint32_t limit = FInput->Options().TimeLimitMs;
    for (std::int32_t attempt = 0; attempt < kRunAttempts; ++attempt) {
        const TMinConflictsStats stats = RunOnce();
        // Only a strictly lower best is taken, so among equal attempts the earliest one's slots
        // are kept.
        if (stats.BestConflicts < best.BestConflicts) {
            best = stats;
            bestSlots = FBestSlot;
        }
        if (best.BestConflicts == 0 || (limit != 0 && elapsed() >= limit)) break;
    }
    // The best attempt's slots replace whatever the last attempt left, before the grid is filled.
    FBestSlot = std::move(bestSlots);
    FillBestGrid();
    best.ElapsedMs = elapsed();
    FStats = best;
    return best;
}

// An atom whose class cell or one of whose teachers' cells is taken stays out of
// the grid, so that the class rows and the teacher rows always agree.
void TMinConflictsSolver::FillBestGrid() {
    FBest->Clear();
    // Atoms go in index order, so of two atoms that clash in a class or teacher cell, the one with
    // the lower index is placed.
    for (std::size_t atom = 0; atom < FBestSlot.size(); ++atom) {
        if (FBestSlot[atom] < 0) continue;
        const TAtomLesson& lesson = FDecomp.Atoms[atom];
        const TSlotKey slot = SlotKeyOf(FBestSlot[atom]);
        if (!FBest->IsClassFree(lesson.ClassID, slot)) continue;
        const bool teachersFree = std::all_of(lesson.Groups.begin(), lesson.Groups.end(), [&](const TGroupAssignment& g) {
            return FBest->IsTeacherFree(g.TeacherID, slot);
        });
        if (teachersFree) FBest->Place(lesson, slot);
    }
}

void TMinConflictsSolver::ReportProgress(std::int32_t iteration, std::int32_t current) {
    // Without a callback there is no report; otherwise at most one report per FProgressInterval
    // milliseconds.
    if (!FOnProgress) return;
    const std::uint32_t elapsed = ElapsedMs();
    if (elapsed - FLastProgressMs < FProgressInterval) return;
    FLastProgressMs = elapsed;
    FOnProgress(this, iteration, FInput->Options().AnnealingIterations, current, FStats.BestConflicts, elapsed);
}

// ---------------------------------------------------------------- from-scratch recount

// Both recounts read only the assignment, the decomposition's lookups and the
// input, following the rules term by term.
std::int32_t TMinConflictsSolver::RecountConflictsAt(std::int32_t atomID, const TSlotKey& slot,
                                                     std::int32_t ignoredAtomID) const {
    // Every atom other than atom and the ignored one counts where it stands. Each same-class atom
    // at slot adds one, and the same-class atoms on the same day mark their hours busy.
    const std::int32_t atom = IndexOfAtom(atomID);
    const std::int32_t s = CheckedSlotIndex(slot, "RecountConflictsAt");
    const std::int32_t ignored = ignoredAtomID == -1 ? -1 : IndexOfAtom(ignoredAtomID);
    const TAtomLesson& lesson = FDecomp.Atoms[atom];
    TClassInfo cls;
    // A classless atom recounts to zero, as in ConflictsAt.
    if (!FInput->FindClass(lesson.ClassID, cls)) return 0;
    const auto isOther = [&](std::int32_t x) { return x != atom && x != ignored && FSlot[x] >= 0; };

    std::int32_t v = 0;
    std::vector<bool> busyHour(FHours, false);
    for (std::int32_t id : FDecomp.AtomsForClass(lesson.ClassID)) {
        const std::int32_t x = IndexOfAtom(id);
        if (!isOther(x)) continue;
        if (FSlot[x] == s) ++v;
        const TSlotKey other = SlotKeyOf(FSlot[x]);
        if (other.Week == slot.Week && other.Day == slot.Day) busyHour[other.Hour] = true;
    }
    for (std::int32_t teacher : DistinctTeachers(lesson)) {
        const auto ids = FDecomp.AtomsForTeacher(teacher);
        // A set of the teacher's atom IDs counts each atom once, even if it is listed more than
        // once.
        for (std::int32_t id : std::set<std::int32_t>(ids.begin(), ids.end())) {
            const std::int32_t x = IndexOfAtom(id);
            if (isOther(x) && FSlot[x] == s) ++v;
        }
    }
    // The day's busy hours including the atom itself, across all hours, for the daily maximum.
    std::int32_t dayHours = 1;
    for (std::int32_t h = 0; h < FHours; ++h)
        if (h != slot.Hour && busyHour[h]) ++dayHours;
    if (dayHours > cls.MaxHoursPerDay) v += dayHours - cls.MaxHoursPerDay;

    const TClassWindow window = ShiftHourWindow(cls, FInput->Options());
    const auto busyInWindow = [&](std::int32_t h) { return h == slot.Hour || busyHour[h]; };
    const auto allowed = [&](std::int32_t h) {
        return FInput->IsAllowedGap(cls.ID, TSlotKey::Make(slot.Week, slot.Day, h));
    };
    std::int32_t first = -1;
    std::int32_t last = -1;
    for (std::int32_t h = window.First; h < window.End; ++h)
        if (busyInWindow(h)) {
            if (first < 0) first = h;
            last = h;
        }
    // Gaps: free window hours before the first lesson and between the first and last lessons,
    // unless they are allowed gaps.
    if (first >= 0) {
        for (std::int32_t h = window.First; h < first; ++h)
            if (!allowed(h)) ++v;
        for (std::int32_t h = first + 1; h < last; ++h)
            if (!busyInWindow(h) && !allowed(h)) ++v;
    }
    if (!cls.WorkingDays.Contains(slot.Day)) v += kWorkingDayPenalty;
    if (IsSharedRoom(*FInput, lesson.RoomID))
        for (std::size_t x = 0; x < FDecomp.Atoms.size(); ++x)
            if (isOther(static_cast<std::int32_t>(x)) && FSlot[x] == s && FDecomp.Atoms[x].RoomID == lesson.RoomID) ++v;
    return v;
}

// For each class, week and day, counts the atoms at each hour and applies the day rules within the
// window; teacher and shared-room cells are then tallied over all placed atoms. Class clashes
// count only inside the window, teacher and room clashes at every hour.
std::int32_t TMinConflictsSolver::RecountTotalConflicts() const {
    std::int32_t total = 0;
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const TClassWindow window = ShiftHourWindow(cls, FInput->Options());
        const auto ids = FDecomp.AtomsForClass(cls.ID);
        for (std::int32_t week = 0; week < FWeeks; ++week)
            for (std::int32_t d = 0; d < kDaysPerWeek; ++d) {
                const auto day = static_cast<TWeekDay>(d);
                std::vector<std::int32_t> m(FHours, 0);
                for (std::int32_t id : ids) {
                    const std::int32_t x = IndexOfAtom(id);
                    if (FSlot[x] < 0) continue;
                    const TSlotKey at = SlotKeyOf(FSlot[x]);
                    if (at.Week == week && at.Day == day) ++m[at.Hour];
                }
                std::int32_t k = 0;
                std::int32_t first = -1;
                std::int32_t last = -1;
                for (std::int32_t h = window.First; h < window.End; ++h) {
                    if (m[h] > 1) total += m[h] - 1;
                    if (m[h] == 0) continue;
                    ++k;
                    if (first < 0) first = h;
                    last = h;
                }
                const bool working = cls.WorkingDays.Contains(day);
                // An empty working day costs kEmptyDayPenalty and nothing else; an empty day off
                // costs nothing.
                if (k == 0 && working) {
                    total += kEmptyDayPenalty;
                    continue;
                }
                if (k > cls.MaxHoursPerDay) total += k - cls.MaxHoursPerDay;
                if (!working) total += kWorkingDayPenalty * k;
                if (k == 0) continue;
                const auto allowed = [&](std::int32_t h) {
                    return FInput->IsAllowedGap(cls.ID, TSlotKey::Make(week, day, h));
                };
                for (std::int32_t h = window.First; h < first; ++h)
                    if (!allowed(h)) ++total;
                for (std::int32_t h = first + 1; h < last; ++h)
                    if (m[h] == 0 && !allowed(h)) ++total;
            }
    }
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> teacherCells;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> roomCells;
    for (std::size_t x = 0; x < FDecomp.Atoms.size(); ++x) {
        if (FSlot[x] < 0) continue;
        const TAtomLesson& lesson = FDecomp.Atoms[x];
        for (std::int32_t teacher : DistinctTeachers(lesson)) ++teacherCells[{teacher, FSlot[x]}];
        if (IsSharedRoom(*FInput, lesson.RoomID)) ++roomCells[{lesson.RoomID, FSlot[x]}];
    }
    // A cell with n atoms adds n - 1.
    for (const auto* cells : {&teacherCells, &roomCells})
        for (const auto& [cell, n] : *cells)
            if (n > 1) total += n - 1;
    return total;
}

// Public entry to the full check, with a fixed context text.
void TMinConflictsSolver::VerifyIncremental() const { Verify("VerifyIncremental"); }

// Raises EMinConflicts, naming the context, on the first mismatch among: the cell data, the total,
// each atom's conflicted membership and position, and the number of placed atoms.
void TMinConflictsSolver::Verify(const std::string& context) const {
    const auto fail = [&](const std::string& what) {
        throw EMinConflicts(Format("MinConflicts: artımlı sayğac tam sayımdan fərqlidir (%s; %s).", what.c_str(),
                                   context.c_str()));
    };
    VerifyCells(context);
    const std::int32_t recount = RecountTotalConflicts();
    if (recount != TotalConflicts())
        fail(Format("cəmi %d, tam sayım %d", TotalConflicts(), recount));
    std::size_t assigned = 0;
    for (std::size_t x = 0; x < FAtoms.size(); ++x) {
        const std::int32_t id = FDecomp.Atoms[x].AtomID;
        bool conflicted = false;
        if (FSlot[x] >= 0) {
            ++assigned;
            // An atom is conflicted when its recount at its own slot, leaving itself out, is above
            // zero.
            conflicted = RecountConflictsAt(id, SlotKeyOf(FSlot[x]), id) > 0;
        }
        const std::int32_t pos = FConflictedPos[x];
        if (pos >= 0 && FConflicted[pos] != static_cast<std::int32_t>(x)) fail(Format("atom %d mövqeyi", id));
        if (conflicted != (pos >= 0)) fail(Format("atom %d konflikt siyahısı", id));
    }
    if (assigned != FAssigned.size()) fail("yerləşdirilmiş atomlar");
}

// The counts, masks and cell lists rebuilt from the assignment.
void TMinConflictsSolver::VerifyCells(const std::string& context) const {
    std::vector<std::int32_t> classCnt(FClassCnt.size(), 0);
    std::vector<std::int32_t> teacherCnt(FTeacherCnt.size(), 0);
    std::vector<std::int32_t> roomCnt(FRoomCnt.size(), 0);
    std::vector<std::uint32_t> masks(FDayMask.size(), 0);
    for (std::size_t x = 0; x < FAtoms.size(); ++x) {
        const std::int32_t s = FSlot[x];
        if (s < 0) continue;
        const AtomInfo& a = FAtoms[x];
        if (a.Class >= 0) {
            ++classCnt[static_cast<std::size_t>(a.Class) * FSlots + s];
            masks[static_cast<std::size_t>(a.Class) * FDays + FSlotDay[s]] |= 1u << FSlotHour[s];
        }
        for (std::int32_t j = 0; j < a.TeacherCount; ++j) ++teacherCnt[static_cast<std::size_t>(TeachersOf(a)[j]) * FSlots + s];
        if (a.Room >= 0) ++roomCnt[static_cast<std::size_t>(a.Room) * FSlots + s];
    }
    const auto listLength = [&](std::int32_t head) {
        std::int32_t n = 0;
        for (std::int32_t l = head; l >= 0; l = FLinkNext[l]) ++n;
        return n;
    };
    // Compares every entry with its recount and, for counts, checks that the cell's list holds
    // exactly that many links.
    const auto check = [&](const auto& expected, const auto& actual, const std::vector<std::int32_t>* heads,
                           const char* what) {
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (expected[i] != actual[i] || (heads && listLength((*heads)[i]) != static_cast<std::int32_t>(expected[i])))
                throw EMinConflicts(Format("MinConflicts: artımlı sayğac tam sayımdan fərqlidir (%s %d; %s).", what,
                                           static_cast<int>(i), context.c_str()));
    };
    check(classCnt, FClassCnt, &FClassHead, "sinif xanası");
    check(teacherCnt, FTeacherCnt, &FTeacherHead, "müəllim xanası");
    check(roomCnt, FRoomCnt, &FRoomHead, "otaq xanası");
    check(masks, FDayMask, nullptr, "gün maskası");
}

// Compares a value ChooseTarget computed for atom at slot s with the recount that leaves the atom
// out.
void TMinConflictsSolver::VerifySlotValue(std::int32_t atom, std::int32_t s, std::int32_t value) const {
    const std::int32_t id = FDecomp.Atoms[atom].AtomID;
    const std::int32_t expected = RecountConflictsAt(id, SlotKeyOf(s), id);
    if (expected != value)
        throw EMinConflicts(Format("MinConflicts: artımlı sayğac tam sayımdan fərqlidir (atom %d, slot %s: %d, tam sayım %d).",
                                   id, SlotKeyOf(s).ToString().c_str(), value, expected));
}

}  // namespace korvane
