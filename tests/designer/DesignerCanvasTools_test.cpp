// The designer's canvas tools driven by mouse events on the canvas.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>

#include "designer/DesignerCanvasPaint.h"
#include "designer/UnitFormDesigner.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ScreenCursors.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/designer/DesignerFixtures.h"
#include "tests/designer/DesignerWindow.h"
#include "tests/platform/ScriptedBoxes.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using namespace korvane::test;

// Tests drive the form designer's canvas with mouse events given in page coordinates and check the
// resulting bounds, rotation, selection, view, cursors and change count. Each test gets a fresh A4
// project with 15 mm margins shown in a designer at zoom 1, with the page point (0, 0) at the
// canvas's top-left corner. Screen turns page points into canvas points through the form's
// PageToScreen. Press and Release keep fPressed in step with the button QTest believes is held, so
// TearDown and ForgetPress can clear it without touching the canvas. Hover sends a move with no
// button, which is how a release lost to another window reaches the canvas. kMax and kMin are the
// 32-bit limits used for bounds from a damaged file.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Fixture for every test below; DesignerRotation derives from it to add rotation helpers.
class DesignerCanvasTools : public ::testing::Test {
  protected:
    void SetUp() override {
        WidgetApp();
        // Language 0 supplies the default text that the first adding test expects to read "Text";
        // the sizes test switches to 1 and back.
        SetCurrentLanguage(0);
        FailOnUnscripted(fDialogs);
        Open();
    }

    void Open() {
        // The old form goes before the project it was shown with is replaced, so the form never
        // outlives that project.
        fForm.reset();
        // An A4 page with margins of 15 mm: the content lies in (57, 57, 737, 1066).
        fProject = MakeA4PageProject();
        // 15 mm rounds to 57 pixels, so on the 794 × 1123 pixel page the content ends at 794 − 57
        // = 737 across and 1123 − 57 = 1066 down.
        fProject->SetMarginLeft(15);
        fProject->SetMarginTop(15);
        fProject->SetMarginRight(15);
        fProject->SetMarginBottom(15);
        fForm = ShowDesigner(*fProject->PrintLayouts()[0], *fProject, 760);
        // When Open runs from SetUp, a failed ASSERT here makes googletest skip the test body;
        // when a test calls Open directly, only Open returns.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
        // Pending show and resize events run before SetZoom reads the canvas size.
        QCoreApplication::processEvents();
        SetZoom(1);
    }

    void TearDown() override {
        // Leaves QTest's idea of the pressed buttons clean for the next test.
        ForgetPress();
        // The form is destroyed before the cursor check, so a form that set the application cursor
        // must have given it back on destruction.
        fForm.reset();
        EXPECT_EQ(CurrentScreenCursor(), crDefault) << "the application-wide cursor";
    }

    // Leaves QTest's idea of the pressed buttons clean, on a widget of its own.
    void ForgetPress() {
        // Nothing is recorded as pressed, so there is no release to send.
        if (!fPressed) return;
        // The release goes to a throwaway widget, so the canvas sees no release that could end a
        // drag, band or pan.
        QWidget scratch;
        QTest::mouseRelease(&scratch, Qt::LeftButton, {}, QPoint(1, 1));
        fPressed = false;
    }

    TKorvane_PrintLayout& Layout() { return *fForm->Layout(); }
    // Looked up by object name on each call; the tests rely on the form having a child called
    // fCanvas.
    TPaintBox& Canvas() { return *fForm->findChild<TPaintBox*>(QStringLiteral("fCanvas")); }
    QToolButton& Button(const char* name) {
        return *fForm->findChild<QToolButton*>(QLatin1String(name));
    }

    // Zoom z with the page point (0, 0) at the canvas's top-left corner.
    void SetZoom(double z) {
        const int w = Canvas().width();
        const int h = Canvas().height();
        // A zoom of 1 over the canvas's own rectangle gives a known view; ZoomAt then scales to z
        // about (0, 0), keeping the page origin at the top-left corner that the panning and
        // zoom-limit tests assume.
        fForm->ZoomToRect(TRect{0, 0, w, h}, 1);
        fForm->ZoomAt(0, 0, z);
    }

    // QTest takes the point (0, 0) for the widget's centre: tests press elsewhere.
    QPoint Screen(TPoint page) const {
        // Page points go through the form's own mapping, so tests keep writing page coordinates at
        // any zoom and origin.
        const TPoint s = fForm->PageToScreen(page.X, page.Y);
        return QPoint(s.X, s.Y);
    }

    void Press(TPoint page) {
        QTest::mousePress(&Canvas(), Qt::LeftButton, {}, Screen(page));
        // Recorded so ForgetPress knows QTest still holds the button if the test ends before its
        // release.
        fPressed = true;
    }
    // Between Press and Release this move counts as a drag; Hover is the move with no button.
    void Drag(TPoint page) { QTest::mouseMove(&Canvas(), Screen(page)); }
    void Release(TPoint page) {
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, Screen(page));
        fPressed = false;
    }
    void Click(TPoint page) {
        Press(page);
        Release(page);
    }
    // A move with no button held, as mouse tracking delivers it.
    void Hover(QPoint screen) {
        // The event is built by hand with no button and no held buttons; sendEvent delivers it
        // straight to the canvas, and mapToGlobal gives the matching global position.
        QMouseEvent move(QEvent::MouseMove, screen, Canvas().mapToGlobal(screen), Qt::NoButton,
                         Qt::NoButton, {});
        QCoreApplication::sendEvent(&Canvas(), &move);
    }
    void Hover(TPoint page) { Hover(Screen(page)); }

    template <typename T>
    T& Add(const TRect& bounds) {
        return AddItem<T>(Layout(), bounds);
    }

    std::vector<TKorvane_GraphicItem*> Order() {
        std::vector<TKorvane_GraphicItem*> order;
        for (const auto& item : Layout().Items()) order.push_back(item.get());
        return order;
    }

    // Dialogs scripted for this test; SetUp hands them to FailOnUnscripted before the form opens.
    TScriptedDialogs fDialogs;
    // Owns the project that holds the shown layout; replaced by Open and by the timetable-drag
    // test.
    std::unique_ptr<TKorvane_Project> fProject;
    // Declared after fProject, so when the fixture is destroyed the form goes before the project.
    std::unique_ptr<TFormDesigner> fForm;
    // True between a Press through these helpers and its Release; tests that press through QTest
    // directly set it themselves.
    bool fPressed = false;
};

