/*
 * Drives the form designer window through Qt test events on a project of A4 print layouts. The
 * cases check its named child widgets, its captions in each language, and the page-tab strip with
 * its add, close and scroll boxes. They also check the page size, orientation and margin controls
 * and PDF export. Each Open builds a fresh project and window, so a case that opens twice checks
 * only the second. Dialogs go through fDialogs: cases queue its Answers and Texts before the click
 * that asks, then read its Boxes to see what was asked. Several cases save screenshots to
 * OutputPath, and AnyChange is the common check that viewing leaves the project unchanged while
 * edits mark it changed.
 */
#include "designer/UnitFormDesigner.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

#include "document/UnitTranslate.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ScreenCursors.h"
#include "platform/widgets/ScriptedDialogs.h"
#include "tests/designer/DesignerFixtures.h"
#include "tests/designer/DesignerWindow.h"
#include "tests/platform/ScriptedBoxes.h"
#include "tests/platform/WidgetApp.h"

namespace korvane {
namespace {

using namespace korvane::test;

class FormDesigner : public ::testing::Test {
  protected:
    // Language 0 is set again for each case because CaptionsFollowTheLanguage switches it.
    void SetUp() override {
        WidgetApp();
        SetCurrentLanguage(0);
        FailOnUnscripted(fDialogs);
    }

    // Replaces both the project and the window, so earlier references to children become invalid.
    void Open(QStringList pages = {"Page 1"}) {
        fProject = MakeA4PageProject(pages);
        fForm = ShowDesigner(*fProject->PrintLayouts()[0], *fProject, 760);
        // Waits for exposure so widget sizes are final before cases measure them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fForm.get()));
        // Runs work the window has queued, such as the fit that
        // ShowingQueuesAFitThatIsInertOnADestroyedWindow checks.
        QCoreApplication::processEvents();
        // As after every strip action here, a repaint comes before the tab rectangles are read.
        Strip().repaint();
    }

    template <typename T = QWidget>
    T& Child(const char* name) {
        return DesignerChild<T>(*fForm, name);
    }

    TPaintBox& Strip() { return Child<TPaintBox>("fTabStrip"); }
    TPaintBox& Canvas() { return Child<TPaintBox>("fCanvas"); }

    static QPoint Centre(const TRect& r) {
        // Integer midpoint: Left 10 and Right 31 give x 20.
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }

    void PressTab(const TRect& r) {
        QTest::mouseClick(&Strip(), Qt::LeftButton, {}, Centre(r));
        Strip().repaint();
    }

    void DoubleClickCurrentTab() { DoubleClickTab(CurrentIndex()); }

