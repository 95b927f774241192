#pragma once
// The visual-effects manager and the screen wipes as the rest of the game
// reaches them.
#include "game/Tools/Singleton.h"
#include "game/Effects/ScreenWipeFX.h"
#include "gameplay/TZProp.h"
#include "qv/core/Debug.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVModel;
struct SpeedLine;

class EffectType {
public:
    int iID = 0;
};

struct EffectData {
    Matrix matrix;
    QVVector3 velocity;
    QVVector4 colour;
    QVVector4 scale;
    QVVector3 rotation;
    float time = 1.0f;
    QVModel* pModel = nullptr;
    int refPoint = -1;
    int node = -1;
};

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

// A particle system whose particles leave trails (the sparks of weapons): a
// prop that entity types name and the scene manager creates.
class TrailParticleSystem : public TZProp {
public:
    // The next free particle, or null when all are in use.
    TrailParticle* CreateParticle();
};

// The manager's reflected settings: the colours of the blade's sparks.
struct VISFXReflect {
    struct {
        QVVector4 defaultColour;
        QVVector4 damagedColour;
    } bladeSparkData;
};

struct FogParams {
    float nearPlane;
    float farPlane;
    QVVector4 colour;
};

class VISFXManager : public Singleton<VISFXManager> {
    public:
    VISFXManager() { pInstance = this; }
    void Init() { PLACEHOLDER(); }
    void Deinit() { PLACEHOLDER(); }
    void Update() { PLACEHOLDER(); }
    void Draw() { PLACEHOLDER(); }
    EffectType** ppEffectTypes = nullptr;
    TrailParticleSystem* pGenericSparks = nullptr;  // sparks any effect may emit
    VISFXReflect* pVISFXReflect = nullptr;
    bool fogEnabled = false;
    FogParams actualFog{};  // the fog in force now
    // Creates the effect entities that live in the global chunk.
    static void CreateGlobalEntities() { PLACEHOLDER(); }

    // The index of the effect type of that name (ignoring case), or -1.
    int ResolveEffectID(const char* name);
    void DoEffect(int id, const EffectData& data);
    void SetFogParameters(const FogParams& fog, float transitionTime);
    // Binds effect names to their data after load.
    void ResolveEffects();
    // One speed-line streak; null when the pool is exhausted.
    SpeedLine* EmitSpeedLine(const QVVector3& pos, const QVVector3& forward, float velocity, float length,
                             float width, float time);
    // Single particles added by hand into a particle type, between the begin
    // and the end of an emission (the three floats are not used).
    void BeginParticleEmission(int psID);
    void EmitParticle(const QVVector3& pos, const QVVector3& vel, const QVVector4& colour, float, float, float);
    void EndParticleEmission();
    // The particle type of that name, or -1.
    int ResolveVISFXParticleSystemID(const char* name);
    // The colour of blade sparks for a damage response kind (0: plain).
    QVVector4 GetBladeSparkColour(unsigned int kind);
    // Draws the model as the selected force target this frame.
    void DrawForceSelectionEffect(QVModel* model);
};
