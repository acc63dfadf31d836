/*
 * Tests the main window's file commands (New, Open, Save, Save As, Exit and the recent-files menu)
 * and its project-settings dialog. Each test drives the window through a scripted dialog provider:
 * modal scripts, message-box answers and file-dialog texts are queued in fDialogs before a command
 * runs and are used up in order, and every box shown is recorded in Boxes for the checks that
 * follow. The FileCommandsTest fixture starts a window, saves sample schools into a temporary
 * folder and opens them, so the window holds each file's lock. Cross-process locking is checked by
 * forking a child that tries to take an exclusive named mutex. Helper builders make a school with
 * conflicts and a two-shift school with a timetable already attached.
 */
#include "app/UnitMainFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QFileInfo>
#include <QLockFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <optional>

#include "app/UnitFormNewProject.h"
#include "app/UnitMain.h"
#include "document/KorvaneCommands.h"
#include "document/KorvaneStats.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "platform/EmbedFileVersion.h"  // the test program carries the version, as Korvane does
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/StatusBar.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/platform/RibbonReach.h"
#include "tests/app/WidgetApp.h"
#include "tests/document/PartialSampleSchool.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/LockHolderProcess.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

using test::ChildHolder;

// The unsaved-changes guard's exact wording; tests compare the first recorded box with it.
const QString kUnsavedQuestion = QStringLiteral("There are unsaved changes. Save them?");
// The yes/no question shown before a settings change that alters the grid's shape; tests expect it
// as the second box, after the settings form.
const QString kClearsSchedule = QStringLiteral(
    "Changing form type, hours per day, or room mode will clear the existing schedule. "
    "Continue?");

// An undoable edit that changes nothing, to show that the undo history stays.
class TNoteCommand : public TKorvaneCommand {
  public:
    // Execute and Undo do nothing, so running this only adds an entry to the undo history; the
    // settings test uses it to show that CanUndo survives the timetable being dropped.
    void Execute(TKorvane_Project*) override {}
    void Undo(TKorvane_Project*) override {}
    QString Description(int) const override { return QStringLiteral("Note"); }
};

// Whether another process could take the exclusive lock of a name right now.
bool OtherProcessCanLock(const QString& name) {
    // The probe has to run in a separate process to stand for "another process"; the child reports
    // through its exit code whether it got the lock.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const NamedMutex probe(name, NamedMutex::TMode::mmExclusive);
        ::_exit(probe.Held() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // True only when the child exited normally with code 0, meaning it held the lock; a child
    // killed by a signal counts as "could not lock".
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file
// compares equal to an empty one.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A modal script that fills the new-project dialog and presses OK (or Cancel).
std::function<int(QDialog&)> Answer(std::function<void(TFormNewProject&)> fill, bool ok = true) {
    // The script casts the dialog to TFormNewProject (a dynamic_cast to a reference throws if the
    // dialog is of another type), runs fill when one is given, clicks OK or Cancel, and returns
    // the dialog's result as the modal result; Answer(nullptr) therefore means "OK with nothing
    // changed".
    return [fill = std::move(fill), ok](QDialog& dialog) {
        auto& form = dynamic_cast<TFormNewProject&>(dialog);
        if (fill) fill(form);
        QTest::mouseClick(ok ? form.BtnOk : form.BtnCancel, Qt::LeftButton);
        return dialog.result();
    };
}

// The combo gets focus before the key click; Key_End picks the last entry and Key_Down the next
// one, which the callers' comments name Custom and Thorough.
void PickQuality(TFormNewProject& form, Qt::Key key) {
    form.ComboSolverQuality->setFocus();
    QTest::keyClick(form.ComboSolverQuality, key);
}

// The small school's three Monday lessons conflict: Monday is no working day.
std::unique_ptr<TKorvane_Project> ConflictSchool() {
    // Starts from the small school with its stored result and takes Monday out of the working days
    // of classes 5A and 5B, so the result's Monday lessons break the new rules.
    auto project = test::MakeSmallSchool();
    TScheduleInput& input = project->Input();
    // Each class is read, changed and written back; the bool that FindClass returns is not
    // checked.
    for (std::int32_t id : {test::kClass5A, test::kClass5B}) {
        TClassInfo info;
        input.FindClass(id, info);
        // Clears the wdMonday bit from the default working-day bitmask: every default day except
        // Monday.
        info.WorkingDays = TWeekDays::FromBits(DefaultWorkingDays().Bits & ~(1u << wdMonday));
        input.UpdateClass(id, info);
    }
    // Rebuilds the sheets from the existing result against the changed input; the settings test
    // then expects the counter to show 3 conflicts.
    project->RebuildGraphicsFromResult();
    return project;
}

// The fixture for the window tests: a temporary folder for the files and a scripted dialog
// provider that answers every box and file dialog.
class FileCommandsTest : public test::MainWindowFixture {
  protected:
    // Base SetUp runs first so the window fixture is ready; the temporary folder must exist, and
    // FailOnUnscripted is applied to fDialogs before any test queues its scripts.
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        ASSERT_TRUE(fFiles.isValid());
        test::FailOnUnscripted(fDialogs);
    }

    // EXPECT rather than ASSERT, so a failed show is reported and the test still gets the window
    // reference it needs.
    TFormMain& StartWindow() {
        EXPECT_TRUE(ShowWindow<test::TNoUpdateMainWindow>());
        return *fWindow;
    }

    // Every file lives in the temporary folder, which QTemporaryDir removes when the fixture ends.
    QString Path(const QString& name) const { return fFiles.filePath(name); }

    // The small school saved as name and opened in the window, which then holds it.
    QString OpenSchool(const QString& name) {
        // Saves the small school, opens it through the window (which takes the file's lock), then
        // clears Boxes so the checks that follow count boxes from index 0.
        auto school = test::MakeSmallSchool();
        const QString path = Path(name);
        school->SaveToFile(path);
        fWindow->OpenProjectFile(path);
        EXPECT_NE(CurrentProject(), nullptr);
        fDialogs.Boxes.clear();
        return path;
    }

    // Removed with its contents when the test ends, which also removes every file the tests saved.
    QTemporaryDir fFiles;
    // Queues of answers each command uses up, and the record of the boxes it showed.
    TScriptedDialogs fDialogs;
};

// ---- Settings ----

// Another program holds the settings file: the recent list waits in memory, the
// status bar says so, and the next settings write stores it.
TEST_F(FileCommandsTest, OpeningWhileTheSettingsFileIsHeldSaysTheListWaits) {
    TFormMain& window = StartWindow();
    // A 50 ms lock wait makes the settings write give up quickly while the lock file below is
    // held, instead of blocking the test.
    AppRegistry().SetLockWaitMs(50);
    const QString settings = TSettingsStore::UserFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(settings).absolutePath()));
    QString path;
    {
        // Holds the settings file's edit lock from this process for the scope; tryLock(0) does not
        // wait, so failing to get it fails the test.
        QLockFile holder(settings + ".edit-lock");
        ASSERT_TRUE(holder.tryLock(0));
        // Opening adds the file to the recent list, whose write cannot get the lock and is kept as
        // a pending write.
        path = OpenSchool("held.korvane");
        EXPECT_EQ(window.StatusText(), TextOf(394));
        EXPECT_TRUE(AppRegistry().HasPendingWrites());
        window.resize(1280, 720);
        // One wait lets the nested layouts settle before the screenshot.
        QTest::qWait(50);  // the layouts settle level by level
        ASSERT_TRUE(window.grab().save(QStringLiteral(KORVANE_BINARY_DIR "/main_window_settings_held.png")));
    }
    // The holder has released the lock at the end of its scope; with the normal wait restored, any
    // settings write (here the grid step) also stores the pending recent list.
    AppRegistry().SetLockWaitMs(5000);
    AppRegistry().SetDesignerGridStepMm(10);
    EXPECT_FALSE(AppRegistry().HasPendingWrites());
    // A fresh reader of the settings file proves the list reached the disk, not just the in-memory
    // registry.
    EXPECT_EQ(TKorvaneRegistry(settings).ReopenList(), QStringList{path});
}

