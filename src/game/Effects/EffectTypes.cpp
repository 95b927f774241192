/*
 * Implements the effect classes a database record can name, from particle bursts to debris and
 * props. CreateEffectType makes the object by class name, EffectType_CheckRecord tells why a
 * record cannot work, Init looks up the names the record lists, and DoEffect plays one instance
 * from the caller's EffectData. Bursts and shockwaves hand the work to VISFXManager. Light
 * flashes, enveloped models, debris and props take a slot from a fixed pool instead, and Update
 * gives it back when the instance ends; with no slot left, the request is dropped. The pools have
 * to exist before DoEffect can play anything from them.
 */
#include "game/Effects/EffectTypes.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "game/Effects/ForceCollectableFX.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/VISFXParticleSystem.h"
#include "game/GameUser/PlayerActor.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/Lights/GameLightManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/Reflection/VISFXReflect.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVResource.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {

const float kPi = 3.1415927f;

float Rand(float lo, float hi) { return QVRand_Float(&gViewSeed, lo, hi); }

QVVector3 Position(const EffectData& d) { return d.mLTW.row[3]; }

EffectType* MakeEffectType() { return new EffectType; }
template <class T>
EffectType* Make() {
    return new T;
}

struct EffectTypeCreationTable {
    const char* pName;
    EffectType* (*pCreateFunc)();
};

// A new class needs a row here to be creatable, and a line in EntriesNeeded if it reads entries,
// or a short record passes the check.
const EffectTypeCreationTable pEffectTypeCreationTable[] = {
    {"EffectType", MakeEffectType},
    {"EffectSingleParticleBurst", Make<EffectSingleParticleBurst>},
    {"EffectPooledParticleBurst", Make<EffectPooledParticleBurst>},
    {"EffectBlasterHit", Make<EffectBlasterHit>},
    {"EffectShockwave", Make<EffectShockwave>},
    {"EffectEnvelopedModel", Make<EffectEnvelopedModel>},
    {"EffectLightFlash", Make<EffectLightFlash>},
    {"EffectEffectList", Make<EffectEffectList>},
    {"EffectDebrisChunks", Make<EffectDebrisChunks>},
    {"EffectEffectProp", Make<EffectEffectProp>},
    {"EffectEmitForce", Make<EffectEmitForce>},
};

bool Is(const char* a, const char* b) { return a && b && !strcasecmp(a, b); }

// Entries each class reads: the least count a record of the class needs.
int EntriesNeeded(const char* cls) {
    if (Is(cls, "EffectDebrisChunks")) return 2;
    if (Is(cls, "EffectSingleParticleBurst") || Is(cls, "EffectPooledParticleBurst") ||
        Is(cls, "EffectBlasterHit") || Is(cls, "EffectShockwave") || Is(cls, "EffectEnvelopedModel") ||
        Is(cls, "EffectEffectProp"))
        return 1;
    return 0;
}

const char* CheckEnvelope(const EffectEnvelope& env, const char* name) {
    static char why[96];
    // An envelope that is not in use may have any number of steps. The returned text sits in a
    // static buffer and is overwritten by the next failing check.
    if (env.iEnvUse < EO_Replace || env.iEnvUse > EO_Multiply) return nullptr;
    if (env.iEnvStepsCount >= 2) return nullptr;
    snprintf(why, sizeof why, "its %s is in use with %d step%s (two or more are needed)", name, env.iEnvStepsCount,
             env.iEnvStepsCount == 1 ? "" : "s");
    return why;
}

}  // namespace

// The name is matched in any case; an unknown or null name gives null. The object is made with
// new, and the caller owns it.
EffectType* CreateEffectType(const char* name) {
    for (const EffectTypeCreationTable& row : pEffectTypeCreationTable)
        if (Is(row.pName, name)) return row.pCreateFunc();
    return nullptr;
}

const char* EffectType_Entry(const VISFXEffectType* rec, int n) {
    // Out-of-range entries read as null, so an Init can ask for an entry that a short or missing
    // record does not have.
    return rec && n >= 0 && n < rec->iParticleSysNameCount ? rec->ppParticleSysName[n] : nullptr;
}

