// The mount set-ups: how a rider travels onto each kind of mount (a jump
// onto its top, a jump from one mount to another, a spline jump onto a hover
// platform or into a hover tank's hatch), and what each kind does when its
// driver starts and stops driving.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/MeleeWeapon.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/core/QVString.h"
#include "qv/render/QVModel.h"

namespace {

constexpr float kPi = 3.14159265f;
// A rider this far above the point it jumps to is launched from there.
constexpr float kLaunchHeight = 200.0f;
// The hit a rider deals the mount it jumps off onto another.
constexpr float kLeaveMountDamage = 20.0f;
constexpr int kDamageType_WorldCollision = 4;

// Null when the actor has no jump ability, so callers test the result before touching the jump.
ActorSplineJump* SplineJumpOf(Actor* a) { return a->pJumpAbility ? a->pJumpAbility->pSplineJump : nullptr; }

// The member pointer picks which pair of splines to read, and the pair holds the normal spline
// first and the low-gravity one second. A null result is allowed: Init takes it as a jump that has
// already ended.
JumpSpline* TypeSpline(Actor* a, JumpSplinePair ActorJumpSplines::*which) {
    const ActorDescriptor* d = a->Descriptor();
    return d && d->pJumpSplines ? (d->pJumpSplines->*which)[gb.bIsLowGravityEnabled ? 1 : 0] : nullptr;
}

// Starts the spline jump to p with the spline; the jump's group is set by the caller.
ActorSplineJump* StartJump(Actor* a, JumpSplinePair ActorJumpSplines::*which, QVVector3* p, float scale) {
    ActorSplineJump* sj = SplineJumpOf(a);
    // Init resets the target group to -1, clears hTarget and turns teleporting off. Whatever a
    // caller wants in those fields must therefore be written after this call, as the set-ups below
    // do.
    if (sj) sj->Init(a, 0, TypeSpline(a, which), p, ASJ_ToPoint, scale, nullptr);
    return sj;
}

// The horizontal direction to p, or the actor's facing when p is right above or below it.
QVVector3 FlatDirTo(Actor* a, const QVVector3& p) {
    QVVector3 dir = p - a->GetPosition();
    dir.y = 0.0f;
    // The test is on the squared length, so a horizontal gap under about 0.32 units counts as
    // right above or below. This keeps Normalise away from a vector of almost no length.
    if (dir.Dot(dir) > 0.1f) return Normalise(dir);
    return a->GetFacing();
}

const ActorAnims& AnimsOf(const Actor* a) { return GroundAnims(a); }

// The rider's sword lands the hit on the mount it leaves: a weapon hit of
// the first blade it carries.
void BladeHit(Actor* rider) {
    AttachmentManager* am = rider->pAttachments;
    if (!am) return;
    // Slots are searched in order and the search ends at the first blade, so a rider with two
    // blades still reports one hit.
    for (int i = 0; i < AttachmentManager::kSlots; i++) {
        const AttachmentManager::SlotData& s = am->m_slot[i];
        if (!s.pItem || !(s.animType & ItemType_Blade)) continue;
        MsgMyWeaponHit hit{};
        hit.eType = MSG_MyWeaponHit;
        hit.pSender = nullptr;
        hit.vHitPos = rider->GetPosition();
        hit.vNormal = QVVector3(0.0f, 0.0f, -1.0f);
        hit.vHitDir = QVVector3(1.0f, 0.0f, 0.0f);
        hit.pWeapon = dynamic_cast<MeleeWeapon*>(s.pItem);
        hit.pHitEntity = nullptr;
        // The message goes to the rider itself, as news of its own weapon's hit. The damage to the
        // mount is a separate message sent by JumpToDriverSetup.
        rider->Message(&hit);
        return;
    }
}

// The flag has the opposite sense of the argument: vulnerable clears the bit. A null mount is
// ignored, so callers can pass GetMount() unchecked.
void SetVulnerable(Actor* mount, bool vulnerable) {
    if (!mount) return;
    if (vulnerable) mount->iActorFlags &= ~kInvulnerableFlag;
    else mount->iActorFlags |= kInvulnerableFlag;
}

}  // namespace

