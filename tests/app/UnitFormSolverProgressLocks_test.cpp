// Locks through edits of the school and a run: a lock stays with the lesson it was
// made on (class, subject, teachers), whatever number the lesson gets, or goes, and
// the status line says which went.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include <QTemporaryDir>

#include "app/UnitFormSolverProgress.h"
#include "app/UnitSplitRecompute.h"
#include "designer/KorvaneXlsxImport.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneValueStream.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableAtoms.h"
#include "tests/document/SolvedSampleSchool.h"
#include "tests/platform/QStringPrinter.h"
#include "tests/app/SchoolWorkbook.h"
#include "tests/platform/WorkbookFixture.h"

namespace korvane {
namespace {

// The IDs of the classes and subjects ThreeClassSchool adds, in order of adding. The edits below
// pass them to RemoveClass, SwapClassIDsInProject and SetHours.
constexpr std::int32_t k5A = 1, k5B = 2, k5C = 3;
constexpr std::int32_t kMath = 1, kPhysics = 2;

// Hours are zero-based: At(wdMonday, 0) appears in the status text with hour 1.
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
    // The solver settings the school is stored with: a fixed random seed and a backtracking step
    // limit.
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
    // Three hours for each class make three atoms per load, nine in all, as checked below.
    input.AddLoad(aliyev, kMath, k5A, 3);
    input.AddLoad(babayev, kPhysics, k5B, 3);
    input.AddLoad(cavadov, kMath, k5C, 3);

    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&input).Decompose().Atoms;
    EXPECT_EQ(atoms.size(), 9u);
    auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 4));
    // Atom i goes to hour i % 3 of its class. Atoms 0-2 fill 5A's hours 0-2, and so on. Atom 5,
    // 5B's third Physics hour, is skipped, which leaves 5B's Monday hour 2 empty.
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (i != 5)
            result->Schedule().Place(atoms[i], At(wdMonday, static_cast<std::int32_t>(i % 3)));
    result->SetAtoms(atoms);
    result->SetStatus(srOK);
    project->SetResult(std::move(result));
    // Builds the grid cards from the result, so that the card lock flags can be checked against
    // the locks.
    project->RebuildGraphicsFromResult();
    return project;
}

// What a lesson is, by the names a planner sees, so that a class reorder, which swaps
// IDs, compares alike.
using TLessonNames = std::tuple<std::string, std::string, std::string>;

// Looks up the class, subject and first group's teacher by ID. An atom with no groups is looked up
// with teacher ID -1.
TLessonNames NamesOf(const TScheduleInput& input, const TAtomLesson& atom) {
    TClassInfo cls;
    TSubjectInfo subject;
    TTeacherInfo teacher;
    input.FindClass(atom.ClassID, cls);
    input.FindSubject(atom.SubjectID, subject);
    input.FindTeacher(atom.Groups.empty() ? -1 : atom.Groups[0].TeacherID, teacher);
    return {cls.Name, subject.Name, teacher.Name};
}

// Atom 0 is locked to the cell it holds. Atom 5 is locked to the empty Monday hour 2, which the
// status text shows as Mon 3.
const TLessonNames kPlacedLesson{"5A", "Math", "Aliyev"};
const TLessonNames kUnplacedLesson{"5B", "Physics", "Babayev"};
const TSlotKey kPlacedCell = At(wdMonday, 0);
const TSlotKey kUnplacedCell = At(wdMonday, 2);

// The lesson and cell of every lock, and that each names an atom of the result.
using TLockViews = std::set<std::pair<TLessonNames, std::string>>;
// Turns each lock into lesson names and slot text. The result is a set, so atom numbers and order
// do not matter. A lock whose atom the result cannot find is reported as a failure.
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

// The index of the first load of the class, or -1 when it has none. Each class here has exactly
// one load.
std::int32_t LoadIndex(const TScheduleInput& input, std::int32_t classID) {
    const auto& loads = input.AllLoads();
    for (std::size_t i = 0; i < loads.size(); ++i)
        if (loads[i].ClassID == classID) return static_cast<std::int32_t>(i);
    return -1;
}

