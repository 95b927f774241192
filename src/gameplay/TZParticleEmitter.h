#pragma once
// Particle emitters of the gameplay layer: put particles into a particle
// system at a steady rate or as a burst, choosing start place, direction,
// speed, size, spin, sub-texture and colour, and passing on a share of the
// emitter's own movement. The line, box and sphere emitters change where
// particles start. An emitter lives inside its owner's memory.
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

class QVIniLine;
class TZParticleSystem;
class TZPathSegment;
struct QVParticle;

enum EmitAxis { EA_PosX = 0, EA_NegX = 1, EA_PosY = 2, EA_NegY = 3, EA_PosZ = 4, EA_NegZ = 5 };

class TZParticleEmitter {
public:
    typedef void (*InitParticleFunc)(TZParticleEmitter* e, QVParticle* p, int type);

    bool bGroundColorInitialised = false;
    Matrix mOffset;  // rows 0-2 unit after LoadDone, each w the row's old length
    TZParticleSystem* pSys = nullptr;
    Matrix transform;
    QVVector3 lastPos;  // w: the frame time of the last move (0: none)
    QVVector3 velocity;
    bool bActive = true;
    bool bEmitFromSurface = false;
    float fLocalFloorHeight = 0.0f;
    InitParticleFunc pInitParticlePosition = nullptr;
    InitParticleFunc pInitParticleParameters = nullptr;
    float fInheritVelocityMultiplier = 1.0f;
    EmitAxis emitAxis = EA_PosZ;
    float timer = 0.0f;
    float maxVel = 0.0f, minVel = 0.0f;
    float maxRot = 0.0f, minRot = 0.0f;
    float maxRotVel = 0.0f, minRotVel = 0.0f;
    float maxScale = 1.0f, minScale = 1.0f;
    int maxTextureIndex = 1;
    QVVector4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float rate = 0.0f;
    float angle = 0.0f;
    float angleCos = 1.0f;

    virtual ~TZParticleEmitter() {}
    virtual void Init();
    virtual int LoadLine(QVIniLine* line);
    virtual void LoadDone();

    void SetOrientation(const Matrix* m);
    void SetPosition(const QVVector3* p);
    void SetActive(bool on);
    void Update();
    void Burst();
    void Emit(int count, QVVector3* addVelocity);

    static void InitPointParticlePosition(TZParticleEmitter* e, QVParticle* p, int type);
    static void InitPointParticleParameters(TZParticleEmitter* e, QVParticle* p, int type);
};

class TZParticleLineEmitter : public TZParticleEmitter {
public:
    TZPathSegment* pPathSegment = nullptr;
    void Init() override;
    void SetEmissionRate(float r);
    void SetPathSegment(TZPathSegment* seg);
    static void InitLineParticlePostion(TZParticleEmitter* e, QVParticle* p, int type);
};

class TZParticleBoxEmitter : public TZParticleEmitter {
public:
    QVVector3 boxV1, boxV2, instancePos, unused, instanceScale;
    void Init() override;
    static void InitBoxParticlePostion(TZParticleEmitter* e, QVParticle* p, int type);
};

class TZParticleSphereEmitter : public TZParticleEmitter {
public:
    QVVector3 vMinRadius, vMaxRadius{100.0f, 100.0f, 100.0f};
    bool bVelToCentre = false;
    void Init() override;
    int LoadLine(QVIniLine* line) override;
    static void InitSphereParticlePostion(TZParticleEmitter* e, QVParticle* p, int type);
    static void InitSphereParticleParameters(TZParticleEmitter* e, QVParticle* p, int type);
};

// Exchanges two values (min/max pairs given the wrong way round).
template <class T>
void Swap(T& a, T& b) {
    T t = a;
    a = b;
    b = t;
}
