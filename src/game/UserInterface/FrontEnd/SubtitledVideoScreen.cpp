#include "game/UserInterface/FrontEnd/SubtitledVideoScreen.h"

UI_DEFINE_DESCRIPTOR(SubtitledVideoScreen, &UIVideoScreen::descriptor);
UI_DEFINE_DESCRIPTOR(VideoTestScreen, &UIScreen::descriptor);
