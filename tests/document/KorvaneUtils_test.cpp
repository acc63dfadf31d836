/*
 * Tests the zlib wrapping and the format setup of TKorvaneUtils. The zip tests build repeatable
 * bodies, pass them through SaveToStreamZip and LoadFromStreamZip, and check the results against
 * plain zlib using other wrappers and levels. Damaged or oversized input must raise
 * EZDecompressionError with zlib's error text or kInflatedTooLarge. The format tests find or build
 * a locale with a decimal comma and start a QCoreApplication under it. They then check that
 * InitFormatSettings puts printf and QLocale back on a point, and that dates and times keep fixed
 * forms under a German default locale.
 */
#include "document/KorvaneUtils.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>


namespace korvane {
namespace {

// Some text that compresses like a project body: JSON-ish runs with some noise.
QByteArray SampleBody(qsizetype size) {
    QByteArray out;
    out.reserve(size);
    // A fixed seed makes every run produce the same body, so a failing size reproduces exactly.
    std::uint32_t state = 12345;
    while (out.size() < size) {
        state = state * 1103515245u + 12345u;
        out.append("{\"ID\":");
        out.append(QByteArray::number(state >> 16));
        out.append(",\"Name\":\"Riyaziyyat\"},");
        // One byte of noise per record keeps the body from compressing to almost nothing.
        out.append(static_cast<char>(state >> 24));
    }
    // Records are appended whole, so the last one usually overshoots; cutting back gives exactly
    // size bytes, and a size of 0 never enters the loop and returns an empty array.
    out.truncate(size);
    return out;
}

// The same bytes compressed by zlib with another wrapper: 31 = gzip, -15 = raw deflate.
QByteArray CompressWithWindowBits(const QByteArray& input, int windowBits) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the worst-case output for this input, so a single Z_FINISH call has room
    // to finish; the 32 extra bytes are only a margin.
    QByteArray out(static_cast<qsizetype>(deflateBound(&s, input.size())) + 32, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    s.avail_in = static_cast<uInt>(input.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    // With room for all output, one call must reach Z_STREAM_END; any other result fails the
    // calling test.
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.truncate(static_cast<qsizetype>(s.total_out));
    deflateEnd(&s);
    return out;
}

// Returns the exception's message so tests can compare error texts; a stream that loads without
// throwing yields "no error", which matches no expected message.
std::string InflateError(const QByteArray& data, qsizetype maxSize = TKorvaneUtils::kMaxInflatedSize) {
    try {
        TKorvaneUtils::LoadFromStreamZip(data, maxSize);
    } catch (const EZDecompressionError& e) {
        return e.what();
    }
    return "no error";
}

TEST(KorvaneUtilsZip, WritesAZlibStreamAtTheFastestLevel) {
    const QByteArray body = SampleBody(5000);
    const QByteArray zipped = TKorvaneUtils::SaveToStreamZip(body);
    ASSERT_GE(zipped.size(), 6);
    // 78 01 is the zlib header for a 32 KiB window at the fastest level.
    EXPECT_EQ(zipped.left(2).toHex(), QByteArray("7801"));
    // Plain zlib reads it: the Adler-32 trailer and the wrapper are standard.
    uLongf size = static_cast<uLongf>(body.size());
    QByteArray plain(body.size(), '\0');
    // uncompress needs the output size in advance; it is set to the body length, so the check also
    // proves the stream inflates to no more than that.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                         reinterpret_cast<const Bytef*>(zipped.data()), static_cast<uLong>(zipped.size())),
              Z_OK);
    EXPECT_EQ(plain, body);
    // Even an empty body yields a complete eight-byte stream with header and checksum.
    EXPECT_EQ(TKorvaneUtils::SaveToStreamZip(QByteArray()).toHex(), QByteArray("7801030000000001"));
}

TEST(KorvaneUtilsZip, RoundTripsEmptySmallAndMultiMegabyteContent) {
    // The sizes cover empty, one byte, an uneven size and 3 MiB (3 << 20).
    for (qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(4132), qsizetype(3) << 20}) {
        const QByteArray body = SampleBody(size);
        const QByteArray back = TKorvaneUtils::LoadFromStreamZip(TKorvaneUtils::SaveToStreamZip(body));
        EXPECT_EQ(back.size(), body.size());
        // EXPECT_TRUE keeps a failure from printing megabytes of bytes; only the size is streamed.
        EXPECT_TRUE(back == body) << size;
    }
}

TEST(KorvaneUtilsZip, ReadsZlibStreamsOfOtherLevels) {
    const QByteArray body = SampleBody(20000);
    // Window bits 15 give the standard zlib wrapper at level 6, so this checks that the reader
    // does not depend on the writer's fastest level.
    const QByteArray best = CompressWithWindowBits(body, 15);
    EXPECT_EQ(TKorvaneUtils::LoadFromStreamZip(best), body);
}

TEST(KorvaneUtilsZip, RefusesGzipAndRawDeflate) {
    const QByteArray body = SampleBody(2000);
    // 31 selects a gzip wrapper and -15 raw deflate; the reader expects a zlib wrapper, so both
    // are refused with zlib's messages.
    EXPECT_EQ(InflateError(CompressWithWindowBits(body, 31)), "incorrect header check");
    EXPECT_EQ(InflateError(CompressWithWindowBits(body, -15)), "unknown compression method");
}

TEST(KorvaneUtilsZip, ReportsDamagedAndTruncatedStreams) {
    const QByteArray good = TKorvaneUtils::SaveToStreamZip(SampleBody(2000));
    QByteArray header = good;
    // The two header bytes read as one number must be a multiple of 31, and 0x7802 is not, so the
    // header check fails.
    header[1] = static_cast<char>(0x02);
    EXPECT_EQ(InflateError(header), "incorrect header check");
    QByteArray trailer = good;
    // Flipping one bit of the last byte leaves the data intact but spoils the Adler-32 trailer.
    trailer[trailer.size() - 1] = static_cast<char>(trailer[trailer.size() - 1] ^ 0x01);
    EXPECT_EQ(InflateError(trailer), "incorrect data check");
    // Half a stream and no stream at all both end before the stream's end and are reported as
    // "buffer error".
    EXPECT_EQ(InflateError(good.left(good.size() / 2)), "buffer error");
    EXPECT_EQ(InflateError(QByteArray()), "buffer error");
    QByteArray middle = good;
    middle[2] = static_cast<char>(0xFF);  // first block header: invalid block type
    EXPECT_EQ(InflateError(middle), "invalid block type");
}

TEST(KorvaneUtilsZip, StopsInflatingPastTheSizeLimit) {
    const QByteArray zipped = TKorvaneUtils::SaveToStreamZip(QByteArray(1000, 'x'));
    // The limit is inclusive: exactly 1000 bytes load at a limit of 1000, and a limit one lower is
    // refused.
    EXPECT_EQ(TKorvaneUtils::LoadFromStreamZip(zipped, 1000).size(), 1000);
    EXPECT_EQ(InflateError(zipped, 999), kInflatedTooLarge);
    // A bomb that would inflate to 64 MiB stops at a 1 MiB limit.
    const QByteArray bomb = TKorvaneUtils::SaveToStreamZip(QByteArray(qsizetype(64) << 20, '\0'));
    // 64 MiB of zeros compress to a tiny input, so only the limit on output size can catch this.
    EXPECT_EQ(InflateError(bomb, qsizetype(1) << 20), kInflatedTooLarge);
}

// A locale whose decimal separator is a comma: an installed one, or one compiled
// from the system's locale sources into the build tree.
std::string CommaLocale() {
    // Probes only LC_NUMERIC and always sets it back to C, so a failed or successful probe leaves
    // no locale behind.
    auto usable = [](const char* name) {
        const bool ok = std::setlocale(LC_NUMERIC, name) != nullptr &&
                        std::string(std::localeconv()->decimal_point) == ",";
        std::setlocale(LC_NUMERIC, "C");
        return ok;
    };
    for (const char* name : {"de_DE.UTF-8", "az_AZ.UTF-8", "ru_RU.UTF-8", "tr_TR.UTF-8", "fr_FR.UTF-8"}) {
        if (usable(name)) return name;
    }
    namespace fs = std::filesystem;
    const fs::path root = fs::path(KORVANE_BINARY_DIR) / "test-locales";
    // Without the system's locale sources nothing can be built; the empty result makes the test
    // skip.
    if (!fs::exists("/usr/share/i18n/locales/de_DE")) return {};
    // The compiled locale stays in the build tree, so later runs reuse it instead of calling
    // localedef again.
    if (!fs::exists(root / "de_DE.utf8")) {
        fs::create_directories(root);
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + (root / "de_DE.utf8").string() +
                                "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return {};
    }
    // LOCPATH makes the C library look up locales in the build tree, so the second probe can find
    // the compiled one.
    setenv("LOCPATH", root.c_str(), 1);
    return usable("de_DE.UTF-8") ? "de_DE.UTF-8" : std::string();
}

std::string PrintfTwoDecimals(double value) {
    char text[32];
    // snprintf follows the C library's LC_NUMERIC, so this shows which separator the C side uses.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

TEST(KorvaneUtilsFormat, DecimalPointSurvivesACommaLocale) {
    const std::string locale = CommaLocale();
    if (locale.empty()) GTEST_SKIP() << "no locale with a decimal comma is available";
    // LC_ALL overrides the other locale variables, so the application below takes the comma locale
    // for every category.
    setenv("LC_ALL", locale.c_str(), 1);
    int argc = 1;
    char name[] = "KorvaneUtils_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);  // takes the user's locale, as the program's start does
    // These assertions prove the comma is in force before the call; without them a passing result
    // afterwards would show nothing.
    ASSERT_EQ(PrintfTwoDecimals(1.5), "1,50");
    ASSERT_EQ(QLocale().toString(1.5, 'f', 2), QStringLiteral("1,50"));

    TKorvaneUtils::InitFormatSettings();

    EXPECT_EQ(PrintfTwoDecimals(1.5), "1.50");
    EXPECT_EQ(QLocale().toString(1.5, 'f', 2), QStringLiteral("1.50"));
    // No group separators are expected, so large numbers come out as plain digits.
    EXPECT_EQ(QLocale().toString(1234567), QStringLiteral("1234567"));
    EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
}

// The program's dates and times keep their fixed formats under any locale, also
// one set as Qt's default after the start.
TEST(KorvaneUtilsFormat, DatesAndTimesKeepTheirFixedFormats) {
    // The default locale is saved and restored at the end, so later tests in the process do not
    // run under German.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct TCase {
        QDateTime When;
        const char* Date;
        const char* Time;
        const char* Both;
    };
    // The cases cover single-digit fields that need zero padding, milliseconds that must be
    // dropped, and midnight.
    const TCase cases[] = {
        {QDateTime(QDate(2026, 3, 5), QTime(7, 5, 9)), "2026-03-05", "07:05:09",
         "2026-03-05 07:05:09"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)), "1999-12-31", "23:59:59",
         "1999-12-31 23:59:59"},
        {QDateTime(QDate(2026, 11, 20), QTime(0, 0)), "2026-11-20", "00:00:00",
         "2026-11-20 00:00:00"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TKorvaneUtils::FormatDate(c.When.date()), QString::fromLatin1(c.Date));
        EXPECT_EQ(TKorvaneUtils::FormatTime(c.When.time()), QString::fromLatin1(c.Time));
        EXPECT_EQ(TKorvaneUtils::FormatDateTime(c.When), QString::fromLatin1(c.Both));
    }
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace korvane
