#pragma once
// The engine's collision module: the table of live collision managers (one
// per level chunk whose collision is on), their per-frame update, the global
// queries that ask every enabled manager whose box the query overlaps, and
// the file names of collision models.
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/QVPtrList.h"

class QVCollisionManager;

// Room in the manager table.
#define QVCOLLISION_MAX_MANAGERS 16

// The module's state.
struct QVCollisionState {
    QVPtrList<QVCollisionManager> managers;  // null list outside Init .. Deinit
    u32 testID = 1;                          // the manager queries' counter
};
extern QVCollisionState gQVCollisionState;

void QVCollision_InitModule();
void QVCollision_DeinitModule();
// Makes the empty manager table (the world does, when a level starts).
void QVCollision_Init();
// Frees the table.
void QVCollision_Deinit();
// Updates every manager in table order.
void QVCollision_Update();
void QVCollision_Draw();
// Puts a manager in front of the table.
void QVCollision_AddManager(QVCollisionManager* manager);
// Takes a manager out (the first entry fills its place); nothing when absent.
void QVCollision_RemoveManager(QVCollisionManager* manager);
// The next manager query's stamp.
u32 QVCollision_NextTestID();

// Nearest hit of the segment; `result` untouched on a miss (it may be null).
bool QVCollision_RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result,
                            QVCollisionMode mode, int ignoreMask);
// Nearest hit, no later than the end, of a sphere moved from start to end.
bool QVCollision_SweepSphereCollide(const QVVector3& start, const QVVector3& end, float radius,
                                    QVCollisionResult* result, QVCollisionMode mode, int ignoreMask,
                                    unsigned int sweepFlags);
// Up to `capacity` hits of an overlapping sphere, in manager order; a null
// array asks only whether there is one.
int QVCollision_SphereCollide(const QVVector3& centre, float radius, QVCollisionResult* results, int capacity,
                              QVCollisionMode mode, int ignoreMask);
// Contact points of a sphere (contacts on nearly the same face merged), a
// capsule and an oriented box of full size `size`.
int QVCollision_SphereCollideContacts(const QVVector3& centre, float radius, QVContact* contacts, int capacity,
                                      int ignoreMask, bool movingPropsOnly);
int QVCollision_CapsuleCollideContacts(const QVVector3& a, const QVVector3& b, float radius, QVContact* contacts,
                                       int capacity, int ignoreMask, bool movingPropsOnly);
int QVCollision_BoxCollideContacts(const Matrix& matrix, const QVVector3& size, QVContact* contacts, int capacity,
                                   int ignoreMask, bool movingPropsOnly);

// Merges contacts lying on nearly the same face (face normals closer than
// 0.996): the deeper stays (the later on equal depths) and the last contact
// takes the other's place. Returns the new count.
int QVCollision_MergeSphereContacts(QVContact* contacts, int count);

// "<name>_NN" ("_all" for a negative index), the name cut so that the whole
// stays within 27 characters; the second form adds "b" or "s". In a rotating
// text buffer: copy it at once.
const char* QVCollision_MangleName(const char* name, int index);
const char* QVCollision_MangleName(const char* name, int index, bool b);
// The name without its last "_" suffix (an underscore at position 0 or 1
// does not count). `out` holds at least as much as `mangled`.
void QVCollision_DemangleName(const char* mangled, char* out);
