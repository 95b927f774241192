// The widget library drawn by the running game: the sample disc's gallery
// "widgets.ui" loaded into a menu root of the game's own heap and fonts, each
// of its screens entered in turn (its first button selected) and drawn over a
// cleared screen in the menus' view, as the front end and the pause menu draw
// their trees. The level runs inside a child of the test, started as the game
// executable starts, which writes its screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/GameSystems/Game.h"
#include "game/UserInterface/AVButtonText.h"
#include "game/UserInterface/NoisySystem.h"
#include "game/UserInterface/ProgressBar.h"
#include "support/GoldenFrames.h"
#include "support/MenuDrawRun.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace wgallery {
namespace {

const char* const kScreens[] = {"Panels", "Bars", "Texts", "Buttons", "Textured", "Tinted", "Scroller"};
constexpr int kScreenCount = sizeof kScreens / sizeof kScreens[0];
constexpr int kOpenAt = 200;  // the update that opens the gallery
constexpr int kStay = 20;     // updates each screen stays
constexpr int kLast = kOpenAt + kScreenCount * kStay;
UIStringTable sStrings;
UISystem* sMenus = nullptr;
int sUpdates = 0;

int GalleryUpdate() {
    if (sUpdates == kLast) return 1;
    sUpdates++;
    const int r = Game_Update();
    if (sUpdates == kOpenAt) {
        sStrings.Init(16384);
        UIStringTable_SetCurrent(&sStrings);
        sMenus = ui_cast<UISystem*>(NoisyCameraShakeSystem::descriptor.CreateInstance());
        if (!sMenus || !sMenus->Load("widgets.ui", nullptr)) _exit(4);
        sMenus->Resolve();
        sMenus->LoadResources();
        // What the screens that own them would set in code.
        UIContainer* bars = ui_cast<UIContainer*>(sMenus->FindChild("Bars"));
        if (ProgressBar* p = bars ? ui_cast<ProgressBar*>(bars->FindChild("Progress")) : nullptr) p->SetProgress(0.6f);
        if (BorderedProgressBar* m = bars ? ui_cast<BorderedProgressBar*>(bars->FindChild("Meter")) : nullptr) {
            m->SetProgress(0.7f);
            m->SetName("Meter");
            m->fGlowFader = 0.6f;
        }
        if (FeatProgBar* f = bars ? ui_cast<FeatProgBar*>(bars->FindChild("Feat")) : nullptr) f->SetValue(0.5f);
    }
    if (sMenus && sUpdates < kLast && (sUpdates - kOpenAt) % kStay == 0) {
        sMenus->ChangeScreen(kScreens[(sUpdates - kOpenAt) / kStay]);
        sMenus->SendScriptMessage(UIMSG_Reset, 0);
    }
    // On the list's screen the selection steps down past the window's end.
    UIContainer* list = sMenus ? ui_cast<UIContainer*>(sMenus->FindChild("Scroller")) : nullptr;
    const int intoList = sUpdates - (kOpenAt + (kScreenCount - 1) * kStay);
    if (list && intoList >= 2 && intoList <= 4)
        if (UIObject* l = list->FindChild("List")) l->SendScriptMessage(UIMSG_SelectNext, 0);
    if (sMenus) sMenus->Update();
    return r;
}

void GalleryDraw() { MenuDraw_Frame(sMenus); }

TEST(WidgetGalleryDraw, EachFamilyDrawsItsScreen) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    const std::string dir = std::string(QV_BINARY_DIR) + "/e2e-wgallery";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/nand");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MenuDraw_Run(dir, GalleryUpdate, GalleryDraw, nullptr, "gallery ran"), ::testing::ExitedWithCode(0),
                "gallery ran");
    GTEST_FLAG_SET(death_test_style, style);
    // After a deliberate change of "widgets.ui", the widgets, their textures,
    // the fonts or the renderer, replace the golden pictures with a new run's frames.
    for (int i = 0; i < kScreenCount; i++) {
        char name[32];
        snprintf(name, sizeof name, "/frame%06d.png", kOpenAt + i * kStay + kStay - 1);  // before the next change
        const std::string golden = std::string(QV_SOURCE_DIR) + "/tests/e2e/golden/widgets_" + kScreens[i] + ".png";
        EXPECT_LT(DifferentShare(dir + name, golden, 24), 0.01) << kScreens[i] << ": " << dir + name;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wgallery
