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

// The file as one update finds it while holding the lock: what an operation reads
// here is the file as it is when the operation is applied, not when it was asked.
class TSettingsEdit {
public:
    explicit TSettingsEdit(QSettings& settings) : FSettings(settings) {}

    std::optional<int> ReadInt(const QString& section, const QString& name) const;
    std::optional<QString> ReadString(const QString& section, const QString& name) const;
    void Write(const QString& section, const QString& name, const std::variant<int, QString>& value);
    void RemoveValue(const QString& section, const QString& name);
    void RemoveSection(const QString& section);
    // The section dropped and the values written in its place.
    void ReplaceSection(const QString& section, const std::vector<TSettingsValue>& values);

private:
    QSettings& FSettings;
};

// One change of the file, kept as the change itself so that it can be applied later.
using TSettingsOperation = std::function<void(TSettingsEdit&)>;

class TSettingsStore {
public:
    // The current user's file, looked up again at every access.
    TSettingsStore() = default;
    // A fixed file, for tools and tests.
    explicit TSettingsStore(QString fileName);

    // $XDG_CONFIG_HOME/Tolvern/Korvane.ini (default ~/.config/Tolvern/Korvane.ini).
    static QString UserFileName();
    // The file of that name in a given configuration folder.
    static QString UserFileNameIn(const QString& configFolder);
    QString FileName() const;

    std::optional<int> ReadInt(const QString& section, const QString& name) const;
    std::optional<QString> ReadString(const QString& section, const QString& name) const;
    // Several string values of a section from one reading of the file (each as
    // ReadString gives it); nothing at all when the file is there but could not be
    // read.
    std::optional<std::vector<std::optional<QString>>> ReadStrings(
        const QString& section, const std::vector<QString>& names) const;
    bool SectionExists(const QString& section) const;

    // Writers return false when the file could not be written. A write that
    // cannot have the lock (see RunLocked) is not written: the operation is kept
    // in memory, OnWriteDeferred is told, and the kept operations are applied in
    // the order they were asked, to the file as it is then, as soon as this store
    // next has the lock.
    bool Apply(TSettingsOperation operation);
    bool WriteInt(const QString& section, const QString& name, int value);
    bool WriteString(const QString& section, const QString& name, const QString& value);
    bool RemoveValue(const QString& section, const QString& name);
    bool RemoveSection(const QString& section);
    // Drops the section with all its values and writes the given ones in one sync,
    // so that a reader never sees half of the old and half of the new section.
    // No values leave no section.
    bool ReplaceSection(const QString& section, const std::vector<TSettingsValue>& values);

    // Runs a read-modify-write of the file while holding the lock that every
    // writer of the file honours; nested calls run inside the outer lock. A lock
    // that cannot be had within LockWaitMs (a hung holder) does not block the
    // action, but the writes inside it are kept back as above, so that the
    // holder's update is not overwritten. Operations kept from before are
    // applied as soon as the lock is had, before the action. False when the lock
    // was not had.
    bool RunLocked(const std::function<void()>& action);

    // Changes kept in memory for want of the lock, not yet in the file.
    bool HasPendingWrites() const { return !FPending.empty(); }
    // One more try to store the kept changes, waiting at most waitMs for the lock
    // (for a program that closes). True when nothing is left kept.
    bool FlushPendingWrites(int waitMs);
    void SetOnWriteDeferred(std::function<void()> handler) { FOnWriteDeferred = std::move(handler); }
    // 5000 ms unless a test sets it.
    int LockWaitMs() const { return FLockWaitMs; }
    void SetLockWaitMs(int ms) { FLockWaitMs = ms; }

private:
    // The kept operations and then operation (when given) in one sync; they stay
    // kept when the sync fails.
    bool ApplyWithPending(const TSettingsOperation* operation);

    QString FFileName;  // empty: the user's file
    int FLockDepth = 0;
    bool FLockMissed = false;
    int FLockWaitMs = 5000;
    std::vector<TSettingsOperation> FPending;
    std::function<void()> FOnWriteDeferred;
};

}  // namespace korvane
