// The target frustums' test seam (TestTargetFrustums.h).
// Stands in for: src/game/Camera/TargetFrustumManager.cpp
#include "support/game/TestTargetFrustums.h"

#include <memory>
#include <string>

#include "qv/core/QVString.h"

namespace {

struct SeamFrustum {
    std::string name;
    QVFrustum planes;
    TargetFrustum record;
    QVVector3 apex;
};

// Each frustum has its own allocation, so the pointers GetFrustum hands out survive the list
// growing.
std::vector<std::unique_ptr<SeamFrustum>>& SeamFrustums() {
    static std::vector<std::unique_ptr<SeamFrustum>> list;
    return list;
}

SeamFrustum* SeamFind(const char* name) {
    for (auto& f : SeamFrustums())
        if (name && Str_CompareIgnoreCase(f->name.c_str(), name) == 0) return f.get();
    return nullptr;
}

}  // namespace

void TestFrustums_Set(const char* name, const QVFrustum& planes, const QVVector3& apex, float coneRange) {
    SeamFrustum* f = SeamFind(name);
    if (!f) {
        SeamFrustums().push_back(std::make_unique<SeamFrustum>());
        f = SeamFrustums().back().get();
        f->name = name;
    }
    // A known name is updated in place, so pointers handed out earlier see the new planes and cone
    // range.
    f->planes = planes;
    f->apex = apex;
    f->record.coneRange = coneRange;
}

// Frees the frustums, so no info filled by GetFrustum may be used after it.
void TestFrustums_Clear() {
    SeamFrustums().clear();
    TestFrustums_Calculated().clear();
    TestFrustums_Asked().clear();
}

std::vector<Matrix>& TestFrustums_Calculated() {
    static std::vector<Matrix> log;
    return log;
}

std::vector<std::string>& TestFrustums_Asked() {
    static std::vector<std::string> log;
    return log;
}

QVFrustum TestFrustums_Everything() { return TestFrustums_XAtLeast(-1.0e9f); }

QVFrustum TestFrustums_XAtLeast(float x) {
    QVFrustum f;
    // A point is inside when x plus the plane's offset isn't negative: for a limit of 5 the offset
    // is -5, so x 7 gives 2 and is in, x 3 gives -2 and is out.
    f.SetPlane(0, QVVector4(1.0f, 0.0f, 0.0f, -x));
    for (int i = 1; i < 6; i++) f.SetPlane(i, QVVector4(1.0f, 0.0f, 0.0f, 1.0e9f));
    return f;
}

void TargetFrustumManager::DebugEnable(const char*, bool) {}

// Only the matrix is logged; the planes stay as the test set them.
void TargetFrustumManager::CalculateFrustums(QVModel*, const Matrix& mat) { TestFrustums_Calculated().push_back(mat); }

bool TargetFrustumManager::GetFrustum(const char* name, TargetFrustumInfo* info) {
    // Logged before the lookup, so names that aren't found appear too; info is then left
    // unwritten.
    TestFrustums_Asked().push_back(name ? name : "");
    SeamFrustum* f = SeamFind(name);
    if (!f) return false;
    info->vSrcPos = f->apex;
    info->pFrustum = &f->planes;
    info->pFrustumData = &f->record;
    return true;
}
