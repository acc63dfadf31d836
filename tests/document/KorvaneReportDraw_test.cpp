/*
 * Tests the layout and drawing of report elements by painting them with TKorvaneCanvas into a
 * QImage and checking chosen pixels against expected colours. Pure layout functions (LayoutText,
 * ConcavePolygonPoints, PictureDestRect, ApplyRotationTransform) are checked by their numbers.
 * Whole elements are checked by drawing them and sampling pixels. Paint owns the painter for a
 * single draw callback and ends it before the image is read. TScratch supplies a throwaway canvas
 * for measuring, and PicturePixelsDecoded is read before and after a draw to measure decoding
 * cost. Rendered images are saved to the binary directory for inspection.
 */
#include "document/KorvaneReportDraw.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "document/KorvanePictureDecode.h"
#include "tests/document/LargePictures.h"
#include "tests/platform/GuiApp.h"

namespace korvane {
namespace {

constexpr TColor kYellow = RGBColor(255, 240, 120);
constexpr TColor kRed = RGBColor(255, 0, 0);
constexpr TColor kBlue = RGBColor(0, 0, 255);

// Ensures the application object exists before a QPainter touches fonts, fills the RGB32 image
// with the ground colour, and runs the callback once. The painter is ended before the image is
// returned, so every stroke has reached the pixels.
QImage Paint(int w, int h, TColor ground, const std::function<void(TKorvaneCanvas&)>& draw) {
    test::GuiApp();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(ToQColor(ground));
    QPainter painter(&image);
    TKorvaneCanvas canvas(painter);
    draw(canvas);
    painter.end();
    return image;
}

void Save(const QImage& image, const char* name) {
    // The macro and the name are joined as one path in the binary directory. A failed save only
    // records a non-fatal expectation, so the test goes on.
    EXPECT_TRUE(image.save(QString::fromUtf8(KORVANE_BINARY_DIR "/") + name));
}

// Compares red, green and blue separately, each within the tolerance; alpha is ignored. A
// tolerance of 0 demands an exact colour, and larger values absorb antialiasing and JPEG loss.
bool Near(QRgb p, TColor c, int tolerance = 8) {
    const QColor q = ToQColor(c);
    return std::abs(qRed(p) - q.red()) <= tolerance &&
           std::abs(qGreen(p) - q.green()) <= tolerance &&
           std::abs(qBlue(p) - q.blue()) <= tolerance;
}

// A pixel counts as ink when its Qt grey level is below 100 out of 255.
bool IsDark(QRgb p) {
    return qGray(p) < 100;
}

std::string Describe(QRgb p) {
    return std::to_string(qRed(p)) + "," + std::to_string(qGreen(p)) + "," +
           std::to_string(qBlue(p));
}

// A canvas to measure with; nothing is kept.
struct TScratch {
    // Members are built in declaration order, so the application exists before the image and the
    // painter gets a finished image. They are destroyed in reverse, so the canvas goes before its
    // painter.
    QGuiApplication& Application = test::GuiApp();
    QImage Image{8, 8, QImage::Format_RGB32};
    QPainter Painter{&Image};
    TKorvaneCanvas Canvas{Painter};
};

QString WritePicture(const QTemporaryDir& dir, const QImage& picture, const char* name,
                     const char* format) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    // The format is given explicitly, so the file name's extension does not choose the encoder. 95
    // is the quality used by lossy formats.
    EXPECT_TRUE(picture.save(path, format, 95));
    return path;
}

// ---------------------------------------------------------------------------------
// Text layout

struct FitCase {
    // Height of the box and the font percentage given to the element.
    std::int32_t Height, Percent;
    // Expected band in pixels, the largest font size allowed, and the tallest "Mg" line a font
    // above 4 points may have.
    std::int32_t Band, StartSize, MaxTextHeight;
};

// For each case the test requires that the size is at most StartSize and at least 4, and that "Mg"
// fits when the size is above 4. If the size shrank, one point more must overflow, so the search
// stops at the largest fitting size. For height 100 at 50 %, the band is 50, the start size is 65
// % of it (32.5, taken as 32) and the height limit is 95 % (47.5, taken as 48).
TEST(KorvaneReportDraw, TextFontStartsFromTheBandAndShrinksToFit) {
    const FitCase cases[] = {
        {100, 50, 50, 32, 48},  // 32.5 and 47.5 round to the even neighbour
        {100, 100, 100, 65, 95}, {100, 150, 100, 65, 95},  // limited to 100 %
        {1000, 1, 10, 6, 10},                              // 6.5 -> 6, 9.5 -> 10
        {3, 100, 4, 4, 4},                                 // at least 4 pixels and 4 points
    };
    TScratch s;
    for (const FitCase& c : cases) {
        TKorvane_TextElement text;
        text.SetFontPercent(c.Percent);
        const TTextLayout layout = text.LayoutText(s.Canvas, TRect{0, 0, 300, c.Height});
        EXPECT_EQ(layout.Band, c.Band) << c.Height << " " << c.Percent;
        const std::int32_t size = layout.Font.Size;
        EXPECT_LE(size, c.StartSize);
        EXPECT_GE(size, 4);
        // The layout's font is copied onto the scratch canvas so TextHeight measures with the
        // chosen font.
        s.Canvas.Font() = layout.Font;
        if (size > 4) {
            EXPECT_LE(s.Canvas.TextHeight("Mg"), c.MaxTextHeight);
        }
        if (size < c.StartSize) {
            // Only the size is raised by one, keeping the rest of the laid-out font.
            s.Canvas.Font().Size = size + 1;
            EXPECT_GT(s.Canvas.TextHeight("Mg"), c.MaxTextHeight) << "shrank too far";
        }
    }
}

struct OffsetCase {
    TReportHAlign Align;
    TRect Expected;
    TTextFlags AlignFlag;
};

TEST(KorvaneReportDraw, OffsetsMoveTheTextByPercentOfTheBox) {
    // The box is 200 by 100, so a 10 % offset is 20 pixels across and 10 pixels down.
    const TRect b{10, 20, 210, 120};
    const OffsetCase cases[] = {
        {rhaLeft, TRect{30, 30, 210, 130}, dtLeft},
        {rhaCenter, TRect{10, 30, 210, 130}, dtCenter},
        {rhaRight, TRect{10, 30, 190, 130}, dtRight},
    };
    TScratch s;
    for (const OffsetCase& c : cases) {
        TKorvane_TextElement text;
        text.SetText("Offset");
        text.SetHAlignment(c.Align);
        text.SetOffsetX(10);
        text.SetOffsetY(10);
        const TTextLayout layout = text.LayoutText(s.Canvas, b);
        EXPECT_EQ(layout.TextRect, c.Expected) << int(c.Align);
        // Unwrapped text is always single-line and vertically centred, and the horizontal flag
        // follows the alignment.
        EXPECT_EQ(layout.Flags, dtNoPrefix | dtSingleLine | dtVCenter | c.AlignFlag);
    }
}

TEST(KorvaneReportDraw, WrappedTextIsCentredVertically) {
    TKorvane_TextElement text;
    text.SetText("one\ntwo\nsix");
    text.SetWordWrap(true);
    text.SetFontPercent(10);
    const TRect b{0, 0, 120, 300};
    TScratch s;
    const TTextLayout layout = text.LayoutText(s.Canvas, b);
    // Wrapped text drops the single-line and vertical-centre flags, so centring comes from the
    // rectangle computed in LayoutText.
    EXPECT_EQ(layout.Flags, dtNoPrefix | dtWordBreak);
    const std::int32_t m = layout.TextRect.Height();
    // Three explicit lines give a rectangle exactly three "Mg" heights tall. Its top is half the
    // spare height, (300 - m) / 2.
    EXPECT_EQ(m, 3 * s.Canvas.TextHeight("Mg"));
    EXPECT_EQ(layout.TextRect.Top, (300 - m) / 2);

    const QImage image =
        Paint(120, 300, clWhite, [&](TKorvaneCanvas& c) { text.DrawContent(c, b, 1); });
    Save(image, "report-wrapped-text.png");
    // Any dark pixel is taken as ink. The first and last ink rows must fall inside the computed
    // rectangle and within the middle third of the 300-pixel box.
    int firstInk = 300, lastInk = -1;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 120; ++x) {
            if (!IsDark(image.pixel(x, y))) continue;
            firstInk = std::min(firstInk, y);
            lastInk = std::max(lastInk, y);
        }
    }
    EXPECT_GE(firstInk, layout.TextRect.Top);
    EXPECT_LT(lastInk, layout.TextRect.Bottom);
    EXPECT_GT(firstInk, 100);
    EXPECT_LT(lastInk, 200);
}

