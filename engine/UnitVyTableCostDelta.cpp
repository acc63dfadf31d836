/*
 * Keeps the unweighted soft cost of a dense grid and prices a move or swap as a short list of
 * remove and add operations. Reset sums every term from the grid's busy masks. Evaluate reads the
 * unchanged grid, records the old and new mask of each touched class day, pair day and teacher day
 * in scratch vectors, and takes the new component costs minus the old. Commit adds that delta to
 * the held sums, then changes the grid; it reuses the pair scratch the preceding Evaluate of the
 * same operations left.
 */
#include "engine/UnitVyTableCostDelta.h"

#include <cassert>

namespace korvane {

namespace {

std::int32_t Count(std::uint32_t mask) {
    return __builtin_popcount(mask);
}

// Hours from the lowest to the highest busy hour inclusive: for hours 2 and 4 (0b10100) it is 32 -
// 27 - 2 = 3. Callers pass masks with two or more bits.
std::int32_t Span(std::uint32_t mask) {
    return 32 - __builtin_clz(mask) - __builtin_ctz(mask);
}

// Free hours between the first and the last busy hour of a day with two or more.
std::int64_t InnerGaps(std::uint32_t mask) {
    // For hours 2 and 4: span 3 minus count 2 gives one gap.
    return Count(mask) < 2 ? 0 : Span(mask) - Count(mask);
}

// Prefer-consecutive charges 10 per gap and force-paired 50 per gap. Prefer-spread charges 10 per
// adjacent pair of lessons, found by ANDing the mask with itself shifted one hour. For hours 0, 1
// and 3 (0b1011) there is one gap, and 0b1011 & 0b0101 = 0b0001 gives one adjacency, so both
// preferences cost 10.
std::int64_t ConsecutiveDayCost(TConsecutivePolicy policy, std::uint32_t lessons) {
    if (Count(lessons) < 2) return 0;
    switch (policy) {
        case cpPreferConsecutive:
            return 10 * InnerGaps(lessons);
        case cpPreferSpread:
            return 10 * std::int64_t{Count(lessons & (lessons >> 1))};
        case cpForcePaired:
            return 50 * InnerGaps(lessons);
        default:
            return 0;
    }
}

// A day with one lesson counts as one single, and a day with three or more lessons counts its
// lessons beyond two as extras. Both feed the force-paired totals.
std::int32_t Singles(std::uint32_t lessons) {
    return Count(lessons) == 1 ? 1 : 0;
}
std::int32_t Extras(std::uint32_t lessons) {
    return Count(lessons) >= 3 ? Count(lessons) - 2 : 0;
}

// Takes the hour out of, or puts it into, the mask of one entity's day, creating the
// day's entry at its first touch. Removals come before additions in every change, so
// a swap that gives an hour back ends with the hour set.
template <typename Change>
void Toggle(std::vector<Change>& changes, std::int32_t entity, std::int32_t day,
            std::uint32_t current, std::uint32_t bit, bool add) {
    // Old is the grid's mask at first touch, since the grid stays unchanged until Commit. Later
    // operations on the same entity and day only edit New.
    Change* entry = nullptr;
    for (Change& c : changes)
        if (c.Entity == entity && c.Day == day) entry = &c;
    if (entry == nullptr) {
        changes.push_back(Change{entity, day, current, current});
        entry = &changes.back();
    }
    entry->New = add ? (entry->New | bit) : (entry->New & ~bit);
}

}  // namespace

// Reserves scratch to the sizes the header gives for one evaluation, then computes the held cost
// from the grid.
TCostEvaluator::TCostEvaluator(const TRunTables& tables, const TSolverWeights& weights,
                               TDenseGrid& grid)
    : FTables(&tables), FWeights(weights), FGrid(&grid) {
    const auto teachers = static_cast<std::size_t>(tables.MaxTeachersPerAtom());
    FClassDays.reserve(4);
    FPairDays.reserve(4);
    FTeacherDays.reserve(4 * teachers);
    FPairChanges.reserve(2);
    Reset();
}

// An empty day costs four times m squared, and a short day costs the missing hours squared. With m
// = 4, an empty day costs 64, two hours cost 4 and four or more cost 0.
std::int64_t TCostEvaluator::ClassMinCost(const TRunClass& cls, std::uint32_t busy) const {
    const std::int64_t m = cls.MinHoursPerDay;
    const std::int64_t n = Count(busy);
    if (n == 0) return 4 * m * m;
    return n < m ? (m - n) * (m - n) : 0;
}

// With an odd target, one single day is tolerated. Each further single and each extra lesson costs
// 50. Target 5 with two singles and one extra gives (2 - 1) * 50 + 50 = 100.
std::int64_t TCostEvaluator::ForcePairedTotals(const TRunPair& pair, std::int32_t singles,
                                               std::int32_t extras) const {
    if (pair.Policy != cpForcePaired || pair.TargetHours <= 0) return 0;
    const std::int64_t excessSingles = singles - pair.TargetHours % 2;
    return (excessSingles > 0 ? 50 * excessSingles : 0) +
           (extras > 0 ? 50 * std::int64_t{extras} : 0);
}

// Needed after any grid change not made through Commit. Missing classes and non-working days add
// nothing, as in the delta sums.
void TCostEvaluator::Reset() {
    const TRunTables& t = *FTables;
    const TDenseGrid& g = *FGrid;
    const std::int32_t days = t.DayCount();
    FSum = TRawDelta{};
    FSingles.assign(t.Pairs().size(), 0);
    FExtras.assign(t.Pairs().size(), 0);

    for (std::int32_t c = 0; c < static_cast<std::int32_t>(t.Classes().size()); ++c) {
        const TRunClass& cls = t.Classes()[c];
        if (!cls.Exists) continue;
        for (std::int32_t day = 0; day < days; ++day)
            if (Working(cls, day)) FSum.ClassMinHours += ClassMinCost(cls, g.ClassBusy(c, day));
    }
    for (std::int32_t teacher = 0; teacher < static_cast<std::int32_t>(t.TeacherIDs().size());
         ++teacher) {
        if (!t.TeacherInInput(teacher)) continue;
        for (std::int32_t day = 0; day < days; ++day)
            FSum.TeacherGap += InnerGaps(g.TeacherBusy(teacher, day));
    }
    for (const TRunUnavailability& u : t.Unavailabilities()) {
        if (g.TeacherBusy(u.Teacher, t.SlotDay(u.Slot)) & t.SlotBit(u.Slot)) ++FSum.TeacherUnavail;
    }
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(t.Pairs().size()); ++p) {
        const TRunPair& pair = t.Pairs()[p];
        const TRunClass& cls = t.Classes()[pair.Class];
        if (!cls.Exists) continue;
        std::int64_t earlyOffsets = 0;
        for (std::int32_t day = 0; day < days; ++day) {
            if (!Working(cls, day)) continue;
            const std::uint32_t lessons = g.PairBusy(p, day);
            FSum.Consecutive += ConsecutiveDayCost(pair.Policy, lessons);
            FSingles[p] += Singles(lessons);
            FExtras[p] += Extras(lessons);
            if (pair.HasDensity) FSum.SubjectDayDensity += t.DensityPenalty(pair, Count(lessons));
            // Walks the lessons lowest first, clearing each bit with m & (m - 1). Only hours past
            // EarlyStart add their distance: with EarlyStart 1, lessons at hours 0 and 3 add 2.
            for (std::uint32_t m = lessons; m != 0; m &= m - 1) {
                const std::int32_t offset = __builtin_ctz(m) - cls.EarlyStart;
                if (offset > 0) earlyOffsets += offset;
            }
        }
        // Force-paired cost is charged on week totals, so singles and extras are kept per pair for
        // the deltas.
        FSum.Consecutive += ForcePairedTotals(pair, FSingles[p], FExtras[p]);
        if (pair.HasEarly) FSum.Early += static_cast<double>(earlyOffsets) * pair.EarlyWeight;
    }
}

