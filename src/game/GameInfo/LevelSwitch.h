#pragma once
// Asking for the next level: the level loading states own these (they are
// defined with them), and the screens below them in the folder order, the
// memory card's among them, switch levels through this header.

// The level the next load starts (the name is copied).
void LoadLevel_SetLevel(const char* name);
// The level a new game starts in.
const char* LoadLevel_DetermineStartLevel();
// The level set for loading.
const char* LoadLevel_GetLevel();
// Asks for (or withdraws) a switch to the level set; with a screen capture
// the current frame stays on screen while the load begins.
void LoadLevel_Activate(bool activate, bool withScreenCapture);
