// The collision module: the manager table, the global queries over it and
// the collision model file names.
#include "qv/collision/QVCollision.h"

#include <cstring>

#include "platform/OS.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"

QVCollisionState gQVCollisionState;

namespace {

// Two sphere contacts whose faces are this close to parallel are merged.
constexpr float kSameFace = 0.996f;

// The box of a query's segment grown by its radius.
constexpr auto& BoxOf = QVCollision_SegmentBox;

// Calls `ask(manager)` for every enabled manager whose box the query box
// overlaps, in table order, until it returns false.
template <class Ask>
void ForEachManager(const QVCollisionAABB& box, Ask&& ask) {
    QVCollisionManager** p = gQVCollisionState.managers.list;
    if (!p) return;
    for (; *p; p++) {
        QVCollisionManager* m = *p;
        if (!m->bManagerEnabled || !m->aabb.Overlaps(box)) continue;
        if (!ask(m)) return;
    }
}

// The nearest of the managers' hits; a later manager wins a tie. A manager
// that hits writes its whole record and one that misses writes nothing, so
// two records take turns: the next manager answers into the one that does
// not hold the best hit.
template <class Ask>
bool Nearest(const QVCollisionAABB& box, float latest, QVCollisionResult* result, Ask&& ask) {
    QVCollisionResult records[2];
    int into = 0, best = -1;
    float bestTime = latest;
    ForEachManager(box, [&](QVCollisionManager* m) {
        if (ask(m, &records[into]) && records[into].time <= bestTime) {
            bestTime = records[into].time;
            best = into;
            into ^= 1;
        }
        return true;
    });
    if (best < 0) return false;
    if (result) *result = records[best];
    return true;
}

// The capacity rules of the array queries: 0 with an array gives nothing; no
// array means one record of the caller's; a negative capacity means 1.
template <class Record>
bool PrepareArray(Record*& array, int& capacity, Record* internal) {
    if (capacity == 0 && array) return false;
    if (!array) {
        array = internal;
        capacity = 1;
    }
    if (capacity < 0) capacity = 1;
    for (int i = 0; i < capacity; i++) array[i].Init();
    return true;
}

// Fills the array from each manager in turn with the room left.
template <class Record, class Ask>
int FillArray(const QVCollisionAABB& box, Record* array, int capacity, Ask&& ask) {
    int count = 0;
    ForEachManager(box, [&](QVCollisionManager* m) {
        count += ask(m, array + count, capacity - count);
        return count < capacity;
    });
    return count;
}

const char* Mangle(const char* name, const char* suffix) {
    char cut[32];
    memset(cut, 0, sizeof cut);
    const int keep = 32 - ((int)strlen(suffix) + 5);
    if (name && keep > 0) strncpy(cut, name, (size_t)keep);
    return Str_Printf("%s%s", cut, suffix);
}

}  // namespace

// ---------------------------------------------------------------------------
// Module

void QVCollision_InitModule() {}
void QVCollision_DeinitModule() {}
void QVCollision_Draw() {}

void QVCollision_Init() {
    if (gQVCollisionState.managers.list) return;
    gQVCollisionState.managers.Init(QVCOLLISION_MAX_MANAGERS);
}

void QVCollision_Deinit() { gQVCollisionState.managers.Deinit(); }

void QVCollision_Update() {
    QVCollisionManager** p = gQVCollisionState.managers.list;
    if (!p) return;
    for (; *p; p++) (*p)->Update();
}

void QVCollision_AddManager(QVCollisionManager* manager) {
    QVPtrList<QVCollisionManager>& table = gQVCollisionState.managers;
    if (!table.list) {
        OSReport("QVCollision: no manager table (collision is not started); manager not added\n");
        return;
    }
    QV_ASSERT(!table.IsFull(), "QVCollision: more than %d collision managers", QVCOLLISION_MAX_MANAGERS);
    if (table.IsFull()) return;
    table.Add(manager);
}

void QVCollision_RemoveManager(QVCollisionManager* manager) {
    if (gQVCollisionState.managers.list) gQVCollisionState.managers.Remove(manager);
}

u32 QVCollision_NextTestID() { return ++gQVCollisionState.testID; }

// ---------------------------------------------------------------------------
// Global queries

