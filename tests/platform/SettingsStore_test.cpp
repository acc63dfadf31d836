/*
 * Tests TSettingsStore against the ini file that the TempConfigHome fixture puts in a fresh folder
 * for each test. Writes reach the file at once, one ini group per section, and reads give nothing
 * for a name that is absent or does not parse as the asked type. Each change takes an edit lock
 * beside the ini; while another holder keeps it past the wait, changes are kept in memory and
 * replayed in order by the next write or FlushPendingWrites. A forked child acts as a second
 * program writing the same file.
 */
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include <optional>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/TempConfigHome.h"

namespace korvane {
namespace {

using SettingsStoreTest = test::TempConfigHomeTest;

TEST_F(SettingsStoreTest, UserFileLivesUnderTheConfigurationFolder) {
    // The default store uses the per-user file; a store given a path uses that path as it is.
    EXPECT_EQ(TSettingsStore::UserFileName(), IniPath());
    EXPECT_EQ(TSettingsStore().FileName(), IniPath());
    EXPECT_EQ(TSettingsStore("/x/y.ini").FileName(), "/x/y.ini");
}

TEST_F(SettingsStoreTest, FallsBackToDotConfigWithoutXdgConfigHome) {
    const QByteArray oldHome = qgetenv("HOME");
    // With XDG_CONFIG_HOME unset the folder is HOME/.config; HOME is put back before the check,
    // and the fixture restores XDG_CONFIG_HOME.
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", FDir.path().toUtf8());
    const QString name = TSettingsStore::UserFileName();
    qputenv("HOME", oldHome);
    EXPECT_EQ(name, FDir.path() + "/.config/Tolvern/Korvane.ini");
}

TEST_F(SettingsStoreTest, WritesOneIniGroupPerSection) {
    TSettingsStore store;
    ASSERT_TRUE(store.WriteInt("Interface", "LanguageIndex", 2));
    ASSERT_TRUE(store.WriteString("Update", "InstallPath", "/opt/korvane/"));
    const QByteArray ini = ReadIni();
    // Each key line follows its header directly and the value is written unquoted, slashes
    // included.
    EXPECT_NE(ini.indexOf("[Interface]\nLanguageIndex=2\n"), -1) << ini.constData();
    EXPECT_NE(ini.indexOf("[Update]\nInstallPath=/opt/korvane/\n"), -1) << ini.constData();
}

TEST_F(SettingsStoreTest, ValuesRoundTripThroughTheFile) {
    // Leading and trailing blanks, comma, semicolon, quotes, hash, equals sign, backslash and
    // non-ASCII letters must all come back unchanged.
    const QString awkward = QString::fromUtf8("  /home/ülkər/a, b; \"c\" #d=e\\f.korvane ");
    {
        TSettingsStore writer;
        ASSERT_TRUE(writer.WriteInt("Interface", "DesignerGridStepMm", -5));
        ASSERT_TRUE(writer.WriteString("ReopenList", "0", awkward));
        ASSERT_TRUE(writer.WriteString("Interface", "SkinName", ""));
    }
    const TSettingsStore reader(IniPath());
    EXPECT_EQ(reader.ReadInt("Interface", "DesignerGridStepMm"), -5);
    EXPECT_EQ(reader.ReadString("ReopenList", "0"), awkward);
    // An empty text reads as an empty string, not as nothing.
    EXPECT_EQ(reader.ReadString("Interface", "SkinName"), QString(""));
}

TEST_F(SettingsStoreTest, ReadsTextWrittenByHand) {
    WriteIni(
        "[Interface]\nLanguageIndex = 3\nSkinName=Basic\n"
        "[ReopenList]\nCount=2\n0=/a.korvane\n");
    const TSettingsStore store;
    // Blanks around the equals sign are allowed.
    EXPECT_EQ(store.ReadInt("Interface", "LanguageIndex"), 3);
    EXPECT_EQ(store.ReadString("Interface", "SkinName"), QString("Basic"));
    EXPECT_EQ(store.ReadString("ReopenList", "0"), QString("/a.korvane"));
    // Text that is no number reads as no int.
    EXPECT_EQ(store.ReadInt("Interface", "SkinName"), std::nullopt);
}

TEST_F(SettingsStoreTest, MissingOrUnreadableValuesReadAsNothing) {
    WriteIni(
        "[Interface]\nText=ten\nHalf=1.5\nHuge=99999999999\nEmpty=\nBytes=@ByteArray(xyz)\n"
        "List=a, b\nNumber=42\n");
    const TSettingsStore store;
    // A fraction, a value past the int range, an empty value, a byte array and a comma list all
    // give no int.
    for (const char* name : {"Text", "Half", "Huge", "Empty", "Bytes", "List", "Absent"})
        EXPECT_EQ(store.ReadInt("Interface", name), std::nullopt) << name;
    // Byte arrays and comma lists are no plain text, so they read as no string either.
    for (const char* name : {"Bytes", "List", "Absent"})
        EXPECT_EQ(store.ReadString("Interface", name), std::nullopt) << name;
    // The file knows no types: digits are a valid text too.
    EXPECT_EQ(store.ReadString("Interface", "Number"), QString("42"));
    EXPECT_EQ(store.ReadInt("Nowhere", "Number"), std::nullopt);
}

TEST_F(SettingsStoreTest, ReplaceSectionDropsTheOldValues) {
    TSettingsStore store;
    store.WriteString("ReopenList", "5", "/old.korvane");
    store.WriteInt("Interface", "LanguageIndex", 1);
    // Keys missing from the new list, like 5, are dropped; ints and texts may mix, and other
    // sections stay.
    ASSERT_TRUE(store.ReplaceSection("ReopenList", {{"Count", 1}, {"0", QString("/new.korvane")}}));
    EXPECT_EQ(store.ReadString("ReopenList", "5"), std::nullopt);
    EXPECT_EQ(store.ReadInt("ReopenList", "Count"), 1);
    EXPECT_EQ(store.ReadString("ReopenList", "0"), QString("/new.korvane"));
    EXPECT_EQ(store.ReadInt("Interface", "LanguageIndex"), 1);
}

TEST_F(SettingsStoreTest, RemovedOrEmptySectionLeavesNoGroup) {
    TSettingsStore store;
    store.WriteInt("ReopenList", "Count", 1);
    store.WriteInt("Interface", "LanguageIndex", 1);
    ASSERT_TRUE(store.SectionExists("ReopenList"));
    ASSERT_TRUE(store.RemoveSection("ReopenList"));
    EXPECT_FALSE(store.SectionExists("ReopenList"));
    EXPECT_EQ(ReadIni().indexOf("[ReopenList]"), -1);
    EXPECT_TRUE(store.SectionExists("Interface"));
}

TEST_F(SettingsStoreTest, RemovingAnAbsentSectionWritesNoFile) {
    TSettingsStore store;
    EXPECT_TRUE(store.RemoveSection("ReopenList"));
    EXPECT_FALSE(QFile::exists(IniPath()));
}

TEST_F(SettingsStoreTest, WriteThatCannotReachTheFileReportsFailure) {
    // A folder where the file should be: no user's rights can write over that.
    const QString path = FDir.path() + "/taken";
    // Both a single write and a section replace fail here.
    ASSERT_TRUE(QDir().mkpath(path));
    TSettingsStore store(path);
    EXPECT_FALSE(store.WriteInt("Interface", "LanguageIndex", 1));
    EXPECT_FALSE(store.ReplaceSection("ReopenList", {{"Count", 0}}));
}

TEST_F(SettingsStoreTest, RunLockedRunsTheActionAndCreatesTheFolder) {
    TSettingsStore store;
    bool ran = false;
    store.RunLocked([&] {
        ran = true;
        // The folder already exists while the action runs.
        EXPECT_TRUE(QDir(FDir.path() + "/Tolvern").exists());
    });
    EXPECT_TRUE(ran);
}

// Another program holds the lock past the wait: the writes are not made but kept
// in memory, the caller is told of each, and the next write that has the lock
// stores them before its own (the newer value of a name wins).
TEST_F(SettingsStoreTest, WriteWithoutTheLockIsKeptForTheNextWrite) {
    TSettingsStore store;
    store.SetLockWaitMs(50);
    int told = 0;
    store.SetOnWriteDeferred([&told] { ++told; });
    // The folder must exist for the holder to make its lock file.
    ASSERT_TRUE(QDir().mkpath(FDir.path() + "/Tolvern"));
    {
        // The lock is the ini path plus .edit-lock, so holding it here shuts the store out.
        QLockFile holder(IniPath() + ".edit-lock");
        ASSERT_TRUE(holder.tryLock(0));
        EXPECT_FALSE(store.WriteInt("Interface", "LanguageIndex", 2));
        EXPECT_FALSE(store.WriteString("Update", "ExecuteParam", "first"));
        EXPECT_FALSE(store.WriteString("Update", "ExecuteParam", "kept"));
        bool ran = false;
        // RunLocked still runs its action without the lock and returns false; the replace inside
        // it is kept too.
        EXPECT_FALSE(store.RunLocked([&] {
            ran = true;
            EXPECT_FALSE(store.ReplaceSection("ReopenList", {{"Count", 1}, {"0", "/a.korvane"}}));
        }));
        EXPECT_TRUE(ran);
        // One call per kept write: three writes plus the replace make four.
        EXPECT_EQ(told, 4);
        EXPECT_TRUE(store.HasPendingWrites());
        EXPECT_FALSE(QFile::exists(IniPath()));
    }
    // The holder is gone; this write first stores the four kept ones, so ExecuteParam ends as
    // kept, the later of its two values, and the callback is not called again.
    EXPECT_TRUE(store.WriteInt("Interface", "DesignerGridStepMm", 5));
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(told, 4);
    const TSettingsStore reader(IniPath());
    EXPECT_EQ(reader.ReadInt("Interface", "LanguageIndex"), 2);
    EXPECT_EQ(reader.ReadString("Update", "ExecuteParam"), QString("kept"));
    EXPECT_EQ(reader.ReadString("ReopenList", "0"), QString("/a.korvane"));
    EXPECT_EQ(reader.ReadInt("Interface", "DesignerGridStepMm"), 5);
}

// Kept operations are applied in the order they were asked: a section made and
// removed while the lock was held elsewhere stays removed, a removed value stays
// gone, and the holder's values that no kept operation names stay as it wrote them.
TEST_F(SettingsStoreTest, KeptOperationsApplyInOrderToTheFileAsItIsThen) {
    TSettingsStore store;
    store.SetLockWaitMs(50);
    // The file holds a value before the lock is taken, so the kept removal has something to
    // remove.
    ASSERT_TRUE(store.WriteString("Update", "ExecuteParam", "--old"));
    {
        QLockFile holder(IniPath() + ".edit-lock");
        ASSERT_TRUE(holder.tryLock(0));
        EXPECT_FALSE(store.WriteInt("Scratch", "Step", 1));
        EXPECT_TRUE(store.HasPendingWrites());
        EXPECT_FALSE(store.RemoveSection("Scratch"));
        EXPECT_FALSE(store.RemoveValue("Update", "ExecuteParam"));
        EXPECT_FALSE(store.WriteInt("Interface", "LanguageIndex", 1));
        // Meanwhile the holder rewrites the file with its own ExecuteParam and LanguageIndex 3.
        WriteIni("[Update]\nExecuteParam=--holder\nInstallPath=/opt/korvane/\n"
                 "[Interface]\nLanguageIndex=3\nSkinName=Dark\n");
        // A zero wait gives up at once while the lock is held.
        EXPECT_FALSE(store.FlushPendingWrites(0));
    }
    EXPECT_TRUE(store.FlushPendingWrites(0));
    EXPECT_FALSE(store.HasPendingWrites());
    const TSettingsStore reader(IniPath());
    // Replayed on the holder's file: Scratch stays gone, ExecuteParam is removed though the holder
    // wrote it, LanguageIndex 1 beats the holder's 3, and InstallPath and SkinName keep the
    // holder's values.
    EXPECT_FALSE(reader.SectionExists("Scratch"));
    EXPECT_EQ(reader.ReadString("Update", "ExecuteParam"), std::nullopt);
    EXPECT_EQ(reader.ReadString("Update", "InstallPath"), QString("/opt/korvane/"));
    EXPECT_EQ(reader.ReadInt("Interface", "LanguageIndex"), 1);
    EXPECT_EQ(reader.ReadString("Interface", "SkinName"), QString("Dark"));
}

// A program keeps its own copy of the file while size and modification time stay
// the same; a value another program wrote right after ours, with the same length,
// must still be seen, and must survive our next write.
TEST_F(SettingsStoreTest, ValueWrittenByAnotherProgramRightAfterOursIsSeen) {
    TSettingsStore store;
    // Both texts are four letters, so the file's size does not change; five rounds give the two
    // writes more chances to share a modification time.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(store.WriteString("Update", "ExecuteParam", "ours"));
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            TSettingsStore(IniPath()).WriteString("Update", "ExecuteParam", "them");
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The store must read the child's value though size and time may match its copy.
        ASSERT_EQ(store.ReadString("Update", "ExecuteParam"), QString("them")) << round;
        ASSERT_TRUE(store.WriteInt("Interface", "LanguageIndex", round));
        // Writing another key must not bring back the stale ours.
        ASSERT_EQ(TSettingsStore(IniPath()).ReadString("Update", "ExecuteParam"), QString("them"));
    }
}

}  // namespace
}  // namespace korvane