// ---------------------------------------------------------------------------------
// Adding

TEST_F(DesignerCanvasTools, AddedTextIsCentredOnThePressAndSelected) {
    // Clicking the add-text button arms the tool; 11 is the canvas cursor that all three add tools
    // share, per the cursor test.
    QTest::mouseClick(&Button("fBtnAddText"), Qt::LeftButton);
    EXPECT_EQ(fForm->ActiveTool(), tkAddText);
    EXPECT_EQ(fForm->CanvasCursor(), 11);
    // A single click places the element; no drag is needed.
    Click(TPoint{300, 400});
    ASSERT_EQ(Layout().Items().size(), 1u);
    auto* text = dynamic_cast<TKorvane_TextElement*>(Layout().Items()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text(), "Text");
    // The new text is 200 × 32 and centred on the press: 300 ± 100 across, 400 ± 16 down.
    EXPECT_EQ(text->Bounds(), (TRect{200, 384, 400, 416}));
    EXPECT_EQ(fForm->Selected(), text);
    // The add tool is used once; the designer falls back to the select tool, its button and cursor
    // 6.
    EXPECT_EQ(fForm->ActiveTool(), tkSelect);
    EXPECT_TRUE(Button("fBtnToolSelect").isChecked());
    EXPECT_EQ(fForm->CanvasCursor(), 6);
    EXPECT_TRUE(fForm->AnyChange());
}

TEST_F(DesignerCanvasTools, AddedElementsTakeTheirSizesAndStayInsideTheMargins) {
    struct TCase {
        const char* Button;
        TPoint At;
        TKorvane_GraphicItemType Type;
        TRect Expected;
    };
    // Each case arms its button, clicks once and reads the last element in the list, which is the
    // one just added.
    for (const TCase& c : {
             // An image is 180 × 140, so centred on (400, 500) it gives (310, 430, 490, 570);
             // centred on (760, 1100) it would reach 850 and 1170, so it is pushed left and up
             // until its right and bottom edges lie on the margins at 737 and 1066.
             TCase{"fBtnAddImage", {400, 500}, gitImage, {310, 430, 490, 570}},
             TCase{"fBtnAddImage", {760, 1100}, gitImage, {557, 926, 737, 1066}},
             // Near the top-left corner a timetable is pushed inside the margins.
             TCase{"fBtnAddSchedule", {30, 40}, gitScheduleEmbed, {57, 57, 737, 857}},
         }) {
        QTest::mouseClick(&Button(c.Button), Qt::LeftButton);
        Click(c.At);
        ASSERT_FALSE(Layout().Items().empty());
        const TKorvane_GraphicItem& added = *Layout().Items().back();
        EXPECT_EQ(added.ItemType(), c.Type) << c.Button;
        EXPECT_EQ(added.Bounds(), c.Expected) << c.Button;
        // The added element is selected in every case.
        EXPECT_EQ(fForm->Selected(), &added);
    }
    // The text comes in the current language.
    SetCurrentLanguage(1);
    // AddElement places an element directly at a page point, without a click.
    fForm->AddElement(tkAddText, TPoint{300, 300});
    EXPECT_EQ(dynamic_cast<TKorvane_TextElement&>(*Layout().Items().back()).Text(), TextOf(107));
    // Language 0 is restored so the rest of the run sees the default text.
    SetCurrentLanguage(0);
}

// A timetable too large for the content rectangle shrinks in proportion to fit it and
// lies inside the margins.
TEST_F(DesignerCanvasTools, NewTimetableShrinksToFitBetweenTheMargins) {
    struct TCase {
        TReportPageSize Size;
        TReportPageOrientation Orientation;
        std::int32_t Mm;  // custom pages: width and height
        TRect Expected;
    };
    // The default timetable is 680 × 800, as the sizes test shows. Landscape leaves 680 pixels of
    // height, a factor of 680 / 800 = 0.85, giving 578 × 680 from (57, 57). Custom 150 mm leaves
    // 453, a factor of 453 / 800, giving 385 × 453, so (57, 57, 442, 510).
    for (const TCase& c : {
             // Landscape A4: 1123 × 794 pixels, 1009 × 680 inside the margins.
             TCase{rpsA4, rpoLandscape, 0, {57, 57, 635, 737}},
             // 150 mm = 567 pixels, 453 × 453 inside the margins.
             TCase{rpsCustom, rpoPortrait, 150, {57, 57, 442, 510}},
         }) {
        fProject->SetPageSize(c.Size);
        fProject->SetPageOrientation(c.Orientation);
        // The custom case sets its width and height after the preset has been applied.
        fProject->ApplyPagePreset();
        if (c.Size == rpsCustom) {
            fProject->SetPageWidth(c.Mm);
            fProject->SetPageHeight(c.Mm);
        }
        QTest::mouseClick(&Button("fBtnAddSchedule"), Qt::LeftButton);
        // Pressed near the page's corner so the shrunken timetable is pushed against the top-left
        // margins.
        Click(TPoint{30, 40});
        const TRect b = Layout().Items().back()->Bounds();
        EXPECT_EQ(b, c.Expected);
        // Besides the exact bounds, each edge is checked against the margin rectangle.
        const TRect margins = ProjectMarginRect(*fProject);
        EXPECT_TRUE(b.Left >= margins.Left && b.Top >= margins.Top && b.Right <= margins.Right &&
                    b.Bottom <= margins.Bottom);
    }
}

