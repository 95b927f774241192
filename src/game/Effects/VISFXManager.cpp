#include "game/Effects/VISFXManager.h"

#include "qv/core/Debug.h"

int VISFXManager::ResolveEffectID(const char*) {
    PLACEHOLDER();
    return -1;
}
void VISFXManager::DoEffect(int, const EffectData&) { PLACEHOLDER(); }
void VISFXManager::SetFogParameters(const FogParams&, float) { PLACEHOLDER(); }
void VISFXManager::ResolveEffects() { PLACEHOLDER(); }
