/*
 * Tests a min-conflicts timetable solver. It checks hand-computed conflict counts on placed
 * lessons through both the incremental and the full-recount paths, and that the incremental
 * structures stay in step through random moves, kicks and restarts. It also checks that seeded
 * runs repeat exactly, that a feasible school reaches zero, what the best grid keeps when cells
 * collide, and the exact failure and summary texts. Each test fills a TScheduleInput first, then
 * calls Problem::Prepare, which decomposes it into atoms, builds domains from input and atoms, and
 * only then makes a seeded solver over all three.
 */
#include "engine/UnitVyTableMinConflicts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/UnitVyTableRandom.h"
#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

using testing::Days;
using testing::SetHours;
using testing::Slot;

// Owns one problem with its atoms, domains and a solver on a fixed seed.
class Problem {
public:
    // Filled by the test before Prepare, since decomposition and domains are built from whatever
    // it holds at that moment.
    TScheduleInput Input;

    // The order is forced: Build takes the decomposition and the solver takes both. The solver is
    // handed pointers to Input and to the owned domain set, so both live as long as this Problem.
    // The default seed 7 keeps every test repeatable.
    void Prepare(std::uint64_t seed = 7) {
        Decomp = TAtomDecomposer(&Input).Decompose();
        Domains = TDomainBuilder(&Input, Decomp).Build();
        Solver = std::make_unique<TMinConflictsSolver>(&Input, Decomp, Domains.get());
        Solver->SetSeed(seed);
    }

    // The atom of the pair's lesson number seq.
    std::int32_t Atom(std::int32_t classID, std::int32_t subjectID, std::int32_t seq = 0) const {
        // Linear search over all atoms for the class, subject and sequence index. A miss records a
        // non-fatal failure and returns -1, so the test goes on with an invalid ID.
        for (const TAtomLesson& a : Decomp.Atoms)
            if (a.ClassID == classID && a.SubjectID == subjectID && a.SequenceIndex == seq) return a.AtomID;
        ADD_FAILURE() << "no atom " << classID << "/" << subjectID << "/" << seq;
        return -1;
    }

    // Every atom with a slot in the best grid.
    std::set<std::int32_t> PlacedInGrid() const {
        // Reads only class rows of the best grid. Negative entries are empty cells, and the set
        // drops repeats, so the size is the count of distinct placed atoms.
        std::set<std::int32_t> placed;
        const TSchedule& grid = Solver->Schedule();
        for (std::int32_t classID : grid.RegisteredClasses())
            for (std::int32_t id : grid.ClassRow(classID))
                if (id >= 0) placed.insert(id);
        return placed;
    }

    TAtomDecomposition Decomp;
    std::unique_ptr<TDomainSet> Domains;
    std::unique_ptr<TMinConflictsSolver> Solver;
};

// ---------------------------------------------------------------- conflict counts on hand-set assignments

struct Lesson {
    // A Lesson names an atom by its input IDs and sequence index; Problem::Atom resolves it only
    // after Prepare has numbered the atoms.
    std::int32_t ClassID;
    std::int32_t SubjectID;
    std::int32_t Seq;
};

// One probe asks for the conflicts of Atom if it stood at At, and both counting paths must return
// Expected.
struct Probe {
    Lesson Atom;
    TSlotKey At;
    std::int32_t Expected;
    // When false, Ignored is never read and -1 is passed, meaning no atom is left out of the
    // count.
    bool IgnoreLesson = false;
    Lesson Ignored{};
};

struct Placement {
    Lesson Atom;
    TSlotKey At;
};

// Build adds to an input that already has six hours a day. Placements are applied in order after
// the assignment is cleared, and Total is the expected whole-grid count.
struct ConflictCase {
    std::string Name;
    std::function<void(TScheduleInput&)> Build;
    std::vector<Placement> Placements;
    std::vector<Probe> Probes;
    std::int32_t Total;
};

// Names the case in test listings (the default prints the object's bytes, which
// change from build to build).
void PrintTo(const ConflictCase& c, std::ostream* os) {
    *os << c.Name;
}

