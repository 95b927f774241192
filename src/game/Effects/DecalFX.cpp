#include "game/Effects/DecalFX.h"

DecalDescriptor* DecalFX::ResolveDecalDesc(const char*) {
    PLACEHOLDER();
    return nullptr;
}

void DecalFX::SpawnDecal(DecalDescriptor*, const QVVector3&, const QVVector3&, const QVVector3&, const QVVector3&) {
    PLACEHOLDER();
}

QVVector3 DecalFX::GetScale(const DecalDescriptor*) {
    PLACEHOLDER();
    return QVVector3::zero;
}
