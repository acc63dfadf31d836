/*
 * Checks the main window and the free functions behind it. The first tests call command-state,
 * caption, status-text, key, click, scroll, lock-name and startup-file rules directly, with no
 * window. MainWindowTest then starts real TFormMain windows with scripted dialogs and a temporary
 * folder. Those tests cover startup, opening and reopening, and file locks held by child
 * processes. ConflictSchool and PartialSampleSchool build projects with known conflicts.
 * ConflictNavigationTest adds hand-built pages, so F8 navigation has scroll areas and paint boxes
 * to find. Tests that change the current language, which is shared by all tests, set it back to 0
 * before they end.
 */
#include "app/UnitMain.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "document/KorvaneCommands.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "platform/EmbedFileVersion.h"  // the test program carries the version, as Korvane does
#include "platform/FileVersion.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/StatusBar.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/document/PartialSampleSchool.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/LockHolderProcess.h"
#include "tests/platform/QStringPrinter.h"
#include "tests/platform/TestFiles.h"

namespace korvane {
namespace {

using test::ChildHolder;

// An undoable edit that changes nothing, to fill the undo and redo stacks.
class TNoteCommand : public TKorvaneCommand {
  public:
    // Both steps do nothing, so executing and undoing leave the project as it was and only the
    // undo and redo stacks move, which is all CommandStatesFor reads in the test that uses it.
    void Execute(TKorvane_Project*) override {}
    void Undo(TKorvane_Project*) override {}
    QString Description(int) const override { return QStringLiteral("Note"); }
};

// The small school with its teachers unavailable where their Monday lessons stand:
// those lessons conflict (three of them). With two weeks, 5A's Math stands in week 0
// and 5B's Physics in week 1, one conflict on each sheet.
std::unique_ptr<TKorvane_Project> ConflictSchool(bool twoWeeks) {
    // Starts from the small school with its schedule; each unavailability added below falls on a
    // slot where a lesson of that teacher already stands.
    auto project = test::MakeSmallSchool();
    TScheduleInput& input = project->Input();
    if (!twoWeeks) {
        // Week 0, Monday: one teacher loses slot 0 and the other slots 1 and 2, so three lessons
        // land on unavailable time, which the conflict-panel test pins as ConflictCount 3.
        input.AddTeacherUnavailable(test::kAliyev, 0, wdMonday, 0);
        input.AddTeacherUnavailable(test::kCavadov, 0, wdMonday, 1);
        input.AddTeacherUnavailable(test::kCavadov, 0, wdMonday, 2);
    } else {
        // The form is switched to ftAltUstWeek through a copy of the options that is then set
        // back, giving the project two weeks in its cycle.
        TSolverOptions options = input.Options();
        options.Form = ftAltUstWeek;
        input.SetOptions(options);
        // The result is replaced by just two atoms: atom 1 in week 0 on Monday slot 0, and atom 4
        // in week 1 on Monday slot 2.
        project->SetResult(test::MakeResult(
            {{test::Atom(1, test::kClass5A, test::kMath, {test::kAliyev}), test::Slot(wdMonday, 0)},
             {test::Atom(4, test::kClass5B, test::kPhysics, {test::kCavadov}),
              TSlotKey::Make(1, wdMonday, 2)}},
            2));
        // Each teacher is unavailable only in the week where their atom stands, so each sheet
        // carries exactly one conflict, two in all, as the F8 tests assert.
        input.AddTeacherUnavailable(test::kAliyev, 0, wdMonday, 0);
        input.AddTeacherUnavailable(test::kCavadov, 1, wdMonday, 2);
    }
    // Rebuilt after the input changes so the cards carry the conflict marks; ConflictCount counts
    // marked cards, which is why a filter that shows no row gives 0 later on.
    project->RebuildGraphicsFromResult();
    return project;
}

// Settings, locks and the current project of each test are its own.
class MainWindowTest : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        // The base fixture's setup runs first, so the overrides below apply on top of it.
        test::MainWindowFixture::SetUp();
        // The update check is given no target before any window starts.
        PointUpdateCheckNowhere();
        // An unscripted dialog becomes a test failure instead of waiting for input.
        test::FailOnUnscripted(fDialogs);
    }

    // A window started with the given command line, shown and first-activated.
    TFormMain& StartWindow(const QStringList& arguments = {QStringLiteral("Korvane")}) {
        // EXPECT rather than ASSERT because the method returns a reference: a failed show is
        // recorded and the test goes on.
        EXPECT_TRUE(ShowWindow(arguments));
        // Activation is forced because the window does its first-activation work (translation,
        // command states, the file named on the command line) only when activated.
        QApplication::setActiveWindow(fWindow.get());
        return *fWindow;
    }

    // Writes the project into the test's temporary folder under name and returns the full path, so
    // saved files vanish with the fixture.
    QString SaveProject(TKorvane_Project& project, const QString& name) {
        const QString path = fFiles.filePath(name);
        project.SaveToFile(path);
        return path;
    }

    // Opening asked is refused as open in another copy, and nothing is opened.
    void ExpectOpenRefusedAsHeld(TFormMain& window, const QString& asked) {
        // Cleared first so boxes from earlier steps do not count toward the single one expected.
        fDialogs.Boxes.clear();
        window.OpenProjectFile(asked);
        ASSERT_EQ(fDialogs.Boxes.size(), 1u);
        EXPECT_EQ(fDialogs.Boxes[0].Text, "The file \"" + QFileInfo(asked).fileName() +
                                              "\" is already open in another instance of the "
                                              "program.");
        // A refused open leaves neither a project nor a file lock; both callers use this before
        // any project is open.
        EXPECT_EQ(CurrentProject(), nullptr);
        EXPECT_EQ(window.OpenFileMutex(), nullptr);
    }

    void Shot(const QString& name) {
        // A fixed 1280x720 size so every screenshot has the same dimensions.
        fWindow->resize(1280, 720);
        QTest::qWait(50);  // the layouts settle level by level
        // The image goes into KORVANE_BINARY_DIR; a failed save fails the test.
        ASSERT_TRUE(fWindow->grab().save(QStringLiteral(KORVANE_BINARY_DIR "/") + name));
    }

    // Holds the test's saved projects, links and FIFOs; removed with the fixture.
    QTemporaryDir fFiles;
    // Records every message box the window shows; tests read Boxes for count, type and text.
    TScriptedDialogs fDialogs;
};

// ---- rules without a window ----

TEST(MainWindowRules, CommandStatesFollowTheProject) {
    // With no project every state keeps its default; the lines below pin which defaults are true.
    EXPECT_EQ(CommandStatesFor(nullptr), TCommandStates{});
    const TCommandStates none = CommandStatesFor(nullptr);
    EXPECT_FALSE(none.Save);
    // Help, user settings and the Excel template stay available without a project.
    EXPECT_TRUE(none.Help && none.UserSettings && none.XlsxTemplate);

    // A fresh psNew project enables editing and solving but not export, statistics, undo or redo;
    // the small school below, with its schedule, turns export and statistics on.
    TKorvane_Project project(psNew, "School");
    TCommandStates s = CommandStatesFor(&project);
    EXPECT_TRUE(s.Save && s.SaveAs && s.Run && s.Loads && s.AllowedGap && s.Designer);
    EXPECT_FALSE(s.Rooms);
    EXPECT_FALSE(s.ExportXlsx || s.Stats || s.Undo || s.Redo);
    // Rooms follows the room-mode flag.
    project.SetUseRoomMode(true);
    EXPECT_TRUE(CommandStatesFor(&project).Rooms);

    auto school = test::MakeSmallSchool();
    s = CommandStatesFor(school.get());
    EXPECT_TRUE(s.ExportXlsx && s.Stats);
    // One executed command enables Undo; undoing it moves the command to the redo side, swapping
    // the two states.
    school->ExecuteCommand(std::make_unique<TNoteCommand>());
    s = CommandStatesFor(school.get());
    EXPECT_TRUE(s.Undo);
    EXPECT_FALSE(s.Redo);
    school->Undo();
    s = CommandStatesFor(school.get());
    EXPECT_FALSE(s.Undo);
    EXPECT_TRUE(s.Redo);
}

