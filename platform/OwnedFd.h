#pragma once
// A descriptor with one owner, closed once when the owner goes, and reading a
// whole file through a descriptor already checked, so that what is read is
// what was checked; writing a whole block through one. A stream handed over by
// another process, used so that no call on it ever waits.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <optional>

namespace korvane {

class TOwnedFd {
  public:
    explicit TOwnedFd(int fd = -1) : fFd(fd) {}
    ~TOwnedFd() { Reset(); }
    TOwnedFd(const TOwnedFd&) = delete;
    TOwnedFd& operator=(const TOwnedFd&) = delete;
    int Get() const { return fFd; }
    bool Valid() const { return fFd >= 0; }
    // Closes the descriptor held and holds fd in its place.
    void Reset(int fd = -1);
    // The descriptor, no longer closed here.
    int Release() {
        const int fd = fFd;
        fFd = -1;
        return fd;
    }

  private:
    int fFd;
};

// A pipe, terminal or local socket that another process handed over, read or
// written without ever waiting, whatever that process (which shares its open file
// description) does with its flags or its socket options. A pipe or terminal is
// opened again through /proc/self/fd, which gives a description of our own with
// O_NONBLOCK set, and only in a direction the handed one allowed; a socket, which
// cannot be opened again, is used with MSG_DONTWAIT on every call. Any other kind
// of file is refused (Valid() false), as is a reopened one that is not the same.
class TPrivateStream {
  public:
    enum class TDirection { sdRead, sdWrite };
    TPrivateStream(int handed, TDirection direction);
    bool Valid() const { return fFd.Valid(); }
    // For poll only.
    int Get() const { return fFd.Get(); }
    // As read(2) and write(2), but -1 with EAGAIN where those would wait; a write
    // raises no SIGPIPE.
    ssize_t Read(char* data, size_t size) const;
    ssize_t Write(const char* data, size_t size) const;

  private:
    TOwnedFd fFd;
    bool fSocket = false;
};

// All that fd still gives until its end, when that is at most maxBytes; nothing
// when a read fails or more comes (a file that grows while it is read).
std::optional<QByteArray> ReadToEnd(int fd, int64_t maxBytes);

// Writes all size bytes of data to fd, however many calls that takes; false (errno
// set where the system set it) when a write fails or takes nothing.
bool WriteWhole(int fd, const char* data, size_t size);

}  // namespace korvane
