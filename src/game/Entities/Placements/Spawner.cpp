/*
 * Shares one pool of actors among a spawner's points. LoadDone builds the pool once the record is
 * known, and points join through AddSpawnPoint. Update then rebuilds the two point lists around
 * the camera, moves actors from the pool to the points in reach, and takes one back from elsewhere
 * when none is free. The pool's arrays and its mark are the shared state: Spawn and Despawn move
 * the mark, and RemoveSpawnPoint and RecycleActor search the entries beyond it. Deinit has to
 * empty both lists before the pool goes, because removing a point hands its actors back.
 */
#include "game/Entities/Placements/Spawner.h"

#include <cstdio>
#include <cstdlib>

#include "game/Camera/Camera.h"
#include "game/Camera/CameraManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Entities/Placements/SpawnPointObject.h"
#include "platform/OS.h"
#include "qv/scene/QVSceneManager.h"

REFLECT_RECORD_REFLECTALL_BASE(SpawnerReflect, SPAWNERREFLECT_FIELDS, GameEntityReflect)

bool bLevelEnding = false;
// One reach for all spawners, because it is static. It is squared before use, so 1000000 becomes
// 1e12.
float Spawner::m_maxUpdateDist = 1000000.0f;

namespace {
// Multiplies a squared distance, so an actor in its death state ranks as if about 31.6 times
// farther away.
constexpr float kDeathWeight = 1000.0f;

// The player camera's position, or the origin without one.
QVVector3 CameraPos() {
    CameraManager* cams = CameraManager::Get();
    Camera* cam = cams ? cams->GetCamera(CID_Player) : nullptr;
    return cam ? cam->m_cameraDataVisual.matrix.Translation3() : QVVector3(0.0f, 0.0f, 0.0f);
}

// CreateProp is handed this empty callback because the pool works from the prop the call returns.
void CreateActorCallback(QVProp*, void*) {}
}  // namespace

// --- SpawnPoolObject ---

SpawnPoolObject* SpawnPoolObject::Create(const char* actorType, int poolSize, GameEntity* owner) {
    SpawnPoolObject* p = QV_NEW SpawnPoolObject;
    if (!p) return nullptr;
    p->pActorType = actorType;
    p->m_pOwner = owner;
    if (poolSize > 0) {
        // If this allocation fails, m_count stays 0 and the pool is simply empty, so Spawn returns
        // null.
        p->m_ppActors = (Actor**)QV_ALLOC(sizeof(Actor*) * (size_t)poolSize);
        if (p->m_ppActors) {
            for (int i = 0; i < poolSize; i++) p->m_ppActors[i] = nullptr;
            p->m_count = poolSize;
        }
    }
    // The texts are laid out for the full requested size first. CreateActorPool may lower m_count
    // and then points the entries at the texts, so it has to come second.
    p->CreateNameString();
    p->CreateActorPool();
    return p;
}

void SpawnPoolObject::CreateNameString() {
    const SpawnerReflect* r = m_pOwner ? dynamic_cast<const SpawnerReflect*>(m_pOwner->pReflect) : nullptr;
    const char* base = r ? r->pInstanceName : nullptr;
    m_pActorName = nullptr;
    // Ids are off for a missing name, for one that begins with the digit 0 and for an empty pool.
    // m_pActorName then stays null, which is what Spawn and Despawn test.
    if (!base || base[0] == '0' || m_count == 0) return;
    m_pNamePool = (char*)QV_ALLOC((size_t)m_count * SpawnPointObject::kIdTextSize);
    m_ppNames = (char**)QV_ALLOC(sizeof(char*) * (size_t)m_count);
    if (!m_pNamePool || !m_ppNames) return;
    m_pActorName = base;
    const int first = atoi(base);
    // Each id is written whole, however many digits it takes.
    for (int i = 0; i < m_count; i++)
        snprintf(m_pNamePool + i * SpawnPointObject::kIdTextSize, SpawnPointObject::kIdTextSize, "%d", first + i);
}

