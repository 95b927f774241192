/*
 * Builds trees of messages from ini lines and later walks them to send. LoadScript clears a block,
 * then either reads it as a leaf or recurses into the nested "Script" lines. Send follows the same
 * tree depth first and looks up each leaf's target at the moment of sending, so a target may be
 * loaded after the block. Nothing here frees a children array; its memory belongs to the pool or
 * heap it came from.
 */
#include "game/Messages/MessageBlock.h"

#include "game/Tools/MemPool.h"
#include "game/Messages/GameMessages.h"
#include "platform/OS.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"

MemPool* MessageBlock::pMessagePool = nullptr;

namespace {

MessageBlock* AllocChildren(int n) {
    const int bytes = (int)sizeof(MessageBlock) * n;
    if (MemPool* pool = MessageBlock::pMessagePool) return (MessageBlock*)pool->Alloc(bytes, MEMPOOL_Align4);
    return (MessageBlock*)QV_ALLOC(bytes);
}

// A leaf's values: the message (a name of the game's message table or a
// positive id) and the target's unique id.
void LoadLeaf(MessageBlock* b, QVIniLine* line) {
    b->messageId = 0;
    b->targetId = 0;
    if (line->dataCount == 0) return;
    const char* field = line->GetFieldName() ? line->GetFieldName() : "?";
    int id = 0, target = 0;
    if (const char* name = line->GetString(0)) id = GameMessages_ResolveMessage(name);
    if (id == 0) line->AsInt(0, &id);
    // A negative id must not be stored: Send would take its top bit for an inner node and read the
    // target id as a children pointer.
    if (id <= 0) {
        OSReport("message block \"%s\": \"%s\" is not a message; nothing is sent\n", field,
                 line->GetString(0) ? line->GetString(0) : "");
        return;
    }
    if (line->dataCount < 2 || !line->AsInt(1, &target)) {
        OSReport("message block \"%s\": no target id after the message; nothing is sent\n", field);
        return;
    }
    // Both fields are written once both values have parsed, so a rejected line leaves an empty
    // block.
    b->messageId = id;
    b->targetId = target;
}

}  // namespace

void MessageBlock::Send(QVProp* pSender) const {
    if (messageId == 0) return;
    if (messageId < 0) {
        // Clearing the top bit leaves the child count: 0x80000003 gives 3.
        const int n = (int)((unsigned int)messageId & ~MESSAGEBLOCK_NODE);
        for (int i = 0; i < n && pData; i++) pData[i].Send(pSender);
        return;
    }
    QVMessage msg = {messageId, pSender};
    if (QVProp* target = QVSceneManager::PropResolver_Resolve(targetId)) target->Message(&msg);
}

void MessageBlock::LoadScript(QVIniLine* pLine) {
    messageId = 0;
    targetId = 0;
    if (!pLine) return;
    QVIni* ini = pLine->GetIni();
    const int n = pLine->GetNmbrOfSubLines();
    if (n == 0 || !ini) {
        LoadLeaf(this, pLine);
        return;
    }
    MessageBlock* dest = this;
    // A single nested line needs no array: it is loaded into this block itself.
    if (n > 1) {
        MessageBlock* children = AllocChildren(n);
        if (!children) {
            OSReport("message block \"%s\": no room for %d children; nothing is sent\n",
                     pLine->GetFieldName() ? pLine->GetFieldName() : "?", n);
            return;
        }
        // The array is raw memory, and a nested line of another field is never loaded, so each
        // child is emptied first.
        for (int i = 0; i < n; i++) {
            children[i].messageId = 0;
            children[i].targetId = 0;
        }
        messageId = (int)(MESSAGEBLOCK_NODE | (unsigned int)n);
        pData = children;
        dest = children;
    }
    int i = 0;
    for (QVIniLine* l = ini->GetSubLine(pLine); l && i < n; l = ini->GetNextLine(l), i++)
        if (l->IsField("Script")) dest[i].LoadScript(l);
}

void EventMessage::Init() {
    messageId = 0;
    targetId = 0;
}

bool EventMessage::LoadLine(QVIniLine* pLine, const char* name) {
    if (!pLine || !name || !pLine->IsField(name)) return false;
    LoadScript(pLine);
    return true;
}
