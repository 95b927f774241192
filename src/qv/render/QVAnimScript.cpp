#include "qv/render/QVAnimScript.h"
#include "qv/core/Debug.h"

void QVAnimScript_InitModule() { PLACEHOLDER(); }
void QVAnimScript_DeinitModule() { PLACEHOLDER(); }
