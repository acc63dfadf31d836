// Locks through edits of the school and a run: a lock stays with the lesson it was
// made on (class, subject, teachers), whatever number the lesson gets, or goes, and
// the status line says which went.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "app/UnitFormSolverProgress.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableAtoms.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

constexpr std::int32_t k5A = 1, k5B = 2, k5C = 3;
constexpr std::int32_t kMath = 1, kPhysics = 2;

TSlotKey At(TWeekDay day, std::int32_t hour) {
    return TSlotKey::Make(0, day, hour);
}

// Mondays only, four hours. 5A: Math by Aliyev (atoms 0-2); 5B: Physics by Babayev
// (3-5); 5C: Math by Cavadov (6-8). Each class has its lessons from the first hour
// on, but 5B's last Physics hour has no cell.
std::unique_ptr<TKorvane_Project> ThreeClassSchool() {
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Three classes"));
    TScheduleInput& input = project->Input();
    TSolverOptions& o = input.MutableOptions();
    o.HoursPerDay = 4;
    o.ShiftHours = {4, 0, 0};
    o.RandomSeed = 3;
    o.MaxBacktrackSteps = 100000;
    TWeekDays days;
    days.Include(wdMonday);
    for (const char* name : {"5A", "5B", "5C"}) input.AddClass(name, days, 1, 4);
    const std::int32_t aliyev = input.AddTeacher("Aliyev");
    const std::int32_t babayev = input.AddTeacher("Babayev");
    const std::int32_t cavadov = input.AddTeacher("Cavadov");
    input.AddSubject("Math");
    input.AddSubject("Physics");
    input.AddLoad(aliyev, kMath, k5A, 3);
    input.AddLoad(babayev, kPhysics, k5B, 3);
    input.AddLoad(cavadov, kMath, k5C, 3);

    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&input).Decompose().Atoms;
    EXPECT_EQ(atoms.size(), 9u);
    auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 4));
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (i != 5)
            result->Schedule().Place(atoms[i], At(wdMonday, static_cast<std::int32_t>(i % 3)));
    result->SetAtoms(atoms);
    result->SetStatus(srOK);
    project->SetResult(std::move(result));
    project->RebuildGraphicsFromResult();
    return project;
}

// What a lesson is, by the names a planner sees, so that a class reorder, which swaps
// IDs, compares alike.
using TLessonNames = std::tuple<std::string, std::string, std::string>;

TLessonNames NamesOf(const TScheduleInput& input, const TAtomLesson& atom) {
    TClassInfo cls;
    TSubjectInfo subject;
    TTeacherInfo teacher;
    input.FindClass(atom.ClassID, cls);
    input.FindSubject(atom.SubjectID, subject);
    input.FindTeacher(atom.Groups.empty() ? -1 : atom.Groups[0].TeacherID, teacher);
    return {cls.Name, subject.Name, teacher.Name};
}

const TLessonNames kPlacedLesson{"5A", "Math", "Aliyev"};
const TLessonNames kUnplacedLesson{"5B", "Physics", "Babayev"};
const TSlotKey kPlacedCell = At(wdMonday, 0);
const TSlotKey kUnplacedCell = At(wdMonday, 2);

// The lesson and cell of every lock, and that each names an atom of the result.
using TLockViews = std::set<std::pair<TLessonNames, std::string>>;
TLockViews LockedLessons(const TKorvane_Project& project) {
    TLockViews lessons;
    for (const auto& [atomID, slot] : project.LockedSlots()) {
        TAtomLesson atom;
        EXPECT_TRUE(project.Result()->FindAtom(atomID, atom))
            << "lock " << atomID << " names no lesson";
        lessons.emplace(NamesOf(project.Input(), atom), slot.ToString());
    }
    return lessons;
}

std::int32_t LoadIndex(const TScheduleInput& input, std::int32_t classID) {
    const auto& loads = input.AllLoads();
    for (std::size_t i = 0; i < loads.size(); ++i)
        if (loads[i].ClassID == classID) return static_cast<std::int32_t>(i);
    return -1;
}

void SetHours(TKorvane_Project& project, std::int32_t classID, std::int32_t hours) {
    TScheduleInput& input = project.Input();
    const std::int32_t index = LoadIndex(input, classID);
    TLoad load = input.AllLoads()[static_cast<std::size_t>(index)];
    load.HoursPerCycle = hours;
    input.UpdateLoadAt(index, load);
}

struct TEditCase {
    const char* Name;
    std::function<void(TKorvane_Project&)> Edit;
    bool PlacedLockStays;
    bool UnplacedLockStays;
    const char* RemovedLine;  // what the status line adds, in English
};

