/*
 * Walks a table that ties flag bits to an ini key and a pair of messages, and sets or clears the
 * bits of the first row that matches.
 */
#include "game/Props/PropFlags.h"

#include "qv/ini/QVIni.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVProp.h"

PropFlagHandleTypes handleTypes[] = {
    {0, nullptr, 0, 0, OP_Max, OP_Max},
};

void PropFlagsHandleOperation(unsigned int& flags, PropFlagHandleTypes* row, bool value) {
    // True and false have their own operations, so a row can set its bits on true and, with
    // OP_Max, do nothing on false.
    switch (value ? row->trueOperation : row->falseOperation) {
        case OP_BitwiseOr:
            flags |= row->flags;
            break;
        case OP_BitwiseAndCompliment:
            flags &= ~row->flags;
            break;
        default:
            break;
    }
}

bool PropFlagsLoadLine(unsigned int& flags, QVIniLine* line) {
    if (!line) return false;
    for (PropFlagHandleTypes* row = handleTypes; row->pFieldName; row++) {
        if (line->IsField(row->pFieldName)) {
            PropFlagsHandleOperation(flags, row, line->GetBool(0));
            return true;
        }
    }
    return false;
}

void PropFlagsMessage(unsigned int& flags, QVMessage* msg) {
    if (!msg) return;
    for (PropFlagHandleTypes* row = handleTypes; row->pFieldName; row++) {
        // A zero in either message field takes the row out of message handling.
        if (row->trueMessage && row->falseMessage &&
            (msg->eType == row->trueMessage || msg->eType == row->falseMessage)) {
            PropFlagsHandleOperation(flags, row, msg->eType == row->trueMessage);
            return;
        }
    }
}

void PropFlagsLoadDone(unsigned int& flags, QVProp* prop) {
    if (!prop) return;
    const unsigned int all = QVPF_NoUpdate | QVPF_NoDraw | QVPF_DisabledAtLoad;
    // Compared with the whole mask, so two of the three bits are not enough.
    if ((flags & all) == all) prop->Disable();
}
