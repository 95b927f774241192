// Target actions: where the player's presses meet the targets the target
// finder holds. Each action is guarded by its ability; a press is consumed
// only when a state started (a slide consumes the jump-lock press instead,
// and a slice press is consumed even when the prop has no slice).
#include <cstdio>

#include "game/Camera/CameraManager.h"
#include "game/Camera/TargetFrustumManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Kinds/Vardan.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/LevelProps/InteractProp.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/PZHud.h"
#include "gameplay/Tools.h"

namespace {

// Peeking leaves the press pending, so several actions can look at the same press and only the one
// that starts has to pop it.
bool Peek(Actor* a, GameInputAction button) { return a->pBrain && a->pBrain->PeekPressed(button); }
void Pop(Actor* a, GameInputAction button) {
    if (a->pBrain) a->pBrain->PopPressed(button);
}
float MoveMagnitude(Actor* a) { return a->pBrain ? a->pBrain->GetMoveMagnitude() : 0.0f; }
bool InState(const Actor* a, int state) { return a->pSM && a->pSM->iState == state; }
bool StateHas(const Actor* a, unsigned long long flags) {
    return a->pSM && a->pSM->iState >= 0 && a->TestStateFlags(flags);
}
// Handles are checked at each use, so a target that has become invalid reads as no target.
GameEntity* ValidEntity(const GameEntityHandle& h) { return h.IsValid() ? h.pEntity : nullptr; }

// The HUD block of the player steering the actor, or null.
PlayerHud* Hud(Actor* a) {
    PZHud* hud = PZHud::Get();
    if (!hud || !a->pPlayerInfo || a->pPlayerInfo->index < 0 || a->pPlayerInfo->index > 1) return nullptr;
    return &hud->m_player[a->pPlayerInfo->index];
}

bool IsRiderTarget(int type) {
    return type == TMT_DriverTarget || type == TMT_GunnerTarget || type == TMT_PassengerTarget;
}

void DetachFromRail(Actor* a) {
    if (a->pRailAbility) a->pRailAbility->Detach(a);
}

// Starts a slide to the record's target when the actor can slide; true when it did.
bool StartSlide(Actor* a, const TargetDataSlide& rec) {
    // The sprint press that leads here is not popped by the slide, so the state check keeps a
    // press still pending from starting the slide over.
    if (!a->HasAbility(AA_Slide) || InState(a, ACTORSTATE_Slide) || !a->pSlideAbility) return false;
    a->SetFrustumTargetPos(rec.vSlidePos);
    // The slide's target, start, end and speed are filled in before SetState, so they are in place
    // when the state begins.
    a->pSlideAbility->Init(rec.hCurrentTarget, a->pMovementObject ? a->pMovementObject->vPos : a->GetPosition(),
                           rec.vSlidePos, rec.fSlideSpeed);
    a->SetState(ACTORSTATE_Slide, false, false);
    return true;
}

}  // namespace

