#include "engine/UnitVyTableRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace korvane {
namespace {

std::vector<std::uint32_t> NextOutputs(TRandom& rng) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(rng.NextU32());
    return out;
}

TEST(RandomTest, AdvanceLeavesTheGeneratorWhereSingleStepsDo) {
    for (const std::uint64_t steps : {0ULL, 1ULL, 2ULL, 7ULL, 30ULL, 1000ULL, 123457ULL}) {
        TRandom stepped(99, 5);
        TRandom jumped(99, 5);
        for (std::uint64_t i = 0; i < steps; ++i) stepped.NextU32();
        jumped.Advance(steps);
        EXPECT_EQ(NextOutputs(stepped), NextOutputs(jumped)) << steps;
    }
}

// Bounds just above a power of two reject a quarter of all outputs, so the
// replay of a group that may hold a rejection is exercised as much as the
// plain path; powers of two and bounds that never reach Below's draw as well.
TEST(RandomTest, SkipBelowLeavesTheGeneratorWhereDiscardedDrawsDo) {
    const std::int32_t bounds[] = {-3, 0, 1, 2, 3, 25, 64, 100, 672, 0x40000001, 0x7fffffff};
    const std::int32_t counts[] = {0, 1, 3, 4, 5, 30, 1001};
    for (const std::int32_t bound : bounds)
        for (const std::int32_t count : counts) {
            TRandom drawn(2024, 11);
            TRandom skipped(2024, 11);
            for (std::int32_t i = 0; i < count; ++i) drawn.Below(bound);
            skipped.SkipBelow(bound, count);
            EXPECT_EQ(NextOutputs(drawn), NextOutputs(skipped)) << bound << " x" << count;
        }
}

}  // namespace
}  // namespace korvane
