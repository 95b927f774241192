// The shield raised toward an announced attacker, and the rolling robot's
// charge: the AI's ordinary charge (start, roll, then impact or end) and the
// super charge a ridden robot builds in its rolling state, in which the rider
// is re-seated and prompted to shake, speed lines stream behind, the robot
// bounces off walls, and at the release the rider is thrown off.
#include "game/Animation/Animator.h"
#include "game/Effects/VISFXManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/math/QVRand.h"
#include "qv/scene/QVProp.h"

namespace {

// Both are bits in the movement object's flags. The first is set on entering the charge and
// cleared on leaving it; the second is only read.
constexpr unsigned int kChargeMoveFlag = 0x800, kWallContact = 0x8;
constexpr int kShakesForSpeed = 15;
constexpr float kChargeEndTime = 2.0f, kSuperChargeHurtTime = 20.0f, kCollisionReach = 10.0f;

// Callers work from the first tumble record alone. An actor without one gives null, which they
// must allow for.
const TumbleRush* FirstTumble(const Actor* a) {
    const ActorTemplateReflect* t = a->GetTemplateReflect();
    return t && t->pTumble && t->iTumbleCount > 0 ? &t->pTumble[0] : nullptr;
}

// The tumble level of the rider's upgrade (1 once the rider's player has
// bought it); a level the record does not list gives the level defaults.
const TumbleRushData& RiderLevel(const Actor* robot, const Actor* rider) {
    // Built once, on the first call, and static because the function returns a reference that must
    // outlive it.
    static const TumbleRushData defaults = [] {
        TumbleRushData d;
        d.Init();
        return d;
    }();
    const TumbleRush* tr = FirstTumble(robot);
    // A missing rider, an AI rider and a player without the upgrade all use level 0. An upgraded
    // player on a record that lists a single level gets the defaults, not level 0, because 1 is
    // not below a count of 1.
    const int level = rider && rider->pPlayerInfo && rider->pPlayerInfo->HasBought(3, 2) ? 1 : 0;
    return tr && tr->pLevel && level < tr->levelCount ? tr->pLevel[level] : defaults;
}

Actor* RiderOf(const GameEntityHandle& h) {
    // The type test has to come before the cast, because the handle can refer to entities that are
    // not actors.
    if (!h.IsValid() || !h.pEntity || !h.pEntity->IsActor()) return nullptr;
    return static_cast<Actor*>(h.pEntity);
}

// The rider's player prompt to shake the remote, over the robot.
void ShowShakePrompt(Actor* robot, Actor* rider) {
    PZHud* hud = PZHud::Get();
    // The player record is read before any check, so the caller must make sure the rider has one,
    // as State_Charge_Enter does. Only slots 0 and 1 have a HUD.
    const int slot = rider->pPlayerInfo->index;
    if (!hud || slot < 0 || slot > 1) return;
    const ActorTemplateReflect* t = robot->GetTemplateReflect();
    ButtonInfo info{};
    info.buttonToSpam = CB_None;
    info.pAttachedTo = robot;
    info.vPos = rider->pMovementObject ? rider->pMovementObject->GetPosition() : rider->GetPosition();
    // The template gives metres and the HUD takes units, 100 to the metre: 1.5 becomes 150.
    // Without a template the prompt sits one metre up.
    info.fHeightOffset = 100.0f * (t ? t->jumpTargetHudInfo.fMetersAbovePlayer : 1.0f);
    info.fScaleFactor = 2.5f;
    info.bDraw3D = true;
    info.bShowBackground = false;
    // Whatever prompt is showing is taken down before the new one goes up.
    hud->m_player[slot].ShowConsoleButtons(false, nullptr);
    hud->m_player[slot].ShowConsoleButtons(true, &info);
}

// Three speed lines behind the robot, seven draws from the view seed each.
void EmitSpeedLines(Actor* a) {
    VISFXManager* fx = VISFXManager::Get();
    const QVVector3 pos = a->GetPosition();
    const QVVector3 z = a->pLocalToWorld ? a->pLocalToWorld->ZAxis3() : QVVector3(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < 3; i++) {
        // The draws are made even when there is no effects manager, so the view seed moves on by
        // the same 21 draws per call either way. Reordering them would change every later value
        // taken from that seed.
        const float r1 = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        const float r2 = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        const float r3 = QVRand_Float(&gViewSeed, -1.0f, 1.0f);
        // Each line starts within 50 units, on each axis, of a point 100 units above the robot's
        // position.
        const QVVector3 start = pos + QVVector3(0.0f, 100.0f, 0.0f) + QVVector3(r3, r2, r1) * 50.0f;
        const float time = QVRand_Float(&gViewSeed, 0.25f, 0.5f);
        const float width = QVRand_Float(&gViewSeed, 0.05f, 0.1f);
        const float length = QVRand_Float(&gViewSeed, 0.25f, 0.5f);
        const float velocity = QVRand_Float(&gViewSeed, 2.0f, 6.0f);
        if (fx) fx->EmitSpeedLine(start, z, 100.0f * velocity, 100.0f * length, 100.0f * width, time);
    }
}

}  // namespace