TEST(MainWindowRules, CaptionShowsVersionNameFileAndModifiedMark) {
    // Without a project the caption is only the program name and version.
    EXPECT_EQ(MainCaption(nullptr, "1.0"), "Korvane 1.0");
    TKorvane_Project project(psNew, "School");
    // Only the file name of the path appears, in square brackets; a modified project ends with "
    // *".
    project.SetFileName("/home/planner/plans/school.korvane");
    project.SetIsModified(true);
    EXPECT_EQ(MainCaption(&project, "1.0"), "Korvane 1.0 - School [school.korvane] *");
    project.SetIsModified(false);
    EXPECT_EQ(MainCaption(&project, "1.4"), "Korvane 1.4 - School [school.korvane]");
    // A project with no file name gets no bracket part, yet still shows the modified mark.
    TKorvane_Project fresh(psNew, "New school");
    fresh.SetIsModified(true);
    EXPECT_EQ(MainCaption(&fresh, "1.0"), "Korvane 1.0 - New school *");
}

TEST(MainWindowRules, ConflictPanelAndResultStatusTexts) {
    // Language 0 gives the English texts compared below.
    SetCurrentLanguage(0);
    EXPECT_EQ(ConflictPanelText(nullptr), "");
    auto school = test::MakeSmallSchool();
    school->RebuildGraphicsFromResult();
    // No conflict shows a tick with 0.
    EXPECT_EQ(ConflictPanelText(school.get()), "✓ 0");
    auto conflicts = ConflictSchool(false);
    ASSERT_EQ(conflicts->ConflictCount(), 3);
    EXPECT_EQ(ConflictPanelText(conflicts.get()), "⚠ 3 conflicts");
    // In language 2 only the word after the count changes; the mark and the number stay.
    SetCurrentLanguage(2);
    EXPECT_EQ(ConflictPanelText(conflicts.get()), "⚠ 3 " + TextOf(170, 2));
    SetCurrentLanguage(0);

    EXPECT_EQ(ResultStatusText(srOK), "OK");
    EXPECT_EQ(ResultStatusText(srPartial), "Partial");
    EXPECT_EQ(ResultStatusText(srInfeasible), "Infeasible");
    EXPECT_EQ(ResultStatusText(srTimeout), "Timeout");
    // A status value outside the named ones yields "?".
    EXPECT_EQ(ResultStatusText(static_cast<TScheduleResultStatus>(9)), "?");
}

TEST(MainWindowRules, KeysMatchExactlyTheirModifiersAndRespectEditFocusAndProject) {
    using A = TFormKeyAction;
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // Each case is a key, its exact modifiers, whether an edit box has focus, whether a project is
    // open, and the expected action.
    struct Case {
        int Key;
        Qt::KeyboardModifiers Mods;
        bool Edit, Project;
        A Expected;
    };
    // Extra modifiers cancel a key (Shift+F1, Ctrl+Alt+Z, Ctrl+F8) but the keypad modifier does
    // not; Ctrl+Shift+Z is a second redo. F1 works without a project while undo, redo and F8 need
    // one, and an edit box with focus silences F1, Ctrl+Z and F8 in the listed cases.
    for (const Case& c : {
             Case{Qt::Key_F1, {}, false, false, A::fkHelp},
             Case{Qt::Key_F1, {}, false, true, A::fkHelp},
             Case{Qt::Key_F1, shift, false, true, A::fkNone},
             Case{Qt::Key_F1, {}, true, true, A::fkNone},
             Case{Qt::Key_Z, ctrl, false, true, A::fkUndo},
             Case{Qt::Key_Z, ctrl, false, false, A::fkNone},
             Case{Qt::Key_Z, ctrl, true, true, A::fkNone},
             Case{Qt::Key_Z, ctrl | Qt::AltModifier, false, true, A::fkNone},
             Case{Qt::Key_Y, ctrl, false, true, A::fkRedo},
             Case{Qt::Key_Y, ctrl, false, false, A::fkNone},
             Case{Qt::Key_Z, ctrl | shift, false, true, A::fkRedo},
             Case{Qt::Key_F8, {}, false, true, A::fkNextConflict},
             Case{Qt::Key_F8, {}, false, false, A::fkNone},
             Case{Qt::Key_F8, {}, true, true, A::fkNone},
             Case{Qt::Key_F8, ctrl, false, true, A::fkNone},
             Case{Qt::Key_F8, Qt::KeypadModifier, false, true, A::fkNextConflict},
         }) {
        // The streamed values name the failing case in the message.
        EXPECT_EQ(FormKeyAction(c.Key, c.Mods, c.Edit, c.Project), c.Expected)
            << c.Key << " mods " << c.Mods.toInt() << " edit " << c.Edit << " project "
            << c.Project;
    }
}

TEST(MainWindowRules, ConflictPanelClickIsTheLeftButtonInsidePanelOne) {
    // With 400 and 200 as the last two arguments, x from 400 to 599 counts while 399 and 600 do
    // not: the range is closed at the left and open at the right. The right button never counts.
    EXPECT_TRUE(IsConflictPanelClick(Qt::LeftButton, 400, 400, 200));
    EXPECT_TRUE(IsConflictPanelClick(Qt::LeftButton, 599, 400, 200));
    EXPECT_FALSE(IsConflictPanelClick(Qt::LeftButton, 600, 400, 200));
    EXPECT_FALSE(IsConflictPanelClick(Qt::LeftButton, 399, 400, 200));
    EXPECT_FALSE(IsConflictPanelClick(Qt::RightButton, 450, 400, 200));
}

TEST(MainWindowRules, ScrollingKeepsTheCardSixtyPixelsInside) {
    // Read as scroll position, view width, card left and card right. 520 is within 60 of 500, so
    // 520 − 60 = 460; 30 − 60 is clamped to 0; 480 + 60 − 300 = 240; a card at 100..200 keeps
    // position 0.
    EXPECT_EQ(ScrollToShow(500, 300, 520, 600), 460);  // left edge too close to the view's
    EXPECT_EQ(ScrollToShow(100, 300, 30, 80), 0);      // never before 0
    EXPECT_EQ(ScrollToShow(0, 300, 400, 480), 240);    // right edge + 60 into view
    EXPECT_EQ(ScrollToShow(0, 300, 100, 200), 0);      // already in view
}

TEST(MainWindowRules, FileMutexNameHashesTheCanonicalPath) {
    // The name is a fixed prefix plus a hex digest of the path; the next lines pin that ".." parts
    // are resolved first, that case is kept, and that a symlink maps to its target.
    EXPECT_EQ(FileMutexName("/home/planner/School.korvane"),
              "Local\\Korvane_File_3ea7acadc05532ca20f5f77b5641aa49");
    EXPECT_EQ(FileMutexName("/home/planner/plans/../School.korvane"),
              FileMutexName("/home/planner/School.korvane"));
    EXPECT_NE(FileMutexName("/home/planner/school.korvane"),
              FileMutexName("/home/planner/School.korvane"));  // names are case-sensitive here
    QTemporaryDir dir;
    const QString target = dir.filePath("School.korvane");
    // The target must exist for the link to resolve to it.
    QFile(target).open(QIODevice::WriteOnly);
    // QFile::link makes a symbolic link, so both names share one canonical path.
    ASSERT_TRUE(QFile::link(target, dir.filePath("link.korvane")));
    EXPECT_EQ(FileMutexName(dir.filePath("link.korvane")), FileMutexName(target));
}

