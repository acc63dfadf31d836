/*
 * Implements the constructive solver's search over dense run tables. The constructor checks its
 * pointers, then builds the class and teacher neighbour lists and the per-atom tie bases once.
 * Each RunOnce resets the grid, schedule, unplaced bit set and trail, then repeats one of two
 * steps. PlaceNext picks an atom, orders its slots, places it at the first slot that fits and
 * forward-checks its neighbours. On a dead end, Backtrack pops frames and resumes each from its
 * saved slot index. Every forward-check removal is logged on the trail, so undo restores domains
 * exactly, and Run wraps RunOnce with shuffled-tie restarts while keeping a cloned grid of the
 * best run.
 */
#include "engine/UnitVyTableSolver.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <thread>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Runs inside the member initialiser list, before FSchedule is built from input->Options(). Since
// FInput is declared first, a null input throws here instead of being dereferenced.
const TScheduleInput* CheckedInput(const TScheduleInput* input, const TDomainSet* domainSet,
                                   const TConstraintChecker* checker) {
    if (input == nullptr) throw ESolver("AInput nil.");
    if (domainSet == nullptr) throw ESolver("ADomainSet nil.");
    if (checker == nullptr) throw ESolver("AChecker nil.");
    return input;
}

// Sort key of a slot in the trial order: fit score, then conflict count, then
// hour, week and day; the slot index rides in the low bits and takes no part in
// the order because (hour, week, day) already tells every slot apart.
constexpr int kFitShift = 56;
// The field widths follow from the shifts. Fit takes bits 56 to 63 (its values 0, 1, 100 and 200
// fit in 8 bits) and conflicts take bits 32 to 55 after capping at 0xFFFFFF. Hour takes bits 27 to
// 31, week 24 to 26, day 21 to 23 and the slot bits 0 to 15, leaving bits 16 to 20 zero.
constexpr int kConflictShift = 32;
constexpr int kHourShift = 27;
constexpr int kWeekShift = 24;
constexpr int kDayShift = 21;
// Slot indices must stay below 65536 to survive this mask when the keys are decoded.
constexpr std::uint64_t kSlotMask = 0xFFFF;

// Because fit sits highest, a slot with fit 0 and 500 conflicts still sorts before one with fit
// 100 and none. Within equal fit, fewer conflicts win, then the earlier hour.
std::uint64_t SortKey(std::int32_t fit, std::int32_t conflicts, const TSlotKey& key,
                      std::int32_t slot) {
    return (static_cast<std::uint64_t>(fit) << kFitShift) |
           (static_cast<std::uint64_t>(std::min(conflicts, 0xFFFFFF)) << kConflictShift) |
           (static_cast<std::uint64_t>(key.Hour) << kHourShift) |
           (static_cast<std::uint64_t>(key.Week) << kWeekShift) |
           (static_cast<std::uint64_t>(key.Day) << kDayShift) | static_cast<std::uint64_t>(slot);
}

// Entries with equal fit score, conflict count and hour form one run of ties.
std::uint64_t TieGroup(std::uint64_t key) {
    // Dropping the low 27 bits keeps fit, conflicts and hour, so a shuffle within a run can only
    // reorder week, day and slot.
    return key >> kHourShift;
}

}  // namespace

