/*
 * Tests the designer's canvas painter by painting layout states into a 1000×800 RGB image and
 * reading back pixel colours at points worked out from the view's zoom and page position. The
 * fixture makes sure the test application exists, builds views that put the page's top-left corner
 * at a chosen screen point, and turns a project's first print layout into a paint state; some
 * paints also save a PNG through OutputPath for inspection. Tests cover the desk, page, margins
 * and grid, selection handles and rotation, live and placeholder timetables, the timetable paint
 * cache with its dirty regions and tiles, pictures, rubber bands and damaged layouts. Each test
 * builds its own project, state and cache; the current language is the one global a test changes,
 * and that test sets it back.
 */
#include "designer/DesignerCanvasPaint.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <set>
#include <utility>

#include "designer/DesignerTools.h"
#include "document/KorvaneCommands.h"
#include "document/KorvaneValueStream.h"
#include "document/UnitTranslate.h"
#include "tests/designer/DesignerFixtures.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using namespace korvane::test;

// Canvas size in device pixels: the view's client size, every image painted here and the
// whole-image scans all use it.
constexpr int kCanvasW = 1000;
constexpr int kCanvasH = 800;

// Turns a stored colour into a QColor so it can be compared directly with QImage::pixelColor
// results.
QColor Rgb(TColor c) {
    return ToQColor(c);
}

class DesignerPaint : public ::testing::Test {
  protected:
    // Makes sure a QApplication exists before any QPainter, font or image work in the test.
    void SetUp() override { WidgetApp(); }

    // The page's top-left corner at screen (left, top).
    static TDesignerView ViewAt(double zoom, int left, int top) {
        // The second and third values place the canvas centre on the page: with the page's left
        // edge at screen x = left, the centre x 500 is (500 − left) / zoom page pixels in; e.g.
        // zoom 0.5 and left 100 give (500 − 100) / 0.5 = 800, and 500 − 800 × 0.5 = 100 puts page
        // x 0 at screen x 100.
        return TDesignerView{zoom, (kCanvasW / 2.0 - left) / zoom, (kCanvasH / 2.0 - top) / zoom,
                             kCanvasW, kCanvasH};
    }

    QImage Paint(const TDesignerPaintState& state, const QString& png = QString()) {
        QImage image(kCanvasW, kCanvasH, QImage::Format_RGB32);
        // Magenta marks every pixel the painter leaves alone; the dirty-region test counts those
        // pixels to prove nothing was painted outside its region.
        image.fill(Qt::magenta);
        {
            // The painter ends at the closing brace, before the image is saved or returned, so all
            // its drawing has reached the image.
            QPainter painter(&image);
            PaintDesignerCanvas(painter, state);
        }
        // An empty name saves nothing; a named paint is also written out for inspection.
        if (!png.isEmpty()) image.save(OutputPath(png));
        return image;
    }

    TDesignerPaintState StateOf(const TKorvane_Project& project, const TDesignerView& view,
                                bool grid = false) {
        TDesignerPaintState state;
        // at(0) throws if the project has no print layout, so every project passed here needs one.
        state.Layout = project.PrintLayouts().at(0).get();
        state.Project = &project;
        state.View = view;
        state.ShowGrid = grid;
        state.GridStep = 38;
        return state;
    }
};

// At zoom 1 the page starts at screen x 100 and the 210 mm width comes to 793 pixels, so x 50 is
// desk, 300 is page, and 100 and 893 are the two borders.
TEST_F(DesignerPaint, DeskPageBorderAndMarginsTakeTheirColours) {
    auto project = MakePageProject(210, 297);
    project->SetPageBackgroundColor(RGBColor(255, 250, 240));
    project->SetMarginLeft(15);
    const QImage image = Paint(StateOf(*project, ViewAt(1, 100, 50)));
    EXPECT_EQ(image.pixelColor(50, 300), Rgb(kDeskColor));
    EXPECT_EQ(image.pixelColor(300, 300), QColor(255, 250, 240));
    EXPECT_EQ(image.pixelColor(100, 300), Rgb(kPageBorderColor));
    EXPECT_EQ(image.pixelColor(100 + 793, 300), Rgb(kPageBorderColor));
    // The margin is 57 pixels (15 mm); its line is dashed, so look along a stretch of it.
    int marginPixels = 0;
    // The 15 mm left margin puts its line at 100 + 57 = 157; counting over a hundred rows
    // tolerates the gaps between dashes.
    for (int y = 200; y < 300; ++y)
        marginPixels += image.pixelColor(157, y) == Rgb(kMarginLineColor);
    EXPECT_GT(marginPixels, 30);
    // One pixel left of the margin line is plain background, so the line is one pixel wide and
    // lies inside the page.
    EXPECT_EQ(image.pixelColor(156, 250), QColor(255, 250, 240));
}

// With no project the painter takes page width and background from the layout itself, and no
// margin lines are drawn.
TEST_F(DesignerPaint, WithoutProjectTheLayoutsOwnPageIsUsedAndNoMargins) {
    TKorvane_PrintLayout layout;
    layout.SetPageWidth(100);  // 378 pixels
    layout.SetBackgroundColor(RGBColor(10, 200, 30));
    TDesignerPaintState state;
    state.Layout = &layout;
    state.View = ViewAt(1, 100, 50);
    state.ShowGrid = false;
    const QImage image = Paint(state);
    EXPECT_EQ(image.pixelColor(300, 300), QColor(10, 200, 30));
    // Pixel 157, where the previous test's margin line lay, shows plain background.
    EXPECT_EQ(image.pixelColor(157, 300), QColor(10, 200, 30));
    // A 378-pixel page from x 100 spans 100..477, so 477 is its right border and 479 already desk.
    EXPECT_EQ(image.pixelColor(100 + 377, 300), Rgb(kPageBorderColor));
    EXPECT_EQ(image.pixelColor(100 + 379, 300), Rgb(kDeskColor));
}