// IDs follow the input's counters: classes, subjects and teachers from 1; every
// class added by name gets its own room, so class rooms come first.
std::vector<ConflictCase> ConflictCases() {
    // With hours 0 to 5 and only Monday working, every other day in these cases is a non-working
    // day.
    const TWeekDays monday = Days({wdMonday});
    return {
        {"ClassClash",
         [=](TScheduleInput& in) {
             // S1 gives atoms 1/1/0 and 1/1/1, S2 gives 1/2/0. The clash at Monday hour 0 costs 1
             // to each atom's own count but only 1 in the total, and leaving S2 out of the count
             // clears S1's probe.
             const auto c = in.AddClass("7a", monday, 0, 6);
             in.AddLoad(in.AddTeacher("T1"), in.AddSubject("S1"), c, 2);
             in.AddLoad(in.AddTeacher("T2"), in.AddSubject("S2"), c, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}, {{1, 1, 1}, Slot(wdMonday, 1)}, {{1, 2, 0}, Slot(wdMonday, 0)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 1},
          {{1, 2, 0}, Slot(wdMonday, 0), 1},
          {{1, 1, 1}, Slot(wdMonday, 1), 0},
          {{1, 1, 0}, Slot(wdMonday, 0), 0, true, {1, 2, 0}},
          {{1, 2, 0}, Slot(wdMonday, 3), 1}},  // the inner free hour 2
         1},
        {"TeacherOfTwoGroupsCountsOnce",
         [=](TScheduleInput& in) {
             // Both groups of the split go to the same teacher, and only atom 1/1/0 is placed and
             // probed for the split. Its clash with 7b's lesson is expected as 1, not 2. Moved to
             // hour 1 it also costs 1, from the free hour 0 before it.
             const auto c1 = in.AddClass("7a", monday, 0, 6);
             const auto c2 = in.AddClass("7b", monday, 0, 6);
             const auto t = in.AddTeacher("T1");
             const auto split = in.AddSubject("S1");
             in.SetSplit(split, c1, 2);
             in.AddLoad(t, split, c1, 1);
             in.AddLoad(t, split, c1, 1);
             in.AddLoad(t, in.AddSubject("S2"), c2, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}, {{2, 2, 0}, Slot(wdMonday, 0)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 1}, {{2, 2, 0}, Slot(wdMonday, 0), 1}, {{1, 1, 0}, Slot(wdMonday, 1), 1}},
         1},
        {"SplitGroupTeacherClash",
         [=](TScheduleInput& in) {
             // Here the split's groups have different teachers, and T2 also teaches 7b, so placing
             // both atoms at Monday hour 0 clashes once through T2.
             const auto c1 = in.AddClass("7a", monday, 0, 6);
             const auto c2 = in.AddClass("7b", monday, 0, 6);
             const auto t1 = in.AddTeacher("T1");
             const auto t2 = in.AddTeacher("T2");
             const auto split = in.AddSubject("S1");
             in.SetSplit(split, c1, 2);
             in.AddLoad(t1, split, c1, 1);
             in.AddLoad(t2, split, c1, 1);
             in.AddLoad(t2, in.AddSubject("S2"), c2, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}, {{2, 2, 0}, Slot(wdMonday, 0)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 1}, {{2, 2, 0}, Slot(wdMonday, 0), 1}},
         1},
        {"DailyMaximum",
         [=](TScheduleInput& in) {
             // Maximum of two hours, three lessons on hours 0 to 2: each probe sees one hour over.
             // Each subject gets its own teacher, so no teacher clash adds to it.
             const auto c = in.AddClass("7a", monday, 0, 2);
             for (int s = 1; s <= 3; ++s)
                 in.AddLoad(in.AddTeacher("T"), in.AddSubject("S" + std::to_string(s)), c, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}, {{1, 2, 0}, Slot(wdMonday, 1)}, {{1, 3, 0}, Slot(wdMonday, 2)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 1},
          {{1, 3, 0}, Slot(wdMonday, 2), 1},
          {{1, 1, 0}, Slot(wdMonday, 3), 2}},  // still three hours, and hour 0 left free
         1},
        {"LeadingAndInnerGapsWithAllowedGap",
         [=](TScheduleInput& in) {
             // Lessons on hours 1 and 4 leave hours 0, 2 and 3 free. Hour 2 is allowed, so 0 and 3
             // cost 2, which both atoms' probes and the total report. S2 at hour 2 leaves only
             // hour 0 (1), and S2 at hour 0 leaves no gap (0).
             const auto c = in.AddClass("7a", monday, 0, 6);
             in.AddAllowedGap(c, 0, wdMonday, 2);
             in.AddLoad(in.AddTeacher("T1"), in.AddSubject("S1"), c, 1);
             in.AddLoad(in.AddTeacher("T2"), in.AddSubject("S2"), c, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 1)}, {{1, 2, 0}, Slot(wdMonday, 4)}},
         {{{1, 1, 0}, Slot(wdMonday, 1), 2},
          {{1, 2, 0}, Slot(wdMonday, 4), 2},
          {{1, 2, 0}, Slot(wdMonday, 2), 1},
          {{1, 2, 0}, Slot(wdMonday, 0), 0}},
         2},
        {"AllowedLeadingGap",
         [=](TScheduleInput& in) {
             // The free hour 0 is allowed, so S1 at hour 1 costs nothing. S2 moved to hour 3 opens
             // hour 2 as an inner gap, giving 1.
             const auto c = in.AddClass("7a", monday, 0, 6);
             in.AddAllowedGap(c, 0, wdMonday, 0);
             in.AddLoad(in.AddTeacher("T1"), in.AddSubject("S1"), c, 1);
             in.AddLoad(in.AddTeacher("T2"), in.AddSubject("S2"), c, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 1)}, {{1, 2, 0}, Slot(wdMonday, 2)}},
         {{{1, 1, 0}, Slot(wdMonday, 1), 0}, {{1, 2, 0}, Slot(wdMonday, 3), 1}},
         0},
        {"LessonOnNonWorkingDay",
         [=](TScheduleInput& in) {
             // The expectations put 10 on each lesson on Tuesday, a non-working day, and 0 on the
             // Monday lesson: two Tuesday lessons give 20.
             const auto c = in.AddClass("7a", monday, 0, 6);
             in.AddLoad(in.AddTeacher("T1"), in.AddSubject("S1"), c, 3);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}, {{1, 1, 1}, Slot(wdTuesday, 0)}, {{1, 1, 2}, Slot(wdTuesday, 1)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 0}, {{1, 1, 1}, Slot(wdTuesday, 0), 10}, {{1, 1, 2}, Slot(wdTuesday, 1), 10}},
         20},
        {"SharedRoom",
         [=](TScheduleInput& in) {
             // Both classes require the same lab for S1 at the same hour, so the room collides
             // once, seen by each atom and counted once in the total.
             const auto c1 = in.AddClass("7a", monday, 0, 6);
             const auto c2 = in.AddClass("7b", monday, 0, 6);
             const auto lab = in.AddRoom("Lab");
             const auto s = in.AddSubject("S1");
             in.SetRoomRequirement(c1, s, lab);
             in.SetRoomRequirement(c2, s, lab);
             in.AddLoad(in.AddTeacher("T1"), s, c1, 1);
             in.AddLoad(in.AddTeacher("T2"), s, c2, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}, {{2, 1, 0}, Slot(wdMonday, 0)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 1}, {{2, 1, 0}, Slot(wdMonday, 0), 1}},
         1},
        {"ClassRoomIsNeverShared",
         [=](TScheduleInput& in) {
             // Room 1 is 7a's own room because classes get their rooms first. 7b requiring it
             // while 7a sits there at the same hour is expected to cost nothing.
             const auto c1 = in.AddClass("7a", monday, 0, 6);
             const auto c2 = in.AddClass("7b", monday, 0, 6);
             const auto s = in.AddSubject("S1");
             in.SetRoomRequirement(c2, s, 1);  // the own room of 7a
             in.AddLoad(in.AddTeacher("T1"), s, c1, 1);
             in.AddLoad(in.AddTeacher("T2"), s, c2, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}, {{2, 1, 0}, Slot(wdMonday, 0)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 0}, {{2, 1, 0}, Slot(wdMonday, 0), 0}},
         0},
        {"EmptyWorkingDayInTotalOnly",
         [=](TScheduleInput& in) {
             // The lesson itself costs 0. Tuesday and Wednesday stay empty and add 10 to the total
             // only, never to the atom's probe.
             const auto c = in.AddClass("7a", Days({wdMonday, wdTuesday, wdWednesday}), 0, 6);
             in.AddLoad(in.AddTeacher("T1"), in.AddSubject("S1"), c, 1);
         },
         {{{1, 1, 0}, Slot(wdMonday, 0)}},
         {{{1, 1, 0}, Slot(wdMonday, 0), 0}},
         10},
        {"ShiftWindow",
         [=](TScheduleInput& in) {
             // With three hours in each of the two shifts, the second shift's window begins at
             // hour 3. That is why S1 at hour 3 probes 0 and at hour 4 probes 1.
             in.MutableOptions().ShiftCount = 2;
             in.MutableOptions().ShiftHours = {3, 3, 0};
             TClassInfo info;
             info.Name = "7a";
             info.WorkingDays = monday;
             info.MaxHoursPerDay = 6;
             info.Shift = 2;
             const auto c = in.AddClass(info);
             in.AddLoad(in.AddTeacher("T1"), in.AddSubject("S1"), c, 1);
             in.AddLoad(in.AddTeacher("T2"), in.AddSubject("S2"), c, 1);
         },
         // The afternoon lesson leaves the shift's first hour free; the morning
         // lesson lies outside the window, so the total does not see it.
         {{{1, 1, 0}, Slot(wdMonday, 4)}, {{1, 2, 0}, Slot(wdMonday, 0)}},
         {{{1, 1, 0}, Slot(wdMonday, 4), 1}, {{1, 2, 0}, Slot(wdMonday, 0), 1}, {{1, 1, 0}, Slot(wdMonday, 3), 0}},
         1},
    };
}

