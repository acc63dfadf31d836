#pragma once
// Decomposition of the teaching load into lesson atoms: one atom per lesson hour
// of each (class, subject) pair, carrying the teacher of every group taught in
// that hour and the room the lesson needs.
//
// Atom IDs depend on the input's content only. The pairs are taken in ascending
// (ClassID, SubjectID) order, so the order in which loads were added, removed or
// edited never moves an atom to another ID, and every class owns one consecutive
// block of IDs per subject. Within a pair the loads are ordered by TeacherID
// (stable, so loads of one teacher keep their list order).

#include <cstdint>
#include <map>
#include <vector>

#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class EAtomDecomposition : public EEngine {
public:
    using EEngine::EEngine;
};

using TAtomIDs = std::vector<std::int32_t>;

// The atoms of one run with their lookups. Atoms[i].AtomID == i, so the atom
// array is the dense per-atom table; the lookups list atom IDs in ascending order
// and are ordered maps (iteration by ascending key).
struct TAtomDecomposition {
    std::vector<TAtomLesson> Atoms;
    std::map<std::int32_t, TAtomIDs> AtomsByClass;
    // A teacher who teaches two groups of one atom holds its ID twice.
    std::map<std::int32_t, TAtomIDs> AtomsByTeacher;
    std::map<TClassSubjectKey, TAtomIDs> AtomsByClassSubject;

    // Empties the three lookups (Atoms stays).
    void InitDictionaries();
    // Releases the three lookups; Atoms stays and outlives them.
    void FreeDictionaries();

    std::int32_t AtomCount() const { return static_cast<std::int32_t>(Atoms.size()); }
    // The atom with that ID, or nullptr when there is none (a schedule cell may
    // name an ID of another run).
    const TAtomLesson* FindAtom(std::int32_t atomID) const;

    // The stored ID list, or an empty one. The reference is valid until the
    // lookups are freed or changed.
    const TAtomIDs& AtomsForClass(std::int32_t classID) const;
    const TAtomIDs& AtomsForTeacher(std::int32_t teacherID) const;
    const TAtomIDs& AtomsForClassSubject(std::int32_t classID, std::int32_t subjectID) const;
};

class TAtomDecomposer {
public:
    // The input is borrowed and only read; a null input raises EAtomDecomposition.
    explicit TAtomDecomposer(const TScheduleInput* input);

    // Raises EAtomDecomposition at the first pair (in ascending class, subject
    // order) whose class, subject, split or loads do not fit together.
    TAtomDecomposition Decompose() const;

private:
    struct TPairPlan;

    TPairPlan PlanPair(const TClassSubjectKey& key, std::vector<TLoad>& loads) const;
    static void AppendAtoms(const TPairPlan& plan, TAtomDecomposition& out);

    const TScheduleInput* FInput;
};

}  // namespace korvane