// ---- New ----

TEST_F(FileCommandsTest, NewBuildsTheProjectFromTheDialog) {
    TFormMain& window = StartWindow();
    fDialogs.ModalScripts.push_back(Answer([](TFormNewProject& form) {
        form.EditName->setText("School");
        form.SpinShiftCount->setValue(2);  // 7 + 5
        PickQuality(form, Qt::Key_End);    // Custom
        form.SpinTimeLimitSec->setValue(120);
        form.DateStartTime->setTime(QTime(7, 45));
        form.ChkShowTeachers->setChecked(false);
    }));
    // The modal script queued above fills the form; the one recorded box is the form itself.
    window.ActFileNew();
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "FormNewProject");
    const TKorvane_Project* project = CurrentProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(window.windowTitle(), "Korvane 1.0 - School");
    EXPECT_EQ(window.StatusText(), "New project");
    const TSolverOptions& options = project->Input().Options();
    // Two shifts of 7 and 5 hours give 7 + 5 = 12 hours per day.
    EXPECT_EQ(options.HoursPerDay, 12);
    EXPECT_EQ(options.ShiftCount, 2);
    EXPECT_EQ(options.ShiftHours, (std::array<std::int32_t, 3>{7, 5, 0}));
    // 120 seconds in the spin box become 120 × 1000 = 120000 ms.
    EXPECT_EQ(options.TimeLimitMs, 120000u);
    EXPECT_EQ(options.AnnealingIterations, 10000000);
    EXPECT_EQ(project->SolverQuality(), sqCustom);
    // 7:45 is 7 × 60 + 45 = 465 minutes after midnight.
    EXPECT_EQ(project->StartTimeMinutes(), 465);
    // One break between each pair of the 12 hours: 12 − 1 = 11.
    EXPECT_EQ(project->BreakDurations().size(), 11u);
    EXPECT_FALSE(project->GridStyle().ShowTeachers);
    EXPECT_TRUE(project->GridStyle().ShowRoom);
    EXPECT_FALSE(project->IsModified());
    EXPECT_EQ(project->ProjectStatus(), psNew);
    // A new project has no file yet, so the window holds no file lock.
    EXPECT_EQ(window.OpenFileMutex(), nullptr);
    EXPECT_TRUE(window.fBtnSave->isEnabled());
}

TEST_F(FileCommandsTest, NewWithAPresetKeepsTheDefaultLimitsAndReleasesTheOpenFile) {
    TFormMain& window = StartWindow();
    const QString path = OpenSchool("open.korvane");
    // While the school is open, a child process cannot take its file lock.
    EXPECT_FALSE(OtherProcessCanLock(FileMutexName(path)));
    EXPECT_EQ(window.PageControl->count(), 1);
    fDialogs.ModalScripts.push_back(Answer([](TFormNewProject& form) {
        form.EditName->setText("School");
        PickQuality(form, Qt::Key_Down);  // Thorough shows its limits, read-only
        // After Down the form shows Thorough's 900-second limit; the project still keeps the
        // default limits, as checked below.
        EXPECT_EQ(form.SpinTimeLimitSec->value(), 900);
    }));
    window.ActFileNew();
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->Name(), "School");
    EXPECT_EQ(CurrentProject()->SolverQuality(), sqThorough);
    const TSolverOptions& options = CurrentProject()->Input().Options();
    const TSolverOptions defaults = TSolverOptions::Default();
    EXPECT_EQ(options.TimeLimitMs, defaults.TimeLimitMs);
    EXPECT_EQ(options.AnnealingIterations, defaults.AnnealingIterations);
    EXPECT_EQ(options.MaxBacktrackSteps, defaults.MaxBacktrackSteps);
    // A preset New uses the default single shift, so hours per day and shift hours are 7 and {7,
    // 0, 0}.
    EXPECT_EQ(options.HoursPerDay, 7);
    EXPECT_EQ(options.ShiftHours, (std::array<std::int32_t, 3>{7, 0, 0}));
    EXPECT_EQ(window.OpenFileMutex(), nullptr);
    // New released the old file's lock: a child process can now take it.
    EXPECT_TRUE(OtherProcessCanLock(FileMutexName(path)));
    // The open school's single sheet page is closed along with it.
    EXPECT_EQ(window.PageControl->count(), 0);
}

