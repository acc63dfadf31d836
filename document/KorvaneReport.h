#pragma once
// Print layouts: one printable page the user designs (page size, margins, background
// and an ordered list of elements) and its four element kinds: text boxes, pictures,
// simple shapes and the place of an embedded timetable. Their data, defaults, page
// presets, picture loading, streams and the element factory live here; how they draw
// themselves is in KorvaneReportDraw.cpp.

#include <QImage>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/KorvaneGraphics.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

// An element or a picture file this program cannot use.
class EKorvaneReport : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened or read; the message carries the file system's reason.
class EFOpenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum TReportPageSize : std::uint8_t {
    rpsA4 = 0,
    rpsA3 = 1,
    rpsLetter = 2,
    rpsCustom = 3,
    rpsA2 = 4,
    rpsA1 = 5
};
enum TReportPageOrientation : std::uint8_t { rpoPortrait = 0, rpoLandscape = 1 };
enum TReportHAlign : std::uint8_t { rhaLeft = 0, rhaCenter = 1, rhaRight = 2 };
enum TReportShapeKind : std::uint8_t {
    rskRect = 0,
    rskLine = 1,
    rskEllipse = 2,
    rskRoundRect = 3,
    rskConcaveRect = 4
};
enum TReportImageFormat : std::uint8_t { rifNone = 0, rifPng = 1, rifJpeg = 2, rifBmp = 3 };
enum TReportImageFit : std::uint8_t { rifStretch = 0, rifProportional = 1, rifCenter = 2 };

// The corner radius of a new text frame, px; shapes, which keep none, draw with it.
inline constexpr std::int32_t kDefaultCornerRadius = 8;

// The page-preset table: sets width and height (mm) from the size in portrait, then
// exchanges them for landscape. A custom size keeps its values and is exchanged too,
// so applying it twice to a custom landscape page swaps twice.
void ApplyPagePreset(TReportPageSize size, TReportPageOrientation orientation,
                     std::int32_t& widthMm, std::int32_t& heightMm);
// (0, 0, Round(width × f), Round(height × f)) with f = dpi / 25.4 in single precision.
TRect PageBoundsPx(std::int32_t widthMm, std::int32_t heightMm, std::int32_t dpi);

// A page as layouts and the project store it: size, orientation, then width, height
// and margins in whole millimetres, and the background colour.
struct TReportPageSetup {
    TReportPageSize Size = rpsA4;
    TReportPageOrientation Orientation = rpoPortrait;
    std::int32_t Width = 210;
    std::int32_t Height = 297;
    std::int32_t MarginLeft = 10;
    std::int32_t MarginTop = 10;
    std::int32_t MarginRight = 10;
    std::int32_t MarginBottom = 10;
    TColor BackgroundColor = clWhite;
};

void WritePageSetup(TKorvaneValueWriter& writer, const TReportPageSetup& page);
TReportPageSetup ReadPageSetup(TKorvaneValueReader& reader);

// What the content drawing of a text element works out before it draws: the fitted
// font, the text flags, the band height and the rectangle the text is drawn in.
struct TTextLayout {
    std::int32_t Band = 0;
    TCanvasFont Font;
    TTextFlags Flags = 0;
    TRect TextRect;
};

class TKorvane_TextElement : public TKorvane_GraphicItem {
  public:
    TKorvane_TextElement() = default;

    TKorvane_GraphicItemType ItemType() const override { return gitText; }
    void Draw(TKorvaneCanvas& canvas) override;
    void WriteTo(TKorvaneValueWriter& writer) const override;
    void ReadFrom(TKorvaneValueReader& reader, bool canReadType) override;

    // Content drawing in B; scale is 2 when drawn into the double-size rotation picture.
    void DrawContent(TKorvaneCanvas& canvas, const TRect& b, std::int32_t scale) const;
    // Sets the canvas font to the fitted one on the way.
    TTextLayout LayoutText(TKorvaneCanvas& canvas, const TRect& b) const;