TConstructiveSolver::TConstructiveSolver(const TScheduleInput* input,
                                         const TAtomDecomposition& decomp, TDomainSet* domainSet,
                                         const TConstraintChecker* checker)
    : FInput(CheckedInput(input, domainSet, checker)),
      FDecomp(decomp),
      FDomainSet(domainSet),
      FChecker(checker),
      FSchedule(std::make_unique<TSchedule>(input->Options().WeeksInCycle(),
                                            input->Options().HoursPerDay)),
      FTables(*input, decomp),
      FGrid(FTables),
      FFast(FTables) {
    const std::int32_t atoms = decomp.AtomCount();
    FSlotKeys.reserve(static_cast<std::size_t>(FTables.SlotsTotal()));
    for (std::int32_t s = 0; s < FTables.SlotsTotal(); ++s) FSlotKeys.push_back(FTables.SlotKey(s));
    BuildNeighbours();
    BuildTieBases();
    // These pointers stay null until ResetRun or OrderSlotsForAtom fetches them.
    FDomains.assign(static_cast<std::size_t>(atoms), nullptr);
    FSlotOf.assign(static_cast<std::size_t>(atoms), -1);
    // One bit per atom, rounded up to whole words: for example, 130 atoms need (130 + 63) / 64 = 3
    // words.
    FUnplaced.assign(static_cast<std::size_t>((atoms + 63) / 64), 0);
    // Depth never exceeds the atom count, since each frame holds a different placed atom, so the
    // frames are sized once.
    FFrames.resize(static_cast<std::size_t>(atoms));
    // Every frame forbids at most its atom's neighbours, so the trail never grows past this.
    FTrail.reserve(FNeighbours.size());
    FSortKeys.reserve(static_cast<std::size_t>(FTables.SlotsTotal()));
}

// Lists, for each atom, every other atom that shares its class or any of its teachers. Atoms are
// first bucketed by class and by teacher, and the buckets are then merged per atom. seenBy is
// stamped with the current atom index, which drops duplicates and the atom itself in one pass
// without clearing. The sorted lists are stored in CSR form: atom a's neighbours lie in
// FNeighbours from FNeighbourStart[a] up to FNeighbourStart[a + 1].
void TConstructiveSolver::BuildNeighbours() {
    const std::vector<TRunAtom>& atoms = FTables.Atoms();
    const auto count = static_cast<std::int32_t>(atoms.size());
    std::vector<std::vector<std::int32_t>> byClass(FTables.Classes().size());
    std::vector<std::vector<std::int32_t>> byTeacher(FTables.TeacherIDs().size());
    for (std::int32_t a = 0; a < count; ++a) {
        byClass[static_cast<std::size_t>(atoms[a].Class)].push_back(a);
        const std::int32_t* teachers = FTables.TeachersOf(a);
        for (std::int32_t i = 0; i < atoms[a].TeacherCount; ++i)
            byTeacher[static_cast<std::size_t>(teachers[i])].push_back(a);
    }
    std::vector<std::int32_t> seenBy(static_cast<std::size_t>(count), -1);
    std::vector<std::int32_t> list;
    FNeighbourStart.assign(1, 0);
    for (std::int32_t a = 0; a < count; ++a) {
        list.clear();
        seenBy[a] = a;
        auto take = [&](const std::vector<std::int32_t>& group) {
            for (const std::int32_t other : group)
                if (seenBy[other] != a) {
                    seenBy[other] = a;
                    list.push_back(other);
                }
        };
        take(byClass[static_cast<std::size_t>(atoms[a].Class)]);
        const std::int32_t* teachers = FTables.TeachersOf(a);
        for (std::int32_t i = 0; i < atoms[a].TeacherCount; ++i)
            take(byTeacher[static_cast<std::size_t>(teachers[i])]);
        std::sort(list.begin(), list.end());
        FNeighbours.insert(FNeighbours.end(), list.begin(), list.end());
        FNeighbourStart.push_back(static_cast<std::int32_t>(FNeighbours.size()));
    }
}

// The static part of an atom's tie score: 100 if it has more than one group, plus, for each group,
// how many atoms that group's teacher has. For example, an atom with two groups whose teachers own
// 7 and 5 atoms scores 100 + 7 + 5 = 112.
void TConstructiveSolver::BuildTieBases() {
    FTieBase.clear();
    for (const TAtomLesson& atom : FDecomp.Atoms) {
        std::int32_t score = atom.Groups.size() > 1 ? 100 : 0;
        for (const TGroupAssignment& g : atom.Groups)
            score += static_cast<std::int32_t>(FDecomp.AtomsForTeacher(g.TeacherID).size());
        FTieBase.push_back(score);
    }
}

