// Placing an actor into the world for a new life: the spawn at a matrix (spawn
// points and respawn), the respawn message, the spawn of the actors a spawn
// ability carries, the registration of a spawner-made actor, the copy of
// another actor's placement, the teleport to a player, the safe-point answer
// and the kill outside the camera's kill frustum.
#include "game/AI/TeamManager.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/PlayerBrain.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/Actor2DPlaneConstraint.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Abilities/SpawnAbility.h"
#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Movement/Player_Platform.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Regions/RespawnRegionManager.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Messages/GameMessages.h"
#include "game/Props/EntityContainer.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/QVSound.h"
#include "gameplay/TZMath.h"
#include "gameplay/Tools.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVSceneManager.h"

namespace {
// Bit of iActorFlags. PreUpdate in ActorUpdate.cpp sets it through its own constant of the same
// name, so the two values must stay equal.
constexpr unsigned long long kInstantRespawn = 0x400;
constexpr unsigned long long kRespawnOutsideView = 0x200000;
constexpr int kTeleportClearAll = 0x1ff;
constexpr int kRotateTypeGlyd = 6;  // the rotate type the Glyd riding state keeps
// Tested against the movement object's flags, not iActorFlags, where the same value is
// kInstantRespawn.
constexpr unsigned int kKillOutsideFrustum = 0x400;
// About the cosine of 45 degrees. An up axis on a 30 degree slope gives 0.866 and counts as
// ground; one pointing sideways out of a wall gives 0 and counts as a wall.
constexpr float kWallSpawnCos = 0.707f;

// The actor faces along the negated third row of its matrix.
QVVector3 Facing(const Matrix& m) { return -m.ZAxis3(); }
float FacingYaw(const Matrix& m) { return TZMath_NormaliseAngle(TZMath_GetYaw(Facing(m))); }

// A brain taken back to the start of a life, facing `facing`.
void ResetBrain(IBrain* brain, Actor* actor, const QVVector3& facing) {
    // The owner and the direction are given after Reset, so they hold for the new life whatever
    // Reset clears.
    brain->Reset();
    brain->SetActor(actor);
    brain->SetAbsoluteDirection(facing);
}
}  // namespace

