/*
 * Stores the editable input of a timetable run. Classes, subjects, teachers and rooms sit in maps
 * keyed by ID, each kind with its own counter. Loads, allowed gaps and teacher unavailability are
 * plain lists, while splits, room requirements and preferences are maps keyed by a class-subject
 * pair hashed with HashLittle8. The four Add methods share AllocateID and keep their counter above
 * every ID they store, so an automatic ID is never one already in use. Remove methods cascade
 * through the tables holding the removed ID, and the Swap methods rewrite every reference to both
 * IDs.
 */
#include "engine/UnitVyTableInput.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// ---- lookup3 hashlittle (Bob Jenkins, public domain), for 8-byte keys only.
inline std::uint32_t Rot(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// Hashes an 8-byte key held as two 32-bit words. The seed folds in the length 8 and initval, the
// words are added to a and b, and only the final mix runs, as lookup3 does for a key short enough
// to skip its main loop.
std::uint32_t HashLittle8(std::uint32_t k0, std::uint32_t k1, std::uint32_t initval) {
    std::uint32_t a, b, c;
    a = b = c = 0xdeadbeefu + 8u + initval;
    b += k1;
    a += k0;
    // final(a, b, c)
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
    return c;
}

// The shared ID rule of the four adders: -1 takes the counter; an explicit ID
// must be free; the counter always ends past every ID handed out. Nothing
// changes before every check has passed.
template <typename Map>
std::int32_t AllocateID(const Map& table, std::int32_t requested, std::int32_t& counter, const char* op,
                        const char* duplicateFmt) {
    // A request of -1 returns the counter itself and leaves the increment to the caller, so a
    // counter at INT32_MAX is refused before that increment could overflow.
    if (requested == -1) {
        if (counter == INT32_MAX) throw EScheduleInput(Format("%s: ID sayğacı maksimuma çatıb.", op));
        return counter;
    }
    // An explicit ID must be absent from the table. INT32_MAX is refused because AdvanceCounter
    // would then store ID + 1, which overflows.
    if (table.count(requested) != 0) throw EScheduleInput(Format(duplicateFmt, requested));
    if (requested == INT32_MAX) throw EScheduleInput(Format("%s: ID sayğacı maksimuma çatıb.", op));
    return requested;
}

// Example: counter 3 and explicit ID 10 give counter 11, so 3 to 9 are never handed out
// automatically; an explicit 2 leaves the counter at 3.
void AdvanceCounter(std::int32_t id, std::int32_t& counter) {
    if (id >= counter) counter = id + 1;
}

template <typename Map>
auto ValuesOf(const Map& table) {
    std::vector<typename Map::mapped_type> out;
    out.reserve(table.size());
    for (const auto& [k, v] : table) out.push_back(v);
    return out;
}

template <typename Map, typename Pred>
void EraseKeysIf(Map& table, Pred pred) {
    // Keys are collected first and erased in a second loop, so no entry is erased while the map is
    // being iterated.
    std::vector<typename Map::key_type> doomed;
    for (const auto& [k, v] : table)
        if (pred(k, v)) doomed.push_back(k);
    for (const auto& k : doomed) table.erase(k);
}

template <typename List, typename Pred>
void EraseFromBack(List& list, Pred pred) {
    // Runs from the last index down, so an erase only shifts elements already visited and none is
    // skipped.
    for (std::size_t i = list.size(); i-- > 0;)
        if (pred(list[i])) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
}

// Maps a to b and b to a; any other ID comes back unchanged.
std::int32_t SwapID(std::int32_t id, std::int32_t a, std::int32_t b) {
    if (id == a) return b;
    if (id == b) return a;
    return id;
}

// Re-keys every entry of class A to B and the other way round, in two passes.
template <typename Map, typename Fix>
void SwapClassKeys(Map& table, std::int32_t a, std::int32_t b, Fix fixValue) {
    // Matching entries go to a separate map and are written back only after all of them are
    // erased. Re-keying in place could let an entry moved from A to B overwrite a B entry that has
    // not moved yet.
    Map moved;
    EraseKeysIf(table, [&](const TClassSubjectKey& k, const auto& v) {
        if (k.ClassID != a && k.ClassID != b) return false;
        auto value = v;
        fixValue(value);
        // Only the class part of the key changes. fixValue lets preference records, which also
        // store their class ID, be rewritten to match the new key.
        moved[TClassSubjectKey::Make(SwapID(k.ClassID, a, b), k.SubjectID)] = value;
        return true;
    });
    for (auto& [k, v] : moved) table[k] = v;
}

template <typename Map>
void SwapRecordIDs(Map& table, std::int32_t a, std::int32_t b) {
    // Both nodes are taken out before either goes back, so neither key is occupied when the other
    // record takes it; callers must make sure both IDs exist. Each record's ID field changes with
    // its key, so the two stay equal.
    auto recA = table.extract(a);
    auto recB = table.extract(b);
    recA.key() = b;
    recA.mapped().ID = b;
    recB.key() = a;
    recB.mapped().ID = a;
    table.insert(std::move(recA));
    table.insert(std::move(recB));
}

bool SameSlot(std::int32_t week, TWeekDay day, std::int32_t hour, const TSlotKey& slot) {
    return week == slot.Week && day == slot.Day && hour == slot.Hour;
}

}  // namespace

