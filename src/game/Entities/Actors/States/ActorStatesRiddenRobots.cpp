// The states of a robot while the hero rides it and uses its weapons for a
// short time (wild fire): the shooting robots and the mine layer; and the
// mount that throws its driver off with a boost.
#include <algorithm>
#include <cmath>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/States/ActorRiddenRobots.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Abilities/RangedAttackAbility.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProximityMine.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "game/GameUser/VibrationManager.h"
#include "game/Tools/PlayAnim.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "platform/OS.h"

namespace {

// Runs a robot while a driver sits on it, from taking up its weapon to the end of the ride. The
// weapon states' Enter sets the weapon, fire button and animation and resets the shared
// m_shotCounter and m_aTimer, which Update then compares with limits chosen by the driver's
// upgrade level. A player who has used up its shots or mines is put into the falling state, while
// a ride that runs out of time costs the robot its life. The mount boost instead launches the
// driver on an animation event and frees the seat. Exit returns the fire button and the team rule
// to their normal values.
constexpr float kTween = 0.1f;
// The damage that ends a robot at once.
constexpr float kSelfDestruct = 1000000.0f;
// An AI driver's wild fire lasts this long, whatever the toy's level.
constexpr float kAIWildFireTime = 5.0f;
// The mine layer: the least time between two mines, and their least distance.
constexpr float kMineInterval = 0.5f;
constexpr float kMineSpacing = 100.0f;
// The chargeable turret's driver falls off this long after the last shot.
constexpr float kChargedFallOffTime = 0.2f;
// Animation events: the firing's drop of a mine, the mount boost's launch.
constexpr int kEventFire = 12, kEventLaunch = 14;
constexpr float kNearZero = 1e-6f;

// These wrappers answer false, and the magnitude 0, for an actor without a brain, so the states
// can ask for input without testing pBrain first.
bool Peek(Actor* a, GameInputAction g) { return a->pBrain && a->pBrain->PeekPressed(g); }
bool Pop(Actor* a, GameInputAction g) { return a->pBrain && a->pBrain->PopPressed(g); }
bool Held(Actor* a, GameInputAction g) { return a->pBrain && a->pBrain->Held(g); }
bool Released(Actor* a, GameInputAction g) { return a->pBrain && a->pBrain->Released(g); }
float MoveMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }

void Play(Actor* a, QVAnim* anim) { GroundPlay(a, anim, 1.0f, kTween); }

// The robot sends itself a blow it cannot refuse, from its driver.
void SelfDestruct(Actor* robot, Actor* driver, bool always) {
    MsgDamage dmg(0, driver, nullptr, nullptr);
    dmg.SetDamageAmount(kSelfDestruct);
    dmg.bAlwaysTakeDamage = always;
    robot->Message(&dmg);
}

// The robot loses all its health and dies where it stands.
void Die(Actor* robot) {
    robot->AlterHealth(-kSelfDestruct, 0);
    robot->SetState(ACTORSTATE_Death);
}

// The driver leaves the seat it sat on: the point is freed, the riders go
// and the driver no longer rides.
void ReleaseSeat(Actor* mount, Actor* driver) {
    // The seat's point is read from the driver record, so it has to be released before
    // MountableAbility_RemoveRiders takes the riders away.
    ActorRiderData* d = RiddenDriverRecord(mount);
    if (d) mount->ReleaseJumpTarget(mount, d->iAttachRefPoint, false);
    MountableAbility_RemoveRiders(mount);
    if (driver) driver->m_mount.hActor = nullptr;
}

