// The designer's in-place text editor, its own clipboard, its keys and the canvas's
// pop-up menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <limits>

#include "designer/DesignerCanvasPaint.h"
#include "designer/DesignerClipboard.h"
#include "document/KorvaneGraphics.h"
#include "platform/widgets/ImageList.h"
#include "tests/designer/DesignerPanelFixture.h"

namespace korvane {
namespace {

using namespace korvane::test;

// Each helper drives the canvas with real Qt events in the order a user's hand makes them, so the
// designer's own mouse, key and menu handlers run exactly as they would outside a test.
class DesignerEditing : public DesignerPanelFixture {
  protected:
    // Key() sends to QApplication::focusWidget(), and several tests check hasFocus(). Both depend
    // on this window being the active one, so the helper waits for that before any test sends
    // keys.
    void OpenActive() {
        Open();
        fForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fForm.get()));
    }

    // As a user's double click arrives: a click, the double-click event, the release.
    void DoubleClick(TPoint page) {
        // mouseClick sends the first press and release, mouseDClick sends the double-click event,
        // and the closing release finishes it. Test
        // DoubleClickOnATextOpensTheEditorOverItWithTheElementHidden checks that the editor ends
        // the drag this first press starts.
        const QPoint at = Screen(page);
        QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(&Canvas(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(&Canvas(), Qt::LeftButton, {}, at);
    }

    // A right press as the user makes it: the press, the menu's event, the release.
    void RightClick(TPoint page) {
        // The press reaches the canvas first, so its selection handling runs before the menu
        // opens.
        const QPoint at = Screen(page);
        QTest::mousePress(&Canvas(), Qt::RightButton, {}, at);
        // QTest's press creates no context-menu event, so one is built by hand. It carries the
        // canvas-local point and the same point in global coordinates, as Qt's own event does.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, Canvas().mapToGlobal(at));
        QApplication::sendEvent(&Canvas(), &event);
        QTest::mouseRelease(&Canvas(), Qt::RightButton, {}, at);
    }

    QLineEdit& Editor() { return Child<QLineEdit>("fInplaceEdit"); }
    // The action is looked up by object name among the menu's children.
    QAction& Item(const char* name) { return *fForm->ContextMenu()->findChild<QAction*>(name); }
    // An item chosen from the open context menu, which then closes.
    void Choose(const char* name) {
        // Triggering an action does not close a popped-up menu, so the helper hides it as the menu
        // would after a click.
        Item(name).trigger();
        fForm->ContextMenu()->hide();
    }

    // A key as the user presses it: to the control with the focus.
    void Key(int key, Qt::KeyboardModifiers mods = {}) {
        QWidget* focus = QApplication::focusWidget();
        // An ASSERT inside a void helper returns only from the helper. The test then goes on, and
        // its next expectation reports the missing key.
        ASSERT_NE(focus, nullptr);
        // Callers pass Qt::Key_* values as int, for example from the int loop in
        // ClipboardKeysInTextFieldsActOnTheirTextOnly, hence the cast back.
        QTest::keyClick(focus, static_cast<Qt::Key>(key), mods);
    }

    // The default text "Title" is what EscapeRestoresTheElementAndEnterWritesTheText expects to
    // see again after Escape drops the typed text.
    TKorvane_TextElement& AddText(const TRect& r, const QString& text = "Title") {
        auto& e = Add<TKorvane_TextElement>(r);
        e.SetText(text);
        return e;
    }
};

// Only text elements get the in-place editor. A picture is selected by the first click, and its
// double-click leaves it visible with no edit open.
TEST_F(DesignerEditing, DoubleClickOnAPictureOpensNothing) {
    auto& image = Add<TKorvane_ImageElement>(TRect{100, 100, 300, 200});
    OpenActive();
    DoubleClick(TPoint{200, 150});
    EXPECT_EQ(fForm->Selected(), &image);
    EXPECT_EQ(fForm->InplaceEditing(), nullptr);
    EXPECT_FALSE(Editor().isVisible());
    EXPECT_TRUE(image.Visible());
}

// At zoom 2 the 300 × 40 box becomes 600 × 80 pixels. The editor must cover exactly that
// rectangle. Its font may be at most 76 pixels high, which is 95 % of 80. Page point (200, 120)
// lies inside the box (100..400, 100..140).
TEST_F(DesignerEditing, DoubleClickOnATextOpensTheEditorOverItWithTheElementHidden) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "Weekly plan");
    text.SetHAlignment(rhaRight);
    OpenActive();
    fForm->ZoomAt(0, 0, 2);  // 600 × 80 on screen, the page corner still at the canvas's
    DoubleClick(TPoint{200, 120});
    ASSERT_EQ(fForm->InplaceEditing(), &text);
    EXPECT_EQ(fForm->Selected(), &text);
    EXPECT_FALSE(text.Visible());
    EXPECT_TRUE(Editor().isVisible());
    EXPECT_TRUE(Editor().hasFocus());
    // Screen(TPoint{100, 100}) is the box's top-left corner in canvas pixels, so the editor sits
    // exactly over the hidden element.
    EXPECT_EQ(Editor().geometry(), QRect(Screen(TPoint{100, 100}), QSize(600, 80)));
    EXPECT_EQ(Editor().text(), "Weekly plan");
    // The whole text starts selected, so the first keystrokes replace it. The later tests rely on
    // this: typing "Typed" gives "Typed", not "Weekly planTyped".
    EXPECT_EQ(Editor().selectedText(), "Weekly plan");
    EXPECT_EQ(Editor().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_LE(QFontMetrics(Editor().font()).height(), 76) << "the font fits 95 % of the box";
    EXPECT_FALSE(fForm->Dragging()) << "the editor ends the drag the press began";
    // The picture is saved for a person to look at. Nothing is compared against it.
    fForm->grab().save(OutputPath("designer_inplace_editor.png"));
}

TEST_F(DesignerEditing, EscapeRestoresTheElementAndEnterWritesTheText) {
    auto& text = AddText(TRect{100, 100, 400, 140});
    OpenActive();
    DoubleClick(TPoint{200, 120});
    // The change flag is read after the double-click, so only the typing and Escape are measured
    // against it.
    const bool changedBefore = fForm->AnyChange();
    QTest::keyClicks(&Editor(), "Typed");
    Key(Qt::Key_Escape);
    EXPECT_EQ(text.Text(), "Title");
    EXPECT_TRUE(text.Visible());
    EXPECT_FALSE(Editor().isVisible());
    EXPECT_EQ(fForm->InplaceEditing(), nullptr);
    EXPECT_EQ(fForm->AnyChange(), changedBefore);

    fForm->Setup(&Page(0), fProject.get());  // AnyChange back to false
    // The same zoom call Open makes is issued again after Setup, so page point (200, 120) still
    // lands on the element when clicked.
    fForm->ZoomToRect(TRect{0, 0, Canvas().width(), Canvas().height()}, 1);
    DoubleClick(TPoint{200, 120});
    QTest::keyClicks(&Editor(), "Typed");
    Key(Qt::Key_Return);
    EXPECT_EQ(text.Text(), "Typed");
    EXPECT_TRUE(text.Visible());
    EXPECT_TRUE(fForm->AnyChange());
    // The committed text also reaches the property panel's memo, not only the element.
    EXPECT_EQ(Child<QPlainTextEdit>("fMemoText").toPlainText(), "Typed") << "the panel follows";
}

TEST_F(DesignerEditing, LosingTheFocusCommits) {
    auto& text = AddText(TRect{100, 100, 400, 140});
    OpenActive();
    DoubleClick(TPoint{200, 120});
    QTest::keyClicks(&Editor(), "Moved on");
    // Moving the focus to another control commits the edit without Enter. The element shows again
    // and the editor hides.
    Child("fSpinX").setFocus();
    EXPECT_EQ(text.Text(), "Moved on");
    EXPECT_TRUE(text.Visible());
    EXPECT_FALSE(Editor().isVisible());
}

TEST_F(DesignerEditing, ClosingTheWindowCommitsTheOpenEdit) {
    auto& text = AddText(TRect{100, 100, 400, 140});
    OpenActive();
    DoubleClick(TPoint{200, 120});
    QTest::keyClicks(&Editor(), "Closed");
    // Closing the window with an edit open writes the typed text and ends the edit, so nothing
    // typed is lost.
    fForm->close();
    EXPECT_EQ(text.Text(), "Closed");
    EXPECT_TRUE(text.Visible());
    EXPECT_EQ(fForm->InplaceEditing(), nullptr);
}

TEST_F(DesignerEditing, ATextWithLineBreaksIsWrittenBackAsTheEditorHoldsIt) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "one\r\ntwo");
    OpenActive();
    // The edit is opened directly, without the mouse. The CR LF pair must pass into the one-line
    // editor and back out unchanged.
    fForm->BeginInplaceEdit(&text);
    EXPECT_EQ(Editor().text(), "one\r\ntwo");
    fForm->CommitInplaceEdit();
    EXPECT_EQ(text.Text(), "one\r\ntwo");
}

