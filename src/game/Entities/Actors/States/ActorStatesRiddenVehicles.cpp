// The ridden hover machines: the one-seat hover platform while it is driven
// and the rider kicked off it, and the hover tank that the hero boards
// through its hatch and destroys from inside.
#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/States/ActorRiddenRobots.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/HVKAbility.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Abilities/SpamButtonAbility.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/Actors/Abilities/VehicleAbility.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "qv/render/QVModel.h"

namespace {

// Each state here is an enter, update and exit set, run either by the machine or by its rider. The
// two sides are tied by the rider's m_mount.hActor and by the driver record that the machine's
// mountable ability holds. The platform stays in its mounted state while that record exists. In
// the tank, the hidden hero registers itself as driver and then waits, while the tank's update
// runs a button meter against an animation: a finished meter leads to recovery, a finished
// animation to the wreck. Both outcomes find the hero through the driver record and throw it out.
constexpr float kTween = 0.1f;
// The platform's rotate type while a scrolling stretch steers it.
constexpr int kRotateTypeScroll = 6;
// A kicked rider dies of this when it lands.
constexpr float kKickDeath = 10000.0f;
// Turret target modes: straight back (the tank's while boarded), off.
constexpr unsigned int kTargetBack = 3, kTargetOff = 4;
// Actor flag set by the hatch set-up while the tank is boarded.
constexpr unsigned long long kActorFlagHatch = 0x8;

// The rider is looked up at each call, so GlydTrail is switched on whoever is registered as driver
// at that moment.
void SwitchTrails(Actor* platform, bool on) {
    RiddenSwitchProperty(platform, "Trail0", on);
    RiddenSwitchProperty(platform, "Trail1", on);
    RiddenSwitchProperty(platform->GetMountDriver(), "GlydTrail", on);
}

// Only the first record counts. A tank without a template or without records gives null, which
// callers must check.
const HVKData* TankData(const Actor* tank) {
    const ActorTemplateReflect* t = tank->GetTemplateReflect();
    return t && t->iHVKAbilityCount > 0 ? &t->pHVKAbility[0] : nullptr;
}

SpamButtonAbility* Meter(const Actor* tank) { return tank->pHVKAbility ? tank->pHVKAbility->m_pSpamButton : nullptr; }

// The hero is thrown out of the tank: placed at the hatch's bone and
// jumping toward the tank's reference point.
void ThrowOut(Actor* tank, Actor* hero) {
    const HVKData* data = TankData(tank);
    // Both points start at the tank's own position, which stands in for the hatch and the landing
    // point when the record or the model is missing.
    QVVector3 p = tank->GetPosition(), q = p;
    if (data && tank->pModel) {
        // The hatch's bone is a node of the tank's skeleton, not one of the actor's named nodes.
        if (data->iJumpFromBoneIndex >= 0) {
            Matrix bone = Matrix::identity;
            QVModel_CalculateNodeWorldMatrix(tank->pModel, data->iJumpFromBoneIndex, &bone);
            p = bone.Translation3();
        }
        Matrix m = Matrix::identity;
        QVModel_CalculateRefPointWorldMatrix(tank->pModel, data->iJumpToRefPointIndex, &m);
        q = m.Translation3();
    }
    // The hero is moved before the jump is begun, so that it leaves from the hatch and not from
    // where it was hidden.
    if (hero->pMovementObject) hero->pMovementObject->Teleport(p, 0x1ff);
    if (hero->pModel) hero->SetPos(p);  // a rider without a model has only its movement object to move
    hero->SetStateJump(AJT_Normal, &q, nullptr);
    // Attack and transition left from before boarding are dropped so that they don't carry on into
    // the jump.
    hero->pCurrentAttackState = nullptr;
    hero->pNextActorTransition = nullptr;
    ActorReportStep(hero, "is thrown out of the hover tank");
}

}  // namespace

// The hover platform.

