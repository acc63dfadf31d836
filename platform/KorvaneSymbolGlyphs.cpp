/*
 * Draws the font's symbol glyphs with QPainter so they show without the font itself.
 * DrawSymbolGlyph is the entry point. It asks HasSymbolGlyph whether the code is known, saves the
 * painter and turns on antialiasing. It then sends the lock to DrawLock and every other code to
 * DrawDesignerGlyph, and restores the painter. Designer glyphs are drawn through a TGlyphPen,
 * which maps a 16-unit grid, centred in the cell's square, to pixels and sets the pen and brush
 * for line drawing. HasSymbolGlyph and the two drawing switches must list the same codes, or
 * DrawSymbolGlyph reports true for a glyph that was never drawn.
 */
#include "platform/KorvaneSymbolGlyphs.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <algorithm>

namespace korvane {

namespace {

// A closed padlock: a solid body under a round shackle. Filled rather than outlined
// so that it stays readable at the 12-pixel size of a lesson card.
void DrawLock(QPainter& painter, const QRectF& cell, const QColor& color) {
    // The lock uses the smaller side and starts at the cell's top-left, without centring; a 12x16
    // cell gives s 12 and a stroke of 1.2.
    const double s = std::min(cell.width(), cell.height());
    const double x = cell.left();
    const double y = cell.top();
    // Held at one pixel, since s * 0.1 falls under 1 once s is below 10.
    const double stroke = std::max(1.0, s * 0.1);

    QPainterPath shackle;
    shackle.moveTo(x + 0.32 * s, y + 0.47 * s);
    shackle.lineTo(x + 0.32 * s, y + 0.30 * s);
    // The arc's box spans 0.32s to 0.68s, so its centre is at x 0.5s, y 0.30s with radius 0.18s.
    // Sweeping -180 degrees from the left point traces the top half and ends at (0.68s, 0.30s),
    // where the right leg starts.
    shackle.arcTo(QRectF(x + 0.32 * s, y + 0.12 * s, 0.36 * s, 0.36 * s), 180.0, -180.0);
    shackle.lineTo(x + 0.68 * s, y + 0.47 * s);
    QPen pen(color);
    pen.setWidthF(stroke);
    // Flat caps end the legs exactly at 0.47s, inside the body that starts at 0.45s.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);

    // The body is filled after the shackle, so it covers the ends of the shackle's legs.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(x + 0.18 * s, y + 0.45 * s, 0.64 * s, 0.47 * s), 0.06 * s,
                            0.06 * s);
}

// The designer's glyphs are line drawings on a 16-unit grid inside the em square,
// stroked at about a twelfth of it so they read at 14 points.
class TGlyphPen {
  public:
    // Sets the painter's pen and brush without restoring them; DrawSymbolGlyph's save and restore
    // undo this.
    TGlyphPen(QPainter& painter, const QRectF& cell, const QColor& color)
        : fPainter(painter), fColor(color) {
        const double s = std::min(cell.width(), cell.height());
        fUnit = s / 16.0;
        // Centres the square in the cell: a 20x16 cell gives s 16, a unit of 1 and an origin 2
        // pixels in from the left.
        fOrigin =
            QPointF(cell.left() + (cell.width() - s) / 2, cell.top() + (cell.height() - s) / 2);
        QPen pen(color);
        // At s 16 the stroke is 16/12, about 1.33 pixels; it is never thinner than one pixel.
        pen.setWidthF(std::max(1.0, s / 12.0));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        fPainter.setPen(pen);
        fPainter.setBrush(Qt::NoBrush);
    }
    QPointF P(double x, double y) const { return fOrigin + QPointF(x * fUnit, y * fUnit); }
    QRectF R(double x, double y, double w, double h) const {
        return QRectF(P(x, y), QSizeF(w * fUnit, h * fUnit));
    }
    void Line(double x1, double y1, double x2, double y2) {
        fPainter.drawLine(P(x1, y1), P(x2, y2));
    }
    void Rect(double x, double y, double w, double h) { fPainter.drawRect(R(x, y, w, h)); }
    // fillRect paints with the colour alone and ignores the pen, so the filled area gets no
    // outline.
    void Fill(double x, double y, double w, double h) { fPainter.fillRect(R(x, y, w, h), fColor); }
    void Ellipse(double x, double y, double w, double h) { fPainter.drawEllipse(R(x, y, w, h)); }
    // d is the diameter in grid units, centred on (x, y). Save and restore keep the stroking pen
    // and empty brush for the calls that follow.
    void Dot(double x, double y, double d) {
        fPainter.save();
        fPainter.setPen(Qt::NoPen);
        fPainter.setBrush(fColor);
        fPainter.drawEllipse(P(x, y), d * fUnit / 2, d * fUnit / 2);
        fPainter.restore();
    }
    QPainter& Painter() { return fPainter; }

