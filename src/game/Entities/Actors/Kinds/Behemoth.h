#pragma once
// A large walking creature that a player can ride. It turns only while it
// moves (rotate types 3 and 4), and its animation events shake the remotes:
// its shock-wave stomps rumble every player, its landings, footsteps and the
// shattering of its death rumble its rider.
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"

// The behemoth type's record: its one key before the actor template's (kept;
// nothing plays it).
#define BEHEMOTHTEMPLATEREFLECT_FIELDS(X) X(STR, pEngineSound, _, _, _)
REFLECT_RECORD_CLASS_BASE(BehemothTemplateReflect, BEHEMOTHTEMPLATEREFLECT_FIELDS, ActorTemplateReflect)

// A placed behemoth's record: the placed actor's, with nothing of its own.
class BehemothReflect : public ActorReflect {};

class Behemoth : public Actor {
public:
    bool m_bPlayingEngineSound = false;

    ~Behemoth() override {}
    // The actor's update, then the rumbles of this frame's animation events.
    void Update() override;
    bool CreateReflect() override;
    void Rotate_PostASMUpdate() override;
    void UpdateRumbleEffects();
};

class BehemothDescriptor : public ActorDescriptor {
public:
    bool CreateReflect() override;
};
