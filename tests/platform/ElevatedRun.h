#pragma once
// Runs one of the programs as pkexec leaves it: as root (the tests' user) with
// PKEXEC_UID naming another user, so that it knows itself elevated.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace korvane::test {

struct TProgramRun {
    int ExitCode = -1;
    bool Crashed = false;
    QByteArray StandardError;
};

// The uid pkexec would name for the user "nobody"; 0 when there is none.
inline uid_t NobodysUid() {
    const passwd* nobody = getpwnam("nobody");
    return nobody ? nobody->pw_uid : 0;
}

// Qt tells on standard error every folder it looks into for plugins.
inline TProgramRun RunElevated(const QString& program, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PKEXEC_UID", QString::number(NobodysUid()));
    env.insert("QT_DEBUG_PLUGINS", "1");
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    TProgramRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end";
        return run;
    }
    run.Crashed = process.exitStatus() == QProcess::CrashExit;
    run.ExitCode = process.exitCode();
    run.StandardError = process.readAllStandardError();
    return run;
}

// The runs need root, as under pkexec, and a user to run for.
class ElevatedRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0 || NobodysUid() == 0) GTEST_SKIP() << "needs root and a user nobody";
    }
};

}  // namespace korvane::test
