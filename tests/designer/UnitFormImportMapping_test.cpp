/*
 * Tests drive the import-mapping dialog the way a user would. SetUp exports the template workbook
 * into a temporary directory, and each test opens a TFormImportMapping over its own project. Tests
 * queue file names and answers in fDialogs, pick sheets and columns in the combos, and click
 * buttons. They then check the memo, the recorded boxes, the dialog result and the project's input
 * compared as JSON. Other tests call ImportMapped with a TImportMapping built in code, skipping
 * the dialog, and the last two check the free helpers that turn a choice into a column index and
 * read unmapped cells.
 */
#include "designer/UnitFormImportMapping.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <span>

#include "designer/KorvaneXlsxImport.h"
#include "document/KorvaneClasses.h"
#include "engine/UnitVyTableJson.h"
#include "platform/WorkbookReader.h"
#include "platform/widgets/ScreenCursors.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/designer/PlannersSchool.h"
#include "tests/designer/XlsxImportFixtures.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/ScriptedBoxes.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using test::TFixtureRow;
using test::TWorkbookFixture;

// Combos that must name a column: after a browse each holds the 26 letters A to Z with A current,
// so these columns are never unmapped.
const char* const kColumnCombos[] = {"fCmbCName",    "fCmbSName",  "fCmbTName", "fCmbLTeacher",
                                     "fCmbLSubject", "fCmbLClass", "fCmbLHours"};
// Optional columns: after a browse each holds 27 choices with "—" current, and MappedColumnIndex
// reads "—" as -1, so the field's default is used.
const char* const kOptionalCombos[] = {"fCmbCDays", "fCmbCMin", "fCmbCMax", "fCmbTTarget"};
// One sheet choice per group (classes, subjects, teachers, loads); each is filled with the
// workbook's sheet names, the first one current.
const char* const kSheetCombos[] = {"fCmbCSheet", "fCmbSSheet", "fCmbTSheet", "fCmbLSheet"};
// The first data row of each group: 2 by default, so row 1 is a header, within 1 to 1000.
const char* const kRowSpins[] = {"fSpnCRow", "fSpnSRow", "fSpnTRow", "fSpnLRow"};

class FormImportMappingTest : public ::testing::Test {
  protected:
    // The template is exported afresh for each test into fDir, because some tests overwrite or
    // damage it in place.
    void SetUp() override {
        test::WidgetApp();
        SetCurrentLanguage(0);
        test::FailOnUnscripted(fDialogs);
        fTemplate = fDir.filePath("Korvane_Template.xlsx");
        ExportXlsxTemplate(fTemplate);
    }
    // The language is global state that several tests change, so it is reset here too; otherwise a
    // later test would see another language.
    void TearDown() override { SetCurrentLanguage(0); }

