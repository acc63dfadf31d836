/*
 * Builds and runs the program's main window, with free rule functions beside it that take plain
 * values instead of widgets. The ribbon is table-driven: Commands(), Bars() and Tabs() hold
 * pointers to window members, and BuildRibbon, ApplyTranslation and UpdateCommandStates all walk
 * those same tables, so a new command needs one row plus its bar entry. Conflict stepping keeps
 * the focused atom or violation in two fields. It asks NextConflict for the following entry of a
 * ring made of conflicting cards first, then hard violations without a card. Opening a file takes
 * its locks, loads into a fresh project, and only then swaps in the project and the locks. The
 * first activation runs once and may end the program for an update.
 */
#include "app/UnitMain.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <exception>

#include "app/KorvaneIcons.h"
#include "platform/widgets/KorvaneQtTranslations.h"
#include "app/UnitEditorLaunchers.h"
#include "app/UnitFormSolverProgress.h"
#include "app/UnitLoadLaunchers.h"
#include "app/UnitToolLaunchers.h"
#include "app/UnitVersionCheck.h"
#include "document/UnitRegistry.h"
#include "document/UnitTranslate.h"
#include "platform/FileVersion.h"
#include "platform/KorvaneCanvas.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/RunGuarded.h"
#include "platform/widgets/StatusBar.h"

