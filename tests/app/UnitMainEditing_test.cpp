// Editing lesson cards with the mouse on the main window's sheets, driven offscreen on
// the small hand-built school: selecting, dragging with live feedback, dropping
// (moves, swaps, forced drops), the lock item of the pop-up menu, and undo, redo and
// Esc in the middle of a drag. After every edit the class and teacher rows of the
// timetable must still agree.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "app/UnitCardEditing.h"
#include "app/UnitMain.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ScreenCursors.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/StatusBar.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ScheduleRowsAgree.h"
#include "tests/app/WidgetApp.h"
#include "tests/document/MarkSchool.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

using test::kAliyev;

// The screen cursor id expected while a drag runs; after the drop it is back to crDefault.
constexpr int kDragCursor = 12;  // "CURSOR_DRAG"
using test::Slot;

// Integer halves, rounding down: Left 10, Right 15 gives x 12.
QPoint Centre(const TRect& r) {
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// Painting the whole window looks up a fallback font (the statistics summary's lock
// glyph), which fontconfig caches until the process ends: its cache, not a leak of
// ours. Every wait that lets the window paint stands in such a scope.
struct TFontconfigCacheScope {
#if defined(__SANITIZE_ADDRESS__)
    // Exists only in address-sanitizer builds; while it lives, leak checking is off. In other
    // builds the scope is empty.
    __lsan::ScopedDisabler Disabler;
#endif
};

// Drives the main window with real mouse and key events on its paint boxes, keeping track of
// whether the left button is still held.
class MainEditingTest : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        // Stops if the base fixture failed, so the window is never touched.
        if (HasFatalFailure()) return;
        // Any dialog without a script fails the test instead of blocking.
        test::FailOnUnscripted(fDialogs);
        EXPECT_TRUE(ShowWindow<test::TNoUpdateMainWindow>());
        // Leaves a maximised or minimised state, so the resize takes effect.
        fWindow->setWindowState(Qt::WindowNoState);
        fWindow->resize(1200, 760);
    }
    void TearDown() override {
        // A test that failed half-way leaves no button held for the next one.
        if (fHeld) QTest::mouseRelease(Box(), Qt::LeftButton, {}, {1, 1});
        test::MainWindowFixture::TearDown();
    }

    // Sets the perspective before the project becomes current, then builds graphics from the
    // result before the pages, caption and command states that depend on them.
    void Open(std::unique_ptr<TKorvane_Project> project, TGridPerspective perspective = gpClass) {
        project->SetScheduleViewMode(perspective);
        SetCurrentProject(std::move(project));
        CurrentProject()->RebuildGraphicsFromResult();
        fWindow->RebuildSchedulePages();
        fWindow->UpdateCaption();
        fWindow->UpdateCommandStates();
    }

    TKorvane_Project& Project() { return *CurrentProject(); }
    TKorvane_GridSheet& Sheet(std::size_t i = 0) { return *Project().GridSheets().at(i); }
    // Looked up by object name fPaintBox followed by the page index; findChild returns null if no
    // such box exists.
    TPaintBox* Box(int i = 0) {
        return fWindow->findChild<TPaintBox*>(QStringLiteral("fPaintBox%1").arg(i));
    }
    // The card of an atom in the column of entity (a class or a teacher ID).
    TKorvane_AtomCard& Card(std::int32_t atomID, std::int32_t entityID, std::size_t sheet = 0) {
        // The same atom can have cards in several columns, so both the atom and the source column
        // must match.
        for (const auto& card : Sheet(sheet).AtomCards())
            if (card->AtomID() == atomID && DragSourceEntityID(Sheet(sheet), *card) == entityID)
                return *card;
        // Records a failure but returns the first card so the caller can go on; the test is
        // already failed.
        ADD_FAILURE() << "no card of atom " << atomID << " in column " << entityID;
        return *Sheet(sheet).AtomCards().front();
    }
    QPoint CardPoint(std::int32_t atomID, std::int32_t entityID) {
        return Centre(Card(atomID, entityID).Bounds());
    }
    QPoint CellPoint(std::int32_t column, TWeekDay day, std::int32_t hour) {
        return Centre(Sheet().CellRect(column, day, hour));
    }

    void Press(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(Box(), Qt::LeftButton, mods, at);
        // Recorded for TearDown, which releases a button left held.
        fHeld = true;
    }
    // With the left button held (QTest remembers it), so the modifiers reach the event.
    void MoveTo(QPoint at, Qt::KeyboardModifiers mods = {}) {
        // Sends Qt::NoButton as the event's button because a move event has none; the held buttons
        // still come from QTest's state.
        QTest::mouseEvent(QTest::MouseMove, Box(), Qt::NoButton, mods, at);
    }
    void Release(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseRelease(Box(), Qt::LeftButton, mods, at);
        // Cleared only when the release goes through this helper.
        fHeld = false;
    }
    void Key(int key, Qt::KeyboardModifiers mods = {}) {
        // Keys go to the window, so shortcuts such as Ctrl+Z and F5 are handled there.
        QTest::keyClick(fWindow.get(), Qt::Key(key), mods);
    }

    std::int32_t ClassAtom(std::int32_t classID, const TSlotKey& slot) {
        // Returns the atom in the class's cell at that slot; the tests read -1 as an empty cell.
        return Project().Result()->Schedule().ClassAtom(classID, slot);
    }
    // Grabs the whole box again for each pixel, so the colour comes from a fresh paint.
    QColor PixelOfBox(QPoint at) { return Box()->grab().toImage().pixelColor(at); }

    void Shot(const QString& name) {
        // The wait lets the window paint, which needs the leak checks off.
        const TFontconfigCacheScope fontconfigCache;
        QTest::qWait(50);
        // The ASSERT only returns from Shot, not from the test calling it.
        ASSERT_TRUE(fWindow->grab().save(QStringLiteral(KORVANE_BINARY_DIR "/") + name));
    }

    TScriptedDialogs fDialogs;
    bool fHeld = false;
};