const TEditCase kEditCases[] = {
    // 5B's lessons take the numbers 5A's had.
    {"DeleteTheLockedLessonsClass", [](TKorvane_Project& p) { p.Input().RemoveClass(k5A); }, false,
     true, " | Locks removed, their lessons are no longer in the school: 5A Math (Aliyev, Mon 1)"},
    {"DeleteTheUnplacedLessonsClass", [](TKorvane_Project& p) { p.Input().RemoveClass(k5B); }, true,
     false,
     " | Locks removed, their lessons are no longer in the school: 5B Physics (Babayev, Mon 3)"},
    {"DeleteAnotherClass", [](TKorvane_Project& p) { p.Input().RemoveClass(k5C); }, true, true, ""},
    {"ReorderClasses", [](TKorvane_Project& p) { p.SwapClassIDsInProject(k5A, k5C); }, true, true,
     ""},
    {"ReorderTheUnplacedLessonsClass",
     [](TKorvane_Project& p) { p.SwapClassIDsInProject(k5A, k5B); }, true, true, ""},
    {"RaiseALoadBeforeTheLessons", [](TKorvane_Project& p) { SetHours(p, k5A, 4); }, true, true,
     ""},
    {"RaiseTheUnplacedLessonsLoad", [](TKorvane_Project& p) { SetHours(p, k5B, 4); }, true, true,
     ""},
    // Both Physics hours left have their cells: the lock of the one without goes to one
    // of them.
    {"LowerTheUnplacedLessonsLoad", [](TKorvane_Project& p) { SetHours(p, k5B, 2); }, true, true,
     " | Locks moved to another hour of their lesson: 5B Physics (Babayev, Mon 3)"},
};

class LocksFollowLessons : public ::testing::TestWithParam<TEditCase> {
  protected:
    void SetUp() override { SetCurrentLanguage(0); }
    void TearDown() override { SetCurrentLanguage(0); }
};

std::unique_ptr<TScheduleResult> RunOnce(const TScheduleInput& input) {
    TScheduleBuilder builder;
    builder.SetSolverChoice(scBacktracking);
    builder.SetSkipAnnealing(true);
    builder.SetAttemptSeed(3);
    return builder.Build(&input);
}

TEST_P(LocksFollowLessons, ThroughAnEditAndTheNextRun) {
    const TEditCase& c = GetParam();
    auto project = ThreeClassSchool();
    ASSERT_EQ(project->Result()->UnplacedAtoms(), std::vector<std::int32_t>{5});
    project->SetAtomLock(0, kPlacedCell);
    project->SetAtomLock(5, kUnplacedCell);
    ASSERT_EQ(LockedLessons(*project), (TLockViews{{kPlacedLesson, kPlacedCell.ToString()},
                                                   {kUnplacedLesson, kUnplacedCell.ToString()}}));

    c.Edit(*project);
    project->RebuildGraphicsFromResult();  // as the window does after an edit of the school
    TLockViews expected;
    if (c.PlacedLockStays) expected.emplace(kPlacedLesson, kPlacedCell.ToString());
    if (c.UnplacedLockStays) expected.emplace(kUnplacedLesson, kUnplacedCell.ToString());
    EXPECT_EQ(LockedLessons(*project), expected);
    EXPECT_EQ(DroppedLocksText(*project), QString::fromUtf8(c.RemovedLine));
    for (const auto& sheet : project->GridSheets())
        for (const auto& card : sheet->AtomCards())
            EXPECT_EQ(card->Locked(), project->IsAtomLocked(card->AtomID()))
                << "card of atom " << card->AtomID();

    // The next run applies exactly those locks to their own lessons.
    std::unique_ptr<TScheduleResult> fresh = RunOnce(project->Input());
    ASSERT_EQ(static_cast<int>(fresh->Status()), static_cast<int>(srOK))
        << (fresh->HardViolations().empty() ? std::string()
                                            : fresh->HardViolations()[0].Description);
    const TLockedLessons previous = project->NoteLockedLessons();
    project->SetResult(std::move(fresh));
    const TLockStepCounts counts = ReapplyLocks(*project, previous);
    EXPECT_EQ(LockedLessons(*project), expected);
    EXPECT_EQ(counts.Preserved + counts.NotEnforced, static_cast<std::int32_t>(expected.size()));
    EXPECT_TRUE(project->DroppedLocks().empty());
    for (const auto& [atomID, slot] : project->LockedSlots()) {
        TAtomLesson atom;
        ASSERT_TRUE(project->Result()->FindAtom(atomID, atom));
        const bool held = project->Result()->Schedule().ClassAtom(atom.ClassID, slot) == atomID;
        EXPECT_EQ(held, !counts.NotEnforcedLessons.contains(
                            LockedLessonName(project->Input(), atom, slot)));
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeClasses, LocksFollowLessons, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<TEditCase>& info) {
                             return std::string(info.param.Name);
                         });

// A run that meets a deleted class before any recheck did does not hand the class's
// lock to the lesson that now has its number; the status line names the lesson gone
// in the interface's language.
TEST_F(LocksFollowLessons, ARunDropsTheLockOfADeletedClassAndSaysSoInEachLanguage) {
    for (int language = 0; language < 4; ++language) {
        SetCurrentLanguage(language);
        auto project = ThreeClassSchool();
        project->SetAtomLock(0, kPlacedCell);
        const TLockedLessons previous = project->NoteLockedLessons();
        project->Input().RemoveClass(k5A);
        project->SetResult(RunOnce(project->Input()));
        const TLockStepCounts counts = ReapplyLocks(*project, previous);
        EXPECT_EQ(counts.Preserved + counts.NotEnforced, 0);
        EXPECT_TRUE(project->LockedSlots().empty());
        const QString lesson = "5A Math (Aliyev, " + TextOf(271, language) + " 1)";
        EXPECT_EQ(DroppedLocksText(*project),
                  " | " + FillPlaceholders(TextOf(397, language), {lesson}));
        EXPECT_NE(TextOf(397, language), TextOf(397, 0 + (language == 0)));
    }
}

}  // namespace
}  // namespace korvane
