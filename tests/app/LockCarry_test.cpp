// Long random sequences of every kind of change of the school, on the sample school
// and on a generated two-week school of 30 classes, with locks on placed and unplaced
// lessons. After every step each lock is on the lesson it was made on and in a cell
// the grid has, or it is gone and the step's status line named it as the school named
// it before the step. A failing sequence prints its seed and steps.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/UnitFormSolverProgress.h"
#include "app/UnitTestData.h"
#include "app/UnitToolLaunchers.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneCommands.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "engine/UnitVyTableValidation.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane {
namespace {

// What a lesson is, by the school's IDs: class, subject, room, group teachers.
using TLessonByID = std::tuple<std::int32_t, std::int32_t, std::int32_t,
                               std::vector<std::pair<std::int32_t, std::int32_t>>>;

// The key is the same for every hour of one load, so a lock is told apart from another on the same
// lesson only by its cell as well. Groups go in atom order: two atoms with the same groups listed
// in another order make different keys.
TLessonByID ByID(const TAtomLesson& atom) {
    TLessonByID key{atom.ClassID, atom.SubjectID, atom.RoomID, {}};
    for (const TGroupAssignment& g : atom.Groups) std::get<3>(key).emplace_back(g.GroupIndex, g.TeacherID);
    return key;
}

// One lock as the oracle sees it: its lesson both ways, its cell, and the words the
// status line names it with.
struct TSeenLock {
    // Matches a lock across steps that keep the school's IDs.
    TLessonByID Lesson;
    // Matches a lock across an import or Test Data, which number every table anew, so only the
    // names can pair old and new lessons.
    TNamedLesson Named;
    TSlotKey Cell;
    // The text the status line must contain if the step drops this lock; it stays empty for a lock
    // whose ID indexes no lesson.
    QString Name;
};

// Returns nothing when there are no loads or the decomposition throws; callers read that as "the
// school makes no lessons". Otherwise, a lock's atom ID is an index into this vector, the same way
// LockedLessons and SeenNow read it.
std::optional<std::vector<TAtomLesson>> LessonHours(const TScheduleInput& input) {
    if (input.AllLoads().empty()) return std::nullopt;
    try {
        return TAtomDecomposer(&input).Decompose().Atoms;
    } catch (const EAtomDecomposition&) {
        return std::nullopt;
    }
}

// Gives a value in [0, below), and 0 for an empty or negative range, so callers need no guard. For
// example, below 8 gives rng() % 8, which is 0 to 7. Every choice comes from the one engine, so a
// seed replays the same steps.
std::int32_t Draw(std::mt19937& rng, std::int32_t below) {
    return below <= 0 ? 0 : static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(below));
}

template <typename T>
const T* Pick(std::mt19937& rng, const std::vector<T>& items) {
    // Returns null for an empty vector. Otherwise it returns a pointer into items, so callers keep
    // the vector alive as a local while they use the pointer.
    return items.empty() ? nullptr : &items[static_cast<std::size_t>(Draw(rng, static_cast<std::int32_t>(items.size())))];
}

// A timetable as a hand might leave it: most hours in the first free cell of their
// class from a random start, some without a cell.
std::unique_ptr<TScheduleResult> RoughTimetable(const TScheduleInput& input, std::mt19937& rng) {
    const TSolverOptions& o = input.Options();
    // The grid takes its shape from the options as they are now, so it matches the cells Check
    // accepts.
    auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(o.WeeksInCycle(), o.HoursPerDay));
    const std::vector<TAtomLesson> atoms = LessonHours(input).value_or(std::vector<TAtomLesson>{});
    TSchedule& s = result->Schedule();
    // Counts cell indices over the whole cycle, with kDaysPerWeek days in each week.
    const std::int32_t cells = o.WeeksInCycle() * kDaysPerWeek * o.HoursPerDay;
    for (const TAtomLesson& atom : atoms) {
        // About one hour in eight gets no cell, so LockUnplaced has lessons to work on.
        if (Draw(rng, 8) == 0) continue;
        const std::int32_t start = Draw(rng, cells);
        for (std::int32_t i = 0; i < cells; ++i) {
            const std::int32_t c = (start + i) % cells;
            // Decodes c as week, day and hour. With 6 hours a day, c = 13 gives hour 13 % 6 = 1
            // and day index (13 / 6) % kDaysPerWeek = 2, in week 0 while kDaysPerWeek * 6 exceeds
            // 13.
            const TSlotKey slot = TSlotKey::Make(c / (kDaysPerWeek * o.HoursPerDay),
                                                 static_cast<TWeekDay>(c / o.HoursPerDay % kDaysPerWeek),
                                                 c % o.HoursPerDay);
            // Skips days past Saturday and cells the class already has filled. An hour that finds
            // no free cell in the whole loop stays without a cell.
            if (slot.Day > wdSaturday || s.CheckedClassAtom(atom.ClassID, slot) != -1) continue;
            s.Place(atom, slot);
            break;
        }
    }
    // The result carries every atom, whether placed or not.
    result->SetAtoms(atoms);
    // Marked OK, so ApplyRun takes it as it takes a finished run.
    result->SetStatus(srOK);
    return result;
}

class TSequence {
  public:
    // Both schools come from the seed, and the solver options are fixed, so a seed replays the
    // same school and the same runs. The rough timetable at the end gives the first steps both
    // placed and unplaced lessons to lock.
    TSequence(std::uint32_t seed, bool generated, bool withRun)
        : fRng(seed), fWithRun(withRun), fProject(std::make_unique<TKorvane_Project>(psNew, "Locks")) {
        TScheduleInput& input = fProject->Input();
        if (generated) {
            GenerateSchool({.Classes = 30, .Seed = seed, .Weeks = 2, .Hours = 7}, input);
        } else {
            FillSampleSchool(input);
        }
        TSolverOptions& o = input.MutableOptions();
        o.TimeLimitMs = 20000;
        o.AnnealingIterations = 500;
        o.RandomSeed = 7;
        NewTimetable();
    }

