#pragma once
// The look of timetable grids: sizes, colours and fonts with which grid sheets and
// their lesson cards are drawn, its stream encoding, and the card palette.

#include <QString>
#include <cstdint>

#include "document/KorvaneValueStream.h"
#include "platform/KorvaneCanvas.h"

namespace korvane {

struct TKorvane_GridStyle {
    std::int32_t HeaderHeight = 40;   // px
    std::int32_t SidebarWidth = 100;  // px
    std::int32_t CellWidth = 140;     // px
    std::int32_t CellHeight = 75;     // px
    TColor GridLineColor = 0xC8C8C8;  // grid lines and the room separator
    TColor HeaderBgColor = 0xF0F0F0;  // header and side band
    TColor HeaderFgColor = 0x000000;
    QString HeaderFontName = QStringLiteral("Segoe UI");
    std::int32_t HeaderFontSize = 11;  // pt
    QString CardFontName = QStringLiteral("Segoe UI");
    std::int32_t CardFontSize = 10;  // pt, the size card texts start from
    TFontStyles CardSubjectFontStyle = TFontStyles::Of(fsBold);
    std::int32_t CardPadding = 3;  // left and right inner margin
    TColor CardBorderColor = 0xA0A0A0;
    std::int32_t CardCornerRadius = 4;  // 0 or less: square corners
    bool ShowRoom = true;
    std::int32_t RoomBoxWidth = 32;
    bool ShowTeachers = true;
    // Not stored: a grid laid out to fill a printed frame lets each card arrange its texts
    // by the shape of its cell (the subject on more lines in a tall cell, everything on one
    // line in a wide and low one, a quarter turn in one much taller than wide); the grid
    // sheets of the main window keep the one arrangement.
    bool CardsTakeCellShape = false;
    // Not stored either: the label fonts of such a grid, each kind fitted to its own cells
    // (the entity names, the first hour of each day with its day name, the other hours);
    // 0 takes HeaderFontSize. Its labels, too, take the shape of their cells.
    std::int32_t NameLabelFontSize = 0;
    std::int32_t DayLabelFontSize = 0;
    std::int32_t HourLabelFontSize = 0;

    static TKorvane_GridStyle Default() { return TKorvane_GridStyle{}; }
    friend bool operator==(const TKorvane_GridStyle&, const TKorvane_GridStyle&) = default;
};

// Every field but ShowTeachers, which the project stores apart, CardsTakeCellShape and
// the label font sizes; reading leaves them as they are.
void WriteGridStyle(TKorvaneValueWriter& writer, const TKorvane_GridStyle& style);
void ReadGridStyle(TKorvaneValueReader& reader, TKorvane_GridStyle& style);

inline constexpr int kPaletteSize = 12;

// The card background for a subject: white for a negative index, otherwise palette
// entry index mod 12.
TColor PaletteColor(std::int32_t index);

}  // namespace korvane
