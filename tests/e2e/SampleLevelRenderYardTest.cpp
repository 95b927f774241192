// The render yard, the sample level "t69" (data/input/render9_yard.txt): the
// statue sways on its skeleton (skinned over up to four nodes), its crest
// trailing its head on a dynamic bone, its face grinning by a blend shape, its
// crest taken off and put back and the whole statue flickering out by its
// script's sub-object events; its stone is a bump material over a mip-mapped
// texture with a colour-index specular mask. The flag's cloth falls against
// its model's ball and floor; the still flag's cloth stays settled in its
// rest pose; the chunk's water has an ocean; the clover is a grass type copied
// from another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/World.h"
#include "qv/render/Animation.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVDynamicBones.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVModel.h"
#include "qv/render/TexFormat.h"
#include "qv/render/Texture.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace renderyard {
namespace {

// The unique ids of "t69_a.lv3".
const int kStatue = 30, kFlag = 31, kStillFlag = 32;

struct Seen {
    int frames = 0;
    float minGrin = 1e9f, maxGrin = -1e9f;     // the face's blend weight
    int plumeHidden = 0, plumeShown = 0;        // frames with the crest off / on
    int allHidden = 0;                          // frames with every part of the statue off
    float minBoneX = 1e9f, maxBoneX = -1e9f;    // the crest's springy point, across the sway
    int bones = 0;                              // dynamic bones of the statue
    float flagLowest = 1e9f;                    // the flag cloth's lowest free node
    float flagNearBall = 1e9f;                  // a free node's distance from the ball's centre
    float stillDrift = 0.0f;                    // the still flag's farthest node from its rest
    bool mipMapped = false, colourIndexed = false;
} sSeen;

QVModel* ModelOf(int id) {
    GameEntity* e = World::Find(id);
    return e ? e->pModel : nullptr;
}

void Watch(int) {
    QVModel* statue = ModelOf(kStatue);
    if (!statue) return;
    sSeen.frames++;
    if (Animation* a = QVModel_GetAnimation(statue); a && a->pBlendShapeStates) {
        sSeen.minGrin = std::min(sSeen.minGrin, a->pBlendShapeStates[0].weights[0]);
        sSeen.maxGrin = std::max(sSeen.maxGrin, a->pBlendShapeStates[0].weights[0]);
    }
    int shown = 0, plume = -1;
    const int parts = QVModel_GetNmbrOfSubObjects(statue, SOT_Mesh);
    for (int s = 0; s < parts; s++) {
        const bool on = !(QVModel_GetSubObjectFlag(statue, SOT_Mesh, s) & 0x0F);
        shown += on;
        if (std::string(QVModel_GetSubObjectName(statue, SOT_Mesh, s)) == "plume") plume = on;
    }
    if (shown == 0) sSeen.allHidden++;
    else if (plume == 0) sSeen.plumeHidden++;
    else if (plume == 1) sSeen.plumeShown++;
    int bones = 0;
    for (int i = 0; i < gDynamicBones.active; i++)
        if (gDynamicBones.ppActive[i]->pModel == statue) {
            bones++;
            sSeen.minBoneX = std::min(sSeen.minBoneX, gDynamicBones.ppActive[i]->position.x);
            sSeen.maxBoneX = std::max(sSeen.maxBoneX, gDynamicBones.ppActive[i]->position.x);
        }
    sSeen.bones = std::max(sSeen.bones, bones);

    // The flag at (90, 0, 330): its ball at (160, 255, 334) of radius 22, its floor 225 up.
    if (QVModel* flag = ModelOf(kFlag))
        if (QVCloth* c = QVModel_GetClothSubObject(flag, 0); c && c->pNodeList && sSeen.frames > 60)
            for (int n = 0; n < c->NodeCount(); n++) {
                if (c->pNodeList[n].weight == 0.0f) continue;
                const QVVector3 p = c->pNodeList[n].pos;
                sSeen.flagLowest = std::min(sSeen.flagLowest, p.y);
                const QVVector3 d = p - QVVector3(160, 255, 334);
                sSeen.flagNearBall = std::min(sSeen.flagNearBall, std::sqrt(d.MagSquared()));
            }
    // The still flag at (280, 0, 260): its nodes where the model lays them, 290 up.
    if (QVModel* still = ModelOf(kStillFlag))
        if (QVCloth* c = QVModel_GetClothSubObject(still, 0); c && c->pNodeList)
            for (int n = 0; n < c->NodeCount(); n++)
                sSeen.stillDrift = std::max(sSeen.stillDrift, std::fabs(c->pNodeList[n].pos.y - 290.0f));

    if (Texture* stone = Texture::Find("T69Stone")) sSeen.mipMapped = stone->textureObject.maxLod > 0.0f;
    if (Texture* glint = Texture::Find("T69Glint"))
        sSeen.colourIndexed = glint->format == TEXFMT_C8 && glint->tlutIndices[0] >= 0;
}

int Failed(const char* what) {
    fprintf(stderr,
            "renderyard: %s\n  frames %d grin %g..%g crest off %d on %d all off %d bones %d bone x %g..%g flag "
            "lowest %g nearest the ball %g still drift %g mips %d c8 %d\n",
            what, sSeen.frames, sSeen.minGrin, sSeen.maxGrin, sSeen.plumeHidden, sSeen.plumeShown, sSeen.allHidden,
            sSeen.bones, sSeen.minBoneX, sSeen.maxBoneX, sSeen.flagLowest, sSeen.flagNearBall, sSeen.stillDrift,
            sSeen.mipMapped, sSeen.colourIndexed);
    return 1;
}

int Check() {
    if (gWatched.Printed("FFTWater: T69Sea has the ocean \"Ocean\": waves of 0.6 to 12 m, enabled") != 1)
        return Failed("the chunk's water did not say it has the ocean");
    if (sSeen.frames < 500) return Failed("the statue was not there");
    // The face grins fully at each end of the sway and not at all in its middle.
    if (sSeen.minGrin > 0.05f || sSeen.maxGrin < 0.95f) return Failed("the face's blend shape");
    // The script's events: the crest off for half of each sway, the statue out for two frames of each.
    if (sSeen.plumeHidden < 100 || sSeen.plumeShown < 100) return Failed("the crest's sub-object events");
    if (sSeen.allHidden < 4 || sSeen.allHidden > 20) return Failed("the statue's flicker");
    // The crest's springy point swings across with the sway (still, it would stay put).
    if (sSeen.bones != 1 || sSeen.maxBoneX - sSeen.minBoneX < 10.0f) return Failed("the crest's dynamic bone");
    // The flag's cloth hangs on its floor and over its ball.
    if (sSeen.flagLowest < 224.0f) return Failed("the flag's cloth went through its floor");
    // Without the ball the hanging cloth would pass within 4 of its centre; its
    // constraints pull a node a little way into it as the cloth swings.
    if (sSeen.flagNearBall < 12.0f || sSeen.flagNearBall > 30.0f) return Failed("the flag's cloth and its ball");
    if (sSeen.stillDrift > 0.01f) return Failed("the still flag's cloth moved");
    if (!sSeen.mipMapped || !sSeen.colourIndexed) return Failed("the stone's textures");
    // The clover copies the meadow's blades.
    for (int t = 0; t < gnGrassTypes; t++)
        if (std::string(gpGrassTypes[t].name) == "Clover") {
            const QVGrassType::Data* d = gpGrassTypes[t].pData;
            if (!d || !d->pModel || std::string(QVModel_GetName(d->pModel)) != "GrassBlade")
                return Failed("the clover does not grow the meadow's blades");
            return 0;
        }
    return Failed("no grass type Clover");
}

TEST(SampleLevelRenderYard, StatueFlagsSeaAndClover) {
    sSeen = Seen{};
    // Frame 270: the statue swayed to one side with its crest off, the flag's
    // cloth lying on its floor, the still flag standing out from its bar.
    ExpectWatchedLevelPasses("renderyard", "render9_yard.txt", 600, Check, "t69", Watch,
                             {270, "t69_render_frame270.png"});
}

}  // namespace
}  // namespace renderyard
