/*
 * Drives the updater engine against the fixture's local server and a temporary install folder:
 * reading and checking the manifest, deciding whether an update is needed, downloading into a
 * private temporary folder, checking the SHA-256, installing with a backup, rolling back,
 * restarting the main program and sweeping old download folders. Each EngineTest gets a fresh
 * engine whose status, error and progress callbacks append to lists that the tests compare
 * exactly, so an extra or a missing report fails. The engine's steps are called in order:
 * FetchManifest, DownloadPackage, VerifyChecksum, InstallAtomic, then Rollback or RemoveBackup.
 * The OnFileOperation hook sees each install step and returns an errno to inject or 0 to go on,
 * which lets tests fail, count or interrupt single steps. Forked children and second engines show
 * what a killed or a concurrent install leaves behind.
 */
#include "updater/UnitUpdaterCore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "platform/NamedMutex.h"
#include "platform/UpdateManifest.h"
#include "tests/platform/FilesCannotGrow.h"
#include "tests/platform/RecordingProcesses.h"
#include "tests/updater/UpdaterFixture.h"
#include "tests/updater/UpdaterPrograms.h"
#include "updater/UnitInstallProtocol.h"

namespace korvane {
namespace {

using test::FileBytes;
using test::kOldProgram;
using test::ProgramBytes;
using test::TZipFixtureEntry;

// Must carry version 2.6 (131078), because the install refuses a program whose version differs
// from the announced one, as RefusesAProgramEntryThatCannotBeTheAnnouncedProgram shows.
const QByteArray kNewProgram = test::NewProgram(300000);

// The umask can only be read by setting it, so it is set to 0 and at once put back; a file another
// thread created between the two calls would get no masking.
mode_t Umask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// The engine with its reports recorded.
class EngineTest : public test::UpdaterFixture {
  protected:
    // Runs after the fixture's SetUp, so fInstall exists when the engine is built on its path; any
    // engine made earlier is replaced here.
    void SetUp() override {
        UpdaterFixture::SetUp();
        fEngine = std::make_unique<TUpdaterEngine>(fInstall.path());
        // The status callback also checks that it is handed the very engine fEngine owns, not a
        // copy.
        fEngine->OnStatus = [this](TUpdaterEngine& e, const QString& s) {
            EXPECT_EQ(&e, fEngine.get());
            fStatuses << s;
        };
        fEngine->OnError = [this](TUpdaterEngine&, const QString& s) { fErrors << s; };
        // Each report is kept as a (current, total) pair, so a test can check that the last one
        // equals (size, size).
        fEngine->OnProgress = [this](TUpdaterEngine&, int64_t current, int64_t total) {
            fProgress.push_back({current, total});
        };
    }
    // The engine goes first, so its own temporary folder is removed while the fixture's folders
    // and server still stand.
    void TearDown() override {
        fEngine.reset();
        UpdaterFixture::TearDown();
    }

    // Serves a package of these entries and runs the engine up to the install.
    void DownloadAndVerify(const std::vector<TZipFixtureEntry>& entries) {
        // 131078 packs major 2 and minor 6 as major << 16 | minor, the number FormatVersionNum
        // prints as "2.6"; the install compares the program inside the package with it.
        ServePackage(entries, 131078);
        // An ASSERT here leaves only this helper; the calling test goes on, and its own
        // expectations then fail against the engine's state.
        ASSERT_TRUE(fEngine->FetchManifest()) << fErrors.join("|").toStdString();
        ASSERT_TRUE(fEngine->DownloadPackage()) << fErrors.join("|").toStdString();
        ASSERT_TRUE(fEngine->VerifyChecksum()) << fErrors.join("|").toStdString();
    }

    // Rebuilt for each test in SetUp; ElevatedEngineTest replaces it with an administrator's
    // engine.
    std::unique_ptr<TUpdaterEngine> fEngine;
    // Filled only by the callbacks set in SetUp, so a test that makes its own engine must wire its
    // own lists.
    QStringList fStatuses, fErrors;
    std::vector<std::pair<int64_t, int64_t>> fProgress;
};

// ---- The manifest ----

QJsonObject FullManifest() {
    // Every key the engine reads, each with a value that the cases below override or remove
    // through With.
    return {{"version", "2.6"},      {"version_num", 131078},   {"url", "https://x/Korvane.zip"},
            {"sha256", "AB12"},      {"size_bytes", 1234567},   {"release_date", "2026-12-01"},
            {"notes_en", "English"}, {"notes_az", "Azərbaycan"}};
}

// An undefined value removes the key, which is how a case says the key is absent; a JSON null
// would still be a present key.
QByteArray With(const char* key, const QJsonValue& value) {
    QJsonObject m = FullManifest();
    if (value.isUndefined())
        m.remove(key);
    else
        m[key] = value;
    return QJsonDocument(m).toJson();
}

TEST_F(EngineTest, ReadsEveryKeyOfTheManifest) {
    WriteManifest(FullManifest());
    ASSERT_TRUE(fEngine->FetchManifest());
    const TVersionManifest& m = fEngine->Manifest();
    EXPECT_EQ(m.Version, "2.6");
    EXPECT_EQ(m.VersionNum, 131078u);
    EXPECT_EQ(m.URL, "https://x/Korvane.zip");
    EXPECT_EQ(m.SHA256, "AB12");
    EXPECT_EQ(m.SizeBytes, 1234567);
    EXPECT_EQ(m.ReleaseDate, "2026-12-01");
    EXPECT_EQ(m.NotesEn, "English");
    EXPECT_EQ(m.NotesAz, "Azərbaycan");
    // Only the first status, since nothing past the manifest has begun.
    EXPECT_EQ(fStatuses, QStringList{"Fetching manifest..."});
    EXPECT_TRUE(fErrors.isEmpty());
}

TEST_F(EngineTest, NullAndMissingOptionalKeysTakeTheirDefaults) {
    // Version is null and size_bytes is absent, while the four required keys are present, so the
    // fetch succeeds and the two read as empty and 0.
    WriteManifest(QByteArray(R"({"version": null, "version_num": 7, "url": "u", "sha256": "s"})"));
    ASSERT_TRUE(fEngine->FetchManifest());
    EXPECT_EQ(fEngine->Manifest().Version, "");
    EXPECT_EQ(fEngine->Manifest().SizeBytes, 0);
}

struct TManifestCase {
    const char* Name;
    QByteArray Body;
    const char* Error;
};

TEST_F(EngineTest, RefusesManifestsItCannotUse) {
    // Two families of refusal: an absent or empty required key, or a version_num of 0, reads as
    // missing fields; a wrong type, a negative or fractional number, 4294967296 (one past the
    // 32-bit range), a non-object, non-JSON or a body over 1 MiB reads as invalid JSON.
    const TManifestCase cases[] = {
        {"no url", With("url", QJsonValue::Undefined), "Manifest missing required fields"},
        {"empty sha256", With("sha256", ""), "Manifest missing required fields"},
        {"no version_num", With("version_num", QJsonValue::Undefined),
         "Manifest missing required fields"},
        {"version_num 0", With("version_num", 0), "Manifest missing required fields"},
        {"version_num text", With("version_num", "131078"), "Invalid JSON manifest"},
        {"version_num negative", With("version_num", -1), "Invalid JSON manifest"},
        {"version_num fractional", With("version_num", 1.5), "Invalid JSON manifest"},
        {"version_num past 32 bits", With("version_num", 4294967296.0), "Invalid JSON manifest"},
        {"size_bytes negative", With("size_bytes", -1), "Invalid JSON manifest"},
        {"url a number", With("url", 5), "Invalid JSON manifest"},
        {"an array", "[1, 2]", "Invalid JSON manifest"},
        {"not JSON", "version 2.6", "Invalid JSON manifest"},
        {"over 1 MiB", "{\"version\": \"" + QByteArray(1024 * 1024, 'v') + "\"}",
         "Invalid JSON manifest"},
    };
    // The errors are cleared each round, so every case must produce exactly its one message and
    // nothing more.
    for (const TManifestCase& c : cases) {
        fErrors.clear();
        WriteManifest(c.Body);
        EXPECT_FALSE(fEngine->FetchManifest()) << c.Name;
        EXPECT_EQ(fErrors, QStringList{c.Error}) << c.Name;
    }
}

TEST_F(EngineTest, ReportsWhyTheServerGaveNoManifest) {
    // Cuts the response bound from its default (at least 30000 ms, as the download abort test
    // asserts) to 300 ms, so the hanging and trickling cases end quickly and name that bound.
    fEngine->Http().SetResponseTimeoutMs(300);
    const struct {
        QString Server;
        QString Error;
    } cases[] = {
        {fServer->URL("/files/none"), "HTTP 404: Not Found"},
        {fServer->URL("/status/500"), "HTTP 500: Internal Server Error"},
        {fServer->URL("/hang"), "Network: no complete response within 300 ms"},
        {fServer->URL("/trickle/273/50"), "Network: no complete response within 300 ms"},
        {fServer->URL("/short"), "Network: transfer closed with 990 bytes remaining to read"},
        {"http://updates.example.invalid", "Network: address must use HTTPS"},
    };
    // Each case swaps the server address the engine reads, then expects a single error naming the
    // HTTP status, the network failure or the refused scheme.
    for (const auto& c : cases) {
        fErrors.clear();
        SetServer(c.Server);
        EXPECT_FALSE(fEngine->FetchManifest()) << c.Server.toStdString();
        EXPECT_EQ(fErrors, QStringList{c.Error}) << c.Server.toStdString();
    }
}

// OnWaiting is called while the request is pending; the third call asks for an abort, and the
// fetch must return then, with the abort as a status and not as an error.
TEST_F(EngineTest, AnAbortWhileTheManifestIsAwaitedStopsTheRequestAtOnce) {
    SetServer(fServer->URL("/hang"));
    int waits = 0;
    fEngine->OnWaiting = [&](TUpdaterEngine& e) {
        if (++waits == 3) e.RequestAbort();
    };
    EXPECT_FALSE(fEngine->FetchManifest());
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(fStatuses, (QStringList{"Fetching manifest...", "Aborted by user"}));
    EXPECT_TRUE(fErrors.isEmpty());
}

// ---- Elevated for a user ----

// The install helper's engine, while the user's settings name a local plain-http
// server and another install folder.
class ElevatedEngineTest : public EngineTest {
  protected:
    // Replaces the user's engine from EngineTest::SetUp by an administrator's one; only OnError is
    // wired again, so statuses and progress are not recorded for it.
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(fSystem.isValid());
        fSystemFile = fSystem.filePath("Korvane.ini");
        // Points the system-wide settings at a file in fSystem; TearDown sets an empty name again
        // so later tests are not affected.
        SetSystemSettingsFileName(fSystemFile);
        fEngine = std::make_unique<TUpdaterEngine>(fInstall.path(), TEngineRights::erAdministrator);
        fEngine->OnError = [this](TUpdaterEngine&, const QString& s) { fErrors << s; };
    }
    void TearDown() override {
        SetSystemSettingsFileName({});
        EngineTest::TearDown();
    }
    // Writes the server address into the system file, then gives the file and its folder modes in
    // which only their owner may write them.
    void WriteSystemServer(const QString& url) const {
        TSettingsStore(fSystemFile).WriteString("Update", "ServerURL", url);
        chmod(QFile::encodeName(fSystemFile).constData(), 0644);
        chmod(QFile::encodeName(fSystem.path()).constData(), 0755);
    }

