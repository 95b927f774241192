// The particle component's test seam (TestParticleSystem.h).
// Stands in for: src/game/Properties/Property_ParticleSystem.cpp
#include "support/game/TestParticleSystem.h"

std::vector<TestBurst>& TestParticleBursts() {
    static std::vector<TestBurst> bursts;
    return bursts;
}

void Property_ParticleSystem::Burst(int count, const char*, QVVector3* offset) {
    // The offset is copied, so the record does not depend on the caller's pointer. hasOffset tells
    // a null offset from an explicit zero one, since both store zero.
    TestParticleBursts().push_back({this, count, offset != nullptr, offset ? *offset : QVVector3::zero});
}

void Property_ParticleSystemRef::ResolveRefPoint() {}

void Property_ParticleSystemRef::SetGroupScale(const QVVector3&) {}
