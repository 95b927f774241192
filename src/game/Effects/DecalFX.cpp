#include "game/Effects/DecalFX.h"

DecalDescriptor* DecalFX::ResolveDecalDesc(const char*) {
    PLACEHOLDER();
    return nullptr;
}

void DecalFX::SpawnDecal(DecalDescriptor*, const QVVector3&, const QVVector3&, const QVVector3&, const QVVector3&) {
    PLACEHOLDER();
}
