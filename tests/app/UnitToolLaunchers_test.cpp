// The tool commands without the main window (and one pass through it): which boxes
// and dialogs each opens, what it writes, the wait cursor, and which of the window's
// refreshes follow.

#include "app/UnitToolLaunchers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "app/UnitFormHelp.h"
#include "app/UnitFormUserSettings.h"
#include "designer/KorvaneXlsxExport.h"
#include "designer/KorvaneXlsxImport.h"
#include "designer/UnitFormDesigner.h"
#include "designer/UnitFormImportMapping.h"
#include "designer/UnitFormStatsDashboard.h"
#include "document/KorvaneCommands.h"
#include "document/KorvaneReport.h"
#include "engine/UnitVyTableJson.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/ScreenCursors.h"
#include "platform/widgets/StatusBar.h"
#include "tests/app/ToolWindowsFixture.h"
#include "tests/designer/XlsxImportFixtures.h"
#include "tests/document/SmallSchool.h"
#include "tests/document/SolvedSampleSchool.h"

namespace korvane {
namespace {

// The refreshes in the order they were asked for, status texts with them.
struct TRefreshLog {
    // One entry per callback in call order. Status texts get a "Status " prefix.
    QStringList Calls;
    // The four callbacks, in the brace order TToolRefresh takes them: caption, command states,
    // status text, schedule view. They capture this, so the log must outlive every use of the
    // returned value.
    TToolRefresh Refresh() {
        return {[this] { Calls << "UpdateCaption"; }, [this] { Calls << "UpdateCommandStates"; },
                [this](const QString& text) { Calls << "Status " + text; },
                [this] { Calls << "RebuildScheduleView"; }};
    }
};

// Tool launchers called directly on the small school. fBoxes, fFiles, OnDialog and MainWindow come
// from the ToolWindowsTest base.
class ToolLaunchers : public test::ToolWindowsTest {
  protected:
    void SetUp() override {
        test::ToolWindowsTest::SetUp();
        fProject = test::MakeSmallSchool();
        fProject->RebuildGraphicsFromResult();
        // Cleared, so a modified flag after a command comes from that command.
        fProject->SetIsModified(false);
    }
    QString FilePath(const QString& name) const { return fFiles.filePath(name); }
    // The workbook of the import template, as the planner fills it.
    QString TemplateFile() {
        // Writes the template into the test folder, so imports read a workbook laid out as the
        // importer expects.
        const QString path = FilePath("template.xlsx");
        ExportXlsxTemplate(path);
        return path;
    }
    // at() throws past the recorded boxes, so tests assert the count before indexing.
    const TRecordedBox& Box(std::size_t i) const { return fBoxes.Boxes.at(i); }

