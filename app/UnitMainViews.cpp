// The working surface of the main window: the view panel above the timetable, one page
// per grid sheet with the paint box that draws it, and the statistics side panel. What
// they show comes from UnitViewPanels; this file only fills and lays out the controls.
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/UnitCardChecks.h"
#include "app/UnitMain.h"
#include "app/UnitTestData.h"
#include "app/UnitViewPanels.h"
#include "document/UnitTranslate.h"
#include "platform/KorvaneCanvas.h"
#include "platform/widgets/GlyphLabel.h"
#include "platform/widgets/PaintBox.h"

namespace korvane {

namespace {

// Rows handed to TextOf for the panel captions. The Classes and Teachers rows fill both the view
// combo and the statistics combo in that order, so index 1 is the teacher entry: ComboViewChange
// and RefreshStatsPanel both test for 1.
constexpr int kRowTeachers = 27;
constexpr int kRowClasses = 28;
constexpr int kRowName = 36;
constexpr int kRowID = 44;
constexpr int kRowView = 53;
constexpr int kRowFilter = 67;
constexpr int kRowSort = 68;
constexpr int kRowStatistics = 87;
constexpr int kRowShift = 280;

// The view panel's controls in one row: left and width in logical pixels.
constexpr int kViewRowTop = 13;
// With the row top at 13 and this height, every control ends at 41 pixels, inside the 50-pixel
// view panel.
constexpr int kViewRowHeight = 28;
constexpr int kViewPanelHeight = 50;
// The width the statistics panel gets back each time it is shown again. The minimum width is the
// floor the splitter keeps while the handle is dragged, because its children cannot collapse.
constexpr int kStatsPanelWidth = 320;
constexpr int kStatsPanelMinWidth = 200;
// Room beside a column caption for the header's frame and margins.
constexpr int kHeaderPadding = 12;

// The panel owns the label through its parent. The label is placed by absolute geometry rather
// than a layout, so the lefts given in BuildViewPanel must keep the controls apart.
QLabel* AddViewLabel(QWidget* panel, const char* name, int left, int width) {
    auto* label = new QLabel(panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(left, kViewRowTop, width, kViewRowHeight);
    return label;
}

// Same placement as the labels. The combo is read-only, so a value can only be picked from its
// entries.
QComboBox* AddViewCombo(QWidget* panel, const char* name, int left, int width) {
    auto* combo = new QComboBox(panel);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setGeometry(left, kViewRowTop, width, kViewRowHeight);
    return combo;
}

// Signals are blocked so that clearing and refilling report no index change. After the refill Qt
// sits on the first entry, so callers follow with SelectIndex.
void FillCombo(QComboBox* combo, const QStringList& texts) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(texts);
}

// Each entry's Value is stored as item data. ComboFilterChange reads it back with
// currentData().toInt(), where a negative value means no filter.
void FillCombo(QComboBox* combo, const std::vector<TComboEntry>& entries) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const TComboEntry& e : entries) combo->addItem(e.Text, e.Value);
}

// An index outside the entries falls back to the first one. For example, a stored mode of 5 in a
// two-entry combo selects entry 0.
void SelectIndex(QComboBox* combo, int index) {
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

// The Filter's entry of the filter in force; "All" (the first) without one.
int FilterIndex(const QComboBox* combo, const TKorvane_Project* project) {
    // Only a filter of exactly one ID maps to an entry. An empty list, or two or more IDs, shows
    // the first entry. If the ID is not among the entries, findData gives -1 and std::max turns it
    // into 0.
    if (!project || project->ScheduleFilterIDs().size() != 1) return 0;
    return std::max(0, combo->findData(project->ScheduleFilterIDs().front()));
}

// The sheet a paint box shows, or nil when the project has no such sheet.
TKorvane_GridSheet* SheetOf(const TPaintBox& box) {
    // The paint box's Tag is the sheet index set in RebuildSchedulePages. It is checked against
    // the current sheet list, so a negative or too-large Tag yields nullptr instead of an
    // out-of-range access.
    TKorvane_Project* project = CurrentProject();
    if (!project || box.Tag < 0 ||
        static_cast<std::size_t>(box.Tag) >= project->GridSheets().size())
        return nullptr;
    return project->GridSheets()[static_cast<std::size_t>(box.Tag)].get();
}

}  // namespace

