#pragma once
// Decoding of the picture bytes stored in print layouts. The format is always the one
// the data names, never guessed from the content, and the picture is taken as stored:
// an EXIF orientation tag does not turn it. JPEG goes through libjpeg, PNG and BMP
// through Qt's own decoders. Pictures come back as premultiplied 32-bit images.

#include <QByteArrayView>
#include <QImage>
#include <QRect>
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

// A picture whose header promises more pixels than its data holds: cut short, or a size
// its bytes cannot possibly hold. The message names the size the header gives.
class EPictureDamaged : public EInvalidGraphic {
public:
    using EInvalidGraphic::EInvalidGraphic;
};

// Larger pictures are refused rather than allocated (64 megapixels, 256 MiB).
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

enum TPictureCodec : std::uint8_t { pcPng, pcJpeg, pcBmp };

// The picture's own size from its header; an invalid size when the header does not read.
QSize PictureSize(QByteArrayView bytes, TPictureCodec codec);

// The picture's own size, from its header and the length of its data alone: no pixel is
// decoded and nothing of its size allocated. Raises what DecodePicture would for a
// header that does not read (EInvalidGraphic), a picture beyond the limit of its
// decoder (EPictureTooLarge) and one whose data cannot hold the size its header gives
// (EPictureDamaged).
QSize CheckPicture(QByteArrayView bytes, TPictureCodec codec);

// The picture, or only the part of it given (in its own pixels), after CheckPicture.
// Given a size, at least that many pixels of it on each side where fewer do (a JPEG
// is decoded at a half, a quarter or an eighth, PNG and BMP are scaled down after
// decoding), so that a large picture costs what it is drawn at; a JPEG's part is all
// of it that is decoded. Raises what CheckPicture raises, EPictureDamaged for data
// that ends before the last row, and EInvalidGraphic for bytes that do not decode.
QImage DecodePicture(QByteArrayView bytes, TPictureCodec codec, QSize atLeast = QSize(),
                     QRect part = QRect());
// The same for bytes CheckPicture has passed, which are not checked again.
QImage DecodeCheckedPicture(QByteArrayView bytes, TPictureCodec codec, QSize atLeast,
                            QRect part);

// How many pixels the decoders have written since the program started: the cost of
// the decodes, which a caller can compare before and after.
long long PicturePixelsDecoded();

QImage DecodePngPicture(QByteArrayView bytes);
QImage DecodeJpegPicture(QByteArrayView bytes);
QImage DecodeBmpPicture(QByteArrayView bytes);

}  // namespace korvane
