// The robots whose ride is a game of its own: the rolling ball the rider
// steers into walls, the whirlwind spun by shaking the remote, the hovering
// robot that becomes a guided bomb, and the stomping earthquake machine.
#include <algorithm>
#include <cmath>
#include <limits>

#include "game/Animation/Animator.h"
#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorRiddenRobots.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/BastionMekkanAbility.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Abilities/EarthQuakeAbility.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Abilities/RangedAttackAbility.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/GameInput.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Messages/MsgListType.h"
#include "game/Properties/Property.h"
#include "game/Tools/LineList.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {

// Drives four robots whose rides have their own controls, each through an Enter, Update and Exit.
// Update reads the rider's input, turns it into movement, spin or slams, and ends the ride by
// making the rider fall or by destroying the robot. The states reuse the same actor fields, such
// as m_aTimer and m_fPressTimer, with a different meaning in each, so Enter must reset those its
// Update relies on. A rider's seat is released from its driver record, which therefore has to be
// read before the riders are removed. Level records come from the same upgrade lookup as for the
// shooting robots.
constexpr float kTween = 0.1f;
// The rolling robot hurts itself on a wall only above this speed.
constexpr float kTumbleRushWallSpeed = 1.5f;
// The homing bomb: the spin charge that launches it, its longest flight and
// the part of its update range (squared) beyond which it explodes.
constexpr float kHomingBombCharge = 3.0f, kHomingBombFlightTime = 10.0f, kHomingBombFarFraction = 0.8f;
// Each press holds the spin charge this long.
constexpr float kHomingBombPressHold = 0.25f;
// The earthquake machine's animation events: the timed-slam window, the
// super-quake window and the foot landing.
constexpr int kEventQuakeTimed = 28, kEventQuakeSuper = 29, kEventQuakeLand = 30;
// It pivots about a point this far in front of it.
constexpr float kQuakePivotDistance = -150.0f;

// Stops at the first action that is pressed; an actor without a brain has pressed nothing.
bool PressedAny(Actor* a, std::initializer_list<GameInputAction> actions) {
    if (!a->pBrain) return false;
    for (GameInputAction g : actions)
        if (a->pBrain->Pressed(g)) return true;
    return false;
}
// A shake of the remote for a player's brain, a melee press for another.
bool ShakeOrMelee(Actor* a) {
    if (a->pBrain && a->pBrain->IsPlayerBrain())
        return PressedAny(a, {GIA_WiiMoteSwingLeft, GIA_WiiMoteSwingRight, GIA_WiiMoteSwingUp, GIA_WiiMoteSwingDown});
    return PressedAny(a, {GIA_Melee});
}
// The input of a player's brain, or melee for another brain.
bool PlayerOrMelee(Actor* a, GameInputAction player, bool (IBrain::*ask)(GameInputAction)) {
    if (!a->pBrain) return false;
    // Passing the brain's method as a pointer lets one mapping from swing to melee serve Pressed,
    // PeekPressed and PopPressed alike.
    return (a->pBrain->*ask)(a->pBrain->IsPlayerBrain() ? player : GIA_Melee);
}

float MoveMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }
QVVector3 MoveDirection(Actor* a) { return a->pBrain ? a->pBrain->GetMoveDirection() : QVVector3(0.0f, 0.0f, 0.0f); }

// One of the driver's stick axes (17 x, 16 y) on its player brain's device; 0 without one.
float Stick(Actor* driver, int channel) {
    const GameInput* input = driver && driver->pPlayerBrain ? driver->pPlayerBrain->pInput : nullptr;
    return input ? QVInput_GetState(channel, input->device, nullptr, nullptr) : 0.0f;
}

// The driver record's rider, when the record exists and its handle resolves to an actor.
Actor* DriverActor(Actor* mount) {
    ActorRiderData* d = RiddenDriverRecord(mount);
    return d && d->hRider.IsValid() && d->hRider.pEntity->IsActor() ? static_cast<Actor*>(d->hRider.pEntity) : nullptr;
}

// The rider leaves: it falls off, its point is freed, the riders go and its link is cleared.
void DropRider(Actor* mount, Actor* rider) {
    ActorRiderData* d = RiddenDriverRecord(mount);
    // The record is used before the riders are removed. The rider's own state is not changed here:
    // the callers put it into a fall or a jump first.
    if (d) mount->ReleaseJumpTarget(mount, d->iAttachRefPoint, false);
    MountableAbility_RemoveRiders(mount);
    rider->m_mount.hActor = nullptr;
    // The robot's weapon is told to ignore the rider, who is still right beside it when it leaves.
    if (AttachedItem* item = mount->GetActiveItem()) item->SetIgnoreProp(rider);
}

// A damage message from the robot's last attacker (itself without one).
GameEntity* LastAttacker(Actor* a, GameEntity* fallback) {
    return a->m_hLastActorToDamageThisActor.IsValid() ? a->m_hLastActorToDamageThisActor.pActor : fallback;
}