TEST_F(DesignerEditing, ABoxUnderEightScreenPixelsIsNotEdited) {
    // At zoom 0.4 a box needs 20 page units to reach 8 pixels. Both boxes are 17 units in one
    // direction: 17 × 0.4 = 6.8 pixels, so neither can be edited.
    auto& low = AddText(TRect{100, 100, 400, 117});  // 6.8 pixels high at 0.4
    auto& narrow = AddText(TRect{500, 100, 517, 300});
    OpenActive();
    fForm->ZoomAt(0, 0, 0.4);
    for (TKorvane_TextElement* e : {&low, &narrow}) {
        // Refusing an edit must leave the element visible and open no editor.
        fForm->BeginInplaceEdit(e);
        EXPECT_EQ(fForm->InplaceEditing(), nullptr);
        EXPECT_TRUE(e->Visible());
        EXPECT_FALSE(Editor().isVisible());
    }
}

TEST_F(DesignerEditing, CopyThenPasteOnAnotherPageLandsFifteenPixelsFurther) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "Copied");
    OpenActive();
    fForm->SelectItem(&text);
    // Copying fills the designer's own clipboard only. The project stays unchanged.
    fForm->CopySelected();
    EXPECT_FALSE(fForm->AnyChange()) << "a copy changes nothing in the project";
    fForm->SwitchToPage(1);
    fForm->PasteElement();
    fForm->PasteElement();
    ASSERT_EQ(Page(1).Items().size(), 2u);
    auto& first = static_cast<TKorvane_TextElement&>(*Page(1).Items()[0]);
    auto& second = static_cast<TKorvane_TextElement&>(*Page(1).Items()[1]);
    // Each paste adds 15 to the copied element's edges: 100 + 15 = 115, 400 + 15 = 415, 140 + 15 =
    // 155. The offset is taken from the clipboard item each time, so a second paste lands on the
    // same bounds rather than 15 further.
    EXPECT_EQ(first.Bounds(), (TRect{115, 115, 415, 155}));
    EXPECT_EQ(second.Bounds(), first.Bounds());
    EXPECT_EQ(first.Text(), "Copied");
    EXPECT_EQ(fForm->Selected(), &second);
    EXPECT_TRUE(fForm->AnyChange());
    first.SetText("Changed");
    // Each paste is its own copy of the clipboard item. Editing the first changes neither the
    // second paste nor the clipboard item.
    EXPECT_EQ(second.Text(), "Copied") << "the two pastes are independent";
    EXPECT_EQ(static_cast<const TKorvane_TextElement*>(fForm->ClipboardItem())->Text(), "Copied");
    // Page 0, the source of the copy, still has only its original element.
    EXPECT_EQ(Page(0).Items().size(), 1u);
}

