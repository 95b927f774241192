/*
 * Loads prop types and runs single props: a prop builds its own model or animation script from its
 * descriptor, may take its colour from the ground below, registers collision meshes, and later
 * animates, fades and draws itself. Loading has an order: the descriptor expands its names in
 * LoadDone, a prop line may leave a ground colour in the module record, and the prop's LoadDone
 * uses and clears it. Sounds tied to animation events are tracked in playingSounds and stopped
 * once their frames are over. Camera fading starts in Message and is undone step by step in
 * Update.
 */
#include "gameplay/TZProp.h"

#include <cstring>

#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/Debug.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVString.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/ini/QVIni.h"
#include "qv/math/QVMath.h"
#include "qv/math/QVRand.h"
#include "qv/math/QVFrustum.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/system/System.h"

float TZPropDescriptor::distanceCalcModifier = 1.0f;
bool bUpdateCameraAlpha = true;

namespace {

// The module's own state in one record.
struct TZPropModule {
    TZPropModuleInfo info;
    QVVector4 pendingColor;
    bool bPendingSet;
};
TZPropModule sMod = {{0, nullptr, nullptr, false, false}, QVVector4(1.0f, 1.0f, 1.0f, 1.0f), false};

float MinFadingAlpha() { return sMod.info.pMinFadingPropAlpha ? *sMod.info.pMinFadingPropAlpha : 0.0f; }

QVVector4 Mul4(const QVVector4& a, const QVVector4& b) { return QVVector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }

bool HasCloth(QVModel* model) { return model && QVModel_GetNmbrOfSubObjects(model, SOT_Cloth) > 0; }

// A prop's own script over its type's: shares the type's template by name,
// drives the model's animation and destroys the model with itself. Null when
// the template cannot be had; the model then stays with the caller.
QVAnimScript* CreateOwnScript(QVAnimScript* archetype, QVModel* model) {
    if (!archetype->pTemplate) return nullptr;
    QVAnimScript* script = QV_NEW QVAnimScript();
    script->Init(archetype->GetName(), model);
    if (!script->pTemplate) {
        delete script;
        return nullptr;
    }
    script->SetAnimation(QVModel_GetAnimation(model));
    script->bModelAllocated = true;
    return script;
}

// A bool line "key = v"; true when the key matched.
bool LoadFlag(QVIniLine* line, const char* key, bool* out) {
    if (!line->IsField(key)) return false;
    *out = line->GetBool(0);
    return true;
}

}  // namespace

void TZProp_InitModule(TZPropModuleInfo* info) {
    if (info) sMod.info = *info;
}

const TZPropModuleInfo* TZProp_GetModuleInfo() { return &sMod.info; }

QVVector4 TZProp_GetPendingGroundColor(bool* set) {
    if (set) *set = sMod.bPendingSet;
    return sMod.pendingColor;
}

void TZProp_SetLoadInfoGroundColor(QVVector4 colour) {
    sMod.pendingColor = colour;
    sMod.bPendingSet = true;
}

// Multiplies the colour the ray hit by that of the model owning the surface: 0.5 times 0.8 gives
// 0.4. With no such model 0.2 is added instead, so 0.5 gives 0.7 and 0.9 is capped at 1. Alpha is
// 1.
QVVector4 TZProp_GroundColor(QVCollisionResult* result) {
    QVVector4 c(result->color.x, result->color.y, result->color.z, 1.0f);
    QVProp* owner = result->bCollide && result->pInfo ? result->pInfo->pProp : nullptr;
    if (owner && owner->pModel) {
        const QVVector4 m = *QVModel_GetColor(owner->pModel);
        c.x *= m.x;
        c.y *= m.y;
        c.z *= m.z;
    } else {
        c.x += 0.2f;
        c.y += 0.2f;
        c.z += 0.2f;
    }
    c.x = Min(c.x, 1.0f);
    c.y = Min(c.y, 1.0f);
    c.z = Min(c.z, 1.0f);
    return c;
}

int TZProp_LoadMaterialID(QVIniLine* line, const char* key, int* out) {
    if (!line->IsField(key)) return 0;
    int id = line->GetInt(0);
    // A first value that reads as 0 is taken as a list of material names, and the masks of all
    // fields are joined: 0x2 and 0x8 give 0xA.
    if (id == 0) {
        unsigned int mask = 0;
        for (int i = 0; i < line->dataCount; i++) mask |= QVMaterial_GetMaterialIDMask(line->GetString(i));
        id = (int)mask;
    }
    *out = id;
    return 1;
}