// Both sides are switched together; a model without these properties is left as it is.
void ChargeEffects(Actor* a, bool on) {
    RiddenSwitchProperty(a, "ChargeEffectR", on);
    RiddenSwitchProperty(a, "ChargeEffectL", on);
}

}  // namespace

// The ridden rolling robot.

bool RollingRobotWallHit(Actor* robot, float speed) {
    // A hit needs a movement object, contact with a wall and a speed above the limit; at exactly
    // 1.5 nothing happens.
    if (!robot->pMovementObject || !(robot->pMovementObject->flags & MOVE_AgainstWall) || speed <= kTumbleRushWallSpeed)
        return false;
    // The damage grows with the speed: hitting the wall at 2 costs 20 health.
    robot->AlterHealth(-10.0f * speed, 4);
    GroundPlay(robot, GroundAnims(robot).pSprintCollide, 1.0f, kTween);
    robot->m_iMoveTypeOverride = 2;
    // The stored acceleration is cleared so that the robot does not roll on with the speed it had
    // before the wall.
    if (robot->pBastionMekkanAbility) robot->pBastionMekkanAbility->currentAccel = 0.0f;
    if (Actor* driver = robot->GetMountDriver()) driver->SetState(ACTORSTATE_FallFromActorLand);
    return true;
}

// Clears what an earlier ride left in the ability, above all the list of actors already damaged,
// and takes the first rolling direction from the brain.
void Actor::State_RQTumbleRush_Enter() {
    GroundPlay(this, GroundAnims(this).pRQ_Start, 1.0f, kTween);
    if (BastionMekkanAbility* b = pBastionMekkanAbility) {
        b->m_damageFilter.m_damagedList.DestroyAll();
        b->normal = b->currentDir = QVVector3(0.0f, 0.0f, 0.0f);
        b->currentAccel = b->rotVel = 0.0f;
        b->previousRider = nullptr;
        b->bSuperCharge = b->bDismount = b->bRelease = false;
        b->iShakeCount = 0;
        b->collisionDamage = 10.0f;
        b->currentDir = MoveDirection(this);
        b->pOwner = this;
    }
    // This resolve type holds only for the ride; Exit sets it back to 1.
    if (pMovementObject) pMovementObject->resolveType = 2;
    RiddenWeaponLookAt(this, false);
}

// Moves the robot in three steps: the ability works out the direction, the movement object carries
// the robot along its present yaw, and the yaw then follows the ability's direction. The wall test
// comes after the move.
void Actor::State_RQTumbleRush_Update() {
    BastionMekkanAbility* b = pBastionMekkanAbility;
    const ActorAnims& an = GroundAnims(this);
    // The robot does not roll before its start animation is over, though the ability is updated
    // already.
    const bool starting = an.pRQ_Start && GroundCurrentAnim(this) == an.pRQ_Start && !GroundAnimFinished(this);
    if (b) b->Update();
    if (b && !starting) {
        float speed = 0.0f;
        QVVector3 dir = GetFacing();
        bool sprint = false;
        ActorRiderData* d = RiddenDriverRecord(this);
        // Without a rider the speed is 0 and the direction is the robot's facing, so there is no
        // input left to steer it.
        if (d) {
            speed = MoveMagnitude(this);
            dir = MoveDirection(this);
            Actor* driver = DriverActor(this);
            if (driver && driver->pSprintAbility) sprint = !driver->pSprintAbility->ShouldSlowDown();
        } else {
            b->rotVel = 0.0f;
        }
        const ActorTemplateReflect* t = GetTemplateReflect();
        b->UpdateMovement(speed, dir, t ? t->fTurnSpeed : 0.0f, sprint);
        GroundPlay(this, an.pRQ_RunRoll, speed, 0.0f);
        const float walkSpeed = t && t->iTumbleCount > 0 ? t->pTumble[0].walkSpeed : 200.0f;
        if (pMovementObject) {
            if (pMovementObject->flags & MOVE_OnFloor) {
                // Speed is a multiple of the walking speed: 1.5 with a walkSpeed of 200 covers 10
                // units in a thirtieth of a second.
                const float distance = speed * walkSpeed * gUpdateTimeDelta;
                vVelocity.y = 0.0f;
                const QVVector3 v = TZMath_GetDirection(fYaw) * distance;
                pMovementObject->Move(v, false);
                // The velocity is worked out from the step just made, so that a robot rolling off
                // an edge keeps its speed in the air. An update of zero length would divide by
                // zero and leaves it alone.
                if (gUpdateTimeDelta > 0.0f) vVelocity = v / gUpdateTimeDelta;
            } else {
                // Off the floor the robot falls with an acceleration of 1480 and slowly loses
                // sideways speed: in an update of 0.02 seconds it gains 29.6 downward, and a
                // sideways speed of 100 drops by 2.
                vVelocity.y -= 1480.0f * gUpdateTimeDelta;
                vVelocity.x -= vVelocity.x * gUpdateTimeDelta;
                vVelocity.z -= vVelocity.z * gUpdateTimeDelta;
                pMovementObject->Move(vVelocity * gUpdateTimeDelta, false);
            }
            if (TestStateFlags(ASF_LineAttach)) CheckLineAttachTransition(100.0f);
        }
        // The yaw is set after the move, so a new direction is first travelled in the next update.
        fYaw = fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(b->currentDir));
        RollingRobotWallHit(this, speed);
    }
    // Tested last, so the robot goes on to its charge in the same update in which it finds itself
    // without a rider.
    if (!RiddenDriverRecord(this)) SetState(ACTORSTATE_Charge);
}

