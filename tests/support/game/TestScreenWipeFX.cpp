// The screen wipes' test seam (TestScreenWipeFX.h).
// Stands in for: src/game/Effects/ScreenWipeFX.cpp
#include "support/game/TestScreenWipeFX.h"

// The counts run on from test to test unless the test assigns a fresh record.
TestWipeCalls& TestWipes() {
    static TestWipeCalls c;
    return c;
}

void ScreenWipeFX::InitModule() {}
void ScreenWipeFX::DeinitModule() {}
void ScreenWipeFX::Update() { TestWipes().updates++; }
void ScreenWipeFX::Draw() { TestWipes().draws++; }
// Callers find no wipe instance, so they take their path for a null one.
ScreenWipeFX* ScreenWipeFX::Get() { return nullptr; }
void ScreenWipeFX::BeginCrossFade(float, bool) {}
void ScreenWipeFX::BeginCircleWipe(float, bool) {}
void ScreenWipeFX::BeginDirectionalWipe(const QVVector3&, float, bool) {}
void ScreenWipeFX::Wipe() {}