// The mine layer's firing layer plays the fire animation from its start.
void PlayToyFire(Actor* a) {
    if (!a->m_pToyLayer || !a->m_pToyFireAnim) return;
    SVRPlayAnim* p = a->m_pToyLayer->pPlayAnim;
    // Enter leaves the layer without an animation, so the first shot builds one and later shots
    // restart the one the layer holds. State_MineLayer_Exit frees it.
    if (!p) {
        const ActorTemplateReflect* t = a->GetTemplateReflect();
        // The index stays -1 when there is no toy record, no root node name or no model; otherwise
        // the mask starts at the named node, leaving the rest of the body to the ground animation.
        int node = -1;
        if (t && t->iMineLayerToyCount > 0 && t->pMineLayerToy[0].pRootNodeName && a->pModel)
            node = Tools_GetMatchingNodeIndex(a->pModel, t->pMineLayerToy[0].pRootNodeName);
        const QVAnimScript* script = a->pAnimator ? a->pAnimator->pAnimScr : nullptr;
        p = QVAnimSourceData_CreateMasked(a->m_pToyFireAnim, script, &node, 1, true, false);
    }
    a->m_pToyLayer->PlayAnim(p, 0.0f, 1.0f, 0.0f);
}

}  // namespace

// Helpers of the ridden states.

ActorRiderData* RiddenDriverRecord(Actor* mount) {
    // Null means that the actor has no mountable ability or that the ability has no driver record;
    // callers use this as their test for a rider.
    return mount->pMountableAbility ? mount->pMountableAbility->GetDriverData() : nullptr;
}

// A count above 0 proves that both the turret ability and the template exist, which is why loops
// bounded by it use them without another test.
int RiddenTurretCount(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return a->pTurretAbility && t ? t->numTurrets : 0;
}

