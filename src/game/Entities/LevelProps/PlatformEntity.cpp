/*
 * Moves an entity along a line and carries its riders with it. LoadDone sets up the iterator, pose
 * and sounds; Resolve then looks up the line and fills that iterator, so it has to run second.
 * Each Update advances the iterator, turns its position into a transform, hands the change since
 * the last frame to the riders and derives start and stop events from the iterator's state.
 * Messages mostly change the iterator or the pitch, yaw and roll rates, so their effect shows at
 * the next Update.
 */
#include "game/Entities/LevelProps/PlatformEntity.h"

#include <math.h>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Combat/ActorForce.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/LineProp.h"
#include "game/Entities/Core/World.h"
#include "game/Properties/Property.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/Script/Language/ScriptManager.h"
#include "game/Tools/LineList.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"

// The null name ends the table, so new values go before it.
const EnumReflect PlatformForceTypeTable[] = {
    {"PFT_None", PFT_None}, {"PFT_ForcePause", PFT_ForcePause}, {"PFT_ForceStart", PFT_ForceStart}, {nullptr, 0}};
const int PlatformForceTypeFlags = 0;

REFLECT_RECORD_REFLECTALL_BASE(PlatformEntityTemplateReflect, PLATFORMENTITYTEMPLATEREFLECT_FIELDS,
                               TrapPropTemplateReflect)
REFLECT_RECORD_REFLECTALL_BASE(PlatformEntityReflect, PLATFORMENTITYREFLECT_FIELDS, TrapPropReflect)

namespace {
// The largest float. Rotate ignores limits of a full turn or more, so this leaves an axis free to
// turn forever.
constexpr float kNoLimit = 3.4028235e38f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.14159265f;
// Seconds a force-pause platform stays held after the latest force message.
constexpr float kForceHold = 0.15f;
// Share of the remaining yaw difference closed per second, so the turn slows as it nears the
// path's direction.
constexpr float kMoveDirTurnRate = 5.0f;

}  // namespace

bool PlatformEntityDescriptor::CreateReflect() {
    pReflect = QV_NEW PlatformEntityTemplateReflect;
    return pReflect != nullptr;
}

bool PlatformEntity::CreateReflect() {
    pReflect = QV_NEW PlatformEntityReflect;
    return pReflect != nullptr;
}

// Deinit also frees the iterator and nulls the pointer, so after it this delete does nothing; it
// matters for a platform destroyed without Deinit.
PlatformEntity::~PlatformEntity() {
    delete pItor;
    pItor = nullptr;
}

// When true, the entity does not answer MSG_IsTypePlatform, does not move its riders in Update and
// takes jump-point riders unlisted. A missing template counts as a real platform.
bool PlatformEntity::NotReallyAPlatform() const {
    const PlatformEntityTemplateReflect* t = GetTemplateReflect();
    return t && t->bNotReallyaPlatform;
}

