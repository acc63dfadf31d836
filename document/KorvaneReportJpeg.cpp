#include "document/KorvaneReportJpeg.h"

#include <csetjmp>
#include <memory>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace korvane {

namespace {

// A picture this large is damaged or hostile rather than a page decoration.
constexpr std::uint64_t kMaxJpegPixels = 1ull << 27;

// libjpeg reports fatal errors through error_exit, which must not return. The jump
// lands in RunDecoder; everything it must still use after the jump lives in
// TJpegState, which belongs to the caller, so no C++ object is skipped over.
struct TJpegError {
    jpeg_error_mgr Manager;  // first member: libjpeg hands back a pointer to it
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

struct TJpegState {
    jpeg_decompress_struct Info;
    TJpegError Error;
    QImage Image;
    std::vector<JSAMPLE> CmykRow;
    std::string TooLarge;
};

void JpegErrorExit(j_common_ptr info) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->Message);
    std::longjmp(error->Jump, 1);
}

// Warnings about slightly damaged data would go to stderr; a picture that still
// decodes is shown as it is.
void JpegIgnoreMessage(j_common_ptr) {}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Adobe writers store CMYK inverted; others store it plainly.
void CmykRowToRgb32(const JSAMPLE* cmyk, QRgb* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool ReadPixels(TJpegState& s) {
    jpeg_decompress_struct& info = s.Info;
    const bool cmyk = IsCmyk(info.jpeg_color_space);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
    jpeg_calc_output_dimensions(&info);
    if (static_cast<std::uint64_t>(info.output_width) * info.output_height > kMaxJpegPixels) {
        s.TooLarge = "JPEG picture too large";
        return false;
    }
    jpeg_start_decompress(&info);
    s.Image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                     QImage::Format_RGB32);
    if (s.Image.isNull()) {
        s.TooLarge = "JPEG picture too large";
        return false;
    }
    if (cmyk) s.CmykRow.resize(static_cast<std::size_t>(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        auto* line = reinterpret_cast<QRgb*>(s.Image.scanLine(static_cast<int>(info.output_scanline)));
        JSAMPROW row = cmyk ? s.CmykRow.data() : reinterpret_cast<JSAMPROW>(line);
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
        if (cmyk) CmykRowToRgb32(s.CmykRow.data(), line, info.output_width, info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool RunDecoder(TJpegState& s, const std::uint8_t* data, std::size_t size) {
    s.Info.err = jpeg_std_error(&s.Error.Manager);
    s.Error.Manager.error_exit = JpegErrorExit;
    s.Error.Manager.output_message = JpegIgnoreMessage;
    if (setjmp(s.Error.Jump)) {
        jpeg_destroy_decompress(&s.Info);
        return false;
    }
    jpeg_create_decompress(&s.Info);
    jpeg_mem_src(&s.Info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&s.Info, TRUE);
    const bool ok = ReadPixels(s);
    jpeg_destroy_decompress(&s.Info);
    return ok;
}

}  // namespace

QImage DecodeJpeg(const std::uint8_t* Data, std::size_t Size, std::string& Error) {
    auto state = std::make_unique<TJpegState>();
    state->Error.Message[0] = '\0';
    if (Size == 0 || Size > 0xFFFFFFFFu || !RunDecoder(*state, Data, Size)) {
        Error = !state->TooLarge.empty() ? state->TooLarge
                : state->Error.Message[0] ? std::string(state->Error.Message)
                                          : std::string("Empty JPEG data");
        return QImage();
    }
    return std::move(state->Image);
}

}  // namespace korvane
