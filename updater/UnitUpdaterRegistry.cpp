#include "updater/UnitUpdaterRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "platform/Process.h"

namespace korvane {

namespace {

const QString kKeyUpdate = QStringLiteral("Update");
const QString kKeyInterface = QStringLiteral("Interface");

QString WithTrailingSlash(QString path) {
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

}  // namespace

QString OwnExecutableFolder() {
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return WithTrailingSlash(QFileInfo(exe).path());
}

TKorvaneUpdaterRegistry::TKorvaneUpdaterRegistry(const QString& fileName) : fReg(fileName) {}

// Root reads the user's file only as the user could: a file of the user's own, not a
// link that leads root to a file the user may not read.
bool TKorvaneUpdaterRegistry::MayRead() const {
    switch (AppProcesses().Privilege()) {
        case TPrivilege::prUser:
            return true;
        case TPrivilege::prElevated:
            return false;
        case TPrivilege::prElevatedForUser:
            break;
    }
    struct stat st {};
    return lstat(QFile::encodeName(fReg.FileName()).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == InvokingUserId().value_or(getuid());
}

QString TKorvaneUpdaterRegistry::ReadStr(const QString& key, const QString& name) const {
    if (!MayRead()) return {};
    return fReg.ReadString(key, name).value_or(QString());
}

void TKorvaneUpdaterRegistry::WriteStr(const QString& key, const QString& name,
                                       const QString& value) {
    fReg.WriteString(key, name, value);
}

int TKorvaneUpdaterRegistry::ReadInt(const QString& key, const QString& name) const {
    if (!MayRead()) return 0;
    return fReg.ReadInt(key, name).value_or(0);
}

QString TKorvaneUpdaterRegistry::GetInstallPath() const {
    // Elevated, the user's file must not choose where root writes a program.
    if (AppProcesses().Privilege() != TPrivilege::prUser) return OwnExecutableFolder();
    const QString stored = ReadStr(kKeyUpdate, QStringLiteral("InstallPath"));
    return stored.isEmpty() ? OwnExecutableFolder() : WithTrailingSlash(stored);
}

void TKorvaneUpdaterRegistry::SetInstallPath(const QString& value) {
    WriteStr(kKeyUpdate, QStringLiteral("InstallPath"), value);
}

QString TKorvaneUpdaterRegistry::GetExecuteParam() const {
    return ReadStr(kKeyUpdate, QStringLiteral("ExecuteParam"));
}

void TKorvaneUpdaterRegistry::SetExecuteParam(const QString& value) {
    WriteStr(kKeyUpdate, QStringLiteral("ExecuteParam"), value);
}

int TKorvaneUpdaterRegistry::GetLanguageIndex() const {
    const int value = ReadInt(kKeyInterface, QStringLiteral("LanguageIndex"));
    return value >= 0 && value <= 3 ? value : 0;
}

}  // namespace korvane
