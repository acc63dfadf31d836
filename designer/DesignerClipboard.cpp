// Copies of page elements, and the TFormDesigner members built on them: in-place text
// editing, the designer's clipboard, its keys and the canvas's pop-up menu.

#include "designer/DesignerClipboard.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <algorithm>
#include <climits>
#include <functional>

#include "designer/UnitFormDesigner.h"
#include "document/KorvaneReport.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/ImageList.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/RunGuarded.h"

namespace korvane {

namespace {

// Every field a writer of this program writes is read back.
constexpr std::int32_t kCopyFileFormatVersion = 9999;

std::unique_ptr<TKorvane_GraphicItem> NewElementLike(const TKorvane_GraphicItem& e) {
    switch (e.ItemType()) {
        case gitText:
            return std::make_unique<TKorvane_TextElement>();
        case gitImage:
            return std::make_unique<TKorvane_ImageElement>();
        case gitShape:
            return std::make_unique<TKorvane_ShapeElement>();
        case gitScheduleEmbed:
            return std::make_unique<TKorvane_ScheduleEmbed>();
        default:
            return nullptr;
    }
}

}  // namespace

void CopyElementInto(const TKorvane_GraphicItem& from, TKorvane_GraphicItem& to) {
    const TFileFormatVersionScope version(kCopyFileFormatVersion);
    QByteArray bytes;
    TKorvaneValueWriter writer(bytes);
    from.WriteTo(writer);
    TKorvaneValueReader reader(bytes);
    to.ReadFrom(reader, true);
}

std::unique_ptr<TKorvane_GraphicItem> CopyElement(const TKorvane_GraphicItem* e) {
    if (e == nullptr) return nullptr;
    std::unique_ptr<TKorvane_GraphicItem> copy = NewElementLike(*e);
    if (copy) CopyElementInto(*e, *copy);
    return copy;
}

// ---------------------------------------------------------------------------------
// In-place editing

namespace {

constexpr int kMinInplaceSize = 8;
constexpr int kMinInplacePoints = 4;

}  // namespace

// Starts in-place editing only with the select tool and only for a text element under the point
// where the last mouse press landed; any other element, or empty page, leaves the double click
// without effect.
void TFormDesigner::CanvasDblClick() {
    if (fActiveTool != tkSelect) return;
    // The press point is kept in canvas coordinates, so it is turned into page coordinates before
    // the hit test.
    TKorvane_GraphicItem* e = ItemAt(ScreenToPage(fLastMouseDownPt));
    if (e == nullptr || e->ItemType() != gitText) return;
    // The press of the double click began a drag of the element; the editor ends it.
    fDragging = false;
    fDragHandle = kHandleNone;
    // Selecting first makes the property panel show this element, so the commit can reload it when
    // the edit ends.
    if (e != fSelected) SelectItem(e);
    BeginInplaceEdit(static_cast<TKorvane_TextElement*>(e));
}

// Places a line edit over the element's box on the canvas, sized and styled to look like the drawn
// text; CommitInplaceEdit or CancelInplaceEdit ends it.
void TFormDesigner::BeginInplaceEdit(TKorvane_TextElement* e) {
    if (e == nullptr) return;
    // Ends any edit already running, so only one element is hidden under the editor at a time.
    CommitInplaceEdit();
    // The view's client size must be current, because the box is mapped from the centre of the
    // client area.
    SyncViewSize();
    const TRect& b = e->Bounds();
    const auto round = [](double v) { return RoundHalfEven(v); };
    // A page point maps to half the client size plus its distance from the view origin times the
    // zoom; with ClientWidth 800, OriginX 100, Zoom 2 and Left 150 the editor's left edge is 400 +
    // 100 = 500.
    const int left = round(fView.ClientWidth * 0.5 + (b.Left - fView.OriginX) * fView.Zoom);
    const int top = round(fView.ClientHeight * 0.5 + (b.Top - fView.OriginY) * fView.Zoom);
    // The difference is taken in double so that Right minus Left cannot overflow int before it is
    // scaled.
    const int width = round((static_cast<double>(b.Right) - b.Left) * fView.Zoom);
    const int height = round((static_cast<double>(b.Bottom) - b.Top) * fView.Zoom);
    // A box smaller than 8 pixels either way on screen gets no editor; this return comes before
    // any state is set, so the element stays visible and unedited.
    if (width < kMinInplaceSize || height < kMinInplaceSize) return;

    // From here the element is hidden so the canvas does not draw its text under the editor;
    // commit and cancel both make it visible again.
    fInplaceEditing = e;
    e->SetVisible(false);
    fCanvas->update();

    fInplaceEdit->setGeometry(left, top, width, height);
    // The first font size is 65 percent of the box height, but never below 4; a box 40 pixels high
    // starts at 26.
    TCanvasFont font{e->FontName(), std::max(kMinInplacePoints, round(height * 0.65)),
                     e->FontStyle(), e->FontColor()};
    // The size then shrinks one step at a time until the font's line height fits in 95 percent of
    // the box, 38 for a box of 40, or until the minimum of 4 is reached.
    while (QFontMetrics(MakeQFont(font)).height() > round(height * 0.95) &&
           font.Size > kMinInplacePoints)
        --font.Size;
    fInplaceEdit->setFont(MakeQFont(font));
    QPalette colours = fInplaceEdit->palette();
    colours.setColor(QPalette::Text, ToQColor(e->FontColor()));
    fInplaceEdit->setPalette(colours);
    // Centre and right alignment carry over; any other alignment is shown left, and the text is
    // always centred vertically.
    switch (e->HAlignment()) {
        case rhaCenter:
            fInplaceEdit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            break;
        case rhaRight:
            fInplaceEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            break;
        default:
            fInplaceEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            break;
    }
    // Line breaks stay in the text as they are, so a commit writes back what was there.
    fInplaceEdit->setText(e->Text());
    fInplaceEdit->show();
    fInplaceEdit->raise();
    fInplaceEdit->setFocus();
    // All the text starts selected, so typing replaces it at once.
    fInplaceEdit->selectAll();
}

namespace {

// Sets the flag for the lifetime of the scope, also when a step raises.
class TFlagScope {
  public:
    // Holds a reference to the flag, so the flag must outlive the scope object.
    explicit TFlagScope(bool& flag) : fFlag(flag) { fFlag = true; }
    ~TFlagScope() { fFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

  private:
    bool& fFlag;
};

}  // namespace

// Writes the editor's text into the element and closes the editor; it returns at once when no edit
// runs.
void TFormDesigner::CommitInplaceEdit() {
    // The closing flag blocks re-entry while the steps below run, for instance from a focus-out
    // that the hidden editor raises, which would otherwise commit the same element again.
    if (fInplaceEditing == nullptr || fInplaceClosing) return;
    const TFlagScope closing(fInplaceClosing);
    TKorvane_TextElement* e = fInplaceEditing;
    // The text is written before the element is shown again, so the first repaint already draws
    // the new text.
    e->SetText(fInplaceEdit->text());
    e->SetVisible(true);
    fInplaceEditing = nullptr;
    fInplaceEdit->hide();
    // Every commit counts as a change, also when the text came back unaltered.
    fAnyChange = true;
    fCanvas->update();
    // Reloading the panel puts the committed text into the memo when the edited element is still
    // the selected one.
    if (e == fSelected) LoadPropValues();
}

// Ends the edit without writing the editor's text: the element keeps its old text and is only made
// visible again.
void TFormDesigner::CancelInplaceEdit() {
    if (fInplaceEditing == nullptr || fInplaceClosing) return;
    const TFlagScope closing(fInplaceClosing);
    fInplaceEditing->SetVisible(true);
    fInplaceEditing = nullptr;
    fInplaceEdit->hide();
    fCanvas->update();
}

// Filter for the in-place editor: Return and Enter commit, Escape cancels, and losing focus
// commits.
bool TFormDesigner::InplaceEditFilter(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([&] { CommitInplaceEdit(); });
            // Returning true keeps Return, Enter and Escape from reaching the line edit itself.
            return true;
        }
        if (key == Qt::Key_Escape) {
            RunGuarded([&] { CancelInplaceEdit(); });
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && fInplaceEdit->isVisible()) {
        RunGuarded([&] { CommitInplaceEdit(); });
    }
    // Focus-out and every other key go on to the line edit as usual.
    return false;
}

// ---------------------------------------------------------------------------------
// Clipboard

void TFormDesigner::CopySelected() {
    // A running in-place edit is committed first, so the copy carries the edited text.
    CommitInplaceEdit();
    if (fSelected == nullptr) return;
    // A copy that raises leaves the clipboard as it was.
    std::unique_ptr<TKorvane_GraphicItem> copy = CopyElement(fSelected);
    // An element of a class that CopyElement does not copy yields null and the clipboard keeps its
    // earlier element.
    if (copy) fClipboardItem = std::move(copy);
}

void TFormDesigner::CutSelected() {
    CommitInplaceEdit();
    if (fSelected == nullptr) return;
    // CopySelected commits and checks the selection again, so these two steps leave the same state
    // as a copy followed by a delete.
    CopySelected();
    DeleteSelected();
}

// Without a layout the element is dropped here and freed with the pointer.
void TFormDesigner::AppendPasted(std::unique_ptr<TKorvane_GraphicItem> e) {
    if (fLayout == nullptr) return;
    // The raw pointer is taken before the move, because the unique pointer is empty afterwards;
    // the layout owns the element from then on.
    TKorvane_GraphicItem* added = e.get();
    fLayout->Items().push_back(std::move(e));
    // The new element becomes the selection, so the panel shows it and a further duplicate copies
    // it.
    SelectItem(added);
    fAnyChange = true;
    fCanvas->update();
}

// Every paste copies the clipboard element afresh, so the same clipboard content can be pasted any
// number of times as separate elements.
void TFormDesigner::PasteElement() {
    CommitInplaceEdit();
    if (fClipboardItem == nullptr || fLayout == nullptr) return;
    std::unique_ptr<TKorvane_GraphicItem> e = CopyElement(fClipboardItem.get());
    if (e == nullptr) return;
    const TRect& b = fClipboardItem->Bounds();
    // When the context-menu point set by ContextMenuPopup differs from a default TPoint, the copy
    // moves so that its top-left lands there; with bounds Left 100, Top 40 and the point at (300,
    // 200) the offset is (200, 160).
    if (fLastContextPgPt != TPoint{}) {
        // The differences are taken in 64 bits so that subtracting one int32 from another cannot
        // overflow.
        e->SetBounds(b.Offset(static_cast<std::int64_t>(fLastContextPgPt.X) - b.Left,
                              static_cast<std::int64_t>(fLastContextPgPt.Y) - b.Top));
    } else {
        // Otherwise the copy sits 15 units right of and below the clipboard element's place.
        e->SetBounds(b.Offset(15, 15));
    }
    AppendPasted(std::move(e));
}

void TFormDesigner::DuplicateSelected() {
    CommitInplaceEdit();
    if (fSelected == nullptr || fLayout == nullptr) return;
    std::unique_ptr<TKorvane_GraphicItem> e = CopyElement(fSelected);
    if (e == nullptr) return;
    // The duplicate sits 15 units right of and below its original, so it does not hide it.
    e->SetBounds(e->Bounds().Offset(15, 15));
    AppendPasted(std::move(e));
}

// ---------------------------------------------------------------------------------
// Keys

namespace {

// A control that edits text of its own: Delete there removes characters, not the
// element.
bool IsTextEntry(const QWidget* w) {
    // A read-only line edit does not count, so Delete there still removes the selected element.
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->isReadOnly();
    return qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

// A control with text of its own to select, cut, copy and paste (also a read-only
// one, whose text can still be copied): the clipboard keys are its own there.
bool HoldsText(const QWidget* w) {
    // Unlike IsTextEntry, a read-only line edit counts here, so Ctrl+C in it copies its text and
    // not the element.
    return qobject_cast<const QLineEdit*>(w) != nullptr ||
           qobject_cast<const QPlainTextEdit*>(w) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

}  // namespace

// Acts on the designer's own keys and returns true when the key was used, which tells KeyFilter to
// keep it from the focused control.
bool TFormDesigner::DesignerKeyDown(const QKeyEvent& event) {
    const bool editing = fInplaceEditing != nullptr;
    const Qt::KeyboardModifiers mods = event.modifiers();
    // Clipboard keys need Ctrl without Alt, no in-place edit and no focus in a control that holds
    // text; Ctrl+Alt combinations are left alone.
    if (!editing && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) &&
        !HoldsText(QApplication::focusWidget())) {
        // Each of these returns true even when the command has nothing to act on, such as Ctrl+C
        // with no selection.
        switch (event.key()) {
            case Qt::Key_C:
                CopySelected();
                return true;
            case Qt::Key_D:
                DuplicateSelected();
                return true;
            case Qt::Key_V:
                PasteElement();
                return true;
            case Qt::Key_X:
                CutSelected();
                return true;
            default:
                break;
        }
    }
    // Delete removes the selection unless the in-place editor is open or an editable text control
    // has focus.
    if (event.key() == Qt::Key_Delete && fSelected != nullptr && !editing &&
        !IsTextEntry(QApplication::focusWidget())) {
        DeleteSelected();
        return true;
    }
    // Escape during one of the add tools goes back to the select tool, except while focus is in
    // the in-place editor or the tab editor, which need Escape for themselves.
    if (event.key() == Qt::Key_Escape &&
        (fActiveTool == tkAddText || fActiveTool == tkAddImage || fActiveTool == tkAddSchedule) &&
        QApplication::focusWidget() != fInplaceEdit && QApplication::focusWidget() != fTabEdit) {
        SetTool(tkSelect);
        return true;
    }
    return false;
}

namespace {

// Watches every event of the application on the designer's behalf, so that the
// window's keys are seen before the focused control gets them.
class TKeyHook : public QObject {
  public:
    // The owner parents the hook, so the hook is deleted with it and the application filter goes
    // with it.
    TKeyHook(QObject* owner, std::function<bool(QObject*, QEvent*)> filter)
        : QObject(owner), fFilter(std::move(filter)) {
        // The hook watches events of the whole application, not just of the owner.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override { return fFilter(watched, event); }

  private:
    std::function<bool(QObject*, QEvent*)> fFilter;
};

}  // namespace

void TFormDesigner::InstallKeyHook() {
    fKeyHook = new TKeyHook(this, [this](QObject* watched, QEvent* event) {
        // The destroying check keeps a key arriving while the designer is torn down from reaching
        // its members.
        return !fDestroying && KeyFilter(watched, event);
    });
}

// Sends each key press in the designer's window to DesignerKeyDown once, before the control it is
// meant for handles it.
bool TFormDesigner::KeyFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // Key presses aimed at widgets of other windows pass untouched.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Each key once: at the control it is sent to, not again on its way up the parents.
    if (widget == nullptr || widget->window() != this) return false;
    QWidget* focus = QApplication::focusWidget();
    // With nothing focused, only the copy delivered to the window itself is taken.
    if (focus != nullptr ? widget != focus : widget != this) return false;
    bool consumed = false;
    // A raise inside the key handling is caught here, so it never leaves the event filter; the key
    // then counts as not used.
    RunGuarded([&] { consumed = DesignerKeyDown(*static_cast<QKeyEvent*>(event)); });
    return consumed;
}

// ---------------------------------------------------------------------------------
// Context menu

namespace {

// Rows passed to TextOf for the menu captions.
constexpr int kRowDelete = 34;
constexpr int kRowCopy = 254;
constexpr int kRowCut = 255;
constexpr int kRowPaste = 256;
constexpr int kRowDuplicate = 257;
constexpr int kRowToFront = 258;
constexpr int kRowToBack = 259;

}  // namespace

// Builds the canvas's pop-up menu: seven actions, a separator before the two ordering commands,
// and a custom context-menu request on the canvas that opens it.
void TFormDesigner::BuildContextMenu() {
    fContextMenu = new QMenu(this);
    fContextMenu->setObjectName(QStringLiteral("fContextMenu"));
    // Each action commits a running in-place edit before its command, so the command sees the
    // edited text.
    const auto item = [this](const char* name, void (TFormDesigner::*command)()) {
        QAction* action = fContextMenu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, command] {
            RunGuarded([&] {
                CommitInplaceEdit();
                (this->*command)();
            });
        });
        return action;
    };
    fMnuCopy = item("fMnuCopy", &TFormDesigner::CopySelected);
    fMnuCut = item("fMnuCut", &TFormDesigner::CutSelected);
    fMnuPaste = item("fMnuPaste", &TFormDesigner::PasteElement);
    fMnuDuplicate = item("fMnuDuplicate", &TFormDesigner::DuplicateSelected);
    fMnuDelete = item("fMnuDelete", &TFormDesigner::DeleteSelected);
    fContextMenu->addSeparator();
    fMnuToFront = item("fMnuToFront", &TFormDesigner::BringToFront);
    fMnuToBack = item("fMnuToBack", &TFormDesigner::SendToBack);
    // With the custom policy the canvas sends the click point instead of opening a menu of its
    // own.
    fCanvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fCanvas, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RunGuarded([&] {
            // The enabled states and the paste point are set before the menu shows.
            ContextMenuPopup(at);
            fContextMenu->popup(fCanvas->mapToGlobal(at));
        });
    });
    // Captions come last, because they set the text of the actions created above.
    ApplyContextCaptions();
}

