// The sail yard, the sample level "t81" (data/input/render10_sail.txt): the
// sail's boom swings about its mast under the sail's animation script and
// drags the cloth's pinned top row round with it (skinned to the boom's
// node); the free part falls against the crate under it (a hull of the
// model) and against the shared table top and peg (the model's "r_p_g_"
// plane and capsule). A gunner's bolts light the meadow grass they fly over
// (each shot's flash a terrain omni light) until the target falls, its death
// anim shaking the camera for the length its event's parameter gives; the
// greeting's subtitle is drawn marked up, a word in the debug font, which is
// a page font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/Camera/CameraEffects.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraPlayer.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/World.h"
#include "game/Props/Lights/GameLightManager.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace sailyard {
namespace {

// The unique id of the sail in "t81_a.lv3", which stands at (200, 0, 150).
const int kSail = 30;
const float kX = 200.0f, kZ = 150.0f;

struct Seen {
    int frames = 0;
    float tipMinZ = 1e9f, tipMaxZ = -1e9f;  // the pinned node at the boom's tip, across the swing
    float deepestInCrate = 0.0f;            // how far a free node got into the crate
    float lowestOverCrate = 1e9f;           // the lowest free node over the crate's top
    float lowestOverTable = 1e9f;           // the lowest free node over the table's top
    float nearestPeg = 1e9f;                // a free node's distance from the peg's axis, beside it
    int litFrames = 0;                      // frames with a bolt's light on the terrain
    bool pageFont = false;
    float shakeLength = 0.0f;  // the length of the player camera's last shake
} sSeen;

void Watch(int) {
    GameEntity* e = World::Find(kSail);
    QVModel* sail = e ? e->pModel : nullptr;
    QVCloth* c = sail ? QVModel_GetClothSubObject(sail, 0) : nullptr;
    if (!c || !c->pNodeList) return;
    sSeen.frames++;
    sSeen.tipMinZ = std::min(sSeen.tipMinZ, c->pNodeList[4].pos.z);
    sSeen.tipMaxZ = std::max(sSeen.tipMaxZ, c->pNodeList[4].pos.z);
    for (int n = 0; n < c->NodeCount(); n++) {
        if (c->pNodeList[n].weight == 0.0f) continue;
        // In the model's frame (the sail is placed unturned).
        const float x = c->pNodeList[n].pos.x - kX, y = c->pNodeList[n].pos.y, z = c->pNodeList[n].pos.z - kZ;
        // The crate: x 25 to 85, y 0 to 205, z -25 to 25. The sail is laid out
        // at its rest, through the crate's top, until the level's first steps
        // and is pushed out over a few steps; from the second second on it
        // rests on the crate.
        if (sSeen.frames > 60 && x > 25.0f && x < 85.0f && z > -25.0f && z < 25.0f) {
            sSeen.lowestOverCrate = std::min(sSeen.lowestOverCrate, y);
            const float depth = std::min({x - 25.0f, 85.0f - x, 205.0f - y, z + 25.0f, 25.0f - z});
            sSeen.deepestInCrate = std::max(sSeen.deepestInCrate, depth);
        }
        // The table's top: x 95 to 150, z -30 to 30, 192 up; the peg stands on
        // it at (120, 18), 80 high.
        if (x > 95.0f && x < 150.0f && z > -30.0f && z < 30.0f)
            sSeen.lowestOverTable = std::min(sSeen.lowestOverTable, y);
        if (y > 192.0f && y < 272.0f)
            sSeen.nearestPeg = std::min(sSeen.nearestPeg, std::hypot(x - 120.0f, z - 18.0f));
    }
    if (GameLightManager::terrainOmniCount > 0) sSeen.litFrames++;
    if (QVFont* debug = QVFont::Find("CourierNew20")) sSeen.pageFont = !debug->pTemplate && debug->numPages == 1;
    CameraManager* cameras = CameraManager::Get();
    if (auto* cam = static_cast<CameraPlayer*>(cameras ? cameras->GetCamera(CID_Player) : nullptr))
        if (cam->m_pEffect && cam->m_pEffect->m_shake.m_pData) sSeen.shakeLength = cam->m_pEffect->m_shake.m_duration;
}

int Failed(const char* what) {
    fprintf(stderr,
            "sailyard: %s\n  frames %d tip z %g..%g into the crate %g lowest over it %g over the table %g "
            "nearest the peg %g lit frames %d page font %d shake %g\n",
            what, sSeen.frames, sSeen.tipMinZ, sSeen.tipMaxZ, sSeen.deepestInCrate, sSeen.lowestOverCrate,
            sSeen.lowestOverTable, sSeen.nearestPeg, sSeen.litFrames, sSeen.pageFont, sSeen.shakeLength);
    return 1;
}

int Check() {
    if (!gWatched.InOrder({"Level t81 start script",
                           "banter line \"T81_HelloHE\": Voil\xC3\xA0, the sail yard! Mind the boom: "
                           "<FONT=CourierNew20>SWING 0.4</FONT> each way.",
                           "AI: TestGunner 31 targets T81RangeDummy 33", "Actor: T81RangeDummy 33 dies"}))
        return Failed("the level's start, the greeting, the gunner and the target's fall");
    if (gWatched.PrintedStarting("Actor: T81RangeDummy 33 took 10 damage from TestGunner 31") != 15)
        return Failed("the target did not fall at the fifteenth bolt");
    // The fall's "ShakeCamera" event gives the shake "ShortSmall" half a
    // second (without its parameter it would last a second).
    if (sSeen.shakeLength != 0.5f) return Failed("the target's fall did not shake the camera as its event says");
    if (sSeen.frames < 500) return Failed("the sail was not there");
    // The boom's tip, 135 from the mast, swings 0.4 of a radian each way: its
    // pinned node sweeps about 105 across (still, it would stay at z = 150).
    if (sSeen.tipMaxZ - sSeen.tipMinZ < 90.0f) return Failed("the pinned row did not follow the boom");
    // Hanging still, the bottom row would be at 196, inside the crate (whose
    // top is at 205) and below the table's top (192): the crate's hull and the
    // shared plane hold it up, the constraints pulling it back in a little.
    if (sSeen.deepestInCrate > 3.0f || sSeen.lowestOverCrate > 215.0f) return Failed("the sail and the crate");
    if (sSeen.lowestOverTable < 188.0f) return Failed("the sail went through the table");
    // The swinging sail brushes the peg (radius 5) and is held at its surface.
    if (sSeen.nearestPeg < 3.0f || sSeen.nearestPeg > 5.5f) return Failed("the sail and the peg");
    if (sSeen.litFrames < 30) return Failed("no bolt lit the terrain");
    if (!sSeen.pageFont) return Failed("the debug font is not a page font of one page");
    return 0;
}

TEST(SampleLevelSailYard, SailSwingsOnItsBoomAgainstItsShapes) {
    sSeen = Seen{};
    // Frame 270: the sail swung toward the camera over the crate and the table,
    // the gunner's bolts over the grass.
    ExpectWatchedLevelPasses("sailyard", "render10_sail.txt", 600, Check, "t81", Watch,
                             {150, "t81_sail_frame150.png"});
}

}  // namespace
}  // namespace sailyard
