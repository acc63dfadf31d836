#pragma once
// The bytes that writing leaves in a fresh value stream, for comparing with the
// bytes a format expects.

#include <QByteArray>
#include <functional>

#include "document/KorvaneValueStream.h"

namespace korvane::test {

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
