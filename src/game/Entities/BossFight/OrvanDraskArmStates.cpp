// The hover boss's arm states: the cloaked laser, the grapple and the
// harpoon.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/Animation/Animator.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Entities/Actors/Abilities/CloakingAbility.h"
#include "game/Entities/Actors/Abilities/TurretAbility.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/BeamLaser.h"
#include "game/Entities/AttachedItems/BlasterShield.h"
#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"
#include "game/Entities/BossFight/OrvanDrask.h"
#include "game/Entities/BossFight/OrvanDraskActions.h"
#include "game/Entities/BossFight/OrvanDraskStateHelpers.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Properties/Property.h"
#include "game/Messages/MsgListType.h"
#include "game/Entities/Core/World.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

using namespace orvan_states;

void OrvanDrask::State_OrvanChameleon_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    // Update sets this lock when the boss strikes and Exit leaves it set, so each new run has to
    // lift it before the boss can hide again.
    if (pCloakingAbility) pCloakingAbility->m_bLockDecloaked = false;
    SetPrimaryWeapon(ItemType_AnyProjectile);
    m_bHitActor = false;
    m_otherTimer = 0.0f;
    const OrvanDraskTemplateReflect* t = Data();
    const ChameleonAttack* c = t ? OrvanDrask_Entry(t->pChameleon, t->iChameleonCount, 0) : nullptr;
    // How long the boss stays cloaked before it strikes, drawn anew for each run between the
    // record's limits.
    m_testTime = c ? QVRand_Float(&gViewSeed, c->minInvisibleTime, c->maxInvisibleTime) : 0.0f;
}
void OrvanDrask::State_OrvanChameleon_Exit() {}
// Waits out the cloaked time, then decloaks, jumps to the goal's position facing the target and
// fires the beam. After that the start, loop and end clips carry the state to its close.
void OrvanDrask::State_OrvanChameleon_Update() {
    const OrvanDraskTemplateReflect* t = Data();
    const ChameleonAttack* c = t ? OrvanDrask_Entry(t->pChameleon, t->iChameleonCount, 0) : nullptr;
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (!c || !d) {
        SetOrvanState(STATE_HoverIdle);
        return;
    }
    SetTargetYaw();
    const QVVector3 H = GetPosition(), facing = GetFacing();
    // Recomputed on every tick because the laser holds a pointer to m_targetPos. With the boss at
    // (0, 100, 0) facing +z, a distance of 600 and a height of -100 give (0, 0, 600).
    m_targetPos = H + facing * c->laserEndDist;
    m_targetPos.y += c->laserEndY;
    if (pCloakingAbility && pCloakingAbility->m_state == CloakingAbility::Cloaked) {
        // Time counts only while the cloak is in its Cloaked state, so the fade into it does not
        // shorten the hidden time.
        m_otherTimer += gUpdateTimeDelta;
        if (m_otherTimer >= m_testTime) {
            pCloakingAbility->DeActivate();
            pCloakingAbility->m_bLockDecloaked = true;
            QVVector3 P;
            // Without a position from the running action the boss strikes from where it stands.
            if (ActionMovePos(P)) {
                if (GameEntity* tgt = pBrain ? pBrain->GetTarget() : nullptr) {
                    // Measured from the new position, not the present one, as the boss is about to
                    // be moved there.
                    QVVector3 y = tgt->GetPos() - P;
                    // A target right at the new position gives no direction, so a vector this
                    // short is replaced by zero and not normalised.
                    y = y.MagSquared() > 1e-12f ? Dir(y) : QVVector3::zero;
                    Actor::SetTargetYaw(y);
                    // Snaps to the new yaw at once; turning gradually would leave the boss facing
                    // the wrong way when the beam starts.
                    SetYaw(fTargetYaw);
                }
                // Must come after the yaw change and before the copy, so that the matrix holds the
                // new rotation. The translation row is then overwritten with the new position.
                UpdateTransform();
                Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
                m.m[3][0] = P.x;
                m.m[3][1] = P.y;
                m.m[3][2] = P.z;
                TeleportTransform(m, false);
                // The movement object is moved separately from the transform, so both have to be
                // given the new position.
                if (pMovementObject) pMovementObject->Teleport(P, 0x1FF);
            }
            Play(d->pChameleonAttack_Start);
            if (BeamLaser* laser = dynamic_cast<BeamLaser*>(GetActiveItem())) {
                // Asks for position and facing again because the values read at the top of this
                // call date from before the teleport.
                QVVector3 S = GetPosition() + GetFacing() * c->laserStartDist;
                S.y += c->laserStartY;
                laser->Start();
                laser->m_currentPos = S;
                // Passing the address lets the beam follow m_targetPos as later ticks update it.
                laser->m_pTargetPosPtr = &m_targetPos;
            }
        }
    }
    if (!Finished()) return;
    if (Playing(d->pChameleonAttack_Start)) {
        Play(d->pChameleonAttack_Loop, 0.0f);
    } else if (Playing(d->pChameleonAttack_Loop)) {
        // The beam is ended once its current point is within 20 units of the goal, as 20 squared
        // is 400, and this is tested only after the loop clip has finished. With no beam laser
        // active the end clip starts straight away.
        BeamLaser* laser = dynamic_cast<BeamLaser*>(GetActiveItem());
        if (!laser) {
            Play(d->pChameleonAttack_End, 0.0f);
        } else if (!laser->m_pTargetPosPtr || (laser->m_currentPos - *laser->m_pTargetPosPtr).MagSquared() < 400.0f) {
            laser->End();
            Play(d->pChameleonAttack_End, 0.0f);
        }
    } else if (Playing(d->pChameleonAttack_End)) {
        SetOrvanState(STATE_HoverIdle);
    } else {
        // None of the three attack clips is playing, as during the cloaked wait, so an idle clip
        // fills the time.
        Play(d->anims.pAttackIdle);
    }
}