// Atom IDs double as dense indices, so a known ID comes back unchanged and an unknown one raises
// ESolver.
std::int32_t TConstructiveSolver::FindAtom(std::int32_t atomID) const {
    if (FDecomp.FindAtom(atomID) != nullptr) return atomID;
    throw ESolver(Format("FindAtom: AtomID %d tapılmadı.", atomID));
}

// Measured from FStart, which ResetRun sets, so this only counts time since the current run began.
std::uint32_t TConstructiveSolver::ElapsedMs() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - FStart);
    return static_cast<std::uint32_t>(ms.count());
}

bool TConstructiveSolver::WithinTimeLimit() const {
    const std::uint32_t limit = FInput->Options().TimeLimitMs;
    // A limit of 0 means no time limit.
    return limit == 0 || ElapsedMs() < limit;
}

bool TConstructiveSolver::IsCancelled() const {
    // A null flag means the run cannot be cancelled, and the relaxed load only needs to see the
    // flag eventually.
    return FCancelledPtr != nullptr && FCancelledPtr->load(std::memory_order_relaxed);
}

void TConstructiveSolver::ReportProgress() {
    if (!FOnProgress) return;
    const std::uint32_t now = ElapsedMs();
    // This is an unsigned difference. With the default 250 ms interval and FLastProgressMs reset
    // to 0, the first report comes once the run is 250 ms old.
    if (now - FLastProgressMs < FProgressInterval) return;
    FLastProgressMs = now;
    FOnProgress(this, FPlacedCount, FDecomp.AtomCount(), FBacktrackSteps, now);
}

void TConstructiveSolver::SetUnplaced(std::int32_t atom, bool unplaced) {
    // For example, atom 70 lives in word 70 >> 6 = 1, at bit 70 & 63 = 6.
    const std::uint64_t bit = std::uint64_t{1} << (atom & 63);
    if (unplaced)
        FUnplaced[atom >> 6] |= bit;
    else
        FUnplaced[atom >> 6] &= ~bit;
}

void TConstructiveSolver::ResetRun() {
    const std::int32_t atoms = FDecomp.AtomCount();
    // Fetched anew each run: the domain set may have been rebuilt in between.
    for (std::int32_t a = 0; a < atoms; ++a)
        FDomains[a] = &FDomainSet->Get(FDecomp.Atoms[a].AtomID);
    // Re-allows every slot that the previous run's forward checking left forbidden in the shared
    // domain set.
    UndoTrail(0);
    FSchedule->Clear();
    FGrid.Clear();
    std::fill(FSlotOf.begin(), FSlotOf.end(), -1);
    std::fill(FUnplaced.begin(), FUnplaced.end(), 0);
    // Zeroing first and then setting only real atoms keeps the padding bits of the last word
    // clear. SelectNextAtom walks the set bits and would otherwise index past the atoms.
    for (std::int32_t a = 0; a < atoms; ++a) SetUnplaced(a, true);
    FPlacedCount = 0;
    FDepth = 0;
    FBacktrackSteps = 0;
    FLastProgressMs = 0;
    FStart = std::chrono::steady_clock::now();
}

// Scores an atom against the reference atom: the static base, plus 200 if it shares any teacher
// with the reference, plus 50 if it is in the same class. For example, base 12 with a shared
// teacher and the same class gives 12 + 200 + 50 = 262.
std::int32_t TConstructiveSolver::AtomTieScore(std::int32_t atom, std::int32_t refClass,
                                               const std::int32_t* refTeachers,
                                               std::int32_t refTeacherCount) const {
    const TRunAtom& a = FTables.Atoms()[atom];
    std::int32_t score = FTieBase[atom];
    const std::int32_t* teachers = FTables.TeachersOf(atom);
    bool sharesTeacher = false;
    for (std::int32_t i = 0; i < a.TeacherCount && !sharesTeacher; ++i)
        for (std::int32_t j = 0; j < refTeacherCount; ++j)
            if (teachers[i] == refTeachers[j]) {
                sharesTeacher = true;
                break;
            }
    if (sharesTeacher) score += 200;
    if (refClass != -1 && a.Class == refClass) score += 50;
    return score;
}

