#pragma once
// Reading one string value from INI text already in memory, as the settings
// store would read it from a file: for a file that must be read from the
// descriptor that was checked, not opened again by its name.

#include <QByteArray>
#include <QString>
#include <optional>

namespace korvane {

// The value of key in [section] (the last one where a key repeats). A quoted
// value is the text between its quotes; "\\", "\"", "\n", "\r" and "\t" stand
// for their characters. An unquoted value with a comma is a list and a value
// starting with "@" a typed one: neither is a string, nor is a missing key.
std::optional<QString> IniString(const QByteArray& text, const QString& section,
                                 const QString& key);

}  // namespace korvane
