// The actor's creation and teardown: what it makes when its instance has
// loaded (in a fixed order), what it releases, and taking it in and out of
// play.
#include <new>

#include "game/Animation/Animator.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "gameplay/TZSpline.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Abilities/SpawnAbility.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Movement/Player_Platform.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Regions/RespawnRegionManager.h"
#include "game/Entities/Placements/Spawner.h"
#include "game/UI/Hud/Reticle.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/render/Animation.h"
#include "qv/render/QVAnimScript.h"
#include "qv/render/QVModel.h"

// InitEvents receives this table without a count, so the closing nullptr is what marks its end. A
// new name has to go in before it.
const char* Actor::pAnimScriptEventNames[] = {
    "BladeOn", "BladeOff", "BladeOffButNotPermanently", "BladeOn01", "BladeOff01", "BladeOn02", "BladeOff02",
    "SwingMount", "SwingDismount", "TrailOn", "DisableAttachment", "WeaponNodeOverride", "Fire", "Toggle",
    "Dismount", "Slice", "StartJump", "DoubleJump", "CheckJumpTargets", "Mounted", "TrapOn", "TrapOff", "Shatter",
    "SpawnMekkan", "GrabEdge", "DisableCollision", "Stun", "Damage", "Button", "Super", "StompEffectFwd",
    "StompEffectRear", "ShockWave", "DisableLookAt", "EnableLookAt", "Force", "Blast", "Throw", "ShakeCamera",
    nullptr,
};

// The position here is the position in the descriptor's iBoneIndex: 0 is the left calf, 1 the
// right calf, 2 the chest. LoadDone walks both with the same index up to 3, so reordering the
// names moves the bones other code reads.
const char* const Actor::ActorNodeStr[3] = {"z_L_Calf", "z_R_Calf", "z_Chest"};

namespace {
// The player flag of a game-entity flag word.
bool HasPlayerFlag(unsigned int flags) { return (flags & GEFLAG_Player) != 0; }

// An array of n objects made with their default constructors; null for none.
template <class T>
T* NewArray(int n) {
    // A count of zero or less gives null instead of an empty array, so a caller can test the
    // pointer and skip its setup loop. What comes from here must be released with DeleteArray,
    // because it was made with new[].
    return n > 0 ? QV_NEW T[n] : nullptr;
}
// The pointer is taken by reference so that the member itself becomes null. Later tests such as
// "if (pSM)" style guards then see the object as gone, and a second call does nothing.
template <class T>
void Delete(T*& p) {
    delete p;
    p = nullptr;
}
// The counterpart of NewArray: pTurretAbility and pArmOverride go through here, as plain delete on
// a new[] block is undefined behaviour.
template <class T>
void DeleteArray(T*& p) {
    delete[] p;
    p = nullptr;
}
}  // namespace

// The combo manager gets its owner here, ahead of LoadDone, which may load combo data into it.
// Deinit closes it again.
void Actor::Init() {
    LitGameProp::Init();
    comboManager.Init(this);
    m_bLargeForceBlast = false;
    selfDestructCounter = -1;
    bWasBladeDeath = false;
}

