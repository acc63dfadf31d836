#include "updater/UnitUpdaterCore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/FileVersion.h"
#include "platform/NamedMutex.h"
#include "platform/OwnedFd.h"
#include "platform/Process.h"
#include "platform/TrustedPath.h"
#include "platform/UpdateManifest.h"
#include "platform/Zip.h"

namespace korvane {

namespace {

constexpr int kConnectTimeoutMs = 15000;
constexpr int kResponseTimeoutMs = 30000;
constexpr int kProbeIntervalMs = 500;
constexpr size_t kCopyBlock = 1024 * 1024;

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

QString SystemMessage(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The names of the install folder's files.
constexpr char kProgramFile[] = "Korvane";
constexpr char kBackupFile[] = "Korvane.bak";
constexpr char kNewFile[] = "Korvane.new";
constexpr char kLockFile[] = ".Korvane.lock";
constexpr int kLockProbeMs = 50;

bool ExistsIn(int folder, const char* name) {
    struct stat st {};
    return fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A private folder of this run in the temporary folder: no other user can plant
// links in it or swap the package between its check and its use. It stays locked
// (lockFd) for as long as this run needs it.
QString MakePrivateFolder(int& lockFd) {
    QByteArray pattern = Native(QDir::tempPath() + u'/' + kTempFolderPrefix + "XXXXXX");
    if (!mkdtemp(pattern.data())) return {};
    lockFd = open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (lockFd >= 0) flock(lockFd, LOCK_EX);
    return QFile::decodeName(pattern) + u'/';
}

// A run locks its folder just after making it; a folder younger than this may be
// one that is not locked yet, and is left alone.
constexpr time_t kStaleAfterSeconds = 60;

// A folder one of our runs made and left long ago: our own, private, a folder and
// not a link, unchanged for a minute.
bool IsOldOwnTempFolder(const QByteArray& path) {
    struct stat st {};
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 07777) == 0700 && time(nullptr) - st.st_mtime >= kStaleAfterSeconds;
}

// Elevated, only a folder that no one but root can change, nor the way to it.
int OpenFolder(const QString& path, bool elevated) {
    return elevated ? OpenTrustedFolder(path)
                    : open(Native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether a running engine holds the folder; a folder that cannot be opened counts as held.
bool IsInUse(const QByteArray& path) {
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return true;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return !free;
}

// The name of an archive entry without any folder part written with "\" or ":".
QString EntryFileName(const QString& entryName) {
    const qsizetype cut = std::max(entryName.lastIndexOf(u'\\'), entryName.lastIndexOf(u':'));
    return entryName.mid(cut + 1);
}

// 0, or the error of the read.
int HashDescriptor(int fd, QCryptographicHash& hash) {
    if (fd < 0) return EBADF;
    if (lseek(fd, 0, SEEK_SET) != 0) return errno;
    std::vector<char> block(kCopyBlock);
    for (;;) {
        const ssize_t n = read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        hash.addData(QByteArrayView(block.data(), n));
    }
}

std::optional<TVersionManifest> ReadManifest(const QJsonObject& json) {
    TVersionManifest m;
    const auto version = ManifestString(json, "version");
    const auto versionNum = ManifestUInt32(json, "version_num");
    const auto url = ManifestString(json, "url");
    const auto sha = ManifestString(json, "sha256");
    const auto size = ManifestSize(json, "size_bytes");
    const auto date = ManifestString(json, "release_date");
    const auto notesEn = ManifestString(json, "notes_en");
    const auto notesAz = ManifestString(json, "notes_az");
    if (!version || !versionNum || !url || !sha || !size || !date || !notesEn || !notesAz)
        return std::nullopt;
    return TVersionManifest{*version, *versionNum, *url, *sha, *size, *date, *notesEn, *notesAz};
}

TUpdaterFailure Failure(TUpdaterFailureKind kind, int64_t a = 0, int64_t b = 0,
                        const QString& detail = {}) {
    return TUpdaterFailure{kind, a, b, detail, {}, {}};
}

TUpdaterFailure HttpFailure(TUpdaterFailureKind kind, const THttpResult& r) {
    return Failure(kind, static_cast<int64_t>(r.Failure), r.FailureValue, r.Error);
}

QString ArchiveFailureText(int64_t failure) {
    switch (static_cast<TZipFailure>(failure)) {
        case TZipFailure::zfCannotOpen:
            return QStringLiteral("cannot open the package");
        case TZipFailure::zfNotZip:
            return QStringLiteral("the package is not a ZIP archive");
        case TZipFailure::zfDamaged:
            return QStringLiteral("the package is damaged");
        case TZipFailure::zfTooLarge:
            return QStringLiteral("entry too large");
        case TZipFailure::zfTooManyEntries:
            return QStringLiteral("the package has too many entries");
    }
    return {};
}

QString VersionOrNone(int64_t v) {
    return v < 0 ? QStringLiteral("(none)")
                 : TUpdaterEngine::FormatVersionNum(static_cast<uint32_t>(v));
}

QString OrElse(const QString& detail, const QString& fallback) {
    return detail.isEmpty() ? fallback : detail;
}

QString HttpText(const TUpdaterFailure& f) {
    return OrElse(f.Detail,
                  HttpFailureText(static_cast<THttpFailure>(f.A), static_cast<long>(f.B)));
}

}  // namespace

QString StatusText(TUpdaterStatus status) {
    switch (status) {
        case TUpdaterStatus::usFetching:
            return QStringLiteral("Fetching manifest...");
        case TUpdaterStatus::usDownloading:
            return QStringLiteral("Downloading...");
        case TUpdaterStatus::usVerifying:
            return QStringLiteral("Verifying...");
        case TUpdaterStatus::usInstalling:
            return QStringLiteral("Installing...");
        case TUpdaterStatus::usAborted:
            return QStringLiteral("Aborted by user");
    }
    return {};
}

QString FailureText(const TUpdaterFailure& f) {
    using K = TUpdaterFailureKind;
    const QString error = SystemMessage(static_cast<int>(f.A));
    switch (f.Kind) {
        case K::fkNetwork:
            return QStringLiteral("Network: ") + HttpText(f);
        case K::fkHttpStatus:
            return QStringLiteral("HTTP %1: %2")
                .arg(f.A)
                .arg(OrElse(f.Detail, HttpReasonPhrase(f.A)));
        case K::fkInvalidManifest:
            return QStringLiteral("Invalid JSON manifest");
        case K::fkManifestFields:
            return QStringLiteral("Manifest missing required fields");
        case K::fkSystemSettings:
            return QStringLiteral("Cannot read the system-wide settings in %1")
                .arg(QString::fromLatin1(kSystemSettingsFile));
        case K::fkNoTempFolder:
            return QStringLiteral("Download: cannot create the temporary folder");
        case K::fkTempReplaced:
            return QStringLiteral("Download: the temporary folder was replaced");
        case K::fkDownloadSystem:
            return QStringLiteral("Download: ") + error;
        case K::fkDownloadTooLarge:
            return QStringLiteral("Download: package too large");
        case K::fkDownloadNetwork:
            return QStringLiteral("Download: ") + HttpText(f);
        case K::fkDownloadStatus:
            return QStringLiteral("Download HTTP %1").arg(f.A);
        case K::fkHashRead:
            return QStringLiteral("Hash: ") + error;
        case K::fkChecksum:
            return QStringLiteral("Checksum mismatch\r\nExpected: %1\r\nGot:      %2")
                .arg(f.Expected, f.Got);
        case K::fkNotFound:
            return QStringLiteral("Korvane not found inside the downloaded package");
        case K::fkExtractArchive:
            return QStringLiteral("Extract: ") + OrElse(f.Detail, ArchiveFailureText(f.A));
        case K::fkExtractTooLarge:
            return QStringLiteral("Extract: entry too large");
        case K::fkExtractSystem:
            return QStringLiteral("Extract: ") + error;
        case K::fkNotRegular:
            return QStringLiteral("Extract: Korvane is not a regular file in the package");
        case K::fkEmptyProgram:
            return QStringLiteral("Extract: Korvane is empty in the package");
        case K::fkWrongVersion:
            return QStringLiteral("Extract: Korvane in the package is version %1, not %2")
                .arg(VersionOrNone(f.A), VersionOrNone(f.B));
        case K::fkBackup:
            return QStringLiteral("Cannot backup current exe (err %1)").arg(f.A);
        case K::fkInstall:
            return QStringLiteral("Cannot install new exe (err %1)").arg(f.A);
        case K::fkFolderUnsafe:
            return QStringLiteral("Install folder %1 can be changed by other users").arg(f.Detail);
        case K::fkFolderOpen:
            return QStringLiteral("Cannot open the install folder %1: %2").arg(f.Detail, error);
        case K::fkLaunch:
            return QStringLiteral("CreateProcess err %1").arg(f.A);
        case K::fkInstallBusy:
            return QStringLiteral("another update is being installed into this folder");
        case K::fkRestoreFailed:
            return QStringLiteral("Cannot restore the previous exe (err %1)").arg(f.A);
        case K::fkNoBackup:
            return QStringLiteral("no previous exe to restore");
        case K::fkHelperEnded:
            return QStringLiteral("the install helper ended before the update was done");
    }
    return {};
}

TUpdaterEngine::TUpdaterEngine(const QString& installPath, TEngineRights rights)
    : fInstallPath(installPath.endsWith(u'/') ? installPath : installPath + u'/'),
      fElevated(rights == TEngineRights::erAdministrator),
      fHttp(std::make_unique<THttpClient>(QStringLiteral("KorvaneUpdater/1.0"), kConnectTimeoutMs,
                                          kResponseTimeoutMs)) {
    RemoveStaleTempFolders(QDir::tempPath());
    fTempPath = MakePrivateFolder(fTempLock);
    if (fElevated) fHttp->SetLoopbackHttpAllowed(false);
}

TUpdaterEngine::~TUpdaterEngine() {
    if (!fTempPath.isEmpty()) QDir(fTempPath).removeRecursively();
    if (fTempLock >= 0) close(fTempLock);
    UnlockInstallFolder();
    if (fInstallDir >= 0) close(fInstallDir);
    if (fPackage >= 0) close(fPackage);
}

void TUpdaterEngine::RemoveStaleTempFolders(const QString& folder) {
    DIR* dir = opendir(Native(folder).constData());
    if (!dir) return;
    QStringList stale;
    const QByteArray prefix = Native(kTempFolderPrefix);
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) continue;
        const QByteArray path = Native(folder) + '/' + name;
        if (IsOldOwnTempFolder(path) && !IsInUse(path)) stale << QFile::decodeName(path);
    }
    closedir(dir);
    for (const QString& path : stale) QDir(path).removeRecursively();
}

// The folder is used by its name for the package; the name must still lead to
// the folder this run made and locked.
bool TUpdaterEngine::TempFolderIntact() {
    struct stat locked {};
    struct stat named {};
    if (fTempLock >= 0 && fstat(fTempLock, &locked) == 0 &&
        lstat(Native(fTempPath).constData(), &named) == 0 && SameFile(locked, named))
        return true;
    DoError(Failure(TUpdaterFailureKind::fkTempReplaced));
    return false;
}

void TUpdaterEngine::DoStatus(TUpdaterStatus status) {
    if (OnStatusCode) OnStatusCode(status);
    if (OnStatus) OnStatus(*this, StatusText(status));
}

void TUpdaterEngine::DoError(const TUpdaterFailure& failure) {
    if (OnFailure) OnFailure(failure);
    if (OnError) OnError(*this, FailureText(failure));
}

bool TUpdaterEngine::FetchManifest() {
    DoStatus(TUpdaterStatus::usFetching);
    const std::optional<QString> url = ManifestURL();
    if (!url) {
        DoError(Failure(TUpdaterFailureKind::fkSystemSettings));
        return false;
    }
    QByteArray body;
    fHttp->SetSchemes(THttpSchemes::hsHttpsOnly);
    fHttp->SetTotalTimeoutMs(fHttp->ResponseTimeoutMs());
    fHttp->OnWait = [this] { return HttpWait(true); };
    const THttpResult r = fHttp->Get(*url, body, kMaxManifestBytes);
    fHttp->OnWait = nullptr;
    fHttp->SetTotalTimeoutMs(0);
    if (fAbort) {
        DoStatus(TUpdaterStatus::usAborted);
        return false;
    }
    if (r.TooLarge) {
        DoError(Failure(TUpdaterFailureKind::fkInvalidManifest));
        return false;
    }
    if (!r.Completed) {
        DoError(HttpFailure(TUpdaterFailureKind::fkNetwork, r));
        return false;
    }
    if (r.StatusCode != 200) {
        DoError(Failure(TUpdaterFailureKind::fkHttpStatus, r.StatusCode, 0, r.StatusText));
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const std::optional<TVersionManifest> manifest =
        doc.isObject() ? ReadManifest(doc.object()) : std::nullopt;
    if (!manifest) {
        DoError(Failure(TUpdaterFailureKind::fkInvalidManifest));
        return false;
    }
    fManifest = *manifest;
    if (fManifest.URL.isEmpty() || fManifest.SHA256.isEmpty() || fManifest.VersionNum == 0) {
        DoError(Failure(TUpdaterFailureKind::fkManifestFields));
        return false;
    }
    return true;
}

// With administrator rights, the server and the proxy of both requests come from
// the system file alone (pkexec leaves no proxy of the caller's environment, and
// none would be taken from it). Nothing when that file could not be read: no other
// server is asked in place of the administrator's.
std::optional<QString> TUpdaterEngine::ManifestURL() {
    if (!fElevated) return UpdateManifestURL();
    const std::optional<TSystemUpdateSettings> system = TrustedSystemUpdateSettings();
    if (!system) return std::nullopt;
    fHttp->SetProxy(system->Proxy);
    return SystemUpdateManifestURL(*system);
}

bool TUpdaterEngine::NeedsUpdate(uint32_t& currentVer) {
    currentVer =
        fElevated ? TrustedProgramVersion() : GetLocalVersionNum(fInstallPath + kMainProgramName);
    return fManifest.VersionNum > currentVer;
}

// With administrator rights the program is read only from a folder no one else can
// change, through its descriptor, and only when it is a plain file: nothing put in
// its place holds the reader. 0 (no program) otherwise; the install then says why.
uint32_t TUpdaterEngine::TrustedProgramVersion() {
    const TOwnedFd dir(OpenTrustedFolder(fInstallPath));
    if (!dir.Valid()) return 0;
    const TOwnedFd program(
        openat(dir.Get(), kProgramFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!program.Valid() || fstat(program.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const std::optional<QByteArray> bytes = ReadToEnd(program.Get(), kMaxPackageBytes);
    const std::optional<TFileVersion> v = bytes ? FindFileVersionRecord(*bytes) : std::nullopt;
    if (!v) return bytes ? 0xFFFFFFFFu : 0;
    return (static_cast<uint32_t>(v->Major) << 16) | v->Minor;
}

bool TUpdaterEngine::WaitMainAppExit(uint32_t timeoutMs) {
    return WaitForMainProgramExit(timeoutMs);
}

bool WaitForMainProgramExit(uint32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (!NamedMutex::Exists(kMainInstanceMutex)) return true;
        QThread::msleep(kProbeIntervalMs);
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (elapsed.count() > static_cast<int64_t>(timeoutMs)) return false;
    }
}

QString TUpdaterEngine::FileNameFromURL(const QString& url) {
    const qsizetype query = url.indexOf(u'?');
    const QString path = query < 0 ? url : url.left(query);
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u"..") return QStringLiteral("Korvane_new.zip");
    return name;
}

bool TUpdaterEngine::HttpWait(bool stopOnAbort) {
    if (OnWaiting) OnWaiting(*this);
    return !(stopOnAbort && fAbort);
}

bool TUpdaterEngine::HttpReceiveData(int64_t contentLength, int64_t readCount) {
    const bool goOn = !fAbort;
    if (OnProgress) OnProgress(*this, readCount, contentLength);
    return goOn;
}

bool TUpdaterEngine::DownloadPackage() {
    DoStatus(TUpdaterStatus::usDownloading);
    if (fTempPath.isEmpty()) {
        DoError(Failure(TUpdaterFailureKind::fkNoTempFolder));
        return false;
    }
    if (!TempFolderIntact()) return false;
    const QString name = FileNameFromURL(fManifest.URL);
    fDownloadedFile = fTempPath + name;
    const QByteArray nativeName = Native(name);
    if (fPackage >= 0) close(fPackage);
    fPackage = -1;
    if (unlinkat(fTempLock, nativeName.constData(), 0) != 0 && errno != ENOENT) {
        DoError(Failure(TUpdaterFailureKind::fkDownloadSystem, errno));
        return false;
    }
    // Kept open: the digest and the entries are read from the very file written.
    TOwnedFd file(openat(fTempLock, nativeName.constData(),
                         O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid()) {
        DoError(Failure(TUpdaterFailureKind::fkDownloadSystem, errno));
        return false;
    }
    fHttp->SetSchemes(THttpSchemes::hsHttpOrHttps);
    fHttp->OnReceiveData = [this](int64_t length, int64_t count) {
        return HttpReceiveData(length, count);
    };
    // An abort ends the download at its next block, or at once while nothing arrives.
    fHttp->OnWait = [this] { return HttpWait(true); };
    const THttpClient::TSink sink = [&file](const char* data, size_t size) {
        return WriteWhole(file.Get(), data, size);
    };
    const THttpResult r = fHttp->Get(fManifest.URL, sink, kMaxPackageBytes);
    fHttp->OnReceiveData = nullptr;
    fHttp->OnWait = nullptr;
    if (fAbort) {
        DoStatus(TUpdaterStatus::usAborted);
        return false;
    }
    if (r.TooLarge) {
        DoError(Failure(TUpdaterFailureKind::fkDownloadTooLarge));
        return false;
    }
    if (!r.Completed) {
        DoError(HttpFailure(TUpdaterFailureKind::fkDownloadNetwork, r));
        return false;
    }
    if (r.StatusCode != 200) {
        DoError(Failure(TUpdaterFailureKind::fkDownloadStatus, r.StatusCode));
        return false;
    }
    fPackage = file.Release();
    return true;
}

bool TUpdaterEngine::VerifyChecksum() {
    DoStatus(TUpdaterStatus::usVerifying);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int error = HashDescriptor(fPackage, hash);
    if (error != 0) {
        DoError(Failure(TUpdaterFailureKind::fkHashRead, error));
        return false;
    }
    const QString got = QString::fromLatin1(hash.result().toHex());
    if (got == fManifest.SHA256.toLower()) return true;
    TUpdaterFailure mismatch = Failure(TUpdaterFailureKind::fkChecksum);
    mismatch.Expected = fManifest.SHA256;
    mismatch.Got = got;
    DoError(mismatch);
    return false;
}

int TUpdaterEngine::Step(TInstallStep step) {
    return OnFileOperation ? OnFileOperation(step) : 0;
}

// Writes the whole new program beside the old one with the old one's mode, and syncs
// it, so that the rename that installs it never exposes a partial file.
bool TUpdaterEngine::WriteNewProgram(const QByteArray& content, const char* newName, int& error) {
    struct stat exe {};
    const bool hasExe =
        fstatat(fInstallDir, kProgramFile, &exe, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(exe.st_mode);
    const mode_t mode = hasExe ? (exe.st_mode & 07777) : 0755;
    int err = Step(TInstallStep::isRemoveNew);
    if (err == 0 && unlinkat(fInstallDir, newName, 0) != 0 && errno != ENOENT) err = errno;
    if (err == 0) err = Step(TInstallStep::isCreateNew);
    TOwnedFd fd(err == 0 ? openat(fInstallDir, newName,
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)
                               : -1);
    if (err == 0 && !fd.Valid()) err = errno;
    if (err == 0) err = Step(TInstallStep::isWriteNew);
    if (err == 0 && !WriteWhole(fd.Get(), content.constData(), static_cast<size_t>(content.size())))
        err = errno ? errno : EIO;
    if (err == 0 && fchmod(fd.Get(), mode) != 0) err = errno;
    // An elevated updater keeps the program owned by whoever owned it.
    if (err == 0 && hasExe && geteuid() == 0 && fchown(fd.Get(), exe.st_uid, exe.st_gid) != 0)
        err = errno;
    if (err == 0) err = Step(TInstallStep::isSyncNew);
    if (err == 0 && fsync(fd.Get()) != 0) err = errno;
    // Held open up to the rename: while it is, no other file can be given its inode.
    fNewProgram.Reset(err == 0 ? fd.Release() : -1);
    error = err;
    return err == 0;
}

// The name about to be renamed over the program still holds the file this
// engine wrote and synced, not one put there since: compared with the written
// file's own descriptor, still open.
bool TUpdaterEngine::NewProgramIntact() const {
    struct stat written {};
    struct stat named {};
    return fNewProgram.Valid() && fstat(fNewProgram.Get(), &written) == 0 &&
           fstatat(fInstallDir, kNewFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(named.st_mode) && SameFile(named, written);
}

// The first entry named like the program, whatever folder its name gives with "\"
// or ":", is written as the new program and nowhere else.
bool TUpdaterEngine::ExtractNewProgram(const char* newName) {
    QByteArray content;
    try {
        const TZipReader zip(fPackage);
        const std::vector<TZipEntry>& entries = zip.Entries();
        const auto entry = std::find_if(entries.begin(), entries.end(), [](const TZipEntry& e) {
            return EntryFileName(e.Name).compare(kMainProgramName, Qt::CaseInsensitive) == 0;
        });
        if (entry == entries.end()) {
            DoError(Failure(TUpdaterFailureKind::fkNotFound));
            return false;
        }
        content = zip.Read(entry->Index, kMaxPackageBytes);
        if (!CheckNewProgram(*entry, content)) return false;
    } catch (const EZip& e) {
        DoError(e.Failure() == TZipFailure::zfTooLarge
                    ? Failure(TUpdaterFailureKind::fkExtractTooLarge)
                    : Failure(TUpdaterFailureKind::fkExtractArchive,
                              static_cast<int64_t>(e.Failure()), 0, QString::fromUtf8(e.what())));
        return false;
    } catch (const std::bad_alloc&) {
        DoError(Failure(TUpdaterFailureKind::fkExtractSystem, ENOMEM));
        return false;
    }
    int error = 0;
    if (!WriteNewProgram(content, newName, error)) {
        DoError(Failure(TUpdaterFailureKind::fkExtractSystem, error));
        return false;
    }
    return true;
}

// A program that cannot start, or is not the announced version, would never be
// offered a repair: it is refused before anything is replaced.
bool TUpdaterEngine::CheckNewProgram(const TZipEntry& entry, const QByteArray& content) {
    const uint32_t type = entry.UnixMode & S_IFMT;
    if (type != 0 && type != S_IFREG) {
        DoError(Failure(TUpdaterFailureKind::fkNotRegular));
        return false;
    }
    if (content.isEmpty()) {
        DoError(Failure(TUpdaterFailureKind::fkEmptyProgram));
        return false;
    }
    const std::optional<TFileVersion> v = FindFileVersionRecord(content);
    const int64_t found = v ? int64_t{(static_cast<uint32_t>(v->Major) << 16) | v->Minor} : -1;
    if (found == int64_t{fManifest.VersionNum}) return true;
    DoError(Failure(TUpdaterFailureKind::fkWrongVersion, found, fManifest.VersionNum));
    return false;
}

int TUpdaterEngine::CopyFile(const char* from, const char* to) {
    const TOwnedFd in(openat(fInstallDir, from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!in.Valid()) return errno;
    struct stat st {};
    if (fstat(in.Get(), &st) != 0) return errno;
    const TOwnedFd out(openat(fInstallDir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              st.st_mode & 07777));
    if (!out.Valid()) return errno;
    std::vector<char> buffer(kCopyBlock);
    for (;;) {
        const ssize_t n = read(in.Get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        if (!WriteWhole(out.Get(), buffer.data(), static_cast<size_t>(n)))
            return errno ? errno : EIO;
    }
    return fsync(out.Get()) == 0 ? 0 : errno;
}

// The backup is a second name of the current program (a copy where links fail), so
// the program itself never moves away.
int TUpdaterEngine::BackupCurrentProgram() {
    if (ExistsIn(fInstallDir, kBackupFile)) {
        if (const int err = Step(TInstallStep::isRemoveBackup)) return err;
        if (unlinkat(fInstallDir, kBackupFile, 0) != 0) return errno;
    }
    if (!ExistsIn(fInstallDir, kProgramFile)) return 0;
    int err = Step(TInstallStep::isLinkBackup);
    if (err == 0 && linkat(fInstallDir, kProgramFile, fInstallDir, kBackupFile, 0) == 0) return 0;
    err = Step(TInstallStep::isCopyBackup);
    return err != 0 ? err : CopyFile(kProgramFile, kBackupFile);
}

// Every file operation of an install goes through this one descriptor of the
// folder, so that no folder above it is looked up again between them. Elevated,
// the folder is used only when no one but root can change it or the way to it.
bool TUpdaterEngine::OpenInstallFolder() {
    if (fInstallDir >= 0) return true;
    fInstallDir = OpenFolder(fInstallPath, fElevated);
    if (fInstallDir >= 0) return true;
    if (fElevated && errno == EPERM)
        DoError(Failure(TUpdaterFailureKind::fkFolderUnsafe, 0, 0, fInstallPath));
    else
        DoError(Failure(TUpdaterFailureKind::fkFolderOpen, errno, 0, fInstallPath));
    return false;
}

// The lock file is opened through the folder's descriptor and never followed; once
// locked, its name must still lead to it, since the run before may have removed it
// (UnlockInstallFolder) while this one waited on it. 0, EBUSY after waitMs, or the
// system error code.
int TUpdaterEngine::TakeInstallLock(int waitMs) {
    if (fInstallLock >= 0) return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // Only read, never written. Elevated, no one else may open it to hold the
        // lock; in a folder that planners share, each of them may.
        TOwnedFd lock(openat(fInstallDir, kLockFile,
                             O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                             fElevated ? 0600 : 0644));
        struct stat held {};
        struct stat named {};
        if (!lock.Valid() || fstat(lock.Get(), &held) != 0) return errno;
        if (!S_ISREG(held.st_mode)) return EINVAL;
        // Ours alone: elevated, root's with no one else's rights (as this run makes
        // it); a user's in her folder, her own. Another's is not taken, or waited on.
        if (held.st_uid != geteuid() || (fElevated && (held.st_mode & 07777) != 0600))
            return EPERM;
        if (flock(lock.Get(), LOCK_EX | LOCK_NB) == 0) {
            if (fstatat(fInstallDir, kLockFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                SameFile(held, named)) {
                fInstallLock = lock.Release();
                return 0;
            }
            continue;  // removed by the run before: lock the file that took its name
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (std::chrono::steady_clock::now() >= deadline) return EBUSY;
        if (OnWaiting) OnWaiting(*this);
        QThread::msleep(kLockProbeMs);
    }
}

bool TUpdaterEngine::LockInstallFolder() {
    const int err = TakeInstallLock(fInstallLockWaitMs);
    if (err == EBUSY)
        DoError(Failure(TUpdaterFailureKind::fkInstallBusy));
    else if (err == EPERM)
        DoError(Failure(TUpdaterFailureKind::fkFolderUnsafe, 0, 0, fInstallPath));
    else if (err != 0)
        DoError(Failure(TUpdaterFailureKind::fkInstall, err));
    return err == 0;
}

// Removed while still held, so that no one takes the file this run is done with.
void TUpdaterEngine::UnlockInstallFolder() {
    if (fInstallLock < 0) return;
    unlinkat(fInstallDir, kLockFile, 0);
    close(fInstallLock);
    fInstallLock = -1;
}

bool TUpdaterEngine::InstallAtomic() {
    DoStatus(TUpdaterStatus::usInstalling);
    if (!OpenInstallFolder()) return false;
    if (!LockInstallFolder()) return false;
    fBackupMade = false;
    fReplaced = false;
    if (!ExtractNewProgram(kNewFile)) return false;
    if (const int err = BackupCurrentProgram()) {
        DoError(Failure(TUpdaterFailureKind::fkBackup, err));
        return false;
    }
    fBackupMade = ExistsIn(fInstallDir, kBackupFile);
    int err = Step(TInstallStep::isReplace);
    if (err == 0 && !NewProgramIntact()) err = ESTALE;
    if (err == 0 && renameat(fInstallDir, kNewFile, fInstallDir, kProgramFile) != 0) err = errno;
    fNewProgram.Reset();
    if (err != 0) {
        DoError(Failure(TUpdaterFailureKind::fkInstall, err));
        return false;
    }
    fReplaced = true;
    // Durability only: the rename has happened either way.
    if (Step(TInstallStep::isSyncFolder) == 0) fsync(fInstallDir);
    return true;
}

bool TUpdaterEngine::Rollback() {
    // Without the lock another run's files are not ours to touch.
    if (fInstallDir < 0 || fInstallLock < 0) return false;
    if (ExistsIn(fInstallDir, kNewFile) && Step(TInstallStep::isRemoveNew) == 0)
        unlinkat(fInstallDir, kNewFile, 0);
    const bool replaced = fReplaced;
    fReplaced = false;
    if (!replaced) {
        // The program never moved: the backup this install made is a second name
        // (or a copy) of it, and is only removed; nothing needs putting back.
        if (fBackupMade && ExistsIn(fInstallDir, kBackupFile) &&
            Step(TInstallStep::isRemoveBackup) == 0)
            unlinkat(fInstallDir, kBackupFile, 0);
        fBackupMade = false;
        UnlockInstallFolder();
        return false;
    }
    if (!fBackupMade) {
        DoError(Failure(TUpdaterFailureKind::fkNoBackup));
        UnlockInstallFolder();
        return false;
    }
    // Over the program in one step: there is never a moment without one.
    int err = Step(TInstallStep::isRestore);
    if (err == 0 && renameat(fInstallDir, kBackupFile, fInstallDir, kProgramFile) != 0) err = errno;
    if (err != 0) {
        DoError(Failure(TUpdaterFailureKind::fkRestoreFailed, err));
        return false;  // the lock stays: the backup is still there to be put back
    }
    fBackupMade = false;
    UnlockInstallFolder();
    return true;
}

int StartMainProgram(const QString& installFolder, const QString& executeParam) {
    return AppProcesses().StartDetached(installFolder + kMainProgramName,
                                        SplitCommandLine(executeParam), installFolder);
}

bool TUpdaterEngine::LaunchMainApp(const QString& executeParam) {
    const int err = StartMainProgram(fInstallPath, executeParam);
    if (err != 0) {
        DoError(Failure(TUpdaterFailureKind::fkLaunch, err));
        return false;
    }
    RemoveBackup();
    return true;
}

// Under the folder's lock only: a backup of another run's install in progress is
// that run's. Not worth a box when the folder or its lock cannot be had: the backup
// only stays.
void TUpdaterEngine::RemoveBackup() {
    if (fInstallDir < 0) fInstallDir = OpenFolder(fInstallPath, fElevated);
    if (fInstallDir < 0 || TakeInstallLock(0) != 0) return;
    if (ExistsIn(fInstallDir, kBackupFile)) unlinkat(fInstallDir, kBackupFile, 0);
    fBackupMade = false;
    fReplaced = false;
    UnlockInstallFolder();
}

uint32_t TUpdaterEngine::GetLocalVersionNum(const QString& exePath) {
    if (!QFileInfo::exists(exePath)) return 0;
    const std::optional<TFileVersion> v = ReadFileVersion(exePath);
    if (!v) return 0xFFFFFFFFu;
    return (static_cast<uint32_t>(v->Major) << 16) | v->Minor;
}

QString TUpdaterEngine::FormatVersionNum(uint32_t v) {
    return QStringLiteral("%1.%2").arg(v >> 16).arg(v & 0xFFFFu);
}

}  // namespace korvane