void OrvanDrask::State_OrvanGraple_Enter() {
    m_iMoveTypeOverride = 3;
    m_iRotateTypeOverride = 4;
    SetMeleeWeapon(ItemType_AnyMelee);
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(d->pGrapleOutAnim);
    m_otherTimer = 0.0f;
    // A flag left from an earlier grapple would tie the prop to the rope end before the arm has
    // caught it.
    m_bRetract = false;
}
// Turns off the arm item and its damage here as well, since the state can be left before the
// clip's Disable event arrives.
void OrvanDrask::State_OrvanGraple_Exit() {
    SetItemOn(this, false);
    SetWeaponDamageEnable(activeItem, false, 1.0f, 0, 0, nullptr);
}
void OrvanDrask::State_OrvanGraple_Update() {
    WarnTarget(false);
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (!d) return;
    OrvanDrask_Action* goal = FightGoal();
    GameEntity* q = goal ? goal->GetHeldProp() : nullptr;
    if (q) {
        // Faces the prop while reaching for it and the usual target during the throw clip. In
        // between, while the prop is pulled in, no new yaw is set here.
        if (!Playing(d->pGrapleThrowAnim) && !m_bRetract) Actor::SetTargetYaw(Dir(q->GetPos() - GetPosition()));
        if (Playing(d->pGrapleThrowAnim)) SetTargetYaw();
        // Handled before the prop is placed, so that a Retract, Attach or Throw event takes effect
        // in the same tick.
        UpdateGrapleEvents(q);
        RangedMeleeWeapon* arm = Arm(this);
        if (m_bRetract && arm && arm->IsEnabled()) {
            // While the rope is pulled in, the prop is set onto the rope's end point, with an
            // identity rotation.
            Matrix m = Matrix::identity;
            m.m[3][0] = arm->rope.endPos.x;
            m.m[3][1] = arm->rope.endPos.y;
            m.m[3][2] = arm->rope.endPos.z;
            q->TeleportTransform(m);
        } else if (m_bAttach && pModel && d->m_attachRefPoint >= 0) {
            Matrix M;
            QVModel_CalculateRefPointWorldMatrix(pModel, d->m_attachRefPoint, &M);
            QVVector3 off(m_attachMatrix.m[3][0], m_attachMatrix.m[3][1], m_attachMatrix.m[3][2]);
            QVVector3 dir = off;
            const float len = dir.Normalize();
            const QVVector3 s = dir * std::min(400.0f * gUpdateTimeDelta, len);
            m_attachMatrix.m[3][0] -= s.x;
            m_attachMatrix.m[3][1] -= s.y;
            m_attachMatrix.m[3][2] -= s.z;
            M.m[3][0] += s.x;
            M.m[3][1] += s.y;
            M.m[3][2] += s.z;
            q->TeleportTransform(M);
        }
    } else {
        SetTargetYaw();
    }
    // Out, in and throw follow one another; the events inside those clips do the actual work.
    // After the throw the boss returns to the ground idle or the hover idle, depending on whether
    // it is on the floor.
    if (!Finished()) return;
    if (Playing(d->pGrapleOutAnim)) Play(d->pGrapleInAnim);
    else if (Playing(d->pGrapleInAnim)) Play(d->pGrapleThrowAnim);
    else SetOrvanState(OnFloor() ? STATE_Idle : STATE_HoverIdle);
}