// The descriptor, the template and the model may each be null, so their uses are guarded and a
// fallback value (null, -1, 0 or 0xFFFF) is stored instead. The order of the steps carries
// dependencies: the movement object exists before the player's flags are put on it, the
// attachments before weapons are activated, the abilities before the blends stored in them, and
// the state machine starts last, when the rest of the actor is filled in.
void Actor::LoadDone() {
    ActorDescriptor* desc = Descriptor();
    const ActorTemplateReflect* t = GetTemplateReflect();
    pSpawnPoint = nullptr;
    // The bit is set for a type whose template lacks the player flag, and also for "a_DeckCrew"
    // even if its template has that flag. It is or-ed in, so loading several actors with the same
    // descriptor changes nothing after the first, and it is in place before the base class's
    // LoadDone runs.
    if (desc && t && (!HasPlayerFlag(t->gameEntityFlags) || (desc->pName && Str_CompareIgnoreCase(desc->pName, "a_DeckCrew") == 0)))
        desc->colObjDesc.ignoreMatID |= 0x10000000;
    LitGameProp::LoadDone();
    if (pAnimScr) pAnimScr->InitEvents(pAnimScriptEventNames);
    // A gunner a player may aim carries its own on-screen reticle; the HUD
    // draws it while a player holds the actor (SetActivePlayer enables it).
    m_reticle = nullptr;
    // Without the ability m_reticle stays null, which Deinit tests before tearing it down. The
    // owner is set after Init, so Init cannot rely on it.
    if (HasAbility2(AA2_Reticle, true)) {
        m_reticle = QV_NEW Reticle;
        m_reticle->Init();
        m_reticle->CreateMaterials();
        m_reticle->m_owner = this;
    }

    pForceChargeLPSoundEmitter = nullptr;
    pCurrentPowerupSound = nullptr;
    currentPowerupType = -1;
    fWakeupTime = 0.0f;
    pTargetting = nullptr;
    pCamera = nullptr;
    m_isSpawned = false;
    m_sideStepAnim = -1;
    m_attackFlags = 0;
    m_fGroundHeight = 0.0f;
    pTempDriver = nullptr;
    m_bBoss = m_bForceShatter = m_bLockShatter = false;
    m_pEmoteAnim = nullptr;
    pCurrentAttackState = nullptr;
    pNextActorTransition = nullptr;
    m_pSafePoint = nullptr;
    m_sprintSpeedMultiplier = 1.0f;
    m_pDeathScript = nullptr;
    // The pointer is cleared on the line before, so it holds null and not a stray value when
    // CreateDeathScript starts.
    CreateDeathScript();
    InitNetworkVariables();

    // Sounds.
    for (QVSound** s : {&m_pJetpackBlastSound, &m_pJetpackLPSound, &m_pJetpackReleaseSound, &m_pSliceSound,
                        &m_pBladeImpactSound, &m_pEngineSound, &m_pEngineIdleSound, &m_pEngineRevSound,
                        &m_pEngineSlowDownSound, &m_pEngineTurnSound, &m_pMoveSound, &m_ForcePush1Sound,
                        &m_ForcePush1WeakSound, &m_ForcePush2Sound, &m_ForceChargeLPSound, &m_ForcePushReleaseSound,
                        &m_PowerupDamageX2Sound, &m_PowerupInvincibleSound, &m_RespawnSound, &m_DeathSound,
                        &m_SabotageMekkanSpinSound, &m_pLightningBallSound})
        *s = nullptr;
    m_engineSoundEmitter = nullptr;
    m_engineRevReady = true;
    bPlayingMinigame = false;
    m_bPlayingForceChargeLPSound = false;
    // The sound pointers were all nulled above, so with no resource tracker they simply stay null.
    // The template names thirteen of them and the lightning ball has a fixed name; the rest, such
    // as the slice and engine sounds, are not created here.
    if (ResourceTracker* rt = GetResourceTracker()) {
        if (t) {
            struct {
                QVSound** out;
                const char* name;
            } const sounds[] = {
                {&m_pJetpackBlastSound, t->pJetpackBlastSound},
                {&m_pJetpackLPSound, t->pJetpackLPSound},
                {&m_pJetpackReleaseSound, t->pJetpackReleaseSound},
                {&m_ForcePush1WeakSound, t->pForcePush1WeakSound},
                {&m_ForcePush1Sound, t->pForcePush1Sound},
                {&m_ForcePush2Sound, t->pForcePush2Sound},
                {&m_ForceChargeLPSound, t->pForceChargeLPSound},
                {&m_ForcePushReleaseSound, t->pForcePushReleaseSound},
                {&m_PowerupDamageX2Sound, t->pPowerupDamageX2Sound},
                {&m_PowerupInvincibleSound, t->pPowerupInvincibleSound},
                {&m_RespawnSound, t->pRespawnSound},
                {&m_DeathSound, t->pDeathSound},
                {&m_SabotageMekkanSpinSound, t->pSabotageMekkanSpinSound},
            };
            // A type may leave a sound unnamed; its pointer then stays null, so a user of these
            // members has to test them.
            for (const auto& s : sounds)
                if (s.name) rt->CreateSound(s.out, s.name);
        }
        // This sound does not depend on the template, so it is requested even when there is none.
        rt->CreateSound(&m_pLightningBallSound, "VarkosLightningStart");
    }

    // 0xFFFF means "no such bone" and is stored in all three entries when the actor lacks the
    // ability or has no model. The indices sit in the descriptor, not in the actor.
    if (desc)
        for (int i = 0; i < 3; i++)
            desc->iBoneIndex[i] = HasAbility2(AA2_UseChestAndFeetBones, true) && pModel
                                      ? Tools_GetMatchingNodeIndex(pModel, ActorNodeStr[i])
                                      : 0xFFFF;
    m_attacked = 0.0f;
    fBlendWeight = 1.0f;
    m_shotCounter = 0;
    m_numFlinches = 0;

    // From the current heap, as the actor's other records: made right after
    // its collision record and collision object and before its target finder
    // and brain, it lies beside them, so one actor's frame reads one stretch
    // of memory rather than reaching into another heap for its body.
    pMovementObject = QV_NEW MovementObject;
    // Without a template the body gets a radius and height of zero; the object itself is made
    // regardless, and the player setup below writes to its flags without a test.
    pMovementObject->Init(this, t ? t->collisionRadius : 0.0f, t ? t->collisionHeight : 0.0f);

    fCrouchAmount = fAIActionReadyScale = fTurnSpeedOverride = 0.0f;
    fRoll = fPitch = 0.0f;
    // The actor stands upright, facing the way its placement turns it (its
    // transform is rebuilt from the yaw every frame, so the placement's own
    // rotation would otherwise be lost at the first update).
    fYaw = fTargetYaw = TZMath_NormaliseAngle(TZMath_GetYaw(pLocalToWorld ? pLocalToWorld : &loadInfo.localToWorld));
    m_ignoreDamageTimer = fTargetRoll = fBounceOffset = 0.0f;
    vVelocity = m_vIceSlideVelocity = hitDirection = QVVector3::zero;
    activeItem = ItemLocation_None;
    activeItemAnimSet = secodaryActiveItemAnimSet = -1;
    requestedState = -1;
    m_mount = MountData{};
    bLaunch = false;
    pushTimer = 0.0f;
    fireButton = GIA_FirePrimary;
    m_bSuperQuake = false;
    m_damagePercent = 0.0f;

    // Null when there is no model, and reused below for the homing bombs and the chest bone. Each
    // of those lookups tests it first.
    Animation* modelAnim = pModel ? QVModel_GetAnimation(pModel) : nullptr;
    if (desc) {
        // -1 stands for a missing hand node here, unlike the 0xFFFF used for the foot and chest
        // bones, so the two kinds of index need different tests.
        desc->iHandNodeIndex = modelAnim ? QVAnimation_GetNodeIndex(modelAnim, "z_L_Prop1") : -1;
        desc->iHandNodeIndexR = modelAnim ? QVAnimation_GetNodeIndex(modelAnim, "z_R_Prop1") : -1;
    }

    m_health = GetMaxHealth();
    m_healthRegenTimer = 0.0f;
    lastDamageType = 0;
    m_lastDamageAmount = 0.0f;
    eLastFlinchReaction = 0;
    m_bRearAttack = false;
    m_pForcePower = nullptr;
    pPlayerInfo = nullptr;
    // The test looks at the template's player flag, while the player brain further down looks at
    // the instance's. A type flagged as a player but placed without the flag therefore gets a
    // ForcePower and no PlayerBrain. The two abilities grant the object to types without the flag
    // as well.
    if ((t && HasPlayerFlag(t->gameEntityFlags)) || HasAbility(AA_AutoBlock, true) || HasAbility3(AA3_ForcePower, true)) {
        m_pForcePower = QV_NEW ForcePower;
        m_pForcePower->m_pOwner = this;
        m_pForcePower->InitForcePower();
    }
    // The bone indices are written into the template's own records, so actors that share the
    // template share these values, and each load writes them again.
    if (t && modelAnim)
        for (int i = 0; i < t->iHomingCount; i++)
            t->pHomingBomb[i].boneIndex = QVAnimation_GetNodeIndex(modelAnim, t->pHomingBomb[i].pRotateBone);

    // Placed as a player: the instance's own flag decides, not the template's.
    const GameEntityReflect* inst = Instance();
    // An actor without an instance record falls back on its own flag word. The result decides the
    // target mask and whether a player brain, the extra movement flags and a safe point are made.
    const bool placedAsPlayer = HasPlayerFlag(inst ? inst->gameEntityFlags : gameEntityFlags);

    // Target finder: what the actor looks for.
    unsigned int mask = placedAsPlayer ? 0x1FF : 0;
    // The secondary and turret abilities add bit 0x80 and take away the bits of 0x6B. A player's
    // 0x1FF becomes 0x194, and an AI actor's 0 becomes 0x80.
    if (HasAbility(AA_Secondary, true) || HasAbility(AA_Turret, true)) mask = (mask | 0x80) & ~0x6Bu;
    // Added after the step above, so it holds for any mask: a plain AI actor of this type ends
    // with 0x4, one with a turret with 0x84. A player's 0x1FF or 0x194 already contains the bit.
    if (eActorType == AT_Vardan) mask |= 0x4;
    pTargetting = QV_NEW ActorTargetting(mask);

    // The placement's own goals ("brainData") are compiled with it, as the
    // type's are with the type, before the brain builds its queue from them.
    if (ActorReflect* own = static_cast<ActorReflect*>(pReflect))
        for (int i = 0; i < own->brainData.iGoalCount; i++) own->brainData.pGoals[i].InitData();

    // Brains: the AI's for every actor; a player's only for an instance placed as one.
    pAIBrain = QV_NEW AIBrain;
    pAIBrain->Init(this);
    // pBrain only points at one of the two brains and owns nothing, which is why Deinit nulls it
    // and deletes pAIBrain and pPlayerBrain through their own pointers. The AI is the acting brain
    // at first, even for an actor placed as a player.
    pBrain = pAIBrain;
    pPlayerBrain = nullptr;
    pPlayerInfo = nullptr;
    if (placedAsPlayer) {
        pPlayerBrain = QV_NEW PlayerBrain;
        pPlayerBrain->Init(this);
        // The player's brain starts switched off because pBrain still points at the AI's; Enable
        // switches on whichever brain pBrain names.
        pPlayerBrain->Disable();
        pMovementObject->flags |= 0x1000 | 0x80000;
        m_pSafePoint = QV_NEW SafePoint;
    }
    // The template is handed out as const, but this index is kept in it, so the cast is needed. As
    // with the homing bombs, the value is shared by the actors of the type.
    if (t) const_cast<ActorTemplateReflect*>(t)->chestBoneIndex = modelAnim ? QVAnimation_GetNodeIndex(modelAnim, t->pChestBone) : -1;
    moveButtonCounter = 0;

    if (t) {
        // The eight names are passed by position, so entry 0 is slot 1 and entry 7 is slot 8.
        const char* const refPoints[8] = {t->pActorRefpointName_Slot1, t->pActorRefpointName_Slot2,
                                          t->pActorRefpointName_Slot3, t->pActorRefpointName_Slot4,
                                          t->pActorRefpointName_Slot5, t->pActorRefpointName_Slot6,
                                          t->pActorRefpointName_Slot7, t->pActorRefpointName_Slot8};
        pAttachments = AttachmentManager::Create(pModel, refPoints, t->iAttachmentCount, t->pAttachments, this);
    }
    fAnimationPosition = fLastAnimationPosition = 0.0f;
    spawner = nullptr;
    pSpawnPoint = nullptr;
    pPlatform = new Player_Platform;
    m_p2DPlaneConstraint = new Actor2DPlaneConstraint;
    m_p2DPlaneConstraint->m_pAttachedTo2DPlane = nullptr;
    m_p2DPlaneConstraint->m_fTime = 0.0f;
    // Only a type that lists jump targets gets a finder; elsewhere the pointer is null, and
    // Despawn tests it before freeing the targets.
    pJumpTargets = t && t->iJumpTargetCount != 0 ? QV_NEW ActorJumpTargets(this) : nullptr;
    AttackSystem_PrepareData();
    AttackSystem_ProcessShockWaveData();
    ForceSystem_Init();

    // Death animation overrides: made once per type, freed with the type.
    if (t && desc)
        for (int i = 0; i < t->iDeathAnimationOverrideCount; i++) {
            DeathAnimationOverride& o = t->pDeathAnimationOverride[i];
            // A filled table means an earlier actor of this type has done the work. Allocating
            // again would lose the first block, as the record keeps a single pointer.
            if (o.iDeathAnimationCount <= 0 || o.ppDeathAnimation) continue;
            // One pointer for each name: an entry with three animation names gets room for three.
            // If the allocation fails the entry stays null, so the next actor of the type tries
            // again.
            o.ppDeathAnimation = static_cast<QVAnim**>(QV_ALLOC(sizeof(QVAnim*) * o.iDeathAnimationCount));
            if (!o.ppDeathAnimation) continue;
            // A switch-animated entry gets a table full of nulls and no lookups. The table is
            // still allocated, so the test above counts the entry as done.
            for (int k = 0; k < o.iDeathAnimationCount; k++)
                o.ppDeathAnimation[k] = o.bSwitchAnimated ? nullptr : desc->FindAnim(o.pDeathAnimationName[k]);
        }
    // The force blast's and throw's animations, resolved once per type as well.
    if (t && desc) {
        for (int i = 0; i < t->forcePowers.iForceBlastCount; i++) {
            ForceBlast& r = t->forcePowers.pForceBlast[i];
            // The found animation is itself the mark that the work is done. A name that is not
            // found leaves null behind and is looked up again when the next actor of the type
            // loads.
            if (!r.pForceBlast) r.pForceBlast = desc->FindAnim(r.pAnimName_ForceBlast);
        }
        for (int i = 0; i < t->forcePowers.iForceThrowCount; i++) {
            ForceThrow& r = t->forcePowers.pForceThrow[i];
            if (!r.pForceThrow) r.pForceThrow = desc->FindAnim(r.pAnimName_ForceThrow);
        }
    }
    // The same records have just been given to the attachment manager, so this has to come after
    // its creation. Attachments marked active in the type are switched on; the others wait.
    if (t)
        for (int i = 0; i < t->iAttachmentCount; i++)
            if (t->pAttachments[i].bActive) ActivateWeapon((int)t->pAttachments[i].location);

    m_hLastActorToDamageThisActor = nullptr;
    m_hLastEntityToDamageThisActor = nullptr;
    m_hEntityStunnedBy = nullptr;
    pSwitchAnimatedDeathReflect = nullptr;
    pSwitchAnimatedDeathEntity = nullptr;
    bSwitchAnimatedDeathActive = false;
    ObtainDeathCapabilities();
    pDeathAnimationOverride = nullptr;
    fDeathDelay = 0.0f;
    m_bSwitchAnimatedDeathOverride = false;
    m_pSwitchAnimatedDeathOverrideName = nullptr;
    m_iLastSwitchAnimationPlayed = -1;
    bHeroMomentTarget = false;

    // This has to come before CreateSynchedBlends, which stores its sequencers inside the ability
    // objects, and before the test of pSecondaryAbility below.
    CreateAbilities();
    CreateSynchedBlends();
    // A secondary weapon's aim is written into the model's node matrices.
    if (pSecondaryAbility) EnableCustomMatrices(true);

    bLockRotationMovement = false;
    iCurrentInteractAnimation = 0;
    m_pInteractProp = nullptr;
    bDisablePushOut = bEnablePushOut = false;
    // Both abilities and a model are needed for a chest node; in every other case 0xFFFF marks
    // that there is none.
    m_slopeSlide.iChestNode = HasAbility(AA_Biped, true) && HasAbility2(AA2_UseChestAndFeetBones, true) && pModel
                                  ? Tools_GetMatchingNodeIndex(pModel, "Z_Chest")
                                  : 0xFFFF;
    bStopMovement = false;
    m_bHitByWeaponProjectile = false;
    fEmoteDuration = 0.0f;
    m_pToyFireAnim = nullptr;
    // Only the first toy's fire animation is used, and the count test is what makes reading entry
    // 0 valid.
    if (t && t->iMineLayerToyCount > 0 && desc) {
        m_pToyFireAnim = desc->FindAnim(t->pMineLayerToy[0].pFireAnimName);
        m_pToyLayer = nullptr;
    }
    m_bPauseActor = false;
    m_iMoveTypeOverride = m_iRotateTypeOverride = -1;
    // Types without a combo file skip this and keep the manager as Init left it.
    if (t && t->pActorComboIniFile) comboManager.LoadComboData(t->pActorComboIniFile);
    m_psLastCollisionPropertyDamaged = nullptr;
    m_bVardanCombat_ShieldActive = false;
    m_fInvincibleTimer = 0.0f;
    m_currentAnimSet = 0;
    m_JumpLock_fTargetSphereRadiusOverride = -1.0f;
    m_fCurrentFlinchTime = m_fCurrentFlinchTimeWindow = m_fFlinchTimer = -1.0f;
    m_eFlinchType = 0;
    m_bDisableLVE = false;
    bThrown_HitFloor = bThrown_DeathAnimationStarted = m_bRailPositionUpdateDisabled = false;
    m_SliceSystem_hLastActorToTriggerASliceEvent = nullptr;
    SliceSystem_ResolveActor(this);
    m_netActorEnabled = false;
    m_bDisableDraw = false;
    bHarrierAttackBanterPlayed = false;
    m_fForceRadiusOverride = -1.0f;

    // pSM points at a member of the actor, so it is never deleted, only reset and nulled in
    // Deinit. The state table and the owner are filled in after Reset and before SetState, which
    // needs them to find and enter the idle state.
    pSM = &m_stateMachine;
    pSM->Reset();
    pSM->pStates = actorStates;
    pSM->pInstance = this;
    pSM->SetState(ACTORSTATE_Idle, false);
}