// ---------------------------------------------------------------------------------
// Moving and resizing

TEST_F(DesignerCanvasTools, DraggingMovesAndAHandleResizesDownToTheMinimum) {
    auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 350});
    // Pressing inside the text selects it and grabs its body, so the drag that follows moves it.
    Press(TPoint{400, 320});
    EXPECT_EQ(fForm->Selected(), &text);
    EXPECT_EQ(fForm->DragHandle(), kHandleBody);
    Drag(TPoint{410, 330});
    // Moves add up from the press: (430, 345) − (400, 320) shifts the text by (30, 25).
    Drag(TPoint{430, 345});
    EXPECT_EQ(text.Bounds(), (TRect{330, 325, 530, 375}));
    Release(TPoint{430, 345});
    // Release ends the drag and clears the handle, and the move has counted as a change.
    EXPECT_FALSE(fForm->Dragging());
    EXPECT_EQ(fForm->DragHandle(), kHandleNone);
    EXPECT_TRUE(fForm->AnyChange());

    // The right edge far past the left one leaves 10 pixels at the old left edge.
    Press(TPoint{530, 350});
    // Handle 4 is the middle of the right edge, at (530, 350) on the bounds (330, 325, 530, 375).
    EXPECT_EQ(fForm->DragHandle(), 4);
    Drag(TPoint{200, 360});
    Release(TPoint{200, 360});
    EXPECT_EQ(text.Bounds(), (TRect{330, 325, 340, 375}));
    // The bottom edge far above the top one: 10 high at the old top edge.
    text.SetBounds(TRect{330, 325, 530, 375});
    Press(TPoint{430, 375});
    // Handle 6 is the middle of the bottom edge.
    EXPECT_EQ(fForm->DragHandle(), 6);
    Drag(TPoint{430, 100});
    Release(TPoint{430, 100});
    EXPECT_EQ(text.Bounds(), (TRect{330, 325, 530, 335}));
}

// A timetable dragged with the mouse at zoom 1, 3 and 5 follows the mouse, and the
// panel with it, while the project counts no change and the canvas draws the
// timetable from its paint cache, at the new place.
TEST_F(DesignerCanvasTools, ADraggedTimetableCountsNoChangeAndRedrawsNoTimetable) {
    // The fixture's form goes first; then a small school project with a timetable embed on its
    // first print layout replaces the A4 one.
    fForm.reset();
    fProject = MakeSmallSchool();
    fProject->PrintLayouts().push_back(std::make_unique<TKorvane_PrintLayout>());
    auto& embed =
        AddItem<TKorvane_ScheduleEmbed>(*fProject->PrintLayouts()[0], TRect{40, 40, 754, 560});
    fForm = ShowDesigner(*fProject->PrintLayouts()[0], *fProject, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    // The X spin box shows the selected element's left edge and must follow the drag.
    const auto& x = *fForm->findChild<QSpinBox*>(QStringLiteral("fSpinX"));
    for (double zoom : {1.0, 3.0, 5.0}) {
        SetZoom(zoom);
        // Each zoom starts from the same bounds and selection, since the previous round moved the
        // timetable.
        embed.SetBounds(TRect{40, 40, 754, 560});
        fForm->SelectItem(&embed);
        // Events run so the selected timetable is painted, and its render counted, before the drag
        // starts.
        QCoreApplication::processEvents();
        // At least one render must exist before the drag so there is something cached to draw
        // from.
        const std::int64_t renders = fForm->TimetableRenders();
        ASSERT_GT(renders, 0) << zoom;
        const std::uint64_t changes = fProject->ChangeCount();
        Press(TPoint{100, 80});
        ASSERT_EQ(fForm->DragHandle(), kHandleBody) << zoom;
        // Five steps of (4, 2) end at (120, 90), a shift of (20, 10); each step's events run so
        // the canvas repaints mid-drag.
        for (int i = 1; i <= 5; ++i) {
            Drag(TPoint{100 + 4 * i, 80 + 2 * i});
            QCoreApplication::processEvents();
        }
        Release(TPoint{120, 90});
        // (40, 40, 754, 560) shifted by (20, 10).
        EXPECT_EQ(embed.Bounds(), (TRect{60, 50, 774, 570})) << zoom;
        EXPECT_EQ(x.value(), 60) << zoom;
        const QImage canvas = Canvas().grab().toImage();
        // The grab is also written to the output path; the checks below use the image in memory.
        canvas.save(
            OutputPath(QStringLiteral("designer_window_timetable_dragged_zoom%1.png").arg(zoom)));
        // The paint state is built from the form's current view, grid and selection, so
        // PaintDesignerCanvas draws the same scene straight into an image.
        TDesignerPaintState state;
        state.Layout = fForm->Layout();
        state.Project = fProject.get();
        state.View = fForm->View();
        state.ShowGrid = fForm->ShowGrid();
        state.GridStep = GridStepPx();
        state.Selected = fForm->Selected();
        QImage direct(canvas.size(), QImage::Format_RGB32);
        {
            QPainter painter(&direct);
            PaintDesignerCanvas(painter, state);
        }
        // A limit of 1 in every colour channel allows for small rounding between the two ways of
        // drawing, yet fails if the timetable sits anywhere else.
        EXPECT_LE(ChannelDistance(canvas, direct), 1)
            << zoom << ": the canvas shows the timetable at its new place";
        // The drag added nothing to the project's change count, and no timetable was rendered
        // again.
        EXPECT_EQ(fProject->ChangeCount(), changes) << zoom;
        EXPECT_EQ(fForm->TimetableRenders(), renders) << zoom;
    }
}

TEST_F(DesignerCanvasTools, PressAndReleaseOnAnElementCountsAsAChange) {
    auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 350});
    Click(TPoint{400, 320});
    // The bounds stay exactly as they were, yet AnyChange reports a change.
    EXPECT_EQ(text.Bounds(), (TRect{300, 300, 500, 350}));
    EXPECT_TRUE(fForm->AnyChange());
}

