// Drawing particles and marked-up text through the immediate-mode layer into
// the graphics stand-in (its software rasteriser off, so the engine's side of
// the drawing is what is measured).
//
// Particles: one system of 2,304 particles (the game's whole pool) drawn
// with a material of blend mode 3, sorted back to front inside each chunk,
// against the same particles under a material that blends the same way
// (any mode above 2 is alpha blending) and is not sorted. The
// camera swaps sides every draw, so every sort reverses its chunk (the worst
// case of the insertion sort). Goal: sorted at most 1.5 times unsorted.
//
// Text: a 400-character string with colour mark-up drawn wrapped into a box;
// reports glyphs per second.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "FontTool.h"
#include "RkvWriter.h"
#include "platform/DVD.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/render/GP.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "qv/scene/QVBaseParticleSystem.h"

namespace {

const int kParticles = 2304;

class Cloud : public QVBaseParticleSystem {
public:
    const char* GetName() override { return "Cloud"; }
    void UpdateParticles() override {}
};

// A printable-ASCII template font: cells of 16 by 16 on a 512 by 64 sheet.
std::vector<uint8_t> FontBytes() {
    FnbSource s;
    s.typeface = "Bench";
    s.height = 20;
    s.pages = {"BenchFontPage"};
    s.sheetWidth = 512;
    s.sheetHeight = 64;
    for (uint32_t c = 32; c < 127; c++)
        s.glyphs.push_back({c, (int)(c % 32) * 16, (int)(c / 32) * 16, 10, 16, 0, 2, 10, 0, 15});
    std::vector<uint8_t> out;
    std::string error;
    if (!Fnb_Build(s, &out, &error)) fprintf(stderr, "bench font: %s\n", error.c_str());
    return out;
}

struct Engine {
    bool ok = false;
    QVBaseParticleSystemDescriptor sortedDesc, plainDesc;
    Cloud sorted, plain;
    QVFont* font = nullptr;
    std::string text;
    int glyphs = 0;
};

// Starts the graphics, view, texture, material and font modules on a disc
// holding the font, and fills the two particle systems.
Engine* Start() {
    static Engine e;
    static bool started = false;
    if (started) return &e;
    started = true;
    char templ[] = "/tmp/qvbench-particles-XXXXXX";
    if (!mkdtemp(templ)) return &e;
    std::vector<RkvInputFile> files(1);
    files[0].name = "BenchFont.FNB";
    files[0].data = FontBytes();
    std::vector<uint8_t> image;
    std::string error;
    if (!Rkv_Build(files, &image, &error)) return &e;
    const std::string path = std::string(templ) + "/Data_WI.rkv";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return &e;
    fwrite(image.data(), 1, image.size(), f);
    fclose(f);

    fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    DVDHostSetDiscPath(templ);
    File_InitModule();
    QVArchive_InitModule();
    const bool mounted = QVArchive_RegisterArchive("Data_WI.rkv", false);
    gDisplay.displayWidth = 640;
    gDisplay.displayHeight = 480;
    GPInit(nullptr);
    GXHostSetRaster(false);
    QVView_InitModule();
    Texture::InitModule();
    QVMaterial_InitModule();
    QVFont::InitModule();
    e.font = mounted ? QVFont::Create("BenchFont") : nullptr;
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    if (!e.font || !e.font->HasGlyphs()) return &e;

    QVParticleSystem_InitModule(2 * kParticles);  // a pool's worth for each system
    e.sortedDesc.Init();
    e.sortedDesc.pMaterial = QVMaterial_Create("BenchSmoke");
    QVMaterial_SetParameter(e.sortedDesc.pMaterial, QVMP_BlendMode, 3);
    e.plainDesc.Init();
    e.plainDesc.pMaterial = QVMaterial_Create("BenchSpark");
    QVMaterial_SetParameter(e.plainDesc.pMaterial, QVMP_BlendMode, 4);  // blends as 3 does, unsorted
    Cloud* systems[2] = {&e.sorted, &e.plain};
    QVBaseParticleSystemDescriptor* descs[2] = {&e.sortedDesc, &e.plainDesc};
    for (int s = 0; s < 2; s++) {
        Cloud& c = *systems[s];
        c.pDescriptor = descs[s];
        c.Init();
        c.bLive = true;
        c.halfWidth = c.halfHeight = 5.0f;
        srand(7);  // the same particles in both
        for (int i = 0; i < kParticles; i++) {
            QVParticle* p = c.CreateParticle();
            if (!p) return &e;
            p->posX = (float)(rand() % 2000 - 1000);
            p->posY = (float)(rand() % 2000 - 1000);
            p->posZ = (float)(rand() % 2000 - 1000);
        }
    }

    // 400 characters with colour mark-up.
    const char* words[] = {"the ", "<COLOUR=1,0,0,1>red</COLOUR> ", "quick ", "<COLOUR=0,1,0,1>green</COLOUR> ", "fox "};
    for (int i = 0; e.text.size() < 400; i++) e.text += words[i % 5];
    e.text.resize(400);
    for (size_t i = 0; i < e.text.size(); i++) {
        if (e.text[i] == '<') {
            while (i < e.text.size() && e.text[i] != '>') i++;
            continue;
        }
        e.glyphs += e.text[i] != ' ';
    }
    e.ok = true;
    return &e;
}

void SwapCamera(int* side) {
    Matrix cam = Matrix::identity;
    cam.SetTranslation(QVVector3(0, 0, *side ? 3000.0f : -3000.0f));
    QVView_SetCameraMatrix(cam);
    *side ^= 1;
}

// Draws the 2,304 particles of one system, from the other side each time.
void DrawParticles(benchmark::State& state, bool sortedCase) {
    Engine* e = Start();
    if (!e->ok) return state.SkipWithError("engine did not start");
    Cloud& c = sortedCase ? e->sorted : e->plain;
    int side = 0;
    for (auto _ : state) {
        SwapCamera(&side);
        c.Draw();
        GXHostClearLog();
    }
    state.counters["particles"] = (double)c.numLiveParticles;
}

void BM_ParticlesSortedPerChunk(benchmark::State& state) { DrawParticles(state, true); }
void BM_ParticlesUnsorted(benchmark::State& state) { DrawParticles(state, false); }

void BM_MarkedUpText(benchmark::State& state) {
    Engine* e = Start();
    if (!e->ok) return state.SkipWithError("engine did not start");
    QVView_Push();
    QVView_SetOrtho(nullptr);
    for (auto _ : state) {
        e->font->DrawString2dWrapped(e->text.c_str(), 20.0f, 20.0f, 600.0f, 480.0f, 1.0f, FONTJUSTIFY_TOP_LEFT,
                                     0xFFFFFFFFu);
        GXHostClearLog();
    }
    QVView_Pop();
    state.counters["glyphs/s"] =
        benchmark::Counter((double)e->glyphs * (double)state.iterations(), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ParticlesSortedPerChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesUnsorted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MarkedUpText)->Unit(benchmark::kMicrosecond);
BENCH_GOAL("particles sorted/unsorted", "BM_ParticlesSortedPerChunk", "BM_ParticlesUnsorted", 1.5);
