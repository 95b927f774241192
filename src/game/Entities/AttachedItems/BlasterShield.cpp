#include "game/Entities/AttachedItems/BlasterShield.h"

#include "qv/core/Debug.h"

void BlasterShield::Activate() { PLACEHOLDER(); }
void BlasterShield::Deactivate() { PLACEHOLDER(); }
void BlasterShield::SetState(int, bool) { PLACEHOLDER(); }