TEST_F(FileCommandsTest, CancelledNewChangesNothingLockIncluded) {
    TFormMain& window = StartWindow();
    const QString path = OpenSchool("kept.korvane");
    // The project pointer, lock object, caption and status are captured to show that Cancel
    // changes none of them.
    const TKorvane_Project* before = CurrentProject();
    const NamedMutex* lock = window.OpenFileMutex();
    const QString caption = window.windowTitle();
    const QString status = window.StatusText();
    fDialogs.ModalScripts.push_back(
        Answer([](TFormNewProject& form) { form.EditName->setText("Other"); }, false));
    window.ActFileNew();
    EXPECT_EQ(CurrentProject(), before);
    EXPECT_EQ(window.OpenFileMutex(), lock);
    // Cancel must not release the open file: a child process still cannot lock it.
    EXPECT_FALSE(OtherProcessCanLock(FileMutexName(path)));
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_EQ(window.StatusText(), status);
}

// ---- the unsaved-changes guard, through Exit and the close event ----

TEST_F(FileCommandsTest, UnsavedChangesGuardDecidesWhetherTheWindowCloses) {
    // Each row gives the project's modified flag and file name, the guard's answer, and whether
    // the window should close and the project stay modified.
    struct Row {
        const char* Case;
        bool Modified;
        QString FileName;  // empty: Save goes to Save As, which is cancelled
        std::optional<TDialogAnswer> Answer;
        bool Closes;
        bool StaysModified;
    };
    // A plain file named "blocker" makes "blocker/c.korvane" impossible to create, so that row's
    // save fails.
    QFile blocker(Path("blocker"));  // a file where a folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Rows: unmodified (no question), No (close, changes kept in memory), Cancel (stay), Yes with
    // a successful save, a failing save and a Save As cancelled in its file dialog.
    const Row rows[] = {
        {"not modified", false, Path("a.korvane"), std::nullopt, true, false},
        {"No", true, Path("a.korvane"), TDialogAnswer::daNo, true, true},
        {"Cancel or a closed box", true, Path("a.korvane"), TDialogAnswer::daCancel, false, true},
        {"Yes, saved", true, Path("b.korvane"), TDialogAnswer::daYes, true, false},
        {"Yes, save failed", true, Path("blocker/c.korvane"), TDialogAnswer::daYes, false, true},
        {"Yes, save cancelled", true, QString(), TDialogAnswer::daYes, false, true},
    };
    // Each row gets a fresh window and project, so no state carries over between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Case);
        TFormMain& window = StartWindow();
        auto project = std::make_unique<TKorvane_Project>(psNew, "School");
        project->SetFileName(row.FileName);
        project->SetIsModified(row.Modified);
        SetCurrentProject(std::move(project));
        fDialogs.Boxes.clear();
        // An answer is queued only when the guard is expected to ask; an empty file name also
        // queues a cancelled Save As dialog, because Save then goes to Save As.
        if (row.Answer) fDialogs.Answers.push_back(*row.Answer);
        if (row.FileName.isEmpty()) fDialogs.Texts.push_back(std::nullopt);
        const bool failing = row.FileName.contains("blocker/");

        // Exit runs the guard; whether the window is still visible afterwards tells whether it
        // closed.
        window.ActFileExit();
        EXPECT_EQ(!window.isVisible(), row.Closes);
        ASSERT_NE(CurrentProject(), nullptr);
        EXPECT_EQ(CurrentProject()->IsModified(), row.StaysModified);
        if (row.Answer) {
            ASSERT_FALSE(fDialogs.Boxes.empty());
            EXPECT_EQ(fDialogs.Boxes[0].Type, TBoxType::btYesNoCancel);
            EXPECT_EQ(fDialogs.Boxes[0].Text, kUnsavedQuestion);
        } else {
            EXPECT_TRUE(fDialogs.Boxes.empty());
        }
        // A failed save adds an error box after the question, and the window stays open.
        if (failing) {
            ASSERT_EQ(fDialogs.Boxes.size(), 2u);
            EXPECT_TRUE(fDialogs.Boxes[1].Text.startsWith("Save failed: "));
        }
        // Every queued answer and file text must be used up: a left-over one means a box the row
        // expected was never shown.
        EXPECT_TRUE(fDialogs.Answers.empty() && fDialogs.Texts.empty());
        // The window and the project are dropped before the next row starts.
        fWindow.reset();
        SetCurrentProject(nullptr);
    }
    // The "Yes, saved" row really wrote b.korvane.
    EXPECT_TRUE(QFile::exists(Path("b.korvane")));
}

TEST_F(FileCommandsTest, OpenAsksFirstThenOpensTheChosenFile) {
    TFormMain& window = StartWindow();
    auto school = test::MakeSmallSchool();
    const QString path = Path("chosen.korvane");
    school->SaveToFile(path);
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "Draft"));
    CurrentProject()->SetIsModified(true);

    // Cancel on the unsaved-changes question must stop Open before its file dialog, so only one
    // box is recorded.
    fDialogs.Answers.push_back(TDialogAnswer::daCancel);
    window.ActFileOpen();
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);  // no open dialog after Cancel
    EXPECT_EQ(CurrentProject()->Name(), "Draft");

    // No discards the draft; the file dialog then returns the saved school's path.
    fDialogs.Answers.push_back(TDialogAnswer::daNo);
    fDialogs.Texts.push_back(path);
    window.ActFileOpen();
    // Boxes: the first question, the second question, then the open dialog.
    ASSERT_EQ(fDialogs.Boxes.size(), 3u);
    EXPECT_EQ(fDialogs.Boxes[2].Type, TBoxType::btOpen);
    // The filter pairs a description with a pattern, separated by "|".
    EXPECT_EQ(fDialogs.Boxes[2].File.Filter,
              "Korvane project (*.korvane)|*.korvane|All files (*.*)|*.*");
    EXPECT_EQ(CurrentProject()->FileName(), path);
    // What was done, then the figures of the timetable opened.
    EXPECT_EQ(window.StatusText(), "Loaded: " + path + " | Solver: OK | hard=0 soft=0");
}