TEST_F(DesignerEditing, PasteGoesToTheLastContextMenuPoint) {
    auto& shape = Add<TKorvane_ShapeElement>(TRect{100, 100, 160, 130});
    OpenActive();
    fForm->SelectItem(&shape);
    fForm->CopySelected();
    // Opening the menu records where it opened in page coordinates. The paste item uses that point
    // for the pasted element's top-left corner.
    fForm->ContextMenuPopup(Screen(TPoint{300, 420}));
    EXPECT_EQ(fForm->LastContextPagePoint(), (TPoint{300, 420}));
    Item("fMnuPaste").trigger();
    ASSERT_EQ(Page(0).Items().size(), 2u);
    // The 60 × 30 shape is placed with its top-left at (300, 420), so its bounds are (300, 420,
    // 360, 450).
    EXPECT_EQ(Page(0).Items()[1]->Bounds(), (TRect{300, 420, 360, 450}));
    // A later Ctrl+V pastes there too.
    Canvas().setFocus();
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Page(0).Items().size(), 3u);
    EXPECT_EQ(Page(0).Items()[2]->Bounds(), (TRect{300, 420, 360, 450}));
}

TEST_F(DesignerEditing, DuplicateAndCutActOnTheSelection) {
    auto& shape = Add<TKorvane_ShapeElement>(TRect{100, 100, 160, 130});
    OpenActive();
    // With nothing selected, duplicate and cut do nothing and leave the clipboard empty. The paste
    // that follows therefore adds nothing.
    fForm->DuplicateSelected();
    fForm->CutSelected();
    fForm->PasteElement();
    EXPECT_EQ(Page(0).Items().size(), 1u) << "nothing selected, nothing copied";
    fForm->SelectItem(&shape);
    fForm->DuplicateSelected();
    ASSERT_EQ(Page(0).Items().size(), 2u);
    // A duplicate is offset by 15 on each side, giving (115, 115, 175, 145).
    EXPECT_EQ(Page(0).Items()[1]->Bounds(), (TRect{115, 115, 175, 145}));
    // The duplicate became the selection, so the cut removes it rather than the original. The
    // clipboard then holds the duplicate's bounds, and nothing stays selected.
    fForm->CutSelected();
    EXPECT_EQ(Page(0).Items().size(), 1u);
    EXPECT_EQ(fForm->Selected(), nullptr);
    ASSERT_NE(fForm->ClipboardItem(), nullptr);
    EXPECT_EQ(fForm->ClipboardItem()->Bounds(), (TRect{115, 115, 175, 145}));
}

