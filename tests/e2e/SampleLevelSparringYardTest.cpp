// The sparring yard, the sample level "t65" (data/input/states2_sparring.txt):
// the player character, a hero whose swing covers it while it swings, walks
// north to the guards and swings twice a second; the guard that attacks it
// finds it covered and backs off (its attack's retreat). In the west the
// duelist and the shield guard fight: the shield guard raises its shield
// against each of the duelist's attacks (the shield state, entered through
// its attack data), and the duelist, hit, side-steps.
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sparringyard {
namespace {

// The unique ids of "t65_a.lv3".
WatchedActor sGuard(32, "east guard");
WatchedActor sShieldGuard(33, "shield guard");
WatchedActor sDuelist(40, "duelist");
int sRetreatFrames = 0;  // frames the guard's attack spent in its retreat

void Watch(int) {
    for (WatchedActor* a : {&sGuard, &sShieldGuard, &sDuelist}) a->Record();
    Actor* guard = sGuard.Get();
    AIAction_Attack* attack = guard && guard->pAIBrain ? guard->pAIBrain->pAction_Attack : nullptr;
    if (attack && attack->m_status == AIAction::Active && attack->m_pSM->iState == AIAction_Attack::STATE_Retreat)
        sRetreatFrames++;
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0 || line.rfind("Actor: T65", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("sparringyard", what);
}

int Check() {
    // The guard goes for the hero and, the hero's swing covering it, backs off.
    if (!gWatched.InOrder({"AI: T65Guard 32 targets T65Hero 1", "AI: T65Guard 32 backs off from T65Hero 1"}))
        return Failed(sGuard, "the lines of the guard's attack and its retreat");
    if (sRetreatFrames < 10) return Failed(sGuard, "the guard's attack was hardly ever in its retreat");
    // The hero's swing is what covers it: no blow of the guard lands while it swings.
    if (gWatched.PrintedStarting("Actor: T65Hero 1 took ") != 0) return Failed(sGuard, "a guard's blow hurt the hero");

    // The shield guard and the duelist fight; the shield goes up against the
    // duelist's attacks, and only against them.
    if (!gWatched.InOrder({"AI: T65ShieldGuard 33 targets T65Duelist 40", "AI: T65Duelist 40 duels T65ShieldGuard 33"}))
        return Failed(sShieldGuard, "the lines of the duel");
    const long shields = gWatched.Printed("Actor: T65ShieldGuard 33 raises its shield against T65Duelist 40");
    if (shields < 3 || gWatched.PrintedStarting("Actor: T65ShieldGuard 33 raises its shield") != shields)
        return Failed(sShieldGuard, "the shield guard's shield");
    const auto shield = sShieldGuard.Span(ACTORSTATE_Shield);
    if (!shield.first) return Failed(sShieldGuard, "the shield guard was never in its shield state");
    // Hit, the duelist side-steps: a line and the state for each step.
    const long steps = gWatched.PrintedStarting("Actor: T65Duelist 40 side-steps ");
    if (steps < 1 || gWatched.PrintedStarting("Actor: T65Duelist 40 took ") < 1)
        return Failed(sDuelist, "the duelist's side-steps");
    if (!sDuelist.Span(ACTORSTATE_SideStep).first) return Failed(sDuelist, "the duelist never side-stepped");
    return 0;
}

TEST(SampleLevelSparringYard, GuardsBackOffTheShieldGoesUpAndTheDuelistSideSteps) {
    for (WatchedActor* a : {&sGuard, &sShieldGuard, &sDuelist}) a->frames.clear();
    sRetreatFrames = 0;
    // Frame 600: the yard from high above, the hero swinging between the two
    // guards, the duelist and the shield guard fighting across the walk.
    ExpectWatchedLevelPasses("sparringyard", "states2_sparring.txt", 900, Check, "t65", Watch,
                             {600, "t65_sparring_frame600.png"});
}

}  // namespace
}  // namespace sparringyard