// FSum stays unweighted so its whole-number terms add exactly; weights are applied only here and
// in Weighted.
TCostTerms TCostEvaluator::Terms() const {
    TCostTerms terms;
    terms.Early = FSum.Early * FWeights.EarlyPreference;
    terms.Consecutive = static_cast<double>(FSum.Consecutive) * FWeights.ConsecutiveViolation;
    terms.TeacherUnavail = static_cast<double>(FSum.TeacherUnavail) * FWeights.TeacherUnavailable;
    terms.TeacherGap = static_cast<double>(FSum.TeacherGap) * FWeights.TeacherGap;
    terms.ClassMinHours = static_cast<double>(FSum.ClassMinHours) * FWeights.ClassMinHours;
    terms.SubjectDayDensity = FSum.SubjectDayDensity * FWeights.SubjectDayDensity;
    return terms;
}

double TCostEvaluator::Weighted(const TRawDelta& d) const {
    return d.Early * FWeights.EarlyPreference +
           static_cast<double>(d.Consecutive) * FWeights.ConsecutiveViolation +
           static_cast<double>(d.TeacherUnavail) * FWeights.TeacherUnavailable +
           static_cast<double>(d.TeacherGap) * FWeights.TeacherGap +
           static_cast<double>(d.ClassMinHours) * FWeights.ClassMinHours +
           d.SubjectDayDensity * FWeights.SubjectDayDensity;
}

