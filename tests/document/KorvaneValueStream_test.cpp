/*
 * Tests the tagged value format written by TKorvaneValueWriter and read by TKorvaneValueReader.
 * Each value is written through test::Written, compared byte for byte with hex from test::Hex, and
 * read back until no bytes are left. A leading tag byte picks each value's width or text encoding,
 * while raw calls write bare little-endian fields. Failures go through test::ReadFailure, which
 * yields the failure message of a read. The tests use it to fix which inputs give
 * kInvalidPropertyValue, for a tag of the wrong kind, and which give kStreamReadError, for data
 * ending early or lengths beyond the data.
 */
#include "document/KorvaneValueStream.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/document/StreamBytes.h"

namespace korvane {
namespace {

using test::Hex;
using test::Written;

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    // Each int keeps only its low eight bits, so bytes above 0x7F can be listed as plain numbers.
    for (int v : values) out.append(static_cast<char>(v));
    return out;
}

void ExpectReadError(const QByteArray& data, const std::function<void(TKorvaneValueReader&)>& read,
                     const std::string& message) {
    // The input's hex is printed on failure so the failing case can be identified.
    EXPECT_EQ(test::ReadFailure(data, read), message) << data.toHex().toStdString();
}

struct IntCase {
    std::int32_t Value;
    const char* Hex;
};

TEST(KorvaneValueStream, IntegersUseTheShortestFormAndReadBack) {
    // Tag 02 carries one byte, 03 two and 04 four, all little-endian two's complement; the writer
    // picks the smallest that holds the value, so 128, just past a signed byte, takes 03 with 80
    // 00, and 32768 needs 04.
    const IntCase cases[] = {
        {0, "0200"},
        {-1, "02ff"},
        {127, "027f"},
        {-128, "0280"},
        {128, "038000"},
        {-129, "037fff"},
        {200, "03c800"},
        {32767, "03ff7f"},
        {-32768, "030080"},
        {32768, "0400800000"},
        {-32769, "04ff7fffff"},
        {70000, "0470110100"},
        {std::numeric_limits<std::int32_t>::max(), "04ffffff7f"},
        {std::numeric_limits<std::int32_t>::min(), "0400000080"},
    };
    for (const IntCase& c : cases) {
        const QByteArray bytes = Written([&](TKorvaneValueWriter& w) { w.WriteInteger(c.Value); });
        EXPECT_EQ(bytes, Hex(c.Hex)) << c.Value;
        TKorvaneValueReader reader(bytes);
        EXPECT_EQ(reader.ReadInteger(), c.Value);
        // No bytes left shows the reader consumed exactly what the writer produced.
        EXPECT_EQ(reader.BytesLeft(), 0);
    }
}

TEST(KorvaneValueStream, ReaderAcceptsNonMinimalIntegerForms) {
    // 5 in four bytes, -5 in two (fb ff) and -1 in four: the reader sign-extends whatever width
    // the tag names.
    TKorvaneValueReader reader(Hex("0405000000" "03fbff" "04ffffffff"));
    EXPECT_EQ(reader.ReadInteger(), 5);
    EXPECT_EQ(reader.ReadInteger(), -5);
    EXPECT_EQ(reader.ReadInteger(), -1);
}

TEST(KorvaneValueStream, CountsAndLargeValuesTakeThe64BitPathOnlyOutside32Bits) {
    // A count takes the same short integer form; only a value beyond 32 bits, here 1 << 32, takes
    // tag 13 with eight bytes.
    EXPECT_EQ(Written([](TKorvaneValueWriter& w) { w.WriteCount(3); }), Hex("0203"));
    EXPECT_EQ(Written([](TKorvaneValueWriter& w) { w.WriteInt64(std::int64_t(1) << 32); }),
              Hex("130000000001000000"));
}

TEST(KorvaneValueStream, BooleansHaveTwoTags) {
    const QByteArray bytes = Written([](TKorvaneValueWriter& w) {
        w.WriteBoolean(false);
        w.WriteBoolean(true);
    });
    // false and true are each a bare tag, 08 and 09, with no payload.
    EXPECT_EQ(bytes, Hex("0809"));
    TKorvaneValueReader reader(bytes);
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_TRUE(reader.ReadBoolean());
}

struct StringCase {
    QString Text;
    QByteArray Expected;
};

TEST(KorvaneValueStream, StringsTakeTheFormTheirBytesChoose) {
    const QString ascii255(255, QLatin1Char('a'));
    const QString ascii256(256, QLatin1Char('b'));
    // ASCII up to 255 bytes takes tag 06 with a one-byte length, and longer ASCII takes 0c with
    // four; other text goes to UTF-8 (14, length in bytes) or UTF-16 (12, length in code units, so
    // the emoji counts 2), and the expected bytes fix which form each case takes, the null string
    // included.
    const std::vector<StringCase> cases = {
        {QString(), Hex("1200000000")},
        {QStringLiteral("Week"), Hex("0604") + "Week"},
        {ascii255, Hex("06ff") + ascii255.toLatin1()},
        {ascii256, Hex("0c00010000") + ascii256.toLatin1()},
        {QString::fromUtf8("Café"), Hex("1405000000") + "Caf" + Hex("c3a9")},
        {QString::fromUtf8("é"), Hex("1201000000e900")},
        {QString::fromUtf8("Неделя"), Hex("12060000001d043504340435043b044f04")},
        {QString::fromUtf8("😀"), Hex("12020000003dd800de")},
        {QString::fromUtf8("Həftə 1"), Hex("1409000000") + QString::fromUtf8("Həftə 1").toUtf8()},
    };
    for (const StringCase& c : cases) {
        const QByteArray bytes = Written([&](TKorvaneValueWriter& w) { w.WriteString(c.Text); });
        EXPECT_EQ(bytes.toHex(), c.Expected.toHex()) << c.Text.toStdString();
        TKorvaneValueReader reader(bytes);
        EXPECT_EQ(reader.ReadString(), c.Text);
        EXPECT_EQ(reader.BytesLeft(), 0);
    }
}

TEST(KorvaneValueStream, AnsiStringsFromOtherWritersReadAsWindows1252) {
    // Tags 06 and 0c are read as Windows-1252, so 0x80 becomes the euro sign and 0x8A becomes Š,
    // where Latin-1 would give control codes.
    TKorvaneValueReader reader(Hex("0603") + Bytes({0x80, 0xE9, 0x9F}) + Hex("0c02000000") +
                               Bytes({0x41, 0x8A}));
    EXPECT_EQ(reader.ReadString(), QString::fromUtf8("€éŸ"));
    EXPECT_EQ(reader.ReadString(), QString::fromUtf8("AŠ"));
}

// The UTF-8 reading serves the parsers: it must give what ReadString gives, for
// every form, damaged bytes and lone surrogates included, and fail where it fails.
TEST(KorvaneValueStream, Utf8ReadingGivesTheTextThatStringReadingGives) {
    // Besides the well-formed forms, these hold a broken UTF-8 sequence, a high surrogate followed
    // by a letter, a leading low surrogate, and a string that is only a lone high surrogate; the
    // two readers must give the same bytes for each.
    const QByteArray values[] = {
        Hex("1200000000"),
        Hex("0604") + "Week",
        Hex("0c00010000") + QByteArray(256, 'b'),
        Hex("0603") + Bytes({0x80, 0xE9, 0x9F}),
        Hex("1405000000") + "Caf" + Hex("c3a9"),
        Hex("1403000000") + "a" + Hex("c328"),
        Hex("12060000001d043504340435043b044f04"),
        Hex("12020000003dd800de"),
        Hex("12020000003dd84100"),
        Hex("120200000000de4100"),
        Hex("12010000003dd8"),
    };
    for (const QByteArray& bytes : values) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        TKorvaneValueReader text(bytes);
        TKorvaneValueReader utf8(bytes);
        // Two readers over the same bytes let the outputs be compared and each be checked to
        // consume the whole value.
        EXPECT_EQ(utf8.ReadStringUtf8(), text.ReadString().toUtf8());
        EXPECT_EQ(utf8.BytesLeft(), 0);
    }
    auto readStr = [](TKorvaneValueReader& r) { r.ReadString(); };
    auto readUtf8 = [](TKorvaneValueReader& r) { r.ReadStringUtf8(); };
    // The failure inputs mix wrong tags and data ending early; both readers must fail with the
    // same message for each.
    for (const char* hex :
         {"0201", "09", "0605abcd", "0cffffffff41", "14ffffff7f41", "120200000041", "12"})
        EXPECT_EQ(test::ReadFailure(Hex(hex), readUtf8), test::ReadFailure(Hex(hex), readStr))
            << hex;
}