// The class ID and subject ID are fed in as the two words of the key, with seed 0.
std::uint32_t TClassSubjectKeyComparer::GetHashCode(const TClassSubjectKey& value) const {
    return HashLittle8(static_cast<std::uint32_t>(value.ClassID), static_cast<std::uint32_t>(value.SubjectID), 0);
}

TScheduleInput::TScheduleInput() : FOptions(TSolverOptions::Default()) {}

// Assigning a freshly built input also resets the ID counters and the options to their starting
// values.
void TScheduleInput::Clear() { *this = TScheduleInput(); }

// ------------------------------------------------------------------ classes

std::int32_t TScheduleInput::CreateClassRoom(const std::string& className, std::int32_t classID) {
    // Uses the room counter directly; AddClass has already refused a counter at INT32_MAX before
    // calling this.
    TRoomInfo room;
    room.ID = FNextRoomID++;
    room.Name = className + " otağı";
    // The class-room flag and owner are what later let RemoveClass erase this room and make
    // RemoveRoom refuse it.
    room.IsClassRoom = true;
    room.OwnerClassID = classID;
    FRooms[room.ID] = room;
    return room.ID;
}

std::int32_t TScheduleInput::AddClass(const TClassInfo& info) {
    const std::int32_t id =
        AllocateID(FClasses, info.ID, FNextClassID, "AddClass", "AddClass: %d ID-li sinif artıq mövcuddur.");
    // The room counter is tested before any counter or map changes, so a failure leaves the input
    // as it was.
    if (info.OwnRoomID == -1 && FNextRoomID == INT32_MAX)
        throw EScheduleInput("AddClass: otaq ID sayğacı maksimuma çatıb.");
    // An automatic ID moves the counter on by one; an explicit one pushes it past that ID.
    if (info.ID == -1) ++FNextClassID;
    else AdvanceCounter(id, FNextClassID);
    TClassInfo stored = info;
    stored.ID = id;
    // A class given no room gets its own class room, stored before the class itself; a class given
    // an OwnRoomID keeps it as is.
    if (stored.OwnRoomID == -1) stored.OwnRoomID = CreateClassRoom(stored.Name, id);
    FClasses[id] = stored;
    return id;
}

std::int32_t TScheduleInput::AddClass(const std::string& name, TWeekDays workingDays, std::int32_t minHoursPerDay,
                                      std::int32_t maxHoursPerDay) {
    // OwnRoomID -1 gives the class its own room. Shift 0 lies outside 1..ShiftCount, so no shift
    // window applies to the class.
    TClassInfo info;
    info.ID = -1;
    info.Name = name;
    info.WorkingDays = workingDays;
    info.MinHoursPerDay = minHoursPerDay;
    info.MaxHoursPerDay = maxHoursPerDay;
    info.OwnRoomID = -1;
    info.Shift = 0;
    return AddClass(info);
}