// Turns animation events into grapple steps. The first chain handles at most one event per tick,
// in the order written, while Attach and RotateArm are tested apart and can coincide with it.
void OrvanDrask::UpdateGrapleEvents(GameEntity* q) {
    if (!pAnimator || !q) return;
    const QVVector3 H = GetPosition(), Q = q->GetPos();
    RangedMeleeWeapon* arm = Arm(this);
    OrvanDrask_Action* goal = FightGoal();
    GameEntity* held = goal ? goal->GetHeldProp() : nullptr;
    if (pAnimator->GetEventState("Enable")) {
        SetWeaponDamageEnable(activeItem, true, 1.0f, 0, 0, nullptr);
        SetItemOn(this, true);
        // m_groundSlamDir serves as scratch space here: Normalize turns it into a direction and
        // returns the distance. The value given to the arm grows with that distance, so a prop
        // 1000 units away gives 2727.
        m_groundSlamDir = Q - H;
        const float L = m_groundSlamDir.Normalize();
        if (arm) arm->SetTarget(Q, 2.727f * L);
        // The mesh part is hidden while the arm is out; the Disable event shows it again.
        if (pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, false, 0xF);
        Turret(this, true, 6);
        TurretAim(this, Q);
        Actor::SetTargetYaw(Dir(Q - H));
    } else if (pAnimator->GetEventState("Hold")) {
        // The hold point lies 40 units above the prop's own position.
        const QVVector3 at = Q + QVVector3(0.0f, 40.0f, 0.0f);
        if (arm) arm->HoldTarget(&at);
        if (held) {
            if (CollisionData* cd = held->GetPhysicsActor()) Still(cd);
            // Switches the prop's timer off while it is held; the Throw event switches it on
            // again.
            SendTo(held->FindProperty("Timer01"), MSG_Off);
        }
    } else if (pAnimator->GetEventState("Retract")) {
        // Measured again, since the distance can have changed since the Enable event.
        m_groundSlamDir = Q - H;
        const float L = m_groundSlamDir.Normalize();
        if (arm) arm->Retract(3.0f * L);
        m_bRetract = true;
        // Drops the rotation override for the pull; the RotateArm event sets it back to 4.
        m_iRotateTypeOverride = 0;
        // From here on Update teleports the prop itself, so its physics is disabled until the
        // throw enables it again.
        if (CollisionData* cd = q->GetPhysicsActor()) cd->Disable();
    } else if (pAnimator->GetEventState("Disable")) {
        if (pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, true, 0xF);
        SetItemOn(this, false);
        SetWeaponDamageEnable(activeItem, false, 1.0f, 0, 0, nullptr);
    } else if (pAnimator->GetEventState("DisableTurret")) {
        // On the floor the mesh part is shown again here; in the air that is left to the Disable
        // event.
        if (OnFloor() && pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, true, 0xF);
        Turret(this, false, 0);
    } else if (pAnimator->GetEventState("Throw")) {
        if (CollisionData* cd = q->GetPhysicsActor()) {
            // Physics has to be enabled and unfrozen before the throw message is sent, or the prop
            // could not react to the force.
            cd->Enable();
            cd->bIsFrozen = false;
            Still(cd);
        }
        // Applies the prop's own transform once more now that its physics is enabled, after ticks
        // in which it was moved with physics off.
        if (q->pLocalToWorld) q->TeleportTransform(*q->pLocalToWorld);
        // Prefers the brain's target and falls back on the player closest to the boss. With
        // neither, the throw message is still sent, with a null target.
        GameEntity* target = pAIBrain ? pAIBrain->GetTarget() : nullptr;
        if (!target)
            if (PlayerManager* pm = PlayerManager::Get())
                if (PlayerInfo* pi = pm->GetClosestPlayer(H)) target = pi->hEntity.pActor;
        MsgForceThrow m(this, target);
        q->Message(&m);
        // Update reads both flags right after this call. Clearing them here keeps it from putting
        // the prop back into the boss's grip in the tick of the throw.
        m_bRetract = m_bAttach = false;
        if (held) {
            QVMessage v{MSG_Vulnerable, nullptr};
            held->Message(&v);
            SendTo(held->FindProperty("Timer01"), MSG_On);
        }
    }
    if (pAnimator->GetEventState("Attach")) {
        // The attach point takes over from the rope, so Update must stop following the rope end.
        m_bRetract = false;
        m_bAttach = true;
        if (pModel && OrvanDescriptor() && OrvanDescriptor()->m_attachRefPoint >= 0) {
            QVModel_CalculateRefPointWorldMatrix(pModel, OrvanDescriptor()->m_attachRefPoint, &m_attachMatrix);
            // The translation now holds the gap from the attach point to the prop and no longer a
            // world position: a prop at x 120 with the point at x 100 stores 20.
            m_attachMatrix.m[3][0] = Q.x - m_attachMatrix.m[3][0];
            m_attachMatrix.m[3][1] = Q.y - m_attachMatrix.m[3][1];
            m_attachMatrix.m[3][2] = Q.z - m_attachMatrix.m[3][2];
        }
    }
    if (pAnimator->GetEventState("RotateArm")) {
        SetTargetYaw();
        m_iRotateTypeOverride = 4;
    }
}

