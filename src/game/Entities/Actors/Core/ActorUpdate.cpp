// The actor's frame update: the brain first, then targets, the state machine
// with the movement around it, the transform, and after it the abilities,
// held items, weapons and effects. Other parts of the game rely on this
// order (brain input is read before the state update; the body's push
// velocity and pushed-into flag last one frame).
#include <algorithm>

#include "game/Animation/Animator.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/ActorFX.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Movement/Player_Platform.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Regions/RespawnRegion.h"
#include "game/Entities/Regions/RespawnRegionManager.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameUser/GameUser.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "gameplay/QVSound.h"
#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "gameplay/TZMath.h"
#include "gameplay/TZSound.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/input/QVInput.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

namespace {
constexpr float kPi = 3.14159265358979f;
// The same bit that Spawn clears under this name in ActorSpawn.cpp; change both together.
constexpr unsigned long long kInstantRespawn = 0x400;
constexpr int kDropInButton = 12;  // the engine input button a second player joins with

// The instant-challenge states under which a player's input may be unlocked.
bool ChallengeAllowsInput() {
    InstantChallengeManager* m = InstantChallengeManager::Get();
    // Without a challenge manager nothing holds the input back.
    if (!m) return true;
    const int s = m->m_challengeState;
    return s == CS_InActive || s == CS_PromptActive || s == CS_AttemptingTimedChallenge;
}

bool FeatureCamPlaying() {
    CameraManager* cm = CameraManager::Get();
    return cm && cm->IsFeatureCamPlaying();
}

bool MissionTalkPlaying() {
    BanterSystem* b = BanterSystem::Get();
    return b && b->GetCurrentPhraseType() == BANTER_MissionTalk;
}

bool PlacedAsPlayer(const Actor* a) {
    // The placement record is preferred to the actor's own flag word, which changes during play:
    // PreUpdate, for one, adds GEFLAG_DisableDraw to it.
    const GameEntityReflect* inst = a->Instance();
    return ((inst ? inst->gameEntityFlags : a->gameEntityFlags) & GEFLAG_Player) != 0;
}
}  // namespace

void Actor::RequestedState(int iActorState) {
    if (Actor* mount = GetMount()) {
        mount->RequestedState(iActorState);
        return;
    }
    // Only stored here. Spawn sets it back to -1, so a request does not outlive a respawn.
    requestedState = iActorState;
}

