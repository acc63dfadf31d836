/*
 * Checks TScheduleInput, the store of classes, subjects, teachers, rooms, loads and per-class or
 * per-teacher entries. Dump writes every table and the four ID counters as one line. A test can
 * then show that a failed call changed nothing, or state exactly what a removal, swap or clear
 * leaves. The tests walk one ID rule through all four adders, then cover rooms made by AddClass,
 * updates that keep IDs, removals that cascade into dependent tables and ID swaps that re-key
 * them. They end with room requirements and derived values such as SubjectMaxPerDay and
 * UnionWorkingDays.
 */
#include "engine/UnitVyTableInput.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>

#include "tests/engine/SchoolFixtures.h"

namespace korvane {
namespace {

using testing::MessageOf;

// Every table and counter of an input as text, to show that an operation
// changed nothing (or exactly what it changed).
std::string Dump(const TScheduleInput& in) {
    std::ostringstream out;
    // Tables print in their own iteration order, and enums and day bits print as integers. A class
    // prints as C<ID>:<name>/<day bits>/<min>/<max>/r<own room>/s<shift>.
    for (const auto& c : in.AllClasses())
        out << "C" << c.ID << ":" << c.Name << "/" << int(c.WorkingDays.Bits) << "/"
            << c.MinHoursPerDay << "/" << c.MaxHoursPerDay << "/r" << c.OwnRoomID << "/s" << c.Shift
            << " ";
    for (const auto& s : in.AllSubjects()) out << "S" << s.ID << ":" << s.Name << " ";
    for (const auto& t : in.AllTeachers())
        out << "T" << t.ID << ":" << t.Name << "/" << t.TargetHoursPerCycle << " ";
    for (const auto& r : in.AllRooms())
        out << "R" << r.ID << ":" << r.Name << "/" << r.IsClassRoom << "/o" << r.OwnerClassID
            << " ";
    for (const auto& l : in.AllLoads())
        out << "L" << l.TeacherID << "," << l.SubjectID << "," << l.ClassID << ","
            << l.HoursPerCycle << " ";
    for (const auto& s : in.AllSplits())
        out << "SP" << s.ClassID << "," << s.SubjectID << "=" << s.GroupCount << " ";
    for (const auto& [k, room] : in.RoomRequirements())
        out << "RQ" << k.ClassID << "," << k.SubjectID << "=" << room << " ";
    for (const auto& g : in.AllAllowedGaps())
        out << "G" << g.ClassID << "@" << g.Week << "," << int(g.Day) << "," << g.Hour << " ";
    for (const auto& e : in.AllEarlyPreferences())
        out << "E" << e.ClassID << "," << e.SubjectID << "=" << e.Weight << " ";
    for (const auto& p : in.AllConsecutivePreferences())
        out << "P" << p.ClassID << "," << p.SubjectID << "=" << int(p.Policy) << " ";
    for (const auto& u : in.AllTeacherUnavailabilities())
        out << "U" << u.TeacherID << "@" << u.Week << "," << int(u.Day) << "," << u.Hour << " ";
    // The four counters close the line in the order class, subject, teacher, room.
    out << "next " << in.NextClassID() << "," << in.NextSubjectID() << "," << in.NextTeacherID()
        << "," << in.NextRoomID();
    return out.str();
}

// ------------------------------------------------------------- the ID rule

struct TAdder {
    const char* Name;
    // Add stores a record with the requested ID and returns the ID kept, and Has and Next read the
    // result back. DuplicateOf4 is the message expected for adding ID 4 a second time.
    std::function<std::int32_t(TScheduleInput&, std::int32_t)> Add;
    std::function<bool(const TScheduleInput&, std::int32_t)> Has;
    std::function<std::int32_t(const TScheduleInput&)> Next;
    const char* DuplicateOf4;
};

// Each adder builds a small record of its type; only the ID changes between calls.
std::vector<TAdder> Adders() {
    return {
        {"AddClass",
         [](TScheduleInput& in, std::int32_t id) {
             TClassInfo c;
             c.ID = id;
             c.Name = "k";
             return in.AddClass(c);
         },
         [](const TScheduleInput& in, std::int32_t id) { return in.HasClass(id); },
         [](const TScheduleInput& in) { return in.NextClassID(); },
         "AddClass: 4 ID-li sinif artıq mövcuddur."},
        {"AddSubject",
         [](TScheduleInput& in, std::int32_t id) {
             return in.AddSubject(TSubjectInfo{id, "f"});
         },
         [](const TScheduleInput& in, std::int32_t id) { return in.HasSubject(id); },
         [](const TScheduleInput& in) { return in.NextSubjectID(); },
         "AddSubject: 4 ID-li fənn artıq mövcuddur."},
        {"AddTeacher",
         [](TScheduleInput& in, std::int32_t id) {
             return in.AddTeacher(TTeacherInfo{id, "m", 3});
         },
         [](const TScheduleInput& in, std::int32_t id) { return in.HasTeacher(id); },
         [](const TScheduleInput& in) { return in.NextTeacherID(); },
         "AddTeacher: 4 ID-li müəllim artıq mövcuddur."},
        {"AddRoom",
         [](TScheduleInput& in, std::int32_t id) {
             return in.AddRoom(TRoomInfo{id, "o", false, -1});
         },
         [](const TScheduleInput& in, std::int32_t id) { return in.HasRoom(id); },
         [](const TScheduleInput& in) { return in.NextRoomID(); },
         "AddRoom: 4 ID-li otaq artıq mövcuddur."},
    };
}

TEST(InputIDRule, IsTheSameForAllFourAdders) {
    struct Step {
        std::int32_t requested;
        std::int32_t storedAs;  // 0: the add must fail
        std::int32_t nextAfter;
        const char* failure;  // with "%s" for the operation's name, or the duplicate text
    };
    // Worked counter walk: an automatic -1 takes the counter (1, next 2). An explicit ID at or
    // above the counter moves it to ID + 1, while an ID below it, or a negative one, is kept
    // without moving it. INT32_MAX fails because the counter could not pass it. Once the counter
    // reaches INT32_MAX, an automatic add fails too.
    const Step steps[] = {
        {-1, 1, 2, nullptr},    // automatic
        {10, 10, 11, nullptr},  // explicit above the counter
        {4, 4, 11, nullptr},    // explicit below the counter
        {11, 11, 12, nullptr},  // explicit at the counter
        {-1, 12, 13, nullptr},
        {-5, -5, 13, nullptr},  // negative IDs are taken as given
        {4, 0, 13, "duplicate"},
        {INT32_MAX, 0, 13, "%s: ID sayğacı maksimuma çatıb."},
        {INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, nullptr},
        {-1, 0, INT32_MAX, "%s: ID sayğacı maksimuma çatıb."},  // the counter would wrap
        {INT32_MAX, 0, INT32_MAX, "%s: ID sayğacı maksimuma çatıb."},
    };
    for (const TAdder& adder : Adders()) {
        SCOPED_TRACE(adder.Name);
        TScheduleInput in;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.requested);
            if (step.failure == nullptr) {
                EXPECT_EQ(adder.Add(in, step.requested), step.storedAs);
                EXPECT_TRUE(adder.Has(in, step.storedAs));
            } else {
                // A failure must leave every table and counter untouched.
                const std::string before = Dump(in);
                // The failure text is only a marker: "duplicate" selects the adder's duplicate
                // message, and any other value selects the counter message under the adder's name.
                const std::string expected =
                    std::string(step.failure) == "duplicate"
                        ? std::string(adder.DuplicateOf4)
                        : std::string(adder.Name) + ": ID sayğacı maksimuma çatıb.";
                EXPECT_EQ(MessageOf<EScheduleInput>([&] { adder.Add(in, step.requested); }),
                          expected);
                EXPECT_EQ(Dump(in), before);
            }
            // Checked after failures too, where the counter must not have moved.
            EXPECT_EQ(adder.Next(in), step.nextAfter);
        }
    }
}

