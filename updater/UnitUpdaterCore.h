#pragma once
// The work of the updater, step by step: fetch and check the update manifest,
// compare versions, wait for the main program to end, download the package into a
// private folder with progress and abort, check its SHA-256 digest, install the new
// program with a backup that can be rolled back, and start the main program again.
//
// The engine shows nothing: it reports through OnStatus, OnProgress and OnError,
// one English error text per failed step. The caller runs the steps in order; the
// engine does not enforce it.
//
// Files of the install folder I: the program "Korvane", its backup "Korvane.bak" and
// the unpacked new program "Korvane.new". At every moment of an install "Korvane" is
// the complete old or the complete new program: the new one is written and synced
// beside it, the backup is a hard link (or a copy), and one rename replaces it.
//
// The engine with administrator rights (erAdministrator, in korvane-install-update
// only) trusts nothing a user can write: the manifest comes from the server of the
// system-wide settings (or the maker's), over HTTPS only; the install folder is used
// only when it and every folder above it are root's and no one else can write them,
// and then only through one descriptor. It never waits for the main program nor
// starts it: the user's own window does that.
//
// Every status and every failure is a code (with numbers), so that the install
// helper can hand it to the window as such; the English texts are made of the codes
// in one place (StatusText, FailureText).
//
// One install at a time per install folder: an install takes the folder's lock file
// (through the folder's descriptor, root's alone where the folder is) before its
// first file operation and keeps it until the backup is removed, the old program
// is put back or the engine ends; a second install waits a bounded time for it and
// then fails with fkInstallBusy, touching nothing.
//
// Each engine's download folder is locked while the engine lives; a new engine
// removes the unlocked folders that earlier runs of this user left behind (after
// a kill or a logout), with the packages in them, once they are a minute old: a
// younger one may belong to a run that has made it but not yet locked it. Each
// use of the folder first checks that its name still leads to the folder locked.

#include <sys/stat.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Http.h"
#include "platform/OwnedFd.h"
#include "platform/Zip.h"

