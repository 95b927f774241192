// The databank's entry list: a catalogue of 10 and of 100 vehicle entries
// shown through the screen's 13 entry buttons, the list refilled and its
// selection stepped down and back up, the description following, one step a
// frame for 600 frames. The list walks the whole catalogue each refill, so
// the cost per entry must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>
#include <vector>

#include "BenchGoal.h"
#include "game/Reflection/MenuDataReflect.h"
#include "game/UserInterface/AVButton.h"
#include "game/UserInterface/FrontEnd/DatabankScreen.h"
#include "game/UserInterface/UIScroller.h"
#include "game/UserInterface/UITools.h"
#include "qv/core/FrameGlobals.h"
#include "ui/UIWidgets.h"

namespace {

const int kFrames = 600;

double ThreadCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

void BM_DatabankScroll(benchmark::State& state) {
    const int count = (int)state.range(0);
    UIStringTable strings;
    strings.Init(4096);
    UIStringTable* previous = UIStringTable_SetCurrent(&strings);
    UITools_RegisterAll();
    DatabankScreen::descriptor.Register();
    UISystem* root = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
    DatabankScreen* bank = ui_cast<DatabankScreen*>(DatabankScreen::descriptor.CreateInstance());
    root->AddBefore(nullptr, bank);
    UIScroller* list = ui_cast<UIScroller*>(UIScroller::descriptor.CreateInstance());
    list->SetName("DatabankItems");
    list->attributes.height = 200.0f;
    bank->AddBefore(nullptr, list);
    for (int i = 0; i < DATABANK_MAX_ENTRIES; i++) {
        AVButton* b = ui_cast<AVButton*>(AVButton::descriptor.CreateInstance());
        b->attributes.position.y = 20.0f * i;
        b->attributes.height = 20.0f;
        b->AddBefore(nullptr, UIText::descriptor.CreateInstance());
        list->AddBefore(nullptr, b);
    }
    UIText* desc = ui_cast<UIText*>(UIText::descriptor.CreateInstance());
    desc->SetName("Databank_DescText");
    bank->AddBefore(nullptr, desc);
    root->Resolve();
    // The catalogue, made here rather than read from a disc.
    std::vector<std::string> names(count);
    std::vector<DatabankItemReflect> items(count);
    for (int i = 0; i < count; i++) {
        names[i] = "DB_" + std::to_string(i);
        items[i].pName = items[i].pDesc = names[i].c_str();
        items[i].pGroup = "VEHICLES";
    }
    DatabankItemsReflect catalogue;
    catalogue.pItems = items.data();
    catalogue.iItemsCount = count;
    DatabankItemsReflect* own = bank->pItemsReflect;
    bank->pItemsReflect = &catalogue;
    bank->bDisplayItem = true;
    bank->currentCategory = "VEHICLES";
    bank->currentSubCategory = "";
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (auto _ : state) {
        list->SetSelection(0);
        int dir = 1;
        const double t0 = ThreadCpuSeconds();
        for (int frame = 0; frame < kFrames; frame++) {
            bank->UpdateDatabankText();
            const int last = bank->listedCount - 1;
            if (list->GetSelection() >= last) dir = -1;
            if (list->GetSelection() <= 0) dir = 1;
            if (dir > 0)
                bank->OnDown();
            else
                bank->OnUp();
            bank->Update();
        }
        state.SetIterationTime(ThreadCpuSeconds() - t0);
    }
    state.counters["listed"] = bank->listedCount;
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    bank->pItemsReflect = own;
    catalogue.pItems = nullptr;
    catalogue.iItemsCount = 0;
    root->Destroy();
    UIStringTable_SetCurrent(previous);
    strings.Deinit();
}
// Timed by the thread's CPU time (reported as the real time the goal reads).
BENCHMARK(BM_DatabankScroll)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("databank scroll 100/10 entries", "BM_DatabankScroll/100", "BM_DatabankScroll/10", 11.0);

}  // namespace