// Returns null when the actor was placed, or the entity that blocks the spot. On a blocked return
// the actor has already been detached and stopped, but has not been moved, healed or given a new
// state.
GameEntity* Actor::Spawn(const Matrix& spawnLocation, bool bSnapToGround, bool bDisableCollisionTest,
                         bool a_addObstruction) {
    const ActorTemplateReflect* t = GetTemplateReflect();
    // False keeps the 2D plane constraint; only platform and rail are let go.
    Detach(false);
    vVelocity = QVVector3::zero;
    if (pMovementObject) pMovementObject->Move(QVVector3::zero, false);

    Matrix m = spawnLocation;
    const QVVector3 up = m.YAxis3();
    const QVVector3 pos = m.Translation3();
    const float radius = t ? t->collisionRadius : 0.0f;
    const bool wallSpawn = HasAbility2(AA2_WallWalk) && up.Dot(QVVector3(0.0f, 1.0f, 0.0f)) < kWallSpawnCos;

    if (!bDisableCollisionTest) {
        QVCollisionResult hit;
        hit.Init();
        // The sphere's lowest point lies one unit above the spawn point along the actor's up axis,
        // so the floor it stands on does not count as an obstacle. With radius 40 the centre is 41
        // up. A hit that leads to no entity does not block either.
        const QVVector3 centre = pos + up * (1.0f + radius);
        if (QVPhysics_SphereCollide(centre, radius, &hit, 1, QVCM_All, 0, nullptr, true, false, nullptr) > 0)
            if (CollisionData* blocker = CollisionData::Get(hit))
                if (TZProp* e = blocker->GetEntity()) return static_cast<GameEntity*>(e);
    }
    // Follows the overlap test, so a blocked spawn does not switch the collision on.
    if (pCollisionData) pCollisionData->Enable();

    if (bSnapToGround) {
        QVCollisionResult ground;
        ground.Init();
        // The ray runs along the actor's own up axis, from 50 above the point to 100 below it:
        // upright at height 200 it goes from 250 down to 100. If it hits nothing, the given
        // position stays.
        if (QVPhysics_RayCollide(pos + up * 50.0f, pos - up * 100.0f, &ground, nullptr, QVCM_All, -1))
            m.SetTranslation(ground.pos);
    }

    const QVVector4 white(1.0f, 1.0f, 1.0f, 1.0f);
    if (pModel) QVModel_SetColor(pModel, white);
    if (pAttachments) pAttachments->SetColour(white);

    // Read before the teleport to compare with the container afterwards. The custom data is added
    // only if the actor is still in the same one.
    EntityContainer* container = m_portalAwareEntity.Container();
    TeleportTransform(m, true);
    if (a_addObstruction && container && container == m_portalAwareEntity.Container())
        container->AddCustomData(&m_portalAwareEntity);

    if (pMovementObject) pMovementObject->Teleport(pos, kTeleportClearAll);
    if (pJumpTargets) pJumpTargets->Update(this);

    m_isSpawned = true;
    m_health = GetMaxHealth();
    m_netHealth = m_health;
    // Marks the actor's place in its team as filled again.
    if (pTeamData && pTeamData->pTeam) pTeamData->pTeam->SetActiveFlag(pTeamData->locationID, true);
    if (pCloakingAbility) pCloakingAbility->Reset();

    const QVVector3 facing = Facing(m);
    if (pPlayerBrain) {
        ResetBrain(pPlayerBrain, this, facing);
        // Gives MessageHandler_GetSafePoint an answer from this life before Update has recorded
        // one on the ground.
        if (m_pSafePoint) m_pSafePoint->SetSafePoint(pos);
    }
    if (pAIBrain) ResetBrain(pAIBrain, this, facing);
    if (pBrain) pBrain->Enable();

    // Both yaws get the same value, so no turn is left over from the last life.
    fYaw = fTargetYaw = FacingYaw(m);
    requestedState = -1;
    bLaunch = false;
    m_bForceShatter = false;
    m_bLockShatter = HasAbility2(AA2_EarthQuake);
    m_pEmoteAnim = nullptr;
    m_mount.hActor = nullptr;
    m_mount.bReleaseAll = false;
    pushTimer = 0.0f;
    // Actor::Update counts this down, and holds it at 0.5 while a player's respawn effect is
    // entering.
    m_ignoreDamageTimer = 0.1f;
    DisableSubObjects();
    SliceSystem_Reset();
    if (pStrafeAbility) pStrafeAbility->vSmoothFaceDir = pStrafeAbility->vSmoothMoveDir = facing;

    if (wallSpawn && pWallWalkAbility) {
        // Must be set before WallIdle is entered below: while the state is on a wall,
        // UpdateTransform builds the whole rotation from this normal and heading.
        pWallWalkAbility->vWallNormal = up;
        pWallWalkAbility->vWallHeading = facing;
        pWallWalkAbility->bMountInternal = false;
        pWallWalkAbility->vWallLockOnPos = pos;
    }
    // A new life starts its state afresh: a placed actor already reads Idle
    // (loading entered it, resolving cleared its attack machine since), so a
    // plain request would be ignored and the entry, which starts the attack
    // machine, would never run. Re-entering runs it once either way.
    SetState(wallSpawn && pWallWalkAbility ? ACTORSTATE_WallIdle : ACTORSTATE_Idle, true, false);
    iActorFlags &= ~kInstantRespawn;
    m_lastDamageAmount = 0.0f;
    if (pPlayerInfo) pPlayerInfo->Reset();
    if (HasAbility3(AA3_ForcePower) && m_pForcePower) m_pForcePower->InitForcePower();

    if (pMovementObject) pMovementObject->Move(QVVector3::zero, false);
    GamePropSetColorToGround();
    lightHint.bResample = true;
    if (HasAbility3(AA3_Respawnable))
        if (RespawnRegionManager* regions = RespawnRegionManager::Get()) regions->AddRespawnable(this);
    return nullptr;
}

