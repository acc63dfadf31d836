/*
 * Reads and writes the element streams of a print layout, and holds the page-preset table, the
 * page's pixel bounds and the loading of picture files. A layout writes its base item, its name,
 * its page setup, an element count and then each element through WriteGraphicItem. ReadGraphicItem
 * turns a type code back into an element, and that element's ReadFrom reads its fields in the same
 * order they were written. Each ReadFrom asks FileFormatVersion() which fields the file carries,
 * skips the fields older versions still hold, and falls back to defaults for fields that were
 * added later.
 */
#include "document/KorvaneReport.h"

#include <QFile>
#include <algorithm>
#include <utility>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Version gates of the element streams.
constexpr std::int32_t kTextLegacyIntsUntil = 10;
// Versions 6 through 9, both ends included, carry one extra boolean per text and image element;
// InLegacyBoolRange reads it and drops it.
constexpr std::int32_t kLegacyBoolFrom = 6;
constexpr std::int32_t kLegacyBoolUntil = 9;
constexpr std::int32_t kTextShapeSince = 12;
constexpr std::int32_t kTextFontPercentSince = 13;
constexpr std::int32_t kTextOffsetsSince = 14;
constexpr std::int32_t kEmbedTransposedSince = 7;
constexpr std::int32_t kEmbedDayFilterSince = 8;
constexpr std::int32_t kEmbedShiftFilterSince = 19;


bool InLegacyBoolRange(std::int32_t v) {
    return kLegacyBoolFrom <= v && v <= kLegacyBoolUntil;
}

// The extension with its dot, in lower case; empty when the name has none.
QString LowerExtension(const QString& fileName) {
    // A dot that comes before the last '/' belongs to a folder name, so "a.b/pic" gives an empty
    // extension. Only '/' is checked as a separator.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < fileName.lastIndexOf(QLatin1Char('/'))) return QString();
    return fileName.mid(dot).toLower();
}

// The comparison is exact, so the caller lowers the case first. An empty extension also throws,
// with an empty name in the message.
TReportImageFormat FormatOfExtension(const QString& extension) {
    if (extension == QLatin1String(".png")) return rifPng;
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg")) return rifJpeg;
    if (extension == QLatin1String(".bmp")) return rifBmp;
    throw EKorvaneReport(
        Format("Dəstəklənməyən şəkil formatı: %s", extension.toUtf8().constData()));
}

// Throws EFOpenError with the file name and Qt's error text. The returned vector holds exactly the
// bytes that were read.
std::vector<std::uint8_t> ReadWholeFile(const QString& fileName) {
    QFile file(fileName);
    // The lambda captures the file by reference, so errorString() gives the error current at the
    // moment it is thrown.
    const auto fail = [&] {
        return EFOpenError(Format("Cannot open file \"%s\". %s", fileName.toUtf8().constData(),
                                  file.errorString().toUtf8().constData()));
    };
    if (!file.open(QIODevice::ReadOnly)) throw fail();
    // A sequential device such as a pipe reports no usable size, so it is read in one readAll call
    // instead.
    if (file.isSequential()) {
        const QByteArray all = file.readAll();
        if (file.error() != QFileDevice::NoError) throw fail();
        return std::vector<std::uint8_t>(all.begin(), all.end());
    }
    // Read straight into the picture's bytes: a large file is not held twice.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)));
    qint64 read = 0;
    while (read < static_cast<qint64>(bytes.size())) {
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data()) + read,
                                   static_cast<qint64>(bytes.size()) - read);
        // A zero or negative read ends the loop early. The resize below then trims the buffer, so
        // a file that shrank while it was read yields fewer bytes instead of trailing zeros.
        if (n <= 0) break;
        read += n;
    }
    if (file.error() != QFileDevice::NoError) throw fail();
    bytes.resize(static_cast<std::size_t>(read));
    return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Page presets

void ApplyPagePreset(TReportPageSize size, TReportPageOrientation orientation,
                     std::int32_t& widthMm, std::int32_t& heightMm) {
    struct TPreset {
        TReportPageSize Size;
        std::int32_t Width, Height;
    };
    // Sizes in millimetres, portrait. Letter is rounded to 216 × 279. rpsCustom has no entry, so
    // its width and height stay as passed in.
    static constexpr TPreset kPresets[] = {
        {rpsA4, 210, 297}, {rpsA3, 297, 420}, {rpsLetter, 216, 279},
        {rpsA2, 420, 594}, {rpsA1, 594, 841},
    };
    // There is no break, but each size is listed once, so at most one entry matches.
    for (const TPreset& p : kPresets) {
        if (p.Size != size) continue;
        widthMm = p.Width;
        heightMm = p.Height;
    }
    // For example, A4 in landscape: 210 × 297 becomes 297 × 210.
    if (orientation == rpoLandscape) std::swap(widthMm, heightMm);
}