TEST_F(FileCommandsTest, FileDialogsOpenInTheProjectsFolderElseTheLastOneUsed) {
    TFormMain& window = StartWindow();
    ASSERT_TRUE(QDir(fFiles.path()).mkpath("plans/old"));
    const QString plans = Path("plans");
    const QString old = Path("plans/old");
    auto school = test::MakeSmallSchool();
    school->SaveToFile(old + "/school.korvane");

    // A null text cancels the file dialog; with no project and no folder used yet, the initial
    // folder is empty.
    fDialogs.Texts.push_back(std::nullopt);
    window.ActFileOpen();  // no project, no folder used yet
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].File.InitialDir, "");

    fDialogs.Texts.push_back(old + "/school.korvane");
    window.ActFileOpen();
    ASSERT_EQ(CurrentProject()->FileName(), old + "/school.korvane");
    fDialogs.Texts.push_back(std::nullopt);
    // With an opened project, Save As starts in that project's own folder.
    window.ActFileSaveAs();  // the project's own folder
    EXPECT_EQ(fDialogs.Boxes.back().File.InitialDir, old);

    // A new project has no folder: the last one a file was chosen in.
    AppRegistry().WriteStrValue(kSectionInterface, "LastFolder", plans);
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "Draft"));
    fDialogs.Texts.push_back(plans + "/draft.korvane");
    window.ActFileSaveAs();
    EXPECT_EQ(fDialogs.Boxes.back().File.InitialDir, plans);
    // An unnamed project proposes its project name as the file name.
    EXPECT_EQ(fDialogs.Boxes.back().File.FileName, "Draft");
    ASSERT_EQ(CurrentProject()->FileName(), plans + "/draft.korvane");

    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "Other"));
    fDialogs.Texts.push_back(std::nullopt);
    window.ActFileOpen();
    // After the draft was saved into plans, a new project's Open falls back to that folder, and
    // the registry still records it as the last one.
    EXPECT_EQ(fDialogs.Boxes.back().File.InitialDir, plans);
    EXPECT_EQ(AppRegistry().ReadStrValue(kSectionInterface, "LastFolder"), plans);
}

// ---- saving ----

TEST_F(FileCommandsTest, SaveAsOfAnUnnamedProjectProposesItsNameAndLocksTheFile) {
    TFormMain& window = StartWindow();
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "School"));
    CurrentProject()->SetIsModified(true);
    const QString path = Path("school.korvane");
    fDialogs.Texts.push_back(path);
    // The project has no file name, so Save shows the Save dialog instead of writing directly.
    window.ActFileSave();  // no file yet: Save is Save As
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Type, TBoxType::btSave);
    EXPECT_EQ(fDialogs.Boxes[0].File.FileName, "School");
    EXPECT_EQ(fDialogs.Boxes[0].File.DefaultSuffix, "korvane");
    EXPECT_TRUE(fDialogs.Boxes[0].File.OverwritePrompt);
    EXPECT_EQ(window.StatusText(), "Saved: " + path);
    // A successful save puts the file at the head of the recent list.
    EXPECT_EQ(AppRegistry().ReopenList().value(0), path);
    EXPECT_EQ(CurrentProject()->FileName(), path);
    EXPECT_FALSE(CurrentProject()->IsModified());
    // The caption names the project and, in brackets, the file's name.
    EXPECT_EQ(window.windowTitle(), "Korvane 1.0 - School [school.korvane]");
    // After the save the window holds the new file's lock.
    EXPECT_FALSE(OtherProcessCanLock(FileMutexName(path)));

    // Save As proposes the file from now on; Save writes it without asking.
    fDialogs.Texts.push_back(std::nullopt);
    window.ActFileSaveAs();
    EXPECT_EQ(fDialogs.Boxes.back().File.FileName, path);
    CurrentProject()->SetName("Renamed");
    // With a file name set, Save writes without a dialog, so the box count stays at 2.
    window.ActFileSave();
    EXPECT_EQ(fDialogs.Boxes.size(), 2u);
    // Reading the file back proves that Save wrote the new name.
    TKorvane_Project reread(psNew, QString());
    reread.LoadFromFile(path);
    EXPECT_EQ(reread.Name(), "Renamed");
}

TEST_F(FileCommandsTest, FailedSaveKeepsFileNameModifiedFlagOldFileAndLock) {
    TFormMain& window = StartWindow();
    const QString path = OpenSchool("a.korvane");
    CurrentProject()->SetName("Changed");
    CurrentProject()->SetIsModified(true);
    const QByteArray before = Bytes(path);
    // The open file is a plain file, so a path inside it cannot be created and the save fails.
    const QString bad = path + "/x.korvane";  // inside a file
    fDialogs.Texts.push_back(bad);
    window.ActFileSaveAs();
    // Boxes: the save dialog, then the error message.
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btMessage);
    EXPECT_TRUE(fDialogs.Boxes[1].Text.startsWith("Save failed: "));
    // The message carries a reason after the "Save failed: " prefix.
    EXPECT_GT(fDialogs.Boxes[1].Text.size(), QStringLiteral("Save failed: ").size());
    EXPECT_EQ(CurrentProject()->FileName(), path);
    EXPECT_TRUE(CurrentProject()->IsModified());
    // The failed save left the old file's bytes untouched.
    EXPECT_EQ(Bytes(path), before);
    // The lock stays on the old file, and the failed target was never locked.
    EXPECT_EQ(window.OpenFileMutex()->Name(), FileMutexName(path));
    EXPECT_TRUE(OtherProcessCanLock(FileMutexName(bad)));
    // The recent list is unchanged by the failed save.
    EXPECT_EQ(AppRegistry().ReopenList(), QStringList{path});
}

