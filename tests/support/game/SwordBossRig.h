#pragma once
// The sword bosses as the tests, the benchmark and the fuzz target drive
// them: a boss of the class on the floor facing -z with its own record and
// type, state machine, animations (idle, the flinches, reflect, blast,
// summon), animator and movement body, at full health of 100, steered by a
// scripted brain, with an AI brain of its own that its fight goal runs on.
#include <map>
#include <string>
#include <vector>

#include "game/AI/AIData.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Kinds/Nyxa.h"
#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/BossFight/NyxaGoals.h"
#include "game/Entities/BossFight/VarkosGoals.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AIMoveObject.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimControl.h"
#include "support/game/TestActor.h"
#include "support/game/TestAnimSet.h"
#include "support/game/TestBrain.h"

namespace swordboss {

// A boss of the class on the floor facing -z with its own record and type,
// state machine, animations (idle, the flinches, reflect, blast, summon),
// animator and movement body, at full health of 100.
template <class Boss, class Tmpl, class Desc>
struct BossRig : public Boss {
    Actor::StateMachine sm;
    Matrix m = Matrix::identity;
    Animator animator;
    QVVector3 lve;
    BipedAbility biped;
    MovementObject body;
    TestAnimSet anims;
    TestBrain brain;
    Tmpl tmpl;
    Desc desc;
    std::map<QVAnim*, std::vector<QVAnimScriptedEvent>> events;
    std::vector<std::string> raised;  // the events the boss raised on itself
    AIBrain ai;
    AIBrainData brainData;
    AIMoveObject* move = nullptr;

    BossRig()
        : anims({{"Idle", 40, {}, 1}, {"FlinchBack", 20}, {"FlinchForward", 20}, {"FlinchLeft", 20},
                 {"FlinchRight", 20}, {"FlinchLargeBack", 60}, {"Reflect", 30}, {"Blast", 30}, {"Summon", 30}}) {
        tmpl.maxHealth = 100.0f;
        tmpl.iForceAwardedFromDeath = 10;
        tmpl.defaultAbilities = AA_Biped | AA_Flinch;
        TestActor_StandAlone(this, &m, &desc, &brain);
        animator.Init(anims.Script(), &lve);
        this->pAnimator = &animator;
        body.flags = MOVE_OnFloor;
        this->pMovementObject = &body;
        this->pBipedAbility = &biped;
        ActorAnims& a = desc.anims;
        a.pIdle = anims.Find("Idle");
        a.pFlinchBack = anims.Find("FlinchBack");
        a.pFlinchForward = anims.Find("FlinchForward");
        a.pFlinchLeft = anims.Find("FlinchLeft");
        a.pFlinchRight = anims.Find("FlinchRight");
        a.pFlinchLargeBack = anims.Find("FlinchLargeBack");
        sm.Reset();
        sm.pStates = Actor::actorStates;
        sm.pInstance = this;
        this->pSM = &sm;
        this->m_health = 100.0f;
        gUpdateTimeDelta = 0.05f;
        ai.hActor = this;
        ai.pData = &brainData;
        brainData.flags = AIBF_Active;
        this->pAIBrain = &ai;
        move = new (__FILE__, __LINE__) AIMoveObject(&ai, false);
        sm.SetState(ACTORSTATE_Idle, true);
    }
    ~BossRig() override {
        delete move;
        this->pAIBrain = nullptr;
        this->pDescriptor = nullptr;
        this->pPlayerInfo = nullptr;
        gUpdateTimeDelta = 0.0f;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Event) raised.push_back(static_cast<MsgEvent*>(msg)->pName);
        Boss::Message(msg);
    }
    int State() const { return sm.iState; }
    QVAnim* Playing() { return anims.Script()->currAnim.pQVAnim; }
    void Enter(int state) { sm.SetState(state, true); }
    void FinishAnim() { anims.Script()->currAnim.flags |= QVAnimScript_AnimInfo::AF_Finished; }
    // A code event over the frames of the named animation, firing in the window 0..2.
    void AddEvent(const char* anim, const char* name) {
        QVAnim* a = anims.Find(anim);
        std::vector<QVAnimScriptedEvent>& list = events[a];
        QVAnimScriptedEvent e{};
        e.pName = name;
        e.eventType = QVAnimScriptedEvent::ET_Code;
        e.frameNo = 1;
        e.to = 1;
        e.index = -1;
        e.soundId = -1;
        list.push_back(e);
        a->pCodeEvents = list.data();
        a->noOfCodeEvents = (s16)list.size();
        anims.Script()->startEventFrame = 0;
        anims.Script()->endEventFrame = 2;
    }
};

using TestVarkos = BossRig<Varkos, VarkosTemplateReflect, VarkosDescriptor>;
using TestNyxa = BossRig<Nyxa, NyxaTemplateReflect, NyxaDescriptor>;

}  // namespace swordboss
