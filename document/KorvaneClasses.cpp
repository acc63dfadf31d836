#include "document/KorvaneClasses.h"

#include <QStringList>
#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "document/KorvaneCommands.h"
#include "document/UnitTranslate.h"
#include "engine/UnitVyTableAtoms.h"
#include "engine/UnitVyTableBuilder.h"
#include "engine/UnitVyTableConstraints.h"
#include "platform/NaturalCompare.h"

namespace korvane {

namespace {

constexpr int kRowWeek = 102;
constexpr int kRowNotWorkingDay = 156;
constexpr int kRowTeacherBusy = 158;
constexpr int kRowTeacherUnavailable = 159;
constexpr int kRowRoomOccupied = 160;
constexpr int kRowDailyLimit = 161;
constexpr int kRowUnallowedGap = 364;
constexpr int kRowRoomTaken = 365;
constexpr int kRowHardRule = 366;
constexpr int kRowNotInSchool = 391;
constexpr int kRowLockMissed = 390;

std::unique_ptr<TKorvane_Project>& CurrentProjectSlot() {
    static std::unique_ptr<TKorvane_Project> project;
    return project;
}

// The reason texts, taken once per check in one language.
struct TConflictTexts {
    explicit TConflictTexts(int language)
        : NotWorkingDay(TextOf(kRowNotWorkingDay, language)),
          TeacherBusy(TextOf(kRowTeacherBusy, language)),
          TeacherUnavailable(TextOf(kRowTeacherUnavailable, language)),
          RoomOccupied(TextOf(kRowRoomOccupied, language)),
          DailyLimit(TextOf(kRowDailyLimit, language)),
          UnallowedGap(TextOf(kRowUnallowedGap, language)),
          RoomTaken(TextOf(kRowRoomTaken, language)),
          HardRule(TextOf(kRowHardRule, language)),
          NotInSchool(TextOf(kRowNotInSchool, language)) {}

    QString NotWorkingDay;
    QString TeacherBusy;
    QString TeacherUnavailable;
    QString RoomOccupied;
    QString DailyLimit;
    QString UnallowedGap;
    QString RoomTaken;
    QString HardRule;
    QString NotInSchool;
};

// One pass over a sheet's cards: lookups built once so that a check after every edit
// stays fast on a full school.
class TSheetConflictCheck {
  public:
    TSheetConflictCheck(const TScheduleInput& input, const TScheduleResult& result,
                        std::span<const TCardPosition> cards, int language)
        : fInput(input),
          fCards(cards),
          fTexts(language),
          fHardViolations(result.HardViolations()),
          fNamedLessons(LessonsNamedByViolations(result.HardViolations(), result.Schedule(),
                                                 result.Atoms())),
          fNotInSchool(LessonsNotInSchool(result)) {
        for (const TAtomLesson& atom : result.Atoms()) fAtoms.emplace(atom.AtomID, &atom);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const TCardPosition& card = cards[i];
            fLessonsOfClassDay[{card.ClassID, card.Slot.Day}].insert(card.AtomID);
            fCardsAtCell[{card.Slot.Day, card.Slot.Hour}].push_back(i);
        }
    }

    TCardConflict Check(std::size_t index) const {
        const TCardPosition& card = fCards[index];
        // Before every rule of the lesson: none holds for a lesson the school lost.
        if (std::find(fNotInSchool.begin(), fNotInSchool.end(), card.AtomID) != fNotInSchool.end())
            return {true, fTexts.NotInSchool};
        const TAtomLesson* atom = FindAtom(card.AtomID);
        TClassInfo cls;
        if (atom == nullptr || !fInput.FindClass(atom->ClassID, cls)) return {};
        if (card.Slot.Day >= kDaysPerWeek || !cls.WorkingDays.Contains(card.Slot.Day))
            return {true, fTexts.NotWorkingDay};
        if (auto reason = UnavailableTeacher(*atom, card.Slot)) return {true, *reason};
        if (LessonsOnDay(card) > cls.MaxHoursPerDay) return {true, fTexts.DailyLimit};
        if (auto reason = Clash(index, *atom)) return {true, *reason};
        if (auto reason = HardViolationOf(card.AtomID)) return {true, *reason};
        return {};
    }

  private:
    const TAtomLesson* FindAtom(std::int32_t atomID) const {
        const auto it = fAtoms.find(atomID);
        return it == fAtoms.end() ? nullptr : it->second;
    }

    QString TeacherText(const QString& pattern, std::int32_t teacherID) const {
        TTeacherInfo teacher;
        return fInput.FindTeacher(teacherID, teacher)
                   ? FillPlaceholders(pattern, {QString::fromStdString(teacher.Name)})
                   : pattern;
    }

    std::optional<QString> UnavailableTeacher(const TAtomLesson& atom, const TSlotKey& slot) const {
        for (const TGroupAssignment& group : atom.Groups)
            if (fInput.IsTeacherUnavailable(group.TeacherID, slot))
                return TeacherText(fTexts.TeacherUnavailable, group.TeacherID);
        return std::nullopt;
    }

    std::int32_t LessonsOnDay(const TCardPosition& card) const {
        const auto it = fLessonsOfClassDay.find({card.ClassID, card.Slot.Day});
        return it == fLessonsOfClassDay.end() ? 0 : static_cast<std::int32_t>(it->second.size());
    }

    static std::optional<std::int32_t> SharedTeacher(const TAtomLesson& a, const TAtomLesson& b) {
        for (const TGroupAssignment& ga : a.Groups)
            for (const TGroupAssignment& gb : b.Groups)
                if (ga.TeacherID == gb.TeacherID) return ga.TeacherID;
        return std::nullopt;
    }

    QString RoomText(std::int32_t roomID, std::int32_t otherClassID) const {
        TRoomInfo room;
        TClassInfo other;
        if (!fInput.FindRoom(roomID, room) || !fInput.FindClass(otherClassID, other))
            return fTexts.RoomOccupied;
        return FillPlaceholders(fTexts.RoomOccupied, {QString::fromStdString(room.Name),
                                                      QString::fromStdString(other.Name)});
    }

    // The first other lesson in the same cell that shares a teacher or the room.
    std::optional<QString> Clash(std::size_t index, const TAtomLesson& atom) const {
        const TCardPosition& card = fCards[index];
        for (std::size_t j : fCardsAtCell.at({card.Slot.Day, card.Slot.Hour})) {
            if (fCards[j].AtomID == card.AtomID) continue;
            const TAtomLesson* other = FindAtom(fCards[j].AtomID);
            if (other == nullptr) continue;
            if (auto teacher = SharedTeacher(atom, *other))
                return TeacherText(fTexts.TeacherBusy, *teacher);
            if (atom.RoomID >= 0 && atom.RoomID == other->RoomID)
                return RoomText(atom.RoomID, other->ClassID);
        }
        return std::nullopt;
    }

