// The card move and swap checks on a small hand-built school of two weeks of six
// hours: every rule's exact English reason, the order of the rules, and the refusals
// without a text.
#include "app/UnitCardChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"

namespace korvane {
namespace {

// Classes 5A (at most 2 lessons a day), 5B and 5C; the teachers; the shared lab.
constexpr std::int32_t k5A = 1, k5B = 2, k5C = 3;
// These IDs, like the class IDs above, are assumed to be the ones AddClass and AddTeacher hand out
// in SetUp's order, starting at 1. The expected reasons rely on this: kCavadov must print as
// Cavadov.
constexpr std::int32_t kAliyev = 1, kBabayev = 2, kCavadov = 3, kDadashov = 4, kEkberov = 5;
// A teacher who teaches in the timetable but is not in the input.
constexpr std::int32_t kGhost = 99;
constexpr std::int32_t kLab = 100;
// This is both the hours per day and the grid's width, so hour kHours is the first hour outside
// the grid.
constexpr std::int32_t kHours = 6;

// Atoms of 5A and the other classes, and lessons that are not placed.
enum : std::int32_t {
    // There is no A9, and the Z lessons belong to 5C. kGhostLesson and kNoClassLesson are never
    // placed: SetUp keeps them in unplaced and gives each only a pretended origin in placedAt.
    A1 = 1,
    A2,
    A3,
    A4,
    A5,
    A6,
    A7,
    A8,
    A10 = 10,
    B1 = 21,
    B2,
    B3,
    B5,
    B6,
    B7,
    C1 = 31,
    C2,
    Z1,
    Z2,
    kGhostLesson = 41,  // 5A, taught by the unknown teacher
    kNoClassLesson,     // of a class the input does not have
};

// Takes day and hour first so that week can default to 0; TSlotKey::Make takes the week first.
TSlotKey S(TWeekDay day, std::int32_t hour, std::int32_t week = 0) {
    return TSlotKey::Make(week, day, hour);
}

// Each teacher gets its own group, numbered in the given order. The cases where two teachers are
// busy expect the first teacher to be named.
TAtomLesson Lesson(std::int32_t id, std::int32_t classID, std::vector<std::int32_t> teachers,
                   std::int32_t roomID = -1) {
    TAtomLesson atom;
    atom.AtomID = id;
    atom.ClassID = classID;
    atom.SubjectID = 1;
    for (std::size_t g = 0; g < teachers.size(); ++g)
        atom.Groups.push_back({static_cast<std::int32_t>(g), teachers[g]});
    atom.RoomID = roomID;
    atom.TotalInCycle = 1;
    return atom;
}

//        week 0                                                   week 1
//  5A    Mon0 A1 Aliyev, Mon1 A2 Babayev+Cavadov, Tue0 A4 Aliyev    Mon0 A7, Mon1 A8
//        (own room), Tue1 A5 Babayev, Wed3 A6 Aliyev, Thu2 A3       (Dadashov)
//        Dadashov (lab), Fri0 A10 Aliyev
//  5B    Tue1 B1 Aliyev, Wed0 B2 Cavadov, Thu0 B3 Babayev, Fri1 B5 Babayev (lab),
//        Wed2 B6 Babayev (in 5A's own room), Fri0 B7 Ekberov (lab)
//  5C    Thu0 C1 Cavadov, Fri1 C2 Ekberov (lab), Wed1 Z1 and Wed3 Z2 the unknown teacher
//  Dadashov is unavailable on Wednesday at 3 and 4, the unknown teacher on Tuesday at 1
//  and Wednesday at 4.
class CardChecks : public ::testing::Test {
  protected:
    void SetUp() override {
        // English, so that the reasons match the texts in the case tables.
        SetCurrentLanguage(0);
        project = std::make_unique<TKorvane_Project>(psNew, "Checks");
        TScheduleInput& input = project->Input();
        TSolverOptions options = input.Options();
        options.Form = ftAltUstWeek;
        options.HoursPerDay = kHours;
        options.ShiftHours = {kHours, 0, 0};
        input.SetOptions(options);
        // 5A may have at most 2 lessons a day. Week 0 Monday already holds A1 and A2, so moving A4
        // there makes 3 and is refused, while moving A1 within Monday keeps the count at 2. Week 1
        // Monday holds A7 and A8, so moving A1 there also makes 3.
        input.AddClass("5A", DefaultWorkingDays(), 1, 2);
        input.AddClass("5B", DefaultWorkingDays(), 1, 6);
        input.AddClass("5C", DefaultWorkingDays(), 1, 6);
        for (const char* name : {"Aliyev", "Babayev", "Cavadov", "Dadashov", "Ekberov"})
            input.AddTeacher(name);
        input.AddSubject("Math");
        input.AddRoom(TRoomInfo{kLab, "Lab", false, -1});
        // 5A is read back only for its OwnRoomID, which A4 and B6 share.
        TClassInfo a;
        input.FindClass(k5A, a);
        for (const TSlotKey& s : {S(wdWednesday, 3), S(wdWednesday, 4)})
            input.AddTeacherUnavailable(kDadashov, s.Week, s.Day, s.Hour);
        // kGhost is never added as a teacher, yet its unavailable slots are recorded; the move and
        // swap cases for the unknown teacher rest on these.
        for (const TSlotKey& s : {S(wdTuesday, 1), S(wdWednesday, 4)})
            input.AddTeacherUnavailable(kGhost, s.Week, s.Day, s.Hour);

        // A grid of 2 weeks of kHours each. place fills the grid and records each atom's origin in
        // placedAt. The atoms reach the result only through SetAtoms, once all are placed, and
        // FindAtom finds them from then on.
        auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(2, kHours));
        std::vector<TAtomLesson> atoms;
        auto place = [&](TAtomLesson atom, const TSlotKey& slot) {
            result->Schedule().Place(atom, slot);
            placedAt[atom.AtomID] = slot;
            atoms.push_back(std::move(atom));
        };
        place(Lesson(A1, k5A, {kAliyev}), S(wdMonday, 0));
        place(Lesson(A2, k5A, {kBabayev, kCavadov}), S(wdMonday, 1));
        place(Lesson(A4, k5A, {kAliyev}, a.OwnRoomID), S(wdTuesday, 0));
        place(Lesson(A5, k5A, {kBabayev}), S(wdTuesday, 1));
        place(Lesson(A6, k5A, {kAliyev}), S(wdWednesday, 3));
        place(Lesson(A3, k5A, {kDadashov}, kLab), S(wdThursday, 2));
        place(Lesson(A10, k5A, {kAliyev}), S(wdFriday, 0));
        place(Lesson(A7, k5A, {kDadashov}), S(wdMonday, 0, 1));
        place(Lesson(A8, k5A, {kDadashov}), S(wdMonday, 1, 1));
        place(Lesson(B1, k5B, {kAliyev}), S(wdTuesday, 1));
        place(Lesson(B2, k5B, {kCavadov}), S(wdWednesday, 0));
        place(Lesson(B3, k5B, {kBabayev}), S(wdThursday, 0));
        place(Lesson(B5, k5B, {kBabayev}, kLab), S(wdFriday, 1));
        place(Lesson(B6, k5B, {kBabayev}, a.OwnRoomID), S(wdWednesday, 2));
        place(Lesson(B7, k5B, {kEkberov}, kLab), S(wdFriday, 0));
        place(Lesson(C1, k5C, {kCavadov}), S(wdThursday, 0));
        place(Lesson(C2, k5C, {kEkberov}, kLab), S(wdFriday, 1));
        place(Lesson(Z1, k5C, {kGhost}), S(wdWednesday, 1));
        place(Lesson(Z2, k5C, {kGhost}), S(wdWednesday, 3));
        result->SetAtoms(std::move(atoms));
        project->SetResult(std::move(result));

