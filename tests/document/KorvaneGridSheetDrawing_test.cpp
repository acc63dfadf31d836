// Grid sheets of the sample school drawn to PNGs under the build folder, with a few
// pixels probed. The timetable comes from a plain greedy fill, not a solver.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <memory>

#include "document/KorvaneClasses.h"
#include "document/KorvaneGridSheet.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableSampleSchool.h"
#include "tests/document/SmallSchool.h"
#include "tests/platform/GuiApp.h"

namespace korvane {
namespace {

constexpr std::int32_t kSplitClass = 6;  // V: physical education in two groups
constexpr std::int32_t kSplitSubject = 6;

// The hours a class may use: its shift's, or the whole day.
void ClassWindow(const TScheduleInput& input, const TClassInfo& info, std::int32_t& from,
                 std::int32_t& to) {
    const TSolverOptions& options = input.Options();
    from = 0;
    to = options.HoursPerDay;
    if (options.ShiftCount >= 2 && info.Shift >= 1 && info.Shift <= options.ShiftCount) {
        from = options.ShiftStart(info.Shift - 1);
        to = options.ShiftEnd(info.Shift - 1);
    }
}

bool TeachersFree(const TSchedule& schedule, const TAtomLesson& atom, const TSlotKey& slot) {
    for (const TGroupAssignment& g : atom.Groups)
        if (!schedule.IsTeacherFree(g.TeacherID, slot)) return false;
    return true;
}

// Each lesson into the earliest hour, spread over the days, where its class and its
// teachers are free; lessons that find no cell stay unplaced.
std::unique_ptr<TSchedule> GreedyFill(const TScheduleInput& input,
                                      const std::vector<TAtomLesson>& atoms) {
    auto schedule =
        std::make_unique<TSchedule>(input.Options().WeeksInCycle(), input.Options().HoursPerDay);
    for (const TAtomLesson& atom : atoms) {
        TClassInfo info;
        if (!input.FindClass(atom.ClassID, info)) continue;
        std::int32_t from = 0;
        std::int32_t to = 0;
        ClassWindow(input, info, from, to);
        bool placed = false;
        for (std::int32_t hour = from; hour < to && !placed; ++hour) {
            for (int d = 0; d < kDaysPerWeek && !placed; ++d) {
                const TSlotKey slot = TSlotKey::Make(0, static_cast<TWeekDay>(d), hour);
                if (!info.WorkingDays.Contains(slot.Day) ||
                    !schedule->IsClassFree(atom.ClassID, slot) ||
                    !TeachersFree(*schedule, atom, slot))
                    continue;
                schedule->Place(atom, slot);
                placed = true;
            }
        }
    }
    return schedule;
}

struct TSampleTimetable {
    TScheduleInput Input;
    std::vector<TAtomLesson> Atoms;
    std::unique_ptr<TSchedule> Schedule;

    explicit TSampleTimetable(bool twoShifts) {
        FillSampleSchool(Input);
        // A lab for informatics, so that some cards carry a room box.
        const std::int32_t lab = Input.AddRoom("Kompüter otağı");
        for (const TClassInfo& c : Input.AllClasses()) Input.SetRoomRequirement(c.ID, 20, lab);
        if (twoShifts) {
            TSolverOptions options = Input.Options();
            options.ShiftCount = 2;
            options.ShiftHours = {4, 3, 0};
            options.RecomputeHoursPerDay();
            Input.SetOptions(options);
            for (TClassInfo c : Input.AllClasses()) {
                c.Shift = c.ID % 2 == 1 ? 1 : 2;
                Input.UpdateClass(c.ID, c);
            }
        }
        Atoms = TAtomDecomposer(&Input).Decompose().Atoms;
        Schedule = GreedyFill(Input, Atoms);
    }

