// Actor effects: the input is ini text. Every section (the first 8) is read
// as a type: one along "CLS_SplineArrow" as the throw guide's record, any
// other as the lines of an actor type (its "bodyFX" and "footStepEffects"
// blocks among them) on a test actor. Each actor type's actor sets up its
// effects (the body-effect descriptor from its "bodyFX" record) and for 600
// frames, drawn from a seed the input gives, is hit (its flash), told to pay
// attention, electrocuted, stabbed by a machine, has its machine trails
// switched, and sheds balls of force energy flying to it or to nobody, while
// weapon trails take nodes; the force energy, the trails and the actor's
// effects update each frame and draw every sixteenth (recorded, not
// rasterised). After the actors, 240 more frames from
// the same seed strike lightning arcs and bolts (their ends sometimes
// following two moving points, sometimes offered a target manager), arm and
// start screen wipes of the three kinds, and step, pin, stretch and teleport a
// rope built from the seed (0 to 32 links, its step at least 1/240 s so a
// frame is a bounded number of steps); these draw recorded, not rasterised,
// so the pass stays cheap. Everything is torn down after each input.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/game/StateTestActor.h"
#include "ActorTool.h"
#include "FuzzSupport.h"
#include "game/Effects/CharacterBodyFXManager.h"
#include "game/Effects/ElectricityFX.h"
#include "game/Effects/ForceCollectableFX.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/Rope.h"
#include "game/Effects/Screen/GameCapture.h"
#include "game/Effects/Screen/ScreenWipeFX.h"
#include "game/Effects/VISFXManager.h"
#include "game/Effects/WeaponTrailPool.h"
#include "game/Entities/LevelProps/SplineArrow.h"
#include "qv/core/FrameGlobals.h"
#include "platform/GXHost.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVBaseParticleSystem.h"

