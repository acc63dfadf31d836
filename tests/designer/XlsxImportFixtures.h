#pragma once
// Workbooks in the import's fixed layout, written by hand for the import tests:
// the template's sample school (row 1 headers, data from row 2) and helpers to
// change single sheets.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "document/UnitTranslate.h"
#include "engine/UnitVyTableInput.h"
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

// A workbook whose sheets are all there but that holds no school, with the lines both
// imports give for it (in English, where either reads it by the template's layout).
struct TEmptySchoolWorkbook {
    const char* Name;
    TWorkbookFixture Workbook;
    QStringList Lines;
};

inline std::vector<TEmptySchoolWorkbook> EmptySchoolWorkbooks() {
    const QString nothing = QStringLiteral("Nothing was imported: the school is unchanged.");
    const QString noLoads = QStringLiteral("No rows were read for \"Loads\".");

    TWorkbookFixture headersOnly = SampleSchoolWorkbook();
    const std::vector<TFixtureRow> headers[] = {
        SampleClassesRows(), SampleSubjectsRows(), SampleTeachersRows(),
        SampleLoadsRows(),   SampleRoomsRows(),    SampleRoomReqsRows()};
    for (std::size_t i = 0; i < headersOnly.Sheets.size(); ++i)
        headersOnly.Sheets[i].Xml = SheetXml({headers[i].front()});

    TWorkbookFixture noLoadRows = SampleSchoolWorkbook();
    SheetNamed(noLoadRows, TextOf(195, 0)).Xml = SheetXml({SampleLoadsRows().front()});

    TWorkbookFixture unknownClasses = SampleSchoolWorkbook();
    std::vector<TFixtureRow> loads = SampleLoadsRows();
    QStringList unknownLines;
    for (std::size_t r = 1; r < loads.size(); ++r) {
        loads[r][2] = QStringLiteral("III");
        unknownLines << QStringLiteral("Yük (sətir %1): sinif \"III\" tapılmadı.").arg(r + 1);
    }
    SheetNamed(unknownClasses, TextOf(195, 0)).Xml = SheetXml(loads);

    return {{"four header-only sheets",
             headersOnly,
             {"No rows were read for \"Classes\".", "No rows were read for \"Subjects\".",
              "No rows were read for \"Teachers\".", noLoads, nothing}},
            {"a header-only loads sheet", noLoadRows, {noLoads, nothing}},
            {"loads naming no known class", unknownClasses, unknownLines << noLoads << nothing}};
}

// A name alike to another up to the cut is stored as the same name: the second is a
// repeat, and the row that names it is reported, not given to the first. The sample
// school with a name of kMaxNameLength characters and that name with one more added to
// a sheet of names, and a row naming each to a sheet that refers to them.
struct TLongNameCase {
    const char* Kind;
    int NamesSheet;  // caption row
    std::vector<TFixtureRow> NamesRows;
    int ReferringSheet;
    std::vector<TFixtureRow> ReferringRows;
    QString CutNameLine;
    QString RepeatLine;  // without its end, which the imports write differently
    int RepeatRow;
    QString CutReferenceLine;
    QString ReferenceLine;
    std::function<int(const TScheduleInput&)> Count;
    std::function<int(const TScheduleInput&)> References;

    TWorkbookFixture Workbook() const {
        TWorkbookFixture fixture = SampleSchoolWorkbook();
        SheetNamed(fixture, TextOf(NamesSheet, 0)).Xml = SheetXml(NamesRows);
        SheetNamed(fixture, TextOf(ReferringSheet, 0)).Xml = SheetXml(ReferringRows);
        return fixture;
    }
    // The fixed layout's repeat line names its row; the column mapping's does not.
    QStringList Lines(bool fixedLayout) const {
        const QString end =
            fixedLayout ? QStringLiteral(" (sətir %1).").arg(RepeatRow) : QStringLiteral(".");
        return {CutNameLine, RepeatLine + end, CutReferenceLine, ReferenceLine};
    }
};

inline std::vector<TLongNameCase> LongNameCases() {
    const QString first = QString(kMaxNameLength, u'K');
    const QString second = first + "x";
    auto with = [](std::vector<TFixtureRow> rows, std::initializer_list<TFixtureRow> more) {
        rows.insert(rows.end(), more);
        return rows;
    };
    auto cutLine = [](const char* sheet, int row) {
        return QStringLiteral("Sheet \"%1\", row %2: the name was cut to 255 characters.")
            .arg(QString::fromUtf8(sheet))
            .arg(row);
    };
    auto named = [&](const char* format) { return QString::fromUtf8(format).arg(first); };
    auto loads = [](const TScheduleInput& input) { return input.LoadCount(); };
    // A load given to the first class or subject would make a split of it with the
    // first's own; the teachers' loads are of 2 hours, where class I's Musiqi is of 1,
    // so that the counts alone tell.
    return {
        {"classes", 192, with(SampleClassesRows(), {{first}, {second}}), 195,
         with(SampleLoadsRows(), {{"M01", "Musiqi", first, 1}, {"M01", "Musiqi", second, 1}}),
         cutLine("Classes", 5), named("Sinif \"%1\" təkrarlanır"), 5, cutLine("Loads", 11),
         named("Yük (sətir 11): sinif \"%1\" tapılmadı."),
         [](const TScheduleInput& input) { return input.ClassCount(); }, loads},
        {"subjects", 193, with(SampleSubjectsRows(), {{first}, {second}}), 195,
         with(SampleLoadsRows(), {{"M01", first, "I", 1}, {"M01", second, "I", 1}}),
         cutLine("Subjects", 7), named("Fənn \"%1\" təkrarlanır"), 7, cutLine("Loads", 11),
         named("Yük (sətir 11): fənn \"%1\" tapılmadı."),
         [](const TScheduleInput& input) { return input.SubjectCount(); }, loads},
        {"teachers", 194, with(SampleTeachersRows(), {{first}, {second}}), 195,
         with(SampleLoadsRows(), {{first, "Musiqi", "I", 2}, {second, "Musiqi", "I", 2}}),
         cutLine("Teachers", 5), named("Müəllim \"%1\" təkrarlanır"), 5, cutLine("Loads", 11),
         named("Yük (sətir 11): müəllim \"%1\" tapılmadı."),
         [](const TScheduleInput& input) { return input.TeacherCount(); }, loads},
        {"rooms", 196, with(SampleRoomsRows(), {{first}, {second}}), 197,
         with(SampleRoomReqsRows(), {{"I", "Riyaziyyat", first}, {"II", "Riyaziyyat", second}}),
         cutLine("Rooms", 4), named("Otaq \"%1\" təkrarlanır"), 4,
         cutLine("Room requirements", 5), named("Otaq tələbi (sətir 5): otaq \"%1\" tapılmadı."),
         // The class rooms that AddClass makes are no rooms of the sheet.
         [](const TScheduleInput& input) { return input.RoomCount() - input.ClassCount(); },
         [](const TScheduleInput& input) {
             return static_cast<int>(input.RoomRequirements().size());
         }},
    };
}

}  // namespace korvane::test
