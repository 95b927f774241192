// The sabotage robot's hover, not built yet: its own file so that tests can
// put a stand-in in its place.
#include "game/Entities/Actors/ActorAbilities.h"
#include "qv/core/Debug.h"

void SabotageMekkanAbility::SetBaseHeight(float) { PLACEHOLDER(); }
void SabotageMekkanAbility::SetDesiredHoverHeight(float) { PLACEHOLDER(); }
bool SabotageMekkanAbility::HoverHeightAchieved(float) const {
    PLACEHOLDER();
    return false;
}
