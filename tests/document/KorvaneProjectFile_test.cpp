#include "document/KorvaneProjectFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace korvane {
namespace {

TEST(KorvaneProjectFile, GuidIsStoredWithItsFirstThreeFieldsLittleEndian) {
    const QUuid guid("{00112233-4455-6677-8899-aabbccddeeff}");
    const QByteArray bytes = GuidToBytes(guid);
    EXPECT_EQ(bytes.toHex(), QByteArray("33221100554477668899aabbccddeeff"));
    EXPECT_EQ(GuidFromBytes(bytes), guid);
    EXPECT_TRUE(GuidFromBytes(QByteArray(15, '\0')).isNull());

    const QUuid random = QUuid::createUuid();
    EXPECT_EQ(GuidFromBytes(GuidToBytes(random)), random);
}

TEST(KorvaneProjectFile, SaveDateCountsDaysSince18991230InLocalTime) {
    struct {
        QDateTime When;
        double Days;
    } const cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::LocalTime), 2.0},
        {QDateTime(QDate(2024, 1, 2), QTime(12, 0), Qt::LocalTime), 45293.5},
        {QDateTime(QDate(2024, 1, 2), QTime(18, 0), Qt::LocalTime), 45293.75},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::LocalTime), -1.25},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeToDays(c.When), c.Days) << c.When.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(DaysToDateTime(c.Days), c.When) << c.Days;
    }
    // The same moment given in UTC counts in local time.
    const QDateTime local(QDate(2024, 6, 1), QTime(9, 30), Qt::LocalTime);
    EXPECT_DOUBLE_EQ(DateTimeToDays(local.toUTC()), DateTimeToDays(local));
    EXPECT_FALSE(DaysToDateTime(std::nan("")).isValid());
    EXPECT_FALSE(DaysToDateTime(1e300).isValid());
}

TEST(KorvaneProjectFile, ReadingAMissingFileNamesIt) {
    const QString missing = QDir::tempPath() + "/korvane-no-such-file.korvane";
    try {
        ReadWholeFile(missing);
        ADD_FAILURE() << "no error";
    } catch (const EProjectFile& e) {
        EXPECT_EQ(std::string(e.what()), "Fayl tapılmadı: " + missing.toStdString());
    }
}

TEST(KorvaneProjectFile, AtomicWriteReplacesTheFileAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.korvane");
    const QByteArray big(3 * 1024 * 1024 + 17, 'x');  // more than one copy chunk
    WriteFileAtomically(path, QByteArray("old"));
    WriteFileAtomically(path, big);
    EXPECT_EQ(ReadWholeFile(path), big);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.korvane"});  // no temporary left
}

// The file-size limit makes every write past it fail, also for root.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &fOld);
        fOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = fOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &fOld);
        std::signal(SIGXFSZ, fOldHandler);
    }

private:
    rlimit fOld{};
    void (*fOldHandler)(int);
};

TEST(KorvaneProjectFile, AFailedWriteLeavesTheOldFileAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.korvane");
    const QByteArray old = "the old project bytes";
    WriteFileAtomically(path, old);
    {
        TFileSizeLimit limit(64);
        EXPECT_THROW(WriteFileAtomically(path, QByteArray(4096, 'n')), EProjectFile);
    }
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.korvane"});

    EXPECT_THROW(WriteFileAtomically(dir.filePath("no-folder/p.korvane"), old), EProjectFile);
}

}  // namespace
}  // namespace korvane
