// Actor effects: the input is ini text. Every section (the first 8) is read
// as a type: one along "CLS_SplineArrow" as the throw guide's record, any
// other as the lines of an actor type (its "bodyFX" and "footStepEffects"
// blocks among them) on a test actor. Each actor type's actor sets up its
// effects (the body-effect descriptor from its "bodyFX" record) and for 600
// frames, drawn from a seed the input gives, is hit (its flash), told to pay
// attention, electrocuted, stabbed by a machine, has its machine trails
// switched, and sheds balls of force energy flying to it or to nobody, while
// weapon trails take nodes; the force energy, the trails and the actor's
// effects update and draw each frame. Everything is torn down after each input.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/game/StateTestActor.h"
#include "ActorTool.h"
#include "FuzzSupport.h"
#include "game/Effects/CharacterBodyFXManager.h"
#include "game/Effects/ForceCollectableFX.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/VISFXManager.h"
#include "game/Effects/WeaponTrailPool.h"
#include "game/Entities/SplineArrow.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVBaseParticleSystem.h"

namespace {

const int kFrames = 600;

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
        actor.FXDraw();
        if (ForceCollectableFX* force = ForceCollectableFX::Get()) force->Draw();
        if (WeaponTrailPool* trails = WeaponTrailPool::Get()) trails->Draw();
    }
    actor.FXDeinit();
    actor.tmpl.Deinit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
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