void PlatformEntity::LoadDone() {
    movementDirection = MovementDirection_None;
    TrapProp::LoadDone();
    PlatformEntityReflect* r = InstanceRecord();
    platformObject.Init(r ? &r->tiltData : nullptr, r ? r->maxAttachments : 8);
    m_vTargetPos = GetPos();
    // A repeated load replaces the iterator instead of leaking the old one.
    delete pItor;
    pItor = new PathIterator;
    pPath = nullptr;
    fHoldTimer = 0.0f;
    const Matrix world = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    m_vPYR = world.GetRotationPYR();
    m_vPYRRate = QVVector3::zero;
    // No axis is limited until a MSG_PlatformRotate sets its maximum.
    m_vPYRMax = QVVector3(kNoLimit, kNoLimit, kNoLimit);
    m_fShakeAmplitude = m_fShakeAngle = 0.0f;
    m_attachRefPointIndex = -1;
    m_lastFrameMatrix = Matrix::identity;
    m_lastFrameMatrix.SetTranslation(GetPos());
    // An extra collision body carries the riders from its reference point.
    if (Property* collision = FindProperty("PlatformCollision")) {
        MsgInt ask(MSG_GetRefPointIndex, 0);
        collision->Message(&ask);
        m_attachRefPointIndex = ask.iValue;
        if (pModel && m_attachRefPointIndex >= 0)
            QVModel_CalculateRefPointWorldMatrix(pModel, m_attachRefPointIndex, &m_lastFrameMatrix);
    }
    m_forceType = r ? r->forceType : PFT_None;
    const PlatformEntityTemplateReflect* t = GetTemplateReflect();
    // The two arrays run in parallel and the loop count is written out, so a new sound needs an
    // entry at the same place in both and a higher count.
    QVSound** sounds[] = {&m_MoveSound,     &m_StartMoveSound, &m_StopMoveSound, &m_MoveUpSound,
                          &m_MoveDownSound, &m_LandSound,      &m_ConstantSound};
    const char* names[] = {t ? t->pMoveSound : nullptr,     t ? t->pStartMoveSound : nullptr,
                           t ? t->pStopMoveSound : nullptr, t ? t->pMoveUpSound : nullptr,
                           t ? t->pMoveDownSound : nullptr, t ? t->pLandSound : nullptr,
                           t ? t->pConstantSound : nullptr};
    for (int i = 0; i < 7; i++) {
        *sounds[i] = nullptr;
        // The pointer was nulled just before, so a sound without a name stays null, which PlayAt
        // accepts.
        if (names[i] && GetResourceTracker()) GetResourceTracker()->CreateSound(sounds[i], names[i]);
    }
    m_ConstantSoundPlaying = m_SoundPlaying = m_isMoving = false;
    // Provisional: Resolve replaces both speeds when the record gives a move period and the line
    // is found.
    m_fBaseSpeed = m_fSpeed = r ? r->fMoveSpeed : 0.0f;
    m_fImpulseAccel = 0.0f;
    // Negative means no target, so Update moves by speed instead of placing the iterator.
    fTargetTime = -1.0f;
    if (m_forceType != PFT_None) EnableForce();
}

void PlatformEntity::Deinit() {
    delete pItor;
    pItor = nullptr;
    platformObject.Deinit();
    ScriptManager::Destroy(&m_pOnStartScript);
    ScriptManager::Destroy(&m_pOnStopScript);
    TrapProp::Deinit();
}

// Accepts null, so callers need not check whether the template named a script.
void PlatformEntity::RunScript(Script* script) {
    if (script) ScriptManager::Run(script, this);
}

void PlatformEntity::PlayAt(QVSound* sound) {
    if (!sound) return;
    QVVector3 p = GetPos();
    sound->Play(&p);
}

// The line is looked up here and not in LoadDone because it exists only once its own LineProp has
// loaded.
void PlatformEntity::Resolve() {
    TrapProp::Resolve();
    PlatformEntityReflect* r = InstanceRecord();
    if (r && pItor) {
        pPath = LineProp::FindLineList(r->pPathName);
        if (pPath) {
            pItor->Init(pPath, r->pNodeEvents, r->iNodeEventCount, r->bMoveBackwards != 0, r->bStopInitially != 0,
                        r->fStartTime, r->eMoveType, r->fDistanceToStartSlowingDown, this);
            if (r->fMovePeriod > 0.0f) m_fBaseSpeed = m_fSpeed = pPath->fTotalDist / r->fMovePeriod;
        }
    }
    m_pAnimProperty = FindProperty("AnimPlayer");
    if (m_pAnimProperty && r && r->bStopInitially) {
        QVMessage off{MSG_Off, nullptr};
        m_pAnimProperty->Message(&off);
    }
    const PlatformEntityTemplateReflect* t = GetTemplateReflect();
    // Freed before compiling, so resolving twice does not leave the earlier scripts behind.
    ScriptManager::Destroy(&m_pOnStartScript);
    ScriptManager::Destroy(&m_pOnStopScript);
    m_pOnStartScript = t ? ScriptManager::Compile(t->pOnStartScript) : nullptr;
    m_pOnStopScript = t ? ScriptManager::Compile(t->pOnStopScript) : nullptr;
    RunScript(r && r->bStopInitially ? m_pOnStopScript : m_pOnStartScript);
}

bool PlatformEntity::HasCollisionToDrive() {
    CollisionData* c = GetPhysicsActor();
    return c && c->PhysicsData && !c->IsKinematic();
}

