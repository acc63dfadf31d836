#include "engine/UnitVyTableCodePage.h"

#include <gtest/gtest.h>

#include <utility>

namespace korvane {
namespace {

// Latin-1 below 0x80 and from 0xA0; the table between; the five undefined bytes
// as the C1 control of their value.
TEST(CodePageTest, Windows1252BytesReadAsTheirCharacters) {
    const std::pair<std::uint8_t, char16_t> cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}, {0x8C, 0x0152},
        {0x96, 0x2013}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& [byte, character] : cases)
        EXPECT_EQ(int{Windows1252Char(byte)}, int{character}) << int{byte};
}

}  // namespace
}  // namespace korvane
