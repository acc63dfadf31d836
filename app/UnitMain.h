#pragma once
// The main window: its ribbon with every command, the page control of the grid
// sheets, the status bar with the conflict counter, the first activation that
// opens the project named on the command line, conflict navigation and the keys
// the window itself handles. The decisions live in the free functions below, which
// tests call without a window.

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "document/KorvaneClasses.h"
#include "platform/NamedMutex.h"
#include "platform/widgets/Dialogs.h"

class QAction;
class QComboBox;
class QFrame;
class QAction;
class QLabel;
class QMenu;
class QMouseEvent;
class QPainter;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTableWidget;

namespace korvane {

class TBar;
class TScheduleBuilder;
class TBarLargeButton;
class TBarManager;
class TImageList;
class TKorvane_AtomCard;
class TKorvane_GridSheet;
class TPaintBox;
class TRibbon;
class TRibbonTab;
class TRibbonTabGroup;
class TStatusBar;

// A conflicting card: the index of its sheet (and page) and of the card in the sheet.
struct TConflictRef {
    std::int32_t Sheet = -1;
    std::int32_t CardIdx = -1;
    friend bool operator==(const TConflictRef&, const TConflictRef&) = default;
};

// ---- the window's rules, without a window ----

// Which commands are enabled; New, Open, Recent and Exit always are.
struct TCommandStates {
    bool Save = false, SaveAs = false, ProjectSettings = false, Run = false, TestData = false;
    bool Subjects = false, Teachers = false, Classes = false, Loads = false, Rooms = false;
    bool Early = false, Consec = false, Split = false, TeachUnavail = false, AllowedGap = false;
    bool Designer = false, XlsxImport = false, XlsxMapping = false;
    bool ExportXlsx = false, Stats = false;
    bool XlsxTemplate = true, Help = true, UserSettings = true;
    bool Undo = false, Redo = false;
    friend bool operator==(const TCommandStates&, const TCommandStates&) = default;
};
TCommandStates CommandStatesFor(const TKorvane_Project* project);

// "Korvane 1.0 - School [school.korvane] *".
QString MainCaption(const TKorvane_Project* project, const QString& versionText);
// Empty without a project, "⚠ 3 conflicts" in the current language, or "✓ 0" when
// neither a card nor a hard violation that names no card conflicts.
QString ConflictPanelText(const TKorvane_Project* project);
// The conflicting cards and the hard violations no card shows.
std::int32_t ConflictTotal(const TKorvane_Project& project);
// Rows 311-314 for srOK ... srTimeout, "?" for anything else.
QString ResultStatusText(TScheduleResultStatus status);

// The conflict after the focused one (the first when none is focused), wrapping round.
// The conflicting cards come first, then the hard violations no card shows.
struct TConflictStep {
    TConflictRef Ref;           // the card, when Violation is -1
    std::int32_t Violation = -1;  // else the index into the result's hard violations
    std::int32_t Position = 0;  // in the list of conflicts, from 0
    std::int32_t Count = 0;
};
std::vector<TConflictRef> CollectConflicts(const TKorvane_Project& project,
                                           std::int32_t focusedAtomID,
                                           std::int32_t& focusedPosition);
std::optional<TConflictStep> NextConflict(const TKorvane_Project& project,
                                          std::int32_t focusedAtomID,
                                          std::int32_t focusedViolation = -1);
// The line F8 shows for a hard violation no card shows. A lesson without a cell, or
// one the school no longer has, is named by class, subject, teachers (and its cell)
// in the interface language; any other violation by its own description.
QString UnmarkedViolationText(const TKorvane_Project& project, const TViolation& violation);
// The tip of status panel 0, which a narrow window cuts: each part of the line, and
// each lesson a part lists, on a line of its own.
QString StatusHintText(const QString& text);
// The scroll position that shows low..high with a 60-pixel margin, moving as little
// as it can.
int ScrollToShow(int position, int clientSize, int low, int high);

enum class TFormKeyAction { fkNone, fkHelp, fkUndo, fkRedo, fkNextConflict };
// Nothing while an edit box has the focus; only F1 without a project; each key with
// exactly its modifiers.
TFormKeyAction FormKeyAction(int key, Qt::KeyboardModifiers modifiers, bool editFocused,
                             bool hasProject);

// Panel 1 of the status bar, left button only.
bool IsConflictPanelClick(Qt::MouseButton button, int x, int panel0Width, int panel1Width);

// The file's identity: links resolved, letter case kept; a file that does not exist
// yet gets its folder's links resolved (else its cleaned absolute path).
QString CanonicalProjectPath(const QString& fileName);
// "Local\Korvane_File_" + the lower-case MD5 of the UTF-8 canonical path.
QString FileMutexName(const QString& fileName);
// "Local\Korvane_FileId_" + the identity of the existing file (device and inode): the
// name every hard link of the file shares. Empty when there is no such file.
QString FileIdentityMutexName(const QString& fileName);
// The first command-line argument (after the program), made absolute, when it names
// an existing ".korvane" file (any letter case); empty otherwise.
QString StartupProjectFile(const QStringList& arguments);
// The message for a first argument that names a ".korvane" file which does not exist
// or cannot be read, with the file's name; empty otherwise.
QString StartupProjectFileProblem(const QStringList& arguments);

// The message of a project file that would not open: the system's reason for a file
// it cannot read; for any other, "Open failed: " + that the file (named without its
// folder) is not a Korvane project or is damaged, the reader's reason in brackets.
QString ProjectOpenFailedText(const QString& path, const QString& reason, bool readable);

// The open and save dialogs of the window.
TFileDialogRequest OpenProjectDialogRequest();
TFileDialogRequest SaveProjectDialogRequest();

inline constexpr int kStatusPanel0Width = 400;
inline constexpr int kStatusPanel1Width = 200;

class TFormMain : public QMainWindow {
    Q_OBJECT

