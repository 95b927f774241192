#pragma once
// The manager of decals, held by the game systems.
#include "game/Tools/Singleton.h"
#include "qv/core/Debug.h"
#include "qv/math/QVVector3.h"

// A kind of decal (its material and fade), found by name.
struct DecalDescriptor;

class DecalFX : public Singleton<DecalFX> {
public:
    DecalFX() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }

    // The decal kind of that name, or null.
    static DecalDescriptor* ResolveDecalDesc(const char* name);
    // Places a decal of the kind at the position, facing along `normal`, of
    // `size` (width, height, depth) with its long side along `dir`.
    static void SpawnDecal(DecalDescriptor* desc, const QVVector3& pos, const QVVector3& normal,
                           const QVVector3& size, const QVVector3& dir);
    // The size (width, height, depth) the decal kind gives its decals.
    static QVVector3 GetScale(const DecalDescriptor* desc);
};
