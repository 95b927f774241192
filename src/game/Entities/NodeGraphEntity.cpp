/*
 * Ties AI data placed in a level to the managers that serve it. Once loading is done, each entity
 * wraps its record in a runtime object that it owns and lists that object with its manager. Deinit
 * takes the object off the list before deleting it, so the manager is not left with a dangling
 * pointer.
 */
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

bool ActionPointEntity::CreateReflect() {
    pReflect = QV_NEW ActionPointReflect;
    return pReflect != nullptr;
}

// A pName line goes to the prop, the entity's own fields and the record in turn, and the record's
// answer is the one returned.
int ActionPointEntity::LoadLine(QVIniLine* line) {
    if (!line || !line->IsField("pName")) return GameEntity::LoadLine(line);
    QVProp::LoadLine(line);
    ReflectAll(line, RM_LoadLine);
    return pReflect ? pReflect->LoadLine(line) : 1;
}

void ActionPointEntity::LoadDone() {
    GameEntity::LoadDone();
    if (!pReflect) return;
    pAP = QV_NEW ActionPoint(static_cast<ActionPointReflect*>(pReflect));
    if (ActionPointManager* points = ActionPointManager::Get()) points->Add(pAP);
}

void ActionPointEntity::Deinit() {
    // Remove and the ActionPoint destructor both read the record, so they run before the base
    // class is torn down.
    if (pAP) {
        if (ActionPointManager* points = ActionPointManager::Get()) points->Remove(pAP);
        delete pAP;
        pAP = nullptr;
    }
    GameEntity::Deinit();
}
