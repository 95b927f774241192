/*
 * Kills players who enter an enabled region and sends registered respawnable actors back to the
 * active checkpoint. Regions list themselves with the manager when loaded and leave it on Deinit;
 * Resolve must prepare the volumes before a test can use them. Each region's Update polls the
 * player slots first, then the manager's respawnable actors, and handles at most one of each.
 * Other code asks the manager for the region holding a point.
 */
#include "game/Entities/Regions/RespawnRegion.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Entities/Regions/RespawnRegionManager.h"
#include "game/GameUser/PlayerManager.h"
#include "platform/OS.h"

REFLECT_RECORD_REFLECTALL_BASE(RespawnRegionReflect, RESPAWNREGIONREFLECT_FIELDS, GameEntityReflect)

// ---------------------------------------------------------------------------
// The region

bool RespawnRegion::CreateReflect() {
    pReflect = QV_NEW RespawnRegionReflect;
    return pReflect != nullptr;
}

void RespawnRegion::LoadDone() {
    GameEntity::LoadDone();
    if (RespawnRegionManager* m = RespawnRegionManager::Get()) m->Add(this);
    // Without a record the region stays disabled.
    m_bEnabled = Record() && Record()->bInitiallyEnabled;
}

void RespawnRegion::Deinit() {
    if (RespawnRegionManager* m = RespawnRegionManager::Get()) m->Remove(this);
    GameEntity::Deinit();
}

void RespawnRegion::Resolve() {
    GameEntity::Resolve();
    // Works out the squared radii, inverse matrices and bounds that the point tests read.
    if (RespawnRegionReflect* r = Record()) RegionHelper::Resolve(&r->region);
}

bool RespawnRegion::IsWithinEnabledOrDisabled(const QVVector3& p) {
    RespawnRegionReflect* r = Record();
    return r && RegionHelper::IsTargetWithin(&r->region, p, nullptr, nullptr);
}

RespawnRegion* RespawnRegion::Of(GameEntity* e) { return dynamic_cast<RespawnRegion*>(e); }

void RespawnRegion::Update() {
    // A disabled region skips the base update too.
    if (!m_bEnabled) return;
    GameEntity::Update();
    RespawnRegionReflect* r = Record();
    // This also ends the update for the respawnable actors below, so a region not used by players
    // moves none of them.
    if (!r || !r->bUsedByPlayer) return;
    PlayerManager* pm = PlayerManager::Get();
    const int players = pm ? pm->totalPlayers : 0;
    for (int slot = 0; slot < players && slot < 2; slot++) {
        GameEntity* e = pm->GetPlayerEntity(slot);
        if (!e || !e->IsActor()) continue;
        Actor* a = static_cast<Actor*>(e);
        // From here on the mount stands in for its driver: the flag test, the position test and
        // the kill all apply to it.
        if (a->IsDriver() && a->GetMount() && !a->IsDATing()) a = a->GetMount();
        if (a->TestStateFlags(0x20)) continue;
        if (!IsWithinEnabledOrDisabled(a->GetPos())) continue;
        if (a->IsDATing()) a->Dismount(nullptr, false);
        OSReport("RespawnRegion: %s %d killed in respawn region %d\n", a->TemplateName() ? a->TemplateName() : "actor",
                 a->LogID(), LogID());
        a->KillMe(true, false, false);
        // One kill per update; a second player still inside is caught by a later one.
        break;
    }
    RespawnRegionManager* m = RespawnRegionManager::Get();
    ProgressCheckPointManager* checkpoints = ProgressCheckPointManager::Get();
    if (!m) return;
    for (int i = 0; i < m->m_respawnableCount; i++) {
        if (!m->m_respawnable[i].IsValid()) continue;
        Actor* a = m->m_respawnable[i].pActor;
        // Bosses count as enemies here, so a region closed to enemies leaves them alone.
        if (!r->bUsedByEnemies && a->IsBoss()) continue;
        if (!IsWithinEnabledOrDisabled(a->GetPos())) continue;
        if (checkpoints) checkpoints->RespawnPlayer(a);
        return;
    }
}

void RespawnRegion::Message(QVMessage* msg) {
    if (!msg) return;
    if (msg->eType == MSG_Enable) m_bEnabled = true;
    else if (msg->eType == MSG_Disable) m_bEnabled = false;
}

// ---------------------------------------------------------------------------
// The manager

void RespawnRegionManager::Deinit() {
    for (int i = 0; i < m_count; i++) m_list[i] = GameEntityHandle();
    for (int i = 0; i < m_respawnableCount; i++) m_respawnable[i] = GameActorHandle();
    m_count = m_respawnableCount = 0;
}

bool RespawnRegionManager::Add(GameEntity* region) {
    if (!region) return false;
    // Checked before the write, since the list is a fixed array.
    if (m_count >= kMaxRegions) {
        OSReport("RespawnRegionManager: respawn region %d left out: the level has more than %d\n", region->LogID(),
                 kMaxRegions);
        return false;
    }
    m_list[m_count++] = region;
    return true;
}

void RespawnRegionManager::Remove(GameEntity* region) {
    for (int i = 0; i < m_count; i++) {
        if (m_list[i].pEntity != region) continue;
        // The last entry fills the gap. With 5 listed and index 1 removed, entry 4 moves to 1,
        // slot 4 is emptied and 4 remain. List order therefore changes, and with it which of two
        // overlapping regions a lookup finds first.
        m_list[i] = m_list[--m_count];
        m_list[m_count] = GameEntityHandle();
        return;
    }
}

bool RespawnRegionManager::AddRespawnable(Actor* actor) {
    if (!actor) return false;
    // Taking the actor out first keeps it listed once, and lets one already listed be added again
    // when all 4 places are taken.
    RemoveRespawnable(actor);
    if (m_respawnableCount >= kMaxRespawnable) {
        OSReport("RespawnRegionManager: actor %d left out of the respawnable actors: more than %d\n", actor->LogID(),
                 kMaxRespawnable);
        return false;
    }
    m_respawnable[m_respawnableCount++] = actor;
    return true;
}

void RespawnRegionManager::RemoveRespawnable(Actor* actor) {
    for (int i = 0; i < m_respawnableCount; i++) {
        if (m_respawnable[i].pActor != actor) continue;
        m_respawnable[i] = m_respawnable[--m_respawnableCount];
        m_respawnable[m_respawnableCount] = GameActorHandle();
        return;
    }
}

RespawnRegion* RespawnRegionManager::IsPointInsideRegion(const QVVector3& point, bool forEnemies) {
    for (int i = 0; i < m_count; i++) {
        if (!m_list[i].IsValid()) continue;
        RespawnRegion* region = static_cast<RespawnRegion*>(m_list[i].pEntity);
        // A region without a record is passed over for enemies.
        if (forEnemies && !(region->Record() && region->Record()->bUsedByEnemies)) continue;
        if (region->IsWithin(point)) return region;
    }
    return nullptr;
}
