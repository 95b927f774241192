#include "qv/render/QVGrass.h"
#include "qv/core/Debug.h"

void QVGrass_InitModule() { PLACEHOLDER(); }
void QVGrass_DeinitModule() { PLACEHOLDER(); }
void QVGrass_DrawStats() { PLACEHOLDER(); }
void QVGrass_LevelInit() { PLACEHOLDER(); }
void QVGrass_LevelDeinit() { PLACEHOLDER(); }
int QVGrass_GetGrassTypeId(const char*) {
    PLACEHOLDER();
    return -1;
}
void QVGrass_AddModel(QVModel*) { PLACEHOLDER(); }
void QVGrass_RemoveModel(QVModel*) { PLACEHOLDER(); }
void QVGrass_DestroyGrassData(QVModelTemplate*) { PLACEHOLDER(); }
void QVGrass_QueueDraw(const QVModel*, const unsigned short*) { PLACEHOLDER(); }
void QVGrass_Update() { PLACEHOLDER(); }
void QVGrass_Draw(const QVModel*, bool) { PLACEHOLDER(); }