// ---- the view panel ----

void TFormMain::BuildViewPanel() {
    // Assumes the central widget's layout is a QVBoxLayout that holds PageControl. replaceWidget
    // swaps in the new body and returns the old layout item, which is deleted. PageControl is then
    // placed in the body below the view panel. This must run before BuildStatsPanel, which looks
    // for PageControl in this body's layout.
    auto* client = static_cast<QVBoxLayout*>(centralWidget()->layout());
    fPanelBody = new QWidget(centralWidget());
    fPanelBody->setObjectName(QStringLiteral("fPanelBody"));
    auto* body = new QVBoxLayout(fPanelBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    delete client->replaceWidget(PageControl, fPanelBody);
    // A stretch of 1 lets the body take all the height the central layout has to spare.
    client->setStretchFactor(fPanelBody, 1);

    fPanelView = new QFrame(fPanelBody);
    fPanelView->setObjectName(QStringLiteral("fPanelView"));
    fPanelView->setFixedHeight(kViewPanelHeight);
    body->addWidget(fPanelView);
    // PageControl takes the body's remaining height under the fixed-height view panel.
    body->addWidget(PageControl, 1);

    // Each label/combo pair is followed by a 20-pixel gap. For example, the View label spans 12 to
    // 92, its combo 100 to 250, and the Filter label starts at 270. The shift pair ends at 1120.
    fLabelView = AddViewLabel(fPanelView, "fLabelView", 12, 80);
    fComboView = AddViewCombo(fPanelView, "fComboView", 100, 150);
    fLabelFilter = AddViewLabel(fPanelView, "fLabelFilter", 270, 70);
    fComboFilter = AddViewCombo(fPanelView, "fComboFilter", 350, 240);
    fLabelSort = AddViewLabel(fPanelView, "fLabelSort", 610, 100);
    fComboSort = AddViewCombo(fPanelView, "fComboSort", 720, 130);
    fLabelShiftFilter = AddViewLabel(fPanelView, "fLabelShiftFilter", 870, 80);
    fComboShiftFilter = AddViewCombo(fPanelView, "fComboShiftFilter", 960, 160);
    // Only the user's choices count: the refills below change the combos as well.
    connect(fComboView, &QComboBox::activated, this, [this] { ComboViewChange(); });
    connect(fComboFilter, &QComboBox::activated, this, [this] { ComboFilterChange(); });
    connect(fComboSort, &QComboBox::activated, this, [this] { ComboSortChange(); });
    connect(fComboShiftFilter, &QComboBox::activated, this, [this] { ComboShiftFilterChange(); });
    // Fills the controls once at build time. Later refreshes come from the change handlers and
    // from the other callers of RefreshViewPanel.
    RefreshViewPanel();
}

// Rebuilds every combo's entries from the current texts, then reselects the choices stored in the
// project. With no project, each selection falls back to the first entry.
void TFormMain::RefreshViewPanel() {
    if (!fPanelView) return;
    const TKorvane_Project* project = CurrentProject();
    fLabelView->setText(TextOf(kRowView) + u':');
    fLabelFilter->setText(TextOf(kRowFilter) + u':');
    fLabelSort->setText(TextOf(kRowSort) + u':');
    fLabelShiftFilter->setText(TextOf(kRowShift));

    FillCombo(fComboView, QStringList{TextOf(kRowClasses), TextOf(kRowTeachers)});
    FillCombo(fComboSort, QStringList{TextOf(kRowID), TextOf(kRowName)});
    // Only these three are enabled here. The shift combo's enabled state depends on the shift
    // count and is set below.
    for (QComboBox* combo : {fComboView, fComboFilter, fComboSort})
        combo->setEnabled(project != nullptr);
    SelectIndex(fComboView, project ? project->ScheduleViewMode() : 0);
    SelectIndex(fComboSort, project ? project->ScheduleSortBy() : 0);
    // The Filter is refilled on each refresh. Its selection comes from the project's stored filter
    // IDs, not from the index it showed before.
    FillCombo(fComboFilter, FilterEntries(project));
    SelectIndex(fComboFilter, FilterIndex(fComboFilter, project));

    // The shift controls appear only with more than one shift. With one shift or none they are
    // hidden and keep their previous entries untouched.
    const std::int32_t shifts = ViewShiftCount(project);
    fLabelShiftFilter->setVisible(shifts > 1);
    fComboShiftFilter->setVisible(shifts > 1);
    fComboShiftFilter->setEnabled(project != nullptr && shifts > 1);
    if (shifts > 1) {
        FillCombo(fComboShiftFilter, ShiftEntries(shifts));
        SelectIndex(fComboShiftFilter, project ? project->ShiftFilter() : 0);
    }
}

// isVisibleTo compares the panel's own visibility flag, so a call that changes nothing returns
// early and keeps the current splitter sizes.
void TFormMain::SetViewPanelsVisible(bool visible) {
    if (fPanelView) fPanelView->setVisible(visible);
    if (!fPanelStats || fPanelStats->isVisibleTo(fSplitterStats) == visible) return;
    // The splitter's handle goes with the panel, which comes back at its own width.
    fPanelStats->setVisible(visible);
    if (visible) {
        // Showing the panel restores its width. A 1000-pixel splitter gives {680, 320}. A splitter
        // narrower than 640 is treated as 640, giving {320, 320}, and QSplitter then shares its
        // real width between them by those weights.
        const int total = std::max(fSplitterStats->width(), 2 * kStatsPanelWidth);
        fSplitterStats->setSizes({total - kStatsPanelWidth, kStatsPanelWidth});
    }
}

// Index 1 selects teachers, anything else classes. The panel is refreshed so the Filter lists the
// new kind, then the sheets are rebuilt for it.
void TFormMain::ComboViewChange() {
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    project->SetScheduleViewMode(fComboView->currentIndex() == 1 ? gpTeacher : gpClass);
    // A class's filter names no teacher: it goes before the Filter lists the other kind.
    project->SetScheduleFilterIDs({});
    RefreshViewPanel();
    RebuildScheduleView();
}

// An index below 0 means the combo is empty. A negative entry value clears the filter. The panel
// is not refilled, since the combo already shows the choice.
void TFormMain::ComboFilterChange() {
    TKorvane_Project* project = CurrentProject();
    if (!project || fComboFilter->currentIndex() < 0) return;
    const std::int32_t value = fComboFilter->currentData().toInt();
    project->SetScheduleFilterIDs(value < 0 ? std::vector<std::int32_t>{}
                                            : std::vector<std::int32_t>{value});
    RebuildScheduleView();
}

// Unlike a Filter change, a sort change refills the whole view panel before the sheets are
// rebuilt.
void TFormMain::ComboSortChange() {
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    project->SetScheduleSortBy(fComboSort->currentIndex() == 1 ? gsByName : gsByID);
    RefreshViewPanel();
    RebuildScheduleView();
}

// Stores the chosen entry's data value, not its index, as the shift filter.
void TFormMain::ComboShiftFilterChange() {
    TKorvane_Project* project = CurrentProject();
    if (!project || fComboShiftFilter->currentIndex() < 0) return;
    project->SetShiftFilter(fComboShiftFilter->currentData().toInt());
    RebuildScheduleView();
}

// ---- the pages ----

void TFormMain::RebuildScheduleView() {
    CancelCardDrag();  // the sheets it points to are about to go
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    // Graphics are rebuilt only when a result exists. Without one, the project's sheets stay as
    // they are and only the pages are made again.
    if (project->Result()) project->RebuildGraphicsFromResult();
    RebuildSchedulePages();
    // All three describe the sheets just built.
    RefreshStatsPanel();
    UpdateConflictPanel();
    ShowOutcomeStatus();
}

// The drag and the popup target both refer to cards on sheets whose pages are deleted below, so
// both are cleared first.
void TFormMain::RebuildSchedulePages() {
    CancelCardDrag();
    fPopupTargetCard = nullptr;
    // The planner stays on the week he was on while the sheets are made again.
    const int shownPage = PageControl->currentIndex();
    // The tab control stays hidden while all tabs are replaced. The scope guard shows it again on
    // every exit, including the early return when there is no project.
    PageControl->hide();
    const auto showAgain = qScopeGuard([this] { PageControl->show(); });
    // removeTab does not delete the page, so it is deleted here. That also deletes its scroll area
    // and paint box.
    while (PageControl->count() > 0) {
        QWidget* page = PageControl->widget(0);
        PageControl->removeTab(0);
        delete page;
    }
    const TKorvane_Project* project = CurrentProject();
    if (!project) return;
    const auto& sheets = project->GridSheets();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const int index = static_cast<int>(i);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("fPage%1").arg(index));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* scrollBox = new QScrollArea(page);
        scrollBox->setObjectName(QStringLiteral("fScrollBox%1").arg(index));
        scrollBox->setFrameShape(QFrame::NoFrame);
        layout->addWidget(scrollBox);
        auto* paintBox = new TPaintBox;
        paintBox->setObjectName(QStringLiteral("fPaintBox%1").arg(index));
        // The Tag is how SheetOf finds this box's sheet at paint time.
        paintBox->Tag = index;
        const TSize size = sheets[i]->ContentSize();
        // The box gets the sheet's full content size, so the scroll area scrolls over any part
        // that does not fit.
        paintBox->resize(size.cx, size.cy);
        paintBox->setMouseTracking(true);
        paintBox->OnPaint = [this](TPaintBox& sender, QPainter& painter) {
            SheetPaint(sender, painter);
        };
        WireSheetMouse(*paintBox);
        scrollBox->setWidget(paintBox);
        PageControl->addTab(page, sheets[i]->Name());
    }
    // A new tab control already shows page 0. A remembered page beyond the new count leaves it
    // there; for example, page 3 with two sheets shows page 0.
    if (shownPage > 0 && shownPage < PageControl->count()) PageControl->setCurrentIndex(shownPage);
}

