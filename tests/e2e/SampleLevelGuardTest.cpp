// The guard of the sample level "t1" ("TestGuard", team "Enemy", in the first
// area's north-east corner facing the player's spawn): its brain waits until
// its interrupt goal finds the closest enemy that its team sees, the player
// character, and attacks it; the run says once that the guard is alerted and
// once that it targets the player, and it never targets anyone else.
#include <gtest/gtest.h>

#include <string>

#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace guard {
namespace {

const char kAlerted[] = "AI: TestGuard 31 is alerted";
const char kTargetsPlayer[] = "AI: TestGuard 31 targets TestHero 1";

int Failed(const char* what) { return gWatched.Failed("guard", what); }

int Check() {
    if (gWatched.Printed(kAlerted) != 1) return Failed("the guard was not alerted once");
    if (gWatched.Printed(kTargetsPlayer) != 1) return Failed("the guard did not target the player once");
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: TestGuard 31 targets ", 0) == 0 && line != kTargetsPlayer) {
            fprintf(stderr, "guard: %s\n", line.c_str());
            return Failed("the guard targeted someone other than the player");
        }
    return 0;
}

TEST(SampleLevelGuard, TheGuardIsAlertedByThePlayerAndTargetsIt) {
    ExpectWatchedLevelPasses("guard", "player1.txt", 400, Check);
}

}  // namespace
}  // namespace guard
