/*
 * The undoable timetable edits: moving one lesson atom to another cell, swapping the cells of two
 * atoms, locking or unlocking an atom, and a composite that runs several of them. Each command
 * keeps atom IDs and slots, edits the current result's schedule or lock table through the project,
 * then updates the cards on the sheet of its first slot's week. After a recheck renumbers the
 * atoms, RenumberAtoms gives each command the new IDs; an ID with no new number becomes -1, and
 * IsVoid then reports the command as void. Undo repeats the same step with the from and to slots,
 * or the lock state, reversed.
 */
#include "document/KorvaneCommands.h"

#include <algorithm>

#include "document/KorvaneClasses.h"
#include "document/UnitTranslate.h"

namespace korvane {

namespace {

// Rows of the text table that TextOf looks up for the commands' descriptions.
constexpr int kRowLock = 85;
constexpr int kRowUnlock = 86;
constexpr int kRowMoveAtom = 164;
constexpr int kRowSwapAtoms = 165;

// The result whose schedule a move or swap edits, or nil when there is none.
TScheduleResult* ResultOf(TKorvane_Project* project) {
    return project == nullptr ? nullptr : project->Result();
}

// An atom missing from the renumbering becomes -1. For example, with {12→7}, ID 12 becomes 7,
// while ID 13 becomes -1 and makes its command void.
void Renumber(std::int32_t& atomID, const TAtomRenumbering& renumbering) {
    const auto it = renumbering.find(atomID);
    atomID = it == renumbering.end() ? -1 : it->second;
}

}  // namespace

// ---------------------------------------------------------------------------
// Move

TKorvaneMoveAtomCommand::TKorvaneMoveAtomCommand(std::int32_t atomID, const TSlotKey& fromSlot,
                                                 const TSlotKey& toSlot)
    : fAtomID(atomID), fFromSlot(fromSlot), fToSlot(toSlot) {}

void TKorvaneMoveAtomCommand::RenumberAtoms(const TAtomRenumbering& renumbering) {
    Renumber(fAtomID, renumbering);
}

bool TKorvaneMoveAtomCommand::IsVoid() const {
    return fAtomID < 0;
}

void TKorvaneMoveAtomCommand::Execute(TKorvane_Project* project) {
    MoveAtom(project, fFromSlot, fToSlot);
}

void TKorvaneMoveAtomCommand::Undo(TKorvane_Project* project) {
    MoveAtom(project, fToSlot, fFromSlot);
}

QString TKorvaneMoveAtomCommand::Description(int language) const {
    return TextOf(kRowMoveAtom, language);
}

// Execute and Undo both use this, passing the slots in opposite order. In both directions the
// cards are updated on the sheet of fFromSlot's week.
void TKorvaneMoveAtomCommand::MoveAtom(TKorvane_Project* project, const TSlotKey& from,
                                       const TSlotKey& to) const {
    TScheduleResult* result = ResultOf(project);
    if (result == nullptr) return;
    TAtomLesson atom;
    // An atom the result no longer knows leaves the schedule and the cards untouched.
    if (!result->FindAtom(fAtomID, atom)) return;
    TSchedule& schedule = result->Schedule();
    // A slot outside the grid (a command built against an older result) changes
    // nothing rather than half of the move.
    if (!schedule.InGrid(from) || !schedule.InGrid(to)) return;
    schedule.CheckedUnplace(atom, from);
    schedule.CheckedPlace(atom, to);
    project->SetCardSlots(fFromSlot.Week, {{fAtomID, to}});
}

// ---------------------------------------------------------------------------
// Swap

TKorvaneSwapAtomsCommand::TKorvaneSwapAtomsCommand(std::int32_t atomAID, std::int32_t atomBID,
                                                   const TSlotKey& slotA, const TSlotKey& slotB)
    : fAtomAID(atomAID), fAtomBID(atomBID), fSlotA(slotA), fSlotB(slotB) {}

void TKorvaneSwapAtomsCommand::RenumberAtoms(const TAtomRenumbering& renumbering) {
    Renumber(fAtomAID, renumbering);
    Renumber(fAtomBID, renumbering);
}

bool TKorvaneSwapAtomsCommand::IsVoid() const {
    return fAtomAID < 0 || fAtomBID < 0;
}

void TKorvaneSwapAtomsCommand::Execute(TKorvane_Project* project) {
    SwapAtoms(project, fSlotA, fSlotB);
}

void TKorvaneSwapAtomsCommand::Undo(TKorvane_Project* project) {
    SwapAtoms(project, fSlotB, fSlotA);
}

QString TKorvaneSwapAtomsCommand::Description(int language) const {
    return TextOf(kRowSwapAtoms, language);
}

void TKorvaneSwapAtomsCommand::SwapAtoms(TKorvane_Project* project, const TSlotKey& slotA,
                                         const TSlotKey& slotB) const {
    TScheduleResult* result = ResultOf(project);
    if (result == nullptr) return;
    TAtomLesson atomA;
    TAtomLesson atomB;
    // Both atoms must still be known to the result; if either is missing, nothing changes.
    if (!result->FindAtom(fAtomAID, atomA) || !result->FindAtom(fAtomBID, atomB)) return;
    TSchedule& schedule = result->Schedule();
    if (!schedule.InGrid(slotA) || !schedule.InGrid(slotB)) return;
    // Both atoms leave their cells before either is placed, so neither target cell still holds the
    // other atom when it is filled.
    schedule.CheckedUnplace(atomA, slotA);
    schedule.CheckedUnplace(atomB, slotB);
    schedule.CheckedPlace(atomA, slotB);
    schedule.CheckedPlace(atomB, slotA);
    // The local slot parameters are used here, so after an undo the cards show the restored cells.
    // The week comes from fSlotA in both directions.
    project->SetCardSlots(fSlotA.Week, {{fAtomAID, slotB}, {fAtomBID, slotA}});
}

// ---------------------------------------------------------------------------
// Lock

TKorvaneToggleLockCommand::TKorvaneToggleLockCommand(std::int32_t atomID, const TSlotKey& slot,
                                                     bool newLockState)
    : fAtomID(atomID), fSlot(slot), fNewLockState(newLockState) {}

void TKorvaneToggleLockCommand::RenumberAtoms(const TAtomRenumbering& renumbering) {
    Renumber(fAtomID, renumbering);
}

bool TKorvaneToggleLockCommand::IsVoid() const {
    return fAtomID < 0;
}

void TKorvaneToggleLockCommand::Execute(TKorvane_Project* project) {
    ApplyLock(project, fNewLockState);
}

void TKorvaneToggleLockCommand::Undo(TKorvane_Project* project) {
    ApplyLock(project, !fNewLockState);
}

QString TKorvaneToggleLockCommand::Description(int language) const {
    return TextOf(fNewLockState ? kRowLock : kRowUnlock, language);
}

void TKorvaneToggleLockCommand::ApplyLock(TKorvane_Project* project, bool locked) const {
    // If there is no project or the command is void (ID -1 after renumbering), neither the lock
    // table nor the cards change.
    if (project == nullptr || fAtomID < 0) return;
    if (locked) {
        project->SetAtomLock(fAtomID, fSlot);
    } else {
        project->RemoveAtomLock(fAtomID);
    }
    // The lock table changes first; then every card of the atom on fSlot's week shows the new lock
    // state.
    project->SetCardsLocked(fSlot.Week, fAtomID, locked);
}

// ---------------------------------------------------------------------------
// Composite

TKorvaneCompositeCommand::TKorvaneCompositeCommand(const QString& description)
    : fDescription(description) {}

void TKorvaneCompositeCommand::Add(std::unique_ptr<TKorvaneCommand> cmd) {
    // A nil command is dropped, so every stored child is non-null.
    if (cmd) fCommands.push_back(std::move(cmd));
}

void TKorvaneCompositeCommand::RenumberAtoms(const TAtomRenumbering& renumbering) {
    for (const auto& cmd : fCommands) cmd->RenumberAtoms(renumbering);
}

bool TKorvaneCompositeCommand::IsVoid() const {
    // A composite with no children also counts as void, since all_of over an empty range is true.
    return std::all_of(fCommands.begin(), fCommands.end(), [](const auto& cmd) { return cmd->IsVoid(); });
}

void TKorvaneCompositeCommand::Execute(TKorvane_Project* project) {
    for (const auto& cmd : fCommands) cmd->Execute(project);
}

void TKorvaneCompositeCommand::Undo(TKorvane_Project* project) {
    // The children are undone in reverse order, so each undo sees the state its own Execute left.
    // For example, after a move followed by a lock, the lock is undone before the move.
    for (auto it = fCommands.rbegin(); it != fCommands.rend(); ++it) (*it)->Undo(project);
}

// Returns the text given at construction, whatever language is asked for.
QString TKorvaneCompositeCommand::Description(int /*language*/) const {
    return fDescription;
}

}  // namespace korvane