const char* EffectType_CheckRecord(const VISFXEffectType* rec) {
    static char why[128];
    if (!rec) return "no record";
    const char* cls = rec->pClassName;
    const int need = EntriesNeeded(cls);
    if (rec->iParticleSysNameCount < need) {
        snprintf(why, sizeof why, "class \"%s\" needs %d \"ppParticleSysName\" entr%s, it has %d", cls, need,
                 need == 1 ? "y" : "ies", rec->iParticleSysNameCount);
        return why;
    }
    // A life of 0 would divide by zero in the classes that age by fraction of life.
    const Effect& e = rec->effectDesc;
    const bool timed = Is(cls, "EffectEnvelopedModel") || Is(cls, "EffectShockwave");
    // Only a time in EO_Replace mode is judged from the record alone. The negated comparison also
    // rejects a NaN.
    if (timed && e.iTimeUse == EO_Replace && !(e.fTime > 0.0f)) {
        snprintf(why, sizeof why, "class \"%s\" needs a time above 0, \"fTime\" is %g", cls, e.fTime);
        return why;
    }
    if (Is(cls, "EffectEnvelopedModel")) {
        if (const char* w = CheckEnvelope(e.colorEnvelope, "colorEnvelope")) return w;
        if (const char* w = CheckEnvelope(e.scaleEnvelope, "scaleEnvelope")) return w;
        if (const char* w = CheckEnvelope(e.rotEnvelope, "rotEnvelope")) return w;
    }
    return nullptr;
}

// ---- particles ------------------------------------------------------------------------

void EffectSingleParticleBurst::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    iVISFXParticleSystemID = VISFXManager::Get()->ResolveVISFXParticleSystemID(EffectType_Entry(rec, 0));
}

void EffectSingleParticleBurst::DoEffect(const EffectData& d) {
    VISFXManager* fx = VISFXManager::Get();
    fx->BeginParticleEmission(iVISFXParticleSystemID);
    fx->EmitParticle(Position(d), d.vVelocity, d.vColor, d.vScale.x, 0.0f, 0.0f);
    fx->EndParticleEmission();
}

void EffectPooledParticleBurst::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    iGameParticleSystemPoolID = VISFXManager::Get()->ResolveGameParticleSystemPoolID(EffectType_Entry(rec, 0));
}

void EffectPooledParticleBurst::DoEffect(const EffectData& d) {
    GameParticleSystem* s = VISFXManager::Get()->AllocGameParticleSystemFromPool(iGameParticleSystemPoolID);
    if (!s || !s->pParticleSystem) return;
    s->pParticleSystem->cqvFlags |= 4;
    s->SetLTW(&d.mLTW, false);
    s->Burst(-1);
}

void EffectBlasterHit::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    iBlasterSmokeSlowPSID = VISFXManager::Get()->ResolveVISFXParticleSystemID(EffectType_Entry(rec, 0));
}

void EffectBlasterHit::DoEffect(const EffectData& d) {
    VISFXManager* fx = VISFXManager::Get();
    const QVVector3 pos = Position(d), fwd = d.mLTW.row[2];
    const QVVector3 v = fwd * 200.0f;
    fx->BeginParticleEmission(iBlasterSmokeSlowPSID);
    // Draws that feed only the arguments EmitParticle ignores: they advance the seed.
    Rand(-1.0f, 1.0f);
    Rand(0.9f, 1.1f);
    Rand(0.0f, 7.0f);
    fx->EmitParticle(pos, v, QVVector4(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 5; i++) {
        // t grades the five particles: i = 0 has no speed and no alpha, i = 4 has 0.8 of both. At
        // t = 0.8 and a unit fwd, the forward part is 160 and the scatter at most 60 per axis.
        const float t = (float)i / 5.0f;
        // Named in one declaration, the draws run left to right; as arguments of QVVector3 their
        // order would be open and the axes could swap.
        const float c = Rand(-1.0f, 1.0f), b = Rand(-1.0f, 1.0f), a = Rand(-1.0f, 1.0f);
        const QVVector3 r = QVVector3(a, b, c) * 75.0f;
        Rand(-1.0f, 1.0f);
        Rand(0.0f, 7.0f);
        Rand(0.5f, 1.1f);
        fx->EmitParticle(pos, (v + r) * t, QVVector4(1.0f, 1.0f, 1.0f, t), 0.0f, 0.0f, 0.0f);
    }
    fx->EndParticleEmission();
    TrailParticleSystem* sparks = fx->pGenericSparks;
    for (int i = 0; sparks && i < 20; i++) {
        TrailParticle* p = sparks->CreateParticle();
        if (!p) break;
        const float z = Rand(-0.5f, 0.5f), y = Rand(-0.5f, 2.5f), x = Rand(-0.5f, 0.5f);
        QVVector3 s(x, y, z);
        s.Normalize();
        const float k = Rand(0.25f, 1.0f);
        p->vel = (fwd + s * 0.75f) * (500.0f * k);
        p->pos = pos;
        p->colour = QVVector4(0.6f, 0.5f, 0.08f, 1.0f);
        p->scale = Rand(3.0f, 4.0f);
    }
}

// ---- shockwaves and light flashes -----------------------------------------------------

void EffectShockwave::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    pReflect = rec;
    pMaterial = QVMaterial_Create(EffectType_Entry(rec, 0));
}