// The actions are tried in a fixed order: hover, jump, slide, interact, slice. The first that
// succeeds returns true and ends the call, so a press for a later one stays pending.
bool Actor::UpdateTargetActions(bool a_onRail, bool bQueuedJump, bool bJumpFromActor) {
    // Hover.
    if (Peek(this, GIA_Hover) && HasAbility2(AA2_Hover, true) && pHoverAbility && pHoverAbility->IsJetPackEnabled() &&
        pMovementObject && pMovementObject->GetFloorContact()) {
        Pop(this, GIA_Hover);
        SetState(ACTORSTATE_StrafeHover, false, false);
        return true;
    }

    ActorTargetting* t = pTargetting;
    // A queued jump or the 0x20 flag counts as a jump press even with no button down.
    if (t && (bQueuedJump || Peek(this, GIA_Jump) || (iActorFlags & 0x20))) {
        // A boost transition goes ahead of every jump target and uses up the press itself.
        if (CheckBoostStateTransition()) {
            Pop(this, GIA_Jump);
            return true;
        }
        bool jumped = false;
        TargetDataAutoMove& autoMove = t->targetDataAutoMove;
        TargetDataMove& move = t->targetDataMove;
        TargetDataMove& jumpLock = t->targetDataMoveJumpLock;
        if (autoMove.iType != TMT_None) {
            // An auto-move target keeps the press from the move targets, vault or not.
            const bool vault = autoMove.iType == TMT_AutoVault || autoMove.iType == TMT_AutoVaultUp;
            // A vault needs the stick pushed. With a neutral stick nothing starts, the move
            // targets are still passed over, and the press stays pending because jumped remains
            // false.
            if (vault && HasAbility(AA_Vault) && MoveMagnitude(this) > 0.0f) {
                if (a_onRail) DetachFromRail(this);
                SetStateVault(autoMove.iType == TMT_AutoVault ? ACTORSTATE_Vault : ACTORSTATE_VaultUp,
                              autoMove.vTargetPos, autoMove.vTargetNormal);
                jumped = true;
            }
        } else if (move.iType != TMT_None || jumpLock.iType != TMT_None) {
            bool ontoActor = IsRiderTarget(jumpLock.iType);
            // Stepping up counts as a jump onto an actor unless the target is the very mount this
            // actor is on and that mount has a driver.
            if (jumpLock.iType == TMT_StepupTarget) {
                Actor* mount = GetMount();
                ontoActor = !(mount && ValidEntity(jumpLock.hCurrentTarget) == mount && mount->GetDriver());
            }
            const bool canJump = HasAbility(AA_Jump);
            const bool moved = MoveMagnitude(this) > 0.0f;
            // A jump onto an actor outranks the move target but needs the caller's bJumpFromActor.
            // Without it the switch looks at move.iType alone, so a lone jump-lock target starts
            // nothing.
            if (ontoActor && HasAbility(AA_Jump, true) && bJumpFromActor) {
                SetStateJumpToActor(jumpLock);
                jumped = true;
            } else {
                switch (move.iType) {
                    case TMT_BoostTarget:
                        // The assignment inside the condition is intended: jumped records whether
                        // the ability allows the jump, and the same value decides if the state is
                        // set and the press popped.
                        if ((jumped = canJump)) SetStateJump(AJT_BoostTarget, &move.vTargetPos, nullptr);
                        break;
                    case TMT_WallTarget:
                        if ((jumped = canJump)) SetStateJumpToWall(move.vTargetPos, move.vTargetNormal);
                        break;
                    case TMT_RailTarget:
                    case TMT_Plane2DTarget:
                        // Rails and 2D planes need the stick pushed as well as the ability; with a
                        // neutral stick the press is kept.
                        if ((jumped = canJump && moved)) SetStateJumpToRail(move.vTargetPos);
                        break;
                    case TMT_2MetreEdgeTarget:
                        if (!(jumped = canJump)) break;
                        // The same edge target starts a different jump from a wall, where the
                        // on-wall flag is set, than from anywhere else.
                        if (StateHas(this, ASF_OnWall))
                            SetStateJumpFromWallToEdge(move.vTargetPos, move.vTargetNormal);
                        else
                            SetStateJump(AJT_2mEdge, &move.vTargetPos, &move.vTargetNormal);
                        break;
                    case TMT_SwingTarget:
                        // The swing depends on its own ability and not on AA_Jump. The actor
                        // leaves the rail only after that check, so a refused swing keeps it
                        // attached.
                        if (!(jumped = HasAbility(AA_Swing))) break;
                        if (a_onRail) DetachFromRail(this);
                        SetStateJumpToSwing(move.hCurrentTarget.pEntity, move.vTargetPos, move.vTargetNormal,
                                            ACTORSTATE_JumpToSwingProp);
                        break;
                    case TMT_JumpPoint:
                    case TMT_JumpPointSoftLock:
                        // A jump point needs the stick pushed, except on a wall, where a neutral
                        // stick will do.
                        if ((jumped = canJump && (moved || StateHas(this, ASF_OnWall))))
                            SetStateJumpToJumpPoint(ValidEntity(move.hCurrentTarget), move.vTargetPos,
                                                    move.iTargetRefPointIndex, move.iType == TMT_JumpPointSoftLock);
                        break;
                    case TMT_LedgeGrabWallTarget:
                        if ((jumped = canJump)) {
                            // The float just above 120.
                            QVVector3 below = move.vTargetPos - QVVector3(0.0f, 120.00001f, 0.0f);
                            // The jump aims below the ledge and not at it: a target at height 500
                            // gives a jump to about 380.
                            SetStateJump(AJT_Normal, &below, &move.vTargetNormal);
                        }
                        break;
                    default:
                        break;
                }
            }
        }
        // A jump that failed its checks falls through to the actions below with its press still
        // pending.
        if (jumped) {
            Pop(this, GIA_Jump);
            return true;
        }
    }

    // In a jumping state the call ends here, so the interact prompt is neither shown nor closed
    // and no slide or slice can start.
    if (StateHas(this, ASF_Jumping)) return false;

    // Slide.
    if (t && Peek(this, GIA_Sprint) && MoveMagnitude(this) > 0.0f) {
        bool slid = false;
        // A valid slide target shuts out the enemy one even when its slide is refused; the enemy
        // record is tried only if the first handle is invalid.
        if (t->targetDataSlide.hCurrentTarget.IsValid())
            slid = StartSlide(this, t->targetDataSlide);
        else if (t->targetDataSlideEnemy.hCurrentTarget.IsValid())
            slid = StartSlide(this, t->targetDataSlideEnemy);
        if (slid) {
            Pop(this, GIA_JumpLock);
            return true;
        }
    }

    // Interaction: the interact target names its interactive prop. An actor
    // with no HUD block to prompt on and no interact press has nothing to do
    // with it, so its record is left unread (most actors, every frame).
    PlayerHud* hud = Hud(this);
    GameEntity* interactTarget =
        t && (hud || Peek(this, GIA_Interact)) ? ValidEntity(t->targetDataInteract.hCurrentTarget) : nullptr;
    InteractProp* prop = nullptr;
    if (interactTarget) {
        // The target is asked for its interactive prop by message, since it need not be one
        // itself. m_pEntity starts null and a dynamic_cast of null gives null, so an unanswered
        // message ends as no prop.
        MsgIsType ask;
        ask.eType = MSG_IsTypeInteract;
        ask.pSender = nullptr;
        ask.m_pEntity = nullptr;
        t->targetDataInteract.hCurrentTarget.Message(&ask);
        prop = dynamic_cast<InteractProp*>(ask.m_pEntity);
    }
    if (!prop) {
        if (hud) hud->ClosePrompt();
    } else if (prop->m_ignoreActorType != (int)eActorType) {
        if (prop->m_enablePrompt && hud) hud->ShowButtonPrompt(0);
        if (Peek(this, GIA_Interact)) {
            // The blade is turned on before the prop has answered, so it comes on even if the
            // interaction is then refused.
            if (eActorType == AT_Vardan)
                if (Vardan* hero = dynamic_cast<Vardan*>(this)) hero->TurnBladeOn();
            // The message is both request and reply: the prop reports success and the position to
            // use. Both start from neutral values, so a prop that does not respond counts as a
            // refusal.
            MsgInteracting use;
            use.eType = MSG_Interacting;
            use.pSender = nullptr;
            use.m_pSender = this;
            use.m_bSuccessful = false;
            use.m_targetPos = QVVector3::zero;
            use.m_bStopInteracting = false;
            t->targetDataInteract.hCurrentTarget.Message(&use);
            // Only an accepted interaction changes state and uses up the press. After a refusal
            // the press stays pending and the slice check still runs.
            if (use.m_bSuccessful) {
                // The position is stored before SetState, so it is in place when the interact
                // state begins.
                vInteractPos = use.m_targetPos;
                SetState(ACTORSTATE_Interact, false, false);
                Pop(this, GIA_Interact);
                return true;
            }
        }
    }

    // Slicing: the target's record is read only on a melee press.
    GameEntity* sliceTarget = t && Peek(this, GIA_Melee) ? ValidEntity(t->targetDataSliceProp.hCurrentTarget) : nullptr;
    if (sliceTarget) {
        Destructable* d = dynamic_cast<Destructable*>(sliceTarget);
        // A target that is not a Destructable gives type 0, which matches neither state; the press
        // is still popped and the call still returns true.
        const int sliceType = d ? d->GetCurrentStageSliceType() : 0;
        if (sliceType == 1) SetState(ACTORSTATE_SlicePropHorizontal, false, false);
        else if (sliceType == 2) SetState(ACTORSTATE_SlicePropVertical, false, false);
        Pop(this, GIA_Melee);
        return true;
    }
    return false;
}

