// The front end's menus: the input is a compiled "levels.ini", then "\n--\n",
// a compiled "CharSelectData.ini", "\n--\n", a save payload and "\n--\n" and
// the bytes that drive the remotes. The sample disc's "frontend.ui" (compiled
// from its source) is packed on the disc with the two ini files, the level
// list is read as the game reads it, the payload is decoded into the save
// data when it is whole, and the front end's screens are registered and its
// tree loaded as the front-end state does; from the strap reminder on, 1,800
// frames of random buttons, stick and pointer of both remotes run it, each
// frame drawn.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "IniCompiler.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/UITools.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "ui/UIControls.h"

namespace {

const int kFrames = 1800;
// An input script of kFrames frames for remotes 0 and 1 from the bytes.
std::string Script(const std::vector<uint8_t>& bytes) { return Fuzz_RemoteScript(bytes, kFrames, 8); }

// The sample disc's front-end tree, compiled once.
const std::vector<uint8_t>& FrontEndFile() {
    static std::vector<uint8_t> image;
    static bool made = false;
    if (!made) {
        made = true;
        std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/frontend.ui");
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!Ini_Compile(text.str(), "frontend.ui", &image, &error)) fprintf(stderr, "fuzz: %s\n", error.c_str());
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 4);
    const std::vector<uint8_t> none;
    const std::vector<uint8_t>& levels = parts[0];
    const std::vector<uint8_t>& chars = parts.size() > 1 ? parts[1] : none;
    const std::vector<uint8_t>& payload = parts.size() > 2 ? parts[2] : none;
    const std::vector<uint8_t>& input = parts.size() > 3 ? parts[3] : none;
    const std::vector<uint8_t>& ui = FrontEndFile();
    Fuzz_StartDrawing();
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("frontend.ui.bni", ui.data(), ui.size()),
                                         Fuzz_File("levels.ini.bni", levels.data(), levels.size()),
                                         Fuzz_File("CharSelectData.ini.bni", chars.data(), chars.size())})) {
        OSHostReset();
        WPADHostReset();
        QVInput_InitModule();
        WPADHostLoadScript(Script(input).c_str(), nullptr);
        g_SaveGameData = SaveGameData();
        if (payload.size() >= (size_t)SGD_SIZE) SaveGameData_Decode(payload.data(), &g_SaveGameData, nullptr, 0);
        WorldInfo* world = new WorldInfo{};
        WorldInfo* oldWorld = WorldInfo::pInstance;
        WorldInfo::pInstance = world;
        world->ParseLevelsIni();
        UIStringTable strings;
        strings.Init(FRONTEND_STRINGS_SIZE);
        UIStringTable* previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();
        MemoryCard_RegisterScreens();
        FrontEnd_RegisterScreens();
        UIControls_SetDevice((QVInputDevices)0);
        NoisyCameraShakeSystem* system = ui_cast<NoisyCameraShakeSystem*>(NoisyCameraShakeSystem::descriptor.CreateInstance());
        if (system && system->Load("frontend.ui", nullptr)) {
            system->Resolve();
            system->LoadResources();
            system->SendScriptMessage(UIMSG_Reset, 0);
            system->PushScreen("WiiStrapReminderScreen");
            gUpdateTimeDelta = 1.0f / 60.0f;
            for (int f = 0; f < kFrames; f++) {
                QVInput_Update();
                system->Update();
                system->Draw(RenderContext());
            }
        }
        if (system) system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        world->Deinit();
        delete world;
        WorldInfo::pInstance = oldWorld;
        g_SaveGameData = SaveGameData();
        QVInput_DeinitModule();
        WPADHostReset();
        OSHostReset();
    }
    Fuzz_DiscEnd();
    return 0;
}
