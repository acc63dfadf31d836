/*
 * Holds one timetabling problem as tables, with a separate ID counter for each of the four record
 * kinds, and offers add, find, update, remove and list calls over each kind of record and
 * relation. Classes, subjects, teachers and rooms live in maps keyed by their int32 ID, and the
 * counters for the next ID start at 1. Relations keyed by a class-subject pair (splits, room
 * requirements, early and consecutive preferences) use TClassSubjectKey as the map key. Loads,
 * allowed gaps and teacher unavailabilities are vectors instead, reached by index or by slot.
 * Validate passes the whole problem to a checker that returns a TValidationResult.
 */
#pragma once
// The whole timetabling problem: classes, subjects, teachers, rooms, the teaching
// load, splits, room requirements, preferences, restrictions and solver options.
// Tables are ordered maps, so every "all entries" list comes out in ascending key
// order and no result depends on a hash order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/UnitVyTableTypes.h"

namespace korvane {

// Only declared here. Validate can still be declared to return it by value, but any code that
// calls Validate needs the full definition.
struct TValidationResult;

// The most characters a class, subject, teacher or room name may hold, wherever it
// is taken in (the editors' boxes, the imports): enough for any real name, and
// short enough that every list, drawing and export shows it whole.
inline constexpr int kMaxNameLength = 255;

// The error type for input problems. The using-declaration inherits every EEngine constructor
// unchanged.
class EScheduleInput : public EEngine {
public:
    using EEngine::EEngine;
};

// One subject as taught to one class, with both IDs defaulting to -1. The defaulted comparisons
// compare ClassID first and SubjectID second, so a map keyed on this type lists (1,5) before (2,3)
// and (2,3) before (2,7).
struct TClassSubjectKey {
    std::int32_t ClassID = -1;
    std::int32_t SubjectID = -1;

    static TClassSubjectKey Make(std::int32_t classID, std::int32_t subjectID) { return {classID, subjectID}; }
    friend bool operator==(const TClassSubjectKey&, const TClassSubjectKey&) = default;
    friend auto operator<=>(const TClassSubjectKey&, const TClassSubjectKey&) = default;
};

// Equality and hash (Bob Jenkins' lookup3 hashlittle over ClassID then SubjectID,
// little-endian, initial value 0) for hash maps keyed by a class-subject pair.
struct TClassSubjectKeyComparer {
    bool Equals(const TClassSubjectKey& left, const TClassSubjectKey& right) const { return left == right; }
    std::uint32_t GetHashCode(const TClassSubjectKey& value) const;
    // Both call operators are present so that one comparer object can serve as the equality
    // functor and the hash functor of a std::unordered_map. The 32-bit hash is widened to size_t.
    bool operator()(const TClassSubjectKey& l, const TClassSubjectKey& r) const { return Equals(l, r); }
    std::size_t operator()(const TClassSubjectKey& v) const { return GetHashCode(v); }
};

// Every record is stored by value. Find* fills a caller's object and All* returns a new vector, so
// editing a returned record changes nothing until it is passed back through Update*.
class TScheduleInput {
public:
    TScheduleInput();

    void Clear();

    const TSolverOptions& Options() const { return FOptions; }
    // Returns a reference into the stored options, so edits through it take effect at once without
    // SetOptions. The reference stays valid as long as this input exists.
    TSolverOptions& MutableOptions() { return FOptions; }
    void SetOptions(const TSolverOptions& options) { FOptions = options; }

    // Classes
    std::int32_t AddClass(const TClassInfo& info);
    std::int32_t AddClass(const std::string& name, TWeekDays workingDays, std::int32_t minHoursPerDay,
                          std::int32_t maxHoursPerDay);
    // The return value reports whether the ID exists, and the record comes back through info. The
    // same pattern holds for FindSubject, FindTeacher and FindRoom.
    bool FindClass(std::int32_t id, TClassInfo& info) const;
    bool HasClass(std::int32_t id) const { return FClasses.count(id) != 0; }
    std::int32_t ClassCount() const { return static_cast<std::int32_t>(FClasses.size()); }
    std::vector<TClassInfo> AllClasses() const;
    TWeekDays UnionWorkingDays() const;
    void UpdateClass(std::int32_t id, const TClassInfo& info);
    bool RemoveClass(std::int32_t id);
    bool SwapClassIDs(std::int32_t idA, std::int32_t idB);

