/*
 * Flies a grenade along a randomised path or straight, and steers it at a target once its lock
 * time has run out. StartLockOn wears m_lockTime down call by call, and that one value decides
 * both how far SetSpline misses and when IsHoming lets the movement code steer. A force push turns
 * the rocket round by reusing the same lock: it records the pusher, drops the path, and Update
 * then locks on to the owner. Disable clears target and pusher, so the next flight starts without
 * them.
 */
#include "game/Entities/AttachedItems/Rocket.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/GameUser/VibrationManager.h"
#include "gameplay/QVSound.h"
#include "platform/OS.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVFrustum.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

REFLECT_RECORD_REFLECTALL_BASE(RocketTemplateReflect, ROCKETTEMPLATEREFLECT_FIELDS, GrenadeTemplateReflect)

namespace {

constexpr float kReflectedLockTime = 1.0f;  // a sent-back rocket homes on its owner after this
constexpr float kReflectLift = 100.0f;
constexpr float kShortPathGrowth = 0.1f;     // how fast a long path's height grows with its length

Actor* AsActor(GameEntity* e) { return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr; }

// A unit vector of three draws in [-1, 1] (x, y, z in that order).
QVVector3 RandomDirection() {
    QVVector3 r;
    r.x = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    r.y = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    r.z = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
    r.Normalise();
    return r;
}

// The entity must not be null.
QVVector3 EntityPos(GameEntity* e) { return e->IsActor() ? static_cast<Actor*>(e)->GetPosition() : e->GetPos(); }

}  // namespace

// ---------------------------------------------------------------------------
// The type

bool RocketDescriptor::CreateReflect() {
    pReflect = QV_NEW RocketTemplateReflect;
    return pReflect != nullptr;
}

// Looks up the path's shape under the type's own name. Without a usable shape m_pLocalSpline stays
// null, and SetSpline then makes no path.
void RocketDescriptor::LoadDone() {
    GrenadeDescriptor::LoadDone();
    RocketTemplateReflect* t = static_cast<RocketTemplateReflect*>(pReflect);
    if (!t) return;
    t->projectileFlags |= PF_DirectFire;
    t->numSplineNodes = 0;
    m_splineLength = 0.0f;
    JumpSplineManager* splines = JumpSplineManager::Get();
    m_pLocalSpline = splines ? splines->GetSpline(pName) : nullptr;
    const PZSpline* shape = m_pLocalSpline ? m_pLocalSpline->pSpline : nullptr;
    if (!shape || shape->nodeIndex <= 0) {
        m_pLocalSpline = nullptr;
        return;
    }
    // Leaves room to spare: SetSpline adds the start, the shape's inner nodes and the aim point,
    // so a shape of 6 nodes gives at most 6 and reserves 8.
    t->numSplineNodes = shape->nodeIndex + 2;
    // The straight distance between the two ends, not the length along the curve, because
    // SetSpline compares it with the straight distance to the aim point.
    m_splineLength = (shape->list[0].pos - shape->list[shape->nodeIndex - 1].pos).Magnitude();
    fForceControlRange = t->forceControlRange;
}

// ---------------------------------------------------------------------------
// The rocket

bool Rocket::CreateReflect() {
    pReflect = QV_NEW RocketReflect;
    return pReflect != nullptr;
}

RocketTemplateReflect* Rocket::GetRocketTemplate() const {
    return static_cast<RocketTemplateReflect*>(Projectile::GetTemplateReflect());
}

float Rocket::LockOnTime() const {
    const RocketTemplateReflect* t = GetRocketTemplate();
    return t ? t->lockOnTime : 0.0f;
}

bool Rocket::IsHoming() const { return m_hTarget.IsValid() && m_lockTime <= 0.0f; }

void Rocket::LoadDone() {
    Grenade::LoadDone();
    m_hTarget = nullptr;
    m_lockTime = LockOnTime();
    m_rocketSound = nullptr;
    m_rocketSoundOn = false;
    const RocketTemplateReflect* t = GetRocketTemplate();
    if (t && t->pRocketSound)
        if (ResourceTracker* rt = GetResourceTracker()) rt->CreateSound(&m_rocketSound, t->pRocketSound);
}

// Refills the lock time, so enabling a rocket after StartLockOn throws away the lock gained so
// far.
void Rocket::Enable() {
    Grenade::Enable();
    m_lockTime = LockOnTime();
}

void Rocket::Disable() {
    Grenade::Disable();
    StopLockOn();
    // Without this a reused rocket could not be pushed again, since a set m_pReflector makes the
    // force handler return.
    m_pReflector = nullptr;
}

// Meant to be called once a frame while the lock is held, as each call takes off one frame's time:
// a lock-on time of 0.5 s needs 15 calls at 30 frames a second. An invalid target refills the
// time, but a change from one valid target to another keeps what was gained.
void Rocket::StartLockOn(const GameEntityHandle& target) {
    m_hTarget = target;
    if (!m_hTarget.IsValid()) {
        m_lockTime = LockOnTime();
        return;
    }
    m_lockTime = std::max(m_lockTime - gUpdateTimeDelta, 0.0f);
    MsgAttackIntent intent(this, false);
    m_hTarget.Message(&intent);
}

