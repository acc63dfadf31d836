#pragma once
// Runs tests/platform/http_test_server.py on 127.0.0.1 for one test: it serves the
// files of a folder and a few misbehaving answers (see the script), and notes the
// path of every request. The server ends with the object, by itself after its
// lifetime, or when the test process goes away (its standard input closes).
//
// Its address is plain http to a loopback host, which HTTPS-only requests accept
// only in tests: the server turns that switch on.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Http.h"

namespace korvane::test {

class TTestHttpServer {
  public:
    // root: the folder behind /files/; cert and key make it an HTTPS server.
    explicit TTestHttpServer(const QString& root, const QString& cert = {}, const QString& key = {},
                             int lifetimeSeconds = 120) {
        std::vector<std::string> args{
            "/usr/bin/python3",
            KORVANE_SOURCE_DIR "/tests/platform/http_test_server.py",
            "--root",
            QFile::encodeName(root).toStdString(),
            "--lifetime",
            std::to_string(lifetimeSeconds),
            "--log",
            QFile::encodeName(fLogDir.filePath("requests.log")).toStdString()};
        if (!cert.isEmpty()) {
            args.insert(args.end(), {"--cert", QFile::encodeName(cert).toStdString(), "--key",
                                     QFile::encodeName(key).toStdString()});
        }
        fHttps = !cert.isEmpty();
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("TTestHttpServer: pipe");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        fPid = fork();
        if (fPid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        fStdin = in[1];
        FILE* reader = fdopen(out[0], "r");
        char line[64] = {};
        if (!reader || !fgets(line, sizeof line, reader) || sscanf(line, "PORT %d", &fPort) != 1)
            throw std::runtime_error("TTestHttpServer: the server did not start");
        fclose(reader);
        AllowLoopbackHttpForTests(true);
    }
    ~TTestHttpServer() {
        close(fStdin);
        kill(fPid, SIGTERM);
        waitpid(fPid, nullptr, 0);
    }
    TTestHttpServer(const TTestHttpServer&) = delete;
    TTestHttpServer& operator=(const TTestHttpServer&) = delete;

    int Port() const { return fPort; }
    // "http://127.0.0.1:<port>" (https for a TLS server) + path.
    QString URL(const QString& path = {}) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(fHttps ? "https" : "http").arg(fPort) + path;
    }

    // The paths requested so far, in order.
    QStringList Requests() const {
        QFile log(fLogDir.filePath("requests.log"));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

  private:
    QTemporaryDir fLogDir;
    pid_t fPid = -1;
    int fStdin = -1;
    int fPort = 0;
    bool fHttps = false;
};

}  // namespace korvane::test