// Shield.

void Actor::State_Shield_Enter() {
    // Without an attacker no animation starts, and State_Shield_Update then sends the actor back
    // to idle.
    if (!pShieldAbility || !pShieldAbility->m_hAttacker.IsValid()) return;
    const GameEntity* attacker = pShieldAbility->m_hAttacker.pEntity;
    const ActorDescriptor* d = Descriptor();
    if (!attacker || !attacker->pLocalToWorld || !d || !d->m_pShieldAnims) return;
    const QVVector3 v = attacker->pLocalToWorld->Translation3() - GetPosition();
    const ShieldAnims& a = *d->m_pShieldAnims;
    // Only the sign of the dot product matters, so neither vector needs to be normalised. An
    // attacker exactly to the side gives 0 and counts as in front.
    const bool front = v.Dot(GetFacing()) >= 0.0f;
    GroundPlay(this, front ? a.pFrontStart : a.pBackStart, 1.0f, 0.1f);
    // One line of the run's output each time the shield goes up, naming the attacker.
    OSReport("Actor: %s %d raises its shield %s %s %d\n", QVProp_TypeName(this), LogID(),
             front ? "against" : "behind it against", QVProp_TypeName(attacker), attacker->LogID());
}

// The shield stays up only as long as the attacker's handle is valid.
void Actor::State_Shield_Update() {
    if (pShieldAbility && pShieldAbility->m_hAttacker.IsValid()) ShieldAbility_Update(pShieldAbility);
    else SetState(ACTORSTATE_Idle, false, false);
}

void Actor::State_Shield_Exit() {}

// Charge.

void Actor::State_Charge_Enter() {
    BastionMekkanAbility* b = pBastionMekkanAbility;
    const ActorAnims& an = GroundAnims(this);
    // The previous state picks the opening: coming from the tumble rush the robot is already
    // rolling and skips the start animation, while any other state begins with it.
    if (pSM->iLastState == ACTORSTATE_RQTumbleRush) {
        ActivateShield(false);
        if (b && b->bSuperCharge) {
            // A release left over from an earlier charge would otherwise throw the rider off on
            // the first update.
            b->bRelease = false;
            const TumbleRush* tr = FirstTumble(this);
            const int chargeRef = tr ? tr->chargeRefPoint : 0;
            ActorRiderData* driver = pMountableAbility ? pMountableAbility->GetDriverData() : nullptr;
            Actor* rider = driver ? RiderOf(driver->hRider) : nullptr;
            if (rider) {
                // The order matters: the old seat is given up and the charge point reserved while
                // the driver data still describes the old seat. Only then are the riders removed
                // and this one added again at the new point.
                rider->ReleaseJumpTarget(this, driver->iAttachRefPoint, false);
                rider->ReserveJumpTarget(this, chargeRef);
                MountableAbility_RemoveRiders(this);
                pMountableAbility->AddRider(rider, ARMT_Driver, chargeRef, 0.0f, false);
            }
            GroundPlay(this, b->pSuperChargeAnim, 1.0f, 0.0f);
            // A player's damage comes from the tumble level; an AI rider or an empty seat gives
            // 10. The robot takes this damage itself when it collides in State_Charge_Update.
            b->collisionDamage = rider && rider->pPlayerInfo ? RiderLevel(this, rider).hitDamage : 10.0f;
            if (rider && rider->pPlayerInfo) ShowShakePrompt(this, rider);
            if (rider)
                OSReport("Actor: %s %d starts a super charge with %s %d on its head\n", QVProp_TypeName(this), LogID(),
                         QVProp_TypeName(rider), rider->LogID());
        } else {
            GroundPlay(this, an.pCharge, 1.0f, 0.1f);
        }
    } else {
        GroundPlay(this, an.pChargeStart, 1.0f, 0.1f);
    }
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, false);
    if (pMovementObject) pMovementObject->flags |= kChargeMoveFlag;
}

