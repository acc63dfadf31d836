/*
 * Tests for TRibbon, its tabs, groups and large buttons, and the LargeButtonText and TImageList
 * helpers. Each test starts from a fresh fixture: a 500 pixel wide window, a TBarManager holding
 * three large buttons on two bars, and a ribbon whose single tab shows those bars as groups. The
 * tests click the buttons and press their shortcuts, switch the skin, narrow the ribbon until
 * buttons move into the overflow menu, and save screenshots into the build folder.
 */
#include "platform/widgets/Ribbon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QTest>
#include <stdexcept>

#include "platform/widgets/ImageList.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/platform/QStringPrinter.h"
#include "tests/platform/RibbonReach.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using test::CommandsOutOfReach;
using test::OpenOverflowMenu;
using test::OverflowEntry;
using test::ShowsWhole;

// The picture is 32 by 32 and transparent, with a 24 pixel circle inset by 4 on each side. Added
// in SetUp, dark green becomes image 0 and dark blue becomes image 1.
QImage Swatch(QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(colour);
    painter.drawEllipse(4, 4, 24, 24);
    return image;
}

// A window with one tab of two groups: File (New, Save) and Tools (Teacher unavailable).
class RibbonTest : public ::testing::Test {
  protected:
    // This runs once, before any fixture is constructed, so test::WidgetApp() has been called
    // before the QWidget member fWindow is built.
    static void SetUpTestSuite() { test::WidgetApp(); }
    void SetUp() override {
        // The skin is set again in every SetUp because one test switches to an unknown skin name.
        ApplyLookAndFeel(QStringLiteral("Office2019Colorful"));
        fImages.Add(Swatch(Qt::darkGreen));
        fImages.Add(Swatch(Qt::darkBlue));
        fWindow.resize(500, 200);
        fManager = new TBarManager(fWindow);
        fManager->SetLargeImages(&fImages);
        fNew = &fManager->AddLargeButton("fBtnNew");
        fNew->SetCaption("New");
        fNew->SetHint("New (Ctrl+N)");
        fNew->SetImageIndex(0);
        fNew->SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_N));
        // fNewClicks counts each run of the handler. The click and shortcut test expects exactly
        // 2, and the overflow test expects 1.
        fNew->OnClick = [this] { ++fNewClicks; };
        fSave = &fManager->AddLargeButton("fBtnSave");
        fSave->SetCaption("Save");
        fSave->SetImageIndex(1);
        // This handler always throws, so a click on Save must end in an error box that carries
        // this text.
        fSave->OnClick = [] { throw std::runtime_error("Save failed: disk full"); };
        fLong = &fManager->AddLargeButton("fBtnTeachUnavail");
        fLong->SetCaption("Teacher unavailable");
        fLong->SetImageIndex(1);
        TBar& file = fManager->AddBar("fBarProject");
        file.AddButton(*fNew);
        file.AddButton(*fSave);
        TBar& tools = fManager->AddBar("fBarPrefs");
        tools.AddButton(*fLong);
        fRibbon = new TRibbon(&fWindow, *fManager);
        // Only the width is fixed at 500; the ribbon keeps the height it chose for itself.
        fRibbon->setGeometry(0, 0, 500, fRibbon->height());
        TRibbonTab& home = fRibbon->AddTab("fTabHome");
        home.AddGroup("fGrpProject").SetToolBar(file);
        home.AddGroup("fGrpPrefs").SetToolBar(tools);
        // The tab and bar captions are set after the groups get their toolbars. The first test
        // still reads "Project" from the group and from its label, so a group follows a caption
        // its bar receives later.
        home.SetCaption("HOME");
        file.SetCaption("Project");
        tools.SetCaption("Preferences");
        fWindow.show();
        // The window is made active and the test waits for that, because the Ctrl+N key click sent
        // to the window is expected to reach the button's shortcut.
        QApplication::setActiveWindow(&fWindow);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fWindow));
    }

    // Pictures added to the list are fitted to 32 by 32, the large icon size checked on fNew.
    TImageList fImages{32, 32};
    QWidget fWindow;
    TBarManager* fManager = nullptr;
    TRibbon* fRibbon = nullptr;
    TBarLargeButton* fNew = nullptr;
    TBarLargeButton* fSave = nullptr;
    TBarLargeButton* fLong = nullptr;
    int fNewClicks = 0;
};