void OrvanDrask::State_OrvanHarpoon_Enter() {
    m_iMoveTypeOverride = 4;
    m_iRotateTypeOverride = 4;
    SetMeleeWeapon(ItemType_AnyMelee);
    if (const OrvanDraskDescriptor* d = OrvanDescriptor()) Play(Slot(d->ppHarpoonAnims, 0));
    m_otherTimer = 0.0f;
    m_bRetract = false;
    // Allows one electricity effect for this run; Update clears the flag when it spawns it.
    m_bUseElectricity = true;
    SetTargetYaw();
}
// The Enable event turns the turret on, so it is turned off here even if the state ends before the
// Disable event.
void OrvanDrask::State_OrvanHarpoon_Exit() { Turret(this, false, 0); }
// Fires the arm through animation events, shocks whatever it has caught on each tick, and leaves
// the loop clip only after the record's stuck time.
void OrvanDrask::State_OrvanHarpoon_Update() {
    const OrvanDraskTemplateReflect* t = Data();
    const Harpoon* P = t ? OrvanDrask_Entry(t->pHarpoon, t->iHarpoonCount, 0) : nullptr;
    const OrvanDraskDescriptor* d = OrvanDescriptor();
    if (!P || !d) {
        SetOrvanState(STATE_Idle);
        return;
    }
    // The events are handled only when there is a fight goal; without one the boss just turns
    // towards its target.
    if (FightGoal()) {
        UpdateHarpoonEvents(pBrain ? pBrain->GetTarget() : nullptr);
        RangedMeleeWeapon* arm = Arm(this);
        // Whatever the arm has hooked. This need not be the brain's target, which is used only for
        // aiming.
        GameEntity* V = arm && arm->m_prop.IsValid() ? arm->m_prop.pEntity : nullptr;
        if (V) {
            MsgDamage dm(DamageType_Electricity, this, nullptr, this);
            dm.fExplosionForce = -1.0f;
            dm.iMekkanType = -1;
            // The record's damage is per second and is scaled by the frame time: 30 with a tick of
            // 0.02 seconds sends 0.6.
            dm.SetDamageAmount(P->damage * gUpdateTimeDelta);
            V->Message(&dm);
            // Refreshed on each tick because the spawned effect is given the address of this point
            // as well as its value; the end point is written once, at the spawn.
            actorFX.vElecStart = arm->GetPos();
            if (m_bUseElectricity) {
                m_bUseElectricity = false;
                actorFX.vElecEnd = V->GetPos();
                QVAnim* loop = Slot(d->ppHarpoonAnims, 1);
                // The effect's life follows the loop clip: 60 frames over 30 give 2.0. Without a
                // clip it is 0.
                const float life = loop ? (float)loop->totalFrames / 30.0f : 0.0f;
                MsgGetElectricityTarget ask{};
                ask.eType = MSG_GetElectricityTarget;
                ask.pSender = this;
                ask.pTarget = nullptr;
                // Asks the victim for its electricity target. The field starts as null and is
                // passed on as it comes back.
                V->Message(&ask);
                ElectricityFX::SpawnTree(actorFX.vElecStart, actorFX.vElecEnd, &actorFX.vElecStart, &actorFX.vElecEnd,
                                         QVVector4(0.5f, 0.7f, 1.0f, 1.0f), 4.0f, life,
                                         ask.pTarget);
            }
        }
    } else {
        SetTargetYaw();
    }
    // Counts time in the loop clip alone, so the firing clip does not use up the stuck time.
    if (Playing(Slot(d->ppHarpoonAnims, 1))) m_otherTimer += gUpdateTimeDelta;
    if (!Finished()) return;
    if (Playing(Slot(d->ppHarpoonAnims, 0))) Play(Slot(d->ppHarpoonAnims, 1), 0.0f);
    else if (Playing(Slot(d->ppHarpoonAnims, 1))) {
        // With a stuck time of 2, a timer at 1.9 keeps the boss in this clip and one at 2.1 starts
        // the closing clip.
        if (m_otherTimer > P->stuckTimer) Play(Slot(d->ppHarpoonAnims, 2), 0.0f);
    } else SetOrvanState(STATE_Idle);
}

