// The designer's property panel: what it shows for each kind of element, that loading
// never writes back, and the edits of its controls.

#include "designer/DesignerPropPanel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <set>
#include <string>

#include "designer/DesignerCanvasPaint.h"
#include "document/KorvanePictureDecode.h"
#include "platform/KorvaneSymbolGlyphs.h"
#include "tests/designer/DesignerPanelFixture.h"
#include "tests/document/LargePictures.h"
#include "tests/platform/TestFiles.h"

namespace korvane {
namespace {

using namespace korvane::test;

// Every control of the panel below its title.
const char* const kPanelControls[] = {"fLblText",
                                      "fMemoText",
                                      "fLblFontSize",
                                      "fSpinFontSize",
                                      "fLblFontPercent",
                                      "fSpinFontPercent",
                                      "fLblOffsetX",
                                      "fLblOffsetY",
                                      "fSpinOffsetX",
                                      "fSpinOffsetY",
                                      "fChkBold",
                                      "fChkItalic",
                                      "fChkUnderline",
                                      "fBtnAlignLeft",
                                      "fBtnAlignCenter",
                                      "fBtnAlignRight",
                                      "fChkWordWrap",
                                      "fBtnFontColor",
                                      "fLblImagePath",
                                      "fEditImagePath",
                                      "fBtnBrowseImage",
                                      "fLblFitMode",
                                      "fComboFitMode",
                                      "fLblShapeKind",
                                      "fComboShapeKind",
                                      "fChkFilled",
                                      "fBtnFillColor",
                                      "fBtnBorderColor",
                                      "fShapeFillColor",
                                      "fShapeBorderColor",
                                      "fLblBorderWidth",
                                      "fSpinBorderWidth",
                                      "fLblCornerRadius",
                                      "fSpinCornerRadius",
                                      "fLblEmbedWeek",
                                      "fSpinEmbedWeek",
                                      "fLblEmbedPerspective",
                                      "fComboEmbedPerspective",
                                      "fLblEmbedSort",
                                      "fComboEmbedSort",
                                      "fLblEmbedFilter",
                                      "fListEmbedFilter",
                                      "fChkEmbedTransposed",
                                      "fLblEmbedDays",
                                      "fChkEmbedDays0",
                                      "fChkEmbedDays6",
                                      "fLblEmbedShift",
                                      "fComboEmbedShift",
                                      "fLblX",
                                      "fLblY",
                                      "fLblW",
                                      "fLblH",
                                      "fSpinX",
                                      "fSpinY",
                                      "fSpinW",
                                      "fSpinH",
                                      "fLblRotation",
                                      "fSpinRotation"};

// Each set names the controls one part of the panel shows. The cases below combine them into the
// full set expected for each kind of element.
const std::set<std::string> kTextRows = {
    "fLblText",         "fMemoText",    "fLblFontSize",  "fSpinFontSize", "fLblFontPercent",
    "fSpinFontPercent", "fLblOffsetX",  "fLblOffsetY",   "fSpinOffsetX",  "fSpinOffsetY",
    "fChkBold",         "fChkItalic",   "fChkUnderline", "fBtnAlignLeft", "fBtnAlignCenter",
    "fBtnAlignRight",   "fChkWordWrap", "fBtnFontColor"};
const std::set<std::string> kImageRows = {"fLblImagePath", "fEditImagePath", "fBtnBrowseImage",
                                          "fLblFitMode", "fComboFitMode"};
const std::set<std::string> kShapeRows = {
    "fLblShapeKind",   "fComboShapeKind",   "fChkFilled",      "fBtnFillColor",   "fBtnBorderColor",
    "fShapeFillColor", "fShapeBorderColor", "fLblBorderWidth", "fSpinBorderWidth"};
// These rows appear only for the rounded kinds: rskConcaveRect on a text element and rskRoundRect
// on a shape.
const std::set<std::string> kCornerRows = {"fLblCornerRadius", "fSpinCornerRadius"};
// Only day boxes 0 and 6 are listed in kPanelControls, so only those two of the seven are checked
// for visibility.
const std::set<std::string> kScheduleRows = {
    "fLblEmbedWeek",       "fSpinEmbedWeek",  "fLblEmbedPerspective", "fComboEmbedPerspective",
    "fLblEmbedSort",       "fComboEmbedSort", "fLblEmbedFilter",      "fListEmbedFilter",
    "fChkEmbedTransposed", "fLblEmbedDays",   "fChkEmbedDays0",       "fChkEmbedDays6",
    "fLblEmbedShift",      "fComboEmbedShift"};
const std::set<std::string> kGeometryRows = {"fLblX",  "fLblY",  "fLblW",  "fLblH",
                                             "fSpinX", "fSpinY", "fSpinW", "fSpinH"};
const std::set<std::string> kRotationRows = {"fLblRotation", "fSpinRotation"};

// Merges the named sets. A name in two parts counts once.
std::set<std::string> Union(std::initializer_list<const std::set<std::string>*> parts) {
    std::set<std::string> all;
    for (const auto* part : parts) all.insert(part->begin(), part->end());
    return all;
}

class DesignerPropPanel : public DesignerPanelFixture {
  protected:
    // A control counts as shown if it and its parents up to fProps are not hidden. This holds
    // whether or not the window itself is on screen.
    std::set<std::string> VisibleControls() {
        std::set<std::string> shown;
        QWidget& props = Child("fProps");
        for (const char* name : kPanelControls)
            if (Child(name).isVisibleTo(&props)) shown.insert(name);
        return shown;
    }