TEST(MainWindowRules, StartupFileIsAnExistingKorvaneFileInAnyCase) {
    QTemporaryDir dir;
    for (const char* name : {"A.KORVANE", "b.korvane", "c.txt"}) {
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    }
    // The extension is matched whatever its case, the file must exist, and a folder is refused.
    EXPECT_EQ(StartupProjectFile({"Korvane", dir.filePath("A.KORVANE")}),
              dir.filePath("A.KORVANE"));
    EXPECT_EQ(StartupProjectFile({"Korvane", dir.filePath("c.txt")}), "");
    EXPECT_EQ(StartupProjectFile({"Korvane", dir.filePath("missing.korvane")}), "");
    EXPECT_EQ(StartupProjectFile({"Korvane"}), "");
    EXPECT_EQ(StartupProjectFile({"Korvane", dir.path()}), "");  // a folder is no file
    const QString cwd = QDir::currentPath();
    // A relative argument is resolved against the current folder and returned absolute; the folder
    // is restored after because it is process-wide.
    QDir::setCurrent(dir.path());
    EXPECT_EQ(StartupProjectFile({"Korvane", "b.korvane"}), dir.filePath("b.korvane"));
    QDir::setCurrent(cwd);
}

TEST(MainWindowRules, StartupProblemNamesAMissingProjectFileOnly) {
    SetCurrentLanguage(0);
    QTemporaryDir dir;
    QFile(dir.filePath("b.korvane")).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath("missing.KORVANE");
    // Only a missing file with a Korvane extension, here in upper case, is a problem; a missing
    // file of another kind, or no argument, gives no text.
    EXPECT_EQ(StartupProjectFileProblem({"Korvane", missing}),
              "The project file \"" + missing + "\" does not exist.");
    EXPECT_EQ(StartupProjectFileProblem({"Korvane", dir.filePath("b.korvane")}), "");
    EXPECT_EQ(StartupProjectFileProblem({"Korvane", dir.filePath("missing.txt")}), "");
    EXPECT_EQ(StartupProjectFileProblem({"Korvane"}), "");
    SetCurrentLanguage(2);
    // The message follows the current language.
    EXPECT_EQ(StartupProjectFileProblem({"Korvane", missing}),
              QString::fromUtf8("Файл проекта \"") + missing + QString::fromUtf8("\" не существует."));
    SetCurrentLanguage(0);
}

TEST(MainWindowRules, DialogSpecsCarryTheFiltersAndOptions) {
    const TFileDialogRequest open = OpenProjectDialogRequest();
    // Filters are description|pattern pairs joined by "|"; the open dialog adds all files as a
    // second choice, the save dialog offers projects only.
    EXPECT_EQ(open.Filter, "Korvane project (*.korvane)|*.korvane|All files (*.*)|*.*");
    EXPECT_EQ(open.DefaultSuffix, "korvane");
    EXPECT_TRUE(open.FileMustExist && open.PathMustExist);
    EXPECT_FALSE(open.OverwritePrompt);
    const TFileDialogRequest save = SaveProjectDialogRequest();
    EXPECT_EQ(save.Filter, "Korvane project (*.korvane)|*.korvane");
    EXPECT_TRUE(save.OverwritePrompt && save.PathMustExist);
    EXPECT_FALSE(save.FileMustExist);
}

// ---- the window ----

TEST_F(MainWindowTest, EmptyWindowHasItsRibbonStatusAndCaption) {
    TFormMain& window = StartWindow();
    // The started window registers itself as the global main form.
    EXPECT_EQ(FormMain(), &window);
    EXPECT_EQ(window.windowTitle(), "Korvane " + AppVersionText());
    EXPECT_EQ(window.StatusText(), "No project");
    EXPECT_EQ(window.StatusBar->PanelText(1), "");
    // The status text takes the width the conflict counter leaves.
    const int statusWidth = std::max(400, window.StatusBar->width() - 200);
    EXPECT_EQ(window.StatusBar->Panel(0)->geometry().left(), 0);
    EXPECT_EQ(window.StatusBar->Panel(0)->width(), statusWidth);
    EXPECT_EQ(window.StatusBar->PanelWidth(0), statusWidth);
    EXPECT_EQ(window.StatusBar->Panel(1)->geometry().left(), statusWidth);
    EXPECT_EQ(window.StatusBar->Panel(1)->width(), 200);
    EXPECT_EQ(window.font().pixelSize(), 15);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.findChild<QTabWidget*>("PageControl"), window.PageControl);
    ASSERT_NE(window.DragHint(), nullptr);
    EXPECT_FALSE(window.DragHint()->isVisible());
    // Every image index used below, up to 27, must fall within these 28.
    EXPECT_EQ(window.IconList()->Count(), 28);
    // The main-instance lock is taken at start; no file lock exists until a project is opened.
    ASSERT_TRUE(window.MainInstanceMutex() && window.MainInstanceMutex()->Held());
    EXPECT_EQ(window.OpenFileMutex(), nullptr);
    EXPECT_EQ(HintPause(), 200);
    EXPECT_EQ(HintHidePause(), 8000);

    // Tabs, groups and bars in order, each button in its bar.
    const TRibbon& ribbon = *window.Ribbon();
    ASSERT_EQ(ribbon.count(), 3);
    EXPECT_EQ(ribbon.tabText(0), "HOME");
    EXPECT_EQ(ribbon.tabText(1), "SCHEDULE");
    EXPECT_EQ(ribbon.tabText(2), "INPUT");
    QStringList groups;
    // Groups are gathered across all tabs in order and compared by object name, which pins their
    // sequence through the tabs.
    for (const TRibbonTab* tab : ribbon.Tabs()) {
        for (const TRibbonTabGroup* group : tab->Groups()) groups << group->objectName();
    }
    EXPECT_EQ(groups.join(','),
              "fGrpProject,fGrpPrint,fGrpSolver,fGrpEdit,fGrpTest,fGrpInput,fGrpPrefs");
    QStringList project;
    for (const TBarLargeButton* b : window.fBarProject->Buttons()) project << b->objectName();
    EXPECT_EQ(project.join(','),
              "fBtnNew,fBtnOpen,fBtnOpenRecent,fBtnSave,fBtnSaveAs,fBtnSettings,fBtnUserSettings,"
              "fBtnExit,fBtnHelp");
    QStringList print;
    for (const TBarLargeButton* b : window.fBarPrint->Buttons()) print << b->objectName();
    EXPECT_EQ(print.join(','),
              "fBtnDesigner,fBtnStats,fBtnExportXlsx,fBtnXlsxTemplate,fBtnXlsxImport,"
              "fBtnXlsxMapping");
    EXPECT_EQ(window.fGrpPrint->Caption(), "Designer");
    EXPECT_EQ(window.fGrpInput->Caption(), "Editors");

    // Captions, hints, images and enabled states without a project.
    EXPECT_EQ(window.fBtnNew->Hint(), "New (Ctrl+N)");
    EXPECT_EQ(window.fBtnRun->Hint(), "Run (F5)");
    EXPECT_EQ(window.fBtnUndo->Hint(), "Undo (Ctrl+Z)");
    EXPECT_EQ(window.fBtnExportXlsx->Hint(),
              "Export schedule to Excel (per class and per teacher sheets)");
    EXPECT_EQ(window.fBtnHelp->Hint(), "Help (F1)");
    EXPECT_EQ(window.fBtnStats->Hint(), "Statistics dashboard");
    EXPECT_EQ(window.fBtnOpenRecent->ImageIndex(), 1);
    EXPECT_EQ(window.fBtnUserSettings->ImageIndex(), 27);
    EXPECT_EQ(window.fBtnNew->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(window.fBtnRun->ShortCut(), QKeySequence(Qt::Key_F5));
    // The window's own keys are not button shortcuts as well: each acts once.
    EXPECT_TRUE(window.fBtnUndo->ShortCut().isEmpty());
    EXPECT_TRUE(window.fBtnRedo->ShortCut().isEmpty());
    EXPECT_TRUE(window.fBtnHelp->ShortCut().isEmpty());
    // With no project only the always-available commands are enabled.
    EXPECT_TRUE(window.fBtnNew->isEnabled());
    EXPECT_TRUE(window.fBtnHelp->isEnabled());
    EXPECT_TRUE(window.fBtnXlsxTemplate->isEnabled());
    EXPECT_FALSE(window.fBtnSave->isEnabled());
    EXPECT_FALSE(window.fBtnRun->isEnabled());
    EXPECT_FALSE(window.fBtnUndo->isEnabled());
    // Leaves main_window_empty.png in the build directory.
    Shot("main_window_empty.png");
}