TEST_F(RibbonTest, TabsShowGroupsThatShowTheirBarsWithCaptions) {
    ASSERT_EQ(fRibbon->Tabs().size(), 1u);
    EXPECT_EQ(fRibbon->tabText(0), "HOME");
    const auto& groups = fRibbon->Tabs()[0]->Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->Caption(), "Project");
    EXPECT_EQ(groups[0]->findChild<QLabel*>()->text(), "Project");
    EXPECT_EQ(groups[0]->ToolBar()->Buttons().size(), 2u);
    EXPECT_EQ(fNew->parentWidget(), groups[0]->ToolBar());
    EXPECT_TRUE(fNew->isVisible());
    EXPECT_EQ(fNew->iconSize(), QSize(32, 32));
    EXPECT_EQ(fNew->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(fNew->toolTip(), "New (Ctrl+N)");
    EXPECT_FALSE(fNew->icon().isNull());
    // A long caption on a large button is split into two lines at a space.
    EXPECT_EQ(fLong->text(), "Teacher\nunavailable");
    EXPECT_EQ(fManager->LargeButtons().size(), 3u);
    const QImage shot = fWindow.grab().toImage();
    shot.save(QStringLiteral(KORVANE_BINARY_DIR "/ribbon.png"));
}

TEST_F(RibbonTest, ClickAndShortCutRunTheHandlerOnlyWhileEnabled) {
    QTest::mouseClick(fNew, Qt::LeftButton);
    QTest::keyClick(&fWindow, Qt::Key_N, Qt::ControlModifier);
    // One mouse click plus one Ctrl+N makes 2. Once the button is disabled, neither input runs the
    // handler, so the count stays at 2.
    EXPECT_EQ(fNewClicks, 2);
    fNew->setEnabled(false);
    QTest::mouseClick(fNew, Qt::LeftButton);
    QTest::keyClick(&fWindow, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(fNewClicks, 2);
}

TEST_F(RibbonTest, ThrowingHandlerEndsInAnErrorBox) {
    TScriptedDialogs fake;
    QTest::mouseClick(fSave, Qt::LeftButton);
    ASSERT_EQ(fake.Boxes.size(), 1u);
    EXPECT_EQ(fake.Boxes[0].Text, "Save failed: disk full");
    EXPECT_EQ(fake.Boxes[0].Kind, TMsgKind::mkError);
}

TEST_F(RibbonTest, AnySkinIsFusionWithTheLightPaletteAndTheHintPauses) {
    // An unknown skin name is still stored and reported back. The style is then a QProxyStyle over
    // Fusion, with the light palette.
    ApplyLookAndFeel("SomethingUnknown");
    EXPECT_EQ(CurrentSkinName(), "SomethingUnknown");
    auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name().toLower(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), LightPalette().color(QPalette::Base));
    SetHintPauses(200, 8000);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);
    // A ToolTip help event is sent to the button, after which it is expected to carry the 8000 ms
    // duration given to SetHintPauses.
    QHelpEvent hint(QEvent::ToolTip, QPoint(5, 5), fNew->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(fNew, &hint);
    EXPECT_EQ(fNew->toolTipDuration(), 8000);
}

// Narrowing the ribbon step by step: groups turn small from the right, buttons go to
// the overflow menu only once every group is small, and every command stays in reach.
TEST_F(RibbonTest, NarrowingKeepsEveryCommandInReach) {
    const TRibbonTab& home = *fRibbon->Tabs()[0];
    const auto& groups = home.Groups();
    bool wasSmall[2] = {false, false};
    size_t wasOverflowing = 0;
    // The width goes from 500 down to 24 in steps of 4. At every width, every command must be
    // shown whole or listed in a visible overflow menu.
    for (int width = 500; width >= 24; width -= 4) {
        fRibbon->setGeometry(0, 0, width, fRibbon->height());
        QApplication::processEvents();
        SCOPED_TRACE(width);
        EXPECT_EQ(CommandsOutOfReach(home).join(','), "");
        const bool small[2] = {groups[0]->ToolBar()->Small(), groups[1]->ToolBar()->Small()};
        // A small left group implies a small right group, so the groups give way from the right.
        EXPECT_TRUE(!small[0] || small[1]) << "the right group gives way first";
        const size_t overflowing = home.OverflowButtons().size();
        // Buttons may overflow only once both groups are small, and the overflow button shows
        // exactly when at least one button overflows.
        EXPECT_TRUE(overflowing == 0 || (small[0] && small[1]));
        EXPECT_EQ(home.OverflowButton()->isVisible(), overflowing > 0);
        // Narrower never shows more.
        EXPECT_TRUE(small[0] || !wasSmall[0]);
        EXPECT_TRUE(small[1] || !wasSmall[1]);
        EXPECT_GE(overflowing, wasOverflowing);
        wasSmall[0] = small[0];
        wasSmall[1] = small[1];
        wasOverflowing = overflowing;
    }
    // At the narrowest width, all three buttons are in the overflow menu.
    EXPECT_EQ(wasOverflowing, 3u);
    // Wide again: everything large and on show.
    fRibbon->setGeometry(0, 0, 500, fRibbon->height());
    QApplication::processEvents();
    EXPECT_FALSE(groups[0]->ToolBar()->Small());
    EXPECT_TRUE(home.OverflowButtons().empty());
    EXPECT_TRUE(ShowsWhole(home, *fNew));
    EXPECT_TRUE(ShowsWhole(home, *fLong));
}

