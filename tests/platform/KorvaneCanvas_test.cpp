/*
 * Draws one 640 × 340 sheet through TKorvaneCanvas and saves it as a PNG in the build directory.
 * The KorvaneCanvasSheet tests then read pixels, or the bounding box of the ink, at the
 * coordinates each helper drew to, so each drawing helper and the test that checks it must be
 * changed together. The standalone tests cover the colour, rectangle, rounding and font
 * conversions, and device-independent metrics. They also cover cosmetic pens, text recorded into a
 * QPicture and replayed, tabs and right-to-left alignment, mostly by comparing which pixel columns
 * hold ink.
 */
#include "platform/KorvaneCanvas.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QGuiApplication>
#include <QRect>
#include <algorithm>
#include <array>
#include <functional>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "tests/platform/GuiApp.h"

namespace korvane {
namespace {

// The sheet's colours come from RGBColor. kLockColor is a raw value with red in the lowest byte,
// so it means red 0x11, green 0x33, blue 0x55, as ColoursKeepRedInTheLowestByte confirms.
constexpr TColor kYellow = RGBColor(255, 230, 0);
constexpr TColor kBlue = RGBColor(0, 0, 200);
constexpr TColor kOrange = RGBColor(255, 140, 0);
constexpr TColor kLockColor = 0x553311;

// A pixel counts as ink when any channel is below 200. The grey frames (180) and the pale yellow
// text fill (blue 190) count, but the pale green round-rectangle fill (200, 255, 200) does not.
bool IsInk(QRgb p) { return qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200; }

// Bounding box of the non-white pixels inside r (empty when there are none).
TRect InkBox(const QImage& image, const TRect& r) {
    // The box starts inverted, with its left edge at r.Right and its top at r.Bottom, so the first
    // ink pixel sets every edge through min and max. If nothing is ink, the edges stay inverted
    // and a default TRect is returned.
    TRect box{r.Right, r.Bottom, r.Left, r.Top};
    for (int y = r.Top; y < r.Bottom; ++y) {
        for (int x = r.Left; x < r.Right; ++x) {
            if (!IsInk(image.pixel(x, y))) continue;
            box.Left = std::min(box.Left, x);
            box.Top = std::min(box.Top, y);
            // Right and Bottom are one past the last ink pixel, matching the canvas's exclusive
            // right and bottom edges.
            box.Right = std::max(box.Right, x + 1);
            box.Bottom = std::max(box.Bottom, y + 1);
        }
    }
    return box.IsEmpty() ? TRect{} : box;
}

// Compares the two regions pixel for pixel, using a's size for both, so b must be at least as
// large as a. kEllipsis and kClipped are both 100 × 30.
bool SameRegion(const QImage& image, const TRect& a, const TRect& b) {
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (image.pixel(a.Left + x, a.Top + y) != image.pixel(b.Left + x, b.Top + y)) return false;
        }
    }
    return true;
}

// Converting through QColor gives an opaque QRgb that compares directly with QImage::pixel on the
// sheet.
QRgb Rgb(TColor c) { return ToQColor(c).rgb(); }

// The text boxes of the sheet, checked by the tests below.
constexpr TRect kLeft{10, 80, 150, 110};
constexpr TRect kCentre{160, 80, 300, 110};
constexpr TRect kRight{310, 80, 450, 110};
constexpr TRect kTop{460, 80, 600, 110};
// kEllipsis and kClipped have the same size so SameRegion can compare them. kWrapped is 100 wide
// and 80 high, which leaves room for two lines.
constexpr TRect kEllipsis{10, 120, 110, 150};
constexpr TRect kClipped{120, 120, 220, 150};
constexpr TRect kWrapped{230, 120, 330, 200};
constexpr TRect kPrefix{340, 120, 440, 150};
constexpr TRect kNoPrefix{450, 120, 550, 150};
constexpr TRect kRotated{60, 240, 160, 290};
constexpr TPoint kSmallLock{250, 240};
const QString kLongText = QString::fromUtf8("Azərbaycan dili və ədəbiyyat");
const QString kWrapText = QStringLiteral("Fizika Kimya Biologiya Tarix");

// The outline is r inflated by one pixel and has exclusive right and bottom edges, so its grey
// pixels lie just outside r. An InkBox over r itself then sees only the text.
void Frame(TKorvaneCanvas& c, const TRect& r) {
    c.Brush().Style = bsClear;
    c.Pen() = TCanvasPen{RGBColor(180, 180, 180), 1, psSolid};
    c.Rectangle(r.Inflated(1, 1));
}

