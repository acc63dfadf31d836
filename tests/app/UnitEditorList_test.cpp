// What the list editors share: an edit that raises half-way, and column captions
// wider than the widths the columns were made with.

#include "app/UnitEditorList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/app/ListEditorFixture.h"

namespace korvane {
namespace {

TEST(GuardedInputEdit, AnExceptionAfterAChangeMarksTheProjectAndRefreshes) {
    test::TAppFirst app;
    TScriptedDialogs boxes;
    auto project = test::EmptyProject();
    int refreshes = 0;
    GuardedInputEdit(
        *project,
        [&](bool& changed) {
            project->Input().AddSubject("Math");
            changed = true;
            throw std::runtime_error("second step failed");
        },
        [&] { ++refreshes; });
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Kind, TMsgKind::mkError);
    EXPECT_EQ(boxes.Boxes[0].Text, "second step failed");
}

TEST(GuardedInputEdit, AnExceptionBeforeAnyChangeLeavesTheProjectAsItWas) {
    test::TAppFirst app;
    TScriptedDialogs boxes;
    auto project = test::EmptyProject();
    int refreshes = 0;
    GuardedInputEdit(
        *project, [](bool&) { throw std::runtime_error("refused"); }, [&] { ++refreshes; });
    GuardedInputEdit(
        *project, [](bool& changed) { changed = true; }, [&] { ++refreshes; });
    EXPECT_FALSE(project->IsModified());  // a successful edit marks by itself
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(boxes.Boxes.size(), 1u);
}

// What goes into a full name box keeps the whole characters that fit, wherever it goes
// in and however: an emoji takes two units, a thumb of a skin tone four (two code
// points), a family eight (five). A character that joins the one before it (a mark, a
// skin tone, a joiner, a second flag letter) does not fit where that one has no room
// to grow, and a character that begins with the same unit as the one after the cursor
// is still a character of its own. Ctrl+Z then takes back what went in.
enum class TWay { wTyped, wPasted, wMenuPasted, wCommitted };

const char* WayName(TWay way) {
    switch (way) {
        case TWay::wTyped: return "typed";
        case TWay::wPasted: return "pasted";
        case TWay::wMenuPasted: return "pasted from the menu";
        case TWay::wCommitted: return "committed by an input method";
    }
    return "?";
}

// A name as a reader takes it in: runs of one letter counted, other characters as
// code points.
std::string Shown(const QString& text) {
    std::string out;
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size();) {
        qsizetype run = 1;
        while (i + run < points.size() && points[i + run] == points[i]) ++run;
        char piece[40];
        if (points[i] < 0x80)
            std::snprintf(piece, sizeof piece, "%c", static_cast<char>(points[i]));
        else
            std::snprintf(piece, sizeof piece, "<U+%04X>", points[i]);
        out += piece;
        if (run > 1) out += "x" + std::to_string(run) + " ";
        i += run;
    }
    return out;
}

void PutIn(QLineEdit& box, TWay way, const QString& what) {
    switch (way) {
        case TWay::wTyped:
            QTest::sendKeyEvent(QTest::Press, &box, Qt::Key_unknown, what, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &box, Qt::Key_unknown, what, Qt::NoModifier);
            return;
        case TWay::wPasted:
            QGuiApplication::clipboard()->setText(what);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
            return;
        case TWay::wMenuPasted: {
            QGuiApplication::clipboard()->setText(what);
            const QPoint at = box.rect().center();
            QContextMenuEvent open(QContextMenuEvent::Mouse, at, box.mapToGlobal(at));
            QApplication::sendEvent(&box, &open);
            QMenu* menu = box.findChild<QMenu*>();
            ASSERT_NE(menu, nullptr);
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().startsWith(QStringLiteral("&Paste"))) paste = action;
            ASSERT_NE(paste, nullptr);
            paste->trigger();
            menu->close();
            delete menu;
            return;
        }
        case TWay::wCommitted: {
            QInputMethodEvent commit;
            commit.setCommitString(what);
            QApplication::sendEvent(&box, &commit);
            return;
        }
    }
}

