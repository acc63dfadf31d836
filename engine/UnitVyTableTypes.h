#pragma once
// Value types shared by the whole engine, the document, the views and the exports:
// the timetable cell, weekdays, the school's records, lesson atoms, violations,
// run statistics, solver options, and the two classes that carry a solution.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvane {

// Common base of every engine exception.
class EEngine : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum TWeekDay : std::uint8_t {
    wdMonday = 0,
    wdTuesday,
    wdWednesday,
    wdThursday,
    wdFriday,
    wdSaturday,
    wdSunday
};
inline constexpr int kDaysPerWeek = 7;

enum TFormType : std::uint8_t { ftSingleWeek = 0, ftAltUstWeek, ftThreeWeek, ftFourWeek };

enum TConsecutivePolicy : std::uint8_t {
    cpNoPreference = 0,
    cpPreferConsecutive,
    cpPreferSpread,
    cpForcePaired
};

enum TScheduleResultStatus : std::uint8_t { srOK = 0, srPartial, srInfeasible, srTimeout };

enum TViolationKind : std::uint8_t {
    vkClassDayGap = 0,
    vkTeacherCollision,
    vkLoadNotPlaced,
    vkClassMinHours,
    vkClassMaxHours,
    vkClassDayNotAllowed,
    vkTeacherUnavailable,
    vkConsecutivePolicy,
    vkEarlyPreference,
    vkTeacherGap,
    vkClassMinHoursSoft,
    vkRoomCollision,
    vkSubjectDayDensity,
    vkClassShiftNotAllowed
};

// A set of weekdays; bit n stands for the day of ordinal n (Monday to Friday is 31).
struct TWeekDays {
    std::uint8_t Bits = 0;

    static constexpr TWeekDays FromBits(std::uint8_t bits) { return TWeekDays{static_cast<std::uint8_t>(bits & 0x7F)}; }
    constexpr bool Contains(TWeekDay d) const { return (Bits >> d) & 1u; }
    constexpr void Include(TWeekDay d) { Bits = static_cast<std::uint8_t>(Bits | (1u << d)); }
    constexpr void Exclude(TWeekDay d) { Bits = static_cast<std::uint8_t>(Bits & ~(1u << d)); }
    constexpr bool Empty() const { return Bits == 0; }
    int Count() const { return __builtin_popcount(Bits); }
    friend constexpr bool operator==(TWeekDays a, TWeekDays b) { return a.Bits == b.Bits; }
    friend constexpr TWeekDays operator|(TWeekDays a, TWeekDays b) { return TWeekDays{static_cast<std::uint8_t>(a.Bits | b.Bits)}; }
};

TWeekDays DefaultWorkingDays();
std::string ShortDayName(TWeekDay day);
std::string LongDayName(TWeekDay day);
std::int32_t FormWeeks(TFormType form);

struct TSlotKey {
    std::int32_t Week = 0;
    TWeekDay Day = wdMonday;
    std::int32_t Hour = 0;

    static TSlotKey Make(std::int32_t week, TWeekDay day, std::int32_t hour) { return TSlotKey{week, day, hour}; }
    bool Equals(const TSlotKey& other) const { return Week == other.Week && Day == other.Day && Hour == other.Hour; }
    friend bool operator==(const TSlotKey& a, const TSlotKey& b) { return a.Equals(b); }
    std::string ToString() const;
};

struct TClassInfo {
    std::int32_t ID = -1;
    std::string Name;
    TWeekDays WorkingDays;
    std::int32_t MinHoursPerDay = 0;
    std::int32_t MaxHoursPerDay = 0;
    std::int32_t OwnRoomID = -1;
    std::int32_t Shift = 0;
};

struct TSubjectInfo {
    std::int32_t ID = -1;
    std::string Name;
};

struct TTeacherInfo {
    std::int32_t ID = -1;
    std::string Name;
    std::int32_t TargetHoursPerCycle = 0;
};

struct TRoomInfo {
    std::int32_t ID = -1;
    std::string Name;
    bool IsClassRoom = false;
    std::int32_t OwnerClassID = -1;
};

struct TLoad {
    std::int32_t TeacherID = -1;
    std::int32_t SubjectID = -1;
    std::int32_t ClassID = -1;
    std::int32_t HoursPerCycle = 0;
    friend bool operator==(const TLoad&, const TLoad&) = default;
};

struct TSplit {
    std::int32_t SubjectID = -1;
    std::int32_t ClassID = -1;
    std::int32_t GroupCount = 1;
};

struct TAllowedGap {
    std::int32_t ClassID = -1;
    std::int32_t Week = 0;
    TWeekDay Day = wdMonday;
    std::int32_t Hour = 0;
};

