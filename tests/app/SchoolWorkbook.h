/*
 * Turns the input's classes, subjects, teachers and loads into four sheets, each made of a header
 * row followed by one row per item and rendered by SheetXml. Every name written passes through the
 * Renamed map. Loads hold only IDs, so they are written with the names that their teacher, subject
 * and class resolve to. Reversal flips only the body rows, so the header stays first.
 */
#pragma once
// A school's own tables as the fixed-layout import reads them, headers in row 1: every
// table in the school's order, or each turned around (every ID new after the import),
// with chosen names changed.

#include <QStringList>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "document/UnitTranslate.h"
#include "engine/UnitVyTableInput.h"
#include "tests/platform/WorkbookFixture.h"

namespace korvane::test {

struct TWorkbookChanges {
    bool Reversed = false;
    // Keys are the input's names; names not listed are written as they are.
    std::map<std::string, std::string> Renamed;  // a class, subject or teacher name -> new
};

inline TWorkbookFixture SchoolWorkbook(const TScheduleInput& input, const TWorkbookChanges& changes = {}) {
    const auto name = [&](const std::string& was) {
        const auto it = changes.Renamed.find(was);
        return QString::fromStdString(it == changes.Renamed.end() ? was : it->second);
    };
    const auto rows = [&](std::vector<TFixtureRow> header, std::vector<TFixtureRow> body) {
        if (changes.Reversed) std::reverse(body.begin(), body.end());
        header.insert(header.end(), body.begin(), body.end());
        return SheetXml(header);
    };
    std::vector<TFixtureRow> classes;
    for (const TClassInfo& c : input.AllClasses()) {
        QStringList days;
        // Day indexes are written from 1: a class working on days 0 to 4 gets "1,2,3,4,5".
        for (int d = 0; d < kDaysPerWeek; ++d)
            if (c.WorkingDays.Contains(static_cast<TWeekDay>(d))) days << QString::number(d + 1);
        classes.push_back({name(c.Name), days.join(','), c.MinHoursPerDay, c.MaxHoursPerDay});
    }
    std::vector<TFixtureRow> subjects;
    for (const TSubjectInfo& subject : input.AllSubjects()) subjects.push_back({name(subject.Name)});
    std::vector<TFixtureRow> teachers;
    for (const TTeacherInfo& teacher : input.AllTeachers())
        teachers.push_back({name(teacher.Name), teacher.TargetHoursPerCycle});
    std::vector<TFixtureRow> loads;
    for (const TLoad& load : input.AllLoads()) {
        TTeacherInfo teacher;
        TSubjectInfo subject;
        TClassInfo cls;
        input.FindTeacher(load.TeacherID, teacher);
        input.FindSubject(load.SubjectID, subject);
        input.FindClass(load.ClassID, cls);
        // Loads are written by name, so the import has to match them to the rows of the other
        // three sheets, including renamed names.
        loads.push_back({name(teacher.Name), name(subject.Name), name(cls.Name), load.HoursPerCycle});
    }
    TWorkbookFixture fixture;
    fixture.Sheets = {{TextOf(192, 0), rows({{"Name", "Days", "Min h/day", "Max h/day"}}, classes)},
                      {TextOf(193, 0), rows({{"Name"}}, subjects)},
                      {TextOf(194, 0), rows({{"Name", "Target"}}, teachers)},
                      {TextOf(195, 0), rows({{"Teacher", "Subject", "Class", "Hours/cycle"}}, loads)}};
    return fixture;
}

}  // namespace korvane::test
