// The sign court, the sample level "t88" (data/input/render12_court.txt): the
// board's marquee scrolls west under its material's "scroll" updater, a
// quarter of its picture a second; the board's collision material is given by
// names that the disc's material-ID table turns into bits; the greeting's
// subtitle draws a word in "Font_Arial", a template font whose pages are shared
// by colour channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "game/Entities/GameEntity.h"
#include "game/Entities/GameEntityDescriptor.h"
#include "game/Entities/World.h"
#include "qv/render/FontFormat.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace signcourt {
namespace {

// The unique id of the board in "t88_a.lv3".
const int kSign = 30;

struct Seen {
    int frames = 0;
    int signFrames = 0, marqueeFrames = 0;  // frames with the board, with its marquee material
    int updaters = 0;                    // the marquee's updaters, last seen
    float minU = 1e9f, maxU = -1e9f;     // the marquee's texture offset along u
    int turns = 0;                       // times the offset came round (a whole picture)
    float lastU = 0.0f;
    unsigned signMaterialId = 0;
    bool channelFont = false;
} sSeen;

void Watch(int) {
    GameEntity* sign = World::Find(kSign);
    QVMaterial* marquee = nullptr;
    if (QVModel* model = sign ? sign->pModel : nullptr)
        for (int i = 0; i < model->pTemplate->nmbrOfMaterials; i++)
            if (QVMaterial* m = QVModel_GetMaterial(model, i, true); m && strcmp(QVMaterial_GetName(m), "T88Marquee") == 0)
                marquee = m;
    sSeen.signFrames += sign != nullptr;
    sSeen.marqueeFrames += marquee != nullptr;
    if (!marquee || !sign) return;
    sSeen.frames++;
    sSeen.updaters = 0;
    for (QVMaterialUpdater* u = pMaterialUpdaters; u; u = u->next) sSeen.updaters += u->material == marquee;
    const float u = marquee->pParams->textureMatrix[12];
    if (sSeen.frames > 1 && u > sSeen.lastU + 0.5f) sSeen.turns++;
    sSeen.lastU = u;
    sSeen.minU = std::min(sSeen.minU, u);
    sSeen.maxU = std::max(sSeen.maxU, u);
    sSeen.signMaterialId = (unsigned)sign->Desc()->materialID;
    if (QVFont* arial = QVFont::Find("Font_Arial"))
        sSeen.channelFont = arial->pTemplate && (arial->pTemplate->header.flags & FNB_FLAG_CHANNELS);
}

int Failed(const char* what) {
    fprintf(stderr,
            "signcourt: %s\n  frames %d (board %d, marquee %d) updaters %d u %g..%g turns %d sign material id 0x%X "
            "channel font %d\n",
            what, sSeen.frames, sSeen.signFrames, sSeen.marqueeFrames, sSeen.updaters, sSeen.minU, sSeen.maxU, sSeen.turns, sSeen.signMaterialId,
            sSeen.channelFont);
    return 1;
}

int Check() {
    if (!gWatched.InOrder({"Level t88 start script",
                           "banter line \"T88_HelloHE\": The sign court! The board says "
                           "<FONT=Font_Arial>THIS WAY</FONT>: follow the arrows."}))
        return Failed("the level's start and the greeting");
    if (sSeen.frames < 500) return Failed("the board was not there");
    // One scroll updater; at -0.25 a second the offset runs from 0 down
    // toward -1 and comes round every four seconds: twice in ten seconds.
    if (sSeen.updaters != 1) return Failed("the marquee has not one updater");
    if (sSeen.minU > -0.9f || sSeen.maxU > 0.0f || sSeen.turns != 2) return Failed("the marquee did not scroll");
    // "Metal NoBladeSlide": bits 10 and 18 of the disc's table.
    if (sSeen.signMaterialId != 0x40400u) return Failed("the board's material names");
    if (!sSeen.channelFont) return Failed("Font_Arial is not a channel font");
    return 0;
}

TEST(SampleLevelSignCourt, MarqueeScrollsAndNamesBecomeBits) {
    sSeen = Seen{};
    // Frame 150: the board with its arrows part way along, the greeting's
    // subtitle with its word in the pop-ups' font.
    ExpectWatchedLevelPasses("signcourt", "render12_court.txt", 600, Check, "t88", Watch,
                             {150, "t88_court_frame150.png"});
}

}  // namespace
}  // namespace signcourt