    QTemporaryDir fSystem;
    QString fSystemFile;
};

// The user's settings, from the fixture, name the local plain-http server; the administrator's
// engine does not use them.
TEST_F(ElevatedEngineTest, FetchesNothingFromTheServerOfTheUsersSettings) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    // The administrator's file names the same local server: still no plain http.
    WriteSystemServer(fServer->URL("/files"));
    EXPECT_FALSE(fEngine->FetchManifest());
    EXPECT_EQ(fErrors, QStringList{"Network: address must use HTTPS"});
    // No request at all reached the server, not even one that was then refused.
    EXPECT_TRUE(fServer->Requests().isEmpty()) << fServer->Requests().join(" ").toStdString();
}

// The administrator's file cannot be read: no server is asked, and the failure
// says why, the same on both sides of the install helper's line.
TEST_F(ElevatedEngineTest, ASystemFileThatCannotBeReadStopsTheFetchWithItsOwnFailure) {
    // A readable address is written first, so the only cause of the failure is the reading that
    // the guard below makes fail.
    WriteSystemServer(fServer->URL("/files"));
    std::vector<TUpdaterFailure> failures;
    fEngine->OnFailure = [&](const TUpdaterFailure& f) { failures.push_back(f); };
    bool fetched = true;
    {
        // While this guard is active the fetch runs; the guard ends at the closing brace, before
        // any expectation is checked.
        test::TFilesCannotGrow full;
        ASSERT_TRUE(full.Active());
        fetched = fEngine->FetchManifest();
    }
    EXPECT_FALSE(fetched);
    // The text names a fixed path, not fSystemFile, and must match what OnError received word for
    // word.
    const QString text = "Cannot read the system-wide settings in /etc/xdg/Tolvern/Korvane.ini";
    EXPECT_EQ(fErrors, QStringList{text});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].Kind, TUpdaterFailureKind::fkSystemSettings);
    EXPECT_TRUE(fServer->Requests().isEmpty());
    // The failure goes through the install helper's protocol: FailureLine writes it, its last
    // character is cut off, ParseProtocolLine and FailureOf read it back, and FailureText must
    // give the same words as the local report.
    const std::optional<TProtocolMessage> line =
        ParseProtocolLine(FailureLine(failures[0]).chopped(1));
    ASSERT_TRUE(line.has_value());
    const std::optional<TUpdaterFailure> received = FailureOf(*line);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(FailureText(*received), text);
}

// With administrator rights no one else may open the install folder's lock file,
// so no one else can hold an install up with it; the user's own engine shares it.
TEST_F(ElevatedEngineTest, OnlyTheAdministratorsEngineCanHoldTheInstallLock) {
    WriteSystemServer(fServer->URL("/files"));
    // Lets this engine use the local plain-http server from the system file, so the install itself
    // can be reached.
    fEngine->Http().SetLoopbackHttpAllowed(true);
    // The first round uses the administrator's engine; the second starts with a null pointer and
    // builds a user's engine. The cast makes both list elements TUpdaterEngine* so the initializer
    // list has one type.
    for (TUpdaterEngine* engine : {fEngine.get(), static_cast<TUpdaterEngine*>(nullptr)}) {
        SCOPED_TRACE(engine ? "administrator" : "user");
        std::unique_ptr<TUpdaterEngine> user;
        // user owns the engine for this round, and engine points into it; the administrator's
        // round leaves user empty.
        if (!engine) engine = (user = std::make_unique<TUpdaterEngine>(fInstall.path())).get();
        InstallProgram(kOldProgram);
        ServePackage({{"Korvane", kNewProgram}}, 131078);
        ASSERT_TRUE(engine->FetchManifest() && engine->DownloadPackage() &&
                    engine->VerifyChecksum() && engine->InstallAtomic())
            << fErrors.join("|").toStdString();
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(InstalledPath(".Korvane.lock")).constData(), &st), 0);
        // Group and other bits of the lock file: none for the administrator; for a user, what 0644
        // keeps under the umask, for example a umask of 022 gives 0644 & ~022 & 0077 = 0044.
        EXPECT_EQ(st.st_mode & 0077, user ? (0644 & ~Umask()) & 0077 : 0u);
        // Dropping the backup also drops the lock file, so the next round starts without one.
        engine->RemoveBackup();
        EXPECT_FALSE(QFileInfo::exists(InstalledPath(".Korvane.lock")));
    }
}

