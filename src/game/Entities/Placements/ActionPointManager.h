#pragma once
// Action points: named places with a frame, set in a level by action point
// entities, that AI scripts send actors to. A point may carry goals; an actor
// arriving there takes the first one. The manager finds points by name.
#include "game/AI/AIData.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Tools/Singleton.h"
#include "qv/core/KeyHashTable.h"

class AIBrain;
class AIGoal;

// The instance record of an action point entity: its name, its frame (row 2
// its back axis, row 3 its position) and its goals, then the entity's keys.
#define ACTIONPOINTREFLECT_FIELDS(X)                               \
    X(NAME, pName, _, _, _)                                        \
    X(MATRIX, mWorld, (Matrix::identity), _, _, Matrix::identity) \
    X(RECORDS, pGoal, _, AIGoalData, goalCount)
REFLECT_RECORD_CLASS_BASE(ActionPointReflect, ACTIONPOINTREFLECT_FIELDS, GameEntityReflect)

class ActionPoint : public QVHeapObject {
public:
    ActionPointReflect* m_pReflect = nullptr;  // the entity's record; not owned

    // Compiles the first goal's scripts when the point has goals.
    explicit ActionPoint(ActionPointReflect* reflect);
    ~ActionPoint();
    QVVector3 GetPos() const;
    // The point's forward direction: its back axis negated.
    QVVector3 GetDirection() const;
    // A new goal from the point's first goal for the brain (the caller owns
    // it); null when the point has none.
    AIGoal* CreateNewGoal(AIBrain* brain) const;
};

class ActionPointManager : public Singleton<ActionPointManager> {
public:
    KeyHashTable<ActionPoint> m_pActionPointHash;

    ActionPointManager() { pInstance = this; }
    void Init();
    void Deinit();
    // A point without a name is not added; of two points of one name the
    // later is found first.
    void Add(ActionPoint* point);
    void Remove(ActionPoint* point);
    ActionPoint* Find(const char* name) const { return m_pActionPointHash.Find(name); }
    void Update();
};