void OrvanDrask::UpdateHarpoonEvents(GameEntity* T) {
    if (!pAnimator) return;
    const QVVector3 H = GetPosition();
    // Without a target the shot goes 5000 units ahead and 200 up: from the origin facing +x that
    // is (5000, 200, 0).
    const QVVector3 A = T ? T->GetPos() : H + GetFacing() * 5000.0f + QVVector3(0.0f, 200.0f, 0.0f);
    RangedMeleeWeapon* arm = Arm(this);
    if (pAnimator->GetEventState("Enable")) {
        SetWeaponDamageEnable(activeItem, true, 1.0f, 0, 0, nullptr);
        if (arm) {
            SetItemOn(this, true);
            m_groundSlamDir = A - H;
            const float L = m_groundSlamDir.Normalize();
            // Aims 100 units above the target's position, while the distance that scales the
            // second value is measured to the position itself. At 1000 units that value is 1660.
            arm->SetTarget(A + QVVector3(0.0f, 100.0f, 0.0f), 1.66f * L);
        }
        if (pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, false, 0xF);
        Turret(this, true, 6);
        TurretAim(this, A + QVVector3(0.0f, 100.0f, 0.0f));
        SetTargetYaw();
    } else if (pAnimator->GetEventState("Retract")) {
        if (arm) {
            m_groundSlamDir = A - H;
            const float L = m_groundSlamDir.Normalize();
            // Scaled by the present distance like the shot, but with a larger factor: 1000 units
            // give 6000 here.
            arm->Retract(6.0f * L);
            m_bRetract = true;
        }
    } else if (pAnimator->GetEventState("Disable")) {
        // Undoes what the Enable event did: item and damage off, the mesh part visible again and
        // the turret off.
        SetItemOn(this, false);
        SetWeaponDamageEnable(activeItem, false, 1.0f, 0, 0, nullptr);
        if (pModel && m_meleeSubObject >= 0) QVModel_EnableSubObject(pModel, SOT_Mesh, m_meleeSubObject, true, 0xF);
        Turret(this, false, 0);
    }
}