TEST_F(DesignerPaint, GridLinesLie19PixelsApartAtHalfZoom) {
    auto project = MakePageProject(210, 297);
    // Margin lines of their own, off the grid lines.
    for (auto set : {&TKorvane_Project::SetMarginLeft, &TKorvane_Project::SetMarginTop})
        (project.get()->*set)(5);
    // Margins of 5 mm give their lines positions apart from the grid's, so a margin line cannot be
    // counted as a grid column.
    const QImage image = Paint(StateOf(*project, ViewAt(0.5, 100, 20), true),
                               QStringLiteral("designer_grid_zoom_half.png"));
    std::vector<int> columns;
    // Only columns strictly between the page borders are scanned; the half-zoom page is about 397
    // pixels wide.
    for (int x = 101; x < 100 + 397 - 1; ++x) {
        int grid = 0;
        for (int y = 100; y < 400; ++y) grid += image.pixelColor(x, y) == Rgb(kGridLineColor);
        // A column with over 50 grid-coloured pixels in 300 rows counts as a vertical grid line;
        // crossings with horizontal lines alone stay far below that.
        if (grid > 50) columns.push_back(x);
    }
    ASSERT_GE(columns.size(), 15u);
    // The first line lies one step in from the page's left edge: 100 + 19 = 119.
    EXPECT_EQ(columns.front(), 119);
    for (std::size_t i = 1; i < columns.size(); ++i) EXPECT_EQ(columns[i] - columns[i - 1], 19);
}

TEST_F(DesignerPaint, HandlesAreNineScreenPixelsAtEveryZoom) {
    // Handle size is checked at 1, 0.5 and 4 so it is shown to stay fixed in screen pixels rather
    // than scale with zoom.
    for (double zoom : {1.0, 0.5, 4.0}) {
        auto project = MakePageProject(210, 297);
        auto& shape =
            AddItem<TKorvane_ShapeElement>(*project->PrintLayouts()[0], TRect{100, 100, 200, 180});
        TDesignerPaintState state = StateOf(*project, ViewAt(zoom, 20, 20));
        state.Selected = &shape;
        const QImage image = Paint(state);
        // The shape's top-left corner and its centre (150, 140 of the rect 100..200 × 100..180),
        // in screen pixels.
        const TPoint tl = PageToScreen(state.View, 100, 100);
        const TPoint c = PageToScreen(state.View, 150, 140);
        for (const TPoint h : {tl, c}) {
            // Black outline pixels 4 away on each side, and none 5 away, make each handle 9 pixels
            // across.
            EXPECT_EQ(image.pixelColor(h.X - 4, h.Y), Qt::black) << zoom;
            EXPECT_EQ(image.pixelColor(h.X + 4, h.Y), Qt::black) << zoom;
            EXPECT_EQ(image.pixelColor(h.X, h.Y - 4), Qt::black) << zoom;
            EXPECT_EQ(image.pixelColor(h.X, h.Y + 4), Qt::black) << zoom;
            EXPECT_NE(image.pixelColor(h.X - 5, h.Y + 2), Qt::black) << zoom;
            EXPECT_NE(image.pixelColor(h.X + 2, h.Y - 5), Qt::black) << zoom;
        }
        // The corner handle is filled white, the centre handle with the selection colour.
        EXPECT_EQ(image.pixelColor(tl.X + 2, tl.Y + 2), Qt::white) << zoom;
        EXPECT_EQ(image.pixelColor(c.X + 2, c.Y + 2), Rgb(kSelectionColor)) << zoom;
    }
}

TEST_F(DesignerPaint, ElementTurnedBy45DegreesShowsDiamondFrame) {
    auto project = MakePageProject(210, 297);
    auto& shape =
        AddItem<TKorvane_ShapeElement>(*project->PrintLayouts()[0], TRect{200, 200, 300, 300});
    shape.SetRotation(45);
    // Page at screen (0, 0) and zoom 1, so page and screen pixels coincide and the shape's centre
    // is (250, 250).
    TDesignerPaintState state = StateOf(*project, ViewAt(1, 0, 0));
    state.Selected = &shape;
    const QImage image = Paint(state, QStringLiteral("designer_diamond.png"));
    // Corners of the 100-pixel square turn to 50√2 ≈ 71 pixels from the centre.
    for (const TPoint corner :
         {TPoint{250, 179}, TPoint{321, 250}, TPoint{250, 321}, TPoint{179, 250}}) {
        EXPECT_EQ(image.pixelColor(corner.X - 4, corner.Y), Qt::black);
        EXPECT_EQ(image.pixelColor(corner.X + 4, corner.Y), Qt::black);
        EXPECT_EQ(image.pixelColor(corner.X + 1, corner.Y + 1), Qt::white);
    }
    // The old, unturned corner stays free of handles.
    EXPECT_NE(image.pixelColor(200 - 4, 200), Qt::black);
    // The rotation knob sits 24 pixels beyond the top edge, turned with it: green.
    const TPoint knob = RotatePoint(TPoint{250, 200 - 24}, TPoint{250, 250}, 45);
    EXPECT_EQ(image.pixelColor(knob.X, knob.Y), Rgb(kRotationHandleColor));
}

