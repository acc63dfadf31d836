#pragma once
// Reading one string value from INI text already in memory, exactly as the settings
// store reads it from a file: for a file that must be read from the descriptor that
// was checked, not opened again by its name.

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvane {

// The value of key in [section] as TSettingsStore::ReadString gives it for a file
// holding text: comments, quotes, escapes, lists and typed values alike. The bytes
// are read by the settings store's own reader from a private copy.
std::optional<QString> IniString(const QByteArray& text, const QString& section,
                                 const QString& key);

}  // namespace korvane