namespace korvane {

struct TVersionManifest {
    QString Version;
    uint32_t VersionNum = 0;  // major * 65536 + minor; 0: none
    QString URL;
    QString SHA256;
    int64_t SizeBytes = 0;  // shown only
    QString ReleaseDate;
    QString NotesEn;
    QString NotesAz;
};

// The file operations of an install and a roll-back, in the order they happen.
enum class TInstallStep {
    isRemoveNew,  // an old "Korvane.new"
    isCreateNew,
    isWriteNew,
    isSyncNew,
    isRemoveBackup,  // an old "Korvane.bak"
    isLinkBackup,
    isCopyBackup,  // only when the link failed
    isReplace,     // "Korvane.new" over "Korvane"
    isSyncFolder,
    isRestore,  // roll-back: "Korvane.bak" over "Korvane"
};

// The steps the engine reports as its status.
enum class TUpdaterStatus {
    usFetching,
    usDownloading,
    usVerifying,
    usInstalling,
    usAborted,
};
// "Fetching manifest...", "Downloading...", "Verifying...", "Installing...",
// "Aborted by user".
QString StatusText(TUpdaterStatus status);

// Why a step failed. A and B are its numbers (a system error code, a status code,
// versions); Detail is what only the engine of the window itself knows in words
// (libcurl's and libzip's own, the reason phrase); the failure reads well without it.
enum class TUpdaterFailureKind {
    fkNetwork,     // A: THttpFailure, B: its value
    fkHttpStatus,  // A: the status code
    fkInvalidManifest,
    fkManifestFields,
    fkSystemSettings,  // the system-wide settings file could not be read
    fkNoTempFolder,
    fkTempReplaced,
    fkDownloadSystem,  // A: errno
    fkDownloadTooLarge,
    fkDownloadNetwork,  // A: THttpFailure, B: its value
    fkDownloadStatus,   // A: the status code
    fkHashRead,         // A: errno
    fkChecksum,         // Expected, Got
    fkNotFound,
    fkExtractArchive,  // A: TZipFailure
    fkExtractTooLarge,
    fkExtractSystem,  // A: errno
    fkNotRegular,
    fkEmptyProgram,
    fkWrongVersion,   // A: the version found (-1: none), B: the one announced
    fkBackup,         // A: errno
    fkInstall,        // A: errno
    fkFolderUnsafe,   // Detail: the folder
    fkFolderOpen,     // A: errno, Detail: the folder
    fkLaunch,         // A: errno
    fkInstallBusy,    // another run is installing into the folder
    fkRestoreFailed,  // A: errno; the backup could not be put back
    fkNoBackup,       // there was no old program to put back: the new one stays
    fkHelperEnded,    // the install helper ended or spoke out of turn
};
inline constexpr int kUpdaterFailureKinds =
    static_cast<int>(TUpdaterFailureKind::fkHelperEnded) + 1;

struct TUpdaterFailure {
    TUpdaterFailureKind Kind = TUpdaterFailureKind::fkHelperEnded;
    int64_t A = 0;
    int64_t B = 0;
    QString Detail;
    QString Expected;  // the manifest's digest as written
    QString Got;       // the package's digest
};
// The one English text of a failure.
QString FailureText(const TUpdaterFailure& failure);

// Whose rights the engine runs with.
enum class TEngineRights {
    erUser,           // the window's own engine: the user's folder, the user's settings
    erAdministrator,  // the install helper's: nothing of any user's
};

class TUpdaterEngine;
using TUpdaterProgressEvent =
    std::function<void(TUpdaterEngine& sender, int64_t currentBytes, int64_t totalBytes)>;
using TUpdaterStatusEvent = std::function<void(TUpdaterEngine& sender, const QString& status)>;
using TUpdaterErrorEvent = std::function<void(TUpdaterEngine& sender, const QString& errorMsg)>;
// Runs every few tens of milliseconds while a request waits for the server.
using TUpdaterWaitEvent = std::function<void(TUpdaterEngine& sender)>;

inline const QString kMainProgramName = QStringLiteral("Korvane");
inline const QString kMainInstanceMutex = QStringLiteral("Local\\Korvane_MainInstance");
// Neither a package nor its program is anywhere near this large.
inline constexpr int64_t kMaxPackageBytes = int64_t{512} * 1024 * 1024;
// How long an install waits for another one into the same folder to end.
inline constexpr int kInstallLockWaitMs = 90000;
// The private download folders are named this followed by six random characters.
inline const QString kTempFolderPrefix = QStringLiteral("KorvaneUpdater-");

// True as soon as no main program of this user holds the main-instance lock; false
// after timeoutMs.
bool WaitForMainProgramExit(uint32_t timeoutMs);
// Starts the main program of installFolder (ending in "/") in that folder with the
// arguments of executeParam (SplitCommandLine); 0 once started, else the system error code.
int StartMainProgram(const QString& installFolder, const QString& executeParam);

class TUpdaterEngine {
  public:
    // installPath gets a trailing "/"; stale download folders are removed and a
    // private folder for this run's download is made.
    explicit TUpdaterEngine(const QString& installPath,
                            TEngineRights rights = TEngineRights::erUser);
    // Removes the private download folder with what it holds.
    ~TUpdaterEngine();
    TUpdaterEngine(const TUpdaterEngine&) = delete;
    TUpdaterEngine& operator=(const TUpdaterEngine&) = delete;

    const TVersionManifest& Manifest() const { return fManifest; }
    bool Aborted() const { return fAbort; }
    QString InstallPath() const { return fInstallPath; }
    QString TempPath() const { return fTempPath; }
    QString DownloadedFile() const { return fDownloadedFile; }
    // The client of both requests (tests shorten its time-outs).
    THttpClient& Http() { return *fHttp; }

    TUpdaterProgressEvent OnProgress;
    TUpdaterStatusEvent OnStatus;
    TUpdaterErrorEvent OnError;
    TUpdaterWaitEvent OnWaiting;
    // The same reports as codes, before the texts above.
    std::function<void(TUpdaterStatus)> OnStatusCode;
    std::function<void(const TUpdaterFailure&)> OnFailure;
    // Runs before every file operation of InstallAtomic and Rollback; a non-zero
    // result fails that operation with it as the system error code.
    std::function<int(TInstallStep)> OnFileOperation;