    template <typename T>
    T* Control(const char* name) {
        // Controls are found by object name. EXPECT rather than ASSERT records the missing name,
        // but the null pointer is still returned.
        T* control = fForm->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QComboBox* Combo(const char* name) { return Control<QComboBox>(name); }
    QString Memo() { return Control<QPlainTextEdit>("fMemoErrors")->toPlainText(); }
    // A refused import: the input as it was, the project unmodified, the dialog open.
    void ExpectRefusedWithoutAChange(const std::string& inputBefore) {
        EXPECT_EQ(ToJson(fProject.Input()), inputBefore);
        EXPECT_FALSE(fProject.IsModified());
        EXPECT_NE(fForm->result(), QDialog::Accepted);
        EXPECT_EQ(CurrentScreenCursor(), crDefault);
    }

    void Click(const char* button) {
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    }
    void Browse(const QString& path) {
        // The file name is queued before the click, so the open box the button raises consumes it;
        // queuing std::nullopt instead acts as a cancelled box.
        fDialogs.Texts.push_back(path);
        Click("fBtnBrowse");
    }
    void Choose(const char* combo, const QString& text) {
        QComboBox* box = Combo(combo);
        const int index = box->findText(text);
        // ASSERT in a void helper returns only from the helper; the failure is still recorded and
        // the test goes on with the combo unchanged.
        ASSERT_GE(index, 0) << combo << " has no " << text.toStdString();
        box->setCurrentIndex(index);
    }
    // The template's sheets and every column of its layout.
    void ChooseTemplateLayout() {
        Choose("fCmbCSheet", "Classes");
        Choose("fCmbCDays", "B");
        Choose("fCmbCMin", "C");
        Choose("fCmbCMax", "D");
        Choose("fCmbSSheet", "Subjects");
        Choose("fCmbTSheet", "Teachers");
        Choose("fCmbTTarget", "B");
        Choose("fCmbLSheet", "Loads");
        Choose("fCmbLSubject", "B");
        Choose("fCmbLClass", "C");
        Choose("fCmbLHours", "D");
    }

    QString Write(const TWorkbookFixture& fixture) {
        // fCount makes each written file distinct (mapped0.xlsx, mapped1.xlsx, …), so a loop
        // writing one workbook per case never reuses a path.
        const QString path = fDir.filePath(QStringLiteral("mapped%1.xlsx").arg(fCount++));
        test::WriteWorkbook(path, fixture);
        return path;
    }

    // Each call replaces any earlier form; the project pointer is kept, so fProject must outlive
    // fForm.
    void Open() { fForm = std::make_unique<TFormImportMapping>(nullptr, &fProject); }

    QTemporaryDir fDir;
    int fCount = 0;
    QString fTemplate;
    TScriptedDialogs fDialogs;
    // A fresh project with empty input: imports into it raise no yes/no question, while tests that
    // fill the input must script an answer.
    TKorvane_Project fProject{psNew, "School"};
    // Declared after fProject, so it is destroyed first and never outlives the project it points
    // to.
    std::unique_ptr<TFormImportMapping> fForm;
};

TEST_F(FormImportMappingTest, ShowsEveryControlInEachLanguageWithItsDefaults) {
    // Each language gets a fresh form, since texts are read when the form is built.
    for (int language = 0; language < kLanguageCount; ++language) {
        SCOPED_TRACE(language);
        SetCurrentLanguage(language);
        Open();
        EXPECT_EQ(fForm->windowTitle(), TextOf(207, language));
        EXPECT_EQ(Control<QLabel>("fLblFile")->text(), TextOf(36, language));
        EXPECT_TRUE(Control<QLineEdit>("fEditFile")->isReadOnly());
        EXPECT_EQ(Control<QPushButton>("fBtnBrowse")->text(), TextOf(208, language));
        EXPECT_EQ(Control<QPushButton>("fBtnImport")->text(), TextOf(191, language));
        EXPECT_EQ(Control<QPushButton>("fBtnCancel")->text(), TextOf(35, language));
        EXPECT_EQ(Control<QCheckBox>("fChkFillTeacher")->text(), TextOf(216, language));
        EXPECT_TRUE(Control<QCheckBox>("fChkFillTeacher")->isChecked());
        EXPECT_TRUE(Control<QPlainTextEdit>("fMemoErrors")->isReadOnly());
        const std::pair<const char*, int> groups[] = {
            {"fGrpClass", 192}, {"fGrpSubject", 193}, {"fGrpTeacher", 194}, {"fGrpLoad", 195}};
        for (const auto& [name, row] : groups)
            EXPECT_EQ(Control<QGroupBox>(name)->title(), " " + TextOf(row, language) + " ");
        for (const char* name : kRowSpins) {
            QSpinBox* spin = Control<QSpinBox>(name);
            EXPECT_EQ(spin->value(), 2);
            EXPECT_EQ(spin->minimum(), 1);
            EXPECT_EQ(spin->maximum(), 1000);
        }
        // Spans let one loop walk the three arrays despite their different lengths; all combos
        // stay empty until a file is browsed.
        for (const auto& names : {std::span<const char* const>(kColumnCombos),
                                  std::span<const char* const>(kOptionalCombos),
                                  std::span<const char* const>(kSheetCombos)}) {
            for (const char* name : names) EXPECT_EQ(Combo(name)->count(), 0) << name;
        }
    }
}

TEST_F(FormImportMappingTest, BrowseFillsTheSheetAndColumnChoices) {
    SetCurrentLanguage(2);
    // The template is exported again after the switch to language 2, so its sheet names are in
    // that language and match TextOf in it.
    ExportXlsxTemplate(fTemplate);
    Open();
    // The cancelled browse still records a box, so the real browse below is Boxes[1].
    fDialogs.Texts.push_back(std::nullopt);  // cancelled: nothing changes
    Click("fBtnBrowse");
    EXPECT_EQ(Combo("fCmbCSheet")->count(), 0);
    Browse(fTemplate);

    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btOpen);
    EXPECT_EQ(fDialogs.Boxes[1].File.DefaultSuffix, "xlsx");
    EXPECT_EQ(fDialogs.Boxes[1].File.Filter, "Excel (*.xlsx)|*.xlsx");
    EXPECT_EQ(Control<QLineEdit>("fEditFile")->text(), fTemplate);
    const QStringList sheets{TextOf(192), TextOf(193), TextOf(194),
                             TextOf(195), TextOf(196), TextOf(197)};
    // The expected sheet names are the six texts in the current language, in workbook order.
    EXPECT_EQ(fForm->SheetNames(), sheets);
    for (const char* name : kSheetCombos) {
        EXPECT_EQ(Combo(name)->count(), 6) << name;
        EXPECT_EQ(Combo(name)->currentText(), TextOf(192)) << name;
    }
    for (const char* name : kColumnCombos) {
        EXPECT_EQ(Combo(name)->count(), 26) << name;
        EXPECT_EQ(Combo(name)->currentText(), "A") << name;
        EXPECT_EQ(Combo(name)->itemText(25), "Z") << name;
    }
    for (const char* name : kOptionalCombos) {
        EXPECT_EQ(Combo(name)->count(), 27) << name;
        EXPECT_EQ(Combo(name)->currentText(), "—") << name;
    }
    fForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    // The screenshot is written for inspection only; the test checks just that saving succeeded.
    EXPECT_TRUE(fForm->grab().save(KORVANE_BINARY_DIR "/import-mapping-ru.png"));
}

