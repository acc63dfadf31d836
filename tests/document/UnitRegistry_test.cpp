/*
 * Tests a settings store kept in an INI file inside each test's own configuration folder. The
 * tests cover defaults on an empty or badly typed file, values that round-trip, the reopen list's
 * count, its cap of ten and its move-to-top rule, and writes that meet a held lock. Each test
 * writes through the fixture's FRegistry. It then checks either through a second TKorvaneRegistry
 * opened on IniPath(), which sees only what reached the file, or through the raw bytes from
 * ReadIni(). Lock cases either hold the settings path's ".edit-lock" with a QLockFile or fork two
 * processes that write at once.
 */
#include "document/UnitRegistry.h"

#include "document/UnitTranslate.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

// Every test gets its own configuration folder; no real user's settings are read
// or written.
class RegistryTest : public test::TempConfigHomeTest {
protected:
    // The current language is process-wide and some tests change it, so it is put back to English
    // after the folder is removed, leaving the next test unaffected.
    void TearDown() override {
        TempConfigHomeTest::TearDown();
        SetCurrentLanguage(0);
    }

    // Builds paths in order, e.g. Files("f", 3) gives "/f/0.korvane", "/f/1.korvane",
    // "/f/2.korvane", matching the order the reopen list reads back.
    static QStringList Files(const char* prefix, int count) {
        QStringList files;
        for (int i = 0; i < count; ++i) files.append(QString("/%1/%2.korvane").arg(prefix).arg(i));
        return files;
    }

    // Built with no path, yet stores opened on IniPath() see its writes, so it works on the same
    // file as the rest of the test.
    TKorvaneRegistry FRegistry;
};

TEST_F(RegistryTest, EmptyStoreReadsTheDefaults) {
    EXPECT_EQ(FRegistry.LanguageIndex(), 0);
    EXPECT_EQ(FRegistry.DesignerGridStepMm(), 10);
    EXPECT_EQ(FRegistry.SkinName(), "Office2019Colorful");
    EXPECT_TRUE(FRegistry.ReopenList().isEmpty());
    EXPECT_EQ(FRegistry.ReadStrValue("Update", "InstallPath"), "");
    EXPECT_EQ(FRegistry.ReadIntValue("Update", "Anything"), 0);
}

TEST_F(RegistryTest, SettingsRoundTripThroughTheUsersFile) {
    FRegistry.SetLanguageIndex(3);
    FRegistry.SetDesignerGridStepMm(15);
    FRegistry.SetSkinName("Basic");
    FRegistry.WriteStrValue("Update", "InstallPath", "/opt/korvane/");
    FRegistry.WriteStrValue("Update", "ExecuteParam", "\"/home/a b/x.korvane\"");

    // A fresh store reads nothing cached by FRegistry, so these checks prove each value was
    // written to the file.
    const TKorvaneRegistry other(IniPath());
    EXPECT_EQ(other.LanguageIndex(), 3);
    EXPECT_EQ(other.DesignerGridStepMm(), 15);
    EXPECT_EQ(other.SkinName(), "Basic");
    EXPECT_EQ(other.ReadStrValue("Update", "InstallPath"), "/opt/korvane/");
    EXPECT_EQ(other.ReadStrValue("Update", "ExecuteParam"), "\"/home/a b/x.korvane\"");
    // The raw bytes show that interface values and update values land in their own sections.
    const QByteArray ini = ReadIni();
    EXPECT_NE(ini.indexOf("[Interface]"), -1);
    EXPECT_NE(ini.indexOf("[Update]"), -1);
}

TEST_F(RegistryTest, AppRegistryUsesTheUsersFile) {
    AppRegistry().SetDesignerGridStepMm(20);
    EXPECT_EQ(TKorvaneRegistry(IniPath()).DesignerGridStepMm(), 20);
}

// The getter maps a step of zero or less to 10, while ReadIntValue shows the stored value
// untouched; 1 is the smallest step read back as it is.
TEST_F(RegistryTest, GridStepOfZeroOrLessReadsAsTenButIsWrittenUnchanged) {
    for (int stored : {-5, 0}) {
        FRegistry.SetDesignerGridStepMm(stored);
        EXPECT_EQ(FRegistry.DesignerGridStepMm(), 10) << stored;
        EXPECT_EQ(FRegistry.ReadIntValue("Interface", "DesignerGridStepMm"), stored);
    }
    FRegistry.SetDesignerGridStepMm(1);
    EXPECT_EQ(FRegistry.DesignerGridStepMm(), 1);
}

