// Ridden robots: the input is a compiled ini; each of its sections (the first
// eight) is read as a robot type's template record (its toy records, its
// rolling record "TumbleRush", its jump targets), and a robot of that type is
// ridden in each of the ridden robots' states in turn: the wild-fire weapons,
// the mine layer, the whirlwind, the homing bomb, the earthquake machine, the
// rolling ride and the mount boost. For 600 frames of each a rider's brain
// presses, holds and releases the buttons, shakes the remote and pushes the
// stick at random (the draws seeded by the input), and now and then the rider
// jumps off, so the driverless branches run too. Then a sabotage robot of the
// type (its "pSabotageMekkanData" and homing-bomb records read) runs through
// its hover, landing, take-off, charge, glide, spin and swarm states against
// a target that wanders at random, on a ring drawn from the input; and a
// three-legged robot of the type keeps its body spheres and timers for 600
// frames with its flags raised at random. Everything is torn down after each
// input.
#include <cmath>
#include <cstdint>
#include <string>

#include "../../tests/support/game/StateTestActor.h"
#include "FuzzSupport.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Abilities/BastionMekkanAbility.h"
#include "game/Entities/Actors/Abilities/SabotageMekkanAbility.h"
#include "game/Entities/Actors/Abilities/TrispindleMekkanAbility.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const int kFrames = 600;
const int kMaxSections = 8;

// Presses, holds and releases of the rider's buttons, remote shakes and a
// stick, drawn anew each frame.
class RiderBrain : public TestBrain {
public:
    explicit RiderBrain(uint32_t seed) : state(seed | 1u) {}
    uint32_t Draw() { return Fuzz_Draw(state); }
    void Update() override {
        prevHeld = held;
        unsigned long long next = 0;
        for (GameInputAction a : kActions)
            if (Draw() % 4 == 0) next |= 1ull << a;
        held = next;
        pressed |= held & ~prevHeld;
        pressedNow = held & ~prevHeld;
        released = prevHeld & ~held;
        const uint32_t d = Draw();
        magnitude = (float)(d % 5) * 0.25f;
        const float angle = (float)(d >> 8 & 0xff) * (6.2831853f / 256.0f);
        move = QVVector3(std::sin(angle), 0.0f, -std::cos(angle));
        face = move;
    }

private:
    static constexpr GameInputAction kActions[] = {GIA_Melee,           GIA_Jump,           GIA_FirePrimary,
                                                   GIA_WiiMoteSwingLeft, GIA_WiiMoteSwingRight, GIA_WiiMoteSwingUp,
                                                   GIA_WiiMoteSwingDown, GIA_Sprint};
    uint32_t state;
    unsigned long long prevHeld = 0;
};

// A robot of the section's type: the record read from the input, the
// animations its records name resolved from a small set.
struct FuzzRobot : public StateTestActor {
    MountableAbility mountable{this};
    const ActorTemplateReflect* type;
    explicit FuzzRobot(const ActorTemplateReflect* t)
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Run", 20, {}, 1}, {"Start", 10}, {"Loop", 20, {}, 1},
                                    {"End", 10}, {"Fire", 12}}),
          type(t) {
        desc.pAnimScr = anims.Script();
        ActorAnims& an = desc.anims;
        an.pIdle = an.pAttackIdle = an.pJWWild = an.pIdleTurnLeft_Small = anims.Find("Idle");
        an.pRun = an.pRQ_RunRoll = an.pJWWildL = an.pJWWildR = anims.Find("Run");
        an.pToyStart = an.pRQ_Start = an.pMountBoost = anims.Find("Start");
        an.pSprintCollide = an.pIdleTurnRight_Small = anims.Find("End");
        m_health = 100.0f;
        pMountableAbility = &mountable;
        m_pToyFireAnim = anims.Find("Fire");
        Enter(ACTORSTATE_Idle);
    }
    ~FuzzRobot() override {
        sm.Exit();
        mountable.RemoveRiders();
        pMountableAbility = nullptr;
        pBastionMekkanAbility = nullptr;
        m_pToyFireAnim = nullptr;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return type; }
    void Message(QVMessage*) override {}
};

