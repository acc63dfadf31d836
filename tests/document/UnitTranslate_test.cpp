/*
 * Checks the text table read through TextOf(row, language): which rows are filled, the exact texts
 * of chosen rows, and that each translation keeps its English text's placeholders, line breaks and
 * closing punctuation. It also covers the split into caption and message arrays, lookups outside
 * the table, the current-language setting and the hook that retitles the main window. ShapeOf
 * reduces a text to the features a translator could break, and Keeps compares two such shapes.
 */
#include "document/UnitTranslate.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <array>
#include <ostream>
#include <utility>

namespace korvane {
namespace {

// Used only in failure messages, indexed by language number.
const char* const kLanguageNames[kLanguageCount] = {"English", "Azerbaijani", "Russian",
                                                    "Turkish"};

// The rows the program shows, as inclusive ranges; every other row below
// kFirstOwnRow stays empty. From kFirstOwnRow on, a row is the program's own
// addition: filled in every language or free in every one.
constexpr int kFirstOwnRow = 344;
// Row 233, for example, falls between {232, 232} and {234, 235}, so it must be empty in every
// language.
constexpr std::pair<int, int> kUsedRows[] = {{4, 5},     {14, 221},  {232, 232}, {234, 235},
                                             {247, 252}, {254, 288}, {305, 336}, {340, 343}};

// From kFirstOwnRow on there is no range list: a row counts as used exactly when its English text
// is filled, and the test then requires every language to agree.
bool IsUsedRow(int row) {
    if (row >= kFirstOwnRow) return !TextOf(row, 0).isEmpty();
    for (const auto& [first, last] : kUsedRows)
        if (row >= first && row <= last) return true;
    return false;
}

class TranslateTest : public ::testing::Test {
protected:
    // The current language is process-wide, so each test puts English back.
    void TearDown() override { SetCurrentLanguage(0); }
};

TEST_F(TranslateTest, TheRowsGivenInAllLanguagesAreExact) {
    // Texts follow language numbers 0 to 3, the same order as kLanguageNames.
    struct TGivenRow {
        int Row;
        std::array<const char*, kLanguageCount> Texts;
    };
    const TGivenRow given[] = {
        {4, {"Ok", "Oldu", "Ок", "Tamam"}},
        {5, {"Cancel", "İmtina", "Отмена", "İptal"}},
        {72, {"Mon", "B.E.", "Пн", "Pzt"}},
        {73, {"Tue", "Ç.A.", "Вт", "Sal"}},
        {74, {"Wed", "Ç.", "Ср", "Çar"}},
        {75, {"Thu", "C.A.", "Чт", "Per"}},
        {76, {"Fri", "C.", "Пт", "Cum"}},
        {77, {"Sat", "Ş.", "Сб", "Cmt"}},
        {78, {"Sun", "B.", "Вс", "Paz"}},
        {85, {"Lock", "Kilidlə", "Закрепить", "Sabitle"}},
        {86, {"Unlock", "Aç", "Открепить", "Sabitlemeyi kaldır"}},
        {102, {"Week", "Həftə", "Неделя", "Hafta"}},
        {342,
         {"The file \"%s\" is already open in another instance of the program.",
          "\"%s\" faylı proqramın başqa nüsxəsində açıqdır.",
          "Файл \"%s\" уже открыт в другом экземпляре программы.",
          "\"%s\" dosyası programın başka bir kopyasında zaten açık."}},
    };
    for (const TGivenRow& g : given)
        for (int lang = 0; lang < kLanguageCount; ++lang)
            EXPECT_EQ(TextOf(g.Row, lang), QString::fromUtf8(g.Texts[lang]))
                << "row " << g.Row << ", " << kLanguageNames[lang];
}

TEST_F(TranslateTest, SampleEnglishTextsSitOnTheirRows) {
    EXPECT_EQ(TextOf(14, 0), "New");
    EXPECT_EQ(TextOf(288, 0), "Forced paired (consecutive)");
    EXPECT_EQ(TextOf(305, 0), "No project");
    EXPECT_EQ(TextOf(343, 0), "A new version of Korvane (%s) is available. Update now?");
    EXPECT_EQ(TextOf(260, 0),
              QString::fromUtf8("Save each schedule to a separate Excel file?\r\nYes — select a "
                                "folder (one .xlsx per schedule).\r\nNo — single file with all "
                                "schedules as sheets."));
}

// Below row 344 the ranges decide; from row 344 on, every language must be filled or empty
// together with English.
TEST_F(TranslateTest, UsedRowsHaveEveryLanguageAndUnusedRowsNone) {
    for (int row = 0; row < kTextRowCount; ++row)
        for (int lang = 0; lang < kLanguageCount; ++lang)
            EXPECT_EQ(TextOf(row, lang).isEmpty(), !IsUsedRow(row))
                << "row " << row << ", " << kLanguageNames[lang];
}

// What a translation must keep: the Format placeholders in order, the line
// breaks, and the punctuation that closes the text. A text without closing
// punctuation may still end in an abbreviation's dot ("B.E." for "Mon").
struct TTextShape {
    QStringList Placeholders;
    qsizetype LineBreaks = 0;
    QString Closing;
};

// The pattern takes "%", any flags, width, precision and conversion letter as one match, so "%.2d"
// differs from "%d". "\r\n" counts as two line breaks. "..." is tested before the single mark, so
// an ellipsis is not read as a period.
TTextShape ShapeOf(const QString& text) {
    static const QRegularExpression placeholder(R"(%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z%]?)");
    TTextShape shape;
    for (const auto& match : placeholder.globalMatch(text)) shape.Placeholders << match.captured();
    shape.LineBreaks = text.count('\n') + text.count('\r');
    if (text.endsWith("..."))
        shape.Closing = "...";
    else if (!text.isEmpty() && QString(".:?!").contains(text.back()))
        shape.Closing = text.back();
    return shape;
}

// Placeholders must match in number and order. A closing mark must match too, except that a
// translation may end in "." where the English ends in none, as "B.E." does for "Mon".
bool Keeps(const TTextShape& translation, const TTextShape& english) {
    const bool closingKept = translation.Closing == english.Closing ||
                             (english.Closing.isEmpty() && translation.Closing == ".");
    return translation.Placeholders == english.Placeholders &&
           translation.LineBreaks == english.LineBreaks && closingKept;
}

// Languages 1 to 3 are each compared with English, row by row, across the whole table.
TEST_F(TranslateTest, TranslationsKeepPlaceholdersLineBreaksAndClosingPunctuation) {
    for (int row = 0; row < kTextRowCount; ++row) {
        const TTextShape english = ShapeOf(TextOf(row, 0));
        for (int lang = 1; lang < kLanguageCount; ++lang)
            EXPECT_TRUE(Keeps(ShapeOf(TextOf(row, lang)), english))
                << "row " << row << ", " << kLanguageNames[lang] << ": "
                << TextOf(row, lang).toStdString() << " | " << TextOf(row, 0).toStdString();
    }
}

TEST_F(TranslateTest, ShapeSeesWhatATranslatorCouldBreak) {
    const auto keeps = [](const char* translation, const char* english) {
        return Keeps(ShapeOf(QString::fromUtf8(translation)), ShapeOf(QString::fromUtf8(english)));
    };
    EXPECT_FALSE(keeps("%s of %d.", "%d of %s."));
    EXPECT_FALSE(keeps("%d:%d", "%.2d:%.2d"));
    EXPECT_FALSE(keeps("%s", "%s %s"));
    EXPECT_FALSE(keeps("a b", "a\r\nb"));
    EXPECT_FALSE(keeps("Save.", "Save?"));
    EXPECT_FALSE(keeps("Sheet", "Sheet:"));
    EXPECT_FALSE(keeps("Sheet:", "Sheet"));
    EXPECT_TRUE(keeps("Решение...", "Solving..."));
    EXPECT_TRUE(keeps("B.E.", "Mon"));
    EXPECT_TRUE(keeps("Столбец мин.:", "Min column:"));
}

TEST_F(TranslateTest, CaptionsAndMessagesFollowEachOtherWithoutGap) {
    // Rows are stored four languages apiece at index row*4+lang: captions hold rows 0 to 288, and
    // messages start at row 289, so row 305 English is message index 64.
    ASSERT_EQ(CaptionTexts().size(), 289u * 4);
    ASSERT_EQ(MessageTexts().size(), 120u * 4);
    EXPECT_EQ(CaptionTexts()[14u * 4], "New");
    EXPECT_EQ(CaptionTexts()[288u * 4 + 3], TextOf(288, 3));
    EXPECT_EQ(MessageTexts()[(305u - 289) * 4], "No project");
    EXPECT_EQ(MessageTexts()[(343u - 289) * 4 + 2], TextOf(343, 2));
}

// A negative or too large row or language gives a null QString rather than failing; the
// one-argument TextOf looks up in the current language.
TEST_F(TranslateTest, LookupsOutsideTheTableGiveEmptyText) {
    for (auto [row, lang] : {std::pair{-1, 0}, {kTextRowCount, 0}, {4, -1}, {4, 4}, {1 << 30, 3}})
        EXPECT_EQ(TextOf(row, lang), QString()) << row << " " << lang;
    SetCurrentLanguage(1);
    EXPECT_EQ(TextOf(kTextRowCount), QString());
}

TEST_F(TranslateTest, CurrentLanguageStartsEnglishAndTakesAnUnknownOneAsEnglish) {
    EXPECT_EQ(CurrentLanguage(), 0);
    SetCurrentLanguage(3);
    EXPECT_EQ(CurrentLanguage(), 3);
    EXPECT_EQ(TextOf(5), QString::fromUtf8("İptal"));
    // Languages 4, 7 and -1 are all set as English, not kept.
    for (int unknown : {4, 7, -1}) {
        SetCurrentLanguage(unknown);
        EXPECT_EQ(CurrentLanguage(), 0) << unknown;
        EXPECT_EQ(TextOf(5), "Cancel");
    }
}

TEST_F(TranslateTest, DayShortNameFollowsTheCurrentLanguage) {
    SetCurrentLanguage(2);
    EXPECT_EQ(DayShortName(wdMonday), QString::fromUtf8("Пн"));
    EXPECT_EQ(DayShortName(wdSunday), QString::fromUtf8("Вс"));
    SetCurrentLanguage(1);
    EXPECT_EQ(DayShortName(wdMonday), QString::fromUtf8("B.E."));
    SetCurrentLanguage(0);
    QStringList week;
    // wdMonday to wdSunday are stepped as integers, giving the seven English short names in order.
    for (int d = wdMonday; d <= wdSunday; ++d) week << DayShortName(static_cast<TWeekDay>(d));
    EXPECT_EQ(week, QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
}

TEST_F(TranslateTest, NewVersionQuestionTakesTheVersionText) {
    // Row 343 has a single "%s", so formatting it with one string argument fills in the version.
    const QString text = QString::asprintf(TextOf(343, 0).toUtf8().constData(), "1.2");
    EXPECT_EQ(text, "A new version of Korvane (1.2) is available. Update now?");
}

class TranslateFormTest : public TranslateTest {
protected:
    // Clears the hook so that a later test does not call a callback that captures a dead local.
    void TearDown() override {
        SetTranslateMainForm({}, {});
        TranslateTest::TearDown();
    }
};

TEST_F(TranslateFormTest, OnlyTheMainWindowIsRecaptioned) {
    // QTimer stands in for the main window's class here.
    QList<QObject*> translated;
    // Only an object of the registered class name reaches the callback; a plain QObject and
    // nullptr are ignored.
    SetTranslateMainForm("QTimer", [&](QObject& form) { translated << &form; });
    QTimer mainWindow;
    QObject otherWindow;
    TranslateForm(&otherWindow);
    TranslateForm(nullptr);
    EXPECT_TRUE(translated.isEmpty());
    TranslateForm(&mainWindow);
    EXPECT_EQ(translated, QList<QObject*>{&mainWindow});
}

TEST_F(TranslateFormTest, NothingHappensBeforeTheMainWindowRegisters) {
    QTimer mainWindow;
    TranslateForm(&mainWindow);  // must not crash on the missing hook
    bool called = false;
    SetTranslateMainForm("QTimer", [&](QObject&) { called = true; });
    // After clearing, a form of the formerly registered class must no longer reach the old
    // callback.
    SetTranslateMainForm({}, {});
    TranslateForm(&mainWindow);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace korvane
