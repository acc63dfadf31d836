/*
 * Tests the grid card's parts from outside: the palette, how the grid style and a single card are
 * written to and read from a stream, the pixels a card leaves when drawn, and which text
 * arrangement a cell's shape gets. Each stream is written through the Written helper and then read
 * back from the same buffer, so every check pairs a writer with its matching reader. All drawing
 * goes through DrawCard. It paints on a white image with a green pen five pixels wide and a clear
 * brush, then checks that the card handed that pen and brush back unchanged. The layout tests ask
 * ChooseCardTextLayout for an arrangement without drawing anything.
 */
#include "document/KorvaneAtomCard.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>

#include "tests/platform/GuiApp.h"
#include "tests/document/StreamBytes.h"

namespace korvane {
namespace {

using test::Hex;
using test::ReadFailure;
using test::Written;

// ---------------------------------------------------------------- palette and style

TEST(KorvanePalette, ChoosesByIndexModTwelveAndWhiteForNegative) {
    // Indexes wrap modulo twelve, so 12 and 13 give the colours of 0 and 1, and a negative index
    // gives white.
    EXPECT_EQ(PaletteColor(-1), 0xFFFFFFu);
    EXPECT_EQ(PaletteColor(0), 0xE0E0FFu);
    EXPECT_EQ(PaletteColor(2), 0xFFE0E0u);
    EXPECT_EQ(PaletteColor(11), 0xFFD0E8u);
    EXPECT_EQ(PaletteColor(12), PaletteColor(0));
    EXPECT_EQ(PaletteColor(13), PaletteColor(1));
}

// Every field of the default style, in stream order, from the encoding's description.
const char* const kDefaultStyleHex =
    "0228"                  // HeaderHeight 40
    "0264"                  // SidebarWidth 100
    "038c00"                // CellWidth 140
    "024b"                  // CellHeight 75
    "04c8c8c800"            // GridLineColor
    "04f0f0f000"            // HeaderBgColor
    "0200"                  // HeaderFgColor
    "06085365676f65205549"  // "Segoe UI"
    "020b"                  // HeaderFontSize 11
    "06085365676f65205549"  // "Segoe UI"
    "020a"                  // CardFontSize 10
    "01"                    // bold, raw
    "0203"                  // CardPadding
    "04a0a0a000"            // CardBorderColor
    "0204"                  // CardCornerRadius
    "09"                    // ShowRoom
    "0220";                 // RoomBoxWidth 32

// Comparing hex forms makes a mismatch print as readable byte pairs instead of raw bytes.
TEST(KorvaneGridStyle, DefaultIsWrittenAsTheEncodingDescribes) {
    const QByteArray bytes =
        Written([](TKorvaneValueWriter& w) { WriteGridStyle(w, TKorvane_GridStyle::Default()); });
    EXPECT_EQ(bytes.toHex(), Hex(kDefaultStyleHex).toHex());
}

TEST(KorvaneGridStyle, RoundTripKeepsEveryStoredFieldAndLeavesShowTeachers) {
    TKorvane_GridStyle style;
    style.HeaderHeight = 31;
    style.SidebarWidth = 77;
    style.CellWidth = 200;
    style.CellHeight = 50;
    style.GridLineColor = 0x123456;
    // A value with all 32 bits set checks that the whole word survives the round trip, not just
    // its low three bytes.
    style.HeaderBgColor = 0xFFFFFFFF;
    style.HeaderFgColor = 0x00FF00;
    style.HeaderFontName = QStringLiteral("DejaVu Serif");
    style.HeaderFontSize = 14;
    style.CardFontName = QStringLiteral("Noto Sans ə");
    style.CardFontSize = 7;
    style.CardSubjectFontStyle = TFontStyles::Of(fsItalic) | TFontStyles::Of(fsStrikeOut);
    style.CardPadding = 0;
    style.CardBorderColor = 0x010203;
    // A negative radius checks that signed values round-trip.
    style.CardCornerRadius = -2;
    style.ShowRoom = false;
    style.RoomBoxWidth = 40;
    style.ShowTeachers = false;
    const QByteArray bytes = Written([&](TKorvaneValueWriter& w) { WriteGridStyle(w, style); });

    // ShowTeachers is not in the stream, so it keeps the value of the style it is read into.
    // Starting from Default(), that value is true, unlike the false that was written.
    TKorvane_GridStyle read = TKorvane_GridStyle::Default();
    TKorvaneValueReader reader(bytes);
    ReadGridStyle(reader, read);
    // No bytes left shows the reader consumed exactly what WriteGridStyle wrote.
    EXPECT_EQ(reader.BytesLeft(), 0);
    EXPECT_TRUE(read.ShowTeachers);
    // Setting ShowTeachers back to the written value lets one whole-struct comparison cover every
    // other field.
    read.ShowTeachers = false;
    EXPECT_EQ(read, style);
}

// ---------------------------------------------------------------- card stream

void FillSampleCard(TKorvane_AtomCard& card) {
    // A week-1 slot, a negative SubjectID and an empty second teacher text make the stream show
    // its signed, padded and empty-string forms.
    card.SetBounds(TRect{1, 2, 3, 4});
    card.SetAtomID(7);
    card.SetSlot(TSlotKey::Make(1, wdWednesday, 5));
    card.SetClassID(200);
    card.SetSubjectID(-1);
    card.SetSubjectText(QStringLiteral("Math"));
    card.SetTeacherTexts({QStringLiteral("Ann"), QString()});
    card.SetBackgroundColor(0xE0E0FF);
}

TEST(KorvaneAtomCardStream, CardIsWrittenAsTheFormatDescribes) {
    // The expected bytes list the fields in write order. The offsets used by the damaged-card test
    // below are counted from this layout.
    const QByteArray expected =
        Hex("0201"                              // header: type 1
            "01000000020000000300000004000000"  // Bounds
            "09"                                // Visible
            "0200"                              // Rotation
            "0207"                              // AtomID
            "010000000200000005000000"          // Slot: week 1, day 2 and padding, hour 5
            "03c800"                            // ClassID 200
            "02ff"                              // SubjectID -1
            "06044d617468"                      // "Math"
            "02020603416e6e1200000000"          // two teacher texts, "Ann" and ""
            "1200000000"                        // RoomText empty
            "04ffe0e000");                      // BackgroundColor
    TKorvane_AtomCard card;
    FillSampleCard(card);
    EXPECT_EQ(Written([&](TKorvaneValueWriter& w) { card.WriteTo(w); }).toHex(), expected.toHex());
}

TEST(KorvaneAtomCardStream, ReadingRestoresStoredFieldsAndClearsOnlySelectionAndHover) {
    TKorvane_AtomCard written;
    FillSampleCard(written);
    // The room text and the selection are set only on the written card: the room must come back,
    // the selection must not.
    written.SetRoomText(QStringLiteral("Lab 1"));
    written.SetSelected(true);
    const QByteArray bytes = Written([&](TKorvaneValueWriter& w) { written.WriteTo(w); });

    // The target card starts with every transient flag set, so the test can tell which ones
    // ReadFrom clears and which it leaves.
    TKorvane_AtomCard card;
    card.SetSelected(true);
    card.SetHover(true);
    card.SetLocked(true);
    card.SetHasConflict(true);
    card.SetConflictReason(QStringLiteral("Cell is occupied"));
    card.SetEntityID(9);
    TKorvaneValueReader reader(bytes);
    card.ReadFrom(reader, true);

    EXPECT_EQ(reader.BytesLeft(), 0);
    EXPECT_EQ(card.Bounds(), written.Bounds());
    EXPECT_EQ(card.AtomID(), 7);
    EXPECT_EQ(card.Slot(), TSlotKey::Make(1, wdWednesday, 5));
    EXPECT_EQ(card.ClassID(), 200);
    EXPECT_EQ(card.SubjectID(), -1);
    EXPECT_EQ(card.SubjectText(), QStringLiteral("Math"));
    EXPECT_EQ(card.TeacherTexts(), written.TeacherTexts());
    EXPECT_EQ(card.RoomText(), QStringLiteral("Lab 1"));
    EXPECT_EQ(card.BackgroundColor(), 0xE0E0FFu);
    EXPECT_FALSE(card.Selected());
    EXPECT_FALSE(card.Hover());
    // Unlike Selected and Hover, the lock, the conflict flag and its reason survive the read.
    EXPECT_TRUE(card.Locked());
    EXPECT_TRUE(card.HasConflict());
    EXPECT_EQ(card.ConflictReason(), QStringLiteral("Cell is occupied"));
    // The column's entity is not stored; the card's class stands for it.
    EXPECT_EQ(card.EntityID(), -1);
    EXPECT_EQ(card.ColumnEntityID(), 200);
}

TEST(KorvaneAtomCardStream, DamagedCardsFailWithTheReadErrors) {
    TKorvane_AtomCard card;
    FillSampleCard(card);
    QByteArray bytes = Written([&](TKorvaneValueWriter& w) { card.WriteTo(w); });
    const auto readCard = [](TKorvaneValueReader& r) {
        TKorvane_AtomCard c;
        c.ReadFrom(r, true);
    };
    // Cutting off the last two bytes stops the reader inside BackgroundColor, so a short read is
    // reported rather than a bad value.
    EXPECT_EQ(ReadFailure(bytes.left(bytes.size() - 2), readCard), "Stream read error");
    QByteArray badDay = bytes;
    // Counting the expected layout: 2 header bytes, 16 of bounds, 1 of Visible, 2 of Rotation and
    // 2 of AtomID end at 23. Four week bytes follow, so byte 27 is the day.
    badDay[27] = 7;  // the day byte of the slot, one past Sunday
    EXPECT_EQ(ReadFailure(badDay, readCard), "Invalid property value");
    QByteArray boolForInt = bytes;
    // By the same count, 2 + 16 + 1 + 2 = 21 is the first byte of AtomID. Replacing it with 0x08
    // gives a tag the reader refuses where an integer is expected.
    boolForInt[21] = 0x08;  // the AtomID tag
    EXPECT_EQ(ReadFailure(boolForInt, readCard), "Invalid property value");
}

// ---------------------------------------------------------------- card drawing

constexpr TColor kFill = 0xE0FFE0;

// Every channel must be below half, so the light fill and the pale edges of antialiasing never
// count as ink.
bool IsDark(QRgb p) {
    return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128;
}

// Pairs the drawn image with the canvas font left after drawing, which tells what size the card
// shrank its text to.
struct TCardImage {
    QImage Image;
    TCanvasFont FontAfter;
};

TCardImage DrawCard(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style, int width,
                    int height) {
    // A GUI application has to exist before fonts and painting on a QImage work.
    test::GuiApp();
    TCardImage out{QImage(width, height, QImage::Format_ARGB32_Premultiplied), {}};
    // The white fill is the background that every pixel check compares against.
    out.Image.fill(Qt::white);
    QPainter painter(&out.Image);
    TKorvaneCanvas canvas(painter);
    // These pen and brush values are set so the checks below can see that DrawWithStyle restores
    // the caller's canvas state.
    canvas.Pen().Color = 0x00FF00;
    canvas.Pen().Width = 5;
    canvas.Brush().Style = bsClear;
    card.DrawWithStyle(canvas, style);
    // This is the font the card's text was last drawn with.
    out.FontAfter = canvas.Font();
    // The caller's brush style, pen colour and width come back.
    EXPECT_EQ(canvas.Brush().Style, bsClear);
    EXPECT_EQ(canvas.Pen().Color, 0x00FF00u);
    EXPECT_EQ(canvas.Pen().Width, 5);
    return out;
}

// Builds a card with a fixed subject, room text and kFill background. Only the bounds and the
// teacher lines vary between tests.
std::unique_ptr<TKorvane_AtomCard> CardAt(TRect bounds, QStringList teachers) {
    auto card = std::make_unique<TKorvane_AtomCard>();
    card->SetBounds(bounds);
    card->SetSubjectText(QStringLiteral("Riyaziyyat"));
    card->SetTeacherTexts(teachers);
    card->SetRoomText(QStringLiteral("Lab"));
    card->SetBackgroundColor(kFill);
    return card;
}

TEST(KorvaneAtomCardDrawing, FontShrinksToFitTheLinesButNotBelowFour) {
    const TKorvane_GridStyle style;
    const QStringList two{QStringLiteral("Ann"), QStringLiteral("Bob")};
    // A card 20 pixels high cannot fit the subject and two teacher lines, so the font stops at its
    // floor of 4. At 75 pixels it keeps the style's size of 10.
    EXPECT_EQ(DrawCard(*CardAt({0, 0, 140, 20}, two), style, 160, 40).FontAfter.Size, 4);
    EXPECT_EQ(DrawCard(*CardAt({0, 0, 140, 75}, two), style, 160, 90).FontAfter.Size, 10);

    TKorvane_GridStyle hidden = style;
    hidden.ShowTeachers = false;
    // At 30 pixels both fonts shrink. Without the two teacher lines the subject alone gets the
    // height, so a larger size fits.
    const int withLines = DrawCard(*CardAt({0, 0, 140, 30}, two), style, 160, 40).FontAfter.Size;
    const int withoutLines =
        DrawCard(*CardAt({0, 0, 140, 30}, two), hidden, 160, 40).FontAfter.Size;
    EXPECT_GT(withoutLines, withLines);
}

TEST(KorvaneAtomCardDrawing, InvisibleOrFlatCardsDrawNothing) {
    const TKorvane_GridStyle style;
    // The second card's left and right edges are both 10, and the third's top and bottom are both
    // 10, so each has zero width or height. The first card is hidden instead.
    std::unique_ptr<TKorvane_AtomCard> cards[] = {
        CardAt({0, 0, 140, 75}, {}), CardAt({10, 10, 10, 75}, {}), CardAt({0, 10, 140, 10}, {})};
    cards[0]->SetVisible(false);
    for (const auto& card : cards) {
        const QImage image = DrawCard(*card, style, 150, 90).Image;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // ASSERT stops at the first stray pixel, so a failing card does not flood the log.
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
        }
    }
}

TEST(KorvaneAtomCardDrawing, RoomBoxNeedsRoomForItsWidthPlusEight) {
    const TKorvane_GridStyle style;
    struct TCase {
        int Width;
        bool Box;
    };
    // Body width is the card width less twice the padding: the box needs 32 + 8 < body.
    for (const TCase c : {TCase{140, true}, TCase{47, true}, TCase{46, false}}) {
        // Widths 47 and 46 sit on either side of the bound, so one pixel of width decides whether
        // the box is drawn.
        const TRect bounds{0, 0, c.Width, 75};
        const QImage image = DrawCard(*CardAt(bounds, {QStringLiteral("A")}), style, 150, 90).Image;
        // The separator is the box's left line, one pixel left of a box that ends at the inner
        // padding.
        const int separatorX = bounds.Right - style.CardPadding - style.RoomBoxWidth - 1;
        // Row 70 lies inside the 75-high card, so it crosses the separator whenever the separator
        // is drawn.
        const QRgb probe = image.pixel(separatorX, 70);
        EXPECT_EQ(probe == ToQColor(style.GridLineColor).rgb(), c.Box) << "width " << c.Width;
        if (!c.Box) {
            // Without the box, the probe must show the plain fill and no other ink.
            EXPECT_EQ(probe, ToQColor(kFill).rgb()) << "width " << c.Width;
        }
    }
}

// The mean row of the dark pixels between two rows.
double InkCentre(const QImage& image, int top, int bottom) {
    double sum = 0;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsDark(image.pixel(x, y))) {
                sum += y;
                ++count;
            }
    // -1 marks a band with no dark pixel; no real row mean can equal it, since rows are never
    // negative.
    return count == 0 ? -1 : sum / count;
}

