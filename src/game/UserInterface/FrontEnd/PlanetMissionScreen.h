#pragma once
// The front end's planet and mission selection screen. The widget library registers its class
// so that UI files can place it; it behaves as a plain screen until its
// front-end behaviour is built.
#include "ui/UIScreen.h"

class PlanetMissionScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
};
