#pragma once
// The rail component: the lines of its model's reference points, switched on
// and off by group.
#include "game/Properties/Property.h"

class Property_Rail : public Property {
public:
    // Enables or disables one group of the component's rails.
    void SetRailGroupStatus(int group, bool on);
};
