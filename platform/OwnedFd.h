#pragma once
// A descriptor with one owner, closed once when the owner goes, and reading a
// whole file through a descriptor already checked, so that what is read is
// what was checked; writing a whole block through one.

#include <QByteArray>
#include <cstddef>
#include <cstdint>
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

// All that fd still gives until its end, when that is at most maxBytes; nothing
// when a read fails or more comes (a file that grows while it is read).
std::optional<QByteArray> ReadToEnd(int fd, int64_t maxBytes);

// Writes all size bytes of data to fd, however many calls that takes; false (errno
// set where the system set it) when a write fails or takes nothing.
bool WriteWhole(int fd, const char* data, size_t size);

}  // namespace korvane