// Picks the unplaced atom with the fewest allowed slots, using the most recently placed atom as
// the tie reference. Among equal counts the higher tie score wins, and on equal scores the lowest
// index stays, since only a strictly greater score replaces the pick. Returns -1 when nothing is
// unplaced, and returns at once on an atom with no slot left.
std::int32_t TConstructiveSolver::SelectNextAtom() const {
    std::int32_t refClass = -1;
    const std::int32_t* refTeachers = nullptr;
    std::int32_t refTeacherCount = 0;
    if (FDepth > 0) {
        const std::int32_t top = FFrames[FDepth - 1].AtomID;
        refClass = FTables.Atoms()[top].Class;
        refTeachers = FTables.TeachersOf(top);
        refTeacherCount = FTables.Atoms()[top].TeacherCount;
    }
    std::int32_t best = -1;
    std::int32_t bestCount = std::numeric_limits<std::int32_t>::max();
    std::int32_t bestScore = -1;
    for (std::size_t w = 0; w < FUnplaced.size(); ++w) {
        // word &= word - 1 clears the lowest set bit, so the atoms come in ascending order.
        for (std::uint64_t word = FUnplaced[w]; word != 0; word &= word - 1) {
            const auto atom =
                static_cast<std::int32_t>(w * 64 + static_cast<std::size_t>(__builtin_ctzll(word)));
            const std::int32_t count = FDomains[atom]->AllowedCount();
            if (count > bestCount) continue;
            const std::int32_t score = AtomTieScore(atom, refClass, refTeachers, refTeacherCount);
            if (count < bestCount) {
                best = atom;
                bestCount = count;
                bestScore = score;
                if (count == 0) return best;
            } else if (score > bestScore) {
                best = atom;
                bestScore = score;
            }
        }
    }
    return best;
}

// Scores how a slot fits the class's busy hours that day, where lower is better. It gives 0 if the
// slot touches or lies within the busy span, 100 if it would leave a gap, and on an empty day 1
// for hour 0 or 200 for a later hour. For example, with busy hours 1 to 3 (mask 0b1110), hours 0
// and 4 score 0 and hour 6 scores 100.
std::int32_t TConstructiveSolver::SlotFitScore(std::int32_t cls, std::int32_t slot) const {
    const std::int32_t hour = __builtin_ctz(FTables.SlotBit(slot));
    const std::uint32_t busy = FGrid.ClassBusy(cls, FTables.SlotDay(slot));
    if (busy == 0) return hour == 0 ? 1 : 200;
    const std::int32_t first = __builtin_ctz(busy);
    const std::int32_t last = 31 - __builtin_clz(busy);
    const bool adjoins = hour == last + 1 || hour == first - 1 || (hour > first && hour < last);
    return adjoins ? 0 : 100;
}

// Fills out with the atom's allowed slots, best first. It builds one packed sort key per slot,
// sorts the keys ascending, shuffles them within tie runs during restarts, and decodes them back
// to slot keys. A domain of zero or one slot is copied without sorting.
void TConstructiveSolver::OrderSlotsInto(std::int32_t atom, std::vector<TSlotKey>& out) {
    out.clear();
    const TAtomDomain& domain = *FDomains[atom];
    if (domain.AllowedCount() <= 1) {
        domain.ForEachAllowedIndex([&](std::int32_t slot) { out.push_back(FSlotKeys[slot]); });
        return;
    }
    const std::int32_t cls = FTables.Atoms()[atom].Class;
    const std::int32_t* first = FNeighbours.data() + FNeighbourStart[atom];
    const std::int32_t* last = FNeighbours.data() + FNeighbourStart[atom + 1];
    FSortKeys.clear();
    domain.ForEachAllowedIndex([&](std::int32_t slot) {
        const std::int32_t fit = SlotFitScore(cls, slot);
        std::int32_t conflicts = 0;
        // Conflicts count the unplaced neighbours that still allow this slot, and they are only
        // counted for fit 0 or 1. Slots with fit 100 or 200 sort behind those anyway, so their
        // count stays 0 and the scan is skipped.
        if (fit < 100)
            for (const std::int32_t* n = first; n != last; ++n)
                if (IsUnplaced(*n) && FDomains[*n]->IsAllowedAt(slot)) ++conflicts;
        FSortKeys.push_back(SortKey(fit, conflicts, FSlotKeys[slot], slot));
    });
    std::sort(FSortKeys.begin(), FSortKeys.end());
    // Each run of equal TieGroup values gets a Fisher–Yates pass from the back, drawing swap
    // positions from FRandom.
    if (FRandomizeTies) {
        const auto size = static_cast<std::int32_t>(FSortKeys.size());
        for (std::int32_t runStart = 0; runStart < size;) {
            std::int32_t runEnd = runStart + 1;
            while (runEnd < size && TieGroup(FSortKeys[runEnd]) == TieGroup(FSortKeys[runStart]))
                ++runEnd;
            for (std::int32_t k = runEnd - 1; k > runStart; --k)
                std::swap(FSortKeys[k], FSortKeys[runStart + FRandom.Below(k - runStart + 1)]);
            runStart = runEnd;
        }
    }
    for (const std::uint64_t key : FSortKeys) out.push_back(FSlotKeys[key & kSlotMask]);
}