        // Neither lesson is in the grid or among the result's atoms, so AtomOf falls back to this
        // map. Class 42 is not in the input.
        unplaced[kGhostLesson] = Lesson(kGhostLesson, k5A, {kGhost});
        placedAt[kGhostLesson] = S(wdThursday, 4);
        unplaced[kNoClassLesson] = Lesson(kNoClassLesson, 42, {kAliyev});
        placedAt[kNoClassLesson] = S(wdMonday, 5);
    }

    // Placed atoms come from the result and the others from unplaced; an ID found in neither makes
    // at throw.
    TAtomLesson AtomOf(std::int32_t id) const {
        TAtomLesson atom;
        if (project->Result()->FindAtom(id, atom)) return atom;
        return unplaced.at(id);
    }

    std::unique_ptr<TKorvane_Project> project;
    std::map<std::int32_t, TSlotKey> placedAt;
    std::map<std::int32_t, TAtomLesson> unplaced;
};

// Target is the slot AtomA moves to, or, for a swap, the slot AtomB is taken from. Locked names an
// atom to lock at its origin first. Reason is empty both for an allowed change and for a refusal
// without text.
struct TCheckCase {
    const char* Name;
    std::int32_t AtomA;
    std::int32_t AtomB;  // 0 for a move
    TSlotKey Target;     // a move's target; a swap's SlotB when AtomB is not at its own
    bool Allowed;
    const char* Reason;
    std::int32_t Locked = 0;
};

void PrintTo(const TCheckCase& c, std::ostream* os) {
    *os << c.Name;
}

class CardCheckTable : public CardChecks, public ::testing::WithParamInterface<TCheckCase> {};

// The reason starts as "stale", so the check must overwrite it even when it allows the change.
// Each Check call is compared with its Can counterpart, which gives the verdict without a reason.
TEST_P(CardCheckTable, GivesTheFirstBrokenRulesReason) {
    const TCheckCase& c = GetParam();
    if (c.Locked != 0) project->SetAtomLock(c.Locked, placedAt.at(c.Locked));
    QString reason = "stale";
    bool allowed = false;
    if (c.AtomB == 0) {
        allowed = CheckCardMove(*project, AtomOf(c.AtomA), placedAt.at(c.AtomA), c.Target, reason);
        EXPECT_EQ(CanMoveCard(*project, AtomOf(c.AtomA), placedAt.at(c.AtomA), c.Target), allowed);
    } else {
        allowed = CheckCardSwap(*project, AtomOf(c.AtomA), AtomOf(c.AtomB), placedAt.at(c.AtomA),
                                c.Target, reason);
        EXPECT_EQ(CanSwapCards(*project, AtomOf(c.AtomA), AtomOf(c.AtomB), placedAt.at(c.AtomA),
                               c.Target),
                  allowed);
    }
    EXPECT_EQ(allowed, c.Allowed);
    EXPECT_EQ(reason, QString::fromUtf8(c.Reason));
}

// A2 is taught by Babayev and then Cavadov. On Wednesday 0 only Cavadov is busy (B2); on Thursday
// 0 both are (B3, C1), and the reason names Babayev. The unknown teacher's expected reasons keep
// the %s. On Friday 1 the lab holds B5 of 5B and C2 of 5C, and 5B is named. A4, in 5A's own room,
// may join B6 in that room on Wednesday 2. Locking A1 does not stop its move.
const TCheckCase kMoves[] = {
    {"MoveToFreeCellOfAnotherDay", A4, 0, S(wdWednesday, 1), true, ""},
    {"MoveOfMissingClass", kNoClassLesson, 0, S(wdTuesday, 3), false, ""},
    {"MoveBeyondTheHoursOfTheGrid", A1, 0, S(wdMonday, kHours), false, ""},
    {"MoveBeyondTheWeeksOfTheGrid", A1, 0, S(wdMonday, 3, 2), false, ""},
    {"MoveToSaturday", A1, 0, S(wdSaturday, 0), false, "Not a working day for this class"},
    {"MoveOntoOwnClassLesson", A1, 0, S(wdMonday, 1), false, "Cell is occupied"},
    {"MoveWhereOnlySecondTeacherIsBusy", A2, 0, S(wdWednesday, 0), false,
     "Teacher Cavadov is busy in another class"},
    {"MoveWhereBothTeachersAreBusy", A2, 0, S(wdThursday, 0), false,
     "Teacher Babayev is busy in another class"},
    {"MoveWhereUnknownTeacherIsBusy", kGhostLesson, 0, S(wdWednesday, 1), false,
     "Teacher %s is busy in another class"},
    {"MoveWhereTeacherIsUnavailable", A3, 0, S(wdWednesday, 4), false,
     "Teacher Dadashov is unavailable at this time"},
    {"MoveWhereUnknownTeacherIsUnavailable", kGhostLesson, 0, S(wdWednesday, 4), false,
     "Teacher %s is unavailable at this time"},
    {"MoveIntoSharedRoomOfTwoClassesNamesTheFirst", A3, 0, S(wdFriday, 1), false,
     "Room \"Lab\" is occupied by class 5B"},
    {"MoveInOwnRoomNeverClashes", A4, 0, S(wdWednesday, 2), true, ""},
    {"MoveWithinTheSameDayAtTheMaximum", A1, 0, S(wdMonday, 3), true, ""},
    {"MoveToAnotherDayAtTheMaximum", A4, 0, S(wdMonday, 3), false, "Daily hour limit exceeded"},
    {"MoveToTheSameWeekdayOfAnotherWeekAtTheMaximum", A1, 0, S(wdMonday, 3, 1), false,
     "Daily hour limit exceeded"},
    {"MoveOfALockedLessonIsNotRefusedHere", A1, 0, S(wdMonday, 3), true, "", A1},
};
// Each case's Name becomes its test name, so names must be unique and made of identifier
// characters.
INSTANTIATE_TEST_SUITE_P(Move, CardCheckTable, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.Name); });