// The rider: a biped that falls, jumps and dies as the states send it.
struct FuzzRider : public StateTestActor {
    FuzzRider() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Fall", 20, {}, 1}}) {
        desc.pAnimScr = anims.Script();
        desc.anims.pIdle = anims.Find("Idle");
        desc.anims.pFall = anims.Find("Fall");
        m_health = 100.0f;
        Enter(ACTORSTATE_Idle);
    }
    ~FuzzRider() override { sm.Exit(); }
};

// The animations the toy records name, resolved as the type's descriptor does.
void ResolveToyAnims(ActorTemplateReflect* t, const ActorDescriptor& d) {
    for (int i = 0; i < t->iEarthQuakeToyCount; i++) {
        EarthQuakeMachine& e = t->pEarthQuakeToy[i];
        e.pAnim_Start = d.FindAnim(e.pName_Start);
        e.pAnim_Loop = d.FindAnim(e.pName_Loop);
        e.pAnim_End = d.FindAnim(e.pName_End);
    }
    for (int i = 0; i < t->iWhirlWindCount; i++) t->pWhirlWind[i].pAnim_Attack = d.FindAnim(t->pWhirlWind[i].pName_Attack);
    for (int i = 0; i < t->iHomingCount; i++) {
        HomingBomb& h = t->pHomingBomb[i];
        h.pAttackIdle = d.FindAnim(h.pAnimName_Attack_Idle);
        h.pAttack = d.FindAnim(h.pAnimName_Attack);
        h.boneIndex = -1;
    }
}

const int kStates[] = {ACTORSTATE_MountedDriver, ACTORSTATE_MineLayer,         ACTORSTATE_WhirlWind,
                       ACTORSTATE_HomingBomb,    ACTORSTATE_EarthQuakeMachine, ACTORSTATE_RQTumbleRush,
                       ACTORSTATE_MountBoost};

void Ride(ActorTemplateReflect* t, int state, uint32_t seed) {
    FuzzRider hero;
    FuzzRobot robot(t);
    ResolveToyAnims(t, robot.desc);
    BastionMekkanAbility ball(&robot, 0.25f);
    if (state == ACTORSTATE_RQTumbleRush) robot.pBastionMekkanAbility = &ball;
    RiderBrain brain(seed);
    PlayerInfo info{0};
    hero.pBrain = &brain;
    if (brain.Draw() % 2) {
        hero.pPlayerInfo = &info;
        hero.pPlayerBrain = &brain;
        brain.player = true;
    }
    robot.mountable.AddRider(&hero, ARMT_Driver, 0, 0.0f, false);
    hero.m_mount.hActor = &robot;
    robot.sm.SetState(state, true);
    for (int f = 0; f < kFrames && robot.sm.iState == state; f++) {
        brain.Update();
        if (brain.Draw() % 97 == 0) robot.mountable.RemoveRiders();  // the rider jumps off
        if (brain.Draw() % 13 == 0) robot.FinishAnim();
        robot.sm.Update();
        robot.animator.Update(gUpdateTimeDelta);
    }
    robot.sm.Exit();
    robot.mountable.RemoveRiders();
    hero.sm.Exit();
    hero.m_mount.hActor = nullptr;
    hero.pPlayerInfo = nullptr;
    hero.pPlayerBrain = nullptr;
    hero.pBrain = &hero.brain;
}

const int kSabotageStates[] = {ACTORSTATE_QKHoverTakeOff, ACTORSTATE_QKHover,          ACTORSTATE_QKChargeAttack,
                               ACTORSTATE_QKChargeAttackEnd, ACTORSTATE_QKSpinAttack,   ACTORSTATE_SabotageSwarmTarget,
                               ACTORSTATE_QKHoverLand};

