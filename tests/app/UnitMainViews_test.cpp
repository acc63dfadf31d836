// The main window's working surface driven offscreen: the view panel, the pages of the
// grid sheets, the statistics panel, the Test Data command and the refresh after an
// edit, on the small hand-built school and on the solved sample school.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QDialog>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/UnitMain.h"
#include "document/KorvaneCommands.h"
#include "document/KorvaneStats.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "platform/KorvaneCanvas.h"
#include "platform/widgets/GlyphLabel.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/Ribbon.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "platform/widgets/StatusBar.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/WidgetApp.h"
#include "tests/document/SmallSchool.h"
#include "tests/document/SolvedSampleSchool.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

using test::SolvedSampleSchool;

// The small school with a cycle of two weeks: the same lessons in week 0, none in week 1.
std::unique_ptr<TKorvane_Project> TwoWeekSmallSchool() {
    // The form is set to ftAltUstWeek before the result goes in, and MakeResult gets 2 as its last
    // argument. The page test below expects two sheets from this project.
    auto project = test::MakeSmallSchool();
    TSolverOptions options = project->Input().Options();
    options.Form = ftAltUstWeek;
    project->Input().SetOptions(options);
    project->SetResult(test::MakeResult(
        {{test::Atom(1, test::kClass5A, test::kMath, {test::kAliyev}), test::Slot(wdMonday, 0)},
         {test::Atom(2, test::kClass5A, test::kPhysics, {test::kBabayev, test::kCavadov}),
          test::Slot(wdMonday, 1)},
         {test::Atom(3, test::kClass5B, test::kMath, {test::kAliyev}), test::Slot(wdTuesday, 0)},
         {test::Atom(4, test::kClass5B, test::kPhysics, {test::kCavadov}),
          test::Slot(wdMonday, 2)}},
        2));
    return project;
}

// Looks a child up by object name. A missing child is recorded as a non-fatal failure naming it
// and returned as null, so callers assert before they use it.
template <typename T>
T* Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Returns the item texts of a combo in list order.
QStringList ComboTexts(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
    return texts;
}

class MainViewsTest : public test::MainWindowFixture {
  protected:
    void SetUp() override {
        test::MainWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        test::FailOnUnscripted(fDialogs);
        EXPECT_TRUE(ShowWindow<test::TNoUpdateMainWindow>());
        // The window leaves any maximized state and is sized to 1400 by 800, so the panel geometry
        // and the pictures do not depend on the screen.
        fWindow->setWindowState(Qt::WindowNoState);
        fWindow->resize(1400, 800);
    }

    // What the Run command does once a new result is in the project.
    void Open(std::unique_ptr<TKorvane_Project> project) {
        // The pages match the project's grid sheets in count, name and size. So the sheets are
        // rebuilt from the result before the pages, and the caption and command states follow
        // last.
        SetCurrentProject(std::move(project));
        CurrentProject()->RebuildGraphicsFromResult();
        fWindow->RebuildSchedulePages();
        fWindow->UpdateCaption();
        fWindow->UpdateCommandStates();
    }

    // A choice made with the keyboard, as a planner makes it.
    void Choose(QComboBox* combo, Qt::Key key) {
        // The combo gets focus and then a key, so the choice goes through the combo's own keyboard
        // handling and signals. Down and Up step one item; Home and End go to the first and last.
        combo->setFocus();
        QTest::keyClick(combo, key);
    }

    // at() throws for an index past the sheets, so a missing week fails the test instead of
    // reading out of range.
    TKorvane_GridSheet& Sheet(std::size_t i) { return *CurrentProject()->GridSheets().at(i); }

    void Shot(const QString& name) {
#if defined(__SANITIZE_ADDRESS__)
        // Fontconfig keeps what it looks up for a fallback font (glyphs such as the
        // summary's lock) until the process ends: its cache, not a leak of ours.
        __lsan::ScopedDisabler fontconfigFallbackCache;
#endif
        QTest::qWait(50);  // the layouts settle level by level
        // Each picture is saved into the build folder under the name given.
        ASSERT_TRUE(fWindow->grab().save(QStringLiteral(KORVANE_BINARY_DIR "/") + name));
    }

    TScriptedDialogs fDialogs;
};

