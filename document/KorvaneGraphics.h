#pragma once
// Everything drawn on a timetable sheet or a printable page derives from
// TKorvane_GraphicItem: a rectangle with visibility and rotation that draws itself on
// a canvas, tells whether a point hits it, and streams its header.

#include <cstdint>

#include "document/KorvaneValueStream.h"
#include "platform/KorvaneCanvas.h"
#include "platform/KorvaneGeometry.h"

namespace korvane {

// The format version the writer produces and the newest the readers know.
inline constexpr std::int32_t kKorvaneFileFormatVersion = 19;
// Item headers carry the rotation from this version on.
inline constexpr std::int32_t kRotationSinceVersion = 9;

// The version of the project file being read; every item reader consults it for its
// version gates. Process-wide, used on the user-interface thread only.
std::int32_t FileFormatVersion();
void SetFileFormatVersion(std::int32_t version);

// Sets FileFormatVersion for the lifetime of the scope and restores the previous
// value afterwards, also when reading fails.
class TFileFormatVersionScope {
public:
    explicit TFileFormatVersionScope(std::int32_t version);
    ~TFileFormatVersionScope();
    TFileFormatVersionScope(const TFileFormatVersionScope&) = delete;
    TFileFormatVersionScope& operator=(const TFileFormatVersionScope&) = delete;

private:
    std::int32_t fPrevious;
};

// One byte: the code written in every item header.
enum TKorvane_GraphicItemType : std::uint8_t {
    gitNone = 0,
    gitAtomCard = 1,
    gitGridSheet = 2,
    gitText = 3,
    gitImage = 4,
    gitShape = 5,
    gitPrintLayout = 6,
    gitScheduleEmbed = 7,
};

class TKorvane_GraphicItem {
public:
    virtual ~TKorvane_GraphicItem() = default;
    TKorvane_GraphicItem(const TKorvane_GraphicItem&) = delete;
    TKorvane_GraphicItem& operator=(const TKorvane_GraphicItem&) = delete;

    const TRect& Bounds() const { return fBounds; }
    void SetBounds(const TRect& bounds) { fBounds = bounds; }
    bool Visible() const { return fVisible; }
    void SetVisible(bool visible) { fVisible = visible; }
    // Degrees, positive = clockwise on screen (y grows downwards).
    std::int32_t Rotation() const { return fRotation; }
    void SetRotation(std::int32_t degrees) { fRotation = degrees; }

    virtual TKorvane_GraphicItemType ItemType() const = 0;
    virtual void Draw(TKorvaneCanvas& canvas) = 0;
    // An item that is always drawn upright, whatever its Rotation says (a timetable,
    // whose grid is never turned); its Rotation is kept as it was read.
    virtual bool StandsUpright() const { return false; }
    // The turn the item is drawn, framed and hit with, on the screen and the page.
    std::int32_t DrawnRotation() const { return StandsUpright() ? 0 : fRotation; }
    // Never true for an invisible item. A turned item turns the point back about the
    // centre of Bounds by its DrawnRotation and tests that.
    bool HitTest(const TPoint& pt) const;
    // The item header: Int type code, raw 16 Bounds, Bool Visible, Int Rotation.
    // Overrides call the base first.
    virtual void WriteTo(TKorvaneValueWriter& writer) const;
    // With canReadType the type code is read first and ignored (a factory that read it
    // itself passes false). Before version 9 the header ends after Visible and the
    // rotation becomes 0.
    virtual void ReadFrom(TKorvaneValueReader& reader, bool canReadType);

protected:
    TKorvane_GraphicItem() = default;

private:
    TRect fBounds;
    bool fVisible = true;
    std::int32_t fRotation = 0;
};

}  // namespace korvane