    const QString& Text() const { return fText; }
    void SetText(const QString& v) { fText = v; }
    const QString& FontName() const { return fFontName; }
    void SetFontName(const QString& v) { fFontName = v; }
    TFontStyles FontStyle() const { return fFontStyle; }
    void SetFontStyle(TFontStyles v) { fFontStyle = v; }
    TColor FontColor() const { return fFontColor; }
    void SetFontColor(TColor v) { fFontColor = v; }
    TReportHAlign HAlignment() const { return fHAlignment; }
    void SetHAlignment(TReportHAlign v) { fHAlignment = v; }
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool v) { fWordWrap = v; }
    TColor BackgroundColor() const { return fBackgroundColor; }
    void SetBackgroundColor(TColor v) { fBackgroundColor = v; }
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool v) { fTransparent = v; }
    TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(TColor v) { fBorderColor = v; }
    std::int32_t BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(std::int32_t v) { fBorderWidth = v; }
    // Frame shape: rskRect, rskRoundRect or rskConcaveRect.
    TReportShapeKind ShapeKind() const { return fShapeKind; }
    void SetShapeKind(TReportShapeKind v) { fShapeKind = v; }
    std::int32_t CornerRadius() const { return fCornerRadius; }
    void SetCornerRadius(std::int32_t v) { fCornerRadius = v; }
    // Height of one text line in percent of the box height, 1..100.
    std::int32_t FontPercent() const { return fFontPercent; }
    void SetFontPercent(std::int32_t v) { fFontPercent = v; }
    // Text offset in percent of the box width and height, 0..100.
    std::int32_t OffsetX() const { return fOffsetX; }
    void SetOffsetX(std::int32_t v) { fOffsetX = v; }
    std::int32_t OffsetY() const { return fOffsetY; }
    void SetOffsetY(std::int32_t v) { fOffsetY = v; }

  private:
    void DrawFrame(TKorvaneCanvas& canvas, const TRect& b, std::int32_t scale) const;

    QString fText;
    QString fFontName = QStringLiteral("Segoe UI");
    TFontStyles fFontStyle;
    TColor fFontColor = clBlack;
    TReportHAlign fHAlignment = rhaLeft;
    bool fWordWrap = false;
    TColor fBackgroundColor = clWhite;
    bool fTransparent = true;
    TColor fBorderColor = clBlack;
    std::int32_t fBorderWidth = 0;
    TReportShapeKind fShapeKind = rskRect;
    std::int32_t fCornerRadius = kDefaultCornerRadius;
    std::int32_t fFontPercent = 100;
    std::int32_t fOffsetX = 0;
    std::int32_t fOffsetY = 0;
};

class TKorvane_ImageElement : public TKorvane_GraphicItem {
  public:
    TKorvane_ImageElement() = default;

    TKorvane_GraphicItemType ItemType() const override { return gitImage; }
    // Raises EInvalidGraphic when the picture bytes do not decode, so that an export
    // fails instead of printing a placeholder.
    void Draw(TKorvaneCanvas& canvas) override;
    // For the designer's canvas: a picture that does not decode shows the placeholder,
    // so the page can still be drawn and the element replaced. Of a centred picture
    // only the part on the page (in page pixels) is decoded.
    void DrawPreview(TKorvaneCanvas& canvas, const TRect& page = TRect());
    void WriteTo(TKorvaneValueWriter& writer) const override;
    void ReadFrom(TKorvaneValueReader& reader, bool canReadType) override;

    // Takes the picture file's bytes as they are; the format follows the extension
    // (.png, .jpg/.jpeg, .bmp). On any failure the element keeps its picture and path.
    void LoadFromFile(const QString& fileName);
    // The other element's picture bytes, format and path move over; the other is left
    // empty. Everything else of both stays.
    void TakePictureOf(TKorvane_ImageElement& other);
    void Clear();

    void DrawContent(TKorvaneCanvas& canvas, const TRect& b, std::int32_t scale) const;

    const std::vector<std::uint8_t>& ImageData() const { return fImageData; }
    TReportImageFormat ImageFormat() const { return fImageFormat; }
    const QString& SourcePath() const { return fSourcePath; }
    void SetSourcePath(const QString& v) { fSourcePath = v; }
    TReportImageFit FitMode() const { return fFitMode; }
    void SetFitMode(TReportImageFit v) { fFitMode = v; }
    // True once drawing found that the bytes do not decode (until new bytes come).
    bool DecodeFailed() const { return fDecodeFailed; }
    // The decoded picture, at least as many pixels as 300 dpi of the size it is drawn at
    // (or its own size where that is smaller); nil without one or when it does not decode.
    // Of a centred picture only the part inside visible (in the coordinates of Bounds,
    // upright) is decoded, with room around it; the whole without one.
    const QImage* Picture(const TRect& visible = TRect()) const;
    // The picture's own size in pixels from its header, which places and sizes it,
    // whatever size and part it was decoded at; empty without one or when its header
    // does not read.
    QSize PictureSize() const;
    // Where the decoded picture goes for an upright content drawing in b: the fit's
    // rectangle, or the part of it that was decoded.
    TRect DecodedPictureRect(const TRect& b, std::int32_t scale) const;
    // What an upright draw covers: the bounds, or more for a centred picture larger
    // than its frame, which is drawn unclipped.
    TRect DrawnBounds() const;