class ConflictCountTest : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(ConflictCountTest, CountsMatchHandComputedValues) {
    const ConflictCase& c = GetParam();
    Problem p;
    // Six hours a day must be set before Build, whose cases rely on it, and Prepare must follow
    // Build.
    SetHours(p.Input, 6);
    c.Build(p.Input);
    p.Prepare();
    const auto atomOf = [&](const Lesson& l) { return p.Atom(l.ClassID, l.SubjectID, l.Seq); };
    // Cleared so that only the case's hand placements count, whatever assignment the solver held
    // before.
    p.Solver->ClearAssignment();
    for (const Placement& pl : c.Placements) p.Solver->MoveAtom(atomOf(pl.Atom), pl.At);

    for (const Probe& probe : c.Probes) {
        const std::int32_t ignored = probe.IgnoreLesson ? atomOf(probe.Ignored) : -1;
        const std::int32_t atom = atomOf(probe.Atom);
        // The incremental answer and the full recount are each compared to the hand value, so a
        // mismatch shows which path went wrong.
        EXPECT_EQ(p.Solver->ConflictsAt(atom, probe.At, ignored), probe.Expected) << probe.At.ToString();
        EXPECT_EQ(p.Solver->RecountConflictsAt(atom, probe.At, ignored), probe.Expected) << probe.At.ToString();
    }
    EXPECT_EQ(p.Solver->TotalConflicts(), c.Total);
    EXPECT_EQ(p.Solver->RecountTotalConflicts(), c.Total);
    // Checks the solver's incremental state as a whole after all probes, which must not change it.
    EXPECT_NO_THROW(p.Solver->VerifyIncremental());
}

