/*
 * Checks a timetable against the school's hard rules in two ways: single placement checks a solver
 * can ask before it puts one atom into one cell, and a whole-schedule scan that lists every
 * violation it finds. CanPlace runs the single checks in a fixed order and returns the first
 * rejection. ValidateAll collects unplaced atoms, per-class day problems, shared-room collisions
 * and teacher double bookings, in that order. Every class's usable hours come from
 * ShiftHourWindow, further cut to the schedule's own day length. The named-lessons helpers at the
 * end map violations back to the atoms they concern.
 */
#include "engine/UnitVyTableConstraints.h"

#include <algorithm>
#include <map>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

// The window is half-open, [First, End). Without the shift rule it is the whole day; with it, the
// class's 1-based Shift picks a 0-based shift entry. Example: HoursPerDay 6, shift start 4, end 9
// gives first 4, end clamp(9, 4, 6) = 6, so hours 4 and 5.
TClassWindow ShiftHourWindow(const TClassInfo& cls, const TSolverOptions& options) {
    const std::int32_t hours = std::max(options.HoursPerDay, 0);
    std::int32_t first = 0;
    std::int32_t end = hours;
    if (ShiftRuleApplies(cls, options)) {
        first = options.ShiftStart(cls.Shift - 1);
        end = options.ShiftEnd(cls.Shift - 1);
    }
    // Shift settings are not validated and may reach past the day.
    first = std::clamp(first, 0, hours);
    // End is clamped to at least First, so the window is never of negative length; a negative
    // HoursPerDay becomes 0 and gives an empty window.
    end = std::clamp(end, first, hours);
    return TClassWindow{first, end};
}

// Only the decomposition's address is kept, so it must outlive the checker.
TConstraintChecker::TConstraintChecker(const TScheduleInput* input,
                                       const TAtomDecomposition& decomp)
    : FInput(input), FDecomp(&decomp) {
    if (input == nullptr) throw EConstraints("TConstraintChecker: AInput nil ola bilməz.");
}

// Returns a copy. An unknown class ID throws instead of rejecting, so every check that calls this
// throws for an atom whose class the input no longer has.
TClassInfo TConstraintChecker::GetClassInfo(std::int32_t classID) const {
    TClassInfo info;
    if (!FInput->FindClass(classID, info))
        throw EConstraints(Format("GetClassInfo: %d ID-li sinif tapılmadı.", classID));
    return info;
}

TClassWindow TConstraintChecker::ClassHourWindow(const TClassInfo& cls) const {
    return ShiftHourWindow(cls, FInput->Options());
}

// Example: options give [0, 8) but the schedule has 6 hours, so the window becomes [0, 6); a First
// of 7 would then drop to 6, leaving an empty window.
TClassWindow TConstraintChecker::WindowOn(const TClassInfo& cls, const TSchedule& schedule) const {
    TClassWindow window = ClassHourWindow(cls);
    // A schedule kept from an earlier input may have shorter days than the options say.
    window.End = std::min(window.End, schedule.HoursPerDay());
    window.First = std::min(window.First, window.End);
    return window;
}

// ------------------------------------------------------------ placement checks

TPlacementCheck TConstraintChecker::CanPlace(const TSchedule& schedule, const TAtomLesson& atom,
                                             const TSlotKey& slot) const {
    // Static day and shift rules come first, then occupancy, then counts and gaps. Only the first
    // failing check is reported. CheckMaxHoursPerDay counts the target cell only through the +1,
    // which is right because CheckClassFree has already rejected an occupied cell.
    TPlacementCheck check = CheckClassDayAllowed(atom, slot);
    if (!check.Allowed) return check;
    check = CheckClassShiftAllowed(atom, slot);
    if (!check.Allowed) return check;
    check = CheckClassFree(schedule, atom, slot);
    if (!check.Allowed) return check;
    check = CheckTeacherFree(schedule, atom, slot);
    if (!check.Allowed) return check;
    check = CheckRoomFree(schedule, atom, slot);
    if (!check.Allowed) return check;
    check = CheckMaxHoursPerDay(schedule, atom, slot);
    if (!check.Allowed) return check;
    return CheckGapAfterPlace(schedule, atom, slot);
}