// The seat is reserved before the mode is looked at, so both ways of mounting hold it. Mode 0
// hands over to the jump, while mode 1 seats the rider within this call.
void Actor::DriverSetup(Actor* mount, QVVector3* p, int refPoint, unsigned int mode) {
    ReserveJumpTarget(mount, refPoint);
    if (mode == 0) {
        JumpToDriverSetup(mount, p, refPoint);
        return;
    }
    if (mode != 1) return;
    SetState(ACTORSTATE_Driver);
    // The seat and mount are stored before the mount message goes out, so code run by that message
    // can already read them from the rider.
    m_mount.refPoint = refPoint;
    m_mount.hActor = mount;
    MsgMountActor msg(this, refPoint, 0.0f, false);
    mount->Message(&msg);
    if (m_reticle) {
        m_reticle->SetReticleSet(AIR_Vehicle);
        m_reticle->m_ShowTargetting = m_reticle->m_reticleSets[AIR_Vehicle].m_showOnSecondary;
    }
}

// Sets up the flight, then the animation, then the final yaws. The signs of two dot products
// against the flight direction drive the choices: whether the rider faces along the jump, and
// whether the mount does.
void Actor::JumpToDriverSetup(Actor* mount, QVVector3* p, int refPoint) {
    const QVVector3 to = p ? *p : mount->GetPosition();
    const QVVector3 dir = FlatDirTo(this, to);
    const bool riderAlong = GetFacing().Dot(dir) > 0.0f;
    const float mountDot = mount->GetFacing().Dot(dir);

    Actor* oldMount = GetMount();
    const bool wasMounted = oldMount != nullptr;
    // -1 marks that no combo action was achieved, and only another value is paid out. The cast
    // drops fractions, so 12.7 points add 12.
    float points = -1.0f;
    AttackSystem_ComboActionAchieved(&points);
    if (pPlayerInfo && points != -1.0f)
        if (PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData())
            progress->AdjustForcePoints((int)points, false, false, false);

    QVVector3 target = to;
    ActorSplineJump* sj = nullptr;
    if (bLaunch) {
        // With neither a given point nor stick movement above 0.01 the scale is 0. Init then
        // squeezes the spline's forward length to nothing and the boost goes straight up.
        const bool moving = p || (pBrain && pBrain->GetMoveMagnitude() > 0.01f);
        sj = StartJump(this, &ActorJumpSplines::pJumpBoost, &target, moving ? 1.0f : 0.0f);
    } else {
        sj = StartJump(this, wasMounted ? &ActorJumpSplines::pJumpFromActorToActor : &ActorJumpSplines::pJumpToActorTop,
                       &target, 1.0f);
        if (sj) {
            // The rider is placed on the spline point each frame instead of being moved by the
            // step. With the second flag off, this lasts for the whole jump, even once the rider
            // is clear of collision.
            sj->bUseTeleport = true;
            sj->bChangeFromTeleportToMoveWhenOutOfCollision = false;
        }
        mount->SetState(ACTORSTATE_MountedDriverStart);
        // Set after this jump's spline was chosen, so it affects later code only, such as the
        // launch branch of a following call. A rider at height 350 with its target at 100 is 250
        // above it and sets the flag.
        bLaunch = GetPosition().y - to.y > kLaunchHeight;
    }
    if (sj) sj->iJumpTargetGroup = refPoint;
    SetState(mount->pPlayerInfo ? ACTORSTATE_JumpToPlayerSide : ACTORSTATE_JumpToActor);

    const float splineYaw = sj ? sj->GetYaw() : fYaw;
    float yaw = splineYaw;
    const ActorAnims& an = AnimsOf(this);
    if (!wasMounted) {
        QVAnim* anim = an.pJumpToActorFromGround;
        if (anim) GroundPlay(this, anim, sj ? sj->GetAnimSpeed(anim) : 1.0f, 0.0f);
        TurnBladeOn();
    } else {
        // The attack versions of the jump need the ability and a clear 0x80000 actor flag;
        // otherwise the plain ones play.
        const bool attack = HasAbility2(AA2_AttackJump, true) && !(iActorFlags & 0x80000ull);
        QVAnim* anim;
        // The rider's facing picks the clip, but the yaw follows the mount alone: half a turn is
        // added exactly when mountDot is not positive. With the rider at 0.7 and the mount at
        // -0.4, the 180 clip or the back jump plays and the yaw gains pi. Both then end up facing
        // the same way, since the mount's target yaw below uses the same rule.
        if (riderAlong && mountDot > 0.0f) {
            anim = attack ? an.pAttackJump : an.pJump;
        } else if (riderAlong) {
            anim = attack ? an.pAttackJump180 : an.pJumpBack;
            yaw = splineYaw + kPi;
        } else if (mountDot > 0.0f) {
            anim = attack ? an.pAttackJumpBack180 : an.pJumpBack180;
        } else {
            anim = attack ? an.pAttackJumpBack : an.pJumpBack;
            yaw = splineYaw + kPi;
        }
        if (anim) GroundPlay(this, anim, sj ? sj->GetAnimSpeed(anim) : 1.0f, 0.0f);
        AttachedItem* shield = oldMount->GetShield();
        // The parting hit needs the rider to be still on the old mount after the state change
        // above. A player's mount is spared, and so is one whose shield is ready.
        if (GetMount() == oldMount && !oldMount->pPlayerInfo && !(shield && shield->IsReady())) {
            TurnBladeOn();
            MsgDamage hit(kDamageType_WorldCollision, this, nullptr, this);
            hit.SetDamageAmount(kLeaveMountDamage);
            hit.fExplosionForce = -1.0f;
            hit.iMekkanType = -1;
            oldMount->Message(&hit);
            BladeHit(this);
        }
    }
    SetYaw(yaw);
    const ActorTemplateReflect* mt = mount->GetTemplateReflect();
    // The mount lines up with the jump by the smaller turn, never more than a quarter circle:
    // along it when it already faces that way, against it otherwise. Mounts with chargeable toys
    // keep their own yaw.
    if (!mt || mt->iChargeableToyCount <= 0) mount->SetTargetYaw(mountDot > 0.0f ? splineYaw : splineYaw + kPi);
}