TEST_F(MainWindowTest, DestroyingTheWindowStoresTheLanguageAndFreesProjectAndLocks) {
    AppRegistry().SetLanguageIndex(7);  // out of range: English
    TFormMain& window = StartWindow();
    // The stored 7 is out of range, so the window falls back to 0.
    EXPECT_EQ(CurrentLanguage(), 0);
    // Changed after start; destroying the window must write this 3 back.
    SetCurrentLanguage(3);
    window.OpenProjectFile(SaveProject(*test::MakeSmallSchool(), "school.korvane"));
    ASSERT_NE(window.OpenFileMutex(), nullptr);
    const QString lock = window.OpenFileMutex()->Name();
    // Destroying the window stores the language, clears the current project and the main form, and
    // releases both locks; Exists checks the locks by name from outside the window.
    fWindow.reset();
    EXPECT_EQ(AppRegistry().LanguageIndex(), 3);
    EXPECT_EQ(CurrentProject(), nullptr);
    EXPECT_EQ(FormMain(), nullptr);
    EXPECT_FALSE(NamedMutex::Exists(lock));
    EXPECT_FALSE(NamedMutex::Exists("Local\\Korvane_MainInstance"));
}

TEST_F(MainWindowTest, RussianCaptionsFromTheStoredLanguage) {
    AppRegistry().SetLanguageIndex(2);
    TFormMain& window = StartWindow();
    EXPECT_EQ(CurrentLanguage(), 2);
    EXPECT_EQ(window.fBtnNew->Caption(), TextOf(14, 2));
    EXPECT_EQ(window.fBtnNew->Hint(), TextOf(14, 2) + " (Ctrl+N)");
    EXPECT_EQ(window.Ribbon()->tabText(0), TextOf(24, 2));
    EXPECT_EQ(window.fGrpProject->Caption(), TextOf(21, 2));
    EXPECT_EQ(window.StatusText(), TextOf(305, 2));
    // Guards against equal texts in both languages, which would let the checks above pass whatever
    // the language.
    EXPECT_NE(TextOf(14, 2), TextOf(14, 0));
    // Switching back re-captions through the translation entry.
    SetCurrentLanguage(0);
    // TranslateForm re-captions the open window after the switch.
    TranslateForm(&window);
    EXPECT_EQ(window.fBtnNew->Caption(), "New");
}

TEST_F(MainWindowTest, CommandLineOpensKorvaneFilesInAnyCaseOnly) {
    auto school = test::MakeSmallSchool();
    school->SetName("School");
    // An upper-case extension, still accepted on the command line.
    const QString upper = SaveProject(*school, "School.KORVANE");
    StartWindow({"Korvane", upper});
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->FileName(), upper);
    // The version in the caption is the one the test program embeds.
    EXPECT_EQ(fWindow->windowTitle(), "Korvane 1.0 - School [School.KORVANE]");
    // After a load the status gives the file, the solver status and the hard and soft counts, all
    // zero here.
    EXPECT_EQ(fWindow->StatusText(), "Loaded: " + upper + " | Solver: OK | hard=0 soft=0");
    // A successful open puts the file first in the reopen list.
    EXPECT_EQ(AppRegistry().ReopenList().value(0), upper);
    EXPECT_TRUE(fWindow->fBtnRun->isEnabled());
    EXPECT_TRUE(fWindow->fBtnStats->isEnabled());
    EXPECT_EQ(fWindow->StatusBar->PanelText(1), "✓ 0");
    // The window is destroyed and the current project cleared so the second start begins empty.
    fWindow.reset();
    SetCurrentProject(nullptr);

    // Same content under a .txt name: ignored without a box and without a project.
    QFile::copy(upper, fFiles.filePath("school.txt"));
    StartWindow({"Korvane", fFiles.filePath("school.txt")});
    EXPECT_EQ(CurrentProject(), nullptr);
    EXPECT_TRUE(fDialogs.Boxes.empty());
}

TEST_F(MainWindowTest, AMissingCommandLineFileIsNamedAndTheWindowStartsEmpty) {
    const QString missing = fFiles.filePath("gone.korvane");
    StartWindow({"Korvane", missing});
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    // A plain message box, and the only one shown.
    EXPECT_EQ(fDialogs.Boxes[0].Type, TBoxType::btMessage);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "The project file \"" + missing + "\" does not exist.");
    EXPECT_EQ(CurrentProject(), nullptr);
    // The window still starts, in its no-project state.
    EXPECT_EQ(fWindow->StatusText(), "No project");
    EXPECT_FALSE(fWindow->fBtnSave->isEnabled());
}

// The updater has started: the program's loop ends and the rest of the first
// activation (translation, command states, the file to open) does not run.
class TUpdatingWindow : public TFormMain {
  public:
    using TFormMain::TFormMain;
    // Reports that the updater started, which ends the first activation early.
    bool OfferUpdate() override { return true; }
};

TEST_F(MainWindowTest, StartedUpdaterEndsTheLoopBeforeTheFileOpens) {
    const QString path = SaveProject(*test::MakeSmallSchool(), "school.korvane");
    // Built directly rather than through StartWindow so the test runs its own loop and sees how it
    // ends.
    TUpdatingWindow window({"Korvane", path});
    QEventLoop loop;  // stands for the program's loop
    // If the window never exits the loop, the timer ends it with code 1 after five seconds,
    // failing the check below instead of hanging.
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    window.show();
    // Code 0 shows that the window ended the loop itself.
    EXPECT_EQ(loop.exec(), 0);
    // Setup did run, yet the file named on the command line was never opened.
    EXPECT_TRUE(window.Initialized());
    EXPECT_EQ(CurrentProject(), nullptr);
}

