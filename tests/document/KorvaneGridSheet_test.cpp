/*
 * Tests the timetable grid sheet: mapping class, day and hour to cell rectangles and back, lesson
 * start times, and rebuilding lesson cards from a schedule. The rebuild tests cover the class or
 * teacher view, entity and shift filters, sorting, relayout, hit tests and the stream format.
 * TSmallSchool builds a scheduling input plus a schedule, and its Sheet() runs RebuildFromResult
 * on a new sheet. ExpectCards checks each resulting card's texts and slot, and checks that its
 * bounds equal CellRect for its entity's column. Geometry cases assume the default style: a
 * 100-wide side band, a 40-high header band and 140 × 75 cells.
 */
#include "document/KorvaneGridSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/document/StreamBytes.h"

namespace korvane {
namespace {

using test::Written;

// ---------------------------------------------------------------- geometry

// Five working days, 6 hours a day, 3 classes, the default style.
std::unique_ptr<TKorvane_GridSheet> ThreeClassSheet(bool transposed) {
    // Only the number of IDs matters for geometry here: three columns (or rows when transposed)
    // and, by default, Monday to Friday.
    auto sheet = std::make_unique<TKorvane_GridSheet>();
    sheet->SetHoursPerDay(6);
    sheet->SetClassOrder({11, 12, 13});
    sheet->SetTransposed(transposed);
    return sheet;
}

TEST(KorvaneGridSheetGeometry, ContentSizeCoversBandsAndCells) {
    // Classes run across and day-hours down: 100 + 3 × 140 = 520 wide, and 5 days × 6 hours = 30
    // rows, so 40 + 30 × 75 = 2290 high.
    EXPECT_EQ(ThreeClassSheet(false)->ContentSize(), (TSize{520, 2290}));
    // Transposed, the 30 day-hour slots run across (100 + 30 × 140 = 4300) and the three classes
    // run down (40 + 3 × 75 = 265).
    EXPECT_EQ(ThreeClassSheet(true)->ContentSize(), (TSize{4300, 265}));
}

TEST(KorvaneGridSheetGeometry, CellRectPlacesEntitiesOnColumnsOrRows) {
    struct TCase {
        bool Transposed;
        std::int32_t ClassIdx;
        TWeekDay Day;
        std::int32_t Hour;
        TRect Expected;
    };
    // Worked case: class 2, Tuesday, hour 1 gives x = 100 + 2 × 140 = 380 and row 1 × 6 + 1 = 7,
    // so y = 40 + 7 × 75 = 565. Transposed, the same slot is column 7 (x = 1080) and row 2 (y =
    // 190). A negative class, a non-working day or an hour outside 0..5 gives an empty rect.
    const TCase cases[] = {
        {false, 0, wdMonday, 0, {100, 40, 240, 115}},
        {false, 2, wdTuesday, 1, {380, 565, 520, 640}},
        {false, 1, wdFriday, 5, {240, 2215, 380, 2290}},
        {false, 5, wdMonday, 0, {800, 40, 940, 115}},  // not compared with the entity count
        {true, 2, wdTuesday, 1, {1080, 190, 1220, 265}},
        {true, 0, wdFriday, 5, {4160, 40, 4300, 115}},
        {false, -1, wdMonday, 0, {}},
        {false, 0, wdSaturday, 0, {}},
        {true, 0, wdSunday, 0, {}},
        {false, 0, wdMonday, 6, {}},
        {false, 0, wdMonday, -1, {}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ThreeClassSheet(c.Transposed)->CellRect(c.ClassIdx, c.Day, c.Hour), c.Expected)
            << "transposed " << c.Transposed << " class " << c.ClassIdx << " day " << int(c.Day)
            << " hour " << c.Hour;
    }
}

TEST(KorvaneGridSheetGeometry, CellAtFindsTheCellOrNothing) {
    struct TCase {
        bool Transposed;
        TPoint Pt;
        bool Found;
        std::int32_t ClassIdx;
        TWeekDay Day;
        std::int32_t Hour;
    };
    // Cell edges are inclusive on the left and top and exclusive on the right and bottom: (519,
    // 2289) is still the last cell, while x = 520 or y = 2290 hits nothing. On a miss the outputs
    // become -1, wdMonday, -1.
    const TCase cases[] = {
        {false, {100 + 140 * 2 + 1, 40 + 75 * 7 + 1}, true, 2, wdTuesday, 1},
        {false, {100, 40}, true, 0, wdMonday, 0},
        {false, {519, 2289}, true, 2, wdFriday, 5},
        {true, {100 + 140 * 7 + 1, 40 + 75 * 2 + 1}, true, 2, wdTuesday, 1},
        {false, {99, 500}, false, -1, wdMonday, -1},    // side band
        {false, {300, 39}, false, -1, wdMonday, -1},    // header band
        {false, {520, 100}, false, -1, wdMonday, -1},   // past the last class
        {false, {300, 2290}, false, -1, wdMonday, -1},  // past Friday: no sixth working day
        {true, {4300, 100}, false, -1, wdMonday, -1},
        {true, {200, 265}, false, -1, wdMonday, -1},
    };
    for (const TCase& c : cases) {
        // The outputs start at values no case expects, so each case proves that CellAt writes all
        // three, whether it finds a cell or not.
        std::int32_t classIdx = 99;
        TWeekDay day = wdSunday;
        std::int32_t hour = 99;
        const bool found = ThreeClassSheet(c.Transposed)->CellAt(c.Pt, classIdx, day, hour);
        EXPECT_EQ(found, c.Found) << c.Pt.X << "," << c.Pt.Y;
        EXPECT_EQ(classIdx, c.ClassIdx) << c.Pt.X << "," << c.Pt.Y;
        EXPECT_EQ(day, c.Day) << c.Pt.X << "," << c.Pt.Y;
        EXPECT_EQ(hour, c.Hour) << c.Pt.X << "," << c.Pt.Y;
    }
}

TEST(KorvaneGridSheetGeometry, CellAtRefusesDegenerateSizes) {
    // Each pass breaks one dimension: zero cell width, negative cell height or zero hours per day.
    // CellAt must return false and still reset the outputs.
    for (int which = 0; which < 3; ++which) {
        auto sheet = ThreeClassSheet(false);
        TKorvane_GridStyle style;
        if (which == 0) style.CellWidth = 0;
        if (which == 1) style.CellHeight = -5;
        sheet->SetStyle(style);
        if (which == 2) sheet->SetHoursPerDay(0);
        std::int32_t classIdx = 0;
        TWeekDay day = wdFriday;
        std::int32_t hour = 0;
        EXPECT_FALSE(sheet->CellAt({150, 60}, classIdx, day, hour)) << which;
        EXPECT_EQ(classIdx, -1);
        EXPECT_EQ(day, wdMonday);
        EXPECT_EQ(hour, -1);
    }
}

TEST(KorvaneGridSheetGeometry, WorkingDaysSkipGapsInTheWeek) {
    auto sheet = ThreeClassSheet(false);
    TWeekDays days;
    days.Include(wdMonday);
    days.Include(wdWednesday);
    days.Include(wdSaturday);
    // Rows follow each working day's rank, not its weekday number. With Monday, Wednesday and
    // Saturday, Saturday ranks third, so it gets rows 12..13, Tuesday has no rows, and row 7 is
    // Wednesday's hour 1.
    sheet->SetWorkingDays(days);
    EXPECT_EQ(sheet->CellRect(0, wdSaturday, 0), (TRect{100, 40 + 75 * 12, 240, 40 + 75 * 13}));
    EXPECT_TRUE(sheet->CellRect(0, wdTuesday, 0).IsEmpty());
    std::int32_t classIdx = -1;
    TWeekDay day = wdMonday;
    std::int32_t hour = -1;
    ASSERT_TRUE(sheet->CellAt({101, 40 + 75 * 7 + 1}, classIdx, day, hour));
    EXPECT_EQ(day, wdWednesday);
    EXPECT_EQ(hour, 1);
}

TEST(KorvaneGridSheetGeometry, ShiftHoursKeepThreeEntries) {
    TKorvane_GridSheet sheet;
    // Only indices 0 to 2 are stored. Setting index 3 or -1 is ignored, and reading them gives 0.
    sheet.SetShiftHours(0, 4);
    sheet.SetShiftHours(2, 3);
    sheet.SetShiftHours(3, 9);
    sheet.SetShiftHours(-1, 9);
    EXPECT_EQ(sheet.GetShiftHours(0), 4);
    EXPECT_EQ(sheet.GetShiftHours(1), 0);
    EXPECT_EQ(sheet.GetShiftHours(2), 3);
    EXPECT_EQ(sheet.GetShiftHours(3), 0);
    EXPECT_EQ(sheet.GetShiftHours(-1), 0);
}

TEST(KorvaneGridSheetTimes, LessonStartTimesAddLessonsAndBreaks) {
    struct TCase {
        std::int32_t Start;
        std::vector<std::int32_t> Breaks;
        std::int32_t Lesson;
        const char* Text;
    };
    // The expected times fit 45-minute lessons, where the gap after lesson i is Breaks[i], or 5
    // minutes once the list runs out. For example, {20, 0, 15} and lesson 3 gives 480 + 45 + 20 +
    // 45 + 0 + 45 + 15 = 650, which is 10:50. Likewise 1410 + 50 = 1460 wraps by 1440 to 00:20.
    const TCase cases[] = {
        {480, {}, 0, "08:00"},
        {480, {}, 2, "09:40"},
        {480, {10}, 0, "08:00"},
        {480, {10}, 1, "08:55"},
        {480, {10}, 2, "09:45"},
        {480, {20, 0, 15}, 3, "10:50"},
        {23 * 60 + 30, {}, 1, "00:20"},  // past midnight the hours wrap
        {5, {}, 0, "00:05"},
    };
    for (const TCase& c : cases) {
        TKorvane_GridSheet sheet;
        sheet.SetStartTimeMinutes(c.Start);
        sheet.SetBreakDurations(c.Breaks);
        EXPECT_EQ(sheet.LessonStartTime(c.Lesson).toStdString(), c.Text)
            << c.Start << " lesson " << c.Lesson;
    }
}

// ---------------------------------------------------------------- rebuilding

// Three classes (own rooms 1 to 3), three subjects, three teachers and a lab (room 4).
struct TSmallSchool {
    TScheduleInput Input;
    std::vector<TAtomLesson> Atoms;
    std::unique_ptr<TSchedule> Schedule;