TEST_F(RegistryTest, EmptySkinNameReadsAsTheDefault) {
    FRegistry.SetSkinName("");
    EXPECT_EQ(FRegistry.SkinName(), "Office2019Colorful");
}

// Text where a number is expected and a byte-array value where text is expected both fall back to
// the defaults; "Count=three" yields an empty list rather than an error.
TEST_F(RegistryTest, WronglyTypedValuesReadAsTheirDefaults) {
    WriteIni(
        "[Interface]\nLanguageIndex=Russian\nDesignerGridStepMm=5mm\nSkinName=@ByteArray(Dark)\n"
        "[ReopenList]\nCount=three\n0=/a.korvane\n");
    EXPECT_EQ(FRegistry.LanguageIndex(), 0);
    EXPECT_EQ(FRegistry.DesignerGridStepMm(), 10);
    EXPECT_EQ(FRegistry.SkinName(), "Office2019Colorful");
    EXPECT_TRUE(FRegistry.ReopenList().isEmpty());
}

// Index 7 is stored as given, but SetCurrentLanguage takes it as English, so row 5 reads "Cancel".
TEST_F(RegistryTest, StoredLanguageOutsideTheKnownOnesGivesEnglish) {
    FRegistry.SetLanguageIndex(7);
    SetCurrentLanguage(FRegistry.LanguageIndex());
    EXPECT_EQ(CurrentLanguage(), 0);
    EXPECT_EQ(TextOf(5), "Cancel");
}

// Count decides how many keys are read, 0 to Count-1; the absent key "1" keeps its place as an
// empty entry.
TEST_F(RegistryTest, ReopenListReadsCountEntriesWithMissingOnesEmpty) {
    WriteIni("[ReopenList]\nCount=3\n0=/a.korvane\n2=/c.korvane\n");
    EXPECT_EQ(FRegistry.ReopenList(), QStringList({"/a.korvane", "", "/c.korvane"}));
}

// Twelve entries are written but Count is read as at most ten, so only keys 0 to 9 come back; a
// negative count reads as no entries.
TEST_F(RegistryTest, ReopenListReadsAtMostTenAndNothingForANegativeCount) {
    QByteArray ini = "[ReopenList]\nCount=1000000\n";
    for (int i = 0; i < 12; ++i) ini += QString("%1=/f/%1.korvane\n").arg(i).toUtf8();
    WriteIni(ini);
    EXPECT_EQ(FRegistry.ReopenList(), Files("f", 10));
    FRegistry.WriteIntValue("ReopenList", "Count", -5);
    EXPECT_TRUE(FRegistry.ReopenList().isEmpty());
}

// Setting a two-entry list after a five-entry one must leave no key "4" behind; blanks at both
// ends, commas, semicolons and non-ASCII letters must survive the round trip.
TEST_F(RegistryTest, ReopenListRoundTripsAndReplacesTheWholeSection) {
    FRegistry.SetReopenList(Files("old", 5));
    const QStringList files = {" /spaced name.korvane ",
                               QString::fromUtf8("/home/ülkər/a,b;c.korvane")};
    FRegistry.SetReopenList(files);
    EXPECT_EQ(FRegistry.ReopenList(), files);
    EXPECT_EQ(FRegistry.ReadStrValue("ReopenList", "4"), "");
}

// An empty list removes even the section header, while the language in another section stays.
TEST_F(RegistryTest, EmptyReopenListRemovesTheSection) {
    FRegistry.SetLanguageIndex(2);
    FRegistry.SetReopenList(Files("f", 3));
    FRegistry.SetReopenList({});
    const QByteArray ini = ReadIni();
    EXPECT_EQ(ini.indexOf("[ReopenList]"), -1) << ini.constData();
    EXPECT_EQ(FRegistry.LanguageIndex(), 2);
}

// DeleteKey drops just the named section; the interface values remain.
TEST_F(RegistryTest, DeleteKeyRemovesOneSection) {
    FRegistry.WriteStrValue("Update", "InstallPath", "/opt/korvane/");
    FRegistry.SetLanguageIndex(1);
    FRegistry.DeleteKey("Update");
    EXPECT_EQ(ReadIni().indexOf("[Update]"), -1);
    EXPECT_EQ(FRegistry.LanguageIndex(), 1);
}

