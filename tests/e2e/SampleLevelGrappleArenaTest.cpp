// The grapple arena, the sample level "t190" (data/input/grapple19_arena.txt):
// the hero walks into the trigger that starts the first hover fight at its
// middle stage. The grapple boss fires its laser from where its cloak drops,
// flies to another hover node and throws its grapple: its arm, a rope weapon,
// flies out at the crate nearest it, holds on it and is pulled back with the
// crate riding its head; the crate hangs at the boss's hand and is thrown at
// the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "game/Entities/AttachedItems/RangedMeleeWeapon.h"
#include "game/Entities/BossFight/OrvanDrask.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace grapplearena {
namespace {

// The fight's boss (the fight's id 70 plus 3293274) and the crate of "t190_a.lv3".
constexpr int kBossId = 3293344, kCrateId = 5;

// Each update with the boss in play: its state, its arm's throw state and
// whether the arm's damage (and so its rope) is on, the crate's place and
// its distance from the boss's hand.
struct Seen {
    int frame;
    int state;
    int arm;
    bool armOut;
    QVVector3 crate;
    float crateToHand;
};
std::vector<Seen> sSeen;

void Watch(int update) {
    GameEntity* e = World::Find(kBossId);
    OrvanDrask* boss = e ? dynamic_cast<OrvanDrask*>(e) : nullptr;
    GameEntity* crate = World::Find(kCrateId);
    if (!boss || !crate) return;
    AttachedItem* item = boss->GetItem(ItemLocation_Slot2);
    RangedMeleeWeapon* arm = item ? dynamic_cast<RangedMeleeWeapon*>(item) : nullptr;
    if (!arm) return;
    sSeen.push_back({update, boss->OrvanState(), arm->m_state, arm->m_bDamageEnabled, crate->GetPos(),
                     (crate->GetPos() - arm->GetPos()).Magnitude()});
}

int Failed(const char* what) {
    for (size_t i = 0; i < sSeen.size(); i++)
        if (i == 0 || sSeen[i - 1].state != sSeen[i].state || sSeen[i - 1].arm != sSeen[i].arm ||
            sSeen[i - 1].armOut != sSeen[i].armOut || i % 30 == 0)
            fprintf(stderr, "  frame %d: boss state %d, arm %d%s, crate at (%.0f, %.0f, %.0f), %.0f from the hand\n",
                    sSeen[i].frame, sSeen[i].state, sSeen[i].arm, sSeen[i].armOut ? " out" : "", sSeen[i].crate.x,
                    sSeen[i].crate.y, sSeen[i].crate.z, sSeen[i].crateToHand);
    return gWatched.Failed("grapple arena", what);
}

int Check() {
    const std::string boss = "OrvanDrask: T190GrappleBoss 10000 ";
    if (!gWatched.InOrder({"Level t190 start script", "boss fight", boss + "throws its grapple"}))
        return Failed("the trigger starts the fight and the boss throws its grapple once");
    // The arm's throw states while it is out, in the order they change:
    // thrown, held on the crate, pulled back.
    std::vector<int> order;
    for (const Seen& s : sSeen)
        if (s.state == OrvanDrask::STATE_Graple && s.armOut && (order.empty() || order.back() != s.arm))
            order.push_back(s.arm);
    if (order != std::vector<int>{RTS_Thrown, RTS_Held, RTS_Retracting})
        return Failed("the arm thrown, held on the crate and pulled back");
    // The crate stands on the ground while the arm flies out; it rides the
    // retracting head up to the hand, hangs there, and is thrown back down.
    size_t out = 0;
    while (out < sSeen.size() && !sSeen[out].armOut) out++;
    if (out == sSeen.size() || sSeen[out].crate.y > 5.0f) return Failed("the crate on the ground as the arm flies out");
    size_t held = out;
    while (held < sSeen.size() && !(sSeen[held].crate.y > 500.0f && sSeen[held].crateToHand < 150.0f)) held++;
    if (held == sSeen.size()) return Failed("the crate pulled up to the boss's hand");
    size_t thrown = held;
    while (thrown < sSeen.size() && sSeen[thrown].state == OrvanDrask::STATE_Graple) thrown++;
    size_t landed = thrown;
    while (landed < sSeen.size() && sSeen[landed].crate.y > 5.0f) landed++;
    if (landed == sSeen.size() || sSeen[landed].crateToHand < 400.0f) return Failed("the crate thrown away from the boss");
    return 0;
}

TEST(SampleLevelGrappleArena, TheHoverBossPullsTheCrateInOnItsArmAndThrowsIt) {
    sSeen.clear();
    // Frame 540: the boss hovering over the arena, its arm's glowing rope
    // down to the crate it has caught and starts to pull in, the hero south
    // of it; the boss's health meter along the bottom.
    ExpectWatchedLevelPasses("grapple19_arena", "grapple19_arena.txt", 900, Check, "t190", Watch,
                             {540, "t190_grapple19_frame540.png"});
}

}  // namespace
}  // namespace grapplearena
