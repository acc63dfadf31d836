#pragma once
// The decisions behind editing lesson cards with the mouse, without a window: where a
// dragged card may go and how its target is shown, what a drop executes, where the
// drag hint stands, and the lock command of the card pop-up menu. The main window
// calls them from its mouse handlers and only shows what they decide.

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

#include "document/KorvaneCommands.h"
#include "document/KorvaneGridSheet.h"
#include "platform/KorvaneCanvas.h"

namespace korvane {

class TKorvane_Project;

// The target frame's colours while a card is dragged.
inline constexpr TColor kDragRefusedColor = RGBColor(255, 0, 0);
inline constexpr TColor kDragOwnCellColor = RGBColor(224, 176, 102);
inline constexpr TColor kDragMoveColor = RGBColor(0, 200, 0);
inline constexpr TColor kDragForcedColor = RGBColor(255, 128, 0);
inline constexpr TColor kDragSwapColor = RGBColor(0, 180, 200);

// The drag moves no further than this on either axis before it starts.
inline constexpr int kDragStartDistance = 3;

// What the drag began with.
struct TCardDragSource {
    const TKorvane_GridSheet* Sheet = nullptr;
    std::int32_t AtomID = -1;
    TSlotKey SrcSlot;
    // The row the card stands in: its class on a class sheet, the teacher of its
    // column on a teacher sheet; -1 when not found.
    std::int32_t SrcEntityID = -1;
};

// A class sheet: the card's class. A teacher sheet: the entity of the column (or row)
// under the centre of the card's bounds, -1 when there is none.
std::int32_t DragSourceEntityID(const TKorvane_GridSheet& sheet, const TKorvane_AtomCard& card);

// Strictly more than kDragStartDistance away on either axis.
bool DragHasStarted(QPoint start, QPoint now);

enum class TCardDropKind { cdNone, cdMove, cdSwap };

// The decision for one mouse position while dragging: how the target is shown and
// what a release there executes. The same decision serves both, so a drop never does
// other than the feedback promised.
struct TCardDragTarget {
    bool HasCell = false;  // false: nothing is highlighted
    TRect Target;
    TColor Color = kDragRefusedColor;
    bool ShowSwap = false;
    TRect Swap;
    QString Reason;
    bool Allowed = false;
    // Shift is held; the hint names it unless forcing was refused here too.
    bool Forced = false;
    bool ForceRefused = false;
    TCardDropKind Drop = TCardDropKind::cdNone;
    TSlotKey ToSlot;
    std::int32_t PartnerAtomID = -1;
};

TCardDragTarget EvaluateCardDrag(const TKorvane_Project& project, const TCardDragSource& source,
                                 TPoint pt, bool forced);

// The move or swap command a drop onto target executes; nil when it executes none.
std::unique_ptr<TKorvaneCommand> CardDropCommand(const TCardDragSource& source,
                                                 const TCardDragTarget& target);

// Empty when the target needs no hint; otherwise "  reason  ", with " — Shift = force"
// (in the current language) before the closing blanks while Shift is held, unless the
// forced drop is refused there as well.
QString DragHintText(const TCardDragTarget& target);
// The hint's top-left in the window's client area: 16 right and 20 below the mouse,
// moved left of the client's right edge and above the mouse when it would not fit.
QPoint DragHintPosition(QPoint mouse, QSize hint, QSize client);

// Hover := (card is hovered) on every card of the sheet; true when a flag changed.
bool SetHoverCard(const TKorvane_GridSheet& sheet, const TKorvane_AtomCard* hovered);
// Clears Selected on every card of every sheet; true when any was set.
bool ClearCardSelection(const TKorvane_Project& project);
// True when card is one of the cards of the project's sheets.
bool IsProjectCard(const TKorvane_Project& project, const TKorvane_AtomCard* card);

// "Lock" or "Unlock" for the target card, with the count when two or more are
// selected: "Lock (3)".
QString LockMenuCaption(bool targetLocked, std::int32_t selectedCount);
// What the lock item executes: with fewer than two selected, the target card's toggle;
// otherwise one step toggling every selected card whose lock differs from the new
// state, nil when there is none.
std::unique_ptr<TKorvaneCommand> LockCommand(const TKorvane_Project& project,
                                             const TKorvane_AtomCard& target,
                                             std::int32_t selectedCount);

}  // namespace korvane