TEST_F(FormImportMappingTest, BrowseOfAnUnreadableFileShowsTheErrorAndKeepsTheChoices) {
    Open();
    Browse(fTemplate);
    Choose("fCmbLSheet", "Loads");
    const QString junk = fDir.filePath("junk.xlsx");
    test::WriteAll(junk, "not a workbook");
    Browse(junk);
    // Boxes: the template browse, the junk browse, then the error message for the junk file.
    ASSERT_EQ(fDialogs.Boxes.size(), 3u);
    EXPECT_EQ(fDialogs.Boxes[2].Type, TBoxType::btMessage);
    EXPECT_EQ(fDialogs.Boxes[2].Kind, TMsgKind::mkError);
    EXPECT_EQ(fDialogs.Boxes[2].Text, "Fayl XLSX iş kitabı deyil.");
    EXPECT_EQ(fForm->File(), junk);  // the name is taken over all the same
    EXPECT_EQ(Control<QLineEdit>("fEditFile")->text(), junk);
    // The choices from the readable template stay, including the sheet picked before the failed
    // browse.
    EXPECT_EQ(Combo("fCmbLSheet")->count(), 6);
    EXPECT_EQ(Combo("fCmbLSheet")->currentText(), "Loads");
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
}

TEST_F(FormImportMappingTest, ImportsTheTemplateWithItsColumnsChosenAndCloses) {
    Open();
    Browse(fTemplate);
    ChooseTemplateLayout();
    fForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
    EXPECT_TRUE(fForm->grab().save(KORVANE_BINARY_DIR "/import-mapping.png"));
    Click("fBtnImport");

    // Only the open box and the success box: an empty input needs no confirmation before it is
    // replaced.
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);  // no question: the input was empty
    EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btMessage);
    EXPECT_EQ(fDialogs.Boxes[1].Text,
              "Import successful: 2 classes, 4 subjects, 2 teachers, 8 loads.");
    EXPECT_EQ(fForm->result(), QDialog::Accepted);
    const TScheduleInput& input = fProject.Input();
    for (const TClassInfo& c : input.AllClasses()) {
        // Minimum 2 and maximum 4 come from the template's C and D columns; compare the defaults 3
        // and 6 when these columns are left unmapped.
        EXPECT_EQ(c.MinHoursPerDay, 2);
        EXPECT_EQ(c.MaxHoursPerDay, 4);
    }
    for (const TTeacherInfo& t : input.AllTeachers()) EXPECT_EQ(t.TargetHoursPerCycle, 13);
    // The two rooms exist only because each class brings one; no rooms sheet is mapped.
    EXPECT_EQ(input.RoomCount(), 2);  // no rooms are read here: the class rooms only
    EXPECT_FALSE(fProject.UseRoomMode());
    EXPECT_TRUE(fProject.IsModified());
}

