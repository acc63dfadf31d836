#include "platform/OwnedFd.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace korvane {

void TOwnedFd::Reset(int fd) {
    if (fFd >= 0) close(fFd);
    fFd = fd;
}

namespace {

bool AllowsDirection(int handed, TPrivateStream::TDirection direction) {
    const int flags = fcntl(handed, F_GETFL);
    if (flags < 0) return false;
    const int mode = flags & O_ACCMODE;
    return mode == O_RDWR ||
           mode == (direction == TPrivateStream::TDirection::sdRead ? O_RDONLY : O_WRONLY);
}

bool SameObject(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev &&
           (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

}  // namespace

// A name that leads to the file is opened anew, which for a privileged process
// means with its rights, not the handing one's: the direction must be one the
// handed description already had, so that nothing is written that its holder
// could not write. Only pipes and character devices are opened: a regular file may
// lie on a file system whose owner never answers.
TPrivateStream::TPrivateStream(int handed, TDirection direction) {
    struct stat st {};
    if (fstat(handed, &st) != 0 || !AllowsDirection(handed, direction)) return;
    if (S_ISSOCK(st.st_mode)) {
        int family = 0;
        socklen_t length = sizeof family;
        // A local socket only: no lingering close, no data out of band.
        if (getsockopt(handed, SOL_SOCKET, SO_DOMAIN, &family, &length) != 0 || family != AF_UNIX)
            return;
        fFd.Reset(fcntl(handed, F_DUPFD_CLOEXEC, 0));
        fSocket = true;
        return;
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) return;
    const std::string name = "/proc/self/fd/" + std::to_string(handed);
    const int mode = direction == TDirection::sdRead ? O_RDONLY : O_WRONLY;
    TOwnedFd own(open(name.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!own.Valid() || fstat(own.Get(), &opened) != 0 || !SameObject(st, opened)) return;
    fFd.Reset(own.Release());
}

ssize_t TPrivateStream::Read(char* data, size_t size) const {
    if (fSocket) return recv(fFd.Get(), data, size, MSG_DONTWAIT);
    return read(fFd.Get(), data, size);
}

ssize_t TPrivateStream::Write(const char* data, size_t size) const {
    if (fSocket) return send(fFd.Get(), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    return write(fFd.Get(), data, size);
}

std::optional<QByteArray> ReadToEnd(int fd, int64_t maxBytes) {
    QByteArray content;
    char block[16384];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return content;
        if (content.size() + n > maxBytes) return std::nullopt;
        content.append(block, static_cast<qsizetype>(n));
    }
}

bool WriteWhole(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace korvane
