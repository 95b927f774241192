/*
 * Decides whether, where and in what state an actor enters play for one spawn record. Resolve
 * joins the spawner and builds one goal slot per simultaneous actor; SpawnActor then passes a
 * given or pooled actor to Spawn, which picks a point, checks view and blockers, and readies the
 * actor. Departures come back through Despawn, Recycle or Forget, which free the slot, and deaths
 * through Dead. Counts live in the object, while the on, paused and all-dead states are flag bits
 * in the owner's record. The slot tables are sized by maxActiveItems, so that number must not
 * change between Resolve and Destroy.
 */
#include "game/Entities/Placements/SpawnPointObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "game/AI/TeamData.h"
#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIGoal.h"
#include "game/Entities/Core/EntityQueries.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Placements/Spawner.h"
#include "game/Entities/Core/World.h"
#include "game/Properties/Properties.h"
#include "game/Script/Language/ScriptManager.h"
#include "platform/OS.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVString.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"

const EnumReflect TargetedPriorityTypesTable[] = {
    {"TPT_Often", TPT_Often},     {"TPT_AboveAverage", TPT_AboveAverage}, {"TPT_Normal", TPT_Normal},
    {"TPT_BelowAverage", TPT_BelowAverage}, {"TPT_Rarely", TPT_Rarely}, {"TPT_Always", TPT_Always},
    {"TPT_Never", TPT_Never},     {nullptr, 0},
};
const int TargetedPriorityTypesFlags = 0;