// Runs one frame. The movement object and the state machine are used without a test, so both must
// exist before the first call.
void Actor::Update() {
    const float dt = gUpdateTimeDelta;
    // May put the actor into the Dead state, so it comes before the IsDead tests below, which then
    // see this frame's result.
    PreUpdate();
    ForcePushSoundsUpdate();
    UpdateHeadLookAt();
    if (pPlayerInfo && !gb.bPauseGame) {
        pPlayerInfo->m_gameData.fTimeInLevel += dt;
        pPlayerInfo->GetPlayerProgressData()->AddIndivualStatistic(STAT_TOTAL_TIME, dt);
    }
    RegenerateHealth();
    // Kept before anything moves the body this frame. The ground height follows it unless the
    // state holds it: a jump begun at height 120 under ASF_KeepGroundHeight still reads 120 when
    // the actor is at 300.
    m_vLastPos = pMovementObject->GetPosition();
    if (!TestStateFlags(ASF_KeepGroundHeight)) m_fGroundHeight = m_vLastPos.y;
    // In the air the material of the last floor remains.
    if (QVCollisionResult* floor = pMovementObject->GetFloorContactAlways()) soundMaterialID = (int)floor->matID;
    // Stays set through the state, attack and weapon updates until the call with -1 further down,
    // so sound calls in between run with this player's controller.
    if (IsPlayerBrainActive()) TZSound_SetWiimote(pPlayerBrain->m_Controller);
    LitGameProp::Update();
    // The floor of -1 keeps an idle timer from running down without end.
    m_ignoreDamageTimer = std::max(m_ignoreDamageTimer - dt, -1.0f);
    if (pPlayerBrain) {
        if (ActorFX_RespawnEntering(actorFX)) {
            // Set anew on each frame of the effect, so the timer still has half a second to run
            // when the effect ends.
            m_ignoreDamageTimer = 0.5f;
            pPlayerBrain->m_bLockInput = true;
            pPlayerBrain->ClearInput();
        } else if (pPlayerBrain->m_bLockInput && !FeatureCamPlaying() && ChallengeAllowsInput() &&
                   !MissionTalkPlaying()) {
            // Releases the lock whoever set it. Code that wants to hold the input for longer needs
            // a condition in the test above, or its lock ends at the actor's next update.
            pPlayerBrain->m_bLockInput = false;
        }
    }
    m_attacked = std::max(m_attacked - dt, -1.0f);
    // The actor's own force power goes first; the player's is updated only if the actor has none.
    if (m_pForcePower) m_pForcePower->Update();
    else if (pPlayerInfo && pPlayerInfo->m_pForcePower) pPlayerInfo->m_pForcePower->Update();
    if (pPlayerInfo) {
        UpdatePowerUps();
        if (m_pSafePoint) {
            // Recorded only when the state permits it and the body is on the floor, so a point in
            // mid-air is not taken.
            if (TestStateFlags(ASF_SafePoint) && (pMovementObject->flags & MOVE_OnFloor))
                m_pSafePoint->SetSafePoint(pMovementObject->GetPosition());
            m_pSafePoint->fSafePointTimer += dt;
            m_pSafePoint->m_updateTimer += dt;
            // Restarts from zero and drops the excess: 2.03 becomes 0, not 0.03. The other timer
            // is not wrapped here.
            if (m_pSafePoint->fSafePointTimer >= 2.0f) m_pSafePoint->fSafePointTimer = 0.0f;
        }
    }
    if (!IsDead(false)) {
        if (pTargetting) pTargetting->Update(this);
        if (pJumpTargets) pJumpTargets->Update(this);
        // Tilt left by earlier moves is eased back to level. Mounted actors and vehicles keep
        // theirs, and a force-pushed actor keeps its pitch.
        if (!GetMount() && eActorType != AT_Vehicle) {
            fRoll = TZMath_Smooth(fRoll, 0.0f, kPi, dt);
            if (pSM->iState != ACTORSTATE_ForcePushed) fPitch = TZMath_Smooth(fPitch, 0.0f, 2.0f * kPi, dt);
        }
    }
    UpdateEmote();
    if (pAttachments) pAttachments->ResetTempDisable();
    CheckAnimEvents();
    // The kill test, the standing-on message and the transform below all work from the position
    // this step produces.
    UpdateActorStateAndMove();
    GameEntity::UpdateGroundColour();
    UpdateTestForKillIfOutsideFrustumPlanes();
    SendStandingOnMessage();
    UpdateTransform();
    UpdateRiders();

    // The turret and arm override arrays take their lengths from the template, so without one they
    // are skipped.
    const ActorTemplateReflect* t = GetTemplateReflect();
    if (pArmOverride && t)
        for (int i = 0; i < t->armOverrideCount; i++) {
            IBrain* brain = static_cast<IBrain*>(GetActiveBrain());
            pArmOverride[i].SetTarget(brain ? brain->GetTarget() : nullptr);
            pArmOverride[i].Update();
        }
    if (pSprintAbility) pSprintAbility->m_damageFilter.Update();
    if (pAutoBlockAbility) AutoBlockAbility_Update(pAutoBlockAbility);
    if (pTurretAbility && t)
        for (int i = 0; i < t->numTurrets; i++) pTurretAbility[i].Update();
    if (pCloakingAbility) CloakingAbility_Update(pCloakingAbility);
    if (pForcePushPower) ForcePushPower_Update(pForcePushPower);
    if (pSabotageMekkanAbility) pSabotageMekkanAbility->Update();
    if (pTrispindleMekkanAbility) pTrispindleMekkanAbility->Update();
    AttackSystem_Update();
    SliceSystem_Update();
    // Asked again because the state update or the frustum test may have killed the actor since the
    // check above.
    if (!IsDead(false)) ForceSystem_Update();
    if (pMorrakLightningPower) MorrakLightningPower_Update(pMorrakLightningPower);
    if (pIKAbility) IKAbility_Update(pIKAbility);
    if (pHeadLookAtAbility) pHeadLookAtAbility->Update();
    if (pShieldAbility) ShieldAbility_Update(pShieldAbility);
    if (pWeaponFiringAbility) WeaponFiringAbility_Update(pWeaponFiringAbility);
    if (pWeaponLookAtAbility) {
        WeaponLookAtAbility_SetTarget(pWeaponLookAtAbility, pBrain ? pBrain->GetTarget() : nullptr);
        WeaponLookAtAbility_Update(pWeaponLookAtAbility);
    }
    if (pAttachments) pAttachments->Update();
    EventWeaponFire();
    UpdateWeapons();
    // A second pass, now that attachments and weapons have been updated since the first.
    UpdateRiders();
    TZSound_SetWiimote(-1);
    // Firing is kept apart from the turret update above and comes after the attachments and
    // weapons have been brought up to date.
    if (pTurretAbility && t)
        for (int i = 0; i < t->numTurrets; i++) pTurretAbility[i].FireWeapon();
    // The old position is saved before the new one is read, so the pair spans the animation time
    // passed in this frame. Without a running animation script both end up equal.
    fLastAnimationPosition = fAnimationPosition;
    if (pAnimator && pAnimator->pAnimScr) fAnimationPosition = pAnimator->pAnimScr->currAnim.relPos;
    // Cleared after the movement has used them. A push given by another actor after this point
    // lasts until this actor's next update.
    pMovementObject->flags &= ~MOVE_PushAdded;
    pMovementObject->hActorPushedInTo = nullptr;
    FXUpdate();
    UpdateReticle();
    if (!GetMount()) comboManager.Update();
    pMovementObject->vPushVelocity = QVVector3::zero;
    CheckNetworkFlags();
    // Stops at the first value not above zero, so it may rest slightly below it.
    if (m_fFlinchTimer > 0.0f) m_fFlinchTimer -= dt;
    if (pPlayerInfo) pPlayerInfo->UpdateCostume(QVVector4());
    if (pStrafeAbility) StrafeAbility_UpdateWeight(pStrafeAbility, dt);
    if (pPlayerInfo && actorFX.powerupFX) {
        const PlayerProgressData* progress = pPlayerInfo->GetPlayerProgressData();
        ActorFX_UpdatePowerupFX(actorFX, progress);
    }
    if (pBigHeadAbility) BigHeadAbility_Update(pBigHeadAbility);
}