void PlatformEntity::Update() {
    // MSG_Disable clears the flag, so the constant sound starts again with the next Update after
    // it.
    if (!m_ConstantSoundPlaying && m_ConstantSound) {
        PlayAt(m_ConstantSound);
        m_ConstantSoundPlaying = true;
    }
    // Only a force-start platform is driven along its path by the opener; a
    // force-pause one keeps moving by itself and is only held by the force.
    if (m_pAbility && pPath && m_forceType == PFT_ForceStart) {
        // The opener's position becomes the target; from zero up it places the iterator directly
        // and the speed is not used.
        m_pAbility->UpdatePos(pPath->fTotalDist);
        fTargetTime = m_pAbility->m_fPos;
    }
    // The held flag goes only when the timer runs out, so another force message that resets the
    // timer prolongs the hold.
    if (fHoldTimer > 0.0f) {
        fHoldTimer -= gUpdateTimeDelta;
        if (fHoldTimer <= 0.0f) {
            fHoldTimer = 0.0f;
            if (pItor) pItor->flags &= ~PIF_Held;
        }
    }
    const Matrix before = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    // The riders have not been carried yet, so they are measured against the transform from before
    // this frame's move.
    platformObject.CalculateCentreOfMass(before);
    QVVector3 d = QVVector3::zero;
    if (pPath && pItor) {
        // Fades a force-push boost. With a base of 200, a start speed of 1200 and a deceleration
        // of 1000, the speed falls from 1400 to 200 in 1.2 seconds, then the boost ends.
        if (m_fImpulseAccel != 0.0f) {
            m_fSpeed -= m_fImpulseAccel * gUpdateTimeDelta;
            if (m_fSpeed < m_fBaseSpeed) {
                m_fSpeed = m_fBaseSpeed;
                m_fImpulseAccel = 0.0f;
            }
        }
        const PlatformEntityTemplateReflect* t = GetTemplateReflect();
        // Dividing by the frame time here cancels the multiplication in Move, so the platform
        // advances by exactly the animation's magnitude this frame. The time check avoids a
        // division by zero, and this speed replaces any boost.
        if (t && t->bUseLVE && pAnimator && pAnimator->pLVE && gUpdateTimeDelta > 0.0f)
            m_fSpeed = pAnimator->pLVE->Magnitude() / gUpdateTimeDelta;
        if (fTargetTime >= 0.0f)
            pItor->fCurTime = fTargetTime;
        else
            pItor->Move(m_fSpeed * gUpdateTimeDelta);
        pPath->GetPositionAndDirection(pItor->fCurTime, m_vTargetPos, d);
    }
    // The bounce is added to a copy; m_vTargetPos stays on the line, so offsets do not pile up.
    const QVVector3 p = m_vTargetPos + QVVector3(0.0f, platformObject.GetBounceOffset(), 0.0f);
    if (HasCollisionToDrive()) GetPhysicsActor()->SetPosition(p);
    Matrix M = before;
    Rotate(d);
    // The tilted angles are stored back, so the next frame's Rotate starts from them.
    m_vPYR = platformObject.UpdateTilt(m_vPYR);
    M.SetRotationPYR(m_vPYR);
    // The phase advances 0.5 radian per call whatever the frame time, about 12.6 calls per swing.
    // The offset runs along world X, up to twice the amplitude, and vanishes at amplitude zero.
    m_fShakeAngle += 0.5f;
    M.SetTranslation(p + QVVector3(2.0f, 0.0f, 0.0f) * (sinf(m_fShakeAngle) * m_fShakeAmplitude));
    TeleportTransform(M);
    if (!NotReallyAPlatform()) {
        // Riders follow the change from last frame's matrix to this one. Both have to come from
        // the same source, the reference point or the platform itself, or the riders would jump by
        // the gap between them.
        Matrix N = pLocalToWorld ? *pLocalToWorld : M;
        if (m_attachRefPointIndex != -1 && pModel) QVModel_CalculateRefPointWorldMatrix(pModel, m_attachRefPointIndex, &N);
        platformObject.MoveAttached(m_lastFrameMatrix, N);
        m_lastFrameMatrix = N;
    }
    // Above, the body got only a position; now it gets the final transform with rotation, tilt and
    // shake.
    if (HasCollisionToDrive() && pLocalToWorld) GetPhysicsActor()->SetTransform(*pLocalToWorld);
    // Comes after the carrying, so riders are launched from where this frame's move left them.
    if (pAnimator && pAnimator->GetEventState("Launch")) platformObject.LaunchAttached();
    UpdateMoveEventsAndSounds();
    TrapProp::Update();
}