    QSpinBox& Spin(const char* name) { return Child<QSpinBox>(name); }
    QComboBox& Combo(const char* name) { return Child<QComboBox>(name); }
    QCheckBox& Check(const char* name) { return Child<QCheckBox>(name); }

    // The colour is read from the centre pixel of the widget's rendering, so the check sees what
    // the swatch paints.
    QColor SwatchPixel(const char* name) {
        QWidget& swatch = Child(name);
        return swatch.grab().toImage().pixelColor(swatch.width() / 2, swatch.height() / 2);
    }

    // A school with classes and teachers whose names sort naturally, not by text.
    void AddSchool() {
        TScheduleInput& input = fProject->Input();
        const TWeekDays monToThu = TWeekDays::FromBits(0x0F);
        for (const char* name : {"Class 10", "Class 2", "Class 1"})
            input.AddClass(name, monToThu, 0, 8);
        for (const char* name : {"Teacher 11", "Teacher 3"}) input.AddTeacher(name);
    }

    // Each list row as its text and whether it is checked, in the list's order.
    std::vector<std::pair<QString, bool>> FilterItems() {
        std::vector<std::pair<QString, bool>> items;
        auto& list = Child<QListWidget>("fListEmbedFilter");
        for (int i = 0; i < list.count(); ++i)
            items.emplace_back(list.item(i)->text(), list.item(i)->checkState() == Qt::Checked);
        return items;
    }

