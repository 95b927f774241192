// The region records' test seam: game tests link these spheres and boxes
// ("SphereData { vSphere = x y z r }", "BoxData { volume = cx cy cz r ex ey ez }"
// with an optional "mLocalToWorld") in place of the region module's
// placeholders, so that camera overrides and other region owners can be
// tested before the region module lands.
#include <cmath>

#include "game/Entities/Regions/RegionHelper.h"

int SphereData::ReflectAll(QVIniLine* line, ReflectMethod method) {
    if (method == RM_Init) {
        vSphere = QVVector3(0.0f, 0.0f, 0.0f, 1.0f);
        fRadiusSq = 0.0f;
    }
    if (method == RM_LoadLine && line && line->IsField("vSphere")) {
        vSphere = QVVector3(line->GetFloat(0), line->GetFloat(1), line->GetFloat(2),
                            line->dataCount > 3 ? line->GetFloat(3) : 1.0f);
        return 1;
    }
    return GameEntityReflect::ReflectAll(line, method);
}
int SphereData::LoadLine(QVIniLine* line) { return ReflectAll(line, RM_LoadLine); }

int BoxData::ReflectAll(QVIniLine* line, ReflectMethod method) {
    if (Reflect(line, mLocalToWorld, method, Matrix::identity, "mLocalToWorld", 0)) return 1;
    if (method == RM_LoadLine && line && line->IsField("volume")) {
        volume.v1 = QVVector3(line->GetFloat(0), line->GetFloat(1), line->GetFloat(2), 1.0f);
        volume.v2 = QVVector3(line->GetFloat(4), line->GetFloat(5), line->GetFloat(6), 1.0f);
        return 1;
    }
    return GameEntityReflect::ReflectAll(line, method);
}
int BoxData::LoadLine(QVIniLine* line) { return ReflectAll(line, RM_LoadLine); }

int RegionReflect::ReflectAll(QVIniLine* line, ReflectMethod method) {
    ReflectArrayClass(line, pSphereData, iSphereDataCount, method, "pSphereData", "iSphereDataCount", "SphereData");
    ReflectArrayClass(line, pBoxData, iBoxDataCount, method, "pBoxData", "iBoxDataCount", "BoxData");
    return GameEntityReflect::ReflectAll(line, method);
}

void RegionHelper::Resolve(RegionReflect* region) {
    if (!region) return;
    for (int i = 0; i < region->iSphereDataCount; i++)
        region->pSphereData[i].fRadiusSq = region->pSphereData[i].vSphere.w * region->pSphereData[i].vSphere.w;
    for (int i = 0; i < region->iBoxDataCount; i++)
        region->pBoxData[i].mWorldToLocal.InverseSimple(&region->pBoxData[i].mLocalToWorld);
}

bool RegionHelper::IsTargetWithin(RegionReflect* region, const QVVector3& p, Matrix*, QVVector3*) {
    if (!region) return false;
    for (int i = 0; i < region->iSphereDataCount; i++) {
        const SphereData& s = region->pSphereData[i];
        const QVVector3 d(p.x - s.vSphere.x, p.y - s.vSphere.y, p.z - s.vSphere.z);
        if (d.MagSquared() < s.fRadiusSq) return true;
    }
    for (int i = 0; i < region->iBoxDataCount; i++) {
        const BoxData& b = region->pBoxData[i];
        QVVector3 l = QVMath_ApplyMatrix(p, b.mWorldToLocal);
        if (std::fabs(l.x) <= b.volume.v2.x && std::fabs(l.y) <= b.volume.v2.y && std::fabs(l.z) <= b.volume.v2.z)
            return true;
    }
    return false;
}
