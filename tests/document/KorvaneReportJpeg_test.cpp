/*
 * Tests DecodeJpeg, which takes a byte pointer and length and returns a QImage, reporting failure
 * through a string that stays empty on success. Test pictures are encoded either through Qt into
 * an in-memory buffer or directly with libjpeg for CMYK. The tests check decoded colours within
 * JPEG loss and the exact error messages for bad input.
 */
#include "document/KorvaneReportJpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace korvane {
namespace {

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    // QBuffer writes into bytes, so the encoded data is returned without touching the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 95));
    return bytes;
}

std::string Decode(const QByteArray& bytes, QImage& image) {
    std::string error;
    image = DecodeJpeg(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size()), error);
    return error;
}

TEST(DecodeJpeg, DecodesColourAndGreyPictures) {
    QImage colour(40, 20, QImage::Format_RGB32);
    colour.fill(QColor(200, 30, 40));
    for (int x = 20; x < 40; ++x)
        for (int y = 0; y < 20; ++y) colour.setPixel(x, y, qRgb(20, 40, 220));
    // The same picture is checked in colour and as 8-bit grey. A tolerance of 12 per channel
    // absorbs lossy compression at quality 95.
    for (const QImage& source : {colour, colour.convertToFormat(QImage::Format_Grayscale8)}) {
        QImage decoded;
        EXPECT_EQ(Decode(Encode(source, "JPEG"), decoded), "");
        ASSERT_EQ(decoded.size(), QSize(40, 20));
        for (int x : {5, 35}) {
            const QColor got = decoded.pixelColor(x, 10);
            const QColor want = source.pixelColor(x, 10);
            EXPECT_NEAR(got.red(), want.red(), 12);
            EXPECT_NEAR(got.green(), want.green(), 12);
            EXPECT_NEAR(got.blue(), want.blue(), 12);
        }
    }
}

// A CMYK picture of one colour; libjpeg marks it as Adobe CMYK, whose values are
// stored inverted (255 = no ink), as picture editors write it.
QByteArray CmykJpeg(const unsigned char (&cmyk)[4]) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets out and size when compression finishes. The
    // caller then releases it with free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    unsigned char row[8 * 4];
    for (int x = 0; x < 8; ++x)
        for (int k = 0; k < 4; ++k) row[x * 4 + k] = cmyk[k];
    // All 8 scanlines reuse the same single-colour row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row;
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

TEST(DecodeJpeg, TurnsCmykIntoRgb) {
    QImage decoded;
    // In the inverted convention 255 means no ink. So no cyan, full magenta, full yellow and no
    // black must decode to nearly pure red.
    EXPECT_EQ(Decode(CmykJpeg({255, 0, 0, 255}), decoded), "");
    ASSERT_EQ(decoded.size(), QSize(8, 8));
    const QColor got = decoded.pixelColor(4, 4);
    EXPECT_GE(got.red(), 245);
    EXPECT_LE(got.green(), 10);
    EXPECT_LE(got.blue(), 10);
}

TEST(DecodeJpeg, ReportsDamagedAndForeignData) {
    QImage colour(16, 16, QImage::Format_RGB32);
    colour.fill(Qt::red);
    QImage decoded;
    // Data that is not JPEG is rejected with its first two bytes in the message, and the output
    // image is left null.
    EXPECT_EQ(Decode(Encode(colour, "PNG"), decoded), "Not a JPEG file: starts with 0x89 0x50");
    EXPECT_TRUE(decoded.isNull());
    EXPECT_EQ(Decode(QByteArray(), decoded), "Empty JPEG data");
    // Only the first two bytes of a valid JPEG are passed, so decoding stops before any image
    // data.
    EXPECT_EQ(Decode(Encode(colour, "JPEG").left(2), decoded), "JPEG datastream contains no image");
}

}  // namespace
}  // namespace korvane