// Two shifts of 4 and 3 hours; the small school's timetable.
std::unique_ptr<TKorvane_Project> ShiftSchool() {
    // The small school set to two shifts; RecomputeHoursPerDay derives HoursPerDay from them,
    // which the next test expects to be 4 + 3 = 7.
    auto project = MakeSmallSchool();
    TSolverOptions options = project->Input().Options();
    options.ShiftCount = 2;
    options.ShiftHours = {4, 3, 0};
    options.RecomputeHoursPerDay();
    project->Input().SetOptions(options);
    // Appends a print layout so the project has at least one for StateOf and AddItem to use.
    project->PrintLayouts().push_back(std::make_unique<TKorvane_PrintLayout>());
    return project;
}

// A timetable stands upright whatever its rotation says (one read from a file or a
// copy): its frame, its handles and what hits it are upright with its grid, while a
// text turned alike turns.
TEST_F(DesignerPaint, TurnedTimetableIsFramedAndHitUprightWithItsGrid) {
    const TRect bounds{100, 100, 300, 200};
    TKorvane_ScheduleEmbed embed;
    TKorvane_TextElement text;
    // The timetable and the text get the same bounds and the same 30-degree rotation, so any
    // difference below comes from the element kind alone.
    for (TKorvane_GraphicItem* item : {static_cast<TKorvane_GraphicItem*>(&embed),
                                       static_cast<TKorvane_GraphicItem*>(&text)}) {
        item->SetBounds(bounds);
        item->SetRotation(30);
    }
    const TDesignerView view = ViewAt(1, 0, 0);
    const TSelectionPoints upright = SelectionFramePoints(embed, view);
    // Handles 0, 2 and 7 are the frame's top-left, top-right and bottom-right corners of the
    // unturned bounds.
    EXPECT_EQ(upright.Handles[0], PageToScreen(view, 100, 100));
    EXPECT_EQ(upright.Handles[2], PageToScreen(view, 300, 100));
    EXPECT_EQ(upright.Handles[7], PageToScreen(view, 300, 200));
    EXPECT_NE(SelectionFramePoints(text, view).Handles[0], upright.Handles[0]);
    // The timetable's first handle is found at its upright corner; the text's is not, since its
    // corner turned away.
    EXPECT_EQ(HandleAt(&embed, TPoint{100, 100}, 1), 0);
    EXPECT_NE(HandleAt(&text, TPoint{100, 100}, 1), 0);
    struct TCase {
        TPoint Point;
        bool HitsTimetable, HitsText;
    };
    // Inside the upright corner; inside the turned corner above the bounds.
    for (const TCase& c : {TCase{{102, 102}, true, false}, TCase{{140, 70}, false, true},
                           TCase{{200, 150}, true, true}}) {
        EXPECT_EQ(embed.HitTest(c.Point), c.HitsTimetable) << c.Point.X << "," << c.Point.Y;
        EXPECT_EQ(text.HitTest(c.Point), c.HitsText) << c.Point.X << "," << c.Point.Y;
    }
    EXPECT_EQ(embed.Rotation(), 30) << "the stored rotation stays";
}

TEST_F(DesignerPaint, LiveTimetableTakesTheHoursOfItsShift) {
    auto project = ShiftSchool();
    ASSERT_EQ(project->Input().Options().HoursPerDay, 7);
    struct TCase {
        std::int32_t Shift, Hours;
    };
    // Filter 0 and the out-of-range 3 both give all 7 hours; 1 gives the first shift's 4 and 2 the
    // second's 3.
    for (const TCase& c : {TCase{0, 7}, TCase{1, 4}, TCase{2, 3}, TCase{3, 7}}) {
        TKorvane_ScheduleEmbed embed;
        embed.SetShiftFilter(c.Shift);
        TKorvane_GridSheet sheet;
        FillEmbedSheet(sheet, embed, *project);
        EXPECT_EQ(sheet.HoursPerDay(), c.Hours) << c.Shift;
        // Five working days of that many rows below the header.
        const TKorvane_GridStyle& style = project->GridStyle();
        // E.g. shift 2: HeaderHeight + 5 × 3 × CellHeight, fifteen rows below the header.
        EXPECT_EQ(sheet.ContentSize().cy, style.HeaderHeight + 5 * c.Hours * style.CellHeight)
            << c.Shift;
    }
}

TEST_F(DesignerPaint, LiveTimetableOrPlaceholderInTheElement) {
    auto project = ShiftSchool();
    auto& embed =
        AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], TRect{100, 100, 500, 600});
    embed.SetShiftFilter(2);
    // The placeholder's fill value, compared below with the pixel inside the element.
    const TColor placeholder = 0xF8F4ED;
    const QImage live = Paint(StateOf(*project, ViewAt(1, 0, 0)));
    // The header band's corner, not the placeholder's fill.
    EXPECT_NE(live.pixelColor(110, 110), Rgb(placeholder));
    // At zoom 1 with the page at (0, 0), pixel (110, 110) lies 10 pixels inside the element's
    // top-left corner, in the header band of a live grid.
    EXPECT_EQ(live.pixelColor(110, 110), Rgb(project->GridStyle().HeaderBgColor));

    // With no result the same element paints only its placeholder.
    project->SetResult(nullptr);
    const QImage none = Paint(StateOf(*project, ViewAt(1, 0, 0)));
    EXPECT_EQ(none.pixelColor(110, 110), Rgb(placeholder));
}