TPlacementCheck TConstraintChecker::CheckClassDayAllowed(const TAtomLesson& atom,
                                                         const TSlotKey& slot) const {
    const TClassInfo cls = GetClassInfo(atom.ClassID);
    if (cls.WorkingDays.Contains(slot.Day)) return TPlacementCheck::OK();
    return TPlacementCheck::Reject(vkClassDayNotAllowed,
                                   Format("\"%s\": %s sinfin tədris günü deyil.", cls.Name.c_str(),
                                          LongDayName(slot.Day).c_str()));
}

TPlacementCheck TConstraintChecker::CheckClassShiftAllowed(const TAtomLesson& atom,
                                                           const TSlotKey& slot) const {
    const TClassInfo cls = GetClassInfo(atom.ClassID);
    const TSolverOptions& options = FInput->Options();
    if (!ShiftRuleApplies(cls, options)) return TPlacementCheck::OK();
    const std::int32_t start = options.ShiftStart(cls.Shift - 1);
    const std::int32_t end = options.ShiftEnd(cls.Shift - 1);
    // Hours are 0-based and End is exclusive; the message shows 1-based hours, so start 0 and end
    // 5 print as 1..5. Unlike ShiftHourWindow, these bounds are not clamped to the day.
    if (slot.Hour >= start && slot.Hour < end) return TPlacementCheck::OK();
    return TPlacementCheck::Reject(
        vkClassShiftNotAllowed,
        Format("\"%s\": %d-ci növbənin diapazonundan kənardır (saat %d, icazəli: %d..%d).",
               cls.Name.c_str(), cls.Shift, slot.Hour + 1, start + 1, end));
}

TPlacementCheck TConstraintChecker::CheckClassFree(const TSchedule& schedule,
                                                   const TAtomLesson& atom,
                                                   const TSlotKey& slot) const {
    if (schedule.IsClassFree(atom.ClassID, slot)) return TPlacementCheck::OK();
    return TPlacementCheck::Reject(
        vkTeacherCollision,
        Format("Sinif %d artıq slot %s-də doludur.", atom.ClassID, slot.ToString().c_str()));
}

TPlacementCheck TConstraintChecker::CheckTeacherFree(const TSchedule& schedule,
                                                     const TAtomLesson& atom,
                                                     const TSlotKey& slot) const {
    // Every group teacher must be free; the first busy one decides the message. An atom with no
    // groups passes.
    for (const TGroupAssignment& group : atom.Groups) {
        if (schedule.IsTeacherFree(group.TeacherID, slot)) continue;
        return TPlacementCheck::Reject(
            vkTeacherCollision, Format("Müəllim %d artıq slot %s-də məşğuldur.", group.TeacherID,
                                       slot.ToString().c_str()));
    }
    return TPlacementCheck::OK();
}

TPlacementCheck TConstraintChecker::CheckRoomFree(const TSchedule& schedule,
                                                  const TAtomLesson& atom,
                                                  const TSlotKey& slot) const {
    // RoomID -1 means the atom needs no room. Rooms the input cannot find, and class rooms, are
    // not checked, so only shared rooms can collide.
    if (atom.RoomID == -1) return TPlacementCheck::OK();
    TRoomInfo room;
    if (!FInput->FindRoom(atom.RoomID, room) || room.IsClassRoom) return TPlacementCheck::OK();
    for (const TClassInfo& cls : FInput->AllClasses()) {
        const std::int32_t otherID = schedule.ClassAtom(cls.ID, slot);
        // Skipping the atom's own ID lets a lesson be checked at the cell it already holds without
        // colliding with itself; atom IDs the decomposition does not know are ignored.
        if (otherID == -1 || otherID == atom.AtomID) continue;
        const TAtomLesson* other = FDecomp->FindAtom(otherID);
        if (other == nullptr || other->RoomID != atom.RoomID) continue;
        return TPlacementCheck::Reject(
            vkRoomCollision, Format("Otaq \"%s\" artıq slot %s-də məşğuldur (\"%s\" sinfindən).",
                                    room.Name.c_str(), slot.ToString().c_str(), cls.Name.c_str()));
    }
    return TPlacementCheck::OK();
}

