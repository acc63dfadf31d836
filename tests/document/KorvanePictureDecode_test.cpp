#include "document/KorvanePictureDecode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "tests/document/LargePictures.h"

namespace korvane {
namespace {

using test::BlackPng;
using test::HalvesJpeg;

QByteArray Saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

std::string DecodeError(QImage (*decode)(QByteArrayView), const QByteArray& bytes) {
    try {
        decode(bytes);
    } catch (const EInvalidGraphic& e) {
        return e.what();
    }
    return "no error";
}

// An EXIF block saying "rotate 90 degrees clockwise to display" (orientation 6).
QByteArray ExifOrientation6() {
    return QByteArray::fromHex(
        "457869660000"                          // "Exif\0\0"
        "49492a0008000000"                      // little-endian TIFF, IFD at 8
        "0100" "120103000100000006000000"       // one entry: Orientation = 6
        "00000000");
}

// An 8 x 4 JPEG, left half red and right half blue, tagged with an EXIF rotation.
QByteArray RotatedJpeg() {
    return HalvesJpeg(8, 4, 95, ExifOrientation6());
}

TEST(KorvanePictureDecode, PngKeepsItsPixelsAndAlpha) {
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(qRgba(0, 0, 255, 255));
    source.setPixel(1, 0, qRgba(255, 0, 0, 128));
    const QImage image = DecodePngPicture(Saved(source, "PNG"));
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 255, 255));
    // Stored premultiplied: half-transparent red holds red 128.
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 128);
    EXPECT_EQ(qRed(image.pixel(1, 0)), 128);
    EXPECT_EQ(image.pixelColor(1, 0).red(), 255);
}

TEST(KorvanePictureDecode, BmpDecodes) {
    QImage source(4, 4, QImage::Format_RGB32);
    source.fill(qRgb(10, 200, 30));
    const QImage image = DecodeBmpPicture(Saved(source, "BMP"));
    ASSERT_EQ(image.size(), QSize(4, 4));
    EXPECT_EQ(image.pixel(3, 3), qRgb(10, 200, 30));
}

TEST(KorvanePictureDecode, TheNamedFormatIsNeverGuessedFromTheContent) {
    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(Qt::white);
    EXPECT_EQ(DecodeError(DecodeBmpPicture, Saved(source, "PNG")), "Invalid BMP image");
    EXPECT_EQ(DecodeError(DecodePngPicture, Saved(source, "BMP")), "Invalid PNG image");
    EXPECT_EQ(DecodeError(DecodePngPicture, QByteArray()), "Invalid PNG image");
    EXPECT_EQ(DecodeError(DecodeJpegPicture, Saved(source, "PNG")),
              "JPEG error: Not a JPEG file: starts with 0x89 0x50");
    EXPECT_EQ(DecodeError(DecodeJpegPicture, QByteArray()), "JPEG error: empty data");
}

TEST(KorvanePictureDecode, JpegIsTakenAsStoredWithoutExifRotation) {
    const QByteArray jpeg = RotatedJpeg();
    // The test picture really asks to be turned: a reader that follows EXIF would.
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader turning(&buffer, "jpeg");
    turning.setAutoTransform(true);
    if (turning.canRead()) {
        ASSERT_EQ(turning.read().size(), QSize(4, 8));
    }

    const QImage image = DecodeJpegPicture(jpeg);
    ASSERT_EQ(image.size(), QSize(8, 4));
    const QRgb left = image.pixel(1, 2);
    const QRgb right = image.pixel(6, 2);
    EXPECT_GT(qRed(left), 200);
    EXPECT_LT(qBlue(left), 60);
    EXPECT_GT(qBlue(right), 200);
    EXPECT_LT(qRed(right), 60);
}

TEST(KorvanePictureDecode, TruncatedJpegHeaderFails) {
    const QByteArray jpeg = RotatedJpeg();
    EXPECT_EQ(DecodeError(DecodeJpegPicture, jpeg.left(40)),
              "JPEG error: JPEG datastream contains no image");
}

// A JPEG decodes at the smallest of its scales that keeps the size asked for, and
// whole without one; its size is read from the header alone.
TEST(KorvanePictureDecode, JpegDecodesAtTheSizeItIsDrawnAt) {
    const QByteArray jpeg = HalvesJpeg(2000, 1600);
    EXPECT_EQ(PictureSize(jpeg, pcJpeg), QSize(2000, 1600));
    struct TCase {
        QSize AtLeast, Decoded;
    };
    for (const TCase& c : {TCase{QSize(), QSize(2000, 1600)}, TCase{QSize(300, 300), QSize(500, 400)},
                           TCase{QSize(1, 1), QSize(250, 200)},
                           TCase{QSize(1200, 100), QSize(2000, 1600)},
                           TCase{QSize(900, 700), QSize(1000, 800)}}) {
        const QImage image = DecodePicture(jpeg, pcJpeg, c.AtLeast);
        EXPECT_EQ(image.size(), c.Decoded) << c.AtLeast.width() << "x" << c.AtLeast.height();
        EXPECT_GT(qRed(image.pixel(image.width() / 4, 5)), 200);
        EXPECT_GT(qBlue(image.pixel(image.width() * 3 / 4, 5)), 200);
    }
    EXPECT_EQ(PictureSize(QByteArray("no picture"), pcJpeg), QSize());
}

// A picture past what its decoder may allocate is named too large, with its size and
// the limit, in the current language; a smaller one of the same kind decodes.
TEST(KorvanePictureDecode, TooLargePictureSaysSoWithItsSizeAndTheLimit) {
    const QByteArray huge = BlackPng(30000, 30000);
    EXPECT_EQ(PictureSize(huge, pcPng), QSize(30000, 30000));
    const long long limit =
        std::min<long long>(kMaxPicturePixels, QImageReader::allocationLimit() * 1024LL * 1024 / 4);
    try {
        DecodePicture(huge, pcPng, QSize(100, 100));
        ADD_FAILURE() << "no error";
    } catch (const EPictureTooLarge& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("The picture is too large: 30000 × 30000 pixels (at most %1 "
                                 "megapixels)")
                      .arg(limit / 1000000));
    }
    EXPECT_EQ(DecodePicture(BlackPng(300, 200), pcPng).size(), QSize(300, 200));
}

}  // namespace
}  // namespace korvane
