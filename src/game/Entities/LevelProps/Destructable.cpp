/*
 * Runs a breakable prop through a list of stages taken from its template record. LoadDone turns
 * the names in the stage records into indexes and builds this object's own fragment pool,
 * collision models and sounds. Messages and Destroy end in ApplyDamage, which lowers the current
 * stage's health but does not change the stage. Update notices health at zero and steps the state
 * from Entering to Active to Leaving, where PrepareNextStage moves on or marks the prop destroyed.
 * The Apply methods carry out a stage's records for one phase, so they depend on LoadDone having
 * filled the indexes.
 */
#include "game/Entities/LevelProps/Destructable.h"

#include <string.h>
#include <strings.h>

#include "game/Animation/Animator.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/LevelProps/Fragment.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Properties/Properties.h"
#include "game/Entities/PropertyKinds/Property_ParticleSystem.h"
#include "game/Props/EntityContainer.h"
#include "game/QVPhysics/QVPhysics.h"
#include "game/UI/Hud/PZHud.h"
#include "game/AI/TeamManager.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"

// Pairs the names used in data with enum values. The entry with a null name ends the table, so new
// entries go before it.
const EnumReflect DestructableTypeTable[] = {
    {"DestructableType_Shatter", DestructableType_Shatter}, {"DestructableType_Slice", DestructableType_Slice}, {nullptr, 0}};
const int DestructableTypeFlags = 0;
const EnumReflect SliceTypeTable[] = {{"SliceType_None", SliceType_None},
                                      {"SliceType_Horizontal", SliceType_Horizontal},
                                      {"SliceType_Vertical", SliceType_Vertical},
                                      {nullptr, 0}};
const int SliceTypeFlags = 0;
const EnumReflect OnStageTable[] = {{"Enter", OnStage_Enter}, {"Exit", OnStage_Exit}, {"None", OnStage_None}, {nullptr, 0}};
const int OnStageFlags = 0;
const EnumReflect DamageItemTypeTable[] = {{"DamageItemType_Invulnerable", DamageItemType_Invulnerable},
                                           {"DamageItemType_Multiply", DamageItemType_Multiply},
                                           {"DamageItemType_DamageOnlyFrom", DamageItemType_DamageOnlyFrom},
                                           {nullptr, 0}};
const int DamageItemTypeFlags = 0;
const EnumReflect ParticleEventTypeTable[] = {
    {"ParticleEvent_Burst", ParticleEvent_Burst}, {"ParticleEvent_Stream", ParticleEvent_Stream}, {nullptr, 0}};
const int ParticleEventTypeFlags = 0;

