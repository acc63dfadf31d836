// The statistics dashboard's pages painted into images and probed pixel by pixel, and
// the window driven offscreen on the solved sample school.

#include "designer/UnitFormStatsDashboard.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <array>
#include <functional>
#include <memory>
#include <ostream>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "tests/document/SmallSchool.h"
#include "tests/document/SolvedSampleSchool.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using test::SolvedSampleSchool;

// Colours no page draws by itself, so every probe knows where a pixel came from.
const TStatsColors kColors{RGBColor(250, 250, 250), RGBColor(20, 20, 120), RGBColor(109, 109, 109)};
// Magenta fills every page before painting, so any pixel still this colour afterwards was never
// drawn over by the page under test.
constexpr TColor kUnpainted = RGBColor(255, 0, 255);

using TPagePainter = std::function<void(TKorvaneCanvas&, const TRect&)>;

// Builds one page image: makes sure the widget application exists, fills the image with
// kUnpainted, hands the painter to the canvas and paints over the full rectangle. When a file name
// is given, the image is also saved into the build directory, and a failed save records a test
// failure.
QImage PaintPage(int width, int height, const TPagePainter& paint, const char* pngName = nullptr) {
    test::WidgetApp();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(ToQColor(kUnpainted));
    QPainter painter(&image);
    TKorvaneCanvas canvas(painter);
    paint(canvas, TRect::FromSize(0, 0, width, height));
    // The painter has to be finished before the image is saved or returned, or the painting may
    // not yet be complete in the image.
    painter.end();
    if (pngName != nullptr) {
        EXPECT_TRUE(image.save(QStringLiteral(KORVANE_BINARY_DIR "/") + QLatin1String(pngName)));
    }
    return image;
}

// Converts the Qt colour back to a TColor, so that probes compare directly with the dashboard's
// colour constants.
TColor At(const QImage& image, int x, int y) {
    return FromQColor(image.pixelColor(x, y));
}

// The rectangle is clipped to the image, and its Right and Bottom are exclusive. A rectangle lying
// wholly outside the image counts 0.
int CountOf(const QImage& image, const TRect& r, TColor color) {
    int n = 0;
    for (int y = std::max(0, r.Top); y < std::min(image.height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(image.width(), r.Right); ++x)
            if (At(image, x, y) == color) ++n;
    return n;
}

// Clips first so that the area and the matching count cover the same pixels. The result is the
// number of pixels in the clipped area whose colour differs from the given one.
int CountOtherThan(const QImage& image, const TRect& r, TColor color) {
    const TRect clipped =
        TRect::Make(std::max(0, r.Left), std::max(0, r.Top), std::min(image.width(), r.Right),
                    std::min(image.height(), r.Bottom));
    return clipped.Width() * clipped.Height() - CountOf(image, clipped, color);
}

// Blue well above red and green: anti-aliased ink of the ordinary text colour.
int CountTextInk(const QImage& image, const TRect& r) {
    int n = 0;
    // There is no clipping here: callers must pass a rectangle that lies inside the image.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 40 && c.blue() > c.green() + 40) ++n;
        }
    return n;
}

// ----- Overview and the project without a result ------------------------------------

// The card layout of a page of this width: left edges and the shared width.
constexpr int kCardTop = 16;
// Four cards share the width left after five 16-pixel gaps (5 × 16 = 80). On a 900-pixel page each
// card is (900 - 80) / 4 = 205 wide.
int CardWidth(int pageWidth) {
    return (pageWidth - 80) / 4;
}
// A card starts 16 pixels in and then one card-plus-gap further per index. On 900 pixels, card 1
// starts at 16 + 221 = 237. The band runs from 28 below the card top (y 44) to 8 above kCardTop +
// 100 (y 108).
TRect CardValueBand(int pageWidth, int card) {
    const int w = CardWidth(pageWidth);
    const int left = 16 + card * (16 + w);
    return TRect::Make(left, kCardTop + 28, left + w, kCardTop + 100 - 8);
}

// The value band as a card with this value and colour shows it.
QImage ExpectedValueBand(const TRect& band, const QString& value, TColor color) {
    // A reference image the size of the band: the card fill, then the value centred at size 24.
    // The page's band must match it pixel for pixel.
    return PaintPage(band.Width(), band.Height(), [&](TKorvaneCanvas& canvas, const TRect& r) {
        canvas.Brush() = TCanvasBrush{kStatsCardFillColor, bsSolid};
        canvas.FillRect(r);
        DrawTextCentred(canvas, r, value, color, true, 24);
    });
}

// Counts the pixels that differ from the reference and requires none. The second check needs more
// than 20 pixels of the value's colour in the reference, so two blank bands cannot pass by
// matching each other.
void ExpectValueShown(const QImage& page, const TRect& band, const QString& value, TColor color) {
    const QImage expected = ExpectedValueBand(band, value, color);
    int differing = 0;
    // The band's first and last columns are the card's border.
    for (int y = 0; y < band.Height(); ++y)
        for (int x = 1; x < band.Width() - 1; ++x)
            if (At(page, band.Left + x, band.Top + y) != At(expected, x, y)) ++differing;
    EXPECT_EQ(differing, 0) << "value band at x " << band.Left;
    EXPECT_GT(CountOf(expected, TRect::FromSize(0, 0, band.Width(), band.Height()), color), 20);
}

