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
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "ui/UIControls.h"
#include "ui/UIWidgets.h"

namespace {

const char* const kButtons[] = {"A", "B", "Up", "Down", "Left", "Right", "Plus", "Minus", "1", "2", "Z", "C"};

// An input script of 600 frames for remotes 0 and 1 from the bytes.
std::string Script(const std::vector<uint8_t>& bytes) {
    std::string s = "1 0 connect\n1 0 extension nunchuk\n1 1 connect\n1 1 extension nunchuk\n";
    if (bytes.empty()) return s;
    size_t at = 0;
    auto next = [&]() { return bytes[at++ % bytes.size()]; };
    char line[96];
    for (int f = 2; f <= 600; f += 1 + next() % 4) {
        const int remote = next() & 1;
        const uint8_t what = next();
        const char* b = kButtons[what % (sizeof kButtons / sizeof kButtons[0])];
        switch ((what >> 4) % 5) {
            case 0: snprintf(line, sizeof line, "%d %d press %s\n", f, remote, b); break;
            case 1: snprintf(line, sizeof line, "%d %d release %s\n", f, remote, b); break;
            case 2:
                snprintf(line, sizeof line, "%d %d stick %.2f %.2f\n", f, remote, (next() - 128) / 127.0,
                         (next() - 128) / 127.0);
                break;
            case 3:
                snprintf(line, sizeof line, "%d %d pointer %.2f %.2f\n", f, remote, (next() - 128) / 128.0,
                         (next() - 128) / 128.0);
                break;
            default: snprintf(line, sizeof line, "%d %d pointer off\n", f, remote); break;
        }
        s += line;
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    Fuzz_StartDrawing();
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("fuzz.ui.bni", parts[0].data(), parts[0].size())})) {
        OSHostReset();
        WPADHostReset();
        QVInput_InitModule();
        const std::string script = parts.size() > 1 ? Script(parts[1]) : Script({});
        WPADHostLoadScript(script.c_str(), nullptr);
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
        QVInput_DeinitModule();
        WPADHostReset();
        OSHostReset();
    }
    Fuzz_DiscEnd();
    return 0;
}
