#include "game/Props/MessageRelayProp.h"

#include "qv/core/Debug.h"

void MessageRelayProp_AddListener(QVProp*, QVProp*) { PLACEHOLDER(); }