// The installed program is read for its version without following a link and
// without waiting on what is not a plain file.
TEST_F(ElevatedEngineTest, ReadsTheInstalledVersionOnlyFromAPlainFile) {
    // Starts at 1 so the test sees that NeedsUpdate writes its argument.
    uint32_t current = 1;
    InstallProgram(kOldProgram);
    fEngine->NeedsUpdate(current);
    // 131077 is 2.5, the version record of kOldProgram.
    EXPECT_EQ(current, 131077u);
    ASSERT_TRUE(QFile::remove(InstalledPath()));
    // A FIFO under the program's name: opening it for reading would block until a writer comes, so
    // the read runs on another thread with a 10 s bound.
    ASSERT_EQ(mkfifo(QFile::encodeName(InstalledPath()).constData(), 0644), 0);
    auto read = std::async(std::launch::async, [this] {
        uint32_t v = 1;
        fEngine->NeedsUpdate(v);
        return v;
    });
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let the blocked reader go, or the test could not end.
        const int writer =
            open(QFile::encodeName(InstalledPath()).constData(), O_WRONLY | O_NONBLOCK);
        ADD_FAILURE() << "the read waits on a FIFO";
        read.wait();
        if (writer >= 0) close(writer);
    }
    // What is not a plain file yields version 0.
    EXPECT_EQ(read.get(), 0u);
    ASSERT_TRUE(QFile::remove(InstalledPath()));
    test::WriteAll(fInstall.filePath("elsewhere"), kOldProgram);
    // A symbolic link to a readable program also yields 0, so the link is not followed.
    ASSERT_TRUE(QFile::link(fInstall.filePath("elsewhere"), InstalledPath()));
    fEngine->NeedsUpdate(current);
    EXPECT_EQ(current, 0u);
}

// ---- Versions ----

TEST_F(EngineTest, AnUpdateIsNeededOnlyForANewerVersion) {
    // Current is what NeedsUpdate writes back: a missing program reads as 0, so any announced
    // version is needed; a file without a version record reads as 0xFFFFFFFF, so not even
    // 0xFFFFFFFE is newer.
    const struct {
        const char* Name;
        std::optional<QByteArray> Installed;
        uint32_t Announced;
        bool Needed;
        uint32_t Current;
    } cases[] = {
        {"same version", kOldProgram, 131077, false, 131077},
        {"one minor newer", kOldProgram, 131078, true, 131077},
        {"older", kOldProgram, 131076, false, 131077},
        {"no version record", ProgramBytes("x", std::nullopt), 0xFFFFFFFEu, false, 0xFFFFFFFFu},
        {"no program", std::nullopt, 1, true, 0},
    };
    for (const auto& c : cases) {
        // Removed first, so the "no program" case starts from an empty folder and the others from
        // a fresh copy.
        QFile::remove(InstalledPath());
        if (c.Installed) InstallProgram(*c.Installed);
        QJsonObject m = FullManifest();
        // JSON numbers are doubles; a double holds any 32-bit value exactly, so 0xFFFFFFFE
        // survives the trip.
        m["version_num"] = double(c.Announced);
        WriteManifest(m);
        ASSERT_TRUE(fEngine->FetchManifest()) << c.Name;
        // A value no case expects, so a NeedsUpdate that left its argument alone would fail.
        uint32_t current = 12345;
        EXPECT_EQ(fEngine->NeedsUpdate(current), c.Needed) << c.Name;
        EXPECT_EQ(current, c.Current) << c.Name;
    }
}

TEST(UpdaterEngineTest, FormatsPackedVersions) {
    // The high 16 bits are the major and the low 16 the minor: 131077 = 2 * 65536 + 5 prints as
    // "2.5", and 0xFFFFFFFF as 65535.65535.
    EXPECT_EQ(TUpdaterEngine::FormatVersionNum(131077), "2.5");
    EXPECT_EQ(TUpdaterEngine::FormatVersionNum(0xFFFFFFFFu), "65535.65535");
    EXPECT_EQ(TUpdaterEngine::FormatVersionNum(10 << 16 | 12), "10.12");
}

TEST(UpdaterEngineTest, NamesTheDownloadAfterTheLastSegmentOfItsAddress) {
    // The query is cut at the first '?' before the last '/' segment is taken, so "?token=1/2" adds
    // nothing and "pk?g.zip" gives "pk"; a name with no slash stands as it is; an empty result,
    // "." or ".." falls back to the fixed name.
    const std::pair<const char*, const char*> cases[] = {
        {"https://x.invalid/files/Korvane_2_5.zip?token=1/2", "Korvane_2_5.zip"},
        {"https://x.invalid/files/", "Korvane_new.zip"},
        {"https://x.invalid/files/pkg.zip?x", "pkg.zip"},
        {"https://x.invalid/files/pk?g.zip", "pk"},
        {"Korvane.zip", "Korvane.zip"},
        {"https://x.invalid/files/..", "Korvane_new.zip"},
        {"https://x.invalid/.?q", "Korvane_new.zip"},
        {"", "Korvane_new.zip"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(TUpdaterEngine::FileNameFromURL(url), name) << url;
}

// ---- Download and checksum ----

TEST_F(EngineTest, DownloadsThePackageWithProgressIntoAPrivateFolder) {
    // ServePackage returns the manifest it served, whose size_bytes gives the expected file size.
    const QJsonObject manifest = ServePackage({{"Korvane", kNewProgram}}, 131078);
    ASSERT_TRUE(fEngine->FetchManifest());
    ASSERT_TRUE(fEngine->DownloadPackage()) << fErrors.join("|").toStdString();
    const int64_t size = manifest["size_bytes"].toInteger();
    // The file lies directly in the engine's temporary folder under the name FileNameFromURL gives
    // for the served url.
    EXPECT_EQ(fEngine->DownloadedFile(), fEngine->TempPath() + "Korvane_2_6.zip");
    EXPECT_EQ(QFileInfo(fEngine->DownloadedFile()).size(), size);
    ASSERT_FALSE(fProgress.empty());
    // The last report is (size, size), so the download is reported as complete.
    EXPECT_EQ(fProgress.back(), std::make_pair(size, size));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fEngine->TempPath()).constData(), &st), 0);
    // The temporary folder is private to its owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fStatuses, (QStringList{"Fetching manifest...", "Downloading..."}));

    const QString folder = fEngine->TempPath();
    // Destroying the engine removes its temporary folder with the package in it.
    fEngine.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(EngineTest, AnAbortBeforeTheFirstBlockStopsThereWithoutAnError) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    ASSERT_TRUE(fEngine->FetchManifest());
    // The abort is requested before the download starts, so it must be seen before or at the first
    // block.
    fEngine->RequestAbort();
    EXPECT_FALSE(fEngine->DownloadPackage());
    EXPECT_TRUE(fEngine->Aborted());
    // Whichever comes first, the first wait or the first block, ends it.
    EXPECT_LE(fProgress.size(), 1u);
    EXPECT_EQ(fStatuses.last(), "Aborted by user");
    EXPECT_TRUE(fErrors.isEmpty());
}

