#pragma once
// A mine that goes off when an actor comes near it once it is armed, or when
// a mine thrown by the force comes to rest.
#include "game/Entities/AttachedItems/Mine.h"

// The type's record: the trigger sphere (100 times "proximityRadius"), the
// longest fuse, the flashing, and whether the mine starts off (a mine for a
// placement weapon).
#define PROXIMITYMINETEMPLATEREFLECT_FIELDS(X)          \
    X(FLOAT, proximityRadius, 2.0f, _, _, 2.0f)         \
    X(FLOAT, maxTime, 1.0f, _, _, 1.0f)                 \
    X(FLOAT, flashSpeed, 0.1f, _, _, 0.1f)              \
    X(INT, iPlacmentMine, 0, _, _)
REFLECT_RECORD_CLASS_BASE(ProximityMineTemplateReflect, PROXIMITYMINETEMPLATEREFLECT_FIELDS, MineTemplateReflect)

class ProximityMineReflect : public MineReflect {};

class ProximityMineDescriptor : public MineDescriptor {
public:
    bool CreateReflect() override;
};

class ProximityMine : public Mine {
public:
    float m_timer = 0.0f;     // the activated state's count-down
    float m_sinValue = 0.0f;  // the flashing's phase

    void Init() override;
    void Resolve() override;
    void Enable() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    void OpenState() override;
    void ActivatedState() override;

    // The first actor in the trigger sphere that the mine goes off for, or null.
    GameEntity* FindTarget();
    ProximityMineTemplateReflect* GetProximityTemplate() const;
    // A mine lies within `dist` of the position.
    static bool IsNearMine(const QVVector3& pos, float dist);
};
