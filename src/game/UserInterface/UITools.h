#pragma once
// The game's widget tools and the reticle cursor of the user interface.

// Registers the game's widget classes with the widget framework.
void UITools_RegisterAll();
// An orthographic view over the user-interface rectangle.
void UITools_SetOrtho();

class ReticleCursor {
public:
    void Init();
};
// The user interface's one reticle cursor.
extern ReticleCursor gReticleCursor;
