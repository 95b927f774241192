#include "qv/render/QVFont.h"
#include "qv/core/Debug.h"

void QVFont::InitModule() { PLACEHOLDER(); }
void QVFont::DeinitModule() { PLACEHOLDER(); }
QVFont* QVFont::Create(const char* name) {
    PLACEHOLDER();
    return nullptr;
}
void QVFont::Destroy() { PLACEHOLDER(); }