// Serializes an item with the document's value writer. Equal byte strings therefore mean every
// written field is equal.
QByteArray Stream(const TKorvane_GraphicItem& item) {
    QByteArray bytes;
    TKorvaneValueWriter writer(bytes);
    item.WriteTo(writer);
    return bytes;
}

TEST(DesignerCopyElement, KeepsEveryFieldOfAScheduleAndAPicturesBytes) {
    TKorvane_ScheduleEmbed schedule;
    // Every schedule field is set away from its default. A copy that dropped any of them would
    // produce a different stream.
    schedule.SetBounds(TRect{1, 2, 300, 400});
    schedule.SetWeekIndex(2);
    schedule.SetPerspective(1);
    schedule.SetSortOrder(1);
    schedule.SetFilterIDs({7, 3, 9});
    schedule.SetDayFilter(TWeekDays::FromBits(0x15));
    schedule.SetShiftFilter(2);
    schedule.SetTransposed(true);
    schedule.SetRotation(30);
    TKorvane_ImageElement image;
    QTemporaryDir dir;
    const QString path = dir.filePath("p.png");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SmallPngBytes());
    }
    image.LoadFromFile(path);
    image.SetFitMode(rifStretch);
    // The format version is set to 5 for this scope. Each copy must leave it at 5.
    const TFileFormatVersionScope oldFile(5);
    for (const TKorvane_GraphicItem* e :
         std::initializer_list<const TKorvane_GraphicItem*>{&schedule, &image}) {
        std::unique_ptr<TKorvane_GraphicItem> copy = CopyElement(e);
        ASSERT_NE(copy, nullptr);
        // The copy is a distinct object of the same kind, with a byte-identical stream.
        EXPECT_NE(copy.get(), e);
        EXPECT_EQ(copy->ItemType(), e->ItemType());
        EXPECT_EQ(Stream(*copy), Stream(*e));
        EXPECT_EQ(FileFormatVersion(), 5) << "restored after the copy";
    }
    auto copy = CopyElement(&schedule);
    const auto& s = static_cast<const TKorvane_ScheduleEmbed&>(*copy);
    // The fields are also read back directly: the order of the filter ids is kept as it was set,
    // not sorted.
    EXPECT_EQ(s.FilterIDs(), (std::vector<std::int32_t>{7, 3, 9}));
    EXPECT_EQ(s.DayFilter().Bits, 0x15);
    EXPECT_EQ(s.ShiftFilter(), 2);
    EXPECT_TRUE(s.Transposed());
    // A null pointer gives null. A print layout is not a copyable element and also gives null.
    EXPECT_EQ(CopyElement(nullptr), nullptr);
    TKorvane_PrintLayout layout;
    EXPECT_EQ(CopyElement(&layout), nullptr);
}