TEST(KorvaneAtomCardDrawing, WithoutTeacherLinesTheSubjectFillsTheCard) {
    TKorvane_GridStyle style;
    style.ShowTeachers = false;
    style.ShowRoom = false;
    const QImage hidden =
        DrawCard(*CardAt({0, 0, 140, 75}, {QStringLiteral("Ann Smith")}), style, 140, 75).Image;
    // With teachers and room hidden, the subject sits in the card's middle: the ink in rows 2 to
    // 72 averages within three pixels of 36.5.
    EXPECT_NEAR(InkCentre(hidden, 2, 73), 36.5, 3.0);
    // Rows 50 to 72 carry no ink, so nothing is drawn below the subject.
    EXPECT_EQ(InkCentre(hidden, 50, 73), -1) << "no teacher line below the subject";

    style.ShowTeachers = true;
    const QImage shown =
        DrawCard(*CardAt({0, 0, 140, 75}, {QStringLiteral("Ann Smith")}), style, 140, 75).Image;
    // With the teacher line shown, the subject moves up and pulls the mean ink row above 30.
    EXPECT_LT(InkCentre(shown, 2, 73), 30.0) << "subject band at the top, teacher below it";
}

TEST(KorvaneAtomCardDrawing, FrameFillLockAndConflictMarks) {
    const TKorvane_GridStyle style;
    auto card =
        CardAt({10, 10, 150, 85}, {QStringLiteral("Aynur Məmmədova"), QStringLiteral("Bob")});
    card->SetLocked(true);
    card->SetHasConflict(true);
    const QImage image = DrawCard(*card, style, 160, 95).Image;
    // The image is saved in the build directory so the drawing can be looked at after a run. The
    // test fails if the file cannot be written.
    ASSERT_TRUE(image.save(QStringLiteral(KORVANE_BINARY_DIR "/atom-card.png")));

    // The card starts at x 10: x 12 is inside the fill, x 10 is the border, and x 9 lies outside
    // the card and stays white.
    EXPECT_EQ(image.pixel(12, 47), ToQColor(kFill).rgb());
    EXPECT_EQ(image.pixel(10, 47), ToQColor(style.CardBorderColor).rgb());
    EXPECT_EQ(image.pixel(9, 47), qRgb(255, 255, 255));
    // Conflict circle in (12, 12)-(24, 24), red around the white "!".
    const QRgb mark = image.pixel(14, 18);
    EXPECT_GT(qRed(mark), 200);
    EXPECT_LT(qGreen(mark), 60);
    EXPECT_LT(qBlue(mark), 60);
    // The lock glyph in $553311 (red 0x11, blue 0x55) from (134, 12).
    bool lockInk = false;
    for (int y = 12; y < 24; ++y)
        for (int x = 134; x < 146; ++x) {
            const QRgb p = image.pixel(x, y);
            // A pixel counts as lock ink when blue exceeds red by more than 40 and red stays low.
            // That tells the blue-heavy glyph apart from the white background and the light fill.
            lockInk = lockInk || (qBlue(p) > qRed(p) + 40 && qRed(p) < 100);
        }
    EXPECT_TRUE(lockInk);
}