// Before any run, FDomains is still null, so the domain is fetched here.
std::vector<TSlotKey> TConstructiveSolver::OrderSlotsForAtom(std::int32_t atomID) {
    const std::int32_t atom = FindAtom(atomID);
    if (FDomains[atom] == nullptr) FDomains[atom] = &FDomainSet->Get(atomID);
    std::vector<TSlotKey> order;
    OrderSlotsInto(atom, order);
    return order;
}

// The fast dense check decides. In builds with asserts enabled, the full checker must agree on
// every call.
bool TConstructiveSolver::Fits(std::int32_t atom, std::int32_t slot) const {
    const bool allowed = FFast.CanPlace(FGrid, atom, slot);
    assert(allowed == FChecker->CanPlace(*FSchedule, FDecomp.Atoms[atom], FSlotKeys[slot]).Allowed);
    return allowed;
}

// The grid, schedule, slot table, unplaced bit and count change together, and UnplaceAtom reverses
// each of them.
void TConstructiveSolver::PlaceAtom(std::int32_t atom, std::int32_t slot) {
    FGrid.Place(atom, slot);
    FSchedule->Place(FDecomp.Atoms[atom], FSlotKeys[slot]);
    FSlotOf[atom] = slot;
    SetUnplaced(atom, false);
    ++FPlacedCount;
}

void TConstructiveSolver::UnplaceAtom(std::int32_t atom, std::int32_t slot) {
    FGrid.Unplace(atom, slot);
    FSchedule->Unplace(FDecomp.Atoms[atom], FSlotKeys[slot]);
    FSlotOf[atom] = -1;
    SetUnplaced(atom, true);
    --FPlacedCount;
}

// Removes the slot from every unplaced neighbour that still allows it, since a neighbour shares
// the class or a teacher and cannot take the same time. Only actual removals go on the trail, so
// undoing restores exactly these.
void TConstructiveSolver::ForwardCheck(std::int32_t atom, std::int32_t slot) {
    const std::int32_t* last = FNeighbours.data() + FNeighbourStart[atom + 1];
    for (const std::int32_t* n = FNeighbours.data() + FNeighbourStart[atom]; n != last; ++n) {
        if (!IsUnplaced(*n) || !FDomains[*n]->IsAllowedAt(slot)) continue;
        FDomains[*n]->Forbid(FSlotKeys[slot]);
        FTrail.push_back(TTrailEntry{FDecomp.Atoms[*n].AtomID, FSlotKeys[slot]});
    }
}

// Re-allows trail entries from the newest down to mark, then truncates the trail there. Trail atom
// IDs index FDomains directly.
void TConstructiveSolver::UndoTrail(std::int32_t mark) {
    for (auto i = static_cast<std::int32_t>(FTrail.size()) - 1; i >= mark; --i)
        FDomains[FTrail[i].AtomID]->Allow(FTrail[i].Slot);
    FTrail.resize(static_cast<std::size_t>(std::max(mark, 0)));
}

