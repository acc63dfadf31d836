#pragma once
// What the main program left for the updater in the user's settings: its folder,
// its command-line arguments (as one text, JoinCommandLine) and the interface language.
// An elevated updater (AppProcesses().Privilege()) takes no folder from the user's
// file: it updates the program beside itself; the arguments only go back to the
// program restarted as the user. Root reads the user's file only when it is the
// user's own regular file, and not at all when the user is unknown.

#include <QString>

#include "platform/SettingsStore.h"

namespace korvane {

class TKorvaneUpdaterRegistry {
  public:
    // The current user's settings file.
    TKorvaneUpdaterRegistry() = default;
    // A fixed settings file, for tests.
    explicit TKorvaneUpdaterRegistry(const QString& fileName);

    // Always with a trailing "/"; the updater's own folder when missing or empty,
    // and always when elevated.
    QString GetInstallPath() const;
    void SetInstallPath(const QString& value);
    QString GetExecuteParam() const;
    void SetExecuteParam(const QString& value);
    // 0 (English) when missing or outside 0..3.
    int GetLanguageIndex() const;

    QString InstallPath() const { return GetInstallPath(); }
    QString ExecuteParam() const { return GetExecuteParam(); }
    int LanguageIndex() const { return GetLanguageIndex(); }

  private:
    bool MayRead() const;
    QString ReadStr(const QString& key, const QString& name) const;
    void WriteStr(const QString& key, const QString& name, const QString& value);
    int ReadInt(const QString& key, const QString& name) const;

    TSettingsStore fReg;
};

// The real folder of the running executable (links resolved), with a trailing "/".
QString OwnExecutableFolder();

}  // namespace korvane