    // The result's own check sees the whole timetable, where a sheet sees one week of
    // the rows it shows, and knows rules the card checks do not (a free hour).
    std::optional<QString> HardViolationOf(std::int32_t atomID) const {
        const auto it = fNamedLessons.find(atomID);
        if (it == fNamedLessons.end()) return std::nullopt;
        const TViolation& v = fHardViolations[it->second];
        switch (v.Kind) {
            case vkClassDayNotAllowed:
                return fTexts.NotWorkingDay;
            case vkClassMaxHours:
                return fTexts.DailyLimit;
            case vkClassDayGap:
                return fTexts.UnallowedGap;
            case vkTeacherCollision:
                return TeacherText(fTexts.TeacherBusy, v.TeacherID);
            case vkRoomCollision: {
                TRoomInfo room;
                return fInput.FindRoom(v.RoomID, room)
                           ? FillPlaceholders(fTexts.RoomTaken, {QString::fromStdString(room.Name)})
                           : fTexts.RoomTaken;
            }
            default:
                return fTexts.HardRule;
        }
    }

    const TScheduleInput& fInput;
    std::span<const TCardPosition> fCards;
    TConflictTexts fTexts;
    const std::vector<TViolation>& fHardViolations;
    // Lesson -> the first hard violation that names it.
    std::map<std::int32_t, std::size_t> fNamedLessons;
    std::vector<std::int32_t> fNotInSchool;
    // The first atom of each ID, as TScheduleResult::FindAtom finds it.
    std::unordered_map<std::int32_t, const TAtomLesson*> fAtoms;
    // Distinct lessons per (class, day); one lesson may show on several cards.
    std::map<std::pair<std::int32_t, int>, std::set<std::int32_t>> fLessonsOfClassDay;
    // Card indices per (day, hour), in list order.
    std::map<std::pair<int, std::int32_t>, std::vector<std::size_t>> fCardsAtCell;
};

template <typename T>
void SortByNaturalName(std::span<T> items) {
    std::vector<std::pair<QString, T>> keyed;
    keyed.reserve(items.size());
    for (T& item : items) keyed.emplace_back(QString::fromStdString(item.Name), std::move(item));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int c = NaturalCompare(a.first, b.first);
        return c != 0 ? c < 0 : a.second.ID < b.second.ID;
    });
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = std::move(keyed[i].second);
}

