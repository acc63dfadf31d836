#include "document/KorvanePictureDecode.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "document/KorvaneReportDraw.h"
#include "tests/document/LargePictures.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

using test::BlackPng;
using test::HalvesJpeg;
using test::JpegClaiming;
using test::JpegSegment;
using test::NoisyPicture;
using test::PngClaiming;
using test::SavedPicture;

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

QString CutShort(int w, int h) {
    return QStringLiteral("The picture is cut short: its data ends before its %1 × %2 pixels")
        .arg(w)
        .arg(h);
}

QString DoesNotFit(int w, int h, const QByteArray& bytes) {
    return QStringLiteral("The picture's size does not fit its data: %1 × %2 pixels in %3 bytes")
        .arg(w)
        .arg(h)
        .arg(bytes.size());
}

// The message the picture is refused with, by the header check or by the decode.
QString DamagedMessage(const QByteArray& bytes, TPictureCodec codec, bool decode) {
    try {
        if (decode)
            DecodePicture(bytes, codec, QSize(100, 100));
        else
            CheckPicture(bytes, codec);
    } catch (const EPictureDamaged& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("not refused as damaged");
}

struct TDamagedCase {
    const char* Name;
    QByteArray Bytes;
    TPictureCodec Codec;
    QString Message;
};

// A header that promises more than the data holds is refused, by the check of the
// header and the data's length alone and by the decode, before any pixel is decoded;
// the whole pictures pass.
TEST(KorvanePictureDecode, PictureWhoseDataCannotHoldItsSizeIsRefusedBeforeAPixelIsDecoded) {
    const QImage photo = NoisyPicture(200, 160);
    const QByteArray jpeg = SavedPicture(photo, "JPEG");
    const QByteArray png = SavedPicture(photo, "PNG");
    const QByteArray bmp = SavedPicture(photo, "BMP");
    const QByteArray lyingJpeg = JpegClaiming(65000, 65000);
    const QByteArray lyingPng = PngClaiming(4000, 4000);
    const QByteArray runs = test::RunLengthBmp(200, 160);
    const QByteArray topDown = test::TopDownBmp(photo);
    const TDamagedCase cases[] = {
        {"JPEG claiming 65000 x 65000", lyingJpeg, pcJpeg, DoesNotFit(65000, 65000, lyingJpeg)},
        {"PNG claiming 4000 x 4000", lyingPng, pcPng, DoesNotFit(4000, 4000, lyingPng)},
        {"JPEG cut in half", jpeg.left(jpeg.size() / 2), pcJpeg, CutShort(200, 160)},
        {"JPEG without its end marker and its last rows' data", jpeg.chopped(2 + 64), pcJpeg,
         CutShort(200, 160)},
        {"BMP cut in half", bmp.left(bmp.size() / 2), pcBmp, CutShort(200, 160)},
        {"BMP without its last byte", bmp.chopped(1), pcBmp, CutShort(200, 160)},
        {"top-down BMP without its last byte", topDown.chopped(1), pcBmp, CutShort(200, 160)},
        {"run-length BMP without its end code and its last row", runs.chopped(2 + 4), pcBmp,
         CutShort(200, 160)},
        {"run-length BMP cut in half", runs.left(runs.size() / 2), pcBmp, CutShort(200, 160)},
        {"PNG cut in half", png.left(png.size() / 2), pcPng, CutShort(200, 160)},
    };
    for (const TDamagedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const long long before = PicturePixelsDecoded();
        EXPECT_EQ(DamagedMessage(c.Bytes, c.Codec, false), c.Message);
        EXPECT_EQ(DamagedMessage(c.Bytes, c.Codec, true), c.Message);
        EXPECT_EQ(PicturePixelsDecoded(), before);
    }
    for (const auto& [bytes, codec] :
         {std::pair{jpeg, pcJpeg}, std::pair{png, pcPng}, std::pair{bmp, pcBmp},
          std::pair{runs, pcBmp}, std::pair{topDown, pcBmp}}) {
        EXPECT_EQ(CheckPicture(bytes, codec), QSize(200, 160));
        EXPECT_EQ(DecodePicture(bytes, codec).size(), QSize(200, 160));
    }
    // Row y of the run-length picture, counted from the bottom, is grey y. A picture
    // may end its runs early: the rows it leaves out are the first colour of its
    // palette, never memory left as it was.
    EXPECT_EQ(DecodePicture(runs, pcBmp).pixel(100, 159 - 37), qRgb(37, 37, 37));
    const QImage early = DecodePicture(test::RunLengthBmp(200, 160, 10), pcBmp);
    EXPECT_EQ(early.pixel(100, 159 - 9), qRgb(9, 9, 9));
    for (const int y : {0, 80, 159 - 10}) EXPECT_EQ(early.pixel(199, y), qRgb(0, 0, 0)) << y;
}

struct TWholeCase {
    const char* Name;
    QByteArray Bytes;
    const char* Extension;
    QImage Expected;  // the picture's pixels
};

// The picture printed by an element whose box is exactly its size.
QImage Printed(const QByteArray& bytes, const char* extension, QSize size) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.") + QLatin1String(extension));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TKorvane_ImageElement element;
    element.SetBounds(TRect::FromSize(0, 0, size.width(), size.height()));
    element.SetFitMode(rifStretch);
    element.LoadFromFile(path);
    QImage page(size, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    TKorvaneCanvas canvas(painter);
    element.Draw(canvas);
    painter.end();
    return page;
}

// Pictures whose decoder gives every pixel of the size their header states are taken
// and printed as they are: rows stored top first (a negative height), a JPEG (baseline
// or progressive) whose rows are whole but whose end marker is missing, a run-length
// BMP whose every row ends but which lacks its end-of-picture code.
TEST(KorvanePictureDecode, PictureTheDecoderReadsWholeIsTakenAndPrinted) {
    const QImage photo = NoisyPicture(600, 400);
    const QByteArray jpeg = SavedPicture(photo, "JPEG");
    ASSERT_GT(JpegSegment(jpeg, 0xC0), 0) << "not a baseline picture";
    const QByteArray progressive = SavedPicture(photo, "JPEG", true);
    QImage grey(200, 160, QImage::Format_RGB32);
    for (int y = 0; y < 160; ++y)  // row y counted from the bottom is grey y
        for (int x = 0; x < 200; ++x) grey.setPixel(x, 159 - y, qRgb(y, y, y));
    const TWholeCase cases[] = {
        {"top-down BMP", test::TopDownBmp(photo), "bmp", photo},
        {"JPEG without its end marker", jpeg.chopped(2), "jpg", DecodePicture(jpeg, pcJpeg)},
        {"progressive JPEG without its end marker", progressive.chopped(2), "jpg",
         DecodePicture(progressive, pcJpeg)},
        {"run-length BMP without its end code", test::RunLengthBmp(200, 160).chopped(2), "bmp",
         grey},
    };
    for (const TWholeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TPictureCodec codec = QByteArray(c.Extension) == "jpg" ? pcJpeg : pcBmp;
        const QSize size = c.Expected.size();
        EXPECT_EQ(CheckPicture(c.Bytes, codec), size);
        const QImage decoded = DecodePicture(c.Bytes, codec);
        const QImage printed = Printed(c.Bytes, c.Extension, size);
        printed.save(QStringLiteral(KORVANE_BINARY_DIR "/picture_taken_") +
                     QString::fromUtf8(c.Name).replace(QLatin1Char(' '), QLatin1Char('_')) +
                     QStringLiteral(".png"));
        ASSERT_EQ(decoded.size(), size);
        int differing = 0;
        for (int y = 0; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 5) {
                const QRgb expected = c.Expected.pixel(x, y) | 0xFF000000;
                differing += decoded.pixel(x, y) != expected;
                differing += printed.pixel(x, y) != expected;
            }
        EXPECT_EQ(differing, 0);
        // The last row and column are there too.
        EXPECT_EQ(printed.pixel(size.width() - 1, size.height() - 1),
                  c.Expected.pixel(size.width() - 1, size.height() - 1) | 0xFF000000);
    }
}

// A progressive JPEG cut inside a later scan, with an end marker inside a comment before
// that scan, passes the check of its bytes; the decode meets the end of the data and
// refuses it before a row is stored, instead of making up the rows it lacks.
TEST(KorvanePictureDecode, JpegEndingInsideALaterScanIsRefusedByTheDecode) {
    QByteArray jpeg = SavedPicture(NoisyPicture(200, 160), "JPEG", true);
    const qsizetype first = JpegSegment(jpeg, 0xDA);
    const qsizetype second = JpegSegment(jpeg, 0xDA, first + 2);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first) << "not a progressive picture";
    const QByteArray comment = QByteArray::fromHex("fffe0004ffd9");
    jpeg.insert(second, comment);
    jpeg.truncate(second + comment.size() + (jpeg.size() - second - comment.size()) / 2);
    EXPECT_EQ(CheckPicture(jpeg, pcJpeg), QSize(200, 160));
    const long long before = PicturePixelsDecoded();
    EXPECT_EQ(DamagedMessage(jpeg, pcJpeg, true), CutShort(200, 160));
    EXPECT_EQ(PicturePixelsDecoded(), before);
}

