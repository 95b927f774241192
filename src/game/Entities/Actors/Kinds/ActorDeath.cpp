// The placed body: its type's records, the sub-objects it hides at load and
// its sinking once its animation has ended.
#include "game/Entities/Actors/Kinds/ActorDeath.h"

#include "game/Animation/Animator.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// Resolves up to kActorDeathMaxSubObjects names into the index list (the
// rest are refused with a message: the list holds no more).
void ResolveSubObjects(QVModel* model, const char* const* names, int count, int* indices, const char* what) {
    if (count > kActorDeathMaxSubObjects) {
        OSReport("ActorDeath: %s lists %d sub-objects; only the first %d are used\n", what, count,
                 kActorDeathMaxSubObjects);
        count = kActorDeathMaxSubObjects;
    }
    for (int i = 0; i < count; i++)
        indices[i] = model && names && names[i] ? QVModel_GetSubObjectIndex(model, SOT_Mesh, names[i]) : -1;
}

// Hides each resolved index (-1 and 0xffff stand for a name the model lacks).
void HideSubObjects(QVModel* model, const int* indices, int count) {
    if (!model) return;
    if (count > kActorDeathMaxSubObjects) count = kActorDeathMaxSubObjects;
    for (int i = 0; i < count; i++)
        if (indices[i] != -1 && indices[i] != 0xffff) QVModel_EnableSubObject(model, SOT_Mesh, indices[i], false, 2);
}

}  // namespace

// Records.

REFLECT_RECORD_REFLECTALL(SubObjectEnable, SUBOBJECTENABLE_FIELDS)

int ActorDeathTemplateReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    ACTORDEATHTEMPLATEREFLECT_FIELDS(REFLECT_CALL)
    REFLECT_CALL_RECORDS(SubObjectList, _, SubObjectEnable, iSubObjectListCount);
    return GameEntityTemplateReflect::ReflectAll(line, m);
}

// Descriptor.

bool ActorDeathDescriptor::CreateReflect() {
    pReflect = QV_NEW ActorDeathTemplateReflect;
    return pReflect != nullptr;
}

void ActorDeathDescriptor::Init() {
    GameEntityDescriptor::Init();
    for (QVAnim*& a : pAnimations) a = nullptr;
    const ActorDeathTemplateReflect* t = static_cast<const ActorDeathTemplateReflect*>(pReflect);
    if (!t) return;
    int n = t->iAnimationNamesCount;
    if (n > kActorDeathMaxAnimations) {
        OSReport("ActorDeath: %d animations named; only the first %d are used\n", n, kActorDeathMaxAnimations);
        n = kActorDeathMaxAnimations;
    }
    for (int i = 0; i < n; i++)
        pAnimations[i] = pAnimScr && t->pAnimationNames && t->pAnimationNames[i]
                             ? pAnimScr->GetAnim(t->pAnimationNames[i])
                             : nullptr;
}

// Entity.

bool ActorDeath::CreateReflect() {
    pReflect = QV_NEW ActorDeathReflect;
    return pReflect != nullptr;
}

void ActorDeath::Init() {
    GameEntity::Init();
    iCurrentAnimation = 0;
    bActorDeathCompleted = false;
    fCurrentDeathHeldTime = 0.0f;
}

const ActorDeathTemplateReflect* ActorDeath::GetTemplateReflect() const {
    return pDescriptor ? static_cast<const ActorDeathTemplateReflect*>(Desc()->pReflect) : nullptr;
}

void ActorDeath::DisableAllSubObjects() {
    const ActorDeathTemplateReflect* t = GetTemplateReflect();
    if (t) HideSubObjects(pModel, t->iSubObjectIndexList, t->iSubObjectNameCount);
}

void ActorDeath::LoadDone() {
    GameEntity::LoadDone();
    ActorDeathTemplateReflect* t = const_cast<ActorDeathTemplateReflect*>(GetTemplateReflect());
    if (!t) return;
    ResolveSubObjects(pModel, t->pSubObjectName, t->iSubObjectNameCount, t->iSubObjectIndexList, "the type");
    DisableAllSubObjects();
    for (int i = 0; i < t->iSubObjectListCount; i++) {
        SubObjectEnable& s = t->SubObjectList[i];
        ResolveSubObjects(pModel, s.pSubObjectName, s.iSubObjectNamesCount, s.iSubObjectIndexList, "a set");
    }
    // The body sinks for the type's time; without one (negative) it keeps 0: one frame's sink, then off.
    if (t->fTimeToHoldDeath >= 0.0f) fCurrentDeathHeldTime = t->fTimeToHoldDeath;
}

void ActorDeath::Update() {
    // A body without an animation has nothing to wait for.
    if (!bActorDeathCompleted && (!pAnimator || pAnimator->IsFinished())) {
        const float dt = gUpdateTimeDelta;
        const float t = fCurrentDeathHeldTime;
        float sink = 0.0f;
        if (t < 0.0f) {
            bActorDeathCompleted = true;
            Disable();
        } else if (t < 1.0f) {
            sink = 50.0f * dt;
        } else if (t < 15.0f) {
            sink = 5.0f * dt;
        }
        if (sink != 0.0f && pLocalToWorld) {
            Matrix m = *pLocalToWorld;
            m.Translation3().y -= sink;
            *pLocalToWorld = m;
            MoveTransform(m);
        }
        if (!bActorDeathCompleted) fCurrentDeathHeldTime -= dt;
    }
    GameEntity::Update();
}
