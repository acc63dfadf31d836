#pragma once
// The tagged value stream in which every persistent object of a project is written.
// Integers, Booleans and strings carry a one-byte type tag (integers in the shortest
// of 1, 2 or 4 bytes); raw blocks (magic, GUID, dates, rectangles...) carry none.
// All multi-byte numbers are little-endian.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/KorvaneCanvas.h"
#include "platform/KorvaneGeometry.h"

namespace korvane {

// Reading stopped: a value with a tag not accepted where it was expected
// ("Invalid property value"), or data that ends inside a value ("Stream read error").
class EReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidPropertyValue = "Invalid property value";
inline constexpr const char* kStreamReadError = "Stream read error";

enum TValueTag : std::uint8_t {
    vtInt8 = 0x02,
    vtInt16 = 0x03,
    vtInt32 = 0x04,
    vtShortAscii = 0x06,  // 1-byte length
    vtFalse = 0x08,
    vtTrue = 0x09,
    vtLongAscii = 0x0C,  // 4-byte length
    vtUtf16 = 0x12,      // 4-byte count of UTF-16 code units
    vtInt64 = 0x13,
    vtUtf8 = 0x14,  // 4-byte length in bytes
};

// Appends values to a byte array that the caller owns and keeps alive.
class TKorvaneValueWriter {
public:
    explicit TKorvaneValueWriter(QByteArray& target) : fTarget(target) {}

    void WriteInteger(std::int32_t value);
    // 64-bit form only outside the 32-bit range; readers do not accept it.
    void WriteInt64(std::int64_t value);
    void WriteCount(qsizetype count) { WriteInt64(count); }
    void WriteBoolean(bool value);
    // The shortest form: pure ASCII as $06/$0C, UTF-8 ($14) when it is shorter than
    // UTF-16, otherwise UTF-16 ($12), which also holds the empty string.
    void WriteString(const QString& value);

    void WriteRaw(QByteArrayView bytes);
    void WriteRawUInt8(std::uint8_t value);
    void WriteRawInt32(std::int32_t value);
    void WriteRawDouble(double value);
    // Left, Top, Right, Bottom as four raw 32-bit integers.
    void WriteRawRect(const TRect& r);

private:
    void WriteTag(TValueTag tag) { WriteRawUInt8(tag); }
    void WriteRawUInt16(std::uint16_t value);
    void WriteRawUInt32(std::uint32_t value);

    QByteArray& fTarget;
};

// Reads values from a byte array (shared, not copied). Every length read from the
// data is checked against the bytes left before anything is allocated.
class TKorvaneValueReader {
public:
    explicit TKorvaneValueReader(QByteArray data) : fData(std::move(data)) {}

    // Any of the 1, 2 and 4-byte forms, sign-extended.
    std::int32_t ReadInteger();
    // An integer holding the number of entries that follow; each entry takes at least
    // one byte, so a count beyond the bytes left fails at once.
    std::int32_t ReadCount();
    bool ReadBoolean();
    // $06/$0C bytes above 127 (written by other programs only) read as Windows-1252.
    QString ReadString();
    // The same value as UTF-8 bytes, for a text that goes on to a parser. Valid
    // UTF-8 or ASCII is not copied: the result points into the reader's data and
    // must not outlive the reader. Other forms are converted once.
    QByteArray ReadStringUtf8();
    // The value's bytes for a parser that decodes them itself: in place as stored
    // for the UTF-8 and single-byte forms (Windows1252 when a byte is above 127),
    // converted once to UTF-8 for the others. In place, the bytes must not
    // outlive the reader.
    struct TStringBytes {
        QByteArray Bytes;
        bool Windows1252 = false;
    };
    TStringBytes ReadStringBytes();

    QByteArray ReadRaw(qsizetype size);
    std::uint8_t ReadRawUInt8();
    std::int32_t ReadRawInt32();
    double ReadRawDouble();
    TRect ReadRawRect();

    qsizetype Position() const { return fPos; }
    qsizetype BytesLeft() const { return fData.size() - fPos; }

private:
    TValueTag ReadTag();
    void Need(qsizetype size) const;
    std::uint16_t ReadRawUInt16();
    std::uint32_t ReadRawUInt32();
    QByteArrayView ViewRaw(qsizetype size);
    // A 4-byte length; fails unless that many units of unitBytes each are left.
    qsizetype ReadLength(qsizetype unitBytes);

    QByteArray fData;
    qsizetype fPos = 0;
};

// An enumeration value from a stream: one outside 0..last becomes the fallback, so
// a damaged or foreign value never reaches a switch or an array index.
template <typename TEnum>
TEnum EnumOr(std::int32_t value, TEnum last, TEnum fallback) {
    return value >= 0 && value <= static_cast<std::int32_t>(last) ? static_cast<TEnum>(value)
                                                                  : fallback;
}

template <typename TEnum>
TEnum ReadEnum(TKorvaneValueReader& reader, TEnum last, TEnum fallback) {
    return EnumOr(reader.ReadInteger(), last, fallback);
}

// Colours travel as signed 32-bit integers; every bit pattern survives the trip.
inline void WriteColor(TKorvaneValueWriter& writer, TColor color) {
    writer.WriteInteger(static_cast<std::int32_t>(color));
}

inline TColor ReadColor(TKorvaneValueReader& reader) {
    return static_cast<TColor>(reader.ReadInteger());
}

}  // namespace korvane
