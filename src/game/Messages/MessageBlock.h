#pragma once
// Message blocks: small trees, read from an entity's instance lines, naming
// messages to send to other props. A leaf sends one message id to the prop
// with one unique id; an inner node sends each of its children in turn.
//
// Text form: the line that holds the block, and each nested "Script" line,
// is either a leaf (`= <message> <target id>`, the message by name or id) or
// has nested "Script" lines of its own; several nested lines make one child
// each, in order (a nested line of another field leaves its child empty):
//
//     Doors = Open 101            a leaf
//     Doors                       three children, the middle one empty
//     {
//         Script = Enable 101
//         Note = x
//         Script = Disable 102
//     }
class MemPool;
class QVIniLine;
class QVProp;

// The top bit of an inner node's messageId; the low bits count its children.
#define MESSAGEBLOCK_NODE 0x80000000u

struct MessageBlock {
    int messageId;  // 0: empty; above 0: a leaf's message; below 0: an inner node
    union {
        int targetId;           // a leaf's target: the unique id of a prop
        MessageBlock* pData;    // an inner node's children
    };

    // Sends the block with `pSender` as the sender of every message; targets
    // that no loaded prop carries are skipped.
    void Send(QVProp* pSender) const;
    // Fills the block from the line and its nested lines.
    void LoadScript(QVIniLine* pLine);

    // Where children arrays come from: the message pool of the chunk slot that
    // is loading, set by the chunk loader around the slot's loading. Without
    // one they come from the current heap and go with its next release.
    static MemPool* pMessagePool;
};

// The block a prop's "SendMessage" component holds.
struct EventMessage : MessageBlock {
    void Init();
    // Loads the block from the line when its field is `name` (ignoring case).
    bool LoadLine(QVIniLine* pLine, const char* name);
};
