/*
 * Keeps a table of 15 cursors indexed by number: 1-12 from resource PNGs or matching platform
 * shapes, 13 the wait cursor, 14 drawn here. The current number lives in a function-local static,
 * and SetScreenCursor uses it to keep at most one entry of this code on Qt's override cursor
 * stack. TScreenCursorScope builds on the previous number that SetScreenCursor returns, so scopes
 * must end in reverse order.
 */
#include "platform/widgets/ScreenCursors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <array>
#include <cmath>
#include <numbers>

namespace korvane {

namespace {

// The table index is the cursor number.
constexpr int kCursorCount = 15;  // 0 (arrow) to 14

// Each Id is both the table index and the index into kFallbackShapes; hot spots are in picture
// pixels.
constexpr std::array<TScreenCursorResource, 12> kResources = {{
    {1, "CURSOR_TOPLEFT_BOTTOMRIGHT", {16, 16}},
    {2, "CURSOR_BOTTOMLEFT_TOPRIGHT", {16, 16}},
    {3, "CURSOR_HORIZONTAL", {16, 16}},
    {4, "CURSOR_VERTICAL", {16, 16}},
    {5, "CURSOR_MOVE", {16, 16}},
    {6, "CURSOR_SELECT", {4, 2}},
    {7, "CURSOR_ZOOM_IN", {12, 12}},
    {8, "CURSOR_ZOOM_OUT", {12, 12}},
    {9, "CURSOR_HAND_OPEN", {16, 16}},
    {10, "CURSOR_HAND_CATCH", {16, 16}},
    {11, "CURSOR_DRAG_OBJECT", {4, 2}},
    {12, "CURSOR_DRAG", {16, 16}},
}};

// Used when a picture is missing from the resources.
constexpr std::array<Qt::CursorShape, 13> kFallbackShapes = {
    Qt::ArrowCursor,   Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,  Qt::SizeHorCursor,
    Qt::SizeVerCursor, Qt::SizeAllCursor,   Qt::ArrowCursor,      Qt::CrossCursor,
    Qt::CrossCursor,   Qt::OpenHandCursor,  Qt::ClosedHandCursor, Qt::DragMoveCursor,
    Qt::DragMoveCursor};

std::array<QCursor, kCursorCount>& CursorTable() {
    static std::array<QCursor, kCursorCount> table;
    return table;
}

// crDefault means no override cursor is pushed.
int& CurrentId() {
    static int id = crDefault;
    return id;
}

// The colour picture and the mask of the rotate cursor, as two images that are
// combined at the end: mask white = transparent, black = opaque.
struct TCursorBitmaps {
    QImage Colour{32, 32, QImage::Format_RGB32};
    QImage Mask{32, 32, QImage::Format_RGB32};
    TCursorBitmaps() {
        Colour.fill(Qt::black);
        Mask.fill(Qt::white);
    }
    void Put(int x, int y, QRgb colour) {
        // Points outside 32 x 32 are dropped; a drawn pixel turns black, that is opaque, in the
        // mask.
        if (x < 0 || y < 0 || x > 31 || y > 31) return;
        Colour.setPixel(x, y, colour);
        Mask.setPixel(x, y, qRgb(0, 0, 0));
    }
    // The same polygon goes into both images: the colour into Colour, black into Mask so it shows.
    void Triangle(const QPolygon& points, const QColor& colour) {
        for (QImage* image : {&Colour, &Mask}) {
            QPainter painter(image);
            const QColor c = image == &Colour ? colour : QColor(Qt::black);
            painter.setPen(c);
            painter.setBrush(c);
            painter.drawPolygon(points);
        }
    }
};

// Paints pixels whose distance from (16, 16) lies in [innerRadius, outerRadius] and whose angle
// lies in [-90, 180) degrees. With y growing down, (16, 6) has angle -90 and is painted, while
// (10, 10) has -135 and is skipped, so the upper-left quarter stays open.
void RingPass(TCursorBitmaps& bitmaps, double innerRadius, double outerRadius, QRgb colour) {
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 16;
            const double r = std::sqrt(double(dx * dx + dy * dy));
            const double a = std::atan2(double(dy), double(dx)) * 180.0 / std::numbers::pi;
            if (a >= -90.0 && a < 180.0 && r >= innerRadius && r <= outerRadius) {
                bitmaps.Put(x, y, colour);
            }
        }
    }
}

}  // namespace