// With PRT_MoveDir the yaw eases toward the path's direction and its rate is ignored, while pitch
// and roll still follow their rates. With other types all three follow their rates. The limits
// apply last in both cases.
void PlatformEntity::Rotate(const QVVector3& dir) {
    const PlatformEntityReflect* r = InstanceRecord();
    const float dt = gUpdateTimeDelta;
    if (r && r->eRotateType == PRT_MoveDir) {
        if (pPath && dir.MagSquared() > 0.0f) {
            // The shortest way round: the difference is taken across ±π.
            float diff = TZMath_GetYaw(dir) - m_vPYR.y;
            while (diff > kPi) diff -= kTwoPi;
            while (diff < -kPi) diff += kTwoPi;
            // From yaw 3.0 toward -3.0 the raw difference of -6.0 has become about 0.283, so it
            // turns on through π. A frame of 0.02 seconds closes a tenth of that.
            m_vPYR.y += diff * kMoveDirTurnRate * dt;
        }
        m_vPYR.x += m_vPYRRate.x * dt;
        m_vPYR.z += m_vPYRRate.z * dt;
    } else {
        m_vPYR += m_vPYRRate * dt;
    }
    float* angle[3] = {&m_vPYR.x, &m_vPYR.y, &m_vPYR.z};
    const float rate[3] = {m_vPYRRate.x, m_vPYRRate.y, m_vPYRRate.z};
    const float limit[3] = {m_vPYRMax.x, m_vPYRMax.y, m_vPYRMax.z};
    for (int i = 0; i < 3; i++) {
        // Written as a negation so that a NaN limit is skipped too.
        if (!(limit[i] < kTwoPi)) continue;
        // The sign of the rate decides which side the limit bounds: rate 0.5 with limit 1.0 stops
        // at 1.0, rate -0.5 with limit -1.0 stops at -1.0.
        if (rate[i] > 0.0f) {
            if (*angle[i] > limit[i]) *angle[i] = limit[i];
        } else if (*angle[i] < limit[i]) {
            *angle[i] = limit[i];
        }
    }
}

// Works by comparison: movementDirection and m_isMoving hold what was last announced, so sounds,
// events and scripts fire on a change and not every frame.
void PlatformEntity::UpdateMoveEventsAndSounds() {
    int dir = MovementDirection_None;
    if (IsMovingUp())
        dir = MovementDirection_Up;
    else if (IsMovingDown())
        dir = MovementDirection_Down;
    // A reversal without a halt plays the other direction's sound but raises no start or stop
    // event, since those depend on m_isMoving alone.
    if (dir != movementDirection) {
        if (dir == MovementDirection_Up) PlayAt(m_MoveUpSound);
        if (dir == MovementDirection_Down) PlayAt(m_MoveDownSound);
        movementDirection = dir;
    }
    const bool moving = pItor && pPath && pItor->IsMoving();
    const char* name = QVProp_TypeName(this);
    if (moving && !m_isMoving) {
        OSReport("Platform: %s %d OnMoveStart\n", name, (int)uniqueID);
        GenerateEvent("OnMoveStart");
        RunScript(m_pOnStartScript);
        m_isMoving = true;
        PlayAt(m_StartMoveSound);
    } else if (moving) {
        // The move sound begins one Update after the start sound and from then on follows the
        // platform.
        if (m_MoveSound) {
            QVVector3 p = GetPos();
            if (m_SoundPlaying) {
                m_MoveSound->SetPosition(&p);
            } else {
                m_MoveSound->Play(&p);
                m_SoundPlaying = true;
            }
        }
    } else if (m_isMoving) {
        OSReport("Platform: %s %d OnMoveStop\n", name, (int)uniqueID);
        GenerateEvent("OnMoveStop");
        RunScript(m_pOnStopScript);
        m_isMoving = false;
        if (m_SoundPlaying && m_MoveSound) m_MoveSound->Stop();
        m_SoundPlaying = false;
        PlayAt(m_StopMoveSound);
    }
}

