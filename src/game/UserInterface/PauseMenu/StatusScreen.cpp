#include "game/UserInterface/PauseMenu/StatusScreen.h"

UI_DEFINE_DESCRIPTOR(StatusScreen, &TransitionScreen::descriptor);
