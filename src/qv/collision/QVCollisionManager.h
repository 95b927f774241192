#pragma once
// The collision geometry of one level chunk: its static ground models, the
// collision model templates it has loaded (shared by name), and the dynamic
// items linked into a grid of 1,024 cells of 1,000 by 1,000 world units that
// repeats every 32 cells in x and in z. Answers the collision module's
// queries over all of them.
#include "qv/collision/QVCollisionItem.h"

class QVLevelChunk;
class QVSceneManager;
class QVProp;

#define QVCOLLISION_GRID_CELLS 1024
#define QVCOLLISION_NAME_LENGTH 32

// One loaded collision model file, shared by name.
struct ColMdlTemplate : public QVHeapObject {
    char name[QVCOLLISION_NAME_LENGTH];  // the mangled name it was loaded under
    QVCollisionModel* pModel;            // null when the file was missing or refused
    int refCount;                        // requests for this name
    ColMdlTemplate* pNext;               // newest first
};

struct QVCollisionGridCell {
    QVCollisionLink staticList;
    QVCollisionLink dynamicList;
};

class QVCollisionManager : public QVHeapObject {
public:
    QVCollisionAABB aabb;  // everything held so far; it only grows
    QVLevelChunk* pChunk;
    ColMdlTemplate* pCollisionModels;
    QVCollisionModel* pGroundModels;  // linked through pNextGround
    QVCollisionGridCell* pGrid;
    QVCollisionItem* pDynamicList;    // linked through the items' pNext
    QVSceneManager* pSceneMan;
    bool bManagerEnabled;

    // Installed by the scene manager, which sits above this module: whether a
    // prop's zone is enabled for a chunk, and whether a prop moves on its own
    // (flag 0x40000 or an animated descriptor).
    static bool (*sPropZoneEnabled)(QVSceneManager* sceneMan, const QVProp* prop, int chunkID);
    static bool (*sPropMovesOnItsOwn)(const QVProp* prop);

    QVCollisionManager();

    // The ground models of `count` names (each tried as "<name>_all", then
    // "<name>_alls" for chunkIndex -1), an empty grid, enabled.
    void Init(const char** names, int chunkIndex, QVSceneManager* sceneMan, int count);
    // Destroys every item, the grid and every template with its model.
    void Deinit();
    // Sets whether the module's queries see the manager; returns the old state.
    bool Enable(bool enable);
    // Moves the dynamic items and their links.
    void Update();

    void AddModel(QVModel* model, int subObject, QVCollisionMode mode, QVCollisionInfo* info, unsigned int matID,
                  CollisionData* data);
    void AddSphere(QVVector3* centre, float radius, float yOffset, const QVVector4& colour, QVCollisionMode mode,
                   QVCollisionInfo* info, unsigned int matID, CollisionData* data);
    void AddCapsule(QVVector3* a, QVVector3* b, float radius, const QVVector4& colourA, const QVVector4& colourB,
                    QVCollisionMode mode, QVCollisionInfo* info, unsigned int matID, CollisionData* data);

    // Loads or shares the model of that name; null when it is missing under
    // both of its names (a template with no model is then kept).
    QVCollisionModel* CreateCollisionModel(const char* name, int chunkIndex);
    // Links the item into the cells of its box (again, when its box moved in x or z).
    void UpdateItemLinks(QVCollisionItem* item, QVCollisionMode mode);
    int GetNumCollisionModels();
    // The name of template `index` from the newest; null out of range.
    const char* GetCollisionModelName(int index);
    // "<model name>_NN" or "<model name>_all" in a static buffer.
    static const char* GetFileName(QVModel* model, int subObject);