TEST_F(DesignerEditing, CtrlCCopiesTheElementFromTheCanvasAndTheTextFromTheMemo) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "Memo text");
    OpenActive();
    // A left click on the element selects it and gives the canvas the focus. Ctrl+C then copies
    // the element into the designer's clipboard.
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Screen(TPoint{200, 120}));
    ASSERT_TRUE(Canvas().hasFocus());
    Key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_NE(fForm->ClipboardItem(), nullptr);
    EXPECT_EQ(Stream(*fForm->ClipboardItem()), Stream(text));

    text.SetText("Second");
    // The element's new text is loaded into the memo. The memo then holds "Second" while the
    // designer's clipboard still holds the element with "Memo text".
    fForm->LoadPropValues();
    auto& memo = Child<QPlainTextEdit>("fMemoText");
    memo.setFocus();
    memo.selectAll();
    // With the memo focused, Ctrl+C copies the memo's selected text to the system clipboard and
    // leaves the designer's clipboard as it was.
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Second");
    EXPECT_EQ(static_cast<const TKorvane_TextElement*>(fForm->ClipboardItem())->Text(),
              "Memo text")
        << "the designer's clipboard is left as it was";
    EXPECT_EQ(Page(0).Items().size(), 1u);
    // The system clipboard is cleared so later tests do not find this text there.
    QGuiApplication::clipboard()->clear();
}

// While a text-entry control has the focus, the clipboard keys are its own.
TEST_F(DesignerEditing, ClipboardKeysInTextFieldsActOnTheirTextOnly) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "Memo text");
    OpenActive();
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Screen(TPoint{200, 120}));
    auto& memo = Child<QPlainTextEdit>("fMemoText");
    memo.setFocus();
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(0);
    // The selection covers characters 0 to 5 of "Memo text", that is "Memo ". Ctrl+X removes it
    // from the element's text, leaving "text".
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    Key(Qt::Key_X, Qt::ControlModifier);
    ASSERT_EQ(Page(0).Items().size(), 1u) << "Ctrl+X in the memo keeps the element";
    EXPECT_EQ(fForm->Selected(), &text);
    EXPECT_EQ(text.Text(), "text");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Memo ");
    memo.moveCursor(QTextCursor::End);
    // At the end of "text" the paste gives "textMemo ". The system clipboard is pasted, not an
    // element.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text.Text(), "textMemo ");
    // Ctrl+D and Ctrl+C in the memo act on its text only. No element is duplicated, and nothing
    // reaches the designer's clipboard.
    for (int key : {Qt::Key_D, Qt::Key_A, Qt::Key_C}) Key(key, Qt::ControlModifier);
    EXPECT_EQ(Page(0).Items().size(), 1u) << "Ctrl+D in the memo duplicates nothing";
    EXPECT_EQ(fForm->ClipboardItem(), nullptr);

    // A number box takes a pasted number.
    QGuiApplication::clipboard()->setText("250");
    auto& width = Child<QSpinBox>("fSpinW");
    width.setFocus();
    // Selecting all before the paste makes "250" replace the old width rather than join it. The
    // element's width changes with the box.
    width.selectAll();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(width.value(), 250);
    EXPECT_EQ(text.Bounds().Width(), 250);

    // The rename editor over a tab takes a pasted name.
    QGuiApplication::clipboard()->setText("Weekly");
    // Ctrl+A and Ctrl+V go to the tab's rename editor and replace the page name. Return commits
    // it. The unchanged element count shows the paste did not reach the canvas.
    fForm->StartTabRename(0);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    EXPECT_EQ(Page(0).Name(), "Weekly");
    EXPECT_EQ(Page(0).Items().size(), 1u);
    QGuiApplication::clipboard()->clear();
}