// One object per ability the template grants, in a fixed order (two rows
// write the jump ability: the basic jump's takes the pointer).
void Actor::CreateAbilities() {
    // The template may be null. The branches that read its counts and records test it, and the
    // pointers they would set then stay null.
    const ActorTemplateReflect* t = GetTemplateReflect();
    // The three helpers fix the second argument at true, so every ability here is asked for in the
    // same way.
    auto has = [&](ActorAbilities a) { return HasAbility(a, true); };
    auto has2 = [&](ActorAbilities2 a) { return HasAbility2(a, true); };
    auto has3 = [&](ActorAbilities3 a) { return HasAbility3(a, true); };

    pSmoothTransitionsAbility = has(AA_SmoothTransitions) ? QV_NEW SmoothTransitionsAbility : nullptr;
    pJumpAbility = has(AA_Jump) ? QV_NEW JumpAbility : nullptr;
    pLedgeAbility = has(AA_Ledge) ? QV_NEW LedgeAbility : nullptr;
    pSwingAbility = has(AA_Swing) ? QV_NEW SwingAbility(this) : nullptr;
    pVaultAbility = has(AA_Vault) ? QV_NEW VaultAbility : nullptr;
    pSprintAbility = nullptr;
    if (has(AA_Sprint)) {
        pSprintAbility = QV_NEW SprintAbility;
        // The sprint ability's constructor is not given the actor, so the owner is filled in by
        // hand; the force throw power below needs the same.
        pSprintAbility->m_pOwner = this;
    }
    pSlideAbility = has(AA_Slide) ? QV_NEW SlideAbility : nullptr;
    pBipedAbility = has(AA_Biped) ? QV_NEW BipedAbility : nullptr;
    pVehicleAbility = has(AA_Vehicle) ? QV_NEW VehicleAbility(this) : nullptr;
    pFlinchAbility = has(AA_Flinch) ? QV_NEW FlinchAbility : nullptr;
    pMountableAbility = has(AA_Mountable) ? QV_NEW MountableAbility(this) : nullptr;
    pStrafeAbility = has(AA_Strafe) ? QV_NEW StrafeAbility(this) : nullptr;
    pHoverAbility = has2(AA2_Hover) ? QV_NEW HoverAbility(this) : nullptr;
    pRailAbility = has(AA_Rail) ? QV_NEW RailAbility : nullptr;
    pStabFlinchAbility = has(AA_StabFlinch) ? QV_NEW StabFlinchAbility : nullptr;
    pEarthQuakeAbility = has2(AA2_EarthQuake) ? QV_NEW EarthQuakeAbility(this) : nullptr;
    pTurretAbility = nullptr;
    // The array is assigned inside the test: with a turret count of zero NewArray returns null and
    // the setup loop is skipped. Turret i is tied to record i of the template.
    if (has(AA_Turret) && t && (pTurretAbility = NewArray<TurretAbility>(t->numTurrets)))
        for (int i = 0; i < t->numTurrets; i++) pTurretAbility[i].Setup(this, &t->pTurret[i]);
    pRangedAttackAbility = nullptr;
    if (has(AA_RangedAttack) && !has2(AA2_TrispindleMekkan)) {
        // The turrets must already exist at this point. An actor without turrets fires with its
        // upper body, one with turrets only if it also has AA2_MoveAndFire, and
        // AA3_NoUpperBodyAnim overrules both. A turret ability with a count of zero leaves
        // pTurretAbility null and so counts as no turrets.
        bool upperBody = !pTurretAbility || has2(AA2_MoveAndFire);
        if (has3(AA3_NoUpperBodyAnim)) upperBody = false;
        pRangedAttackAbility = QV_NEW RangedAttackAbility(this, upperBody);
    }
    pBastionMekkanAbility = nullptr;
    // The delay between hits comes from the first tumble record, or is 0 when the type has none.
    if (has(AA_BastionMekkan))
        pBastionMekkanAbility =
            QV_NEW BastionMekkanAbility(this, t && t->iTumbleCount > 0 ? t->pTumble[0].timeBetweenHits : 0.0f);
    pAutoBlockAbility = has(AA_AutoBlock) ? QV_NEW AutoBlockAbility(this) : nullptr;
    pShieldAbility = has2(AA2_Shield) ? QV_NEW ShieldAbility(this) : nullptr;
    pBigHeadAbility = has(AA_BigHead) ? QV_NEW BigHeadAbility(this) : nullptr;
    pSecondaryAbility = has(AA_Secondary) ? QV_NEW SecondaryAbility(this) : nullptr;
    pSpawnAbility = has(AA_Spawn) ? QV_NEW SpawnAbility(this) : nullptr;
    pSlideAttackAbility = has(AA_SlideAttack) ? QV_NEW SlideAttackAbility(this) : nullptr;
    pHVKAbility = has(AA_HVK) ? QV_NEW HVKAbility(this) : nullptr;
    pIKAbility = has(AA_IK) ? QV_NEW IKAbility(this) : nullptr;
    pHeadLookAtAbility = has2(AA2_HeadLookAt) ? QV_NEW HeadLookAtAbility(this) : nullptr;
    pCloakingAbility = has2(AA2_Cloaking) ? QV_NEW CloakingAbility(this) : nullptr;
    pLeanAbility = has2(AA2_Lean) ? QV_NEW LeanAbility(this) : nullptr;
    pDanceAbility = has2(AA2_Dance) ? QV_NEW DanceAbility : nullptr;
    pTrispindleMekkanAbility = has2(AA2_TrispindleMekkan) ? QV_NEW TrispindleMekkanAbility(this) : nullptr;
    // One object per force power the "forcePowers" record names.
    const unsigned int powers = t ? t->forcePowers.ability : FP_None;
    // The powers are separate bits, each tested alone, so one actor can have several of these
    // objects at once. Without a template the word is FP_None and none is made.
    pForcePushPower = (powers & FP_ForcePush) ? QV_NEW ForcePushPower(this) : nullptr;
    pMorrakLightningPower = (powers & FP_MorrakLightning) ? QV_NEW MorrakLightningPower(this) : nullptr;
    pForceThrowPower = nullptr;
    if ((powers & FP_ForceThrow) && (pForceThrowPower = QV_NEW ForceThrowPower)) {
        pForceThrowPower->m_pOwner = this;
        pForceThrowPower->m_hHandle = nullptr;
    }
    pArmOverride = nullptr;
    // Built like the turrets: a count of zero gives null and no loop, and override i is set up
    // from record i.
    if (has2(AA2_ArmAiming) && t && (pArmOverride = NewArray<HeadLookAtAbility>(t->armOverrideCount)))
        for (int i = 0; i < t->armOverrideCount; i++) pArmOverride[i].Init(this, &t->pArmOverride[i]);
    // This ability and the next are granted by the presence of data records, not by an ability
    // flag.
    pWeaponLookAtAbility = t && t->iWeaponLookatDataCount > 0 ? QV_NEW WeaponLookAtAbility(this) : nullptr;
    pWeaponFiringAbility = t && t->iWeaponFiringDataCount > 0 ? QV_NEW WeaponFiringAbility(this) : nullptr;
    pWallWalkAbility = has2(AA2_WallWalk) ? QV_NEW WallWalkAbility : nullptr;
    pSabotageMekkanAbility = has(AA_SabotageMekkan) ? QV_NEW SabotageMekkanAbility(this) : nullptr;
    // The basic jump's ability replaces the jump's (which is not kept).
    if (has(AA_BasicJump)) {
        // With both jump flags set, the object made earlier is freed here so that it does not
        // leak. With the basic jump alone the pointer is null, and deleting null does nothing.
        delete pJumpAbility;
        pJumpAbility = QV_NEW JumpAbility;
    }
}

