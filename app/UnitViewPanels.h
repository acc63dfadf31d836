#pragma once
// What the view panel above the timetable and the statistics side panel of the main
// window show, worked out from the current project without a window: the entries of
// the filter and shift combos, and the columns, rows and summary of the statistics
// list. The window only fills its controls from these.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "document/KorvaneStats.h"

namespace korvane {

class TKorvane_Project;

struct TComboEntry {
    QString Text;
    std::int32_t Value = 0;
    friend bool operator==(const TComboEntry&, const TComboEntry&) = default;
};

// "— All —" in the current language.
QString AllEntryText();

// The all-entry (value -1), then every class (or teacher, by the project's view mode)
// with its ID, by ID or by name without regard to case as the project sorts. Only the
// all-entry without a project.
std::vector<TComboEntry> FilterEntries(const TKorvane_Project* project);

// The input's shift count; 1 without a project.
std::int32_t ViewShiftCount(const TKorvane_Project* project);
// The all-entry (value 0), then "Shift 1" ... "Shift count" with their numbers.
std::vector<TComboEntry> ShiftEntries(std::int32_t shiftCount);

// "↓" underfilled, "✓" exact, "↑" overfilled, "?" otherwise.
QString CoverageMark(TCoverageStatus coverage);

// The statistics list: one row per class or teacher; with no project or no result
// the columns alone and "No project" as the summary.
struct TStatsColumn {
    QString Caption;
    int Width = 0;
};
struct TStatsTable {
    std::vector<TStatsColumn> Columns;
    std::vector<QStringList> Rows;
    QString Summary;
};
TStatsTable StatsTableFor(const TKorvane_Project* project, bool teachers);

// The cards selected over all sheets of the project; 0 without one.
std::int32_t CountSelectedCards(const TKorvane_Project* project);

}  // namespace korvane
