// The main window's ribbon at laptop and narrower widths in every language: each
// command of each tab shows whole or is in the tab's overflow menu, whose entries
// run their commands while enabled.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>
#include <QTest>
#include <sys/resource.h>

#include "tests/app/MainWindowFixture.h"
#include "tests/document/SolvedSampleSchool.h"
#include "tests/platform/QStringPrinter.h"
#include "tests/platform/RibbonReach.h"

namespace korvane {
namespace {

// One case of the suite. Language indexes the names in CaseName, from 0 to 3, and Width is the
// window width in pixels.
struct TRibbonCase {
    int Language;
    int Width;
};

// Names each case for gtest: {2, 1024} gives "RussianAt1024". A Language outside 0 to 3 has no
// name in the table.
std::string CaseName(const ::testing::TestParamInfo<TRibbonCase>& info) {
    static const char* const kNames[] = {"English", "Azerbaijani", "Russian", "Turkish"};
    return std::string(kNames[info.param.Language]) + "At" + std::to_string(info.param.Width);
}

class MainRibbonTest : public test::MainWindowFixture,
                       public ::testing::WithParamInterface<TRibbonCase> {
  protected:
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        PointUpdateCheckNowhere();
        test::FailOnUnscripted(fDialogs);
        // The language is chosen before the window is shown. The window then leaves any maximized
        // state before the resize, or the width would not take.
        AppRegistry().SetLanguageIndex(GetParam().Language);
        ASSERT_TRUE(ShowWindow<test::TNoUpdateMainWindow>());
        fWindow->setWindowState(Qt::WindowNoState);
        fWindow->resize(GetParam().Width, 700);
        QApplication::processEvents();
        // The resize only lands once the events run. The assert makes sure the ribbon really has
        // the case's width before anything is checked.
        ASSERT_EQ(fWindow->Ribbon()->width(), GetParam().Width);
    }

    // The window with the tab's overflow menu drawn where it opened.
    void ShotWithMenu(const TRibbonTab& tab, const QString& name) {
        // A grab of the window leaves out an open menu, which is a popup window of its own. The
        // menu is therefore grabbed apart and painted at its position, mapped into the window.
        QImage shot = fWindow->grab().toImage();
        QMenu& menu = *tab.OverflowMenu();
        if (menu.isVisible()) {
            QPainter painter(&shot);
            painter.drawPixmap(fWindow->mapFromGlobal(menu.pos()), menu.grab());
        }
        ASSERT_TRUE(shot.save(QStringLiteral(KORVANE_BINARY_DIR "/") + name));
    }

    TScriptedDialogs fDialogs;
};

TEST_P(MainRibbonTest, EveryCommandOfEveryTabIsOnShowOrInTheOverflowMenu) {
    TRibbon& ribbon = *fWindow->Ribbon();
    for (int i = 0; i < ribbon.count(); ++i) {
        test::ShowRibbonTab(ribbon, i);
        const TRibbonTab& tab = *ribbon.Tabs()[size_t(i)];
        SCOPED_TRACE(tab.objectName().toStdString());
        // A non-empty join names the commands that neither show on the tab nor are in its menu.
        EXPECT_EQ(test::CommandsOutOfReach(tab).join(','), "");
        EXPECT_EQ(tab.OverflowButton()->toolTip(), TextOf(354));
        // Pictures are saved only at 1024 px in English and Russian. A tab without an overflow is
        // shot here; one with an overflow is shot after its menu opens.
        const bool shot =
            GetParam().Width == 1024 && (GetParam().Language == 0 || GetParam().Language == 2);
        if (shot && tab.OverflowButtons().empty())
            ShotWithMenu(
                tab, QStringLiteral("main_ribbon_1024_%1_%2.png").arg(GetParam().Language).arg(i));
        // The menu lists exactly the buttons that do not show, with their captions.
        if (tab.OverflowButtons().empty()) continue;
        const QList<QAction*> entries = test::OpenOverflowMenu(tab);
        // Entries and overflow buttons pair up in order. Each pair is checked by object name,
        // short caption and enabled state.
        ASSERT_EQ(entries.size(), static_cast<qsizetype>(tab.OverflowButtons().size()));
        for (qsizetype e = 0; e < entries.size(); ++e) {
            const TBarLargeButton& button = *tab.OverflowButtons()[size_t(e)];
            EXPECT_EQ(entries[e]->objectName(), button.objectName());
            EXPECT_EQ(entries[e]->text(), SmallButtonText(button.Caption()));
            EXPECT_EQ(entries[e]->isEnabled(), button.isEnabled());
        }
        if (shot)
            ShotWithMenu(
                tab, QStringLiteral("main_ribbon_1024_%1_%2.png").arg(GetParam().Language).arg(i));
        // The menu is closed before the next tab opens its own.
        tab.OverflowMenu()->close();
    }
}

// Four languages at three widths each give twelve cases.
INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, MainRibbonTest,
                         ::testing::Values(TRibbonCase{0, 800}, TRibbonCase{0, 1024},
                                           TRibbonCase{0, 1366}, TRibbonCase{1, 800},
                                           TRibbonCase{1, 1024}, TRibbonCase{1, 1366},
                                           TRibbonCase{2, 800}, TRibbonCase{2, 1024},
                                           TRibbonCase{2, 1366}, TRibbonCase{3, 800},
                                           TRibbonCase{3, 1024}, TRibbonCase{3, 1366}),
                         CaseName);

