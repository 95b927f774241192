#pragma once
// Grass.
void QVGrass_InitModule();
void QVGrass_DeinitModule();
void QVGrass_DrawStats();