struct TEarlyPreference {
    std::int32_t ClassID = -1;
    std::int32_t SubjectID = -1;
    double Weight = 0.0;
};

struct TConsecutivePreference {
    std::int32_t ClassID = -1;
    std::int32_t SubjectID = -1;
    TConsecutivePolicy Policy = cpNoPreference;
};

struct TTeacherUnavailability {
    std::int32_t TeacherID = -1;
    std::int32_t Week = 0;
    TWeekDay Day = wdMonday;
    std::int32_t Hour = 0;
};

struct TGroupAssignment {
    std::int32_t GroupIndex = 0;
    std::int32_t TeacherID = -1;
    friend bool operator==(const TGroupAssignment&, const TGroupAssignment&) = default;
};

struct TAtomLesson {
    std::int32_t AtomID = -1;
    std::int32_t ClassID = -1;
    std::int32_t SubjectID = -1;
    std::vector<TGroupAssignment> Groups;
    std::int32_t SequenceIndex = 0;
    std::int32_t TotalInCycle = 0;
    std::int32_t RoomID = -1;
};

// What a lesson is, whatever number it carries: the class, the subject, the room and
// the teacher of each group (every atom is one lesson hour). Two such lessons can
// change cells without anyone seeing it.
inline bool SameLesson(const TAtomLesson& a, const TAtomLesson& b) {
    return a.ClassID == b.ClassID && a.SubjectID == b.SubjectID && a.RoomID == b.RoomID &&
           a.Groups == b.Groups;
}

struct TViolation {
    TViolationKind Kind = vkClassDayGap;
    std::int32_t AtomID = -1;
    std::int32_t ClassID = -1;
    std::int32_t TeacherID = -1;
    std::int32_t SubjectID = -1;
    std::int32_t RoomID = -1;
    TSlotKey Slot;
    std::string Description;
};

struct TSolverStats {
    std::int64_t BacktrackSteps = 0;
    std::int32_t AnnealingIterations = 0;
    std::uint32_t TotalElapsedMs = 0;
    std::uint32_t ConstructPhaseMs = 0;
    std::uint32_t OptimizePhaseMs = 0;
    double InitialSoftCost = 0.0;
    double FinalSoftCost = 0.0;
};

struct TSolverWeights {
    double EarlyPreference = 1.0;
    double ConsecutiveViolation = 5.0;
    double TeacherUnavailable = 20.0;
    double TeacherGap = 2.0;
    double ClassMinHours = 50.0;
    double SubjectDayDensity = 80.0;

    static TSolverWeights Default() { return TSolverWeights{}; }
};

struct TSolverOptions {
    TFormType Form = ftSingleWeek;
    std::int32_t HoursPerDay = 8;
    std::uint32_t TimeLimitMs = 180000;
    std::int64_t MaxBacktrackSteps = 10000000;
    std::int32_t AnnealingIterations = 2000000;
    double InitialTemperature = 12.0;
    double CoolingFactor = 0.998;
    double MinTemperature = 0.01;
    std::int32_t RandomSeed = 0;
    TSolverWeights Weights;
    std::int32_t ShiftCount = 1;
    std::array<std::int32_t, 3> ShiftHours{8, 0, 0};

    static TSolverOptions Default() { return TSolverOptions{}; }
    std::int32_t WeeksInCycle() const { return FormWeeks(Form); }
    std::int32_t ShiftStart(std::int32_t shiftIdx) const;
    std::int32_t ShiftEnd(std::int32_t shiftIdx) const;
    void RecomputeHoursPerDay();
};

// The hours of the first count shifts (at most three). Shift hours come from
// files unchecked: the sum is taken in 64 bits and held at the 32-bit range, so
// validation reports an absurd day instead of a wrapped one.
std::int32_t SaturatedShiftSum(const std::array<std::int32_t, 3>& hours, std::int32_t count);

// A class's shift restricts its hours: it has a shift number and the school more
// than one shift, up to that number.
bool ShiftRuleApplies(const TClassInfo& cls, const TSolverOptions& options);

inline constexpr int kMaxWeeksInCycle = 4;
inline constexpr int kMaxHoursPerDay = 24;

// The grid of placed lesson atoms, one row of SlotsTotal cells per class and per
// teacher. The plain slot operations check no ranges (the solvers' inner loops
// pass only slots inside the grid); the Checked* operations are for callers
// outside the engine and refuse a slot outside the grid.
class TSchedule {
public:
    using Row = std::vector<std::int32_t>;

    TSchedule(std::int32_t weeksInCycle, std::int32_t hoursPerDay);

    std::int32_t WeeksInCycle() const { return FWeeksInCycle; }
    std::int32_t HoursPerDay() const { return FHoursPerDay; }
    std::int32_t SlotsPerWeek() const { return FSlotsPerWeek; }
    std::int32_t SlotsTotal() const { return FSlotsTotal; }