TEST_F(MainWindowTest, FailedOpensShowTheirMessageAndChangeNothing) {
    TFormMain& window = StartWindow();
    const QString good = SaveProject(*test::MakeSmallSchool(), "good.korvane");
    window.OpenProjectFile(good);
    TKorvane_Project* before = CurrentProject();
    ASSERT_NE(before, nullptr);
    // Lock name kept to show the failed opens leave it as it was.
    const QString lock = window.OpenFileMutex()->Name();

    const QString missing = fFiles.filePath("missing.korvane");
    const QString corrupt = fFiles.filePath("corrupt.korvane");
    QFile file(corrupt);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes that are not a project; the reader's own reason ends up in brackets in the message.
    file.write("not a project");
    file.close();
    window.OpenProjectFile(missing);
    window.OpenProjectFile(corrupt);
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    // A missing file gives only its path after the prefix; a damaged one gets the longer text with
    // the reader's reason.
    EXPECT_EQ(fDialogs.Boxes[0].Text, "Open failed: " + missing);
    EXPECT_EQ(fDialogs.Boxes[1].Text,
              "Open failed: The file \"corrupt.korvane\" is not a Korvane project or is damaged. "
              "(incorrect header check)");
    // Failures keep the previous project and lock, take no lock under the damaged file's name, and
    // add nothing to the reopen list.
    EXPECT_EQ(CurrentProject(), before);
    EXPECT_EQ(window.OpenFileMutex()->Name(), lock);
    EXPECT_FALSE(NamedMutex::Exists(FileMutexName(corrupt)));
    EXPECT_EQ(AppRegistry().ReopenList(), QStringList{good});
}

// A file that is not a project says so in the interface language; the reader's
// words follow in brackets. A file the system cannot read keeps the system's reason.
TEST(MainWindowRules, AnUnreadableProjectIsNamedAndCalledDamagedInEveryLanguage) {
    struct TCase {
        int Language;
        QString Text;
    };
    // The path is never read; ProjectOpenFailedText only builds text, taking the file name from
    // the path.
    const QString path = "/home/planner/Schools/school.korvane";
    for (const TCase& c :
         {TCase{0,
                "Open failed: The file \"school.korvane\" is not a Korvane project or is "
                "damaged. (buffer error)"},
          TCase{1,
                "Açmaq alınmadı: \"school.korvane\" faylı Korvane layihəsi deyil və ya "
                "zədələnib. (buffer error)"},
          TCase{2,
                "Не удалось открыть: Файл \"school.korvane\" не является проектом Korvane "
                "или повреждён. (buffer error)"},
          TCase{3,
                "Açılamadı: \"school.korvane\" dosyası bir Korvane projesi değil ya da bozuk. "
                "(buffer error)"}}) {
        SetCurrentLanguage(c.Language);
        // true picks the not-a-project text, followed by the reader's reason in brackets.
        EXPECT_EQ(ProjectOpenFailedText(path, "buffer error", true), c.Text);
    }
    SetCurrentLanguage(0);
    // An empty reason drops the bracket part.
    EXPECT_EQ(ProjectOpenFailedText(path, "", true),
              "Open failed: The file \"school.korvane\" is not a Korvane project or is damaged.");
    // With false the reason follows the prefix as given, without the file name.
    EXPECT_EQ(ProjectOpenFailedText(path, "Permission denied", false),
              "Open failed: Permission denied");
}

TEST_F(MainWindowTest, FileHeldByAnotherProcessOpensOnlyAfterItEnds) {
    TFormMain& window = StartWindow();
    auto school = test::MakeSmallSchool();
    const QString path = SaveProject(*school, "shared.korvane");
    // A child process holds the file's lock exclusively, as another copy of the program would.
    ChildHolder other(FileMutexName(path), NamedMutex::TMode::mmExclusive);
    ASSERT_TRUE(other.Held());
    ExpectOpenRefusedAsHeld(window, path);
    EXPECT_EQ(window.StatusText(), "No project");
    // Ending the child frees the lock and the same open now succeeds.
    other.End();
    window.OpenProjectFile(path);
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_TRUE(window.OpenFileMutex()->Held());
    // The only box is still the earlier refusal.
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);
}

// Another copy holds the file under its own path; this one is asked for a hard link
// of it: the same file, so it is refused as open, until the other copy lets it go.
TEST_F(MainWindowTest, AHardLinkOfAFileOpenInAnotherCopyIsRefusedAsOpen) {
    TFormMain& window = StartWindow();
    const QString path = SaveProject(*test::MakeSmallSchool(), "shared.korvane");
    const QString link = fFiles.filePath("link.korvane");
    // ::link makes a hard link: a second path to the same file.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    // The path-based names differ and only the identity-based names tie the two paths together.
    ASSERT_NE(FileMutexName(link), FileMutexName(path));
    ASSERT_EQ(FileIdentityMutexName(link), FileIdentityMutexName(path));
    {
        // Both locks are held by child processes inside this block; once the block closes, the
        // open below succeeds.
        ChildHolder otherPath(FileMutexName(path));
        ChildHolder otherIdentity(FileIdentityMutexName(path));
        ASSERT_TRUE(otherPath.Held() && otherIdentity.Held());
        ExpectOpenRefusedAsHeld(window, link);
        // The refused open took no lock under the link's path either.
        EXPECT_FALSE(NamedMutex::Exists(FileMutexName(link)));
    }
    window.OpenProjectFile(link);
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);
    // Now this window holds the file by both names: another copy opening it by its
    // first path is refused too.
    ASSERT_NE(window.OpenFileIdentityMutex(), nullptr);
    EXPECT_EQ(window.OpenFileIdentityMutex()->Name(), FileIdentityMutexName(path));
    EXPECT_TRUE(NamedMutex::Exists(FileIdentityMutexName(path)));
}

// A folder or a FIFO named like a project is no project file: said so, reason and all,
// in the interface language, whether it is opened from the window or named on the
// command line, and a FIFO is never waited on.
TEST_F(MainWindowTest, AFolderOrAFifoIsNoProjectFile) {
    // Reason prefixes per language, indexed by the language number set in the loop.
    const char* const reasons[] = {"Not a project file: ", "Layihə faylı deyil: ",
                                   "Не файл проекта: ", "Proje dosyası değil: "};
    TFormMain& window = StartWindow();
    const QString good = SaveProject(*test::MakeSmallSchool(), "good.korvane");
    window.OpenProjectFile(good);
    const TKorvane_Project* before = CurrentProject();
    ASSERT_NE(before, nullptr);
    // A folder and a FIFO with project names are created in the temporary folder.
    const QStringList paths = test::FolderAndFifoIn(fFiles, "folder.korvane", "fifo.korvane");
    for (int language = 0; language < 4; ++language) {
        SetCurrentLanguage(language);
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString() + " in language " + std::to_string(language));
            fDialogs.Boxes.clear();
            const QString name = QFileInfo(path).fileName();
            window.OpenProjectFile(path);
            ASSERT_EQ(fDialogs.Boxes.size(), 1u);
            // TextOf(325), then TextOf(355) with %s replaced by the file name, then the language's
            // reason prefix and the full path in brackets.
            EXPECT_EQ(fDialogs.Boxes[0].Text,
                      TextOf(325) + ": " + QString(TextOf(355)).replace("%s", name) + " (" +
                          QString::fromUtf8(reasons[language]) + path + ")");
            // The good project and its lock survive every failed attempt.
            EXPECT_EQ(CurrentProject(), before);
            EXPECT_EQ(window.OpenFileMutex()->Name(), FileMutexName(good));
            EXPECT_FALSE(NamedMutex::Exists(FileMutexName(path)));
            // The startup path refuses them too, and its problem line names the full path rather
            // than the file name.
            EXPECT_EQ(StartupProjectFile({"Korvane", path}), "");
            EXPECT_EQ(StartupProjectFileProblem({"Korvane", path}),
                      QString(TextOf(355)).replace("%s", path));
        }
        // Checks that TextOf(355) differs from another language's, so each pass of the loop tests
        // a real translation.
        EXPECT_NE(TextOf(355), TextOf(355, language == 0 ? 1 : 0));
    }
    SetCurrentLanguage(0);
}