// Pen and brush persist between calls. For example, the pen colour set before RoundRect keeps the
// width and style from the earlier pen.
void DrawShapes(TKorvaneCanvas& c) {
    c.Pen() = TCanvasPen{clBlack, 1, psSolid};
    c.Brush() = TCanvasBrush{kYellow, bsSolid};
    c.Rectangle({10, 10, 60, 40});
    c.Brush() = TCanvasBrush{kBlue, bsSolid};
    c.FillRect({70, 10, 100, 40});
    c.Brush() = TCanvasBrush{RGBColor(200, 255, 200), bsSolid};
    c.Pen().Color = RGBColor(0, 100, 0);
    c.RoundRect({110, 10, 190, 60}, 16, 16);
    c.Brush() = TCanvasBrush{RGBColor(255, 190, 220), bsSolid};
    c.Ellipse({200, 10, 260, 60});
    c.Brush() = TCanvasBrush{RGBColor(150, 230, 255), bsSolid};
    const std::array<TPoint, 3> triangle{{{270, 59}, {300, 10}, {330, 59}}};
    c.Polygon(triangle);
    // Clearing the brush before the red frame leaves its inside white, and WidePensAndPenStyles
    // checks (370, 30) for that.
    c.Brush().Style = bsClear;
    c.Pen() = TCanvasPen{clRed, 3, psSolid};
    c.Rectangle({340, 10, 400, 60});
    c.Pen() = TCanvasPen{clBlack, 1, psDot};
    // Each line runs from x 410 to x 630 with the end point excluded, so a solid line inks exactly
    // 220 pixels.
    c.Line({410, 20}, {630, 20});
    c.Pen().Style = psDash;
    c.Line({410, 35}, {630, 35});
    c.Pen().Style = psSolid;
    c.Line({410, 50}, {630, 50});
    // The vertical line covers y 55 to 69, so (620, 69) is black and (620, 70) stays white.
    c.Line({620, 55}, {620, 70});
}

void DrawTexts(TKorvaneCanvas& c) {
    const std::array<std::pair<TRect, TTextFlags>, 4> aligned{{
        {kLeft, dtSingleLine | dtVCenter | dtNoPrefix},
        {kCentre, dtSingleLine | dtVCenter | dtCenter | dtNoPrefix},
        {kRight, dtSingleLine | dtVCenter | dtRight | dtNoPrefix},
        {kTop, dtSingleLine | dtNoPrefix},
    }};
    for (const auto& [r, flags] : aligned) {
        Frame(c, r);
        c.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 10, {}, clBlack};
        c.DrawText(r, QStringLiteral("Riyaziyyat"), flags);
    }
    for (const TRect& r : {kEllipsis, kClipped, kWrapped, kPrefix, kNoPrefix}) Frame(c, r);
    // The ellipsis box and the clipped box use the same bold font and text, so only dtEndEllipsis
    // differs between them.
    c.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 10, TFontStyles::Of(fsBold), clBlack};
    c.DrawText(kEllipsis, kLongText, dtSingleLine | dtVCenter | dtEndEllipsis | dtNoPrefix);
    c.DrawText(kClipped, kLongText, dtSingleLine | dtVCenter | dtNoPrefix);
    // Clearing Style drops the bold but keeps the family, size and colour.
    c.Font().Style = {};
    c.DrawText(kWrapped, kWrapText, dtWordBreak | dtNoPrefix);
    // Without dtNoPrefix the ampersand is hidden, so this ink is narrower than the same text drawn
    // next to it.
    c.DrawText(kPrefix, QStringLiteral("&Save"), dtSingleLine | dtVCenter);
    c.DrawText(kNoPrefix, QStringLiteral("&Save"), dtSingleLine | dtVCenter | dtNoPrefix);
    c.Font() = TCanvasFont{QStringLiteral("Segoe UI Semibold"), 11, {}, RGBColor(0, 0, 128)};
    // TextOut with a solid brush fills the text's background. OpaqueBrushFillsTheTextBox expects
    // this pale yellow at (11, 171).
    c.Brush() = TCanvasBrush{RGBColor(255, 255, 190), bsSolid};
    c.TextOut(10, 170, QString::fromUtf8("Неделя · Həftə · Hafta"));
}

