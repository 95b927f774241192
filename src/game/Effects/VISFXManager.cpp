#include "game/Effects/VISFXManager.h"

#include "qv/core/Debug.h"

int VISFXManager::ResolveEffectID(const char*) {
    PLACEHOLDER();
    return -1;
}
void VISFXManager::DoEffect(int, const EffectData&) { PLACEHOLDER(); }
void VISFXManager::SetFogParameters(const FogParams&, float) { PLACEHOLDER(); }
ScreenWipeFX* ScreenWipeFX::Get() {
    PLACEHOLDER();
    return nullptr;
}
void ScreenWipeFX::BeginCrossFade(float, bool) { PLACEHOLDER(); }
void ScreenWipeFX::BeginCircleWipe(float, bool) { PLACEHOLDER(); }
void ScreenWipeFX::BeginDirectionalWipe(const QVVector3&, float, bool) { PLACEHOLDER(); }
void ScreenWipeFX::Wipe() { PLACEHOLDER(); }