TEST(KorvaneReportDraw, ConcaveFrameCutsTheCornersInwards) {
    // Each corner of the 100 by 50 rectangle gets 9 points, 36 in all. With radius 8, the arc at
    // the top-left runs from (0,8) through (6,6) to (8,0). (6,6) is the 45° point of a circle
    // centred on the corner itself, so the cut bends inwards.
    const auto points = ConcavePolygonPoints(TRect{0, 0, 100, 50}, 8);
    const std::pair<std::size_t, TPoint> expected[] = {
        {0, {0, 8}},    {4, {6, 6}},     {8, {8, 0}},    {9, {92, 0}},  {13, {94, 6}},
        {17, {100, 8}}, {18, {100, 42}}, {26, {92, 50}}, {27, {8, 50}}, {35, {0, 42}},
    };
    for (const auto& [index, point] : expected) {
        EXPECT_EQ(points[index], point) << index;
    }
    // The frame: the cut corner stays background, the frame's middle is filled.
    TKorvane_TextElement text;
    text.SetTransparent(false);
    text.SetBackgroundColor(kBlue);
    text.SetShapeKind(rskConcaveRect);
    // Half the smaller side of the 100 by 50 bounds is 25, so the requested 40 becomes 25.
    text.SetCornerRadius(40);  // limited to half the smaller side
    text.SetBounds(TRect{10, 10, 110, 60});
    const QImage image = Paint(120, 70, clWhite, [&](TKorvaneCanvas& c) { text.Draw(c); });
    Save(image, "report-concave-frame.png");
    // The middle (60,35) and the middle of the top edge (60,12) are filled. (14,14) and (30,15)
    // lie within the cut near the corner at (10,10), so they stay white.
    EXPECT_TRUE(Near(image.pixel(60, 35), kBlue));
    EXPECT_TRUE(Near(image.pixel(14, 14), clWhite));
    EXPECT_TRUE(Near(image.pixel(30, 15), clWhite)) << "radius 25, not 40";
    EXPECT_TRUE(Near(image.pixel(60, 12), kBlue));
}