// A mapping that yields no loads holds no school: it changes nothing and says why.
TEST_F(FormImportMappingTest, DefaultColumnsReportEveryLoadsSubjectAndImportNothing) {
    test::FillSmallSchoolInput(fProject.Input());
    fProject.SetIsModified(false);
    const std::string before = ToJson(fProject.Input());
    Open();
    Browse(fTemplate);
    Choose("fCmbSSheet", "Subjects");
    Choose("fCmbTSheet", "Teachers");
    Choose("fCmbLSheet", "Loads");
    // The input is filled, so the replace question is asked once and answered yes before the
    // mapping is read.
    fDialogs.Answers = {TDialogAnswer::daYes};
    Click("fBtnImport");

    QStringList expected;
    // With the loads' subject column left at A, each load row 2 to 9 looks its column A value up
    // as a subject and fails, rows 2 to 5 with one value and 6 to 9 with another.
    for (int row = 2; row <= 9; ++row)
        expected << QStringLiteral("Yük (sətir %1): fənn \"%2\" tapılmadı.")
                        .arg(row)
                        .arg(row <= 5 ? "M01" : "M02");
    // Every load row was dropped, so the loads table is empty and the whole import is refused.
    expected << "No rows were read for \"Loads\"."
             << "Nothing was imported: the school is unchanged.";
    EXPECT_EQ(Memo(), expected.join('\n'));
    ExpectRefusedWithoutAChange(before);
}

TEST_F(FormImportMappingTest, EveryEmptyTableHasItsLineInTheCurrentLanguage) {
    const std::string before = ToJson(fProject.Input());
    TWorkbookFixture fixture;
    // A single sheet holding only a header: every group defaults to sheet "Data" from row 2, so
    // each of the four tables reads no row.
    fixture.Sheets = {{"Data", test::SheetXml({{"Class", "Subject", "Teacher"}})}};
    SetCurrentLanguage(2);
    Open();
    Browse(Write(fixture));
    // No answer is scripted: the project's input is empty, so no question is asked.
    Click("fBtnImport");
    EXPECT_EQ(Memo(), QString::fromUtf8("Для \"Классы\" не прочитано ни одной строки.\n"
                                        "Для \"Предметы\" не прочитано ни одной строки.\n"
                                        "Для \"Учителя\" не прочитано ни одной строки.\n"
                                        "Для \"Нагрузка\" не прочитано ни одной строки.\n"
                                        "Ничего не импортировано: данные школы не изменены."));
    ExpectRefusedWithoutAChange(before);
}

// The template's sheets and every column of its layout, as ChooseTemplateLayout picks them.
TImportMapping TemplateLayoutMapping() {
    // Fields not set keep TImportMapping's defaults; column indices are zero-based, so column B is
    // 1.
    TImportMapping m;
    m.Classes = {"Classes", 2};
    m.ClassDays = 1;
    m.ClassMin = 2;
    m.ClassMax = 3;
    m.Subjects = {"Subjects", 2};
    m.Teachers = {"Teachers", 2};
    m.TeacherTarget = 1;
    m.Loads = {"Loads", 2};
    m.LoadSubject = 1;
    m.LoadClass = 2;
    m.LoadHours = 3;
    return m;
}

// The same tables as the fixed layout's: nothing of the planner's school changes.
TEST_F(FormImportMappingTest, AWorkbookThatHoldsNoSchoolChangesNothingAndSaysWhy) {
    // The shared helper feeds every empty-school workbook through this lambda and checks that each
    // one is refused with its lines.
    test::ExpectEveryEmptySchoolRefused(
        [&](TKorvane_Project& school, const TWorkbookFixture& workbook) {
            return ImportMapped(school, Write(workbook), TemplateLayoutMapping());
        });
}

