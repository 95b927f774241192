#include "qv/render/QVMetadata.h"
#include "qv/core/Debug.h"

void QVMetadata_InitModule() { PLACEHOLDER(); }
void QVMetadata_DeinitModule() { PLACEHOLDER(); }
