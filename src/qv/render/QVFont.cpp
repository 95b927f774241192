#include "qv/render/QVFont.h"
#include "qv/core/Debug.h"

void QVFont::InitModule() { PLACEHOLDER(); }
void QVFont::DeinitModule() { PLACEHOLDER(); }
QVFont* QVFont::Create(const char* name) {
    PLACEHOLDER();
    return nullptr;
}
void QVFont::Destroy() { PLACEHOLDER(); }
QVFont* QVFont::Find(const char*) {
    PLACEHOLDER();
    return nullptr;
}
void QVFont::DrawString(const char*, float, float, Matrix*, int, unsigned int, float, float, bool) { PLACEHOLDER(); }
void QVFont::DrawString2dWrapped(const char*, float, float, float, float, float, int, unsigned int) { PLACEHOLDER(); }
