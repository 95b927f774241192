#include "qv/render/QVMetadata.h"

// The module keeps nothing on this console: start-up and shut-down have
// nothing to do, but keep their place in the engine's order.
void QVMetadata_InitModule() {}
void QVMetadata_DeinitModule() {}
