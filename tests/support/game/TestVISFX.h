#pragma once
// The visual effects' test seam: game tests link this stand-in of the effect
// manager's and the decals' operations (TestVISFX.cpp, TestDecalFX.cpp)
// instead of the modules' own, and read here what was asked of them.
#include <deque>
#include <string>
#include <vector>

#include "game/Effects/DecalFX.h"
#include "game/Effects/VISFXManager.h"

struct TestEmitted {
    int psID;
    QVVector3 pos, vel;
    QVVector4 colour;
};
struct TestEffect {
    int id;
    EffectData data;
};
struct TestDecal {
    DecalDescriptor* desc;
    QVVector3 pos, normal, size, dir;
};

struct TestVISFXCalls {
    int particleRoom = 1000;               // trail particles CreateParticle still hands out
    std::deque<TrailParticle> particles;   // every trail particle handed out (stable: written after)
    int clashGlowID = 7;                   // what ResolveVISFXParticleSystemID answers for "BladeClashGlow"
    int emissionID = -1;                   // the emission begun last
    std::vector<TestEmitted> emitted;      // particles emitted by hand
    int openEmissions = 0;                 // begun and not ended
    std::vector<unsigned int> sparkKinds;  // GetBladeSparkColour's questions
    std::vector<TestDecal> decals;
    std::vector<std::string> effectNames;  // ResolveEffectID answers 100 + the index of a listed name, else -1
    std::vector<TestEffect> effects;       // every DoEffect
    std::vector<QVModel*> forceSelected;   // every model drawn as the selected force target
};

TestVISFXCalls& TestVISFX();
void TestVISFX_Reset();
// The spark colour the seam gives for a kind.
QVVector4 TestVISFX_SparkColour(unsigned int kind);
// The decal kind the seam resolves "FX_DecalBladeSlash" to.
DecalDescriptor* TestVISFX_DecalKind();
