// Draws Korvane's own icons and cursors into resources/: 35 icons of 32 x 32 pixels
// and cursors 1-12 (the rotate cursor is drawn by the program itself). Run it after
// changing a picture and commit the PNGs:
//
//   build/tools/korvane-icons resources

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <map>

#include "platform/widgets/ScreenCursors.h"

namespace {

// Shared palette for the icons. Each dark variant outlines a fill of the same hue, and kLight
// shades folded corners and panels.
const QColor kBlue(0x2B, 0x79, 0xD7);
const QColor kDarkBlue(0x1F, 0x4E, 0x8C);
const QColor kGreen(0x2E, 0x9B, 0x4F);
const QColor kDarkGreen(0x1D, 0x6B, 0x36);
const QColor kOrange(0xE8, 0x91, 0x2D);
const QColor kYellow(0xF2, 0xC9, 0x4C);
const QColor kRed(0xD9, 0x45, 0x3B);
const QColor kGrey(0x5F, 0x6B, 0x7A);
const QColor kLight(0xF4, 0xF6, 0xF9);
const QColor kPurple(0x8E, 0x5C, 0xC8);

using TPainterFn = std::function<void(QPainter&)>;

// Round caps and joins keep stroke ends and corners soft at 32 px. The default width is 1.5 px.
QPen Outline(const QColor& colour, double width = 1.5) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner.
void Page(QPainter& p, QRectF r, const QColor& border = kGrey) {
    // The folded corner is 30% of the width: a 19 px wide page gets a 5.7 px fold. The outline
    // path cuts that corner off diagonally.
    const double fold = r.width() * 0.3;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Outline(border));
    p.setBrush(Qt::white);
    p.drawPath(path);
    // The corner triangle is drawn after the page, with the same outline pen still set, so it lies
    // on top in the lighter shade.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(kLight);
    p.drawPath(corner);
}

void TextLines(QPainter& p, double x, double y, double w, int count, const QColor& c = kGrey) {
    p.setPen(Outline(c, 1.5));
    // Lines are spaced 4 px apart from y downward. For example, count 3 from y 12 draws at 12, 16
    // and 20.
    for (int i = 0; i < count; ++i) p.drawLine(QPointF(x, y + 4 * i), QPointF(x + w, y + 4 * i));
}

// A 7 px radius disc with a white rim. It always gets a horizontal bar, and the vertical bar is
// added only when plus is set, turning the minus into a plus.
void Badge(QPainter& p, QPointF centre, const QColor& colour, bool plus) {
    p.setPen(Outline(Qt::white, 1.5));
    p.setBrush(colour);
    p.drawEllipse(centre, 7, 7);
    p.setPen(Outline(Qt::white, 2.2));
    p.drawLine(centre + QPointF(-3.5, 0), centre + QPointF(3.5, 0));
    if (plus) p.drawLine(centre + QPointF(0, -3.5), centre + QPointF(0, 3.5));
}

// The back panel carries the tab (the step from 12,8 to 15,11). The slanted front panel is drawn
// over it in a lighter yellow.
void Folder(QPainter& p) {
    p.setPen(Outline(QColor(0xB8, 0x86, 0x1B)));
    p.setBrush(QColor(0xE5, 0xB4, 0x3C));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(12, 8);
    back.lineTo(15, 11);
    back.lineTo(28, 11);
    back.lineTo(28, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kYellow);
    QPainterPath front;
    front.moveTo(3, 26);
    front.lineTo(7, 15);
    front.lineTo(31, 15);
    front.lineTo(28, 26);
    front.closeSubpath();
    p.drawPath(front);
}

void Floppy(QPainter& p, QRectF r) {
    p.setPen(Outline(kDarkBlue));
    p.setBrush(kBlue);
    QPainterPath body;
    // The body loses a 4 px diagonal at its top-right corner. Then a white strip across the top
    // third, a light lower panel and a dark notch are drawn inside it.
    body.moveTo(r.topLeft());
    body.lineTo(r.right() - 4, r.top());
    body.lineTo(r.right(), r.top() + 4);
    body.lineTo(r.bottomRight());
    body.lineTo(r.bottomLeft());
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + 4, r.top() + 1.5, r.width() - 10, r.height() * 0.32));
    p.setBrush(kLight);
    p.drawRoundedRect(QRectF(r.left() + 4, r.center().y() + 2, r.width() - 8, r.height() / 2 - 4),
                      1.5, 1.5);
    p.setBrush(kDarkBlue);
    p.drawRect(QRectF(r.right() - 10, r.top() + 2.5, 3, r.height() * 0.24));
}

