/*
 * Reads and writes the INI settings file through a fresh QSettings on every call, so each access
 * sees the file as it is on disk. Reads turn the stored variant into an int or a string, or into
 * nothing. Each write becomes an operation that Apply runs inside RunLocked. With the lock, the
 * kept operations and then the new one go into one QSettings sync. Without it, the operation is
 * queued in FPending until a later lock or FlushPendingWrites. A locked update holds the lock
 * until the file's modification time lies a margin in the past.
 */
#include "platform/SettingsStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>

#include <algorithm>
#include <limits>
#include <utility>


namespace korvane {

namespace {

// "section/name" is how QSettings addresses a value inside a group, so a section is one INI group.
QString Key(const QString& section, const QString& name) { return section + '/' + name; }

// Only these four type ids count as integers; bool, double and the rest are rejected by both
// converters.
bool IsIntegerType(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

// The file holds text; values written by this process may still be cached with
// their original type, so both forms are accepted.
std::optional<int> ToInt(const QVariant& v) {
    // Text from the file is parsed in base 10: "42" gives 42, "4x" or an empty text gives nothing.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const int value = v.toString().toInt(&ok, 10);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    // A cached 64-bit value outside int range, such as 3000000000, gives nothing rather than a
    // truncated int.
    if (IsIntegerType(v)) {
        bool ok = false;
        const qlonglong value = v.toLongLong(&ok);
        if (ok && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max())
            return static_cast<int>(value);
    }
    return std::nullopt;
}

// Lists (unquoted commas), byte arrays and other variants are not strings.
std::optional<QString> ToString(const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return v.toString();
    // An int written by WriteInt and still cached with its type reads back as its decimal text, as
    // it would from the file.
    if (IsIntegerType(v)) return v.toString();
    return std::nullopt;
}

// File times advance in clock ticks of a few milliseconds; once the real time is
// this far past the file's time, a later write gets a different time.
constexpr int kTimestampMarginMs = 20;

void WaitUntilModificationTimeIsPast(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists()) return;
    // How long ago the file was last modified; negative when its time lies ahead of the clock.
    const qint64 pastMs =
        QDateTime::currentMSecsSinceEpoch() - info.lastModified().toMSecsSinceEpoch();
    // A time in the future (a skewed clock) is not waited for beyond the margin.
    const qint64 waitMs = std::min<qint64>(kTimestampMarginMs - pastMs, kTimestampMarginMs);
    if (waitMs > 0) QThread::msleep(static_cast<unsigned long>(waitMs));
}

}  // namespace

TSettingsStore::TSettingsStore(QString fileName) : FFileName(std::move(fileName)) {}

QString TSettingsStore::UserFileName() {
    return UserFileNameIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TSettingsStore::UserFileNameIn(const QString& configFolder) {
    return configFolder + QStringLiteral("/Tolvern/Korvane.ini");
}

QString TSettingsStore::FileName() const {
    return FFileName.isEmpty() ? UserFileName() : FFileName;
}

std::optional<int> TSettingsStore::ReadInt(const QString& section, const QString& name) const {
    const QSettings settings(FileName(), QSettings::IniFormat);
    return ToInt(settings.value(Key(section, name)));
}

std::optional<QString> TSettingsStore::ReadString(const QString& section,
                                                  const QString& name) const {
    const QSettings settings(FileName(), QSettings::IniFormat);
    return ToString(settings.value(Key(section, name)));
}

std::optional<std::vector<std::optional<QString>>> TSettingsStore::ReadStrings(
    const QString& section, const std::vector<QString>& names) const {
    const QSettings settings(FileName(), QSettings::IniFormat);
    // Only an access error gives nothing at all; a readable file gives one entry per name, in
    // order, empty where that value is absent or unusable.
    if (settings.status() == QSettings::AccessError) return std::nullopt;
    std::vector<std::optional<QString>> values;
    for (const QString& name : names)
        values.push_back(ToString(settings.value(Key(section, name))));
    return values;
}

bool TSettingsStore::SectionExists(const QString& section) const {
    const QSettings settings(FileName(), QSettings::IniFormat);
    // Only top-level groups count, so a key outside any group never makes a section.
    return settings.childGroups().contains(section);
}

std::optional<int> TSettingsEdit::ReadInt(const QString& section, const QString& name) const {
    return ToInt(FSettings.value(Key(section, name)));
}

std::optional<QString> TSettingsEdit::ReadString(const QString& section,
                                                 const QString& name) const {
    return ToString(FSettings.value(Key(section, name)));
}

void TSettingsEdit::Write(const QString& section, const QString& name,
                          const std::variant<int, QString>& value) {
    // std::visit hands setValue the int or QString itself, so the cache keeps a typed value that
    // ToInt and ToString both accept.
    std::visit([&](const auto& v) { FSettings.setValue(Key(section, name), v); }, value);
}

void TSettingsEdit::RemoveValue(const QString& section, const QString& name) {
    FSettings.remove(Key(section, name));
}

void TSettingsEdit::RemoveSection(const QString& section) { FSettings.remove(section); }

void TSettingsEdit::ReplaceSection(const QString& section,
                                   const std::vector<TSettingsValue>& values) {
    // The removal and the writes reach the file in the caller's single sync, never one without the
    // other.
    RemoveSection(section);
    for (const TSettingsValue& v : values) Write(section, v.Name, v.Value);
}

// The operations own copies of their values: one may be kept for a later write.
bool TSettingsStore::WriteInt(const QString& section, const QString& name, int value) {
    return Apply([section, name, value](TSettingsEdit& edit) { edit.Write(section, name, value); });
}

bool TSettingsStore::WriteString(const QString& section, const QString& name,
                                 const QString& value) {
    return Apply([section, name, value](TSettingsEdit& edit) { edit.Write(section, name, value); });
}

bool TSettingsStore::RemoveValue(const QString& section, const QString& name) {
    return Apply([section, name](TSettingsEdit& edit) { edit.RemoveValue(section, name); });
}

bool TSettingsStore::RemoveSection(const QString& section) { return ReplaceSection(section, {}); }

bool TSettingsStore::ReplaceSection(const QString& section,
                                    const std::vector<TSettingsValue>& values) {
    // A kept write may still make the section; its removal must be kept as well.
    if (values.empty() && FPending.empty() && !SectionExists(section)) return true;
    return Apply([section, values](TSettingsEdit& edit) { edit.ReplaceSection(section, values); });
}

bool TSettingsStore::Apply(TSettingsOperation operation) {
    bool ok = false;
    RunLocked([&] {
        // Set by RunLocked when the lock was missed; the operation is kept and Apply returns
        // false, though it may still be written later.
        if (FLockMissed) {
            FPending.push_back(std::move(operation));
            if (FOnWriteDeferred) FOnWriteDeferred();
            return;
        }
        ok = ApplyWithPending(&operation);
    });
    return ok;
}

bool TSettingsStore::ApplyWithPending(const TSettingsOperation* operation) {
    QSettings settings(FileName(), QSettings::IniFormat);
    TSettingsEdit edit(settings);
    // Kept operations run first, in the order asked, so a newer write of the same key wins.
    for (const TSettingsOperation& pending : FPending) pending(edit);
    if (operation) (*operation)(edit);
    settings.sync();
    const bool ok = settings.status() == QSettings::NoError;
    // On a failed sync the kept operations stay for the next try; the new operation is not added
    // to them.
    if (ok) FPending.clear();
    return ok;
}

bool TSettingsStore::FlushPendingWrites(int waitMs) {
    // Nothing kept: returns at once without taking the lock.
    if (FPending.empty()) return true;
    const int usualWaitMs = FLockWaitMs;
    FLockWaitMs = waitMs;
    // An empty action is enough, since RunLocked applies the kept operations itself once it has
    // the lock; the usual wait is restored afterwards.
    RunLocked([] {});
    FLockWaitMs = usualWaitMs;
    return FPending.empty();
}

bool TSettingsStore::RunLocked(const std::function<void()>& action) {
    // A nested call runs under the outer lock and reports the outer call's outcome.
    if (FLockDepth > 0) {
        action();
        return !FLockMissed;
    }
    // QSettings takes "<file>.lock" itself while it syncs; ours must differ.
    const QString fileName = FileName();
    // The folder is created first so the lock file can be made for a settings file that does not
    // exist yet.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QLockFile lock(fileName + QStringLiteral(".edit-lock"));
    // Long enough for another copy to finish its own short update, short enough
    // that a stuck holder does not freeze the window that waits.
    const bool locked = lock.tryLock(FLockWaitMs);
    // Depth and missed state are set before the action runs so nested calls see them; the guard
    // undoes both on any exit.
    ++FLockDepth;
    FLockMissed = !locked;
    struct TDepthGuard {
        int& Depth;
        bool& Missed;
        ~TDepthGuard() {
            --Depth;
            Missed = false;
        }
    } guard{FLockDepth, FLockMissed};
    // Kept operations go in before the action, so the action's own writes land on top of them.
    if (locked && !FPending.empty()) ApplyWithPending(nullptr);
    action();
    // The lock is released only when the QLockFile is destroyed on return, so this wait happens
    // while it is still held.
    if (locked) WaitUntilModificationTimeIsPast(fileName);
    return locked;
}

}  // namespace korvane
