#include "platform/NamedMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <thread>


namespace korvane {

namespace {

const QString kLocalPrefix = QStringLiteral("Local\\");

// The part of a name that can stand in a file name: "Local\" dropped, anything
// but letters, digits, '.', '-' and '_' replaced, so a name never reaches
// another folder.
QString LockBaseName(const QString& name) {
    QString base = name.startsWith(kLocalPrefix) ? name.mid(kLocalPrefix.size()) : name;
    for (QChar& c : base) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'_';
        if (!plain) c = u'_';
    }
    if (base.isEmpty() || base.startsWith(u'.')) base.prepend(u'_');
    return base;
}

bool IsFolderOf(const QByteArray& path, uid_t uid, bool mustBePrivate) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (!mustBePrivate || (st.st_mode & 077) == 0);
}

QString TempLockFolderOf(uid_t uid) {
    return QDir::tempPath() + QStringLiteral("/korvane-locks-%1").arg(uid);
}

// $XDG_RUNTIME_DIR when it is a folder; otherwise our own 0700 folder in the
// temporary folder. Someone else's folder under that name (or a link) is never
// used: the result is then empty and no lock can be taken.
QString LockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
    const QString folder = TempLockFolderOf(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return {};
    return IsFolderOf(path, ::getuid(), true) ? folder : QString();
}

QString LockFileIn(const QString& folder, const QString& name) {
    return folder + u'/' + LockBaseName(name) + ".lock";
}

int OpenLockFile(const QString& name, bool create) {
    const QString folder = LockFolder();
    if (folder.isEmpty()) return -1;
    const QByteArray path = QFile::encodeName(LockFileIn(folder, name));
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    return ::open(path.constData(), flags, 0600);
}

bool TryLock(int fd, int operation) {
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// A probe by Exists() holds the name exclusively for a moment; a shared holder
// starting just then waits that moment out instead of going without its lock.
bool TrySharedLockPatiently(int fd) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (TryLock(fd, LOCK_SH)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

NamedMutex::NamedMutex(const QString& name, TMode mode) : fName(name) {
    const int fd = OpenLockFile(name, true);
    if (fd < 0) return;
    bool locked = false;
    if (TryLock(fd, LOCK_EX)) {
        locked = mode == TMode::mmExclusive || TryLock(fd, LOCK_SH);  // downgrade
    } else {
        fExisted = true;
        locked = mode == TMode::mmShared && TrySharedLockPatiently(fd);
    }
    if (locked) {
        fFd = fd;
    } else {
        ::close(fd);
    }
}

NamedMutex::~NamedMutex() {
    if (fFd >= 0) ::close(fFd);  // closing the last descriptor releases the lock
}

bool NamedMutex::Exists(const QString& name) {
    const int fd = OpenLockFile(name, false);
    if (fd < 0) return false;
    const bool free = TryLock(fd, LOCK_EX);
    ::close(fd);
    return !free;
}

QString NamedMutex::FileIdentity(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return QStringLiteral("%1_%2")
        .arg(static_cast<qulonglong>(st.st_dev), 0, 16)
        .arg(static_cast<qulonglong>(st.st_ino), 0, 16);
}

QString NamedMutex::LockFilePath(const QString& name) {
    const QString folder = LockFolder();
    return folder.isEmpty() ? QString() : LockFileIn(folder, name);
}

}  // namespace korvane
