// The force court, the sample level "t38". In data/input/combat5_gate.txt the
// player character, the court's hero ("T38Hero"), turns west to the force
// gate and pushes it with the force again and again (Z): each push drives
// the gate further open and the hero holds its push between them, until the
// gate is all the way open and turns a quarter turn. In
// data/input/combat5_kill.txt the hero jumps onto the robot, takes it over
// and, with the remote and the nunchuk swung down together, kills it with
// the force: the blow's shock wave strikes the training dummies on either
// side of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/LevelProps/GateEntity.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace forcecourt {
namespace {

// The unique ids in "t38_a.lv3".
constexpr int kGateId = 50;
WatchedActor sRobot(30, "robot");
int sKillFrame = 0;  // the frame the hero started its force kill

// What the gate run saw of the gate: the frame it first gave way, the frame
// it was open, the pushes that drove it (each one speeds its opening up
// again) and whether its opening slowed between them.
struct GateWatch {
    int firstMoved = 0;
    int opened = 0;
    int pushes = 0;
    bool slowed = false;
    float lastVelocity = 0.0f;
} sGate;

void WatchGate(int) {
    GameEntity* e = World::Find(kGateId);
    GateEntity* gate = e && e->IsGate() ? static_cast<GateEntity*>(e) : nullptr;
    if (!gate || !gate->m_pAbility) return;
    const float pos = gate->m_pAbility->m_fPos, velocity = gate->m_pAbility->m_fVelocity;
    const int frame = gFrameCounter + 1;
    if (pos > 0.0f && !sGate.firstMoved) sGate.firstMoved = frame;
    if (!sGate.opened) {
        if (velocity > sGate.lastVelocity + 1.0f) sGate.pushes++;
        if (velocity > 0.0f && velocity < sGate.lastVelocity - 1.0f) sGate.slowed = true;
    }
    sGate.lastVelocity = velocity;
    if (gate->GetState() == GS_Opened && !sGate.opened) sGate.opened = frame;
}

int GateCheck() {
    if (gWatched.seen.empty()) return gWatched.Failed("force gate", "no player character");
    if (!gWatched.InOrder({"Actor: the player's first force push", "Gate: T38Gate 50 opened"}))
        return gWatched.Failed("force gate", "the push and the gate's opening were not reported once each, in order");
    fprintf(stderr, "force gate: moved at %d, open at %d after %d pushes, %zu frames pushing\n", sGate.firstMoved,
            sGate.opened, sGate.pushes, gWatched.In(ACTORSTATE_ForcePush).size());
    // The pushes start at frame 220, eight frames apart: one push is not
    // enough, the gate gives way as they come and slows between them.
    if (sGate.firstMoved < 220 || sGate.firstMoved > 230) return gWatched.Failed("force gate", "the first push did not move the gate");
    if (sGate.opened == 0 || sGate.pushes < 5) return gWatched.Failed("force gate", "the gate did not open, or opened at the first pushes");
    if (!sGate.slowed) return gWatched.Failed("force gate", "the gate's opening never slowed between pushes");
    // The hero holds its push while the pushes come, and lets go after them.
    if (gWatched.In(ACTORSTATE_ForcePush).size() < 40) return gWatched.Failed("force gate", "the hero did not hold its push");
    if (gWatched.seen.back().state == ACTORSTATE_ForcePush) return gWatched.Failed("force gate", "the hero still pushes");
    return 0;
}

TEST(SampleLevelForceCourt, PushesOfTheForceInQuickSuccessionOpenTheForceGate) {
    sGate = {};
    // Frame 360: the hero before the gate (the picture's right), the gate
    // turned a quarter turn, the robot and its dummies beyond.
    ExpectWatchedLevelPasses("forcegate", "combat5_gate.txt", 600, GateCheck, "t38", WatchGate,
                             {360, "t38_gate_frame360.png"});
}

void WatchRobot(int) {
    sRobot.Record();
    PlayerManager* players = PlayerManager::Get();
    PlayerInfo* p = players ? players->GetPlayerBySlot(0) : nullptr;
    Actor* hero = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    if (hero && hero->pSM && hero->pSM->iState == ACTORSTATE_ForceJumpKill && !sKillFrame) sKillFrame = gFrameCounter + 1;
}

int KillCheck() {
    if (gWatched.seen.empty()) return sRobot.Failed("force kill", "no player character");
    if (!gWatched.InOrder({"Actor: T38Hero 1 drives TestRobot 30 at (0, 0, 0)", "Actor: TestRobot 30 dies",
                           "Actor: TestDummy 32 took 20 damage from T38Hero 1: health 100 -> 80",
                           "Actor: TestDummy 31 took 20 damage from T38Hero 1: health 100 -> 80"}))
        return sRobot.Failed("force kill", "the ride, the kill and the shock wave were not reported once each, in order");
    // The swings at frame 340 start the kill on the robot's head.
    fprintf(stderr, "force kill: from frame %d, the robot's death from %d\n", sKillFrame, sRobot.Span(ACTORSTATE_Death).first);
    if (sKillFrame < 340 || sKillFrame > 350) return sRobot.Failed("force kill", "the swings did not start the force kill");
    if (sRobot.Span(ACTORSTATE_Death).first == 0) return sRobot.Failed("force kill", "the robot did not die");
    // The hero comes down from the dead robot and stands again.
    const WatchedFrame& last = gWatched.seen.back();
    if (last.state == ACTORSTATE_ForceJumpKill || last.y > 5.0f) return sRobot.Failed("force kill", "the hero is not back on the ground");
    return 0;
}

TEST(SampleLevelForceCourt, ARiderKillsTheRobotWithTheForceAndItsShockWaveStrikesTheDummies) {
    sRobot.frames.clear();
    sKillFrame = 0;
    // Frame 390: the hero on the robot's head after the kill, the force's
    // energy flying up from the robot and from the dummies on either side.
    ExpectWatchedLevelPasses("forcekill", "combat5_kill.txt", 600, KillCheck, "t38", WatchRobot,
                             {390, "t38_kill_frame390.png"});
}

}  // namespace
}  // namespace forcecourt
