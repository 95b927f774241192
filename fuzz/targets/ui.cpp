// UI files: the input is a compiled ".ui" file, then "\n--\n" and the bytes
// that drive the remotes. The file is packed on the disc as "fuzz.ui" and
// loaded into a screen system (with the save menus' classes and the widget
// library registered), its names resolved, its first screen pushed and every
// screen it names changed to in turn, while 600 frames of random buttons,
// stick and pointer of both remotes run the system, each frame drawn.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/UITools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

namespace {

// An input script of 600 frames for remotes 0 and 1 from the bytes.
std::string Script(const std::vector<uint8_t>& bytes) { return Fuzz_RemoteScript(bytes, 600, 4); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    Fuzz_StartDrawing();
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("fuzz.ui.bni", parts[0].data(), parts[0].size())})) {
        FuzzRemotes remotes(parts.size() > 1 ? Script(parts[1]) : Script({}));
        UIStringTable strings;
        strings.Init(9216);
        UIStringTable* previous = UIStringTable_SetCurrent(&strings);
        MemoryCard_RegisterScreens();
        UITools_RegisterAll();
        UISystem* system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        if (system->Load("fuzz.ui", nullptr)) {
            system->Resolve();
            system->LoadResources();
            system->SendScriptMessage(UIMSG_Reset, 0);
            std::vector<UIScreen*> screens;
            for (UIObject* c = system->pChildList; c; c = c->pNext)
                if (UIScreen* s = ui_cast<UIScreen*>(c)) screens.push_back(s);
            if (!screens.empty()) system->PushScreen(screens[0]->GetName());
            gUpdateTimeDelta = 1.0f / 60.0f;
            for (int f = 0; f < 600; f++) {
                if (!screens.empty() && f % 60 == 59) system->ChangeScreen(screens[(f / 60) % screens.size()]->GetName());
                QVInput_Update();
                system->Update();
                system->Draw(RenderContext());
            }
        }
        system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
    }
    Fuzz_DiscEnd();
    return 0;
}
