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
    const double s = std::min(cell.width(), cell.height());
    const double x = cell.left();
    const double y = cell.top();
    const double stroke = std::max(1.0, s * 0.1);

    QPainterPath shackle;
    shackle.moveTo(x + 0.32 * s, y + 0.47 * s);
    shackle.lineTo(x + 0.32 * s, y + 0.30 * s);
    shackle.arcTo(QRectF(x + 0.32 * s, y + 0.12 * s, 0.36 * s, 0.36 * s), 180.0, -180.0);
    shackle.lineTo(x + 0.68 * s, y + 0.47 * s);
    QPen pen(color);
    pen.setWidthF(stroke);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(x + 0.18 * s, y + 0.45 * s, 0.64 * s, 0.47 * s), 0.06 * s,
                            0.06 * s);
}

}  // namespace

bool HasSymbolGlyph(char32_t code) { return code == kSymbolLock; }

bool DrawSymbolGlyph(QPainter& painter, const QRectF& cell, char32_t code, const QColor& color) {
    if (!HasSymbolGlyph(code)) return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    switch (code) {
        case kSymbolLock:
            DrawLock(painter, cell, color);
            break;
        default:
            break;
    }
    painter.restore();
    return true;
}

}  // namespace korvane
