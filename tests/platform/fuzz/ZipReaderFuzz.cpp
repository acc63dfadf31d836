// The archive reader's fuzz target: any bytes, opened and read under the workbook
// reader's cap, a small cap and none, must never cost more central headers than
// the cap allows nor a second walk of the directory.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/platform/ZipArchiveShapes.h"
#include "tests/platform/ZipReadOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString broken = korvane::test::PromiseBrokenUnderEveryCap(bytes, korvane::test::kArchiveCap);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "the archive reader broke its promise: %s\n", broken.toUtf8().constData());
        std::abort();
    }
    return 0;
}