// Test names come from the case names, which gtest requires to be letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConflictCountTest, ::testing::ValuesIn(ConflictCases()),
                         [](const auto& info) { return info.param.Name; });

// ---------------------------------------------------------------- problems

// Four classes over two weeks: a split taught twice by one teacher, a split of
// two teachers, a shared room, allowed gaps, a Saturday class and one in the
// second shift, and teachers shared between classes.
void BuildMixedSchool(TScheduleInput& in) {
    // Two alternating weeks, two shifts, seven hours a day. Teachers 0, 2, 3 and 4 each serve more
    // than one class, and teacher 3 takes the lab subject in all four classes, so teacher and room
    // conflicts both arise.
    in.MutableOptions().Form = ftAltUstWeek;
    in.MutableOptions().ShiftCount = 2;
    in.MutableOptions().ShiftHours = {4, 3, 0};
    in.MutableOptions().HoursPerDay = 7;
    const auto c1 = in.AddClass("5a", DefaultWorkingDays(), 1, 4);
    const auto c2 = in.AddClass("5b", Days({wdMonday, wdTuesday, wdWednesday, wdSaturday}), 1, 4);
    TClassInfo late;
    late.Name = "6a";
    late.WorkingDays = DefaultWorkingDays();
    late.MinHoursPerDay = 1;
    late.MaxHoursPerDay = 3;
    late.Shift = 2;
    const auto c3 = in.AddClass(late);
    const auto c4 = in.AddClass("6b", DefaultWorkingDays(), 1, 5);
    const auto lab = in.AddRoom("Lab");
    std::vector<std::int32_t> t;
    for (int i = 0; i < 6; ++i) t.push_back(in.AddTeacher("T" + std::to_string(i)));
    std::vector<std::int32_t> s;
    for (int i = 0; i < 5; ++i) s.push_back(in.AddSubject("S" + std::to_string(i)));
    in.SetSplit(s[0], c1, 2);
    in.AddLoad(t[0], s[0], c1, 8);
    in.AddLoad(t[0], s[0], c1, 8);
    in.SetSplit(s[1], c2, 2);
    in.AddLoad(t[1], s[1], c2, 8);
    in.AddLoad(t[2], s[1], c2, 8);
    for (auto c : {c1, c2, c3, c4}) {
        in.SetRoomRequirement(c, s[2], lab);
        in.AddLoad(t[3], s[2], c, 2);
    }
    in.AddLoad(t[4], s[3], c1, 8);
    in.AddLoad(t[2], s[4], c1, 10);
    in.AddLoad(t[5], s[3], c2, 14);
    in.AddLoad(t[4], s[3], c3, 10);
    in.AddLoad(t[0], s[0], c3, 10);
    in.AddLoad(t[5], s[3], c4, 10);
    in.AddLoad(t[1], s[4], c4, 12);
    in.AddLoad(t[3], s[1], c4, 12);
    in.AddAllowedGap(c1, 0, wdMonday, 1);
    in.AddAllowedGap(c4, 1, wdFriday, 0);
    in.AddAllowedGap(c3, 0, wdTuesday, 5);
}