void EffectShockwave::Deinit() { QVMaterial_Destroy(&pMaterial); }

void EffectShockwave::DoEffect(const EffectData& d) {
    // The velocity setting serves as a switch here: on EO_Replace the wave's axis is the matrix's
    // z row, otherwise its y row. The velocity itself is not passed on.
    const bool upright = pReflect && pReflect->effectDesc.iVelocityUse == EO_Replace;
    const QVVector3 up = upright ? d.mLTW.row[2] : d.mLTW.row[1];
    VISFXManager::Get()->SpawnShockwave(0, Position(d), up, d.mLTW.row[0], d.vScale.x, d.fTime, d.vColor, 1.0f,
                                        pMaterial);
}

QVPtrListDL<LightFlash> EffectLightFlash::flashList;

// One pool serves all records of the class, so it is made by InitModule and not by each Init.
void EffectLightFlash::InitModule() { flashList.InitPool(EFFECT_LIGHTFLASHES); }

namespace {

// Switches the flash's light off and gives it back to the light manager.
void ReturnLight(LightFlash* f) {
    if (!f->pGameLight) return;
    f->pGameLight->bEnabled = false;
    GameLightManager::RemoveDynamicLight(f->pGameLight);
    // Clearing the pointer makes a second call do nothing, so a flash whose light went back early
    // can still be retired normally by Update.
    f->pGameLight = nullptr;
}

}  // namespace

void EffectLightFlash::DeinitModule() {
    if (!flashList.list) return;
    // Live flashes still hold lights of the light manager, so the lights go back before the slots
    // do.
    for (LightFlash** it = flashList.Begin(); *it; it++) ReturnLight(*it);
    flashList.DestroyAll();
    flashList.DeinitPool();
}

void EffectLightFlash::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    pReflect = rec;
}

void EffectLightFlash::DoEffect(const EffectData& d) {
    if (!flashList.list) return;
    LightFlash* f = flashList.Take();
    if (!f) return;
    f->fTimer = f->fMaxTime = d.fTime;
    f->pGameLight = GameLightManager::AddDynamicLight();
    GameLight* l = f->pGameLight;
    if (!l) return;
    // A light of no radius reaches nothing (and its falloff would divide by zero).
    if (!(d.vScale.x > 0.0f)) {
        ReturnLight(f);
        return;
    }
    l->bEnabled = true;
    l->SetPos(Position(d));
    l->SetRadius(d.vScale.x);
    l->color = pReflect ? pReflect->effectDesc.vColor : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
}

void EffectLightFlash::Update() {
    if (!flashList.list) return;
    const QVVector4 c = pReflect ? pReflect->effectDesc.vColor : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    for (LightFlash** it = flashList.Begin(); *it; it++) {
        LightFlash* f = *it;
        f->fTimer -= gUpdateTimeDelta;
        if (f->fTimer <= 0.0f) {
            ReturnLight(f);
            flashList.Destroy(it);
        } else if (f->pGameLight) {
            // Only a timer above 0 gets here, so fMaxTime is above 0 too. A flash of 0.4 s with
            // 0.1 s left shines at a quarter of its colour.
            const float k = f->fTimer / f->fMaxTime;
            f->pGameLight->color = QVVector4(c.x * k, c.y * k, c.z * k, 1.0f);
        }
    }
}

