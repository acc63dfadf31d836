#pragma once
// A named lock held by another process, as a second Korvane or a second planner holds it.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include "platform/NamedMutex.h"

namespace korvane::test {

// A child process that holds a name until it is ended (or this object goes).
class ChildHolder {
  public:
    explicit ChildHolder(const QString& name,
                         NamedMutex::TMode mode = NamedMutex::TMode::mmExclusive) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        fPid = ::fork();
        if (fPid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const NamedMutex held(name, mode);
            const char flag = held.Held() ? '1' : '0';
            (void)!::write(ready[1], &flag, 1);
            char ignored;
            (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        fRelease = release[1];
        char flag = '0';
        fHeld = ::read(ready[0], &flag, 1) == 1 && flag == '1';
        ::close(ready[0]);
    }
    ChildHolder(const ChildHolder&) = delete;
    ChildHolder& operator=(const ChildHolder&) = delete;
    ~ChildHolder() { End(); }

    void End() {
        if (fPid <= 0) return;
        ::close(fRelease);
        ::waitpid(fPid, nullptr, 0);
        fPid = -1;
    }
    bool Held() const { return fHeld; }

  private:
    pid_t fPid = -1;
    int fRelease = -1;
    bool fHeld = false;
};

}  // namespace korvane::test