    // The check state changes directly on the item. The filter tests show the stored ids following
    // at once.
    void SetFilterCheck(int row, bool on) {
        Child<QListWidget>("fListEmbedFilter")
            .item(row)
            ->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
};

struct TKindCase {
    const char* Name;
    // The number passed to TextOf for the panel's expected title.
    int Row;  // the title's text row
    std::function<TKorvane_GraphicItem&(TKorvane_PrintLayout&)> Make;
    std::set<std::string> Shown;
};

// Each case adds another element to page 0 and selects it. Earlier elements stay, so the panel
// follows the selection, not the page's contents. Text elements show the shape rows too, and
// schedules have no rotation rows.
TEST_F(DesignerPropPanel, ShowsTheControlsAndTitleOfTheSelectedKind) {
    const TRect box{100, 100, 300, 200};
    const TKindCase cases[] = {
        {"text", 107,
         [&](TKorvane_PrintLayout& page) -> TKorvane_GraphicItem& {
             return AddItem<TKorvane_TextElement>(page, box);
         },
         Union({&kTextRows, &kShapeRows, &kGeometryRows, &kRotationRows})},
        {"text_rounded", 107,
         [&](TKorvane_PrintLayout& page) -> TKorvane_GraphicItem& {
             auto& e = AddItem<TKorvane_TextElement>(page, box);
             e.SetShapeKind(rskConcaveRect);
             return e;
         },
         Union({&kTextRows, &kShapeRows, &kCornerRows, &kGeometryRows, &kRotationRows})},
        {"image", 108,
         [&](TKorvane_PrintLayout& page) -> TKorvane_GraphicItem& {
             return AddItem<TKorvane_ImageElement>(page, box);
         },
         Union({&kImageRows, &kGeometryRows, &kRotationRows})},
        {"shape", 109,
         [&](TKorvane_PrintLayout& page) -> TKorvane_GraphicItem& {
             return AddItem<TKorvane_ShapeElement>(page, box);
         },
         Union({&kShapeRows, &kGeometryRows, &kRotationRows})},
        {"shape_rounded", 109,
         [&](TKorvane_PrintLayout& page) -> TKorvane_GraphicItem& {
             auto& e = AddItem<TKorvane_ShapeElement>(page, box);
             e.SetShapeKind(rskRoundRect);
             return e;
         },
         Union({&kShapeRows, &kCornerRows, &kGeometryRows, &kRotationRows})},
        {"schedule", 25,
         [&](TKorvane_PrintLayout& page) -> TKorvane_GraphicItem& {
             return AddItem<TKorvane_ScheduleEmbed>(page, box);
         },
         Union({&kScheduleRows, &kGeometryRows})},
    };
    AddSchool();
    Open();
    EXPECT_EQ(Child<QLabel>("fPropTitle").text(), "No selection");
    EXPECT_EQ(VisibleControls(), std::set<std::string>{});
    QCoreApplication::processEvents();
    Child("fProps").grab().save(OutputPath("designer_panel_none.png"));
    // The panel picture for each kind is saved for a person to look at.
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TKorvane_GraphicItem& e = c.Make(Page(0));
        fForm->SelectItem(&e);
        EXPECT_EQ(Child<QLabel>("fPropTitle").text(), TextOf(c.Row));
        EXPECT_EQ(VisibleControls(), c.Shown);
        QCoreApplication::processEvents();
        Child("fProps").grab().save(
            OutputPath(QStringLiteral("designer_panel_%1.png").arg(c.Name)));
    }
    // Clearing the selection hides every control again.
    fForm->SelectItem(nullptr);
    EXPECT_EQ(VisibleControls(), std::set<std::string>{});
}

TEST_F(DesignerPropPanel, LoadingValuesNeverWritesIntoTheElement) {
    // Several values cannot be shown as they are, for example a negative left edge (shown as 0)
    // and an ellipse (shown as Rectangle). If loading wrote back what the controls show, the
    // stream would change. The text element comes again at the end, so it is also loaded after
    // other kinds.
    AddSchool();
    auto& text = Add<TKorvane_TextElement>(TRect{-20, 10, 300, 510});
    text.SetFontStyle(TFontStyles::Of(fsStrikeOut) | TFontStyles::Of(fsBold));
    text.SetShapeKind(rskEllipse);
    text.SetHAlignment(rhaRight);
    text.SetText("two\r\nlines");
    auto& shape = Add<TKorvane_ShapeElement>(TRect{0, 0, 20000, 50});
    shape.SetShapeKind(rskLine);
    shape.SetBorderWidth(99);
    auto& schedule = Add<TKorvane_ScheduleEmbed>(TRect{10, 10, 400, 400});
    schedule.SetShiftFilter(5);
    schedule.SetWeekIndex(7);
    schedule.SetPerspective(1);
    schedule.SetFilterIDs({12345});
    schedule.SetDayFilter(TWeekDays::FromBits(0x0F));
    auto& image = Add<TKorvane_ImageElement>(TRect{5, 5, 50, 50});
    image.SetSourcePath("missing.png");
    image.SetRotation(720);
    Open();
    for (TKorvane_GraphicItem* e :
         std::initializer_list<TKorvane_GraphicItem*>{&text, &shape, &schedule, &image, &text}) {
        const QByteArray before = StreamOf(*e);
        fForm->SelectItem(e);
        fForm->LoadPropValues();
        EXPECT_EQ(StreamOf(*e), before) << int(e->ItemType());
    }
    // Loading values never marks the project as changed.
    EXPECT_FALSE(fForm->AnyChange());
}

TEST_F(DesignerPropPanel, FontSizeIsTheHeightOfTheTextBox) {
    auto& text = Add<TKorvane_TextElement>(TRect{100, 100, 300, 600});
    text.SetFontStyle(TFontStyles::Of(fsStrikeOut) | TFontStyles::Of(fsItalic));
    Open();
    fForm->SelectItem(&text);
    // The box is 500 high, but the font-size box stops at 400.
    EXPECT_EQ(Spin("fSpinFontSize").value(), 400);
    EXPECT_EQ(Spin("fSpinH").value(), 500);
    QTest::mouseClick(&Check("fChkBold"), Qt::LeftButton);
    // The bold click writes the font-size box's 400 back as the height: 100 + 400 = 500. The style
    // keeps only what the three boxes show, so strike-out is gone.
    EXPECT_EQ(text.Bounds(), (TRect{100, 100, 300, 500}));
    EXPECT_EQ(text.FontStyle(), TFontStyles::Of(fsBold) | TFontStyles::Of(fsItalic));
    EXPECT_EQ(Spin("fSpinH").value(), 400);
    EXPECT_TRUE(fForm->AnyChange());
    Spin("fSpinFontSize").setValue(40);
    // The height follows the font size: 100 + 40 = 140.
    EXPECT_EQ(text.Bounds(), (TRect{100, 100, 300, 140}));
}

TEST_F(DesignerPropPanel, GeometryBoxesShowClampedValuesAndWriteAllFour) {
    auto& shape = Add<TKorvane_ShapeElement>(TRect{-20, 30, 80, 90});
    Open();
    fForm->SelectItem(&shape);
    // The left edge of −20 is shown as 0.
    EXPECT_EQ(Spin("fSpinX").value(), 0);
    EXPECT_EQ(shape.Bounds().Left, -20) << "showing a clamped value writes nothing";
    Spin("fSpinW").setValue(150);
    // Setting the width writes all four edges from the boxes. The left becomes the shown 0, so the
    // right is 0 + 150 = 150, and the top and bottom stay 30 and 90.
    EXPECT_EQ(shape.Bounds(), (TRect{0, 30, 150, 90}));
    Spin("fSpinRotation").setValue(45);
    EXPECT_EQ(shape.Rotation(), 45);
}

TEST_F(DesignerPropPanel, TextControlsWriteTheirFields) {
    auto& text = Add<TKorvane_TextElement>(TRect{100, 100, 300, 150});
    Open();
    fForm->SelectItem(&text);
    // The starting value is read so the check below holds whatever the default is.
    const bool wrapped = text.WordWrap();
    auto& memo = Child<QPlainTextEdit>("fMemoText");
    memo.setFocus();
    memo.selectAll();
    QTest::keyClicks(&memo, "Hi");
    // The memo writes on each keystroke, so the select-all-and-type already changed the text.
    EXPECT_EQ(text.Text(), "Hi") << "each keystroke applies";
    Spin("fSpinFontPercent").setValue(60);
    Spin("fSpinOffsetX").setValue(10);
    Spin("fSpinOffsetY").setValue(20);
    QTest::mouseClick(&Child<QToolButton>("fBtnAlignCenter"), Qt::LeftButton);
    QTest::mouseClick(&Check("fChkWordWrap"), Qt::LeftButton);
    QTest::mouseClick(&Check("fChkFilled"), Qt::LeftButton);
    Spin("fSpinBorderWidth").setValue(3);
    // Index 1 is rskRoundRect, and choosing it brings up the corner-radius row. Index 0 hides it
    // again.
    Choose(Combo("fComboShapeKind"), 1);
    EXPECT_TRUE(Spin("fSpinCornerRadius").isVisibleTo(&Child("fProps")));
    Spin("fSpinCornerRadius").setValue(12);
    EXPECT_EQ(text.FontPercent(), 60);
    EXPECT_EQ(text.OffsetX(), 10);
    EXPECT_EQ(text.OffsetY(), 20);
    EXPECT_EQ(text.HAlignment(), rhaCenter);
    EXPECT_EQ(text.WordWrap(), !wrapped);
    // The element counts as transparent exactly when the Filled box is unchecked.
    EXPECT_EQ(text.Transparent(), !Check("fChkFilled").isChecked());
    EXPECT_EQ(text.BorderWidth(), 3);
    EXPECT_EQ(text.ShapeKind(), rskRoundRect);
    EXPECT_EQ(text.CornerRadius(), 12);
    Choose(Combo("fComboShapeKind"), 0);
    EXPECT_FALSE(Spin("fSpinCornerRadius").isVisibleTo(&Child("fProps")));
}

TEST_F(DesignerPropPanel, HandlersOfAnotherKindChangeNothing) {
    auto& image = Add<TKorvane_ImageElement>(TRect{100, 100, 300, 150});
    Open();
    fForm->SelectItem(&image);
    const QByteArray before = StreamOf(image);
    // These boxes are hidden for a picture but still fire when set from code. Their handlers must
    // leave the picture unchanged.
    Spin("fSpinFontPercent").setValue(33);
    Spin("fSpinBorderWidth").setValue(7);
    Check("fChkFilled").toggle();
    Spin("fSpinEmbedWeek").setValue(3);
    Check("fChkEmbedDays0").toggle();
    EXPECT_EQ(StreamOf(image), before);
    EXPECT_FALSE(fForm->AnyChange());
}

TEST_F(DesignerPropPanel, AnEllipseFromAFileShowsRectangleAndBecomesOneWhenChosen) {
    auto& shape = Add<TKorvane_ShapeElement>(TRect{100, 100, 300, 150});
    shape.SetShapeKind(rskEllipse);
    Open();
    fForm->SelectItem(&shape);
    // The list has no ellipse, so it shows "Rectangle" without writing it. Choosing that entry
    // stores rskRect and marks a change.
    EXPECT_EQ(Combo("fComboShapeKind").currentText(), "Rectangle");
    Choose(Combo("fComboShapeKind"), 0);
    EXPECT_EQ(shape.ShapeKind(), rskRect);
    EXPECT_TRUE(fForm->AnyChange());
}

// Bit d of Checked ticks box d. Stored is the expected DayFilter bits afterwards.
struct TDaysCase {
    const char* Name;
    std::uint8_t Checked;
    std::uint8_t Stored;
};

TEST_F(DesignerPropPanel, DayBoxesStoreOnlyADifferentNonEmptySet) {
    AddSchool();  // every class works Monday to Thursday
    auto& schedule = Add<TKorvane_ScheduleEmbed>(TRect{10, 10, 400, 400});
    Open();
    fForm->SelectItem(&schedule);
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(Check(("fChkEmbedDays" + std::to_string(d)).c_str()).isChecked(), d < 4) << d;
    // An empty set and a set equal to the reference days both store 0. Any other set is stored as
    // it is.
    const TDaysCase cases[] = {{"none", 0x00, 0x00},
                               {"the working days", 0x0F, 0x00},
                               {"fewer", 0x03, 0x03},
                               {"more", 0x1F, 0x1F},
                               {"every day", 0x7F, 0x7F}};
    for (const TDaysCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Bit 6 alone is set first, so a stored 0 proves the handler really wrote it.
        schedule.SetDayFilter(TWeekDays::FromBits(0x40));  // something to overwrite
        for (int d = 0; d < 7; ++d)
            Check(("fChkEmbedDays" + std::to_string(d)).c_str()).setChecked((c.Checked >> d) & 1);
        // Setting the last box fires; make sure at least one handler ran on this state.
        Check("fChkEmbedDays6").toggle();
        Check("fChkEmbedDays6").toggle();
        EXPECT_EQ(schedule.DayFilter().Bits, c.Stored);
    }
}

TEST_F(DesignerPropPanel, DayBoxesWithoutAProjectCompareWithMondayToFriday) {
    // Without a project the reference is 0x1F. That same set stores 0, and 0x0F, which differs, is
    // stored.
    EXPECT_EQ(DayFilterOf(TWeekDays::FromBits(0x1F), ReferenceDays(nullptr)).Bits, 0);
    EXPECT_EQ(DayFilterOf(TWeekDays::FromBits(0x0F), ReferenceDays(nullptr)).Bits, 0x0F);
}

TEST_F(DesignerPropPanel, FilterListOffersNamesInNaturalOrderAndStoresAPartialChoice) {
    AddSchool();
    auto& schedule = Add<TKorvane_ScheduleEmbed>(TRect{10, 10, 400, 400});
    Open();
    fForm->SelectItem(&schedule);
    using Items = std::vector<std::pair<QString, bool>>;
    // An empty filter lists every class as checked, in natural order.
    EXPECT_EQ(FilterItems(), (Items{{"Class 1", true}, {"Class 2", true}, {"Class 10", true}}));
    auto& list = Child<QListWidget>("fListEmbedFilter");
    // Each row carries the class id in Qt::UserRole. Row 2 is Class 10 and row 0 is Class 1.
    const int idOfClass10 = list.item(2)->data(Qt::UserRole).toInt();
    const int idOfClass1 = list.item(0)->data(Qt::UserRole).toInt();
    SetFilterCheck(1, false);
    // With row 1 unchecked, the other two ids are stored in list order.
    EXPECT_EQ(schedule.FilterIDs(), (std::vector<std::int32_t>{idOfClass1, idOfClass10}));
    SetFilterCheck(0, false);
    SetFilterCheck(2, false);
    EXPECT_TRUE(schedule.FilterIDs().empty()) << "nothing checked is no filter";
    SetFilterCheck(2, true);
    // Unchecking everything stores an empty filter. Checking only Class 10 afterwards stores its
    // id alone.
    EXPECT_EQ(schedule.FilterIDs(), (std::vector<std::int32_t>{idOfClass10}));

    // A reload checks exactly the stored names.
    fForm->SelectItem(nullptr);
    // Selecting again reloads the list from the stored ids.
    fForm->SelectItem(&schedule);
    EXPECT_EQ(FilterItems(), (Items{{"Class 1", false}, {"Class 2", false}, {"Class 10", true}}));

    // Switching to perspective 1 clears the filter and lists the teachers in natural order:
    // "Teacher 3" before "Teacher 11".
    Choose(Combo("fComboEmbedPerspective"), 1);
    EXPECT_EQ(schedule.Perspective(), 1);
    EXPECT_TRUE(schedule.FilterIDs().empty());
    EXPECT_EQ(FilterItems(), (Items{{"Teacher 3", true}, {"Teacher 11", true}}));
}

// A filter whose classes were all removed is no filter: the list checks every class
// and the timetable shows them all; one class still there is shown alone.
TEST_F(DesignerPropPanel, FilterOfRemovedClassesShowsEveryClassAsTheListSays) {
    AddSchool();
    // A result with a schedule is set, so FillEmbedSheet has a timetable to fill from.
    fProject->SetResult(std::make_unique<TScheduleResult>(
        std::make_unique<TSchedule>(1, fProject->Input().Options().HoursPerDay)));
    auto& schedule = Add<TKorvane_ScheduleEmbed>(TRect{10, 10, 400, 400});
    Open();
    auto& list = Child<QListWidget>("fListEmbedFilter");
    using Items = std::vector<std::pair<QString, bool>>;
    struct TCase {
        // The filter starts with two ids that belong to no class.
        bool KeepOne;  // besides the removed classes, Class 2
        Items Listed;
        QStringList Shown;
    };
    for (const TCase& c :
         {TCase{false, {{"Class 1", true}, {"Class 2", true}, {"Class 10", true}},
                {"Class 10", "Class 2", "Class 1"}},
          TCase{true, {{"Class 1", false}, {"Class 2", true}, {"Class 10", false}}, {"Class 2"}}}) {
        fForm->SelectItem(&schedule);
        std::vector<std::int32_t> filter{12345, 54321};
        // Row 1 is Class 2 in natural order.
        if (c.KeepOne) filter.push_back(list.item(1)->data(Qt::UserRole).toInt());
        schedule.SetFilterIDs(filter);
        fForm->SelectItem(nullptr);
        fForm->SelectItem(&schedule);
        EXPECT_EQ(FilterItems(), c.Listed);
        TKorvane_GridSheet sheet;
        FillEmbedSheet(sheet, schedule, *fProject);
        EXPECT_EQ(sheet.ClassNames(), c.Shown);
        // The panel shows the filter as it resolves, but the unknown ids stay stored.
        EXPECT_EQ(schedule.FilterIDs(), filter) << "the stored filter stays";
    }
}

TEST_F(DesignerPropPanel, ShiftListFollowsTheShiftCountAndFallsBackToAll) {
    TSolverOptions options = fProject->Input().Options();
    options.ShiftCount = 2;
    fProject->Input().SetOptions(options);
    auto& schedule = Add<TKorvane_ScheduleEmbed>(TRect{10, 10, 400, 400});
    // Shift 5 is beyond the two shifts, so the list shows "All" without writing anything.
    schedule.SetShiftFilter(5);
    Open();
    fForm->SelectItem(&schedule);
    QComboBox& shifts = Combo("fComboEmbedShift");
    ASSERT_EQ(shifts.count(), 3);
    EXPECT_EQ(shifts.itemText(0), "— All —");
    EXPECT_EQ(shifts.itemText(1), "Shift 1");
    EXPECT_EQ(shifts.itemText(2), "Shift 2");
    EXPECT_EQ(shifts.currentIndex(), 0);
    EXPECT_EQ(schedule.ShiftFilter(), 5) << "shown, not written";
    // The combo's index is the stored shift number: index 2 stores shift 2.
    Choose(shifts, 2);
    Spin("fSpinEmbedWeek").setValue(3);
    Choose(Combo("fComboEmbedSort"), 1);
    Check("fChkEmbedTransposed").setChecked(true);
    EXPECT_EQ(schedule.ShiftFilter(), 2);
    // The week box counts from one, so 3 is stored as index 2.
    EXPECT_EQ(schedule.WeekIndex(), 2);
    EXPECT_EQ(schedule.SortOrder(), 1);
    EXPECT_TRUE(schedule.Transposed());
}

TEST_F(DesignerPropPanel, ColourDialogsSetThePropertyAndSwatchOnlyWhenConfirmed) {
    auto& text = Add<TKorvane_TextElement>(TRect{100, 100, 300, 150});
    auto& shape = Add<TKorvane_ShapeElement>(TRect{100, 200, 300, 250});
    Open();
    fForm->SelectItem(&text);
    const QByteArray before = StreamOf(text);
    // Each queued answer serves one colour dialog. nullopt stands for a cancelled dialog, which
    // must change neither the element nor the change flag.
    fDialogs.Colors.push_back(std::nullopt);
    QTest::mouseClick(&Child<QToolButton>("fBtnFillColor"), Qt::LeftButton);
    EXPECT_EQ(StreamOf(text), before);
    EXPECT_FALSE(fForm->AnyChange());
    // Every dialog shown is recorded, so the count proves the dialog opened.
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].Type, TBoxType::btColor);