    // Set up as the project sets up its sheets.
    std::unique_ptr<TKorvane_GridSheet> Sheet(TGridPerspective perspective,
                                              std::vector<std::int32_t> filter,
                                              bool transposed) const {
        test::GuiApp();
        auto sheet = std::make_unique<TKorvane_GridSheet>();
        const TSolverOptions& options = Input.Options();
        sheet->SetHoursPerDay(options.HoursPerDay);
        sheet->SetWorkingDays(Input.UnionWorkingDays());
        sheet->SetTransposed(transposed);
        sheet->SetShiftCount(options.ShiftCount);
        for (int i = 0; i < 3; ++i) sheet->SetShiftHours(i, options.ShiftHours[i]);
        sheet->SetBreakDurations({5, 10, 15});
        sheet->RebuildFromResult(Input, Schedule.get(), Atoms, 0, perspective, filter, gsByID, 0);
        return sheet;
    }
};

QImage Render(TKorvane_GridSheet& sheet, const char* file) {
    const TSize size = sheet.ContentSize();
    QImage image(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    TKorvaneCanvas canvas(painter);
    sheet.Draw(canvas);
    painter.end();
    EXPECT_TRUE(image.save(QStringLiteral(KORVANE_BINARY_DIR "/") + QString::fromLatin1(file)));
    return image;
}

QRgb Rgb(TColor color) {
    return ToQColor(color).rgb();
}

TPoint FillProbe(const TKorvane_AtomCard& card) {
    // Inside the frame, left of the padded text area, away from the rounded corners.
    return TPoint{card.Bounds().Left + 2, (card.Bounds().Top + card.Bounds().Bottom) / 2};
}

bool IsConflictRed(QRgb p) {
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}

bool HasLockInk(const QImage& image, const TRect& card) {
    for (int y = card.Top + 2; y < card.Top + 14; ++y)
        for (int x = card.Right - 16; x < card.Right - 4; ++x) {
            const QRgb p = image.pixel(x, y);
            if (qBlue(p) > qRed(p) + 40 && qRed(p) < 100) return true;
        }
    return false;
}

const TKorvane_AtomCard* SplitCard(const TKorvane_GridSheet& sheet) {
    for (const auto& card : sheet.AtomCards())
        if (card->ClassID() == kSplitClass && card->SubjectID() == kSplitSubject) return card.get();
    return nullptr;
}

// Red ink where the lock glyph goes: a lock the card does not hold.
bool HasBrokenLockInk(const QImage& image, const TRect& card) {
    for (int y = card.Top + 2; y < card.Top + 14; ++y)
        for (int x = card.Right - 16; x < card.Right - 4; ++x)
            if (IsConflictRed(image.pixel(x, y))) return true;
    return false;
}

// Lesson 1 is locked to the cell it sits in; lesson 3 (Tuesday 1) to Wednesday 5,
// where the run could not put it.
TEST(KorvaneGridSheetDrawing, OnlyACardInItsLockedCellShowsTheLockAndAMissedLockShowsAsBroken) {
    test::GuiApp();
    SetCurrentLanguage(0);
    auto project = test::MakeSmallSchool();
    project->SetAtomLock(1, test::Slot(wdMonday, 0));
    project->SetAtomLock(3, test::Slot(wdWednesday, 4));
    project->RebuildGraphicsFromResult();
    TKorvane_GridSheet& sheet = *project->GridSheets().front();
    const TKorvane_AtomCard& held = *sheet.FindCardByAtomID(1);
    const TKorvane_AtomCard& missed = *sheet.FindCardByAtomID(3);
    const TKorvane_AtomCard& free = *sheet.FindCardByAtomID(4);
    EXPECT_TRUE(held.Locked());
    EXPECT_FALSE(held.LockMissed());
    EXPECT_TRUE(missed.Locked());  // still locked: it cannot be dragged, the menu unlocks it
    EXPECT_TRUE(missed.LockMissed());
    EXPECT_FALSE(free.LockMissed());
    EXPECT_EQ(CardHint(*project, held), QString());
    EXPECT_EQ(CardHint(*project, missed), "Locked to Wed 5, but the lock could not be enforced");
    SetCurrentLanguage(2);
    EXPECT_EQ(CardHint(*project, missed), "Закреплена в ячейке Ср 5, но закрепление не удалось применить");
    SetCurrentLanguage(0);

    const QImage image = Render(sheet, "grid-sheet-unenforced-lock.png");
    EXPECT_TRUE(HasLockInk(image, held.Bounds()));
    EXPECT_FALSE(HasBrokenLockInk(image, held.Bounds()));
    EXPECT_FALSE(HasLockInk(image, missed.Bounds()));
    EXPECT_TRUE(HasBrokenLockInk(image, missed.Bounds()));
    EXPECT_FALSE(HasBrokenLockInk(image, free.Bounds()));

    // Moved into its cell, the card holds its lock again.
    project->SetAtomLock(3, test::Slot(wdTuesday, 0));
    project->RecomputeAtomConflicts();
    EXPECT_FALSE(missed.LockMissed());
}

TEST(KorvaneGridSheetDrawing, ClassSheetShowsBandsGridCardsAndMarks) {
    const TSampleTimetable timetable(false);
    auto sheet = timetable.Sheet(gpClass, {}, false);
    ASSERT_EQ(sheet->ClassOrder().size(), 12u);
    ASSERT_GT(sheet->AtomCards().size(), 250u);
    const TKorvane_AtomCard* split = SplitCard(*sheet);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->TeacherTexts().size(), 2);
    TKorvane_AtomCard& locked = *sheet->AtomCards()[0];
    locked.SetLocked(true);
    TKorvane_AtomCard& conflict = *sheet->AtomCards()[1];
    conflict.SetHasConflict(true);
    const QImage image = Render(*sheet, "grid-sheet-class.png");

    const TKorvane_GridStyle& style = sheet->Style();
    EXPECT_EQ(image.pixel(100 + 140, 5), Rgb(style.GridLineColor));  // column border in the header
    EXPECT_EQ(image.pixel(5, 40 + 75), Rgb(style.GridLineColor));    // hour border in the side band
    EXPECT_EQ(image.pixel(100 + 140 + 3, 3), Rgb(style.HeaderBgColor));
    EXPECT_EQ(image.pixel(3, 40 + 3), Rgb(style.HeaderBgColor));
    const TPoint fill = FillProbe(*split);
    EXPECT_EQ(image.pixel(fill.X, fill.Y), Rgb(PaletteColor(kSplitSubject)));
    EXPECT_TRUE(IsConflictRed(image.pixel(conflict.Bounds().Left + 4, conflict.Bounds().Top + 8)));
    EXPECT_FALSE(IsConflictRed(image.pixel(locked.Bounds().Left + 4, locked.Bounds().Top + 8)));
    EXPECT_TRUE(HasLockInk(image, locked.Bounds()));
    EXPECT_FALSE(HasLockInk(image, conflict.Bounds()));
    // The cell area is not filled: a free cell stays the caller's white.
    const TRect free = sheet->CellRect(0, wdFriday, 6);
    ASSERT_EQ(sheet->CardAt({free.Left + 5, free.Top + 5}), nullptr);
    EXPECT_EQ(image.pixel(free.Left + 5, free.Top + 5), qRgb(255, 255, 255));
}

// A sheet drawn under a clip (a part of a grid drawn on its own, shifted as a canvas
// zoomed in on it shifts it) shows inside the clip exactly what the whole sheet shows,
// also the cards the clip's edges cut through, which it leaves out elsewhere.
TEST(KorvaneGridSheetDrawing, ClippedSheetShowsInsideTheClipWhatTheWholeSheetShows) {
    const TSampleTimetable timetable(false);
    auto sheet = timetable.Sheet(gpClass, {}, false);
    const TSize size = sheet->ContentSize();
    const QImage whole = Render(*sheet, "grid-sheet-whole.png");
    // Edges through the middle of cards in both directions, in sheet pixels.
    const TRect& card = sheet->AtomCards()[40]->Bounds();
    const QRect clip(QPoint((card.Left + card.Right) / 2, (card.Top + card.Bottom) / 2),
                     QSize(333, 222));
    const QPoint shift(-clip.left() + 7, -clip.top() + 5);
    QImage part(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
    part.fill(Qt::white);
    {
        QPainter painter(&part);
        TKorvaneCanvas canvas(painter);
        canvas.SetWorldTransform(QTransform::fromTranslate(shift.x(), shift.y()));
        painter.setClipRect(clip);
        sheet->Draw(canvas);
    }
    part.save(QStringLiteral(KORVANE_BINARY_DIR "/grid-sheet-clipped.png"));
    int differing = 0, ink = 0;
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x) {
            const QRgb p = part.pixel(x + shift.x(), y + shift.y());
            differing += p != whole.pixel(x, y);
            ink += p != qRgb(255, 255, 255);
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, clip.width() * clip.height() / 4) << "cards inside the clip are drawn";
    EXPECT_EQ(part.pixel(clip.right() + shift.x() + 5, clip.bottom() + shift.y() + 5),
              qRgb(255, 255, 255))
        << "nothing outside it";
}

TEST(KorvaneGridSheetDrawing, TeacherSheetShowsTheSplitLessonUnderBothTeachers) {
    const TSampleTimetable timetable(false);
    auto sheet = timetable.Sheet(gpTeacher, {6, 7, 13, 14}, false);
    std::vector<const TKorvane_AtomCard*> split;
    for (const auto& card : sheet->AtomCards())
        if (card->ClassID() == kSplitClass && card->SubjectID() == kSplitSubject)
            split.push_back(card.get());
    ASSERT_EQ(split.size(), 4u) << "two lessons, two teachers each";
    EXPECT_EQ(split[0]->AtomID(), split[1]->AtomID());
    EXPECT_EQ(split[0]->Slot(), split[1]->Slot());
    EXPECT_EQ(split[0]->Bounds().Left, 100 + 2 * 140);
    EXPECT_EQ(split[1]->Bounds().Left, 100 + 3 * 140);
    EXPECT_EQ(split[0]->TeacherTexts(), QStringList{"V"});
    const QImage image = Render(*sheet, "grid-sheet-teacher.png");
    for (const TKorvane_AtomCard* card : split) {
        const TPoint fill = FillProbe(*card);
        EXPECT_EQ(image.pixel(fill.X, fill.Y), Rgb(PaletteColor(kSplitSubject)));
    }
    EXPECT_EQ(image.pixel(100 + 3 * 140, 5), Rgb(sheet->Style().GridLineColor));
}

TEST(KorvaneGridSheetDrawing, TransposedSheetPutsClassesOnRowsAndDrawsDragFrames) {
    const TSampleTimetable timetable(false);
    auto sheet = timetable.Sheet(gpClass, {2, 6, 9}, true);
    const TRect target = sheet->CellRect(0, wdTuesday, 6);
    const TRect swap = sheet->CellRect(2, wdMonday, 0);
    sheet->SetDragHighlight(target, 0xFF0000, true, swap);
    const QImage image = Render(*sheet, "grid-sheet-transposed.png");

    ASSERT_EQ(image.width(), 100 + 35 * 140);
    ASSERT_EQ(image.height(), 40 + 3 * 75);
    const TKorvane_GridStyle& style = sheet->Style();
    EXPECT_EQ(image.pixel(5, 40 + 75), Rgb(style.GridLineColor));  // class border in the side band
    EXPECT_EQ(image.pixel(100 + 7 * 140, 5), Rgb(style.GridLineColor));  // day border in the header
    const TKorvane_AtomCard* split = SplitCard(*sheet);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->Bounds().Top, 40 + 75);
    const TPoint fill = FillProbe(*split);
    EXPECT_EQ(image.pixel(fill.X, fill.Y), Rgb(PaletteColor(kSplitSubject)));
    // Frames 3 pixels wide, 2 pixels inside their rectangles; the swap frame dotted.
    EXPECT_EQ(image.pixel(target.Left + 3, target.Top + 30), Rgb(0xFF0000));
    bool dotted = false;
    for (int y = swap.Top + 4; y < swap.Bottom - 4; ++y)
        dotted = dotted || image.pixel(swap.Left + 3, y) != Rgb(0xFF0000);
    EXPECT_TRUE(dotted);
    sheet->ClearDragHighlight();
    const QImage cleared = Render(*sheet, "grid-sheet-transposed-cleared.png");
    EXPECT_NE(cleared.pixel(target.Left + 3, target.Top + 30), Rgb(0xFF0000));
}

TEST(KorvaneGridSheetDrawing, TwoShiftSheetDrawsAThickBorderBetweenTheShifts) {
    const TSampleTimetable timetable(true);
    auto sheet = timetable.Sheet(gpClass, {}, false);
    ASSERT_EQ(sheet->HoursPerDay(), 7);
    const TKorvane_AtomCard* split = SplitCard(*sheet);
    ASSERT_NE(split, nullptr);
    EXPECT_GE(split->Slot().Hour, 4) << "class V is in the second shift";
    sheet->AtomCards()[2]->SetLocked(true);
    sheet->AtomCards()[3]->SetHasConflict(true);
    const QImage image = Render(*sheet, "grid-sheet-two-shifts.png");

    // The first class (column 0) is in the first shift: its fifth hour is free, and the
    // shift border is three pixels wide there, while an hour border is one.
    const TKorvane_GridStyle& style = sheet->Style();
    const TRect afterShift = sheet->CellRect(0, wdTuesday, 4);
    ASSERT_EQ(sheet->CardAt({afterShift.Left + 5, afterShift.Top + 5}), nullptr);
    EXPECT_EQ(image.pixel(afterShift.Left + 20, afterShift.Top), Rgb(style.GridLineColor));
    EXPECT_EQ(image.pixel(afterShift.Left + 20, afterShift.Top + 1), Rgb(style.GridLineColor));
    EXPECT_EQ(image.pixel(afterShift.Left + 20, afterShift.Top + 2), qRgb(255, 255, 255));
    const TRect later = sheet->CellRect(0, wdTuesday, 5);
    EXPECT_EQ(image.pixel(later.Left + 20, later.Top + 1), qRgb(255, 255, 255));
    const TKorvane_AtomCard& conflict = *sheet->AtomCards()[3];
    EXPECT_TRUE(IsConflictRed(image.pixel(conflict.Bounds().Left + 4, conflict.Bounds().Top + 8)));
    EXPECT_TRUE(HasLockInk(image, sheet->AtomCards()[2]->Bounds()));
}

}  // namespace
}  // namespace korvane