// ---------------------------------------------------------------------------------
// Pictures

struct FitModeCase {
    TReportImageFit Fit;
    std::int32_t Pw, Ph, Scale;
    TRect Expected;
};

TEST(KorvaneReportDraw, PictureFitModesPlaceThePicture) {
    // The box is 100 by 100 at (10,20).
    const TRect b{10, 20, 110, 120};
    const FitModeCase cases[] = {
        {rifStretch, 400, 100, 1, b},
        {rifProportional, 400, 100, 1, TRect{10, 57, 110, 82}},
        {rifProportional, 50, 200, 1, TRect{47, 20, 72, 120}},
        {rifProportional, 0, 100, 1, TRect{}},
        {rifCenter, 40, 20, 1, TRect{40, 60, 80, 80}},
        {rifCenter, 40, 20, 2, TRect{20, 50, 100, 90}},
        {rifCenter, 300, 50, 1, TRect{-90, 45, 210, 95}},  // not clipped
        {static_cast<TReportImageFit>(7), 40, 20, 1, b},   // unknown: stretched
    };
    for (const FitModeCase& c : cases) {
        EXPECT_EQ(PictureDestRect(b, c.Pw, c.Ph, c.Fit, c.Scale), c.Expected)
            << int(c.Fit) << " " << c.Pw << "x" << c.Ph;
    }
}

TEST(KorvaneReportDraw, PictureWithoutDataDrawsThePlaceholder) {
    TKorvane_ImageElement image;
    image.SetBounds(TRect{10, 10, 90, 60});
    const QImage out = Paint(100, 70, clWhite, [&](TKorvaneCanvas& c) { image.Draw(c); });
    // With no picture data, the inside is filled with the placeholder colour and the left edge at
    // x 10 carries a clGrayText border; both are matched exactly. Outside the bounds the page
    // stays white.
    EXPECT_TRUE(Near(out.pixel(50, 35), 0xF0E5D8, 0)) << Describe(out.pixel(50, 35));
    EXPECT_TRUE(Near(out.pixel(10, 35), clGrayText, 0)) << Describe(out.pixel(10, 35));
    EXPECT_TRUE(Near(out.pixel(5, 5), clWhite, 0));
}

