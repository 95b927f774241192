/*
 * Answers whether a point is in water and how high the surface stands. Loading a volume derives
 * its world-to-box matrix and one flat surface height; resolving it then puts it in the manager's
 * list, and teardown takes it out. A query walks that list from the newest volume back, turns the
 * point into each box's own space and stops at the first box that holds it.
 */
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Regions/WaterVolumeManager.h"
#include "platform/OS.h"

#include <algorithm>
#include <cmath>

int WaterVolumeTemplateReflect::ReflectAll(QVIniLine* line, ReflectMethod method) {
    ReflectMethod m = method;
    WATERVOLUMETEMPLATEREFLECT_FIELDS(REFLECT_CALL)
    return GameEntityTemplateReflect::ReflectAll(line, method);
}
REFLECT_RECORD_REFLECTALL_BASE(WaterVolumeReflect, WATERVOLUMEREFLECT_FIELDS, GameEntityReflect)

bool WaterVolumeDescriptor::CreateReflect() {
    pReflect = QV_NEW WaterVolumeTemplateReflect;
    return pReflect != nullptr;
}

void WaterVolumeDescriptor::LoadDone() {
    GameEntityDescriptor::LoadDone();
    WaterVolumeTemplateReflect* t = Record();
    VISFXManager* fx = VISFXManager::Get();
    // Without a name or an effects manager the ID keeps its default of -1.
    if (t && t->pSplashEffectName && fx) t->iSplashEffectID = fx->ResolveEffectID(t->pSplashEffectName);
}

void QVBoundingVolume_ApplyMatrix(BoundingVolume* out, const BoundingVolume* in, const Matrix* matrix) {
    const QVVector3 c = QVMath_ApplyMatrix(QVVector3(in->v1.x, in->v1.y, in->v1.z), *matrix);
    QVVector3 e(0.0f, 0.0f, 0.0f);
    // The three bits of i pick the signs of a corner, and the largest coordinate on each axis is
    // kept. Corners come in opposite pairs, so starting from zero loses nothing. Unturned extents
    // (3, 4, 0) stay as they are and give a radius of 5.
    for (int i = 0; i < 8; i++) {
        const QVVector3 corner((i & 1) ? -in->v2.x : in->v2.x, (i & 2) ? -in->v2.y : in->v2.y,
                               (i & 4) ? -in->v2.z : in->v2.z);
        const QVVector3 r = ApplyRotMatrix(corner, matrix);
        e = QVVector3(std::max(e.x, r.x), std::max(e.y, r.y), std::max(e.z, r.z));
    }
    // Written only after the input has been read, so out and in may be the same box.
    out->v1 = QVVector3(c.x, c.y, c.z, sqrtf(e.x * e.x + e.y * e.y + e.z * e.z));
    out->v2 = e;
}

bool WaterVolume::CreateReflect() {
    pReflect = QV_NEW WaterVolumeReflect;
    return pReflect != nullptr;
}

void WaterVolume::LoadDone() {
    GameEntity::LoadDone();
    WaterVolumeReflect* r = Record();
    if (!r) return;
    BoxData& box = r->volume;
    box.mWorldToLocal.Inverse(&box.mLocalToWorld);
    BoundingVolume bounds;
    QVBoundingVolume_ApplyMatrix(&bounds, &box.volume, &box.mLocalToWorld);
    // The surface is level with the highest corner, even for a tilted box. With half extents (2,
    // 1, 2) at y = 10 it stands at 11; turned a quarter about z, at 12.
    fWaterHeight = box.mLocalToWorld.Translation3().y + bounds.v2.y;
}

void WaterVolume::Resolve() {
    GameEntity::Resolve();
    if (WaterVolumeManager* m = WaterVolumeManager::Get()) m->AddVolume(this);
}

void WaterVolume::Deinit() {
    // A volume that was never listed, such as one refused by a full list, passes through here
    // unharmed.
    if (WaterVolumeManager* m = WaterVolumeManager::Get()) m->RemoveVolume(this);
    GameEntity::Deinit();
}

bool WaterVolume::GetWaterHeight(const QVVector3& point, float* height, WaterVolume** volume) {
    WaterVolumeReflect* r = Record();
    if (!r) return false;
    const BoxData& box = r->volume;
    const QVVector3 local = QVMath_ApplyMatrix(point, box.mWorldToLocal);
    const QVVector3& e = box.volume.v2;
    // The extents are half sizes about the box's origin. A miss returns before either output is
    // written, so the manager can pass the same pointers to the next volume.
    if (fabsf(local.x) > e.x || fabsf(local.y) > e.y || fabsf(local.z) > e.z) return false;
    if (height) *height = fWaterHeight;
    if (volume) *volume = this;
    return true;
}

bool WaterVolumeManager::AddVolume(WaterVolume* volume) {
    if (!volume) return false;
    for (int i = 0; i < count; i++)
        if (waterVolumes[i] == volume) return true;
    // Tested after the duplicate search, so adding a listed volume again succeeds even when the
    // list is full.
    if (count >= kMaxVolumes) {
        OSReport("WaterVolumeManager: water volume %d left out: the level has more than %d\n", volume->LogID(),
                 kMaxVolumes);
        return false;
    }
    waterVolumes[count++] = volume;
    return true;
}

void WaterVolumeManager::RemoveVolume(WaterVolume* volume) {
    for (int i = 0; i < count; i++) {
        if (waterVolumes[i] != volume) continue;
        for (int k = i + 1; k < count; k++) waterVolumes[k - 1] = waterVolumes[k];  // keeps the order of adding
        waterVolumes[--count] = nullptr;
        return;
    }
}

bool WaterVolumeManager::IsWithin(const QVVector3& point, float* height, WaterVolume** volume) {
    for (int i = count - 1; i >= 0; i--)
        if (waterVolumes[i]->GetWaterHeight(point, height, volume)) return true;
    return false;
}

bool WaterVolumeManager::Holds(const WaterVolume* volume) const {
    for (int i = 0; volume && i < count; i++)
        if (waterVolumes[i] == volume) return true;
    return false;
}
