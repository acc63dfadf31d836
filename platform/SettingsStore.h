#pragma once
// The per-user settings file shared by Korvane and its updater: an INI file
// (Tolvern/Korvane.ini under $XDG_CONFIG_HOME, default ~/.config) with one group
// per section holding integer and string values.
//
// Nothing stays open between calls: every access opens the file, reads or writes
// one value (or one section) and syncs, so two running programs see each other's
// changes. A value that is missing, of the other type or unparsable reads as
// "nothing" and the caller applies its default; settings never stop a program.
//
// Every write holds a lock file, and it is released only once the file's
// modification time lies in the past. QSettings keeps a per-process copy of the
// file that it trusts while size and modification time are unchanged; without
// the wait, a write by another program within the same clock tick (and of the
// same size) would go unseen, and its values would be lost at our next write.

#include <QString>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QSettings;

namespace korvane {

// One value of a section that is written as a whole.
struct TSettingsValue {
    QString Name;
    std::variant<int, QString> Value;
};

class TSettingsStore {
public:
    // The current user's file, looked up again at every access.
    TSettingsStore() = default;
    // A fixed file, for tools and tests.
    explicit TSettingsStore(QString fileName);

    // $XDG_CONFIG_HOME/Tolvern/Korvane.ini (default ~/.config/Tolvern/Korvane.ini).
    static QString UserFileName();
    QString FileName() const;

    std::optional<int> ReadInt(const QString& section, const QString& name) const;
    std::optional<QString> ReadString(const QString& section, const QString& name) const;
    bool SectionExists(const QString& section) const;

    // Writers return false when the file could not be written.
    bool WriteInt(const QString& section, const QString& name, int value);
    bool WriteString(const QString& section, const QString& name, const QString& value);
    bool RemoveSection(const QString& section);
    // Drops the section with all its values and writes the given ones in one sync,
    // so that a reader never sees half of the old and half of the new section.
    // No values leave no section.
    bool ReplaceSection(const QString& section, const std::vector<TSettingsValue>& values);

    // Runs a read-modify-write of the file while holding the lock that every
    // writer of the file honours; nested calls run inside the outer lock. A lock
    // that cannot be had within a few seconds (a hung holder) does not block the
    // action: losing one concurrent update is better than a program that stops
    // responding.
    void RunLocked(const std::function<void()>& action);

private:
    bool WriteLocked(const std::function<void(QSettings&)>& change);

    QString FFileName;  // empty: the user's file
    int FLockDepth = 0;
};

}  // namespace korvane