// AtomA goes to Target and AtomB to AtomA's origin. A locked partner is refused before anything
// else, even before the Saturday in the first lock case. Swapping A4 with A5 sends A4 to Tuesday
// 1, where Aliyev teaches B1, whichever of the two is listed first. The unknown teacher's
// unavailable Tuesday 1 is refused without text. The last two cases both put A3's lab into Friday
// 0, where it is held by B7 of 5B.
const TCheckCase kSwaps[] = {
    {"SwapTwoLessonsOfOneTeacher", A1, A4, S(wdTuesday, 0), true, ""},
    {"SwapOfMissingClass", kNoClassLesson, A4, S(wdTuesday, 0), false, ""},
    {"SwapBeyondTheGrid", A1, A4, S(wdTuesday, kHours), false, ""},
    {"SwapWithLockedLessonBeforeAnyOtherRule", A4, A5, S(wdSaturday, 0), false,
     "Locked atom cannot be moved", A5},
    {"SwapWithLockedLesson", A1, A5, S(wdTuesday, 1), false, "Locked atom cannot be moved", A5},
    {"SwapIntoSaturday", A1, A4, S(wdSaturday, 1), false, "Not a working day for this class"},
    {"SwapWhereFirstTeacherIsBusyInTheOtherSlot", A4, A5, S(wdTuesday, 1), false,
     "Teacher Aliyev is busy in another class"},
    {"SwapWhereSecondLessonsTeacherIsBusy", A5, A4, S(wdTuesday, 0), false,
     "Teacher Aliyev is busy in another class"},
    {"SwapWhereUnknownTeacherIsBusy", kGhostLesson, A6, S(wdWednesday, 3), false,
     "Teacher %s is busy in another class"},
    {"SwapWhereTeacherIsUnavailable", A3, A6, S(wdWednesday, 3), false,
     "Teacher Dadashov is unavailable at this time"},
    {"SwapWhereUnknownTeacherIsUnavailable", kGhostLesson, A5, S(wdTuesday, 1), false, ""},
    {"SwapIntoSharedRoom", A3, A10, S(wdFriday, 0), false, "Room \"Lab\" is occupied by class 5B"},
    {"SwapBringingTheOtherLessonIntoSharedRoom", A10, A3, S(wdThursday, 2), false,
     "Room \"Lab\" is occupied by class 5B"},
};
// The same naming rule as the move table applies, and names must also differ from the move cases'
// names.
INSTANTIATE_TEST_SUITE_P(Swap, CardCheckTable, ::testing::ValuesIn(kSwaps),
                         [](const auto& info) { return std::string(info.param.Name); });