REFLECT_RECORD_REFLECTALL(MoveToData, MOVETODATA_FIELDS)
REFLECT_RECORD_REFLECTALL(SpawnPointData, SPAWNPOINTDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(SpawnPointObjectData, SPAWNPOINTOBJECTDATA_FIELDS)

int SpawnPointObject::iterations = 0;
// The condition names the goal it asks about, so its last word must match g_pMoveStartGoalName.
const char* const SpawnPointObject::g_pStartGoalCondition = "AIIsGoalAvailable MoveToPointStartGoal";
const char* const SpawnPointObject::g_pMoveStartGoalName = "MoveToPointStartGoal";

namespace {
constexpr unsigned long long kActorSpawnInvincible = 0x40;
constexpr float kBlockClearDistSq = 10000.0f;

// Every point's bit, as a 32-bit mask (the full mask for 32 points).
unsigned int AllPoints(int n) { return n >= 32 ? 0xffffffffu : (1u << n) - 1u; }

bool InScene(const QVProp* p) { return p && Entity_IsEnabledInWorkingChunk(p); }

// The move-goal block: the slots' texts, rounded up to the goal record's
// alignment, then the slots' goal records.
size_t MoveGoalTextBytes(int slots) {
    const size_t text = (size_t)slots * SpawnPointObject::g_stringSize;
    // The goal records follow the text in one allocation and need their own alignment: three slots
    // take 138 bytes of text, which becomes 144 when the alignment is 8.
    const size_t a = alignof(AIGoalData);
    return (text + a - 1) / a * a;
}

void WriteMoveText(char* slot, const QVVector3& p) {
    char buf[96];
    snprintf(buf, sizeof(buf), "AIMoveToPos %0.02f %0.02f %0.02f", p.x, p.y, p.z);
    // The slot holds 45 characters and the end mark; longer text is cut. Spawn also writes the
    // target into the compiled command as floats.
    QVString_CopyN(slot, buf, SpawnPointObject::g_stringSize - 1);
    slot[SpawnPointObject::g_stringSize - 1] = 0;
}
}  // namespace

SpawnPointObject* SpawnPointObject::Create(GameEntity* owner, SpawnPointObjectData* data, bool createNames) {
    if (!data) return nullptr;
    SpawnPointObject* o = QV_NEW SpawnPointObject;
    if (!o) return nullptr;
    o->pData = data;
    o->pOwner = owner;
    if (data->numPoints > kSpawnMaxPoints)
        OSReport("SpawnPointObject: a spawn record of %d points uses its first %d\n", data->numPoints, kSpawnMaxPoints);
    if (createNames) o->CreateNameString();
    return o;
}

int SpawnPointObject::PointCount() const {
    if (!pData || pData->numPoints <= 0) return 0;
    return pData->numPoints < kSpawnMaxPoints ? pData->numPoints : kSpawnMaxPoints;
}

Spawner* SpawnPointObject::GetSpawner() const {
    // Resolve fills the handle only with an entity that passed the cast to Spawner, so a static
    // cast is enough.
    return spawner.IsValid() ? static_cast<Spawner*>(spawner.pEntity) : nullptr;
}

void SpawnPointObject::CreateNameString() {
    // Only spawn points carry "pInstanceName"; other owners give no ids.
    const SpawnPointReflect* inst = pOwner ? dynamic_cast<const SpawnPointReflect*>(pOwner->pReflect) : nullptr;
    const char* base = inst ? inst->pInstanceName : nullptr;
    const int slots = pData->maxActiveItems;
    if (!base || base[0] == '0' || slots <= 0) return;
    const int first = atoi(base);
    m_pNamePool = (char*)QV_ALLOC((size_t)slots * kIdTextSize);
    if (!m_pNamePool) return;
    // Each id is written whole: "9" with three slots gives 9, 10 and 11.
    for (int i = 0; i < slots; i++) snprintf(m_pNamePool + i * kIdTextSize, kIdTextSize, "%d", first + i);
}

void SpawnPointObject::Event(const char* name) {
    if (pOwner) pOwner->GenerateEvent(name);
}

int SpawnPointObject::FindSpawned(const Actor* actor) const {
    if (!actor || !pSpawnedList) return -1;
    for (int i = 0; i < numCurrentlySpawned; i++)
        if (pSpawnedList[i] == actor) return i;
    return -1;
}

void SpawnPointObject::Resolve() {
    if (pData->pSpawner != 0) {
        GameEntity* e = World::Find(pData->pSpawner);
        // Only a spawner supplies actors: an id naming anything else supplies none.
        Spawner* s = dynamic_cast<Spawner*>(e);
        if (s) {
            spawner = s;
            if (spawner.IsValid()) s->AddSpawnPoint(this);
        } else {
            OSReport("SpawnPointObject: spawner %d not found\n", pData->pSpawner);
        }
    }
    // Runs after the spawner is joined because it borrows an actor from it. The tables are built
    // even with no spawner, so actors handed to SpawnActor can still be placed.
    CreateGoalData();
}

void SpawnPointObject::CreateMoveGoalData() {
    const int slots = pData->maxActiveItems;
    if (slots <= 0) return;
    const size_t textBytes = MoveGoalTextBytes(slots);
    m_pMoveGoal = (char*)QV_ALLOC(textBytes + sizeof(AIGoalData) * (size_t)slots);
    if (!m_pMoveGoal) return;
    m_pMoveGoalData = reinterpret_cast<AIGoalData*>(m_pMoveGoal + textBytes);
    for (int i = 0; i < slots; i++) {
        char* text = m_pMoveGoal + i * g_stringSize;
        // The zero target gives the script its three numbers from the start; Spawn puts in the
        // real target each time the slot is used for a move.
        WriteMoveText(text, QVVector3(0.0f, 0.0f, 0.0f));
        // Built in place inside the block, so Destroy has to run the destructors itself before
        // freeing it.
        AIGoalData* g = new (&m_pMoveGoalData[i]) AIGoalData;
        g->pName = g_pMoveStartGoalName;
        g->flags = AIGOAL_IsInterrupt | AIGOAL_SingleShot;
        g->pConditionScript = g_pStartGoalCondition;
        g->pGoalScript = text;
        g->fWeight = 0.5f;
    }
}

void SpawnPointObject::CreateGoalData() {
    AIBrainData* templateBrain = nullptr;
    if (Spawner* s = GetSpawner()) {
        // One actor of the pool shows the type's own goals; an empty pool shows none.
        if (Actor* a = s->Spawn()) {
            // Points into the actor's template record and not the actor, so CreateGoals below can
            // use it after the actor is handed back.
            if (const ActorTemplateReflect* t = a->GetTemplateReflect())
                templateBrain = const_cast<AIBrainData*>(&t->internalAIBrainData);
            s->DespawnActor(a, nullptr);
        }
    }
    CreateMoveGoalData();
    const int slots = pData->maxActiveItems;
    if (slots <= 0) return;
    // One block holds the actor pointers and then the goal lists. With 8-byte pointers, 4 slots
    // take 32 bytes of pointers and 96 of lists. Freeing pSpawnedList frees both.
    void* block = QV_ALLOC((sizeof(Actor*) + sizeof(GoalList)) * (size_t)slots);
    if (!block) return;
    memset(block, 0, (sizeof(Actor*) + sizeof(GoalList)) * (size_t)slots);
    pSpawnedList = static_cast<Actor**>(block);
    pGoalList = reinterpret_cast<GoalList*>(pSpawnedList + slots);
    for (int i = 0; i < pData->brainData.iGoalCount; i++) pData->brainData.pGoals[i].InitData();
    for (int i = 0; i < slots; i++) {
        AIGoalData* move = m_pMoveGoalData ? &m_pMoveGoalData[i] : nullptr;
        if (move) move->InitData();
        CreateGoals(&pGoalList[i].pGoals, &pData->brainData, templateBrain, nullptr, move);
        pGoalList[i].pName = m_pNamePool ? m_pNamePool + i * kIdTextSize : nullptr;
        pGoalList[i].bInUse = false;
    }
}

void SpawnPointObject::Update() { delayTimer -= gUpdateTimeDelta; }

// A maxSpawnItems below 1 sets no limit. Recycle lowers totalSpawned, so a finished point can
// become unfinished again.
bool SpawnPointObject::IsFinished() const {
    return pData->maxSpawnItems >= 1 && totalSpawned >= pData->maxSpawnItems;
}

// With 3 points the full mask is 7: a blockedFlag of 5 leaves point 1 free, 7 leaves none.
bool SpawnPointObject::IsBlocked() const { return blockedFlag >= AllPoints(PointCount()); }

bool SpawnPointObject::IsActive() const {
    const unsigned int f = pData->flags;
    return (f & SPF_Active) && (f & SPF_Enabled) && !(f & SPF_Paused);
}

// The full test, with the delay and the switches. Spawn repeats just the limits and the blocked
// test, so a direct SpawnActor call can place an actor while the delay still runs or the point is
// off.
bool SpawnPointObject::CanSpawn() const {
    if (!IsActive() || IsFinished()) return false;
    if (numCurrentlySpawned == pData->maxActiveItems) return false;
    if (delayTimer > 0.0f) return false;
    return !IsBlocked();
}

bool SpawnPointObject::IsAlert() const { return (pData->flags & SPF_StartAlert) != 0; }

namespace {
// Whether the actor's volume, placed by m, lies in view of the camera.
bool InView(const Camera* cam, Actor* actor, const Matrix& m) {
    const BoundingVolume v = actor->GetVolume();
    const QVVector3 centre = QVMath_ApplyMatrix(QVVector3(v.v1.x, v.v1.y, v.v1.z), m);
    const QVVector3 rows[3] = {m.XAxis3() * v.v2.x, m.YAxis3() * v.v2.y, m.ZAxis3() * v.v2.z};
    for (int k = 0; k < 6; k++) {
        const QVVector4& p = cam->frustum.planes_n[k];
        // The centre's distance from the plane plus the box's reach along its normal. A centre 50
        // behind the plane with a reach of 40 gives -10, so the box is wholly outside; a reach of
        // 60 gives 10.
        float d = p.Dot3(centre) + p.w;
        for (const QVVector3& r : rows) d += fabsf(p.Dot3(r));
        if (d < 0.0f) return false;
    }
    return true;
}
}  // namespace

bool SpawnPointObject::Spawn(Actor* actor, unsigned int excludeMask) {
    if (!actor || !pSpawnedList) return false;
    if (IsFinished() || numCurrentlySpawned == pData->maxActiveItems || IsBlocked()) return false;
    // Static, so the count carries over into the nested call made for a retry and limits one
    // request to at most three attempts.
    iterations++;
    const int n = PointCount();
    const unsigned int all = AllPoints(n);
    int p = 0;
    if (n > 0) {
        // Taken in turn, a count of 5 with 3 points starts at point 2. The loop then steps past
        // excluded points, wrapping at n: mask 0101 with 4 points moves 2 to 3. With every point
        // excluded it would not end, hence the second test.
        p = (pData->flags & SPF_SpawnSequentially) ? totalSpawned % n : QVRand_Int(&gViewSeed, 0, n);
        while ((excludeMask & (1u << p)) && excludeMask < all) p = (p + 1) % n;
    }
    // Where: the point (or, with no points, the owner) in the attachment's frame.
    QVVector3 pos = pOwner ? pOwner->GetPos() : QVVector3(0.0f, 0.0f, 0.0f);
    QVVector3 rot(0.0f, 0.0f, 0.0f);
    if (n > 0) {
        pos = pData->pPoints[p].pos;
        rot = pData->pPoints[p].rot;
    }
    if (m_pAttach) {
        pos = QVMath_ApplyMatrix(pos, *m_pAttach);
        rot = m_pAttach->XAxis3() * rot.x + m_pAttach->YAxis3() * rot.y + m_pAttach->ZAxis3() * rot.z;
    }
    Matrix m = Matrix::identity;
    m.SetRotationPYR(rot);
    m.SetTranslation(pos);

    bool failed = false;
    if (!(pData->flags & SPF_SpawnOnScreen)) {
        CameraManager* cams = CameraManager::Get();
        Camera* cam = cams ? cams->GetCamera(CID_Player) : nullptr;
        // Without a player camera nothing can be shown to be off screen, so the attempt fails.
        failed = !cam || InView(cam, actor, m);
    }
    if (!failed) {
        GameEntity* blocker = actor->Spawn(m, (pData->flags & SPF_SnapToGround) != 0,
                                           (pData->flags & SPF_DisableCollisionTest) != 0, true);
        if (n > 0) pData->pPoints[p].pBlockingProp = blocker;
        if (blocker) {
            if (n > 0) blockedFlag |= 1u << p;
            failed = true;
        }
    }
    if (failed) {
        // The retry leaves out this point too. When no retry is left the object pauses, and
        // UpdateBlockages lifts that once a point is free. A refusal for being in view sets no
        // blocked bit, so such a point counts as free there.
        if (n > 0 && excludeMask < all && iterations < 3) return Spawn(actor, excludeMask | (1u << p));
        pData->flags |= SPF_Paused;
        iterations = 0;
        return false;
    }

    // The actor is in play: it belongs to this point now.
    actor->spawner = spawner;
    actor->pSpawnPoint = this;
    actor->SetTargetedPriority((unsigned int)pData->targetedPriority);
    GameEntityReflect* own = pOwner ? pOwner->Instance() : nullptr;
    if (GameEntityReflect* inst = actor->Instance()) {
        if (own) {
            Reflect_CopyOwnedString(inst->pTeamName, own->pTeamName);
            inst->squadID = own->squadID;
        }
        inst->bCommander = (pData->flags & SPF_Commander) ? 1 : 0;
    }

    // A slot stays tied to its goal queue while pSpawnedList entries move. An actor that finds no
    // free slot gets neither goals nor an id here.
    int slot = -1;
    for (int i = 0; i < pData->maxActiveItems; i++)
        if (!pGoalList[i].bInUse) {
            slot = i;
            break;
        }
    if (slot >= 0) {
        GoalList& g = pGoalList[slot];
        const SpawnPointData* point = n > 0 ? &pData->pPoints[p] : nullptr;
        const bool moves = point && point->targetCount > 0;
        if (moves) {
            const int t = QVUtil_RandomInt(&QVUtil_gRandomSeed, 0, point->targetCount);
            const QVVector3 target = point->pMoveToPoint[t].localToWorld.Translation3();
            WriteMoveText(m_pMoveGoal + slot * g_stringSize, target);
            Script* s = m_pMoveGoalData ? m_pMoveGoalData[slot].pCompiledGoalScript : nullptr;
            // The compiled command holds the three numbers as parameters, so they are set here as
            // well as in the text.
            if (s && s->pCommand && s->pCommand->paramCount >= 3) {
                s->pCommand->pParams[0].SetFloat(target.x);
                s->pCommand->pParams[1].SetFloat(target.y);
                s->pCommand->pParams[2].SetFloat(target.z);
            }
            // The queue is one-based and outlives the actor that used it. Clearing the used marks
            // lets single-shot goals run again for the slot's next actor.
            if (g.pGoals)
                for (int i = 1; i <= g.pGoals->current; i++) {
                    g.pGoals->pQueue[i].item->ClearUsed();
                    g.pGoals->pQueue[i].item->Enable();
                }
        }
        actor->SetGoals(reinterpret_cast<char*>(g.pGoals), moves ? pData->brainData.pStartGoal : nullptr);
        if (g.pName) actor->InitSpawn(atoi(g.pName));
        g.bInUse = true;
    }

    // The bit is cleared as well as set, because a reused actor may still carry it from an earlier
    // spawn.
    if (pData->flags & SPF_SpawnInvincible)
        actor->iActorFlags |= kActorSpawnInvincible;
    else
        actor->iActorFlags &= ~kActorSpawnInvincible;
    actor->Enable();
    if (!(pData->flags & SPF_DoNotSpawnOnStart)) actor->SpawnAttachedActors(pData->pDriverSpawnpoint);
    if (AIBrain* brain = actor->pAIBrain) {
        if (brain->pData) {
            if (pData->flags & SPF_Walk)
                brain->pData->flags |= AIBF_Walk;
            else
                brain->pData->flags &= ~AIBF_Walk;
        }
        // Alert sets SPF_StartAlert in the record, so actors spawned after an alert start alert as
        // well.
        if ((pData->flags & SPF_StartAlert) || (actor->pTeamData && actor->pTeamData->teamID == 0)) brain->Alert(false);
    }

    delayTimer = pData->spawnDelay;
    totalSpawned++;
    pSpawnedList[numCurrentlySpawned++] = actor;
    numCurrentlyAlive++;
    {
        const QVVector3 at = actor->GetPosition();
        const char* type = QVProp_TypeName(actor);
        OSReport("Spawn: %s %d spawned by %d at (%.0f, %.0f, %.0f)\n", type, (int)actor->uniqueID,
                 pOwner ? (int)pOwner->uniqueID : -1, at.x, at.y, at.z);
    }
    Event("onSpawn");
    // The new actor blocks its own point until UpdateBlockages finds it 100 units away or out of
    // the scene, which keeps the next spawn from landing on it.
    if (!(pData->flags & SPF_DisableCollisionTest) && n > 0) {
        pData->pPoints[p].pBlockingProp = actor;
        blockedFlag |= 1u << p;
    }
    // Full or finished, the point goes idle; Despawn and Recycle can set SPF_Active again.
    if (numCurrentlySpawned == pData->maxActiveItems || IsFinished()) pData->flags &= ~SPF_Active;
    iterations = 0;
    return true;
}

Actor* SpawnPointObject::SpawnActor(Actor* actor) {
    Spawner* s = GetSpawner();
    if (!s && !actor) return nullptr;
    Actor* a = actor ? actor : s->Spawn();
    if (!a) return nullptr;
    if (Spawn(a, blockedFlag)) return a;
    // An actor taken from the pool here goes back to it; one the caller passed in stays with the
    // caller.
    if (!actor && s) s->RecycleActor(a, nullptr);
    return nullptr;
}

void SpawnPointObject::UpdateBlockages() {
    bool free = false;
    const int n = PointCount();
    for (int i = 0; i < n; i++) {
        const unsigned int bit = 1u << i;
        if (!(blockedFlag & bit)) {
            free = true;
            continue;
        }
        SpawnPointData& pt = pData->pPoints[i];
        GameEntity* b = pt.pBlockingProp;
        // A point is free again when its blocker is null, out of the scene or at least 100 units
        // off. One free point is enough to lift the pause.
        if (!b || !InScene(b) || (b->GetPos() - pt.pos).MagSquared() >= kBlockClearDistSq) {
            blockedFlag &= ~bit;
            free = true;
        }
    }
    if (free) pData->flags &= ~SPF_Paused;
}

void SpawnPointObject::Dead(Actor* actor) {
    // An actor no longer listed is ignored, so a death has to be told before Despawn, Recycle or
    // Forget takes it off.
    if (FindSpawned(actor) < 0) return;
    Event("onDeath");
    deathMessagesSent++;
    numCurrentlyAlive--;
    if (pData->flags & SPF_AllDeadSent) return;
    // With a limit of 5, the fifth death ends the point. With no limit more actors could follow,
    // so it must also be disabled and empty; Disable covers the last actor dying first.
    // SPF_AllDeadSent keeps the event from repeating until Reset.
    const bool all = pData->maxSpawnItems != 0
                         ? deathMessagesSent == pData->maxSpawnItems
                         : !(pData->flags & SPF_Enabled) && totalSpawned > 0 && numCurrentlyAlive == 0;
    if (all) {
        pData->flags |= SPF_AllDeadSent;
        Event("onAllDead");
    }
}

void SpawnPointObject::Disable() {
    pData->flags &= ~SPF_Enabled;
    if (pData->flags & SPF_AllDeadSent) return;
    if (pData->maxSpawnItems == 0 && totalSpawned >= 1 && numCurrentlyAlive == 0) {
        pData->flags |= SPF_AllDeadSent;
        Event("onAllDead");
    }
}

void SpawnPointObject::Alert() {
    if (!(pData->flags & SPF_StartAlert)) Event("onAlert");
    pData->flags |= SPF_StartAlert;
}

void SpawnPointObject::CleanupData(Actor* actor) {
    const int i = FindSpawned(actor);
    if (i >= 0) {
        // The last entry fills the gap: removing A from A, B, C leaves C, B.
        pSpawnedList[i] = pSpawnedList[numCurrentlySpawned - 1];
        pSpawnedList[numCurrentlySpawned - 1] = nullptr;
        numCurrentlySpawned--;
    }
    AIBrain* brain = actor ? actor->pAIBrain : nullptr;
    // The slot is found by its queue, not by the list index, which removals change. The brain lets
    // go of the queue because the slot may hand it to another actor.
    if (brain && pGoalList)
        for (int s = 0; s < pData->maxActiveItems; s++)
            if (pGoalList[s].pGoals && pGoalList[s].pGoals == brain->pGoals) {
                pGoalList[s].bInUse = false;
                brain->SetGoals(nullptr, nullptr);
                break;
            }
    delayTimer = pData->spawnDelay;
}

void SpawnPointObject::Despawn(Actor* actor) {
    CleanupData(actor);
    Event("onDespawn");
    if (!(numCurrentlySpawned == 0 && IsFinished())) pData->flags |= SPF_Active;
}

void SpawnPointObject::Recycle(Actor* actor) {
    CleanupData(actor);
    // The spawn is given back, so a recycled actor does not use up maxSpawnItems.
    totalSpawned--;
    pData->flags |= SPF_Active;
    Event("onRecycle");
}

void SpawnPointObject::DisableAllActors() {
    // Each despawn comes back through the spawner and takes the entry off;
    // an actor no spawner takes back is taken off here.
    while (numCurrentlySpawned > 0) {
        Actor* a = pSpawnedList[0];
        const int before = numCurrentlySpawned;
        a->Despawn(false);
        if (numCurrentlySpawned == before) CleanupData(a);
    }
}

// Actors in play are forgotten, not despawned, and Dead ignores them from then on. SPF_Active is
// left as it was.
void SpawnPointObject::Reset() {
    totalSpawned = 0;
    pData->flags &= ~SPF_AllDeadSent;
    for (int i = 0; i < pData->maxActiveItems && pSpawnedList; i++) {
        pSpawnedList[i] = nullptr;
        pGoalList[i].bInUse = false;
    }
    numCurrentlySpawned = numCurrentlyAlive = deathMessagesSent = 0;
    blockedFlag = 0;
}

SpawnPointObjectData* SpawnPointObject::SwapData(SpawnPointObjectData* newData) {
    SpawnPointObjectData* old = pData;
    if (!newData || newData == old) return old;
    newData->flags |= old->flags & SPF_RegisterPlayers;
    // The goal tables and the spawner were made for the first record.
    newData->brainData.flags = old->brainData.flags;
    newData->brainData.fTargetActorFollowDistance = old->brainData.fTargetActorFollowDistance;
    newData->brainData.fTargetActorReachedDistance = old->brainData.fTargetActorReachedDistance;
    newData->brainData.fTargetNodeReachedDistance = old->brainData.fTargetNodeReachedDistance;
    newData->brainData.pGoals = old->brainData.pGoals;
    newData->brainData.iGoalCount = old->brainData.iGoalCount;
    newData->brainData.pStartGoal = old->brainData.pStartGoal;
    newData->pSpawner = old->pSpawner;
    // pGoalList and the move goals were sized by this number, and Destroy counts with it.
    newData->maxActiveItems = old->maxActiveItems;
    pData = newData;
    return old;
}

void SpawnPointObject::Destroy() {
    bLevelEnding = true;
    if (Spawner* s = GetSpawner()) s->RemoveSpawnPoint(this);
    for (int i = 0; i < pData->brainData.iGoalCount; i++) pData->brainData.pGoals[i].DeinitData();
    const int slots = pData->maxActiveItems;
    if (m_pMoveGoalData)
        for (int i = 0; i < slots; i++) m_pMoveGoalData[i].DeinitData();
    // The queues go before the goal records are destroyed and their block is freed, as they were
    // built from those records.
    if (pGoalList)
        for (int i = 0; i < slots; i++) DestroyGoals(&pGoalList[i].pGoals);
    pOwner = nullptr;
    if (m_pMoveGoalData)
        for (int i = 0; i < slots; i++) m_pMoveGoalData[i].~AIGoalData();
    QVH_FREE(m_pMoveGoal, __FILE__, __LINE__);
    QVH_FREE(m_pNamePool, __FILE__, __LINE__);
    m_pMoveGoal = m_pNamePool = nullptr;
    m_pMoveGoalData = nullptr;
    // Actors still in play lose their links back here, since both the object and the list are
    // about to go.
    for (int i = 0; i < numCurrentlySpawned; i++) {
        pSpawnedList[i]->spawner = nullptr;
        pSpawnedList[i]->pSpawnPoint = nullptr;
    }
    QVH_FREE(pSpawnedList, __FILE__, __LINE__);
    pSpawnedList = nullptr;
    pGoalList = nullptr;
    numCurrentlySpawned = 0;
    delete this;
    bLevelEnding = false;
}

void SpawnPointObject::Message(QVMessage* msg) {
    for (int i = 0; i < numCurrentlySpawned; i++) pSpawnedList[i]->Message(msg);
}

void SpawnPointObject::PropertyMessage(QVMessage* msg) {
    if (pOwner && pOwner->pProperties) pOwner->pProperties->Message(msg);
}

QVVector3 SpawnPointObject::GetPos() const { return pOwner ? pOwner->GetPos() : QVVector3(0.0f, 0.0f, 0.0f); }

void SpawnPointObject::RecyclePlayerVehicle(Actor* player) {
    if (Spawner* s = GetSpawner()) s->RecyclePlayerVehicle(player);
}

void SpawnPointObject::SpawnerDeinit() { spawner = nullptr; }

void SpawnPointObject::ClearNames() {
    if (!pGoalList) return;
    for (int i = 0; i < pData->maxActiveItems; i++) pGoalList[i].pName = nullptr;
}