TEST_F(MainWindowTest, AnotherRunningCopyDoesNotStopTheWindow) {
    // A child holds the main-instance lock in shared mode; this window still takes it and sees
    // that it existed before.
    ChildHolder other("Local\\Korvane_MainInstance", NamedMutex::TMode::mmShared);
    ASSERT_TRUE(other.Held());
    TFormMain& window = StartWindow();
    ASSERT_NE(window.MainInstanceMutex(), nullptr);
    EXPECT_TRUE(window.MainInstanceMutex()->Held());
    EXPECT_TRUE(window.MainInstanceMutex()->AlreadyExisted());
}

TEST_F(MainWindowTest, OpeningTheHeldFileAgainReloadsItKeepingTheLock) {
    TFormMain& window = StartWindow();
    auto school = test::MakeSmallSchool();
    school->SetName("First");
    const QString path = SaveProject(*school, "held.korvane");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(fFiles.path());
    window.OpenProjectFile("held.korvane");  // relative: made absolute
    // Restored at once because the current folder is process-wide.
    QDir::setCurrent(cwd);
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->FileName(), path);
    // The lock's address is kept to show that a reload reuses the same object instead of taking a
    // new one.
    const NamedMutex* lock = window.OpenFileMutex();

    school->SetName("Second");
    school->SaveToFile(path);
    // Opening the held file again reloads its content without a refusal box.
    window.OpenProjectFile(path);
    EXPECT_TRUE(fDialogs.Boxes.empty());
    EXPECT_EQ(CurrentProject()->Name(), "Second");
    EXPECT_EQ(window.OpenFileMutex(), lock);
    EXPECT_TRUE(lock->Held());

    // A damaged file on reload changes nothing.
    TKorvane_Project* current = CurrentProject();
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A single byte leaves the file unreadable as a project.
    damaged.write("x");
    damaged.close();
    window.OpenProjectFile(path);
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_TRUE(fDialogs.Boxes[0].Text.startsWith("Open failed: "));
    EXPECT_EQ(CurrentProject(), current);
    EXPECT_EQ(window.OpenFileMutex(), lock);
}

// Two sheets, each on a hand-built page with a scroll box and a paint box.
class ConflictNavigationTest : public MainWindowTest {
  protected:
    // One page per grid sheet, in sheet order, so page index equals sheet index. Each paint box is
    // sized to its sheet's content inside a 300x200 scroll area, which gives the scroll bars room
    // where the content is larger.
    void BuildPages(TFormMain& window) {
        for (const auto& sheet : CurrentProject()->GridSheets()) {
            auto* page = new QWidget;
            // The scroll area is the page's first child, which the F8 test reaches through
            // children().at(0).
            auto* scroll = new QScrollArea(page);
            scroll->setGeometry(0, 0, 300, 200);
            auto* box = new TPaintBox;
            const TSize size = sheet->ContentSize();
            box->resize(size.cx, size.cy);
            // The box becomes the scroll area's widget, where FindSheetPaintBox looks for it.
            scroll->setWidget(box);
            window.PageControl->addTab(page, sheet->Name());
        }
    }
};

TEST_F(ConflictNavigationTest, F8AlternatesBetweenConflictsOnTwoPages) {
    TFormMain& window = StartWindow();
    // The project is set after activation, so command states are refreshed by hand for it.
    SetCurrentProject(ConflictSchool(true));
    ASSERT_EQ(CurrentProject()->GridSheets().size(), 2u);
    ASSERT_EQ(CurrentProject()->ConflictCount(), 2);
    BuildPages(window);
    window.UpdateCommandStates();
    // Focus on the page control, not an edit box, so F8 is not silenced.
    window.PageControl->setFocus();

    QTest::keyClick(&window, Qt::Key_F8);
    EXPECT_EQ(window.FocusedConflictAtomID(), 1);  // handled once: the first conflict
    EXPECT_EQ(window.PageControl->currentIndex(), 0);
    EXPECT_TRUE(CurrentProject()->GridSheets()[0]->FindCardByAtomID(1)->Selected());
    // The status text begins with the step's position and the total.
    EXPECT_TRUE(window.StatusText().startsWith("[1/2] ")) << window.StatusText().toStdString();

    // The second step goes to atom 4 on the other sheet and clears the first card's selection.
    QTest::keyClick(&window, Qt::Key_F8);
    EXPECT_EQ(window.FocusedConflictAtomID(), 4);
    EXPECT_EQ(window.PageControl->currentIndex(), 1);
    EXPECT_FALSE(CurrentProject()->GridSheets()[0]->FindCardByAtomID(1)->Selected());
    EXPECT_TRUE(CurrentProject()->GridSheets()[1]->FindCardByAtomID(4)->Selected());
    EXPECT_TRUE(window.StatusText().startsWith("[2/2] "));

    // Page 0 scrolled away from the card: the next step brings it back into view.
    auto* away = static_cast<QScrollArea*>(window.PageControl->widget(0)->children().at(0));
    away->horizontalScrollBar()->setValue(away->horizontalScrollBar()->maximum());
    away->verticalScrollBar()->setValue(away->verticalScrollBar()->maximum());
    ASSERT_GT(away->verticalScrollBar()->value(), 0);
    // The third step wraps round to the first conflict and must scroll the card back into view.
    QTest::keyClick(&window, Qt::Key_F8);
    EXPECT_EQ(window.FocusedConflictAtomID(), 1);
    EXPECT_EQ(window.PageControl->currentIndex(), 0);

    // The chosen card lies inside the scrolled view.
    QScrollArea* scroll = nullptr;
    TPaintBox* box = nullptr;
    ASSERT_TRUE(TFormMain::FindSheetPaintBox(window.PageControl->widget(0), scroll, box));
    const TRect card = CurrentProject()->GridSheets()[0]->FindCardByAtomID(1)->Bounds();
    // The visible part in content coordinates: the scroll values give its origin, the viewport its
    // size.
    const QRect view(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(),
                     scroll->viewport()->width(), scroll->viewport()->height());
    EXPECT_TRUE(view.contains(QRect(card.Left, card.Top, card.Width(), card.Height())))
        << card.Left << "," << card.Top << " view " << view.x() << "," << view.y();
}

TEST_F(ConflictNavigationTest, F8IsInertInAnEditBoxAndWithoutAProject) {
    TFormMain& window = StartWindow();
    QTest::keyClick(&window, Qt::Key_F8);  // no project
    // -1 means no card is focused.
    EXPECT_EQ(window.FocusedConflictAtomID(), -1);
    SetCurrentProject(ConflictSchool(true));
    BuildPages(window);
    auto* edit = new QLineEdit(window.PageControl->widget(0));
    edit->show();
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // The key sent to the focused edit box is inert.
    QTest::keyClick(edit, Qt::Key_F8);
    EXPECT_EQ(window.FocusedConflictAtomID(), -1);
    window.PageControl->setFocus();
    QTest::keyClick(window.PageControl, Qt::Key_F8);  // where the key goes on screen
    EXPECT_EQ(window.FocusedConflictAtomID(), 1);
}

