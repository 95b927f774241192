#pragma once
// The status screen's pages (status, feats, statistics). The widget library
// registers its class so that UI files can place it; it behaves as a
// transition screen until its pages are built.
#include "ui/UIScreen.h"

class StatusScreen : public TransitionScreen {
public:
    UI_DESCRIPTOR();
};
