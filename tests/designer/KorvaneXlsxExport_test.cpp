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

    // Each week: its band, then five days of six hours.
    const TWorksheet& all = book.Sheet(1);
    EXPECT_EQ(TextAt(all, 3, 0), WeekBand(1));
    EXPECT_EQ(TextAt(all, 4, 2), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(TextAt(all, 34, 0), WeekBand(2));
    EXPECT_EQ(TextAt(all, 35, 0), DayShortName(wdMonday));
    EXPECT_EQ(TextAt(all, 36, 2), "Math" + kCrLf + "Aliyev");
    EXPECT_EQ(all.RowHeight(65), -1);
    EXPECT_NE(std::find(all.MergedCells().begin(), all.MergedCells().end(),
                        TCellRange{34, 0, 34, 3}),
              all.MergedCells().end());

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
        if (!breaks.empty())
            EXPECT_EQ(TextAt(master, breaks[0], 0), TextOf(42) + " 7B (2 " + TextOf(43) + ")");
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

// What the printed pages of a master sheet say: for each page (from row 0 or a
// break) whether its hours all follow a class name and, with several weeks, a
// week; "" when they do and the page holds hours, else the first fault.
std::string PageFaults(const TWorksheet& master, int weeks) {
    const QRegularExpression hour("^\\d+\r\n\\d\\d:\\d\\d$");
    std::vector<std::int32_t> starts{0};
    starts.insert(starts.end(), master.RowBreaks().begin(), master.RowBreaks().end());
    const std::int32_t lastRow = master.Cells().rbegin()->first.Row;
    for (std::size_t p = 0; p < starts.size(); ++p) {
        const std::int32_t end = p + 1 < starts.size() ? starts[p + 1] : lastRow + 1;
        bool named = false;
        bool week = weeks == 1;
        bool hours = false;
        for (std::int32_t row = starts[p]; row < end; ++row) {
            const QString text = TextAt(master, row, 0);
            if (text.startsWith(TextOf(42) + " ")) {
                named = true;  // a class's title, or the band naming a class of one week
                week = weeks == 1;
            } else if (text.contains(QString::fromUtf8(" \u2014 ") + TextOf(102) + " ")) {
                named = week = true;
            } else if (text.startsWith(TextOf(102) + " ")) {
                if (!named) return "page " + std::to_string(p + 1) + ": a week band without its class";
                week = true;
            } else if (hour.match(text).hasMatch()) {
                if (!named || !week) return "page " + std::to_string(p + 1) + ": hours of no class or week";
                hours = true;
            }
        }
        if (!hours) return "page " + std::to_string(p + 1) + ": no hours";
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
        EXPECT_EQ(PageFaults(master, c.Weeks), "");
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