// These lines generate the ReflectAll bodies from the field lists. The last two records extend a
// ForceProp record, so they use the form that names a base.
REFLECT_RECORD_REFLECTALL(DestructableSubObject, DESTRUCTABLESUBOBJECT_FIELDS)
REFLECT_RECORD_REFLECTALL(DamageItem, DAMAGEITEM_FIELDS)
REFLECT_RECORD_REFLECTALL(DestructableFrag, DESTRUCTABLEFRAG_FIELDS)
REFLECT_RECORD_REFLECTALL(ParticleEvent, PARTICLEEVENT_FIELDS)
REFLECT_RECORD_REFLECTALL(PropertyList, PROPERTYLIST_FIELDS)
REFLECT_RECORD_REFLECTALL(DestructableStage, DESTRUCTABLESTAGE_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(DestructableTemplateReflect, DESTRUCTABLETEMPLATEREFLECT_FIELDS, ForcePropTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(DestructableReflect, DESTRUCTABLEREFLECT_FIELDS, ForcePropReflect)

namespace {

// Meant to exceed a stage's health in one blow. It is spent on the current stage alone, since the
// next stage starts with its own fHealth.
constexpr float kDestroyDamage = 1000000.0f;
constexpr float kFragLift = 200.0f;
constexpr int kAreaAttackFlags = 9;
// Radii in the stage records are multiplied by this to give world units: a value of 3 means 300
// units.
constexpr float kUnitsPerRadius = 100.0f;
constexpr int kBlowUpHits = 5;
constexpr float kBlowUpDestructableDamage = 100.0f, kBlowUpStep = 10.0f, kBlowUpOtherDamage = 1000.0f;

// A record applies in a phase: "Exit" while leaving, "Enter" in every other phase.
bool Matches(int onStage, int phase) {
    if (onStage == OnStage_None) return false;
    return phase == DestructiveState_Leaving ? onStage == OnStage_Exit : onStage == OnStage_Enter;
}

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

bool Enabled(const QVProp* p) { return p && Entity_IsEnabledInWorkingChunk(p); }

// Zeroed arrays of plain records from the current heap.
template <class T>
T* NewArray(int n) {
    // No constructors run here, so T must be a type for which zeroed bytes are a valid start, such
    // as pointers, ints and plain structs.
    T* p = static_cast<T*>(QV_ALLOC(sizeof(T) * n));
    if (p) memset(static_cast<void*>(p), 0, sizeof(T) * n);
    return p;
}
void FreeArray(const void* p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
}

}  // namespace

bool DestructableDescriptor::CreateReflect() {
    pReflect = QV_NEW DestructableTemplateReflect;
    return pReflect != nullptr;
}

// LoadDone passes this to CreateProp together with the prop's world matrix. It writes that matrix
// into the static load info, so the transform there is the prop's own when the fragment is
// created. A null matrix leaves the load info as it was.
void DestructableCreatePropCallback(QVProp*, void* matrix) {
    if (matrix) QVProp::loadInfo.localToWorld = *static_cast<const Matrix*>(matrix);
}

Destructable::~Destructable() {}

bool Destructable::CreateReflect() {
    pReflect = QV_NEW DestructableReflect;
    return pReflect != nullptr;
}

// Puts the stage machine back at the start of stage 0. LoadDone passes false, which also clears
// the pointers and counts without freeing anything, so that form belongs before the arrays are
// allocated. ResetProp passes true and keeps the collision models and fragment pool. With no
// stages pCurrentStage is null, which the other methods check for.
void Destructable::Prepare(bool reset) {
    const DestructableTemplateReflect* t = GetTemplateReflect();
    iTotalStages = t ? t->iDestructableStageCount : 0;
    iCurrentStage = 0;
    pCurrentStage = iTotalStages > 0 ? &t->DestructableStages[0] : nullptr;
    eCurrentState = DestructiveState_Entering;
    bPropDestroyed = false;
    bLeavingStageApplied = true;
    bDestroyProp = bDestroyProp_Hold = false;
    hLastEntityToDamageProp = nullptr;
    fCurrentStageHealth = pCurrentStage ? pCurrentStage->fHealth : 0.0f;
    eCurrentStageType = pCurrentStage ? pCurrentStage->eStageType : DestructableType_Shatter;
    bActorOnTop = false;
    fDamageDelayTimeFromActorOnTop = 0.0f;
    m_bInvulnerable = false;
    fRegenerationCountdown = 0.0f;
    if (!reset) {
        pCollision = nullptr;
        iCollisionCount = iTotalCollisionObjectsCreated = iTotalCollisionObjectStrings = 0;
        szCollisionObjectStringList = nullptr;
        ppFragPool = nullptr;
        iTotalFrags = 0;
    }
}

// Returns the slot of a collision model, creating it on first use, or -1 when the name is null,
// too long or the table is full. Names are compared without case, so stages can share a model:
// "Box", "Lid", "box" give 0, 1, 0. A model that fails to load still keeps its slot, with null
// pointers, so callers check the actor as well as the index.
int Destructable::AddCollisionObject(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < iTotalCollisionObjectStrings; i++)
        if (strcasecmp(szCollisionObjectStringList[i].Name, name) == 0) return i;
    if (strlen(name) >= (size_t)kDestructableCollisionNameSize) {
        // The table's names hold 31 characters; a longer one would be cut to another model's name.
        OSReport("Destructable: \"%s\": collision model name \"%s\" is longer than %d characters; left out\n",
                 pDescriptor && pDescriptor->pName ? pDescriptor->pName : "", name, kDestructableCollisionNameSize - 1);
        return -1;
    }
    // iCollisionCount is the number of names in the stage records, repeats included, and both
    // arrays have that many slots.
    if (iTotalCollisionObjectStrings >= iCollisionCount) return -1;
    const int i = iTotalCollisionObjectStrings++;
    strcpy(szCollisionObjectStringList[i].Name, name);
    const DestructableTemplateReflect* t = GetTemplateReflect();
    QVModel* model = QVModel_Create(name, nullptr, 2, nullptr);
    // The collision model is moved to the visible model's place before the physics actor is made
    // from it.
    if (model && pModel) QVModel_SetWorldMatrix(model, *QVModel_GetWorldMatrix(pModel));
    pCollision[i].pCollisionModel = model;
    pCollision[i].pCollisionActor =
        model ? CollisionData::Create(this, model, t && t->bDynamicForceProp ? QVCM_Dynamic : QVCM_Static) : nullptr;
    // Counts physics actors, not names. The two differ when a model or its actor could not be
    // made, and the checks for exactly one or for none rely on this count.
    if (pCollision[i].pCollisionActor) iTotalCollisionObjectsCreated++;
    return i;
}

// Works in passes whose order matters. Prepare clears the counts first; one pass then adds up
// names and fragments to size the arrays; the next resolves animations and sub-objects and creates
// the fragments; the last creates collision models and sounds. The index arrays live in the
// template's records and are filled just once, while the pool, models and sounds belong to this
// object.
void Destructable::LoadDone() {
    ForceProp::LoadDone();
    pSoundList = nullptr;
    Prepare(false);
    const DestructableTemplateReflect* t = GetTemplateReflect();
    int names = 0, frags = 0;
    for (int s = 0; t && s < t->iDestructableStageCount; s++) {
        const DestructableStage& st = t->DestructableStages[s];
        for (int k = 0; k < st.iSubObjectCount; k++) names += st.SubObject[k].iCollisionObjectCount;
        for (int k = 0; k < st.iFragCount; k++) frags += st.Frag[k].iFragCount;
    }
    iCollisionCount = names;
    if (names > 0) szCollisionObjectStringList = NewArray<CollisionObjectString>(names);
    if (frags > 0) ppFragPool = NewArray<FragPiece*>(frags);
    QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr;
    // Falls back from the model's matrix to the prop's own transform and then to identity, so
    // fragments can be created even for a prop without a model.
    Matrix world = pModel ? *QVModel_GetWorldMatrix(pModel) : (pLocalToWorld ? *pLocalToWorld : Matrix::identity);
    for (int s = 0; t && s < t->iDestructableStageCount; s++) {
        DestructableStage& st = t->DestructableStages[s];
        if (script) {
            st.pIdleAnim = QVAnimDataSet_FindAnim(script, st.IdleAnimName);
            st.pHitAnim = QVAnimDataSet_FindAnim(script, st.HitAnimName);
            st.pStageEnterAnim = QVAnimDataSet_FindAnim(script, st.StageEnterAnimName);
            st.pStageLeaveAnim = QVAnimDataSet_FindAnim(script, st.StageLeaveAnimName);
        }
        for (int k = 0; k < st.iSubObjectCount; k++) {
            DestructableSubObject& so = st.SubObject[k];
            // Indexes already present in the template's record are kept rather than allocated
            // again.
            if (so.pSubObjectIndexes || so.iSubObjectCount == 0) continue;
            so.pSubObjectIndexes = NewArray<int>(so.iSubObjectCount);
            for (int n = 0; n < so.iSubObjectCount; n++)
                so.pSubObjectIndexes[n] = pModel ? QVModel_GetSubObjectIndex(pModel, SOT_Mesh, so.SubObjectName[n]) : -1;
        }
        for (int k = 0; k < st.iFragCount; k++) {
            DestructableFrag& f = st.Frag[k];
            // The index array is filled once, but the pieces are created on each load, because
            // every prop needs its own. The stored indexes point into a pool filled in this same
            // loop order, so changing the order here would make them name other pieces.
            const bool fill = !f.pFragIndexes && f.iFragCount > 0;
            if (fill) f.pFragIndexes = NewArray<int>(f.iFragCount);
            for (int n = 0; n < f.iFragCount; n++) {
                QVProp* made = gQV && f.FragName[n] ? gQV->CreateProp(f.FragName[n], DestructableCreatePropCallback, &world)
                                                    : nullptr;
                FragPiece* piece = dynamic_cast<FragPiece*>(made);
                if (!piece) {
                    // A name that gives no FragPiece is stored as -1 and takes no pool slot. If
                    // the second of three names fails, the indexes are 0, -1, 1 and iTotalFrags
                    // grows by 2.
                    if (fill) f.pFragIndexes[n] = -1;
                    continue;
                }
                // Pieces wait disabled in the pool until LaunchFrag enables them.
                piece->Disable();
                piece->bRenderWhileAttached = piece->bRender = f.bRenderWhileAttached != 0;
                piece->DestructableOwner = this;
                if (fill) f.pFragIndexes[n] = iTotalFrags;
                ppFragPool[iTotalFrags++] = piece;
            }
        }
    }
    // AddCollisionObject writes into this array, so it has to exist before the loop below.
    if (names > 0) pCollision = NewArray<DestroyPropCollision>(names);
    if (pCollision || names == 0) {
        if (iTotalStages > 0) {
            pSoundList = NewArray<QVSound*>(iTotalStages);
            for (int s = 0; s < iTotalStages; s++) pSoundList[s] = nullptr;
        }
        for (int n = 0; n < names; n++) pCollision[n] = {nullptr, nullptr};
        for (int s = 0; t && s < t->iDestructableStageCount; s++) {
            DestructableStage& st = t->DestructableStages[s];
            for (int k = 0; k < st.iSubObjectCount; k++) {
                DestructableSubObject& so = st.SubObject[k];
                const bool fill = !so.pCollisionObjectIndexes && so.iCollisionObjectCount > 0;
                if (fill) so.pCollisionObjectIndexes = NewArray<int>(so.iCollisionObjectCount);
                for (int n = 0; n < so.iCollisionObjectCount; n++) {
                    // Called even when the record already has its indexes, because this prop still
                    // needs its own models and actors.
                    const int idx = AddCollisionObject(so.CollisionObjectName[n]);
                    if (fill) so.pCollisionObjectIndexes[n] = idx;
                }
            }
            if (st.pSoundName && GetResourceTracker()) GetResourceTracker()->CreateSound(&pSoundList[s], st.pSoundName);
        }
    }
    const DestructableReflect* r = InstanceRecord();
    vCustomShatterDirection = r ? r->vShatterDirection : QVVector3::zero;
    // bForcePowerCanApplyDamage is tested first, so it turns force handling on even for a prop
    // that is not dynamic. A dynamic prop without that flag keeps what ForceProp::LoadDone set.
    if (t && t->bForcePowerCanApplyDamage)
        bEnableForceProp = true;
    else if (t && !t->bDynamicForceProp)
        bEnableForceProp = false;
    bEventDestroyOverride = false;
    // A dynamic prop with a single collision actor uses that actor as its custom physics body.
    // Deinit clears the pointer again, since pCollision owns the actor.
    if (iTotalCollisionObjectsCreated == 1 && t && t->bDynamicForceProp) pCustomPhysicsActor = pCollision[0].pCollisionActor;
}

// Destroys each physics actor before the model it was made from. The pointers and counts are
// cleared and pCustomPhysicsActor is dropped before the base class runs, so nothing there can
// reach a destroyed actor. The pool's array is freed here, not the pieces it points to, and the
// index arrays in the template's records stay.
void Destructable::Deinit() {
    for (int i = 0; i < iTotalCollisionObjectStrings && pCollision; i++) {
        if (pCollision[i].pCollisionActor) CollisionData::Destroy(pCollision[i].pCollisionActor);
        if (pCollision[i].pCollisionModel) QVModel_Destroy(pCollision[i].pCollisionModel);
    }
    FreeArray(pCollision);
    FreeArray(szCollisionObjectStringList);
    FreeArray(pSoundList);
    FreeArray(ppFragPool);
    pCollision = nullptr;
    szCollisionObjectStringList = nullptr;
    pSoundList = nullptr;
    ppFragPool = nullptr;
    iTotalFrags = iTotalCollisionObjectStrings = iTotalCollisionObjectsCreated = 0;
    pCustomPhysicsActor = nullptr;
    ForceProp::Deinit();
}

// Applies the "Enter" visibility of each stage in turn, so a later stage wins for a shared
// sub-object. If stage 0 shows a part and stage 1 hides it, the part is hidden after this loop,
// and shown once Update enters stage 0.
void Destructable::Resolve() {
    const DestructableTemplateReflect* t = GetTemplateReflect();
    for (int s = 0; t && s < t->iDestructableStageCount; s++)
        ApplySubObjects(&t->DestructableStages[s], DestructiveState_Entering, false, true);
    GameEntity::Resolve();
}

// Makes the prop whole again without allocating: state back to stage 0, visibility as in Resolve,
// collision switched off and pieces reset to the prop's present place. The next Update enters
// stage 0 and switches on the collision that stage asks for.
void Destructable::ResetProp() {
    Prepare(true);
    const DestructableTemplateReflect* t = GetTemplateReflect();
    for (int s = 0; t && s < t->iDestructableStageCount; s++)
        ApplySubObjects(&t->DestructableStages[s], DestructiveState_Entering, false, true);
    for (int s = 0; t && s < t->iDestructableStageCount; s++)
        ApplyCollisionObjects(&t->DestructableStages[s], DestructiveState_Entering, true);
    const Matrix world = pModel ? *QVModel_GetWorldMatrix(pModel) : (pLocalToWorld ? *pLocalToWorld : Matrix::identity);
    for (int i = 0; i < iTotalFrags; i++)
        if (ppFragPool[i]) ppFragPool[i]->Reset(&world);
    // Has to come after the collision loop, which may have disabled this same physics actor.
    if (t && t->bDynamicForceProp) {
        if (CollisionData* pa = GetPhysicsActor()) pa->Enable();
        bEnableForceProp = true;
    }
    if (t && t->bForcePowerCanApplyDamage) bEnableForceProp = true;
    fHitFlashIntensity = 0.0f;
}

// Enabling also restarts the prop from its first stage, so damage taken earlier is lost.
void Destructable::Enable() {
    ForceProp::Enable();
    ResetProp();
}

// Carries the single collision actor and its model along with a dynamic prop; both were placed
// separately in AddCollisionObject.
void Destructable::TeleportTransform(const Matrix& m) {
    const DestructableTemplateReflect* t = GetTemplateReflect();
    if (iTotalCollisionObjectsCreated == 1 && t && t->bDynamicForceProp && pCollision) {
        if (pCollision[0].pCollisionActor) pCollision[0].pCollisionActor->SetTransform(m);
        if (pCollision[0].pCollisionModel) QVModel_SetWorldMatrix(pCollision[0].pCollisionModel, m);
    }
    GameEntity::TeleportTransform(m);
}

int Destructable::GetCurrentStageSliceType() {
    if (!pCurrentStage || pCurrentStage->eStageType != DestructableType_Slice) return SliceType_None;
    return pCurrentStage->eSliceType;
}

// The immediate form lowers the health now, though the stage still changes in a later Update. The
// deferred form sets a flag that Update turns into the same forced damage, so nothing happens
// inside the caller.
void Destructable::Destroy(bool deferred) {
    if (!deferred) {
        ApplyDamage(nullptr, true, kDestroyDamage);
        return;
    }
    bDestroyProp = true;
    bDestroyProp_Hold = false;
}

// Shows or hides the current stage's parts for the caller. The Syncing phase makes ApplySubObjects
// use the visible argument instead of the record's bVisible.
void Destructable::SyncSubObjects(bool visible) {
    if (pCurrentStage) ApplySubObjects(pCurrentStage, DestructiveState_Syncing, false, visible);
}

// Handles damage, destruction and standing actors itself, then passes the message on to ForceProp.
// A teleport is the exception: it is finished here and returns.
void Destructable::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_Damage:
            ApplyDamage(static_cast<MsgDamage*>(msg), false, 0.0f);
            break;
        case MSG_Destroy:
            ApplyDamage(nullptr, true, kDestroyDamage);
            break;
        case MSG_DestroyAll:
            Destroy(true);
            break;
        case MSG_StandingOnMe: {
            const DestructableTemplateReflect* t = GetTemplateReflect();
            if (t && t->bShatterWhenActorOnTop) {
                // A delay of -1 applies the damage on each such message. With another delay the
                // first message starts the timer that Update counts down, and further messages do
                // not restart it while bActorOnTop is set.
                if (t->fDamageDelayTimeFromActorOnTop == -1.0f) {
                    ApplyDamage(nullptr, false, t->fDamageToApplyFromActorOnTop);
                } else if (!bActorOnTop) {
                    bActorOnTop = true;
                    fDamageDelayTimeFromActorOnTop = t->fDamageDelayTimeFromActorOnTop;
                }
            }
            break;
        }
        case MSG_Invulnerable:
            m_bInvulnerable = true;
            break;
        case MSG_Vulnerable:
            m_bInvulnerable = false;
            break;
        case MSG_Teleport: {
            const DestructableTemplateReflect* t = GetTemplateReflect();
            if (iTotalCollisionObjectsCreated == 1 && t && t->bDynamicForceProp && pCollision[0].pCollisionActor)
                pCollision[0].pCollisionActor->SetTransform(static_cast<MsgTeleport*>(msg)->m_localToWorld);
            MessageHandler_Teleport(static_cast<MsgTeleport*>(msg));
            return;
        }
        default:
            break;
    }
    ForceProp::Message(msg);
}