// ---- the file's lock between two processes ----

// Another copy holds "theirs" (by its path alone, or by path and identity as a copy
// does now); saving onto it, or onto a hard link of it, would overwrite that copy's work.
TEST_F(FileCommandsTest, SaveAsOntoAFileAnotherProcessHoldsWritesNothing) {
    // The same refusal is checked for the file itself and for a hard link of it.
    const struct {
        const char* Name;
        bool ThroughHardLink;
    } cases[] = {{"the file", false}, {"a hard link of it", true}};
    TFormMain& window = StartWindow();
    const QString own = OpenSchool("own.korvane");
    CurrentProject()->SetIsModified(true);
    const QString theirs = Path("theirs.korvane");
    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("their work");
    file.close();
    const QString link = Path("link.korvane");
    // A hard link is a second name for the same file; ::link returns 0 on success.
    ASSERT_EQ(::link(QFile::encodeName(theirs).constData(), QFile::encodeName(link).constData()), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fDialogs.Boxes.clear();
        const QString target = c.ThroughHardLink ? link : theirs;
        // Each case holds theirs.korvane's path lock through otherPath and, in the hard-link case,
        // its identity lock too through otherIdentity; both must be held before saving.
        ChildHolder otherPath(FileMutexName(theirs));
        std::optional<ChildHolder> otherIdentity;
        if (c.ThroughHardLink) otherIdentity.emplace(FileIdentityMutexName(theirs));
        ASSERT_TRUE(otherPath.Held() && (!otherIdentity || otherIdentity->Held()));
        fDialogs.Texts.push_back(target);
        window.ActFileSaveAs();
        // The save dialog, then the refusal; no error from a write.
        ASSERT_EQ(fDialogs.Boxes.size(), 2u);  // the save dialog, then the refusal
        EXPECT_EQ(fDialogs.Boxes[1].Text, "The file \"" + QFileInfo(target).fileName() +
                                              "\" is already open in another instance of the "
                                              "program.");
        // The other copy's file keeps its content.
        EXPECT_EQ(Bytes(theirs), "their work");
        EXPECT_EQ(CurrentProject()->FileName(), own);
        EXPECT_TRUE(CurrentProject()->IsModified());
        // The refused Save As keeps the current project's file name, modified flag and lock.
        EXPECT_EQ(window.OpenFileMutex()->Name(), FileMutexName(own));
        // link.korvane's own path lock is never taken, so in the hard-link case only the identity
        // lock can have caused the refusal.
        EXPECT_TRUE(OtherProcessCanLock(FileMutexName(link)));
    }
}

// A save writes a new file in the old one's place: the identity lock moves to it, and
// the old file's identity is free.
TEST_F(FileCommandsTest, TheIdentityLockFollowsTheFileASaveWrites) {
    TFormMain& window = StartWindow();
    const QString path = OpenSchool("saved.korvane");
    // The identity-lock name of the file as opened; the window must hold it.
    const QString before = FileIdentityMutexName(path);
    ASSERT_NE(window.OpenFileIdentityMutex(), nullptr);
    EXPECT_EQ(window.OpenFileIdentityMutex()->Name(), before);
    EXPECT_FALSE(OtherProcessCanLock(before));
    CurrentProject()->SetIsModified(true);
    // A save writes a new file in the old one's place, so its identity changes.
    window.ActFileSave();
    // The identity name is computed again after the save and must differ from the earlier one,
    // which a child can now take.
    const QString after = FileIdentityMutexName(path);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(window.OpenFileIdentityMutex()->Name(), after);
    EXPECT_FALSE(OtherProcessCanLock(after));
    ASSERT_NE(after, before);  // a new file: its old self may still be reached by a link
    EXPECT_TRUE(OtherProcessCanLock(before));
    // New drops both.
    fDialogs.ModalScripts.push_back(Answer([](TFormNewProject& form) { form.EditName->setText("S"); }));
    // New releases the identity lock of the saved file as well as its path lock.
    window.ActFileNew();
    EXPECT_EQ(window.OpenFileIdentityMutex(), nullptr);
    EXPECT_TRUE(OtherProcessCanLock(after));
}

TEST_F(FileCommandsTest, AfterSaveAsTheNewFileIsLockedAndTheOldOneFree) {
    TFormMain& window = StartWindow();
    const QString a = OpenSchool("a.korvane");
    const QString b = Path("b.korvane");
    fDialogs.Texts.push_back(b);
    // After Save As the new file is locked and the old one's lock is free for others.
    window.ActFileSaveAs();
    EXPECT_EQ(CurrentProject()->FileName(), b);
    EXPECT_FALSE(OtherProcessCanLock(FileMutexName(b)));
    EXPECT_TRUE(OtherProcessCanLock(FileMutexName(a)));
}

TEST_F(FileCommandsTest, SaveAsThroughALinkedFolderLocksTheFilesRealName) {
    TFormMain& window = StartWindow();
    ASSERT_TRUE(QDir(fFiles.path()).mkdir("real"));
    // QFile::link makes a symbolic link on this platform, so "link" is a second path to the folder
    // "real".
    ASSERT_TRUE(QFile::link(Path("real"), Path("link")));
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "School"));
    fDialogs.Texts.push_back(Path("link/new.korvane"));
    window.ActFileSaveAs();
    // The file lands in the real folder, reached through the link.
    ASSERT_TRUE(QFile::exists(Path("real/new.korvane")));
    // Another copy opening the file by either path finds it taken.
    EXPECT_FALSE(OtherProcessCanLock(FileMutexName(Path("real/new.korvane"))));
    // Both paths give the same mutex name, so another copy opening the file by either path meets
    // the same lock.
    EXPECT_EQ(FileMutexName(Path("link/new.korvane")), FileMutexName(Path("real/new.korvane")));
}

// ---- recent files ----