// The translate, rotate, translate sequence turns by 30° about the box centre: cx = (60 + 160) ×
// 0.5 = 110 and cy = (240 + 290) × 0.5 = 265.
void DrawRotatedBox(TKorvaneCanvas& c) {
    const QTransform saved = c.WorldTransform();
    const double cx = (kRotated.Left + kRotated.Right) * 0.5;
    const double cy = (kRotated.Top + kRotated.Bottom) * 0.5;
    QTransform turn;
    turn.translate(cx, cy);
    turn.rotate(30);
    turn.translate(-cx, -cy);
    // Composing with the saved transform keeps any transform already set. Restoring it at the end
    // stops the turn from reaching DrawLocks and DrawPictures.
    c.SetWorldTransform(turn * saved);
    c.Pen() = TCanvasPen{clBlack, 1, psSolid};
    c.Brush() = TCanvasBrush{kOrange, bsSolid};
    c.Rectangle(kRotated);
    c.Brush().Style = bsClear;
    c.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 9, {}, clBlack};
    c.DrawText(kRotated, QStringLiteral("30°"), dtSingleLine | dtVCenter | dtCenter);
    c.SetWorldTransform(saved);
}

void DrawLocks(TKorvaneCanvas& c) {
    c.Brush().Style = bsClear;
    c.Font() = TCanvasFont{QStringLiteral("Segoe MDL2 Assets"), 9, {}, kLockColor};
    c.TextOut(kSmallLock.X, kSmallLock.Y, QString(QChar(0xE72E)));
    // Only the size changes, so the glyph at (280, 225) keeps the family and the lock colour.
    c.Font().Size = 36;
    c.TextOut(280, 225, QString(QChar(0xE72E)));
    // As on a lesson card: top right corner of a rounded frame.
    const TRect card{360, 230, 500, 305};
    c.Pen() = TCanvasPen{RGBColor(160, 160, 160), 1, psSolid};
    c.Brush() = TCanvasBrush{RGBColor(224, 224, 255), bsSolid};
    c.RoundRect(card, 8, 8);
    c.Brush().Style = bsClear;
    c.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 10, TFontStyles::Of(fsBold), clBlack};
    // The title strip is inset 3 pixels from each side and is 19 pixels high, which leaves the top
    // right corner for the glyph drawn next.
    c.DrawText({card.Left + 3, card.Top + 1, card.Right - 3, card.Top + 20}, QStringLiteral("Kimya"),
               dtSingleLine | dtVCenter | dtCenter | dtEndEllipsis);
    c.Font() = TCanvasFont{QStringLiteral("Segoe MDL2 Assets"), 9, {}, kLockColor};
    // The card glyph is drawn at (500 − 16, 230 + 2) = (484, 232), which the lock test samples.
    c.TextOut(card.Right - 16, card.Top + 2, QString(QChar(0xE72E)));
}

// The 2 × 2 checker has black on its diagonal and green off it. Stretched to 40 × 40, each cell
// covers 20 pixels, so the colour-on-colour mode should show a hard edge between x 539 and x 540.
void DrawPictures(TKorvaneCanvas& c) {
    QImage checker(2, 2, QImage::Format_ARGB32_Premultiplied);
    checker.setPixel(0, 0, qRgb(0, 0, 0));
    checker.setPixel(1, 1, qRgb(0, 0, 0));
    checker.setPixel(1, 0, qRgb(0, 160, 0));
    checker.setPixel(0, 1, qRgb(0, 160, 0));
    c.SetStretchMode(smColorOnColor);
    c.StretchDraw({520, 230, 560, 270}, checker);
    c.SetStretchMode(smHalftone);
    c.StretchDraw({580, 230, 620, 270}, checker);
    QImage halfRed(1, 1, QImage::Format_ARGB32_Premultiplied);
    // This value is premultiplied. Over white it gives red 128 + 255 × (1 − 128/255) = 255 and
    // green and blue 0 + 127 = 127, which StretchingIsHardUnlessHalftoneIsAsked checks.
    halfRed.setPixel(0, 0, qRgba(128, 0, 0, 128));
    c.StretchDraw({520, 280, 560, 320}, halfRed);
}

// The sheet is drawn once for the whole suite, and every TEST_F only reads the shared static
// image.
class KorvaneCanvasSheet : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::GuiApp();
        // ARGB32 premultiplied, filled white, so any untouched pixel reads as opaque white.
        sheet = std::make_unique<QImage>(640, 340, QImage::Format_ARGB32_Premultiplied);
        sheet->fill(Qt::white);
        QPainter painter(sheet.get());
        TKorvaneCanvas canvas(painter);
        DrawShapes(canvas);
        DrawTexts(canvas);
        DrawRotatedBox(canvas);
        DrawLocks(canvas);
        DrawPictures(canvas);
        // Ending the painter before saving makes sure every drawing call has reached the image.
        painter.end();
        ASSERT_TRUE(sheet->save(QStringLiteral(KORVANE_BINARY_DIR "/canvas-primitives.png")));
    }
    static void TearDownTestSuite() { sheet.reset(); }
    // At is valid only between SetUpTestSuite and TearDownTestSuite, while sheet exists.
    static QRgb At(int x, int y) { return sheet->pixel(x, y); }
    static inline std::unique_ptr<QImage> sheet;
};

