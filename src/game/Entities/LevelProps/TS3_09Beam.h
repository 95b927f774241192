#pragma once
// The sword boss arena's beam: switched on, it charges in three 1.5-second
// steps by switching on the electric-arc properties of the gantry (the
// entity with unique id 21), then fires a beam effect below the gantry that
// strikes every actor within 700 of the gantry's beam point, plays its sound,
// and a second later switches the arcs off again.
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"

class QVSound;

enum VarkosBeamStates {
    KBS_Idle = 0,
    KBS_Charging1 = 1,
    KBS_Charging2 = 2,
    KBS_Charging3 = 3,
    KBS_Firing = 4,
    KBS_Max = 5,
};

// The gantry the beam hangs from, by unique id.
constexpr int kBeamGantryId = 21;
// Seconds of each charging step and of the firing.
constexpr float kBeamChargeStep = 1.5f;
constexpr float kBeamFireTime = 1.0f;
// The beam strikes actors within this distance of the gantry's beam point.
constexpr float kBeamRadius = 700.0f;

#define TS3_09BEAMTEMPLATEREFLECT_FIELDS(X) X(FLOAT, damage, 1.0f, _, _, 1.0f)
REFLECT_RECORD_CLASS_BASE(TS3_09BeamTemplateReflect, TS3_09BEAMTEMPLATEREFLECT_FIELDS, GameEntityTemplateReflect)

class TS3_09BeamReflect : public GameEntityReflect {};

class TS3_09BeamDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
};

class TS3_09Beam : public GameEntity {
public:
    VarkosBeamStates state = KBS_Idle;
    float fStateTimer = 0.0f;
    GameEntity* pGantry = nullptr;
    int iBeamRefPtIdx = -1;
    QVSound* m_pBeamOnSound = nullptr;
    bool m_bPlayingSound = false;

    ~TS3_09Beam() override {}
    void Init() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;

    void MessageHandler_On();
    const TS3_09BeamTemplateReflect* GetTemplateReflect() const;

private:
    // A plain message of that id to the gantry's property of that name, when it has one.
    void SendToGantryProperty(const char* name, int type);
    void Fire();
};
