/*
 * Improves a schedule by simulated annealing over atom placements. Prepare loads the listed atoms'
 * slots from the initial schedule into FSlotOf and the fast grid, prices the start, builds the
 * incremental evaluator, copies each placed atom's domain into a slot list and a bitset, and
 * builds per-class free-slot bitsets. Run then proposes random moves (one atom to another slot)
 * and swaps (two atoms exchange slots), tests each by placing and restoring on the grid, prices it
 * with the evaluator and applies it under the Metropolis rule while keeping the best slot array.
 * StoreBest writes best and current into their schedules, on return and on an exception.
 */
#include "engine/UnitVyTableAnnealer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <thread>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Both pickers give up after this many tries; PickMove also draws at most this many slots for each
// atom it picks.
constexpr int kPickTries = 30;
// The clock is read when the iteration number has these bits clear: a read costs
// more than a refused neighbour.
constexpr std::int32_t kClockMask = 31;
// Used when AnnealingIterations is below 1.
constexpr std::int32_t kDefaultIterations = 50000;

// Runs first in the initialiser list, so every pointer is checked before input->Options() is read
// for the schedules below.
const TScheduleInput* CheckedInput(const TScheduleInput* input, const TDomainSet* domainSet,
                                   const TConstraintChecker* checker, const TCostCalculator* cost) {
    if (input == nullptr) throw EAnnealer("AInput nil.");
    if (domainSet == nullptr) throw EAnnealer("ADomainSet nil.");
    if (checker == nullptr) throw EAnnealer("AChecker nil.");
    if (cost == nullptr) throw EAnnealer("ACost nil.");
    return input;
}

}  // namespace

std::string TAnnealerStats::Summary() const {
    std::string text = "--- Annealer statistikası ---\r\n";
    text += Format("  İterasiya:           %d\r\n", Iterations);
    text += Format("  Qəbul (cəm):         %d\r\n", AcceptedTotal);
    text += Format("  Qəbul (yaxşılaşma):  %d\r\n", AcceptedImproving);
    text += Format("  Qəbul (pisləşmə):    %d\r\n", AcceptedWorsening);
    text += Format("  Rədd:                %d\r\n", Rejected);
    text += Format("  Etibarsız komşu:     %d\r\n", InvalidMoves);
    text += Format("  Vaxt:                %u ms\r\n", ElapsedMs);
    text += "  ---\r\n";
    text += Format("  İlkin cost:          %.2f\r\n", InitialCost);
    text += Format("  Son cost:            %.2f\r\n", FinalCost);
    text += Format("  Ən yaxşı cost:       %.2f\r\n", BestCost);
    // Printed only for a positive initial cost; an initial 200 and a best 150 give 25.0%.
    if (InitialCost > 0)
        text += Format("  Yaxşılaşma:          %.1f%%\r\n",
                       (InitialCost - BestCost) / InitialCost * 100.0);
    return text;
}

TAnnealer::TAnnealer(const TScheduleInput* input, const TAtomDecomposition& decomp,
                     const TDomainSet* domainSet, const TConstraintChecker* checker,
                     const TCostCalculator* cost)
    : FInput(CheckedInput(input, domainSet, checker, cost)),
      FDecomp(decomp),
      FDomainSet(domainSet),
      FChecker(checker),
      FCost(cost),
      FCurrent(std::make_unique<TSchedule>(input->Options().WeeksInCycle(),
                                           input->Options().HoursPerDay)),
      FBest(std::make_unique<TSchedule>(input->Options().WeeksInCycle(),
                                        input->Options().HoursPerDay)),
      FTables(*input, decomp),
      FGrid(FTables),
      FFast(FTables) {
    // 0 asks for a clock seed; any other value, negative ones too, is widened through uint32, so
    // -1 seeds 4294967295 and a run repeats exactly.
    const std::int32_t seed = input->Options().RandomSeed;
    FRandom.Seed(seed != 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed))
                           : ClockSeed());
    // FSlotKeys turns a dense slot index back into the key the schedules place by.
    FSlotKeys.reserve(static_cast<std::size_t>(FTables.SlotsTotal()));
    for (std::int32_t s = 0; s < FTables.SlotsTotal(); ++s) FSlotKeys.push_back(FTables.SlotKey(s));
    // One 64-bit word per 64 slots, rounded up: 70 slots give 2 words. Every domain and class-free
    // bitset uses this stride.
    FDomainWords = static_cast<std::size_t>((FTables.SlotsTotal() + 63) / 64);
}

