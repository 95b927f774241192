#pragma once
// A rider taking its place on a mount, and the button prompt a player's
// rider is shown over itself.
#include "game/UI/Hud/PZHud.h"

class Actor;

// The prompt over the rider (attached at its movement position, 100 x the
// mount type's metres above it, scale 2.5, drawn in 3-D without background),
// no button to spam and no button active yet.
ButtonInfo RiderPromptInfo(Actor* rider, Actor* mount);
// The button as the player sees it: with the player's blaster setting on,
// square and circle change places.
int RiderPromptButton(const Actor* rider, int button);
// Hides the player's prompt, then shows the info (nothing for a rider that is no player's).
void ShowRiderPrompt(Actor* rider, ButtonInfo* info);