  public:
    // Builds the window (FormCreate); arguments are the program's command line, the
    // program itself first.
    explicit TFormMain(const QStringList& arguments = {});
    ~TFormMain() override;  // FormDestroy

    // Components, by the names the rest of the program knows them by.
    QTabWidget* PageControl = nullptr;
    TStatusBar* StatusBar = nullptr;
    TFileDialogRequest OpenDialog;
    TFileDialogRequest SaveDialog;

    void FormActivate();
    void ApplyTranslation();
    void UpdateCommandStates();
    void UpdateCaption();
    void SetStatusText(const QString& text);
    QString StatusText() const;
    // Panel 0 once the figures were recomputed: what was done, when given, then with a
    // timetable its outcome ("Solver: Partial | hard=2 soft=1") in the interface
    // language, so that the line never contradicts the counter and the panel.
    void ShowOutcomeStatus(const QString& done = QString());
    void UpdateConflictPanel();
    void StatusBarMouseDown(Qt::MouseButton button, int x);
    void GotoNextConflict();
    // True when the key was handled.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void OpenProjectFile(const QString& fileName);
    // Saves the current project; false when nothing was written (the file is held by
    // another copy, or writing failed: both shown).
    bool SaveProjectFile(const QString& fileName);
    // The unsaved-changes guard: true when the caller may go on.
    bool ConfirmSaveChanges();

    static bool FindSheetPaintBox(QWidget* page, QScrollArea*& scrollBox, TPaintBox*& paintBox);
    static void InvalidatePaintBoxes(QWidget* control);

    bool Initialized() const { return fInitialized; }
    std::int32_t FocusedConflictAtomID() const { return fFocusedConflictAtomID; }
    std::int32_t FocusedViolation() const { return fFocusedViolation; }
    const NamedMutex* OpenFileMutex() const { return fOpenFileMutex.get(); }
    const NamedMutex* OpenFileIdentityMutex() const { return fOpenFileIdentityMutex.get(); }
    const NamedMutex* MainInstanceMutex() const { return fMainInstanceMutex.get(); }
    TRibbon* Ribbon() const { return fRibbon; }
    TBarManager* BarManager() const { return fBarManager; }
    const TImageList* IconList() const { return fIconList.get(); }
    QLabel* DragHint() const { return fDragHint; }

    // The ribbon's command handlers. The file commands are in UnitMainFiles.cpp; the
    // views, the run, the sample school, undo and redo, and the editor and tool
    // commands are built by their own units of work; until then their bodies are empty.
    void ActFileNew();
    void ActFileOpen();
    void ActFileRecent();
    void RecentItemClick(QAction* item);
    void ActFileSave();
    void ActFileSaveAs();
    void ApplyProjectSettings();
    void ActUserSettings();
    void ActFileExit();
    void ActScheduleRun();  // UnitMainRun.cpp
    // Test hook: called with the Run command's builder before the run starts.
    std::function<void(TScheduleBuilder&)> SolverBuilderSetup;
    void BuildTestData();
    void ActEditSubjects();
    void ActEditTeachers();
    void ActEditClasses();
    void ActEditLoads();
    void ActEditRooms();
    void ActEditEarlyPrefs();
    void ActEditConsecutive();
    void ActEditSplits();
    void ActEditTeacherUnavail();
    void ActEditAllowedGaps();
    void ActUndo();
    void ActRedo();
    void ActDesigner();
    void ActExportXlsx();
    void ActExportTemplate();
    void ActImportXlsx();
    void ActImportMapping();
    void ActStatistics();
    void ActHelp();
    // The version check at the first activation; true when the updater was started.
    virtual bool OfferUpdate();