    fDialogs.Colors.push_back(QColor(10, 200, 30));
    QTest::mouseClick(&Child<QToolButton>("fBtnFillColor"), Qt::LeftButton);
    EXPECT_EQ(text.BackgroundColor(), RGBColor(10, 200, 30));
    // The swatch is repainted with the confirmed colour.
    EXPECT_EQ(SwatchPixel("fShapeFillColor"), QColor(10, 200, 30));
    EXPECT_TRUE(fForm->AnyChange());
    fDialogs.Colors.push_back(QColor(1, 2, 3));
    QTest::mouseClick(&Child<QPushButton>("fBtnFontColor"), Qt::LeftButton);
    EXPECT_EQ(text.FontColor(), RGBColor(1, 2, 3));

    fForm->SelectItem(&shape);
    fDialogs.Colors.push_back(QColor(200, 0, 100));
    QTest::mouseClick(&Child<QToolButton>("fBtnBorderColor"), Qt::LeftButton);
    EXPECT_EQ(shape.BorderColor(), RGBColor(200, 0, 100));
    EXPECT_EQ(SwatchPixel("fShapeBorderColor"), QColor(200, 0, 100));
    // The border colour goes to the selected shape only.
    EXPECT_EQ(text.BorderColor(), clBlack) << "the other element keeps its colour";
}