void TFormDesigner::ApplyContextCaptions() {
    // The shortcut is shown after a tab rather than registered: the window's key
    // handling acts on it, once.
    const auto caption = [](int row, const char* keys) {
        // A row with no key text gets only its translated caption.
        QString text = TextOf(row);
        if (keys != nullptr) text += QLatin1Char('\t') + QLatin1String(keys);
        return text;
    };
    fMnuCopy->setText(caption(kRowCopy, "Ctrl+C"));
    fMnuCut->setText(caption(kRowCut, "Ctrl+X"));
    fMnuPaste->setText(caption(kRowPaste, "Ctrl+V"));
    fMnuDuplicate->setText(caption(kRowDuplicate, "Ctrl+D"));
    fMnuDelete->setText(caption(kRowDelete, "Del"));
    fMnuToFront->setText(caption(kRowToFront, nullptr));
    fMnuToBack->setText(caption(kRowToBack, nullptr));
}

// Takes ownership of the image list and gives icons to the actions in menu order: image 0 goes to
// Copy and image 6 to To Back.
void TFormDesigner::SetContextImages(std::unique_ptr<TImageList> images) {
    fContextImages = std::move(images);
    QAction* const order[] = {fMnuCopy,   fMnuCut,     fMnuPaste, fMnuDuplicate,
                              fMnuDelete, fMnuToFront, fMnuToBack};
    // A null list clears every icon.
    for (int i = 0; i < 7; ++i)
        order[i]->setIcon(fContextImages ? fContextImages->Icon(i) : QIcon());
}

// Enables the commands that need a selection only when there is one, and Paste only when the
// clipboard holds an element.
void TFormDesigner::ContextMenuPopup(QPoint canvasPos) {
    const bool selected = fSelected != nullptr;
    for (QAction* a : {fMnuCopy, fMnuCut, fMnuDuplicate, fMnuDelete, fMnuToFront, fMnuToBack})
        a->setEnabled(selected);
    fMnuPaste->setEnabled(fClipboardItem != nullptr);
    // The click point is stored in page coordinates for PasteElement, which places the pasted
    // element there.
    fLastContextPgPt = ScreenToPage(TPoint{canvasPos.x(), canvasPos.y()});
}

}  // namespace korvane