template <typename Stack>
void FreeAll(Stack& stack) {
    // Newest first, the reverse of the order they were built in.
    while (!stack.empty()) stack.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TKorvane_Project::TKorvane_Project(TProjectStatus status, const QString& name)
    : fName(name),
      fGUID(QUuid::createUuid()),
      fScheduleInput(std::make_unique<TScheduleInput>()),
      fProjectStatus(status) {}

TKorvane_Project::~TKorvane_Project() {
    FreeAll(fRedoStack);
    FreeAll(fUndoStack);
    fPrintLayouts.clear();
    fLockedSlots.clear();
    fGridSheets.clear();
    fScheduleResult.reset();
    fScheduleInput.reset();
}

std::unique_ptr<TScheduleResult> TKorvane_Project::SetResult(
    std::unique_ptr<TScheduleResult> result) {
    ++fChangeCount;
    // Without a timetable the commands' numbers are the school's lessons, which the
    // result's atoms are after its last recheck.
    if (!result && fScheduleResult) fSchoolLessons = fScheduleResult->Atoms();
    std::swap(fScheduleResult, result);
    // The new result's own are noted as its locks follow it.
    fDroppedLocks.clear();
    fMovedLocks.clear();
    return result;
}

void TKorvane_Project::ApplyPagePreset() {
    korvane::ApplyPagePreset(fPage.Size, fPage.Orientation, fPage.Width, fPage.Height);
}

TRect TKorvane_Project::PageBoundsPx(std::int32_t dpi) const {
    return korvane::PageBoundsPx(fPage.Width, fPage.Height, dpi);
}

// ---------------------------------------------------------------------------
// Locks

void TKorvane_Project::SetAtomLock(std::int32_t atomID, const TSlotKey& slot) {
    ++fChangeCount;
    fLockedSlots[atomID] = slot;
    // The lesson under the number now: the timetable's, else the school's own.
    TLockedLesson& noted = fLockLessons[atomID];
    noted = TLockedLesson{};
    TAtomLesson atom;
    const bool inResult = fScheduleResult && fScheduleResult->FindAtom(atomID, atom);
    const auto index = static_cast<std::size_t>(atomID);
    if (!inResult && !fScheduleResult && atomID >= 0 && index < fSchoolLessons.size())
        atom = fSchoolLessons[index];
    if (atom.AtomID == atomID) {
        noted.Lesson = atom;
        noted.Named = NamedLessonOf(*fScheduleInput, atom);
    }
    fLockedWeeks = fScheduleInput->Options().WeeksInCycle();
}

void TKorvane_Project::RemoveAtomLock(std::int32_t atomID) {
    ++fChangeCount;
    fLockedSlots.erase(atomID);
    fLockLessons.erase(atomID);
}

bool TKorvane_Project::IsAtomLocked(std::int32_t atomID) const {
    return fLockedSlots.count(atomID) != 0;
}

bool TKorvane_Project::TryGetLockSlot(std::int32_t atomID, TSlotKey& slot) const {
    const auto it = fLockedSlots.find(atomID);
    if (it == fLockedSlots.end()) return false;
    slot = it->second;
    return true;
}

void TKorvane_Project::ClearAllLocks() {
    ++fChangeCount;
    fLockedSlots.clear();
    fLockLessons.clear();
}

namespace {

// Every lock looks its lesson up after every edit: one index instead of a scan each.
std::unordered_map<std::int32_t, const TAtomLesson*> AtomsByID(const TScheduleResult& result) {
    std::unordered_map<std::int32_t, const TAtomLesson*> atoms;
    atoms.reserve(result.Atoms().size());
    for (const TAtomLesson& atom : result.Atoms()) atoms.emplace(atom.AtomID, &atom);
    return atoms;
}

std::optional<TSlotKey> CellOf(const TSchedule& schedule, const TAtomLesson& atom) {
    const TSchedule::Row& row = schedule.ClassRow(atom.ClassID);
    const auto it = std::find(row.begin(), row.end(), atom.AtomID);
    if (it == row.end()) return std::nullopt;
    return schedule.SlotFromIndex(static_cast<std::int32_t>(it - row.begin()));
}

// The lesson hours the school's loads make, numbered as a run numbers them; none when
// there is no load or the loads do not fit together.
std::vector<TAtomLesson> AtomsOf(const TScheduleInput& input) {
    if (input.AllLoads().empty()) return {};
    try {
        return TAtomDecomposer(&input).Decompose().Atoms;
    } catch (const EAtomDecomposition&) {
        return {};
    }
}

// The cells the grid has: the cycle's weeks, the day's hours, the days someone works.
class TGridCells {
  public:
    explicit TGridCells(const TScheduleInput& input)
        : fWeeks(input.Options().WeeksInCycle()),
          fHours(input.Options().HoursPerDay),
          fDays(input.UnionWorkingDays()) {}
    bool Has(const TSlotKey& slot) const {
        return slot.Week >= 0 && slot.Week < fWeeks && slot.Hour >= 0 && slot.Hour < fHours &&
               slot.Day < kDaysPerWeek && fDays.Contains(slot.Day);
    }

  private:
    std::int32_t fWeeks;
    std::int32_t fHours;
    TWeekDays fDays;
};

// What a lesson is, whatever its number: class, subject, room and group teachers.
using TLessonKey = std::tuple<std::int32_t, std::int32_t, std::int32_t,
                              std::vector<std::pair<std::int32_t, std::int32_t>>>;
TLessonKey KeyOf(const TAtomLesson& atom) {
    TLessonKey key{atom.ClassID, atom.SubjectID, atom.RoomID, {}};
    for (const TGroupAssignment& group : atom.Groups)
        std::get<3>(key).emplace_back(group.GroupIndex, group.TeacherID);
    return key;
}

// Old number -> new number of the same lesson, the hours of one lesson paired in order.
TAtomRenumbering PairLessons(const std::vector<TAtomLesson>& before,
                             const std::vector<TAtomLesson>& after) {
    std::map<TLessonKey, std::deque<std::int32_t>> free;
    for (const TAtomLesson& atom : after) free[KeyOf(atom)].push_back(atom.AtomID);
    TAtomRenumbering renumbering;
    for (const TAtomLesson& atom : before) {
        const auto it = free.find(KeyOf(atom));
        if (it == free.end() || it->second.empty()) continue;
        renumbering.emplace(atom.AtomID, it->second.front());
        it->second.pop_front();
    }
    return renumbering;
}

TLessonNames NamesOf(const TNamedLesson& named) {
    TLessonNames names{named.Class, named.Subject, {}};
    for (const auto& [group, teacher] : named.Groups)
        if (!teacher.isEmpty() && !names.Teachers.contains(teacher)) names.Teachers << teacher;
    return names;
}

}  // namespace

TLockedLessons TKorvane_Project::NoteLockedLessons() const {
    TLockedLessons lessons = fLockLessons;
    if (!fScheduleResult) return lessons;
    for (auto& [atomID, noted] : lessons)
        noted.Placed = noted.Lesson.AtomID >= 0 &&
                       CellOf(fScheduleResult->Schedule(), noted.Lesson).has_value();
    return lessons;
}

bool TKorvane_Project::FollowLockedLessons(const TLockedLessons& before, const TLockFollow& how) {
    if (fScheduleResult) return CarryLocks(before, how, fScheduleResult->Atoms());
    const std::vector<TAtomLesson> lessons = AtomsOf(*fScheduleInput);
    return CarryLocks(before, how, lessons);
}

void TKorvane_Project::FollowLocksWithoutResult() {
    // Nothing names a lesson by number: no decomposition on every edit of a school
    // without locks; the next one that has them notes the lessons anew.
    if (fLockedSlots.empty() && !CanUndo() && !CanRedo()) {
        fSchoolLessons.clear();
        return;
    }
    std::vector<TAtomLesson> lessons = AtomsOf(*fScheduleInput);
    // A school that makes no lesson hours (no load yet, a split half typed in) says
    // nothing of where a lesson went: everything waits for one that does.
    if (lessons.empty()) {
        RenameLockLessons();
        return;
    }
    if (!fSchoolLessons.empty() && (CanUndo() || CanRedo()))
        RenumberAtoms(PairLessons(fSchoolLessons, lessons));
    CarryLocks(NoteLockedLessons(), {}, lessons);
    fSchoolLessons = std::move(lessons);
}

bool TKorvane_Project::CarryLocks(const TLockedLessons& before, const TLockFollow& how,
                                  const std::vector<TAtomLesson>& lessons) {
    if (fLockedSlots.empty()) return false;
    const TAtomRenumbering* renumbering = how.Renumbering;
    std::unordered_map<std::int32_t, const TAtomLesson*> byID;
    byID.reserve(lessons.size());
    for (const TAtomLesson& atom : lessons) byID.emplace(atom.AtomID, &atom);
    // An import names every lesson anew: the names are what stays.
    std::unordered_map<std::int32_t, TNamedLesson> named;
    if (how.ByName)
        for (const TAtomLesson& atom : lessons) named.emplace(atom.AtomID, NamedLessonOf(*fScheduleInput, atom));
    const auto same = [&](const TLockedLesson& noted, const TAtomLesson& atom) {
        return how.ByName ? noted.Named == named.at(atom.AtomID) : SameLesson(noted.Lesson, atom);
    };
    // A lesson the edit removed or changed may still sit in its cell, no longer the
    // school's: a lock on it would hold nothing the next run can place.
    std::set<std::int32_t> notInSchool;
    std::set<std::int32_t> unplaced;
    if (renumbering) {
        const std::vector<std::int32_t> gone = LessonsNotInSchool(*fScheduleResult);
        notInSchool.insert(gone.begin(), gone.end());
        unplaced.insert(fScheduleResult->UnplacedAtoms().begin(), fScheduleResult->UnplacedAtoms().end());
    }
    std::map<std::int32_t, TSlotKey> locks;
    std::map<std::int32_t, std::int32_t> lockOf;  // new number -> the lock's number before
    const auto keep = [&](std::int32_t to, std::int32_t from, const TSlotKey& slot) {
        locks.emplace(to, slot);
        lockOf.emplace(to, from);
    };
    std::vector<std::pair<std::int32_t, TSlotKey>> open;
    std::vector<std::pair<std::int32_t, TSlotKey>> dropped;
    for (const auto& [atomID, slot] : fLockedSlots) {
        if (renumbering) {
            if (const auto it = renumbering->find(atomID); it != renumbering->end()) {
                if (notInSchool.count(it->second) != 0) {
                    dropped.emplace_back(atomID, slot);
                } else {
                    keep(it->second, atomID, slot);
                }
                continue;
            }
        }
        open.emplace_back(atomID, slot);
    }
    // After a recheck the placed atoms are the placed lessons renumbered above: an
    // unplaced lesson can only be one of the unplaced ones.
    const auto isFree = [&](const TAtomLesson& atom) {
        return locks.count(atom.AtomID) == 0 && (renumbering == nullptr || unplaced.count(atom.AtomID) != 0);
    };
    const auto isRemainingHour = [&](const TAtomLesson& atom) {
        return locks.count(atom.AtomID) == 0 && notInSchool.count(atom.AtomID) == 0;
    };
    const auto lessonOf = [&](std::int32_t atomID) -> const TLockedLesson* {
        const auto noted = before.find(atomID);
        return noted != before.end() && noted->second.Lesson.AtomID >= 0 ? &noted->second : nullptr;
    };
    const auto first = [&](const auto& fits) -> const TAtomLesson* {
        for (const TAtomLesson& atom : lessons)
            if (fits(atom)) return &atom;
        return nullptr;
    };
    // Every lock whose own number is still its lesson keeps it before any other lock
    // looks for an hour of its lesson.
    std::vector<std::pair<std::int32_t, TSlotKey>> unmatched;
    for (const auto& [atomID, slot] : open) {
        const TLockedLesson* noted = lessonOf(atomID);
        const auto own = byID.find(atomID);
        const bool hasOwn = own != byID.end() && isFree(*own->second);
        // A recheck keeps every placed lesson whose class remains.
        if (renumbering != nullptr && noted != nullptr && noted->Placed) {
            dropped.emplace_back(atomID, slot);
        } else if (hasOwn && (noted == nullptr ? !how.ByName : same(*noted, *own->second))) {
            keep(atomID, atomID, slot);
        } else if (noted == nullptr) {
            dropped.emplace_back(atomID, slot);
        } else {
            unmatched.emplace_back(atomID, slot);
        }
    }
    for (const auto& [atomID, slot] : unmatched) {
        const TLockedLesson& noted = *lessonOf(atomID);
        const std::int32_t hour = noted.Lesson.SequenceIndex;
        const TAtomLesson* to = first([&](const TAtomLesson& atom) {
            return isFree(atom) && atom.SequenceIndex == hour && same(noted, atom);
        });
        // A lowered load left its lesson no hour without a cell (or, without a
        // timetable, not the hour it was): the lock goes to one of the hours that
        // remain, and the line says so.
        bool otherHour = false;
        if (!to) {
            to = first([&](const TAtomLesson& atom) { return isFree(atom) && same(noted, atom); });
            otherHour = to != nullptr && renumbering == nullptr && !how.Run;
        }
        if (!to && renumbering != nullptr) {
            to = first([&](const TAtomLesson& atom) { return isRemainingHour(atom) && same(noted, atom); });
            otherHour = to != nullptr;
        }
        if (otherHour) fMovedLocks.push_back({noted.Lesson, slot, NamesOf(noted.Named), fLockedWeeks});
        if (to) {
            keep(to->AtomID, atomID, slot);
        } else {
            dropped.emplace_back(atomID, slot);
        }
    }
    // Without a timetable nothing would show a lock outside the grid, nor could a run
    // hold it: a change drops it at once. A timetable keeps it on show, counted as not
    // enforced, as a run does (a new shape clears the timetable first).
    const std::size_t firstCellGone = dropped.size();
    if (!how.Run && !fScheduleResult) {
        const TGridCells grid(*fScheduleInput);
        for (auto it = locks.begin(); it != locks.end();) {
            if (grid.Has(it->second)) {
                ++it;
                continue;
            }
            dropped.emplace_back(lockOf.at(it->first), it->second);
            it = locks.erase(it);
        }
    }
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        const auto& [atomID, slot] = dropped[i];
        const TLockedLesson* noted = lessonOf(atomID);
        TAtomLesson gone = noted ? noted->Lesson : TAtomLesson{};
        gone.AtomID = atomID;
        const TLessonNames names = noted && !noted->Named.Class.isEmpty() ? NamesOf(noted->Named)
                                                                          : LessonNamesOf(*fScheduleInput, gone);
        fDroppedLocks.push_back({gone, slot, names, fLockedWeeks, i >= firstCellGone});
    }
    const bool changed = locks != fLockedSlots;
    fLockedSlots = std::move(locks);
    NoteLockLessons(lessons);
    if (changed) ++fChangeCount;
    return changed;
}