// Blends of animations that play in step, made on the actor's animator.
void Actor::CreateSynchedBlends() {
    // Without a descriptor there are no animations and without an animator nobody to make the
    // blends, so the sequencers keep whatever the abilities' constructors gave them.
    ActorDescriptor* d = Descriptor();
    if (!d || !pAnimator) return;
    const ActorAnims& an = d->anims;
    if (pSprintAbility) {
        pSprintAbility->m_pRunSprintSequencer = pAnimator->CreateSynchedBlend(an.pRun, an.pSprint);
        // This blend is made only when both of its animations exist. The rail blend after it
        // depends on the rail ability, so an actor that sprints but has no rail goes without one.
        if (an.pRQ_Walk && an.pRQ_Run) pSprintAbility->m_pZTRunSprintSequencer = pAnimator->CreateSynchedBlend(an.pRQ_Walk, an.pRQ_Run);
        if (pRailAbility) pSprintAbility->m_pRailSprintSequencer = pAnimator->CreateSynchedBlend(an.pRailRun, an.pRailSprint);
    }
    if (pBipedAbility) pBipedAbility->pWalkRunSequencer = pAnimator->CreateSynchedBlend(an.pWalk, an.pRun);
    if (pRailAbility) pRailAbility->m_pWalkRunSequencer = pAnimator->CreateSynchedBlend(an.pRailWalk, an.pRailRun);
    if (pSmoothTransitionsAbility)
        pSmoothTransitionsAbility->pWalkRunStartSequencer = pAnimator->CreateSynchedBlend(an.pWalkStart, an.pRunStart);
}

