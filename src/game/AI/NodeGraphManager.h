#pragma once
// The level's node graphs by name, the AI's navigation network. The graphs
// belong to the entities that build them; the manager only lists them.
#include "game/AI/NodeGraph.h"
#include "game/Tools/Singleton.h"
#include "qv/core/KeyHashTable.h"

class NodeGraphManager : public Singleton<NodeGraphManager> {
public:
    KeyHashTable<NodeGraph> pNodeGraphHash;
    NodeGraph* pDefault = nullptr;  // the first graph added after Init

    NodeGraphManager() { pInstance = this; }
    void Init();
    void Deinit();
    void Add(NodeGraph* graph);
    // Takes the graph out; when it was the default, the first graph left in
    // bucket order (or none) becomes the default.
    void Remove(NodeGraph* graph);
    NodeGraph* Find(const char* name) const;
    // The first node of that name in any graph, in bucket order.
    NNode* FindNode(const char* name) const;
    int GetCount() const { return pNodeGraphHash.m_itemCount; }
    // The i-th graph in bucket order; null past the end.
    NodeGraph* GetGraph(int i);
    NodeGraph* GetDefault() const { return pDefault; }
    void Update();
    void DebugDraw() const {}

    // Forgets every reference of the node graphs to the entity.
    void RemoveEntity(QVProp* entity);
};