void TKorvane_Project::NoteLockLessons(const std::vector<TAtomLesson>& lessons) {
    std::unordered_map<std::int32_t, const TAtomLesson*> byID;
    byID.reserve(lessons.size());
    for (const TAtomLesson& atom : lessons) byID.emplace(atom.AtomID, &atom);
    TLockedLessons noted;
    for (const auto& [atomID, slot] : fLockedSlots) {
        TLockedLesson& lesson = noted[atomID];
        const auto it = byID.find(atomID);
        if (it == byID.end()) continue;
        lesson.Lesson = *it->second;
        lesson.Named = NamedLessonOf(*fScheduleInput, lesson.Lesson);
    }
    fLockLessons = std::move(noted);
    fLockedWeeks = fScheduleInput->Options().WeeksInCycle();
}

void TKorvane_Project::RenameLockLessons() {
    // The lessons cannot be followed now; their names and the cycle can, for the
    // change that can.
    fLockedWeeks = fScheduleInput->Options().WeeksInCycle();
    const auto renamed = [](QString& name, const QString& now) {
        if (!now.isEmpty()) name = now;
    };
    for (auto& [atomID, noted] : fLockLessons) {
        if (noted.Lesson.AtomID < 0) continue;
        const TNamedLesson now = NamedLessonOf(*fScheduleInput, noted.Lesson);
        renamed(noted.Named.Class, now.Class);
        renamed(noted.Named.Subject, now.Subject);
        renamed(noted.Named.Room, now.Room);
        for (std::size_t i = 0; i < noted.Named.Groups.size() && i < now.Groups.size(); ++i)
            renamed(noted.Named.Groups[i].second, now.Groups[i].second);
    }
}