// A school with a valid timetable: three classes with five lessons a day, five
// teachers each teaching one subject in every class; teacher j can take class
// i at hour (i + j) mod 5 every day.
void BuildFeasibleSchool(TScheduleInput& in) {
    // With five working days, each class has 25 lessons, five a day. The hour rule gives each
    // teacher distinct hours across classes and each class distinct hours across teachers; for
    // example class 1 with teacher 3 goes to hour 4.
    SetHours(in, 6);
    std::vector<std::int32_t> classes;
    for (int i = 0; i < 3; ++i) classes.push_back(in.AddClass("7" + std::string(1, char('a' + i)), DefaultWorkingDays(), 1, 6));
    for (int j = 0; j < 5; ++j) {
        const auto teacher = in.AddTeacher("T" + std::to_string(j));
        const auto subject = in.AddSubject("S" + std::to_string(j));
        for (auto c : classes) in.AddLoad(teacher, subject, c, 5);
    }
}

// Four classes of one lesson each, all taught by one teacher, in a day of three
// hours where every hour may be free: at best two lessons share an hour.
void BuildPlateauSchool(TScheduleInput& in) {
    // Every hour of each class is an allowed gap, so free hours cost nothing and the only
    // conflicts left are the shared teacher's clashes.
    SetHours(in, 3);
    const auto teacher = in.AddTeacher("T1");
    const auto subject = in.AddSubject("S1");
    for (int i = 0; i < 4; ++i) {
        const auto c = in.AddClass("9" + std::string(1, char('a' + i)), Days({wdMonday}), 0, 3);
        for (int h = 0; h < 3; ++h) in.AddAllowedGap(c, 0, wdMonday, h);
        in.AddLoad(teacher, subject, c, 1);
    }
}

// ---------------------------------------------------------------- incremental structures

TEST(MinConflictsIncremental, AgreesWithRecountAfterRandomMovesKicksAndRestarts) {
    // Seed 11 drives the solver and seed 99 the test's own choices, so the sequence of operations
    // repeats. Verifying every change makes each mutation check itself.
    Problem p;
    BuildMixedSchool(p.Input);
    p.Prepare(11);
    TMinConflictsSolver& solver = *p.Solver;
    solver.SetVerifyEveryChange(true);
    TRandom rng(99);
    const auto atoms = p.Decomp.AtomCount();
    // Days 0 to 6 include non-working days, which are penalized rather than rejected, and hours 0
    // to 6 cover the seven-hour day.
    const auto randomSlot = [&] {
        return Slot(static_cast<TWeekDay>(rng.Below(7)), rng.Below(7), rng.Below(2));
    };
    ASSERT_NO_THROW(solver.RandomAssignment());
    for (int step = 0; step < 1000; ++step) {
        // About 85 percent plain moves, 10 percent kicks of one to six, 3 percent new random
        // assignments and 2 percent clears, so every path that rewrites the state gets exercised.
        const int what = rng.Below(100);
        if (what < 85)
            ASSERT_NO_THROW(solver.MoveAtom(rng.Below(atoms), randomSlot())) << "step " << step;
        else if (what < 95)
            ASSERT_NO_THROW(solver.Kick(1 + rng.Below(6))) << "step " << step;
        else if (what < 98)
            ASSERT_NO_THROW(solver.RandomAssignment()) << "step " << step;
        else
            ASSERT_NO_THROW(solver.ClearAssignment()) << "step " << step;
        const std::int32_t atom = rng.Below(atoms);
        // A quarter of probes ignore nothing; the others ignore a random atom, which may be the
        // probed atom itself.
        const std::int32_t ignored = rng.Below(4) == 0 ? -1 : rng.Below(atoms);
        const TSlotKey at = randomSlot();
        ASSERT_EQ(solver.ConflictsAt(atom, at, ignored), solver.RecountConflictsAt(atom, at, ignored))
            << "step " << step << " atom " << atom << " " << at.ToString() << " ignoring " << ignored;
    }
}

TEST(MinConflictsIncremental, SearchKeepsStructuresInStepThroughKicksAndRestarts) {
    // The plateau school runs past 15 kicks and a restart.
    const std::pair<void (*)(TScheduleInput&), std::int32_t> runs[] = {
        {BuildMixedSchool, 5000}, {BuildFeasibleSchool, 5000}, {BuildPlateauSchool, 17000}};
    // Each run gets a fresh Problem, so no state carries over between the three schools.
    for (const auto& [build, iterations] : runs) {
        Problem p;
        build(p.Input);
        p.Input.MutableOptions().AnnealingIterations = iterations;
        // With no time limit the iteration cap is the only stop, which keeps these runs
        // repeatable.
        p.Input.MutableOptions().TimeLimitMs = 0;
        p.Prepare(3);
        p.Solver->SetVerifyEveryChange(true);
        TMinConflictsStats stats;
        ASSERT_NO_THROW(stats = p.Solver->RunOnce());
        // The final count reported by the run must match a full recount of the state it ends in.
        EXPECT_EQ(stats.FinalConflicts, p.Solver->RecountTotalConflicts());
        EXPECT_LE(stats.BestConflicts, stats.InitialConflicts);
        EXPECT_GT(stats.AtomMoves, 0);
    }
}

