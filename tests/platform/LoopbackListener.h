#pragma once
// A TCP port on 127.0.0.1 that the test owns and never answers on: given to a
// program as its X display (DISPLAY=127.0.0.1:<n> is port 6000 + n) or its session
// bus, it tells afterwards whether the program ever connected.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

namespace korvane::test {

// Whether anyone has connected to the listening socket fd since it listens.
inline bool AnyoneConnected(int fd) {
    const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) return false;
    close(client);
    return true;
}

class TLoopbackListener {
  public:
    // The first free port from firstPort on.
    explicit TLoopbackListener(int firstPort) {
        for (int port = firstPort; port < firstPort + 100 && fFd < 0; ++port) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                listen(fd, 8) == 0) {
                fFd = fd;
                fPort = port;
            } else {
                close(fd);
            }
        }
    }
    ~TLoopbackListener() {
        if (fFd >= 0) close(fFd);
    }
    TLoopbackListener(const TLoopbackListener&) = delete;
    TLoopbackListener& operator=(const TLoopbackListener&) = delete;

    bool Valid() const { return fFd >= 0; }
    int Port() const { return fPort; }
    // The X display that this port serves.
    QByteArray Display() const { return "127.0.0.1:" + QByteArray::number(fPort - 6000); }
    QByteArray BusAddress() const { return "tcp:host=127.0.0.1,port=" + QByteArray::number(fPort); }
    // Whether anyone has connected since it listens.
    bool Connected() const { return AnyoneConnected(fFd); }

  private:
    int fFd = -1;
    int fPort = 0;
};

}  // namespace korvane::test