bool Actor::UpdateJumpLockTargetActions(bool bForce) {
    // bForce stands in for the button press but not for a target: without a fitting one the call
    // still returns false.
    if (!pTargetting || (!bForce && !Peek(this, GIA_Jump))) return false;
    TargetDataMove& move = pTargetting->targetDataMove;
    TargetDataMove& jumpLock = pTargetting->targetDataMoveJumpLock;
    bool jumped = false;
    // A jump point in the move record is taken before any actor in the jump-lock record. Abilities
    // are not checked here, unlike in UpdateTargetActions.
    if (move.iType == TMT_JumpPoint || move.iType == TMT_JumpPointSoftLock) {
        SetState_JumpLockJumpToJumpPoint(ValidEntity(move.hCurrentTarget), move.vTargetPos, move.iTargetRefPointIndex,
                                         move.iType == TMT_JumpPointSoftLock);
        jumped = true;
    } else if (IsRiderTarget(jumpLock.iType) || jumpLock.iType == TMT_StepupTarget) {
        SetState_JumpLockJumpToTarget(jumpLock);
        jumped = true;
    }
    if (!jumped) return false;
    Pop(this, GIA_Jump);
    return true;
}

bool Actor::FrustumTargetCheck(const char* name, const QVVector3& a_targetPos, float a_fTargetRadius) {
    char lowGravityName[64];
    // In low gravity the check uses a separate frustum whose name has "_LowGravity" added, so
    // "JumpLock" becomes "JumpLock_LowGravity". The buffer lives as long as the function, which
    // keeps the redirected name valid; a longer name would be cut at 63 characters.
    if (gb.bIsLowGravityEnabled) {
        snprintf(lowGravityName, sizeof lowGravityName, "%s_LowGravity", name);
        name = lowGravityName;
    }
    // Frustums restrict only actors under an active player brain; for others every target passes.
    if (!IsPlayerBrainActive()) return true;
    TargetFrustumManager* frustums = TargetFrustumManager::Get();
    TargetFrustumInfo info;
    // A frustum that cannot be found rejects the target, whereas IsPlayerTargetPosInFrustum
    // accepts it when the camera supplies none.
    if (!frustums || !frustums->GetFrustum(name, &info) || !info.pFrustum) return false;
    // The target is a sphere and fails only when it lies wholly behind a plane. With a radius of
    // 150, a signed distance of -100 still passes and -200 fails.
    for (const QVVector4& p : info.pFrustum->planes_n)
        if (p.x * a_targetPos.x + p.y * a_targetPos.y + p.z * a_targetPos.z + p.w < -a_fTargetRadius) return false;
    if (!IsPlayerTargetPosInFrustum(a_targetPos)) return false;
    const float cone = info.pFrustumData ? info.pFrustumData->coneRange : 0.0f;
    // A cone range of 0 or less means no distance limit. The comparison uses squares: with a range
    // of 500, a target 600 away gives 360000 against 250000 and fails.
    return !(cone > 0.0f) || (a_targetPos - info.vSrcPos).MagSquared() <= cone * cone;
}

