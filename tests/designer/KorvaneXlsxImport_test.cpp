/*
 * Tests the import of a school (classes, subjects, teachers, rooms, loads and room requirements)
 * from an XLSX workbook into a project, and the helpers it uses to read numbers, day lists and
 * names. The XlsxImportTest fixture writes each workbook fixture into a temporary directory under
 * a fresh name, imports it, and returns the error lines. Most tests start from the sample school
 * workbook, swap one sheet's rows, and then compare the lines and the counts in the project's
 * input. XlsxImportHostileTest feeds damaged or oversized archives and expects one refusal line
 * with the input, room mode and modified flag untouched. XlsxTemplateTest exports the template and
 * reads it back, also after other programs have re-saved it.
 */
#include "designer/KorvaneXlsxImport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableJson.h"
#include "platform/WorkbookReader.h"
#include "tests/designer/PlannersSchool.h"
#include "tests/designer/XlsxImportFixtures.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using test::TFixtureRow;
using test::TWorkbookFixture;

// Builds a day set from a list; a day given twice only sets the same bit again.
TWeekDays Days(std::initializer_list<TWeekDay> days) {
    TWeekDays set;
    for (TWeekDay d : days) set.Include(d);
    return set;
}

class XlsxImportTest : public ::testing::Test {
  protected:
    // Both set language 0, so a test that switches language cannot change the lines another test
    // expects.
    void SetUp() override { SetCurrentLanguage(0); }
    void TearDown() override { SetCurrentLanguage(0); }

    // Each call takes the next number, so workbooks written in one test never overwrite each
    // other.
    QString Write(const TWorkbookFixture& fixture) {
        const QString path = fDir.filePath(QStringLiteral("import%1.xlsx").arg(fCount++));
        test::WriteWorkbook(path, fixture);
        return path;
    }

    QStringList Import(const QString& path) {
        // Seeded with a stale entry, so an import expected to return an empty list also proves
        // that it clears the list it was given.
        QStringList errors{"stale"};
        ImportFromXlsx(&fProject, path, errors);
        return errors;
    }
    QStringList Import(const TWorkbookFixture& fixture) { return Import(Write(fixture)); }

    // The sample school with one sheet's rows replaced.
    QStringList ImportWithSheet(int captionRow, const std::vector<TFixtureRow>& rows) {
        TWorkbookFixture fixture = test::SampleSchoolWorkbook();
        // Replaces only the XML of the sheet whose name is that row's caption text; the other
        // sheets keep the sample's rows.
        test::SheetNamed(fixture, TextOf(captionRow)).Xml = test::SheetXml(rows);
        return Import(fixture);
    }

    // Names in the order AllClasses gives them, which lets tests check both which names were read
    // and their order.
    std::vector<std::string> ClassNames() const {
        std::vector<std::string> names;
        for (const TClassInfo& c : fProject.Input().AllClasses()) names.push_back(c.Name);
        return names;
    }

    QTemporaryDir fDir;
    int fCount = 0;
    TKorvane_Project fProject{psNew, "School"};
};

TEST_F(XlsxImportTest, SampleSchoolWorkbookImportsWhole) {
    // Starts from a filled project with a changed time limit and a cleared modified flag, so the
    // test can see which parts the import replaces and which it leaves.
    test::FillSmallSchoolInput(fProject.Input());
    fProject.Input().MutableOptions().TimeLimitMs = 999;
    fProject.SetIsModified(false);
    EXPECT_EQ(Import(test::SampleSchoolWorkbook()), QStringList());

    const TScheduleInput& input = fProject.Input();
    ASSERT_EQ(input.ClassCount(), 2);
    for (const TClassInfo& c : input.AllClasses()) {
        EXPECT_EQ(c.WorkingDays, DefaultWorkingDays());
        EXPECT_EQ(c.MinHoursPerDay, 2);
        EXPECT_EQ(c.MaxHoursPerDay, 4);
    }
    EXPECT_EQ(ClassNames(), (std::vector<std::string>{"I", "II"}));
    EXPECT_EQ(input.SubjectCount(), 4);
    ASSERT_EQ(input.TeacherCount(), 2);
    for (const TTeacherInfo& t : input.AllTeachers()) EXPECT_EQ(t.TargetHoursPerCycle, 13);
    EXPECT_EQ(input.RoomCount(), 3);
    EXPECT_EQ(input.LoadCount(), 8);
    EXPECT_EQ(input.RoomRequirements().size(), 2u);
    EXPECT_TRUE(input.AllSplits().empty());
    // The workbook holds room sheets, so room mode is turned on, and the import marks the project
    // modified.
    EXPECT_TRUE(fProject.UseRoomMode());
    EXPECT_TRUE(fProject.IsModified());
    // The workbook holds no options: the project's stay.
    EXPECT_EQ(input.Options().TimeLimitMs, 999u);
    EXPECT_EQ(input.Options().HoursPerDay, test::kHoursPerDay);
}

