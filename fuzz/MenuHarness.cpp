/*
 * Runs the front end or the pause menu for a set number of frames over UI files packed into a disc
 * archive. Both functions start drawing and the disc, register the archive, and only when it is
 * accepted set up remotes, save data and screens. Each frame then reads input, updates the menu
 * and draws it. The global save data is reset on the way in and out, and the disc is ended even
 * when the archive was refused, so nothing carries over to the next run.
 */
#include "MenuHarness.h"

#include "FuzzSupport.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/WorldInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/FrontEnd.h"
#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/UserInterface/UITools.h"
#include "qv/core/FrameGlobals.h"
#include "qv/input/QVInput.h"
#include "ui/UIControls.h"

namespace {

// The save menus every menu file includes, from the sample.
RkvInputFile SaveMenus() {
    const std::vector<uint8_t>& memcard = Fuzz_SampleIni("Data/memcard.ui");
    return Fuzz_File("memcard.ui.bni", memcard.data(), memcard.size());
}

// The screens of a loaded tree, in file order.
std::vector<UIScreen*> Screens(UIContainer* root) {
    std::vector<UIScreen*> screens;
    // Only direct children of the root are looked at; a child that is not a screen is skipped.
    for (UIObject* c = root->pChildList; c; c = c->pNext)
        if (UIScreen* s = ui_cast<UIScreen*>(c)) screens.push_back(s);
    return screens;
}

}  // namespace

void Fuzz_PlayFrontEnd(const std::vector<uint8_t>& ui, const std::vector<uint8_t>& levels,
                       const std::vector<uint8_t>& chars, const std::vector<uint8_t>& payload,
                       const std::vector<uint8_t>& input, int start, int frames) {
    Fuzz_StartDrawing();
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("frontend.ui.bni", ui.data(), ui.size()), SaveMenus(),
                                         Fuzz_File("levels.ini.bni", levels.data(), levels.size()),
                                         Fuzz_File("CharSelectData.ini.bni", chars.data(), chars.size())})) {
        // Lives to the end of this block, so the remotes are let go before the disc is ended
        // below.
        FuzzRemotes remotes(Fuzz_RemoteScript(input, frames, 8));
        g_SaveGameData = SaveGameData();
        // A payload shorter than SGD_SIZE is ignored and the run keeps the default save data.
        if (payload.size() >= (size_t)SGD_SIZE) SaveGameData_Decode(payload.data(), &g_SaveGameData, nullptr, 0);
        WorldInfo* world = new WorldInfo{};
        // The old instance is kept so that it can be put back once this run's world is deleted;
        // the level list is parsed only after the archive holding levels.ini is registered.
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
        NoisyCameraShakeSystem* system =
            ui_cast<NoisyCameraShakeSystem*>(NoisyCameraShakeSystem::descriptor.CreateInstance());
        if (system && system->Load("frontend.ui", nullptr)) {
            system->Resolve();
            system->LoadResources();
            system->SendScriptMessage(UIMSG_Reset, 0);
            const std::vector<UIScreen*> screens = Screens(system);
            if (start < 0)
                system->PushScreen("WiiStrapReminderScreen");
            else if (!screens.empty())
                system->PushScreen(screens[(size_t)start % screens.size()]->GetName());
            gUpdateTimeDelta = 1.0f / 60.0f;
            for (int f = 0; f < frames; f++) {
                QVInput_Update();
                system->Update();
                system->Draw(RenderContext());
            }
        }
        // Also reached when Load failed, since the system exists by then. It goes before the
        // string table and the world it ran with.
        if (system) system->Destroy();
        // The previous table becomes current again before the local one is torn down, so the
        // current pointer never refers to a dead table.
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        world->Deinit();
        delete world;
        WorldInfo::pInstance = oldWorld;
        g_SaveGameData = SaveGameData();
    }
    Fuzz_DiscEnd();
}

void Fuzz_PlayPauseMenu(const std::vector<uint8_t>& ui, const std::vector<uint8_t>& input, int frames) {
    Fuzz_StartDrawing();
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("pausemenu.ui.bni", ui.data(), ui.size()), SaveMenus()})) {
        FuzzRemotes remotes(Fuzz_RemoteScript(input, frames, 8));
        g_SaveGameData = SaveGameData();
        PlayerManager* players = new PlayerManager;
        players->Init();
        players->totalPlayers = 2;
        UITools_RegisterAll();
        MemoryCard_RegisterScreens();
        PauseMenu_Init();
        gUpdateTimeDelta = 1.0f / 60.0f;
        // The low bit is forced on because the xorshift state must not be 0.
        uint32_t seed = Fuzz_Seed(input.data(), input.size()) | 1u;
        for (int f = 0; f < frames; f++) {
            // A closed menu is reopened only on frames divisible by 30: one that closes at frame
            // 31 stays closed until frame 60.
            if (!bGamePaused && f % 30 == 0) {
                // The level opens the menu: mostly the controller's Plus,
                // now and then one of the game's other ways in.
                const uint32_t r = Fuzz_Draw(seed);
                PauseMenu_SetController((int)(r & 1));
                // Bit 0 chose the controller, the next three bits choose the way in. Values 0 to 3
                // take one special screen each and 4 to 7 the plain menu, so r = 13 means
                // controller 1 and value 6, Activate.
                switch ((r >> 1) % 8) {
                    case 0: PauseMenu_ShowSaveGameScreen(); break;
                    case 1: PauseMenu_ShowAutosaveErrorScreen(); break;
                    case 2: PauseMenu_ShowAutosaveCardRemovedScreen(); break;
                    case 3: PauseMenu_ShowFMVScreen("fuzz"); break;
                    default: PauseMenu_Activate(); break;
                }
            }
            QVInput_Update();
            PauseMenu_Update();
            PauseMenu_Draw();
        }
        PauseMenu_Deinit();
        // Cleared by hand because a run can end with the menu still open, and the next run opens
        // its menu only when this is false.
        bGamePaused = false;
        players->Deinit();
        delete players;
        g_SaveGameData = SaveGameData();
    }
    Fuzz_DiscEnd();
}
