#pragma once
// The lesson card: the small box that shows one lesson atom on a grid sheet, with
// its subject, its teachers (or its class on a teacher sheet), its room, and the
// lock and conflict marks.

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "document/KorvaneGraphics.h"
#include "document/KorvaneGridStyle.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

// The colour that marks a lesson in conflict, on screen and in exports.
inline constexpr TColor kConflictMarkColor = 0x0000FF;

// How a card whose style lets it take the shape of its cell arranges its texts.
struct TCardTextLayout {
    // A quarter turn: the lines run upwards, for a cell much taller than wide.
    bool Turned = false;
    // Subject, teachers and room side by side on one line, for a wide and low cell.
    bool OneLine = false;
    // Otherwise stacked: the subject broken at its spaces onto these lines, the teachers
    // below it.
    QStringList SubjectLines;
    // The factor of the card font at which the texts just fit the cell.
    double Fit = 0;
    bool Plain() const { return !Turned && !OneLine && SubjectLines.size() <= 1; }
};

class TKorvane_AtomCard;

// The arrangements and font sizes of cards drawn with one style, by their texts and
// cell size, so that a grid measures each kind of card once per drawing.
struct TFittedCardLayout {
    TCardTextLayout Layout;
    std::int32_t FontSize = 0;
};
using TCardLayoutCache = QHash<QString, TFittedCardLayout>;

// The card's subject, teachers and room as one key: cards with equal keys measure alike.
QString CardTextsKey(const TKorvane_AtomCard& card);

// A cell is much taller than wide, and its card may turn its texts, from this ratio on.
inline constexpr double kTurnedCardRatio = 2.0;

// Turns the canvas a quarter to the left about r's lower left corner, from the
// transform guard saved, so that texts run upwards in r: the frame to lay them out in,
// as wide as r is high. The guard puts the canvas back.
TRect TurnQuarterLeft(TKorvaneCanvas& canvas, const TRect& r, const TWorldTransformScope& guard);

// The largest factor of the style's card font at which the card's texts fit a cell of
// width × height in any arrangement open to it (only the plain one unless the style's
// CardsTakeCellShape), with the style's padding and room box.
double CardTextFitFactor(const TKorvane_AtomCard& card, const TKorvane_GridStyle& style,
                         double width, double height);
// The arrangement a card drawn at the style's card font takes in a width × height cell:
// the first in the order plain, subject on more lines, one line, turned (stacked, then
// one line) that fits, or the one that fits at the largest font when none does.
TCardTextLayout ChooseCardTextLayout(const TKorvane_AtomCard& card,
                                     const TKorvane_GridStyle& style, double width,
                                     double height);

class TKorvane_AtomCard : public TKorvane_GraphicItem {
  public:
    TKorvane_AtomCard() = default;

    std::int32_t AtomID() const { return fAtomID; }
    void SetAtomID(std::int32_t id) { fAtomID = id; }
    const TSlotKey& Slot() const { return fSlot; }
    void SetSlot(const TSlotKey& slot) { fSlot = slot; }
    std::int32_t ClassID() const { return fClassID; }
    void SetClassID(std::int32_t id) { fClassID = id; }
    std::int32_t SubjectID() const { return fSubjectID; }
    void SetSubjectID(std::int32_t id) { fSubjectID = id; }
    const QString& SubjectText() const { return fSubjectText; }
    void SetSubjectText(const QString& text) { fSubjectText = text; }
    // Teacher names on a class sheet, the class name on a teacher sheet.
    const QStringList& TeacherTexts() const { return fTeacherTexts; }
    void SetTeacherTexts(const QStringList& texts) { fTeacherTexts = texts; }
    // Empty for none.
    const QString& RoomText() const { return fRoomText; }
    void SetRoomText(const QString& text) { fRoomText = text; }
    TColor BackgroundColor() const { return fBackgroundColor; }
    void SetBackgroundColor(TColor color) { fBackgroundColor = color; }
    bool Selected() const { return fSelected; }
    void SetSelected(bool selected) { fSelected = selected; }
    bool Hover() const { return fHover; }
    void SetHover(bool hover) { fHover = hover; }
    bool Locked() const { return fLocked; }
    void SetLocked(bool locked) { fLocked = locked; }
    // Locked, but to another cell than the one it sits in: the lock was not enforced.
    bool LockMissed() const { return fLockMissed; }
    void SetLockMissed(bool missed) { fLockMissed = missed; }
    bool HasConflict() const { return fHasConflict; }
    void SetHasConflict(bool conflict) { fHasConflict = conflict; }
    const QString& ConflictReason() const { return fConflictReason; }
    void SetConflictReason(const QString& reason) { fConflictReason = reason; }

    // The class or teacher whose column the card stands in, so that a teacher
    // sheet can lay its cards out again; -1 when unknown (a card read from a file),
    // and the card's class then stands for it. Not stored.
    std::int32_t EntityID() const { return fEntityID; }
    void SetEntityID(std::int32_t id) { fEntityID = id; }
    std::int32_t ColumnEntityID() const { return fEntityID >= 0 ? fEntityID : fClassID; }

    TKorvane_GraphicItemType ItemType() const override { return gitAtomCard; }
    // With the default grid style.
    void Draw(TKorvaneCanvas& canvas) override;
    // With a cache, the arrangement found for a card of the same texts and size drawn
    // with the same style before is taken again.
    void DrawWithStyle(TKorvaneCanvas& canvas, const TKorvane_GridStyle& style,
                       TCardLayoutCache* cache = nullptr) const;

    // Selection, hover, lock and conflict are not stored: the project recomputes
    // them. Reading clears Selected and Hover and leaves the others.
    void WriteTo(TKorvaneValueWriter& writer) const override;
    void ReadFrom(TKorvaneValueReader& reader, bool canReadType) override;

  private:
    std::int32_t fAtomID = -1;
    TSlotKey fSlot;
    std::int32_t fClassID = -1;
    std::int32_t fSubjectID = -1;
    QString fSubjectText;
    QStringList fTeacherTexts;
    QString fRoomText;
    TColor fBackgroundColor = clWhite;
    bool fSelected = false;
    bool fHover = false;
    bool fLocked = false;
    bool fLockMissed = false;
    bool fHasConflict = false;
    QString fConflictReason;
    std::int32_t fEntityID = -1;
};

}  // namespace korvane
