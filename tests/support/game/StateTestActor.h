#pragma once
// The actor the state tests drive: on the floor facing -z, with its own
// template, state machine, type animations, animator, biped ability and
// movement body, steered by a scripted brain.
#include <initializer_list>
#include <map>
#include <vector>

#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVAnimControl.h"
#include "support/game/TestAnimSet.h"
#include "support/game/TestActor.h"
#include "support/game/TestBrain.h"

struct StateTestActor : public Actor {
    // What every frame reads comes first, side by side, so that a crowd of
    // these actors (the benches') keeps few cache lines per actor hot; the
    // bulky template and descriptor, which actors of one type may share,
    // come last.
    StateMachine sm;
    Matrix m = Matrix::identity;
    Animator animator;
    QVVector3 lve;
    BipedAbility biped;
    SmoothTransitionsAbility smooth;
    MovementObject body;
    TestAnimSet anims;
    TestBrain brain;
    // The animator keeps blend weights in its sequencers; the states only pass
    // them on, so an empty one stands for the walk/run pairs.
    QVAnimSequencer blankSequencer = {};
    ActorTemplateReflect tmpl;
    ActorDescriptor desc;

    StateTestActor(unsigned int abilities, std::initializer_list<TestAnimSet::Entry> animations)
        : anims(animations) {
        tmpl.defaultAbilities = abilities;
        TestActor_StandAlone(this, &m, &desc, &brain);
        brain.move = QVVector3(0, 0, -1);
        animator.Init(anims.Script(), &lve);
        pAnimator = &animator;
        body.flags = MOVE_OnFloor;
        pMovementObject = &body;
        pBipedAbility = &biped;
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
        gUpdateTimeDelta = 0.05f;
    }
    ~StateTestActor() override {
        pDescriptor = nullptr;
        gUpdateTimeDelta = 0.0f;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    void Message(QVMessage*) override {}

    QVAnimSequencer* Blank() { return &blankSequencer; }
    // Enters the state directly (no request mapping), with `time` already spent in it.
    void Enter(int state, float time = 0.0f) {
        sm.SetState(state, true);
        sm.fTimeInState = time;
    }
    void FinishAnim() { anims.Script()->currAnim.flags |= QVAnimScript_AnimInfo::AF_Finished; }
    QVAnim* Playing() { return anims.Script()->currAnim.pQVAnim; }
    // A code event over the frames of the named animation.
    void AddEvent(const char* anim, const char* name, int from, int to) {
        QVAnim* a = anims.Find(anim);
        std::vector<QVAnimScriptedEvent>& list = events[a];
        QVAnimScriptedEvent e{};
        e.pName = name;
        e.eventType = QVAnimScriptedEvent::ET_Code;
        e.frameNo = (s16)from;
        e.to = to;
        e.index = -1;
        e.soundId = -1;
        list.push_back(e);
        a->pCodeEvents = list.data();
        a->noOfCodeEvents = (s16)list.size();
    }
    // The events of the frames from..to fire (from == to: none fires).
    void EventWindow(int from, int to) {
        anims.Script()->startEventFrame = from;
        anims.Script()->endEventFrame = to;
    }
    std::map<QVAnim*, std::vector<QVAnimScriptedEvent>> events;
};