TPlacementCheck TConstraintChecker::CheckMaxHoursPerDay(const TSchedule& schedule,
                                                        const TAtomLesson& atom,
                                                        const TSlotKey& slot) const {
    const TClassInfo cls = GetClassInfo(atom.ClassID);
    std::int32_t busy = 0;
    // Counts the class's busy hours over the whole schedule day, not just its window. Example:
    // MaxHoursPerDay 5 with 5 busy hours gives 5 + 1 > 5, so the placement is rejected.
    for (std::int32_t h = 0; h < schedule.HoursPerDay(); ++h)
        if (!schedule.IsClassFree(cls.ID, TSlotKey::Make(slot.Week, slot.Day, h))) ++busy;
    if (busy + 1 <= cls.MaxHoursPerDay) return TPlacementCheck::OK();
    return TPlacementCheck::Reject(
        vkClassMaxHours, Format("\"%s\": %s günündə MaxHoursPerDay (%d) aşılır.", cls.Name.c_str(),
                                LongDayName(slot.Day).c_str(), cls.MaxHoursPerDay));
}

TPlacementCheck TConstraintChecker::CheckGapAfterPlace(const TSchedule& schedule,
                                                       const TAtomLesson& atom,
                                                       const TSlotKey& slot) const {
    const TClassInfo cls = GetClassInfo(atom.ClassID);
    const TClassWindow window = WindowOn(cls, schedule);
    auto hourAt = [&](std::int32_t h) { return TSlotKey::Make(slot.Week, slot.Day, h); };
    // Occupancy is computed as if slot.Hour were already taken. A count of zero means the hour
    // falls outside the class window, so no gap rule applies.
    const TDayOccupancy occ = ClassDayOccupancy(schedule, cls, slot.Week, slot.Day, slot.Hour);
    if (occ.Count == 0) return TPlacementCheck::OK();
    const std::int32_t first = occ.FirstBusy;
    const std::int32_t last = occ.LastBusy;

    // Empty hours before the first lesson in the window must each be an allowed gap; this is the
    // "first hour empty" case.
    for (std::int32_t h = window.First; h < first; ++h) {
        if (FInput->IsAllowedGap(cls.ID, hourAt(h))) continue;
        return TPlacementCheck::Reject(
            vkClassDayGap, Format("\"%s\": %s günündə 1-ci saat icazəsiz boşdur (saat %d).",
                                  cls.Name.c_str(), LongDayName(slot.Day).c_str(), h + 1));
    }
    // Only inner free hours count, and the hour being placed is skipped because it will be filled.
    // Example: window [0, 6), busy hours 1 and 4, placing at 2: hour 0 and hour 3 must be allowed
    // gaps, or the placement is rejected.
    for (std::int32_t h = first + 1; h < last; ++h) {
        if (h == slot.Hour || !schedule.IsClassFree(cls.ID, hourAt(h))) continue;
        if (FInput->IsAllowedGap(cls.ID, hourAt(h))) continue;
        return TPlacementCheck::Reject(
            vkClassDayGap, Format("\"%s\": %s günündə icazəsiz fasilə (saat %d).", cls.Name.c_str(),
                                  LongDayName(slot.Day).c_str(), h + 1));
    }
    return TPlacementCheck::OK();
}

// ------------------------------------------------------------ whole schedule

