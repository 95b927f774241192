#pragma once
// The movie screen with subtitles and the screen that picks the language for
// movie tests. The widget library registers both classes so that UI files can
// place them; they behave as a movie screen and a plain screen until their
// own behaviour is built.
#include "ui/UIWidgets.h"

class SubtitledVideoScreen : public UIVideoScreen {
public:
    UI_DESCRIPTOR();
};

class VideoTestScreen : public UIScreen {
public:
    UI_DESCRIPTOR();
};
