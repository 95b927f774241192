#include "game/AI/ObstructionObject.h"

#include "qv/core/Debug.h"

ObstructionObject* ObstructionObject::Create(GameEntity*, unsigned int, int) {
    PLACEHOLDER();
    return nullptr;
}
void ObstructionObject::Update() { PLACEHOLDER(); }
void ObstructionObject::Destroy() { PLACEHOLDER(); }
