#pragma once
// Pictures of any size made without holding their pixels: written row by row, for the
// tests of large pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace korvane::test {

// A JPEG of width × height, its left half red and its right half blue, written row by
// row so that a large one needs no large picture in memory; with an APP1 block (EXIF)
// when one is given.
inline QByteArray HalvesJpeg(int width, int height, int quality = 80,
                             const QByteArray& app1 = QByteArray()) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (!app1.isEmpty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                          static_cast<unsigned>(app1.size()));
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[3 * x] = x < width / 2 ? 230 : 0;
        row[3 * x + 2] = x < width / 2 ? 0 : 230;
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    std::free(out);
    return bytes;
}

// A valid PNG of width × height black pixels (one bit each), compressed as it is
// written, so that a huge one takes little memory.
inline QByteArray BlackPng(std::uint32_t width, std::uint32_t height) {
    const auto be32 = [](std::uint32_t v) {
        QByteArray b(4, 0);
        for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
        return b;
    };
    const auto chunk = [&](const char* type, const QByteArray& data) {
        QByteArray body = QByteArray(type, 4) + data;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size())));
        return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
    };
    QByteArray header = be32(width) + be32(height);
    header += QByteArray::fromHex("0100000000");  // 1 bit grey, no interlace
    QByteArray idat;
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::vector<unsigned char> row(1 + (width + 7) / 8, 0);
    std::vector<unsigned char> out(1 << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(out.data()),
                        static_cast<qsizetype>(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return QByteArray::fromHex("89504e470d0a1a0a") + chunk("IHDR", header) +
           chunk("IDAT", idat) + chunk("IEND", QByteArray());
}

// The picture in the format named, as Qt writes it; a JPEG progressive when asked.
inline QByteArray SavedPicture(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// The offset of the first segment with the marker after FF in a JPEG, or -1.
inline qsizetype JpegSegment(const QByteArray& jpeg, unsigned char marker, qsizetype from = 2) {
    for (qsizetype i = from; i + 1 < jpeg.size(); ++i)
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            static_cast<unsigned char>(jpeg[i + 1]) == marker)
            return i;
    return -1;
}

// A small JPEG whose frame header claims width × height.
inline QByteArray JpegClaiming(int width, int height) {
    QByteArray jpeg = HalvesJpeg(64, 64);
    const qsizetype frame = JpegSegment(jpeg, 0xC0);
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// A small PNG whose header claims width × height, its checksum mended so that the
// header still reads.
inline QByteArray PngClaiming(std::uint32_t width, std::uint32_t height) {
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png = SavedPicture(image, "PNG");
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    return png;
}

// A photograph-like picture, so that its rows do not compress to nothing.
inline QImage NoisyPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 7;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(x % 256, y % 256, static_cast<int>(seed >> 24)));
        }
    return image;
}

// An 8-bit run-length compressed BMP of width (at most 255) × height, each row one run
// of its own grey, bottom row first; only the first rows given hold runs before the
// end-of-picture code, when they are given.
inline QByteArray RunLengthBmp(int width, int height, int rows = -1) {
    const auto le = [](std::uint32_t v, int bytes) {
        QByteArray b(bytes, 0);
        for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    QByteArray palette;
    for (int i = 0; i < 256; ++i) palette += QByteArray(3, static_cast<char>(i)) + QByteArray(1, 0);
    QByteArray runs;
    for (int y = 0; y < (rows < 0 ? height : rows); ++y)
        runs += QByteArray(1, static_cast<char>(width)) + QByteArray(1, static_cast<char>(y % 256)) +
                QByteArray(2, 0);
    runs += QByteArray::fromHex("0001");
    const std::uint32_t pixelsAt = 14 + 40 + 1024;
    const QByteArray info = le(40, 4) + le(width, 4) + le(height, 4) + le(1, 2) + le(8, 2) +
                            le(1, 4) + le(runs.size(), 4) + le(2835, 4) + le(2835, 4) +
                            le(256, 4) + le(0, 4);
    return "BM" + le(pixelsAt + runs.size(), 4) + le(0, 4) + le(pixelsAt, 4) + info + palette + runs;
}

// The picture as a BMP stored top row first, as many Windows programs write it: the
// rows in reading order and the height in the header negative.
inline QByteArray TopDownBmp(const QImage& picture) {
    const QByteArray upward = SavedPicture(picture, "BMP");
    const auto le32 = [&](int at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(upward[at + i]);
        return v;
    };
    const std::uint32_t pixelsAt = le32(10);
    const std::uint32_t bits = le32(28) & 0xFFFF;
    const qsizetype stride = (static_cast<qsizetype>(picture.width()) * bits + 31) / 32 * 4;
    const int height = picture.height();
    QByteArray downward = upward;
    for (int y = 0; y < height; ++y)
        downward.replace(pixelsAt + y * stride, stride,
                         upward.mid(pixelsAt + (height - 1 - y) * stride, stride));
    const auto negative = static_cast<std::uint32_t>(-height);
    for (int i = 0; i < 4; ++i) downward[22 + i] = static_cast<char>((negative >> (8 * i)) & 0xFF);
    return downward;
}

}  // namespace korvane::test