    // The text of each step taken so far, in order, for Replay.
    const std::vector<std::string>& Steps() const { return fSteps; }

    // One step drawn from the table, then the check; false at the first broken promise.
    bool Step() {
        using TChange = std::pair<const char*, void (TSequence::*)()>;
        // Run must stay the last entry: the count below drops the last entry when a sequence has
        // no runs.
        static const TChange kChanges[] = {
            {"lock a placed lesson", &TSequence::LockPlaced},
            {"lock an unplaced lesson", &TSequence::LockUnplaced},
            {"unlock", &TSequence::Unlock},
            {"move a card", &TSequence::MoveCard},
            {"add a class", &TSequence::AddClass},
            {"delete a class", &TSequence::DeleteClass},
            {"rename a class", &TSequence::RenameClass},
            {"change a class's days", &TSequence::ChangeClassDays},
            {"move a class up", &TSequence::ReorderClasses},
            {"add a subject", &TSequence::AddSubject},
            {"delete a subject", &TSequence::DeleteSubject},
            {"rename a subject", &TSequence::RenameSubject},
            {"add a teacher", &TSequence::AddTeacher},
            {"delete a teacher", &TSequence::DeleteTeacher},
            {"rename a teacher", &TSequence::RenameTeacher},
            {"move a teacher up", &TSequence::ReorderTeachers},
            {"add a load", &TSequence::AddLoad},
            {"delete a load", &TSequence::DeleteLoad},
            {"change a load's hours", &TSequence::ChangeLoadHours},
            {"change a load's teacher", &TSequence::ChangeLoadTeacher},
            {"change a lesson's room", &TSequence::ChangeRoom},
            {"import reordered", &TSequence::ImportReordered},
            {"import reordered and renamed", &TSequence::ImportRenamed},
            {"test data", &TSequence::TestData},
            {"settings: cycle", &TSequence::SettingsCycle},
            {"settings: hours per day", &TSequence::SettingsHours},
            {"settings: room mode, times, quality", &TSequence::SettingsOther},
            {"undo", &TSequence::Undo},
            {"redo", &TSequence::Redo},
            {"save and open", &TSequence::SaveAndOpen},
            {"new timetable", &TSequence::NewTimetable},
            {"run", &TSequence::Run},
        };
        // Leaves Run out of the draw when fWithRun is false.
        const std::int32_t count = static_cast<std::int32_t>(std::size(kChanges)) - (fWithRun ? 0 : 1);
        const TChange& change = kChanges[Draw(fRng, count)];
        // Snapshots the locks before the change; this snapshot is what the step is checked
        // against.
        Seen();
        // These three steps renumber every table, so locks are matched by name and not by ID.
        const bool byName = change.second == &TSequence::ImportReordered ||
                            change.second == &TSequence::ImportRenamed || change.second == &TSequence::TestData;
        fLine.clear();
        fNote.clear();
        fToggled = change.second == &TSequence::Undo || change.second == &TSequence::Redo;
        // fEverLocked is keyed by ID, and after a renumbering those keys mean other lessons.
        if (byName) fEverLocked.clear();  // the IDs are new
        (this->*change.second)();
        // Steps that write their own line (import, test data, save and open, run) keep it. Every
        // other step gets the line the window would show after an edit.
        if (fLine.isEmpty()) fLine = OutcomeStatusText(*fProject);
        fSteps.push_back(change.first + (fNote.empty() ? std::string() : " (" + fNote + ")"));
        // The change may have given the oracle's lessons new IDs (a class moved up).
        std::vector<TSeenLock> expected = *fKnown;
        // Adds the lock this step made and clears fMade for the next step.
        if (fMade) expected.push_back(*std::exchange(fMade, std::nullopt));
        if (fUnlocked) {
            // Removes only the first match. Two locks on the same lesson and cell would each need
            // their own unlock.
            const auto it = std::find_if(expected.begin(), expected.end(), [&](const TSeenLock& lock) {
                return lock.Lesson == fUnlocked->Lesson && lock.Cell == fUnlocked->Cell;
            });
            if (it != expected.end()) expected.erase(it);
            fUnlocked.reset();
        }
        return Check(expected, byName);
    }

    // The broken promise with the step's status line; it is empty while every step has passed.
    std::string Failure() const { return fFailure; }

  private:
    // ---- the oracle ----

    // The locks as the school has them now; none while its loads make no lessons.
    void Seen() {
        // While the school makes no lessons, the previous snapshot is kept. SeenNow would give its
        // locks no lesson and no name, and the names are what a later import must find in its
        // line.
        if (!fKnown.has_value() || LessonHours(fProject->Input()).has_value()) fKnown = SeenNow();
    }

    // The names of the lessons the oracle waits with, as the school names them now.
    void RenameKnown(std::vector<TSeenLock> known) {
        const TScheduleInput& input = fProject->Input();
        for (TSeenLock& lock : known) {
            auto& [classID, subjectID, roomID, groups] = lock.Lesson;
            TAtomLesson atom;
            atom.ClassID = classID;
            atom.SubjectID = subjectID;
            atom.RoomID = roomID;
            for (const auto& [group, teacher] : groups) atom.Groups.push_back({group, teacher});
            TClassInfo cls;
            TSubjectInfo subject;
            // A lesson whose class or subject is gone keeps the name it had last.
            if (input.FindClass(classID, cls) && input.FindSubject(subjectID, subject)) {
                lock.Named = NamedLessonOf(input, atom);
                lock.Name = LessonName(input, atom, lock.Cell);
            }
        }
        fKnown = std::move(known);
    }