TEST_F(DesignerCanvasTools, SnappedDragGoesToTheGridThenToTheMargins) {
    auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 350});
    // The snap button turns on snapping to grid lines, which in these cases lie at multiples of
    // 76: 304, 380 and 532.
    QTest::mouseClick(&Button("fBtnSnapGrid"), Qt::LeftButton);
    ASSERT_TRUE(fForm->SnapGrid());
    Press(TPoint{400, 320});
    // The left and top edges (390, 310) go to the grid lines 380 and 304.
    Drag(TPoint{490, 330});
    // The drag is (90, 10), so the left and top edges would be 390 and 310; each goes to the
    // nearer grid line.
    EXPECT_EQ(text.Bounds(), (TRect{380, 304, 580, 354}));
    // Left 541 goes to the grid line 532; the right edge, then at 732, is within 10
    // pixels of the margin at 737, which takes it.
    Drag(TPoint{641, 330});
    EXPECT_EQ(text.Bounds(), (TRect{537, 304, 737, 354}));
    Release(TPoint{641, 330});

    // Without snapping the margin still takes an edge within 10 pixels.
    QTest::mouseClick(&Button("fBtnSnapGrid"), Qt::LeftButton);
    Press(TPoint{600, 320});
    // A drag of 64 − 537 = −473 would put the left edge at 64, within 10 of the margin at 57.
    Drag(TPoint{600 - 537 + 64, 320});
    EXPECT_EQ(text.Bounds().Left, 57);
    Release(TPoint{127, 320});
}

// ---------------------------------------------------------------------------------
// Rotating

class DesignerRotation : public DesignerCanvasTools {
  protected:
    // A text (300, 300, 500, 400) turned by rotation, pressed on its rotation handle at
    // the page point at `press` from its centre (400, 350).
    TKorvane_TextElement& PressHandle(std::int32_t rotation, TPoint press) {
        // A text 200 × 100 centred on (400, 350); it is selected first, and HandleAt must report
        // the rotation handle at the press point before the press is sent.
        auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 400});
        text.SetRotation(rotation);
        fForm->SelectItem(&text);
        const TPoint p{400 + press.X, 350 + press.Y};
        EXPECT_EQ(fForm->HandleAt(p), kHandleRotate);
        Press(p);
        EXPECT_TRUE(fForm->Rotating());
        return text;
    }
    // The page point 600 pixels from the centre at the angle (degrees, clockwise).
    static TPoint AtAngle(double degrees) {
        // A radius of 600 keeps the rounding to whole pixels small: one pixel there is about 0.1
        // degrees.
        const double a = degrees * std::numbers::pi / 180;
        return TPoint{400 + RoundHalfEven(600 * std::cos(a)),
                      350 + RoundHalfEven(600 * std::sin(a))};
    }
};

TEST_F(DesignerRotation, AnglesStayWithinAFullTurn) {
    struct TCase {
        std::int32_t Rotation;
        TPoint Press;  // on the handle, at an angle that is exact
        double MoveTo;
        std::int32_t Expected;
    };
    // Turned by 315 the handle lies at -135 degrees: the drag adds 450 to the angle.
    // Turned by -135 it lies at 135: the drag subtracts 270.
    for (const TCase& c : {
             // Results are the sum reduced by whole turns, keeping its sign: 360 gives 0, 370
             // gives 10, −365 gives −5, and −180 is already within a turn.
             TCase{315, {-52, -52}, -90, 0},    // 360
             TCase{315, {-52, -52}, -80, 10},   // 370
             TCase{-135, {-52, 52}, -95, -5},   // -365
             TCase{-135, {-52, 52}, 90, -180},  // -180
             TCase{0, {0, -74}, -60, 30},
         }) {
        TKorvane_TextElement& text = PressHandle(c.Rotation, c.Press);
        Drag(AtAngle(c.MoveTo));
        EXPECT_EQ(text.Rotation(), c.Expected) << c.Rotation << " to " << c.MoveTo;
        Release(AtAngle(c.MoveTo));
        EXPECT_FALSE(fForm->Rotating());
        // Rotating changes only the angle, never the bounds.
        EXPECT_EQ(text.Bounds(), (TRect{300, 300, 500, 400}));
    }
    EXPECT_TRUE(fForm->AnyChange());
}