// Runs the brain, then kills an actor that has fallen into a respawn region. While a movie plays
// neither happens.
void Actor::PreUpdate() {
    if (PauseMenu_IsFMVPlaying()) return;
    if (!IsDead(false)) UpdateBrain();
    // The region is looked up only if the state asks for it or the actor falls faster than 1000: a
    // vertical velocity of -1200 is checked, one of -800 is not without the flag.
    if (!TestStateFlags(ASF_RespawnRegionCheck) && vVelocity.y >= -1000.0f) return;
    // Players and bosses are not killed by this test.
    if (pPlayerInfo || IsBoss()) return;
    RespawnRegionManager* regions = RespawnRegionManager::Get();
    RespawnRegion* region = regions ? regions->IsPointInsideRegion(GetPosition(), true) : nullptr;
    if (!region) return;
    // Has to come before lastDamageType is overwritten below, since the award depends on the
    // damage that sent the actor into the region.
    if (m_hLastActorToDamageThisActor.IsValid() && lastDamageType == DamageType_ForcePower) {
        Actor* killer = m_hLastActorToDamageThisActor.pActor;
        PlayerManager* players = PlayerManager::Get();
        PlayerInfo* p = players ? players->GetPlayerByEntity(killer) : nullptr;
        IBrain* brain = killer ? static_cast<IBrain*>(killer->GetActiveBrain()) : nullptr;
        // If the player's handle is valid, the killer must also be under a player brain at this
        // moment, so a kill made by the AI does not count.
        if (p && p->m_gameUser && (!p->hEntity.IsValid() || (brain && brain->IsPlayerBrain())))
            p->m_gameUser->AwardAchievement((GameUserAchievementID)(ACHIEVE_01 + 41), 1);
    }
    if (region->CanRespawn()) {
        // Health is filled although the actor is about to die; the flag marks the death as one
        // with an instant respawn.
        m_health = GetMaxHealth();
        iActorFlags |= kInstantRespawn;
    } else {
        m_health = 0.0f;
    }
    // The flag is used up here, so one fall from an edge decides the damage type of one death
    // only.
    if (m_ForceSystem_bFellFromEdge) {
        lastDamageType = DamageType_WorldCollision;
        m_ForceSystem_bFellFromEdge = false;
    } else {
        lastDamageType = DamageType_Region;
    }
    // Passes through Death and on to Dead within the frame, so the handlers of both states run,
    // while drawing is switched off in between.
    SetState(ACTORSTATE_Death, false, false);
    gameEntityFlags |= GEFLAG_DisableDraw;
    SetState(ACTORSTATE_Dead, false, false);
}

