/*
 * Tests for TPaintBox. Drawing goes through its OnPaint callback, and a callback that throws does
 * not escape grab(). Mouse presses, releases and double clicks reach the owner's handlers with the
 * event's position. A handler that throws ends as a single message box, which TScriptedDialogs
 * records.
 */
#include "platform/widgets/PaintBox.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <stdexcept>

#include "platform/widgets/ScriptedDialogs.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

TEST(PaintBox, PaintsThroughItsCallback) {
    test::WidgetApp();
    TPaintBox box;
    box.resize(40, 30);
    box.OnPaint = [](TPaintBox& sender, QPainter& painter) {
        painter.fillRect(sender.rect(), Qt::white);
        painter.fillRect(QRect(10, 10, 5, 5), Qt::red);
    };
    // grab() renders the box without showing it, which runs OnPaint. QRect(10, 10, 5, 5) covers x
    // and y from 10 to 14, so pixel (12, 12) is red, while (2, 2) only got the white fill of
    // sender.rect().
    const QImage image = box.grab().toImage();
    image.save(QStringLiteral(KORVANE_BINARY_DIR "/paintbox.png"));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
}

TEST(PaintBox, FailingPaintNeverRaises) {
    test::WidgetApp();
    TPaintBox box;
    box.resize(20, 20);
    box.OnPaint = [](TPaintBox&, QPainter&) { throw std::runtime_error("bad sheet"); };
    // The callback throws on every paint, so the test passes only if grab() keeps the exception
    // from reaching the caller.
    EXPECT_NO_THROW(box.grab());
}

TEST(PaintBox, MouseEventsReachTheOwnerAndItTracksWithoutAButton) {
    test::WidgetApp();
    // fake is made before any handler runs, so the box from the throwing double click lands in
    // fake.Boxes.
    TScriptedDialogs fake;
    TPaintBox box;
    box.resize(100, 100);
    box.show();
    EXPECT_TRUE(box.hasMouseTracking());
    QStringList seen;
    box.OnMouseDown = [&](TPaintBox&, QMouseEvent& e) {
        seen << QStringLiteral("down %1,%2").arg(e.position().x()).arg(e.position().y());
    };
    box.OnMouseUp = [&](TPaintBox&, QMouseEvent&) { seen << "up"; };
    box.OnDblClick = [&](TPaintBox&, QMouseEvent&) { throw std::runtime_error("no card"); };
    // The click sends a press and then a release at (30, 40), which gives "down 30,40" and then
    // "up". Only these first two entries are checked, so whatever the double click also adds to
    // seen is not tested.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseDClick(&box, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(seen.value(0), "down 30,40");
    EXPECT_EQ(seen.value(1), "up");
    ASSERT_EQ(fake.Boxes.size(), 1u);  // the failing handler ends in a box
    EXPECT_EQ(fake.Boxes[0].Text, "no card");
}

}  // namespace
}  // namespace korvane
