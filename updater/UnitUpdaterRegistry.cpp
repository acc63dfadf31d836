#include "updater/UnitUpdaterRegistry.h"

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

TKorvaneUpdaterRegistry::TKorvaneUpdaterRegistry(const QString& fileName)
    : fReg(fileName), fFileName(fileName) {}

void TKorvaneUpdaterRegistry::WithReadable(
    const std::function<void(const TSettingsStore&)>& read) const {
    switch (AppProcesses().Privilege()) {
        case TPrivilege::prUser:
            read(fReg);
            return;
        case TPrivilege::prElevated:
            return;
        case TPrivilege::prElevatedForUser:
            break;
    }
    const std::optional<TUserAccount> user = AppProcesses().InvokingUser();
    if (!user) return;
    const QString file =
        fFileName.isEmpty() ? TSettingsStore::UserFileNameIn(user->ConfigFolder()) : fFileName;
    if (const std::unique_ptr<TSettingsFileCopy> copy = TSettingsFileCopy::Take(file, user->Uid))
        read(copy->Store());
}

QString TKorvaneUpdaterRegistry::ReadStr(const QString& key, const QString& name) const {
    QString value;
    WithReadable([&](const TSettingsStore& store) {
        value = store.ReadString(key, name).value_or(QString());
    });
    return value;
}

void TKorvaneUpdaterRegistry::WriteStr(const QString& key, const QString& name,
                                       const QString& value) {
    fReg.WriteString(key, name, value);
}

int TKorvaneUpdaterRegistry::ReadInt(const QString& key, const QString& name) const {
    int value = 0;
    WithReadable([&](const TSettingsStore& store) { value = store.ReadInt(key, name).value_or(0); });
    return value;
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
