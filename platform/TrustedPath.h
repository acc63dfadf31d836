#pragma once
// Reaching a file or folder so that no one but root (or this process's own user)
// can change what is reached, between the check and the use or at any step of
// the way.
//
// The path is walked from "/" one name at a time, each name opened beneath the
// folder already checked, never following a link by the kernel: a folder must
// belong to root or to us and be writable by no one else (a sticky folder such
// as /tmp excepted, where others cannot replace what is ours); a link is
// followed only when it belongs to root or to us, since its folder has passed
// that check. What is reached is checked on its own descriptor, and used
// through that descriptor only.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace korvane {

// The folder at path opened (O_RDONLY | O_DIRECTORY) when it and every folder
// and link on the way pass, and no one else can write in it, sticky or not; -1
// otherwise (errno tells why, EPERM when a check
// failed). The caller closes the descriptor.
int OpenTrustedFolder(const QString& path);

// The whole content of the regular file at path when the way to it passes and
// the file itself belongs to root or to us, is writable by no one else and
// holds at most maxBytes; nothing otherwise. A FIFO or device in its place is
// refused without waiting on it.
std::optional<QByteArray> ReadTrustedFile(const QString& path, int64_t maxBytes);

// The same, telling a file that passed every check but could not be read whole
// (larger than maxBytes, or a read failed) from one that is not there or fails a check.
struct TTrustedFileRead {
    bool Checked = false;             // the file is there and passed every check
    std::optional<QByteArray> Bytes;  // its whole content, when Checked and read
};
TTrustedFileRead ReadCheckedFile(const QString& path, int64_t maxBytes);

}  // namespace korvane