void Actor::UpdateBrain() {
    // Drop-in: an actor placed as a player, but not currently under its player brain, is taken
    // over when its own input device presses the button.
    if (pPlayerBrain && pPlayerInfo && PlacedAsPlayer(this) && !IsPlayerBrainActive() &&
        QVInput_Pressed(kDropInButton, (QVInputDevices)pPlayerInfo->index)) {
        SetActivePlayer(pPlayerInfo->index);
        // The exclusive or picks the other of two players: 0 gives 1 and 1 gives 0. Player indices
        // must stay within that pair.
        TeleportToPlayer(pPlayerInfo->index ^ 1);
    }
    if (!pBrain) return;
    PlayerManager* players = PlayerManager::Get();
    // During a feature camera an actor in a player slot gets neither input nor a brain update;
    // other actors carry on.
    if (players && players->GetPlayerSlot(this) != -1 && FeatureCamPlaying()) {
        pBrain->ClearInput();
        return;
    }
    if (IsPlayerBrainActive() && pPlayerBrain->pInput) {
        // The devices are read before pBrain->Update below, so the brain decides on this frame's
        // input and not the last one's.
        pPlayerBrain->pInput->Update();
        GameInput::UpdateActiveDevices();
        pPlayerBrain->wiiMoteController.UpdateController(this);
        pPlayerBrain->nunChuckController.UpdateController(this);
    }
    // A mount with a driver gives its AI brain this update in addition to the one for the current
    // brain.
    if (GetMountDriver() && pAIBrain) pAIBrain->UpdateWhileMounted();
    pBrain->Update();
}

// Ties the force push sounds to named animation events. Without an animator nothing happens, not
// even the update of the charge loop.
void Actor::ForcePushSoundsUpdate() {
    if (!pAnimator) return;
    QVVector3 pos = GetPosition();
    // Started at the actor, as the sound manager's PlaySound does.
    if (pAnimator->GetEventState("ForcePushStart") && m_ForcePush2Sound) m_ForcePush2Sound->Play(&pos);
    const bool charging = pAnimator->GetEventState("ForcePushCharge") != 0;
    if (QVSound* loop = m_ForceChargeLPSound) {
        // The flag makes each fade start once, when charging begins or ends, instead of on every
        // frame.
        if (charging && !m_bPlayingForceChargeLPSound) {
            loop->Play(&pos);
            // The last argument shrinks with the rise still to go: a loop caught at volume 0.25
            // gets 0.75, a silent one gets 1. Charging again during a fade-out thus picks up from
            // the current volume.
            loop->FadeVolume(loop->m_CurrentVolume, 1.0f, 1.0f - loop->m_CurrentVolume);
            m_bPlayingForceChargeLPSound = true;
        } else if (!charging && m_bPlayingForceChargeLPSound) {
            loop->FadeVolume(loop->m_CurrentVolume, 0.0f, 1.0f);
            m_bPlayingForceChargeLPSound = false;
        }
    }
    if (pAnimator->GetEventState("ForceBlast") && m_ForcePush1Sound)
        TZSound_Play3D(m_ForcePush1Sound->id, &pos, 0, 1.0f, false);
    if (pAnimator->GetEventState("ForcePush") && m_ForcePush1WeakSound)
        TZSound_Play3D(m_ForcePush1WeakSound->id, &pos, 0, 1.0f, false);
    // Also called when charging is over, so that the fade-out can run its course.
    if (m_ForceChargeLPSound) m_ForceChargeLPSound->Update(gUpdateTimeDelta);
}

void Actor::UpdateActorStateAndMove() {
    // A paused actor neither moves nor turns, but its state machine still runs and its time in
    // state still grows.
    if (!m_bPauseActor) Move_PreASMUpdate();
    pSM->Update();
    if (!m_bPauseActor) {
        Rotate_PostASMUpdate();
        Move_PostASMUpdate();
    }
}