// Takes either a message, whose damage value replaces amount, or a null message with amount given
// by the caller. Force gets past bEventDestroyOnly but not past invulnerability or a frozen body.
// The method ends at lowering health; Update decides what follows from it.
void Destructable::ApplyDamage(MsgDamage* msg, bool force, float amount) {
    const DestructableTemplateReflect* t = GetTemplateReflect();
    CollisionData* pa = GetPhysicsActor();
    if (m_bInvulnerable || (pa && pa->bIsFrozen) || !pCurrentStage) return;
    if (msg) {
        if (t && t->bDynamicForceProp && msg->type == DamageType_ForcePower) return;
        if (t && t->bDATOnlyDamage && !msg->bDATDamage) return;
        if (t && t->bPlayerOnlyDamage && !msg->bPlayerDamage) return;
        // Remembered for the challenge count in PrepareNextStage. Once the prop is destroyed,
        // later hits no longer change it.
        if (msg->pSender && !bPropDestroyed) hLastEntityToDamageProp = msg->pSender;
        amount = msg->fDamageValue;
    }
    const DestructableReflect* r = InstanceRecord();
    // The direction is worked out before the state test below, so a hit that arrives while a stage
    // is entering or leaving can still steer the fragments although it costs no health.
    vCustomShatterDirection = r ? r->vShatterDirection : QVVector3::zero;
    if (msg) {
        const unsigned int ty = msg->type;
        if (ty == DamageType_Blade || ty == DamageType_WorldCollision || ty == DamageType_Explosion ||
            ty == DamageType_ShockWave || ty == DamageType_Mount) {
            QVVector3 d = msg->vDamageDirection;
            // Lengths are compared as squares: a direction longer than 0.1 is used, and one longer
            // than 100000 is cut to 1000, so (200000, 0, 0) becomes (1000, 0, 0).
            if (d.MagSquared() > 0.01f) {
                if (d.MagSquared() > 100000.0f * 100000.0f) d = Normalise(d) * 1000.0f;
                if (ty == DamageType_Blade) {
                    // Tilts a blade hit upwards and brings it to length 1. With a draw of 0.7, (1,
                    // 0, 0) becomes about (0.82, 0.57, 0).
                    d.y += QVRand_Float(&gViewSeed, 0.5f, 0.9f);
                    d = Normalise(d);
                }
                vCustomShatterDirection = d;
            } else {
                // Without a usable direction the push goes away from the sender. The 100 units
                // added upwards tilt it and give a straight upward push when both stand at the
                // same spot. A prop 100 units along x from the sender gets about (0.71, 0.71, 0),
                // and with fForce 300 about (212, 212, 0).
                d = msg->pSender ? Normalise(GetPos() - msg->pSender->GetPos() + QVVector3(0.0f, 100.0f, 0.0f))
                                 : QVVector3(0.0f, 1.0f, 0.0f);
                if (msg->fForce > 0.0f) d = d * msg->fForce;
                vCustomShatterDirection = d;
            }
        }
    }
    // Health can be lost in the Active state alone; a hit during Entering or Leaving stops here.
    if (eCurrentState != DestructiveState_Active) return;
    if (pCurrentStage->bEventDestroyOnly && !force && !bEventDestroyOverride) return;
    // Items are taken in order and multipliers build up: 20 damage with two matching items of 2
    // and 1.5 becomes 60. A matching Invulnerable item, or a DamageOnlyFrom item of another type,
    // drops the hit even after a multiplier. Damage without a message skips the items.
    for (int i = 0; msg && i < pCurrentStage->iDamageItemCount; i++) {
        const DamageItem& it = pCurrentStage->pDamageItem[i];
        if (it.eDamageItemType == DamageItemType_Invulnerable && (unsigned)it.eDamageType == msg->type) return;
        if (it.eDamageItemType == DamageItemType_Multiply && (unsigned)it.eDamageType == msg->type) amount *= it.fMultiply;
        if (it.eDamageItemType == DamageItemType_DamageOnlyFrom && (unsigned)it.eDamageType != msg->type) return;
    }
    if (pCurrentStage->pHitAnim) PlayStageAnim(pCurrentStage->pHitAnim, 0.2f);
    if (fCurrentStageHealth > 0.0f) {
        fCurrentStageHealth -= amount;
        if (t && t->bFlashOnDamage) fHitFlashIntensity = 1.0f;
    }
    // Force points go to the sender when it is an actor with player info and the hit was a blade,
    // a world collision or a force power. A value of -1 in the stage means no award.
    if (msg && fCurrentStageHealth < 0.0f && pCurrentStage->iForceAwardedFromDestruction != -1) {
        const unsigned int ty = msg->type;
        Actor* a = AsActor(msg->pSender);
        if ((ty == DamageType_Blade || ty == DamageType_WorldCollision || ty == DamageType_ForcePower) && a &&
            a->pPlayerInfo)
            if (PlayerProgressData* progress = a->pPlayerInfo->GetPlayerProgressData())
                progress->AdjustForcePoints(pCurrentStage->iForceAwardedFromDestruction, false, false, false);
    }
    // An explosion pushes the body unless this hit ended the last stage. With two stages,
    // iCurrentStage 1 and health at 0, 1 + 1 >= 2 holds and no push is given.
    const bool lastEnded = fCurrentStageHealth <= 0.0f && iCurrentStage + 1 >= iTotalStages;
    if (msg && msg->type == DamageType_Explosion && (gameEntityFlags & GEFLAG_DynamicCollision) && pa && !lastEnded &&
        msg->pSender)
        pa->SetLinearVelocity(Normalise(GetPos() - msg->pSender->GetPos() + QVVector3(0.0f, 100.0f, 0.0f)) *
                              msg->fExplosionForce);
}

