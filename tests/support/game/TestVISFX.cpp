// The effect manager's test seam (TestVISFX.h).
// Stands in for: src/game/Effects/VISFXManager.cpp
#include "support/game/TestVISFX.h"

#include <cstring>

TestVISFXCalls& TestVISFX() {
    static TestVISFXCalls c;
    return c;
}

// This also destroys the trail particles handed out, so pointers from CreateParticle end here.
void TestVISFX_Reset() { TestVISFX() = TestVISFXCalls(); }

// The kind travels in the second component, so a test can tell from a colour which kind was asked
// for: kind 3 gives (0.5, 3, 0.25, 1).
QVVector4 TestVISFX_SparkColour(unsigned int kind) { return QVVector4(0.5f, (float)kind, 0.25f, 1.0f); }

// The second listed name resolves to 101. A null name skips the loop and gives -1.
int VISFXManager::ResolveEffectID(const char* name) {
    const std::vector<std::string>& names = TestVISFX().effectNames;
    for (size_t i = 0; name && i < names.size(); i++)
        if (names[i] == name) return 100 + (int)i;
    return -1;
}
void VISFXManager::DoEffect(int id, const EffectData& data) { TestVISFX().effects.push_back({id, data}); }
void VISFXManager::SetFogParameters(const FogParams&, float) {}
void VISFXManager::ResolveEffects() {}
SpeedLine* VISFXManager::EmitSpeedLine(const QVVector3&, const QVVector3&, float, float, float, float) {
    return nullptr;
}
// The id is kept for EmitParticle, which has none of its own. Ending an emission does not reset
// it.
void VISFXManager::BeginParticleEmission(int psID) {
    TestVISFX().openEmissions++;
    TestVISFX().emissionID = psID;
}
void VISFXManager::EmitParticle(const QVVector3& pos, const QVVector3& vel, const QVVector4& colour, float, float,
                                float) {
    TestVISFX().emitted.push_back({TestVISFX().emissionID, pos, vel, colour});
}
// Paired calls bring the count back to 0; a missing end leaves it above, an extra one below.
void VISFXManager::EndParticleEmission() { TestVISFX().openEmissions--; }
int VISFXManager::ResolveVISFXParticleSystemID(const char* name) {
    return name && !strcmp(name, "BladeClashGlow") ? TestVISFX().clashGlowID : -1;
}
QVVector4 VISFXManager::GetBladeSparkColour(unsigned int kind) {
    TestVISFX().sparkKinds.push_back(kind);
    return TestVISFX_SparkColour(kind);
}
// With a room of 2 the third call gives null, which lets a test play a full system.
TrailParticle* TrailParticleSystem::CreateParticle() {
    TestVISFXCalls& c = TestVISFX();
    if (c.particleRoom <= 0) return nullptr;
    c.particleRoom--;
    c.particles.emplace_back();
    return &c.particles.back();
}
void VISFXManager::DrawForceSelectionEffect(QVModel* model) { TestVISFX().forceSelected.push_back(model); }