// One AddRecentFile case: the list set first, the name added, and the list expected after; Name
// also names the generated test.
struct TAddRecentCase {
    const char* Name;
    QStringList Before;
    QString Added;
    QStringList After;
};

// Lets googletest print only the case name when a case fails.
void PrintTo(const TAddRecentCase& c, std::ostream* os) { *os << c.Name; }

class AddRecentFileTest : public RegistryTest,
                          public ::testing::WithParamInterface<TAddRecentCase> {};

TEST_P(AddRecentFileTest, PutsTheFileOnTop) {
    const TAddRecentCase& c = GetParam();
    FRegistry.SetReopenList(c.Before);
    FRegistry.AddRecentFile(c.Added);
    EXPECT_EQ(FRegistry.ReopenList(), c.After);
}

// Nine paths, "/f1.korvane" to "/f9.korvane"; with one more path in front the list holds ten, so
// any addition must push one out.
QStringList Nine() {
    QStringList files;
    for (int i = 1; i <= 9; ++i) files.append(QString("/f%1.korvane").arg(i));
    return files;
}

// Matching is exact and case-sensitive, and every copy of the added name is removed. A name is
// stored untrimmed, but one made only of blanks or control characters, or an empty one, changes
// nothing. In EleventhFileDropsTheOldest the ten entries become "/newest.korvane", "/new.korvane",
// "/f1" to "/f8", and "/f9" is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRecentFileTest,
    ::testing::Values(
        TAddRecentCase{"IntoEmptyList", {}, "/a.korvane", {"/a.korvane"}},
        TAddRecentCase{"ExactDuplicateMovesToTop",
                       {"/a.korvane", "/b.korvane", "/c.korvane"},
                       "/c.korvane",
                       {"/c.korvane", "/a.korvane", "/b.korvane"}},
        TAddRecentCase{"EveryExactDuplicateRemoved",
                       {"/b.korvane", "/a.korvane", "/b.korvane"},
                       "/b.korvane",
                       {"/b.korvane", "/a.korvane"}},
        TAddRecentCase{"NameDifferingInCaseIsAnotherFile",
                       QStringList{"/A.KORVANE"} + Nine(),
                       "/a.korvane",
                       QStringList{"/a.korvane", "/A.KORVANE"} + Nine().mid(0, 8)},
        TAddRecentCase{"EleventhFileDropsTheOldest",
                       QStringList{"/new.korvane"} + Nine(),
                       "/newest.korvane",
                       QStringList{"/newest.korvane", "/new.korvane"} + Nine().mid(0, 8)},
        TAddRecentCase{"NameInsertedUntrimmed",
                       {"/a.korvane"},
                       " /b.korvane\t",
                       {" /b.korvane\t", "/a.korvane"}},
        TAddRecentCase{"BlanksOnlyChangeNothing", {"/a.korvane"}, " \t\r\n ", {"/a.korvane"}},
        TAddRecentCase{"ControlCharactersOnlyChangeNothing",
                       {"/a.korvane"},
                       QString("\x01\x1f"),
                       {"/a.korvane"}},
        TAddRecentCase{"EmptyNameChangesNothing", {"/a.korvane"}, "", {"/a.korvane"}}),
    [](const ::testing::TestParamInfo<TAddRecentCase>& info) { return info.param.Name; });

// Adding a blank name to an empty store must not even create the settings file.
TEST_F(RegistryTest, BlankNameOnAnEmptyStoreWritesNoFile) {
    FRegistry.AddRecentFile("   ");
    EXPECT_FALSE(QFile::exists(IniPath()));
}