  private:
    void DrawPicture(TKorvaneCanvas& canvas, bool raiseOnDecodeFailure, const TRect& page);
    // The decoded picture is a cache of the bytes, so a const element may fill it.
    void RebuildCache(const TRect& visible) const;
    // Reads the header once; false when there is no picture or it does not read.
    bool ReadHeader() const;
    void InvalidateCache();
    // The part of the picture an upright drawing shows inside visible.
    QRect ShownPart(const TRect& visible) const;
    // The pixels to decode of a part for the current Bounds and fit.
    QSize DecodeSize(const QRect& part) const;
    // The cached picture holds the part, sharp enough for the current Bounds.
    bool CacheHolds(const QRect& part) const;
    // The cached picture is a part of the picture rather than the whole.
    bool DecodedInPart() const;

    std::vector<std::uint8_t> fImageData;
    TReportImageFormat fImageFormat = rifNone;
    QString fSourcePath;
    TReportImageFit fFitMode = rifProportional;
    mutable std::unique_ptr<QImage> fCachedBitmap;
    mutable QRect fCachedPart;  // of the picture, in its own pixels
    mutable QRect fShownPart;   // what the last drawing showed of it
    mutable QSize fPictureSize;
    mutable bool fDecodeFailed = false;
    // What the decoder raised, raised again by every drawing that must not go without it.
    mutable std::exception_ptr fDecodeError;
};

class TKorvane_ShapeElement : public TKorvane_GraphicItem {
  public:
    TKorvane_ShapeElement() = default;

    TKorvane_GraphicItemType ItemType() const override { return gitShape; }
    void Draw(TKorvaneCanvas& canvas) override;
    void WriteTo(TKorvaneValueWriter& writer) const override;
    void ReadFrom(TKorvaneValueReader& reader, bool canReadType) override;

    void DrawContent(TKorvaneCanvas& canvas, const TRect& b, std::int32_t scale) const;

    TReportShapeKind ShapeKind() const { return fShapeKind; }
    void SetShapeKind(TReportShapeKind v) { fShapeKind = v; }
    TColor FillColor() const { return fFillColor; }
    void SetFillColor(TColor v) { fFillColor = v; }
    TColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(TColor v) { fBorderColor = v; }
    std::int32_t BorderWidth() const { return fBorderWidth; }
    void SetBorderWidth(std::int32_t v) { fBorderWidth = v; }
    bool Filled() const { return fFilled; }
    void SetFilled(bool v) { fFilled = v; }

  private:
    TReportShapeKind fShapeKind = rskRect;
    TColor fFillColor = 0xE0E0E0;
    TColor fBorderColor = clBlack;
    std::int32_t fBorderWidth = 1;
    bool fFilled = false;
};

// The place of a timetable on the page; the designer and the PDF export draw the
// timetable itself from these values.
class TKorvane_ScheduleEmbed : public TKorvane_GraphicItem {
  public:
    TKorvane_ScheduleEmbed() = default;

    TKorvane_GraphicItemType ItemType() const override { return gitScheduleEmbed; }
    bool StandsUpright() const override { return true; }
    // The placeholder, never rotated.
    void Draw(TKorvaneCanvas& canvas) override;
    void WriteTo(TKorvaneValueWriter& writer) const override;
    void ReadFrom(TKorvaneValueReader& reader, bool canReadType) override;

