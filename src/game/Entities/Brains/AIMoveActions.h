#pragma once
// The movement actions: to a place, an entity or a node, following an
// entity, to an action point, into the camera's view, onto and off a mount.
// Not built yet: only what the brain calls of them.
#include "game/Entities/Brains/AIAction.h"
#include "qv/core/Debug.h"

class ActionPoint;
class NNode;

class AIAction_Move : public AIAction {
public:
    AIMoveObject* m_pMove;
    AIAction_Move(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_Move, brain), m_pMove(move) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetTargetEntity(GameEntity* e) {
        PLACEHOLDER();
        (void)e;
    }
    void SetTargetPos(const QVVector3& p, float tolerance, bool lock) {
        PLACEHOLDER();
        (void)p, (void)tolerance, (void)lock;
    }
    void SetTargetNode(NNode* n) {
        PLACEHOLDER();
        (void)n;
    }
};

class AIAction_Follow : public AIAction {
public:
    AIAction_Follow(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Follow, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
};

class AIAction_MoveToActionPoint : public AIAction {
public:
    AIMoveObject* m_pMove;
    AIAction_MoveToActionPoint(AIBrain* brain, AIMoveObject* move)
        : AIAction(AIACTION_MoveToActionPoint, brain), m_pMove(move) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(ActionPoint* ap, bool useGoal) {
        PLACEHOLDER();
        (void)ap, (void)useGoal;
    }
    // Goal scripts are not looked at while the actor walks to its point.
    bool IsInterruptable() const override { return false; }
};

class AIAction_MoveOnCamera : public AIAction {
public:
    AIMoveObject* m_pMove;
    AIAction_MoveOnCamera(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_MoveOnCamera, brain), m_pMove(move) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetParameters(ActionPoint* ap, float time) {
        PLACEHOLDER();
        (void)ap, (void)time;
    }
};

class AIAction_Mount : public AIAction {
public:
    GameEntity* m_pTarget = nullptr;
    AIMoveObject* m_pMove;
    AIAction_Mount(AIBrain* brain, AIMoveObject* move) : AIAction(AIACTION_Mount, brain), m_pMove(move) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
    void SetTarget(GameEntity* mount) { m_pTarget = mount; }
};

class AIAction_Dismount : public AIAction {
public:
    AIAction_Dismount(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Dismount, brain) {}
    Status Process() override {
        PLACEHOLDER();
        return Failed;
    }
};
