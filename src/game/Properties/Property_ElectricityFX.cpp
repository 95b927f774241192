/*
 * Holds the body of On, which consists of PLACEHOLDER alone.
 */
#include "game/Properties/Property_ElectricityFX.h"

#include "qv/core/Debug.h"

void Property_ElectricityFX::On() { PLACEHOLDER(); }
