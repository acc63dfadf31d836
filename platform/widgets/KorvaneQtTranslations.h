#pragma once
// Qt's own texts (the buttons of every message box, the file dialogs) in the
// interface language, from the translations the system's Qt ships; a language
// Qt has none for keeps them English.

#include <QString>

namespace korvane {

// The locale name Qt's translation files use for a language of the text table
// (0 English, 1 Azerbaijani, 2 Russian, 3 Turkish); English for any other value.
QString QtLocaleName(int language);

// Replaces the Qt translation in use by the one for the language; true when one was
// found (English needs none: false).
bool LoadQtTranslations(int language);

}  // namespace korvane