TEST_F(DesignerPaint, TeacherTimetableCardsStandInTheirTeachersColumns) {
    auto project = ShiftSchool();
    TKorvane_ScheduleEmbed embed;
    // Perspective 1 is the teacher timetable the test's name describes.
    embed.SetPerspective(1);
    TKorvane_GridSheet sheet;
    FillEmbedSheet(sheet, embed, *project);
    sheet.SetStyle(ScaleGridStyle(project->GridStyle(), 0.5));
    // The half-size style takes effect on card positions only after the cards are laid out again.
    sheet.RelayoutCards();
    // Atom 2 is taught by Babayev and Cavadov at once: one card in each column.
    std::set<std::int32_t> lefts;
    for (const auto& card : sheet.AtomCards())
        if (card->AtomID() == 2) lefts.insert(card->Bounds().Left);
    EXPECT_EQ(lefts.size(), 2u);
}

// The grid fills its element in both directions and never leaves its frame, at any
// zoom.
TEST_F(DesignerPaint, LiveTimetableFillsItsFrame) {
    auto project = ShiftSchool();
    // The frame is 300 × 340 page pixels, while the grid's natural size is 380 × 565.
    const TRect frame{50, 50, 350, 390};
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], frame);
    // Monday: a grid of 380 × 565 pixels at its natural size.
    embed.SetDayFilter(TWeekDays::FromBits(1));
    TKorvane_GridSheet sheet;
    FillEmbedSheet(sheet, embed, *project);
    const TSize natural = sheet.ContentSize();
    for (double zoom : {0.5, 1.0, 2.0}) {
        const QImage image = Paint(StateOf(*project, ViewAt(zoom, 0, 0)));
        QRect ink;
        // Every pixel that is not page white, border, margin line or desk counts as the grid's
        // ink; the union is its bounding box.
        for (int y = 0; y < kCanvasH; ++y)
            for (int x = 0; x < kCanvasW; ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white) &&
                    image.pixelColor(x, y) != Rgb(kPageBorderColor) &&
                    image.pixelColor(x, y) != Rgb(kMarginLineColor) &&
                    image.pixelColor(x, y) != Rgb(kDeskColor))
                    ink |= QRect(x, y, 1, 1);
        // The frame rounded to screen pixels at this zoom; the second point is inclusive, hence
        // −1, e.g. zoom 0.5 gives 25..174 × 25..194.
        const QRect onScreen(QPoint(RoundHalfEven(frame.Left * zoom), RoundHalfEven(frame.Top * zoom)),
                             QPoint(RoundHalfEven(frame.Right * zoom) - 1,
                                    RoundHalfEven(frame.Bottom * zoom) - 1));
        ASSERT_FALSE(ink.isEmpty()) << zoom;
        EXPECT_TRUE(onScreen.contains(ink)) << zoom;
        EXPECT_EQ(ink.topLeft(), onScreen.topLeft()) << zoom;
        // Whole-pixel cells leave less than one cell's worth of pixels per direction.
        EXPECT_GE(ink.height(), onScreen.height() - 20 * zoom) << zoom;
        EXPECT_GE(ink.width(), onScreen.width() - 3 * zoom) << zoom;
        // Scaled on its own, width goes 300/380 ≈ 0.79 and height 340/565 ≈ 0.60, a ratio of about
        // 1.31, so a single uniform factor would fail the 1.2 bound.
        EXPECT_GT(static_cast<double>(ink.width()) / natural.cx,
                  1.2 * ink.height() / natural.cy)
            << "each direction by its own factor";
    }
}

TEST_F(DesignerPaint, CachedTimetablesPaintAsDrawnAndRenderOnlyWhenTheyChange) {
    auto project = ShiftSchool();
    TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
    auto& classes = AddItem<TKorvane_ScheduleEmbed>(layout, TRect{60, 60, 500, 400});
    auto& teachers = AddItem<TKorvane_ScheduleEmbed>(layout, TRect{60, 420, 500, 760});
    teachers.SetPerspective(1);
    auto& text = AddItem<TKorvane_TextElement>(layout, TRect{100, 200, 300, 240});
    text.SetText("Dragged");
    TDesignerPaintState state = StateOf(*project, ViewAt(0.9, 20, 10));
    state.Selected = &text;
    const QImage direct = Paint(state);
    TEmbedPaintCache cache;
    state.Cache = &cache;
    // The first cached paint renders each of the two timetables once and must match the uncached
    // picture exactly.
    EXPECT_EQ(Paint(state), direct);
    EXPECT_EQ(cache.Renders(), 2);
    // A second paint takes both pictures from the cache and renders nothing.
    EXPECT_EQ(Paint(state), direct) << "from the cache";
    EXPECT_EQ(cache.Renders(), 2);

    // A drag step repaints only the text's extents before and after.
    const QRect before = ElementScreenExtent(text, state.View);
    text.SetBounds(TRect{130, 220, 330, 260});
    const QRect region = before | ElementScreenExtent(text, state.View);
    // Only the union of the text's old and new extents is repainted.
    state.Dirty = region;
    const QImage step = Paint(state, QStringLiteral("designer_drag_step_region.png"));
    // The timetables under the dirty region come from the cache; the text's move renders neither.
    EXPECT_EQ(cache.Renders(), 2);
    state.Dirty = QRect();
    state.Cache = nullptr;
    const QImage whole = Paint(state);
    int outside = 0, differing = 0;
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x) {
            const bool dirty = region.contains(x, y);
            // Outside the region the image must still be magenta, i.e. untouched; inside it must
            // match an uncached whole paint.
            if (!dirty) outside += step.pixelColor(x, y) != QColor(Qt::magenta);
            if (dirty) differing += step.pixelColor(x, y) != whole.pixelColor(x, y);
        }
    EXPECT_EQ(outside, 0) << "nothing is painted outside the region";
    EXPECT_EQ(differing, 0) << "the region shows what a whole paint shows";

    // Another week, size or zoom draws the element again; the other stays.
    state.Cache = &cache;
    // The week changes what one timetable shows, so only it renders again: 2 + 1.
    classes.SetWeekIndex(1);
    Paint(state);
    EXPECT_EQ(cache.Renders(), 3);
    // A new width, 440 to 420 pixels, renders that element once more: 4.
    classes.SetBounds(TRect{60, 60, 480, 400});
    Paint(state);
    EXPECT_EQ(cache.Renders(), 4);
    // A zoom change invalidates both timetables' pictures, so two renders: 4 + 2 = 6.
    state.View.Zoom = 0.8;
    Paint(state);
    EXPECT_EQ(cache.Renders(), 6);
    // An element taken off the page leaves the cache.
    layout.Items().erase(layout.Items().begin());
    Paint(state);
    EXPECT_EQ(cache.Size(), 1u);
}

