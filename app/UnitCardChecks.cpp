/*
 * Checks hand edits of a finished timetable: moving one lesson into an empty cell, swapping two
 * lessons, and the narrower checks for Shift-forced drops. Each public check clears reason. It
 * returns false with no text when the project has no result or a slot lies outside the grid, then
 * applies its rules through helpers that return the first offending teacher or room. Refuse stores
 * the translated text and yields false, so a rule can fail in one statement. The checks only read
 * the input and the result's schedule; CanMoveCard and CanSwapCards run the full checks and drop
 * the reason.
 */
#include "app/UnitCardChecks.h"

#include <algorithm>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"

namespace korvane {

namespace {

// Rows of the translated text table passed to TextOf; the teacher rows take the teacher's name and
// the room row takes the room and class names through FillPlaceholders.
constexpr int kRowNotWorkingDay = 156;
constexpr int kRowCellOccupied = 157;
constexpr int kRowTeacherBusy = 158;
constexpr int kRowTeacherUnavailable = 159;
constexpr int kRowRoomOccupied = 160;
constexpr int kRowDailyLimit = 161;
constexpr int kRowLockedAtom = 162;

// The row's text with the teacher's name, or unformatted when the teacher is unknown.
QString TeacherText(const TScheduleInput& input, int row, std::int32_t teacherID) {
    TTeacherInfo teacher;
    // A teacher missing from the input still refuses, only with the row's text and no name filled
    // in.
    if (!input.FindTeacher(teacherID, teacher)) return TextOf(row);
    return FillPlaceholders(TextOf(row), {QString::fromStdString(teacher.Name)});
}

bool Refuse(QString& reason, QString text) {
    reason = std::move(text);
    return false;
}

// The first teacher of atom who teaches a lesson other than the allowed ones in slot;
// -1 when none.
std::int32_t FirstBusyTeacher(const TSchedule& schedule, const TAtomLesson& atom,
                              const TSlotKey& slot, std::int32_t allowedA, std::int32_t allowedB) {
    for (const TGroupAssignment& group : atom.Groups) {
        // CheckedTeacherAtom gives -1 for a free teacher cell. The allowed ids let a move ignore
        // the lesson itself and a swap ignore both partners, whose cells change hands.
        const std::int32_t other = schedule.CheckedTeacherAtom(group.TeacherID, slot);
        // Groups are checked in the atom's order, so when two teachers are busy the earlier
        // group's teacher is named.
        if (other != -1 && other != allowedA && other != allowedB) return group.TeacherID;
    }
    return -1;
}

std::int32_t FirstUnavailableTeacher(const TScheduleInput& input, const TAtomLesson& atom,
                                     const TSlotKey& slot) {
    for (const TGroupAssignment& group : atom.Groups)
        if (input.IsTeacherUnavailable(group.TeacherID, slot)) return group.TeacherID;
    return -1;
}

QString RoomClashText(const QString& roomName, const QString& className) {
    return FillPlaceholders(TextOf(kRowRoomOccupied), {roomName, className});
}

bool RoomClashes(const TKorvane_Project& project, const TAtomLesson& atom, const TSlotKey& slot,
                 std::span<const std::int32_t> ignore, QString& reason) {
    QString roomName;
    QString className;
    if (!FindRoomClash(project, atom, slot, ignore, roomName, className)) return false;
    reason = RoomClashText(roomName, className);
    return true;
}

}  // namespace

std::int32_t CountClassBusyHours(const TSchedule& schedule, std::int32_t classID, std::int32_t week,
                                 TWeekDay day, const TSlotKey& excludeSlot) {
    // Example: a class with lessons in hours 0, 1 and 3 of the day and excludeSlot at hour 1 of
    // that day counts 2; an excludeSlot on another day excludes nothing.
    std::int32_t busy = 0;
    for (std::int32_t h = 0; h < schedule.HoursPerDay(); ++h) {
        const TSlotKey slot = TSlotKey::Make(week, day, h);
        if (slot != excludeSlot && schedule.CheckedClassAtom(classID, slot) != -1) ++busy;
    }
    return busy;
}

bool FindRoomClash(const TKorvane_Project& project, const TAtomLesson& atom, const TSlotKey& slot,
                   std::span<const std::int32_t> ignoreAtomIDs, QString& roomName,
                   QString& className) {
    roomName.clear();
    className.clear();
    const TScheduleResult* result = project.Result();
    // A lesson with no room, or no result to search, cannot clash.
    if (atom.RoomID == -1 || result == nullptr) return false;
    TRoomInfo room;
    // An unknown room or a class's own room returns no clash, so only shared rooms are compared.
    if (!project.Input().FindRoom(atom.RoomID, room) || room.IsClassRoom) return false;
    for (const TClassInfo& cls : project.Input().AllClasses()) {
        const std::int32_t other = result->Schedule().CheckedClassAtom(cls.ID, slot);
        // Free cells and the lessons being moved or swapped are skipped, so a lesson never clashes
        // with itself or with its swap partner.
        if (other == -1 || std::ranges::find(ignoreAtomIDs, other) != ignoreAtomIDs.end()) continue;
        TAtomLesson otherAtom;
        // An atom id that the result cannot find is passed over.
        if (result->FindAtom(other, otherAtom) && otherAtom.RoomID == atom.RoomID) {
            roomName = QString::fromStdString(room.Name);
            className = QString::fromStdString(cls.Name);
            return true;
        }
    }
    return false;
}

bool CheckCardMove(const TKorvane_Project& project, const TAtomLesson& atom,
                   const TSlotKey& fromSlot, const TSlotKey& toSlot, QString& reason) {
    reason.clear();
    const TScheduleInput& input = project.Input();
    TClassInfo cls;
    // An atom whose class is not in the input fails without a reason.
    if (!input.FindClass(atom.ClassID, cls)) return false;
    // A target the result's grid does not have (the input's cycle changed after the
    // run) has no cell to check.
    const TScheduleResult* result = project.Result();
    if (result == nullptr || !result->Schedule().InGrid(toSlot)) return false;
    const TSchedule& schedule = result->Schedule();

    // The rules run in this order: working day, occupied cell, busy teacher, unavailable teacher,
    // shared room, daily limit. The first that fails gives the text the user sees.
    if (!cls.WorkingDays.Contains(toSlot.Day)) return Refuse(reason, TextOf(kRowNotWorkingDay));
    if (schedule.CheckedClassAtom(cls.ID, toSlot) != -1)
        return Refuse(reason, TextOf(kRowCellOccupied));
    // The atom's own id is passed as both allowed ids, so only another lesson in a teacher's cell
    // counts as busy.
    if (const std::int32_t t = FirstBusyTeacher(schedule, atom, toSlot, atom.AtomID, atom.AtomID);
        t != -1)
        return Refuse(reason, TeacherText(input, kRowTeacherBusy, t));
    if (const std::int32_t t = FirstUnavailableTeacher(input, atom, toSlot); t != -1)
        return Refuse(reason, TeacherText(input, kRowTeacherUnavailable, t));
    // Ignoring the moving lesson keeps its present use of the room from clashing with itself.
    const std::int32_t self[] = {atom.AtomID};
    if (RoomClashes(project, atom, toSlot, self, reason)) return false;

    // Within one day of one week the class keeps its count of lessons that day. The
    // same weekday of another week is another day: it gains a lesson.
    if (toSlot.Week == fromSlot.Week && toSlot.Day == fromSlot.Day) return true;
    const std::int32_t busy =
        CountClassBusyHours(schedule, cls.ID, toSlot.Week, toSlot.Day, fromSlot);
    // Example: with MaxHoursPerDay 6, six occupied hours on the target day give 6 + 1 > 6 and the
    // move is refused; five allow it.
    if (busy + 1 > cls.MaxHoursPerDay) return Refuse(reason, TextOf(kRowDailyLimit));
    return true;
}

bool CheckCardSwap(const TKorvane_Project& project, const TAtomLesson& atomA,
                   const TAtomLesson& atomB, const TSlotKey& slotA, const TSlotKey& slotB,
                   QString& reason) {
    reason.clear();
    const TScheduleInput& input = project.Input();
    TClassInfo cls;
    // Only atomA's class is looked up; its working days are applied to both slots.
    if (!input.FindClass(atomA.ClassID, cls)) return false;
    const TScheduleResult* result = project.Result();
    if (result == nullptr || !result->Schedule().InGrid(slotA) || !result->Schedule().InGrid(slotB))
        return false;
    const TSchedule& schedule = result->Schedule();

    // Only the partner's lock is checked here; atomA's own lock is not.
    if (project.IsAtomLocked(atomB.AtomID)) return Refuse(reason, TextOf(kRowLockedAtom));
    // Each lesson lands in the other's slot, so both slots must be working days of the class.
    if (!cls.WorkingDays.Contains(slotB.Day) || !cls.WorkingDays.Contains(slotA.Day))
        return Refuse(reason, TextOf(kRowNotWorkingDay));
    // Each lesson is tested in the slot it would move to; a teacher cell that holds either partner
    // is tolerated, because the swap vacates both cells.
    for (const auto& [atom, slot] : {std::pair{&atomA, slotB}, std::pair{&atomB, slotA}})
        if (const std::int32_t t =
                FirstBusyTeacher(schedule, *atom, slot, atomA.AtomID, atomB.AtomID);
            t != -1)
            return Refuse(reason, TeacherText(input, kRowTeacherBusy, t));
    for (const auto& [atom, slot] : {std::pair{&atomA, slotB}, std::pair{&atomB, slotA}}) {
        const std::int32_t t = FirstUnavailableTeacher(input, *atom, slot);
        if (t == -1) continue;
        // An unknown teacher's unavailability refuses without a text.
        TTeacherInfo teacher;
        if (!input.FindTeacher(t, teacher)) return false;
        return Refuse(reason, TeacherText(input, kRowTeacherUnavailable, t));
    }
    // Both atoms are ignored in the room search, since their old placements are leaving; only a
    // third lesson can clash.
    const std::int32_t both[] = {atomA.AtomID, atomB.AtomID};
    if (RoomClashes(project, atomA, slotB, both, reason)) return false;
    if (RoomClashes(project, atomB, slotA, both, reason)) return false;
    return true;
}

bool CheckForcedMove(const TKorvane_Project& project, const TAtomLesson& atom,
                     const TSlotKey& toSlot, QString& reason) {
    reason.clear();
    const TScheduleResult* result = project.Result();
    // No class lookup is done here, so an atom whose class is missing can still pass a forced
    // move.
    if (result == nullptr || !result->Schedule().InGrid(toSlot)) return false;
    if (const std::int32_t t =
            FirstBusyTeacher(result->Schedule(), atom, toSlot, atom.AtomID, atom.AtomID);
        t != -1)
        return Refuse(reason, TeacherText(project.Input(), kRowTeacherBusy, t));
    return true;
}

bool CheckForcedSwap(const TKorvane_Project& project, const TAtomLesson& atomA,
                     const TAtomLesson& atomB, const TSlotKey& slotA, const TSlotKey& slotB,
                     QString& reason) {
    reason.clear();
    const TScheduleResult* result = project.Result();
    if (result == nullptr || !result->Schedule().InGrid(slotA) || !result->Schedule().InGrid(slotB))
        return false;
    // Same pairing as in CheckCardSwap: atomA is tested at slotB and atomB at slotA, and both ids
    // are allowed.
    for (const auto& [atom, slot] : {std::pair{&atomA, slotB}, std::pair{&atomB, slotA}})
        if (const std::int32_t t =
                FirstBusyTeacher(result->Schedule(), *atom, slot, atomA.AtomID, atomB.AtomID);
            t != -1)
            return Refuse(reason, TeacherText(project.Input(), kRowTeacherBusy, t));
    return true;
}

bool CanMoveCard(const TKorvane_Project& project, const TAtomLesson& atom, const TSlotKey& fromSlot,
                 const TSlotKey& toSlot) {
    QString reason;
    // The reason is dropped; the caller gets only the verdict.
    return CheckCardMove(project, atom, fromSlot, toSlot, reason);
}

bool CanSwapCards(const TKorvane_Project& project, const TAtomLesson& atomA,
                  const TAtomLesson& atomB, const TSlotKey& slotA, const TSlotKey& slotB) {
    QString reason;
    return CheckCardSwap(project, atomA, atomB, slotA, slotB, reason);
}

}  // namespace korvane