// Everything but a small box in the middle of the page is background, and the box has
// text ink: the page shows only the centred dash.
void ExpectOnlyCentredDash(const QImage& page) {
    // A 40 × 30 box around the page centre, at (230, 135) on a 500 × 300 page. It must hold more
    // than 5 pixels of text ink, and every non-background pixel of the page must lie inside it.
    const TRect middle = TRect::FromSize(page.width() / 2 - 20, page.height() / 2 - 15, 40, 30);
    EXPECT_GT(CountTextInk(page, middle), 5);
    const TRect all = TRect::FromSize(0, 0, page.width(), page.height());
    EXPECT_EQ(CountOtherThan(page, all, kColors.Window),
              CountOtherThan(page, middle, kColors.Window));
}

// A project with input but no result: every statistic is zero and both lists are empty, and each
// page shows zeros or the dash.
TEST(StatsDashboardPages, ProjectWithoutResultShowsZeroCardsAndDashes) {
    test::WidgetApp();
    SetCurrentLanguage(0);
    TKorvane_Project project(psNew, QStringLiteral("No run yet"));
    test::FillSmallSchoolInput(project.Input());
    project.SetAtomLock(1, test::Slot(wdMonday, 0));  // counted by the statistics even so
    TFormStatsDashboard form;
    form.Setup(&project);
    // The lock set above still leaves LockedAtoms at 0, because there is no result to count it in.
    const TKorvane_OverallStats& o = form.Overall();
    EXPECT_EQ((std::array{o.TotalAtoms, o.PlacedAtoms, o.HardViolations, o.SoftViolations,
                          o.LockedAtoms}),
              (std::array{0, 0, 0, 0, 0}));
    EXPECT_TRUE(form.ClassStats().empty());
    EXPECT_TRUE(form.TeacherStats().empty());

    constexpr int kWidth = 900;
    const QImage overview = PaintPage(
        kWidth, 300,
        [&](TKorvaneCanvas& c, const TRect& r) { DrawStatsOverview(c, r, o, kColors); },
        "stats-page-overview-empty.png");
    const QString zero = QStringLiteral("0");
    // With everything zero, cards 1 and 2 take the good colour, while cards 0 and 3 keep the
    // ordinary text colour.
    ExpectValueShown(overview, CardValueBand(kWidth, 0), zero, kColors.WindowText);
    ExpectValueShown(overview, CardValueBand(kWidth, 1), zero, kStatsGoodColor);
    ExpectValueShown(overview, CardValueBand(kWidth, 2), zero, kStatsGoodColor);
    ExpectValueShown(overview, CardValueBand(kWidth, 3), zero, kColors.WindowText);
    // Probes on row 66 across the left edge of card 0: fill at x 17, border at x 16, window
    // background at x 15.
    EXPECT_EQ(At(overview, 17, kCardTop + 50), kStatsCardFillColor);
    EXPECT_EQ(At(overview, 16, kCardTop + 50), kStatsCardBorderColor);
    EXPECT_EQ(At(overview, 15, kCardTop + 50), kColors.Window);
    EXPECT_GT(CountTextInk(overview, TRect::Make(0, 132, kWidth, 152)), 20);  // the locks line

    // The empty class and teacher lists, a project without a result and a null project all produce
    // only the centred dash.
    const auto classes = ClassBarEntries(form.ClassStats());
    ExpectOnlyCentredDash(PaintPage(500, 300, [&](TKorvaneCanvas& c, const TRect& r) {
        DrawBarChart(c, r, classes, kColors);
    }));
    const auto teachers = TeacherBarEntries(form.TeacherStats());
    ExpectOnlyCentredDash(PaintPage(500, 300, [&](TKorvaneCanvas& c, const TRect& r) {
        DrawBarChart(c, r, teachers, kColors);
    }));
    ExpectOnlyCentredDash(PaintPage(500, 300, [&](TKorvaneCanvas& c, const TRect& r) {
        DrawHeatmap(c, r, &project, kColors);
    }));
    ExpectOnlyCentredDash(PaintPage(
        500, 300, [&](TKorvaneCanvas& c, const TRect& r) { DrawHeatmap(c, r, nullptr, kColors); }));
}

TEST(StatsDashboardPages, OverviewColoursPlacedAndHardViolationsBadWhenShort) {
    // The aggregate's field order decides which value lands on which card. In the painting, card 1
    // shows 310 and card 2 shows 3, both in the bad colour.
    const TKorvane_OverallStats o{3, 12, 2, 313, 310};
    constexpr int kWidth = 900;
    const QImage page = PaintPage(kWidth, 300, [&](TKorvaneCanvas& c, const TRect& r) {
        DrawStatsOverview(c, r, o, kColors);
    });
    ExpectValueShown(page, CardValueBand(kWidth, 0), QStringLiteral("313"), kColors.WindowText);
    ExpectValueShown(page, CardValueBand(kWidth, 1), QStringLiteral("310"), kStatsBadColor);
    ExpectValueShown(page, CardValueBand(kWidth, 2), QStringLiteral("3"), kStatsBadColor);
    ExpectValueShown(page, CardValueBand(kWidth, 3), QStringLiteral("12"), kColors.WindowText);
}

