#pragma once
// What the main program left for the updater in the user's settings: its folder,
// its command-line arguments (as one text, JoinCommandLine) and the interface language.
// The updater runs as the user who started it, and only as that user: these are read
// by that user's own process from that user's own file.

#include <QString>

#include "platform/SettingsStore.h"

namespace korvane {

class TKorvaneUpdaterRegistry {
  public:
    // The current user's settings file.
    TKorvaneUpdaterRegistry() = default;
    // A fixed settings file, for tests.
    explicit TKorvaneUpdaterRegistry(const QString& fileName);

    // Always with a trailing "/"; the updater's own folder when missing or empty.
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
    QString ReadStr(const QString& key, const QString& name) const;
    void WriteStr(const QString& key, const QString& name, const QString& value);
    int ReadInt(const QString& key, const QString& name) const;

    TSettingsStore fReg;
};

}  // namespace korvane
