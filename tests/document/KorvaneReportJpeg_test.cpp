#include "document/KorvaneReportJpeg.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace korvane {
namespace {

QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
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

TEST(DecodeJpeg, ReportsDamagedAndForeignData) {
    QImage colour(16, 16, QImage::Format_RGB32);
    colour.fill(Qt::red);
    QImage decoded;
    EXPECT_EQ(Decode(Encode(colour, "PNG"), decoded), "Not a JPEG file: starts with 0x89 0x50");
    EXPECT_TRUE(decoded.isNull());
    EXPECT_EQ(Decode(QByteArray(), decoded), "Empty JPEG data");
    EXPECT_EQ(Decode(Encode(colour, "JPEG").left(2), decoded), "JPEG datastream contains no image");
}

}  // namespace
}  // namespace korvane