// A part is decoded at the picture's own pixels; of a JPEG nothing else is decoded.
TEST(KorvanePictureDecode, APartOfThePictureIsDecodedAtItsOwnPixels) {
    QImage halves(2000, 1600, QImage::Format_RGB32);
    halves.fill(qRgb(230, 0, 0));
    QPainter(&halves).fillRect(1000, 0, 1000, 1600, QColor(0, 0, 230));
    const QRect part(900, 700, 200, 100);
    for (const auto& [bytes, codec] :
         {std::pair{HalvesJpeg(2000, 1600), pcJpeg}, std::pair{SavedPicture(halves, "PNG"), pcPng},
          std::pair{SavedPicture(halves, "BMP"), pcBmp}}) {
        SCOPED_TRACE(codec);
        const long long before = PicturePixelsDecoded();
        const QImage image = DecodePicture(bytes, codec, part.size(), part);
        ASSERT_EQ(image.size(), part.size());
        if (codec == pcJpeg) {
            EXPECT_EQ(PicturePixelsDecoded() - before, 200 * 100);
        }
        // Picture columns 900 to 999 are red, 1000 to 1099 blue.
        for (const int y : {0, 50, 99}) {
            EXPECT_GT(qRed(image.pixel(10, y)), 200);
            EXPECT_LT(qBlue(image.pixel(10, y)), 40);
            EXPECT_GT(qBlue(image.pixel(190, y)), 200);
            EXPECT_LT(qRed(image.pixel(190, y)), 40);
        }
    }
}

}  // namespace
}  // namespace korvane