void Actor::UpdateTransform() {
    // Starting from the current matrix keeps whatever the branches below do not replace. On a wall
    // that includes the position.
    Matrix m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    if (TestStateFlags(ASF_OnWall) && HasAbility2(AA2_WallWalk) && pWallWalkAbility) {
        const QVVector3 n = Normalise(pWallWalkAbility->vWallNormal);
        // The third axis points away from the facing, hence the minus. The side axis is the normal
        // crossed with it, and the second axis then comes out square to both. With normal (1,0,0)
        // and heading (0,1,0) the axes are (0,0,-1), (1,0,0) and (0,-1,0), so up equals the
        // normal. Normal and heading must not be parallel, as their cross product would be zero.
        const QVVector3 h = Normalise(-pWallWalkAbility->vWallHeading);
        const QVVector3 s = Normalise(-h.Cross(n));
        const QVVector3 u = Normalise(h.Cross(s));
        m.SetXAxis(s);
        m.SetYAxis(u);
        m.SetZAxis(h);
        if (pModel) QVModel_SetWorldMatrix(pModel, m);
        MoveTransform(m, true);
        return;
    }
    // The plane constraint and the platform come before the body's position is read, so a move
    // they make shows in this frame's matrix.
    if (m_p2DPlaneConstraint) m_p2DPlaneConstraint->AttachUpdate(this);
    if (pPlatform) pPlatform->UpdateAttachments(this);
    // A wall mount keeps the rotation already in the matrix and takes only the new position.
    if (!TestStateFlags(ASF_WallMount)) m.SetRotationPYR(QVVector3(fPitch, fYaw, fRoll));
    m.SetTranslation(pMovementObject->GetPosition());
    // Attachments are left out because Update brings them up to date itself later in the frame.
    MoveTransform(m, false);
}

// Returns true if the state was changed, so that a caller can stop working on the old one. An
// actor on a platform does not fall.
bool Actor::ChangeToFallStateIfInAir(float fMinTimeInState) {
    if ((pPlatform && pPlatform->hPlatform.IsValid()) || HasAbility(AA_SabotageMekkan, true)) return false;
    // The test for -1 must come first, as the previous state's data is found by using that number
    // as a table index. An attack begun on a rail goes back to the rail, not into a fall.
    if (pSM->iState == ACTORSTATE_RailAttack && pSM->iLastState != -1 && TestPrevStateFlags(ASF_OnRail)) {
        SetState(ACTORSTATE_RailIdle);
        return true;
    }
    // The time counts from the entry into the state, not from leaving the floor. With a minimum of
    // 0.2, a state entered 0.1 ago does not yet give way to a fall.
    if (!(pMovementObject->flags & MOVE_OnFloor) && pSM->fTimeInState > fMinTimeInState &&
        !HasAbility(AA_Vehicle)) {
        SetState(ACTORSTATE_Fall);
        return true;
    }
    return false;
}

void Actor::MoveTransform(const Matrix& m, bool bUpdateAttachments) {
    GameEntity::MoveTransform(m);
    if (pAttachments && bUpdateAttachments) {
        // Animation events are handled before the attachments, which then follow both the new
        // matrix and what the events changed.
        CheckAnimEvents();
        pAttachments->Update();
    }
}

void Actor::TeleportTransform(const Matrix& m, bool bUpdateAttachments) {
    GameEntity::TeleportTransform(m);
    if (pAttachments && bUpdateAttachments) {
        CheckAnimEvents();
        pAttachments->Update();
    }
}

