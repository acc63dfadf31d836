// What the list editors share: an edit that raises half-way, and column captions
// wider than the widths the columns were made with.

#include "app/UnitEditorList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <stdexcept>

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
// in: an emoji takes two units, a thumb of a skin tone four (two code points).
TEST(NameBox, KeepsWholeCharactersWhereverTextGoesIn) {
    test::TAppFirst app;
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    const QString a127(127, u'a');
    const struct {
        const char* Name;
        QString Before;
        int Cursor;
        bool Pasted;  // else typed
        QString What;
        QString After;
    } cases[] = {
        {"emoji typed at the front of 254 letters", QString(254, u'a'), 0, false, emoji, QString(254, u'a')},
        {"emoji typed at the front of 253 letters", QString(253, u'a'), 0, false, emoji, emoji + QString(253, u'a')},
        {"emoji typed at the end of 254 letters", QString(254, u'a'), 254, false, emoji, QString(254, u'a')},
        {"emoji pasted into the middle", a127 + a127, 127, true, emoji, a127 + a127},
        {"letter, emoji, letter pasted into the middle", a127 + a127, 127, true, "x" + emoji + "y",
         a127 + "x" + a127},
        {"thumbs pasted with room for one and a half", QString(249, u'a'), 100, true, thumb + thumb,
         QString(100, u'a') + thumb + QString(149, u'a')},
        {"a short name typed into", "ab", 1, false, emoji, "a" + emoji + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QWidget panel;
        QLineEdit* box = MakeNameEdit(&panel);
        panel.show();
        box->setText(c.Before);
        box->setCursorPosition(c.Cursor);
        if (c.Pasted) {
            QGuiApplication::clipboard()->setText(c.What);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, c.What, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, c.What, Qt::NoModifier);
        }
        EXPECT_EQ(box->text(), c.After);
    }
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
