#pragma once
// The project document every window works on: the school's data, the current
// timetable result, the lock table, page, view and solver settings, and the undo and
// redo stacks of card edits. Also the solver-quality presets, the natural-order name
// sorts of the editors and the designer, and the process-wide current project.
// User-interface thread only.

#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/KorvaneGridSheet.h"
#include "document/KorvaneGridStyle.h"
#include "document/KorvaneReport.h"
#include "document/KorvaneValueStream.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"
#include "platform/KorvaneCanvas.h"
#include "platform/KorvaneGeometry.h"

namespace korvane {

class TKorvaneCommand;

// A lesson by the names the planner sees: its class, its subject and its teachers,
// each name once, in group order. An empty name: the school had none for it.
struct TLessonNames {
    QString Class;
    QString Subject;
    QStringList Teachers;
};

// The school's names of classes, subjects and teachers by ID.
struct TSchoolNames {
    std::map<std::int32_t, QString> Classes;
    std::map<std::int32_t, QString> Subjects;
    std::map<std::int32_t, QString> Teachers;
};
TSchoolNames SchoolNamesOf(const TScheduleInput& input);

// What a lesson is across an import, which numbers every table anew: its names.
struct TNamedLesson {
    QString Class;
    QString Subject;
    QString Room;
    std::vector<std::pair<std::int32_t, QString>> Groups;  // group index, teacher
    friend bool operator==(const TNamedLesson&, const TNamedLesson&) = default;
};
TNamedLesson NamedLessonOf(const TScheduleInput& input, const TAtomLesson& lesson);

// The lesson a lock is on, known from the school (the lesson hours its loads make) with
// or without a timetable: numbers follow the order of classes and loads, so a lock
// follows this and not its number.
struct TLockedLesson {
    TAtomLesson Lesson;  // AtomID -1: neither the school nor the result knew the number
    bool Placed = false;  // it had a cell in the timetable
    TNamedLesson Named;   // as the school named it when the lock was last carried
};
using TLockedLessons = std::map<std::int32_t, TLockedLesson>;  // by the lock's atom number

// A lock a change took off its lesson: what the lesson was, named as the school named
// it before the change, and the cell it was locked to in the cycle of that school.
struct TDroppedLock {
    TAtomLesson Lesson;
    TSlotKey Slot;
    TLessonNames Names;
    std::int32_t WeeksInCycle = 1;
    bool CellGone = false;  // the lesson is still there; the grid no longer has its cell
};

// How a change hands the school's lessons on: a recheck of the timetable numbers them
// (Renumbering: where each placed lesson went); an import names them anew (ByName);
// a run keeps every lock, also one outside the grid, for its count (Run).
struct TLockFollow {
    const TAtomRenumbering* Renumbering = nullptr;
    bool ByName = false;
    bool Run = false;
};

enum TProjectStatus : std::uint8_t { psNew = 0, psModified, psSolving, psSolved, psError };
enum TSolverQuality : std::uint8_t { sqFast = 0, sqBalanced, sqThorough, sqCustom };

// Executed edits kept for undo; the oldest falls off beyond this.
inline constexpr std::size_t kUndoDepth = 50;

class TKorvane_Project {
  public:
    TKorvane_Project(TProjectStatus status, const QString& name);
    ~TKorvane_Project();
    TKorvane_Project(const TKorvane_Project&) = delete;
    TKorvane_Project& operator=(const TKorvane_Project&) = delete;

    // Who writes through the writable forms calls SetIsModified(true) when done, which
    // counts the change (see ChangeCount); who only looks takes the const forms.
    TScheduleInput& Input() { return *fScheduleInput; }
    const TScheduleInput& Input() const { return *fScheduleInput; }
    // Nil until a run or a file brings a timetable.
    TScheduleResult* Result() { return fScheduleResult.get(); }
    const TScheduleResult* Result() const { return fScheduleResult.get(); }
    // Replaces the result and hands the previous one back; dropping it frees it.
    std::unique_ptr<TScheduleResult> SetResult(std::unique_ptr<TScheduleResult> result);