// Rectangle {10, 10, 60, 40} puts its outline on columns 10 and 59 and rows 10 and 39. Column 60
// and row 40 stay white.
TEST_F(KorvaneCanvasSheet, RectanglesKeepRightAndBottomExclusive) {
    EXPECT_EQ(At(10, 10), Rgb(clBlack));
    EXPECT_EQ(At(59, 39), Rgb(clBlack));
    EXPECT_EQ(At(59, 20), Rgb(clBlack));
    EXPECT_EQ(At(35, 25), Rgb(kYellow));
    EXPECT_EQ(At(60, 20), Rgb(clWhite));
    EXPECT_EQ(At(30, 40), Rgb(clWhite));
    EXPECT_EQ(At(70, 10), Rgb(kBlue));
    EXPECT_EQ(At(99, 39), Rgb(kBlue));
    EXPECT_EQ(At(100, 39), Rgb(clWhite));
    EXPECT_EQ(At(99, 40), Rgb(clWhite));
}

// (110, 10) falls in the 16-pixel rounding of the corner. The ellipse's ink box must equal its
// rectangle exactly, with nothing drawn outside it.
TEST_F(KorvaneCanvasSheet, RoundedCornersEllipsesAndPolygonsStayInTheirBox) {
    EXPECT_EQ(At(110, 10), Rgb(clWhite));  // cut corner
    EXPECT_EQ(At(150, 10), Rgb(RGBColor(0, 100, 0)));
    EXPECT_EQ(At(150, 35), Rgb(RGBColor(200, 255, 200)));
    EXPECT_EQ(At(200, 10), Rgb(clWhite));
    EXPECT_EQ(At(230, 35), Rgb(RGBColor(255, 190, 220)));
    EXPECT_EQ(InkBox(*sheet, {195, 5, 265, 65}), (TRect{200, 10, 260, 60}));
    EXPECT_EQ(At(300, 45), Rgb(RGBColor(150, 230, 255)));
    // At y = 20 the triangle's left edge lies near x = 270 + (59 − 20) / 49 × 30 ≈ 294, so x = 272
    // is outside it.
    EXPECT_EQ(At(272, 20), Rgb(clWhite));
}