// Draws the sheet through a canvas that wraps this painter. A box with no matching sheet paints
// nothing.
void TFormMain::SheetPaint(TPaintBox& sender, QPainter& painter) {
    TKorvane_GridSheet* sheet = SheetOf(sender);
    if (!sheet) return;
    TKorvaneCanvas canvas(painter);
    sheet->Draw(canvas);
}

// Unlike RebuildScheduleView, this rebuilds neither the sheets nor the pages. It only recounts
// conflicts, repaints the existing boxes and refreshes the panels.
void TFormMain::RefreshAfterEdit() {
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    // Every edit of the school's data ends here: the locks follow their lessons also
    // while there is no timetable.
    project->RecomputeAtomConflicts();
    InvalidatePaintBoxes(PageControl);
    RefreshStatsPanel();
    UpdateConflictPanel();
    ShowOutcomeStatus();
}

std::int32_t TFormMain::SelectedCardCount() const {
    return CountSelectedCards(CurrentProject());
}

// ---- the card checks ----

bool TFormMain::CheckCardMove(const TAtomLesson& atom, const TSlotKey& fromSlot,
                              const TSlotKey& toSlot, QString& reason) const {
    // Clearing first means a false from a missing project leaves no stale reason from an earlier
    // call.
    reason.clear();
    const TKorvane_Project* project = CurrentProject();
    return project && korvane::CheckCardMove(*project, atom, fromSlot, toSlot, reason);
}