TEST_F(MainViewsTest, WithoutAProjectThePanelsAreHiddenAndThePagesEmpty) {
    TFormMain& w = *fWindow;
    // The object name and the member point at the same widget.
    EXPECT_EQ(Child<QWidget>(w, "fPanelBody"), w.fPanelBody);
    // The pages sit in the same splitter that holds the statistics panel.
    EXPECT_EQ(w.PageControl->parentWidget(), w.fSplitterStats);
    EXPECT_FALSE(w.fPanelView->isVisible());
    EXPECT_FALSE(w.fPanelStats->isVisible());
    EXPECT_TRUE(w.PageControl->isVisible());
    EXPECT_EQ(w.PageControl->count(), 0);
    EXPECT_FALSE(w.fComboView->isEnabled());
    // isVisibleTo against the panel checks the shift combo itself. The panel is hidden, so plain
    // visibility would be false for all its children anyway.
    EXPECT_FALSE(w.fComboShiftFilter->isVisibleTo(w.fPanelView));
    EXPECT_EQ(w.fListStats->columnCount(), 4);
    EXPECT_EQ(w.fListStats->rowCount(), 0);
    EXPECT_EQ(w.fLabelStatsOverall->text(), "No project");
    EXPECT_EQ(w.SelectedCardCount(), 0);
}

TEST_F(MainViewsTest, ViewPanelStandsInOneRowAboveThePages) {
    Open(test::MakeSmallSchool());
    TFormMain& w = *fWindow;
    EXPECT_TRUE(w.fPanelView->isVisible());
    // Every control spans 13 to 41 px of the 50 px panel, placed left to right in the order
    // listed.
    EXPECT_EQ(w.fPanelView->height(), 50);
    const struct {
        const char* Name;
        int Left, Width;
    } controls[] = {{"fLabelView", 12, 80},         {"fComboView", 100, 150},
                    {"fLabelFilter", 270, 70},      {"fComboFilter", 350, 240},
                    {"fLabelSort", 610, 100},       {"fComboSort", 720, 130},
                    {"fLabelShiftFilter", 870, 80}, {"fComboShiftFilter", 960, 160}};
    for (const auto& c : controls) {
        QWidget* widget = Child<QWidget>(*w.fPanelView, c.Name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), QRect(c.Left, 13, c.Width, 28)) << c.Name;
    }
    EXPECT_EQ(w.fLabelView->text(), "View:");
    EXPECT_EQ(w.fLabelFilter->text(), "Filter:");
    EXPECT_EQ(w.fLabelSort->text(), "Sort:");
    EXPECT_EQ(w.fLabelShiftFilter->text(), "Shift:");
    EXPECT_EQ(ComboTexts(w.fComboView), QStringList({"Classes", "Teachers"}));
    EXPECT_EQ(ComboTexts(w.fComboSort), QStringList({"ID", "Name"}));
    EXPECT_EQ(ComboTexts(w.fComboFilter), QStringList({"— All —", "5A", "5B"}));
    EXPECT_EQ(w.fComboSort->currentIndex(), 1);  // a new project sorts by name
    // The panel's bottom lying above the splitter's top means the view row does not overlap the
    // pages.
    EXPECT_LT(w.fPanelView->geometry().bottom(), w.fSplitterStats->geometry().top());
    EXPECT_EQ(w.fPanelStats->width(), 320);
    EXPECT_EQ(w.fSplitterStats->handleWidth(), 4);
}