TEST_F(KorvaneCanvasSheet, WidePensAndPenStyles) {
    EXPECT_EQ(At(370, 10), Rgb(clRed));  // 3-pixel frame centred on the outline
    EXPECT_EQ(At(370, 11), Rgb(clRed));
    EXPECT_EQ(At(370, 30), Rgb(clWhite));
    auto countInk = [](int y) {
        int n = 0;
        for (int x = 410; x < 630; ++x) n += IsInk(At(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(countInk(50), 220);  // solid, end point excluded
    EXPECT_EQ(At(630, 50), Rgb(clWhite));
    // The dotted and dashed lines are only bounded, because the gap lengths depend on the pen
    // style's pattern.
    EXPECT_GT(countInk(20), 40);  // dotted and dashed have gaps
    EXPECT_LT(countInk(20), 200);
    EXPECT_GT(countInk(35), 100);
    EXPECT_LT(countInk(35), 210);
    EXPECT_EQ(At(620, 55), Rgb(clBlack));
    EXPECT_EQ(At(620, 69), Rgb(clBlack));
    EXPECT_EQ(At(620, 70), Rgb(clWhite));
}

// Each alignment is checked within 2 or 3 pixels, which allows for glyph side bearings. The
// top-aligned text must end above the box's middle plus 5 pixels.
TEST_F(KorvaneCanvasSheet, SingleLineTextFollowsItsAlignmentFlags) {
    const TRect left = InkBox(*sheet, kLeft);
    const TRect centre = InkBox(*sheet, kCentre);
    const TRect right = InkBox(*sheet, kRight);
    const TRect top = InkBox(*sheet, kTop);
    ASSERT_FALSE(left.IsEmpty());
    EXPECT_LE(left.Left - kLeft.Left, 2);
    EXPECT_NEAR((centre.Left + centre.Right) / 2.0, (kCentre.Left + kCentre.Right) / 2.0, 2.0);
    EXPECT_LE(kRight.Right - right.Right, 2);
    EXPECT_NEAR((left.Top + left.Bottom) / 2.0, (kLeft.Top + kLeft.Bottom) / 2.0, 3.0);
    EXPECT_LT(top.Bottom, (kTop.Top + kTop.Bottom) / 2 + 5);
    EXPECT_LT(top.Top - kTop.Top, 6);
    // Same text, same width wherever it is put.
    EXPECT_EQ(left.Width(), right.Width());
}

// Both ink boxes over the inflated areas equal the frames, so no text spilled out of either box.
// The regions still differ, because the ellipsis replaces the tail.
TEST_F(KorvaneCanvasSheet, EllipsisCutsTextThatClippingWouldChop) {
    const TRect elided = InkBox(*sheet, kEllipsis.Inflated(5, 5));
    const TRect clipped = InkBox(*sheet, kClipped.Inflated(5, 5));
    // Only the grey frames lie outside the text boxes.
    EXPECT_EQ(elided, kEllipsis.Inflated(1, 1));
    EXPECT_EQ(clipped, kClipped.Inflated(1, 1));
    EXPECT_FALSE(SameRegion(*sheet, kEllipsis, kClipped));
}

TEST_F(KorvaneCanvasSheet, WordBreakWrapsAtBlanks) {
    const TRect wrapped = InkBox(*sheet, kWrapped);
    // A small probe canvas with the sheet's regular font measures the text without touching the
    // shared sheet.
    QImage probe(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&probe);
    TKorvaneCanvas c(painter);
    c.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 10, {}, clBlack};
    const TRect oneLine = c.MeasureText(kWrapped, kWrapText, dtSingleLine);
    EXPECT_NEAR(oneLine.Width(), c.TextWidth(kWrapText), 1);
    // The one-line width must exceed the box's 100 pixels, or word breaking would have nothing to
    // do.
    ASSERT_GT(oneLine.Width(), kWrapped.Width());
    // "Fizika Kimya" and "Biologiya Tarix" each fit in 100 pixels, the whole text does not.
    const TRect measured = c.MeasureText(kWrapped, kWrapText, dtWordBreak | dtNoPrefix);
    EXPECT_EQ(measured.Left, kWrapped.Left);
    EXPECT_EQ(measured.Top, kWrapped.Top);
    EXPECT_LE(measured.Width(), kWrapped.Width());
    EXPECT_EQ(measured.Height(), 2 * oneLine.Height());
    // The drawn ink is taller than one line plus half a line's height, so a second line really was
    // drawn.
    EXPECT_GT(wrapped.Height(), oneLine.Height() + c.TextHeight(QStringLiteral("Mg")) / 2);
    EXPECT_LE(wrapped.Bottom, measured.Bottom);
    EXPECT_LE(wrapped.Right, measured.Right);
}

TEST_F(KorvaneCanvasSheet, PrefixProcessingHidesTheAmpersand) {
    const TRect withPrefix = InkBox(*sheet, kPrefix);
    const TRect plain = InkBox(*sheet, kNoPrefix);
    // Hiding the ampersand must save more than 4 pixels, which rules out anti-aliasing noise.
    EXPECT_LT(withPrefix.Width(), plain.Width() - 4);
}

TEST_F(KorvaneCanvasSheet, OpaqueBrushFillsTheTextBox) {
    EXPECT_EQ(At(11, 171), Rgb(RGBColor(255, 255, 190)));
}

// (130, 295) lies below the unturned box's bottom edge at 290. (62, 242) is next to the unturned
// top left corner, which the 30° turn moves away.
TEST_F(KorvaneCanvasSheet, WorldTransformTurnsTheBox) {
    EXPECT_EQ(At(130, 295), Rgb(kOrange));       // below the unturned box, inside the turned one
    EXPECT_EQ(At(62, 242), Rgb(clWhite));        // the unturned corner is left empty
}

TEST_F(KorvaneCanvasSheet, LockGlyphIsDrawnInItsEmSquareInTheFontColour) {
    const std::int32_t em = FontPointsToPixels(9);
    ASSERT_EQ(em, 12);
    // The search area is the em square with 6 pixels of margin on every side, so ink outside the
    // square would still be found and fail the bounds below.
    const TRect box = InkBox(*sheet, TRect::FromSize(kSmallLock.X - 6, kSmallLock.Y - 6, em + 12, em + 12));
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_GE(box.Left, kSmallLock.X);
    EXPECT_GE(box.Top, kSmallLock.Y);
    EXPECT_LE(box.Right, kSmallLock.X + em);
    EXPECT_LE(box.Bottom, kSmallLock.Y + em);
    EXPECT_GE(box.Height(), em * 3 / 4);
    EXPECT_EQ(At(kSmallLock.X + 6, kSmallLock.Y + 8), Rgb(kLockColor));  // the body
    EXPECT_EQ(At(kSmallLock.X + 6, kSmallLock.Y + 3), Rgb(clWhite));     // inside the shackle
    EXPECT_TRUE(IsInk(At(kSmallLock.X + 4, kSmallLock.Y + 3)));         // the shackle's side
    // The card's lock, at (Right - 16, Top + 2).
    EXPECT_EQ(At(500 - 16 + 6, 232 + 8), Rgb(kLockColor));
}

TEST_F(KorvaneCanvasSheet, StretchingIsHardUnlessHalftoneIsAsked) {
    // With colour-on-colour stretching, column 539 is the last black column of the top left cell
    // and column 540 is the first green one.
    EXPECT_EQ(At(539, 249), qRgb(0, 0, 0));
    EXPECT_EQ(At(540, 249), qRgb(0, 160, 0));
    const QRgb blended = At(599, 249);
    EXPECT_NE(blended, qRgb(0, 0, 0));
    EXPECT_NE(blended, qRgb(0, 160, 0));
    // Halftone blends only near the cell boundary; the outer corner at (582, 232) stays pure
    // black.
    EXPECT_EQ(At(582, 232), qRgb(0, 0, 0));
    // Half-transparent premultiplied red over white.
    const QRgb over = At(540, 300);
    EXPECT_EQ(qRed(over), 255);
    EXPECT_NEAR(qGreen(over), 127, 1);
    EXPECT_NEAR(qBlue(over), 127, 1);
}

// TColor keeps red in the lowest byte, so 0x0000FF is pure red and 0xF0E5D8 is red 0xD8, green
// 0xE5, blue 0xF0.
TEST(KorvaneCanvas, ColoursKeepRedInTheLowestByte) {
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0xF0E5D8), QColor(0xD8, 0xE5, 0xF0));
    EXPECT_EQ(RGBColor(216, 229, 240), 0xF0E5D8u);
    EXPECT_EQ(FromQColor(QColor(0x11, 0x33, 0x55)), kLockColor);
}

