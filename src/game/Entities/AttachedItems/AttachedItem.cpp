#include "game/Entities/AttachedItems/AttachedItem.h"

#include "qv/core/Debug.h"

bool AttachedItem::IsReady() {
    PLACEHOLDER();
    return false;
}
void AttachedItem::Setup(Actor*) { PLACEHOLDER(); }
QVVector3 AttachedItem::GetAttachmentFacing() {
    PLACEHOLDER();
    return QVVector3::zero;
}
unsigned int AttachedItem::GetAttachedType() const {
    PLACEHOLDER();
    return AIT_None;
}
bool AttachedItem::HasModel() const {
    PLACEHOLDER();
    return false;
}