// The bytes written to a file of the folder; its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open is reported, but the path is still returned and the test goes on.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The first lesson of the timetable and a free hour of its class.
std::pair<TSlotKey, TSlotKey> FirstLessonMove(const TKorvane_Project& project) {
    // Needs a result; the row maps each slot index of the week to the atom placed there.
    const TScheduleResult& result = *project.Result();
    const TSchedule& schedule = result.Schedule();
    const TAtomLesson& atom = result.Atoms().front();
    const TSchedule::Row& row = schedule.ClassRow(atom.ClassID);
    const auto at = std::find(row.begin(), row.end(), atom.AtomID);
    EXPECT_NE(at, row.end());
    // The atom's position in the class row is its slot index, turned back into a slot key.
    const TSlotKey from = schedule.SlotFromIndex(static_cast<std::int32_t>(at - row.begin()));
    for (std::int32_t i = 0; i < schedule.SlotsPerWeek(); ++i) {
        const TSlotKey to = schedule.SlotFromIndex(i);
        // The first slot other than the lesson's own where the class has nothing placed.
        if (!(to == from) && schedule.IsClassFree(atom.ClassID, to)) return {from, to};
    }
    ADD_FAILURE() << "no free hour";
    // With no free hour the failure is recorded and an empty move, from the slot to itself, is
    // returned.
    return {from, from};
}

// The first lesson moved, in the same timetable object, to a free hour.
void MoveFirstLessonInPlace(TKorvane_Project& project) {
    const auto [from, to] = FirstLessonMove(project);
    TScheduleResult& result = *project.Result();
    const TAtomLesson atom = result.Atoms().front();
    // The schedule is changed inside the existing result object, with no command and no new
    // result, so the cache must notice a change it is not told about.
    result.Schedule().Unplace(atom, from);
    result.Schedule().Place(atom, to);
}