TEST(KorvaneReportDraw, UndecodablePictureFailsTheExportButNotTheDesignerCanvas) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.png");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a PNG");
    // The file is closed before LoadFromFile so its bytes are on disk.
    file.close();
    TKorvane_ImageElement image;
    image.SetBounds(TRect{10, 10, 90, 60});
    image.LoadFromFile(bad);

    // Drawing twice checks that the failure is raised again on a later Draw, not only on the first
    // decode. DecodeFailed stays set, and DrawPreview falls back to the placeholder each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Paint(100, 70, clWhite, [&](TKorvaneCanvas& c) { image.Draw(c); });
            ADD_FAILURE() << "Draw did not raise";
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Invalid PNG image");
        }
        EXPECT_TRUE(image.DecodeFailed());
        const QImage preview =
            Paint(100, 70, clWhite, [&](TKorvaneCanvas& c) { image.DrawPreview(c); });
        EXPECT_TRUE(Near(preview.pixel(50, 35), 0xF0E5D8, 0));
    }

    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(ToQColor(kRed));
    // Loading a valid file clears DecodeFailed. The 20 by 10 picture, scaled proportionally into
    // 80 by 50, becomes 80 by 40 spanning y 15..55. That leaves (50,12) above it still white.
    image.LoadFromFile(WritePicture(dir, picture, "good.png", "PNG"));
    EXPECT_FALSE(image.DecodeFailed());
    const QImage out = Paint(100, 70, clWhite, [&](TKorvaneCanvas& c) { image.Draw(c); });
    EXPECT_TRUE(Near(out.pixel(50, 35), kRed, 0));  // 80 x 40 proportionally in 80 x 50
    EXPECT_TRUE(Near(out.pixel(50, 12), clWhite, 0));
}

// A centred picture far larger than the page is decoded only around the part on the
// page, at its own pixels, which the canvas shows one for one; drawn again, or moved a
// little, it is not decoded again.
TEST(KorvaneReportDraw, CentredPictureIsDecodedOnlyAroundThePartOnThePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath("large.jpg");
    const QByteArray jpeg = test::SavedPicture(test::NoisyPicture(2400, 2400), "JPEG");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
    }
    TKorvane_ImageElement image;
    // The bounds' centre is (390,470). A centred 2400 by 2400 picture therefore puts its top-left
    // at (-810,-730), far off the page.
    image.SetBounds(TRect{300, 400, 480, 540});
    image.SetFitMode(rifCenter);
    image.LoadFromFile(path);
    const TRect page{0, 0, 794, 1123};
    // 794 × 1123 is 891,662 pixels. The decode must cost at least that much and at most 9/4 of it
    // (2,006,239), against 5,760,000 for the whole picture.
    const long long pagePixels = 794LL * 1123;

    const long long before = PicturePixelsDecoded();
    const QImage shown =
        Paint(794, 1123, clWhite, [&](TKorvaneCanvas& c) { image.DrawPreview(c, page); });
    Save(shown, "report_centred_large_picture.png");
    const long long cost = PicturePixelsDecoded() - before;
    EXPECT_GE(cost, pagePixels);
    EXPECT_LE(cost, pagePixels * 9 / 4) << "the picture has " << 2400LL * 2400;

    // Pixel for pixel the picture, its top-left corner at (390 - 1200, 470 - 1200).
    const QImage whole = DecodePicture(jpeg, pcJpeg);
    const auto samePixels = [&](const QImage& drawn, QPoint corner) {
        int differing = 0;
        for (int y = 0; y < 1123; y += 7)
            for (int x = 0; x < 794; x += 3)
                differing += drawn.pixel(x, y) != (whole.pixel(QPoint(x, y) - corner) | 0xFF000000);
        return differing;
    };
    EXPECT_EQ(samePixels(shown, QPoint(-810, -730)), 0);

    // Drawing again and moving the bounds by (40,-30) must not raise the counter. The moved centre
    // (430,440) puts the corner at (-770,-760).
    const long long drawn = PicturePixelsDecoded();
    Paint(794, 1123, clWhite, [&](TKorvaneCanvas& c) { image.DrawPreview(c, page); });
    image.SetBounds(image.Bounds().Offset(40, -30));
    const QImage moved =
        Paint(794, 1123, clWhite, [&](TKorvaneCanvas& c) { image.DrawPreview(c, page); });
    EXPECT_EQ(PicturePixelsDecoded(), drawn);
    EXPECT_EQ(samePixels(moved, QPoint(-770, -760)), 0);
}

// ---------------------------------------------------------------------------------
// Shapes and the schedule placeholder

struct ShapeCase {
    // Per case, the expected colours at the centre (50,50), the left edge (10,50) and just inside
    // the top-left corner (11,11).
    TReportShapeKind Kind;
    std::int32_t BorderWidth;
    TColor Centre, LeftEdge, Corner;
};