void Pencil(QPainter& p, QPointF tip, double length, const QColor& colour) {
    // The painter state is saved, so the translation and rotation below affect only the pencil and
    // are undone by restore().
    p.save();
    p.translate(tip);
    // With y growing downward, -45 degrees turns the +x axis up and to the right. The pencil
    // therefore runs from its tip toward the upper right.
    p.rotate(-45);
    p.setPen(Outline(QColor(0x7A, 0x4A, 0x10), 1.2));
    p.setBrush(colour);
    // The body starts 5 units past the tip, where the wooden point triangle ends. So length counts
    // the whole pencil, point included.
    p.drawRect(QRectF(5, -3, length - 5, 6));
    p.setBrush(QColor(0xF5, 0xD6, 0xA8));
    QPolygonF point({QPointF(0, 0), QPointF(5, -3), QPointF(5, 3)});
    p.drawPolygon(point);
    p.restore();
}

// The body is a closed cubic hump whose base lies 15*s below the head centre. The head is a 4.2*s
// circle drawn last. The white outline keeps overlapping figures apart.
void Person(QPainter& p, QPointF head, double s, const QColor& colour) {
    p.setPen(Outline(Qt::white, 1.2));
    p.setBrush(colour);
    QPainterPath body;
    body.moveTo(head.x() - 7 * s, head.y() + 15 * s);
    body.cubicTo(head.x() - 7 * s, head.y() + 6 * s, head.x() + 7 * s, head.y() + 6 * s,
                 head.x() + 7 * s, head.y() + 15 * s);
    body.closeSubpath();
    p.drawPath(body);
    p.drawEllipse(head, 4.2 * s, 4.2 * s);
}