    TSmallSchool() {
        TSolverOptions options;
        options.HoursPerDay = 6;
        options.RecomputeHoursPerDay();
        options.Form = ftAltUstWeek;
        Input.SetOptions(options);
        for (const char* name : {"5A", "5B", "6A"})
            Input.AddClass(name, DefaultWorkingDays(), 1, 6);
        for (const char* name : {"Math", "Art", "Bio"}) Input.AddSubject(name);
        for (const char* name : {"Ann", "Bob", "Cem"}) Input.AddTeacher(name);
        Input.AddRoom("Lab");
        // TSchedule takes the week count, then the hours per day, as the (2, 8) case further down
        // states.
        Schedule = std::make_unique<TSchedule>(2, 6);
    }

    // Appends an atom and places it unless week is negative.
    const TAtomLesson& Lesson(std::int32_t classID, std::int32_t subjectID,
                              std::vector<std::int32_t> teachers, std::int32_t roomID,
                              std::int32_t week, TWeekDay day, std::int32_t hour) {
        TAtomLesson atom;
        // AtomID equals the atom's index in Atoms, so tests can name atoms by the order Standard()
        // adds them.
        atom.AtomID = static_cast<std::int32_t>(Atoms.size());
        atom.ClassID = classID;
        atom.SubjectID = subjectID;
        for (std::size_t g = 0; g < teachers.size(); ++g)
            atom.Groups.push_back({static_cast<std::int32_t>(g), teachers[g]});
        atom.RoomID = roomID;
        Atoms.push_back(atom);
        // An unplaced atom still sits in Atoms, so the rebuild must skip atoms that have no slot.
        if (week >= 0) Schedule->Place(atom, TSlotKey::Make(week, day, hour));
        // The returned reference points into Atoms and stays valid only until the next push_back.
        return Atoms.back();
    }

