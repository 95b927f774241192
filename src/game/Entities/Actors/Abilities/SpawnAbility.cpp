#include "game/Entities/Actors/Abilities/SpawnAbility.h"

#include <cstdlib>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Property.h"
#include "qv/core/QVString.h"
#include "qv/render/QVModel.h"

namespace {

// The jump target kinds a crew is spawned on.
bool IsSpawnTarget(int type) {
    return type == TMT_DriverTarget || type == TMT_GunnerTarget || type == TMT_JumpPoint ||
           type == TMT_JumpPointSoftLock || type == TMT_ThrowTarget;
}

const ActorTemplateReflect* Template(const Actor* a) { return a ? a->GetTemplateReflect() : nullptr; }

const ActorReflect* Placement(const Actor* a) { return a ? static_cast<const ActorReflect*>(a->pReflect) : nullptr; }

// The translation of the owner's reference point in its model space; the
// owner's world position for the index -1 (or without a model).
QVVector3 RefPointPos(Actor* owner, int refPoint) {
    if (refPoint == -1 || !owner->pModel) return owner->GetPosition();
    Matrix m = Matrix::identity;
    QVModel_GetRefPointMatrix(owner->pModel, refPoint, &m, false);
    return m.Translation3();
}

// The jump target `index` of the owner's type, or null past its list.
const ActorJumpTarget* JumpTarget(const Actor* owner, int index) {
    const ActorTemplateReflect* t = Template(owner);
    return t && index >= 0 && index < t->iJumpTargetCount ? &t->pJumpTarget[index] : nullptr;
}

// The rider takes the set-up and starts it at once on the owner, at the
// owner's reference point.
void Seat(Actor* owner, Actor* rider, MountSetup* setup, int index) {
    const ActorJumpTarget* jt = JumpTarget(owner, index);
    if (!jt) return;
    const int r = jt->iAttachRefPtIndex;
    QVVector3 p = RefPointPos(owner, r);
    rider->SetMountData(setup);
    MountSetup_Run(setup, rider, owner, &p, r, 1);
}

void FreePoints(SpawnPointObjectData& d) {
    delete[] d.pPoints;
    d.pPoints = nullptr;
    d.numPoints = 0;
}

}  // namespace

SpawnAbility::SpawnAbility(Actor* owner) : m_pOwner(owner) {}

SpawnAbility::~SpawnAbility() {
    if (m_pSpawnPoint) m_pSpawnPoint->Destroy();
    m_pSpawnPoint = nullptr;
    FreePoints(m_data);
}

void SpawnAbility::Resolve() {
    CreateSpawnPoint(m_pOwner);
    if (!m_pSpawnPoint) return;
    m_pSpawnPoint->Resolve();
    if ((m_pOwner->gameEntityFlags & GEFLAG_StartDisabled) || (m_data.flags & SPF_DisableSpawnOnResolve)) return;
    Spawn(0);
}