TEST_F(RibbonTest, SmallButtonsShowTheirCaptionOnOneLineBesideASmallIcon) {
    // At 150 pixels fLong is small: a 16 pixel icon with its caption on one line beside it. The
    // ampersand is doubled so that Qt shows it as text and does not treat it as a mnemonic.
    fRibbon->setGeometry(0, 0, 150, fRibbon->height());
    QApplication::processEvents();
    ASSERT_TRUE(fLong->Small());
    EXPECT_EQ(fLong->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(fLong->iconSize(), QSize(16, 16));
    EXPECT_EQ(fLong->text(), "Teacher unavailable");
    fLong->SetCaption("Lehrer & Räume");
    EXPECT_EQ(fLong->text(), "Lehrer && Räume");
    fRibbon->setGeometry(0, 0, 500, fRibbon->height());
    QApplication::processEvents();
    EXPECT_EQ(fLong->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(fLong->iconSize(), QSize(32, 32));
    // Once the ribbon is wide again, the text must equal what LargeButtonText gives for a 76 pixel
    // width, and that text has a line break.
    EXPECT_EQ(fLong->text(), LargeButtonText("Lehrer & Räume", fLong->fontMetrics(), 76));
    EXPECT_TRUE(fLong->text().contains(u'\n'));
}

TEST_F(RibbonTest, OverflowEntriesRunTheirCommandsAndFollowTheButtonsState) {
    // At 40 pixels, all three buttons overflow. Save is disabled before the menu opens, so its
    // entry opens disabled.
    fRibbon->setGeometry(0, 0, 40, fRibbon->height());
    QApplication::processEvents();
    const TRibbonTab& home = *fRibbon->Tabs()[0];
    ASSERT_TRUE(home.OverflowButton()->isVisible());
    fSave->setEnabled(false);
    fRibbon->SetOverflowHint("More commands");
    EXPECT_EQ(home.OverflowButton()->toolTip(), "More commands");
    QList<QAction*> entries = OpenOverflowMenu(home);
    // OpenOverflowMenu skips separators, so the three entries are the buttons in group order: New,
    // Save, Teacher unavailable.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0]->text(), "New");
    EXPECT_EQ(entries[2]->text(), "Teacher unavailable");
    EXPECT_FALSE(entries[0]->icon().isNull());
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_FALSE(OverflowEntry(entries, "fBtnSave")->isEnabled());
    const QImage shot = fWindow.grab().toImage();
    shot.save(QStringLiteral(KORVANE_BINARY_DIR "/ribbon_overflow.png"));
    home.OverflowMenu()->grab().save(
        QStringLiteral(KORVANE_BINARY_DIR "/ribbon_overflow_menu.png"));
    home.OverflowMenu()->close();
    // Triggering the New entry after the menu has closed runs New's OnClick once.
    OverflowEntry(entries, "fBtnNew")->trigger();
    EXPECT_EQ(fNewClicks, 1);
    // Enabled again, the entry is too the next time the menu opens.
    fSave->setEnabled(true);
    // The menu is opened again, because the entry's enabled state is checked as the menu opens.
    entries = OpenOverflowMenu(home);
    EXPECT_TRUE(OverflowEntry(entries, "fBtnSave")->isEnabled());
    home.OverflowMenu()->close();
}

TEST(LargeButtonText, ShortCaptionsStayOnOneLineLongOnesBreakNearTheMiddle) {
    test::WidgetApp();
    const QFontMetrics metrics(QApplication::font());
    EXPECT_EQ(LargeButtonText("Run", metrics, 76), "Run");
    // At 76 pixels, a caption with spaces breaks near the middle. "Zusammenarbeitsplanung" has no
    // space, so it stays whole even if it is wider than 76.
    EXPECT_EQ(LargeButtonText("Allowed class gaps", metrics, 76), "Allowed\nclass gaps");
    EXPECT_EQ(LargeButtonText("Teacher unavailable", metrics, 76), "Teacher\nunavailable");
    EXPECT_EQ(LargeButtonText("Zusammenarbeitsplanung", metrics, 76), "Zusammenarbeitsplanung");
    // At 1000 pixels the caption fits on one line, and its ampersand is still doubled.
    EXPECT_EQ(LargeButtonText("Help & About", metrics, 1000), "Help && About");
}

TEST(ImageList, FitsPicturesToItsSizeAndAnswersOutsideIndicesEmpty) {
    test::WidgetApp();
    TImageList list(16, 16);
    // Add returns the new picture's index, here 0, and scales the 32 pixel swatch to 16 by 16.
    // Index 1 (one past the end) and index -1 give a null image and a null icon.
    EXPECT_EQ(list.Add(Swatch(Qt::red)), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Image(0).size(), QSize(16, 16));
    EXPECT_TRUE(list.Image(1).isNull());
    EXPECT_TRUE(list.Icon(-1).isNull());
}

}  // namespace
}  // namespace korvane
