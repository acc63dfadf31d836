#pragma once
// What the loads editor does to the input, without a window: the rows of the
// by-class view, the colour of a class's hour total, and the add, update and delete
// actions of both edit views. An action returns the text row of the refusal it met
// (0 when it changed something or had nothing to do) and sets changed as soon as it
// has touched the input, so that an exception half-way still leaves the editor
// knowing the input is not as it was.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "engine/UnitVyTableInput.h"

namespace korvane {

// A class-subject pair of the by-class view: its teachers in load order and the
// hours of its last load (a split pair's groups have equal hours).
struct TPairRow {
    std::int32_t SubjectID = -1;
    std::int32_t Hours = 0;
    std::vector<std::int32_t> Teachers;
};

// The pairs of the class, ascending by subject ID.
std::vector<TPairRow> PairRowsOfClass(const TScheduleInput& input, std::int32_t classID);
// The hours of the class's pairs, each counted once.
std::int32_t PairRowsTotal(const std::vector<TPairRow>& rows);

enum class TTotalColor : std::uint8_t { tcRed, tcOrange, tcGreen };

// The hours the class can hold in a cycle, and the least it should have.
std::int32_t ClassCapacity(const TClassInfo& cls, std::int32_t weeksInCycle);
std::int32_t ClassMinimum(const TClassInfo& cls, std::int32_t weeksInCycle);
// Nothing or more than fits is red, under the minimum orange, otherwise green.
TTotalColor ClassTotalColor(std::int32_t total, std::int32_t capacity, std::int32_t minimum);

// How many loads the pair has.
std::int32_t LoadCountOfPair(const TScheduleInput& input, std::int32_t classID,
                             std::int32_t subjectID);
// The pair's split follows its loads: two or more give that many groups, one gives 1,
// none removes the entry (a split of 1 without a load is reported at every run).
void SyncSplitToLoads(TScheduleInput& input, std::int32_t classID, std::int32_t subjectID);

// The teachers of the edit panel: the four choices in order, without the -1s.
std::vector<std::int32_t> ChosenTeachers(std::initializer_list<std::int32_t> choices);

// What the by-class edit panel holds. RoomID is set when room mode is on and the
// planner chose the room (Add always chooses); without it the pair's requirement stays.
struct TPairEdit {
    std::int32_t ClassID = -1;
    std::int32_t SubjectID = -1;
    std::int32_t Hours = 0;
    std::vector<std::int32_t> Teachers;
    std::optional<std::int32_t> RoomID;
};

int AddPairByClass(TScheduleInput& input, const TPairEdit& edit, bool& changed);
// The pair of the selected row is replaced by the edit's teachers and hours.
int UpdatePairByClass(TScheduleInput& input, const TPairEdit& edit, bool& changed);
// Removes every load of the pair and its split; in room mode also its requirement.
int DeletePairByClass(TScheduleInput& input, std::int32_t classID, std::int32_t subjectID,
                      bool roomMode, bool& changed);

int AddLoadByTeacher(TScheduleInput& input, const TLoad& load, bool& changed);
// A load may not become a copy of another one: the pair would be split between one
// teacher twice at once.
int UpdateLoadByTeacher(TScheduleInput& input, std::int32_t position, const TLoad& load,
                        bool& changed);
int DeleteLoadByTeacher(TScheduleInput& input, std::int32_t position, bool& changed);

}  // namespace korvane
