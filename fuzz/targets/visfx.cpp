// The effect database and particle sections: the input is split in two; the
// first part is the text of "VISFX.ini" (compiled as the data tools do, read
// by the effect manager), the second a particle-system type's section read
// by an envelope system's descriptor and an emitter. For 600 frames effect
// ids drawn from a seed the input gives (valid ones, -1 and out of range)
// are played with data drawn at random, fog changes now and then, the
// emitter emits into its system, and the manager, the decals and the screen
// effects update and draw.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/Effects/DecalFX.h"
#include "game/Effects/NQScreenEffectManager.h"
#include "game/Effects/VISFXManager.h"
#include "gameplay/TZParticleEmitter.h"
#include "gameplay/TZParticleSystem.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVView.h"

namespace {

float Unit(uint32_t& s) { return (float)(Fuzz_Draw(s) >> 8) / (float)(1u << 24); }
float Range(uint32_t& s, float r) { return (Unit(s) * 2.0f - 1.0f) * r; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz_StartGameModules();
    Fuzz_StartDrawing();
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    uint32_t seed = Fuzz_Seed(data, size);
    QVIni database, section;
    memset((void*)&database, 0, sizeof database);
    memset((void*)&section, 0, sizeof section);
    const bool haveDatabase = !parts.empty() && Fuzz_LoadIniText(&database, parts[0], "VISFX.ini");
    const bool haveSection = parts.size() > 1 && Fuzz_LoadIniText(&section, parts[1], "particles.ini");
    QVParticleSystem_InitModule(600);
    {
        NQScreenEffectManager screen;
        DecalFX decals;
        VISFXManager fx;
        screen.Init();
        decals.Init();
        fx.InitWith(haveDatabase ? &database : nullptr);
        fx.ResolveEffects();

        TZEnvParticleSystemDescriptor desc;
        desc.Init();
        TZEnvParticleSystem sys;
        TZParticleSphereEmitter emitter;
        emitter.Init();
        for (QVIniLine* l = haveSection ? section.GetFirstLine() : nullptr; l; l = section.GetNextLine(l)) {
            if (l->GetSectionName()) continue;
            desc.LoadLine(l);
            emitter.LoadLine(l);
        }
        desc.LoadDone();
        emitter.LoadDone();
        sys.pDescriptor = &desc;
        sys.Init();
        sys.bLive = true;
        emitter.pSys = &sys;

        const int effects = fx.GetEffectTypeCount();
        for (int frame = 0; frame < 600; frame++) {
            gUpdateTimeDelta = (Fuzz_Draw(seed) & 7) == 0 ? Unit(seed) * 0.1f : 1.0f / 60.0f;
            desc.Update();
            if ((Fuzz_Draw(seed) & 3) == 0) {
                EffectData d;
                d.mLTW.SetRotationPYR(QVVector3(Range(seed, 3.2f), Range(seed, 3.2f), Range(seed, 3.2f)));
                d.mLTW.SetTranslation(QVVector3(Range(seed, 3000.0f), Range(seed, 3000.0f), Range(seed, 3000.0f)));
                d.vVelocity = QVVector3(Range(seed, 500.0f), Range(seed, 500.0f), Range(seed, 500.0f));
                d.vScale = QVVector3(Range(seed, 50.0f), Range(seed, 50.0f), Range(seed, 50.0f));
                d.fTime = Range(seed, 3.0f);
                const int id = (int)(Fuzz_Draw(seed) % (uint32_t)(effects + 3)) - 1;
                fx.DoEffect(id, d);
                fx.BeginParticleEmission((int)(Fuzz_Draw(seed) % 4) - 1);
                fx.EmitParticle(d.mLTW.Translation3(), d.vVelocity, d.vColor, 0.0f, 0.0f, 0.0f);
                fx.EndParticleEmission();
                fx.EmitSpeedLine(d.mLTW.Translation3(), QVVector3(0, 0, 1), 100.0f, 20.0f, 5.0f, d.fTime);
            }
            if ((Fuzz_Draw(seed) & 63) == 0) {
                VISFXManager::FogParams f;
                f.nearPlane = Unit(seed) * 1000.0f;
                fx.SetFogParameters(f, Unit(seed) * 2.0f);
            }
            Matrix m = Matrix::identity;
            m.SetTranslation(QVVector3(Range(seed, 100.0f), 0.0f, 0.0f));
            emitter.SetOrientation(&m);
            emitter.transform.SetTranslation(m.Translation3());
            if ((Fuzz_Draw(seed) & 31) == 0) emitter.Burst();
            emitter.Update();
            sys.Update();
            fx.Update();
            decals.Update();
            screen.Update();
            fx.Draw();
            sys.Draw();
            for (int pass = 0; pass < 5; pass++) screen.Draw(pass);
        }
        sys.DestroyAllParticles();
        fx.Deinit();
        decals.Deinit();
        screen.Deinit();
    }
    QVParticleSystem_DeinitModule();
    if (haveDatabase) database.Deinit();
    if (haveSection) section.Deinit();
    return 0;
}
