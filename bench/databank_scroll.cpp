// The databank's entry list: a catalogue of 10 and of 100 vehicle entries
// shown through the screen's 13 entry buttons, the list refilled and its
// selection stepped down and back up, the description following, one step a
// frame for 600 frames. The list walks the whole catalogue each refill, so
// the cost per entry must stay flat: the larger over the smaller at most 11.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchDrawing.h"
#include "BenchGoal.h"
#include "BenchScrollerMenu.h"
#include "game/Reflection/MenuDataReflect.h"
#include "game/UserInterface/FrontEnd/DatabankScreen.h"
#include "qv/core/FrameGlobals.h"

namespace {

const int kFrames = 600;

void BM_DatabankScroll(benchmark::State& state) {
    const int count = (int)state.range(0);
    BenchScrollerMenu menu;
    menu.Start(4096);
    DatabankScreen::descriptor.Register();
    UISystem* root = menu.root;
    DatabankScreen* bank = ui_cast<DatabankScreen*>(DatabankScreen::descriptor.CreateInstance());
    root->AddBefore(nullptr, bank);
    UIScroller* list = menu.AddList(bank, DATABANK_MAX_ENTRIES, 0.0f, true);
    list->SetName("DatabankItems");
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
        const double t0 = BenchThreadCpuSeconds();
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
        state.SetIterationTime(BenchThreadCpuSeconds() - t0);
    }
    state.counters["listed"] = bank->listedCount;
    state.SetItemsProcessed(state.iterations() * count * kFrames);
    bank->pItemsReflect = own;
    catalogue.pItems = nullptr;
    catalogue.iItemsCount = 0;
    menu.Finish();
}
// Timed by the thread's CPU time (reported as the real time the goal reads).
BENCHMARK(BM_DatabankScroll)->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCH_GOAL("databank scroll 100/10 entries", "BM_DatabankScroll/100", "BM_DatabankScroll/10", 11.0);

}  // namespace
