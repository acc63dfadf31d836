#include "document/KorvanePictureDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <utility>

#include "document/UnitTranslate.h"

#include <jpeglib.h>
#include <jerror.h>

namespace korvane {

namespace {

constexpr int kRowPictureTooLarge = 392;
constexpr int kRowPictureCutShort = 395;
constexpr int kRowPictureDoesNotFit = 396;

std::atomic<long long> gPixelsDecoded{0};

void CountDecoded(long long pixels) {
    gPixelsDecoded.fetch_add(pixels, std::memory_order_relaxed);
}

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

[[noreturn]] void RaiseCutShort(QSize size) {
    throw EPictureDamaged(
        FillNumbers(TextOf(kRowPictureCutShort), {size.width(), size.height()}).toStdString());
}

[[noreturn]] void RaiseDoesNotFit(QSize size, qsizetype bytes) {
    const auto count = static_cast<std::int32_t>(std::min<qsizetype>(bytes, INT32_MAX));
    throw EPictureDamaged(
        FillNumbers(TextOf(kRowPictureDoesNotFit), {size.width(), size.height(), count})
            .toStdString());
}

// A deflate stream never holds more than 1032 bytes in one (a 258-byte match and its
// distance in one bit each), so no PNG holds more rows than this many.
constexpr long long kMostDeflateRatio = 1032;

std::uint32_t BigEndian32(QByteArrayView bytes, qsizetype at) {
    std::uint32_t v = 0;
    for (qsizetype i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

std::uint32_t LittleEndian(QByteArrayView bytes, qsizetype at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// The bits of one pixel by the header's depth and colour type; 0 when unknown.
int PngBitsPerPixel(QByteArrayView bytes) {
    const int depth = static_cast<unsigned char>(bytes[24]);
    switch (static_cast<unsigned char>(bytes[25])) {
        case 0:
        case 3:
            return depth;
        case 2:
            return 3 * depth;
        case 4:
            return 2 * depth;
        case 6:
            return 4 * depth;
        default:
            return 0;
    }
}

// The chunks must reach the end chunk inside the data, and the compressed rows must
// be able to hold the rows the header gives.
void CheckPngData(QByteArrayView bytes, QSize size) {
    if (bytes.size() < 33) return;  // the reader has already refused it
    long long compressed = 0;
    bool ended = false;
    for (qsizetype at = 8; !ended;) {
        if (at + 12 > bytes.size()) RaiseCutShort(size);
        const long long length = BigEndian32(bytes, at);
        if (at + 12 + length > bytes.size()) RaiseCutShort(size);
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        if (type == QByteArrayView("IDAT")) compressed += length;
        ended = type == QByteArrayView("IEND");
        at += 12 + length;
    }
    // The pixels' own bits, without the rows' filter bytes, interlaced or not.
    const long long pixelBytes = 1LL * size.width() * size.height() * PngBitsPerPixel(bytes) / 8;
    if (compressed * kMostDeflateRatio < pixelBytes)
        RaiseDoesNotFit(size, bytes.size());
}

// Whether run-length compressed rows (4 or 8 bits a pixel) give every pixel of the
// picture: their end-of-picture code lies inside the data (the rows it leaves out are
// the first colour), or, as Qt's reader takes it without that code, every row has its
// pixels before the data ends.
bool BmpRunsCoverPicture(QByteArrayView bytes, qsizetype at, bool fourBits, QSize size) {
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    long long x = 0, y = 0;  // the next pixel, rows counted from the first stored
    while (at + 2 <= bytes.size()) {
        const unsigned char count = byte(at), code = byte(at + 1);
        at += 2;
        if (count != 0) {
            x += count;  // a run
            continue;
        }
        if (code == 0) {  // the end of a row
            x = 0;
            ++y;
            continue;
        }
        if (code == 1) return true;
        if (code == 2) {  // a jump, by its two offsets
            if (at + 2 > bytes.size()) break;
            x += byte(at);
            y += byte(at + 1);
            at += 2;
            continue;
        }
        // So many pixels as they are, padded to two bytes.
        const qsizetype stored = fourBits ? (code + 1) / 2 : code;
        if (at + stored > bytes.size()) break;
        x += code;
        at += stored + (stored % 2);
    }
    return y >= size.height() || (y + 1 == size.height() && x >= size.width());
}

// Every row must be in the data: uncompressed rows (plain, or with bit fields) by their
// length, run-length compressed rows by their codes.
void CheckBmpData(QByteArrayView bytes, QSize size) {
    if (bytes.size() < 30) return;
    const std::uint32_t pixelsAt = LittleEndian(bytes, 10, 4);
    const std::uint32_t headerSize = LittleEndian(bytes, 14, 4);
    std::uint32_t bits = 0, compression = 0;
    if (headerSize == 12) {
        bits = LittleEndian(bytes, 24, 2);
    } else if (headerSize >= 40 && bytes.size() >= 34) {
        bits = LittleEndian(bytes, 28, 2);
        compression = LittleEndian(bytes, 30, 4);
    } else {
        return;
    }
    constexpr std::uint32_t kPlain = 0, kRuns8 = 1, kRuns4 = 2, kBitFields = 3,
                            kAlphaBitFields = 6;
    if (compression == kRuns8 || compression == kRuns4) {
        if (!BmpRunsCoverPicture(bytes, pixelsAt, compression == kRuns4, size))
            RaiseCutShort(size);
        return;
    }
    if (compression != kPlain && compression != kBitFields && compression != kAlphaBitFields)
        return;
    const long long stride = (1LL * size.width() * bits + 31) / 32 * 4;
    if (bytes.size() < pixelsAt + stride * size.height()) RaiseCutShort(size);
}

class TQtPictureReader {
  public:
    // The reader reads the caller's bytes in place: a large picture is not copied.
    TQtPictureReader(QByteArrayView bytes, TPictureCodec codec)
        : fCopy(QByteArray::fromRawData(bytes.data(), bytes.size())), fBuffer(&fCopy) {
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

// The picture's size in pixels. Qt's BMP reader gives the header's height as it stands,
// negative for a picture stored top row first, and reads such a picture whole.
QSize QtPictureSize(QImageReader& reader, TPictureCodec codec) {
    const QSize size = reader.size();
    if (codec == pcBmp && size.height() < 0 && size.height() != std::numeric_limits<int>::min())
        return QSize(size.width(), -size.height());
    return size;
}

QSize CheckWithQt(QByteArrayView bytes, TPictureCodec codec) {
    TQtPictureReader source(bytes, codec);
    const QSize size = QtPictureSize(source.Reader(), codec);
    if (!size.isValid() || size.isEmpty()) throw EInvalidGraphic(QtFailure(codec));
    if (1LL * size.width() * size.height() > QtPixelLimit()) RaiseTooLarge(size, QtPixelLimit());
    if (codec == pcPng)
        CheckPngData(bytes, size);
    else
        CheckBmpData(bytes, size);
    return size;
}

// Qt's readers decode the whole picture; the part and the size asked for are cut and
// scaled from it, so that only they are kept.
QImage DecodeWithQt(QByteArrayView bytes, TPictureCodec codec, QSize atLeast, QRect part) {
    TQtPictureReader source(bytes, codec);
    QImageReader& reader = source.Reader();
    // Qt's readers fill a picture of the right size and format in place, and leave the
    // pixels they find no data for as they were: cleared here, never left unwritten.
    QImage image(QtPictureSize(reader, codec), reader.imageFormat());
    if (!image.isNull()) image.fill(0);
    if (!reader.read(&image)) throw EInvalidGraphic(QtFailure(codec));
    CountDecoded(1LL * image.width() * image.height());
    if (part.isValid() && part != image.rect()) image = image.copy(part.intersected(image.rect()));
    if (atLeast.isValid() && !atLeast.isEmpty() &&
        (image.width() > atLeast.width() || image.height() > atLeast.height()))
        image = image.scaled(std::min(image.width(), atLeast.width()),
                             std::min(image.height(), atLeast.height()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

using TJpegMessage = std::array<char, JMSG_LENGTH_MAX>;

struct TJpegErrorManager {
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    TJpegMessage Message;
    // Set once the header is read: from then on the data ending early is a failure.
    bool WatchEnd = false;
    bool ArithmeticCoded = false;
    bool Finishing = false;  // the rows are all read; what follows them may be missing
    bool PastEnd = false;    // the data has ended and libjpeg goes on with an end marker
    bool CutShort = false;
};

// libjpeg is C: an error must not unwind through it, so it jumps back to the decoder.
extern "C" void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->Message.data());
    std::longjmp(err->Jump, 1);
}

extern "C" void OnJpegWarning(j_common_ptr /*cinfo*/) {}

// At the end of the data libjpeg goes on as if an end marker followed, and where the
// rows still need data it makes up grey ones and only warns; here that ends the decode.
// Huffman-coded rows that are all in the data need nothing past it, so data without its
// end marker is no fault; arithmetic-coded rows take zeros past their data by rule, so
// for them the end of the data anywhere before the last row is the sign of a cut. Other
// warnings (stray bytes between segments) are passed over.
extern "C" void OnJpegMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<TJpegErrorManager*>(cinfo->err);
    if (level >= 0 || !err->WatchEnd) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF) err->PastEnd = true;
    const bool rowsLackData = code == JWRN_HIT_MARKER && err->PastEnd;
    const bool arithmeticCut = code == JWRN_JPEG_EOF && err->ArithmeticCoded && !err->Finishing;
    if (rowsLackData || arithmeticCut) {
        err->CutShort = true;
        std::longjmp(err->Jump, 1);
    }
}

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

// The largest of libjpeg's scales 1/1, 1/2, 1/4 and 1/8 that keeps at least the size
// asked for of a part width × height; 1 without one.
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
    bool CutShort = false;
    bool DoesNotFit = false;
    QSize Size;  // the picture's own size, once the header was read
};

// Every block of every scan of a Huffman-coded JPEG takes at least one bit, so the
// data holds at least one bit per block of its largest component. Arithmetic coding
// has no such floor.
bool JpegBlocksFitData(const jpeg_decompress_struct& cinfo, long long size) {
    if (cinfo.arith_code) return true;
    long long blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        blocks = std::max(blocks, 1LL * c.width_in_blocks * c.height_in_blocks);
    }
    return blocks <= 8 * size;
}

// The rows and columns of the part in the decoder's output pixels at its scale.
struct TJpegRows {
    JDIMENSION Left = 0, Top = 0, Width = 0, Height = 0;
};

TJpegRows ScaledPart(const jpeg_decompress_struct& cinfo, QRect part) {
    if (!part.isValid()) return TJpegRows{0, 0, cinfo.output_width, cinfo.output_height};
    const auto d = static_cast<long long>(cinfo.scale_denom);
    const auto scaled = [d](long long v, JDIMENSION most, bool up) {
        return static_cast<JDIMENSION>(std::clamp<long long>(up ? (v + d - 1) / d : v / d, 0, most));
    };
    const JDIMENSION left = scaled(part.left(), cinfo.output_width, false);
    const JDIMENSION top = scaled(part.top(), cinfo.output_height, false);
    const JDIMENSION right = scaled(part.right() + 1LL, cinfo.output_width, true);
    const JDIMENSION bottom = scaled(part.bottom() + 1LL, cinfo.output_height, true);
    return TJpegRows{left, top, std::max(right, left + 1) - left, std::max(bottom, top + 1) - top};
}

// What a run of the decoder does after reading the header.
enum class TJpegPass : std::uint8_t {
    Header,  // nothing more: the size, and whether the data can hold it
    Scan,    // every row at an eighth, stored nowhere: whether the data holds every row
    Decode,  // the rows of the part into the image
};

// No C++ object with a destructor lives inside this function across the jump; the
// image belongs to the caller and is only assigned here.
bool DecodeJpegInto(const unsigned char* data, unsigned long size, TJpegPass pass, QSize atLeast,
                    QRect part, QImage* image, TJpegOutcome* outcome) {
    TJpegMessage* message = &outcome->Message;
    jpeg_decompress_struct cinfo;
    TJpegErrorManager err;
    cinfo.err = jpeg_std_error(&err.Manager);
    err.Manager.error_exit = OnJpegError;
    err.Manager.output_message = OnJpegWarning;
    err.Manager.emit_message = OnJpegMessage;
    if (setjmp(err.Jump)) {
        *message = err.Message;
        outcome->CutShort = err.CutShort;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    err.WatchEnd = true;
    err.ArithmeticCoded = cinfo.arith_code;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    outcome->Size = QSize(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    outcome->DoesNotFit = !JpegBlocksFitData(cinfo, static_cast<long long>(size));
    if (pass == TJpegPass::Header || outcome->DoesNotFit) {
        jpeg_destroy_decompress(&cinfo);
        return !outcome->DoesNotFit;
    }
    const bool store = pass == TJpegPass::Decode;
    const QRect partOf = part.isValid() ? part : QRect(QPoint(0, 0), outcome->Size);
    cinfo.scale_num = 1;
    cinfo.scale_denom = store ? JpegScaleDenominator(static_cast<JDIMENSION>(partOf.width()),
                                                     static_cast<JDIMENSION>(partOf.height()),
                                                     atLeast)
                              : 8;
    jpeg_calc_output_dimensions(&cinfo);
    const TJpegRows rows = ScaledPart(cinfo, store ? part : QRect());
    if (1LL * rows.Width * rows.Height > kMaxPicturePixels) {
        outcome->TooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    // Only the columns of the part go through the inverse transform; libjpeg widens
    // them to its block columns.
    JDIMENSION cropLeft = 0;
    if (rows.Width < cinfo.output_width) {
        JDIMENSION cropWidth = rows.Width;
        cropLeft = rows.Left;
        jpeg_crop_scanline(&cinfo, &cropLeft, &cropWidth);
    }
    if (store) {
        *image = QImage(static_cast<int>(rows.Width), static_cast<int>(rows.Height),
                        QImage::Format_RGB32);
        if (image->isNull()) {
            std::snprintf(message->data(), message->size(), "out of memory");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    const JDIMENSION stride = cinfo.output_width * static_cast<JDIMENSION>(cinfo.output_components);
    JSAMPARRAY row =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, stride, 1);
    const std::size_t skipped =
        std::size_t{rows.Left - cropLeft} * static_cast<std::size_t>(cinfo.output_components);
    // Rows above the part are entropy-decoded only; rows below it are not read.
    if (rows.Top > 0) jpeg_skip_scanlines(&cinfo, rows.Top);
    for (JDIMENSION y = 0; y < rows.Height; ++y) {
        if (jpeg_read_scanlines(&cinfo, row, 1) != 1) {
            std::snprintf(message->data(), message->size(), "no more rows");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        if (!store) continue;
        StoreRow(row[0] + skipped, reinterpret_cast<QRgb*>(image->scanLine(static_cast<int>(y))),
                 rows.Width, cmyk, cinfo.saw_Adobe_marker);
        CountDecoded(rows.Width);
    }
    err.Finishing = true;
    if (cinfo.output_scanline < cinfo.output_height)
        jpeg_abort_decompress(&cinfo);
    else
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Whether an end-of-image marker follows the first scan. Entropy-coded data never holds
// the two bytes FF D9, so with them the data reaches its end; without them it may still
// hold every row. True where the segments before the scan do not read; libjpeg names
// that fault.
bool JpegHasEnd(QByteArrayView bytes) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    qsizetype i = 2;
    while (i + 4 <= bytes.size()) {
        if (at(i) != 0xFF) return true;
        const unsigned char marker = at(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const qsizetype segment = 2 + (qsizetype{at(i + 2)} << 8 | at(i + 3));
        if (marker == 0xDA) {
            for (qsizetype j = i + segment; j + 1 < bytes.size(); ++j)
                if (at(j) == 0xFF && at(j + 1) == 0xD9) return true;
            return false;
        }
        i += segment;
    }
    return true;
}

[[noreturn]] void RaiseJpegFailure(const TJpegOutcome& outcome, qsizetype bytes) {
    if (outcome.DoesNotFit) RaiseDoesNotFit(outcome.Size, bytes);
    if (outcome.CutShort) RaiseCutShort(outcome.Size);
    if (outcome.TooLarge) RaiseTooLarge(outcome.Size, kMaxPicturePixels);
    throw EInvalidGraphic("JPEG error: " + std::string(outcome.Message.data()));
}

const unsigned char* JpegData(QByteArrayView bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// The size from the header alone: no pixel is decoded.
QSize JpegPictureSize(QByteArrayView bytes) {
    if (bytes.isEmpty()) return QSize();
    TJpegOutcome outcome;
    DecodeJpegInto(JpegData(bytes), static_cast<unsigned long>(bytes.size()), TJpegPass::Header,
                   QSize(), QRect(), nullptr, &outcome);
    return outcome.Size.isEmpty() ? QSize() : outcome.Size;
}

// Runs the decoder through the bytes for what the pass asks; raises its failure.
void RunJpegPass(QByteArrayView bytes, TJpegPass pass, QSize atLeast, QRect part, QImage* image,
                 TJpegOutcome& outcome) {
    if (!DecodeJpegInto(JpegData(bytes), static_cast<unsigned long>(bytes.size()), pass, atLeast,
                        part, image, &outcome))
        RaiseJpegFailure(outcome, bytes.size());
}

QSize CheckJpeg(QByteArrayView bytes) {
    if (bytes.isEmpty()) throw EInvalidGraphic("JPEG error: empty data");
    TJpegOutcome outcome;
    RunJpegPass(bytes, TJpegPass::Header, QSize(), QRect(), nullptr, outcome);
    // Even at an eighth, the smallest scale, the whole picture must be decodable.
    const QSize size = outcome.Size;
    const QSize eighth((size.width() + 7) / 8, (size.height() + 7) / 8);
    if (1LL * eighth.width() * eighth.height() > kMaxPicturePixels)
        RaiseTooLarge(size, kMaxPicturePixels);
    // Data without its end marker is taken when the decoder finds every row in it.
    if (!JpegHasEnd(bytes)) {
        TJpegOutcome scan;
        RunJpegPass(bytes, TJpegPass::Scan, QSize(), QRect(), nullptr, scan);
    }
    return size;
}

QImage DecodeJpeg(QByteArrayView bytes, QSize atLeast, QRect part) {
    QImage image;
    TJpegOutcome outcome;
    RunJpegPass(bytes, TJpegPass::Decode, atLeast, part, &image, outcome);
    // Converted in place: a large picture is not held twice.
    return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

QSize PictureSize(QByteArrayView bytes, TPictureCodec codec) {
    if (codec == pcJpeg) return JpegPictureSize(bytes);
    TQtPictureReader source(bytes, codec);
    return QtPictureSize(source.Reader(), codec);
}

QSize CheckPicture(QByteArrayView bytes, TPictureCodec codec) {
    return codec == pcJpeg ? CheckJpeg(bytes) : CheckWithQt(bytes, codec);
}

QImage DecodePicture(QByteArrayView bytes, TPictureCodec codec, QSize atLeast, QRect part) {
    CheckPicture(bytes, codec);
    return DecodeCheckedPicture(bytes, codec, atLeast, part);
}

QImage DecodeCheckedPicture(QByteArrayView bytes, TPictureCodec codec, QSize atLeast,
                            QRect part) {
    return codec == pcJpeg ? DecodeJpeg(bytes, atLeast, part)
                           : DecodeWithQt(bytes, codec, atLeast, part);
}

long long PicturePixelsDecoded() {
    return gPixelsDecoded.load(std::memory_order_relaxed);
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
