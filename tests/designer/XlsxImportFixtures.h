#pragma once
// Workbooks in the import's fixed layout, written by hand for the import tests:
// the template's sample school (row 1 headers, data from row 2) and helpers to
// change single sheets.

#include <QString>
#include <vector>

#include "document/UnitTranslate.h"
#include "tests/platform/WorkbookFixture.h"

namespace korvane::test {

inline std::vector<TFixtureRow> SampleClassesRows() {
    return {{"Name", "Days", "Min h/day", "Max h/day"},
            {"I", "1,2,3,4,5", 2, 4},
            {"II", "1,2,3,4,5", 2, 4}};
}

inline std::vector<TFixtureRow> SampleSubjectsRows() {
    return {{"Name"}, {"Azərbaycan dili"}, {"Riyaziyyat"}, {"Fiziki tərbiyə"}, {"Musiqi"}};
}

inline std::vector<TFixtureRow> SampleTeachersRows() {
    return {{"Name", "Target"}, {"M01", 13}, {"M02", 13}};
}

inline std::vector<TFixtureRow> SampleLoadsRows() {
    std::vector<TFixtureRow> rows{{"Teacher", "Subject", "Class", "Hours/cycle"}};
    const char* subjects[] = {"Azərbaycan dili", "Riyaziyyat", "Fiziki tərbiyə", "Musiqi"};
    const int hours[] = {5, 5, 2, 1};
    for (const char* teacher : {"M01", "M02"}) {
        for (int s = 0; s < 4; ++s)
            rows.push_back(
                {teacher, subjects[s], QString(teacher) == "M01" ? "I" : "II", hours[s]});
    }
    return rows;
}

inline std::vector<TFixtureRow> SampleRoomsRows() {
    return {{"Name"}, {"Musiqi kabineti"}};
}

inline std::vector<TFixtureRow> SampleRoomReqsRows() {
    return {{"Class", "Subject", "Rooms"},
            {"I", "Musiqi", "Musiqi kabineti"},
            {"II", "Musiqi", "Musiqi kabineti"}};
}

// The six sheets in the template's order, named in the given language.
inline TWorkbookFixture SampleSchoolWorkbook(int language = 0) {
    TWorkbookFixture fixture;
    fixture.Sheets = {{TextOf(192, language), SheetXml(SampleClassesRows())},
                      {TextOf(193, language), SheetXml(SampleSubjectsRows())},
                      {TextOf(194, language), SheetXml(SampleTeachersRows())},
                      {TextOf(195, language), SheetXml(SampleLoadsRows())},
                      {TextOf(196, language), SheetXml(SampleRoomsRows())},
                      {TextOf(197, language), SheetXml(SampleRoomReqsRows())}};
    return fixture;
}

// The sheet of that name (it must be there).
inline TFixtureSheet& SheetNamed(TWorkbookFixture& fixture, const QString& name) {
    for (TFixtureSheet& sheet : fixture.Sheets) {
        if (sheet.Name == name) return sheet;
    }
    throw std::runtime_error("SheetNamed: no such sheet");
}

inline void RemoveSheet(TWorkbookFixture& fixture, const QString& name) {
    std::erase_if(fixture.Sheets, [&](const TFixtureSheet& s) { return s.Name == name; });
}

}  // namespace korvane::test