void Actor::State_Charge_Update() {
    const ActorAnims& an = GroundAnims(this);
    const float t = pSM->fTimeInState;
    QVAnim* cur = GroundCurrentAnim(this);
    if (cur && GroundAnimFinished(this)) {
        // The start animation runs on into the rolling one, and a finished impact or end animation
        // closes the state. Other finished animations are left to the code below.
        if (cur == an.pChargeStart) {
            GroundPlay(this, an.pCharge, 1.0f, 0.0f);
        } else if (cur == an.pChargeImpact || cur == an.pChargeEnd) {
            SetState(ACTORSTATE_Idle, false, false);
            return;
        }
    }
    if (BastionMekkanAbility* b = pBastionMekkanAbility) {
        // The override is reset on every update and then raised again where needed, so the value
        // set for a wall bounce lasts only for the update that found the wall.
        m_iRotateTypeOverride = -1;
        const bool superAnim = b->pSuperChargeAnim && GroundCurrentAnim(this) == b->pSuperChargeAnim;
        if (superAnim) {
            m_iRotateTypeOverride = 3;
            SyncDriverAnims(ADF_SuperCharge, 0.1f, 0.0f);
        }
        b->Update();
        ActivateShield(false);
        if (b->bSuperCharge) {
            Actor* rider = GetMountDriver();
            if (rider && b->bRelease) {
                // This speed is used when the super-charge animation is not playing or the rider
                // has no player; otherwise the rider's level supplies it.
                float speed = 1.5f;
                if (superAnim) {
                    if (rider->pPlayerInfo) speed = RiderLevel(this, rider).superChargeSpeedModifier;
                    // The rider is thrown off.
                    ActorRiderData* driver = pMountableAbility ? pMountableAbility->GetDriverData() : nullptr;
                    // The seat number has to be read before the riders are removed. Without driver
                    // data, -1 is passed.
                    rider->ReleaseJumpTarget(this, driver ? driver->iAttachRefPoint : -1, false);
                    MountableAbility_RemoveRiders(this);
                    rider->m_mount.hActor = nullptr;
                    rider->TurnBladeOff(false);
                    rider->SetStateJump(AJT_Normal, nullptr, nullptr);
                    OSReport("Actor: %s %d lets its super charge go and throws %s %d off\n", QVProp_TypeName(this),
                             LogID(), QVProp_TypeName(rider), rider->LogID());
                }
                // With 15 shakes the robot stays in its super charge and rolls at the chosen
                // speed. With 14 it drops to normal speed and bSuperCharge is cleared, so the
                // ordinary charge checks further down apply from this same update.
                if (b->iShakeCount >= kShakesForSpeed) {
                    GroundPlay(this, an.pCharge, speed, 0.1f);
                } else {
                    GroundPlay(this, an.pCharge, 1.0f, 0.1f);
                    b->bSuperCharge = false;
                }
            } else if (b->ResolveCollisions(kCollisionReach) || t > kSuperChargeHurtTime) {
                // The damage is dealt on every update in which there is a collision, and on every
                // one after 20 seconds in the state, so a super charge cannot go on for ever.
                AlterHealth(-b->collisionDamage, DamageType_WorldCollision);
                // The return matters: running on would let the code below play charge animations
                // over the death state.
                if (m_health <= 0.0f) {
                    SetState(ACTORSTATE_Death, false, false);
                    return;
                }
            } else if (pMovementObject && (pMovementObject->flags & kWallContact)) {
                // A bounce off the wall.
                m_iRotateTypeOverride = 4;
                // Twice the wall normal is added to the facing. Head-on, (0,0,-1) with normal
                // (0,0,1) gives (0,0,1), a full reversal; sliding along the wall, (1,0,0) gives
                // (1,0,2), which points away from it. Both yaws are set, so the robot does not
                // turn gradually.
                if (QVCollisionResult* wall = pMovementObject->GetWallContact())
                    fTargetYaw = fYaw = TZMath_NormaliseAngle(TZMath_GetYaw(GetFacing() + wall->normal * 2.0f));
            }
            EmitSpeedLines(this);
        }
        // Tied to the rolling animation, so once the impact or end animation has started it is not
        // started again.
        if (!b->bSuperCharge && an.pCharge && GroundCurrentAnim(this) == an.pCharge) {
            const bool wall = pMovementObject && (pMovementObject->flags & kWallContact);
            // Collisions are resolved first and so happen even when a wall is touched. An impact
            // wins over the time limit, and the two seconds include the start animation.
            if (b->ResolveCollisions(kCollisionReach) || wall) GroundPlay(this, an.pChargeImpact, 1.0f, 0.1f);
            else if (t > kChargeEndTime) GroundPlay(this, an.pChargeEnd, 1.0f, 0.1f);
        }
    }
    m_attacked = 2.0f;
}

// The super charge is asked for before the state is entered, and State_Charge_Enter reads it. It
// therefore has to be cleared here, or the next ordinary charge would begin as a super one.
void Actor::State_Charge_Exit() {
    if (pBastionMekkanAbility) {
        pBastionMekkanAbility->bSuperCharge = false;
        pBastionMekkanAbility->iShakeCount = 0;
    }
    if (pWeaponLookAtAbility) WeaponLookAtAbility_SetEnabled(pWeaponLookAtAbility, true);
    if (pMovementObject) pMovementObject->flags &= ~kChargeMoveFlag;
}