TEST_F(DesignerEditing, DeleteInATextEntryEditsItAndOnTheCanvasRemovesTheElement) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "Xabc");
    OpenActive();
    QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, Screen(TPoint{200, 120}));
    auto& memo = Child<QPlainTextEdit>("fMemoText");
    memo.setFocus();
    // With the cursor at the start, Delete removes the leading "X" from the element's text.
    memo.moveCursor(QTextCursor::Start);
    Key(Qt::Key_Delete);
    EXPECT_EQ(text.Text(), "abc");
    ASSERT_EQ(Page(0).Items().size(), 1u);
    Child("fSpinW").setFocus();
    // In the number box, Delete stays the box's own key and removes no element.
    Key(Qt::Key_Delete);
    EXPECT_EQ(Page(0).Items().size(), 1u) << "a number box keeps its Delete";

    Canvas().setFocus();
    // With the canvas focused, Delete removes the selected element and clears the selection.
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Page(0).Items().empty());
    EXPECT_EQ(fForm->Selected(), nullptr);
}

TEST_F(DesignerEditing, EscapeLeavesAnAddToolAndIsIgnoredByTheSelectTool) {
    auto& text = AddText(TRect{100, 100, 400, 140});
    OpenActive();
    fForm->SelectItem(&text);
    Canvas().setFocus();
    // Escape goes back from each add tool to the select tool.
    for (TToolKind tool : {tkAddText, tkAddImage, tkAddSchedule}) {
        fForm->SetTool(tool);
        Key(Qt::Key_Escape);
        EXPECT_EQ(fForm->ActiveTool(), tkSelect) << int(tool);
    }
    // With the select tool active, Escape keeps both the selection and the window open.
    Key(Qt::Key_Escape);
    EXPECT_EQ(fForm->ActiveTool(), tkSelect);
    EXPECT_EQ(fForm->Selected(), &text);
    EXPECT_TRUE(fForm->isVisible()) << "the designer does not close on Escape";
}

TEST_F(DesignerEditing, KeysGoToTheOpenEditorAlone) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "Keep");
    OpenActive();
    DoubleClick(TPoint{200, 120});
    // The cursor moves to the end without selecting, so the keys that follow edit rather than
    // replace the text. Backspace removes the final "p", and Delete at the end removes nothing.
    Editor().end(false);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Delete);
    // Return commits "Kee". The single element on the page shows that neither Delete nor Ctrl+V
    // reached the canvas.
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_Return);
    EXPECT_EQ(text.Text(), "Kee");
    EXPECT_EQ(Page(0).Items().size(), 1u);
}

TEST_F(DesignerEditing, ContextMenuFollowsTheSelectionAndTheClipboard) {
    auto& text = AddText(TRect{100, 100, 400, 140});
    OpenActive();
    auto images = std::make_unique<TImageList>(16, 16);
    // Seven solid squares. The seventh, gray, is the one the test expects in the send-to-back
    // icon.
    const QColor colours[] = {Qt::red,     Qt::green,  Qt::blue, Qt::cyan,
                              Qt::magenta, Qt::yellow, Qt::gray};
    for (const QColor& c : colours) {
        QImage square(16, 16, QImage::Format_ARGB32_Premultiplied);
        square.fill(c);
        images->Add(square);
    }
    fForm->SetContextImages(std::move(images));
    const char* const selectionItems[] = {"fMnuCopy",   "fMnuCut",     "fMnuDuplicate",
                                          "fMnuDelete", "fMnuToFront", "fMnuToBack"};
    // The enabled states are set each time the menu pops up. With no selection, every selection
    // item is disabled, and paste is disabled while the designer's clipboard is empty.
    fForm->ContextMenuPopup(QPoint(5, 5));
    for (const char* name : selectionItems) EXPECT_FALSE(Item(name).isEnabled()) << name;
    EXPECT_FALSE(Item("fMnuPaste").isEnabled());

    fForm->SelectItem(&text);
    fForm->ContextMenuPopup(QPoint(5, 5));
    for (const char* name : selectionItems) EXPECT_TRUE(Item(name).isEnabled()) << name;
    EXPECT_FALSE(Item("fMnuPaste").isEnabled());
    // After a copy from the menu, the next popup enables paste.
    Item("fMnuCopy").trigger();
    fForm->ContextMenuPopup(QPoint(5, 5));
    EXPECT_TRUE(Item("fMnuPaste").isEnabled());

    EXPECT_EQ(Item("fMnuCopy").text(), "Copy\tCtrl+C");
    EXPECT_EQ(Item("fMnuDelete").text(), "Delete\tDel");
    EXPECT_EQ(Item("fMnuToBack").text(), "Send to back");
    // The shortcut appears in the text after a tab, but the action has no QAction shortcut. The
    // key is handled by the window alone, so it never acts twice.
    EXPECT_TRUE(Item("fMnuCopy").shortcut().isEmpty()) << "the keys act once, through the window";
    EXPECT_EQ(Item("fMnuToBack").icon().pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::gray));

    QMenu& menu = *fForm->ContextMenu();
    menu.popup(Canvas().mapToGlobal(QPoint(300, 300)));
    // Events are processed so the popped-up menu is laid out before it is grabbed.
    QCoreApplication::processEvents();
    menu.grab().save(OutputPath("designer_context_menu.png"));
    menu.hide();
}