// A server that answers nothing: the abort does not wait for the stall bound.
TEST_F(EngineTest, AnAbortWhileThePackageSendsNothingStopsTheDownloadAtOnce) {
    QJsonObject m = FullManifest();
    m["url"] = fServer->URL("/hang/p.zip");
    WriteManifest(m);
    ASSERT_TRUE(fEngine->FetchManifest());
    // The stall bound must be at least 30 s, or the timing check below would prove nothing.
    ASSERT_GE(fEngine->Http().ResponseTimeoutMs(), 30000);
    int waits = 0;
    fEngine->OnWaiting = [&](TUpdaterEngine& e) {
        if (++waits == 3) e.RequestAbort();
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fEngine->DownloadPackage());
    // Far below the 30 s stall bound, however loaded the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(fStatuses.last(), "Aborted by user");
    EXPECT_TRUE(fErrors.isEmpty());
}

TEST_F(EngineTest, AnErrorPageIsNotCountedAsThePackage) {
    QJsonObject m = FullManifest();
    m["url"] = fServer->URL("/files/missing.zip");
    WriteManifest(m);
    ASSERT_TRUE(fEngine->FetchManifest());
    EXPECT_FALSE(fEngine->DownloadPackage());
    // No progress is reported for an error page, and DownloadedFile is empty or of size 0, so no
    // body was kept as the package.
    EXPECT_TRUE(fProgress.empty());
    EXPECT_EQ(QFileInfo(fEngine->DownloadedFile()).size(), 0);
}

TEST_F(EngineTest, ReportsWhyADownloadFailed) {
    const struct {
        QString URL;
        QString Error;
    } cases[] = {
        {fServer->URL("/files/missing.zip"), "Download HTTP 404"},
        {fServer->URL("/short/p.zip"),
         "Download: transfer closed with 990 bytes remaining to read"},
        {fServer->URL("/endless/p.zip"), "Download: package too large"},
        {"ftp://127.0.0.1/p.zip", "Download: address must use HTTP or HTTPS"},
    };
    for (const auto& c : cases) {
        fErrors.clear();
        QJsonObject m = FullManifest();
        m["url"] = c.URL;
        WriteManifest(m);
        ASSERT_TRUE(fEngine->FetchManifest());
        EXPECT_FALSE(fEngine->DownloadPackage()) << c.URL.toStdString();
        EXPECT_EQ(fErrors, QStringList{c.Error}) << c.URL.toStdString();
    }
}

TEST_F(EngineTest, TheChecksumIgnoresLetterCaseAndNothingElse) {
    const QJsonObject served = ServePackage({{"Korvane", kNewProgram}}, 131078);
    const QString digest = served["sha256"].toString();
    const struct {
        QString Announced;
        bool Matches;
    } cases[] = {
        {digest, true}, {digest.toUpper(), true}, {digest + " ", false}, {QString(64, 'a'), false}};
    for (const auto& c : cases) {
        fErrors.clear();
        QJsonObject m = served;
        m["sha256"] = c.Announced;
        WriteManifest(m);
        ASSERT_TRUE(fEngine->FetchManifest());
        ASSERT_TRUE(fEngine->DownloadPackage());
        EXPECT_EQ(fEngine->VerifyChecksum(), c.Matches) << c.Announced.toStdString();
        // The mismatch message puts the announced value exactly as given and the computed digest
        // on separate CRLF lines.
        const QStringList expected =
            c.Matches ? QStringList{}
                      : QStringList{"Checksum mismatch\r\nExpected: " + c.Announced +
                                    "\r\nGot:      " + digest};
        EXPECT_EQ(fErrors, expected);
    }
}

// ---- Install and roll-back ----

// The names in a folder.
QStringList Entries(const QString& folder) {
    // Hidden entries are included so the lock file, whose name starts with a dot, is listed
    // alongside the program and its backup.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TEST_F(EngineTest, TakesTheFirstEntryNamedLikeTheProgramAsTheNewProgramOnly) {
    const struct {
        const char* Name;
        std::vector<TZipFixtureEntry> Entries;
        bool Installs;
    } cases[] = {
        {"at the root", {{"readme.txt", "r"}, {"Korvane", kNewProgram}, {"korvane", "2nd"}}, true},
        {"in capitals", {{"KORVANE", kNewProgram}}, true},
        {"a backslash folder above", {{"..\\Korvane", kNewProgram}}, true},
        {"a drive and folders", {{"C:\\x\\Korvane", kNewProgram}}, true},
        {"a forward-slash folder", {{"bin/Korvane", kNewProgram}}, false},
        {"none", {{"readme.txt", "r"}}, false},
    };
    for (const auto& c : cases) {
        fErrors.clear();
        // Each round starts from the old program, so a refused package must leave it in place.
        InstallProgram(kOldProgram);
        DownloadAndVerify(c.Entries);
        EXPECT_EQ(fEngine->InstallAtomic(), c.Installs) << c.Name;
        EXPECT_EQ(FileBytes(InstalledPath()), c.Installs ? kNewProgram : kOldProgram) << c.Name;
        const QStringList expectedErrors =
            c.Installs ? QStringList{}
                       : QStringList{"Korvane not found inside the downloaded package"};
        EXPECT_EQ(fErrors, expectedErrors) << c.Name;
        // The install holds the folder's lock until its backup goes or is put back.
        const QStringList expectedFiles =
            c.Installs ? QStringList{".Korvane.lock", "Korvane", "Korvane.bak"}
                       : QStringList{".Korvane.lock", "Korvane"};
        EXPECT_EQ(Entries(fInstall.path()), expectedFiles) << c.Name;
        // Dropping the backup lets the next round's folder listing compare cleanly; the lock
        // stays, as the expected listing of each round includes it.
        QFile::remove(InstalledPath("Korvane.bak"));
    }
    // The "..\\" entry wrote nothing into the folder above the install folder.
    EXPECT_FALSE(QFileInfo::exists(fInstall.path() + "/../Korvane"));
}

// A program that could not start, or not the announced one, is never installed:
// without a version record it would never be offered a repair.
TEST_F(EngineTest, RefusesAProgramEntryThatCannotBeTheAnnouncedProgram) {
    const struct {
        const char* Name;
        TZipFixtureEntry Entry;
        const char* Error;
    } cases[] = {
        {"a symbolic link",
         {"Korvane", "/usr/bin/true", true, S_IFLNK | 0777},
         "Extract: Korvane is not a regular file in the package"},
        {"a folder",
         {"Korvane", "", true, S_IFDIR | 0755},
         "Extract: Korvane is not a regular file in the package"},
        {"empty", {"Korvane", ""}, "Extract: Korvane is empty in the package"},
        {"another version",
         {"Korvane", kOldProgram},
         "Extract: Korvane in the package is version 2.5, not 2.6"},
        {"no version record",
         {"Korvane", ProgramBytes("x", std::nullopt)},
         "Extract: Korvane in the package is version (none), not 2.6"},
    };
    for (const auto& c : cases) {
        fErrors.clear();
        InstallProgram(kOldProgram);
        DownloadAndVerify({c.Entry});
        EXPECT_FALSE(fEngine->InstallAtomic()) << c.Name;
        EXPECT_EQ(fErrors, QStringList{c.Error}) << c.Name;
        // The roll-back after a refused install leaves only the old program: no lock, backup or
        // unpacked file.
        fEngine->Rollback();
        EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram) << c.Name;
        EXPECT_EQ(Entries(fInstall.path()), QStringList{"Korvane"}) << c.Name;
    }
    // A regular file made on Unix is accepted like one without a mode.
    DownloadAndVerify({{"Korvane", kNewProgram, true, S_IFREG | 0755}});
    EXPECT_TRUE(fEngine->InstallAtomic()) << fErrors.join("|").toStdString();
}