// Columns holding any ink of the text colour.
int InkColumns(const QImage& image) {
    int n = 0;
    // The number of columns with any text ink, used as a measure of how wide the drawn text is.
    for (int x = 0; x < image.width(); ++x)
        if (CountTextInk(image, TRect::FromSize(x, 0, 1, image.height())) > 0) ++n;
    return n;
}

// DrawTextCentred must draw ampersands literally. Two ampersands then take noticeably more columns
// than one, and "&B" more than "B" alone.
TEST(StatsDashboardPages, TextKeepsItsAmpersandsAsPlainCharacters) {
    const auto draw = [](const char* text) {
        return PaintPage(200, 40, [&](TKorvaneCanvas& c, const TRect& r) {
            c.Brush() = TCanvasBrush{kColors.Window, bsSolid};
            c.FillRect(r);
            DrawTextCentred(c, r, QString::fromLatin1(text), kColors.WindowText, false, 14);
        });
    };
    // As a mnemonic, "&&" would show one ampersand and "&B" an underlined B.
    EXPECT_GT(InkColumns(draw("&&")), InkColumns(draw("&")) * 3 / 2);
    EXPECT_GT(InkColumns(draw("&B")), InkColumns(draw("B")) * 3 / 2);
}

// ----- Bar charts ----------------------------------------------------------------------

// A 400 x 300 chart page: the plot spans x 70..384 and y 16..266.
constexpr int kChartWidth = 400;
constexpr int kChartHeight = 300;
constexpr int kPlotLeft = 70;
constexpr int kPlotRight = kChartWidth - 16;
constexpr int kPlotTop = 16;
constexpr int kPlotBottom = kChartHeight - 34;
// One entry: its slot is the whole plot, its bars 60 wide from x 73.
constexpr int kBarLeft = kPlotLeft + 3;
constexpr int kBarWidth = 60;

// A single 400 × 300 chart page, so that the plot and bar constants above hold.
QImage PaintChart(const std::vector<TStatsBarEntry>& entries, const char* pngName = nullptr) {
    return PaintPage(
        kChartWidth, kChartHeight,
        [&](TKorvaneCanvas& c, const TRect& r) { DrawBarChart(c, r, entries, kColors); }, pngName);
}

// Largest is the single entry's assigned value. Maximum and Step are the axis top and the grid
// spacing expected for it.
struct TAxisCase {
    std::int32_t Largest;
    std::int32_t Maximum;
    std::int32_t Step;
};

// Lets gtest name each case by its largest value in failure messages.
void PrintTo(const TAxisCase& c, std::ostream* os) {
    *os << "largest " << c.Largest;
}

class StatsDashboardAxis : public testing::TestWithParam<TAxisCase> {};

TEST_P(StatsDashboardAxis, GridLinesAndLabelsSitAtEveryStepUpToTheMaximum) {
    const TAxisCase& c = GetParam();
    // One entry with the largest value as its assigned count and a target of 0, so only the
    // assigned bar is drawn.
    const std::vector<TStatsBarEntry> entries{{QStringLiteral("5A"), c.Largest, 0}};
    EXPECT_EQ(BarAxisMaximum(entries), c.Maximum);
    EXPECT_EQ(BarGridStep(c.Maximum), c.Step);

    const QImage page = PaintChart(entries);
    // Pixels per unit: the 250-pixel plot over the axis maximum. For maximum 25 that is 10,
    // putting lines at y 16, 66, 116, 166, 216 and 266.
    const double scale = double(kPlotBottom - kPlotTop) / c.Maximum;
    // Right of the bar only the grid is drawn.
    const TRect free = TRect::Make(kBarLeft + kBarWidth + 10, 0, kPlotRight, 1);
    std::vector<int> lineRows;
    // The scan starts 3 rows above the plot top, so a stray line just above it would also be
    // caught. Every row with any grey pixel is recorded.
    for (int y = kPlotTop - 3; y <= kPlotBottom; ++y) {
        const TRect row = free.Offset(0, y);
        if (CountOf(page, row, kColors.GrayText) > 0) lineRows.push_back(y);
    }
    std::vector<int> expected;
    // Built from the maximum down to 0, so the list runs top to bottom like the scan. It is
    // rounded half to even, like the chart.
    for (int v = c.Maximum; v >= 0; v -= c.Step)
        expected.push_back(kPlotBottom - RoundHalfEven(v * scale));
    EXPECT_EQ(lineRows, expected);
    for (int y : expected) {
        const TRect row = free.Offset(0, y);
        // Dotted above the axis; the axis is drawn last, solid, over the line at 0.
        EXPECT_EQ(CountOtherThan(page, row, kColors.GrayText) > 0, y != kPlotBottom) << y;
        // The value's label left of the plot.
        EXPECT_GT(CountOtherThan(page, TRect::Make(0, y - 9, kPlotLeft - 4, y + 9), kColors.Window),
                  4)
            << y;
    }
    // The vertical axis, solid from the top to the bottom of the plot.
    EXPECT_EQ(CountOf(page, TRect::Make(kPlotLeft, kPlotTop, kPlotLeft + 1, kPlotBottom),
                      kColors.GrayText),
              kPlotBottom - kPlotTop);
}