void TConstraintChecker::AddViolation(std::vector<TViolation>& out, TViolationKind kind,
                                      std::int32_t atomID, std::int32_t classID,
                                      std::int32_t teacherID, std::int32_t subjectID,
                                      std::int32_t roomID, const TSlotKey& slot,
                                      std::string description) {
    // Fields a violation does not concern are passed as -1, and violations with no cell use an
    // empty TSlotKey.
    TViolation v;
    v.Kind = kind;
    v.AtomID = atomID;
    v.ClassID = classID;
    v.TeacherID = teacherID;
    v.SubjectID = subjectID;
    v.RoomID = roomID;
    v.Slot = slot;
    v.Description = std::move(description);
    out.push_back(std::move(v));
}

// Only hours inside WindowOn are scanned, so lessons outside the window are neither counted nor
// bound the day. FirstBusy stays -1 when the count is zero.
TConstraintChecker::TDayOccupancy TConstraintChecker::ClassDayOccupancy(
    const TSchedule& schedule, const TClassInfo& cls, std::int32_t week, TWeekDay day,
    std::int32_t alsoBusy) const {
    TDayOccupancy occ;
    const TClassWindow window = WindowOn(cls, schedule);
    for (std::int32_t h = window.First; h < window.End; ++h) {
        if (h != alsoBusy && schedule.IsClassFree(cls.ID, TSlotKey::Make(week, day, h))) continue;
        if (occ.FirstBusy == -1) occ.FirstBusy = h;
        occ.LastBusy = h;
        ++occ.Count;
    }
    return occ;
}

bool TConstraintChecker::HasUnallowedGapFrom(const TSchedule& schedule, std::int32_t classID,
                                             std::int32_t week, TWeekDay day, std::int32_t fromHour,
                                             std::int32_t toHour) const {
    // Both ends are inclusive. Called with FirstBusy..LastBusy, whose ends are busy, so only holes
    // strictly between lessons can return true.
    for (std::int32_t h = fromHour; h <= toHour; ++h) {
        const TSlotKey slot = TSlotKey::Make(week, day, h);
        if (schedule.IsClassFree(classID, slot) && !FInput->IsAllowedGap(classID, slot))
            return true;
    }
    return false;
}

std::vector<TViolation> TConstraintChecker::ValidateAll(
    const TSchedule& schedule, const std::vector<std::int32_t>& placedAtomIDs) const {
    // The order here is the order of the output. LessonsNamedByViolations keeps the first
    // violation that names an atom, so this order decides which violation an atom is listed under.
    std::vector<TViolation> out;
    AddUnplacedAtoms(out, placedAtomIDs);
    AddClassDays(out, schedule);
    AddSharedRooms(out, schedule);
    AddTeacherCollisions(out, schedule);
    return out;
}

void TConstraintChecker::AddUnplacedAtoms(std::vector<TViolation>& out,
                                          const std::vector<std::int32_t>& placedAtomIDs) const {
    // A sorted copy allows a binary search per atom; duplicate or unknown IDs in the list do no
    // harm.
    std::vector<std::int32_t> placed = placedAtomIDs;
    std::sort(placed.begin(), placed.end());
    for (const TAtomLesson& atom : FDecomp->Atoms) {
        if (std::binary_search(placed.begin(), placed.end(), atom.AtomID)) continue;
        AddViolation(out, vkLoadNotPlaced, atom.AtomID, atom.ClassID, -1, atom.SubjectID, -1,
                     TSlotKey{}, Format("Atom #%d yerləşdirilməyib.", atom.AtomID));
    }
}

void TConstraintChecker::AddClassDays(std::vector<TViolation>& out,
                                      const TSchedule& schedule) const {
    // Monday through Sunday of every cycle week are checked, so non-working days are still scanned
    // for stray lessons.
    const std::int32_t weeks = schedule.WeeksInCycle();
    for (const TClassInfo& cls : FInput->AllClasses())
        for (std::int32_t w = 0; w < weeks; ++w)
            for (int d = wdMonday; d <= wdSunday; ++d)
                AddClassDay(out, schedule, cls, w, static_cast<TWeekDay>(d));
}

