#pragma once
// Frustums for tests of the targeting code that reads them: each is set by
// name, with its planes, apex and cone range, as a record of the current
// target frustum manager (records and frames held here, not in the manager's
// heap). The manager hands them out as it hands out loaded ones, until a
// CalculateFrustums rebuilds them from their records (these hold nothing).
// Header-only.
#include <deque>
#include <string>
#include <vector>

#include "game/Camera/TargetFrustumManager.h"
#include "qv/core/QVString.h"

struct TestFrustumsStore {
    std::deque<std::string> names;
    std::vector<TargetFrustum> records;
    std::vector<TargetFrustumInternal> frames;
    TargetFrustumList list;
};

inline TestFrustumsStore& TestFrustums_Store() {
    static TestFrustumsStore store;
    return store;
}

// Points the current manager at the records held here.
inline void TestFrustums_Attach() {
    TestFrustumsStore& s = TestFrustums_Store();
    for (size_t i = 0; i < s.records.size(); i++) s.frames[i].pFrustumData = &s.records[i];
    s.list.pFrustum = s.records.data();
    s.list.iFrustumCount = (int)s.records.size();
    if (TargetFrustumManager* m = TargetFrustumManager::Get()) {
        m->m_pTargetFrustumList = &s.list;
        m->m_pInternal = s.frames.data();
    }
}

// Sets (or replaces) the frustum of that name, matched ignoring case.
inline void TestFrustums_Set(const char* name, const QVFrustum& planes, const QVVector3& apex,
                             float coneRange = 0.0f) {
    TestFrustumsStore& s = TestFrustums_Store();
    int i = -1;
    for (size_t k = 0; k < s.names.size() && i < 0; k++)
        if (Str_CompareIgnoreCase(s.names[k].c_str(), name) == 0) i = (int)k;
    if (i < 0) {
        s.names.push_back(name);
        s.records.emplace_back();
        s.records.back().pName = s.names.back().c_str();
        s.frames.emplace_back();
        i = (int)s.records.size() - 1;
    }
    s.records[i].coneRange = coneRange;
    s.frames[i].frustum = planes;
    s.frames[i].offset = Matrix::identity;
    s.frames[i].offset.SetTranslation(apex);
    s.frames[i].projectionMatrix = Matrix::identity;
    TestFrustums_Attach();
}

// Forgets the frustums; the manager is left with none.
inline void TestFrustums_Clear() {
    TestFrustumsStore& s = TestFrustums_Store();
    if (TargetFrustumManager* m = TargetFrustumManager::Get()) {
        if (m->m_pInternal == s.frames.data()) {
            m->m_pTargetFrustumList = nullptr;
            m->m_pInternal = nullptr;
        }
    }
    for (TargetFrustum& r : s.records) r.pName = nullptr;
    s.records.clear();
    s.frames.clear();
    s.names.clear();
    s.list.pFrustum = nullptr;
    s.list.iFrustumCount = 0;
}

// Everything with x at least `x` (the other five planes hold everything).
inline QVFrustum TestFrustums_XAtLeast(float x) {
    QVFrustum f;
    f.SetPlane(0, QVVector4(1.0f, 0.0f, 0.0f, -x));
    for (int i = 1; i < 6; i++) f.SetPlane(i, QVVector4(1.0f, 0.0f, 0.0f, 1.0e9f));
    return f;
}
// Six planes that hold everything (every plane faces +x with a huge offset).
inline QVFrustum TestFrustums_Everything() { return TestFrustums_XAtLeast(-1.0e9f); }