    // The response time-out bounds the whole request; an abort stops it at once.
    bool FetchManifest();
    // currentVer: the installed program's packed version.
    bool NeedsUpdate(uint32_t& currentVer);
    // True as soon as no main program holds the main-instance lock; false after timeoutMs.
    bool WaitMainAppExit(uint32_t timeoutMs);
    bool DownloadPackage();
    bool VerifyChecksum();
    bool InstallAtomic();
    // Opens the install folder for the install to come; elevated, a folder others
    // can change is refused (fkFolderUnsafe) before anything is downloaded.
    bool OpenInstallFolder();
    // Removes the unpacked new program and puts back the backup that InstallAtomic
    // made; a backup left by an earlier run is never put over the program. True
    // only when the old program was put back; a backup that could not be put back
    // (fkRestoreFailed), or an install that had none (fkNoBackup), is reported. After
    // an install that replaced nothing the program is as it was: only the unpacked
    // file and this install's backup go, and nothing is reported.
    bool Rollback();
    // Starts the main program in its folder with the arguments of executeParam
    // (SplitCommandLine); the backup is removed once it has started.
    bool LaunchMainApp(const QString& executeParam);
    // Removes the backup once the new program has started.
    void RemoveBackup();
    void RequestAbort() { fAbort = true; }
    // How long InstallAtomic waits for another install into the folder (tests shorten it).
    void SetInstallLockWaitMs(int ms) { fInstallLockWaitMs = ms; }

    // 0 when the file does not exist; 0xFFFFFFFF when it carries no version record;
    // otherwise (major << 16) | minor. The file is only read, never run.
    static uint32_t GetLocalVersionNum(const QString& exePath);
    // "major.minor": 131077 reads "2.5".
    static QString FormatVersionNum(uint32_t v);
    // Removes the download folders in folder that this user's earlier runs left
    // and no running engine holds, unchanged for a minute; folders of others and
    // links are left alone.
    static void RemoveStaleTempFolders(const QString& folder);
    // The last path segment of the address before any "?"; "Korvane_new.zip" when
    // that is empty, "." or "..".
    static QString FileNameFromURL(const QString& url);

    void DoStatus(TUpdaterStatus status);
    void DoError(const TUpdaterFailure& failure);

  private:
    std::optional<QString> ManifestURL();
    bool HttpReceiveData(int64_t contentLength, int64_t readCount);
    bool HttpWait(bool stopOnAbort);
    bool CheckNewProgram(const TZipEntry& entry, const QByteArray& content);
    int Step(TInstallStep step);
    uint32_t TrustedProgramVersion();
    bool TempFolderIntact();
    bool ExtractNewProgram(const char* newName);
    bool WriteNewProgram(const QByteArray& content, const char* newName, int& error);
    int BackupCurrentProgram();
    int CopyFile(const char* from, const char* to);
    int TakeInstallLock(int waitMs);
    bool LockInstallFolder();
    void UnlockInstallFolder();
    bool NewProgramIntact() const;

    QString fInstallPath;
    QString fTempPath;
    TVersionManifest fManifest;
    QString fDownloadedFile;
    bool fAbort = false;
    bool fBackupMade = false;  // by this engine's install: the one Rollback may restore
    bool fReplaced = false;    // this engine's install put the new program in place
    bool fElevated = false;
    int fInstallLockWaitMs = kInstallLockWaitMs;
    int fInstallLock = -1;  // the install folder's lock file, held while an install runs
    // The unpacked new program as written, open until it replaces the program.
    TOwnedFd fNewProgram;
    int fTempLock = -1;    // the download folder, locked while the engine lives
    int fInstallDir = -1;  // the install folder, once an install opened it
    int fPackage = -1;     // the package as written, read again for its digest and entries
    std::unique_ptr<THttpClient> fHttp;
};

}  // namespace korvane
