#pragma once
// Decals: short-lived textured squares stamped onto surfaces (blast and
// impact marks), the 50 most recent kept in a ring, each fading over its
// kind's fade times. The kinds are the decal descriptors of the effect
// database, found by material name.
#include "game/Tools/Singleton.h"
#include "qv/core/TZCircularQueue.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"

class DecalDescriptor;
class VISFXReflectionData;

struct DecalStruct {
    Matrix mLTW;     // rows: x × scale.x, y × scale.y, the unit normal, the position
    Matrix mInvLTW;  // inverse of the fully scaled transform
    QVVector3 vScale;
    DecalDescriptor* pDesc = nullptr;
    float fColorFadeTimer = 0.0f;
    float fAlphaFadeTimer = 0.0f;
};

#define DECALFX_DECALS 50

class DecalFX : public Singleton<DecalFX> {
public:
    VISFXReflectionData* pReflect = nullptr;
    TZCircularQueue<DecalStruct> decalQueue;

    DecalFX() { pInstance = this; }
    ~DecalFX() {
        if (pInstance == this) pInstance = nullptr;
    }
    void Init();
    void Deinit();
    void Update();
    void Draw();

    // Takes the database's decal kinds and makes their materials (null: none).
    static void Resolve(VISFXReflectionData* data);
    // The decal kind whose material name is `name` (any case), or null.
    static DecalDescriptor* ResolveDecalDesc(const char* name);
    // Stamps a decal of the kind at the position facing along `normal`, of
    // `scale` (width, height, depth), turned about the normal by `reference`
    // (any direction not along it). A null kind stamps nothing.
    static void SpawnDecal(const QVVector3& position, const QVVector3& normal, const QVVector3& scale,
                           const QVVector3& reference, DecalDescriptor* desc);
    // The size (width, height, depth) the decal kind gives its decals.
    static QVVector3 GetScale(const DecalDescriptor* desc);
};
