/*
 * Drives a gate through its states from messages, animation ends and player pushes. Message asks
 * for a change, SetState makes it together with its effects on portal, path node, collision, force
 * targeting and level events, and Update carries moving states on to GS_Opened or GS_Closed when
 * their animation ends. Where the template has a push record, MSG_ForceApplied goes through
 * ForceApplied to ForceSpamAbility::Press, and Update then reads the opener's position to finish
 * or drop the opening. LoadDone builds the opener and the extra meshes before its first SetState,
 * which uses both.
 */
#include "game/Entities/LevelProps/GateEntity.h"

#include <math.h>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/AI/NodeGraph.h"
#include "game/AI/NodeGraphManager.h"
#include "game/Entities/Core/World.h"
#include "game/Props/EntityContainer.h"
#include "game/Props/GameSceneManager.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/MsgListType.h"
#include "gameplay/QVSound.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVResource.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

const EnumReflect GateStateTable[] = {
    {"GS_None", GS_None},       {"GS_Opened", GS_Opened},   {"GS_Closed", GS_Closed},
    {"GS_Opening", GS_Opening}, {"GS_Closing", GS_Closing}, {"GS_PartialOpening", GS_PartialOpening},
    {"GS_PartialToOpened", GS_PartialToOpened}, {"GS_OpenedLocked", GS_OpenedLocked}, {nullptr, 0}};