void Grid(QPainter& p, QRectF r, int rows, int cols, const QColor& header, const QColor& lines) {
    p.setPen(Outline(lines, 1.2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(header);
    // The header fills the first row, whose height is r.height()/rows. For example, 24 px over 4
    // rows gives a 6 px header.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() / rows));
    p.setPen(Outline(lines, 1.0));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i < rows; ++i) {
        const double y = r.top() + r.height() * i / rows;
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    for (int i = 1; i < cols; ++i) {
        const double x = r.left() + r.width() * i / cols;
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    }
    // The border is stroked again last so the header fill and inner lines do not cover it.
    p.drawRect(r);
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 3) {
    // A flat cap lets the shaft end exactly where it is cut.
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    const QLineF line(from, to);
    QLineF shaft = line;
    // The shaft stops 1.6 widths short of the tip so it does not poke through the head's point.
    // With width 3 it ends 4.8 px early.
    shaft.setLength(line.length() - width * 1.6);
    p.drawLine(shaft);
    // The wings start from the tip and point back along the line, 2.6 widths long (7.8 px for
    // width 3), turned 35 degrees to each side.
    QLineF left = QLineF(to, from);
    left.setLength(width * 2.6);
    QLineF right = left;
    left.setAngle(left.angle() + 35);
    right.setAngle(right.angle() - 35);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({to, left.p2(), right.p2()}));
}

void CurvedArrow(QPainter& p, bool forward) {
    p.save();
    // The backward arrow mirrors the forward one across x = 16: translate by 32, then flip x.
    if (!forward) {
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    QPainterPath arc;
    arc.moveTo(6, 24);
    arc.cubicTo(6, 10, 20, 8, 24, 14);
    p.setPen(QPen(kBlue, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPolygon(QPolygonF({QPointF(28, 8), QPointF(29, 20), QPointF(18, 17)}));
    p.restore();
}

// Builds 16 arcs' worth of points that alternate between the full radius (tooth tips) and 0.78 of
// it (roots). Each spans pi/8 centred on its angle.
void Gear(QPainter& p, QPointF c, double outer, const QColor& colour) {
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // For example, outer 9 gives tips at radius 9, roots at 7.02 and a hole of radius 2.88.
        const double a = i * M_PI / teeth;
        const double r = (i % 2 == 0) ? outer : outer * 0.78;
        const double a1 = a - M_PI / teeth / 2, a2 = a + M_PI / teeth / 2;
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        const QPointF p2 = c + QPointF(std::cos(a2) * r, std::sin(a2) * r);
        if (i == 0)
            gear.moveTo(p1);
        else
            gear.lineTo(p1);
        gear.lineTo(p2);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, outer * 0.32, outer * 0.32);
    p.setPen(Outline(colour.darker(140), 1.2));
    p.setBrush(colour);
    // Subtracting the hole leaves it transparent, instead of painting it over.
    p.drawPath(gear.subtracted(hole));
}

void Glyph(QPainter& p, QRectF r, const QString& text, const QColor& colour, int pixelSize) {
    // Bold text at a fixed pixel size, so the glyph's size does not depend on the screen DPI.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
}

void StackedSquares(QPainter& p, bool blueInFront) {
    // The 16 px squares overlap in an 8 x 8 region, from 12,12 to 20,20.
    const QRectF back(4, 4, 16, 16), front(12, 12, 16, 16);
    auto square = [&](QRectF r, bool blue) {
        p.setPen(Outline(blue ? kDarkBlue : kGrey, 1.3));
        p.setBrush(blue ? kBlue : QColor(0xD5, 0xDA, 0xE1));
        p.drawRect(r);
    };
    if (blueInFront) {
        square(back, false);
        square(front, true);
    } else {
        // When blue goes to the back, the grey front square is drawn first and the blue one covers
        // the overlap. The grey front outline is then stroked again without fill, so the front
        // edge still reads as on top.
        square(front, false);
        square(back, true);
        p.setPen(Outline(kGrey, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(front);
    }
}

// Maps each icon resource name to its painter. main() writes each entry as icons/<name>.png,
// visiting the names in sorted map order.
std::map<QString, TPainterFn> IconPainters() {
    std::map<QString, TPainterFn> icons;
    icons["PNG_NEW"] = [](QPainter& p) {
        Page(p, QRectF(6, 3, 19, 25));
        TextLines(p, 9.5, 12, 11, 3);
        Badge(p, QPointF(24, 24), kGreen, true);
    };
    icons["PNG_OPEN"] = [](QPainter& p) { Folder(p); };
    icons["PNG_SAVE"] = [](QPainter& p) { Floppy(p, QRectF(4, 4, 24, 24)); };
    icons["PNG_SAVEAS"] = [](QPainter& p) {
        // A smaller floppy leaves the lower edge free for the pencil, whose tip sits at 15,29.
        Floppy(p, QRectF(3, 3, 21, 21));
        Pencil(p, QPointF(15, 29), 17, kOrange);
    };
    icons["PNG_EXIT"] = [](QPainter& p) {
        p.setPen(Outline(kGrey));
        p.setBrush(QColor(0xC9, 0x8B, 0x52));
        p.drawRect(QRectF(5, 3, 15, 26));
        p.setBrush(kGrey);
        p.drawEllipse(QPointF(16.5, 16), 1.3, 1.3);
        // The arrow starts at the knob and leaves through the door's right edge.
        Arrow(p, QPointF(14, 16), QPointF(30, 16), kRed, 3.2);
    };
    icons["PNG_RUN"] = [](QPainter& p) {
        p.setPen(Outline(kDarkGreen));
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(12.5, 9), QPointF(23.5, 16), QPointF(12.5, 23)}));
    };
    icons["PNG_TESTDATA"] = [](QPainter& p) {
        // The flask outline is two open subpaths: the rim line, and the walls from the neck down
        // and back up. It is stroked without fill.
        QPainterPath flask;
        flask.moveTo(12, 3);
        flask.lineTo(20, 3);
        flask.moveTo(13, 3);
        flask.lineTo(13, 12);
        flask.lineTo(5, 26);
        flask.quadTo(4, 29, 8, 29);
        flask.lineTo(24, 29);
        flask.quadTo(28, 29, 27, 26);
        flask.lineTo(19, 12);
        flask.lineTo(19, 3);
        // The liquid is drawn first so the flask outline lies over its edges. The white dots drawn
        // later sit on top of it.
        QPainterPath liquid;
        liquid.moveTo(9.5, 19);
        liquid.lineTo(22.5, 19);
        liquid.lineTo(27, 26);
        liquid.quadTo(28, 29, 24, 29);
        liquid.lineTo(8, 29);
        liquid.quadTo(4, 29, 5, 26);
        liquid.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kPurple);
        p.drawPath(liquid);
        p.setPen(Outline(kGrey, 1.8));
        p.setBrush(Qt::NoBrush);
        p.drawPath(flask);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(13, 24), 1.6, 1.6);
        p.drawEllipse(QPointF(18, 22), 1.1, 1.1);
    };
    icons["PNG_SUBJECTS"] = [](QPainter& p) {
        p.setPen(Outline(kDarkBlue));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 24, 17, 3));
        p.setBrush(kDarkBlue);
        // A dark spine strip along the left edge and a white page edge along the bottom.
        p.drawRect(QRectF(6, 3, 3.5, 26));
        p.setBrush(kYellow);
        p.drawRect(QRectF(13, 8, 9, 5));
    };
    icons["PNG_TEACHERS"] = [](QPainter& p) {
        Person(p, QPointF(16, 9), 1.35, kBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        // A red triangle under the head, over the body.
        p.drawPolygon(QPolygonF({QPointF(14.5, 17.5), QPointF(17.5, 17.5), QPointF(16, 26)}));
    };
    icons["PNG_CLASSES"] = [](QPainter& p) {
        // The two lighter, smaller figures are drawn first, so the larger centre figure overlaps
        // them.
        Person(p, QPointF(8, 10), 0.95, QColor(0x6F, 0xA8, 0xE8));
        Person(p, QPointF(24, 10), 0.95, QColor(0x6F, 0xA8, 0xE8));
        Person(p, QPointF(16, 13), 1.1, kBlue);
    };
    icons["PNG_LOADS"] = [](QPainter& p) {
        const double widths[] = {22, 14, 18, 9};
        const QColor colours[] = {kBlue, kGreen, kOrange, kPurple};
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(colours[i]);
            // Bars are 6.5 px apart and left-aligned on the axis line at x = 4.
            p.drawRoundedRect(QRectF(5, 4 + i * 6.5, widths[i], 4.5), 1.2, 1.2);
        }
        p.setPen(Outline(kGrey, 1.6));
        p.drawLine(QPointF(4, 3), QPointF(4, 29));
    };
    icons["PNG_ROOMS"] = [](QPainter& p) {
        p.setPen(Outline(kGrey));
        p.setBrush(kLight);
        p.drawRect(QRectF(4, 5, 24, 23));
        p.setBrush(QColor(0xB0, 0x74, 0x3C));
        p.drawRect(QRectF(11, 12, 10, 16));
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(18.5, 20.5), 1.2, 1.2);
        p.setPen(Outline(kBlue, 2.5));
        p.drawLine(QPointF(2, 5), QPointF(30, 5));
    };
    icons["PNG_SETTINGS"] = [](QPainter& p) {
        Page(p, QRectF(3, 3, 18, 24));
        TextLines(p, 6, 10, 9, 3);
        Gear(p, QPointF(22, 21), 9, kGrey);
    };
    icons["PNG_EARLY"] = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        // drawPie takes angles in sixteenths of a degree. 0 to 180*16 is the upper half disc,
        // centred at 16,21.
        p.drawPie(QRectF(7, 12, 18, 18), 0, 180 * 16);
        p.setPen(QPen(kOrange, 2.2, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 5; ++i) {
            // Five rays at 30 to 150 degrees, from radius 12 to 15 around 16,21. The sine is
            // subtracted because screen y grows downward.
            const double a = M_PI * (i + 1) / 6;
            p.drawLine(QPointF(16 + std::cos(a) * 12, 21 - std::sin(a) * 12),
                       QPointF(16 + std::cos(a) * 15, 21 - std::sin(a) * 15));
        }
        p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 22), QPointF(29, 22));
        p.drawLine(QPointF(9, 27), QPointF(23, 27));
    };
    icons["PNG_CONSEC"] = [](QPainter& p) {
        p.setPen(Outline(kDarkBlue, 1.3));
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(3, 9, 11, 14), 2, 2);
        p.drawRoundedRect(QRectF(18, 9, 11, 14), 2, 2);
        p.setPen(QPen(kOrange, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 16), QPointF(21, 16));
    };
    icons["PNG_SPLIT"] = [](QPainter& p) {
        p.setPen(QPen(kBlue, 3.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 16), QPointF(13, 16));
        QPainterPath up, down;
        up.moveTo(13, 16);
        up.cubicTo(17, 16, 17, 8, 23, 8);
        down.moveTo(13, 16);
        down.cubicTo(17, 16, 17, 24, 23, 24);
        p.setBrush(Qt::NoBrush);
        p.drawPath(up);
        p.drawPath(down);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(30, 8), QPointF(22, 3), QPointF(22, 13)}));
        p.drawPolygon(QPolygonF({QPointF(30, 24), QPointF(22, 19), QPointF(22, 29)}));
    };
    icons["PNG_TEACHERUNAVAIL"] = [](QPainter& p) {
        Person(p, QPointF(13, 8), 1.2, kBlue);
        p.setPen(Outline(kRed, 2.6));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(23, 23), 6.5, 6.5);
        p.drawLine(QPointF(18.5, 27.5), QPointF(27.5, 18.5));
    };
    icons["PNG_ALLOWEDGAP"] = [](QPainter& p) {
        Grid(p, QRectF(3, 4, 26, 24), 4, 4, kBlue, kGrey);
        p.setPen(Qt::NoPen);
        const QColor filled(0xA9, 0xC8, 0xEE);
        // Cell steps of 6.5 by 6 match the 26 x 24 grid split 4 by 4. Row 0 is the header and is
        // skipped.
        for (int r = 1; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // Row 2, column 1 is left empty; it spans about 10.5 to 15.5 by 17 to 21.5, where
                // the green dot is drawn.
                if (r == 2 && c == 1) continue;
                p.setBrush(filled);
                p.drawRect(QRectF(4 + c * 6.5, 5 + r * 6, 5, 4.5));
            }
        }
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(12.5, 19.5), 2.6, 2.6);
    };
    icons["PNG_DESIGNER"] = [](QPainter& p) {
        Page(p, QRectF(4, 3, 19, 25));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xA9, 0xC8, 0xEE));
        p.drawRect(QRectF(7, 7, 9, 6));
        TextLines(p, 7, 17, 10, 2);
        Pencil(p, QPointF(15, 29), 19, kOrange);
    };
    icons["PNG_UNDO"] = [](QPainter& p) { CurvedArrow(p, false); };
    icons["PNG_REDO"] = [](QPainter& p) { CurvedArrow(p, true); };
    icons["PNG_XLSX"] = [](QPainter& p) {
        Grid(p, QRectF(9, 4, 20, 24), 5, 3, QColor(0xCF, 0xE8, 0xD6), kDarkGreen);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        // The green tile and its letter sit in front of the left part of the sheet.
        p.drawRoundedRect(QRectF(2, 8, 16, 16), 2, 2);
        Glyph(p, QRectF(2, 8, 16, 16), QStringLiteral("X"), Qt::white, 12);
    };
    icons["PNG_XLSXTEMPLATE"] = [](QPainter& p) {
        Grid(p, QRectF(4, 4, 24, 24), 5, 4, kGreen, QColor(0x8F, 0xB8, 0x9B));
        p.setPen(QPen(kDarkGreen, 1.4, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8.5, 14, 15, 9));
    };
    icons["PNG_XLSXIMPORT"] = [](QPainter& p) {
        Grid(p, QRectF(11, 4, 18, 24), 5, 3, QColor(0xCF, 0xE8, 0xD6), kDarkGreen);
        Arrow(p, QPointF(2, 16), QPointF(17, 16), kBlue, 3.4);
    };
    icons["PNG_STATS"] = [](QPainter& p) {
        const double heights[] = {10, 18, 13, 23};
        const QColor colours[] = {kGreen, kBlue, kOrange, kBlue};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            // Bars stand on the baseline at y = 28, so each top is 28 minus its height.
            p.drawRect(QRectF(5 + i * 6, 28 - heights[i], 4.5, heights[i]));
        }
        p.setPen(Outline(kGrey, 1.6));
        p.drawLine(QPointF(3, 3), QPointF(3, 28.5));
        p.drawLine(QPointF(3, 28.5), QPointF(29, 28.5));
    };
    icons["PNG_XLSXMAPPING"] = [](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(kGreen);
            p.drawRoundedRect(QRectF(2, 5 + i * 9, 9, 5), 1, 1);
            p.setBrush(kBlue);
            p.drawRoundedRect(QRectF(21, 5 + i * 9, 9, 5), 1, 1);
        }
        p.setPen(QPen(kGrey, 1.6));
        // Left box i joins the right box one row lower, and the last wraps to the top. The y
        // values are the box centres 5 + 9i + 2.5.
        p.drawLine(QPointF(11, 7.5), QPointF(21, 16.5));
        p.drawLine(QPointF(11, 16.5), QPointF(21, 25.5));
        p.drawLine(QPointF(11, 25.5), QPointF(21, 7.5));
    };
    icons["PNG_HELP"] = [](QPainter& p) {
        p.setPen(Outline(kDarkBlue));
        p.setBrush(kBlue);
        p.drawEllipse(QPointF(16, 16), 13, 13);
        Glyph(p, QRectF(3, 3, 26, 26), QStringLiteral("?"), Qt::white, 20);
    };
    icons["PNG_USERSETTINGS"] = [](QPainter& p) {
        const double knobs[] = {10, 21, 14};
        for (int i = 0; i < 3; ++i) {
            const double y = 7 + i * 9;
            p.setPen(QPen(kGrey, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, y), QPointF(28, y));
            p.setPen(Outline(kDarkBlue, 1.2));
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(knobs[i], y), 3.5, 3.5);
        }
    };
    icons["PNG_COPY"] = [](QPainter& p) {
        Page(p, QRectF(4, 3, 15, 20));
        Page(p, QRectF(12, 9, 15, 20), kBlue);
    };
    icons["PNG_CUT"] = [](QPainter& p) {
        // The blades cross above the rings, and each ring sits under the blade end on its side.
        p.setPen(QPen(kGrey, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 3), QPointF(20, 21));
        p.drawLine(QPointF(23, 3), QPointF(12, 21));
        p.setPen(Outline(kRed, 2.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(10, 24), 4.5, 4.5);
        p.drawEllipse(QPointF(22, 24), 4.5, 4.5);
    };
    icons["PNG_PASTE"] = [](QPainter& p) {
        p.setPen(Outline(QColor(0x8A, 0x5A, 0x22)));
        p.setBrush(QColor(0xC9, 0x8B, 0x52));
        p.drawRoundedRect(QRectF(4, 5, 19, 24), 2, 2);
        p.setBrush(kGrey);
        p.drawRoundedRect(QRectF(9, 2.5, 9, 5), 1.5, 1.5);
        // The page overlaps the board's lower right, over the clip's board.
        Page(p, QRectF(13, 12, 15, 18), kBlue);
    };
    icons["PNG_DUPLICATE"] = [](QPainter& p) {
        Page(p, QRectF(3, 3, 15, 20));
        Page(p, QRectF(10, 8, 15, 20));
        Badge(p, QPointF(24, 24), kGreen, true);
    };
    icons["PNG_DELETE"] = [](QPainter& p) {
        p.setPen(QPen(kRed, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(25, 25));
        p.drawLine(QPointF(25, 7), QPointF(7, 25));
    };
    // The two entries differ only in which square ends up drawn on top.
    icons["PNG_BRINGTOFRONT"] = [](QPainter& p) { StackedSquares(p, true); };
    icons["PNG_SENDTOBACK"] = [](QPainter& p) { StackedSquares(p, false); };
    return icons;
}

// ---- cursors: black shapes with a white outline ----

QPainterPath DoubleArrow(double length) {
    // The shape is centred on the origin along x, so Rotated() can turn it about its centre. Its
    // total length is length, heads are 6.5 deep and the shaft is 4 thick. For example, length 26
    // puts the tips at ±13 and the head bases at ±6.5.
    const double h = length / 2, head = 6.5, shaft = 2;
    QPainterPath path;
    path.moveTo(-h, 0);
    path.lineTo(-h + head, -head);
    path.lineTo(-h + head, -shaft);
    path.lineTo(h - head, -shaft);
    path.lineTo(h - head, -head);
    path.lineTo(h, 0);
    path.lineTo(h - head, head);
    path.lineTo(h - head, shaft);
    path.lineTo(-h + head, shaft);
    path.lineTo(-h + head, head);
    path.closeSubpath();
    return path;
}

// Rotation is applied to the path about the origin first, then the result is moved to centre, so
// the path must be built around 0,0.
QPainterPath Rotated(const QPainterPath& path, double degrees, QPointF centre) {
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    return t.map(path);
}

QPainterPath Pointer(QPointF tip, double scale = 1.0) {
    QPainterPath path;
    // Seven outline points of the arrow pointer relative to its tip, scaled and moved to tip.
    const QPointF pts[] = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {9.5, 19}, {6.5, 12}, {12, 12}};
    path.moveTo(tip + pts[0] * scale);
    for (int i = 1; i < 7; ++i) path.lineTo(tip + pts[i] * scale);
    path.closeSubpath();
    return path;
}