namespace korvane {

namespace {

// The one live main window. The constructor sets it, and the destructor clears it only while it
// still points to that window; FormMain() reads it.
TFormMain* gFormMain = nullptr;

// Text rows of the window.
constexpr int kRowNoProject = 305;
constexpr int kRowLoaded = 307;
constexpr int kRowOpenFailed = 325;
constexpr int kRowMoreCommands = 354;
constexpr int kRowNotAProject = 355;
constexpr int kRowStartupFileMissing = 347;
constexpr int kRowStartupFileUnreadable = 348;
constexpr int kRowConflicts = 170;
constexpr int kRowNotInSchool = 391;
constexpr int kRowNotPlaced = 398;
// Pixels ScrollToShow leaves between a card and the viewport edge it is scrolled to.
constexpr int kScrollMargin = 60;

// Names for the named mutexes: one shared by every running window, and two per-file prefixes
// completed by a path digest or by a file identity.
const QString kMainInstanceMutex = QStringLiteral("Local\\Korvane_MainInstance");
const QString kFileMutexPrefix = QStringLiteral("Local\\Korvane_File_");
const QString kFileIdentityMutexPrefix = QStringLiteral("Local\\Korvane_FileId_");

// One ribbon command: its button, caption row, hint, image, shortcut and handler.
// Ctrl+Z, Ctrl+Y and F1 are the window's own keys (FormKeyDown), so their buttons
// carry none: each key must act once, and only under the key handler's rules.
struct TCommand {
    // The window member that receives the created button, so one table both builds each button and
    // later finds it again.
    TBarLargeButton* TFormMain::*Button;
    // Object name of the button, also the name passed to AddLargeButton.
    const char* Name;
    int CaptionRow;
    int HintRow;             // -1: the hint is built from the caption
    const char* HintSuffix;  // added to the caption
    // Index into the 32-pixel main image list set on the bar manager.
    int Image;
    // kNoKey means no shortcut is put on the button.
    QKeyCombination ShortCut;
    // Called with this window when the button is clicked.
    void (TFormMain::*Handler)();
    bool TCommandStates::*State;  // nullptr: always enabled
};

// Marks a command without a shortcut; BuildRibbon compares against it before setting one.
constexpr QKeyCombination kNoKey = QKeyCombination(Qt::Key_unknown);

// Rows in button creation order. Only the export, statistics and help rows carry a hint row of
// their own; every other hint is the caption followed by HintSuffix.
const std::array<TCommand, 29>& Commands() {
    static const std::array<TCommand, 29> commands = {{
        {&TFormMain::fBtnNew, "fBtnNew", 14, -1, " (Ctrl+N)", 0, Qt::CTRL | Qt::Key_N,
         &TFormMain::ActFileNew, nullptr},
        {&TFormMain::fBtnOpen, "fBtnOpen", 15, -1, " (Ctrl+O)", 1, Qt::CTRL | Qt::Key_O,
         &TFormMain::ActFileOpen, nullptr},
        {&TFormMain::fBtnOpenRecent, "fBtnOpenRecent", 180, -1, "", 1, kNoKey,
         &TFormMain::ActFileRecent, nullptr},
        {&TFormMain::fBtnSave, "fBtnSave", 16, -1, " (Ctrl+S)", 2, Qt::CTRL | Qt::Key_S,
         &TFormMain::ActFileSave, &TCommandStates::Save},
        {&TFormMain::fBtnSaveAs, "fBtnSaveAs", 17, -1, "", 3, kNoKey, &TFormMain::ActFileSaveAs,
         &TCommandStates::SaveAs},
        {&TFormMain::fBtnSettings, "fBtnSettings", 235, -1, "", 12, kNoKey,
         &TFormMain::ApplyProjectSettings, &TCommandStates::ProjectSettings},
        {&TFormMain::fBtnUserSettings, "fBtnUserSettings", 232, -1, "", 27, kNoKey,
         &TFormMain::ActUserSettings, &TCommandStates::UserSettings},
        {&TFormMain::fBtnExit, "fBtnExit", 18, -1, "", 4, kNoKey, &TFormMain::ActFileExit, nullptr},
        {&TFormMain::fBtnRun, "fBtnRun", 19, -1, " (F5)", 5, QKeyCombination(Qt::Key_F5),
         &TFormMain::ActScheduleRun, &TCommandStates::Run},
        {&TFormMain::fBtnTestData, "fBtnTestData", 20, -1, "", 6, kNoKey, &TFormMain::BuildTestData,
         &TCommandStates::TestData},
        {&TFormMain::fBtnSubjects, "fBtnSubjects", 26, -1, "", 7, kNoKey,
         &TFormMain::ActEditSubjects, &TCommandStates::Subjects},
        {&TFormMain::fBtnTeachers, "fBtnTeachers", 27, -1, "", 8, kNoKey,
         &TFormMain::ActEditTeachers, &TCommandStates::Teachers},
        {&TFormMain::fBtnClasses, "fBtnClasses", 28, -1, "", 9, kNoKey, &TFormMain::ActEditClasses,
         &TCommandStates::Classes},
        {&TFormMain::fBtnLoads, "fBtnLoads", 29, -1, "", 10, kNoKey, &TFormMain::ActEditLoads,
         &TCommandStates::Loads},
        {&TFormMain::fBtnRooms, "fBtnRooms", 51, -1, "", 11, kNoKey, &TFormMain::ActEditRooms,
         &TCommandStates::Rooms},
        {&TFormMain::fBtnEarly, "fBtnEarly", 91, -1, "", 13, kNoKey, &TFormMain::ActEditEarlyPrefs,
         &TCommandStates::Early},
        {&TFormMain::fBtnConsec, "fBtnConsec", 92, -1, "", 14, kNoKey,
         &TFormMain::ActEditConsecutive, &TCommandStates::Consec},
        {&TFormMain::fBtnSplit, "fBtnSplit", 93, -1, "", 15, kNoKey, &TFormMain::ActEditSplits,
         &TCommandStates::Split},
        {&TFormMain::fBtnTeachUnavail, "fBtnTeachUnavail", 94, -1, "", 16, kNoKey,
         &TFormMain::ActEditTeacherUnavail, &TCommandStates::TeachUnavail},
        {&TFormMain::fBtnAllowedGap, "fBtnAllowedGap", 95, -1, "", 17, kNoKey,
         &TFormMain::ActEditAllowedGaps, &TCommandStates::AllowedGap},
        {&TFormMain::fBtnUndo, "fBtnUndo", 166, -1, " (Ctrl+Z)", 19, kNoKey, &TFormMain::ActUndo,
         &TCommandStates::Undo},
        {&TFormMain::fBtnRedo, "fBtnRedo", 167, -1, " (Ctrl+Y)", 20, kNoKey, &TFormMain::ActRedo,
         &TCommandStates::Redo},
        {&TFormMain::fBtnDesigner, "fBtnDesigner", 106, -1, "", 18, kNoKey, &TFormMain::ActDesigner,
         &TCommandStates::Designer},
        {&TFormMain::fBtnExportXlsx, "fBtnExportXlsx", 186, 187, "", 21, kNoKey,
         &TFormMain::ActExportXlsx, &TCommandStates::ExportXlsx},
        {&TFormMain::fBtnXlsxTemplate, "fBtnXlsxTemplate", 190, -1, "", 22, kNoKey,
         &TFormMain::ActExportTemplate, &TCommandStates::XlsxTemplate},
        {&TFormMain::fBtnXlsxImport, "fBtnXlsxImport", 191, -1, "", 23, kNoKey,
         &TFormMain::ActImportXlsx, &TCommandStates::XlsxImport},
        {&TFormMain::fBtnXlsxMapping, "fBtnXlsxMapping", 207, -1, "", 25, kNoKey,
         &TFormMain::ActImportMapping, &TCommandStates::XlsxMapping},
        {&TFormMain::fBtnStats, "fBtnStats", 87, 198, "", 24, kNoKey, &TFormMain::ActStatistics,
         &TCommandStates::Stats},
        {&TFormMain::fBtnHelp, "fBtnHelp", 182, 221, "", 26, kNoKey, &TFormMain::ActHelp,
         &TCommandStates::Help},
    }};
    return commands;
}

// A bar with its caption row and buttons, and the ribbon group that shows it.
struct TBarDef {
    // Group is the key BuildRibbon matches when a tab lists this group.
    TBar* TFormMain::*Bar;
    TRibbonTabGroup* TFormMain::*Group;
    const char* BarName;
    const char* GroupName;
    int CaptionRow;
    // Buttons in the order they appear on the bar. They are read through the members BuildRibbon
    // has already set from Commands().
    std::vector<TBarLargeButton * TFormMain::*> Buttons;
};

// Seven bars. Together they list each of the 29 command buttons exactly once, in bar order, which
// differs from the Commands() order.
const std::vector<TBarDef>& Bars() {
    using F = TFormMain;
    static const std::vector<TBarDef> bars = {
        {&F::fBarProject,
         &F::fGrpProject,
         "fBarProject",
         "fGrpProject",
         21,
         {&F::fBtnNew, &F::fBtnOpen, &F::fBtnOpenRecent, &F::fBtnSave, &F::fBtnSaveAs,
          &F::fBtnSettings, &F::fBtnUserSettings, &F::fBtnExit, &F::fBtnHelp}},
        {&F::fBarSolver, &F::fGrpSolver, "fBarSolver", "fGrpSolver", 22, {&F::fBtnRun}},
        {&F::fBarEdit, &F::fGrpEdit, "fBarEdit", "fGrpEdit", 168, {&F::fBtnUndo, &F::fBtnRedo}},
        {&F::fBarTest, &F::fGrpTest, "fBarTest", "fGrpTest", 23, {&F::fBtnTestData}},
        {&F::fBarInput,
         &F::fGrpInput,
         "fBarInput",
         "fGrpInput",
         31,
         {&F::fBtnClasses, &F::fBtnSubjects, &F::fBtnTeachers, &F::fBtnLoads, &F::fBtnRooms}},
        {&F::fBarPrefs,
         &F::fGrpPrefs,
         "fBarPrefs",
         "fGrpPrefs",
         90,
         {&F::fBtnEarly, &F::fBtnConsec, &F::fBtnSplit, &F::fBtnTeachUnavail, &F::fBtnAllowedGap}},
        {&F::fBarPrint,
         &F::fGrpPrint,
         "fBarPrint",
         "fGrpPrint",
         105,
         {&F::fBtnDesigner, &F::fBtnStats, &F::fBtnExportXlsx, &F::fBtnXlsxTemplate,
          &F::fBtnXlsxImport, &F::fBtnXlsxMapping}},
    };
    return bars;
}

// A ribbon tab with its caption row and the groups it shows, named by the group members
// BuildRibbon sets.
struct TTabDef {
    TRibbonTab* TFormMain::*Tab;
    const char* Name;
    int CaptionRow;
    std::vector<TRibbonTabGroup * TFormMain::*> Groups;
};

// Three tabs; each of the seven groups is shown on exactly one tab.
const std::vector<TTabDef>& Tabs() {
    using F = TFormMain;
    static const std::vector<TTabDef> tabs = {
        {&F::fTabHome, "fTabHome", 24, {&F::fGrpProject, &F::fGrpPrint}},
        {&F::fTabSchedule, "fTabSchedule", 25, {&F::fGrpSolver, &F::fGrpEdit, &F::fGrpTest}},
        {&F::fTabInput, "fTabInput", 30, {&F::fGrpInput, &F::fGrpPrefs}},
    };
    return tabs;
}

// While one of these has focus, FormKeyAction returns fkNone, so Ctrl+Z, F1 and F8 stay with the
// control.
bool IsEditControl(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

void ShowMessage(const QString& text) {
    AppDialogs().Message(text, TMsgKind::mkInformation);
}

// Puts the failure row and a colon before the detail, for example a path or a reason.
QString OpenFailedText(const QString& detail) {
    return TextOf(kRowOpenFailed) + QStringLiteral(": ") + detail;
}

// A project the program cannot read from a file the system reads.
QString UnreadableProjectText(const QString& path, const QString& reason) {
    // The row's %s gets the bare file name, not the full path; an empty reason adds no brackets.
    QString text =
        TextOf(kRowNotAProject).replace(QStringLiteral("%s"), QFileInfo(path).fileName());
    if (!reason.isEmpty()) text += QStringLiteral(" (") + reason + u')';
    return OpenFailedText(text);
}

}  // namespace

// A readable file that failed to load gets the not-a-project wording with the exception's reason.
// An unreadable one gets only the reason after the failure prefix.
QString ProjectOpenFailedText(const QString& path, const QString& reason, bool readable) {
    return readable ? UnreadableProjectText(path, reason) : OpenFailedText(reason);
}

// ---- rules ----

TCommandStates CommandStatesFor(const TKorvane_Project* project) {
    // Without a project, only template export, help and user settings are enabled. Rooms also need
    // room mode, export and statistics need a result, and undo and redo ask the project.
    TCommandStates s;
    const bool p = project != nullptr;
    s.Save = s.SaveAs = s.ProjectSettings = s.Run = s.TestData = p;
    s.Subjects = s.Teachers = s.Classes = s.Loads = p;
    s.Rooms = p && project->UseRoomMode();
    s.Early = s.Consec = s.Split = s.TeachUnavail = s.AllowedGap = p;
    s.Designer = s.XlsxImport = s.XlsxMapping = p;
    s.ExportXlsx = s.Stats = p && project->Result() != nullptr;
    s.XlsxTemplate = s.Help = s.UserSettings = true;
    s.Undo = p && project->CanUndo();
    s.Redo = p && project->CanRedo();
    return s;
}

// For example "Korvane <version> - Name [file.korvane] *". The bracketed bare file name appears
// only once the project has a file name, and the star only while it is modified.
QString MainCaption(const TKorvane_Project* project, const QString& versionText) {
    QString caption = QStringLiteral("Korvane ") + versionText;
    if (!project) return caption;
    caption += QStringLiteral(" - ") + project->Name();
    if (!project->FileName().isEmpty()) {
        caption += QStringLiteral(" [") + QFileInfo(project->FileName()).fileName() + u']';
    }
    if (project->IsModified()) caption += QStringLiteral(" *");
    return caption;
}

std::int32_t ConflictTotal(const TKorvane_Project& project) {
    // Marked card conflicts plus hard violations without a card. The panel, GotoNextConflict's
    // early exit and the ring size in NextConflict all rest on this sum.
    return project.ConflictCount() + static_cast<std::int32_t>(project.UnmarkedHardViolations().size());
}

QString ConflictPanelText(const TKorvane_Project* project) {
    if (!project) return {};
    // A lesson without a cell or a day without lessons has no card to mark, but is no
    // less broken than a marked card.
    const std::int32_t total = ConflictTotal(*project);
    if (total > 0) {
        // With 3 conflicts: a warning sign, 3, then the conflicts row. With none, a check mark and
        // zero.
        return QStringLiteral("%1 %2 %3").arg(QChar(0x26A0)).arg(total).arg(TextOf(kRowConflicts));
    }
    return QStringLiteral("\u2713 0");
}

QString ResultStatusText(TScheduleResultStatus status) {
    switch (status) {
        case srOK:
            return TextOf(311);
        case srPartial:
            return TextOf(312);
        case srInfeasible:
            return TextOf(313);
        case srTimeout:
            return TextOf(314);
    }
    // A status value outside the four cases gets a question mark.
    return QStringLiteral("?");
}

// Walks sheets in order, and cards within each sheet, keeping only cards with a conflict.
// focusedPosition is the list index of the card whose atom is focusedAtomID; if several
// conflicting cards share that ID, the last one wins. It stays -1 when the focused card is gone or
// no longer in conflict.
std::vector<TConflictRef> CollectConflicts(const TKorvane_Project& project,
                                           std::int32_t focusedAtomID,
                                           std::int32_t& focusedPosition) {
    std::vector<TConflictRef> list;
    focusedPosition = -1;
    const auto& sheets = project.GridSheets();
    for (size_t s = 0; s < sheets.size(); ++s) {
        const auto& cards = sheets[s]->AtomCards();
        for (size_t c = 0; c < cards.size(); ++c) {
            if (!cards[c]->HasConflict()) continue;
            if (cards[c]->AtomID() == focusedAtomID) {
                focusedPosition = static_cast<std::int32_t>(list.size());
            }
            list.push_back({static_cast<std::int32_t>(s), static_cast<std::int32_t>(c)});
        }
    }
    return list;
}

// Cards first, then unmarked violations, form one ring of count entries; the step is the entry
// after the focused one, wrapping at the end.
std::optional<TConflictStep> NextConflict(const TKorvane_Project& project,
                                          std::int32_t focusedAtomID,
                                          std::int32_t focusedViolation) {
    std::int32_t focused = -1;
    const auto cards = CollectConflicts(project, focusedAtomID, focused);
    const std::vector<std::size_t>& unmarked = project.UnmarkedHardViolations();
    const auto cardCount = static_cast<std::int32_t>(cards.size());
    const auto count = cardCount + static_cast<std::int32_t>(unmarked.size());
    if (count == 0) return std::nullopt;
    // A violation is looked up only when no card is focused. If the focused violation is no longer
    // unmarked, focused stays -1 and the step starts over at the first entry.
    if (focused < 0 && focusedViolation >= 0) {
        const auto it = std::find(unmarked.begin(), unmarked.end(), static_cast<std::size_t>(focusedViolation));
        if (it != unmarked.end()) focused = cardCount + static_cast<std::int32_t>(it - unmarked.begin());
    }
    // Worked: 2 cards and 1 violation give count 3. With nothing focused (-1) the step goes to 0,
    // the first card; with the violation focused (2) it wraps to 0.
    const std::int32_t position = (focused + 1) % count;
    // A card step carries Violation -1. A violation step carries an empty card ref and the stored
    // index, which GotoViolation reads from the result's hard violations.
    if (position < cardCount) return TConflictStep{cards[size_t(position)], -1, position, count};
    const auto violation = static_cast<std::int32_t>(unmarked[size_t(position - cardCount)]);
    return TConflictStep{{}, violation, position, count};
}

// Only a not-placed load whose atom the current result can find gets a lesson-based text. Any
// other violation, or one without a result, keeps its own description.
QString UnmarkedViolationText(const TKorvane_Project& project, const TViolation& violation) {
    const TScheduleResult* result = project.Result();
    TAtomLesson lesson;
    if (violation.Kind != vkLoadNotPlaced || !result || !result->FindAtom(violation.AtomID, lesson))
        return QString::fromStdString(violation.Description);
    const std::vector<std::int32_t>& unplaced = result->UnplacedAtoms();
    // An atom on the unplaced list is named without a slot. Otherwise the lesson name takes the
    // violation's slot and the other row.
    if (std::find(unplaced.begin(), unplaced.end(), lesson.AtomID) != unplaced.end())
        return LessonName(project.Input(), lesson) + QStringLiteral(": ") + TextOf(kRowNotPlaced);
    return LessonName(project.Input(), lesson, violation.Slot) + QStringLiteral(": ") +
           TextOf(kRowNotInSchool);
}

// Text for the tooltip: part separators become new lines, and list separators become new indented
// lines. The panel itself keeps the one-line form.
QString StatusHintText(const QString& text) {
    QString hint = text;
    hint.replace(QLatin1String(kStatusPartSeparator), QStringLiteral("\n"));
    hint.replace(QLatin1String(kStatusListSeparator), QStringLiteral("\n  "));
    return hint;
}

// Returns a scroll position that shows [low, high] with kScrollMargin to spare, or position if it
// is already shown; the low edge wins when the card is wider than the view. Worked, with position
// 500 and client 400: a card at 300..350 gives 240, since 240 < 500. A card at 900..950 gives
// 950-400+60 = 610, since 900 < 1010.
int ScrollToShow(int position, int clientSize, int low, int high) {
    if (low - kScrollMargin < position) return std::max(0, low - kScrollMargin);
    if (position + clientSize < high + kScrollMargin) return high - clientSize + kScrollMargin;
    return position;
}

TFormKeyAction FormKeyAction(int key, Qt::KeyboardModifiers modifiers, bool editFocused,
                             bool hasProject) {
    if (editFocused) return TFormKeyAction::fkNone;
    // Only Shift, Ctrl, Alt and Meta count, so other flags such as keypad do not block a match.
    const Qt::KeyboardModifiers mods =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // F1 works without a project; every later key needs one.
    if (key == Qt::Key_F1 && mods == Qt::NoModifier) return TFormKeyAction::fkHelp;
    if (!hasProject) return TFormKeyAction::fkNone;
    if (key == Qt::Key_Z && mods == Qt::ControlModifier) return TFormKeyAction::fkUndo;
    if (key == Qt::Key_Y && mods == Qt::ControlModifier) return TFormKeyAction::fkRedo;
    // Ctrl+Shift+Z is a second redo key.
    if (key == Qt::Key_Z && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        return TFormKeyAction::fkRedo;
    }
    if (key == Qt::Key_F8 && mods == Qt::NoModifier) return TFormKeyAction::fkNextConflict;
    return TFormKeyAction::fkNone;
}

// True for a left click whose x falls in the half-open range [panel0Width, panel0Width +
// panel1Width), which is panel 1.
bool IsConflictPanelClick(Qt::MouseButton button, int x, int panel0Width, int panel1Width) {
    return button == Qt::LeftButton && x >= panel0Width && x < panel0Width + panel1Width;
}

// Resolves links so that two names for one file give one lock name.
QString CanonicalProjectPath(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // A file about to be written: its folder's links are resolved all the same, so that
    // the name is the one the file has once it exists.
    const QString folder = info.absoluteDir().canonicalPath();
    // A missing folder falls back to the cleaned absolute path, with links left unresolved.
    if (!folder.isEmpty()) return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

// The MD5 hex of the UTF-8 canonical path gives a fixed-length name with no path characters in it.
QString FileMutexName(const QString& fileName) {
    const QByteArray digest =
        QCryptographicHash::hash(CanonicalProjectPath(fileName).toUtf8(), QCryptographicHash::Md5);
    return kFileMutexPrefix + QString::fromLatin1(digest.toHex());
}

QString FileIdentityMutexName(const QString& fileName) {
    const QString identity = NamedMutex::FileIdentity(fileName);
    // Empty when NamedMutex gives no identity for the file, so the caller can go without that
    // lock.
    return identity.isEmpty() ? QString() : kFileIdentityMutexPrefix + identity;
}

// Only the first argument after the program is used. It must be a regular file with the korvane
// suffix, in any letter case, and it comes back as an absolute path.
QString StartupProjectFile(const QStringList& arguments) {
    if (arguments.size() < 2) return {};
    const QFileInfo info(arguments[1]);
    if (!info.isFile()) return {};
    if (info.suffix().compare(QStringLiteral("korvane"), Qt::CaseInsensitive) != 0) return {};
    return info.absoluteFilePath();
}

// No argument, or another suffix, is no problem. Checks run in order: missing, not a file,
// unreadable, each naming the path with native separators. An unreadable regular file yields both
// this problem and a StartupProjectFile path, and FormActivate shows the problem.
QString StartupProjectFileProblem(const QStringList& arguments) {
    if (arguments.size() < 2) return {};
    const QFileInfo info(arguments[1]);
    if (info.suffix().compare(QStringLiteral("korvane"), Qt::CaseInsensitive) != 0) return {};
    const QString path = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists()) return FillPlaceholders(TextOf(kRowStartupFileMissing), {path});
    if (!info.isFile()) return FillPlaceholders(TextOf(kRowNotAProject), {path});
    if (!info.isReadable()) return FillPlaceholders(TextOf(kRowStartupFileUnreadable), {path});
    return {};
}

// The open request insists on an existing path and file.
TFileDialogRequest OpenProjectDialogRequest() {
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Korvane project (*.korvane)|*.korvane|All files (*.*)|*.*");
    request.DefaultSuffix = QStringLiteral("korvane");
    request.PathMustExist = true;
    request.FileMustExist = true;
    return request;
}

// The save request asks before overwriting and offers only project files.
TFileDialogRequest SaveProjectDialogRequest() {
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Korvane project (*.korvane)|*.korvane");
    request.DefaultSuffix = QStringLiteral("korvane");
    request.OverwritePrompt = true;
    request.PathMustExist = true;
    return request;
}

// Null before the window is built and after it is destroyed.
TFormMain* FormMain() {
    return gFormMain;
}

// ---- the window ----

TFormMain::TFormMain(const QStringList& arguments) : fArguments(arguments) {
    gFormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Korvane"));
    QFont font(SubstituteFontFamily(QStringLiteral("Segoe UI")));
    font.setPixelSize(15);
    setFont(font);
    // A 1100x700 frame is centred on the primary screen before maximizing, so the restored window
    // has that size and place.
    resize(1100, 700);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    setWindowState(Qt::WindowMaximized);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(body);
    PageControl = new QTabWidget(body);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    // The status bar gets panels of the two fixed widths that StatusBarMouseDown measures clicks
    // against.
    StatusBar = new TStatusBar(this, {kStatusPanel0Width, kStatusPanel1Width});
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);
    OpenDialog = OpenProjectDialogRequest();
    SaveDialog = SaveProjectDialogRequest();
    // Runs last: it inserts the ribbon into the layout made above and writes to StatusBar.
    FormCreate();
}

TFormMain::~TFormMain() {
    // Key filtering stops first, so no key reaches a window being destroyed.
    qApp->removeEventFilter(this);
    AppRegistry().SetLanguageIndex(CurrentLanguage());
    AppRegistry().FlushPendingWrites();
    // Drops the deferred-write callback that points at this window, after the pending writes are
    // flushed.
    AppRegistry().SetOnWriteDeferred({});
    // The project is released before the file locks that guard it.
    SetCurrentProject(nullptr);
    fOpenFileMutex.reset();
    fOpenFileIdentityMutex.reset();
    fMainInstanceMutex.reset();
    if (gFormMain == this) gFormMain = nullptr;
}

void TFormMain::FormCreate() {
    // Held for the window's life; a second copy of the program starts all the same.
    fMainInstanceMutex =
        std::make_unique<NamedMutex>(kMainInstanceMutex, NamedMutex::TMode::mmShared);
    SetCurrentLanguage(AppRegistry().LanguageIndex());
    LoadQtTranslations(CurrentLanguage());
    // Deferred settings writes report to the status bar until the destructor clears this callback.
    AppRegistry().SetOnWriteDeferred([this](const QString& text) { SetStatusText(text); });
    // Set by the first FormActivate, which does its work only while this is false.
    fInitialized = false;
    SetTranslateMainForm(QByteArrayLiteral("korvane::TFormMain"),
                         [](QObject& form) { static_cast<TFormMain&>(form).ApplyTranslation(); });
    // Built before UpdateCommandStates, which dereferences every command button.
    BuildRibbon();
    BuildViewPanel();
    BuildStatsPanel();
    BuildCardPopup();
    UpdateCommandStates();
    CreateDragHint();
    qApp->installEventFilter(this);  // the window sees keys before its controls
    SetHintPauses(200, 8000);
    fFocusedConflictAtomID = -1;
    // Only the button and x are used; the third argument is ignored.
    StatusBar->OnMouseDown = [this](Qt::MouseButton button, int x, int) {
        StatusBarMouseDown(button, x);
    };
    SetStatusText(TextOf(kRowNoProject));
}

void TFormMain::BuildRibbon() {
    fBarManager = new TBarManager(*this);
    fBarManager->setObjectName(QStringLiteral("fBarManager"));
    QFont barFont(SubstituteFontFamily(QStringLiteral("Segoe UI")));
    barFont.setPointSize(11);
    fBarManager->SetBarFont(barFont);
    fIconList = CreateMainImageList(32);
    fBarManager->SetLargeImages(fIconList.get());
    // Each handler pointer is captured by value, and the button's address is stored in its window
    // member for the bar and translation passes.
    for (const TCommand& command : Commands()) {
        TBarLargeButton& button = fBarManager->AddLargeButton(QString::fromLatin1(command.Name));
        button.SetImageIndex(command.Image);
        if (command.ShortCut != kNoKey) button.SetShortCut(QKeySequence(command.ShortCut));
        button.OnClick = [this, handler = command.Handler] { (this->*handler)(); };
        this->*command.Button = &button;
    }
    fRecentMenu = new QMenu(this);
    fRecentMenu->setObjectName(QStringLiteral("fRecentMenu"));
    // Bars come after all buttons, since they reach buttons through the members just set.
    for (const TBarDef& def : Bars()) {
        TBar& bar = fBarManager->AddBar(QString::fromLatin1(def.BarName));
        for (auto button : def.Buttons) bar.AddButton(*(this->*button));
        this->*def.Bar = &bar;
    }
    fRibbon = new TRibbon(this, *fBarManager);
    fRibbon->setObjectName(QStringLiteral("fRibbon"));
    // The ribbon goes above the page control, at index 0 of the body layout made in the
    // constructor.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, fRibbon);
    for (const TTabDef& def : Tabs()) {
        TRibbonTab& tab = fRibbon->AddTab(QString::fromLatin1(def.Name));
        for (auto group : def.Groups) {
            // Every group a tab names must appear in Bars(), since the match found is dereferenced
            // without a check.
            const auto bar = std::find_if(Bars().begin(), Bars().end(),
                                          [&](const TBarDef& b) { return b.Group == group; });
            TRibbonTabGroup& shown = tab.AddGroup(QString::fromLatin1(bar->GroupName));
            shown.SetToolBar(*(this->*bar->Bar));
            this->*group = &shown;
        }
        this->*def.Tab = &tab;
    }
    // Fills every caption and hint in the current language once the ribbon exists.
    ApplyTranslation();
}

void TFormMain::CreateDragHint() {
    // Hidden until used, tooltip-coloured, and transparent to mouse events, so it never takes a
    // press or release meant for what lies under it.
    fDragHint = new QLabel(this);
    fDragHint->setObjectName(QStringLiteral("fDragHint"));
    fDragHint->setVisible(false);
    fDragHint->setAutoFillBackground(true);
    fDragHint->setBackgroundRole(QPalette::ToolTipBase);
    fDragHint->setForegroundRole(QPalette::ToolTipText);
    fDragHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fDragHint->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Rewrites every text the window owns in the current language: buttons, bars, tabs and the
// overflow hint, then the status, panels and caption.
void TFormMain::ApplyTranslation() {
    for (const TCommand& command : Commands()) {
        TBarLargeButton& button = *(this->*command.Button);
        const QString caption = TextOf(command.CaptionRow);
        button.SetCaption(caption);
        button.SetHint(command.HintRow >= 0 ? TextOf(command.HintRow)
                                            : caption + QString::fromLatin1(command.HintSuffix));
    }
    for (const TBarDef& def : Bars()) (this->*def.Bar)->SetCaption(TextOf(def.CaptionRow));
    for (const TTabDef& def : Tabs()) (this->*def.Tab)->SetCaption(TextOf(def.CaptionRow));
    fRibbon->SetOverflowHint(TextOf(kRowMoreCommands));
    // With a project but no result, the status text is left as it was.
    if (!CurrentProject()) SetStatusText(TextOf(kRowNoProject));
    if (CurrentProject() && CurrentProject()->Result()) ShowOutcomeStatus();
    RefreshViewPanel();
    RefreshStatsPanel();
    UpdateConflictPanel();
    UpdateCaption();
}

void TFormMain::UpdateCommandStates() {
    const TCommandStates states = CommandStatesFor(CurrentProject());
    // A command with no State member stays enabled; the others take their flag from
    // CommandStatesFor.
    for (const TCommand& command : Commands()) {
        (this->*command.Button)->setEnabled(!command.State || states.*command.State);
    }
    // The view panels are shown only while a project is open.
    SetViewPanelsVisible(CurrentProject() != nullptr);
    RefreshViewPanel();
    RefreshStatsPanel();
    UpdateConflictPanel();
}

void TFormMain::UpdateCaption() {
    setWindowTitle(MainCaption(CurrentProject(), AppVersionText()));
}

void TFormMain::SetStatusText(const QString& text) {
    // Panel 0 carries the status; its tooltip shows the multi-line form from StatusHintText.
    StatusBar->SetPanelText(0, text);
    StatusBar->Panel(0)->setToolTip(StatusHintText(text));
}

void TFormMain::ShowOutcomeStatus(const QString& done) {
    const TKorvane_Project* project = CurrentProject();
    // With a project, the outcome text is built around done; without one, done is shown as it is.
    // An empty result leaves the status untouched.
    const QString text = project ? OutcomeStatusText(*project, done) : done;
    if (!text.isEmpty()) SetStatusText(text);
}

QString TFormMain::StatusText() const {
    return StatusBar->PanelText(0);
}

void TFormMain::UpdateConflictPanel() {
    StatusBar->SetPanelText(1, ConflictPanelText(CurrentProject()));
}

void TFormMain::StatusBarMouseDown(Qt::MouseButton button, int x) {
    // A left click on the conflict panel steps to the next conflict, as F8 does.
    if (IsConflictPanelClick(button, x, StatusBar->PanelWidth(0), StatusBar->PanelWidth(1))) {
        GotoNextConflict();
    }
}

void TFormMain::GotoNextConflict() {
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    // With nothing to show, the focus is reset, so a later step starts from the first entry.
    if (ConflictTotal(*project) == 0) {
        fFocusedConflictAtomID = -1;
        fFocusedViolation = -1;
        return;
    }
    const auto step = NextConflict(*project, fFocusedConflictAtomID, fFocusedViolation);
    if (!step) return;
    // Every card is deselected before the new one is selected, so at most one card is highlighted.
    for (const auto& sheet : project->GridSheets()) {
        for (const auto& card : sheet->AtomCards()) card->SetSelected(false);
    }
    // A violation step ends in GotoViolation with every card left deselected.
    if (step->Violation >= 0) {
        GotoViolation(*step);
        return;
    }
    TKorvane_AtomCard& card =
        *project->GridSheets()[size_t(step->Ref.Sheet)]->AtomCards()[size_t(step->Ref.CardIdx)];
    card.SetSelected(true);
    fFocusedConflictAtomID = card.AtomID();
    fFocusedViolation = -1;
    // The sheet index doubles as the page index; a sheet past the last page leaves the page shown
    // as it is.
    if (step->Ref.Sheet < PageControl->count()) PageControl->setCurrentIndex(step->Ref.Sheet);
    // Scrolls on the current page, which the line above has just switched to.
    ScrollToCard(step->Ref);
    // A card without a reason leaves the status text as it was.
    if (!card.ConflictReason().isEmpty()) {
        SetStatusText(QStringLiteral("[%1/%2] %3")
                          .arg(step->Position + 1)
                          .arg(step->Count)
                          .arg(card.ConflictReason()));
    }
}

// A violation with no card to select: its own description is all there is to show.
void TFormMain::GotoViolation(const TConflictStep& step) {
    // The step's Violation is the index into the current result's hard violations that
    // NextConflict stored.
    const TViolation& violation =
        CurrentProject()->Result()->HardViolations()[size_t(step.Violation)];
    fFocusedConflictAtomID = -1;
    fFocusedViolation = step.Violation;
    // Repaints the current page after the deselection done in GotoNextConflict.
    if (QWidget* page = PageControl->currentWidget()) InvalidatePaintBoxes(page);
    SetStatusText(QStringLiteral("[%1/%2] %3")
                      .arg(step.Position + 1)
                      .arg(step.Count)
                      .arg(UnmarkedViolationText(*CurrentProject(), violation)));
}

void TFormMain::ScrollToCard(const TConflictRef& ref) {
    QScrollArea* scrollBox = nullptr;
    TPaintBox* paintBox = nullptr;
    // Only the current page is searched, so the card's sheet must be the page shown.
    if (!FindSheetPaintBox(PageControl->currentWidget(), scrollBox, paintBox)) return;
    const TRect bounds = CurrentProject()
                             ->GridSheets()[size_t(ref.Sheet)]
                             ->AtomCards()[size_t(ref.CardIdx)]
                             ->Bounds();
    QScrollBar* h = scrollBox->horizontalScrollBar();
    QScrollBar* v = scrollBox->verticalScrollBar();
    // ScrollToShow runs once per axis, with the card's bounds along that axis.
    h->setValue(
        ScrollToShow(h->value(), scrollBox->viewport()->width(), bounds.Left, bounds.Right));
    v->setValue(
        ScrollToShow(v->value(), scrollBox->viewport()->height(), bounds.Top, bounds.Bottom));
    paintBox->update();
}

// Searches the page's direct children for a scroll area whose widget is a paint box or holds one
// as a direct child. The first match wins, and both outputs stay null when none is found.
bool TFormMain::FindSheetPaintBox(QWidget* page, QScrollArea*& scrollBox, TPaintBox*& paintBox) {
    scrollBox = nullptr;
    paintBox = nullptr;
    if (!page) return false;
    for (QObject* child : page->children()) {
        auto* area = qobject_cast<QScrollArea*>(child);
        if (!area || !area->widget()) continue;
        auto* box = dynamic_cast<TPaintBox*>(area->widget());
        if (!box) {
            for (QObject* inner : area->widget()->children()) {
                if ((box = dynamic_cast<TPaintBox*>(inner))) break;
            }
        }
        if (box) {
            scrollBox = area;
            paintBox = box;
            return true;
        }
    }
    return false;
}

void TFormMain::InvalidatePaintBoxes(QWidget* control) {
    if (!control) return;
    // Every descendant is checked, not only direct children.
    for (QWidget* child : control->findChildren<QWidget*>()) {
        if (auto* box = dynamic_cast<TPaintBox*>(child)) box->update();
    }
}

bool TFormMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Esc while a card is held puts it back, whatever else is held or focused.
    if (key == Qt::Key_Escape && fDragArmed) {
        CancelCardDrag();
        return true;
    }
    // Every key maps to no action while a text or spin control has focus, and it then passes on.
    const TFormKeyAction action = FormKeyAction(
        key, modifiers, IsEditControl(QApplication::focusWidget()), CurrentProject() != nullptr);
    // The return value tells the event filter whether to stop the key.
    if (action == TFormKeyAction::fkNone) return false;
    RunKeyAction(action);
    return true;
}

void TFormMain::RunKeyAction(TFormKeyAction action) {
    // The one place a key action runs its command; fkNone does nothing.
    switch (action) {
        case TFormKeyAction::fkHelp:
            ActHelp();
            break;
        case TFormKeyAction::fkUndo:
            ActUndo();
            break;
        case TFormKeyAction::fkRedo:
            ActRedo();
            break;
        case TFormKeyAction::fkNextConflict:
            GotoNextConflict();
            break;
        case TFormKeyAction::fkNone:
            break;
    }
}

// Installed on the application, so it sees every key press first. Presses for other windows, such
// as an open dialog, pass through.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this) return false;
    // A key that propagates to the parents comes here once per parent: only the
    // first delivery, to the focused widget itself (or the window), is ours.
    if (widget != QApplication::focusWidget() && widget != this) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    bool handled = false;
    // handled is set only when FormKeyDown returns.
    RunGuarded([&] { handled = FormKeyDown(keyEvent->key(), keyEvent->modifiers()); });
    return handled;
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Some platforms (offscreen, some window managers) never activate the window:
    // the first activation also runs once the first show has been handled.
    if (!fInitialized && !fActivationQueued) {
        // Keeps later shows from queuing another call; FormActivate itself returns early once
        // fInitialized is set.
        fActivationQueued = true;
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormActivate(); }); });
    }
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // A deactivated window loses the mouse: the button's release never comes.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && fDragArmed)
        CancelCardDrag();
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !fInitialized) {
        RunGuarded([this] { FormActivate(); });
    }
}

