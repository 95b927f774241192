#include "qv/render/QVVisibilityTest.h"
#include "qv/core/Debug.h"

void QVVisibilityTest_InitModule() { PLACEHOLDER(); }