// CellInt turns a cell into an int32 or gives the fallback, 3 here. Numbers round half to even,
// and text is trimmed and parsed with '.' as the only decimal point. Anything outside int32, not
// finite, not numeric, boolean, error or blank gives the fallback. Example: 2147483647.5 rounds to
// 2147483648, one past the largest int32, so it reads as 3; "0.5" rounds to even, 0.
TEST_F(XlsxImportTest, ReadsNumbersByTheNumberRule) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        TReadCell Cell;
        std::int32_t Expected;
    } cases[] = {
        {{TReadCellType::rcNumber, 2.5, false, {}}, 2},  // halves to even
        {{TReadCellType::rcNumber, 3.5, false, {}}, 4},
        {{TReadCellType::rcNumber, -2.5, false, {}}, -2},
        {{TReadCellType::rcNumber, 1e12, false, {}}, 3},
        {{TReadCellType::rcNumber, 2147483647.0, false, {}}, 2147483647},
        {{TReadCellType::rcNumber, 2147483647.5, false, {}}, 3},
        {{TReadCellType::rcNumber, nan, false, {}}, 3},
        {{TReadCellType::rcNumber, inf, false, {}}, 3},
        {{TReadCellType::rcText, 0, false, "3.7"}, 4},
        {{TReadCellType::rcText, 0, false, " 7 "}, 7},
        {{TReadCellType::rcText, 0, false, "+4"}, 4},
        {{TReadCellType::rcText, 0, false, "-12"}, -12},
        {{TReadCellType::rcText, 0, false, "0.5"}, 0},
        {{TReadCellType::rcText, 0, false, "1e2"}, 100},
        {{TReadCellType::rcText, 0, false, "abc"}, 3},
        {{TReadCellType::rcText, 0, false, "3,7"}, 3},  // no locale: ',' is no decimal point
        {{TReadCellType::rcText, 0, false, "2147483648"}, 3},
        {{TReadCellType::rcText, 0, false, "-2147483648"}, -2147483647 - 1},
        {{TReadCellType::rcText, 0, false, "1e12"}, 3},
        {{TReadCellType::rcText, 0, false, "nan"}, 3},
        {{TReadCellType::rcText, 0, false, "inf"}, 3},
        {{TReadCellType::rcText, 0, false, ""}, 3},
        {{TReadCellType::rcBoolean, 0, true, {}}, 3},
        {{TReadCellType::rcError, 0, false, "#N/A"}, 3},
        {{TReadCellType::rcBlank, 0, false, {}}, 3},
    };
    // AsText names the failing cell in the trace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cell.AsText().toStdString());
        EXPECT_EQ(CellInt(&c.Cell, 3), c.Expected);
    }
    // A null cell also gives the fallback.
    EXPECT_EQ(CellInt(nullptr, 3), 3);
}

// ParseDayList splits only at commas, trims each piece and keeps the pieces that are whole numbers
// from 1 to 7, with 1 as Monday. When no piece is kept it gives the default working days. Example:
// "1, 3,x,9" keeps 1 and 3 and drops x and 9, giving Monday and Wednesday. "1 3" is a single piece
// that is no number, so it gives the default.
TEST_F(XlsxImportTest, ParsesDayListsAtCommasOnly) {
    const struct {
        const char* Text;
        TWeekDays Expected;
    } cases[] = {
        {"1, 3,x,9", Days({wdMonday, wdWednesday})},
        {"", DefaultWorkingDays()},
        {"x,0,8", DefaultWorkingDays()},
        {"1 3", DefaultWorkingDays()},  // blanks do not split
        {"7,6,6", Days({wdSaturday, wdSunday})},
        {" 2 ,,5", Days({wdTuesday, wdFriday})},
        {"1.2", DefaultWorkingDays()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseDayList(QString::fromUtf8(c.Text)).Bits, c.Expected.Bits);
    }
}

TEST_F(XlsxImportTest, ReadsClassCellsAndStopsAtTheFirstEmptyName) {
    // The header row is skipped. For I, " I " reads as "I" and 2.5 rounds to 2. For II, the blank
    // days and max fall back to the default days and 6, and "3.7" rounds to 4. For III, "abc" and
    // 1e12 fall back to 3 and 6. The empty fifth row ends the sheet, so V is never read.
    EXPECT_EQ(ImportWithSheet(192, {{"Name", "Days", "Min", "Max"},
                                    {" I ", "1, 3,x,9", 2.5, "7"},
                                    {"II", {}, "3.7", {}},
                                    {"III", "6", "abc", 1e12},
                                    {},
                                    {"V", "1", 1, 1}}),
              QStringList());
    const std::vector<TClassInfo> classes = fProject.Input().AllClasses();
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[0].Name, "I");
    EXPECT_EQ(classes[0].WorkingDays, Days({wdMonday, wdWednesday}));
    EXPECT_EQ(classes[0].MinHoursPerDay, 2);
    EXPECT_EQ(classes[0].MaxHoursPerDay, 7);
    EXPECT_EQ(classes[1].WorkingDays, DefaultWorkingDays());
    EXPECT_EQ(classes[1].MinHoursPerDay, 4);
    EXPECT_EQ(classes[1].MaxHoursPerDay, 6);
    EXPECT_EQ(classes[2].WorkingDays, Days({wdSaturday}));
    EXPECT_EQ(classes[2].MinHoursPerDay, 3);
    EXPECT_EQ(classes[2].MaxHoursPerDay, 6);
}