void TKorvane_Project::NoteLockLessonsOfSchool() {
    fDroppedLocks.clear();
    fMovedLocks.clear();
    fSchoolLessons = AtomsOf(*fScheduleInput);
    // A file keeps each lock by its number, which the saved school's lessons give;
    // a lesson of the timetable beyond them is one the school no longer had.
    std::vector<TAtomLesson> lessons = fSchoolLessons;
    if (fScheduleResult)
        for (const TAtomLesson& atom : fScheduleResult->Atoms())
            if (atom.AtomID >= static_cast<std::int32_t>(fSchoolLessons.size())) lessons.push_back(atom);
    NoteLockLessons(lessons);
}

namespace {

// Two hours of one lesson trade cells: the timetable looks the same, only the numbers
// of the two cells change.
void TradeCells(TSchedule& schedule, const TAtomLesson& a, const TSlotKey& cellA,
                const TAtomLesson& b, const TSlotKey& cellB) {
    schedule.Unplace(a, cellA);
    schedule.Unplace(b, cellB);
    schedule.Place(a, cellB);
    schedule.Place(b, cellA);
}

}  // namespace

// A lowered load leaves more placed hours of a lesson than the school has: the recheck
// keeps the first in cell order and the rest sit as lessons no longer in the school.
// A locked hour is never one of those while an unlocked placed hour of its lesson
// remains: the two trade cells.
bool TKorvane_Project::KeepLockedHoursPlaced(TAtomRenumbering& renumbering) {
    if (fLockedSlots.empty()) return false;
    TScheduleResult& result = *fScheduleResult;
    const std::vector<std::int32_t> goneIDs = LessonsNotInSchool(result);
    if (goneIDs.empty()) return false;
    // Looked up for every hour of the school.
    const std::set<std::int32_t> notInSchool(goneIDs.begin(), goneIDs.end());
    std::set<std::int32_t> locked;  // by the recheck's numbers
    for (const auto& [atomID, slot] : fLockedSlots)
        if (const auto it = renumbering.find(atomID); it != renumbering.end())
            locked.insert(it->second);
    const auto atoms = AtomsByID(result);
    TSchedule& schedule = result.Schedule();
    bool traded = false;
    for (const std::int32_t goneID : goneIDs) {
        const auto gone = atoms.find(goneID);
        if (locked.count(goneID) == 0 || gone == atoms.end()) continue;
        const std::optional<TSlotKey> goneCell = CellOf(schedule, *gone->second);
        if (!goneCell) continue;
        for (const TAtomLesson& hour : result.Atoms()) {
            if (locked.count(hour.AtomID) != 0 || notInSchool.count(hour.AtomID) != 0 ||
                !SameLesson(hour, *gone->second))
                continue;
            const std::optional<TSlotKey> cell = CellOf(schedule, hour);
            if (!cell) continue;
            TradeCells(schedule, *gone->second, *goneCell, hour, *cell);
            locked.erase(goneID);
            locked.insert(hour.AtomID);
            for (auto& [old, now] : renumbering) {
                if (now == goneID) {
                    now = hour.AtomID;
                } else if (now == hour.AtomID) {
                    now = goneID;
                }
            }
            traded = true;
            break;
        }
    }
    return traded;
}

std::vector<std::pair<TAtomLesson, TSlotKey>> TKorvane_Project::MissedLocks() const {
    std::vector<std::pair<TAtomLesson, TSlotKey>> missed;
    if (!fScheduleResult || fLockedSlots.empty()) return missed;
    const TSchedule& schedule = fScheduleResult->Schedule();
    const auto atoms = AtomsByID(*fScheduleResult);
    for (const auto& [atomID, slot] : fLockedSlots) {
        const auto it = atoms.find(atomID);
        if (it == atoms.end()) continue;
        if (schedule.CheckedClassAtom(it->second->ClassID, slot) != atomID)
            missed.emplace_back(*it->second, slot);
    }
    return missed;
}

// ---------------------------------------------------------------------------
// Undo and redo

void TKorvane_Project::ExecuteCommand(std::unique_ptr<TKorvaneCommand> cmd) {
    if (!cmd) return;
    cmd->Execute(this);
    FreeAll(fRedoStack);
    fUndoStack.push_back(std::move(cmd));
    while (fUndoStack.size() > kUndoDepth) fUndoStack.pop_front();
    AfterCommandRun();
}

bool TKorvane_Project::Undo() {
    if (fUndoStack.empty()) return false;
    std::unique_ptr<TKorvaneCommand> cmd = std::move(fUndoStack.back());
    fUndoStack.pop_back();
    cmd->Undo(this);
    fRedoStack.push_back(std::move(cmd));
    AfterCommandRun();
    return true;
}

bool TKorvane_Project::Redo() {
    if (fRedoStack.empty()) return false;
    std::unique_ptr<TKorvaneCommand> cmd = std::move(fRedoStack.back());
    fRedoStack.pop_back();
    cmd->Execute(this);
    fUndoStack.push_back(std::move(cmd));
    AfterCommandRun();
    return true;
}

void TKorvane_Project::AfterCommandRun() {
    // Told once; the planner has gone on editing.
    fDroppedLocks.clear();
    fMovedLocks.clear();
    fIsModified = true;
    ++fChangeCount;
    RecomputeAtomConflicts();
}

QString TKorvane_Project::PeekUndoDescription(int language) const {
    return fUndoStack.empty() ? QString() : fUndoStack.back()->Description(language);
}

QString TKorvane_Project::PeekRedoDescription(int language) const {
    return fRedoStack.empty() ? QString() : fRedoStack.back()->Description(language);
}

void TKorvane_Project::ClearUndoRedo() {
    FreeAll(fRedoStack);
    FreeAll(fUndoStack);
}

// ---------------------------------------------------------------------------
// ID swaps

namespace {

void SwapIDsIn(std::vector<std::int32_t>& ids, std::int32_t idA, std::int32_t idB) {
    for (std::int32_t& id : ids) {
        if (id == idA) {
            id = idB;
        } else if (id == idB) {
            id = idA;
        }
    }
}

// The perspective codes of a layout's timetable element.
constexpr std::int32_t kEmbedClasses = 0;
constexpr std::int32_t kEmbedTeachers = 1;

// A printed timetable of that perspective would otherwise show the other record.
void SwapIDsInLayouts(std::vector<std::unique_ptr<TKorvane_PrintLayout>>& layouts,
                      std::int32_t perspective, std::int32_t idA, std::int32_t idB) {
    for (const auto& layout : layouts) {
        for (const auto& item : layout->Items()) {
            auto* embed = dynamic_cast<TKorvane_ScheduleEmbed*>(item.get());
            if (embed == nullptr || embed->Perspective() != perspective) continue;
            std::vector<std::int32_t> ids = embed->FilterIDs();
            SwapIDsIn(ids, idA, idB);
            embed->SetFilterIDs(std::move(ids));
        }
    }
}

void SwapID(std::int32_t& id, std::int32_t idA, std::int32_t idB) {
    if (id == idA) {
        id = idB;
    } else if (id == idB) {
        id = idA;
    }
}

}  // namespace

