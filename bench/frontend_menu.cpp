// The front end's main menu with a level list of 10 and of 100 levels: the
// sample disc's menu tree ("frontend.ui", with its fonts and pictures) loaded
// as the front end loads it, over a "levels.ini" of that many levels in ten
// categories from which the level select builds its category and level
// buttons; the title and the main menu are on the stack and the level
// select's lists are open beside them, all updated and drawn once a frame for
// 600 frames. The cost per level must stay flat (the larger over the smaller
// at most 11), and a menu frame must stay within 16.7 ms (the 600 frames
// against 600 frame budgets; the worst single frame is reported too).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDrawing.h"
#include "BenchGoal.h"
#include "BenchUIFiles.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/FrontEnd/LevelSelectScreen.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/UITools.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVFont.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVView.h"
#include "ui/UIControls.h"

namespace {

const int kFrames = 600;

// The drawing modules with the materials and fonts the menu's texts use.
void StartMenuDrawing() {
    static bool started = false;
    if (started) return;
    BenchStartDrawing();
    QVMaterial_InitModule();
    QVFont::InitModule();
    started = true;
}

void BM_FrontEndMenu(benchmark::State& state) {
    const int levels = (int)state.range(0);
    StartMenuDrawing();
    gUpdateTimeDelta = 1.0f / 60.0f;
    // The list's three leading entries, then the levels.
    std::string list = "level = global\n{\n}\nlevel = player\n{\n}\nlevel = fe\n{\n}\n", error;
    for (int i = 0; i < levels; i++)
        list += "level = L" + std::to_string(i) + "\n{\n    category = Cat" + std::to_string(i % 10) + "\n}\n";
    if (!BenchUIFiles_Make({{"levels.ini", list}}, &error, QV_SAMPLE_DISC "/Data_WI.rkv")) {
        state.SkipWithError(error.c_str());
        return;
    }
    g_SaveGameData = SaveGameData();
    WorldInfo world{};
    WorldInfo* oldWorld = WorldInfo::pInstance;
    WorldInfo::pInstance = &world;
    world.ParseLevelsIni();
    UIStringTable strings;
    strings.Init(FRONTEND_STRINGS_SIZE);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    UITools_RegisterAll();
    MemoryCard_RegisterScreens();
    FrontEnd_RegisterScreens();
    UIControls_SetDevice((QVInputDevices)0);
    NoisyCameraShakeSystem* system =
        ui_cast<NoisyCameraShakeSystem*>(NoisyCameraShakeSystem::descriptor.CreateInstance());
    LevelSelectScreen* select = nullptr;
    if (system && system->Load("frontend.ui", nullptr)) {
        system->Resolve();
        system->LoadResources();
        system->SendScriptMessage(UIMSG_Reset, 0);
        select = ui_cast<LevelSelectScreen*>(system->FindChild("LevelSelect"));
    }
    if (!select) {
        state.SkipWithError("the sample disc's menu tree does not load");
    } else {
        system->PushScreen("SplashScreen");
        system->PushScreen("MainMenuScreen");
        double worst = 0.0;
        for (auto _ : state) {
            const double t0 = BenchThreadCpuSeconds();
            for (int f = 0; f < kFrames; f++) {
                const double f0 = BenchThreadCpuSeconds();
                system->Update();
                // The level select's lists, kept up to date beside the menu.
                select->Update();
                QVView_Push();
                UITools_SetOrtho();
                system->Draw(RenderContext());
                select->Draw(RenderContext());
                QVView_Pop();
                GXHostClearLog();  // the host's record of the frame's drawing, as a frame ends
                const double frame = BenchThreadCpuSeconds() - f0;
                if (frame > worst) worst = frame;
            }
            state.SetIterationTime(BenchThreadCpuSeconds() - t0);
        }
        state.counters["worst_frame_ms"] = worst * 1000.0;
        state.counters["within_16.7ms"] = worst * 1000.0 <= 16.7 ? 1 : 0;
        state.SetItemsProcessed(state.iterations() * levels * kFrames);
    }
    if (system) {
        system->FreeResources();
        system->Destroy();
    }
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
    world.Deinit();
    WorldInfo::pInstance = oldWorld;
    g_SaveGameData = SaveGameData();
    BenchUIFiles_Remove();
}
// Timed by the thread's CPU time (reported as the real time the goal reads).
BENCHMARK(BM_FrontEndMenu)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("front-end menu 100/10 levels", "BM_FrontEndMenu/100", "BM_FrontEndMenu/10", 11.0);

// The baseline of the frame goal: 600 frames of the frame budget, 16.7 ms
// each, spent by the clock.
void BM_MenuFrameBudget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kFrames / 60.0);
}
BENCHMARK(BM_MenuFrameBudget)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("front-end menu frame (100 levels) / 16.7 ms frame", "BM_FrontEndMenu/100", "BM_MenuFrameBudget", 1.0);

}  // namespace
