#include "document/KorvanePictureDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <utility>

#include "document/UnitTranslate.h"

#include <jpeglib.h>

namespace korvane {

namespace {

constexpr int kRowPictureTooLarge = 392;

const char* QtFormatName(TPictureCodec codec) {
    return codec == pcBmp ? "bmp" : "png";
}

const char* QtFailure(TPictureCodec codec) {
    return codec == pcBmp ? "Invalid BMP image" : "Invalid PNG image";
}

// Qt's readers refuse what needs more than their allocation limit at 4 bytes a pixel.
long long QtPixelLimit() {
    const long long megabytes = QImageReader::allocationLimit();
    const long long pixels = megabytes > 0 ? megabytes * 1024 * 1024 / 4 : kMaxPicturePixels;
    return std::min(pixels, kMaxPicturePixels);
}

[[noreturn]] void RaiseTooLarge(QSize size, long long limitPixels) {
    const QString message = FillNumbers(
        TextOf(kRowPictureTooLarge),
        {size.width(), size.height(), static_cast<std::int32_t>(limitPixels / 1000000)});
    throw EPictureTooLarge(message.toStdString());
}

class TQtPictureReader {
  public:
    TQtPictureReader(QByteArrayView bytes, TPictureCodec codec)
        : fCopy(bytes.toByteArray()), fBuffer(&fCopy) {
        fBuffer.open(QIODevice::ReadOnly);
        fReader.setDevice(&fBuffer);
        fReader.setFormat(QtFormatName(codec));
        fReader.setAutoDetectImageFormat(false);
        fReader.setDecideFormatFromContent(false);
        fReader.setAutoTransform(false);
    }
    QImageReader& Reader() { return fReader; }

  private:
    QByteArray fCopy;
    QBuffer fBuffer;
    QImageReader fReader;
};

QImage DecodeWithQt(QByteArrayView bytes, TPictureCodec codec) {
    TQtPictureReader source(bytes, codec);
    QImageReader& reader = source.Reader();
    const QSize size = reader.size();
    if (size.isValid() && 1LL * size.width() * size.height() > QtPixelLimit())
        RaiseTooLarge(size, QtPixelLimit());
    QImage image;
    if (!reader.read(&image)) throw EInvalidGraphic(QtFailure(codec));
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

using TJpegMessage = std::array<char, JMSG_LENGTH_MAX>;

struct TJpegErrorManager {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    TJpegMessage Message;
};

// libjpeg is C: an error must not unwind through it, so it jumps back to the decoder.
extern "C" void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message.data());
    std::longjmp(err->Jump, 1);
}

extern "C" void OnJpegWarning(j_common_ptr /*cinfo*/) {}

void StoreRow(const JSAMPLE* row, QRgb* target, JDIMENSION width, bool cmyk, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x) {
        if (!cmyk) {
            const JSAMPLE* rgb = row + std::size_t{3} * x;
            target[x] = qRgb(rgb[0], rgb[1], rgb[2]);
            continue;
        }
        // Adobe writes CMYK inverted; plain CMYK counts ink upwards.
        const JSAMPLE* ink = row + std::size_t{4} * x;
        int c = ink[0], m = ink[1], y = ink[2], k = ink[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        target[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

// No C++ object with a destructor lives inside this function across the jump; the
// image belongs to the caller and is only assigned here.
// The largest of libjpeg's scales 1/1, 1/2, 1/4 and 1/8 that keeps at least the size
// asked for; 1 without one.
unsigned int JpegScaleDenominator(JDIMENSION width, JDIMENSION height, QSize atLeast) {
    if (atLeast.isEmpty()) return 1;
    unsigned int denominator = 1;
    for (const unsigned int d : {2u, 4u, 8u}) {
        if ((width + d - 1) / d < static_cast<JDIMENSION>(atLeast.width()) ||
            (height + d - 1) / d < static_cast<JDIMENSION>(atLeast.height()))
            break;
        denominator = d;
    }
    return denominator;
}

struct TJpegOutcome {
    TJpegMessage Message{};
    bool TooLarge = false;
    QSize Size;  // the picture's own size, once the header was read
};

// Without an image only the header is read, for the picture's size.
bool DecodeJpegInto(const unsigned char* data, unsigned long size, QSize atLeast, QImage* image,
                    TJpegOutcome* outcome) {
    TJpegMessage* message = &outcome->Message;
    jpeg_decompress_struct cinfo;
    TJpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.Manager);
    err.Manager.error_exit = OnJpegError;
    err.Manager.output_message = OnJpegWarning;
    if (setjmp(err.Jump)) {
        *message = err.Message;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    outcome->Size = QSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    if (image == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    cinfo.scale_num = 1;
    cinfo.scale_denom = JpegScaleDenominator(cinfo.image_width, cinfo.image_height, atLeast);
    jpeg_calc_output_dimensions(&cinfo);
    if (1LL * cinfo.output_width * cinfo.output_height > kMaxPicturePixels) {
        outcome->TooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    *image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    if (image->isNull()) {
        std::snprintf(message->data(), message->size(), "out of memory");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const int stride = static_cast<int>(width) * cinfo.output_components;
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                   static_cast<JDIMENSION>(stride), 1);
    while (cinfo.output_scanline < height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, row, 1);
        StoreRow(row[0], reinterpret_cast<QRgb*>(image->scanLine(y)), width, cmyk,
                 cinfo.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// The size from the header alone: no pixel is decoded.
QSize JpegPictureSize(QByteArrayView bytes) {
    if (bytes.isEmpty()) return QSize();
    TJpegOutcome outcome;
    if (!DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned long>(bytes.size()), QSize(), nullptr, &outcome))
        return QSize();
    return outcome.Size;
}

QImage DecodeJpeg(QByteArrayView bytes, QSize atLeast) {
    if (bytes.isEmpty()) throw EInvalidGraphic("JPEG error: empty data");
    QImage image;
    TJpegOutcome outcome;
    if (!DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned long>(bytes.size()), atLeast, &image, &outcome)) {
        if (outcome.TooLarge) RaiseTooLarge(outcome.Size, kMaxPicturePixels);
        throw EInvalidGraphic("JPEG error: " + std::string(outcome.Message.data()));
    }
    // Converted in place: a large picture is not held twice.
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QSize PictureSize(QByteArrayView bytes, TPictureCodec codec) {
    if (codec == pcJpeg) return JpegPictureSize(bytes);
    TQtPictureReader source(bytes, codec);
    return source.Reader().size();
}

QImage DecodePicture(QByteArrayView bytes, TPictureCodec codec, QSize atLeast) {
    return codec == pcJpeg ? DecodeJpeg(bytes, atLeast) : DecodeWithQt(bytes, codec);
}

QImage DecodePngPicture(QByteArrayView bytes) {
    return DecodePicture(bytes, pcPng);
}

QImage DecodeBmpPicture(QByteArrayView bytes) {
    return DecodePicture(bytes, pcBmp);
}

QImage DecodeJpegPicture(QByteArrayView bytes) {
    return DecodePicture(bytes, pcJpeg);
}

}  // namespace korvane