TEST_F(EngineTest, TheNewProgramKeepsTheModeOfTheOldOne) {
    // The old program is installed with mode 0750; the new one must get the same bits, not the
    // default from the umask.
    InstallProgram(kOldProgram, 0750);
    DownloadAndVerify({{"Korvane", kNewProgram}});
    ASSERT_TRUE(fEngine->InstallAtomic());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(InstalledPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(FileBytes(InstalledPath("Korvane.bak")), kOldProgram);
}

TEST_F(EngineTest, InstallsWithoutABackupWhenNoProgramIsThere) {
    // No program is in the folder, so the install writes the new one without making a backup.
    DownloadAndVerify({{"Korvane", kNewProgram}});
    ASSERT_TRUE(fEngine->InstallAtomic()) << fErrors.join("|").toStdString();
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    EXPECT_TRUE(QFileInfo(InstalledPath()).isExecutable());
    // Only the lock and the program remain; no backup and no unpacked file.
    EXPECT_EQ(Entries(fInstall.path()), (QStringList{".Korvane.lock", "Korvane"}));
    EXPECT_EQ(fStatuses.last(), "Installing...");
}

TEST_F(EngineTest, RollbackAfterAnInstallBringsTheOldProgramBack) {
    InstallProgram(kOldProgram);
    DownloadAndVerify({{"Korvane", kNewProgram}});
    ASSERT_TRUE(fEngine->InstallAtomic());
    // The roll-back puts the backup back over the new program and removes the backup and the lock.
    fEngine->Rollback();
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_EQ(Entries(fInstall.path()), QStringList{"Korvane"});
}

TEST_F(EngineTest, ABackupIsACopyWhereALinkFails) {
    InstallProgram(kOldProgram);
    DownloadAndVerify({{"Korvane", kNewProgram}});
    // The injected EXDEV takes the place of the link step's result; the engine then copies the old
    // program into the backup.
    fEngine->OnFileOperation = [](TInstallStep s) {
        return s == TInstallStep::isLinkBackup ? EXDEV : 0;
    };
    ASSERT_TRUE(fEngine->InstallAtomic());
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    EXPECT_EQ(FileBytes(InstalledPath("Korvane.bak")), kOldProgram);
}

// Root writes a program only into a folder that no one else can change, nor
// any folder above it.
// The install helper's engine: what a user could change, it does not install into,
// be it a folder below the user's or a folder anyone may write, sticky or not.
TEST_F(EngineTest, AnAdministratorsEngineRefusesAnInstallFolderOthersCanChange) {
    // Only root can give a folder to another user with chown.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    QTemporaryDir top, system;
    ASSERT_TRUE(top.isValid() && system.isValid());
    const QString systemFile = system.filePath("Korvane.ini");
    TSettingsStore(systemFile).WriteString("Update", "ServerURL", fServer->URL("/files"));
    chmod(QFile::encodeName(systemFile).constData(), 0644);
    SetSystemSettingsFileName(systemFile);
    // Two install folders: one below a folder given to another uid, and one inside a sticky folder
    // anyone may write.
    const QString users = top.filePath("home");
    const QString sticky = top.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(users + "/opt") && QDir().mkpath(sticky));
    ASSERT_EQ(chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(users).constData(), 0755), 0);
    // Hands the "home" folder to a uid other than root's, so the "opt" folder below it can be
    // changed through its parent.
    ASSERT_EQ(chown(QFile::encodeName(users).constData(), 65534, 65534), 0);
    ASSERT_EQ(chmod(QFile::encodeName(sticky).constData(), 01777), 0);
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    // Each folder is refused with a message naming it with a trailing slash, before anything is
    // written there.
    for (const QString& install : {users + "/opt", sticky}) {
        SCOPED_TRACE(install.toStdString());
        test::WriteAll(install + "/Korvane", kOldProgram);
        TUpdaterEngine engine(install, TEngineRights::erAdministrator);
        engine.Http().SetLoopbackHttpAllowed(true);
        QStringList errors;
        engine.OnError = [&errors](TUpdaterEngine&, const QString& e) { errors << e; };
        ASSERT_TRUE(engine.FetchManifest() && engine.DownloadPackage() && engine.VerifyChecksum())
            << errors.join("|").toStdString();
        EXPECT_FALSE(engine.InstallAtomic());
        EXPECT_EQ(errors,
                  QStringList{"Install folder " + install + "/ can be changed by other users"});
        engine.Rollback();
        // Nothing was left in the refused folder: no lock, backup or unpacked file.
        EXPECT_EQ(Entries(install), QStringList{"Korvane"});
        EXPECT_EQ(FileBytes(install + "/Korvane"), kOldProgram);
    }
    // A folder of root's own (below the sticky temporary folder) is used.
    InstallProgram(kOldProgram);
    // fInstall is root's own and, as the test expects, accepted even though it lies below the
    // sticky temporary folder.
    TUpdaterEngine own(fInstall.path(), TEngineRights::erAdministrator);
    own.Http().SetLoopbackHttpAllowed(true);
    own.OnError = [this](TUpdaterEngine&, const QString& e) { fErrors << e; };
    ASSERT_TRUE(own.FetchManifest() && own.DownloadPackage() && own.VerifyChecksum());
    EXPECT_TRUE(own.InstallAtomic()) << fErrors.join("|").toStdString();
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
    // Clears the system settings name so later tests read their default.
    SetSystemSettingsFileName({});
}

// The steps of an install over an existing program with an old backup and an old
// unpacked file lying around, in the order they run.
std::vector<TInstallStep> RecordedSteps(TUpdaterEngine& engine) {
    std::vector<TInstallStep> steps;
    // Returning 0 lets every step run, so the list holds the full order of one install.
    engine.OnFileOperation = [&steps](TInstallStep s) {
        steps.push_back(s);
        return 0;
    };
    EXPECT_TRUE(engine.InstallAtomic());
    // The hook captures the local list by reference; clearing it keeps later installs from writing
    // to that list once it is gone.
    engine.OnFileOperation = nullptr;
    return steps;
}

QString ExpectedFailure(TInstallStep step, int err) {
    // The three backup steps share one message and the replace step has its own; any other step
    // reports the system text for the injected code.
    switch (step) {
        case TInstallStep::isRemoveBackup:
        case TInstallStep::isLinkBackup:
        case TInstallStep::isCopyBackup:
            return QStringLiteral("Cannot backup current exe (err %1)").arg(err);
        case TInstallStep::isReplace:
            return QStringLiteral("Cannot install new exe (err %1)").arg(err);
        default:
            return "Extract: " + QString::fromLocal8Bit(strerror(err));
    }
}

