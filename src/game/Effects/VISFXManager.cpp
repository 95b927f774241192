#include "game/Effects/VISFXManager.h"

#include "qv/core/Debug.h"

int VISFXManager::ResolveEffectID(const char*) {
    PLACEHOLDER();
    return -1;
}
void VISFXManager::DoEffect(int, const EffectData&) { PLACEHOLDER(); }
void VISFXManager::SetFogParameters(const FogParams&, float) { PLACEHOLDER(); }
void VISFXManager::ResolveEffects() { PLACEHOLDER(); }
SpeedLine* VISFXManager::EmitSpeedLine(const QVVector3&, const QVVector3&, float, float, float, float) {
    PLACEHOLDER();
    return nullptr;
}
void VISFXManager::BeginParticleEmission(int) { PLACEHOLDER(); }
void VISFXManager::EmitParticle(const QVVector3&, const QVVector3&, const QVVector4&, float, float, float) {
    PLACEHOLDER();
}
void VISFXManager::EndParticleEmission() { PLACEHOLDER(); }
int VISFXManager::ResolveVISFXParticleSystemID(const char*) {
    PLACEHOLDER();
    return -1;
}
QVVector4 VISFXManager::GetBladeSparkColour(unsigned int) {
    PLACEHOLDER();
    return QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}
void VISFXManager::DrawForceSelectionEffect(QVModel*) { PLACEHOLDER(); }
TrailParticle* TrailParticleSystem::CreateParticle() {
    PLACEHOLDER();
    return nullptr;
}
