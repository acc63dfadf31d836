/*
 * Turns a card drag on a grid sheet into one decision record, then into an undoable command.
 * EvaluateCardDrag maps the mouse point to a cell and slot and refuses other rows. It sends free
 * cells to DecideMove and occupied ones to DecideSwap. Each runs the full check from
 * UnitCardChecks, and only when that fails with Shift held, the forced check through DecideForced.
 * CardDropCommand reads just the Drop kind, slot and partner from the record, so a drop executes
 * what the record says. The remaining functions serve the hint, hover, selection and the lock
 * menu.
 */
#include "app/UnitCardEditing.h"

#include "app/UnitCardChecks.h"
#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"

namespace korvane {

namespace {

// Rows of the translated text table passed to TextOf.
constexpr int kRowLock = 85;
constexpr int kRowUnlock = 86;
constexpr int kRowCellOccupied = 157;
constexpr int kRowCrossClass = 163;
constexpr int kRowForce = 169;

// Pixel distances of the drag hint from the mouse and from the client edges, used by
// DragHintPosition.
constexpr int kHintOffsetX = 16;
constexpr int kHintOffsetY = 20;
constexpr int kHintEdgeMargin = 4;
constexpr int kHintAboveGap = 8;

TPoint CentreOf(const TRect& r) {
    // Integer midpoint; for example, a rect from 10 to 21 has its centre at 15.
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// The lesson the card stands for, in the result, and only while the schedule still
// holds it in the card's slot: a stale card would make the command free another
// lesson's cell.
bool FindPlacedAtom(const TScheduleResult& result, std::int32_t atomID, const TSlotKey& slot,
                    TAtomLesson& atom) {
    // Both conditions must hold: the atom exists, and its class's cell at slot still holds this
    // very atom.
    return result.FindAtom(atomID, atom) &&
           result.Schedule().CheckedClassAtom(atom.ClassID, slot) == atom.AtomID;
}

void Forbid(TCardDragTarget& target, const QString& reason) {
    target.Color = kDragRefusedColor;
    target.Reason = reason;
}

// Shift held where the check refused: the forced drop runs unless it would break the
// rows; then the target stays red and names why.
void DecideForced(TCardDragTarget& target, bool forcedAllowed, const QString& forcedReason,
                  TCardDropKind kind) {
    // Refused even when forced: a non-empty forced reason replaces the check's reason, and
    // ForceRefused stops the hint from offering Shift.
    if (!forcedAllowed) {
        if (!forcedReason.isEmpty()) target.Reason = forcedReason;
        target.Color = kDragRefusedColor;
        target.ForceRefused = true;
        return;
    }
    // Allowed stays false; only the colour and Drop mark a forced drop, which is enough for
    // CardDropCommand to execute it.
    target.Color = kDragForcedColor;
    target.Drop = kind;
}

void DecideMove(const TKorvane_Project& project, const TCardDragSource& source,
                const TAtomLesson& atom, bool forced, TCardDragTarget& target) {
    QString reason;
    // The target cell is free, so the normal rules decide; success is green and executes as a
    // move.
    if (CheckCardMove(project, atom, source.SrcSlot, target.ToSlot, reason)) {
        target.Color = kDragMoveColor;
        target.Allowed = true;
        target.Drop = TCardDropKind::cdMove;
        return;
    }
    // The refusal is recorded first, so without Shift the target stays plain red with the check's
    // reason.
    Forbid(target, reason);
    if (!forced) return;
    QString forcedReason;
    const bool forcedAllowed = CheckForcedMove(project, atom, target.ToSlot, forcedReason);
    DecideForced(target, forcedAllowed, forcedReason, TCardDropKind::cdMove);
}

void DecideSwap(const TKorvane_Project& project, const TCardDragSource& source,
                const TAtomLesson& atom, bool forced, TCardDragTarget& target) {
    const TKorvane_GridSheet& sheet = *source.Sheet;
    // The partner is the card at the target cell's centre, found from the cell's top-left plus
    // half the sheet's cell size.
    const TPoint centre{target.Target.Left + sheet.Style().CellWidth / 2,
                        target.Target.Top + sheet.Style().CellHeight / 2};
    const TKorvane_AtomCard* partner = sheet.CardAt(centre);
    TAtomLesson partnerAtom;
    // No card there, or a card whose lesson has left that slot, refuses with an empty reason, so
    // no stale swap is offered.
    if (partner == nullptr ||
        !FindPlacedAtom(*project.Result(), partner->AtomID(), target.ToSlot, partnerAtom))
        return Forbid(target, {});
    // The partner frame is set before the check, so it shows for a refused swap too.
    target.ShowSwap = true;
    target.Swap = partner->Bounds();
    target.PartnerAtomID = partnerAtom.AtomID;
    QString reason;
    // The dragged lesson sits in SrcSlot and the partner in ToSlot, matching slotA and slotB of
    // CheckCardSwap.
    if (CheckCardSwap(project, atom, partnerAtom, source.SrcSlot, target.ToSlot, reason)) {
        target.Color = kDragSwapColor;
        target.Allowed = true;
        target.Drop = TCardDropKind::cdSwap;
        return;
    }
    Forbid(target, reason);
    if (!forced) return;
    QString forcedReason;
    const bool forcedAllowed =
        CheckForcedSwap(project, atom, partnerAtom, source.SrcSlot, target.ToSlot, forcedReason);
    DecideForced(target, forcedAllowed, forcedReason, TCardDropKind::cdSwap);
}

}  // namespace

std::int32_t DragSourceEntityID(const TKorvane_GridSheet& sheet, const TKorvane_AtomCard& card) {
    // On a teacher sheet the entity is read back from the sheet: the cell under the card's centre
    // gives an index into ClassOrder, and that element is the entity.
    if (sheet.Perspective() == gpClass) return card.ClassID();
    std::int32_t index = -1;
    TWeekDay day = wdMonday;
    std::int32_t hour = -1;
    // A centre outside every cell, or an index beyond ClassOrder, gives -1.
    if (!sheet.CellAt(CentreOf(card.Bounds()), index, day, hour) || index < 0 ||
        static_cast<std::size_t>(index) >= sheet.ClassOrder().size())
        return -1;
    return sheet.ClassOrder()[static_cast<std::size_t>(index)];
}

bool DragHasStarted(QPoint start, QPoint now) {
    // Example: with distance 3, an offset of (3, 3) has not started the drag, while (4, 0) has.
    return std::abs(now.x() - start.x()) > kDragStartDistance ||
           std::abs(now.y() - start.y()) > kDragStartDistance;
}

TCardDragTarget EvaluateCardDrag(const TKorvane_Project& project, const TCardDragSource& source,
                                 TPoint pt, bool forced) {
    TCardDragTarget target;
    // Forced is recorded before any early return, so the record always tells whether Shift was
    // held; the defaults show nothing.
    target.Forced = forced;
    const TScheduleResult* result = project.Result();
    // Without a sheet or a result, nothing is highlighted.
    if (source.Sheet == nullptr || result == nullptr) return target;
    const TKorvane_GridSheet& sheet = *source.Sheet;
    std::int32_t index = -1;
    TWeekDay day = wdMonday;
    std::int32_t hour = -1;
    if (!sheet.CellAt(pt, index, day, hour)) return target;
    target.HasCell = true;
    target.Target = sheet.CellRect(index, day, hour);
    target.ToSlot = TSlotKey::Make(sheet.WeekIndex(), day, hour);

    // A card may only land in its own row entity: its class on a class sheet, or the entity it
    // started in on a teacher sheet.
    if (sheet.ClassOrder()[static_cast<std::size_t>(index)] != source.SrcEntityID) {
        Forbid(target, TextOf(kRowCrossClass));
        return target;
    }
    // Dropping back on its own cell shows as allowed but leaves Drop at cdNone, so CardDropCommand
    // returns nullptr and nothing executes.
    if (target.ToSlot == source.SrcSlot) {
        target.Color = kDragOwnCellColor;
        target.Allowed = true;
        return target;
    }
    TAtomLesson atom;
    // If the lesson has left SrcSlot, the target keeps the default red with no reason, so no hint
    // appears and no drop runs.
    if (!FindPlacedAtom(*result, source.AtomID, source.SrcSlot, atom)) return target;
    if (result->Schedule().CheckedClassAtom(atom.ClassID, target.ToSlot) == -1) {
        DecideMove(project, source, atom, forced, target);
    } else if (sheet.Perspective() == gpTeacher) {
        Forbid(target, TextOf(kRowCellOccupied));
    } else {
        DecideSwap(project, source, atom, forced, target);
    }
    return target;
}

std::unique_ptr<TKorvaneCommand> CardDropCommand(const TCardDragSource& source,
                                                 const TCardDragTarget& target) {
    // Only Drop decides here; Allowed is not read, so forced drops with Drop set execute too.
    switch (target.Drop) {
        case TCardDropKind::cdMove:
            return std::make_unique<TKorvaneMoveAtomCommand>(source.AtomID, source.SrcSlot,
                                                             target.ToSlot);
        case TCardDropKind::cdSwap:
            return std::make_unique<TKorvaneSwapAtomsCommand>(source.AtomID, target.PartnerAtomID,
                                                              source.SrcSlot, target.ToSlot);
        case TCardDropKind::cdNone:
            break;
    }
    return nullptr;
}

QString DragHintText(const TCardDragTarget& target) {
    // Allowed targets and refusals without a reason get no hint.
    if (target.Allowed || target.Reason.isEmpty()) return {};
    QString text = QStringLiteral("  ") + target.Reason;
    // The Shift suffix appears only while Shift is held and the forced check did not also refuse.
    if (target.Forced && !target.ForceRefused)
        text += QStringLiteral(" — Shift = ") + TextOf(kRowForce);
    return text + QStringLiteral("  ");
}

QPoint DragHintPosition(QPoint mouse, QSize hint, QSize client) {
    // Example: mouse (500, 300), hint 120x24, client 600x310 gives (516, 320). Since 636 > 600, x
    // becomes 600 - 120 - 4 = 476. Since 344 > 310, y becomes 300 - 24 - 8 = 268.
    QPoint pos(mouse.x() + kHintOffsetX, mouse.y() + kHintOffsetY);
    if (pos.x() + hint.width() > client.width())
        pos.setX(client.width() - hint.width() - kHintEdgeMargin);
    if (pos.y() + hint.height() > client.height())
        pos.setY(mouse.y() - hint.height() - kHintAboveGap);
    return pos;
}

bool SetHoverCard(const TKorvane_GridSheet& sheet, const TKorvane_AtomCard* hovered) {
    bool changed = false;
    for (const auto& card : sheet.AtomCards()) {
        // Only cards whose flag differs are touched, so an unchanged hover returns false; passing
        // nullptr clears every hover.
        const bool hover = card.get() == hovered;
        if (card->Hover() == hover) continue;
        card->SetHover(hover);
        changed = true;
    }
    return changed;
}

bool ClearCardSelection(const TKorvane_Project& project) {
    bool any = false;
    for (const auto& sheet : project.GridSheets())
        for (const auto& card : sheet->AtomCards()) {
            // The flag is read before it is cleared; every card is cleared whether or not it was
            // selected.
            any = any || card->Selected();
            card->SetSelected(false);
        }
    return any;
}

bool IsProjectCard(const TKorvane_Project& project, const TKorvane_AtomCard* card) {
    if (card == nullptr) return false;
    // Compares pointers only, so a card that is not owned by one of the project's sheets is not
    // found.
    for (const auto& sheet : project.GridSheets())
        for (const auto& own : sheet->AtomCards())
            if (own.get() == card) return true;
    return false;
}

QString LockMenuCaption(bool targetLocked, std::int32_t selectedCount) {
    const QString text = TextOf(targetLocked ? kRowUnlock : kRowLock);
    // With zero or one card selected, the caption has no count.
    if (selectedCount < 2) return text;
    return QStringLiteral("%1 (%2)").arg(text).arg(selectedCount);
}

std::unique_ptr<TKorvaneCommand> LockCommand(const TKorvane_Project& project,
                                             const TKorvane_AtomCard& target,
                                             std::int32_t selectedCount) {
    // The new state is the opposite of the clicked card's lock and applies to every selected card,
    // so a mixed selection ends in that one state.
    const bool newState = !target.Locked();
    if (selectedCount < 2)
        return std::make_unique<TKorvaneToggleLockCommand>(target.AtomID(), target.Slot(),
                                                           newState);
    auto composite =
        std::make_unique<TKorvaneCompositeCommand>(LockMenuCaption(target.Locked(), selectedCount));
    for (const auto& sheet : project.GridSheets())
        for (const auto& card : sheet->AtomCards())
            if (card->Selected() && card->Locked() != newState)
                composite->Add(std::make_unique<TKorvaneToggleLockCommand>(card->AtomID(),
                                                                           card->Slot(), newState));
    // Nothing to do when every selected card already has the new state.
    if (composite->Count() == 0) return nullptr;
    return composite;
}

}  // namespace korvane
