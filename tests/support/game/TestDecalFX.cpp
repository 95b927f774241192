// The decals' test seam (TestVISFX.h).
// Stands in for: src/game/Effects/DecalFX.cpp
#include <cstring>

#include "support/game/TestVISFX.h"

// The address of a private static is the one known decal kind. It is a token to compare, not a
// real descriptor, so it must not be dereferenced.
DecalDescriptor* TestVISFX_DecalKind() {
    static char kind;
    return reinterpret_cast<DecalDescriptor*>(&kind);
}

// A null name or another name gives null.
DecalDescriptor* DecalFX::ResolveDecalDesc(const char* name) {
    return name && !strcmp(name, "FX_DecalBladeSlash") ? TestVISFX_DecalKind() : nullptr;
}

void DecalFX::SpawnDecal(DecalDescriptor* desc, const QVVector3& pos, const QVVector3& normal, const QVVector3& size,
                         const QVVector3& dir) {
    TestVISFX().decals.push_back({desc, pos, normal, size, dir});
}

// A descriptor other than the known kind, null included, has zero scale.
QVVector3 DecalFX::GetScale(const DecalDescriptor* desc) {
    return desc == TestVISFX_DecalKind() ? QVVector3(40.0f, 30.0f, 10.0f) : QVVector3::zero;
}