namespace {

// The first of each of the player's moves below (wall jump, vault, rail walk,
// ledge moves, sprint, slides, the cheat move, rides, the force powers, the
// secondary fire, interaction, the stunned and dying states, the swings on
// bars ...) gives one line of the debug output, so that a run shows the moves
// its level offers.
// States that share a bit share their line.
void ReportFirstMove(Actor* a) {
    // Each bit is a position in the 64-bit word m_iMovesReported and must stay below 64. Numbers
    // 49 to 55 and 60 to 63 are free; reusing a taken one silences whichever of the two moves
    // comes second.
    static const struct {
        int state;
        int bit;
        const char* what;
    } kMoves[] = {{ACTORSTATE_JumpToWall, 0, "wall jump"},
                  {ACTORSTATE_Vault, 1, "vault"},
                  {ACTORSTATE_VaultUp, 44, "vault up onto a block"},
                  {ACTORSTATE_RailWalk, 2, "rail walk"},
                  {ACTORSTATE_LedgeGrab, 3, "ledge grab"},
                  {ACTORSTATE_LedgeGrabFromAbove, 3, "ledge grab"},
                  {ACTORSTATE_LedgeGrabFromAboveBackward, 3, "ledge grab"},
                  {ACTORSTATE_ShimmyRightTurn, 4, "shimmy round a corner"},
                  {ACTORSTATE_LedgeClimb, 5, "ledge climb"},
                  {ACTORSTATE_Sprint, 6, "sprint"},
                  {ACTORSTATE_SteepSlopeSlide, 7, "steep slide"},
                  {ACTORSTATE_CheatMove, 8, "cheat move"},
                  {ACTORSTATE_JumpToActorLand, 9, "landing on an actor"},
                  {ACTORSTATE_Driver, 10, "ride as a driver"},
                  {ACTORSTATE_FireSecondary, 11, "secondary fire"},
                  {ACTORSTATE_MorrakLightning, 12, "force lightning"},
                  {ACTORSTATE_ForcePush, 13, "force push"},
                  {ACTORSTATE_ForceBlast, 14, "force blast"},
                  {ACTORSTATE_ForceThrow, 15, "force throw"},
                  {ACTORSTATE_Interact, 16, "interaction"},
                  {ACTORSTATE_Stomp, 17, "stomp"},
                  {ACTORSTATE_Dash, 18, "dash"},
                  {ACTORSTATE_JumpToJumpPoint, 19, "jump to a jump point"},
                  {ACTORSTATE_JumpToActorSide, 20, "side jump"},
                  {ACTORSTATE_JumpToPlayerSide, 20, "side jump"},
                  {ACTORSTATE_LedgeDrop, 21, "ledge drop"},
                  {ACTORSTATE_ShimmyThinLedge, 22, "thin-ledge shimmy"},
                  {ACTORSTATE_ShimmyMoveToInnerCorner, 23, "shimmy into an inner corner"},
                  {ACTORSTATE_SpecialSlideAttack, 24, "slide attack"},
                  {ACTORSTATE_Swing, 25, "swing"},
                  {ACTORSTATE_Stunned, 26, "stun"},
                  {ACTORSTATE_Shield, 27, "shield"},
                  {ACTORSTATE_Reload, 28, "reload"},
                  {ACTORSTATE_Emote, 29, "emote"},
                  {ACTORSTATE_StabFlinch, 30, "stab flinch"},
                  {ACTORSTATE_Death, 31, "death"},
                  {ACTORSTATE_RailSprint, 32, "rail sprint"},
                  {ACTORSTATE_RailAttack, 33, "rail attack"},
                  {ACTORSTATE_RailLand, 34, "landing on a rail"},
                  {ACTORSTATE_WallSlide, 35, "wall slide"},
                  {ACTORSTATE_JumpFromWallToWall, 36, "jump from wall to wall"},
                  {ACTORSTATE_LedgeToWallSlide, 37, "sword slide from a ledge"},
                  {ACTORSTATE_JumpLockIdle, 38, "guard stance"},
                  {ACTORSTATE_SwingDismountToSwing, 39, "swing from bar to bar"},
                  {ACTORSTATE_SwingMount, 40, "climb onto a bar"},
                  {ACTORSTATE_SwingMountDropToSwing, 41, "drop from a bar to hanging"},
                  {ACTORSTATE_SwingSwitchDirection, 42, "turn round on a bar"},
                  {ACTORSTATE_SwingDismount, 43, "dismount from a bar"},
                  {ACTORSTATE_JumpTo2mEdge, 56, "jump up onto an edge"},
                  {ACTORSTATE_JumpFromWallToEdgeStart, 57, "jump from a wall up onto an edge"},
                  {ACTORSTATE_JumpFromWallBack180, 58, "turning jump off a wall"},
                  {ACTORSTATE_JumpFromWallFlipUp, 59, "flip over the top of a wall"},
                  {ACTORSTATE_JumpFromWallToJumpPointStart, 45, "jump from a wall to a jump point"},
                  {ACTORSTATE_JumpFromWallToRailStart, 46, "jump from a wall to a rail"},
                  {ACTORSTATE_JumpFromWallToSwingStart, 47, "jump from a wall to a swing bar"},
                  {ACTORSTATE_JumpLockJumpToTarget, 48, "locked jump to a target"}};
    for (const auto& m : kMoves) {
        const unsigned long long bit = 1ull << m.bit;
        // The bits belong to the actor, so two player actors each report their own first moves.
        if (a->pSM->iState == m.state && !(a->m_iMovesReported & bit)) {
            a->m_iMovesReported |= bit;
            OSReport("Actor: the player's first %s\n", m.what);
        }
    }
}

}  // namespace

