/*
 * Finds a path through the node graph and follows it, giving the position to steer to.
 * SetDestinationPos picks the nodes closest to the brain and the goal and starts an A* search,
 * which Update advances by a limited number of steps per frame. Once a solution exists, Update
 * moves on to the next node whenever the brain stands inside the current one. The flags gate this:
 * a finished or suspended path is not advanced, and DestroyPath clears both conditions, so the
 * done flag has to be set after it.
 */
#include "game/Entities/Brains/AINavObject.h"

#include <cmath>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Brains/AIBrain.h"

// Builds the mask of link types handed to the search, so that paths suit what the actor can do.
// Without an actor, walking is all that remains.
unsigned int AINavObject_LinkFlags(const Actor* a) {
    unsigned int f = NF_Walk;
    if (!a) return f;
    if (a->HasAbility(AA_Jump) || a->HasAbility(AA_BasicJump)) f |= NF_Jump;
    // Hover is the actor's own jet pack, even while riding.
    if (a->HasAbility2(AA2_Hover, true) && a->pHoverAbility && a->pHoverAbility->IsJetPackEnabled()) f |= NF_Hover;
    if (a->HasAbility(AA_Swing)) f |= NF_Swing;
    if (a->HasAbility(AA_Slide)) f |= NF_Slide;
    if (a->HasAbility(AA_Biped)) f |= NF_Sneak | NF_Walk | NF_Run | NF_Sprint;
    if (a->HasAbility2(AA2_WallJump)) f |= NF_WallJump;
    if (a->HasAbility(AA_Vault)) f |= NF_Vault;
    if (a->HasAbility2(AA2_WallWalk)) f |= NF_Climb;
    return f;
}

AINavObject::AINavObject(AIBrain* brain) : m_pBrain(brain) { Reset(); }

AINavObject::~AINavObject() { DestroyPath(); }

Actor* AINavObject::GetActor() const { return m_pBrain ? m_pBrain->GetActor() : nullptr; }

NodeGraph* AINavObject::Graph() const { return m_pBrain ? m_pBrain->GetNodeGraph() : nullptr; }

