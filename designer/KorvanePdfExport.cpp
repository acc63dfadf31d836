#include "designer/KorvanePdfExport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "designer/DesignerCanvasPaint.h"
#include "designer/DesignerView.h"
#include "designer/SystemColors.h"
#include "document/KorvaneGridSheet.h"
#include "document/KorvanePictureDecode.h"
#include "document/KorvaneReportDraw.h"

namespace korvane {

namespace {

constexpr int kPdfResolution = 96;
constexpr double kPointsPerPixel = 0.75;

std::string Utf8(const QString& s) {
    return s.toStdString();
}

// Puts an item's Bounds and Rotation back when its recording ends, also by an exception.
class TItemGeometryScope {
  public:
    explicit TItemGeometryScope(TKorvane_GraphicItem& item)
        : fItem(item), fBounds(item.Bounds()), fRotation(item.Rotation()) {}
    ~TItemGeometryScope() {
        fItem.SetBounds(fBounds);
        fItem.SetRotation(fRotation);
    }
    TItemGeometryScope(const TItemGeometryScope&) = delete;
    TItemGeometryScope& operator=(const TItemGeometryScope&) = delete;

  private:
    TKorvane_GraphicItem& fItem;
    TRect fBounds;
    std::int32_t fRotation;
};

class TPainterStateScope {
  public:
    explicit TPainterStateScope(QPainter& painter) : fPainter(painter) { fPainter.save(); }
    ~TPainterStateScope() { fPainter.restore(); }
    TPainterStateScope(const TPainterStateScope&) = delete;
    TPainterStateScope& operator=(const TPainterStateScope&) = delete;