TEST_F(FormImportMappingTest, ARefusedImportShowsItsLinesAndNoSuccessBox) {
    test::FillSmallSchoolInput(fProject.Input());
    fProject.SetIsModified(false);
    const std::string before = ToJson(fProject.Input());
    Open();
    // The last empty-school case, here taken through the dialog rather than ImportMapped.
    Browse(Write(test::EmptySchoolWorkbooks().back().Workbook));
    ChooseTemplateLayout();
    fDialogs.Answers = {TDialogAnswer::daYes};
    Click("fBtnImport");
    EXPECT_EQ(Memo(), test::EmptySchoolWorkbooks().back().Lines.join('\n'));
    // A refused import shows neither a success box nor an error box; only the question and the
    // open box are recorded.
    for (const TRecordedBox& box : fDialogs.Boxes) EXPECT_NE(box.Type, TBoxType::btMessage);
    ExpectRefusedWithoutAChange(before);
}

TEST_F(FormImportMappingTest, NamesAlikeUpToTheCutAreOneAndTheRepeatsRowsAreReported) {
    for (const test::TLongNameCase& c : test::LongNameCases()) {
        // Cases whose names sheet is 196 are skipped, since this mapping reads no rooms.
        if (c.NamesSheet == 196) continue;  // no rooms here
        SCOPED_TRACE(c.Kind);
        // Each case writes its own file, and the lines expected come from c.Lines(false).
        EXPECT_EQ(ImportMapped(fProject, Write(c.Workbook()), TemplateLayoutMapping()),
                  c.Lines(false));
        const TScheduleInput& input = fProject.Input();
        // Two fewer than the fixture's rows are expected, both for the names and for the
        // references to them.
        EXPECT_EQ(c.Count(input), static_cast<int>(c.NamesRows.size()) - 2);
        EXPECT_EQ(c.References(input), static_cast<int>(c.ReferringRows.size()) - 2);
        EXPECT_TRUE(input.AllSplits().empty());
    }
}

TEST_F(FormImportMappingTest, DefaultClassColumnsReadTheClassDefaults) {
    Open();
    Browse(fTemplate);
    Choose("fCmbSSheet", "Subjects");
    Choose("fCmbTSheet", "Teachers");
    Choose("fCmbLSheet", "Loads");
    // Only the loads' columns are chosen; the classes' days, minimum and maximum stay "—" and so
    // take their defaults.
    Choose("fCmbLSubject", "B");
    Choose("fCmbLClass", "C");
    Choose("fCmbLHours", "D");
    Click("fBtnImport");
    EXPECT_EQ(fForm->result(), QDialog::Accepted);
    const std::vector<TClassInfo> classes = fProject.Input().AllClasses();
    ASSERT_EQ(classes.size(), 2u);
    for (const TClassInfo& c : classes) {
        EXPECT_EQ(c.WorkingDays, DefaultWorkingDays());
        EXPECT_EQ(c.MinHoursPerDay, 3);
        EXPECT_EQ(c.MaxHoursPerDay, 6);
    }
    EXPECT_EQ(fProject.Input().LoadCount(), 8);
}

class FormImportMappingLoadsTest : public FormImportMappingTest {
  protected:
    // Names on sheet "Data" (classes in A, subjects in B, teachers in C), loads on "L".
    // A repeated class name in row 4 when asked.
    void OpenLoads(const std::vector<TFixtureRow>& loads, bool repeatClass = false) {
        // Classes are in column A, the combo default; subjects (B) and teachers (C) are chosen
        // below. Every group but loads keeps sheet "Data", the first sheet, from row 2.
        std::vector<TFixtureRow> names{
            {"Class", "Subject", "Teacher"}, {"5A", "Math", "Aliyev"}, {"5B", "Music", "Babayev"}};
        // Row 4 repeats a class name, to check how a duplicate is reported.
        if (repeatClass) names.push_back({"5A"});
        TWorkbookFixture fixture;
        fixture.Sheets = {{"Data", test::SheetXml(names)}, {"L", test::SheetXml(loads)}};
        Open();
        Browse(Write(fixture));
        Choose("fCmbSName", "B");
        Choose("fCmbTName", "C");
        // On sheet "L" the teacher stays in column A, with subject, class and hours in B, C, D.
        Choose("fCmbLSheet", "L");
        Choose("fCmbLSubject", "B");
        Choose("fCmbLClass", "C");
        Choose("fCmbLHours", "D");
    }