TRect PageBoundsPx(std::int32_t widthMm, std::int32_t heightMm, std::int32_t dpi) {
    // The factor is worked out in double and narrowed to float. At 96 dpi, A4 gives 210 × 3.7795…
    // ≈ 793.7 → 794 and 297 × 3.7795… ≈ 1122.5 → 1123 pixels.
    const float f = static_cast<float>(dpi / 25.4);
    return TRect{0, 0, RoundHalfEven(widthMm * static_cast<double>(f)),
                 RoundHalfEven(heightMm * static_cast<double>(f))};
}

// The field order here must match ReadPageSetup field for field.
void WritePageSetup(TKorvaneValueWriter& writer, const TReportPageSetup& page) {
    writer.WriteInteger(page.Size);
    writer.WriteInteger(page.Orientation);
    writer.WriteInteger(page.Width);
    writer.WriteInteger(page.Height);
    writer.WriteInteger(page.MarginLeft);
    writer.WriteInteger(page.MarginTop);
    writer.WriteInteger(page.MarginRight);
    writer.WriteInteger(page.MarginBottom);
    WriteColor(writer, page.BackgroundColor);
}

TReportPageSetup ReadPageSetup(TKorvaneValueReader& reader) {
    TReportPageSetup page;
    // In every ReadEnum call in this file, the first argument is the largest value of that enum.
    page.Size = ReadEnum(reader, rpsA1, rpsCustom);
    page.Orientation = ReadEnum(reader, rpoLandscape, rpoPortrait);
    page.Width = reader.ReadInteger();
    page.Height = reader.ReadInteger();
    page.MarginLeft = reader.ReadInteger();
    page.MarginTop = reader.ReadInteger();
    page.MarginRight = reader.ReadInteger();
    page.MarginBottom = reader.ReadInteger();
    page.BackgroundColor = ReadColor(reader);
    return page;
}

void TKorvane_PrintLayout::ApplyPagePreset() {
    korvane::ApplyPagePreset(fPage.Size, fPage.Orientation, fPage.Width, fPage.Height);
}

TRect TKorvane_PrintLayout::PageBoundsPx(std::int32_t dpi) const {
    return korvane::PageBoundsPx(fPage.Width, fPage.Height, dpi);
}

// ---------------------------------------------------------------------------------
// Text element stream

void TKorvane_TextElement::WriteTo(TKorvaneValueWriter& writer) const {
    // The writer always writes every current field. Only the reader deals with older layouts.
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteString(fText);
    writer.WriteString(fFontName);
    writer.WriteInteger(fFontStyle.Bits);
    WriteColor(writer, fFontColor);
    writer.WriteInteger(fHAlignment);
    writer.WriteBoolean(fWordWrap);
    WriteColor(writer, fBackgroundColor);
    writer.WriteBoolean(fTransparent);
    WriteColor(writer, fBorderColor);
    writer.WriteInteger(fBorderWidth);
    writer.WriteInteger(fShapeKind);
    writer.WriteInteger(fCornerRadius);
    writer.WriteInteger(fFontPercent);
    writer.WriteInteger(fOffsetX);
    writer.WriteInteger(fOffsetY);
}

void TKorvane_TextElement::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    const std::int32_t v = FileFormatVersion();
    fText = reader.ReadString();
    fFontName = reader.ReadString();
    // Files of version 10 or lower hold an extra integer here, and another before the word-wrap
    // flag; both are read and dropped.
    if (v <= kTextLegacyIntsUntil) reader.ReadInteger();
    // Only the low four bits of the stored style are kept.
    fFontStyle = TFontStyles::FromBits(static_cast<std::uint8_t>(reader.ReadInteger() & 0x0F));
    fFontColor = ReadColor(reader);
    fHAlignment = ReadEnum(reader, rhaRight, rhaLeft);
    if (v <= kTextLegacyIntsUntil) reader.ReadInteger();
    fWordWrap = reader.ReadBoolean();
    fBackgroundColor = ReadColor(reader);
    fTransparent = reader.ReadBoolean();
    fBorderColor = ReadColor(reader);
    fBorderWidth = reader.ReadInteger();
    if (InLegacyBoolRange(v)) reader.ReadBoolean();
    // Defaults for files older than version 12, which have no frame shape or radius.
    fShapeKind = rskRect;
    fCornerRadius = kDefaultCornerRadius;
    if (v >= kTextShapeSince) {
        // A text frame is a rectangle, a rounded or a concave one; lines and ellipses
        // are not frames.
        const TReportShapeKind kind = ReadEnum(reader, rskConcaveRect, rskRect);
        // The radius is still read even when the kind is turned into a rectangle.
        fShapeKind = kind == rskLine || kind == rskEllipse ? rskRect : kind;
        fCornerRadius = reader.ReadInteger();
    }
    fFontPercent = v >= kTextFontPercentSince ? reader.ReadInteger() : 100;
    // Clamped after reading, so a stored 0 becomes 1 and 150 becomes 100. Files older than version
    // 13 get 100.
    fFontPercent = std::clamp(fFontPercent, 1, 100);
    fOffsetX = 0;
    fOffsetY = 0;
    if (v >= kTextOffsetsSince) {
        fOffsetX = reader.ReadInteger();
        fOffsetY = reader.ReadInteger();
    }
    // Offsets from files older than version 14 are 0. Stored values outside 0..100 are pulled in,
    // e.g. -5 → 0.
    fOffsetX = std::clamp(fOffsetX, 0, 100);
    fOffsetY = std::clamp(fOffsetY, 0, 100);
}

