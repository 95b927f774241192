#pragma once
// An invisible puzzle of gates that must open in the listed order: each gate
// opened in turn locks the previous one open and succeeds; a gate opened out
// of turn fails the sequence ("OnFail") and every gate closes. Level scripts
// report an opened gate with the command "GateOpened".
#include "game/Entities/Core/GameEntity.h"
#include "game/Tools/GameEntityHandle.h"

struct MsgEntity;

// The gates a controller can hold.
constexpr int kGateControllerMaxGates = 16;

#define GATECONTROLLERENTITYREFLECT_FIELDS(X)            \
    X(STRLIST, ppGateName, _, _, iTotalGates)           \
    X(STR, pScriptOnSucceed, _, _, _)                   \
    X(STR, pScriptOnFail, _, _, _)                      \
    X(STR, pScriptOnComplete, _, _, _)
REFLECT_RECORD_CLASS_BASE(GateControllerEntityReflect, GATECONTROLLERENTITYREFLECT_FIELDS, GameEntityReflect)

class GateControllerEntity : public GameEntity {
public:
    GameEntityHandle m_list[kGateControllerMaxGates];
    int m_iActiveGate = 0;

    void Resolve() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;

    void MessageHandler_GateOpened(MsgEntity* msg);
    void SendSimpleMessageToGates(int type);
    // The gates of the record the controller holds: at most 16.
    int GateCount() const;
    GateControllerEntityReflect* InstanceRecord() const { return static_cast<GateControllerEntityReflect*>(pReflect); }
};