// No spline is started here, so the rider's own yaw stands in for the spline yaw that
// JumpToDriverSetup uses when it lines the mount up.
void Actor::DriverSetup_JumpLock(Actor* mount, QVVector3* p) {
    TurnBladeOn();
    mount->SetState(ACTORSTATE_MountedDriverStart);
    const QVVector3 dir = FlatDirTo(this, p ? *p : mount->GetPosition());
    mount->SetTargetYaw(mount->GetFacing().Dot(dir) > 0.0f ? fYaw : fYaw + kPi);
}

// p must point to a position, because Init reads it for a jump to a point; unlike DriverSetup,
// nothing here falls back to the mount's own position.
void Actor::GLYDSetup(Actor* mount, QVVector3* p, int refPoint, unsigned int mode) {
    ReserveJumpTarget(mount, refPoint);
    ActorSplineJump* sj = SplineJumpOf(this);
    if (mode == 0) {
        if (!sj) return;
        StartJump(this, &ActorJumpSplines::pJump, p, 1.0f);
        sj->iJumpTargetGroup = refPoint;
        SetYaw(sj->GetYaw());
        if (QVAnim* anim = AnimsOf(this).pJump) GroundPlay(this, anim, sj->GetAnimSpeed(anim), 0.1f);
        SetState(ACTORSTATE_JumpToGlyd);
        return;
    }
    if (mode != 1) return;
    // Mode 1 ties the rider to the mount before the flight, whereas mode 0 leaves m_mount alone.
    m_mount.refPoint = refPoint;
    m_mount.hActor = mount;
    if (sj) {
        StartJump(this, &ActorJumpSplines::pJump, p, 1.0f);
        sj->iJumpTargetGroup = refPoint;
        sj->hTarget = mount;
        SetYaw(sj->GetYaw());
        if (QVAnim* anim = AnimsOf(this).pJump) GroundPlay(this, anim, sj->GetAnimSpeed(anim), 0.1f);
        SetState(ACTORSTATE_JumpToGlydLand);
    } else {
        // A rider without a spline jump cannot fly there, so it boards at once and both actors go
        // straight to their driving states.
        MsgMountActor msg(this, refPoint, 0.0f, false);
        mount->Message(&msg);
        mount->SetState(ACTORSTATE_MountedGlyd);
        SetState(ACTORSTATE_Driver);
    }
}

