/*
 * Gives both visibility-test hooks empty bodies, so calling them changes nothing.
 */
#include "qv/render/QVVisibilityTest.h"

void QVVisibilityTest_InitModule() {}
void QVVisibilityTest_HandleDrawSync(unsigned short) {}