// ---------------------------------------------------------------------------
// TZPropDescriptor

void TZPropDescriptor::Init() {
    QVPropDescriptor::Init();
    propFlags = TPD_UseGroundColor | TPD_Interactive;
    materialID = 0;
    defaultScale = 1.0f;
    modelName[0] = animName[0] = '\0';
}

int TZPropDescriptor::LoadLine(QVIniLine* line) {
    if (QVPropDescriptor::LoadLine(line)) return 1;
    if (line->IsField("defaultScale")) {
        defaultScale = line->GetFloat(0);
        return 1;
    }
    if (TZProp_LoadMaterialID(line, "materialID", &materialID)) return 1;
    static const struct {
        const char* key;
        int flag;
    } kFlags[] = {{"bUseGroundColor", TPD_UseGroundColor},
                  {"bInteractive", TPD_Interactive},
                  {"bRandomAnimOffset", TPD_RandomAnimOffset},
                  {"bCalculateDrawDist", TPD_CalculateDrawDist}};
    for (const auto& f : kFlags) {
        bool on;
        if (LoadFlag(line, f.key, &on)) {
            TPD_SetFlags(f.flag, on);
            return 1;
        }
    }
    return 0;
}

void TZPropDescriptor::LoadDone() {
    // The animation script advances in Update, so a type that has one must not be kept out of
    // updates.
    if (pAnimScrName) flags &= ~QVPF_NoUpdate;
    modelName[0] = animName[0] = '\0';
    if (pModelName) {
        QVPropDescriptor_ExpandName(pModelName, pName, modelName, sizeof modelName);
        QVPropDescriptor_MapStaticName(modelName);
    }
    if (pAnimationName) {
        QVPropDescriptor_ExpandName(pAnimationName, pName, animName, sizeof animName);
        QVPropDescriptor_MapStaticName(animName);
    }
    QVPropDescriptor::LoadDone();
    CalculateDrawDist();
}

void TZPropDescriptor::CalculateDrawDist() {
    if (!pVolume || !(propFlags & TPD_CalculateDrawDist)) return;
    const float L = sqrtf(pVolume->v2.MagSquared());
    // The distance grows with the length of v2 between two limits: with a modifier of 1, length
    // 300 gives 5100, while 100 gives 1700 and is raised to 3000. maxUpdateDist is applied last,
    // so it wins even over the lower limit.
    maxDrawDist = QVMath_Clamp(3000.0f, 17.0f * distanceCalcModifier * L, 10000.0f);
    maxDrawDist = Min(maxUpdateDist, maxDrawDist);
}

void TZPropDescriptor::Deinit() { QVPropDescriptor::Deinit(); }

// ---------------------------------------------------------------------------
// TZProp

void TZProp::Init() {
    QVProp::Init();
    colInfo.Init(this);
    lve = QVVector3::zero;
    flags &= ~QVPF_NoCollision;
    pAnimScr = nullptr;
    alpha = 1.0f;
    cameraAlpha = 1.0f;
    bAlwaysDrawAtFullAlpha = false;
    soundMaterialID = 0;
    // Starts as true so that LoadDone looks for the ground unless a colour has been supplied by
    // then.
    bFailedToSetGroundColor = true;
    baseColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    memset(playingSounds, 0, sizeof playingSounds);
}

int TZProp::LoadLine(QVIniLine* line) {
    if (QVProp::LoadLine(line)) return 1;
    if (line->IsField("bEnabled")) {
        // Only marks the prop; the next Reset does the disabling. 0 is returned although the key
        // matched, so the line counts as not taken.
        if (!line->GetBool(0)) flags |= QVPF_DisableAtReset;
        return 0;
    }
    if (LoadFlag(line, "bDrawAtFullAlpha", &bAlwaysDrawAtFullAlpha)) return 1;
    if (line->IsField("groundColor")) {
        if (line->dataCount < 4) {
            OSReport("%s: \"groundColor\" needs 4 numbers, has %d; ignored\n",
                     pDescriptor && pDescriptor->pName ? pDescriptor->pName : "prop", (int)line->dataCount);
            return 1;
        }
        QVVector4 c = line->GetVector4(0);
        // Adds the same 0.2 as TZProp_GroundColor does for ground without a model. This prop's
        // model is created later, so the colour waits in the module record for LoadDone.
        c.x = Min(c.x + 0.2f, 1.0f);
        c.y = Min(c.y + 0.2f, 1.0f);
        c.z = Min(c.z + 0.2f, 1.0f);
        TZProp_SetLoadInfoGroundColor(c);
        return 1;
    }
    return 0;
}