// TRect's Right and Bottom are exclusive while QRect's right() and bottom() are inclusive, so
// Right 110 becomes right() 109. A zero-width rectangle converts to an empty QRect.
TEST(KorvaneCanvas, RectanglesConvertToQRectWithInclusiveEdges) {
    const QRect q = ToQRect({10, 20, 110, 70});
    EXPECT_EQ(q.width(), 100);
    EXPECT_EQ(q.height(), 50);
    EXPECT_EQ(q.right(), 109);
    EXPECT_EQ(q.bottom(), 69);
    EXPECT_EQ(FromQRect(q), (TRect{10, 20, 110, 70}));
    EXPECT_TRUE(ToQRect({5, 5, 5, 9}).isEmpty());
}

// Ties go to the even neighbour: 2.5 → 2, 3.5 → 4, −2.5 → −2. Values beyond the int32 range clamp
// to its maximum.
TEST(KorvaneCanvas, RoundingGoesHalfToEven) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(32.5), 32);
    EXPECT_EQ(RoundHalfEven(1e12), std::numeric_limits<std::int32_t>::max());
}

// Pixels are points × 96 / 72, rounded. For example, 10 × 4/3 = 13.33 → 13 and 11 × 4/3 = 14.67 →
// 15. A size of 0 still yields 1.
TEST(KorvaneCanvas, FontSizesArePixelsAt96Dpi) {
    const std::pair<int, int> sizes[] = {{4, 5}, {8, 11}, {9, 12}, {10, 13}, {11, 15}, {12, 16}, {14, 19}};
    for (const auto& [points, pixels] : sizes) EXPECT_EQ(FontPointsToPixels(points), pixels) << points;
    EXPECT_EQ(FontPointsToPixels(0), 1);
}

