/*
 * Keeps the updater's settings in a TSettingsStore, under the sections "Update" and "Interface".
 * Each getter turns a missing value into a default: an empty string, or 0 for integers.
 * GetInstallPath and GetLanguageIndex then correct what was read before returning it. Setters
 * write the value unchanged.
 */
#include "updater/UnitUpdaterRegistry.h"

#include "platform/Process.h"

namespace korvane {

namespace {

const QString kKeyUpdate = QStringLiteral("Update");
const QString kKeyInterface = QStringLiteral("Interface");

// Takes the path by value so it can append in place: "/opt/k" becomes "/opt/k/", while "/opt/k/"
// is returned as it is.
QString WithTrailingSlash(QString path) {
    if (!path.endsWith(u'/')) path += u'/';
    return path;
}

}  // namespace

TKorvaneUpdaterRegistry::TKorvaneUpdaterRegistry(const QString& fileName) : fReg(fileName) {}

QString TKorvaneUpdaterRegistry::ReadStr(const QString& key, const QString& name) const {
    return fReg.ReadString(key, name).value_or(QString());
}

void TKorvaneUpdaterRegistry::WriteStr(const QString& key, const QString& name,
                                       const QString& value) {
    fReg.WriteString(key, name, value);
}

int TKorvaneUpdaterRegistry::ReadInt(const QString& key, const QString& name) const {
    return fReg.ReadInt(key, name).value_or(0);
}

QString TKorvaneUpdaterRegistry::GetInstallPath() const {
    const QString stored = ReadStr(kKeyUpdate, QStringLiteral("InstallPath"));
    // A stored empty string counts as missing. The OwnExecutableFolder result is returned as it
    // comes and is not passed through WithTrailingSlash.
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
    // A missing value reads as 0 through ReadInt, and stored values such as -1 or 5 also give 0,
    // so callers get only 0 to 3.
    return value >= 0 && value <= 3 ? value : 0;
}

}  // namespace korvane