QPainterPath Hand(bool open) {
    QPainterPath hand;
    hand.addRoundedRect(QRectF(9, 14, 15, 13), 4, 4);
    if (open) {
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(9 + i * 3.8, 4 + (i % 3 == 0 ? 3 : 0), 3.4, 14), 1.7, 1.7);
        QPainterPath thumb;
        thumb.addRoundedRect(QRectF(0, 0, 3.4, 10), 1.7, 1.7);
        // The thumb is moved so its bottom middle sits on the origin, then turned 50 degrees
        // toward the left about 10,21.
        hand.addPath(Rotated(thumb.translated(-1.7, -10), -50, QPointF(10, 21)));
    } else {
        for (int i = 0; i < 4; ++i) hand.addRoundedRect(QRectF(9 + i * 3.8, 10, 3.4, 7), 1.7, 1.7);
    }
    // simplified() merges the overlapping palm and fingers into one outline, so odd-even filling
    // later does not turn the overlaps into holes.
    return hand.simplified();
}

QPainterPath Lens(bool plus) {
    QPainterPath lens;
    lens.addEllipse(QPointF(12, 12), 8, 8);
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 5.8, 5.8);
    // The handle is built from the origin outward and turned 45 degrees about 17,17, so it runs
    // down and right from the ring's edge.
    QPainterPath handle = Rotated(QPainterPath([] {
                                      QPainterPath h;
                                      h.addRoundedRect(QRectF(0, -2.2, 11, 4.4), 2, 2);
                                      return h;
                                  }()),
                                  45, QPointF(17, 17));
    QPainterPath sign;
    sign.addRect(QRectF(8.5, 11, 7, 2));
    if (plus) {
        QPainterPath bar;
        bar.addRect(QRectF(11, 8.5, 2, 7));
        sign = sign.united(bar);
    }
    // A 2.2 px ring (8 minus 5.8), joined with the handle and the minus sign, and with the plus
    // bar when plus is set.
    return lens.subtracted(hole).united(handle).united(sign);
}

