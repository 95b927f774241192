// The hero's yard, the sample level "t68" (data/input/abilities_yard.txt): on
// the force yard's ground the hand-force hero enters the big-head cheat on
// the remote's cross, after which its head node takes a world matrix of its
// own every frame; then it swings, and the push its swing lets go from its
// right hand throws back the dummy ahead of it, whose weapon arm stops
// aiming while it flies; then it lets go a force blast from the same hand.
#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Abilities/RangedAttackAbility.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Core/ActorStates.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/GameInfo/GlobalData.h"
#include "qv/render/Animation.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace heroyard {
namespace {

WatchedActor sHero(1, "hero");
WatchedActor sDummy(41, "dummy");

// Per frame: whether the cheat was on, whether the hero's head node had a
// world matrix of its own, and whether the dummy, flying from the push, still
// aimed its weapon arm.
int sCheatFrames = 0, sHeadFrames = 0, sHeadBeforeCheat = 0, sAimingWhilePushed = 0, sPushedFrames = 0;
bool sArmSet = false, sShieldAnims = false;

void Watch(int) {
    sHero.Record();
    sDummy.Record();
    const bool cheat = (gb.m_cheatMask & 0x1) != 0;
    if (cheat) sCheatFrames++;
    if (Actor* hero = sHero.Get(); hero && hero->pModel) {
        Animation* anim = QVModel_GetAnimation(hero->pModel);
        const int head = anim ? QVAnimation_GetNodeIndex(anim, "z_Head") : -1;
        const bool own = head >= 0 && anim->frames[head].matrixPosition == AMP_ReplaceWorld;
        if (own && cheat) sHeadFrames++;
        if (own && !cheat) sHeadBeforeCheat++;
    }
    if (Actor* dummy = sDummy.Get()) {
        sArmSet = sArmSet || dummy->pArmOverride != nullptr;
        sShieldAnims = sShieldAnims || (dummy->Descriptor() && dummy->Descriptor()->m_pShieldAnims);
        if (dummy->pSM && dummy->pSM->iState == ACTORSTATE_ForcePushed) {
            sPushedFrames++;
            if (dummy->pWeaponLookAtAbility && dummy->pWeaponLookAtAbility->m_bEnabled) sAimingWhilePushed++;
        }
    }
}

int Failed(const char* what) { return sDummy.Failed("hero yard", what); }

int Check() {
    if (gWatched.seen.size() < 400) return Failed("no player");
    if (!gWatched.InOrder({"Level t68 start script", "Actor: T68Dummy 41 thrown back by the player's force push",
                           "Actor: the player's first force blast"}))
        return Failed("the level's start, the swing's push and the blast");
    // The cheat's eight presses end at frame 90: the head is its own from
    // then on (once the hero's animation has its custom matrices, which its
    // head's look-at takes a few frames later), never before.
    if (sCheatFrames < 450) return Failed("the big-head cheat did not come on");
    if (sHeadBeforeCheat != 0) return Failed("the head took its own matrix before the cheat");
    if (sHeadFrames < sCheatFrames - 30) return Failed("the head did not follow the cheat every frame");
    if (!sArmSet) return Failed("the dummy has no arm to aim");
    if (!sShieldAnims) return Failed("the dummy's type has no shield animations");
    if (sPushedFrames < 5) return Failed("the dummy was not thrown back");
    if (sAimingWhilePushed != 0) return Failed("the dummy's weapon arm aimed while it flew");
    return 0;
}

TEST(SampleLevelHeroYard, TheBigHeadCheatAndThePushAndBlastFromTheHand) {
    // Frame 230: the hero at the end of its swing, the dummy ahead of it.
    ExpectWatchedLevelPasses("heroyard", "abilities_yard.txt", 600, Check, "t68", Watch,
                             {230, "t68_yard_frame230.png"});
}

}  // namespace
}  // namespace heroyard
