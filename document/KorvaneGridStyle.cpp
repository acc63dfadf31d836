/*
 * Turns a grid style into a run of values on a stream and back, and maps a subject index to a card
 * background. The writer and reader walk the fields in one fixed order with matching value kinds,
 * so a stream holds no names or counts to recover by.
 */
#include "document/KorvaneGridStyle.h"

namespace korvane {

namespace {

// The table's length is tied to kPaletteSize, which PaletteColor uses as its modulus.
constexpr TColor kPalette[kPaletteSize] = {
    0xE0E0FF, 0xE0FFE0, 0xFFE0E0, 0xE0FFFF, 0xFFE0FF, 0xFFFFE0,
    0xD0E8FF, 0xE8FFD0, 0xFFE8D0, 0xD0FFE8, 0xE8D0FF, 0xFFD0E8,
};

}  // namespace

// ReadGridStyle takes the fields back in exactly this order; a field added or moved here must move
// there too, or every later field is read as another.
void WriteGridStyle(TKorvaneValueWriter& writer, const TKorvane_GridStyle& style) {
    writer.WriteInteger(style.HeaderHeight);
    writer.WriteInteger(style.SidebarWidth);
    writer.WriteInteger(style.CellWidth);
    writer.WriteInteger(style.CellHeight);
    WriteColor(writer, style.GridLineColor);
    WriteColor(writer, style.HeaderBgColor);
    WriteColor(writer, style.HeaderFgColor);
    writer.WriteString(style.HeaderFontName);
    writer.WriteInteger(style.HeaderFontSize);
    writer.WriteString(style.CardFontName);
    writer.WriteInteger(style.CardFontSize);
    // The font style goes as its bit set in one raw byte, not as an integer.
    writer.WriteRawUInt8(style.CardSubjectFontStyle.Bits);
    writer.WriteInteger(style.CardPadding);
    WriteColor(writer, style.CardBorderColor);
    writer.WriteInteger(style.CardCornerRadius);
    writer.WriteBoolean(style.ShowRoom);
    writer.WriteInteger(style.RoomBoxWidth);
}

void ReadGridStyle(TKorvaneValueReader& reader, TKorvane_GridStyle& style) {
    style.HeaderHeight = reader.ReadInteger();
    style.SidebarWidth = reader.ReadInteger();
    style.CellWidth = reader.ReadInteger();
    style.CellHeight = reader.ReadInteger();
    style.GridLineColor = ReadColor(reader);
    style.HeaderBgColor = ReadColor(reader);
    style.HeaderFgColor = ReadColor(reader);
    style.HeaderFontName = reader.ReadString();
    style.HeaderFontSize = reader.ReadInteger();
    style.CardFontName = reader.ReadString();
    style.CardFontSize = reader.ReadInteger();
    style.CardSubjectFontStyle = TFontStyles::FromBits(reader.ReadRawUInt8());
    style.CardPadding = reader.ReadInteger();
    style.CardBorderColor = ReadColor(reader);
    style.CardCornerRadius = reader.ReadInteger();
    style.ShowRoom = reader.ReadBoolean();
    style.RoomBoxWidth = reader.ReadInteger();
}

TColor PaletteColor(std::int32_t index) {
    // Negatives are caught first: % keeps the sign in C++, so they would index before the table.
    if (index < 0) return clWhite;
    // Example: index 14 gives entry 14 % 12 = 2.
    return kPalette[index % kPaletteSize];
}

}  // namespace korvane
