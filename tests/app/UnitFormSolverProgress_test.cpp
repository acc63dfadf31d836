// The Run command without its worker: the dialog's texts and cancel, the gates
// before a run, the failure report, the status line, the lock step on a hand-built
// two-week timetable, the outcome, the whole command in the main window, and the
// dialog's pictures mid-run.
#include "app/UnitFormSolverProgress.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <map>

#include "app/UnitMain.h"
#include "document/KorvaneCommands.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableCost.h"
#include "engine/UnitVyTableValidation.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ScreenCursors.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/StatusBar.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ScriptedBoxesFixture.h"
#include "tests/app/WidgetApp.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/QStringPrinter.h"
#include "tools/korvane-solve/SchoolGenerator.h"

namespace korvane {
namespace {

// Upper bound in milliseconds for every wait on a real solver run; when a wait runs out, the
// expectation fails and the test goes on instead of hanging.
constexpr int kRunTimeoutMs = 120000;

// Spins the event loop until the dialog is hidden, then hands back its result code, so a modal
// script can return what exec would have returned; after a timeout it returns whatever result the
// still-open dialog holds.
int WaitUntilClosed(QDialog& dialog) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, kRunTimeoutMs));
    return dialog.result();
}

// Base fixture for the dialog tests: scripted message boxes from the base class, plus a cursor
// reset on teardown.
class SolverDialog : public test::ScriptedBoxesTest {
  protected:
    void TearDown() override {
        test::ScriptedBoxesTest::TearDown();
        // Runs after the base teardown so every test starts at crDefault, whichever path left the
        // wait cursor on.
        SetScreenCursor(crDefault);
    }
};

// ---- the dialog ----

TEST_F(SolverDialog, PhaseTextsElapsedTimeAndEventFormats) {
    // Listed in enum order: entry p must be the text of TBuildPhase(p).
    const char* phases[] = {"Validating input",
                            "Decomposing loads",
                            "Building domains",
                            "Constructing schedule",
                            "Min-Conflicts search",
                            "Optimizing (annealing)",
                            "Finalizing"};
    for (int p = 0; p < 7; ++p) EXPECT_EQ(PhaseText(TBuildPhase(p)), phases[p]);
    // A value past the last phase gets the placeholder text instead of reading past the table.
    EXPECT_EQ(PhaseText(TBuildPhase(7)), "?");
    // Language 1 switches the phase texts; switching back to 0 keeps the English expectations that
    // follow valid.
    SetCurrentLanguage(1);
    EXPECT_EQ(PhaseText(bpAnneal), "Optimallaşdırılır (tavlama)");
    SetCurrentLanguage(0);

    // Milliseconds are cut to whole seconds, never rounded, and minutes are not wrapped into
    // hours: 999 gives 00:00, and 6001000 ms is 6001 s, so 100 minutes and 1 second, shown as
    // 100:01.
    const std::pair<std::int64_t, const char*> elapsed[] = {
        {0, "00:00"},     {999, "00:00"},     {59999, "00:59"},
        {61000, "01:01"}, {3600000, "60:00"}, {6001000, "100:01"}};
    for (const auto& [ms, text] : elapsed) EXPECT_EQ(ElapsedText(ms), text) << ms;

    // A dialog with no run behind it; the callbacks are called directly with a null sender, and
    // the detail is read only after a TimerTick.
    TFormSolverProgress dialog;
    const auto shown = [&] {
        dialog.TimerTick();
        return dialog.LabelDetail->text();
    };
    // Five billion backtracks is past the 32-bit range, so this checks that the count is printed
    // whole.
    dialog.BuilderSolverProgress(nullptr, 12, 40, 5000000000LL, 0);
    EXPECT_EQ(shown(), "12 / 40  (5000000000 backtracks)");
    // Of the six arguments, the line shows only the position, the total and the best conflict
    // count; the 7 does not appear.
    dialog.BuilderMCProgress(nullptr, 3, 10, 7, 2, 0);
    EXPECT_EQ(shown(), "3 / 10  (best: 2 conflicts)");
    // The temperature is printed with two decimals and the best cost with one (12.25 shows as
    // 12.2); the 99.0 does not appear in the line.
    dialog.BuilderAnnealProgress(nullptr, 5, 9, 0.5, 99.0, 12.25, 0);
    EXPECT_EQ(shown(), "5 / 9  T=0.50  best=12.2");
    // A phase without a text keeps the detail; the bar takes the phase's position.
    dialog.BuilderPhase(nullptr, bpConstruct, pekStarted, 0, "");
    EXPECT_EQ(shown(), "5 / 9  T=0.50  best=12.2");
    EXPECT_EQ(dialog.LabelPhase->text(), "Constructing schedule");
    // The bar's value is the phase index plus one out of seven: bpConstruct, the fourth phase,
    // gives 4.
    EXPECT_EQ(dialog.ProgressBar->value(), 4);
    EXPECT_EQ(dialog.ProgressBar->maximum(), 7);
}

