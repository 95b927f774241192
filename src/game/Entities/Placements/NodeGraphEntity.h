#pragma once
// The level-placed AI entities: a node graph entity builds its graph from the
// "data" block of its record when it loads and lists it in the node graph
// manager until it goes; an action point entity does the same with its
// action point, and a cover point entity with its cover point.
#include "game/AI/NodeGraphManager.h"
#include "game/Entities/Placements/ActionPointManager.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Core/GameEntity.h"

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

class ActionPointEntity : public GameEntity {
public:
    ActionPoint* pAP = nullptr;  // owned

    bool CreateReflect() override;
    // The "pName" line is the prop's and the record's both.
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
};

class CoverPointEntity : public GameEntity {
public:
    CoverPoint* pCP = nullptr;  // owned; null when the record was refused

    bool CreateReflect() override;
    // The "pName" line is the prop's and the record's both.
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Deinit() override;
};