void TFormMain::FormActivate() {
    // Runs once, from the first activation or from the call queued after the first show.
    if (fInitialized) return;
    fInitialized = true;
    // Layout is finished and painted before the update offer, so the window is drawn behind the
    // prompt.
    setWindowState(windowState() | Qt::WindowMaximized);
    if (layout()) layout()->activate();
    QCoreApplication::processEvents();
    repaint();
    // A true answer ends the event loop with code 0, before any project opens.
    if (OfferUpdate()) {
        QCoreApplication::exit(0);
        return;
    }
    TranslateForm(this);
    UpdateCommandStates();
    // A startup problem is shown instead of opening; otherwise a valid korvane argument is opened.
    const QString problem = StartupProjectFileProblem(fArguments);
    const QString file = StartupProjectFile(fArguments);
    if (!problem.isEmpty()) ShowMessage(problem);
    else if (!file.isEmpty()) OpenProjectFile(file);
}

// The program's own command line goes to the updater, which starts it again with it.
bool TFormMain::OfferUpdate() {
    TVersionCheckSetup setup = RunningProgramSetup();
    // Argument 0, the program path, is dropped.
    setup.Arguments = fArguments.mid(1);
    return ::korvane::OfferUpdate(setup);
}

// ---- opening a project ----

void TFormMain::OpenProjectFile(const QString& fileName) {
    // The absolute path is used for the existence check, the lock name and the load alike.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // Anything else under the name (a folder, a FIFO) is told apart by the reading.
    if (!QFileInfo::exists(path)) {
        ShowMessage(OpenFailedText(path));
        return;
    }
    // Lock names are compared through the canonical path, so another name for the held file is
    // also seen as held.
    const QString mutexName = FileMutexName(path);
    // This window holds the file already: read it again, keeping the lock.
    if (fOpenFileMutex && fOpenFileMutex->Name() == mutexName) {
        ReloadHeldFile(path);
        return;
    }
    std::optional<TFileLocks> locks = TakeFileLocks(path);
    // With no locks the open stops here and the current project stays.
    if (!locks) return;
    // The file is read into a fresh project, so a failed load never touches the current one.
    auto project = std::make_unique<TKorvane_Project>(psNew, QString());
    try {
        project->LoadFromFile(path);
    } catch (const std::exception& e) {
        ShowMessage(
            ProjectOpenFailedText(path, QString::fromUtf8(e.what()), QFileInfo(path).isReadable()));
        return;  // the new project and locks go; the current ones stay
    }
    // The new locks replace the old ones only after a successful load; the old ones go as the
    // unique pointers take the new values.
    fOpenFileMutex = std::move(locks->Path);
    if (locks->Identity) fOpenFileIdentityMutex = std::move(locks->Identity);
    SetCurrentProject(std::move(project));
    AfterProjectOpened();
}

