#pragma once
// The game's menus as their states build them, for the menu targets: the
// UI files packed on the disc beside the sample's save menus ("memcard.ui"),
// the screen classes registered, the tree loaded, and frames of remote input
// run through the screens, each frame drawn.
#include <cstdint>
#include <vector>

// The front end as the front-end state builds it: `ui` as "frontend.ui",
// `levels` as "levels.ini" (read into the world's level list), `chars` as
// "CharSelectData.ini", `payload` decoded into the save data when it is
// whole. `start` picks the screen pushed first: -1 for the strap reminder
// (as the game's first start), otherwise that screen of the file (modulo
// their count). `frames` frames of the script drawn from `input`.
void Fuzz_PlayFrontEnd(const std::vector<uint8_t>& ui, const std::vector<uint8_t>& levels,
                       const std::vector<uint8_t>& chars, const std::vector<uint8_t>& payload,
                       const std::vector<uint8_t>& input, int start, int frames);

// The pause menu as a level builds it: `ui` as "pausemenu.ui", two players,
// the menu opened (again whenever it closes) by the controller, now and then
// by the game's other ways in (the save screen, autosave's messages, the
// cutscene movie), for `frames` frames of the script drawn from `input`.
void Fuzz_PlayPauseMenu(const std::vector<uint8_t>& ui, const std::vector<uint8_t>& input, int frames);
