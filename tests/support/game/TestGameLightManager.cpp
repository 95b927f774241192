/*
 * Counts light begins and ends in one record that lasts for the whole process, keeping the centre
 * and prop of the latest begin. TestLights_Reset must run between tests.
 */
#include "support/game/TestGameLightManager.h"

TestLightCalls& TestLights() {
    static TestLightCalls c;
    return c;
}

void TestLights_Reset() { TestLights() = TestLightCalls(); }

void GameLightHint::SetSpecular(QVModel*) {}
void GameLightManager::InitModule() {}
void GameLightManager::DeinitModule() {}
void GameLightManager::LightBegin(QVProp* prop, const QVVector3& centre, Cell*, GameLightHint*, bool) {
    TestLights().begins++;
    TestLights().lastCentre = centre;
    TestLights().lastProp = prop;
}
void GameLightManager::LightEnd() { TestLights().ends++; }
