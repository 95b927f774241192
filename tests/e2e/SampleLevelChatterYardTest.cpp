// The chatter yard, the sample level "t47" (data/input/misc7_chatter.txt):
// the gunner north of the player character, the sample hero, takes the hero
// for its target and opens fire on it, raising its brain's events "Alert"
// and "Attack": on each it says its chatter of that kind and the yard's
// script prints what it heard. The hero walks north through two triggers:
// the first marks the gunner as the target of the hero's moment, the second
// takes the mark away.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/Property_Sound.h"
#include "game/Entities/Core/World.h"
#include "game/Properties/Properties.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace chatteryard {
namespace {

// The gunner's unique id in "t47_a.lv3".
constexpr int kGunner = 30;

struct Seen {
    int markedFrames = 0;      // frames the gunner was the hero's mark
    bool markedAtEnd = false;  // the mark at the last frame
    std::string phrases;       // the phrase kinds of the gunner's chatter, in its order
};
Seen sSeen;

void Watch(int) {
    GameEntity* e = World::Find(kGunner);
    Actor* gunner = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
    if (!gunner) return;
    if (gunner->bHeroMomentTarget) sSeen.markedFrames++;
    sSeen.markedAtEnd = gunner->bHeroMomentTarget;
    if (!sSeen.phrases.empty() || !gunner->pProperties) return;
    for (Property** p = gunner->pProperties->Array(); *p; p++)
        if (auto* chatter = dynamic_cast<Property_ChatterEvent*>(*p))
            sSeen.phrases += std::to_string(chatter->phraseType) + " ";
}

int Check() {
    if (gWatched.seen.empty()) return 1;
    if (!gWatched.InOrder({"AI: T47Gunner 30 targets TestHero 1", "the gunner calls out: it has seen the hero",
                           "the gunner calls out as it opens fire", "the first trigger marks the gunner",
                           "the second trigger takes the mark away"})) {
        fprintf(stderr, "chatteryard: the lines of the alert, the attack and the mark are not all there in order\n");
        return 1;
    }
    // "Alert" is the alert phrase (1), "Attack" the attack phrase (2).
    fprintf(stderr, "chatteryard: phrases %s, marked %d frames\n", sSeen.phrases.c_str(), sSeen.markedFrames);
    if (sSeen.phrases != "1 2 ") return 1;
    // Marked between the two triggers only.
    if (sSeen.markedFrames < 10 || sSeen.markedAtEnd) return 1;
    return 0;
}

TEST(SampleLevelChatterYard, TheGunnerCallsOutAndTheTriggersMarkIt) {
    sSeen = Seen{};
    // Frame 270: the hero on the walk between the triggers, the gunner ahead
    // of it by the far wall of the signal yard's steel walls.
    ExpectWatchedLevelPasses("chatteryard", "misc7_chatter.txt", 600, Check, "t47", Watch,
                             {270, "t47_chatter_frame270.png"});
}

}  // namespace
}  // namespace chatteryard
