#include "qv/render/QVView.h"
#include "qv/core/Debug.h"

void QVView_InitModule() { PLACEHOLDER(); }
void QVView_Push() { PLACEHOLDER(); }
void QVView_Pop() { PLACEHOLDER(); }
void QVView_Clear(int, const QVVector4&, float, unsigned int) { PLACEHOLDER(); }
void QVView_SetOrtho(const QVRect*) { PLACEHOLDER(); }