std::int32_t TAnnealer::FindAtom(std::int32_t atomID) const {
    // The ID is returned as the atom index itself once the decomposition confirms it exists.
    if (FDecomp.FindAtom(atomID) != nullptr) return atomID;
    throw EAnnealer(Format("FindAtom: %d tapılmadı.", atomID));
}

void TAnnealer::LoadPlacements(const TSchedule& initialSchedule,
                               const std::vector<std::int32_t>& placedAtoms) {
    // -1 marks an atom with no slot; each listed atom must be found in its class row or the load
    // throws.
    FSlotOf.assign(static_cast<std::size_t>(FDecomp.AtomCount()), -1);
    for (const std::int32_t id : placedAtoms) {
        const std::int32_t atom = FindAtom(id);
        const TSchedule::Row& row = initialSchedule.ClassRow(FDecomp.Atoms[atom].ClassID);
        std::int32_t slot = -1;
        // The first cell holding the ID whose key fits this run's grid wins.
        for (std::size_t cell = 0; cell < row.size() && slot < 0; ++cell) {
            if (row[cell] != id) continue;
            const TSlotKey key = initialSchedule.SlotFromIndex(static_cast<std::int32_t>(cell));
            // A schedule of other dimensions may hold cells this run's grid lacks.
            if (key.Week < FTables.Weeks() && key.Hour < FTables.HoursPerDay())
                slot = FTables.SlotIndex(key);
        }
        if (slot < 0) throw EAnnealer(Format("AtomID %d giriş cədvəlində tapılmadı.", id));
        FSlotOf[atom] = slot;
    }
    FPlaced.clear();
    // Rebuilt in atom order from FSlotOf, so an ID listed twice is placed once.
    for (std::int32_t a = 0; a < FDecomp.AtomCount(); ++a)
        if (FSlotOf[a] >= 0) FPlaced.push_back(a);
}

// Dense copies of the placed atoms' domains, taken when the run starts so that
// they show what the solver before has left.
void TAnnealer::CopyDomains() {
    const std::int32_t atoms = FDecomp.AtomCount();
    // Atom a's slots lie in FDomainSlots from FDomainStart[a] up to FDomainStart[a + 1]; the extra
    // last entry closes the final range, and an unplaced atom gets an empty range.
    FDomainStart.assign(static_cast<std::size_t>(atoms) + 1, 0);
    FDomainSlots.clear();
    FDomainBits.assign(static_cast<std::size_t>(atoms) * FDomainWords, 0);
    for (std::int32_t a = 0; a < atoms; ++a) {
        FDomainStart[a] = static_cast<std::int32_t>(FDomainSlots.size());
        if (FSlotOf[a] < 0) continue;
        const TAtomDomain& domain = FDomainSet->Get(FDecomp.Atoms[a].AtomID);
        std::uint64_t* bits = FDomainBits.data() + static_cast<std::size_t>(a) * FDomainWords;
        domain.ForEachAllowedIndex([&](std::int32_t slot) {
            // A slot beyond this run's grid is left out of both the list and the bitset.
            if (slot >= FTables.SlotsTotal()) return;
            FDomainSlots.push_back(static_cast<std::int16_t>(slot));
            bits[slot >> 6] |= std::uint64_t{1} << (slot & 63);
        });
    }
    FDomainStart[atoms] = static_cast<std::int32_t>(FDomainSlots.size());
}