TEST(KorvaneReportDraw, ShapesDrawTheirKind) {
    const ShapeCase cases[] = {
        {rskRect, 2, kBlue, kRed, kRed},
        {rskRect, -1, kBlue, kBlue, kBlue},  // no border, and no negative pen
        {rskEllipse, 2, kBlue, kRed, clWhite},
        {rskLine, 2, kRed, clWhite, kRed},
        // The frame outlines of a text, with a new text frame's radius of 8.
        {rskRoundRect, 2, kBlue, kRed, clWhite},
        {rskConcaveRect, 2, kBlue, kRed, clWhite},
    };
    for (const ShapeCase& c : cases) {
        TKorvane_ShapeElement shape;
        shape.SetBounds(TRect{10, 10, 90, 90});
        shape.SetShapeKind(c.Kind);
        shape.SetBorderWidth(c.BorderWidth);
        shape.SetBorderColor(kRed);
        shape.SetFillColor(kBlue);
        // Lines are drawn unfilled and every other kind filled. A tolerance of 40 accepts
        // antialiased edges.
        shape.SetFilled(c.Kind != rskLine);
        const QImage out = Paint(100, 100, clWhite, [&](TKorvaneCanvas& cv) { shape.Draw(cv); });
        const std::string kind = std::to_string(int(c.Kind)) + "/" + std::to_string(c.BorderWidth);
        EXPECT_TRUE(Near(out.pixel(50, 50), c.Centre, 40))
            << kind << " " << Describe(out.pixel(50, 50));
        EXPECT_TRUE(Near(out.pixel(10, 50), c.LeftEdge, 40))
            << kind << " " << Describe(out.pixel(10, 50));
        EXPECT_TRUE(Near(out.pixel(11, 11), c.Corner, 40))
            << kind << " " << Describe(out.pixel(11, 11));
    }
}

TEST(KorvaneReportDraw, SchedulePlaceholderIsNeverRotated) {
    TKorvane_ScheduleEmbed embed;
    embed.SetBounds(TRect{20, 20, 220, 120});
    // A rotation of 45 is set but must not turn the placeholder.
    embed.SetRotation(45);
    const QImage out = Paint(240, 140, clWhite, [&](TKorvaneCanvas& c) { embed.Draw(c); });
    Save(out, "report-schedule-placeholder.png");
    // (24,116) is just inside the bottom-left corner. With a turn it would leave the bounds, but
    // here it keeps the placeholder fill.
    EXPECT_TRUE(Near(out.pixel(24, 116), 0xF8F4ED, 0)) << "the corner is not turned away";
    int border = 0;
    // Counts grey border pixels down the 100 rows of the left edge. More than 30 means a border is
    // drawn; fewer than 100 means it has gaps.
    for (int y = 20; y < 120; ++y) border += Near(out.pixel(20, y), 0x808080, 0);
    EXPECT_GT(border, 30);
    EXPECT_LT(border, 100) << "dashed";
    int ink = 0;
    for (int y = 60; y < 80; ++y)
        for (int x = 80; x < 160; ++x) ink += qGray(out.pixel(x, y)) < 180;
    EXPECT_GT(ink, 20) << "the word Schedule in the middle";

    // A hidden element draws nothing, not even its fill.
    embed.SetVisible(false);
    const QImage hidden = Paint(240, 140, clWhite, [&](TKorvaneCanvas& c) { embed.Draw(c); });
    EXPECT_TRUE(Near(hidden.pixel(24, 116), clWhite, 0));
}

// ---------------------------------------------------------------------------------
// Rotation

TEST(KorvaneReportDraw, RotationTransformTurnsAboutTheCentreBeforeTheCurrentTransform) {
    TScratch s;
    // A translation is set first so the test can check that the rotation is composed with the
    // current transform, not in place of it.
    s.Canvas.SetWorldTransform(QTransform::fromTranslate(10, 20));
    QTransform saved;
    // An angle of 0 returns false and leaves the world transform as it was.
    EXPECT_FALSE(ApplyRotationTransform(s.Canvas, TRect{100, 100, 300, 200}, 0, saved));
    EXPECT_EQ(s.Canvas.WorldTransform(), QTransform::fromTranslate(10, 20));

    // The previous transform is returned in saved. The box's centre (200,150) maps only by the
    // translation, to (210,170).
    ASSERT_TRUE(ApplyRotationTransform(s.Canvas, TRect{100, 100, 300, 200}, 90, saved));
    EXPECT_EQ(saved, QTransform::fromTranslate(10, 20));
    const QTransform t = s.Canvas.WorldTransform();
    const auto near = [](QPointF a, QPointF b) {
        return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3;
    };
    EXPECT_TRUE(near(t.map(QPointF(200, 150)), QPointF(210, 170)));
    // The top-left corner is (-100,-50) from the centre. Turned 90° clockwise on screen that
    // becomes (50,-100), so the point lands at (250,50), plus (10,20).
    EXPECT_TRUE(near(t.map(QPointF(100, 100)), QPointF(260, 70)));  // top-left to top-right
    EXPECT_TRUE(near(t.map(QPointF(300, 200)), QPointF(160, 270)));
}

