#pragma once
// A hero that jumps onto other actors and the actors it lands on, for the
// tests of the jumps onto actors and vehicles: the hero has the jump splines
// those jumps use; the target records what it is sent (mount requests,
// damage, grapple turns, events, jump-target reservations) and can carry a
// passenger, whose drop shows that its riders were dropped.
#include <string>
#include <vector>

#include "game/AI/TeamData.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Messages/GameMessages.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestJumpSplines.h"

// Straight splines of 0.5 s; the animations by index.
inline const std::string kJumpToActorSplines = TestJumpSplinesText({
    {"NormalJump", "0.5", {"Jump"}, {"0 0 0", "0 0 -300"}},
    {"BoostJump", "0.5", {"Jump"}, {"0 0 0", "0 0 -300"}},
    {"FallFromActorLandSpline", "0.5", {"FallOff"}, {"0 0 0", "0 0 -200"}},
    {"BigDismountSpline", "0.5", {"BigOff", "BigOffBack"}, {"0 0 0", "0 0 -400"}},
    {"JumpToActorSideSpline", "0.5", {"Jump"}, {"0 0 0", "0 0 -300"}},
    {"TrispindleJump", "0.5", {"Jump"}, {"0 0 0", "0 100 -300"}},
});

// What a target actor is sent.
struct JumpTargetActor : public StateTestActor {
    MountableAbility mountable{this};
    StateTestActor passenger{AA_Biped, {}};
    StepUpAnimNames stepUp{};
    std::vector<MsgMountActor> mounts;
    std::vector<MsgDamage> hits;
    std::vector<float> grapples;
    std::vector<std::string> events;
    std::vector<MsgJumpTargetReserve> reserves;
    int ridersTaken = 0;  // the riders its mountable ability took on (each starts its engine sound)

    JumpTargetActor(unsigned int abilities, unsigned int abilities2)
        : StateTestActor(abilities,
                         {{"Idle", 40, {}, 1}, {"FlinchDown", 10}, {"StartDeath", 20}, {"MountBoost", 10}}) {
        tmpl.defaultAbilities2 = abilities2;
        desc.pAnimScr = anims.Script();
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pFlinchDown = anims.Find("FlinchDown");
        desc.anims.pStartDeathAnimation = anims.Find("StartDeath");
        m_health = 100.0f;
        pMountableAbility = &mountable;
        Enter(ACTORSTATE_Idle);
    }
    ~JumpTargetActor() override {
        pMountableAbility = nullptr;
        tmpl.pStepupAnims = nullptr;
        tmpl.iStepupAnimsCount = 0;
    }
    QVAnim* Anim(const char* name) { return anims.Find(name); }
    // Seats the passenger; RiderCount() drops to 0 when the riders are dropped.
    void SeatPassenger() { mountable.AddRider(&passenger, ARMT_Passenger, 0, 0.0f, false); }
    int RiderCount() const { return mountable.RiderCount(); }
    // The robot's step-up set (its template's "pStepupAnims" type).
    void SetStepUpSet(int set) {
        stepUp.type = (StepupAnimType)set;
        tmpl.pStepupAnims = &stepUp;
        tmpl.iStepupAnimsCount = 1;
    }
    void Message(QVMessage* msg) override {
        switch (msg->eType) {
            case MSG_MountActor: mounts.push_back(*static_cast<MsgMountActor*>(msg)); break;
            case MSG_Damage: hits.push_back(*static_cast<MsgDamage*>(msg)); break;
            case MSG_ActorJumpGrappleEnter: grapples.push_back(static_cast<MsgActorJumpGrappleEnter*>(msg)->fYaw); break;
            case MSG_Event: events.push_back(static_cast<MsgEvent*>(msg)->pName); break;
            case MSG_JumpTargetReserve: reserves.push_back(*static_cast<MsgJumpTargetReserve*>(msg)); break;
            case MSG_StartEngineSound: ridersTaken++; break;
            default: break;
        }
    }
};

