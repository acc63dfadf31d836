// The help text per language and the help window driven offscreen.

#include "app/UnitFormHelp.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "tests/app/ToolWindowsFixture.h"

namespace korvane {
namespace {

// The rule line expected under every section title and above the About block: 60 copies of one
// character. Each check compares the whole line, so a change to its width or character in
// HelpTextLines fails every one of them.
const QString kRule = QString(60, QChar(0x2500));

// Collects the text after the two-character "▶ " prefix of each line that starts with it. It keeps
// order and duplicates, so comparing the result to a list checks both which sections exist and
// their sequence.
QStringList SectionTitles(const QStringList& lines) {
    QStringList titles;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("▶ "))) titles << line.mid(2);
    return titles;
}

// Language 0 opens with an empty line, the title, the rule and then the first entry. The entry's
// key "Ctrl+N" (6 code units) is followed by 17 spaces, so its description starts in the same
// column as every other entry.
TEST(HelpText, EnglishStartsWithTheFileSection) {
    const QStringList lines = HelpTextLines(0);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "▶ FILE");
    EXPECT_EQ(lines[2], kRule);
    EXPECT_EQ(lines[3], "  Ctrl+N                 Create new project");
}

// The key is left-justified to 22 UTF-16 code units and then one space follows. "Перетащить" (10
// units) gets 12 + 1 = 13 spaces, and the 21-unit "Ctrl+Y / Ctrl+Shift+Z" gets 1 + 1 = 2. A
// 30-unit key is longer than the column, so it is kept whole with a single space after it.
TEST(HelpText, KeysArePaddedByCodeUnitsAndNeverCut) {
    EXPECT_EQ(HelpEntryLine("Перетащить", "x"), "  Перетащить             x");
    EXPECT_EQ(HelpEntryLine("Ctrl+Y / Ctrl+Shift+Z", "Redo"), "  Ctrl+Y / Ctrl+Shift+Z  Redo");
    const QString longKey(30, QLatin1Char('k'));
    EXPECT_EQ(HelpEntryLine(longKey, "d"), "  " + longKey + " d");
}

// The expectations for one language. Language is passed straight to HelpTextLines, and the
// instantiation includes 4 and -1 as out-of-range values.
struct THelpLanguageCase {
    int Language;
    QStringList Titles;
    QString DragLine;  // the entry of the dragging key, padded
    QString ProductLine;
    QString Description;
};

class HelpTextInLanguage : public ::testing::TestWithParam<THelpLanguageCase> {};

// Checks three things: the section titles in order, that the padded drag entry appears somewhere,
// and the fixed layout of the lines around each title and at the end.
TEST_P(HelpTextInLanguage, HasItsSectionsEntriesAndAbout) {
    const THelpLanguageCase& c = GetParam();
    const QStringList lines = HelpTextLines(c.Language);
    EXPECT_EQ(SectionTitles(lines), c.Titles);
    EXPECT_TRUE(lines.contains(c.DragLine)) << c.DragLine.toStdString();
    // Every section title stands between an empty line and the rule.
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("▶ "))) continue;
        // The default "?" means a title on the very first line fails here instead of reading
        // before the list.
        EXPECT_EQ(lines.value(i - 1, "?"), "") << i;
        // QStringList::value returns an empty string past the end, so a title on the last line
        // fails against kRule.
        EXPECT_EQ(lines.value(i + 1), kRule) << i;
    }
    // The About section ends the text in its own layout.
    ASSERT_GE(lines.size(), 7);
    const QStringList about = lines.mid(lines.size() - 4);
    // The description line is indented by 11 spaces, unlike the entries, which start with two.
    EXPECT_EQ(about, QStringList({"", c.ProductLine, QString(11, ' ') + c.Description, ""}));
    EXPECT_EQ(lines[lines.size() - 5], kRule);
}

// Kept as named constants so that the fallback rows for languages 4 and -1 can copy every field of
// the Azerbaijani case.
const QStringList kAzerbaijaniTitles = {"FAYL",
                                        "DÜZƏLİŞ",
                                        "CƏDVƏL",
                                        "DRAG & DROP (KART YERDƏYİŞMƏSI)",
                                        "SEÇİM (MULTI-SELECT)",
                                        "KONFLİKTLƏR",
                                        "İXRAC / IMPORT",
                                        "PROQRAM HAQQINDA"};
const THelpLanguageCase kAzerbaijani = {
    1, kAzerbaijaniTitles,
    "  Sürüklə+buraxın        Boş hücrəyə → kartı yerini dəyişdir; dolu hücrəyə → swap",
    "  Məhsul: Korvane 1.0", "Məktəb dərs cədvəli planlayıcısı"};