void Actor::State_RQTumbleRush_Exit() {
    if (pMovementObject) pMovementObject->resolveType = 1;
    RiddenWeaponLookAt(this, true);
}

// The whirlwind.

namespace {

// Null stands for no whirlwind record or no levels; the caller then skips the spin speed and the
// time limit.
const WhirlWindData* WhirlLevel(Actor* robot, Actor* driver) {
    const ActorTemplateReflect* t = robot->GetTemplateReflect();
    if (!t || t->iWhirlWindCount <= 0) return nullptr;
    const int level = RobotToyLevel(driver, kToyWhirlWind, t->pWhirlWind[0].whirlCount);
    return level < 0 ? nullptr : &t->pWhirlWind[0].pLevel[level];
}

}  // namespace

void Actor::State_WhirlWind_Enter() {
    Actor* driver = GetMountDriver();
    // Only a player's upgrade level sets the turn speed. Exit clears the override.
    if (driver && driver->pPlayerInfo)
        if (const WhirlWindData* L = WhirlLevel(this, driver)) fTurnSpeedOverride = L->rotSpeed;
    SetWeaponDamageEnable((ItemLocation)0, true, 1.0f, 0, 0, nullptr);
    if (AttachedItem* item = GetActiveItem()) {
        // The spinning weapon would otherwise strike the driver sitting in its reach.
        item->SetIgnoreProp(GetDriver());
        item->SetFilterTime(0.25f);
    }
    m_fPressTimer = 0.0f;
    m_aTimer = 0.0f;
    m_iRotateTypeOverride = 0;
    ActivateShield(false);
    m_bVardanCombat_ShieldActive = false;
    RiddenWeaponLookAt(this, false);
}

// With a player aboard, the spin speed follows the shaking and the level's time ends the ride.
// Without one, the robot runs down and then destroys itself.
void Actor::State_WhirlWind_Update() {
    m_aTimer += gUpdateTimeDelta;
    Actor* driver = GetMountDriver();
    if (!driver || !driver->pPlayerInfo) {
        m_aTimer += gUpdateTimeDelta;
        if (m_iMoveTypeOverride == 0 && m_iRotateTypeOverride == 0) fYaw += 0.4f * m_aTimer;
        if (m_aTimer > 2.0f) {
            // The robot itself stands in when it has no last attacker, so the damage always has a
            // source. Team rules are ignored, because that source may be on the robot's own side.
            MsgDamage dmg(DamageType_Mount, LastAttacker(this, this), nullptr, nullptr);
            dmg.SetDamageAmount(10000.0f);
            dmg.responseType = DR_IgnoreTeams;
            Message(&dmg);
        }
        return;
    }
    const ActorTemplateReflect* t = GetTemplateReflect();
    QVAnim* attack = t && t->iWhirlWindCount > 0 ? t->pWhirlWind[0].pAnim_Attack : nullptr;
    // The attack takes over once the opening animation has finished. Setting m_aTimer to 0 here
    // makes the level's time count from the start of the attack.
    if (GroundAnimFinished(this) && GroundCurrentAnim(this) != attack && attack) {
        GroundPlay(this, attack, 1.0f, kTween);
        SyncDriverAnims(ADF_PravikRide, kTween, 0.0f);
        m_iRotateTypeOverride = -1;
        m_aTimer = 0.0f;
    }
    const WhirlWindData* L = WhirlLevel(this, driver);
    m_fPressTimer += gUpdateTimeDelta;
    const bool pressed = ShakeOrMelee(this);
    // The spin is judged again at each press, or after twice the spam rate without one;
    // m_fPressTimer then starts over, so it holds the time since the last judgement.
    if (L && (pressed || m_fPressTimer >= 2.0f * L->spamRate)) {
        if (pAnimator) pAnimator->SetSpeedMultiplier(WhirlWindAnimSpeed(*L, m_fPressTimer, pressed));
        m_fPressTimer = 0.0f;
    }
    if (L && m_aTimer > L->time) {
        m_iMoveTypeOverride = m_iRotateTypeOverride = 0;
        m_aTimer = 0.0f;
        // The rider is put into its fall before DropRider clears its link to the robot.
        if (Actor* d = DriverActor(this)) {
            d->SetState(ACTORSTATE_FallFromActorLand);
            DropRider(this, d);
            // The rider is noted as the last attacker, so the blow by which the riderless robot
            // later destroys itself is counted as this rider's.
            m_hLastActorToDamageThisActor = d;
        }
    }
}