class DesignerPictures : public DesignerPropPanel {
  protected:
    // Files are written into fDir, which the fixture keeps for the whole test.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        return test::WriteFileIn(fDir, name, bytes);
    }
    // Queues the path as the file dialog's answer, then clicks the browse button that opens the
    // dialog.
    void Browse(const QString& path) {
        fDialogs.Texts.push_back(path);
        QTest::mouseClick(&Child<QPushButton>("fBtnBrowseImage"), Qt::LeftButton);
    }
    QTemporaryDir fDir;
};

TEST_F(DesignerPictures, AGoodPictureReplacesTheOldOne) {
    auto& image = Add<TKorvane_ImageElement>(TRect{100, 100, 300, 250});
    image.SetFitMode(rifCenter);
    Open();
    fForm->SelectItem(&image);
    const QByteArray png = SmallPngBytes(12, 8);
    const QString path = WriteFile("logo.png", png);
    const long long decoded = PicturePixelsDecoded();
    Browse(path);
    // The decoded-pixel count is unchanged, so the file was checked without decoding its pixels.
    EXPECT_EQ(PicturePixelsDecoded(), decoded) << "checked from its header";
    ASSERT_EQ(fDialogs.Boxes.size(), 1u);
    EXPECT_EQ(fDialogs.Boxes[0].File.Filter,
              "Images (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp");
    // The file's bytes are stored exactly as read, and the fit mode and bounds are kept.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image.ImageData().data()),
                         static_cast<qsizetype>(image.ImageData().size())),
              png);
    EXPECT_EQ(image.ImageFormat(), rifPng);
    EXPECT_EQ(image.SourcePath(), path);
    EXPECT_EQ(image.FitMode(), rifCenter);
    EXPECT_EQ(image.Bounds(), (TRect{100, 100, 300, 250}));
    EXPECT_EQ(Child<QLineEdit>("fEditImagePath").text(), path);
    EXPECT_TRUE(fForm->AnyChange());
}

