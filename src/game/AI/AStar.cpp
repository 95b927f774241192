/*
 * Finds the way between two graph nodes by A*, expanding one node per call so that a caller can
 * spread the work. AStar_Init builds a fixed set of instances; a caller borrows one with
 * AStar_Create, starts it, calls AStar_SearchStep until it returns true, reads the solution and
 * hands the instance back with AStar_Destroy. An instance's search nodes come from one pool that
 * its open and closed lists share, which bounds how far a search can spread. On success the path
 * is copied out as graph nodes, so it outlives the search nodes.
 */
#include "game/AI/AStar.h"

#include <new>

#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"

namespace {

// The search's view of a graph node.
struct MapSearchNode {
    AStarNode* mNode = nullptr;
};

// One route to a graph node. The parent links lead back to the start and are set while searching;
// several search nodes may briefly stand for the same graph node, so comparisons go by
// userState.mNode.
struct ANode {
    ANode* parent = nullptr;
    ANode* child = nullptr;  // filled only along the solution
    float g = 0.0f;          // cost from the start
    float h = 0.0f;          // estimate to the goal
    float f = 0.0f;          // g + h
    MapSearchNode userState;
};

// A fixed pool of elements, each on the free list or the in-use list.
struct FixedSizeAllocator {
    struct Element {
        // Must stay the first member: Free turns an ANode pointer back into its Element by a plain
        // cast.
        ANode UserType;
        Element* pPrev;
        Element* pNext;
    };
    Element* pFirstFree = nullptr;
    Element* pFirstUsed = nullptr;
    int maxElements = 0;
    Element* pMemory = nullptr;

    // Every element free, in array order.
    void Reset() {
        pFirstUsed = nullptr;
        pFirstFree = pMemory;
        for (int i = 0; i < maxElements; i++) {
            pMemory[i].pPrev = i > 0 ? &pMemory[i - 1] : nullptr;
            pMemory[i].pNext = i + 1 < maxElements ? &pMemory[i + 1] : nullptr;
        }
    }
    // Moves the first free element to the front of the in-use list, or returns null when the pool
    // is used up. The node still holds its old values; AllocateNode resets them.
    ANode* Alloc() {
        Element* e = pFirstFree;
        if (!e) return nullptr;
        pFirstFree = e->pNext;
        if (pFirstFree) pFirstFree->pPrev = nullptr;
        e->pPrev = nullptr;
        e->pNext = pFirstUsed;
        if (pFirstUsed) pFirstUsed->pPrev = e;
        pFirstUsed = e;
        return &e->UserType;
    }
    void Free(ANode* n) {
        Element* e = reinterpret_cast<Element*>(n);
        // An element without a predecessor is the head of the in-use list, so the head itself has
        // to move on.
        if (e->pPrev) e->pPrev->pNext = e->pNext;
        else pFirstUsed = e->pNext;
        if (e->pNext) e->pNext->pPrev = e->pPrev;
        e->pPrev = nullptr;
        e->pNext = pFirstFree;
        if (pFirstFree) pFirstFree->pPrev = e;
        pFirstFree = e;
    }
};

// The open list: a min-heap on f in buckets 1 .. current (bucket 0 unused).
struct OpenListHeap {
    struct Bucket {
        ANode* item;
        // A copy of the item's f. An item must leave the heap before its f changes, or the order
        // would rest on the old value.
        float priority;
    };
    Bucket* pQueue = nullptr;
    int bucketCount = 0;
    int current = 0;

    void SiftUp(int i) {
        while (i > 1 && pQueue[i].priority < pQueue[i / 2].priority) {
            Swap(i, i / 2);
            i /= 2;
        }
    }
    void SiftDown(int i) {
        for (;;) {
            int c = 2 * i;
            if (c > current) return;
            // Picks the smaller child, so that after the swap it is no larger than its sibling.
            if (c + 1 <= current && pQueue[c + 1].priority < pQueue[c].priority) c++;
            if (!(pQueue[c].priority < pQueue[i].priority)) return;
            Swap(i, c);
            i = c;
        }
    }
    void Swap(int a, int b) {
        Bucket t = pQueue[a];
        pQueue[a] = pQueue[b];
        pQueue[b] = t;
    }
    void Add(ANode* item, float priority) {
        if (current + 1 >= bucketCount) return;  // never with a pool no larger than the list
        current++;
        pQueue[current] = Bucket{item, priority};
        SiftUp(current);
    }
    // Needs at least one item. With exactly one, the bucket is copied onto itself, current drops
    // to 0 and SiftDown returns at once.
    ANode* Pop() {
        ANode* top = pQueue[1].item;
        pQueue[1] = pQueue[current];
        current--;
        SiftDown(1);
        return top;
    }
    // Takes bucket i out, keeping the heap order.
    void Restore(int i) {
        pQueue[i] = pQueue[current];
        current--;
        // The removed bucket was the last one, so nothing moved into its place.
        if (i > current) return;
        // The moved item comes from another branch and may belong higher or lower. With priorities
        // 1, 10, 2, 11, 12, 3 in buckets 1 to 6, taking out bucket 4 puts the 3 below the 10, so
        // it must rise to bucket 2. At most one of the two calls moves anything.
        SiftUp(i);
        SiftDown(i);
    }
};

// A list of fixed capacity; appending has no bounds test (the pool bounds it).
template <class T>
struct FastList {
    T* pItems = nullptr;
    int maxItems = 0;
    int count = 0;

