#pragma once
// The level-placed AI entities: a node graph entity builds its graph from the
// "data" block of its record when it loads and lists it in the node graph
// manager until it goes.
#include "game/AI/NodeGraphManager.h"
#include "game/Entities/GameEntity.h"

#define NODEGRAPHENTITYREFLECT_FIELDS(X) X(RECORD, data, _, NodeGraphData, _)
REFLECT_RECORD_CLASS_BASE(NodeGraphEntityReflect, NODEGRAPHENTITYREFLECT_FIELDS, GameEntityReflect)

class NodeGraphEntity : public GameEntity {
public:
    NodeGraph* pGraph = nullptr;  // owned; null when the record was refused

    bool CreateReflect() override;
    void Init() override;
    void LoadDone() override;
    void Deinit() override;
};
