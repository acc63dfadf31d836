/*
 * Splits the input's teaching loads into lesson atoms, one per hour of each (class, subject) pair.
 * Decompose first groups every load by its pair in an ordered map, so pairs are visited in
 * ascending (ClassID, SubjectID) order. PlanPair then checks that the pair's class, subject, split
 * and loads fit together and sorts the loads by teacher. AppendAtoms gives each new atom the next
 * index of Atoms as its ID and files it in the class, teacher and pair lookups. Every missing key
 * in any lookup yields the same static empty list.
 */
#include "engine/UnitVyTableAtoms.h"

#include <algorithm>

#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// The largest split PlanPair accepts: a pair's group count must lie in 1..kMaxGroups, with exactly
// one load per group.
constexpr std::int32_t kMaxGroups = 4;
// No grid holds more lesson hours of one pair than it has slots; a pair asking
// for more is refused before one atom per hour is made.
constexpr std::int32_t kMaxHoursPerCycle = kMaxWeeksInCycle * kDaysPerWeek * kMaxHoursPerDay;

// A function-local static, so the reference Lookup returns stays valid after the call and is
// shared by every miss.
const TAtomIDs& EmptyIDs() {
    static const TAtomIDs empty;
    return empty;
}

// Uses find rather than operator[], so a const map is only read and never gains a key.
template <typename Map, typename Key>
const TAtomIDs& Lookup(const Map& map, const Key& key) {
    const auto it = map.find(key);
    return it == map.end() ? EmptyIDs() : it->second;
}

// Ordered by (ClassID, SubjectID): the order that fixes the atom IDs.
using TLoadGroups = std::map<TClassSubjectKey, std::vector<TLoad>>;

// Within a pair the loads keep the order of the input's list; SortLoadsByTeacher relies on that
// order for loads of equal TeacherID.
TLoadGroups GroupLoadsByClassSubject(const std::vector<TLoad>& loads) {
    TLoadGroups groups;
    for (const TLoad& load : loads)
        groups[TClassSubjectKey::Make(load.ClassID, load.SubjectID)].push_back(load);
    return groups;
}

void SortLoadsByTeacher(std::vector<TLoad>& loads) {
    // Stable, so two loads of one teacher keep their list order and group numbers repeat from run
    // to run.
    std::stable_sort(loads.begin(), loads.end(),
                     [](const TLoad& a, const TLoad& b) { return a.TeacherID < b.TeacherID; });
}

// Gives the hours per cycle shared by every group of the pair.
std::int32_t CheckSplitLoads(const std::vector<TLoad>& loads, std::int32_t groupCount,
                             const char* className, const char* subjectName) {
    // The checks run in order: no loads, load count differing from the split, first load's hours
    // out of 1..kMaxHoursPerCycle, then any later load with other hours. For example, split 2 with
    // loads of 3 and 2 hours fails at the second load.
    if (loads.empty())
        throw EAtomDecomposition(
            Format("<%s, %s>: yük tapılmadı, atom yaradıla bilməz.", className, subjectName));
    const auto loadCount = static_cast<std::int32_t>(loads.size());
    if (loadCount != groupCount)
        throw EAtomDecomposition(Format("<%s, %s>: split=%d, ancaq %d müəllim yükü mövcuddur.",
                                        className, subjectName, groupCount, loadCount));
    // The first load fixes the hours, so the range is tested once; the loop below only requires
    // every other load to match it.
    const std::int32_t hours = loads.front().HoursPerCycle;
    if (hours < 1)
        throw EAtomDecomposition(
            Format("<%s, %s>: HoursPerCycle %d (>=1 olmalı).", className, subjectName, hours));
    if (hours > kMaxHoursPerCycle)
        throw EAtomDecomposition(Format("<%s, %s>: HoursPerCycle %d (<=%d olmalı).", className,
                                        subjectName, hours, kMaxHoursPerCycle));
    for (std::int32_t i = 1; i < loadCount; ++i) {
        if (loads[i].HoursPerCycle != hours)
            throw EAtomDecomposition(
                Format("<%s, %s>: split=%d, müəllim saatları eyni deyil (birinci=%d, %d-cisi=%d).",
                       className, subjectName, groupCount, hours, i + 1, loads[i].HoursPerCycle));
    }
    return hours;
}

}  // namespace

// ------------------------------------------------------------ decomposition

void TAtomDecomposition::InitDictionaries() {
    AtomsByClass.clear();
    AtomsByTeacher.clear();
    AtomsByClassSubject.clear();
}

void TAtomDecomposition::FreeDictionaries() {
    AtomsByClass = {};
    AtomsByTeacher = {};
    AtomsByClassSubject = {};
}

const TAtomLesson* TAtomDecomposition::FindAtom(std::int32_t atomID) const {
    // An out-of-range ID or an entry whose AtomID differs gives nullptr rather than the atom at
    // that index.
    if (atomID < 0 || atomID >= AtomCount()) return nullptr;
    const TAtomLesson& atom = Atoms[static_cast<std::size_t>(atomID)];
    return atom.AtomID == atomID ? &atom : nullptr;
}