void SpawnPoolObject::CreateActorPool() {
    // The actors are made from the last entry to the first, all free.
    int made = 0;
    for (int i = m_count - 1; i >= 0; i--) {
        QVProp* prop = gQV && pActorType ? gQV->CreateProp(pActorType, CreateActorCallback, nullptr) : nullptr;
        Actor* a = dynamic_cast<Actor*>(prop);
        // A failed entry stays null here and is squeezed out below, so the entries in use later
        // need no null test.
        if (!a) continue;
        a->InitSpawn(-1);
        a->gameEntityFlags |= GEFLAG_StartDisabled;
        a->Despawn(false);
        m_ppActors[i] = a;
        made++;
    }
    if (made < m_count) {
        OSReport("Spawner %d: made %d of %d actors of type \"%s\"\n", m_pOwner ? (int)m_pOwner->uniqueID : -1, made,
                 m_count, pActorType ? pActorType : "(none)");
        // Pack the made actors to the front; the pool is as large as they are.
        int j = 0;
        for (int i = 0; i < m_count; i++)
            if (m_ppActors[i]) m_ppActors[j++] = m_ppActors[i];
        m_count = j;
    }
    m_mark = m_count;
    // The last entry gets the first text: the first actor taken gets the base id.
    if (m_ppNames)
        for (int i = 0; i < m_count; i++)
            m_ppNames[m_count - 1 - i] = m_pNamePool + i * SpawnPointObject::kIdTextSize;
}

// Releases the three arrays and then the object itself, so the caller must drop its pointer, as
// Deinit does. The actors are not touched here.
void SpawnPoolObject::Destroy() {
    QVH_FREE(m_ppActors, __FILE__, __LINE__);
    QVH_FREE(m_ppNames, __FILE__, __LINE__);
    QVH_FREE(m_pNamePool, __FILE__, __LINE__);
    delete this;
}

Actor* SpawnPoolObject::Spawn() {
    if (m_mark <= 0) return nullptr;
    // The mark moves before the read because it is one past the last free entry: with mark 3,
    // entry 2 is taken and becomes the first one in use.
    m_mark--;
    Actor* a = m_ppActors[m_mark];
    if (m_pActorName && m_ppNames) a->InitSpawn(atoi(m_ppNames[m_mark]));
    return a;
}

void SpawnPoolObject::Despawn(Actor* actor) {
    // The search starts at the mark, so handing back an actor that is already free finds nothing
    // and leaves the mark alone. With four entries and mark 1, returning the actor in entry 3
    // swaps it with entry 1 and sets the mark to 2.
    for (int i = m_mark; i < m_count; i++) {
        if (m_ppActors[i] != actor) continue;
        if (m_pActorName && m_ppNames) {
            if (!bLevelEnding) actor->InitSpawn(-1);
            // The text follows its actor through the swap. Otherwise the returned id would stay in
            // the used part and a later Spawn could give out one that is still in use.
            char* n = m_ppNames[i];
            m_ppNames[i] = m_ppNames[m_mark];
            m_ppNames[m_mark] = n;
        }
        m_ppActors[i] = m_ppActors[m_mark];
        m_ppActors[m_mark] = actor;
        m_mark++;
        return;
    }
}

// --- Spawner ---

bool Spawner::CreateReflect() {
    // Record() casts pReflect without a check, so the record made here must be a SpawnerReflect.
    pReflect = QV_NEW SpawnerReflect;
    return pReflect != nullptr;
}

int Spawner::ReflectAll(QVIniLine* line, ReflectMethod method) { return GameEntity::ReflectAll(line, method); }

void Spawner::Init() {
    GameEntity::Init();
    m_pPool = nullptr;
    m_pActiveList = m_pInActiveList = nullptr;
}

void Spawner::LoadDone() {
    GameEntity::LoadDone();
    const SpawnerReflect* r = Record();
    if (r && r->pActorName) {
        m_pPool = SpawnPoolObject::Create(r->pActorName, r->poolSize, this);
    } else {
        OSReport("Spawner %d: no \"pActorName\", so no pool: its spawn points spawn nothing from it\n", (int)uniqueID);
    }
}

void Spawner::Deinit() {
    bLevelEnding = true;
    for (SpawnPointObject** list : {&m_pActiveList, &m_pInActiveList})
        while (SpawnPointObject* s = *list) {
            s->SpawnerDeinit();
            RemoveSpawnPoint(s);
        }
    GameEntity::Deinit();
    if (m_pPool) m_pPool->Destroy();
    m_pPool = nullptr;
    m_pActiveList = m_pInActiveList = nullptr;
    bLevelEnding = false;
}

void Spawner::Draw() {}

Actor* Spawner::Spawn() { return m_pPool ? m_pPool->Spawn() : nullptr; }