// ---------------------------------------------------------------- the search

TEST(MinConflictsSearch, SameSeedAndIterationCapGiveIdenticalRuns) {
    // Each run builds its own Problem from scratch, so equal results can only come from the equal
    // seed and cap.
    const auto run = [](std::uint64_t seed, std::set<std::int32_t>& placed) {
        Problem p;
        BuildMixedSchool(p.Input);
        p.Input.MutableOptions().AnnealingIterations = 4000;
        p.Input.MutableOptions().TimeLimitMs = 0;
        p.Prepare(seed);
        const TMinConflictsStats stats = p.Solver->RunOnce();
        placed = p.PlacedInGrid();
        return stats;
    };
    std::set<std::int32_t> placedA, placedB;
    const TMinConflictsStats a = run(5, placedA);
    const TMinConflictsStats b = run(5, placedB);
    // Exactly 4000 shows the mixed school never reaches zero conflicts within the cap, so the cap
    // is what stops the run.
    EXPECT_EQ(a.Iterations, 4000);
    EXPECT_EQ(a.Iterations, b.Iterations);
    EXPECT_EQ(a.InitialConflicts, b.InitialConflicts);
    EXPECT_EQ(a.FinalConflicts, b.FinalConflicts);
    EXPECT_EQ(a.BestConflicts, b.BestConflicts);
    EXPECT_EQ(a.PlateauKicks, b.PlateauKicks);
    EXPECT_EQ(a.AtomMoves, b.AtomMoves);
    EXPECT_EQ(placedA, placedB);
}

TEST(MinConflictsSearch, AttemptsCreatedTogetherDrawDifferentAssignments) {
    Problem p;
    BuildMixedSchool(p.Input);
    p.Prepare();
    // Neither solver gets SetSeed, and the two differ only in the last constructor argument. They
    // must still draw different slots for more than half of the atoms.
    TMinConflictsSolver first(&p.Input, p.Decomp, p.Domains.get(), 0);
    TMinConflictsSolver second(&p.Input, p.Decomp, p.Domains.get(), 1);
    first.RandomAssignment();
    second.RandomAssignment();
    int differing = 0;
    for (const TAtomLesson& atom : p.Decomp.Atoms) {
        TSlotKey a, b;
        // No atom of the mixed school has an empty domain, so a random assignment gives each one a
        // slot.
        ASSERT_TRUE(first.AssignedSlot(atom.AtomID, a));
        ASSERT_TRUE(second.AssignedSlot(atom.AtomID, b));
        if (!(a == b)) ++differing;
    }
    EXPECT_GT(differing, p.Decomp.AtomCount() / 2);
}

TEST(MinConflictsSearch, ReachesZeroOnFeasibleSchoolAndPlacesEveryAtom) {
    Problem p;
    BuildFeasibleSchool(p.Input);
    p.Input.MutableOptions().AnnealingIterations = 200000;
    p.Input.MutableOptions().TimeLimitMs = 0;
    p.Prepare(1);
    const TMinConflictsStats stats = p.Solver->RunOnce();
    // A start above zero proves the search did work, and stopping below the cap shows it halts on
    // reaching zero.
    EXPECT_GT(stats.InitialConflicts, 0);
    EXPECT_EQ(stats.BestConflicts, 0);
    EXPECT_EQ(stats.FinalConflicts, 0);
    EXPECT_LT(stats.Iterations, 200000);
    EXPECT_EQ(p.PlacedInGrid().size(), static_cast<std::size_t>(p.Decomp.AtomCount()));
}

// Both lessons on one day leave no atom with a conflict of its own, only the
// empty second day in the total; the stall check must still kick them apart.
TEST(MinConflictsSearch, LeavesStatesWhoseOnlyConflictIsAnEmptyDay) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Problem p;
        SetHours(p.Input, 2);
        p.Input.MutableOptions().AnnealingIterations = 20000;
        p.Input.MutableOptions().TimeLimitMs = 0;
        // A minimum of one hour a day makes an empty Tuesday cost something even when both lessons
        // sit conflict-free on Monday. Twenty seeds check that each run escapes that state.
        const auto c = p.Input.AddClass("1a", Days({wdMonday, wdTuesday}), 1, 2);
        p.Input.AddLoad(p.Input.AddTeacher("A"), p.Input.AddSubject("S1"), c, 1);
        p.Input.AddLoad(p.Input.AddTeacher("B"), p.Input.AddSubject("S2"), c, 1);
        p.Prepare(seed);
        EXPECT_EQ(p.Solver->RunOnce().BestConflicts, 0) << "seed " << seed;
    }
}

