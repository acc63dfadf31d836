#include "platform/IniText.h"

#include <QDir>
#include <QTemporaryFile>

#include "platform/SettingsStore.h"

namespace korvane {

// One reader for every INI text: a second parser would, sooner or later, read some
// line differently from the settings store, and the two programs would then ask
// different servers. The copy is private (0600, a fresh random name) and goes with
// the call.
std::optional<QString> IniString(const QByteArray& text, const QString& section,
                                 const QString& key) {
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/korvane-ini-XXXXXX"));
    if (!copy.open() || copy.write(text) != text.size() || !copy.flush()) return std::nullopt;
    return TSettingsStore(copy.fileName()).ReadString(section, key);
}

}  // namespace korvane
