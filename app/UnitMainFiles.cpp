// The main window's file commands: New, Open, Recent, Save, Save As, Project
// settings and Exit, the unsaved-changes guard and the close guard.

#include "app/UnitMainFiles.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <exception>

#include "app/UnitFormNewProject.h"
#include "app/UnitMain.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

namespace {

constexpr int kRowRecentEmpty = 181;
constexpr int kRowNewProject = 306;
constexpr int kRowSaved = 308;
constexpr int kRowUnsavedChanges = 323;
constexpr int kRowSaveFailed = 326;
constexpr int kRowClearsSchedule = 331;
constexpr int kRowScheduleCleared = 404;
constexpr int kRowAlreadyOpen = 342;

const QString kValueLastFolder = QStringLiteral("LastFolder");

void ShowMessage(const QString& text) {
    AppDialogs().Message(text, TMsgKind::mkInformation);
}

QString AlreadyOpenText(const QString& path) {
    return TextOf(kRowAlreadyOpen).replace(QStringLiteral("%s"), QFileInfo(path).fileName());
}

// The options the dialog's answers give, hours per day recomputed from the shifts.
TSolverOptions OptionsFromDialog(const TFormNewProject& dialog, TSolverOptions options) {
    options.Form = dialog.FormType();
    options.HoursPerDay = dialog.HoursPerDay();
    if (dialog.SolverQuality() == sqCustom) {
        options.TimeLimitMs = dialog.TimeLimitMs();
        options.AnnealingIterations = dialog.AnnealingIterations();
        options.MaxBacktrackSteps = dialog.MaxBacktrackSteps();
    }
    options.ShiftCount = dialog.ShiftCount();
    options.ShiftHours = {dialog.Shift1Hours(), dialog.Shift2Hours(), dialog.Shift3Hours()};
    options.RecomputeHoursPerDay();
    return options;
}

}  // namespace

// ---- rules ----

void CopyProjectSettings(const TFormNewProject& dialog, TKorvane_Project& project) {
    project.SetUseRoomMode(dialog.UseRoomMode());
    project.SetStartTimeMinutes(dialog.StartTimeMinutes());
    project.SetLessonDurationMin(dialog.LessonDurationMin());
    project.SetBreakDurations(dialog.BreakDurations());
    project.SetSolverQuality(dialog.SolverQuality());
    project.Input().SetOptions(OptionsFromDialog(dialog, project.Input().Options()));

    TKorvane_GridStyle style = project.GridStyle();
    style.ShowTeachers = dialog.ShowTeachers();
    style.ShowRoom = dialog.ShowRoom();
    project.SetGridStyle(style);
}

bool GridShapeChanged(const TFormNewProject& dialog, const TKorvane_Project& project) {
    const TSolverOptions& options = project.Input().Options();
    // The hours the grid will have, which the shifts may make other than the dialog's.
    const std::int32_t hoursPerDay = OptionsFromDialog(dialog, options).HoursPerDay;
    return dialog.FormType() != options.Form || hoursPerDay != options.HoursPerDay ||
           dialog.UseRoomMode() != project.UseRoomMode() ||
           dialog.ShiftCount() != options.ShiftCount ||
           dialog.Shift1Hours() != options.ShiftHours[0] ||
           dialog.Shift2Hours() != options.ShiftHours[1] ||
           dialog.Shift3Hours() != options.ShiftHours[2];
}

QString RecentItemCaption(int index, const QString& path) {
    QString shown = path;
    shown.replace(u'&', QStringLiteral("&&"));
    return QStringLiteral("%1. %2").arg(index + 1).arg(shown);
}

QString ProposedSaveName(const TKorvane_Project& project) {
    return project.FileName().isEmpty() ? project.Name() : project.FileName();
}

QString FileDialogFolder(const TKorvane_Project* project) {
    if (project != nullptr && !project->FileName().isEmpty())
        return QFileInfo(project->FileName()).absolutePath();
    return AppRegistry().ReadStrValue(kSectionInterface, kValueLastFolder);
}

void RememberFileDialogFolder(const QString& chosen) {
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    AppRegistry().WriteStrValue(kSectionInterface, kValueLastFolder, folder);
}

// ---- the commands ----

void TFormMain::ActFileNew() {
    if (!ConfirmSaveChanges()) return;
    TFormNewProject dialog;
    if (AppDialogs().ExecModal(dialog) != QDialog::Accepted) return;
    fOpenFileMutex.reset();
    fOpenFileIdentityMutex.reset();
    SetCurrentProject(nullptr);
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, dialog.ProjectName()));
    CopyProjectSettings(dialog, *CurrentProject());
    RebuildSchedulePages();
    UpdateCaption();
    SetStatusText(TextOf(kRowNewProject));
    UpdateCommandStates();
}

void TFormMain::ActFileOpen() {
    if (!ConfirmSaveChanges()) return;
    TFileDialogRequest request = OpenDialog;
    request.InitialDir = FileDialogFolder(CurrentProject());
    const std::optional<QString> chosen = AppDialogs().OpenFileName(request);
    if (!chosen || chosen->isEmpty()) return;
    RememberFileDialogFolder(*chosen);
    OpenProjectFile(*chosen);
}

void TFormMain::ActFileRecent() {
    const QStringList files = AppRegistry().ReopenList();
    fRecentMenu->clear();
    if (files.isEmpty()) {
        fRecentMenu->addAction(TextOf(kRowRecentEmpty))->setEnabled(false);
    }
    for (int i = 0; i < files.size(); ++i) {
        QAction* item = fRecentMenu->addAction(RecentItemCaption(i, files[i]));
        item->setToolTip(files[i]);
        item->setData(files[i]);
        item->setProperty("Tag", i);
        connect(item, &QAction::triggered, this,
                [this, item] { RunGuarded([this, item] { RecentItemClick(item); }); });
    }
    fRecentMenu->popup(QCursor::pos());
}