TEST_F(FileCommandsTest, RecentMenuListsTheFilesAndOpensTheClickedOne) {
    TFormMain& window = StartWindow();
    // An empty list shows one disabled "(empty)" item.
    window.ActFileRecent();
    ASSERT_EQ(window.fRecentMenu->actions().size(), 1);
    EXPECT_EQ(window.fRecentMenu->actions()[0]->text(), "(empty)");
    EXPECT_FALSE(window.fRecentMenu->actions()[0]->isEnabled());
    // The command showed the menu; it is hidden before the next step.
    window.fRecentMenu->hide();

    auto school = test::MakeSmallSchool();
    const QString good = Path("good.korvane");
    school->SaveToFile(good);
    const QString gone = Path("gone.korvane");
    const QString ampersand = Path("R&D.korvane");
    // gone.korvane is never created; the ampersand path checks escaping.
    AppRegistry().SetReopenList({gone, ampersand, good});
    window.ActFileRecent();
    const QList<QAction*> items = window.fRecentMenu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "1. " + gone);
    // A single & in a menu text marks a mnemonic in Qt, so the caption doubles it to show it
    // literally.
    EXPECT_EQ(items[1]->text(), "2. " + fFiles.path() + "/R&&D.korvane");
    EXPECT_EQ(items[2]->text(), "3. " + good);
    // The tooltip shows the plain path, with no numbering or escaping.
    EXPECT_EQ(items[2]->toolTip(), good);
    window.fRecentMenu->hide();

    // A missing file gives "Open failed" and stays in the list.
    items[0]->trigger();
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "Open failed: " + gone);
    EXPECT_EQ(AppRegistry().ReopenList(), (QStringList{gone, ampersand, good}));

    // A file that opens moves to the head of the list.
    items[2]->trigger();
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->FileName(), good);
    EXPECT_EQ(AppRegistry().ReopenList().value(0), good);

    // With unsaved changes the click asks first; Cancel opens nothing.
    CurrentProject()->SetIsModified(true);
    fDialogs.Answers.push_back(TDialogAnswer::daCancel);
    window.ActFileRecent();
    window.fRecentMenu->hide();
    const TKorvane_Project* current = CurrentProject();
    // Item 0 is now good.korvane, which was moved to the head above.
    window.fRecentMenu->actions()[0]->trigger();
    EXPECT_EQ(fDialogs.Boxes.back().Text, kUnsavedQuestion);
    EXPECT_EQ(CurrentProject(), current);
}

// ---- what an opened timetable shows ----

// What the status bar's counter, the statistics panel, the conflict walk and the
// dashboard show of the current project.
struct TWindowFigures {
    QString Counter;
    QString StatsSummary;
    int StatsRows = 0;
    std::int32_t ConflictSteps = 0;
    TKorvane_OverallStats Overall;
    // Compares only the five Overall counters listed, not the whole statistics object.
    friend bool operator==(const TWindowFigures& a, const TWindowFigures& b) {
        return a.Counter == b.Counter && a.StatsSummary == b.StatsSummary &&
               a.StatsRows == b.StatsRows && a.ConflictSteps == b.ConflictSteps &&
               a.Overall.HardViolations == b.Overall.HardViolations &&
               a.Overall.SoftViolations == b.Overall.SoftViolations &&
               a.Overall.TotalAtoms == b.Overall.TotalAtoms &&
               a.Overall.PlacedAtoms == b.Overall.PlacedAtoms &&
               a.Overall.LockedAtoms == b.Overall.LockedAtoms;
    }
};

// Needs a current project; reads the counter (status panel 1), the statistics summary and row
// count, the length of the conflict walk from −1 (0 when it has no step) and the overall
// statistics.
TWindowFigures FiguresOf(const TFormMain& window) {
    TWindowFigures f;
    f.Counter = window.StatusBar->PanelText(1);
    f.StatsSummary = window.fLabelStatsOverall->text();
    f.StatsRows = window.fListStats->rowCount();
    const auto step = NextConflict(*CurrentProject(), -1);
    f.ConflictSteps = step ? step->Count : 0;
    f.Overall = ComputeOverallStats(CurrentProject());
    return f;
}

TEST_F(FileCommandsTest, AReopenedPartialTimetableShowsWhatItShowedBeforeTheSave) {
    TFormMain& window = StartWindow();
    // A normal, fixed-size window for the screenshot and the ribbon layout checked below.
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 760);
    SetCurrentProject(test::PartialSampleSchool());
    // OpenAGap is applied to the partial sample, and the view and command states are refreshed so
    // the figures read what the window shows.
    test::OpenAGap(*CurrentProject());
    window.RebuildScheduleView();
    window.UpdateCommandStates();
    const TWindowFigures before = FiguresOf(window);
    // The counter starts with the warning sign U+26A0, and the sample has hard violations and
    // unplaced atoms.
    ASSERT_TRUE(before.Counter.startsWith(QChar(0x26A0))) << before.Counter.toStdString();
    ASSERT_GT(before.Overall.HardViolations, 0);
    ASSERT_LT(before.Overall.PlacedAtoms, before.Overall.TotalAtoms);

    const QString path = Path("partial.korvane");
    // Saves and opens directly, with no dialogs involved.
    ASSERT_TRUE(window.SaveProjectFile(path));
    window.OpenProjectFile(path);
    ASSERT_EQ(CurrentProject()->FileName(), path);
    EXPECT_EQ(FiguresOf(window), before) << FiguresOf(window).StatsSummary.toStdString() << " / "
                                         << before.StatsSummary.toStdString();
    const TScheduleResult& reopened = *CurrentProject()->Result();
    EXPECT_EQ(reopened.Status(), srPartial);
    // The status line agrees with the counter and the panel.
    EXPECT_EQ(window.StatusText(), QStringLiteral("Loaded: %1 | Timetable edited since the run | hard=%2 soft=%3")
                                       .arg(path)
                                       .arg(reopened.HardViolations().size())
                                       .arg(reopened.SoftViolations().size()));
    // Opening re-enables the Designer group's commands: each still shows whole once the
    // ribbon has laid them out.
    const TRibbonTab& home = *window.Ribbon()->Tabs()[0];
    // Polls for up to 10000 ms until no command is out of reach; on failure it prints the names of
    // those that are.
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::CommandsOutOfReach(home).isEmpty(); }, 10000))
        << test::CommandsOutOfReach(home).join(',').toStdString();
    EXPECT_TRUE(
        window.grab().save(QStringLiteral(KORVANE_BINARY_DIR "/main-reopened-partial.png")));
}

