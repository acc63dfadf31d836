#pragma once
// The install helper as pkexec runs it, for tests: the test build of
// korvane-install-update copied into the install folder with its system file beside
// it (naming the fixture's server), and a stand-in pkexec first in PATH that behaves
// like Debian's: it refuses an orphaned caller, runs the program alone with an
// environment of its own (no display, no XAUTHORITY, no bus; PKEXEC_UID naming the
// caller), and becomes it. The stand-in notes the helper's process id and arguments.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/SettingsStore.h"
#include "tests/updater/UpdaterFixture.h"

namespace korvane::test {

inline const QString kHelperForTests = QStringLiteral(KORVANE_INSTALL_HELPER_FOR_TESTS);
inline const QString kHelperName = QStringLiteral("korvane-install-update");

class TInstallHelperWorld {
  public:
    TInstallHelperWorld(const QString& installFolder, const QString& serverURL)
        : fInstall(installFolder) {
        fOldPath = qgetenv("PATH");
        QFile::remove(HelperProgram());
        EXPECT_TRUE(QFile::copy(kHelperForTests, HelperProgram()));
        chmod(QFile::encodeName(HelperProgram()).constData(), 0755);
        SetSystemSetting("ServerURL", serverURL);
        SetPkexec(StandIn("\"$1\""));
        qputenv("PATH", QFile::encodeName(fBin.path()) + ":" + fOldPath);
    }
    ~TInstallHelperWorld() { qputenv("PATH", fOldPath); }

    QString HelperProgram() const { return fInstall + "/" + kHelperName; }
    // A value of section [Update] in the helper's system file.
    void SetSystemSetting(const QString& name, const QString& value) const {
        const QString system = fInstall + "/test-system.ini";
        EXPECT_TRUE(TSettingsStore(system).WriteString("Update", name, value));
        chmod(QFile::encodeName(system).constData(), 0644);
    }
    // The stand-in's body after its first line.
    void SetPkexec(const QByteArray& body) const {
        const QString path = fBin.filePath("pkexec");
        WriteAll(path, "#!/bin/sh\n" + body + "\n");
        chmod(QFile::encodeName(path).constData(), 0755);
    }
    // The stand-in runs the helper with its output copied to log as well.
    void CopyHelperOutputTo(const QString& log) const {
        SetPkexec(
            StandIn("/bin/sh -c '\"$0\" | tee \"$1\"' \"$1\" '" + QFile::encodeName(log) + "'"));
    }
    QByteArray HelperPid() const { return FileBytes(fBin.filePath("pkexec.pid")).trimmed(); }
    QByteArray PkexecArguments() const { return FileBytes(fBin.filePath("pkexec.args")); }
    // Whether the helper (the process the stand-in became) has gone, reaped, within ms.
    bool HelperGoneWithin(int ms) const {
        const QByteArray pid = HelperPid();
        return !pid.isEmpty() &&
               QTest::qWaitFor([&] { return !QFileInfo::exists("/proc/" + pid); }, ms);
    }

  private:
    // The stand-in's body, ending in the command it becomes.
    QByteArray StandIn(const QByteArray& command) const {
        return "if [ \"$PPID\" = 1 ]; then\n"
               "  echo 'Refusing to render service to dead parents.' >&2; exit 127\nfi\n"
               "echo $$ > '" +
               Bin("pkexec.pid") +
               "'\n"
               "printf '%s|' \"$@\" > '" +
               Bin("pkexec.args") +
               "'\n"
               "exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin PKEXEC_UID=$(id -u) HOME=/root "
               "USER=root LOGNAME=root SHELL=/bin/sh " +
               command;
    }
    QByteArray Bin(const char* name) const { return QFile::encodeName(fBin.filePath(name)); }

    QString fInstall;
    QTemporaryDir fBin;
    QByteArray fOldPath;
};

}  // namespace korvane::test