// The components are found by object name, so renaming any of them breaks this test even if the
// layout still works.
TEST_F(SolverDialog, ComponentsAndSize) {
    TFormSolverProgress dialog;
    EXPECT_EQ(dialog.size(), QSize(520, 240));
    for (const char* name : {"PanelTop", "LabelTitle", "LabelPhase", "ProgressBar", "LabelDetail",
                             "LabelElapsed", "PanelButtons", "BtnCancel"}) {
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
    // The 150 ms timer exists from construction but stays stopped until a run starts it.
    EXPECT_EQ(dialog.Timer->interval(), 150);
    EXPECT_FALSE(dialog.Timer->isActive());
    EXPECT_EQ(dialog.PanelTop->height(), 50);
    EXPECT_TRUE(dialog.LabelTitle->font().bold());
    EXPECT_TRUE(dialog.LabelPhase->font().bold());
}

// A cancel acts only once: the second CancelRun and the Escape key leave the label as the test set
// it; Escape is reported as handled, while Return is not.
TEST_F(SolverDialog, CancelActsOnceAndFreezesTheLabelsButNotTheBar) {
    TFormSolverProgress dialog;
    dialog.CancelRun();
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_FALSE(dialog.BtnCancel->isEnabled());
    EXPECT_EQ(dialog.LabelPhase->text(), "Cancelling...");
    dialog.LabelPhase->setText(QStringLiteral("unchanged"));
    dialog.CancelRun();
    EXPECT_TRUE(dialog.FormKeyDown(Qt::Key_Escape));
    EXPECT_EQ(dialog.LabelPhase->text(), "unchanged");
    EXPECT_FALSE(dialog.FormKeyDown(Qt::Key_Return));

    // After a cancel, phase events no longer reach the labels, but the bar still moves: bpAnneal
    // is the sixth phase, so its value is 6.
    dialog.BuilderPhase(nullptr, bpAnneal, pekStarted, 0, "after Backtracking");
    dialog.TimerTick();
    EXPECT_EQ(dialog.LabelPhase->text(), "unchanged");
    EXPECT_TRUE(dialog.LabelDetail->text().isEmpty());
    EXPECT_EQ(dialog.ProgressBar->value(), 6);
    // Without a worker the dialog may close.
    EXPECT_TRUE(dialog.FormCloseQuery());
}

// ---- the gates ----

class RunGates : public SolverDialog {
  protected:
    // Four loads on the small school that pass validation with no warnings, so each gate test
    // starts clean; the options are saved so that a stopped run can be shown to leave them alone.
    void SetUp() override {
        SolverDialog::SetUp();
        project = test::MakeSmallSchool();
        TScheduleInput& input = project->Input();
        input.AddLoad(test::kAliyev, test::kMath, test::kClass5A, 3);
        input.AddLoad(test::kBabayev, test::kPhysics, test::kClass5A, 2);
        input.AddLoad(test::kCavadov, test::kPhysics, test::kClass5B, 3);
        input.AddLoad(test::kAliyev, test::kMath, test::kClass5B, 2);
        ASSERT_FALSE(input.Validate().HasWarnings()) << input.Validate().Summary();
        before = input.Options();
    }
    // Answers are appended and used in the order boxes appear; Boxes keeps every box shown during
    // the test, so texts from several Confirm calls add up.
    bool Confirm(std::initializer_list<TDialogAnswer> answers) {
        fDialogs.Answers.insert(fDialogs.Answers.end(), answers);
        return ConfirmScheduleRun(*project, fDialogs);
    }
    // Collects the texts of every recorded box, in the order they were shown, across all Confirm
    // calls so far.
    QStringList Texts() const {
        QStringList texts;
        for (const TRecordedBox& box : fDialogs.Boxes) texts << box.Text;
        return texts;
    }
    // Compares only the two fields the quality preset is checked to set.
    bool OptionsUnchanged() const {
        const TSolverOptions& now = project->Input().Options();
        return now.TimeLimitMs == before.TimeLimitMs &&
               now.AnnealingIterations == before.AnnealingIterations;
    }

    std::unique_ptr<TKorvane_Project> project;
    TSolverOptions before;
};

TEST_F(RunGates, NoLoadsGivesOnlyTheNoLoadsMessage) {
    // RemoveLoadAt returns false once nothing is left at index 0, so the loop empties the load
    // list.
    while (project->Input().RemoveLoadAt(0)) {
    }
    // No answer is scripted: the only box is a plain message, shown before any confirmation.
    EXPECT_FALSE(Confirm({}));
    EXPECT_EQ(Texts(), QStringList{"No loads. Add loads first or use Test Data."});
    EXPECT_EQ(fDialogs.Boxes[0].Type, TBoxType::btMessage);
}

// Both No and Cancel stop the run; while the school already has a result, the question warns of a
// rebuild, and only after the result is dropped does it become the plain build question.
TEST_F(RunGates, AnythingButYesAtTheConfirmationStops) {
    for (TDialogAnswer answer : {TDialogAnswer::daNo, TDialogAnswer::daCancel}) {
        EXPECT_FALSE(Confirm({answer}));
    }
    project->SetResult(nullptr);
    EXPECT_FALSE(Confirm({TDialogAnswer::daNo}));
    const QString rebuild = QStringLiteral(
        "An existing schedule is already built. Rebuilding will replace the current result. "
        "Continue?");
    EXPECT_EQ(Texts(), QStringList({rebuild, rebuild, "Build schedule?"}));
    EXPECT_TRUE(OptionsUnchanged());
}

// Box 0 is the confirmation answered Yes; the failed validation then shows its summary as a plain
// message and asks nothing further.
TEST_F(RunGates, ErrorsShowOnlyTheSummary) {
    project->Input().AddLoad(77, test::kMath, test::kClass5B, 1);  // no such teacher
    EXPECT_FALSE(Confirm({TDialogAnswer::daYes}));
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btMessage);
    EXPECT_EQ(fDialogs.Boxes[1].Text,
              QString::fromStdString(project->Input().Validate().Summary()));
    EXPECT_TRUE(fDialogs.Boxes[1].Text.contains(QStringLiteral("LOAD-001")));
    EXPECT_TRUE(OptionsUnchanged());
}

// A duplicate teacher name is a warning, not an error: after Yes at the confirmation, a second
// Yes-No box shows the summary with the question appended after a CRLF.
TEST_F(RunGates, WarningsAskWhetherToRunAnyway) {
    project->Input().AddTeacher("Aliyev");  // a second teacher of that name
    const QString summary = QString::fromStdString(project->Input().Validate().Summary());
    ASSERT_TRUE(project->Input().Validate().HasWarnings());
    EXPECT_FALSE(Confirm({TDialogAnswer::daYes, TDialogAnswer::daNo}));
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btYesNo);
    EXPECT_EQ(fDialogs.Boxes[1].Kind, TMsgKind::mkWarning);
    EXPECT_EQ(fDialogs.Boxes[1].Text, summary + "\r\nRun the solver anyway?");
    EXPECT_TRUE(OptionsUnchanged());

    // Under language 1, two Yes answers let the run go on, and the appended question is
    // translated.
    SetCurrentLanguage(1);
    EXPECT_TRUE(Confirm({TDialogAnswer::daYes, TDialogAnswer::daYes}));
    EXPECT_TRUE(fDialogs.Boxes.back().Text.endsWith(
        QString::fromUtf8("\r\nHəlledici yenə də işə salınsın?")));
}

// With Yes and a clean input there is one box, and the options become the preset applied to the
// options saved in SetUp.
TEST_F(RunGates, AConfirmedRunGetsTheProjectsQualityPreset) {
    project->SetSolverQuality(sqThorough);
    ASSERT_TRUE(Confirm({TDialogAnswer::daYes}));
    const TSolverOptions expected = ApplySolverQualityPreset(sqThorough, before);
    EXPECT_EQ(project->Input().Options().TimeLimitMs, expected.TimeLimitMs);
    EXPECT_EQ(project->Input().Options().AnnealingIterations, expected.AnnealingIterations);
    EXPECT_EQ(fDialogs.Boxes.size(), 1u);
}

// ---- the report and the status line ----

