#pragma once
// The effect classes an effect type of the database names: particles into a
// particle type or a pooled system, blaster impacts, shockwave rings, light
// flashes, lists of other effects, force energy, and the classes that keep
// live instances between frames (enveloped models, debris chunks, effect
// props).
#include "game/Effects/VISFXManager.h"
#include "qv/core/QVPtrList.h"

class VISFXEffectType;
class EffectEnvelope;
class QVProp;
struct QVAnimScript;

// Why the record cannot be played by its class (an entry it needs is
// missing, a life of 0, an envelope in use with under two steps), or null
// when it can. Such a record's effect is refused at load and does nothing.
const char* EffectType_CheckRecord(const VISFXEffectType* rec);

// Entry n of the record's resource names, or null.
const char* EffectType_Entry(const VISFXEffectType* rec, int n);

class EffectSingleParticleBurst : public EffectType {
public:
    int iVISFXParticleSystemID = -1;
    void Init(VISFXEffectType* rec) override;
    void DoEffect(const EffectData& d) override;
};

class EffectPooledParticleBurst : public EffectType {
public:
    int iGameParticleSystemPoolID = -1;
    void Init(VISFXEffectType* rec) override;
    void DoEffect(const EffectData& d) override;
};

class EffectBlasterHit : public EffectType {
public:
    int iBlasterSmokeSlowPSID = -1;
    void Init(VISFXEffectType* rec) override;
    void DoEffect(const EffectData& d) override;
};

class EffectShockwave : public EffectType {
public:
    QVMaterial* pMaterial = nullptr;
    VISFXEffectType* pReflect = nullptr;
    void Init(VISFXEffectType* rec) override;
    void Deinit() override;
    void DoEffect(const EffectData& d) override;
};

class GameLight;
// A flash of light: a dynamic light of the light manager (none when none was
// free: the flash runs its time all the same) fading over the flash's time.
struct LightFlash {
    GameLight* pGameLight = nullptr;
    float fTimer = 0.0f;
    float fMaxTime = 0.0f;
};
#define EFFECT_LIGHTFLASHES 5

class EffectLightFlash : public EffectType {
public:
    VISFXEffectType* pReflect = nullptr;
    static QVPtrListDL<LightFlash> flashList;
    static void InitModule();
    static void DeinitModule();
    void Init(VISFXEffectType* rec) override;
    void Update() override;
    void DoEffect(const EffectData& d) override;
};

class EffectEffectList : public EffectType {
public:
    int* pEffectIDs = nullptr;
    VISFXEffectType* pReflect = nullptr;
    void Init(VISFXEffectType* rec) override;
    void Deinit() override;
    void DoEffect(const EffectData& d) override;
};

class EffectEmitForce : public EffectType {
public:
    VISFXEffectType* pReflect = nullptr;
    void Init(VISFXEffectType* rec) override;
    void DoEffect(const EffectData& d) override;
};

struct EffectModel {
    EffectData baseData, currData;
    QVAnimScript* pAnimScr = nullptr;
};
#define EFFECT_ENVELOPED_MODELS 3

class EffectEnvelopedModel : public EffectType {
public:
    VISFXEffectType* pReflect = nullptr;
    QVModel* pModel = nullptr;
    QVPtrListDL<EffectModel> modelList;
    void* pIdle = nullptr;
    void Init(VISFXEffectType* rec) override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void DoEffect(const EffectData& d) override;
    void UpdateEffectModel(EffectModel* m);
};

// One value of an envelope at t in [0, 1] applied to `out` by its mode.
void EffectEnvelope_Evaluate(float t, QVVector4& out, const QVVector4& base, const EffectEnvelope& env);

struct EffectDebrisChunk {
    QVVector4 vColour;
    Matrix mLTW;
    QVVector3 vVel, vRot, vRotVel;
    float fScale = 1.0f;
    float fLifeTime = 0.0f;
    GameParticleSystem* pEffect = nullptr;
};
#define EFFECT_DEBRIS_CHUNKS 50

class EffectDebrisChunks : public EffectType {
public:
    VISFXEffectType* pReflect = nullptr;
    QVModel* pModel = nullptr;
    QVPtrListDL<EffectDebrisChunk> chunkList;
    int iGameParticleSystemPoolID = -1;
    void Init(VISFXEffectType* rec) override;
    void Deinit() override;
    void Update() override;
    void Draw() override;
    void DoEffect(const EffectData& d) override;
};

struct EffectProp {
    EffectData baseData;
    QVProp* pProp = nullptr;
    bool bOn = false;
};
#define EFFECT_PROPS 5

class EffectEffectProp : public EffectType {
public:
    VISFXEffectType* pReflect = nullptr;
    QVPtrListDL<EffectProp> propList;
    void* pEntReflect = nullptr;
    void Init(VISFXEffectType* rec) override;
    void Resolve() override;
    void Deinit() override;
    void Update() override;
    void DoEffect(const EffectData& d) override;
};