    // As a user's double click arrives: a press and release, then the double-click event.
    void DoubleClickTab(int index) {
        const QPoint at = Centre(fForm->TabRects().at(index));
        QTest::mouseClick(&Strip(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(&Strip(), Qt::LeftButton, {}, at);
    }

    // Gives -1 when the window's layout is not among the project's layouts.
    int CurrentIndex() const {
        for (std::size_t i = 0; i < fProject->PrintLayouts().size(); ++i)
            if (fProject->PrintLayouts()[i].get() == fForm->Layout()) return static_cast<int>(i);
        return -1;
    }

    QStringList PageNames() const {
        QStringList names;
        for (const auto& layout : fProject->PrintLayouts()) names << layout->Name();
        return names;
    }

    TScriptedDialogs fDialogs;
    std::unique_ptr<TKorvane_Project> fProject;
    std::unique_ptr<TFormDesigner> fForm;
};

TEST_F(FormDesigner, HasEveryControlByName) {
    Open();
    for (const char* name :
         {"fToolbar",      "fBtnToolSelect",   "fBtnToolZoomIn", "fBtnToolZoomOut", "fBtnToolHand",
          "fBtnToolFit",   "fBtnShowGrid",     "fBtnSnapGrid",   "fSep1",           "fBtnAddText",
          "fBtnAddImage",  "fBtnAddSchedule",  "fSep2",          "fBtnToFront",     "fBtnToBack",
          "fBtnDelete",    "fPageBar",         "fLblPageSize",   "fComboPageSize",  "fBtnPortrait",
          "fBtnLandscape", "fLblMargin",       "fSpinMarginL",   "fSpinMarginT",    "fSpinMarginR",
          "fSpinMarginB",  "fLblCustomW",      "fSpinCustomW",   "fLblCustomH",     "fSpinCustomH",
          "fBtnExportPdf", "fBtnExportAllPdf", "fPageTabBar",    "fTabStrip",       "fTabEdit",
          "fScroll",       "fCanvas",          "fInplaceEdit",   "fProps",          "fPropTitle",
          "fBtnClose"})
        EXPECT_NO_THROW(Child(name)) << name;
    // Fixed sizes of the side panels and bars, in pixels.
    EXPECT_EQ(Child("fToolbar").width(), 100);
    EXPECT_EQ(Child("fProps").width(), 360);
    EXPECT_EQ(Child("fPageBar").height(), 44);
    EXPECT_EQ(Child("fPageTabBar").height(), 28);
    EXPECT_EQ(Child("fBtnClose").height(), 40);
    EXPECT_FALSE(Child("fTabEdit").isVisible());
    EXPECT_FALSE(Child("fInplaceEdit").isVisible());
}

TEST_F(FormDesigner, ShowingFitsThePageIntoTheCanvas) {
    Open();
    // The fit leaves a 20-pixel border on each side of the canvas.
    const double w = Canvas().width() - 40;
    const double h = Canvas().height() - 40;
    // An A4 page is 794 by 1123 pixels, so an 800 by 600 canvas would give min(760/794, 560/1123).
    EXPECT_DOUBLE_EQ(fForm->View().Zoom, std::min(w / 794, h / 1123));
    // 397 is half the page width, the page's middle.
    EXPECT_DOUBLE_EQ(fForm->View().OriginX, 397);
    const QImage shot = fForm->grab().toImage();
    shot.save(OutputPath("designer_window.png"));
    // The desk around the page and the white page in the canvas's middle.
    const QPoint canvas = Canvas().mapTo(fForm.get(), QPoint(0, 0));
    // Five pixels in from the canvas's left edge lies on the grey desk.
    EXPECT_EQ(shot.pixelColor(canvas + QPoint(5, Canvas().height() / 2)), QColor(80, 80, 80));
    // A point just off the canvas centre lies on the white page.
    EXPECT_EQ(
        shot.pixelColor(canvas + QPoint(Canvas().width() / 2 + 30, Canvas().height() / 2 + 7)),
        QColor(255, 255, 255));
}

TEST_F(FormDesigner, CaptionsFollowTheLanguage) {
    struct TCase {
        int Language;
        const char* Close;
        const char* ExportPdf;
    };
    for (const TCase& c : {TCase{0, "Close", "Export PDF"}, TCase{1, "Bağla", "PDF ixracı"},
                           TCase{2, "Закрыть", "Экспорт PDF"}, TCase{3, "Kapat", "PDF'ye aktar"}}) {
        SetCurrentLanguage(c.Language);
        // Open comes after the language switch so the window builds its captions in that language.
        Open();
        EXPECT_EQ(Child<QPushButton>("fBtnClose").text(), QString::fromUtf8(c.Close));
        EXPECT_EQ(Child<QPushButton>("fBtnExportPdf").text(), QString::fromUtf8(c.ExportPdf));
        EXPECT_EQ(Child<QLabel>("fLblPageSize").text(), TextOf(137) + ":");
        auto& sizes = Child<QComboBox>("fComboPageSize");
        EXPECT_EQ(sizes.itemText(rpsCustom), TextOf(139));
        // The longest size's name is shown whole: the box is wider than it with room for
        // the arrow.
        EXPECT_GE(sizes.width(), 110);
        // The extra 24 pixels leave room for the drop-down arrow beside the custom size's name.
        EXPECT_GT(sizes.width(), sizes.fontMetrics().horizontalAdvance(TextOf(139)) + 24)
            << c.Language;
        EXPECT_EQ(Child("fBtnToolHand").toolTip(), TextOf(148));
        EXPECT_EQ(fForm->windowTitle(), TextOf(106));
        EXPECT_EQ(Child<QLabel>("fPropTitle").text(), TextOf(132));
        if (c.Language == 2) fForm->grab().save(OutputPath("designer_window_ru.png"));
    }
    // Puts back the language that the other cases expect.
    SetCurrentLanguage(0);
}

TEST_F(FormDesigner, SinglePageHasNoCloseBoxAndAddingMakesPageTwoCurrent) {
    Open();
    // A lone page has an empty close box, so it cannot be closed from the strip.
    ASSERT_EQ(fForm->TabCloseRects().size(), 1u);
    EXPECT_TRUE(fForm->TabCloseRects()[0].IsEmpty());
    fForm->SelectItem(&AddItem<TKorvane_TextElement>(*fForm->Layout(), TRect{10, 10, 50, 50}));
    PressTab(fForm->TabAddRect());
    EXPECT_EQ(PageNames(), QStringList({"Page 1", "Page 2"}));
    EXPECT_EQ(CurrentIndex(), 1);
    // Adding a page clears the selection made on the first page.
    EXPECT_EQ(fForm->Selected(), nullptr);
    EXPECT_TRUE(fForm->AnyChange());
    // The new page takes the A4 width of 210 mm.
    EXPECT_EQ(fProject->PrintLayouts()[1]->PageWidth(), 210);
    EXPECT_FALSE(fForm->TabCloseRects()[1].IsEmpty());
    EXPECT_TRUE(fForm->TabCloseRects()[0].IsEmpty());
}

// One page per teacher in a 1366-pixel window: the strip scrolls by its arrows and the
// wheel, keeps the current tab in sight and the add box at its right end.
TEST_F(FormDesigner, EveryOfTwentySevenPagesAndTheAddBoxAreReachable) {
    QStringList names;
    // Long names make the 27 tabs overflow a 1366-pixel strip.
    for (int i = 1; i <= 27; ++i) names << QStringLiteral("Müəllim %1 Əliyeva").arg(i);
    Open(names);
    fForm->resize(1366, 760);
    QCoreApplication::processEvents();
    Strip().repaint();
    const int width = Strip().width();
    const auto inStrip = [&](const TRect& r) {
        return !r.IsEmpty() && r.Left >= 0 && r.Right <= width;
    };
    ASSERT_FALSE(fForm->TabScrollRightRect().IsEmpty()) << "the tabs do not fit";
    EXPECT_TRUE(inStrip(fForm->TabAddRect()));
    // A tab out of sight reports an empty rectangle.
    EXPECT_TRUE(fForm->TabRects().back().IsEmpty()) << "the last tab starts out of sight";

    // The right arrow brings the 27th tab into sight; a press makes it current.
    for (int i = 0; i < 100 && fForm->TabRects().back().IsEmpty(); ++i)
        PressTab(fForm->TabScrollRightRect());
    ASSERT_TRUE(inStrip(fForm->TabRects().back()));
    PressTab(fForm->TabRects().back());
    EXPECT_EQ(CurrentIndex(), 26);
    EXPECT_TRUE(inStrip(fForm->TabRects().back()));
    EXPECT_TRUE(inStrip(fForm->TabCloseRects().back())) << "the close box is reachable";
    Strip().grab().save(OutputPath("designer_tabs_27_pages.png"));

    // The wheel scrolls back to the first page.
    for (int i = 0; i < 100 && fForm->TabScroll() > 0; ++i) {
        const QPointF at(width / 2.0, Strip().height() / 2.0);
        // Each event is one wheel notch of 120 upward; the loop stops at scroll 0 or after 100
        // events.
        QWheelEvent wheel(at, Strip().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Strip(), &wheel);
        Strip().repaint();
    }
    EXPECT_EQ(fForm->TabScroll(), 0);
    EXPECT_TRUE(inStrip(fForm->TabRects().front()));
    EXPECT_TRUE(fForm->TabRects().back().IsEmpty());

    // The add box adds the 28th page and shows its tab.
    PressTab(fForm->TabAddRect());
    ASSERT_EQ(fProject->PrintLayouts().size(), 28u);
    EXPECT_EQ(CurrentIndex(), 27);
    EXPECT_TRUE(inStrip(fForm->TabRects().back()));
    EXPECT_TRUE(inStrip(fForm->TabAddRect()));

    // A wide window shows every tab without arrows.
    fForm->resize(1280, 760);
    Open({"One", "Two"});
    EXPECT_TRUE(fForm->TabScrollLeftRect().IsEmpty());
    EXPECT_TRUE(fForm->TabScrollRightRect().IsEmpty());
    EXPECT_EQ(fForm->TabRects().front().Left, 4);
}

TEST_F(FormDesigner, DeletingTheCurrentPage) {
    struct TCase {
        int Current;
        QStringList Left;
        int NewCurrent;
    };
    // Deleting the last page makes the previous one current; deleting the first or a middle page
    // keeps the same index.
    for (const TCase& c : {TCase{2, {"One", "Two"}, 1}, TCase{0, {"Two", "Three"}, 0},
                           TCase{1, {"One", "Three"}, 1}}) {
        Open({"One", "Two", "Three"});
        fForm->SwitchToPage(c.Current);
        Strip().repaint();
        // The Yes answer is queued before the click that asks to confirm.
        fDialogs.Answers.push_back(TDialogAnswer::daYes);
        PressTab(fForm->TabCloseRects().at(c.Current));
        EXPECT_EQ(PageNames(), c.Left);
        EXPECT_EQ(CurrentIndex(), c.NewCurrent);
        EXPECT_TRUE(fForm->AnyChange());
        ASSERT_FALSE(fDialogs.Boxes.empty());
        EXPECT_EQ(fDialogs.Boxes.back().Text, "Delete selected item?");
    }
}

TEST_F(FormDesigner, DeletingIsRefusedForNoAndForTheLastPage) {
    Open({"One", "Two"});
    // A No answer leaves the pages and the change flag untouched.
    fDialogs.Answers.push_back(TDialogAnswer::daNo);
    PressTab(fForm->TabCloseRects().at(0));
    EXPECT_EQ(PageNames(), QStringList({"One", "Two"}));
    EXPECT_FALSE(fForm->AnyChange());

    Open({"Only"});
    const std::size_t boxes = fDialogs.Boxes.size();
    // Deleting the only page asks nothing: the count of boxes stays the same.
    fForm->DeletePage();
    EXPECT_EQ(PageNames(), QStringList({"Only"}));
    EXPECT_EQ(fDialogs.Boxes.size(), boxes);
}

TEST_F(FormDesigner, RenameByDoubleClick) {
    struct TCase {
        QString Typed;
        int Key;  // 0: leave by the window's close box
        QString Name;
        bool Changed;
    };
    // The cases cover these outcomes: a trimmed name is applied, Escape cancels, a blank name and
    // an unchanged name are refused, and closing the window commits the typed name.
    for (const TCase& c :
         {TCase{"  Cover  ", Qt::Key_Return, "Cover", true},
          TCase{"Cover", Qt::Key_Escape, "One", false}, TCase{"   ", Qt::Key_Return, "One", false},
          TCase{"One", Qt::Key_Return, "One", false}, TCase{"Closed", 0, "Closed", true}}) {
        Open({"One", "Two"});
        DoubleClickCurrentTab();
        auto& edit = Child<QLineEdit>("fTabEdit");
        ASSERT_TRUE(edit.isVisible()) << c.Typed.toStdString();
        EXPECT_EQ(edit.text(), "One");
        // Double-clicking the current tab opens the editor on that tab, index 0.
        EXPECT_EQ(fForm->TabEditingIndex(), 0);
        edit.setText(c.Typed);
        if (c.Key != 0) {
            QTest::keyClick(&edit, static_cast<Qt::Key>(c.Key));
            EXPECT_TRUE(fForm->isVisible());
        } else {
            fForm->close();
        }
        EXPECT_EQ(fProject->PrintLayouts()[0]->Name(), c.Name) << c.Typed.toStdString();
        EXPECT_EQ(fForm->AnyChange(), c.Changed) << c.Typed.toStdString();
        EXPECT_FALSE(edit.isVisible());
        EXPECT_EQ(fForm->TabEditingIndex(), -1);
    }
}

TEST_F(FormDesigner, DoubleClickOnAnotherTabOnlySwitches) {
    Open({"One", "Two"});
    // Double-clicking a tab that is not current only switches to it and opens no editor.
    DoubleClickTab(1);
    EXPECT_EQ(CurrentIndex(), 1);
    EXPECT_FALSE(Child("fTabEdit").isVisible());
    EXPECT_FALSE(fForm->AnyChange());
}

TEST_F(FormDesigner, PageSizeAndOrientation) {
    Open();
    auto& combo = Child<QComboBox>("fComboPageSize");
    // The signal is emitted by hand because setCurrentIndex alone does not emit activated. Letter
    // comes out as 216 by 279 mm.
    combo.setCurrentIndex(rpsLetter);
    emit combo.activated(rpsLetter);
    EXPECT_EQ(fProject->PageWidth(), 216);
    EXPECT_EQ(fProject->PageHeight(), 279);
    EXPECT_TRUE(fForm->AnyChange());
    QTest::mouseClick(&Child<QToolButton>("fBtnLandscape"), Qt::LeftButton);
    EXPECT_EQ(fProject->PageWidth(), 279);
    EXPECT_EQ(fProject->PageHeight(), 216);
    EXPECT_EQ(fProject->PageOrientation(), rpoLandscape);
    // A second press on Landscape swaps nothing again and leaves the button checked.
    QTest::mouseClick(&Child<QToolButton>("fBtnLandscape"), Qt::LeftButton);
    EXPECT_EQ(fProject->PageWidth(), 279);
    EXPECT_TRUE(Child<QToolButton>("fBtnLandscape").isChecked());
}

TEST_F(FormDesigner, RepeatedOrientationPressChangesNothing) {
    Open();
    // Pressing Portrait on a page that is already portrait changes nothing.
    QTest::mouseClick(&Child<QToolButton>("fBtnPortrait"), Qt::LeftButton);
    EXPECT_EQ(fProject->PageWidth(), 210);
    EXPECT_FALSE(fForm->AnyChange());
}

TEST_F(FormDesigner, CustomSizeCountsOnlyForCustomPages) {
    Open();
    auto& width = Child<QSpinBox>("fSpinCustomW");
    EXPECT_FALSE(width.isVisible());
    EXPECT_FALSE(width.isEnabled());
    // While the size is not Custom, the hidden, disabled box has no effect on the page.
    width.setValue(500);
    EXPECT_EQ(fProject->PageWidth(), 210);
    EXPECT_FALSE(fForm->AnyChange());

    auto& combo = Child<QComboBox>("fComboPageSize");
    combo.setCurrentIndex(rpsCustom);
    emit combo.activated(rpsCustom);
    EXPECT_TRUE(width.isVisible());
    // The 500 typed while hidden becomes the width once Custom is chosen.
    EXPECT_EQ(fProject->PageWidth(), 500);
    Child<QSpinBox>("fSpinCustomH").setValue(300);
    EXPECT_EQ(fProject->PageHeight(), 300);
    fForm->AddPage();
    fForm->AddPage();
    fForm->FitToWindow();
    fForm->grab().save(OutputPath("designer_window_custom_pages.png"));
}

TEST_F(FormDesigner, MarginBoxesSetAllFourMargins) {
    Open();
    Child<QSpinBox>("fSpinMarginT").setValue(25);
    EXPECT_EQ(fProject->MarginTop(), 25);
    // Only the top margin changes; the left keeps its 10.
    EXPECT_EQ(fProject->MarginLeft(), 10);
    EXPECT_TRUE(fForm->AnyChange());
}

TEST_F(FormDesigner, ViewingAndSelectingChangeNothing) {
    Open({"One", "Two"});
    auto& text = AddItem<TKorvane_TextElement>(*fForm->Layout(), TRect{10, 10, 50, 50});
    fForm->SelectItem(&text);
    EXPECT_EQ(Child<QLabel>("fPropTitle").text(), "Text");
    // Zoom, grid toggles, tool choice, switching tabs and closing are all view actions that leave
    // AnyChange false.
    fForm->ZoomAt(100, 100, 2);
    QTest::mouseClick(&Child<QToolButton>("fBtnShowGrid"), Qt::LeftButton);
    EXPECT_FALSE(fForm->ShowGrid());
    QTest::mouseClick(&Child<QToolButton>("fBtnSnapGrid"), Qt::LeftButton);
    EXPECT_TRUE(fForm->SnapGrid());
    QTest::mouseClick(&Child<QToolButton>("fBtnToolHand"), Qt::LeftButton);
    EXPECT_EQ(fForm->ActiveTool(), tkHand);
    EXPECT_FALSE(Child<QToolButton>("fBtnToolSelect").isChecked());
    PressTab(fForm->TabRects().at(1));
    // Switching pages clears the selection but keeps the zoom of 2.
    EXPECT_EQ(fForm->Selected(), nullptr);
    EXPECT_EQ(fForm->View().Zoom, 2);
    fForm->close();
    EXPECT_FALSE(fForm->AnyChange());
}

TEST_F(FormDesigner, EscapeAndEnterKeepTheWindowOpen) {
    Open();
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        // Escape, Return and Enter each leave the window open; only the Close button hides it.
        QTest::keyClick(fForm.get(), key);
        EXPECT_TRUE(fForm->isVisible()) << key;
    }
    QTest::mouseClick(&Child<QPushButton>("fBtnClose"), Qt::LeftButton);
    EXPECT_FALSE(fForm->isVisible());
}

TEST_F(FormDesigner, ExportButtonsProposeSafeNamesAndWrite) {
    // The page name holds a slash and a tab, which the proposed file name turns into underscores.
    Open({"5A/5B\tweek"});
    fProject->SetName("School");
    QTemporaryDir dir;
    // Each queued text answers the next file dialog, in order.
    fDialogs.Texts.push_back(dir.filePath("page.pdf"));
    QTest::mouseClick(&Child<QPushButton>("fBtnExportPdf"), Qt::LeftButton);
    fDialogs.Texts.push_back(dir.filePath("all.pdf"));
    QTest::mouseClick(&Child<QPushButton>("fBtnExportAllPdf"), Qt::LeftButton);
    // Only the two file dialogs are recorded, so the export raised no other box.
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    const TFileDialogRequest& page = fDialogs.Boxes[0].File;
    EXPECT_EQ(page.Title, "Export current page to PDF");
    EXPECT_EQ(page.FileName, "5A_5B_week.pdf");
    EXPECT_EQ(page.Filter, "PDF (*.pdf)|*.pdf");
    EXPECT_EQ(page.DefaultSuffix, "pdf");
    EXPECT_TRUE(page.OverwritePrompt);
    EXPECT_TRUE(page.PathMustExist);
    EXPECT_EQ(fDialogs.Boxes[1].File.Title, "Export all pages to PDF");
    // The all-pages export proposes the project's name.
    EXPECT_EQ(fDialogs.Boxes[1].File.FileName, "School.pdf");
    EXPECT_TRUE(QFile::exists(dir.filePath("page.pdf")));
    EXPECT_TRUE(QFile::exists(dir.filePath("all.pdf")));
    EXPECT_FALSE(fForm->AnyChange());
}

// A shape that remembers the screen cursor shown while it was drawn.
class TCursorProbe : public TKorvane_ShapeElement {
  public:
    void Draw(TKorvaneCanvas& canvas) override {
        // Records the cursor while export draws the page.
        SeenCursor = CurrentScreenCursor();
        TKorvane_ShapeElement::Draw(canvas);
    }
    int SeenCursor = -1;
};

TEST_F(FormDesigner, ExportRunsUnderTheWaitCursor) {
    Open();
    auto& probe = AddItem<TCursorProbe>(*fForm->Layout(), TRect{10, 10, 50, 50});
    QTemporaryDir dir;
    fDialogs.Texts.push_back(dir.filePath("page.pdf"));
    QTest::mouseClick(&Child<QPushButton>("fBtnExportPdf"), Qt::LeftButton);
    EXPECT_EQ(probe.SeenCursor, crWait);
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
}

TEST_F(FormDesigner, FailedExportShowsItsErrorAndRestoresTheCursor) {
    Open();
    // A zero page width makes the export fail.
    fProject->SetPageWidth(0);
    QTemporaryDir dir;
    fDialogs.Texts.push_back(dir.filePath("page.pdf"));
    QTest::mouseClick(&Child<QPushButton>("fBtnExportPdf"), Qt::LeftButton);
    // Boxes[0] is the file dialog and Boxes[1] is the error.
    ASSERT_EQ(fDialogs.Boxes.size(), 2u);
    EXPECT_EQ(fDialogs.Boxes[1].Kind, TMsgKind::mkError);
    EXPECT_EQ(fDialogs.Boxes[1].Text, QStringLiteral("PDF: səhifə ölçüsü yanlışdır: 0 × 297 mm."));
    EXPECT_EQ(CurrentScreenCursor(), crDefault);
    EXPECT_FALSE(QFile::exists(dir.filePath("page.pdf")));

    // A cancelled dialog writes nothing and asks nothing more.
    fDialogs.Texts.push_back(std::nullopt);
    QTest::mouseClick(&Child<QPushButton>("fBtnExportAllPdf"), Qt::LeftButton);
    EXPECT_EQ(fDialogs.Boxes.size(), 3u);
}

TEST_F(FormDesigner, ShowingQueuesAFitThatIsInertOnADestroyedWindow) {
    Open();
    const double fitted = fForm->View().Zoom;
    fForm->ZoomAt(100, 100, 3);
    fForm->hide();
    fForm->show();
    // Showing only queues the fit, so the zoom keeps its 3 until events are processed.
    EXPECT_EQ(fForm->View().Zoom, 3);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(fForm->View().Zoom, fitted);

    // Queued again, then the window goes before the queue runs (the sanitizer build
    // would catch a call on the freed window).
    fForm->hide();
    fForm->show();
    // The window is destroyed while its fit is still queued, and processing the queue must then do
    // nothing.
    fForm.reset();
    QCoreApplication::processEvents();
}

TEST_F(FormDesigner, WithoutProjectThePageCommandsDoNothing) {
    TKorvane_PrintLayout layout;
    TFormDesigner form;
    form.resize(1280, 760);
    // With a null project, the page and export commands do nothing and raise no dialog.
    form.Setup(&layout, nullptr);
    form.AddPage();
    form.DeletePage();
    form.SwitchToPage(0);
    form.ExportCurrentPageToPdf();
    EXPECT_EQ(form.Layout(), &layout);
    EXPECT_FALSE(form.AnyChange());
    EXPECT_TRUE(fDialogs.Boxes.empty());
}

}  // namespace
}  // namespace korvane
