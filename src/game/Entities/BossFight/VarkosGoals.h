#pragma once
// The sword boss's fight: one composite AI action that runs one child at a
// time (wait, taunt, sword combat, a walk to the arena centre, force push,
// force blast, lightning), reacts to the boss's hit count and to its being
// attacked, and runs the fight state: to the centre, a blast, lightning.
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIForceActions.h"
#include "game/Entities/Brains/AIMoveActions.h"
#include "game/Entities/Brains/AISimpleActions.h"
#include "game/Entities/Brains/AIVardanCombat.h"

class Property;
class Varkos;
class VarkosFightData;

// The prop whose position is the centre of a sword boss's arena.
constexpr int kBossArenaCentreId = 23;

class Varkos_Fight : public AIAction {
public:
    enum Stage { Stage_1 = 0, Stage_2 = 1, Stage_3 = 2 };
    enum FightState {
        FIGHTSTATE_None = 0,
        FIGHTSTATE_MoveToCentre = 1,
        FIGHTSTATE_ForcePush = 2,
        FIGHTSTATE_Lightning = 3,
    };

    AIAction* m_pActiveAction = nullptr;
    AIAction_Emote m_emote;
    AIAction_Wait m_wait;
    AIAction_UseForce m_push;
    AIAction_ForceBlast m_blast;
    AIAction_Move m_move;
    AIAction_VardanCombat m_combat;
    AIAction_ForceThrow m_throw;  // never started; only compared
    AIAction_MorrakLightning m_lighting;
    QVVector3 m_startPos;
    Varkos* m_pVarkos = nullptr;
    VarkosFightData* m_pData = nullptr;
    int m_lastTaunt = 0;
    int m_numHits = 0;
    float m_timer = 0.0f;
    bool m_bPlayed1 = false, m_bPlayed2 = false, m_bPlayed3 = false;
    int m_stage = Stage_1;
    Property* pTaunt[3] = {};       // "SmallTaunt", "LargeTaunt", "Well"
    Property* pExtraTaunt[2] = {};  // "Set1", "Set2"
    int m_FightState = FIGHTSTATE_None;

    Varkos_Fight(AIBrain* brain, AIMoveObject* move);
    ~Varkos_Fight() override {}
    bool Activate(bool bMakeCurrent) override;
    Status Process() override;
    void Deactivate() override;
    void DoCustomAttack();

    void ActivateTaunt();
    void ActivateWait();
    void ActivateForcePush();
    void ActivateMoveToCenter();
    void ActivateForceBlast(bool large);
    void ActivateCombat();
    void ActivateMorrakLightning();
    void ActivateFightState();
    // Whether the fight state took the end of the child.
    bool UpdateFightState();

private:
    // Takes the boss, its fight data and its banter properties.
    void Bind();
    void Start(AIAction* child);
    void EndChild();
    void CheckForTransition();
    void Stage1Transitions();
    void Stage23Transitions(bool third);
    void Banter(Property* p);
    void TargetClosestEnemy();
};