QPainterPath FourWay(QPointF c, double length) {
    // The horizontal arrow is moved to c and the vertical one is turned about c, so both cross at
    // the same centre.
    return DoubleArrow(length).translated(c).united(Rotated(DoubleArrow(length), 90, c));
}

// Keys must equal the names from ScreenCursorResources(). main() reports any resource whose name
// has no shape here.
std::map<QString, QPainterPath> CursorShapes() {
    const QPointF c(16, 16);
    std::map<QString, QPainterPath> shapes;
    shapes["CURSOR_TOPLEFT_BOTTOMRIGHT"] = Rotated(DoubleArrow(24), 45, c);
    shapes["CURSOR_BOTTOMLEFT_TOPRIGHT"] = Rotated(DoubleArrow(24), -45, c);
    shapes["CURSOR_HORIZONTAL"] = DoubleArrow(26).translated(c);
    shapes["CURSOR_VERTICAL"] = Rotated(DoubleArrow(26), 90, c);
    shapes["CURSOR_MOVE"] = FourWay(c, 26);
    shapes["CURSOR_SELECT"] = Pointer(QPointF(4, 2));
    shapes["CURSOR_ZOOM_IN"] = Lens(true);
    shapes["CURSOR_ZOOM_OUT"] = Lens(false);
    shapes["CURSOR_HAND_OPEN"] = Hand(true);
    shapes["CURSOR_HAND_CATCH"] = Hand(false);
    QPainterPath box;
    box.addRect(QRectF(15, 20, 12, 9));
    QPainterPath inner;
    inner.addRect(QRectF(16.5, 21.5, 9, 6));
    // The pointer with a 1.5 px box outline (12 x 9 minus 9 x 6) near its lower right.
    shapes["CURSOR_DRAG_OBJECT"] = Pointer(QPointF(4, 2)).united(box.subtracted(inner));
    QPainterPath card;
    card.addRect(QRectF(11, 11, 10, 10));
    // The arrows are cut away under the 10 px centre card. The card's 1.5 px frame, the card minus
    // a 7 px hole, is then added back, so the frame does not merge with the arrows.
    shapes["CURSOR_DRAG"] = FourWay(c, 28).subtracted(card).united(card.subtracted([] {
        QPainterPath hole;
        hole.addRect(QRectF(12.5, 12.5, 7, 7));
        return hole;
    }()));
    return shapes;
}