void TAnnealer::SaveBest() {
    // Only the slot array is copied; StoreBest turns it into a schedule once, at the end.
    FBestSlotOf = FSlotOf;
}

// Writes the kept best and the current placements into their schedules.
void TAnnealer::StoreBest() {
    // Both are rebuilt from FPlaced, so FCurrent matches the grid whether Run returns or throws.
    FBest->Clear();
    FCurrent->Clear();
    for (const std::int32_t a : FPlaced) {
        FBest->Place(FDecomp.Atoms[a], FSlotKeys[FBestSlotOf[a]]);
        FCurrent->Place(FDecomp.Atoms[a], FSlotKeys[FSlotOf[a]]);
    }
}

// Whether some slot of the atom's domain other than its own is free in its class
// row: without one, every slot a move pick draws for the atom is refused.
bool TAnnealer::HasFreeTarget(std::int32_t atom, std::int32_t cls) const {
    const std::uint64_t* domain =
        FDomainBits.data() + static_cast<std::size_t>(atom) * FDomainWords;
    const std::uint64_t* free = FClassFree.data() + static_cast<std::size_t>(cls) * FDomainWords;
    const std::int32_t own = FSlotOf[atom];
    // With one word the loop is skipped. Domain {3, 5}, free {5}, own slot 3: bit 5 survives, so
    // the answer is true.
    if (FDomainWords == 1) return (domain[0] & free[0] & ~(std::uint64_t{1} << own)) != 0;
    for (std::size_t w = 0; w < FDomainWords; ++w) {
        std::uint64_t open = domain[w] & free[w];
        if (static_cast<std::size_t>(own >> 6) == w) open &= ~(std::uint64_t{1} << (own & 63));
        if (open != 0) return true;
    }
    return false;
}

void TAnnealer::RefreshFree(std::int32_t atom, std::int32_t slot) {
    const std::int32_t cls = FTables.Atoms()[atom].Class;
    std::uint64_t& word = FClassFree[static_cast<std::size_t>(cls) * FDomainWords + (slot >> 6)];
    const std::uint64_t bit = std::uint64_t{1} << (slot & 63);
    // The bit follows the grid after a change: set when the class cell is now empty, cleared
    // otherwise.
    word = FGrid.ClassCell(cls, slot) == -1 ? (word | bit) : (word & ~bit);
}

void TAnnealer::RefreshAllFree() {
    FClassFree.assign(FTables.Classes().size() * FDomainWords, 0);
    for (std::size_t cls = 0; cls < FTables.Classes().size(); ++cls)
        for (std::int32_t slot = 0; slot < FTables.SlotsTotal(); ++slot)
            if (FGrid.ClassCell(static_cast<std::int32_t>(cls), slot) == -1)
                FClassFree[cls * FDomainWords + (slot >> 6)] |= std::uint64_t{1} << (slot & 63);
}

// In a school whose class days are full most picked atoms have no free target:
// every slot drawn for one would be refused, so the pick goes on to its next
// atom without drawing them. The picks keep their law (each possible move is
// proposed as often as before); only the random numbers drawn differ.
bool TAnnealer::PickMove(TMove& move) {
    const auto placed = static_cast<std::int32_t>(FPlaced.size());
    if (placed == 0) return false;
    for (int attempt = 0; attempt < kPickTries; ++attempt) {
        // An atom with fewer than two domain slots has nowhere else to go; unless FDrawEverySlot
        // is set, one without a free target is skipped too.
        const std::int32_t atom = FPlaced[FRandom.Below(placed)];
        const std::int32_t first = FDomainStart[atom];
        const std::int32_t count = FDomainStart[atom + 1] - first;
        if (count < 2) continue;
        const std::int32_t cls = FTables.Atoms()[atom].Class;
        if (!FDrawEverySlot && !HasFreeTarget(atom, cls)) continue;
        for (int draw = 0; draw < kPickTries; ++draw) {
            const std::int32_t slot = FDomainSlots[first + FRandom.Below(count)];
            // Refused when the slot is the atom's own or the class cell there is taken; a returned
            // move still needs IsMoveValid.
            if (slot == FSlotOf[atom] || FGrid.ClassCell(cls, slot) != -1) continue;
            move = TMove{atom, FSlotOf[atom], slot};
            return true;
        }
    }
    return false;
}

