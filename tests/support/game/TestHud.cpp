// The player HUD blocks' test seam (TestHud.h).
// Stands in for: src/game/UI/Hud/PlayerHud.cpp
#include "support/game/TestHud.h"

std::vector<std::string>& TestHudLog() {
    static std::vector<std::string> log;
    return log;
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
void PlayerHud::ShowConsoleButtons(bool show, void*) { Log(this, show ? "buttons on" : "buttons off"); }
