/*
 * Puts actors into play for level entities by handing the work to a SpawnPointObject that runs on
 * the data embedded in the entity's record. Loading creates that object, resolving joins it to its
 * spawner and builds its goal tables, and level messages switch it through flag bits in the same
 * record. The player variant picks type names at load, makes its own actors out of play, and hands
 * them to the object on resolve or on a spawn message. Nothing can be placed before resolve has
 * built those tables.
 */
#include "game/Entities/Placements/SpawnPoint.h"

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Core/World.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/Messages/GameMessages.h"
#include "game/UI/Hud/PZHud.h"
#include "platform/OS.h"
#include "qv/core/QVResource.h"
#include "qv/core/QVCommandLine.h"
#include "qv/scene/QVSceneManager.h"

const EnumReflect PlayerSpawnTypeTable[] = {
    {"PST_Vardan", PST_Vardan},
    {"PST_Vexan", PST_Vexan},
    {nullptr, 0},
};
const int PlayerSpawnTypeFlags = REFLECT_ACCUMULATE;

// The "data" block: also a line whose first value is "data".
int SpawnPointReflect::ReflectAll(QVIniLine* line, ReflectMethod m) {
    // A field named data falls through to the field list; this branch takes a line whose first
    // value is data. The record is emptied before the sub-lines load, so a second such block
    // replaces the first.
    if (m == RM_LoadLine && line && !line->IsField("data") && Reflect_ValueIs(line, "data")) {
        data.Deinit();
        data.Init();
        for (QVIniLine* sub = Reflect_FirstSubLine(line); sub; sub = Reflect_NextSubLine(sub)) data.LoadLine(sub);
        return 1;
    }
    SPAWNPOINTREFLECT_FIELDS(REFLECT_CALL)
    return GameEntityReflect::ReflectAll(line, m);
}
REFLECT_RECORD_REFLECTALL_BASE(PlayerSpawnReflect, PLAYERSPAWNREFLECT_FIELDS, SpawnPointReflect)

namespace {
bool InScene(const QVProp* p) { return p && Entity_IsEnabledInWorkingChunk(p); }
}  // namespace

// --- SpawnPoint ---

bool SpawnPoint::CreateReflect() {
    pReflect = QV_NEW SpawnPointReflect;
    return pReflect != nullptr;
}

int SpawnPoint::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

void SpawnPoint::Init() {
    GameEntity::Init();
    pObj = nullptr;
}

void SpawnPoint::LoadDone() {
    GameEntity::LoadDone();
    SpawnPointReflect* r = Record();
    if (!r) return;
    // The object keeps a pointer to the embedded record, so the flags it changes while running are
    // the record's own.
    pObj = SpawnPointObject::Create(this, &r->data, true);
    // A record that starts without SPF_Active or SPF_Enabled, or with SPF_Paused, switches the
    // whole entity off, which also clears SPF_Enabled.
    if (pObj && !pObj->IsActive()) Disable();
}

void SpawnPoint::Resolve() {
    GameEntity::Resolve();
    if (pObj) pObj->Resolve();
}

void SpawnPoint::Deinit() {
    // Destroy still reads the record embedded in pReflect, so it comes before the base teardown.
    // It also deletes the object.
    if (pObj) pObj->Destroy();
    pObj = nullptr;
    GameEntity::Deinit();
}

void SpawnPoint::Enable() {
    GameEntity::Enable();
    if (pObj) pObj->pData->flags |= SPF_Enabled;
}

void SpawnPoint::Disable() {
    GameEntity::Disable();
    if (pObj) pObj->Disable();
}

Actor* SpawnPoint::Spawn() { return pObj ? pObj->SpawnActor(nullptr) : nullptr; }

void SpawnPoint::MessageHandler_On() {
    Enable();
    // A point that has already made its maxSpawnItems is enabled but not made active, so it does
    // not start again while that count stands; MSG_Reset clears the count.
    if (pObj && !pObj->IsFinished()) pObj->pData->flags |= SPF_Active;
}

void SpawnPoint::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_Disable:
            // MSG_Disable also takes the actors out of play, while MSG_Off below leaves them where
            // they are.
            if (pObj) pObj->DisableAllActors();
            Disable();
            break;
        case MSG_On:
            MessageHandler_On();
            break;
        case MSG_Off:
            Disable();
            break;
        case MSG_Reset:
            if (pObj) pObj->Reset();
            break;
        case MSG_DeregisterPlayer:
        case MSG_RegisterPlayer:
        case MSG_ChangeTargetedPriority:
        case MSG_TargetMode:
            if (pObj) pObj->Message(msg);
            break;
        case MSG_IsTypeSpawnPoint:
            static_cast<MsgIsType*>(msg)->m_pEntity = this;
            break;
        case MSG_IsActive:
            static_cast<MsgIsActive*>(msg)->m_bActive = pObj && pObj->IsActive() ? 1 : 0;
            break;
        default:
            break;
    }
    GameEntity::Message(msg);
}

// --- PlayerSpawn ---

bool PlayerSpawn::CreateReflect() {
    pReflect = QV_NEW PlayerSpawnReflect;
    return pReflect != nullptr;
}

int PlayerSpawn::ReflectAll(QVIniLine* line, ReflectMethod method) { return SpawnPoint::ReflectAll(line, method); }

void PlayerSpawn::Init() {
    SpawnPoint::Init();
    m_pPlayer[0] = m_pPlayer[1] = nullptr;
}

