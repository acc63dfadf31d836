// The archive reader on archives of odd end records and directories, with the
// central headers it reads counted through its source; the fuzz target's seed
// corpus (the same archives), and seeded mutations of it.

#include <gtest/gtest.h>

#include <random>

#include "platform/Zip.h"
#include "tests/platform/QStringPrinter.h"
#include "tests/platform/ZipArchiveShapes.h"
#include "tests/platform/ZipMutations.h"
#include "tests/platform/ZipReadOracle.h"

namespace korvane {
namespace {

using test::TArchiveCase;

const QStringList kSheets = {"S1"};

class ZipShapes : public ::testing::TestWithParam<TArchiveCase> {};

// Opened with its entries or refused, as a reader taking the archive's own end
// record makes of it, and with the headers read that that takes.
TEST_P(ZipShapes, OpensOrIsRefusedReadingItsHeadersOnce) {
    const TArchiveCase& c = GetParam();
    const test::TZipReadOutcome outcome = test::ReadCounted(c.Make(), test::kArchiveCap);
    EXPECT_EQ(outcome.Failure, c.Failure);
    EXPECT_EQ(outcome.Entries, c.Entries);
    EXPECT_EQ(outcome.HeadersRead, c.HeadersRead);
    EXPECT_LE(outcome.HeadersRead, static_cast<std::size_t>(test::kArchiveCap) + 1);
    EXPECT_FALSE(outcome.ReadTwice);
}

// The seed corpus of the fuzz target, through the target's own oracle.
TEST_P(ZipShapes, KeepsThePromiseOfTheFuzzTarget) {
    EXPECT_EQ(test::PromiseBrokenUnderEveryCap(GetParam().Make(), test::kArchiveCap), QString());
}

INSTANTIATE_TEST_SUITE_P(Archives, ZipShapes, ::testing::ValuesIn(test::ArchiveCases(kSheets)),
                         test::TArchiveCaseName());

// Mutations of the smaller archives from a fixed seed; a case it ever caught
// becomes a row of the table above.
TEST(ZipShapesMutated, KeepThePromiseOfTheFuzzTarget) {
    constexpr std::uint64_t kSeed = 6501;
    constexpr int kRuns = 1500;
    std::vector<QByteArray> seeds;
    for (const TArchiveCase& c : test::ArchiveCases(kSheets)) {
        if (c.HeadersRead > 100) continue;
        QByteArray bytes = c.Make();
        if (bytes.size() <= 64 * 1024) seeds.push_back(std::move(bytes));
    }
    ASSERT_GE(seeds.size(), 10u);
    std::mt19937_64 random(kSeed);
    for (int run = 0; run < kRuns; ++run) {
        QStringList steps;
        const std::size_t base = test::Below(random, seeds.size());
        const QByteArray mutated = test::Mutate(seeds[base], random, steps);
        const QString broken = test::PromiseBrokenUnderEveryCap(mutated, test::kArchiveCap);
        ASSERT_EQ(broken, QString()) << "seed " << kSeed << ", run " << run << ", archive " << base
                                     << ", steps: " << steps.join("; ").toStdString();
    }
}

}  // namespace
}  // namespace korvane