TEST_F(DesignerRotation, SnappingTurnsBy15Degrees) {
    QTest::mouseClick(&Button("fBtnSnapGrid"), Qt::LeftButton);
    // Unturned, the handle sits 74 pixels above the centre, at −90 degrees.
    TKorvane_TextElement& text = PressHandle(0, TPoint{0, -74});
    // -53 degrees from the centre is 37 from the handle's start: 2.47 steps.
    Drag(AtAngle(-53));
    EXPECT_EQ(text.Rotation(), 30);
    // −37.4 degrees is 52.6 from the start, 3.51 steps, which rounds to 4 and so to 60: steps
    // round to the nearest rather than down.
    Drag(AtAngle(-90 + 52.6));
    EXPECT_EQ(text.Rotation(), 60);
    // 170 degrees from the centre is 260 from the start: 17.3 steps.
    Drag(AtAngle(170));
    EXPECT_EQ(text.Rotation(), 255);
    Release(AtAngle(-190));
}

// ---------------------------------------------------------------------------------
// Rubber band

TEST_F(DesignerCanvasTools, RubberBandSelectsTheUpperElementLyingWhollyInside) {
    auto& outer = Add<TKorvane_TextElement>(TRect{100, 100, 200, 200});
    auto& inner = Add<TKorvane_ShapeElement>(TRect{120, 120, 180, 180});
    Add<TKorvane_ImageElement>(TRect{400, 400, 500, 500});  // partly under the second band
    auto& hidden = Add<TKorvane_ShapeElement>(TRect{600, 600, 650, 650});
    hidden.SetVisible(false);
    // Pressing on empty page with the select tool starts the band.
    Press(TPoint{90, 90});
    EXPECT_TRUE(fForm->RectActive());
    Drag(TPoint{450, 450});
    // The band (90, 90)–(450, 450) holds both the outer text and the inner shape wholly; the inner
    // one, added later, lies above and is chosen.
    Release(TPoint{450, 450});
    EXPECT_FALSE(fForm->RectActive());
    EXPECT_EQ(fForm->Selected(), &inner);

    // Over part of an element only: nothing.
    Press(TPoint{390, 390});
    Drag(TPoint{450, 450});
    Release(TPoint{450, 450});
    EXPECT_EQ(fForm->Selected(), nullptr);

    // Over nothing: the selection goes.
    fForm->SelectItem(&outer);
    Press(TPoint{250, 250});
    Drag(TPoint{350, 350});
    Release(TPoint{350, 350});
    EXPECT_EQ(fForm->Selected(), nullptr);
    // An invisible element is never selected by the band.
    Press(TPoint{590, 590});
    Drag(TPoint{660, 660});
    Release(TPoint{660, 660});
    EXPECT_EQ(fForm->Selected(), nullptr);
    // Band selections never count as changes.
    EXPECT_FALSE(fForm->AnyChange());
}

// ---------------------------------------------------------------------------------
// Zoom and pan

TEST_F(DesignerCanvasTools, ZoomClicksAndRectangles) {
    QTest::mouseClick(&Button("fBtnToolZoomIn"), Qt::LeftButton);
    const QPoint before = Screen(TPoint{300, 400});
    // Each zoom-in click multiplies the zoom by 1.25 about the clicked point.
    Click(TPoint{300, 400});
    EXPECT_DOUBLE_EQ(fForm->View().Zoom, 1.25);
    EXPECT_EQ(Screen(TPoint{300, 400}), before) << "the point stays under the mouse";

    // A rectangle zooms to fit it.
    SetZoom(1);
    // The band is 200 × 100, so the zoom is the smaller of the two ratios that fit it into the
    // canvas, and the view centres on its middle (200, 150).
    Press(TPoint{100, 100});
    Drag(TPoint{300, 200});
    Release(TPoint{300, 200});
    const double w = Canvas().width();
    const double h = Canvas().height();
    EXPECT_DOUBLE_EQ(fForm->View().Zoom, std::min(w / 200, h / 100));
    EXPECT_DOUBLE_EQ(fForm->View().OriginX, 200);
    EXPECT_DOUBLE_EQ(fForm->View().OriginY, 150);

    QTest::mouseClick(&Button("fBtnToolZoomOut"), Qt::LeftButton);
    SetZoom(2);
    // Zoom-out clicks divide by 1.25: 2 / 1.25 = 1.6.
    Click(TPoint{50, 60});
    EXPECT_DOUBLE_EQ(fForm->View().Zoom, 1.6);
    SetZoom(2);
    // The zoom-out band is 200 × 50: the zoom is multiplied by the larger share of the canvas that
    // the band takes, centred on x = 110.
    Press(TPoint{10, 10});
    Drag(TPoint{210, 60});
    Release(TPoint{210, 60});
    EXPECT_DOUBLE_EQ(fForm->View().Zoom, std::max(200 / w, 50 / h) * 2);
    EXPECT_DOUBLE_EQ(fForm->View().OriginX, 110);
    // View changes are not project changes.
    EXPECT_FALSE(fForm->AnyChange());
}

TEST_F(DesignerCanvasTools, QuickSecondClickZoomsAgain) {
    QTest::mouseClick(&Button("fBtnToolZoomIn"), Qt::LeftButton);
    const QPoint at = Screen(TPoint{300, 400});
    // The first click zooms to 1.25.
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, at);
    // As a user's quick second click arrives: the double-click event, then the release.
    QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, at);
    // The double click counts as a second zoom click rather than being swallowed.
    EXPECT_DOUBLE_EQ(fForm->View().Zoom, 1.25 * 1.25);
}