TEST(KorvaneReportDraw, RotationTransformTurnsAboutTheCentreOfBoundsAtTheLimits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    TScratch s;
    QTransform saved;
    // Left + Right exceeds the int32 range here, so this checks the centre is found without
    // overflow.
    const TRect r{kMax - 200, kMax - 100, kMax, kMax};
    ASSERT_TRUE(ApplyRotationTransform(s.Canvas, r, 180, saved));
    // The centre stays where it is (the transform is built in single precision, so
    // only its magnitude can be checked this far out).
    const QPointF c(kMax - 100.0, kMax - 50.0);
    const QPointF mapped = s.Canvas.WorldTransform().map(c);
    EXPECT_NEAR(mapped.x() / c.x(), 1.0, 1e-6);
    EXPECT_NEAR(mapped.y() / c.y(), 1.0, 1e-6);
}

TEST(KorvaneReportDraw, RotatedElementKeepsItsColoursAndBordersAndTurnsMarks) {
    QTemporaryDir dir;
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // A black mark, 40 wide and 20 high, fills the picture's top-left corner.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
    TKorvane_ImageElement image;
    image.LoadFromFile(WritePicture(dir, picture, "mark.png", "PNG"));
    image.SetFitMode(rifStretch);
    // Stretched into 200 by 100 and turned 90° about (200,150), the picture occupies x 150..250
    // and y 50..250.
    image.SetBounds(TRect{100, 100, 300, 200});
    image.SetRotation(90);

    TKorvane_TextElement frame;
    frame.SetTransparent(false);
    frame.SetBackgroundColor(clWhite);
    frame.SetBorderWidth(3);
    frame.SetBounds(TRect{400, 100, 600, 200});
    frame.SetRotation(90);

    TKorvane_ShapeElement red;
    red.SetFilled(true);
    red.SetFillColor(kRed);
    red.SetBorderWidth(-1);
    red.SetBounds(TRect{310, 310, 390, 350});
    red.SetRotation(180);

    // The drawing order matters. The white rectangle is filled before the red shape so the shape's
    // colour can be checked against white. The same frame is then reused, unrotated and moved to y
    // 300..400, as the reference for border thickness.
    const QImage out = Paint(700, 400, kYellow, [&](TKorvaneCanvas& c) {
        image.Draw(c);
        frame.Draw(c);
        c.Brush() = TCanvasBrush{clWhite, bsSolid};
        c.FillRect(TRect{300, 300, 400, 360});
        red.Draw(c);
        frame.SetRotation(0);
        frame.SetBounds(TRect{400, 300, 600, 400});
        frame.Draw(c);
    });
    Save(out, "report-rotated.png");

    // The picture stands upright (x 150..250, y 50..250); its top-left mark is now at
    // the top-right corner, 20 wide and 40 high.
    EXPECT_TRUE(IsDark(out.pixel(240, 70))) << Describe(out.pixel(240, 70));
    EXPECT_TRUE(Near(out.pixel(160, 70), clWhite)) << Describe(out.pixel(160, 70));
    EXPECT_TRUE(Near(out.pixel(240, 230), clWhite)) << Describe(out.pixel(240, 230));
    EXPECT_TRUE(Near(out.pixel(200, 150), clWhite)) << "the picture's white stays";

    // The white fill of the frame stays as the page prints it; its border is as thick
    // inside the frame as the unrotated one's (drawn below it, at y 300..400).
    EXPECT_TRUE(Near(out.pixel(500, 150), clWhite)) << Describe(out.pixel(500, 150));
    EXPECT_TRUE(Near(out.pixel(500, 350), clWhite)) << "unrotated fill stays";
    // Pixels at least half covered by the border, inside the frame on both sides.
    const auto inked = [&](int x, int y) { return qGray(out.pixel(x, y)) < 160; };
    int turned = 0, plain = 0;
    for (int d = 0; d < 10; ++d) {
        turned += inked(450 + d, 150) + inked(549 - d, 150);
        plain += inked(500, 300 + d) + inked(500, 399 - d);
    }
    EXPECT_EQ(plain, 4);
    EXPECT_EQ(turned, plain);

    // Pure red stays pure red, and the yellow ground shows around the turned frame.
    EXPECT_TRUE(Near(out.pixel(350, 330), kRed, 3)) << Describe(out.pixel(350, 330));
    // (420,150) lay inside the frame before it turned. The turned frame covers x 450..550, so the
    // yellow ground shows there.
    EXPECT_TRUE(Near(out.pixel(420, 150), kYellow)) << Describe(out.pixel(420, 150));
}

