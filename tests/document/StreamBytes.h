#pragma once
// Bytes into and out of a value stream, for comparing with the bytes a format
// expects.

#include <QByteArray>
#include <functional>
#include <string>

#include "document/KorvaneValueStream.h"

namespace korvane::test {

inline QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

// The message of the read error that read raises on bytes, or "no error".
inline std::string ReadFailure(const QByteArray& bytes,
                               const std::function<void(TKorvaneValueReader&)>& read) {
    TKorvaneValueReader reader(bytes);
    try {
        read(reader);
    } catch (const EReadError& e) {
        return e.what();
    }
    return "no error";
}

inline QByteArray Written(const std::function<void(TKorvaneValueWriter&)>& write) {
    QByteArray bytes;
    TKorvaneValueWriter writer(bytes);
    write(writer);
    return bytes;
}

// What an object's own WriteTo appends.
template <typename TObject>
    requires requires(const TObject& object, TKorvaneValueWriter& writer) {
        object.WriteTo(writer);
    }
QByteArray Written(const TObject& object) {
    QByteArray bytes;
    TKorvaneValueWriter writer(bytes);
    object.WriteTo(writer);
    return bytes;
}

}  // namespace korvane::test