TEST_F(XlsxImportTest, ReportsEachRepeatedNameOnceAndKeepsTheFirst) {
    // Names are compared as written, case included. Each repeat after the first gives one line
    // with its row, counting the header as row 1, and the first row's data is kept. Here M01
    // repeats at rows 4 and 6, while m01 at row 5 is a new teacher.
    EXPECT_EQ(
        ImportWithSheet(
            194,
            {{"Name", "Target"}, {"M01", 13}, {"M02", 13}, {"M01", 20}, {"m01", 1}, {"M01", 2}}),
        QStringList(
            {"Müəllim \"M01\" təkrarlanır (sətir 4).", "Müəllim \"M01\" təkrarlanır (sətir 6)."}));
    EXPECT_EQ(fProject.Input().TeacherCount(), 3);  // names differ by case: two teachers
    TTeacherInfo first;
    // The teacher found under ID 1 still has 13 hours, not the 20 of the repeat at row 4.
    ASSERT_TRUE(fProject.Input().FindTeacher(1, first));
    EXPECT_EQ(first.TargetHoursPerCycle, 13);

    EXPECT_EQ(ImportWithSheet(192, {{"Name"}, {"I"}, {"II"}, {"I"}}),
              QStringList({"Sinif \"I\" təkrarlanır (sətir 4)."}));
    EXPECT_EQ(ImportWithSheet(193, {{"Name"},
                                    {"Musiqi"},
                                    {"Azərbaycan dili"},
                                    {"Riyaziyyat"},
                                    {"Fiziki tərbiyə"},
                                    {"Musiqi"}}),
              QStringList({"Fənn \"Musiqi\" təkrarlanır (sətir 6)."}));
    EXPECT_EQ(ImportWithSheet(196, {{"Name"}, {"Musiqi kabineti"}, {"Musiqi kabineti"}}),
              QStringList({"Otaq \"Musiqi kabineti\" təkrarlanır (sətir 3)."}));
}

TEST_F(XlsxImportTest, ReportsBadLoadsAndRequirementsByRowAndReadsOn) {
    // Each load row is checked for its teacher, then its subject and class by name, then for hours
    // above zero, and only the first failing check is reported. Row 2 fails at its teacher, row 3
    // at its subject, row 4 at its class, and rows 5 and 6 at hours of 0 and -1. Row 8 has a class
    // but no teacher, so it is read and fails on the empty teacher name. Row 9 ends the sheet, so
    // row 10 is never read.
    EXPECT_EQ(
        ImportWithSheet(195, {{"Teacher", "Subject", "Class", "Hours"},
                              {"X", "Y", "Z", 0},
                              {"M01", "Y", "Z", 0},
                              {"M01", "Musiqi", "Z", 0},
                              {"M01", "Musiqi", "I", 0},
                              {"M01", "Musiqi", "I", "-1"},
                              {"M01", "Musiqi", "I", 1},
                              {{}, {}, "I", 1},
                              {{}, {}, {}, 5},
                              {"M02", "Musiqi", "II", 1}}),
        QStringList(
            {"Yük (sətir 2): müəllim \"X\" tapılmadı.", "Yük (sətir 3): fənn \"Y\" tapılmadı.",
             "Yük (sətir 4): sinif \"Z\" tapılmadı.", "Yük (sətir 5): saat dəyəri keçərsizdir.",
             "Yük (sətir 6): saat dəyəri keçərsizdir.", "Yük (sətir 8): müəllim \"\" tapılmadı."}));
    EXPECT_EQ(fProject.Input().LoadCount(), 1);  // row 9 has A, B and C empty: the end

    EXPECT_EQ(ImportWithSheet(197, {{"Class", "Subject", "Room"},
                                    {"X", "Musiqi", "Musiqi kabineti"},
                                    {"I", "Y", "Musiqi kabineti"},
                                    {"I", "Musiqi", "I otağı"},
                                    {"II", "Musiqi", "Musiqi kabineti"}}),
              QStringList({"Otaq tələbi (sətir 2): sinif \"X\" tapılmadı.",
                           "Otaq tələbi (sətir 3): fənn \"Y\" tapılmadı.",
                           "Otaq tələbi (sətir 4): otaq \"I otağı\" tapılmadı."}));
    EXPECT_EQ(fProject.Input().RoomRequirements().size(), 1u);
}

// Two loads with the same class and subject and equal hours become one split of two groups.
// Unequal hours, as for II with 1 and 2, make no split.
TEST_F(XlsxImportTest, SplitsPairsOfEqualLoadsOnly) {
    std::vector<TFixtureRow> loads = test::SampleLoadsRows();
    loads.push_back({"M02", "Musiqi", "I", 1});   // I/Musiqi: 1 + 1 hours
    loads.push_back({"M01", "Musiqi", "II", 2});  // II/Musiqi: 1 + 2 hours
    EXPECT_EQ(ImportWithSheet(195, loads), QStringList());
    const std::vector<TSplit> splits = fProject.Input().AllSplits();
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(splits[0].ClassID, 1);
    EXPECT_EQ(splits[0].SubjectID, 4);
    EXPECT_EQ(splits[0].GroupCount, 2);
}

// With both room sheets removed, only the classes' own rooms remain, two here. Room mode stays as
// the project had it, whether it was off or on.
TEST_F(XlsxImportTest, WithoutRoomSheetsLeavesTheRoomModeAsItWas) {
    TWorkbookFixture fixture = test::SampleSchoolWorkbook();
    test::RemoveSheet(fixture, TextOf(196));
    test::RemoveSheet(fixture, TextOf(197));
    for (const bool roomMode : {false, true}) {
        fProject.SetUseRoomMode(roomMode);
        EXPECT_EQ(Import(fixture), QStringList());
        EXPECT_EQ(fProject.UseRoomMode(), roomMode);
        EXPECT_EQ(fProject.Input().RoomCount(), 2);  // the class rooms only
    }
}