void TKorvane_Project::SwapClassIDsInProject(std::int32_t idA, std::int32_t idB) {
    if (idA == idB || !fScheduleInput->SwapClassIDs(idA, idB)) return;
    // A filter naming the old IDs would now show the other class.
    if (fScheduleViewMode == gpClass) SwapIDsIn(fScheduleFilterIDs, idA, idB);
    SwapIDsInLayouts(fPrintLayouts, kEmbedClasses, idA, idB);
    // The lessons of the locks and of the commands are the school's under the new IDs.
    for (auto& [atomID, noted] : fLockLessons) SwapID(noted.Lesson.ClassID, idA, idB);
    for (TAtomLesson& atom : fSchoolLessons) SwapID(atom.ClassID, idA, idB);
    if (fScheduleResult) {
        fScheduleResult->Schedule().SwapClassIDs(idA, idB);
        for (TAtomLesson& atom : fScheduleResult->MutableAtoms()) SwapID(atom.ClassID, idA, idB);
        RebuildGraphicsFromResult();
    }
    fIsModified = true;
    ++fChangeCount;
}

void TKorvane_Project::SwapTeacherIDsInProject(std::int32_t idA, std::int32_t idB) {
    if (idA == idB || !fScheduleInput->SwapTeacherIDs(idA, idB)) return;
    if (fScheduleViewMode == gpTeacher) SwapIDsIn(fScheduleFilterIDs, idA, idB);
    SwapIDsInLayouts(fPrintLayouts, kEmbedTeachers, idA, idB);
    const auto swapTeachers = [&](TAtomLesson& atom) {
        for (TGroupAssignment& group : atom.Groups) SwapID(group.TeacherID, idA, idB);
    };
    for (auto& [atomID, noted] : fLockLessons) swapTeachers(noted.Lesson);
    for (TAtomLesson& atom : fSchoolLessons) swapTeachers(atom);
    if (fScheduleResult) {
        fScheduleResult->Schedule().SwapTeacherIDs(idA, idB);
        for (TAtomLesson& atom : fScheduleResult->MutableAtoms()) swapTeachers(atom);
        RebuildGraphicsFromResult();
    }
    fIsModified = true;
    ++fChangeCount;
}

// ---------------------------------------------------------------------------
// Sheets

namespace {

// A card shows the lock of its atom as the project holds it now.
void MarkLockedCards(const TKorvane_Project& project, TKorvane_GridSheet& sheet) {
    for (const auto& card : sheet.AtomCards())
        card->SetLocked(project.IsAtomLocked(card->AtomID()));
}

}  // namespace

TKorvane_GridSheet* TKorvane_Project::FindSheetByWeek(std::int32_t w) const {
    for (const auto& sheet : fGridSheets)
        if (sheet->WeekIndex() == w) return sheet.get();
    return nullptr;
}

void TKorvane_Project::ClearGraphics() {
    fGridSheets.clear();
}

void TKorvane_Project::RebuildGraphicsFromResult() {
    ClearGraphics();
    if (!fScheduleResult || !fScheduleInput) return;
    const TSolverOptions& options = fScheduleInput->Options();
    for (std::int32_t w = 0; w < options.WeeksInCycle(); ++w) {
        auto sheet = std::make_unique<TKorvane_GridSheet>();
        sheet->SetStyle(fGridStyle);
        sheet->SetName(TextOf(kRowWeek) + u' ' + QString::number(w + 1));
        sheet->SetWeekIndex(w);
        sheet->SetHoursPerDay(options.HoursPerDay);
        sheet->SetWorkingDays(fScheduleInput->UnionWorkingDays());
        sheet->SetStartTimeMinutes(fStartTimeMinutes);
        sheet->SetLessonDurationMin(fLessonDurationMin);
        sheet->SetBreakDurations(fBreakDurations);
        sheet->SetShiftCount(options.ShiftCount);
        for (std::int32_t i = 0; i < kMaxShifts; ++i)
            sheet->SetShiftHours(i, options.ShiftHours[i]);
        sheet->RebuildFromResult(*fScheduleInput, &fScheduleResult->Schedule(),
                                 fScheduleResult->Atoms(), w, fScheduleViewMode, fScheduleFilterIDs,
                                 fScheduleSortBy, fShiftFilter);
        MarkLockedCards(*this, *sheet);
        fGridSheets.push_back(std::move(sheet));
    }
    RecomputeAtomConflicts();
}

void TKorvane_Project::SetCardSlots(std::int32_t week,
                                    std::initializer_list<TCardSlotChange> changes) {
    TKorvane_GridSheet* sheet = FindSheetByWeek(week);
    if (sheet == nullptr) return;
    // Every card is matched before any moves, so that in a swap a card that just got
    // its new slot is not matched again.
    std::vector<std::pair<TKorvane_AtomCard*, TSlotKey>> moves;
    for (const auto& card : sheet->AtomCards()) {
        for (const TCardSlotChange& change : changes) {
            if (card->AtomID() != change.AtomID) continue;
            moves.emplace_back(card.get(), change.Slot);
            break;
        }
    }
    if (moves.empty()) return;
    for (const auto& [card, slot] : moves) card->SetSlot(slot);
    sheet->RelayoutCards();
}

void TKorvane_Project::SetCardsLocked(std::int32_t week, std::int32_t atomID, bool locked) {
    ++fChangeCount;
    TKorvane_GridSheet* sheet = FindSheetByWeek(week);
    if (sheet == nullptr) return;
    for (const auto& card : sheet->AtomCards())
        if (card->AtomID() == atomID) card->SetLocked(locked);
}

// ---------------------------------------------------------------------------
// Conflicts