TEST(InputIDRule, ClassRoomCounterAtItsMaximumStopsAddClassBeforeAnyChange) {
    TScheduleInput in;
    // Room INT32_MAX - 1 pushes the room counter to INT32_MAX. Adding a class by name would make a
    // room, so it fails before the class is stored.
    in.AddRoom(TRoomInfo{INT32_MAX - 1, "son", false, -1});
    const std::string before = Dump(in);
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { in.AddClass("7a", DefaultWorkingDays(), 1, 6); }),
              "AddClass: otaq ID sayğacı maksimuma çatıb.");
    EXPECT_EQ(Dump(in), before);
    // A class that names its room needs no new one.
    TClassInfo named;
    named.Name = "7b";
    named.OwnRoomID = INT32_MAX - 1;
    // The class counter was never touched, so this class still gets ID 1.
    EXPECT_EQ(in.AddClass(named), 1);
}

// ------------------------------------------------------------------ classes

TEST(InputClasses, AddClassByNameCreatesItsOwnRoom) {
    TScheduleInput in;
    // A class added by name gets a room named "<name> otağı", marked as a class room and owned by
    // it. Both the class and the room counters advance.
    EXPECT_EQ(in.AddClass("7a", DefaultWorkingDays(), 1, 6), 1);
    TRoomInfo room;
    ASSERT_TRUE(in.FindRoom(1, room));
    EXPECT_EQ(room.Name, "7a otağı");
    EXPECT_TRUE(room.IsClassRoom);
    EXPECT_EQ(room.OwnerClassID, 1);
    TClassInfo cls;
    ASSERT_TRUE(in.FindClass(1, cls));
    EXPECT_EQ(cls.OwnRoomID, 1);
    EXPECT_EQ(cls.Shift, 0);
    EXPECT_EQ(in.NextClassID(), 2);
    EXPECT_EQ(in.NextRoomID(), 2);

    // The room takes the next room ID and the class's explicit ID as owner.
    in.AddRoom("Lab");
    // Lab took room 2, so the class with explicit ID 20 gets room 3, owned by class 20.
    TClassInfo explicitID;
    explicitID.ID = 20;
    explicitID.Name = "11ə";
    EXPECT_EQ(in.AddClass(explicitID), 20);
    ASSERT_TRUE(in.FindRoom(3, room));
    EXPECT_EQ(room.Name, "11ə otağı");
    EXPECT_EQ(room.OwnerClassID, 20);
}