// ------------------------------------------------------------- evaluation

TCostEvaluator::TPairChange& TCostEvaluator::PairChangeOf(std::int32_t pair) const {
    // Searches at most the two pairs of a swap. A returned reference holds until the next
    // push_back.
    for (TPairChange& c : FPairChanges)
        if (c.Pair == pair) return c;
    FPairChanges.push_back(TPairChange{pair, 0, 0, 0, 0.0});
    return FPairChanges.back();
}

// Early offsets and unavailability entries change linearly with each lesson, so they go straight
// into the pair change and the delta. Every other term waits for the final masks.
void TCostEvaluator::CollectChanges(const TOp* ops, int count, TRawDelta& d) const {
    const TRunTables& t = *FTables;
    const TDenseGrid& g = *FGrid;
    FClassDays.clear();
    FPairDays.clear();
    FTeacherDays.clear();
    FPairChanges.clear();
    for (int i = 0; i < count; ++i) {
        const TOp& op = ops[i];
        const TRunAtom& atom = t.Atoms()[op.Atom];
        const std::int32_t day = t.SlotDay(op.Slot);
        const std::uint32_t bit = t.SlotBit(op.Slot);
        Toggle(FClassDays, atom.Class, day, g.ClassBusy(atom.Class, day), bit, op.Add);
        Toggle(FPairDays, atom.Pair, day, g.PairBusy(atom.Pair, day), bit, op.Add);
        TPairChange& pairChange = PairChangeOf(atom.Pair);
        const TRunClass& cls = t.Classes()[atom.Class];
        // The same offset Reset counts, under the same conditions, signed by whether the lesson is
        // added or removed.
        const std::int32_t offset = __builtin_ctz(bit) - cls.EarlyStart;
        if (t.Pairs()[atom.Pair].HasEarly && cls.Exists && Working(cls, day) && offset > 0)
            pairChange.EarlyOffsets += op.Add ? offset : -offset;
        const std::int32_t* teachers = t.TeachersOf(op.Atom);
        for (std::int32_t k = 0; k < atom.TeacherCount; ++k) {
            const std::int32_t teacher = teachers[k];
            Toggle(FTeacherDays, teacher, day, g.TeacherBusy(teacher, day), bit, op.Add);
            const std::int32_t entries = t.UnavailCount(teacher, op.Slot);
            d.TeacherUnavail += op.Add ? entries : -entries;
        }
    }
}

// Only real mask changes on working days of existing classes contribute, so a swap within one
// class day gives exactly 0.
void TCostEvaluator::SumClassDays(TRawDelta& d) const {
    for (const TMaskChange& c : FClassDays) {
        const TRunClass& cls = FTables->Classes()[c.Entity];
        if (!cls.Exists || !Working(cls, c.Day) || c.Old == c.New) continue;
        d.ClassMinHours += ClassMinCost(cls, c.New) - ClassMinCost(cls, c.Old);
    }
}

void TCostEvaluator::SumTeacherDays(TRawDelta& d) const {
    for (const TMaskChange& c : FTeacherDays)
        if (c.Old != c.New && FTables->TeacherInInput(c.Entity))
            d.TeacherGap += InnerGaps(c.New) - InnerGaps(c.Old);
}

