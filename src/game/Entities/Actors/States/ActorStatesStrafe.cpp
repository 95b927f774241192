// The strafe states of an actor fighting with a gun on foot: standing and
// aiming, running any way while aiming, a short jet-pack hover while aiming,
// a dive roll and a stagger backwards after a hit. The aim itself is the
// strafe ability's (StrafeAbility.cpp), the jet-pack the hover ability's.
// While standing, running or hovering the head follows the actor's target
// (without warning it: nothing is attacked yet).
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Animation/QVAnimDataLookAt.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/Reticle.h"
#include "gameplay/TZMath.h"
#include "qv/render/QVAnimScript.h"

namespace {

constexpr float kPi = 3.14159265f;
// Turn rate of the body toward the aim, radians per second.
constexpr float kBodyTurnRate = 3.0f * kPi;
// The exits of standing, running and hovering pass this bit to UnlockTarget, undoing the lock that
// each of those states takes on entry with SetTargetLock.
constexpr int kRangedLockBit = 7;

bool Held(Actor* a, GameInputAction x) { return a->pBrain && a->pBrain->Held(x); }
bool PopPressed(Actor* a, GameInputAction x) { return a->pBrain && a->pBrain->PopPressed(x); }
bool IsPlayer(Actor* a) { return a->pBrain && a->pBrain->IsPlayerBrain(); }
// Without a brain the actor's own facing stands in, so code that compares aim with facing finds
// nothing to turn toward.
QVVector3 FaceDirection(Actor* a) { return a->pBrain ? a->pBrain->GetFaceDirection() : a->GetFacing(); }

QVVector3 Unit(QVVector3 v) {
    v.Normalize();
    return v;
}

// Plays the animation with the current blend cleared; nothing for a missing one.
void Play(Actor* a, QVAnim* anim, float blend) { GroundPlay(a, anim, 1.0f, blend); }

// A null animation never counts as playing, even when the actor has no current one, so callers can
// pass optional animations without testing them first.
bool Plays(const Actor* a, const QVAnim* anim) { return anim && GroundCurrentAnim(a) == anim; }
bool PlaysUnfinished(Actor* a, const QVAnim* anim) { return Plays(a, anim) && !GroundAnimFinished(a); }

// Returns a reference, so the empty fallback is static and outlives the call. Its entries are
// null, which is why callers test an entry or hand it to Plays or Play.
const StrafeIdleAnims& IdleSet(const Actor* a) {
    static const StrafeIdleAnims none{};
    const ActorDescriptor* d = a->Descriptor();
    return d && d->pStrafeIdleAnims ? *d->pStrafeIdleAnims : none;
}

const ActorTemplateReflect& TemplateOf(const Actor* a) {
    static const ActorTemplateReflect defaults;
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t ? *t : defaults;
}

float Dt() { return gUpdateTimeDelta; }

// Falling while off the floor, no vertical speed on it.
void GravityStep(Actor* a) {
    // Changes only the speed. The caller must move afterwards and derive the vertical displacement
    // from vVelocity.y, or the fall has no effect.
    if (a->pMovementObject && (a->pMovementObject->flags & MOVE_OnFloor)) a->vVelocity.y = 0.0f;
    else a->vVelocity.y -= gb.fGravity * Dt();
}

// Moves by the displacement and takes the speed from it.
void MoveBy(Actor* a, const QVVector3& move) {
    // The speed is derived back from the displacement, so a fall carries over to the next frame:
    // -2 with a step of 0.5 moves by -1, and -1 / 0.5 gives -2 again. A zero time step keeps the
    // old speed and avoids dividing by zero.
    if (a->pMovementObject) a->pMovementObject->Move(move);
    if (Dt() > 0.0f) a->vVelocity = move / Dt();
}

// Only the length of the root motion is used. The caller supplies the direction, so one animation
// can carry the actor any way.
float RootMotion(const Actor* a) {
    return a->pAnimator && a->pAnimator->pLVE ? a->pAnimator->pLVE->Magnitude() : 0.0f;
}

// The animation's root motion along d, keeping the vertical speed.
void RootMotionMove(Actor* a, const QVVector3& d) {
    // d should have unit length, since it scales the distance. Its vertical part is dropped: y
    // comes from vVelocity.y, so gravity must be applied before this call.
    QVVector3 move = d * RootMotion(a);
    move.y = a->vVelocity.y * Dt();
    MoveBy(a, move);
}

// A state the brain asked for, unless the actor reloads.
void RequestedStatePass(Actor* a) {
    // A request of -1 means none. This can change the state in the middle of an update, so it
    // either comes last, as in running, or the caller checks the state again, as standing does.
    if (a->pSM && a->pSM->iState != ACTORSTATE_Reload && a->requestedState > -1) a->SetState(a->requestedState);
}

// The yaw turns toward the direction at the body's turn rate.
void TurnBodyToward(Actor* a, const QVVector3& d) {
    // The step is limited by time: at 0.02 s the yaw may turn about 0.19 radians, roughly 11
    // degrees.
    a->fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(d));
    if (a->fYaw != a->fTargetYaw) a->fYaw = TZMath_TurnToAngle(a->fYaw, a->fTargetYaw, kBodyTurnRate, Dt());
}