TEST_F(SolverDialog, FailureReportRanksThirtyViolationsAndCountsTheRest) {
    // 45 violations cycle through nine kinds, five of each; the report lists the first 30 after
    // ranking and counts the other 15 in one line.
    auto project = test::MakeSmallSchool();
    TScheduleResult result(std::make_unique<TSchedule>(1, 6));
    result.SetStatus(srPartial);
    std::vector<TViolation> hard;
    const TViolationKind kinds[] = {vkLoadNotPlaced,    vkTeacherGap,           vkRoomCollision,
                                    vkTeacherCollision, vkClassDayNotAllowed,   vkClassMaxHours,
                                    vkClassMinHours,    vkClassShiftNotAllowed, vkClassDayGap};
    for (int i = 0; i < 45; ++i) {
        TViolation v;
        v.Kind = kinds[i % 9];
        v.Description = "v" + std::to_string(i);
        hard.push_back(v);
    }
    result.SetHardViolations(hard);
    result.SetSoftViolations(std::vector<TViolation>(3));
    const QStringList lines = FailureReportText(result, project->Input()).split("\r\n");
    ASSERT_EQ(lines.size(), 4 + 30 + 1 + 1);  // head, blank, counts, blank; 30; rest; end
    EXPECT_EQ(lines[0], "Solver: Partial");
    EXPECT_EQ(lines[2], "hard=45, soft=3");
    EXPECT_EQ(lines[34], "... (+15)");
    EXPECT_TRUE(lines[35].isEmpty());
    // Five of each kind, ranked: gaps, shifts, minimum, maximum, days, teachers, rooms.
    const int firstOfRank[] = {8, 7, 6, 5, 4, 3, 2};
    // Only six kinds fill the first thirty places, so the seventh rank in firstOfRank never comes
    // into the loop; each entry's index is read back from its description "v<i>", and i % 9 is its
    // position in kinds.
    for (int rank = 0; rank < 6; ++rank) {
        for (int k = 0; k < 5; ++k) {
            const QString line = lines[4 + rank * 5 + k];
            // Each entry starts with a left-to-right mark, then its one-based place, for example
            // place 7 is rank 1, k 1.
            EXPECT_TRUE(line.startsWith(QChar(0x200E) + QString::number(rank * 5 + k + 1) + ". v"))
                << line.toStdString();
            const int index = line.section(". v", 1).toInt();
            EXPECT_EQ(index % 9, firstOfRank[rank]) << line.toStdString();
        }
    }
    // The comparison returns the difference of ranks: a day gap ranks 1 and an unplaced load 9, so
    // the result is -8 and the gap sorts first; a teacher gap (8) against a room collision (7)
    // gives +1.
    EXPECT_EQ(CompareHardViolations(hard[8], hard[0]), 1 - 9);
    EXPECT_EQ(CompareHardViolations(hard[1], hard[2]), 8 - 7);
}

// The teacher collision is listed first although it was given second, since it outranks an
// unplaced load; class 40 and subject -1 are not in the input and get no brackets, but the teacher
// still does.
TEST_F(SolverDialog, FailureReportNamesTheClassSubjectAndTeacherTheInputKnows) {
    auto project = test::MakeSmallSchool();
    TScheduleResult result(std::make_unique<TSchedule>(1, 6));
    result.SetStatus(srInfeasible);
    TViolation named;
    named.Kind = vkTeacherCollision;
    named.ClassID = test::kClass5A;
    named.SubjectID = test::kPhysics;
    named.TeacherID = test::kCavadov;
    named.Description = "Müəllim toqquşması";
    TViolation unknown = named;
    unknown.Kind = vkLoadNotPlaced;
    unknown.ClassID = 40;
    unknown.SubjectID = -1;
    unknown.Description = "Atom #3 yerləşdirilməyib.";
    result.SetHardViolations({unknown, named});
    // Each line opens in the interface's direction; each name stands isolated.
    EXPECT_EQ(FailureReportText(result, project->Input()),
              QString::fromUtf8("Solver: Infeasible\r\n\r\nhard=2, soft=0\r\n\r\n"
                                "\u200E1. Müəllim toqquşması [\u20685A\u2069] [\u2068Physics\u2069] "
                                "[\u2068Cavadov\u2069]\r\n"
                                "\u200E2. Atom #3 yerləşdirilməyib. [\u2068Cavadov\u2069]\r\n"));
    // With no hard violations the report stops after the counts, with no trailing line break.
    result.SetHardViolations({});
    EXPECT_EQ(FailureReportText(result, project->Input()),
              "Solver: Infeasible\r\n\r\nhard=0, soft=0");
}

// A report line keeps the interface's direction whatever a name in it is written in:
// its number at the left, the name with the quotes and digits around it in place.
TEST_F(SolverDialog, FailureReportLinesKeepTheInterfaceDirectionAroundARightToLeftName) {
    // 5A is renamed to a right-to-left string with digits at both ends; the name appears both
    // quoted in the description and in the bracket after it.
    auto project = test::MakeSmallSchool();
    const QString arabic = QString::fromUtf8("2\u062A\u0628\u0631\u064A\u062F8");
    TClassInfo cls;
    ASSERT_TRUE(project->Input().FindClass(test::kClass5A, cls));
    cls.Name = arabic.toStdString();
    project->Input().UpdateClass(cls.ID, cls);
    TScheduleResult result(std::make_unique<TSchedule>(1, 6));
    result.SetStatus(srPartial);
    TViolation gap;
    gap.Kind = vkClassDayGap;
    gap.ClassID = test::kClass5A;
    gap.Description = "\"" + cls.Name + "\": Thursday has a free hour (hour 3).";
    TViolation busy;
    busy.Kind = vkTeacherCollision;
    busy.TeacherID = test::kCavadov;
    busy.Description = "Teacher Cavadov teaches two lessons at once.";
    result.SetHardViolations({gap, busy});
    const QString report = FailureReportText(result, project->Input());
    const QStringList lines = report.split("\r\n");
    ASSERT_GE(lines.size(), 6);
    // First strong isolate and pop directional isolate, wrapped around every name in both places.
    const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
    EXPECT_EQ(lines[4], QString(QChar(0x200E)) + "1. \"" + fsi + arabic + pdi +
                            "\": Thursday has a free hour (hour 3). [" + fsi + arabic + pdi + "]");
    EXPECT_EQ(lines[5], QString(QChar(0x200E)) + "2. Teacher " + fsi + "Cavadov" + pdi +
                            " teaches two lessons at once. [" + fsi + "Cavadov" + pdi + "]");

    // Laid out as a box lays out a paragraph, in the direction its text gives.
    const QString& line = lines[4];
    // A default text option lets the layout take its direction from the text, as a message box
    // paragraph does; the left-to-right mark at the start makes it left to right, and the very
    // wide line keeps everything on one row.
    QTextLayout layout(line, QFont());
    layout.setTextOption(QTextOption());
    layout.beginLayout();
    QTextLine row = layout.createLine();
    row.setLineWidth(100000);
    layout.endLayout();
    const auto x = [&](qsizetype at) { return row.cursorToX(static_cast<int>(at)); };
    const qsizetype nameAt = line.indexOf(arabic);
    const qsizetype colon = line.indexOf(u':');
    const qsizetype thursday = line.indexOf(QStringLiteral("Thursday"));
    // The visual checks: the number left of the quote, each character of the name between the
    // quote and the colon, and the colon left of the following English words.
    EXPECT_LT(x(line.indexOf(u'1')), x(line.indexOf(u'"')));
    for (qsizetype i = nameAt; i < nameAt + arabic.size(); ++i) {
        EXPECT_GT(x(i), x(line.indexOf(u'"'))) << i;
        EXPECT_LT(x(i), x(colon)) << i;
    }
    EXPECT_LT(x(colon), x(thursday));

    // The same report in a warning box, saved as a picture in the build folder; only the save is
    // checked.
    QMessageBox box;
    ConfigureMessageBox(box, report, TMsgKind::mkWarning, Qt::AutoText);
    box.show();
    QTest::qWait(20);
    EXPECT_TRUE(box.grab().save(QStringLiteral(KORVANE_BINARY_DIR "/failure_report_rtl_name.png")));
}