TEST(KorvaneValueStream, RawBlocksCarryNoTag) {
    // The fields span negative, small and above-16-bit values, so every byte of the four-byte
    // fields is exercised.
    const TRect r{-1, 2, 300, 70000};
    const QByteArray bytes = Written([&](TKorvaneValueWriter& w) {
        w.WriteRaw("KRVN");
        w.WriteRawRect(r);
        w.WriteRawUInt8(0xAB);
        w.WriteRawDouble(1.5);
    });
    // Raw fields have no tag: the magic is bare ASCII, the rectangle is four little-endian 32-bit
    // ints, and the double is its eight IEEE bytes in little-endian order.
    EXPECT_EQ(bytes.toHex(), QByteArray("4b52564e"
                                        "ffffffff02000000" "2c01000070110100"
                                        "ab"
                                        "000000000000f83f"));
    TKorvaneValueReader reader(bytes);
    EXPECT_EQ(reader.ReadRaw(4), QByteArray("KRVN"));
    EXPECT_EQ(reader.ReadRawRect(), r);
    EXPECT_EQ(reader.ReadRawUInt8(), 0xAB);
    EXPECT_EQ(reader.ReadRawDouble(), 1.5);
}

TEST(KorvaneValueStream, ValuesOfTheWrongKindAreInvalidPropertyValues) {
    auto readInt = [](TKorvaneValueReader& r) { r.ReadInteger(); };
    auto readBool = [](TKorvaneValueReader& r) { r.ReadBoolean(); };
    auto readStr = [](TKorvaneValueReader& r) { r.ReadString(); };
    // Each input is well formed for another kind of value; ReadInteger refuses tag 13 even when
    // the value, here 1, would fit in 32 bits.
    ExpectReadError(Hex("09"), readInt, kInvalidPropertyValue);
    ExpectReadError(Hex("130100000000000000"), readInt, kInvalidPropertyValue);
    ExpectReadError(Hex("0601"), readInt, kInvalidPropertyValue);
    ExpectReadError(Hex("0201"), readBool, kInvalidPropertyValue);
    ExpectReadError(Hex("0201"), readStr, kInvalidPropertyValue);
    ExpectReadError(Hex("00"), readStr, kInvalidPropertyValue);
}

