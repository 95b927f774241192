#pragma once
// The pause menu as a level builds it: the sample disc's "pausemenu.ui" (with
// the save menus of "memcard.ui") loaded by PauseMenu_Init, remote 0 (and,
// when asked, remote 1) connected and driven by input scripts so that presses
// reach the screens as a player's do. Header-only.
#include <gtest/gtest.h>

#include <string>

#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/PauseMenu/PauseMenu.h"
#include "game/UserInterface/UITools.h"
#include "support/SampleDisc.h"
#include "support/TestInputHosts.h"

class PauseMenuFixture {
public:
    int reads = 0;

    ::testing::AssertionResult Start(int remotes = 1) {
        TestInputHosts_Start();
        ::testing::AssertionResult disc = UseSampleDiscData();
        if (!disc) return disc;
        std::string error;
        const std::string connect = remotes > 1 ? "1 0 connect\n1 1 connect\n" : "1 0 connect\n";
        if (!WPADHostLoadScript(connect.c_str(), &error)) return ::testing::AssertionFailure() << error;
        UITools_RegisterAll();  // the widget library, registered at the game's set-up
        MemoryCard_RegisterScreens();
        PauseMenu_Init();
        if (!GetPauseMenu() || !GetPauseMenu()->FindChild("PauseMainMenuScreen"))
            return ::testing::AssertionFailure() << "pausemenu.ui does not load";
        return ::testing::AssertionSuccess();
    }
    void Stop() {
        PauseMenu_Deinit();
        bGamePaused = false;
        TestInputHosts_Stop();
        // The sample disc's archive goes: the next test starts without it.
        QVArchive_DeinitModule();
        File_InitModule();
        DVDHostReset();
    }
    // The name of the screen on top of the pause menu's stack ("" for none),
    // and of the one below it.
    static std::string Top() {
        UIScreen* s = GetPauseMenu() ? GetPauseMenu()->GetCurrentScreen() : nullptr;
        return s ? s->GetName() : "";
    }
    static std::string Below() {
        UIScreen* s = GetPauseMenu() ? GetPauseMenu()->GetPreviousScreen() : nullptr;
        return s ? s->GetName() : "";
    }
    template <class T>
    static T* Get(const char* name) {
        return ui_cast<T*>(GetPauseMenu()->FindChild(name));
    }
    // One paused frame: the remotes are read, then the menu runs.
    void Frame() {
        QVInput_Update();
        reads++;
        PauseMenu_Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) Frame();
    }
    // The button (A, B, Plus ...) of the remote goes down on the next frame and up on the one after.
    void Press(const char* button, int remote = 0) {
        std::string error;
        const std::string r = " " + std::to_string(remote) + " ";
        const std::string script = std::to_string(reads + 1) + r + "press " + button + "\n" +
                                   std::to_string(reads + 2) + r + "release " + button + "\n";
        ASSERT_TRUE(WPADHostLoadScript(script.c_str(), &error)) << error;
    }
};