void Rocket::StopLockOn() {
    m_hTarget = nullptr;
    m_lockTime = LockOnTime();
}

void Rocket::SetSpline(const QVVector3& start, const QVVector3& target, float) {
    const RocketDescriptor* desc = static_cast<const RocketDescriptor*>(Desc());
    const RocketTemplateReflect* t = GetRocketTemplate();
    if (!desc || !t || !desc->m_pLocalSpline || desc->m_splineLength <= 0.0f) return;
    const PZSpline& shape = *desc->m_pLocalSpline->pSpline;

    const float range = WeaponRange();
    // The share of the weapon's range, so the aim error grows with distance; a range of 0 gives no
    // error.
    const float f = range != 0.0f ? (target - start).Magnitude() / range : 0.0f;
    const QVVector3 r = RandomDirection();
    // A lock-on time of 0 means always locked: no aim error.
    const float unlocked = t->lockOnTime > 0.0f ? m_lockTime / t->lockOnTime : 0.0f;
    // With noLockOffset 500, a target at half range and half the lock time left, the aim point
    // moves 500 * 0.5 * 0.5 = 125 units in a random direction.
    const QVVector3 aim = target + r * (t->noLockOffset * f * unlocked);

    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, aim - start);
    m.SetTranslation(start);
    const float s = (aim - start).Magnitude() / desc->m_splineLength;
    // A stretched path rises far more slowly than it lengthens: with a shape of 1000 units and an
    // aim point 3000 away, s is 3 but sUp is 1.2. Short paths shrink evenly.
    const float sUp = s > 1.0f ? 1.0f + kShortPathGrowth * (s - 1.0f) : s;

    EmptySpline();
    m_spline.AddNode(start);
    const bool mirror = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, 2) == 0;
    QVVector3 node = start, previous = start;
    // The shape's first and last nodes are left out, as start and aim take their places.
    for (int i = 1; i < shape.nodeIndex - 1; i++) {
        QVVector3 p = shape.list[i].pos;
        if (mirror) p.x = -p.x;
        const QVVector3 T = ApplyMatrix(p, &m);
        const float side = QVRand_Float(&gViewSeed, -s * t->pathOffset, s * t->pathOffset);
        const float up = QVRand_Float(&gViewSeed, 0.0f, sUp * t->pathOffset);
        // Adds the scaled step from the shape's previous node to the path's previous node, so the
        // random offsets build up along the path. One sideways draw serves both x and z, and the
        // upward draw is never negative.
        node += QVVector3(s * (T.x - previous.x) + side, sUp * (T.y - previous.y) + up, s * (T.z - previous.z));
        // On a path no longer than the shape, a node that has passed the aim point would make the
        // rocket double back; it is dropped and the aim point ends the path.
        if (s <= 1.0f && (aim - node).Dot(aim - start) < 0.0f) break;
        m_spline.AddNode(node);
        previous = T;
    }
    m_spline.AddNode(aim);
    m_spline.Smooth();
}

bool Rocket::Fire(const QVVector3& pos, const QVVector3& dir) {
    // A rocket that already has a path or is primed is not enabled again, which would refill its
    // lock time.
    if (m_spline.nodeIndex <= 0 && m_primed <= 0.0f) Enable();
    const bool ok = Grenade::Fire(pos, dir);
    if (ok) {
        const ProjectileDescriptor* desc = static_cast<const ProjectileDescriptor*>(Desc());
        if (desc && desc->pStartAnim && pAnimator && pAnimator->pAnimScr) {
            pAnimator->pCurrentSequencer = nullptr;
            pAnimator->pAnimScr->SetAnim(desc->pStartAnim, 1.0f, 0.0f, 0, -1);
        }
        // Started at the rocket, as the sound manager's PlaySound does.
        if (m_rocketSound) m_rocketSound->Play(&m_pos);
        Actor* owner = AsActor(m_pOwner);
        if (m_bSplineMode)
            OSReport("Rocket: %s %d fired by %s %d along a curved path\n", QVProp_TypeName(this), (int)uniqueID,
                     QVProp_TypeName(m_pOwner), m_pOwner ? (int)m_pOwner->uniqueID : 0);
        if (owner && owner->IsPlayerBrainActive() && owner->pPlayerInfo)
            if (VibrationManager* vibration = VibrationManager::Get())
                vibration->VibrationPlay(owner->pPlayerInfo->index, GIVE_Rumble, 2.0f, 1.0f);
    }
    QVMessage on{MSG_On, this};
    Message(&on);
    return ok;
}

void Rocket::Update() {
    // Runs before the base update, so a pushed rocket counts down toward its owner each frame.
    if (m_pReflector) StartLockOn(GameEntityHandle(m_pOwner));
    Grenade::Update();
}