    void Init(int n) {
        // The memory is left unconstructed, which is enough for the pointers stored here.
        pItems = (T*)QV_ALLOC(sizeof(T) * n);
        maxItems = n;
        count = 0;
    }
    void Deinit() {
        if (pItems) QVH_FREE(pItems, __FILE__, __LINE__);
        pItems = nullptr;
        maxItems = count = 0;
    }
    void Add(T t) { pItems[count++] = t; }
};

}  // namespace

struct AStarSearch {
    OpenListHeap openList;
    FastList<ANode*> closedList;
    FastList<ANode*> successors;
    SearchState state = SEARCH_STATE_NOT_INITIALISED;
    int iSteps = 0;
    ANode* startNode = nullptr;
    // A separate search node that marks the target and never enters the open or closed list. It
    // takes the place of the popped node when the goal is reached.
    ANode* goalNode = nullptr;
    ANode* pCurrentSolutionNode = nullptr;
    FixedSizeAllocator fixedSizeAllocator;
    int iAllocateNodeCount = 0;
    bool bCancelRequest = false;
    unsigned int uFlags = 0;

    ANode* AllocateNode() {
        ANode* n = fixedSizeAllocator.Alloc();
        if (!n) return nullptr;
        iAllocateNodeCount++;
        // Constructing the node again clears what an earlier use left behind, above all child,
        // which later tells path nodes from the rest.
        return new (n) ANode;
    }
    void FreeNode(ANode* n) {
        iAllocateNodeCount--;
        fixedSizeAllocator.Free(n);
    }
    // Drops everything at once by rebuilding the free list, so it works from any stage of a
    // search, whichever lists the nodes are on.
    void FreeAllNodes() {
        openList.current = 0;
        closedList.count = 0;
        fixedSizeAllocator.Reset();
        iAllocateNodeCount = 0;
        startNode = goalNode = pCurrentSolutionNode = nullptr;
    }
    // The admitted neighbours of the node, each in a fresh search node; a
    // neighbour is dropped when the pool is empty.
    void GetSuccessors(MapSearchNode* node) {
        AStarNode* g = node->mNode;
        const int n = g->GetLinkCount();
        for (int i = 0; i < n; i++) {
            unsigned int flags = 0;
            AStarNode* other = g->GetLink(i, flags);
            // A link with flags 0 is open to every search; any other needs a bit in common with
            // uFlags. Link flags 0x6 are admitted for uFlags 0x2, since 0x6 & 0x2 is 0x2, but not
            // for 0x1.
            if (!other || (flags != 0 && (flags & uFlags) == 0)) continue;
            ANode* s = AllocateNode();
            if (!s) continue;
            s->userState.mNode = other;
            successors.Add(s);
        }
    }
};

struct AStar {
    AStarSearch mAstarSearch;
    FastList<AStarNode*> mSolution;
};

