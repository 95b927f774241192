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
ItemType AttachmentManager::GetAnimType(ItemLocation) const {
    PLACEHOLDER();
    return ItemType_None;
}
bool AttachmentManager::AddItem(ItemLocation, AttachedItem*, ItemType, ItemLocation) {
    PLACEHOLDER();
    return true;
}
void AttachmentManager::RemoveItem(ItemLocation, bool) { PLACEHOLDER(); }
void AttachmentManager::RemoveTemp() { PLACEHOLDER(); }
void AttachmentManager::SetColour(const QVVector4&) { PLACEHOLDER(); }
void AttachmentManager::Fire(QVVector3*, GameEntity*, ItemLocation) { PLACEHOLDER(); }