TEST(FileCommandRules, RecentCaptionsAndProposedNames) {
    // The caption numbers from 1 (index 0 gives "1.", index 9 gives "10.") and doubles each &.
    EXPECT_EQ(RecentItemCaption(0, "/p/a.korvane"), "1. /p/a.korvane");
    EXPECT_EQ(RecentItemCaption(9, "/p/R&D & co.korvane"), "10. /p/R&&D && co.korvane");
    TKorvane_Project project(psNew, "School");
    // An unsaved project proposes its name; once it has a file, it proposes the full path.
    EXPECT_EQ(ProposedSaveName(project), "School");
    project.SetFileName("/p/s.korvane");
    EXPECT_EQ(ProposedSaveName(project), "/p/s.korvane");
}

// ---- project settings ----

TEST_F(FileCommandsTest, StartTimeOnlyKeepsTheResultAndRebuildsTheSheets) {
    TFormMain& window = StartWindow();
    SetCurrentProject(test::MakeSmallSchool());
    TKorvane_Project& project = *CurrentProject();
    // The sheets are built from the stored result so the start time has sheets to update.
    project.RebuildGraphicsFromResult();
    const TScheduleResult* result = project.Result();
    fDialogs.ModalScripts.push_back(Answer([](TFormNewProject& form) {
        EXPECT_EQ(form.windowTitle(), "Edit project");
        form.DateStartTime->setTime(QTime(9, 0));
    }));
    window.ApplyProjectSettings();
    // Only the form's box: a start-time change does not ask anything.
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);  // nothing asked
    // The same result object is kept, not rebuilt.
    EXPECT_EQ(project.Result(), result);
    // 9:00 is 9 × 60 = 540 minutes, in the project and in its one sheet.
    EXPECT_EQ(project.StartTimeMinutes(), 540);
    ASSERT_EQ(project.GridSheets().size(), 1u);
    EXPECT_EQ(project.GridSheets()[0]->StartTimeMinutes(), 540);
    EXPECT_EQ(window.PageControl->count(), 1);
    EXPECT_TRUE(project.IsModified());
    // The caption ends with " *" to mark a modified project.
    EXPECT_TRUE(window.windowTitle().endsWith(" *"));
    // The sheets rebuilt, the status line tells their figures, no run's.
    EXPECT_EQ(window.StatusText(), "Solver: OK | hard=0 soft=0");
}

TEST_F(FileCommandsTest, NewGridShapeWithAResultAsksAndDropsTheTimetableOnYes) {
    TFormMain& window = StartWindow();
    SetCurrentProject(ConflictSchool());
    TKorvane_Project& project = *CurrentProject();
    // Locks atom 1 at Tuesday hour 3 and adds an undo entry; both must survive the reset below.
    project.SetAtomLock(1, test::Slot(wdTuesday, 3));
    project.ExecuteCommand(std::make_unique<TNoteCommand>());
    window.RebuildSchedulePages();
    window.UpdateCommandStates();
    ASSERT_EQ(window.PageControl->count(), 1);
    ASSERT_GT(project.ConflictCount(), 0);
    // The three Monday lessons made to conflict by ConflictSchool.
    EXPECT_EQ(window.StatusBar->PanelText(1), QStringLiteral("\u26A0 3 conflicts"));
    const TScheduleResult* result = project.Result();
    // Changes both the name and the hours, to show that No rejects the whole form, not only the
    // shape change.
    const auto fewerHours = [](TFormNewProject& form) {
        form.EditName->setText("Renamed");
        form.SpinHours->setValue(5);
    };

    fDialogs.ModalScripts.push_back(Answer(fewerHours));
    // No: the result, name, hours per day (6) and sheets stay as they were.
    fDialogs.Answers.push_back(TDialogAnswer::daNo);
    window.ApplyProjectSettings();
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btYesNo);
    EXPECT_EQ(fDialogs.Boxes[1].Text, kClearsSchedule);
    EXPECT_EQ(project.Result(), result);
    EXPECT_EQ(project.Name(), "Small school");
    EXPECT_EQ(project.Input().Options().HoursPerDay, 6);
    EXPECT_EQ(project.GridSheets().size(), 1u);

    fDialogs.ModalScripts.push_back(Answer(fewerHours));
    // Yes: the timetable, sheets and pages go, and the counter drops to the check mark with 0.
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    window.ApplyProjectSettings();
    EXPECT_EQ(project.Result(), nullptr);
    EXPECT_TRUE(project.GridSheets().empty());
    EXPECT_EQ(window.PageControl->count(), 0);
    EXPECT_EQ(project.ConflictCount(), 0);
    EXPECT_EQ(window.StatusBar->PanelText(1), QStringLiteral("\u2713 0"));
    EXPECT_EQ(project.Name(), "Renamed");
    EXPECT_EQ(project.Input().Options().HoursPerDay, 5);
    // 5 hours give 5 − 1 = 4 breaks.
    EXPECT_EQ(project.BreakDurations().size(), 4u);
    // The atom lock and the undo history survive; XLSX export is disabled once there is no result.
    EXPECT_TRUE(project.IsAtomLocked(1));
    EXPECT_TRUE(project.CanUndo());
    EXPECT_FALSE(window.fBtnExportXlsx->isEnabled());
}

