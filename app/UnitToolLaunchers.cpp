/*
 * Runs the main window's tool commands. Each opens a modal dialog or file chooser through
 * AppDialogs, does the work, and then calls the TToolRefresh callbacks the main window supplied,
 * skipping empty ones. The spreadsheet exports and imports run inside WithWaitCursor. The imports
 * compare the project's InputReplacements count before and after to tell whether the school was
 * replaced, and refresh the view only then. Exceptions from the spreadsheet work propagate to the
 * caller, and the Excel import first marks the project modified.
 */
#include "app/UnitToolLaunchers.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "app/KorvaneIcons.h"
#include "app/UnitFormHelp.h"
#include "app/UnitFormSolverProgress.h"
#include "app/UnitFormUserSettings.h"
#include "app/UnitMain.h"
#include "app/UnitMainFiles.h"
#include "designer/KorvaneXlsxExport.h"
#include "designer/KorvaneXlsxImport.h"
#include "designer/UnitFormDesigner.h"
#include "designer/UnitFormImportMapping.h"
#include "designer/UnitFormStatsDashboard.h"
#include "document/KorvaneClasses.h"
#include "document/KorvaneReport.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/ScreenCursors.h"

namespace korvane {
namespace {

// Rows of the translated texts, read through TextOf.
constexpr int kRowExportExcel = 186;
constexpr int kRowExportTemplate = 190;
constexpr int kRowSeparateFiles = 260;
constexpr int kRowExportFolder = 261;
constexpr int kRowImportExcel = 191;
constexpr int kRowImportMapping = 207;
constexpr int kRowImportSuccess = 334;
constexpr int kRowReplaceData = 335;
constexpr int kRowImportErrors = 336;

const QString kXlsxFilter = QStringLiteral("Excel (*.xlsx)|*.xlsx");
const QString kXlsxSuffix = QStringLiteral("xlsx");
const QString kTemplateFileName = QStringLiteral("Korvane_Template.xlsx");
const QString kDefaultLayoutName = QStringLiteral("Default");

// An empty callback is skipped, so a caller may leave any refresh unset.
void Call(const std::function<void()>& f) {
    if (f) f();
}

void SetStatus(const TToolRefresh& refresh, const QString& text) {
    if (refresh.SetStatusText) refresh.SetStatusText(text);
}

QString LabelledStatus(int row, const QString& detail) {
    return TextOf(row) + QStringLiteral(": ") + detail;
}

// Runs long work under the wait cursor, shown before it starts; the cursor comes back
// also when the work raises. Only paint and timer events are handled meanwhile, so
// that no click starts another command in the middle.
void WithWaitCursor(const std::function<void()>& work) {
    const TScreenCursorScope wait(crWait);
    // Lets the wait cursor be painted before the work blocks the event loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    work();
}

// The error lines of an import can be as many as the rows of the file: they scroll
// in a box that never outgrows the screen, and cell texts show as they are.
class TImportErrorsBox : public QDialog {
  public:
    explicit TImportErrorsBox(const QString& text) {
        setObjectName(QStringLiteral("ImportErrorsBox"));
        setWindowTitle(QGuiApplication::applicationDisplayName());
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
        row->addWidget(icon, 0, Qt::AlignTop);
        fText = new QPlainTextEdit(this);
        fText->setObjectName(QStringLiteral("fMemoErrors"));
        fText->setReadOnly(true);
        // The error text is joined with CRLF, so the editor is given plain LF line breaks.
        fText->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        row->addWidget(fText, 1);
        layout->addLayout(row, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        layout->addWidget(buttons);
        resize(560, 320);
        // Capped at nine tenths of the primary screen's free height, so a long list scrolls inside
        // the box instead of growing the dialog off screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            setMaximumHeight(screen->availableGeometry().height() * 9 / 10);
    }

  private:
    QPlainTextEdit* fText = nullptr;
};

// The pages of the old timetable go with it; the export and statistics commands need
// one. The status line tells the new school and the locks it could not keep.
void RefreshAfterImport(const TKorvane_Project& project, const TToolRefresh& refresh, int labelRow) {
    Call(refresh.RebuildScheduleView);
    Call(refresh.UpdateCommandStates);
    Call(refresh.UpdateCaption);
    SetStatus(refresh, OutcomeStatusText(project, ImportStatusText(labelRow, project.Input())));
}

TKorvane_PrintLayout& FirstLayout(TKorvane_Project& project) {
    auto& layouts = project.PrintLayouts();
    // A project without layouts gets one named Default, so the designer always has a layout to
    // edit; the project keeps owning it through its list.
    if (layouts.empty()) {
        auto layout = std::make_unique<TKorvane_PrintLayout>();
        layout->SetName(kDefaultLayoutName);
        layouts.push_back(std::move(layout));
    }
    return *layouts.front();
}

void ExportToFolder(const TKorvane_Project& project, const TToolRefresh& refresh) {
    const std::optional<QString> folder =
        AppDialogs().ChooseFolder(TextOf(kRowExportFolder), FileDialogFolder(&project));
    // A cancelled chooser leaves everything untouched.
    if (!folder) return;
    // The folder is remembered before exporting, so it is kept even when the export raises.
    RememberFileDialogFolder(*folder);
    WithWaitCursor([&] { ExportProjectToXlsxFolder(&project, *folder); });
    SetStatus(refresh, OutcomeStatusText(project, LabelledStatus(kRowExportExcel, *folder)));
}

void ExportToFile(const TKorvane_Project& project, const TToolRefresh& refresh) {
    TFileDialogRequest request = XlsxSaveDialogRequest(ProposedXlsxFileName(project));
    request.InitialDir = FileDialogFolder(&project);
    const std::optional<QString> file = AppDialogs().SaveFileName(request);
    if (!file) return;
    RememberFileDialogFolder(*file);
    WithWaitCursor([&] { ExportProjectToXlsx(&project, *file); });
    // The status line shows only the file's name, not its path.
    SetStatus(refresh, OutcomeStatusText(
                           project, LabelledStatus(kRowExportExcel, QFileInfo(*file).fileName())));
}

}  // namespace

// The braces fill the fields in declaration order: caption, command states, status text, view
// rebuild. Each lambda holds the form by reference, so the returned value must not outlive it.
TToolRefresh ToolRefreshOf(TFormMain& form) {
    return {[&form] { form.UpdateCaption(); }, [&form] { form.UpdateCommandStates(); },
            [&form](const QString& text) { form.SetStatusText(text); },
            [&form] { form.RebuildScheduleView(); }};
}

TFileDialogRequest XlsxSaveDialogRequest(const QString& proposedName) {
    TFileDialogRequest request;
    request.Filter = kXlsxFilter;
    request.DefaultSuffix = kXlsxSuffix;
    request.FileName = proposedName;
    // Asks before overwriting an existing file and refuses a folder that does not exist.
    request.OverwritePrompt = true;
    request.PathMustExist = true;
    return request;
}

TFileDialogRequest XlsxOpenDialogRequest() {
    TFileDialogRequest request;
    request.Filter = kXlsxFilter;
    request.DefaultSuffix = kXlsxSuffix;
    request.FileMustExist = true;
    return request;
}

QString ProposedXlsxFileName(const TKorvane_Project& project) {
    // A project named Term gives Term.xlsx.
    return project.Name().isEmpty() ? QStringLiteral("Korvane.xlsx")
                                    : project.Name() + QStringLiteral(".xlsx");
}

bool InputHasImportableData(const TScheduleInput& input) {
    return input.ClassCount() > 0 || input.SubjectCount() > 0 || input.TeacherCount() > 0 ||
           input.LoadCount() > 0;
}

QString ImportStatusText(int labelRow, const TScheduleInput& input) {
    // One arg() call: a translated label holding "%2" is not filled again.
    return QStringLiteral("%1: %2 / %3 / %4 / %5")
        .arg(TextOf(labelRow), QString::number(input.ClassCount()), QString::number(input.SubjectCount()),
             QString::number(input.TeacherCount()), QString::number(input.LoadCount()));
}

QString ImportSuccessText(const TScheduleInput& input) {
    // The translated text serves as the printf format, so it must take four integers in the order
    // classes, subjects, teachers, loads.
    return QString::asprintf(TextOf(kRowImportSuccess).toUtf8().constData(), input.ClassCount(),
                             input.SubjectCount(), input.TeacherCount(), input.LoadCount());
}

QString ImportErrorsText(const QStringList& errors) {
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = TextOf(kRowImportErrors) + lineBreak + lineBreak;
    // An empty list still yields the heading and the two line breaks.
    for (const QString& error : errors) text += QStringLiteral("• ") + error + lineBreak;
    return text;
}

void ActUserSettings() {
    TFormUserSettings dialog;
    AppDialogs().ExecModal(dialog);
}

void ActDesigner(TKorvane_Project* project, const TToolRefresh& refresh) {
    if (project == nullptr) return;
    TKorvane_PrintLayout& layout = FirstLayout(*project);
    bool changed = false;
    {
        TFormDesigner dialog;
        dialog.SetContextImages(CreateDesignerImageList(16));
        dialog.Setup(&layout, project);
        AppDialogs().ExecModal(dialog);
        changed = dialog.AnyChange();
    }
    if (!changed) return;
    project->SetIsModified(true);
    Call(refresh.UpdateCaption);
}

void ActExportXlsx(const TKorvane_Project* project, const TToolRefresh& refresh) {
    if (project == nullptr || project->Result() == nullptr) return;
    // Yes exports one file per sheet into a chosen folder and No exports one workbook; Cancel and
    // any other answer do nothing.
    switch (AppDialogs().AskYesNoCancel(TextOf(kRowSeparateFiles))) {
        case TDialogAnswer::daYes:
            ExportToFolder(*project, refresh);
            break;
        case TDialogAnswer::daNo:
            ExportToFile(*project, refresh);
            break;
        default:
            break;
    }
}

void ActExportTemplate(const TToolRefresh& refresh) {
    TFileDialogRequest request = XlsxSaveDialogRequest(kTemplateFileName);
    // CurrentProject only picks the starting folder, and the template itself does not depend on
    // the open project.
    request.InitialDir = FileDialogFolder(CurrentProject());
    const std::optional<QString> file = AppDialogs().SaveFileName(request);
    if (!file) return;
    RememberFileDialogFolder(*file);
    WithWaitCursor([&] { ExportXlsxTemplate(*file); });
    SetStatus(refresh, LabelledStatus(kRowExportTemplate, QFileInfo(*file).fileName()));
}

void ActImportXlsx(TKorvane_Project* project, const TToolRefresh& refresh) {
    if (project == nullptr) return;
    // An empty input is replaced without asking, and declining leaves the project as it is.
    if (InputHasImportableData(project->Input()) && !AppDialogs().AskYesNo(TextOf(kRowReplaceData)))
        return;
    TFileDialogRequest request = XlsxOpenDialogRequest();
    request.InitialDir = FileDialogFolder(project);
    const std::optional<QString> file = AppDialogs().OpenFileName(request);
    if (!file) return;
    RememberFileDialogFolder(*file);
    QStringList errors;
    // Snapshot of the replacement counter; a change after the import means the school was
    // replaced.
    const std::int32_t replacements = project->InputReplacements();
    try {
        WithWaitCursor([&] { ImportFromXlsx(project, *file, errors); });
    } catch (...) {
        // The input may be half rebuilt: the project must not pass for unchanged.
        project->SetIsModified(true);
        Call(refresh.UpdateCaption);
        // Rethrows so the caller's error box still reports the failure.
        throw;
    }
    // A workbook refused whole left the school, and so the window, as they were.
    if (project->InputReplacements() != replacements) {
        RefreshAfterImport(*project, refresh, kRowImportExcel);
    }
    // With no error lines, only the success message with the new counts is shown.
    if (errors.isEmpty()) {
        AppDialogs().Message(ImportSuccessText(project->Input()));
        return;
    }
    // Error lines show in the scrolling box instead of a plain message.
    TImportErrorsBox box(ImportErrorsText(errors));
    AppDialogs().ExecModal(box);
}

void ActImportMapping(TKorvane_Project* project, const TToolRefresh& refresh) {
    if (project == nullptr) return;
    const std::int32_t replacements = project->InputReplacements();
    {
        // The dialog may replace the input itself, and it is destroyed before the counter is
        // compared.
        TFormImportMapping dialog(nullptr, project);
        AppDialogs().ExecModal(dialog);
    }
    // An import with error lines replaces the school and keeps the dialog open: however
    // it closes then, the window must show the new school.
    if (project->InputReplacements() == replacements) return;
    RefreshAfterImport(*project, refresh, kRowImportMapping);
}

void ActStatistics(TKorvane_Project* project) {
    // Without a computed result the command does nothing.
    if (project == nullptr || project->Result() == nullptr) return;
    TFormStatsDashboard dialog;
    dialog.Setup(project);
    AppDialogs().ExecModal(dialog);
}

void ActHelp() {
    TFormHelp dialog;
    AppDialogs().ExecModal(dialog);
}

}  // namespace korvane