// A sabotage robot in each of its states, swarming a rider that wanders.
void Sabotage(ActorTemplateReflect* t, uint32_t seed) {
    FuzzRider hero;
    FuzzRobot robot(t);
    ResolveToyAnims(t, robot.desc);
    RiderBrain brain(seed);
    SabotageMekkanAbility ability(&robot);
    robot.pSabotageMekkanAbility = &ability;
    robot.pBrain = &brain;
    brain.target = &hero;
    ability.m_hTargetActor = &hero;
    ability.m_iSwarmTargetPosition = (int)(brain.Draw() % 5) - 1;
    ability.m_bSwarmGoalActive = brain.Draw() % 2;
    ability.SetDesiredHoverHeight((float)(brain.Draw() % 600));
    if (brain.Draw() % 2) ability.SetBaseHeight((float)(brain.Draw() % 400));
    robot.m.Translation3() = QVVector3(0, 300, 1500);
    for (int state : kSabotageStates) {
        robot.sm.SetState(state, true);
        for (int f = 0; f < kFrames / 7; f++) {
            const uint32_t d = brain.Draw();
            if (d % 31 == 0) hero.m.Translation3() = QVVector3((float)(d >> 8 & 0xfff) - 2048.0f, (float)(d >> 20 & 0x1ff),
                                                                (float)(d >> 4 & 0xfff) - 2048.0f);
            if (d % 53 == 0) ability.StopBlades();
            if (d % 59 == 0) ability.StartBlades();
            if (d % 13 == 0) robot.FinishAnim();
            robot.sm.Update();
            ability.Update();
            robot.animator.Update(gUpdateTimeDelta);
            if (robot.sm.iState != state) robot.sm.SetState(state, true);
        }
    }
    robot.sm.Exit();
    robot.pSabotageMekkanAbility = nullptr;
    robot.pBrain = &robot.brain;
}

// A three-legged robot of the type: its spheres and timers.
void Trispindle(ActorTemplateReflect* t, uint32_t seed) {
    FuzzRobot robot(t);
    RiderBrain brain(seed);
    TrispindleMekkanAbility tri(&robot);
    for (int f = 0; f < kFrames; f++) {
        const uint32_t d = brain.Draw();
        tri.m_bGunDestroyed |= d % 41 == 0;
        tri.m_bBanterGunFlicked |= d % 43 == 0;
        tri.m_bDeathEventStarted |= d % 47 == 0;
        tri.m_bPlayerOnGun = d % 2;
        tri.Update();
        if (d % 7 == 0) tri.IdleFireUpdate();
    }
    robot.sm.Exit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    const uint32_t seed = Fuzz_Seed(data, size);
    const unsigned int savedBought = g_SaveGameData.boughtData.mekkansBought;
    // Upgrades bought or not, as the input draws it.
    g_SaveGameData.boughtData.mekkansBought = seed & 0xffu;
    Fuzz_EachIniSection(data, size, kMaxSections, [&](QVIni* ini, const char* name) {
        QVIniLine* section = nullptr;
        for (QVIniLine* l = ini->GetFirstLine(); l && !section; l = ini->GetNextLine(l))
            if (l->GetSectionName() == name) section = l;
        if (!section) return;
        ActorTemplateReflect* t = QV_NEW ActorTemplateReflect;
        t->SetPhraseDefaults();
        t->Init();
        for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
            if (l->GetFieldName() && !l->IsField("alias")) t->LoadLine(l);
        t->LoadDone();
        // Without a turret ability the turret records are not used.
        t->numTurrets = 0;
        uint32_t s = seed;
        for (int state : kStates) Ride(t, state, s++);
        Sabotage(t, s++);
        Trispindle(t, s++);
        t->Deinit();
        delete t;
    });
    g_SaveGameData.boughtData.mekkansBought = savedBought;
    return 0;
}
