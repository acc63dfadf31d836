#pragma once
// What the main program left for the updater in the user's settings: its folder,
// its command-line arguments (as one text, JoinCommandLine) and the interface language.
// An elevated updater (AppProcesses().Privilege()) takes no folder from the user's
// file: it updates the program beside itself; the arguments only go back to the
// program restarted as the user. Root finds the user's file from the password entry
// (never from its environment), reads it only through one descriptor of the user's
// own regular file (TSettingsFileCopy), and not at all when the user is unknown.

#include <QString>
#include <functional>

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
    // Runs read on the values this process may read: the user's own file as it is;
    // run as root for a user, a copy of that user's file; none otherwise.
    void WithReadable(const std::function<void(const TSettingsStore&)>& read) const;
    QString ReadStr(const QString& key, const QString& name) const;
    void WriteStr(const QString& key, const QString& name, const QString& value);
    int ReadInt(const QString& key, const QString& name) const;

    TSettingsStore fReg;
    QString fFileName;  // empty: the user's file
};

// The real folder of the running executable (links resolved), with a trailing "/".
QString OwnExecutableFolder();

}  // namespace korvane
