#pragma once
// Lines for tests of the actor code that follows them: a real straight or
// spline line through the given points, each added in a record of its own
// to a line manager that the helper owns and makes current while lines are
// added (the caller keeps the lines alive until TestLines_Clear).
#include <vector>

#include "game/Tools/LineManager.h"

struct TestLine {
    LineList list;
    TestLine(LineType type, const std::vector<QVVector3>& pts, LinePropertyData* props = nullptr)
        : list(type, -1, pts.data(), (int)pts.size(), nullptr) {
        if (props) {
            if (props->bHasHardEdgeAtStart) list.iFlags |= LLF_HardEdgeAtStart;
            if (props->bHasHardEdgeAtEnd) list.iFlags |= LLF_HardEdgeAtEnd;
            list.fYoffset = props->fYoffset;
        }
    }
};

inline LineManager& TestLines_Manager() {
    static LineManager manager;
    return manager;
}

inline void TestLines_Add(TestLine* line) {
    LineManager& m = TestLines_Manager();
    LineManager::pInstance = &m;
    if (m.iNumLines >= LineManager::kMaxRecords) return;
    LineDataLists& r = m.pLines[m.iNumLines++];
    r = LineDataLists();
    r.pLinesStatic = &line->list;
    m.RecordsChanged();
}

// A line that the manager owns, as a line prop's lines are: the manager's
// Deinit (the level's lines unloaded) destroys it.
inline LineList* TestLines_AddOwned(LineType type, const std::vector<QVVector3>& pts) {
    LineManager& m = TestLines_Manager();
    LineManager::pInstance = &m;
    if (m.iNumLines >= LineManager::kMaxRecords) return nullptr;
    LineDataLists& r = m.pLines[m.iNumLines++];
    r = LineDataLists();
    r.pLinesStatic = QV_NEW LineList(type, -1, pts.data(), (int)pts.size(), nullptr);
    m.RecordsChanged();
    return r.pLinesStatic;
}

// Forgets the lines (their owners destroy them).
inline void TestLines_Clear() {
    LineManager& m = TestLines_Manager();
    for (int i = 0; i < m.iNumLines; i++) m.pLines[i] = LineDataLists();
    m.iNumLines = 0;
    m.RecordsChanged();
    if (LineManager::pInstance == &m) LineManager::pInstance = nullptr;
}
