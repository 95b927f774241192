/*
 * Turns the records of level-placed entities into live AI objects and ties their lifetime to the
 * entity. CreateReflect allocates the record, LoadLine fills it, and LoadDone builds the object
 * from it and lists it with its manager. Deinit undoes this in reverse: off the manager's list,
 * deleted, and only then the base class's own Deinit. A manager may be absent; the entity still
 * owns and deletes its object.
 */
#include "game/Entities/Placements/NodeGraphEntity.h"

REFLECT_RECORD_REFLECTALL_BASE(NodeGraphEntityReflect, NODEGRAPHENTITYREFLECT_FIELDS, GameEntityReflect)

bool NodeGraphEntity::CreateReflect() {
    // LoadDone casts pReflect back to this type, so both places must name the same record class.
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
    // A refused record leaves pGraph null, and Deinit then has nothing to remove.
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

namespace {

// The "pName" line of a point entity goes to the prop, the entity's own
// fields and the record; the rest to the entity.
int LoadPointLine(GameEntity* e, QVIniLine* line) {
    // The call names GameEntity explicitly: a plain virtual call would come straight back to the
    // LoadLine override that called this function and never end.
    if (!line || !line->IsField("pName")) return e->GameEntity::LoadLine(line);
    e->QVProp::LoadLine(line);
    e->ReflectAll(line, RM_LoadLine);
    return e->pReflect ? e->pReflect->LoadLine(line) : 1;
}

}  // namespace

int ActionPointEntity::LoadLine(QVIniLine* line) { return LoadPointLine(this, line); }

void ActionPointEntity::LoadDone() {
    GameEntity::LoadDone();
    if (!pReflect) return;
    pAP = QV_NEW ActionPoint(static_cast<ActionPointReflect*>(pReflect));
    if (ActionPointManager* points = ActionPointManager::Get()) points->Add(pAP);
}

void ActionPointEntity::Deinit() {
    if (pAP) {
        if (ActionPointManager* points = ActionPointManager::Get()) points->Remove(pAP);
        delete pAP;
        pAP = nullptr;
    }
    GameEntity::Deinit();
}

bool CoverPointEntity::CreateReflect() {
    pReflect = QV_NEW CoverPointReflect;
    return pReflect != nullptr;
}

int CoverPointEntity::LoadLine(QVIniLine* line) { return LoadPointLine(this, line); }

void CoverPointEntity::LoadDone() {
    GameEntity::LoadDone();
    CoverPointReflect* r = static_cast<CoverPointReflect*>(pReflect);
    // No buffer is passed to Check, so the reason for a refusal goes to the debug output.
    if (!r || !CoverPoint::Check(r)) return;
    pCP = QV_NEW CoverPoint(r);
    if (CoverPointManager* points = CoverPointManager::Get()) points->Add(pCP);
}

void CoverPointEntity::Deinit() {
    if (pCP) {
        // The manager must drop the point before it is deleted, or it would keep listing freed
        // memory.
        if (CoverPointManager* points = CoverPointManager::Get()) points->Remove(pCP);
        delete pCP;
        pCP = nullptr;
    }
    GameEntity::Deinit();
}