bool TScheduleInput::FindClass(std::int32_t id, TClassInfo& info) const {
    const auto it = FClasses.find(id);
    // info is always overwritten, with a default-constructed record when the ID is missing.
    info = it == FClasses.end() ? TClassInfo{} : it->second;
    return it != FClasses.end();
}

std::vector<TClassInfo> TScheduleInput::AllClasses() const { return ValuesOf(FClasses); }

TWeekDays TScheduleInput::UnionWorkingDays() const {
    TWeekDays all;
    for (const auto& [id, c] : FClasses) all = all | c.WorkingDays;
    // With no classes, or none with a working day, the default set is returned instead of an empty
    // one.
    return all.Empty() ? DefaultWorkingDays() : all;
}

void TScheduleInput::UpdateClass(std::int32_t id, const TClassInfo& info) {
    const auto it = FClasses.find(id);
    if (it == FClasses.end()) throw EScheduleInput(Format("UpdateClass: %d ID-li sinif tapılmadı.", id));
    TClassInfo stored = info;
    stored.ID = id;
    // OwnRoomID -1 means keep the current room rather than create a new one; the ID inside info is
    // ignored.
    if (stored.OwnRoomID == -1) stored.OwnRoomID = it->second.OwnRoomID;
    it->second = stored;
}

bool TScheduleInput::RemoveClass(std::int32_t id) {
    const auto it = FClasses.find(id);
    if (it == FClasses.end()) return false;
    const TClassInfo cls = it->second;
    EraseFromBack(FLoads, [&](const TLoad& l) { return l.ClassID == id; });
    const auto ofClass = [&](const TClassSubjectKey& k, const auto&) { return k.ClassID == id; };
    EraseKeysIf(FSplits, ofClass);
    EraseKeysIf(FRoomReqs, ofClass);
    EraseKeysIf(FEarlyPrefs, ofClass);
    EraseKeysIf(FConsecutivePrefs, ofClass);
    EraseFromBack(FAllowedGaps, [&](const TAllowedGap& g) { return g.ClassID == id; });
    // Only a class room owned by this class goes with it; a shared room the
    // class merely points at stays, with its requirements.
    const auto room = FRooms.find(cls.OwnRoomID);
    // Requirements of any class that named this class room are dropped as well, so none is left
    // pointing at the erased room. Example: when class 4's own room 12 goes, a requirement of
    // class 7 for room 12 goes with it.
    if (cls.OwnRoomID != -1 && room != FRooms.end() && room->second.IsClassRoom && room->second.OwnerClassID == id) {
        EraseKeysIf(FRoomReqs, [&](const TClassSubjectKey&, std::int32_t r) { return r == cls.OwnRoomID; });
        FRooms.erase(room);
    }
    FClasses.erase(id);
    return true;
}

bool TScheduleInput::SwapClassIDs(std::int32_t a, std::int32_t b) {
    // Swapping an ID with itself succeeds without change; a missing ID returns false before
    // anything is touched.
    if (a == b) return true;
    if (!HasClass(a) || !HasClass(b)) return false;
    SwapRecordIDs(FClasses, a, b);
    // -1 marks a room with no owner and stays -1. Class records keep their OwnRoomID, so each room
    // remains tied to the same record under its new ID.
    for (auto& [id, room] : FRooms) room.OwnerClassID = room.OwnerClassID == -1 ? -1 : SwapID(room.OwnerClassID, a, b);
    for (auto& l : FLoads) l.ClassID = SwapID(l.ClassID, a, b);
    for (auto& g : FAllowedGaps) g.ClassID = SwapID(g.ClassID, a, b);
    // Splits and room requirements store plain values, so only their keys move. Preference records
    // also carry their class ID, and that is swapped too.
    const auto keep = [](auto&) {};
    const auto fixClass = [&](auto& rec) { rec.ClassID = SwapID(rec.ClassID, a, b); };
    SwapClassKeys(FSplits, a, b, keep);
    SwapClassKeys(FRoomReqs, a, b, keep);
    SwapClassKeys(FEarlyPrefs, a, b, fixClass);
    SwapClassKeys(FConsecutivePrefs, a, b, fixClass);
    return true;
}