namespace {

const int kFrames = 600;
const int kSparkFrames = 240;
// The actors' effects are drawn every sixteenth frame: every draw's vertices
// go through the instrumented command decoder, and drawn every frame the eight
// types of the sample's global model ini took over 40 s of processor time,
// twice the run's time-out.
const int kDrawEvery = 16;

float Unit(uint32_t& s) { return (float)(Fuzz_Draw(s) >> 8) / (float)(1u << 24); }
float Range(uint32_t& s, float r) { return (Unit(s) * 2.0f - 1.0f) * r; }

struct FXActor : public StateTestActor {
    bool boss = false;
    FXActor() : StateTestActor(0, {{"Idle", 30}}) {}
    bool IsBoss() const override { return boss; }
};

void RunActor(QVIni* ini, const std::vector<QVIniLine*>& chain, uint32_t& seed) {
    FXActor actor;
    actor.tmpl.Init();
    for (size_t i = chain.size(); i-- > 0;)
        for (QVIniLine* l = ini->GetSubLine(chain[i]); l && !l->GetSectionName(); l = ini->GetNextLine(l))
            if (l->GetFieldName() && !l->IsField("alias")) actor.tmpl.LoadLine(l);
    actor.AssignUID();
    GXHostSetRaster(false);
    actor.boss = Fuzz_Draw(seed) & 1;
    actor.FXInit();
    for (int f = 0; f < kFrames; f++) {
        gUpdateTimeDelta = (Fuzz_Draw(seed) & 7) == 0 ? Unit(seed) * 0.1f : 1.0f / 60.0f;
        const uint32_t what = Fuzz_Draw(seed);
        if ((what & 15) == 0) actor.actorFX.fHitFlashIntensity = Unit(seed) * 2.0f;
        if ((what & 63) == 1) actor.actorFX.bPayAttention = !actor.actorFX.bPayAttention;
        if ((what & 31) == 2) actor.actorFX.fElectrocutedTimer = Unit(seed);
        if ((what & 63) == 3) actor.MessageHandler_ToyStabFX();
        if ((what & 63) == 4) actor.EnableSabotageMekkanTrails(Fuzz_Draw(seed) & 1);
        if ((what & 15) == 5) actor.actorFX.bStunFXEnabled = !actor.actorFX.bStunFXEnabled;
        if ((what & 7) == 6) {
            actor.m.Translation3() = QVVector3(Range(seed, 2000.0f), Range(seed, 200.0f), Range(seed, 2000.0f));
            const QVVector3 at(Range(seed, 2000.0f), Range(seed, 500.0f), Range(seed, 2000.0f));
            ForceCollectableFX::Spawn(at, Fuzz_Draw(seed) & 1 ? &actor : nullptr, false);
        }
        if ((what & 31) == 7) {
            // A trail drawn for a few nodes and given back.
            if (WeaponTrail* t = WeaponTrailPool::AllocTrail()) {
                for (int n = 0, k = (int)(Fuzz_Draw(seed) % 8); n < k; n++) {
                    const QVVector3 a(Range(seed, 500.0f), Range(seed, 500.0f), Range(seed, 500.0f));
                    t->AddNode(a, a + QVVector3(0.0f, Range(seed, 50.0f), 0.0f), Unit(seed));
                }
                if (Fuzz_Draw(seed) & 1) WeaponTrailPool::FreeTrail(t);
            }
        }
        actor.FXUpdate();
        if (ForceCollectableFX* force = ForceCollectableFX::Get()) force->Update();
        if (WeaponTrailPool* trails = WeaponTrailPool::Get()) trails->Update();
        if (f % kDrawEvery == 0) {
            actor.FXDraw();
            if (ForceCollectableFX* force = ForceCollectableFX::Get()) force->Draw();
            if (WeaponTrailPool* trails = WeaponTrailPool::Get()) trails->Draw();
        }
    }
    GXHostSetRaster(true);
    actor.FXDeinit();
    actor.tmpl.Deinit();
}

QVVector3 Point(uint32_t& s, float r) { return QVVector3(Range(s, r), Range(s, r * 0.25f), Range(s, r)); }

// A rope from the seed: its links, passes, step, ends and drawing.
void StartRope(Rope& rope, QVVector3 ends[2], uint32_t& seed) {
    const int links = (int)(Fuzz_Draw(seed) % 33);
    const int passes = (int)(Fuzz_Draw(seed) % 9);
    const float step = 1.0f / (float)(30 + Fuzz_Draw(seed) % 211);  // 1/30 to 1/240 s
    const unsigned int flags = Fuzz_Draw(seed) & 15;
    const int sides = 1 + (int)(Fuzz_Draw(seed) % 11);  // up to one past the tube's most
    const bool tied = Fuzz_Draw(seed) & 1;
    rope.Init(tied ? &ends[0] : nullptr, tied ? &ends[1] : nullptr, flags, nullptr, Unit(seed) * 1000.0f, links,
              nullptr, Unit(seed) * 30.0f, sides, passes, step, Range(seed, 2000.0f));
}

// Lightning, wipes and a rope for kSparkFrames frames, drawn without the rasteriser.
void RunSparks(uint32_t& seed) {
    ElectricityFX lightning;
    GameCapture capture;
    ScreenWipeFX wipe;
    ElectricityFXTargetManager targets;
    QVVector3 ends[2];
    lightning.Init();
    capture.Init(256, 128);
    ScreenWipeFX::InitModule();
    targets.Init(nullptr, (int)(seed % 3));
    Rope rope;
    StartRope(rope, ends, seed);
    GXHostSetRaster(false);
    for (int f = 0; f < kSparkFrames; f++) {
        gUpdateTimeDelta = (Fuzz_Draw(seed) & 7) == 0 ? Unit(seed) * 0.1f : 1.0f / 60.0f;
        const uint32_t what = Fuzz_Draw(seed);
        if ((what & 7) == 0) ends[what >> 3 & 1] = Point(seed, 2000.0f);
        if ((what & 15) == 1) {
            const bool follow = Fuzz_Draw(seed) & 1;
            lightning.Spawn(Point(seed, 2000.0f), Point(seed, 2000.0f), follow ? &ends[0] : nullptr,
                            follow ? &ends[1] : nullptr, Point(seed, 200.0f),
                            QVVector4(Unit(seed), Unit(seed), Unit(seed), Unit(seed)), Unit(seed) * 3.0f,
                            Range(seed, 2.0f), Fuzz_Draw(seed) & 1 ? &targets : nullptr);
        }
        if ((what & 15) == 2) {
            const uint32_t how = Fuzz_Draw(seed);
            ElectricityFX::SpawnTree(Point(seed, 1500.0f), Point(seed, 1500.0f), how & 1 ? &ends[0] : nullptr,
                                     how & 2 ? &ends[1] : nullptr, QVVector4(1.0f, 1.0f, 1.0f, Unit(seed)),
                                     Unit(seed) * 3.0f, Range(seed, 2.0f), how & 4 ? &targets : nullptr);
        }
        if ((what & 31) == 3) {
            const float time = Range(seed, 2.0f);
            const bool postCutscene = Fuzz_Draw(seed) & 1;
            switch (Fuzz_Draw(seed) % 3) {
                case 0: wipe.BeginCrossFade(time, postCutscene); break;
                case 1: wipe.BeginCircleWipe(time, postCutscene); break;
                default: wipe.BeginDirectionalWipe(Point(seed, 2.0f), time, postCutscene); break;
            }
        }
        if ((what & 15) == 4) wipe.Wipe();
        if ((what & 63) == 5) wipe.fMotionBlurFader = Range(seed, 4.0f);
        if ((what & 63) == 6) rope.SetMaxLength(Range(seed, 1000.0f));
        if ((what & 63) == 7) rope.Teleport(Point(seed, 500.0f));
        if ((what & 255) == 8) {
            rope.Deinit();
            StartRope(rope, ends, seed);
        }
        rope.Update(Fuzz_Draw(seed) & 1);
        targets.Update();
        lightning.Update();
        ScreenWipeFX::Update();
        if ((f & 15) == 0) rope.Draw();
        lightning.Draw();
        ScreenWipeFX::Draw();
    }
    GXHostSetRaster(true);
    rope.Deinit();
    lightning.Deinit();
    targets.Deinit();
    wipe.ResetState();
    ScreenWipeFX::DeinitModule();
    capture.Deinit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 19)) return 0;  // the whole global model ini fits
    Fuzz_StartGameModules();
    Fuzz_StartDrawing();
    uint32_t seed = Fuzz_Seed(data, size);
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (!Fuzz_LoadIniText(&ini, Fuzz_Text(data, size), "actorfx.ini")) return 0;
    QVParticleSystem_InitModule(600);
    {
        NQScreenEffectManager screen;
        VISFXManager fx;
        CharacterBodyFXManager bodyFX;
        WeaponTrailPool trails;
        ForceCollectableFX force;
        screen.Init();
        fx.InitWith(nullptr);
        fx.ResolveEffects();
        bodyFX.Init();
        trails.Init();
        force.Init();
        int sections = 0;
        for (QVIniLine* l = ini.GetFirstLine(); l && sections < 8; l = ini.GetNextLine(l)) {
            const char* name = l->GetSectionName();
            if (!name) continue;
            sections++;
            std::vector<QVIniLine*> chain;
            std::string error;
            if (!ActorTool_AliasChain(&ini, name, &chain, &error)) continue;
            if (ActorTool_ChainHasClass(&ini, chain, "CLS_SplineArrow")) {
                std::string out;
                ActorTool_DumpTemplate(&ini, name, &out, &error);
                continue;
            }
            RunActor(&ini, chain, seed);
        }
        RunSparks(seed);
        force.Deinit();
        trails.Deinit();
        bodyFX.Deinit();
        fx.Deinit();
        screen.Deinit();
    }
    QVParticleSystem_DeinitModule();
    ini.Deinit();
    return 0;
}
