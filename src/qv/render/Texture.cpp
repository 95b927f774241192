#include "qv/render/Texture.h"
#include "qv/core/Debug.h"

void Texture::InitModule() { PLACEHOLDER(); }