// Puts the actor back at the message's position. The collision test is off, so Spawn cannot return
// a blocker here and something already standing there does not prevent the respawn.
void Actor::MessageHandler_ReSpawn(MsgReSpawn* msg) {
    iActorFlags &= ~kRespawnOutsideView;
    // Played before the mount is looked up, so a rider's own sound is heard even though the mount
    // does the rest.
    if (m_RespawnSound) m_RespawnSound->Play(&msg->vSpawnPos);
    // A rider comes back with its mount.
    if (Actor* mount = GetMount()) {
        mount->MessageHandler_ReSpawn(msg);
        return;
    }
    // Without a face direction the actor comes back facing as it was.
    const bool bFaced = msg->vFaceDir.MagSquared() != 0.0f;
    // With a face direction the matrix stays unrotated; the yaw is applied further down.
    Matrix m = Matrix::identity;
    m.SetRotationNone();
    if (!bFaced) m.SetRotationYaw(fYaw);
    m.SetTranslation(msg->vSpawnPos);
    if (!Spawn(m, true, true, false)) {
        // Goes straight to the state machine, which ignores the request if Spawn has left it in
        // Idle.
        if (pSM) pSM->SetState(ACTORSTATE_Idle, false);
        if (pAttachments) pAttachments->Enable();
    }
    if (actorFX.respawnFX) actorFX.respawnFX->Enable(true);
    if (bFaced) {
        // Has to follow Spawn, which sets the yaw and the brain's direction from the unrotated
        // matrix. The invincible time too is given only to a respawn with a face direction.
        SetYaw(TZMath_GetYaw(msg->vFaceDir));
        if (pPlayerBrain) pPlayerBrain->SetFaceDirection(msg->vFaceDir);
        if (pPlayerInfo)
            if (const ActorTemplateReflect* t = GetTemplateReflect()) m_fInvincibleTimer = t->fInvincibleRespawnTime;
    }
}

void Actor::MessageHandler_Spawn() {
    if (!pSpawnAbility) return;
    // A spawn point may name the point the carried actor comes from; 0 lets
    // the ability use its own.
    const unsigned int id = pSpawnPoint && pSpawnPoint->pData ? (unsigned int)pSpawnPoint->pData->pDriverSpawnpoint : 0;
    pSpawnAbility->Spawn(id);
}

void Actor::SpawnAttachedActors(int n) {
    const ActorReflect* inst = static_cast<const ActorReflect*>(pReflect);
    // The instance data must ask for a spawner; InitSpawn sets that for actors made by one.
    if (pSpawnAbility && inst && inst->spawnData.bUseSpawner) pSpawnAbility->Spawn((unsigned int)n);
}

void Actor::MessageHandler_GetSafePoint(MsgGetSafePoint* msg) {
    // Without a safe point the message is left untouched, so its sender must fill vPoint with a
    // usable default first.
    if (m_pSafePoint) msg->vPoint = m_pSafePoint->vLastSafePoint;
}

void Actor::InitSpawn(int uid) {
    if (ActorReflect* inst = static_cast<ActorReflect*>(pReflect)) {
        inst->spawnData.bUseSpawner = true;
        unsigned int& flags = inst->brainData.flags;
        // The word 0x7fffffff is replaced, not added to, since an OR would keep its 31 set bits. A
        // word of 0x4 keeps that bit and gains AIBF_Spawned.
        flags = flags == 0x7fffffffu ? (unsigned int)AIBF_Spawned : flags | AIBF_Spawned;
    }
    // Another prop holding the id keeps it: the actor stays under its old one.
    QVProp* holder = uid == -1 ? nullptr : QVSceneManager::PropResolver_Resolve(uid);
    // An id of -1 skips the lookup but is still handed on.
    if (!holder || holder == this) SetUniqueID(uid);
}

