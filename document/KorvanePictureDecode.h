#pragma once
// Decoding of the picture bytes stored in print layouts. The format is always the one
// the data names, never guessed from the content, and the picture is taken as stored:
// an EXIF orientation tag does not turn it. JPEG goes through libjpeg, PNG and BMP
// through Qt's own decoders. Pictures come back as premultiplied 32-bit images.

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <stdexcept>

namespace korvane {

class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture that is valid but has more pixels than can be decoded; the message names
// its size and the limit.
class EPictureTooLarge : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// Larger pictures are refused rather than allocated (64 megapixels, 256 MiB).
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

enum TPictureCodec : std::uint8_t { pcPng, pcJpeg, pcBmp };

// The picture's own size from its header; an invalid size when the header does not read.
QSize PictureSize(QByteArrayView bytes, TPictureCodec codec);

// The whole picture, or, given a size, at least that many pixels on each side where the
// decoder can do with fewer (a JPEG is decoded at a half, a quarter or an eighth), so
// that a large picture costs what it is drawn at. Raises EPictureTooLarge for a picture
// beyond the limit of its decoder and EInvalidGraphic for bytes that do not decode.
QImage DecodePicture(QByteArrayView bytes, TPictureCodec codec, QSize atLeast = QSize());

QImage DecodePngPicture(QByteArrayView bytes);
QImage DecodeJpegPicture(QByteArrayView bytes);
QImage DecodeBmpPicture(QByteArrayView bytes);

}  // namespace korvane
