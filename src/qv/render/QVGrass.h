#pragma once
// Grass.
struct QVModel;
struct QVModelTemplate;
void QVGrass_InitModule();
void QVGrass_DeinitModule();
void QVGrass_DrawStats();
// Grass of the level: set up after a chunk's props are read, torn down when it goes.
void QVGrass_LevelInit();
void QVGrass_LevelDeinit();
// The grass type of a material sub-type name, -1 when unknown.
int QVGrass_GetGrassTypeId(const char* subType);
void QVGrass_AddModel(QVModel* model);
void QVGrass_RemoveModel(QVModel* model);
void QVGrass_DestroyGrassData(QVModelTemplate* t);
void QVGrass_QueueDraw(const QVModel* model, const unsigned short* list);
// The grass's per-frame step and its draw.
void QVGrass_Update();
void QVGrass_Draw(const QVModel* model, bool shadow);