void Spawner::DespawnActor(Actor* actor, SpawnPointObject* spawnPoint) {
    // The pool entry is free before the point hears of it. The RecycleActor overload below keeps
    // the same order and differs only in what it calls on the point.
    if (m_pPool) m_pPool->Despawn(actor);
    if (spawnPoint) spawnPoint->Despawn(actor);
}

void Spawner::RecycleActor(Actor* actor, SpawnPointObject* spawnPoint) {
    if (m_pPool) m_pPool->Despawn(actor);
    if (spawnPoint) spawnPoint->Recycle(actor);
}

// The point must not be in a list yet, because its links are overwritten. It joins the end of the
// inactive list, and the rebuild that follows may activate it at once.
void Spawner::AddSpawnPoint(SpawnPointObject* point) {
    point->pNext = nullptr;
    point->pPrev = nullptr;
    if (!m_pInActiveList) {
        m_pInActiveList = point;
    } else {
        SpawnPointObject* t = m_pInActiveList;
        while (t->pNext) t = t->pNext;
        t->pNext = point;
        point->pPrev = t;
    }
    UpdateActiveList();
}

bool Spawner::Unlink(SpawnPointObject* point) {
    for (SpawnPointObject** head : {&m_pActiveList, &m_pInActiveList}) {
        for (SpawnPointObject* s = *head; s; s = s->pNext) {
            if (s != point) continue;
            if (s->pPrev)
                s->pPrev->pNext = s->pNext;
            else
                *head = s->pNext;
            if (s->pNext) s->pNext->pPrev = s->pPrev;
            // Cleared links let UpdateActiveList use the point as a new tail; a leftover pNext
            // would run on into the inactive list.
            s->pNext = s->pPrev = nullptr;
            return true;
        }
    }
    return false;
}

void Spawner::RemoveSpawnPoint(SpawnPointObject* point) {
    bool listed = false;
    for (SpawnPointObject* head : {m_pActiveList, m_pInActiveList})
        for (SpawnPointObject* s = head; s && !listed; s = s->pNext) listed = s == point;
    if (!listed) return;
    // The pool's bookkeeping takes back the point's actors.
    if (m_pPool)
        for (int i = m_pPool->InUseCount() - 1; i >= 0; i--) {
            Actor* a = m_pPool->InUse(i);
            if (a && a->pSpawnPoint == point) m_pPool->Despawn(a);
        }
    Unlink(point);
}

// Rebuilds both lists from scratch. Old active points go behind the inactive ones, so points held
// back by the cap come first next time. With 300 in reach, 44 wait; on the next call those 44 and
// the nearest 212 of the old active points get in.
void Spawner::UpdateActiveList() {
    // Everything goes inactive, then the points in reach come back in order.
    if (m_pActiveList) {
        if (!m_pInActiveList) {
            m_pInActiveList = m_pActiveList;
        } else {
            SpawnPointObject* t = m_pInActiveList;
            while (t->pNext) t = t->pNext;
            t->pNext = m_pActiveList;
            m_pActiveList->pPrev = t;
        }
        m_pActiveList = nullptr;
    }
    const QVVector3 cam = CameraPos();
    const float reachSq = m_maxUpdateDist * m_maxUpdateDist;
    float distances[kSpawnerMaxActivePoints];
    int count = 0;
    SpawnPointObject* tail = nullptr;
    bool over = false;
    for (SpawnPointObject* s = m_pInActiveList; s;) {
        // Read before Unlink, which clears the point's links.
        SpawnPointObject* next = s->pNext;
        const float d = (s->GetPos() - cam).MagSquared();
        if (d <= reachSq) {
            if (count == kSpawnerMaxActivePoints) {
                over = true;
            } else {
                Unlink(s);
                s->pPrev = tail;
                if (tail)
                    tail->pNext = s;
                else
                    m_pActiveList = s;
                tail = s;
                // Filled in the same order as the active list, so that distances[i] belongs to its
                // i-th point when SortActiveList pairs them.
                distances[count++] = d;
            }
        }
        s = next;
    }
    if (over && !m_bWarnedReach) {
        OSReport("Spawner %d: more than %d spawn points in reach; the rest wait\n", (int)uniqueID,
                 kSpawnerMaxActivePoints);
        m_bWarnedReach = true;
    }
    SortActiveList(distances);
}

