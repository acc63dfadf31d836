/*
 * Checks that Advance(n) leaves TRandom exactly where n NextU32 calls do, by comparing the next
 * eight outputs of two generators built alike.
 */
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
    // Counts run from zero through a large one, each on a fresh generator pair.
    for (const std::uint64_t steps : {0ULL, 1ULL, 2ULL, 7ULL, 30ULL, 1000ULL, 123457ULL}) {
        TRandom stepped(99, 5);
        TRandom jumped(99, 5);
        for (std::uint64_t i = 0; i < steps; ++i) stepped.NextU32();
        jumped.Advance(steps);
        EXPECT_EQ(NextOutputs(stepped), NextOutputs(jumped)) << steps;
    }
}

}  // namespace
}  // namespace korvane