// The lock part is added when either count is non-zero, so 0 preserved with 2 not enforced still
// shows it; under language 1 the words change but the hard and soft counts keep their form.
TEST_F(SolverDialog, StatusLineAddsTheLockCountsOnlyWhenAnyCounted) {
    TScheduleResult result(std::make_unique<TSchedule>(1, 6));
    result.SetStatus(srOK);
    result.SetSoftViolations(std::vector<TViolation>(12));
    EXPECT_EQ(SolverStatusText(result, 0, 0), "Solver: OK | hard=0 soft=12");
    EXPECT_EQ(SolverStatusText(result, 0, 2),
              "Solver: OK | hard=0 soft=12 | Locked cards: 0 preserved, 2 could not be enforced.");
    SetCurrentLanguage(1);
    EXPECT_EQ(SolverStatusText(result, 3, 1),
              QString::fromUtf8("Həlledici: Uğurlu | hard=0 soft=12 | Kilidli kartlar: 3 "
                                "saxlanıldı, 1 tətbiq edilə bilmədi."));
}

// ---- the lock step ----

// Two weeks of Monday and Tuesday, four hours a day. 5A (at most two lessons a day):
// Math by Aliyev (atoms 0-3), Physics by Babayev (4, 5); 5B: Math by Cavadov (6-9),
// Physics by Aliyev (10, 11).
//
//            week 0                       week 1
//   5A  Mon  0: A0  1: A4               0: A2  1: A5
//       Tue  0: A1                      0: A3
//   5B  Mon  0: B6                      0: B8
//       Tue  0: B7  1: B10              0: B9  1: B11
std::unique_ptr<TKorvane_Project> TwoWeekSchool() {
    // The cases below rely on the IDs these calls hand out: 1 for 5A, Aliyev and Math, 2 for 5B,
    // Babayev and Physics, 3 for Cavadov, as Noted and AddTeacherUnavailable(1, ...) assume.
    auto project = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("Two weeks"));
    TScheduleInput& input = project->Input();
    TSolverOptions& o = input.MutableOptions();
    // The alternating-week form gives the two-week grid that TwoWeekResult builds with
    // TSchedule(2, 4).
    o.Form = ftAltUstWeek;
    o.HoursPerDay = 4;
    o.ShiftHours = {4, 0, 0};
    TWeekDays days;
    days.Include(wdMonday);
    days.Include(wdTuesday);
    // 5A's last argument is 2 and 5B's is 3; DailyLimitOfAnotherWeek depends on 5A's limit of two
    // lessons a day counting across both weeks' Mondays.
    const std::int32_t a = input.AddClass("5A", days, 1, 2);
    const std::int32_t b = input.AddClass("5B", days, 1, 3);
    const std::int32_t aliyev = input.AddTeacher("Aliyev");
    const std::int32_t babayev = input.AddTeacher("Babayev");
    const std::int32_t cavadov = input.AddTeacher("Cavadov");
    const std::int32_t math = input.AddSubject("Math");
    const std::int32_t physics = input.AddSubject("Physics");
    input.AddLoad(aliyev, math, a, 4);
    input.AddLoad(babayev, physics, a, 2);
    input.AddLoad(cavadov, math, b, 4);
    input.AddLoad(aliyev, physics, b, 2);
    return project;
}

}  // namespace
// Declared in korvane, outside the anonymous namespace, so googletest finds it by
// argument-dependent lookup and prints slot keys readably when map comparisons fail.
inline void PrintTo(const TSlotKey& slot, std::ostream* os) {
    *os << slot.ToString();
}
namespace {

// Shorthand for a slot: week and hour count from 0.
TSlotKey At(std::int32_t week, TWeekDay day, std::int32_t hour) {
    return TSlotKey::Make(week, day, hour);
}

std::unique_ptr<TScheduleResult> TwoWeekResult(const TScheduleInput& input) {
    // The decomposer numbers atoms in load order, and cells[i] is atom i's cell from the table
    // above; the size check catches a decomposition that splits the loads differently.
    const std::vector<TAtomLesson> atoms = TAtomDecomposer(&input).Decompose().Atoms;
    const TSlotKey cells[] = {At(0, wdMonday, 0),  At(0, wdTuesday, 0), At(1, wdMonday, 0),
                              At(1, wdTuesday, 0), At(0, wdMonday, 1),  At(1, wdMonday, 1),
                              At(0, wdMonday, 0),  At(0, wdTuesday, 0), At(1, wdMonday, 0),
                              At(1, wdTuesday, 0), At(0, wdTuesday, 1), At(1, wdTuesday, 1)};
    EXPECT_EQ(atoms.size(), std::size(cells));
    auto result = std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(2, 4));
    // Places every atom with no conflict check here; the table itself keeps teachers and classes
    // apart.
    for (std::size_t i = 0; i < atoms.size(); ++i) result->Schedule().Place(atoms[i], cells[i]);
    result->SetAtoms(atoms);
    result->SetStatus(srOK);
    return result;
}

// Finds each atom's cell by searching its class's row for its ID and turning the row index back
// into a slot; an atom that is not placed is left out of the map.
std::map<std::int32_t, TSlotKey> CellsOf(const TScheduleResult& result) {
    std::map<std::int32_t, TSlotKey> cells;
    const TSchedule& s = result.Schedule();
    for (const TAtomLesson& atom : result.Atoms()) {
        const TSchedule::Row& row = s.ClassRow(atom.ClassID);
        const auto it = std::find(row.begin(), row.end(), atom.AtomID);
        if (it != row.end()) cells[atom.AtomID] = s.SlotFromIndex(std::int32_t(it - row.begin()));
    }
    return cells;
}

