#include "document/KorvaneAtomCard.h"

#include <algorithm>

#include "platform/KorvaneSymbolGlyphs.h"

namespace korvane {

namespace {

const QString kMeasureText = QStringLiteral("Mg");
const QString kSymbolFontName = QStringLiteral("Segoe MDL2 Assets");
constexpr std::int32_t kSmallestFontSize = 4;
constexpr TColor kLockColor = 0x553311;
constexpr TColor kConflictOutline = 0x000080;

// The marks sit in the card's top corners: the conflict circle from the left edge,
// the lock from the right edge, both from kMarkTop to kMarkBottom below the top edge.
constexpr std::int32_t kMarkTop = 2;
constexpr std::int32_t kMarkBottom = 14;
constexpr std::int32_t kConflictMarkLeft = 2;
constexpr std::int32_t kConflictMarkRight = 14;
constexpr std::int32_t kLockMarkLeft = 16;  // from the right edge
constexpr std::int32_t kMarkGap = 2;        // between a mark and the title

constexpr TTextFlags kCentredLine =
    dtCenter | dtVCenter | dtSingleLine | dtEndEllipsis | dtNoPrefix;
constexpr TTextFlags kLeftLine = dtLeft | dtVCenter | dtSingleLine | dtEndEllipsis | dtNoPrefix;

// Restores the parts of the canvas state the card changes, whatever the caller had.
class TCanvasStateGuard {
  public:
    explicit TCanvasStateGuard(TKorvaneCanvas& canvas)
        : fCanvas(canvas),
          fBrushStyle(canvas.Brush().Style),
          fPenColor(canvas.Pen().Color),
          fPenWidth(canvas.Pen().Width) {}
    ~TCanvasStateGuard() {
        fCanvas.Brush().Style = fBrushStyle;
        fCanvas.Pen().Color = fPenColor;
        fCanvas.Pen().Width = fPenWidth;
    }
    TCanvasStateGuard(const TCanvasStateGuard&) = delete;
    TCanvasStateGuard& operator=(const TCanvasStateGuard&) = delete;