    const QString& Name() const { return fName; }
    void SetName(const QString& name) { fName = name; }
    const QUuid& GUID() const { return fGUID; }
    // Days since 1899-12-30, the time of day as the fraction.
    double LastSaveDate() const { return fLastSaveDate; }
    TProjectStatus ProjectStatus() const { return fProjectStatus; }
    void SetProjectStatus(TProjectStatus status) { fProjectStatus = status; }
    const QString& FileName() const { return fFileName; }
    void SetFileName(const QString& fileName) { fFileName = fileName; }
    bool IsModified() const { return fIsModified; }
    // True after a change counts it; a save, which changes nothing, does not.
    void SetIsModified(bool value) {
        fIsModified = value;
        if (value) ++fChangeCount;
    }
    // Grows with every change that can alter what the project's timetables show: an
    // edit of the school's data or the timetable (SetIsModified), a new result or
    // input, a file read, a lock, a command, an ID swap. Looking never counts, so a
    // picture drawn from the project holds while the count stays.
    std::uint64_t ChangeCount() const { return fChangeCount; }

    // One sheet per week of the cycle while there is a result; the project owns them.
    std::vector<std::unique_ptr<TKorvane_GridSheet>>& GridSheets() { return fGridSheets; }
    const std::vector<std::unique_ptr<TKorvane_GridSheet>>& GridSheets() const {
        return fGridSheets;
    }
    // Copied into every sheet the project builds.
    const TKorvane_GridStyle& GridStyle() const { return fGridStyle; }
    void SetGridStyle(const TKorvane_GridStyle& style) { fGridStyle = style; }

    bool UseRoomMode() const { return fUseRoomMode; }
    void SetUseRoomMode(bool value) { fUseRoomMode = value; }
    // Whether the sheets show classes or teachers, and in which order.
    TGridPerspective ScheduleViewMode() const { return fScheduleViewMode; }
    void SetScheduleViewMode(TGridPerspective mode) { fScheduleViewMode = mode; }
    TGridSortOrder ScheduleSortBy() const { return fScheduleSortBy; }
    void SetScheduleSortBy(TGridSortOrder order) { fScheduleSortBy = order; }
    // Empty = every class (or teacher) of the current view.
    const std::vector<std::int32_t>& ScheduleFilterIDs() const { return fScheduleFilterIDs; }
    void SetScheduleFilterIDs(std::vector<std::int32_t> ids) {
        fScheduleFilterIDs = std::move(ids);
    }
    // 0 = the whole day, s = 1..3 = only shift s.
    std::int32_t ShiftFilter() const { return fShiftFilter; }
    void SetShiftFilter(std::int32_t shift) { fShiftFilter = shift; }
    TSolverQuality SolverQuality() const { return fSolverQuality; }
    void SetSolverQuality(TSolverQuality quality) { fSolverQuality = quality; }
    // Minutes after midnight.
    std::int32_t StartTimeMinutes() const { return fStartTimeMinutes; }
    void SetStartTimeMinutes(std::int32_t minutes) { fStartTimeMinutes = minutes; }
    std::int32_t LessonDurationMin() const { return fLessonDurationMin; }
    void SetLessonDurationMin(std::int32_t minutes) { fLessonDurationMin = minutes; }
    // Entry i: the break after lesson i, in minutes.
    const std::vector<std::int32_t>& BreakDurations() const { return fBreakDurations; }
    void SetBreakDurations(std::vector<std::int32_t> minutes) {
        fBreakDurations = std::move(minutes);
    }

    // Printable pages; the project owns them.
    std::vector<std::unique_ptr<TKorvane_PrintLayout>>& PrintLayouts() { return fPrintLayouts; }
    const std::vector<std::unique_ptr<TKorvane_PrintLayout>>& PrintLayouts() const {
        return fPrintLayouts;
    }