bool QVCollision_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result,
                            QVCollisionMode mode, int ignoreMask) {
    // One ray for every manager; its box is the query's.
    QVCollisionRay ray;
    ray.Init(start, end, 0.0f, (u32)ignoreMask);
    return Nearest(ray.aabb, FLT_MAX, result,
                   [&](QVCollisionManager* m, QVCollisionResult* r) { return m->RayCollide(ray, r, mode); });
}

bool QVCollision_SweepSphereCollide(const QVVector3& start, const QVVector3& end, float radius,
                                    QVCollisionResult* result, QVCollisionMode mode, int ignoreMask,
                                    unsigned int sweepFlags) {
    return Nearest(BoxOf(start, end, radius), 1.0f, result, [&](QVCollisionManager* m, QVCollisionResult* r) {
        return m->SweepSphereCollide(start, end, radius, r, mode, ignoreMask, sweepFlags);
    });
}

int QVCollision_SphereCollide(const QVVector3& centre, float radius, QVCollisionResult* results, int capacity,
                              QVCollisionMode mode, int ignoreMask) {
    QVCollisionResult internal;
    if (!PrepareArray(results, capacity, &internal)) return 0;
    return FillArray(BoxOf(centre, centre, radius), results, capacity,
                     [&](QVCollisionManager* m, QVCollisionResult* r, int room) {
                         return m->SphereCollide(centre, radius, r, room, mode, ignoreMask);
                     });
}

int QVCollision_SphereCollideContacts(const QVVector3& centre, float radius, QVContact* contacts, int capacity,
                                      int ignoreMask, bool movingPropsOnly) {
    QVContact internal;
    if (!PrepareArray(contacts, capacity, &internal)) return 0;
    const int count = FillArray(BoxOf(centre, centre, radius), contacts, capacity,
                          [&](QVCollisionManager* m, QVContact* c, int room) {
                              return m->SphereCollideContacts(centre, radius, c, room, ignoreMask, movingPropsOnly);
                          });
    return QVCollision_MergeSphereContacts(contacts, count);
}

int QVCollision_MergeSphereContacts(QVContact* contacts, int count) {
    const int n = count;
    for (int i = n - 1; i >= 0; i--) {
        for (int j = count - 1; j >= 0; j--) {
            if (j == i || contacts[i].faceNormal.Dot(contacts[j].faceNormal) <= kSameFace) continue;
            if (contacts[j].depth > contacts[i].depth)
                contacts[i] = contacts[count - 1];
            else
                contacts[j] = contacts[count - 1];
            count--;
            break;
        }
    }
    return count;
}

int QVCollision_CapsuleCollideContacts(const QVVector3& a, const QVVector3& b, float radius, QVContact* contacts,
                                       int capacity, int ignoreMask, bool movingPropsOnly) {
    QVContact internal;
    if (!PrepareArray(contacts, capacity, &internal)) return 0;
    return FillArray(BoxOf(a, b, radius), contacts, capacity, [&](QVCollisionManager* m, QVContact* c, int room) {
        return m->CapsuleCollideContacts(a, b, radius, c, room, ignoreMask, movingPropsOnly);
    });
}

int QVCollision_BoxCollideContacts(const Matrix& matrix, const QVVector3& size, QVContact* contacts, int capacity,
                                   int ignoreMask, bool movingPropsOnly) {
    QVContact internal;
    if (!PrepareArray(contacts, capacity, &internal)) return 0;
    QVCollisionBox box;
    box.Init(matrix, size * 0.5f, (u32)ignoreMask);
    return FillArray(box.aabb, contacts, capacity, [&](QVCollisionManager* m, QVContact* c, int room) {
        return m->BoxCollideContacts(box, c, room, ignoreMask, movingPropsOnly);
    });
}

// ---------------------------------------------------------------------------
// Names

const char* QVCollision_MangleName(const char* name, int index) {
    return Mangle(name, index < 0 ? "_all" : Str_Printf("_%02d", index));
}

const char* QVCollision_MangleName(const char* name, int index, bool b) {
    const char* kind = b ? "b" : "s";
    return Mangle(name, index < 0 ? Str_Printf("_all%s", kind) : Str_Printf("_%02d%s", index, kind));
}

void QVCollision_DemangleName(const char* mangled, char* out) {
    const int length = (int)strlen(mangled);
    for (int i = length - 1; i >= 2; i--) {
        if (mangled[i] != '_') continue;
        memmove(out, mangled, (size_t)i);
        out[i] = 0;
        return;
    }
    memmove(out, mangled, (size_t)length + 1);
}