// Moving a timetable element keeps its picture at any zoom; every kind of change to
// what it shows draws it again, once, also one made inside the same timetable object,
// and a look at the project draws nothing.
TEST_F(DesignerPaint, CachedTimetableHoldsWhileMovedAndRedrawsOnEveryChange) {
    auto project = ShiftSchool();
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0],
                                                  TRect{60, 60, 500, 400});
    TEmbedPaintCache cache;
    TDesignerPaintState state = StateOf(*project, ViewAt(0.73, 20, 10));
    state.Cache = &cache;
    Paint(state);
    // Zoom 0.73 is fractional, so screen positions after each move are not whole multiples of the
    // page step.
    ASSERT_EQ(cache.Renders(), 1);
    for (int step = 1; step <= 12; ++step) {
        // Twelve one-pixel moves that keep the element's size.
        embed.SetBounds(TRect{60 + step, 60 + step, 500 + step, 400 + step});
        Paint(state);
    }
    EXPECT_EQ(cache.Renders(), 1) << "a move at a fractional zoom keeps the picture";

    QByteArray file;
    const auto renameFirstClass = [&](const char* name) {
        // Read through the const project, so only the update below goes through the writable
        // input.
        TClassInfo info = std::as_const(*project).Input().AllClasses().front();
        info.Name = name;
        project->Input().UpdateClass(info.ID, info);
    };
    // Saved so the language step below can be undone at the end of the test.
    const int language = CurrentLanguage();
    struct TChange {
        const char* Name;
        std::function<void()> Make;
        // Only the first change, which merely reads, is expected to leave the cache's picture in
        // place.
        bool Redraws = true;
    };
    const TChange changes[] = {
        {"the writable input and result looked at",
         [&] {
             // The non-const Input() and Result() accessors are called without changing anything;
             // the cache must not treat that as a change.
             EXPECT_GT(project->Input().ClassCount(), 0);
             EXPECT_NE(project->Result(), nullptr);
         },
         false},
        // As the run's lock step moves a locked lesson back, then marks the project.
        {"a lesson moved in place",
         [&] {
             MoveFirstLessonInPlace(*project);
             project->SetIsModified(true);
         }},
        {"a lesson moved by a command",
         [&] {
             const auto [from, to] = FirstLessonMove(*project);
             // The same kind of move as above, now as an undoable command, keeping Undo below
             // meaningful.
             project->ExecuteCommand(std::make_unique<TKorvaneMoveAtomCommand>(
                 std::as_const(*project).Result()->Atoms().front().AtomID, from, to));
         }},
        {"the move undone", [&] { EXPECT_TRUE(project->Undo()); }},
        // As the editors do: the change, then the project marked modified.
        {"a class renamed",
         [&] {
             renameFirstClass("Renamed");
             project->SetIsModified(true);
         }},
        {"a shift's hours",
         [&] {
             TSolverOptions options = std::as_const(*project).Input().Options();
             options.ShiftHours = {3, 4, 0};
             project->Input().SetOptions(options);
             project->SetIsModified(true);
         }},
        {"a lock", [&] { project->SetAtomLock(1, TSlotKey{}); }},
        {"a class ID swap", [&] { project->SwapClassIDsInProject(kClass5A, kClass5B); }},
        {"the language", [&] { SetCurrentLanguage((language + 1) % kLanguageCount); }},
        {"the grid style",
         [&] {
             TKorvane_GridStyle style = project->GridStyle();
             style.HeaderBgColor = RGBColor(250, 230, 200);
             project->SetGridStyle(style);
         }},
        {"the lesson times", [&] { project->SetStartTimeMinutes(500); }},
        {"a new timetable",
         [&] {
             // A fresh result object with the same schedule, atoms and status: its content is
             // unchanged, yet it is a different object.
             const TScheduleResult& old = *std::as_const(*project).Result();
             auto copy = std::make_unique<TScheduleResult>(old.Schedule().Clone());
             copy->SetAtoms(old.Atoms());
             copy->SetStatus(old.Status());
             project->SetResult(std::move(copy));
             // Kept for the file read below, with a name the picture does not show yet.
             renameFirstClass("From the file");
             TKorvaneValueWriter writer(file);
             project->WriteTo(writer);
             renameFirstClass("Renamed");
         }},
        {"a file read",
         [&] {
             TKorvaneValueReader reader(file);
             // Reading brings back "From the file", which the cached picture does not show yet.
             project->ReadFrom(reader);
             // The read replaces the layouts: the page painted is the one read.
             state.Layout = project->PrintLayouts()[0].get();
         }},
    };
    // Expected render count, raised by one for each change that must redraw.
    std::int64_t renders = cache.Renders();
    for (const auto& change : changes) {
        change.Make();
        state.Cache = nullptr;
        // The uncached paint is the reference the cached one must equal.
        const QImage direct = Paint(state);
        state.Cache = &cache;
        EXPECT_EQ(Paint(state), direct) << change.Name;
        if (change.Redraws) ++renders;
        EXPECT_EQ(cache.Renders(), renders) << change.Name;
        // A second cached paint after the change must not render again.
        Paint(state);
        EXPECT_EQ(cache.Renders(), renders) << change.Name << ": drawn once";
    }
    // Restores the language the language step changed.
    SetCurrentLanguage(language);
}

// Zoomed in on a large timetable, its picture is kept in tiles around what the canvas
// shows: moving the element or panning the page draws from them and shows what a direct
// paint shows; a pan far past them draws the new part once, and what is kept stays a
// few canvases' worth, not the whole element.
TEST_F(DesignerPaint, ZoomedInTimetableIsKeptInTilesAroundTheView) {
    auto project = ShiftSchool();
    auto& embed =
        AddItem<TKorvane_ScheduleEmbed>(*project->PrintLayouts()[0], TRect{40, 40, 754, 560});
    TEmbedPaintCache cache;
    // At zoom 5 the element is 3570 x 2600 device pixels and covers the whole canvas.
    TDesignerPaintState state = StateOf(*project, ViewAt(5, -300, -200));
    // An uncached paint for comparison; the cache is put back before returning so later paints use
    // it.
    const auto direct = [&] {
        state.Cache = nullptr;
        const QImage image = Paint(state);
        state.Cache = &cache;
        return image;
    };
    state.Cache = &cache;
    Paint(state);
    ASSERT_EQ(cache.Renders(), 1);
    const std::pair<const char*, std::function<void(int)>> gestures[] = {
        {"the element moved",
         [&](int i) {
             // Each step moves the element 3 and 2 page pixels further, 15 and 10 screen pixels at
             // zoom 5.
             embed.SetBounds(TRect{40 + 3 * i, 40 + 2 * i, 754 + 3 * i, 560 + 2 * i});
         }},
        {"the page panned", [&](int) { PanView(state.View, -7, -5); }},
    };
    for (const auto& [name, step] : gestures) {
        for (int i = 1; i <= 8; ++i) {
            step(i);
            const QImage cached = Paint(state);
            EXPECT_EQ(cache.Renders(), 1) << name << ", step " << i;
            // Every fourth step the cached picture is compared with an uncached one, allowing a
            // difference of 1 per channel.
            if (i % 4 == 0)
                EXPECT_LE(ChannelDistance(cached, direct()), 1) << name << ", step " << i;
        }
    }
    // The whole element at zoom 5: 3570 × 2600 = 9,282,000 pixels.
    const std::int64_t whole = std::int64_t{3570} * 2600;
    // The tiles kept cover at least one canvas but less than half the element.
    EXPECT_GE(cache.KeptPixels(), std::int64_t{kCanvasW} * kCanvasH);
    EXPECT_LT(cache.KeptPixels(), whole / 2);

    // To the second class's Tuesday lesson, far right and down on the grid.
    const TPoint lesson =
        PageToScreen(state.View, embed.Bounds().Left + 550, embed.Bounds().Top + 170);
    // Pans so the chosen lesson point lands at canvas (500, 400), well outside the tiles kept so
    // far.
    PanView(state.View, 500 - lesson.X, 400 - lesson.Y);
    const QImage far = Paint(state, QStringLiteral("designer_zoomed_timetable_tiles.png"));
    // Exactly one further render for the new area.
    EXPECT_EQ(cache.Renders(), 2);
    EXPECT_LE(ChannelDistance(far, direct()), 1);
    EXPECT_NE(far.pixelColor(500, 400), Rgb(kDeskColor)) << "the timetable is drawn";
    Paint(state);
    EXPECT_EQ(cache.Renders(), 2) << "the new part is kept";
    EXPECT_LT(cache.KeptPixels(), whole);
}

