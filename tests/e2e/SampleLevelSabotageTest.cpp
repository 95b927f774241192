// The sabotage robot's field, the sample level "t5": while the hero stands
// still, the sabotage robot (id 20, 1200 north of it) swarms the hero, climbing
// toward it, charges at it along its charge spline, glides out of the charge
// and hovers on the spot, then swarms again: it flies to its ring round the
// hero and circles there until its cool-down lets it charge again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sabotage {
namespace {

constexpr int kRobotId = 20;
const char* const kSwarms = "Sabotage: TestSabotage 20 swarms TestHero 1";
const char* const kCharges = "Sabotage: TestSabotage 20 charges TestHero 1";
const char* const kHovers = "Sabotage: TestSabotage 20 hovers";
const char* const kCircles = "Sabotage: TestSabotage 20 circles TestHero 1";

WatchedActor sRobot(kRobotId, "sabotage robot");

void Watch(int) { sRobot.Record(); }

int Failed(const char* what) { return sRobot.Failed("sabotage", what); }

// The hero stands at the origin.
float FromHero(const WatchedActor::Frame& f) { return std::sqrt(f.x * f.x + f.z * f.z); }

// The frames of the robot's first spell in `state` from index `from` on: [begin, end).
struct Spell {
    size_t begin, end;
};
Spell FirstSpell(int state, size_t from = 0) {
    const std::vector<WatchedActor::Frame>& f = sRobot.frames;
    size_t b = from;
    while (b < f.size() && f[b].state != state) b++;
    size_t e = b;
    while (e < f.size() && f[e].state == state) e++;
    return {b, e};
}

int Check() {
    // The run's lines: a swarm, a charge, a hover, a swarm again that reaches the
    // ring, a second charge and hover, in this order.
    const std::vector<std::string> steps = {kSwarms, kCharges, kHovers, kSwarms, kCircles, kCharges, kHovers};
    size_t at = 0;
    for (const std::string& step : steps) {
        while (at < gWatched.out.size() && gWatched.out[at] != step) at++;
        if (at == gWatched.out.size()) {
            fprintf(stderr, "missing in its place: %s\n", step.c_str());
            return Failed("the robot's moves in order");
        }
        at++;
    }
    if (gWatched.PrintedStarting("Sabotage: TestSabotage 20 ") != gWatched.PrintedStarting("Sabotage: "))
        return Failed("another robot reported");

    const std::vector<WatchedActor::Frame>& f = sRobot.frames;
    // The first swarm: from its place 1200 north it climbs toward the hero.
    const Spell swarm = FirstSpell(ACTORSTATE_SabotageSwarmTarget);
    if (swarm.end >= f.size() || swarm.end - swarm.begin < 10) return Failed("the first swarm");
    const WatchedActor::Frame &s0 = f[swarm.begin], &s1 = f[swarm.end - 1];
    if (FromHero(s0) < 1150.0f || FromHero(s1) > FromHero(s0) - 200.0f || s1.y < s0.y + 30.0f)
        return Failed("the swarm closes in and climbs");
    // In the charge band (6 to 9 m from the hero) it charges: it sweeps 400 or more
    // along the spline toward the hero and ends nearer it than it began.
    const Spell charge = FirstSpell(ACTORSTATE_QKChargeAttack, swarm.end);
    if (charge.begin != swarm.end || charge.end >= f.size()) return Failed("the charge follows the swarm");
    const WatchedActor::Frame &c0 = f[charge.begin], &c1 = f[charge.end - 1];
    const float dHero0 = std::sqrt(c0.x * c0.x + c0.y * c0.y + c0.z * c0.z);
    if (dHero0 <= 600.0f || dHero0 >= 900.0f) return Failed("the charge starts in the band");
    if (std::hypot(c1.x - c0.x, c1.z - c0.z) < 400.0f || FromHero(c1) > FromHero(c0) - 400.0f)
        return Failed("the charge sweeps at the hero");
    // It glides out of the charge, then hovers where the glide left it before it
    // swarms again.
    const Spell glide = FirstSpell(ACTORSTATE_QKChargeAttackEnd, charge.end);
    if (glide.begin != charge.end || glide.end >= f.size()) return Failed("the glide follows the charge");
    const Spell hover = FirstSpell(ACTORSTATE_QKHover, glide.end);
    if (hover.begin != glide.end || hover.end >= f.size()) return Failed("the hover follows the glide");
    if (hover.end - hover.begin < 30) return Failed("the hover lasts");
    for (size_t i = hover.begin; i < hover.end; i++)
        if (std::hypot(f[i].x - f[hover.begin].x, f[i].z - f[hover.begin].z) > 1.0f)
            return Failed("the hover stays on its spot");
    // The second swarm ends on the ring: for its last two seconds before the
    // next charge the robot keeps 6 to 9.5 m from the hero across the ground,
    // 2.3 to 3.3 m over it, and moves round it.
    const Spell circle = FirstSpell(ACTORSTATE_SabotageSwarmTarget, hover.end);
    if (circle.begin != hover.end || circle.end >= f.size() || f[circle.end].state != ACTORSTATE_QKChargeAttack)
        return Failed("the swarm between the hover and the next charge");
    if (circle.end - circle.begin < 120) return Failed("the circling lasts");
    float round = 0.0f;
    for (size_t i = circle.end - 60; i < circle.end; i++) {
        if (FromHero(f[i]) < 600.0f || FromHero(f[i]) > 950.0f || f[i].y < 230.0f || f[i].y > 330.0f)
            return Failed("the robot circles on its ring");
        round += std::hypot(f[i].x - f[i - 1].x, f[i].z - f[i - 1].z);
    }
    if (round < 30.0f) return Failed("the robot moves round the hero");
    return 0;
}

TEST(SampleLevelSabotage, TheRobotSwarmsTheHeroChargesAtItHoversAndCircles) {
    // Frame 400: the violet robot hovering near the hero over the dark steel
    // plates, the walls and two glowing pillars beyond, under the sky.
    ExpectWatchedLevelPasses("sabotage", "sabotage.txt", 800, Check, "t5", Watch, {400, "t5_sabotage_frame400.png"});
}

}  // namespace
}  // namespace sabotage