    // Subjects
    std::int32_t AddSubject(const TSubjectInfo& info);
    std::int32_t AddSubject(const std::string& name);
    bool FindSubject(std::int32_t id, TSubjectInfo& info) const;
    bool HasSubject(std::int32_t id) const { return FSubjects.count(id) != 0; }
    std::int32_t SubjectCount() const { return static_cast<std::int32_t>(FSubjects.size()); }
    std::vector<TSubjectInfo> AllSubjects() const;
    void UpdateSubject(std::int32_t id, const TSubjectInfo& info);
    bool RemoveSubject(std::int32_t id);

    // Teachers
    std::int32_t AddTeacher(const TTeacherInfo& info);
    std::int32_t AddTeacher(const std::string& name);
    bool FindTeacher(std::int32_t id, TTeacherInfo& info) const;
    bool HasTeacher(std::int32_t id) const { return FTeachers.count(id) != 0; }
    std::int32_t TeacherCount() const { return static_cast<std::int32_t>(FTeachers.size()); }
    std::vector<TTeacherInfo> AllTeachers() const;
    void UpdateTeacher(std::int32_t id, const TTeacherInfo& info);
    bool RemoveTeacher(std::int32_t id);
    bool SwapTeacherIDs(std::int32_t idA, std::int32_t idB);

    // Rooms
    std::int32_t AddRoom(const TRoomInfo& info);
    std::int32_t AddRoom(const std::string& name);
    bool FindRoom(std::int32_t id, TRoomInfo& info) const;
    bool HasRoom(std::int32_t id) const { return FRooms.count(id) != 0; }
    std::int32_t RoomCount() const { return static_cast<std::int32_t>(FRooms.size()); }
    std::vector<TRoomInfo> AllRooms() const;
    void UpdateRoom(std::int32_t id, const TRoomInfo& info);
    bool RemoveRoom(std::int32_t id);

    // Room requirements
    void SetRoomRequirement(std::int32_t classID, std::int32_t subjectID, std::int32_t roomID);
    bool GetRoomRequirement(std::int32_t classID, std::int32_t subjectID, std::int32_t& roomID) const;
    std::int32_t ResolveRoom(std::int32_t classID, std::int32_t subjectID) const;
    // Every requirement in ascending (class, subject) order.
    const std::map<TClassSubjectKey, std::int32_t>& RoomRequirements() const { return FRoomReqs; }

    // Loads
    void AddLoad(std::int32_t teacherID, std::int32_t subjectID, std::int32_t classID, std::int32_t hoursPerCycle);
    // A reference to the stored vector, not a copy, so it reflects later changes. LoadCount is its
    // size, and RemoveLoadAt and UpdateLoadAt take an index.
    const std::vector<TLoad>& AllLoads() const { return FLoads; }
    std::int32_t LoadCount() const { return static_cast<std::int32_t>(FLoads.size()); }
    bool RemoveLoadAt(std::int32_t index);
    void UpdateLoadAt(std::int32_t index, const TLoad& newLoad);
    std::int32_t SubjectMaxPerDay(std::int32_t classID, std::int32_t subjectID) const;

    // Splits (subject first)
    void SetSplit(std::int32_t subjectID, std::int32_t classID, std::int32_t groupCount);
    std::int32_t GetSplit(std::int32_t subjectID, std::int32_t classID) const;
    std::vector<TSplit> AllSplits() const;
    void RemoveSplit(std::int32_t subjectID, std::int32_t classID);
    void ClearAllSplits() { FSplits.clear(); }