// The list holds lessons the check skips; {0} matches no atom. On Friday 1 the lab holds B5 and
// C2: skipping none names 5B, skipping B5 names 5C, and skipping both finds no clash and clears
// both outputs. A4, in 5A's own room, does not clash with B6 in that room on Wednesday 2.
TEST_F(CardChecks, RoomClashIgnoresTheListedLessonsAndOwnRooms) {
    QString room = "x", cls = "x";
    const std::int32_t none[] = {0};
    EXPECT_TRUE(FindRoomClash(*project, AtomOf(A3), S(wdFriday, 1), none, room, cls));
    EXPECT_EQ(room, "Lab");
    EXPECT_EQ(cls, "5B");
    const std::int32_t bothLabLessons[] = {B5, C2};
    EXPECT_FALSE(FindRoomClash(*project, AtomOf(A3), S(wdFriday, 1), bothLabLessons, room, cls));
    EXPECT_EQ(room, "");
    EXPECT_EQ(cls, "");
    const std::int32_t firstOnly[] = {B5};
    EXPECT_TRUE(FindRoomClash(*project, AtomOf(A3), S(wdFriday, 1), firstOnly, room, cls));
    EXPECT_EQ(cls, "5C");
    EXPECT_FALSE(FindRoomClash(*project, AtomOf(A4), S(wdWednesday, 2), none, room, cls));
}