    // The default page: size, orientation, then width, height and margins in whole
    // millimetres.
    TReportPageSize PageSize() const { return fPage.Size; }
    void SetPageSize(TReportPageSize size) { fPage.Size = size; }
    TReportPageOrientation PageOrientation() const { return fPage.Orientation; }
    void SetPageOrientation(TReportPageOrientation orientation) { fPage.Orientation = orientation; }
    // Width and height from PageSize and PageOrientation by the layouts' preset table;
    // a size unknown to the table (say, from a file) counts as custom.
    void ApplyPagePreset();
    std::int32_t PageWidth() const { return fPage.Width; }
    void SetPageWidth(std::int32_t mm) { fPage.Width = mm; }
    std::int32_t PageHeight() const { return fPage.Height; }
    void SetPageHeight(std::int32_t mm) { fPage.Height = mm; }
    std::int32_t MarginLeft() const { return fPage.MarginLeft; }
    void SetMarginLeft(std::int32_t mm) { fPage.MarginLeft = mm; }
    std::int32_t MarginTop() const { return fPage.MarginTop; }
    void SetMarginTop(std::int32_t mm) { fPage.MarginTop = mm; }
    std::int32_t MarginRight() const { return fPage.MarginRight; }
    void SetMarginRight(std::int32_t mm) { fPage.MarginRight = mm; }
    std::int32_t MarginBottom() const { return fPage.MarginBottom; }
    void SetMarginBottom(std::int32_t mm) { fPage.MarginBottom = mm; }
    TColor PageBackgroundColor() const { return fPage.BackgroundColor; }
    void SetPageBackgroundColor(TColor color) { fPage.BackgroundColor = color; }
    // (0, 0, page width, page height) in pixels at dpi.
    TRect PageBoundsPx(std::int32_t dpi) const;

    std::int32_t ConflictCount() const { return fConflictCount; }
    // The result's hard violations that name no card of any sheet (a lesson without a
    // cell, a day without lessons, lessons outside the sheets' rows), as indices into
    // HardViolations, each record once: the conflicts no card mark shows. Made with
    // the marks.
    const std::vector<std::size_t>& UnmarkedHardViolations() const { return fUnmarkedHardViolations; }

    // A locked lesson keeps its cell when a new run replaces the result.
    const std::map<std::int32_t, TSlotKey>& LockedSlots() const { return fLockedSlots; }
    void SetAtomLock(std::int32_t atomID, const TSlotKey& slot);
    void RemoveAtomLock(std::int32_t atomID);
    bool IsAtomLocked(std::int32_t atomID) const;
    bool TryGetLockSlot(std::int32_t atomID, TSlotKey& slot) const;
    void ClearAllLocks();
    // The lessons of the locks as the last change left them, each placed or not as the
    // result has it now.
    TLockedLessons NoteLockedLessons() const;
    // The one place that carries the locks over a change of the school's data (every
    // edit, import, settings change, undo, redo, Open, run): every lock goes from its
    // lesson before (before) to that lesson among the school's lessons now: the
    // result's atoms when there is a result, else the school's own decomposition into
    // lesson hours. Same lesson: class, subject, room and group teachers by ID, or by
    // name after an import. With a recheck's renumbering a placed lesson goes where it
    // went and an unplaced one to an unplaced atom of its kind; otherwise to its own
    // number when that is still its lesson, else the same hour of the load, else any
    // hour of it. When its lesson has no hour left for it (a lowered load) it goes to a
    // remaining hour of its lesson, noted in MovedLocks. A lock whose lesson is gone,
    // sits in the timetable though the school no longer has it, or (while there is no
    // timetable to show it, but for a run) whose cell the grid no longer has, is
    // dropped and noted in DroppedLocks with the names from before. Undo and redo follow the lessons too. Nothing changes while
    // the school cannot be decomposed. True when a lock changed.
    bool FollowLockedLessons(const TLockedLessons& before, const TLockFollow& how);
    // Locks dropped (moved to another hour of their lesson) since the last card edit,
    // import or run, oldest first, for the status line.
    const std::vector<TDroppedLock>& DroppedLocks() const { return fDroppedLocks; }
    const std::vector<TDroppedLock>& MovedLocks() const { return fMovedLocks; }
    // The locks whose lesson is not in its locked cell now, with those lessons.
    std::vector<std::pair<TAtomLesson, TSlotKey>> MissedLocks() const;

    // The project owns the command from here on; nil is ignored.
    void ExecuteCommand(std::unique_ptr<TKorvaneCommand> cmd);
    // False, and nothing marked, when there is nothing to undo (redo).
    bool Undo();
    bool Redo();
    bool CanUndo() const { return !fUndoStack.empty(); }
    bool CanRedo() const { return !fRedoStack.empty(); }
    std::size_t UndoDepth() const { return fUndoStack.size(); }
    // The top command's name in language 0..3; empty when the stack is empty.
    QString PeekUndoDescription(int language) const;
    QString PeekRedoDescription(int language) const;
    void ClearUndoRedo();

