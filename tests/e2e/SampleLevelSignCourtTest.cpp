// The sign court, the sample level "t88" (data/input/render12_court.txt): the
// board's marquee scrolls west under its material's "scroll" updater, a
// quarter of its picture a second, and the four panels beside it move their
// pictures by the other updaters (a sine scroll, a turn, a sine swing, and a
// step through cells with a colour pulse); a crate bolted to the world holds
// when the hero walks into it; the board's collision material is given by
// names that the disc's material-ID table turns into bits; the greeting's
// subtitle draws a word in "Font_Arial", a template font whose pages are shared
// by colour channel; the court's warden answers it in the right-hand portrait
// box, its model drawn live and talking while its line is heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "game/Entities/Core/World.h"
#include "game/UI/Banter/BanterSystem.h"
#include "qv/render/FontFormat.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace signcourt {
namespace {

// The unique ids of the board and of its panels in "t88_a.lv3".
const int kSign = 30;
const int kPanels = 31;
const int kCrate = 32;  // bolted to the world, across the hero's walk
const int kHero = 1;

// What one panel's material did over the run.
struct Panel {
    const char* name;
    QVMaterial* material = nullptr;
    int frames = 0, updaters = 0;
    float minU = 1e9f, maxU = -1e9f;      // texture offset along u
    float minAngle = 1e9f, maxAngle = -1e9f;  // texture turn, degrees, from the matrix
    float turned = 0.0f, lastAngle = 0.0f;    // the sum of the frame-to-frame turns
    bool backward = false;                    // a frame turned the other way
    float minRed = 1e9f, maxRed = -1e9f;      // the material's colour
    unsigned cells = 0;                       // bit i: an offset of i quarters was seen
};

struct Seen {
    int frames = 0;
    int signFrames = 0, marqueeFrames = 0;  // frames with the board, with its marquee material
    int updaters = 0;                    // the marquee's updaters, last seen
    float minU = 1e9f, maxU = -1e9f;     // the marquee's texture offset along u
    int turns = 0;                       // times the offset came round (a whole picture)
    float lastU = 0.0f;
    unsigned signMaterialId = 0;
    bool channelFont = false;
    int crateFrames = 0;
    QVVector3 crateStart, crateEnd;
    float crateMoved = 0.0f;    // the furthest the crate's body got from where it stood
    float heroNorth = 1e9f;     // the least z of the hero (it walks north, -z, toward the crate)
    Panel ripple{"T88Ripple"}, wheel{"T88Wheel"}, pendulum{"T88Pendulum"}, counter{"T88Counter"};
    // The warden's line: its frames in the window, those with the talk
    // playing, the talk's least and greatest position, the box it spoke in.
    int wardenFrames = 0, talkFrames = 0, wardenSide = -1;
    bool wardenModel = false;
    float minTalk = 1e9f, maxTalk = -1e9f;
} sSeen;

void WatchWarden() {
    BanterSystem* b = BanterSystem::Get();
    BanterActor* a = b ? b->current.pBanterActor : nullptr;
    if (!a || strcmp(a->pName, "WD") != 0 || b->fsm.current != BanterSystem::STATE_UIPlaying) return;
    sSeen.wardenFrames++;
    sSeen.wardenSide = b->current.side;
    sSeen.wardenModel = a->pModel != nullptr;
    if (!a->pAnim || a->animScr.currAnim.pQVAnim != a->pAnim) return;
    sSeen.talkFrames++;
    sSeen.minTalk = std::min(sSeen.minTalk, a->animScr.currAnim.relPos);
    sSeen.maxTalk = std::max(sSeen.maxTalk, a->animScr.currAnim.relPos);
}

QVMaterial* MaterialOf(GameEntity* e, const char* name) {
    if (QVModel* model = e ? e->pModel : nullptr)
        for (int i = 0; i < model->pTemplate->nmbrOfMaterials; i++)
            if (QVMaterial* m = QVModel_GetMaterial(model, i, true); m && strcmp(QVMaterial_GetName(m), name) == 0) return m;
    return nullptr;
}

void WatchPanel(GameEntity* panels, Panel& p) {
    QVMaterial* m = MaterialOf(panels, p.name);
    if (!m) return;
    p.material = m;
    p.updaters = 0;
    for (QVMaterialUpdater* u = pMaterialUpdaters; u; u = u->next) p.updaters += u->material == m;
    const float* t = m->pParams->textureMatrix;
    p.minU = std::min(p.minU, t[12]);
    p.maxU = std::max(p.maxU, t[12]);
    const float angle = atan2f(-t[1], t[0]) * 57.29578f;
    if (p.frames > 0) {
        float d = angle - p.lastAngle;
        if (d > 180.0f) d -= 360.0f;
        if (d < -180.0f) d += 360.0f;
        p.turned += d;
        p.backward |= d < 0.0f;
    }
    p.lastAngle = angle;
    p.minAngle = std::min(p.minAngle, angle);
    p.maxAngle = std::max(p.maxAngle, angle);
    p.minRed = std::min(p.minRed, m->pParams->color[0]);
    p.maxRed = std::max(p.maxRed, m->pParams->color[0]);
    const float cell = t[12] * 4.0f;
    if (fabsf(cell - roundf(cell)) < 1e-3f && cell > -0.5f && cell < 3.5f) p.cells |= 1u << (int)roundf(cell);
    p.frames++;
}

void Watch(int) {
    WatchWarden();
    GameEntity* sign = World::Find(kSign);
    QVMaterial* marquee = nullptr;
    if (QVModel* model = sign ? sign->pModel : nullptr)
        for (int i = 0; i < model->pTemplate->nmbrOfMaterials; i++)
            if (QVMaterial* m = QVModel_GetMaterial(model, i, true); m && strcmp(QVMaterial_GetName(m), "T88Marquee") == 0)
                marquee = m;
    if (GameEntity* crate = World::Find(kCrate); crate && crate->pLocalToWorld) {
        const QVVector3 p = crate->pLocalToWorld->Translation3();
        if (!sSeen.crateFrames++) sSeen.crateStart = p;
        sSeen.crateEnd = p;
        sSeen.crateMoved = std::max(sSeen.crateMoved, (p - sSeen.crateStart).Magnitude());
    }
    if (GameEntity* hero = World::Find(kHero); hero && hero->pLocalToWorld)
        sSeen.heroNorth = std::min(sSeen.heroNorth, hero->pLocalToWorld->m[3][2]);
    if (GameEntity* panels = World::Find(kPanels))
        for (Panel* p : {&sSeen.ripple, &sSeen.wheel, &sSeen.pendulum, &sSeen.counter}) WatchPanel(panels, *p);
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

int FailedPanel(const Panel& p, const char* what) {
    fprintf(stderr,
            "signcourt: %s: %s\n  frames %d updaters %d u %g..%g angle %g..%g turned %g%s red %g..%g cells 0x%X\n",
            p.name, what, p.frames, p.updaters, p.minU, p.maxU, p.minAngle, p.maxAngle, p.turned,
            p.backward ? " (backward)" : "", p.minRed, p.maxRed, p.cells);
    return 1;
}

// The four panels, each moved by its own updaters over the ten seconds.
int CheckPanels() {
    const Panel& r = sSeen.ripple;
    const Panel& w = sSeen.wheel;
    const Panel& s = sSeen.pendulum;
    const Panel& c = sSeen.counter;
    for (const Panel* p : {&r, &w, &s})
        if (p->frames < 500 || p->updaters != 1) return FailedPanel(*p, "not there with one updater");
    if (c.frames < 500 || c.updaters != 2) return FailedPanel(c, "not there with its two updaters");
    // A tenth each way along u at half a cycle a second: both ends are met,
    // no turn.
    if (r.minU > -0.095f || r.maxU < 0.095f || r.minU < -0.1001f || r.maxU > 0.1001f || r.maxAngle - r.minAngle > 0.01f)
        return FailedPanel(r, "did not sway a tenth each way");
    // 90 degrees a second, one way only: nine hundred in ten seconds.
    if (w.backward || w.turned < 0.9f * 90.0f * w.frames / 60.0f || w.turned > 1.1f * 90.0f * w.frames / 60.0f)
        return FailedPanel(w, "did not turn 90 degrees a second");
    // Thirty degrees each way and no further.
    if (s.minAngle > -29.0f || s.maxAngle < 29.0f || s.minAngle < -30.01f || s.maxAngle > 30.01f)
        return FailedPanel(s, "did not swing thirty degrees each way");
    // All four cells, and the colour between its two ends, red 0.5 to 0.2.
    if (c.cells != 0xF || c.minU < 0.0f || c.maxU > 0.76f) return FailedPanel(c, "did not step through its four cells");
    if (c.minRed > 0.21f || c.maxRed < 0.49f || c.minRed < 0.199f || c.maxRed > 0.501f)
        return FailedPanel(c, "its colour did not pulse");
    return 0;
}

int Check() {
    if (!gWatched.InOrder({"Level t88 start script",
                           "banter line \"T88_HelloHE\": The sign court! The board says "
                           "<FONT=Font_Arial>THIS WAY</FONT>: follow the arrows.",
                           "banter line \"T88_HelloWD\": Welcome to my court. The arrows never lie, and the crate "
                           "stays put."}))
        return Failed("the level's start, the greeting and the warden's answer");
    // The warden's 2.5 s line in the right-hand box, its model talking all
    // through it (the talk, two seconds, comes round once).
    if (!sSeen.wardenModel || sSeen.wardenSide != 1 || sSeen.wardenFrames < 140 ||
        sSeen.talkFrames < sSeen.wardenFrames - 10 || sSeen.minTalk > 0.05f || sSeen.maxTalk < 0.95f) {
        fprintf(stderr, "signcourt: warden %d frames (model %d, box %d), talking %d, talk %g..%g\n",
                sSeen.wardenFrames, sSeen.wardenModel, sSeen.wardenSide, sSeen.talkFrames, sSeen.minTalk,
                sSeen.maxTalk);
        return Failed("the warden did not talk in the right-hand box");
    }
    if (sSeen.frames < 500) return Failed("the board was not there");
    // One scroll updater; at -0.25 a second the offset runs from 0 down
    // toward -1 and comes round every four seconds: twice in ten seconds.
    if (sSeen.updaters != 1) return Failed("the marquee has not one updater");
    if (sSeen.minU > -0.9f || sSeen.maxU > 0.0f || sSeen.turns != 2) return Failed("the marquee did not scroll");
    // "Metal NoBladeSlide": bits 10 and 18 of the disc's table.
    if (sSeen.signMaterialId != 0x40400u) return Failed("the board's material names");
    if (!sSeen.channelFont) return Failed("Font_Arial is not a channel font");
    // The hero walks into the bolted crate (its south face at z = 380) and
    // leans on it: welded to the world, the crate does not move (unbolted,
    // the same push throws it some 400 north).
    if (sSeen.crateFrames < 500 || sSeen.heroNorth > 390.0f || sSeen.heroNorth < 340.0f || sSeen.crateMoved > 0.1f ||
        (sSeen.crateEnd - QVVector3(0.0f, 0.0f, 330.0f)).Magnitude() > 0.1f) {
        fprintf(stderr, "signcourt: crate %d frames, at (%g, %g, %g), moved up to %g; hero north to z = %g\n",
                sSeen.crateFrames, sSeen.crateEnd.x, sSeen.crateEnd.y, sSeen.crateEnd.z, sSeen.crateMoved,
                sSeen.heroNorth);
        return Failed("the bolted crate did not hold");
    }
    return CheckPanels();
}

TEST(SampleLevelSignCourt, MarqueeScrollsPanelsMoveNamesBecomeBitsAndTheWardenAnswers) {
    sSeen = Seen{};
    // Frame 150: the board with its arrows part way along and the four
    // panels' pictures part way through their moves, the greeting's subtitle
    // with its word in the pop-ups' font, the hero's portrait in the left
    // box. Frame 270: the warden's answer, its face in the right box with the
    // mouth open.
    ExpectWatchedLevelPasses("signcourt", "render12_court.txt", 600, Check, "t88", Watch,
                             {150, "t88_court_frame150.png"}, "", {270, "t88_court_frame270.png"});
}

}  // namespace
}  // namespace signcourt
