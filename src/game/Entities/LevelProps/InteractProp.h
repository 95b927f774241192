#pragma once
// A destructable prop an actor uses in place (a lever, a panel, a console):
// the actor's interaction states find it, walk to its reference point, play
// the actor-side animations its type names and tell it with MsgInteracting;
// the prop then runs its own animations (idle, enter, interact, exit,
// success), times the interaction and says when the time is used up.
#include "game/Entities/LevelProps/Destructable.h"

class Property_ConsoleHack;

enum AnimationStage {
    AnimationStage_Idle = 0,
    AnimationStage_Enter = 1,
    AnimationStage_Interact = 2,
    AnimationStage_Exit = 3,
    AnimationStage_Success = 4,
};
extern const EnumReflect ActorTypeTable[];
extern const int ActorTypeFlags;

#define INTERACTPROPTEMPLATEREFLECT_FIELDS(X)        \
    X(STR, IdleAnimationName, _, _, _)               \
    X(STR, EnterAnimationName, _, _, _)              \
    X(STR, InteractAnimationName, _, _, _)           \
    X(STR, ExitAnimationName, _, _, _)               \
    X(STR, SuccessAnimationName, _, _, _)            \
    X(STR, StartActorAnimationName, _, _, _)         \
    X(STR, HoldActorAnimationName, _, _, _)          \
    X(STR, EndActorAnimationName, _, _, _)           \
    X(STR, actorAnim, _, _, _)                       \
    X(STR, pRefPointName, _, _, _)                   \
    X(FLOAT, interactTime, 1.0f, _, _, 1.0f)         \
    X(FLAGS, eIgnoreActorType, -1, ActorType, _, 0xFFFFFFFFu)
// The type's record: the prop's animations per stage, the animations the
// interacting actor plays (start, hold until the time runs out, end), where
// the actor stands and how long the interaction lasts.
class InteractPropTemplateReflect : public DestructableTemplateReflect {
public:
    INTERACTPROPTEMPLATEREFLECT_FIELDS(REFLECT_FIELD)
    QVAnim* pIdleAnimation = nullptr;  // the stage animations, found by name at load
    QVAnim* pEnterAnimation = nullptr;
    QVAnim* pInteractAnimation = nullptr;
    QVAnim* pExitAnimation = nullptr;
    QVAnim* pSuccessAnimation = nullptr;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

class InteractPropDescriptor : public DestructableDescriptor {
public:
    int refPointIndex = -1;  // "pRefPointName" in the model, written by each instance's load
    bool CreateReflect() override;
};

class InteractProp : public Destructable {
public:
    QVVector3 vTargetDir;
    bool m_enablePrompt = false;          // a player pointing at it sees the button prompt
    bool m_ignoreTriggerMessage = false;  // the next MSG_Trigger only re-enables the prompt
    int m_ignoreActorType = -1;           // the ActorType that may not use it
    Property_ConsoleHack* m_pConsoleHack = nullptr;  // drives a console-hack interaction when set
    int eCurrentAnimationStage = AnimationStage_Idle;
    float m_fInteractTime = 0.0f;  // seconds of interaction left
    bool m_bInteractFinished = false;

    void LoadDone() override;
    void Update() override;
    void Message(QVMessage* msg) override;
    bool CreateReflect() override;

    // The prop's interaction time has run out.
    virtual bool InteractTimeCompleted();
    // The prop type's record; null when the type has none.
    virtual const InteractPropTemplateReflect* GetInteractTemplate();
    const InteractPropTemplateReflect* GetTemplateReflect() const {
        return static_cast<const InteractPropTemplateReflect*>(ForceProp::GetTemplateReflect());
    }

private:
    void PlayStage(int stage, QVAnim* anim);
};