// ---- lists and force ------------------------------------------------------------------

void EffectEffectList::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    pReflect = rec;
    const int n = rec ? rec->iParticleSysNameCount : 0;
    // Names become IDs once, here, so that DoEffect does no name lookups. An empty list gets no
    // array, which DoEffect tests for.
    pEffectIDs = n > 0 ? new int[n] : nullptr;
    for (int i = 0; i < n; i++) pEffectIDs[i] = VISFXManager::Get()->ResolveEffectID(EffectType_Entry(rec, i));
}

void EffectEffectList::Deinit() {
    delete[] pEffectIDs;
    pEffectIDs = nullptr;
}

void EffectEffectList::DoEffect(const EffectData& d) {
    // A list reached again while it plays (it names itself, directly or
    // through other lists) stops there instead of recursing without end.
    static int sDepth = 0;
    // The counter is shared by all lists and measures nesting, not plays: a list that names itself
    // runs eight levels deep and the ninth call returns. Lists played one after another do not add
    // up.
    if (sDepth >= 8) return;
    sDepth++;
    const int n = pReflect ? pReflect->iParticleSysNameCount : 0;
    for (int i = 0; pEffectIDs && i < n; i++) VISFXManager::Get()->DoEffect(pEffectIDs[i], d);
    sDepth--;
}

void EffectEmitForce::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    pReflect = rec;
}

void EffectEmitForce::DoEffect(const EffectData& d) {
    const QVVector3 pos = Position(d);
    PlayerManager* players = PlayerManager::Get();
    PlayerInfo* player = players ? players->GetClosestPlayer(pos) : nullptr;
    PlayerActor* actor = player ? player->GetPlayerActor() : nullptr;
    if (actor) ForceCollectableFX::Spawn(pos, actor->PlayerHandleTarget(), false);
}

// ---- enveloped models -----------------------------------------------------------------

void EffectEnvelope_Evaluate(float t, QVVector4& out, const QVVector4& base, const EffectEnvelope& env) {
    // The steps are spaced evenly over t from 0 to 1. out keeps its value when the envelope is
    // unused or has no steps.
    if (env.iEnvUse == EO_None) return;
    const int n = env.iEnvStepsCount;
    if (n < 1 || !env.pEnvSteps) return;
    QVVector4 v;
    // The end is handled apart because at t = 1 the interpolation below would read one step past
    // the last.
    if (t >= 1.0f || n == 1) {
        v = env.pEnvSteps[n - 1].vEnv;
    } else {
        // With 3 steps and t = 0.75, x is 1.5, so i is 1, f is 0.5 and v lies halfway between
        // steps 1 and 2.
        const float x = (t < 0.0f ? 0.0f : t) * (float)(n - 1);
        const int i = (int)std::floor(x);
        const float f = x - (float)i;
        const QVVector4 a = env.pEnvSteps[i].vEnv, b = env.pEnvSteps[i + 1].vEnv;
        v = a + (b - a) * f;
    }
    switch (env.iEnvUse) {
        case EO_Replace: out = v; break;
        // Add treats the envelope as a rate per second and accumulates in out, so out must carry
        // over from frame to frame: a rate of 90 adds 45 over half a second. Multiply starts from
        // base each time, or its factor would compound every frame.
        case EO_Add: out = out + v * gUpdateTimeDelta; break;
        case EO_Multiply: out = QVVector4(base.x * v.x, base.y * v.y, base.z * v.z, base.w * v.w); break;
        default: break;
    }
}

namespace {

QVVector4 V4(const QVVector3& v) { return QVVector4(v.x, v.y, v.z, 1.0f); }
QVVector3 V3(const QVVector4& v) { return QVVector3(v.x, v.y, v.z); }

// (Re)starts a model's script on its "Idle".
void PlayIdle(QVAnimScript* s) {
    if (!s) return;
    if (QVAnim* idle = s->GetAnim("Idle")) s->SetAnim(idle, 1.0f, 0.0f, 0, -1);
}

}  // namespace