void Rocket::UpdateMovement() {
    if (!IsHoming()) {
        Grenade::UpdateMovement();
        return;
    }
    // IsHoming has already checked the handle, so the entity can be used directly.
    GameEntity* target = m_hTarget.pEntity;
    const BoundingVolume* v = target->pModel ? QVModel_GetBoundingVolume(target->pModel, SOT_Mesh, -1) : nullptr;
    const QVVector3 aim = EntityPos(target) + QVVector3(0.0f, v ? v->v1.w : 0.0f, 0.0f);
    QVVector3 to = aim - m_pos;
    to.Normalise();
    const RocketTemplateReflect* t = GetRocketTemplate();
    const float dt = gUpdateTimeDelta;
    // Turns part of the way each frame: a turnRate of 7 at 60 frames a second closes about 0.12 of
    // the difference.
    QVVector3 d = m_dir + (to - m_dir) * ((t ? t->turnRate : 7.0f) * dt);
    d.Normalise();
    m_pos += d * (m_velocity * dt);
}

void Rocket::UpdateSplineMovement() {
    Grenade::UpdateSplineMovement();
    // Waits for the last stretch, where the closest node is the one before the aim point (index 4
    // of 6), so the curve is mostly flown before homing ends it.
    if (IsHoming() && m_time > 0.75f && m_spline.GetClosestNode(m_time) == m_spline.nodeIndex - 2) {
        m_bSplineMode = false;
        GameEntity* target = m_hTarget.pEntity;
        OSReport("Rocket: %s %d leaves its path to home on %s %d\n", QVProp_TypeName(this), (int)uniqueID,
                 QVProp_TypeName(target), target ? (int)target->uniqueID : 0);
    }
}

void Rocket::Message(QVMessage* msg) {
    if (msg->eType == MSG_FindForceTarget) MessageHandler_FindForceTarget(static_cast<MsgFindForceTarget*>(msg));
    else if (msg->eType == MSG_ForceApplied) MessageHandler_ForceApplied(static_cast<MsgForceApplied*>(msg));
    GameEntity::Message(msg);
}

void Rocket::MessageHandler_FindForceTarget(MsgFindForceTarget* msg) {
    // A rocket neither flying nor primed gives no answer to the search.
    if (!Entity_IsEnabledInWorkingChunk(this) || (m_life == 0.0f && m_primed == 0.0f)) return;
    const GameEntityTemplateReflect* t = Template();
    msg->Respond(this, t && (t->gameEntityFlags & GEFLAG_2DTargetTest));
}

void Rocket::MessageHandler_ForceApplied(MsgForceApplied* msg) {
    // Only the first push of a flight counts.
    if (!Entity_IsEnabledInWorkingChunk(this) || m_pReflector) return;
    // A rocket still primed in its weapon (the search offers those too) leaves
    // it: held there it would never fly, and its weapon never fire again.
    m_primed = 0.0f;
    m_bSplineMode = false;
    m_lockTime = kReflectedLockTime;
    const GrenadeTemplateReflect* t = GetGrenadeTemplate();
    const float gravity = t ? t->gravity : 980.0f;
    if (m_pOwner) {
        m_dir = EntityPos(m_pOwner) - m_pos;
        // Added before normalising, so it weighs more at short distance: an owner 1000 units away
        // on the level gives a climb of about 6 degrees. A boss owner adds 1960 at gravity 980,
        // which makes it about 64.
        m_dir.y += kReflectLift;
        if (Actor* owner = AsActor(m_pOwner))
            if (owner->IsBoss()) m_dir.y += 2.0f * gravity;
        m_dir.Normalise();
    }
    const float speed = WeaponSpeed();
    m_velocity = speed;
    // Gives the return flight the full range again: 5000 units at speed 2500 is 2 seconds.
    m_life = speed != 0.0f ? WeaponRange() / speed : 0.0f;
    m_pReflector = msg->pSender;
    OSReport("Rocket: %s %d sent back by %s %d at %s %d\n", QVProp_TypeName(this), uniqueID,
             QVProp_TypeName(m_pReflector), m_pReflector ? m_pReflector->uniqueID : 0, QVProp_TypeName(m_pOwner),
             m_pOwner ? m_pOwner->uniqueID : 0);
}

void Rocket::Explode(const QVVector3& pos, QVCollisionResult* res) {
    // Looked up before the blast, because Disable clears m_pReflector. The session must enclose
    // Grenade::Explode for its kills to count, and is opened only for pushers not under AI
    // control.
    Actor* pusher = AsActor(m_pReflector);
    PlayerProgressData* progress = nullptr;
    if (pusher && pusher->pPlayerInfo && !pusher->pPlayerInfo->IsAIControlled())
        progress = pusher->pPlayerInfo->GetPlayerProgressData();
    if (progress) progress->StartMultiKillSession(MULTIKILLFEAT_RocketReflect);
    Grenade::Explode(pos, res);
    if (progress) progress->EndMultiKillSession();
    if (m_rocketSound) m_rocketSound->Stop();
}