    // The first sheet showing week w, or nil.
    TKorvane_GridSheet* FindSheetByWeek(std::int32_t w) const;
    void ClearGraphics();
    // One sheet per week of the cycle from the result with the view settings, the
    // lock marks, then the conflict marks; no sheets without a result.
    void RebuildGraphicsFromResult();

    // Exchange two IDs everywhere the project names them: the input, the timetable,
    // and the filters of the view and of the layouts' timetables that list classes
    // (teachers); then the sheets are rebuilt. Nothing when the IDs are equal or the
    // input refuses.
    void SwapClassIDsInProject(std::int32_t idA, std::int32_t idB);
    void SwapTeacherIDsInProject(std::int32_t idA, std::int32_t idB);

    // The result's violations, unplaced lessons, soft cost and status made anew from its
    // schedule and the input (RecheckResult, which matches the lessons to the school's
    // atoms by what they are), then every card's conflict mark and ConflictCount. When
    // the recheck gave lessons new numbers, the locks and the undo and redo commands
    // follow them and the sheets are rebuilt.
    void RecomputeAtomConflicts();

    // The school replaced by an imported one. A workbook carries no options: the
    // project's cycle, hours, shifts, limits and weights stay, as its lesson times and
    // solver quality do. The timetable, its sheets, the undo history and the view's
    // filter were made for the old school's numbers: they go. An import numbers the
    // school anew, so a lock stays with the new school's lesson of the same class,
    // subject, room and teachers by name, kept for the next run; a lock whose lesson
    // the new school lacks is dropped and noted in DroppedLocks. Marks the project
    // modified.
    void ReplaceInput(TScheduleInput input);
    // The same with the options the new school comes with.
    void ReplaceInput(TScheduleInput input, const TSolverOptions& options);
    // How often ReplaceInput has run, so that the caller of a dialog that imports can
    // tell whether the school was replaced.
    std::int32_t InputReplacements() const { return fInputReplacements; }

    // The card edits of the commands, on the sheet of the given week when there is
    // one: every card of each atom (a teacher sheet shows a lesson of two teachers
    // twice) gets its new slot and the sheet re-lays out its cards; or every card of
    // the atom gets the lock mark.
    struct TCardSlotChange {
        std::int32_t AtomID = -1;
        TSlotKey Slot;
    };
    void SetCardSlots(std::int32_t week, std::initializer_list<TCardSlotChange> changes);
    void SetCardsLocked(std::int32_t week, std::int32_t atomID, bool locked);

    // The project file (KorvaneProjectFile.cpp). WriteTo writes the newest version;
    // ReadFrom takes every version from the first and sets FileFormatVersion. An
    // error part-way leaves the project partly read.
    void WriteTo(TKorvaneValueWriter& writer) const;
    void ReadFrom(TKorvaneValueReader& reader);
    // The file is replaced only when everything was written; on failure the old file,
    // FileName, LastSaveDate and IsModified stay as they were.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);

  private:
    void AfterCommandRun();
    bool KeepLockedHoursPlaced(TAtomRenumbering& renumbering);
    bool CarryLocks(const TLockedLessons& before, const TLockFollow& how,
                    const std::vector<TAtomLesson>& lessons);
    void FollowLocksWithoutResult();
    void NoteLockLessons(const std::vector<TAtomLesson>& lessons);
    void NoteLockLessonsOfSchool();
    void RenameLockLessons();
    void PruneVoidCommands();
    void RenumberAtoms(const TAtomRenumbering& renumbering);
    void MarkCardConflicts();
    void ReadLessonTimes(TKorvaneValueReader& reader, std::int32_t version);
    void ReadLocks(TKorvaneValueReader& reader, std::int32_t version);
    void ReadLayouts(TKorvaneValueReader& reader, std::int32_t version);
    void ReadPageSettings(TKorvaneValueReader& reader, std::int32_t version);

