#include "platform/KorvaneCanvas.h"

#include <QCache>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "platform/KorvaneSymbolGlyphs.h"

namespace korvane {

namespace {

// The stored data names Windows fonts; these are the Debian fonts that stand in.
const QString kSegoeUi = QStringLiteral("Segoe UI");
const QString kSegoeUiSemibold = QStringLiteral("Segoe UI Semibold");
const QString kSegoeSymbols = QStringLiteral("Segoe MDL2 Assets");
const QString kSansSubstitute = QStringLiteral("DejaVu Sans");
const QString kConsolas = QStringLiteral("Consolas");
const QString kMonoSubstitute = QStringLiteral("DejaVu Sans Mono");

bool SameFamily(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Pixel centres lie at half coordinates; aliased outlines drawn through them cover
// exactly one row or column of pixels.
QPointF PixelCentre(TPoint p) { return QPointF(p.X + 0.5, p.Y + 0.5); }

QRectF OutlinePath(const TRect& r) {
    return QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1.0, r.Height() - 1.0);
}

bool Elides(TTextFlags flags) {
    return (flags & dtEndEllipsis) && ((flags & dtSingleLine) || !(flags & dtWordBreak));
}

// A tab is drawn as a blank, never expanded to a tab stop: the words of pasted text stay
// where a blank puts them, and a line that fits with blanks is not pushed past its box.
QString TabsAsBlanks(QString text) {
    if (text.contains(QLatin1Char('\t'))) text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

// Applies the end ellipsis: each line (the whole text on one line with dtSingleLine)
// is cut to the width with "…" at its end.
QString ShownText(const QString& text, TTextFlags flags, const QFontMetrics& fm, int width) {
    if (!Elides(flags)) return text;
    const int mnemonic = (flags & dtNoPrefix) ? 0 : int(Qt::TextShowMnemonic);
    if (flags & dtSingleLine) {
        QString flat = text;
        flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        flat.replace(QLatin1Char('\r'), QLatin1Char(' '));
        return fm.elidedText(flat, Qt::ElideRight, width, mnemonic);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = fm.elidedText(line, Qt::ElideRight, width, mnemonic);
    return lines.join(QLatin1Char('\n'));
}

// The text as it is laid out: line breaks of a single line become blanks, the others
// Qt's line separators; without dtNoPrefix "&x" shows x underlined and "&&" one "&".
struct TShownText {
    QString Text;
    qsizetype Mnemonic = -1;  // the underlined character, -1 for none
};

TShownText PreparedText(QString text, TTextFlags flags) {
    TShownText shown;
    if (!(flags & dtNoPrefix)) {
        QString plain;
        plain.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) {
                ++i;
                if (text[i] != u'&' && shown.Mnemonic < 0) shown.Mnemonic = plain.size();
            }
            plain.append(text[i]);
        }
        text = plain;
    }
    const QChar lineBreak = (flags & dtSingleLine) ? QChar(u' ') : QChar(QChar::LineSeparator);
    text.replace(QLatin1String("\r\n"), QString(lineBreak));
    text.replace(QLatin1Char('\n'), lineBreak);
    text.replace(QLatin1Char('\r'), lineBreak);
    shown.Text = text;
    return shown;
}

// A text laid out once, for the flags and the size of the rectangle it is drawn in: its
// lines and where they stand in that rectangle. Every surface draws this one layout, its
// glyphs in the visual order and with the mirrored brackets the layout gave them, so
// that no recording or PDF page orders a mixed-direction text again on its own. The
// layout keeps nothing of the device but the font it resolved for it, so it serves
// every rectangle of that size on a device of the same metrics.
class TTextBlock {
  public:
    TTextBlock(const QString& text, TTextFlags flags, const QFont& font, QPaintDevice* device,
               Qt::LayoutDirection direction, const QSizeF& box, bool clipped)
        : fLayout(QString(), font, device),
          fFlags(flags),
          fBox(box),
          fRightToLeft(direction == Qt::RightToLeft) {
        const TShownText shown = PreparedText(text, flags);
        fLayout.setText(shown.Text);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        const bool wrap = (flags & dtWordBreak) && !(flags & dtSingleLine);
        if (!wrap) option.setFlags(QTextOption::IncludeTrailingSpaces);
        fLayout.setTextOption(option);
        if (shown.Mnemonic >= 0) {
            QTextLayout::FormatRange underline;
            underline.start = static_cast<int>(shown.Mnemonic);
            underline.length = 1;
            underline.format.setFontUnderline(true);
            fLayout.setFormats({underline});
        }
        const qreal leading = QFontMetricsF(font, device).leading();
        const qreal lineWidth = wrap ? std::max<qreal>(0, box.width()) : qreal(0x01000000);
        qreal height = 0;
        qreal width = 0;
        fLayout.beginLayout();
        for (QTextLine line = fLayout.createLine(); line.isValid(); line = fLayout.createLine()) {
            line.setLineWidth(lineWidth);
            // Lines stand on whole pixels.
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
            // Lines below a clipped rectangle would not show.
            if (clipped && height >= box.height()) break;
        }
        fLayout.endLayout();
        fSize = QSizeF(width, height);
    }