TEST_F(MainViewsTest, OnePagePerWeekWithASheetSizedPaintBox) {
    Open(TwoWeekSmallSchool());
    TFormMain& w = *fWindow;
    ASSERT_EQ(w.PageControl->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(w.PageControl->tabText(i), Sheet(i).Name());
        QScrollArea* scroll = nullptr;
        TPaintBox* box = nullptr;
        // FindSheetPaintBox hands back the scroll area and paint box of a page. Each box's Tag is
        // its sheet's index, and its size is that sheet's content size.
        ASSERT_TRUE(TFormMain::FindSheetPaintBox(w.PageControl->widget(i), scroll, box));
        EXPECT_EQ(scroll->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(box->Tag, i);
        EXPECT_TRUE(box->hasMouseTracking());
        EXPECT_EQ(box->size(), QSize(Sheet(i).ContentSize().cx, Sheet(i).ContentSize().cy));
    }
    EXPECT_NE(Sheet(0).Name(), Sheet(1).Name());

    // A rebuild makes new pages; without a project there are none.
    QPointer<QWidget> old = w.PageControl->widget(0);
    w.RebuildSchedulePages();
    // A QPointer turns null when its widget is deleted, so a null one proves the rebuild threw the
    // old page away.
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(w.PageControl->count(), 2);
    SetCurrentProject(nullptr);
    w.RebuildSchedulePages();
    EXPECT_EQ(w.PageControl->count(), 0);
    // Even with no pages, the page control stays shown.
    EXPECT_TRUE(w.PageControl->isVisible());
}

TEST_F(MainViewsTest, PaintBoxDrawsItsSheet) {
    Open(test::MakeSmallSchool());
    QScrollArea* scroll = nullptr;
    TPaintBox* box = nullptr;
    ASSERT_TRUE(TFormMain::FindSheetPaintBox(fWindow->PageControl->widget(0), scroll, box));
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown.save(QStringLiteral(KORVANE_BINARY_DIR "/main_views_sheet_page.png"));

    // The same sheet is drawn straight onto an image of the box's background colour, to compare
    // with what the box shows.
    QImage drawn(box->size(), QImage::Format_RGB32);
    drawn.fill(box->palette().color(QPalette::Window));
    {
        QPainter painter(&drawn);
        TKorvaneCanvas canvas(painter);
        Sheet(0).Draw(canvas);
    }
    ASSERT_EQ(shown.size(), drawn.size());
    // The first card and a point of the header band look as the sheet draws them.
    const TRect card = Sheet(0).FindCardByAtomID(1)->Bounds();
    // Three points are compared: just inside the first card's corner, 5,5 in the header band, and
    // the card's centre.
    for (const QPoint p : {QPoint(card.Left + 3, card.Top + 3), QPoint(5, 5),
                           QPoint((card.Left + card.Right) / 2, (card.Top + card.Bottom) / 2)})
        EXPECT_EQ(shown.pixel(p), drawn.pixel(p)) << p.x() << "," << p.y();
    // The card and the box's far corner differ, so the equal pixels above are not just background
    // matched against background.
    EXPECT_NE(shown.pixel(card.Left + 3, card.Top + 3),
              shown.pixel(box->width() - 1, box->height() - 1));

    // A box whose sheet is gone, or without a project, paints nothing of a sheet.
    auto plain = [&] {
        const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return image.pixel(card.Left + 3, card.Top + 3) == image.pixel(1, 1) &&
               image.pixel(5, 5) == image.pixel(1, 1);
    };
    // plain() is true when the card point and the header point both show the colour at 1,1, that
    // is, when no sheet is drawn.
    EXPECT_FALSE(plain());
    // The small school has a single sheet, so Tag 1 points at none.
    box->Tag = 1;
    EXPECT_TRUE(plain());
    box->Tag = 0;
    SetCurrentProject(nullptr);
    EXPECT_TRUE(plain());
}

TEST_F(MainViewsTest, PerspectiveChangeClearsTheFilterSortChangeKeepsIt) {
    Open(test::MakeSmallSchool());
    TFormMain& w = *fWindow;
    Choose(w.fComboFilter, Qt::Key_Down);  // "5A"
    // The filter and the sheet's rows both follow the choice.
    EXPECT_EQ(CurrentProject()->ScheduleFilterIDs(), std::vector<std::int32_t>{test::kClass5A});
    EXPECT_EQ(Sheet(0).ClassOrder(), std::vector<std::int32_t>{test::kClass5A});
    // A refill is no choice of the planner's.
    w.RefreshViewPanel();
    EXPECT_EQ(CurrentProject()->ScheduleFilterIDs(), std::vector<std::int32_t>{test::kClass5A});

    // Up steps from Name, at index 1, to ID, at index 0.
    Choose(w.fComboSort, Qt::Key_Up);  // by ID
    EXPECT_EQ(CurrentProject()->ScheduleSortBy(), gsByID);
    EXPECT_EQ(CurrentProject()->ScheduleFilterIDs(), std::vector<std::int32_t>{test::kClass5A});
    EXPECT_EQ(w.fComboFilter->currentText(), "5A") << "the Filter shows the filter in force";
    EXPECT_EQ(Sheet(0).ClassOrder(), std::vector<std::int32_t>{test::kClass5A});

    Choose(w.fComboView, Qt::Key_Down);  // teachers
    EXPECT_EQ(CurrentProject()->ScheduleViewMode(), gpTeacher);
    // A new perspective empties the filter and refills the combo with the teachers.
    EXPECT_TRUE(CurrentProject()->ScheduleFilterIDs().empty());
    EXPECT_EQ(ComboTexts(w.fComboFilter), QStringList({"— All —", "Aliyev", "Babayev", "Cavadov"}));
    EXPECT_EQ(Sheet(0).Perspective(), gpTeacher);
    // The sheet's rows now hold the teachers' IDs in order.
    EXPECT_EQ(Sheet(0).ClassOrder(), (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_EQ(w.PageControl->count(), 1);

    Choose(w.fComboFilter, Qt::Key_End);  // Cavadov
    EXPECT_EQ(CurrentProject()->ScheduleFilterIDs(), std::vector<std::int32_t>{test::kCavadov});
    Choose(w.fComboFilter, Qt::Key_Home);  // all again
    EXPECT_TRUE(CurrentProject()->ScheduleFilterIDs().empty());
}

TEST_F(MainViewsTest, TheFilterShowsTheFilterInForceAfterALanguageSwitchAndAReopen) {
    Open(test::MakeSmallSchool());
    TFormMain& w = *fWindow;
    Choose(w.fComboFilter, Qt::Key_End);  // "5B"
    ASSERT_EQ(CurrentProject()->ScheduleFilterIDs(), std::vector<std::int32_t>{test::kClass5B});

    // The switch to language 2 and back refills the combos, and the filter's text must survive it.
    SetCurrentLanguage(2);
    w.ApplyTranslation();
    EXPECT_EQ(w.fComboFilter->currentText(), "5B");
    SetCurrentLanguage(0);
    w.ApplyTranslation();

    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("filtered.korvane"));
    // After saving and opening the file again, the filter comes back from the project, in the
    // combo text and in the sheet's rows.
    ASSERT_TRUE(w.SaveProjectFile(path));
    w.OpenProjectFile(path);
    ASSERT_EQ(CurrentProject()->FileName(), path);
    ASSERT_EQ(CurrentProject()->ScheduleFilterIDs(), std::vector<std::int32_t>{test::kClass5B});
    EXPECT_EQ(w.fComboFilter->currentText(), "5B");
    EXPECT_EQ(Sheet(0).ClassOrder(), std::vector<std::int32_t>{test::kClass5B});
}

TEST_F(MainViewsTest, ShiftFilterOnlyWithMoreThanOneShift) {
    auto project = test::MakeSmallSchool();
    TSolverOptions options = project->Input().Options();
    options.ShiftCount = 3;
    // Three shifts of two hours each.
    options.ShiftHours = {2, 2, 2};
    project->Input().SetOptions(options);
    // The combo index equals the shift number, because index 0 is "— All —". Shift 2 shows at
    // index 2, and Down from there sets shift 3.
    project->SetShiftFilter(2);
    Open(std::move(project));
    TFormMain& w = *fWindow;
    EXPECT_TRUE(w.fComboShiftFilter->isVisible());
    EXPECT_TRUE(w.fLabelShiftFilter->isVisible());
    EXPECT_TRUE(w.fComboShiftFilter->isEnabled());
    EXPECT_EQ(ComboTexts(w.fComboShiftFilter),
              QStringList({"— All —", "Shift 1", "Shift 2", "Shift 3"}));
    EXPECT_EQ(w.fComboShiftFilter->currentIndex(), 2);
    Choose(w.fComboShiftFilter, Qt::Key_Down);
    EXPECT_EQ(CurrentProject()->ShiftFilter(), 3);
    EXPECT_EQ(Sheet(0).ShiftFilter(), 3);

    // With one shift left, a refill hides both the combo and its label.
    options.ShiftCount = 1;
    CurrentProject()->Input().SetOptions(options);
    w.RefreshViewPanel();
    EXPECT_FALSE(w.fComboShiftFilter->isVisible());
    EXPECT_FALSE(w.fLabelShiftFilter->isVisible());
}

TEST_F(MainViewsTest, StatisticsPanelWithoutAResultShowsTheColumnsAndNoProject) {
    auto project = test::MakeSmallSchool();
    // The project has no result. The panel still shows its headers and column widths, but no rows
    // and the "No project" summary.
    project->SetResult(nullptr);
    Open(std::move(project));
    TFormMain& w = *fWindow;
    EXPECT_TRUE(w.fPanelStats->isVisible());
    EXPECT_EQ(w.fLabelStatsHeader->text(), "Statistics");
    EXPECT_EQ(ComboTexts(w.fComboStatsView), QStringList({"Classes", "Teachers"}));
    ASSERT_EQ(w.fListStats->columnCount(), 4);
    EXPECT_EQ(w.fListStats->horizontalHeaderItem(0)->text(), "Class");
    // Column 1 is checked with a lower bound of 75; the other columns are checked with exact
    // widths.
    EXPECT_EQ(w.fListStats->columnWidth(0), 100);
    EXPECT_EQ(w.fListStats->horizontalHeaderItem(1)->text(), "Hours/cycle");
    EXPECT_GE(w.fListStats->columnWidth(1), 75);
    EXPECT_EQ(w.fListStats->columnWidth(2), 50);
    EXPECT_EQ(w.fListStats->horizontalHeaderItem(2)->text(), "Gaps");
    EXPECT_EQ(w.fListStats->columnWidth(3), 30);
    EXPECT_EQ(w.fListStats->rowCount(), 0);
    EXPECT_EQ(w.fLabelStatsOverall->text(), "No project");
    EXPECT_EQ(w.PageControl->count(), 0);
}

TEST_F(MainViewsTest, RefreshAfterEditRecomputesConflictsAndStatistics) {
    Open(test::MakeSmallSchool());
    TFormMain& w = *fWindow;
    // Panel 1 of the status bar carries the conflict counter.
    EXPECT_EQ(w.StatusBar->PanelText(1), "✓ 0");
    // Monday no longer a working day of 5A: its two Monday lessons conflict.
    TClassInfo info;
    CurrentProject()->Input().FindClass(test::kClass5A, info);
    info.WorkingDays.Exclude(wdMonday);
    CurrentProject()->Input().UpdateClass(test::kClass5A, info);
    CurrentProject()->Input().AddLoad(test::kAliyev, test::kMath, test::kClass5B, 2);
    // Without a refresh, the statistics keep what they showed before the edits.
    EXPECT_EQ(w.fListStats->item(1, 1)->text(), "2/0");
    // Atom 3, 5B's Math on Tuesday 0, is selected so the test can see the selection carried
    // through the refresh.
    Sheet(0).FindCardByAtomID(3)->SetSelected(true);

    w.RefreshAfterEdit();
    // The school's only load is now 5B's Math, two hours in 5B's own room: no lesson of
    // the hand-made timetable is one of its atoms, so every card is marked as no longer
    // in the school and both hours are unplaced.
    EXPECT_EQ(LessonsNotInSchool(*CurrentProject()->Result()).size(), 4u);
    EXPECT_EQ(CurrentProject()->Result()->UnplacedAtoms().size(), 2u);
    EXPECT_EQ(CurrentProject()->ConflictCount(), 4);
    // The four cards, the two unplaced hours and seven working days without a lesson
    // (Tuesday to Friday of 5A, Wednesday to Friday of 5B).
    EXPECT_EQ(CurrentProject()->UnmarkedHardViolations().size(), 9u);
    // The counter shows 13, which is the 4 conflicts plus the 9 unmarked hard violations checked
    // above.
    EXPECT_EQ(w.StatusBar->PanelText(1), "⚠ 13 conflicts");
    // The selection follows the lesson to its new number.
    for (const auto& card : Sheet(0).AtomCards())
        EXPECT_EQ(card->Selected(), card->Slot() == test::Slot(wdTuesday, 0));
    EXPECT_EQ(w.fListStats->item(1, 1)->text(), "2/2");
    EXPECT_EQ(w.SelectedCardCount(), 1);
}

// The classes editor changes the input and rebuilds the view; so do the view's combos.
TEST_F(MainViewsTest, ARebuiltViewRefreshesTheCounterAndTheStatisticsPanel) {
    Open(test::MakeSmallSchool());
    TFormMain& w = *fWindow;
    ASSERT_EQ(w.StatusBar->PanelText(1), "✓ 0");
    TClassInfo info;
    CurrentProject()->Input().FindClass(test::kClass5A, info);
    info.Name = "5A-new";
    // With Monday off for 5A, its two Monday lessons, atoms 1 and 2, give the two conflicts after
    // the rebuild.
    info.WorkingDays.Exclude(wdMonday);
    CurrentProject()->Input().UpdateClass(test::kClass5A, info);

    w.RebuildScheduleView();
    EXPECT_EQ(w.StatusBar->PanelText(1), "⚠ 2 conflicts");
    // The new name reaches the first row of the statistics.
    EXPECT_EQ(w.fListStats->item(0, 0)->text(), "5A-new");

    // Only 5B shown: 5A's marked cards are on no sheet now.
    Choose(w.fComboFilter, Qt::Key_End);
    // End picks the last class, 5B, so only 5B's sheet rows remain.
    ASSERT_EQ(CurrentProject()->ScheduleFilterIDs(), std::vector<std::int32_t>{test::kClass5B});
    EXPECT_EQ(w.StatusBar->PanelText(1), "✓ 0");
}

TEST_F(MainViewsTest, CardChecksRunOnTheCurrentProject) {
    // reason starts non-empty, to show that each check writes it.
    QString reason = "stale";
    const TAtomLesson math5A = test::Atom(1, test::kClass5A, test::kMath, {test::kAliyev});
    const TAtomLesson physics5A =
        test::Atom(2, test::kClass5A, test::kPhysics, {test::kBabayev, test::kCavadov});
    // Without a project the move is refused, and reason is left empty.
    EXPECT_FALSE(
        fWindow->CheckCardMove(math5A, test::Slot(wdMonday, 0), test::Slot(wdMonday, 4), reason));
    EXPECT_EQ(reason, "");
    Open(test::MakeSmallSchool());
    // Aliyev already teaches 5B's Math on Tuesday 0, so 5A's Math cannot go there; Monday 4 is
    // free.
    EXPECT_FALSE(
        fWindow->CheckCardMove(math5A, test::Slot(wdMonday, 0), test::Slot(wdTuesday, 0), reason));
    EXPECT_EQ(reason, "Teacher Aliyev is busy in another class");
    EXPECT_TRUE(fWindow->CanMoveCard(math5A, test::Slot(wdMonday, 0), test::Slot(wdMonday, 4)));
    // Locking atom 2, 5A's Physics, at Monday 1 makes the swap with Math fail.
    CurrentProject()->SetAtomLock(2, test::Slot(wdMonday, 1));
    EXPECT_FALSE(fWindow->CheckCardSwap(math5A, physics5A, test::Slot(wdMonday, 0),
                                        test::Slot(wdMonday, 1), reason));
    EXPECT_EQ(reason, "Locked atom cannot be moved");
    EXPECT_TRUE(
        fWindow->CanSwapCards(physics5A, math5A, test::Slot(wdMonday, 1), test::Slot(wdMonday, 0)));
}

// What the panels of the window say about the school they show.
struct TPanelFigures {
    int Pages;
    QString Counter;
    QStringList Filter;
    QString FilterShown;
    int StatsRows;
    QString StatsSummary;
    bool ExportEnabled;
    bool StatisticsEnabled;
    // The defaulted == compares every field, so one EXPECT_EQ checks all the panels at once.
    // PrintTo gives gtest a readable line when they differ.
    bool operator==(const TPanelFigures&) const = default;
    friend void PrintTo(const TPanelFigures& f, std::ostream* os) {
        *os << f.Pages << " pages, " << f.Counter.toStdString() << ", filter "
            << f.FilterShown.toStdString() << " of " << f.Filter.size() << ", " << f.StatsRows
            << " rows, " << f.StatsSummary.toStdString() << ", export " << f.ExportEnabled
            << ", statistics " << f.StatisticsEnabled;
    }
};

// Reads the figures off the window's widgets as they stand.
TPanelFigures PanelFiguresOf(const TFormMain& w) {
    QStringList filter;
    for (int i = 0; i < w.fComboFilter->count(); ++i) filter << w.fComboFilter->itemText(i);
    return {w.PageControl->count(),       w.StatusBar->PanelText(1),
            filter,                       w.fComboFilter->currentText(),
            w.fListStats->rowCount(),     w.fLabelStatsOverall->text(),
            w.fBtnExportXlsx->isEnabled(), w.fBtnStats->isEnabled()};
}

// Closing an editor rebuilds the pages; the planner stays on the week and the class or
// teacher he was looking at.
TEST_F(MainViewsTest, AnEditorClosedLeavesTheGridOnTheWeekAndRowsThePlannerWasOn) {
    Open(TwoWeekSmallSchool());
    TFormMain& w = *fWindow;
    const struct {
        const char* Editor;
        // A pointer to member lets one loop click either editor's button on the same window.
        TBarLargeButton* TFormMain::*Button;
        Qt::Key View;  // the key that chooses the perspective, from Classes
    } cases[] = {{"subjects", &TFormMain::fBtnSubjects, Qt::Key_Home},
                 {"teachers", &TFormMain::fBtnTeachers, Qt::Key_End}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Editor);
        // Home keeps Classes; End switches to Teachers.
        Choose(w.fComboView, c.View);
        Choose(w.fComboFilter, Qt::Key_Down);  // the first class or teacher
        const QString shown = w.fComboFilter->currentText();
        ASSERT_EQ(w.PageControl->count(), 2);
        QTabBar* tabs = w.PageControl->tabBar();
        // The second week's tab is clicked as a mouse would click it, which moves the page control
        // to week index 1.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(w.PageControl->currentIndex(), 1);
        QPointer<QWidget> before = w.PageControl->widget(1);
        // The editor is closed unchanged, and the pages must still be made again.
        fDialogs.ModalScripts.push_back([](QDialog&) { return int{QDialog::Rejected}; });
        (w.*c.Button)->click();
        EXPECT_TRUE(fDialogs.ModalScripts.empty());
        EXPECT_TRUE(before.isNull()) << "the pages were not made again";
        ASSERT_EQ(w.PageControl->count(), 2);
        EXPECT_EQ(w.PageControl->currentIndex(), 1);
        EXPECT_EQ(w.PageControl->tabText(1), Sheet(1).Name());
        EXPECT_EQ(w.fComboFilter->currentText(), shown);
        // One filter ID is in force: the class or teacher chosen above.
        EXPECT_EQ(CurrentProject()->ScheduleFilterIDs().size(), 1u);
        Shot(QStringLiteral("main_views_after_%1_editor.png").arg(QLatin1String(c.Editor)));
    }
    // A file opened is another timetable: it starts on its first week.
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("two-weeks.korvane"));
    ASSERT_TRUE(w.SaveProjectFile(path));
    // The save leaves the grid on week index 1; opening the file brings it back to 0.
    ASSERT_EQ(w.PageControl->currentIndex(), 1);
    w.OpenProjectFile(path);
    ASSERT_EQ(CurrentProject()->FileName(), path);
    ASSERT_EQ(w.PageControl->count(), 2);
    EXPECT_EQ(w.PageControl->currentIndex(), 0);
}

