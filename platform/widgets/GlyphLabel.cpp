/*
 * Paints a label's text by hand so that emoji marks appear as the program's own glyphs. MarkText
 * walks the text by code point, puts a placeholder letter in place of each character that
 * GlyphForMark maps, and records where it went. LayOut word-wraps that text in a QTextLayout with
 * the placeholders drawn transparent. MarkCell finds a square centred on each placeholder, and
 * paintEvent draws the glyph there with DrawSymbolGlyph. MarkCells repeats paintEvent's steps
 * without painting, so both report the same cells for the same text, font and contents rect.
 */
#include "platform/widgets/GlyphLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "platform/KorvaneSymbolGlyphs.h"

namespace korvane {

namespace {

// Holds a mark's place in the line: a letter about an em wide, drawn invisible.
const QString kPlaceHolder = QStringLiteral("M");

// Position counts UTF-16 units of the shown text, not of the label's own text.
struct TMark {
    int Position;  // in the laid-out text
    char32_t Glyph;
};

// The text as laid out, each mark replaced by the place holder.
struct TMarkedText {
    QString Shown;
    std::vector<TMark> Marks;
};

TMarkedText MarkText(const QString& text) {
    TMarkedText out;
    // toUcs4 makes the lock, which lies above U+FFFF and takes two UTF-16 units, one step here;
    // "a🔒b" becomes "aMb" with a mark at position 1.
    for (const char32_t code : text.toUcs4()) {
        // GlyphForMark returns 0 for ordinary characters, which makes the condition false.
        if (const char32_t glyph = GlyphForMark(code)) {
            out.Marks.push_back({static_cast<int>(out.Shown.size()), glyph});
            out.Shown += kPlaceHolder;
        } else {
            out.Shown += QString::fromUcs4(&code, 1);
        }
    }
    return out;
}

// Word-wrapped into the width, from the layout's origin.
void LayOut(QTextLayout& layout, const TMarkedText& marked, qreal width) {
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> hidden;
    for (const TMark& mark : marked.Marks) {
        QTextLayout::FormatRange range;
        range.start = mark.Position;
        range.length = static_cast<int>(kPlaceHolder.size());
        // The transparent foreground hides the letter but keeps its advance, which reserves the
        // glyph's room in the line.
        range.format.setForeground(Qt::transparent);
        hidden << range;
    }
    layout.setFormats(hidden);
    layout.beginLayout();
    qreal y = 0;
    // Each line gets the full width and sits directly under the previous one, y being the sum of
    // the heights above it.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// The mark's em square, centred on the place holder.
QRectF MarkCell(const QTextLayout& layout, const TMark& mark, QPointF origin) {
    const QTextLine line = layout.lineForTextPosition(mark.Position);
    // A position the layout placed on no line gives an empty cell.
    if (!line.isValid()) return {};
    const qreal left = line.cursorToX(mark.Position);
    const qreal right = line.cursorToX(mark.Position + static_cast<int>(kPlaceHolder.size()));
    // Taking the smaller of the advance and the line height keeps the cell square inside both; an
    // advance of 12 on a 16-high line gives a 12 square moved down by 2.
    const qreal em = std::min(right - left, line.height());
    return QRectF(origin.x() + left + (right - left - em) / 2,
                  origin.y() + line.y() + (line.height() - em) / 2, em, em);
}

}  // namespace

char32_t GlyphForMark(char32_t code) {
    switch (code) {
        case U'\U0001F512':  // lock
            return kSymbolLock;
        default:
            return 0;
    }
}

TGlyphLabel::TGlyphLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text stops QLabel from reading markup; the painting below is done from the marked
    // text.
    setTextFormat(Qt::PlainText);
}

std::vector<QRectF> TGlyphLabel::MarkCells() const {
    const TMarkedText marked = MarkText(text());
    QTextLayout layout(marked.Shown, font());
    // The margin comes off every side of the contents rect, the same room that paintEvent uses.
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    LayOut(layout, marked, room.width());
    std::vector<QRectF> cells;
    for (const TMark& mark : marked.Marks) cells.push_back(MarkCell(layout, mark, room.topLeft()));
    return cells;
}

void TGlyphLabel::paintEvent(QPaintEvent*) {
    const TMarkedText marked = MarkText(text());
    QTextLayout layout(marked.Shown, font());
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    LayOut(layout, marked, room.width());
    QPainter painter(this);
    const QColor ink =
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole());
    painter.setPen(ink);
    // The text is drawn first with its placeholders invisible, and the glyphs are then drawn over
    // their cells.
    layout.draw(&painter, room.topLeft());
    for (const TMark& mark : marked.Marks)
        DrawSymbolGlyph(painter, MarkCell(layout, mark, room.topLeft()), mark.Glyph, ink);
}

}  // namespace korvane
