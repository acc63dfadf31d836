#pragma once
// Painting of the designer's canvas: the desk, the page with its background, the snap
// grid, the page border and margin lines, every element in z-order (timetables drawn
// live from the project's current timetable), the selection's frame and handles, and
// the rubber band. The window hands its state in; painting changes nothing.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "designer/DesignerView.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"
#include "platform/KorvaneCanvas.h"

namespace korvane {

inline constexpr TColor kDeskColor = RGBColor(80, 80, 80);
inline constexpr TColor kGridLineColor = RGBColor(200, 200, 200);
inline constexpr TColor kPageBorderColor = RGBColor(128, 128, 128);
inline constexpr TColor kMarginLineColor = RGBColor(96, 144, 168);
inline constexpr TColor kSelectionColor = RGBColor(0, 128, 255);
inline constexpr TColor kRotationStemColor = RGBColor(128, 128, 128);
inline constexpr TColor kRotationHandleColor = RGBColor(80, 160, 0);
inline constexpr TColor kSelectBandColor = RGBColor(0, 0, 255);
inline constexpr TColor kZoomBandColor = RGBColor(0, 128, 0);

// Distance of the rotation handle above the selection's top edge, screen pixels.
inline constexpr std::int32_t kRotationHandleDistance = 24;

class TEmbedPaintCache;

struct TDesignerPaintState {
    const TKorvane_PrintLayout* Layout = nullptr;
    const TKorvane_Project* Project = nullptr;  // nil: the layout's own page fields
    TDesignerView View;
    bool ShowGrid = true;
    std::int32_t GridStep = 38;
    const TKorvane_GraphicItem* Selected = nullptr;
    bool RectActive = false;
    TPoint RectStart;  // page pixels
    TPoint RectEnd;
    TToolKind ActiveTool = tkSelect;
    // The timetables painted before; nil draws every timetable from its grid.
    TEmbedPaintCache* Cache = nullptr;
    // The canvas pixels to repaint; empty for the whole canvas. Elements outside it
    // are not drawn.
    QRect Dirty;
};

// The project's page at 96 DPI, or the layout's without a project.
TRect DesignerPageRect(const TKorvane_PrintLayout& layout, const TKorvane_Project* project);
TColor DesignerPageColor(const TKorvane_PrintLayout& layout, const TKorvane_Project* project);
// The content rectangle inside the project's margins (check HasPositiveArea).
TRect ProjectMarginRect(const TKorvane_Project& project);

// The whole canvas; nothing without a layout. An element that raises while drawing is
// left out, so one damaged element never hides the page.
void PaintDesignerCanvas(QPainter& painter, const TDesignerPaintState& state);

// Dotted lines every step page pixels inside r, not on r's own edges; only the lines
// the canvas can show are drawn, so a huge page costs no more than a small one.
void DrawDesignerGrid(TKorvaneCanvas& canvas, const TRect& r, std::int32_t step);

// The embed's timetable from the project's current result through a throw-away grid
// sheet laid out at the size of r as the canvas's world transform maps it (see
// FitSheetToFrame), drawn sharp in device pixels from r's top-left corner, clipped to
// r and never rotated. The placeholder without a timetable or for an empty grid. The
// screen and the PDF both draw through it, so a printed page shows what the canvas
// shows.
void DrawScheduleEmbedLive(TKorvaneCanvas& canvas, TKorvane_ScheduleEmbed& embed, const TRect& r,
                           const TKorvane_Project* project, TEmbedPaintCache* cache = nullptr);

// The embed's filter as it applies to the input: its IDs, or none (all classes or
// teachers) when not one of them names a class (a teacher, by its perspective) that is
// still there, as the property panel then shows it.
std::vector<std::int32_t> EmbedFilterOf(const TKorvane_ScheduleEmbed& embed,
                                        const TScheduleInput& input);

// The throw-away sheet of a timetable at the project's own style: the embed's week,
// perspective, filter, order, days, transposition and shift (the hours of shift 1 and
// up; anything else is the whole day).
void FillEmbedSheet(TKorvane_GridSheet& sheet, const TKorvane_ScheduleEmbed& embed,
                    const TKorvane_Project& project);

// The factors a grid is laid out with: across (band and cell widths, padding and room
// box), down (band and cell heights) and for its fonts.
struct TGridScale {
    double Across = 1, Down = 1, Font = 1;
};

// The grid style scaled: sizes, fonts and padding, with the minimum sizes that keep the
// grid drawable. A single factor scales all alike.
TKorvane_GridStyle ScaleGridStyle(const TKorvane_GridStyle& style, double k);
TKorvane_GridStyle ScaleGridStyle(const TKorvane_GridStyle& style, const TGridScale& k);
// Lays the sheet (whose natural size is that of style) out at a frame of width × height
// device pixels: the bands keep at most their natural size, and the columns fill the
// rest of the width and the rows the rest of the height, each direction on its own, in
// whole pixels (a grid too fine for 2-pixel cells is clipped). Its texts keep their shape:
// a label font for each kind of label (names, day labels, hours), the largest at which
// every label of that kind fits its cells on one line, on more or a quarter turned, no
// larger than the grid grew; the header font the largest at which all labels fit the
// bands on one line (it bounds the cards' growth); and one card font for
// the whole grid, the largest at which every card's texts fit its cell in the
// arrangement that cell's shape allows (see CardsTakeCellShape), neither larger than the
// grid grew in its larger direction, the cards' not grown past the labels', and neither
// below 1 point. A band whose labels would print below 5 points takes the room they
// need at 5 points from the cells beside it, where some room lets them fit; where none
// does, the cards print no larger than the smallest label. zoom is the frame's device
// pixels per page pixel, so that the 5 points are those of the printed page. The cards
// are laid out; returns the factors used (Font: the cards').
TGridScale FitSheetToFrame(TKorvane_GridSheet& sheet, const TKorvane_GridStyle& style,
                           double width, double height, double zoom = 1);

// The painted timetables of the page's elements, kept between paints: a frame that
// changes something else (a text dragged over the page) copies them instead of
// rebuilding their grids. An entry holds for its element, its size in page pixels at
// the zoom, its settings, the project's count of changes, style and times, and the
// language: moving an element or panning the page keeps its picture, and every change
// draws it again. A picture is kept whole up to a size; a larger one (zoomed in on a
// large element) in tiles of the part around what the canvas shows, so that moving and
// panning find it again until they reach past that part.
class TEmbedPaintCache {
  public:
    struct TKey {
        const TKorvane_ScheduleEmbed* Embed = nullptr;
        std::int32_t Width = 0, Height = 0;  // Bounds, page pixels
        double Zoom = 0;
        double PixelRatio = 1;
        std::int32_t WeekIndex = 0, Perspective = 0, SortOrder = 0, ShiftFilter = 0;
        std::vector<std::int32_t> FilterIDs;
        bool Transposed = false;
        TWeekDays DayFilter;
        // The project and its count of changes (input, timetable, locks, names), and
        // the language the labels are in.
        const TKorvane_Project* Project = nullptr;
        std::uint64_t ProjectChanges = 0;
        int Language = 0;
        TKorvane_GridStyle Style;
        std::int32_t StartTimeMinutes = 0, LessonDurationMin = 0;
        std::vector<std::int32_t> BreakDurations;
        friend bool operator==(const TKey&, const TKey&) = default;
    };
    // The picture of one element: tiles of TileSize device pixels, numbered from the
    // frame's top-left corner; one tile the size of the frame when it is kept whole.
    struct TPicture {
        TKey Key;
        QSize Frame;
        QSize TileSize;
        std::map<std::pair<int, int>, QImage> Tiles;
    };
    // The picture of the key, or nil.
    TPicture* Find(const TKey& key);
    // An empty picture for the key, replacing the element's older one.
    TPicture& Start(TKey key, const QSize& frame, const QSize& tileSize);
    // A picture (or some of its tiles) was drawn from a grid.
    void CountRender() { ++fRenders; }
    // Forgets the elements that are no longer on the layout.
    void Prune(const TKorvane_PrintLayout& layout);
    void Clear() { fPictures.clear(); }
    std::size_t Size() const { return fPictures.size(); }
    // Pictures, or parts of one, drawn from a grid since the cache was made.
    std::int64_t Renders() const { return fRenders; }
    // The device pixels of every tile kept.
    std::int64_t KeptPixels() const;

  private:
    std::vector<TPicture> fPictures;
    std::int64_t fRenders = 0;
};

// The canvas pixels an element and its selection adornments can touch at the view:
// its turned frame, the handles and the rotation handle, with room for a border.
// A drag step repaints only the extents of the element before and after.
QRect ElementScreenExtent(const TKorvane_GraphicItem& item, const TDesignerView& view);

// Where the selection's adornments are painted, screen pixels: the nine handles in
// handle order (corners and edge centres, then the centre) and the rotation handle.
struct TSelectionPoints {
    std::array<TPoint, 9> Handles;
    TPoint Rotate;
};
TSelectionPoints SelectionFramePoints(const TKorvane_GraphicItem& item, const TDesignerView& view);

// The turned frame, the nine handles and (for text, picture and shape elements) the
// rotation handle of the element, in screen pixels.
void DrawSelectionFrame(TKorvaneCanvas& canvas, const TKorvane_GraphicItem& item,
                        const TDesignerView& view);

}  // namespace korvane
