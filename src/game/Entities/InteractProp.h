#pragma once
// A prop an actor can use (a lever, a console): it answers the interact
// query and MsgInteracting with where the actor must stand.
#include "game/Entities/GameEntity.h"

class Property_ConsoleHack;

// The actor animations a prop type names for its use: start, hold (repeated
// until the prop's time runs out) and end. Null names: none.
struct InteractPropTemplateReflect {
    const char* StartActorAnimationName = nullptr;
    const char* HoldActorAnimationName = nullptr;
    const char* EndActorAnimationName = nullptr;
};

class InteractProp : public GameEntity {
public:
    bool m_enablePrompt = false;  // a player pointing at it sees the button prompt
    int m_ignoreActorType = -1;   // the ActorType that may not use it
    bool bPropDestroyed = false;
    Property_ConsoleHack* m_pConsoleHack = nullptr;  // drives a console-hack interaction when set

    // The prop's interaction time has run out.
    virtual bool InteractTimeCompleted();
    // The prop type's record; null when the type has none.
    virtual const InteractPropTemplateReflect* GetInteractTemplate();
};
