#pragma once
// The third boss's fight: sword combat alternating with super jumps between
// fixed props of the arena (the centre, a cave, spots near the player),
// summons through an emote and, in the last stage, force throws of a fixed
// prop at the player; with its two small actions of its own.
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIForceActions.h"
#include "game/Entities/Brains/AISimpleActions.h"
#include "game/Entities/Brains/AIVardanCombat.h"

class Nyxa;
class Property;

// Turns the boss to its target and waits until the target comes near.
class Nyxa_ProximityCheck : public AIAction {
public:
    Nyxa* m_pNyxa = nullptr;
    float m_fDistance = 0.0f;
    Nyxa_ProximityCheck(AIBrain* brain, AIMoveObject* = nullptr);
    ~Nyxa_ProximityCheck() override {}
    Status Process() override;
    void SetParameters(float distance) { m_fDistance = distance; }
};

// Turns the boss to a spot and jumps there.
class Nyxa_SuperJump : public AIAction {
public:
    QVVector3 m_targetPos;
    Nyxa* m_pNyxa = nullptr;
    bool m_bDone = false;
    int m_stage = 0;
    Nyxa_SuperJump(AIBrain* brain, AIMoveObject* = nullptr);
    ~Nyxa_SuperJump() override {}
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override { m_status = Finished; }
};

class NyxaFight : public AIAction {
public:
    enum Stage { Stage_1 = 0, Stage_2 = 1, Stage_3 = 2 };
    enum JumpLocation { JL_Initial = 0, JL_Auto = 1, JL_Centre = 2, JL_Final = 3 };

    AIAction* m_pActiveAction = nullptr;
    AIAction_VardanCombat m_combat;
    AIAction_ForceBlast m_blast;
    Nyxa_SuperJump m_jump;
    AIAction_ForceThrow m_throw;
    AIAction_Wait m_wait;
    AIAction_Emote m_emote;
    Nyxa_ProximityCheck m_check;
    QVVector3 m_startPos;
    int m_stage = Stage_1;
    int m_numThrown = 0;
    float m_pauseTime = 0.0f;
    bool m_bPause = false;
    Property* pTaunt[3] = {};  // "SmallTaunt", "LargeTaunt", "Both"
    Nyxa* m_pNyxa = nullptr;
    int m_numHits = 0;
    JumpLocation m_jumpLocation = JL_Auto;

    NyxaFight(AIBrain* brain, AIMoveObject* move);
    ~NyxaFight() override {}
    void SetStage(int stage);
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DoCustomAttack();

    void ActivateCombat();
    void ActivateForceBlast();
    void ActivateSuperJump(JumpLocation loc);
    void ActivateForceThrow();
    void ActivateSummon();
    void ActivateWait();
    void ActivateProximityCheck(float distance);

private:
    void Bind();
    void Start(AIAction* child);
    void EndChild();
    void Stage1Transitions();
    void Stage3Transitions();
    // The pause: idles within `radius` of the landing point, else walks back.
    void PauseStep(float radius, bool horizontal);
    void Banter(Property* p);
    void TargetClosestEnemy();
};