    // The views of the grid sheets (UnitMainViews.cpp): the view panel above the
    // pages, one page per grid sheet, and the statistics side panel.
    void BuildViewPanel();
    void BuildStatsPanel();
    void BuildCardPopup();
    void RefreshViewPanel();
    void RefreshStatsPanel();
    // The project's sheets rebuilt from its result, then the pages.
    void RebuildScheduleView();
    // Every page made anew from the project's sheets: page i shows sheet i.
    void RebuildSchedulePages();
    // After an edit of the input: card conflicts, every sheet repainted, statistics,
    // the conflict counter.
    void RefreshAfterEdit();
    // The cards selected over every sheet of the current project.
    std::int32_t SelectedCardCount() const;
    // The user's choices in the view panel's and the statistics panel's combos.
    void ComboViewChange();
    void ComboFilterChange();
    void ComboSortChange();
    void ComboShiftFilterChange();
    void ComboStatsViewChange();
    // Paints the sheet of the paint box's Tag.
    void SheetPaint(TPaintBox& sender, QPainter& painter);
    // The card checks of UnitCardChecks on the current project; without one nothing is
    // allowed and the reason is empty.
    bool CheckCardMove(const TAtomLesson& atom, const TSlotKey& fromSlot, const TSlotKey& toSlot,
                       QString& reason) const;
    bool CheckCardSwap(const TAtomLesson& atomA, const TAtomLesson& atomB, const TSlotKey& slotA,
                       const TSlotKey& slotB, QString& reason) const;
    bool CanMoveCard(const TAtomLesson& atom, const TSlotKey& fromSlot,
                     const TSlotKey& toSlot) const;
    bool CanSwapCards(const TAtomLesson& atomA, const TAtomLesson& atomB, const TSlotKey& slotA,
                      const TSlotKey& slotB) const;

    // Editing cards with the mouse on a page's paint box (UnitMainEditing.cpp).
    void WireSheetMouse(TPaintBox& paintBox);
    void SheetMouseDown(TPaintBox& sender, QMouseEvent& event);
    void SheetMouseMove(TPaintBox& sender, QMouseEvent& event);
    void SheetMouseUp(TPaintBox& sender, QMouseEvent& event);
    void SheetMouseLeave(TPaintBox& sender);
    void BeginCardDrag(TPaintBox& paintBox, TKorvane_GridSheet& sheet, TKorvane_AtomCard& card,
                       QPoint pt);
    void UpdateDragFeedback(QPoint pt, bool forced);
    void DropCard(QPoint pt, bool forced);
    // Back to idle: highlight and hint gone, the cursor the drag set put back. Also
    // before anything frees the sheets the drag points to.
    void CancelCardDrag();
    void CardPopupPopup();
    void MenuLockClick();
    bool DragArmed() const { return fDragArmed; }
    bool DragStarted() const { return fDragStarted; }

    QMenu* fCardPopup = nullptr;
    QAction* fMenuLock = nullptr;

    // The view panel and the statistics panel, by their component names.
    QWidget* fPanelBody = nullptr;
    QFrame* fPanelView = nullptr;
    QLabel *fLabelView = nullptr, *fLabelFilter = nullptr, *fLabelSort = nullptr,
           *fLabelShiftFilter = nullptr;
    QComboBox *fComboView = nullptr, *fComboFilter = nullptr, *fComboSort = nullptr,
              *fComboShiftFilter = nullptr;
    QFrame* fPanelStats = nullptr;
    QLabel* fLabelStatsHeader = nullptr;
    QSplitter* fSplitterStats = nullptr;
    QComboBox* fComboStatsView = nullptr;
    QTableWidget* fListStats = nullptr;
    QLabel* fLabelStatsOverall = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;  // asks about unsaved changes