// The entered state's data: overrides cleared, shield, attack state, the
// velocity and turn of some rules, the entry animation, the player's stick
// filter and camera target, then the attack action flags.
void Actor::OnStateEnter() {
    // The state machine calls this after setting iState and before the change and enter handlers,
    // and not for -1, so the number is a valid index here.
    const ActorStateData& d = actorStates[pSM->iState].stateData;
    // Overrides end with the state that set them. The new state's handlers run after this and may
    // set their own.
    fTurnSpeedOverride = 0.0f;
    m_iMoveTypeOverride = m_iRotateTypeOverride = -1;
    m_stateFlagsOff = 0;
    m_stateFlagsOn = 0;
    ActivateShield(!(d.iFlags & ASF_ShieldOff));
    if (d.pAFSMName) {
        const char* name = d.pAFSMName;
        // A state's attack name can be replaced once a piece of the actor has been sliced off.
        // Names are compared without regard to case, and the first match whose piece is gone wins.
        // The outer loop compares pointers, so it ends as soon as the name has been exchanged.
        if (const ActorTemplateReflect* t = GetTemplateReflect())
            for (int i = 0; i < t->iAttackSystemStateOverrideCount && name == d.pAFSMName; i++) {
                const AttackSystemStateOverride& o = t->pAttackSystemStateOverride[i];
                for (int k = 0; k < o.iAttackStateNameListCount; k++)
                    if (o.pAttackStateNameList[k] && QVString_CaseCompare(o.pAttackStateNameList[k], d.pAFSMName) == 0 &&
                        SlicedSystem_IsPieceRemoved(o.iSlicePieceIndex)) {
                        name = o.pAttackStateOverrideName;
                        break;
                    }
            }
        AttackSystem_SetState(Descriptor() ? Descriptor()->AttackSystem_FindState(name) : nullptr);
    } else if (!(d.iFlags & ASF_KeepAttackState)) {
        // A state without an attack name drops the running attack and its pending transition,
        // unless ASF_KeepAttackState lets them carry over.
        pCurrentAttackState = nullptr;
        pNextActorTransition = nullptr;
    }
    if (d.iMoveType == 12) vVelocity = QVVector3::zero;
    // This rotation rule turns the actor half round on entry. Its animation below therefore starts
    // without a blend and is updated at once, so the new pose appears together with the new yaw.
    if (d.iRotateType == 1) SetYaw(fYaw + kPi);
    if (d.pAnimName && pDescriptor && pAnimator) {
        if (QVAnim* anim = QVAnimDataSet_FindAnim(pDescriptor->pAnimScr, d.pAnimName)) {
            float speed = 1.0f;
            if (d.iMoveType == 8 && pJumpAbility && pJumpAbility->pSplineJump)
                speed = pJumpAbility->pSplineJump->GetAnimSpeed(anim);
            if (d.iRotateType == 1) {
                pAnimator->PlayAnim(anim, 0.0f, speed, 0.0f, 0.0f);
                pAnimator->Update(gUpdateTimeDelta);
            } else if (pAnimator->pAnimScr) {
                // The sequencer is let go first, as the animation is now set directly on the
                // script.
                pAnimator->pCurrentSequencer = nullptr;
                pAnimator->pAnimScr->SetAnim(anim, speed, d.fAnimTweenRate, 0, -1);
                // Without a tween the pose is brought up to date now instead of at the animator's
                // next update.
                if (d.fAnimTweenRate == 0.0f) pAnimator->Update(gUpdateTimeDelta);
            }
        }
    }
    if (IsPlayerBrainActive()) {
        ReportFirstMove(this);
        // A stick at 0.3 counts in a state with filtered input, where the dead zone is 0.1, and is
        // ignored in the others, where it is 0.45.
        pPlayerBrain->SetLeftAnalogDeadZone(d.iFlags & ASF_FilteredInput ? 0.1f : 0.45f);
        if (d.iFlags & ASF_CameraFrustumTarget) CameraAddPlayerTarget();
    }
    // Comes last because the attack state and the animation must already be those of the new
    // state.
    AttackSystem_ProcessAttackActionFlags(-1, true);
}
