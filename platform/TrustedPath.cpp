#include "platform/TrustedPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <deque>
#include <string>

#include "platform/OwnedFd.h"

namespace korvane {

namespace {

// As many links as the kernel itself follows in one path.
constexpr int kMaxLinks = 40;

bool TrustedOwner(uid_t owner) {
    return owner == 0 || owner == geteuid();
}

bool TrustedFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && TrustedOwner(st.st_uid) &&
           ((st.st_mode & 022) == 0 || (st.st_mode & S_ISVTX) != 0);
}

// What is reached itself: others may write nothing in it, a sticky bit or not (they
// could still add files beside ours).
bool TrustedEndFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && TrustedOwner(st.st_uid) && (st.st_mode & 022) == 0;
}

bool TrustedFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && TrustedOwner(st.st_uid) && (st.st_mode & 022) == 0;
}

// The names of a path; empty names and "." say nothing.
std::deque<std::string> Names(const std::string& path) {
    std::deque<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

int Refuse(int error) {
    errno = error;
    return -1;
}

int OpenCheckedRoot() {
    TOwnedFd root(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!root.Valid() || fstat(root.Get(), &st) != 0) return -1;
    return TrustedFolder(st) ? root.Release() : Refuse(EPERM);
}

std::optional<std::string> LinkTarget(int folder, const std::string& name) {
    std::string target(4096, '\0');
    const ssize_t n = readlinkat(folder, name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    return target;
}

// Opens the last name of path with lastFlags and checks it with lastPasses; every
// folder on the way must be a trusted one.
template <typename TCheck>
int OpenTrusted(const QString& path, int lastFlags, TCheck lastPasses) {
    const std::string native = QFile::encodeName(path).toStdString();
    if (native.empty() || native.front() != '/') return Refuse(EINVAL);
    std::deque<std::string> rest = Names(native);
    TOwnedFd folder(OpenCheckedRoot());
    if (!folder.Valid()) return -1;
    if (rest.empty()) {
        struct stat st {};
        return fstat(folder.Get(), &st) == 0 && lastPasses(st) ? folder.Release() : Refuse(EPERM);
    }
    int links = 0;
    while (!rest.empty()) {
        const std::string name = rest.front();
        rest.pop_front();
        struct stat st {};
        if (fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
        if (S_ISLNK(st.st_mode)) {
            if (!TrustedOwner(st.st_uid)) return Refuse(EPERM);
            if (++links > kMaxLinks) return Refuse(ELOOP);
            const std::optional<std::string> target = LinkTarget(folder.Get(), name);
            if (!target) return Refuse(ELOOP);
            const std::deque<std::string> names = Names(*target);
            rest.insert(rest.begin(), names.begin(), names.end());
            if (target->front() == '/') folder.Reset(OpenCheckedRoot());
            if (!folder.Valid()) return -1;
            if (rest.empty()) rest.push_back(".");  // a link to "/" itself
            continue;
        }
        const bool last = rest.empty();
        // A link swapped in after the look above fails here instead of being followed.
        const int flags = (last ? lastFlags : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC;
        TOwnedFd next(openat(folder.Get(), name.c_str(), flags));
        if (!next.Valid() || fstat(next.Get(), &st) != 0) return -1;
        if (!(last ? lastPasses(st) : TrustedFolder(st))) return Refuse(EPERM);
        folder.Reset(next.Release());
    }
    return folder.Release();
}

}  // namespace

int OpenTrustedFolder(const QString& path) {
    return OpenTrusted(path, O_RDONLY | O_DIRECTORY, TrustedEndFolder);
}

std::optional<QByteArray> ReadTrustedFile(const QString& path, int64_t maxBytes) {
    return ReadCheckedFile(path, maxBytes).Bytes;
}

TTrustedFileRead ReadCheckedFile(const QString& path, int64_t maxBytes) {
    // Non-blocking: a FIFO put in the file's place must not hold the reader.
    const TOwnedFd file(OpenTrusted(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, TrustedFile));
    if (!file.Valid()) return {};
    return {true, ReadToEnd(file.Get(), maxBytes)};
}

}  // namespace korvane
