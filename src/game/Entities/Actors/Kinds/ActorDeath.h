#pragma once
// A body placed in a level: at load it hides the sub-objects of its model
// that its type lists, and once the animation its model plays has ended it
// sinks into the ground and switches itself off. Actors do not create it.
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"

struct QVAnim;

constexpr int kActorDeathMaxAnimations = 20;
constexpr int kActorDeathMaxSubObjects = 128;

// A set of sub-objects named by the type (their indices resolved at load).
#define SUBOBJECTENABLE_FIELDS(X) X(STRLIST, pSubObjectName, _, _, iSubObjectNamesCount)
class SubObjectEnable : public EntityReflect {
public:
    SUBOBJECTENABLE_FIELDS(REFLECT_FIELD)
    int iSubObjectIndexList[kActorDeathMaxSubObjects] = {};
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

#define ACTORDEATHTEMPLATEREFLECT_FIELDS(X)                          \
    X(STRLIST, pAnimationNames, _, _, iAnimationNamesCount)          \
    X(FLOAT, fTimeToHoldDeath, -1.0f, _, _, -1.0f)                   \
    X(STRLIST, pSubObjectName, _, _, iSubObjectNameCount)
class ActorDeathTemplateReflect : public GameEntityTemplateReflect {
public:
    ACTORDEATHTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    int iSubObjectIndexList[kActorDeathMaxSubObjects] = {};
    // One record per "SubObjectEnable" or "SubObjectList" line of the section.
    SubObjectEnable* SubObjectList = nullptr;
    int iSubObjectListCount = 0;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override;
};

class ActorDeathReflect : public GameEntityReflect {};

class ActorDeathDescriptor : public GameEntityDescriptor {
public:
    QVAnim* pAnimations[kActorDeathMaxAnimations] = {};
    void Init() override;
    bool CreateReflect() override;
};

class ActorDeath : public GameEntity {
public:
    int iCurrentAnimation = 0;
    bool bActorDeathCompleted = false;
    float fCurrentDeathHeldTime = 0.0f;  // seconds of sinking left; below 0 the body switches off

    void Init() override;
    void LoadDone() override;
    void Update() override;
    bool CreateReflect() override;
    virtual void RegisterShadows() {}
    // Hides the sub-objects the type lists.
    void DisableAllSubObjects();
    // The descriptor's type record, or null without a descriptor.
    const ActorDeathTemplateReflect* GetTemplateReflect() const;
};
