/*
 * Keeps track of the active checkpoint and brings actors back there. A checkpoint's Update tests
 * the human players against its region and reports an entry to the manager's SetActive, which
 * sends Off to the old checkpoint and On to the new. In the other direction RespawnPlayer, at once
 * or through a queue of two handles, leads to the manager's Respawn, whose message makes the
 * active checkpoint place the actor and its vehicle, if it has one. The manager's Update serves
 * the queue and removes AI partners left out of view. Resolve must run before a carried
 * checkpoint's Update, since it stores the carrier's starting transform.
 */
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Abilities/SpawnAbility.h"
#include "game/Entities/Actors/Abilities/VehicleAbility.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Movement/MovementObject.h"
#include "game/Entities/Core/World.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "game/Entities/Regions/EntityAnim.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Properties/Property.h"
#include "game/GameUser/PlayerManager.h"
#include "gameplay/TZMath.h"
#include "platform/OS.h"
#include "qv/render/QVModel.h"

int ProgressCheckPointTemplateReflect::ReflectAll(QVIniLine* line, ReflectMethod method) {
    ReflectMethod m = method;
    PROGRESSCHECKPOINTTEMPLATEREFLECT_FIELDS(REFLECT_CALL)
    return GameEntityTemplateReflect::ReflectAll(line, method);
}
REFLECT_RECORD_REFLECTALL_BASE(ProgressCheckPointReflect, PROGRESSCHECKPOINTREFLECT_FIELDS, GameEntityReflect)

bool ProgressCheckPointDescriptor::CreateReflect() {
    pReflect = QV_NEW ProgressCheckPointTemplateReflect;
    return pReflect != nullptr;
}