// The first pass turns changed pair days into consecutive differences and per-pair changes of
// singles, extras and density. The second pass prices each pair's week totals.
void TCostEvaluator::SumPairs(TRawDelta& d) const {
    const TRunTables& t = *FTables;
    for (const TMaskChange& c : FPairDays) {
        const TRunPair& pair = t.Pairs()[c.Entity];
        const TRunClass& cls = t.Classes()[pair.Class];
        if (!cls.Exists || !Working(cls, c.Day) || c.Old == c.New) continue;
        TPairChange& change = PairChangeOf(c.Entity);
        d.Consecutive +=
            ConsecutiveDayCost(pair.Policy, c.New) - ConsecutiveDayCost(pair.Policy, c.Old);
        change.Singles += Singles(c.New) - Singles(c.Old);
        change.Extras += Extras(c.New) - Extras(c.Old);
        // Summed per pair first: a lesson moving between two days whose counts just
        // trade places gives two differences that cancel exactly.
        if (pair.HasDensity)
            change.Density +=
                t.DensityPenalty(pair, Count(c.New)) - t.DensityPenalty(pair, Count(c.Old));
    }
    // ForcePairedTotals clamps excess singles at zero, so it is priced as totals after minus
    // totals before. With target 3, going from one single to two costs 0 then 50, a delta of 50.
    for (const TPairChange& change : FPairChanges) {
        const TRunPair& pair = t.Pairs()[change.Pair];
        if (change.Singles != 0 || change.Extras != 0) {
            const std::int32_t singles = FSingles[change.Pair];
            const std::int32_t extras = FExtras[change.Pair];
            d.Consecutive +=
                ForcePairedTotals(pair, singles + change.Singles, extras + change.Extras) -
                ForcePairedTotals(pair, singles, extras);
        }
        if (change.EarlyOffsets != 0)
            d.Early += static_cast<double>(change.EarlyOffsets) * pair.EarlyWeight;
        d.SubjectDayDensity += change.Density;
    }
}

// SumPairs extends the pair changes CollectChanges started, so this order is required.
TCostEvaluator::TRawDelta TCostEvaluator::Evaluate(const TOp* ops, int count) const {
    TRawDelta d;
    CollectChanges(ops, count, d);
    SumClassDays(d);
    SumTeacherDays(d);
    SumPairs(d);
    return d;
}

// The grid changes last because the masks were read from it before the change.
void TCostEvaluator::Commit(const TRawDelta& d, const TOp* ops, int count) {
    FSum.Early += d.Early;
    FSum.Consecutive += d.Consecutive;
    FSum.TeacherUnavail += d.TeacherUnavail;
    FSum.TeacherGap += d.TeacherGap;
    FSum.ClassMinHours += d.ClassMinHours;
    FSum.SubjectDayDensity += d.SubjectDayDensity;
    for (const TPairChange& change : FPairChanges) {
        FSingles[change.Pair] += change.Singles;
        FExtras[change.Pair] += change.Extras;
    }
    for (int i = 0; i < count; ++i) {
        if (ops[i].Add)
            FGrid->Place(ops[i].Atom, ops[i].Slot);
        else
            FGrid->Unplace(ops[i].Atom, ops[i].Slot);
    }
}

// The assertion checks that the atom holds its class cell at `from` before the move is priced.
double TCostEvaluator::MoveDelta(std::int32_t atom, std::int32_t from, std::int32_t to) const {
    assert(FGrid->ClassCell(FTables->Atoms()[atom].Class, from) == atom);
    const TOp ops[] = {{atom, from, false}, {atom, to, true}};
    return Weighted(Evaluate(ops, 2));
}

double TCostEvaluator::SwapDelta(std::int32_t atomA, std::int32_t slotA, std::int32_t atomB,
                                 std::int32_t slotB) const {
    // Both removals precede both additions so the masks end right when the atoms share a class,
    // pair or teacher.
    const TOp ops[] = {
        {atomA, slotA, false}, {atomB, slotB, false}, {atomA, slotB, true}, {atomB, slotA, true}};
    return Weighted(Evaluate(ops, 4));
}

double TCostEvaluator::ApplyMove(std::int32_t atom, std::int32_t from, std::int32_t to) {
    const TOp ops[] = {{atom, from, false}, {atom, to, true}};
    const TRawDelta d = Evaluate(ops, 2);
    Commit(d, ops, 2);
    return Weighted(d);
}

double TCostEvaluator::ApplySwap(std::int32_t atomA, std::int32_t slotA, std::int32_t atomB,
                                 std::int32_t slotB) {
    const TOp ops[] = {
        {atomA, slotA, false}, {atomB, slotB, false}, {atomA, slotB, true}, {atomB, slotA, true}};
    const TRawDelta d = Evaluate(ops, 4);
    Commit(d, ops, 4);
    return Weighted(d);
}

}  // namespace korvane
