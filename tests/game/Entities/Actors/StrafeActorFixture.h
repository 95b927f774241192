/*
 * Wires an actor by hand so that strafe and hover code can run a frame at a time in a test. The
 * constructor fills the descriptor, template, brain and abilities in that order; a test then
 * changes the brain's fields and calls Frame, which updates the state machine and copies the
 * resulting angles into the matrix. The descriptor points into the actor's own animation sets, so
 * the destructor has to undo those links. The recorder stands apart and turns messages into
 * numbers in a log that several recorders can share.
 */
#pragma once
// A gunman on the floor at the origin facing -z, with the strafe idle and run
// animation sets, the hover animations, its strafe and hover abilities, a
// ranged-target record and a brain whose thrust is the test's; and a prop that
// records the messages it is sent (the jet-pack's effect properties).
#include <vector>

#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Abilities/HoverAbility.h"
#include "game/Entities/Actors/Abilities/StrafeAbility.h"
#include "game/Properties/Property.h"
#include "qv/scene/QVMessage.h"
#include "support/game/StateTestActor.h"

struct ThrustBrain : public TestBrain {
    // Desired and current thrust are separate fields so a test can make them differ; each getter
    // reads its field at the call, so a change shows at the next query.
    float desiredThrust = 1.0f, thrust = 1.0f;
    bool alert = false;
    float GetDesiredThrust() override { return desiredThrust; }
    float GetThrust() override { return thrust; }
    bool IsAlert() override { return alert; }
};

struct MessageRecorder : public Property {
    std::vector<int>* log = nullptr;  // shared between recorders, to see the order
    int id = 0;
    void Message(QVMessage* msg) override {
        // Sender and type share one number: id 2 receiving type 7 logs 207. The two can be told
        // apart only while types stay below 100.
        if (log) log->push_back(id * 100 + msg->eType);
    }
};

struct StrafeActor : public StateTestActor {
    StrafeIdleAnims idleSet{};
    StrafeRunAnims runSet{};
    ThrustBrain thrustBrain;
    StrafeAbility* strafe = nullptr;
    HoverAbility* hover = nullptr;

    explicit StrafeActor(bool player = false)
        : StateTestActor(AA_Biped | AA_Strafe, {{"SIdle", 40, {}, 1},
                                                {"SForward", 40, {}, 1},
                                                {"SLeft", 40, {}, 1},
                                                {"SRight", 40, {}, 1},
                                                {"LeftToForward", 10},
                                                {"RightToForward", 10},
                                                {"RForward", 20, {0, 0, -200}, 1},
                                                {"RLeft", 20, {-200, 0, 0}, 1},
                                                {"RRight", 20, {200, 0, 0}, 1},
                                                {"RBackLeft", 20, {}, 1},
                                                {"RBackRight", 20, {}, 1},
                                                {"RBack", 20, {}, 1},
                                                {"LiftOff", 10},
                                                {"HoverIdle", 20, {}, 1},
                                                {"HoverForward", 20, {}, 1},
                                                {"Land", 10},
                                                {"DiveRoll", 10},
                                                {"FallBack", 10}}) {
        // Filled by position, so the order must follow the struct's fields. The last entry is
        // deliberately null: this set has no seventh animation.
        idleSet = {anims.Find("SIdle"), anims.Find("SForward"), anims.Find("SLeft"), anims.Find("SRight"),
                   anims.Find("LeftToForward"), anims.Find("RightToForward"), nullptr};
        runSet = {anims.Find("RForward"),   anims.Find("RLeft"),      anims.Find("RRight"),
                  anims.Find("RBackLeft"), anims.Find("RBackRight"), anims.Find("RBack")};
        // The descriptor keeps addresses of members, so both sets must stay in place for as long
        // as the actor is used.
        desc.pStrafeIdleAnims = &idleSet;
        desc.pStrafeRunAnims = &runSet;
        ActorAnims& an = desc.anims;
        an.pStrafeHover_LiftOff = anims.Find("LiftOff");
        an.pStrafeHover_Idle = anims.Find("HoverIdle");
        an.pStrafeHover_Forward = anims.Find("HoverForward");
        an.pStrafeHover_Land = anims.Find("Land");
        an.pStrafe_DiveRoll = anims.Find("DiveRoll");
        an.pFallBack = anims.Find("FallBack");
        tmpl.defaultAbilities2 = AA2_Hover | AA2_Roll;
        // The template keys' defaults.
        tmpl.fSoftLockAngle = 11.0f;
        tmpl.fHover_MaxHeight = 200.0f;
        tmpl.fHover_MaxSpeed = 500.0f;
        tmpl.fHover_LiftAcceleration = 700.0f;
        tmpl.fHover_LiftFallRate = 700.0f;
        tmpl.fHover_HumanHoverTime = 1.5f;
        thrustBrain.player = player;
        thrustBrain.move = QVVector3(0, 0, -1);
        thrustBrain.face = QVVector3(0, 0, -1);
        pBrain = &thrustBrain;
        pTargetting = QV_NEW ActorTargetting(TTM_Ranged);
        strafe = pStrafeAbility = QV_NEW StrafeAbility(this);
        hover = pHoverAbility = QV_NEW HoverAbility(this);
        // Both smoothed directions start equal to the brain's move and face directions, so the
        // first frame has no turn to catch up on.
        strafe->vSmoothFaceDir = strafe->vSmoothMoveDir = QVVector3(0, 0, -1);
        m_health = 100.0f;
    }
    // The base destructor runs after this body and after the members are gone. Clearing the
    // pointers keeps it from meeting deleted abilities or the destroyed animation sets.
    ~StrafeActor() override {
        delete strafe;
        delete hover;
        delete pTargetting;
        pStrafeAbility = nullptr;
        pHoverAbility = nullptr;
        pTargetting = nullptr;
        desc.pStrafeIdleAnims = nullptr;
        desc.pStrafeRunAnims = nullptr;
    }
    ThrustBrain& B() { return thrustBrain; }
    // The frame's turn shows in the matrix (a model's world matrix does this in the game).
    void Frame() {
        // The update comes first because it may change the angles; copying them earlier would
        // leave the matrix one frame behind.
        sm.Update();
        m.SetRotationPYR(QVVector3(fPitch, fYaw, fRoll));
    }
};
