/*
 * Finds one node graph in an ini file, builds it with the game's own classes and prints it as
 * text, with a path search between two nodes on request. Each section with a "data" line is loaded
 * into a NodeGraphData, because the wanted name may be the graph's own and is known only after
 * loading. The match is checked before a NodeGraph is built on it, since the printing code follows
 * the record's indices without testing them. The data has to outlive the graph that points to it.
 */
#include "NodeGraphTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/AI/NodeGraph.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

// %g keeps six significant digits and drops trailing zeros, so 2.5 prints as "2.5" and 1234567 as
// "1.23457e+06".
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}

// Joins the names of the matching table entries with '|'; an entry with a null name ends the
// table. Bits without an entry do not show, so "0" means that no named flag is set.
std::string FlagText(unsigned int f) {
    std::string s;
    for (const EnumReflect* e = NodeFlagsTable; e->pName; e++)
        if (f & e->value) {
            if (!s.empty()) s += '|';
            s += e->pName;
        }
    return s.empty() ? "0" : s;
}

// Node 3 with the name "gate" prints as "3 gate", and without a name as "3".
std::string NodeName(const NodeData& n) {
    return std::to_string(n.index) + (n.pName ? std::string(" ") + n.pName : std::string());
}

// The section's "data" line (its field or its first value), or null.
QVIniLine* DataLine(QVIni* ini, QVIniLine* section) {
    // The next section's header ends the search, so a section cannot pick up the data line of a
    // later one.
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (Reflect_LineIsFieldOrValue(l, "data", nullptr)) return l;
    return nullptr;
}

// Init comes before the first line and LoadDone after the last. The caller owns the result and
// releases it with Free.
NodeGraphData* Read(QVIniLine* block) {
    NodeGraphData* d = QV_NEW NodeGraphData;
    d->Init();
    for (QVIniLine* sub = Reflect_FirstSubLine(block); sub; sub = Reflect_NextSubLine(sub)) d->LoadLine(sub);
    d->LoadDone();
    return d;
}

void Free(NodeGraphData* d) {
    d->Deinit();
    delete d;
}

// A node by name (either case) or index.
int NodeIndex(const NodeGraphData* d, const char* key) {
    // Names are tried before numbers, so a node named "7" wins over the node at index 7. Of equal
    // names the lowest index is taken.
    for (int i = 0; i < d->nodeCount; i++)
        if (d->pNodes[i].pName && QVString_CaseCompare(d->pNodes[i].pName, key) == 0) return i;
    char* end = nullptr;
    const long i = strtol(key, &end, 10);
    // The whole key must be a number: an empty key and "7a" both give -1. The range is tested on
    // the long, before the cast to int could cut it.
    return *key && end && !*end && i >= 0 && i < d->nodeCount ? (int)i : -1;
}

// Both indices must be valid, which NodeGraphTool_Dump makes sure of.
void DumpPath(NodeGraph* g, int from, int to, std::string* out) {
    NodeGraphData* d = g->pData;
    *out += "path " + NodeName(d->pNodes[from]) + " -> " + NodeName(d->pNodes[to]) + ":";
    AStar_Init();
    AStar* a = AStar_Create(nullptr);
    AStar_Start(a, d->pNodes[from].pNode, d->pNodes[to].pNode, 0xFFFFFFFFu);
    // Steps start at 1 because the call that ends the loop counts too: three unfinished calls and
    // a final one print 4.
    int examined = 0, steps = 1;
    while (!AStar_SearchStep(a, examined)) steps++;
    int count = 0;
    AStarNode** path = AStar_GetSolution(a, count);
    if (!path) {
        *out += " none (" + std::to_string(steps) + " steps)\n";
    } else {
        float cost = 0.0f;
        for (int i = 0; i < count; i++) {
            NNode* n = static_cast<NNode*>(path[i]);
            if (i > 0) {
                NNode* prev = static_cast<NNode*>(path[i - 1]);
                // The cost is added up again from each pair of neighbours on the path, so a path
                // of a single node costs 0.
                cost += prev->GetCost(n);
                NodeLinkData* l = g->GetLinkData(prev, n);
                *out += " -(" + (l ? FlagText(l->flags) : std::string("?")) + ")->";
            }
            out->append(" ").append(NodeName(*n->pData));
        }
        *out += "\n    nodes " + std::to_string(count) + ", cost " + Num(cost) + ", " + std::to_string(steps) +
                " steps\n";
    }
    AStar_Destroy(&a);
    AStar_Deinit();
}