// Room 42 does not exist and is stored all the same; no room is created and the room counter stays
// at 1.
TEST(InputClasses, GivenOwnRoomIsStoredUncheckedAndNoRoomIsMade) {
    TScheduleInput in;
    TClassInfo c;
    c.Name = "8c";
    c.OwnRoomID = 42;
    const std::int32_t id = in.AddClass(c);
    TClassInfo stored;
    ASSERT_TRUE(in.FindClass(id, stored));
    EXPECT_EQ(stored.OwnRoomID, 42);
    EXPECT_EQ(in.RoomCount(), 0);
    EXPECT_EQ(in.NextRoomID(), 1);
}

TEST(InputClasses, UpdatesKeepIDsAndRoomOwnership) {
    TScheduleInput in;
    in.AddClass("7a", DefaultWorkingDays(), 1, 6);
    const std::int32_t shared = in.AddRoom("Zal");

    TClassInfo edit;
    edit.ID = 99;
    edit.Name = "7A";
    edit.OwnRoomID = -1;
    edit.MaxHoursPerDay = 5;
    // UpdateClass keeps the stored ID and own room, ignoring the edit's 99 and -1, and does not
    // rename the room.
    in.UpdateClass(1, edit);
    TClassInfo cls;
    ASSERT_TRUE(in.FindClass(1, cls));
    EXPECT_EQ(cls.ID, 1);
    EXPECT_EQ(cls.Name, "7A");
    EXPECT_EQ(cls.OwnRoomID, 1);
    EXPECT_FALSE(in.HasClass(99));
    TRoomInfo room;
    in.FindRoom(1, room);
    EXPECT_EQ(room.Name, "7a otağı");

    // UpdateRoom likewise keeps the stored ID, class-room flag and owner, and takes the new name.
    in.UpdateRoom(shared, TRoomInfo{7, "Böyük zal", true, 1});
    ASSERT_TRUE(in.FindRoom(shared, room));
    EXPECT_EQ(room.Name, "Böyük zal");
    EXPECT_FALSE(room.IsClassRoom);
    EXPECT_EQ(room.OwnerClassID, -1);

    in.SetRoomRequirement(1, in.AddSubject("Fizika"), 1);
    // Room 1 is class 1's own room and now also a required room; removal is refused and the
    // requirement stays. An unknown room gives false.
    EXPECT_FALSE(in.RemoveRoom(1));
    EXPECT_TRUE(in.HasRoom(1));
    EXPECT_EQ(in.RoomRequirements().size(), 1u);
    EXPECT_FALSE(in.RemoveRoom(77));
}

