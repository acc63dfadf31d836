#pragma once
// Decoding of the picture bytes stored in print layouts. The format is always the one
// the data names, never guessed from the content, and the picture is taken as stored:
// an EXIF orientation tag does not turn it. JPEG goes through libjpeg, PNG and BMP
// through Qt's own decoders. Pictures come back as premultiplied 32-bit images.

#include <QByteArrayView>
#include <QImage>
#include <stdexcept>

namespace korvane {

class EInvalidGraphic : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Larger pictures are refused rather than allocated (64 megapixels, 256 MiB).
inline constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

QImage DecodePngPicture(QByteArrayView bytes);
QImage DecodeJpegPicture(QByteArrayView bytes);
QImage DecodeBmpPicture(QByteArrayView bytes);

}  // namespace korvane
