// The manager's queries: its ground models first, then the items linked in
// the cells under the query, each item asked at most once per query.
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/QVResource.h"

namespace {

// The fields are cell index, place in the cell's list, and list type, in the order WalkGrid fills
// them for items. Type 7 keeps a ground hit apart from items, whose type is 1 for the static list
// or 2 for the dynamic one.
const QVCollisionItemID kGroundHit = {0xFFFF, 0, 7};

// Either bit is enough, so a query for static items takes in the ground models as well.
bool TestsGround(QVCollisionMode mode) { return (mode & (QVCM_Static | QVCM_Ground)) != 0; }

}  // namespace

// The checks that come before the narrow test. None of them depends on the cell the item was found
// in, so WalkGrid can take one answer per item for the whole query.
bool QVCollisionManager::Candidate(QVCollisionItem* item, const QVCollisionAABB& box, u32 ignoreMask) const {
    // One shared bit is enough to drop the item.
    if (item->matID & ignoreMask) return false;
    if (!item->aabb.Overlaps(box)) return false;
    if (!item->IsEnabled()) return false;
    QVCollisionInfo* info = item->pInfo;
    // The zone hook can only reject. With no scene manager, no info, no prop or no hook set, the
    // item stays a candidate.
    if (pSceneMan && info && info->pProp && sPropZoneEnabled &&
        !sPropZoneEnabled(pSceneMan, info->pProp, QVResource::sWorkingChunkID))
        return false;
    return true;
}

// Calls ask(item, where) for the items that pass Candidate. A false answer from ask ends the walk
// and is passed on as false; true means that the walk ran to its end or had nothing to look at.
template <class Ask>
bool QVCollisionManager::WalkGrid(const QVCollisionAABB& box, bool testStatic, bool testDynamic, bool movingPropsOnly,
                                  u32 ignoreMask, Ask&& ask) {
    if (!pGrid || !bLinked || (!testStatic && !testDynamic)) return true;
    // The stamp is kept on the item itself, so ask must not start another walk: that one would
    // restamp items, and this one could then ask them a second time from another cell.
    const u32 id = QVCollision_NextTestID();
    const Walk w(box);
    // A small query asks the host index of a long dynamic list for the links
    // its box may meet (see QVCollisionListIndex.cpp); a large one walks it.
    const unsigned int maskX = ListBucketMask(box.min.x, box.max.x), maskZ = ListBucketMask(box.min.z, box.max.z);
    // The limit is on the product of the bucket counts: 4 by 4 gives 16 and uses the index, 5 by 4
    // gives 20 and walks the list.
    const bool narrow = testDynamic && __builtin_popcount(maskX) * __builtin_popcount(maskZ) <= 16;
    int candidates[512];
    for (int cz = w.cz0; cz <= w.cz1; cz++) {
        for (int cx = w.cx0; cx <= w.cx1; cx++) {
            const int index = CellIndex(cx, cz);
            for (int type = 1; type <= 2; type++) {
                if (!(type == 1 ? testStatic : testDynamic)) continue;
                auto visit = [&](QVCollisionLink* l, int position) {
                    QVCollisionItem* item = l->pItem;
                    // This filter needs a positive answer: without a prop or without the hook the
                    // item is skipped, the reverse of the zone hook in Candidate.
                    if (movingPropsOnly && type == 2) {
                        QVCollisionInfo* info = item->pInfo;
                        if (!info || !info->pProp || !sPropMovesOnItsOwn || !sPropMovesOnItsOwn(info->pProp))
                            return true;
                    }
                    if (item->testID == id) return true;
                    // Stamped before Candidate runs, so an item that is rejected here is not
                    // checked again in the next cell that links it.
                    item->testID = id;
                    if (!Candidate(item, box, ignoreMask)) return true;
                    const QVCollisionItemID where = {(u16)index, (u8)position, (u8)type};
                    return (bool)ask(item, where);
                };
                // The lists are circular with the head as sentinel: a head whose pNext is itself
                // means an empty list.
                QVCollisionLink* head = type == 1 ? &pGrid[index].staticList : &pGrid[index].dynamicList;
                QVCollisionLink* const* links = nullptr;
                const int n = type == 2 && narrow && head->pNext != head
                                  ? ListCandidates(index, maskX, maskZ, candidates, 512, &links)
                                  : -1;
                // Zero is a full answer, meaning that no link can meet the box, and the cell's
                // list is then skipped. A negative count means that the index was not used or gave
                // no answer, and the list is walked instead.
                if (n >= 0) {
                    for (int k = 0; k < n; k++)
                        if (!visit(links[candidates[k]], candidates[k])) return false;
                    continue;
                }
                // Counts the links that visit skips too, so the number is the link's place in the
                // list and not its rank among the candidates.
                int position = 0;
                for (QVCollisionLink* l = head->pNext; l != head; l = l->pNext, position++)
                    if (!visit(l, position)) return false;
            }
        }
    }
    return true;
}