const TAtomIDs& TAtomDecomposition::AtomsForClass(std::int32_t classID) const {
    return Lookup(AtomsByClass, classID);
}

const TAtomIDs& TAtomDecomposition::AtomsForTeacher(std::int32_t teacherID) const {
    return Lookup(AtomsByTeacher, teacherID);
}

const TAtomIDs& TAtomDecomposition::AtomsForClassSubject(std::int32_t classID,
                                                         std::int32_t subjectID) const {
    return Lookup(AtomsByClassSubject, TClassSubjectKey::Make(classID, subjectID));
}

// --------------------------------------------------------------- decomposer

// Everything the atoms of one pair share.
struct TAtomDecomposer::TPairPlan {
    TClassSubjectKey Key;
    std::vector<TGroupAssignment> Groups;
    std::int32_t Hours = 0;
    std::int32_t RoomID = -1;
};

TAtomDecomposer::TAtomDecomposer(const TScheduleInput* input) : FInput(input) {
    if (input == nullptr) throw EAtomDecomposition("TAtomDecomposer: AInput nil ola bilməz.");
}

// The loads are taken by non-const reference because they are sorted in place before the groups
// are built from them.
TAtomDecomposer::TPairPlan TAtomDecomposer::PlanPair(const TClassSubjectKey& key,
                                                     std::vector<TLoad>& loads) const {
    TClassInfo cls;
    if (!FInput->FindClass(key.ClassID, cls))
        throw EAtomDecomposition(
            Format("%d ID-li sinif input-da yoxdur (yük yenilənib?).", key.ClassID));
    TSubjectInfo subject;
    if (!FInput->FindSubject(key.SubjectID, subject))
        throw EAtomDecomposition(
            Format("%d ID-li fənn input-da yoxdur (yük yenilənib?).", key.SubjectID));
    const std::int32_t groupCount = FInput->GetSplit(key.SubjectID, key.ClassID);
    if (groupCount < 1 || groupCount > kMaxGroups)
        throw EAtomDecomposition(Format("<%s, %s>: split=%d 1..%d aralığında deyil.",
                                        cls.Name.c_str(), subject.Name.c_str(), groupCount,
                                        kMaxGroups));
    SortLoadsByTeacher(loads);
    TPairPlan plan;
    plan.Key = key;
    plan.Hours = CheckSplitLoads(loads, groupCount, cls.Name.c_str(), subject.Name.c_str());
    plan.RoomID = FInput->ResolveRoom(key.ClassID, key.SubjectID);
    plan.Groups.reserve(loads.size());
    // Group g takes the g-th load after the sort, so group numbers follow ascending TeacherID.
    for (std::size_t g = 0; g < loads.size(); ++g)
        plan.Groups.push_back(TGroupAssignment{static_cast<std::int32_t>(g), loads[g].TeacherID});
    return plan;
}

void TAtomDecomposer::AppendAtoms(const TPairPlan& plan, TAtomDecomposition& out) {
    // operator[] creates the pair's entries even before the first ID. References into a std::map
    // stay valid while other keys are inserted, so these are taken once, outside the loop.
    TAtomIDs& classIDs = out.AtomsByClass[plan.Key.ClassID];
    TAtomIDs& pairIDs = out.AtomsByClassSubject[plan.Key];
    std::vector<TAtomIDs*> teacherIDs;
    teacherIDs.reserve(plan.Groups.size());
    for (const TGroupAssignment& group : plan.Groups)
        teacherIDs.push_back(&out.AtomsByTeacher[group.TeacherID]);

    // IDs continue from the current size, which keeps Atoms[i].AtomID == i. For example, a 3-hour
    // pair appended after 5 atoms gets IDs 5, 6 and 7 with SequenceIndex 0, 1 and 2.
    for (std::int32_t k = 0; k < plan.Hours; ++k) {
        const auto id = static_cast<std::int32_t>(out.Atoms.size());
        out.Atoms.push_back(TAtomLesson{id, plan.Key.ClassID, plan.Key.SubjectID, plan.Groups, k,
                                        plan.Hours, plan.RoomID});
        classIDs.push_back(id);
        // A teacher of two groups appears twice in teacherIDs, both pointing at one list, so that
        // list receives the ID twice.
        for (TAtomIDs* ids : teacherIDs) ids->push_back(id);
        pairIDs.push_back(id);
    }
}

TAtomDecomposition TAtomDecomposer::Decompose() const {
    TAtomDecomposition out;
    out.InitDictionaries();
    TLoadGroups groups = GroupLoadsByClassSubject(FInput->AllLoads());
    // A throw from PlanPair ends the loop; the partly filled result is local and is discarded.
    for (auto& [key, loads] : groups) AppendAtoms(PlanPair(key, loads), out);
    return out;
}

}  // namespace korvane
