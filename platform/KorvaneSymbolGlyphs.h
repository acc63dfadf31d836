#pragma once
// The symbol glyphs that the stored data names by code point of the "Segoe MDL2
// Assets" font. That font does not exist on this platform, so each glyph the program
// shows is drawn here, into its em square, in the text colour.

class QColor;
class QPainter;
class QRectF;

namespace korvane {

inline constexpr char32_t kSymbolLock = 0xE72E;
// The page designer's buttons.
inline constexpr char32_t kSymbolZoomOut = 0xE71F;
inline constexpr char32_t kSymbolAdd = 0xE710;
inline constexpr char32_t kSymbolFit = 0xE73F;
inline constexpr char32_t kSymbolToFront = 0xE74A;
inline constexpr char32_t kSymbolToBack = 0xE74B;
inline constexpr char32_t kSymbolDelete = 0xE74D;
inline constexpr char32_t kSymbolCalendar = 0xE787;
inline constexpr char32_t kSymbolGrid = 0xE80A;
inline constexpr char32_t kSymbolZoomIn = 0xE8A3;
inline constexpr char32_t kSymbolText = 0xE8D2;
inline constexpr char32_t kSymbolPicture = 0xEB9F;
inline constexpr char32_t kSymbolSnap = 0xF0E4;
// The designer's property panel.
inline constexpr char32_t kSymbolAlignRight = 0xE8E2;
inline constexpr char32_t kSymbolAlignCenter = 0xE8E3;
inline constexpr char32_t kSymbolAlignLeft = 0xE8E4;
inline constexpr char32_t kSymbolFillColor = 0xE2B1;
inline constexpr char32_t kSymbolBorderColor = 0xE91B;
inline constexpr char32_t kSymbolRotate = 0xE895;

bool HasSymbolGlyph(char32_t code);
// Draws the glyph into the em square `cell`; false and nothing drawn for a code
// point without a glyph.
bool DrawSymbolGlyph(QPainter& painter, const QRectF& cell, char32_t code, const QColor& color);

}  // namespace korvane