TEST_F(DesignerCanvasTools, ZoomClicksAtTheLimitsChangeNothing) {
    struct TCase {
        const char* Button;
        double Zoom;
    };
    // At 16 the zoom-in tool and at 0.05 the zoom-out tool are at their limits; a click there
    // leaves the zoom and both origin coordinates as they were.
    for (const TCase& c : {TCase{"fBtnToolZoomIn", 16}, TCase{"fBtnToolZoomOut", 0.05}}) {
        QTest::mouseClick(&Button(c.Button), Qt::LeftButton);
        SetZoom(c.Zoom);
        const TDesignerView view = fForm->View();
        Click(TPoint{100, 100});
        EXPECT_EQ(fForm->View().Zoom, view.Zoom) << c.Button;
        EXPECT_EQ(fForm->View().OriginX, view.OriginX) << c.Button;
        EXPECT_EQ(fForm->View().OriginY, view.OriginY) << c.Button;
    }
}

TEST_F(DesignerCanvasTools, PanningMovesTheOriginAgainstTheMouse) {
    QTest::mouseClick(&Button("fBtnToolHand"), Qt::LeftButton);
    EXPECT_EQ(fForm->CanvasCursor(), 9);
    SetZoom(2);
    const TDesignerView before = fForm->View();
    // Pressed straight through QTest at canvas coordinates, so fPressed is kept by hand.
    const QPoint start(400, 300);
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, start);
    fPressed = true;
    // While the hand is held, both the canvas and the application cursor change.
    EXPECT_EQ(fForm->CanvasCursor(), 10);
    EXPECT_EQ(CurrentScreenCursor(), 10);
    QTest::mouseMove(&Canvas(), start + QPoint(10, -4));
    QTest::mouseMove(&Canvas(), start + QPoint(30, -20));
    // At zoom 2 a move of (30, −20) screen pixels shifts the origin by (−15, +10) page pixels.
    EXPECT_DOUBLE_EQ(fForm->View().OriginX, before.OriginX - 30 / 2.0);
    EXPECT_DOUBLE_EQ(fForm->View().OriginY, before.OriginY + 20 / 2.0);
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, start + QPoint(30, -20));
    fPressed = false;
    EXPECT_FALSE(fForm->Panning());
    EXPECT_EQ(fForm->CanvasCursor(), 9);
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
    EXPECT_FALSE(fForm->AnyChange());
}

// Every way a pan ends gives the application's cursor back, once.
TEST_F(DesignerCanvasTools, EveryEndOfAPanRestoresTheApplicationCursor) {
    // Each entry ends a pan a different way: a real release, a tool change, a bare move standing
    // for a lost release, hiding the form, or destroying it.
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"release", [&] { QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, QPoint(420, 310)); }},
        {"tool", [&] { fForm->SetTool(tkSelect); }},
        {"lost release", [&] { Hover(QPoint(420, 310)); }},
        {"hidden", [&] { fForm->hide(); }},
        {"destroyed", [&] { fForm.reset(); }},
    };
    for (const auto& [name, end] : ends) {
        // Each round opens a fresh form, since the previous round may have hidden or destroyed it.
        Open();
        fForm->SetTool(tkHand);
        QTest::mousePress(&Canvas(), Qt::LeftButton, {}, QPoint(400, 300));
        fPressed = true;
        ASSERT_EQ(CurrentScreenCursor(), 10) << name;
        end();
        // QTest's record of the press is cleared whichever way the pan ended.
        ForgetPress();
        EXPECT_EQ(CurrentScreenCursor(), crDefault) << name;
        // After destruction there is no form left to check further.
        if (!fForm) continue;
        EXPECT_FALSE(fForm->Panning()) << name;
        // A later release or tool change does not restore a second time: a cursor set
        // by someone else stays.
        const TScreenCursorScope wait(crWait);
        // With another cursor set, a zoom click must leave it in place, because the ended pan owes
        // no second restore.
        fForm->SetTool(tkZoomIn);
        QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, QPoint(400, 300));
        EXPECT_EQ(CurrentScreenCursor(), crWait) << name;
    }
}

// ---------------------------------------------------------------------------------
// Lost releases

TEST_F(DesignerCanvasTools, MoveWithoutButtonEndsTheDragAsItsReleaseWould) {
    auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 350});
    Press(TPoint{400, 320});
    Drag(TPoint{420, 330});
    // Dragged by (20, 10) before the release goes astray.
    ASSERT_EQ(text.Bounds(), (TRect{320, 310, 520, 360}));
    // A pop-up took the release; the bare mouse moves on.
    Hover(TPoint{600, 600});
    EXPECT_FALSE(fForm->Dragging());
    EXPECT_EQ(fForm->DragHandle(), kHandleNone);
    EXPECT_TRUE(fForm->AnyChange());
    // A second bare move no longer drags, so the bounds stay.
    Hover(TPoint{650, 700});
    EXPECT_EQ(text.Bounds(), (TRect{320, 310, 520, 360}));
    // The first press is cleared in QTest before the next one starts.
    ForgetPress();

    // A rubber band the same way: it selects as on its release.
    Press(TPoint{250, 250});
    Drag(TPoint{550, 400});
    Hover(TPoint{560, 410});
    EXPECT_FALSE(fForm->RectActive());
    EXPECT_EQ(fForm->Selected(), &text);
    // Later bare moves leave the selection alone.
    Hover(TPoint{100, 100});
    EXPECT_EQ(fForm->Selected(), &text);
}

TEST_F(DesignerCanvasTools, MoveWithoutButtonEndsTheRotation) {
    auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 400});
    fForm->SelectItem(&text);
    // The press is 24 pixels above the top edge of the selected text, on its rotation handle.
    Press(TPoint{400, 276});
    ASSERT_TRUE(fForm->Rotating());
    // (500, 350) lies straight right of the centre, at 0 degrees, which is 90 from the handle's
    // start.
    Drag(TPoint{500, 350});
    EXPECT_EQ(text.Rotation(), 90);
    Hover(TPoint{400, 500});
    EXPECT_FALSE(fForm->Rotating());
    EXPECT_EQ(text.Rotation(), 90);
    EXPECT_TRUE(fForm->AnyChange());
}

