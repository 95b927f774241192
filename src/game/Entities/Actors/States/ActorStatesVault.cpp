// Vaults over a low obstacle and up onto a higher one. The animation drives
// the body: by its root motion until the hand touches the edge, then by a
// pull that puts the hand on the edge point; its "Exit" event or its end
// hands the actor back to normal movement.
#include <algorithm>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "qv/render/QVModel.h"

namespace {

constexpr int kGrabEdgeEvent = 24;
// The movement body's jump bits, cleared when the vault hands over.
constexpr unsigned int kJumpBits = 0x40 | 0x80 | 0x100;

ActorVault* VaultData(Actor* a) { return a->pVaultAbility ? a->pVaultAbility->pVaultData : nullptr; }

void VaultEnter(Actor* a, QVAnim* anim, float speed) {
    a->fTurnSpeedOverride = 10.0f;
    GroundPlay(a, anim, speed, 0.1f);
}

void SettleBody(Actor* a) {
    a->pMovementObject->flags &= ~kJumpBits;
    a->pMovementObject->Move(QVVector3::zero, false);
}

// The vault's animation has ended, or the type lacks it (then nothing is waited for).
bool VaultAnimDone(Actor* a, bool vaultOver) {
    return GroundAnimDone(a, vaultOver ? GroundAnims(a).pVault : GroundAnims(a).pVaultUp);
}

void VaultUpdate(Actor* a, bool vaultOver) {
    ActorVault* v = VaultData(a);
    MovementObject* body = a->pMovementObject;
    Animator* an = a->pAnimator;
    if (!v || !body) {
        a->SetState_IdleWalkRunJumpAttackFall();
        return;
    }
    const ActorDescriptor* d = a->Descriptor();
    const int hand = d ? d->iHandNodeIndex : -1;
    // Without a hand node there is nothing to pull to the edge: the root motion alone moves the body.
    if (an && an->GetEventState(kGrabEdgeEvent) && a->pModel && hand >= 0) {
        Matrix m;
        QVModel_CalculateNodeWorldMatrix(a->pModel, hand, &m);
        const QVVector3 offset = m.Translation3() - a->GetPosition();
        const QVVector3 desired = v->vTargetPos - offset;
        const float t = std::min(1.0f, 10.0f * a->pSM->fTimeInState);
        body->Teleport(v->vInitialPos + (desired - v->vInitialPos) * t, 0x1ff);
    } else {
        if (vaultOver && an) an->SetSpeedMultiplier(1.0f);
        const QVVector3 root = an && an->pLVE ? *an->pLVE : QVVector3::zero;
        QVVector3 p = body->GetPosition() + v->vDirection * -root.z;
        p.y += root.y;
        body->Teleport(p, 0x1ff);
    }
    if (an && an->GetEventState("Exit") && a->CheckRunWalkJumpTransition(0.1f)) {
        SettleBody(a);
        return;
    }
    if (VaultAnimDone(a, vaultOver)) {
        SettleBody(a);
        a->SetState_IdleWalkRunJumpAttackFall();
    }
}

}  // namespace

void Actor::SetStateVault(int a_iActorState, const QVVector3& a_vEdgePos, const QVVector3& normal) {
    ActorVault* v = VaultData(this);
    if (!v || !pMovementObject) return;
    v->vInitialPos = pMovementObject->GetPosition();
    v->vTargetPos = a_vEdgePos;
    v->vDirection = -normal;
    v->fDistScale = 0.0f;
    v->fTime = 0.0f;
    SetTargetYaw(v->vDirection);
    SetState(a_iActorState, false, false);
}

void Actor::State_Vault_Enter() { VaultEnter(this, GroundAnims(this).pVault, 0.8f); }
void Actor::State_Vault_Exit() {}
void Actor::State_Vault_Update() { VaultUpdate(this, true); }

void Actor::State_VaultUp_Enter() { VaultEnter(this, GroundAnims(this).pVaultUp, 1.0f); }
void Actor::State_VaultUp_Exit() {}
void Actor::State_VaultUp_Update() { VaultUpdate(this, false); }
