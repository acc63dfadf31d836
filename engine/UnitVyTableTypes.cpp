/*
 * Implements the day, cycle-form and shift helpers, and the slot grid TSchedule, which keeps one
 * row of atom IDs per class and per teacher, indexed by slot, with -1 for an empty cell. Place
 * writes an atom's ID into its class row and into the row of each group's teacher, creating a row
 * of -1 cells the first time an ID is used. Unplace resets those cells. An ID has a row only after
 * something was placed for it, so readers fall back to -1 or to a shared empty row.
 * TScheduleResult owns a schedule together with the atom list and the solver's outcome.
 */
#include "engine/UnitVyTableTypes.h"

#include <algorithm>
#include <limits>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

const char* const kShortDayNames[kDaysPerWeek] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char* const kLongDayNames[kDaysPerWeek] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                 "Friday", "Saturday", "Sunday"};

// ClassRow and TeacherRow use this to return a reference for an unknown ID. A function-local
// static is built once and lives as long as the program, so the reference never dangles.
const TSchedule::Row& EmptyRow() {
    static const TSchedule::Row empty;
    return empty;
}

// Exchanges the rows of two IDs by relabelling extracted map nodes, so no row vector is copied. If
// only one ID has a row, that row moves to the other ID and the first ID ends with none; e.g. rows
// {3: R} swapped with 5 give {5: R}.
template <typename Map>
void SwapKeys(Map& rows, std::int32_t idA, std::int32_t idB) {
    if (idA == idB) return;
    auto a = rows.extract(idA);
    auto b = rows.extract(idB);
    if (!a.empty()) {
        a.key() = idB;
        rows.insert(std::move(a));
    }
    if (!b.empty()) {
        b.key() = idA;
        rows.insert(std::move(b));
    }
}

// The IDs come out ascending, because std::map iterates in key order.
template <typename Map>
std::vector<std::int32_t> KeysOf(const Map& rows) {
    std::vector<std::int32_t> ids;
    ids.reserve(rows.size());
    for (const auto& [id, row] : rows) ids.push_back(id);
    return ids;
}

}  // namespace

TWeekDays DefaultWorkingDays() { return TWeekDays::FromBits(31); }

std::string ShortDayName(TWeekDay day) {
    // TWeekDay is a byte and can hold values past Sunday; any such value yields an empty name
    // instead of indexing past the table.
    return static_cast<int>(day) < kDaysPerWeek ? kShortDayNames[day] : "";
}

std::string LongDayName(TWeekDay day) {
    return static_cast<int>(day) < kDaysPerWeek ? kLongDayNames[day] : "";
}

std::int32_t FormWeeks(TFormType form) {
    // Gives the number of weeks in one repeating cycle. ftSingleWeek and any value not listed give
    // 1.
    switch (form) {
        case ftAltUstWeek: return 2;
        case ftThreeWeek: return 3;
        case ftFourWeek: return 4;
        default: return 1;
    }
}

std::string TSlotKey::ToString() const {
    // 64-bit, so a slot read from outside the grid still names itself without overflow.
    return Format("[H%lld %s/%lld]", static_cast<long long>(Week) + 1, ShortDayName(Day).c_str(),
                  static_cast<long long>(Hour) + 1);
}

bool ShiftRuleApplies(const TClassInfo& cls, const TSolverOptions& options) {
    // With ShiftCount 2, a class with Shift 1 or 2 qualifies. Shift 0 or Shift 3 does not.
    return cls.Shift > 0 && options.ShiftCount > 1 && cls.Shift <= options.ShiftCount;
}

