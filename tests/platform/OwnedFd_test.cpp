#include "platform/OwnedFd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace korvane {
namespace {

bool IsOpen(int fd) {
    return fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// A pipe whose writing end has given content and is closed: the reader sees the
// content and then its end.
int PipeGiving(const std::string& content) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const bool written =
        write(fds[1], content.data(), content.size()) == static_cast<ssize_t>(content.size());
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
    EXPECT_FALSE(ReadToEnd(over.Get(), 39999));

    const TOwnedFd empty(PipeGiving(""));
    ASSERT_TRUE(empty.Valid());
    EXPECT_EQ(ReadToEnd(empty.Get(), 0), QByteArray());
}

TEST(OwnedFdTest, AReadThatFailsGivesNothing) {
    const TOwnedFd writeOnly(open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writeOnly.Valid());
    EXPECT_FALSE(ReadToEnd(writeOnly.Get(), 100));
}

}  // namespace
}  // namespace korvane