    std::unique_ptr<TKorvane_Project> fProject;
    TRefreshLog fLog;
};

TEST_F(ToolLaunchers, SpreadsheetDialogs) {
    // Only the request values are checked here; no dialog is shown.
    const TFileDialogRequest save = XlsxSaveDialogRequest("a.xlsx");
    EXPECT_EQ(save.Filter, "Excel (*.xlsx)|*.xlsx");
    EXPECT_EQ(save.DefaultSuffix, "xlsx");
    EXPECT_EQ(save.FileName, "a.xlsx");
    EXPECT_TRUE(save.OverwritePrompt);
    EXPECT_TRUE(save.PathMustExist);
    EXPECT_FALSE(save.FileMustExist);
    const TFileDialogRequest open = XlsxOpenDialogRequest();
    EXPECT_EQ(open.Filter, "Excel (*.xlsx)|*.xlsx");
    EXPECT_EQ(open.DefaultSuffix, "xlsx");
    EXPECT_TRUE(open.FileMustExist);
    EXPECT_FALSE(open.OverwritePrompt);
}

TEST_F(ToolLaunchers, SpreadsheetDialogsOpenInTheProjectsFolderElseTheLastOneUsed) {
    const QString last = FilePath("last");
    AppRegistry().WriteStrValue(kSectionInterface, "LastFolder", last);
    // Every folder, save and open dialog is cancelled, so nothing is written and only each
    // dialog's start folder matters.
    fBoxes.Texts = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // Answers are used in turn: Yes to the first export question leads to the folder browser, No
    // to the second leads to the save dialog, and Yes answers the import's replace question. The
    // template export asks nothing.
    fBoxes.Answers = {TDialogAnswer::daYes, TDialogAnswer::daNo, TDialogAnswer::daYes};
    ActExportXlsx(fProject.get(), fLog.Refresh());  // folder browser
    ActExportXlsx(fProject.get(), fLog.Refresh());  // save dialog
    ActExportTemplate(fLog.Refresh());
    ActImportXlsx(fProject.get(), fLog.Refresh());
    std::vector<QString> starts;
    for (const TRecordedBox& box : fBoxes.Boxes) {
        // The folder browser records its start folder in Caption; save and open dialogs record it
        // in File.InitialDir.
        if (box.Type == TBoxType::btFolder) starts.push_back(box.Caption);
        if (box.Type == TBoxType::btSave || box.Type == TBoxType::btOpen)
            starts.push_back(box.File.InitialDir);
    }
    // With the project never saved, all four dialogs start in the stored LastFolder.
    EXPECT_EQ(starts, std::vector<QString>(4, last));

    const QString saved = FilePath("school.korvane");
    // Once the project has a file, its folder is preferred over LastFolder, and the export writes
    // that folder back as LastFolder.
    fProject->SaveToFile(saved);
    fBoxes.Boxes.clear();
    fBoxes.Texts = {FilePath("school.xlsx")};
    fBoxes.Answers = {TDialogAnswer::daNo};
    ActExportXlsx(fProject.get(), fLog.Refresh());
    // The question and the save dialog.
    ASSERT_EQ(fBoxes.Boxes.size(), 2u);
    EXPECT_EQ(Box(1).File.InitialDir, QFileInfo(saved).absolutePath());
    EXPECT_EQ(AppRegistry().ReadStrValue(kSectionInterface, "LastFolder"),
              QFileInfo(saved).absolutePath());
}

TEST_F(ToolLaunchers, ExportExcelCancelStopsAtTheQuestion) {
    fBoxes.Answers.push_back(TDialogAnswer::daCancel);
    ActExportXlsx(fProject.get(), fLog.Refresh());
    ASSERT_EQ(fBoxes.Boxes.size(), 1u);
    EXPECT_EQ(Box(0).Type, TBoxType::btYesNoCancel);
    EXPECT_EQ(
        Box(0).Text,
        "Save each schedule to a separate Excel file?\r\nYes — select a folder (one .xlsx per "
        "schedule).\r\nNo — single file with all schedules as sheets.");
    // Cancel at the question calls no refresh at all.
    EXPECT_TRUE(fLog.Calls.isEmpty());
}

TEST_F(ToolLaunchers, ExportExcelYesWritesOneFilePerSheetIntoTheFolder) {
    const QString folder = FilePath("out");
    fBoxes.Answers.push_back(TDialogAnswer::daYes);
    fBoxes.Texts.push_back(folder);
    ActExportXlsx(fProject.get(), fLog.Refresh());
    ASSERT_EQ(fBoxes.Boxes.size(), 2u);
    EXPECT_EQ(Box(1).Type, TBoxType::btFolder);
    EXPECT_EQ(Box(1).Text, "Select export folder");
    // At least one workbook was written into the chosen folder.
    EXPECT_FALSE(QDir(folder).entryList({"*.xlsx"}, QDir::Files).isEmpty());
    // The outcome of the timetable stays in the line, as after a save.
    EXPECT_EQ(fLog.Calls,
              QStringList{"Status Export Excel: " + folder + " | Solver: OK | hard=0 soft=0"});
    // The wait cursor taken while writing has been restored.
    EXPECT_EQ(CurrentScreenCursor(), crDefault);

    // No folder chosen: nothing more.
    fLog.Calls.clear();
    fBoxes.Answers.push_back(TDialogAnswer::daYes);
    // A nullopt text cancels the folder browser.
    fBoxes.Texts.push_back(std::nullopt);
    ActExportXlsx(fProject.get(), fLog.Refresh());
    EXPECT_TRUE(fLog.Calls.isEmpty());
}

TEST_F(ToolLaunchers, ExportExcelNoProposesTheProjectNameAndWritesOneWorkbook) {
    // "School" gives "School.xlsx"; an empty project name falls back to "Korvane.xlsx".
    const std::pair<QString, QString> cases[] = {{"School", "School.xlsx"}, {"", "Korvane.xlsx"}};
    for (const auto& [name, proposed] : cases) {
        fBoxes.Boxes.clear();
        fLog.Calls.clear();
        fProject->SetName(name);
        const QString file = FilePath(proposed);
        fBoxes.Answers.push_back(TDialogAnswer::daNo);
        fBoxes.Texts.push_back(file);
        ActExportXlsx(fProject.get(), fLog.Refresh());
        ASSERT_EQ(fBoxes.Boxes.size(), 2u);
        EXPECT_EQ(Box(1).Type, TBoxType::btSave);
        EXPECT_EQ(Box(1).File.FileName, proposed);
        EXPECT_EQ(Box(1).File.Filter, "Excel (*.xlsx)|*.xlsx");
        // The chosen file exists and is not empty.
        EXPECT_TRUE(QFileInfo(file).size() > 0) << file.toStdString();
        // Unlike the folder case, the status shows the proposed file name, not the full path.
        EXPECT_EQ(fLog.Calls, QStringList{"Status Export Excel: " + proposed +
                                          " | Solver: OK | hard=0 soft=0"});
    }
}

TEST_F(ToolLaunchers, ExportExcelNeedsAResult) {
    // A null project and a project without a result both return before the question, so no box is
    // recorded.
    ActExportXlsx(nullptr, fLog.Refresh());
    fProject->SetResult(nullptr);
    ActExportXlsx(fProject.get(), fLog.Refresh());
    EXPECT_TRUE(fBoxes.Boxes.empty());
}

// The export cannot write into a folder that does not exist: the error reaches the
// guard's box, the cursor is back and no success is reported.
TEST_F(ToolLaunchers, AFailingExportRestoresTheCursorAndShowsItsMessage) {
    // The "missing" subfolder is never created, so the write fails.
    const QString file = FilePath("missing/School.xlsx");
    fBoxes.Answers.push_back(TDialogAnswer::daNo);
    fBoxes.Texts.push_back(file);
    // RunGuarded returns false when the call throws. Its error box is the third recorded box,
    // after the question and the save dialog.
    EXPECT_FALSE(RunGuarded([&] { ActExportXlsx(fProject.get(), fLog.Refresh()); }));
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
    ASSERT_EQ(fBoxes.Boxes.size(), 3u);
    EXPECT_EQ(Box(2).Type, TBoxType::btMessage);
    EXPECT_EQ(Box(2).Kind, TMsgKind::mkError);
    EXPECT_TRUE(Box(2).Text.contains(file)) << Box(2).Text.toStdString();
    // The failure stops the command before any refresh.
    EXPECT_TRUE(fLog.Calls.isEmpty());
}

TEST_F(ToolLaunchers, ExportTemplateNeedsNoProject) {
    const QString file = FilePath("Korvane_Template.xlsx");
    fBoxes.Texts.push_back(file);
    // No project is passed, and the only box is the save dialog.
    ActExportTemplate(fLog.Refresh());
    ASSERT_EQ(fBoxes.Boxes.size(), 1u);
    EXPECT_EQ(Box(0).Type, TBoxType::btSave);
    EXPECT_EQ(Box(0).File.FileName, "Korvane_Template.xlsx");
    EXPECT_TRUE(Box(0).File.OverwritePrompt);
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    // The status names only the file, not its folder.
    EXPECT_EQ(fLog.Calls, QStringList{"Status Export template: Korvane_Template.xlsx"});
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
}

TEST_F(ToolLaunchers, ImportAsksOnlyWhenTheInputHoldsData) {
    // An empty input: straight to the open dialog.
    TKorvane_Project empty(psNew, "Empty");
    // A project created as new holds no classes, subjects, teachers or loads.
    EXPECT_FALSE(InputHasImportableData(empty.Input()));
    fBoxes.Texts.push_back(std::nullopt);
    ActImportXlsx(&empty, fLog.Refresh());
    ASSERT_EQ(fBoxes.Boxes.size(), 1u);
    EXPECT_EQ(Box(0).Type, TBoxType::btOpen);
    EXPECT_TRUE(Box(0).File.FileMustExist);

    // Any one kind of record is data worth asking for.
    for (int kind = 0; kind < 4; ++kind) {
        TScheduleInput input;
        TClassInfo info;
        info.Name = "5A";
        if (kind == 0) input.AddClass(info);
        if (kind == 3) input.AddLoad(1, 1, 1, 2);
        if (kind == 1) input.AddSubject("Math");
        if (kind == 2) input.AddTeacher("Aliyev");
        EXPECT_TRUE(InputHasImportableData(input)) << kind;
    }

    // A filled input: the question first; No stops before the open dialog.
    fBoxes.Boxes.clear();
    fBoxes.Answers.push_back(TDialogAnswer::daNo);
    ActImportXlsx(fProject.get(), fLog.Refresh());
    ASSERT_EQ(fBoxes.Boxes.size(), 1u);
    EXPECT_EQ(Box(0).Type, TBoxType::btYesNo);
    EXPECT_EQ(Box(0).Text, "Existing data will be replaced. Continue?");
    EXPECT_TRUE(fLog.Calls.isEmpty());
    EXPECT_FALSE(fProject->IsModified());
}

TEST_F(ToolLaunchers, ImportOfTheTemplateReportsItsCounts) {
    const QString file = TemplateFile();
    fBoxes.Answers.push_back(TDialogAnswer::daYes);
    fBoxes.Texts.push_back(file);
    // Kept to show there was a timetable before the import.
    const TScheduleResult* result = fProject->Result();
    ActImportXlsx(fProject.get(), fLog.Refresh());
    const TScheduleInput& input = fProject->Input();
    // The counts are read after the import, so the expected texts follow whatever the template
    // holds.
    ASSERT_GT(input.ClassCount(), 0);
    const QString counts = QString("%1 / %2 / %3 / %4")
                               .arg(input.ClassCount())
                               .arg(input.SubjectCount())
                               .arg(input.TeacherCount())
                               .arg(input.LoadCount());
    // The same order of refreshes as Test Data, with the status last.
    EXPECT_EQ(fLog.Calls, QStringList({"RebuildScheduleView", "UpdateCommandStates",
                                       "UpdateCaption", "Status Import Excel: " + counts}));
    // The question, the open dialog, then the information message.
    ASSERT_EQ(fBoxes.Boxes.size(), 3u);
    EXPECT_EQ(Box(2).Type, TBoxType::btMessage);
    EXPECT_EQ(Box(2).Kind, TMsgKind::mkInformation);
    EXPECT_EQ(Box(2).Text, QString("Import successful: %1 classes, %2 subjects, %3 teachers, "
                                   "%4 loads.")
                               .arg(input.ClassCount())
                               .arg(input.SubjectCount())
                               .arg(input.TeacherCount())
                               .arg(input.LoadCount()));
    EXPECT_TRUE(fProject->IsModified());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(fProject->Result(), nullptr);  // the old timetable was of another school
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
}

TEST_F(ToolLaunchers, ImportErrorsScrollInAPlainTextBox) {
    // The lines are joined with CRLF, each behind a bullet, with a blank line after the heading
    // and a trailing CRLF. Markup such as <b> is kept as written.
    EXPECT_EQ(ImportErrorsText({"Row 3: <b>bad</b>", "Row 4"}),
              "Import errors:\r\n\r\n• Row 3: <b>bad</b>\r\n• Row 4\r\n");
    // A file that cannot be read gives one error line.
    const QString file = FilePath("broken.xlsx");
    {
        // Bytes that are not a workbook, so opening the file fails.
        QFile broken(file);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a workbook");
    }
    QString shown;
    fBoxes.Answers.push_back(TDialogAnswer::daYes);
    fBoxes.Texts.push_back(file);
    // The handler inspects the error box; returning Accepted closes it.
    OnDialog<QDialog>([&](QDialog& box) {
        EXPECT_EQ(box.objectName(), "ImportErrorsBox");
        const auto& memo = test::Child<QPlainTextEdit>(box, "fMemoErrors");
        EXPECT_TRUE(memo.isReadOnly());
        shown = memo.toPlainText();
        test::SaveShot(box, "import-errors-en.png");
        return int{QDialog::Accepted};
    });
    ActImportXlsx(fProject.get(), fLog.Refresh());
    // The plain text edit shows CRLF as "\n". The single line after the heading is the reader's
    // error for the unreadable file.
    EXPECT_TRUE(shown.startsWith("Import errors:\n\n• Fayl açılmadı")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\n"));
    EXPECT_TRUE(fLog.Calls.isEmpty()) << "nothing changed, nothing to refresh";
}

TEST_F(ToolLaunchers, DesignerAddsADefaultLayoutAndReportsOnlyAChange) {
    ASSERT_TRUE(fProject->PrintLayouts().empty());
    // In both states, accepting the designer unchanged leaves IsModified as it was and calls no
    // refresh. Default is added on the first pass, and the count stays at 1 on the second.
    for (const bool wasModified : {false, true}) {
        fProject->SetIsModified(wasModified);
        OnDialog<TFormDesigner>([](TFormDesigner&) { return int{QDialog::Accepted}; });
        ActDesigner(fProject.get(), fLog.Refresh());
        ASSERT_EQ(fProject->PrintLayouts().size(), 1u);
        EXPECT_EQ(fProject->PrintLayouts().front()->Name(), "Default");
        EXPECT_EQ(fProject->IsModified(), wasModified);
        EXPECT_TRUE(fLog.Calls.isEmpty());
    }
    // A change made in the designer marks the project and updates the caption.
    fProject->SetIsModified(false);
    // The page added in the designer shows up as a second print layout, with Default still first.
    OnDialog<TFormDesigner>([](TFormDesigner& designer) {
        designer.AddPage();
        return int{QDialog::Accepted};
    });
    ActDesigner(fProject.get(), fLog.Refresh());
    EXPECT_TRUE(fProject->IsModified());
    // A designer change refreshes only the caption.
    EXPECT_EQ(fLog.Calls, QStringList{"UpdateCaption"});
    EXPECT_EQ(fProject->PrintLayouts().size(), 2u);
    EXPECT_EQ(fProject->PrintLayouts().front()->Name(), "Default");
}

// The template's sheets and loads columns chosen, but the subjects read from row 3:
// the two loads of the first subject name a subject not read, the six others import,
// and the dialog stays open with the error lines.
void ImportWithErrorLines(TFormImportMapping& dialog, TScriptedDialogs& boxes,
                          const QString& file) {
    // The path is queued for the file chooser that Browse opens.
    boxes.Texts.push_back(file);
    test::Child<QPushButton>(dialog, "fBtnBrowse").click();
    for (const auto& [combo, text] :
         {std::pair{"fCmbSSheet", "Subjects"}, std::pair{"fCmbTSheet", "Teachers"},
          std::pair{"fCmbLSheet", "Loads"}, std::pair{"fCmbLSubject", "B"},
          std::pair{"fCmbLClass", "C"}, std::pair{"fCmbLHours", "D"}}) {
        auto& box = test::Child<QComboBox>(dialog, combo);
        box.setCurrentIndex(box.findText(text));
    }
    test::Child<QSpinBox>(dialog, "fSpnSRow").setValue(3);
    boxes.Answers.push_back(TDialogAnswer::daYes);  // replace the data there is
    test::Child<QPushButton>(dialog, "fBtnImport").click();
    // A filled error memo shows the import ran and the dialog kept its lines.
    EXPECT_FALSE(test::Child<QPlainTextEdit>(dialog, "fMemoErrors").toPlainText().isEmpty());
}

TEST_F(ToolLaunchers, MappingRefreshesWheneverTheSchoolWasReplaced) {
    // Closed without an import: nothing changed, nothing to refresh.
    OnDialog<TFormImportMapping>([](TFormImportMapping&) { return int{QDialog::Rejected}; });
    ActImportMapping(fProject.get(), fLog.Refresh());
    EXPECT_TRUE(fLog.Calls.isEmpty());
    // The timetable is still there when nothing was imported.
    ASSERT_NE(fProject->Result(), nullptr);

    // Error lines, then Close: the school was replaced all the same.
    const QString file = TemplateFile();
    OnDialog<TFormImportMapping>([&](TFormImportMapping& dialog) {
        ImportWithErrorLines(dialog, fBoxes, file);
        return int{QDialog::Rejected};
    });
    ActImportMapping(fProject.get(), fLog.Refresh());
    // The dialog was closed with Rejected, yet every refresh runs, because the import had already
    // replaced the school.
    EXPECT_EQ(fLog.Calls,
              QStringList({"RebuildScheduleView", "UpdateCommandStates", "UpdateCaption",
                           "Status " + ImportStatusText(207, fProject->Input())}));
    // The import's own name, not the sample school's.
    EXPECT_EQ(ImportStatusText(207, fProject->Input()), "Excel mapping wizard: 2 / 3 / 2 / 6");
    EXPECT_EQ(fProject->Result(), nullptr);
    EXPECT_TRUE(fProject->IsModified());
}

// A two-week, two-shift project of the small school with a timetable of conflicting
// cards, a lock and a filter.
std::unique_ptr<TKorvane_Project> TwoWeekTwoShiftProject() {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Two weeks");
    test::FillSmallSchoolInput(project->Input());
    TSolverOptions options = project->Input().Options();
    // HoursPerDay is recomputed from two shifts of 4 and 2 hours, giving 6, which the import must
    // keep.
    options.Form = ftAltUstWeek;
    options.ShiftCount = 2;
    options.ShiftHours = {4, 2, 0};
    options.RecomputeHoursPerDay();
    // An odd limit, checked after import to show the options survive.
    options.TimeLimitMs = 4321;
    project->Input().SetOptions(options);
    using test::Atom;
    // Atoms 1 and 3 share Monday slot 0 and the same teacher, so the cards conflict. Atom 5 sits
    // in week index 1 at Monday hour 1, which the status later names as "Week 2, Mon 2".
    project->SetResult(test::MakeResult(
        {{Atom(1, test::kClass5A, test::kMath, {test::kAliyev}), test::Slot(wdMonday, 0)},
         {Atom(3, test::kClass5B, test::kMath, {test::kAliyev}), test::Slot(wdMonday, 0)},
         {Atom(5, test::kClass5A, test::kMath, {test::kAliyev}), TSlotKey::Make(1, wdMonday, 1)}},
        2));
    // The lock the import has to remove and report by name.
    project->SetAtomLock(5, TSlotKey::Make(1, wdMonday, 1));
    project->SetScheduleFilterIDs({test::kClass5A, test::kClass5B});
    project->RebuildGraphicsFromResult();
    project->SetIsModified(false);
    return project;
}

// One way of importing, driven through the main window.
struct TImportWay {
    const char* Name;
    int LabelRow;  // the import's name on the status line
    std::function<void(TFormMain&)> Run;
};

// Both imports into the solved two-week, two-shift project, through the window: the
// template import, and the column mapping with error lines closed by Close.
TEST_F(ToolLaunchers, AnImportLeavesTheWindowShowingTheNewSchoolOnly) {
    const QString file = TemplateFile();
    const TImportWay ways[] = {
        {"template", 191,
         [&](TFormMain& window) {
             fBoxes.Answers.push_back(TDialogAnswer::daYes);
             fBoxes.Texts.push_back(file);
             window.ActImportXlsx();
         }},
        {"mapping", 207,
         [&](TFormMain& window) {
             OnDialog<TFormImportMapping>([&](TFormImportMapping& dialog) {
                 ImportWithErrorLines(dialog, fBoxes, file);
                 return int{QDialog::Rejected};
             });
             window.ActImportMapping();
         }},
    };
    TFormMain& window = MainWindow();
    window.resize(1200, 700);
    window.show();
    for (const TImportWay& way : ways) {
        SCOPED_TRACE(way.Name);
        // A fresh project for each way, so the first way's changes do not reach the second.
        SetCurrentProject(TwoWeekTwoShiftProject());
        TKorvane_Project& project = *CurrentProject();
        window.RebuildScheduleView();
        window.UpdateCommandStates();
        // Before the import, two pages show the timetable, and panel 1 shows conflicts.
        ASSERT_EQ(window.PageControl->count(), 2);
        ASSERT_NE(window.StatusBar->PanelText(1), "\u2713 0");

        way.Run(window);
        EXPECT_EQ(project.Result(), nullptr);
        EXPECT_TRUE(project.GridSheets().empty());
        EXPECT_TRUE(project.LockedSlots().empty());
        EXPECT_TRUE(project.ScheduleFilterIDs().empty());
        const TSolverOptions& options = project.Input().Options();
        // Unlike Test Data, an import keeps the form, the shifts, the hours and the time limit.
        EXPECT_EQ(options.Form, ftAltUstWeek);
        EXPECT_EQ(options.ShiftCount, 2);
        EXPECT_EQ(options.HoursPerDay, 6);
        EXPECT_EQ(options.TimeLimitMs, 4321u);

        // No pages and a zero conflict count once the timetable is dropped.
        EXPECT_EQ(window.PageControl->count(), 0);
        EXPECT_EQ(window.StatusBar->PanelText(1), QString::fromUtf8("\u2713 0"));
        EXPECT_EQ(window.fLabelStatsOverall->text(), TextOf(305));
        EXPECT_EQ(window.fListStats->rowCount(), 0);
        // One entry comes ahead of the classes, then one per class of the new input.
        ASSERT_EQ(window.fComboFilter->count(), 1 + project.Input().ClassCount());
        EXPECT_EQ(window.fComboFilter->itemText(1),
                  QString::fromStdString(project.Input().AllClasses().front().Name));
        // Export and statistics are disabled while there is no result.
        EXPECT_FALSE(window.fBtnExportXlsx->isEnabled());
        EXPECT_FALSE(window.fBtnStats->isEnabled());
        // The " *" suffix marks the project as modified.
        EXPECT_TRUE(window.windowTitle().endsWith(" *"));
        // The template's school has no 5A: the lock of its Math lesson goes, named.
        EXPECT_EQ(window.StatusText(),
                  ImportStatusText(way.LabelRow, project.Input()) +
                      " | Locks removed, their lessons are no longer in the school: 5A Math "
                      "(Aliyev, Week 2, Mon 2)");
        test::SaveShot(window, QStringLiteral("main-after-import-%1.png").arg(way.Name));
    }
}

// What a refused import must leave as it was.
struct TProjectState {
    std::string Input;
    const TScheduleResult* Result;
    std::map<std::int32_t, TSlotKey> Locks;
    QString Undo;
    bool Modified;
    int Pages;
    QString Status;
    QString Counter;
    // The defaulted comparison checks every member. Result is compared by pointer, so an equal
    // state means the same result object.
    bool operator==(const TProjectState&) const = default;
    // Lets gtest print a state on mismatch, giving the input's size instead of its JSON.
    friend void PrintTo(const TProjectState& s, std::ostream* os) {
        *os << s.Input.size() << " bytes of input, result " << s.Result << ", " << s.Locks.size()
            << " locks, undo " << s.Undo.toStdString() << ", modified " << s.Modified << ", "
            << s.Pages << " pages, status " << s.Status.toStdString() << ", counter "
            << s.Counter.toStdString();
    }
};

TProjectState StateOf(const TKorvane_Project& project, const TFormMain& window) {
    // Input is kept as JSON, so any change to the input alters the string.
    return {ToJson(project.Input()),  project.Result(),
            project.LockedSlots(),    project.PeekUndoDescription(0),
            project.IsModified(),     window.PageControl->count(),
            window.StatusText(),      window.StatusBar->PanelText(1)};
}

struct TRefusedWorkbook {
    const char* Name;
    int Language;
    std::optional<test::TWorkbookFixture> Workbook;  // none: the project's timetable export
    QStringList Lines;
};

test::TWorkbookFixture WithoutLoadsSheet() {
    // The English sample workbook with its loads sheet removed under the English name.
    test::TWorkbookFixture english = test::SampleSchoolWorkbook(0);
    test::RemoveSheet(english, TextOf(195, 0));
    return english;
}

// The timetable export picked by mistake, an English workbook without its loads
// imported with the interface in Russian, and workbooks whose sheets are there but
// hold no school, into the solved two-week project: nothing changes, and the error
// box lists why.
TEST_F(ToolLaunchers, AWorkbookWithoutTheSchoolsSheetsChangesNothing) {
    const std::vector<test::TEmptySchoolWorkbook> empty = test::EmptySchoolWorkbooks();
    const TRefusedWorkbook cases[] = {
        {"timetable", 0, std::nullopt,
         {"Sheet \"Classes\" tapılmadı.", "Sheet \"Subjects\" tapılmadı.",
          "Sheet \"Teachers\" tapılmadı.", "Sheet \"Loads\" tapılmadı.",
          "Nothing was imported: the school is unchanged."}},
        {"no-loads", 2, WithoutLoadsSheet(),
         {QString::fromUtf8("Sheet \"Нагрузка\" tapılmadı."),
          QString::fromUtf8("Ничего не импортировано: данные школы не изменены.")}},
        {"headers-only", 0, empty[0].Workbook, empty[0].Lines},
        {"unknown-classes", 0, empty[2].Workbook, empty[2].Lines},
    };
    TFormMain& window = MainWindow();
    window.resize(1200, 700);
    window.show();
    for (const TRefusedWorkbook& refused : cases) {
        SCOPED_TRACE(refused.Name);
        SetCurrentLanguage(0);
        SetCurrentProject(TwoWeekTwoShiftProject());
        TKorvane_Project& project = *CurrentProject();
        // A lock toggled through the command, so the state before the import has undo history and
        // is modified.
        project.ExecuteCommand(std::make_unique<TKorvaneToggleLockCommand>(
            1, test::Slot(wdMonday, 0), true));
        window.RebuildScheduleView();
        window.UpdateCommandStates();
        const QString file = FilePath(QStringLiteral("%1.xlsx").arg(refused.Name));
        if (refused.Workbook) {
            test::WriteWorkbook(file, *refused.Workbook);
        } else {
            ExportProjectToXlsx(&project, file);
        }
        // Switched after the file is written and before the state is taken, so both the error
        // lines and the status are in that language.
        SetCurrentLanguage(refused.Language);
        const TProjectState before = StateOf(project, window);
        ASSERT_TRUE(before.Modified);
        ASSERT_FALSE(before.Undo.isEmpty());

        fBoxes.Answers.push_back(TDialogAnswer::daYes);
        fBoxes.Texts.push_back(file);
        QString shown;
        OnDialog<QDialog>([&](QDialog& box) {
            shown = test::Child<QPlainTextEdit>(box, "fMemoErrors").toPlainText();
            return int{QDialog::Accepted};
        });
        window.ActImportXlsx();
        // The expected text is built by ImportErrorsText, with CRLF turned into "\n" as the plain
        // text edit shows it.
        EXPECT_EQ(shown, ImportErrorsText(refused.Lines).replace("\r\n", "\n"));
        // Input, result, locks, undo, modified flag, pages, status and counter all match the state
        // before.
        EXPECT_EQ(StateOf(project, window), before);
        for (const TRecordedBox& box : fBoxes.Boxes)
            EXPECT_FALSE(box.Text.startsWith(TextOf(334).left(10))) << box.Text.toStdString();
    }
    // Reset so later tests start in language 0.
    SetCurrentLanguage(0);
}

TEST_F(ToolLaunchers, CommandsThatNeedAProjectOrAResultDoNothingWithout) {
    ActDesigner(nullptr, fLog.Refresh());
    ActImportXlsx(nullptr, fLog.Refresh());
    ActImportMapping(nullptr, fLog.Refresh());
    ActStatistics(nullptr);
    fProject->SetResult(nullptr);
    // Statistics needs a result as well as a project.
    ActStatistics(fProject.get());
    EXPECT_TRUE(fBoxes.Boxes.empty());
    EXPECT_TRUE(fLog.Calls.isEmpty());
}

std::unique_ptr<TKorvane_Project> SolvedSampleSchool() {
    auto project = test::SolvedSampleSchool(5000, 500);
    // Graphics are built, then the flag is cleared, so the check at the end sees only the
    // commands' effect.
    project->RebuildGraphicsFromResult();
    project->SetIsModified(false);
    return project;
}

// Every command through the main window on the solved sample school: each window
// opens and is closed again, and the project comes through untouched.
TEST_F(ToolLaunchers, EveryCommandOpensAndClosesItsWindowOnTheSampleSchool) {
    TFormMain& window = MainWindow();
    SetCurrentProject(SolvedSampleSchool());
    window.UpdateCommandStates();
    TKorvane_Project* project = CurrentProject();
    ASSERT_NE(project->Result(), nullptr);
    // Every modal window is closed as if with Close.
    const auto close = [](QDialog&) { return int{QDialog::Rejected}; };

    OnDialog<TFormUserSettings>(close);
    window.ActUserSettings();
    OnDialog<TFormDesigner>(close);
    window.ActDesigner();
    // Cancel at the export question, No at the import question, and a cancelled template save: no
    // command writes anything.
    fBoxes.Answers.push_back(TDialogAnswer::daCancel);
    window.ActExportXlsx();
    fBoxes.Texts.push_back(std::nullopt);
    window.ActExportTemplate();
    fBoxes.Answers.push_back(TDialogAnswer::daNo);
    window.ActImportXlsx();
    OnDialog<TFormImportMapping>(close);
    window.ActImportMapping();
    OnDialog<TFormStatsDashboard>(close);
    window.ActStatistics();
    OnDialog<TFormHelp>(close);
    window.ActHelp();
    EXPECT_FALSE(project->IsModified());
    EXPECT_NE(project->Result(), nullptr);
    // F1 opens the help too, also without a project.
    SetCurrentProject(nullptr);
    OnDialog<TFormHelp>(close);
    // true: the window handled F1 itself.
    EXPECT_TRUE(window.FormKeyDown(Qt::Key_F1, Qt::NoModifier));

    // Every scripted window handler was used, and every box had a scripted answer.
    EXPECT_TRUE(fBoxes.ModalScripts.empty());
    EXPECT_TRUE(fBoxes.Unscripted().empty());
    std::vector<TBoxType> types;
    for (const TRecordedBox& box : fBoxes.Boxes) types.push_back(box.Type);
    using enum TBoxType;
    // Nine boxes in order: settings, designer, the export question, the template save, the import
    // question, mapping, statistics, help, and help again from F1.
    EXPECT_EQ(types, std::vector<TBoxType>({btModal, btModal, btYesNoCancel, btSave, btYesNo,
                                            btModal, btModal, btModal, btModal}));
}

}  // namespace
}  // namespace korvane