void RiddenWeaponLookAt(Actor* a, bool on) {
    if (a->pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(a->pWeaponLookAtAbility, on);
}

// A missing entity or a property the model lacks is passed over silently, so callers may switch
// optional effects by name.
void RiddenSwitchProperty(GameEntity* e, const char* property, bool on) {
    Property* p = e ? e->FindProperty(property) : nullptr;
    if (!p) return;
    QVMessage msg;
    msg.eType = on ? MSG_On : MSG_Off;
    msg.pSender = nullptr;
    p->Message(&msg);
}

// Output lines of a ride.

void ReportMine(Actor* mount, int n) {
    const QVVector3 p = mount->GetPosition();
    OSReport("Actor: %s %d lays mine %d at (%.0f, %.0f, %.0f)\n", QVProp_TypeName(mount), mount->uniqueID, n, p.x, p.y, p.z);
}

// The toy records by upgrade level.

int RobotToyLevel(const Actor* driver, int item, int count) {
    // -1 tells the caller that there is no level record at all, so it must not index the array.
    if (count <= 0) return -1;
    const bool bought = driver && driver->pPlayerInfo && driver->pPlayerInfo->HasBought(kRobotUpgrades, item);
    // Only levels 0 and 1 can result, cut to the last record: a driver with the upgrade gets 1 out
    // of three levels, but 0 when there is just one. A null driver or one without player info gets
    // 0.
    return std::min(bought ? 1 : 0, count - 1);
}

// A missing level or array counts as 0 uses, so a player's ride with no record is over as soon as
// its end condition is tested.
int RobotToyCount(const int* perLevel, int count, const Actor* driver, int item) {
    const int level = RobotToyLevel(driver, item, count);
    return level < 0 || !perLevel ? 0 : perLevel[level];
}

// The shooting robots.

void Actor::State_MountedDriver_Enter() {
    const ActorAnims& an = GroundAnims(this);
    const ActorTemplateReflect* t = GetTemplateReflect();
    Play(this, an.pJWWild);
    SyncDriverAnims(ADF_Idle, kTween, 0.0f);
    const bool artillery = t && t->iArtilleryToyCount > 0, chargeable = t && t->iChargeableToyCount > 0;
    // Artillery and chargeable robots fire their secondary weapon, all others the primary one.
    // State_MountedDriver_Update makes the same split when it picks the wild fire routine.
    if (!artillery && !chargeable) SetPrimaryWeapon(ItemType_AnyProjectile);
    else SetSecondaryWeapon(ItemType_AnySecondary);
    SetWeaponIgnoreTeams(true);
    SetWeaponIgnore(this);
    if (AttachedItem* item = GetActiveItem()) item->Reset();
    m_shotCounter = 0;
    m_aTimer = 0.0f;
    Actor* driver = GetMountDriver();
    // The turret speeds are overwritten in the ability itself, so State_MountedDriver_Exit has to
    // copy the template's values back.
    if (chargeable) {
        m_iRotateTypeOverride = 0;
        const int level = RobotToyLevel(driver, kToyChargeable, t->pChargeableToy[0].levelCount);
        if (driver && driver->pPlayerInfo && level >= 0)
            for (int i = 0; i < RiddenTurretCount(this); i++)
                pTurretAbility[i].m_maxRotSpeed = t->pChargeableToy[0].pLevel[level].rotSpeed;
    }
    // With a driver aboard the melee button fires; Exit puts GIA_FirePrimary back.
    if (GetDriver()) fireButton = GIA_Melee;
    RiddenWeaponLookAt(this, false);
}

// Updates the weapons first, then lets the wild fire routine for the robot's kind decide whether
// the ride ends, and last picks a turning animation. A robot without a driver only fires and waits
// for its time to run out.
void Actor::State_MountedDriver_Update() {
    const ActorTemplateReflect* t = GetTemplateReflect();
    m_aTimer += gUpdateTimeDelta;
    const bool hasDriver = GetDriver() != nullptr;
    const bool chargeable = t && t->iChargeableToyCount > 0;
    if (Peek(this, fireButton) || !hasDriver) SetOverrideWeaponRate();
    else ClearOverrideWeaponRate();
    // Chargeable robots are left out because UpdateWildFireSecondary calls UpdateWeapons itself
    // when the button is released.
    if (!chargeable) UpdateWeapons(!hasDriver, false, hasDriver, false);
    if (hasDriver) {
        if (t && t->iMachineGunToyCount > 0) UpdateWildFirePrimary(this);
        else UpdateWildFireSecondary(this);
        // The wild fire routine may have destroyed the robot; going on would play a riding
        // animation over its death.
        if (pSM->iState == ACTORSTATE_Death) return;
    } else {
        // Without a driver the template's time applies, or 5 seconds when there is no template.
        const float limit = t ? t->wildFireTimer : 5.0f;
        if (m_aTimer > limit) Die(this);
        return;
    }
    m_attacked = 2.0f;
    if (chargeable) return;
    const ActorAnims& an = GroundAnims(this);
    const float m = MoveMagnitude(this);
    const float a = TZMath_GetSmallestAngle(fYaw, fTargetYaw);
    QVAnim* anim = an.pJWWild;
    ActorDriverFlags flag = ADF_Idle;
    // A turn shows only while the driver steers (magnitude 0.1 or more) and the robot still has at
    // least 0.2 to turn. An angle of 0.3 plays the left animation, -0.3 the right one, and 0.1 the
    // straight one.
    if (m >= 0.1f && std::fabs(a) >= 0.2f) {
        anim = a > 0.0f ? an.pJWWildL : an.pJWWildR;
        flag = a > 0.0f ? ADF_Walk : ADF_Run;  // the ride turning left, right
    }
    // Playing only on a change keeps the animation from restarting on each update, and the
    // driver's animation changes together with the robot's.
    if (anim && GroundCurrentAnim(this) != anim) {
        Play(this, anim);
        SyncDriverAnims(flag, 0.25f, 0.0f);
    }
}

// Undoes the setup of Enter and of the wild fire routines, including the turn speed that
// UpdateWildFirePrimary sets on each update.
void Actor::State_MountedDriver_Exit() {
    SetWeaponIgnoreTeams(false);
    fTurnSpeedOverride = 0.0f;
    const ActorTemplateReflect* t = GetTemplateReflect();
    for (int i = 0; i < RiddenTurretCount(this); i++)
        if (i < t->numTurrets && t->pTurret) pTurretAbility[i].m_maxRotSpeed = t->pTurret[i].maxRotSpeed;
    fireButton = GIA_FirePrimary;
    RiddenWeaponLookAt(this, true);
}

// Times the machine gun ride by the time spent in the state, not by a shot count: a player gets
// the time of its level record, another driver kAIWildFireTime.
void UpdateWildFirePrimary(Actor* mount) {
    const ActorTemplateReflect* t = mount->GetTemplateReflect();
    Actor* driver = mount->GetMountDriver();
    // A null template gives a count of 0 and so level -1, which keeps the next line from reading
    // through it.
    const int level = RobotToyLevel(driver, kToyMachineGun, t ? t->pMachineGunToy[0].levelCount : 0);
    const ShamblingMachineGunLevel* L = level >= 0 ? &t->pMachineGunToy[0].pLevel[level] : nullptr;
    const bool player = driver && driver->pPlayerInfo;
    if (player && L) mount->fTurnSpeedOverride = L->turnRate;
    // During a minigame the routine leaves before the time limit, so the ride cannot end there;
    // the turn rate above is still applied.
    if (!driver || driver->bPlayingMinigame) return;
    const float time = mount->pSM->fTimeInState;
    // Without a level record the robot's time is an AI driver's.
    const float limit = player && L ? L->time : kAIWildFireTime;
    // The rumble grows with the time used up, to warn of the end: with a limit of 8 seconds it is
    // 0.25 at 4 seconds and reaches its peak of 0.5 at 8.
    if (player && L)
        if (VibrationManager* v = VibrationManager::Get())
            v->VibrationPlay(driver->pPlayerInfo->index, GIVE_Rumble, 0.5f * std::min(1.0f, time / L->time), 2.0f);
    if (time > limit) SelfDestruct(mount, driver, true);
}

// Ends artillery and chargeable rides by the number of shots. The chargeable robot is also charged
// and fired here, while other robots just update their active item.
void UpdateWildFireSecondary(Actor* mount) {
    const ActorTemplateReflect* t = mount->GetTemplateReflect();
    mount->ClearOverrideWeaponRate();
    bool kill = false;
    Actor* driver = mount->GetMountDriver();
    const bool player = driver && driver->pPlayerInfo;
    if (t && t->iArtilleryToyCount > 0) {
        const ShamblingArtillery& toy = t->pArtilleryToy[0];
        if (player) {
            // The comparison is for equality, so the driver is dropped when the count reaches the
            // level's number exactly: with 3 grenades, once m_shotCounter is 3.
            if (mount->m_shotCounter == RobotToyCount(toy.pNumGrenades, toy.levelCount, driver, kToyArtillery)) {
                driver->SetState(ACTORSTATE_FallFromActorLand);
                mount->m_aTimer = 0.0f;
            }
        } else if (!driver) {
            kill = mount->m_aTimer > kAIWildFireTime;
        }
    }
    AttachedItem* item = mount->GetActiveItem();
    if (t && t->iChargeableToyCount > 0) {
        const ChargeableTurret& toy = t->pChargeableToy[0];
        const int level = RobotToyLevel(driver, kToyChargeable, toy.levelCount);
        const int shots = level >= 0 ? toy.pLevel[level].numShots : 0;
        mount->SyncDriverAnims(ADF_Weaver, kTween, 0.0f);
        // Holding the button charges the weapon, and letting go fires it below, as long as the
        // player has shots left.
        if (Held(mount, mount->fireButton) && item && item->RequiresCharging()) item->Charge();
        if (Released(mount, mount->fireButton) && player && mount->m_shotCounter < shots) {
            mount->UpdateWeapons(true, false, false, false);
            mount->UpdateWeapons();
            if (mount->pAttachments) mount->pAttachments->Fire(nullptr, nullptr, mount->activeItem);
            // The active item is fetched again because the weapon updates and the shot may have
            // changed it.
            item = mount->GetActiveItem();
            if (item) item->Reload(true);
            mount->m_aTimer = 0.0f;
        }
        if (player) {
            // The short wait lets the last shot leave before the player falls; m_aTimer was set to
            // 0 by that shot.
            if (mount->m_shotCounter == shots && mount->m_aTimer > kChargedFallOffTime)
                driver->SetState(ACTORSTATE_FallFromActorLand);
        } else if (!driver) {
            kill = mount->m_aTimer > kAIWildFireTime;
        }
    } else if (item) {
        item->Update();
    }
    item = mount->GetActiveItem();
    // An empty weapon is refilled at once, so the ride is limited by the shot count and never by
    // ammunition.
    if (item && item->IsEmpty()) item->Refill();
    // The blow comes last, after the item has been used for the final time in this update.
    if (kill) SelfDestruct(mount, driver, false);
}

// The mine layer.

void Actor::State_MineLayer_Enter() {
    Play(this, GroundAnims(this).pToyStart);
    SyncDriverAnims(ADF_ChamStart, kTween, 0.0f);
    SetSecondaryWeapon(ItemType_AnySecondary);
    SetWeaponIgnoreTeams(true);
    m_shotCounter = 0;
    // Starting above kMineInterval lets the first mine be laid as soon as the start animation is
    // over.
    m_aTimer = 2.0f;
    m_iRotateTypeOverride = 0;
    if (pCloakingAbility) {
        pCloakingAbility->DeActivate();
        pCloakingAbility->m_bLockDecloaked = true;
    }
    fireButton = GIA_Melee;
    // Drops a melee press left from before the ride, which would otherwise lay a mine at once.
    Pop(this, GIA_Melee);
    m_pToyLayer = pAnimator ? pAnimator->CreateLayer("MineFire") : nullptr;
    // PlayToyFire takes an empty layer as the sign that it has to build the fire animation.
    if (m_pToyLayer) m_pToyLayer->pPlayAnim = nullptr;
}

// Waits for the start animation, then lays mines on request until the player's level count is
// reached. Ground animations change only while the fire layer is idle.
void Actor::State_MineLayer_Update() {
    const ActorAnims& an = GroundAnims(this);
    if (an.pToyStart && GroundCurrentAnim(this) == an.pToyStart && !GroundAnimFinished(this)) return;
    m_aTimer += gUpdateTimeDelta;
    Actor* driver = GetMountDriver();
    if (driver && driver->pPlayerInfo) {
        const ActorTemplateReflect* t = GetTemplateReflect();
        const int mines =
            t && t->iMineLayerToyCount > 0
                ? RobotToyCount(t->pMineLayerToy[0].pNumMines, t->pMineLayerToy[0].levelCount, driver, kToyMineLayer)
                : 0;
        // The press is only peeked at here and taken once a mine is really laid, so a press made
        // too early or too near another mine is not used up by this test.
        if (m_shotCounter < mines && Peek(this, fireButton) && m_aTimer > kMineInterval &&
            !ProximityMine::IsNearMine(GetPosition(), kMineSpacing)) {
            Pop(this, fireButton);
            PlayToyFire(this);
            SyncDriverAnims(ADF_MineLay, kTween, 0.0f);
            m_shotCounter++;
            m_aTimer = 0.0f;
        }
        // The last mine sets m_aTimer to 0, so the player stays on for another half second before
        // falling. With no mines allowed it falls on the first update after the start animation,
        // as the timer began at 2.
        if (m_shotCounter >= mines && m_aTimer > kMineInterval) {
            driver->SetState(ACTORSTATE_FallFromActorLand);
            m_aTimer = 0.0f;
        }
    } else if (!driver) {
        const ActorTemplateReflect* t = GetTemplateReflect();
        if (m_aTimer > (t ? t->wildFireTimer : 5.0f)) {
            Die(this);
            return;
        }
    }
    // While the fire layer plays, the driver keeps its mine laying animation; switching to run or
    // idle now would cut it short.
    if (!m_pToyLayer || m_pToyLayer->IsFinished()) {
        if (MoveMagnitude(this) > 0.1f) {
            SyncDriverAnims(ADF_ChamRun, kTween, 0.0f);
            m_iRotateTypeOverride = 3;
            if (GroundCurrentAnim(this) != an.pRun) Play(this, an.pRun);
        } else if (GroundCurrentAnim(this) != an.pAttackIdle) {
            SyncDriverAnims(ADF_ChamIdle, kTween, 0.0f);
            Play(this, an.pAttackIdle);
            m_iRotateTypeOverride = 0;
        }
    }
    m_attacked = 2.0f;
    // The firing's "Fire" event drops the mine (the weapon's event of the actor's update).
    if (m_pToyLayer && m_pToyLayer->IsActive() && m_pToyLayer->pPlayAnim->CheckEvent(kEventFire))
        ReportMine(this, m_shotCounter);
}

void Actor::State_MineLayer_Exit() {
    SetWeaponIgnoreTeams(false);
    fTurnSpeedOverride = 0.0f;
    if (pCloakingAbility) pCloakingAbility->m_bLockDecloaked = true;
    fireButton = GIA_FirePrimary;
    if (m_pToyLayer) {
        // The animation is stopped and freed before its layer, and the pointer is cleared in
        // between so that DestroyLayer does not find freed memory.
        if (SVRPlayAnim* p = m_pToyLayer->pPlayAnim) {
            p->Stop(false);
            QVH_FREE(p, __FILE__, __LINE__);
        }
        m_pToyLayer->pPlayAnim = nullptr;
        if (pAnimator) pAnimator->DestroyLayer(m_pToyLayer);
    }
    m_pToyLayer = nullptr;
}

// The mount boost.

namespace {

// The driver's move target becomes the seat it is leaving.
void TargetTheSeat(Actor* mount, Actor* driver) {
    ActorRiderData* d = RiddenDriverRecord(mount);
    if (!driver->pTargetting || !d) return;
    TargetDataMove& move = driver->pTargetting->targetDataMove;
    move.hCurrentTarget = mount;
    const QVVector3 to = mount->GetPosition() - driver->GetPosition();
    const float len = to.Magnitude();
    // The direction from driver to mount is scaled to length 1; when the two positions coincide it
    // becomes zero instead of dividing by almost nothing.
    move.vTargetNormal = len < kNearZero ? QVVector3(0.0f, 0.0f, 0.0f) : to / len;
    move.iTargetRefPointIndex = d->iAttachRefPoint;
    const ActorTemplateReflect* t = mount->GetTemplateReflect();
    if (!t || !mount->pJumpTargets) return;
    // Template entries and instances are matched by index, so the loop stops at the shorter list.
    // The first entry on the driver's seat fills in the target; with no match, the setup, type and
    // position keep their old values.
    for (int i = 0; i < t->iJumpTargetCount && i < mount->pJumpTargets->iInstanceCount; i++) {
        if (t->pJumpTarget[i].iAttachRefPtIndex != d->iAttachRefPoint) continue;
        const ActorJumpTargetData& inst = mount->pJumpTargets->pInstances[i];
        move.pSetup = inst.pSetup;
        move.iType = t->pJumpTarget[i].iType;
        move.vTargetPos = inst.mAttachMatrix.Translation3();
        break;
    }
}

}  // namespace

void Actor::State_MountBoost_Enter() {
    ActorReportStep(this, "boosts its rider off");
    Play(this, GroundAnims(this).pMountBoost);
}

// Remembers a jump press until the launch event, then sends the driver off and frees the seat. The
// robot plays the animation to its end without the driver.
void Actor::State_MountBoost_Update() {
    if (m_health <= 0.0f) {
        SetState(ACTORSTATE_Death);
        return;
    }
    // The press may come at any moment before the launch, so it is kept in a flag rather than read
    // at the event.
    if (Peek(this, GIA_Jump)) iActorFlags |= kActorFlagBoostJump;
    Actor* driver = GetMountDriver();
    if (pAnimator && pAnimator->GetEventState(kEventLaunch) && driver) {
        // A standing mount gives the driver its own seat as target. This has to happen before
        // ReleaseSeat, since the driver record supplies the seat.
        if (MoveMagnitude(this) < 0.1f) TargetTheSeat(this, driver);
        const bool jump = (iActorFlags & kActorFlagBoostJump) != 0;
        // Only when no target action takes over is the driver thrown: with a jump press as a boost
        // jump, otherwise into a fall.
        if (!driver->UpdateTargetActions(false, jump, false)) {
            if (jump) driver->SetStateJump(AJT_Boost, nullptr, nullptr);
            else driver->SetState(ACTORSTATE_FallFromActorLand);
        }
        if (RiddenDriverRecord(this)) ReleaseSeat(this, driver);
        iActorFlags &= ~kActorFlagBoostJump;
        return;
    }
    if (GroundAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}

void Actor::State_MountBoost_Exit() {
    // A driver still linked here was not launched, for example because the robot died first; its
    // seat must be freed all the same.
    if (Actor* driver = GetMountDriver()) ReleaseSeat(this, driver);
    iActorFlags &= ~kActorFlagBoostJump;
}