// Used while this window already holds the path lock. On a failed load the current project and
// locks are kept, and false is returned.
bool TFormMain::ReloadHeldFile(const QString& fileName) {
    auto project = std::make_unique<TKorvane_Project>(psNew, QString());
    try {
        project->LoadFromFile(fileName);
    } catch (const std::exception& e) {
        ShowMessage(ProjectOpenFailedText(fileName, QString::fromUtf8(e.what()),
                                          QFileInfo(fileName).isReadable()));
        return false;
    }
    KeepFileIdentityLock(fileName);
    SetCurrentProject(std::move(project));
    AfterProjectOpened();
    return true;
}

// The shared tail of opening and reloading; it needs a current project, since its file name is
// read without a check.
void TFormMain::AfterProjectOpened() {
    TKorvane_Project* project = CurrentProject();
    RebuildSchedulePages();
    // Page 0 is the first week, shown whichever file opens.
    PageControl->setCurrentIndex(0);  // another file opens on its first week
    UpdateCaption();
    ShowOutcomeStatus(TextOf(kRowLoaded) + QStringLiteral(": ") + project->FileName());
    // After the status text: a settings write that has to wait says so there.
    AppRegistry().AddRecentFile(project->FileName());
    UpdateCommandStates();
}

// ---- the command handlers that call the editors and tools ----

