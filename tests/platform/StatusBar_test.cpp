/*
 * Lays out a TStatusBar with a 400 px text panel and a 200 px counter at four widths, checks each
 * panel's width and place, and checks that a click reports its x in bar coordinates.
 */
#include "platform/widgets/StatusBar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

struct TStatusWidthCase {
    int BarWidth;
    int FirstWidth;  // the status text's panel
};

class StatusBarWidthTest : public ::testing::TestWithParam<TStatusWidthCase> {
  protected:
    // The shared application is made once for the suite, before any widget.
    static void SetUpTestSuite() { test::WidgetApp(); }
};

// The status text takes the width the counter leaves, never less than its 400 px;
// a click is told by the panels' real places.
TEST_P(StatusBarWidthTest, FirstPanelTakesTheWidthTheOthersLeave) {
    const TStatusWidthCase& c = GetParam();
    QWidget window;
    auto* bar = new TStatusBar(&window, {400, 200});
    bar->setGeometry(0, 0, c.BarWidth, 24);
    window.show();
    // Processing events lets the shown bar lay its panels out before they are measured.
    QApplication::processEvents();
    EXPECT_EQ(bar->PanelWidth(0), c.FirstWidth);
    EXPECT_EQ(bar->Panel(0)->geometry(), QRect(0, 0, c.FirstWidth, 24));
    EXPECT_EQ(bar->Panel(1)->geometry(), QRect(c.FirstWidth, 0, 200, 24));
    EXPECT_EQ(bar->PanelWidth(1), 200);
    int clickedX = -1;
    bar->OnMouseDown = [&](Qt::MouseButton, int x, int) { clickedX = x; };
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(c.FirstWidth + 10, 12));
    EXPECT_EQ(clickedX, c.FirstWidth + 10);
    bar->SetPanelText(0, "Locked cards: 2 pre-placed lessons stay where they are");
    window.grab().save(QStringLiteral(KORVANE_BINARY_DIR "/status_bar_%1.png").arg(c.BarWidth));
}

// 1366 leaves 1166 for the text; at 450 the text keeps its 400, so the counter at x 400 runs past
// the bar's right edge.
INSTANTIATE_TEST_SUITE_P(Widths, StatusBarWidthTest,
                         ::testing::Values(TStatusWidthCase{1366, 1166}, TStatusWidthCase{800, 600},
                                           TStatusWidthCase{600, 400}, TStatusWidthCase{450, 400}));

}  // namespace
}  // namespace korvane