TEST(InputClasses, UnknownIDsAndIndexesRaiseBeforeAnyChange) {
    TScheduleInput in;
    in.AddLoad(1, 1, 1, 2);
    in.AddLoad(1, 1, 1, 3);
    in.AddLoad(1, 1, 1, 4);
    // Three loads give indexes 0..2. UpdateLoadAt throws and names that range, while RemoveLoadAt
    // only returns false. Dump then shows that nothing changed.
    const std::string before = Dump(in);
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { in.UpdateClass(3, TClassInfo{}); }),
              "UpdateClass: 3 ID-li sinif tapılmadı.");
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { in.UpdateSubject(4, TSubjectInfo{}); }),
              "UpdateSubject: 4 ID-li fənn tapılmadı.");
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { in.UpdateTeacher(5, TTeacherInfo{}); }),
              "UpdateTeacher: 5 ID-li müəllim tapılmadı.");
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { in.UpdateRoom(6, TRoomInfo{}); }),
              "UpdateRoom: 6 ID-li otaq tapılmadı.");
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { in.UpdateLoadAt(5, TLoad{}); }),
              "UpdateLoadAt: 5 indeksi aralıqdan kənardadır (0..2).");
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { in.UpdateLoadAt(-1, TLoad{}); }),
              "UpdateLoadAt: -1 indeksi aralıqdan kənardadır (0..2).");
    EXPECT_FALSE(in.RemoveLoadAt(-1));
    EXPECT_FALSE(in.RemoveLoadAt(3));
    EXPECT_EQ(Dump(in), before);

    TScheduleInput empty;
    // With no loads the range prints as 0..-1.
    EXPECT_EQ(MessageOf<EScheduleInput>([&] { empty.UpdateLoadAt(5, TLoad{}); }),
              "UpdateLoadAt: 5 indeksi aralıqdan kənardadır (0..-1).");
}

// A school of two classes (1 "5a", 2 "6b", rooms 1 and 2 their own), a shared
// room 3 and entries of every kind for both classes.
class InputCascade : public ::testing::Test {
  protected:
    void SetUp() override {
        in.AddSubject("Riyaziyyat");  // 1
        in.AddSubject("Fizika");      // 2
        in.AddTeacher("Əli");         // 1
        in.AddTeacher("Leyla");       // 2
        in.AddClass("5a", DefaultWorkingDays(), 1, 6);
        in.AddClass("6b", DefaultWorkingDays(), 1, 6);
        in.AddRoom("Laboratoriya");  // 3
        in.AddLoad(1, 1, 1, 3);
        in.AddLoad(2, 1, 2, 2);
        in.AddLoad(1, 2, 1, 1);
        in.AddLoad(2, 2, 2, 4);
        // As Dump's SP and RQ entries show, SetSplit takes the subject before the class, and
        // SetRoomRequirement takes class, subject, room. Gaps and unavailabilities take (ID, week,
        // day, hour).
        in.SetSplit(1, 1, 2);
        in.SetSplit(1, 2, 3);
        in.SetRoomRequirement(1, 1, 3);
        in.SetRoomRequirement(2, 1, 1);  // class 2 needs class 1's own room
        in.SetRoomRequirement(2, 2, 3);
        in.AddAllowedGap(1, 0, wdMonday, 1);
        in.AddAllowedGap(2, 0, wdTuesday, 2);
        in.AddAllowedGap(1, 0, wdWednesday, 3);
        in.SetEarlyPreference(1, 1, 1.5);
        in.SetEarlyPreference(2, 2, 2.5);
        in.SetConsecutivePolicy(1, 2, cpPreferSpread);
        in.SetConsecutivePolicy(2, 1, cpForcePaired);
        in.AddTeacherUnavailable(1, 0, wdFriday, 0);
    }
    TScheduleInput in;
};