    // Where the lines lie in r, the rectangle's alignment applied.
    QRectF Bounds(const QRectF& r) const {
        return QRectF(r.x() + Offset(fBox.width() - fSize.width()), r.y() + Top(), fSize.width(),
                      fSize.height());
    }
    QSizeF Size() const { return fSize; }

    void Draw(QPainter& painter, const QRectF& r) const {
        // A picture would keep a text item as its characters, to be laid out again piece
        // by piece when it is replayed; it is given the layout's glyphs themselves. Every
        // other surface draws the layout's own items.
        const QPaintDevice* device = painter.device();
        const bool recording = device != nullptr && device->devType() == QInternal::Picture;
        for (int i = 0; i < fLayout.lineCount(); ++i) {
            const QTextLine line = fLayout.lineAt(i);
            const QPointF origin(r.x() + Offset(fBox.width() - line.horizontalAdvance()),
                                 r.y() + Top());
            if (!recording) {
                line.draw(&painter, origin);
                continue;
            }
            for (const QGlyphRun& run : line.glyphRuns()) painter.drawGlyphRun(origin, run);
        }
    }

  private:
    // Left and right are the reading direction's: under a right-to-left application a
    // left-aligned text starts at the right.
    qreal Offset(qreal room) const {
        if (fFlags & dtCenter) return room / 2;
        return ((fFlags & dtRight) != 0) != fRightToLeft ? room : 0;
    }
    qreal Top() const {
        const bool centred = (fFlags & dtSingleLine) && (fFlags & dtVCenter);
        return centred ? (fBox.height() - fSize.height()) / 2 : 0;
    }

    QTextLayout fLayout;
    TTextFlags fFlags;
    QSizeF fBox;
    bool fRightToLeft;
    QSizeF fSize;
};

// A canvas font on a device of given metrics: what a font resolves to there.
struct TFontKey {
    QString Name;
    std::int32_t Size = 0;
    std::uint8_t Style = 0;
    int DpiX = 0, DpiY = 0, DevType = 0;
    friend bool operator==(const TFontKey&, const TFontKey&) = default;
};

size_t qHash(const TFontKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.Name, k.Size, k.Style, k.DpiX, k.DpiY, k.DevType);
}

TFontKey FontKeyOf(const TCanvasFont& font, const QPaintDevice* device) {
    TFontKey key{font.Name, font.Size, font.Style.Bits};
    if (device != nullptr) {
        key.DpiX = device->logicalDpiX();
        key.DpiY = device->logicalDpiY();
        key.DevType = device->devType();
    }
    return key;
}

// A text of a font laid out for flags and a rectangle's size.
struct TBlockKey {
    TFontKey Font;
    QString Text;
    TTextFlags Flags = 0;
    int Width = 0, Height = 0;
    bool Clipped = false;
    bool RightToLeft = false;
    friend bool operator==(const TBlockKey&, const TBlockKey&) = default;
};

size_t qHash(const TBlockKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.Font, k.Text, k.Flags, k.Width, k.Height, k.Clipped, k.RightToLeft);
}

struct TResolvedFont {
    QFont Font;
    QFontMetrics Metrics;
};

// The fonts and laid-out texts of the last paints, so that a text of the same font and
// size is shaped once however often it is measured and drawn: the cards of a timetable
// repeat their subjects, teachers and rooms. Bounded, the least recently used going
// first; one per thread, as Qt's own font caches are.
struct TTextCaches {
    static constexpr int kFonts = 64;
    static constexpr int kBlocks = 2048;
    QCache<TFontKey, TResolvedFont> Fonts{kFonts};
    QCache<TBlockKey, TTextBlock> Blocks{kBlocks};
    bool ClearedWithTheApplication = false;
};

// Set when this thread's caches are gone: an application that outlives them (a static
// one, ended after the thread's own objects) must not clear them again.
thread_local bool tTextCachesGone = false;

struct TTextCachesOwner {
    TTextCaches Caches;
    ~TTextCachesOwner() { tTextCachesGone = true; }
};

void ClearTextCaches();