TEST_F(MainViewsTest, TestDataReplacesTheSchoolAndItsTimetableAndEveryPanelShowsTheSample) {
    // What a project holding only the sample school shows.
    auto fresh = std::make_unique<TKorvane_Project>(psNew, QStringLiteral("School"));
    // With no result there are no sheets and no pages. The filter holds "— All —" plus the 12
    // classes, which makes 13 entries.
    FillSampleSchool(fresh->Input());
    Open(std::move(fresh));
    const TPanelFigures sample = PanelFiguresOf(*fWindow);
    ASSERT_EQ(sample.Pages, 0);
    ASSERT_EQ(sample.Filter.size(), 13);

    Open(TwoWeekSmallSchool());
    TFormMain& w = *fWindow;
    // The lock goes through a command, so the project has both a lock and an undo step that Test
    // Data must clear.
    CurrentProject()->ExecuteCommand(
        std::make_unique<TKorvaneToggleLockCommand>(2, test::Slot(wdMonday, 1), true));
    Choose(w.fComboFilter, Qt::Key_Down);  // "5A"
    ASSERT_EQ(w.PageControl->count(), 2);
    ASSERT_TRUE(w.fBtnExportXlsx->isEnabled());
    // The answer is Yes to the replace question. The two boxes are that question and the message
    // that the data was created.
    fDialogs.Answers.push_back(TDialogAnswer::daYes);
    w.fBtnTestData->click();
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "Existing data will be replaced. Continue?");
    EXPECT_EQ(fDialogs.Boxes[1].Text, "Test data created.");
    EXPECT_EQ(w.StatusText(), "Test data: 12 / 21 / 26 / 148 | Locks removed, their lessons are no longer in the "
                              "school: 5A Physics (Babayev/Cavadov, Week 1, Mon 2)");
    EXPECT_TRUE(w.windowTitle().endsWith(" *"));
    const TKorvane_Project& project = *CurrentProject();
    EXPECT_EQ(project.Input().ClassCount(), 12);
    EXPECT_EQ(project.Result(), nullptr);
    EXPECT_TRUE(project.GridSheets().empty());
    EXPECT_TRUE(project.LockedSlots().empty());
    EXPECT_FALSE(project.CanUndo());
    EXPECT_FALSE(w.fBtnUndo->isEnabled());
    // After the replace, every panel equals the sample's figures taken above.
    EXPECT_EQ(PanelFiguresOf(w), sample);

    // The answer is No this time. Only the question box is added, and the project stays
    // unmodified.
    fDialogs.Answers.push_back(TDialogAnswer::daNo);
    CurrentProject()->SetIsModified(false);
    w.fBtnTestData->click();
    EXPECT_EQ(fDialogs.Boxes.size(), 3u);
    EXPECT_FALSE(CurrentProject()->IsModified());
}