void Actor::State_MountedGlyd_Enter() {
    for (int i = 0; i < RiddenTurretCount(this); i++) pTurretAbility[i].EnableTargeting();
    SwitchTrails(this, true);
}

void Actor::State_MountedGlyd_Update() {
    // Without a driver record the platform goes back to hovering and skips the steering and
    // weapons below.
    if (!pMountableAbility || !pMountableAbility->GetDriverData()) {
        SetState(ACTORSTATE_HoverIdle);
        return;
    }
    Actor* driver = GetMountDriver();
    // A zero scroll direction means that no stretch is steering. Only a driver with player info
    // gets the override and the stretch's up vector.
    if (!(gb.vGlydScrollFwdDirection == QVVector3(0.0f, 0.0f, 0.0f))) {
        if (driver && driver->pPlayerInfo) {
            m_iRotateTypeOverride = kRotateTypeScroll;
            if (pVehicleAbility && !(pVehicleAbility->m_vUp == gb.vGlydScrollUpDirection))
                pVehicleAbility->m_vUp = gb.vGlydScrollUpDirection;
        }
    } else if (m_iRotateTypeOverride == kRotateTypeScroll) {
        // The override is taken back only if it is still the scroll type, so a value set by other
        // code survives.
        m_iRotateTypeOverride = -1;
    }
    if (pBrain)
        if (IBrain* active = static_cast<IBrain*>(GetActiveBrain())) active->SetAbsoluteDirection(pBrain->GetMoveDirection());
    UpdateWeapons(false, false, true, false);
}

void Actor::State_MountedGlyd_Exit() {
    for (int i = 0; i < RiddenTurretCount(this); i++) pTurretAbility[i].m_targetMode = kTargetOff;
    SwitchTrails(this, false);
}

void Actor::State_GLYDKickDismount_Enter() { GroundPlay(this, GroundAnims(this).pGLYDKickDismount, 1.0f, kTween); }

void Actor::State_GLYDKickDismount_Update() {
    const bool landed = pMovementObject && (pMovementObject->flags & MOVE_OnFloor);
    // Whichever comes first ends the kick, floor contact or the end of the animation, so a rider
    // still in the air when the animation runs out dies there.
    if (!GroundAnimFinished(this) && !landed) return;
    MsgDamage dmg(DamageType_Physical, nullptr, nullptr, nullptr);
    dmg.SetDamageAmount(kKickDeath);
    Message(&dmg);
}

void Actor::State_GLYDKickDismount_Exit() {
    // The platform is fetched before hActor is cleared, because afterwards there is no link left
    // to find it by.
    if (Actor* platform = GetMount()) MountableAbility_RemoveRiders(platform);
    m_mount.hActor = nullptr;
    m_bForceShatter = true;
}

// The hover tank boarded.

void Actor::State_DriverHVK_Enter() {
    Actor* tank = GetMount();
    // This record is what lets the tank's GetMountDriver find the hero when it is time to throw it
    // out.
    if (tank && tank->pMountableAbility) tank->pMountableAbility->AddRider(this, ARMT_Driver, 0, 0.0f, false);
    gameEntityFlags |= GEFLAG_DisableDraw;
    if (pAttachments) pAttachments->Disable();
    ActorReportStep(this, "is inside the hover tank");
}

// The hero decides nothing while inside; State_MountedHVK_Update ends the ride.
void Actor::State_DriverHVK_Update() {}

void Actor::State_DriverHVK_Exit() {
    gameEntityFlags &= ~GEFLAG_DisableDraw;
    if (pAttachments) pAttachments->Enable();
    if (Actor* tank = GetMount()) MountableAbility_RemoveRiders(tank);
    m_mount.hActor = nullptr;
    // The hero comes out at the tank's own hatch, so its spline jump is set to teleport and not to
    // change to moving once clear of collision.
    if (pJumpAbility && pJumpAbility->pSplineJump) {
        pJumpAbility->pSplineJump->bUseTeleport = true;
        pJumpAbility->pSplineJump->bChangeFromTeleportToMoveWhenOutOfCollision = false;
    }
}