    QString fName;
    QUuid fGUID;
    std::unique_ptr<TScheduleInput> fScheduleInput;
    std::unique_ptr<TScheduleResult> fScheduleResult;
    double fLastSaveDate = 0.0;
    TProjectStatus fProjectStatus;
    QString fFileName;
    bool fIsModified = false;
    std::uint64_t fChangeCount = 0;
    std::vector<std::unique_ptr<TKorvane_GridSheet>> fGridSheets;
    TKorvane_GridStyle fGridStyle = TKorvane_GridStyle::Default();
    bool fUseRoomMode = false;
    TGridPerspective fScheduleViewMode = gpClass;
    std::vector<std::int32_t> fScheduleFilterIDs;
    TGridSortOrder fScheduleSortBy = gsByName;
    std::int32_t fShiftFilter = 0;
    TSolverQuality fSolverQuality = sqBalanced;
    std::int32_t fStartTimeMinutes = 480;
    std::int32_t fLessonDurationMin = 45;
    std::vector<std::int32_t> fBreakDurations;
    std::map<std::int32_t, TSlotKey> fLockedSlots;
    std::vector<TDroppedLock> fDroppedLocks;
    std::vector<TDroppedLock> fMovedLocks;
    // The lesson of each lock, in step with fLockedSlots, as the last change left it.
    TLockedLessons fLockLessons;
    // The weeks of the cycle then, to name a dropped lock's cell as it was.
    std::int32_t fLockedWeeks = 1;
    // The school's lesson hours at the last change without a result, which the undo
    // and redo commands' numbers refer to.
    std::vector<TAtomLesson> fSchoolLessons;
    std::vector<std::unique_ptr<TKorvane_PrintLayout>> fPrintLayouts;
    TReportPageSetup fPage;
    // Top = back.
    std::deque<std::unique_ptr<TKorvaneCommand>> fUndoStack;
    std::deque<std::unique_ptr<TKorvaneCommand>> fRedoStack;
    std::int32_t fConflictCount = 0;
    std::vector<std::size_t> fUnmarkedHardViolations;
    std::int32_t fInputReplacements = 0;
};

// The project the main window works on; nil at start. Setting a new one frees the
// old; the project still set at program end is freed then.
TKorvane_Project* CurrentProject();
void SetCurrentProject(std::unique_ptr<TKorvane_Project> project);

// A copy of base with the run limits of the quality; sqCustom (or a value outside
// the enumeration) keeps base's limits.
TSolverOptions ApplySolverQualityPreset(TSolverQuality quality, const TSolverOptions& base);

// Sort by Name in natural order (NaturalCompare); equal names are ordered by ID, so
// the result never depends on the order the records came in.
void SortTeachers(std::span<TTeacherInfo> items);
void SortSubjects(std::span<TSubjectInfo> items);
void SortClasses(std::span<TClassInfo> items);
void SortRooms(std::span<TRoomInfo> items);

// One lesson card as the conflict check sees it: the card's atom, class and cell.
struct TCardPosition {
    std::int32_t AtomID = -1;
    std::int32_t ClassID = -1;
    TSlotKey Slot;
};

struct TCardConflict {
    bool HasConflict = false;
    QString Reason;
};

// "Mon 3" in the current language, "Week 2, Mon 3" in a cycle of more weeks.
QString CellName(const TSlotKey& slot, std::int32_t weeksInCycle);
// "5A Math (Aliyev, Mon 3)" in the current language: the lesson's class, subject and
// teachers as the input names them (a name it no longer has is left out), then the
// cell when one is given.
QString LessonName(const TScheduleInput& input, const TAtomLesson& lesson,
                   const std::optional<TSlotKey>& cell = std::nullopt);
QString LessonName(const TLessonNames& names, const std::optional<TSlotKey>& cell,
                   std::int32_t weeksInCycle);
TLessonNames LessonNamesOf(const TScheduleInput& input, const TAtomLesson& lesson);
TLessonNames LessonNamesOf(const TSchoolNames& names, const TAtomLesson& lesson);
// The tip of a card in the current language: its conflict reason, and for a lock it
// does not hold the cell it is locked to; empty when there is neither.
QString CardHint(const TKorvane_Project& project, const TKorvane_AtomCard& card);

// The first broken rule of each card of one sheet: a lesson the school no longer has
// before any rule, then in the order non-working day, unavailable teacher, daily hour
// limit, shared teacher or room at the same hour, then the first hard violation of the
// result that names the card's lesson (other weeks and rows than the sheet's count
// there, and free hours); reasons in the given language. A card whose atom or class is
// unknown has none.

std::vector<TCardConflict> FindSheetConflicts(const TScheduleInput& input,
                                              const TScheduleResult& result,
                                              std::span<const TCardPosition> cards, int language);

}  // namespace korvane