    void Standard() {
        // In the class view, week 0 yields four cards. Atom 4 has no column for class 42, atom 5
        // has no slot, and atom 6 belongs to week 1.
        Lesson(1, 1, {1}, 1, 0, wdMonday, 0);         // 0: own class room, no room text
        Lesson(2, 3, {2}, 4, 0, wdTuesday, 1);        // 1: in the lab
        Lesson(1, 2, {1, 3}, -1, 0, wdWednesday, 2);  // 2: split between Ann and Cem
        Lesson(3, 99, {77}, -1, 0, wdThursday, 3);    // 3: unknown subject and teacher
        Lesson(42, 1, {2}, -1, 0, wdFriday, 0);       // 4: unknown class
        Lesson(2, 1, {2}, -1, -1, wdMonday, 0);       // 5: not placed
        Lesson(3, 1, {3}, -1, 1, wdMonday, 0);        // 6: second week
    }

    std::unique_ptr<TKorvane_GridSheet> Sheet(TGridPerspective perspective,
                                              std::vector<std::int32_t> filter = {},
                                              std::int32_t shiftFilter = 0,
                                              std::int32_t week = 0) const {
        auto sheet = std::make_unique<TKorvane_GridSheet>();
        // gsByID orders the entity columns by ascending ID.
        sheet->RebuildFromResult(Input, Schedule.get(), Atoms, week, perspective, filter, gsByID,
                                 shiftFilter);
        return sheet;
    }
};

struct TCardView {
    std::int32_t AtomID;
    std::int32_t EntityID;
    TSlotKey Slot;
    QString Subject;
    QStringList Lines;
    QString Room;
};

void ExpectCards(const TKorvane_GridSheet& sheet, const std::vector<TCardView>& expected) {
    // Cards are compared by position: the rebuild adds them in atom order and, in the teacher
    // view, then in group order.
    ASSERT_EQ(sheet.AtomCards().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TKorvane_AtomCard& card = *sheet.AtomCards()[i];
        const TCardView& e = expected[i];
        SCOPED_TRACE(testing::Message() << "card " << i << " atom " << e.AtomID);
        EXPECT_EQ(card.AtomID(), e.AtomID);
        EXPECT_EQ(card.EntityID(), e.EntityID);
        EXPECT_EQ(card.Slot(), e.Slot);
        EXPECT_EQ(card.SubjectText(), e.Subject);
        EXPECT_EQ(card.TeacherTexts(), e.Lines);
        EXPECT_EQ(card.RoomText(), e.Room);
        EXPECT_TRUE(card.Visible());
        // The column comes from EntityID, not ClassID. In the teacher view this places a card
        // under its teacher.
        const auto column =
            std::find(sheet.ClassOrder().begin(), sheet.ClassOrder().end(), e.EntityID);
        ASSERT_NE(column, sheet.ClassOrder().end());
        EXPECT_EQ(card.Bounds(),
                  sheet.CellRect(static_cast<std::int32_t>(column - sheet.ClassOrder().begin()),
                                 e.Slot.Day, e.Slot.Hour));
    }
}

TEST(KorvaneGridSheetRebuild, ClassSheetShowsOneCardPerLessonOfTheWeek) {
    TSmallSchool school;
    school.Standard();
    const auto sheet = school.Sheet(gpClass);
    EXPECT_EQ(sheet->ClassOrder(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(sheet->ClassNames(), (QStringList{"5A", "5B", "6A"}));
    EXPECT_EQ(sheet->HoursPerDay(), 6);
    EXPECT_EQ(sheet->HourOffset(), 0);
    EXPECT_EQ(sheet->Perspective(), gpClass);
    // Atom 3's subject 99 and teacher 77 are unknown to the input, so both texts become "?".
    ExpectCards(*sheet, {
                            {0, 1, TSlotKey::Make(0, wdMonday, 0), "Math", {"Ann"}, ""},
                            {1, 2, TSlotKey::Make(0, wdTuesday, 1), "Bio", {"Bob"}, "Lab"},
                            {2, 1, TSlotKey::Make(0, wdWednesday, 2), "Art", {"Ann", "Cem"}, ""},
                            {3, 3, TSlotKey::Make(0, wdThursday, 3), "?", {"?"}, ""},
                        });
    const TKorvane_AtomCard& lab = *sheet->AtomCards()[1];
    EXPECT_EQ(lab.Bounds(), (TRect{240, 565, 380, 640}));
    EXPECT_EQ(lab.ClassID(), 2);
    EXPECT_EQ(lab.SubjectID(), 3);
    EXPECT_EQ(lab.BackgroundColor(), PaletteColor(3));
    // The colour is picked by subject ID even when the subject is unknown.
    EXPECT_EQ(sheet->AtomCards()[3]->BackgroundColor(), PaletteColor(99));
}

TEST(KorvaneGridSheetRebuild, OtherWeeksShowTheirOwnLessons) {
    TSmallSchool school;
    school.Standard();
    // Week index 1 keeps only atom 6, the one placed in the second week.
    const auto sheet = school.Sheet(gpClass, {}, 0, 1);
    EXPECT_EQ(sheet->WeekIndex(), 1);
    ExpectCards(*sheet, {{6, 3, TSlotKey::Make(1, wdMonday, 0), "Math", {"Cem"}, ""}});
}

TEST(KorvaneGridSheetRebuild, TeacherSheetShowsOneCardPerGroupTeacher) {
    TSmallSchool school;
    school.Standard();
    const auto sheet = school.Sheet(gpTeacher);
    EXPECT_EQ(sheet->Perspective(), gpTeacher);
    EXPECT_EQ(sheet->ClassOrder(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(sheet->ClassNames(), (QStringList{"Ann", "Bob", "Cem"}));
    // Split atom 2 gives one card for Ann (1) and one for Cem (3). Atom 4's unknown class shows
    // "?" under Bob. Atom 3 has no card because teacher 77 has no column.
    ExpectCards(*sheet, {
                            {0, 1, TSlotKey::Make(0, wdMonday, 0), "Math", {"5A"}, ""},
                            {1, 2, TSlotKey::Make(0, wdTuesday, 1), "Bio", {"5B"}, "Lab"},
                            {2, 1, TSlotKey::Make(0, wdWednesday, 2), "Art", {"5A"}, ""},
                            {2, 3, TSlotKey::Make(0, wdWednesday, 2), "Art", {"5A"}, ""},
                            {4, 2, TSlotKey::Make(0, wdFriday, 0), "Math", {"?"}, ""},
                        });
    // Both cards of the split lesson keep the lesson's class.
    EXPECT_EQ(sheet->AtomCards()[3]->ClassID(), 1);
}

TEST(KorvaneGridSheetRebuild, FilterKeepsTheListedEntitiesOnly) {
    TSmallSchool school;
    school.Standard();
    const auto classes = school.Sheet(gpClass, {2});
    EXPECT_EQ(classes->ClassOrder(), (std::vector<std::int32_t>{2}));
    ExpectCards(*classes, {{1, 2, TSlotKey::Make(0, wdTuesday, 1), "Bio", {"Bob"}, "Lab"}});
    // One column remains: 100 + 1 × 140 = 240.
    EXPECT_EQ(classes->ContentSize().cx, 240);

    // ID 55 matches no teacher and is dropped without error.
    const auto teachers = school.Sheet(gpTeacher, {3, 55});
    EXPECT_EQ(teachers->ClassOrder(), (std::vector<std::int32_t>{3}));
    ExpectCards(*teachers, {{2, 3, TSlotKey::Make(0, wdWednesday, 2), "Art", {"5A"}, ""}});
}

TEST(KorvaneGridSheetRebuild, HiddenRoomsGiveNoRoomText) {
    TSmallSchool school;
    school.Standard();
    TKorvane_GridSheet sheet;
    TKorvane_GridStyle style;
    // With rooms hidden, even the lab lesson gets an empty room text.
    style.ShowRoom = false;
    sheet.SetStyle(style);
    sheet.RebuildFromResult(school.Input, school.Schedule.get(), school.Atoms, 0, gpClass, {},
                            gsByID, 0);
    ASSERT_EQ(sheet.AtomCards().size(), 4u);
    EXPECT_EQ(sheet.AtomCards()[1]->RoomText(), QString());
}

TEST(KorvaneGridSheetRebuild, WithoutScheduleOnlyTheEntitiesRemain) {
    TSmallSchool school;
    school.Standard();
    auto sheet = school.Sheet(gpClass);
    ASSERT_FALSE(sheet->AtomCards().empty());
    // A null schedule clears the cards but still rebuilds the entity columns for the new
    // perspective.
    sheet->RebuildFromResult(school.Input, nullptr, school.Atoms, 0, gpTeacher, {}, gsByID, 0);
    EXPECT_TRUE(sheet->AtomCards().empty());
    EXPECT_EQ(sheet->ClassNames(), (QStringList{"Ann", "Bob", "Cem"}));
}

TEST(KorvaneGridSheetRebuild, PositionsAreDecodedWithTheSchedulesOwnDimensions) {
    // The input was replaced after the run: it has 6 hours a day and one week, the
    // schedule 8 hours and two weeks.
    TSmallSchool school;
    school.Schedule = std::make_unique<TSchedule>(2, 8);
    school.Lesson(1, 1, {1}, -1, 0, wdTuesday, 3);
    school.Lesson(2, 1, {2}, -1, 1, wdMonday, 2);
    school.Lesson(3, 1, {3}, -1, 0, wdMonday, 7);  // past the rows the input shows
    TSolverOptions options = school.Input.Options();
    options.Form = ftSingleWeek;
    school.Input.SetOptions(options);

    // Slots are decoded with the schedule's 8 hours. The hour-7 card keeps its slot but gets empty
    // bounds, because the sheet shows only 6 rows. The week-1 card is still found although the
    // input is now single-week.
    const auto week0 = school.Sheet(gpClass);
    ASSERT_EQ(week0->AtomCards().size(), 2u);
    EXPECT_EQ(week0->AtomCards()[0]->Slot(), TSlotKey::Make(0, wdTuesday, 3));
    EXPECT_EQ(week0->AtomCards()[0]->Bounds(), week0->CellRect(0, wdTuesday, 3));
    EXPECT_EQ(week0->AtomCards()[1]->Slot(), TSlotKey::Make(0, wdMonday, 7));
    EXPECT_TRUE(week0->AtomCards()[1]->Bounds().IsEmpty());
    const auto week1 = school.Sheet(gpClass, {}, 0, 1);
    ASSERT_EQ(week1->AtomCards().size(), 1u);
    EXPECT_EQ(week1->AtomCards()[0]->Slot(), TSlotKey::Make(1, wdMonday, 2));
}

TEST(KorvaneGridSheetRebuild, ShiftFilterShowsOneShiftsClassesAndHours) {
    TSmallSchool school;
    TSolverOptions options = school.Input.Options();
    options.ShiftCount = 2;
    // Recomputing sums the shift hours, 4 + 3 = 7, which the out-of-range shift case below shows
    // as HoursPerDay.
    options.ShiftHours = {4, 3, 0};
    options.RecomputeHoursPerDay();
    school.Input.SetOptions(options);
    school.Schedule = std::make_unique<TSchedule>(1, 7);
    for (std::int32_t id : {1, 2, 3}) {
        TClassInfo info;
        school.Input.FindClass(id, info);
        // Class 1 belongs to the first shift, and classes 2 and 3 to the second.
        info.Shift = id == 1 ? 1 : 2;
        school.Input.UpdateClass(id, info);
    }
    school.Lesson(2, 1, {1}, -1, 0, wdTuesday, 5);  // second shift, row 1 of Tuesday
    school.Lesson(2, 2, {2}, -1, 0, wdMonday, 2);   // first-shift hour: no card
    school.Lesson(3, 3, {2}, -1, 0, wdWednesday, 4);
    school.Lesson(1, 3, {3}, -1, 0, wdMonday, 1);  // class of the first shift

    const auto sheet = school.Sheet(gpClass, {}, 2);
    EXPECT_EQ(sheet->ShiftFilter(), 2);
    // Shift 2 starts after shift 1's 4 hours and spans its own 3.
    EXPECT_EQ(sheet->HourOffset(), 4);
    EXPECT_EQ(sheet->HoursPerDay(), 3);
    EXPECT_EQ(sheet->ClassOrder(), (std::vector<std::int32_t>{2, 3}));
    ASSERT_EQ(sheet->AtomCards().size(), 2u);
    EXPECT_EQ(sheet->AtomCards()[0]->Slot(), TSlotKey::Make(0, wdTuesday, 5));
    // Rows count from the offset: Tuesday's rank 1 × 3 + (5 − 4) = 4, so y = 340. Class 3's
    // Wednesday hour 4 lands in row 2 × 3 + 0 = 6 of column 1, so x = 240.
    EXPECT_EQ(sheet->AtomCards()[0]->Bounds(), (TRect{100, 40 + 75 * 4, 240, 40 + 75 * 5}));
    EXPECT_EQ(sheet->AtomCards()[1]->Bounds(), (TRect{240, 40 + 75 * 6, 380, 40 + 75 * 7}));
    std::int32_t classIdx = -1;
    TWeekDay day = wdMonday;
    std::int32_t hour = -1;
    // CellAt reports the absolute hour: row 4 is Tuesday, and 4 + 1 = 5.
    ASSERT_TRUE(sheet->CellAt({101, 40 + 75 * 4 + 1}, classIdx, day, hour));
    EXPECT_EQ(day, wdTuesday);
    EXPECT_EQ(hour, 5);
    // Hour 2 lies before the offset, so it has no cell on this sheet.
    EXPECT_TRUE(sheet->CellRect(0, wdMonday, 2).IsEmpty());

    // Teachers are not filtered by shift, their lessons are.
    const auto teachers = school.Sheet(gpTeacher, {}, 2);
    EXPECT_EQ(teachers->ClassOrder().size(), 3u);
    // Only the lessons at hours 4 and 5 fall inside shift 2.
    EXPECT_EQ(teachers->AtomCards().size(), 2u);

    // A shift the options do not have shows the whole day.
    const auto beyond = school.Sheet(gpClass, {}, 3);
    EXPECT_EQ(beyond->HourOffset(), 0);
    EXPECT_EQ(beyond->HoursPerDay(), 7);
    EXPECT_EQ(beyond->ClassOrder().size(), 0u) << "no class belongs to shift 3";
}

TEST(KorvaneGridSheetRebuild, SortByNameIgnoresAsciiCaseOnlyAndBreaksTiesByID) {
    TScheduleInput input;
    for (const char* name : {"beta", "Alpha", "alpha", "a10", "a9"}) {
        input.AddClass(name, DefaultWorkingDays(), 1, 6);
        input.AddTeacher(name);
    }
    for (const TGridPerspective perspective : {gpClass, gpTeacher}) {
        TKorvane_GridSheet sheet;
        sheet.RebuildFromResult(input, nullptr, {}, 0, perspective, {}, gsByName, 0);
        // Comparison is by character after ASCII case folding, so "a10" comes before "a9" ('1' <
        // '9'). "Alpha" (2) and "alpha" (3) tie, and their IDs decide the order.
        EXPECT_EQ(sheet.ClassOrder(), (std::vector<std::int32_t>{4, 5, 2, 3, 1}))
            << int(perspective);
        EXPECT_EQ(sheet.ClassNames(), (QStringList{"a10", "a9", "Alpha", "alpha", "beta"}));
        sheet.RebuildFromResult(input, nullptr, {}, 0, perspective, {}, gsByID, 0);
        EXPECT_EQ(sheet.ClassOrder(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}))
            << int(perspective);
    }
}

// ---------------------------------------------------------------- layout and hit tests

TEST(KorvaneGridSheetLayout, RelayoutKeepsTeacherCardsInTheirOwnColumns) {
    TSmallSchool school;
    school.Standard();
    auto sheet = school.Sheet(gpTeacher);
    TKorvane_GridStyle style;
    style.CellWidth = 90;
    style.CellHeight = 50;
    style.SidebarWidth = 60;
    // Only width, height and side band change. The header band stays 40 high.
    sheet->SetStyle(style);
    for (const auto& card : sheet->AtomCards())
        if (card->AtomID() == 2) card->SetSlot(TSlotKey::Make(0, wdFriday, 4));
    sheet->RelayoutCards();
    ExpectCards(*sheet, {
                            {0, 1, TSlotKey::Make(0, wdMonday, 0), "Math", {"5A"}, ""},
                            {1, 2, TSlotKey::Make(0, wdTuesday, 1), "Bio", {"5B"}, "Lab"},
                            {2, 1, TSlotKey::Make(0, wdFriday, 4), "Art", {"5A"}, ""},
                            {2, 3, TSlotKey::Make(0, wdFriday, 4), "Art", {"5A"}, ""},
                            {4, 2, TSlotKey::Make(0, wdFriday, 0), "Math", {"?"}, ""},
                        });
    // Teacher 3 is column 2: x = 60 + 2 × 90 = 240. Friday hour 4 is row 4 × 6 + 4 = 28: y = 40 +
    // 28 × 50.
    EXPECT_EQ(sheet->AtomCards()[3]->Bounds(), (TRect{240, 40 + 50 * 28, 330, 40 + 50 * 29}));
}

TEST(KorvaneGridSheetLayout, CardsWithoutAColumnKeepTheirBounds) {
    TKorvane_GridSheet sheet;
    sheet.SetClassOrder({5});
    auto& lost = sheet.AddCard(std::make_unique<TKorvane_AtomCard>());
    // Class 6 is not in ClassOrder, so RelayoutCards leaves this card's bounds as set.
    lost.SetClassID(6);
    lost.SetBounds({1, 2, 3, 4});
    auto& known = sheet.AddCard(std::make_unique<TKorvane_AtomCard>());
    known.SetClassID(5);
    known.SetSlot(TSlotKey::Make(0, wdMonday, 1));
    sheet.RelayoutCards();
    EXPECT_EQ(lost.Bounds(), (TRect{1, 2, 3, 4}));
    // Monday hour 1 is row 1: y from 40 + 75 = 115 to 190.
    EXPECT_EQ(known.Bounds(), (TRect{100, 115, 240, 190}));
}

TEST(KorvaneGridSheetLayout, CardAtPrefersTheLastCardDrawn) {
    TKorvane_GridSheet sheet;
    auto& first = sheet.AddCard(std::make_unique<TKorvane_AtomCard>());
    first.SetAtomID(3);
    first.SetBounds({0, 0, 100, 100});
    auto& second = sheet.AddCard(std::make_unique<TKorvane_AtomCard>());
    second.SetAtomID(3);
    second.SetBounds({50, 50, 150, 150});
    auto& hidden = sheet.AddCard(std::make_unique<TKorvane_AtomCard>());
    hidden.SetAtomID(4);
    hidden.SetBounds({0, 0, 150, 150});
    hidden.SetVisible(false);

    // Where cards overlap, the one added later wins. Hidden cards are skipped, so (140, 10),
    // covered only by the hidden card, finds nothing. FindCardByAtomID returns the first match and
    // does include hidden cards.
    EXPECT_EQ(sheet.CardAt({60, 60}), &second);
    EXPECT_EQ(sheet.CardAt({10, 10}), &first);
    EXPECT_EQ(sheet.CardAt({140, 10}), nullptr);
    EXPECT_EQ(sheet.FindCardByAtomID(3), &first);
    EXPECT_EQ(sheet.FindCardByAtomID(4), &hidden);
    EXPECT_EQ(sheet.FindCardByAtomID(5), nullptr);
}

// ---------------------------------------------------------------- stream

TEST(KorvaneGridSheetStream, EmptySheetIsWrittenAsTheFormatDescribes) {
    TKorvane_GridSheet sheet;
    QByteArray style;
    TKorvaneValueWriter styleWriter(style);
    // The style bytes come from WriteGridStyle itself, so this test pins only the sheet's own
    // fields around them.
    WriteGridStyle(styleWriter, TKorvane_GridStyle::Default());
    const QByteArray expected = QByteArray::fromHex(
                                    "0202"                              // header: type 2
                                    "00000000000000000000000000000000"  // Bounds
                                    "09"
                                    "0200"
                                    "1200000000"  // Name
                                    "0200"        // WeekIndex
                                    "0208"        // HoursPerDay
                                    "1f"          // Monday to Friday
                                    "0200"        // no entity IDs
                                    "0200") +     // no entity names
                                style +
                                QByteArray::fromHex("0200");  // no cards
    // Comparing hex strings makes a mismatch print readable bytes.
    EXPECT_EQ(Written(sheet).toHex(), expected.toHex());
}

TEST(KorvaneGridSheetStream, RoundTripKeepsStoredValuesAndDropsTheRest) {
    TSmallSchool school;
    school.Standard();
    auto written = school.Sheet(gpTeacher);
    // A non-ASCII name checks that text survives the round trip.
    written->SetName(QStringLiteral("Həftə 1"));
    written->SetWeekIndex(1);
    TWeekDays days = DefaultWorkingDays();
    days.Include(wdSaturday);
    written->SetWorkingDays(days);
    TKorvane_GridStyle style;
    style.CellWidth = 120;
    style.CardFontName = QStringLiteral("Noto Sans");
    written->SetStyle(style);
    written->SetTransposed(true);
    written->SetStartTimeMinutes(510);
    written->SetBreakDurations({10, 20});
    written->SetShiftCount(2);
    written->SetShiftHours(0, 4);
    written->SetBounds({5, 6, 7, 8});
    const QByteArray bytes = Written(*written);

    TKorvane_GridSheet read;
    // This card must be gone after reading, since ReadFrom replaces the card list rather than
    // appending to it.
    read.AddCard(std::make_unique<TKorvane_AtomCard>());
    TKorvaneValueReader reader(bytes);
    read.ReadFrom(reader, true);
    // Reading must consume exactly the bytes that were written.
    EXPECT_EQ(reader.BytesLeft(), 0);
    // Writing the read sheet again must reproduce the same bytes.
    EXPECT_EQ(Written(read).toHex(), bytes.toHex());
    EXPECT_EQ(read.Name(), QStringLiteral("Həftə 1"));
    EXPECT_EQ(read.WeekIndex(), 1);
    EXPECT_EQ(read.HoursPerDay(), 6);
    EXPECT_EQ(read.WorkingDays(), days);
    EXPECT_EQ(read.ClassOrder(), written->ClassOrder());
    EXPECT_EQ(read.ClassNames(), written->ClassNames());
    EXPECT_EQ(read.Style(), style);
    EXPECT_EQ(read.Bounds(), (TRect{5, 6, 7, 8}));
    ASSERT_EQ(read.AtomCards().size(), written->AtomCards().size());
    EXPECT_EQ(read.AtomCards()[3]->AtomID(), 2);
    EXPECT_EQ(read.AtomCards()[3]->Bounds(), written->AtomCards()[3]->Bounds());
    EXPECT_EQ(read.AtomCards()[3]->TeacherTexts(), (QStringList{"5A"}));
    // Not stored: a read sheet keeps a new sheet's values.
    EXPECT_FALSE(read.Transposed());
    EXPECT_EQ(read.Perspective(), gpClass);
    EXPECT_EQ(read.StartTimeMinutes(), 480);
    EXPECT_TRUE(read.BreakDurations().empty());
    EXPECT_EQ(read.ShiftCount(), 1);
    EXPECT_EQ(read.GetShiftHours(0), 0);
}

TEST(KorvaneGridSheetStream, ReadClassSheetCardsFallBackToTheirClassColumn) {
    TSmallSchool school;
    school.Standard();
    const QByteArray bytes = Written(*school.Sheet(gpClass));
    TKorvane_GridSheet read;
    TKorvaneValueReader reader(bytes);
    read.ReadFrom(reader, true);
    TKorvane_GridStyle style;
    style.CellWidth = 50;
    read.SetStyle(style);
    read.RelayoutCards();
    ASSERT_EQ(read.AtomCards().size(), 4u);
    // Cell width 50 puts class 2's column at 100 + 1 × 50 = 150..200. The rows keep the default
    // height: 565..640.
    EXPECT_EQ(read.AtomCards()[1]->Bounds(), (TRect{150, 565, 200, 640}));
}

TEST(KorvaneGridSheetStream, DamagedSheetsFailWithTheReadErrors) {
    TSmallSchool school;
    school.Standard();
    const QByteArray bytes = Written(*school.Sheet(gpClass));
    const auto failure = [](const QByteArray& data) {
        // ReadFailure runs the read and returns the message of the error it fails with.
        return test::ReadFailure(data, [](TKorvaneValueReader& reader) {
            TKorvane_GridSheet sheet;
            sheet.ReadFrom(reader, true);
        });
    };
    // Dropping the final byte makes the reader run out of data.
    EXPECT_EQ(failure(bytes.left(bytes.size() - 1)), "Stream read error");
    // HoursPerDay (after the 21 header bytes, a 5-byte empty name and the week) of 25.
    QByteArray tooManyHours = bytes;
    ASSERT_EQ(tooManyHours.mid(28, 2).toHex(), QByteArray("0206"));
    tooManyHours[29] = 25;
    EXPECT_EQ(failure(tooManyHours), "Invalid property value");
}

}  // namespace
}  // namespace korvane
