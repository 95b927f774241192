#pragma once
// The manager of dynamic collision quads (invisible vertical walls that turn
// with the player camera and push players out of their front face), held by
// the game systems. At most 32 quads are listed.
#include "game/Tools/GameEntityHandle.h"
#include "game/Tools/Singleton.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

// The wall as the movement code reads it: on the vertical plane through
// vBottomCorner with normal vPlaneNormal, from vBottomCorner along vPlaneDir
// for vWidthAndHeight.x, from vBottomCorner.y up to vTop.y; only while enabled.
struct DynamicCollisionQuad {
    QVVector3 vBottomCorner;
    QVVector3 vTop;
    QVVector3 vWidthAndHeight;  // x: the width along vPlaneDir; y: the height
    QVVector3 vPlaneDir;
    QVVector3 vPlaneNormal;
    bool bEnabled;
    bool bDirection;  // flips the normal
};

class DynamicCollisionQuadManager : public QVHeapObject, public Singleton<DynamicCollisionQuadManager> {
public:
    static constexpr int kMaxQuads = 32;
    struct Entry {
        GameEntityHandle hEntity;
        DynamicCollisionQuad* pQuad;  // inside the entity's record
    };
    Entry m_list[kMaxQuads] = {};
    int m_count = 0;

    DynamicCollisionQuadManager() { pInstance = this; }
    void Init() {}
    void Deinit();
    // Aims every enabled quad from the camera's position through its bottom corner.
    void Update(const QVVector3& cameraPos);
    void Draw() {}
    int GetQuadCount() const { return m_count; }
    // The quad of entry i; null when its entity is gone.
    DynamicCollisionQuad* GetQuad(int i);
    // Lists the entity's quad; false, with a message naming it, past 32.
    bool Add(HandleTarget* entity, DynamicCollisionQuad* quad);
    // Takes the entity's quad out (the last one moves into its place), so no
    // entry outlives its entity.
    void Remove(HandleTarget* entity);
};
