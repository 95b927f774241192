#pragma once
// Water volumes: oriented boxes of water that other code asks every frame
// whether a point is in the water, and how high its surface stands. The
// manager, held by the game systems, lists the loaded volumes (50 at most).
#include "game/Entities/Regions/RegionHelper.h"
#include "game/Tools/GameModule.h"
#include "game/Tools/Singleton.h"

#define WATERVOLUMETEMPLATEREFLECT_FIELDS(X) X(STR, pSplashEffectName, _, _, _)
class WaterVolumeTemplateReflect : public GameEntityTemplateReflect {
public:
    WATERVOLUMETEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    int iSplashEffectID = -1;  // the splash effect, looked up by name at load
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class WaterVolumeDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
    void LoadDone() override;
    WaterVolumeTemplateReflect* Record() const { return static_cast<WaterVolumeTemplateReflect*>(pReflect); }
};

// The box: a "volume" block holding "mLocalToWorld" and the box's own "volume" line.
#define WATERVOLUMEREFLECT_FIELDS(X) X(RECORD, volume, _, BoxData, _)
REFLECT_RECORD_CLASS_BASE(WaterVolumeReflect, WATERVOLUMEREFLECT_FIELDS, GameEntityReflect)

class WaterVolume : public GameEntity {
public:
    float fWaterHeight = 0.0f;  // the water surface

    bool CreateReflect() override;
    void LoadDone() override;
    // Leaves the manager's list, so no query reaches a torn-down volume.
    void Deinit() override;
    void Resolve() override;

    WaterVolumeReflect* Record() const { return static_cast<WaterVolumeReflect*>(pReflect); }
    // True when the point is in this volume (faces included); then the
    // surface height and, when asked, the volume are written.
    bool GetWaterHeight(const QVVector3& point, float* height, WaterVolume** volume);
};

class WaterVolumeManager : public GameModule, public Singleton<WaterVolumeManager> {
public:
    static constexpr int kMaxVolumes = 50;
    WaterVolume* waterVolumes[kMaxVolumes] = {};
    int count = 0;

    WaterVolumeManager() { pInstance = this; }
    void Init() override { count = 0; }
    void Deinit() override { count = 0; }
    void Update() override {}
    void Draw() {}
    // Lists the volume; false, with a message naming it, when 50 are listed.
    bool AddVolume(WaterVolume* volume);
    void RemoveVolume(WaterVolume* volume);
    // The most recently added volume holding the point; false when none does.
    bool IsWithin(const QVVector3& point, float* height, WaterVolume** volume);
};

// The box carried by the matrix: its centre moved, its extents the upright
// bounds of the turned box, its radius their length.
void QVBoundingVolume_ApplyMatrix(BoundingVolume* out, const BoundingVolume* in, const Matrix* matrix);
