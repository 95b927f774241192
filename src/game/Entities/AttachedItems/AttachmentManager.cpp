#include "game/Entities/AttachedItems/AttachmentManager.h"

#include "qv/core/Debug.h"

void AttachmentManager::Update() { PLACEHOLDER(); }