// Switches the weapon's damage off again and lifts the exception made for the driver.
void Actor::State_WhirlWind_Exit() {
    SetWeaponDamageEnable((ItemLocation)0, false, 1.0f, 0, 0, nullptr);
    if (AttachedItem* item = GetActiveItem()) {
        item->SetIgnoreProp(nullptr);
        item->SetFilterTime(0.0f);
    }
    fTurnSpeedOverride = 0.0f;
    RiddenWeaponLookAt(this, true);
}

// The homing bomb. Its timers: m_aTimer the spin charge while carried and the
// flight time while flying, m_fPressTimer the hold of the last press,
// m_fStunTime the blade angle; m_bSuperQuake is set while flying.

namespace {

// Null for an actor without a homing bomb record; each user falls back to a default or does
// nothing.
const HomingBomb* BombData(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->iHomingCount > 0 ? &t->pHomingBomb[0] : nullptr;
}

// Turns the blade's bone by a matrix applied after the animation. An angle of 0 selects AMP_None,
// which is how Exit gives the bone back to the animation.
void SetBlade(Actor* a, float yaw) {
    const HomingBomb* h = BombData(a);
    Animation* anim = a->pModel ? QVModel_GetAnimation(a->pModel) : nullptr;
    if (!h || !anim || h->boneIndex < 0) return;
    Matrix m = Matrix::identity;
    m.RotateYaw(&Matrix::identity, yaw);
    m.SetTranslationNone();
    anim->SetCustomMatrix(h->boneIndex, &m, yaw == 0.0f ? AMP_None : AMP_PostMultiply, true);
}

// Sends the blast to everything in the radius and then kills the robot itself. The driver comes
// from pTempDriver, since the rider has already left during the flight.
void Explode(Actor* a) {
    const HomingBomb* h = BombData(a);
    const int level = h ? RobotToyLevel(a->pTempDriver, kToyHomingBomb, h->numLevels) : -1;
    const float damage = level >= 0 ? h->pLevel[level].fExplosionDamage : 0.0f;
    const float radius = level >= 0 ? h->pLevel[level].explosionRadius : 0.0f;
    // The flags belong to the static table of states, not to this actor. The reference keeps
    // pointing to the state the robot was in at the start, so the same entry gets its flag back
    // even if the blow changes the state.
    unsigned long long& flags = Actor::actorStates[a->pSM->iState].stateData.iFlags;
    flags &= ~ASF_IgnoreDamage;
    MsgDamage blast(DamageType_Explosion, a->pTempDriver, nullptr, nullptr);
    blast.SetDamageAmount(damage);
    blast.bDATDamage = true;
    blast.iAttackFlags |= 0x8000;
    const QVVector3 p = a->GetPosition();
    if (World* w = World::Get()) w->BroadcastMessage(&blast, QVVector4(p.x, p.y, p.z, radius), MLT_Explosion, nullptr);
    // The blast may already have killed the robot, so the second blow is sent only if it has not.
    if (a->pSM->iState != ACTORSTATE_Death && a->pSM->iState != ACTORSTATE_Dead) {
        MsgDamage self(DamageType_Explosion, a->pTempDriver, nullptr, nullptr);
        // Adding the robot's health makes the blow larger than what is left: a blast of 200 at 80
        // health gives 280.
        self.SetDamageAmount(damage + a->GetHealth());
        self.bDATDamage = true;
        self.iAttackFlags |= 0x8000;
        a->Message(&self);
    }
    flags |= ASF_IgnoreDamage;
}

// Turns the carried robot into a flying one. Setting m_bSuperQuake switches Update to the flight
// branch, and clearing m_fPressTimer matters because in flight a value above 0 means explode.
void Launch(Actor* a) {
    // Outside a boss fight the bomb flies along this direction for the whole flight.
    a->m_vStartFacing = a->GetFacing();
    a->m_aTimer = 0.0f;
    a->m_bSuperQuake = true;
    a->m_fPressTimer = 0.0f;
    a->m_iMoveTypeOverride = 0;
    a->m_AttackSystem_fCollisionRadiusMultiplier = 2.0f;
    a->SetWeaponDamageEnable((ItemLocation)4, true, 1.0f, 0, 0, nullptr);
    Actor* d = DriverActor(a);
    // This has to come before DropRider, while GetDriver can still name the rider to be ignored.
    if (AttachedItem* item = a->GetActiveItem()) {
        item->SetIgnoreProp(a->GetDriver());
        item->SetFilterTime(0.25f);
    }
    const HomingBomb* h = BombData(a);
    if (h) GroundPlay(a, h->pAttack, 1.0f, kTween);
    if (d) {
        bool railed = false;
        // In a boss fight the rider jumps to a rail if one is found, and falls only when there is
        // none.
        if (gb.bBossFight && d->pTargetting) {
            LineFindResult rail;
            if (d->pTargetting->FindRailTarget(d, rail, d->GetStateFlags(), false)) {
                if (d->pBrain) {
                    // Presses left from charging the bomb are removed, so that they do not set off
                    // a jump or an attack on the rail.
                    d->pBrain->PopPressed(GIA_Jump);
                    d->pBrain->PopPressed(GIA_Melee);
                }
                d->AttackSystem_SetActive(false);
                d->SetStateJumpToRail(rail.vPoint);
                railed = true;
            }
        }
        if (!railed) d->SetState(ACTORSTATE_FallFromActorLand);
        // Called after the rider has its new state, as the rider is no longer linked to the robot
        // afterwards.
        DropRider(a, d);
    }
    if (a->pMovementObject) a->pMovementObject->flags |= MOVE_EdgeTestOff;
}

}  // namespace