// ----------------------------------------------------------------- subjects

std::int32_t TScheduleInput::AddSubject(const TSubjectInfo& info) {
    const std::int32_t id = AllocateID(FSubjects, info.ID, FNextSubjectID, "AddSubject",
                                       "AddSubject: %d ID-li fənn artıq mövcuddur.");
    // As in AddClass, the counter moves on by one or past the explicit ID.
    if (info.ID == -1) ++FNextSubjectID;
    else AdvanceCounter(id, FNextSubjectID);
    TSubjectInfo stored = info;
    stored.ID = id;
    FSubjects[id] = stored;
    return id;
}

// -1 requests an automatic ID.
std::int32_t TScheduleInput::AddSubject(const std::string& name) { return AddSubject(TSubjectInfo{-1, name}); }

bool TScheduleInput::FindSubject(std::int32_t id, TSubjectInfo& info) const {
    const auto it = FSubjects.find(id);
    info = it == FSubjects.end() ? TSubjectInfo{} : it->second;
    return it != FSubjects.end();
}

std::vector<TSubjectInfo> TScheduleInput::AllSubjects() const { return ValuesOf(FSubjects); }

void TScheduleInput::UpdateSubject(std::int32_t id, const TSubjectInfo& info) {
    const auto it = FSubjects.find(id);
    if (it == FSubjects.end()) throw EScheduleInput(Format("UpdateSubject: %d ID-li fənn tapılmadı.", id));
    // The stored ID stays id, whatever ID info carries.
    it->second = info;
    it->second.ID = id;
}

bool TScheduleInput::RemoveSubject(std::int32_t id) {
    if (!HasSubject(id)) return false;
    // Loads, splits, room requirements and both preference maps lose every entry for this subject
    // before the subject goes.
    EraseFromBack(FLoads, [&](const TLoad& l) { return l.SubjectID == id; });
    const auto ofSubject = [&](const TClassSubjectKey& k, const auto&) { return k.SubjectID == id; };
    EraseKeysIf(FSplits, ofSubject);
    EraseKeysIf(FRoomReqs, ofSubject);
    EraseKeysIf(FEarlyPrefs, ofSubject);
    EraseKeysIf(FConsecutivePrefs, ofSubject);
    FSubjects.erase(id);
    return true;
}

// ----------------------------------------------------------------- teachers

std::int32_t TScheduleInput::AddTeacher(const TTeacherInfo& info) {
    const std::int32_t id = AllocateID(FTeachers, info.ID, FNextTeacherID, "AddTeacher",
                                       "AddTeacher: %d ID-li müəllim artıq mövcuddur.");
    if (info.ID == -1) ++FNextTeacherID;
    else AdvanceCounter(id, FNextTeacherID);
    TTeacherInfo stored = info;
    stored.ID = id;
    FTeachers[id] = stored;
    return id;
}

// -1 requests an automatic ID.
std::int32_t TScheduleInput::AddTeacher(const std::string& name) { return AddTeacher(TTeacherInfo{-1, name, 0}); }

bool TScheduleInput::FindTeacher(std::int32_t id, TTeacherInfo& info) const {
    const auto it = FTeachers.find(id);
    info = it == FTeachers.end() ? TTeacherInfo{} : it->second;
    return it != FTeachers.end();
}

std::vector<TTeacherInfo> TScheduleInput::AllTeachers() const { return ValuesOf(FTeachers); }

void TScheduleInput::UpdateTeacher(std::int32_t id, const TTeacherInfo& info) {
    const auto it = FTeachers.find(id);
    if (it == FTeachers.end()) throw EScheduleInput(Format("UpdateTeacher: %d ID-li müəllim tapılmadı.", id));
    it->second = info;
    it->second.ID = id;
}

bool TScheduleInput::RemoveTeacher(std::int32_t id) {
    if (!HasTeacher(id)) return false;
    // The teacher's loads and unavailability entries go with it.
    EraseFromBack(FLoads, [&](const TLoad& l) { return l.TeacherID == id; });
    EraseFromBack(FTeacherUnavail, [&](const TTeacherUnavailability& u) { return u.TeacherID == id; });
    FTeachers.erase(id);
    return true;
}

