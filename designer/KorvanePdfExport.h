#pragma once
// PDF export of print layouts: one layout as a one-page document, or every layout of
// a project with one page per layout. Every item is drawn onto the PDF page by the
// same drawing code that paints it on screen, unrotated from its top-left corner,
// placed and rotated there by the page's transformation. The document is built in memory and
// the file is replaced only when everything was written.

#include <QByteArray>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <stdexcept>

#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"
#include "document/KorvaneReportDraw.h"
#include "platform/KorvaneCanvas.h"

namespace korvane {

class EKorvanePdfExport : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// mm × 72 / 25.4.
inline constexpr double kPointsPerMm = 72.0 / 25.4;
// The largest page side PDF readers accept: 14400 points.
inline constexpr std::int32_t kMaxPdfPageMm = 5080;

// An open document in memory; pages are added one after the other.
class TKorvanePdfDocument {
  public:
    TKorvanePdfDocument();
    ~TKorvanePdfDocument();
    TKorvanePdfDocument(const TKorvanePdfDocument&) = delete;
    TKorvanePdfDocument& operator=(const TKorvanePdfDocument&) = delete;

    // Starts a page of whole points; the painter draws in pixels at 96 DPI from the
    // page's top-left corner.
    QPainter& AddPage(std::int32_t widthPt, std::int32_t heightPt);
    std::int32_t PageCount() const { return fPageCount; }
    // Ends the document; the information dictionary holds only the non-empty entries.
    QByteArray Finish(const QString& title, const QString& subject);

  private:
    struct TImpl;
    std::unique_ptr<TImpl> fImpl;
    std::int32_t fPageCount = 0;
};

// Nothing without a layout or a project; otherwise a one-page document titled with the
// layout's name, its subject the project's name.
void ExportLayoutToPdf(TKorvane_PrintLayout* layout, TKorvane_Project* project,
                       const QString& fileName);
// Nothing, and no file, without a project or when it has no layouts; otherwise one page
// per layout in list order, titled with the project's name.
void ExportProjectToPdf(TKorvane_Project* project, const QString& fileName);

// Appends the layout's page: the project's page size and background, then every item.
// Raises for a page side of 0 mm or less or above 5080 mm.
void RenderLayoutPage(TKorvanePdfDocument& doc, TKorvane_PrintLayout& layout,
                      const TKorvane_Project& project);
void FillPdfPageBackground(QPainter& painter, double widthPt, double heightPt, TColor color);
// Skips invisible items and items of no width or height.
void RenderItemToPdf(QPainter& painter, TKorvane_GraphicItem& item,
                     const TKorvane_Project& project);
// A clockwise turn by rotation degrees about the unrounded centre of bounds (pixels).
void ApplyPdfRotation(QPainter& painter, const TRect& bounds, std::int32_t rotation);
// The item drawn unrotated at the painter's origin, Bounds wide and high, as the page
// prints it; its Bounds and Rotation are restored also when drawing raises.
void DrawItemAtOrigin(QPainter& painter, TKorvane_GraphicItem& item,
                      const TKorvane_Project& project);
// The embed's timetable as the designer's canvas draws it at zoom 1: its own filters
// and shift, scaled uniformly to fit inside its Bounds; the placeholder without a
// timetable.
void DrawScheduleEmbedToCanvas(TKorvaneCanvas& canvas, TKorvane_ScheduleEmbed& embed,
                               const TKorvane_Project& project);

// A picture drawn from a copy of the part of it within visible (the page, in the
// element's own pixels) at no more than 300 dpi of its printed size, whatever its fit,
// so that a recording holds no more than the page prints; false (nothing drawn) for an
// element without a decoded picture, which draws itself.
bool DrawPrintPicture(TKorvaneCanvas& canvas, const TKorvane_ImageElement& image,
                      const TRect& visible);

// "/" and control characters become "_", so a proposed file name stays in its folder.
QString SafePdfFileName(const QString& name, const QString& fallback);

}  // namespace korvane