// Copies the class's load, changes its hours per cycle and writes it back at the same index.
void SetHours(TKorvane_Project& project, std::int32_t classID, std::int32_t hours) {
    TScheduleInput& input = project.Input();
    const std::int32_t index = LoadIndex(input, classID);
    TLoad load = input.AllLoads()[static_cast<std::size_t>(index)];
    load.HoursPerCycle = hours;
    input.UpdateLoadAt(index, load);
}

// One edit of the three-class school, which of the two locks should survive it, and the status
// text expected afterwards.
struct TEditCase {
    const char* Name;
    std::function<void(TKorvane_Project&)> Edit;
    bool PlacedLockStays;
    bool UnplacedLockStays;
    const char* RemovedLine;  // what the status line adds, in English
};

// Only deleting a lesson's class drops its lock, and lowering 5B's load moves its lock. Reordering
// IDs and raising loads keep both locks on their lessons.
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

// Each test starts and ends in English, since the status texts depend on the current language.
class LocksFollowLessons : public ::testing::TestWithParam<TEditCase> {
  protected:
    void SetUp() override { SetCurrentLanguage(0); }
    void TearDown() override { SetCurrentLanguage(0); }
};

// One backtracking run without annealing, with a fixed attempt seed.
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
    // The school starts with only atom 5 unplaced.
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
    // The status text after the edit must match the case exactly, including an empty string when
    // nothing went.
    EXPECT_EQ(DroppedLocksText(*project), QString::fromUtf8(c.RemovedLine));
    // Every card's lock flag must match the project's lock for that card's atom.
    for (const auto& sheet : project->GridSheets())
        for (const auto& card : sheet->AtomCards())
            EXPECT_EQ(card->Locked(), project->IsAtomLocked(card->AtomID()))
                << "card of atom " << card->AtomID();

    // The next run applies exactly those locks to their own lessons.
    std::unique_ptr<TScheduleResult> fresh = RunOnce(project->Input());
    ASSERT_EQ(static_cast<int>(fresh->Status()), static_cast<int>(srOK))
        << (fresh->HardViolations().empty() ? std::string()
                                            : fresh->HardViolations()[0].Description);
    // The locked lessons are noted before SetResult replaces the result whose atoms the locks
    // name. ReapplyLocks then maps them onto the new result.
    const TLockedLessons previous = project->NoteLockedLessons();
    project->SetResult(std::move(fresh));
    const TLockStepCounts counts = ReapplyLocks(*project, previous);
    EXPECT_EQ(LockedLessons(*project), expected);
    // Each lock that survives is either preserved or counted as not enforced; none is lost in
    // between.
    EXPECT_EQ(counts.Preserved + counts.NotEnforced, static_cast<std::int32_t>(expected.size()));
    EXPECT_TRUE(project->DroppedLocks().empty());
    for (const auto& [atomID, slot] : project->LockedSlots()) {
        TAtomLesson atom;
        ASSERT_TRUE(project->Result()->FindAtom(atomID, atom));
        // A lock is held when its class's cell holds the locked atom. That must be true exactly
        // for the lessons not listed as not enforced.
        const bool held = project->Result()->Schedule().ClassAtom(atom.ClassID, slot) == atomID;
        EXPECT_EQ(held, !counts.NotEnforcedLessons.contains(
                            LockedLessonName(project->Input(), atom, slot)));
    }
}

// Test instances are named after each case's Name.
INSTANTIATE_TEST_SUITE_P(ThreeClasses, LocksFollowLessons, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<TEditCase>& info) {
                             return std::string(info.param.Name);
                         });