void Actor::CopyActor(Actor* a_pActor) {
    if (!a_pActor || !a_pActor->pLocalToWorld) return;
    // Taken by value, so the teleport below cannot change it even if an actor is copied onto
    // itself.
    const Matrix m = *a_pActor->pLocalToWorld;
    TeleportTransform(m, true);
    if (pMovementObject) pMovementObject->Teleport(m.Translation3(), kTeleportClearAll);
    // UpdateTransform rebuilds the rotation from the angles, so the yaw must agree with the copied
    // matrix or the next update would turn the actor back.
    fYaw = fTargetYaw = FacingYaw(m);
    if (pModel && a_pActor->pModel)
        if (const QVVector4* colour = QVModel_GetColor(a_pActor->pModel)) QVModel_SetColor(pModel, *colour);
    if (pJumpTargets) pJumpTargets->Update(this);
    StateMachine* other = a_pActor->pSM;
    if (!other) return;
    // Nyxa does not take over a death. Otherwise the state copied is the one the other actor was
    // in before its current one; -1 there leaves this actor's state alone.
    if (IsNyxa() && (other->iState == ACTORSTATE_Death || other->iState == ACTORSTATE_Dead))
        SetState(ACTORSTATE_Idle, false, false);
    else if (other->iLastState > -1)
        SetState(other->iLastState, false, false);
}

void Actor::TeleportToPlayer(int index) {
    if (Actor* mount = GetMount()) {
        mount->TeleportToPlayer(index);
        return;
    }
    // The fallback when the slot has no valid actor: the actor stays where it is, but the effect
    // and the state change still happen.
    QVVector3 target = GetPosition();
    PlayerManager* players = PlayerManager::Get();
    PlayerInfo* player = players ? players->GetPlayerBySlot(index) : nullptr;
    if (player && player->hEntity.IsValid()) target = player->hEntity.pActor->GetPosition();
    // Only the body is moved; UpdateTransform carries its position into the matrix.
    if (pMovementObject) pMovementObject->Teleport(target, kTeleportClearAll);
    if (actorFX.respawnFX) actorFX.respawnFX->Enable(true);
    // The override is read before the change because OnStateEnter sets it back to -1.
    SetState(m_iRotateTypeOverride == kRotateTypeGlyd ? ACTORSTATE_MountedGlyd : ACTORSTATE_Idle, false, false);
}

// Update calls this after the movement, so the body's new position is judged. A missing frustum or
// an empty plane mask means no test, not a kill.
void Actor::UpdateTestForKillIfOutsideFrustumPlanes() {
    if (IsDead(false) || !pMovementObject || !(pMovementObject->flags & kKillOutsideFrustum)) return;
    CameraManager* cameras = CameraManager::Get();
    if (!cameras) return;
    const QVFrustum* frustum = nullptr;
    int planeMask = 0;
    cameras->GetPlayerKillFrustum(&frustum, &planeMask);
    if (!frustum || !planeMask) return;
    const QVVector4 sphere = QVVector_Create(GetPosition(), pMovementObject->fRadius);
    if (!Tools_IsSphereInsideEnabledFrustumPlanes(frustum, sphere, (unsigned int)planeMask, true, nullptr))
        KillMe(false, false, false);
}

// The platform is left only if the actor is on a valid one, while the rail ability is told
// whenever it exists.
void Actor::Detach(bool bDetachFrom2DPlane) {
    if (bDetachFrom2DPlane && IsAttachedTo2DPlane()) m_p2DPlaneConstraint->Detach();
    if (pPlatform && pPlatform->hPlatform.IsValid()) pPlatform->Detach(this);
    if (pRailAbility) pRailAbility->Detach(this);
}