void Actor::State_MountedHVK_Enter() {
    const int n = RiddenTurretCount(this);
    for (int i = 0; i < n; i++) pTurretAbility[i].SetTargetMode(kTargetBack);
    if (SpamButtonAbility* meter = Meter(this)) meter->Reset();
    // This must follow the loop, which would otherwise overwrite it. With three turrets, turret 0
    // ends in mode 4 and turrets 1 and 2 in mode 3.
    if (n > 0) {
        pTurretAbility[0].SetTargetMode(kTargetOff);
        pTurretAbility[0].SetControlStatus(false);
    }
}

void Actor::State_MountedHVK_Update() {
    const ActorAnims& an = GroundAnims(this);
    // Once recovery plays, the early return keeps the meter from running and the hero from being
    // thrown out again. The null test stops a missing animation from matching an actor that plays
    // none.
    if (an.pHVK_Recover && GroundCurrentAnim(this) == an.pHVK_Recover) {
        if (GroundAnimFinished(this)) SetState(ACTORSTATE_HoverIdle);
        return;
    }
    bool done = false;
    if (SpamButtonAbility* meter = Meter(this)) {
        meter->Update();
        meter->DebugDraw();
        // The meter is tested before the animation's end, so recovery wins if both fall in the
        // same frame.
        if (meter->IsFinished()) {
            done = true;
            GroundPlay(this, an.pHVK_Recover, 1.0f, kTween);
        }
        // The meter's value scales the speed of the animation whose end wrecks the tank: at 0.5 it
        // runs at half speed and leaves the hero twice as long.
        if (pAnimator) pAnimator->SetSpeedMultiplier(meter->GetCurrent());
    }
    if (!done && GroundAnimFinished(this)) {
        done = true;
        SetState(ACTORSTATE_HVKDeath);
    }
    // This runs after either outcome. Entering HVKDeath removes no riders, so the driver can still
    // be found here.
    if (done)
        if (Actor* hero = GetMountDriver()) ThrowOut(this, hero);
    if (pAnimator && pAnimator->GetEventState("SpawnMekkan")) {
        QVMessage spawn;
        spawn.eType = MSG_Spawn;
        spawn.pSender = nullptr;
        Message(&spawn);
    }
}

void Actor::State_MountedHVK_Exit() {
    const int n = RiddenTurretCount(this);
    for (int i = 0; i < n; i++) pTurretAbility[i].SetTargetMode(0);
    iActorFlags &= ~kActorFlagHatch;
    // Turret 0 was also taken out of control on entry, so it needs more than the loop gives. Mode
    // 0 is set again last, so that it is the final value after EnableTargeting.
    if (n > 0) {
        pTurretAbility[0].EnableTargeting();
        pTurretAbility[0].SetControlStatus(true);
        pTurretAbility[0].SetTargetMode(0);
    }
}

void Actor::State_HVKDeath_Enter() {
    ActorReportStep(this, "is wrecked from inside");
    GroundPlay(this, GroundAnims(this).pHVK_Death, 1.0f, kTween);
    if (pTeamData && pTeamData->pTeam) pTeamData->pTeam->SetActiveFlag(pTeamData->locationID, false);
    if (pModel) QVModel_SetColor(pModel, QVVector4(0.0f, 0.0f, 0.0f, 0.0f));
    // The death is told once: to the spawn point if there is one, otherwise as an OnDeath event.
    if (pSpawnPoint) pSpawnPoint->Dead(this);
    else GenerateEvent("OnDeath");
    for (int i = 0; i < RiddenTurretCount(this); i++) pTurretAbility[i].SetTargetMode(kTargetOff);
}

// Nothing here leaves the state, so the wreck stays until other code acts on it.
void Actor::State_HVKDeath_Update() {}
void Actor::State_HVKDeath_Exit() {}