    bool RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result, QVCollisionMode mode,
                    int ignoreMask);
    // The same query with the ray made once by the caller (the module asks
    // every manager with one ray; its ignore mask is the ray's).
    bool RayCollide(QVCollisionRay& ray, QVCollisionResult* result, QVCollisionMode mode);
    bool SweepSphereCollide(const QVVector3& start, const QVVector3& end, float radius, QVCollisionResult* result,
                            QVCollisionMode mode, int ignoreMask, unsigned int sweepFlags);
    int SphereCollide(const QVVector3& centre, float radius, QVCollisionResult* results, int capacity,
                      QVCollisionMode mode, int ignoreMask);
    int SphereCollideContacts(const QVVector3& centre, float radius, QVContact* contacts, int capacity,
                              int ignoreMask, bool movingPropsOnly);
    int CapsuleCollideContacts(const QVVector3& a, const QVVector3& b, float radius, QVContact* contacts,
                               int capacity, int ignoreMask, bool movingPropsOnly);
    int BoxCollideContacts(const QVCollisionBox& box, QVContact* contacts, int capacity, int ignoreMask,
                           bool movingPropsOnly);

    // Cell index of cell coordinates, and the cell coordinate of a world coordinate.
    static int CellIndex(int cx, int cz) { return (cx & 31) | ((cz & 31) << 5); }
    static int CellCoord(float v);
    // A cell list gained or lost a link: the host index of the lists is stale.
    void LinksChanged() { linkVersion++; }

private:
    QVCollisionItem* pOwnedItems;  // every item made, linked or not
    bool bLinked;                  // an item was ever linked into a cell: until then queries skip the grid

    // The host index of the long dynamic lists (QVCollisionListIndex.cpp):
    // per cell, its links' positions filed by where their boxes lie, so that
    // a query visits only the links whose boxes can meet its own, in list
    // order. Rebuilt, when stale, by the first query that walks the cell.
    struct ListIndex;
    ListIndex* pListIndex = nullptr;  // one per cell, made at the first long list
    unsigned int linkVersion = 0;     // counts the changes of the cell lists
    // The positions in cell `index`'s dynamic list that a query box of the
    // bucket masks `maskX`, `maskZ` may meet, ascending, into `out` (room for
    // `room`); the list's links through `links`. -1 when the list is short or
    // the positions do not fit: the query walks the whole list.
    int ListCandidates(int index, unsigned int maskX, unsigned int maskZ, int* out, int room,
                       QVCollisionLink* const** links);
    void FreeListIndex();
    // The buckets (a bit each, 16 of 64 world units, repeating) a box's extent
    // [lo, hi] on one axis covers; all 16 for a long, inverted or unbounded one.
    static unsigned int ListBucketMask(float lo, float hi);

    ColMdlTemplate* FindTemplate(const char* name);
    ColMdlTemplate* AddTemplate(const char* name, QVCollisionModel* model);
    void AddItem(QVCollisionItem* item, QVCollisionMode mode);
    int LinkCount(QVCollisionAABB box, QVCollisionMode mode) const;

    // The cells under a box, walked by z rows and x within a row, each at most
    // one grid side long: further cells would repeat indices already met, in
    // the same order.
    struct Walk {
        int cx0, cz0, cx1, cz1;
        explicit Walk(const QVCollisionAABB& box)
            : cx0(CellCoord(box.min.x)),
              cz0(CellCoord(box.min.z)),
              cx1(Min(CellCoord(box.max.x), cx0 + 31)),
              cz1(Min(CellCoord(box.max.z), cz0 + 31)) {}
    };
    bool Candidate(QVCollisionItem* item, const QVCollisionAABB& box, u32 ignoreMask) const;
    template <class Ask>
    bool WalkGrid(const QVCollisionAABB& box, bool testStatic, bool testDynamic, bool movingPropsOnly, u32 ignoreMask,
                  Ask&& ask);
    template <class Test, class Ask>
    bool NearestHit(const QVCollisionRay& ray, QVCollisionResult* result, QVCollisionMode mode, Test&& groundTest,
                    Ask&& itemTest);
    void Finish(QVCollisionResult* result, QVCollisionModel* model, QVCollisionItem* item);
    template <class GroundTest, class ItemTest>
    int Contacts(const QVCollisionAABB& box, u32 ignoreMask, QVContact* contacts, int capacity,
                 bool movingPropsOnly, GroundTest&& groundTest, ItemTest&& itemTest);
};
