/*
 * Turns a graph record into objects that a path search can walk, and keeps carried nodes in place.
 * The constructor gives each node and link record its runtime object, adjusts node radii and
 * measures the links; the AStarNode methods then read the same record through pOwner. Indices are
 * followed unchecked from the build on, so Check has to accept the record first. Update writes the
 * new centres of carried nodes into the record, where distance and nearest-node queries pick them
 * up.
 */
#include "game/AI/NodeGraph.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/OS.h"
#include "qv/core/QVString.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/scene/QVProp.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"

const EnumReflect NodeFlagsTable[] = {
    {"NF_OneWay", NF_OneWay},   {"NF_Sneak", NF_Sneak},     {"NF_Walk", NF_Walk},
    {"NF_Run", NF_Run},         {"NF_Sprint", NF_Sprint},   {"NF_Jump", NF_Jump},
    {"NF_Slide", NF_Slide},     {"NF_Crawl", NF_Crawl},     {"NF_Climb", NF_Climb},
    {"NF_Swing", NF_Swing},     {"NF_Dynamic", NF_Dynamic}, {"NF_Hover", NF_Hover},
    {"NF_WallJump", NF_WallJump}, {"NF_Enabled", NF_Enabled}, {"NF_Vault", NF_Vault},
    {nullptr, 0},
};
const int NodeFlagsFlags = REFLECT_ACCUMULATE;
const EnumReflect NodeRegionReflectTypeTable[] = {
    {"NRRT_NodeRegionReflect_Base", NRRT_NodeRegionReflect_Base},
    {"NRRT_NodeRegionReflect_Sphere", NRRT_NodeRegionReflect_Sphere},
    {"NRRT_NodeRegionReflect_Box", NRRT_NodeRegionReflect_Box},
    {nullptr, 0},
};
const int NodeRegionReflectTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(NodeLinkData, NODELINKDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(NodeData, NODEDATA_FIELDS)
REFLECT_RECORD_REFLECTALL(NodeGraphData, NODEGRAPHDATA_FIELDS)

namespace {

const float kHalfPi = 1.5707964f;
const float kMinNodeRadius = 10.0f;

QVVector3 Centre(const NodeData* d) { return QVVector3(d->vSphere.x, d->vSphere.y, d->vSphere.z); }

float Distance(const QVVector3& a, const QVVector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

// The first link in the node's list that joins it to the node of index `other`.
NodeLinkData* LinkTo(const NodeGraphData* g, const NodeData* from, int other) {
    for (int i = 0; i < from->linkCount; i++) {
        NodeLinkData* l = &g->pLinks[from->pLinks[i]];
        // Either end may match, so a link is found from both of its nodes. `other` must not be the
        // index of `from` itself, which would match its links to other nodes too.
        if (l->sourceNodeIndex == other || l->targetNodeIndex == other) return l;
    }
    return nullptr;
}

}  // namespace

// The offset is turned and mirrored in one step, which makes the mapping its own inverse: the same
// call with the same angle undoes it. At a quarter turn the offset (3, 1) becomes (1, 3), and a
// second call gives (3, 1) again. The mirroring is harmless to a box that is symmetric about c.
Vector2D Vector2D::Rotate(const Vector2D& c, float a) const {
    const float dx = x - c.x, dz = z - c.z;
    const float cs = cosf(a), sn = sinf(a);
    Vector2D r;
    r.x = c.x + (dx * cs + dz * sn);
    r.z = c.z + (dx * sn - dz * cs);
    return r;
}

// ---- NNode ------------------------------------------------------------------

QVVector3 NNode::GetCentre() const { return Centre(pData); }

float NNode::GetDistance(const AStarNode* other) {
    return Distance(GetCentre(), static_cast<const NNode*>(other)->GetCentre());
}

// The link is looked up in the other node's list, but the closed charge depends on this node's
// flag. An open node over a link of length 50 costs 50; without a link only the charge is left,
// which is 0 for an open node.
float NNode::GetCost(const AStarNode* other) {
    const NNode* o = static_cast<const NNode*>(other);
    float cost = (pData->flags & NF_Enabled) ? 0.0f : kNodeClosedCost;
    if (NodeLinkData* l = LinkTo(pOwner->pData, o->pData, pData->index)) cost += l->fLength;
    return cost;
}

int NNode::GetLinkCount() const { return pData->linkCount; }

AStarNode* NNode::GetLink(int i, unsigned int& flags) const {
    const NodeLinkData* l = &pOwner->pData->pLinks[pData->pLinks[i]];
    flags = l->flags;
    // A link is stored once with two ends, so the neighbour is whichever end is not this node:
    // link 2 to 5 leads node 5 to node 2.
    const int other = l->sourceNodeIndex == pData->index ? l->targetNodeIndex : l->sourceNodeIndex;
    return pOwner->pData->pNodes[other].pNode;
}

// A sphere shortens the offset from its centre to the radius: with radius 10, a point 20 away is
// scaled by 0.5 onto the surface, and a point inside keeps its offset. A box clamps in its own
// frame and works in the horizontal plane only, so `flat`, `minRadius` and the vertical extent
// have no effect there.
QVVector3 NNode::GetClosestPoint(const QVVector3& pos, bool flat, float minRadius, bool* inside) const {
    const QVVector4& c = pData->vSphere;
    if (pData->regionType != NRRT_NodeRegionReflect_Box) {
        QVVector3 d(pos.x - c.x, flat ? 0.0f : pos.y - c.y, pos.z - c.z);
        const float r = c.w > minRadius ? c.w : minRadius;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        bool in = true;
        if (d2 > r * r) {
            // With a zero radius the offset can be almost nothing; the centre is then returned
            // instead of dividing by a length near zero.
            const float k = d2 - 0.000001f < 0.0f ? 0.0f : r / sqrtf(d2);
            d = QVVector3(d.x * k, d.y * k, d.z * k);
            in = false;
        }
        if (inside) *inside = in;
        return QVVector3(c.x + d.x, c.y + d.y, c.z + d.z);
    }
    const QVVector4& e = pData->vExtents;
    Box2D box;
    box.vMin.x = c.x - e.x;
    box.vMin.z = c.z - e.z;
    box.vMax.x = c.x + e.x;
    box.vMax.z = c.z + e.z;
    box.fAngle = e.w;
    Vector2D centre;
    centre.x = (box.vMin.x + box.vMax.x) * 0.5f;
    centre.z = (box.vMin.z + box.vMax.z) * 0.5f;
    Vector2D p;
    p.x = pos.x;
    p.z = pos.z;
    p = p.Rotate(centre, box.fAngle);
    bool in = true;
    if (p.x < box.vMin.x || p.x > box.vMax.x || p.z < box.vMin.z || p.z > box.vMax.z) {
        p.x = p.x < box.vMin.x ? box.vMin.x : (p.x > box.vMax.x ? box.vMax.x : p.x);
        p.z = p.z < box.vMin.z ? box.vMin.z : (p.z > box.vMax.z ? box.vMax.z : p.z);
        in = false;
    }
    // The second Rotate brings the clamped point back to world axes; a point that was inside
    // returns to its own x and z.
    p = p.Rotate(centre, box.fAngle);
    if (inside) *inside = in;
    return QVVector3(p.x, c.y, p.z);
}

// The sines reduce to (sin a, 0, -cos a), which is the box frame's +z axis as Rotate maps it into
// the world. Yaw 0 therefore faces (0, 0, -1), and a quarter turn faces (1, 0, 0).
QVVector3 NNode::GetFacing() const {
    if (pData->regionType != NRRT_NodeRegionReflect_Box) return QVVector3(0, 0, 1);
    const float a = pData->vExtents.w;
    return QVVector3(sinf(kHalfPi + (a - kHalfPi)), 0.0f, sinf(a - kHalfPi));
}

// ---- NodeGraph --------------------------------------------------------------

bool NodeGraph::Check(const NodeGraphData* g, char* why, int whySize) {
    if (!g) return false;
    const char* name = g->pName ? g->pName : "(unnamed)";
    char msg[160];
    // An empty message means no problem so far. The loops stop once it is filled, so only the
    // first problem is reported.
    msg[0] = 0;
    for (int i = 0; i < g->nodeCount && !msg[0]; i++) {
        const NodeData& n = g->pNodes[i];
        for (int k = 0; k < n.linkCount && !msg[0]; k++)
            if (n.pLinks[k] < 0 || n.pLinks[k] >= g->linkCount)
                snprintf(msg, sizeof msg, "node %d: link %d is not a link of the graph (it has %d)", i, n.pLinks[k],
                         g->linkCount);
        if (!msg[0] && n.pDynamicProp < 0)
            snprintf(msg, sizeof msg, "node %d: pDynamicProp %d is not an entity id", i, n.pDynamicProp);
    }
    for (int i = 0; i < g->linkCount && !msg[0]; i++) {
        const NodeLinkData& l = g->pLinks[i];
        for (int end : {l.sourceNodeIndex, l.targetNodeIndex})
            if (!msg[0] && (end < 0 || end >= g->nodeCount))
                snprintf(msg, sizeof msg, "link %d: node %d is not a node of the graph (it has %d)", i, end,
                         g->nodeCount);
    }
    if (!msg[0]) return true;
    if (why && whySize > 0)
        snprintf(why, (size_t)whySize, "NodeGraph \"%s\": %s", name, msg);
    else
        OSReport("NodeGraph \"%s\": %s\n", name, msg);
    return false;
}

NodeGraph::NodeGraph(NodeGraphData* data) : pData(data) {
    iDynamicNodeCount = 0;
    for (int i = 0; i < pData->nodeCount; i++) {
        NodeData& n = pData->pNodes[i];
        n.index = i;
        n.pNode = QV_NEW NNode(&n, this);
        if (n.regionType == NRRT_NodeRegionReflect_Box) {
            // A box's radius becomes half the diagonal of its footprint, replacing the value in
            // the record: half extents 3 and 4 give 5.
            n.vSphere.w = sqrtf(n.vExtents.x * n.vExtents.x + n.vExtents.z * n.vExtents.z);
        } else if (n.vSphere.w < kMinNodeRadius) {
            n.vSphere.w = kMinNodeRadius;
        }
        if (n.pDynamicProp != 0) iDynamicNodeCount++;
    }
    pDynamicNodes = nullptr;
    if (iDynamicNodeCount > 0) {
        pDynamicNodes = (NodeAttachment*)QV_ALLOC(sizeof(NodeAttachment) * iDynamicNodeCount);
        int k = 0;
        for (int i = 0; i < pData->nodeCount; i++) {
            NodeData& n = pData->pNodes[i];
            if (n.pDynamicProp == 0) continue;
            // The allocation is raw memory, so each entry is constructed in place. Update relies
            // on the null pAttachEntity this sets to know that a node still needs its carrier.
            new (&pDynamicNodes[k++]) NodeAttachment;
            pDynamicNodes[k - 1].pNode = n.pNode;
            n.flags |= NF_Dynamic;
        }
    }
    for (int i = 0; i < pData->linkCount; i++) {
        NodeLinkData& l = pData->pLinks[i];
        l.index = i;
        l.pNodeLink = QV_NEW NodeLink;
        l.pNodeLink->pData = &l;
        l.pNodeLink->pOwner = this;
        l.fLength = Distance(Centre(&pData->pNodes[l.targetNodeIndex]), Centre(&pData->pNodes[l.sourceNodeIndex]));
    }
    startNode = endNode = -1;
    pAStarTest = nullptr;
    pppDebugPath = nullptr;
    iDebugPathLength = 0;
    pRunMaterial = QVMaterial_Create("AI_Run");
    pWalkMaterial = QVMaterial_Create("AI_Walk");
    pJumpMaterial = QVMaterial_Create("AI_Jump");
    pSwingMaterial = QVMaterial_Create("AI_Swing");
    pHoverMaterial = QVMaterial_Create("AI_Hover");
    pVaultMaterial = QVMaterial_Create("AI_Vault");
}

NodeGraph::~NodeGraph() {
    for (QVMaterial** m : {&pRunMaterial, &pWalkMaterial, &pJumpMaterial, &pSwingMaterial, &pHoverMaterial,
                           &pVaultMaterial})
        if (*m) QVMaterial_Destroy(m);
    if (pDynamicNodes) QVH_FREE(pDynamicNodes, __FILE__, __LINE__);
    pDynamicNodes = nullptr;
    iDynamicNodeCount = 0;
    // The record outlives the graph, so its runtime pointers are cleared as the objects go. The
    // arrays are reached through pData, which must stay set until both loops are done.
    for (int i = 0; i < pData->nodeCount; i++) {
        delete pData->pNodes[i].pNode;
        pData->pNodes[i].pNode = nullptr;
    }
    for (int i = 0; i < pData->linkCount; i++) {
        delete pData->pLinks[i].pNodeLink;
        pData->pLinks[i].pNodeLink = nullptr;
    }
    pData = nullptr;
}

NNode* NodeGraph::FindNode(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < pData->nodeCount; i++)
        if (pData->pNodes[i].pName && QVString_CaseCompare(pData->pNodes[i].pName, name) == 0)
            return pData->pNodes[i].pNode;
    return nullptr;
}

NNode* NodeGraph::FindClosestNode(const QVVector3& pos, bool flat) const {
    float best = FLT_MAX;
    NNode* bestNode = nullptr;
    bool bestInside = false;
    for (int i = 0; i < pData->nodeCount; i++) {
        NNode* n = pData->pNodes[i].pNode;
        bool inside = false;
        const QVVector3 p = n->GetClosestPoint(pos, flat, kMinNodeRadius, &inside);
        const float dx = p.x - pos.x, dy = p.y - pos.y, dz = p.z - pos.z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // A node that contains the position beats one that does not, even if its point is farther
        // away. Between containing nodes the distance still decides, and it includes height: with
        // `flat` and a position at height 0, a node centred at height 5 scores 25 and wins over
        // one at height 100, which scores 10000. Ties keep the earlier node.
        if (bestInside && !inside) continue;
        if ((inside && !bestInside) || d2 < best) {
            best = d2;
            bestNode = n;
            bestInside = inside;
        }
    }
    return bestNode;
}

NodeLinkData* NodeGraph::GetLinkData(NNode* from, NNode* to) const {
    if (!from || !to) return nullptr;
    // Only indices are compared, so both nodes must belong to this graph.
    return LinkTo(pData, from->pData, to->pData->index);
}

void NodeGraph::Update() {
    for (int i = 0; i < iDynamicNodeCount; i++) {
        NodeAttachment& a = pDynamicNodes[i];
        NodeData* n = a.pNode->pData;
        // Attachment is tried again on each update until the carrier resolves and is enabled;
        // until then the node keeps its current centre.
        if (!a.pAttachEntity) {
            QVProp* e = QVSceneManager::PropResolver_Resolve(n->pDynamicProp);
            const bool enabled = e && (gQV ? gQV->IsEnabled(e, QVResource::sWorkingChunkID) : e->IsEnabled());
            if (!enabled) continue;
            a.pAttachEntity = e;
            a.iRefIndex = e->pModel ? QVModel_GetRefPointIndex(e->pModel, "r_Attach") : -1;
            if (a.iRefIndex < 0) a.iRefIndex = -1;
            QVVector3 from = e->GetPos();
            if (a.iRefIndex >= 0) QVModel_CalculateRefPointWorldPosition(e->pModel, a.iRefIndex, &from);
            const QVVector3 c = Centre(n);
            a.vOffset = QVVector3(c.x - from.x, c.y - from.y, c.z - from.z);
        }
        QVVector3 p = a.pAttachEntity->GetPos();
        // A carrier with the reference point pulls the node onto that point, and vOffset is not
        // used. Otherwise the offset is added without turning it: a node at (12, 0, 5) attached to
        // a carrier at (10, 0, 0) keeps (2, 0, 5), and follows to (22, 0, 5) when the carrier
        // reaches (20, 0, 0).
        if (a.iRefIndex >= 0) {
            QVModel_CalculateRefPointWorldPosition(a.pAttachEntity->pModel, a.iRefIndex, &p);
        } else {
            p = QVVector3(p.x + a.vOffset.x, p.y + a.vOffset.y, p.z + a.vOffset.z);
        }
        // Link lengths are not measured again here; they keep the values from the build.
        n->vSphere.x = p.x;
        n->vSphere.y = p.y;
        n->vSphere.z = p.z;
    }
}

void NodeGraph::RemoveEntity(QVProp* entity) {
    for (int i = 0; i < iDynamicNodeCount; i++)
        if (pDynamicNodes[i].pAttachEntity == entity) {
            // Update follows this pointer without resolving the id again. Once it is null, the
            // next update looks the carrier up afresh and measures a new offset from the node's
            // current centre.
            pDynamicNodes[i].pAttachEntity = nullptr;
            return;
        }
}