    // An ID swap as the Classes or Teachers editor's Up makes it, in the oracle's lessons.
    void SwapInKnown(bool classes, std::int32_t a, std::int32_t b) {
        // Maps a to b, b to a and leaves every other ID alone. With a = 3 and b = 4, the IDs 3, 4
        // and 5 become 4, 3 and 5.
        const auto swap = [&](std::int32_t& id) { id = id == a ? b : id == b ? a : id; };
        const auto swapIn = [&](TLessonByID& lesson) {
            if (classes) {
                swap(std::get<0>(lesson));
            } else {
                // A teacher swap touches every group's teacher, but not the class, subject or
                // room.
                for (auto& group : std::get<3>(lesson)) swap(group.second);
            }
        };
        for (TSeenLock& lock : *fKnown) swapIn(lock.Lesson);
        // Elements of a set cannot be changed in place, so the loop swaps copies and fills a new
        // set with them.
        std::set<std::pair<TLessonByID, std::string>> ever;
        for (auto entry : fEverLocked) {
            swapIn(entry.first);
            ever.insert(entry);
        }
        fEverLocked = std::move(ever);
    }

    // One entry for each lock the project holds. A lock whose ID indexes no lesson of the school
    // keeps only its cell.
    std::vector<TSeenLock> SeenNow() const {
        std::vector<TSeenLock> seen;
        const TScheduleInput& input = fProject->Input();
        const auto hours = LessonHours(input);
        for (const auto& [atomID, cell] : fProject->LockedSlots()) {
            TSeenLock lock{{}, {}, cell, {}};
            if (hours && atomID >= 0 && atomID < static_cast<std::int32_t>(hours->size())) {
                const TAtomLesson& atom = (*hours)[static_cast<std::size_t>(atomID)];
                lock = {ByID(atom), NamedLessonOf(input, atom), cell, LessonName(input, atom, cell)};
            }
            seen.push_back(lock);
        }
        return seen;
    }

    // Returns false so that Check can end with return Fail(...). The status line is kept with the
    // message because most failures are about what it named.
    bool Fail(const std::string& what) {
        fFailure = what + "\nline: " + fLine.toStdString();
        return false;
    }

    // before holds the locks the step should leave. Every lock still held must match one of them,
    // and every one left unmatched must be named in fLine.
    bool Check(const std::vector<TSeenLock>& before, bool byName) {
        const TScheduleInput& input = fProject->Input();
        const auto hours = LessonHours(input);
        // While the school makes no lessons, no lock can be tied to a lesson, so only the name
        // rules below apply.
        if (!hours) {
            // An import of a school that makes no lessons keeps no lock, and says so.
            if (byName) {
                for (const TSeenLock& gone : before)
                    if (gone.Name.isEmpty() || !fLine.contains(gone.Name))
                        return Fail("a lock went unnamed: " + gone.Name.toStdString());
                // After such an import, all locks must be dropped as well as named.
                if (!fProject->LockedSlots().empty()) return Fail("an import kept a lock without lessons");
            }
            // Otherwise the locks wait, as they were.
            RenameKnown(byName ? std::vector<TSeenLock>{} : before);
            return true;
        }
        const TSolverOptions& o = input.Options();
        // The days that at least one class works, as UnionWorkingDays reports them; a lock outside
        // these days is checked only when no timetable exists.
        const TWeekDays days = input.UnionWorkingDays();
        std::vector<TSeenLock> left = before;
        for (const auto& [atomID, cell] : fProject->LockedSlots()) {
            // An atom ID outside the decomposition means the lock was not carried onto the
            // renumbered lessons.
            if (atomID < 0 || atomID >= static_cast<std::int32_t>(hours->size()))
                return Fail("lock " + std::to_string(atomID) + " is on no lesson of the school");
            const TAtomLesson& atom = (*hours)[static_cast<std::size_t>(atomID)];
            if (fProject->Result()) {
                TAtomLesson inResult;
                // The timetable's atom under the same ID must be the same lesson as the school's,
                // or the grid would show the lock on another card.
                if (!fProject->Result()->FindAtom(atomID, inResult) || !SameLesson(inResult, atom))
                    return Fail("lock " + std::to_string(atomID) + " is another lesson in the timetable");
            }
            // A timetable shows a lock on a day no class works (say, after a class
            // editor's change) as not enforced; without one it must be gone.
            if (cell.Week >= o.WeeksInCycle() || cell.Hour >= o.HoursPerDay ||
                (!fProject->Result() && !days.Contains(cell.Day)))
                return Fail("lock " + std::to_string(atomID) + " is on a cell the grid lacks: " + cell.ToString());
            // The cell must be the same and the lesson the same, by name or by ID as the step
            // requires. A lock that moved to another cell counts as unexpected.
            const auto mine = std::find_if(left.begin(), left.end(), [&](const TSeenLock& was) {
                return was.Cell == cell &&
                       (byName ? was.Named == NamedLessonOf(input, atom) : was.Lesson == ByID(atom));
            });
            // An undone unlock (a redone lock) brings back a lock the planner made.
            if (mine == left.end() && fToggled && fEverLocked.count({ByID(atom), cell.ToString()}) != 0) continue;
            if (mine == left.end())
                return Fail("lock " + std::to_string(atomID) + " at " + cell.ToString() +
                            " is on a lesson no lock was on: " + LessonName(input, atom, cell).toStdString());
            // Each expected lock can be used up once, so two held locks never match the same
            // expected one.
            left.erase(mine);
        }
        // Whatever is left was dropped. Undo and redo steps are exempt, since they change locks
        // without writing a removal line.
        for (const TSeenLock& gone : left)
            if (!fToggled && (gone.Name.isEmpty() || !fLine.contains(gone.Name)))
                return Fail("a lock went unnamed: " + gone.Name.toStdString());
        // The oracle moves on to what the project holds now, under its current IDs.
        fKnown = SeenNow();
        return true;
    }

