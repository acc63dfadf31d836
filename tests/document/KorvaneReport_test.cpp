/*
 * Tests the report model: element and page defaults, page-size presets, loading pictures from
 * files, and the stream format of every element kind. The stream tests use `ErrorOf` to capture
 * exception messages and `WriteHeader` to write the fields shared by all elements. The
 * `Old*Stream` builders lay bytes out the way older file versions did. Each hand-built stream ends
 * with `kSentinel`, so reading it back shows the element reader took exactly its own bytes.
 * `TFileFormatVersionScope` objects set the file version under which the reads inside their scope
 * run. The last tests check how `ReadGraphicItem` and `WriteGraphicItem` pick an element from its
 * type code.
 */
#include "document/KorvaneReport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "tests/document/StreamBytes.h"
#include "tests/platform/TestFiles.h"

namespace korvane {
namespace {

using test::Written;

// Written after an element's bytes; reading it back proves the reader took no more and no fewer
// bytes than the element owns.
constexpr std::int32_t kSentinel = 12345;

// Runs the action and returns the `what()` text of a `TException` it throws, or "(no error)" if it
// returns normally; exceptions of any other type propagate to the test.
template <typename TException>
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TException& e) {
        return e.what();
    }
    return "(no error)";
}

// Writes the common element header in the order readers expect: type code, raw bounds, visible
// flag set to true, then rotation. Rotation is written only from version 9 up, because older files
// had no slot for it; the v6 and v7 text cases therefore read rotation 0 although 30 is passed.
void WriteHeader(TKorvaneValueWriter& w, std::int32_t version, int code, TRect bounds,
                 std::int32_t rotation) {
    w.WriteInteger(code);
    w.WriteRawRect(bounds);
    w.WriteBoolean(true);
    if (version >= 9) w.WriteInteger(rotation);
}

// ---------------------------------------------------------------------------------
// Defaults and page presets

TEST(KorvaneReport, NewElementsAndLayoutHaveTheirDefaults) {
    const TKorvane_TextElement text;
    EXPECT_EQ(text.ItemType(), gitText);
    EXPECT_EQ(text.Bounds(), TRect{});
    EXPECT_TRUE(text.Visible());
    EXPECT_EQ(text.Rotation(), 0);
    EXPECT_EQ(text.Text(), "");
    EXPECT_EQ(text.FontName(), "Segoe UI");
    EXPECT_TRUE(text.FontStyle().Empty());
    EXPECT_EQ(text.FontColor(), clBlack);
    EXPECT_EQ(text.HAlignment(), rhaLeft);
    EXPECT_FALSE(text.WordWrap());
    EXPECT_EQ(text.BackgroundColor(), clWhite);
    EXPECT_TRUE(text.Transparent());
    EXPECT_EQ(text.BorderColor(), clBlack);
    EXPECT_EQ(text.BorderWidth(), 0);
    EXPECT_EQ(text.ShapeKind(), rskRect);
    EXPECT_EQ(text.CornerRadius(), 8);
    EXPECT_EQ(text.FontPercent(), 100);
    EXPECT_EQ(text.OffsetX(), 0);
    EXPECT_EQ(text.OffsetY(), 0);

    const TKorvane_ImageElement image;
    EXPECT_EQ(image.ItemType(), gitImage);
    EXPECT_TRUE(image.ImageData().empty());
    EXPECT_EQ(image.ImageFormat(), rifNone);
    EXPECT_EQ(image.SourcePath(), "");
    EXPECT_EQ(image.FitMode(), rifProportional);

    const TKorvane_ShapeElement shape;
    EXPECT_EQ(shape.ItemType(), gitShape);
    EXPECT_EQ(shape.ShapeKind(), rskRect);
    EXPECT_EQ(shape.FillColor(), 0xE0E0E0u);
    EXPECT_EQ(shape.BorderColor(), clBlack);
    EXPECT_EQ(shape.BorderWidth(), 1);
    EXPECT_FALSE(shape.Filled());

    const TKorvane_ScheduleEmbed embed;
    EXPECT_EQ(embed.ItemType(), gitScheduleEmbed);
    EXPECT_EQ(embed.WeekIndex(), 0);
    EXPECT_EQ(embed.Perspective(), 0);
    EXPECT_EQ(embed.SortOrder(), 0);
    EXPECT_TRUE(embed.FilterIDs().empty());
    EXPECT_FALSE(embed.Transposed());
    EXPECT_TRUE(embed.DayFilter().Empty());
    EXPECT_EQ(embed.ShiftFilter(), 0);

    const TKorvane_PrintLayout layout;
    EXPECT_EQ(layout.ItemType(), gitPrintLayout);
    EXPECT_EQ(layout.Name(), "Layout");
    EXPECT_EQ(layout.PageSize(), rpsA4);
    EXPECT_EQ(layout.Orientation(), rpoPortrait);
    EXPECT_EQ(layout.PageWidth(), 210);
    EXPECT_EQ(layout.PageHeight(), 297);
    EXPECT_EQ(layout.MarginLeft(), 15);
    EXPECT_EQ(layout.MarginTop(), 15);
    EXPECT_EQ(layout.MarginRight(), 15);
    EXPECT_EQ(layout.MarginBottom(), 15);
    EXPECT_EQ(layout.BackgroundColor(), clWhite);
    EXPECT_TRUE(layout.Items().empty());
    // `PageBoundsPx` turns the 210×297 mm page into pixels and rounds to the nearest pixel. At 96
    // dpi, 210/25.4*96 = 793.7 gives 794 and 297/25.4*96 = 1122.5 gives 1123. At 72 dpi the
    // results are 595.3 → 595 and 841.9 → 842.
    EXPECT_EQ(layout.PageBoundsPx(96), (TRect{0, 0, 794, 1123}));
    EXPECT_EQ(layout.PageBoundsPx(72), (TRect{0, 0, 595, 842}));
}

