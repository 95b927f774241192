// The console yard, the sample level "t19" (data/input/hack.txt): the player
// character, the sample actor, walks up to the console "TestConsole" and uses
// it with the nunchuk's Z, which starts the console's hack; the remote's roll
// then grabs each charge and brings it to its target quadrant, three times,
// which wins the hack, pays 100 force points and, through the console's
// "onEnd" script, opens the gate "TestGate".
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace consoleyard {
namespace {

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("ConsoleHack: ", 0) == 0 || line.rfind("Gate: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    fprintf(stderr, "console yard: %s\n", what);
    return 1;
}

int Check() {
    if (!gWatched.InOrder({"Level t19 start script", "ConsoleHack: TestBiped 1 hacks TestConsole 55",
                           "ConsoleHack: TestConsole 55 hacked: 100 force points", "console hacked",
                           "Gate: TestGate 52 opened"}))
        return Failed("the player starts the hack, wins it for 100 force points and the gate opens");
    // Won, not left: the hack is played through once, without a time-out
    // sending it back to the start.
    if (gWatched.PrintedStarting("ConsoleHack: ") != 2) return Failed("one start and one win, nothing else");
    return 0;
}

TEST(SampleLevelHack, TheRemotesRollWinsTheConsoleHackForOneHundredForcePointsAndTheGateOpens) {
    // Frame 390: the hack panel at the top left over the yard: the ring with
    // its green charge quadrant, the remote icon, the time ring of green
    // segments, the first progress light green above the red ones; the
    // player stands at the console, the gate still shut behind it.
    ExpectWatchedLevelPasses("hack", "hack.txt", 1500, Check, "t19", nullptr, {390, "t19_hack_frame390.png"});
}

}  // namespace
}  // namespace consoleyard
