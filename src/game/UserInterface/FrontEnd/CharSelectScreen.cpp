#include "game/UserInterface/FrontEnd/CharSelectScreen.h"

UI_DEFINE_DESCRIPTOR(CharSelectScreen, &UIScreen::descriptor);
