#include "qv/render/Texture.h"
#include "qv/core/Debug.h"

void Texture::InitModule() { PLACEHOLDER(); }

Texture* Texture::CreateMpegTarget(const char*, void*, int, int) {
    PLACEHOLDER();
    return nullptr;
}
void Texture::Destroy() { PLACEHOLDER(); }
