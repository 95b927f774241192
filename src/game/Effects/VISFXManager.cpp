/*
 * Builds runtime objects from the effect database, then plays, ages and draws them. Type, pool and
 * effect ids are indexes shared by the database arrays and the object arrays, so a type that could
 * not be made keeps its place as a null slot. A played effect goes from DoEffect through
 * ApplyModes, which reshapes a copy of the caller's data, to the effect object of that id.
 * Shockwaves and speed lines live in fixed pools, aged by Update and drawn as quads by Draw.
 * InitWith must run before the rest, and Deinit needs the database alive until the arrays are
 * freed, because their lengths are read from it.
 */
#include "game/Effects/VISFXManager.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "game/Effects/DecalFX.h"
#include "game/Effects/EffectTypes.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Effects/ForceCollectableFX.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/VISFXParticleSystem.h"
#include "game/Effects/WeaponTrailPool.h"
#include "game/Reflection/VISFXReflect.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVPrimitive.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVBaseParticleSystem.h"
#include "qv/scene/QVSceneManager.h"

namespace {

// A null name matches nothing, not even another null, so database records without a name can never
// be found by a lookup.
bool SameName(const char* a, const char* b) { return a && b && !strcasecmp(a, b); }

// One value drawn per component between the bounds, z first, then y, then x.
QVVector3 RandomBetween(const QVVector3& lo, const QVVector3& hi) {
    // Three separate statements fix the order of the draws. C++ leaves the evaluation order of
    // constructor arguments open, so drawing inside the QVVector3 call could hand the numbers from
    // gViewSeed to different components.
    const float z = QVRand_Float(&gViewSeed, lo.z, hi.z);
    const float y = QVRand_Float(&gViewSeed, lo.y, hi.y);
    const float x = QVRand_Float(&gViewSeed, lo.x, hi.x);
    return QVVector3(x, y, z);
}

// Applies the record's modes to one copy of the caller's data.
void ApplyModes(const Effect& e, EffectData& d) {
    // Velocity, colour, scale and time each have their own mode, and a mode not listed in a switch
    // leaves the caller's value as it was. Results are not clamped: a time can end up zero or
    // negative here, which SpawnShockwave and EmitSpeedLine then refuse.
    switch (e.iVelocityUse) {
        case EO_Replace: d.vVelocity = e.vVelocity; break;
        case EO_Add: d.vVelocity += e.vVelocity; break;
        case EO_Multiply: d.vVelocity *= e.vVelocity; break;
        case EO_RandomReplace:
        case EO_RandomAdd: {
            // The random bounds are in the effect's own axes, so the drawn vector is turned by the
            // caller's matrix. With row 2 as forward, a z range of 100 to 200 means a speed of 100
            // to 200 along the way the effect faces, provided the matrix is unscaled. The
            // translation is cleared on a copy, leaving d.mLTW with its position.
            Matrix rot = d.mLTW;
            rot.SetTranslationToNone();
            const QVVector3 r = ApplyRotMatrix(RandomBetween(e.vMinRandVelocity, e.vMaxRandVelocity), &rot);
            d.vVelocity = e.iVelocityUse == EO_RandomReplace ? r : d.vVelocity + r;
            break;
        }
        default: break;
    }
    switch (e.iColorUse) {
        // Colour has no random modes; a random mode set here falls to the default and keeps the
        // caller's colour.
        case EO_Replace: d.vColor = e.vColor; break;
        case EO_Add: d.vColor = d.vColor + e.vColor; break;
        case EO_Multiply:
            // Multiplied per component, alpha included: a caller's alpha of 0.5 and a record's
            // alpha of 0.5 give 0.25.
            d.vColor = QVVector4(d.vColor.x * e.vColor.x, d.vColor.y * e.vColor.y, d.vColor.z * e.vColor.z,
                                 d.vColor.w * e.vColor.w);
            break;
        default: break;
    }
    switch (e.iScaleUse) {
        case EO_Replace: d.vScale = e.vScale; break;
        case EO_Add: d.vScale += e.vScale; break;
        case EO_Multiply: d.vScale *= e.vScale; break;
        case EO_RandomReplace: d.vScale = RandomBetween(e.vMinRandScale, e.vMaxRandScale); break;
        case EO_RandomAdd: d.vScale += RandomBetween(e.vMinRandScale, e.vMaxRandScale); break;
        default: break;
    }
    switch (e.iTimeUse) {
        case EO_Replace: d.fTime = e.fTime; break;
        case EO_Add: d.fTime += e.fTime; break;
        case EO_Multiply: d.fTime *= e.fTime; break;
        case EO_RandomReplace: d.fTime = QVRand_Float(&gViewSeed, e.fMinRandTime, e.fMaxRandTime); break;
        case EO_RandomAdd: d.fTime += QVRand_Float(&gViewSeed, e.fMinRandTime, e.fMaxRandTime); break;
        default: break;
    }
}

// Gives a at t = 0 and b at t = 1, with no clamping of t.
float Lerp(float a, float b, float t) { return a + t * (b - a); }

// The view's own camera: the effects sit below the camera folder.
const Matrix* ActiveCameraMatrix() { return QVView_GetCameraMatrix(); }

}  // namespace

