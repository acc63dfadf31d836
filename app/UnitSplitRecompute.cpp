/*
 * Keeps each split entry's group count equal to the number of loads its class and subject still
 * have. RecomputeSplits recounts the given pairs. RemoveTeacherWithSplits gathers a teacher's
 * pairs before removing the teacher, so that those pairs can be recounted afterwards.
 */
#include "app/UnitSplitRecompute.h"

#include <algorithm>

namespace korvane {
namespace {

bool HasSplitEntry(const TScheduleInput& input, const TClassSubjectKey& pair) {
    const std::vector<TSplit> splits = input.AllSplits();
    return std::any_of(splits.begin(), splits.end(), [&](const TSplit& s) {
        return s.ClassID == pair.ClassID && s.SubjectID == pair.SubjectID;
    });
}

std::int32_t LoadCountOf(const TScheduleInput& input, const TClassSubjectKey& pair) {
    const std::vector<TLoad>& loads = input.AllLoads();
    return static_cast<std::int32_t>(std::count_if(loads.begin(), loads.end(), [&](const TLoad& l) {
        return l.ClassID == pair.ClassID && l.SubjectID == pair.SubjectID;
    }));
}

}  // namespace

void RecomputeSplits(TScheduleInput& input, std::span<const TClassSubjectKey> pairs) {
    for (const TClassSubjectKey& pair : pairs) {
        // Pairs without a split entry are skipped, so that none is created here.
        if (!HasSplitEntry(input, pair)) continue;
        const std::int32_t loads = LoadCountOf(input, pair);
        if (loads == 0)
            input.RemoveSplit(pair.SubjectID, pair.ClassID);
        else
            input.SetSplit(pair.SubjectID, pair.ClassID, loads);
    }
}

std::vector<TClassSubjectKey> PairsOfTeacher(const TScheduleInput& input, std::int32_t teacherID) {
    std::vector<TClassSubjectKey> pairs;
    for (const TLoad& load : input.AllLoads()) {
        if (load.TeacherID != teacherID) continue;
        const auto pair = TClassSubjectKey::Make(load.ClassID, load.SubjectID);
        // The linear search keeps first-seen order and drops repeats.
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
    }
    return pairs;
}

bool RemoveTeacherWithSplits(TScheduleInput& input, std::int32_t teacherID) {
    // Collected before RemoveTeacher, since the teacher's loads are no longer found afterwards; a
    // failed removal returns false and leaves the splits alone.
    const std::vector<TClassSubjectKey> pairs = PairsOfTeacher(input, teacherID);
    if (!input.RemoveTeacher(teacherID)) return false;
    RecomputeSplits(input, pairs);
    return true;
}

}  // namespace korvane