TEST_F(InputCascade, RemoveClassTakesItsEntriesAndItsOwnRoom) {
    EXPECT_TRUE(in.RemoveClass(1));
    // Removing class 1 drops its loads, split, requirements, gaps, early and consecutive entries
    // and its own room 1. Class 2's requirement for room 1 goes with that room, while the counters
    // stay as they were.
    EXPECT_EQ(
        Dump(in),
        "C2:6b/31/1/6/r2/s0 S1:Riyaziyyat S2:Fizika T1:Əli/0 T2:Leyla/0 R2:6b otağı/1/o2 "
        "R3:Laboratoriya/0/o-1 L2,1,2,2 L2,2,2,4 SP2,1=3 RQ2,2=3 G2@0,1,2 E2,2=2.5 P2,1=3 U1@0,4,0 "
        "next 3,3,3,4");
    const std::string after = Dump(in);
    // A second removal returns false and changes nothing.
    EXPECT_FALSE(in.RemoveClass(1));
    EXPECT_EQ(Dump(in), after);
}

// Both added classes name, as their OwnRoomID, a room they do not own: the shared room 3 and class
// 2's room 2.
TEST_F(InputCascade, RemoveClassKeepsARoomItDoesNotOwn) {
    TClassInfo guest;
    guest.Name = "Qonaq";
    guest.OwnRoomID = 3;  // the shared room
    const std::int32_t onShared = in.AddClass(guest);
    guest.Name = "Qonaq 2";
    guest.OwnRoomID = 2;  // class 2's own room
    const std::int32_t onOther = in.AddClass(guest);
    const std::string before = Dump(in);

    EXPECT_TRUE(in.RemoveClass(onShared));
    EXPECT_TRUE(in.RemoveClass(onOther));
    std::string expected = before;
    expected.erase(expected.find("C3:"), std::string("C3:Qonaq/0/0/0/r3/s0 ").size());
    expected.erase(expected.find("C4:"), std::string("C4:Qonaq 2/0/0/0/r2/s0 ").size());
    // Only the two class records go.
    EXPECT_EQ(Dump(in), expected);
    EXPECT_TRUE(in.HasRoom(3));
    EXPECT_TRUE(in.HasRoom(2));
}

TEST_F(InputCascade, RemoveSubjectAndTeacherCascade) {
    EXPECT_TRUE(in.RemoveSubject(1));
    EXPECT_TRUE(in.RemoveTeacher(1));
    EXPECT_FALSE(in.RemoveTeacher(1));
    // Subject 1 takes its loads, splits, requirements, early preference and policy with it.
    // Teacher 1 takes its remaining load and its unavailability. Gaps are kept per class, so they
    // all stay.
    EXPECT_EQ(Dump(in),
              "C1:5a/31/1/6/r1/s0 C2:6b/31/1/6/r2/s0 S2:Fizika T2:Leyla/0 R1:5a otağı/1/o1 R2:6b "
              "otağı/1/o2 "
              "R3:Laboratoriya/0/o-1 L2,2,2,4 RQ2,2=3 G1@0,0,1 G2@0,1,2 G1@0,2,3 E2,2=2.5 P1,2=2 "
              "next 3,3,3,4");
}

TEST_F(InputCascade, SwapClassIDsReKeysEveryTable) {
    in.AddClass("7c", DefaultWorkingDays(), 2, 5);  // 3: an uninvolved class
    in.AddLoad(1, 1, 3, 5);
    in.SetSplit(2, 3, 2);
    in.RemoveSplit(1, 2);  // only class 1 has a split for subject 1 now
    // Classes 1 and 2 exchange IDs: names move, each class keeps its own room (5a is now ID 2 with
    // room 1) and room owners follow. Every load, split, requirement, gap and preference is
    // re-keyed, while class 3 and its entries are untouched.
    EXPECT_TRUE(in.SwapClassIDs(1, 2));
    EXPECT_EQ(
        Dump(in),
        "C1:6b/31/1/6/r2/s0 C2:5a/31/1/6/r1/s0 C3:7c/31/2/5/r4/s0 S1:Riyaziyyat S2:Fizika T1:Əli/0 "
        "T2:Leyla/0 R1:5a otağı/1/o2 R2:6b otağı/1/o1 R3:Laboratoriya/0/o-1 R4:7c otağı/1/o3 "
        "L1,1,2,3 L2,1,1,2 L1,2,2,1 L2,2,1,4 L1,1,3,5 SP2,1=2 SP3,2=2 RQ1,1=1 RQ1,2=3 RQ2,1=3 "
        "G2@0,0,1 G1@0,1,2 G2@0,2,3 E1,2=2.5 E2,1=1.5 P1,1=3 P2,2=2 U1@0,4,0 next 4,3,3,5");
    // The stored preference records follow their key.
    TEarlyPreference pref;
    ASSERT_TRUE(in.GetEarlyPreference(2, 1, pref));
    EXPECT_EQ(pref.ClassID, 2);
    EXPECT_EQ(in.AllConsecutivePreferences().front().ClassID, 1);

    const std::string after = Dump(in);
    // Swapping an ID with itself succeeds and changes nothing; an unknown ID on either side gives
    // false.
    EXPECT_TRUE(in.SwapClassIDs(1, 1));
    EXPECT_FALSE(in.SwapClassIDs(1, 99));
    EXPECT_FALSE(in.SwapClassIDs(99, 1));
    EXPECT_EQ(Dump(in), after);
}