// The cases: 23 gives 25 in steps of 5; 3 gives 5 in steps of 1; 25 stays 25; 0 still gives an
// axis of 5 in steps of 1; 26 gives 30 in steps of 6.
INSTANTIATE_TEST_SUITE_P(Rows, StatsDashboardAxis,
                         testing::Values(TAxisCase{23, 25, 5}, TAxisCase{3, 5, 1},
                                         TAxisCase{25, 25, 5}, TAxisCase{0, 5, 1},
                                         TAxisCase{26, 30, 6}));

// Each row expects the target plus a tenth, rounded half to even. 55 gives 60.5, which rounds to
// 60. 15 gives 16.5, which rounds to 16. 25 gives 27.5, which rounds to 28. 1 gives 1.1, which
// rounds to 1.
TEST(StatsDashboardBars, TargetToleranceRoundsTenthsHalfToEven) {
    const std::pair<std::int32_t, std::int32_t> rows[] = {{10, 11}, {55, 60}, {5, 6}, {15, 16},
                                                          {25, 28}, {0, 0},   {1, 1}};
    for (const auto& [target, tolerance] : rows)
        EXPECT_EQ(TargetTolerance(target), tolerance) << target;
}

struct TBarCase {
    std::int32_t Target;
    std::int32_t Assigned;
    TColor Expected;
    // Decides whether the white value label must appear inside the top 16 pixels of the assigned
    // bar.
    bool ValueInBar;  // the bar is more than 16 pixels high
};

// Names each case by its target and assigned count in failure messages.
void PrintTo(const TBarCase& c, std::ostream* os) {
    *os << "target " << c.Target << " assigned " << c.Assigned;
}

class StatsDashboardBarColour : public testing::TestWithParam<TBarCase> {};

TEST_P(StatsDashboardBarColour, AssignedBarTurnsBadOnlyAboveTheTolerance) {
    const TBarCase& c = GetParam();
    EXPECT_EQ(AssignedBarColor(c.Assigned, c.Target), c.Expected);
    const QImage page = PaintChart({{QStringLiteral("Aliyev"), c.Assigned, c.Target}});
    // The assigned bar takes the middle half of the 60-pixel bar, x 88 to 118. It is probed at x
    // 103, 3 pixels above the axis.
    const int assignedLeft = kBarLeft + kBarWidth / 4;
    const int assignedRight = kBarLeft + 3 * kBarWidth / 4;
    EXPECT_EQ(At(page, (assignedLeft + assignedRight) / 2, kPlotBottom - 3), c.Expected);
    // The target bar shows on both sides of the assigned one.
    const TColor beside = c.Target > 0 ? kStatsTargetBarColor : kColors.Window;
    EXPECT_EQ(At(page, kBarLeft + 2, kPlotBottom - 3), beside);
    EXPECT_EQ(At(page, kBarLeft + kBarWidth - 3, kPlotBottom - 3), beside);
    // The bar's top is recomputed from the same axis maximum the chart uses for this entry, so the
    // value box is placed where the label would be.
    const double scale = double(kPlotBottom - kPlotTop) /
                         BarAxisMaximum(std::vector<TStatsBarEntry>{{{}, c.Assigned, c.Target}});
    const int top = kPlotBottom - RoundHalfEven(c.Assigned * scale);
    const TRect valueBox = TRect::FromSize(kBarLeft, top, kBarWidth, 16);
    EXPECT_EQ(CountOf(page, valueBox, clWhite) > 0, c.ValueInBar);
    // The name under the axis.
    EXPECT_GT(CountTextInk(page, TRect::FromSize(kBarLeft, kPlotBottom + 2, kBarWidth, 16)), 10);
}

// 11 against target 10 stays good and 12 turns bad, as does 61 against 55 while 60 stays good. A
// target of 0 never turns bad. 3 against 60 makes a bar too short for its label.
INSTANTIATE_TEST_SUITE_P(Rows, StatsDashboardBarColour,
                         testing::Values(TBarCase{10, 11, kStatsGoodColor, true},
                                         TBarCase{10, 12, kStatsBadColor, true},
                                         TBarCase{0, 40, kStatsGoodColor, true},
                                         TBarCase{55, 61, kStatsBadColor, true},
                                         TBarCase{55, 60, kStatsGoodColor, true},
                                         TBarCase{60, 3, kStatsGoodColor, false}));