    // ---- the changes ----

    // What the window does after an editor closes.
    void AfterEdit() { fProject->RecomputeAtomConflicts(); }

    // With true, the placed lessons; with false, the unplaced ones. Both leave out lessons that
    // already carry a lock and are empty when there is no timetable. The condition placed !=
    // isUnplaced keeps an atom exactly when its placement matches the request.
    std::vector<TAtomLesson> Placed(bool placed) const {
        std::vector<TAtomLesson> atoms;
        const TScheduleResult* result = fProject->Result();
        if (!result) return atoms;
        const std::vector<std::int32_t>& unplaced = result->UnplacedAtoms();
        for (const TAtomLesson& atom : result->Atoms()) {
            const bool isUnplaced = std::find(unplaced.begin(), unplaced.end(), atom.AtomID) != unplaced.end();
            if (placed != isUnplaced && !fProject->IsAtomLocked(atom.AtomID)) atoms.push_back(atom);
        }
        return atoms;
    }

    // Finds the atom in its class row and turns its position into a slot, or returns nothing if it
    // is not in the row. LockPlaced and MoveCard dereference it for atoms that Placed(true)
    // returned.
    std::optional<TSlotKey> CellOf(const TAtomLesson& atom) const {
        const TSchedule& s = fProject->Result()->Schedule();
        const TSchedule::Row& row = s.ClassRow(atom.ClassID);
        const auto it = std::find(row.begin(), row.end(), atom.AtomID);
        if (it == row.end()) return std::nullopt;
        return s.SlotFromIndex(static_cast<std::int32_t>(it - row.begin()));
    }

    // The day is drawn from the first five weekday values and the week from the current cycle, so
    // the cell may fall on a day its class does not work.
    TSlotKey AnyCell() {
        const TSolverOptions& o = fProject->Input().Options();
        return TSlotKey::Make(Draw(fRng, o.WeeksInCycle()), static_cast<TWeekDay>(Draw(fRng, 5)),
                              Draw(fRng, o.HoursPerDay));
    }

