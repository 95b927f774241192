/*
 * Home-menu calls that do nothing but invoke PLACEHOLDER(); the two queries answer no menu active
 * and game background drawn.
 */
#include "qv/hbm/HBMHelper.h"
#include "qv/core/Debug.h"

void HBMHelper_InitRSOModule(bool) { PLACEHOLDER(); }
void HBMHelper_Init() { PLACEHOLDER(); }
void HBMHelper_Deinit() { PLACEHOLDER(); }
void HBMHelper_Update() { PLACEHOLDER(); }
void HBMHelper_Draw() { PLACEHOLDER(); }
bool HBMHelper_IsMenuActive() {
    PLACEHOLDER();
    return false;
}
bool HBMHelper_IsGameBackgroundDrawn() {
    PLACEHOLDER();
    return true;
}