// One lock-step scenario: Locks are set before the step, Previous is the record handed to it,
// Preserved and NotEnforced are the expected counts, KeptLocks the atoms still locked afterwards,
// in LockedSlots' own order, and Moved the cells that change.
struct TLockCase {
    const char* Name;
    std::map<std::int32_t, TSlotKey> Locks;
    TLockedLessons Previous;  // the lessons the locks were made on
    std::int32_t Preserved;
    std::int32_t NotEnforced;
    std::vector<std::int32_t> KeptLocks;
    std::map<std::int32_t, TSlotKey> Moved;  // atoms in other cells afterwards
    std::vector<TSlotKey> AliyevAway = {};   // hours Aliyev is unavailable
};

// A lesson as the replaced result had it; its number there does not matter.
TLockedLesson Noted(std::int32_t classID, std::int32_t subjectID, std::int32_t teacherID) {
    // The number 1000 matches no atom here, so a record can only match by class, subject and
    // teacher.
    TLockedLesson noted;
    noted.Lesson.AtomID = 1000;
    noted.Lesson.ClassID = classID;
    noted.Lesson.SubjectID = subjectID;
    noted.Lesson.Groups = {{0, teacherID}};
    noted.Lesson.RoomID = classID;  // the class's own room, made with it
    noted.Placed = true;
    return noted;
}

// Built from the IDs TwoWeekSchool hands out; kArtOf5A uses subject 9, which that school does not
// have, and kMathOf5ABabayev pairs 5A's Math with the wrong teacher.
const TLockedLesson kMathOf5A = Noted(1, 1, 1), kPhysicsOf5A = Noted(1, 2, 2),
                    kMathOf5B = Noted(2, 1, 3), kArtOf5A = Noted(1, 9, 1),
                    kMathOf5ABabayev = Noted(1, 1, 2);

// Worked example: in SwappedWithTheLessonThere, atom 5 is locked to week 1 Monday 0, where atom 2
// sits, so they trade cells and atom 2 ends at week 1 Monday 1; in
// ALockFollowsItsLessonToItsNewNumber, the record for 7 names 5A's Physics, so the lock passes to
// atom 4, already in that cell, and nothing moves.
const TLockCase kLockCases[] = {
    {"InPlace", {{4, At(0, wdMonday, 1)}}, {{4, kPhysicsOf5A}}, 1, 0, {4}, {}},
    {"MovedIntoAFreeCell",
     {{4, At(0, wdTuesday, 1)}},
     {{4, kPhysicsOf5A}},
     1,
     0,
     {4},
     {{4, At(0, wdTuesday, 1)}}},
    {"SwappedWithTheLessonThere",
     {{5, At(1, wdMonday, 0)}},
     {},
     1,
     0,
     {5},
     {{5, At(1, wdMonday, 0)}, {2, At(1, wdMonday, 1)}}},
    // 5B's Physics to Monday 0 would put Aliyev into 5A's Math lesson.
    {"SwapRefusedByABusyTeacher", {{10, At(0, wdMonday, 0)}}, {}, 0, 1, {10}, {}},
    {"MissingAtomIsRemovedAndNotCounted",
     {{99, At(0, wdMonday, 0)}, {4, At(0, wdMonday, 1)}},
     {},
     1,
     0,
     {4},
     {}},
    // Atom 4 was a lesson of another subject when it was locked.
    {"ReissuedAtomIsRemovedAndNotCounted",
     {{4, At(0, wdTuesday, 1)}, {0, At(0, wdMonday, 0)}},
     {{4, kArtOf5A}, {0, kMathOf5A}},
     1,
     0,
     {0},
     {}},
    {"OutsideTheGridIsKeptAndNotEnforced",
     {{4, At(2, wdMonday, 0)}, {5, At(1, wdMonday, 7)}},
     {},
     0,
     2,
     {4, 5},
     {}},
    // The second lock finds the first one's lesson, locked, in its cell.
    {"TwoCollidingLocks",
     {{4, At(0, wdTuesday, 1)}, {5, At(0, wdTuesday, 1)}},
     {},
     1,
     1,
     {4, 5},
     {{4, At(0, wdTuesday, 1)}}},
    // Monday of week 0 has its two lessons already: week 1's lesson cannot join them.
    {"DailyLimitOfAnotherWeek", {{5, At(0, wdMonday, 2)}}, {}, 0, 1, {5}, {}},
    {"PreviousRecordOfTheSameLessonApplies",
     {{6, At(0, wdMonday, 1)}},
     {{6, kMathOf5B}},
     1,
     0,
     {6},
     {{6, At(0, wdMonday, 1)}}},
    // The same class and subject by another teacher is another lesson.
    {"AnotherTeachersLessonUnderTheNumberIsNotItsLesson",
     {{0, At(0, wdMonday, 0)}},
     {{0, kMathOf5ABabayev}},
     0,
     0,
     {},
     {}},
    // 5B's Math came back as atoms 0-3 would have: the lock goes to the first of them.
    {"ALockFollowsItsLessonToItsNewNumber",
     {{7, At(0, wdMonday, 1)}},
     {{7, kPhysicsOf5A}},
     1,
     0,
     {4},
     {}},
    // Another hour of the same Math lesson sits in the locked cell; a swap would put
    // Aliyev into an hour he is away, but swapping the two changes nothing.
    {"TheSameLessonInTheCellIsKept",
     {{0, At(0, wdTuesday, 0)}},
     {{0, kMathOf5A}},
     1,
     0,
     {0},
     {{0, At(0, wdTuesday, 0)}, {1, At(0, wdMonday, 0)}},
     {At(0, wdTuesday, 0), At(0, wdMonday, 0)}},
    // The same with a lesson of another kind: the check holds.
    {"AnotherLessonInTheCellIsChecked",
     {{0, At(0, wdMonday, 1)}},
     {{0, kMathOf5A}},
     0,
     1,
     {0},
     {},
     {At(0, wdMonday, 1)}},
};

class LockStep : public SolverDialog, public ::testing::WithParamInterface<TLockCase> {};

