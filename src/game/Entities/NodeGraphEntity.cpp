#include "game/Entities/NodeGraphEntity.h"

REFLECT_RECORD_REFLECTALL_BASE(NodeGraphEntityReflect, NODEGRAPHENTITYREFLECT_FIELDS, GameEntityReflect)

bool NodeGraphEntity::CreateReflect() {
    pReflect = QV_NEW NodeGraphEntityReflect;
    return pReflect != nullptr;
}

void NodeGraphEntity::Init() {
    GameEntity::Init();
    pGraph = nullptr;
}

void NodeGraphEntity::LoadDone() {
    GameEntity::LoadDone();
    if (!pReflect) return;
    NodeGraphData* data = &static_cast<NodeGraphEntityReflect*>(pReflect)->data;
    if (!NodeGraph::Check(data)) return;
    pGraph = QV_NEW NodeGraph(data);
    if (NodeGraphManager* graphs = NodeGraphManager::Get()) graphs->Add(pGraph);
}

void NodeGraphEntity::Deinit() {
    if (pGraph) {
        if (NodeGraphManager* graphs = NodeGraphManager::Get()) graphs->Remove(pGraph);
        delete pGraph;
        pGraph = nullptr;
    }
    GameEntity::Deinit();
}