// A lock file already there is taken only when it is what this engine makes: the
// administrator's its own and private, a user's her own. Any other is refused as
// a folder others can change, before anything is touched.
TEST_F(ElevatedEngineTest, TakesALockFileAlreadyThereOnlyWhenItIsItsOwn) {
    WriteSystemServer(fServer->URL("/files"));
    fEngine->Http().SetLoopbackHttpAllowed(true);
    const struct {
        bool Administrator;
        mode_t Mode;
        bool Taken;
    } cases[] = {{true, 0600, true}, {true, 0644, false}, {true, 0400, false},
                 {true, 0660, false}, {false, 0644, true}, {false, 0600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Administrator ? "administrator " : "user ") +
                     std::to_string(c.Mode));
        std::unique_ptr<TUpdaterEngine> engine =
            c.Administrator
                ? std::make_unique<TUpdaterEngine>(fInstall.path(), TEngineRights::erAdministrator)
                : std::make_unique<TUpdaterEngine>(fInstall.path());
        engine->Http().SetLoopbackHttpAllowed(true);
        QStringList errors;
        engine->OnError = [&errors](TUpdaterEngine&, const QString& e) { errors << e; };
        InstallProgram(kOldProgram);
        // The backup from the previous round goes, so only the lock file differs between rounds.
        QFile::remove(InstalledPath("Korvane.bak"));
        // An empty lock file, made before the engine runs, with the mode of this case.
        test::WriteAll(InstalledPath(".Korvane.lock"), "");
        chmod(QFile::encodeName(InstalledPath(".Korvane.lock")).constData(), c.Mode);
        ServePackage({{"Korvane", kNewProgram}}, 131078);
        ASSERT_TRUE(engine->FetchManifest() && engine->DownloadPackage() &&
                    engine->VerifyChecksum())
            << errors.join("|").toStdString();
        EXPECT_EQ(engine->InstallAtomic(), c.Taken) << errors.join("|").toStdString();
        if (c.Taken) {
            EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
            engine->RemoveBackup();
        } else {
            EXPECT_EQ(errors, QStringList{"Install folder " + fInstall.path() +
                                          "/ can be changed by other users"});
            EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
            // A refused install touched nothing: the planted lock and the old program are all that
            // is there.
            EXPECT_EQ(Entries(fInstall.path()), (QStringList{".Korvane.lock", "Korvane"}));
        }
        // The planted lock goes so the next case starts without one.
        QFile::remove(InstalledPath(".Korvane.lock"));
    }
}

// The unpacked new program is compared, just before the rename, with the file it
// wrote, held open until then: a file put in its place is refused even when it
// was given the inode the written one had.
TEST_F(EngineTest, ANewProgramPutInPlaceOfTheWrittenOneBeforeTheRenameIsRefused) {
    InstallProgram(kOldProgram);
    DownloadAndVerify({{"Korvane", kNewProgram}});
    const QByteArray other = ProgramBytes("other", TFileVersion{2, 6, 0, 0});
    // Right before the rename the hook deletes the unpacked file and writes a different program,
    // also of version 2.6, under the same name.
    fEngine->OnFileOperation = [this, &other](TInstallStep step) {
        if (step != TInstallStep::isReplace) return 0;
        QFile::remove(InstalledPath("Korvane.new"));
        test::WriteAll(InstalledPath("Korvane.new"), other);
        return 0;
    };
    EXPECT_FALSE(fEngine->InstallAtomic());
    // The engine compares the file under the name with the one it still holds open and refuses
    // with ESTALE.
    EXPECT_EQ(fErrors, QStringList{QStringLiteral("Cannot install new exe (err %1)").arg(ESTALE)});
    // The refused file never replaced the program: there is nothing to put back.
    EXPECT_FALSE(fEngine->Rollback());
    EXPECT_EQ(fErrors.size(), 1);
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.new")));
}

TEST_F(EngineTest, AFailureAtAnyFileOperationLeavesTheOldProgramAfterRollback) {
    InstallProgram(kOldProgram);
    DownloadAndVerify({{"Korvane", kNewProgram}});
    // A stale backup and a stale unpacked file from an earlier run are planted before every
    // install.
    const auto plantLeftovers = [this] {
        test::WriteAll(InstalledPath("Korvane.bak"), "stale backup");
        test::WriteAll(InstalledPath("Korvane.new"), "stale new");
    };
    plantLeftovers();
    const std::vector<TInstallStep> steps = RecordedSteps(*fEngine);
    // With the stale files and an old program present, the install runs eight file steps.
    ASSERT_EQ(steps.size(), 8u);
    for (size_t k = 0; k < steps.size(); ++k) {
        if (steps[k] == TInstallStep::isLinkBackup || steps[k] == TInstallStep::isSyncFolder)
            continue;  // a copy stands in for the link; the folder sync only adds durability
        InstallProgram(kOldProgram);
        plantLeftovers();
        fErrors.clear();
        // Each step gets its own code, 183 plus its index, so the message shows which step failed.
        const int err = 183 + static_cast<int>(k);
        // k is captured by value; err by reference, which holds because the hook is cleared below
        // before err goes out of scope.
        fEngine->OnFileOperation = [&, k](TInstallStep s) { return s == steps[k] ? err : 0; };
        EXPECT_FALSE(fEngine->InstallAtomic()) << k;
        EXPECT_EQ(fErrors, QStringList{ExpectedFailure(steps[k], err)}) << k;
        EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram) << k;
        fEngine->OnFileOperation = nullptr;
        // Nothing was replaced: nothing is put back, nothing is reported, and this
        // install's backup and lock go with its unpacked file.
        EXPECT_FALSE(fEngine->Rollback()) << k;
        EXPECT_EQ(fErrors.size(), 1) << k;
        EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram) << k;
        EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.new"))) << k;
        EXPECT_FALSE(QFileInfo::exists(InstalledPath(".Korvane.lock"))) << k;
        // The stale backup stays until this install has replaced it by its own.
        EXPECT_EQ(FileBytes(InstalledPath("Korvane.bak")),
                  steps[k] == TInstallStep::isReplace ? QByteArray() : "stale backup")
            << k;
    }
}

