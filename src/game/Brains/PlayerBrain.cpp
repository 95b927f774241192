#include "game/Brains/PlayerBrain.h"

#include "qv/core/Debug.h"

void PlayerBrain::SetLeftAnalogDeadZone(float) { PLACEHOLDER(); }
