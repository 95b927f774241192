// The record yard, the sample level "t63" (data/input/misc9_records.txt): the
// hero carries its own aiming reticle, which follows the remote's pointer; it
// walks north through the walk's trigger (its target "Player1"), whose script
// switches the cover point beside the walk off, and on to the challenge
// checkpoint, which sees it arrive with no challenge running. The streak
// fountain west of the walk throws its light streaks meanwhile.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/Entities/Core/World.h"
#include "game/UI/Hud/Reticle.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace recordyard {
namespace {

struct Seen {
    int updates = 0;          // updates with the player's actor in slot 0
    int idOneIsPlayer = 0;    // of those, the updates where unique id 1 resolved to it
    int idOneIsOther = 0;     // ... and where it resolved to another prop
    int reticleOwned = 0;     // the updates its reticle was enabled and answered to it
    float reticleX = 0.0f, reticleY = 0.0f;  // the reticle's last screen place
    float viewW = 0.0f, viewH = 0.0f;         // and the HUD rectangle it lies in
};
Seen sSeen;

void Watch(int) {
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* a = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    if (!a) return;
    sSeen.updates++;
    // Scripts and triggers name the player "Player1", the unique id 1.
    if (GameEntity* one = World::Find(1)) (one == a ? sSeen.idOneIsPlayer : sSeen.idOneIsOther)++;
    if (Reticle* r = a->m_reticle; r && r->m_isEnabled && r->m_owner == static_cast<HudActor*>(a)) {
        sSeen.reticleOwned++;
        sSeen.reticleX = r->m_screenPosPixel.x;
        sSeen.reticleY = r->m_screenPosPixel.y;
        sSeen.viewW = r->m_viewDimensions.x;
        sSeen.viewH = r->m_viewDimensions.y;
    }
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("CheckPoint: ", 0) == 0 || line.rfind("CoverPoint: ", 0) == 0 || line.rfind("the hero", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return gWatched.Failed("record yard", what);
}

int Check() {
    if (!gWatched.InOrder({"CheckPoint: checkpoint 631 (number 1) waits for a player", "Level t63 start script",
                           "the hero crosses the walk", "CoverPoint: T63Cover switched off",
                           "CheckPoint: checkpoint 631 (number 1) reached by T63Hero 1 with no challenge running"}))
        return Failed("the lines of the trigger, the cover point and the checkpoint");
    if (gWatched.PrintedStarting("CheckPoint: ") != 2) return Failed("the checkpoint said more than it should");
    fprintf(stderr,
            "record yard: %d updates, id 1 the player in %d and another prop in %d, reticle owned in %d, at (%.0f, "
            "%.0f) of %.0f x %.0f\n",
            sSeen.updates, sSeen.idOneIsPlayer, sSeen.idOneIsOther, sSeen.reticleOwned, sSeen.reticleX, sSeen.reticleY,
            sSeen.viewW, sSeen.viewH);
    if (sSeen.idOneIsPlayer == 0 || sSeen.idOneIsOther != 0) return Failed("the unique id 1 named another prop");
    if (sSeen.reticleOwned != sSeen.updates) return Failed("the hero did not hold its enabled reticle throughout");
    // The remote points right of and above the middle: the reticle follows.
    if (!(sSeen.reticleX > sSeen.viewW * 0.5f && sSeen.reticleY < sSeen.viewH * 0.5f))
        return Failed("the reticle does not follow the pointer");
    return 0;
}

TEST(SampleLevelRecordYard, TheHeroCrossesTheTriggerToTheCheckpointWithItsReticle) {
    sSeen = {};
    // Frame 240: the yard from the south, the hero on the checkpoint's
    // plinth, its reticle up and to the right, the fountain's faint streaks
    // beside it.
    ExpectWatchedLevelPasses("record yard", "misc9_records.txt", 420, Check, "t63", Watch,
                             {240, "t63_records_frame240.png"});
}

}  // namespace
}  // namespace recordyard
