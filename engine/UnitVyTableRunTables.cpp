/*
 * Turns one input and its atom decomposition into dense arrays indexed by position instead of ID,
 * and keeps a placed schedule in that dense form. The constructor fixes the cycle size, then
 * builds classes, teachers, atoms, pairs, gaps and unavailability in that order, since atoms look
 * up class and teacher indices and pairs are first created while atoms are built. TDenseGrid holds
 * a pointer to one TRunTables, so the tables must outlive the grid. Its Place and Unplace keep
 * class cells, busy-hour masks and shared-room counts in step.
 */
#include "engine/UnitVyTableRunTables.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/UnitVyTableConstraints.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Bits lo..hi-1; empty when hi <= lo. Both lie in 0..24.
std::uint32_t HourRange(std::int32_t lo, std::int32_t hi) {
    // Example: lo 2, hi 5 gives 0b11111 & ~0b11 = 0b11100, the bits 2, 3 and 4.
    if (hi <= lo) return 0;
    return ((1u << hi) - 1u) & ~((1u << lo) - 1u);
}

}  // namespace

TRunTables::TRunTables(const TScheduleInput& input, const TAtomDecomposition& decomp) {
    const TSolverOptions& options = input.Options();
    FWeeks = options.WeeksInCycle();
    FHours = options.HoursPerDay;
    // Checked before any mask is built, because every hour becomes a bit of a 32-bit mask.
    if (FHours < 1 || FHours > kMaxHoursPerDay)
        throw EConstraints(Format("TRunTables: HoursPerDay %d aralıqdan kənardadır (1..%d).",
                                  FHours, kMaxHoursPerDay));
    FSlotsTotal = FWeeks * kDaysPerWeek * FHours;
    // Precomputed slot to day and hour bit. With 6 hours, slot 13 maps to day 2 and bit 1u << 1.
    for (std::int32_t slot = 0; slot < FSlotsTotal; ++slot) {
        FSlotDay.push_back(slot / FHours);
        FSlotBit.push_back(1u << (slot % FHours));
    }
    // Day index to weekday ordinal, read by IsWorkingDay against the class's WorkingDays bits.
    for (std::int32_t day = 0; day < DayCount(); ++day)
        FDayWeekDay.push_back(static_cast<std::uint8_t>(day % kDaysPerWeek));
    BuildClasses(input, decomp);
    BuildTeachers(input, decomp);
    BuildAtoms(input, decomp);
    BuildPairs(input);
    BuildGaps(input);
    BuildUnavailability(input);
}

// Inverse of SlotIndex. With 6 hours, slot 50 is day 8, so week 1, weekday 1, hour 2, and (1 * 7 +
// 1) * 6 + 2 gives back 50.
TSlotKey TRunTables::SlotKey(std::int32_t slot) const {
    const std::int32_t day = slot / FHours;
    return TSlotKey::Make(day / kDaysPerWeek, static_cast<TWeekDay>(day % kDaysPerWeek),
                          slot - day * FHours);
}

std::int32_t TRunTables::ClassIndex(std::int32_t classID) const {
    const auto it = FClassIndex.find(classID);
    return it == FClassIndex.end() ? -1 : it->second;
}

std::int32_t TRunTables::TeacherIndex(std::int32_t teacherID) const {
    const auto it = FTeacherIndex.find(teacherID);
    return it == FTeacherIndex.end() ? -1 : it->second;
}

// Input classes are indexed first, in input order. Classes that atoms name but the input lacks are
// added afterwards in ascending ID order, with Exists false. This gives every atom's class an
// index, so ClassIndex never returns -1 for an atom.
void TRunTables::BuildClasses(const TScheduleInput& input, const TAtomDecomposition& decomp) {
    const TSolverOptions& options = input.Options();
    for (const TClassInfo& info : input.AllClasses()) {
        TRunClass cls;
        cls.ID = info.ID;
        cls.Exists = true;
        cls.WorkingDays = info.WorkingDays.Bits;
        cls.WorkingDayCount = info.WorkingDays.Count();
        cls.MinHoursPerDay = info.MinHoursPerDay;
        cls.MaxHoursPerDay = info.MaxHoursPerDay;
        const TClassWindow window = ShiftHourWindow(info, options);
        cls.ShiftMask = HourRange(window.First, window.End);
        // WindowMask is set to the shift hours here.
        cls.WindowMask = cls.ShiftMask;
        cls.WindowFirst = window.First;
        cls.EarlyStart = CostWindowStart(info, options);
        FClassIndex.emplace(cls.ID, static_cast<std::int32_t>(FClasses.size()));
        FClasses.push_back(cls);
    }
    // A set, so a missing class named by many atoms gets only one entry.
    std::set<std::int32_t> missing;
    for (const TAtomLesson& atom : decomp.Atoms)
        if (FClassIndex.count(atom.ClassID) == 0) missing.insert(atom.ClassID);
    for (const std::int32_t id : missing) {
        TRunClass cls;
        cls.ID = id;
        FClassIndex.emplace(id, static_cast<std::int32_t>(FClasses.size()));
        FClasses.push_back(cls);
    }
}