// ---- one drag per row: the feedback while held, then the drop ----

struct TDragCase {
    // Used by PrintTo and as the generated test name.
    const char* Name;
    TGridPerspective Perspective;
    std::int32_t AtomID;
    std::int32_t SourceEntity;  // the column the card is dragged from
    std::int32_t TargetColumn;
    TWeekDay Day;
    std::int32_t Hour;
    // Non-zero only where the drop point must stay inside the card's own cell and off its centre.
    int OffsetX;  // from the target cell's centre, to stay in the own cell far enough
    // Shift is held on both the move and the release.
    bool Shift;
    TColor Color;
    // Compared exactly, including the padding spaces around the text.
    QString Hint;  // exact; empty: hidden
    // Whether a second frame marks the card that would swap places.
    bool SwapFrame;
    // Whether the drop runs a command, checked through CanUndo.
    bool Executes;
    // The status text after Ctrl+Z; after Ctrl+Y the same text is expected with "Undo" replaced by
    // "Redo".
    QString UndoStatus;
    // Read only when Executes is set; otherwise the lesson must stay where it started.
    TSlotKey AtomSlotAfter;  // where the dragged lesson stands after the drop
};

// The outcome part of the status line, as the timetable's own figures give it.
QString OutcomeOf(const TScheduleResult& result) {
    // The counts come from the result's violation lists, so the expected status follows what the
    // edit produced and needs no fixed number.
    return QStringLiteral("Solver: %1 | hard=%2 soft=%3")
        .arg(ResultStatusText(result.Status()))
        .arg(result.HardViolations().size())
        .arg(result.SoftViolations().size());
}

// Prints only the case name in gtest messages instead of the raw bytes of the struct.
void PrintTo(const TDragCase& c, std::ostream* os) {
    *os << c.Name;
}

class MainEditingDragTest : public MainEditingTest,
                            public ::testing::WithParamInterface<TDragCase> {};

