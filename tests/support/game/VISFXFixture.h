#pragma once
// The effect manager, decals and screen effects as the game has them, over an
// effect database given as the lines of its "VISFXReflectionData" section.
// Spark and particle systems are made here by hand (no scene manager): the
// shared spark system, and a live envelope system for any particle type the
// test names, so that what the game emits can be read back.
// Header-only, so that test programs without the tools library do not link it.
#include <memory>
#include <string>
#include <vector>

#include "game/Effects/DecalFX.h"
#include "game/Effects/EffectTypes.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/TrailParticleSystem.h"
#include "game/Effects/VISFXManager.h"
#include "game/Effects/VISFXParticleSystem.h"
#include "gameplay/TZParticleSystem.h"
#include "support/TestIni.h"

class VISFXFixture {
public:
    NQScreenEffectManager screen;
    DecalFX decals;
    TrailParticleSystemDescriptor sparksDesc;
    TrailParticleSystem sparks;
    TestIni ini;
    VISFXManager* fx = nullptr;

    // Builds `m` from the section's lines; with `withSparks` the shared spark
    // system is made and handed to it.
    void Start(VISFXManager& m, const std::string& lines, bool withSparks = true) {
        ini.Load("[VISFXReflectionData]\n" + lines);
        decals.Init();
        screen.Init();
        m.InitWith(&ini.ini);
        fx = &m;
        if (withSparks) {
            sparksDesc.Init();
            sparks.pDescriptor = &sparksDesc;
            sparks.Init();
            m.pGenericSparks = &sparks;
        }
    }
    void Stop() {
        if (!fx) return;
        for (auto& t : types) t->Stop();
        types.clear();
        if (fx->pGenericSparks == &sparks) sparks.Deinit();
        fx->Deinit();
        decals.Deinit();
        screen.Deinit();
        if (ownPool) QVParticleSystem_DeinitModule();
        ownPool = false;
        fx = nullptr;
    }
    ~VISFXFixture() { Stop(); }

    // Gives particle type `id` a live envelope system of its own.
    void GiveSystem(int id) {
        if (!fx || id < 0 || !fx->ppParticleSystems || !fx->ppParticleSystems[id]) return;
        if (gTotalNumChunks == 0) {
            QVParticleSystem_InitModule(1200);
            ownPool = true;
        }
        auto t = std::make_unique<Type>();
        t->Start();
        fx->ppParticleSystems[id]->pParticleSystem = &t->entity;
        types.push_back(std::move(t));
    }
    // The particles emitted into particle type `id` (given a system by GiveSystem).
    std::vector<QVParticle*> Particles(int id) {
        std::vector<QVParticle*> out;
        CQVParticleSystem* e = fx ? fx->ppParticleSystems[id]->pParticleSystem : nullptr;
        TZParticleSystem* s = e && e->pUpdateInstance ? e->pUpdateInstance->pTZParticleSystem : nullptr;
        QVBaseParticleSystem::ParticleRec rec;
        for (QVParticle* p = s ? s->GetFirstParticle(&rec) : nullptr; p; p = s->GetNextParticle(&rec)) out.push_back(p);
        return out;
    }
    // The live spark particles, newest first.
    std::vector<TrailParticle*> Sparks() {
        std::vector<TrailParticle*> out;
        for (TrailParticle* p = sparks.pFirstLive; p && p < sparks.pEnd; p++) out.push_back(p);
        return out;
    }
    // Kills every spark; with `room`, fills the system but for that many.
    void ClearSparks(int room = TRAIL_PARTICLES) {
        sparks.pFirstLive = sparks.pEnd;
        while (sparks.LiveCount() < TRAIL_PARTICLES - room && sparks.CreateParticle()) {
        }
    }
    // The decals held, newest first.
    std::vector<DecalStruct*> Decals() {
        std::vector<DecalStruct*> out;
        for (int i = 0; i < decals.decalQueue.count; i++) out.push_back(decals.decalQueue.Get(i));
        return out;
    }
    // The live occurrences of the enveloped-model effect `name`, newest
    // first: each keeps the data it was played with (baseData).
    std::vector<EffectModel*> Played(const char* name) {
        std::vector<EffectModel*> out;
        const int id = fx ? fx->ResolveEffectID(name) : -1;
        auto* e = id >= 0 && fx->ppEffectTypes ? dynamic_cast<EffectEnvelopedModel*>(fx->ppEffectTypes[id]) : nullptr;
        for (EffectModel** m = e && e->modelList.list ? e->modelList.Begin() : nullptr; m && *m; m++) out.push_back(*m);
        return out;
    }
    // A database line of an effect that keeps what it was played with (see Played).
    static std::string Recorded(const char* name) {
        return std::string("VISFXEffectType\n{\n pClassName = EffectEnvelopedModel\n pEffectName = ") + name +
               "\n ppParticleSysName = Nothing\n}\n";
    }
    // A decal kind of that material name and size.
    static std::string DecalKind(const char* name, const char* size) {
        return std::string("DecalDescriptor\n{\n pMatName = ") + name + "\n vScale = " + size + "\n}\n";
    }
    // The live shockwaves.
    std::vector<Shockwave*> Shockwaves() {
        std::vector<Shockwave*> out;
        for (Shockwave** s = fx && fx->shockwaveList.list ? fx->shockwaveList.Begin() : nullptr; s && *s; s++)
            out.push_back(*s);
        return out;
    }

private:
    struct Type {
        TZEnvParticleSystemDescriptor desc;
        TZEnvParticleSystem sys;
        CQVParticleUpdateInstance ui;
        CQVParticleSystem entity;
        void Start() {
            desc.Init();
            desc.LoadDone();
            sys.pDescriptor = &desc;
            sys.Init();
            sys.bLive = true;
            ui.Init();
            ui.pTZParticleSystem = &sys;
            entity.pUpdateInstance = &ui;
        }
        void Stop() {
            sys.DestroyAllParticles();
            ui.Deinit();
            entity.pUpdateInstance = nullptr;
        }
    };
    std::vector<std::unique_ptr<Type>> types;
    bool ownPool = false;
};