TTextCaches& TextCaches() {
    thread_local TTextCachesOwner owner;
    TTextCaches& caches = owner.Caches;
    // Let go with the application, while the fonts they hold can still be freed.
    if (!caches.ClearedWithTheApplication) {
        caches.ClearedWithTheApplication = true;
        qAddPostRoutine(ClearTextCaches);
    }
    return caches;
}

void ClearTextCaches() {
    if (tTextCachesGone) return;
    TTextCaches& caches = TextCaches();
    caches.Fonts.clear();
    caches.Blocks.clear();
    caches.ClearedWithTheApplication = false;
}

const TResolvedFont& ResolvedFont(const TCanvasFont& font, QPaintDevice* device) {
    QCache<TFontKey, TResolvedFont>& fonts = TextCaches().Fonts;
    const TFontKey key = FontKeyOf(font, device);
    if (const TResolvedFont* known = fonts.object(key)) return *known;
    QFont q = MakeQFont(font);
    auto* resolved = new TResolvedFont{q, QFontMetrics(q, device)};
    fonts.insert(key, resolved);
    return *resolved;
}

// The text laid out for the flags and the rectangle's size, from the cache where it was
// laid out before. The block stays valid until the next text is laid out.
const TTextBlock& LaidOutText(const QString& typed, TTextFlags flags, const TCanvasFont& font,
                              QPaintDevice* device, Qt::LayoutDirection direction,
                              const QSizeF& box, bool clipped) {
    QCache<TBlockKey, TTextBlock>& blocks = TextCaches().Blocks;
    TBlockKey key{FontKeyOf(font, device), typed, flags, static_cast<int>(box.width()),
                  static_cast<int>(box.height()), clipped, direction == Qt::RightToLeft};
    if (const TTextBlock* known = blocks.object(key)) return *known;
    // Copied: the fonts' cache may let the resolved font go while this one is made.
    const TResolvedFont resolved = ResolvedFont(font, device);
    const QString text = TabsAsBlanks(typed);
    auto* block = new TTextBlock(ShownText(text, flags, resolved.Metrics, key.Width), flags,
                                 resolved.Font, device, direction, box, clipped);
    blocks.insert(std::move(key), block);
    return *block;
}

}  // namespace

QColor ToQColor(TColor color) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return RGBColor(rgb.red(), rgb.green(), rgb.blue());
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

TRect FromQRect(const QRect& r) {
    return TRect::FromSize(r.x(), r.y(), r.width(), r.height());
}

std::int32_t FontPointsToPixels(std::int32_t points) {
    return std::max(1, RoundHalfEven(points * kScreenDpi / 72.0));
}

QString SubstituteFontFamily(const QString& storedName) {
    if (SameFamily(storedName, kSegoeUi) || SameFamily(storedName, kSegoeUiSemibold)) {
        return kSansSubstitute;
    }
    if (SameFamily(storedName, kConsolas)) return kMonoSubstitute;
    return storedName;
}

bool IsSymbolFontFamily(const QString& storedName) {
    return SameFamily(storedName, kSegoeSymbols);
}

QFont MakeQFont(const TCanvasFont& font) {
    QFont q(SubstituteFontFamily(font.Name));
    q.setPixelSize(FontPointsToPixels(font.Size));
    if (font.Style.Contains(fsBold)) {
        q.setWeight(QFont::Bold);
    } else if (SameFamily(font.Name, kSegoeUiSemibold)) {
        q.setWeight(QFont::DemiBold);
    } else {
        q.setWeight(QFont::Normal);
    }
    q.setItalic(font.Style.Contains(fsItalic));
    q.setUnderline(font.Style.Contains(fsUnderline));
    q.setStrikeOut(font.Style.Contains(fsStrikeOut));
    return q;
}

TKorvaneCanvas::TKorvaneCanvas(QPainter& painter) : fPainter(painter) {
    // A painter on a picture or a PDF page guesses each text's direction from its first
    // strong letter, so "10_أ" would run right to left there while a window, which takes
    // the application's direction, runs it left to right: every surface takes the
    // application's, and a recorded page replays what the window shows.
    fPainter.setLayoutDirection(QGuiApplication::layoutDirection());
}

QPaintDevice* TKorvaneCanvas::Device() const { return fPainter.device(); }

void TKorvaneCanvas::ApplyPen(bool antialiased) {
    fPainter.setRenderHint(QPainter::Antialiasing, antialiased);
    if (fPen.Style == psClear) {
        fPainter.setPen(Qt::NoPen);
        return;
    }
    QPen pen(ToQColor(fPen.Color));
    // Width 0 or less is one device pixel at any scale.
    pen.setWidth(std::max(0, fPen.Width));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (fPen.Style == psDash) pen.setStyle(Qt::DashLine);
    if (fPen.Style == psDot) pen.setStyle(Qt::DotLine);
    fPainter.setPen(pen);
}

