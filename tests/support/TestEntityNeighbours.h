#pragma once
// A stand-in for the entity neighbours that records what entities ask of them
// and answers from settings a test makes. Header-only.
#include <set>
#include <vector>

#include "game/Entities/EntityNeighbours.h"

struct TestEntityWorld {
    int propertyCalls[6] = {};  // per PROPS_ pass
    int propertyMessages = 0;
    int lightBegins = 0;
    int lightEnds = 0;
    QVVector3 lastLightCentre;
    std::set<const GameEntity*> dead;
    std::set<const GameEntity*> doubleDamage;
    std::vector<const GameEntity*> registered;
};

inline TestEntityWorld& TestWorld() {
    static TestEntityWorld w;
    return w;
}

inline void TestEntityNeighbours_Install() {
    TestWorld() = TestEntityWorld();
    EntityNeighbours& n = gEntityNeighbours;
    n = kEntityNeighboursDefault;
    // A non-null block so that the property passes are called; never dereferenced.
    n.PropertiesCreate = [](GameEntity*) { return reinterpret_cast<Properties*>(&TestWorld()); };
    n.PropertiesDestroy = [](GameEntity*, Properties*) {};
    n.PropertiesCall = [](Properties* p, int pass) {
        if (p) TestWorld().propertyCalls[pass]++;
    };
    n.PropertiesMessage = [](Properties* p, QVMessage*) {
        if (p) TestWorld().propertyMessages++;
    };
    n.ActorIsDead = [](GameEntity* e) { return TestWorld().dead.count(e) > 0; };
    n.ActorHasDoubleDamage = [](GameEntity* e) { return TestWorld().doubleDamage.count(e) > 0; };
    n.LightBegin = [](GameEntity*, const QVVector3& centre, Cell*, GameLightHint*) {
        TestWorld().lightBegins++;
        TestWorld().lastLightCentre = centre;
    };
    n.LightEnd = [] { TestWorld().lightEnds++; };
    n.RegistryAdd = [](unsigned int, GameEntity* e) { TestWorld().registered.push_back(e); };
    n.RegistryRemove = [](GameEntity* e) { std::erase(TestWorld().registered, e); };
}

inline void TestEntityNeighbours_Uninstall() { gEntityNeighbours = kEntityNeighboursDefault; }