TEST(MinConflictsSearch, ConflictFreeStartReturnsAtOnce) {
    Problem p;
    SetHours(p.Input, 1);
    // One hour, one lesson: the only slot is conflict-free, so the run needs no iteration.
    const auto c = p.Input.AddClass("1a", Days({wdMonday}), 1, 1);
    p.Input.AddLoad(p.Input.AddTeacher("T"), p.Input.AddSubject("S"), c, 1);
    p.Prepare();
    const TMinConflictsStats stats = p.Solver->RunOnce();
    EXPECT_EQ(stats.Iterations, 0);
    EXPECT_EQ(stats.InitialConflicts, 0);
    EXPECT_EQ(stats.FinalConflicts, 0);
    // Subject ID 1 is S, the first subject added.
    EXPECT_EQ(p.Solver->Schedule().ClassAtom(c, Slot(wdMonday, 0)), p.Atom(c, 1));
}

TEST(MinConflictsSearch, ZeroIterationOptionMeansFiftyThousandAndIsReportedAsStored) {
    Problem p;
    BuildPlateauSchool(p.Input);
    // No time limit, so the run goes until 50000 iterations. The plateau school never reaches
    // zero, so it cannot stop early.
    p.Input.MutableOptions().AnnealingIterations = 0;
    p.Input.MutableOptions().TimeLimitMs = 0;
    p.Prepare();
    std::vector<std::int32_t> maxIters;
    std::int32_t lastBest = -1;
    // Every progress report is collected, and each must name this solver and carry the stored cap
    // of 0 rather than 50000.
    p.Solver->SetProgressInterval(0);
    p.Solver->SetOnProgress([&](TMinConflictsSolver* sender, std::int32_t, std::int32_t maxIter, std::int32_t,
                                std::int32_t best, std::uint32_t) {
        EXPECT_EQ(sender, p.Solver.get());
        maxIters.push_back(maxIter);
        lastBest = best;
    });
    const TMinConflictsStats stats = p.Solver->RunOnce();
    EXPECT_EQ(stats.Iterations, 50000);
    // Four lessons of one teacher in three hours always leave at least one clash, so 1 is the best
    // possible.
    EXPECT_EQ(stats.BestConflicts, 1);
    EXPECT_LT(stats.PlateauKicks, 15);
    ASSERT_FALSE(maxIters.empty());
    EXPECT_EQ(std::set<std::int32_t>(maxIters.begin(), maxIters.end()), std::set<std::int32_t>{0});
    EXPECT_EQ(lastBest, 1);
}

// ---------------------------------------------------------------- the best grid

TEST(MinConflictsBestGrid, AtomWithEmptyDomainIsNeverPlaced) {
    Problem p;
    SetHours(p.Input, 2);
    const auto open = p.Input.AddClass("1a", Days({wdMonday}), 1, 2);
    // No working day gives the atom an empty domain. Subject 1 below is S1, reused for this class.
    const auto closed = p.Input.AddClass("1b", TWeekDays{}, 0, 2);  // no working day, no slot
    p.Input.AddLoad(p.Input.AddTeacher("T1"), p.Input.AddSubject("S1"), open, 2);
    p.Input.AddLoad(p.Input.AddTeacher("T2"), 1, closed, 1);
    p.Prepare();
    const TMinConflictsStats stats = p.Solver->RunOnce();
    // Zero best conflicts with an atom unplaced shows an empty-domain atom adds nothing to the
    // count.
    EXPECT_EQ(stats.BestConflicts, 0);
    const std::int32_t unplaceable = p.Atom(closed, 1);
    TSlotKey slot;
    EXPECT_FALSE(p.Solver->AssignedSlot(unplaceable, slot));
    EXPECT_EQ(p.PlacedInGrid(), (std::set<std::int32_t>{p.Atom(open, 1, 0), p.Atom(open, 1, 1)}));
}