void Actor::State_HomingBomb_Enter() {
    SyncDriverAnims(ADF_SabotageIdle, kTween, 0.0f);
    if (const HomingBomb* h = BombData(this)) GroundPlay(this, h->pAttackIdle, 1.0f, kTween);
    m_aTimer = 0.0f;
    m_bSuperQuake = false;
    m_fStunTime = 0.0f;
    m_fPressTimer = 0.0f;
    fTurnSpeedOverride = 1.5f;
    moveButtonCounter = 0;
    // The driver is kept separately because the flight and the blast still need it after the seat
    // is empty.
    pTempDriver = GetMountDriver();
    EnableSabotageMekkanTrails(true);
    // The robot's own AI must not steer it during the ride; Exit enables it again.
    if (pAIBrain) pAIBrain->Disable();
    if (pCloakingAbility) {
        pCloakingAbility->m_bLockDecloaked = true;
        pCloakingAbility->DeActivate();
    }
    if (m_SabotageMekkanSpinSound) {
        QVVector3 at = GetPosition();
        m_SabotageMekkanSpinSound->Play(&at);
        // The sound starts silent and gains volume in Update as the blade speeds up.
        m_SabotageMekkanSpinSound->SetVolume(0.0f);
        fCurrentSpinMagnitude = fOldYaw = 0.0f;
    }
}