  private:
    QPainter& fPainter;
    QColor fColor;
    double fUnit = 1;
    QPointF fOrigin;
};

void DrawMagnifier(TGlyphPen& g, bool plus) {
    g.Ellipse(2, 2, 9, 9);
    // The lens has centre (6.5, 6.5) and radius 4.5; (10, 10) lies about 4.95 from the centre, so
    // the handle starts just outside the rim.
    g.Line(10, 10, 14.5, 14.5);
    g.Line(4.5, 6.5, 8.5, 6.5);
    if (plus) g.Line(6.5, 4.5, 6.5, 8.5);
}

void DrawFit(TGlyphPen& g) {
    // The comma pairs the two strokes of each corner bracket.
    g.Line(2, 6, 2, 2), g.Line(2, 2, 6, 2);
    g.Line(10, 2, 14, 2), g.Line(14, 2, 14, 6);
    g.Line(14, 10, 14, 14), g.Line(14, 14, 10, 14);
    g.Line(6, 14, 2, 14), g.Line(2, 14, 2, 10);
}

void DrawGrid(TGlyphPen& g) {
    g.Rect(2, 2, 12, 12);
    g.Line(6, 2, 6, 14), g.Line(10, 2, 10, 14);
    g.Line(2, 6, 14, 6), g.Line(2, 10, 14, 10);
}

// Grid dots with a corner snapped onto one of them.
void DrawSnap(TGlyphPen& g) {
    // Dots fall at 3, 8 and 13 on each axis, so the corner at (8, 8) sits on the centre dot.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) g.Dot(3 + 5 * x, 3 + 5 * y, 1.8);
    g.Line(8, 8, 14, 8);
    g.Line(8, 8, 8, 14);
}

void DrawText(TGlyphPen& g) {
    g.Line(3, 3, 13, 3);
    g.Line(8, 3, 8, 14);
    g.Line(6, 14, 10, 14);
    g.Line(3, 3, 3, 5), g.Line(13, 3, 13, 5);
}

void DrawPicture(TGlyphPen& g) {
    g.Rect(1.5, 3, 13, 10);
    QPainterPath hills;
    hills.moveTo(g.P(2, 12));
    hills.lineTo(g.P(6, 7.5));
    hills.lineTo(g.P(9, 10.5));
    hills.lineTo(g.P(11, 8.5));
    hills.lineTo(g.P(14, 12));
    g.Painter().drawPath(hills);
    g.Dot(11, 5.8, 2);
}

void DrawCalendar(TGlyphPen& g) {
    g.Rect(2, 3, 12, 11);
    g.Line(2, 6, 14, 6);
    // The two rings stick up above the calendar's top edge at y 3.
    g.Line(5, 1.5, 5, 4), g.Line(11, 1.5, 11, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) g.Dot(5 + 3 * x, 9 + 3 * y, 1.6);
}

// Two overlapping sheets; the one named comes first, filled.
void DrawOrder(TGlyphPen& g, bool front) {
    if (front) {
        g.Rect(2, 2, 8, 8);
        // The front sheet is filled after the outlined back sheet, so it covers their overlap.
        g.Fill(6, 6, 8, 8);
    } else {
        // The part of the back sheet that the outlined front sheet leaves visible.
        g.Fill(2, 2, 8, 4);
        g.Fill(2, 6, 4, 4);
        g.Rect(6, 6, 8, 8);
    }
}

void DrawDelete(TGlyphPen& g) {
    g.Line(2, 4, 14, 4);
    g.Line(6, 4, 6, 2), g.Line(6, 2, 10, 2), g.Line(10, 2, 10, 4);
    g.Line(3.5, 4, 4.5, 14.5), g.Line(4.5, 14.5, 11.5, 14.5), g.Line(11.5, 14.5, 12.5, 4);
    g.Line(7, 7, 7, 12), g.Line(9, 7, 9, 12);
}

void DrawAdd(TGlyphPen& g) {
    g.Line(8, 2, 8, 14);
    g.Line(2, 8, 14, 8);
}

// Four lines of text, the short ones against the named side.
void DrawAlign(TGlyphPen& g, char32_t code) {
    // Long and short lines alternate, on rows at y 3, 6.3, 9.6 and 12.9.
    const double lengths[] = {12, 8, 12, 8};
    for (int i = 0; i < 4; ++i) {
        const double w = lengths[i];
        // For a short line (w 8), left gives x 2 to 10, right gives 6 to 14 and centre gives 4 to
        // 12.
        const double x = code == kSymbolAlignLeft    ? 2
                         : code == kSymbolAlignRight ? 14 - w
                                                     : 8 - w / 2;
        g.Line(x, 3 + 3.3 * i, x + w, 3 + 3.3 * i);
    }
}

// A tipped paint bucket with a drop.
void DrawFillColor(TGlyphPen& g) {
    QPainterPath bucket;
    bucket.moveTo(g.P(3, 7));
    bucket.lineTo(g.P(8, 2));
    bucket.lineTo(g.P(13, 7));
    bucket.lineTo(g.P(8, 12));
    bucket.closeSubpath();
    g.Painter().drawPath(bucket);
    g.Line(3, 7, 13, 7);
    g.Dot(13.5, 11.5, 2.5);
}

// A frame drawn with a pen stroke.
void DrawBorderColor(TGlyphPen& g) {
    g.Rect(2, 2, 12, 12);
    g.Line(5, 11, 11, 5);
}

// A circular arrow.
void DrawRotate(TGlyphPen& g) {
    // Angles are in sixteenths of a degree. The arc starts at the top, (8, 2.5), and turns 270
    // degrees counterclockwise, leaving the top-right quarter open. The two lines below make a
    // head at that point that points along the turn.
    g.Painter().drawArc(g.R(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
    g.Line(8, 2.5, 10.5, 0.5);
    g.Line(8, 2.5, 10.5, 4.5);
}

// Returns false for an unknown code, but the TGlyphPen constructor has already set the painter's
// pen by then.
bool DrawDesignerGlyph(QPainter& painter, const QRectF& cell, char32_t code, const QColor& color) {
    TGlyphPen g(painter, cell, color);
    switch (code) {
        case kSymbolZoomIn:
            DrawMagnifier(g, true);
            return true;
        case kSymbolZoomOut:
            DrawMagnifier(g, false);
            return true;
        case kSymbolFit:
            DrawFit(g);
            return true;
        case kSymbolGrid:
            DrawGrid(g);
            return true;
        case kSymbolSnap:
            DrawSnap(g);
            return true;
        case kSymbolText:
            DrawText(g);
            return true;
        case kSymbolPicture:
            DrawPicture(g);
            return true;
        case kSymbolCalendar:
            DrawCalendar(g);
            return true;
        case kSymbolToFront:
            DrawOrder(g, true);
            return true;
        case kSymbolToBack:
            DrawOrder(g, false);
            return true;
        case kSymbolDelete:
            DrawDelete(g);
            return true;
        case kSymbolAdd:
            DrawAdd(g);
            return true;
        case kSymbolAlignLeft:
        case kSymbolAlignCenter:
        case kSymbolAlignRight:
            DrawAlign(g, code);
            return true;
        case kSymbolFillColor:
            DrawFillColor(g);
            return true;
        case kSymbolBorderColor:
            DrawBorderColor(g);
            return true;
        case kSymbolRotate:
            DrawRotate(g);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Lists kSymbolLock along with every code that DrawDesignerGlyph handles; DrawSymbolGlyph's true
// result depends on this list.
bool HasSymbolGlyph(char32_t code) {
    switch (code) {
        case kSymbolLock:
        case kSymbolZoomIn:
        case kSymbolZoomOut:
        case kSymbolFit:
        case kSymbolGrid:
        case kSymbolSnap:
        case kSymbolText:
        case kSymbolPicture:
        case kSymbolCalendar:
        case kSymbolToFront:
        case kSymbolToBack:
        case kSymbolDelete:
        case kSymbolAdd:
        case kSymbolAlignLeft:
        case kSymbolAlignCenter:
        case kSymbolAlignRight:
        case kSymbolFillColor:
        case kSymbolBorderColor:
        case kSymbolRotate:
            return true;
        default:
            return false;
    }
}

bool DrawSymbolGlyph(QPainter& painter, const QRectF& cell, char32_t code, const QColor& color) {
    if (!HasSymbolGlyph(code)) return false;
    // Saved before the render hint is changed, so the caller's hints, pen and brush all come back
    // at restore.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (code) {
        case kSymbolLock:
            DrawLock(painter, cell, color);
            break;
        default:
            // The result is not checked here, since HasSymbolGlyph has already admitted the code.
            DrawDesignerGlyph(painter, cell, code, color);
            break;
    }
    painter.restore();
    return true;
}

}  // namespace korvane