void TConstraintChecker::AddClassDay(std::vector<TViolation>& out, const TSchedule& schedule,
                                     const TClassInfo& cls, std::int32_t week, TWeekDay day) const {
    const char* name = cls.Name.c_str();
    const std::string dayName = LongDayName(day);
    // On a non-working day, every filled hour of the whole schedule day gives its own violation,
    // naming that atom.
    if (!cls.WorkingDays.Contains(day)) {
        for (std::int32_t h = 0; h < schedule.HoursPerDay(); ++h) {
            const TSlotKey slot = TSlotKey::Make(week, day, h);
            const std::int32_t atomID = schedule.ClassAtom(cls.ID, slot);
            if (atomID == -1) continue;
            AddViolation(
                out, vkClassDayNotAllowed, atomID, cls.ID, -1, -1, -1, slot,
                Format("\"%s\": %s tədris günü deyil, ancaq dolu.", name, dayName.c_str()));
        }
        return;
    }
    const TDayOccupancy occ = ClassDayOccupancy(schedule, cls, week, day);
    // A working day with no lesson inside the window gives one vkClassMinHours violation, placed
    // at hour 0.
    if (occ.Count == 0) {
        AddViolation(
            out, vkClassMinHours, -1, cls.ID, -1, -1, -1, TSlotKey::Make(week, day, 0),
            Format("\"%s\": %s tədris günündə HEÇ BİR DƏRS YOXDUR.", name, dayName.c_str()));
        return;
    }
    const TClassWindow window = WindowOn(cls, schedule);
    // Leading empty hours give at most one violation: the loop stops at the first hour that is not
    // an allowed gap.
    for (std::int32_t h = window.First; h < occ.FirstBusy; ++h) {
        if (FInput->IsAllowedGap(cls.ID, TSlotKey::Make(week, day, h))) continue;
        AddViolation(
            out, vkClassDayGap, -1, cls.ID, -1, -1, -1, TSlotKey::Make(week, day, h),
            Format("\"%s\": %s günündə 1-ci saat icazəsiz boşdur.", name, dayName.c_str()));
        break;
    }
    const TSlotKey firstSlot = TSlotKey::Make(week, day, occ.FirstBusy);
    // All inner gaps of the day together give one violation, placed at the first busy hour.
    if (HasUnallowedGapFrom(schedule, cls.ID, week, day, occ.FirstBusy, occ.LastBusy))
        AddViolation(out, vkClassDayGap, -1, cls.ID, -1, -1, -1, firstSlot,
                     Format("\"%s\": %s günündə icazəsiz fasilə var.", name, dayName.c_str()));
    // Only hours inside the window are counted here, whereas the placement check counts the whole
    // schedule day.
    if (occ.Count > cls.MaxHoursPerDay)
        AddViolation(out, vkClassMaxHours, -1, cls.ID, -1, -1, -1, firstSlot,
                     Format("\"%s\": %s günündə %d saat (Max=%d).", name, dayName.c_str(),
                            occ.Count, cls.MaxHoursPerDay));
}

