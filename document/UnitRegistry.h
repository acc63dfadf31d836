#pragma once
// The main program's user settings and its list of recently used project files,
// kept in the per-user settings file that the updater reads as well.

#include "platform/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace korvane {

inline const QString kSectionInterface = QStringLiteral("Interface");
inline const QString kSectionReopenList = QStringLiteral("ReopenList");
inline const QString kSectionUpdate = QStringLiteral("Update");

inline const QString kValueLanguageIndex = QStringLiteral("LanguageIndex");
inline const QString kValueDesignerGridStepMm = QStringLiteral("DesignerGridStepMm");
inline const QString kValueSkinName = QStringLiteral("SkinName");
inline const QString kValueCount = QStringLiteral("Count");
inline const QString kValueInstallPath = QStringLiteral("InstallPath");
inline const QString kValueExecuteParam = QStringLiteral("ExecuteParam");

inline constexpr int kDefaultDesignerGridStepMm = 10;
inline const QString kDefaultSkinName = QStringLiteral("Office2019Colorful");
inline constexpr int kMaxRecentFiles = 10;
inline constexpr int kCloseLockWaitMs = 1000;

class TKorvaneRegistry {
public:
    // The current user's settings file.
    TKorvaneRegistry() = default;
    // A fixed settings file, for tools and tests.
    explicit TKorvaneRegistry(const QString& fileName);

    // 0 when missing or unreadable; not clamped to the known languages.
    int LanguageIndex() const;
    void SetLanguageIndex(int value);
    // 10 when missing, unreadable, 0 or negative; written unchanged.
    int DesignerGridStepMm() const;
    void SetDesignerGridStepMm(int value);
    // "Office2019Colorful" when missing, unreadable or empty.
    QString SkinName() const;
    void SetSkinName(const QString& value);

    // Newest first; at most 10 entries are read, a missing entry reads as empty.
    QStringList ReopenList() const;
    // Replaces the whole section; an empty list leaves no section at all.
    void SetReopenList(const QStringList& files);
    // Puts a file at the top of the recent list; a blank name changes nothing.
    void AddRecentFile(const QString& fileName);

    // Deletes a whole section with its values.
    void DeleteKey(const QString& key);

    // 0 / empty when the value is missing or unreadable.
    int ReadIntValue(const QString& section, const QString& name) const;
    QString ReadStrValue(const QString& section, const QString& name) const;
    void WriteIntValue(const QString& section, const QString& name, int value);
    void WriteStrValue(const QString& section, const QString& name, const QString& value);

    // Told, with the text to show, when a write is kept in memory because another
    // program holds the settings file; the next write stores it.
    void SetOnWriteDeferred(std::function<void(const QString&)> handler);
    bool HasPendingWrites() const { return Reg.HasPendingWrites(); }
    // For a program that closes: one more try, of at most a second, to store the
    // writes still kept.
    bool FlushPendingWrites() { return Reg.FlushPendingWrites(kCloseLockWaitMs); }
    // For tests: how long a write waits for the settings file's lock.
    void SetLockWaitMs(int ms) { Reg.SetLockWaitMs(ms); }

private:
    TSettingsStore Reg;
};

// The one settings store of the process, created on first use so that units
// reading settings while they initialise always find it.
TKorvaneRegistry& AppRegistry();

}  // namespace korvane