// `Width` and `Height` are set before `ApplyPagePreset`, so the cases show that named sizes
// overwrite them while `rpsCustom` keeps them.
struct PresetCase {
    TReportPageSize Size;
    TReportPageOrientation Orientation;
    std::int32_t Width, Height;  // before
    std::int32_t ExpectedWidth, ExpectedHeight;
};

TEST(KorvaneReport, PagePresetsFollowTheTableAndTurnForLandscape) {
    // Named sizes ignore the 1×1 set beforehand and take their table size, with width and height
    // swapped for landscape (A4 gives 297×210). A custom page keeps 100×50 in portrait and becomes
    // 50×100 in landscape.
    const PresetCase cases[] = {
        {rpsA4, rpoPortrait, 1, 1, 210, 297},        {rpsA3, rpoPortrait, 1, 1, 297, 420},
        {rpsLetter, rpoPortrait, 1, 1, 216, 279},    {rpsA2, rpoPortrait, 1, 1, 420, 594},
        {rpsA1, rpoPortrait, 1, 1, 594, 841},        {rpsA1, rpoLandscape, 1, 1, 841, 594},
        {rpsA4, rpoLandscape, 1, 1, 297, 210},       {rpsCustom, rpoPortrait, 100, 50, 100, 50},
        {rpsCustom, rpoLandscape, 100, 50, 50, 100},
    };
    for (const PresetCase& c : cases) {
        TKorvane_PrintLayout layout;
        layout.SetPageSize(c.Size);
        layout.SetOrientation(c.Orientation);
        layout.SetPageWidth(c.Width);
        layout.SetPageHeight(c.Height);
        layout.ApplyPagePreset();
        EXPECT_EQ(layout.PageWidth(), c.ExpectedWidth) << int(c.Size) << " " << int(c.Orientation);
        EXPECT_EQ(layout.PageHeight(), c.ExpectedHeight)
            << int(c.Size) << " " << int(c.Orientation);
    }
    // A custom landscape page is exchanged on every application.
    TKorvane_PrintLayout custom;
    custom.SetPageSize(rpsCustom);
    custom.SetOrientation(rpoLandscape);
    custom.SetPageWidth(100);
    custom.SetPageHeight(50);
    custom.ApplyPagePreset();
    custom.ApplyPagePreset();
    // Two applications swap 100×50 to 50×100 and back again, so repeated calls are not idempotent
    // for a custom landscape page.
    EXPECT_EQ(custom.PageWidth(), 100);
    EXPECT_EQ(custom.PageHeight(), 50);
}

// ---------------------------------------------------------------------------------
// Picture loading

class KorvaneReportFiles : public ::testing::Test {
  protected:
    // Creates the file in the fixture's temporary directory and returns its path; `QTemporaryDir`
    // removes the directory with the fixture.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        return test::WriteFileIn(fDir, name, bytes);
    }

    QTemporaryDir fDir;
};

struct ExtensionCase {
    const char* Name;
    // `Error` is the exact message expected for a refused name and stays empty for accepted ones.
    TReportImageFormat Format;  // rifNone: refused
    const char* Error;
};

