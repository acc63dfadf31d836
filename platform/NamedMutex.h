#pragma once
// Named locks between processes of one user: an flock()ed file per name in
// $XDG_RUNTIME_DIR (else a 0700 per-user folder in the temporary folder), opened
// with O_CLOEXEC | O_NOFOLLOW and never unlinked; the kernel releases the lock
// when the holder ends. "Local\" in front of a name is dropped.

#include <QString>

namespace korvane {

class NamedMutex {
public:
    enum class TMode { mmShared, mmExclusive };

    // Shared: every holder goes on (the main instance marker). Exclusive: fails
    // without waiting when anyone else holds the name, another NamedMutex of
    // this process included; Held() then says false and AlreadyExisted() true.
    NamedMutex(const QString& name, TMode mode);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool Held() const { return fFd >= 0; }
    bool AlreadyExisted() const { return fExisted; }
    QString Name() const { return fName; }

    // True when some process of this user (this one included) holds the name.
    static bool Exists(const QString& name);
    // The lock file of a name.
    static QString LockFilePath(const QString& name);
    // The identity of an existing file (its device and inode, links followed) as a
    // text that can end a name: every hard link of one file gives the same, so a lock
    // named by it guards the file whatever path it is reached by. Empty when there is
    // no such file.
    static QString FileIdentity(const QString& path);

private:
    QString fName;
    int fFd = -1;
    bool fExisted = false;
};

}  // namespace korvane