TEST(StatsDashboardBars, ManyEntriesKeepTheMinimumBarWidthInTheirSlots) {
    // 100 entries over a 314-pixel plot: slots of 3 pixels, bars still 4 wide.
    std::vector<TStatsBarEntry> entries(100, TStatsBarEntry{QStringLiteral("x"), 0, 5});
    const QImage page = PaintChart(entries);
    // Two probes 3 pixels apart, one slot width, both show the target colour at the foot of the
    // bars.
    EXPECT_EQ(At(page, kPlotLeft + 3, kPlotBottom - 3), kStatsTargetBarColor);
    EXPECT_EQ(At(page, kPlotLeft + 6, kPlotBottom - 3), kStatsTargetBarColor);
}

// 92 teachers on the 980-pixel page: bars 4 pixels wide, too narrow for a name across.
TEST(StatsDashboardBars, ManyTeachersShowTurnedNamesAndNoCollidingValues) {
    std::vector<TStatsBarEntry> entries;
    for (int i = 1; i <= 92; ++i)
        entries.push_back({QStringLiteral("Müəllim %1").arg(i), 18 + i % 7, 20});
    const int width = 980, height = 600;
    const QImage page = PaintPage(
        width, height,
        [&](TKorvaneCanvas& c, const TRect& r) { DrawBarChart(c, r, entries, kColors); },
        "stats-chart-92-teachers.png");
    // No white value label: none fits on a 2-pixel bar.
    EXPECT_EQ(CountOf(page, TRect::Make(0, 0, width, height), clWhite), 0);

    const std::int32_t plotWidth = width - 70 - 16;
    // The plot is 980 - 86 = 894 wide, so each of the 92 slots gets 894 / 92 = 9 pixels.
    const std::int32_t slot = plotWidth / 92;
    const std::vector<std::int32_t> widths(92, 60);
    // Every name is given as 60 pixels wide with a 9-pixel slot. The layout must turn the names
    // and label every second bar.
    const TBarNameLayout names = LayoutBarNames(widths, slot, 4, 15, height);
    ASSERT_TRUE(names.Turned);
    EXPECT_EQ(names.Every, 2);
    // Below the axis, the column of every second bar holds a name standing upright:
    // ink over much more height than one line, and none in the columns between.
    int shown = 0;
    for (int i = 0; i < 92; ++i) {
        // The plot left, the slot's offset and the 3-pixel inset, plus 2 more to reach the middle
        // of a 4-pixel bar. A 5-pixel column around that point is scanned over the full height.
        const int centre = 70 + slot * i + 3 + 2;
        int top = height, bottom = 0;
        for (int y = 0; y < height; ++y)
            if (CountTextInk(page, TRect::Make(centre - 2, y, centre + 3, y + 1)) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        // Only the even-indexed bars are checked. Each must have ink spread over more than 30
        // rows, which is taller than one line of upright text.
        if (i % 2 == 0) {
            EXPECT_GT(bottom - top, 30) << "name " << i + 1;
            shown += bottom - top > 30;
        }
    }
    // 46 is half of the 92 bars, so every labelled name was found.
    EXPECT_EQ(shown, 46);

    // Few classes keep their names across, unturned.
    EXPECT_FALSE(LayoutBarNames(std::vector<std::int32_t>(12, 20), 70, 60, 15, height).Turned);
    EXPECT_FALSE(LayoutBarNames(std::vector<std::int32_t>(20, 90), 46, 40, 15, height).Turned);
}

// ----- Pages too small -----------------------------------------------------------------

struct TSmallPageCase {
    const char* Page;
    int Width;
    int Height;
};

void PrintTo(const TSmallPageCase& c, std::ostream* os) {
    *os << c.Page << " " << c.Width << "x" << c.Height;
}

class StatsDashboardSmallPage : public testing::TestWithParam<TSmallPageCase> {};

// Either the chart or the small school's heat map, drawn on a page just too small for it, must
// leave nothing but the window background.
TEST_P(StatsDashboardSmallPage, ShowsOnlyTheBackground) {
    const TSmallPageCase& c = GetParam();
    auto project = test::MakeSmallSchool();
    const std::vector<TStatsBarEntry> entries{{QStringLiteral("5A"), 12, 10},
                                              {QStringLiteral("5B"), 3, 10}};
    const QImage page = PaintPage(c.Width, c.Height, [&](TKorvaneCanvas& canvas, const TRect& r) {
        if (std::string(c.Page) == "chart") {
            DrawBarChart(canvas, r, entries, kColors);
        } else {
            DrawHeatmap(canvas, r, project.get(), kColors);
        }
    });
    EXPECT_EQ(CountOtherThan(page, TRect::FromSize(0, 0, c.Width, c.Height), kColors.Window), 0);
}

// The chart sizes follow the plot margins: 135 - 70 - 16 = 49 wide, and 99 - 16 - 34 = 49 high.
INSTANTIATE_TEST_SUITE_P(Rows, StatsDashboardSmallPage,
                         testing::Values(TSmallPageCase{"chart", 135, 300},      // plot 49 wide
                                         TSmallPageCase{"chart", 400, 99},       // plot 49 high
                                         TSmallPageCase{"heatmap", 186, 400},    // cells 15 wide
                                         TSmallPageCase{"heatmap", 400, 141}));  // rows 15 high

TEST(StatsDashboardPages, OverviewTooNarrowForCardsDrawsNone) {
    // At these widths no card fill or border may appear. No pixel may stay magenta either, so the
    // page background is still painted everywhere.
    for (int width : {40, 80, 83}) {
        const QImage page = PaintPage(width, 200, [&](TKorvaneCanvas& c, const TRect& r) {
            DrawStatsOverview(c, r, TKorvane_OverallStats{1, 2, 3, 4, 5}, kColors);
        });
        const TRect all = TRect::FromSize(0, 0, width, 200);
        EXPECT_EQ(CountOf(page, all, kStatsCardFillColor), 0) << width;
        EXPECT_EQ(CountOf(page, all, kStatsCardBorderColor), 0) << width;
        EXPECT_EQ(CountOf(page, all, kUnpainted), 0) << width;
    }
    // From 84 pixels on the cards are one pixel wide: just their border.
    const QImage page = PaintPage(84, 200, [&](TKorvaneCanvas& c, const TRect& r) {
        DrawStatsOverview(c, r, TKorvane_OverallStats{}, kColors);
    });
    EXPECT_EQ(At(page, 16, 60), kStatsCardBorderColor);
}

// ----- Heat map ------------------------------------------------------------------------

TEST(StatsDashboardHeatmap, RampRoundsEveryChannelHalfToEven) {
    // A count of 0 gives the lightest end of the ramp, and the maximum gives the darkest.
    EXPECT_EQ(HeatmapCellColor(0, 4), RGBColor(224, 255, 240));
    EXPECT_EQ(HeatmapCellColor(4, 4), RGBColor(87, 139, 45));
    // 155.5, 197 and 142.5.
    EXPECT_EQ(HeatmapCellColor(1, 2), RGBColor(156, 197, 142));
    // One of three: 224 - 137/3 = 178.33 gives 178, 255 - 116/3 = 216.33 gives 216, and 240 -
    // 195/3 = 175.
    EXPECT_EQ(HeatmapCellColor(1, 3), RGBColor(178, 216, 175));
}

// Page 600 x 400 on a day of 6 hours and 5 days: cells 84 x 67 from (76, 46).
constexpr int kHeatWidth = 600;
constexpr int kHeatHeight = 400;
TRect HeatCell(int dayRow, int hour, int hours = 6, int days = 5) {
    // A 16-pixel margin on each side, plus 60 for the day names and 30 for the hour headings. Six
    // hours give 508 / 6 = 84 per column, and five days give 338 / 5 = 67 per row. A 2-pixel gap
    // is left between cells, so hour 1 starts at x 160.
    const int cw = (kHeatWidth - 32 - 60) / hours;
    const int rh = (kHeatHeight - 32 - 30) / days;
    return TRect::FromSize(16 + 60 + hour * cw, 16 + 30 + dayRow * rh, cw - 2, rh - 2);
}

// Inside the cell, clear of its border and of a centred count.
TColor CellFill(const QImage& page, const TRect& cell) {
    // Three pixels in from the top-left corner, past the border and away from the centred count.
    return At(page, cell.Left + 3, cell.Top + 3);
}

// In a two-week cycle, busy slots in the second week must not reach the heat map.
TEST(StatsDashboardHeatmap, TwoWeekCycleCountsTheFirstWeekOnly) {
    using test::Atom;
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Two weeks"));
    TScheduleInput& input = project->Input();
    test::FillSmallSchoolInput(input);
    input.MutableOptions().Form = ftAltUstWeek;
    const std::int32_t class5C = input.AddClass("5C", DefaultWorkingDays(), 1, 6);
    // Week index 1 is the second week. Its Wednesday hour 3 holds three classes but must stay at
    // 0.
    const TSlotKey secondWeek = TSlotKey::Make(1, wdWednesday, 3);
    project->SetResult(test::MakeResult(
        {
            {Atom(1, test::kClass5A, test::kMath, {1}), test::Slot(wdMonday, 0)},
            {Atom(2, test::kClass5B, test::kMath, {2}), test::Slot(wdMonday, 0)},
            {Atom(3, class5C, test::kMath, {3}), test::Slot(wdMonday, 0)},
            {Atom(4, test::kClass5A, test::kPhysics, {1}), test::Slot(wdMonday, 1)},
            {Atom(5, test::kClass5B, test::kPhysics, {2}), test::Slot(wdMonday, 1)},
            {Atom(6, test::kClass5A, test::kPhysics, {1}), test::Slot(wdTuesday, 0)},
            {Atom(7, test::kClass5A, test::kMath, {1}), secondWeek},
            {Atom(8, test::kClass5B, test::kMath, {2}), secondWeek},
            {Atom(9, class5C, test::kMath, {3}), secondWeek},
        },
        2));

    // Monday hour 0 has all three classes, which makes the maximum 3. Monday hour 1 has two and
    // Tuesday hour 0 has one. Counts are indexed by day row, then hour.
    const THeatmapCounts counts = CountBusyClasses(input, *project->Result());
    EXPECT_EQ(counts.Days, (std::vector{wdMonday, wdTuesday, wdWednesday, wdThursday, wdFriday}));
    EXPECT_EQ(counts.Max, 3);
    EXPECT_EQ(counts.Count[0][0], 3);
    EXPECT_EQ(counts.Count[2][3], 0);

    const QImage page = PaintPage(
        kHeatWidth, kHeatHeight,
        [&](TKorvaneCanvas& c, const TRect& r) { DrawHeatmap(c, r, project.get(), kColors); },
        "stats-page-heatmap-two-weeks.png");
    const TRect full = HeatCell(0, 0);
    const TRect twoOfThree = HeatCell(0, 1);
    const TRect oneOfThree = HeatCell(1, 0);
    const TRect weekOneOnly = HeatCell(2, 3);
    // The full cell takes the good colour, one of three takes the ramp's third step, and the
    // second-week-only cell stays at the lightest end.
    EXPECT_EQ(CellFill(page, full), kStatsGoodColor);
    EXPECT_EQ(CellFill(page, oneOfThree), RGBColor(178, 216, 175));
    EXPECT_EQ(CellFill(page, weekOneOnly), RGBColor(224, 255, 240));
    // The cell's left column is its border.
    EXPECT_EQ(At(page, full.Left, full.Top + 5), kStatsHeatCellBorderColor);
    // The count in white above t = 0.6 (1 and 2/3), else in the ordinary colour; none at 0.
    EXPECT_GT(CountOf(page, full, clWhite), 10);
    EXPECT_GT(CountOf(page, twoOfThree, clWhite), 10);
    EXPECT_EQ(CountOf(page, oneOfThree, clWhite), 0);
    EXPECT_GT(CountTextInk(page, oneOfThree), 10);
    // The empty cell's interior, inside its border, is entirely the lightest colour, with no count
    // drawn.
    EXPECT_EQ(CountOtherThan(page, weekOneOnly.Inflated(-1, -1), RGBColor(224, 255, 240)), 0);
    // Headings: hour numbers over the columns, day names left of the rows.
    EXPECT_GT(CountTextInk(page, TRect::Make(full.Left, 16, full.Right, 38)), 10);
    EXPECT_GT(CountTextInk(page, TRect::FromSize(16, full.Top, 56, full.Height())), 10);
}

// A result left over from an earlier input must be counted against the new input's days, hours and
// classes, never against the old layout.
TEST(StatsDashboardHeatmap, ResultLeftFromAReplacedInputPaintsWithoutFault) {
    using test::Atom;
    // The result of a 6-hour day: class 1 on Tuesday at hour 1, class 2 on Monday at 0.
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Imported"));
    project->SetResult(test::MakeResult({
        {Atom(1, 1, 1, {1}), test::Slot(wdTuesday, 1)},
        {Atom(2, 2, 1, {2}), test::Slot(wdMonday, 0)},
    }));
    // An import then brings a single class, six days and 9 hours a day.
    TScheduleInput& input = project->Input();
    // The input is replaced after the result is set, so the result still refers to the earlier
    // classes and slots.
    input.Clear();
    input.MutableOptions().HoursPerDay = 9;
    TWeekDays days = DefaultWorkingDays();
    days.Include(wdSaturday);
    input.AddClass("10A", days, 1, 9);

    const THeatmapCounts counts = CountBusyClasses(input, *project->Result());
    ASSERT_EQ(counts.Days.size(), 6u);
    ASSERT_EQ(counts.Hours, 9);
    // Class 1's Tuesday hour 1 still counts, since the single new class takes the place of class
    // 1.
    EXPECT_EQ(counts.Count[1][1], 1);
    // Monday hour 7 would be Tuesday hour 1 of the old rows if read unchecked.
    EXPECT_EQ(counts.Count[0][7], 0);
    EXPECT_EQ(counts.Count[0][0], 0);  // class 2 is gone

    const QImage page = PaintPage(
        kHeatWidth, kHeatHeight,
        [&](TKorvaneCanvas& c, const TRect& r) { DrawHeatmap(c, r, project.get(), kColors); },
        "stats-page-heatmap-replaced-input.png");
    // Nine hours and six days give 508 / 9 = 56-pixel columns and 338 / 6 = 56-pixel rows. The
    // single busy cell is the maximum, so it is full. The Saturday, last-hour cell checks that the
    // sixth row and ninth column are painted too.
    EXPECT_EQ(CellFill(page, HeatCell(1, 1, 9, 6)), kStatsGoodColor);
    EXPECT_EQ(CellFill(page, HeatCell(0, 7, 9, 6)), RGBColor(224, 255, 240));
    EXPECT_EQ(CellFill(page, HeatCell(5, 8, 9, 6)), RGBColor(224, 255, 240));
}

// ----- The window --------------------------------------------------------------------

template <typename T>
T* Child(QWidget& form, const char* name) {
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Before Setup the window has its plain caption, its designed 980 × 720 size and a maximize
// button.
TEST(StatsDashboardWindow, CaptionIsStatisticsUntilSetup) {
    test::WidgetApp();
    TFormStatsDashboard form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Statistics"));
    EXPECT_EQ(form.size(), QSize(980, 720));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}

TEST(StatsDashboardWindow, ShowsTheSolvedSampleSchoolOnFourTabs) {
    test::WidgetApp();
    SetCurrentLanguage(0);
    auto project = SolvedSampleSchool();
    ASSERT_NE(project->Result(), nullptr);
    // Locking the first placed atom makes LockedAtoms 1 on the overview.
    project->SetAtomLock(project->Result()->Atoms().front().AtomID, test::Slot(wdMonday, 0));

    QWidget owner;
    owner.resize(1400, 1000);
    owner.show();
    // Parented to a shown 1400 × 1000 owner, so the form is centred on the owner's frame.
    TFormStatsDashboard form(&owner);
    form.Setup(project.get());
    form.show();
    // Geometry and grabs are only meaningful once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.frameGeometry().center(), owner.frameGeometry().center());

    EXPECT_EQ(form.windowTitle(), QStringLiteral("Statistics dashboard"));
    EXPECT_EQ(Child<QLabel>(form, "fTitle")->text(), QStringLiteral("Statistics dashboard"));
    EXPECT_EQ(form.ClassStats().size(), 12u);
    EXPECT_EQ(form.TeacherStats().size(), 26u);
    EXPECT_EQ(form.Overall().LockedAtoms, 1);
    auto* pages = Child<QTabWidget>(form, "fPageControl");
    auto* close = Child<QPushButton>(form, "fBtnClose");
    ASSERT_TRUE(pages && close);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    EXPECT_TRUE(close->isDefault());

    // The tab's object name, its paint box, the tab caption and the screenshot file.
    struct TTab {
        const char* Tab;
        const char* Box;
        const char* Caption;
        const char* Png;
    };
    const TTab tabs[] = {
        {"fTabOverview", "fPaintOverview", "Overview", "stats-dashboard-overview.png"},
        {"fTabClasses", "fPaintClasses", "Classes", "stats-dashboard-classes.png"},
        {"fTabTeachers", "fPaintTeachers", "Teachers", "stats-dashboard-teachers.png"},
        {"fTabHeatmap", "fPaintHeatmap", "Heatmap", "stats-dashboard-heatmap.png"},
    };
    EXPECT_EQ(pages->currentWidget(), Child<QWidget>(form, "fTabOverview"));
    // Each tab must sit at its index with its caption. After switching to it and processing
    // events, its paint box must fill it.
    for (int i = 0; i < 4; ++i) {
        QWidget* tab = Child<QWidget>(form, tabs[i].Tab);
        QWidget* box = Child<QWidget>(form, tabs[i].Box);
        ASSERT_TRUE(tab && box);
        EXPECT_EQ(pages->indexOf(tab), i);
        EXPECT_EQ(pages->tabText(i), QLatin1String(tabs[i].Caption));
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        EXPECT_EQ(box->size(), tab->size());
        const QImage shot = form.grab().toImage();
        EXPECT_TRUE(shot.save(QStringLiteral(KORVANE_BINARY_DIR "/") + QLatin1String(tabs[i].Png)));
        // The cards on the overview; the good colour on the others: the bars of the
        // sample's loads, which stay within their targets, and the densest cells.
        const QImage page = box->grab().toImage();
        // The overview must show card fill, and the other tabs the good colour, each in more than
        // 50 pixels of the box's grab.
        const TColor ink = i == 0 ? kStatsCardFillColor : kStatsGoodColor;
        EXPECT_GT(CountOf(page, TRect::FromSize(0, 0, page.width(), page.height()), ink), 50)
            << tabs[i].Box;
    }

    // Smaller, the heat map shrinks with the window and still fits.
    QWidget* heatmap = Child<QWidget>(form, "fPaintHeatmap");
    const QSize before = heatmap->size();
    // The form shrinks by 280 × 220 from 980 × 720, and the heat map box must lose exactly the
    // same amounts. It still has to show more than 50 pixels of the good colour.
    form.resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(heatmap->width(), before.width() - 280);
    EXPECT_EQ(heatmap->height(), before.height() - 220);
    const QImage small = heatmap->grab().toImage();
    EXPECT_GT(CountOf(small, TRect::FromSize(0, 0, small.width(), small.height()), kStatsGoodColor),
              50);
    EXPECT_TRUE(form.grab().toImage().save(
        QStringLiteral(KORVANE_BINARY_DIR "/stats-dashboard-heatmap-small.png")));

    // Esc closes as the close button does: with OK.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // After Esc the dialog is hidden, with Accepted as its result.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace korvane
