#include "game/Entities/AttachedItems/AttachmentManager.h"

#include "qv/core/Debug.h"

AttachmentManager* AttachmentManager::Create(QVModel*, const char* const*, int, ActorAttachment*, Actor*) {
    PLACEHOLDER();
    return nullptr;
}
void AttachmentManager::Enable() { PLACEHOLDER(); }
void AttachmentManager::Disable() { PLACEHOLDER(); }
void AttachmentManager::Reset() { PLACEHOLDER(); }
