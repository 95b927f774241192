#pragma once
// Grass.
void QVGrass_InitModule();
void QVGrass_DeinitModule();
void QVGrass_DrawStats();
// Grass of the level: set up after a chunk's props are read, torn down when it goes.
void QVGrass_LevelInit();
void QVGrass_LevelDeinit();