// True while the animator reports a non-zero state for the event. A missing name or animator
// counts as not set.
bool Destructable::AnimEventSet(const char* name) { return name && pAnimator && pAnimator->GetEventState(name) != 0; }

void Destructable::PlayStageAnim(QVAnim* anim, float blend) {
    if (!anim || !pAnimator || !pAnimator->pAnimScr) return;
    // The sequencer is detached before the stage's animation is set directly on the script.
    pAnimator->pCurrentSequencer = nullptr;
    pAnimator->pAnimScr->SetAnim(anim, 1.0f, blend, 0, -1);
}

void Destructable::PlayStageSound(int stage) {
    if (!pSoundList || stage < 0 || stage >= iTotalStages || !pSoundList[stage]) return;
    QVVector3 pos = GetPos();
    pSoundList[stage]->Play(&pos);
}

// Switches the visible parts listed for a phase. While syncing, the visible argument decides; when
// forced, parts are shown; otherwise the record's bVisible decides and the visible argument has no
// effect. The Active phase changes nothing.
void Destructable::ApplySubObjects(DestructableStage* s, int phase, bool forced, bool visible) {
    if (!s || !pModel || phase == DestructiveState_Active) return;
    for (int k = 0; k < s->iSubObjectCount; k++) {
        const DestructableSubObject& so = s->SubObject[k];
        const bool applies = forced || Matches(so.bOnStage, phase) || (phase == DestructiveState_Syncing && so.bSubObjectSyncing);
        if (!applies || !so.pSubObjectIndexes) continue;
        const bool on = phase == DestructiveState_Syncing ? visible : (forced ? true : so.bVisible != 0);
        for (int n = 0; n < so.iSubObjectCount; n++) {
            const int idx = so.pSubObjectIndexes[n];
            // Both values stand for a part that was not found, so neither may reach the model.
            if (idx == -1 || idx == 0xFFFF) continue;
            QVModel_EnableSubObject(pModel, SOT_Mesh, idx, on, 15);
        }
    }
}