// The log line is written only when the list grew, but the landing sound plays on every call, even
// for an unlisted rider.
void PlatformEntity::Attach(GameEntity* e, bool notListed) {
    const int before = platformObject.m_attachList.count;
    platformObject.Attach(e, notListed);
    if (e && platformObject.m_attachList.count > before)
        OSReport("Platform: %s %d rides %s %d\n", QVProp_TypeName(e), (int)e->uniqueID, QVProp_TypeName(this), (int)uniqueID);
    PlayAt(m_LandSound);
}

void PlatformEntity::Detach(GameEntity* e) {
    const int before = platformObject.m_attachList.count;
    platformObject.Detach(e);
    if (e && platformObject.m_attachList.count < before)
        OSReport("Platform: %s %d leaves %s %d\n", QVProp_TypeName(e), (int)e->uniqueID, QVProp_TypeName(this), (int)uniqueID);
}

// Leaves the iterator alone when the platform is driven purely by animation: an animation
// property, no line and no bUseLVE. MSG_Off tests the same condition the other way round, so
// change both together.
void PlatformEntity::ReleaseIterator() {
    const PlatformEntityTemplateReflect* t = GetTemplateReflect();
    if (!pItor) return;
    if (m_pAnimProperty && !pPath && !(t && t->bUseLVE)) return;
    pItor->SwitchOn();
}

// Cases that return are finished here; those that break also reach TrapProp. The message must not
// be null.
void PlatformEntity::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_Disable:
            if (m_ConstantSoundPlaying && m_ConstantSound) m_ConstantSound->Stop();
            m_ConstantSoundPlaying = false;
            break;
        case MSG_On: {
            if (m_pAnimProperty) m_pAnimProperty->Message(msg);
            ReleaseIterator();
            RunScript(m_pOnStartScript);
            return;
        }
        case MSG_Off: {
            if (m_pAnimProperty) m_pAnimProperty->Message(msg);
            const PlatformEntityTemplateReflect* t = GetTemplateReflect();
            if (pItor && (!m_pAnimProperty || pPath || (t && t->bUseLVE))) pItor->SwitchOff();
            RunScript(m_pOnStopScript);
            return;
        }
        case MSG_IsTypePlatform:
            if (!NotReallyAPlatform()) static_cast<MsgIsType*>(msg)->m_pEntity = this;
            break;
        case MSG_FindForceTarget:
            MessageHandler_FindForceTarget(static_cast<MsgFindForceTarget*>(msg));
            return;
        case MSG_PlatformMove:
            MessageHandler_PlatformMove(static_cast<MsgPlatformMove*>(msg));
            break;
        case MSG_PlatformRotate:
            MessageHandler_PlatformRotate(static_cast<MsgPlatformRotate*>(msg));
            break;
        case MSG_JumpPointAttach:
            // Jump points respect the not-a-platform setting, whereas MSG_Attach below always asks
            // for a listed rider.
            Attach(static_cast<MsgJumpPointAttach*>(msg)->pActor, NotReallyAPlatform());
            break;
        case MSG_JumpPointDetach:
            Detach(static_cast<MsgJumpPointDetach*>(msg)->pActor);
            break;
        case MSG_ForceApplied:
            MessageHandler_ForceApplied(static_cast<MsgForceApplied*>(msg));
            return;
        case MSG_Attach:
            Attach(static_cast<MsgEntity*>(msg)->pEntity, false);
            break;
        case MSG_Detach:
            Detach(static_cast<MsgEntity*>(msg)->pEntity);
            break;
        default:
            break;
    }
    TrapProp::Message(msg);
}

// A normal move only gives the iterator a goal, and later Updates travel there. An instant one
// sets the node and places the entity within this call.
void PlatformEntity::MessageHandler_PlatformMove(MsgPlatformMove* msg) {
    if (!pItor) return;
    if (!msg->bInstant) {
        pItor->GotoNode(msg->bMoveForward, msg->iTargetNodeId, msg->pTargetNodeName);
        return;
    }
    pItor->SetNode(msg->bMoveForward, msg->iTargetNodeId, msg->pTargetNodeName);
    QVVector3 d = QVVector3::zero;
    if (pPath) pPath->GetPositionAndDirection(pItor->fCurTime, m_vTargetPos, d);
    if (HasCollisionToDrive()) GetPhysicsActor()->SetPosition(m_vTargetPos);
    Matrix M = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    Rotate(d);
    M.SetRotationPYR(platformObject.UpdateTilt(QVVector3::zero));
    M.SetTranslation(m_vTargetPos);
    // m_lastFrameMatrix is not touched, so the next Update passes the whole jump to the riders as
    // one frame's movement.
    TeleportTransform(M);
}