TEST_F(XlsxImportTest, AWorkbookWithoutTheNeededSheetsChangesNothingAndSaysWhy) {
    test::FillSmallSchoolInput(fProject.Input());
    fProject.SetIsModified(false);
    // The input is saved as JSON beforehand, so any change to it at all would show in the
    // comparison.
    const std::string before = ToJson(fProject.Input());
    SetCurrentLanguage(1);
    // Another program's workbook, say the timetable export: none of the four sheets.
    TWorkbookFixture timetable;
    timetable.Sheets = {{"5A", test::SheetXml({{"Day", "1", "2"}, {"Mon", "Math", "Music"}})}};
    // Gives one line for each missing sheet in a fixed order, then the closing line from text row
    // 386. The input and the modified flag stay as they were.
    EXPECT_EQ(Import(timetable),
              QStringList({"Sheet \"Siniflər\" tapılmadı.", "Sheet \"Fənlər\" tapılmadı.",
                           "Sheet \"Müəllimlər\" tapılmadı.", "Sheet \"Dərs yükləri\" tapılmadı.",
                           TextOf(386)}));
    EXPECT_EQ(ToJson(fProject.Input()), before);
    EXPECT_FALSE(fProject.IsModified());

    // Sheet names match without regard to case.
    TWorkbookFixture upper = test::SampleSchoolWorkbook(1);
    // Every sheet name is upper-cased, and all four sheets are still found.
    for (auto& sheet : upper.Sheets) sheet.Name = sheet.Name.toUpper();
    EXPECT_EQ(Import(upper), QStringList());
    EXPECT_EQ(fProject.Input().LoadCount(), 8);
}

TEST_F(XlsxImportTest, MissingClassesSheetGivesItsLineAndEveryLoadItsClassLineAndChangesNothing) {
    test::FillSmallSchoolInput(fProject.Input());
    const std::string before = ToJson(fProject.Input());
    TWorkbookFixture fixture = test::SampleSchoolWorkbook();
    test::RemoveSheet(fixture, TextOf(192));
    // Without classes, each of the eight loads and both room requirements fail to find class I.
    // With no load left, the loads sheet gets its no-rows line, and the import ends with the
    // nothing-imported line: 1 + 8 + 2 + 1 + 1 = 13 lines in all.
    const QStringList errors = Import(fixture);
    ASSERT_EQ(errors.size(), 1 + 8 + 2 + 1 + 1);
    EXPECT_EQ(errors[0], "Sheet \"Classes\" tapılmadı.");
    EXPECT_EQ(errors[1], "Yük (sətir 2): sinif \"I\" tapılmadı.");
    EXPECT_EQ(errors[9], "Otaq tələbi (sətir 2): sinif \"I\" tapılmadı.");
    // The loads sheet is there, but not one of its loads is left.
    EXPECT_EQ(errors[11], "No rows were read for \"Loads\".");
    EXPECT_EQ(errors[12], "Nothing was imported: the school is unchanged.");
    EXPECT_EQ(ToJson(fProject.Input()), before);
}

// Sheets that are all there but hold no school leave the planner's school, its
// timetable, locks and undo history as they were, and say why.
TEST_F(XlsxImportTest, AWorkbookThatHoldsNoSchoolChangesNothingAndSaysWhy) {
    // The helper hands each empty-school workbook and the project it must leave alone to this
    // callback. The callback writes the workbook to a new path and returns the import's lines.
    test::ExpectEveryEmptySchoolRefused(
        [&](TKorvane_Project& school, const TWorkbookFixture& workbook) {
            QStringList errors;
            ImportFromXlsx(&school, Write(workbook), errors);
            return errors;
        });
    // Each empty table is named in the interface language.
    SetCurrentLanguage(2);
    // The first of those workbooks holds header rows only. Each of the four tables therefore
    // reports that it read no rows, here in language 2, followed by the closing line.
    const test::TEmptySchoolWorkbook headersOnly = test::EmptySchoolWorkbooks().front();
    EXPECT_EQ(Import(headersOnly.Workbook),
              QStringList({QString::fromUtf8("Для \"Классы\" не прочитано ни одной строки."),
                           QString::fromUtf8("Для \"Предметы\" не прочитано ни одной строки."),
                           QString::fromUtf8("Для \"Учителя\" не прочитано ни одной строки."),
                           QString::fromUtf8("Для \"Нагрузка\" не прочитано ни одной строки."),
                           TextOf(386)}));
}

TEST_F(XlsxImportTest, NamesAlikeUpToTheCutAreOneAndTheRepeatsRowsAreReported) {
    // For each kind of named table, Lines(true) gives the expected repeat lines. The counts show
    // that names cut to the same stem were stored once, and that rows referring to them were
    // matched.
    for (const test::TLongNameCase& c : test::LongNameCases()) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(Import(c.Workbook()), c.Lines(true));
        const TScheduleInput& input = fProject.Input();
        // The sample's own and the first long one; the sample's references and the first's.
        EXPECT_EQ(c.Count(input), static_cast<int>(c.NamesRows.size()) - 2);
        EXPECT_EQ(c.References(input), static_cast<int>(c.ReferringRows.size()) - 2);
        // Nothing was given to the first and split with its own.
        EXPECT_TRUE(input.AllSplits().empty());
    }
}

// A TReadName holds the name as stored (cut to kMaxNameLength) and the longer name as written,
// which is empty when nothing was cut. Find matches by the stored name until NoteRepeat sees that
// stored name again with a different written form. From then on, the stem matches only the kept
// entry's written form. NoteRepeat returns whether the stored name is already present.
TEST(NameTableTest, FindsNamesAsStoredUnlessARepeatWrittenOtherwiseLeftThemInDoubt) {
    const QString stem = QString(kMaxNameLength, u'K');
    auto cut = [&](const QString& tail) { return TReadName{stem, stem + tail}; };
    const TReadName exact{stem, {}};
    const TReadName shortName{"I", {}};

    TNameTable table;
    // Nothing is stored yet, so this is no repeat.
    EXPECT_FALSE(table.NoteRepeat(cut("a")));
    table.Insert(cut("a"), 7);
    table.Insert(shortName, 8);
    EXPECT_EQ(table.Find(cut("a")), 7);
    // cut("z") has the same stored stem as the kept entry, so it is found while nothing is in
    // doubt.
    EXPECT_EQ(table.Find(cut("z")), 7);  // stored alike and nothing in doubt
    EXPECT_EQ(table.Find(exact), 7);
    EXPECT_TRUE(table.NoteRepeat(shortName));  // the same name again: no doubt
    EXPECT_EQ(table.Find(shortName), 8);
    // Lookup is case-sensitive.
    EXPECT_EQ(table.Find(TReadName{"i", {}}), -1);

    // Same stem with a different written tail: a repeat that puts the stem in doubt.
    EXPECT_TRUE(table.NoteRepeat(cut("b")));
    EXPECT_EQ(table.Find(cut("a")), 7);  // the kept one, as written
    EXPECT_EQ(table.Find(cut("b")), -1);
    EXPECT_EQ(table.Find(cut("z")), -1);
    // exact has no written tail, so it no longer matches the kept entry either.
    EXPECT_EQ(table.Find(exact), -1);
}