void SpawnAbility::CreateSpawnPoint(Actor* owner) {
    m_pOwner = owner;
    if (m_pSpawnPoint) m_pSpawnPoint->Destroy();
    m_pSpawnPoint = nullptr;
    FreePoints(m_data);
    const ActorTemplateReflect* t = Template(owner);
    const ActorReflect* placed = Placement(owner);
    if (!t || !placed || t->iJumpTargetCount <= 0 || !placed->spawnData.bUseSpawner) return;
    int n = 0;
    for (int i = 0; i < t->iJumpTargetCount; i++)
        if (IsSpawnTarget(t->pJumpTarget[i].iType)) n++;
    if (n == 0) return;

    const SpawnData& s = placed->spawnData;
    m_data.maxActiveItems = s.iActiveCount != 0 ? s.iActiveCount : n;
    m_data.maxSpawnItems = 0;
    m_data.flags = s.flags | SPF_SpawnOnScreen | SPF_SpawnSequentially | SPF_DisableCollisionTest;
    m_data.numPoints = n;
    // The crew comes from the spawner the placement names (its unique id, as
    // the world finds an entity by name): a spawn point without one supplies
    // no actors.
    m_data.pSpawner = s.pSpawnerName ? atoi(s.pSpawnerName) : 0;
    m_data.pDriverSpawnpoint = 0;
    m_data.spawnDelay = s.spawnDelay;
    // The goals stay the placement's: the copy only points at them.
    m_data.brainData.flags = s.brainData.flags;
    m_data.brainData.fTargetActorFollowDistance = s.brainData.fTargetActorFollowDistance;
    m_data.brainData.fTargetActorReachedDistance = s.brainData.fTargetActorReachedDistance;
    m_data.brainData.fTargetNodeReachedDistance = s.brainData.fTargetNodeReachedDistance;
    m_data.brainData.pGoals = s.brainData.pGoals;
    m_data.brainData.iGoalCount = s.brainData.iGoalCount;
    m_data.brainData.pStartGoal = s.brainData.pStartGoal;

    // The type lists its spawn targets first: point i sits on jump target i,
    // whatever its kind.
    m_data.pPoints = QV_NEW SpawnPointData[n];
    for (int i = 0; i < n; i++) m_data.pPoints[i].pos = RefPointPos(owner, t->pJumpTarget[i].iAttachRefPtIndex);

    if (!s.bCreateSpawnPoint) return;
    m_pSpawnPoint = SpawnPointObject::Create(owner, &m_data, false);
    if (m_pSpawnPoint) m_pSpawnPoint->AttachToMatrix(owner->pLocalToWorld);
}

bool SpawnAbility::Spawn(unsigned int) {
    const ActorReflect* placed = Placement(m_pOwner);
    const int count = placed && placed->spawnData.iCount != 0 ? placed->spawnData.iCount : m_data.maxActiveItems;
    if (!m_pSpawnPoint) return false;
    bool all = true;
    for (int i = 0; i < count; i++) {
        Actor* a = m_pSpawnPoint->SpawnActor(nullptr);
        if (!a) {
            all = false;
            continue;
        }
        AttachActor(a, i);
    }
    return all;
}

void SpawnAbility::AttachActor(Actor* spawned, int index) {
    if (!spawned || !m_pOwner) return;
    // A count above the type's jump targets seats only those it has.
    if (!JumpTarget(m_pOwner, index)) return;
    MsgFindMoveTargetJumpLock msg;
    const QVVector3 pos = spawned->pLocalToWorld ? spawned->pLocalToWorld->Translation3() : QVVector3::zero;
    ActorTargetting_FillAnyDirectionQuery(msg, MSG_FindMoveTargetJumpLock, spawned, pos, 200.0f, true);
    m_pOwner->FindMoveTarget(&msg);
    if (!msg.pBestTarget || !msg.m_pSetup) return;
    Seat(m_pOwner, spawned, msg.m_pSetup, index);
}

void SpawnAbility::AttachActorToVehicle(Actor* rider, int index) {
    if (!rider || !m_pOwner) return;
    MsgGetRiderAttachment msg{};
    msg.eType = MSG_GetRiderAttachment;
    msg.m_pSetup = nullptr;
    msg.iTargetRefPointIndex = -1;
    m_pOwner->FindVehicleAttachPoint(&msg);
    if (msg.m_pSetup && JumpTarget(m_pOwner, index)) Seat(m_pOwner, rider, msg.m_pSetup, index);

    // One level's glider shows its second pilot's cockpit only for the first player.
    World* w = World::Get();
    const char* level = w && w->pCurrLevel ? w->pCurrLevel->pName : nullptr;
    if (!level || QVString_CaseCompare(level, "TS3_11") != 0) return;
    if (Property* p = m_pOwner->FindProperty("Mirabet_Glyd")) {
        QVMessage on{rider->uniqueID == 1 ? MSG_On : MSG_Off, nullptr};
        p->Message(&on);
    }
}