TEST_F(MainViewsTest, SolvedSampleSchoolWithItsStatisticsInEnglishAndRussian) {
    auto solved = SolvedSampleSchool();
    solved->RebuildGraphicsFromResult();
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("sample.korvane"));
    // The project is saved and then opened through the window, so the window builds its pages and
    // panels from the file as it would for any file the planner opens.
    solved->SaveToFile(path);
    TFormMain& w = *fWindow;
    w.OpenProjectFile(path);
    ASSERT_EQ(CurrentProject()->Result()->Status(), srOK);
    ASSERT_EQ(w.PageControl->count(), 1);
    // There are 12 class rows, with XI last, and the first class has every hour placed.
    ASSERT_EQ(w.fListStats->rowCount(), 12);
    EXPECT_EQ(w.fListStats->item(0, 0)->text(), QString::fromUtf8("Məktəbəhazırlıq"));
    EXPECT_EQ(w.fListStats->item(0, 1)->text(), "12/12");
    EXPECT_EQ(w.fListStats->item(0, 3)->text(), "✓");
    EXPECT_EQ(w.fListStats->item(11, 0)->text(), "XI");
    // TotalAtoms fills both places in the summary's first figure, since every atom is placed.
    const TKorvane_OverallStats overall = ComputeOverallStats(CurrentProject());
    EXPECT_EQ(overall.PlacedAtoms, overall.TotalAtoms);
    EXPECT_EQ(w.fLabelStatsOverall->text(),
              QStringLiteral("Placed: %1/%1  •  hard: 0  •  soft: %2  •  🔒 0")
                  .arg(overall.TotalAtoms)
                  .arg(overall.SoftViolations));
    // The lock is the program's own glyph, drawn wherever the summary wraps it to.
    const auto* summary = dynamic_cast<const TGlyphLabel*>(w.fLabelStatsOverall);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->MarkCells().size(), 1u);
    // The lock glyph's cell lies inside the label's rectangle.
    EXPECT_TRUE(summary->rect().contains(summary->MarkCells()[0].toAlignedRect()));
    Shot("main_window_sample_solved_en.png");
    // The panel picture is scaled to fit 640 by 1200 while keeping its aspect ratio.
    ASSERT_TRUE(w.fPanelStats->grab()
                    .toImage()
                    .scaled(640, 1200, Qt::KeepAspectRatio)
                    .save(QStringLiteral(KORVANE_BINARY_DIR "/main_window_stats_panel_en.png")));

    // Down switches the panel to teachers, giving 26 rows.
    Choose(w.fComboStatsView, Qt::Key_Down);
    ASSERT_EQ(w.fListStats->rowCount(), 26);
    EXPECT_EQ(w.fListStats->horizontalHeaderItem(0)->text(), "Teacher");
    EXPECT_EQ(w.fListStats->item(7, 0)->text(), "M08");
    EXPECT_EQ(w.fListStats->item(7, 1)->text(), "24/24");

    SetCurrentLanguage(2);
    w.ApplyTranslation();
    EXPECT_EQ(w.fComboStatsView->currentIndex(), 1);  // the choice survives the refill
    EXPECT_EQ(w.fLabelStatsHeader->text(), QString::fromUtf8("Статистика"));
    EXPECT_EQ(w.fLabelView->text(), QString::fromUtf8("Вид:"));
    // The column header follows the language too.
    EXPECT_EQ(w.fListStats->horizontalHeaderItem(0)->text(), QString::fromUtf8("Учитель"));
    Shot("main_window_sample_solved_ru.png");
}

}  // namespace
}  // namespace korvane
