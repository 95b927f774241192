// The front end's main menu with a level list of 10 and of 100 levels: the
// menu file holds the main menu and the level select, whose category and level
// buttons are built from "levels.ini" (ten categories); the main menu is up
// and the level select's lists are open, both updated and drawn once a frame
// for 600 frames. The cost per level must stay flat (the larger over the
// smaller at most 11), and a menu frame must stay within 16.7 ms (the 600
// frames against 600 frame budgets; the worst single frame is reported too).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDrawing.h"
#include "BenchGoal.h"
#include "BenchUIFiles.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/FrontEnd/LevelSelectScreen.h"
#include "game/UserInterface/UITools.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVView.h"

namespace {

const int kFrames = 600;

const char* kMenu = R"(Menu
{
    MainMenuScreen
    {
        id = MainMenuScreen
        UIButtonGroup
        {
            id = Buttons
            AVButton
            {
                id = NewGameSelectButton
                position = 320 150 0
                width = 260
                height = 36
                UIText
                {
                    id = Text
                    text = "New Game"
                    width = 260
                    height = 36
                }
            }
            AVButton
            {
                id = LevelSelectButton
                position = 320 196 0
                width = 260
                height = 36
                UIText
                {
                    id = Text
                    text = "Level Select"
                    width = 260
                    height = 36
                }
            }
        }
    }
    LevelSelectScreen
    {
        id = LevelSelect
    }
}
)";

void BM_FrontEndMenu(benchmark::State& state) {
    const int levels = (int)state.range(0);
    BenchStartDrawing();
    gUpdateTimeDelta = 1.0f / 60.0f;
    std::string list, error;
    for (int i = 0; i < levels; i++)
        list += "level = L" + std::to_string(i) + "\n{\n    category = Cat" + std::to_string(i % 10) + "\n}\n";
    if (!BenchUIFiles_Make({{"levels.ini", list}, {"menu.ui", kMenu}}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    UIStringTable strings;
    strings.Init(FRONTEND_STRINGS_SIZE * 4);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    UITools_RegisterAll();
    FrontEnd_RegisterScreens();
    UISystem* system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    if (!system->Load("menu.ui", nullptr)) {
        state.SkipWithError("the menu file does not load");
        return;
    }
    system->Resolve();
    system->LoadResources();
    LevelSelectScreen* select = ui_cast<LevelSelectScreen*>(system->FindChild("LevelSelect"));
    system->PushScreen("MainMenuScreen");
    double worst = 0.0;
    for (auto _ : state) {
        const double t0 = BenchThreadCpuSeconds();
        for (int f = 0; f < kFrames; f++) {
            const double f0 = BenchThreadCpuSeconds();
            system->Update();
            // The level select's lists, kept up to date beside the menu.
            if (select) select->Update();
            QVView_Push();
            system->Draw(RenderContext());
            if (select) select->Draw(RenderContext());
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
    system->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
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
