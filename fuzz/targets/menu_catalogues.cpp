// The menus' catalogues: the input is the text of "credits.ini", then "\n--\n",
// "Databank.ini", "\n--\n", "Cheats.ini", "\n--\n", "Combat_Shop.ini",
// "\n--\n" and random input bytes. The files go into the disc's data archive
// beside a small layout of the databank and the shop; the credits roll and
// are drawn for 1,800 frames, and the two screens are entered and driven by
// the input bytes (up, down, select, cancel, selections in and out of range)
// for as many frames, then left and torn down.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "IniCompiler.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/GameUser/PlayerManager.h"
#include "game/GameUser/SaveGameData.h"
#include "game/UserInterface/FrontEnd/CreditsLayer.h"
#include "game/UserInterface/FrontEnd/DatabankScreen.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/UserInterface/PauseMenu/VardanArchiveScreen.h"
#include "game/UserInterface/UIScroller.h"
#include "game/UserInterface/UITools.h"
#include "qv/core/FrameGlobals.h"

namespace {

// Builds one block of class cls for each space-separated word in names, each holding a UIText with
// id T. "C1 C2" gives two blocks, with ids C1 and C2. Words must be parted by single spaces, as
// two in a row would add a block with an empty id.
std::string Buttons(const char* cls, const char* names) {
    std::string s, n;
    // The loop has no end condition because the terminating zero must also reach the append below.
    // It closes the last word just as a space does, and only then does the loop break.
    for (const char* p = names;; p++) {
        if (*p && *p != ' ') {
            n += *p;
            continue;
        }
        s += std::string("        ") + cls + "\n        {\n            id = " + n + "\n            UIText\n            {\n"
             "                id = T\n            }\n        }\n";
        n.clear();
        if (!*p) break;
    }
    return s;
}

// The ids "Databank" and "Shop" must match the names that the target passes to FindChild, or that
// screen is skipped without an error.
std::string Layout() {
    std::string s = "Menu\n{\n    DatabankScreen\n    {\n        id = Databank\n    UIButtonGroup\n    {\n"
                    "        id = CategoryButtons\n" +
                    Buttons("UIButton", "CHARACTERS VEHICLES STARSHIPS WEAPONS CREDITS TRAILER") +
                    "    }\n    UIButtonGroup\n    {\n        id = CategoryButtons2\n" +
                    Buttons("UIButton", "VEXANS VARDAN MEKKANS VILLIANS") +
                    "    }\n    UIScroller\n    {\n        id = DatabankItems\n        height = 200\n" +
                    Buttons("UIButton", "E0 E1 E2 E3 E4 E5 E6 E7 E8 E9 E10 E11 E12 E13 E14") +
                    "    }\n    UIText\n    {\n        id = Databank_DescText\n    }\n    UIContainer\n    {\n"
                    "        id = DatabankImages\n    }\n    }\n"
                    "    VardanArchiveScreen\n    {\n        id = Shop\n    UIButtonGroup\n    {\n        id = Buttons\n" +
                    Buttons("UIButton", "C1 C2 C3 C4 C5") + "    }\n    UIScroller\n    {\n        id = ShopButtons\n"
                    "        height = 200\n" + Buttons("PZShopButton", "S0 S1 S2 S3 S4 S5 S6 S7") +
                    "    }\n    UIText\n    {\n        id = PointsText\n    }\n    }\n}\n";
    return s;
}

// Spends one input byte on one frame. The low three bits choose the action, 5 to 7 being an idle
// frame, and Update follows in every case.
void Drive(UIScreen* screen, UIButtonGroup* list, uint8_t b) {
    switch (b & 7) {
    case 0: screen->OnUp(); break;
    case 1: screen->OnDown(); break;
    case 2: screen->OnSelect(); break;
    case 3: screen->OnCancel(); break;
    // The upper five bits give 0 to 31, so the selection lands between -4 and 27: byte 0x04 sets
    // -4 and 0xFC sets 27. The layout's longest list has 15 buttons, so both ends are overrun.
    case 4: if (list) list->selection = (int)(b >> 3) - 4; break;
    default: break;
    }
    screen->Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 5);
    static const char* const kNames[4] = {"credits.ini", "Databank.ini", "Cheats.ini", "Combat_Shop.ini"};
    Fuzz_StartDrawing();
    Fuzz_DiscBegin();
    std::vector<RkvInputFile> files;
    std::string error;
    for (size_t i = 0; i < 4 && i < parts.size(); i++) {
        std::vector<uint8_t> image;
        // Text that does not compile is left out of the archive, so the screens also run with that
        // catalogue absent.
        if (Ini_Compile(std::string(parts[i].begin(), parts[i].end()), kNames[i], &image, &error))
            files.push_back(Fuzz_File(std::string(kNames[i]) + ".bni", image.data(), image.size()));
    }
    std::vector<uint8_t> layout;
    Ini_Compile(Layout(), "menu.ui", &layout, &error);
    files.push_back(Fuzz_File("menu.ui.bni", layout.data(), layout.size()));
    const std::vector<uint8_t> none;
    // Input bytes exist only when all five parts do; otherwise the screens are just entered and
    // left. The named empty vector lets the reference bind without a copy or a dangling temporary.
    const std::vector<uint8_t>& input = parts.size() == 5 ? parts[4] : none;
    if (Fuzz_DiscArchive("Data_WI.rkv", files)) {
        g_SaveGameData = SaveGameData();
        gUpdateTimeDelta = 1.0f / 60.0f;
        CreditsLayer credits;
        credits.Init();
        credits.Activate(false);
        // At 1/60 s a frame this is at most 30 seconds of credits. Update can end them, hence the
        // second check before Draw.
        for (int f = 0; f < 1800 && credits.m_bActive; f++) {
            credits.Update();
            if (credits.m_bActive) credits.Draw();
        }
        credits.Deinit();

        UIStringTable strings;
        strings.Init(8192);
        // The table that was current is kept so that it can be put back before this local one is
        // freed.
        UIStringTable* previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();
        DatabankScreen::descriptor.Register();
        VardanArchiveScreen::descriptor.Register();
        PlayerManager players;
        PauseController = 0;
        UISystem* system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        if (system && system->Load("menu.ui", nullptr)) {
            system->Resolve();
            // Both screens replay the same bytes from the start, one after the other.
            for (const char* name : {"Databank", "Shop"}) {
                UIScreen* screen = ui_cast<UIScreen*>(system->FindChild(name));
                if (!screen) continue;
                screen->OnEnter();
                DatabankScreen* bank = ui_cast<DatabankScreen*>(screen);
                VardanArchiveScreen* shop = ui_cast<VardanArchiveScreen*>(screen);
                for (size_t i = 0; i < input.size() && i < 1800; i++) {
                    // The target list changes every eight bytes: 0 to 7 go to the categories, 8 to
                    // 15 to the items, and so on. When bank is null, shop must not be, which holds
                    // while the layout gives these two ids to these two screen classes.
                    UIButtonGroup* list = bank ? (i & 8 ? (UIButtonGroup*)bank->pItems : bank->pCategories)
                                               : (i & 8 ? (UIButtonGroup*)shop->pShopItems : shop->pCategories);
                    Drive(screen, list, input[i]);
                }
                screen->OnExit();
            }
        }
        // Destroyed even when the layout failed to load, and while the local string table is still
        // current.
        if (system) system->Destroy();
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        // The globals set above are reset so that the next input in the same process does not
        // start from this one's state.
        g_SaveGameData = SaveGameData();
        gUpdateTimeDelta = 0.0f;
    }
    Fuzz_DiscEnd();
    return 0;
}