// Switches collision along with the parts of a stage. With reset set, the stage and bVisible are
// ignored and the listed collision is disabled, which gives ResetProp and the final destruction a
// known start.
void Destructable::ApplyCollisionObjects(DestructableStage* s, int phase, bool reset) {
    if (!s || phase == DestructiveState_Active) return;
    for (int k = 0; k < s->iSubObjectCount; k++) {
        const DestructableSubObject& so = s->SubObject[k];
        if (!reset && !Matches(so.bOnStage, phase)) continue;
        const bool on = so.bVisible && !reset;
        // When no collision actor could be created, a record that lists collision names acts on
        // the prop's own physics actor instead.
        if (iTotalCollisionObjectsCreated == 0) {
            if (so.iCollisionObjectCount == 0) continue;
            if (CollisionData* pa = GetPhysicsActor()) on ? pa->Enable() : pa->Disable();
            continue;
        }
        for (int n = 0; n < so.iCollisionObjectCount && so.pCollisionObjectIndexes; n++) {
            const int idx = so.pCollisionObjectIndexes[n];
            if (idx < 0 || !pCollision[idx].pCollisionActor) continue;
            on ? pCollision[idx].pCollisionActor->Enable() : pCollision[idx].pCollisionActor->Disable();
        }
    }
}

// Entering plays the enter animation, or the idle one if there is none. In Active the idle starts
// again whenever the current animation has finished, which also brings the prop back after a hit
// animation. A missing leave animation is ignored by PlayStageAnim.
void Destructable::ApplyAnimation(DestructableStage* s, int phase) {
    if (!s || !pAnimator) return;
    if (phase == DestructiveState_Entering) {
        PlayStageAnim(s->pStageEnterAnim ? s->pStageEnterAnim : s->pIdleAnim, 0.0f);
    } else if (phase == DestructiveState_Active) {
        if (pAnimator->IsFinished()) PlayStageAnim(s->pIdleAnim, 0.0f);
    } else if (phase == DestructiveState_Leaving) {
        PlayStageAnim(s->pStageLeaveAnim, 0.2f);
    }
}