bool TAnnealer::PickSwap(TSwap& swap) {
    const auto placed = static_cast<std::int32_t>(FPlaced.size());
    if (placed < 2) return false;
    for (int draw = 0; draw < kPickTries; ++draw) {
        const std::int32_t i = FRandom.Below(placed);
        const std::int32_t j = FRandom.Below(placed);
        if (i == j) continue;
        const std::int32_t a = FPlaced[i];
        const std::int32_t b = FPlaced[j];
        // DomainAllows must hold for each atom at the other's slot, and equal slots would change
        // nothing.
        if (FSlotOf[a] == FSlotOf[b] || !DomainAllows(a, FSlotOf[b]) ||
            !DomainAllows(b, FSlotOf[a]))
            continue;
        swap = TSwap{a, FSlotOf[a], b, FSlotOf[b]};
        return true;
    }
    return false;
}

// A day left without any lesson on a working day breaks a hard rule of the final
// check, so it is as invalid as a gap or too many hours.
bool TAnnealer::ClassDayValid(std::int32_t cls, std::int32_t day) const {
    return FFast.DayValid(FGrid, cls, day) && !FFast.DayEmpty(FGrid, cls, day);
}

bool TAnnealer::IsMoveValid(const TMove& move) {
    // The atom is lifted first so CanPlace sees its class without it; after a trial placement only
    // the day it leaves is rechecked. Every path puts the atom back at From, leaving the grid as
    // it was.
    FGrid.Unplace(move.Atom, move.From);
    bool valid = FFast.CanPlace(FGrid, move.Atom, move.To);
    if (valid) {
        FGrid.Place(move.Atom, move.To);
        valid = ClassDayValid(FTables.Atoms()[move.Atom].Class, FTables.SlotDay(move.From));
        FGrid.Unplace(move.Atom, move.To);
    }
    FGrid.Place(move.Atom, move.From);
    return valid;
}

bool TAnnealer::IsSwapValid(const TSwap& swap) {
    // Both are lifted before either is placed, so each may take the other's slot. Both classes are
    // checked on both days, a shared class once, and the grid is restored in reverse order on
    // every path.
    FGrid.Unplace(swap.AtomA, swap.SlotA);
    FGrid.Unplace(swap.AtomB, swap.SlotB);
    bool valid = FFast.CanPlace(FGrid, swap.AtomA, swap.SlotB);
    if (valid) {
        FGrid.Place(swap.AtomA, swap.SlotB);
        valid = FFast.CanPlace(FGrid, swap.AtomB, swap.SlotA);
        if (valid) {
            FGrid.Place(swap.AtomB, swap.SlotA);
            const std::int32_t dayA = FTables.SlotDay(swap.SlotA);
            const std::int32_t dayB = FTables.SlotDay(swap.SlotB);
            const std::int32_t classA = FTables.Atoms()[swap.AtomA].Class;
            const std::int32_t classB = FTables.Atoms()[swap.AtomB].Class;
            valid =
                ClassDayValid(classA, dayA) && ClassDayValid(classA, dayB) &&
                (classB == classA || (ClassDayValid(classB, dayA) && ClassDayValid(classB, dayB)));
            FGrid.Unplace(swap.AtomB, swap.SlotA);
        }
        FGrid.Unplace(swap.AtomA, swap.SlotB);
    }
    FGrid.Place(swap.AtomA, swap.SlotA);
    FGrid.Place(swap.AtomB, swap.SlotB);
    return valid;
}