// Languages 0 to 3 each have their own texts; 4 and -1 must give exactly the Azerbaijani lines.
INSTANTIATE_TEST_SUITE_P(
    AllLanguages, HelpTextInLanguage,
    ::testing::Values(
        THelpLanguageCase{0,
                          {"FILE", "EDIT", "SCHEDULE", "DRAG & DROP (CARD MOVEMENT)",
                           "SELECTION (MULTI-SELECT)", "CONFLICTS", "EXPORT / IMPORT", "ABOUT"},
                          "  Drag+drop              To empty cell → move; to occupied cell → swap",
                          "  Product: Korvane 1.0",
                          "School timetable planner"},
        kAzerbaijani,
        THelpLanguageCase{2,
                          {"ФАЙЛ", "ПРАВКА", "РАСПИСАНИЕ", "ПЕРЕТАСКИВАНИЕ КАРТ", "ВЫДЕЛЕНИЕ",
                           "КОНФЛИКТЫ", "ЭКСПОРТ / ИМПОРТ", "О ПРОГРАММЕ"},
                          "  Перетащить             В пустую → перенос; в занятую → обмен",
                          "  Продукт: Korvane 1.0",
                          "Планировщик школьного расписания"},
        THelpLanguageCase{3,
                          {"DOSYA", "DÜZENLE", "PROGRAM", "KART TAŞIMA", "SEÇİM", "ÇAKIŞMALAR",
                           "DIŞA / İÇE AKTAR", "HAKKINDA"},
                          "  Sürükle ve bırak       Boş hücreye → taşı; dolu → değiştir",
                          "  Ürün: Korvane 1.0",
                          "Okul ders programı planlayıcı"},
        // Any other language reads as Azerbaijani.
        THelpLanguageCase{4, kAzerbaijani.Titles, kAzerbaijani.DragLine, kAzerbaijani.ProductLine,
                          kAzerbaijani.Description},
        THelpLanguageCase{-1, kAzerbaijani.Titles, kAzerbaijani.DragLine, kAzerbaijani.ProductLine,
                          kAzerbaijani.Description}));

// A fixture with no members of its own; the window tests use everything from ToolWindowsTest.
class HelpWindow : public test::ToolWindowsTest {};

// Builds a fresh TFormHelp after each SetCurrentLanguage. The memo must hold HelpTextLines joined
// by '\n', read-only and unwrapped in a 10-point monospace font. The cursor must be at position 0,
// so the view opens at the first line, and Close must be the default button.
TEST_F(HelpWindow, ShowsTheTextOfTheCurrentLanguageFromTheFirstLine) {
    for (int language : {0, 2}) {
        SetCurrentLanguage(language);
        TFormHelp help;
        help.show();
        EXPECT_EQ(help.windowTitle(), "Korvane — " + TextOf(182, language));
        EXPECT_EQ(help.fBtnClose->text(), TextOf(35, language));
        EXPECT_EQ(help.fMemo->toPlainText(), HelpTextLines(language).join('\n'));
        EXPECT_TRUE(help.fMemo->isReadOnly());
        EXPECT_EQ(help.fMemo->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(help.fMemo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(help.fMemo->font().family(), "DejaVu Sans Mono");
        EXPECT_EQ(help.fMemo->font().pointSize(), 10);
        EXPECT_EQ(help.fMemo->textCursor().position(), 0);
        EXPECT_TRUE(help.fBtnClose->isDefault());
        test::SaveShot(help, language == 0 ? "help-en.png" : "help-ru.png");
    }
}

// The longest line (the forced drop's) shows whole in every language: the window is
// as wide as it needs, or, where the screen is narrower, the text box scrolls sideways.
TEST_F(HelpWindow, ItsLongestLineFitsTheTextBoxOrScrollsIntoView) {
    // Covers every language up to kLanguageCount, since each one has its own longest line.
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(language);
        SetCurrentLanguage(language);
        TFormHelp help;
        help.show();
        // Lets show() finish layout so that the widths read below are the final ones.
        QApplication::processEvents();
        const int textWidth = LongestLineWidth(HelpTextLines(language), help.fMemo->font());
        // documentMargin applies on both sides and is rounded up. For example, a text 700 wide
        // with margin 4 needs a viewport of at least 708.
        const int margin = static_cast<int>(std::ceil(help.fMemo->document()->documentMargin()));
        const int room = help.screen()->availableGeometry().width();
        // Guards the measurement itself: a longest line of 500 or less would make the fit checks
        // below meaningless.
        ASSERT_GT(textWidth, 500);
        EXPECT_GE(help.width(), 640);
        // The frame may be wider than the screen only up to the 640 minimum. For example, with
        // room 1200 the frame must be at most 1200, and with room 600 at most 640.
        EXPECT_LE(help.frameGeometry().width(), std::max(640, room));
        // The scroll-bar policy shows which case the window chose. With the bar off, the viewport
        // holds the whole line plus both margins. Otherwise the line must be wider than the
        // viewport and the bar must have a positive range.
        if (help.fMemo->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
            EXPECT_GE(help.fMemo->viewport()->width(), textWidth + 2 * margin);
        } else {
            EXPECT_GT(textWidth + 2 * margin, help.fMemo->viewport()->width());
            EXPECT_GT(help.fMemo->horizontalScrollBar()->maximum(), 0);
        }
        test::SaveShot(help, QStringLiteral("help-fit-%1.png").arg(language));
    }
}

// The key goes to the text box, which has the focus; the window takes it first and
// closes with OK (an Esc left to the dialog would reject it).
TEST_F(HelpWindow, EscAndF1CloseItAndAreConsumed) {
    // Each key gets a fresh dialog. sendEvent delivers the press synchronously to the focused
    // memo, so visibility can be read right after. Accepted, rather than Rejected, shows that the
    // window acted on the key itself.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_F1}) {
        TFormHelp help;
        help.show();
        help.fMemo->setFocus();
        QApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(help.fMemo, &press);
        EXPECT_FALSE(help.isVisible()) << key;
        EXPECT_EQ(help.result(), QDialog::Accepted);
    }
}

// Down and F2 reach the memo without closing the window. Only the click on fBtnClose hides it.
TEST_F(HelpWindow, OtherKeysLeaveItOpen) {
    TFormHelp help;
    help.show();
    help.fMemo->setFocus();
    QTest::keyClick(help.fMemo, Qt::Key_Down);
    QTest::keyClick(help.fMemo, Qt::Key_F2);
    EXPECT_TRUE(help.isVisible());
    QTest::mouseClick(help.fBtnClose, Qt::LeftButton);
    EXPECT_FALSE(help.isVisible());
}

}  // namespace
}  // namespace korvane
