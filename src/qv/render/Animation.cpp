#include "qv/render/Animation.h"
#include "qv/core/Debug.h"

void Animation_InitModule() { PLACEHOLDER(); }
void Animation_DeinitModule() { PLACEHOLDER(); }
