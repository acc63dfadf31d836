#pragma once
// The undoable card edits of the main window: moving a lesson to a free cell,
// swapping two lessons, locking and unlocking, and groups of these. A command changes
// the project's timetable and the cards of the affected lessons in Execute and
// reverses exactly that in Undo; the project recomputes the conflict marks after
// both. The main window checks a move or swap before it builds the command: placing
// does not test whether the target cell is free.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class TKorvane_Project;

class TKorvaneCommand {
  public:
    virtual ~TKorvaneCommand() = default;
    TKorvaneCommand(const TKorvaneCommand&) = delete;
    TKorvaneCommand& operator=(const TKorvaneCommand&) = delete;

    // A nil project, a missing result or atom make both do nothing; the command still
    // counts as executed.
    virtual void Execute(TKorvane_Project* project) = 0;
    virtual void Undo(TKorvane_Project* project) = 0;
    // The name in language 0 English, 1 Azerbaijani, 2 Russian, 3 Turkish.
    virtual QString Description(int language) const = 0;
    // The lessons it names take their new numbers after a recheck; one the recheck
    // dropped is named by none (-1), so that the command then does nothing. A command
    // that names no lesson has nothing to follow.
    virtual void RenumberAtoms(const TAtomRenumbering& /*renumbering*/) {}
    // True when every lesson it names has left the school: it does nothing any more.
    virtual bool IsVoid() const { return false; }

  protected:
    TKorvaneCommand() = default;
};

class TKorvaneMoveAtomCommand : public TKorvaneCommand {
  public:
    TKorvaneMoveAtomCommand(std::int32_t atomID, const TSlotKey& fromSlot, const TSlotKey& toSlot);

    void Execute(TKorvane_Project* project) override;
    void Undo(TKorvane_Project* project) override;
    QString Description(int language) const override;
    void RenumberAtoms(const TAtomRenumbering& renumbering) override;
    bool IsVoid() const override;

  private:
    void MoveAtom(TKorvane_Project* project, const TSlotKey& from, const TSlotKey& to) const;

    std::int32_t fAtomID;
    TSlotKey fFromSlot;
    TSlotKey fToSlot;
};

class TKorvaneSwapAtomsCommand : public TKorvaneCommand {
  public:
    TKorvaneSwapAtomsCommand(std::int32_t atomAID, std::int32_t atomBID, const TSlotKey& slotA,
                             const TSlotKey& slotB);

    void Execute(TKorvane_Project* project) override;
    void Undo(TKorvane_Project* project) override;
    QString Description(int language) const override;
    void RenumberAtoms(const TAtomRenumbering& renumbering) override;
    bool IsVoid() const override;

  private:
    // A from slotA to slotB and B from slotB to slotA; Undo calls it with the slots
    // exchanged.
    void SwapAtoms(TKorvane_Project* project, const TSlotKey& slotA, const TSlotKey& slotB) const;

    std::int32_t fAtomAID;
    std::int32_t fAtomBID;
    TSlotKey fSlotA;
    TSlotKey fSlotB;
};

// Needs no result: locks can be set and removed without a timetable.
class TKorvaneToggleLockCommand : public TKorvaneCommand {
  public:
    TKorvaneToggleLockCommand(std::int32_t atomID, const TSlotKey& slot, bool newLockState);

    void Execute(TKorvane_Project* project) override;
    void Undo(TKorvane_Project* project) override;
    QString Description(int language) const override;
    void RenumberAtoms(const TAtomRenumbering& renumbering) override;
    bool IsVoid() const override;

  private:
    void ApplyLock(TKorvane_Project* project, bool locked) const;

    std::int32_t fAtomID;
    TSlotKey fSlot;
    bool fNewLockState;
};

// Children run first to last and are undone last to first.
class TKorvaneCompositeCommand : public TKorvaneCommand {
  public:
    // The description is fixed in the language current when the command is built.
    explicit TKorvaneCompositeCommand(const QString& description);

    // Takes ownership; nil is ignored.
    void Add(std::unique_ptr<TKorvaneCommand> cmd);
    std::int32_t Count() const { return static_cast<std::int32_t>(fCommands.size()); }

    void Execute(TKorvane_Project* project) override;
    void Undo(TKorvane_Project* project) override;
    QString Description(int language) const override;
    void RenumberAtoms(const TAtomRenumbering& renumbering) override;
    bool IsVoid() const override;

  private:
    std::vector<std::unique_ptr<TKorvaneCommand>> fCommands;
    QString fDescription;
};

}  // namespace korvane
