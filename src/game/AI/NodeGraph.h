#pragma once
// Navigation graphs: named nodes (spheres or yawed boxes in the world) joined
// by links whose flags say which kind of movement they need. A graph is built
// over its record, which it does not own; nodes may ride on moving entities.
#include "game/AI/AStar.h"
#include "game/Reflection/ReflectRecord.h"

class NNode;
class NodeLink;
class NodeGraph;
class QVProp;
struct QVMaterial;

// Node and link flags (the same bits for both).
enum NodeFlags : unsigned int {
    NF_OneWay = 0x1,
    NF_Sneak = 0x2,
    NF_Walk = 0x4,
    NF_Run = 0x8,
    NF_Sprint = 0x10,
    NF_Jump = 0x20,
    NF_Slide = 0x40,
    NF_Crawl = 0x80,
    NF_Climb = 0x100,
    NF_Swing = 0x200,
    NF_Dynamic = 0x400,
    NF_Hover = 0x800,
    NF_WallJump = 0x1000,
    NF_Enabled = 0x2000,
    NF_Vault = 0x4000,
};
// The shape of a node's region; every type but Box is a sphere.
enum NodeRegionReflectType : int {
    NRRT_NodeRegionReflect_Base = 0,
    NRRT_NodeRegionReflect_Sphere = 1,
    NRRT_NodeRegionReflect_Box = 2,
};
extern const EnumReflect NodeFlagsTable[];
extern const int NodeFlagsFlags;
extern const EnumReflect NodeRegionReflectTypeTable[];
extern const int NodeRegionReflectTypeFlags;

// The cost of a step out of a closed node (one without NF_Enabled).
const float kNodeClosedCost = 100000000.0f;

// One link: its end nodes by index; the length is the distance between their
// centres once the graph is built.
#define NODELINKDATA_FIELDS(X)                        \
    X(NAME, pName, _, _, _)                           \
    X(FLAGS, flags, 0, NodeFlags, _)                  \
    X(INT, sourceNodeIndex, -1, _, _)                 \
    X(INT, targetNodeIndex, -1, _, _)                 \
    X(FLOAT, fLength, 1.0f, _, _)
class NodeLinkData : public EntityReflect {
public:
    NODELINKDATA_FIELDS(REFLECT_FIELD)
    int index = 0;                  // position in the graph's link array (set by the build)
    NodeLink* pNodeLink = nullptr;  // set by the build

    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// One node: its region (vSphere: centre and radius; vExtents: a box's half
// extents and its yaw in w), its links by index, and the id of the entity
// that carries it (0 for none).
#define NODEDATA_FIELDS(X)                                                    \
    X(NAME, pName, _, _, _)                                                   \
    X(FLAGS, flags, 0, NodeFlags, _)                                          \
    X(INTLIST, pLinks, 0, _, linkCount)                                       \
    X(ENUM, regionType, NRRT_NodeRegionReflect_Sphere, NodeRegionReflectType, _) \
    X(VEC4, vSphere, (0, 0, 0, 0), _, _)                                      \
    X(VEC4, vExtents, (0, 0, 0, 0), _, _)                                     \
    X(FLOAT, fWeight, 0.0f, _, _)                                             \
    X(INT, pDynamicProp, 0, _, _)
class NodeData : public EntityReflect {
public:
    NODEDATA_FIELDS(REFLECT_FIELD)
    int index = 0;          // position in the graph's node array (set by the build)
    NNode* pNode = nullptr;  // set by the build

    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

// A whole graph: its name (its key in the manager), nodes and links.
#define NODEGRAPHDATA_FIELDS(X)               \
    X(NAME, pName, _, _, _)                   \
    X(RECORDS, pNodes, _, NodeData, nodeCount) \
    X(RECORDS, pLinks, _, NodeLinkData, linkCount)
REFLECT_RECORD_CLASS(NodeGraphData, NODEGRAPHDATA_FIELDS)

struct Vector2D {
    float x = 0.0f, z = 0.0f;
    // Maps the point into (and back out of) a box frame yawed by a about c.
    Vector2D Rotate(const Vector2D& c, float a) const;
};
// The horizontal box of a box node.
struct Box2D {
    Vector2D vMin, vMax;
    float fRadius = 0.0f, fAngle = 0.0f;
};

class NNode : public AStarNode, public QVHeapObject {
public:
    unsigned bDebugPath : 1;
    NodeData* pData = nullptr;
    NodeGraph* pOwner = nullptr;

    NNode(NodeData* data, NodeGraph* owner) : bDebugPath(0), pData(data), pOwner(owner) {}
    float GetDistance(const AStarNode* other) override;
    float GetCost(const AStarNode* other) override;
    int GetLinkCount() const override;
    AStarNode* GetLink(int i, unsigned int& flags) const override;

    QVVector3 GetCentre() const;
    // The point of the region nearest to pos (flat: height ignored; a sphere
    // is at least minRadius across); *inside tells whether pos lies in it.
    QVVector3 GetClosestPoint(const QVVector3& pos, bool flat, float minRadius, bool* inside) const;
    // A box node's forward direction from its yaw; (0, 0, 1) for others.
    QVVector3 GetFacing() const;
};

class NodeLink : public QVHeapObject {
public:
    NodeLinkData* pData = nullptr;
    NodeGraph* pOwner = nullptr;
};

// A dynamic node and the entity that carries it (null until attached).
struct NodeAttachment {
    NNode* pNode = nullptr;
    QVProp* pAttachEntity = nullptr;
    QVVector3 vOffset;  // node centre minus carrier position at attachment
    int iRefIndex = -1;  // the carrier model's "r_Attach", -1 for none
};

class NodeGraph : public QVHeapObject {
public:
    NodeGraphData* pData = nullptr;  // not owned
    // Node indices of the latest path request made on this graph.
    int startNode = -1;
    int endNode = -1;
    AStar* pAStarTest = nullptr;
    NNode*** pppDebugPath = nullptr;
    int iDebugPathLength = 0;
    QVMaterial* pRunMaterial = nullptr;
    QVMaterial* pWalkMaterial = nullptr;
    QVMaterial* pJumpMaterial = nullptr;
    QVMaterial* pSwingMaterial = nullptr;
    QVMaterial* pHoverMaterial = nullptr;
    QVMaterial* pVaultMaterial = nullptr;
    NodeAttachment* pDynamicNodes = nullptr;
    int iDynamicNodeCount = 0;

    // Build only over a record that Check accepts.
    explicit NodeGraph(NodeGraphData* data);
    ~NodeGraph();

    // Whether the record's node and link indices stay inside its arrays and
    // its carrier ids are entity ids; a bad record is reported naming the
    // graph (into `why` when given, else to the debug output).
    static bool Check(const NodeGraphData* data, char* why = nullptr, int whySize = 0);

    NNode* FindNode(const char* name);
    NNode* FindClosestNode(const QVVector3& pos, bool flat) const;
    NodeLinkData* GetLinkData(NNode* from, NNode* to) const;
    void Update();
    void RemoveEntity(QVProp* entity);
};