TEST_F(XlsxImportTest, NilProjectDoesNothing) {
    // With no project, the call does nothing but clear the list.
    QStringList errors{"stale"};
    ImportFromXlsx(nullptr, Write(test::SampleSchoolWorkbook()), errors);
    EXPECT_TRUE(errors.isEmpty());
}

// Builds hostile variants of the sample school; each must give its one line and
// leave the project's input exactly as it was.
class XlsxImportHostileTest : public XlsxImportTest {
  protected:
    // Puts the small school in the project, turns room mode off and clears the modified flag, then
    // saves the input as JSON. This lets ExpectRefused see whether a refused import touched
    // anything; a sample import that went through would turn room mode on.
    void SetUp() override {
        XlsxImportTest::SetUp();
        test::FillSmallSchoolInput(fProject.Input());
        fProject.SetUseRoomMode(false);
        fProject.SetIsModified(false);
        fBefore = ToJson(fProject.Input());
    }

    void ExpectRefused(const QString& path, const QString& line) {
        // Expects exactly one line: the file-not-opened prefix followed by the reason.
        EXPECT_EQ(Import(path), QStringList{"Fayl açılmadı: " + line});
        EXPECT_EQ(ToJson(fProject.Input()), fBefore);
        EXPECT_FALSE(fProject.UseRoomMode());
        EXPECT_FALSE(fProject.IsModified());
    }

    // The sample school with the part of that sheet replaced by bytes.
    QString WithSheetBytes(int captionRow, const QByteArray& bytes) {
        TWorkbookFixture fixture = test::SampleSchoolWorkbook();
        // The sheet's index in the fixture picks its part name through SheetPartName. Only that
        // part's bytes are replaced, so every other part and the archive structure stay valid.
        std::vector<test::TZipFixtureEntry> entries = test::WorkbookEntries(fixture);
        for (std::size_t i = 0; i < fixture.Sheets.size(); ++i) {
            if (fixture.Sheets[i].Name != TextOf(captionRow)) continue;
            for (auto& entry : entries) {
                if (entry.Name == test::SheetPartName(i)) entry.Bytes = bytes;
            }
        }
        // Written with WriteZip directly, because the replaced part no longer matches its fixture.
        const QString path = fDir.filePath(QStringLiteral("hostile%1.xlsx").arg(fCount++));
        test::WriteZip(path, entries);
        return path;
    }

    std::string fBefore;
};

TEST_F(XlsxImportHostileTest, RefusesWhatIsNoWorkbook) {
    // Two thirds of a valid archive, and a text file with an xlsx name, are both refused as no
    // workbook.
    const QString good = Write(test::SampleSchoolWorkbook());
    const QByteArray bytes = test::ReadAll(good);
    const QString truncated = fDir.filePath("truncated.xlsx");
    test::WriteAll(truncated, bytes.left(bytes.size() * 2 / 3));
    const QString text = fDir.filePath("text.xlsx");
    test::WriteAll(text, "Name;Days\nI;1,2,3\n");
    ExpectRefused(truncated, "Fayl XLSX iş kitabı deyil.");
    ExpectRefused(text, "Fayl XLSX iş kitabı deyil.");
}

TEST_F(XlsxImportHostileTest, RefusesABombEntryPastTheCap) {
    // A sheet part of 64 MiB plus one byte of zeros is refused as too big, and the input is left
    // as it was.
    ExpectRefused(WithSheetBytes(193, QByteArray(64 * 1024 * 1024 + 1, '\0')),
                  "İş kitabı həddən artıq böyükdür.");
}

