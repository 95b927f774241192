#pragma once
// The gameplay layer's particle-system props over the engine's base particle
// system: a constant drift, an acceleration, a frame-rate-independent damping
// and a fixed lifetime; the envelope systems make alpha and scale follow keys
// over the particle's life (the animated one also steps the sub-texture), the
// mesh system draws each particle as an instance of the descriptor's model.
#include "qv/scene/QVBaseParticleSystem.h"

// The per-particle record of particle type 0.
namespace QVParticleSystem {
struct ParticleData {
    QVVector4 vel;  // xyz units per second; w the particle's own scale factor
    float startAge;
    int nodeIndex;
    float rotVel;
    float alpha;

    void SetVelocityToZero() { vel.x = vel.y = vel.z = 0.0f; }
    void SetVelocity(const QVVector3& v) {
        vel.x = v.x;
        vel.y = v.y;
        vel.z = v.z;
    }
    QVVector3 GetVelocity() const { return QVVector3(vel.x, vel.y, vel.z); }
    void UpdateVelocity(const QVVector3& add, float factor) {
        vel.x = vel.x * factor + add.x;
        vel.y = vel.y * factor + add.y;
        vel.z = vel.z * factor + add.z;
    }
};
}  // namespace QVParticleSystem

// The per-particle record of particle type 1 (mesh particles).
struct TZMeshParticleData {
    QVVector4 vel;
    QVVector4 axis;  // unit spin axis
    float rotVel;
    float startAge;
    float scale;
    float floorHeight;  // world height the particle bounces on
};
static_assert(sizeof(QVParticleSystem::ParticleData) <= QVPARTICLE_USER_DATA_SIZE, "particle record too big");
static_assert(sizeof(TZMeshParticleData) <= QVPARTICLE_USER_DATA_SIZE, "mesh particle record too big");

// Particle accessors (the colour is four bytes r, g, b, a, each saturated).
void QVParticle_SetPos(QVParticle* p, const QVVector3& v);
QVVector3 QVParticle_GetPos(const QVParticle* p);
void QVParticle_SetColor(QVParticle* p, float r, float g, float b, float a);
void QVParticle_SetAlpha(QVParticle* p, float a);
QVVector4 QVParticle_GetColor(const QVParticle* p);

class TZParticleSystemDescriptor : public QVBaseParticleSystemDescriptor {
public:
    float textureAnimSpeed = 0.0f;
    float halfWidth = 10.0f, halfHeight = 10.0f;
    QVVector3 drift, accel;
    float damping = 1.0f;
    float damp = 1.0f;  // damping raised to the frame time
    float maxParticleAge = 1.0f;
    int iParticleType = 0;  // 0 ParticleData records, 1 TZMeshParticleData

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Update() override;
};

// One envelope key: time as a fraction of the life, alpha, scale and the
// differences to the next key in 4.12 fixed point.
struct TZParticleEnvelope {
    float age;
    float alpha;
    float scale;
    short ideltaAlpha;
    short ideltaScale;
    void SetDeltaAlpha(float d) { ideltaAlpha = (short)(int)(d * 4096.0f); }
    void SetDeltaScale(float d) { ideltaScale = (short)(int)(d * 4096.0f); }
};
extern TZParticleEnvelope gDefaultEnvelope[2];

class TZEnvParticleSystemDescriptor : public TZParticleSystemDescriptor {
public:
    int numEnvelopeNodes = 0;
    TZParticleEnvelope* pEnvelope = nullptr;
    bool bOwnsEnvelopeMem = false;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
    void CalculateEnvelope();
};
class TZEnvAnimParticleSystemDescriptor : public TZEnvParticleSystemDescriptor {};

class TZMeshParticleSystemDescriptor : public TZParticleSystemDescriptor {
public:
    float bounceDamp = 1.0f;
    bool bCollide = false;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
};

class TZParticleSystem : public QVBaseParticleSystem {
public:
    // Called by the emitter on every new particle after filling it.
    void (*pConfigureSystemDataFunction)(TZParticleSystem*, QVParticle*) = nullptr;
    float age = 0.0f;
    TZParticleSystem* pNextManaged = nullptr;

    void Init() override;
    const char* GetName() override;
    void UpdateParticles() override;

    const TZParticleSystemDescriptor* Desc() const {
        return static_cast<const TZParticleSystemDescriptor*>(pDescriptor);
    }
    static void TZConfigureSystemData(TZParticleSystem* s, QVParticle* p);

protected:
    // Moves and ages every particle; calls `after` on each survivor with its life.
    template <class After>
    void MoveParticles(After after);
};

class TZEnvParticleSystem : public TZParticleSystem {
public:
    void Init() override;
    const char* GetName() override;
    void UpdateParticles() override;
    static void TZEnvConfigureSystemData(TZParticleSystem* s, QVParticle* p);

protected:
    void ApplyEnvelope(QVParticle* p, float life);
};

class TZEnvAnimParticleSystem : public TZEnvParticleSystem {
public:
    void UpdateParticles() override;
};

class TZMeshParticleSystem : public TZParticleSystem {
public:
    void Init() override;
    void Deinit() override;
    void Draw() override;
    void UpdateParticles() override;
};

// An envelope system whose particles draw as streaks along their velocity.
class SVRTrailParticleSystemDescriptor : public TZEnvParticleSystemDescriptor {
public:
    float fLengthMultiplier = 1.0f;
    void Init() override;
    int LoadLine(QVIniLine* line) override;
};

class SVRTrailParticleSystem : public TZEnvParticleSystem {
public:
    void Draw() override;
};
