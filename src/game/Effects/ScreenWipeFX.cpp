/*
 * The definitions here run the PLACEHOLDER macro and have no other effect, and Get also returns
 * null, so whoever calls Get has to test the pointer before using it.
 */
#include "game/Effects/ScreenWipeFX.h"

void ScreenWipeFX::InitModule() { PLACEHOLDER(); }
void ScreenWipeFX::DeinitModule() { PLACEHOLDER(); }
void ScreenWipeFX::Update() { PLACEHOLDER(); }
void ScreenWipeFX::Draw() { PLACEHOLDER(); }
ScreenWipeFX* ScreenWipeFX::Get() {
    PLACEHOLDER();
    return nullptr;
}
void ScreenWipeFX::BeginCrossFade(float, bool) { PLACEHOLDER(); }
void ScreenWipeFX::BeginCircleWipe(float, bool) { PLACEHOLDER(); }
void ScreenWipeFX::BeginDirectionalWipe(const QVVector3&, float, bool) { PLACEHOLDER(); }
void ScreenWipeFX::Wipe() { PLACEHOLDER(); }
