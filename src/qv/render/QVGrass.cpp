#include "qv/render/QVGrass.h"
#include "qv/core/Debug.h"

void QVGrass_InitModule() { PLACEHOLDER(); }
void QVGrass_DeinitModule() { PLACEHOLDER(); }
void QVGrass_DrawStats() { PLACEHOLDER(); }
void QVGrass_LevelInit() { PLACEHOLDER(); }
void QVGrass_LevelDeinit() { PLACEHOLDER(); }