// Colours a hit from the vertex colours of the triangle it names, found on
// the ground model or the item that reported it.
void QVCollisionManager::Finish(QVCollisionResult* r, QVCollisionModel* model, QVCollisionItem* item) {
    QVVector3 v[3];
    // Callers pass a model or an item and null for the other. With both null nothing is found, and
    // the colour stays as it was.
    bool found = model ? model->GetVerts(r->tri.triangleID, v) : (item && item->GetVerts(r->tri.triangleID, v));
    if (found) r->color = GetInterpolatedColorFromPoly(r->pos, v);
}

// Runs the tests over ground models and items and keeps the hit with the smallest time. The two
// callables must return true on a hit and leave its time, position, normal and triangle in the
// record they are given.
template <class Test, class Ask>
bool QVCollisionManager::NearestHit(const QVCollisionRay& ray, QVCollisionResult* result, QVCollisionMode mode,
                                    Test&& groundTest, Ask&& itemTest) {
    // Every test answers into the scratch record as the tests before left it.
    // The best hit stays in the scratch record until another test needs it,
    // and is copied out only then: most queries end after the test that hit.
    QVCollisionResult best, scratch;
    scratch.Init();
    // hit means some test reported a hit, haveBest that one also passed the time comparison, and
    // bestInScratch that its record has not yet been copied to best.
    bool hit = false, haveBest = false, bestInScratch = false;
    float bestTime = FLT_MAX;
    QVCollisionItemID bestWhere = {};
    QVCollisionModel* bestModel = nullptr;
    QVCollisionItem* bestItem = nullptr;
    // Must run before each test, since the test writes over scratch. With a hit at 0.3 followed by
    // one at 0.6, the first is copied to best here, the second fails the comparison in tested, and
    // the result comes from best.
    auto beforeTest = [&]() {
        if (bestInScratch) best = scratch;
        bestInScratch = false;
    };
    auto tested = [&](const QVCollisionItemID& where, QVCollisionModel* model, QVCollisionItem* item) {
        hit = true;
        // Equal times go to the later test, so an item at 0.4 replaces a ground model at 0.4. The
        // negated form also turns away a time that is not a number, though hit is already set by
        // then.
        if (!(scratch.time <= bestTime)) return;
        bestTime = scratch.time;
        bestWhere = where;
        bestModel = model;
        bestItem = item;
        haveBest = bestInScratch = true;
    };
    if (TestsGround(mode)) {
        for (QVCollisionModel* g = pGroundModels; g; g = g->pNextGround) {
            if (!g->aabb.Overlaps(ray.aabb)) continue;
            beforeTest();
            if (groundTest(g, &scratch)) tested(kGroundHit, g, nullptr);
        }
    }
    // The callback returns true throughout, because a later cell or list may still hold a nearer
    // hit.
    WalkGrid(ray.aabb, (mode & QVCM_Static) != 0, (mode & QVCM_Dynamic) != 0, false, ray.ignoreMask,
             [&](QVCollisionItem* item, const QVCollisionItemID& where) {
                 beforeTest();
                 if (itemTest(item, &scratch)) tested(where, nullptr, item);
                 return true;
             });
    // A null result asks only for the yes or no answer. On a miss the caller's record is not
    // touched.
    if (hit && result) {
        if (haveBest) {
            *result = bestInScratch ? scratch : best;
            // Only the item part of the ID is replaced; the triangle number written by the test
            // stays, and Finish needs it.
            result->tri.itemID = bestWhere;
        } else {
            // Hits that were all later than the default record's time.
            result->Init();
        }
        // Tests may leave a normal of any length: the plain ray test stores the raw cross product
        // of two edges. faceNormal keeps the length it was given here, while SphereCollide
        // normalises both.
        result->normal = QVMath_Normalize(result->normal);
        result->bCollide = true;
        Finish(result, bestModel, bestItem);
    }
    return hit;
}

