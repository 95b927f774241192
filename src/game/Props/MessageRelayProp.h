#pragma once
// The prop that passes every message it receives on to its listeners. Not
// built yet: what the component layer calls on a relay does the least until
// the relay module lands.
class QVProp;

// Adds `listener` to the relay's listeners (MessageRelayProp::AddListener).
void MessageRelayProp_AddListener(QVProp* relay, QVProp* listener);
