// Emitters feeding envelope particle systems, updated and drawn for 600
// frames of 1/60 s, with 1,000 and with 10,000 particles alive: ten
// emitters, each puffing into its own system at a rate that keeps its share
// alive over the particles' one-second life. The systems draw through the
// immediate-mode layer into the graphics stand-in (its software rasteriser
// off, so the engine's side is what is measured) with a material of blend
// mode 3, sorted back to front inside each chunk. Goal: the cost per particle
// stays flat, 10,000 at most 11 times 1,000.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchGoal.h"
#include "gameplay/TZParticleEmitter.h"
#include "gameplay/TZParticleSystem.h"
#include "platform/DVD.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/file/File.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "qv/scene/QVBaseParticleSystem.h"

namespace {

const int kEmitters = 10;
const int kFrames = 600;
const float kLifetime = 1.0f;

struct Engine {
    bool ok = false;
    QVMaterial* material = nullptr;
};

// Starts the graphics, view, texture and material modules once (their
// start-up lines go to /dev/null).
Engine* Start() {
    static Engine e;
    static bool started = false;
    if (started) return &e;
    started = true;
    char templ[] = "/tmp/qvbench-emitters-XXXXXX";
    if (!mkdtemp(templ)) return &e;
    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    DVDHostSetDiscPath(templ);
    File_InitModule();
    gDisplay.displayWidth = 640;
    gDisplay.displayHeight = 480;
    GPInit(nullptr);
    GXHostSetRaster(false);
    QVView_InitModule();
    Texture::InitModule();
    QVMaterial_InitModule();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    e.material = QVMaterial_Create("BenchPuffs");
    if (!e.material) return &e;
    QVMaterial_SetParameter(e.material, QVMP_BlendMode, 3);
    Matrix cam = Matrix::identity;
    cam.SetTranslation(QVVector3(0.0f, 200.0f, -1500.0f));
    QVView_SetCameraMatrix(cam);
    e.ok = true;
    return &e;
}

// Ten emitters, each with its own system, rising and spreading particles
// that fade over their life.
struct Scene {
    TZEnvParticleSystemDescriptor desc;
    TZParticleEnvelope keys[3] = {{0.0f, 0.0f, 0.5f, 0, 0}, {0.3f, 0.6f, 1.2f, 0, 0}, {1.0f, 0.0f, 2.5f, 0, 0}};
    TZEnvParticleSystem systems[kEmitters];
    TZParticleEmitter emitters[kEmitters];

    Scene(QVMaterial* material, int live) {
        desc.Init();
        desc.pMaterial = material;
        desc.halfWidth = desc.halfHeight = 18.0f;
        desc.maxParticleAge = kLifetime;
        desc.drift = QVVector3(0.0f, 60.0f, 0.0f);
        desc.damping = 0.7f;
        desc.pEnvelope = keys;
        desc.numEnvelopeNodes = 3;
        desc.LoadDone();
        for (int i = 0; i < kEmitters; i++) {
            TZEnvParticleSystem& s = systems[i];
            s.pDescriptor = &desc;
            s.Init();
            s.bLive = true;
            TZParticleEmitter& e = emitters[i];
            e.Init();
            e.emitAxis = EA_NegY;
            e.angle = 0.4f;
            e.minVel = 20.0f;
            e.maxVel = 50.0f;
            e.minScale = 0.8f;
            e.maxScale = 1.4f;
            // Particles a second: a frame's emission lives 60 frames.
            e.rate = (float)live / (float)kEmitters / kLifetime;
            e.LoadDone();
            e.pSys = &s;
            e.transform.SetTranslation(QVVector3((float)(i % 5) * 200.0f - 400.0f, 0.0f, (float)(i / 5) * 200.0f));
        }
    }
    ~Scene() {
        for (TZEnvParticleSystem& s : systems) s.DestroyAllParticles();
        desc.pEnvelope = nullptr;  // the keys are the scene's own
    }

    void Frame() {
        for (int i = 0; i < kEmitters; i++) {
            emitters[i].Update();
            systems[i].Update();
        }
        for (TZEnvParticleSystem& s : systems) s.Draw();
        GXHostClearLog();
    }
    int Live() const {
        int n = 0;
        for (const TZEnvParticleSystem& s : systems) n += s.numLiveParticles;
        return n;
    }
};

void BM_EmittedParticles(benchmark::State& state) {
    Engine* e = Start();
    if (!e->ok) return state.SkipWithError("engine did not start");
    const int live = (int)state.range(0);
    QVParticleSystem_InitModule(live + live / 4 + kEmitters * QVPARTICLES_PER_CHUNK);
    gUpdateTimeDelta = 1.0f / 60.0f;
    int seen = 0;
    {
        auto scene = std::make_unique<Scene>(e->material, live);
        for (int i = 0; i < 90; i++) scene->Frame();  // filled to the steady state
        for (auto _ : state) {
            for (int f = 0; f < kFrames; f++) scene->Frame();
            seen = scene->Live();
        }
    }
    QVParticleSystem_DeinitModule();
    state.counters["live"] = (double)seen;
    if (seen < live * 9 / 10) state.SkipWithError("fewer particles alive than asked");
}

}  // namespace

BENCHMARK(BM_EmittedParticles)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCH_GOAL("emitted particles 10,000/1,000", "BM_EmittedParticles/10000", "BM_EmittedParticles/1000", 11.0);
