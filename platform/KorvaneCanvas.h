#pragma once
// The drawing surface every drawable of Korvane paints on: a thin layer over any
// QPainter (a widget, a QImage, a QPicture, a QPdfWriter) that speaks the terms of
// the stored data. Colours are 32-bit values with red in the lowest byte, rectangles
// have exclusive right and bottom edges, font sizes are points at 96 DPI, and text
// is drawn with the word-break / single-line / alignment / ellipsis / prefix flags
// the drawing routines name. Font families of the stored data ("Segoe UI" and its
// relatives) stay as they are in the data and are substituted here.

#include <QString>
#include <QTransform>
#include <cstdint>
#include <span>

#include "platform/KorvaneGeometry.h"

class QColor;
class QFont;
class QImage;
class QPainter;
class QPaintDevice;
class QRect;

namespace korvane {

// $00BBGGRR: red in the lowest byte, as the project file stores colours.
using TColor = std::uint32_t;

constexpr TColor RGBColor(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
// The grey used for disabled text and page outlines.
inline constexpr TColor clGrayText = 0x6D6D6D;

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

// Explicit conversions: QRect's right() and bottom() are inclusive.
QRect ToQRect(const TRect& r);
TRect FromQRect(const QRect& r);

enum TPenStyle : std::uint8_t { psSolid = 0, psDash, psDot, psClear };
enum TBrushStyle : std::uint8_t { bsSolid = 0, bsClear };
enum TStretchMode : std::uint8_t { smColorOnColor = 0, smHalftone };

// Bits as the grid style stores them: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic, fsUnderline, fsStrikeOut };

struct TFontStyles {
    std::uint8_t Bits = 0;

    static constexpr TFontStyles FromBits(std::uint8_t bits) {
        return TFontStyles{static_cast<std::uint8_t>(bits & 0x0F)};
    }
    static constexpr TFontStyles Of(TFontStyle s) {
        return TFontStyles{static_cast<std::uint8_t>(1u << s)};
    }
    constexpr bool Contains(TFontStyle s) const { return (Bits >> s) & 1u; }
    constexpr bool Empty() const { return Bits == 0; }
    friend constexpr bool operator==(TFontStyles, TFontStyles) = default;
    friend constexpr TFontStyles operator|(TFontStyles a, TFontStyles b) {
        return TFontStyles{static_cast<std::uint8_t>(a.Bits | b.Bits)};
    }
};

struct TCanvasPen {
    TColor Color = clBlack;
    std::int32_t Width = 1;
    TPenStyle Style = psSolid;
};

struct TCanvasBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

struct TCanvasFont {
    QString Name = QStringLiteral("Segoe UI");
    std::int32_t Size = 9;  // points at 96 DPI
    TFontStyles Style;
    TColor Color = clBlack;
};

// Text flags of DrawText; they combine with |.
enum TTextFlag : std::uint32_t {
    dtLeft = 0,
    dtCenter = 1u << 0,
    dtRight = 1u << 1,
    dtVCenter = 1u << 2,  // only with dtSingleLine
    dtWordBreak = 1u << 3,
    dtSingleLine = 1u << 4,
    dtEndEllipsis = 1u << 5,  // on single-line (unwrapped) text
    dtNoPrefix = 1u << 6,     // without it "&x" underlines x and "&&" prints "&"
};
using TTextFlags = std::uint32_t;

inline constexpr double kScreenDpi = 96.0;

// Font size in points -> pixel size at 96 DPI (rounded half to even, at least 1).
std::int32_t FontPointsToPixels(std::int32_t points);

// The family that actually draws a stored family name; names that need no
// substitution come back unchanged.
QString SubstituteFontFamily(const QString& storedName);
// True for the symbol font whose glyphs Korvane draws itself.
bool IsSymbolFontFamily(const QString& storedName);
// The QFont for a canvas font: substituted family, pixel size, weight and styles.
QFont MakeQFont(const TCanvasFont& font);

// The width of a text on one line, in fractional pixels, as DrawText lays it out in the
// font on a device of these metrics (nil: the screen's): what fitting a text to its room
// measures. The layout is made once per text, font and device metrics and kept with the
// layouts DrawText draws, so measuring a text and drawing it shape it once.
double LaidOutTextWidth(const QString& text, const TCanvasFont& font,
                        QPaintDevice* device = nullptr);

class TKorvaneCanvas {
public:
    explicit TKorvaneCanvas(QPainter& painter);
    TKorvaneCanvas(const TKorvaneCanvas&) = delete;
    TKorvaneCanvas& operator=(const TKorvaneCanvas&) = delete;

    TCanvasPen& Pen() { return fPen; }
    const TCanvasPen& Pen() const { return fPen; }
    TCanvasBrush& Brush() { return fBrush; }
    const TCanvasBrush& Brush() const { return fBrush; }
    TCanvasFont& Font() { return fFont; }
    const TCanvasFont& Font() const { return fFont; }
    TStretchMode StretchMode() const { return fStretchMode; }
    void SetStretchMode(TStretchMode mode) { fStretchMode = mode; }

    // Shapes: filled with the brush (unless bsClear), outlined with the pen (unless
    // psClear); a 1-pixel outline lies on the rectangle's outermost pixels.
    void FillRect(const TRect& r);  // brush only, exactly the pixels of r
    void Rectangle(const TRect& r);
    // Corners are quarter ellipses of ellipseWidth x ellipseHeight.
    void RoundRect(const TRect& r, std::int32_t ellipseWidth, std::int32_t ellipseHeight);
    void Ellipse(const TRect& r);
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    // A pen line from `from` to `to`; the end point itself is not drawn, so lines
    // placed end to end do not overlap.
    void Line(TPoint from, TPoint to);

    // Text in the font's colour. With a solid brush the text's own box is filled first.
    // A tab is a blank, in measuring and drawing alike.
    std::int32_t TextWidth(const QString& text) const;
    std::int32_t TextHeight(const QString& text) const;
    void TextOut(std::int32_t x, std::int32_t y, const QString& text);
    // Clipped to r. The text is laid out once, in the application's direction, and that
    // layout is drawn whatever the surface: a window, an image, a recorded picture and a
    // PDF page show a mixed-direction text in the same order.
    void DrawText(const TRect& r, const QString& text, TTextFlags flags);
    // The rectangle the text takes when drawn with these flags: Left and Top of r,
    // width and height of the text (wrapped to r's width with dtWordBreak).
    TRect MeasureText(const TRect& r, const QString& text, TTextFlags flags) const;

    // The image scaled into r; alpha blends (premultiplied formats blend exactly).
    void StretchDraw(const TRect& r, const QImage& image);

    QTransform WorldTransform() const;
    void SetWorldTransform(const QTransform& transform);

    QPainter& Painter() { return fPainter; }

private:
    QPaintDevice* Device() const;
    void ApplyPen(bool antialiased);
    void ApplyBrush();
    void DrawSymbolText(const TRect& r, const QString& text, TTextFlags flags);

    QPainter& fPainter;
    TCanvasPen fPen;
    TCanvasBrush fBrush;
    TCanvasFont fFont;
    TStretchMode fStretchMode = smColorOnColor;
};

// Puts the canvas's world transform back when the scope ends, also by an exception.
class TWorldTransformScope {
public:
    explicit TWorldTransformScope(TKorvaneCanvas& canvas)
        : fCanvas(canvas), fSaved(canvas.WorldTransform()) {}
    ~TWorldTransformScope() { fCanvas.SetWorldTransform(fSaved); }
    TWorldTransformScope(const TWorldTransformScope&) = delete;
    TWorldTransformScope& operator=(const TWorldTransformScope&) = delete;
    const QTransform& Saved() const { return fSaved; }

private:
    TKorvaneCanvas& fCanvas;
    QTransform fSaved;
};

}  // namespace korvane