// ---------------------------------------------------------------------------------
// The whole page

TEST(KorvaneReportDraw, A4PageWithEveryElementKind) {
    test::GuiApp();
    QTemporaryDir dir;
    TKorvane_PrintLayout layout;
    layout.SetBackgroundColor(RGBColor(255, 255, 250));
    // Takes ownership of the element. It keeps the raw pointer before moving it, since the
    // unique_ptr is empty afterwards. The pointer stays valid while the layout holds its items,
    // and items are drawn in the order added.
    auto add = [&](auto element, TRect bounds) {
        element->SetBounds(bounds);
        auto* raw = element.get();
        layout.Items().push_back(std::move(element));
        return raw;
    };

    auto* title = add(std::make_unique<TKorvane_TextElement>(), TRect{60, 40, 734, 110});
    title->SetText(QString::fromUtf8("Həftəlik dərs cədvəli"));
    title->SetHAlignment(rhaCenter);
    title->SetFontStyle(TFontStyles::Of(fsBold));
    title->SetFontPercent(60);
    title->SetTransparent(false);
    title->SetBackgroundColor(RGBColor(255, 245, 200));
    title->SetBorderColor(RGBColor(40, 80, 160));
    title->SetBorderWidth(2);
    title->SetShapeKind(rskRoundRect);

    auto* left = add(std::make_unique<TKorvane_TextElement>(), TRect{60, 130, 380, 170});
    left->SetText("Left, offset 5 %");
    left->SetOffsetX(5);
    left->SetBorderWidth(1);
    auto* right = add(std::make_unique<TKorvane_TextElement>(), TRect{414, 130, 734, 170});
    right->SetText("Right aligned");
    right->SetHAlignment(rhaRight);
    right->SetFontColor(RGBColor(160, 0, 0));
    right->SetTransparent(false);
    right->SetBackgroundColor(RGBColor(220, 245, 220));
    right->SetBorderWidth(2);
    right->SetShapeKind(rskConcaveRect);
    right->SetCornerRadius(12);

    auto* wrapped = add(std::make_unique<TKorvane_TextElement>(), TRect{60, 190, 380, 330});
    wrapped->SetText(
        "Word wrap: this paragraph breaks at word boundaries and sits in the "
        "vertical middle of its box.");
    wrapped->SetWordWrap(true);
    wrapped->SetFontPercent(14);
    wrapped->SetBorderWidth(1);
    wrapped->SetBorderColor(RGBColor(128, 128, 128));

    auto* rotated = add(std::make_unique<TKorvane_TextElement>(), TRect{460, 230, 690, 290});
    rotated->SetText("Rotated -30");
    rotated->SetHAlignment(rhaCenter);
    rotated->SetFontPercent(45);
    rotated->SetFontColor(RGBColor(0, 90, 0));
    rotated->SetBorderWidth(2);
    rotated->SetRotation(-30);

    QImage png(160, 100, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
            if ((x - 80) * (x - 80) + (y - 50) * (y - 50) < 45 * 45)
                png.setPixel(x, y, qRgba(30, 120, 220, 255));
    QImage jpeg(160, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) jpeg.setPixel(x, y, qRgb(x * 255 / 159, 200 - y, 80));
    QImage bmp(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            bmp.setPixel(x, y, ((x / 10 + y / 10) % 2) ? qRgb(200, 40, 40) : qRgb(250, 250, 250));

    // The 160 by 100 circle picture scaled proportionally into the 220 by 160 box becomes 220 by
    // 137.5 at top 371. Its centre therefore falls at about (170,440), and its transparent corners
    // show the page background.
    const TRect pngBox{60, 360, 280, 520}, jpegBox{300, 360, 500, 520}, bmpBox{520, 360, 734, 520};
    auto* proportional = add(std::make_unique<TKorvane_ImageElement>(), pngBox);
    proportional->LoadFromFile(WritePicture(dir, png, "circle.png", "PNG"));
    proportional->SetFitMode(rifProportional);
    auto* stretched = add(std::make_unique<TKorvane_ImageElement>(), jpegBox);
    stretched->LoadFromFile(WritePicture(dir, jpeg, "gradient.jpg", "JPEG"));
    stretched->SetFitMode(rifStretch);
    auto* centred = add(std::make_unique<TKorvane_ImageElement>(), bmpBox);
    centred->LoadFromFile(WritePicture(dir, bmp, "checker.bmp", "BMP"));
    centred->SetFitMode(rifCenter);
    auto* turned = add(std::make_unique<TKorvane_ImageElement>(), TRect{80, 560, 260, 680});
    turned->LoadFromFile(WritePicture(dir, jpeg, "turned.jpeg", "JPEG"));
    turned->SetFitMode(rifStretch);
    turned->SetRotation(15);
    // An image element with no picture, expected to show the placeholder.
    add(std::make_unique<TKorvane_ImageElement>(), TRect{300, 560, 500, 680});  // no picture

    auto* box = add(std::make_unique<TKorvane_ShapeElement>(), TRect{520, 550, 620, 630});
    box->SetFilled(true);
    box->SetBorderWidth(2);
    auto* ellipse = add(std::make_unique<TKorvane_ShapeElement>(), TRect{640, 550, 734, 630});
    ellipse->SetShapeKind(rskEllipse);
    ellipse->SetBorderColor(kBlue);
    ellipse->SetBorderWidth(3);
    auto* line = add(std::make_unique<TKorvane_ShapeElement>(), TRect{520, 640, 734, 700});
    line->SetShapeKind(rskLine);
    line->SetBorderColor(kRed);
    line->SetBorderWidth(2);
    // Added after the line, so it is drawn over the part of the line inside its bounds.
    auto* round = add(std::make_unique<TKorvane_ShapeElement>(), TRect{520, 640, 600, 700});
    round->SetShapeKind(rskRoundRect);
    round->SetFilled(true);
    round->SetFillColor(kBlue);

    add(std::make_unique<TKorvane_ScheduleEmbed>(), TRect{60, 730, 734, 1060});

    // The canvas is 40 pixels larger than the page and translated by 20, so a grey margin
    // surrounds the page. at() takes page coordinates.
    const QImage page = Paint(794 + 40, 1123 + 40, RGBColor(80, 80, 80), [&](TKorvaneCanvas& c) {
        c.SetWorldTransform(QTransform::fromTranslate(20, 20));
        layout.Draw(c);
    });
    Save(page, "report-layout-page.png");

    const auto at = [&](int x, int y) { return page.pixel(x + 20, y + 20); };
    EXPECT_TRUE(Near(at(0, 0), clGrayText, 0)) << "page border";
    EXPECT_TRUE(Near(at(793, 1122), clGrayText, 0));
    EXPECT_TRUE(Near(page.pixel(10, 10), RGBColor(80, 80, 80), 0)) << "outside the page";
    EXPECT_TRUE(Near(at(30, 30), RGBColor(255, 255, 250), 0)) << "background";
    EXPECT_TRUE(Near(at(70, 75), RGBColor(255, 245, 200), 0)) << "title fill";
    EXPECT_TRUE(Near(at(170, 440), RGBColor(30, 120, 220), 4)) << "circle centre";
    EXPECT_TRUE(Near(at(65, 440), RGBColor(255, 255, 250), 0)) << "circle's clear corner";
    // Stretched from 160 by 100 to 200 by 160, the gradient's top-left and bottom-right sample
    // colours close to (0,200,80) and (255,101,80) of the source.
    EXPECT_TRUE(Near(at(302, 362), RGBColor(0, 200, 80), 16)) << Describe(at(302, 362));
    EXPECT_TRUE(Near(at(497, 517), RGBColor(255, 101, 80), 16)) << Describe(at(497, 517));
    // The 60 by 40 checker is centred in its 214 by 160 box, starting at about (597,420).
    // (600,423) is inside its first square, and (530,440) lies beside the picture.
    EXPECT_TRUE(Near(at(600, 423), RGBColor(250, 250, 250), 0)) << "checker's first square";
    EXPECT_TRUE(Near(at(530, 440), RGBColor(255, 255, 250), 0)) << "beside the centred picture";
    EXPECT_TRUE(Near(at(400, 620), 0xF0E5D8, 0)) << "placeholder";
    // The box sets no fill colour, so this is the colour expected when only SetFilled is called.
    EXPECT_TRUE(Near(at(570, 590), 0xE0E0E0, 0)) << "filled box";
    EXPECT_TRUE(Near(at(560, 690), kBlue, 0)) << "round shape";
    EXPECT_TRUE(Near(at(70, 1050), 0xF8F4ED, 0)) << "schedule placeholder";
}

}  // namespace
}  // namespace korvane