    std::int32_t WeekIndex() const { return fWeekIndex; }
    void SetWeekIndex(std::int32_t v) { fWeekIndex = v; }
    // 0 classes, 1 teachers.
    std::int32_t Perspective() const { return fPerspective; }
    void SetPerspective(std::int32_t v) { fPerspective = v; }
    // 0 by ID, 1 by name.
    std::int32_t SortOrder() const { return fSortOrder; }
    void SetSortOrder(std::int32_t v) { fSortOrder = v; }
    // IDs shown; empty = all.
    const std::vector<std::int32_t>& FilterIDs() const { return fFilterIDs; }
    void SetFilterIDs(std::vector<std::int32_t> v) { fFilterIDs = std::move(v); }
    bool Transposed() const { return fTransposed; }
    void SetTransposed(bool v) { fTransposed = v; }
    // Days shown; empty = the input's working days.
    TWeekDays DayFilter() const { return fDayFilter; }
    void SetDayFilter(TWeekDays v) { fDayFilter = v; }
    // 0 = whole day, s = shift s.
    std::int32_t ShiftFilter() const { return fShiftFilter; }
    void SetShiftFilter(std::int32_t v) { fShiftFilter = v; }

  private:
    std::int32_t fWeekIndex = 0;
    std::int32_t fPerspective = 0;
    std::int32_t fSortOrder = 0;
    std::vector<std::int32_t> fFilterIDs;
    bool fTransposed = false;
    TWeekDays fDayFilter;
    std::int32_t fShiftFilter = 0;
};

using TKorvane_GraphicItemList = std::vector<std::unique_ptr<TKorvane_GraphicItem>>;

class TKorvane_PrintLayout : public TKorvane_GraphicItem {
  public:
    TKorvane_PrintLayout() = default;

    TKorvane_GraphicItemType ItemType() const override { return gitPrintLayout; }
    // The page at 96 DPI and its items in list order; margins are not drawn.
    void Draw(TKorvaneCanvas& canvas) override;
    void WriteTo(TKorvaneValueWriter& writer) const override;
    void ReadFrom(TKorvaneValueReader& reader, bool canReadType) override;

    void ApplyPagePreset();
    TRect PageBoundsPx(std::int32_t dpi) const;

    const QString& Name() const { return fName; }
    void SetName(const QString& v) { fName = v; }
    const TReportPageSetup& PageSetup() const { return fPage; }
    TReportPageSize PageSize() const { return fPage.Size; }
    void SetPageSize(TReportPageSize v) { fPage.Size = v; }
    TReportPageOrientation Orientation() const { return fPage.Orientation; }
    void SetOrientation(TReportPageOrientation v) { fPage.Orientation = v; }
    std::int32_t PageWidth() const { return fPage.Width; }
    void SetPageWidth(std::int32_t v) { fPage.Width = v; }
    std::int32_t PageHeight() const { return fPage.Height; }
    void SetPageHeight(std::int32_t v) { fPage.Height = v; }
    std::int32_t MarginLeft() const { return fPage.MarginLeft; }
    void SetMarginLeft(std::int32_t v) { fPage.MarginLeft = v; }
    std::int32_t MarginTop() const { return fPage.MarginTop; }
    void SetMarginTop(std::int32_t v) { fPage.MarginTop = v; }
    std::int32_t MarginRight() const { return fPage.MarginRight; }
    void SetMarginRight(std::int32_t v) { fPage.MarginRight = v; }
    std::int32_t MarginBottom() const { return fPage.MarginBottom; }
    void SetMarginBottom(std::int32_t v) { fPage.MarginBottom = v; }
    TColor BackgroundColor() const { return fPage.BackgroundColor; }
    void SetBackgroundColor(TColor v) { fPage.BackgroundColor = v; }
    // Owned, in drawing order: the first is at the bottom.
    TKorvane_GraphicItemList& Items() { return fItems; }
    const TKorvane_GraphicItemList& Items() const { return fItems; }

  private:
    QString fName = QStringLiteral("Layout");
    TReportPageSetup fPage{
        .MarginLeft = 15, .MarginTop = 15, .MarginRight = 15, .MarginBottom = 15};
    TKorvane_GraphicItemList fItems;
};

// The element factory of layout streams: a missing item is written as Int 0.
void WriteGraphicItem(TKorvaneValueWriter& writer, const TKorvane_GraphicItem* item);
// Reads the type code and the element it names; code 0 gives no item (nullptr). Cards,
// sheets and layouts are not accepted inside a layout.
std::unique_ptr<TKorvane_GraphicItem> ReadGraphicItem(TKorvaneValueReader& reader);

}  // namespace korvane
