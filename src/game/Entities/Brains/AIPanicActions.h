#pragma once
// Two short reactions to danger: the panic runs about at random in the flee
// state, turning away from walls and edges, until its time runs out or its
// cause turns harmless; the fall-back retreats in its own state while the
// actor keeps facing and shooting at its target.
#include "game/Entities/Brains/AIAction.h"
#include "game/Tools/GameEntityHandle.h"

class AIAction_Panic : public AIAction {
public:
    float m_fChangeDirectionTime = 0.0f;  // seconds to the next random turn
    float m_fHitWallCareTime = 0.0f;      // seconds during which walls and edges are ignored
    QVVector3 m_vRandomDirection;         // horizontal unit vector
    GameEntityHandle m_hPanicCause;
    float m_fPanicTime = 0.0f;  // seconds left

    AIAction_Panic(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_Panic, brain) {}
    ~AIAction_Panic() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override {}
    // The cause may be null: the panic then runs its full time.
    void SetParameters(float time, GameEntity* cause);

private:
    float DrawChangeDirectionTime() const;
};

class AIAction_FallBack : public AIAction {
public:
    float m_fFallBackTime = 4.0f;  // seconds left

    AIAction_FallBack(AIBrain* brain, AIMoveObject*) : AIAction(AIACTION_FallBack, brain) {}
    ~AIAction_FallBack() override {}
    bool Reset() override;
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DebugDraw() const override {}
    void SetParameters(float time) { m_fFallBackTime = time; }
};