// The hero: a biped jumper with the step-up jump animations of three sets.
struct JumpingHero : public StateTestActor {
    TestIni ini{kJumpToActorSplines};
    JumpSplineManager splines;
    JumpAbility jump;
    ActorSplineJump& sj = *jump.pSplineJump;
    std::vector<MsgDamage> hits;         // sent to itself
    std::vector<Matrix> placed;          // MsgMoveAttachedRider sent to itself
    QVAnim* stepUp[6] = {};
    StepupJumpAnims sets = {};

    JumpingHero()
        : StateTestActor(AA_Biped | AA_Jump,
                         {{"Idle", 40, {}, 1}, {"Fall", 20, {}, 1}, {"Jump", 15}, {"JumpLand", 10}, {"RQJumpLand", 10},
                          {"FallOff", 15}, {"BigOff", 15}, {"BigOffBack", 15}, {"JumpEdge", 10}, {"SideLand", 10},
                          {"Step0", 10}, {"Step1", 10}, {"Step2", 10}, {"Step3", 10}, {"Step4", 10}, {"Step5", 10},
                          {"GlydLand", 10}, {"GlydFrontLand", 10}, {"GlydTakeOver", 10}, {"FromGround", 15},
                          {"AttackJumpLand", 10}, {"AttackJump180Land", 10}, {"AttackJumpBack", 15},
                          {"AttackJumpBackLand", 10}}) {
        splines.LoadFromIni(&ini.ini);
        desc.pAnimScr = anims.Script();
        desc.ResolveJumpSplines(true, false, false);
        pJumpAbility = &jump;
        ActorAnims& an = desc.anims;
        an.pIdle = anims.Find("Idle");
        an.pFall = anims.Find("Fall");
        an.pJumpLand = anims.Find("JumpLand");
        an.pRQ_JumpLand = anims.Find("RQJumpLand");
        an.pJumpEdge = anims.Find("JumpEdge");
        an.pJumpActorSideLand = anims.Find("SideLand");
        an.pJumpToGlydLand = anims.Find("GlydLand");
        an.pJumpToGlydFrontLand = anims.Find("GlydFrontLand");
        an.pGlydTakeOver = anims.Find("GlydTakeOver");
        an.pJumpToActorFromGround = anims.Find("FromGround");
        an.pAttackJumpLand = anims.Find("AttackJumpLand");
        an.pAttackJump180Land = anims.Find("AttackJump180Land");
        an.pAttackJumpBack = anims.Find("AttackJumpBack");
        an.pAttackJumpBackLand = anims.Find("AttackJumpBackLand");
        const char* names[6] = {"Step0", "Step1", "Step2", "Step3", "Step4", "Step5"};
        for (int i = 0; i < 6; i++) stepUp[i] = anims.Find(names[i]);
        m_health = 100.0f;
        Enter(ACTORSTATE_Idle);
    }
    ~JumpingHero() override {
        desc.m_pStepUpJumpAnims = nullptr;
        desc.FreeSplines();
        pJumpAbility = nullptr;
    }
    // The type lists `count` step-up jump animations for the set (the others list none).
    void StepUpList(int set, int count) {
        sets.pAnim[set] = stepUp;
        sets.iCount[set] = count;
        desc.m_pStepUpJumpAnims = &sets;
    }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) hits.push_back(*static_cast<MsgDamage*>(msg));
        if (msg->eType == MSG_MoveAttachedRider) placed.push_back(static_cast<MsgMoveAttachedRider*>(msg)->mMat);
    }
    void Press(GameInputAction a) { brain.pressed |= 1ull << a; }
    QVAnim* Anim(const char* name) { return anims.Find(name); }
    // In flight toward the target, on its group.
    void FlyTo(GameEntity* target, int group, int state) {
        sj.hTarget = target;
        sj.iJumpTargetGroup = group;
        sj.fSplineTime = 0.5f;
        Enter(state);
    }
};

// Two teams: the first allied with the second, the second with nobody.
struct TwoTeams {
    unsigned char allianceA[2] = {0, 1}, allianceB[2] = {0, 0};
    Team a, b;
    TeamData dataA, dataB;
    TwoTeams() {
        a.uniqueID = 0;
        a.pAlliance = allianceA;
        b.uniqueID = 1;
        b.pAlliance = allianceB;
        dataA.pTeam = &a;
        dataB.pTeam = &b;
    }
};
