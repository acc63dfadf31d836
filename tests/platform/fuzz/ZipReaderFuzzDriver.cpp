// Runs the archive reader's fuzz target where there is no libFuzzer: every archive
// of the shape table, then mutations of the smaller ones from a fixed seed, each
// through the target's oracle, so that a broken promise is told with its steps.
//
// Usage: korvane-fuzz-zip-reader-driver [runs [seed]]
//        korvane-fuzz-zip-reader-driver --write-corpus folder   (a seed corpus for libFuzzer)

#include <QDir>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "tests/platform/ZipArchiveShapes.h"
#include "tests/platform/ZipMutations.h"
#include "tests/platform/ZipReadOracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using namespace korvane;

constexpr qsizetype kMutatedAtMost = 256 * 1024;

void Run(const QByteArray& bytes) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<test::TArchiveCase> cases = test::ArchiveCases({"S1"});
    if (argc == 3 && std::string(argv[1]) == "--write-corpus") {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        int n = 0;
        for (const test::TArchiveCase& c : cases)
            test::WriteAll(QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("seed-%1.zip").arg(n++)),
                           c.Make());
        return 0;
    }
    const long runs = argc > 1 ? std::stol(argv[1]) : 20000;
    const std::uint64_t seed = argc > 2 ? std::stoull(argv[2]) : 65;
    std::vector<QByteArray> small;
    for (const test::TArchiveCase& c : cases) {
        QByteArray bytes = c.Make();
        std::printf("corpus: %s\n", c.Name.c_str());
        std::fflush(stdout);
        Run(bytes);
        if (bytes.size() <= kMutatedAtMost) small.push_back(std::move(bytes));
    }
    std::mt19937_64 random(seed);
    for (long run = 0; run < runs; ++run) {
        QStringList steps;
        const QByteArray& base = small[test::Below(random, small.size())];
        const QByteArray mutated = test::Mutate(base, random, steps);
        const QString broken = test::PromiseBrokenUnderEveryCap(mutated, test::kArchiveCap);
        if (!broken.isEmpty()) {
            std::printf("seed %llu, run %ld: %s\n  steps: %s\n", static_cast<unsigned long long>(seed), run,
                        broken.toUtf8().constData(), steps.join(QStringLiteral("; ")).toUtf8().constData());
            return 1;
        }
    }
    std::printf("%zu archives and %ld mutations from seed %llu: every promise kept\n", cases.size(), runs,
                static_cast<unsigned long long>(seed));
    return 0;
}