// At 700 px in English and 800 px in Russian the HOME tab's last command is in the
// overflow menu: its entry runs the command once a project enables it, and follows the
// button's state when the menu opens.
class MainRibbonNarrowTest : public MainRibbonTest {};

TEST_P(MainRibbonNarrowTest, AnOverflowEntryRunsItsCommandWhileEnabled) {
    TRibbon& ribbon = *fWindow->Ribbon();
    test::ShowRibbonTab(ribbon, 0);
    const TRibbonTab& home = *ribbon.Tabs()[0];
    TBarLargeButton& mapping = *fWindow->fBtnXlsxMapping;
    int runs = 0;
    // The click handler is replaced by a counter, so triggering an entry runs no real command and
    // the count shows whether it ran.
    mapping.OnClick = [&] { ++runs; };
    QList<QAction*> entries = test::OpenOverflowMenu(home);
    QAction* entry = test::OverflowEntry(entries, "fBtnXlsxMapping");
    ASSERT_NE(entry, nullptr) << "the wizard is in the menu";
    EXPECT_FALSE(entry->isEnabled()) << "no project yet";
    entry->trigger();
    EXPECT_EQ(runs, 0);
    home.OverflowMenu()->close();

    // A new project and a refresh of the command states enable the button. The menu is opened
    // again to get entries made from that state.
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, QStringLiteral("School")));
    fWindow->UpdateCommandStates();
    entries = test::OpenOverflowMenu(home);
    entry = test::OverflowEntry(entries, "fBtnXlsxMapping");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    home.OverflowMenu()->close();
    // The entry is triggered after its menu has closed, and its action still runs the command.
    entry->trigger();
    EXPECT_EQ(runs, 1);
}

INSTANTIATE_TEST_SUITE_P(Languages, MainRibbonNarrowTest,
                         ::testing::Values(TRibbonCase{0, 700}, TRibbonCase{2, 800}), CaseName);

// A shown window that nobody touches lays its ribbon out no more and costs no CPU, with
// or without commands in the overflow menu.
class MainRibbonIdleTest : public MainRibbonTest {
  protected:
    // Returns user plus system CPU time of this process in seconds. For example, 1 s and 250000 µs
    // of user time with no system time give 1.25.
    static double ProcessCpuSeconds() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    int LayoutPasses() const {
        int passes = 0;
        for (const TRibbonTab* tab : fWindow->Ribbon()->Tabs()) passes += tab->LayoutPasses();
        return passes;
    }
};

TEST_P(MainRibbonIdleTest, AnIdleWindowLaysItsRibbonOutNoMoreAndUsesNoCpu) {
    SetCurrentProject(test::SolvedSampleSchool());
    fWindow->RebuildScheduleView();
    fWindow->UpdateCommandStates();
    // Three rounds of events let the layouts started by the project and the view finish before the
    // baseline counts are taken.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const int passes = LayoutPasses();
    ASSERT_GT(passes, 0) << "the shown tab was laid out";
    const double cpu = ProcessCpuSeconds();
    QTest::qWait(2000);
    EXPECT_EQ(LayoutPasses(), passes);
    // The bound for "no CPU" is half a second of CPU over the two-second wait.
    EXPECT_LT(ProcessCpuSeconds() - cpu, 0.5);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndWidths, MainRibbonIdleTest,
                         ::testing::Values(TRibbonCase{0, 1366}, TRibbonCase{2, 800}), CaseName);

}  // namespace
}  // namespace korvane