// Two installs into one folder, the second begun while the first stands between
// writing its new program and renaming it over the old one, in either order: the
// second touches nothing and says why, the first ends as it would alone, and the
// second, once the first is done, installs over it.
TEST_F(EngineTest, TwoInstallsIntoOneFolderTakeTurns) {
    // A second, smaller program, so the test can tell which install's program is in the folder.
    const QByteArray otherProgram = test::NewProgram(1000);
    const struct {
        const char* Name;
        TInstallStep StopAt;
        bool OtherFirst;
    } cases[] = {
        {"written, this one first", TInstallStep::isSyncNew, false},
        {"about to rename, this one first", TInstallStep::isReplace, false},
        {"written, the other first", TInstallStep::isSyncNew, true},
        {"about to rename, the other first", TInstallStep::isReplace, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        InstallProgram(kOldProgram);
        fErrors.clear();
        DownloadAndVerify({{"Korvane", kNewProgram}});
        TUpdaterEngine other(fInstall.path());
        QStringList otherErrors;
        other.OnError = [&otherErrors](TUpdaterEngine&, const QString& e) { otherErrors << e; };
        // Served after fEngine's download, so only other fetches this package.
        ServePackage({{"Korvane", otherProgram}}, 131078, "Other.zip");
        ASSERT_TRUE(other.FetchManifest() && other.DownloadPackage() && other.VerifyChecksum());
        TUpdaterEngine& first = c.OtherFirst ? other : *fEngine;
        TUpdaterEngine& second = c.OtherFirst ? *fEngine : other;
        const QByteArray firstProgram = c.OtherFirst ? otherProgram : kNewProgram;
        const QByteArray secondProgram = c.OtherFirst ? kNewProgram : otherProgram;
        QStringList& firstErrors = c.OtherFirst ? otherErrors : fErrors;
        QStringList& secondErrors = c.OtherFirst ? fErrors : otherErrors;
        // With a wait of 0 the second install gives up at once; waiting would block forever, since
        // the first install that holds the lock runs on the same thread, inside this hook.
        second.SetInstallLockWaitMs(0);
        bool secondInstalled = true;
        first.OnFileOperation = [&](TInstallStep s) {
            // The second install runs inside the first one's hook at the chosen step, so the first
            // holds the folder's lock at that moment.
            if (s == c.StopAt) secondInstalled = second.InstallAtomic();
            return 0;
        };
        EXPECT_TRUE(first.InstallAtomic()) << firstErrors.join("|").toStdString();
        first.OnFileOperation = nullptr;
        EXPECT_FALSE(secondInstalled);
        EXPECT_EQ(secondErrors, QStringList{"another update is being installed into this folder"});
        // The refused install holds no lock and made no backup, so its roll-back must change
        // nothing.
        second.Rollback();  // holds nothing: changes nothing
        EXPECT_EQ(FileBytes(InstalledPath()), firstProgram);
        EXPECT_EQ(FileBytes(InstalledPath("Korvane.bak")), kOldProgram);
        EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.new")));
        EXPECT_TRUE(firstErrors.isEmpty()) << firstErrors.join("|").toStdString();

        // The first done, the second's turn comes; a roll-back then brings back the
        // first one's program, not the old one.
        first.RemoveBackup();
        EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.bak")));
        ASSERT_TRUE(second.InstallAtomic()) << secondErrors.join("|").toStdString();
        EXPECT_EQ(FileBytes(InstalledPath()), secondProgram);
        // The second install's backup is the first one's program, not the old one.
        EXPECT_EQ(FileBytes(InstalledPath("Korvane.bak")), firstProgram);
        EXPECT_TRUE(second.Rollback());
        EXPECT_EQ(FileBytes(InstalledPath()), firstProgram);
        // After the roll-back only the program remains in the folder.
        EXPECT_EQ(Entries(fInstall.path()), QStringList{"Korvane"});
    }
}

// The old program put back is said only when it was: a restore that fails, and an
// install that had no old program to keep, are reported as such.
TEST_F(EngineTest, ARollbackSaysWhetherTheOldProgramIsBack) {
    // EIO is 5, the code in the message; with no old program the new one stays and the roll-back
    // says there was nothing to restore.
    const struct {
        const char* Name;
        bool OldProgram;
        int RestoreError;
        bool Restored;
        QStringList Errors;
        QByteArray Left;
    } cases[] = {
        {"restored", true, 0, true, {}, kOldProgram},
        {"restore fails",
         true,
         EIO,
         false,
         {"Cannot restore the previous exe (err 5)"},
         kNewProgram},
        {"no old program", false, 0, false, {"no previous exe to restore"}, kNewProgram},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QFile::remove(InstalledPath());
        if (c.OldProgram) InstallProgram(kOldProgram);
        DownloadAndVerify({{"Korvane", kNewProgram}});
        ASSERT_TRUE(fEngine->InstallAtomic());
        fErrors.clear();
        // Captures c by reference; the hook is cleared before the next case, so it never outlives
        // it.
        fEngine->OnFileOperation = [&c](TInstallStep s) {
            return s == TInstallStep::isRestore ? c.RestoreError : 0;
        };
        EXPECT_EQ(fEngine->Rollback(), c.Restored);
        fEngine->OnFileOperation = nullptr;
        EXPECT_EQ(fErrors, c.Errors);
        EXPECT_EQ(FileBytes(InstalledPath()), c.Left);
        // Drops the backup and the lock so the next case starts clean.
        fEngine->RemoveBackup();
    }
}

TEST_F(EngineTest, AProcessKilledAtAnyStepLeavesACompleteProgram) {
    InstallProgram(kOldProgram);
    DownloadAndVerify({{"Korvane", kNewProgram}});
    test::WriteAll(InstalledPath("Korvane.bak"), "stale backup");
    const std::vector<TInstallStep> steps = RecordedSteps(*fEngine);
    // k runs one past the last step, so the final round lets every step run and the child leaves
    // after a full install.
    for (size_t k = 0; k <= steps.size(); ++k) {
        InstallProgram(kOldProgram);
        test::WriteAll(InstalledPath("Korvane.bak"), "stale backup");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // _exit skips destructors and atexit handlers, so the child never removes the fixture's
        // folders or reports test results as the parent would.
        if (child == 0) {
            size_t seen = 0;
            fEngine->OnFileOperation = [&](TInstallStep) {
                if (seen++ == k) _exit(0);
                return 0;
            };
            fEngine->InstallAtomic();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const QByteArray program = FileBytes(InstalledPath());
        // Whatever step the child stopped at, the program is either the old one or the new one,
        // complete, and executable.
        EXPECT_TRUE(program == kOldProgram || program == kNewProgram) << "killed before step " << k;
        EXPECT_TRUE(QFileInfo(InstalledPath()).isExecutable()) << k;
    }
}

TEST_F(EngineTest, AnEntryThatInflatesPastTheCapIsRefused) {
    // Zeros past 512 MiB deflate to well under a megabyte; Python streams them.
    const QString package = fFiles.filePath("big.zip");
    // 513 blocks of 1 MiB of zeros: one MiB past the 512 MiB cap, written as one deflated entry,
    // so the package stays small.
    const QString script = QStringLiteral(
        "import zipfile,sys\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    with z.open('Korvane', 'w', force_zip64=True) as f:\n"
        "        block = bytes(1 << 20)\n"
        "        for _ in range(513): f.write(block)\n");
    // The test needs python3 at this path.
    ASSERT_EQ(QProcess::execute("/usr/bin/python3", {"-c", script, package}), 0);
    const QByteArray bytes = FileBytes(package);
    QJsonObject m = FullManifest();
    m["url"] = fServer->URL("/files/big.zip");
    // The digest is taken from the bytes made here, so download and checksum pass and only
    // unpacking can refuse.
    m["sha256"] = test::Sha256Hex(bytes);
    WriteManifest(m);
    InstallProgram(kOldProgram);
    ASSERT_TRUE(fEngine->FetchManifest());
    ASSERT_TRUE(fEngine->DownloadPackage());
    ASSERT_TRUE(fEngine->VerifyChecksum());
    EXPECT_FALSE(fEngine->InstallAtomic());
    EXPECT_EQ(fErrors, QStringList{"Extract: entry too large"});
    EXPECT_EQ(FileBytes(InstalledPath()), kOldProgram);
    EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.new")));
}

// ---- Restart ----

TEST_F(EngineTest, StartsTheMainProgramWithTheSavedArgumentsAndDropsTheBackup) {
    test::TRecordingProcesses processes;
    InstallProgram(kNewProgram);
    test::WriteAll(InstalledPath("Korvane.bak"), kOldProgram);
    // The saved arguments are split like a command line: a quoted part with spaces stays one
    // argument without its quotes.
    ASSERT_TRUE(fEngine->LaunchMainApp("\"/home/me/My Files/a.korvane\" -x"));
    ASSERT_EQ(processes.Starts.size(), 1u);
    // InstallPath ends with a slash, so the program's name is appended directly.
    EXPECT_EQ(processes.Starts[0].Program, fEngine->InstallPath() + "Korvane");
    EXPECT_EQ(processes.Starts[0].Arguments, (QStringList{"/home/me/My Files/a.korvane", "-x"}));
    EXPECT_EQ(processes.Starts[0].Folder, fEngine->InstallPath());
    EXPECT_FALSE(processes.Starts[0].Announced);
    // A successful start drops the backup.
    EXPECT_FALSE(QFileInfo::exists(InstalledPath("Korvane.bak")));
}

TEST_F(EngineTest, AFailedStartKeepsTheBackupAndReportsTheSystemCode) {
    test::TRecordingProcesses processes;
    // The recorded start fails with ENOENT, which is 2, the code in the message.
    processes.DetachedResult = ENOENT;
    test::WriteAll(InstalledPath("Korvane.bak"), kOldProgram);
    EXPECT_FALSE(fEngine->LaunchMainApp(""));
    EXPECT_EQ(processes.Starts.at(0).Arguments, QStringList{});
    EXPECT_EQ(fErrors, QStringList{"CreateProcess err 2"});
    // The failed start keeps the backup.
    EXPECT_TRUE(QFileInfo::exists(InstalledPath("Korvane.bak")));
}

// ---- Download folders left behind ----

void Age(const QString& path) {
    // Access and modification times two minutes in the past; AT_SYMLINK_NOFOLLOW changes a link's
    // own times, not its target's.
    const timespec past[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), past, AT_SYMLINK_NOFOLLOW),
              0);
}