// A centred picture larger than its frame draws past it; a drag step repaints all it
// covers, before and after, so the canvas shows what a whole repaint shows.
TEST_F(DesignerPaint, DraggedCentredPictureLeavesNoTrail) {
    auto project = MakePageProject(210, 297);
    QTemporaryDir dir;
    // A 300 × 120 picture centred in a 60 × 40 frame overflows the frame on every side.
    const QString path = WriteFile(dir, "wide.png", SmallPngBytes(300, 120));
    auto& picture = AddItem<TKorvane_ImageElement>(*project->PrintLayouts()[0],
                                                   TRect{300, 300, 360, 340});
    picture.LoadFromFile(path);
    picture.SetFitMode(rifCenter);
    TDesignerPaintState state = StateOf(*project, ViewAt(1, 20, 10));
    state.Selected = &picture;
    QImage canvas = Paint(state);
    for (int step = 1; step <= 3; ++step) {
        const QRect before = ElementScreenExtent(picture, state.View);
        // Each step moves the frame 25 right and 15 down.
        picture.SetBounds(TRect{300 + 25 * step, 300 + 15 * step, 360 + 25 * step, 340 + 15 * step});
        state.Dirty = before | ElementScreenExtent(picture, state.View);
        {
            QPainter painter(&canvas);
            // Painting over the same canvas each time keeps whatever a step failed to repaint, so
            // any trail would still be there at the end.
            PaintDesignerCanvas(painter, state);
        }
    }
    canvas.save(OutputPath("designer_centred_picture_drag.png"));
    state.Dirty = QRect();
    const QImage whole = Paint(state);
    int differing = 0;
    for (int y = 0; y < kCanvasH; ++y)
        for (int x = 0; x < kCanvasW; ++x) differing += canvas.pixel(x, y) != whole.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(DesignerPaint, UndecodablePictureShowsItsPlaceholder) {
    auto project = MakePageProject(210, 297);
    QTemporaryDir dir;
    // A file whose bytes are no image, so decoding fails.
    const QString path = WriteFile(dir, "broken.png", "not a picture at all");
    auto& image =
        AddItem<TKorvane_ImageElement>(*project->PrintLayouts()[0], TRect{100, 100, 300, 250});
    image.LoadFromFile(path);
    auto& text =
        AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0], TRect{100, 300, 300, 340});
    text.SetText("After");
    // Opaque with a yellow background, so its interior gives a clear colour to check.
    text.SetTransparent(false);
    text.SetBackgroundColor(RGBColor(255, 255, 0));
    const QImage painted = Paint(StateOf(*project, ViewAt(1, 0, 0)));
    // The centre of the element 100..300 × 100..250 shows the placeholder's fill.
    EXPECT_EQ(painted.pixelColor(200, 175), Rgb(0xF0E5D8));
    // The elements after it are still drawn.
    EXPECT_EQ(painted.pixelColor(102, 302), QColor(255, 255, 0));
}

TEST_F(DesignerPaint, RubberBandTakesThePenOfTheTool) {
    auto project = MakePageProject(210, 297);
    for (const auto& [tool, colour] :
         {std::pair{tkSelect, kSelectBandColor}, std::pair{tkZoomIn, kZoomBandColor}}) {
        TDesignerPaintState state = StateOf(*project, ViewAt(1, 0, 0));
        // The band runs from (300, 300) back to (100, 200), end above and left of the start, so
        // the painter has to order the corners itself.
        state.RectActive = true;
        state.RectStart = TPoint{300, 300};
        state.RectEnd = TPoint{100, 200};
        state.ActiveTool = tool;
        const QImage image = Paint(state);
        int band = 0;
        // Row 200 is the band's top edge; over 80 of its 200 pixels in the tool's colour tolerates
        // a dashed pen.
        for (int x = 100; x < 300; ++x) band += image.pixelColor(x, 200) == Rgb(colour);
        EXPECT_GT(band, 80);
    }
}