TEST_F(DesignerEditing, ARightPressSelectsWhatItHitsBeforeTheMenuActs) {
    auto& text = AddText(TRect{100, 100, 400, 140}, "A");
    auto& other = AddText(TRect{100, 300, 400, 340}, "B");
    OpenActive();
    fForm->SelectItem(&text);
    // Point (200, 320) lies in "B" (100..400, 300..340). The press moves the selection there
    // before the menu opens, so Delete acts on "B", not on the earlier selection.
    RightClick(TPoint{200, 320});
    EXPECT_TRUE(fForm->ContextMenu()->isVisible());
    EXPECT_EQ(fForm->Selected(), &other);
    EXPECT_EQ(fForm->LastContextPagePoint(), (TPoint{200, 320}));
    EXPECT_TRUE(Item("fMnuDelete").isEnabled());
    Choose("fMnuDelete");
    ASSERT_EQ(Page(0).Items().size(), 1u);
    EXPECT_EQ(Page(0).Items()[0].get(), &text) << "the element the press hit is deleted";

    // On the empty page the selection goes; only what needs no element is offered.
    fForm->SelectItem(&text);
    // The page is empty at (600, 700). The press clears the selection, leaving only the items that
    // need no element enabled.
    RightClick(TPoint{600, 700});
    EXPECT_EQ(fForm->Selected(), nullptr);
    for (const char* name : {"fMnuCopy", "fMnuCut", "fMnuDuplicate", "fMnuDelete", "fMnuToFront",
                             "fMnuToBack"})
        EXPECT_FALSE(Item(name).isEnabled()) << name;
    fForm->ContextMenu()->hide();

    // A right press on the selection's handle keeps the selection.
    fForm->SelectItem(&text);
    // (100, 100) is the top-left corner of the selected text, a handle of its frame, so the
    // selection stays.
    RightClick(TPoint{100, 100});
    EXPECT_EQ(fForm->Selected(), &text);
    fForm->ContextMenu()->hide();
}

// The selection's body is no handle: an element lying on it is what a right press hits.
TEST_F(DesignerEditing, ARightPressOnAnElementLyingOnTheSelectionActsOnThatElement) {
    // The text lies wholly inside the selected shape. Point (350, 230) is inside the text
    // (200..500, 200..260), so the press selects the text.
    auto& shape = Add<TKorvane_ShapeElement>(TRect{50, 50, 700, 700});
    auto& text = AddText(TRect{200, 200, 500, 260}, "On top");
    OpenActive();
    fForm->SelectItem(&shape);
    RightClick(TPoint{350, 230});
    EXPECT_EQ(fForm->Selected(), &text);
    Choose("fMnuDelete");
    ASSERT_EQ(Page(0).Items().size(), 1u);
    EXPECT_EQ(Page(0).Items()[0].get(), &shape) << "only the element under the pointer goes";

    // The shape's corner handle and its rotation knob keep it selected.
    fForm->SelectItem(&shape);
    // (700, 700) is the shape's bottom-right corner handle, so the shape stays selected.
    RightClick(TPoint{700, 700});
    EXPECT_EQ(fForm->Selected(), &shape);
    fForm->ContextMenu()->hide();
    // The frame points are in canvas pixels for the current view, so they are used as press points
    // without going through Screen().
    const TSelectionPoints points = SelectionFramePoints(shape, fForm->View());
    const QPoint knob(points.Rotate.X, points.Rotate.Y);
    QTest::mousePress(&Canvas(), Qt::RightButton, {}, knob);
    QTest::mouseRelease(&Canvas(), Qt::RightButton, {}, knob);
    EXPECT_EQ(fForm->Selected(), &shape);
}

