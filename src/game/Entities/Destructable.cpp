/*
 * Reports slice type 0, meaning none, for a destructable's current stage.
 */
#include "game/Entities/Destructable.h"

#include "qv/core/Debug.h"

int Destructable::GetCurrentStageSliceType() {
    PLACEHOLDER();
    return 0;
}