void TConstraintChecker::AddSharedRooms(std::vector<TViolation>& out,
                                        const TSchedule& schedule) const {
    // The class list and the shared-room map are built once. Class rooms never enter the map, so
    // they can never collide.
    const std::vector<TClassInfo> classes = FInput->AllClasses();
    std::map<std::int32_t, TRoomInfo> sharedRooms;
    for (const TRoomInfo& room : FInput->AllRooms())
        if (!room.IsClassRoom) sharedRooms.emplace(room.ID, room);

    std::map<std::int32_t, std::int32_t> counts;  // room ID -> atoms at the slot
    for (std::int32_t w = 0; w < schedule.WeeksInCycle(); ++w)
        for (int d = wdMonday; d <= wdSunday; ++d)
            for (std::int32_t h = 0; h < schedule.HoursPerDay(); ++h) {
                const TSlotKey slot = TSlotKey::Make(w, static_cast<TWeekDay>(d), h);
                // Counts restart for each cell, and each shared room holding more than one atom
                // there gives one violation with the count. That violation has no atom, so the
                // named-lessons code finds its lessons by room.
                counts.clear();
                for (const TClassInfo& cls : classes) {
                    const TAtomLesson* atom = FDecomp->FindAtom(schedule.ClassAtom(cls.ID, slot));
                    if (atom == nullptr || atom->RoomID == -1 ||
                        sharedRooms.count(atom->RoomID) == 0)
                        continue;
                    ++counts[atom->RoomID];
                }
                for (const auto& [roomID, count] : counts) {
                    if (count <= 1) continue;
                    AddViolation(out, vkRoomCollision, -1, -1, -1, -1, roomID, slot,
                                 Format("Otaq \"%s\" slot %s-də %d atomla məşğuldur (max=1).",
                                        sharedRooms.at(roomID).Name.c_str(),
                                        slot.ToString().c_str(), count));
                }
            }
}

// A teacher row holds one atom per cell, so a double booking only shows when the
// class rows' atoms are read with their group teachers. A split whose groups share
// a teacher is one lesson of that teacher, not two.
void TConstraintChecker::AddTeacherCollisions(std::vector<TViolation>& out,
                                              const TSchedule& schedule) const {
    // seen holds the first atom met for each teacher in the current cell. A linear search is used,
    // as a cell holds at most one atom per class.
    const std::vector<TClassInfo> classes = FInput->AllClasses();
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // (teacher, first atom) at the slot
    for (std::int32_t w = 0; w < schedule.WeeksInCycle(); ++w)
        for (int d = wdMonday; d <= wdSunday; ++d)
            for (std::int32_t h = 0; h < schedule.HoursPerDay(); ++h) {
                const TSlotKey slot = TSlotKey::Make(w, static_cast<TWeekDay>(d), h);
                seen.clear();
                for (const TClassInfo& cls : classes) {
                    const TAtomLesson* atom = FDecomp->FindAtom(schedule.ClassAtom(cls.ID, slot));
                    if (atom == nullptr) continue;
                    for (std::size_t g = 0; g < atom->Groups.size(); ++g) {
                        const std::int32_t teacherID = atom->Groups[g].TeacherID;
                        // A teacher who appears again in a later group of the same atom is
                        // skipped.
                        const bool repeatInAtom = std::any_of(
                            atom->Groups.begin(), atom->Groups.begin() + static_cast<long>(g),
                            [&](const TGroupAssignment& e) { return e.TeacherID == teacherID; });
                        if (repeatInAtom) continue;
                        const auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& e) {
                            return e.first == teacherID;
                        });
                        if (it == seen.end()) {
                            seen.emplace_back(teacherID, atom->AtomID);
                            continue;
                        }
                        // Meeting the same atom again from another class row is not a second
                        // lesson, so only a different atom counts. A teacher in three different
                        // atoms in one cell gives two violations.
                        if (it->second == atom->AtomID) continue;
                        TTeacherInfo teacher;
                        // The result of the lookup is not checked; a teacher the input lacks gives
                        // an empty name.
                        FInput->FindTeacher(teacherID, teacher);
                        AddViolation(out, vkTeacherCollision, atom->AtomID, cls.ID, teacherID, -1,
                                     -1, slot,
                                     Format("Müəllim %s eyni vaxtda iki dərsdədir: %s.",
                                            teacher.Name.c_str(), slot.ToString().c_str()));
                    }
                }
            }
}

// ------------------------------------------------------------ named lessons

namespace {

// Maps atom IDs to the index of a violation that names them. It walks the schedule's registered
// classes rather than the input's, and keeps pointers into the atoms vector, which must outlive
// it.
class TNamedLessons {
  public:
    TNamedLessons(const TSchedule& schedule, const std::vector<TAtomLesson>& atoms)
        : FSchedule(schedule), FClasses(schedule.RegisteredClasses()) {
        for (const TAtomLesson& atom : atoms) FAtoms.emplace(atom.AtomID, &atom);
    }