bool Actor::IsPlayerTargetPosInFrustum(const QVVector3& a_vTargetPos) {
    if (!IsPlayerBrainActive()) return true;
    CameraManager* cm = CameraManager::Get();
    const QVFrustum* frustum = nullptr;
    int planes = 0;
    if (cm) cm->GetPlayerClampFrustum(&frustum, &planes);
    if (!frustum) return true;
    // The sphere around the target has this actor's own body radius, or 0 without a movement
    // object, so the test asks about room for this actor at that spot.
    const float radius = pMovementObject ? pMovementObject->fRadius : 0.0f;
    return Tools_IsSphereInsideEnabledFrustumPlanes(
        frustum, QVVector4(a_vTargetPos.x, a_vTargetPos.y, a_vTargetPos.z, radius), (unsigned int)planes, false,
        nullptr);
}

// The pending frustum target goes to the active camera, which keeps it in
// view until the next state is requested.
void Actor::CameraAddPlayerTarget() {
    if (!IsPlayerBrainActive() || !(iActorFlags & 0x10ull)) return;
    // The flag is a one-time request, cleared before the camera is looked up. If no camera is
    // active the request is dropped and not retried on a later call.
    iActorFlags &= ~0x10ull;
    CameraManager* cm = CameraManager::Get();
    if (Camera* cam = cm ? cm->GetActiveCamera() : nullptr) cam->FrustumTargetAdd(this, vFrustumTargetPos);
}

void Actor::CameraRemovePlayerTarget() {
    if (!IsPlayerBrainActive()) return;
    CameraManager* cm = CameraManager::Get();
    if (Camera* cam = cm ? cm->GetActiveCamera() : nullptr) cam->FrustumTargetRemove(this);
}
