// The armoury yard, the sample level "t46" (data/input/kinds6_armoury.txt):
// the sample actor walks north up the walk, takes the rocket launcher from
// its rack in place of its sword and crosses the spikes its triggers switch
// off and on again, while the walker's pilot, spawned onto its seat as the
// level starts, gets off, the worker uses the switch and the rolling robot
// runs and walks up and down its lane under its brain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace armouryyard {
namespace {

// The unique ids of "t46_a.lv3", and the pilot's from its spawner's pool.
WatchedActor sRoller(30, "rolling robot");
WatchedActor sWalker(35, "walker");
WatchedActor sPilot(10000, "pilot");
WatchedActor sWorker(22, "worker");
std::string sRightHand;  // the type of what the player holds in its right hand at the end

void Watch(int) {
    for (WatchedActor* a : {&sRoller, &sWalker, &sPilot, &sWorker}) a->Record();
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* info = pm ? pm->pPlayers[0] : nullptr;
    if (Actor* p = info && info->hEntity.IsValid() ? info->hEntity.pActor : nullptr) {
        AttachedItem* item = p->pAttachments ? p->GetItem(ItemLocation_Slot1) : nullptr;
        sRightHand = item ? QVProp_TypeName(item) : "";
    }
}

void Clear() {
    for (WatchedActor* a : {&sRoller, &sWalker, &sPilot, &sWorker}) a->frames.clear();
    sRightHand.clear();
}

int Failed(WatchedActor& actor, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.find(": ") != std::string::npos) fprintf(stderr, "  %s\n", line.c_str());
    return actor.Failed("armoury yard", what);
}

int Check() {
    if (gWatched.seen.empty() || sRoller.frames.empty() || sWalker.frames.empty() || sPilot.frames.empty())
        return Failed(sWalker, "no player, no rolling robot, no walker or no pilot");
    if (!gWatched.InOrder({"Spawn: T46Pilot 10000 spawned by 35 at (450, 162, 0)",
                           "Collectable: T46Launcher 40 collected by TestBiped 1", "the spikes are switched off",
                           "Trap: TestSpikes 51 disabled", "the spikes are switched on again"}))
        return Failed(sWalker, "the lines of the launcher and the spikes");
    if (!gWatched.InOrder({"Spawn: T46Pilot 10000 spawned by 35 at (450, 162, 0)",
                           "Actor: T46Pilot 10000 leaves T46Walker 35 at (450, 0, 0)", "switch used"}))
        return Failed(sPilot, "the lines of the pilot and the worker");

    // The launcher took the sword's place in the player's right hand.
    fprintf(stderr, "player: holds \"%s\" at the end\n", sRightHand.c_str());
    if (sRightHand != "TestRocketLauncher") return Failed(sWalker, "the player does not hold the launcher");

    // The pilot sat on the walker from its first frame until its brain got it
    // off (its four seconds' wait counts from the level's loading); then the
    // walker has no driver.
    const auto seated = sPilot.Span(ACTORSTATE_Driver);
    fprintf(stderr, "pilot: seated from frame %d to %d\n", seated.first, seated.second);
    if (seated.first != sPilot.frames.front().frame || seated.second - seated.first < 120)
        return Failed(sPilot, "the pilot was not seated on the walker from the start until its brain got it off");
    if (sWalker.frames.back().driven) return Failed(sWalker, "the walker still has a driver");

    // The worker used the switch.
    const auto used = sWorker.Span(ACTORSTATE_Interact);
    fprintf(stderr, "worker: used the switch from frame %d to %d\n", used.first, used.second);
    if (!used.first) return Failed(sWorker, "the worker never used the switch");

    // The rolling robot ran up its lane and walked as it slowed at its end.
    const auto run = sRoller.Span(ACTORSTATE_RQRun), walk = sRoller.Span(ACTORSTATE_RQWalk);
    float north = 1e9f;
    for (const WatchedActor::Frame& f : sRoller.frames) north = std::min(north, f.z);
    fprintf(stderr, "rolling robot: ran from frame %d to %d, walked from %d to %d, %.0f at its northmost\n", run.first,
            run.second, walk.first, walk.second, north);
    if (!run.first || !walk.first) return Failed(sRoller, "the rolling robot did not both run and walk");
    if (north > -300.0f) return Failed(sRoller, "the rolling robot did not go up its lane");
    return 0;
}

TEST(SampleLevelArmouryYard, TheLauncherTheSpikesThePilotTheWorkerAndTheRollingRobot) {
    Clear();
    // Frame 300: the player on the walk with the launcher in its hand, the
    // spikes ahead of it, the worker at the switch on the left and the
    // rolling robot in its lane on the right.
    ExpectWatchedLevelPasses("kinds6_armoury", "kinds6_armoury.txt", 900, Check, "t46", Watch,
                             {300, "t46_armoury_frame300.png"});
}

}  // namespace
}  // namespace armouryyard