// A run that meets a deleted class before any recheck did does not hand the class's
// lock to the lesson that now has its number; the status line names the lesson gone
// in the interface's language.
TEST_F(LocksFollowLessons, ARunDropsTheLockOfADeletedClassAndSaysSoInEachLanguage) {
    // One pass per language, each on a fresh school.
    for (int language = 0; language < 4; ++language) {
        SetCurrentLanguage(language);
        auto project = ThreeClassSchool();
        project->SetAtomLock(0, kPlacedCell);
        // The locks are noted before the class is removed, so the notes still name 5A's Math.
        const TLockedLessons previous = project->NoteLockedLessons();
        project->Input().RemoveClass(k5A);
        project->SetResult(RunOnce(project->Input()));
        const TLockStepCounts counts = ReapplyLocks(*project, previous);
        // Neither counter may count the lock, so it is not handed to the lesson that now has atom
        // 0.
        EXPECT_EQ(counts.Preserved + counts.NotEnforced, 0);
        EXPECT_TRUE(project->LockedSlots().empty());
        // Built the same way Named builds it, with hour 0 shown as 1.
        const QString lesson = "5A Math (Aliyev, " + TextOf(271, language) + " 1)";
        EXPECT_EQ(DroppedLocksText(*project),
                  " | " + FillPlaceholders(TextOf(397, language), {lesson}));
        // This language's text must differ from another language's, so the check above really
        // depends on the language.
        EXPECT_NE(TextOf(397, language), TextOf(397, 0 + (language == 0)));
    }
}


// ---------------------------------------------------------------------------
// Every kind of edit on the solved sample school with a placed and an unplaced lock

// A locked lesson as the planner knows it: class, subject, teacher, and the cell.
struct TLockedView {
    std::string Class;
    std::string Subject;
    std::string Teacher;
    TSlotKey Slot;
    // IDs start at -1. They are kept to find the lesson's load after an edit, while Same compares
    // only names and the cell, since edits can renumber IDs.
    std::int32_t ClassID = -1;
    std::int32_t SubjectID = -1;
    std::int32_t TeacherID = -1;
};

// Takes the teacher from the first group, so the atom must have at least one group.
TLockedView ViewOf(const TScheduleInput& input, const TAtomLesson& atom, const TSlotKey& slot) {
    const auto [cls, subject, teacher] = NamesOf(input, atom);
    return {cls,          subject,       teacher, slot, atom.ClassID, atom.SubjectID,
            atom.Groups[0].TeacherID};
}

// Scans the class's row for the atom ID and converts the matching index to a slot. It returns
// nullopt when the atom holds no cell.
std::optional<TSlotKey> CellOfAtom(const TScheduleResult& result, const TAtomLesson& atom) {
    const TSchedule::Row& row = result.Schedule().ClassRow(atom.ClassID);
    for (std::size_t cell = 0; cell < row.size(); ++cell)
        if (row[cell] == atom.AtomID)
            return result.Schedule().SlotFromIndex(static_cast<std::int32_t>(cell));
    return std::nullopt;
}

