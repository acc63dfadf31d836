/*
 * Tests the descriptor helpers. TOwnedFd closes what it holds once, either when destroyed or on
 * Reset, and closes nothing it has released. ReadToEnd reads up to a byte limit and gives nothing
 * when the data goes past the limit or the read fails. TPrivateStream accepts a descriptor only
 * for kinds and directions it allows, and its reads and writes do not wait. IsOpen and PipeGiving
 * supply the descriptors and the checks.
 */
#include "platform/OwnedFd.h"

#include <fcntl.h>
#include <stdlib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace korvane {
namespace {

bool IsOpen(int fd) {
    // errno is read only when fcntl fails; any failure other than EBADF still counts the
    // descriptor as open.
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// A pipe whose writing end has given content and is closed: the reader sees the
// content and then its end.
int PipeGiving(const std::string& content) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const bool written =
        write(fds[1], content.data(), content.size()) == static_cast<ssize_t>(content.size());
    // The write end is closed at once, so a reader sees the end of the data after the content.
    close(fds[1]);
    if (!written) {
        close(fds[0]);
        return -1;
    }
    return fds[0];
}

TEST(OwnedFdTest, ClosesWhatItHoldsOnceAndNothingItReleased) {
    int held = -1;
    int released = -1;
    {
        TOwnedFd first(open("/dev/null", O_RDONLY | O_CLOEXEC));
        held = first.Get();
        ASSERT_TRUE(first.Valid());
        TOwnedFd second(open("/dev/null", O_RDONLY | O_CLOEXEC));
        // Release hands back the number and leaves second empty, so destroying second does not
        // close it.
        released = second.Release();
        EXPECT_FALSE(second.Valid());
    }
    EXPECT_FALSE(IsOpen(held));
    EXPECT_TRUE(IsOpen(released));
    close(released);
}

TEST(OwnedFdTest, ResetClosesTheOldDescriptorAndHoldsTheNew) {
    TOwnedFd fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int old = fd.Get();
    fd.Reset(open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(fd.Valid());
    // The argument to Reset is opened while the old descriptor is still open, so the new one
    // always gets a different number.
    EXPECT_NE(fd.Get(), old);
    EXPECT_FALSE(IsOpen(old));
    fd.Reset();
    EXPECT_FALSE(fd.Valid());
}

TEST(OwnedFdTest, ReadsToTheEndUpToTheLimitAndNotOneByteMore) {
    const std::string content(40000, 'x');  // more than one block
    const TOwnedFd exact(PipeGiving(content));
    ASSERT_TRUE(exact.Valid());
    const std::optional<QByteArray> read = ReadToEnd(exact.Get(), 40000);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toStdString(), content);

    const TOwnedFd over(PipeGiving(content));
    ASSERT_TRUE(over.Valid());
    // Content one byte over the limit gives nothing instead of a shortened result.
    EXPECT_FALSE(ReadToEnd(over.Get(), 39999));

    const TOwnedFd empty(PipeGiving(""));
    ASSERT_TRUE(empty.Valid());
    // An empty stream with a limit of zero gives an empty array, not nothing.
    EXPECT_EQ(ReadToEnd(empty.Get(), 0), QByteArray());
}

TEST(OwnedFdTest, AReadThatFailsGivesNothing) {
    const TOwnedFd writeOnly(open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writeOnly.Valid());
    // Reading a descriptor opened only for writing fails, and that failure gives nothing.
    EXPECT_FALSE(ReadToEnd(writeOnly.Get(), 100));
}

// A stream handed over is used only in a direction its description allowed (so a
// privileged reader never writes where the one who handed it could not), and only
// when it is a pipe, a character device or a local socket.
TEST(PrivateStreamTest, TakesOnlyKindsAndDirectionsItCanUseWithoutWaiting) {
    using D = TPrivateStream::TDirection;
    int fds[2];
    // The pipe is created blocking; the later test expects TPrivateStream still not to wait on
    // such a pipe.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const TOwnedFd readEnd(fds[0]), writeEnd(fds[1]);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const TOwnedFd local(pair[0]), peer(pair[1]);
    const TOwnedFd inet(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    char name[] = "/tmp/korvane-stream-XXXXXX";
    const TOwnedFd file(mkstemp(name));
    // The name is unlinked right away, so the file goes away when its descriptor is closed.
    unlink(name);
    const TOwnedFd nullRead(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const TOwnedFd nullWrite(open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(inet.Valid() && file.Valid() && nullRead.Valid() && nullWrite.Valid());
    const struct {
        const char* Name;
        int Fd;
        D Direction;
        bool Taken;
    } cases[] = {
        {"pipe read end, read", readEnd.Get(), D::sdRead, true},
        {"pipe read end, written", readEnd.Get(), D::sdWrite, false},
        {"pipe write end, written", writeEnd.Get(), D::sdWrite, true},
        {"pipe write end, read", writeEnd.Get(), D::sdRead, false},
        {"read-only device, written", nullRead.Get(), D::sdWrite, false},
        {"write-only device, written", nullWrite.Get(), D::sdWrite, true},
        {"local socket, read", local.Get(), D::sdRead, true},
        {"local socket, written", local.Get(), D::sdWrite, true},
        {"network socket", inet.Get(), D::sdWrite, false},
        {"regular file", file.Get(), D::sdWrite, false},
        {"closed descriptor", 999, D::sdRead, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPrivateStream(c.Fd, c.Direction).Valid(), c.Taken) << c.Name;
}

// Whoever shares the handed description may make it blocking again and fill the
// pipe, or raise a socket's low-water mark: neither a write nor a read waits.
TEST(PrivateStreamTest, NeverWaitsWhateverTheOtherHolderDoes) {
    using D = TPrivateStream::TDirection;
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const TOwnedFd readEnd(fds[0]), writeEnd(fds[1]);
    const TPrivateStream output(writeEnd.Get(), D::sdWrite);
    ASSERT_TRUE(output.Valid());
    // O_NONBLOCK is cleared on the shared description after the stream was accepted, as another
    // holder could do.
    ASSERT_EQ(fcntl(writeEnd.Get(), F_SETFL, fcntl(writeEnd.Get(), F_GETFL) & ~O_NONBLOCK), 0);
    const std::string block(4096, 'x');
    // Writing goes on until the pipe is full and Write no longer reports bytes written.
    while (output.Write(block.data(), block.size()) > 0) {
    }
    // EAGAIN shows the last write returned instead of waiting on the full pipe.
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(output.Write("x", 1), -1);

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const TOwnedFd local(pair[0]), peer(pair[1]);
    const TPrivateStream input(local.Get(), D::sdRead);
    ASSERT_TRUE(input.Valid());
    const int mark = 1000;
    ASSERT_EQ(setsockopt(local.Get(), SOL_SOCKET, SO_RCVLOWAT, &mark, sizeof mark), 0);
    char got[16];
    // With a low-water mark of 1000 and nothing queued, the read fails with EAGAIN instead of
    // waiting.
    EXPECT_EQ(input.Read(got, sizeof got), -1);
    EXPECT_EQ(errno, EAGAIN);
    ASSERT_EQ(write(peer.Get(), "go\n", 3), 3);
    // Once three bytes are queued, the read returns them even though the mark of 1000 is not
    // reached.
    EXPECT_EQ(input.Read(got, sizeof got), 3);
}

}  // namespace
}  // namespace korvane