// Frees one pooled piece and throws it. The direction is chosen in steps, each replacing the one
// before: the instance's shatter direction, the model's reversed third axis if that is zero, the
// last hit's direction for dynamic props or when the stage asks for it, and a random one if the
// fragment asks for it.
void Destructable::LaunchFrag(DestructableStage* s, DestructableFrag* f, FragPiece* piece) {
    const DestructableTemplateReflect* t = GetTemplateReflect();
    const bool dynamic = t && t->bDynamicForceProp;
    piece->Enable();
    if (CollisionData* pa = piece->GetPhysicsActor()) pa->bIsFrozen = false;
    // A dynamic prop may have moved since its pieces were placed, so the piece is brought to the
    // prop's present transform before it is thrown.
    if (dynamic) {
        const Matrix world = pModel ? *QVModel_GetWorldMatrix(pModel) : (pLocalToWorld ? *pLocalToWorld : Matrix::identity);
        piece->TeleportTransform(world);
    }
    piece->SetColorToGround();
    piece->fLifeTime = f->fLifeTime;
    piece->fFadeTime = 2.0f;
    piece->bFading = piece->bRender = true;
    if (f->bForceEnabledFrags) piece->bEnableForceProp = true;
    // With no stage force, no dynamic body and no use of the damage direction, the piece is left
    // where it is, already visible and fading.
    if (!(s->fFragForce > 0.0f || dynamic || s->bUseDamageDirectionForFrags)) return;
    const DestructableReflect* r = InstanceRecord();
    QVVector3 dir = r ? r->vShatterDirection : QVVector3::zero;
    if (dir.MagSquared() == 0.0f) {
        const Matrix& m = pModel ? *QVModel_GetWorldMatrix(pModel) : (pLocalToWorld ? *pLocalToWorld : Matrix::identity);
        dir = -QVVector3(m.m[2][0], m.m[2][1], m.m[2][2]);
    }
    if (dynamic || s->bUseDamageDirectionForFrags) dir = vCustomShatterDirection;
    if (f->bRandomShatterDirection)
        dir = QVVector3(QVRand_Float(&gViewSeed, -1.0f, 1.0f), QVRand_Float(&gViewSeed, 0.5f, 1.0f),
                        QVRand_Float(&gViewSeed, -1.0f, 1.0f));
    // With a minimum of 100 and a maximum of 300 the force lies between 100 and 300; if the
    // minimum is not below the maximum, the maximum is used. It is added to fFragForce, so 500 and
    // 150 scale the direction by 650. The direction is not normalised here, so a longer one gives
    // a faster piece.
    int force = f->iRandomForce_Max;
    if (f->iRandomForce_Min < f->iRandomForce_Max)
        force = f->iRandomForce_Min + (int)QVRand_Float(&gViewSeed, 0.0f, (float)(f->iRandomForce_Max - f->iRandomForce_Min));
    if (s->fFragForce > 0.0f || force > 0)
        dir = dir * (s->fFragForce + (float)force);
    else
        dir = dir * QVRand_Float(&gViewSeed, 1.0f, 2.0f);
    // The throw reaches the piece as an explosion message with this prop as sender, its velocity
    // raised by kFragLift.
    MsgDamage d(DamageType_Explosion, this, nullptr, nullptr);
    d.m_damageVel = dir + QVVector3(0.0f, kFragLift, 0.0f);
    piece->Message(&d);
}

// A fragment record with an animation event fires in the Active phase while that event is set; one
// without fires on entering or leaving its stage. Update also passes the Active phase while it
// waits in Leaving, so events in a leave animation work too.
void Destructable::ApplyFrags(DestructableStage* s, int phase) {
    if (!s || !ppFragPool) return;
    for (int k = 0; k < s->iFragCount; k++) {
        DestructableFrag& f = s->Frag[k];
        const bool fires = phase == DestructiveState_Active ? (f.AnimEventName && AnimEventSet(f.AnimEventName))
                                                            : (!f.AnimEventName && Matches(f.bOnStage, phase));
        if (!fires || !f.pFragIndexes) continue;
        for (int n = 0; n < f.iFragCount; n++) {
            const int idx = f.pFragIndexes[n];
            if (idx >= 0 && idx < iTotalFrags && ppFragPool[idx]) LaunchFrag(s, &f, ppFragPool[idx]);
        }
    }
}

void Destructable::ApplyParticleEvents(DestructableStage* s, int phase) {
    if (!s) return;
    for (int k = 0; k < s->iParticleEventCount; k++) {
        ParticleEvent& e = s->Particles[k];
        const bool fires = phase == DestructiveState_Active ? (e.AnimEventName && AnimEventSet(e.AnimEventName))
                                                            : (!e.AnimEventName && Matches(e.bOnstage, phase));
        if (!fires) continue;
        auto* ps = dynamic_cast<Property_ParticleSystem*>(e.ParticlePropertyName ? FindProperty(e.ParticlePropertyName) : nullptr);
        if (!ps) continue;
        if (e.eType == ParticleEvent_Burst) {
            QVVector3 offset = e.vOffset;
            // A zero offset is passed as null, so the particle system can tell that no offset was
            // given.
            ps->Burst(e.iTotalParticlesToEmit, e.UpdateInstanceName, offset.MagSquared() == 0.0f ? nullptr : &offset);
        } else if (e.bEnable) {
            ps->On();
        } else {
            ps->Off();
        }
    }
}

void Destructable::ApplyPropertyLists(DestructableStage* s, int phase) {
    if (!s) return;
    for (int k = 0; k < s->iPropertyCount; k++) {
        const PropertyList& l = s->Properties[k];
        // Matches also accepts "Enter" lists in the Active phase. The test below holds those back;
        // without it they would be sent again on each update. A list with an animation event
        // ignores the phase and depends on the event alone.
        if (!Matches(l.bOnstage, phase) && !l.AnimEventName) continue;
        const bool send = l.AnimEventName ? AnimEventSet(l.AnimEventName) : phase != DestructiveState_Active;
        if (!send) continue;
        for (int n = 0; n < l.iPropertyCount; n++) {
            Property* p = l.PropertyName[n] ? FindProperty(l.PropertyName[n]) : nullptr;
            if (!p) continue;
            QVMessage m{l.bEnable ? MSG_On : MSG_Off, nullptr};
            p->Message(&m);
        }
    }
}

// Sends the stage's explosion to what stands around. The call made on leaving passes false and
// covers explosions without an event; calls with true handle just those tied to one. A radius or
// amount of -1 means no explosion.
void Destructable::CheckForEntities(bool onAnimEvent) {
    const DestructableStage* s = pCurrentStage;
    if (!s) return;
    if (onAnimEvent && !s->ExplosionAnimEventName) return;
    if (s->ExplosionAnimEventName && !AnimEventSet(s->ExplosionAnimEventName)) return;
    if (s->fDamageRadius == -1.0f || s->fDamageAmount == -1.0f) return;
    World* w = World::Get();
    if (!w) return;
    MsgDamage d(DamageType_Explosion, this, nullptr, nullptr);
    d.SetDamageAmount(s->fDamageAmount);
    d.iAttackFlags = kAreaAttackFlags;
    d.fExplosionForce = s->fDamageForce;
    // A zero direction makes a Destructable that receives this work out its own, away from the
    // sender.
    d.vDamageDirection = QVVector3::zero;
    const QVVector3 c = GetPos();
    // The fourth component is the radius: fDamageRadius 3 gives 1 + 300 = 301 units.
    w->BroadcastMessage(&d, QVVector4(c.x, c.y, c.z, 1.0f + kUnitsPerRadius * s->fDamageRadius), MLT_Explosion, this);
}