// Pages of 0 and 2^31 mm, bounds at the 32-bit limits and negative margins paint
// without overflow and keep the desk.
TEST_F(DesignerPaint, DamagedLayoutPaintsWithoutOverflow) {
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // Each page width is tried with a height of max, together with margins at both 32-bit limits
    // and negative.
    for (const std::int32_t mm : {0, -10, max, min}) {
        auto project = MakePageProject(mm, max);
        project->SetMarginLeft(min);
        project->SetMarginTop(-20);
        project->SetMarginRight(max);
        TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
        AddItem<TKorvane_ShapeElement>(layout, TRect{max - 100, max - 100, max, max});
        AddItem<TKorvane_ShapeElement>(layout, TRect{min, min, max, max});
        // A turned text at the lowest corner adds rotation to the coordinates at the limit.
        auto& text = AddItem<TKorvane_TextElement>(layout, TRect{min, min, min + 50, min + 20});
        text.SetText("x");
        text.SetRotation(30);
        // A timetable of zero height and full width.
        AddItem<TKorvane_ScheduleEmbed>(layout, TRect{0, 0, max, 0});
        for (double zoom : {kMinZoom, 1.0, kMaxZoom}) {
            TDesignerPaintState state = StateOf(*project, ViewAt(zoom, 10, 10), true);
            // Selects the shape that spans min..max, so handles are drawn at both limits too.
            state.Selected = layout.Items()[1].get();
            state.RectActive = true;
            state.RectEnd = TPoint{max, min};
            const QImage image = Paint(state);
            // Pixel (2, 400) lies left of the page corner at (10, 10), so it must stay desk colour
            // whatever the page's size.
            EXPECT_EQ(image.pixelColor(2, 400), Rgb(kDeskColor)) << mm << " " << zoom;
        }
    }
}

TEST_F(DesignerPaint, AllElementKindsOnA4) {
    auto project = ShiftSchool();
    project->SetPageWidth(210);
    project->SetPageHeight(297);
    TKorvane_PrintLayout& layout = *project->PrintLayouts()[0];
    auto& title = AddItem<TKorvane_TextElement>(layout, TRect{80, 70, 714, 120});
    title.SetText("Timetable of the week");
    title.SetHAlignment(rhaCenter);
    title.SetFontStyle(TFontStyles::Of(fsBold));
    auto& framed = AddItem<TKorvane_TextElement>(layout, TRect{80, 130, 300, 170});
    framed.SetText("Framed");
    framed.SetBorderWidth(2);
    framed.SetShapeKind(rskRoundRect);
    auto& shape = AddItem<TKorvane_ShapeElement>(layout, TRect{320, 130, 420, 190});
    shape.SetFilled(true);
    shape.SetFillColor(RGBColor(120, 180, 240));
    AddItem<TKorvane_ShapeElement>(layout, TRect{440, 130, 540, 190}).SetShapeKind(rskEllipse);
    auto& turned = AddItem<TKorvane_TextElement>(layout, TRect{560, 140, 700, 180});
    turned.SetText("Turned");
    turned.SetRotation(30);
    QTemporaryDir dir;
    const QString picture = dir.filePath("p.png");
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SmallPngBytes());
    }
    AddItem<TKorvane_ImageElement>(layout, TRect{80, 200, 260, 340}).LoadFromFile(picture);
    // A picture element given no file.
    AddItem<TKorvane_ImageElement>(layout, TRect{280, 200, 460, 340});
    auto& embed = AddItem<TKorvane_ScheduleEmbed>(layout, TRect{80, 360, 714, 1000});
    TDesignerPaintState state = StateOf(*project, TDesignerView{});
    state.View.ClientWidth = kCanvasW;
    state.View.ClientHeight = kCanvasH;
    // Fits the 96-dpi page bounds into the canvas, setting the view's zoom and position.
    ASSERT_TRUE(FitViewToPage(state.View, project->PageBoundsPx(96)));
    state.ShowGrid = true;
    state.Selected = &turned;
    const QImage image = Paint(state, QStringLiteral("designer_all_elements_a4.png"));
    // The centre of the filled shape 320..420 × 130..190.
    const TPoint fill = PageToScreen(state.View, 370, 160);
    EXPECT_EQ(image.pixelColor(fill.X, fill.Y), QColor(120, 180, 240));
    // Three pixels inside the timetable's top-left corner lie in its header band.
    const TPoint grid = PageToScreen(state.View, embed.Bounds().Left + 3, embed.Bounds().Top + 3);
    EXPECT_EQ(image.pixelColor(grid.X, grid.Y), Rgb(project->GridStyle().HeaderBgColor));
}

TEST_F(DesignerPaint, LandscapeCustomPage) {
    auto project = MakePageProject(300, 200);
    project->SetPageOrientation(rpoLandscape);
    project->SetPageBackgroundColor(RGBColor(250, 245, 230));
    auto& text =
        AddItem<TKorvane_TextElement>(*project->PrintLayouts()[0], TRect{60, 60, 600, 110});
    text.SetText("Landscape 300 × 200 mm");
    // A view of zoom 1 at page point (0, 0); FitViewToPage then replaces it.
    TDesignerPaintState state = StateOf(*project, TDesignerView{1, 0, 0, kCanvasW, kCanvasH}, true);
    ASSERT_TRUE(FitViewToPage(state.View, project->PageBoundsPx(96)));
    const QImage image = Paint(state, QStringLiteral("designer_landscape_custom.png"));
    // 1134 × 756 pixels fit by width: 960 / 1134.
    EXPECT_DOUBLE_EQ(state.View.Zoom, 960.0 / 1134.0);
    const TPoint inside = PageToScreen(state.View, 700, 500);
    // Page point (700, 500) lies inside the 1134 × 756 page, so it shows the page's own background
    // colour.
    EXPECT_EQ(image.pixelColor(inside.X, inside.Y), QColor(250, 245, 230));
}

}  // namespace
}  // namespace korvane