void TKorvaneCanvas::ApplyBrush() {
    if (fBrush.Style == bsClear) {
        fPainter.setBrush(Qt::NoBrush);
    } else {
        fPainter.setBrush(ToQColor(fBrush.Color));
    }
}

void TKorvaneCanvas::FillRect(const TRect& r) {
    if (r.IsEmpty() || fBrush.Style == bsClear) return;
    fPainter.fillRect(ToQRect(r), ToQColor(fBrush.Color));
}

void TKorvaneCanvas::Rectangle(const TRect& r) {
    if (r.IsEmpty()) return;
    FillRect(r);
    if (fPen.Style == psClear) return;
    ApplyPen(false);
    fPainter.setBrush(Qt::NoBrush);
    fPainter.drawRect(OutlinePath(r));
}

void TKorvaneCanvas::RoundRect(const TRect& r, std::int32_t ellipseWidth,
                               std::int32_t ellipseHeight) {
    if (r.IsEmpty()) return;
    const double rx = std::max(0, ellipseWidth) / 2.0;
    const double ry = std::max(0, ellipseHeight) / 2.0;
    fPainter.setRenderHint(QPainter::Antialiasing, true);
    if (fBrush.Style != bsClear) {
        QPainterPath fill;
        fill.addRoundedRect(QRectF(ToQRect(r)), rx, ry);
        fPainter.fillPath(fill, ToQColor(fBrush.Color));
    }
    if (fPen.Style == psClear) return;
    ApplyPen(true);
    fPainter.setBrush(Qt::NoBrush);
    fPainter.drawRoundedRect(OutlinePath(r), rx, ry);
}

void TKorvaneCanvas::Ellipse(const TRect& r) {
    if (r.IsEmpty()) return;
    fPainter.setRenderHint(QPainter::Antialiasing, true);
    if (fBrush.Style != bsClear) {
        QPainterPath fill;
        fill.addEllipse(QRectF(ToQRect(r)));
        fPainter.fillPath(fill, ToQColor(fBrush.Color));
    }
    if (fPen.Style == psClear) return;
    ApplyPen(true);
    fPainter.setBrush(Qt::NoBrush);
    fPainter.drawEllipse(OutlinePath(r));
}

void TKorvaneCanvas::Polygon(std::span<const TPoint> points) {
    if (points.size() < 2) return;
    QPolygonF poly;
    for (const TPoint& p : points) poly << PixelCentre(p);
    ApplyPen(false);
    ApplyBrush();
    fPainter.drawPolygon(poly, Qt::OddEvenFill);
}

void TKorvaneCanvas::Polyline(std::span<const TPoint> points) {
    for (std::size_t i = 1; i < points.size(); ++i) Line(points[i - 1], points[i]);
}

void TKorvaneCanvas::Line(TPoint from, TPoint to) {
    if (fPen.Style == psClear || from == to) return;
    // A flat-capped stroke from half a pixel before the start centre to half a pixel
    // before the end centre covers the start pixel and stops short of the end pixel.
    const double dx = to.X - from.X;
    const double dy = to.Y - from.Y;
    const double len = std::hypot(dx, dy);
    const QPointF back(0.5 * dx / len, 0.5 * dy / len);
    ApplyPen(false);
    fPainter.drawLine(PixelCentre(from) - back, PixelCentre(to) - back);
}

std::int32_t TKorvaneCanvas::TextWidth(const QString& text) const {
    if (IsSymbolFontFamily(fFont.Name)) {
        return FontPointsToPixels(fFont.Size) * static_cast<std::int32_t>(text.toUcs4().size());
    }
    return ResolvedFont(fFont, Device()).Metrics.horizontalAdvance(TabsAsBlanks(text));
}

std::int32_t TKorvaneCanvas::TextHeight(const QString& /*text*/) const {
    if (IsSymbolFontFamily(fFont.Name)) return FontPointsToPixels(fFont.Size);
    return ResolvedFont(fFont, Device()).Metrics.height();
}