std::span<const TScreenCursorResource> ScreenCursorResources() {
    return kResources;
}

QString ScreenCursorResourcePath(const char* name) {
    return QStringLiteral(":/cursors/") + QString::fromLatin1(name);
}

QImage CreateRotateCursor() {
    TCursorBitmaps bitmaps;
    // The black ring inside the wider white one leaves a white edge on both sides, so the arc
    // shows on dark and light backgrounds alike.
    RingPass(bitmaps, 7.0, 13.0, qRgb(255, 255, 255));
    RingPass(bitmaps, 9.0, 11.0, qRgb(0, 0, 0));
    // The arrowhead sits at the top, where the arc starts at -90 degrees: white outline first,
    // then a smaller black fill.
    bitmaps.Triangle(QPolygon({QPoint(16, 2), QPoint(24, 11), QPoint(8, 11)}), Qt::white);
    bitmaps.Triangle(QPolygon({QPoint(16, 4), QPoint(22, 10), QPoint(10, 10)}), Qt::black);
    QImage cursor(32, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Mask black (red below 128) gives the colour with full alpha; anything else becomes
            // fully transparent.
            const bool opaque = qRed(bitmaps.Mask.pixel(x, y)) < 128;
            cursor.setPixel(x, y, opaque ? (bitmaps.Colour.pixel(x, y) | 0xFF000000u) : 0u);
        }
    }
    return cursor;
}

void LoadScreenCursors() {
    auto& table = CursorTable();
    table[crDefault] = QCursor(Qt::ArrowCursor);
    for (const TScreenCursorResource& resource : kResources) {
        const QPixmap picture(ScreenCursorResourcePath(resource.Name));
        // A missing picture falls back to the shape at the same index; kFallbackShapes has 13
        // entries, enough for ids up to 12.
        table[resource.Id] = picture.isNull()
                                 ? QCursor(kFallbackShapes[resource.Id])
                                 : QCursor(picture, resource.HotSpot.x(), resource.HotSpot.y());
    }
    table[crWait] = QCursor(Qt::WaitCursor);
    // The hot spot is the ring's centre.
    table[14] = QCursor(QPixmap::fromImage(CreateRotateCursor()), 16, 16);
}

QCursor ScreenCursor(int id) {
    // 0, negative and out-of-range numbers give the arrow without a table lookup; other entries
    // hold their cursor only after LoadScreenCursors.
    if (id <= crDefault || id >= kCursorCount) return QCursor(Qt::ArrowCursor);
    return CursorTable()[id];
}

int SetScreenCursor(int id) {
    const int previous = CurrentId();
    // An unchanged number does nothing, so a nested scope with the same cursor pushes nothing.
    if (id == previous) return previous;
    // Push when leaving 0, change between non-zero numbers, pop on returning to 0: 0 to 13 pushes,
    // 13 to 5 changes, 5 to 0 restores.
    if (id == crDefault) {
        QGuiApplication::restoreOverrideCursor();
    } else if (previous == crDefault) {
        QGuiApplication::setOverrideCursor(ScreenCursor(id));
    } else {
        QGuiApplication::changeOverrideCursor(ScreenCursor(id));
    }
    CurrentId() = id;
    return previous;
}

int CurrentScreenCursor() {
    return CurrentId();
}

TScreenCursorScope::TScreenCursorScope(int id) : fPrevious(SetScreenCursor(id)) {}

// Scopes 0 to 13 then 13 to 14: the inner destructor changes back to 13, the outer restores to 0.
TScreenCursorScope::~TScreenCursorScope() {
    SetScreenCursor(fPrevious);
}

}  // namespace korvane
