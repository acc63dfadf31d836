/*
 * Checks the icon helpers against their resources: premultiplying alpha with rounding, mapping
 * indices to resource names, loading every PNG icon and cursor at 32 by 32, and filling the main
 * and designer image lists in table order. A last test paints every icon and cursor onto one
 * sheet, saves it for viewing and checks two pixels of one icon.
 */
#include "app/KorvaneIcons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include "platform/widgets/ScreenCursors.h"
#include "tests/app/WidgetApp.h"

namespace korvane {
namespace {

QImage OnePixel(QRgb straight) {
    // The image uses straight, not premultiplied, ARGB, so PremultiplyAlpha has something to
    // convert.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, straight);
    return image;
}

TEST(KorvaneIcons, PremultipliesEachChannelRoundingToNearest) {
    struct Case {
        QRgb In, Out;
    };
    // Worked through for the third case: 200·64/255 = 50.2 → 50, 100·64/255 = 25.1 → 25 and
    // 50·64/255 = 12.55 → 13, which only rounding to nearest gives; full alpha leaves the colour
    // as it is and zero alpha clears it.
    for (const Case& c : {Case{qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 0)},
                          Case{qRgba(255, 255, 255, 128), qRgba(128, 128, 128, 128)},
                          Case{qRgba(200, 100, 50, 64), qRgba(50, 25, 13, 64)},
                          Case{qRgba(10, 20, 30, 255), qRgba(10, 20, 30, 255)}}) {
        const QImage out = PremultiplyAlpha(OnePixel(c.In));
        ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        // The stored word is read straight from the scan line, so the check sees the premultiplied
        // value itself.
        EXPECT_EQ(reinterpret_cast<const QRgb*>(out.constScanLine(0))[0], c.Out)
            << std::hex << c.In;
    }
}

TEST(KorvaneIcons, ResourceNamesOfTheMainListOnly) {
    // Only indices 0 to 27, the main list, have a name here; the full table goes on, with PNG_COPY
    // at 28 as the first designer entry.
    EXPECT_EQ(IconResourceName(-1), "");
    EXPECT_EQ(IconResourceName(28), "");
    EXPECT_EQ(IconResourceName(0), "PNG_NEW");
    EXPECT_EQ(IconResourceName(27), "PNG_USERSETTINGS");
    EXPECT_STREQ(IconResourceNames()[28], "PNG_COPY");
    EXPECT_STREQ(IconResourceNames()[34], "PNG_SENDTOBACK");
    EXPECT_EQ(LoadPngBitmap("PNG_NOSUCH"), std::nullopt);
}

TEST(KorvaneIcons, EveryIconAndCursorOfTheTablesIsInTheResources) {
    test::WidgetApp();
    for (const char* name : IconResourceNames()) {
        const auto bitmap = LoadPngBitmap(QString::fromLatin1(name));
        ASSERT_TRUE(bitmap.has_value()) << name;
        EXPECT_EQ(bitmap->size(), QSize(32, 32)) << name;
        EXPECT_EQ(bitmap->pixelColor(0, 0).alpha(), 0) << name << " has a transparent corner";
    }
    for (const TScreenCursorResource& cursor : ScreenCursorResources()) {
        const QImage image(ScreenCursorResourcePath(cursor.Name));
        ASSERT_FALSE(image.isNull()) << cursor.Name;
        EXPECT_EQ(image.size(), QSize(32, 32)) << cursor.Name;
        // A cursor from the table must come out as a bitmap cursor with the table's hot spot.
        EXPECT_EQ(ScreenCursor(cursor.Id).shape(), Qt::BitmapCursor) << cursor.Name;
        EXPECT_EQ(ScreenCursor(cursor.Id).hotSpot(), cursor.HotSpot) << cursor.Name;
    }
}

TEST(KorvaneIcons, ListsHoldTheirTableEntriesInOrder) {
    test::WidgetApp();
    const auto main = CreateMainImageList(32);
    ASSERT_EQ(main->Count(), kMainIconCount);
    for (int i = 0; i < kMainIconCount; ++i) {
        EXPECT_EQ(main->Image(i), *LoadPngBitmap(IconResourceName(i))) << i;
    }
    const auto designer = CreateDesignerImageList(16);
    // The designer list holds the table entries after the main ones, scaled to 16, so its first
    // image must equal PNG_COPY smoothly scaled to 16 by 16.
    ASSERT_EQ(designer->Count(), kIconCount - kMainIconCount);
    EXPECT_EQ(designer->Width(), 16);
    const QImage copy =
        LoadPngBitmap("PNG_COPY")->scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(designer->Image(0), copy);
}

// A contact sheet of every icon and cursor, on white and on a dark ground, to look at.
TEST(KorvaneIcons, ContactSheetOfIconsAndCursors) {
    test::WidgetApp();
    const int cell = 44, perRow = 12;
    // The row count is rounded up; each half of the sheet adds one row for the table's cursors and
    // one for the rotate cursor, and the lower half is painted dark.
    const int iconRows = (kIconCount + perRow - 1) / perRow;
    QImage sheet(perRow * cell, (iconRows + 2) * cell * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.fillRect(0, (iconRows + 2) * cell, sheet.width(), sheet.height() / 2,
                     QColor(0x30, 0x30, 0x38));
    auto drawAll = [&](int top) {
        for (int i = 0; i < kIconCount; ++i) {
            painter.drawImage(QPoint((i % perRow) * cell + 6, top + (i / perRow) * cell + 6),
                              *LoadPngBitmap(QString::fromLatin1(IconResourceNames()[i])));
        }
        int i = 0;
        for (const TScreenCursorResource& cursor : ScreenCursorResources()) {
            painter.drawImage(QPoint(i++ * cell + 6, top + iconRows * cell + 6),
                              QImage(ScreenCursorResourcePath(cursor.Name)));
        }
        painter.drawImage(QPoint(6, top + (iconRows + 1) * cell + 6), CreateRotateCursor());
    };
    drawAll(0);
    drawAll((iconRows + 2) * cell);
    painter.end();
    const QString path = QStringLiteral(KORVANE_BINARY_DIR "/icons_and_cursors.png");
    ASSERT_TRUE(sheet.scaled(sheet.size() * 2).save(path));
    const int run = 5 * cell + 6;  // PNG_RUN: a white triangle on a green disc
    // Both points lie 16 pixels down in the cell of icon 5 on the white half: 8 pixels in falls on
    // the green disc and 17 pixels in on the white triangle.
    EXPECT_EQ(sheet.pixelColor(run + 8, 6 + 16), QColor(0x2E, 0x9B, 0x4F));
    EXPECT_EQ(sheet.pixelColor(run + 17, 6 + 16), QColor(Qt::white));
}

}  // namespace
}  // namespace korvane