    // Allowed gaps
    void AddAllowedGap(std::int32_t classID, std::int32_t week, TWeekDay day, std::int32_t hour);
    // The lookup and remove calls take a TSlotKey, while AddAllowedGap takes week, day and hour
    // separately. The teacher unavailability calls below follow the same pattern.
    bool IsAllowedGap(std::int32_t classID, const TSlotKey& slot) const;
    const std::vector<TAllowedGap>& AllAllowedGaps() const { return FAllowedGaps; }
    void RemoveAllowedGap(std::int32_t classID, const TSlotKey& slot);
    void ClearAllAllowedGaps() { FAllowedGaps.clear(); }

    // Early preferences
    void SetEarlyPreference(std::int32_t classID, std::int32_t subjectID, double weight);
    bool GetEarlyPreference(std::int32_t classID, std::int32_t subjectID, TEarlyPreference& pref) const;
    std::vector<TEarlyPreference> AllEarlyPreferences() const;
    void RemoveEarlyPreference(std::int32_t classID, std::int32_t subjectID);
    void ClearAllEarlyPreferences() { FEarlyPrefs.clear(); }

    // Consecutive preferences
    void SetConsecutivePolicy(std::int32_t classID, std::int32_t subjectID, TConsecutivePolicy policy);
    TConsecutivePolicy GetConsecutivePolicy(std::int32_t classID, std::int32_t subjectID) const;
    std::vector<TConsecutivePreference> AllConsecutivePreferences() const;
    void RemoveConsecutivePreference(std::int32_t classID, std::int32_t subjectID);
    void ClearAllConsecutivePreferences() { FConsecutivePrefs.clear(); }

    // Teacher unavailability
    void AddTeacherUnavailable(std::int32_t teacherID, std::int32_t week, TWeekDay day, std::int32_t hour);
    bool IsTeacherUnavailable(std::int32_t teacherID, const TSlotKey& slot) const;
    const std::vector<TTeacherUnavailability>& AllTeacherUnavailabilities() const { return FTeacherUnavail; }
    void RemoveTeacherUnavailable(std::int32_t teacherID, const TSlotKey& slot);
    void ClearAllTeacherUnavailable() { FTeacherUnavail.clear(); }

    // Checking (see UnitVyTableValidation)
    TValidationResult Validate() const;

    // The current values of the ID counters, which start at 1 as shown in the fields.
    std::int32_t NextClassID() const { return FNextClassID; }
    std::int32_t NextSubjectID() const { return FNextSubjectID; }
    std::int32_t NextTeacherID() const { return FNextTeacherID; }
    std::int32_t NextRoomID() const { return FNextRoomID; }

private:
    std::int32_t CreateClassRoom(const std::string& className, std::int32_t classID);

    // Keyed by record ID, so iterating any of these four maps visits records in ascending ID
    // order.
    std::map<std::int32_t, TClassInfo> FClasses;
    std::map<std::int32_t, TSubjectInfo> FSubjects;
    std::map<std::int32_t, TTeacherInfo> FTeachers;
    std::map<std::int32_t, TRoomInfo> FRooms;
    // Each counter starts at 1, so a fresh counter never yields the -1 that the key types use for
    // no ID.
    std::int32_t FNextClassID = 1;
    std::int32_t FNextSubjectID = 1;
    std::int32_t FNextTeacherID = 1;
    std::int32_t FNextRoomID = 1;
    // Loads, allowed gaps and unavailabilities are vectors, so they keep their stored order and
    // are not sorted by any key.
    std::vector<TLoad> FLoads;
    // The group count for each class-subject pair.
    std::map<TClassSubjectKey, std::int32_t> FSplits;
    // The required room ID for each class-subject pair.
    std::map<TClassSubjectKey, std::int32_t> FRoomReqs;
    std::vector<TAllowedGap> FAllowedGaps;
    std::map<TClassSubjectKey, TEarlyPreference> FEarlyPrefs;
    std::map<TClassSubjectKey, TConsecutivePreference> FConsecutivePrefs;
    std::vector<TTeacherUnavailability> FTeacherUnavail;
    TSolverOptions FOptions;
};

}  // namespace korvane