void TFormMain::ActUserSettings() {
    korvane::ActUserSettings();
}

namespace {

// The editors refresh the window through these after their dialogs close.
TEditorRefresh EditorRefreshOf(TFormMain& form) {
    // Captures the form by reference, so a bundle must not outlive the window. The lambdas fill
    // TEditorRefresh's members in declaration order, so reordering either side changes which
    // window method each editor callback reaches.
    return {[&form] { form.UpdateCaption(); }, [&form] { form.RebuildSchedulePages(); },
            [&form] { form.RebuildScheduleView(); }, [&form] { form.RefreshAfterEdit(); },
            [&form] { form.UpdateCommandStates(); }};
}

}  // namespace

void TFormMain::ActEditSubjects() {
    korvane::ActEditSubjects(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditTeachers() {
    korvane::ActEditTeachers(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditClasses() {
    korvane::ActEditClasses(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditLoads() {
    korvane::ActEditLoads(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditRooms() {
    korvane::ActEditRooms(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditEarlyPrefs() {
    korvane::ActEditEarlyPrefs(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditConsecutive() {
    korvane::ActEditConsecutive(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditSplits() {
    korvane::ActEditSplits(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditTeacherUnavail() {
    korvane::ActEditTeacherUnavail(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActEditAllowedGaps() {
    korvane::ActEditAllowedGaps(CurrentProject(), EditorRefreshOf(*this));
}
void TFormMain::ActDesigner() {
    korvane::ActDesigner(CurrentProject(), ToolRefreshOf(*this));
}
void TFormMain::ActExportXlsx() {
    korvane::ActExportXlsx(CurrentProject(), ToolRefreshOf(*this));
}
// Template export takes no project, only the tool refresh.
void TFormMain::ActExportTemplate() {
    korvane::ActExportTemplate(ToolRefreshOf(*this));
}
void TFormMain::ActImportXlsx() {
    korvane::ActImportXlsx(CurrentProject(), ToolRefreshOf(*this));
}
void TFormMain::ActImportMapping() {
    korvane::ActImportMapping(CurrentProject(), ToolRefreshOf(*this));
}
// Statistics take the project but no refresh callbacks.
void TFormMain::ActStatistics() {
    korvane::ActStatistics(CurrentProject());
}
// Help needs neither a project nor a refresh, matching its always-on command state.
void TFormMain::ActHelp() {
    korvane::ActHelp();
}

}  // namespace korvane