void EffectEnvelopedModel::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    pReflect = rec;
    const char* name = EffectType_Entry(rec, 0);
    pModel = QVModel_Create(name, nullptr, 2, nullptr);
    modelList.InitPool(EFFECT_ENVELOPED_MODELS);
    // Where the name has an animation script, each model gets its own, on "Idle".
    const bool scripted = name && QVAnimScript_Exists(name);
    for (EffectModel** s = modelList.Begin() - 1; *s; s--) {
        (*s)->pAnimScr = scripted ? QVAnimScript::Create(name, 0, true) : nullptr;
        PlayIdle((*s)->pAnimScr);
    }
}

void EffectEnvelopedModel::Deinit() {
    if (modelList.list) {
        // DestroyAll puts the used slots back among the free ones, so that the walk below Begin
        // meets every script.
        modelList.DestroyAll();
        for (EffectModel** s = modelList.Begin() - 1; *s; s--)
            if ((*s)->pAnimScr) {
                (*s)->pAnimScr->Destroy();
                (*s)->pAnimScr = nullptr;
            }
        modelList.DeinitPool();
    }
    if (pModel) QVModel_Destroy(pModel);
    pModel = nullptr;
}

void EffectEnvelopedModel::UpdateEffectModel(EffectModel* m) {
    const Effect& e = pReflect->effectDesc;
    // t is the fraction of life spent: 2 s in all with 0.5 s left gives 0.75.
    const float t = m->baseData.fTime > 0.0f ? 1.0f - m->currData.fTime / m->baseData.fTime : 1.0f;
    QVVector4 scale = V4(m->currData.vScale), rot = V4(m->currData.vRot);
    EffectEnvelope_Evaluate(t, scale, V4(m->baseData.vScale), e.scaleEnvelope);
    EffectEnvelope_Evaluate(t, rot, V4(m->baseData.vRot), e.rotEnvelope);
    EffectEnvelope_Evaluate(t, m->currData.vColor, m->baseData.vColor, e.colorEnvelope);
    m->currData.vScale = V3(scale);
    m->currData.vRot = V3(rot);
    const QVVector3 pos = m->currData.mLTW.row[3];
    // The matrix is rebuilt from angles and scale every frame, since scaling the previous one
    // would compound. The position is carried over: the model stays where it was placed.
    Matrix w = Matrix::identity;
    w.SetRotationPYR(m->currData.vRot);
    w.Scale3x3(&w, m->currData.vScale);
    w.SetTranslation(pos);
    m->currData.mLTW = w;
    // A scripted model plays one frame on its own model and ends when its animation stops.
    if (QVAnimScript* s = m->pAnimScr) {
        s->Animate(s->pModel ? QVModel_GetAnimation(s->pModel) : nullptr, -1, nullptr);
        // Zeroing the time leaves the retiring to the next Update, so whichever ends first, life
        // or animation, ends the effect.
        if (s->currAnim.flags & QVAnimScript_AnimInfo::AF_Finished) m->currData.fTime = 0.0f;
    }
}

void EffectEnvelopedModel::DoEffect(const EffectData& d) {
    if (!modelList.list || !(d.fTime > 0.0f)) return;
    EffectModel* m = modelList.Take();
    if (!m) return;
    m->currData = d;
    m->baseData = d;
    for (int r = 0; r < 3; r++) {
        // Stripping the length of the three axes leaves a pure rotation to read the angles from;
        // size then comes from vScale alone. Row 3, the position, is left as it is.
        QVVector3 row = m->baseData.mLTW.row[r];
        row.Normalize();
        m->baseData.mLTW.row[r] = QVVector3(row.x, row.y, row.z, 0.0f);
    }
    m->currData.mLTW = m->baseData.mLTW;
    m->baseData.vRot = m->currData.vRot = m->baseData.mLTW.GetRotationPYR();
    // A slot keeps its script between plays, possibly finished. Without the restart,
    // UpdateEffectModel could find it finished and end the new effect at once.
    PlayIdle(m->pAnimScr);
    UpdateEffectModel(m);
}

void EffectEnvelopedModel::Update() {
    if (!modelList.list) return;
    for (EffectModel** it = modelList.Begin(); *it; it++) {
        EffectModel* m = *it;
        m->currData.fTime -= gUpdateTimeDelta;
        if (m->currData.fTime <= 0.0f)
            modelList.Destroy(it);
        else
            UpdateEffectModel(m);
    }
}