// ---------------------------------------------------------------------------------
// Image element: loading and stream

void TKorvane_ImageElement::LoadFromFile(const QString& fileName) {
    // Nothing changes until the new picture is known to be usable: the designer has
    // no undo, and a wrong pick must not destroy the picture already there.
    const TReportImageFormat format = FormatOfExtension(LowerExtension(fileName));
    // The format check above and this read both throw before Clear runs, so a bad extension or an
    // unreadable file leaves the current picture, format and path untouched. This is the local
    // vector-returning reader, not the project-file one.
    std::vector<std::uint8_t> bytes = ReadWholeFile(fileName);
    // Clear also drops the decoded cache, so the next drawing decodes the new bytes.
    Clear();
    fImageData = std::move(bytes);
    fImageFormat = format;
    fSourcePath = fileName;
}

void TKorvane_ImageElement::TakePictureOf(TKorvane_ImageElement& other) {
    Clear();
    fImageData = std::move(other.fImageData);
    fImageFormat = other.fImageFormat;
    fSourcePath = std::move(other.fSourcePath);
    // Leaves the source element with no bytes, rifNone, no path and no cache, instead of a
    // moved-from state.
    other.Clear();
}

void TKorvane_ImageElement::Clear() {
    fImageData.clear();
    fImageFormat = rifNone;
    fSourcePath.clear();
    InvalidateCache();
}

void TKorvane_ImageElement::InvalidateCache() {
    fCachedBitmap.reset();
    fCachedPart = QRect();
    fShownPart = QRect();
    fPictureSize = QSize();
    // Resetting the failure flag and the stored exception lets the next drawing try decoding again
    // rather than raising the old error.
    fDecodeFailed = false;
    fDecodeError = nullptr;
}

void TKorvane_ImageElement::WriteTo(TKorvaneValueWriter& writer) const {
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteInteger(fImageFormat);
    writer.WriteString(fSourcePath);
    writer.WriteInteger(fFitMode);
    // The byte count is written as a 32-bit integer, followed by the raw bytes. ReadFrom reads the
    // two back in that order.
    writer.WriteInteger(static_cast<std::int32_t>(fImageData.size()));
    if (!fImageData.empty()) {
        writer.WriteRaw(QByteArrayView(reinterpret_cast<const char*>(fImageData.data()),
                                       static_cast<qsizetype>(fImageData.size())));
    }
}

void TKorvane_ImageElement::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    fImageFormat = ReadEnum(reader, rifBmp, rifNone);
    fSourcePath = reader.ReadString();
    fFitMode = ReadEnum(reader, rifCenter, rifStretch);
    const std::int32_t size = reader.ReadInteger();
    // A count larger than what is left in the stream throws before anything is allocated or read.
    // A zero or negative count leaves the picture empty.
    if (size > reader.BytesLeft()) throw EReadError(kStreamReadError);
    fImageData.clear();
    if (size > 0) {
        const QByteArray bytes = reader.ReadRaw(size);
        fImageData.assign(bytes.begin(), bytes.end());
    }
    // In versions 6–9 the legacy boolean comes after the picture bytes.
    if (InLegacyBoolRange(FileFormatVersion())) reader.ReadBoolean();
    // Any cached bitmap belonged to the bytes this element held before the read.
    InvalidateCache();
}

// ---------------------------------------------------------------------------------
// Shape element stream

void TKorvane_ShapeElement::WriteTo(TKorvaneValueWriter& writer) const {
    // The shape stream has no version gates. Unlike a text frame, a shape keeps rskLine and
    // rskEllipse when read.
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteInteger(fShapeKind);
    WriteColor(writer, fFillColor);
    WriteColor(writer, fBorderColor);
    writer.WriteInteger(fBorderWidth);
    writer.WriteBoolean(fFilled);
}