// Folders named like ours in a folder of the test, with a package inside.
class StaleFoldersTest : public ::testing::Test {
  protected:
    // Left by a run two minutes ago.
    QString Make(const QString& name, mode_t mode) const {
        // A folder with a package in it, given the mode and aged two minutes; the
        // concurrent-cleanup test shows that a folder with a fresh time is kept.
        const QString path = fTemp.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        test::WriteAll(path + "/Korvane_2_6.zip", QByteArray(1000, 'z'));
        EXPECT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0);
        Age(path);
        return path;
    }
    QTemporaryDir fTemp;
};

TEST_F(StaleFoldersTest, RemovesOnlyOurOwnUnusedFolders) {
    // Only this folder has our prefix, a six-character suffix, mode 0700 and no lock on it, so it
    // is the only one removed in the first sweep.
    const QString stale = Make("KorvaneUpdater-a1B2c3", 0700);
    const QString shared = Make("KorvaneUpdater-d4E5f6", 0755);  // not one we made
    const QString other = Make("KorvaneUpdater-keep", 0700);     // not our name pattern
    const QString foreign = Make("Other-a1B2c3", 0700);
    const QString target = Make("target", 0700);
    const QString link = fTemp.filePath("KorvaneUpdater-link00");
    // A link with our name to a folder of ours: the sweep must not follow it, so the link and its
    // target's package stay.
    ASSERT_TRUE(QFile::link(target, link));
    const QString held = Make("KorvaneUpdater-g7H8i9", 0700);
    // An exclusive flock on the folder keeps it through the sweep; once the descriptor is closed
    // the lock goes and the next sweep removes it.
    const int lock = open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);

    TUpdaterEngine::RemoveStaleTempFolders(fTemp.path());
    EXPECT_FALSE(QFileInfo::exists(stale));
    for (const QString& kept : {shared, other, foreign, held, target + "/Korvane_2_6.zip"})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    close(lock);
    TUpdaterEngine::RemoveStaleTempFolders(fTemp.path());
    EXPECT_FALSE(QFileInfo::exists(held));
}

// Another run has made its folder and not yet locked it: the clean-up of a run
// starting just then leaves it alone, so no one else can take its name.
TEST_F(StaleFoldersTest, AFolderARunHasJustMadeSurvivesAConcurrentCleanUp) {
    // mkdtemp makes a folder of mode 0700 named with our prefix and six random characters, as a
    // starting run would, without locking it.
    QByteArray pattern = QFile::encodeName(fTemp.filePath(kTempFolderPrefix + "XXXXXX"));
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Its times are fresh, so the sweep keeps it; once aged, it is removed.
    TUpdaterEngine::RemoveStaleTempFolders(fTemp.path());
    EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(pattern)));
    Age(QFile::decodeName(pattern));
    TUpdaterEngine::RemoveStaleTempFolders(fTemp.path());
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(pattern)));
}

// What is checked and unpacked is the file that was written, read through the
// descriptor it was written by: another file put under its name changes nothing.
TEST_F(EngineTest, ThePackageIsCheckedAndUnpackedFromTheFileItWroteNotFromItsName) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    InstallProgram(kOldProgram);
    ASSERT_TRUE(fEngine->FetchManifest() && fEngine->DownloadPackage());
    // A different, correctly versioned program is zipped and renamed over the downloaded file
    // after the download.
    const QString swapped = fEngine->TempPath() + "swapped";
    test::WriteZip(swapped, {{"Korvane", ProgramBytes("other", TFileVersion{2, 6, 0, 0})}});
    ASSERT_EQ(rename(QFile::encodeName(swapped).constData(),
                     QFile::encodeName(fEngine->DownloadedFile()).constData()),
              0);
    // The checksum and the unpacking still read the bytes written by the engine's own descriptor,
    // so the swapped file is ignored and the new program is installed.
    EXPECT_TRUE(fEngine->VerifyChecksum()) << fErrors.join("|").toStdString();
    EXPECT_TRUE(fEngine->InstallAtomic()) << fErrors.join("|").toStdString();
    EXPECT_EQ(FileBytes(InstalledPath()), kNewProgram);
}

// Should the folder's name lead elsewhere, the package is not put there.
TEST_F(EngineTest, APackageIsNotDownloadedIntoAFolderThatTookTheNameOfOurs) {
    ServePackage({{"Korvane", kNewProgram}}, 131078);
    ASSERT_TRUE(fEngine->FetchManifest());
    const QString folder = fEngine->TempPath();
    // TempPath ends with a slash, which chopped(1) removes before the suffix is added.
    const QString moved = folder.chopped(1) + "-moved";
    // The engine's folder is moved away and an empty one made under its name.
    ASSERT_TRUE(QDir().rename(folder, moved));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(fEngine->DownloadPackage());
    EXPECT_EQ(fErrors, QStringList{"Download: the temporary folder was replaced"});
    // The download refused the replaced folder and wrote nothing into it.
    EXPECT_TRUE(QDir(folder).isEmpty());
    QDir(moved).removeRecursively();
}

// A run killed with its package in the temporary folder: the next start removes
// it, while the folder of an engine that still runs stays.
TEST_F(EngineTest, TheNextStartRemovesTheFolderOfAKilledRun) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's engine makes its temporary folder, gets a package in it and writes that
        // folder's path where the parent can read it.
        TUpdaterEngine killed(fInstall.path());
        test::WriteAll(killed.TempPath() + "Korvane_2_6.zip", QByteArray(1000, 'z'));
        test::WriteAll(fInstall.filePath("killed-folder"), killed.TempPath().toUtf8());
        // SIGKILL ends the child with no destructor run, so its folder and package stay behind.
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QString left = QString::fromUtf8(FileBytes(fInstall.filePath("killed-folder")));
    ASSERT_TRUE(QFileInfo::exists(left + "Korvane_2_6.zip"));
    const QString running = fEngine->TempPath();
    // Both folders are aged; only the running engine still holds its folder.
    Age(left);
    Age(running);  // old, but still held
    // Building an engine sweeps the temporary folders: the killed run's goes, the running engine's
    // stays, and the new engine has its own.
    const TUpdaterEngine next(fInstall.path());
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(next.TempPath()));
}

// ---- Waiting for the main program ----

TEST_F(EngineTest, WaitsWhileTheMainProgramHoldsItsLock) {
    // No holder of the main program's lock: the wait ends at once with true.
    EXPECT_TRUE(fEngine->WaitMainAppExit(10000));
    // A shared hold on the main program's named lock, as a running main program has.
    auto held = std::make_unique<NamedMutex>(kMainInstanceMutex, NamedMutex::TMode::mmShared);
    ASSERT_TRUE(held->Held());
    // Held, so a 600 ms wait gives up with false.
    EXPECT_FALSE(fEngine->WaitMainAppExit(600));
    // The thread drops the hold after 700 ms, inside the following 10 s wait, so that wait returns
    // true; it is joined before held goes out of scope.
    std::thread release([&held] {
        QThread::msleep(700);
        held.reset();
    });
    EXPECT_TRUE(fEngine->WaitMainAppExit(10000));
    release.join();
}

}  // namespace
}  // namespace korvane