void TFormMain::RecentItemClick(QAction* item) {
    const QString path = item ? item->data().toString() : QString();
    // A file that is gone is reported by the open and stays listed.
    if (!path.isEmpty() && ConfirmSaveChanges()) OpenProjectFile(path);
}

void TFormMain::ActFileSave() {
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    if (!project->FileName().isEmpty()) {
        SaveProjectFile(project->FileName());
    } else {
        ActFileSaveAs();
    }
}

void TFormMain::ActFileSaveAs() {
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    TFileDialogRequest request = SaveDialog;
    request.FileName = ProposedSaveName(*project);
    request.InitialDir = FileDialogFolder(project);
    const std::optional<QString> chosen = AppDialogs().SaveFileName(request);
    if (!chosen || chosen->isEmpty()) return;
    RememberFileDialogFolder(*chosen);
    SaveProjectFile(*chosen);
}

bool TFormMain::SaveProjectFile(const QString& fileName) {
    TKorvane_Project* project = CurrentProject();
    if (!project) return false;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // Writing a file this window does not hold takes its locks first: two copies of the
    // program writing one file would each overwrite the other's work.
    std::optional<TFileLocks> locks = TakeFileLocks(path);
    if (!locks) return false;
    try {
        project->SaveToFile(path);
    } catch (const std::exception& e) {
        ShowMessage(TextOf(kRowSaveFailed) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;  // the new locks go, the old ones stay
    }
    if (locks->Path) fOpenFileMutex = std::move(locks->Path);
    // The save made a new file: its identity is another than the one locked above.
    KeepFileIdentityLock(path);
    UpdateCaption();
    ShowOutcomeStatus(TextOf(kRowSaved) + QStringLiteral(": ") + path);
    // After the status text: a settings write that has to wait says so there.
    AppRegistry().AddRecentFile(path);
    return true;
}

std::optional<TFormMain::TFileLocks> TFormMain::TakeFileLocks(const QString& path) const {
    const auto heldElsewhere = [](const std::unique_ptr<NamedMutex>& lock) {
        return lock && !lock->Held();
    };
    TFileLocks locks;
    const QString pathName = FileMutexName(path);
    if (!fOpenFileMutex || fOpenFileMutex->Name() != pathName)
        locks.Path = std::make_unique<NamedMutex>(pathName, NamedMutex::TMode::mmExclusive);
    // Another copy may hold the very file under another path: a hard link of it.
    if (!heldElsewhere(locks.Path)) locks.Identity = NewFileIdentityLock(path);
    if (heldElsewhere(locks.Path) || heldElsewhere(locks.Identity)) {
        ShowMessage(AlreadyOpenText(path));
        return std::nullopt;
    }
    return locks;
}

std::unique_ptr<NamedMutex> TFormMain::NewFileIdentityLock(const QString& path) const {
    const QString name = FileIdentityMutexName(path);
    if (name.isEmpty() || (fOpenFileIdentityMutex && fOpenFileIdentityMutex->Name() == name))
        return nullptr;
    return std::make_unique<NamedMutex>(name, NamedMutex::TMode::mmExclusive);
}

void TFormMain::KeepFileIdentityLock(const QString& path) {
    std::unique_ptr<NamedMutex> lock = NewFileIdentityLock(path);
    if (lock && lock->Held()) fOpenFileIdentityMutex = std::move(lock);
}

void TFormMain::ApplyProjectSettings() {
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    TFormNewProject dialog;
    dialog.LoadFromProject(*project);
    if (AppDialogs().ExecModal(dialog) != QDialog::Accepted) return;
    const bool clears = GridShapeChanged(dialog, *project) && project->Result();
    if (clears) {
        if (!AppDialogs().AskYesNo(TextOf(kRowClearsSchedule), TMsgKind::mkConfirmation)) return;
        project->SetResult(nullptr);
        project->ClearGraphics();
    }
    project->SetName(dialog.ProjectName());
    CopyProjectSettings(dialog, *project);
    project->SetIsModified(true);
    // The locks follow into the new shape (a cell it lacks drops its lock); without a
    // timetable no card is in conflict, and the counter must say so.
    project->RecomputeAtomConflicts();
    // The sheets are built again from the kept result (new times, breaks, card
    // contents), and the pages with them.
    RebuildScheduleView();
    UpdateCaption();
    UpdateCommandStates();
    ShowOutcomeStatus(clears ? TextOf(kRowScheduleCleared) : QString());
}

void TFormMain::ActFileExit() {
    close();
}

// ---- guards ----

bool TFormMain::ConfirmSaveChanges() {
    const TKorvane_Project* project = CurrentProject();
    if (!project || !project->IsModified()) return true;
    switch (AppDialogs().AskYesNoCancel(TextOf(kRowUnsavedChanges), TMsgKind::mkConfirmation)) {
        case TDialogAnswer::daYes:
            ActFileSave();
            // A failed or cancelled save keeps the window where it is.
            return CurrentProject() && !CurrentProject()->IsModified();
        case TDialogAnswer::daNo:
            return true;
        default:
            return false;
    }
}

void TFormMain::closeEvent(QCloseEvent* event) {
    bool canClose = false;
    RunGuarded([&] { canClose = ConfirmSaveChanges(); });
    event->setAccepted(canClose);
}

}  // namespace korvane