// Counts 5A's lessons on one weekday of one week, leaving out the given slot. Week 0 Monday holds
// A1 and A2, giving 2, or 1 without Monday 0. Week 1 Monday holds A7 and A8. Week 2 is outside the
// two-week grid and counts 0.
TEST_F(CardChecks, BusyHoursLeaveOutOnlyTheExcludedSlot) {
    const TSchedule& schedule = project->Result()->Schedule();
    EXPECT_EQ(CountClassBusyHours(schedule, k5A, 0, wdMonday, S(wdTuesday, 0)), 2);
    EXPECT_EQ(CountClassBusyHours(schedule, k5A, 0, wdMonday, S(wdMonday, 0)), 1);
    // The same day and hour of another week is another slot.
    EXPECT_EQ(CountClassBusyHours(schedule, k5A, 0, wdMonday, S(wdMonday, 0, 1)), 2);
    EXPECT_EQ(CountClassBusyHours(schedule, k5A, 1, wdMonday, S(wdMonday, 0)), 2);
    EXPECT_EQ(CountClassBusyHours(schedule, k5A, 2, wdMonday, S(wdMonday, 0)), 0);
}

TEST_F(CardChecks, RefusalsComeInTheCurrentLanguage) {
    // Language 2 gives the Russian text for the same refusal, with the teacher's name unchanged.
    SetCurrentLanguage(2);
    QString reason;
    EXPECT_FALSE(CheckCardMove(*project, AtomOf(A2), placedAt.at(A2), S(wdWednesday, 0), reason));
    EXPECT_EQ(reason, QString::fromUtf8("Учитель Cavadov занят в другом классе"));
    SetCurrentLanguage(0);
}

TEST_F(CardChecks, NothingIsAllowedWithoutAResult) {
    // Both atoms are fetched first, since AtomOf reads the result that is removed next. Without a
    // result, both checks refuse and leave an empty reason.
    const TAtomLesson atom = AtomOf(A4);
    const TAtomLesson partner = AtomOf(A1);
    project->SetResult(nullptr);
    QString reason = "stale";
    EXPECT_FALSE(CheckCardMove(*project, atom, placedAt.at(A4), S(wdWednesday, 1), reason));
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(CheckCardSwap(*project, atom, partner, placedAt.at(A4), S(wdMonday, 0), reason));
    EXPECT_EQ(reason, "");
}

}  // namespace
}  // namespace korvane