namespace {

struct AStarInstance {
    AStar* pAStar = nullptr;
    bool inUse = false;
    Actor* m_pOwner = nullptr;  // the borrower, for reference only
};

AStarInstance AStarList[kAStarInstanceCount];

AStar* AStar_CreateInternal() {
    AStar* a = new (QV_ALLOC(sizeof(AStar))) AStar;
    AStarSearch& s = a->mAstarSearch;
    s.fixedSizeAllocator.maxElements = kAStarNodeCount;
    s.fixedSizeAllocator.pMemory =
        (FixedSizeAllocator::Element*)QV_ALLOC(sizeof(FixedSizeAllocator::Element) * kAStarNodeCount);
    s.fixedSizeAllocator.Reset();
    // One more than the pool, because bucket 0 is never used; the heap can then hold every node at
    // once.
    s.openList.bucketCount = kAStarNodeCount + 1;
    s.openList.pQueue = (OpenListHeap::Bucket*)QV_ALLOC(sizeof(OpenListHeap::Bucket) * (kAStarNodeCount + 1));
    s.closedList.Init(kAStarNodeCount);
    s.successors.Init(kAStarNodeCount);
    a->mSolution.Init(kAStarNodeCount);
    return a;
}

void AStar_DestroyInternal(AStar** pp) {
    AStar* a = *pp;
    if (!a) return;
    AStarSearch& s = a->mAstarSearch;
    a->mSolution.Deinit();
    s.successors.Deinit();
    s.closedList.Deinit();
    QVH_FREE(s.openList.pQueue, __FILE__, __LINE__);
    QVH_FREE(s.fixedSizeAllocator.pMemory, __FILE__, __LINE__);
    // The object was built by placement new in heap memory, so its destructor is called by hand
    // before the memory is freed.
    a->~AStar();
    QVH_FREE(a, __FILE__, __LINE__);
    *pp = nullptr;
}

// Copies the path into the solution and frees its search nodes.
void TakeSolution(AStar* a) {
    AStarSearch& s = a->mAstarSearch;
    a->mSolution.count = 0;
    if (!s.startNode) return;
    for (ANode* n = s.startNode; n; n = n->child) a->mSolution.Add(n->userState.mNode);
    // Start and goal are the same graph node: the solution is that one node, and no child link
    // joins the two search nodes, so both are freed here.
    if (!s.startNode->child) {
        s.FreeNode(s.startNode);
        s.FreeNode(s.goalNode);
    } else {
        ANode* n = s.startNode;
        while (n != s.goalNode) {
            // Read before the node goes back to the pool, which may hand it out again.
            ANode* next = n->child;
            s.FreeNode(n);
            n = next;
        }
        s.FreeNode(s.goalNode);
    }
    s.startNode = s.goalNode = nullptr;
}

void Expand(AStarSearch& s, ANode* n, int& examined) {
    s.successors.count = 0;
    s.GetSuccessors(&n->userState);
    for (int i = 0; i < s.successors.count; i++) {
        ANode* sc = s.successors.pItems[i];
        examined++;
        // The cost of reaching this neighbour through n.
        const float g = n->g + n->userState.mNode->GetCost(sc->userState.mNode);
        int onOpen = 0;
        for (int b = 1; b <= s.openList.current; b++)
            if (s.openList.pQueue[b].item->userState.mNode == sc->userState.mNode) {
                onOpen = b;
                break;
            }
        // A route that is no cheaper is dropped. If the open node has g 5, coming from a node with
        // g 3 over a link of cost 2 also gives 5 and is refused, while a cost of 1 gives 4 and
        // replaces it.
        if (onOpen && s.openList.pQueue[onOpen].item->g <= g) {
            s.FreeNode(sc);
            continue;
        }
        int onClosed = -1;
        for (int c = 0; c < s.closedList.count; c++)
            if (s.closedList.pItems[c]->userState.mNode == sc->userState.mNode) {
                onClosed = c;
                break;
            }
        if (onClosed >= 0 && s.closedList.pItems[onClosed]->g <= g) {
            s.FreeNode(sc);
            continue;
        }
        // A node reached more cheaply keeps its search node, which takes the
        // new route (the successor's is freed instead): nodes whose parent
        // it is never point at a freed one.
        ANode* t = sc;
        if (onClosed >= 0) {
            t = s.closedList.pItems[onClosed];
            // The order of the closed list does not matter, so the last entry fills the gap.
            s.closedList.pItems[onClosed] = s.closedList.pItems[--s.closedList.count];
            s.FreeNode(sc);
        } else if (onOpen) {
            t = s.openList.pQueue[onOpen].item;
            // Taken out while its old priority still holds; it is added again below with the new
            // f.
            s.openList.Restore(onOpen);
            s.FreeNode(sc);
        }
        t->parent = n;
        t->g = g;
        t->h = t->userState.mNode->GetDistance(s.goalNode->userState.mNode);
        t->f = t->g + t->h;
        s.openList.Add(t, t->f);
    }
    s.closedList.Add(n);
}

}  // namespace

void AStar_Init() {
    for (AStarInstance& e : AStarList) {
        e.pAStar = AStar_CreateInternal();
        e.inUse = false;
        e.m_pOwner = nullptr;
    }
}

// Frees the instances that are still borrowed too, so borrowers must not use their pointers
// afterwards.
void AStar_Deinit() {
    for (AStarInstance& e : AStarList) {
        AStar_DestroyInternal(&e.pAStar);
        e.inUse = false;
        e.m_pOwner = nullptr;
    }
}