// ---------------------------------------------------------------------------------
// Delete and z-order

TEST_F(DesignerCanvasTools, DeleteAndZOrderChangeTheListAndCount) {
    struct TCase {
        const char* Button;
        int Selected;
        std::vector<int> Order;  // of the elements 0, 1, 2 afterwards
    };
    for (const TCase& c : {
             // The three elements overlap diagonally, and the list order is their stacking order:
             // ToFront moves the selected one to the end and ToBack to the start, and one already
             // there stays.
             TCase{"fBtnToFront", 0, {1, 2, 0}},
             TCase{"fBtnToFront", 1, {0, 2, 1}},
             TCase{"fBtnToFront", 2, {0, 1, 2}},
             TCase{"fBtnToBack", 2, {2, 0, 1}},
             TCase{"fBtnToBack", 1, {1, 0, 2}},
             TCase{"fBtnToBack", 0, {0, 1, 2}},
             TCase{"fBtnDelete", 1, {0, 2}},
         }) {
        // Each case starts from a fresh form, so these three elements are the only ones.
        Open();
        TKorvane_GraphicItem* items[] = {&Add<TKorvane_TextElement>(TRect{100, 100, 200, 200}),
                                         &Add<TKorvane_ShapeElement>(TRect{150, 150, 250, 250}),
                                         &Add<TKorvane_ImageElement>(TRect{200, 200, 300, 300})};
        fForm->SelectItem(items[c.Selected]);
        QTest::mouseClick(&Button(c.Button), Qt::LeftButton);
        std::vector<TKorvane_GraphicItem*> expected;
        for (int i : c.Order) expected.push_back(items[i]);
        EXPECT_EQ(Order(), expected) << c.Button << " " << c.Selected;
        EXPECT_TRUE(fForm->AnyChange()) << c.Button << " " << c.Selected;
        const bool deleted = std::string(c.Button) == "fBtnDelete";
        // Deleting clears the selection; reordering keeps it on the same element.
        EXPECT_EQ(fForm->Selected(), deleted ? nullptr : items[c.Selected]);
    }
}

TEST_F(DesignerCanvasTools, CommandsWithoutSelectionDoNothing) {
    Add<TKorvane_TextElement>(TRect{100, 100, 200, 200});
    for (const char* button : {"fBtnDelete", "fBtnToFront", "fBtnToBack"})
        QTest::mouseClick(&Button(button), Qt::LeftButton);
    EXPECT_EQ(Layout().Items().size(), 1u);
    EXPECT_FALSE(fForm->AnyChange());
}

// ---------------------------------------------------------------------------------
// Cursors

TEST_F(DesignerCanvasTools, CanvasCursorOverEveryHandleAndForEveryTool) {
    auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 400});
    fForm->SelectItem(&text);
    // The expected canvas cursor for each handle index; opposite corners share a cursor, and so do
    // opposite edge middles.
    const int byHandle[] = {1, 4, 2, 3, 3, 2, 4, 1, 5, 6, 14};
    // One point per handle index: the top row left to right, the two side middles, the bottom row,
    // the centre, a body point, then the rotation knob 24 pixels above the top edge.
    const TPoint places[] = {{300, 300}, {400, 300}, {500, 300}, {300, 350}, {500, 350}, {300, 400},
                             {400, 400}, {500, 400}, {400, 350}, {350, 330}, {400, 276}};
    for (int h = 0; h <= kHandleRotate; ++h) {
        Hover(places[h]);
        EXPECT_EQ(fForm->CanvasCursor(), byHandle[h]) << "handle " << h;
    }
    // Off the element, the select tool's own cursor 6 shows.
    Hover(TPoint{700, 700});
    EXPECT_EQ(fForm->CanvasCursor(), 6);

    struct TCase {
        TToolKind Tool;
        int Cursor;
    };
    for (const TCase& c :
         {TCase{tkZoomIn, 7}, TCase{tkZoomOut, 8}, TCase{tkHand, 9}, TCase{tkAddText, 11},
          TCase{tkAddImage, 11}, TCase{tkAddSchedule, 11}, TCase{tkSelect, 6}}) {
        fForm->SetTool(c.Tool);
        EXPECT_EQ(fForm->CanvasCursor(), c.Cursor) << int(c.Tool);
        // Over a handle the tool's own cursor stays.
        Hover(TPoint{300, 300});
        // Only the select tool shows the handle's cursor, which is 1 for the top-left corner.
        EXPECT_EQ(fForm->CanvasCursor(), c.Tool == tkSelect ? 1 : c.Cursor) << int(c.Tool);
        EXPECT_EQ(fForm->ActiveTool(), c.Tool);
    }
}

// ---------------------------------------------------------------------------------
// Bounds from a damaged file