    void Add(const TViolation& v, std::size_t index) {
        // The violation's own atom is named first. Violations without an in-grid cell, such as
        // unplaced atoms, name nothing more.
        if (v.AtomID >= 0) Name(v.AtomID, index);
        if (!FSchedule.InGrid(v.Slot)) return;
        switch (v.Kind) {
            case vkClassDayGap:
            case vkClassMaxHours:
                // Gap and max-hours violations name every lesson of that class on that day, over
                // the full schedule day.
                NameClassDay(v, index);
                break;
            case vkTeacherCollision:
                NameInSlot(v.Slot, index, [&](const TAtomLesson& atom) {
                    return std::any_of(
                        atom.Groups.begin(), atom.Groups.end(),
                        [&](const TGroupAssignment& g) { return g.TeacherID == v.TeacherID; });
                });
                break;
            case vkRoomCollision:
                NameInSlot(v.Slot, index, [&](const TAtomLesson& atom) {
                    // The RoomID check stops a violation without a room (-1) from matching atoms
                    // that also have none.
                    return v.RoomID >= 0 && atom.RoomID == v.RoomID;
                });
                break;
            default:
                break;
        }
    }

    std::map<std::int32_t, std::size_t> Named;

  private:
    void Name(std::int32_t atomID, std::size_t index) {
        // emplace does not overwrite, so the lowest violation index stays; negative IDs from empty
        // cells are dropped.
        if (atomID >= 0) Named.emplace(atomID, index);  // the first violation stays
    }

    void NameClassDay(const TViolation& v, std::size_t index) {
        for (std::int32_t h = 0; h < FSchedule.HoursPerDay(); ++h)
            Name(FSchedule.CheckedClassAtom(v.ClassID, TSlotKey::Make(v.Slot.Week, v.Slot.Day, h)),
                 index);
    }

    template <typename Pred>
    void NameInSlot(const TSlotKey& slot, std::size_t index, Pred matches) {
        for (std::int32_t classID : FClasses) {
            // Cells holding an ID that is not in the atom list are skipped.
            const auto it = FAtoms.find(FSchedule.CheckedClassAtom(classID, slot));
            if (it != FAtoms.end() && matches(*it->second)) Name(it->first, index);
        }
    }

    const TSchedule& FSchedule;
    std::vector<std::int32_t> FClasses;
    std::map<std::int32_t, const TAtomLesson*> FAtoms;
};

}  // namespace

// Each atom named by any violation, mapped to the index of the first violation that names it.
std::map<std::int32_t, std::size_t> LessonsNamedByViolations(
    const std::vector<TViolation>& violations, const TSchedule& schedule,
    const std::vector<TAtomLesson>& atoms) {
    TNamedLessons named(schedule, atoms);
    for (std::size_t i = 0; i < violations.size(); ++i) named.Add(violations[i], i);
    return std::move(named.Named);
}

// Unlike the function above, each violation gets its own full list: Named is cleared before each
// one, so an atom can appear under several violations. Each list is in ascending atom ID order,
// following the map.
std::vector<std::vector<std::int32_t>> LessonsNamedByEachViolation(
    const std::vector<TViolation>& violations, const TSchedule& schedule,
    const std::vector<TAtomLesson>& atoms) {
    TNamedLessons named(schedule, atoms);
    std::vector<std::vector<std::int32_t>> lessons;
    lessons.reserve(violations.size());
    for (std::size_t i = 0; i < violations.size(); ++i) {
        named.Named.clear();
        named.Add(violations[i], i);
        std::vector<std::int32_t>& ids = lessons.emplace_back();
        for (const auto& lesson : named.Named) ids.push_back(lesson.first);
    }
    return lessons;
}

}  // namespace korvane
