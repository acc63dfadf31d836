// The drag decisions without a window, for what the mouse tests do not reach: forced
// swaps, a drag whose lesson no longer stands where it began, and the hint's place.
#include "app/UnitCardEditing.h"

#include <gtest/gtest.h>

#include "document/UnitTranslate.h"
#include "tests/app/ScheduleRowsAgree.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

using namespace test;

// The small school with atom 5 (5B Physics, Cavadov) on Monday 0, where 5A has atom 1:
// swapping 5A's atoms 1 and 2 would put Cavadov (of atom 2) into Monday 0 twice.
std::unique_ptr<TKorvane_Project> SchoolWithCavadovOnMonday0() {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Small school");
    FillSmallSchoolInput(project->Input());
    project->SetResult(MakeResult({
        {Atom(1, kClass5A, kMath, {kAliyev}), Slot(wdMonday, 0)},
        {Atom(2, kClass5A, kPhysics, {kBabayev, kCavadov}), Slot(wdMonday, 1)},
        {Atom(3, kClass5B, kMath, {kAliyev}), Slot(wdTuesday, 0)},
        {Atom(5, kClass5B, kPhysics, {kCavadov}), Slot(wdMonday, 0)},
    }));
    return project;
}

class CardEditingTest : public ::testing::Test {
  protected:
    void SetUp() override { SetCurrentLanguage(0); }

    void Open(std::unique_ptr<TKorvane_Project> project) {
        fProject = std::move(project);
        fProject->RebuildGraphicsFromResult();
    }
    const TKorvane_GridSheet& Sheet() const { return *fProject->GridSheets().front(); }
    // The 5A column's cell centre.
    TPoint Cell5A(TWeekDay day, std::int32_t hour) const {
        const TRect r = Sheet().CellRect(0, day, hour);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TCardDragSource Source(std::int32_t atomID, const TSlotKey& from) const {
        return {&Sheet(), atomID, from, kClass5A};
    }

    std::unique_ptr<TKorvane_Project> fProject;
};

TEST_F(CardEditingTest, AForcedSwapStillRefusesATeacherBusyWithAThirdLesson) {
    Open(SchoolWithCavadovOnMonday0());
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        const TCardDragTarget target =
            EvaluateCardDrag(*fProject, Source(2, Slot(wdMonday, 1)), Cell5A(wdMonday, 0), forced);
        EXPECT_EQ(target.Color, kDragRefusedColor);
        EXPECT_TRUE(target.ShowSwap);
        EXPECT_EQ(target.Reason, "Teacher Cavadov is busy in another class");
        EXPECT_EQ(target.Drop, TCardDropKind::cdNone);
        EXPECT_EQ(DragHintText(target), "  Teacher Cavadov is busy in another class  ");
    }
}

TEST_F(CardEditingTest, AForcedSwapMovesALockedPartnerAndKeepsTheRows) {
    auto project = MakeSmallSchool();
    project->SetAtomLock(2, Slot(wdMonday, 1));
    Open(std::move(project));
    const TCardDragSource source = Source(1, Slot(wdMonday, 0));
    const TCardDragTarget refused = EvaluateCardDrag(*fProject, source, Cell5A(wdMonday, 1), false);
    EXPECT_EQ(refused.Reason, "Locked atom cannot be moved");
    EXPECT_EQ(refused.Drop, TCardDropKind::cdNone);

    const TCardDragTarget forced = EvaluateCardDrag(*fProject, source, Cell5A(wdMonday, 1), true);
    EXPECT_EQ(forced.Color, kDragForcedColor);
    EXPECT_EQ(DragHintText(forced), "  Locked atom cannot be moved — Shift = force  ");
    ASSERT_EQ(forced.Drop, TCardDropKind::cdSwap);
    fProject->ExecuteCommand(CardDropCommand(source, forced));
    const TSchedule& schedule = fProject->Result()->Schedule();
    EXPECT_EQ(schedule.ClassAtom(kClass5A, Slot(wdMonday, 1)), 1);
    EXPECT_EQ(schedule.ClassAtom(kClass5A, Slot(wdMonday, 0)), 2);
    ExpectRowsAgree(*fProject, "after the forced swap");
    ASSERT_TRUE(fProject->Undo());
    ExpectRowsAgree(*fProject, "after undo");
}

// A drag kept past an edit of the timetable must not move the lesson from a cell it
// has left: unplacing there would free another lesson's cells.
TEST_F(CardEditingTest, ALessonNoLongerInItsSourceSlotDropsNothing) {
    Open(MakeSmallSchool());
    for (const bool forced : {false, true}) {
        const TCardDragTarget target =
            EvaluateCardDrag(*fProject, Source(1, Slot(wdMonday, 1)), Cell5A(wdMonday, 4), forced);
        EXPECT_TRUE(target.HasCell);
        EXPECT_EQ(target.Color, kDragRefusedColor);
        EXPECT_EQ(target.Drop, TCardDropKind::cdNone) << forced;
        EXPECT_EQ(CardDropCommand(Source(1, Slot(wdMonday, 1)), target), nullptr);
    }
}

TEST(CardEditingHint, StandsBelowRightOfTheMouseAndInsideTheClientArea) {
    const QSize client(800, 600);
    const QSize hint(200, 20);
    const struct {
        QPoint Mouse, Expected;
    } rows[] = {
        {{100, 100}, {116, 120}},  // 16 right, 20 down
        {{700, 100}, {596, 120}},  // the right edge: 4 inside the client's width
        {{100, 590}, {116, 562}},  // the bottom: above the mouse by its height and 8
        {{790, 595}, {596, 567}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(DragHintPosition(r.Mouse, hint, client), r.Expected)
            << r.Mouse.x() << ',' << r.Mouse.y();
}

}  // namespace
}  // namespace korvane
