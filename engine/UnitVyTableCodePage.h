#pragma once
// Windows-1252, the single-byte code page of older project files: their strings of
// the value stream and their engine JSON text.

#include <cstdint>

namespace korvane {

// The character of a Windows-1252 byte; the five bytes that code page leaves
// undefined stand for the C1 control of the same value.
char16_t Windows1252Char(std::uint8_t byte);

}  // namespace korvane