  private:
    TKorvaneCanvas& fCanvas;
    TBrushStyle fBrushStyle;
    TColor fPenColor;
    std::int32_t fPenWidth;
};

// Shrinks the card font until the subject band and m lines of text fit the height.
void FitCardFont(TKorvaneCanvas& canvas, const TKorvane_GridStyle& style, std::int32_t cardHeight,
                 std::int32_t lineCount) {
    TCanvasFont& font = canvas.Font();
    font.Size = style.CardFontSize;
    font.Style = TFontStyles{};
    std::int32_t h = canvas.TextHeight(kMeasureText);
    while (cardHeight < lineCount * h + h + 4 && font.Size > kSmallestFontSize) {
        --font.Size;
        h = canvas.TextHeight(kMeasureText);
    }
}

std::int32_t SubjectBandHeight(TKorvaneCanvas& canvas, const TKorvane_GridStyle& style,
                               std::int32_t cardHeight, std::int32_t teacherLines) {
    canvas.Font().Style = style.CardSubjectFontStyle;
    if (teacherLines == 0) return cardHeight - 2;
    const std::int32_t hs = canvas.TextHeight(kMeasureText);
    std::int32_t band = hs + 2;
    band = std::min(band, RoundHalfEven(cardHeight * 0.5));
    return std::max(band, hs);
}

// The subject band, or, when the title centred in it would run into a mark, the part
// of the band between the marks (the title is elided there if it must be).
TRect SubjectTitleRect(TKorvaneCanvas& canvas, const TRect& band, const TRect& card,
                       const QString& title, bool conflict, bool locked) {
    if (!conflict && !locked) return band;
    const std::int32_t lineHeight = canvas.TextHeight(title);
    const std::int32_t textTop = band.Top + (band.Height() - lineHeight) / 2;
    if (textTop >= card.Top + kMarkBottom || textTop + lineHeight <= card.Top + kMarkTop)
        return band;
    const std::int32_t left =
        conflict ? std::max(band.Left, card.Left + kConflictMarkRight + kMarkGap) : band.Left;
    const std::int32_t right =
        locked ? std::min(band.Right, card.Right - kLockMarkLeft - kMarkGap) : band.Right;
    const std::int32_t width = canvas.TextWidth(title);
    const std::int32_t textLeft = band.Left + (band.Width() - width) / 2;
    if (textLeft >= left && textLeft + width <= right) return band;
    return TRect{left, band.Top, std::max(left, right), band.Bottom};
}

}  // namespace

void TKorvane_AtomCard::Draw(TKorvaneCanvas& canvas) {
    DrawWithStyle(canvas, TKorvane_GridStyle::Default());
}

void TKorvane_AtomCard::DrawWithStyle(TKorvaneCanvas& canvas,
                                      const TKorvane_GridStyle& style) const {
    const TRect& b = Bounds();
    if (!Visible() || b.Width() <= 0 || b.Height() <= 0) return;
    const TCanvasStateGuard guard(canvas);

    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = fBackgroundColor;
    canvas.Pen().Color = style.CardBorderColor;
    canvas.Pen().Width = (fSelected || fHover) ? 2 : 1;
    if (style.CardCornerRadius <= 0) {
        canvas.Rectangle(b);
    } else {
        canvas.RoundRect(b, 2 * style.CardCornerRadius, 2 * style.CardCornerRadius);
    }

    canvas.Font().Name = style.CardFontName;
    canvas.Font().Color = clBlack;
    const std::int32_t teacherLines =
        style.ShowTeachers ? static_cast<std::int32_t>(fTeacherTexts.size()) : 0;
    FitCardFont(canvas, style, b.Height(), std::max(teacherLines, 1));

    const std::int32_t band = SubjectBandHeight(canvas, style, b.Height(), teacherLines);
    const TRect subject{b.Left + style.CardPadding, b.Top + 1, b.Right - style.CardPadding,
                        b.Top + band};
    canvas.Brush().Style = bsClear;
    canvas.DrawText(SubjectTitleRect(canvas, subject, b, fSubjectText, fHasConflict, fLocked),
                    fSubjectText, kCentredLine);

    const TRect body{b.Left + style.CardPadding, subject.Bottom + 1, b.Right - style.CardPadding,
                     b.Bottom - 1};
    canvas.Font().Style = TFontStyles{};
    TRect teacherArea = body;
    if (style.ShowRoom && !fRoomText.isEmpty() && style.RoomBoxWidth + 8 < body.Width()) {
        const TRect room{body.Right - style.RoomBoxWidth, body.Top, body.Right, body.Bottom};
        canvas.Pen().Color = style.GridLineColor;
        canvas.Pen().Width = 1;
        canvas.Line(TPoint{room.Left - 1, room.Top}, TPoint{room.Left - 1, room.Bottom});
        canvas.DrawText(room, fRoomText, kCentredLine);
        teacherArea.Right = room.Left - 2;
    }

    // Runs over the texts even when teachers are hidden: the subject band then
    // fills the card and no line fits.
    const std::int32_t lineHeight = canvas.TextHeight(kMeasureText);
    std::int32_t y = teacherArea.Top;
    for (const QString& text : fTeacherTexts) {
        if (y >= teacherArea.Bottom) break;
        canvas.DrawText(TRect{teacherArea.Left, y, teacherArea.Right,
                              std::min(y + lineHeight, teacherArea.Bottom)},
                        text, kLeftLine);
        y += lineHeight;
    }

    if (fLocked) {
        // The glyph says the card holds its cell; a lock it does not hold shows as broken.
        canvas.Brush().Style = bsClear;
        canvas.Font() =
            TCanvasFont{kSymbolFontName, 9, TFontStyles{}, fLockMissed ? kConflictMarkColor : kLockColor};
        canvas.TextOut(b.Right - kLockMarkLeft, b.Top + kMarkTop,
                       QString(QChar(static_cast<char16_t>(kSymbolLock))));
    }

    if (fHasConflict) {
        const TRect mark{b.Left + kConflictMarkLeft, b.Top + kMarkTop, b.Left + kConflictMarkRight,
                         b.Top + kMarkBottom};
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = kConflictMarkColor;
        canvas.Pen().Color = kConflictOutline;
        canvas.Pen().Width = 1;
        canvas.Ellipse(mark);
        canvas.Brush().Style = bsClear;
        canvas.Font() =
            TCanvasFont{QStringLiteral("Segoe UI"), 8, TFontStyles::Of(fsBold), clWhite};
        canvas.DrawText(mark, QStringLiteral("!"),
                        dtCenter | dtVCenter | dtSingleLine | dtNoPrefix);
    }
}

void TKorvane_AtomCard::WriteTo(TKorvaneValueWriter& writer) const {
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteInteger(fAtomID);
    writer.WriteRawInt32(fSlot.Week);
    writer.WriteRawUInt8(static_cast<std::uint8_t>(fSlot.Day));
    writer.WriteRaw(QByteArrayView("\0\0\0", 3));
    writer.WriteRawInt32(fSlot.Hour);
    writer.WriteInteger(fClassID);
    writer.WriteInteger(fSubjectID);
    writer.WriteString(fSubjectText);
    writer.WriteCount(fTeacherTexts.size());
    for (const QString& text : fTeacherTexts) writer.WriteString(text);
    writer.WriteString(fRoomText);
    WriteColor(writer, fBackgroundColor);
}

void TKorvane_AtomCard::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    fAtomID = reader.ReadInteger();
    fSlot.Week = reader.ReadRawInt32();
    const std::uint8_t day = reader.ReadRawUInt8();
    // A day past Sunday would index the day tables and sets out of range later on.
    if (day >= kDaysPerWeek) throw EReadError(kInvalidPropertyValue);
    fSlot.Day = static_cast<TWeekDay>(day);
    reader.ReadRaw(3);
    fSlot.Hour = reader.ReadRawInt32();
    fClassID = reader.ReadInteger();
    fSubjectID = reader.ReadInteger();
    fSubjectText = reader.ReadString();
    const std::int32_t count = reader.ReadCount();
    fTeacherTexts.clear();
    for (std::int32_t i = 0; i < count; ++i) fTeacherTexts.append(reader.ReadString());
    fRoomText = reader.ReadString();
    fBackgroundColor = ReadColor(reader);
    fSelected = false;
    fHover = false;
    fEntityID = -1;
}

}  // namespace korvane