    std::int32_t SlotIndex(const TSlotKey& slot) const {
        return slot.Week * FSlotsPerWeek + static_cast<std::int32_t>(slot.Day) * FHoursPerDay + slot.Hour;
    }
    TSlotKey SlotFromIndex(std::int32_t index) const;
    bool InGrid(const TSlotKey& slot) const;

    std::int32_t ClassAtom(std::int32_t classID, const TSlotKey& slot) const;
    std::int32_t TeacherAtom(std::int32_t teacherID, const TSlotKey& slot) const;
    bool IsClassFree(std::int32_t classID, const TSlotKey& slot) const { return ClassAtom(classID, slot) == -1; }
    bool IsTeacherFree(std::int32_t teacherID, const TSlotKey& slot) const { return TeacherAtom(teacherID, slot) == -1; }
    void Place(const TAtomLesson& atom, const TSlotKey& slot);
    void Unplace(const TAtomLesson& atom, const TSlotKey& slot);

    // -1 for a slot outside the grid.
    std::int32_t CheckedClassAtom(std::int32_t classID, const TSlotKey& slot) const;
    std::int32_t CheckedTeacherAtom(std::int32_t teacherID, const TSlotKey& slot) const;
    // False, and nothing written, for a slot outside the grid.
    bool CheckedPlace(const TAtomLesson& atom, const TSlotKey& slot);
    bool CheckedUnplace(const TAtomLesson& atom, const TSlotKey& slot);

    void Clear();
    std::unique_ptr<TSchedule> Clone() const;

    // The row, or an empty one when the class (teacher) has none.
    const Row& ClassRow(std::int32_t classID) const;
    const Row& TeacherRow(std::int32_t teacherID) const;
    std::vector<std::int32_t> RegisteredClasses() const;
    std::vector<std::int32_t> RegisteredTeachers() const;

    void SwapClassIDs(std::int32_t idA, std::int32_t idB);
    void SwapTeacherIDs(std::int32_t idA, std::int32_t idB);

private:
    Row& ClassRowOrCreate(std::int32_t classID);
    Row& TeacherRowOrCreate(std::int32_t teacherID);

    std::int32_t FWeeksInCycle;
    std::int32_t FHoursPerDay;
    std::int32_t FSlotsPerWeek;
    std::int32_t FSlotsTotal;
    std::map<std::int32_t, Row> FByClass;
    std::map<std::int32_t, Row> FByTeacher;
};

class TScheduleResult {
public:
    // The result owns its schedule.
    explicit TScheduleResult(std::unique_ptr<TSchedule> schedule);
    TScheduleResult(const TScheduleResult&) = delete;
    TScheduleResult& operator=(const TScheduleResult&) = delete;

    TScheduleResultStatus Status() const { return FStatus; }
    void SetStatus(TScheduleResultStatus s) { FStatus = s; }
    TSchedule& Schedule() { return *FSchedule; }
    const TSchedule& Schedule() const { return *FSchedule; }
    const std::vector<TAtomLesson>& Atoms() const { return FAtoms; }
    std::vector<TAtomLesson>& MutableAtoms() { return FAtoms; }
    void SetAtoms(std::vector<TAtomLesson> atoms) { FAtoms = std::move(atoms); }
    const std::vector<std::int32_t>& UnplacedAtoms() const { return FUnplacedAtoms; }
    void SetUnplacedAtoms(std::vector<std::int32_t> ids) { FUnplacedAtoms = std::move(ids); }
    double SoftCost() const { return FSoftCost; }
    void SetSoftCost(double c) { FSoftCost = c; }
    const std::vector<TViolation>& HardViolations() const { return FHardViolations; }
    void SetHardViolations(std::vector<TViolation> v) { FHardViolations = std::move(v); }
    const std::vector<TViolation>& SoftViolations() const { return FSoftViolations; }
    void SetSoftViolations(std::vector<TViolation> v) { FSoftViolations = std::move(v); }
    const TSolverStats& Stats() const { return FStats; }
    void SetStats(const TSolverStats& s) { FStats = s; }

    bool FindAtom(std::int32_t atomID, TAtomLesson& atom) const;

private:
    TScheduleResultStatus FStatus = srInfeasible;
    std::unique_ptr<TSchedule> FSchedule;
    std::vector<TAtomLesson> FAtoms;
    std::vector<std::int32_t> FUnplacedAtoms;
    double FSoftCost = 0.0;
    std::vector<TViolation> FHardViolations;
    std::vector<TViolation> FSoftViolations;
    TSolverStats FStats;
};

}  // namespace korvane