TEST_F(DesignerCanvasTools, ElementAtThe32BitLimitsCanBeHoveredDraggedResizedAndTurned) {
    // Bounds 300 × 200 ending exactly at the largest 32-bit coordinate.
    const TRect high{kMax - 300, kMax - 200, kMax, kMax};
    auto& text = Add<TKorvane_TextElement>(high);
    fForm->SelectItem(&text);
    // Snapping is on, so grid and margin rounding also run at these coordinates.
    QTest::mouseClick(&Button("fBtnSnapGrid"), Qt::LeftButton);
    // The view zooms onto the element so that its points can be reached on the screen.
    fForm->ZoomToRect(high, 1);
    const TPoint centre{kMax - 150, kMax - 100};
    // Hovering its corners and centre runs the handle hit test at these coordinates.
    for (const TPoint p : {TPoint{kMax - 300, kMax - 200}, centre, TPoint{kMax, kMax}}) Hover(p);
    // Moved towards the limit: stops there with its size.
    Press(centre);
    // A drag of (50, 50) would push the right edge past kMax; the element stops with its right
    // edge at the limit and keeps its 300 × 200 size.
    Drag(TPoint{kMax - 100, kMax - 50});
    Release(TPoint{kMax - 100, kMax - 50});
    EXPECT_EQ(text.Bounds().Right, kMax);
    EXPECT_EQ(text.Bounds().Width(), 300);
    EXPECT_EQ(text.Bounds().Height(), 200);
    // The bottom-right corner pulled outwards stays at the limit.
    const TRect b = text.Bounds();
    // One pixel inside the bottom-right corner still hits handle 7.
    Press(TPoint{b.Right - 1, b.Bottom - 1});
    EXPECT_EQ(fForm->DragHandle(), 7);
    Drag(TPoint{kMax, kMax});
    Release(TPoint{kMax, kMax});
    EXPECT_EQ(text.Bounds().BottomRight(), (TPoint{kMax, kMax}));
    // Turned by its handle.
    const TRect knob = HandleRect(kHandleRotate, text.Bounds(), fForm->View().Zoom);
    // Midpoints are taken in 64 bits, since the sum of two coordinates near kMax does not fit in
    // 32.
    const auto mid = [](std::int64_t a, std::int64_t b) { return std::int32_t((a + b) / 2); };
    const TPoint handle{mid(knob.Left, knob.Right), mid(knob.Top, knob.Bottom)};
    Press(handle);
    EXPECT_TRUE(fForm->Rotating());
    // Straight right of the element's centre is 0 degrees, 90 from the knob above, hence a
    // rotation of 90.
    Drag(TPoint{kMax, mid(text.Bounds().Top, text.Bounds().Bottom)});
    Release(TPoint{kMax, kMax});
    EXPECT_EQ(text.Rotation(), 90);
    // A forced repaint draws the turned element at the limit.
    Canvas().repaint();

    // An element over the whole range, its centre at (0, 0).
    auto& whole = Add<TKorvane_ShapeElement>(TRect{kMin, kMin, kMax, kMax});
    fForm->SelectItem(&whole);
    whole.SetRotation(45);
    // The view covers only (−100, −100)–(100, 100) of the huge element.
    fForm->ZoomToRect(TRect{-100, -100, 100, 100}, 1);
    Hover(TPoint{0, 0});
    // Cursor 5 is the one the cursor test expects over the centre handle.
    EXPECT_EQ(fForm->CanvasCursor(), 5);
    Press(TPoint{0, 0});
    Drag(TPoint{40, 40});
    Release(TPoint{40, 40});
    // A drag of (40, 40) cannot move an element that spans the whole range, so its bounds stay.
    EXPECT_EQ(whole.Bounds(), (TRect{kMin, kMin, kMax, kMax}));
    Canvas().repaint();
}

// ---------------------------------------------------------------------------------
// Screenshot

TEST_F(DesignerCanvasTools, ScreenshotOfATurnedElementAndTheRubberBand) {
    auto& text = Add<TKorvane_TextElement>(TRect{250, 200, 450, 280});
    text.SetText(QStringLiteral("Timetable 2026"));
    text.SetBorderWidth(1);
    text.SetRotation(45);
    fForm->SelectItem(&text);
    Add<TKorvane_ShapeElement>(TRect{520, 120, 640, 200});
    // The zoom tool's band leaves the selection as it is.
    fForm->SetTool(tkZoomIn);
    // The band starts at (480, 100), away from the text, and is still held when the form is
    // grabbed.
    Press(TPoint{480, 100});
    Drag(TPoint{700, 330});
    // repaint draws at once, before the form is grabbed.
    Canvas().repaint();
    const QImage shot = fForm->grab().toImage();
    shot.save(OutputPath("designer_tools_rotated_band.png"));
    // Canvas pixels are found in the form's grab by offsetting with the canvas's position inside
    // the form.
    const QPoint origin = Canvas().mapTo(fForm.get(), QPoint(0, 0));
    const auto pixel = [&](TPoint screen) {
        return shot.pixelColor(origin + QPoint(screen.X, screen.Y));
    };
    TDesignerView view = fForm->View();
    // The same frame points the painter uses give where the knob and the centre handle should be.
    const TSelectionPoints points = SelectionFramePoints(text, view);
    EXPECT_EQ(pixel(points.Rotate), ToQColor(kRotationHandleColor)) << "the rotation knob";
    EXPECT_EQ(pixel(points.Handles[kHandleCentre]), ToQColor(kSelectionColor));
    // The band's left edge at x 480, dashed: green somewhere along it.
    int green = 0;
    const TPoint bandTop = fForm->PageToScreen(480, 100);
    // A column three pixels wide and 40 tall along the band's left edge is scanned, since the
    // dashes leave gaps.
    for (int y = bandTop.Y; y < bandTop.Y + 40; ++y)
        for (int x = bandTop.X - 1; x <= bandTop.X + 1; ++x)
            green += pixel(TPoint{x, y}) == ToQColor(kZoomBandColor);
    EXPECT_GT(green, 5);
    // The release comes only after the grab, so the band was still drawn when the screenshot was
    // taken.
    Release(TPoint{700, 330});
}

}  // namespace
}  // namespace korvane
