#include "game/Effects/WeaponTrailPool.h"

void WeaponTrail::SetFadeout(float t) {
    fFadeTimer = t;
    fMaxFadeTime = t;
    bFading = 1;
}