  private:
    void FormCreate();
    void BuildRibbon();
    void CreateDragHint();
    bool ReloadHeldFile(const QString& fileName);
    // The exclusive locks on the path and on the identity of the file at path, each
    // nullptr where this window holds it already (or there is no file to identify);
    // nothing, with the already-open message shown, when another copy holds either.
    struct TFileLocks {
        std::unique_ptr<NamedMutex> Path;
        std::unique_ptr<NamedMutex> Identity;
    };
    std::optional<TFileLocks> TakeFileLocks(const QString& path) const;
    // The exclusive lock on the identity of the file at path, which a hard link reaches
    // under another path; nullptr when there is no file or this window holds it already.
    std::unique_ptr<NamedMutex> NewFileIdentityLock(const QString& path) const;
    // After the file at path was written or read anew (a save makes a new file): the
    // identity lock follows it.
    void KeepFileIdentityLock(const QString& path);
    void AfterProjectOpened();
    void RunKeyAction(TFormKeyAction action);
    void ScrollToCard(const TConflictRef& ref);
    void GotoViolation(const TConflictStep& step);
    // Shown exactly while there is a project.
    void SetViewPanelsVisible(bool visible);
    // The drag's sheet and card are still the project's (pointers compared, never
    // followed).
    bool DragPointsIntoProject() const;

    QStringList fArguments;
    bool fInitialized = false;
    bool fActivationQueued = false;
    std::unique_ptr<NamedMutex> fOpenFileMutex;
    std::unique_ptr<NamedMutex> fOpenFileIdentityMutex;
    std::unique_ptr<NamedMutex> fMainInstanceMutex;
    TBarManager* fBarManager = nullptr;
    TRibbon* fRibbon = nullptr;
    std::unique_ptr<TImageList> fIconList;

  public:
    // Bars, tabs, groups and buttons, as the ribbon builds them.
    TBar *fBarProject = nullptr, *fBarSolver = nullptr, *fBarTest = nullptr, *fBarInput = nullptr,
         *fBarPrefs = nullptr, *fBarPrint = nullptr, *fBarEdit = nullptr;
    TRibbonTab *fTabHome = nullptr, *fTabSchedule = nullptr, *fTabInput = nullptr;
    TRibbonTabGroup *fGrpProject = nullptr, *fGrpSolver = nullptr, *fGrpTest = nullptr,
                    *fGrpInput = nullptr, *fGrpPrefs = nullptr, *fGrpPrint = nullptr,
                    *fGrpEdit = nullptr;
    TBarLargeButton *fBtnNew = nullptr, *fBtnOpen = nullptr, *fBtnOpenRecent = nullptr;
    QMenu* fRecentMenu = nullptr;
    TBarLargeButton *fBtnSave = nullptr, *fBtnSaveAs = nullptr, *fBtnSettings = nullptr,
                    *fBtnUserSettings = nullptr, *fBtnExit = nullptr, *fBtnRun = nullptr,
                    *fBtnTestData = nullptr, *fBtnSubjects = nullptr, *fBtnTeachers = nullptr,
                    *fBtnClasses = nullptr, *fBtnLoads = nullptr, *fBtnRooms = nullptr;
    TBarLargeButton *fBtnEarly = nullptr, *fBtnConsec = nullptr, *fBtnSplit = nullptr,
                    *fBtnTeachUnavail = nullptr, *fBtnAllowedGap = nullptr;
    TBarLargeButton *fBtnDesigner = nullptr, *fBtnExportXlsx = nullptr, *fBtnXlsxTemplate = nullptr,
                    *fBtnXlsxImport = nullptr, *fBtnXlsxMapping = nullptr, *fBtnStats = nullptr,
                    *fBtnHelp = nullptr;
    TBarLargeButton *fBtnUndo = nullptr, *fBtnRedo = nullptr;

  private:
    QLabel* fDragHint = nullptr;
    std::int32_t fFocusedConflictAtomID = -1;
    std::int32_t fFocusedViolation = -1;  // the hard violation last reached, when no card was
    // The drag of a card: idle, armed (button down on an unlocked card) or started.
    bool fDragArmed = false;
    bool fDragStarted = false;
    TKorvane_GridSheet* fDragSheet = nullptr;
    TKorvane_AtomCard* fDragSrcCard = nullptr;
    TSlotKey fDragSrcSlot;
    std::int32_t fDragSrcEntityID = -1;
    QPoint fDragStartPt;
    QPointer<TPaintBox> fDragPaintBox;
    bool fDragCursorSet = false;
    int fDragPreviousCursor = 0;
    TKorvane_AtomCard* fPopupTargetCard = nullptr;
    QPointer<TPaintBox> fPopupTargetPb;
};

// The one main window of the program; nil before it is made and after it is gone.
TFormMain* FormMain();

}  // namespace korvane