TEST_F(InputCascade, SwapTeacherIDsReKeysLoadsAndUnavailability) {
    // Names move between IDs 1 and 2, and the loads and the unavailability follow the teacher's
    // new ID.
    EXPECT_TRUE(in.SwapTeacherIDs(1, 2));
    TTeacherInfo t;
    ASSERT_TRUE(in.FindTeacher(1, t));
    EXPECT_EQ(t.Name, "Leyla");
    EXPECT_EQ(t.ID, 1);
    const std::string dump = Dump(in);
    EXPECT_NE(dump.find("L2,1,1,3 L1,1,2,2 L2,2,1,1 L1,2,2,4 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("U2@0,4,0 "), std::string::npos) << dump;
    EXPECT_TRUE(in.SwapTeacherIDs(2, 2));
    EXPECT_FALSE(in.SwapTeacherIDs(2, 7));
    EXPECT_EQ(Dump(in), dump);
}

// Clear empties every table, resets the counters to 1 and returns the options to their defaults,
// HoursPerDay 8 among them.
TEST_F(InputCascade, ClearReturnsToANewInput) {
    in.MutableOptions().HoursPerDay = 5;
    in.Clear();
    EXPECT_EQ(Dump(in), "next 1,1,1,1");
    EXPECT_EQ(in.Options().HoursPerDay, 8);
    EXPECT_EQ(in.AddClass("1a", DefaultWorkingDays(), 1, 4), 1);
}

// -------------------------------------------------------- room requirements

TEST(InputRoomRequirements, ChecksClassThenSubjectThenRoom) {
    TScheduleInput in;
    in.AddClass("5a", DefaultWorkingDays(), 1, 6);  // class 1, room 1
    in.AddSubject("Kimya");                         // subject 1
    struct Case {
        std::int32_t classID, subjectID, roomID;
        const char* message;
    };
    // Failures are reported in the order class, subject, room: a bad class hides a bad subject.
    // Nothing is stored by any failing call.
    const Case failures[] = {
        {9, 8, 7, "SetRoomRequirement: naməlum sinif ID-si 9."},
        {9, 1, -1, "SetRoomRequirement: naməlum sinif ID-si 9."},
        {1, 8, 7, "SetRoomRequirement: naməlum fənn ID-si 8."},
        {1, 8, -1, "SetRoomRequirement: naməlum fənn ID-si 8."},
        {1, 1, 7, "SetRoomRequirement: naməlum otaq ID-si 7."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(MessageOf<EScheduleInput>(
                      [&] { in.SetRoomRequirement(c.classID, c.subjectID, c.roomID); }),
                  c.message);
        EXPECT_TRUE(in.RoomRequirements().empty());
    }
    // Room -1 with a known class and subject is accepted.
    EXPECT_NO_THROW(in.SetRoomRequirement(1, 1, -1));
    const std::int32_t lab = in.AddRoom("Lab");
    in.SetRoomRequirement(1, 1, lab);
    std::int32_t room = -1;
    ASSERT_TRUE(in.GetRoomRequirement(1, 1, room));
    EXPECT_EQ(room, lab);
    EXPECT_EQ(in.ResolveRoom(1, 1), lab);
    // Setting -1 removes the requirement, so ResolveRoom falls back to the class's own room.
    in.SetRoomRequirement(1, 1, -1);
    EXPECT_FALSE(in.GetRoomRequirement(1, 1, room));
    EXPECT_EQ(in.ResolveRoom(1, 1), 1);   // back to the class's own room
    EXPECT_EQ(in.ResolveRoom(5, 1), -1);  // unknown class
}

// ---------------------------------------------------------- derived values

TEST(InputQueries, SubjectMaxPerDaySpreadsTheHoursOverWorkingDays) {
    TScheduleInput in;
    in.AddClass("5a", DefaultWorkingDays(), 1, 6);  // 1
    in.AddClass("bos", TWeekDays{}, 1, 6);          // 2
    in.AddLoad(1, 1, 1, 4);
    in.AddLoad(2, 1, 1, 3);  // subject 1: 7 hours
    in.AddLoad(1, 2, 1, 3);
    in.AddLoad(2, 2, 1, 3);
    in.SetSplit(2, 1, 2);  // subject 2: two groups of 3 hours
    in.AddLoad(1, 3, 1, 11);
    in.AddLoad(1, 1, 2, 9);
    // For class 1, subject 1's 7 hours over 5 days give 2, and 11 hours give 3. Subject 2's 6
    // hours in two groups count as 3 a group and give 1. Class 2's 9 hours do not enter class 1's
    // figures.
    EXPECT_EQ(in.SubjectMaxPerDay(1, 1), 2);
    EXPECT_EQ(in.SubjectMaxPerDay(1, 2), 1);
    EXPECT_EQ(in.SubjectMaxPerDay(1, 3), 3);
    EXPECT_EQ(in.SubjectMaxPerDay(1, 4), 1);  // no loads
    EXPECT_EQ(in.SubjectMaxPerDay(2, 1), 1);  // no working day
    EXPECT_EQ(in.SubjectMaxPerDay(7, 1), 1);  // unknown class
}

TEST(InputQueries, DefaultsOfAbsentEntriesAndWorkingDayUnion) {
    TScheduleInput in;
    // With no class, or only classes that work no day, the union reads 31. Otherwise it is the OR
    // of the classes' bits.
    EXPECT_EQ(in.UnionWorkingDays().Bits, 31);
    in.AddClass("bos", TWeekDays{}, 1, 6);
    EXPECT_EQ(in.UnionWorkingDays().Bits, 31);
    in.AddClass("sb", TWeekDays::FromBits(0b1100000), 1, 6);
    in.AddClass("be", TWeekDays::FromBits(0b0000001), 1, 6);
    EXPECT_EQ(in.UnionWorkingDays().Bits, 0b1100001);
    // Absent entries read as one group and no consecutive policy.
    EXPECT_EQ(in.GetSplit(3, 4), 1);
    EXPECT_EQ(in.GetConsecutivePolicy(3, 4), cpNoPreference);
}

TEST(InputQueries, RemovingAGapOrUnavailabilityRemovesEveryCopy) {
    TScheduleInput in;
    in.AddAllowedGap(1, 0, wdMonday, 2);
    in.AddAllowedGap(2, 0, wdMonday, 2);
    in.AddAllowedGap(1, 0, wdMonday, 2);
    in.AddAllowedGap(1, 0, wdMonday, 3);
    const TSlotKey slot = TSlotKey::Make(0, wdMonday, 2);
    EXPECT_TRUE(in.IsAllowedGap(1, slot));
    // Both copies of class 1's Monday hour-2 gap go. Class 2's entry for the same slot and class
    // 1's hour-3 gap stay.
    in.RemoveAllowedGap(1, slot);
    EXPECT_FALSE(in.IsAllowedGap(1, slot));
    EXPECT_EQ(Dump(in), "G2@0,0,2 G1@0,0,3 next 1,1,1,1");

    in.AddTeacherUnavailable(4, 1, wdSunday, 0);
    in.AddTeacherUnavailable(4, 1, wdSunday, 0);
    EXPECT_TRUE(in.IsTeacherUnavailable(4, TSlotKey::Make(1, wdSunday, 0)));
    // Both copies of the duplicate unavailability go.
    in.RemoveTeacherUnavailable(4, TSlotKey::Make(1, wdSunday, 0));
    EXPECT_TRUE(in.AllTeacherUnavailabilities().empty());
}

}  // namespace
}  // namespace korvane