TEST_F(XlsxImportHostileTest, RefusesEntityBombsBadReferencesAndDamagedParts) {
    // Shared strings with a DTD whose nested entities multiply tenfold at each level. The import
    // refuses the part, and the refusal line names it.
    TWorkbookFixture laughs = test::SampleSchoolWorkbook();
    laughs.SharedStringsXml =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
        "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
        "<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">]>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>&lol2;</t></si></sst>";
    ExpectRefused(Write(laughs), "İş kitabı zədələnib: xl/sharedStrings.xml.");

    const QString open =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
        "main\"><sheetData>";
    const QString close = "</sheetData></worksheet>";
    // A cell whose reference lies past the last row a sheet may have makes that sheet part count
    // as damaged.
    ExpectRefused(WithSheetBytes(192, (open +
                                       "<row r=\"2\"><c r=\"A1048577\" t=\"inlineStr\"><is>"
                                       "<t>I</t></is></c></row>" +
                                       close)
                                          .toUtf8()),
                  "İş kitabı zədələnib: xl/worksheets/sheet1.xml.");
    // A shared-string index of 99999, far past the sample's table of strings.
    ExpectRefused(
        WithSheetBytes(
            193,
            (open + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>99999</v></c></row>" + close).toUtf8()),
        "İş kitabı zədələnib: xl/worksheets/sheet2.xml.");
    // The loads come after classes, subjects, teachers and rooms have been read.
    ExpectRefused(WithSheetBytes(195, (open + "<row r=\"2\"><c r=\"A2\">").toUtf8()),
                  "İş kitabı zədələnib: xl/worksheets/sheet4.xml.");
}

// Memory running out anywhere in the reading, or any other exception, is one
// line like an unreadable file, and the project keeps its data and its state.
TEST_F(XlsxImportHostileTest, RunningOutOfMemoryGivesTheSingleLineAndChangesNothing) {
    const QString path = Write(test::SampleSchoolWorkbook());
    const struct {
        int failAtKeep;  // the kept string or cell that fails
        std::function<void()> fail;
        QString line;
    } cases[] = {
        {1, [] { throw std::bad_alloc(); }, "İş kitabı həddən artıq böyükdür."},
        {40, [] { throw std::bad_alloc(); }, "İş kitabı həddən artıq böyükdür."},
        {40, [] { throw std::length_error("too long"); }, "too long"},
        {40, [] { throw 42; }, TextOf(374)},
    };
    for (const auto& c : cases) {
        int kept = 0;
        // The hook counts each kept string or cell and throws when the count reaches failAtKeep.
        SetWorkbookAllocationHook([&](std::size_t) {
            if (++kept == c.failAtKeep) c.fail();
        });
        ExpectRefused(path, c.line);
        // Cleared before the next case, so later imports run without the hook.
        SetWorkbookAllocationHook({});
        // This shows that the failure came from inside the reading.
        EXPECT_GE(kept, c.failAtKeep) << "the hook was never reached";
    }
    EXPECT_TRUE(Import(path).isEmpty());  // without the hook the same file imports
}

TEST_F(XlsxImportTest, ControlCharactersInNamesAreReplacedAsTheExportsDo) {
    // Escapes of the form _xHHHH_ are decoded first, and the name is trimmed. Each control
    // character left becomes '_', so "III_x0000_x" gives "III_x" and "IV\tb" gives "IV_b". The tab
    // ending "V_x0009_" is trimmed away first, so that name reads "V". Loads that spell a class
    // with the escape still find it.
    TWorkbookFixture fixture = test::SampleSchoolWorkbook();
    // _x0000_ is NUL, _x0009_ a tab; a real tab inside a name is a control character too.
    test::SheetNamed(fixture, TextOf(192)).Xml =
        test::SheetXml({{"Name"}, {"III_x0000_x"}, {"IV\tb"}, {"V_x0009_"}});
    std::vector<TFixtureRow> loads = {{"Teacher", "Subject", "Class", "Hours/cycle"},
                                      {"M01", "Musiqi", "III_x0000_x", 1},
                                      {"M01", "Musiqi", "IV_x0009_b", 2}};
    test::SheetNamed(fixture, TextOf(195)).Xml = test::SheetXml(loads);
    std::erase_if(fixture.Sheets, [](const auto& sheet) { return sheet.Name == TextOf(197); });
    EXPECT_EQ(Import(fixture), QStringList());
    EXPECT_EQ(ClassNames(), (std::vector<std::string>{"III_x", "IV_b", "V"}));
    ASSERT_EQ(fProject.Input().LoadCount(), 2);
}

TEST_F(XlsxImportTest, ANameLongerThanANameMayBeIsCutWithALineNamingItsSheetAndRow) {
    // A 300-character name is cut to kMaxNameLength with a line naming its sheet and row. The
    // load's class, one character longer still, cuts to the same stem and finds that class.
    const QString longName = QString(300, u'K');
    const QString cut = longName.left(kMaxNameLength);
    TWorkbookFixture fixture = test::SampleSchoolWorkbook();
    test::SheetNamed(fixture, TextOf(192)).Xml = test::SheetXml({{"Name"}, {"I"}, {longName}});
    // A load's class cut the same way still finds its class.
    test::SheetNamed(fixture, TextOf(195)).Xml = test::SheetXml(
        {{"Teacher", "Subject", "Class", "Hours/cycle"}, {"M01", "Musiqi", longName + "x", 1}});
    test::RemoveSheet(fixture, TextOf(197));
    EXPECT_EQ(Import(fixture),
              QStringList({"Sheet \"Classes\", row 3: the name was cut to 255 characters.",
                           "Sheet \"Loads\", row 2: the name was cut to 255 characters."}));
    EXPECT_EQ(ClassNames(), (std::vector<std::string>{"I", cut.toStdString()}));
    EXPECT_EQ(fProject.Input().LoadCount(), 1);

    const char* const lines[] = {
        "Sheet \"S\", row 7: the name was cut to 255 characters.",
        "Vərəq \"S\", sətir 7: ad 255 simvola qədər qısaldıldı.",
        "Лист \"S\", строка 7: имя сокращено до 255 символов.",
        "Sayfa \"S\", satır 7: ad 255 karaktere kısaltıldı.",
    };
    // NameCutLine is checked in every language against the table above.
    for (int language = 0; language < kLanguageCount; ++language) {
        SetCurrentLanguage(language);
        EXPECT_EQ(NameCutLine("S", 7), QString::fromUtf8(lines[language]));
    }
    // A pair of surrogates is never split.
    QStringList errors;
    // kMaxNameLength - 1 letters plus a two-unit surrogate pair make kMaxNameLength + 1 units. A
    // cut at kMaxNameLength would split the pair, so BoundedName drops the whole pair.
    const QString emoji = QString(kMaxNameLength - 1, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(BoundedName(emoji, "S", 2, errors), QString(kMaxNameLength - 1, u'a'));
    // A name of exactly kMaxNameLength is kept with no line, so only the emoji case added a line.
    EXPECT_EQ(BoundedName(cut, "S", 2, errors), cut);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(XlsxImportTest, AnEmptyNumberCellReadsAsBlank) {
    TWorkbookFixture fixture = test::SampleSchoolWorkbook();
    // A value element holding nothing, or only a blank, is read as a blank cell rather than a
    // damaged file. Min and max therefore take their defaults, 3 and 6.
    test::SheetNamed(fixture, TextOf(192)).Xml =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetData><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>I</t></is></c>"
        "<c r=\"C2\"><v></v></c><c r=\"D2\" t=\"n\"><v> </v></c></row></sheetData></worksheet>";
    EXPECT_FALSE(Import(fixture).join(u'\n').contains(FileNotOpenedText()));
    const std::vector<TClassInfo> classes = fProject.Input().AllClasses();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].MinHoursPerDay, 3);  // the defaults of blank cells
    EXPECT_EQ(classes[0].MaxHoursPerDay, 6);
}

TEST_F(XlsxImportTest, ReadsLoadsUpToRow5001OfAHugeSheet) {
    // Builds rows 2 to 200000 as identical loads taken from shared strings. Loads are read up to
    // row 5001, giving 5000 loads, and the remaining 200000 - 5001 = 194999 rows get one line.
    QString rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    for (int r = 2; r <= 200000; ++r) {
        rows += QStringLiteral(
                    "<row r=\"%1\"><c r=\"A%1\" t=\"s\"><v>1</v></c><c r=\"B%1\" t=\"s\"><v>2</v>"
                    "</c><c r=\"C%1\" t=\"s\"><v>3</v></c><c r=\"D%1\"><v>1</v></c></row>")
                    .arg(r);
    }
    TWorkbookFixture fixture = test::SampleSchoolWorkbook();
    fixture.SharedStringsXml =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Teacher"
        "</t></si><si><t>M01</t></si><si><t>Musiqi</t></si><si><t>I</t></si></sst>";
    test::SheetNamed(fixture, TextOf(195)).Xml =
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
        rows + "</sheetData></worksheet>";
    EXPECT_EQ(Import(fixture),
              QStringList{"Sheet \"Loads\": 194999 rows past row 5001 were not read."});
    EXPECT_EQ(fProject.Input().LoadCount(), 5000);
}

// A sheet read to the last row of its range says how many rows it left behind; one
// that stopped at an empty name before it, as it should, says nothing.
TEST_F(XlsxImportTest, RowsPastASheetsRangeGetOneLineWithTheirCount) {
    // Classes and rooms are read up to row 1001. So 1502 data rows, which fill rows 2 to 1503,
    // leave 502 unread, and 1001 rows leave one, in the singular. Exactly 1000 teachers fit, with
    // no line. The subject sheet stops at its empty row 500 after reading rows 2 to 499, 498
    // names, and gives no line though 1600 rows were written.
    const struct {
        int CaptionRow;
        std::vector<const char*> SampleNames;  // the names the sample's other sheets use
        int Rows;                              // data rows, from row 2
        int EmptyRow;                          // 0 for none
        int Read;
        QStringList Lines;
    } cases[] = {
        {192, {"I", "II"}, 1502, 0, 1000, {"Sheet \"Classes\": 502 rows past row 1001 were not read."}},
        {192, {"I", "II"}, 5999, 0, 1000, {"Sheet \"Classes\": 4999 rows past row 1001 were not read."}},
        {192, {"I", "II"}, 1001, 0, 1000, {"Sheet \"Classes\": 1 row past row 1001 was not read."}},
        {192, {"I", "II"}, 1002, 0, 1000, {"Sheet \"Classes\": 2 rows past row 1001 were not read."}},
        {194, {"M01", "M02"}, 1000, 0, 1000, {}},
        {196, {"Musiqi kabineti"}, 1100, 0, 1000, {"Sheet \"Rooms\": 100 rows past row 1001 were not read."}},
        {193, {"Azərbaycan dili", "Riyaziyyat", "Fiziki tərbiyə", "Musiqi"}, 1600, 500, 498, {}},
    };
    // Maps each caption row to the count of what its sheet filled; for rooms, the class rooms are
    // subtracted.
    const auto countRead = [this](int captionRow) {
        const TScheduleInput& input = fProject.Input();
        switch (captionRow) {
            case 192: return input.ClassCount();
            case 193: return input.SubjectCount();
            case 194: return input.TeacherCount();
            default: return input.RoomCount() - input.ClassCount();  // less the class rooms
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("sheet %1, %2 rows").arg(c.CaptionRow).arg(c.Rows).toStdString());
        std::vector<TFixtureRow> rows{{"Name"}};
        // The first rows reuse the sample's own names, so loads and requirements on the other
        // sheets still find them.
        for (int row = 2; row <= c.Rows + 1; ++row) {
            const std::size_t i = static_cast<std::size_t>(row - 2);
            if (row == c.EmptyRow) rows.push_back({});
            else if (i < c.SampleNames.size()) rows.push_back({c.SampleNames[i]});
            else rows.push_back({QStringLiteral("n%1").arg(row)});
        }
        EXPECT_EQ(ImportWithSheet(c.CaptionRow, rows), c.Lines);
        EXPECT_EQ(countRead(c.CaptionRow), c.Read);
    }
}

// The template written and read back, in every language; checked by openpyxl and
// re-saved by LibreOffice.
class XlsxTemplateTest : public XlsxImportTest {
  protected:
    // Checks what the sample school gives, as in the whole-sample test.
    void ExpectSampleSchool() {
        const TScheduleInput& input = fProject.Input();
        EXPECT_EQ(input.ClassCount(), 2);
        for (const TClassInfo& c : input.AllClasses()) {
            EXPECT_EQ(c.WorkingDays, DefaultWorkingDays());
            EXPECT_EQ(c.MinHoursPerDay, 2);
            EXPECT_EQ(c.MaxHoursPerDay, 4);
        }
        EXPECT_EQ(input.SubjectCount(), 4);
        EXPECT_EQ(input.TeacherCount(), 2);
        for (const TTeacherInfo& t : input.AllTeachers()) EXPECT_EQ(t.TargetHoursPerCycle, 13);
        EXPECT_EQ(input.RoomCount(), 3);
        EXPECT_EQ(input.LoadCount(), 8);
        EXPECT_EQ(input.RoomRequirements().size(), 2u);
        EXPECT_TRUE(input.AllSplits().empty());
        EXPECT_TRUE(fProject.UseRoomMode());
    }

    // Runs a program to its end; its exit code, its output in output.
    static int Run(const QString& program, const QStringList& arguments, QString& output) {
        // Makes sure the test application exists before QProcess is used.
        test::WidgetApp();
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // Waits three minutes at most. A program still running then is killed and waited for, and
        // -1 is returned with the reason in output.
        if (!process.waitForFinished(180000)) {
            process.kill();
            process.waitForFinished();
            output = "did not end: " + process.errorString();
            return -1;
        }
        output = QString::fromUtf8(process.readAll());
        // A crash also counts as -1, whatever exit code it left.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

// A template travels between planners: made in any language, it imports in any.
TEST_F(XlsxTemplateTest, TemplateImportsAsTheSampleSchoolInEveryLanguage) {
    // Tries every pair of export language and import language. Room mode is reset each time, so
    // each import must turn it on again.
    for (int made = 0; made < kLanguageCount; ++made) {
        SetCurrentLanguage(made);
        const QString path = fDir.filePath(QStringLiteral("template%1.xlsx").arg(made));
        ExportXlsxTemplate(path);
        for (int language = 0; language < kLanguageCount; ++language) {
            SCOPED_TRACE(QStringLiteral("made in %1, imported in %2").arg(made).arg(language).toStdString());
            SetCurrentLanguage(language);
            fProject.SetUseRoomMode(false);
            EXPECT_EQ(Import(path), QStringList());
            ExpectSampleSchool();
        }
    }
}

// An archive comment may hold any bytes, an end record's signature among them.
TEST_F(XlsxTemplateTest, TemplateWithAnEndRecordQuotedInItsCommentImports) {
    const QString path = fDir.filePath("quoted.xlsx");
    ExportXlsxTemplate(path);
    QByteArray bytes = test::ReadAll(path);
    // A template written by ExportXlsxTemplate ends with the end-of-central-directory record,
    // signature PK\x05\x06. The comment then quotes such a record, so the import must find the
    // real record and not the copy in the comment.
    ASSERT_TRUE(bytes.mid(bytes.size() - test::kEndRecordSize).startsWith("PK\x05\x06"));
    test::SetArchiveComment(bytes, "copied from " + test::QuotedEndRecord());
    test::WriteAll(path, bytes);
    EXPECT_EQ(Import(path), QStringList());
    ExpectSampleSchool();
}

TEST_F(XlsxTemplateTest, OpenpyxlFindsTheLayoutStylesAndTypes) {
    const QString path = fDir.filePath("Korvane_Template.xlsx");
    ExportXlsxTemplate(path);
    QString output;
    // The script's output is printed when it exits with a non-zero code.
    const int exitCode =
        Run("/usr/bin/python3",
            {KORVANE_SOURCE_DIR "/tests/designer/scripts/check_xlsx_template.py", path}, output);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
}

TEST_F(XlsxTemplateTest, TemplateResavedByLibreOfficeImportsTheSame) {
    const QString path = fDir.filePath("Korvane_Template.xlsx");
    ExportXlsxTemplate(path);
    const QString outDir = fDir.filePath("resaved");
    // Uses a profile under the build directory, so LibreOffice neither uses nor alters the user's
    // own profile.
    const QString profile = QStringLiteral("file://" KORVANE_BINARY_DIR "/soffice-profile");
    QString output;
    ASSERT_EQ(Run("soffice",
                  {"-env:UserInstallation=" + profile, "--headless", "--norestore", "--convert-to",
                   "xlsx", "--outdir", outDir, path},
                  output),
              0)
        << output.toStdString();
    const QString resaved = outDir + "/Korvane_Template.xlsx";
    ASSERT_TRUE(QFileInfo::exists(resaved)) << output.toStdString();
    // The bytes must differ, showing the file really was rewritten.
    EXPECT_NE(test::ReadAll(resaved), test::ReadAll(path));
    EXPECT_EQ(Import(resaved), QStringList());
    ExpectSampleSchool();
}

TEST_F(XlsxTemplateTest, TemplateResavedByOpenpyxlImportsTheSame) {
    const QString path = fDir.filePath("Korvane_Template.xlsx");
    const QString resaved = fDir.filePath("openpyxl.xlsx");
    ExportXlsxTemplate(path);
    QString output;
    // openpyxl loads the template and saves it under a new name, which must then import as the
    // sample school.
    ASSERT_EQ(
        Run("/usr/bin/python3",
            {"-c", "import openpyxl, sys; openpyxl.load_workbook(sys.argv[1]).save(sys.argv[2])",
             path, resaved},
            output),
        0)
        << output.toStdString();
    EXPECT_EQ(Import(resaved), QStringList());
    ExpectSampleSchool();
}

}  // namespace
}  // namespace korvane
