/*
 * Builds the flat interface text table once, on first use, from the compile-time rows, converting
 * each row's four UTF-8 strings to QString, and serves it by row and language. The language index
 * is an atomic that SetCurrentLanguage keeps within 0 to 3. The fill functions substitute into a
 * pattern in one left-to-right pass, and TranslateForm acts only after SetTranslateMainForm has
 * registered a class name and a call.
 */
#include "document/UnitTranslate.h"

#include <QObject>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace korvane {

namespace {

struct TTextRow {
    int Row;
    const char* English;
    const char* Azerbaijani;
    const char* Russian;
    const char* Turkish;
};

constexpr TTextRow kTextRows[] = {
#include "document/UnitTranslateTexts.inc"
};

constexpr bool RowsNumberedInOrder() {
    for (std::size_t i = 0; i < std::size(kTextRows); ++i)
        if (kTextRows[i].Row != static_cast<int>(i)) return false;
    return true;
}
// The build fails unless there are exactly kTextRowCount rows and each holds its own index, so a
// row is found by its position alone.
static_assert(std::size(kTextRows) == kTextRowCount, "the text table must have every row");
static_assert(RowsNumberedInOrder(), "a text row is out of place or numbered wrongly");

// Row 2 in Russian is entry 2 * 4 + 2 = 10; EntryOf(kTextRowCount) is the whole table size, 409 *
// 4 = 1636.
constexpr std::size_t EntryOf(int row, int language = 0) {
    return static_cast<std::size_t>(row) * kLanguageCount + static_cast<std::size_t>(language);
}

const std::vector<QString>& Table() {
    static const std::vector<QString> table = [] {
        std::vector<QString> texts;
        texts.reserve(EntryOf(kTextRowCount));
        // The push order must match the language indices 0 to 3.
        for (const TTextRow& row : kTextRows)
            for (const char* text : {row.English, row.Azerbaijani, row.Russian, row.Turkish})
                texts.push_back(QString::fromUtf8(text));
        return texts;
    }();
    return table;
}

bool IsLanguage(int language) {
    return language >= 0 && language < kLanguageCount;
}

std::atomic<int> gCurrentLanguage{0};

QByteArray gMainFormClass;
TFormTranslator gTranslateMainForm;

}  // namespace

std::span<const QString> CaptionTexts() {
    // Captions end at entry 289 * 4 = 1156, where the messages begin.
    return std::span<const QString>(Table()).first(EntryOf(kCaptionRowCount));
}

std::span<const QString> MessageTexts() {
    return std::span<const QString>(Table()).subspan(EntryOf(kFirstMessageRow));
}

int CurrentLanguage() {
    return gCurrentLanguage.load(std::memory_order_relaxed);
}

void SetCurrentLanguage(int language) {
    gCurrentLanguage.store(IsLanguage(language) ? language : 0, std::memory_order_relaxed);
}

QString TextOf(int row, int language) {
    if (row < 0 || row >= kTextRowCount || !IsLanguage(language)) return QString();
    return Table()[EntryOf(row, language)];
}

QString TextOf(int row) {
    return TextOf(row, CurrentLanguage());
}

QString FillPlaceholders(const QString& pattern, std::initializer_list<QString> args) {
    QString out;
    auto arg = args.begin();
    // Only the pattern is scanned, and only while arguments remain: "a%sb%s" with the single
    // argument "x" gives "axb%s".
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (arg != args.end() && pattern[i] == u'%' && i + 1 < pattern.size() &&
            pattern[i + 1] == u's') {
            out += *arg++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

QString FillNumbers(QString pattern, std::initializer_list<std::int32_t> numbers) {
    qsizetype from = 0;
    for (std::int32_t n : numbers) {
        // The search resumes after the digits just inserted, so "%d of %d" with 3 and 7 gives "3
        // of 7".
        const qsizetype at = pattern.indexOf(QLatin1String("%d"), from);
        if (at < 0) break;
        const QString digits = QString::number(n);
        pattern.replace(at, 2, digits);
        from = at + digits.size();
    }
    return pattern;
}

QString DayShortName(TWeekDay day) {
    if (day > wdSunday) return QString();
    return TextOf(72 + static_cast<int>(day));
}

void SetTranslateMainForm(QByteArray mainFormClass, TFormTranslator translate) {
    gMainFormClass = std::move(mainFormClass);
    gTranslateMainForm = std::move(translate);
}

void TranslateForm(QObject* form) {
    if (form == nullptr || !gTranslateMainForm || gMainFormClass.isEmpty()) return;
    if (form->inherits(gMainFormClass.constData())) gTranslateMainForm(*form);
}

}  // namespace korvane
