#include "game/UserInterface/FrontEnd/PlanetMissionScreen.h"

UI_DEFINE_DESCRIPTOR(PlanetMissionScreen, &UIScreen::descriptor);
