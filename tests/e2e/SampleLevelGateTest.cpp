// The gate yard, the sample level "t15" (data/input/gate.txt): the player
// character, the sample hero, breaks the barrel "TestBarrel" in front of it
// with two blows of its sword, then walks into the trigger before the gate
// "TestGate", which opens it, while the spikes "TestSpikes" beside the path go
// on for 2 s and off for 3 s throughout. The broken barrel lets out force
// energy ("ForceEnergy" in its script), which flies to the hero.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/ForceEnergyWatch.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gateyard {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Gate: ", 0) == 0 || line.rfind("Trap: ", 0) == 0 || line.rfind("Destructable: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "gate yard: %s\n", what);
    return 1;
}

ForceEnergySeen sSeen;

void Watch(int) { sSeen.Watch(); }

int Count(const std::string& text) {
    int n = 0;
    for (const std::string& line : gWatched.out) n += line == text;
    return n;
}

int Check() {
    // The gate stays shut until the player walks into its trigger, after the
    // barrel is broken, and opens once.
    if (!gWatched.InOrder({"Level t15 start script", "Destructable: TestBarrel 50 destroyed (PropDestroyed)",
                           "barrel broken", "gate trigger", "Gate: TestGate 52 opened"}))
        return Failed("the barrel is broken, the player walks into the trigger and the gate opens");
    if (Count("Destructable: TestBarrel 50 destroyed (PropDestroyed)") != 1 || Count("Gate: TestGate 52 opened") != 1)
        return Failed("one destruction, one opening");
    // 900 frames are 15 s: on at 0, off at 2, on at 5, off at 7, on at 10, off at 12.
    if (Count("Trap: TestSpikes 51 on") != 3 || Count("Trap: TestSpikes 51 off") != 3)
        return Failed("the spikes cycle three times");
    if (sSeen.mostBalls == 0 || sSeen.updatesAttracting == 0 || sSeen.arrivals == 0)
        return Failed("the barrel's force energy flies to the hero and arrives");
    return 0;
}

TEST(SampleLevelGate, TheHeroBreaksTheBarrelAndItsTriggerOpensTheGateBesideTheCyclingSpikes) {
    // Frame 420: the barrel gone, the hero walking up to the shut grey gate
    // over the striped square, the crate to the left and the spikes to the
    // right, inside the yard's brick walls. Frame 510: the gate turned
    // edge-on, the hero beside it.
    ExpectWatchedLevelPasses("gate", "gate.txt", 900, Check, "t15", Watch, {420, "t15_gate_frame420.png"}, "",
                             {510, "t15_gate_frame510.png"});
}

}  // namespace
}  // namespace gateyard