// While carried, presses build up the charge that launches the bomb. In flight it moves by itself
// until it explodes or gives up on its target. Blade and sound follow in both phases.
void Actor::State_HomingBomb_Update() {
    const HomingBomb* h = BombData(this);
    // Taken once at the start, so a launch during this update still finishes it on the carried
    // path; the flight begins with the next one.
    const bool flying = m_bSuperQuake;
    // Steering.
    QVVector3 s(0.0f, 0.0f, 0.0f);
    if (!flying) s = QVVector3(Stick(pTempDriver, 17), 0.0f, Stick(pTempDriver, 16));
    // A stick pushed less than about 0.32 (0.1 squared) counts as released, and the robot's facing
    // is used. This also avoids normalising a zero vector.
    if (s.MagSquared() < 0.1f) s = GetFacing();
    s.Normalise();
    if (!flying)
        if (CameraManager* cm = CameraManager::Get())
            if (Camera* cam = cm->GetActiveCamera()) {
                Matrix m = cam->GetCameraMatrixTarget().matrix;
                s = ApplyRotMatrix(s, &m);
            }
    // The target counts only in a boss fight.
    GameEntity* target = nullptr;
    if (h) {
        MsgFindAttackTarget find{};
        find.eType = MSG_FindAttackTarget;
        find.pSender = pTempDriver;
        find.vPos = GetPosition();
        find.vDir = s;
        find.fArcAngle = GetDriver() ? 0.0f : -1.0f;
        find.fMaxDist = h->maxAttackDist;
        find.fMinDist = 0.0f;
        find.bForceTarget = false;
        find.fBestWeight = 10000000.0f;
        const QVVector3 p = GetPosition();
        if (World* w = World::Get())
            w->BroadcastMessage(&find, QVVector4(p.x, p.y, p.z, 100.0f + h->maxAttackDist), MLT_Actors, nullptr);
        if (gb.bBossFight) target = find.pBestTarget;
    }
    float height = 0.0f;
    // The climb depends on how far the target is above the robot, less 100: a chest 250 higher
    // gives an upward speed of 150, one 100 higher gives none.
    if (target) {
        const QVVector3 at = target->IsActor() ? static_cast<Actor*>(target)->GetChestPos() : target->GetPos();
        const QVVector3 d = at - GetPosition();
        height = d.y - 100.0f;
        fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(QVVector3(d.x, 0.0f, d.z)));
    } else {
        fTargetYaw = MoveMagnitude(this) > 0.0f ? TZMath_GetYaw(MoveDirection(this)) : TZMath_GetYaw(s);
    }
    if (flying) {
        const float speed = h ? h->attackSpeed : 0.0f;
        // In a boss fight the bomb follows its facing and can turn toward the target; otherwise it
        // keeps to the line it was launched on.
        vVelocity = (gb.bBossFight ? GetFacing() : m_vStartFacing) * speed;
        vVelocity.y += height;
        if (pMovementObject) pMovementObject->Move(vVelocity * gUpdateTimeDelta, false);
        m_aTimer += gUpdateTimeDelta;
        const float range = pDescriptor ? pDescriptor->maxUpdateDist : 0.0f;
        // The fraction applies to the squared range: with a range of 5000, the bomb explodes
        // beyond about 4470 units and not 4000. The press timer serves as the signal for the test
        // below.
        if (distSquared > kHomingBombFarFraction * range * range) m_fPressTimer = 1.0f;
        if (m_fPressTimer > 0.0f || m_aTimer > kHomingBombFlightTime) {
            Explode(this);
        } else if (target && m_aTimer > 1.8f && !(target->IsActor() && static_cast<Actor*>(target)->IsBoss())) {
            SetState_IdleWalkRunJumpAttackFall();
            return;
        }
    } else {
        const bool player = pBrain && pBrain->IsPlayerBrain();
        // A player has to keep shaking, while another brain holds melee. The launch waits for an
        // update without a press once the charge is full.
        if (player ? ShakeOrMelee(this) : pBrain && pBrain->Held(GIA_Melee)) m_fPressTimer = kHomingBombPressHold;
        else if (m_aTimer >= kHomingBombCharge) Launch(this);
    }
    // Tested afresh, because Launch may have set the flag above, and its m_aTimer now counts
    // flight time and must not be drained as charge.
    if (!m_bSuperQuake) {
        m_fPressTimer -= gUpdateTimeDelta;
        // The charge rises while a press is held over and falls at the same rate otherwise.
        // Pressing each 0.2 seconds fills it steadily; pressing each 0.5 seconds gains and loses
        // about a quarter of a second, which leads nowhere.
        m_aTimer += m_fPressTimer > 0.0f ? gUpdateTimeDelta : -gUpdateTimeDelta;
        m_aTimer = std::clamp(m_aTimer, 0.0f, kHomingBombCharge);
        // A robot that loses its rider before the launch is destroyed with the largest possible
        // damage, counted for its last attacker if there is one.
        if (!RiddenDriverRecord(this)) {
            MsgDamage dmg(0, LastAttacker(this, nullptr), nullptr, nullptr);
            dmg.SetDamageAmount(std::numeric_limits<float>::max());
            dmg.bAlwaysTakeDamage = true;
            Message(&dmg);
        }
    }
    if (m_aTimer > 0.0f || m_bSuperQuake) {
        const float speed = h ? h->fBladeSpeed : -15.0f;
        // The blade's step is the charge divided by its speed value: at 15, a charge of 1.5 adds
        // 0.1 and the flight, which counts as 3, adds 0.2. A speed of 0 is skipped to avoid the
        // division.
        if (speed != 0.0f) m_fStunTime += (m_bSuperQuake ? 3.0f : m_aTimer) / speed;
        SetBlade(this, m_fStunTime);
    }
    if (m_SabotageMekkanSpinSound) {
        const float rate = gUpdateTimeDelta > 0.0f ? (m_fStunTime - fOldYaw) / gUpdateTimeDelta : 0.0f;
        fOldYaw = m_fStunTime;
        const float a = std::clamp(0.5f * rate, 0.0f, 1.0f);
        const float b = std::clamp(gUpdateTimeDelta / 0.5f, 0.0f, 1.0f);
        // The sound moves only part of the way to the blade's speed on each update: with 0.05
        // seconds a tenth of the difference, and from half a second on all of it.
        fCurrentSpinMagnitude += b * (a - fCurrentSpinMagnitude);
        // The smoothed value lies between 0 and 1, so the pitch runs from 0.5 to 2, while the
        // volume never drops below 0.1.
        m_SabotageMekkanSpinSound->SetPitch(1.5f * fCurrentSpinMagnitude + 0.5f);
        m_SabotageMekkanSpinSound->SetVolume(std::clamp(fCurrentSpinMagnitude, 0.1f, 1.0f));
    }
}

// Stops what the ride or the flight had switched on. It runs for both, so it must also cope with a
// robot that was never launched.
void Actor::State_HomingBomb_Exit() {
    if (m_SabotageMekkanSpinSound) m_SabotageMekkanSpinSound->Stop();
    if (pAIBrain) pAIBrain->Enable();
    EnableSabotageMekkanTrails(false);
    m_AttackSystem_fCollisionRadiusMultiplier = 0.0f;
    SetWeaponDamageEnable((ItemLocation)4, false, 1.0f, 0, 0, nullptr);
    if (AttachedItem* item = GetActiveItem()) {
        item->SetIgnoreProp(GetDriver());
        item->SetFilterTime(0.25f);
    }
    m_fStunTime = 0.0f;
    SetBlade(this, 0.0f);
    if (pMovementObject) pMovementObject->flags &= ~MOVE_EdgeTestOff;
    // A destroyed robot stops blocking others; one that merely left the state keeps its collision.
    if (m_health <= 0.0f && pCollisionData) pCollisionData->Disable();
}

// The earthquake machine.

