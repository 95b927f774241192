#pragma once
// The base of every message: an id and the sending prop. Messages are handed
// synchronously to a receiver's Message operation; derived messages append
// their own fields.
class QVProp;

struct QVMessage {
    int eType;
    QVProp* pSender;
};

// The engine's own ids, sent by a chunk's per-frame prop update.
enum {
    QVMSG_JoinedUpdate = -3,  // the prop has just joined the props updated this frame
    QVMSG_LeftUpdate = -4,    // the prop was updated last frame and is not any more
};
