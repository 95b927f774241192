#include "qv/memcard/QVMemoryCard.h"
#include "qv/core/Debug.h"

void QVMemoryCard_InitModule() { PLACEHOLDER(); }
void QVMemoryCard_Update() { PLACEHOLDER(); }
bool QVMemoryCardInternal_IsIdle() {
    PLACEHOLDER();
    return true;  // nothing is ever being saved
}