// The expected cells start as the cells before the step and are overridden only where Moved says
// an atom goes elsewhere.
TEST_P(LockStep, CountsAndCells) {
    const TLockCase& c = GetParam();
    auto project = TwoWeekSchool();
    // Teacher 1 is Aliyev in TwoWeekSchool.
    for (const TSlotKey& away : c.AliyevAway)
        project->Input().AddTeacherUnavailable(1, away.Week, away.Day, away.Hour);
    project->SetResult(TwoWeekResult(project->Input()));
    for (const auto& [atom, slot] : c.Locks) project->SetAtomLock(atom, slot);
    std::map<std::int32_t, TSlotKey> expected = CellsOf(*project->Result());
    for (const auto& [atom, slot] : c.Moved) expected[atom] = slot;

    // Beyond the counts, one name per unenforced lock is expected, and ScheduleChanged must be
    // true exactly when the case lists a move.
    const TLockStepCounts counts = ReapplyLocks(*project, c.Previous);
    EXPECT_EQ(counts.Preserved, c.Preserved);
    EXPECT_EQ(counts.NotEnforced, c.NotEnforced);
    EXPECT_EQ(counts.NotEnforcedLessons.size(), static_cast<qsizetype>(c.NotEnforced));
    EXPECT_EQ(counts.ScheduleChanged, !c.Moved.empty());
    std::vector<std::int32_t> kept;
    // The kept locks are compared in the order LockedSlots yields them.
    for (const auto& [atom, slot] : project->LockedSlots()) kept.push_back(atom);
    EXPECT_EQ(kept, c.KeptLocks);
    EXPECT_EQ(CellsOf(*project->Result()), expected);
}

// "1 could not be enforced" says nothing of which: the status line names the lessons
// and the cells they are locked to.
TEST_F(SolverDialog, TheStatusLineNamesTheLessonsWhoseLocksCouldNotBeEnforced) {
    SetCurrentLanguage(0);
    auto project = TwoWeekSchool();
    project->SetResult(TwoWeekResult(project->Input()));
    // The lock on 4 is where atom 4 already is, so it counts as preserved; the other two are not
    // enforced.
    project->SetAtomLock(10, At(0, wdMonday, 0));  // refused: Aliyev teaches 5A then
    project->SetAtomLock(5, At(1, wdMonday, 7));   // outside the grid
    project->SetAtomLock(4, At(0, wdMonday, 1));   // in place
    const TLockStepCounts counts = ReapplyLocks(*project, {});
    // The names show week and hour one-based: week 1 hour 7 reads "Week 2, Mon 8", and week 0 hour
    // 0 reads "Week 1, Mon 1".
    ASSERT_EQ(counts.NotEnforcedLessons, (QStringList{"5A Physics (Babayev, Week 2, Mon 8)",
                                                      "5B Physics (Aliyev, Week 1, Mon 1)"}));
    // A separate result with no violations, used only to format the status line with the counts
    // from the lock step.
    TScheduleResult result(std::make_unique<TSchedule>(1, 6));
    result.SetStatus(srOK);
    EXPECT_EQ(
        SolverStatusText(result, counts.Preserved, counts.NotEnforced, counts.NotEnforcedLessons),
        "Solver: OK | hard=0 soft=0 | Locked cards: 1 preserved, 2 could not be enforced. | "
        "Locks not enforced: 5A Physics (Babayev, Week 2, Mon 8); 5B Physics (Aliyev, Week 1, Mon "
        "1)");
    // Under language 2 the expected texts are built from the same translation table, not written
    // out.
    SetCurrentLanguage(2);
    const QString lesson = LockedLessonName(project->Input(), project->Result()->Atoms()[10], At(0, wdMonday, 0));
    EXPECT_EQ(lesson, "5B Physics (Aliyev, " + TextOf(102, 2) + " 1, " + TextOf(271, 2) + " 1)");
    EXPECT_TRUE(SolverStatusText(result, 0, 1, {lesson}).endsWith(" | " + FillPlaceholders(TextOf(389, 2), {lesson})));
    SetCurrentLanguage(0);
}

// Each instance is named by its case's Name, so the names must be unique and valid test
// identifiers.
INSTANTIATE_TEST_SUITE_P(TwoWeeks, LockStep, ::testing::ValuesIn(kLockCases),
                         [](const ::testing::TestParamInfo<TLockCase>& info) {
                             return std::string(info.param.Name);
                         });

// With no result there is nothing to note; after that, a lock is noted even for an atom the result
// does not know, and for one that is not placed.
TEST_F(SolverDialog, LockedLessonsAreNotedFromTheResultBeingReplaced) {
    auto project = TwoWeekSchool();
    EXPECT_TRUE(project->NoteLockedLessons().empty());
    project->SetResult(TwoWeekResult(project->Input()));
    project->SetAtomLock(4, At(0, wdMonday, 1));
    project->SetAtomLock(99, At(0, wdMonday, 1));
    // Atom 5 is taken out of its cell before its lock is set, so its record must say it was not
    // placed while still naming its lesson.
    project->Result()->Schedule().Unplace(project->Result()->Atoms()[5], At(1, wdMonday, 1));
    project->SetAtomLock(5, At(1, wdMonday, 1));
    const TLockedLessons noted = project->NoteLockedLessons();
    ASSERT_EQ(noted.size(), 3u);
    EXPECT_TRUE(SameLesson(noted.at(4).Lesson, kPhysicsOf5A.Lesson));
    EXPECT_TRUE(noted.at(4).Placed);
    EXPECT_TRUE(SameLesson(noted.at(5).Lesson, kPhysicsOf5A.Lesson));
    EXPECT_FALSE(noted.at(5).Placed);
    EXPECT_EQ(noted.at(99).Lesson.AtomID, -1);  // the result does not know it
}

// ---- the outcome ----

class RunOutcome : public SolverDialog {
  protected:
    // Two lock commands and one undo leave an entry on both the undo and the redo stack, so the
    // tests can see whether the outcome clears history; atom 4 stays locked.
    void SetUp() override {
        SolverDialog::SetUp();
        project = TwoWeekSchool();
        project->SetResult(TwoWeekResult(project->Input()));
        previous = project->Result();
        project->ExecuteCommand(
            std::make_unique<TKorvaneToggleLockCommand>(4, At(0, wdMonday, 1), true));
        project->ExecuteCommand(
            std::make_unique<TKorvaneToggleLockCommand>(0, At(0, wdMonday, 0), true));
        project->Undo();  // one on each stack; atom 4 stays locked
        // Cleared so that any modified flag seen later comes from the outcome.
        project->SetIsModified(false);
        // Each window callback records its name, so the tests check both which refreshes ran and
        // in what order.
        window.RebuildSchedulePages = [this] { calls << "pages"; };
        window.UpdateCaption = [this] { calls << "caption"; };
        window.RefreshStatsPanel = [this] { calls << "stats"; };
        window.UpdateCommandStates = [this] { calls << "commands"; };
        window.SetStatusText = [this](const QString& text) { calls << "status " + text; };
    }
    // An accepted outcome carrying the given result, with every other field left at its default.
    TSolverRunOutcome Finished(std::unique_ptr<TScheduleResult> result) {
        TSolverRunOutcome outcome;
        outcome.Accepted = true;
        outcome.Result = std::move(result);
        return outcome;
    }
    std::unique_ptr<TKorvane_Project> project;
    const TScheduleResult* previous = nullptr;
    TSolverRunWindow window;
    QStringList calls;
};