void EffectEnvelopedModel::Draw() {
    if (!pModel || !modelList.list) return;
    NQScreenEffectManager* screen = NQScreenEffectManager::Get();
    for (EffectModel** it = modelList.Begin(); *it; it++) {
        const EffectModel* m = *it;
        QVModel* drawn = m->pAnimScr && m->pAnimScr->pModel ? m->pAnimScr->pModel : pModel;
        QVModel_SetWorldMatrix(drawn, m->currData.mLTW);
        QVModel_SetColor(drawn, m->currData.vColor);
        if (screen) screen->DrawModel(drawn, false, QVRL_Alpha, nullptr);
    }
}

// ---- debris ---------------------------------------------------------------------------

void EffectDebrisChunks::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    pReflect = rec;
    iGameParticleSystemPoolID = -1;
    pModel = nullptr;
    // A record too short leaves the list without a pool, and DoEffect, Update and Draw all do
    // nothing without one.
    if (!rec || rec->iParticleSysNameCount < 2) return;
    pModel = QVModel_Create(EffectType_Entry(rec, 0), nullptr, 2, nullptr);
    chunkList.InitPool(EFFECT_DEBRIS_CHUNKS);
    iGameParticleSystemPoolID = VISFXManager::Get()->ResolveGameParticleSystemPoolID(EffectType_Entry(rec, 1));
}

void EffectDebrisChunks::Deinit() {
    if (pModel) QVModel_Destroy(pModel);
    pModel = nullptr;
    if (chunkList.list) {
        chunkList.DestroyAll();
        chunkList.DeinitPool();
    }
}

namespace {

Matrix ChunkMatrix(const QVVector3& rot, float scale, const QVVector3& pos) {
    Matrix m = Matrix::identity;
    m.SetRotationPYR(rot);
    m.Scale3x3(&m, scale);
    m.SetTranslation(pos);
    return m;
}

}  // namespace

void EffectDebrisChunks::DoEffect(const EffectData& d) {
    if (!chunkList.list) return;
    EffectDebrisChunk* c = chunkList.Take();
    if (!c) return;
    const QVVector4* colour = d.pModel ? QVModel_GetColor(d.pModel) : nullptr;
    c->vColour = colour ? *colour : QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    // The velocity is given in the effect's own axes and turned into world space here: (0, 0, 300)
    // flies along the matrix's z row.
    c->vVel = d.mLTW.row[0] * d.vVelocity.x + d.mLTW.row[1] * d.vVelocity.y + d.mLTW.row[2] * d.vVelocity.z;
    c->mLTW = d.mLTW;
    c->fScale = d.vScale.x;
    c->fLifeTime = d.fTime;
    {
        const float z = Rand(-1.0f, 1.0f), y = Rand(-1.0f, 1.0f), x = Rand(-1.0f, 1.0f);
        // Each angle starts anywhere within a half turn either way; the spin below uses the same
        // range per second. The effect's matrix supplies only the chunk's position.
        c->vRot = QVVector3(x, y, z) * kPi;
    }
    {
        const float z = Rand(-1.0f, 1.0f), y = Rand(-1.0f, 1.0f), x = Rand(-1.0f, 1.0f);
        c->vRotVel = QVVector3(x, y, z) * kPi;
    }
    c->mLTW = ChunkMatrix(c->vRot, c->fScale, d.mLTW.row[3]);
    c->pEffect = VISFXManager::Get()->AllocGameParticleSystemFromPool(iGameParticleSystemPoolID);
    if (c->pEffect) {
        c->pEffect->SetEnabled(true);
        c->pEffect->SetLTW(&d.mLTW, false);
    }
}

void EffectDebrisChunks::Update() {
    if (!chunkList.list) return;
    const float dt = gUpdateTimeDelta;
    for (EffectDebrisChunk** it = chunkList.Begin(); *it; it++) {
        EffectDebrisChunk* c = *it;
        const QVVector3 pos = c->mLTW.row[3] + c->vVel * dt;
        // The position used the old velocity, so gravity counts from the next step: at 500 upwards
        // and dt = 0.1 the chunk rises 50 and goes on at 400. Nothing here tests for ground; only
        // the lifetime ends a flight.
        c->vVel += QVVector3(0.0f, -1000.0f, 0.0f) * dt;
        c->vRot += c->vRotVel * dt;
        c->mLTW = ChunkMatrix(c->vRot, c->fScale, pos);
        if (c->pEffect) c->pEffect->SetLTW(&c->mLTW, false);
        c->fLifeTime -= dt;
        if (c->fLifeTime <= 0.0f) {
            // The chunk holds the pointer to its particle system, so the system has to be switched
            // off before the slot goes back.
            if (c->pEffect) c->pEffect->SetEnabled(false);
            c->pEffect = nullptr;
            chunkList.Destroy(it);
        }
    }
}

