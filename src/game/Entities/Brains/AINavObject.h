#pragma once
// The navigation object of a brain's move object: turns a destination into a
// path over the brain's node graph (the nearest nodes to the actor and to the
// destination, an A* search over the links the actor can use, at most 50
// steps a frame) and then, frame by frame, into a point to walk to and a
// heading. It also measures the distance to the destination every frame.
#include "game/AI/NodeGraph.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class AIBrain;
class Actor;

enum NavFlags : unsigned int {
    NAVF_PathDone = 0x1,        // the path was followed to its end, or had no next node
    NAVF_PathSuspended = 0x400,  // path processing paused (direct movement or a traversal)
    NAVF_2DTest = 0x800,         // the destination distance ignores height; survives resets
};

// Search steps a navigation object takes in one frame at most.
const int kNavSearchStepsPerFrame = 50;

// The link bits an actor may follow: walking always, the others by its abilities.
unsigned int AINavObject_LinkFlags(const Actor* actor);

class AINavObject : public QVHeapObject {
public:
    unsigned int m_flags = 0;
    AIBrain* m_pBrain = nullptr;  // not owned
    QVVector3 m_vDestPos;
    QVVector3 m_vMovePos;  // the point to walk to now
    QVVector3 m_vHeading;  // horizontal unit direction toward m_vMovePos
    float m_fDestDistance = -1.0f;
    float m_fDistanceTolerance = 50.0f;
    bool m_bLockDistanceTolerance = false;
    AStar* m_pAStar = nullptr;         // borrowed from the pool while a path is held
    AStarNode** m_ppPath = nullptr;    // the search's solution (graph nodes), start first
    int m_iPathLength = 0;
    int m_iNextNode = -1;
    NNode* m_pNextNode = nullptr;
    float m_fDistanceToNextNode = -1.0f;
    NNode* m_pPrevNode = nullptr;
    QVVector3 m_vNodeTestPos;  // the actor's position when the next node last changed
    NNode* m_pStartNode = nullptr;
    NNode* m_pEndNode = nullptr;
    NodeLinkData* m_pLinkData = nullptr;  // the link from the previous node to the next one

    explicit AINavObject(AIBrain* brain);
    ~AINavObject();

    void Reset();
    // Gives the search back; the path is gone (next and previous node stay).
    void DestroyPath();
    bool HasPath() const { return m_pAStar && m_ppPath && m_iPathLength > 0; }
    // Destination, arrival tolerance (negative: keep the current one), whether
    // to find a path over the brain's graph, and whether to lock the tolerance.
    void SetDestinationPos(const QVVector3& pos, float tolerance, bool pathFind, bool lock);
    // Starts a search between two nodes of the brain's graph, by index.
    bool CreatePath(int start, int end);
    // Advances a running search: 1 when one ran or finished this frame.
    int ProcessPath();
    void UpdateMoveData();
    void Update();
    // The next node becomes the previous one and the following node the next.
    NNode* SkipNode();
    QVVector3 GetDestinationPos() const { return m_vDestPos; }
    QVVector3 GetHeading() const { return m_vHeading; }
    // Node i of the path.
    NNode* PathNode(int i) const { return static_cast<NNode*>(m_ppPath[i]); }

private:
    Actor* GetActor() const;
    float DistanceTo(const QVVector3& p) const;
    NodeGraph* Graph() const;
};
