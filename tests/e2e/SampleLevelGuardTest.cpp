// The guard of the sample level "TS1_01" ("TestGuard", team "Enemy", with the
// sword "TestSword") in the run `make run` plays (data/input/strike.txt): two
// seconds in it walks down the east side of the graph "t1_nav" toward its
// south-east node; near it, its interrupt goal finds the closest enemy its team
// sees, the player character standing at its spawn, and attacks it: it closes
// in and swings, and each blow lands (the hero's auto-block turns it, or the
// hero takes it). The run says, in this order, that the guard walks to the
// node, is alerted, targets the player and strikes it, then that it walks back
// up to the north-east node; it targets nobody else, strikes nobody else, and
// comes within the sword's reach of the player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/Entities/Core/World.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace guard {
namespace {

// The guard's unique id in "t1_a.lv3".
constexpr int kGuardId = 31;

const char kWalksDown[] = "AI: TestGuard 31 walks to node SE";
const char kAlerted[] = "AI: TestGuard 31 is alerted";
const char kTargetsPlayer[] = "AI: TestGuard 31 targets TestHero 1";
const char kWalksBack[] = "AI: TestGuard 31 walks to node NE";
// A blow on the hero: turned by its block, or taken.
const char kBlocked[] = "Actor: TestHero 1 blocked a hit from TestGuard 31";
const char kTaken[] = "Actor: TestHero 1 took ";
const char kFromGuard[] = " from TestGuard 31";

// The guard's nearest approach to the player character, across the floor.
float sNearest = 1e9f;

void Watch(int) {
    GameEntity* g = World::Find(kGuardId);
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* a = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    if (!g || !g->pLocalToWorld || !a || !a->pLocalToWorld) return;
    const float* gm = g->pLocalToWorld->m[3];
    const float* am = a->pLocalToWorld->m[3];
    sNearest = std::fmin(sNearest, std::hypot(gm[0] - am[0], gm[2] - am[2]));
}

// Says what failed, with the guard's lines and the blows it dealt.
int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: TestGuard 31 ", 0) == 0 || line.find(" from TestGuard 31") != std::string::npos)
            fprintf(stderr, "guard: %s\n", line.c_str());
    return gWatched.Failed("guard", what);
}

bool Contains(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }
bool IsBlowOnHero(const std::string& line) {
    return line == kBlocked || (line.rfind(kTaken, 0) == 0 && Contains(line, kFromGuard));
}

// The index of the first line from `from` on that `match` accepts (or the end).
size_t FirstFrom(size_t from, bool (*match)(const std::string&)) {
    size_t i = from;
    while (i < gWatched.out.size() && !match(gWatched.out[i])) i++;
    return i;
}
size_t FirstAt(size_t from, const char* line) {
    size_t i = from;
    while (i < gWatched.out.size() && gWatched.out[i] != line) i++;
    return i;
}

int Check() {
    if (gWatched.Printed(kAlerted) != 1) return Failed("the guard was not alerted once");
    for (const std::string& line : gWatched.out) {
        if (line.rfind("AI: TestGuard 31 targets ", 0) == 0 && line != kTargetsPlayer)
            return Failed("the guard targeted someone other than the player");
        if (Contains(line, kFromGuard) && !IsBlowOnHero(line))
            return Failed("the guard struck someone other than the player");
    }
    const size_t end = gWatched.out.size();
    const size_t walks = FirstAt(0, kWalksDown);
    const size_t alerted = FirstAt(walks, kAlerted);
    const size_t targets = FirstAt(alerted, kTargetsPlayer);
    const size_t blow = FirstFrom(targets, IsBlowOnHero);
    const size_t back = FirstAt(blow, kWalksBack);
    if (walks == end) return Failed("the guard did not set out on its patrol");
    if (alerted == end || targets == end) return Failed("the guard did not notice the player on its patrol");
    if (blow == end) return Failed("no blow of the guard landed on the player");
    if (back == end) return Failed("the guard did not walk on after its blows");
    fprintf(stderr, "guard: nearest approach %.0f\n", sNearest);
    if (sNearest > 130.0f) return Failed("the guard never came within the sword's reach of the player");
    return 0;
}

TEST(SampleLevelGuard, TheGuardPatrolsNoticesThePlayerClosesInAndStrikes) {
    ExpectWatchedLevelPasses("guard", "strike.txt", 900, Check, "TS1_01", Watch);
}

}  // namespace
}  // namespace guard