void EffectDebrisChunks::Draw() {
    if (!pModel || !chunkList.list) return;
    for (EffectDebrisChunk** it = chunkList.Begin(); *it; it++) {
        QVModel_SetWorldMatrix(pModel, (*it)->mLTW);
        QVModel_SetColor(pModel, (*it)->vColour);
        QVModel_Draw(pModel, nullptr);
    }
}

// ---- effect props ---------------------------------------------------------------------

void EffectEffectProp::Init(VISFXEffectType* rec) {
    EffectType::Init(rec);
    pReflect = rec;
    pEntReflect = nullptr;
    propList.InitPool(EFFECT_PROPS);
}

// Needs the pool and gQV, and fills only the free slots below Begin, so it has to run after Init
// and before the first DoEffect. An effect played earlier finds slots without a prop.
void EffectEffectProp::Resolve() {
    if (!propList.list || !gQV) return;
    const char* type = EffectType_Entry(pReflect, 0);
    for (EffectProp** s = propList.Begin() - 1; *s; s--) {
        (*s)->pProp = type ? gQV->CreateProp(type, nullptr, nullptr) : nullptr;
    }
}

void EffectEffectProp::Deinit() {
    if (!propList.list) return;
    propList.DestroyAll();
    propList.DeinitPool();
}

namespace {

// Places the prop: a game entity through its own teleport (MSG_Teleport reaches
// its TeleportTransform, which takes a body along where it has one); any other
// prop's world matrix is set.
void PlaceProp(QVProp* prop, const Matrix& m) {
    if (!prop) return;
    if (CollisionData::IsGameEntityProp(prop)) {
        MsgTeleport teleport(m);
        prop->Message(&teleport);
    } else if (prop->pLocalToWorld) {
        *prop->pLocalToWorld = m;
    }
}

}  // namespace

void EffectEffectProp::DoEffect(const EffectData& d) {
    if (!propList.list) return;
    EffectProp* slot = propList.Take();
    if (!slot) return;
    if (!slot->pProp) {
        // A slot without a prop (its type could not be made) is given back at once.
        for (EffectProp** s = propList.Begin(); *s; s++)
            if (*s == slot) {
                // Destroy takes the slot's address in the list, not the record, hence the search.
                propList.Destroy(s);
                break;
            }
        return;
    }
    // The prop is placed before it is enabled, so that it does not start out where its last effect
    // left it.
    PlaceProp(slot->pProp, d.mLTW);
    slot->pProp->Enable();
    QVMessage on{MSG_EffectPropOn, nullptr};
    slot->pProp->Message(&on);
    slot->baseData = d;
}

void EffectEffectProp::Update() {
    if (!propList.list) return;
    for (EffectProp** it = propList.Begin(); *it; it++) {
        EffectProp* s = *it;
        // A slot is held for as long as its prop is enabled; the effect's fTime plays no part
        // here.
        if (!gQV || !gQV->IsEnabled(s->pProp, QVResource::sWorkingChunkID)) {
            propList.Destroy(it);
            continue;
        }
        const EffectData& b = s->baseData;
        // Only a record with EO_Replace orientation follows its model. The pointer saved by
        // DoEffect is read every frame, so the model has to exist as long as the prop is enabled.
        if (pReflect->effectDesc.iOrientUse != EO_Replace || !b.pModel) continue;
        // A reference point takes precedence over a node; with -1 for both, the model's own matrix
        // stands.
        Matrix m = *QVModel_GetWorldMatrix(b.pModel);
        if (b.iRefPtIdx != -1)
            QVModel_CalculateRefPointWorldMatrix(b.pModel, b.iRefPtIdx, &m);
        else if (b.iNodeIdx != -1)
            QVModel_CalculateNodeWorldMatrix(b.pModel, b.iNodeIdx, &m);
        PlaceProp(s->pProp, m);
    }
}