void DumpGraph(NodeGraph* g, std::string* out) {
    NodeGraphData* d = g->pData;
    *out += "graph " + std::string(d->pName ? d->pName : "(unnamed)") + ": " + std::to_string(d->nodeCount) +
            " nodes, " + std::to_string(d->linkCount) + " links\n";
    for (int i = 0; i < d->nodeCount; i++) {
        const NodeData& n = d->pNodes[i];
        // Any region type other than box is printed as a sphere.
        const bool box = n.regionType == NRRT_NodeRegionReflect_Box;
        *out += "node " + NodeName(n) + ": " + (box ? "box" : "sphere") + " at " + Num(n.vSphere.x) + " " +
                Num(n.vSphere.y) + " " + Num(n.vSphere.z) + " radius " + Num(n.vSphere.w);
        if (box)
            *out += " extents " + Num(n.vExtents.x) + " " + Num(n.vExtents.y) + " " + Num(n.vExtents.z) + " yaw " +
                    Num(n.vExtents.w);
        *out += " flags " + FlagText(n.flags);
        if (n.pDynamicProp) *out += " carried by " + std::to_string(n.pDynamicProp);
        *out += " links";
        for (int k = 0; k < n.linkCount; k++) out->append(" ").append(std::to_string(n.pLinks[k]));
        *out += "\n";
    }
    for (int i = 0; i < d->linkCount; i++) {
        // The end nodes index pNodes directly, which relies on the earlier NodeGraph::Check.
        const NodeLinkData& l = d->pLinks[i];
        *out += "link " + std::to_string(i) + ": " + NodeName(d->pNodes[l.sourceNodeIndex]) + " - " +
                NodeName(d->pNodes[l.targetNodeIndex]) + " flags " + FlagText(l.flags) + " length " +
                Num(l.fLength) + "\n";
    }
}

}  // namespace

bool NodeGraphTool_Dump(QVIni* ini, const char* section, const char* from, const char* to, std::string* out,
                        std::string* error) {
    // A null ini skips the loop and ends in the "no section" error.
    for (QVIniLine* s = ini ? ini->GetFirstLine() : nullptr; s; s = ini->GetNextLine(s)) {
        if (!s->GetSectionName()) continue;
        QVIniLine* block = DataLine(ini, s);
        if (!block) continue;
        NodeGraphData* d = Read(block);
        const bool named = QVString_CaseCompare(s->GetSectionName(), section) == 0 ||
                           (d->pName && QVString_CaseCompare(d->pName, section) == 0);
        if (!named) {
            Free(d);
            continue;
        }
        char why[200];
        // Only the matching record is checked, so a damaged graph in another section does not stop
        // the dump.
        if (!NodeGraph::Check(d, why, sizeof why)) {
            *error = std::string("section [") + s->GetSectionName() + "]: " + why;
            Free(d);
            return false;
        }
        // -1 stands for both "not given" and "not found"; the next test tells them apart. Names
        // are resolved before anything is printed, so an unknown node leaves *out untouched.
        const int a = from ? NodeIndex(d, from) : -1, b = to ? NodeIndex(d, to) : -1;
        if ((from && a < 0) || (to && b < 0)) {
            *error = std::string("section [") + s->GetSectionName() + "]: no node \"" + (from && a < 0 ? from : to) +
                     "\" in the graph";
            Free(d);
            return false;
        }
        NodeGraph* g = QV_NEW NodeGraph(d);
        DumpGraph(g, out);
        if (from && to) DumpPath(g, a, b, out);
        // The graph goes first because it still refers to d, which is released separately.
        delete g;
        Free(d);
        return true;
    }
    *error = std::string("no section or graph \"") + section + "\" with a \"data\" block";
    return false;
}

namespace {

int NodeGraphToolMain(int argc, char** argv) {
    // Four operands are expected with FROM and TO and two otherwise, so both pointers are set or
    // both are null.
    if (!Tool_IsDumpCall(argc, argv, argc == 5 ? 4 : 2, "nodegraph dump FILE SECTION [FROM TO]")) return 2;
    const char* from = argc == 5 ? argv[3] : nullptr;
    const char* to = argc == 5 ? argv[4] : nullptr;
    return Tool_RunIniDump(argv[1], "nodegraph", false, [&](QVIni* ini, std::string* out, std::string* error) {
        return NodeGraphTool_Dump(ini, argv[2], from, to, out, error);
    });
}

}  // namespace

QVToolCommand sNodeGraphCommand(
    "nodegraph", "dump FILE SECTION [FROM TO]", NodeGraphToolMain,
    "  FILE: a compiled chunk file (.lv3 compiled as ini). SECTION: the name of a section with a \"data\"\n"
    "        block (a node graph entity), or the graph's \"pName\" in such a block; the first match is read\n"
    "        as the game reads it (\"NodeData\"/\"pNodes\" and \"NodeLinkData\"/\"pLinks\" blocks, any number).\n"
    "  FROM, TO: two nodes, by name (either case) or index.\n"
    "  Prints the graph as built: each node (region, centre, radius, box extents and yaw, flags, carrier\n"
    "  id, link indices) and each link (its end nodes, flags and computed length); with FROM and TO the\n"
    "  path the search finds between them over links of every kind: the nodes with the flags of each link,\n"
    "  the node count, its cost (1e8 more for each step out of a closed node) and the search steps taken.\n"
    "  A record whose node or link indices leave its arrays, or whose carrier id is negative, is refused\n"
    "  with the reason.\n");