// Per case: press, move and hold, check the highlight colour, frame, swap frame and hint, then
// release and check the drop, undo and redo.
TEST_P(MainEditingDragTest, FeedbackWhileHeldAndTheDropAgreeWithIt) {
    const TDragCase& c = GetParam();
    auto project = test::MakeSmallSchool();
    // Aliyev may not teach on Monday's fifth hour: only a forced drop goes there.
    project->Input().AddTeacherUnavailable(kAliyev, 0, wdMonday, 4);
    Open(std::move(project), c.Perspective);
    // Snapshot of every cell, for comparing after a refused drop and after undo.
    const test::TScheduleCells before = test::CellsOf(Project().Result()->Schedule());
    const Qt::KeyboardModifiers mods = c.Shift ? Qt::ShiftModifier : Qt::NoModifier;

    TKorvane_AtomCard& card = Card(c.AtomID, c.SourceEntity);
    // Saved before the drop, to compare after undo.
    const TSlotKey from = card.Slot();
    const QPoint target = CellPoint(c.TargetColumn, c.Day, c.Hour) + QPoint(c.OffsetX, 0);
    Press(CardPoint(c.AtomID, c.SourceEntity));
    // The press only arms the drag; the move past the threshold starts it.
    ASSERT_TRUE(fWindow->DragArmed());
    MoveTo(target, mods);
    ASSERT_TRUE(fWindow->DragStarted());
    EXPECT_EQ(CurrentScreenCursor(), kDragCursor);

    const TKorvane_GridSheet& sheet = Sheet();
    ASSERT_TRUE(sheet.DragHighlightActive());
    EXPECT_EQ(sheet.DragHighlightColor(), c.Color);
    const TRect cell = sheet.CellRect(c.TargetColumn, c.Day, c.Hour);
    // The highlight covers the target cell exactly, whatever the offset inside it.
    EXPECT_EQ(sheet.DragHighlight(), cell);
    // The frame is drawn 2 pixels inside the cell with a 3-pixel pen.
    EXPECT_EQ(PixelOfBox({cell.Left + 2, (cell.Top + cell.Bottom) / 2}), ToQColor(c.Color));
    EXPECT_EQ(sheet.DragHighlightSwapActive(), c.SwapFrame);
    if (c.SwapFrame) {
        // The card under the drop point is the swap partner, and the second frame must match its
        // bounds.
        const TKorvane_AtomCard* partner = sheet.CardAt(TPoint{target.x(), target.y()});
        ASSERT_NE(partner, nullptr);
        EXPECT_EQ(sheet.DragHighlightSwap(), partner->Bounds());
    }
    // The hint is shown exactly when the case expects text.
    EXPECT_EQ(fWindow->DragHint()->isVisible(), !c.Hint.isEmpty());
    if (!c.Hint.isEmpty()) EXPECT_EQ(fWindow->DragHint()->text(), c.Hint);

    Release(target, mods);
    EXPECT_FALSE(fWindow->DragArmed());
    // Every drag state is reset on release, whether or not the drop ran.
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
    EXPECT_FALSE(sheet.DragHighlightActive());
    EXPECT_FALSE(fWindow->DragHint()->isVisible());
    // Checked on refused drops too, where nothing should have changed.
    test::ExpectRowsAgree(Project(), "after the drop");
    EXPECT_EQ(Project().CanUndo(), c.Executes);
    // A refused drop leaves the lesson at its starting slot.
    const TSlotKey after = c.Executes ? c.AtomSlotAfter : from;
    TAtomLesson atom;
    ASSERT_TRUE(Project().Result()->FindAtom(c.AtomID, atom));
    // The lesson is found through its class row in the schedule, so the class and the card both
    // agree on the slot.
    EXPECT_EQ(ClassAtom(atom.ClassID, after), c.AtomID);
    EXPECT_EQ(Sheet().FindCardByAtomID(c.AtomID)->Slot(), after);
    const auto& order = Sheet().ClassOrder();
    // The column index of the source entity in the sheet's column order.
    const auto column = std::ranges::find(order, c.SourceEntity) - order.begin();
    // The card is redrawn in its own column at the new slot, not in the column where it was
    // dropped.
    EXPECT_EQ(Card(c.AtomID, c.SourceEntity).Bounds(),
              Sheet().CellRect(std::int32_t(column), after.Day, after.Hour))
        << "the card stands in its own column at its slot";
    // A refused drop must leave every cell as before, and there is nothing to undo.
    if (!c.Executes) {
        EXPECT_EQ(test::CellsOf(Project().Result()->Schedule()), before);
        return;
    }
    const test::TScheduleCells dropped = test::CellsOf(Project().Result()->Schedule());

    Key(Qt::Key_Z, Qt::ControlModifier);
    // Undo shows the command's description followed by the outcome of the restored result.
    EXPECT_EQ(fWindow->StatusText(), c.UndoStatus + (" | " + OutcomeOf(*Project().Result())));
    test::ExpectRowsAgree(Project(), "after undo");
    EXPECT_EQ(test::CellsOf(Project().Result()->Schedule()), before);
    // The card goes back to the slot it was dragged from.
    EXPECT_EQ(Sheet().FindCardByAtomID(c.AtomID)->Slot(), from);

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(fWindow->StatusText(), QString(c.UndoStatus).replace("Undo", "Redo") +
                                         (" | " + OutcomeOf(*Project().Result())));
    test::ExpectRowsAgree(Project(), "after redo");
    // Redo brings back exactly the cells of the drop.
    EXPECT_EQ(test::CellsOf(Project().Result()->Schedule()), dropped);
}

