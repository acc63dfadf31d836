#pragma once
// Reading string values from INI text already in memory, exactly as the settings
// store reads them from a file: for a file that must be read from the descriptor
// that was checked, not opened again by its name.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace korvane {

// The values of keys in [section] as TSettingsStore::ReadString gives them for a
// file holding text: comments, quotes, escapes, lists and typed values alike (a
// missing key reads as an empty optional). Nothing at all when the text could not
// be handed to the reader. Nothing is written to any folder: the text is read
// from an anonymous file in memory by the settings store's own reader.
std::optional<std::vector<std::optional<QString>>> IniStrings(const QByteArray& text,
                                                              const QString& section,
                                                              const std::vector<QString>& keys);

}  // namespace korvane