    // The oracle records the lock and its names before the command runs, so they describe the
    // school as it was when the lock was made.
    void Lock(const TAtomLesson& atom, const TSlotKey& cell) {
        const TScheduleInput& input = fProject->Input();
        fMade = TSeenLock{ByID(atom), NamedLessonOf(input, atom), cell, LessonName(input, atom, cell)};
        fEverLocked.insert({ByID(atom), cell.ToString()});
        fProject->ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(atom.AtomID, cell, true));
        fNote = LessonName(input, atom, cell).toStdString();
    }

    void LockPlaced() {
        const std::vector<TAtomLesson> atoms = Placed(true);
        // Does nothing when no placed lesson is unlocked.
        if (const TAtomLesson* atom = Pick(fRng, atoms)) Lock(*atom, *CellOf(*atom));
    }

    void LockUnplaced() {
        const std::vector<TAtomLesson> atoms = Placed(false);
        // An unplaced lesson has no cell, so the lock takes a random one.
        if (const TAtomLesson* atom = Pick(fRng, atoms)) Lock(*atom, AnyCell());
    }

    void Unlock() {
        // The timetable is needed to turn the lock's atom ID into a lesson for the oracle.
        if (fProject->LockedSlots().empty() || !fProject->Result()) return;
        auto it = fProject->LockedSlots().begin();
        // Advances a random number of entries from the start of the locks, so every lock can be
        // picked.
        std::advance(it, Draw(fRng, static_cast<std::int32_t>(fProject->LockedSlots().size())));
        TAtomLesson atom;
        // fUnlocked carries only the lesson and cell that Step needs to drop it from the expected
        // locks.
        if (fProject->Result()->FindAtom(it->first, atom)) fUnlocked = TSeenLock{ByID(atom), {}, it->second, {}};
        fProject->ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(it->first, it->second, false));
    }

    void MoveCard() {
        const std::vector<TAtomLesson> atoms = Placed(true);
        const TAtomLesson* atom = Pick(fRng, atoms);
        if (!atom) return;
        const TSlotKey from = *CellOf(*atom);
        const TSlotKey to = AnyCell();
        // Skips the move when the class already has a lesson in the target cell.
        if (fProject->Result()->Schedule().CheckedClassAtom(atom->ClassID, to) != -1) return;
        fProject->ExecuteCommand(std::make_unique<TKorvaneMoveAtomCommand>(atom->AtomID, from, to));
    }

    // The counter makes each new name unique across the sequence, for example "Class 1" and then
    // "Subject 2".
    std::string NewName(const char* kind) { return std::string(kind) + " " + std::to_string(++fNames); }

    // A Monday to Friday class of 1 to 7 lessons a day. It gets one 2-hour load when there is a
    // subject and a teacher to give it, so it can make lessons of its own.
    void AddClass() {
        TScheduleInput& input = fProject->Input();
        TWeekDays days;
        for (int d = wdMonday; d <= wdFriday; ++d) days.Include(static_cast<TWeekDay>(d));
        const std::int32_t id = input.AddClass(NewName("Class"), days, 1, 7);
        const auto subjects = input.AllSubjects();
        const auto teachers = input.AllTeachers();
        if (!subjects.empty() && !teachers.empty())
            input.AddLoad(Pick(fRng, teachers)->ID, Pick(fRng, subjects)->ID, id, 2);
        AfterEdit();
    }

    void DeleteClass() {
        const auto classes = fProject->Input().AllClasses();
        if (const TClassInfo* c = Pick(fRng, classes)) {
            fNote = c->Name;
            // Deleting a class takes its loads' lessons, so their locks must go and be named in
            // the line.
            fProject->Input().RemoveClass(c->ID);
        }
        AfterEdit();
    }

    void RenameClass() {
        const auto classes = fProject->Input().AllClasses();
        if (const TClassInfo* c = Pick(fRng, classes)) {
            TClassInfo renamed = *c;
            renamed.Name = NewName("Class");
            fProject->Input().UpdateClass(c->ID, renamed);
        }
        AfterEdit();
    }

    void ChangeClassDays() {
        const auto classes = fProject->Input().AllClasses();
        if (const TClassInfo* c = Pick(fRng, classes)) {
            TClassInfo changed = *c;
            // Toggles one of the first six weekdays: it drops the day if the class works it and
            // adds it if not.
            const auto day = static_cast<TWeekDay>(Draw(fRng, 6));
            if (changed.WorkingDays.Contains(day)) {
                changed.WorkingDays.Exclude(day);
            } else {
                changed.WorkingDays.Include(day);
            }
            fProject->Input().UpdateClass(c->ID, changed);
        }
        AfterEdit();
    }

    void ReorderClasses() {
        const auto classes = fProject->Input().AllClasses();
        if (classes.size() < 2) return;
        // i runs from 1 to size - 1, so the pair is always two adjacent classes. With three
        // classes, Draw(2) gives 0 or 1, so i is 1 or 2.
        const std::size_t i = 1 + static_cast<std::size_t>(Draw(fRng, static_cast<std::int32_t>(classes.size()) - 1));
        // The project swaps the IDs everywhere, and the oracle must swap them the same way, or its
        // ID keys would point at the other class.
        fProject->SwapClassIDsInProject(classes[i - 1].ID, classes[i].ID);
        SwapInKnown(true, classes[i - 1].ID, classes[i].ID);
        AfterEdit();
    }

    void ReorderTeachers() {
        const auto teachers = fProject->Input().AllTeachers();
        if (teachers.size() < 2) return;
        const std::size_t i = 1 + static_cast<std::size_t>(Draw(fRng, static_cast<std::int32_t>(teachers.size()) - 1));
        // Mirrors the class swap, for a teacher ID inside the lesson groups.
        fProject->SwapTeacherIDsInProject(teachers[i - 1].ID, teachers[i].ID);
        SwapInKnown(false, teachers[i - 1].ID, teachers[i].ID);
        AfterEdit();
    }

    void AddSubject() {
        fProject->Input().AddSubject(NewName("Subject"));
        AfterEdit();
    }

    void DeleteSubject() {
        const auto subjects = fProject->Input().AllSubjects();
        // Loads of a deleted subject go with it, so this can take lessons and their locks.
        if (const TSubjectInfo* s = Pick(fRng, subjects)) fProject->Input().RemoveSubject(s->ID);
        AfterEdit();
    }

    void RenameSubject() {
        const auto subjects = fProject->Input().AllSubjects();
        if (const TSubjectInfo* s = Pick(fRng, subjects)) {
            TSubjectInfo renamed = *s;
            renamed.Name = NewName("Subject");
            fProject->Input().UpdateSubject(s->ID, renamed);
        }
        AfterEdit();
    }

    void AddTeacher() {
        fProject->Input().AddTeacher(NewName("Teacher"));
        AfterEdit();
    }

    void DeleteTeacher() {
        const auto teachers = fProject->Input().AllTeachers();
        if (const TTeacherInfo* t = Pick(fRng, teachers)) fProject->Input().RemoveTeacher(t->ID);
        AfterEdit();
    }

    void RenameTeacher() {
        const auto teachers = fProject->Input().AllTeachers();
        if (const TTeacherInfo* t = Pick(fRng, teachers)) {
            TTeacherInfo renamed = *t;
            renamed.Name = NewName("Teacher");
            fProject->Input().UpdateTeacher(t->ID, renamed);
        }
        AfterEdit();
    }

    // Adds a load of 1 or 2 hours, but only when the class and subject have no load yet.
    void AddLoad() {
        TScheduleInput& input = fProject->Input();
        const auto classes = input.AllClasses();
        const auto subjects = input.AllSubjects();
        const auto teachers = input.AllTeachers();
        if (!classes.empty() && !subjects.empty() && !teachers.empty()) {
            const std::int32_t classID = Pick(fRng, classes)->ID;
            const std::int32_t subjectID = Pick(fRng, subjects)->ID;
            // A new lesson: a load beside another of the pair would need a split.
            const auto& loads = input.AllLoads();
            if (std::none_of(loads.begin(), loads.end(), [&](const TLoad& l) {
                    return l.ClassID == classID && l.SubjectID == subjectID;
                }))
                input.AddLoad(Pick(fRng, teachers)->ID, subjectID, classID, 1 + Draw(fRng, 2));
        }
        AfterEdit();
    }

    // Returns 0 when there are no loads, so every caller first checks LoadCount.
    std::int32_t AnyLoad() { return Draw(fRng, fProject->Input().LoadCount()); }

    void DeleteLoad() {
        if (fProject->Input().LoadCount() > 0) fProject->Input().RemoveLoadAt(AnyLoad());
        AfterEdit();
    }

    void ChangeLoadHours() {
        TScheduleInput& input = fProject->Input();
        if (input.LoadCount() > 0) {
            const std::int32_t i = AnyLoad();
            TLoad load = input.AllLoads()[static_cast<std::size_t>(i)];
            // Moves the hours one up or one down, never below 1. For example, 1 - 1 gives 0, which
            // max raises back to 1.
            load.HoursPerCycle = std::max(1, load.HoursPerCycle + (Draw(fRng, 2) == 0 ? -1 : 1));
            input.UpdateLoadAt(i, load);
        }
        AfterEdit();
    }

    void ChangeLoadTeacher() {
        TScheduleInput& input = fProject->Input();
        const auto teachers = input.AllTeachers();
        if (input.LoadCount() > 0 && !teachers.empty()) {
            const std::int32_t i = AnyLoad();
            TLoad load = input.AllLoads()[static_cast<std::size_t>(i)];
            load.TeacherID = Pick(fRng, teachers)->ID;
            input.UpdateLoadAt(i, load);
        }
        AfterEdit();
    }

    void ChangeRoom() {
        TScheduleInput& input = fProject->Input();
        if (input.LoadCount() > 0) {
            const TLoad load = input.AllLoads()[static_cast<std::size_t>(AnyLoad())];
            // Every call adds a new room and makes it the requirement of that class and subject,
            // which changes the room in their lessons' ID keys.
            input.SetRoomRequirement(load.ClassID, load.SubjectID, input.AddRoom(NewName("Room")));
        }
        AfterEdit();
    }

    // The school as a workbook brings it back: every table in another order under new
    // IDs, some names changed when renamed.
    TScheduleInput Reimported(bool renamed) {
        const TScheduleInput& old = fProject->Input();
        TScheduleInput input;
        const auto name = [&](const std::string& was) {
            return renamed && Draw(fRng, 6) == 0 ? was + " (new)" : was;
        };
        const auto shuffled = [&](auto items) {
            std::shuffle(items.begin(), items.end(), fRng);
            return items;
        };
        std::map<std::int32_t, std::int32_t> classes, subjects, teachers;
        for (TSubjectInfo s : shuffled(old.AllSubjects())) subjects[s.ID] = input.AddSubject(name(s.Name));
        for (TTeacherInfo t : shuffled(old.AllTeachers())) {
            const std::int32_t was = t.ID;
            t.Name = name(t.Name);
            teachers[was] = input.AddTeacher(t);
        }
        for (const TClassInfo& c : shuffled(old.AllClasses()))
            classes[c.ID] = input.AddClass(name(c.Name), c.WorkingDays, c.MinHoursPerDay, c.MaxHoursPerDay);
        for (const TLoad& l : shuffled(old.AllLoads()))
            input.AddLoad(teachers[l.TeacherID], subjects[l.SubjectID], classes[l.ClassID], l.HoursPerCycle);
        // Carries a split only when both its class and its subject were mapped.
        for (const TSplit& split : old.AllSplits())
            if (classes.count(split.ClassID) != 0 && subjects.count(split.SubjectID) != 0)
                input.SetSplit(subjects[split.SubjectID], classes[split.ClassID], split.GroupCount);
        return input;
    }

    void Import(bool renamed) {
        // The new input takes the place of the old, as an import does; its line joins the import's
        // own text with what happened to the locks.
        fProject->ReplaceInput(Reimported(renamed));
        fLine = OutcomeStatusText(*fProject, ImportStatusText(191, fProject->Input()));
    }
    void ImportReordered() { Import(false); }
    void ImportRenamed() { Import(true); }

    void TestData() {
        // Fills the project with test data and takes the line the Test Data command would show.
        FillTestData(*fProject);
        fLine = TestDataStatusText(*fProject);
    }

    // As the project settings do: a new shape clears the timetable first.
    void Settings(const std::function<void(TSolverOptions&)>& change) {
        TSolverOptions o = fProject->Input().Options();
        change(o);
        // The hours per day are recomputed before the comparison, so a shift change is counted as
        // a shape change.
        o.RecomputeHoursPerDay();
        const TSolverOptions& was = fProject->Input().Options();
        if ((o.Form != was.Form || o.HoursPerDay != was.HoursPerDay) && fProject->Result()) {
            fProject->SetResult(nullptr);
            fProject->ClearGraphics();
        }
        fProject->Input().SetOptions(o);
        fProject->RecomputeAtomConflicts();
        fNote = "weeks " + std::to_string(o.WeeksInCycle()) + ", hours " + std::to_string(o.HoursPerDay);
    }
    void SettingsCycle() {
        // Draws one of the first four cycle forms.
        Settings([this](TSolverOptions& o) { o.Form = static_cast<TFormType>(Draw(fRng, 4)); });
    }
    void SettingsHours() {
        Settings([this](TSolverOptions& o) {
            o.ShiftCount = 1;
            // One shift of 5 to 8 hours.
            o.ShiftHours = {5 + Draw(fRng, 4), 0, 0};
        });
    }
    void SettingsOther() {
        fProject->SetUseRoomMode(!fProject->UseRoomMode());
        // 420 minutes is 7:00, so the start falls between 7:00 and 8:45 in quarter-hour steps.
        fProject->SetStartTimeMinutes(420 + 15 * Draw(fRng, 8));
        fProject->SetSolverQuality(static_cast<TSolverQuality>(Draw(fRng, 3)));
        // Goes through the same recompute with the shape unchanged.
        Settings([](TSolverOptions&) {});
    }

    // Where the school makes no lessons, the oracle cannot tell which lock an undo or
    // redo took, and a file gives its locks no lesson: those wait for a school that does.
    bool MakesLessons() const { return LessonHours(fProject->Input()).has_value(); }

    void Undo() {
        if (MakesLessons()) fProject->Undo();
    }
    void Redo() {
        if (MakesLessons()) fProject->Redo();
    }

    // The project is replaced by the one read back, so later steps work on the reloaded file.
    void SaveAndOpen() {
        if (!MakesLessons()) return;
        const QString path = fFolder.filePath("school.korvane");
        fProject->SaveToFile(path);
        auto opened = std::make_unique<TKorvane_Project>(psNew, QString());
        opened->LoadFromFile(path);
        fProject = std::move(opened);
        fLine = OutcomeStatusText(*fProject, "Loaded: " + path);
    }

    // A timetable handed in as a run hands it: the locks are put back.
    void ApplyRun(std::unique_ptr<TScheduleResult> result) {
        // Accepted, so that ApplySolverOutcome installs the result and puts the locks back. Its
        // status text is caught in fLine.
        TSolverRunOutcome outcome;
        outcome.Accepted = true;
        outcome.Result = std::move(result);
        TScriptedDialogs dialogs;
        TSolverRunWindow window;
        window.SetStatusText = [this](const QString& text) { fLine = text; };
        ApplySolverOutcome(*fProject, std::move(outcome), dialogs, window);
    }

    void NewTimetable() {
        // Without lessons there is nothing to place, and the old timetable stays.
        if (!LessonHours(fProject->Input())) return;
        ApplyRun(RoughTimetable(fProject->Input(), fRng));
    }

    void Run() {
        // A run needs lessons and an input that passes Validate.
        if (!LessonHours(fProject->Input()) || !fProject->Input().Validate().IsValid()) return;
        TScheduleBuilder builder;
        builder.SetAttemptSeed(7);
        std::unique_ptr<TScheduleResult> result = builder.Build(&fProject->Input());
        // The note records whether the run succeeded, so Replay shows it.
        fNote = result->Status() == srOK ? "OK" : "not OK";
        // A run that is not OK leaves everything as it was.
        if (result->Status() == srOK) ApplyRun(std::move(result));
    }

    // The only source of chance, seeded once, so a seed and a step count replay a sequence
    // exactly.
    std::mt19937 fRng;
    bool fWithRun;
    std::unique_ptr<TKorvane_Project> fProject;
    QTemporaryDir fFolder;
    // Empty until the first Seen; afterwards, the locks the next step is checked against.
    std::optional<std::vector<TSeenLock>> fKnown;
    // The locks this step made or took away, and every lock made since the IDs were
    // last numbered anew, which an undo or redo may bring back.
    std::optional<TSeenLock> fMade;
    std::optional<TSeenLock> fUnlocked;
    // Pairs of lesson key and cell text, ToString being the form that is comparable.
    std::set<std::pair<TLessonByID, std::string>> fEverLocked;
    // True only during undo and redo steps, which may bring back locks or take them without a
    // line.
    bool fToggled = false;
    std::vector<std::string> fSteps;
    std::string fNote;
    QString fLine;
    std::string fFailure;
    // The running number behind NewName.
    std::int32_t fNames = 0;
};

