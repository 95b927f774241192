// The gun rack, the sample level "t90" (data/input/weap13_rack.txt): the
// sample actor, no hero, walks up the walk over the launcher's rack, which
// puts the launcher in its right hand and its sword aside, and over the
// thrower's, whose thrower takes the launcher's place (the sword comes back
// for a moment and is put aside again); it throws the thrower's two
// grenades along the aimed arc, and with the last one gone the sword is back.
// Round it the rocketeer's rockets fly curved paths at the dummy that
// raises its guard, the heavy gunner's bolts are turned back by the guard's
// sword, the kneeler fires from a crouch until its target falls and then
// stands up and walks off, the charge gunner charges its gun as it aims and
// the sapper picks its mine dropper and lays mines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace gunrack {
namespace {

// The unique ids of "t90_a.lv3".
WatchedActor sKneeler(64, "kneeler");
WatchedActor sChargeGunner(66, "charge gunner");
std::vector<std::string> sHeld;  // each new item in the player's right hand, in order
bool sShieldAnims = false;       // the guarding dummy's type has its shield animations

void Watch(int) {
    sKneeler.Record();
    sChargeGunner.Record();
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* info = pm ? pm->pPlayers[0] : nullptr;
    if (Actor* p = info && info->hEntity.IsValid() ? info->hEntity.pActor : nullptr) {
        AttachedItem* item = p->pAttachments ? p->GetItem(ItemLocation_Slot1) : nullptr;
        const std::string held = item ? QVProp_TypeName(item) : "";
        if (sHeld.empty() || sHeld.back() != held) sHeld.push_back(held);
    }
    GameEntity* dummy = World::Find(61);
    const ActorDescriptor* d = dummy && dummy->IsActor() ? static_cast<Actor*>(dummy)->Descriptor() : nullptr;
    sShieldAnims = d && d->m_pShieldAnims;
}

void Clear() {
    sKneeler.frames.clear();
    sChargeGunner.frames.clear();
    sHeld.clear();
    sShieldAnims = false;
}

int Failed(const char* what) { return gWatched.Failed("gun rack", what); }

int Check() {
    if (gWatched.seen.empty() || sKneeler.frames.empty() || sChargeGunner.frames.empty())
        return Failed("no player, kneeler or charge gunner");

    // The player's guns: the launcher puts the sword aside; the thrower takes
    // the launcher's place (the sword, back for that moment, is put aside
    // again within the frame); the thrower's last grenade gone, the sword is
    // back for good.
    if (!gWatched.InOrder({"Collectable: T46Launcher 40 collected by T90Biped 1",
                           "Attachments: TestSword back in slot 0 of T90Biped 1 in place of TestRocketLauncher",
                           "Collectable: T90ThrowerRack 41 collected by T90Biped 1",
                           "Actor: the player's first secondary fire",
                           "Attachments: TestSword back in slot 0 of T90Biped 1 in place of T90GrenadeThrower"}))
        return Failed("the lines of the player's guns");
    std::string held;
    for (const std::string& h : sHeld) held += (held.empty() ? "" : " ") + h;
    fprintf(stderr, "gun rack: the right hand held %s\n", held.c_str());
    if (held != "TestSword TestRocketLauncher T90GrenadeThrower TestSword")
        return Failed("the right hand's items did not follow one another so");

    // The rockets fly their curved paths, and strike the dummy.
    const long curved = gWatched.PrintedStarting("Rocket: T90Rocket 0 fired by T90Rocketeer 60 along a curved path");
    const long struck = gWatched.PrintedStarting("Actor: T90ShieldDummy 61 took 30 damage from T90Rocketeer 60");
    fprintf(stderr, "gun rack: %ld curved rockets, %ld struck the dummy\n", curved, struck);
    if (curved < 3 || struck < 2) return Failed("the rockets did not fly their curved paths to the dummy");
    if (!sShieldAnims) return Failed("the guarding dummy has no shield animations");

    // The heavy bolts come back off the guard's sword, which no bolt hurts.
    const long turned = gWatched.PrintedStarting("Laser: a bolt of T90HeavyGunner 62 turned back by T90Guard 63");
    fprintf(stderr, "gun rack: %ld bolts turned back\n", turned);
    if (turned < 1) return Failed("no heavy bolt was turned back");
    if (gWatched.PrintedStarting("Actor: T90Guard 63 took") != 0) return Failed("a bolt hurt the guard");

    // The kneeler fires from its crouch until its target falls, stands up
    // (the crouch's end played, back to idle) and walks off south.
    if (!gWatched.InOrder({"AI: T90Kneeler 64 targets T90KneelTarget 68", "Actor: T90KneelTarget 68 dies"}))
        return Failed("the kneeler's target did not fall to it");
    const auto crouched = sKneeler.Span(ACTORSTATE_CrouchingFire);
    const WatchedActor::Frame* after = sKneeler.At(crouched.second + 1);
    fprintf(stderr, "kneeler: crouched from frame %d to %d, then state %d, at z %.0f at the end\n", crouched.first,
            crouched.second, after ? after->state : -1, sKneeler.frames.back().z);
    if (!crouched.first || !after || after->state != ACTORSTATE_Idle)
        return sKneeler.Failed("gun rack", "the kneeler did not crouch and stand up to idle");
    if (sKneeler.frames.back().z < -100.0f) return sKneeler.Failed("gun rack", "the kneeler did not walk off south");

    // The charge gunner aims its charge laser; the sapper picks its dropper.
    const auto aimed = sChargeGunner.Span(ACTORSTATE_FireSecondary);
    fprintf(stderr, "charge gunner: aimed from frame %d to %d\n", aimed.first, aimed.second);
    if (!aimed.first) return sChargeGunner.Failed("gun rack", "the charge gunner never aimed its charge laser");
    if (gWatched.PrintedStarting("Mine: T37TimedMine 0 laid by T90Sapper 67") < 2)
        return Failed("the sapper laid no mines");
    return 0;
}

TEST(SampleLevelGunRack, PickedUpGunsCurvingRocketsTurnedBoltsAndTheKneelersEnd) {
    Clear();
    // Frame 390: the player on the walk throwing its first grenade, the
    // guard in the east with its sword out, the rocketeer in the west, the
    // targets beyond.
    ExpectWatchedLevelPasses("weap13_rack", "weap13_rack.txt", 600, Check, "t90", Watch,
                             {390, "t90_rack_frame390.png"});
}

}  // namespace
}  // namespace gunrack