// The sequencers are held by the abilities but were made by the animator, so they go back to it.
// This must run before DeleteAbilities, since afterwards the pointers to them are gone.
void Actor::DestroySynchedBlends() {
    auto destroy = [&](QVAnimSequencer*& s) {
        // The pointer is cleared even when there is no animator left to take the blend back, so no
        // ability keeps a stale one.
        if (s && pAnimator) pAnimator->DestroySynchedBlend(&s);
        s = nullptr;
    };
    if (pSprintAbility) {
        destroy(pSprintAbility->m_pRunSprintSequencer);
        destroy(pSprintAbility->m_pZTRunSprintSequencer);
        destroy(pSprintAbility->m_pRailSprintSequencer);
    }
    if (pBipedAbility) destroy(pBipedAbility->pWalkRunSequencer);
    if (pRailAbility) destroy(pRailAbility->m_pWalkRunSequencer);
    if (pSmoothTransitionsAbility) destroy(pSmoothTransitionsAbility->pWalkRunStartSequencer);
}

// An ability added to CreateAbilities needs its line here too, with DeleteArray if it is an array.
// Abilities the actor never had are null, and deleting those is harmless.
void Actor::DeleteAbilities() {
    // Runs first, while the block ability and the rest of the actor's abilities still exist.
    if (pAutoBlockAbility) AutoBlockAbility_Deinit(pAutoBlockAbility);
    Delete(pSmoothTransitionsAbility);
    Delete(pJumpAbility);
    Delete(pLedgeAbility);
    Delete(pSwingAbility);
    Delete(pVaultAbility);
    Delete(pSprintAbility);
    Delete(pLeanAbility);
    Delete(pSlideAbility);
    Delete(pBipedAbility);
    Delete(pVehicleAbility);
    Delete(pSabotageMekkanAbility);
    Delete(pFlinchAbility);
    Delete(pMountableAbility);
    Delete(pStrafeAbility);
    Delete(pHoverAbility);
    Delete(pRailAbility);
    Delete(pStabFlinchAbility);
    Delete(pRangedAttackAbility);
    Delete(pBastionMekkanAbility);
    Delete(pAutoBlockAbility);
    Delete(pShieldAbility);
    Delete(pBigHeadAbility);
    Delete(pSecondaryAbility);
    Delete(pSpawnAbility);
    DeleteArray(pTurretAbility);
    Delete(pSlideAttackAbility);
    Delete(pHVKAbility);
    Delete(pIKAbility);
    Delete(pWeaponLookAtAbility);
    Delete(pHeadLookAtAbility);
    DeleteArray(pArmOverride);
    Delete(pWallWalkAbility);
    Delete(pCloakingAbility);
    Delete(pDanceAbility);
    Delete(pTrispindleMekkanAbility);
    Delete(pEarthQuakeAbility);
    Delete(pWeaponFiringAbility);
    Delete(pForcePushPower);
    Delete(pMorrakLightningPower);
    Delete(pForceThrowPower);
}