namespace {

bool ChangesANumber(const TAtomRenumbering& renumbering) {
    return std::any_of(renumbering.begin(), renumbering.end(),
                       [](const auto& ids) { return ids.first != ids.second; });
}

bool SameRecord(const TViolation& a, const TViolation& b) {
    return a.Kind == b.Kind && a.AtomID == b.AtomID && a.ClassID == b.ClassID && a.Slot == b.Slot &&
           a.Description == b.Description;
}

// An unplaced lesson is listed twice by the result (the check's record and the
// builder's own); one entry of the same record is enough to show.
std::vector<std::size_t> ViolationsWithoutCard(const TScheduleResult& result,
                                               const std::set<std::int32_t>& cardAtoms) {
    const std::vector<TViolation>& hard = result.HardViolations();
    const std::vector<std::vector<std::int32_t>> named =
        LessonsNamedByEachViolation(hard, result.Schedule(), result.Atoms());
    std::vector<std::size_t> unmarked;
    for (std::size_t i = 0; i < hard.size(); ++i) {
        const bool onACard = std::any_of(named[i].begin(), named[i].end(),
                                         [&](std::int32_t atomID) { return cardAtoms.count(atomID) != 0; });
        const bool repeated = std::any_of(unmarked.begin(), unmarked.end(),
                                          [&](std::size_t kept) { return SameRecord(hard[kept], hard[i]); });
        if (!onACard && !repeated) unmarked.push_back(i);
    }
    return unmarked;
}

// Each number to where a second renumbering took the number the first gave it; a
// number the second dropped goes.
void ThenRenumber(TAtomRenumbering& renumbering, const TAtomRenumbering& then) {
    for (auto it = renumbering.begin(); it != renumbering.end();) {
        const auto next = then.find(it->second);
        if (next == then.end()) {
            it = renumbering.erase(it);
        } else {
            it->second = next->second;
            ++it;
        }
    }
}

}  // namespace

void TKorvane_Project::RecomputeAtomConflicts() {
    fConflictCount = 0;
    fUnmarkedHardViolations.clear();
    if (!fScheduleResult) {
        FollowLocksWithoutResult();
        return;
    }
    // The marks follow the result's hard violations, and every view reads its counts:
    // both must describe the schedule as it is now, after a hand edit, an edit of the
    // school's data, or a file that keeps none of them.
    const TLockedLessons locked = NoteLockedLessons();
    const std::size_t placedBefore =
        fScheduleResult->Atoms().size() -
        std::min(fScheduleResult->Atoms().size(), fScheduleResult->UnplacedAtoms().size());
    TAtomRenumbering renumbering;
    const bool rechecked = RecheckResult(*fScheduleInput, *fScheduleResult, &renumbering);
    if (rechecked && KeepLockedHoursPlaced(renumbering)) {
        // The traded cells are matched anew: each lesson's own number now holds.
        TAtomRenumbering again;
        RecheckResult(*fScheduleInput, *fScheduleResult, &again);
        ThenRenumber(renumbering, again);
    }
    const bool locksMoved = rechecked && CarryLocks(locked, {&renumbering}, fScheduleResult->Atoms());
    if (!rechecked) RenameLockLessons();
    // A lesson the recheck dropped (its class is gone) keeps no number: the commands
    // that name it must not meet the number again, and its cards go.
    const bool lessonsLost = renumbering.size() < placedBefore;
    if (rechecked && (ChangesANumber(renumbering) || lessonsLost)) {
        std::vector<std::pair<std::int32_t, std::int32_t>> selected;  // (week, new number)
        for (const auto& sheet : fGridSheets)
            for (const auto& card : sheet->AtomCards()) {
                const auto it = renumbering.find(card->AtomID());
                if (card->Selected() && it != renumbering.end()) selected.emplace_back(sheet->WeekIndex(), it->second);
            }
        RenumberAtoms(renumbering);
        RebuildGraphicsFromResult();  // marks the new cards; the next recheck renumbers nothing
        for (const auto& [week, atomID] : selected)
            if (TKorvane_GridSheet* sheet = FindSheetByWeek(week))
                if (TKorvane_AtomCard* card = sheet->FindCardByAtomID(atomID)) card->SetSelected(true);
        return;
    }
    if (locksMoved)
        for (const auto& sheet : fGridSheets) MarkLockedCards(*this, *sheet);
    MarkCardConflicts();
}

void TKorvane_Project::RenumberAtoms(const TAtomRenumbering& renumbering) {
    for (const auto& cmd : fUndoStack) cmd->RenumberAtoms(renumbering);
    for (const auto& cmd : fRedoStack) cmd->RenumberAtoms(renumbering);
    PruneVoidCommands();
}

void TKorvane_Project::PruneVoidCommands() {
    // A command whose lessons all left the school would undo nothing under its name.
    const auto isVoid = [](const std::unique_ptr<TKorvaneCommand>& cmd) { return cmd->IsVoid(); };
    std::erase_if(fUndoStack, isVoid);
    std::erase_if(fRedoStack, isVoid);
}

void TKorvane_Project::MarkCardConflicts() {
    const int language = CurrentLanguage();
    std::set<std::int32_t> cardAtoms;
    for (const auto& sheet : fGridSheets) {
        std::vector<TCardPosition> cards;
        cards.reserve(sheet->AtomCards().size());
        for (const auto& card : sheet->AtomCards()) {
            cards.push_back({card->AtomID(), card->ClassID(), card->Slot()});
            cardAtoms.insert(card->AtomID());
            TSlotKey locked;
            card->SetLockMissed(TryGetLockSlot(card->AtomID(), locked) && !(locked == card->Slot()));
        }
        const std::vector<TCardConflict> marks =
            FindSheetConflicts(*fScheduleInput, *fScheduleResult, cards, language);
        for (std::size_t i = 0; i < marks.size(); ++i) {
            TKorvane_AtomCard& card = *sheet->AtomCards()[i];
            card.SetHasConflict(marks[i].HasConflict);
            card.SetConflictReason(marks[i].Reason);
            if (marks[i].HasConflict) ++fConflictCount;
        }
    }
    fUnmarkedHardViolations = ViolationsWithoutCard(*fScheduleResult, cardAtoms);
}

std::vector<TCardConflict> FindSheetConflicts(const TScheduleInput& input,
                                              const TScheduleResult& result,
                                              std::span<const TCardPosition> cards, int language) {
    const TSheetConflictCheck check(input, result, cards, language);
    std::vector<TCardConflict> marks;
    marks.reserve(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) marks.push_back(check.Check(i));
    return marks;
}

QString CellName(const TSlotKey& slot, std::int32_t weeksInCycle) {
    constexpr int kRowFirstShortDay = 271;
    QString name = TextOf(kRowFirstShortDay + static_cast<int>(slot.Day)) + u' ' + QString::number(slot.Hour + 1);
    if (weeksInCycle > 1) name = TextOf(kRowWeek) + u' ' + QString::number(slot.Week + 1) + QStringLiteral(", ") + name;
    return name;
}

