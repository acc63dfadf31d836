/*
 * Checks the 32 by 32 rotate cursor image pixel by pixel, the numbered cursor table that
 * LoadScreenCursors fills, and that TScreenCursorScope puts back the cursor it replaced even while
 * an exception unwinds. Tests that use the table first make the shared widget application and load
 * the table.
 */
#include "platform/widgets/ScreenCursors.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <stdexcept>

#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

enum class Px { Clear, Black, White };

// Alpha 0 is clear; any other pixel must be fully opaque, and red above 128 counts as white, so
// red 200 is white and red 40 is black.
Px PixelOf(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    if (qAlpha(p) == 0) return Px::Clear;
    EXPECT_EQ(qAlpha(p), 255);
    return qRed(p) > 128 ? Px::White : Px::Black;
}

TEST(ScreenCursors, RotateCursorIsTheOpenRingWithItsArrowHead) {
    const QImage cursor = CreateRotateCursor();
    ASSERT_EQ(cursor.size(), QSize(32, 32));
    // An enlarged copy is saved to be looked at by eye; whether the save works is not checked.
    cursor.scaled(128, 128).save(QStringLiteral(KORVANE_BINARY_DIR "/rotate_cursor.png"));
    struct Case {
        int X, Y;
        Px Expected;
    };
    for (const Case& c :
         {Case{16, 16, Px::Clear}, Case{6, 8, Px::Clear}, Case{6, 16, Px::Clear},
          Case{26, 16, Px::Black}, Case{6, 17, Px::Black}, Case{16, 7, Px::Black},
          Case{24, 16, Px::White}, Case{16, 3, Px::White}, Case{16, 6, Px::Black}}) {
        EXPECT_EQ(PixelOf(cursor, c.X, c.Y), c.Expected) << c.X << "," << c.Y;
    }
}

TEST(ScreenCursors, TableGivesWaitRotateAndArrowForUnknownNumbers) {
    test::WidgetApp();
    LoadScreenCursors();
    EXPECT_EQ(ScreenCursor(crWait).shape(), Qt::WaitCursor);
    EXPECT_EQ(ScreenCursor(14).shape(), Qt::BitmapCursor);
    EXPECT_EQ(ScreenCursor(14).hotSpot(), QPoint(16, 16));
    // Numbers the table lacks, like 0 and 99, give the arrow.
    EXPECT_EQ(ScreenCursor(0).shape(), Qt::ArrowCursor);
    EXPECT_EQ(ScreenCursor(99).shape(), Qt::ArrowCursor);
    EXPECT_EQ(ScreenCursorResources().size(), 12u);
    EXPECT_STREQ(ScreenCursorResources()[0].Name, "CURSOR_TOPLEFT_BOTTOMRIGHT");
    EXPECT_STREQ(ScreenCursorResources()[11].Name, "CURSOR_DRAG");
}

TEST(ScreenCursors, ScopeRestoresThePreviousCursorAlsoOnAnException) {
    test::WidgetApp();
    LoadScreenCursors();
    ASSERT_EQ(CurrentScreenCursor(), crDefault);
    {
        TScreenCursorScope outer(5);
        try {
            TScreenCursorScope inner(crWait);
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw std::runtime_error("export failed");
        } catch (const std::runtime_error&) {
        }
        // Unwinding ended only the inner scope, so the outer one's cursor 5 is current again.
        EXPECT_EQ(CurrentScreenCursor(), 5);
    }
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace korvane