namespace {
// A player slot can hold an actor that no human controls, so the callers test this as well as the
// slot.
bool IsHuman(const Actor* a) { return a && a->IsPlayerBrainActive(); }
Actor* SlotActor(int slot) {
    PlayerManager* pm = PlayerManager::Get();
    GameEntity* e = pm ? pm->GetPlayerEntity(slot) : nullptr;
    return e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// The checkpoint

bool ProgressCheckPoint::CreateReflect() {
    pReflect = QV_NEW ProgressCheckPointReflect;
    return pReflect != nullptr;
}

void ProgressCheckPoint::LoadDone() {
    GameEntity::LoadDone();
    ProgressCheckPointReflect* r = Record();
    if (r) RegionHelper::Resolve(&r->region);
    m_pSpawnPointVehicle = nullptr;
    m_iParentRefNodeIndex = -1;
    m_bTriggered = false;
    if (const auto* t = pDescriptor ? static_cast<ProgressCheckPointDescriptor*>(pDescriptor)->Record() : nullptr) {
        pAnim_Off = EntityAnim_Find(this, t->pName_Off);
        pAnim_On = EntityAnim_Find(this, t->pName_On);
        pAnim_TurnOn = EntityAnim_Find(this, t->pName_TurnOn);
        pAnim_TurnOff = EntityAnim_Find(this, t->pName_TurnOff);
    }
    // EntityAnim_Play ignores a null animation, so a template may leave out names it has no
    // animation for.
    EntityAnim_Play(this, pAnim_Off, 0.1f);
    if (r && !r->bIsVisible) gameEntityFlags |= GEFLAG_DisableDraw;
}

void ProgressCheckPoint::Resolve() {
    GameEntity::Resolve();
    ProgressCheckPointReflect* r = Record();
    if (!r) return;
    if (r->pAttachedToName) {
        m_hAttached.Resolve(r->pAttachedToName);
        if (GameEntity* carrier = m_hAttached.IsValid() ? m_hAttached.pEntity : nullptr) {
            if (Property* anim = carrier->FindProperty("AnimPlayer")) anim->Resolve();
            if (r->pRefPointName && carrier->pModel)
                m_iParentRefNodeIndex = QVModel_GetRefPointIndex(carrier->pModel, r->pRefPointName);
            Matrix m;
            // Kept so that Update can work out how far the carrier has moved since this moment.
            if (CarrierMatrix(m)) m_mInitialTransformInverse.InverseSimple(&m);
        }
    }
    m_pSpawnPointVehicle = r->pSpawnPointVehicle ? dynamic_cast<SpawnPoint*>(World::Find(r->pSpawnPointVehicle)) : nullptr;
}

Actor* ProgressCheckPoint::SpawnVehicle(Actor* player, bool updateBlockages, const Matrix& m, const QVVector3& pos) {
    if (!m_pSpawnPointVehicle) return nullptr;
    Actor* vehicle = m_pSpawnPointVehicle->Spawn();
    // The point's slots may all be taken, one of them by this player's old
    // vehicle: that one is recycled and the point asked again.
    if (!vehicle && m_pSpawnPointVehicle->pObj) {
        m_pSpawnPointVehicle->pObj->RecyclePlayerVehicle(player);
        if (updateBlockages) m_pSpawnPointVehicle->pObj->UpdateBlockages();
        vehicle = m_pSpawnPointVehicle->Spawn();
    }
    if (!vehicle) return nullptr;
    // The matrix is expected to hold pos as its translation already, as both callers arrange; the
    // movement object and the vehicle ability are then moved to the same place.
    vehicle->TeleportTransform(m, true);
    if (vehicle->pMovementObject) vehicle->pMovementObject->Teleport(pos, 0x1ff);
    if (vehicle->pVehicleAbility) vehicle->pVehicleAbility->Teleport(pos);
    return vehicle;
}

bool ProgressCheckPoint::CarrierMatrix(Matrix& m) {
    if (!m_hAttached.IsValid()) return false;
    GameEntity* carrier = m_hAttached.pEntity;
    // The ref point comes first, the carrier's own transform second, identity last. False means
    // that nothing carries the checkpoint, and m is then left untouched.
    if (m_iParentRefNodeIndex != -1 && carrier->pModel &&
        QVModel_GetRefPointMatrix(carrier->pModel, m_iParentRefNodeIndex, &m, true))
        return true;
    m = carrier->pLocalToWorld ? *carrier->pLocalToWorld : Matrix::identity;
    return true;
}

void ProgressCheckPoint::Update() {
    GameEntity::Update();
    if (EntityAnim_IsCurrent(this, pAnim_TurnOn) && EntityAnim_PlayedThrough(this)) EntityAnim_Play(this, pAnim_On, 0.1f);
    ProgressCheckPointManager* manager = ProgressCheckPointManager::Get();
    ProgressCheckPointReflect* r = Record();
    if (!manager || !r) return;
    const bool attached = m_hAttached.IsValid();
    // With checkpoints switched off a carried one still follows its carrier; the second test of
    // m_bEnable below stops it before it can trigger.
    if (!manager->m_bEnable && !attached) return;
    // An invisible checkpoint fires once: this return comes before the line that clears
    // m_bTriggered. A visible one is armed again when no human is inside, so going back to an
    // earlier checkpoint can make it active again.
    if (!r->bIsVisible && m_bTriggered) return;
    Matrix carrier;
    if (attached && CarrierMatrix(carrier)) TeleportTransform(carrier);
    if (!manager->m_bEnable) return;
    Matrix carried;
    // The carrier's movement since Resolve. If it stood at x = 100 then and is at x = 130 now,
    // unturned, this is a shift of 30, which goes to the region test beside the region's own
    // volume.
    if (attached) carried.Multiply(&m_mInitialTransformInverse, &carrier);
    bool in = false;
    for (int slot = 0; slot < 2 && !in; slot++) {
        Actor* p = SlotActor(slot);
        if (!IsHuman(p)) continue;
        in = RegionHelper::IsTargetWithin(&r->region, p->GetPos(), attached ? &carried : nullptr, nullptr);
    }
    if (in && !m_bTriggered) {
        m_bTriggered = true;
        manager->SetActive(this);
    } else if (!in) {
        m_bTriggered = false;
    }
}

void ProgressCheckPoint::GetSpawnPosAndDirection(int slot, QVVector3& pos, QVVector3& dir) {
    Matrix m;
    // Asks the carrier directly, so the place is current even when Update has stopped moving this
    // entity.
    if (!CarrierMatrix(m)) m = pLocalToWorld ? *pLocalToWorld : Matrix::identity;
    const QVVector3& t = m.Translation3();
    const QVVector3& x = m.XAxis3();
    const QVVector3& z = m.ZAxis3();
    pos = QVVector3(t.x, t.y, t.z);
    dir = QVVector3(-z.x, -z.y, -z.z);
    const float r = Record() ? Record()->fRadius : 50.0f;
    // With radius 50 and an unturned checkpoint at the origin, slot 0 gets x = 50 and slot 1 gets
    // x = -50, both facing -z. Another slot number, such as -1, gets the centre.
    if (slot == 0) pos = pos + QVVector3(x.x, x.y, x.z) * r;
    else if (slot == 1) pos = pos - QVVector3(x.x, x.y, x.z) * r;
}

void ProgressCheckPoint::Respawn(MsgProgressCheckPointRespawn* msg) {
    Actor* actor = msg->m_pActor;
    if (!actor) return;
    QVVector3 pos, dir;
    GetSpawnPosAndDirection(msg->m_iSlot, pos, dir);
    Matrix at = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&at, dir);
    at.SetTranslation(pos);
    // The vehicle is fetched before the actor is respawned, and the actor is seated in it after
    // MSG_ReSpawn has been sent. A null vehicle means the actor comes back on foot.
    Actor* vehicle = SpawnVehicle(actor, true, at, pos);
    MsgReSpawn m;
    m.eType = MSG_ReSpawn;
    m.pSender = actor;
    m.vSpawnPos = pos;
    m.vFaceDir = dir;
    m.bAddObstructionObject = false;
    m.bTeleport = false;
    actor->Message(&m);
    if (vehicle && vehicle->pSpawnAbility) vehicle->pSpawnAbility->AttachActorToVehicle(actor, 0);
    OSReport("Checkpoint: %s %d respawned at checkpoint %d (%.0f, %.0f, %.0f)\n",
             actor->TemplateName() ? actor->TemplateName() : "actor", actor->LogID(), LogID(), pos.x, pos.y, pos.z);
    if (vehicle)
        OSReport("Checkpoint: %s %d brought back for it by spawn point %d\n",
                 vehicle->TemplateName() ? vehicle->TemplateName() : "vehicle", vehicle->LogID(),
                 m_pSpawnPointVehicle->LogID());
}

void ProgressCheckPoint::CutsceneWarp(MsgProgressCheckPointCutsceneWarp* msg) {
    Actor* actor = msg->m_pActor;
    if (!actor) return;
    QVVector3 pos, dir;
    GetSpawnPosAndDirection(-1, pos, dir);
    Matrix m = Matrix::identity;
    TZMath_BuildMatrixFromFwd(&m, dir);
    m.SetTranslation(pos);
    Actor* vehicle = SpawnVehicle(actor, false, m, pos);
    // A seat in the vehicle settles the actor's place. Otherwise the actor is first detached from
    // whatever holds it, then both its movement object and its transform are moved.
    if (vehicle && vehicle->pSpawnAbility) {
        vehicle->pSpawnAbility->AttachActorToVehicle(actor, 0);
        return;
    }
    actor->Detach(true);
    if (actor->pMovementObject) actor->pMovementObject->Teleport(pos, 0x1ff);
    actor->TeleportTransform(m, true);
}

void ProgressCheckPoint::Message(QVMessage* msg) {
    if (!msg) return;
    switch (msg->eType) {
    case MSG_ProgressCheckpointOn: EntityAnim_Play(this, pAnim_TurnOn, 0.1f); break;
    case MSG_ProgressCheckpointOff: EntityAnim_Play(this, pAnim_TurnOff, 0.1f); break;
    case MSG_ProgressCheckPointRespawn: Respawn(static_cast<MsgProgressCheckPointRespawn*>(msg)); break;
    case MSG_ProgressCheckPointCutsceneWarp: CutsceneWarp(static_cast<MsgProgressCheckPointCutsceneWarp*>(msg)); break;
    default: break;
    }
    // The base class gets the handled messages too.
    GameEntity::Message(msg);
}

// ---------------------------------------------------------------------------
// The manager

ProgressCheckPointManager::ProgressCheckPointManager() : m_bEnable(1), m_bRespawnOffscreenAI(0) { pInstance = this; }

void ProgressCheckPointManager::Init() {
    m_hCurrentCheckpointEntity = GameEntityHandle();
    m_hPlayerToRespawn = GameActorHandle();
    m_hPlayerToRespawn2 = GameActorHandle();
    m_bEnable = 1;
    m_bRespawnOffscreenAI = 0;
}

void ProgressCheckPointManager::Deinit() { m_hCurrentCheckpointEntity = GameEntityHandle(); }

ProgressCheckPoint* ProgressCheckPointManager::GetActive() {
    return m_hCurrentCheckpointEntity.IsValid() ? static_cast<ProgressCheckPoint*>(m_hCurrentCheckpointEntity.pEntity)
                                                : nullptr;
}

bool ProgressCheckPointManager::SetActive(GameEntity* checkpoint) {
    if (!checkpoint) return false;
    if (GameEntity* old = m_hCurrentCheckpointEntity.IsValid() ? m_hCurrentCheckpointEntity.pEntity : nullptr) {
        // Entering the checkpoint that is already active changes nothing, so its TurnOn animation
        // is not restarted.
        if (old == checkpoint) return false;
        QVMessage off = {MSG_ProgressCheckpointOff, nullptr};
        old->Message(&off);
    }
    m_bRespawnOffscreenAI = 1;
    // The handle changes before On is sent, so a handler that calls GetActive gets the new
    // checkpoint. The flag set above asks Update for one look at the AI partners.
    m_hCurrentCheckpointEntity = checkpoint;
    QVMessage on = {MSG_ProgressCheckpointOn, nullptr};
    checkpoint->Message(&on);
    OSReport("Checkpoint: checkpoint %d is the active one\n", checkpoint->LogID());
    return true;
}

void ProgressCheckPointManager::RespawnPlayer(Actor* actor) {
    if (!actor || !GetActive()) return;
    // An AI actor returns at once without a camera snap, a lone human at once with one. With two
    // humans the actor is queued, to come back when the checkpoint is in view or when the other
    // one is queued too.
    if (!IsHuman(actor)) {
        Respawn(actor, false, -1);
        return;
    }
    PlayerManager* pm = PlayerManager::Get();
    if (!pm || pm->GetNmbrOfHumanPlayers() < 2) Respawn(actor, true, -1);
    else QueuePlayerRespawn(actor);
}

void ProgressCheckPointManager::QueuePlayerRespawn(Actor* actor) {
    if (!actor) return;
    if (!m_hPlayerToRespawn.IsValid()) {
        m_hPlayerToRespawn = actor;
        return;
    }
    if (m_hPlayerToRespawn.pActor == actor) return;
    // The second human to be queued brings both back together, on either side of the checkpoint.
    // The handles are emptied first, so nothing run by Respawn finds the pair still waiting. While
    // the manager is disabled the pair is kept, and Update respawns it once m_bEnable is set.
    if (m_bEnable) {
        Actor* waiting = m_hPlayerToRespawn.pActor;
        m_hPlayerToRespawn = GameActorHandle();
        m_hPlayerToRespawn2 = GameActorHandle();
        Respawn(actor, true, 0);
        Respawn(waiting, true, 1);
    } else {
        m_hPlayerToRespawn2 = actor;
    }
}

void ProgressCheckPointManager::Respawn(Actor* actor, bool cameraCut, int slot) {
    ProgressCheckPoint* cp = GetActive();
    if (!cp || !actor) return;
    CameraManager* cameras = CameraManager::Get();
    if (Camera* cam = cameraCut && cameras ? cameras->GetCamera(CID_Player) : nullptr) cam->iFlags |= CF_Snap;
    actor->iActorFlags &= ~kActorWaitingForCheckpoint;
    MsgProgressCheckPointRespawn m(actor, slot);
    cp->Message(&m);
    if (IsHuman(actor)) m_bRespawnOffscreenAI = 1;
}

void ProgressCheckPointManager::Update() {
    CameraManager* cameras = CameraManager::Get();
    if (cameras && cameras->IsFeatureCamPlaying()) return;
    Camera* cam = cameras ? cameras->GetCamera(CID_Player) : nullptr;
    // The look is put off while the camera has both the Cut and the Snap flag, or is in its
    // feature state; one of the two flags alone does not delay it.
    if (m_bRespawnOffscreenAI && cam && (cam->iFlags & (CF_Cut | CF_Snap)) != (CF_Cut | CF_Snap) &&
        !(cam->pStateCur && cam->pStateCur == cam->pStates[CST_Feature])) {
        m_bRespawnOffscreenAI = 0;
        for (int slot = 0; slot < 2; slot++) {
            Actor* a = SlotActor(slot);
            if (!a || IsHuman(a)) continue;
            // An AI driver is judged by its mount's position, and the mount is what gets killed.
            if (a->IsDriver() && a->GetMount()) a = a->GetMount();
            const QVVector3 p = a->pLocalToWorld ? a->GetPos() : QVVector3::zero;
            // The radius of 50 leaves a margin at the edge of the view; a result other than 1
            // counts as out of sight.
            if (QVFrustum_IsSphereVisible(cam->frustum, QVVector4(p.x, p.y, p.z, 50.0f), Matrix::identity) != 1)
                a->KillMe(true, false, false);
        }
    }
    if (!m_bEnable || !m_hPlayerToRespawn.IsValid()) return;
    // Both were queued while the manager was disabled: the first one queued gets slot 0, the
    // second slot 1.
    if (m_hPlayerToRespawn2.IsValid()) {
        Actor* a = m_hPlayerToRespawn.pActor;
        Actor* b = m_hPlayerToRespawn2.pActor;
        m_hPlayerToRespawn = GameActorHandle();
        m_hPlayerToRespawn2 = GameActorHandle();
        Respawn(a, true, 0);
        Respawn(b, true, 1);
        return;
    }
    ProgressCheckPoint* cp = GetActive();
    if (!cp) return;
    QVVector3 pos, dir;
    cp->GetSpawnPosAndDirection(-1, pos, dir);
    Actor* waiting = m_hPlayerToRespawn.pActor;
    // An actor waiting alone comes back once the checkpoint's centre passes the frustum test, and
    // no camera snap is asked for. Until then it carries the waiting flag, which Respawn clears.
    if (waiting->IsPlayerTargetPosInFrustum(pos)) {
        m_hPlayerToRespawn = GameActorHandle();
        Respawn(waiting, false, -1);
    } else {
        waiting->iActorFlags |= kActorWaitingForCheckpoint;
    }
}