TEST_F(RunOutcome, AnOKResultReplacesTheTimetableClearsTheHistoryAndRefreshesTheWindow) {
    ASSERT_TRUE(project->CanUndo());
    ASSERT_TRUE(project->CanRedo());
    // The result claims 99 soft violations, but the expected status line uses the count the cost
    // calculator finds in the schedule, so the outcome has to recount rather than copy.
    auto fresh = TwoWeekResult(project->Input());
    // What the run's own cost finds in this timetable, whatever the result says.
    fresh->SetSoftViolations(std::vector<TViolation>(99));
    const TAtomDecomposition decomp = TAtomDecomposer(&project->Input()).Decompose();
    const std::size_t soft =
        TCostCalculator(&project->Input(), decomp).CollectSoftViolations(fresh->Schedule()).size();
    const TScheduleResult* freshResult = fresh.get();
    ApplySolverOutcome(*project, Finished(std::move(fresh)), fDialogs, window);
    EXPECT_EQ(project->Result(), freshResult);
    EXPECT_FALSE(project->CanUndo());
    EXPECT_FALSE(project->CanRedo());
    EXPECT_TRUE(project->IsModified());
    // Two sheets, one per week of the alternating form.
    EXPECT_EQ(project->GridSheets().size(), 2u);
    // The lock stood in its cell: counted; the counts are the timetable's own.
    EXPECT_EQ(calls, QStringList({"pages", "caption", "stats", "commands",
                                  QStringLiteral("status Solver: OK | hard=0 soft=%1 | Locked "
                                                 "cards: 1 preserved, 0 could not be enforced.")
                                      .arg(soft)}));
    EXPECT_TRUE(fDialogs.Boxes.empty());
}

TEST_F(RunOutcome, ALockThatOpensAGapGivesTheTrueCountsAndAPartialResult) {
    // Atom 4 is moved from Monday 1 to Monday 2 while Monday 0 still holds atom 0, so 5A gets a
    // free hour between lessons.
    project->SetAtomLock(4, At(0, wdMonday, 2));  // Monday 1 of 5A falls free
    ApplySolverOutcome(*project, Finished(TwoWeekResult(project->Input())), fDialogs, window);
    const TScheduleResult& result = *project->Result();
    // The lock step moves atom 4 to hour 2 and counts it as preserved; the recount finds the gap,
    // so the result becomes partial but still replaces the old one.
    EXPECT_EQ(result.Status(), srPartial);
    ASSERT_EQ(result.HardViolations().size(), 1u);
    EXPECT_EQ(result.HardViolations()[0].Kind, vkClassDayGap);
    EXPECT_EQ(calls.last(), "status Solver: Partial | hard=1 soft=" +
                                QString::number(result.SoftViolations().size()) +
                                " | Locked cards: 1 preserved, 0 could not be enforced.");
    EXPECT_EQ(result.Schedule().ClassAtom(1, At(0, wdMonday, 2)), 4);
}

TEST_F(RunOutcome, AResultThatIsNotOKIsReportedAndTheOldTimetableStays) {
    auto failed = TwoWeekResult(project->Input());
    failed->SetStatus(srPartial);
    TViolation v;
    v.Kind = vkTeacherCollision;
    v.Description = "Toqquşma";
    failed->SetHardViolations({v});
    const QString report = FailureReportText(*failed, project->Input());
    // A result that is not OK only shows the failure report as a warning; the old result, the
    // history, the modified flag and every window callback are left alone.
    ApplySolverOutcome(*project, Finished(std::move(failed)), fDialogs, window);
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Kind, TMsgKind::mkWarning);
    EXPECT_EQ(fDialogs.Boxes[0].Text, report);
    EXPECT_EQ(project->Result(), previous);
    EXPECT_TRUE(project->CanUndo());
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RunOutcome, ACancelledRunOnlySaysItWasCancelledAndDropsWhatCameBack) {
    TSolverRunOutcome cancelled = Finished(TwoWeekResult(project->Input()));
    cancelled.Accepted = false;
    cancelled.Cancelled = true;
    cancelled.Error = QStringLiteral("ignored");
    // A cancelled outcome ignores its result and its error text and only sets the status line; the
    // redo entry shows the history is untouched.
    ApplySolverOutcome(*project, std::move(cancelled), fDialogs, window);
    EXPECT_EQ(calls, QStringList{"status Solver: Cancelled; the previous schedule is kept."});
    EXPECT_EQ(project->Result(), previous);
    EXPECT_TRUE(project->CanRedo());
    EXPECT_TRUE(fDialogs.Boxes.empty());
}

// ---- the command in the main window ----

// An undoable edit that changes nothing, to fill the undo stack.
class TNoteCommand : public TKorvaneCommand {
  public:
    // Execute and Undo do nothing, so the command only adds an entry to the undo stack.
    void Execute(TKorvane_Project*) override {}
    void Undo(TKorvane_Project*) override {}
    QString Description(int) const override { return QStringLiteral("Note"); }
};

class MainWindowRun : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        // Any box shown without a scripted answer fails the test, so every question on the way
        // must be scripted.
        test::FailOnUnscripted(fDialogs);
    }
    void TearDown() override {
        test::MainWindowFixture::TearDown();
        SetScreenCursor(crDefault);
    }

    TScriptedDialogs fDialogs;
};