    std::vector<std::vector<std::int32_t>> Loads() const {
        std::vector<std::vector<std::int32_t>> loads;
        // Each load is flattened to teacher, subject, class and hours in AllLoads order, so
        // expected vectors can be compared whole.
        for (const TLoad& l : fProject.Input().AllLoads())
            loads.push_back({l.TeacherID, l.SubjectID, l.ClassID, l.HoursPerCycle});
        return loads;
    }
};

// Trace: row 2 is read; row 3 takes the teacher from row 2; rows 4 and 5 are two blanks and
// reading goes on; row 6 is read; rows 7 to 9 are the third blank in a row, so row 10 is never
// read.
const std::vector<TFixtureRow> kBlockedLoads = {
    {"Teacher", "Subject", "Class", "Hours"},
    {"Aliyev", "Math", "5A", 1},
    {{}, "Music", "5A", 2},  // the teacher from above
    {},
    {{}, {}, {}, 0},  // blank as read: hours 0
    {"Babayev", "Math", "5B", 3},
    {},
    {},
    {},  // the third blank row in a row ends the loads
    {"Babayev", "Music", "5B", 4},
};

TEST_F(FormImportMappingLoadsTest, ReadsBlocksAcrossTwoBlankRowsAndFillsTheTeacherFromAbove) {
    OpenLoads(kBlockedLoads);
    Click("fBtnImport");
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Text,
              "Import successful: 2 classes, 2 subjects, 2 teachers, 3 loads.");
    // IDs follow the order of names on "Data": 5A=1 and 5B=2, Math=1 and Music=2, the first
    // teacher 1 and the second 2. Row 10 would have added {2, 2, 2, 4}.
    EXPECT_EQ(Loads(),
              (std::vector<std::vector<std::int32_t>>{{1, 1, 1, 1}, {1, 2, 1, 2}, {2, 1, 2, 3}}));
}

TEST_F(FormImportMappingLoadsTest, WithoutFillAnEmptyTeacherIsReportedAndDuplicatesCarryNoRow) {
    OpenLoads(kBlockedLoads, true);
    Control<QCheckBox>("fChkFillTeacher")->setChecked(false);
    Click("fBtnImport");
    // Without filling, row 3's empty teacher is not found and the load is dropped; the duplicate
    // class line names no row.
    EXPECT_EQ(Memo(), "Sinif \"5A\" təkrarlanır.\nYük (sətir 3): müəllim \"\" tapılmadı.");
    EXPECT_EQ(Loads(), (std::vector<std::vector<std::int32_t>>{{1, 1, 1, 1}, {2, 1, 2, 3}}));
}

TEST_F(FormImportMappingTest, ImportTwiceAsksTwiceAndNoKeepsTheInput) {
    test::FillSmallSchoolInput(fProject.Input());
    Open();
    Browse(fTemplate);
    Choose("fCmbLSheet", "Loads");
    // Three imports over a non-empty input give three questions: yes, yes, then no.
    fDialogs.Answers = {TDialogAnswer::daYes, TDialogAnswer::daYes, TDialogAnswer::daNo};
    const std::string before = ToJson(fProject.Input());
    // With only the loads sheet chosen, every column stays at A, so no load is read and the yes
    // answer changes nothing.
    Click("fBtnImport");  // every load names its subject by the wrong column: refused
    EXPECT_EQ(ToJson(fProject.Input()), before);
    ChooseTemplateLayout();
    Click("fBtnImport");
    EXPECT_EQ(fForm->result(), QDialog::Accepted);
    const std::string imported = ToJson(fProject.Input());
    // The form stays usable after it is accepted; this third import is answered no, so the
    // imported input stays and the memo stays empty.
    Click("fBtnImport");

    std::vector<QString> questions;
    for (const TRecordedBox& box : fDialogs.Boxes) {
        if (box.Type == TBoxType::btYesNo) questions.push_back(box.Text);
    }
    EXPECT_EQ(questions, std::vector<QString>(3, TextOf(335)));
    EXPECT_EQ(ToJson(fProject.Input()), imported);
    EXPECT_EQ(Memo(), "");
}

