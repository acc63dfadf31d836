#pragma once
// The installed program (2.5) and the one a package brings (2.6, packed 131078) in
// the updater tests; the new one's size sets how long its download and unpacking take.

#include <QByteArray>

#include "tests/updater/UpdaterFixture.h"

namespace korvane::test {

inline const QByteArray kOldProgram = ProgramBytes("old program", TFileVersion{2, 5, 0, 0});

inline QByteArray NewProgram(qsizetype payloadSize) {
    return ProgramBytes(QByteArray(payloadSize, 'n'), TFileVersion{2, 6, 0, 0});
}

}  // namespace korvane::test