// Expects one squared distance per active point, in list order, and reorders both together.
// Distances 9, 4, 1 become 4, 9, 1, then 1, 9, 4, then 1, 4, 9. The links are rewritten only
// afterwards, from the sorted array.
void Spawner::SortActiveList(float* distances) {
    SpawnPointObject* nodes[kSpawnerMaxActivePoints];
    int n = 0;
    for (SpawnPointObject* s = m_pActiveList; s && n < kSpawnerMaxActivePoints; s = s->pNext) nodes[n++] = s;
    // Each place from the head takes any later point strictly nearer.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (distances[j] < distances[i]) {
                const float d = distances[i];
                distances[i] = distances[j];
                distances[j] = d;
                SpawnPointObject* t = nodes[i];
                nodes[i] = nodes[j];
                nodes[j] = t;
            }
    m_pActiveList = n ? nodes[0] : nullptr;
    for (int i = 0; i < n; i++) {
        nodes[i]->pPrev = i > 0 ? nodes[i - 1] : nullptr;
        nodes[i]->pNext = i + 1 < n ? nodes[i + 1] : nullptr;
    }
}

// A true result means an actor went back to the pool, so the caller's next Spawn finds one. The
// force flag matters only in the second search; the first takes any actor whose point is inactive,
// wherever the actor itself stands.
bool Spawner::RecycleActor(SpawnPointObject* requester, bool force) {
    if (!m_pPool) return false;
    Actor* taken = nullptr;
    // First an actor of a point out of reach.
    for (int i = 0; i < m_pPool->InUseCount() && !taken; i++) {
        Actor* a = m_pPool->InUse(i);
        if (!a->pSpawnPoint || a->pSpawnPoint == requester) continue;
        // The inactive list also holds points kept out by the cap, so their actors can be taken
        // here too.
        for (SpawnPointObject* s = m_pInActiveList; s; s = s->pNext)
            if (s == a->pSpawnPoint) {
                taken = a;
                break;
            }
    }
    if (!taken) {
        const QVVector3 cam = CameraPos();
        const float reachSq = m_maxUpdateDist * m_maxUpdateDist;
        // The comparison is strict, so an actor exactly at the camera is not taken, even with
        // force.
        float best = 0.0f;
        for (int i = 0; i < m_pPool->InUseCount(); i++) {
            Actor* a = m_pPool->InUse(i);
            if (a->pSpawnPoint == requester) continue;
            const QVVector3 pos = a->pLocalToWorld ? a->pLocalToWorld->Translation3() : QVVector3(0.0f, 0.0f, 0.0f);
            float d = (pos - cam).MagSquared();
            // At the default reach, a dying actor passes the reach test from about 31,623 units
            // away: 1e9 times 1000 gives the 1e12 limit.
            if (a->pSM && a->pSM->iState == ACTORSTATE_Death) d *= kDeathWeight;
            if ((d > reachSq || force) && d > best) {
                best = d;
                taken = a;
            }
        }
    }
    if (!taken) return false;
    DespawnActor(taken, taken->pSpawnPoint);
    return true;
}

// Despawns the actors of active points that have no driver or are driven by the given player.
// Points in the inactive list are left alone.
void Spawner::RecyclePlayerVehicle(Actor* player) {
    for (SpawnPointObject* s = m_pActiveList; s; s = s->pNext) {
        for (int i = 0; i < s->numCurrentlySpawned;) {
            Actor* a = s->pSpawnedList[i];
            GameEntity* driver = a->GetDriver();
            if (!driver || driver == player) {
                const int before = s->numCurrentlySpawned;
                a->Despawn(true);
                // When the count has dropped, another actor may now sit at index i, so i stays.
                // When it has not, i must advance or the loop would repeat on the same actor.
                if (s->numCurrentlySpawned < before) continue;
            }
            i++;
        }
    }
}

void Spawner::Update() {
    UpdateActiveList();
    // The list is sorted nearest first, so near points get the free actors before far ones.
    for (SpawnPointObject* s = m_pActiveList; s; s = s->pNext) {
        s->Update();
        // Without a pool nothing can be spawned from this spawner.
        while (m_pPool && s->CanSpawn()) {
            if (!m_pPool->HasFree() && !RecycleActor(s, false)) break;
            Actor* a = m_pPool->Spawn();
            if (!a) break;
            if (!s->Spawn(a, s->blockedFlag)) {
                // A refused actor must go straight back, or its entry would stay in use with no
                // point holding it.
                m_pPool->Despawn(a);
                if (s->numCurrentlySpawned == s->pData->maxActiveItems) break;
            }
        }
        s->UpdateBlockages();
    }
}