struct TSequenceCase {
    // Seeds the school, the generator and every draw.
    std::uint32_t Seed;
    // True for the generated 30-class school and false for the sample school.
    bool Generated;
    // Lets Run into the draw.
    bool WithRun;
    std::int32_t Steps;
};

// A readable header and numbered step list, enough to find the seed and rerun it.
std::string Replay(const TSequenceCase& c, const TSequence& sequence) {
    std::ostringstream text;
    text << "seed " << c.Seed << (c.Generated ? ", 30-class school" : ", sample school")
         << (c.WithRun ? ", with runs" : "") << ", steps:\n";
    for (std::size_t i = 0; i < sequence.Steps().size(); ++i) text << "  " << i + 1 << ". " << sequence.Steps()[i] << "\n";
    return text.str();
}

// Stops at the first broken promise; later steps would be checked against a wrong oracle.
void RunSequence(const TSequenceCase& c) {
    TSequence sequence(c.Seed, c.Generated, c.WithRun);
    for (std::int32_t i = 0; i < c.Steps; ++i) {
        if (!sequence.Step()) {
            ADD_FAILURE() << Replay(c, sequence) << sequence.Failure();
            return;
        }
    }
}

// Points the config and runtime folders at temporary ones, so no settings leak between runs, and
// sets language 0 for all status texts.
class LockCarry : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fConfig.isValid() && fRuntime.isValid());
        qputenv("XDG_CONFIG_HOME", fConfig.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", fRuntime.path().toUtf8());
        SetCurrentLanguage(0);
    }
    QTemporaryDir fConfig;
    QTemporaryDir fRuntime;
};

