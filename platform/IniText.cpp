#include "platform/IniText.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>

#include "platform/OwnedFd.h"
#include "platform/SettingsStore.h"

namespace korvane {

namespace {

// The settings store keeps what it read of a file by its name, and trusts it while
// size and modification time are unchanged. The copies here all have names of the
// form /proc/self/fd/<n>, and the numbers come back: each copy gets a modification
// time no copy before it had.
bool StampAsNew(int fd) {
    static std::atomic<long> copies{0};
    const timespec stamp{++copies, 0};
    const timespec times[2] = {stamp, stamp};
    return futimens(fd, times) == 0;
}

}  // namespace

// One reader for every INI text: a second parser would, sooner or later, read some
// line differently from the settings store, and the two programs would then ask
// different servers.
std::optional<std::vector<std::optional<QString>>> IniStrings(const QByteArray& text,
                                                              const QString& section,
                                                              const std::vector<QString>& keys) {
    const TOwnedFd copy(memfd_create("korvane-ini", MFD_CLOEXEC));
    if (!copy.Valid() ||
        !WriteWhole(copy.Get(), text.constData(), static_cast<size_t>(text.size())) ||
        !StampAsNew(copy.Get()))
        return std::nullopt;
    return TSettingsStore(QStringLiteral("/proc/self/fd/%1").arg(copy.Get()))
        .ReadStrings(section, keys);
}

}  // namespace korvane