  private:
    QPainter& fPainter;
};

void CheckPageSize(const TKorvane_Project& project) {
    const std::int32_t w = project.PageWidth();
    const std::int32_t h = project.PageHeight();
    if (w <= 0 || h <= 0 || w > kMaxPdfPageMm || h > kMaxPdfPageMm) {
        throw EKorvanePdfExport(
            Utf8(QStringLiteral("PDF: səhifə ölçüsü yanlışdır: %1 × %2 mm.").arg(w).arg(h)));
    }
}

// A PDF text string: UTF-16BE with its byte-order mark, written in hex.
QByteArray PdfTextString(const QString& text) {
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar ch : text) {
        utf16.append(static_cast<char>(ch.unicode() >> 8));
        utf16.append(static_cast<char>(ch.unicode() & 0xFF));
    }
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray LastMatch(const QByteArray& bytes, const QRegularExpression& re) {
    QString text = QString::fromLatin1(bytes);
    QString found;
    for (auto it = re.globalMatch(text); it.hasNext();) found = it.next().captured(1);
    return found.toLatin1();
}

// Qt writes a Title entry even when it is empty and has no Subject at all, so the
// document gets an incremental update whose information dictionary replaces Qt's.
QByteArray WithInformation(QByteArray pdf, const QString& title, const QString& subject) {
    const QByteArray prevXref =
        LastMatch(pdf, QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")));
    const QByteArray size = LastMatch(pdf, QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")));
    const QByteArray root =
        LastMatch(pdf, QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")));
    const QByteArray id =
        LastMatch(pdf, QRegularExpression(QStringLiteral("(/ID\\s*\\[[^\\]]*\\])")));
    if (prevXref.isEmpty() || size.isEmpty() || root.isEmpty())
        throw EKorvanePdfExport("PDF: sənədin sonu oxuna bilmədi.");
    if (!pdf.endsWith('\n')) pdf.append('\n');

    const qint64 infoNumber = size.toLongLong();
    const qint64 infoOffset = pdf.size();
    QByteArray info = QByteArray::number(infoNumber) + " 0 obj\n<<\n/Creator (Korvane)\n";
    if (!title.isEmpty()) info += "/Title " + PdfTextString(title) + "\n";
    if (!subject.isEmpty()) info += "/Subject " + PdfTextString(subject) + "\n";
    info += ">>\nendobj\n";
    pdf += info;

    const qint64 xrefOffset = pdf.size();
    pdf += "xref\n" + QByteArray::number(infoNumber) + " 1\n";
    pdf += QByteArray::number(infoOffset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size " + QByteArray::number(infoNumber + 1) + "\n/Root " + root +
           "\n/Info " + QByteArray::number(infoNumber) + " 0 R\n/Prev " + prevXref + "\n";
    if (!id.isEmpty()) pdf += id + "\n";
    pdf += ">>\nstartxref\n" + QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return pdf;
}

// The older file stays as it is unless the whole new one was written.
void SaveBytes(const QByteArray& bytes, const QString& fileName) {
    QSaveFile file(fileName);
    const auto fail = [&](const QString& reason) {
        throw EKorvanePdfExport(
            Utf8(QStringLiteral("PDF faylı yazıla bilmədi: %1: %2").arg(fileName, reason)));
    };
    if (!file.open(QIODevice::WriteOnly)) fail(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        fail(reason);
    }
    if (!file.commit()) fail(file.errorString());
}

}  // namespace

// ---------------------------------------------------------------------------------
// Document

struct TKorvanePdfDocument::TImpl {
    QByteArray Bytes;
    QBuffer Buffer{&Bytes};
    QPdfWriter Writer{&Buffer};
    QPainter Painter;
};

TKorvanePdfDocument::TKorvanePdfDocument() : fImpl(std::make_unique<TImpl>()) {
    fImpl->Buffer.open(QIODevice::WriteOnly);
    fImpl->Writer.setResolution(kPdfResolution);
    fImpl->Writer.setCreator(QStringLiteral("Korvane"));
    fImpl->Writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

TKorvanePdfDocument::~TKorvanePdfDocument() {
    if (fImpl->Painter.isActive()) fImpl->Painter.end();
}

QPainter& TKorvanePdfDocument::AddPage(std::int32_t widthPt, std::int32_t heightPt) {
    // A size of Qt's own table would be snapped to it (Letter is 612 × 792 there).
    const QPageSize size(QSize(widthPt, heightPt),
                         QStringLiteral("Korvane %1x%2").arg(widthPt).arg(heightPt),
                         QPageSize::ExactMatch);
    fImpl->Writer.setPageSize(size);
    fImpl->Writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    if (fPageCount == 0) {
        if (!fImpl->Painter.begin(&fImpl->Writer))
            throw EKorvanePdfExport("PDF: sənəd yaradıla bilmədi.");
    } else {
        fImpl->Writer.newPage();
    }
    ++fPageCount;
    fImpl->Painter.resetTransform();
    return fImpl->Painter;
}

QByteArray TKorvanePdfDocument::Finish(const QString& title, const QString& subject) {
    if (fImpl->Painter.isActive()) fImpl->Painter.end();
    fImpl->Buffer.close();
    return WithInformation(fImpl->Bytes, title, subject);
}

// ---------------------------------------------------------------------------------
// Entry points

void ExportLayoutToPdf(TKorvane_PrintLayout* layout, TKorvane_Project* project,
                       const QString& fileName) {
    if (layout == nullptr || project == nullptr) return;
    TKorvanePdfDocument doc;
    RenderLayoutPage(doc, *layout, *project);
    SaveBytes(doc.Finish(layout->Name(), project->Name()), fileName);
}

void ExportProjectToPdf(TKorvane_Project* project, const QString& fileName) {
    if (project == nullptr || project->PrintLayouts().empty()) return;
    TKorvanePdfDocument doc;
    for (const auto& layout : project->PrintLayouts()) RenderLayoutPage(doc, *layout, *project);
    SaveBytes(doc.Finish(project->Name(), QString()), fileName);
}

void RenderLayoutPage(TKorvanePdfDocument& doc, TKorvane_PrintLayout& layout,
                      const TKorvane_Project& project) {
    CheckPageSize(project);
    const double w = project.PageWidth() * kPointsPerMm;
    const double h = project.PageHeight() * kPointsPerMm;
    QPainter& painter = doc.AddPage(RoundHalfEven(w), RoundHalfEven(h));
    FillPdfPageBackground(painter, w, h, project.PageBackgroundColor());
    for (const auto& item : layout.Items()) RenderItemToPdf(painter, *item, project);
}

void FillPdfPageBackground(QPainter& painter, double widthPt, double heightPt, TColor color) {
    painter.fillRect(QRectF(0, 0, widthPt / kPointsPerPixel, heightPt / kPointsPerPixel),
                     ToQColor(ResolveSystemColor(color)));
}

void RenderItemToPdf(QPainter& painter, TKorvane_GraphicItem& item,
                     const TKorvane_Project& project) {
    if (!item.Visible() || item.Bounds().IsEmpty()) return;
    // Only a damaged file holds such bounds; the item would lie far off the page.
    if (!IsDrawableBounds(item.Bounds())) return;
    TPainterStateScope state(painter);
    ApplyPdfRotation(painter, item.Bounds(), item.DrawnRotation());
    painter.translate(item.Bounds().Left, item.Bounds().Top);
    // Drawn straight onto the page rather than replayed from a picture: a picture keeps
    // a text as its characters, to be laid out again when it is replayed, each piece on
    // its own (a mixed-direction name then reads in another order than on the screen),
    // or a glyph run as outlines, which would leave the page without its text.
    DrawItemAtOrigin(painter, item, project);
}

void ApplyPdfRotation(QPainter& painter, const TRect& bounds, std::int32_t rotation) {
    if (rotation == 0) return;
    const double cx = (static_cast<double>(bounds.Left) + bounds.Right) * 0.5;
    const double cy = (static_cast<double>(bounds.Top) + bounds.Bottom) * 0.5;
    painter.translate(cx, cy);
    painter.rotate(rotation);
    painter.translate(-cx, -cy);
}

namespace {

// The page in the pixels of an item recorded unrotated from its top-left corner: the
// box of the page's corners turned back about the item's centre.
TRect PageInItem(const TKorvane_Project& project, const TRect& bounds, std::int32_t rotation) {
    return PageInElement(project.PageBoundsPx(96), bounds, rotation)
        .Offset(-std::int64_t{bounds.Left}, -std::int64_t{bounds.Top});
}

}  // namespace

void DrawItemAtOrigin(QPainter& painter, TKorvane_GraphicItem& item,
                      const TKorvane_Project& project) {
    const TRect b = item.Bounds();
    TItemGeometryScope geometry(item);
    item.SetBounds(TRect::FromSize(0, 0, b.Width(), b.Height()));
    item.SetRotation(0);
    TKorvaneCanvas canvas(painter);
    if (auto* embed = dynamic_cast<TKorvane_ScheduleEmbed*>(&item)) {
        DrawScheduleEmbedToCanvas(canvas, *embed, project);
    } else if (auto* image = dynamic_cast<TKorvane_ImageElement*>(&item);
               image == nullptr ||
               !DrawPrintPicture(canvas, *image, PageInItem(project, b, item.DrawnRotation()))) {
        item.Draw(canvas);
    }
}

bool DrawPrintPicture(TKorvaneCanvas& canvas, const TKorvane_ImageElement& image,
                      const TRect& visible) {
    const QImage* picture = image.Picture(visible);
    if (picture == nullptr || image.PictureSize().isEmpty()) return false;
    // The page pixels the decoded picture (or the decoded part of it) covers.
    const TRect dest = image.DecodedPictureRect(image.Bounds(), 1);
    const QRect shown = ToQRect(dest).intersected(ToQRect(visible));
    if (dest.IsEmpty() || shown.isEmpty()) return true;
    // The shown part in the decoded picture's pixels.
    const double sx = static_cast<double>(picture->width()) / dest.Width();
    const double sy = static_cast<double>(picture->height()) / dest.Height();
    const QRect source = QRectF((shown.left() - dest.Left) * sx, (shown.top() - dest.Top) * sy,
                                shown.width() * sx, shown.height() * sy)
                             .toAlignedRect()
                             .intersected(picture->rect());
    if (source.isEmpty()) return true;
    const QSize size = PrintPictureSize(source.size(), FromQRect(shown));
    canvas.SetStretchMode(smHalftone);
    if (source == picture->rect() && size == picture->size()) {
        canvas.StretchDraw(dest, *picture);
        return true;
    }
    QImage part = picture->copy(source).scaled(size, Qt::IgnoreAspectRatio,
                                               Qt::SmoothTransformation);
    // A JPEG has no transparency; without an alpha channel no mask is written for it.
    if (image.ImageFormat() == rifJpeg) part.convertTo(QImage::Format_RGB32);
    // The part covers the shown pixels that the source rectangle, rounded out, spans.
    const QRectF covered(dest.Left + source.left() / sx, dest.Top + source.top() / sy,
                         source.width() / sx, source.height() / sy);
    canvas.Painter().setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.Painter().drawImage(covered, part);
    return true;
}

void DrawScheduleEmbedToCanvas(TKorvaneCanvas& canvas, TKorvane_ScheduleEmbed& embed,
                               const TKorvane_Project& project) {
    // The canvas's own drawing at the element's size: the page prints what it shows.
    DrawScheduleEmbedLive(canvas, embed, embed.Bounds(), &project);
}

QString SafePdfFileName(const QString& name, const QString& fallback) {
    if (name.isEmpty()) return fallback;
    QString safe = name;
    for (QChar& ch : safe)
        if (ch == u'/' || ch.category() == QChar::Other_Control) ch = u'_';
    return safe + QStringLiteral(".pdf");
}

}  // namespace korvane