bool QVCollisionManager::RayCollide(const QVVector3& start, const QVVector3& end, QVCollisionResult* result,
                                    QVCollisionMode mode, int ignoreMask) {
    QVCollisionRay ray;
    ray.Init(start, end, 0.0f, (u32)ignoreMask);
    return RayCollide(ray, result, mode);
}

// The ray must already be initialised, since its aabb and ignoreMask choose what is tested at all.
bool QVCollisionManager::RayCollide(QVCollisionRay& ray, QVCollisionResult* result, QVCollisionMode mode) {
    return NearestHit(
        ray, result, mode, [&](QVCollisionModel* g, QVCollisionResult* r) { return g->RayTest(ray, r); },
        [&](QVCollisionItem* item, QVCollisionResult* r) { return item->RayCollide(ray, r) != 0; });
}

bool QVCollisionManager::SweepSphereCollide(const QVVector3& start, const QVVector3& end, float radius,
                                            QVCollisionResult* result, QVCollisionMode mode, int ignoreMask,
                                            unsigned int sweepFlags) {
    QVCollisionRay ray;
    ray.Init(start, end, radius, (u32)ignoreMask);
    return NearestHit(
        ray, result, mode,
        [&](QVCollisionModel* g, QVCollisionResult* r) { return g->SweepSphereTest(ray, r, sweepFlags); },
        [&](QVCollisionItem* item, QVCollisionResult* r) { return item->SweepSphereCollide(ray, r, sweepFlags) != 0; });
}

// Collects hits in the order they are found, not by distance, and returns how many were written.
// Ground models come first and may use up the capacity before an item is asked.
int QVCollisionManager::SphereCollide(const QVVector3& centre, float radius, QVCollisionResult* results,
                                      int capacity, QVCollisionMode mode, int ignoreMask) {
    if (capacity <= 0) return 0;
    QVCollisionRay ray;
    // A sphere at rest is a ray whose start and end are the same point.
    ray.Init(centre, centre, radius, (u32)ignoreMask);
    int count = 0;
    // Completes the n records a test has just written at results + count, and only then moves
    // count past them. With capacity 8 and 5 hits from the first model, the next test writes from
    // results + 5 with room for 3. A count of zero or less changes nothing.
    auto finish = [&](int n, const QVCollisionItemID& where, QVCollisionModel* model, QVCollisionItem* item) {
        for (int i = 0; i < n; i++) {
            QVCollisionResult& r = results[count + i];
            r.tri.itemID = where;
            r.bCollide = true;
            r.normal = QVMath_Normalize(r.normal);
            r.faceNormal = QVMath_Normalize(r.faceNormal);
            Finish(&r, model, item);
        }
        if (n > 0) count += n;
    };
    if (TestsGround(mode)) {
        for (QVCollisionModel* g = pGroundModels; g; g = g->pNextGround) {
            if (!g->aabb.Overlaps(ray.aabb)) continue;
            finish(g->SphereTest(ray, results + count, capacity - count), kGroundHit, g, nullptr);
            if (count >= capacity) return count;
        }
    }
    WalkGrid(ray.aabb, (mode & QVCM_Static) != 0, (mode & QVCM_Dynamic) != 0, false, ray.ignoreMask,
             [&](QVCollisionItem* item, const QVCollisionItemID& where) {
                 finish(item->SphereCollide(ray, results + count, capacity - count), where, nullptr, item);
                 // Ends the walk once the array is full, so no test is called without room.
                 return count < capacity;
             });
    return count;
}

