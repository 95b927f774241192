/*
 * Gives components their shared defaults: a plain record, the link to entity and record, and state
 * tracking.
 */
#include "game/Properties/Property.h"

#include "game/Messages/GameMessages.h"

bool Property::CreateReflect() { return MakeReflect<PropertyReflect>(); }

void Property::Message(QVMessage* msg) {
    if (msg && msg->eType == MSG_EntityPropertyStateChange)
        MessageHandler_EntityPropertyStateChange(static_cast<MsgU32*>(msg));
}

void Property::Init(GameEntity* entity, PropertyReflect* record) {
    pEntity = entity;
    pReflect = record;
    // Until a state message arrives, any nonzero state mask enables the component.
    entityStateBit = ~0u;
}

void Property::MessageHandler_EntityPropertyStateChange(MsgU32* msg) {
    // State 5 gives 32, state 40 gives 0 and state 64 wraps to bit 0.
    const unsigned int v = msg->uValue % 64u;
    entityStateBit = v < 32u ? 1u << v : 0u;
}
