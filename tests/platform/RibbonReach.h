#pragma once
// Whether a planner can reach every command of a ribbon tab: each button shows whole
// inside the tab (clear of the overflow button, not narrower than its caption asks),
// or the overflow button shows and its menu lists the button.

#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <algorithm>

#include "platform/widgets/Ribbon.h"

namespace korvane::test {

// The tab is made current and laid out first.
inline void ShowRibbonTab(TRibbon& ribbon, int index) {
    ribbon.setCurrentIndex(index);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

inline bool ShowsWhole(const TRibbonTab& tab, const TBarLargeButton& button) {
    if (!button.isVisible()) return false;
    const QRect at(button.mapTo(&tab, QPoint(0, 0)), button.size());
    QRect room = tab.rect();
    if (tab.OverflowButton()->isVisible()) room.setRight(tab.OverflowButton()->x() - 1);
    return room.contains(at) && button.width() >= button.sizeHint().width() &&
           button.height() >= button.sizeHint().height();
}

// The object names of the tab's commands that a planner cannot reach; empty when all are.
inline QStringList CommandsOutOfReach(const TRibbonTab& tab) {
    const std::vector<TBarLargeButton*> overflow = tab.OverflowButtons();
    const bool overflowShows =
        tab.OverflowButton()->isVisible() && tab.rect().contains(tab.OverflowButton()->geometry());
    QStringList out;
    for (const TRibbonTabGroup* group : tab.Groups()) {
        for (const TBarLargeButton* button : group->ToolBar()->Buttons()) {
            const bool listed =
                overflowShows && std::ranges::find(overflow, button) != overflow.end();
            if (!listed && !ShowsWhole(tab, *button)) out << button->objectName();
        }
    }
    return out;
}

// The overflow menu as it opens, entries in order.
inline QList<QAction*> OpenOverflowMenu(const TRibbonTab& tab) {
    QMenu& menu = *tab.OverflowMenu();
    tab.OverflowButton()->click();
    QApplication::processEvents();
    QList<QAction*> entries;
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) entries << action;
    return entries;
}

inline QAction* OverflowEntry(const QList<QAction*>& entries, const QString& objectName) {
    const auto found = std::ranges::find_if(
        entries, [&](const QAction* a) { return a->objectName() == objectName; });
    return found == entries.end() ? nullptr : *found;
}

}  // namespace korvane::test
