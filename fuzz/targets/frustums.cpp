// Target frustums: the input is a compiled "TargetFrustum.ini", read by the
// target frustum manager; its frustums are then rebuilt for matrices drawn at
// random (seeded by the input; scaled, skewed, singular, huge and not finite
// among them) with and without a model of reference points, and each one is
// fetched by name and asked whether points and spheres lie inside it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "../../tests/support/RefPointModel.h"
#include "FuzzSupport.h"
#include "game/Camera/TargetFrustumManager.h"
#include "qv/ini/QVIni.h"

namespace {

struct Draw {
    uint32_t s;
    float Unit() {
        s = s * 1664525u + 1013904223u;
        return (float)(s >> 8) / (float)(1u << 24);
    }
    float Range(float r) { return (Unit() * 2.0f - 1.0f) * r; }
};

Matrix RandomMatrix(Draw& d, int kind) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    Matrix m = Matrix::identity;
    switch (kind % 6) {
        case 0:  // a rotation and a translation
            m.SetRotationPYR(QVVector3(d.Range(3.2f), d.Range(3.2f), d.Range(3.2f)));
            m.SetTranslation(QVVector3(d.Range(5000.0f), d.Range(5000.0f), d.Range(5000.0f)));
            break;
        case 1:  // any sixteen values
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < 4; c++) m.m[r][c] = d.Range(10.0f);
            break;
        case 2:  // singular
            m = Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, d.Range(100), 0, 0, 1);
            break;
        case 3:  // scaled
            m.SetRotationYaw(d.Range(3.2f));
            m.Scale3x3(&m, 1.0f + d.Unit() * 4.0f);
            break;
        case 4:  // huge
            m.SetTranslation(QVVector3(1e30f, -1e30f, 3e38f));
            break;
        default:  // not finite
            m.m[d.s % 4][(d.s >> 2) % 4] = (d.s & 16) ? inf : nan;
            break;
    }
    return m;
}

void Ask(TargetFrustumManager& manager, Draw& d) {
    const int n = manager.GetFrustumCount();
    for (int i = 0; i < n; i++) {
        const char* name = manager.m_pInternal[i].pFrustumData->pName;
        TargetFrustumInfo info;
        if (!manager.GetFrustum(name, &info) || !info.pFrustum) continue;
        const QVVector3 points[] = {info.vSrcPos, info.vSrcPos + QVVector3(0, 0, -500),
                                    QVVector3(d.Range(3000), d.Range(3000), d.Range(3000)), QVVector3()};
        for (const QVVector3& p : points) {
            for (float r : {0.0f, 50.0f, d.Unit() * 1e6f}) {
                (void)QVFrustum_IsSphereVisible(*info.pFrustum, QVVector4(p.x, p.y, p.z, r), Matrix::identity);
                bool inside = true;
                for (const QVVector4& pl : info.pFrustum->planes_n)
                    inside = inside && pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w >= -r;
                (void)inside;
            }
        }
        TargetFrustumManager::DebugEnable(name, true);
    }
    (void)manager.Find("JumpLock");
    (void)manager.Find(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 18)) return 0;
    void* image = malloc(size + 1);
    if (size) memcpy(image, data, size);
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (!ini.InitFromImage("TargetFrustum", image, (int)size, 0, nullptr)) {
        ini.Deinit();
        return 0;
    }
    TargetFrustumManager manager;
    manager.LoadFromIni(&ini);
    ini.Deinit();  // the records keep copies of their names

    // The names the records ask for, and one more.
    std::vector<std::pair<std::string, QVVector3>> points;
    for (int i = 0; i < manager.GetFrustumCount() && i < 64; i++) {
        const char* ref = manager.m_pInternal[i].pFrustumData->pRefPointName;
        if (ref) points.push_back({ref, QVVector3((float)i * 10.0f, 150.0f, (float)i * -5.0f)});
    }
    points.push_back({"z_Head", QVVector3(0, 170, 0)});
    RefPointModel model(points);

    Draw d{Fuzz_Seed(data, size)};
    for (int k = 0; k < 12; k++) {
        const Matrix m = RandomMatrix(d, k);
        manager.CalculateFrustums(nullptr, m);
        Ask(manager, d);
        model.inst.world = m;
        manager.CalculateFrustums(model.Model(), m);
        Ask(manager, d);
    }
    manager.Deinit();
    return 0;
}