// Lends the first idle instance, or returns null when all are lent out or AStar_Init has not run.
AStar* AStar_Create(Actor* owner) {
    for (AStarInstance& e : AStarList)
        if (e.pAStar && !e.inUse) {
            e.inUse = true;
            e.m_pOwner = owner;
            return e.pAStar;
        }
    return nullptr;
}

// Returns the instance to the set with its memory kept, and clears the caller's pointer. A pointer
// that is not in the set is left as it is.
void AStar_Destroy(AStar** pp) {
    if (!pp || !*pp) return;
    for (AStarInstance& e : AStarList) {
        if (e.pAStar != *pp) continue;
        e.pAStar->mAstarSearch.FreeAllNodes();
        e.pAStar->mAstarSearch.state = SEARCH_STATE_NOT_INITIALISED;
        e.pAStar->mSolution.count = 0;
        *pp = nullptr;
        e.inUse = false;
        e.m_pOwner = nullptr;
        return;
    }
}

void AStar_Start(AStar* a, AStarNode* start, AStarNode* goal, unsigned int flags) {
    // With any of these null, the call changes nothing, and an earlier search or solution stays in
    // place.
    if (!a || !start || !goal) return;
    AStarSearch& s = a->mAstarSearch;
    // A search started over an unfinished one drops it first.
    s.FreeAllNodes();
    a->mSolution.count = 0;
    s.bCancelRequest = false;
    s.uFlags = flags;
    // Both nodes come from the pool just reset and are used without a test, so kAStarNodeCount
    // must be at least 2.
    s.startNode = s.AllocateNode();
    s.goalNode = s.AllocateNode();
    s.startNode->userState.mNode = start;
    s.goalNode->userState.mNode = goal;
    s.state = SEARCH_STATE_SEARCHING;
    s.startNode->g = 0.0f;
    s.startNode->h = start->GetDistance(goal);
    s.startNode->f = s.startNode->g + s.startNode->h;
    s.startNode->parent = nullptr;
    s.openList.Add(s.startNode, s.startNode->f);
    s.iSteps = 0;
}

// Does one expansion and returns true once no more steps are needed, whether by success, failure,
// a null instance or a search never started; AStar_GetState tells which. examined receives the
// number of neighbours looked at in this step.
bool AStar_SearchStep(AStar* a, int& examined) {
    examined = 0;
    if (!a) return true;
    AStarSearch& s = a->mAstarSearch;
    if (s.state == SEARCH_STATE_SEARCHING) {
        // An empty open list means every node that could be reached has been expanded without
        // meeting the goal.
        if (s.openList.current == 0 || s.bCancelRequest) {
            s.FreeAllNodes();
            s.state = SEARCH_STATE_FAILED;
        } else {
            s.iSteps++;
            ANode* n = s.openList.Pop();
            if (n->userState.mNode == s.goalNode->userState.mNode) {
                // Copied before n is freed. If n is the start node its parent is null, and n is
                // kept for TakeSolution to free.
                s.goalNode->parent = n->parent;
                if (n != s.startNode) {
                    s.FreeNode(n);
                    // Walks back from the goal to turn the parent links into child links, so the
                    // path can be read from the start.
                    for (ANode* c = s.goalNode; c != s.startNode && c->parent; c = c->parent) c->parent->child = c;
                }
                // Frees what is not on the path. The open list needs the child test as well,
                // because a closed node reached more cheaply moves back to it and may still be a
                // parent along the path.
                for (int b = 1; b <= s.openList.current; b++)
                    if (!s.openList.pQueue[b].item->child) s.FreeNode(s.openList.pQueue[b].item);
                for (int c = 0; c < s.closedList.count; c++)
                    if (!s.closedList.pItems[c]->child) s.FreeNode(s.closedList.pItems[c]);
                s.openList.current = 0;
                s.closedList.count = 0;
                s.state = SEARCH_STATE_SUCCEEDED;
                TakeSolution(a);
                return true;
            }
            Expand(s, n, examined);
        }
    }
    return s.state != SEARCH_STATE_SEARCHING;
}

// The nodes run from start to goal. The array belongs to the instance: the next AStar_Start or
// AStar_Destroy empties it, and a later search overwrites it, so a caller that needs the path
// longer must copy it.
AStarNode** AStar_GetSolution(AStar* a, int& count) {
    count = 0;
    if (!a || a->mSolution.count == 0) return nullptr;
    count = a->mSolution.count;
    return a->mSolution.pItems;
}

SearchState AStar_GetState(const AStar* a) { return a ? a->mAstarSearch.state : SEARCH_STATE_NOT_INITIALISED; }