struct TBadPicture {
    const char* File;
    QByteArray Bytes;
    const char* Message;
};

TEST_F(DesignerPictures, APictureThatDoesNotDecodeChangesNothing) {
    auto& image = Add<TKorvane_ImageElement>(TRect{100, 100, 300, 250});
    Open();
    fForm->SelectItem(&image);
    // A good picture is loaded first, so each bad file must leave a working picture untouched.
    Browse(WriteFile("good.png", SmallPngBytes()));
    fDialogs.Boxes.clear();
    fForm->SelectItem(nullptr);
    fForm->SelectItem(&image);
    const QByteArray before = StreamOf(image);
    // Decoded now, as the canvas's next paint would: what follows decodes nothing more.
    ASSERT_NE(image.Picture(), nullptr);
    const QImage photo = test::NoisyPicture(300, 200);
    const QByteArray jpeg = test::SavedPicture(photo, "JPEG");
    const QByteArray bmp = test::SavedPicture(photo, "BMP");
    // A JPEG whose header claims 65000 × 65000 pixels. The expected message includes its real byte
    // count.
    const QByteArray lying = test::JpegClaiming(65000, 65000);
    const std::string lyingMessage =
        "The picture's size does not fit its data: 65000 × 65000 pixels in " +
        std::to_string(lying.size()) + " bytes";
    // Half of a 300 × 200 JPEG and two thirds of the same picture as BMP. Both stop before their
    // pixel data is complete.
    const char* const cut = "The picture is cut short: its data ends before its 300 × 200 pixels";
    const TBadPicture cases[] = {
        {"damaged.png", QByteArray("not a picture at all"), "Invalid PNG image"},
        {"photo.jpg", SmallPngBytes(), "JPEG error: Not a JPEG file: starts with 0x89 0x50"},
        {"anim.gif", QByteArray("GIF89a"), "Dəstəklənməyən şəkil formatı: .gif"},
        {"lying.jpg", lying, lyingMessage.c_str()},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), cut},
        {"cut.bmp", bmp.left(bmp.size() * 2 / 3), cut},
    };
    for (const TBadPicture& c : cases) {
        SCOPED_TRACE(c.File);
        // Fresh AnyChange: a confirmed but failed choice must not set it.
        fForm->Setup(&Page(0), fProject.get());
        fForm->SelectItem(&image);
        fDialogs.Boxes.clear();
        const long long decoded = PicturePixelsDecoded();
        Browse(WriteFile(c.File, c.Bytes));
        EXPECT_EQ(PicturePixelsDecoded(), decoded) << "refused from its header";
        EXPECT_EQ(StreamOf(image), before);
        EXPECT_FALSE(fForm->AnyChange());
        // Two dialogs are recorded: the file dialog, then the error box with the decoder's
        // message.
        ASSERT_EQ(fDialogs.Boxes.size(), 2u);
        EXPECT_EQ(fDialogs.Boxes[1].Type, TBoxType::btMessage);
        EXPECT_EQ(fDialogs.Boxes[1].Kind, TMsgKind::mkError);
        EXPECT_EQ(fDialogs.Boxes[1].Text, QString::fromUtf8(c.Message));
    }
}

