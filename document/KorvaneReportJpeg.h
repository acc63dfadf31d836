#pragma once
// JPEG decoding for pictures stored inside print layouts, done by libjpeg directly
// so that a picture decodes the same whichever Qt image plugins are installed.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvane {

// Decodes a whole JPEG file held in memory into an RGB32 image. On failure returns
// a null image and puts libjpeg's reason into Error. Pictures are taken as stored:
// no EXIF orientation is applied.
QImage DecodeJpeg(const std::uint8_t* Data, std::size_t Size, std::string& Error);

}  // namespace korvane