void TZProp::LoadDone() {
    TZPropDescriptor* d = Desc();
    const int createFlags = (d->propFlags & TPD_OwnMaterials) ? 0x42 : 2;
    QVModel* model = nullptr;
    if (d->pAnimScr) {
        model = QVModel_Create(d->pAnimScr->GetMeshName(), d->pAnimScr->GetAnimName(),
                                createFlags, nullptr);
        pAnimScr = model ? CreateOwnScript(d->pAnimScr, model) : nullptr;
        if (pAnimScr) {
            QVAnim* idle = pAnimScr->GetAnim("idle01");
            if (!idle) idle = pAnimScr->GetAnim("idle");
            if (idle) {
                pAnimScr->SetAnim(idle, 1.0f, 0.0f, 0, -1);
                // A random start keeps props of one type from moving in step.
                if (d->propFlags & TPD_RandomAnimOffset)
                    pAnimScr->JumpToPos(QVRand_Float(&gViewSeed, 0.0f, 1.0f), -1);
            }
        }
    } else if (d->pModel && d->modelName[0]) {
        model = QVModel_Create(d->modelName, nullptr, createFlags, nullptr);
    }

    bool pendingSet = false;
    QVVector4 pending = TZProp_GetPendingGroundColor(&pendingSet);
    if (model) {
        pModel = model;
        pLocalToWorld = QVModel_GetWorldMatrix(model);
        baseColor = loadInfo.color;
        if (d->propFlags & TPD_UseGroundColor) {
            if (sMod.info.bCombineColor) pending = Mul4(pending, baseColor);
            QVModel_SetColor(model, pending);
            // A colour supplied beforehand stands; otherwise the ray at the end of this method
            // looks for one.
            bFailedToSetGroundColor = !pendingSet;
        } else if (loadInfo.color.x != 1.0f || loadInfo.color.y != 1.0f || loadInfo.color.z != 1.0f) {
            QVModel_SetColor(model, loadInfo.color);
        }
    }
    // Cleared even when there is no model, or the next prop loaded would inherit this one's
    // colour.
    sMod.pendingColor = QVVector4(1.0f, 1.0f, 1.0f, 1.0f);
    sMod.bPendingSet = false;
    // The scale must be final before the base LoadDone, which builds the placement from loadInfo.
    loadInfo.scale.x *= d->defaultScale;
    loadInfo.scale.y *= d->defaultScale;
    loadInfo.scale.z *= d->defaultScale;
    QVProp::LoadDone();
    if (pModel) {
        // The model module keeps the placement the base has just built.
        if (Matrix* w = QVModel_GetWorldMatrix(pModel)) {
            *w = loadInfo.localToWorld;
            pLocalToWorld = w;
        }
    }

    // With nothing to show, the prop becomes a global one and skips the mesh setup. The ground
    // colour flag sits in the descriptor, so it goes off for the whole type.
    if (!pAnimScr && !pModel) {
        d->TPD_SetFlags(TPD_UseGroundColor, false);
        flags = (flags & ~QVPF_TypeMask) | QVPF_TypeGlobal;
        return;
    }

    const int n = pModel ? QVModel_GetNmbrOfSubObjects(pModel, SOT_Mesh) : 0;
    for (int i = 0; i < n; i++) {
        const char* name = QVModel_GetSubObjectName(pModel, SOT_Mesh, i);
        if (!name || !name[0] || name[1] != '_') continue;
        // Clearing bit 0x20 makes an ASCII letter upper case, so "c_wall" and "C_wall" are treated
        // alike. Meshes marked F, L or C are hidden, and those marked C also become collision
        // shapes unless the prop has collision turned off.
        const char c = (char)(name[0] & ~0x20);
        if (c == 'F' || c == 'L') {
            QVModel_EnableSubObject(pModel, SOT_Mesh, i, false, 1);
        } else if (c == 'C') {
            QVModel_EnableSubObject(pModel, SOT_Mesh, i, false, 1);
            if (!(flags & QVPF_NoCollision)) AddCollisionSubObject(i, &colInfo);
        }
    }
    // Comes last because the ray starts from the prop's final position.
    if (bFailedToSetGroundColor) SetColorToGround();
}