TEST_F(DesignerPictures, ACancelledFileDialogChangesNothing) {
    auto& image = Add<TKorvane_ImageElement>(TRect{100, 100, 300, 250});
    Open();
    fForm->SelectItem(&image);
    const QByteArray before = StreamOf(image);
    // A nullopt answer is a cancelled file dialog.
    fDialogs.Texts.push_back(std::nullopt);
    QTest::mouseClick(&Child<QPushButton>("fBtnBrowseImage"), Qt::LeftButton);
    EXPECT_EQ(StreamOf(image), before);
    EXPECT_FALSE(fForm->AnyChange());
}

TEST(DesignerPictureLoading, RefusesFilesAboveTheDecodersCeilingUnread) {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is one byte over the limit. It is refused by its size before anything is read, and
    // the element stays empty.
    ASSERT_TRUE(file.resize(kMaxPictureFileBytes + 1));  // sparse: nothing is written
    file.close();
    TKorvane_ImageElement image;
    try {
        LoadPictureChecked(image, path);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The picture \"" + path.toStdString() + "\" is larger than 256 MiB.");
    }
    EXPECT_TRUE(image.ImageData().empty());
    EXPECT_TRUE(image.SourcePath().isEmpty());
}

TEST_F(DesignerPropPanel, EveryRowFitsThePanelInEveryLanguage) {
    AddSchool();
    auto& text = Add<TKorvane_TextElement>(TRect{100, 100, 300, 200});
    text.SetShapeKind(rskRoundRect);
    auto& image = Add<TKorvane_ImageElement>(TRect{100, 300, 300, 400});
    auto& schedule = Add<TKorvane_ScheduleEmbed>(TRect{100, 500, 300, 600});
    Open();
    QWidget& props = Child("fProps");
    // Languages 0 to 3 are each tried with a text, a picture and a schedule selected.
    for (int language = 0; language < 4; ++language) {
        SetCurrentLanguage(language);
        fForm->ApplyCaptions();
        for (TKorvane_GraphicItem* e :
             std::initializer_list<TKorvane_GraphicItem*>{&text, &image, &schedule}) {
            fForm->SelectItem(e);
            QCoreApplication::processEvents();
            for (const char* name : kPanelControls) {
                QWidget& w = Child(name);
                if (!w.isVisibleTo(&props)) continue;
                const QPoint right = w.mapTo(&props, QPoint(w.width(), w.height()));
                // A visible control must end at least 12 pixels inside the panel's right edge and
                // within its height.
                EXPECT_LE(right.x(), props.width() - 12) << name << " in language " << language;
                EXPECT_LE(right.y(), props.height()) << name << " in language " << language;
                // Captions show in full (buttons have fixed sizes for their short texts).
                if (qobject_cast<QLabel*>(&w) || qobject_cast<QCheckBox*>(&w))
                    EXPECT_GE(w.width(), w.minimumSizeHint().width())
                        << name << " in language " << language;
                if (auto* combo = qobject_cast<QComboBox*>(&w)) {
                    // With AdjustToContents the size hint covers the longest entry, so the combo's
                    // width must fit every item.
                    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                    EXPECT_GE(w.width(), w.sizeHint().width())
                        << name << " in language " << language;
                }
            }
            // Pictures for language 2 are saved for a person to look at.
            if (language == 2)
                props.grab().save(
                    OutputPath(QStringLiteral("designer_panel_ru_%1.png").arg(int(e->ItemType()))));
        }
    }
    SetCurrentLanguage(0);
}

