#pragma once
// The four-language text table of the user interface, the process-wide language
// index, the translated short day names, and the entry that re-captions a window.
//
// Languages: 0 English, 1 Azerbaijani, 2 Russian, 3 Turkish. The text of row r in
// language l is entry r * 4 + l of one flat table; captions (rows 0 to 288) and
// messages (rows 289 to 408) follow each other without a gap.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

#include "engine/UnitVyTableTypes.h"

class QObject;

namespace korvane {

inline constexpr int kLanguageCount = 4;
inline constexpr int kTextRowCount = 409;
inline constexpr int kCaptionRowCount = 289;
inline constexpr int kFirstMessageRow = kCaptionRowCount;
inline constexpr int kMessageRowCount = kTextRowCount - kCaptionRowCount;

// Rows 0 to 288 and rows 289 to 408, four entries per row.
std::span<const QString> CaptionTexts();
std::span<const QString> MessageTexts();

// Always 0 to 3; 0 at start.
int CurrentLanguage();
// A language outside 0 to 3 (say, a damaged stored value) is taken as English.
void SetCurrentLanguage(int language);

// Empty for a row or language outside the table.
QString TextOf(int row, int language);
QString TextOf(int row);  // in the current language

// Fills each "%s" of a text row's pattern with the next argument; the arguments are
// not scanned again, so a name holding "%s" stays as it is.
QString FillPlaceholders(const QString& pattern, std::initializer_list<QString> args);
// Fills each "%d" of a text row's pattern with the next number, in turn; a pattern
// with fewer places keeps what it has. The pattern never reaches printf.
QString FillNumbers(QString pattern, std::initializer_list<std::int32_t> numbers);

// "Mon" to "Sun" (rows 72 to 78) in the current language.
QString DayShortName(TWeekDay day);

// The main window lives in a layer above this one, so it registers how it is
// re-captioned: the class name it answers QObject::inherits() for, and the call.
using TFormTranslator = std::function<void(QObject& form)>;
void SetTranslateMainForm(QByteArray mainFormClass, TFormTranslator translate);

// Re-captions a window in the current language; only the main window knows how,
// any other window (or none registered) is left as it is.
void TranslateForm(QObject* form);

}  // namespace korvane