// The small school, class sheet: column 0 is 5A (atom 1 Math/Aliyev Monday 0, atom 2
// Physics Monday 1), column 1 is 5B (atom 3 Math/Aliyev Tuesday 0). Teacher sheet:
// columns Aliyev, Babayev, Cavadov.
const QString kOccupied = QStringLiteral("  Cell is occupied  ");
// On the class sheet, Monday 3 is a free cell of 5A (move), Monday 1 holds atom 2 (swap) and
// Monday 4 is refused for Aliyev, then forced with Shift and drawn orange; Tuesday 0 stays red
// even with Shift, since Aliyev teaches atom 3 there. Dropping onto column 1 crosses classes. The
// teacher sheet moves within Aliyev's column but refuses the occupied cell with or without Shift.
// The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Targets, MainEditingDragTest,
    ::testing::Values(TDragCase{"LegalMoveRunsOneCommand",
                                gpClass,
                                1,
                                test::kClass5A,
                                0,
                                wdMonday,
                                3,
                                0,
                                false,
                                kDragMoveColor,
                                {},
                                false,
                                true,
                                "Undo: Move atom",
                                Slot(wdMonday, 3)},
                      TDragCase{"AnotherClassRowIsRedAndRefused",
                                gpClass,
                                1,
                                test::kClass5A,
                                1,
                                wdMonday,
                                3,
                                0,
                                false,
                                RGBColor(255, 0, 0),
                                "  Cross-class drag not allowed  ",
                                false,
                                false,
                                {},
                                {}},
                      TDragCase{"TheOwnCellShowsItsColourWithoutHint",
                                gpClass,
                                1,
                                test::kClass5A,
                                0,
                                wdMonday,
                                0,
                                12,
                                false,
                                RGBColor(224, 176, 102),
                                {},
                                false,
                                false,
                                {},
                                {}},
                      TDragCase{"TeacherSheetMovesInTheTeachersColumn",
                                gpTeacher,
                                1,
                                test::kAliyev,
                                0,
                                wdMonday,
                                3,
                                0,
                                false,
                                kDragMoveColor,
                                {},
                                false,
                                true,
                                "Undo: Move atom",
                                Slot(wdMonday, 3)},
                      TDragCase{"TeacherSheetSaysOccupiedAndNeverSwaps",
                                gpTeacher,
                                2,
                                test::kCavadov,
                                2,
                                wdMonday,
                                0,
                                0,
                                false,
                                RGBColor(255, 0, 0),
                                kOccupied,
                                false,
                                false,
                                {},
                                {}},
                      TDragCase{"TeacherSheetStaysRefusedWithShift",
                                gpTeacher,
                                2,
                                test::kCavadov,
                                2,
                                wdMonday,
                                0,
                                0,
                                true,
                                RGBColor(255, 0, 0),
                                "  Cell is occupied — Shift = force  ",
                                false,
                                false,
                                {},
                                {}},
                      TDragCase{"ClassSheetSwapShowsThePartnersFrame",
                                gpClass,
                                1,
                                test::kClass5A,
                                0,
                                wdMonday,
                                1,
                                0,
                                false,
                                RGBColor(0, 180, 200),
                                {},
                                true,
                                true,
                                "Undo: Swap atoms",
                                Slot(wdMonday, 1)},
                      TDragCase{"RefusedTargetWithoutShiftIsRed",
                                gpClass,
                                1,
                                test::kClass5A,
                                0,
                                wdMonday,
                                4,
                                0,
                                false,
                                RGBColor(255, 0, 0),
                                "  Teacher Aliyev is unavailable at this time  ",
                                false,
                                false,
                                {},
                                {}},
                      TDragCase{"RefusedTargetWithShiftIsForced", gpClass, 1, test::kClass5A, 0,
                                wdMonday, 4, 0, true, RGBColor(255, 128, 0),
                                "  Teacher Aliyev is unavailable at this time — Shift = force  ",
                                false, true, "Undo: Move atom", Slot(wdMonday, 4)},
                      TDragCase{"ForcedDropOntoABusyTeacherIsRefused",
                                gpClass,
                                1,
                                test::kClass5A,
                                0,
                                wdTuesday,
                                0,
                                0,
                                true,
                                RGBColor(255, 0, 0),
                                "  Teacher Aliyev is busy in another class  ",
                                false,
                                false,
                                {},
                                {}}),
    [](const ::testing::TestParamInfo<TDragCase>& info) { return info.param.Name; });

// ---- selecting ----

TEST_F(MainEditingTest, AMoveOfThreePixelsOnlySelectsAndFourStartTheDrag) {
    // A move of (3, -3) only selects; (4, -4) starts a drag. Either way the release leaves atom 1
    // at Monday 0 and nothing to undo.
    Open(test::MakeSmallSchool());
    const QPoint start = CardPoint(1, test::kClass5A);
    for (const int distance : {3, 4}) {
        // Names the distance in failure messages from the loop.
        SCOPED_TRACE(distance);
        Press(start);
        MoveTo(start + QPoint(distance, -distance));
        EXPECT_EQ(fWindow->DragStarted(), distance > 3);
        EXPECT_EQ(CurrentScreenCursor(), distance > 3 ? kDragCursor : crDefault);
        // With the drag started, this drops onto the card's own cell, so no command runs.
        Release(start + QPoint(distance, -distance));
        EXPECT_TRUE(Card(1, test::kClass5A).Selected());
        EXPECT_FALSE(fWindow->DragArmed());
        EXPECT_FALSE(Project().CanUndo());
        EXPECT_EQ(ClassAtom(test::kClass5A, Slot(wdMonday, 0)), 1);
    }
}