// The base class resolves first, then the parts that LoadDone made. Any of those may be absent, so
// each is tested. FXInit has its counterpart in Deinit's FXDeinit.
void Actor::Resolve() {
    GameEntity::Resolve();
    if (pSpawnAbility) pSpawnAbility->Resolve();
    if (pAIBrain) pAIBrain->Resolve();
    if (pPlayerBrain) pPlayerBrain->Resolve();
    pCurrentAttackState = nullptr;
    pNextActorTransition = nullptr;
    DisableSubObjects();
    FXInit();
}

void Actor::Unresolve() {
    // Leaves the current state without resetting the machine; that is left to Deinit, after which
    // pSM is null and this does nothing.
    if (pSM) pSM->Exit();
}

// Undoes LoadDone. Links to other entities are cut first (mount, spawner, spawn point), then the
// actor's own objects go, and the base class is torn down last because the steps before it still
// use the actor. Things that belong to the type are left alone.
void Actor::Deinit() {
    // If this actor is riding something, all of the mount's riders are removed, not only this one.
    // The handle is cleared on the next line in any case, including when the mount has no
    // mountable ability.
    if (Actor* mount = GetMount())
        if (mount->pMountableAbility) MountableAbility_RemoveAllRiders(mount->pMountableAbility);
    m_mount.hActor = nullptr;
    comboManager.Deinit();
    ClearSpawnerTeamName();
    if (m_reticle) {
        m_reticle->Deinit();
        delete m_reticle;
        m_reticle = nullptr;
    }
    // Despawn has already cleared both links, so an actor taken out of play before its teardown
    // does neither of these here. One torn down while still in play is handed back now.
    if (Spawner* s = GetSpawner())
        s->DespawnActor(this, pSpawnPoint);
    else if (pSpawnPoint)
        pSpawnPoint->Forget(this);  // a boss its fight made: the point must not keep it
    spawner = nullptr;
    pSpawnPoint = nullptr;
    m_pToyFireAnim = nullptr;
    Delete(m_p2DPlaneConstraint);
    Delete(pJumpTargets);
    Delete(pPlatform);
    DeregisterPlayer();
    DestroyDeathScript();
    Delete(pMovementObject);
    // The state machine is reset before the targeting and the brains are deleted, so it is
    // finished with before they go.
    if (pSM) pSM->Reset();
    pSM = nullptr;
    Delete(pTargetting);
    // pBrain points at one of the brains deleted just below, so it is cleared first. Each brain
    // gets its Deinit while it is still whole, then it is deleted.
    pBrain = nullptr;
    if (pPlayerBrain) pPlayerBrain->Deinit();
    Delete(pPlayerBrain);
    if (pAIBrain) pAIBrain->Deinit();
    Delete(pAIBrain);
    // The counterpart of the InitData loop in LoadDone. The brain's queue was built from these
    // goals, so they are released only after the AI brain is gone.
    if (ActorReflect* own = static_cast<ActorReflect*>(pReflect))
        for (int i = 0; i < own->brainData.iGoalCount; i++) own->brainData.pGoals[i].DeinitData();
    Delete(m_pForcePower);
    Delete(m_pSafePoint);
    pSwitchAnimatedDeathReflect = nullptr;
    DestroySynchedBlends();
    // The test reads pSecondaryAbility, so it has to come before DeleteAbilities clears that
    // pointer.
    if (HasAbility(AA_Strafe, true) || pSecondaryAbility) EnableCustomMatrices(false);
    // A rider may outlive its mount (a chunk's teardown takes its props in
    // its own order): it must not ask after the mount once it is gone.
    if (pMountableAbility)
        for (ActorRiderData** r = pMountableAbility->riders.Begin(); *r; r++) {
            // The handle is checked for a live entity and then for being an actor before the cast.
            // A rider that has since moved to another mount keeps it, since only a link back to
            // this actor is cleared. The list belongs to pMountableAbility, so the loop must
            // finish before DeleteAbilities.
            GameEntityHandle& h = (*r)->hRider;
            Actor* rider = h.IsValid() && h.pEntity->IsActor() ? static_cast<Actor*>(h.pEntity) : nullptr;
            if (rider && rider->GetMount() == this) rider->m_mount.hActor = nullptr;
        }
    DeleteAbilities();
    delete[] pSlicedPieceStatusList;
    delete[] pFragStatusList;
    pSlicedPieceStatusList = pFragStatusList = nullptr;
    if (m_pSliceSound) QVSound_Destroy(&m_pSliceSound);
    // The attack data's sounds and the death animations belong to the type:
    // its descriptor frees them when the type goes.
    m_AttackerQueue.Reset();
    // The spline's memory is returned with QVH_FREE instead of delete, so no destructor runs and
    // Deinit has to be called by hand first.
    if (m_ForceSystem_pSpline) {
        m_ForceSystem_pSpline->Deinit();
        QVH_FREE(m_ForceSystem_pSpline, __FILE__, __LINE__);
        m_ForceSystem_pSpline = nullptr;
    }
    Delete(pAttachments);
    FXDeinit();
    DeinitNetworkVariables();
    GameEntity::Deinit();
}

