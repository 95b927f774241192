#pragma once
// The electricity effect: at timed intervals fires a lightning arc between
// two named points of the entity's model, lights it with a flickering light
// from a small shared pool, and arcs to and electrocutes members of chosen
// teams standing near it. Actors and shields switch theirs on when struck.
#include "game/Properties/Property.h"
#include "game/Properties/PropertyReflect_ElectricityFX.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/QVVector3.h"

class GameLight;

// A pooled light of the electricity effects.
struct ElectricityLight {
    GameLight* pGameLight = nullptr;
};

// One usable pair's current world end points.
struct ElectricityFX_NodePair {
    QVVector3 vStart;
    QVVector3 vEnd;
};

// Lights the pool holds: at most this many effects are lit at once.
#define ELECTRICITY_LIGHT_COUNT 5

class Property_ElectricityFX : public Property {
public:
    float fEmitTimer = 0.0f;  // seconds until the next arc
    int iCurrPair = 0;        // next pair of a chain
    bool bOn = false;
    ElectricityLight* pLight = nullptr;
    float fLightTimer = 0.0f;
    float fLightRadius = 0.0f;
    ElectricityFX_NodePair* pInstanceNodePairs = nullptr;
    PropertyReflect_ElectricityFX* pElecReflect = nullptr;
    int iNodePairsCount = 0;
    bool bDrawLastFrame = false;  // Draw ran since the last update: the entity is on screen

    static inline QVPtrListDL<ElectricityLight> lightList;

    bool CreateReflect() override;
    void Init() override;
    void Deinit() override;
    void Resolve() override;
    void Update() override;
    void Draw() override { bDrawLastFrame = true; }
    void Message(QVMessage* msg) override;
    void Enable() override;
    void Disable() override { bOn = false; }
    // Switches the effect on: the first arc comes on the next update.
    void On();

    // The shared light pool, from the effect manager's start to its end.
    static void InitModule();
    static void DeinitModule();
    // A free pooled light that has a game light, or null.
    static ElectricityLight* AllocLight();
    static void FreeLight(ElectricityLight* light);
    // Lights in use.
    static int LightsInUse();

private:
    void PairPositions(int pair, QVVector3* start, QVVector3* end) const;
};
