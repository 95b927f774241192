#pragma once
// Particles drawn as streaks: a triangle across the particle, its tip
// trailing along the velocity. The trail system ("CLS_TrailParticleSystem")
// keeps its own ring of 300 particles that game code fills by hand (sparks
// of hits); it moves, damps and ages them and fades them along an envelope.
#include "gameplay/TZProp.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVMaterial;

// One particle of a trail particle system.
struct TrailParticle {
    QVVector4 colour;
    QVVector3 pos;
    QVVector3 vel;
    float startAge = 0.0f;
    float scale = 1.0f;
    float alpha = 1.0f;
    int envelopeIndex = 0;
};

// One key of the trail envelope ("pEnvelope" or "TPEnvelope" lines).
struct TPEnvelope {
    float time = 0.0f;
    float alpha = 0.0f;
    float scale = 0.0f;
};

#define TRAIL_PARTICLES 300

class TrailParticleSystemDescriptor : public TZPropDescriptor {
public:
    QVVector3 accel{0.0f, 0.0f, 0.0f};
    const char* pMaterialName = nullptr;
    float halfWidth = 1.0f;
    float lengthMultiplier = 2.0f;
    float lifetime = 0.6f;
    float damping = 0.6f;
    TPEnvelope* pEnvelope = nullptr;
    int envelopeCount = 0;
    QVMaterial* pMat = nullptr;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
};

class TrailParticleSystem : public TZProp {
public:
    // The block, its first live particle and its end: the live ones are packed at the end.
    TrailParticle* pBlock = nullptr;
    TrailParticle* pFirstLive = nullptr;
    TrailParticle* pEnd = nullptr;
    float age = 0.0f;

    void Init() override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    // The next free particle, set to its defaults, or null when all are in use.
    TrailParticle* CreateParticle();
    int LiveCount() const { return (int)(pEnd - pFirstLive); }
    const TrailParticleSystemDescriptor* Desc() const {
        return static_cast<const TrailParticleSystemDescriptor*>(pDescriptor);
    }
};