bool TFormMain::CheckCardSwap(const TAtomLesson& atomA, const TAtomLesson& atomB,
                              const TSlotKey& slotA, const TSlotKey& slotB, QString& reason) const {
    reason.clear();
    const TKorvane_Project* project = CurrentProject();
    return project && korvane::CheckCardSwap(*project, atomA, atomB, slotA, slotB, reason);
}

// The same check with the reason discarded.
bool TFormMain::CanMoveCard(const TAtomLesson& atom, const TSlotKey& fromSlot,
                            const TSlotKey& toSlot) const {
    QString reason;
    return CheckCardMove(atom, fromSlot, toSlot, reason);
}

bool TFormMain::CanSwapCards(const TAtomLesson& atomA, const TAtomLesson& atomB,
                             const TSlotKey& slotA, const TSlotKey& slotB) const {
    QString reason;
    return CheckCardSwap(atomA, atomB, slotA, slotB, reason);
}

// ---- the statistics panel ----

void TFormMain::BuildStatsPanel() {
    // Needs BuildViewPanel to have run, because PageControl must already sit in fPanelBody's
    // layout. PageControl moves into a horizontal splitter, and the old layout item is deleted.
    auto* body = static_cast<QVBoxLayout*>(fPanelBody->layout());
    fSplitterStats = new QSplitter(Qt::Horizontal, fPanelBody);
    fSplitterStats->setObjectName(QStringLiteral("fSplitterStats"));
    fSplitterStats->setHandleWidth(4);
    fSplitterStats->setChildrenCollapsible(false);
    delete body->replaceWidget(PageControl, fSplitterStats);
    fSplitterStats->addWidget(PageControl);

    fPanelStats = new QFrame;
    fPanelStats->setObjectName(QStringLiteral("fPanelStats"));
    fPanelStats->setMinimumWidth(kStatsPanelMinWidth);
    fPanelStats->setAutoFillBackground(true);
    fPanelStats->setBackgroundRole(QPalette::Base);
    fSplitterStats->addWidget(fPanelStats);
    fPanelStats->hide();  // until there is a project
    // On resize, PageControl takes the extra width while the statistics panel keeps its own.
    fSplitterStats->setStretchFactor(0, 1);
    fSplitterStats->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(fPanelStats);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(0);

    fLabelStatsHeader = new QLabel(fPanelStats);
    fLabelStatsHeader->setObjectName(QStringLiteral("fLabelStatsHeader"));
    fLabelStatsHeader->setFixedHeight(24);
    QFont headerFont(SubstituteFontFamily(QStringLiteral("Segoe UI Semibold")));
    headerFont.setPointSize(12);
    headerFont.setBold(true);
    fLabelStatsHeader->setFont(headerFont);
    QPalette headerPalette = fLabelStatsHeader->palette();
    headerPalette.setColor(QPalette::WindowText, ToQColor(RGBColor(17, 51, 85)));
    fLabelStatsHeader->setPalette(headerPalette);
    fLabelStatsHeader->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(fLabelStatsHeader);
    layout->addSpacing(4);

    fComboStatsView = new QComboBox(fPanelStats);
    fComboStatsView->setObjectName(QStringLiteral("fComboStatsView"));
    fComboStatsView->setFixedHeight(28);
    connect(fComboStatsView, &QComboBox::activated, this, [this] { ComboStatsViewChange(); });
    layout->addWidget(fComboStatsView);
    layout->addSpacing(6);

    fListStats = new QTableWidget(fPanelStats);
    fListStats->setObjectName(QStringLiteral("fListStats"));
    fListStats->setShowGrid(true);
    fListStats->setSelectionBehavior(QAbstractItemView::SelectRows);
    fListStats->setSelectionMode(QAbstractItemView::SingleSelection);
    fListStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fListStats->verticalHeader()->hide();
    fListStats->horizontalHeader()->setHighlightSections(false);
    fListStats->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fListStats->setWordWrap(false);
    QFont listFont = fListStats->font();
    listFont.setPointSize(10);
    fListStats->setFont(listFont);
    // Each row is one line of the 10-point list font plus 6 pixels.
    fListStats->verticalHeader()->setDefaultSectionSize(QFontMetrics(listFont).height() + 6);
    layout->addWidget(fListStats, 1);
    layout->addSpacing(6);

    fLabelStatsOverall = new TGlyphLabel(fPanelStats);  // the lock mark needs no font
    fLabelStatsOverall->setObjectName(QStringLiteral("fLabelStatsOverall"));
    fLabelStatsOverall->setFixedHeight(64);
    fLabelStatsOverall->setWordWrap(true);
    fLabelStatsOverall->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette overallPalette = fLabelStatsOverall->palette();
    overallPalette.setColor(QPalette::WindowText, ToQColor(clGrayText));
    fLabelStatsOverall->setPalette(overallPalette);
    layout->addWidget(fLabelStatsOverall);
}

