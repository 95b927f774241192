// The player HUD blocks' test seam (TestHud.h).
// Stands in for: src/game/UI/Hud/PlayerHud.cpp
#include "support/game/TestHud.h"

#include <cstdio>

std::vector<std::string>& TestHudLog() {
    static std::vector<std::string> log;
    return log;
}

ButtonInfo& TestHudLastButtons() {
    static ButtonInfo info;
    return info;
}

namespace {
// The slot of the block: its place in the single HUD's array, or -1.
int Slot(const PlayerHud* h) {
    PZHud* hud = PZHud::Get();
    return hud && h >= hud->m_player && h < hud->m_player + 2 ? (int)(h - hud->m_player) : -1;
}
void Log(const PlayerHud* h, const std::string& what) { TestHudLog().push_back(std::to_string(Slot(h)) + " " + what); }
}  // namespace

void PlayerHud::RemoveCollectable() { Log(this, "remove"); }
void PlayerHud::AddCollectable(int icon) { Log(this, "add " + std::to_string(icon)); }
void PlayerHud::SetCollectableText(const char* text) { Log(this, std::string("text ") + (text ? text : "")); }
void PlayerHud::ShowButtonPrompt(int prompt) { Log(this, "prompt " + std::to_string(prompt)); }
void PlayerHud::ClosePrompt() { Log(this, "close"); }
// A shown prompt adds its scale and height offset: "0 buttons on 2.5 100".
void PlayerHud::ShowConsoleButtons(bool show, ButtonInfo* info) {
    std::string what = show ? "buttons on" : "buttons off";
    if (show && info) {
        TestHudLastButtons() = *info;
        char numbers[64];
        snprintf(numbers, sizeof numbers, " %g %g", info->fScaleFactor, info->fHeightOffset);
        what += numbers;
    }
    Log(this, what);
}
void PlayerHud::SetForceHoldStatus(bool show, const QVVector3*) { Log(this, show ? "hold on" : "hold off"); }