void Destructable::ProcessCameraShake(bool onAnimEvent) {
    const DestructableStage* s = pCurrentStage;
    if (!s) return;
    if (onAnimEvent && !s->ShakeCameraAnimEventName) return;
    if (s->fShakeCameraFallOff == 0.0f || !s->ShakeCameraType) return;
    if (s->ShakeCameraAnimEventName && !AnimEventSet(s->ShakeCameraAnimEventName)) return;
    CameraManager* cm = CameraManager::Get();
    Camera* cam = cm ? cm->GetCamera((CameraID)0) : nullptr;
    if (!cam) return;
    // The shake depends on the distance between camera 0 and the prop. A fall-off of 5 reaches
    // less than 500 units.
    if ((cam->m_cameraDataVisual.matrix.Translation3() - GetPos()).Magnitude() >= kUnitsPerRadius * s->fShakeCameraFallOff) return;
    MsgCameraShake shake(s->ShakeCameraType, s->fShakeCameraDuration, 1.0f, 1.0f);
    cam->Message(&shake);
}

// Called on each update of the Leaving state. While the leave animation plays it returns early and
// the state stays as it is. After that it sends the stage's event and either loads the next stage
// or carries out the final destruction.
void Destructable::PrepareNextStage() {
    DestructableStage* s = pCurrentStage;
    if (s && pAnimator && s->pStageLeaveAnim) {
        if (!pAnimator->IsFinished()) return;
        // Update held these two steps back for this case, so that the parts change and the pieces
        // fly when the animation has ended.
        if (s->bShatterFragsWhenLeaveAnimationFinished) {
            ApplySubObjects(s, DestructiveState_Leaving, false, true);
            ApplyFrags(s, DestructiveState_Leaving);
        }
    }
    if (s) {
        GenerateEvent(s->EventName);
        if (!s->bPlaySoundOnEnter && !s->bPlaySoundOnExit) PlayStageSound(iCurrentStage);
    }
    iCurrentStage++;
    const DestructableTemplateReflect* t = GetTemplateReflect();
    if (t && iCurrentStage < iTotalStages) {
        pCurrentStage = &t->DestructableStages[iCurrentStage];
        fCurrentStageHealth = pCurrentStage->fHealth;
        eCurrentStageType = pCurrentStage->eStageType;
        bDestroyProp_Hold = false;
    } else {
        // The index stays on the last stage and pCurrentStage is left alone, so Update can go on
        // serving that stage's particles, properties and events after destruction.
        iCurrentStage = iTotalStages > 0 ? iTotalStages - 1 : 0;
        OSReport("Destructable: %s %d destroyed (PropDestroyed)\n", QVProp_TypeName(this),
                 (int)uniqueID);
        GenerateEvent("PropDestroyed");
        if (InstantChallengeManager* icm = InstantChallengeManager::Get())
            icm->IncrementGoalCount(hLastEntityToDamageProp.IsValid() ? hLastEntityToDamageProp.pEntity : nullptr);
        // Has to be set before BlowUpStuffAbove. A neighbour that breaks there may find this prop
        // in its own search, and the flag stops it from damaging this one again.
        bPropDestroyed = true;
        BlowUpStuffAbove(this);
        if (pTeamData && pTeamData->pTeam) pTeamData->pTeam->SetActiveFlag(pTeamData->locationID, false);
        if (t && t->bRemoveObstructionWhenStagesCompleted && m_portalAwareEntity.Container())
            m_portalAwareEntity.Container()->RemoveCustomData(&m_portalAwareEntity);
        if (t && t->bDynamicForceProp) {
            for (int k = 0; k < iTotalStages; k++) ApplyCollisionObjects(&t->DestructableStages[k], DestructiveState_Entering, true);
            if (CollisionData* pa = GetPhysicsActor()) pa->Disable();
            bEnableForceProp = false;
        }
        if (t && t->bForcePowerCanApplyDamage) bEnableForceProp = false;
    }
    eCurrentState = DestructiveState_Entering;
}