void TKorvane_ShapeElement::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    fShapeKind = ReadEnum(reader, rskConcaveRect, rskRect);
    fFillColor = ReadColor(reader);
    fBorderColor = ReadColor(reader);
    fBorderWidth = reader.ReadInteger();
    fFilled = reader.ReadBoolean();
}

// ---------------------------------------------------------------------------------
// Schedule element stream

void TKorvane_ScheduleEmbed::WriteTo(TKorvaneValueWriter& writer) const {
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteInteger(fWeekIndex);
    writer.WriteInteger(fPerspective);
    writer.WriteInteger(fSortOrder);
    writer.WriteCount(static_cast<qsizetype>(fFilterIDs.size()));
    for (std::int32_t id : fFilterIDs) writer.WriteInteger(id);
    writer.WriteBoolean(fTransposed);
    // The day filter goes out as a single raw byte, not as a tagged integer, and ReadFrom reads it
    // back with ReadRawUInt8.
    writer.WriteRawUInt8(fDayFilter.Bits);
    writer.WriteInteger(fShiftFilter);
}

void TKorvane_ScheduleEmbed::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    const std::int32_t v = FileFormatVersion();
    fWeekIndex = reader.ReadInteger();
    fPerspective = reader.ReadInteger();
    fSortOrder = reader.ReadInteger();
    const std::int32_t count = reader.ReadCount();
    fFilterIDs.clear();
    for (std::int32_t i = 0; i < count; ++i) fFilterIDs.push_back(reader.ReadInteger());
    // Defaults for older files: not transposed before version 7, an empty day set before version
    // 8, and shift 0 (the whole day) before version 19.
    fTransposed = v >= kEmbedTransposedSince ? reader.ReadBoolean() : false;
    fDayFilter =
        v >= kEmbedDayFilterSince ? TWeekDays::FromBits(reader.ReadRawUInt8()) : TWeekDays{};
    fShiftFilter = v >= kEmbedShiftFilterSince ? reader.ReadInteger() : 0;
}

// ---------------------------------------------------------------------------------
// Layout stream and the element factory

void TKorvane_PrintLayout::WriteTo(TKorvaneValueWriter& writer) const {
    TKorvane_GraphicItem::WriteTo(writer);
    writer.WriteString(fName);
    WritePageSetup(writer, fPage);
    // The count includes null items, which are written as code 0. On reading, those are skipped,
    // so a reloaded list has no nulls and can be shorter than the count written.
    writer.WriteCount(static_cast<qsizetype>(fItems.size()));
    for (const auto& item : fItems) WriteGraphicItem(writer, item.get());
}

void TKorvane_PrintLayout::ReadFrom(TKorvaneValueReader& reader, bool canReadType) {
    TKorvane_GraphicItem::ReadFrom(reader, canReadType);
    fName = reader.ReadString();
    fPage = ReadPageSetup(reader);
    fItems.clear();
    const std::int32_t count = reader.ReadCount();
    for (std::int32_t i = 0; i < count; ++i) {
        if (auto item = ReadGraphicItem(reader)) fItems.push_back(std::move(item));
    }
}

void WriteGraphicItem(TKorvaneValueWriter& writer, const TKorvane_GraphicItem* item) {
    if (item == nullptr) {
        writer.WriteInteger(gitNone);
        return;
    }
    // ReadGraphicItem reads one integer code and then calls ReadFrom with canReadType false, so
    // the element's own stream has to begin with that code.
    item->WriteTo(writer);
}

std::unique_ptr<TKorvane_GraphicItem> ReadGraphicItem(TKorvaneValueReader& reader) {
    const std::int32_t code = reader.ReadInteger();
    std::unique_ptr<TKorvane_GraphicItem> item;
    // Only the low byte selects the kind, so 0x0102 is read as code 2. Any other value, including
    // a print layout, throws, and the message shows the full code.
    switch (static_cast<std::uint8_t>(code & 0xFF)) {
        case gitNone:
            return nullptr;
        case gitText:
            item = std::make_unique<TKorvane_TextElement>();
            break;
        case gitImage:
            item = std::make_unique<TKorvane_ImageElement>();
            break;
        case gitShape:
            item = std::make_unique<TKorvane_ShapeElement>();
            break;
        case gitScheduleEmbed:
            item = std::make_unique<TKorvane_ScheduleEmbed>();
            break;
        default:
            throw EKorvaneReport(Format("Naməlum graphic item növü: %d", code));
    }
    // false, because the type code has already been read from the stream above.
    item->ReadFrom(reader, false);
    return item;
}

}  // namespace korvane