// A narrow window cuts the status line: the lessons whose locks were not enforced
// stay on it after an edit and after Save, and its tip lists each on a line.
TEST_F(MainWindowRun, At1024PixelsTheLocksNotEnforcedStayWithinReach) {
    SetCurrentLanguage(0);
    ASSERT_TRUE(ShowWindow());
    // The narrow width makes the full status line wider than its panel.
    fWindow->resize(1024, 700);
    SetCurrentProject(TwoWeekSchool());
    TKorvane_Project& project = *CurrentProject();
    project.SetResult(TwoWeekResult(project.Input()));
    // The lock on atom 10 is refused because Aliyev teaches 5A at week 0 Monday 0, and the one on
    // atom 5 is outside the grid, giving the two named lessons.
    project.SetAtomLock(10, At(0, wdMonday, 0));  // refused: Aliyev teaches 5A then
    project.SetAtomLock(5, At(1, wdMonday, 7));   // outside the grid
    // Only the pages and the status text are wired to the real window here.
    TSolverRunWindow window;
    window.RebuildSchedulePages = [this] { fWindow->RebuildSchedulePages(); };
    window.SetStatusText = [this](const QString& text) { fWindow->SetStatusText(text); };
    TSolverRunOutcome outcome;
    outcome.Accepted = true;
    outcome.Result = TwoWeekResult(project.Input());
    ApplySolverOutcome(project, std::move(outcome), fDialogs, window);
    const QString names =
        "Locks not enforced: 5A Physics (Babayev, Week 2, Mon 8); 5B Physics (Aliyev, Week 1, Mon "
        "1)";
    ASSERT_TRUE(fWindow->StatusText().endsWith(names)) << fWindow->StatusText().toStdString();

    // An edit and a Save both rebuild the status line; the names of unenforced locks must survive
    // both, with Save adding its own prefix.
    fWindow->RefreshAfterEdit();  // what every editor ends with
    EXPECT_TRUE(fWindow->StatusText().endsWith(names)) << fWindow->StatusText().toStdString();
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("two-weeks.korvane"));
    ASSERT_TRUE(fWindow->SaveProjectFile(path));
    EXPECT_TRUE(fWindow->StatusText().startsWith("Saved: " + path + " | Solver: OK | hard="))
        << fWindow->StatusText().toStdString();
    EXPECT_TRUE(fWindow->StatusText().endsWith(names));
    const QLabel& panel = *fWindow->StatusBar->Panel(0);
    // The panel's text is wider than the panel, so it is cut off; the tooltip then carries the
    // names, the second one on its own line indented by two spaces.
    EXPECT_LT(panel.width(), panel.fontMetrics().horizontalAdvance(panel.text()));  // cut off
    EXPECT_TRUE(
        panel.toolTip().endsWith("\nLocks not enforced: 5A Physics (Babayev, Week 2, Mon 8)\n  5B "
                                 "Physics (Aliyev, Week 1, Mon 1)"))
        << panel.toolTip().toStdString();
    EXPECT_TRUE(fWindow->grab().save(
        QStringLiteral(KORVANE_BINARY_DIR "/main-locks-not-enforced-1024.png")));
}

// The first Yes answers the test-data question; the note command then fills the undo stack, so the
// run can be seen clearing it.
TEST_F(MainWindowRun, TestDataThenF5ReplacesTheTimetable) {
    ASSERT_TRUE(ShowWindow());
    SetCurrentProject(std::make_unique<TKorvane_Project>(psNew, QStringLiteral("School")));
    TKorvane_Project& project = *CurrentProject();
    fWindow->UpdateCommandStates();
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    fWindow->BuildTestData();
    ASSERT_EQ(project.Input().LoadCount(), 148);
    project.ExecuteCommand(std::make_unique<TNoteCommand>());
    ASSERT_TRUE(project.CanUndo());

    // A fixed attempt seed makes the run repeat the same way each time, so an OK result can be
    // required.
    fWindow->SolverBuilderSetup = [](TScheduleBuilder& builder) { builder.SetAttemptSeed(7); };
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    bool sawWaitCursor = false;
    // Runs in place of the modal loop: it records the cursor while the dialog is up, then waits
    // for the run to close it and returns its result.
    fDialogs.ModalScripts.push_back([&](QDialog& d) {
        sawWaitCursor = CurrentScreenCursor() == crWait;
        return WaitUntilClosed(d);
    });
    // The F5 key press only reaches the command when the main window is active.
    QApplication::setActiveWindow(fWindow.get());
    QTest::keyClick(fWindow.get(), Qt::Key_F5);

    // Box 3 is the progress dialog itself, recorded by its object name.
    ASSERT_EQ(fDialogs.Boxes.size(), 4u);  // test data: question, message; run: question, dialog
    EXPECT_EQ(fDialogs.Boxes[2].Text, "Build schedule?");
    EXPECT_EQ(fDialogs.Boxes[3].Text, "FormSolverProgress");
    EXPECT_TRUE(sawWaitCursor);
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
    ASSERT_NE(project.Result(), nullptr);
    ASSERT_EQ(project.Result()->Status(), srOK);
    // No locks were set, so the status line has no lock part.
    EXPECT_EQ(
        fWindow->StatusText(),
        "Solver: OK | hard=0 soft=" + QString::number(project.Result()->SoftViolations().size()));
    EXPECT_FALSE(project.CanUndo());
    EXPECT_FALSE(project.CanRedo());
    EXPECT_EQ(project.GridSheets().size(), 1u);
    EXPECT_EQ(fWindow->PageControl->count(), 1);
    EXPECT_TRUE(fWindow->windowTitle().endsWith(" *"));
    // The export button is enabled only because the command states were refreshed after the result
    // arrived.
    EXPECT_TRUE(fWindow->fBtnExportXlsx->isEnabled());  // the command states follow the result
}

// ---- pictures ----

class SolverDialogShots : public SolverDialog, public ::testing::WithParamInterface<int> {};

// A generated school with a very slow cooling schedule keeps the run in annealing until the 3 s
// limit or the cancel, long enough to capture it mid-run.
TEST_P(SolverDialogShots, MidRun) {
    const int language = GetParam();
    SetCurrentLanguage(language);
    TSchoolGeneratorOptions generator;
    generator.Classes = 10;
    generator.Seed = 4;
    TScheduleInput input;
    GenerateSchool(generator, input);
    // A long annealing phase, ended by the time limit or the cancel.
    input.MutableOptions().TimeLimitMs = 3000;
    input.MutableOptions().AnnealingIterations = 50000000;
    input.MutableOptions().CoolingFactor = 0.999999;
    TScheduleBuilder builder;
    TFormSolverProgress dialog;
    // The picture's name follows the language; only 0 and 1 are run, as English and Azerbaijani.
    const QString file = QStringLiteral(KORVANE_BINARY_DIR "/solver-progress-%1.png")
                             .arg(language == 0 ? "en" : "az");
    fDialogs.ModalScripts.push_back([&](QDialog& d) {
        // Mid-run: a phase with its detail and a second on the clock.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Value 6 is the annealing phase; the detail text and a clock past 00:00 show that
                // the run has reported progress.
                return dialog.ProgressBar->value() == 6 && !dialog.LabelDetail->text().isEmpty() &&
                       dialog.LabelElapsed->text() != "00:00";
            },
            kRunTimeoutMs));
        EXPECT_TRUE(d.grab().save(file));
        // Cancelling from inside the script ends the run, so RunSolver must return Rejected.
        dialog.CancelRun();
        return WaitUntilClosed(d);
    });
    EXPECT_EQ(dialog.RunSolver(builder, &input), QDialog::Rejected);
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    // The picture must have the dialog's fixed size, whatever the language's texts.
    EXPECT_EQ(shot.size(), QSize(520, 240));
    EXPECT_EQ(dialog.windowTitle(), TextOf(58, language));
}

INSTANTIATE_TEST_SUITE_P(EnglishAndAzerbaijani, SolverDialogShots, ::testing::Values(0, 1));

}  // namespace
}  // namespace korvane
