#pragma once
// The Test Data command: the project's input becomes a fixed sample school (21
// subjects, 12 classes, 26 teachers, 148 loads, 5 splits) for a one-week cycle of 7
// hours a day, after the planner confirms. The school is replaced as an import
// replaces it: the old timetable, its sheets and pages, the locks, the undo history and
// the view's filter were made for the old school's lessons and go with it.
// User-interface thread only.

#include <QString>
#include <functional>

namespace korvane {

class Dialogs;
class TKorvane_Project;

// What the main window shows after the input is filled, in this order.
struct TTestDataWindow {
    // The pages, the counter and the statistics panel made anew.
    std::function<void()> RebuildScheduleView;
    std::function<void()> UpdateCommandStates;
    std::function<void()> UpdateCaption;
    std::function<void(const QString&)> SetStatusText;
};

// Asks first; anything but Yes changes nothing and returns false. Otherwise fills the
// sample, marks the project modified, updates the window and tells the planner.
bool BuildTestData(TKorvane_Project& project, Dialogs& dialogs, const TTestDataWindow& window);

// The sample school in the project's input, through ReplaceInput. Every option but the cycle form, the hours
// per day, the time limit and the shifts keeps its value (the weights, the limits and
// the seed among them); the sample has one shift of its 7 hours, so that the options
// agree with themselves.
void FillTestData(TKorvane_Project& project);

// "Test data: 12 / 21 / 26 / 148" in the current language: classes, subjects, teachers,
// loads of the project's input; then the locks the new school kept and dropped.
QString TestDataStatusText(const TKorvane_Project& project);

}  // namespace korvane