// Only teachers that some atom's group names get an index, in ascending ID order. Input teachers
// with no lessons have none, so their unavailability entries are skipped later.
void TRunTables::BuildTeachers(const TScheduleInput& input, const TAtomDecomposition& decomp) {
    std::set<std::int32_t> ids;
    for (const TAtomLesson& atom : decomp.Atoms)
        for (const TGroupAssignment& g : atom.Groups) ids.insert(g.TeacherID);
    for (const std::int32_t id : ids) {
        FTeacherIndex.emplace(id, static_cast<std::int32_t>(FTeacherIDs.size()));
        FTeacherIDs.push_back(id);
        FTeacherInInput.push_back(input.HasTeacher(id) ? 1 : 0);
    }
}

// Shared rooms are the input's non-class rooms, indexed in input order. A room ID found nowhere in
// that map leaves SharedRoom at -1.
void TRunTables::BuildAtoms(const TScheduleInput& input, const TAtomDecomposition& decomp) {
    std::map<std::int32_t, std::int32_t> sharedRooms;
    for (const TRoomInfo& room : input.AllRooms()) {
        if (room.IsClassRoom) continue;
        sharedRooms.emplace(room.ID, static_cast<std::int32_t>(FSharedRoomIDs.size()));
        FSharedRoomIDs.push_back(room.ID);
    }
    const auto count = static_cast<std::int32_t>(decomp.Atoms.size());
    FAtoms.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const TAtomLesson& atom = decomp.Atoms[static_cast<std::size_t>(i)];
        // The grid and StoreTo index decomp.Atoms by position, so a mismatch is rejected here
        // instead of mixing atoms up later.
        if (atom.AtomID != i)
            throw EConstraints(
                Format("TRunTables: %d indeksindəki atomun ID-si %d-dir.", i, atom.AtomID));
        TRunAtom& run = FAtoms[static_cast<std::size_t>(i)];
        run.Class = ClassIndex(atom.ClassID);
        run.Pair = PairIndex(run.Class, atom.SubjectID);
        if (const auto room = sharedRooms.find(atom.RoomID); room != sharedRooms.end())
            run.SharedRoom = room->second;
        run.FirstTeacher = static_cast<std::int32_t>(FAtomTeachers.size());
        // Teachers go into one flat array. The duplicate search starts at this atom's own first
        // entry, so a teacher shared by two groups counts once, while teachers of earlier atoms do
        // not matter.
        for (const TGroupAssignment& g : atom.Groups) {
            const std::int32_t teacher = TeacherIndex(g.TeacherID);
            const auto begin = FAtomTeachers.begin() + run.FirstTeacher;
            if (std::find(begin, FAtomTeachers.end(), teacher) == FAtomTeachers.end())
                FAtomTeachers.push_back(teacher);
        }
        run.TeacherCount = static_cast<std::int32_t>(FAtomTeachers.size()) - run.FirstTeacher;
        FMaxTeachersPerAtom = std::max(FMaxTeachersPerAtom, run.TeacherCount);
    }
}

// try_emplace inserts only a new (class, subject) key and stores the current size as its value, so
// each pair's index equals its position in FPairs.
std::int32_t TRunTables::PairIndex(std::int32_t cls, std::int32_t subjectID) {
    const auto [it, inserted] =
        FPairIndex.try_emplace({cls, subjectID}, static_cast<std::int32_t>(FPairs.size()));
    if (inserted) {
        TRunPair pair;
        pair.Class = cls;
        pair.SubjectID = subjectID;
        FPairs.push_back(pair);
    }
    return it->second;
}

