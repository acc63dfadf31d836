/*
 * Drives TFormNewProject offscreen in several areas. These cover its defaults, the break rows that
 * track hours per day, the marking of long breaks and the solver presets against custom limits.
 * They also cover edit mode from a stored project, the shift-hours check on OK, name validation,
 * accept and reject keys, tab order, and fitting texts and screens. NewProjectDialogTest owns one
 * form per test; Show optionally loads a project into it before showing and activating it.
 * Warnings the dialog raises are read back from fDialogs.Boxes, and screenshots go under the build
 * directory.
 */
#include "app/UnitFormNewProject.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>

#include "document/UnitTranslate.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/app/ScriptedBoxesFixture.h"
#include "tests/platform/QStringPrinter.h"

namespace korvane {
namespace {

// The colors a break row is expected to take: marked panel, marked badge, plain badge, and the
// number label's text when the row is unmarked.
const QColor kMarkedRow(0xFB, 0xF0, 0xDC);
const QColor kMarkedBadge(0xE0, 0xB0, 0x66);
const QColor kPlainBadge(0xD8, 0xE5, 0xF0);
const QColor kHeading(0x11, 0x33, 0x55);

// Reads the Window role of the widget's palette. Marking is therefore checked as set in the
// palette, not as painted.
QColor Background(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

// The three custom-limit spins in a fixed order (time in seconds, annealing iterations, backtrack
// steps), so that they compare as one vector.
std::vector<std::int32_t> Limits(const TFormNewProject& form) {
    return {form.SpinTimeLimitSec->value(), form.SpinAnnealingIter->value(),
            form.SpinBacktrackSteps->value()};
}

// The three limit spins must be enabled or disabled together. A mismatch is a non-fatal failure,
// and the time spin's state is returned.
bool LimitsEnabled(const TFormNewProject& form) {
    const bool time = form.SpinTimeLimitSec->isEnabled();
    EXPECT_EQ(form.SpinAnnealingIter->isEnabled(), time);
    EXPECT_EQ(form.SpinBacktrackSteps->isEnabled(), time);
    return time;
}

// A project of two shifts (6 + 4 hours) with Custom limits and three stored breaks.
std::unique_ptr<TKorvane_Project> TwoShiftCustomProject() {
    auto project = std::make_unique<TKorvane_Project>(psNew, "Lyceum 7");
    TSolverOptions options = project->Input().Options();
    options.Form = ftAltUstWeek;
    options.ShiftCount = 2;
    // Two shifts of 6 and 4 hours. RecomputeHoursPerDay runs after the shift hours are set, so
    // HoursPerDay becomes 10, which the edit test expects.
    options.ShiftHours = {6, 4, 0};
    options.RecomputeHoursPerDay();
    // 120000 ms appears as 120 in the seconds spin.
    options.TimeLimitMs = 120000;
    options.AnnealingIterations = 70000;
    options.MaxBacktrackSteps = 300000;
    project->Input().SetOptions(options);
    project->SetSolverQuality(sqCustom);
    project->SetUseRoomMode(true);
    // 8 * 60 + 30 = 510 minutes, as the edit test reads back.
    project->SetStartTimeMinutes(8 * 60 + 30);
    project->SetLessonDurationMin(40);
    // Ten breaks are stored, but 10 hours give only nine gaps, so the dialog leaves out the
    // trailing 45.
    project->SetBreakDurations({10, 20, 5, 30, 15, 10, 5, 10, 5, 45});
    TKorvane_GridStyle style = project->GridStyle();
    // ShowRoom is turned off so that the edit test can see the check box follow the stored style,
    // not the default.
    style.ShowRoom = false;
    project->SetGridStyle(style);
    return project;
}

class NewProjectDialogTest : public test::ScriptedBoxesTest {
  protected:
    // The dialog as the planner first sees it.
    TFormNewProject& Show(TKorvane_Project* project = nullptr) {
        // The project must be loaded before show() so that the first layout already reflects its
        // values.
        if (project) fForm.LoadFromProject(*project);
        fForm.show();
        // Activating the window lets focus checks and key clicks act on the form as they would for
        // a user.
        QApplication::setActiveWindow(&fForm);
        EXPECT_TRUE(fForm.BuiltOnce());
        return fForm;
    }

    void Shot(const QString& name) {
        // A short wait lets pending paints run before grab().
        QTest::qWait(20);
        // ASSERT makes a failed write fail the test instead of silently skipping the screenshot.
        ASSERT_TRUE(fForm.grab().save(QStringLiteral(KORVANE_BINARY_DIR "/") + name));
    }

    // One form per test, built with the fixture and destroyed with it.
    TFormNewProject fForm;
};

TEST_F(NewProjectDialogTest, NewDialogShowsItsDefaultsAndTexts) {
    TFormNewProject& form = Show();
    // The whole layout above the buttons, scrolling where the screen is smaller.
    EXPECT_EQ(form.PanelContent->size(), QSize(1160, 680));
    EXPECT_EQ(form.PanelButtons->height(), 60);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The wanted size of 1160 x 740 is the 680-high content plus the 60-high buttons. It is
    // bounded by the work area less 16 x 40 for the frame. For example, a 1024 x 728 work area
    // gives 1008 x 688.
    EXPECT_EQ(form.size(), QSize(1160, 740).boundedTo(work.size() - QSize(16, 40)));
    EXPECT_EQ(form.windowTitle(), "New Project");
    EXPECT_EQ(form.LabelTitle->text(), "New Project");
    EXPECT_EQ(form.LabelName->text(), "Name:");
    EXPECT_EQ(form.LabelShift2Hours->text(), "Shift 2 hours:");
    EXPECT_EQ(form.EditName->geometry(), QRect(144, 56, 200, 28));
    EXPECT_EQ(form.DateStartTime->displayFormat(), "HH:mm");
    EXPECT_EQ(form.ComboFormType->count(), 4);
    ASSERT_EQ(form.ComboSolverQuality->count(), 3);  // no item for Fast
    EXPECT_EQ(form.ComboSolverQuality->itemText(0), "Balanced (~2 min)");
    EXPECT_EQ(form.focusWidget(), form.EditName);

    EXPECT_EQ(form.ProjectName(), "");
    EXPECT_EQ(form.FormType(), ftSingleWeek);
    EXPECT_EQ(form.HoursPerDay(), 7);
    EXPECT_FALSE(form.UseRoomMode());
    EXPECT_EQ(form.StartTimeMinutes(), 480);
    EXPECT_EQ(form.LessonDurationMin(), 45);
    // The default of 7 hours gives 6 gaps between lessons, each 5 minutes.
    EXPECT_EQ(form.BreakDurations(), (std::vector<std::int32_t>{5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(form.SolverQuality(), sqBalanced);
    // 180000 ms is the 180 seconds the Balanced preset shows in its spin.
    EXPECT_EQ(form.TimeLimitMs(), 180000u);
    EXPECT_TRUE(form.ShowTeachers() && form.ShowRoom());
    EXPECT_EQ(form.ShiftCount(), 1);
    EXPECT_EQ(form.Shift1Hours(), 7);
    // Unused shifts read as 0 whatever their spins hold.
    EXPECT_EQ(form.SpinShift2Hours->value(), 5);
    EXPECT_EQ(form.Shift2Hours(), 0);
    EXPECT_EQ(form.Shift3Hours(), 0);
    EXPECT_FALSE(form.SpinShift2Hours->isVisible());
    EXPECT_TRUE(form.SpinHours->isEnabled());
    Shot(QStringLiteral("new_project_dialog.png"));
}

// The number of rows is hours minus one, so 1 hour leaves no rows at all.
TEST_F(NewProjectDialogTest, BreakRowsFollowTheHoursAndKeepTheirValues) {
    TFormNewProject& form = Show();
    form.SpinHours->setValue(1);
    EXPECT_TRUE(form.Rows().empty());
    form.SpinHours->setValue(7);
    ASSERT_EQ(form.Rows().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        const TBreakRowRefs& row = form.Rows()[i];
        EXPECT_EQ(row.LblNum->text(), QString::number(i + 1));
        EXPECT_EQ(row.LblDesc->text(),
                  QStringLiteral("Break (min) %1 \u2192 %2").arg(i + 1).arg(i + 2));
        EXPECT_EQ(row.LblUnit->text(), "min");
        // Rows are given 10 to 15 so that the ones kept and the ones lost are easy to tell apart.
        row.Spn->setValue(int(10 + i));
    }
    // Going down to 5 hours keeps the first four rows with their values.
    form.SpinHours->setValue(5);
    EXPECT_EQ(form.BreakDurations(), (std::vector<std::int32_t>{10, 11, 12, 13}));
    // Going back to 6 adds a new row at the default 5; the value 14 the dropped row held is not
    // restored.
    form.SpinHours->setValue(6);
    EXPECT_EQ(form.BreakDurations(), (std::vector<std::int32_t>{10, 11, 12, 13, 5}));
    // The new last row is numbered for its own gap, 5 to 6.
    EXPECT_EQ(form.Rows().back().LblDesc->text(), "Break (min) 5 \u2192 6");
}

// The threshold is inclusive: 15 and 60 are marked, 14 and 0 are not. The spin's parent must
// follow the row panel's color too.
TEST_F(NewProjectDialogTest, BreaksOfFifteenMinutesOrMoreAreMarked) {
    TFormNewProject& form = Show();
    const TBreakRowRefs& row = form.Rows().at(2);
    for (const auto& [minutes, marked] :
         {std::pair{15, true}, {14, false}, {60, true}, {0, false}}) {
        row.Spn->setValue(minutes);
        SCOPED_TRACE(minutes);
        EXPECT_EQ(Background(row.Pnl), marked ? kMarkedRow : QColor(Qt::white));
        EXPECT_EQ(Background(row.Spn->parentWidget()), Background(row.Pnl));
        EXPECT_EQ(Background(row.Badge), marked ? kMarkedBadge : kPlainBadge);
        EXPECT_EQ(row.LblNum->palette().color(QPalette::WindowText),
                  marked ? QColor(Qt::white) : kHeading);
    }
    // The other rows are untouched.
    EXPECT_EQ(Background(form.Rows().at(1).Pnl), QColor(Qt::white));
}

TEST_F(NewProjectDialogTest, CustomStartsFromThoroughAndPresetsAreReadOnly) {
    TFormNewProject& form = Show();
    // The Balanced defaults, read-only.
    EXPECT_EQ(Limits(form), (std::vector<std::int32_t>{180, 2000000, 10000000}));
    EXPECT_FALSE(LimitsEnabled(form));
    form.ComboSolverQuality->setFocus();
    // End moves the combo to its last item.
    QTest::keyClick(form.ComboSolverQuality, Qt::Key_End);  // Custom, as the planner picks it
    EXPECT_EQ(form.SolverQuality(), sqCustom);
    // Choosing Custom loads these values and unlocks the spins.
    EXPECT_EQ(Limits(form), (std::vector<std::int32_t>{900, 10000000, 100000000}));
    EXPECT_TRUE(LimitsEnabled(form));
    // 120 seconds is read back as 120000 ms.
    form.SpinTimeLimitSec->setValue(120);
    EXPECT_EQ(form.TimeLimitMs(), 120000u);
    // Home returns to Balanced: the custom values are replaced by the preset's and the spins lock
    // again.
    QTest::keyClick(form.ComboSolverQuality, Qt::Key_Home);
    EXPECT_EQ(form.SolverQuality(), sqBalanced);
    EXPECT_EQ(Limits(form), (std::vector<std::int32_t>{180, 2000000, 10000000}));
    EXPECT_FALSE(LimitsEnabled(form));
}

TEST_F(NewProjectDialogTest, EditedProjectShowsItsOwnValues) {
    auto project = TwoShiftCustomProject();
    TFormNewProject& form = Show(project.get());
    EXPECT_EQ(form.windowTitle(), "Edit project");
    EXPECT_EQ(form.ProjectName(), "Lyceum 7");
    EXPECT_EQ(form.FormType(), ftAltUstWeek);
    EXPECT_TRUE(form.UseRoomMode());
    EXPECT_EQ(form.StartTimeMinutes(), 510);
    EXPECT_EQ(form.LessonDurationMin(), 40);
    EXPECT_FALSE(form.ShowRoom());
    EXPECT_EQ(form.ShiftCount(), 2);
    // 6 + 4 = 10 hours. With two shifts the hours spin is disabled because the shifts decide it.
    EXPECT_EQ(form.HoursPerDay(), 10);
    EXPECT_FALSE(form.SpinHours->isEnabled());
    // isVisibleTo is used so that the shift spins are judged by the form's own layout.
    EXPECT_TRUE(form.SpinShift2Hours->isVisibleTo(&form));
    EXPECT_FALSE(form.SpinShift3Hours->isVisibleTo(&form));
    EXPECT_EQ(form.SolverQuality(), sqCustom);
    EXPECT_EQ(Limits(form), (std::vector<std::int32_t>{120, 70000, 300000}));
    EXPECT_TRUE(LimitsEnabled(form));
    // Stored breaks beyond the rows are left out.
    EXPECT_EQ(form.BreakDurations(), (std::vector<std::int32_t>{10, 20, 5, 30, 15, 10, 5, 10, 5}));
    // Row 1 holds 20, which is 15 or more, so it is marked.
    EXPECT_EQ(Background(form.Rows()[1].Pnl), kMarkedRow);
    Shot(QStringLiteral("new_project_dialog_edit_two_shifts.png"));

    // Fast has no combo item. A project set to Fast loads as Balanced, reads back as Balanced and
    // keeps the limits locked.
    auto fast = std::make_unique<TKorvane_Project>(psNew, "Fast");
    fast->SetSolverQuality(sqFast);
    TFormNewProject other;
    other.LoadFromProject(*fast);
    other.show();
    EXPECT_EQ(other.ComboSolverQuality->currentText(), "Balanced (~2 min)");
    EXPECT_EQ(other.SolverQuality(), sqBalanced);
    EXPECT_FALSE(LimitsEnabled(other));
}

// Seven hours give six rows. The three stored breaks fill the first three, and the rest start at
// 5.
TEST_F(NewProjectDialogTest, EditModeFillsStoredBreaksThenFiveMinutes) {
    TKorvane_Project project(psNew, "School");
    TSolverOptions options = project.Input().Options();
    options.HoursPerDay = 7;
    options.RecomputeHoursPerDay();
    project.Input().SetOptions(options);
    project.SetBreakDurations({10, 20, 15});
    TFormNewProject& form = Show(&project);
    EXPECT_EQ(form.BreakDurations(), (std::vector<std::int32_t>{10, 20, 15, 5, 5, 5}));
    // Row 2 holds exactly 15 and is marked; row 0 holds 10 and is not.
    EXPECT_EQ(Background(form.Rows()[2].Pnl), kMarkedRow);
    EXPECT_EQ(Background(form.Rows()[0].Pnl), QColor(Qt::white));
}

// With two shifts, shift 1 starts from the 7 hours and shift 2 from its default 5: 12 hours and 11
// rows.
TEST_F(NewProjectDialogTest, ShiftsSetTheHoursUpToTheDailyMaximum) {
    TFormNewProject& form = Show();
    form.EditName->setText("School");
    form.SpinShiftCount->setValue(2);
    EXPECT_TRUE(form.SpinShift2Hours->isVisibleTo(&form));
    EXPECT_FALSE(form.SpinShift3Hours->isVisibleTo(&form));
    EXPECT_EQ(form.HoursPerDay(), 12);  // 7 + 5
    EXPECT_FALSE(form.SpinHours->isEnabled());
    EXPECT_EQ(form.Rows().size(), 11u);
    EXPECT_EQ(form.Shift2Hours(), 5);

    // 12 + 8 + 4 (the default for shift 3) = 24.
    form.SpinShift1Hours->setValue(12);
    form.SpinShiftCount->setValue(3);
    form.SpinShift2Hours->setValue(8);
    EXPECT_EQ(form.HoursPerDay(), 24);  // 12 + 8 + 4
    // Once 12 + 8 + 6 = 26 passes 24, HoursPerDay stays at 24. Shift3Hours still reports 6, so the
    // total sent to the check on OK is 26.
    form.SpinShift3Hours->setValue(6);  // 26: the hours stay
    EXPECT_EQ(form.HoursPerDay(), 24);
    EXPECT_EQ(form.Shift3Hours(), 6);

    // OK with 26 hours raises one warning and keeps the dialog open. The focus moves to the first
    // shift spin.
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Text, "Total shift hours (26) exceed max 24 per day");
    EXPECT_EQ(fDialogs.Boxes[0].Kind, TMsgKind::mkWarning);
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.focusWidget(), form.SpinShift1Hours);

    // 12 + 8 + 4 = 24: the limit itself is allowed and the dialog is accepted.
    form.SpinShift3Hours->setValue(4);  // 24 is allowed
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
}

// With one shift, Shift1Hours always follows the hours spin, and a value typed into the shift-1
// spin is ignored.
TEST_F(NewProjectDialogTest, OneShiftFollowsTheHours) {
    TFormNewProject& form = Show();
    form.SpinHours->setValue(6);
    EXPECT_EQ(form.Shift1Hours(), 6);
    form.SpinShift1Hours->setValue(9);  // one shift is the whole day
    EXPECT_EQ(form.Shift1Hours(), 6);
    EXPECT_EQ(form.HoursPerDay(), 6);
    // Back from two shifts to one: the shift takes the hours again.
    form.SpinShiftCount->setValue(2);
    EXPECT_EQ(form.HoursPerDay(), 11);
    // Back to one shift, the hours spin is enabled again and shift 1 takes the 11 hours.
    form.SpinShiftCount->setValue(1);
    EXPECT_TRUE(form.SpinHours->isEnabled());
    EXPECT_EQ(form.Shift1Hours(), 11);
}

// A name of only spaces counts as blank. OK then shows no box and moves the focus back to the
// name.
TEST_F(NewProjectDialogTest, BlankNameKeepsTheDialogOpenWithTheFocusInTheName) {
    TFormNewProject& form = Show();
    form.EditName->setText("   ");
    form.SpinHours->setFocus();
    QTest::mouseClick(form.BtnOk, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(fDialogs.Boxes.empty());
    EXPECT_EQ(form.focusWidget(), form.EditName);
    // Return presses OK: with a name the dialog is accepted and the name trimmed.
    form.EditName->setText("  School  ");
    // Return triggers the default button. The name is accepted trimmed.
    QTest::keyClick(form.EditName, Qt::Key_Return);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.ProjectName(), "School");
}

// Each pass uses its own fresh form, so the second pass does not start from a dialog that is
// already closed.
TEST_F(NewProjectDialogTest, CancelAndEscapeReject) {
    for (const bool escape : {false, true}) {
        TFormNewProject form;
        form.show();
        QApplication::setActiveWindow(&form);
        form.EditName->setText("School");
        if (escape) {
            QTest::keyClick(form.EditName, Qt::Key_Escape);
        } else {
            QTest::mouseClick(form.BtnCancel, Qt::LeftButton);
        }
        EXPECT_EQ(form.result(), QDialog::Rejected) << escape;
        EXPECT_FALSE(form.isVisible()) << escape;
    }
}

TEST_F(NewProjectDialogTest, TabGoesDownTheLeftColumnThenShiftsBreaksLimitsAndButtons) {
    TFormNewProject& form = Show();
    // 7 + 5 + 4 = 16 hours give 15 gaps, so there are 15 break rows.
    form.SpinShiftCount->setValue(3);  // 7 + 5 + 4: sixteen hours, fifteen break rows
    ASSERT_EQ(form.Rows().size(), 15u);
    QStringList chain;
    QWidget* widget = form.EditName;
    // Walks nextInFocusChain once around the cycle from EditName. It keeps widgets that take tab
    // focus, are visible in the form and carry a name that is not Qt's internal "qt_" kind.
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->objectName().isEmpty() &&
            !widget->objectName().startsWith("qt_") && widget->isVisibleTo(&form)) {
            chain << widget->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != form.EditName);
    QStringList expected = {"EditName",        "ComboFormType",   "SpinHours",
                            "ChkUseRooms",     "DateStartTime",   "SpinLessonLength",
                            "ChkShowTeachers", "ChkShowRoom",     "SpinShiftCount",
                            "SpinShift1Hours", "SpinShift2Hours", "SpinShift3Hours"};
    // Every break spin is named "Spn", so the chain lists one such entry per row.
    for (int i = 0; i < 15; ++i) expected << "Spn";
    expected << "ComboSolverQuality"
             << "SpinTimeLimitSec"
             << "SpinAnnealingIter"
             << "SpinBacktrackSteps"
             << "BtnOk"
             << "BtnCancel";
    EXPECT_EQ(chain, expected);
}

// Every text of the dialog comes in the planner's language and fits its control.
TEST_F(NewProjectDialogTest, TextsInEveryLanguageFit) {
    // A fresh form per language. Texts are compared with TextOf so that each language's own
    // wording is checked.
    for (int language = 0; language < kLanguageCount; ++language) {
        SetCurrentLanguage(language);
        TFormNewProject form;
        form.show();
        SCOPED_TRACE(language);
        EXPECT_EQ(form.LabelLeftHeader->text(), TextOf(82, language));
        EXPECT_EQ(form.BtnCancel->text(), TextOf(5, language));
        EXPECT_EQ(form.Rows()[0].LblDesc->text(),
                  TextOf(71, language) + QStringLiteral(" 1 \u2192 2"));
        // 24 hours give 23 rows, including the two-digit descriptions. A scroll bar is also shown
        // beside them.
        form.SpinHours->setValue(24);  // the longest descriptions, beside a scroll bar
        QApplication::processEvents();
        // Labels that wrap, are empty or are hidden are skipped. Every other label and every check
        // box must be at least as wide as its size hint.
        for (QLabel* label : form.findChildren<QLabel*>()) {
            if (label->wordWrap() || label->text().isEmpty() || !label->isVisibleTo(&form)) {
                continue;
            }
            EXPECT_LE(label->sizeHint().width(), label->width())
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
        for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
            EXPECT_LE(box->sizeHint().width(), box->width()) << box->text().toStdString();
        }
        if (language == 2) {
            QTest::qWait(20);
            ASSERT_TRUE(
                form.grab().save(QStringLiteral(KORVANE_BINARY_DIR "/new_project_dialog_ru.png")));
        }
    }
}

// On a 1024 x 768 screen the dialog and its frame fit; OK and Cancel show, and every
// field, the last break's among them, scrolls into view. Russian has the longest texts.
TEST_F(NewProjectDialogTest, FitsA1024By768ScreenInRussian) {
    SetCurrentLanguage(2);
    TFormNewProject form;
    // FitToWorkArea runs before show() with a 1024 x 768 area; the same 16 x 40 frame allowance is
    // checked below.
    form.FitToWorkArea(QRect(0, 0, 1024, 768));
    form.show();
    form.SpinHours->setValue(10);
    QApplication::processEvents();
    EXPECT_LE(form.width() + 16, 1024);
    EXPECT_LE(form.height() + 40, 768);
    for (const QPushButton* button : {form.BtnOk, form.BtnCancel}) {
        // Each button's rectangle, mapped into the form, must lie entirely inside it.
        const QRect at(button->mapTo(&form, QPoint(0, 0)), button->size());
        EXPECT_TRUE(form.rect().contains(at)) << button->objectName().toStdString();
    }
    const QWidget* viewport = form.ScrollBoxContent->viewport();
    // A field shows when its whole rectangle, mapped into the viewport of the outer scroll area,
    // lies inside that viewport.
    const auto shows = [&](const QWidget* field) {
        const QRect at(field->mapTo(viewport, QPoint(0, 0)), field->size());
        return viewport->rect().contains(at);
    };
    QSpinBox* lastBreak = form.Rows().back().Spn;
    // The breaks box scrolls inside the outer area, so the last break is first brought into view
    // in its own box.
    form.ScrollBoxBreaks->ensureWidgetVisible(lastBreak);
    QApplication::processEvents();
    const QWidget* breaks = form.ScrollBoxBreaks->viewport();
    EXPECT_TRUE(breaks->rect().contains(QRect(lastBreak->mapTo(breaks, QPoint(0, 0)), lastBreak->size())));
    for (QWidget* field : {static_cast<QWidget*>(lastBreak), static_cast<QWidget*>(form.EditName),
                           static_cast<QWidget*>(form.SpinBacktrackSteps)}) {
        const QPoint centre = field->mapTo(form.PanelContent, field->rect().center());
        // Each field's centre is scrolled to with margins of half its size plus 4, so that the
        // whole field, not just its centre, comes into the viewport.
        form.ScrollBoxContent->ensureVisible(centre.x(), centre.y(), field->width() / 2 + 4,
                                             field->height() / 2 + 4);
        QApplication::processEvents();
        EXPECT_TRUE(shows(field)) << field->objectName().toStdString();
    }
    // Both bars go back to the top-left so that the screenshot shows the dialog as first opened.
    form.ScrollBoxContent->horizontalScrollBar()->setValue(0);
    form.ScrollBoxContent->verticalScrollBar()->setValue(0);
    QTest::qWait(20);
    EXPECT_TRUE(form.grab().save(QStringLiteral(KORVANE_BINARY_DIR "/new_project_dialog_1024x768_ru.png")));
    // Language 0 is restored for the tests that follow.
    SetCurrentLanguage(0);
}

}  // namespace
}  // namespace korvane