TEST_F(FormImportMappingTest, UnreadableFileAtImportChangesNothing) {
    test::FillSmallSchoolInput(fProject.Input());
    fProject.SetIsModified(false);
    const std::string before = ToJson(fProject.Input());
    Open();
    Browse(fTemplate);
    ChooseTemplateLayout();

    // The loads sheet is damaged: found when classes, subjects and teachers are read.
    TWorkbookFixture damaged = test::SampleSchoolWorkbook();
    std::vector<test::TZipFixtureEntry> entries = test::WorkbookEntries(damaged);
    for (auto& entry : entries) {
        // The template is overwritten after the browse, so the import reads the damaged file; the
        // fourth sheet part gets truncated XML.
        if (entry.Name == test::SheetPartName(3)) entry.Bytes = "<worksheet><sheetData><row>";
    }
    test::WriteZip(fTemplate, entries);
    // Both imports ask the replace question before reading the file, so two yes answers are
    // queued.
    fDialogs.Answers = {TDialogAnswer::daYes, TDialogAnswer::daYes};
    Click("fBtnImport");
    EXPECT_EQ(Memo(), "Fayl açılmadı: İş kitabı zədələnib: xl/worksheets/sheet4.xml.");

    // The second import reads bytes that are no workbook at all.
    test::WriteAll(fTemplate, QByteArray(100, 'x'));
    Click("fBtnImport");
    EXPECT_EQ(Memo(), "Fayl açılmadı: Fayl XLSX iş kitabı deyil.");

    ExpectRefusedWithoutAChange(before);
}

TEST_F(FormImportMappingTest, RunningOutOfMemoryGivesTheSingleLineAndChangesNothing) {
    test::FillSmallSchoolInput(fProject.Input());
    fProject.SetIsModified(false);
    const std::string before = ToJson(fProject.Input());
    Open();
    Browse(fTemplate);
    ChooseTemplateLayout();
    int kept = 0;
    // The hook throws std::bad_alloc on the 30th allocation while the workbook is read.
    SetWorkbookAllocationHook([&](std::size_t) {
        if (++kept == 30) throw std::bad_alloc();
    });
    fDialogs.Answers = {TDialogAnswer::daYes};
    Click("fBtnImport");
    // The hook is global, so it is cleared right after the click, before any expectation, and so
    // no later test inherits it.
    SetWorkbookAllocationHook({});
    EXPECT_EQ(Memo(), "Fayl açılmadı: İş kitabı həddən artıq böyükdür.");
    ExpectRefusedWithoutAChange(before);
}

// Every group reads sheet "Data" from firstRow: class, subject, teacher, hours.
TImportMapping DataSheetMapping(int firstRow) {
    TImportMapping mapping;
    // Every group starts at firstRow; with 1 there is no header row and the first row is data.
    // Class name and load class both read column A.
    mapping.Classes = {"Data", firstRow};
    mapping.Subjects = {"Data", firstRow};
    mapping.SubjectName = 1;
    mapping.Teachers = {"Data", firstRow};
    mapping.TeacherName = 2;
    mapping.Loads = {"Data", firstRow};
    mapping.LoadSubject = 1;
    mapping.LoadClass = 0;
    mapping.LoadTeacher = 2;
    mapping.LoadHours = 3;
    return mapping;
}

TEST_F(FormImportMappingTest, ControlCharactersInNamesAreReplacedAsTheExportsDo) {
    const TImportMapping mapping = DataSheetMapping(1);
    // Each _xHHHH_ escape for a control character drops out of the name: "M_x0001_N" becomes
    // "M_N".
    const QString path = Write(test::OneSheet(
        "Data", test::SheetXml({{"III_x0000_x", "Art_x001F_", "M_x0001_N", 2}})));
    // An empty list: no line is reported for the removed characters.
    EXPECT_EQ(ImportMapped(fProject, path, mapping), QStringList());
    ASSERT_EQ(fProject.Input().AllClasses().size(), 1u);
    EXPECT_EQ(fProject.Input().AllClasses()[0].Name, "III_x");
    EXPECT_EQ(fProject.Input().AllSubjects()[0].Name, "Art_");
    EXPECT_EQ(fProject.Input().AllTeachers()[0].Name, "M_N");
    EXPECT_EQ(fProject.Input().LoadCount(), 1);
}

