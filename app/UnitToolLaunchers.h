#pragma once
// The main window's commands that open its tools: the user settings, the page
// designer, the spreadsheet export and imports, the statistics dashboard and help.
// Each creates its dialog without owner, shows it modally through the dialog service,
// frees it, and then has the main window refresh what changed. The spreadsheet work
// runs under the wait cursor, which comes back also when it raises; what raises goes
// on to the caller's error box.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/widgets/Dialogs.h"

namespace korvane {

class TFormMain;
class TKorvane_Project;
class TScheduleInput;

// The main window's refreshes a launcher calls afterwards; an empty one is skipped.
struct TToolRefresh {
    std::function<void()> UpdateCaption;
    std::function<void()> UpdateCommandStates;
    std::function<void(const QString&)> SetStatusText;
    // The sheets and pages made anew, with the conflict counter and statistics panel.
    std::function<void()> RebuildScheduleView;
};
TToolRefresh ToolRefreshOf(TFormMain& form);

// The save dialog of the spreadsheet files, proposing a name, and the open dialog.
TFileDialogRequest XlsxSaveDialogRequest(const QString& proposedName);
TFileDialogRequest XlsxOpenDialogRequest();
// The project's name + ".xlsx"; "Korvane.xlsx" for an unnamed project.
QString ProposedXlsxFileName(const TKorvane_Project& project);
// True when the input holds a class, subject, teacher or load.
bool InputHasImportableData(const TScheduleInput& input);
// "Import Excel: 3 / 5 / 4 / 12": the label row, then the input's class, subject,
// teacher and load counts.
QString ImportStatusText(int labelRow, const TScheduleInput& input);
// Row 334 with the four counts.
QString ImportSuccessText(const TScheduleInput& input);
// "Import errors:", two line breaks, then "• " + error + line break per error.
QString ImportErrorsText(const QStringList& errors);

void ActUserSettings();
// The first print layout, or a new one named "Default" when there is none.
void ActDesigner(TKorvane_Project* project, const TToolRefresh& refresh);
// One workbook, or one file per sheet in a folder; only with a result.
void ActExportXlsx(const TKorvane_Project* project, const TToolRefresh& refresh);
// No project needed.
void ActExportTemplate(const TToolRefresh& refresh);
// An import that replaced the school leaves the window showing it: no pages of the
// old timetable, the counter and statistics panel, the commands and the caption
// refreshed; the mapping import also when its dialog closes by Close after error lines.
// An import refused whole (an unreadable workbook, a missing table) refreshes nothing.
void ActImportXlsx(TKorvane_Project* project, const TToolRefresh& refresh);
void ActImportMapping(TKorvane_Project* project, const TToolRefresh& refresh);
// Only with a result.
void ActStatistics(TKorvane_Project* project);
// No project needed.
void ActHelp();

}  // namespace korvane