// Two running copies adding files at the same time must not drop each other's
// entries: each copy's read-modify-write of the list is one locked step.
TEST_F(RegistryTest, TwoProcessesAddingFilesKeepEveryEntry) {
    // Two processes of five adds each give ten entries, exactly the cap, so a full list shows that
    // nothing was lost.
    constexpr int kPerProcess = 5;
    pid_t children[2] = {};
    for (int p = 0; p < 2; ++p) {
        // Each child opens its own store on the same path and ends with _exit, so the parent's
        // test teardown and exit handlers do not run in the child.
        children[p] = fork();
        ASSERT_NE(children[p], -1);
        if (children[p] == 0) {
            TKorvaneRegistry registry(IniPath());
            for (int i = 0; i < kPerProcess; ++i)
                registry.AddRecentFile(QString("/p%1/%2.korvane").arg(p).arg(i));
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        // Both children must be reaped and must have exited normally with status 0, otherwise the
        // list check below means nothing.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QStringList files = FRegistry.ReopenList();
    // The order between the two processes is not fixed, so only the size and the membership of
    // each path are checked.
    ASSERT_EQ(files.size(), 2 * kPerProcess) << files.join(' ').toStdString();
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kPerProcess; ++i)
            EXPECT_TRUE(files.contains(QString("/p%1/%2.korvane").arg(p).arg(i))) << p << i;
}

// A write that finds the settings file locked by another program is reported in
// the current language, kept, and stored with the next write.
TEST_F(RegistryTest, WriteAgainstAHeldLockIsReportedAndStoredLater) {
    // Russian is chosen so that the deferred-write message is checked against a non-English text
    // of row 394.
    SetCurrentLanguage(2);
    // With a 50 ms wait, a write against the held lock gives up quickly instead of blocking the
    // test.
    FRegistry.SetLockWaitMs(50);
    QStringList told;
    FRegistry.SetOnWriteDeferred([&told](const QString& text) { told.append(text); });
    ASSERT_TRUE(QDir().mkpath(FDir.path() + "/Tolvern"));
    {
        // Holds the same lock file the store uses; tryLock(0) fails at once if the lock is not
        // free.
        QLockFile holder(IniPath() + ".edit-lock");
        ASSERT_TRUE(holder.tryLock(0));
        FRegistry.SetLanguageIndex(3);
        FRegistry.AddRecentFile("/school.korvane");
    }
    // Each of the two blocked writes reports once.
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], TextOf(394, 2));
    EXPECT_EQ(told[0], QString::fromUtf8("Настройки будут сохранены позже: файл занят"));
    // The pending writes outlive the holder's release and are stored together with the next
    // ordinary write, the grid step.
    EXPECT_TRUE(FRegistry.HasPendingWrites());
    FRegistry.SetDesignerGridStepMm(7);
    EXPECT_FALSE(FRegistry.HasPendingWrites());
    const TKorvaneRegistry reader(IniPath());
    EXPECT_EQ(reader.LanguageIndex(), 3);
    EXPECT_EQ(reader.ReopenList(), QStringList{"/school.korvane"});
    EXPECT_EQ(reader.DesignerGridStepMm(), 7);
    // Storing the pending writes adds no further report.
    EXPECT_EQ(told.size(), 2);
}

// Recent files added while another program holds the settings file are kept as
// additions, not as lists read then: both stand above what the holder listed
// meanwhile, and the holder's other values stay. One more try before the lock is
// free stores nothing and keeps them.
TEST_F(RegistryTest, RecentFilesAddedWhileTheFileIsHeldAllStand) {
    FRegistry.SetLockWaitMs(50);
    FRegistry.SetReopenList({"/old.korvane"});
    {
        QLockFile holder(IniPath() + ".edit-lock");
        ASSERT_TRUE(holder.tryLock(0));
        FRegistry.AddRecentFile("/a.korvane");
        FRegistry.AddRecentFile("/b.korvane");
        // While the lock is held, the holder rewrites the file with its own list and an update
        // section.
        WriteIni("[ReopenList]\nCount=2\n0=/holder.korvane\n1=/old.korvane\n"
                 "[Update]\nInstallPath=/opt/korvane/\n");
        // A flush while the lock is still held returns false and keeps the additions pending.
        EXPECT_FALSE(FRegistry.FlushPendingWrites());
        EXPECT_TRUE(FRegistry.HasPendingWrites());
    }
    // The additions are replayed onto the holder's list, most recent first: "/b", then "/a", then
    // the holder's two entries; the holder's update section is kept.
    EXPECT_TRUE(FRegistry.FlushPendingWrites());
    const TKorvaneRegistry reader(IniPath());
    EXPECT_EQ(reader.ReopenList(), (QStringList{"/b.korvane", "/a.korvane", "/holder.korvane",
                                                "/old.korvane"}));
    EXPECT_EQ(reader.ReadStrValue(kSectionUpdate, kValueInstallPath), QString("/opt/korvane/"));
}

}  // namespace
}  // namespace korvane
