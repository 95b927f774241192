#pragma once
// Flags of the in-game frame that the menus over it set too.

// The map screen is up.
extern bool bShowMap;
// Switch the frame buffer back from RGB8 on the next draw.
extern bool bDisableDisplayRGB8;
