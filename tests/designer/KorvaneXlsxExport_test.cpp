#include "designer/KorvaneXlsxExport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "document/KorvaneAtomCard.h"
#include "document/UnitTranslate.h"
#include "tests/designer/ExportSchool.h"
#include "tests/platform/XlsxParts.h"

namespace korvane {
namespace {

using test::MakeExportSchool;

const QString kCrLf = QStringLiteral("\r\n");

// ---------------------------------------------------------------- names

TEST(XlsxExportNames, SanitizeSheetNameGivesNamesTheFormatTakes) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // a surrogate pair
    const struct {
        QString text, expected;
    } cases[] = {
        {"A/B:C", "A_B_C"},
        {R"( x[1]*?\ )", "x_1____"},
        {"", "Sheet"},
        {"   ", "Sheet"},
        {"tab\there", "tab_here"},
        {QString(40, u'a'), QString(31, u'a')},
        {QString(30, u'a') + emoji, QString(30, u'a')},
        {QString(29, u'a') + emoji, QString(29, u'a') + emoji},
        {"'quoted'", "_quoted_"},
        {"'", "_"},
        {"it's", "it's"},
        {"History", "History_"},
        {"hISTORY", "hISTORY_"},
        {"History 2", "History 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeSheetName(c.text), c.expected) << c.text.toStdString();
}

TEST(XlsxExportNames, SanitizeFileNameReplacesWhatFileSystemsRefuse) {
    const struct {
        QString text, expected;
    } cases[] = {
        {"Teacher A/B:C", "Teacher A_B_C"},
        {R"( <a>|"b"\*? )", "_a___b____"},
        {"", "Sheet"},
        {QString(90, u'f'), QString(80, u'f')},
        {QString("a") + QChar(0) + "b", "a_b"},
        {"5a", "5a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SanitizeFileName(c.text), c.expected) << c.text.toStdString();
}

TEST(XlsxExportNames, UniqueSheetNameNumbersNamesEqualWithoutRegardToCase) {
    TWorkbook book;
    book.AddSheet(QStringLiteral("5A"));
    EXPECT_EQ(UniqueSheetName(book, QStringLiteral("5a")), QStringLiteral("5a (2)"));
    book.AddSheet(QStringLiteral("5A (2)"));
    EXPECT_EQ(UniqueSheetName(book, QStringLiteral("5a")), QStringLiteral("5a (3)"));
    EXPECT_EQ(UniqueSheetName(book, QStringLiteral("5/B")), QStringLiteral("5_B"));
}

TEST(XlsxExportNames, UniqueSheetNameShortensAFullBaseForItsSuffix) {
    const QString full(31, u'x');
    TWorkbook book;
    QStringList names;
    for (int i = 0; i < 12; ++i) names << book.AddSheet(UniqueSheetName(book, full)).Name();
    EXPECT_EQ(names[0], full);
    EXPECT_EQ(names[1], QString(27, u'x') + " (2)");
    EXPECT_EQ(names[9], QString(26, u'x') + " (10)");
    for (const QString& name : names) {
        EXPECT_LE(name.size(), 31);
        EXPECT_EQ(book.IndexOfSheet(name), names.indexOf(name) + 1)
            << "twice: " << name.toStdString();
    }
}

// ---------------------------------------------------------------- helpers

TEST(XlsxExportHelpers, LessonStartTimeCountsTenMinutesForAMissingBreak) {
    TKorvane_Project project(psNew, {});
    project.SetBreakDurations({5});
    const struct {
        int start, lesson;
        const char* expected;
    } cases[] = {
        {480, 0, "08:00"}, {480, 1, "08:50"},  {480, 2, "09:45"},
        {480, 3, "10:40"}, {1400, 2, "01:05"}, {0, 0, "00:00"},
    };
    for (const auto& c : cases) {
        project.SetStartTimeMinutes(c.start);
        EXPECT_EQ(LessonStartTimeText(project, c.lesson), QString(c.expected))
            << "start " << c.start << ", lesson " << c.lesson;
    }
}

TEST(XlsxExportHelpers, SortsByCodeUnitsWithOnlyAsciiLettersFolded) {
    TKorvane_Project project(psNew, {});
    for (const char* name : {"b1", "9A", "10A", "B1", "ä", "Ä", "ab", "a"})
        project.Input().AddClass(name, DefaultWorkingDays(), 1, 6);
    project.Input().AddTeacher("zed");
    project.Input().AddTeacher("Amy");
    auto names = [](const auto& items) {
        QStringList list;
        for (const auto& item : items) list << QString::fromStdString(item.Name);
        return list;
    };
    project.SetScheduleSortBy(gsByName);
    EXPECT_EQ(names(SortedClasses(project)),
              QStringList({"10A", "9A", "a", "ab", "b1", "B1", "Ä", "ä"}));
    EXPECT_EQ(names(SortedTeachers(project)), QStringList({"Amy", "zed"}));
    project.SetScheduleSortBy(gsByID);
    EXPECT_EQ(names(SortedClasses(project)),
              QStringList({"b1", "9A", "10A", "B1", "ä", "Ä", "ab", "a"}));
    EXPECT_EQ(names(SortedTeachers(project)), QStringList({"zed", "Amy"}));
}

TEST(XlsxExportHelpers, CountBusySlotsCountsDistinctCellsOfOneWeek) {
    const auto project = MakeExportSchool();
    const TScheduleResult& result = *project->Result();
    const struct {
        TGridPerspective perspective;
        std::int32_t entity, sheetWeek, countedWeek, expected;
    } cases[] = {
        {gpClass, 1, 0, 0, 2},    // 5A: Mon 0, Tue 2
        {gpClass, 1, 1, 1, 1},    // 5A in the second week: Mon 1
        {gpClass, 1, 1, 0, 0},    // a week-1 sheet holds nothing of week 0
        {gpTeacher, 1, 0, 0, 3},  // Aliyev: Mon 0, Mon 3, Wed 4
        {gpTeacher, 2, 0, 0, 3},  // A/B:C: Tue 2, Wed 4, Thu 1
    };
    for (const auto& c : cases) {
        TKorvane_GridSheet sheet;
        sheet.RebuildFromResult(project->Input(), &result.Schedule(), result.Atoms(), c.sheetWeek,
                                c.perspective, {c.entity}, gsByID, 0);
        EXPECT_EQ(CountBusySlots(sheet, c.countedWeek), c.expected)
            << "entity " << c.entity << " perspective " << int(c.perspective);
    }
    TKorvane_GridSheet doubled;  // two lessons in one cell count once
    for (int i = 0; i < 2; ++i) {
        auto card = std::make_unique<TKorvane_AtomCard>();
        card->SetSlot(TSlotKey::Make(0, wdFriday, 2));
        doubled.AddCard(std::move(card));
    }
    EXPECT_EQ(CountBusySlots(doubled, 0), 1);
}

TEST(XlsxExportHelpers, CardTextHasSubjectSecondLineAndRoom) {
    const auto project = MakeExportSchool();
    const struct {
        QString subject;
        QStringList teachers;
        QString room;
        std::int32_t classID;
        bool showClass;
        QString expected;
    } cases[] = {
        {"Art", {"A/B:C", "Aliyev"}, "Lab", 1, false, "Art\r\nA/B:C, Aliyev\r\nLab"},
        {"Art", {}, "Lab", 1, false, "Art\r\nLab"},
        {"Art", {"A/B:C"}, "", 1, true, "Art\r\n5A"},
        {"Art", {}, "Lab", 99, true, "Art\r\n\r\nLab"},  // unknown class: empty line
        {"Art", {}, "", 99, true, "Art"},
        {" Art ", {}, " ", 1, false, "Art"},
    };
    for (const auto& c : cases) {
        TKorvane_AtomCard card;
        card.SetSubjectText(c.subject);
        card.SetTeacherTexts(c.teachers);
        card.SetRoomText(c.room);
        card.SetClassID(c.classID);
        EXPECT_EQ(CardCellText(*project, card, c.showClass), c.expected)
            << c.expected.toStdString();
    }
}

TEST(XlsxExportHelpers, HeaderShowsTheProjectNameWithinTheFormatsLimit) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        QString name, left;
    } cases[] = {
        {"", "Korvane"},
        {"R&D", "R&&D"},
        {QString(300, u'&'), QString(248, u'&')},  // never half an escaped pair
        {QString(248, u'n') + emoji, QString(248, u'n')},
        {QString(247, u'n') + emoji, QString(247, u'n') + emoji},
    };
    for (const auto& c : cases) {
        TKorvane_Project project(psNew, c.name);
        TWorksheet sheet(QStringLiteral("S"));
        ApplySheetPrintSetup(sheet, project);
        EXPECT_EQ(sheet.PrintSetup().HeaderLeft, c.left) << c.name.size();
        EXPECT_EQ(sheet.PrintSetup().HeaderText(), "&L" + c.left + "&C&A");
        EXPECT_EQ(sheet.PrintSetup().FooterText(), QStringLiteral("&C&P / &N"));
    }
    TKorvane_Project project(psNew, QString(300, u'&'));
    TWorkbook book;
    ApplySheetPrintSetup(book.Sheet(0), project);
    QTemporaryDir dir;
    EXPECT_NO_THROW(book.SaveToFile(dir.filePath("long.xlsx")));
}

// ---------------------------------------------------------------- sheets

QString TextAt(const TWorksheet& sheet, int row, int column) {
    const TWorkbookCell* cell = sheet.FindCell(row, column);
    return cell ? cell->Text() : QStringLiteral("<none>");
}

// Every text of a column from the given row on.
QStringList ColumnTexts(const TWorksheet& sheet, int column, int fromRow) {
    QStringList texts;
    for (const auto& [pos, cell] : sheet.Cells())
        if (pos.Column == column && pos.Row >= fromRow && !cell.Text().isEmpty())
            texts << cell.Text();
    return texts;
}

// A one-week school: the sheets without week bands.
TEST(XlsxExportSheets, ShiftFilterKeepsTheShiftsClassesHoursAndLessons) {
    auto project = MakeExportSchool(true, 1);
    project->SetShiftFilter(2);
    TWorkbook book;
    WriteAllSchedulesSheet(book, *project);
    WriteMasterScheduleSheet(book, *project);
    ASSERT_EQ(book.SheetCount(), 3);

    const TWorksheet& all = book.Sheet(1);
    EXPECT_EQ(TextAt(all, 2, 2), QStringLiteral("7B"));
    EXPECT_EQ(all.FindCell(2, 3), nullptr);
    EXPECT_EQ(all.MergedCells().front(), (TCellRange{0, 0, 0, 2}));
    EXPECT_EQ(TextAt(all, 3, 1), "4" + kCrLf + LessonStartTimeText(*project, 3));
    EXPECT_EQ(TextAt(all, 5, 1), "6" + kCrLf + LessonStartTimeText(*project, 5));
    EXPECT_EQ(TextAt(all, 6, 0), DayShortName(wdTuesday));  // three rows a day
    EXPECT_EQ(TextAt(all, 3, 2), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(TextAt(all, 10, 2), "Art" + kCrLf + "A/B:C, Aliyev");
    // The Thursday lesson at hour 1 lies outside shift 2.
    EXPECT_EQ(ColumnTexts(all, 2, 3).size(), 2);
    EXPECT_EQ(all.RowHeight(17), 60);
    EXPECT_EQ(all.RowHeight(18), -1);

    const TWorksheet& master = book.Sheet(2);
    EXPECT_EQ(master.Name(), QStringLiteral("Master"));
    EXPECT_EQ(TextAt(master, 2, 0), TextOf(42) + " 7B (2 " + TextOf(43) + ")");
    EXPECT_EQ(TextAt(master, 4, 0), "4" + kCrLf + LessonStartTimeText(*project, 3));
    EXPECT_EQ(TextAt(master, 3, 4), DayShortName(wdThursday));
    EXPECT_EQ(master.FindCell(3, 5), nullptr);            // 7B works Monday to Thursday
    EXPECT_EQ(ColumnTexts(master, 0, 7), QStringList());  // one class only
}

TEST(XlsxExportSheets, ClassSheetsKeepTheirOwnShiftUnderAShiftFilter) {
    auto project = MakeExportSchool(true, 1);
    project->SetShiftFilter(2);
    TWorkbook book;
    WriteEntityScheduleSheet(book, *project, "5A", "Class 5A", gpClass, 1, DefaultWorkingDays(), 1);
    const TWorksheet& sheet = book.Sheet(1);
    EXPECT_EQ(TextAt(sheet, 0, 0),
              QString::fromUtf8("R&D School – Class 5A (2 ") + TextOf(43) + ")");
    EXPECT_EQ(TextAt(sheet, 3, 0), "1" + kCrLf + "08:00");
    EXPECT_EQ(TextAt(sheet, 3, 1), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(TextAt(sheet, 5, 2), "Art" + kCrLf + "A/B:C" + kCrLf + "Lab");
    EXPECT_EQ(sheet.FindCell(6, 0), nullptr);  // three hours
    EXPECT_EQ(sheet.FrozenLastRow(), 2);
}

const QString kDot = QString::fromUtf8(" \u00B7 ");

QString WeekBand(int week) {
    return TextOf(102) + " " + QString::number(week);
}

TEST(XlsxExportSheets, EveryWeekOfTheCycleFollowsUnderItsBand) {
    const auto project = MakeExportSchool();
    TWorkbook book;
    WriteAllSchedulesSheet(book, *project);
    WriteMasterScheduleSheet(book, *project);
    WriteEntityScheduleSheet(book, *project, "5A", "Class 5A", gpClass, 1, DefaultWorkingDays(), 1);
    ASSERT_EQ(book.SheetCount(), 4);

    // Each week: its band, then five days of six hours, a day a page, each page
    // under the band of its week.
    const TWorksheet& all = book.Sheet(1);
    EXPECT_EQ(TextAt(all, 3, 0), WeekBand(1));
    EXPECT_EQ(TextAt(all, 4, 2), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(TextAt(all, 10, 0), WeekBand(1));
    EXPECT_EQ(TextAt(all, 11, 0), DayShortName(wdTuesday));
    EXPECT_EQ(TextAt(all, 38, 0), WeekBand(2));
    EXPECT_EQ(TextAt(all, 39, 0), DayShortName(wdMonday));
    EXPECT_EQ(TextAt(all, 40, 2), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(all.RowHeight(72), 60);
    EXPECT_EQ(all.RowHeight(73), -1);
    EXPECT_NE(std::find(all.MergedCells().begin(), all.MergedCells().end(),
                        TCellRange{38, 0, 38, 3}),
              all.MergedCells().end());
    EXPECT_EQ(all.RowBreaks(), (std::vector<std::int32_t>{10, 17, 24, 31, 38, 45, 52, 59, 66}));

    const TWorksheet& master = book.Sheet(2);
    EXPECT_EQ(TextAt(master, 2, 0), TextOf(42) + " 5A (3 " + TextOf(43) + ")");
    EXPECT_EQ(TextAt(master, 3, 0), WeekBand(1));
    EXPECT_EQ(TextAt(master, 8, 0), WeekBand(2));
    EXPECT_EQ(TextAt(master, 11, 1), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(master.RowHeight(13), 14);  // the spacer before 7B
    EXPECT_EQ(TextAt(master, 14, 0), TextOf(42) + " 7B (2 " + TextOf(43) + ")");

    const TWorksheet& sheet = book.Sheet(3);
    EXPECT_EQ(TextAt(sheet, 0, 0),
              QString::fromUtf8("R&D School – Class 5A (3 ") + TextOf(43) + ")");
    EXPECT_EQ(TextAt(sheet, 2, 0), WeekBand(1));
    EXPECT_EQ(TextAt(sheet, 3, 1), DayShortName(wdMonday));
    EXPECT_EQ(TextAt(sheet, 4, 1), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(TextAt(sheet, 7, 0), WeekBand(2));
    EXPECT_EQ(TextAt(sheet, 10, 1), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(sheet.RowHeight(7), 28);
    EXPECT_EQ(sheet.RowHeight(11), 60);
    EXPECT_EQ(sheet.RowHeight(12), -1);
    EXPECT_EQ(sheet.MergedCells(), (std::vector<TCellRange>{
                                       {0, 0, 0, 5}, {2, 0, 2, 5}, {7, 0, 7, 5}}));
    EXPECT_EQ(sheet.FrozenLastRow(), 1);
    EXPECT_EQ(sheet.FrozenLastColumn(), 0);
}

// A page holds about 695 of the sheet's pixels: a class of two weeks (508) after
// the first (44 + 508 + 14) starts the next page; two classes of one week fit on one.
TEST(XlsxExportSheets, AMasterClassThatWouldNotFitOnItsPageStartsTheNext) {
    for (const auto& [weeks, breaks] :
         {std::pair{2, std::vector<std::int32_t>{14}}, std::pair{1, std::vector<std::int32_t>{}}}) {
        const auto project = MakeExportSchool(true, weeks);
        TWorkbook book;
        WriteMasterScheduleSheet(book, *project);
        const TWorksheet& master = book.Sheet(1);
        EXPECT_EQ(master.RowBreaks(), breaks) << weeks << " weeks";
        if (!breaks.empty()) {
            EXPECT_EQ(TextAt(master, breaks[0], 0), TextOf(42) + " 7B (2 " + TextOf(43) + ")");
        }
    }
}

// Seven lessons a day: a class of two weeks (988 pixels) is taller than a page, so
// it is cut at its second week's band, which then names the class; the first part
// stays with the sheet's title. With one week each class (484) starts a page of
// its own as before, with no band.
TEST(XlsxExportSheets, AMasterClassTallerThanAPageIsCutAtItsWeekBands) {
    const QString dash = QString::fromUtf8(" \u2014 ");
    const auto twoWeeks = test::MakeTallExportSchool(2);
    TWorkbook book;
    WriteMasterScheduleSheet(book, *twoWeeks);
    const TWorksheet& master = book.Sheet(1);
    EXPECT_EQ(master.RowBreaks(), (std::vector<std::int32_t>{12, 22, 32, 42, 52}));
    for (int c = 0; c < 3; ++c) {
        const int top = 2 + c * 20;
        EXPECT_EQ(TextAt(master, top, 0),
                  TextOf(42) + " " + test::kTallClasses[c] + " (4 " + TextOf(43) + ")");
        EXPECT_EQ(TextAt(master, top + 1, 0), WeekBand(1));
        EXPECT_EQ(TextAt(master, top + 10, 0), test::kTallClasses[c] + dash + WeekBand(2));
        EXPECT_EQ(TextAt(master, top + 12, 0), "1" + kCrLf + "08:00");
    }

    const auto oneWeek = test::MakeTallExportSchool(1);
    TWorkbook single;
    WriteMasterScheduleSheet(single, *oneWeek);
    const TWorksheet& plain = single.Sheet(1);
    EXPECT_EQ(plain.RowBreaks(), (std::vector<std::int32_t>{12, 22}));
    EXPECT_EQ(TextAt(plain, 12, 0), TextOf(42) + " 6b (2 " + TextOf(43) + ")");
    EXPECT_EQ(TextAt(plain, 13, 0), QString());
    EXPECT_EQ(TextAt(plain, 14, 0), "1" + kCrLf + "08:00");
}

// What the printed pages of a sheet say: for each page (from row 0 or a break)
// whether its hours all follow a name (a class's title, a band naming a class or
// teacher, or with titleNames the sheet's own title), with several weeks a week,
// and a day header, at least two hour rows under each header; "" when they do and
// every page holds hours, else the first fault.
std::string PageFaults(const TWorksheet& sheet, int weeks, bool titleNames) {
    const QRegularExpression hour("^\\d+\r\n\\d\\d:\\d\\d$");
    const QString dashWeek = QString::fromUtf8(" \u2014 ") + TextOf(102) + " ";
    std::vector<std::int32_t> starts{0};
    starts.insert(starts.end(), sheet.RowBreaks().begin(), sheet.RowBreaks().end());
    const std::int32_t lastRow = sheet.Cells().rbegin()->first.Row;
    for (std::size_t p = 0; p < starts.size(); ++p) {
        const std::string page = "page " + std::to_string(p + 1) + ": ";
        const std::int32_t end = p + 1 < starts.size() ? starts[p + 1] : lastRow + 1;
        bool named = p == 0 && titleNames;
        bool week = weeks == 1;
        bool days = false;
        int run = 0;
        int hours = 0;
        for (std::int32_t row = starts[p]; row <= end; ++row) {
            const QString text = row < end ? TextAt(sheet, row, 0) : QString();
            if (hour.match(text).hasMatch()) {
                if (!named || !week || !days) return page + "hours of no owner, week or days";
                ++run;
                ++hours;
                continue;
            }
            if (run == 1) return page + "one hour row alone under its day header";
            run = 0;
            if (text.contains(dashWeek)) {
                named = week = true;
                days = false;
            } else if (text.startsWith(TextOf(42) + " ") || text.startsWith(TextOf(40) + " ")) {
                named = true;  // a class's title, or the band naming one of one week
                week = weeks == 1;
                days = false;
            } else if (text.startsWith(TextOf(102) + " ")) {
                if (!named) return page + "a week band without its owner";
                week = true;
                days = false;
            } else if (row < end && TextAt(sheet, row, 1) == DayShortName(wdMonday)) {
                days = true;
            }
        }
        if (hours == 0) return page + "no hours";
    }
    return "";
}

// A class of 12 or 16 lessons a week is taller than a page: it is cut before an
// hour, and the page it goes on to begins with a band naming it and its week above
// the day header. A class of 10 lessons does not fit beside the sheet's title,
// which it does not leave alone on the first page.
TEST(XlsxExportSheets, AWeekTallerThanAPageGoesOnUnderItsClassAndWeek) {
    const struct {
        std::int32_t Weeks;
        std::int32_t Hours;
    } cases[] = {{2, 7}, {2, 12}, {2, 16}, {1, 10}, {1, 12}, {1, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Weeks) + " weeks of " + std::to_string(c.Hours));
        TWorkbook book;
        WriteMasterScheduleSheet(book, *test::MakeTallExportSchool(c.Weeks, c.Hours));
        const TWorksheet& master = book.Sheet(1);
        ASSERT_FALSE(master.RowBreaks().empty());
        EXPECT_EQ(PageFaults(master, c.Weeks, false), "");
        const std::int32_t cut = master.RowBreaks().front();
        EXPECT_EQ(TextAt(master, 2, 0), TextOf(42) + " 5a (" + QString::number(2 * c.Weeks) + " " +
                                            TextOf(43) + ")");
        if (c.Weeks == 2 && c.Hours == 7) continue;  // cut at its week band
        // The first class goes on to the second page within its first week.
        EXPECT_EQ(TextAt(master, cut, 0),
                  c.Weeks > 1 ? QString::fromUtf8("5a \u2014 ") + WeekBand(1) : TextOf(42) + " 5a");
        EXPECT_EQ(master.RowHeight(cut), 28);
        EXPECT_EQ(TextAt(master, cut + 1, 1), DayShortName(wdMonday));
        EXPECT_EQ(TextAt(master, cut + 2, 0).section(kCrLf, 0, 0).toInt(),
                  TextAt(master, cut - 1, 0).section(kCrLf, 0, 0).toInt() + 1);
    }
}

// A class's or teacher's own sheet taller than a page is cut as the master sheet
// is, under the sheet's title: every page it goes on to begins with a band naming
// it (and its week) over the day header, and no page holds one hour row alone. A
// week of 10 lessons fits one page and is not cut.
TEST(XlsxExportSheets, AClassOrTeacherTallerThanAPageGoesOnUnderItsNameWeekAndDays) {
    const QString dash = QString::fromUtf8(" \u2014 ");
    const struct {
        std::int32_t Weeks;
        std::int32_t Hours;
        TGridPerspective Perspective;
        std::vector<std::int32_t> Breaks;
        QString FirstBand;  // the band that begins the second page
    } cases[] = {
        {2, 12, gpClass, {13, 26}, TextOf(42) + " 5a" + dash + WeekBand(1)},
        {2, 16, gpTeacher, {13, 26, 38}, TextOf(40) + " Aliyev" + dash + WeekBand(1)},
        {2, 7, gpClass, {11}, TextOf(42) + " 5a" + dash + WeekBand(2)},
        {1, 11, gpTeacher, {12}, TextOf(40) + " Aliyev"},
        {1, 10, gpClass, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Weeks) + " weeks of " + std::to_string(c.Hours));
        const auto project = test::MakeTallExportSchool(c.Weeks, c.Hours);
        const QString label =
            c.Perspective == gpClass ? TextOf(42) + " 5a" : TextOf(40) + " Aliyev";
        TWorkbook book;
        WriteEntityScheduleSheet(book, *project, "S", label, c.Perspective, 1, DefaultWorkingDays(),
                                 0);
        const TWorksheet& sheet = book.Sheet(1);
        EXPECT_EQ(sheet.RowBreaks(), c.Breaks);
        EXPECT_EQ(PageFaults(sheet, c.Weeks, true), "");
        if (c.Breaks.empty()) continue;
        const std::int32_t cut = c.Breaks.front();
        EXPECT_EQ(TextAt(sheet, cut, 0), c.FirstBand);
        EXPECT_NE(std::find(sheet.MergedCells().begin(), sheet.MergedCells().end(),
                            TCellRange{cut, 0, cut, 5}),
                  sheet.MergedCells().end());
        EXPECT_EQ(TextAt(sheet, cut + 1, 5), DayShortName(wdFriday));
    }
}

// ---------------------------------------------------------------- printed pages

// An A4 landscape page of five day columns holds 695 of the sheet's pixels; the
// sheet's title with its gap takes 44 of the first. Rows are 36 (title), 28 (band,
// day header), 60 (hour) and 14 (spacer) high.
constexpr double kA4Page = 695.6;
constexpr double kSheetTitle = 44;

double RowHeight(TPrintRowKind kind) {
    switch (kind) {
        case TPrintRowKind::Title:
            return 36;
        case TPrintRowKind::Hour:
            return 60;
        case TPrintRowKind::Spacer:
            return 14;
        default:
            return 28;
    }
}

// The rows page by page: "T" title, "W2" week band, "N2" naming band (of week 2),
// "D" day header, "1-9" hours 1 to 9, "S" spacer; " | " between pages.
std::string PagesText(const std::vector<TPrintRow>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TPrintRow& row = rows[i];
        if (i > 0) text += row.StartsPage ? " | " : " ";
        const std::string week = std::to_string(row.Week + 1);
        switch (row.Kind) {
            case TPrintRowKind::Title:
                text += "T";
                break;
            case TPrintRowKind::WeekBand:
                text += "W" + week;
                break;
            case TPrintRowKind::NamingBand:
                text += "N" + week;
                break;
            case TPrintRowKind::DayHeader:
                text += "D";
                break;
            case TPrintRowKind::Spacer:
                text += "S";
                break;
            case TPrintRowKind::Hour: {
                std::size_t last = i;
                while (last + 1 < rows.size() && rows[last + 1].Kind == TPrintRowKind::Hour &&
                       !rows[last + 1].StartsPage)
                    ++last;
                text += std::to_string(row.Hour + 1);
                if (last > i) text += "-" + std::to_string(rows[last].Hour + 1);
                i = last;
                break;
            }
        }
    }
    return text;
}

TEST(XlsxExportPages, RowsGoOnThePagesThatNameWhoseTheyAre) {
    const TPrintBlock classOf3x2{true, {3, 3}};
    const TPrintBlock classOf10{true, {10}};
    const struct {
        const char* what;
        std::vector<TPrintBlock> blocks;
        std::string pages;
    } cases[] = {
        {"two classes that fit one page", {{true, {3}}, {true, {3}}}, "T D 1-3 S T D 1-3"},
        {"a class starts the page it fits whole",
         {classOf3x2, classOf3x2},
         "T W1 D 1-3 W2 D 1-3 S | T W1 D 1-3 W2 D 1-3"},
        {"a class taller than a page is cut before a week",
         {{true, {7, 7}}},
         "T W1 D 1-7 | N2 D 1-7"},
        // The first class does not fit beside the sheet's title; its last two hours
        // go on together rather than the last alone.
        {"two hours go on, not one",
         {classOf10, classOf10, classOf10},
         "T D 1-8 | N1 D 9-10 S | T D 1-10 S | T D 1-10"},
        {"a week that leaves no room for two hours starts the next page",
         {{true, {7}}, {true, {16}}},
         "T D 1-7 S | T D 1-10 | N1 D 11-16"},
        {"a class sheet of 12 lessons",
         {{false, {12, 12}}},
         "W1 D 1-9 | N1 D 10-12 N2 D 1-6 | N2 D 7-12"},
        {"a teacher sheet of 16 lessons",
         {{false, {16, 16}}},
         "W1 D 1-9 | N1 D 10-16 N2 D 1-2 | N2 D 3-12 | N2 D 13-16"},
        {"one week of 11 lessons", {{false, {11}}}, "D 1-9 | N1 D 10-11"},
        {"a sheet that fits its page is not cut", {{false, {10}}}, "D 1-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PagesText(LayOutPrintedRows(c.blocks, kA4Page, kSheetTitle)), c.pages) << c.what;
}

// What a laid-out sheet must hold, whatever its blocks: every hour of every week
// once and in order; pages no taller than a page; on every page, hours under a day
// header of their week, which follows a name (the block's title, a band naming it,
// or the sheet's title above the only block of a sheet) and a band of its week; at
// least two hour rows under each header; no page ending in a heading, and none
// holding the sheet's title alone. "" when it does, else the first fault.
std::string LayoutFaults(const std::vector<TPrintBlock>& blocks, const std::vector<TPrintRow>& rows,
                         double pageHeight) {
    std::vector<TPrintRow> wanted;
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::size_t w = 0; w < blocks[b].WeekHours.size(); ++w)
            for (std::int32_t i = 0; i < blocks[b].WeekHours[w]; ++i)
                wanted.push_back({TPrintRowKind::Hour, std::int32_t(b), std::int32_t(w), i});
    std::vector<TPrintRow> hours;
    double used = kSheetTitle;
    int page = 1;
    int named = blocks.front().Titled ? -1 : 0;  // the block the page has named
    int week = -1;
    int days = -1;  // the block and week of the latest day header, as b * 100 + w
    int run = 0;
    for (std::size_t i = 0; i <= rows.size(); ++i) {
        const bool pageEnds = i == rows.size() || rows[i].StartsPage;
        if (run == 1 && (pageEnds || rows[i].Kind != TPrintRowKind::Hour))
            return "page " + std::to_string(page) + ": one hour row alone";
        if (pageEnds && i > 0 && rows[i - 1].Kind != TPrintRowKind::Hour &&
            rows[i - 1].Kind != TPrintRowKind::Spacer)
            return "page " + std::to_string(page) + " ends in a heading";
        if (pageEnds && page == 1 && hours.empty()) return "the sheet's title alone";
        if (i == rows.size()) break;
        const TPrintRow& row = rows[i];
        if (row.StartsPage) {
            ++page;
            used = 0;
            named = week = days = -1;
        }
        used += RowHeight(row.Kind);
        if (used > pageHeight) return "page " + std::to_string(page) + " is too tall";
        const auto weeks = blocks[std::size_t(row.Block)].WeekHours.size();
        const std::string where =
            "page " + std::to_string(page) + ", block " + std::to_string(row.Block) + ": ";
        switch (row.Kind) {
            case TPrintRowKind::Title:
                named = row.Block;
                break;
            case TPrintRowKind::NamingBand:
                named = row.Block;
                week = row.Week;
                break;
            case TPrintRowKind::WeekBand:
                if (named != row.Block) return where + "a week band of no name";
                week = row.Week;
                break;
            case TPrintRowKind::DayHeader:
                if (named != row.Block) return where + "a day header of no name";
                if (weeks > 1 && week != row.Week) return where + "a day header of no week";
                days = row.Block * 100 + row.Week;
                break;
            case TPrintRowKind::Hour:
                if (days != row.Block * 100 + row.Week) return where + "hours under no day header";
                hours.push_back({TPrintRowKind::Hour, row.Block, row.Week, row.Hour});
                break;
            case TPrintRowKind::Spacer:
                days = -1;
                break;
        }
        run = row.Kind == TPrintRowKind::Hour ? run + 1 : 0;
    }
    return hours == wanted ? "" : "hours missing, repeated or out of order";
}

TEST(XlsxExportPages, EveryLayoutNamesItsHoursAndLeavesNoHourAlone) {
    for (const double pageHeight : {kA4Page, 1000.0})
        for (const bool titled : {true, false})
            for (const std::size_t blockCount : {std::size_t(1), std::size_t(3)})
                for (std::int32_t weeks = 1; weeks <= 3; ++weeks)
                    for (std::int32_t hours = 2; hours <= 20; ++hours) {
                        if (!titled && blockCount > 1) continue;  // a sheet of its own
                        // Blocks of different heights, so that each begins at another
                        // height of its page.
                        std::vector<TPrintBlock> blocks;
                        for (std::size_t b = 0; b < blockCount; ++b)
                            blocks.push_back(
                                {titled, std::vector<std::int32_t>(std::size_t(weeks),
                                                                   hours + std::int32_t(b) * 3)});
                        const auto rows = LayOutPrintedRows(blocks, pageHeight, kSheetTitle);
                        EXPECT_EQ(LayoutFaults(blocks, rows, pageHeight), "")
                            << pageHeight << " high, " << blockCount << " blocks of " << weeks
                            << " weeks of " << hours << (titled ? ", titled: " : ": ")
                            << PagesText(rows);
                    }
}

// ---------------------------------------------------------------- the all-schedules pages

// The all-schedules sheet's title, gap and class names take 72 pixels of the first
// page; the class names, repeated, 28 of every later one.
constexpr double kOverviewHeading = 72;
constexpr double kClassNames = 28;

// The rows page by page: "W2" the band of week 2, "d1:1-6" hours 1 to 6 of the
// second day; " | " between pages.
std::string OverviewPagesText(const std::vector<TOverviewRow>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TOverviewRow& row = rows[i];
        if (i > 0) text += row.StartsPage ? " | " : " ";
        if (row.Band) {
            text += "W" + std::to_string(row.Week + 1);
            continue;
        }
        std::size_t last = i;
        while (last + 1 < rows.size() && !rows[last + 1].Band && !rows[last + 1].StartsPage &&
               rows[last + 1].Day == row.Day)
            ++last;
        text += "d" + std::to_string(row.Day) + ":" + std::to_string(row.Hour + 1);
        if (last > i) text += "-" + std::to_string(rows[last].Hour + 1);
        i = last;
    }
    return text;
}

TEST(XlsxExportPages, EveryOverviewPageStartsAtADay) {
    const struct {
        const char* what;
        std::int32_t weeks, days, hours;
        double pageHeight;
        std::string pages;
    } cases[] = {
        {"whole days on each page", 1, 5, 5, kA4Page, "d0:1-5 d1:1-5 | d2:1-5 d3:1-5 | d4:1-5"},
        {"a page inside a week says which week", 2, 2, 6, kA4Page,
         "W1 d0:1-6 | W1 d1:1-6 | W2 d0:1-6 | W2 d1:1-6"},
        {"a week begins under its band on a page", 2, 2, 3, kA4Page,
         "W1 d0:1-3 d1:1-3 W2 d0:1-3 | W2 d1:1-3"},
        {"a day taller than a page is cut before an hour", 1, 2, 12, kA4Page,
         "d0:1-10 | d0:11-12 | d1:1-10 | d1:11-12"},
        // Hour 11 would go on alone below the title; the cut keeps two. The next
        // day fits a page of its own.
        {"two hours go on together, not one", 1, 2, 11, kA4Page, "d0:1-9 | d0:10-11 | d1:1-11"},
        // The sheet's title is never left alone on its page.
        {"a first day that does not fit below the title", 2, 1, 10, kA4Page,
         "W1 d0:1-8 | W1 d0:9-10 | W2 d0:1-10"},
        {"a sheet that fits its page is not cut", 2, 5, 7, 5000,
         "W1 d0:1-7 d1:1-7 d2:1-7 d3:1-7 d4:1-7 W2 d0:1-7 d1:1-7 d2:1-7 d3:1-7 d4:1-7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverviewPagesText(LayOutOverviewRows(c.weeks, c.days, c.hours, c.pageHeight,
                                                       kOverviewHeading, kClassNames)),
                  c.pages)
            << c.what;
}

// What every laid-out all-schedules sheet must hold: every hour of every day of
// every week once and in order; pages no taller than a page; every later page
// beginning with its week's band in a cycle of several weeks; a week's band
// before its first day; a page that starts inside a day only where the day is
// taller than a page (or the first day, which does not leave the sheet's title
// alone), with at least two of its hours on each side of the cut; and no page
// without an hour. "" when it does, else the first fault.
std::string OverviewFaults(std::int32_t weeks, std::int32_t days, std::int32_t hours,
                           double pageHeight, const std::vector<TOverviewRow>& rows) {
    std::vector<TOverviewRow> wanted, got;
    for (std::int32_t w = 0; w < weeks; ++w)
        for (std::int32_t d = 0; d < days; ++d)
            for (std::int32_t i = 0; i < hours; ++i) wanted.push_back({false, w, d, i});
    const bool tallDays = (weeks > 1 ? 28 : 0) + kClassNames + hours * 60.0 > pageHeight;
    double used = kOverviewHeading;
    int page = 1, hoursOnPage = 0, run = 0;
    for (std::size_t i = 0; i <= rows.size(); ++i) {
        const bool pageEnds = i == rows.size() || rows[i].StartsPage;
        const std::string where = "page " + std::to_string(page) + ": ";
        if (pageEnds && hoursOnPage == 0) return where + "no hour";
        if (i == rows.size()) break;
        const TOverviewRow& row = rows[i];
        const bool cutDay = !row.Band && row.Hour > 0 && (row.StartsPage || (i > 0 && rows[i - 1].Band));
        if (row.StartsPage) {
            if (run > 0 && run < std::min(2, hours)) return where + "fewer than two hours before a cut";
            ++page;
            used = kClassNames;
            hoursOnPage = 0;
            if (weeks > 1 && !row.Band) return "page " + std::to_string(page) + ": no week band";
        }
        if (cutDay && !tallDays && (row.Week > 0 || row.Day > 0)) return "page " + std::to_string(page) + ": a day cut that fits a page";
        if (cutDay && hours - row.Hour < 2) return "page " + std::to_string(page) + ": fewer than two hours after a cut";
        used += row.Band ? 28 : 60;
        if (used > pageHeight) return "page " + std::to_string(page) + " is too tall";
        if (row.Band) {
            const bool weekStarts = i + 1 < rows.size() && rows[i + 1].Day == 0 && rows[i + 1].Hour == 0 &&
                                    rows[i + 1].Week == row.Week;
            if (!weekStarts && !row.StartsPage) return "page " + std::to_string(page) + ": a band inside a page";
            if (i + 1 < rows.size() && rows[i + 1].Week != row.Week) return "a band of another week";
            run = 0;
            continue;
        }
        if (weeks > 1 && row.Day == 0 && row.Hour == 0 && (i == 0 || !rows[i - 1].Band))
            return "page " + std::to_string(page) + ": a week without its band";
        run = row.Hour == 0 ? 1 : run + 1;
        ++hoursOnPage;
        got.push_back({false, row.Week, row.Day, row.Hour});
    }
    return got == wanted ? "" : "hours missing, repeated or out of order";
}

TEST(XlsxExportPages, EveryOverviewLayoutPagesByDaysAndKeepsEveryHour) {
    for (const double pageHeight : {kA4Page, 1000.0, 3000.0})
        for (std::int32_t weeks = 1; weeks <= 3; ++weeks)
            for (std::int32_t days = 1; days <= 7; ++days)
                for (std::int32_t hours = 1; hours <= 24; ++hours) {
                    const auto rows = LayOutOverviewRows(weeks, days, hours, pageHeight,
                                                         kOverviewHeading, kClassNames);
                    EXPECT_EQ(OverviewFaults(weeks, days, hours, pageHeight, rows), "")
                        << pageHeight << " high, " << weeks << " weeks of " << days << " days of "
                        << hours << ": " << OverviewPagesText(rows);
                }
}

// The all-schedules sheet of a school of 12 lessons a day: each day starts a page
// and goes on to the next, under the class names printed again and the band of
// its week, with its label beside its hours on both; a school whose sheet fits one
// page has neither breaks nor print titles.
TEST(XlsxExportSheets, TheAllSchedulesSheetPrintsItsClassesAndDaysOnEveryPage) {
    TWorkbook book;
    WriteAllSchedulesSheet(book, *test::MakeTallExportSchool(2, 12));
    WriteAllSchedulesSheet(book, *test::MakeTallExportSchool(1, 2));
    const TWorksheet& tall = book.Sheet(1);
    // Monday: band 3, hours 1-9 in rows 4-12 | band 13, hours 10-12; Tuesday from 17
    // on, ten hours below the class names and band, then two.
    EXPECT_EQ(std::vector<std::int32_t>(tall.RowBreaks().begin(), tall.RowBreaks().begin() + 3),
              (std::vector<std::int32_t>{13, 17, 28}));
    EXPECT_EQ(tall.RowBreaks().size(), 19);  // two pages a day
    EXPECT_EQ(tall.PrintSetup().TitleFirstRow, 2);
    EXPECT_EQ(tall.PrintSetup().TitleLastRow, 2);
    EXPECT_EQ(TextAt(tall, 2, 4), QStringLiteral("7c"));
    EXPECT_EQ(TextAt(tall, 13, 0), WeekBand(1));
    for (const auto& [row, day] : {std::pair{4, wdMonday}, std::pair{14, wdMonday},
                                   std::pair{18, wdTuesday}})
        EXPECT_EQ(TextAt(tall, row, 0), DayShortName(day)) << row;
    for (const TCellRange& label : {TCellRange{4, 0, 12, 0}, TCellRange{14, 0, 16, 0}})
        EXPECT_NE(std::find(tall.MergedCells().begin(), tall.MergedCells().end(), label),
                  tall.MergedCells().end())
            << label.FirstRow;
    EXPECT_EQ(TextAt(tall, 15, 1), "11" + kCrLf + "17:10");
    EXPECT_EQ(TextAt(tall, 16, 2), QStringLiteral("Math") + kCrLf + "Aliyev");  // 5a's last hour

    const TWorksheet& small = book.Sheet(2);
    EXPECT_EQ(small.RowBreaks(), std::vector<std::int32_t>());
    EXPECT_EQ(small.PrintSetup().TitleFirstRow, -1);
    EXPECT_EQ(small.RowHeight(12), 60);  // five days of two hours on one page
}

TEST(XlsxExportSheets, ACellOfTwoLessonsListsBothInTheConflictColour) {
    const auto project = MakeExportSchool();
    TWorkbook book;
    WriteEntityScheduleSheet(book, *project, "Aliyev", "Teacher Aliyev", gpTeacher, 1,
                             DefaultWorkingDays(), 0);
    const TWorksheet& sheet = book.Sheet(1);
    // Mon 0, Mon 3, Wed 4 and, in the second week, Mon 1 twice.
    EXPECT_EQ(TextAt(sheet, 0, 0),
              QString::fromUtf8("R&D School – Teacher Aliyev (4 ") + TextOf(43) + ")");
    const TWorkbookCell* doubled = sheet.FindCell(13, 1);
    ASSERT_NE(doubled, nullptr);
    EXPECT_EQ(doubled->Text(), "Math" + kDot + "5A" + kCrLf + "Art" + kDot + "7B");
    EXPECT_EQ(doubled->Style().FillColor, kConflictMarkColor);
    EXPECT_EQ(doubled->Style().FontColor, clWhite);
    EXPECT_EQ(doubled->Style().FontSize, 9);
    const TWorkbookCell* single = sheet.FindCell(4, 1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->Text(), "Math" + kCrLf + "5A");
    EXPECT_NE(single->Style().FillColor, kConflictMarkColor);
}

TEST(XlsxExportSheets, NoDayOrNoClassGivesNoSheet) {
    auto project = MakeExportSchool();
    TWorkbook book;
    WriteEntityScheduleSheet(book, *project, "5A", "Class 5A", gpClass, 1, TWeekDays{}, 1);
    project->SetShiftFilter(3);
    WriteAllSchedulesSheet(book, *project);
    WriteMasterScheduleSheet(book, *project);
    EXPECT_EQ(book.SheetCount(), 1);
}

TEST(XlsxExportSheets, ALessonOfAReplacedInputIsNoFault) {
    auto project = MakeExportSchool();
    project->Input().Clear();  // as an import does; the result keeps the old IDs
    project->Input().AddClass("5A", DefaultWorkingDays(), 1, 6);
    TWorkbook book;
    WriteAllSchedulesSheet(book, *project);
    WriteMasterScheduleSheet(book, *project);
    WriteEntityScheduleSheet(book, *project, "X", "X", gpTeacher, 2, DefaultWorkingDays(), 0);
    EXPECT_EQ(book.SheetCount(), 4);
}

// ---------------------------------------------------------------- files

class XlsxExportFiles : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(fDir.isValid()); }
    QString PathOf(const QString& name) const { return fDir.filePath(name); }
    QStringList FilesIn(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    QTemporaryDir fDir;
};

TEST_F(XlsxExportFiles, NoResultWritesNoFileAndMakesNoFolder) {
    const auto project = MakeExportSchool(false);
    ExportProjectToXlsx(project.get(), PathOf("book.xlsx"));
    ExportProjectToXlsxFolder(project.get(), PathOf("folder"));
    ExportProjectToXlsx(nullptr, PathOf("book.xlsx"));
    ExportProjectToXlsxFolder(nullptr, PathOf("folder"));
    EXPECT_TRUE(QDir(fDir.path()).isEmpty());
}

TEST_F(XlsxExportFiles, AnUnwritableTargetRaisesAndLeavesWhatWasThere) {
    const auto project = MakeExportSchool();
    QFile plain(PathOf("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("kept");
    plain.close();
    const QString target = PathOf("plain/book.xlsx");
    try {
        ExportProjectToXlsx(project.get(), target);
        FAIL() << "wrote into a file";
    } catch (const EWorkbook& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Cannot write the workbook \"" + target + "\": Not a directory");
    }
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("kept"));
    EXPECT_FALSE(project->IsModified());
}

TEST_F(XlsxExportFiles, AFolderExportKeepsTheWorkbooksSavedBeforeAFailure) {
    const auto project = MakeExportSchool();
    const QString folder = PathOf("out");
    // A folder in the place of the first class's workbook cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(folder + "/" + TextOf(42) + " 5A.xlsx"));
    EXPECT_THROW(ExportProjectToXlsxFolder(project.get(), folder), EWorkbook);
    EXPECT_EQ(FilesIn(folder), QStringList({TextOf(189) + ".xlsx", TextOf(188) + ".xlsx"}));
}

TEST_F(XlsxExportFiles, FileNamesEqualAfterSanitizingKeepBothWorkbooks) {
    auto project = MakeExportSchool();
    TScheduleInput& input = project->Input();
    input.AddTeacher("A:B");
    input.AddTeacher("A/B");
    input.AddClass("5a", DefaultWorkingDays(), 1, 3);
    project->SetScheduleSortBy(gsByID);
    const QString folder = PathOf("deep/er/out");  // missing parents are made
    ExportProjectToXlsxFolder(project.get(), folder);
    const QString teacher = TextOf(40) + " ";
    const QString cls = TextOf(42) + " ";
    EXPECT_EQ(FilesIn(folder), QStringList({
                                   TextOf(189) + ".xlsx",
                                   cls + "5A.xlsx",
                                   cls + "5a.xlsx",
                                   cls + "7B.xlsx",
                                   TextOf(188) + ".xlsx",
                                   teacher + "A_B (2).xlsx",
                                   teacher + "A_B.xlsx",
                                   teacher + "A_B_C.xlsx",
                                   teacher + "Aliyev.xlsx",
                               }));
    // Sorted by ID, "A:B" came first and kept the plain name.
    const QString first =
        test::XlsxPart(folder + "/" + teacher + "A_B.xlsx", "xl/sharedStrings.xml");
    const QString second =
        test::XlsxPart(folder + "/" + teacher + "A_B (2).xlsx", "xl/sharedStrings.xml");
    EXPECT_TRUE(first.contains(teacher + "A:B (0 ")) << first.toStdString();
    EXPECT_TRUE(second.contains(teacher + "A/B (0 ")) << second.toStdString();
    const QString workbook = test::XlsxPart(folder + "/" + teacher + "A_B.xlsx", "xl/workbook.xml");
    EXPECT_TRUE(workbook.contains(R"(<sheet name="A_B" sheetId="1")")) << workbook.toStdString();
}

// The temporary file beside each workbook must not push a name that fits the file
// system past its limit.
TEST_F(XlsxExportFiles, ALongNameThatFitsTheFileSystemIsExported) {
    auto project = MakeExportSchool();
    const QString name(70, QChar(0x674E));  // 210 bytes in UTF-8
    project->Input().AddTeacher(name.toStdString());
    const QString folder = PathOf("out");
    ExportProjectToXlsxFolder(project.get(), folder);
    EXPECT_TRUE(FilesIn(folder).contains(TextOf(40) + " " + name + ".xlsx")) << FilesIn(folder).join(", ").toStdString();
    EXPECT_EQ(FilesIn(folder).size(), 7);
}

TEST_F(XlsxExportFiles, OneWorkbookNumbersSheetNamesEqualWithoutRegardToCase) {
    auto project = MakeExportSchool();
    project->Input().AddClass("5a", DefaultWorkingDays(), 1, 3);
    project->Input().AddClass("Sheet1", DefaultWorkingDays(), 1, 3);
    const QString file = PathOf("book.xlsx");
    ExportProjectToXlsx(project.get(), file);
    const QString workbook = test::XlsxPart(file, "xl/workbook.xml");
    QStringList names;
    for (qsizetype at = 0; (at = workbook.indexOf("<sheet name=\"", at)) >= 0;) {
        at += 13;
        names << workbook.mid(at, workbook.indexOf(u'"', at) - at);
    }
    EXPECT_EQ(names, QStringList({TextOf(189), "Master", "5A", "5a (2)", "7B", "Sheet1 (2)",
                                  "A_B_C", "Aliyev"}));
    EXPECT_TRUE(workbook.contains(R"(activeTab="0")") || !workbook.contains("activeTab"))
        << workbook.toStdString();
}

TEST_F(XlsxExportFiles, ADecimalCommaLocaleWritesTheSameWorkbook) {
    const std::string locale = test::CommaLocale();
    if (locale.empty()) GTEST_SKIP() << "no locale with a decimal comma is available";
    const auto project = MakeExportSchool();
    ExportProjectToXlsx(project.get(), PathOf("c.xlsx"));
    {
        test::CommaNumericScope comma(locale);
        ExportProjectToXlsx(project.get(), PathOf("comma.xlsx"));
    }
    for (int sheet = 1; sheet <= 6; ++sheet) {
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet);
        const QString expected = test::XlsxPart(PathOf("c.xlsx"), part);
        ASSERT_TRUE(expected.contains(R"(header="0.2")")) << part.toStdString();
        EXPECT_EQ(test::XlsxPart(PathOf("comma.xlsx"), part), expected) << part.toStdString();
    }
}

}  // namespace
}  // namespace korvane
