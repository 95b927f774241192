#pragma once
// Game entities built from inline ini text over the gameplay fixture, with
// the test seam of the players reset, the light
// manager's reset request cleared,
// and a component class that logs the commands it is given ("*Recorder = R",
// command "cN").
#include <string>
#include <vector>

#include "game/Entities/Core/GameEntity.h"
#include "gameplay/GameplayFixture.h"
#include "support/game/TestPlayers.h"
#include "game/Props/Lights/GameLightManager.h"
#include "support/game/TestPropertyBlock.h"

inline std::vector<std::string>& RecorderLog() {
    static std::vector<std::string> log;
    return log;
}

class EntityRecorderProperty : public TZProperty {
    TZPROPERTY_DECLARE_CLASS()
public:
    int ResolveCommand(const char* name) const override { return name[0] == 'c' ? atoi(name + 1) : 0; }
    void Command(int c) override { RecorderLog().push_back(std::string(pName) + " " + std::to_string(c)); }
};

class EntityTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        TZCommonProperties_RegisterAll(&TZPropExDescriptor::propertyClassRegistry);
        TZPropExDescriptor::propertyClassRegistry.Add(&EntityRecorderProperty::classInfo);
        GameLightManager::bResetLights = false;
        TestPlayers_Reset();
        RecorderLog().clear();
    }
    void TearDown() override {
        TestPlayers_Reset();  // the player records live on the test's heap
        GameplayTest::TearDown();
        GameEntity::pAlphaDrawHead = nullptr;
    }

    template <class P = GameEntity>
    GameEntityDescriptor* Type(const char* section, void (*beforeDone)(GameEntityDescriptor*) = nullptr) {
        return Descriptor<GameEntityDescriptor, P>(section, beforeDone);
    }
    // An entity of the type with the lines of section `instance`, loaded but not resolved.
    template <class P = GameEntity>
    P* Entity(GameEntityDescriptor* d, const char* instance = nullptr) {
        return Prop<P>(d, instance, true);
    }
};