void TZProp::AddCollisionSubObject(int subObject, QVCollisionInfo* info) {
    const int mode = (flags & QVPF_TypeMask) ? QVCM_Dynamic : QVCM_Static;
    QVSceneManager* sm = gQV;
    // A scene without a collision manager registers nothing.
    if (QVCollisionManager* cm = sm ? sm->GetCollisionManager() : nullptr)
        cm->AddModel(pModel, subObject, (QVCollisionMode)mode, info, (unsigned int)Desc()->materialID, nullptr);
    info->bEnabled = true;
}

// Drops a ray from the height of the model's centre, at the prop's own x and z, and tints the
// model by what it hits. The failure flag is cleared first, so a prop that takes no ground colour
// counts as done; only a miss sets it again.
void TZProp::SetColorToGround() {
    bFailedToSetGroundColor = false;
    if (!(Desc()->propFlags & TPD_UseGroundColor) || (flags & QVPF_Prelit) || !pModel) return;
    // Without this the ray could hit the prop's own collision meshes instead of the ground.
    QVCollisionTempDisableHelper noSelf(&colInfo, false);
    const QVVector3 t = GetPos();
    QVVector3 centre = QVVector3::zero;
    QVModel_CalculateCentre(pModel, &centre);
    const QVVector3 start(t.x, centre.y, t.z);
    const QVVector3 end = start - QVVector3(0.0f, 10000.0f, 0.0f);
    QVCollisionResult result = {};
    if (QVCollision_RayCollide(start, end, &result, QVCM_Ground, sMod.info.waterID)) {
        QVVector4 c = TZProp_GroundColor(&result);
        if (sMod.info.bCombineColor) c = Mul4(c, baseColor);
        QVModel_SetColor(pModel, c);
    } else {
        bFailedToSetGroundColor = true;
    }
}

void TZProp::Reset() {
    QVProp::Reset();
    if (pModel) {
        const int n = QVModel_GetNmbrOfSubObjects(pModel, SOT_Cloth);
        for (int i = 0; i < n; i++)
            if (QVCloth* cloth = QVModel_GetClothSubObject(pModel, i)) cloth->Reset();
    }
    soundMaterialID = 0;
    // The mark is used once, so a later Reset does not disable a prop that has been enabled in
    // between.
    if (flags & QVPF_DisableAtReset) {
        Disable();
        flags &= ~QVPF_DisableAtReset;
    }
}

void TZProp::Update() {
    QVProp::Update();
    if (pAnimScr && pAnimScr->currAnim.pQVAnim && !(flags & QVPF_ComponentAnimation)) {
        pAnimScr->Animate(pModel ? QVModel_GetAnimation(pModel) : nullptr, -1, &lve);
        QVVector3 pos = GetPos();
        TZSound_Play3D(this, &pos, (unsigned int)soundMaterialID, false);
        CleanUpSounds(pAnimScr->GetCurrentFrame());
    }
    UpdateCameraAlpha();
}

void TZProp::FarUpdate() { CleanUpSounds(-1); }

void TZProp::Draw() {
    QVProp::Draw();
    TZPropDescriptor* d = Desc();
    if (!d->pModel || !pModel) return;
    if ((sMod.info.bScissorAnimated || !pAnimScr) && d->maxScissorDist > 0.0f) {
        QVSceneManager* sm = sMod.info.ppSceneManager ? *sMod.info.ppSceneManager : nullptr;
        const float k = sm ? sm->propDistMultiplier : 1.0f;
        // Squares are compared to avoid a square root: multiplier 2 and distance 50 give r = 100,
        // tested as distSquared < 10000.
        const float r = k * d->maxScissorDist;
        QVModel_EnableScissoring(pModel, distSquared < r * r);
    }
    QVModel_SetAlpha(pModel, bAlwaysDrawAtFullAlpha ? 1.0f : alpha * cameraAlpha);
    // The model is drawn with its own colour as the ambient one. The old value is copied first and
    // put back afterwards, so later draws are not tinted by this prop.
    const QVVector4 ambient = *QVView_GetAmbientColor();
    QVView_SetAmbientColor(*QVModel_GetColor(pModel));
    QVModel_Draw(pModel, nullptr);
    QVView_SetAmbientColor(ambient);
}