QImage Canvas() {
    // A transparent 32 x 32 ARGB canvas, so everything not painted stays see-through in the PNG.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Failures are reported on stderr and returned, so main() can keep writing the rest and still exit
// with 1.
bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen is the default so the tool runs without a display. A platform already set by the
    // caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application is created before argc is checked because QGuiApplication removes the Qt
    // options it knows from argc and argv. Only the resources folder should then remain.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane-icons <resources folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Both output folders are created if missing. A failure here shows up later as failed saves.
    QDir().mkpath(root + "/icons");
    QDir().mkpath(root + "/cursors");
    bool ok = true;
    for (const auto& [name, paint] : IconPainters()) {
        QImage image = Canvas();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter);
        painter.end();
        // Save() is called before the && so every icon is still written after an earlier failure.
        ok = Save(image, root + "/icons/" + name + ".png") && ok;
    }
    const auto shapes = CursorShapes();
    // The list of cursors to write comes from the program's own resource table, not from
    // CursorShapes(). Shapes with no resource entry are never written.
    for (const korvane::TScreenCursorResource& resource : korvane::ScreenCursorResources()) {
        const auto shape = shapes.find(QString::fromLatin1(resource.Name));
        if (shape == shapes.end()) {
            std::fprintf(stderr, "no picture for %s\n", resource.Name);
            ok = false;
            continue;
        }
        QImage image = Canvas();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path = shape->second.simplified();
        path.setFillRule(Qt::OddEvenFill);  // simplified: no overlaps, holes stay holes
        // The outline goes first so that it widens the shape instead of eating into it.
        painter.strokePath(path, QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, Qt::black);
        painter.end();
        ok = Save(image, root + "/cursors/" + resource.Name + ".png") && ok;
    }
    // IconPainters() is rebuilt only to count its entries for the summary line.
    std::printf("%zu icons, %zu cursors written to %s\n", IconPainters().size(),
                korvane::ScreenCursorResources().size(), qPrintable(root));
    // The exit code is 1 when any file could not be written or any cursor had no picture, and 0
    // otherwise.
    return ok ? 0 : 1;
}