TEST_F(MainEditingTest, ALockedCardIsSelectedButNeverDragged) {
    auto project = test::MakeSmallSchool();
    // Locked at its current slot, Monday 0.
    project->SetAtomLock(1, Slot(wdMonday, 0));
    Open(std::move(project));
    ASSERT_TRUE(Card(1, test::kClass5A).Locked());
    Press(CardPoint(1, test::kClass5A));
    EXPECT_TRUE(Card(1, test::kClass5A).Selected());
    // A locked card is not armed, so the move that follows shows no highlight and the release
    // moves nothing.
    EXPECT_FALSE(fWindow->DragArmed());
    MoveTo(CellPoint(0, wdMonday, 3));
    EXPECT_FALSE(Sheet().DragHighlightActive());
    Release(CellPoint(0, wdMonday, 3));
    EXPECT_EQ(ClassAtom(test::kClass5A, Slot(wdMonday, 0)), 1);
    EXPECT_FALSE(Project().CanUndo());
}

// Ctrl with a press toggles only that card, first on and then off, while card 3 stays selected.
TEST_F(MainEditingTest, CtrlClickTogglesWithoutADrag) {
    Open(test::MakeSmallSchool());
    // Set directly to check that the toggle does not clear other selections.
    Card(3, test::kClass5B).SetSelected(true);
    const QPoint at = CardPoint(1, test::kClass5A);
    for (const bool selected : {true, false}) {
        Press(at, Qt::ControlModifier);
        EXPECT_FALSE(fWindow->DragArmed());
        Release(at, Qt::ControlModifier);
        EXPECT_EQ(Card(1, test::kClass5A).Selected(), selected);
        EXPECT_TRUE(Card(3, test::kClass5B).Selected()) << "the rest of the selection stays";
    }
}