// The test expects the stored family to resolve to DejaVu Sans at 13 pixels. A lower-case stored
// name with a weight word still maps to the same family with DemiBold weight. An unmapped family
// is returned unchanged.
TEST(KorvaneCanvas, StoredFontNamesAreSubstitutedWithInstalledFonts) {
    test::GuiApp();
    const QFontInfo regular(MakeQFont({QStringLiteral("Segoe UI"), 10, {}, clBlack}));
    EXPECT_EQ(regular.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(regular.pixelSize(), 13);
    const QFont semibold = MakeQFont({QStringLiteral("segoe ui semibold"), 10, {}, clBlack});
    EXPECT_EQ(QFontInfo(semibold).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(semibold.weight(), QFont::DemiBold);
    const QFont styled = MakeQFont(
        {QStringLiteral("Segoe UI"), 8, TFontStyles::Of(fsItalic) | TFontStyles::Of(fsUnderline), clBlack});
    EXPECT_TRUE(styled.italic());
    EXPECT_TRUE(styled.underline());
    EXPECT_EQ(styled.weight(), QFont::Normal);
    EXPECT_EQ(SubstituteFontFamily(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
    EXPECT_TRUE(IsSymbolFontFamily(QStringLiteral("Segoe MDL2 Assets")));
}

// The same font measures the same on a 96-dpi image, a 300-dpi image and a PDF page.
TEST(KorvaneCanvas, TextMetricsDoNotDependOnTheDeviceResolution) {
    // 3780 dots per metre is about 96 dpi and 11811 is about 300 dpi. Text height and width must
    // come out identical on both images and on the PDF writer.
    test::GuiApp();
    auto measure = [](QPaintDevice* device) {
        QPainter painter(device);
        TKorvaneCanvas c(painter);
        c.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 10, {}, clBlack};
        return std::pair{c.TextHeight(QStringLiteral("Mg")), c.TextWidth(QStringLiteral("Riyaziyyat"))};
    };
    QImage screen(10, 10, QImage::Format_ARGB32_Premultiplied);
    screen.setDotsPerMeterX(3780);
    screen.setDotsPerMeterY(3780);
    QImage print(10, 10, QImage::Format_ARGB32_Premultiplied);
    print.setDotsPerMeterX(11811);
    print.setDotsPerMeterY(11811);
    QBuffer pdfBytes;
    pdfBytes.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&pdfBytes);
    const auto onScreen = measure(&screen);
    EXPECT_EQ(measure(&print), onScreen);
    EXPECT_EQ(measure(&pdf), onScreen);
    EXPECT_GT(onScreen.first, 13);
    EXPECT_LT(onScreen.first, 20);
}

// Under a 3× scale, a width-0 pen stays one device pixel thick while a width-1 pen becomes three.
// Logical y 5 lands near device row 15 and y 12 near row 36, inside the rows counted at x = 30.
TEST(KorvaneCanvas, CosmeticPenStaysOnePixelUnderZoom) {
    test::GuiApp();
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TKorvaneCanvas c(painter);
    c.SetWorldTransform(QTransform::fromScale(3, 3));
    c.Pen() = TCanvasPen{clBlack, 0, psSolid};
    c.Line({2, 5}, {18, 5});
    c.Pen().Width = 1;
    c.Line({2, 12}, {18, 12});
    painter.end();
    auto thickness = [&](int x, int from, int to) {
        int n = 0;
        for (int y = from; y < to; ++y) n += IsInk(image.pixel(x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(thickness(30, 10, 25), 1);
    EXPECT_EQ(thickness(30, 30, 45), 3);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Columns of a 400 × 60 image holding dark ink.
std::vector<bool> InkColumns(const QImage& image) {
    // Any pixel with grey below 128 marks its whole column. This threshold is stricter than IsInk,
    // which makes faint anti-aliased edges less likely to count.
    std::vector<bool> columns(image.width(), false);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) columns[x] = true;
    return columns;
}

QImage TextImage(const std::function<void(QPainter&)>& draw) {
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

// A mixed-direction text recorded into a picture and replayed lies where the text drawn
// straight onto an image lies: the picture keeps the laid-out glyphs, not characters to
// be laid out again, piece by piece, when it is replayed.
TEST(KorvaneCanvas, RecordedMixedDirectionTextReplaysInItsDrawnOrder) {
    // Each text mixes right-to-left letters with digits or Latin letters. The check allows 3
    // differing columns for smoothing, and it requires more than 20 ink columns so that an empty
    // drawing cannot pass.
    test::GuiApp();
    for (const char* text : {"أ-10", "Dr. כהן (2)", "5-A (ב)"}) {
        SCOPED_TRACE(text);
        const auto drawOn = [&](QPainter& painter) {
            TKorvaneCanvas canvas(painter);
            canvas.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 30, TFontStyles{}, clBlack};
            canvas.Brush().Style = bsClear;
            canvas.DrawText(TRect{0, 0, 400, 60}, QString::fromUtf8(text),
                            dtLeft | dtVCenter | dtSingleLine | dtNoPrefix);
        };
        QPicture picture;
        {
            QPainter recorder(&picture);
            drawOn(recorder);
        }
        const std::vector<bool> direct = InkColumns(TextImage(drawOn));
        const std::vector<bool> replayed =
            InkColumns(TextImage([&](QPainter& p) { p.drawPicture(0, 0, picture); }));
        int differing = 0;
        for (std::size_t x = 0; x < direct.size(); ++x) differing += direct[x] != replayed[x];
        EXPECT_LE(differing, 3);
        EXPECT_GT(std::count(direct.begin(), direct.end(), true), 20);
    }
}

// A tab is measured and drawn as a blank, on an image and in a recorded picture alike,
// wrapped or on one line, as the same text typed with blanks.
TEST(KorvaneCanvas, TabsAreMeasuredAndDrawnAsBlanks) {
    test::GuiApp();
    const QString tabbed = QStringLiteral("Tab\there\tand\tthere");
    const QString blanks = QStringLiteral("Tab here and there");
    const TRect box{0, 0, 230, 60};
    // Three flag sets cover single-line left alignment, centred word breaking, and right alignment
    // with an ellipsis and prefix processing.
    for (const TTextFlags flags : {TTextFlags{dtLeft | dtVCenter | dtSingleLine | dtNoPrefix},
                                   TTextFlags{dtCenter | dtWordBreak | dtNoPrefix},
                                   TTextFlags{dtRight | dtSingleLine | dtEndEllipsis}}) {
        SCOPED_TRACE(flags);
        // For each flag set, drawn holds the direct and replayed image of the tabbed text at
        // indices 0 and 1, and then those of the blank text at 2 and 3.
        std::vector<QImage> drawn;
        for (const QString& text : {tabbed, blanks}) {
            const auto drawOn = [&](QPainter& painter) {
                TKorvaneCanvas canvas(painter);
                canvas.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 16, TFontStyles{}, clBlack};
                canvas.Brush().Style = bsClear;
                canvas.DrawText(box, text, flags);
                canvas.TextOut(0, 40, text);
            };
            QPicture picture;
            {
                QPainter recorder(&picture);
                drawOn(recorder);
            }
            drawn.push_back(TextImage(drawOn));
            drawn.push_back(TextImage([&](QPainter& p) { p.drawPicture(0, 0, picture); }));
            QImage scratch(8, 8, QImage::Format_RGB32);
            QPainter painter(&scratch);
            TKorvaneCanvas canvas(painter);
            // Only the size is set here. Both texts are measured with this same font, so the
            // comparison does not depend on the family.
            canvas.Font().Size = 16;
            EXPECT_EQ(canvas.MeasureText(box, text, flags), canvas.MeasureText(box, blanks, flags));
            EXPECT_EQ(canvas.TextWidth(text), canvas.TextWidth(blanks));
        }
        EXPECT_TRUE(drawn[0] == drawn[2]) << "on an image";
        // A replayed picture's glyphs may be smoothed a shade differently; their columns
        // are the same.
        const std::vector<bool> replayedTabs = InkColumns(drawn[1]);
        const std::vector<bool> replayedBlanks = InkColumns(drawn[3]);
        int differing = 0;
        for (std::size_t x = 0; x < replayedTabs.size(); ++x)
            differing += replayedTabs[x] != replayedBlanks[x];
        EXPECT_LE(differing, 2) << "replayed";
        const std::vector<bool> ink = InkColumns(drawn[0]);
        // More than 50 ink columns shows that the drawing actually produced text.
        EXPECT_GT(std::count(ink.begin(), ink.end(), true), 50);
    }
}

// Left and right are those of the reading direction: under a right-to-left application a
// left-aligned line stands at the right of its box.
TEST(KorvaneCanvas, AlignmentFollowsTheApplicationsDirection) {
    test::GuiApp();
    // The previous direction is restored at the end, so the tests that follow still run left to
    // right.
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    for (const auto& [flags, inkAtRight] :
         {std::pair{TTextFlags{dtLeft}, true}, std::pair{TTextFlags{dtRight}, false}}) {
        // The flags are copied into f because a lambda cannot capture a structured binding before
        // C++20.
        const QImage image = TextImage([&, f = flags](QPainter& painter) {
            TKorvaneCanvas canvas(painter);
            canvas.Brush().Style = bsClear;
            canvas.DrawText(TRect{0, 0, 400, 60}, QStringLiteral("Mg"),
                            f | dtVCenter | dtSingleLine | dtNoPrefix);
        });
        const std::vector<bool> ink = InkColumns(image);
        const auto first = std::find(ink.begin(), ink.end(), true) - ink.begin();
        // In a 400-pixel-wide image, first ink past column 200 means the text starts in the right
        // half.
        EXPECT_EQ(first > 200, inkAtRight) << "first ink at " << first;
    }
    QGuiApplication::setLayoutDirection(before);
}

}  // namespace
}  // namespace korvane
