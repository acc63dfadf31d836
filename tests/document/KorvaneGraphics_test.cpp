/*
 * Tests the base graphic item through a probe subclass that adds only a type code and an empty
 * Draw. It covers hit testing on bounds that may be rotated, at the limits of 32-bit coordinates
 * and when the item is hidden. It also covers writing and reading the item header with the value
 * writer and reader, including the shorter header of file format versions before 9. Finally it
 * checks the scoped override of the global file format version, which readers consult while
 * reading.
 */
#include "document/KorvaneGraphics.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace korvane {
namespace {

// Overrides only ItemType and Draw, so the tested behaviour comes from the base class.
class TProbeItem : public TKorvane_GraphicItem {
  public:
    TProbeItem() = default;
    TProbeItem(TRect bounds, std::int32_t rotation, bool visible = true) {
        SetBounds(bounds);
        SetRotation(rotation);
        SetVisible(visible);
    }
    TKorvane_GraphicItemType ItemType() const override { return gitShape; }
    void Draw(TKorvaneCanvas& /*canvas*/) override {}
};

struct HitCase {
    std::int32_t Rotation;
    TPoint Pt;
    bool Hit;
};

// At rotation 0, left and top edges count as inside and right and bottom edges do not: x 99 hits,
// x 100 misses.
TEST(KorvaneGraphicItem, HitTestUsesExclusiveEdgesAndTurnsThePointBack) {
    const TRect bounds{0, 0, 100, 50};
    const HitCase cases[] = {
        {0, {0, 0}, true},
        {0, {99, 49}, true},
        {0, {100, 0}, false},
        {0, {0, 50}, false},
        {0, {-1, 10}, false},
        // Turned by 90 degrees the box stands upright about (50, 25): x 25..75, y -25..75.
        {90, {50, 60}, true},
        {90, {90, 25}, false},
        {90, {30, 70}, true},
        {90, {50, -20}, true},
        {90, {20, 25}, false},
        {-90, {50, 60}, true},
        {-90, {90, 25}, false},
        // Upside down the exclusive edges change sides.
        {180, {0, 0}, false},
        {180, {100, 50}, true},
        {180, {1, 1}, true},
        // 45 degrees: the original corner is cut off, the tip of the turned box reaches above.
        {45, {0, 0}, false},
        {45, {32, -20}, true},
        {360, {0, 0}, true},
    };
    for (const HitCase& c : cases) {
        // A fresh item is built for each case, so no rotation carries over from one case to the
        // next.
        const TProbeItem item(bounds, c.Rotation);
        EXPECT_EQ(item.HitTest(c.Pt), c.Hit)
            << "rotation " << c.Rotation << " at (" << c.Pt.X << ", " << c.Pt.Y << ")";
    }
}

TEST(KorvaneGraphicItem, HitTestOfRotatedBoundsAtThe32BitLimits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The centre of a box at the top of the range lies at kMax - 50, not past the limit.
    const TProbeItem high({kMax - 100, kMax - 100, kMax, kMax}, 90);
    EXPECT_TRUE(high.HitTest({kMax - 50, kMax - 50}));
    // The origin lies far outside the box, so computing the rotated test must not wrap around to a
    // false hit.
    EXPECT_FALSE(high.HitTest({0, 0}));
    const TProbeItem low({kMin, kMin, kMin + 100, kMin + 100}, 180);
    EXPECT_TRUE(low.HitTest({kMin + 50, kMin + 50}));
    // A box spanning the whole range has its centre at -0.5.
    const TProbeItem whole({kMin, kMin, kMax, kMax}, 45);
    EXPECT_TRUE(whole.HitTest({0, 0}));
}

// Hiding the item must win over geometry at every rotation, even at the centre point.
TEST(KorvaneGraphicItem, InvisibleItemIsNeverHit) {
    for (std::int32_t rotation : {0, 90}) {
        const TProbeItem item({0, 0, 100, 50}, rotation, false);
        EXPECT_FALSE(item.HitTest({50, 25}));
        EXPECT_FALSE(item.HitTest({0, 0}));
    }
}

TEST(KorvaneGraphicItem, NewItemIsVisibleEmptyAndUnrotated) {
    const TProbeItem item;
    EXPECT_EQ(item.Bounds(), TRect{});
    EXPECT_TRUE(item.Visible());
    EXPECT_EQ(item.Rotation(), 0);
    // Default bounds are empty, so even the origin is not inside them.
    EXPECT_FALSE(item.HitTest({0, 0}));
}

TEST(KorvaneGraphicItem, HeaderHasTypeBoundsVisibleAndRotation) {
    // Negative top, a bottom above 16 bits, hidden and rotated: the expected bytes fix the header
    // layout, so any change to field order or encoding fails here.
    const TProbeItem item({10, -20, 310, 70000}, 90, false);
    QByteArray bytes;
    TKorvaneValueWriter writer(bytes);
    item.WriteTo(writer);
    EXPECT_EQ(bytes.toHex(), QByteArray("0205"
                                        "0a000000ecffffff3601000070110100"
                                        "08"
                                        "025a"));

    TProbeItem back;
    TKorvaneValueReader reader(bytes);
    // With true, ReadFrom reads the type code itself; no bytes left over shows the whole header
    // was consumed.
    back.ReadFrom(reader, true);
    EXPECT_EQ(reader.BytesLeft(), 0);
    EXPECT_EQ(back.Bounds(), item.Bounds());
    EXPECT_FALSE(back.Visible());
    EXPECT_EQ(back.Rotation(), 90);
}

TEST(KorvaneGraphicItem, FactoryReadsTheTypeCodeItself) {
    const TProbeItem item({1, 2, 3, 4}, -45);
    QByteArray bytes;
    TKorvaneValueWriter writer(bytes);
    item.WriteTo(writer);
    TKorvaneValueReader reader(bytes);
    // The caller reads the type code first, as a factory does, and then ReadFrom with false reads
    // the rest.
    ASSERT_EQ(reader.ReadInteger(), gitShape);
    TProbeItem back;
    back.ReadFrom(reader, false);
    EXPECT_EQ(back.Bounds(), item.Bounds());
    EXPECT_EQ(back.Rotation(), -45);
    EXPECT_EQ(reader.BytesLeft(), 0);
}

TEST(KorvaneGraphicItem, HeadersBeforeVersion9EndAfterVisible) {
    // type 3, bounds, True, then the next value of the owner (Int 7).
    const QByteArray bytes = QByteArray::fromHex(
        "0203"
        "00000000000000006400000032000000"
        "09"
        "0207");
    TFileFormatVersionScope version(8);
    // The item starts rotated by 30; after reading an old header its rotation is 0, so a header
    // without rotation resets it instead of keeping the old value.
    TProbeItem item({}, 30);
    TKorvaneValueReader reader(bytes);
    item.ReadFrom(reader, true);
    EXPECT_EQ(item.Bounds(), (TRect{0, 0, 100, 50}));
    EXPECT_TRUE(item.Visible());
    EXPECT_EQ(item.Rotation(), 0);
    // The owner's next value is still in the stream, so the old header was read without taking
    // bytes past it.
    EXPECT_EQ(reader.ReadInteger(), 7);
}

TEST(KorvaneGraphicItem, VersionScopeRestoresThePreviousVersionAlsoOnErrors) {
    const std::int32_t before = FileFormatVersion();
    // Tests start at the current file format version, which the scope must bring back.
    EXPECT_EQ(before, kKorvaneFileFormatVersion);
    try {
        TFileFormatVersionScope outer(9999);
        EXPECT_EQ(FileFormatVersion(), 9999);
        {
            TFileFormatVersionScope inner(5);
            EXPECT_EQ(FileFormatVersion(), 5);
        }
        EXPECT_EQ(FileFormatVersion(), 9999);
        TProbeItem item;
        TKorvaneValueReader reader(QByteArray::fromHex("0205"));
        item.ReadFrom(reader, true);  // ends inside the bounds
    } catch (const EReadError& e) {
        // Leaving through the exception runs both scope destructors, so the version below must be
        // restored even on this path.
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_EQ(FileFormatVersion(), before);
}

}  // namespace
}  // namespace korvane