TEST(KorvaneValueStream, DataEndingInsideAValueIsAStreamReadError) {
    auto readInt = [](TKorvaneValueReader& r) { r.ReadInteger(); };
    auto readStr = [](TKorvaneValueReader& r) { r.ReadString(); };
    // Each tag is valid but the bytes behind it stop short, down to empty input and a bare string
    // tag with no length.
    ExpectReadError(QByteArray(), readInt, kStreamReadError);
    ExpectReadError(Hex("041122"), readInt, kStreamReadError);
    ExpectReadError(Hex("03ff"), readInt, kStreamReadError);
    ExpectReadError(Hex("0605abcd"), readStr, kStreamReadError);
    ExpectReadError(Hex("120200000041"), readStr, kStreamReadError);
    ExpectReadError(Hex("12"), readStr, kStreamReadError);
    // Raw reads check their fixed size as well: four bytes of magic with three present, and a
    // 16-byte rectangle with two.
    ExpectReadError(Hex("4b5256"), [](TKorvaneValueReader& r) { r.ReadRaw(4); }, kStreamReadError);
    ExpectReadError(Hex("0011"), [](TKorvaneValueReader& r) { r.ReadRawRect(); }, kStreamReadError);
}

TEST(KorvaneValueStream, HugeLengthsFailBeforeAnythingIsAllocated) {
    // The declared lengths far exceed the few bytes present, so the reader must compare them with
    // the bytes left rather than allocate first; ReadCount follows the same rule, and a negative
    // raw length is refused.
    auto readStr = [](TKorvaneValueReader& r) { r.ReadString(); };
    // Lengths near 4 GiB (and 8 GiB of UTF-16) with a few bytes behind them.
    ExpectReadError(Hex("0cffffffff41"), readStr, kStreamReadError);
    ExpectReadError(Hex("14ffffff7f41"), readStr, kStreamReadError);
    ExpectReadError(Hex("12ffffffff4100"), readStr, kStreamReadError);
    ExpectReadError(Hex("04ffffff7f0000"), [](TKorvaneValueReader& r) { r.ReadCount(); },
                    kStreamReadError);
    ExpectReadError(Hex("00"), [](TKorvaneValueReader& r) { r.ReadRaw(-1); }, kStreamReadError);
}

TEST(KorvaneValueStream, CountsUpToTheBytesLeftAreAccepted) {
    // A count of 2 with exactly 2 bytes behind it is accepted, so a count may equal the bytes
    // left; 02 ff then reads as -1 and is returned as is rather than refused.
    TKorvaneValueReader reader(Hex("0202" "0809" "02ff"));
    EXPECT_EQ(reader.ReadCount(), 2);
    EXPECT_FALSE(reader.ReadBoolean());
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadCount(), -1);  // the caller treats a negative count as empty
}

}  // namespace
}  // namespace korvane
