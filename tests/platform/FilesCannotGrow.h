#pragma once
// While it lives, no file of this process grows past one byte (RLIMIT_FSIZE):
// writing a text into any file fails as it would on a full disk, in memory too.
// Nothing may be written to a file meanwhile but what the test means to fail.

#include <signal.h>
#include <sys/resource.h>

namespace korvane::test {

class TFilesCannotGrow {
  public:
    TFilesCannotGrow() {
        getrlimit(RLIMIT_FSIZE, &fBefore);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &fSignalBefore);
        rlimit tiny = fBefore;
        tiny.rlim_cur = 1;
        fActive = setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~TFilesCannotGrow() {
        setrlimit(RLIMIT_FSIZE, &fBefore);
        sigaction(SIGXFSZ, &fSignalBefore, nullptr);
    }
    TFilesCannotGrow(const TFilesCannotGrow&) = delete;
    TFilesCannotGrow& operator=(const TFilesCannotGrow&) = delete;

    bool Active() const { return fActive; }

  private:
    rlimit fBefore{};
    struct sigaction fSignalBefore {};
    bool fActive = false;
};

}  // namespace korvane::test
