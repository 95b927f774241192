#pragma once
// A view's place on the screen: a rectangle of the display given in
// fractions, an aspect factor and clear flags. The views every screen layout
// is made of are predefined; an actor a player steers looks through the first.
#include "qv/math/QVRect.h"

struct ViewInfo {
    QVRect viewPercent;
    float aspectRatio;
    int clearFlags;
};

#define VIEWMANAGER_PREDEFINED_VIEWS 12

extern ViewInfo preDefinedView[VIEWMANAGER_PREDEFINED_VIEWS];
