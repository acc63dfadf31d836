#include "app/UnitTestData.h"

#include "app/UnitFormSolverProgress.h"
#include "app/UnitToolLaunchers.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "platform/widgets/Dialogs.h"

namespace korvane {

namespace {

constexpr int kRowTestData = 309;
constexpr int kRowTestDataCreated = 333;
constexpr int kRowReplaceData = 335;

}  // namespace

void FillTestData(TKorvane_Project& project) {
    // Filling clears the input, options included; the planner's options survive here.
    TSolverOptions options = project.Input().Options();
    TScheduleInput sample;
    FillSampleSchool(sample);
    options.Form = ftSingleWeek;
    options.HoursPerDay = 7;
    options.TimeLimitMs = 30000;
    // The sample's classes keep no shift and its day has 7 hours: shifts kept from
    // before would make the hours per day another number than the grid's.
    if (options.ShiftCount > 1) options.ShiftCount = 1;
    options.RecomputeHoursPerDay();
    // As an import: the old timetable and what was made for its lessons go with it;
    // a lock outside the sample's one week of 7 hours goes too.
    project.ReplaceInput(std::move(sample), options);
}

QString TestDataStatusText(const TKorvane_Project& project) {
    return OutcomeStatusText(project, ImportStatusText(kRowTestData, project.Input()));
}

bool BuildTestData(TKorvane_Project& project, Dialogs& dialogs, const TTestDataWindow& window) {
    if (!dialogs.AskYesNo(TextOf(kRowReplaceData), TMsgKind::mkConfirmation)) return false;
    FillTestData(project);
    project.SetIsModified(true);
    if (window.RebuildScheduleView) window.RebuildScheduleView();
    if (window.UpdateCommandStates) window.UpdateCommandStates();
    if (window.UpdateCaption) window.UpdateCaption();
    if (window.SetStatusText) window.SetStatusText(TestDataStatusText(project));
    dialogs.Message(TextOf(kRowTestDataCreated), TMsgKind::mkInformation);
    return true;
}

}  // namespace korvane
