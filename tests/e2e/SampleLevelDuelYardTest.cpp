// The duel yard, the sample level "t79" (data/input/ai10_duel.txt): the player
// character, a hero whose swing covers it while it swings, stands and swings
// twice a second; the duelist that comes to it and the guard to its east find
// it covered and back off (each leaves its melee for its retreat). In the
// west two allies of the hero fight the sorceress: her first flinch sends her
// into the force's blast, in which she may not be struck; the duelist ally,
// which jumps back from every hurt, runs out of the blast's reach, and the
// swordsman, which can strafe, backs off and then runs clear of the boss
// (its attack's avoid state).
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Brains/AIAttackAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace duelyard {
namespace {

// The unique ids of "t79_a.lv3".
WatchedActor sSorceress(20, "sorceress");
WatchedActor sAllyDuelist(21, "duelist ally");
WatchedActor sSwordsman(22, "swordsman");
WatchedActor sGuard(32, "guard");
WatchedActor sDuelist(40, "duelist");

// What an actor's plain attack action did: frames in each of its states, and
// how often it went from its melee straight into its retreat.
struct AttackWatch {
    int frames[AIAction_Attack::STATE_Count] = {};
    int meleeToRetreat = 0;
    int last = -1;
    void Record(Actor* a) {
        AIAction_Attack* attack = a && a->pAIBrain ? a->pAIBrain->pAction_Attack : nullptr;
        if (!attack || attack->m_status != AIAction::Active) {
            last = -1;
            return;
        }
        const int s = attack->m_pSM->iState;
        if (s < 0 || s >= AIAction_Attack::STATE_Count) return;
        frames[s]++;
        if (last == AIAction_Attack::STATE_MeleeAttack && s == AIAction_Attack::STATE_Retreat) meleeToRetreat++;
        last = s;
    }
};
AttackWatch sGuardAttack, sSwordsmanAttack;

void Watch(int) {
    for (WatchedActor* a : {&sSorceress, &sAllyDuelist, &sSwordsman, &sGuard, &sDuelist}) a->Record();
    sGuardAttack.Record(sGuard.Get());
    sSwordsmanAttack.Record(sSwordsman.Get());
}

int Failed(const WatchedActor& who, const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("AI: ", 0) == 0) fprintf(stderr, "  %s\n", line.c_str());
    return who.Failed("duelyard", what);
}

int Check() {
    if (gWatched.Printed("Level t79 start script") != 1) return Failed(sDuelist, "the level's start");
    // The hero's swing covers it: the guard goes from its melee into its
    // retreat, and neither it nor the duelist lands a blow on the hero.
    if (gWatched.Printed("AI: T65Guard 32 backs off from T65Hero 1") < 1 || sGuardAttack.meleeToRetreat < 1)
        return Failed(sGuard, "the guard's retreat out of its melee");
    if (gWatched.Printed("AI: T79Duelist 40 duels T65Hero 1") < 1 ||
        gWatched.Printed("AI: T79Duelist 40 backs off from T65Hero 1") < 1)
        return Failed(sDuelist, "the duelist's duel and its retreat");
    if (gWatched.PrintedStarting("Actor: T65Hero 1 took ") != 0) return Failed(sDuelist, "a blow hurt the hero");

    // The sorceress fights the duelist ally and blasts at her first flinch.
    if (!gWatched.InOrder({"AI: T79Nyxa 20 targets T79Duelist 21"}) ||
        gWatched.PrintedStarting("Actor: T79Nyxa 20 took 25 damage from T79Duelist 21") < 1)
        return Failed(sSorceress, "the sorceress's fight with the duelist ally");
    if (!sSorceress.Span(ACTORSTATE_ForceBlast).first) return Failed(sSorceress, "the sorceress never blasted");
    // Hurt, the duelist ally jumps back (a line and the jump for each); in the
    // blast it runs out of its reach.
    const long jumps = gWatched.Printed("AI: T79Duelist 21 jumps back from T79Nyxa 20");
    if (jumps < 2 || gWatched.PrintedStarting("Actor: T79Duelist 21 took 25 damage from T79Nyxa 20") < jumps)
        return Failed(sAllyDuelist, "the duelist ally's jumps back");
    if (!sAllyDuelist.Span(ACTORSTATE_Jump).first) return Failed(sAllyDuelist, "the duelist ally never jumped");
    if (gWatched.Printed("AI: T79Duelist 21 runs out of the reach of T79Nyxa 20") < 1)
        return Failed(sAllyDuelist, "the duelist ally's run out of the blast");
    // The swordsman backs off from the blasting boss and runs clear of her.
    if (gWatched.Printed("AI: T79Ally 22 backs off from T79Nyxa 20") < 1 ||
        sSwordsmanAttack.frames[AIAction_Attack::STATE_Avoid] < 10)
        return Failed(sSwordsman, "the swordsman's retreat and its run clear of the boss");
    return 0;
}

TEST(SampleLevelDuelYard, CoveredHeroIsLeftAloneAndTheAlliesJumpBackAndRunFromTheBlast) {
    for (WatchedActor* a : {&sSorceress, &sAllyDuelist, &sSwordsman, &sGuard, &sDuelist}) a->frames.clear();
    sGuardAttack = AttackWatch();
    sSwordsmanAttack = AttackWatch();
    // Frame 300: the hero swinging with the duelist before it, the sorceress
    // and the allies fighting at the far end of the yard.
    ExpectWatchedLevelPasses("duelyard", "ai10_duel.txt", 900, Check, "t79", Watch, {300, "t79_duel_frame300.png"});
}

}  // namespace
}  // namespace duelyard