// Used to start a new blend at the point the old one had reached, so the stride doesn't jump when
// the blends change.
float AnimPosition(const Actor* a) {
    return a->pAnimator && a->pAnimator->pAnimScr ? a->pAnimator->pAnimScr->currAnim.relPos : 0.0f;
}

float Clamp01(float w) { return std::clamp(w, 0.0f, 1.0f); }

}  // namespace

// Shared by standing and running. Returns 1 once it has set a new state, and the caller must then
// leave its update at once. The order matters: hover wins over crouch, and crouch over roll.
int Actor::CheckStrafeRunTransitions() {
    const float mag = GroundMoveMagnitude(this);
    const ActorTemplateReflect* own = GetTemplateReflect();
    // The player test comes first, so PopPressed isn't called for other actors. An actor without
    // its own template can't hover, as no default is used here.
    if (IsPlayer(this) && PopPressed(this, GIA_Hover) && own && (own->defaultAbilities2 & AA2_Hover) && pHoverAbility &&
        pHoverAbility->bJetPackIsEnabled) {
        SetState(ACTORSTATE_StrafeHover);
        return 1;
    }
    // The roll button has two meanings. Held at a magnitude of 0.05 it crouches; pressed at 0.5 it
    // rolls, if the actor has that ability. At exactly 0.1 both tests accept, and crouching wins
    // because it comes first.
    if ((Held(this, GIA_Crouch) && mag <= 0.1f) || (Held(this, GIA_DiveRoll) && mag <= 0.1f)) {
        SetState(ACTORSTATE_CrouchingFire);
        return 1;
    }
    if (PopPressed(this, GIA_DiveRoll) && HasAbility2(AA2_Roll) && mag >= 0.1f) {
        SetState(ACTORSTATE_StrafeRoll);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// StrafeIdle

void Actor::State_StrafeIdle_Enter() {
    StrafeAbility* s = pStrafeAbility;
    if (s) s->vStrafeTurnFacing = GetFacing();
    SetPrimaryWeapon(ItemType_AnyProjectile);
    SetTargetLock();
    if (QVAnim* idle = IdleSet(this).pIdle) Play(this, idle, 0.25f);
    // Both weights start at zero, so the arms begin at rest. The update raises the desired one
    // when the actor fires or is alerted.
    if (s) s->fDesiredWeight = s->fActualWeight = 0.0f;
}

void Actor::State_StrafeIdle_Exit() {
    if (pStrafeAbility) pStrafeAbility->fDesiredWeight = 0.0f;
    UnlockTarget(kRangedLockBit);
}

void Actor::State_StrafeIdle_Update() {
    StrafeAbility* s = pStrafeAbility;
    if (UpdateTargetActions(false, false, false) || CheckStrafeRunTransitions()) return;
    const float mag = GroundMoveMagnitude(this);
    // Running goes back to standing below this same 0.1, so no magnitude satisfies both tests and
    // the two states don't flip back and forth on a steady input.
    if (mag >= 0.1f) {
        SetState(ACTORSTATE_StrafeRun);
        return;
    }
    if (!s) return;
    const StrafeIdleAnims& set = IdleSet(this);
    const ActorAnims& an = GroundAnims(this);
    const bool landing = Plays(this, an.pStrafeHover_Land);
    const bool firing = Held(this, GIA_FirePrimary);
    // While the rest animation plays, weapons are neither reloaded nor updated. A trigger held
    // from rest first gets past the calm branch below, which starts the aim pose; weapons follow
    // in a later update.
    if (!Plays(this, set.pIdle)) {
        if (AttachedItem* item = GetActiveItem())
            if (item->IsEmpty()) item->Reload(false);
        UpdateWeapons(false, true, true, false);
    }
    RequestedStatePass(this);
    // The weapon update or the request may have changed the state. Going on would play standing
    // animations over those of the new state.
    if (!pSM || pSM->iState != ACTORSTATE_StrafeIdle) return;
    UpdateTargetLock();
    SetHeadLookAtTarget(false);
    // At rest and calm: the arms let go of the aim.
    if (!landing && mag < 0.1f && !firing && !(pBrain && pBrain->IsAlert())) {
        // Setting the actual weight along with the desired one drops the aim at once instead of
        // letting it fade.
        s->fActualWeight = s->fDesiredWeight = 0.0f;
        if (!Plays(this, set.pIdle)) Play(this, set.pIdle, 0.25f);
        return;
    }
    s->fDesiredWeight = 1.0f;
    GravityStep(this);
    if (landing && !GroundAnimFinished(this)) {
        RootMotionMove(this, s->vSmoothMoveDir);
        if (mag < 0.1f) return;
    } else {
        // Only the vertical part moves, so MoveBy also clears any horizontal speed left over from
        // running.
        MoveBy(this, QVVector3(0.0f, vVelocity.y * Dt(), 0.0f));
    }

    QVVector3 fd = FaceDirection(this);
    // With the reticle active, the aim is the level direction to the look-at point. It is written
    // straight into the smoothed direction, so the blend below follows it without lag.
    if (m_reticle && m_reticle->m_isEnabled && s->pLookAtControl[0]) {
        QVVector3 to = QVAnimLookAt_GetTargetPosition(s->pLookAtControl[0]) - GetPosition();
        to.y = 0.0f;
        fd = s->vSmoothFaceDir = Unit(to);
    }
    const QVVector3 facing = GetFacing();
    const QVVector3 r = StrafeRightAxis(this);
    const float theta = StrafeAngle(s->vSmoothFaceDir, facing, r);
    // Only the sign matters below: an aim to the right has a positive dot product with r, which
    // makes q negative and picks the front-right blend.
    const float q = std::clamp(-s->vSmoothFaceDir.Dot(r), -1.0f, 1.0f);

    const bool turningRight = Plays(this, set.pRightToForward);
    const bool turningLeft = Plays(this, set.pLeftToForward);
    // During a turn the aim is held to the side being turned to, and this same direction becomes
    // the new facing when the turn ends.
    if (turningRight) fd = r;
    if (turningLeft) fd = -r;
    // Read here because the loop further down calls PlayAnim on the turn again.
    const bool turnDone = (turningRight || turningLeft) && GroundAnimFinished(this);
    if (!turningRight && !turningLeft) {
        // The blends cover only a quarter turn to either side, so an aim at 90 degrees or more
        // needs a turn animation. An aim exactly behind has a zero dot product with r and takes
        // the left one.
        if (fd.Dot(facing) <= 0.0f) {
            QVAnim* turn = fd.Dot(r) > 0.0f ? set.pRightToForward : set.pLeftToForward;
            if (turn) Play(this, turn, 0.1f);
        } else if (pAnimator) {
            QVAnimSequencer* blend = q < 0.0f ? s->pStrafeAnimSequencer_IdleFrontRight : s->pStrafeAnimSequencer_IdleFrontLeft;
            // The weight is the share of a quarter turn: 45 degrees to the right gives theta pi/4
            // and weight 0.5, and 45 degrees to the left gives -pi/4 and also 0.5.
            const float w = q < 0.0f ? Clamp01(theta / (kPi / 2.0f)) : Clamp01(-theta / (kPi / 2.0f));
            if (blend) {
                pAnimator->SetBlend(blend, w);
                if (pAnimator->pCurrentSequencer != blend) {
                    // Must be read before PlayAnim, which replaces the current animation.
                    const float at = AnimPosition(this);
                    pAnimator->PlayAnim(blend, 0.1f, 1.0f, 1.0f, at);
                    pAnimator->Update(0.0f);
                    if (pAnimator->pAnimScr) pAnimator->pAnimScr->JumpToPos(at, -1);
                }
            }
        }
    }
    // A turn plays faster the further the aim is behind.
    for (QVAnim* turn : {set.pRightToForward, set.pLeftToForward})
        if (Plays(this, turn) && pAnimator)
            pAnimator->PlayAnim(turn, 0.0f, 1.0f + std::fabs(std::clamp(fd.Dot(facing), -1.0f, 0.0f)), 1.0f, 0.0f);
    StrafeAimWeapon(fd, nullptr, false);
    if (turnDone) {
        // The turn animation has already swung the pose around, so the forward pose starts without
        // blending, and yaw, brain and move direction take the new facing in the same frame.
        // Changing only some of them would show a jump or turn the body back.
        Play(this, set.pForward, 0.0f);
        if (pBrain) pBrain->SetAbsoluteDirection(fd);
        s->vSmoothMoveDir = fd;
        SetYaw(fd);
        UpdateTransform();
        if (pAnimator) pAnimator->Update(Dt());
    }
}

// ---------------------------------------------------------------------------
// StrafeRun

void Actor::State_StrafeRun_Enter() {
    StrafeAbility* s = pStrafeAbility;
    if (s) s->vStrafeTurnFacing = GetFacing();
    SetPrimaryWeapon(ItemType_AnyProjectile);
    // Only the desired weight is set. The actual one is left as it was, unlike on entry to
    // standing.
    if (s) s->fDesiredWeight = 1.0f;
    SetTargetLock();
}

void Actor::State_StrafeRun_Exit() {
    if (pStrafeAbility) pStrafeAbility->fDesiredWeight = 0.0f;
    UnlockTarget(kRangedLockBit);
}

void Actor::State_StrafeRun_Update() {
    StrafeAbility* s = pStrafeAbility;
    if (UpdateTargetActions(false, false, false) || !s) return;
    const ActorAnims& an = GroundAnims(this);
    const float mag = GroundMoveMagnitude(this);
    if (PlaysUnfinished(this, an.pStrafeHover_Land)) {
        RootMotionMove(this, s->vSmoothMoveDir);
        // With no movement input the landing plays out here. Without this return the test below
        // would switch to standing before it ended.
        if (mag < 0.1f) return;
    }
    if (CheckStrafeRunTransitions()) return;
    const bool slowing = pMovementObject && pMovementObject->fSlowDownTimer > 0.0f;
    if (mag < 0.1f) {
        SetState(ACTORSTATE_StrafeIdle);
        return;
    }
    // The ability is tested first, so PopPressed isn't called for an actor that can't sprint.
    if (HasAbility(AA_Sprint) && PopPressed(this, GIA_Sprint)) {
        SetState(ACTORSTATE_Sprint);
        return;
    }
    UpdateTargetLock();
    SetHeadLookAtTarget(false);
    float yawDiff = 0.0f;
    StrafeAimWeapon(FaceDirection(this), &yawDiff, false);
    // Normalised again because the root motion is multiplied by this vector, and any other length
    // would change the running speed.
    s->vSmoothMoveDir = Unit(TZMath_Slerp(s->vSmoothMoveDir, GroundMoveDirection(this), kBodyTurnRate * Dt()));
    const QVVector3 side = QVVector3(0.0f, 1.0f, 0.0f).Cross(s->vSmoothMoveDir);
    // The angle runs from the movement to the aim, not from the body. Running along +x while
    // aiming along +z is a quarter turn, which selects a sideways blend.
    const StrafeRunBlend b = StrafeRunSector(s, StrafeAngle(s->vSmoothFaceDir, s->vSmoothMoveDir, side));
    if (b.blend && pAnimator) {
        if (pAnimator->pCurrentSequencer != b.blend)
            pAnimator->PlayAnim(b.blend, 0.1f, slowing ? 0.7f : 1.0f, 1.0f, AnimPosition(this));
        pAnimator->SetBlend(b.blend, b.weight);
    }
    // While slowed, a root motion of 0.09 moves the actor by only 0.02.
    QVVector3 move = s->vSmoothMoveDir * (RootMotion(this) / (slowing ? 4.5f : 1.0f));
    GravityStep(this);
    move.y = vVelocity.y * Dt();
    MoveBy(this, move);
    // The body turns to the aim and not to the movement, which is what makes the run a strafe.
    TurnBodyToward(this, s->vSmoothFaceDir);
    UpdateWeapons(false, true, true, false);
    RequestedStatePass(this);
}

// ---------------------------------------------------------------------------
// StrafeHover

void Actor::State_StrafeHover_Enter() {
    HoverAbility* h = pHoverAbility;
    if (m_reticle) m_reticle->m_DeadZone = 2.0f;
    SetPrimaryWeapon(ItemType_AnyProjectile);
    if (!h) return;
    h->CreateAnimControls();
    Play(this, GroundAnims(this).pStrafeHover_LiftOff, 0.1f);
    h->vSmoothHoverVel = QVVector3::zero;
    h->vSmoothHoverDir = pStrafeAbility ? pStrafeAbility->vSmoothFaceDir : GroundMoveDirection(this);
    h->fHoverBlend = h->fHoverLiftSpeed = 0.0f;
    // Heights in the update are measured from this starting point, not from the ground currently
    // below the actor.
    h->fYBase = GetPosition().y;
    h->fHoverTime = TemplateOf(this).fHover_HumanHoverTime;
    if (pMovementObject) pMovementObject->Jump();
    SetTargetLock();
    if (pStrafeAbility) pStrafeAbility->fDesiredWeight = 1.0f;
}

void Actor::State_StrafeHover_Exit() {
    // A fixed value replaces the 2.0 set on entry; whatever the dead zone was before hovering
    // isn't remembered.
    if (m_reticle) m_reticle->m_DeadZone = 0.4f;
    UnlockTarget(kRangedLockBit);
    if (HoverAbility* h = pHoverAbility) {
        h->DestroyAnimControls();
        QVMessage off;
        off.eType = MSG_Off;
        off.pSender = nullptr;
        h->Message(&off);
        JetPackSoundOff();
        MsgSetJetpackThrust stop(0.0f);
        h->Message(&stop);
    }
    // Started on the way out because standing and running both look for this animation and carry
    // it on with its root motion.
    Play(this, GroundAnims(this).pStrafeHover_Land, 0.0f);
    if (pStrafeAbility) pStrafeAbility->fDesiredWeight = 0.0f;
}

void Actor::State_StrafeHover_Update() {
    HoverAbility* h = pHoverAbility;
    if (!h) return;
    const float dt = Dt();
    const ActorTemplateReflect& t = TemplateOf(this);
    const bool player = IsPlayer(this);
    const float mag = GroundMoveMagnitude(this);
    QVVector3 face = FaceDirection(this);
    const QVVector3 move = GroundMoveDirection(this);
    UpdateTargetLock();
    SetHeadLookAtTarget(false);
    QVVector3 smoothedFace = face;  // the hover ability's answer is not used here
    h->CalculateFacing(smoothedFace, move, mag);
    h->UpdateAnimControls();

    const float height = GetPosition().y - h->fYBase;
    float maxHeight = t.fHover_MaxHeight;
    const bool lifting = PlaysUnfinished(this, GroundAnims(this).pStrafeHover_LiftOff);
    // The floor doesn't count during lift-off. The actor may still touch it in the first frames,
    // and would otherwise land before leaving the ground.
    const bool landed = pMovementObject && (pMovementObject->flags & MOVE_OnFloor) && !lifting;
    // A player rises without holding the button. Others must hold it, except that below 100 a
    // climb already under way continues: released at 60 they keep rising, at 120 they start to
    // sink.
    bool rising = !landed && (player || Held(this, GIA_Hover) || (height < 100.0f && h->fHoverLiftSpeed > 0.00001f));
    // A player's hover time runs out; then it falls.
    if (player && h->fHoverTime <= 0.0f) rising = false;
    if (rising) {
        // A path point above the start raises the ceiling by the difference: with a maximum of
        // 200, a base of 10 and a point at 60 it becomes 250. A lower point leaves it unchanged.
        if (!player && pAIBrain && pAIBrain->HasPath())
            maxHeight = std::max(maxHeight, maxHeight + pAIBrain->GetMovePos().y - h->fYBase);
        // The value fades with height and serves as both acceleration and top speed. With a
        // ceiling of 200 and a template value of 400 it is 300 at height 50 and 100 at 150. At the
        // ceiling it is 0, which caps the climb and makes the actor hover.
        const float a = maxHeight > 0.0f ? Clamp01(1.0f - std::min(height, maxHeight) / maxHeight) * t.fHover_LiftAcceleration
                                         : 0.0f;
        const float thrust = pBrain ? pBrain->GetDesiredThrust() : 0.0f;
        h->fHoverLiftSpeed = std::min(h->fHoverLiftSpeed + dt * a * thrust, a);
    } else {
        // The fall rate is also the greatest fall speed, so from zero it takes one second to reach
        // it.
        h->fHoverLiftSpeed = std::max(h->fHoverLiftSpeed - dt * t.fHover_LiftFallRate, -t.fHover_LiftFallRate);
    }

    const bool jets = (!player || h->fHoverTime > 0.0f) && !landed;
    MsgSetJetpackThrust thrust(jets ? 1.0f : 0.0f);
    h->Message(&thrust);
    if (jets) JetPackSoundOn();
    else JetPackSoundOff();

    QVVector3 step = move * (mag * t.fHover_MaxSpeed * dt);
    if (!player && lifting && pBrain) step = step * pBrain->GetThrust();
    // Set after the scaling above, so input and thrust affect only the horizontal part.
    step.y = h->fHoverLiftSpeed * dt;
    if (pMovementObject) pMovementObject->Move(step);
    if (pPlayerInfo && dt > 0.0f)
        if (PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData())
            progress->AddIndivualStatistic(STAT_HOVER_DISTANCE, QVVector3(step.x, 0.0f, step.z).Magnitude() / dt);
    if (dt > 0.0f) vVelocity = step / dt;

    // Touching the floor stops the rise, but the lift speed may still be positive for a few
    // frames. Waiting until it reaches zero keeps the state from ending while the actor still
    // moves up.
    if (!rising && landed && h->fHoverLiftSpeed <= 0.0f) {
        SetState(pStrafeAbility ? ACTORSTATE_StrafeIdle : ACTORSTATE_Idle);
        return;
    }
    if (pStrafeAbility) {
        StrafeAimWeapon(face, nullptr, false);
        TurnBodyToward(this, pStrafeAbility->vSmoothFaceDir);
    } else {
        TurnBodyToward(this, face);
    }
    UpdateWeapons(false, false, true, false);
    // Grows from 0 to 1 over the first second of hovering.
    h->fHoverBlend = std::min(h->fHoverBlend + dt, 1.0f);
    h->UpdateRefPoints();
    // Only a player uses up hover time; for other actors it stays at its starting value.
    if (player) h->fHoverTime -= dt;
}

// ---------------------------------------------------------------------------
// StrafeRoll

void Actor::State_StrafeRoll_Enter() {
    ActorReportStep(this, "dives into a roll");
    Play(this, GroundAnims(this).pStrafe_DiveRoll, 0.1f);
    StrafeAbility* s = pStrafeAbility;
    if (!s) return;
    // A moving actor rolls where it is heading and its aim is turned that way too. Without
    // movement input it rolls along the aim.
    if (GroundMoveMagnitude(this) != 0.0f) s->vSmoothFaceDir = s->vSmoothMoveDir = GroundMoveDirection(this);
    else s->vSmoothMoveDir = s->vSmoothFaceDir;
    SetYaw(s->vSmoothMoveDir);
}

void Actor::State_StrafeRoll_Exit() {}

void Actor::State_StrafeRoll_Update() {
    GravityStep(this);
    // The update never changes the direction chosen on entry, so a roll can't be steered. Gravity
    // comes first because this move reads the vertical speed.
    RootMotionMove(this, pStrafeAbility ? pStrafeAbility->vSmoothMoveDir : GetFacing());
    if (GroundAnimFinished(this) && pSM) SetState(pSM->iLastState);
}

// ---------------------------------------------------------------------------
// FallBack

void Actor::State_FallBack_Enter() {
    SetPrimaryWeapon(ItemType_AnyProjectile);
    Play(this, GroundAnims(this).pFallBack, 0.1f);
}

void Actor::State_FallBack_Exit() {}

void Actor::State_FallBack_Update() {
    if (ChangeToFallStateIfInAir(0.2f)) return;
    // A waiting request is handled before the end of the animation. One for this same state must
    // be cleared, or this branch would be taken every frame and the finish test below never
    // reached.
    if (requestedState != -1) {
        if (requestedState != ACTORSTATE_FallBack) {
            SetState(requestedState);
            return;
        }
        requestedState = -1;  // a stagger asked for again goes on as it is
    } else if (GroundAnimFinished(this)) {
        SetState(ACTORSTATE_Idle);
        return;
    }
    // Sets only the yaw to aim for; this update doesn't turn the body itself.
    SetTargetYaw(FaceDirection(this));
    UpdateWeapons(false, false, true, false);
}