// Clamps to the size of m_pPlayer, so loops over the players can index it directly: 3 gives 2, -1
// gives 0.
int PlayerSpawn::PlayerCount() const {
    const int n = pObj ? pObj->pData->maxActiveItems : 0;
    return n < kPlayerSpawnMaxPlayers ? (n > 0 ? n : 0) : kPlayerSpawnMaxPlayers;
}

void PlayerSpawn::LoadDone() {
    const char* names[kPlayerSpawnMaxPlayers] = {nullptr, nullptr};
    SpawnPoint::LoadDone();
    if (pObj) {
        pObj->pData->flags |= SPF_Enabled;
        pObj->ClearNames();
        if (pObj->pData->maxActiveItems > kPlayerSpawnMaxPlayers)
            OSReport("PlayerSpawn %d: %d players asked for, places the first %d\n", (int)uniqueID,
                     pObj->pData->maxActiveItems, kPlayerSpawnMaxPlayers);
    }
    const PlayerSpawnReflect* r = Record();
    const bool vexan = r && r->type != PST_Vardan;
    World* w = World::Get();
    const LevelInfo* level = w ? w->pCurrLevel : nullptr;
    const int count = !level ? 0 : vexan ? level->numVexanNames : level->numPlayerNames;
    const WorldInfo* info = WorldInfo::Get();
    if (count == 0 || System_GetCommandLineParameter("worstcase", false)) {
        names[0] = vexan ? "PlayerTavik" : "a_RionPalu";
        names[1] = vexan ? "PlayerHarl" : "a_Sevra";
    } else if (info && info->bOverrideLevelChars && level->bVexanLevel == vexan) {
        names[0] = info->overrideCharNames[0];
        names[1] = info->overrideCharNames[1];
    } else {
        // A level that names one player leaves names[1] null, and CreateActorProps then makes one
        // actor.
        for (int i = 0; i < count && i < kPlayerSpawnMaxPlayers; i++)
            names[i] = vexan ? level->ppVexanNames[i] : level->ppPlayerNames[i];
    }
    CreateActorProps(names);
    // Points are taken in order of totalSpawned: with two points the first player gets point 0 and
    // the second point 1. Set here so that the placing in Resolve follows it.
    if (pObj) pObj->pData->flags |= SPF_SpawnSequentially;
}

namespace {
// Runs between the actor's Init and its LoadDone. A player actor made here has
// no placement to carry the player flag, and the instance's flag is what
// makes an actor a player (its player brain at LoadDone, its player slot when
// enabled), so its instance record is given the flag as a placed player's is.
void CreatePlayerActorCallback(QVProp* prop, void*) {
    Actor* a = dynamic_cast<Actor*>(prop);
    if (!a) return;
    // The record's flags are still unset here (they take their default at its
    // LoadDone): the flag alone is then the whole value.
    if (GameEntityReflect* inst = a->Instance()) {
        unsigned int& flags = inst->gameEntityFlags;
        flags = flags == (unsigned int)REFLECT_ENUM_UNSET ? (unsigned int)GEFLAG_Player : flags | GEFLAG_Player;
    }
    a->InitSpawn(-1);
}
}  // namespace

void PlayerSpawn::CreateActorProps(const char** names) {
    for (int i = 0; i < PlayerCount(); i++) {
        // Only the players the level names are made.
        if (!names[i] || !names[i][0] || !gQV) continue;
        m_pPlayer[i] = dynamic_cast<Actor*>(gQV->CreateProp(names[i], CreatePlayerActorCallback, nullptr));
        if (!m_pPlayer[i]) {
            OSReport("PlayerSpawn %d: no actor type \"%s\" for player %d\n", (int)uniqueID, names[i], i + 1);
            continue;
        }
        if (pObj) {
            m_pPlayer[i]->gameEntityFlags |= GEFLAG_StartDisabled;
            m_pPlayer[i]->Despawn(false);
        }
    }
}

void PlayerSpawn::Resolve() {
    // The base call builds the spawned list, without which SpawnActor places nothing, so it comes
    // first.
    SpawnPoint::Resolve();
    if (!pObj || !pObj->IsActive()) return;
    for (int i = 0; i < PlayerCount(); i++)
        if (m_pPlayer[i]) pObj->SpawnActor(m_pPlayer[i]);
}

Actor* PlayerSpawn::Spawn() {
    if (!pObj) return nullptr;
    for (int i = 0; i < PlayerCount(); i++) {
        Actor* a = m_pPlayer[i];
        // A player already in the scene is passed over, and null at the end means that none is
        // waiting.
        if (a && !InScene(a)) {
            pObj->SpawnActor(a);
            return a;
        }
    }
    return nullptr;
}

void PlayerSpawn::MessageHandler_Spawn() {
    if (!pObj) return;
    // The object's Spawn does not test SPF_Active, which it clears when the point is full, so
    // players who have left the list can be placed again without MSG_On. Two calls cover the two
    // players: the second passes over the one just placed.
    pObj->pData->flags |= SPF_Enabled;
    Spawn();
    Spawn();
}

void PlayerSpawn::Message(QVMessage* msg) {
    if (msg->eType == MSG_Spawn) MessageHandler_Spawn();
    SpawnPoint::Message(msg);
}

void PlayerSpawn::Deinit() {
    SpawnPoint::Deinit();
    if (PZHud* hud = PZHud::Get()) hud->PlayerHudDeinit();
}
