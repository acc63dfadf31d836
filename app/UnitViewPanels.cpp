/*
 * Turns the current project into what the view panel's combos and the statistics list show, as
 * plain values the window copies into its controls. Filter entries start with the all-entry and
 * then list teachers or classes as the project's view mode says, in ID or name order as the
 * project sorts; shift entries number the shifts from 1. The statistics table always carries its
 * four columns, while rows and summary come from the project's computed statistics only when it
 * has a result. Captions come from TextOf at call time, so they follow the language current then.
 */
#include "app/UnitViewPanels.h"

#include <algorithm>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"

namespace korvane {

namespace {

constexpr int kRowTeacher = 40;
constexpr int kRowClass = 42;
constexpr int kRowHoursPerCycle = 43;
constexpr int kRowAll = 56;
constexpr int kRowGaps = 88;
constexpr int kRowPlaced = 89;
constexpr int kRowShiftN = 284;
constexpr int kRowNoProject = 305;

template <typename TInfo>
std::vector<TComboEntry> NamedEntries(const std::vector<TInfo>& items, TGridSortOrder order) {
    std::vector<TComboEntry> entries;
    for (const TInfo& item : items) entries.push_back({QString::fromStdString(item.Name), item.ID});
    // The input lists by ascending ID; equal names keep that order.
    if (order == gsByName)
        std::ranges::stable_sort(entries, [](const TComboEntry& a, const TComboEntry& b) {
            return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
        });
    else
        std::ranges::stable_sort(entries, {}, &TComboEntry::Value);
    return entries;
}

// A class with 28 of its 30 required hours shows "28/30" in the hours column.
QStringList ClassRow(const TKorvane_ClassStats& s) {
    return {s.ClassName, QStringLiteral("%1/%2").arg(s.AssignedHours).arg(s.RequiredHours),
            QString::number(s.GapCount), CoverageMark(s.Coverage)};
}

QStringList TeacherRow(const TKorvane_TeacherStats& s) {
    // A target of 0 or less shows the assigned hours alone, e.g. "24"; with a target of 26 it
    // shows "24/26".
    const QString hours = s.TargetHours <= 0
                              ? QString::number(s.AssignedHours)
                              : QStringLiteral("%1/%2").arg(s.AssignedHours).arg(s.TargetHours);
    return {s.TeacherName, hours, QString::number(s.GapCount), CoverageMark(s.Coverage)};
}

QString SummaryText(const TKorvane_OverallStats& o) {
    return QStringLiteral("%1: %2/%3  •  hard: %4  •  soft: %5  •  🔒 %6")
        .arg(TextOf(kRowPlaced), QString::number(o.PlacedAtoms), QString::number(o.TotalAtoms),
             QString::number(o.HardViolations), QString::number(o.SoftViolations),
             QString::number(o.LockedAtoms));
}

}  // namespace

QString AllEntryText() {
    return QStringLiteral("— ") + TextOf(kRowAll) + QStringLiteral(" —");
}

std::vector<TComboEntry> FilterEntries(const TKorvane_Project* project) {
    // The all-entry is added before the project check, so the combo always has at least one entry.
    std::vector<TComboEntry> entries{{AllEntryText(), -1}};
    if (!project) return entries;
    const TScheduleInput& input = project->Input();
    const std::vector<TComboEntry> named =
        project->ScheduleViewMode() == gpTeacher
            ? NamedEntries(input.AllTeachers(), project->ScheduleSortBy())
            : NamedEntries(input.AllClasses(), project->ScheduleSortBy());
    entries.insert(entries.end(), named.begin(), named.end());
    return entries;
}

std::int32_t ViewShiftCount(const TKorvane_Project* project) {
    return project ? project->Input().Options().ShiftCount : 1;
}

std::vector<TComboEntry> ShiftEntries(std::int32_t shiftCount) {
    // Value 0 cannot collide with the shifts, which are numbered from 1; a count of 0 or less
    // gives the all-entry alone.
    std::vector<TComboEntry> entries{{AllEntryText(), 0}};
    for (std::int32_t i = 1; i <= shiftCount; ++i)
        entries.push_back(
            {TextOf(kRowShiftN).replace(QStringLiteral("%d"), QString::number(i)), i});
    return entries;
}

QString CoverageMark(TCoverageStatus coverage) {
    switch (coverage) {
        case csUnderfilled:
            return QStringLiteral("↓");
        case csExact:
            return QStringLiteral("✓");
        case csOverfilled:
            return QStringLiteral("↑");
        default:
            return QStringLiteral("?");
    }
}

TStatsTable StatsTableFor(const TKorvane_Project* project, bool teachers) {
    TStatsTable table;
    table.Columns = {
        teachers ? TStatsColumn{TextOf(kRowTeacher), 130} : TStatsColumn{TextOf(kRowClass), 100},
        {TextOf(kRowHoursPerCycle), 75},
        {TextOf(kRowGaps), 50},
        {QString(), 30}};
    // The columns are filled before this return, so a list with no project still shows its
    // headers.
    if (!project || !project->Result()) {
        table.Summary = TextOf(kRowNoProject);
        return table;
    }
    if (teachers)
        for (const TKorvane_TeacherStats& s : ComputeTeacherStats(project))
            table.Rows.push_back(TeacherRow(s));
    else
        for (const TKorvane_ClassStats& s : ComputeClassStats(project))
            table.Rows.push_back(ClassRow(s));
    table.Summary = SummaryText(ComputeOverallStats(project));
    return table;
}

std::int32_t CountSelectedCards(const TKorvane_Project* project) {
    if (!project) return 0;
    std::int32_t count = 0;
    for (const auto& sheet : project->GridSheets())
        for (const auto& card : sheet->AtomCards())
            if (card->Selected()) ++count;
    return count;
}

}  // namespace korvane
