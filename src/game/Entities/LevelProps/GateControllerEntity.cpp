/*
 * Checks that a set of gates is reported open in list order. Resolve turns the record's names into
 * handles and starts the sequence at index 0, so it has to run before the first MSG_GateOpened.
 * Message passes lock, force and close commands on to the gates, while MessageHandler_GateOpened
 * advances or resets the shared index.
 */
#include "game/Entities/LevelProps/GateControllerEntity.h"

#include "game/Messages/GameMessages.h"
#include "platform/OS.h"

REFLECT_RECORD_REFLECTALL_BASE(GateControllerEntityReflect, GATECONTROLLERENTITYREFLECT_FIELDS, GameEntityReflect)

bool GateControllerEntity::CreateReflect() {
    pReflect = QV_NEW GateControllerEntityReflect;
    return pReflect != nullptr;
}

int GateControllerEntity::GateCount() const {
    const GateControllerEntityReflect* r = InstanceRecord();
    if (!r) return 0;
    // Capped to the size of m_list: a record with 20 names gives 16, so loops up to this count
    // stay inside the array.
    return r->iTotalGates < kGateControllerMaxGates ? r->iTotalGates : kGateControllerMaxGates;
}

void GateControllerEntity::Resolve() {
    GameEntity::Resolve();
    const GateControllerEntityReflect* r = InstanceRecord();
    if (r && r->iTotalGates > kGateControllerMaxGates)
        OSReport("GateControllerEntity %d: %d gates listed, only the first %d are used\n", (int)uniqueID,
                 r->iTotalGates, kGateControllerMaxGates);
    for (int i = 0; i < GateCount(); i++) m_list[i].Resolve(r->ppGateName[i]);
    m_iActiveGate = 0;
}

void GateControllerEntity::SendSimpleMessageToGates(int type) {
    for (int i = 0; i < GateCount(); i++) {
        QVMessage m{type, nullptr};
        if (m_list[i].IsValid()) m_list[i].Message(&m);
    }
}

void GateControllerEntity::Message(QVMessage* msg) {
    switch (msg->eType) {
        case MSG_LockOpen:
        case MSG_ForcePushEnable:
        case MSG_ForcePushDisable:
            SendSimpleMessageToGates(msg->eType);
            break;
        case MSG_Close:
            m_iActiveGate = 0;
            GenerateEvent("OnFail");
            SendSimpleMessageToGates(MSG_Close);
            break;
        case MSG_GateOpened:
            MessageHandler_GateOpened(static_cast<MsgEntity*>(msg));
            break;
        default:
            break;
    }
    GameEntity::Message(msg);
}

void GateControllerEntity::MessageHandler_GateOpened(MsgEntity* msg) {
    GameEntity* g = msg->pEntity;
    if (!g) return;
    auto send = [](GameEntity* e, int type) {
        QVMessage m{type, nullptr};
        e->Message(&m);
    };
    const int n = GateCount();
    GameEntityHandle opened(g);
    // The index test comes first because m_iActiveGate equals n once the sequence is complete,
    // which can be one past the array. A report after completion therefore counts as out of turn.
    if (m_iActiveGate < n && m_list[m_iActiveGate].IsValid() && m_list[m_iActiveGate] == opened) {
        // With three gates, opening the second locks the first, and opening the third locks the
        // second and then, having no successor, itself.
        if (m_iActiveGate > 0 && m_list[m_iActiveGate - 1].IsValid()) send(m_list[m_iActiveGate - 1].pEntity, MSG_LockOpen);
        m_iActiveGate++;
        if (m_iActiveGate >= n) send(g, MSG_LockOpen);
        send(g, MSG_GateSuccessfullyOpened);
        return;
    }
    m_iActiveGate = 0;
    GenerateEvent("OnFail");
    SendSimpleMessageToGates(MSG_Close);
}