// An actor that came from no point registers as a player at once; one from a point without data
// does not. The base class is enabled before the attachments, the idle state and the brain, and
// clearing m_bDisableDraw at the end undoes a draw switch-off left from an earlier time in play.
void Actor::Enable() {
    // A spawned actor registers as a player only through a point that says so.
    if (!pSpawnPoint || (pSpawnPoint->pData && (pSpawnPoint->pData->flags & SPF_RegisterPlayers))) RegisterPlayer();
    GameEntity::Enable();
    if (pAttachments) pAttachments->Enable();
    SetState(ACTORSTATE_Idle, false, false);
    SetAttackTargetStatus(true);
    SetForceTargetStatus(true);
    if (pBrain) pBrain->Enable();
    m_bDisableDraw = false;
}

// Takes the actor out of play but keeps its objects, so Enable can bring it back. Despawn calls
// this too, before it hands the actor to its spawner.
void Actor::Disable() {
    GameEntity::Disable();
    if (pAttachments) {
        pAttachments->Reset();
        pAttachments->Disable();
    }
    DeregisterPlayer();
    if (pSwitchAnimatedDeathReflect && pSwitchAnimatedDeathEntity) bSwitchAnimatedDeathActive = false;
    actorFX.bPayAttention = false;
    ForceSystem_ResetForceHoldEvents();
    JetPackSoundOff();
}