// The Metropolis rule. At a temperature of 0 or below exp(-delta / T) means
// nothing (below 0 it would take every worsening), so only non-worsening passes.
bool TAnnealer::Accept(double delta, double temperature) {
    // Delta 2 at temperature 4 gives exp(-0.5), about 0.607, so the move passes when the random
    // double is below that. A NaN temperature fails the test and refuses too.
    if (delta <= 0) return true;
    if (!(temperature > 0)) return false;
    return std::exp(-delta / temperature) > FRandom.NextDouble();
}

bool TAnnealer::IsCancelled() const {
    return FCancelledPtr != nullptr && FCancelledPtr->load(std::memory_order_relaxed);
}

std::uint32_t TAnnealer::ElapsedMs() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - FStart);
    return static_cast<std::uint32_t>(ms.count());
}

bool TAnnealer::WithinTimeLimit(std::uint32_t now) const {
    const std::uint32_t limit = FInput->Options().TimeLimitMs;
    // A limit of 0 means none.
    return limit == 0 || now < limit;
}

void TAnnealer::ReportProgress(std::int32_t iteration, double temperature, std::uint32_t now) {
    if (!FOnProgress) return;
    // Unsigned milliseconds since the start; Run resets FLastProgressMs to 0.
    if (now - FLastProgressMs < FProgressInterval) return;
    FLastProgressMs = now;
    FOnProgress(this, iteration, FInput->Options().AnnealingIterations, temperature, FCurrentCost,
                FBestCost, now);
}

void TAnnealer::Prepare(const TSchedule& initialSchedule,
                        const std::vector<std::int32_t>& placedAtoms) {
    LoadPlacements(initialSchedule, placedAtoms);
    FCurrent->Clear();
    FGrid.Clear();
    for (const std::int32_t a : FPlaced) {
        FCurrent->Place(FDecomp.Atoms[a], FSlotKeys[FSlotOf[a]]);
        FGrid.Place(a, FSlotOf[a]);
    }
    // The full cost is computed only here; from now on Run adds deltas. The evaluator is built on
    // the filled grid, replacing any from an earlier call.
    FCurrentCost = FBestCost = FCost->ComputeTotal(*FCurrent);
    FEval.emplace(FTables, FCost->Weights(), FGrid);
    CopyDomains();
    RefreshAllFree();
    SaveBest();
}

std::vector<TAnnealer::TMovePick> TAnnealer::SampleMovePicks(
    const TSchedule& initialSchedule, const std::vector<std::int32_t>& placedAtoms,
    std::int32_t picks) {
    // Draws picks without applying them; a failed pick adds an empty entry. It advances the random
    // stream as Run would.
    Prepare(initialSchedule, placedAtoms);
    std::vector<TMovePick> out;
    out.reserve(static_cast<std::size_t>(std::max(picks, 0)));
    for (std::int32_t i = 0; i < picks; ++i) {
        TMove move;
        if (PickMove(move))
            out.push_back({move.Atom, FSlotKeys[move.To]});
        else
            out.push_back({});
    }
    return out;
}