void TZProp::Enable() {
    groupMask &= ~QVPROP_DISABLED;
    // Cloth resumes only if the scene manager also reports the prop enabled for the working chunk.
    // The disabled bit is already cleared when it is asked.
    if (HasCloth(pModel) && gQV && gQV->IsEnabled(this, QVResource::sWorkingChunkID))
        QVModel_EnableClothUpdate(pModel, true);
    colInfo.bEnabled = true;
}

void TZProp::Disable() {
    groupMask |= QVPROP_DISABLED;
    if (HasCloth(pModel)) QVModel_EnableClothUpdate(pModel, false);
    CleanUpSounds(-1);
    colInfo.bEnabled = false;
}

void TZProp::Deinit() {
    if (pAnimScr) {
        pAnimScr->Destroy();  // with the model it owns
        pAnimScr = nullptr;
        // The model went with the script, so the pointer is cleared before the base Deinit could
        // use it.
        pModel = nullptr;
    }
    // With -1 every sound is stopped without reading the frames of its event, so nothing here
    // depends on the script destroyed above.
    CleanUpSounds(-1);
    QVProp::Deinit();
}

void TZProp::SetPos(QVVector3 pos) {
    QV_ASSERT(pModel != nullptr, "SetPos of a %s without a model", pDescriptor ? pDescriptor->pName : "prop");
    QVModel_SetPosition(pModel, pos);
}

void TZProp::Message(QVMessage* msg) {
    QVProp::Message(msg);
    if (!msg) return;
    if (msg->eType == TZPROP_MSG_CAMERA_FADE) {
        if (bAlwaysDrawAtFullAlpha) return;
        // Each message takes off 3 per unit of time while UpdateCameraAlpha gives back 1.5, so one
        // message a frame still fades the prop: at a step of 0.02, 0.06 goes and 0.03 returns.
        cameraAlpha = QVMath_Clamp(MinFadingAlpha(), cameraAlpha - 3.0f * gUpdateTimeDelta, TZPROP_CAMERA_ALPHA_MAX);
        // Updates must run for the alpha to recover, even for a type that normally has them off.
        flags &= ~QVPF_NoUpdate;
        flags |= QVPF_DrawVeryLast;
    } else if (msg->eType == TZPROP_MSG_GET_ANIM_TARGET) {
        TZPropAnimTargetMsg* q = (TZPropAnimTargetMsg*)msg;
        if (q->pProp) return;
        q->pProp = this;
        if (pAnimScr)
            q->pAnimScript = pAnimScr;
        else
            q->pModel = pModel;
    }
}

void TZProp::UpdateCameraAlpha() {
    if (bAlwaysDrawAtFullAlpha || !bUpdateCameraAlpha || cameraAlpha == 1.0f) return;
    cameraAlpha = QVMath_Clamp(MinFadingAlpha(), cameraAlpha + 1.5f * gUpdateTimeDelta, 1.0f);
    if (cameraAlpha == 1.0f) {
        // Once the prop is opaque again, the two bits changed by the fade return to the type's own
        // values; the other flags stay.
        const unsigned int keep = QVPF_NoUpdate | QVPF_DrawVeryLast;
        flags = (flags & ~keep) | (pDescriptor ? pDescriptor->flags & keep : 0);
    }
}

void TZProp::AddSoundHandle(QVAnimScriptedEvent* event, int voice, int soundId) {
    // A null event marks a free slot. With none free, the sound is not recorded.
    for (SoundPair& s : playingSounds) {
        if (!s.event) {
            s.event = event;
            s.soundHandle = voice;
            s.soundID = soundId;
            return;
        }
    }
}

bool TZProp::IsSoundPlaying(QVAnimScriptedEvent* event) {
    for (const SoundPair& s : playingSounds)
        if (s.event && s.event == event) return true;
    return false;
}

void TZProp::CleanUpSounds(int frame) {
    for (SoundPair& s : playingSounds) {
        if (!s.event) continue;
        // A sound lives from frameNo to the event's last frame, both included: for 10 to 20, frame
        // 20 keeps it and 21 stops it, as does 9 once the animation has gone back to its start.
        if (frame == -1 || frame < s.event->frameNo || frame > (int)(short)s.event->to) {
            TZSound_Stop(s.soundHandle);
            s.event = nullptr;
            s.soundHandle = 0;
            s.soundID = -1;
        }
    }
}
