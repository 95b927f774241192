/*
 * Lists node graphs in a hash table under their record names and passes updates and entity
 * removals on to each of them. Init has to run before Add, which ignores graphs while the table
 * has no buckets. Lookups by index or node name walk the table, so their order follows the buckets
 * and not the order of adding.
 */
#include "game/AI/NodeGraphManager.h"

namespace {
const int kNodeGraphBuckets = 10;
}

void NodeGraphManager::Init() {
    pNodeGraphHash.Deinit();
    pNodeGraphHash.Init("NodeGraphs", kNodeGraphBuckets);
    pDefault = nullptr;
}

void NodeGraphManager::Deinit() {
    pNodeGraphHash.Deinit();
    pDefault = nullptr;
}

void NodeGraphManager::Add(NodeGraph* graph) {
    if (!graph || !graph->pData || !graph->pData->pName || !pNodeGraphHash.m_ppBuckets) return;
    pNodeGraphHash.Insert(graph->pData->pName, graph);
    if (!pDefault) pDefault = graph;
}

// The name is read through pData, which the graph's destructor clears, so a graph has to be
// removed before it is destroyed.
void NodeGraphManager::Remove(NodeGraph* graph) {
    if (!graph || !graph->pData || !graph->pData->pName) return;
    // By the graph's own key text: a graph of the same name stays listed.
    if (pNodeGraphHash.RemoveKey(graph->pData->pName) != graph) return;
    // The graph is already out of the table, so it cannot be chosen again.
    if (pDefault == graph) pDefault = GetGraph(0);
}

NodeGraph* NodeGraphManager::Find(const char* name) const { return pNodeGraphHash.Find(name); }

NNode* NodeGraphManager::FindNode(const char* name) const {
    for (KeyHashTableIterator<NodeGraph> it(&pNodeGraphHash); it.Value(); it.Next())
        if (NNode* n = it.Value()->FindNode(name)) return n;
    return nullptr;
}

NodeGraph* NodeGraphManager::GetGraph(int i) {
    if (i < 0) return nullptr;
    for (KeyHashTableIterator<NodeGraph> it(&pNodeGraphHash); it.Value(); it.Next())
        if (i-- == 0) return it.Value();
    return nullptr;
}

void NodeGraphManager::Update() {
    for (KeyHashTableIterator<NodeGraph> it(&pNodeGraphHash); it.Value(); it.Next()) it.Value()->Update();
}

void NodeGraphManager::RemoveEntity(QVProp* entity) {
    for (KeyHashTableIterator<NodeGraph> it(&pNodeGraphHash); it.Value(); it.Next()) it.Value()->RemoveEntity(entity);
}
