#include "platform/NaturalCompare.h"

#include <gtest/gtest.h>

#include <QString>

namespace korvane {
namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

struct TOrderCase {
    const char* A;
    const char* B;
    int Expected;  // sign of NaturalCompare(A, B)
};

// Each row is checked both ways round, so the order is antisymmetric.
const TOrderCase kOrderCases[] = {
    {"2A", "10A", -1},    // digit runs by value
    {"a2b", "a10b", -1},  // in the middle of a name
    {"5A", "10A", -1},
    {"10A", "10B", -1},
    {"b", "B", 0},  // letters without regard to case
    {"Abc", "abd", -1},
    {"7", "007", 0},  // leading zeros do not count
    {"x9", "x0010", -1},
    {"", "a", -1},
    {"", "", 0},
    {"a", "a1", -1},                                        // a prefix comes first
    {"1", "a", -1},                                         // digits before letters
    {"99999999999999999999", "100000000000000000000", -1},  // runs past 64 bits
    {"Əli", "əli", 0},                                      // case folding beyond ASCII
    {"Şamil", "Samir", 1},
    {"11-B", "11-a", 1},
};

TEST(NaturalCompareTest, OrdersNamesByTheTable) {
    for (const TOrderCase& c : kOrderCases) {
        const QString a = QString::fromUtf8(c.A);
        const QString b = QString::fromUtf8(c.B);
        EXPECT_EQ(Sign(NaturalCompare(a, b)), c.Expected) << c.A << " vs " << c.B;
        EXPECT_EQ(Sign(NaturalCompare(b, a)), -c.Expected) << c.B << " vs " << c.A;
    }
}

}  // namespace
}  // namespace korvane
