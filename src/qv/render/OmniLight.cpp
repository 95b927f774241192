#include "qv/render/OmniLight.h"
#include "qv/core/Debug.h"

void OmniLight_InitModule() { PLACEHOLDER(); }
void OmniLight_DeinitModule() { PLACEHOLDER(); }
