#pragma once
// A launch pad: it compresses while an actor stands on it (raising
// "OnBoostPressed" once per step onto it), offers itself to players as a
// movement target of the kind "Boost", plays its launch animation when told
// to launch, and resets.
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"

struct MsgFindMoveTarget;

enum BoostEntityState { BS_Idle = 0, BS_Compress = 1, BS_Launch = 2, BS_Reset = 3 };

#define BOOSTENTITYREFLECT_FIELDS(X) X(FLOAT, fTargetRadius, 50.0f, _, _, 50.0f)
REFLECT_RECORD_CLASS_BASE(BoostEntityReflect, BOOSTENTITYREFLECT_FIELDS, GameEntityReflect)

class BoostEntityTemplateReflect : public GameEntityTemplateReflect {};

class BoostEntityDescriptor : public GameEntityDescriptor {
public:
    enum { Anim_Idle = 0, Anim_Compress = 1, Anim_Boost = 2, Anim_Reset = 3, Anim_Count = 4 };
    // "idle", "compress", "boost", "reset" of the type's animation script
    // (null when missing), looked up by the type's first pad.
    QVAnim* anims[Anim_Count] = {};
    bool bAnimsFound = false;
    bool CreateReflect() override;
};

class BoostEntity : public GameEntity {
public:
    BoostEntityState eState = BS_Idle;
    QVVector3 vAttach;
    bool bStandingOnMe = false;

    ~BoostEntity() override {}
    void LoadDone() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;

    void MessageHandler_Launch();
    void MessageHandler_FindMoveTarget(MsgFindMoveTarget* msg);
    BoostEntityReflect* Record() const { return static_cast<BoostEntityReflect*>(pReflect); }

private:
    void Play(int anim);
    bool AnimFinished() const;
};