// The sanitizer build, many times slower, checks memory on a tenth of the sequences.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint32_t kShare = 10;
#else
// The divisor on the number of sequences; 1 runs them all.
constexpr std::uint32_t kShare = 1;
#endif

// With kShare 1, the seeds run from 1001 to 1200, and the four that divide by 50 (1050, 1100, 1150
// and 1200) have runs. With kShare 10, only 1001 to 1020 run, and none of them has runs.
TEST_F(LockCarry, EveryLockStaysOnItsLessonOrIsNamedWhenItGoesOnTheSampleSchool) {
    // Runs are slow beside rechecks: a few sequences have them.
    for (std::uint32_t seed = 1001; seed <= 1000 + 200 / kShare; ++seed)
        RunSequence({seed, false, seed % 50 == 0, 25});
}

TEST_F(LockCarry, EveryLockStaysOnItsLessonOrIsNamedWhenItGoesOnAGeneratedTwoWeekSchool) {
    // The seeds run from 2001 to 2024, or to 2002 when 24 / 10 = 2.
    for (std::uint32_t seed = 2001; seed <= 2000 + 24 / kShare; ++seed) RunSequence({seed, true, false, 20});
}

// A class delete takes its lesson's lock, and the undo of that lock with it: the first
// Ctrl+Z after it does something.
TEST_F(LockCarry, AClassDeleteTakesTheUndoOfItsLessonsLockWithIt) {
    TKorvane_Project project(psNew, "Sample");
    FillSampleSchool(project.Input());
    std::mt19937 rng(3);
    // Seed 3 fixes which hours the rough timetable leaves out.
    project.SetResult(RoughTimetable(project.Input(), rng));
    project.RebuildGraphicsFromResult();
    const TScheduleResult& result = *project.Result();
    const std::vector<std::int32_t>& unplaced = result.UnplacedAtoms();
    // The first atom that is not on the unplaced list is the one locked.
    const auto placed = std::find_if(result.Atoms().begin(), result.Atoms().end(), [&](const TAtomLesson& atom) {
        return std::find(unplaced.begin(), unplaced.end(), atom.AtomID) == unplaced.end();
    });
    ASSERT_NE(placed, result.Atoms().end());
    const TAtomLesson locked = *placed;
    const TSchedule::Row& row = result.Schedule().ClassRow(locked.ClassID);
    const auto at = std::find(row.begin(), row.end(), locked.AtomID);
    const TSlotKey cell = result.Schedule().SlotFromIndex(static_cast<std::int32_t>(at - row.begin()));
    project.ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(locked.AtomID, cell, true));
    // The lock must be the newest undo entry, so the check after the delete shows that entry went.
    ASSERT_EQ(project.PeekUndoDescription(0), "Lock");
    const QString name = LessonName(project.Input(), locked, cell);

    // The class is removed through the input directly, as an editor does, and the recompute is
    // what drops the lock.
    project.Input().RemoveClass(locked.ClassID);
    project.RecomputeAtomConflicts();
    EXPECT_TRUE(project.LockedSlots().empty());
    // An undo left pointing at the lock would act on a lesson that no longer exists.
    EXPECT_FALSE(project.CanUndo()) << project.PeekUndoDescription(0).toStdString();
    EXPECT_TRUE(OutcomeStatusText(project).endsWith("Locks removed, their lessons are no longer in the school: " + name))
        << OutcomeStatusText(project).toStdString();
}