// A quick second press comes as a double-click event: it is a press all the same.
TEST_F(MainEditingTest, AQuickSecondPressStartsADragAndTogglesWithCtrl) {
    Open(test::MakeSmallSchool());
    const QPoint at = CardPoint(1, test::kClass5A);
    // Builds raw mouse events so the double-click type can be sent, which QTest's helpers do not
    // send as a plain press.
    const auto send = [&](QEvent::Type type, QPoint to, Qt::MouseButtons held,
                          Qt::KeyboardModifiers mods = {}) {
        // A move carries no button; press, release and double-click carry the left button.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, to, Box()->mapToGlobal(to), button, held, mods);
        QApplication::sendEvent(Box(), &event);
    };
    Press(at);
    Release(at);
    // The first press and release went through above; this event acts as the second press and arms
    // the drag.
    send(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    EXPECT_TRUE(fWindow->DragArmed());
    const QPoint target = CellPoint(0, wdMonday, 3);
    send(QEvent::MouseMove, target, Qt::LeftButton);
    EXPECT_TRUE(fWindow->DragStarted());
    EXPECT_TRUE(Sheet().DragHighlightActive());
    // No button held on the release event, as after a real release.
    send(QEvent::MouseButtonRelease, target, Qt::NoButton);
    EXPECT_FALSE(fWindow->DragArmed());
    EXPECT_TRUE(Project().CanUndo()) << "the drop ran";

    const QPoint other = CardPoint(3, test::kClass5B);
    // Selects card 3 with Ctrl, so the Ctrl double-click below has a selection to toggle off.
    Press(other, Qt::ControlModifier);
    Release(other, Qt::ControlModifier);
    ASSERT_TRUE(Card(3, test::kClass5B).Selected());
    // With Ctrl the double-click only toggles; it never arms a drag.
    send(QEvent::MouseButtonDblClick, other, Qt::LeftButton, Qt::ControlModifier);
    send(QEvent::MouseButtonRelease, other, Qt::NoButton, Qt::ControlModifier);
    EXPECT_FALSE(Card(3, test::kClass5B).Selected());
    EXPECT_FALSE(fWindow->DragArmed());
}

// Held, then the release lost (a right-click menu closed with Esc took it): the
// first move without the left button puts the card back.
TEST_F(MainEditingTest, AMoveWithoutTheLeftButtonEndsTheDrag) {
    // A move event with no button held, after the drag has started, cancels the drag and puts the
    // card back.
    Open(test::MakeSmallSchool());
    const QPoint at = CardPoint(1, test::kClass5A);
    Press(at);
    MoveTo(CellPoint(0, wdMonday, 3));
    ASSERT_TRUE(fWindow->DragStarted());
    ASSERT_EQ(CurrentScreenCursor(), kDragCursor);
    const QPoint further = CellPoint(0, wdMonday, 4);
    // Both the event's button and its held buttons are NoButton, unlike the MoveTo helper.
    QMouseEvent move(QEvent::MouseMove, further, Box()->mapToGlobal(further), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(Box(), &move);
    EXPECT_FALSE(fWindow->DragArmed());
    EXPECT_FALSE(fWindow->DragStarted());
    EXPECT_FALSE(Sheet().DragHighlightActive());
    EXPECT_FALSE(fWindow->DragHint()->isVisible());
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
    // The late release drops nothing: there is no undo and atom 1 stays at Monday 0.
    Release(further);
    EXPECT_FALSE(Project().CanUndo());
    EXPECT_EQ(ClassAtom(test::kClass5A, Slot(wdMonday, 0)), 1);
}

// A click on a free cell clears the selection on both weeks' sheets, not only on the one clicked.
TEST_F(MainEditingTest, AClickOnEmptySpaceClearsTheSelectionOnEverySheet) {
    auto project = test::MakeSmallSchool();
    TSolverOptions options = project->Input().Options();
    // This form gives two week sheets, which the assert below requires.
    options.Form = ftAltUstWeek;
    project->Input().SetOptions(options);
    // Atom 1 in week 0, Monday 0, and atom 3 in week 1, Tuesday 0: one card on each sheet; the
    // last argument is 2.
    project->SetResult(test::MakeResult(
        {{test::Atom(1, test::kClass5A, test::kMath, {kAliyev}), Slot(wdMonday, 0)},
         {test::Atom(3, test::kClass5B, test::kMath, {kAliyev}), TSlotKey::Make(1, wdTuesday, 0)}},
        2));
    Open(std::move(project));
    ASSERT_EQ(Project().GridSheets().size(), 2U);
    for (std::size_t s = 0; s < 2; ++s)
        for (const auto& card : Sheet(s).AtomCards()) card->SetSelected(true);
    ASSERT_EQ(fWindow->SelectedCardCount(), 2);
    // Column 1, Friday's hour 5 holds no card in either week.
    Press(CellPoint(1, wdFriday, 5));
    Release(CellPoint(1, wdFriday, 5));
    EXPECT_EQ(fWindow->SelectedCardCount(), 0);
}

// Hovering marks the card and shows its conflict reason as the box's tool tip; a card without a
// conflict clears the tip.
TEST_F(MainEditingTest, HoverMarksTheCardAndShowsItsConflictAsToolTip) {
    Open(test::MakeSmallSchool());
    TKorvane_AtomCard& card = Card(1, test::kClass5A);
    card.SetHasConflict(true);
    card.SetConflictReason(QStringLiteral("Teacher busy"));
    // Moves with no button held are plain hovers, which never start a drag.
    const auto hover = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, Box()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(Box(), &move);
    };
    hover(CardPoint(1, test::kClass5A));
    EXPECT_TRUE(card.Hover());
    EXPECT_EQ(Box()->toolTip(), "Teacher busy");
    hover(CardPoint(2, test::kClass5A));
    EXPECT_FALSE(card.Hover());
    EXPECT_TRUE(Card(2, test::kClass5A).Hover());
    EXPECT_EQ(Box()->toolTip(), QString());
}

// ---- the lock item ----

// A drop the card checks allow that leaves an hour of 5A's Monday free: the result's
// own check finds it, and every card of that day is marked and counted.
TEST_F(MainEditingTest, ADropThatOpensAGapMarksTheDaysCardsAndTheCounterCountsThem) {
    // Uses the fixture's project and keeps classA's ID before the project is moved out.
    test::TMarkSchool school;
    const std::int32_t classA = school.classA;
    Open(std::move(school.project));
    // Status panel 1 is the conflict counter: a check mark and 0 before the drop.
    ASSERT_EQ(fWindow->StatusBar->PanelText(1), QString::fromUtf8("\u2713 0"));
    const QPoint target = CellPoint(0, wdMonday, 2);
    Press(CardPoint(3, classA));
    // The first move goes 6 px past the threshold to start the drag; the second settles on the
    // target cell.
    MoveTo(target + QPoint(0, 6));
    MoveTo(target);
    Release(target);
    // The move went through; the result now holds the gap checked below.
    ASSERT_EQ(ClassAtom(classA, Slot(wdMonday, 2)), 3);

    const TScheduleResult& result = *Project().Result();
    EXPECT_EQ(result.Status(), srPartial);
    ASSERT_EQ(result.HardViolations().size(), 1u);
    EXPECT_EQ(result.HardViolations()[0].Kind, vkClassDayGap);
    // Atoms 0 and 3 are 5A's cards on Monday; both carry the gap's reason.
    for (std::int32_t atomID : {0, 3}) {
        EXPECT_TRUE(Card(atomID, classA).HasConflict()) << atomID;
        EXPECT_EQ(Card(atomID, classA).ConflictReason(), "Unallowed free hour in this class's day");
    }
    // The counter counts marked cards, 2, while the result has one hard violation.
    EXPECT_EQ(fWindow->StatusBar->PanelText(1), QString::fromUtf8("\u26A0 2 conflicts"));
    EXPECT_TRUE(fWindow->fLabelStatsOverall->text().contains("hard: 1"))
        << fWindow->fLabelStatsOverall->text().toStdString();
    // The status line tells the same as the counter and the panel.
    EXPECT_EQ(fWindow->StatusText(),
              QStringLiteral("Timetable edited since the run | hard=1 soft=%1").arg(result.SoftViolations().size()));
    // Searching from -1 starts before the first card and reports the same count of 2.
    const auto step = NextConflict(Project(), -1);
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->Count, 2);
    Shot("main-drop-opens-gap.png");
}