// Sets one axis and leaves the others as they were. Rates are radians per second; a maximum of 2π
// or more lets the axis turn without end.
void PlatformEntity::MessageHandler_PlatformRotate(MsgPlatformRotate* msg) {
    switch (msg->eType) {
        case MPRT_Pitch:
            m_vPYRRate.x = msg->fRotateRate;
            m_vPYRMax.x = msg->fRotateMax;
            break;
        case MPRT_Yaw:
            m_vPYRRate.y = msg->fRotateRate;
            m_vPYRMax.y = msg->fRotateMax;
            break;
        case MPRT_Roll:
            m_vPYRRate.z = msg->fRotateRate;
            m_vPYRMax.z = msg->fRotateMax;
            break;
        default:
            break;
    }
}

// With a force ability, the platform's force type decides the reaction and nothing else happens.
// Without one, a player's push plays the push animation and gives the platform a fading speed
// boost.
void PlatformEntity::MessageHandler_ForceApplied(MsgForceApplied* msg) {
    Actor* a = msg->pSender && msg->pSender->IsActor() ? static_cast<Actor*>(msg->pSender) : nullptr;
    const bool player = a && a->pPlayerInfo;
    if (m_pAbility) {
        // Any sender can hold the platform, not just a player, and every message restarts the 0.15
        // seconds.
        if (m_forceType == PFT_ForcePause) {
            if (pItor) pItor->flags |= PIF_Held;
            fHoldTimer = kForceHold;
        } else if (m_forceType == PFT_ForceStart && player && m_pAbility->Press(a)) {
            // The reply flags are set only when the opener accepts the press.
            msg->bCanForcePush = msg->bSetForcePushState = true;
        }
        return;
    }
    if (!player) return;
    a->SetState(ACTORSTATE_ForceUsing, false, false);
    a->m_ForceSystem_bUsingFinished = true;
    if (QVAnim* push = GroundAnims(a).pForce_PushForward) GroundPlay(a, push, 1.0f, 0.1f);
    const PlatformEntityReflect* r = InstanceRecord();
    // Built on the base speed and not the current one, so repeated pushes restart the boost
    // instead of adding up.
    m_fSpeed = m_fBaseSpeed + (r ? r->fForcePushStartSpeed : 1200.0f);
    m_fImpulseAccel = r ? r->fForcePushDeceleration : 1000.0f;
    // A platform standing still is set moving by the push as well.
    if (pItor) pItor->SwitchOn();
}

// The weight is the distance, so the nearest candidate wins. fRange counts in hundreds of units: 5
// reaches 500. fArcAngle is compared with a dot product, so it acts as a cosine: with a unit vDir,
// 0.5 accepts up to 60 degrees off. At almost no distance the direction is zero, which avoids
// dividing by zero and makes the dot product 0.
void PlatformEntity::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    const QVVector3 dv = GetPos() - msg->vPos;
    const float dist = dv.Magnitude();
    const QVVector3 dir = dv.MagSquared() < 1e-6f ? QVVector3::zero : dv * (1.0f / dist);
    if (dist < 100.0f * fRange && dir.Dot(msg->vDir) > msg->fArcAngle && dist < msg->fBestWeight) {
        msg->pBestTarget = this;
        msg->fBestWeight = dist;
    }
}

// The base changes too, otherwise a later boost would fade back to the old speed. A boost under
// way ends at the next Update that moves time on, since the speed then drops below the base.
void PlatformEntity::SetSpeed(float speed) {
    if (PlatformEntityReflect* r = InstanceRecord()) r->fMoveSpeed = speed;
    m_fBaseSpeed = m_fSpeed = speed;
}

void PlatformEntity_SetSpeed(GameEntity* platform, float speed) {
    // The cast also gives null for a null pointer, so callers may pass one.
    if (auto* p = dynamic_cast<PlatformEntity*>(platform)) p->SetSpeed(speed);
}
