#pragma once
// The rules of the main window's file commands that need no window: what the
// new-project dialog's answers change in a project, when they change the grid's
// shape, and the captions of the recent-files menu.

#include <QString>

namespace korvane {

class TFormNewProject;
class TKorvane_Project;

// The answers of an accepted dialog into the project, its name apart: room mode,
// lesson times, breaks, solver quality; the options' form, hours and shifts (the
// limits only for a Custom quality), hours per day recomputed from the shifts; what
// the cards show.
void CopyProjectSettings(const TFormNewProject& dialog, TKorvane_Project& project);

// True when the answers change the form, the hours per day, the room mode, the shift
// count or any shift's hours: the timetable no longer fits.
bool GridShapeChanged(const TFormNewProject& dialog, const TKorvane_Project& project);

// "3. /plans/a&&b.korvane": numbered from 1, an ampersand of the path shown as itself.
QString RecentItemCaption(int index, const QString& path);

// The name the save dialog proposes: the project's file, else its name.
QString ProposedSaveName(const TKorvane_Project& project);

// The folder the file dialogs open in: the project's own, else the last one a file
// was chosen in (kept in the settings store); empty when neither is known.
QString FileDialogFolder(const TKorvane_Project* project);
// Keeps the chosen file's folder (or the chosen folder itself) for the next dialog.
void RememberFileDialogFolder(const QString& chosen);

}  // namespace korvane
