#pragma once
// Damage regions: every frame each player inside the volume takes the
// region's damage per second times the frame time. A region checks itself or
// is driven by its owner (a trap, a piston). Piston props: an animated
// crusher that force pushes slow down and hold; its linked damage region is
// live only while the animation's crush events play.
#include "game/Entities/Regions/RegionHelper.h"

class Actor;
struct QVAnim;

#define DAMAGEREGIONTEMPLATEREFLECT_FIELDS(X) X(FLOAT, fDamageToApply, -1.0f, _, _, -1.0f)
class DamageRegionTemplateReflect : public GameEntityTemplateReflect {
public:
    DAMAGEREGIONTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class DamageRegionDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
    DamageRegionTemplateReflect* Record() const { return static_cast<DamageRegionTemplateReflect*>(pReflect); }
};

#define DAMAGEREGIONREFLECT_FIELDS(X)                 \
    X(RECORD, region, _, RegionReflect, _)            \
    X(INT, bLocalSpace, 0, _, _)                      \
    X(INT, bUpdateRegionCheck, 1, _, _, 1)            \
    X(FLOAT, fDamageToApply, -1.0f, _, _, -1.0f)
REFLECT_RECORD_CLASS_BASE(DamageRegionReflect, DAMAGEREGIONREFLECT_FIELDS, GameEntityReflect)

class DamageRegion : public GameEntity {
public:
    float fDamageToApply = 0.0f;  // per second; -1 sends nothing
    Matrix mParentWorldTransform = Matrix::identity;

    bool CreateReflect() override;
    void Init() override;
    void Resolve() override;
    void Update() override;

    DamageRegionReflect* Record() const { return static_cast<DamageRegionReflect*>(pReflect); }
    // Sends each player inside (not flinching) its share of the damage of
    // this frame; owners pass their matrix and offset. Returns 0.
    int CheckForRegionTrigger(Matrix* matrix, QVVector3* offset, bool flag);
};

class PistonPropDescriptor : public GameEntityDescriptor {
public:
    float fRange = 0.0f;  // force-target range factor; 0 means 20
    int LoadLine(QVIniLine* line) override;
};

class PistonProp : public GameEntity {
public:
    int iPistonState = 0;  // 0 running, 1 slowed, 2 held
    float fIncrease = 1.25f;
    float fDecrease = 0.275f;
    float fMin = -0.5f;
    float fSpeedMultiplier = 1.0f;
    float fRange = 20.0f;
    float fPushTimer = 0.0f;
    DamageRegion* pDamageRegion = nullptr;
    Actor* pTargetActor = nullptr;
    int iDamageRegionID = -1;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    void Resolve() override;
    void Update() override;
    void Message(QVMessage* msg) override;

    void MessageHandler_ForceApplied(struct MsgForceApplied* msg);
    void MessageHandler_FindForceTarget(struct MsgFindForceTarget* msg);
};