namespace {

const EarthQuakeMachine* QuakeData(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->iEarthQuakeToyCount > 0 ? &t->pEarthQuakeToy[0] : nullptr;
}

// The small turns count as idle, so the machine can still be steered, or begin a charge, while it
// is turning on the spot.
bool InIdleSet(Actor* a) {
    const ActorAnims& an = GroundAnims(a);
    QVAnim* cur = GroundCurrentAnim(a);
    return cur && (cur == an.pIdle || cur == an.pIdleTurnLeft_Small || cur == an.pIdleTurnRight_Small);
}

// Called on each update, so an animation already running is left alone instead of being restarted.
void PlayUnlessPlaying(Actor* a, QVAnim* anim) {
    if (anim && GroundCurrentAnim(a) != anim) GroundPlay(a, anim, 1.0f, kTween);
}

// The machine turns toward the yaw, pivoting about a point in front of it.
void PivotTo(Actor* a, float yaw) {
    Matrix before = a->pLocalToWorld ? *a->pLocalToWorld : Matrix::identity;
    // Only the rotation is wanted for the two forward directions, so the position is taken out
    // first.
    before.SetTranslationNone();
    Matrix after = Matrix::identity;
    after.RotateYaw(&before, yaw - a->fYaw);
    const QVVector3 f0 = before.ZAxis3(), f1 = after.ZAxis3();
    a->fYaw = yaw;
    // The position shifts against the change of the forward direction, so the point 150 units
    // ahead stays in place. When forward turns from (0, 0, 1) to (1, 0, 0), the machine moves by
    // (-150, 0, 150).
    if (a->pMovementObject)
        a->pMovementObject->Teleport(a->pMovementObject->GetPosition() + (f1 - f0) * kQuakePivotDistance, 0x1ff);
}

}  // namespace

// Turns the position in the animation into the strength of a timed slam: 0 at 0.526, about 0.9 at
// 1. The result is not clamped, so an earlier position gives a value below 0.
float EarthQuakeSlamStrength(float position) { return 1.901f * (position - 0.526f); }

float WhirlWindAnimSpeed(const WhirlWindData& L, float pressTimer, bool pressed) {
    // A press within the spam rate keeps full speed, a later one less; no
    // press for twice the rate drops the spin back to speed 1.
    float r = 0.0f;
    if (pressed && pressTimer <= L.spamRate) r = 1.0f;
    else if (pressed && pressTimer <= 2.0f * L.spamRate && L.spamRate > 0.0f) r = pressTimer / (2.0f * L.spamRate);
    return 1.0f + r * (L.maxAnimSpeed - 1.0f);
}

void Actor::State_EarthQuakeMachine_Enter() {
    GroundPlay(this, GroundAnims(this).pIdle, 1.0f, kTween);
    m_shotCounter = 0;
    m_aTimer = 2.0f;
    m_bSuperQuake = false;
    m_damagePercent = 0.0f;
    m_bLockShatter = true;
}