void TKorvaneCanvas::TextOut(std::int32_t x, std::int32_t y, const QString& text) {
    if (text.isEmpty()) return;
    const TRect box = TRect::FromSize(x, y, TextWidth(text), TextHeight(text));
    if (IsSymbolFontFamily(fFont.Name)) {
        DrawSymbolText(box, text, dtSingleLine | dtNoPrefix);
        return;
    }
    FillRect(box);
    const QRectF r(ToQRect(box));
    const TTextBlock& block = LaidOutText(text, dtSingleLine | dtNoPrefix, fFont, Device(),
                                          fPainter.layoutDirection(), r.size(), false);
    fPainter.setPen(ToQColor(fFont.Color));
    block.Draw(fPainter, r);
}

void TKorvaneCanvas::DrawText(const TRect& r, const QString& text, TTextFlags flags) {
    if (r.IsEmpty() || text.isEmpty()) return;
    if (IsSymbolFontFamily(fFont.Name)) {
        DrawSymbolText(r, text, flags);
        return;
    }
    const QRect qr = ToQRect(r);
    const TTextBlock& block =
        LaidOutText(text, flags, fFont, Device(), fPainter.layoutDirection(), QSizeF(qr.size()), true);
    fPainter.save();
    fPainter.setClipRect(qr, Qt::IntersectClip);
    if (fBrush.Style != bsClear)
        fPainter.fillRect(block.Bounds(QRectF(qr)).toAlignedRect() & qr, ToQColor(fBrush.Color));
    fPainter.setPen(ToQColor(fFont.Color));
    block.Draw(fPainter, QRectF(qr));
    fPainter.restore();
}

TRect TKorvaneCanvas::MeasureText(const TRect& r, const QString& text, TTextFlags flags) const {
    if (text.isEmpty()) return TRect::FromSize(r.Left, r.Top, 0, 0);
    if (IsSymbolFontFamily(fFont.Name)) {
        return TRect::FromSize(r.Left, r.Top, TextWidth(text), TextHeight(text));
    }
    const TTextBlock& block = LaidOutText(text, flags, fFont, Device(), fPainter.layoutDirection(),
                                          QSizeF(std::max(0, r.Width()), 1 << 24), false);
    const QRect bounds = QRectF(QPointF(0, 0), block.Size()).toAlignedRect();
    return TRect::FromSize(r.Left, r.Top, bounds.width(), bounds.height());
}

double LaidOutTextWidth(const QString& text, const TCanvasFont& font, QPaintDevice* device) {
    if (text.isEmpty()) return 0;
    if (IsSymbolFontFamily(font.Name))
        return FontPointsToPixels(font.Size) * static_cast<double>(text.toUcs4().size());
    return LaidOutText(text, dtSingleLine | dtNoPrefix, font, device,
                       QGuiApplication::layoutDirection(), QSizeF(1 << 24, 1 << 24), false)
        .Size()
        .width();
}

void TKorvaneCanvas::DrawSymbolText(const TRect& r, const QString& text, TTextFlags flags) {
    const std::int32_t em = FontPointsToPixels(fFont.Size);
    const QList<uint> codes = text.toUcs4();
    const std::int32_t width = em * static_cast<std::int32_t>(codes.size());
    std::int32_t x = r.Left;
    if (flags & dtCenter) {
        x = r.Left + (r.Width() - width) / 2;
    } else if (flags & dtRight) {
        x = r.Right - width;
    }
    std::int32_t y = r.Top;
    if ((flags & dtSingleLine) && (flags & dtVCenter)) y = r.Top + (r.Height() - em) / 2;
    const QColor color = ToQColor(fFont.Color);
    fPainter.save();
    fPainter.setClipRect(ToQRect(r), Qt::IntersectClip);
    FillRect(TRect::FromSize(x, y, width, em));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QRectF cell(x + double(i) * em, y, em, em);
        if (!DrawSymbolGlyph(fPainter, cell, codes[i], color)) {
            // An unknown glyph shows as a box, as a font without that glyph would.
            fPainter.setRenderHint(QPainter::Antialiasing, false);
            fPainter.setPen(color);
            fPainter.setBrush(Qt::NoBrush);
            fPainter.drawRect(cell.adjusted(0.2 * em + 0.5, 0.1 * em + 0.5, -0.2 * em - 0.5,
                                            -0.1 * em - 0.5));
        }
    }
    fPainter.restore();
}

void TKorvaneCanvas::StretchDraw(const TRect& r, const QImage& image) {
    if (r.IsEmpty() || image.isNull()) return;
    fPainter.setRenderHint(QPainter::SmoothPixmapTransform, fStretchMode == smHalftone);
    fPainter.drawImage(ToQRect(r), image);
}

QTransform TKorvaneCanvas::WorldTransform() const { return fPainter.worldTransform(); }

void TKorvaneCanvas::SetWorldTransform(const QTransform& transform) {
    fPainter.setWorldTransform(transform, false);
}

}  // namespace korvane