// The header and combo texts are refilled in the current language. The earlier choice is kept; the
// first call's -1 becomes 0. Index 1 asks StatsTableFor for the teachers' table.
void TFormMain::RefreshStatsPanel() {
    if (!fListStats) return;
    fLabelStatsHeader->setText(TextOf(kRowStatistics));
    const int remembered = std::max(0, fComboStatsView->currentIndex());
    FillCombo(fComboStatsView, QStringList{TextOf(kRowClasses), TextOf(kRowTeachers)});
    SelectIndex(fComboStatsView, remembered);

    const TStatsTable table = StatsTableFor(CurrentProject(), fComboStatsView->currentIndex() == 1);
    fListStats->setUpdatesEnabled(false);
    // The guard turns updates back on however the fill ends, so the list repaints once.
    const auto endUpdate = qScopeGuard([this] { fListStats->setUpdatesEnabled(true); });
    fListStats->clear();
    // clear removes the items and header items but keeps the counts, so the column and row counts
    // are set from the new table.
    fListStats->setColumnCount(static_cast<int>(table.Columns.size()));
    fListStats->setRowCount(static_cast<int>(table.Rows.size()));
    for (std::size_t c = 0; c < table.Columns.size(); ++c) {
        fListStats->setHorizontalHeaderItem(int(c), new QTableWidgetItem(table.Columns[c].Caption));
        // The widths are the least a column gets: a caption wider in this language or
        // font is not clipped.
        const int captionWidth = fListStats->horizontalHeader()->fontMetrics().horizontalAdvance(
                                     table.Columns[c].Caption) +
                                 kHeaderPadding;
        // A column is as wide as the wider of the table's width and its caption. For example, a
        // width of 40 and a caption measuring 50 give 50 + 12 = 62.
        fListStats->setColumnWidth(int(c), std::max(table.Columns[c].Width, captionWidth));
    }
    for (std::size_t r = 0; r < table.Rows.size(); ++r)
        for (int c = 0; c < table.Rows[r].size(); ++c)
            fListStats->setItem(int(r), c, new QTableWidgetItem(table.Rows[r][c]));
    // The summary line under the table.
    fLabelStatsOverall->setText(table.Summary);
}

// The combo already holds the new choice, and RefreshStatsPanel keeps it as the remembered index
// while it refills.
void TFormMain::ComboStatsViewChange() {
    RefreshStatsPanel();
}

// ---- the sample school ----

void TFormMain::BuildTestData() {
    // Without a project nothing is built. Otherwise the sample school goes into the current
    // project, and the callbacks let it rebuild the view, update the commands and caption, and set
    // the status text.
    TKorvane_Project* project = CurrentProject();
    if (!project) return;
    korvane::BuildTestData(
        *project, AppDialogs(),
        {[this] { RebuildScheduleView(); }, [this] { UpdateCommandStates(); },
         [this] { UpdateCaption(); }, [this](const QString& text) { SetStatusText(text); }});
}

}  // namespace korvane