// Atom 3 is locked first, so one menu trigger locks only atoms 1 and 2 and undoes as one step.
TEST_F(MainEditingTest, ThreeSelectedWithOneLockedLockTheTwoInOneStep) {
    auto project = test::MakeSmallSchool();
    project->SetAtomLock(3, Slot(wdTuesday, 0));
    Open(std::move(project));
    for (const auto& [atom, column] :
         {std::pair{1, test::kClass5A}, {2, test::kClass5A}, {3, test::kClass5B}})
        Card(atom, column).SetSelected(true);
    // A right click on a card that is already selected keeps all three selected, so the item reads
    // "Lock (3)".
    QTest::mouseClick(Box(), Qt::RightButton, {}, CardPoint(1, test::kClass5A));
    ASSERT_TRUE(fWindow->fCardPopup->isVisible());
    EXPECT_EQ(fWindow->fMenuLock->text(), "Lock (3)");
    fWindow->fMenuLock->trigger();
    // The item is triggered directly, so the menu is closed by hand.
    fWindow->fCardPopup->hide();
    for (const std::int32_t atom : {1, 2, 3}) EXPECT_TRUE(Project().IsAtomLocked(atom)) << atom;
    EXPECT_TRUE(Card(2, test::kClass5A).Locked());
    EXPECT_EQ(Project().PeekUndoDescription(0), "Lock (3)");

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Project().IsAtomLocked(1));
    EXPECT_FALSE(Project().IsAtomLocked(2));
    // Undo unlocks only what the command locked; atom 3 was locked before it.
    EXPECT_TRUE(Project().IsAtomLocked(3)) << "it was locked before";
    EXPECT_FALSE(Project().CanUndo()) << "one step";
}

// A right click on a card selects it alone, and the item toggles that card: "Unlock" for locked
// atom 3, "Lock" for atom 1.
TEST_F(MainEditingTest, OneSelectedCardTogglesAlone) {
    auto project = test::MakeSmallSchool();
    project->SetAtomLock(3, Slot(wdTuesday, 0));
    Open(std::move(project));
    Card(1, test::kClass5A).SetSelected(true);
    const struct {
        std::int32_t Atom, Column;
        const char* Caption;
        bool LockedAfter;
    } rows[] = {{3, test::kClass5B, "Unlock", false}, {1, test::kClass5A, "Lock", true}};
    for (const auto& r : rows) {
        QTest::mouseClick(Box(), Qt::RightButton, {}, CardPoint(r.Atom, r.Column));
        EXPECT_EQ(fWindow->SelectedCardCount(), 1) << "a right click selects the card alone";
        EXPECT_EQ(fWindow->fMenuLock->text(), r.Caption);
        fWindow->fMenuLock->trigger();
        fWindow->fCardPopup->hide();
        EXPECT_EQ(Project().IsAtomLocked(r.Atom), r.LockedAfter) << r.Atom;
        EXPECT_EQ(Card(r.Atom, r.Column).Locked(), r.LockedAfter);
    }
    // Atom 2 is never clicked and stays unlocked.
    EXPECT_FALSE(Project().IsAtomLocked(2));
    // The newest undo step is the lock of atom 1.
    EXPECT_EQ(Project().PeekUndoDescription(0), "Lock");
}

// ---- keys in the middle of a drag ----

class MainEditingMidDragKeyTest : public MainEditingTest,
                                  public ::testing::WithParamInterface<int> {};