// Takes a spawned actor out of play without destroying it. The spawner link is needed until the
// hand-back in the middle, so it is cleared only after that; clearing it also keeps a later Deinit
// from handing the actor back a second time.
void Actor::Despawn(bool a_bRecycle) {
    ActorReflect* inst = static_cast<ActorReflect*>(pReflect);
    ClearSpawnerTeamName();
    m_isSpawned = false;
    Detach(true);
    Disable();
    AssignUID();
    if (inst) inst->pName = nullptr;
    if (EntityContainer* c = m_portalAwareEntity.Container()) c->RemoveCustomData(&m_portalAwareEntity);
    // The spawner takes the actor back: a dead one for good unless asked to
    // recycle it, a living one to be used again.
    if (Spawner* s = GetSpawner()) {
        // With a_bRecycle false, an actor at 0 health is despawned and one at 40 is recycled. With
        // a_bRecycle true, both are recycled.
        if (m_health <= 0.0f && !a_bRecycle)
            s->DespawnActor(this, pSpawnPoint);
        else
            s->RecycleActor(this, pSpawnPoint);
    } else if (pSpawnPoint) {
        // A boss its fight placed: no spawner takes it back, and the point
        // must not keep an actor that is out of play (it may be torn down
        // before the point is).
        pSpawnPoint->Forget(this);
    }
    spawner = nullptr;
    pSpawnPoint = nullptr;
    if (pJumpTargets) pJumpTargets->FreeAll(this);
    // These are the actors riding this one, who must not stay seated on a mount that has left
    // play. Its own attachment to something else was ended by Detach above.
    if (pMountableAbility) MountableAbility_RemoveAllRiders(pMountableAbility);
    if (HasAbility3(AA3_Respawnable, true))
        if (RespawnRegionManager* r = RespawnRegionManager::Get()) r->RemoveRespawnable(this);
}

// The spawner the actor came from, while its handle is valid.
Spawner* Actor::GetSpawner() const { return spawner.IsValid() ? static_cast<Spawner*>(spawner.pEntity) : nullptr; }

// A spawned actor's team comes from its spawner: the instance's own name goes.
void Actor::ClearSpawnerTeamName() {
    // Instances that do not use a spawner keep their team name. The name is an owned copy, so it
    // is released through Reflect in its deinit mode, where Despawn merely nulls pName.
    ActorReflect* inst = static_cast<ActorReflect*>(pReflect);
    if (inst && inst->spawnData.bUseSpawner) Reflect(nullptr, inst->pTeamName, RM_Deinit, nullptr, "pTeamName", REFLECT_OWNCOPY);
}

void Actor::EnableCustomMatrices(bool enable) {
    // Without a model, or with a model that has no animation, the request is dropped silently.
    if (Animation* a = pModel ? QVModel_GetAnimation(pModel) : nullptr) a->EnableCustomMatrices(enable, false);
}

// The switches cover different parts: m_bDisableDraw stops the effects and the body, while the
// costume obeys the entity's own GEFLAG_DisableDraw. The early return for a respawn or death
// effect skips body, costume and bastion drawing alike, but comes after the effects so that they
// still show.
void Actor::Draw() {
    // An actor whose drawing is switched off shows none of its effects either.
    if (!m_bDisableDraw) FXDraw();
    // The respawn flare's first step and the death effect show instead of the body.
    if ((actorFX.respawnFX && ActorFX_RespawnEntering(actorFX)) || (actorFX.deathFX && ActorFX_DeathRunning(actorFX)))
        return;
    if (!m_bDisableDraw) LitGameProp::Draw();
    if (pPlayerInfo && !(gameEntityFlags & GEFLAG_DisableDraw)) pPlayerInfo->DrawCostume(&lightHint);
    if (pBastionMekkanAbility) pBastionMekkanAbility->Draw();
}

// The network mirror's fields, at their neutral values.

void Actor::InitNetworkVariables() {
    // LoadDone calls this before it sets m_health to the maximum, so m_netHealth starts at 0 and
    // not at the actor's real health. The piece, rider type and reference point start at -1
    // because 0 could be a real index.
    m_netFaceDirection = m_netMoveDirection = QVVector3::zero;
    m_jetpackOn = false;
    m_weaponToToggle = m_slicedDamageType = 0;
    m_slicedPiece = -1;
    m_slicedDestroyed = false;
    m_NetActiveRiderPlayerID = 0;
    m_NetRiderType = m_NetRiderRefPointIndex = -1;
    m_NetRiderTweenTime = 0.0f;
    m_netControllerSet = false;
    m_netPreviousState = m_netCurrentState = 0;
    m_netCurrentStateType = NST_Enter;
    m_netCurrentStateFlags = 0;
    m_netHealth = 0.0f;
    m_netLastDamageType = m_netAttackFlags = m_netFlinchReaction = m_netAttackStateName = 0;
}