void TRunTables::BuildPairs(const TScheduleInput& input) {
    // Pairs with load but no lesson still weigh in the density term.
    for (const TLoad& load : input.AllLoads()) {
        // Load pairs of classes without an index, or without an Exists entry, are not added.
        const std::int32_t cls = ClassIndex(load.ClassID);
        if (cls != -1 && FClasses[cls].Exists) PairIndex(cls, load.SubjectID);
    }
    for (TRunPair& pair : FPairs) {
        pair.FirstDensity = static_cast<std::int32_t>(FDensityPenalty.size());
        // Every pair reserves HoursPerDay + 1 zeroed penalty entries, including pairs of missing
        // classes that skip the rest. This keeps FirstDensity valid for every pair.
        FDensityPenalty.resize(FDensityPenalty.size() + static_cast<std::size_t>(FHours) + 1, 0.0);
        const TRunClass& cls = FClasses[pair.Class];
        if (!cls.Exists) continue;
        const TConsecutivePolicy policy = input.GetConsecutivePolicy(cls.ID, pair.SubjectID);
        pair.Policy = input.HasSubject(pair.SubjectID) ? policy : cpNoPreference;
        pair.TargetHours = PairTargetHours(input, cls.ID, pair.SubjectID);
        TEarlyPreference pref;
        if (input.GetEarlyPreference(cls.ID, pair.SubjectID, pref)) {
            pair.HasEarly = true;
            pair.EarlyWeight = pref.Weight;
        }
        const std::int32_t dayCount = cls.WorkingDayCount * FWeeks;
        // The raw policy is tested here, not pair.Policy. A pair whose subject is missing from the
        // input but whose policy reads cpForcePaired still gets no density term.
        pair.HasDensity = dayCount > 0 && pair.TargetHours >= 1 && policy != cpForcePaired;
        if (!pair.HasDensity) continue;
        // Penalty is the squared distance of a day's lesson count from the per-day target.
        // Example: 3 target hours over 5 working days gives 0.6, so 0, 1 and 2 lessons cost 0.36,
        // 0.16 and 1.96. A distance within 0.01 costs 0.
        pair.DensityTarget = static_cast<double>(pair.TargetHours) / dayCount;
        for (std::int32_t n = 0; n <= FHours; ++n) {
            const double x = n - pair.DensityTarget;
            FDensityPenalty[pair.FirstDensity + n] = std::fabs(x) > 0.01 ? x * x : 0.0;
        }
    }
}

void TRunTables::BuildGaps(const TScheduleInput& input) {
    FGapMasks.assign(FClasses.size() * static_cast<std::size_t>(DayCount()), 0);
    for (const TAllowedGap& gap : input.AllAllowedGaps()) {
        const std::int32_t cls = ClassIndex(gap.ClassID);
        // Entries for unknown classes or out-of-range week, day or hour are dropped. Repeated
        // entries just set the same bit again.
        if (cls == -1 || gap.Week < 0 || gap.Week >= FWeeks ||
            static_cast<int>(gap.Day) >= kDaysPerWeek || gap.Hour < 0 || gap.Hour >= FHours)
            continue;
        FGapMasks[cls * DayCount() + gap.Week * kDaysPerWeek + gap.Day] |= 1u << gap.Hour;
    }
}

void TRunTables::BuildUnavailability(const TScheduleInput& input) {
    FUnavailCounts.assign(FTeacherIDs.size() * static_cast<std::size_t>(FSlotsTotal), 0);
    for (const TTeacherUnavailability& u : input.AllTeacherUnavailabilities()) {
        const std::int32_t teacher = TeacherIndex(u.TeacherID);
        // Duplicate entries raise the count and also each add a list entry.
        if (teacher == -1 || u.Week < 0 || u.Week >= FWeeks ||
            static_cast<int>(u.Day) >= kDaysPerWeek || u.Hour < 0 || u.Hour >= FHours)
            continue;
        const std::int32_t slot = SlotIndex(TSlotKey::Make(u.Week, u.Day, u.Hour));
        ++FUnavailCounts[teacher * FSlotsTotal + slot];
        FUnavail.push_back(TRunUnavailability{teacher, slot});
    }
}

// ------------------------------------------------------------------ TDenseGrid

TDenseGrid::TDenseGrid(const TRunTables& tables) : FTables(&tables) {
    // Cells start at -1 (free), and masks and counts start at zero.
    const auto slots = static_cast<std::size_t>(tables.SlotsTotal());
    const auto days = static_cast<std::size_t>(tables.DayCount());
    FClassCells.assign(tables.Classes().size() * slots, -1);
    FClassBusy.assign(tables.Classes().size() * days, 0);
    FTeacherBusy.assign(tables.TeacherIDs().size() * days, 0);
    FPairBusy.assign(tables.Pairs().size() * days, 0);
    FRoomCounts.assign(tables.SharedRoomIDs().size() * slots, 0);
}

// Returns the grid to the state the constructor left it in.
void TDenseGrid::Clear() {
    std::fill(FClassCells.begin(), FClassCells.end(), -1);
    std::fill(FClassBusy.begin(), FClassBusy.end(), 0u);
    std::fill(FTeacherBusy.begin(), FTeacherBusy.end(), 0u);
    std::fill(FPairBusy.begin(), FPairBusy.end(), 0u);
    std::fill(FRoomCounts.begin(), FRoomCounts.end(), 0);
}

