/*
 * Draws the print-layout elements (text frames, pictures, shapes, schedule placeholders and the
 * page) onto a TKorvaneCanvas. Each element's Draw hands a DrawContent lambda to DrawElement,
 * which skips invisible or empty elements and passes the lambda to DrawRotated. An unturned
 * element is drawn straight into its bounds at scale 1. A turned one is drawn at scale 2 into a
 * transparent double-size image, which is then stretched back into the bounds under a rotation
 * about their centre. Picture elements build their decoded image lazily: the header is read once,
 * a centred picture is decoded only around the part the page shows, and decode errors are stored
 * and rethrown only when the caller asks.
 */
#include "document/KorvaneReportDraw.h"

#include <QByteArrayView>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/KorvanePictureDecode.h"

namespace korvane {

namespace {

constexpr TColor kPicturePlaceholderFill = 0xF0E5D8;
constexpr TColor kSchedulePlaceholderFill = 0xF8F4ED;
constexpr TColor kSchedulePlaceholderInk = 0x808080;
// Lower bound for the font size LayoutText starts from and shrinks to.
constexpr std::int32_t kMinFontSize = 4;

// Room around the double-size content for the outer half of a border drawn across the
// element's edge (borders of up to 20 pixels, doubled), so that the turned element shows
// the whole border, as the page prints it.
constexpr std::int32_t kDoubleSizeRoom = 22;

// Returns a null image when the image cannot be made, and callers then draw nothing. Example: r of
// 100x40 gives a 244x124 image, with the content in the 200x80 box at (22,22).
QImage DrawDoubleSize(const TRect& r, const TDrawProc& drawProc) {
    const std::int32_t room = kDoubleSizeRoom;
    QImage picture(2 * r.Width() + 2 * room, 2 * r.Height() + 2 * room,
                   QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) return picture;
    // A transparent ground: what the content leaves unpainted shows the page, and what
    // it paints keeps its own colour, as the printed page has it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    TKorvaneCanvas canvas(painter);
    // The content gets the doubled box inside the room, with scale 2 so its widths and radii
    // double too.
    drawProc(canvas, TRect{room, room, room + 2 * r.Width(), room + 2 * r.Height()}, 2);
    painter.end();
    return picture;
}

// The element's own draw: nothing for an invisible or empty element.
void DrawElement(const TKorvane_GraphicItem& item, TKorvaneCanvas& canvas,
                 const TDrawProc& content) {
    if (!item.Visible() || item.Bounds().IsEmpty()) return;
    DrawRotated(canvas, item.Bounds(), item.DrawnRotation(), content);
}

QByteArrayView BytesOf(const std::vector<std::uint8_t>& data) {
    return QByteArrayView(reinterpret_cast<const char*>(data.data()),
                          static_cast<qsizetype>(data.size()));
}

TPictureCodec CodecOf(TReportImageFormat format) {
    return format == rifJpeg ? pcJpeg : format == rifBmp ? pcBmp : pcPng;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Rotation

bool ApplyRotationTransform(TKorvaneCanvas& canvas, const TRect& r, std::int32_t angle,
                            QTransform& saved) {
    if (angle == 0) return false;
    saved = canvas.WorldTransform();
    const double theta = angle * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Summed in 64 bits: bounds read from a file may lie near the 32-bit limits.
    const double cx = (static_cast<std::int64_t>(r.Left) + r.Right) * 0.5;
    const double cy = (static_cast<std::int64_t>(r.Top) + r.Bottom) * 0.5;
    // Translation that keeps the centre fixed. Example: 90 degrees (c 0, s 1) about (50,20) gives
    // dx 70 and dy -30, and (50,20) maps to 0-20+70=50, 50+0-30=20.
    const double dx = cx * (1 - c) + cy * s;
    const double dy = cy * (1 - c) - cx * s;
    // Each coefficient is rounded through float, so the matrix holds single-precision values.
    const auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    // Qt maps row vectors, so the left factor is applied first.
    const QTransform rotation(single(c), single(s), single(-s), single(c), single(dx), single(dy));
    canvas.SetWorldTransform(rotation * saved);
    return true;
}

void DrawRotated(TKorvaneCanvas& canvas, const TRect& r, std::int32_t angle,
                 const TDrawProc& drawProc) {
    // A missing procedure or an empty box draws nothing, even when turned.
    if (!drawProc || r.IsEmpty()) return;
    if (angle == 0) {
        drawProc(canvas, r, 1);
        return;
    }
    QImage picture = DrawDoubleSize(r, drawProc);
    if (picture.isNull()) return;
    const TWorldTransformScope restore(canvas);
    QTransform saved;
    ApplyRotationTransform(canvas, r, angle, saved);
    canvas.SetStretchMode(smHalftone);
    // The picture is 2*(w+22) wide, so drawing it over r grown by 11 on each side halves it
    // exactly and puts the content back on r. Example: r 100 wide, picture 244, drawn over 122
    // pixels.
    canvas.StretchDraw(r.Inflated(kDoubleSizeRoom / 2, kDoubleSizeRoom / 2), picture);
}

// ---------------------------------------------------------------------------------
// Text element

std::array<TPoint, 36> ConcavePolygonPoints(const TRect& b, std::int32_t r) {
    // A corner of b and the angle its quarter arc starts at, in degrees.
    struct TCorner {
        std::int32_t X, Y;
        double StartDegrees;
    };
    const TCorner corners[] = {{b.Left, b.Top, 90},
                               {b.Right, b.Top, 180},
                               {b.Right, b.Bottom, 270},
                               {b.Left, b.Bottom, 360}};
    std::array<TPoint, 36> points;
    std::size_t n = 0;
    // Four corners with nine steps each (0 to 8 inclusive) give the 36 points. Each arc runs 90
    // degrees down in 11.25-degree steps. At the top-left corner it goes from (Left, Top+r) to
    // (Left+r, Top), bending into the rectangle.
    for (const TCorner& corner : corners) {
        for (int step = 0; step <= 8; ++step) {
            const double a = (corner.StartDegrees - step * 90.0 / 8) * std::numbers::pi / 180.0;
            points[n++] = TPoint{corner.X + RoundHalfEven(r * std::cos(a)),
                                 corner.Y + RoundHalfEven(r * std::sin(a))};
        }
    }
    return points;
}

void DrawFrameOutline(TKorvaneCanvas& canvas, const TRect& b, TReportShapeKind kind,
                      std::int32_t r) {
    // Negative radii become 0 and large ones are cut to half the shorter side. Example: 60x40 with
    // r 30 gives r 20.
    r = std::clamp(r, 0, std::min(b.Width(), b.Height()) / 2);
    if (kind == rskRoundRect) {
        // RoundRect takes the corner ellipse's size, so twice the radius.
        canvas.RoundRect(b, 2 * r, 2 * r);
    } else if (kind == rskConcaveRect && r > 0) {
        canvas.Polygon(ConcavePolygonPoints(b, r));
    } else {
        canvas.Rectangle(b);
    }
}

// Sets the canvas font as a side effect, and DrawContent's DrawText then draws with it, so this
// must run before the text is drawn.
TTextLayout TKorvane_TextElement::LayoutText(TKorvaneCanvas& canvas, const TRect& b) const {
    TTextLayout layout;
    const std::int32_t pct = std::clamp(fFontPercent, 1, 100);
    const std::int32_t h = std::max(b.Height(), 4);
    // Example: height 40 at 50 percent gives a band of 20, a starting font size of 13 and a text
    // height limit of 19.
    layout.Band = std::max(RoundHalfEven(h * pct / 100.0), 4);

    TCanvasFont& font = canvas.Font();
    font.Name = fFontName;
    font.Style = fFontStyle;
    font.Color = fFontColor;
    font.Size = std::max(RoundHalfEven(layout.Band * 0.65), kMinFontSize);
    const std::int32_t maxHeight = RoundHalfEven(layout.Band * 0.95);
    // Shrinks one point at a time until the sample text fits 95 percent of the band or the minimum
    // size is reached.
    while (canvas.TextHeight(QStringLiteral("Mg")) > maxHeight && font.Size > kMinFontSize) {
        --font.Size;
    }
    layout.Font = font;

    layout.Flags = dtNoPrefix | (fWordWrap ? dtWordBreak : dtSingleLine | dtVCenter);
    if (fHAlignment == rhaCenter) layout.Flags |= dtCenter;
    if (fHAlignment == rhaRight) layout.Flags |= dtRight;

    TRect t = b;
    if (fWordWrap) {
        const std::int32_t m = canvas.MeasureText(b, fText, layout.Flags).Height();
        // A wrapped block shorter than b is centred by hand, since dtVCenter is only set for
        // single lines. Example: b.Top 0, height 40, measured 16 gives a text box from 12 to 28. A
        // block as tall as b or taller keeps b.
        if (m > 0 && m < b.Height()) {
            t.Top = b.Top + (b.Height() - m) / 2;
            t.Bottom = t.Top + m;
        }
    }
    // Offsets are percentages of the box. The horizontal one applies only to left or right
    // alignment, so centred text ignores fOffsetX. Example: width 200 at 5 percent moves the text
    // 10 pixels.
    const std::int32_t dx = RoundHalfEven(b.Width() * fOffsetX / 100.0);
    if (fHAlignment == rhaLeft) t.Left += dx;
    if (fHAlignment == rhaRight) t.Right -= dx;
    const std::int32_t dy = RoundHalfEven(b.Height() * fOffsetY / 100.0);
    t.Top += dy;
    t.Bottom += dy;
    layout.TextRect = t;
    return layout;
}

void TKorvane_TextElement::DrawFrame(TKorvaneCanvas& canvas, const TRect& b,
                                     std::int32_t scale) const {
    canvas.Brush() = TCanvasBrush{fBackgroundColor, fTransparent ? bsClear : bsSolid};
    // A width of 0 or less means no border line; a positive width is scaled for the double-size
    // picture.
    canvas.Pen() = fBorderWidth <= 0 ? TCanvasPen{fBorderColor, 1, psClear}
                                     : TCanvasPen{fBorderColor, fBorderWidth * scale, psSolid};
    DrawFrameOutline(canvas, b, fShapeKind, std::max(fCornerRadius, 0) * scale);
    // The pen style is set back to solid after a cleared pen, for whatever draws next on this
    // canvas.
    canvas.Pen().Style = psSolid;
}

void TKorvane_TextElement::DrawContent(TKorvaneCanvas& canvas, const TRect& b,
                                       std::int32_t scale) const {
    const TTextLayout layout = LayoutText(canvas, b);
    // The frame is drawn only when there is a background or a border to show.
    if (!fTransparent || fBorderWidth > 0) DrawFrame(canvas, b, scale);
    // A clear brush keeps the text from painting a background over the frame.
    canvas.Brush().Style = bsClear;
    canvas.DrawText(layout.TextRect, fText, layout.Flags);
}

void TKorvane_TextElement::Draw(TKorvaneCanvas& canvas) {
    DrawElement(*this, canvas, [this](TKorvaneCanvas& c, const TRect& b, std::int32_t scale) {
        DrawContent(c, b, scale);
    });
}

// ---------------------------------------------------------------------------------
// Image element

TRect PictureDestRect(const TRect& b, std::int32_t pw, std::int32_t ph, TReportImageFit fit,
                      std::int32_t scale) {
    const std::int32_t w = b.Width();
    const std::int32_t h = b.Height();
    switch (fit) {
        case rifProportional: {
            // A picture with no size has nowhere to go.
            if (pw <= 0 || ph <= 0) return TRect{};
            // Example: b 200x100 and a 400x100 picture give k = 0.5, a 200x50 box moved down by
            // 25.
            const float k = static_cast<float>(std::min(double(w) / pw, double(h) / ph));
            const std::int32_t dw = RoundHalfEven(pw * static_cast<double>(k));
            const std::int32_t dh = RoundHalfEven(ph * static_cast<double>(k));
            return TRect::FromSize(b.Left + (w - dw) / 2, b.Top + (h - dh) / 2, dw, dh);
        }
        case rifCenter: {
            // The box can be larger than b, giving negative offsets. Example: b 100 wide with a
            // picture 160 wide starts 30 pixels left of b.
            const std::int32_t sw = pw * scale;
            const std::int32_t sh = ph * scale;
            return TRect::FromSize(b.Left + (w - sw) / 2, b.Top + (h - sh) / 2, sw, sh);
        }
        // A stretched picture fills b.
        case rifStretch:
            break;
    }
    return b;
}

QSize PrintPictureSize(QSize picture, const TRect& dest) {
    const auto most = [](std::int32_t pixels) {
        // Example: dest 96 pixels wide allows ceil(96*300/96) = 300 pixels, so a picture 1200 wide
        // is cut to 300 and one 200 wide stays 200. Each side keeps at least 1.
        return static_cast<int>(std::ceil(pixels * kMaxPrintDpi / 96.0));
    };
    return QSize(std::min(picture.width(), std::max(1, most(dest.Width()))),
                 std::min(picture.height(), std::max(1, most(dest.Height()))));
}

TRect PageInElement(const TRect& page, const TRect& bounds, std::int32_t rotation) {
    if (rotation == 0) return page;
    const QPointF centre((static_cast<double>(bounds.Left) + bounds.Right) * 0.5,
                         (static_cast<double>(bounds.Top) + bounds.Bottom) * 0.5);
    QTransform back;
    back.translate(centre.x(), centre.y());
    // Turns back by the element's angle about the same centre. mapRect gives the bounding box of
    // the turned page, and toAlignedRect rounds it outwards.
    back.rotate(-rotation);
    back.translate(-centre.x(), -centre.y());
    return FromQRect(back.mapRect(QRectF(ToQRect(page))).toAlignedRect());
}

namespace {

// Room decoded around the shown part of a centred picture, a quarter of the part on
// each side, so that moving the element a little does not decode it again.
QRect WithRoom(const QRect& part, const QSize& picture) {
    // Example: an 80x40 part grows by 20 and 10 on each side, then is clipped to the picture.
    const int dx = part.width() / 4;
    const int dy = part.height() / 4;
    return part.adjusted(-dx, -dy, dx, dy).intersected(QRect(QPoint(0, 0), picture));
}

}  // namespace

// In picture pixels: the whole picture unless it is centred and a visible box is given.
QRect TKorvane_ImageElement::ShownPart(const TRect& visible) const {
    const QRect whole(QPoint(0, 0), fPictureSize);
    if (fFitMode != rifCenter || visible.IsEmpty()) return whole;
    const TRect d = PictureDestRect(Bounds(), fPictureSize.width(), fPictureSize.height(),
                                    rifCenter, 1);
    // The box is worked out at scale 1 in page pixels. Example: bounds 0 to 100 and a picture 160
    // wide give d from -30. A page covering 0 to 100 then becomes picture pixels 30 to 130.
    const QRect shown = ToQRect(d).intersected(ToQRect(visible));
    // Nothing of it is on the page: one pixel stands for it.
    if (shown.isEmpty()) return QRect(0, 0, 1, 1);
    return shown.translated(-d.Left, -d.Top);
}

QSize TKorvane_ImageElement::DecodeSize(const QRect& part) const {
    // A centred picture is drawn at its own pixels.
    if (fFitMode == rifCenter) return part.size();
    const TRect dest = PictureDestRect(Bounds(), fPictureSize.width(), fPictureSize.height(),
                                       fFitMode, 1);
    // Other fits get the whole picture as part, cut to print resolution. An empty box decodes a
    // single pixel.
    return dest.IsEmpty() ? QSize(1, 1) : PrintPictureSize(part.size(), dest);
}

// The cache serves only when it covers the part and has enough resolution for it.
bool TKorvane_ImageElement::CacheHolds(const QRect& part) const {
    if (!fCachedBitmap || fCachedBitmap->isNull() || !fCachedPart.contains(part)) return false;
    // Pixels of the cached picture per pixel of the picture, against those needed.
    const QSize wanted = DecodeSize(part);
    const double haveX = static_cast<double>(fCachedBitmap->width()) / fCachedPart.width();
    const double haveY = static_cast<double>(fCachedBitmap->height()) / fCachedPart.height();
    // Example: a cached part 400 wide decoded 200 wide gives 0.5. For a part 400 wide that needs
    // 300 pixels, 200.5 < 300, so it is decoded again. The 0.5 absorbs rounding.
    return haveX * part.width() + 0.5 >= wanted.width() &&
           haveY * part.height() + 0.5 >= wanted.height();
}

// Const, but it fills fPictureSize and the failure fields. Once the size is known it returns at
// once; after a failure it returns false without reading again.
bool TKorvane_ImageElement::ReadHeader() const {
    if (fImageData.empty() || fImageFormat == rifNone || fDecodeFailed) return false;
    if (!fPictureSize.isEmpty()) return true;
    try {
        fPictureSize = CheckPicture(BytesOf(fImageData), CodecOf(fImageFormat));
        return true;
    } catch (const EInvalidGraphic&) {
        // Remembered, so that a repaint does not read the same bytes again.
        fDecodeFailed = true;
        fDecodeError = std::current_exception();
    }
    return false;
}

void TKorvane_ImageElement::RebuildCache(const TRect& visible) const {
    if (fImageData.empty()) {
        // With no bytes there is no cache, so DrawContent draws the placeholder.
        fCachedBitmap.reset();
        return;
    }
    if (fImageFormat == rifNone) {
        // No format gives a null image rather than no image: no placeholder is drawn, and Picture
        // returns nullptr.
        if (!fCachedBitmap) fCachedBitmap = std::make_unique<QImage>();
        return;
    }
    if (!ReadHeader()) return;
    const QRect shown = ShownPart(visible);
    // Recorded even when the cache is reused, since DrawContent cuts the drawn part from it.
    fShownPart = shown;
    if (CacheHolds(shown)) return;
    const QRect whole(QPoint(0, 0), fPictureSize);
    // The whole picture is decoded whole; a part gets room around it.
    const QRect part = shown == whole ? whole : WithRoom(shown, fPictureSize);
    // The old picture goes first: the two are never held at once.
    fCachedBitmap.reset();
    fCachedPart = QRect();
    try {
        // ReadHeader has checked the bytes.
        fCachedBitmap = std::make_unique<QImage>(DecodeCheckedPicture(
            BytesOf(fImageData), CodecOf(fImageFormat), DecodeSize(part),
            part == whole ? QRect() : part));
        // Set only on success. After a failure the cache stays empty, and the placeholder is
        // drawn.
        fCachedPart = part;
    } catch (const EInvalidGraphic&) {
        fDecodeFailed = true;
        fDecodeError = std::current_exception();
    }
}

// May decode. The pointer stays valid only until a later rebuild replaces the cache.
const QImage* TKorvane_ImageElement::Picture(const TRect& visible) const {
    RebuildCache(visible);
    return fCachedBitmap && !fCachedBitmap->isNull() ? fCachedBitmap.get() : nullptr;
}

QSize TKorvane_ImageElement::PictureSize() const {
    return ReadHeader() ? fPictureSize : QSize();
}

// A centred picture larger than its bounds spills past them, so the union is returned. Example:
// bounds 0 to 100 and a picture 160 wide give -30 to 130.
TRect TKorvane_ImageElement::DrawnBounds() const {
    const TRect& b = Bounds();
    if (fFitMode != rifCenter) return b;
    const QSize size = PictureSize();
    if (size.isEmpty()) return b;
    const TRect d = PictureDestRect(b, size.width(), size.height(), fFitMode, 1);
    return TRect{std::min(b.Left, d.Left), std::min(b.Top, d.Top), std::max(b.Right, d.Right),
                 std::max(b.Bottom, d.Bottom)};
}

namespace {

// Where a part of a picture drawn at its own pixels (times scale) in d goes.
TRect PartRect(const TRect& d, const QRect& part, std::int32_t scale) {
    return TRect::FromSize(d.Left + part.left() * scale, d.Top + part.top() * scale,
                           part.width() * scale, part.height() * scale);
}

}  // namespace

bool TKorvane_ImageElement::DecodedInPart() const {
    // A part other than the whole picture only comes from a centred picture, because other fits
    // ask for the whole.
    return fCachedPart.isValid() && !fPictureSize.isEmpty() &&
           fCachedPart != QRect(QPoint(0, 0), fPictureSize);
}

TRect TKorvane_ImageElement::DecodedPictureRect(const TRect& b, std::int32_t scale) const {
    const TRect d =
        PictureDestRect(b, fPictureSize.width(), fPictureSize.height(), fFitMode, scale);
    // Only a centred picture is decoded in part, at its own pixels.
    return DecodedInPart() ? PartRect(d, fCachedPart, scale) : d;
}

void TKorvane_ImageElement::DrawContent(TKorvaneCanvas& canvas, const TRect& b,
                                        std::int32_t scale) const {
    // No cache at all: a placeholder rectangle with a border as wide as scale.
    if (!fCachedBitmap) {
        canvas.Brush() = TCanvasBrush{kPicturePlaceholderFill, bsSolid};
        canvas.Pen() = TCanvasPen{clGrayText, scale, psSolid};
        canvas.Rectangle(b);
        return;
    }
    // A whole picture, or a null one, is stretched into its fitted box.
    if (!DecodedInPart() || fCachedBitmap->isNull()) {
        canvas.StretchDraw(DecodedPictureRect(b, scale), *fCachedBitmap);
        return;
    }
    // A part of a centred picture, decoded at its own pixels with room around what the
    // page shows: only the page's part is drawn, read in place from the cached picture.
    const QRect shown = fShownPart.intersected(fCachedPart);
    if (shown.isEmpty()) return;
    const QRect at = shown.translated(-fCachedPart.topLeft());
    const QImage& cached = *fCachedBitmap;
    // The view references the cached image's pixels without copying them. Example: a cached part
    // at (20,10) and a shown part at (30,15) read from (10,5).
    const QImage view(cached.constBits() + at.y() * cached.bytesPerLine() + at.x() * 4,
                      at.width(), at.height(), cached.bytesPerLine(), cached.format());
    const TRect d =
        PictureDestRect(b, fPictureSize.width(), fPictureSize.height(), fFitMode, scale);
    // PartRect puts the piece where it lies within the full centred picture.
    canvas.StretchDraw(PartRect(d, shown, scale), view);
}

void TKorvane_ImageElement::DrawPicture(TKorvaneCanvas& canvas, bool raiseOnDecodeFailure,
                                        const TRect& page) {
    if (!Visible()) return;
    // An empty page decodes the whole picture. Otherwise the page is brought into the element's
    // upright frame, so a turned element picks the part it really shows.
    RebuildCache(page.IsEmpty() ? page : PageInElement(page, Bounds(), DrawnRotation()));
    // Draw raises the stored error; a preview goes on and draws what the cache holds.
    if (fDecodeFailed && raiseOnDecodeFailure) std::rethrow_exception(fDecodeError);
    DrawElement(*this, canvas, [this](TKorvaneCanvas& c, const TRect& b, std::int32_t scale) {
        DrawContent(c, b, scale);
    });
}

void TKorvane_ImageElement::Draw(TKorvaneCanvas& canvas) {
    DrawPicture(canvas, true, TRect());
}

void TKorvane_ImageElement::DrawPreview(TKorvaneCanvas& canvas, const TRect& page) {
    DrawPicture(canvas, false, page);
}

// ---------------------------------------------------------------------------------
// Shape element

void TKorvane_ShapeElement::DrawContent(TKorvaneCanvas& canvas, const TRect& b,
                                        std::int32_t scale) const {
    canvas.Brush() = TCanvasBrush{fFillColor, fFilled ? bsSolid : bsClear};
    // A width of 0 is the thinnest line; in the double-size picture that is 2 pixels.
    const std::int32_t width = scale > 1 ? std::max(fBorderWidth, 1) * scale : fBorderWidth;
    canvas.Pen() = TCanvasPen{fBorderColor, width, fBorderWidth < 0 ? psClear : psSolid};
    switch (fShapeKind) {
        case rskRect:
            canvas.Rectangle(b);
            break;
        case rskLine:
            // The line runs corner to corner, from top-left to bottom-right.
            canvas.Line(b.TopLeft(), b.BottomRight());
            break;
        case rskEllipse:
            canvas.Ellipse(b);
            break;
        case rskRoundRect:
        case rskConcaveRect:
            // A shape keeps no radius of its own; it takes a new text frame's.
            DrawFrameOutline(canvas, b, fShapeKind, kDefaultCornerRadius * scale);
            break;
    }
    canvas.Pen().Style = psSolid;
}

void TKorvane_ShapeElement::Draw(TKorvaneCanvas& canvas) {
    DrawElement(*this, canvas, [this](TKorvaneCanvas& c, const TRect& b, std::int32_t scale) {
        DrawContent(c, b, scale);
    });
}

// ---------------------------------------------------------------------------------
// Schedule placeholder and page

void TKorvane_ScheduleEmbed::Draw(TKorvaneCanvas& canvas) {
    // The placeholder ignores rotation and is drawn straight into its bounds.
    if (!Visible() || Bounds().IsEmpty()) return;
    canvas.Brush() = TCanvasBrush{kSchedulePlaceholderFill, bsSolid};
    canvas.Pen() = TCanvasPen{kSchedulePlaceholderInk, 1, psDash};
    canvas.Rectangle(Bounds());
    canvas.Pen().Style = psSolid;
    canvas.Brush().Style = bsClear;
    canvas.Font() = TCanvasFont{QStringLiteral("Segoe UI"), 12, TFontStyles::Of(fsBold),
                                kSchedulePlaceholderInk};
    canvas.DrawText(Bounds(), QStringLiteral("Schedule"),
                    dtCenter | dtVCenter | dtSingleLine | dtNoPrefix);
}

void TKorvane_PrintLayout::Draw(TKorvaneCanvas& canvas) {
    if (!Visible()) return;
    // The page box at 96 dpi, the page-pixel scale that PrintPictureSize also assumes.
    const TRect page = PageBoundsPx(96);
    canvas.Brush() = TCanvasBrush{fPage.BackgroundColor, bsSolid};
    canvas.FillRect(page);
    canvas.Pen() = TCanvasPen{clGrayText, 1, psSolid};
    // A clear brush so the outline does not refill the page.
    canvas.Brush().Style = bsClear;
    canvas.Rectangle(page);
    // Items are drawn in list order, so later ones cover earlier ones.
    for (const auto& item : fItems) item->Draw(canvas);
}

}  // namespace korvane
