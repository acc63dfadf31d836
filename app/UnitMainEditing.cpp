// Editing lesson cards with the mouse on the pages' paint boxes: selecting, dragging
// a card onto a free cell or another card with live feedback, dropping it, the lock
// item of the card pop-up menu, and undo and redo of these edits. What is allowed and
// what a drop executes is decided in UnitCardEditing; this file keeps the drag state
// and shows the decisions.
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QToolTip>
#include <algorithm>

#include "app/UnitCardEditing.h"
#include "app/UnitMain.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"
#include "platform/widgets/PaintBox.h"
#include "platform/widgets/ScreenCursors.h"

namespace korvane {

namespace {

constexpr int crDrag = 12;
constexpr int kRowUndo = 166;
constexpr int kRowRedo = 167;

// The sheet a paint box shows while the project has a result; nil otherwise.
TKorvane_GridSheet* EditableSheetOf(const TPaintBox& box) {
    TKorvane_Project* project = CurrentProject();
    if (!project || !project->Result() || box.Tag < 0 ||
        static_cast<std::size_t>(box.Tag) >= project->GridSheets().size())
        return nullptr;
    return project->GridSheets()[static_cast<std::size_t>(box.Tag)].get();
}

TPoint ToTPoint(QPoint p) {
    return TPoint{p.x(), p.y()};
}

QPoint EventPoint(const QMouseEvent& event) {
    return event.position().toPoint();
}

bool ShiftHeld(const QMouseEvent& event) {
    return event.modifiers().testFlag(Qt::ShiftModifier);
}

}  // namespace

void TFormMain::WireSheetMouse(TPaintBox& paintBox) {
    paintBox.OnMouseDown = [this](TPaintBox& s, QMouseEvent& e) { SheetMouseDown(s, e); };
    paintBox.OnMouseMove = [this](TPaintBox& s, QMouseEvent& e) { SheetMouseMove(s, e); };
    paintBox.OnMouseUp = [this](TPaintBox& s, QMouseEvent& e) { SheetMouseUp(s, e); };
    // Qt delivers a quick second press as a double click: on a sheet it is a press.
    paintBox.OnDblClick = [this](TPaintBox& s, QMouseEvent& e) { SheetMouseDown(s, e); };
    paintBox.OnMouseLeave = [this](TPaintBox& s) { SheetMouseLeave(s); };
}

// ---- the mouse on a sheet ----

void TFormMain::SheetMouseDown(TPaintBox& sender, QMouseEvent& event) {
    if (fDragStarted) CancelCardDrag();
    TKorvane_GridSheet* sheet = EditableSheetOf(sender);
    if (!sheet) return;
    TKorvane_Project& project = *CurrentProject();
    const QPoint pt = EventPoint(event);
    TKorvane_AtomCard* card = sheet->CardAt(ToTPoint(pt));
    const Qt::MouseButton button = event.button();
    if (!card) {
        if (button == Qt::LeftButton && ClearCardSelection(project))
            InvalidatePaintBoxes(PageControl);
        return;
    }
    if (button == Qt::LeftButton && event.modifiers().testFlag(Qt::ControlModifier)) {
        card->SetSelected(!card->Selected());
        sender.update();
        return;
    }
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    // A selected card keeps the whole selection.
    if (!card->Selected()) {
        ClearCardSelection(project);
        card->SetSelected(true);
        InvalidatePaintBoxes(PageControl);
    }
    if (button == Qt::RightButton) {
        fPopupTargetCard = card;
        fPopupTargetPb = &sender;
        fCardPopup->popup(event.globalPosition().toPoint());
        return;
    }
    if (!card->Locked()) BeginCardDrag(sender, *sheet, *card, pt);
}

void TFormMain::SheetMouseMove(TPaintBox& sender, QMouseEvent& event) {
    // The release went elsewhere (a pop-up menu took it, say): the card goes back.
    if (fDragArmed && !event.buttons().testFlag(Qt::LeftButton)) CancelCardDrag();
    TKorvane_GridSheet* sheet = EditableSheetOf(sender);
    if (!sheet) return;
    const QPoint pt = EventPoint(event);
    if (fDragArmed && !fDragStarted && DragHasStarted(fDragStartPt, pt)) {
        fDragStarted = true;
        fDragPreviousCursor = SetScreenCursor(crDrag);
        fDragCursorSet = true;
    }
    if (fDragStarted) {
        UpdateDragFeedback(pt, ShiftHeld(event));
        return;
    }
    TKorvane_AtomCard* hovered = sheet->CardAt(ToTPoint(pt));
    if (SetHoverCard(*sheet, hovered)) sender.update();
    const QString hint = hovered && CurrentProject() ? CardHint(*CurrentProject(), *hovered) : QString();
    if (hint != sender.toolTip()) {
        // The shown tip goes, so that the new one comes after the hint pause.
        QToolTip::hideText();
        sender.setToolTip(hint);
    }
}

void TFormMain::SheetMouseLeave(TPaintBox& sender) {
    TKorvane_GridSheet* sheet = EditableSheetOf(sender);
    if (!sheet) return;
    if (SetHoverCard(*sheet, nullptr)) sender.update();
    if (!fDragArmed) fDragHint->hide();
}

void TFormMain::SheetMouseUp(TPaintBox&, QMouseEvent& event) {
    // An armed drag always ends here, also when its sheet has gone meanwhile: the drop
    // finds nothing to execute then.
    if (event.button() != Qt::LeftButton || !fDragArmed) return;
    if (fDragStarted)
        DropCard(EventPoint(event), ShiftHeld(event));
    else
        CancelCardDrag();
}

// ---- the drag ----

void TFormMain::BeginCardDrag(TPaintBox& paintBox, TKorvane_GridSheet& sheet,
                              TKorvane_AtomCard& card, QPoint pt) {
    fDragArmed = true;
    fDragStarted = false;
    fDragSheet = &sheet;
    fDragSrcCard = &card;
    fDragSrcSlot = card.Slot();
    fDragSrcEntityID = DragSourceEntityID(sheet, card);
    fDragStartPt = pt;
    fDragPaintBox = &paintBox;
}

bool TFormMain::DragPointsIntoProject() const {
    const TKorvane_Project* project = CurrentProject();
    if (!project || !fDragSheet || !IsProjectCard(*project, fDragSrcCard)) return false;
    return std::ranges::any_of(project->GridSheets(),
                               [&](const auto& sheet) { return sheet.get() == fDragSheet; });
}

void TFormMain::UpdateDragFeedback(QPoint pt, bool forced) {
    TKorvane_Project* project = CurrentProject();
    if (!DragPointsIntoProject()) return;
    const TCardDragTarget target = EvaluateCardDrag(
        *project, {fDragSheet, fDragSrcCard->AtomID(), fDragSrcSlot, fDragSrcEntityID},
        ToTPoint(pt), forced);
    // Set alone keeps a swap frame of an earlier target: the frames go first.
    fDragSheet->ClearDragHighlight();
    if (target.HasCell)
        fDragSheet->SetDragHighlight(target.Target, target.Color, target.ShowSwap, target.Swap);
    const QString hint = DragHintText(target);
    if (hint.isEmpty() || !fDragPaintBox) {
        fDragHint->hide();
    } else {
        fDragHint->setText(hint);
        fDragHint->adjustSize();
        const QPoint mouse = mapFromGlobal(fDragPaintBox->mapToGlobal(pt));
        fDragHint->move(DragHintPosition(mouse, fDragHint->size(), size()));
        fDragHint->show();
        fDragHint->raise();
    }
    if (fDragPaintBox) fDragPaintBox->update();
}

void TFormMain::DropCard(QPoint pt, bool forced) {
    TKorvane_Project* project = CurrentProject();
    bool executed = false;
    const auto finish = qScopeGuard([&] {
        if (DragPointsIntoProject()) fDragSheet->ClearDragHighlight();
        if (fDragPaintBox) fDragPaintBox->update();
        if (executed) {
            UpdateCaption();
            RefreshStatsPanel();
            UpdateCommandStates();
            ShowOutcomeStatus();
        }
        CancelCardDrag();
    });
    if (!DragPointsIntoProject()) return;
    const TCardDragSource source{fDragSheet, fDragSrcCard->AtomID(), fDragSrcSlot,
                                 fDragSrcEntityID};
    std::unique_ptr<TKorvaneCommand> command =
        CardDropCommand(source, EvaluateCardDrag(*project, source, ToTPoint(pt), forced));
    // A refused drop shows nothing: the hint has told why.
    if (!command) return;
    executed = true;
    project->ExecuteCommand(std::move(command));
}

void TFormMain::CancelCardDrag() {
    if (DragPointsIntoProject()) fDragSheet->ClearDragHighlight();
    if (fDragPaintBox) fDragPaintBox->update();
    if (fDragHint) fDragHint->hide();
    fDragArmed = false;
    fDragStarted = false;
    fDragSheet = nullptr;
    fDragSrcCard = nullptr;
    fDragPaintBox = nullptr;
    if (fDragCursorSet) {
        fDragCursorSet = false;
        SetScreenCursor(fDragPreviousCursor);
    }
}

// ---- the card pop-up menu ----

void TFormMain::BuildCardPopup() {
    fCardPopup = new QMenu(this);
    fCardPopup->setObjectName(QStringLiteral("fCardPopup"));
    fMenuLock = fCardPopup->addAction(QString());
    fMenuLock->setObjectName(QStringLiteral("fMenuLock"));
    connect(fCardPopup, &QMenu::aboutToShow, this, [this] { CardPopupPopup(); });
    connect(fMenuLock, &QAction::triggered, this, [this] { MenuLockClick(); });
}

void TFormMain::CardPopupPopup() {
    const TKorvane_Project* project = CurrentProject();
    if (!project || !IsProjectCard(*project, fPopupTargetCard)) return;
    fMenuLock->setText(LockMenuCaption(fPopupTargetCard->Locked(), SelectedCardCount()));
}

void TFormMain::MenuLockClick() {
    TKorvane_Project* project = CurrentProject();
    // The menu is not modal: the pages may have been rebuilt since it opened.
    if (!project || !IsProjectCard(*project, fPopupTargetCard)) return;
    std::unique_ptr<TKorvaneCommand> command =
        LockCommand(*project, *fPopupTargetCard, SelectedCardCount());
    if (command) project->ExecuteCommand(std::move(command));
    UpdateCaption();
    if (fPopupTargetPb) fPopupTargetPb->update();
    RefreshStatsPanel();
    UpdateCommandStates();
    ShowOutcomeStatus();
}

// ---- undo and redo ----

void TFormMain::ActUndo() {
    CancelCardDrag();
    TKorvane_Project* project = CurrentProject();
    if (!project || !project->CanUndo()) return;
    const QString description = project->PeekUndoDescription(CurrentLanguage());
    if (!project->Undo()) return;
    InvalidatePaintBoxes(PageControl->currentWidget());
    UpdateCaption();
    RefreshStatsPanel();
    UpdateCommandStates();
    ShowOutcomeStatus(TextOf(kRowUndo) + QStringLiteral(": ") + description);
}

void TFormMain::ActRedo() {
    CancelCardDrag();
    TKorvane_Project* project = CurrentProject();
    if (!project || !project->CanRedo()) return;
    const QString description = project->PeekRedoDescription(CurrentLanguage());
    if (!project->Redo()) return;
    InvalidatePaintBoxes(PageControl->currentWidget());
    UpdateCaption();
    RefreshStatsPanel();
    UpdateCommandStates();
    ShowOutcomeStatus(TextOf(kRowRedo) + QStringLiteral(": ") + description);
}

}  // namespace korvane