TEST_F(ConflictNavigationTest, OneConflictStaysSelectedAndNoneResetsTheFocus) {
    TFormMain& window = StartWindow();
    auto school = ConflictSchool(true);
    // Atom 4 moves to Tuesday of week 1: only atom 1 conflicts.
    school->Result()->Schedule().Unplace(
        *std::find_if(school->Result()->Atoms().begin(), school->Result()->Atoms().end(),
                      [](const TAtomLesson& a) { return a.AtomID == 4; }),
        TSlotKey::Make(1, wdMonday, 2));
    // Unplace then Place moves atom 4 from Monday to Tuesday slot 2 of week 1, where its teacher
    // is free.
    school->Result()->Schedule().Place(
        *std::find_if(school->Result()->Atoms().begin(), school->Result()->Atoms().end(),
                      [](const TAtomLesson& a) { return a.AtomID == 4; }),
        TSlotKey::Make(1, wdTuesday, 2));
    school->RebuildGraphicsFromResult();
    ASSERT_EQ(school->ConflictCount(), 1);
    SetCurrentProject(std::move(school));
    BuildPages(window);
    // With one conflict both steps land on it, and the card stays selected instead of toggling
    // off.
    window.GotoNextConflict();
    window.GotoNextConflict();
    EXPECT_EQ(window.FocusedConflictAtomID(), 1);
    EXPECT_TRUE(CurrentProject()->GridSheets()[0]->FindCardByAtomID(1)->Selected());

    // A project without conflicts: the next step sets the focus back to -1.
    SetCurrentProject(test::MakeSmallSchool());
    CurrentProject()->RebuildGraphicsFromResult();
    window.GotoNextConflict();
    EXPECT_EQ(window.FocusedConflictAtomID(), -1);
}

// "5A Math (Aliyev)" or "5A Math (Aliyev, Mon 3)": a lesson as a planner reads it.
QString NamedLesson(const TKorvane_Project& project, const TViolation& v,
                    const QString& cell = {}) {
    const TScheduleInput& input = project.Input();
    TAtomLesson atom;
    // EXPECT because the function returns a value: a missing atom fails the test and the text is
    // built with empty names.
    EXPECT_TRUE(project.Result()->FindAtom(v.AtomID, atom));
    TClassInfo cls;
    TSubjectInfo subject;
    input.FindClass(atom.ClassID, cls);
    input.FindSubject(atom.SubjectID, subject);
    QStringList teachers;
    for (const TGroupAssignment& group : atom.Groups) {
        TTeacherInfo teacher;
        // Each teacher is listed once even when several groups share them; names are joined with
        // "/".
        if (input.FindTeacher(group.TeacherID, teacher) &&
            !teachers.contains(QString::fromStdString(teacher.Name)))
            teachers << QString::fromStdString(teacher.Name);
    }
    // The cell, when given, follows the teachers inside the brackets.
    return QString::fromStdString(cls.Name + " " + subject.Name) + " (" + teachers.join(u'/') +
           (cell.isEmpty() ? QString() : ", " + cell) + ")";
}

// A run cut short leaves lessons without a cell and working days without a lesson:
// no card shows them, yet they count, and F8 reaches each after the marked cards.
TEST_F(ConflictNavigationTest, F8WalksUnplacedLessonsAndEmptyDaysAfterTheMarkedCards) {
    SetCurrentLanguage(0);
    TFormMain& window = StartWindow();
    auto school = test::PartialSampleSchool();
    school->RebuildGraphicsFromResult();
    const TScheduleResult& result = *school->Result();
    // Indexes into HardViolations of the violations no card shows.
    const std::vector<std::size_t> unmarked = school->UnmarkedHardViolations();
    const auto countOf = [&](TViolationKind kind) {
        return std::count_if(unmarked.begin(), unmarked.end(),
                             [&](std::size_t i) { return result.HardViolations()[i].Kind == kind; });
    };
    // One entry per unplaced lesson, though the result lists each twice.
    ASSERT_EQ(countOf(vkLoadNotPlaced), static_cast<long>(result.UnplacedAtoms().size()));
    // The walk must also meet a vkClassMinHours violation, not only unplaced lessons.
    ASSERT_GT(countOf(vkClassMinHours), 0);
    const std::int32_t cards = school->ConflictCount();
    // For example, 3 cards and 5 unmarked violations give 8 steps; steps 4 to 8 walk unmarked[0]
    // to unmarked[4].
    const std::int32_t total = cards + static_cast<std::int32_t>(unmarked.size());
    EXPECT_EQ(ConflictPanelText(school.get()), QStringLiteral("⚠ %1 conflicts").arg(total));
    SetCurrentProject(std::move(school));
    BuildPages(window);

    for (std::int32_t step = 1; step <= total; ++step) {
        window.GotoNextConflict();
        const QString position = QStringLiteral("[%1/%2] ").arg(step).arg(total);
        ASSERT_TRUE(window.StatusText().startsWith(position)) << window.StatusText().toStdString();
        if (step <= cards) {
            EXPECT_GE(window.FocusedConflictAtomID(), 0);
            continue;
        }
        // Step cards + 1 maps to unmarked[0].
        const std::size_t violation = unmarked[static_cast<std::size_t>(step - cards - 1)];
        // No card is focused at these steps; FocusedViolation holds the index into HardViolations
        // instead.
        EXPECT_EQ(window.FocusedConflictAtomID(), -1);
        EXPECT_EQ(window.FocusedViolation(), static_cast<std::int32_t>(violation));
        const TViolation& v = result.HardViolations()[violation];
        // An unplaced lesson is named; the engine's line, with its number, is for the rest.
        EXPECT_EQ(window.StatusText(),
                  position + (v.Kind == vkLoadNotPlaced
                                  ? NamedLesson(*CurrentProject(), v) + ": " + TextOf(398)
                                  : QString::fromStdString(v.Description)));
    }
    window.GotoNextConflict();  // round to the first again
    EXPECT_TRUE(window.StatusText().startsWith(QStringLiteral("[1/%1] ").arg(total)));
    // Step 1 again: a card when any exists, otherwise the first unmarked violation.
    EXPECT_EQ(window.FocusedViolation(), cards > 0 ? -1 : static_cast<std::int32_t>(unmarked.front()));
}

// A lesson without a cell and one the school no longer has, whose class no sheet
// shows: F8 names each by class, subject, teacher (and its cell) in the interface's
// language, never by its number in the engine's.
class UnmarkedLessonLines : public ConflictNavigationTest,
                            public ::testing::WithParamInterface<int> {};