bool TScheduleInput::SwapTeacherIDs(std::int32_t a, std::int32_t b) {
    if (a == b) return true;
    if (!HasTeacher(a) || !HasTeacher(b)) return false;
    SwapRecordIDs(FTeachers, a, b);
    // Loads and unavailability entries follow the swap; teachers appear in no keyed table that
    // would need re-keying.
    for (auto& l : FLoads) l.TeacherID = SwapID(l.TeacherID, a, b);
    for (auto& u : FTeacherUnavail) u.TeacherID = SwapID(u.TeacherID, a, b);
    return true;
}

// -------------------------------------------------------------------- rooms

std::int32_t TScheduleInput::AddRoom(const TRoomInfo& info) {
    const std::int32_t id =
        AllocateID(FRooms, info.ID, FNextRoomID, "AddRoom", "AddRoom: %d ID-li otaq artıq mövcuddur.");
    if (info.ID == -1) ++FNextRoomID;
    else AdvanceCounter(id, FNextRoomID);
    TRoomInfo stored = info;
    stored.ID = id;
    FRooms[id] = stored;
    return id;
}

// -1 gives an automatic ID; the room is marked as a free room with no owner class.
std::int32_t TScheduleInput::AddRoom(const std::string& name) { return AddRoom(TRoomInfo{-1, name, false, -1}); }

bool TScheduleInput::FindRoom(std::int32_t id, TRoomInfo& info) const {
    const auto it = FRooms.find(id);
    info = it == FRooms.end() ? TRoomInfo{} : it->second;
    return it != FRooms.end();
}

std::vector<TRoomInfo> TScheduleInput::AllRooms() const { return ValuesOf(FRooms); }

void TScheduleInput::UpdateRoom(std::int32_t id, const TRoomInfo& info) {
    const auto it = FRooms.find(id);
    if (it == FRooms.end()) throw EScheduleInput(Format("UpdateRoom: %d ID-li otaq tapılmadı.", id));
    TRoomInfo stored = info;
    stored.ID = id;
    // The class-room flag and owner are kept from the stored room, so an update cannot turn a
    // class room into a free one or hand it to another class.
    stored.IsClassRoom = it->second.IsClassRoom;
    stored.OwnerClassID = it->second.OwnerClassID;
    it->second = stored;
}

bool TScheduleInput::RemoveRoom(std::int32_t id) {
    const auto it = FRooms.find(id);
    // Class rooms are refused here; they leave only with their class, through RemoveClass.
    if (it == FRooms.end() || it->second.IsClassRoom) return false;
    // Requirements naming the room are dropped, so none points at a room that no longer exists.
    EraseKeysIf(FRoomReqs, [&](const TClassSubjectKey&, std::int32_t r) { return r == id; });
    FRooms.erase(id);
    return true;
}

// -------------------------------------------------------- room requirements

void TScheduleInput::SetRoomRequirement(std::int32_t classID, std::int32_t subjectID, std::int32_t roomID) {
    // Class and subject must exist even to clear a requirement; the room is checked only when one
    // is being set.
    if (!HasClass(classID)) throw EScheduleInput(Format("SetRoomRequirement: naməlum sinif ID-si %d.", classID));
    if (!HasSubject(subjectID)) throw EScheduleInput(Format("SetRoomRequirement: naməlum fənn ID-si %d.", subjectID));
    const auto key = TClassSubjectKey::Make(classID, subjectID);
    // -1 clears the requirement; clearing one that is not set does nothing.
    if (roomID == -1) {
        FRoomReqs.erase(key);
        return;
    }
    if (!HasRoom(roomID)) throw EScheduleInput(Format("SetRoomRequirement: naməlum otaq ID-si %d.", roomID));
    FRoomReqs[key] = roomID;
}

bool TScheduleInput::GetRoomRequirement(std::int32_t classID, std::int32_t subjectID, std::int32_t& roomID) const {
    const auto it = FRoomReqs.find(TClassSubjectKey::Make(classID, subjectID));
    if (it == FRoomReqs.end()) return false;
    // roomID is written only when a requirement exists.
    roomID = it->second;
    return true;
}

