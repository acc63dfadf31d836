#pragma once
// A project body whose input JSON is stored in a chosen string form of the
// value stream, as older files and other writers store it.

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

#include "document/KorvaneValueStream.h"

namespace korvane::test {

// The long single-byte form ($0C, Windows-1252) or the UTF-8 form ($14) of bytes.
inline QByteArray StoredString(std::uint8_t tag, QByteArrayView bytes) {
    QByteArray out;
    TKorvaneValueWriter writer(out);
    writer.WriteRawUInt8(tag);
    writer.WriteRawInt32(static_cast<std::int32_t>(bytes.size()));
    writer.WriteRaw(bytes);
    return out;
}

// The body with its input JSON value replaced by stored, a whole tagged string.
// The fields before it are read as a project's reader reads them.
inline QByteArray WithStoredInput(const QByteArray& body, const QByteArray& stored) {
    TKorvaneValueReader reader(body);
    reader.ReadRaw(4);
    reader.ReadInteger();
    reader.ReadInteger();
    reader.ReadString();
    reader.ReadRaw(16);
    reader.ReadRawDouble();
    reader.ReadRawUInt8();
    reader.ReadBoolean();
    const qsizetype start = reader.Position();
    reader.ReadString();
    return body.left(start) + stored + body.mid(reader.Position());
}

}  // namespace korvane::test