// In a 2D test height is ignored: an offset of 300 across and 400 up measures 300 instead of 500.
// Without a brain the distance is taken from the origin.
float AINavObject::DistanceTo(const QVVector3& p) const {
    const QVVector3 pos = m_pBrain ? m_pBrain->GetPos() : QVVector3::zero;
    const float dx = p.x - pos.x, dy = (m_flags & NAVF_2DTest) ? 0.0f : p.y - pos.y, dz = p.z - pos.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Releases the path and the tolerance lock; -1 marks distances and the index as not set. The 2D
// test flag outlives the reset.
void AINavObject::Reset() {
    DestroyPath();
    m_bLockDistanceTolerance = false;
    m_iNextNode = -1;
    m_pNextNode = m_pPrevNode = m_pStartNode = m_pEndNode = nullptr;
    m_pLinkData = nullptr;
    m_fDistanceToNextNode = -1.0f;
    m_vDestPos = QVVector3::zero;
    m_vMovePos = QVVector3::zero;
    m_vNodeTestPos = m_pBrain ? m_pBrain->GetPos() : QVVector3::zero;
    Actor* a = GetActor();
    m_vHeading = a ? a->GetFacing() : QVVector3(0, 0, -1);
    m_fDestDistance = -1.0f;
    m_fDistanceTolerance = 50.0f;
    m_flags &= NAVF_2DTest;
}

void AINavObject::DestroyPath() {
    AStar_Destroy(&m_pAStar);
    m_ppPath = nullptr;
    m_iPathLength = 0;
    m_flags &= NAVF_2DTest;
}

void AINavObject::SetDestinationPos(const QVVector3& pos, float tolerance, bool pathFind, bool lock) {
    m_vDestPos = pos;
    m_fDestDistance = DistanceTo(pos);
    // A negative tolerance keeps the present one. The lock is applied after the value, so a call
    // with 80 and lock stores 80, and a later call with 50 leaves it there.
    if (tolerance >= 0.0f && !m_bLockDistanceTolerance) m_fDistanceTolerance = tolerance;
    if (lock) m_bLockDistanceTolerance = true;
    NodeGraph* graph = pathFind ? Graph() : nullptr;
    if (!graph) return;
    Actor* a = GetActor();
    const bool flat = !(a && a->HasAbility2(AA2_WallWalk));
    m_pStartNode = graph->FindClosestNode(m_pBrain->GetPos(), flat);
    m_pEndNode = graph->FindClosestNode(pos, flat);
    // Without a node at both ends no search starts, and a path already held stays.
    if (!m_pStartNode || !m_pEndNode) return;
    // The path held already leads there: keep it. (Its own end node, not the
    // graph's latest request, which another actor may have made.)
    if (HasPath() && m_ppPath[m_iPathLength - 1] == m_pEndNode) return;
    CreatePath(m_pStartNode->pData->index, m_pEndNode->pData->index);
    // The previous node belonged to the old path.
    m_pPrevNode = nullptr;
}

// The old path is dropped before the indices are checked, so a bad index or a missing graph leaves
// no path at all.
bool AINavObject::CreatePath(int start, int end) {
    DestroyPath();
    NodeGraph* graph = Graph();
    if (!graph || start < 0 || end < 0 || start >= graph->pData->nodeCount || end >= graph->pData->nodeCount)
        return true;
    graph->startNode = start;
    graph->endNode = end;
    Actor* a = GetActor();
    m_pAStar = AStar_Create(a);
    AStar_Start(m_pAStar, graph->pData->pNodes[start].pNode, graph->pData->pNodes[end].pNode,
                AINavObject_LinkFlags(a));
    return true;
}

// Returns 1 when the search used this frame, whether still running, failed or just solved, and 0
// when there is nothing to search. Update stops on 1, so following begins the frame after the
// solution.
int AINavObject::ProcessPath() {
    if (!m_pAStar || m_ppPath) return 0;
    bool done = false;
    int examined = 0;
    // The step limit spreads a long search over several frames.
    for (int i = 0; i < kNavSearchStepsPerFrame && !done; i++) done = AStar_SearchStep(m_pAStar, examined);
    if (!done) return 1;
    int count = 0;
    AStarNode** path = AStar_GetSolution(m_pAStar, count);
    if (!path) {
        DestroyPath();
        return 1;
    }
    m_ppPath = path;
    m_iPathLength = count;
    if (NodeGraph* graph = Graph())
        for (int i = 0; i < graph->pData->nodeCount; i++) graph->pData->pNodes[i].pNode->bDebugPath = 0;
    const QVVector3 pos = m_pBrain->GetPos();
    const QVVector3 first = PathNode(0)->GetCentre();
    const float dot = (m_vDestPos.x - pos.x) * (first.x - pos.x) + (m_vDestPos.y - pos.y) * (first.y - pos.y) +
                      (m_vDestPos.z - pos.z) * (first.z - pos.z);
    // With the actor at 0, the destination at x = 100 and the first node at x = -20, the product
    // is -2000 and the path starts at node 1, which avoids walking back. At x = 20 it is +2000 and
    // node 0 comes first.
    if (count > 1 && dot < 0.0f) {
        // The first node lies behind the actor, seen toward the destination.
        m_pPrevNode = PathNode(0);
        m_iNextNode = 1;
        m_pNextNode = PathNode(1);
        m_pLinkData = PathNode(0)->pOwner->GetLinkData(m_pPrevNode, m_pNextNode);
    } else {
        m_pPrevNode = nullptr;
        m_iNextNode = 0;
        m_pNextNode = PathNode(0);
        // No link leads to the first node, so there is no link data yet.
        m_pLinkData = nullptr;
    }
    m_vNodeTestPos = pos;
    return 1;
}

void AINavObject::UpdateMoveData() {
    if (!m_pNextNode) {
        DestroyPath();
        m_bLockDistanceTolerance = false;
        // Set after DestroyPath, which would clear it.
        m_flags |= NAVF_PathDone;
        return;
    }
    Actor* a = GetActor();
    const ActorTemplateReflect* t = a ? a->GetTemplateReflect() : nullptr;
    const float r = t ? t->collisionRadius : 0.0f;
    const bool flat = !(a && a->HasAbility2(AA2_WallWalk));
    const QVVector3 pos = m_pBrain->GetPos();
    bool inside = false;
    m_vMovePos = m_pNextNode->GetClosestPoint(pos, flat, r, &inside);
    const float dx = m_vMovePos.x - pos.x, dz = m_vMovePos.z - pos.z;
    const float len = sqrtf(dx * dx + dz * dz);
    // Closer than 0.01 the old heading is kept, which avoids dividing by almost zero.
    if (len > 0.01f) m_vHeading = QVVector3(dx / len, 0.0f, dz / len);
    if (!inside || m_iPathLength <= 0) return;
    // Inside the last node: with 5 nodes this is index 4, and the path is done.
    if (m_iNextNode >= m_iPathLength - 1) {
        m_pStartNode = m_pEndNode = m_pNextNode = m_pPrevNode = nullptr;
        m_pLinkData = nullptr;
        m_iNextNode = -1;
        DestroyPath();
        m_flags |= NAVF_PathDone;
        return;
    }
    m_pPrevNode = m_pNextNode;
    m_iNextNode++;
    m_pNextNode = PathNode(m_iNextNode);
    // Steers to the new node in the same frame. Whether the actor is already inside it is not
    // asked, so one update advances by at most one node.
    m_vMovePos = m_pNextNode->GetClosestPoint(pos, flat, r, nullptr);
    m_pLinkData = m_pPrevNode->pOwner->GetLinkData(m_pPrevNode, m_pNextNode);
    m_vNodeTestPos = pos;
}

void AINavObject::Update() {
    // Kept current even while the path is done or suspended.
    m_fDestDistance = DistanceTo(m_vDestPos);
    if (m_flags & (NAVF_PathDone | NAVF_PathSuspended)) return;
    if (ProcessPath() == 1) return;
    if (m_ppPath) UpdateMoveData();
}

// Moves on by one node without testing whether the actor reached it. At the end of the path, or
// without one, the next node becomes null, which UpdateMoveData treats as the end.
NNode* AINavObject::SkipNode() {
    m_pPrevNode = m_pNextNode;
    if (m_ppPath && m_iNextNode < m_iPathLength - 1) {
        m_iNextNode++;
        m_pNextNode = PathNode(m_iNextNode);
        m_pLinkData = m_pPrevNode ? m_pPrevNode->pOwner->GetLinkData(m_pPrevNode, m_pNextNode) : nullptr;
    } else {
        m_pNextNode = nullptr;
        m_pLinkData = nullptr;
    }
    m_vNodeTestPos = m_pBrain ? m_pBrain->GetPos() : QVVector3::zero;
    return m_pNextNode;
}