TEST_F(KorvaneReportFiles, LoadFromFileTakesTheFormatFromTheExtension) {
    // The bytes contain a zero, so the length of 11 (4 escaped bytes plus "picture") is given
    // explicitly; this checks the data is copied byte for byte rather than as a C string.
    const QByteArray bytes("\x01\x02\x00\xFFpicture", 11);
    // The extension matches case-insensitively (photo.JPEG, c.Bmp) and only the last suffix counts
    // (d.tar.png is accepted, x.png.TIFF is refused). The message shows that suffix lowercased
    // with its dot, or nothing when the name has no extension.
    const ExtensionCase cases[] = {
        {"a.png", rifPng, ""},
        {"photo.JPEG", rifJpeg, ""},
        {"b.jpg", rifJpeg, ""},
        {"c.Bmp", rifBmp, ""},
        {"d.tar.png", rifPng, ""},
        {"scan.gif", rifNone, "Dəstəklənməyən şəkil formatı: .gif"},
        {"plain", rifNone, "Dəstəklənməyən şəkil formatı: "},
        {"x.png.TIFF", rifNone, "Dəstəklənməyən şəkil formatı: .tiff"},
    };
    for (const ExtensionCase& c : cases) {
        const QString path = WriteFile(QString::fromUtf8(c.Name), bytes);
        TKorvane_ImageElement image;
        const std::string error = ErrorOf<EKorvaneReport>([&] { image.LoadFromFile(path); });
        // Refused names only check the message; the element's state is covered by the next test.
        if (c.Format == rifNone) {
            EXPECT_EQ(error, c.Error) << c.Name;
            continue;
        }
        EXPECT_EQ(error, "(no error)") << c.Name;
        EXPECT_EQ(image.ImageFormat(), c.Format) << c.Name;
        EXPECT_EQ(image.SourcePath(), path);
        EXPECT_EQ(image.ImageData(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
}

TEST_F(KorvaneReportFiles, FailedLoadKeepsThePictureAndRaisesTheError) {
    const QByteArray bytes("old picture");
    const QString good = WriteFile("good.png", bytes);
    TKorvane_ImageElement image;
    // The successful load sets the state that every following failure must leave untouched.
    image.LoadFromFile(good);

    // An unsupported extension raises `EKorvaneReport`, while the two cases below pass the
    // extension check and fail when the file is opened, raising `EFOpenError` with the path and
    // the system reason.
    const QString gif = WriteFile("scan.gif", "GIF89a");
    EXPECT_EQ(ErrorOf<EKorvaneReport>([&] { image.LoadFromFile(gif); }),
              "Dəstəklənməyən şəkil formatı: .gif");
    const QString missing = fDir.filePath("missing.jpg");
    EXPECT_EQ(ErrorOf<EFOpenError>([&] { image.LoadFromFile(missing); }),
              "Cannot open file \"" + missing.toStdString() + "\". No such file or directory");
    const QString folder = fDir.filePath("folder.bmp");
    // The directory is named .bmp so the extension is accepted and the failure must come from
    // opening a directory.
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(ErrorOf<EFOpenError>([&] { image.LoadFromFile(folder); }),
              "Cannot open file \"" + folder.toStdString() + "\". file to open is a directory");

    // After all three failures the format, path and bytes are still those of good.png.
    EXPECT_EQ(image.ImageFormat(), rifPng);
    EXPECT_EQ(image.SourcePath(), good);
    EXPECT_EQ(image.ImageData(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(KorvaneReportFiles, EmptyFileGivesEmptyDataAndClearEmptiesAll) {
    TKorvane_ImageElement image;
    // A non-empty picture is loaded first so that the empty result below shows the old bytes were
    // replaced.
    image.LoadFromFile(WriteFile("full.bmp", "BM...."));
    const QString empty = WriteFile("empty.jpg", QByteArray());
    // An empty file is still a successful load: the data becomes empty while format and path
    // follow the new file.
    image.LoadFromFile(empty);
    EXPECT_TRUE(image.ImageData().empty());
    EXPECT_EQ(image.ImageFormat(), rifJpeg);
    EXPECT_EQ(image.SourcePath(), empty);
    // `Clear` resets the format to `rifNone` and empties the source path.
    image.Clear();
    EXPECT_EQ(image.ImageFormat(), rifNone);
    EXPECT_EQ(image.SourcePath(), "");
}

// ---------------------------------------------------------------------------------
// Streams: golden bytes, round trips, version gates, damage

TEST(KorvaneReportStream, ShapeAndScheduleElementsHaveTheirGoldenBytes) {
    // Only kind and the filled flag differ from the defaults, so the remaining fields in the
    // expected bytes are the constructor's defaults.
    TKorvane_ShapeElement shape;
    shape.SetBounds(TRect{1, 2, 300, 40});
    shape.SetShapeKind(rskEllipse);
    shape.SetFilled(true);
    // type 5 | bounds | visible | rotation 0 | kind 2 | fill $E0E0E0 | border 0 |
    // width 1 | filled
    EXPECT_EQ(Written([&](TKorvaneValueWriter& w) { shape.WriteTo(w); }).toHex(),
              "0205"
              "01000000020000002c01000028000000"
              "09"
              "0200"
              "0202"
              "04e0e0e000"
              "0200"
              "0201"
              "09");

    // The element is hidden with a negative rotation and non-empty filter lists, so these fields
    // differ from their defaults in the bytes.
    TKorvane_ScheduleEmbed embed;
    embed.SetVisible(false);
    embed.SetRotation(-90);
    embed.SetWeekIndex(1);
    embed.SetFilterIDs({7, 300});
    embed.SetDayFilter(TWeekDays::FromBits(0b0000101));
    embed.SetShiftFilter(2);
    // type 7 | bounds | hidden | rotation -90 | week 1 | perspective 0 | sort 0 |
    // count 2, 7, 300 | not transposed | days Mon+Wed | shift 2
    EXPECT_EQ(Written([&](TKorvaneValueWriter& w) { embed.WriteTo(w); }).toHex(),
              "0207"
              "00000000000000000000000000000000"
              "08"
              "02a6"
              "0201"
              "0200"
              "0200"
              "0202"
              "0207"
              "032c01"
              "08"
              "05"
              "0202");
}

// Gives the layout and one element of each kind non-default values in every field, so a round trip
// that drops or reorders a field shows up as a mismatch.
void FillLayout(TKorvane_PrintLayout& layout, const QByteArray& picture) {
    layout.SetBounds(TRect{1, 2, 3, 4});
    layout.SetName(QString::fromUtf8("Səhifə 1"));
    layout.SetPageSize(rpsA3);
    layout.SetOrientation(rpoLandscape);
    layout.SetPageWidth(420);
    layout.SetPageHeight(297);
    layout.SetMarginLeft(5);
    layout.SetMarginTop(6);
    layout.SetMarginRight(7);
    layout.SetMarginBottom(8);
    layout.SetBackgroundColor(0x123456);

    auto text = std::make_unique<TKorvane_TextElement>();
    text->SetBounds(TRect{10, 20, 210, 120});
    text->SetRotation(45);
    text->SetText(QString::fromUtf8("Dərs cədvəli\nİkinci sətir"));
    text->SetFontName("DejaVu Serif");
    text->SetFontStyle(TFontStyles::Of(fsBold) | TFontStyles::Of(fsStrikeOut));
    text->SetFontColor(0x0000FF);
    text->SetHAlignment(rhaRight);
    text->SetWordWrap(true);
    text->SetBackgroundColor(0x00FFEE);
    text->SetTransparent(false);
    text->SetBorderColor(0x808080);
    text->SetBorderWidth(3);
    text->SetShapeKind(rskConcaveRect);
    text->SetCornerRadius(12);
    text->SetFontPercent(40);
    text->SetOffsetX(10);
    text->SetOffsetY(20);
    layout.Items().push_back(std::move(text));

    auto image = std::make_unique<TKorvane_ImageElement>();
    // The directory is removed when the function returns. The round trip test still finds the
    // bytes in the element, which shows `LoadFromFile` keeps its own copy; `SourcePath` then names
    // a file that no longer exists.
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpeg");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picture);
    file.close();
    image->LoadFromFile(path);
    image->SetBounds(TRect{0, 0, 50, 60});
    image->SetVisible(false);
    image->SetFitMode(rifCenter);
    layout.Items().push_back(std::move(image));

    auto shape = std::make_unique<TKorvane_ShapeElement>();
    shape->SetShapeKind(rskLine);
    shape->SetFillColor(0x010203);
    shape->SetBorderColor(0x040506);
    // A negative border width checks that the value is stored signed.
    shape->SetBorderWidth(-2);
    shape->SetFilled(true);
    layout.Items().push_back(std::move(shape));

    auto embed = std::make_unique<TKorvane_ScheduleEmbed>();
    embed->SetBounds(TRect{-5, -6, 700, 800});
    embed->SetWeekIndex(3);
    embed->SetPerspective(1);
    embed->SetSortOrder(1);
    // The filter IDs include a negative and a large value to exercise the integer encoding beyond
    // small positives.
    embed->SetFilterIDs({1, -1, 100000});
    embed->SetTransposed(true);
    // All seven day bits are set.
    embed->SetDayFilter(TWeekDays::FromBits(0x7F));
    embed->SetShiftFilter(2);
    layout.Items().push_back(std::move(embed));
}

// Compares exactly the fields `WriteHeader` writes.
void ExpectSameHeader(const TKorvane_GraphicItem& a, const TKorvane_GraphicItem& b) {
    EXPECT_EQ(a.ItemType(), b.ItemType());
    EXPECT_EQ(a.Bounds(), b.Bounds());
    EXPECT_EQ(a.Visible(), b.Visible());
    EXPECT_EQ(a.Rotation(), b.Rotation());
}

// Compares every text field that `FillLayout` sets.
void ExpectSameText(const TKorvane_TextElement& a, const TKorvane_TextElement& b) {
    ExpectSameHeader(a, b);
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_EQ(a.FontName(), b.FontName());
    EXPECT_EQ(a.FontStyle(), b.FontStyle());
    EXPECT_EQ(a.FontColor(), b.FontColor());
    EXPECT_EQ(a.HAlignment(), b.HAlignment());
    EXPECT_EQ(a.WordWrap(), b.WordWrap());
    EXPECT_EQ(a.BackgroundColor(), b.BackgroundColor());
    EXPECT_EQ(a.Transparent(), b.Transparent());
    EXPECT_EQ(a.BorderColor(), b.BorderColor());
    EXPECT_EQ(a.BorderWidth(), b.BorderWidth());
    EXPECT_EQ(a.ShapeKind(), b.ShapeKind());
    EXPECT_EQ(a.CornerRadius(), b.CornerRadius());
    EXPECT_EQ(a.FontPercent(), b.FontPercent());
    EXPECT_EQ(a.OffsetX(), b.OffsetX());
    EXPECT_EQ(a.OffsetY(), b.OffsetY());
}

TEST(KorvaneReportStream, LayoutWithEveryElementKindRoundTrips) {
    // `sizeof - 1` drops the literal's terminating null but keeps the zero byte inside it.
    static const char kBytes[] = "\xFF\xD8 not decoded on the way \x00\x01";
    const QByteArray picture(kBytes, sizeof kBytes - 1);
    TKorvane_PrintLayout original;
    FillLayout(original, picture);
    // The original now has five items; the empty entry is written as integer 0, and reading drops
    // it. The copy therefore has four items, and copy items 2 and 3 match original items 3 and 4.
    original.Items().insert(original.Items().begin() + 2, nullptr);  // written as Int 0

    const QByteArray bytes = Written([&](TKorvaneValueWriter& w) {
        original.WriteTo(w);
        w.WriteInteger(kSentinel);
    });
    TFileFormatVersionScope version(19);
    TKorvane_PrintLayout copy;
    // This placeholder must be discarded by `ReadFrom`; the count of four below would be five if
    // reading appended instead of replacing.
    copy.Items().push_back(std::make_unique<TKorvane_ShapeElement>());  // freed by reading
    TKorvaneValueReader reader(bytes);
    copy.ReadFrom(reader, true);
    EXPECT_EQ(reader.ReadInteger(), kSentinel);

    ExpectSameHeader(copy, original);
    EXPECT_EQ(copy.Name(), original.Name());
    EXPECT_EQ(copy.PageSize(), rpsA3);
    EXPECT_EQ(copy.Orientation(), rpoLandscape);
    EXPECT_EQ(copy.PageWidth(), 420);
    EXPECT_EQ(copy.PageHeight(), 297);
    EXPECT_EQ(copy.MarginLeft(), 5);
    EXPECT_EQ(copy.MarginTop(), 6);
    EXPECT_EQ(copy.MarginRight(), 7);
    EXPECT_EQ(copy.MarginBottom(), 8);
    EXPECT_EQ(copy.BackgroundColor(), 0x123456u);
    // Four items means the null entry was dropped and the placeholder shape did not survive.
    ASSERT_EQ(copy.Items().size(), 4u);

    ExpectSameText(dynamic_cast<const TKorvane_TextElement&>(*copy.Items()[0]),
                   dynamic_cast<const TKorvane_TextElement&>(*original.Items()[0]));

    const auto& image = dynamic_cast<const TKorvane_ImageElement&>(*copy.Items()[1]);
    const auto& image0 = dynamic_cast<const TKorvane_ImageElement&>(*original.Items()[1]);
    ExpectSameHeader(image, image0);
    EXPECT_EQ(image.ImageFormat(), rifJpeg);
    EXPECT_EQ(image.SourcePath(), image0.SourcePath());
    EXPECT_EQ(image.FitMode(), rifCenter);
    EXPECT_EQ(image.ImageData(), std::vector<std::uint8_t>(picture.begin(), picture.end()));

    const auto& shape = dynamic_cast<const TKorvane_ShapeElement&>(*copy.Items()[2]);
    ExpectSameHeader(shape, *original.Items()[3]);
    EXPECT_EQ(shape.ShapeKind(), rskLine);
    EXPECT_EQ(shape.FillColor(), 0x010203u);
    EXPECT_EQ(shape.BorderColor(), 0x040506u);
    EXPECT_EQ(shape.BorderWidth(), -2);
    EXPECT_TRUE(shape.Filled());

    const auto& embed = dynamic_cast<const TKorvane_ScheduleEmbed&>(*copy.Items()[3]);
    ExpectSameHeader(embed, *original.Items()[4]);
    EXPECT_EQ(embed.WeekIndex(), 3);
    EXPECT_EQ(embed.Perspective(), 1);
    EXPECT_EQ(embed.SortOrder(), 1);
    EXPECT_EQ(embed.FilterIDs(), (std::vector<std::int32_t>{1, -1, 100000}));
    EXPECT_TRUE(embed.Transposed());
    EXPECT_EQ(embed.DayFilter().Bits, 0x7F);
    EXPECT_EQ(embed.ShiftFilter(), 2);
}

TEST(KorvaneReportStream, CopyThroughAStreamAtVersion9999TakesTheNewestBranch) {
    TKorvane_PrintLayout layout;
    FillLayout(layout, QByteArray("x"));
    const auto& original = dynamic_cast<const TKorvane_TextElement&>(*layout.Items()[0]);
    const QByteArray bytes = Written([&](TKorvaneValueWriter& w) { original.WriteTo(w); });
    // Any version above the newest gate takes the newest branch, so bytes from the current writer
    // read back completely; `BytesLeft` of 0 shows nothing was left unread.
    TFileFormatVersionScope version(9999);
    TKorvane_TextElement copy;
    TKorvaneValueReader reader(bytes);
    copy.ReadFrom(reader, true);
    EXPECT_EQ(reader.BytesLeft(), 0);
    ExpectSameText(copy, original);
}

// A text element as a writer of file version v laid it out, with distinctive values
// in the slots that later readers skip.
QByteArray OldTextStream(std::int32_t v, std::int32_t shapeKind, std::int32_t align = rhaCenter) {
    // Slots that depend on the version are: two skipped integers (-777 and -888) for v ≤ 10, a
    // trailing boolean for v 6 to 9, shape kind and corner radius 5 from v12, font percent 150
    // from v13, and offsets -5 and 30 from v14.
    return Written([&](TKorvaneValueWriter& w) {
        WriteHeader(w, v, gitText, TRect{1, 2, 3, 4}, 30);
        w.WriteString("Hi");
        w.WriteString("Arial");
        if (v <= 10) w.WriteInteger(-777);
        w.WriteInteger(0b110011);  // bold, italic and two bits that do not count
        w.WriteInteger(0x00FF00);
        // The alignment parameter lets the range test below write out-of-range values through the
        // same layout.
        w.WriteInteger(align);
        if (v <= 10) w.WriteInteger(-888);
        w.WriteBoolean(true);
        w.WriteInteger(0x112233);
        w.WriteBoolean(false);
        w.WriteInteger(0x445566);
        w.WriteInteger(2);
        if (6 <= v && v <= 9) w.WriteBoolean(true);
        if (v >= 12) {
            w.WriteInteger(shapeKind);
            w.WriteInteger(5);
        }
        if (v >= 13) w.WriteInteger(150);
        if (v >= 14) {
            w.WriteInteger(-5);
            w.WriteInteger(30);
        }
        w.WriteInteger(kSentinel);
    });
}

// `StoredShape` is the kind written into v12+ streams; `Shape` is what the element must hold after
// reading.
struct TextGateCase {
    std::int32_t Version;
    std::int32_t StoredShape;
    std::int32_t Rotation;
    TReportShapeKind Shape;
    std::int32_t Radius, Percent, OffsetX, OffsetY;
};

TEST(KorvaneReportStream, OldTextElementsReadWithDefaultsForWhatTheyLack) {
    // Before v12 shape and radius keep the defaults `rskRect` and 8. Text elements keep only round
    // and concave rectangles; a stored ellipse, line or unknown 77 reads as `rskRect`. The stored
    // percent of 150 reads as 100 and offset X of -5 reads as 0, while offset Y of 30 is kept.
    const TextGateCase cases[] = {
        {6, 0, 0, rskRect, 8, 100, 0, 0},
        {7, 0, 0, rskRect, 8, 100, 0, 0},
        {9, 0, 30, rskRect, 8, 100, 0, 0},
        {10, 0, 30, rskRect, 8, 100, 0, 0},
        {11, 0, 30, rskRect, 8, 100, 0, 0},
        {12, rskEllipse, 30, rskRect, 5, 100, 0, 0},
        {12, rskRoundRect, 30, rskRoundRect, 5, 100, 0, 0},
        {13, rskConcaveRect, 30, rskConcaveRect, 5, 100, 0, 0},
        {14, rskLine, 30, rskRect, 5, 100, 0, 30},
        {18, 77, 30, rskRect, 5, 100, 0, 30},
    };
    for (const TextGateCase& c : cases) {
        // The scope version and the builder version are the same, so the reader expects exactly
        // the slots the builder wrote.
        TFileFormatVersionScope version(c.Version);
        TKorvaneValueReader reader(OldTextStream(c.Version, c.StoredShape));
        TKorvane_TextElement text;
        text.ReadFrom(reader, true);
        EXPECT_EQ(reader.ReadInteger(), kSentinel) << "v" << c.Version;
        EXPECT_EQ(text.Rotation(), c.Rotation) << "v" << c.Version;
        EXPECT_EQ(text.Text(), "Hi");
        EXPECT_EQ(text.FontName(), "Arial");
        // Of the stored bits 0b110011, only bold and italic survive; the other two bits are
        // dropped.
        EXPECT_EQ(text.FontStyle(), TFontStyles::Of(fsBold) | TFontStyles::Of(fsItalic));
        EXPECT_EQ(text.FontColor(), 0x00FF00u);
        EXPECT_EQ(text.HAlignment(), rhaCenter);
        EXPECT_TRUE(text.WordWrap());
        EXPECT_EQ(text.BackgroundColor(), 0x112233u);
        EXPECT_FALSE(text.Transparent());
        EXPECT_EQ(text.BorderColor(), 0x445566u);
        EXPECT_EQ(text.BorderWidth(), 2);
        EXPECT_EQ(text.ShapeKind(), c.Shape) << "v" << c.Version;
        EXPECT_EQ(text.CornerRadius(), c.Radius) << "v" << c.Version;
        EXPECT_EQ(text.FontPercent(), c.Percent) << "v" << c.Version;
        EXPECT_EQ(text.OffsetX(), c.OffsetX) << "v" << c.Version;
        EXPECT_EQ(text.OffsetY(), c.OffsetY) << "v" << c.Version;
    }
}

// The fields are format, path, fit mode, a byte count of 3 with three raw bytes, and a trailing
// boolean only for versions 6 to 9.
QByteArray OldImageStream(std::int32_t v) {
    return Written([&](TKorvaneValueWriter& w) {
        WriteHeader(w, v, gitImage, TRect{0, 0, 9, 9}, 0);
        w.WriteInteger(rifBmp);
        w.WriteString("c:/x.bmp");
        w.WriteInteger(rifStretch);
        w.WriteInteger(3);
        w.WriteRaw("BM!");
        if (6 <= v && v <= 9) w.WriteBoolean(true);
        w.WriteInteger(kSentinel);
    });
}

// The fields are week 2, perspective 1, sort 1, and one filter ID of 42. Transposed is present
// from v7, the day byte from v8 and the shift filter from v19.
QByteArray OldEmbedStream(std::int32_t v) {
    return Written([&](TKorvaneValueWriter& w) {
        WriteHeader(w, v, gitScheduleEmbed, TRect{0, 0, 9, 9}, 0);
        w.WriteInteger(2);
        w.WriteInteger(1);
        w.WriteInteger(1);
        w.WriteCount(1);
        w.WriteInteger(42);
        if (v >= 7) w.WriteBoolean(true);
        if (v >= 8) w.WriteRawUInt8(0b0011000);
        if (v >= 19) w.WriteInteger(3);
        w.WriteInteger(kSentinel);
    });
}

struct EmbedGateCase {
    std::int32_t Version;
    bool Transposed;
    std::uint8_t Days;
    std::int32_t Shift;
};

TEST(KorvaneReportStream, OldImageAndScheduleElementsReadTheirVersionBranches) {
    // The versions straddle the 6–9 boolean and the header's rotation gate at 9.
    for (std::int32_t v : {6, 7, 9, 10, 14, 18, 19}) {
        TFileFormatVersionScope version(v);
        TKorvaneValueReader reader(OldImageStream(v));
        TKorvane_ImageElement image;
        image.ReadFrom(reader, true);
        EXPECT_EQ(reader.ReadInteger(), kSentinel) << "v" << v;
        EXPECT_EQ(image.ImageFormat(), rifBmp);
        EXPECT_EQ(image.SourcePath(), "c:/x.bmp");
        EXPECT_EQ(image.FitMode(), rifStretch);
        EXPECT_EQ(image.ImageData(), (std::vector<std::uint8_t>{'B', 'M', '!'}));
    }
    // Each field missing from an older stream keeps its default: `Transposed` false before v7, an
    // empty day set before v8, and shift 0 before v19.
    const EmbedGateCase cases[] = {
        {6, false, 0, 0},         {7, true, 0, 0},          {9, true, 0b0011000, 0},
        {14, true, 0b0011000, 0}, {18, true, 0b0011000, 0}, {19, true, 0b0011000, 3},
    };
    for (const EmbedGateCase& c : cases) {
        TFileFormatVersionScope version(c.Version);
        TKorvaneValueReader reader(OldEmbedStream(c.Version));
        TKorvane_ScheduleEmbed embed;
        embed.ReadFrom(reader, true);
        EXPECT_EQ(reader.ReadInteger(), kSentinel) << "v" << c.Version;
        EXPECT_EQ(embed.WeekIndex(), 2);
        EXPECT_EQ(embed.FilterIDs(), std::vector<std::int32_t>{42});
        EXPECT_EQ(embed.Transposed(), c.Transposed) << "v" << c.Version;
        EXPECT_EQ(embed.DayFilter().Bits, c.Days) << "v" << c.Version;
        EXPECT_EQ(embed.ShiftFilter(), c.Shift) << "v" << c.Version;
    }
}

TEST(KorvaneReportStream, EnumerationsOutOfRangeReadAsSafeDefaults) {
    // This scope also covers the text streams read at the end of the test.
    TFileFormatVersionScope version(19);
    const QByteArray layoutBytes = Written([](TKorvaneValueWriter& w) {
        WriteHeader(w, 19, gitPrintLayout, TRect{}, 0);
        w.WriteString("L");
        w.WriteInteger(6);   // page size
        w.WriteInteger(-1);  // orientation
        // These six integers fill the slots between orientation and background colour: page width,
        // height and four margins.
        for (int i = 0; i < 6; ++i) w.WriteInteger(10);
        w.WriteInteger(0xFFFFFF);
        w.WriteCount(2);
        // Image: format 4, fit 3.
        WriteHeader(w, 19, gitImage, TRect{}, 0);
        w.WriteInteger(4);
        w.WriteString("");
        w.WriteInteger(3);
        // A picture byte count of 0, so no raw bytes follow.
        w.WriteInteger(0);
        // Shape: kind 5.
        WriteHeader(w, 19, gitShape, TRect{}, 0);
        w.WriteInteger(5);
        w.WriteInteger(0);
        w.WriteInteger(0);
        w.WriteInteger(1);
        w.WriteBoolean(false);
    });
    TKorvane_PrintLayout layout;
    TKorvaneValueReader reader(layoutBytes);
    layout.ReadFrom(reader, true);
    // Out-of-range page size falls back to `rpsCustom` and orientation to `rpoPortrait`. An
    // out-of-range image format becomes `rifNone` and fit mode becomes `rifStretch`, not the
    // constructor's `rifProportional`. Shape kind 5 becomes `rskRect`.
    EXPECT_EQ(layout.PageSize(), rpsCustom);
    EXPECT_EQ(layout.Orientation(), rpoPortrait);
    ASSERT_EQ(layout.Items().size(), 2u);
    const auto& image = dynamic_cast<const TKorvane_ImageElement&>(*layout.Items()[0]);
    EXPECT_EQ(image.ImageFormat(), rifNone);
    EXPECT_EQ(image.FitMode(), rifStretch);
    EXPECT_EQ(dynamic_cast<const TKorvane_ShapeElement&>(*layout.Items()[1]).ShapeKind(), rskRect);

    // Alignments above and below the valid range both read as `rhaLeft`.
    for (std::int32_t align : {3, -1}) {
        TKorvaneValueReader textReader(OldTextStream(19, rskRect, align));
        TKorvane_TextElement text;
        text.ReadFrom(textReader, true);
        EXPECT_EQ(text.HAlignment(), rhaLeft) << align;
    }
}

// Each stream announces far more entries than it holds: 2^31-1 picture bytes with 3 present, and
// ten million filter IDs with one present. Reading must end in `EReadError` with
// `kStreamReadError`.
TEST(KorvaneReportStream, CountsBeyondTheBytesLeftFailBeforeAllocating) {
    TFileFormatVersionScope version(19);
    const std::function<void(TKorvaneValueWriter&)> streams[] = {
        [](TKorvaneValueWriter& w) {  // picture of 2^31-1 bytes announced
            WriteHeader(w, 19, gitImage, TRect{}, 0);
            w.WriteInteger(rifPng);
            w.WriteString("");
            w.WriteInteger(0);
            w.WriteInteger(0x7FFFFFFF);
            w.WriteRaw("abc");
        },
        [](TKorvaneValueWriter& w) {  // ten million filter IDs announced
            WriteHeader(w, 19, gitScheduleEmbed, TRect{}, 0);
            w.WriteInteger(0);
            w.WriteInteger(0);
            w.WriteInteger(0);
            w.WriteInteger(10000000);
            w.WriteInteger(1);
        },
    };
    for (const auto& write : streams) {
        TKorvaneValueReader reader(Written(write));
        EXPECT_EQ(ErrorOf<EReadError>([&] { ReadGraphicItem(reader); }), kStreamReadError);
    }
    // A negative picture size holds no bytes.
    TKorvaneValueReader reader(Written([](TKorvaneValueWriter& w) {
        WriteHeader(w, 19, gitImage, TRect{}, 0);
        w.WriteInteger(rifPng);
        w.WriteString("");
        w.WriteInteger(0);
        // A size of -4 yields empty data and consumes no bytes, so the sentinel is the next value
        // read.
        w.WriteInteger(-4);
        w.WriteInteger(kSentinel);
    }));
    const auto item = ReadGraphicItem(reader);
    EXPECT_TRUE(dynamic_cast<const TKorvane_ImageElement&>(*item).ImageData().empty());
    EXPECT_EQ(reader.ReadInteger(), kSentinel);
}

// ---------------------------------------------------------------------------------
// The element factory

// The element's stream with its own type code replaced by code.
QByteArray WithCode(const TKorvane_GraphicItem& item, std::int32_t code) {
    // `mid(2)` drops the element's own type code. The golden bytes above show that a small code
    // takes two bytes, so this holds for codes 3, 4, 5 and 7.
    QByteArray body = Written([&](TKorvaneValueWriter& w) { item.WriteTo(w); }).mid(2);
    return Written([&](TKorvaneValueWriter& w) {
        w.WriteInteger(code);
        w.WriteRaw(body);
        w.WriteInteger(kSentinel);
    });
}

struct FactoryCase {
    std::int32_t Code;
    TKorvane_GraphicItemType Expected;  // gitNone: no item
};

TEST(KorvaneReportFactory, TheCodeSelectsTheElementByItsLowByte) {
    TFileFormatVersionScope version(19);
    const TKorvane_TextElement text;
    const TKorvane_ImageElement image;
    const TKorvane_ShapeElement shape;
    const TKorvane_ScheduleEmbed embed;
    // Code 0x103 selects a text element, so only the low byte chooses the kind.
    const std::pair<const TKorvane_GraphicItem*, FactoryCase> cases[] = {
        {&text, {3, gitText}},           {&image, {4, gitImage}},   {&shape, {5, gitShape}},
        {&embed, {7, gitScheduleEmbed}}, {&text, {0x103, gitText}},
    };
    for (const auto& [item, c] : cases) {
        TKorvaneValueReader reader(WithCode(*item, c.Code));
        const auto read = ReadGraphicItem(reader);
        ASSERT_NE(read, nullptr) << c.Code;
        EXPECT_EQ(read->ItemType(), c.Expected);
        EXPECT_EQ(reader.ReadInteger(), kSentinel) << c.Code;
    }
    // Codes whose low byte is 0 give no element and consume only the code, leaving the sentinel
    // next.
    for (std::int32_t code : {0, 0x100}) {
        TKorvaneValueReader reader(Written([&](TKorvaneValueWriter& w) {
            w.WriteInteger(code);
            w.WriteInteger(kSentinel);
        }));
        EXPECT_EQ(ReadGraphicItem(reader), nullptr);
        EXPECT_EQ(reader.ReadInteger(), kSentinel);
    }
    // A null item is written as integer 0, the same bytes as the zero fields in the golden
    // streams.
    EXPECT_EQ(Written([](TKorvaneValueWriter& w) { WriteGraphicItem(w, nullptr); }).toHex(),
              "0200");
}

TEST(KorvaneReportFactory, CardsSheetsLayoutsAndUnknownCodesAreRefused) {
    // The message quotes the whole code, e.g. 70000 rather than its low byte. Negative and
    // multi-byte codes are refused like the small ones.
    for (std::int32_t code : {1, 2, 6, 8, 255, -1, 70000}) {
        TKorvaneValueReader reader(Written([&](TKorvaneValueWriter& w) { w.WriteInteger(code); }));
        EXPECT_EQ(ErrorOf<EKorvaneReport>([&] { ReadGraphicItem(reader); }),
                  "Naməlum graphic item növü: " + std::to_string(code));
    }
}

}  // namespace
}  // namespace korvane
