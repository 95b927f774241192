#pragma once
// A level entity that moves named entities (usually actors) to set frames
// when it is triggered (MSG_Trigger): to a reference point of its own model,
// or to a frame given in its record, and turns summoned actors to face away
// from its model's forward axis.
#include "game/Entities/Core/GameEntity.h"

// One entity to summon: by unique id as text, or "Player1"/"Player2".
#define TRANSPORTER_FIELDS(X)                         \
    X(STR, pEntityName, _, _, _)                      \
    X(VEC3, vOffset, (0.0f, 0.0f, 0.0f), _, _)        \
    X(STR, pRefNodeName, _, _, _)                     \
    X(INT, iRefNodeIndex, -1, _, _, -1)               \
    X(MATRIX, worldMatrix, (Matrix::identity), _, _, Matrix::identity)
REFLECT_RECORD_CLASS(Transporter, TRANSPORTER_FIELDS)

#define SUMMONENTITYREFLECT_FIELDS(X) X(RECORDS, TransporterList, _, Transporter, iTransporterCount)
REFLECT_RECORD_CLASS_BASE(SummonEntityReflect, SUMMONENTITYREFLECT_FIELDS, GameEntityReflect)

class SummonEntity : public GameEntity {
public:
    GameEntityHandle m_hTransportedEntity;

    ~SummonEntity() override {}
    void Resolve() override;
    void Reset() override {}
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;

    SummonEntityReflect* Record() const { return static_cast<SummonEntityReflect*>(pReflect); }
    void TransportEntityList();
    void TransportEntity(Transporter* t);
};