std::int32_t TScheduleInput::ResolveRoom(std::int32_t classID, std::int32_t subjectID) const {
    std::int32_t room = -1;
    // An explicit requirement wins, then the class's own room; the result is -1 when the class is
    // missing.
    if (GetRoomRequirement(classID, subjectID, room)) return room;
    const auto it = FClasses.find(classID);
    return it == FClasses.end() ? -1 : it->second.OwnRoomID;
}

// -------------------------------------------------------------------- loads

void TScheduleInput::AddLoad(std::int32_t teacherID, std::int32_t subjectID, std::int32_t classID,
                             std::int32_t hoursPerCycle) {
    // Appended as given, without checking the IDs; the same load added twice stays as two entries.
    FLoads.push_back(TLoad{teacherID, subjectID, classID, hoursPerCycle});
}

bool TScheduleInput::RemoveLoadAt(std::int32_t index) {
    if (index < 0 || index >= LoadCount()) return false;
    // Later loads move down one index, so an index kept from before the erase now points one entry
    // further on.
    FLoads.erase(FLoads.begin() + index);
    return true;
}

void TScheduleInput::UpdateLoadAt(std::int32_t index, const TLoad& newLoad) {
    if (index < 0 || index >= LoadCount())
        throw EScheduleInput(
            Format("UpdateLoadAt: %d indeksi aralıqdan kənardadır (0..%d).", index, LoadCount() - 1));
    FLoads[static_cast<std::size_t>(index)] = newLoad;
}

// Example: with 5 working days, loads of 6 and 4 hours for the pair give 10; split into 2 groups
// that is 5, and ceil(5 / 5) = 1. Eleven unsplit hours give (11 + 4) / 5 = 3.
std::int32_t TScheduleInput::SubjectMaxPerDay(std::int32_t classID, std::int32_t subjectID) const {
    const auto it = FClasses.find(classID);
    if (it == FClasses.end()) return 1;
    const std::int32_t days = it->second.WorkingDays.Count();
    // A missing class or one without working days gives 1, which also keeps the division below
    // from dividing by zero.
    if (days == 0) return 1;
    std::int64_t sum = 0;
    for (const auto& l : FLoads)
        if (l.ClassID == classID && l.SubjectID == subjectID) sum += l.HoursPerCycle;
    const std::int32_t groups = GetSplit(subjectID, classID);
    // Each group counts its own share; integer division truncates, so 7 hours in 2 groups count as
    // 3.
    if (groups > 1) sum /= groups;
    if (sum == 0) return 1;
    // Round up for positive sums; the division truncates towards zero otherwise.
    const std::int64_t perDay = sum > 0 ? (sum + days - 1) / days : sum / days;
    // The result is always at least 1.
    return perDay <= 0 ? 1 : static_cast<std::int32_t>(perDay);
}

// ------------------------------------------------------------------- splits

void TScheduleInput::SetSplit(std::int32_t subjectID, std::int32_t classID, std::int32_t groupCount) {
    // No IDs are checked; the key is built class first although the parameters come subject first.
    FSplits[TClassSubjectKey::Make(classID, subjectID)] = groupCount;
}

std::int32_t TScheduleInput::GetSplit(std::int32_t subjectID, std::int32_t classID) const {
    const auto it = FSplits.find(TClassSubjectKey::Make(classID, subjectID));
    // An unset pair counts as one group.
    return it == FSplits.end() ? 1 : it->second;
}

std::vector<TSplit> TScheduleInput::AllSplits() const {
    std::vector<TSplit> out;
    out.reserve(FSplits.size());
    for (const auto& [k, count] : FSplits) out.push_back(TSplit{k.SubjectID, k.ClassID, count});
    return out;
}

void TScheduleInput::RemoveSplit(std::int32_t subjectID, std::int32_t classID) {
    FSplits.erase(TClassSubjectKey::Make(classID, subjectID));
}

// ------------------------------------------------------------- allowed gaps

