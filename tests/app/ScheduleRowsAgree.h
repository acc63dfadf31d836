#pragma once
// The one invariant every card edit keeps, for the tests of card editing.

#include <gtest/gtest.h>

#include "document/KorvaneClasses.h"

namespace korvane::test {

// Every lesson in a class row stands in the rows of all its teachers at that cell, and
// every lesson in a teacher row stands in its class row there: what a forced drop onto
// a busy teacher, or a stale drop, would break.
inline void ExpectRowsAgree(const TKorvane_Project& project, const char* when) {
    SCOPED_TRACE(when);
    const TScheduleResult& result = *project.Result();
    const TSchedule& schedule = result.Schedule();
    for (std::int32_t classID : schedule.RegisteredClasses()) {
        const TSchedule::Row& row = schedule.ClassRow(classID);
        for (std::int32_t cell = 0; cell < static_cast<std::int32_t>(row.size()); ++cell) {
            if (row[cell] == -1) continue;
            TAtomLesson atom;
            ASSERT_TRUE(result.FindAtom(row[cell], atom)) << "unknown atom " << row[cell];
            EXPECT_EQ(atom.ClassID, classID) << "cell " << cell;
            for (const TGroupAssignment& group : atom.Groups)
                EXPECT_EQ(schedule.TeacherRow(group.TeacherID)[cell], atom.AtomID)
                    << "teacher " << group.TeacherID << " cell " << cell;
        }
    }
    for (std::int32_t teacherID : schedule.RegisteredTeachers()) {
        const TSchedule::Row& row = schedule.TeacherRow(teacherID);
        for (std::int32_t cell = 0; cell < static_cast<std::int32_t>(row.size()); ++cell) {
            if (row[cell] == -1) continue;
            TAtomLesson atom;
            ASSERT_TRUE(result.FindAtom(row[cell], atom)) << "unknown atom " << row[cell];
            EXPECT_EQ(schedule.ClassRow(atom.ClassID)[cell], atom.AtomID)
                << "teacher " << teacherID << " cell " << cell;
        }
    }
}

}  // namespace korvane::test