TEST_F(FormImportMappingTest, ANameLongerThanANameMayBeIsCutWithALineNamingItsSheetAndRow) {
    const TImportMapping mapping = DataSheetMapping(2);
    // 300 characters against a cut at kMaxNameLength, which the line states as 255.
    const QString longName = QString(300, u'K');
    const QString path =
        Write(test::OneSheet("Data", test::SheetXml({{"Class", "Subject", "Teacher", "Hours"},
                                                     {longName, "Art", "M", 2}})));
    const QString line = "Sheet \"Data\", row 2: the name was cut to 255 characters.";
    // Once as the class's name, once as the load's class.
    EXPECT_EQ(ImportMapped(fProject, path, mapping), QStringList({line, line}));
    ASSERT_EQ(fProject.Input().AllClasses().size(), 1u);
    EXPECT_EQ(fProject.Input().AllClasses()[0].Name, longName.left(kMaxNameLength).toStdString());
    EXPECT_EQ(fProject.Input().LoadCount(), 1);
}

TEST_F(FormImportMappingTest, ImportWithoutAFileSaysSoAndCloseCancels) {
    Open();
    // Without a file the form raises no box and only writes the memo.
    Click("fBtnImport");
    EXPECT_EQ(Memo(), "Fayl seçilməyib.");
    EXPECT_TRUE(fDialogs.Boxes.empty());
    fForm->show();
    Click("fBtnCancel");
    EXPECT_EQ(fForm->result(), QDialog::Rejected);
    EXPECT_FALSE(fForm->isVisible());
}

TEST_F(FormImportMappingTest, IsSizedForTheScreenAndCentredOnItsWindow) {
    QWidget mainWindow;
    mainWindow.setGeometry(50, 60, 1200, 1000);
    TFormImportMapping form(&mainWindow, &fProject);
    // 720 logical pixels scaled by the screen's DPI over 96: 720 at 96 DPI, 1080 at 144 DPI.
    const int side = static_cast<int>(720 * form.logicalDpiX() / 96.0);
    EXPECT_EQ(form.size(), QSize(side, side));
    // Centred on the parent's frame, including its window decorations.
    EXPECT_EQ(form.geometry().center(), mainWindow.frameGeometry().center());
}

TEST(MappedColumnIndexTest, ReadsTheLetterOfAChoice) {
    // Only a single letter A to Z maps, to 0 to 25; "—", empty, lowercase, "[" just past Z, and
    // digits give -1.
    const std::pair<const char*, int> cases[] = {{"A", 0}, {"D", 3},  {"Z", 25}, {"—", -1},
                                                 {"", -1}, {"a", -1}, {"[", -1}, {"1", -1}};
    for (const auto& [choice, expected] : cases)
        EXPECT_EQ(MappedColumnIndex(QString::fromUtf8(choice)), expected) << choice;
    // A QComboBox needs the application object, so it is created before the combo overload is
    // tested.
    test::WidgetApp();
    QComboBox combo;
    // An empty combo and a combo with no current index both read as unmapped (-1); otherwise the
    // current letter is read, so "B" gives 1.
    EXPECT_EQ(MappedColumnIndex(combo), -1);
    combo.addItems({"A", "B"});
    combo.setCurrentIndex(1);
    EXPECT_EQ(MappedColumnIndex(combo), 1);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(MappedColumnIndex(combo), -1);
}

TEST(MappedReadingTest, UnmappedColumnsReadAsEmptyAndDefault) {
    // An unmapped column (-1) reads as empty text or the given default, without touching the
    // sheet, even when it is null; an empty day list yields the default working days.
    EXPECT_EQ(GetMappedText(nullptr, 2, -1), "");
    EXPECT_EQ(GetMappedInt(nullptr, 2, -1, 6), 6);
    EXPECT_EQ(ParseMappedDayList("").Bits, DefaultWorkingDays().Bits);
}

}  // namespace
}  // namespace korvane