TEST_P(UnmarkedLessonLines, NameTheLessonInTheInterfaceLanguage) {
    const int language = GetParam();
    TFormMain& window = StartWindow();  // the window takes the language of the settings
    // The language is switched after the start; the status lines checked below follow it.
    SetCurrentLanguage(language);
    auto school = test::PartialSampleSchool();
    school->RebuildGraphicsFromResult();
    // One hour less of a load whose hours all have cells: one of its lessons is left over.
    TScheduleInput& input = school->Input();
    const TScheduleResult& before = *school->Result();
    std::int32_t lowered = -1;
    // Stops at the first load that fits; lowered then holds its class ID.
    for (std::size_t i = 0; i < input.AllLoads().size() && lowered < 0; ++i) {
        const TLoad load = input.AllLoads()[i];
        // Placed counts the atoms of this class and subject not listed as unplaced.
        const auto placed =
            std::count_if(before.Atoms().begin(), before.Atoms().end(), [&](const TAtomLesson& a) {
                return a.ClassID == load.ClassID && a.SubjectID == load.SubjectID &&
                       std::find(before.UnplacedAtoms().begin(), before.UnplacedAtoms().end(),
                                 a.AtomID) == before.UnplacedAtoms().end();
            });
        // At least 2 hours so one remains, and every hour placed so the surplus lesson has a cell.
        // For example, 3 hours with 3 placed becomes 2, leaving one placed lesson outside the
        // school.
        if (load.HoursPerCycle < 2 || placed != load.HoursPerCycle) continue;
        TLoad less = load;
        less.HoursPerCycle -= 1;
        // Only the input changes; the result still holds the old atoms.
        input.UpdateLoadAt(static_cast<std::int32_t>(i), less);
        lowered = load.ClassID;
    }
    ASSERT_GE(lowered, 0);
    // Every class but the lowered one, so no sheet shows the leftover lesson's class.
    std::vector<std::int32_t> shown;
    for (const TClassInfo& cls : input.AllClasses())
        if (cls.ID != lowered) shown.push_back(cls.ID);
    school->SetScheduleFilterIDs(shown);
    school->RebuildGraphicsFromResult();
    // Exactly one placed lesson now lies outside the school.
    ASSERT_EQ(LessonsNotInSchool(*school->Result()).size(), 1u);
    // Total read before the project moves into the window.
    const std::int32_t total = ConflictTotal(*school);
    SetCurrentProject(std::move(school));
    BuildPages(window);

    const TScheduleResult& result = *CurrentProject()->Result();
    const std::int32_t foreign = LessonsNotInSchool(result).front();
    bool sawUnplaced = false, sawForeign = false;
    for (std::int32_t step = 0; step < total; ++step) {
        window.GotoNextConflict();
        // Card steps carry no violation index.
        if (window.FocusedViolation() < 0) continue;
        const TViolation& v =
            result.HardViolations()[static_cast<std::size_t>(window.FocusedViolation())];
        if (v.Kind != vkLoadNotPlaced) continue;
        // The text after the "[n/total] " prefix.
        const QString line = window.StatusText().section(QStringLiteral("] "), 1);
        // Lessons are never named by their engine number.
        EXPECT_FALSE(line.contains(u'#')) << line.toStdString();
        if (v.AtomID == foreign) {
            sawForeign = true;
            // The leftover lesson keeps its cell, named from its slot and the weeks in the cycle.
            const QString cell = CellName(v.Slot, input.Options().WeeksInCycle());
            EXPECT_EQ(line, NamedLesson(*CurrentProject(), v, cell) + ": " + TextOf(391, language));
        } else {
            sawUnplaced = true;
            EXPECT_EQ(line, NamedLesson(*CurrentProject(), v) + ": " + TextOf(398, language));
        }
    }
    // Both kinds of line must have been met during the walk.
    EXPECT_TRUE(sawUnplaced);
    EXPECT_TRUE(sawForeign);
    SetCurrentLanguage(0);
}

// Runs the test once for each of languages 0 to 3.
INSTANTIATE_TEST_SUITE_P(FourLanguages, UnmarkedLessonLines, ::testing::Values(0, 1, 2, 3));

// Hard violations the cards do not show are no reason for a tick: the counter says how
// many there are even when no card is marked.
TEST(MainWindowRules, TheCounterTicksOnlyWithoutAnyHardViolation) {
    SetCurrentLanguage(0);
    auto school = test::PartialSampleSchool();
    school->SetScheduleFilterIDs({-7});  // a filter that shows no row: no card at all
    school->RebuildGraphicsFromResult();
    ASSERT_EQ(school->ConflictCount(), 0);
    // Violations exist even though no card is marked.
    const auto unmarked = static_cast<std::int32_t>(school->UnmarkedHardViolations().size());
    ASSERT_GT(unmarked, 0);
    // No marked card, yet the counter shows the unmarked count instead of a tick.
    EXPECT_EQ(ConflictPanelText(school.get()), QStringLiteral("⚠ %1 conflicts").arg(unmarked));
}

TEST_F(ConflictNavigationTest, StatusBarClickInPanelOneNavigates) {
    TFormMain& window = StartWindow();
    SetCurrentProject(ConflictSchool(true));
    BuildPages(window);
    // Fixed size and processed events so the status bar lays out its panels before positions are
    // read.
    window.resize(1200, 700);
    QCoreApplication::processEvents();
    const int y = window.StatusBar->height() / 2;
    const int counterX = window.StatusBar->Panel(1)->geometry().center().x();
    ASSERT_EQ(window.StatusBar->Panel(1)->geometry().left(), window.StatusBar->PanelWidth(0));
    // A left click on panel 0 and a right click on the counter both do nothing.
    QTest::mouseClick(window.StatusBar, Qt::LeftButton, {}, QPoint(100, y));
    QTest::mouseClick(window.StatusBar, Qt::RightButton, {}, QPoint(counterX, y));
    EXPECT_EQ(window.FocusedConflictAtomID(), -1);
    // Only a left click on the counter goes to the first conflict.
    QTest::mouseClick(window.StatusBar, Qt::LeftButton, {}, QPoint(counterX, y));
    EXPECT_EQ(window.FocusedConflictAtomID(), 1);
}

TEST_F(ConflictNavigationTest, InvalidatingRepaintsEveryPaintBoxBelowTheControl) {
    TFormMain& window = StartWindow();
    SetCurrentProject(ConflictSchool(true));
    BuildPages(window);
    QWidget holder(&window);
    auto* outer = new TPaintBox(&holder);
    // This box sits one level deeper, inside a plain widget, so the search must descend into
    // nested children.
    auto* inner = new TPaintBox(new QWidget(&holder));
    int paints = 0;
    for (TPaintBox* box : {outer, inner}) {
        box->resize(20, 20);
        // Paints from either box go into one counter.
        box->OnPaint = [&](TPaintBox&, QPainter&) { ++paints; };
    }
    holder.show();
    QTest::qWait(20);
    // Paints from the first showing are not counted.
    paints = 0;
    TFormMain::InvalidatePaintBoxes(&holder);
    // The wait lets the repaints arrive before counting.
    QTest::qWait(20);
    EXPECT_EQ(paints, 2);
}

TEST_F(ConflictNavigationTest, PaintBoxesAreFoundInTheirScrollBoxes) {
    TFormMain& window = StartWindow();
    SetCurrentProject(ConflictSchool(true));
    BuildPages(window);
    QScrollArea* scroll = nullptr;
    TPaintBox* box = nullptr;
    // Page 1's scroll area and the box set as its widget.
    ASSERT_TRUE(TFormMain::FindSheetPaintBox(window.PageControl->widget(1), scroll, box));
    EXPECT_EQ(scroll->widget(), box);
    QWidget empty;
    // A widget with no scroll area gives false and resets box to nullptr.
    EXPECT_FALSE(TFormMain::FindSheetPaintBox(&empty, scroll, box));
    EXPECT_EQ(box, nullptr);
}

TEST_F(MainWindowTest, SampleSchoolInEnglishAndRussian) {
    TKorvane_Project sample(psNew, "Sample school");
    // Only the input is filled; the project is saved and then opened through the command line.
    FillSampleSchool(sample.Input());
    const QString path = SaveProject(sample, "sample.korvane");
    StartWindow({"Korvane", path});
    EXPECT_EQ(fWindow->windowTitle(), "Korvane 1.0 - Sample school [sample.korvane]");
    Shot("main_window_sample_en.png");
    SetCurrentLanguage(2);
    // ApplyTranslation re-captions the open window in the new language.
    fWindow->ApplyTranslation();
    EXPECT_EQ(fWindow->fBtnTeachUnavail->Caption(), TextOf(94, 2));
    Shot("main_window_sample_ru.png");
    // Tab 2 is INPUT and tab 1 SCHEDULE, per the ribbon order checked earlier.
    fWindow->Ribbon()->setCurrentIndex(2);
    Shot("main_window_input_ru.png");
    SetCurrentLanguage(1);
    fWindow->ApplyTranslation();
    fWindow->Ribbon()->setCurrentIndex(1);
    Shot("main_window_schedule_az.png");
}

}  // namespace
}  // namespace korvane