TEST_F(FileCommandsTest, NewGridShapeWithoutAResultAsksNothing) {
    TFormMain& window = StartWindow();
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "School"));
    fDialogs.ModalScripts.push_back(Answer([](TFormNewProject& form) {
        form.ChkUseRooms->setChecked(true);
        // Index 2 of the form-type combo gives ftThreeWeek.
        form.ComboFormType->setCurrentIndex(2);
        // Three shifts with hours 8, 5 and 4 give 8 + 5 + 4 = 17 hours per day.
        form.SpinShiftCount->setValue(3);
    }));
    window.ApplyProjectSettings();
    // Only the form box: with no result there is nothing to clear, so nothing is asked.
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);
    const TSolverOptions& options = CurrentProject()->Input().Options();
    EXPECT_EQ(options.Form, ftThreeWeek);
    EXPECT_EQ(options.ShiftHours, (std::array<std::int32_t, 3>{8, 5, 4}));
    EXPECT_EQ(options.HoursPerDay, 17);
    EXPECT_TRUE(CurrentProject()->UseRoomMode());
    EXPECT_TRUE(window.fBtnRooms->isEnabled());
}

// A school of two shifts, 7 + 5 hours, with a timetable of 7 hours a day.
std::unique_ptr<TKorvane_Project> TwoShiftSchoolWithSevenHourTimetable() {
    // Two shifts of 7 and 5 hours; RecomputeHoursPerDay sets the day to 7 + 5 = 12, while the
    // attached result is built with 7 hours.
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("School"));
    TSolverOptions options = project->Input().Options();
    options.ShiftCount = 2;
    options.ShiftHours = {7, 5, 0};
    options.RecomputeHoursPerDay();
    project->Input().SetOptions(options);
    project->SetResult(std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 7)));
    return project;
}

TEST_F(FileCommandsTest, TestDataThenSettingsOkKeepsTheSevenHourGridAndAShapeChangeStillAsks) {
    TFormMain& window = StartWindow();
    SetCurrentProject(TwoShiftSchoolWithSevenHourTimetable());
    TKorvane_Project& project = *CurrentProject();
    window.UpdateCommandStates();
    // Yes answers BuildTestData's question; the sample replaces the school and drops the old
    // timetable.
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    window.BuildTestData();
    // The sample school has 148 loads.
    ASSERT_EQ(project.Input().LoadCount(), 148);
    ASSERT_EQ(project.Result(), nullptr) << "the old timetable goes with the old school";
    // A timetable of the sample's 7 hours, as a run makes it.
    project.SetResult(std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(1, 7)));
    const TScheduleResult* result = project.Result();
    fDialogs.Boxes.clear();

    // OK without a change keeps the 7-hour grid and the same result, and asks nothing.
    fDialogs.ModalScripts.push_back(Answer(nullptr));  // OK without a change
    window.ApplyProjectSettings();
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);  // nothing asked
    EXPECT_EQ(project.Input().Options().HoursPerDay, 7);
    EXPECT_EQ(project.Result(), result);

    fDialogs.ModalScripts.push_back(
        Answer([](TFormNewProject& form) { form.SpinHours->setValue(6); }));
    fDialogs.Answers.push_back(TDialogAnswer::daNo);
    window.ApplyProjectSettings();
    ASSERT_EQ(fDialogs.Boxes.size(), 3u);
    EXPECT_EQ(fDialogs.Boxes[2].Text, kClearsSchedule);
    EXPECT_EQ(project.Input().Options().HoursPerDay, 7);
}

// Options whose hours per day disagree with their shifts: OK would regrow the grid to
// the shifts' sum, so it is a change of shape and asks first.
TEST_F(FileCommandsTest, SettingsThatWouldRecomputeTheHoursAskBeforeRegrowingTheGrid) {
    TFormMain& window = StartWindow();
    SetCurrentProject(TwoShiftSchoolWithSevenHourTimetable());
    TKorvane_Project& project = *CurrentProject();
    TSolverOptions options = project.Input().Options();
    // The shifts still sum to 12, so OK would recompute the day from 7 to 12.
    options.HoursPerDay = 7;  // the shifts say 12
    project.Input().SetOptions(options);
    const TScheduleResult* result = project.Result();

    // OK with nothing touched still asks, because accepting would regrow the grid; No keeps the
    // result and the 7 hours.
    fDialogs.ModalScripts.push_back(Answer(nullptr));
    fDialogs.Answers.push_back(TDialogAnswer::daNo);
    window.ApplyProjectSettings();
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Text, kClearsSchedule);
    EXPECT_EQ(project.Result(), result);
    EXPECT_EQ(project.Input().Options().HoursPerDay, 7);
}

// A preset shows its own limits, read-only; the project's limits stay as they were.
TEST_F(FileCommandsTest, PresetQualityLeavesTheProjectsLimitsAlone) {
    TFormMain& window = StartWindow();
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, "School"));
    TSolverOptions options = CurrentProject()->Input().Options();
    // Project limits of 120000 ms and 70000 iterations, distinct from any preset's.
    options.TimeLimitMs = 120000;
    options.AnnealingIterations = 70000;
    CurrentProject()->Input().SetOptions(options);
    fDialogs.ModalScripts.push_back(Answer([](TFormNewProject& form) {
        // The default quality is Balanced, and the form shows its 180-second limit.
        EXPECT_EQ(form.SolverQuality(), sqBalanced);
        EXPECT_EQ(form.SpinTimeLimitSec->value(), 180);
    }));
    window.ApplyProjectSettings();
    // OK under a preset leaves the project's own limits unchanged.
    EXPECT_EQ(CurrentProject()->Input().Options().TimeLimitMs, 120000u);
    EXPECT_EQ(CurrentProject()->Input().Options().AnnealingIterations, 70000);

    fDialogs.ModalScripts.push_back(Answer([](TFormNewProject& form) {
        // Custom starts from Thorough's 900 seconds, which becomes 900 × 1000 = 900000 ms; only
        // the iterations are edited, to 60000.
        PickQuality(form, Qt::Key_End);  // Custom starts from Thorough's limits
        form.SpinAnnealingIter->setValue(60000);
    }));
    window.ApplyProjectSettings();
    EXPECT_EQ(CurrentProject()->SolverQuality(), sqCustom);
    EXPECT_EQ(CurrentProject()->Input().Options().TimeLimitMs, 900000u);
    EXPECT_EQ(CurrentProject()->Input().Options().AnnealingIterations, 60000);
}

}  // namespace
}  // namespace korvane