// Adds (step +1) or withdraws (step -1) one atom's share of a class cell. A class slot holds at
// most one atom, so a single pair bit per hour is enough. Room counts change only for atoms of
// existing classes.
void TDenseGrid::EnterClassCell(std::int32_t atom, std::int32_t slot, int step) {
    const TRunTables& t = *FTables;
    const TRunAtom& a = t.Atoms()[atom];
    const std::int32_t day = t.SlotDay(slot);
    const std::uint32_t bit = t.SlotBit(slot);
    std::uint32_t& pairBusy = FPairBusy[a.Pair * t.DayCount() + day];
    pairBusy = step > 0 ? (pairBusy | bit) : (pairBusy & ~bit);
    if (a.SharedRoom != -1 && t.Classes()[a.Class].Exists)
        FRoomCounts[a.SharedRoom * t.SlotsTotal() + slot] += step;
}

void TDenseGrid::Place(std::int32_t atom, std::int32_t slot) {
    const TRunTables& t = *FTables;
    const TRunAtom& a = t.Atoms()[atom];
    const std::int32_t day = t.SlotDay(slot);
    const std::uint32_t bit = t.SlotBit(slot);
    std::int32_t& cell = FClassCells[a.Class * t.SlotsTotal() + slot];
    // Placing the atom that already fills the cell skips this step, so its pair bit and room count
    // are not entered twice. Otherwise the previous occupant's share is withdrawn first.
    if (cell != atom) {
        if (cell != -1) EnterClassCell(cell, slot, -1);
        EnterClassCell(atom, slot, +1);
        cell = atom;
    }
    FClassBusy[a.Class * t.DayCount() + day] |= bit;
    const std::int32_t* teachers = t.TeachersOf(atom);
    for (std::int32_t i = 0; i < a.TeacherCount; ++i)
        FTeacherBusy[teachers[i] * t.DayCount() + day] |= bit;
}

void TDenseGrid::Unplace(std::int32_t atom, std::int32_t slot) {
    const TRunTables& t = *FTables;
    const TRunAtom& a = t.Atoms()[atom];
    const std::int32_t day = t.SlotDay(slot);
    const std::uint32_t bit = t.SlotBit(slot);
    std::int32_t& cell = FClassCells[a.Class * t.SlotsTotal() + slot];
    // Frees the cell whatever atom it holds, withdrawing that occupant's share. The teacher bits
    // cleared below are those of the given atom.
    if (cell != -1) {
        EnterClassCell(cell, slot, -1);
        cell = -1;
    }
    FClassBusy[a.Class * t.DayCount() + day] &= ~bit;
    const std::int32_t* teachers = t.TeachersOf(atom);
    for (std::int32_t i = 0; i < a.TeacherCount; ++i)
        FTeacherBusy[teachers[i] * t.DayCount() + day] &= ~bit;
}

void TDenseGrid::LoadFrom(const TSchedule& schedule) {
    Clear();
    const TRunTables& t = *FTables;
    // Only the overlap of both cycles is read. Rows are indexed with the schedule's layout and
    // placements with the tables' layout, because their hours per day can differ.
    const std::int32_t weeks = std::min(t.Weeks(), schedule.WeeksInCycle());
    const std::int32_t hours = std::min(t.HoursPerDay(), schedule.HoursPerDay());
    const auto atomCount = static_cast<std::int32_t>(t.Atoms().size());
    for (std::int32_t cls = 0; cls < static_cast<std::int32_t>(t.Classes().size()); ++cls) {
        const TSchedule::Row& row = schedule.ClassRow(t.Classes()[cls].ID);
        if (row.empty()) continue;
        for (std::int32_t w = 0; w < weeks; ++w)
            for (int d = wdMonday; d <= wdSunday; ++d)
                for (std::int32_t h = 0; h < hours; ++h) {
                    const TSlotKey key = TSlotKey::Make(w, static_cast<TWeekDay>(d), h);
                    const std::int32_t atom = row[schedule.SlotIndex(key)];
                    // Negative values, indices past the atoms, and atoms of another class are all
                    // skipped.
                    if (atom < 0 || atom >= atomCount || t.Atoms()[atom].Class != cls) continue;
                    Place(atom, t.SlotIndex(key));
                }
    }
}

// Atom indices are read back as positions in decomp.Atoms, so decomp must be the decomposition the
// tables were built from. Cells of classes the input lacks are stored too.
void TDenseGrid::StoreTo(const TAtomDecomposition& decomp, TSchedule& schedule) const {
    schedule.Clear();
    const TRunTables& t = *FTables;
    for (std::int32_t cls = 0; cls < static_cast<std::int32_t>(t.Classes().size()); ++cls)
        for (std::int32_t slot = 0; slot < t.SlotsTotal(); ++slot) {
            const std::int32_t atom = ClassCell(cls, slot);
            if (atom != -1)
                schedule.CheckedPlace(decomp.Atoms[static_cast<std::size_t>(atom)],
                                      t.SlotKey(slot));
        }
}

}  // namespace korvane
