#include "game/Entities/AttachedItems/AttachmentManager.h"

#include "qv/core/Debug.h"

void AttachmentManager::Update() { PLACEHOLDER(); }

AttachmentManager* AttachmentManager::Create(QVModel*, const char* const*, int, ActorAttachment*, Actor*) {
    PLACEHOLDER();
    return nullptr;
}
void AttachmentManager::Enable() { PLACEHOLDER(); }
void AttachmentManager::Disable() { PLACEHOLDER(); }
void AttachmentManager::Reset() { PLACEHOLDER(); }
void AttachmentManager::ResetTempDisable() { PLACEHOLDER(); }