// Places the frame's atom at the first slot of its order, from SlotIndex on, that
// the rules allow.
bool TConstructiveSolver::TryFromSlotIndex(TDecisionFrame& frame) {
    const auto tried = static_cast<std::int32_t>(frame.TriedSlots.size());
    for (std::int32_t i = frame.SlotIndex; i < tried; ++i) {
        const std::int32_t slot = FTables.SlotIndex(frame.TriedSlots[i]);
        if (!Fits(frame.AtomID, slot)) continue;
        PlaceAtom(frame.AtomID, slot);
        frame.Slot = frame.TriedSlots[i];
        frame.SlotIndex = i + 1;
        // The mark is taken just before this decision's forward checking, so Backtrack undoes only
        // this decision's removals.
        frame.TrailMark = static_cast<std::int32_t>(FTrail.size());
        ForwardCheck(frame.AtomID, slot);
        return true;
    }
    // Exhausted: the index stays at the end, so a later retry of this frame fails at once.
    frame.SlotIndex = tried;
    return false;
}

// Opens a frame at FDepth, reusing the buffers of earlier depths. It fails without changing FDepth
// when the chosen atom has no allowed slot or no slot that fits.
bool TConstructiveSolver::PlaceNext() {
    const std::int32_t atom = SelectNextAtom();
    if (atom < 0 || FDomains[atom]->IsEmpty()) return false;
    TDecisionFrame& frame = FFrames[FDepth];
    frame.AtomID = atom;
    OrderSlotsInto(atom, frame.TriedSlots);
    frame.TrailMark = static_cast<std::int32_t>(FTrail.size());
    frame.SlotIndex = 0;
    if (!TryFromSlotIndex(frame)) return false;
    ++FDepth;
    return true;
}

// Pops the top frame, lifts its atom and its forward-check removals, then tries the atom's next
// slot in the order fixed at its first placement. If none fits, that atom stays unplaced and the
// loop pops the frame below. Every pass counts one backtrack step, and it fails only when the
// stack is empty.
bool TConstructiveSolver::Backtrack() {
    for (;;) {
        ++FBacktrackSteps;
        if (FDepth == 0) return false;
        TDecisionFrame& frame = FFrames[--FDepth];
        UnplaceAtom(frame.AtomID, FTables.SlotIndex(frame.Slot));
        UndoTrail(frame.TrailMark);
        if (TryFromSlotIndex(frame)) {
            ++FDepth;
            return true;
        }
    }
}

// Schedule points at the working grid, which the next RunOnce clears. Placed and Unplaced come in
// ascending atom ID.
TSolverOutcome TConstructiveSolver::MakeOutcome(TScheduleResultStatus status,
                                                std::string reason) const {
    TSolverOutcome outcome;
    outcome.Schedule = FSchedule.get();
    outcome.Status = status;
    outcome.BacktrackSteps = FBacktrackSteps;
    outcome.ElapsedMs = ElapsedMs();
    outcome.Reason = std::move(reason);
    outcome.Placed.reserve(static_cast<std::size_t>(FPlacedCount));
    for (std::int32_t a = 0; a < FDecomp.AtomCount(); ++a)
        (FSlotOf[a] >= 0 ? outcome.Placed : outcome.Unplaced).push_back(FDecomp.Atoms[a].AtomID);
    return outcome;
}

