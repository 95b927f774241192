#pragma once
// The visual-effects manager: loads the effect database ("VISFX.ini"), makes
// one object per named effect type, the particle types and the particle-system
// pools, owns the shockwave and speed-line pools and the fog transition. Game
// code resolves an effect name to an id once and plays it with DoEffect.
#include "game/Tools/Singleton.h"
#include "game/Effects/Screen/ScreenWipeFX.h"
#include "game/Effects/TrailParticleSystem.h"
#include "gameplay/TZProp.h"
#include "qv/core/Debug.h"
#include "qv/core/QVPtrList.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/math/QVVector4.h"

struct QVModel;
struct QVMaterial;
class VISFXEffectType;
class VISFXReflectionData;
class PowerupFXData;
class VISFXParticleSystem;
class GameParticleSystem;
class GameParticleSystemPool;
class CQVParticleExplorer;
class QVIni;

// One occurrence of an effect: where, how fast, what colour and size, how
// long, and the model it belongs to.
struct EffectData {
    Matrix mLTW = Matrix::identity;  // rows 0-2 the axes (row 2 forward), row 3 the position
    QVVector3 vVelocity{0.0f, 0.0f, 0.0f};
    QVVector4 vColor{1.0f, 1.0f, 1.0f, 1.0f};
    QVVector3 vScale{1.0f, 1.0f, 1.0f};
    QVVector3 vRot{0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
    float fTime = 1.0f;                // life in seconds
    QVModel* pModel = nullptr;
    int iRefPtIdx = -1;
    int iNodeIdx = -1;
};

// Base of the effect classes: one object per effect type of the database.
class EffectType {
public:
    int iID = -1;
    virtual ~EffectType() {}
    virtual void Init(VISFXEffectType*) { iID = -1; }
    virtual void Deinit() {}
    virtual void Update() {}
    virtual void Draw() {}
    virtual void DoEffect(const EffectData&) {}
    virtual void Resolve() {}
};

// A ring quad that grows and fades out (or shrinks while it fades in).
struct Shockwave {
    QVVector3 vPos, vRht, vFwd;
    QVVector4 vColor;
    float fScale = 0.0f;
    float fTimer = 0.0f;
    float fMaxTime = 0.0f;
    float fScaleMultiplier = 0.0f;
    int iType = 0;
    QVMaterial* pDrawMat = nullptr;
};

// A camera-facing streak that travels along its direction.
struct SpeedLine {
    QVVector3 vPos, vFwd;
    float fVelocity = 0.0f;
    float fLength = 0.0f;
    float fWidth = 0.0f;
    float fTimer = 0.0f;
    float fMaxTime = 0.0f;
};

// A fog portal record; the pool is made and freed, nothing takes from it.
struct FogPortal {
    void* pPortal = nullptr;
    void* pSector = nullptr;
    void** pEnvSettings = nullptr;
    bool bInsideSector = false;
};

#define VISFX_SHOCKWAVES 10
#define VISFX_SPEEDLINES 10
#define VISFX_FOGPORTALS 20

class VISFXManager : public Singleton<VISFXManager> {
public:
    struct FogParams {
        float nearPlane = 1000.0f;
        float farPlane = 10000.0f;
        QVVector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
    };

    QVPtrListDL<Shockwave> shockwaveList;
    QVMaterial* pShockwaveMaterials[2] = {nullptr, nullptr};
    QVPtrListDL<SpeedLine> speedLines;
    QVMaterial* pSpeedLineMat = nullptr;
    VISFXParticleSystem** ppParticleSystems = nullptr;
    VISFXReflectionData* pVISFXReflect = nullptr;
    QVMaterial* pSelectionMat = nullptr;
    TrailParticleSystem* pGenericSparks = nullptr;  // sparks any effect may emit
    GameParticleSystemPool** ppSystemPools = nullptr;
    CQVParticleExplorer* pExplorer = nullptr;
    VISFXParticleSystem* pCurrParticleSystem = nullptr;
    EffectType** ppEffectTypes = nullptr;
    void** m_pCurrentEnvSettings = nullptr;
    QVPtrListDL<FogPortal> fogPortals;
    FogParams currentFog, desiredFog, actualFog;
    float fogTransitionTime = 0.0f;
    float fogTransitionLength = 1.0f;
    bool fogEnabled = false;

    VISFXManager() { pInstance = this; }
    ~VISFXManager() {
        if (pInstance == this) pInstance = nullptr;
    }

    // Loads the database ("VISFX.ini") and builds everything from it;
    // Deinit frees it all.
    void Init();
    // The same with the database read from a loaded ini (null: none).
    void InitWith(QVIni* database);
    void Deinit();
    void Update();
    void Draw();
    // Resolve of every effect object, in id order, once all managers exist.
    void ResolveEffects();
    // Creates the effect entities that live in the global chunk.
    static void CreateGlobalEntities();

    // Lookups by name, ignoring case; -1 (or null) when none.
    int ResolveEffectID(const char* name);
    int ResolveVISFXParticleSystemID(const char* name);
    int ResolveGameParticleSystemPoolID(const char* name);
    PowerupFXData* GetPowerupData(int powerupType);
    // The colour of blade sparks for a damage response kind: 5 damaged, 4
    // blocked, anything else the default.
    const QVVector4* GetBladeSparkColour(unsigned int responseType);
    // The number of effect types of the database (ids 0 to this minus 1).
    int GetEffectTypeCount() const;

    // Plays effect `id` (-1: nothing) with the caller's data changed by the
    // effect's modes, iEmitCount times.
    void DoEffect(int id, const EffectData& data);
    void SetFogParameters(const FogParams& fog, float time);
    // Draws the model as the selected force target this frame.
    void DrawForceSelectionEffect(QVModel* model);

    // Single particles added by hand into a particle type, between the begin
    // and the end of an emission (the three floats are not used).
    void BeginParticleEmission(int type);
    void EmitParticle(const QVVector3& pos, const QVVector3& vel, const QVVector4& colour, float, float, float);
    void EndParticleEmission();
    GameParticleSystem* AllocGameParticleSystemFromPool(int pool);
    void UpdateParticleSystemPools();
    void DrawParticleSystemPools();

    void SpawnShockwave(int type, const QVVector3& pos, const QVVector3& up, const QVVector3& right, float scale,
                        float time, const QVVector4& colour, float scaleMultiplier, QVMaterial* material);
    // One speed-line streak; null when the pool is exhausted.
    SpeedLine* EmitSpeedLine(const QVVector3& pos, const QVVector3& forward, float velocity, float length,
                             float width, float time);
    void UpdateShockwaves();
    void DrawShockwaves();
    void UpdateSpeedLines();
    void DrawSpeedLines();
    void UpdateFog();

private:
    int ParticleTypeCount() const;
    int PoolCount() const;
};

// The effect class of that name (ignoring case), new; null for an unknown name.
EffectType* CreateEffectType(const char* name);
