// The weapons yard, the sample level "t51" (data/input/weapons7_beam.txt):
// the beam robot slips under its cloak to a cover point south of its dummy,
// rises and fires its beam laser at the melee press of its cover fight: the
// beam sweeps out over the ground past the dummy, burning it each frame it
// stands inside, and ends; the robot fires again and again. In the
// north-east the roper strikes its dummy with the rope weapon, whose head
// shows at the hand while a blow strikes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/AttachedItems/BeamLaser.h"
#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace weaponsyard {
namespace {

// The unique ids of "t51_a.lv3".
WatchedActor sRobot(30, "beam robot");
WatchedActor sRoper(35, "roper");

struct Seen {
    int beamFrames = 0;    // frames the beam was on
    int beamsStarted = 0;  // times it came on
    bool beamOn = false;
    float farthest = 0.0f;  // the aim point's farthest reach from the robot, flat
    int ropeFrames = 0;     // frames the rope weapon's blow was out
};
Seen sSeen;

void Watch(int) {
    sRobot.Record();
    sRoper.Record();
    if (Actor* robot = sRobot.Get()) {
        auto* beam = robot->pAttachments ? dynamic_cast<BeamLaser*>(robot->GetItem(ItemLocation_Slot3)) : nullptr;
        const bool on = beam && beam->m_bLaserActive;
        if (on && !sSeen.beamOn) sSeen.beamsStarted++;
        if (on) {
            sSeen.beamFrames++;
            QVVector3 d = beam->m_currentPos - robot->GetPos();
            d.y = 0.0f;
            if (d.Magnitude() > sSeen.farthest) sSeen.farthest = d.Magnitude();
        }
        sSeen.beamOn = on;
    }
    if (Actor* roper = sRoper.Get()) {
        auto* rope = roper->pAttachments ? dynamic_cast<RangedMeleeWeapon*>(roper->GetItem(ItemLocation_Slot1)) : nullptr;
        if (rope && rope->m_bDamageEnabled) sSeen.ropeFrames++;
    }
}

void Clear() {
    sRobot.frames.clear();
    sRoper.frames.clear();
    sSeen = Seen{};
}

int Check() {
    if (gWatched.seen.empty() || sRobot.frames.empty() || sRoper.frames.empty())
        return sRobot.Failed("weapons yard", "no player, no beam robot or no roper");
    if (!gWatched.InOrder({"AI: T51Saboteur 30 targets T51Dummy 42",
                           "AI: T51Saboteur 30 shows itself at cover point BeamCoverLeft"}))
        return sRobot.Failed("weapons yard", "the lines of the beam robot's target and cover point");
    if (!gWatched.InOrder({"AI: T51Roper 35 targets T51Dummy 43",
                           "Actor: T51Dummy 43 took 20 damage from T51Roper 35: health 1000 -> 980"}))
        return sRoper.Failed("weapons yard", "the lines of the roper's first blow");

    // The beam burns the dummy a frame at a time: 40 a second, a 60th of it
    // each frame, and only the robot's beam hurts that dummy.
    const long burns = gWatched.PrintedStarting("Actor: T51Dummy 42 took 0.666626 damage from T51Saboteur 30: ");
    const long hurts = gWatched.PrintedStarting("Actor: T51Dummy 42 took ");
    fprintf(stderr, "beam: on %d frames in %d sweeps, reaching %.0f out; the dummy burnt %ld frames of %ld hurts\n",
            sSeen.beamFrames, sSeen.beamsStarted, sSeen.farthest, burns, hurts);
    if (burns < 100 || burns != hurts) return sRobot.Failed("weapons yard", "the beam did not burn its dummy");
    // Several sweeps, each ending once its aim point has reached the far end
    // (5 m beyond the dummy, which stands 360 from the robot's cover point)
    // or with its attack: the beam is on for well under half the run.
    const int ended = sSeen.beamsStarted - (sSeen.beamOn ? 1 : 0);
    if (ended < 3 || sSeen.farthest < 800.0f || sSeen.beamFrames > 400)
        return sRobot.Failed("weapons yard", "the beam did not sweep out past the dummy and end, several times");
    const auto attack = sRobot.Span(ACTORSTATE_Attack);
    fprintf(stderr, "beam robot: attacking from frame %d to %d\n", attack.first, attack.second);
    if (!attack.first) return sRobot.Failed("weapons yard", "the beam robot never attacked");

    // The roper's blows: each a damage window of the rope weapon.
    const long blows = gWatched.PrintedStarting("Actor: T51Dummy 43 took 20 damage from T51Roper 35");
    fprintf(stderr, "roper: %ld blows, the rope out %d frames\n", blows, sSeen.ropeFrames);
    if (blows < 5 || sSeen.ropeFrames < 10) return sRoper.Failed("weapons yard", "the roper did not strike");
    return 0;
}

TEST(SampleLevelWeaponsYard, TheBeamRobotSweepsItsBeamAndTheRoperStrikes) {
    Clear();
    // Frame 690: the hero on the walk; in the west the beam robot beside its
    // dummy, its beam burning through it with sparks, the scorch trail of an
    // earlier sweep on the ground; in the east the roper striking its dummy.
    ExpectWatchedLevelPasses("weapons7_beam", "weapons7_beam.txt", 900, Check, "t51", Watch,
                             {690, "t51_beam_frame690.png"});
}

}  // namespace
}  // namespace weaponsyard