// Per key: Ctrl+Z, Esc and F5 each cancel a running drag, and the release after it drops nothing.
TEST_P(MainEditingMidDragKeyTest, TheKeyCancelsTheDragAndTheReleaseDropsNothing) {
    Open(test::MakeSmallSchool());
    // Atom 1 goes to Monday 3 and is dragged from there again.
    Press(CardPoint(1, test::kClass5A));
    MoveTo(CellPoint(0, wdMonday, 3));
    Release(CellPoint(0, wdMonday, 3));
    ASSERT_EQ(ClassAtom(test::kClass5A, Slot(wdMonday, 3)), 1);

    Press(CardPoint(1, test::kClass5A));
    MoveTo(CellPoint(0, wdMonday, 4));
    ASSERT_TRUE(Sheet().DragHighlightActive());
    const int key = GetParam();
    // The run, refused here for the school's missing loads, comes after the cancel.
    if (key == Qt::Key_F5) QApplication::setActiveWindow(fWindow.get());
    Key(key, key == Qt::Key_Z ? Qt::ControlModifier : Qt::NoModifier);
    if (key == Qt::Key_F5) {
        // The refused run shows exactly one message box, which the scripted dialogs record.
        ASSERT_EQ(fDialogs.Boxes.size(), 1U);
        EXPECT_EQ(fDialogs.Boxes[0].Text, "No loads. Add loads first or use Test Data.");
    }
    EXPECT_FALSE(fWindow->DragArmed());
    EXPECT_FALSE(Sheet().DragHighlightActive());
    EXPECT_FALSE(fWindow->DragHint()->isVisible());
    // The cells after the cancel; the later release must not change them.
    const test::TScheduleCells cancelled = test::CellsOf(Project().Result()->Schedule());
    MoveTo(CellPoint(0, wdMonday, 5));
    EXPECT_FALSE(Sheet().DragHighlightActive());
    Release(CellPoint(0, wdMonday, 5));
    EXPECT_EQ(test::CellsOf(Project().Result()->Schedule()), cancelled);
    // Monday 5 stays empty, showing that the release did not drop there.
    EXPECT_EQ(ClassAtom(test::kClass5A, Slot(wdMonday, 5)), -1);
    // Ctrl+Z also undoes the first drop, leaving nothing to undo; Esc and F5 keep that step.
    EXPECT_EQ(Project().CanUndo(), key != Qt::Key_Z);
    test::ExpectRowsAgree(Project(), "after the release");
}

INSTANTIATE_TEST_SUITE_P(Keys, MainEditingMidDragKeyTest,
                         ::testing::Values(int(Qt::Key_Z), int(Qt::Key_Escape), int(Qt::Key_F5)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the instances CtrlZ, Esc and F5.
                             return info.param == Qt::Key_Z        ? "CtrlZ"
                                    : info.param == Qt::Key_Escape ? "Esc"
                                                                   : "F5";
                         });

// When another window takes the focus during a drag, the drag is cancelled and the later release
// runs no command.
TEST_F(MainEditingTest, AnotherWindowTakingTheFocusCancelsTheDrag) {
    Open(test::MakeSmallSchool());
    const TFontconfigCacheScope fontconfigCache;
    fWindow->activateWindow();
    // The window must be active first, or the other window's activation would not take the focus
    // from it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
    Press(CardPoint(1, test::kClass5A));
    MoveTo(CellPoint(0, wdMonday, 3));
    ASSERT_TRUE(fWindow->DragStarted());
    QWidget other;
    other.show();
    other.activateWindow();
    // Waits until the other window is really active; the cancel has happened by then.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_FALSE(fWindow->DragArmed());
    EXPECT_FALSE(Sheet().DragHighlightActive());
    Release(CellPoint(0, wdMonday, 3));
    EXPECT_FALSE(Project().CanUndo());
}

// ---- what a planner sees ----

TEST_F(MainEditingTest, ScreenshotsOfForcedDragsWithTheirHints) {
    // Between two pictures fontconfig grows the cache the first one filled.
    const TFontconfigCacheScope fontconfigCache;
    auto project = test::MakeSmallSchool();
    project->Input().AddTeacherUnavailable(kAliyev, 0, wdMonday, 4);
    Open(std::move(project));
    // Taller, so Tuesday's first hour is on screen for the first picture.
    fWindow->resize(1200, 1000);  // Tuesday's first hour in view
    Press(CardPoint(1, test::kClass5A));
    // Shift is held: Tuesday 0 stays refused, since Aliyev already teaches there.
    MoveTo(CellPoint(0, wdTuesday, 0), Qt::ShiftModifier);
    ASSERT_TRUE(fWindow->DragHint()->isVisible());
    EXPECT_EQ(fWindow->DragHint()->text(), "  Teacher Aliyev is busy in another class  ");
    Shot(QStringLiteral("MainEditing_ForcedDropRefused.png"));
    // Monday 4 can be forced with Shift, so its hint names the reason and the Shift key.
    MoveTo(CellPoint(0, wdMonday, 4), Qt::ShiftModifier);
    EXPECT_EQ(fWindow->DragHint()->text(),
              "  Teacher Aliyev is unavailable at this time — Shift = force  ");
    const QRect hint = fWindow->DragHint()->geometry();
    // The hint's geometry lies fully inside the window's rectangle.
    EXPECT_TRUE(fWindow->rect().contains(hint)) << "the hint stays inside the window";
    Shot(QStringLiteral("MainEditing_ForcedDrop.png"));
    // Esc cancels the drag; the button is still held, and TearDown releases it.
    Key(Qt::Key_Escape);
}

}  // namespace
}  // namespace korvane
