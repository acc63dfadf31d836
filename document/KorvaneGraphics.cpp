#include "document/KorvaneGraphics.h"

#include <cmath>
#include <numbers>

namespace korvane {

namespace {

// Items written in this session, or copied through a stream, read with the newest
// branch unless a project reader says otherwise.
std::int32_t gFileFormatVersion = kKorvaneFileFormatVersion;

}  // namespace

std::int32_t FileFormatVersion() {
    return gFileFormatVersion;
}

void SetFileFormatVersion(std::int32_t version) {
    gFileFormatVersion = version;
}

TFileFormatVersionScope::TFileFormatVersionScope(std::int32_t version)
    : fPrevious(gFileFormatVersion) {
    gFileFormatVersion = version;
}

TFileFormatVersionScope::~TFileFormatVersionScope() {
    gFileFormatVersion = fPrevious;
}

bool TKorvane_GraphicItem::HitTest(const TPoint& pt) const {
    if (!fVisible) return false;
    const std::int32_t rotation = DrawnRotation();
    if (rotation == 0) return fBounds.Contains(pt);
    const double theta = -rotation * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Summed in 64 bits: bounds read from a file may lie near the 32-bit limits.
    const double cx = (static_cast<std::int64_t>(fBounds.Left) + fBounds.Right) * 0.5;
    const double cy = (static_cast<std::int64_t>(fBounds.Top) + fBounds.Bottom) * 0.5;
    const double dx = pt.X - cx;
    const double dy = pt.Y - cy;
    const TPoint turned{RoundHalfEven(cx + dx * c - dy * s), RoundHalfEven(cy + dx * s + dy * c)};
    return fBounds.Contains(turned);
}

void TKorvane_GraphicItem::WriteTo(TKorvaneValueWriter& writer) const {
    writer.WriteInteger(ItemType());
    writer.WriteRawRect(fBounds);
    writer.WriteBoolean(fVisible);
    writer.WriteInteger(fRotation);
}

void TKorvane_GraphicItem::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    if (canReadType) reader.ReadInteger();
    fBounds = reader.ReadRawRect();
    fVisible = reader.ReadBoolean();
    fRotation = FileFormatVersion() >= kRotationSinceVersion ? reader.ReadInteger() : 0;
}

}  // namespace korvane