const int GateStateFlags = 0;
const EnumReflect ForceSpamTypeTable[] = {{"FST_Sustained", FST_Sustained}, {nullptr, 0}};
const int ForceSpamTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(GatePhysicsMesh, GATEPHYSICSMESH_FIELDS)
REFLECT_RECORD_REFLECTALL(ForceSpamAbilityReflect, FORCESPAMABILITYREFLECT_FIELDS)
REFLECT_RECORD_REFLECTALL_BASE(GateEntityTemplateReflect, GATEENTITYTEMPLATEREFLECT_FIELDS, DestructableTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(GateEntityReflect, GATEENTITYREFLECT_FIELDS, DestructableReflect)

namespace {
// The travel, in the units of the impulses, that takes the opener from 0 to 1: a velocity of 300
// moves it by 0.3 a second.
constexpr float kOpenerRange = 1000.0f;
constexpr float kFallBackVelocity = -1000.0f;
// Indexed by GateState, so the order must follow the enum. GS_None has no animation, and
// PlayGateAnim keeps its null name out of the lookup.
const char* const kStateAnimNames[MAX_GS] = {nullptr,  "Opened",         "Closed",          "Opening",
                                             "Closing", "PartialOpening", "PartialToOpened", "OpenedLocked"};
}  // namespace

ForceSpamAbility::ForceSpamAbility(ForceSpamAbilityReflect* reflect) : m_pReflect(reflect) { SetClosed(); }

void ForceSpamAbility::SetClosed() {
    m_iState = FSS_Closed;
    m_fTimeSinceLastPress[0] = m_fTimeSinceLastPress[1] = 0.0f;
    m_hPushingActor[0] = nullptr;
    m_hPushingActor[1] = nullptr;
    m_fAcceleration = m_fPos = m_fVelocity = 0.0f;
    m_fHoldOpenTimer = -1.0f;
}

// A negative holdTime locks the opener open and a positive one starts the hold timer. Zero leaves
// the state at FSS_Opening with the velocity stopped.
void ForceSpamAbility::SetOpen() {
    if (m_pReflect->holdTime < 0.0f) {
        m_iState = FSS_OpenLocked;
    } else if (m_pReflect->holdTime > 0.0f) {
        m_iState = FSS_OpenTimed;
        m_fHoldOpenTimer = m_pReflect->holdTime;
    }
    m_fVelocity = 0.0f;
}

bool ForceSpamAbility::Press(Actor* actor) {
    if (m_iState == FSS_OpenLocked || m_iState == FSS_OpenTimed || !actor || !actor->pPlayerInfo) return false;
    const int i = actor->pPlayerInfo->index;
    // Only players 0 and 1 have a handle slot; a player with another index still pushes the gate
    // but is not remembered.
    if (i >= 0 && i < 2) m_hPushingActor[i] = actor;
    m_iState = FSS_Opening;
    const ForceSpamAbilityReflect* r = m_pReflect;
    // The impulse fades from maxImpulse at position 0 to minImpulse at minImpulsePos and beyond.
    // With the defaults a push at 0 gives 300, one at about 0.33 gives 250, and one past 0.667
    // gives 200. A minImpulsePos of zero or less would divide badly, so it gives minImpulse
    // throughout.
    const float f = r->minImpulsePos > 0.0f ? fminf(m_fPos / r->minImpulsePos, 1.0f) : 1.0f;
    // The velocity is replaced, not added to, so quick pushes build up position rather than speed.
    m_fVelocity = r->maxImpulse + (r->minImpulse - r->maxImpulse) * f;
    m_fAcceleration = r->acceleration;
    return true;
}

void ForceSpamAbility::UpdatePos(float range) {
    const float dt = gUpdateTimeDelta;
    if (m_iState == FSS_Opening) {
        // The position moves on the old velocity before the acceleration acts, so a push from 0
        // leaves the closed end first. With the defaults a single push rises for 0.2 seconds to
        // about 0.03 and is back at 0 after about 0.4. The clamp yields exactly 0 or 1, which is
        // why the equality tests here and in GateEntity::Update work.
        m_fPos = fminf(fmaxf(m_fPos + m_fVelocity / range * dt, 0.0f), 1.0f);
        m_fVelocity += m_fAcceleration * dt;
        if (m_fPos == 1.0f)
            SetOpen();
        else if (m_fPos == 0.0f)
            SetClosed();
    } else if (m_iState == FSS_OpenTimed) {
        m_fHoldOpenTimer -= dt;
        if (m_fHoldOpenTimer < 0.0f) {
            m_iState = FSS_Opening;
            m_fVelocity = kFallBackVelocity;
        }
    }
}

bool GateEntityDescriptor::CreateReflect() {
    pReflect = QV_NEW GateEntityTemplateReflect;
    return pReflect != nullptr;
}

void GateEntityDescriptor::LoadDone() {
    DestructableDescriptor::LoadDone();
    for (int s = 0; s < MAX_GS; s++) pAnims[s] = nullptr;
}

bool GateEntity::CreateReflect() {
    pReflect = QV_NEW GateEntityReflect;
    return pReflect != nullptr;
}

void GateEntity::LoadDone() {
    Destructable::LoadDone();
    const GateEntityTemplateReflect* t = GetTemplateReflect();
    // Only the first push record is used, and the opener keeps a pointer into the template rather
    // than a copy. It must exist before SetState below, because EnableForce does nothing without
    // it.
    if (t && t->iForcePushCount > 0) m_pAbility = new ForceSpamAbility(&t->pForcePush[0]);
    const GateEntityReflect* named = InstanceRecord();
    GameSceneManager* scene = GameSceneManager::Get();
    m_pPortal = named && named->pPortal && scene ? scene->FindContainer(named->pPortal) : nullptr;
    NodeGraphManager* graphs = NodeGraphManager::Get();
    m_pLinkedNode = named && named->pLinkedNodeName && graphs ? graphs->FindNode(named->pLinkedNodeName) : nullptr;
    m_fOpenedTimer = 0.0f;
    m_bSwitchTempForceDisable = m_bSwitchLockOpen = m_bTimeOutTriggered = 0;
    World* w = World::Get();
    // The flag is read from the broadcast list itself, so that EnableForce and
    // DisableForceInternal start out in agreement with it and neither add nor remove the gate
    // twice.
    m_forceTargetDisabled = !(w && w->BroadcastListExists(this, MLT_ForceTargets));
    // With m_currentState at GS_None the SetState below is not dropped as a repeat, so the start
    // state gets its animation, collision and event like a later change does.
    m_currentState = m_nextState = GS_None;
    const GateEntityReflect* r = InstanceRecord();
    m_state = r ? r->startState : GS_Closed;
    m_netForceApplied = false;
    InitPhysicsMeshs();
    SetState(m_state);
    // A gate without an opener, or one whose record does not enable the force on spawn, is taken
    // off the force targets whatever its start state did.
    if (!(m_pAbility && r && r->bForceEnabledOnSpawn)) DisableForceInternal();
    m_GateOnSound = nullptr;
    if (t && t->pGateOnSound && GetResourceTracker()) GetResourceTracker()->CreateSound(&m_GateOnSound, t->pGateOnSound);
}

void GateEntity::Deinit() {
    delete m_pAbility;
    m_pAbility = nullptr;
    for (int i = 0; i < m_totalPhysicsMeshs; i++) {
        // The collision was made from the model, so it goes first.
        if (m_pPhysicsMeshInfo[i].m_pPhysicsActor) CollisionData::Destroy(m_pPhysicsMeshInfo[i].m_pPhysicsActor);
        if (m_pPhysicsMeshInfo[i].m_pModel) QVModel_Destroy(m_pPhysicsMeshInfo[i].m_pModel);
    }
    // Clearing the pointer and the count lets InitPhysicsMeshs build the meshes again after
    // another load; it returns early while the array exists.
    delete[] m_pPhysicsMeshInfo;
    m_pPhysicsMeshInfo = nullptr;
    m_totalPhysicsMeshs = 0;
    m_pPortal = nullptr;
    m_pLinkedNode = nullptr;
    Destructable::Deinit();
}

void GateEntity::InitPhysicsMeshs() {
    const GateEntityTemplateReflect* t = GetTemplateReflect();
    const int count = t ? t->iTotalPhysicsMeshs : 0;
    if (count <= 0 || m_pPhysicsMeshInfo) return;
    m_pPhysicsMeshInfo = new GatePhysicsMeshInfo[count];
    m_totalPhysicsMeshs = count;
    // The model's own matrix is preferred, then the entity's, then identity, so the meshes line up
    // with what is drawn.
    const Matrix world = pModel ? *QVModel_GetWorldMatrix(pModel) : (pLocalToWorld ? *pLocalToWorld : Matrix::identity);
    for (int i = 0; i < count; i++) {
        const GatePhysicsMesh& mesh = t->pPhysicsMesh[i];
        GatePhysicsMeshInfo& info = m_pPhysicsMeshInfo[i];
        info.m_pModel = mesh.pMeshFile ? QVModel_Create(mesh.pMeshFile, nullptr, 2, nullptr) : nullptr;
        if (info.m_pModel) {
            // The model is placed before its collision is created, since the collision is static
            // and is built from the model as it stands here.
            QVModel_SetWorldMatrix(info.m_pModel, world);
            info.m_pPhysicsActor = CollisionData::Create(this, info.m_pModel, QVCM_Static);
        }
        info.m_enabledOnOpen = mesh.bEnabledOnOpen != 0;
        info.m_enabledOnClosed = mesh.bEnabledOnClosed != 0;
    }
}

void GateEntity::EnableCollisionOnOpenedClosed(bool opened) {
    const GateEntityTemplateReflect* t = GetTemplateReflect();
    if (!t || !t->bDisableCollisionOnOpenClose) return;
    if (CollisionData* own = GetPhysicsActor()) opened ? own->Disable() : own->Enable();
    for (int i = 0; i < m_totalPhysicsMeshs; i++) {
        CollisionData* mesh = m_pPhysicsMeshInfo[i].m_pPhysicsActor;
        if (!mesh) continue;
        // A mesh flagged for both states stays on throughout, and one flagged for neither stays
        // off. With the default flags a mesh is solid only when the gate is closed.
        const bool on = opened ? m_pPhysicsMeshInfo[i].m_enabledOnOpen : m_pPhysicsMeshInfo[i].m_enabledOnClosed;
        on ? mesh->Enable() : mesh->Disable();
    }
}

void GateEntity::Enable() {
    Destructable::Enable();
    const GateEntityTemplateReflect* t = GetTemplateReflect();
    if (!t || !t->bDisableCollisionOnOpenClose) return;
    // Repeats the open or closed rule for the gate's own collision after the base class has
    // enabled the prop, so that an opened gate does not block the way again. The extra meshes are
    // left as they are.
    if (CollisionData* own = GetPhysicsActor()) m_state == GS_Opened ? own->Disable() : own->Enable();
}

// The linked path node takes part in searches only while its enabled bit is set.
static void SetNodeEnabled(NNode* node, bool on) {
    if (!node || !node->pData) return;
    if (on) node->pData->flags |= NF_Enabled;
    else node->pData->flags &= ~NF_Enabled;
}

void GateEntity::PlayGateAnim(int state, float speed) {
    QVAnim* a = pAnimator && state > 0 && state < MAX_GS ? pAnimator->FindAnim(kStateAnimNames[state]) : nullptr;
    // A missing animation leaves the running one in place. The state has changed all the same, and
    // Update moves on from it when whatever is playing finishes.
    if (!pAnimator || !a || !pAnimator->pAnimScr) return;
    pAnimator->pCurrentSequencer = nullptr;
    pAnimator->pAnimScr->SetAnim(a, speed, 0.0f, 0, -1);
}

void GateEntity::SetState(int s) {
    // A repeated request is dropped, so it neither restarts the animation nor raises the level
    // event a second time.
    if (s == m_currentState) return;
    const GateEntityReflect* r = InstanceRecord();
    if (m_pPortal) {
        // The portal changes only on leaving or entering GS_Closed, so one can see through the
        // gate for as long as it is still moving.
        if (m_currentState == GS_Closed) m_pPortal->bEnabled = true;
        if (s == GS_Closed) m_pPortal->bEnabled = false;
    }
    // Both fields are set before the switch, so that an event raised below already finds the gate
    // in its new state.
    m_state = m_currentState = s;
    switch (s) {
        case GS_Opening:
            PlayGateAnim(GS_Opening, 1.0f);
            break;
        case GS_Closing:
            // Update returns early while the lock is set; if it stayed set, a locked gate told to
            // close would never reach GS_Closed.
            m_bSwitchLockOpen = 0;
            PlayGateAnim(GS_Closing, 1.0f);
            // The path node goes off as soon as closing starts but comes on only at GS_Opened, so
            // no path leads through a moving gate.
            SetNodeEnabled(m_pLinkedNode, false);
            break;
        case GS_Closed: {
            // Puts the gate back among the force targets, which GS_PartialToOpened took it off, so
            // that it can be pushed open again.
            EnableForceInternal();
            m_bSwitchLockOpen = 0;
            PlayGateAnim(GS_Closed, 1.0f);
            SetNodeEnabled(m_pLinkedNode, false);
            EnableCollisionOnOpenedClosed(false);
            GenerateEvent("onClosed");
            break;
        }
        case GS_Opened: {
            // The countdown in Update runs only for values above zero, so the default of -1 keeps
            // the gate open until a message closes it.
            m_fOpenedTimer = r ? r->fTimeOpen : -1.0f;
            m_bTimeOutTriggered = 0;
            PlayGateAnim(GS_Opened, r ? r->fOpenedAnimSpeedMultiplier : 1.0f);
            SetNodeEnabled(m_pLinkedNode, true);
            EnableCollisionOnOpenedClosed(true);
            OSReport("Gate: %s %d opened\n", QVProp_TypeName(this), (int)uniqueID);
            GenerateEvent("onOpened");
            break;
        }
        case GS_PartialOpening:
            GenerateEvent("onPartialOpening");
            break;
        case GS_PartialToOpened:
            PlayGateAnim(GS_PartialToOpened, 1.0f);
            DisableForceInternal();
            break;
        case GS_OpenedLocked:
            m_bSwitchLockOpen = 1;
            PlayGateAnim(GS_OpenedLocked, 1.0f);
            break;
        default:
            break;
    }
}

void GateEntity::Update() {
    Destructable::Update();
    if (m_bSwitchLockOpen || bPropDestroyed) return;
    if (m_pAbility) {
        if (m_state == GS_PartialOpening) {
            m_pAbility->UpdatePos(kOpenerRange);
            QVAnim* a = pAnimator ? pAnimator->FindAnim(kStateAnimNames[GS_PartialOpening]) : nullptr;
            if (a && pAnimator && pAnimator->pAnimScr) pAnimator->pAnimScr->SetAnim(a, 1.0f, 0.0f, 0, -1);
            // UpdatePos has just clamped the position, so both ends are exact. Reaching 1 plays
            // the rest of the opening, and falling back to 0 closes the gate and makes the players
            // start over.
            if (m_pAbility->m_fPos == 1.0f) {
                SetState(GS_PartialToOpened);
                return;
            }
            if (m_pAbility->m_fPos == 0.0f) {
                SetState(GS_Closed);
                return;
            }
        }
    } else if (m_state == GS_Opened && m_fOpenedTimer > 0.0f) {
        m_fOpenedTimer -= gUpdateTimeDelta;
        if (m_fOpenedTimer <= 0.0f) {
            SetState(GS_Closing);
            return;
        }
    }
    // A gate without an animator passes straight through, so its moving states last until the next
    // update.
    if (pAnimator && !pAnimator->IsFinished()) return;
    switch (m_state) {
        case GS_Opening:
        case GS_PartialToOpened:
            SetState(GS_Opened);
            break;
        case GS_Closing:
            SetState(GS_Closed);
            break;
        case GS_Opened:
            // "OnTimeOut" comes once per opening, when the opened animation has finished;
            // fOpenedAnimSpeedMultiplier therefore also changes how soon it comes.
            if (!m_bTimeOutTriggered) {
                m_bTimeOutTriggered = 1;
                GenerateEvent("OnTimeOut");
            }
            break;
        default:
            break;
    }
}

bool GateEntity::CanForceSelect() {
    bool can = !m_bSwitchTempForceDisable && (m_state == GS_Closed || m_state == GS_PartialOpening) && !m_forceTargetDisabled;
    if (can && !m_pAbility && !IsForceProp()) can = false;
    return can;
}

bool GateEntity::ForceApplied(Actor* actor) {
    if (!m_pAbility || !actor || !actor->pPlayerInfo) return false;
    const bool r = m_pAbility->Press(actor);
    SetState(GS_PartialOpening);
    return r;
}

void GateEntity::Message(QVMessage* msg) {
    const GateEntityTemplateReflect* t = GetTemplateReflect();
    const bool swap = t && t->bSwapOnOffTrapStatus;
    // "On" means a barrier that is up, so it closes the gate and "off" opens it. Neither touches a
    // gate that is locked open or being pushed.
    auto on = [&] {
        if (m_state == GS_Opening || m_state == GS_Opened) SetState(GS_Closing);
    };
    auto off = [&] {
        if (m_state == GS_Closed || m_state == GS_Closing) SetState(GS_Opening);
    };
    switch (msg->eType) {
        case MSG_On:
        case MSG_WarningOn:
            on();
            break;
        case MSG_Off:
        case MSG_WarningOff:
        case MSG_Open:
            off();
            break;
        case MSG_Close:
            if (m_state == GS_Opening || m_state == GS_Opened || m_state == GS_OpenedLocked) {
                // Without this reset the opener would keep its position of 1, and the first push
                // after the close would open the gate at once. MSG_Close is also the one message
                // here that releases a gate locked open.
                if (m_pAbility) m_pAbility->SetClosed();
                SetState(GS_Closing);
            }
            break;
        case MSG_TrapOn:
            if (m_GateOnSound) {
                QVVector3 pos = GetPos();
                m_GateOnSound->Stop();
                m_GateOnSound->Play(&pos);
            }
            // Templates with bSwapOnOffTrapStatus reverse the trap messages alone; MSG_On and
            // MSG_Off keep their meaning.
            swap ? off() : on();
            break;
        case MSG_TrapOff:
            if (m_GateOnSound) m_GateOnSound->Stop();
            swap ? on() : off();
            break;
        case MSG_GateSuccessfullyOpened:
            GenerateEvent("OnSuccess");
            break;
        case MSG_ForcePushEnable:
            m_bSwitchTempForceDisable = 0;
            break;
        case MSG_ForcePushDisable:
            m_bSwitchTempForceDisable = 1;
            break;
        case MSG_LockOpen:
            SetState(GS_OpenedLocked);
            break;
        case MSG_ForceApplied:
            if (m_state == GS_Closed || m_state == GS_PartialOpening) {
                auto* m = static_cast<MsgForceApplied*>(msg);
                Actor* a = m->pSender && m->pSender->IsActor() ? static_cast<Actor*>(m->pSender) : nullptr;
                // The sender learns through these two fields that the push was taken. They stay
                // untouched if the sender is not a player's actor or the opener refuses the push.
                if (ForceApplied(a)) m->bCanForcePush = m->bSetForcePushState = true;
            }
            break;
        case MSG_CanForceSelect:
            static_cast<MsgCanForceSelect*>(msg)->bCanIBe = CanForceSelect();
            break;
        default:
            break;
    }
    Destructable::Message(msg);
}

void GateEntity::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    if (gQV && !gQV->IsEnabled(this, QVResource::sWorkingChunkID)) return;
    if (bPropDestroyed || !CanForceSelect()) return;
    const GateEntityReflect* r = InstanceRecord();
    const QVVector3 d = (pLocalToWorld ? pLocalToWorld->Translation3() : QVVector3::zero) - msg->vPos;
    // Squared lengths: the rounding of a square root must not push a gate at
    // exactly its range out of it.
    const float distSq = d.MagSquared();
    const float range = 100.0f * (r ? r->fForceRange : 10.0f);
    if (distSq > range * range) return;
    const float dist = d.Magnitude();
    // A searcher standing at the gate's origin has no direction to it. The zero vector avoids a
    // division by zero and counts as 90 degrees off.
    const QVVector3 dir = distSq < 1e-6f ? QVVector3::zero : d / dist;
    float c = dir.Dot(msg->vDir);
    // Rounding can push the cosine just past 1, where acosf returns NaN; the weight test below
    // would then fail and a gate straight ahead would be missed.
    c = fminf(fmaxf(c, -1.0f), 1.0f);
    // Scales the angle to 0 for straight ahead, 0.5 for sideways and 1 for directly behind, the
    // scale on which fArcAngle is compared.
    const float a = acosf(c) * 0.31830987f;
    if (a > msg->fArcAngle) return;
    // The lowest weight wins, and direction counts heavily: a gate 90 degrees off at 200 units
    // weighs 700 and loses to one straight ahead at 600.
    const float w = 1000.0f * a + dist;
    if (w < msg->fBestWeight) {
        msg->pBestTarget = this;
        msg->fBestWeight = w;
    }
}

void GateEntity::EnableForce() {
    if (!m_forceTargetDisabled || !m_pAbility) return;
    // The list entry, the category bit and the flag change together here and in
    // DisableForceInternal; the flag is what stops a second add or remove.
    if (World* w = World::Get()) w->BroadcastListAdd(this, MLT_ForceTargets);
    broadcastCategories |= MLT_ForceTargets;
    m_forceTargetDisabled = false;
}

void GateEntity::EnableForceInternal() {
    const GateEntityReflect* r = InstanceRecord();
    if (r && r->bForceEnabledOnSpawn) EnableForce();
}

void GateEntity::DisableForceInternal() {
    if (m_forceTargetDisabled) return;
    if (World* w = World::Get()) w->BroadcastListRemove(this, MLT_ForceTargets);
    broadcastCategories &= ~MLT_ForceTargets;
    m_forceTargetDisabled = true;
}
