#include "platform/OwnedFd.h"

#include <unistd.h>

#include <cerrno>

namespace korvane {

void TOwnedFd::Reset(int fd) {
    if (fFd >= 0) close(fFd);
    fFd = fd;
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
