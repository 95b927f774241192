#pragma once
// The locomotion layer between the AI's actions and the actor: it walks
// straight at a target or follows a node path and writes the brain's
// movement outputs. Not built yet: only what the brain calls of it.
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/math/QVVector3.h"

class AIBrain;

class AIMoveObject : public QVHeapObject {
public:
    AIBrain* m_pOwner = nullptr;
    bool m_bSprint = false, m_bDiveRolling = false;
    float m_fArrivalSlowDownDistance = 500.0f;

    AIMoveObject(AIBrain* owner, bool b2DTests) : m_pOwner(owner) { (void)b2DTests; }
    virtual ~AIMoveObject() {}
    virtual void DebugDraw() const {}
    void Reset() {
        PLACEHOLDER();
        m_bSprint = m_bDiveRolling = false;
    }
    // Where the navigation object steers to.
    QVVector3 GetMovePos() const {
        PLACEHOLDER();
        return QVVector3::zero;
    }
    // The navigation object holds a path of at least one node.
    bool HasPath() const {
        PLACEHOLDER();
        return false;
    }
};