// Each pass checks completion first, then cancellation, time and the backtrack limit, and only
// then tries one step. A finished grid is therefore reported even if a limit has just run out.
TSolverOutcome TConstructiveSolver::RunOnce() {
    ResetRun();
    const TSolverOptions& options = FInput->Options();
    const std::int32_t atoms = FDecomp.AtomCount();
    std::int32_t maxPlaced = 0;
    for (;;) {
        if (FPlacedCount == atoms) return MakeOutcome(srOK, "Cədvəl tam quruldu.");
        // Cancellation is reported as srInfeasible, whatever was placed.
        if (IsCancelled()) return MakeOutcome(srInfeasible, "Cancelled by user.");
        // Yields on every pass while the step count sits at a multiple of 1024, including 0 before
        // the first backtrack, since placements leave the count unchanged.
        if (FBacktrackSteps % 1024 == 0) std::this_thread::yield();
        if (!WithinTimeLimit()) {
            if (FPlacedCount > 0)
                return MakeOutcome(srPartial, Format("Vaxt limiti (%u ms) bitdi, qismən nəticə.",
                                                     options.TimeLimitMs));
            return MakeOutcome(srTimeout,
                               Format("Vaxt limiti (%u ms) bitdi.", options.TimeLimitMs));
        }
        // A MaxBacktrackSteps of 0 or less means no limit, and running out gives srPartial or
        // srTimeout just as the time limit does.
        if (options.MaxBacktrackSteps > 0 && FBacktrackSteps > options.MaxBacktrackSteps) {
            const auto limit = static_cast<long long>(options.MaxBacktrackSteps);
            if (FPlacedCount > 0)
                return MakeOutcome(srPartial,
                                   Format("Backtrack limiti (%lld) aşıldı, qismən nəticə.", limit));
            return MakeOutcome(srTimeout, Format("Backtrack limiti (%lld) aşıldı.", limit));
        }
        ReportProgress();
        if (PlaceNext()) {
            // maxPlaced keeps the deepest point reached, which is reported when the stack runs
            // empty.
            maxPlaced = std::max(maxPlaced, FPlacedCount);
            continue;
        }
        if (Backtrack()) continue;
        return MakeOutcome(srInfeasible,
                           Format("Stack boşaldı. MaxPlaced=%d, atom sayı=%d.", maxPlaced, atoms));
    }
}

// A complete first run with ties in fixed order is returned at once. Otherwise up to kRestarts
// more runs follow, and the outcome placing the most atoms is kept, the earliest on equal counts.
// The backtrack steps of all runs are summed.
TSolverOutcome TConstructiveSolver::Run() {
    FRandomizeTies = false;
    FCurrentRestart = 0;
    TSolverOutcome best = RunOnce();
    if (best.Status == srOK) return best;
    std::int64_t totalSteps = best.BacktrackSteps;
    // The restarts reuse the working grid, so the best run keeps a copy of its own.
    FBestSchedule = FSchedule->Clone();
    best.Schedule = FBestSchedule.get();

    FRandom.Seed(FFixedRestartSeed ? *FFixedRestartSeed : ClockSeed());
    FRandomizeTies = true;
    const std::uint32_t limit = FInput->Options().TimeLimitMs;
    for (std::int32_t restart = 1; restart <= kRestarts; ++restart) {
        if (IsCancelled()) break;
        // ElapsedMs counts from the start of the last run, because ResetRun resets FStart. So the
        // loop stops after a run that itself used the whole limit, and each run gets the full
        // TimeLimitMs.
        if (limit != 0 && ElapsedMs() >= limit) break;
        FCurrentRestart = restart;
        TSolverOutcome current = RunOnce();
        totalSteps += current.BacktrackSteps;
        if (current.Status == srOK) {
            current.BacktrackSteps = totalSteps;
            current.Reason = Format("Cədvəl tam quruldu (restart #%d).", restart);
            return current;
        }
        if (current.Placed.size() > best.Placed.size()) {
            best = std::move(current);
            // The clone is needed because the next RunOnce clears the working grid.
            FBestSchedule = FSchedule->Clone();
            best.Schedule = FBestSchedule.get();
        }
    }
    best.BacktrackSteps = totalSteps;
    // The final status depends only on whether the best run placed anything, and it replaces the
    // status and reason that run gave.
    if (best.Placed.empty()) {
        best.Status = srInfeasible;
        best.Reason = Format("Heç bir restart həll tapmadı (%d cəhd).", kRestarts);
    } else {
        best.Status = srPartial;
        best.Reason = Format("Restart-larla qismən nəticə: %d/%d atom.",
                             static_cast<std::int32_t>(best.Placed.size()), FDecomp.AtomCount());
    }
    return best;
}

}  // namespace korvane