// A right press selects exactly what a left press at the same point would: on a
// handle of the selection, its centre among them, the selection stays even where
// another element lies on top; anywhere else the topmost element there, or none.
TEST_F(DesignerEditing, ARightPressSelectsWhatALeftPressAtThePointWould) {
    auto& shape = Add<TKorvane_ShapeElement>(TRect{100, 100, 500, 400});
    // The text covers the shape's centre at (300, 250), so the centre handle lies over another
    // element.
    auto& text = AddText(TRect{250, 230, 350, 270}, "Over the centre");
    OpenActive();
    const TSelectionPoints points = SelectionFramePoints(shape, fForm->View());
    // Frame points are already canvas pixels. Only page points go through Screen().
    const auto at = [](TPoint p) { return QPoint(p.X, p.Y); };
    struct TCase {
        const char* Name;
        QPoint At;
        TKorvane_GraphicItem* Selected;
    };
    const TCase cases[] = {
        {"the centre handle, over the element on top", at(points.Handles[kHandleCentre]), &shape},
        {"a corner handle", at(points.Handles[0]), &shape},
        {"the rotation knob", at(points.Rotate), &shape},
        {"the element on top, off the handles", Screen(TPoint{335, 262}), &text},
        {"the selection's body", Screen(TPoint{150, 350}), &shape},
        {"the empty page", Screen(TPoint{600, 700}), nullptr},
    };
    for (const TCase& c : cases) {
        // Each case starts from the shape selected. A left click is tried first and then a right
        // press, and both must give the same selection.
        fForm->SelectItem(&shape);
        QTest::mouseClick(&Canvas(), Qt::LeftButton, {}, c.At);
        EXPECT_EQ(fForm->Selected(), c.Selected) << c.Name << ", left";
        fForm->SelectItem(&shape);
        QTest::mousePress(&Canvas(), Qt::RightButton, {}, c.At);
        QTest::mouseRelease(&Canvas(), Qt::RightButton, {}, c.At);
        EXPECT_EQ(fForm->Selected(), c.Selected) << c.Name << ", right";
    }
    // None of these clicks may move or turn the shape, not even the one on the rotation knob.
    EXPECT_EQ(shape.Bounds(), (TRect{100, 100, 500, 400})) << "a click moves nothing";
    EXPECT_EQ(shape.Rotation(), 0);
}

TEST_F(DesignerEditing, AnElementAtThe32BitLimitsIsShownAndDuplicatedWithinThem) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // The box spans almost the whole 32-bit range, so the width and height far exceed what the
    // panel's boxes can hold.
    auto& text = AddText(TRect{kMin, kMin, kMax - 5, kMax - 5});
    OpenActive();
    fForm->SelectItem(&text);
    // The boxes show clamped values: 9999 for the width and 400 for the font size.
    EXPECT_EQ(Child<QSpinBox>("fSpinW").value(), 9999);
    EXPECT_EQ(Child<QSpinBox>("fSpinFontSize").value(), 400);
    fForm->DuplicateSelected();
    ASSERT_EQ(Page(0).Items().size(), 2u);
    // Duplicating adds 15 to each edge. The left and top become kMin + 15. The right and bottom
    // would be (kMax − 5) + 15, which is 10 past kMax, so they stop at kMax.
    EXPECT_EQ(Page(0).Items()[1]->Bounds(), (TRect{kMin + 15, kMin + 15, kMax, kMax}));
    fForm->BeginInplaceEdit(&text);  // far off the canvas, but large: opens
    // Cancelling shows the element again, as Escape does.
    fForm->CancelInplaceEdit();
    EXPECT_TRUE(text.Visible());
}

}  // namespace
}  // namespace korvane