TAnnealerStats TAnnealer::Run(const TSchedule& initialSchedule,
                              const std::vector<std::int32_t>& placedAtoms) {
    Prepare(initialSchedule, placedAtoms);

    const TSolverOptions& options = FInput->Options();
    double temperature = options.InitialTemperature;
    const std::int32_t maxIter =
        options.AnnealingIterations < 1 ? kDefaultIterations : options.AnnealingIterations;
    FStats = TAnnealerStats{};
    FStats.InitialCost = FStats.BestCost = FCurrentCost;
    FStart = std::chrono::steady_clock::now();
    FLastProgressMs = 0;
    std::uint32_t now = 0;
    // Without a limit or a listener nothing needs the time inside the loop.
    const bool timed = options.TimeLimitMs != 0 || FOnProgress;
    try {
        for (std::int32_t i = 0; i < maxIter; ++i) {
            if (IsCancelled()) break;
            if (i % 1024 == 0) std::this_thread::yield();
            if (timed && (i & kClockMask) == 0) now = ElapsedMs();
            if (!WithinTimeLimit(now)) break;
            // Temperature is floored before use. An invalid pick leaves through continue, skipping
            // the cooling and progress report at the end, so it does not cool.
            if (options.MinTemperature > temperature) temperature = options.MinTemperature;
            ++FStats.Iterations;

            double delta = 0.0;
            bool accepted = false;
            // Below(100) is 0 to 99, so about 40% of iterations try a swap and 60% a move.
            if (FRandom.Below(100) >= 60) {
                TSwap swap;
                if (!PickSwap(swap) || !IsSwapValid(swap)) {
                    ++FStats.InvalidMoves;
                    continue;
                }
                delta = FEval->SwapDelta(swap.AtomA, swap.SlotA, swap.AtomB, swap.SlotB);
                accepted = Accept(delta, temperature);
                if (accepted) {
                    FEval->ApplySwap(swap.AtomA, swap.SlotA, swap.AtomB, swap.SlotB);
                    FSlotOf[swap.AtomA] = swap.SlotB;
                    FSlotOf[swap.AtomB] = swap.SlotA;
                    // Both atoms' classes are refreshed at both slots, which covers a swap between
                    // two classes.
                    for (const std::int32_t atom : {swap.AtomA, swap.AtomB}) {
                        RefreshFree(atom, swap.SlotA);
                        RefreshFree(atom, swap.SlotB);
                    }
                    if (FOnAccepted)
                        FOnAccepted({i, swap.AtomA, swap.SlotA, swap.AtomB, swap.SlotB, delta});
                }
            } else {
                TMove move;
                if (!PickMove(move) || !IsMoveValid(move)) {
                    ++FStats.InvalidMoves;
                    continue;
                }
                delta = FEval->MoveDelta(move.Atom, move.From, move.To);
                accepted = Accept(delta, temperature);
                if (accepted) {
                    FEval->ApplyMove(move.Atom, move.From, move.To);
                    FSlotOf[move.Atom] = move.To;
                    RefreshFree(move.Atom, move.From);
                    RefreshFree(move.Atom, move.To);
                    // A move reports -1 as the second atom and slot.
                    if (FOnAccepted) FOnAccepted({i, move.Atom, move.From, -1, -1, delta});
                }
            }

            if (accepted) {
                // The current cost is a running sum of deltas; debug builds compare it with a full
                // recomputation on the 1st, 1025th, 2049th... acceptance.
                FCurrentCost += delta;
                ++FStats.AcceptedTotal;
                if (delta < 0) ++FStats.AcceptedImproving;
                if (delta > 0) ++FStats.AcceptedWorsening;
#ifndef NDEBUG
                if (FStats.AcceptedTotal % 1024 == 1) {
                    FGrid.StoreTo(FDecomp, *FCurrent);
                    assert(std::fabs(FCost->ComputeTotal(*FCurrent) - FCurrentCost) < 1e-6);
                }
#endif
                // Only a strict improvement saves, so an equal cost keeps the earlier best.
                if (FBestCost > FCurrentCost) {
                    FBestCost = FCurrentCost;
                    SaveBest();
                    FStats.BestCost = FBestCost;
                }
            } else {
                ++FStats.Rejected;
            }
            temperature *= options.CoolingFactor;
            ReportProgress(i, temperature, now);
        }
    } catch (...) {
        // Whatever was reached so far is still written to both schedules before the exception goes
        // on.
        StoreBest();
        throw;
    }
    StoreBest();
    // The sum of the accepted deltas has drifted by rounding; the costs handed
    // out are those of the grids themselves.
    FCurrentCost = FCost->ComputeTotal(*FCurrent);
    FBestCost = FCost->ComputeTotal(*FBest);
    FStats.FinalCost = FCurrentCost;
    FStats.BestCost = FBestCost;
    // The elapsed time is read fresh here, not taken from the sampled now.
    FStats.ElapsedMs = ElapsedMs();
    return FStats;
}

}  // namespace korvane
