#include "platform/widgets/GlyphLabel.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRawFont>

#include "platform/KorvaneSymbolGlyphs.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

const QString kLock = QString::fromUcs4(U"\U0001F512", 1);

TEST(GlyphLabel, OnlyTheLockEmojiIsAMark) {
    EXPECT_EQ(GlyphForMark(U'\U0001F512'), kSymbolLock);
    for (const char32_t other : {U'a', U'•', U'✓', U'⚠', U'\U0001F513'})
        EXPECT_EQ(GlyphForMark(other), 0u);
}

// The statistics summary in a font without the lock emoji: the lock is drawn as the
// program's own glyph, pixel for pixel, and the text around it as the font draws it.
TEST(GlyphLabel, DrawsTheLockWithTheProgramsGlyphInAFontWithoutTheEmoji) {
    test::WidgetApp();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    // The family itself lacks the emoji; whatever fallback the system has is not used.
    ASSERT_FALSE(QRawFont::fromFont(font).supportsCharacter(0x1F512u));
    TGlyphLabel label;
    label.setFont(font);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(palette);
    label.setText("Placed: 313/313  •  hard: 0  •  soft: 12  •  " + kLock + " 4");
    EXPECT_EQ(label.text(), "Placed: 313/313  •  hard: 0  •  soft: 12  •  " + kLock + " 4");
    label.resize(220, 64);  // the summary wraps onto a second line
    const QImage shot = label.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(shot.save(QStringLiteral(KORVANE_BINARY_DIR "/glyph_label_lock.png")));

    const std::vector<QRectF> cells = label.MarkCells();
    ASSERT_EQ(cells.size(), 1u);
    const QRectF cell = cells[0];
    EXPECT_GT(cell.top(), 10.0) << "on the second line";
    EXPECT_GE(cell.width(), 8.0);
    QImage expected(shot.size(), QImage::Format_ARGB32);
    expected.fill(shot.pixel(0, 0));
    {
        QPainter painter(&expected);
        ASSERT_TRUE(DrawSymbolGlyph(painter, cell, kSymbolLock, Qt::black));
    }
    int ink = 0;
    const QRect box = cell.toAlignedRect();
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            ASSERT_EQ(shot.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
            if (qGray(shot.pixel(x, y)) < 100) ++ink;
        }
    EXPECT_GT(ink, box.width() * box.height() / 5) << "a solid lock, not an empty box";
    // The text before the mark is drawn: ink on the first line.
    int textInk = 0;
    for (int x = 0; x < shot.width(); ++x) textInk += qGray(shot.pixel(x, 8)) < 100 ? 1 : 0;
    EXPECT_GT(textInk, 10);
}

}  // namespace
}  // namespace korvane