void TScheduleInput::AddAllowedGap(std::int32_t classID, std::int32_t week, TWeekDay day, std::int32_t hour) {
    // Appended without checks; duplicates stay as separate entries.
    FAllowedGaps.push_back(TAllowedGap{classID, week, day, hour});
}

bool TScheduleInput::IsAllowedGap(std::int32_t classID, const TSlotKey& slot) const {
    // Linear scan over every stored gap.
    return std::any_of(FAllowedGaps.begin(), FAllowedGaps.end(), [&](const TAllowedGap& g) {
        return g.ClassID == classID && SameSlot(g.Week, g.Day, g.Hour, slot);
    });
}

void TScheduleInput::RemoveAllowedGap(std::int32_t classID, const TSlotKey& slot) {
    // Removes every matching entry, duplicates included.
    EraseFromBack(FAllowedGaps,
                  [&](const TAllowedGap& g) { return g.ClassID == classID && SameSlot(g.Week, g.Day, g.Hour, slot); });
}

// ------------------------------------------------------ early preferences

void TScheduleInput::SetEarlyPreference(std::int32_t classID, std::int32_t subjectID, double weight) {
    // Overwrites any earlier weight for the pair; no IDs are checked.
    FEarlyPrefs[TClassSubjectKey::Make(classID, subjectID)] = TEarlyPreference{classID, subjectID, weight};
}

bool TScheduleInput::GetEarlyPreference(std::int32_t classID, std::int32_t subjectID, TEarlyPreference& pref) const {
    const auto it = FEarlyPrefs.find(TClassSubjectKey::Make(classID, subjectID));
    if (it == FEarlyPrefs.end()) return false;
    pref = it->second;
    return true;
}

std::vector<TEarlyPreference> TScheduleInput::AllEarlyPreferences() const { return ValuesOf(FEarlyPrefs); }

void TScheduleInput::RemoveEarlyPreference(std::int32_t classID, std::int32_t subjectID) {
    FEarlyPrefs.erase(TClassSubjectKey::Make(classID, subjectID));
}

// -------------------------------------------------- consecutive preferences

void TScheduleInput::SetConsecutivePolicy(std::int32_t classID, std::int32_t subjectID, TConsecutivePolicy policy) {
    FConsecutivePrefs[TClassSubjectKey::Make(classID, subjectID)] = TConsecutivePreference{classID, subjectID, policy};
}

TConsecutivePolicy TScheduleInput::GetConsecutivePolicy(std::int32_t classID, std::int32_t subjectID) const {
    const auto it = FConsecutivePrefs.find(TClassSubjectKey::Make(classID, subjectID));
    // An unset pair reports cpNoPreference.
    return it == FConsecutivePrefs.end() ? cpNoPreference : it->second.Policy;
}

std::vector<TConsecutivePreference> TScheduleInput::AllConsecutivePreferences() const {
    return ValuesOf(FConsecutivePrefs);
}

void TScheduleInput::RemoveConsecutivePreference(std::int32_t classID, std::int32_t subjectID) {
    FConsecutivePrefs.erase(TClassSubjectKey::Make(classID, subjectID));
}

// ------------------------------------------------- teacher unavailability

void TScheduleInput::AddTeacherUnavailable(std::int32_t teacherID, std::int32_t week, TWeekDay day,
                                           std::int32_t hour) {
    // Appended without checks; duplicates stay as separate entries.
    FTeacherUnavail.push_back(TTeacherUnavailability{teacherID, week, day, hour});
}

bool TScheduleInput::IsTeacherUnavailable(std::int32_t teacherID, const TSlotKey& slot) const {
    return std::any_of(FTeacherUnavail.begin(), FTeacherUnavail.end(), [&](const TTeacherUnavailability& u) {
        return u.TeacherID == teacherID && SameSlot(u.Week, u.Day, u.Hour, slot);
    });
}

void TScheduleInput::RemoveTeacherUnavailable(std::int32_t teacherID, const TSlotKey& slot) {
    // Removes every matching entry, duplicates included.
    EraseFromBack(FTeacherUnavail, [&](const TTeacherUnavailability& u) {
        return u.TeacherID == teacherID && SameSlot(u.Week, u.Day, u.Hour, slot);
    });
}

}  // namespace korvane
