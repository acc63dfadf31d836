#include "document/KorvanePictureDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace korvane {

namespace {

QImage DecodeWithQt(QByteArrayView bytes, const char* format, const char* failure) {
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && 1LL * size.width() * size.height() > kMaxPicturePixels) {
        throw EInvalidGraphic(failure);
    }
    QImage image;
    if (!reader.read(&image)) throw EInvalidGraphic(failure);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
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
bool DecodeJpegInto(const unsigned char* data, unsigned long size, QImage* image,
                    TJpegMessage* message) {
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
    jpeg_start_decompress(&cinfo);
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    if (1LL * width * height > kMaxPicturePixels) {
        std::snprintf(message->data(), message->size(), "picture too large");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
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

}  // namespace

QImage DecodePngPicture(QByteArrayView bytes) {
    return DecodeWithQt(bytes, "png", "Invalid PNG image");
}

QImage DecodeBmpPicture(QByteArrayView bytes) {
    return DecodeWithQt(bytes, "bmp", "Invalid BMP image");
}

QImage DecodeJpegPicture(QByteArrayView bytes) {
    if (bytes.isEmpty()) throw EInvalidGraphic("JPEG error: empty data");
    QImage image;
    TJpegMessage message{};
    if (!DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned long>(bytes.size()), &image, &message)) {
        throw EInvalidGraphic("JPEG error: " + std::string(message.data()));
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace korvane