// A lock on a week the cycle no longer has goes with the shape change; its line names
// the lesson with its week and says the cell went, since the lesson is still there.
TEST_F(LockCarry, ALockOnAWeekTheCycleLostIsNamedWithItsWeekAsACellGone) {
    TKorvane_Project project(psNew, "Sample");
    FillSampleSchool(project.Input());
    TSolverOptions o = project.Input().Options();
    // A form with a second week, so the cell below can sit in week index 1.
    o.Form = ftAltUstWeek;
    project.Input().SetOptions(o);
    project.RecomputeAtomConflicts();
    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&project.Input()).Decompose().Atoms;
    ASSERT_FALSE(atoms.empty());
    // Week index 1 is the one the name shows as "Week 2".
    const TSlotKey cell = TSlotKey::Make(1, wdTuesday, 0);
    project.ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(atoms[0].AtomID, cell, true));
    ASSERT_EQ(project.LockedSlots().size(), 1u);
    const QString name = LessonName(project.Input(), atoms[0], cell);
    ASSERT_TRUE(name.contains("Week 2")) << name.toStdString();

    // A single week has no week index 1, so the lock's cell goes while its lesson stays.
    o.Form = ftSingleWeek;
    project.Input().SetOptions(o);
    project.RecomputeAtomConflicts();
    EXPECT_TRUE(project.LockedSlots().empty());
    EXPECT_TRUE(OutcomeStatusText(project).endsWith(
        "Locks removed, their cells are no longer in the timetable: " + name))
        << OutcomeStatusText(project).toStdString();
}

// The sequences that once broke a promise, each kept as it was found.
class LockCarryCaught : public LockCarry, public ::testing::WithParamInterface<TSequenceCase> {};

TEST_P(LockCarryCaught, StaysFixed) {
    // Each caught case is replayed exactly as it was recorded.
    RunSequence(GetParam());
}

// Each seed appears once, since the test names below are built from the seeds alone.
const TSequenceCase kCaught[] = {
    {7, false, false, 30},    // a class moved up gave the oracle's lessons new IDs
    {29, false, false, 30},   // an import of a school without lessons dropped its locks
    {32, false, false, 30},   // a rename while the school made no lessons kept the old names
    {56, false, false, 30},   // a lock outside Test Data's one week named with no lesson
    {67, false, false, 30},   // a file of a school without lessons gave its locks none
    {75, false, false, 30},   // a teacher moved up
    {161, false, false, 30},  // a redo while the school made no lessons
    {220, false, false, 30},
    {1023, false, false, 30},  // the cycle grew while the school made no lessons
    {1020, true, false, 20},   // a new lock on an unplaced lesson of the large school
    {1021, true, false, 20},
};

INSTANTIATE_TEST_SUITE_P(Seeds, LockCarryCaught, ::testing::ValuesIn(kCaught),
                         [](const ::testing::TestParamInfo<TSequenceCase>& info) {
                             // Gives each case a name such as "Seed7".
                             return "Seed" + std::to_string(info.param.Seed);
                         });

}  // namespace
}  // namespace korvane