TEST(NameBox, KeepsWholeCharactersWhereverAndHoweverTextGoesIn) {
    test::TAppFirst app;
    const auto u8 = [](const char* text) { return QString::fromUtf8(text); };
    const QString emoji = u8("\xF0\x9F\x98\x80");                    // 😀
    const QString thumb = u8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");    // 👍🏽
    const QString family = u8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString acute = u8("\xCC\x81");                             // combining acute
    const QString fatha = u8("\xD9\x8E");                             // Arabic haraka
    const QString beh = u8("\xD8\xA8");                               // Arabic letter
    const QString tone = u8("\xF0\x9F\x8F\xBD");                      // skin tone
    const QString joinedEmoji = u8("\xE2\x80\x8D") + emoji;           // ZWJ + emoji
    const QString flagA = u8("\xF0\x9F\x87\xA6"), flagZ = u8("\xF0\x9F\x87\xBF");
    const auto a = [](int n) { return QString(n, u'a'); };
    const struct {
        const char* Name;
        QString Before;
        int Cursor;
        QString What;
        QString After;
    } cases[] = {
        {"emoji at the front of 254 letters", a(254), 0, emoji, a(254)},
        {"emoji at the front of 253 letters", a(253), 0, emoji, emoji + a(253)},
        {"emoji at the end of 254 letters", a(254), 254, emoji, a(254)},
        {"emoji into the middle", a(254), 127, emoji, a(254)},
        {"letter, emoji, letter into the middle", a(254), 127, "x" + emoji + "y",
         a(127) + "x" + a(127)},
        {"thumbs with room for one and a half", a(249), 100, thumb + thumb,
         a(100) + thumb + a(149)},
        {"an emoji into a short name", "ab", 1, emoji, "a" + emoji + "b"},
        // joining characters
        {"acute at the end of a full box", a(254) + "e", 255, acute, a(254) + "e"},
        {"acute at the front of a full box", a(255), 0, acute, a(255)},
        {"acute into the middle of a full box", a(255), 127, acute, a(255)},
        {"acute with room for it", a(254), 254, acute, a(254) + acute},
        {"haraka at the end of a full Arabic name", QString(255, beh.front()), 255, fatha,
         QString(255, beh.front())},
        {"haraka into the middle of a full Arabic name", QString(255, beh.front()), 100, fatha,
         QString(255, beh.front())},
        {"skin tone at the end of a full box", a(253) + emoji, 255, tone, a(253) + emoji},
        {"skin tone into the middle of a full box", a(100) + emoji + a(153), 102, tone,
         a(100) + emoji + a(153)},
        {"joiner and emoji at the end of a full box", a(253) + emoji, 255, joinedEmoji,
         a(253) + emoji},
        {"second flag letter at the end of a full box", a(253) + flagA, 255, flagZ, a(253) + flagA},
        {"second flag letter into the middle of a full box", a(100) + flagA + a(153), 102, flagZ,
         a(100) + flagA + a(153)},
        // a first unit shared with the character after the cursor
        {"thumb before an emoji at the end", a(253) + emoji, 253, thumb, a(253) + emoji},
        {"thumb before an emoji at the front", emoji + a(253), 0, thumb, emoji + a(253)},
        {"family before an emoji in the middle", a(126) + emoji + a(127), 126, family,
         a(126) + emoji + a(127)},
        {"thumbs before an emoji with room for one", a(249) + emoji, 249, thumb + thumb,
         a(249) + thumb + emoji},
    };
    for (const TWay way : {TWay::wTyped, TWay::wPasted, TWay::wMenuPasted, TWay::wCommitted}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + ", " + WayName(way));
            QWidget panel;
            QLineEdit* box = MakeNameEdit(&panel);
            box->setGeometry(0, 0, 400, 30);
            panel.show();
            box->setText(c.Before);
            box->setCursorPosition(c.Cursor);
            PutIn(*box, way, c.What);
            EXPECT_EQ(Shown(box->text()), Shown(c.After));
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(Shown(box->text()), Shown(c.Before)) << "after Ctrl+Z";
        }
    }
}

// A character refused leaves the box's steps as they were: Ctrl+Z takes back the one
// before it.
TEST(NameBox, ARefusedCharacterLeavesTheStepBeforeItToUndo) {
    test::TAppFirst app;
    QWidget panel;
    QLineEdit* box = MakeNameEdit(&panel);
    panel.show();
    box->setText(QString(254, u'a'));
    box->setCursorPosition(254);
    QTest::keyClicks(box, QStringLiteral("e"));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("\xCC\x81"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Shown(box->text()), Shown(QString(254, u'a') + "e"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Shown(box->text()), Shown(QString(254, u'a')));
}

TEST(NameBox, FitsTextSetWholeAndWhatWentInByWholeCharacters) {
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(FittedName("", QString(300, u'a')), QString(255, u'a'));
    EXPECT_EQ(FittedName("", QString(254, u'a') + emoji), QString(254, u'a'));
    EXPECT_EQ(FittedName(QString(253, u'a') + emoji, QString(253, u'a') + thumb + emoji),
              QString(253, u'a') + emoji);
    EXPECT_EQ(FittedName("short", "short"), "short");
}

TEST(ReportList, AColumnNarrowerThanItsCaptionIsWidened) {
    test::TAppFirst app;
    QWidget parent;
    QTreeWidget* list = MakeReportList(&parent, "List", {40, 300, 0});
    SetColumnCaptions(*list, {"A much longer caption", "Name", "Rest", "ignored"});
    EXPECT_GT(list->columnWidth(0), 40);
    EXPECT_EQ(list->columnWidth(1), 300);
    EXPECT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(2), "Rest");
}

}  // namespace
}  // namespace korvane