// Leads the machine from idle through start, loop and end animations and back. A swing up begins
// the charge, a swing down slams, and the landing event releases the quake with the strength
// stored at the slam. The player can turn the machine during idle and charge.
void Actor::State_EarthQuakeMachine_Update() {
    const EarthQuakeMachine* q = QuakeData(this);
    QVAnim* start = q ? q->pAnim_Start : nullptr;
    QVAnim* loop = q ? q->pAnim_Loop : nullptr;
    QVAnim* end = q ? q->pAnim_End : nullptr;
    bool timed = false, land = false;
    // The three windows exclude each other: a landing is looked for only when neither the timed
    // window nor a super-quake applies.
    if (pAnimator && pAnimator->GetEventState(kEventQuakeTimed)) {
        timed = true;
    } else if (PlayerOrMelee(this, GIA_WiiMoteSwingDown, &IBrain::PeekPressed) && pAnimator &&
               pAnimator->GetEventState(kEventQuakeSuper)) {
        m_bSuperQuake = true;
    } else {
        land = pAnimator && pAnimator->GetEventState(kEventQuakeLand);
    }
    m_aTimer += gUpdateTimeDelta;
    Actor* driver = DriverActor(this);
    bool quick = false;
    if (driver) {
        QVAnim* cur = GroundCurrentAnim(this);
        const bool playerActive = driver->IsPlayerBrainActive() && driver->pPlayerInfo;
        // A driver not under a player's control starts the next charge at once; a player has to
        // swing up.
        if (InIdleSet(this) && (!driver->IsPlayerBrainActive() || PlayerOrMelee(this, GIA_WiiMoteSwingUp, &IBrain::Pressed))) {
            GroundPlay(this, start, 1.0f, kTween);
            SyncDriverAnims(ADF_MiteStart, kTween, 0.0f);
        } else if ((cur == loop || cur == start) && cur && playerActive) {
            if (VibrationManager* v = VibrationManager::Get())
                v->VibrationPlay(driver->pPlayerInfo->index, GIVE_Rumble, 0.3f, 2.0f);
        }
        // Read again, since the branch above may just have started another animation.
        cur = GroundCurrentAnim(this);
        const bool slam = PlayerOrMelee(this, GIA_WiiMoteSwingDown, &IBrain::Pressed) && (timed || (cur && cur == loop));
        // A player may slam early; otherwise the slam comes by itself after 2 seconds of the loop,
        // as m_aTimer is set to 0 when the loop begins.
        if (slam || (m_aTimer > 2.0f && cur && cur == loop)) {
            quick = m_aTimer < 2.2f;
            // Takes the swing out of the brain, so that one movement does not count for a second
            // slam.
            PlayerOrMelee(this, GIA_WiiMoteSwingDown, &IBrain::PopPressed);
            // The strength is kept in a field because the landing event that uses it comes in a
            // later update. A slam in the timed window replaces the full strength by one read from
            // the animation.
            m_damagePercent = 1.0f;
            if (timed) {
                const QVAnimScript* script = pAnimator ? pAnimator->pAnimScr : nullptr;
                m_damagePercent = EarthQuakeSlamStrength(script ? script->currAnim.relPos : 0.0f);
            }
            SyncDriverAnims(ADF_MiteEnd, kTween, 0.0f);
            GroundPlay(this, end, 1.0f, kTween);
            m_shotCounter++;
            const int slams = q ? RobotToyCount(q->pAttackCount, q->levelCount, driver, kToyEarthQuake) : 0;
            // The last slam drops the driver at once, while the machine is still playing its end
            // animation.
            if (m_shotCounter == slams) {
                driver->SetState(ACTORSTATE_FallFromActorLand);
                m_bLockShatter = false;
            }
            m_aTimer = 0.0f;
        }
        if (land && HasAbility2(AA2_EarthQuake)) {
            if (playerActive)
                if (VibrationManager* v = VibrationManager::Get())
                    v->VibrationPlay(driver->pPlayerInfo->index, GIVE_Strike, 1.0f, 0.5f);
            ChargeEffects(this, false);
            if (pEarthQuakeAbility) pEarthQuakeAbility->Fire(m_damagePercent, quick, false);
        }
        if (GroundAnimFinished(this)) {
            cur = GroundCurrentAnim(this);
            if (cur && cur == start) {
                SyncDriverAnims(ADF_MiteLoop, kTween, 0.0f);
                GroundPlay(this, loop, 1.0f, kTween);
                m_aTimer = 0.0f;
                ChargeEffects(this, true);
            } else if (cur && cur == end) {
                const int slams = q ? RobotToyCount(q->pAttackCount, q->levelCount, driver, kToyEarthQuake) : 0;
                // After the player's last slam no new idle begins. Setting the timer to 4 also
                // shortens the machine's life without a rider: with the fallback limit of 5
                // seconds, about one second remains.
                if (driver->pPlayerInfo && m_shotCounter >= slams) m_aTimer = 4.0f;
                else if (!InIdleSet(this)) GroundPlay(this, GroundAnims(this).pIdle, 1.0f, kTween);
            }
        }
    } else {
        const ActorTemplateReflect* t = GetTemplateReflect();
        // The timer runs on from the ride, so the limit counts from the last time it was set and
        // not from the moment the rider left.
        if (m_aTimer > (t ? t->wildFireTimer : 5.0f)) {
            AlterHealth(-1000000.0f, 0);
            SetState(ACTORSTATE_Death);
            return;
        }
    }
    Actor* d = GetMountDriver();
    if (!d || !d->IsPlayerBrainActive()) return;
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float turnSpeed = t ? t->fTurnSpeed : 0.0f;
    QVAnim* cur = GroundCurrentAnim(this);
    if (InIdleSet(this)) {
        const float rate = fTurnSpeedOverride != 0.0f ? fTurnSpeedOverride : turnSpeed;
        const float x = Stick(d, 17);
        // A stick pushed right lowers the yaw: fully pushed, with a rate of 2, it takes off 0.07
        // in 0.05 seconds.
        fYaw = TZMath_NormaliseAngle(fYaw) - 0.7f * x * rate * gUpdateTimeDelta;
        const ActorAnims& an = GroundAnims(this);
        PlayUnlessPlaying(this, x < -0.01f ? an.pIdleTurnLeft_Small : x > 0.01f ? an.pIdleTurnRight_Small : an.pIdle);
    } else if (cur && (cur == start || cur == loop)) {
        if (MoveMagnitude(this) > 0.0f) {
            fTargetYaw = TZMath_GetYaw(MoveDirection(this));
            // While charging, the machine turns at half its usual speed and swings about the point
            // in front of it.
            PivotTo(this, TZMath_TurnToAngle(fYaw, fTargetYaw, 0.5f * turnSpeed, gUpdateTimeDelta));
        } else {
            SetYaw(fYaw);
        }
    }
}

// The charge effects are normally put out by the landing; a ride cut off during the charge would
// otherwise leave them burning.
void Actor::State_EarthQuakeMachine_Exit() {
    ChargeEffects(this, false);
    m_bLockShatter = true;
}