TSchoolNames SchoolNamesOf(const TScheduleInput& input) {
    TSchoolNames names;
    for (const TClassInfo& c : input.AllClasses())
        names.Classes.emplace(c.ID, QString::fromStdString(c.Name));
    for (const TSubjectInfo& subject : input.AllSubjects())
        names.Subjects.emplace(subject.ID, QString::fromStdString(subject.Name));
    for (const TTeacherInfo& teacher : input.AllTeachers())
        names.Teachers.emplace(teacher.ID, QString::fromStdString(teacher.Name));
    return names;
}

TLessonNames LessonNamesOf(const TSchoolNames& names, const TAtomLesson& lesson) {
    const auto nameIn = [](const std::map<std::int32_t, QString>& table, std::int32_t id) {
        const auto it = table.find(id);
        return it == table.end() ? QString() : it->second;
    };
    TLessonNames named{nameIn(names.Classes, lesson.ClassID), nameIn(names.Subjects, lesson.SubjectID), {}};
    for (const TGroupAssignment& group : lesson.Groups) {
        const QString teacher = nameIn(names.Teachers, group.TeacherID);
        if (!teacher.isEmpty() && !named.Teachers.contains(teacher)) named.Teachers << teacher;
    }
    return named;
}

TLessonNames LessonNamesOf(const TScheduleInput& input, const TAtomLesson& lesson) {
    // Only the lesson's own records: a name is asked for each line of a status text.
    TSchoolNames names;
    TClassInfo cls;
    if (input.FindClass(lesson.ClassID, cls)) names.Classes.emplace(cls.ID, QString::fromStdString(cls.Name));
    TSubjectInfo subject;
    if (input.FindSubject(lesson.SubjectID, subject))
        names.Subjects.emplace(subject.ID, QString::fromStdString(subject.Name));
    for (const TGroupAssignment& group : lesson.Groups) {
        TTeacherInfo teacher;
        if (input.FindTeacher(group.TeacherID, teacher))
            names.Teachers.emplace(teacher.ID, QString::fromStdString(teacher.Name));
    }
    return LessonNamesOf(names, lesson);
}

QString LessonName(const TLessonNames& names, const std::optional<TSlotKey>& cell,
                   std::int32_t weeksInCycle) {
    QStringList head;
    if (!names.Class.isEmpty()) head << names.Class;
    if (!names.Subject.isEmpty()) head << names.Subject;
    QStringList detail;
    if (!names.Teachers.isEmpty()) detail << names.Teachers.join(u'/');
    if (cell) detail << CellName(*cell, weeksInCycle);
    QString name = head.join(u' ');
    if (!detail.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + u'(' +
                detail.join(QStringLiteral(", ")) + u')';
    return name;
}

QString LessonName(const TScheduleInput& input, const TAtomLesson& lesson,
                   const std::optional<TSlotKey>& cell) {
    return LessonName(LessonNamesOf(input, lesson), cell, input.Options().WeeksInCycle());
}

QString CardHint(const TKorvane_Project& project, const TKorvane_AtomCard& card) {
    QStringList lines;
    if (card.HasConflict()) lines << card.ConflictReason();
    TSlotKey locked;
    if (card.LockMissed() && project.TryGetLockSlot(card.AtomID(), locked))
        lines << FillPlaceholders(TextOf(kRowLockMissed),
                                  {CellName(locked, project.Input().Options().WeeksInCycle())});
    return lines.join(u'\n');
}

// ---------------------------------------------------------------------------
// Import

TNamedLesson NamedLessonOf(const TScheduleInput& input, const TAtomLesson& lesson) {
    TNamedLesson named;
    TClassInfo cls;
    if (input.FindClass(lesson.ClassID, cls)) named.Class = QString::fromStdString(cls.Name);
    TSubjectInfo subject;
    if (input.FindSubject(lesson.SubjectID, subject)) named.Subject = QString::fromStdString(subject.Name);
    TRoomInfo room;
    if (input.FindRoom(lesson.RoomID, room)) named.Room = QString::fromStdString(room.Name);
    for (const TGroupAssignment& group : lesson.Groups) {
        TTeacherInfo teacher;
        named.Groups.emplace_back(group.GroupIndex, input.FindTeacher(group.TeacherID, teacher)
                                                        ? QString::fromStdString(teacher.Name)
                                                        : QString());
    }
    return named;
}

void TKorvane_Project::ReplaceInput(TScheduleInput input) {
    const TSolverOptions options = fScheduleInput->Options();
    ReplaceInput(std::move(input), options);
}

void TKorvane_Project::ReplaceInput(TScheduleInput input, const TSolverOptions& options) {
    input.SetOptions(options);
    const TLockedLessons before = NoteLockedLessons();
    *fScheduleInput = std::move(input);
    fScheduleResult.reset();
    ClearGraphics();
    // An undone lock would come back for a lesson of the old timetable.
    ClearUndoRedo();
    fScheduleFilterIDs.clear();
    fDroppedLocks.clear();
    fMovedLocks.clear();
    fConflictCount = 0;
    fUnmarkedHardViolations.clear();
    // Every table is numbered anew: a lock stays with the lesson of the same names.
    fSchoolLessons = AtomsOf(*fScheduleInput);
    CarryLocks(before, {.ByName = true}, fSchoolLessons);
    ++fInputReplacements;
    fIsModified = true;
    ++fChangeCount;
}

// ---------------------------------------------------------------------------
// Unit procedures

TKorvane_Project* CurrentProject() {
    return CurrentProjectSlot().get();
}

void SetCurrentProject(std::unique_ptr<TKorvane_Project> project) {
    CurrentProjectSlot() = std::move(project);
}

TSolverOptions ApplySolverQualityPreset(TSolverQuality quality, const TSolverOptions& base) {
    TSolverOptions options = base;
    switch (quality) {
        case sqFast:
        case sqBalanced:
            options.TimeLimitMs = 180000;
            options.MaxBacktrackSteps = 10000000;
            options.AnnealingIterations = 2000000;
            options.InitialTemperature = 12.0;
            options.CoolingFactor = 0.998;
            break;
        case sqThorough:
            options.TimeLimitMs = 900000;
            options.MaxBacktrackSteps = 100000000;
            options.AnnealingIterations = 10000000;
            options.InitialTemperature = 15.0;
            options.CoolingFactor = 0.9995;
            break;
        default:
            break;
    }
    return options;
}

void SortTeachers(std::span<TTeacherInfo> items) {
    SortByNaturalName(items);
}
void SortSubjects(std::span<TSubjectInfo> items) {
    SortByNaturalName(items);
}
void SortClasses(std::span<TClassInfo> items) {
    SortByNaturalName(items);
}
void SortRooms(std::span<TRoomInfo> items) {
    SortByNaturalName(items);
}

}  // namespace korvane
