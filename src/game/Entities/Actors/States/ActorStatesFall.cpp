// Falling and landing. A fall waits for floor contact (or a ledge, a rail,
// a slope or the jump-lock hold); a landing picks its animation by the
// height fallen and the stick and leaves for a jump, the jump lock, a
// walk-run start or the general idle/move choice. The override state's
// handlers are virtual and belong to the classes that use it.
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/IBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/States/ActorStatesGround.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/VibrationManager.h"

namespace {

// The landing animation this state may have started (the plain, running or
// heavy one). With none playing, the landing is over at once.
bool LandAnimFinished(Actor* a) {
    const ActorAnims& an = GroundAnims(a);
    QVAnim* cur = GroundCurrentAnim(a);
    const bool landing = cur && (cur == an.pLand || cur == an.pLandRun || cur == an.pLandHeavy);
    return !landing || GroundAnimFinished(a);
}

bool BrainHolds(Actor* a, GameInputAction action) { return a->pBrain && a->pBrain->Held(action); }

}  // namespace

void Actor::SetState_Land() {
    if (CheckLineAttachTransition(100.0f)) return;
    if (CheckForSlopeSlideTransition(false)) return;
    SetState(ACTORSTATE_Land);
}

// Fall.

void Actor::State_Fall_Enter() {
    pMovementObject->flags &= ~MOVE_OnFloor;
    GroundPlay(this, GroundAnims(this).pFall, 1.0f, 0.1f);
    if (vVelocity.y > 0.0f) vVelocity.y = 0.0f;
    if (Actor* mount = GetMount())
        if (mount->pMountableAbility) MountableAbility_RemoveAllRiders(mount->pMountableAbility);
    m_mount.hActor = nullptr;
}

void Actor::State_Fall_Exit() { iActorFlags &= ~0x200ull; }

void Actor::State_Fall_Update() {
    if (CheckForLedgeGrabTransition()) return;
    pMovementObject->flags |= MOVE_Airborne;
    // A sabotage robot does not fall: it lands at once.
    if ((pMovementObject->flags & MOVE_OnFloor) || HasAbility(AA_SabotageMekkan, true)) {
        SetState_Land();
        return;
    }
    if (!(iActorFlags & 0x200) && BrainHolds(this, GIA_JumpLock)) SetState(ACTORSTATE_JumpLock);
}

// Land.

void Actor::State_Land_Enter() {
    pMovementObject->flags &= ~(unsigned int)MOVE_Jumping;
    AttackSystem_SetActive(true);
    vVelocity = QVVector3::zero;
    const float m = GroundMoveMagnitude(this);
    const ActorAnims& an = GroundAnims(this);
    const ActorTemplateReflect* t = GetTemplateReflect();
    const float fallen = m_fGroundHeight - pMovementObject->GetPosition().y;
    if (an.pLandHeavy && t && fallen > t->fHeavyLandHeight) {
        GroundPlay(this, an.pLandHeavy, 1.0f, 0.0f);
        VibrationManager* vibration = VibrationManager::Get();
        if (vibration && pPlayerInfo && IsPlayerBrainActive())
            vibration->VibrationPlay(pPlayerInfo->index, GIVE_Strike, 0.6f, 2.0f);
    } else if (m >= 0.01f && (HasAbility(AA_SmoothTransitions, false) || an.pLandRun)) {
        GroundPlay(this, an.pLandRun, 1.0f, 0.0f);
    } else {
        GroundPlay(this, an.pLand, 1.0f, 0.0f);
    }
    m_mount.hActor = nullptr;
}

void Actor::State_Land_Exit() {}

void Actor::State_Land_Update() {
    if (CheckForSlopeSlideTransition(false)) return;
    if (ChangeToFallStateIfInAir(0.2f)) return;
    if (UpdateTargetActions(false, false, false)) return;
    QVAnim* land = GroundAnims(this).pLand;
    if (land && GroundCurrentAnim(this) == land) {
        // The plain landing can be left at any moment.
        if (HasAbility(AA_Jump, false) && pBrain && pBrain->PopPressed(GIA_Jump)) {
            SetStateJump(AJT_Normal, nullptr, nullptr);
            return;
        }
        if (BrainHolds(this, GIA_JumpLock)) {
            SetState_JumpLockIdle(false);
            return;
        }
        if (GroundMoveMagnitude(this) > 0.0f && CanMove()) {
            SetState(ACTORSTATE_WalkRunStart);
            return;
        }
    }
    if (pAnimator && pAnimator->GetEventState("Exit")) {
        if (GroundJumpPressed(this)) {
            SetStateJump(AJT_Normal, nullptr, nullptr);
            return;
        }
        if (BrainHolds(this, GIA_JumpLock) && !(iActorFlags & 0x80000)) {
            SetState_JumpLockIdle(false);
            return;
        }
    }
    if (LandAnimFinished(this)) SetState_IdleWalkRunJumpAttackFall();
}
