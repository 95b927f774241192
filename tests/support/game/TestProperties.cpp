// The property system's test seam (TestProperties.h).
// Stands in for: src/game/Properties/Properties.cpp
#include "support/game/TestProperties.h"

#include <strings.h>

#include "game/Entities/GameEntity.h"

// Being a function static, the record is built on first use and keeps its counts from test to test
// until a reset.
TestPropertyCalls& TestProperties() {
    static TestPropertyCalls c;
    return c;
}

// Replacing the whole record also forgets the named components, anyName and noBlock.
void TestProperties_Reset() { TestProperties() = TestPropertyCalls(); }

namespace {
Properties gBlock;
}  // namespace

void Properties::LoadDone() { TestProperties().pass[TPP_LoadDone]++; }
void Properties::Resolve() { TestProperties().pass[TPP_Resolve]++; }
void Properties::Enable() { TestProperties().pass[TPP_Enable]++; }
void Properties::Disable() { TestProperties().pass[TPP_Disable]++; }
void Properties::Update() { TestProperties().pass[TPP_Update]++; }
void Properties::Draw() { TestProperties().pass[TPP_Draw]++; }
void Properties::Message(QVMessage*) { TestProperties().messages++; }
// The map sorts by case, so a walk compares each key without it. A name mapped to null answers
// null and doesn't fall through to anyName.
Property* Properties::Find(const char* name) {
    for (const auto& [n, p] : TestProperties().byName)
        if (name && strcasecmp(n.c_str(), name) == 0) return p;
    return TestProperties().anyName;
}

Properties* PropertySystem::Create(GameEntity*) {
    // A refused creation isn't counted.
    if (TestProperties().noBlock) return nullptr;
    TestProperties().created++;
    return &gBlock;
}
void PropertySystem::Destroy(GameEntity* e) {
    // Nothing is freed, because the block is static and shared.
    if (e && e->pProperties) TestProperties().destroyed++;
}