// The load of the lesson's class, subject and teacher.
std::int32_t LoadOf(const TScheduleInput& input, const TLockedView& lesson) {
    // Finds the load matching the lesson's class, subject and teacher IDs, or -1 when none
    // matches.
    const auto& loads = input.AllLoads();
    for (std::size_t i = 0; i < loads.size(); ++i)
        if (loads[i].ClassID == lesson.ClassID && loads[i].SubjectID == lesson.SubjectID &&
            loads[i].TeacherID == lesson.TeacherID)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The load of the lesson's class, subject and teacher, changed.
template <typename Change>
void ChangeLoad(TScheduleInput& input, const TLockedView& lesson, const Change& change) {
    // Copies the matching load, applies the change to the copy and writes it back at the same
    // index.
    const std::int32_t index = LoadOf(input, lesson);
    TLoad load = input.AllLoads()[static_cast<std::size_t>(index)];
    change(load);
    input.UpdateLoadAt(index, load);
}

// The workbook that SchoolWorkbook builds from the given input.
test::TWorkbookFixture WorkbookOf(const TScheduleInput& input) {
    return test::SchoolWorkbook(input);
}

struct TSchoolEdit {
    const char* Name;
    // The edit, given the placed and the unplaced locked lessons.
    std::function<void(TKorvane_Project&, const TLockedView&, const TLockedView&)> Edit;
    bool PlacedLockStays;
    bool UnplacedLockStays;
    // True only where lowering the load makes the unplaced lock move to another hour. The status
    // text then gains the moved-lock part.
    bool UnplacedLockMoves = false;  // to another hour of its lesson, said so
};

// The placed lock is on its lesson's last hour. Removing that hour keeps the lock, while removing
// the lesson's subject, teacher or load identity drops it.
const TSchoolEdit kSchoolEdits[] = {
    {"LowerTheLoadWhoseLastHourIsLocked",
     [](TKorvane_Project& p, const TLockedView& placed, const TLockedView&) {
         ChangeLoad(p.Input(), placed, [](TLoad& load) { load.HoursPerCycle -= 1; });
     },
     true, true},
    // No hour of the lesson is left without a cell.
    {"LowerTheUnplacedLessonsLoad",
     [](TKorvane_Project& p, const TLockedView&, const TLockedView& unplaced) {
         ChangeLoad(p.Input(), unplaced, [](TLoad& load) { load.HoursPerCycle -= 1; });
     },
     true, true, true},
    {"DeleteTheSubject",
     [](TKorvane_Project& p, const TLockedView& placed, const TLockedView&) {
         p.Input().RemoveSubject(placed.SubjectID);
     },
     false, true},
    {"DeleteTheTeacher",
     [](TKorvane_Project& p, const TLockedView& placed, const TLockedView&) {
         RemoveTeacherWithSplits(p.Input(), placed.TeacherID);
     },
     false, true},
    {"ChangeTheLessonsTeacher",
     [](TKorvane_Project& p, const TLockedView& placed, const TLockedView& unplaced) {
         // Giving the placed lesson the unplaced lesson's teacher changes who teaches it, so its
         // lock is expected to go.
         ChangeLoad(p.Input(), placed, [&](TLoad& load) { load.TeacherID = unplaced.TeacherID; });
     },
     false, true},
    {"DeleteTheClass",
     [](TKorvane_Project& p, const TLockedView&, const TLockedView& unplaced) {
         p.Input().RemoveClass(unplaced.ClassID);
     },
     true, false},
    {"ReimportTheSameWorkbook",
     [](TKorvane_Project& p, const TLockedView&, const TLockedView&) {
         // Writes the current input to a temporary workbook and imports it back. One input
         // replacement and no errors are required, and both locks must survive.
         QTemporaryDir dir;
         const QString file = dir.filePath("school.xlsx");
         test::WriteWorkbook(file, WorkbookOf(p.Input()));
         QStringList errors;
         ImportFromXlsx(&p, file, errors);
         EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
         ASSERT_EQ(p.InputReplacements(), 1);
     },
     true, true},
};

class SampleSchoolLocks : public ::testing::TestWithParam<TSchoolEdit> {
  protected:
    // Solves the sample school once per suite and stores it serialized in fSolved. Each test then
    // reads its own fresh copy in LockedSchool.
    static void SetUpTestSuite() {
        auto project = test::SolvedSampleSchool(20000, 200);
        project->RebuildGraphicsFromResult();
        TKorvaneValueWriter writer(*fSolved);
        project->WriteTo(writer);
    }
    void TearDown() override { SetCurrentLanguage(0); }

    // The solved school read back with its two locks: the last hour of a placed lesson
    // in its own cell, and an hour of a lesson of another class, subject and teacher
    // taken out of its cell and locked to it.
    std::unique_ptr<TKorvane_Project> LockedSchool() {
        auto project = std::make_unique<TKorvane_Project>(psNew, QString());
        TKorvaneValueReader reader(*fSolved);
        project->ReadFrom(reader);
        TScheduleResult& result = *project->Result();
        // Candidates are single-group atoms of a lesson with at least three hours that are its
        // last hour (SequenceIndex equal to TotalInCycle - 1).
        const auto single = [](const TAtomLesson& atom) { return atom.Groups.size() == 1; };
        const TAtomLesson* placed = nullptr;
        const TAtomLesson* unplaced = nullptr;
        for (const TAtomLesson& atom : result.Atoms()) {
            if (!single(atom) || atom.TotalInCycle < 3 || atom.SequenceIndex != atom.TotalInCycle - 1)
                continue;
            // The first candidate becomes the placed lesson. The next one that differs from it in
            // class, subject and teacher all together becomes the unplaced one.
            if (placed == nullptr) {
                placed = &atom;
            } else if (atom.ClassID != placed->ClassID && atom.SubjectID != placed->SubjectID &&
                       atom.Groups[0].TeacherID != placed->Groups[0].TeacherID) {
                unplaced = &atom;
                break;
            }
        }
        EXPECT_TRUE(placed && unplaced);
        const TAtomLesson taken = *unplaced;
        // Both atoms hold cells in the solved school, so CellOfAtom's result is dereferenced
        // directly.
        fPlaced = ViewOf(project->Input(), *placed, *CellOfAtom(result, *placed));
        fUnplaced = ViewOf(project->Input(), taken, *CellOfAtom(result, taken));
        // The atom is taken out of its cell and then locked to that same cell. This gives exactly
        // one missed lock, as checked below.
        result.Schedule().Unplace(taken, fUnplaced.Slot);
        project->SetAtomLock(placed->AtomID, fPlaced.Slot);
        project->SetAtomLock(taken.AtomID, fUnplaced.Slot);
        project->RebuildGraphicsFromResult();
        EXPECT_EQ(Locks(*project).size(), 2u);
        EXPECT_EQ(project->MissedLocks().size(), 1u) << "the unplaced lesson holds no cell";
        return project;
    }

    // Each lock as the lesson it names now, which must be one of the school's.
    std::vector<TLockedView> Locks(const TKorvane_Project& project) const {
        // Uses the result's atoms. When an edit has left no result, it decomposes the input
        // afresh.
        std::vector<TLockedView> views;
        const TScheduleResult* result = project.Result();
        const std::vector<TAtomLesson> atoms =
            result ? result->Atoms() : TAtomDecomposer(&project.Input()).Decompose().Atoms;
        const std::vector<std::int32_t> notInSchool =
            result ? LessonsNotInSchool(*result) : std::vector<std::int32_t>{};
        for (const auto& [atomID, slot] : project.LockedSlots()) {
            const auto atom = std::find_if(atoms.begin(), atoms.end(),
                                           [&](const TAtomLesson& a) { return a.AtomID == atomID; });
            EXPECT_NE(atom, atoms.end()) << "lock " << atomID << " names no lesson";
            // A lock must also not be on an atom that LessonsNotInSchool reports.
            EXPECT_EQ(std::count(notInSchool.begin(), notInSchool.end(), atomID), 0)
                << "lock " << atomID << " is on a lesson the school no longer has";
            if (atom != atoms.end()) views.push_back(ViewOf(project.Input(), *atom, slot));
        }
        return views;
    }

    // Compares only the names and the cell, so a lesson counts as the same after its IDs change.
    static bool Same(const TLockedView& a, const TLockedView& b) {
        return a.Class == b.Class && a.Subject == b.Subject && a.Teacher == b.Teacher &&
               a.Slot == b.Slot;
    }

    // Each wanted lesson is exactly one of the locks.
    static void ExpectEachOnce(const std::vector<TLockedView>& wanted,
                               const std::vector<TLockedView>& locks) {
        // Each wanted lesson must match exactly one lock, so a doubled lock fails as well as a
        // missing one.
        for (const TLockedView& want : wanted)
            EXPECT_EQ(std::count_if(locks.begin(), locks.end(),
                                    [&](const TLockedView& lock) { return Same(lock, want); }),
                      1)
                << want.Class << " " << want.Subject << " " << want.Teacher;
    }

    // "10a Riyaziyyat (M25, Mon 1)" in the language, from the names before the edit.
    static QString Named(const TLockedView& lesson, int language) {
        // Example: 5A Math by Aliyev at hour 0 gives "5A Math (Aliyev, <day> 1)". The day is
        // TextOf(271 + the slot's day value) in the given language.
        return QString::fromStdString(lesson.Class + " " + lesson.Subject + " (" + lesson.Teacher) +
               ", " + TextOf(271 + static_cast<int>(lesson.Slot.Day), language) + " " +
               QString::number(lesson.Slot.Hour + 1) + ")";
    }

    // Shared by the whole suite, written once in SetUpTestSuite and only read afterwards.
    static inline std::unique_ptr<QByteArray> fSolved = std::make_unique<QByteArray>();
    // Set by LockedSchool and passed to each Edit. They hold the names from before the edit, which
    // the expectations and status texts use.
    TLockedView fPlaced;
    TLockedView fUnplaced;
};

TEST_P(SampleSchoolLocks, EveryLockNamesItsOwnLessonOrGoesNamedInTheStatusLine) {
    const TSchoolEdit& c = GetParam();
    // Every language repeats the edit on a fresh locked school, so each pass starts from the same
    // two locks.
    for (int language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        SetCurrentLanguage(language);
        auto project = LockedSchool();
        c.Edit(*project, fPlaced, fUnplaced);
        if (project->Result()) project->RebuildGraphicsFromResult();  // as after an editor

        std::vector<TLockedView> expected;
        QStringList dropped;
        if (c.PlacedLockStays) {
            expected.push_back(fPlaced);
        } else {
            dropped << Named(fPlaced, language);
        }
        if (c.UnplacedLockStays) {
            expected.push_back(fUnplaced);
        } else {
            dropped << Named(fUnplaced, language);
        }
        const std::vector<TLockedView> locks = Locks(*project);
        ASSERT_EQ(locks.size(), expected.size());
        ExpectEachOnce(expected, locks);
        QString line;
        // Dropped lessons are joined with "; " into one part of the text. A moved lock adds a
        // second part after it.
        if (!dropped.isEmpty())
            line += " | " + FillPlaceholders(TextOf(397, language), {dropped.join("; ")});
        if (c.UnplacedLockMoves)
            line += " | " + FillPlaceholders(TextOf(403, language), {Named(fUnplaced, language)});
        EXPECT_EQ(DroppedLocksText(*project), line);
        for (const auto& sheet : project->GridSheets())
            for (const auto& card : sheet->AtomCards())
                EXPECT_EQ(card->Locked(), project->IsAtomLocked(card->AtomID()));
        // A placed lock that survives must not be among the missed locks: its cell still holds the
        // lesson.
        if (c.PlacedLockStays && project->Result()) {
            // The locked hour keeps its cell as a lesson of the school.
            const auto missed = project->MissedLocks();
            EXPECT_TRUE(std::none_of(missed.begin(), missed.end(), [&](const auto& lock) {
                return Same(ViewOf(project->Input(), lock.first, lock.second), fPlaced);
            }));
        }

        // Saved and opened, the locks are the same lessons.
        QByteArray file;
        {
            // The writer's scope closes before the bytes are read back.
            TKorvaneValueWriter writer(file);
            project->WriteTo(writer);
        }
        TKorvane_Project reopened(psNew, QString());
        TKorvaneValueReader reader(file);
        reopened.ReadFrom(reader);
        const std::vector<TLockedView> again = Locks(reopened);
        ASSERT_EQ(again.size(), locks.size());
        ExpectEachOnce(locks, again);
        // A reopened project reports nothing as dropped.
        EXPECT_TRUE(reopened.DroppedLocks().empty());
        // The run below happens only in the first pass.
        if (language > 0) continue;

        // The next run applies exactly those locks, to their own lessons.
        const TLockedLessons previous = project->NoteLockedLessons();
        TScheduleBuilder builder;
        builder.SetAttemptSeed(7);
        project->SetResult(builder.Build(&project->Input()));
        // Reapplying the notes must bring back the same locks, each on its own lesson and none
        // dropped.
        ReapplyLocks(*project, previous);
        const std::vector<TLockedView> afterRun = Locks(*project);
        ASSERT_EQ(afterRun.size(), locks.size());
        ExpectEachOnce(locks, afterRun);
        EXPECT_TRUE(project->DroppedLocks().empty());
    }
}

// Test instances are named after each edit's Name.
INSTANTIATE_TEST_SUITE_P(SolvedSample, SampleSchoolLocks, ::testing::ValuesIn(kSchoolEdits),
                         [](const ::testing::TestParamInfo<TSchoolEdit>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace korvane