// The shared body of the three contact queries. They differ only in the shape their callables
// test, which must match the box given here for the coarse rejection.
template <class GroundTest, class ItemTest>
int QVCollisionManager::Contacts(const QVCollisionAABB& box, u32 ignoreMask, QVContact* contacts, int capacity,
                                 bool movingPropsOnly, GroundTest&& groundTest, ItemTest&& itemTest) {
    if (capacity <= 0) return 0;
    int count = 0;
    if (!movingPropsOnly) {
        for (QVCollisionModel* g = pGroundModels; g; g = g->pNextGround) {
            if (!g->aabb.Overlaps(box)) continue;
            // Max keeps a negative return from lowering count, which would let the next test write
            // over contacts already stored.
            count += Max(groundTest(g, contacts + count, capacity - count), 0);
            if (count >= capacity) return count;
        }
    }
    // movingPropsOnly leaves out the static lists here as it did the ground models above, and
    // makes the walk filter the dynamic ones by prop.
    WalkGrid(box, !movingPropsOnly, true, movingPropsOnly, ignoreMask,
             [&](QVCollisionItem* item, const QVCollisionItemID&) {
                 count += Max(itemTest(item, contacts + count, capacity - count), 0);
                 return count < capacity;
             });
    return count;
}

int QVCollisionManager::SphereCollideContacts(const QVVector3& centre, float radius, QVContact* contacts,
                                              int capacity, int ignoreMask, bool movingPropsOnly) {
    QVCollisionRay ray;
    ray.Init(centre, centre, radius, (u32)ignoreMask);
    return Contacts(
        ray.aabb, ray.ignoreMask, contacts, capacity, movingPropsOnly,
        [&](QVCollisionModel* g, QVContact* c, int room) { return g->SphereContactTest(ray, c, room); },
        [&](QVCollisionItem* item, QVContact* c, int room) { return item->SphereCollideContacts(ray, c, room); });
}

// The ends of the capsule's axis travel as the ray's start and end.
int QVCollisionManager::CapsuleCollideContacts(const QVVector3& a, const QVVector3& b, float radius,
                                               QVContact* contacts, int capacity, int ignoreMask,
                                               bool movingPropsOnly) {
    QVCollisionRay ray;
    ray.Init(a, b, radius, (u32)ignoreMask);
    return Contacts(
        ray.aabb, ray.ignoreMask, contacts, capacity, movingPropsOnly,
        [&](QVCollisionModel* g, QVContact* c, int room) { return g->CapsuleContactTest(ray, c, room); },
        [&](QVCollisionItem* item, QVContact* c, int room) { return item->CapsuleCollideContacts(ray, c, room); });
}

// The unnamed argument is not read: the mask comes from box.ignoreMask, so the caller must set
// that and box.aabb beforehand.
int QVCollisionManager::BoxCollideContacts(const QVCollisionBox& box, QVContact* contacts, int capacity, int,
                                           bool movingPropsOnly) {
    return Contacts(
        box.aabb, box.ignoreMask, contacts, capacity, movingPropsOnly,
        [&](QVCollisionModel* g, QVContact* c, int room) { return g->BoxContactTest(box, c, room); },
        [&](QVCollisionItem* item, QVContact* c, int room) { return item->BoxCollideContacts(box, c, room); });
}
