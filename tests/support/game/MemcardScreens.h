#pragma once
// The save menus as the game builds them: the sample disc's "memcard.ui"
// loaded into a screen system of its own, with the remotes driven by input
// scripts so that A, B and C presses reach the screens as a player's do.
// Header-only.
#include <gtest/gtest.h>

#include <string>

#include "game/UserInterface/MemoryCard/MemoryCard.h"
#include "game/UserInterface/UITools.h"
#include "support/SampleDisc.h"
#include "support/TestInputHosts.h"
#include "ui/UIWidgets.h"

class MemcardScreens {
public:
    UIStringTable strings;
    UIStringTable* previous = nullptr;
    UISystem* system = nullptr;
    int reads = 0;

    ::testing::AssertionResult Start() {
        TestInputHosts_Start();
        ::testing::AssertionResult disc = UseSampleDiscData();
        if (!disc) return disc;
        std::string error;
        if (!WPADHostLoadScript("1 0 connect\n", &error)) return ::testing::AssertionFailure() << error;
        strings.Init(9216);
        previous = UIStringTable_SetCurrent(&strings);
        UITools_RegisterAll();  // the widget library, registered at the game's set-up
        MemoryCard_RegisterScreens();
        system = ui_cast<UISystem*>(UISystem::descriptor.CreateInstance());
        if (!system || !system->Load("memcard.ui", nullptr))
            return ::testing::AssertionFailure() << "memcard.ui does not load";
        system->Resolve();
        system->LoadResources();
        system->SendScriptMessage(UIMSG_Reset, 0);
        return ::testing::AssertionSuccess();
    }
    void Stop() {
        if (system) system->Destroy();
        system = nullptr;
        UIStringTable_SetCurrent(previous);
        strings.Deinit();
        TestInputHosts_Stop();
        // The sample disc's archive goes: the next test starts without it.
        QVArchive_DeinitModule();
        File_InitModule();
        DVDHostReset();
    }
    template <class T>
    T* Get(const char* name) {
        return ui_cast<T*>(system->FindChild(name));
    }
    // The name of the screen on top of the stack ("" for none).
    std::string Top() const {
        UIScreen* s = system->GetCurrentScreen();
        return s ? s->GetName() : "";
    }
    // One frame of the menus: the remotes are read, then the screen system runs.
    void Frame() {
        QVInput_Update();
        reads++;
        system->Update();
    }
    // The button (A, B, C ...) goes down on the next frame and up on the one after.
    void Press(const char* button) {
        std::string error;
        const std::string script = std::to_string(reads + 1) + " 0 press " + button + "\n" +
                                   std::to_string(reads + 2) + " 0 release " + button + "\n";
        ASSERT_TRUE(WPADHostLoadScript(script.c_str(), &error)) << error;
    }
    // A text's shown id ("" for none).
    static std::string Id(UIObject* o) {
        UIText* t = ui_cast<UIText*>(o);
        return t && t->stringId ? t->stringId : "";
    }
    // The first text of button `i` of a screen's "Buttons".
    UIText* ButtonText(UIScreen* screen, int i) {
        UIButtonGroup* g = ui_cast<UIButtonGroup*>(screen->FindChild("Buttons"));
        UIContainer* b = g ? ui_cast<UIContainer*>(g->GetChild(i)) : nullptr;
        return b ? ui_cast<UIText*>(b->GetChild(0)) : nullptr;
    }
};
