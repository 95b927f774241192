/*
 * Supplies the body behind the rail component's group switch; neither argument is named.
 */
#include "game/Properties/Property_Rail.h"

#include "qv/core/Debug.h"

void Property_Rail::SetRailGroupStatus(int, bool) { PLACEHOLDER(); }