void Actor::GLYDTakeoverSetup(Actor* mount, QVVector3* p, int refPoint, unsigned int) {
    ReserveJumpTarget(mount, refPoint);
    ActorSplineJump* sj = SplineJumpOf(this);
    // The mode is ignored, and m_mount is not filled in here because the mount still has its
    // driver.
    if (!sj) return;
    StartJump(this, &ActorJumpSplines::pJump, p, 1.0f);
    sj->iJumpTargetGroup = refPoint;
    SetYaw(sj->GetYaw());
    if (QVAnim* anim = AnimsOf(this).pJump) GroundPlay(this, anim, sj->GetAnimSpeed(anim), 0.1f);
    // The flight to the front rail: the hero hangs there and kicks the driver off from it.
    SetState(ACTORSTATE_JumpToGlydFront);
}

// The passed point, seat and mode are unused. The target is the inside reference point named by
// the mount's first HVK ability, or reference point 0 when it has none.
void Actor::HVKSetup(Actor* mount, QVVector3*, int, unsigned int) {
    const ActorTemplateReflect* t = mount->GetTemplateReflect();
    const int inside = t && t->iHVKAbilityCount > 0 ? t->pHVKAbility[0].iInsideRefPointIndex : 0;
    Matrix m = Matrix::identity;
    if (mount->pModel) QVModel_CalculateRefPointWorldMatrix(mount->pModel, inside, &m);
    else if (mount->pLocalToWorld) m = *mount->pLocalToWorld;
    QVVector3 q = m.Translation3();
    if (ActorSplineJump* sj = SplineJumpOf(this)) {
        StartJump(this, &ActorJumpSplines::pJump, &q, 1.0f);
        SetYaw(sj->GetYaw());
        sj->hTarget = mount;
    }
    m_mount.hActor = mount;
    SetState(ACTORSTATE_JumpInsideHVK);
    mount->iActorFlags |= 0x8ull;
}

// Each kind's driver enter and exit.

void Actor::JWEnter() { TurnBladeOn(); }
void Actor::JWExit() { TurnBladeOff(false); }

void Actor::RWLKEnter() {
    SetVulnerable(GetMount(), true);
    if (const ActorDescriptor* d = Descriptor()) GroundPlay(this, d->anims.pRWLKIdle, 1.0f, 0.1f);
}

// Needs GetMount() to still return the mount when driving stops, because a null one would leave
// the flag cleared.
void Actor::RWLKExit() {
    SetVulnerable(GetMount(), false);
    if (const ActorDescriptor* d = Descriptor()) GroundPlay(this, d->anims.pRWLKIdle, 1.0f, 0.1f);
}

void Actor::TumbleRushEnter() {
    if (Actor* mount = GetMount()) mount->SetState(ACTORSTATE_RQTumbleRush);
    // Starts the walk and sprint mix from zero; TumbleRushTransition sets it to 1 when the rider
    // leaves the idle.
    fBlendWeight = 0.0f;
}

void Actor::HarrierEnter() {
    TurnBladeOn();
    if (const ActorDescriptor* d = Descriptor()) GroundPlay(this, d->FindAnim("Attack_Land_K7_1A"), 1.0f, 0.1f);
}

void Actor::HarrierExit() { TurnBladeOff(false); }