std::int32_t SaturatedShiftSum(const std::array<std::int32_t, 3>& hours, std::int32_t count) {
    std::int64_t sum = 0;
    // The bound of three keeps a large count from reading past the array. A count of zero or less
    // gives 0.
    for (std::int32_t i = 0; i < std::min(count, 3); ++i) sum += hours[static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A shift starts at the sum of the hours of the shifts before it. With ShiftHours {5, 6, 0},
// ShiftStart(1) is 5 and ShiftEnd(1) is 11, so shift 1 covers hours 5 to 10. Any index outside
// 0..2 gives 0.
std::int32_t TSolverOptions::ShiftStart(std::int32_t shiftIdx) const {
    if (shiftIdx < 0 || shiftIdx > 2) return 0;
    return SaturatedShiftSum(ShiftHours, shiftIdx);
}

std::int32_t TSolverOptions::ShiftEnd(std::int32_t shiftIdx) const {
    if (shiftIdx < 0 || shiftIdx > 2) return 0;
    return SaturatedShiftSum(ShiftHours, shiftIdx + 1);
}

// Makes HoursPerDay and ShiftHours agree, with one of them as the source. With several shifts, the
// day is the sum of the first ShiftCount shifts, capped at three: ShiftCount 2 and {5, 6, 0} set
// HoursPerDay to 11. Otherwise the day length is the source and becomes the only shift:
// HoursPerDay 7 sets {7, 0, 0}.
void TSolverOptions::RecomputeHoursPerDay() {
    if (ShiftCount > 1) {
        const std::int32_t count = ShiftCount > 3 ? 3 : ShiftCount;
        HoursPerDay = SaturatedShiftSum(ShiftHours, count);
    } else {
        ShiftHours = {HoursPerDay, 0, 0};
    }
}

// ---------------------------------------------------------------- TSchedule

TSchedule::TSchedule(std::int32_t weeksInCycle, std::int32_t hoursPerDay) {
    // The ranges are checked before the sizes are derived, so FSlotsTotal is at most 4 × 7 × 24 =
    // 672 and every row stays small.
    if (weeksInCycle < 1 || weeksInCycle > kMaxWeeksInCycle)
        throw std::out_of_range(Format("TSchedule: WeeksInCycle %d aralıqdan kənardadır (1..%d).",
                                       weeksInCycle, kMaxWeeksInCycle));
    if (hoursPerDay < 1 || hoursPerDay > kMaxHoursPerDay)
        throw std::out_of_range(Format("TSchedule: HoursPerDay %d aralıqdan kənardadır (1..%d).",
                                       hoursPerDay, kMaxHoursPerDay));
    FWeeksInCycle = weeksInCycle;
    FHoursPerDay = hoursPerDay;
    // Slots are laid out by week, then day, then hour. With 2 weeks and 6 hours per day, that
    // gives 42 slots per week and 84 in total.
    FSlotsPerWeek = kDaysPerWeek * hoursPerDay;
    FSlotsTotal = weeksInCycle * FSlotsPerWeek;
}

// Inverts SlotIndex. With 6 hours per day (42 slots per week), index 50 gives week 1 and in-week
// offset 8, which is day 1 (Tuesday), hour 2.
TSlotKey TSchedule::SlotFromIndex(std::int32_t index) const {
    const std::int32_t week = index / FSlotsPerWeek;
    const std::int32_t inWeek = index % FSlotsPerWeek;
    return TSlotKey::Make(week, static_cast<TWeekDay>(inWeek / FHoursPerDay), inWeek % FHoursPerDay);
}

// Day is an unsigned byte, so only its upper bound needs testing.
bool TSchedule::InGrid(const TSlotKey& slot) const {
    return slot.Week >= 0 && slot.Week < FWeeksInCycle && static_cast<int>(slot.Day) < kDaysPerWeek &&
           slot.Hour >= 0 && slot.Hour < FHoursPerDay;
}

std::int32_t TSchedule::ClassAtom(std::int32_t classID, const TSlotKey& slot) const {
    const auto it = FByClass.find(classID);
    // An unregistered class reads as -1, the same value as a free cell.
    return it == FByClass.end() ? -1 : it->second[SlotIndex(slot)];
}

std::int32_t TSchedule::TeacherAtom(std::int32_t teacherID, const TSlotKey& slot) const {
    const auto it = FByTeacher.find(teacherID);
    return it == FByTeacher.end() ? -1 : it->second[SlotIndex(slot)];
}

TSchedule::Row& TSchedule::ClassRowOrCreate(std::int32_t classID) {
    // try_emplace inserts an empty vector only when the key is absent. Only that new row is then
    // filled with FSlotsTotal cells of -1; an existing row is returned untouched.
    auto [it, inserted] = FByClass.try_emplace(classID);
    if (inserted) it->second.assign(FSlotsTotal, -1);
    return it->second;
}

TSchedule::Row& TSchedule::TeacherRowOrCreate(std::int32_t teacherID) {
    auto [it, inserted] = FByTeacher.try_emplace(teacherID);
    if (inserted) it->second.assign(FSlotsTotal, -1);
    return it->second;
}

// Replaces whatever ID the cells held, without testing whether they were free. Every group's
// teacher gets the cell, so a split lesson marks all of its teachers busy in that slot.
void TSchedule::Place(const TAtomLesson& atom, const TSlotKey& slot) {
    const std::int32_t cell = SlotIndex(slot);
    ClassRowOrCreate(atom.ClassID)[cell] = atom.AtomID;
    for (const auto& g : atom.Groups) TeacherRowOrCreate(g.TeacherID)[cell] = atom.AtomID;
}

// Resets the cells without checking that they hold this atom, and never creates a row. A class or
// teacher with no row is skipped.
void TSchedule::Unplace(const TAtomLesson& atom, const TSlotKey& slot) {
    const std::int32_t cell = SlotIndex(slot);
    if (auto it = FByClass.find(atom.ClassID); it != FByClass.end()) it->second[cell] = -1;
    for (const auto& g : atom.Groups)
        if (auto it = FByTeacher.find(g.TeacherID); it != FByTeacher.end()) it->second[cell] = -1;
}

std::int32_t TSchedule::CheckedClassAtom(std::int32_t classID, const TSlotKey& slot) const {
    return InGrid(slot) ? ClassAtom(classID, slot) : -1;
}

std::int32_t TSchedule::CheckedTeacherAtom(std::int32_t teacherID, const TSlotKey& slot) const {
    return InGrid(slot) ? TeacherAtom(teacherID, slot) : -1;
}

bool TSchedule::CheckedPlace(const TAtomLesson& atom, const TSlotKey& slot) {
    if (!InGrid(slot)) return false;
    Place(atom, slot);
    return true;
}

bool TSchedule::CheckedUnplace(const TAtomLesson& atom, const TSlotKey& slot) {
    if (!InGrid(slot)) return false;
    Unplace(atom, slot);
    return true;
}

// Keeps every row and its length and only resets the cells, so RegisteredClasses and
// RegisteredTeachers list the same IDs afterwards.
void TSchedule::Clear() {
    for (auto& [id, row] : FByClass) std::fill(row.begin(), row.end(), -1);
    for (auto& [id, row] : FByTeacher) std::fill(row.begin(), row.end(), -1);
}

std::unique_ptr<TSchedule> TSchedule::Clone() const {
    // The copy is built through the constructor so that its sizes are derived again; the row maps
    // are then assigned, which gives it its own vectors.
    auto copy = std::make_unique<TSchedule>(FWeeksInCycle, FHoursPerDay);
    copy->FByClass = FByClass;
    copy->FByTeacher = FByTeacher;
    return copy;
}

const TSchedule::Row& TSchedule::ClassRow(std::int32_t classID) const {
    const auto it = FByClass.find(classID);
    return it == FByClass.end() ? EmptyRow() : it->second;
}

const TSchedule::Row& TSchedule::TeacherRow(std::int32_t teacherID) const {
    const auto it = FByTeacher.find(teacherID);
    return it == FByTeacher.end() ? EmptyRow() : it->second;
}

std::vector<std::int32_t> TSchedule::RegisteredClasses() const { return KeysOf(FByClass); }
std::vector<std::int32_t> TSchedule::RegisteredTeachers() const { return KeysOf(FByTeacher); }

// Only the schedule's rows change owner. Atoms that carry these IDs are not touched here.
void TSchedule::SwapClassIDs(std::int32_t idA, std::int32_t idB) { SwapKeys(FByClass, idA, idB); }
void TSchedule::SwapTeacherIDs(std::int32_t idA, std::int32_t idB) { SwapKeys(FByTeacher, idA, idB); }

// ---------------------------------------------------------- TScheduleResult

TScheduleResult::TScheduleResult(std::unique_ptr<TSchedule> schedule) : FSchedule(std::move(schedule)) {}

// Searches the atom list linearly by AtomID. On a miss, only the output's Groups are cleared; its
// other fields keep what the caller passed in.
bool TScheduleResult::FindAtom(std::int32_t atomID, TAtomLesson& atom) const {
    for (const auto& a : FAtoms) {
        if (a.AtomID == atomID) {
            atom = a;
            return true;
        }
    }
    atom.Groups.clear();
    return false;
}

}  // namespace korvane
