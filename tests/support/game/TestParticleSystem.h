#pragma once
// The particle component's test seam: game tests link this stand-in of its
// operations (TestParticleSystem.cpp) instead of the module's own, and read
// here the bursts asked of each component.
#include <vector>

#include "game/Properties/Property_ParticleSystem.h"
#include "qv/math/QVVector3.h"

struct TestBurst {
    Property_ParticleSystem* property;
    int count;
    bool hasOffset;
    QVVector3 offset;
};

std::vector<TestBurst>& TestParticleBursts();