TEST(DesignerPanelGlyphs, EachPanelGlyphDrawsItsOwnPicture) {
    const char32_t codes[] = {kSymbolAlignLeft, kSymbolAlignCenter, kSymbolAlignRight,
                              kSymbolFillColor, kSymbolBorderColor, kSymbolRotate};
    // Six 32-pixel cells side by side, one per glyph, for the saved sheet.
    QImage sheet(32 * 6, 32, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    std::vector<QImage> drawn;
    for (int i = 0; i < 6; ++i) {
        QImage glyph(32, 32, QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::white);
        QPainter painter(&glyph);
        EXPECT_TRUE(DrawSymbolGlyph(painter, QRectF(0, 0, 32, 32), codes[i], Qt::black));
        painter.end();
        // Counts the dark pixels. A glyph must ink more than 20 of its 1024 pixels and must differ
        // from every glyph drawn before it.
        int ink = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) ink += qGray(glyph.pixel(x, y)) < 128;
        EXPECT_GT(ink, 20) << i;
        for (const QImage& other : drawn) EXPECT_NE(glyph, other) << i;
        drawn.push_back(glyph);
        QPainter(&sheet).drawImage(32 * i, 0, glyph);
    }
    sheet.save(test::OutputPath("designer_panel_glyphs.png"));
    // The short lines lie against the named side: the left glyph inks its left column.
    const auto inkAt = [&](int glyph, int x, int y) {
        return qGray(drawn[glyph].pixel(x, y)) < 128;
    };
    // At row 11, column 5 holds ink in the left glyph but not in the right one.
    EXPECT_TRUE(inkAt(0, 5, 11));   // second line, left end, of the left glyph
    EXPECT_FALSE(inkAt(2, 5, 11));  // the right glyph's short line starts further right
}

TEST_F(DesignerPropPanel, DragsShowTheirStepsInTheBoxesWithoutWritingBack) {
    auto& text = Add<TKorvane_TextElement>(TRect{300, 300, 500, 400});
    Open();
    fForm->SelectItem(&text);
    // The text's centre is (400, 350). The rotation knob sits 24 units above the top edge's
    // middle, at (400, 276).
    ASSERT_EQ(fForm->HandleAt(TPoint{400, 276}), kHandleRotate);
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, Screen(TPoint{400, 276}));
    // Seen from the centre, the knob starts straight up, 90° from east. Moving to 60° above east
    // turns it 30° clockwise, hence a rotation of 30.
    QTest::mouseMove(&Canvas(), Screen(TPoint{500, 177}));  // 60 degrees before east
    EXPECT_EQ(text.Rotation(), 30);
    // The box shows each step of the drag without its handler writing, so the change flag stays
    // false.
    EXPECT_EQ(Spin("fSpinRotation").value(), 30);
    EXPECT_FALSE(fForm->AnyChange()) << "the box's handler did not fire";
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, Screen(TPoint{500, 177}));

    // Setup clears the change flag, and the zoom is set again as Open sets it.
    fForm->Setup(&Page(0), fProject.get());
    fForm->ZoomToRect(TRect{0, 0, Canvas().width(), Canvas().height()}, 1);
    fForm->SelectItem(&text);
    QTest::mousePress(&Canvas(), Qt::LeftButton, {}, Screen(TPoint{350, 350}));
    QTest::mouseMove(&Canvas(), Screen(TPoint{373, 361}));
    // The drag moves the text by (373 − 350, 361 − 350) = (23, 11), giving (323, 311, 523, 411).
    EXPECT_EQ(text.Bounds(), (TRect{323, 311, 523, 411}));
    EXPECT_EQ(Spin("fSpinX").value(), 323);
    EXPECT_EQ(Spin("fSpinY").value(), 311);
    EXPECT_FALSE(fForm->AnyChange());
    QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, Screen(TPoint{373, 361}));
    // The change is recorded only when the drag ends.
    EXPECT_TRUE(fForm->AnyChange());
}

}  // namespace
}  // namespace korvane