// Every atom can only go to Monday's first hour, so the best assignment keeps
// them on one cell: two of one class, and one more sharing the teacher.
TEST(MinConflictsBestGrid, TakenClassOrTeacherCellLeavesAtomUnplaced) {
    Problem p;
    SetHours(p.Input, 1);
    const auto c1 = p.Input.AddClass("1a", Days({wdMonday}), 1, 1);
    const auto c2 = p.Input.AddClass("1b", Days({wdMonday}), 1, 1);
    const auto t1 = p.Input.AddTeacher("T1");
    const auto t2 = p.Input.AddTeacher("T2");
    const auto s = p.Input.AddSubject("S");
    p.Input.AddLoad(t1, s, c1, 2);
    p.Input.AddLoad(t1, s, c2, 1);
    const auto other = p.Input.AddSubject("S2");
    p.Input.AddLoad(t2, other, c2, 1);
    // Only 300 iterations, because every atom has the single cell and no run can reach zero.
    p.Input.MutableOptions().AnnealingIterations = 300;
    p.Prepare();
    const TMinConflictsStats stats = p.Solver->RunOnce();
    EXPECT_GT(stats.BestConflicts, 0);

    const TSchedule& grid = p.Solver->Schedule();
    const TSlotKey cell = Slot(wdMonday, 0);
    const std::int32_t inC1 = grid.ClassAtom(c1, cell);
    const std::int32_t inC2 = grid.ClassAtom(c2, cell);
    EXPECT_TRUE(inC1 == p.Atom(c1, s, 0) || inC1 == p.Atom(c1, s, 1));
    // The teacher row holds the same atom as 1a's cell, so the class and teacher views agree.
    EXPECT_EQ(grid.TeacherAtom(t1, cell), inC1);
    // 1b's lesson of T1 found T1's cell taken; its other lesson stands alone.
    EXPECT_EQ(inC2, p.Atom(c2, other));
    EXPECT_EQ(grid.TeacherAtom(t2, cell), inC2);
    EXPECT_EQ(p.PlacedInGrid().size(), 2u);
}

TEST(MinConflictsRun, KeepsBestOfItsAttempts) {
    Problem p;
    BuildPlateauSchool(p.Input);
    p.Input.MutableOptions().AnnealingIterations = 200;
    p.Input.MutableOptions().TimeLimitMs = 0;
    p.Prepare();
    // Run, unlike RunOnce, makes several attempts and must report the best of them.
    const TMinConflictsStats stats = p.Solver->Run();
    EXPECT_EQ(stats.BestConflicts, 1);
    // With two lessons per hour at best, the teacher's row holds one of them in
    // each of two hours at least and the grid never shows a double booking.
    EXPECT_GE(p.PlacedInGrid().size(), 2u);
    EXPECT_LE(p.PlacedInGrid().size(), 3u);
}

// ---------------------------------------------------------------- failures and texts

TEST(MinConflictsFailures, ReportExactMessages) {
    Problem p;
    SetHours(p.Input, 2);
    const auto c = p.Input.AddClass("1a", Days({wdMonday}), 1, 2);
    p.Input.AddLoad(p.Input.AddTeacher("T"), p.Input.AddSubject("S"), c, 1);
    p.Prepare();
    // Constructor arguments are checked before use, and a null input or domain set fails with a
    // fixed message.
    EXPECT_EQ(testing::MessageOf([&] { TMinConflictsSolver(nullptr, p.Decomp, p.Domains.get()); }),
              "AInput nil.");
    EXPECT_EQ(testing::MessageOf([&] { TMinConflictsSolver(&p.Input, p.Decomp, nullptr); }),
              "ADomainSet nil.");
    EXPECT_EQ(testing::MessageOf([&] { p.Solver->ConflictsAt(42, Slot(wdMonday, 0)); }),
              "FindAtom: 42 tapılmadı.");
    // The grid has two hours a day, so Monday hour 2 lies outside it and MoveAtom refuses it.
    EXPECT_EQ(testing::MessageOf([&] { p.Solver->MoveAtom(0, Slot(wdMonday, 2)); }),
              "MoveAtom: slot [H1 Mon/3] cədvəldən kənardadır.");
    // This domain set holds no entry for atom 0, and building a solver over it fails naming that
    // atom.
    TDomainSet empty(1, 2);
    EXPECT_EQ(testing::MessageOf([&] { TMinConflictsSolver(&p.Input, p.Decomp, &empty); }),
              "TDomainSet.Get: AtomID 0 tapılmadı.");
}

TEST(MinConflictsStats, SummaryListsTheCounters) {
    TMinConflictsStats stats;
    stats.Iterations = 1200;
    stats.InitialConflicts = 40;
    stats.FinalConflicts = 3;
    stats.BestConflicts = 2;
    stats.PlateauKicks = 4;
    stats.AtomMoves = 950;
    stats.ElapsedMs = 17;
    // The text uses CRLF line ends and fixed column padding, and lists the counters in its own
    // order, not the order they are set here.
    EXPECT_EQ(stats.Summary(),
              "--- Min-Conflicts statistikası ---\r\n"
              "  İterasiya:           1200\r\n"
              "  Atom köçürmə:        950\r\n"
              "  Plateau kick:        4\r\n"
              "  Vaxt:                17 ms\r\n"
              "  ---\r\n"
              "  İlkin konflikt:      40\r\n"
              "  Son konflikt:        3\r\n"
              "  Ən yaxşı konflikt:   2\r\n");
}

}  // namespace
}  // namespace korvane