// The three counts are 0 without a database. That empties the loops and makes the id range checks
// refuse every id, so callers need no separate test before they index the database.
int VISFXManager::ParticleTypeCount() const { return pVISFXReflect ? pVISFXReflect->iParticleTypeCount : 0; }
int VISFXManager::PoolCount() const { return pVISFXReflect ? pVISFXReflect->iGameParticlePoolsCount : 0; }
int VISFXManager::GetEffectTypeCount() const { return pVISFXReflect ? pVISFXReflect->iEffectTypesCount : 0; }

// The temporary memory override covers only the loading and freeing of the ini. It is off during
// InitWith, whose allocations have to outlive this call. The ini stays loaded until InitWith has
// read the database from it.
void VISFXManager::Init() {
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    QVHeap::ActivateTempMemOverride();
    const int loaded = ini.Init("VISFX.ini", 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    InitWith(loaded ? &ini : nullptr);
    if (!loaded) return;
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
}

void VISFXManager::InitWith(QVIni* database) {
    m_pCurrentEnvSettings = nullptr;
    shockwaveList.InitPool(VISFX_SHOCKWAVES);
    pShockwaveMaterials[0] = QVMaterial_Create("ForceCollectShock");
    pShockwaveMaterials[1] = QVMaterial_Create("ForceCollectMist");
    speedLines.InitPool(VISFX_SPEEDLINES);
    pSpeedLineMat = QVMaterial_Create("SpeedLine");
    pGenericSparks = nullptr;
    pExplorer = nullptr;
    pCurrParticleSystem = nullptr;
    EffectLightFlash::InitModule();

    // The database: without it the game runs with no effects (every name
    // resolves to -1), and says so once.
    if (database) {
        // A null result is not fatal: the counts stay 0, the arrays below stay null, and the
        // manager still runs its shockwaves, speed lines and fog.
        pVISFXReflect = VISFXReflectionData_Read(database);
        if (!pVISFXReflect) OSReport("Effects: VISFX.ini has no section \"VISFXReflectionData\"; no effects\n");
    } else {
        OSReport("Effects: VISFX.ini is missing or damaged; no effects\n");
    }

    const int types = ParticleTypeCount();
    // With no types the array stays null, which is why the loops over it test the pointer as well
    // as the count.
    ppParticleSystems = types ? (VISFXParticleSystem**)QV_ALLOC(sizeof(VISFXParticleSystem*) * types) : nullptr;
    for (int i = 0; i < types; i++) {
        const VISFXParticleType& t = pVISFXReflect->pParticleTypes[i];
        VISFXParticleSystem* s = CreateVISFXParticleSystem(t.pClassName);
        if (!s) {
            OSReport("Effects: particle type %d \"%s\": unknown class \"%s\"; nothing is emitted into it\n", i,
                     t.pName ? t.pName : "", t.pClassName ? t.pClassName : "");
        } else {
            s->Init(t.pParticleSystemName);
            if (!s->pParticleSystem)
                OSReport("Effects: particle type %d \"%s\" refused: its entity type \"%s_CQVPS\" makes no particle "
                         "system; nothing is emitted into it\n",
                         i, t.pName ? t.pName : "", t.pParticleSystemName ? t.pParticleSystemName : "");
        }
        // Stored even when null, so that index i remains the id returned by
        // ResolveVISFXParticleSystemID.
        ppParticleSystems[i] = s;
    }
    const int pools = PoolCount();
    ppSystemPools = pools ? (GameParticleSystemPool**)QV_ALLOC(sizeof(GameParticleSystemPool*) * pools) : nullptr;
    for (int i = 0; i < pools; i++) {
        const GameParticleSystemPoolType& t = pVISFXReflect->pGameParticlePools[i];
        ppSystemPools[i] = new GameParticleSystemPool;
        // A negative size from the database becomes an empty pool. The pool object itself is
        // always made, so later loops call through the entries without a null test.
        ppSystemPools[i]->Init(t.pParticleSystemName, t.iSize < 0 ? 0 : t.iSize);
    }
    const int effects = GetEffectTypeCount();
    ppEffectTypes = effects ? (EffectType**)QV_ALLOC(sizeof(EffectType*) * effects) : nullptr;
    // The slots are cleared before the first effect's Init runs, so the array never holds
    // uninitialised pointers while it is being filled.
    for (int i = 0; i < effects; i++) ppEffectTypes[i] = nullptr;
    for (int i = 0; i < effects; i++) {
        VISFXEffectType* rec = &pVISFXReflect->pEffectTypes[i];
        // The record is checked before its class is created, so no effect object is ever built
        // from a refused record. The name of a refused effect still resolves to its id; playing it
        // simply reaches a null slot.
        const char* refusal = EffectType_CheckRecord(rec);
        EffectType* e = refusal ? nullptr : CreateEffectType(rec->pClassName);
        if (refusal)
            OSReport("Effects: effect type %d \"%s\" refused: %s; it does nothing\n", i,
                     rec->pEffectName ? rec->pEffectName : "", refusal);
        else if (!e)
            OSReport("Effects: effect type %d \"%s\" refused: unknown class \"%s\"; it does nothing\n", i,
                     rec->pEffectName ? rec->pEffectName : "", rec->pClassName ? rec->pClassName : "");
        if (e) {
            e->Init(rec);
            // Set after Init, because the base Init resets iID to -1.
            e->iID = i;
        }
        ppEffectTypes[i] = e;
    }
    DecalFX::Resolve(pVISFXReflect);
    pSelectionMat = QVMaterial_Create("SelectionEffect");
    fogPortals.InitPool(VISFX_FOGPORTALS);
    // A remaining time of 0 means no blend is running, so the first UpdateFog copies desiredFog
    // into the other two. The length starts at 1 because it is a divisor.
    fogTransitionTime = 0.0f;
    fogTransitionLength = 1.0f;
    fogEnabled = true;
}

// The order matters: each array is walked with a count read from pVISFXReflect, so the database
// goes only after the three arrays. Destroying it first would make the counts 0 and leak every
// object. Pointers are nulled after freeing, which turns later loops and lookups into no-ops.
void VISFXManager::Deinit() {
    fogPortals.DeinitPool();
    QVMaterial_Destroy(&pShockwaveMaterials[0]);
    QVMaterial_Destroy(&pShockwaveMaterials[1]);
    shockwaveList.DeinitPool();
    speedLines.DeinitPool();
    QVMaterial_Destroy(&pSpeedLineMat);
    const int types = ParticleTypeCount();
    for (int i = 0; ppParticleSystems && i < types; i++)
        if (ppParticleSystems[i]) {
            ppParticleSystems[i]->Deinit();
            delete ppParticleSystems[i];
        }
    QVH_FREE(ppParticleSystems, __FILE__, __LINE__);
    ppParticleSystems = nullptr;
    const int pools = PoolCount();
    for (int i = 0; ppSystemPools && i < pools; i++) {
        ppSystemPools[i]->Deinit();
        delete ppSystemPools[i];
    }
    QVH_FREE(ppSystemPools, __FILE__, __LINE__);
    ppSystemPools = nullptr;
    const int effects = GetEffectTypeCount();
    for (int i = 0; ppEffectTypes && i < effects; i++)
        if (ppEffectTypes[i]) {
            ppEffectTypes[i]->Deinit();
            delete ppEffectTypes[i];
        }
    QVH_FREE(ppEffectTypes, __FILE__, __LINE__);
    ppEffectTypes = nullptr;
    EffectLightFlash::DeinitModule();
    // DecalFX was given the database in InitWith, so it is handed null before that data is
    // destroyed.
    DecalFX::Resolve(nullptr);
    VISFXReflectionData_Destroy(pVISFXReflect);
    pVISFXReflect = nullptr;
    QVMaterial_Destroy(&pSelectionMat);
    pExplorer = nullptr;
    pCurrParticleSystem = nullptr;
    pGenericSparks = nullptr;
}

void VISFXManager::ResolveEffects() {
    const int effects = GetEffectTypeCount();
    for (int i = 0; ppEffectTypes && i < effects; i++)
        if (ppEffectTypes[i]) ppEffectTypes[i]->Resolve();
}

// Shockwaves and speed lines are aged before the effect objects run. One spawned from an effect's
// Update therefore keeps its full life until the next call.
void VISFXManager::Update() {
    UpdateShockwaves();
    UpdateSpeedLines();
    const int types = ParticleTypeCount();
    for (int i = 0; ppParticleSystems && i < types; i++)
        if (ppParticleSystems[i]) ppParticleSystems[i]->Update();
    const int effects = GetEffectTypeCount();
    for (int i = 0; ppEffectTypes && i < effects; i++)
        if (ppEffectTypes[i]) ppEffectTypes[i]->Update();
    UpdateParticleSystemPools();
    UpdateFog();
}

void VISFXManager::Draw() {
    if (ForceCollectableFX* force = ForceCollectableFX::Get()) force->Draw();
    if (ElectricityFX* lightning = ElectricityFX::Get()) lightning->Draw();
    DrawShockwaves();
    DrawSpeedLines();
    // The weapon trails a second time, over the shockwaves and speed lines.
    if (WeaponTrailPool* trails = WeaponTrailPool::Get()) trails->Draw();
    const int types = ParticleTypeCount();
    for (int i = 0; ppParticleSystems && i < types; i++)
        if (ppParticleSystems[i]) ppParticleSystems[i]->Draw();
    const int effects = GetEffectTypeCount();
    for (int i = 0; ppEffectTypes && i < effects; i++)
        if (ppEffectTypes[i]) ppEffectTypes[i]->Draw();
    DrawParticleSystemPools();
    if (DecalFX* decals = DecalFX::Get()) decals->Draw();
}

// ---- lookups ---------------------------------------------------------------

int VISFXManager::ResolveEffectID(const char* name) {
    // Compares every name in turn, so callers should keep the id rather than resolve on each play.
    // If two records share a name, the lower id wins. A null name gives -1, which DoEffect
    // ignores.
    for (int i = 0; name && i < GetEffectTypeCount(); i++)
        if (SameName(pVISFXReflect->pEffectTypes[i].pEffectName, name)) return i;
    return -1;
}

int VISFXManager::ResolveVISFXParticleSystemID(const char* name) {
    for (int i = 0; name && i < ParticleTypeCount(); i++)
        if (SameName(pVISFXReflect->pParticleTypes[i].pName, name)) return i;
    return -1;
}

int VISFXManager::ResolveGameParticleSystemPoolID(const char* name) {
    for (int i = 0; name && i < PoolCount(); i++)
        if (SameName(pVISFXReflect->pGameParticlePools[i].pName, name)) return i;
    return -1;
}

PowerupFXData* VISFXManager::GetPowerupData(int powerupType) {
    // The result points into the database, so it must not be kept past Deinit. The first record of
    // a given type wins.
    for (int i = 0; pVISFXReflect && i < pVISFXReflect->iPowerupFXCount; i++)
        if (pVISFXReflect->pPowerupFX[i].powerupType == powerupType) return &pVISFXReflect->pPowerupFX[i];
    return nullptr;
}

const QVVector4* VISFXManager::GetBladeSparkColour(unsigned int responseType) {
    // Built once, on first use, by running the reflection in its init mode with no ini. It
    // supplies the colours when there is no database, so the returned pointer is never null.
    static const BladeSparkData sDefaults = [] {
        BladeSparkData d;
        d.ReflectAll(nullptr, RM_Init);
        return d;
    }();
    const BladeSparkData& b = pVISFXReflect ? pVISFXReflect->bladeSparkData : sDefaults;
    if (responseType == 5) return &b.damagedColour;
    if (responseType == 4) return &b.blockedColour;
    return &b.defaultColour;
}

// ---- playing -----------------------------------------------------------------

void VISFXManager::DoEffect(int id, const EffectData& data) {
    // An id that passes this test also proves that pVISFXReflect is not null, since the count
    // would otherwise be 0. The next line relies on that.
    if (id < 0 || id >= GetEffectTypeCount()) return;
    const Effect& e = pVISFXReflect->pEffectTypes[id].effectDesc;
    EffectType* type = ppEffectTypes ? ppEffectTypes[id] : nullptr;
    for (int n = 0; n < e.iEmitCount; n++) {
        // A fresh copy per pass keeps the modes from compounding. With iEmitCount 3 and an added
        // velocity of 10, each copy gets the caller's velocity plus 10, not 10, 20 and 30. Random
        // modes draw anew for each copy, even when the effect has no object.
        EffectData d = data;
        ApplyModes(e, d);
        if (type) type->DoEffect(d);
    }
}

void VISFXManager::SetFogParameters(const FogParams& fog, float time) {
    fogEnabled = true;
    desiredFog = fog;
    // A time of 0 applies the fog at once, without waiting for the next UpdateFog. Otherwise
    // currentFog stays as the start of the blend and only actualFog moves.
    if (time == 0.0f) {
        currentFog = desiredFog;
        actualFog = currentFog;
    }
    fogTransitionLength = fogTransitionTime = time;
}

// The timer counts down, so t is the share of the old fog still left. Blending the near plane from
// 1000 to 500 over 2 seconds, after 0.5 seconds the timer is 1.5, t is 0.75 and the plane is 500 +
// 0.75 * 500 = 875. Once the timer has run out, the next call copies the target exactly.
void VISFXManager::UpdateFog() {
    if (fogTransitionTime > 0.0f) {
        fogTransitionTime -= gUpdateTimeDelta;
        const float t = fogTransitionTime / fogTransitionLength;
        actualFog.colour = desiredFog.colour + (currentFog.colour - desiredFog.colour) * t;
        actualFog.nearPlane = Lerp(desiredFog.nearPlane, currentFog.nearPlane, t);
        actualFog.farPlane = Lerp(desiredFog.farPlane, currentFog.farPlane, t);
    } else {
        currentFog = desiredFog;
        actualFog = currentFog;
    }
}

void VISFXManager::DrawForceSelectionEffect(QVModel* model) {
    if (!model) return;
    // Matrix and colour are copied by value because the getters return pointers, and the model is
    // changed before these values are put back.
    const Matrix saved = *QVModel_GetWorldMatrix(model);
    const QVVector4 colour = *QVModel_GetColor(model);
    const Matrix* cam = ActiveCameraMatrix();
    QVVector3 dir = cam ? cam->Translation3() - saved.Translation3() : QVVector3(0.0f, 0.0f, 0.0f);
    dir.Normalize();
    Matrix moved = saved;
    // The overlay is drawn 50 units nearer to the camera than the model. For a model at the origin
    // and a camera at (0, 0, 200), it is drawn at (0, 0, 50).
    moved.SetTranslation(saved.Translation3() + dir * 50.0f);
    QVModel_SetWorldMatrix(model, moved);
    QVModel_SetColor(model, QVVector4(0.4f, 0.4f, 0.4f, 0.4f));
    if (NQScreenEffectManager* screen = NQScreenEffectManager::Get())
        screen->DrawModel(model, true, QVRL_Alpha, pSelectionMat);
    QVModel_SetWorldMatrix(model, saved);
    QVModel_SetColor(model, colour);
}

// ---- shockwaves and speed lines ------------------------------------------------

void VISFXManager::SpawnShockwave(int type, const QVVector3& pos, const QVVector3& up, const QVVector3& right,
                                  float scale, float time, const QVVector4& colour, float scaleMultiplier,
                                  QVMaterial* material) {
    // Only the two timed kinds are drawn and freed; a life of 0 would divide by zero.
    if ((type != 0 && type != 1) || !(time > 0.0f) || !shockwaveList.list) return;
    // Take gives null once the pool is used up; the new shockwave is then dropped and the running
    // ones are left alone.
    Shockwave* s = shockwaveList.Take();
    if (!s) return;
    s->pDrawMat = material ? material : pShockwaveMaterials[type];
    s->vPos = pos;
    s->vRht = right;
    // The quad lies in the plane of right and this cross product, so it faces along up. Up (0, 1,
    // 0) and right (1, 0, 0) give (0, 0, -1), a ring flat on the ground. The vectors are not
    // normalised, so their lengths scale the quad.
    s->vFwd = up.Cross(right);
    s->vColor = colour;
    s->fScale = scale;
    s->fTimer = s->fMaxTime = time;
    s->iType = type;
    s->fScaleMultiplier = scaleMultiplier;
}

SpeedLine* VISFXManager::EmitSpeedLine(const QVVector3& pos, const QVVector3& forward, float velocity, float length,
                                       float width, float time) {
    // Written as a negated comparison so that a NaN time is refused along with zero and negative
    // ones. DrawSpeedLines divides by fMaxTime.
    if (!(time > 0.0f) || !speedLines.list) return nullptr;
    SpeedLine* s = speedLines.Take();
    if (!s) return nullptr;
    s->vPos = pos;
    s->vFwd = forward;
    s->fVelocity = velocity;
    s->fLength = length;
    s->fWidth = width;
    s->fTimer = s->fMaxTime = time;
    return s;
}

void VISFXManager::UpdateShockwaves() {
    if (!shockwaveList.list) return;
    for (Shockwave** it = shockwaveList.Begin(); *it; it++) {
        Shockwave* s = *it;
        // The two clamps hold the timer between 0 and fMaxTime, which keeps the ratio in
        // DrawShockwaves between 0 and 1.
        s->fTimer = std::fmin(s->fTimer - gUpdateTimeDelta, s->fMaxTime);
        s->fTimer = std::fmax(s->fTimer, 0.0f);
        if ((s->iType == 0 || s->iType == 1) && s->fTimer <= 0.0f) shockwaveList.Destroy(it);
    }
}

void VISFXManager::DrawShockwaves() {
    if (!shockwaveList.list || !*shockwaveList.Begin()) return;
    for (Shockwave** it = shockwaveList.Begin(); *it; it++) {
        const Shockwave* s = *it;
        if (s->iType != 0 && s->iType != 1) continue;
        // The ratio runs from 1 at spawn to 0 at the end. With scale 200 and life 1, after 0.25
        // seconds t is 0.75: size 50 and 75 percent of the alpha. A multiplier of 0 or less flips
        // t to 0.25, giving size 150 and 25 percent, so the ring shrinks while it fades in. Only
        // the sign of the multiplier counts here.
        float t = s->fTimer / s->fMaxTime;
        if (s->fScaleMultiplier <= 0.0f) t = 1.0f - t;
        const float size = s->fScale * (1.0f - t);
        QVVector4 colour = s->vColor;
        colour.w *= t;
        const QVVector3 f = s->vFwd * size, r = s->vRht * size;
        // The corners are computed in world space, so the identity matrix keeps them from being
        // transformed again.
        QVSetMatrix(Matrix::identity);
        QVMaterial_SetMaterial(s->pDrawMat);
        QVPrimitive(4, 0);
        QVBegin(4);
        QVSetColorV(colour);
        QVSetTexCoord1F(0.0f, 0.0f);
        QVSetPositionV(s->vPos + f - r);
        QVSetTexCoord1F(1.0f, 0.0f);
        QVSetPositionV(s->vPos + f + r);
        QVSetTexCoord1F(0.0f, 1.0f);
        QVSetPositionV(s->vPos - f - r);
        QVSetTexCoord1F(1.0f, 1.0f);
        QVSetPositionV(s->vPos - f + r);
        QVEnd();
        QVEndPrimitive();
    }
}

void VISFXManager::UpdateSpeedLines() {
    if (!speedLines.list) return;
    for (SpeedLine** it = speedLines.Begin(); *it; it++) {
        SpeedLine* s = *it;
        // Aged before it is moved, so a line that expires in this step is destroyed without a last
        // move.
        s->fTimer -= gUpdateTimeDelta;
        if (s->fTimer <= 0.0f)
            speedLines.Destroy(it);
        else
            s->vPos += s->vFwd * (s->fVelocity * gUpdateTimeDelta);
    }
}

void VISFXManager::DrawSpeedLines() {
    if (!speedLines.list || !*speedLines.Begin()) return;
    // The lines share one material and are drawn inside one primitive, unlike shockwaves, where
    // each may carry its own material.
    QVMaterial_SetMaterial(pSpeedLineMat);
    QVPrimitive(4, 0);
    const Matrix* cam = ActiveCameraMatrix();
    const QVVector3 c = cam ? cam->ZAxis3() : QVVector3(0.0f, 0.0f, 1.0f);
    for (SpeedLine** it = speedLines.Begin(); *it; it++) {
        const SpeedLine* s = *it;
        // Crossing the camera's z axis with the direction gives a side vector square to both,
        // which turns the streak toward the viewer. A line running exactly along that axis gets a
        // zero side and no visible width. The quad extends both ways from vPos, so it is twice
        // fWidth across and twice fLength long when the two vectors are unit length and square to
        // each other.
        const QVVector3 side = c.Cross(s->vFwd) * s->fWidth;
        const QVVector3 along = s->vFwd * s->fLength;
        // Brightness rises from 0 to 1 at half life and falls back to 0. With a quarter of the
        // life left it is 1 - |2 * (0.25 - 0.5)| = 0.5. The fade is in the colour; alpha stays 1.
        const float b = 1.0f - std::fabs(2.0f * (s->fTimer / s->fMaxTime - 0.5f));
        QVBegin(4);
        QVSetColorV(QVVector4(b, b, b, 1.0f));
        QVSetTexCoord1F(1.0f, 0.0f);
        QVSetPositionV(s->vPos + side + along);
        QVSetTexCoord1F(0.0f, 0.0f);
        QVSetPositionV(s->vPos - side + along);
        QVSetTexCoord1F(1.0f, 1.0f);
        QVSetPositionV(s->vPos + side - along);
        QVSetTexCoord1F(0.0f, 1.0f);
        QVSetPositionV(s->vPos - side - along);
        QVEnd();
    }
    QVEndPrimitive();
}

// ---- particle types and pools ------------------------------------------------

void VISFXManager::BeginParticleEmission(int type) {
    // A refused type leaves pExplorer as it was. After a completed emission that is null, so the
    // EmitParticle calls that follow do nothing and callers need not test for failure.
    if (type < 0 || type >= ParticleTypeCount() || !ppParticleSystems) return;
    VISFXParticleSystem* s = ppParticleSystems[type];
    // A particle type without a system (unknown class or entity type) is not opened.
    if (!s || !s->pParticleSystem) return;
    pExplorer = QVParticle_ExploreBegin(s->pParticleSystem->pUpdateInstance, 1);
    pCurrParticleSystem = s;
}

void VISFXManager::EmitParticle(const QVVector3& pos, const QVVector3& vel, const QVVector4& colour, float, float,
                                float) {
    // CreateParticle makes the new particle the explorer's current one, and the setters below
    // write to it. When it fails, the particle is dropped.
    if (!pExplorer || !pExplorer->CreateParticle()) return;
    QVParticleExplorer_SetPosition(pExplorer, pos);
    QVParticleExplorer_SetVelocity(pExplorer, vel);
    QVParticleExplorer_SetColor(pExplorer, colour);
    // The scale is set to 0 for each particle added by hand; the caller has no say in it, as the
    // three floats are ignored.
    pExplorer->pParticle->scale = 0.0f;
}

void VISFXManager::EndParticleEmission() {
    // May be called even if the begin was refused. Clearing both pointers makes any EmitParticle
    // after this a no-op until the next begin.
    if (pExplorer) pExplorer->ExploreEnd();
    pCurrParticleSystem = nullptr;
    pExplorer = nullptr;
}

GameParticleSystem* VISFXManager::AllocGameParticleSystemFromPool(int pool) {
    // Null comes back for an id of -1 from a failed lookup, so callers must test the result.
    if (pool < 0 || pool >= PoolCount() || !ppSystemPools) return nullptr;
    return ppSystemPools[pool]->Alloc();
}

void VISFXManager::UpdateParticleSystemPools() {
    for (int i = 0; ppSystemPools && i < PoolCount(); i++) ppSystemPools[i]->Update();
}

void VISFXManager::DrawParticleSystemPools() {
    for (int i = 0; ppSystemPools && i < PoolCount(); i++) ppSystemPools[i]->Draw();
}

void VISFXManager::CreateGlobalEntities() {
    VISFXManager* fx = Get();
    if (!fx) return;
    // The cast gives null if the prop could not be made or is of another class, so users of
    // pGenericSparks must test it. The manager does not own the prop: Deinit only clears the
    // pointer.
    fx->pGenericSparks =
        gQV ? dynamic_cast<TrailParticleSystem*>(gQV->CreateProp("GenericSparks", nullptr, nullptr)) : nullptr;
}