// Handles one state per call, so a stage whose health runs out in Active does its leaving work on
// the next update. A deferred destroy is applied before the state is looked at, and the standing
// timer and hit flash run in whatever state the prop is.
void Destructable::Update() {
    ForceProp::Update();
    if (!bPropDestroyed && bDestroyProp && !bDestroyProp_Hold) {
        ApplyDamage(nullptr, true, kDestroyDamage);
        bDestroyProp_Hold = true;
    }
    // After destruction this prop updates its fading pieces itself.
    if (bPropDestroyed)
        for (int i = 0; i < iTotalFrags; i++)
            if (ppFragPool[i] && ppFragPool[i]->bFading) ppFragPool[i]->Update();
    DestructableStage* s = pCurrentStage;
    const DestructableTemplateReflect* t = GetTemplateReflect();
    switch (eCurrentState) {
        case DestructiveState_Entering:
            if (!s) break;
            if (!bPropDestroyed) {
                ApplySubObjects(s, DestructiveState_Entering, false, true);
                ApplyCollisionObjects(s, DestructiveState_Entering, false);
                ApplyAnimation(s, DestructiveState_Entering);
                ApplyFrags(s, DestructiveState_Entering);
                ApplyParticleEvents(s, DestructiveState_Entering);
                ApplyPropertyLists(s, DestructiveState_Entering);
                if (s->fRegenerationTime > 0.0f && s->fRegenerationValue > 0.0f) fRegenerationCountdown = s->fRegenerationTime;
                eCurrentState = DestructiveState_Active;
                if (s->bPlaySoundOnEnter) PlayStageSound(iCurrentStage);
            } else {
                ApplyParticleEvents(s, DestructiveState_Active);
                ApplyPropertyLists(s, DestructiveState_Entering);
                CheckForEntities(true);
                ProcessCameraShake(true);
                // A destroyed prop disables itself once nothing is left to serve. Particle events,
                // property lists, or explosion and shake events in the last stage keep it enabled,
                // as does a piece that is still enabled.
                bool keep = s->iParticleEventCount > 0 || s->iPropertyCount > 0 || s->ExplosionAnimEventName ||
                            s->ShakeCameraAnimEventName;
                for (int k = 0; !keep && k < s->iFragCount; k++)
                    for (int n = 0; !keep && n < s->Frag[k].iFragCount && s->Frag[k].pFragIndexes; n++) {
                        const int idx = s->Frag[k].pFragIndexes[n];
                        keep = idx >= 0 && idx < iTotalFrags && ppFragPool[idx] && Enabled(ppFragPool[idx]);
                    }
                if (!keep && IsEnabled()) Disable();
            }
            break;
        case DestructiveState_Active:
            if (!s) break;
            if (bPropDestroyed) {
                ApplyParticleEvents(s, DestructiveState_Active);
                ApplyPropertyLists(s, DestructiveState_Active);
                break;
            }
            ApplyAnimation(s, DestructiveState_Active);
            ApplyFrags(s, DestructiveState_Active);
            ApplyParticleEvents(s, DestructiveState_Active);
            ApplyPropertyLists(s, DestructiveState_Active);
            // Adds fRegenerationValue each time the countdown has dropped below zero, then starts
            // it again. As this runs before the health test, health of -3 with a value of 5
            // becomes 2 and the stage holds.
            if (s->fRegenerationTime > 0.0f && s->fRegenerationValue > 0.0f) {
                if (fRegenerationCountdown < 0.0f) {
                    fCurrentStageHealth += s->fRegenerationValue;
                    fRegenerationCountdown = s->fRegenerationTime;
                } else {
                    fRegenerationCountdown -= gUpdateTimeDelta;
                }
            }
            // A stage whose fHealth is 0 also ends here without being hit, unless regeneration
            // lifts it first. Clearing bLeavingStageApplied makes the leaving work run once on the
            // next update.
            if (fCurrentStageHealth <= 0.0f) {
                fCurrentStageHealth = 0.0f;
                eCurrentState = DestructiveState_Leaving;
                bLeavingStageApplied = false;
            }
            break;
        case DestructiveState_Leaving:
            if (bPropDestroyed || !s) {
                ApplyParticleEvents(s, DestructiveState_Active);
                ApplyPropertyLists(s, DestructiveState_Leaving);
                CheckForEntities(true);
                ProcessCameraShake(true);
                break;
            }
            // The leaving work is done and the leave animation is still playing, so just the
            // records tied to animation events are served.
            if (bLeavingStageApplied) {
                ApplyFrags(s, DestructiveState_Active);
                ApplyParticleEvents(s, DestructiveState_Active);
                ApplyPropertyLists(s, DestructiveState_Active);
            } else {
                // When the pieces are to fly after the leave animation, the parts and fragments
                // are left to PrepareNextStage.
                const bool wait = s->bShatterFragsWhenLeaveAnimationFinished && s->pStageLeaveAnim;
                if (!wait) ApplySubObjects(s, DestructiveState_Leaving, false, true);
                ApplyCollisionObjects(s, DestructiveState_Leaving, false);
                if (t && t->bDynamicForceProp && iTotalCollisionObjectsCreated == 0)
                    if (CollisionData* pa = GetPhysicsActor()) pa->Disable();
                ApplyAnimation(s, DestructiveState_Leaving);
                if (!wait) ApplyFrags(s, DestructiveState_Leaving);
                ApplyParticleEvents(s, DestructiveState_Leaving);
                ApplyPropertyLists(s, DestructiveState_Leaving);
                // The explosion, sound and camera shake read the current stage, so they come
                // before PrepareNextStage, which may advance it.
                CheckForEntities(false);
                bLeavingStageApplied = true;
                if (s->bPlaySoundOnExit) PlayStageSound(iCurrentStage);
                ProcessCameraShake(false);
            }
            PrepareNextStage();
            break;
        default:
            break;
    }
    if (t && t->bShatterWhenActorOnTop && bActorOnTop) {
        fDamageDelayTimeFromActorOnTop -= gUpdateTimeDelta;
        // Clearing bActorOnTop lets the next standing message start a new delay.
        if (fDamageDelayTimeFromActorOnTop < 0.0f) {
            ApplyDamage(nullptr, false, t->fDamageToApplyFromActorOnTop);
            bActorOnTop = false;
        }
    }
    // The flash set to 1 by a hit fades out in half a second.
    fHitFlashIntensity -= 2.0f * gUpdateTimeDelta;
    if (fHitFlashIntensity < 0.0f) fHitFlashIntensity = 0.0f;
}

// Damages props resting on or touching one that has just been destroyed. The search sphere is
// raised by half the bounding radius and has 0.8 of its size: for a radius of 100 it reaches from
// 30 units below the entity's position to 130 above.
void Destructable::BlowUpStuffAbove(GameEntity* entity) {
    if (!entity || !entity->pModel) return;
    const BoundingVolume* vol = QVModel_GetBoundingVolume(entity->pModel, SOT_Mesh, -1);
    if (!vol) return;
    const float r = vol->v1.w;
    const QVVector3 c = entity->GetPos() + QVVector3(0.0f, 0.5f * r, 0.0f);
    CollisionData* pa = entity->GetPhysicsActor();
    QVPhysicsActor* body = pa ? pa->PhysicsData : nullptr;
    QVCollisionResult hits[kBlowUpHits];
    int n;
    {
        // The entity's own body is switched off for the query. The braces end the guard's life
        // before the hits are handled.
        QVPhysicsBodyOff off(body);
        n = QVPhysics_SphereCollide(QVVector4(c.x, c.y, c.z, 0.8f * r), hits, kBlowUpHits, body, QVCM_All, 0, nullptr);
    }
    for (int i = 0; i < n && i < kBlowUpHits; i++) {
        GameEntity* e = hits[i].pInfo ? dynamic_cast<GameEntity*>(hits[i].pInfo->pProp) : nullptr;
        if (!e || e == entity || e->IsActor()) continue;
        MsgDamage d(DamageType_Explosion, entity, nullptr, nullptr);
        d.vDamageDirection = QVVector3(0.0f, 1.0f, 0.0f);
        if (e->IsDestructable()) {
            auto* other = static_cast<Destructable*>(e);
            // Gives 100 damage in steps of 10 with an Update after each, because damage counts
            // only in the Active state and the other prop needs updates to change stage. With
            // health 25, the third hit ends the stage; without a leave animation the fourth and
            // fifth updates leave it and enter the next, and the sixth hit counts there. The loop
            // stops early once the other is destroyed.
            for (float left = kBlowUpDestructableDamage; left > 0.0f && !other->bPropDestroyed; left -= kBlowUpStep) {
                d.SetDamageAmount(left < kBlowUpStep ? left : kBlowUpStep);
                other->Message(&d);
                other->Update();
            }
        } else {
            d.SetDamageAmount(kBlowUpOtherDamage);
            e->Message(&d);
        }
    }
}