// A title longer than the card, with both marks, across the card sizes the zoom
// gives: the marks' squares look the same with the title as without it, and the
// title still shows between them; a short title stays centred.
TEST(KorvaneAtomCardDrawing, ALongTitleKeepsClearOfTheLockAndConflictMarks) {
    const TKorvane_GridStyle style;
    for (const QSize size : {QSize(56, 36), QSize(90, 50), QSize(140, 75), QSize(220, 110)}) {
        SCOPED_TRACE(size.width());
        auto card = CardAt({0, 0, size.width(), size.height()}, {QStringLiteral("Ann")});
        card->SetLocked(true);
        card->SetHasConflict(true);
        card->SetSubjectText(QStringLiteral("Azərbaycan dili və ədəbiyyatı (dərin tədris)"));
        // Each size is drawn twice, with the long title and with none, so any pixel the title
        // changes shows up as a difference.
        const QImage titled = DrawCard(*card, style, size.width(), size.height()).Image;
        card->SetSubjectText(QString());
        const QImage bare = DrawCard(*card, style, size.width(), size.height()).Image;
        if (size.width() == 140)
            ASSERT_TRUE(
                titled.save(QStringLiteral(KORVANE_BINARY_DIR "/atom-card-long-title.png")));
        // These are the two 15-by-15 squares in the top corners where the conflict and lock marks
        // sit at every tested size.
        const QRect marks[] = {QRect(QPoint(1, 1), QPoint(15, 15)),
                               QRect(QPoint(size.width() - 17, 1), QPoint(size.width() - 3, 15))};
        for (const QRect& mark : marks)
            for (int y = mark.top(); y <= mark.bottom(); ++y)
                for (int x = mark.left(); x <= mark.right(); ++x)
                    ASSERT_EQ(titled.pixel(x, y), bare.pixel(x, y)) << x << "," << y;
        int titleInk = 0;
        // Title ink is counted in the band between the marks. More than 10 changed pixels shows
        // the title was drawn there, cut short but not hidden.
        for (int y = 2; y < 15; ++y)
            for (int x = 16; x < size.width() - 17; ++x)
                titleInk += titled.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
        EXPECT_GT(titleInk, 10) << "the title shows between the marks";
    }
    // Where the title fits between the marks, it keeps its place in the middle.
    auto card = CardAt({0, 0, 140, 75}, {QStringLiteral("Ann")});
    card->SetSubjectText(QStringLiteral("Fizika"));
    const QImage plain = DrawCard(*card, style, 140, 75).Image;
    card->SetLocked(true);
    card->SetHasConflict(true);
    const QImage marked = DrawCard(*card, style, 140, 75).Image;
    // Adding the marks must leave the short title's pixels unchanged, so the title is not shifted
    // to make room.
    for (int y = 1; y < 20; ++y)
        for (int x = 18; x < 120; ++x)
            ASSERT_EQ(marked.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
}

// ---------------------------------------------------------------- cell shapes

enum class TArrangement { Plain, Wrapped, OneLine, Turned, TurnedOneLine };

TArrangement KindOf(const TCardTextLayout& layout) {
    // Turned is checked first, so a turned layout on one line maps to TurnedOneLine rather than
    // OneLine.
    if (layout.Turned) return layout.OneLine ? TArrangement::TurnedOneLine : TArrangement::Turned;
    if (layout.OneLine) return TArrangement::OneLine;
    // A layout that is neither turned nor on one line counts as wrapped only when the subject
    // takes more than one line.
    return layout.SubjectLines.size() > 1 ? TArrangement::Wrapped : TArrangement::Plain;
}

// A card whose style lets it take its cell's shape: the plain arrangement where it fits,
// the subject on two lines in a cell too narrow for it but tall, one line in a wide and
// low cell, a quarter turn in a cell much taller than wide; and only the plain one for a
// grid sheet of the main window.
TEST(KorvaneAtomCardDrawing, TextsTakeTheShapeOfTheCell) {
    test::GuiApp();
    TKorvane_GridStyle style;
    style.CardsTakeCellShape = true;
    const QString subject = QStringLiteral("Azərbaycan dili");
    TCanvasFont font{style.CardFontName, style.CardFontSize, style.CardSubjectFontStyle};
    const QFontMetrics bold(MakeQFont(font));
    // Between the longer word and the whole subject, with the padding and border.
    const int narrow = (bold.horizontalAdvance(QStringLiteral("Azərbaycan")) +
                        bold.horizontalAdvance(subject)) / 2 + 2 * style.CardPadding + 4;
    struct TCase {
        int Width, Height;
        bool TakesShape;
        TArrangement Expected;
    };
    for (const TCase& c : {TCase{140, 75, true, TArrangement::Plain},
                           TCase{narrow, 90, true, TArrangement::Wrapped},
                           TCase{400, 24, true, TArrangement::OneLine},
                           TCase{24, 400, true, TArrangement::TurnedOneLine},
                           TCase{60, 400, true, TArrangement::Turned},
                           TCase{400, 24, false, TArrangement::Plain},
                           TCase{24, 400, false, TArrangement::Plain}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        // The last two cases repeat shapes with CardsTakeCellShape off, where the plain
        // arrangement is expected whatever the cell.
        style.CardsTakeCellShape = c.TakesShape;
        auto card = CardAt({0, 0, c.Width, c.Height}, {QStringLiteral("M26")});
        card->SetSubjectText(subject);
        const TCardTextLayout layout = ChooseCardTextLayout(*card, style, c.Width, c.Height);
        EXPECT_EQ(KindOf(layout), c.Expected);
        // A layout chosen for the cell's shape must fit its texts at least at full size. No layout
        // may claim more fit than CardTextFitFactor reports for that cell.
        if (c.TakesShape) EXPECT_GE(layout.Fit, 1.0);
        EXPECT_LE(layout.Fit, CardTextFitFactor(*card, style, c.Width, c.Height));
    }
}

// The turned card's ink runs along its height, inside the card.
TEST(KorvaneAtomCardDrawing, TurnedTextsRunUpTheCard) {
    TKorvane_GridStyle style;
    style.CardsTakeCellShape = true;
    // The card is 24 pixels wide and 400 high, placed 10 pixels into a 44-by-420 image.
    auto card = CardAt({10, 10, 34, 410}, {QStringLiteral("M26")});
    card->SetSubjectText(QStringLiteral("Azərbaycan dili"));
    const QImage image = DrawCard(*card, style, 44, 420).Image;
    ASSERT_TRUE(image.save(QStringLiteral(KORVANE_BINARY_DIR "/atom-card-turned.png")));
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsDark(image.pixel(x, y))) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // Text running along the height makes the ink box more than five times taller than it is wide.
    EXPECT_GT(ink.height(), 5 * ink.width());
    // This rectangle is the card less one pixel on each side, so no text spills over the border.
    EXPECT_TRUE(QRect(11, 11, 22, 398).contains(ink));
}

}  // namespace
}  // namespace korvane
