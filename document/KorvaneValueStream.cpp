/*
 * Writes values into a tagged little-endian byte stream and reads them back. The writer appends to
 * fTarget: raw helpers write fixed-width fields low byte first, and the tagged writers prefix a
 * one-byte TValueTag and choose the shortest encoding. The reader moves fPos through fData, and
 * each raw read calls Need first, so a short stream throws EReadError instead of reading past the
 * end. Strings come in single-byte Windows-1252, UTF-8 and UTF-16LE forms. ReadString returns a
 * QString, while ReadStringBytes and ReadStringUtf8 return UTF-8 bytes that borrow the reader's
 * buffer where possible.
 */
#include "document/KorvaneValueStream.h"

#include <bit>
#include <cstring>
#include <limits>

#include "engine/UnitVyTableCodePage.h"

namespace korvane {

namespace {

// Each byte becomes exactly one UTF-16 unit, so the text's length equals the byte count.
QString DecodeCp1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(Windows1252Char(static_cast<std::uint8_t>(bytes[i])));
    return out;
}

// Standard 1 to 4 byte UTF-8 encoding; for example, 0xE9 becomes C3 A9.
void AppendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out.append(static_cast<char>(c));
    } else if (c < 0x800) {
        out.append(static_cast<char>(0xC0 | (c >> 6)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(static_cast<char>(0xE0 | (c >> 12)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (c >> 18)));
        out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Any byte of 0x80 or above means the bytes are not plain ASCII.
bool HasHighByte(QByteArrayView bytes) {
    for (char c : bytes) {
        if (static_cast<std::uint8_t>(c) >= 0x80) return true;
    }
    return false;
}

// A byte array over bytes that stay owned elsewhere.
QByteArray InPlace(QByteArrayView bytes) {
    // fromRawData does not copy, so the result is valid only while the reader's fData lives
    // unchanged.
    return QByteArray::fromRawData(bytes.data(), bytes.size());
}


// UTF-16LE code units to UTF-8 in one pass; a lone surrogate becomes '?', as in
// QString::toUtf8.
QByteArray Utf16LeToUtf8(QByteArrayView units) {
    const auto unitAt = [&](qsizetype i) {
        return static_cast<char32_t>(static_cast<std::uint8_t>(units[2 * i]) |
                                     (static_cast<std::uint8_t>(units[2 * i + 1]) << 8));
    };
    // An odd trailing byte is ignored.
    const qsizetype count = units.size() / 2;
    QByteArray out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        char32_t c = unitAt(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) < 0xE000) {
            // A high and low pair combines into one code point: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        } else if (c >= 0xD800 && c < 0xE000) {
            c = '?';
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

// ---- writer ----

void TKorvaneValueWriter::WriteRaw(QByteArrayView bytes) { fTarget.append(bytes); }

void TKorvaneValueWriter::WriteRawUInt8(std::uint8_t value) {
    fTarget.append(static_cast<char>(value));
}

// Low byte first; the wider writers below build on this, so every field is little-endian.
void TKorvaneValueWriter::WriteRawUInt16(std::uint16_t value) {
    WriteRawUInt8(static_cast<std::uint8_t>(value));
    WriteRawUInt8(static_cast<std::uint8_t>(value >> 8));
}

void TKorvaneValueWriter::WriteRawUInt32(std::uint32_t value) {
    WriteRawUInt16(static_cast<std::uint16_t>(value));
    WriteRawUInt16(static_cast<std::uint16_t>(value >> 16));
}

void TKorvaneValueWriter::WriteRawInt32(std::int32_t value) {
    WriteRawUInt32(static_cast<std::uint32_t>(value));
}

void TKorvaneValueWriter::WriteRawDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    WriteRawUInt32(static_cast<std::uint32_t>(bits));
    // The double's IEEE bits are written as two 32-bit halves, low half first.
    WriteRawUInt32(static_cast<std::uint32_t>(bits >> 32));
}

void TKorvaneValueWriter::WriteRawRect(const TRect& r) {
    WriteRawInt32(r.Left);
    WriteRawInt32(r.Top);
    WriteRawInt32(r.Right);
    WriteRawInt32(r.Bottom);
}

void TKorvaneValueWriter::WriteInteger(std::int32_t value) {
    // The narrowest tag that fits is used: -5 becomes vtInt8 FB, and 200 becomes vtInt16 C8 00.
    if (value >= -128 && value <= 127) {
        WriteTag(vtInt8);
        WriteRawUInt8(static_cast<std::uint8_t>(value));
    } else if (value >= -32768 && value <= 32767) {
        WriteTag(vtInt16);
        WriteRawUInt16(static_cast<std::uint16_t>(value));
    } else {
        WriteTag(vtInt32);
        WriteRawInt32(value);
    }
}

void TKorvaneValueWriter::WriteInt64(std::int64_t value) {
    // A value that fits in 32 bits takes the shorter integer tags instead of vtInt64.
    if (value >= std::numeric_limits<std::int32_t>::min() &&
        value <= std::numeric_limits<std::int32_t>::max()) {
        WriteInteger(static_cast<std::int32_t>(value));
        return;
    }
    WriteTag(vtInt64);
    const auto bits = static_cast<std::uint64_t>(value);
    WriteRawUInt32(static_cast<std::uint32_t>(bits));
    WriteRawUInt32(static_cast<std::uint32_t>(bits >> 32));
}

void TKorvaneValueWriter::WriteBoolean(bool value) { WriteTag(value ? vtTrue : vtFalse); }

void TKorvaneValueWriter::WriteString(const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    const qsizetype units = value.size();
    // The byte form is used when UTF-8 is shorter than UTF-16 at 2 bytes per unit. For example,
    // "Bakı" has 4 units and 5 UTF-8 bytes, so it goes as vtUtf8. Pure ASCII gets an ASCII tag,
    // which reads back the same as Windows-1252. An empty string fails 0 < 0 and goes as vtUtf16
    // with a count of 0.
    if (utf8.size() < 2 * units) {
        if (HasHighByte(utf8)) {
            WriteTag(vtUtf8);
            WriteRawUInt32(static_cast<std::uint32_t>(utf8.size()));
        } else if (utf8.size() <= 255) {
            WriteTag(vtShortAscii);
            WriteRawUInt8(static_cast<std::uint8_t>(utf8.size()));
        } else {
            WriteTag(vtLongAscii);
            WriteRawUInt32(static_cast<std::uint32_t>(utf8.size()));
        }
        WriteRaw(utf8);
        return;
    }
    WriteTag(vtUtf16);
    // The count is in UTF-16 units, not bytes.
    WriteRawUInt32(static_cast<std::uint32_t>(units));
    for (QChar c : value) WriteRawUInt16(c.unicode());
}

// ---- reader ----

void TKorvaneValueReader::Need(qsizetype size) const {
    if (size < 0 || size > BytesLeft()) throw EReadError(kStreamReadError);
}

std::uint8_t TKorvaneValueReader::ReadRawUInt8() {
    // Each wider read checks its full width before taking any byte, so a failed read does not
    // consume a partial field.
    Need(1);
    return static_cast<std::uint8_t>(fData.at(fPos++));
}

std::uint16_t TKorvaneValueReader::ReadRawUInt16() {
    Need(2);
    const std::uint16_t lo = ReadRawUInt8();
    const std::uint16_t hi = ReadRawUInt8();
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

std::uint32_t TKorvaneValueReader::ReadRawUInt32() {
    Need(4);
    const std::uint32_t lo = ReadRawUInt16();
    const std::uint32_t hi = ReadRawUInt16();
    return lo | (hi << 16);
}

std::int32_t TKorvaneValueReader::ReadRawInt32() {
    return static_cast<std::int32_t>(ReadRawUInt32());
}

double TKorvaneValueReader::ReadRawDouble() {
    Need(8);
    const std::uint64_t lo = ReadRawUInt32();
    const std::uint64_t hi = ReadRawUInt32();
    return std::bit_cast<double>(lo | (hi << 32));
}

TRect TKorvaneValueReader::ReadRawRect() {
    Need(16);
    TRect r;
    r.Left = ReadRawInt32();
    r.Top = ReadRawInt32();
    r.Right = ReadRawInt32();
    r.Bottom = ReadRawInt32();
    return r;
}

QByteArray TKorvaneValueReader::ReadRaw(qsizetype size) {
    Need(size);
    QByteArray out = fData.mid(fPos, size);
    fPos += size;
    return out;
}

TValueTag TKorvaneValueReader::ReadTag() { return static_cast<TValueTag>(ReadRawUInt8()); }

qsizetype TKorvaneValueReader::ReadLength(qsizetype unitBytes) {
    const qsizetype length = ReadRawUInt32();
    // The length is checked against the remaining bytes before any caller sizes a buffer by it.
    Need(length * unitBytes);
    return length;
}

std::int32_t TKorvaneValueReader::ReadInteger() {
    switch (ReadTag()) {
        case vtInt8:
            // The cast sign-extends, so byte FB reads as -5.
            return static_cast<std::int8_t>(ReadRawUInt8());
        case vtInt16:
            return static_cast<std::int16_t>(ReadRawUInt16());
        case vtInt32:
            return ReadRawInt32();
        default:
            throw EReadError(kInvalidPropertyValue);
    }
}

std::int32_t TKorvaneValueReader::ReadCount() {
    const std::int32_t count = ReadInteger();
    // Each item takes at least one byte, so a count above the bytes left cannot be real and is
    // rejected.
    if (count > BytesLeft()) throw EReadError(kStreamReadError);
    return count;
}

bool TKorvaneValueReader::ReadBoolean() {
    switch (ReadTag()) {
        case vtFalse:
            return false;
        case vtTrue:
            return true;
        default:
            throw EReadError(kInvalidPropertyValue);
    }
}

QString TKorvaneValueReader::ReadString() {
    switch (ReadTag()) {
        case vtShortAscii: {
            // The one-byte length (0 to 255) is checked by ReadRaw's Need.
            const qsizetype n = ReadRawUInt8();
            return DecodeCp1252(ReadRaw(n));
        }
        case vtLongAscii: {
            const qsizetype n = ReadLength(1);
            return DecodeCp1252(ReadRaw(n));
        }
        case vtUtf8: {
            const qsizetype n = ReadLength(1);
            return QString::fromUtf8(ReadRaw(n));
        }
        case vtUtf16: {
            const qsizetype n = ReadLength(2);
            // ReadLength(2) has already checked that 2n bytes remain.
            QString out(n, Qt::Uninitialized);
            for (qsizetype i = 0; i < n; ++i) out[i] = QChar(ReadRawUInt16());
            return out;
        }
        default:
            throw EReadError(kInvalidPropertyValue);
    }
}

QByteArrayView TKorvaneValueReader::ViewRaw(qsizetype size) {
    Need(size);
    // The view points into fData and moves nothing, so it lives only as long as the reader's
    // buffer.
    const QByteArrayView out(fData.constData() + fPos, size);
    fPos += size;
    return out;
}

TKorvaneValueReader::TStringBytes TKorvaneValueReader::ReadStringBytes() {
    const auto singleByte = [](QByteArrayView bytes) {
        // The Windows-1252 flag is set only when a high byte exists; pure ASCII bytes are already
        // valid UTF-8.
        return TStringBytes{InPlace(bytes), HasHighByte(bytes)};
    };
    switch (ReadTag()) {
        case vtShortAscii: {
            const qsizetype n = ReadRawUInt8();
            return singleByte(ViewRaw(n));
        }
        case vtLongAscii:
            return singleByte(ViewRaw(ReadLength(1)));
        case vtUtf8: {
            const QByteArrayView bytes = ViewRaw(ReadLength(1));
            // Damaged sequences get the replacement characters that ReadString gives.
            return {bytes.isValidUtf8() ? InPlace(bytes) : QString::fromUtf8(bytes).toUtf8(), false};
        }
        case vtUtf16:
            // ReadLength counts units, so the view takes twice as many bytes.
            return {Utf16LeToUtf8(ViewRaw(2 * ReadLength(2))), false};
        default:
            throw EReadError(kInvalidPropertyValue);
    }
}

QByteArray TKorvaneValueReader::ReadStringUtf8() {
    TStringBytes text = ReadStringBytes();
    // Only Windows-1252 text with high bytes is re-encoded; all other text is returned as it came,
    // possibly still borrowed.
    return text.Windows1252 ? DecodeCp1252(text.Bytes).toUtf8() : std::move(text.Bytes);
}

}  // namespace korvane
