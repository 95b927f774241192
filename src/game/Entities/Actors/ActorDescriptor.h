#pragma once
// The per-type object of actors, shared by every actor of the type: what the
// template's names turn into once the type has loaded (so far the jump,
// basic-jump and swing spline pairs and the force prop's spline).
#include "game/Entities/Actors/JumpSplineManager.h"
#include "game/Entities/GameEntityDescriptor.h"

class AttackState;

// A spline pair: [0] the spline of the name, [1] its "_LowGravity" variant or [0] again.
typedef JumpSpline* JumpSplinePair[2];

struct ActorJumpSplines : QVHeapObject {
    JumpSplinePair pJump, pJumpDouble, pJumpBoost, pJumpSprint, pJumpUp, pJumpFromWallBack, pJumpToActorSide,
        pJumpToActorTop, pJumpFromActorToActor, pJumpToWall, pJumpFromWallToWall, pJumpFromWallFlipUp,
        pFallFromActorLand, pBigDismount, pJumpReact, pWallDrop, pLedgeDrop, pTrispindleJump;
};
struct ActorBasicJumpSplines : QVHeapObject {
    JumpSplinePair pJump;
};
struct ActorSwingSplines : QVHeapObject {
    JumpSplinePair pSwing, pSwingToSwing, pSwingDismount, pSwingMount, pSwingDropToSwing, pSwingSwitch180;
};

// Fills a pair from the spline manager.
void ResolveSplines(JumpSpline** a_ppSpline, const char* a_pSplineName);

// The per-type descriptor of actors; its record is an ActorTemplateReflect.
class ActorDescriptor : public GameEntityDescriptor {
public:
    bool CreateReflect() override;
    ActorJumpSplines* pJumpSplines = nullptr;
    ActorBasicJumpSplines* pJumpBasicSplines = nullptr;
    ActorSwingSplines* pSwingSplines = nullptr;
    JumpSpline* m_ForceSystem_pLocalSpline = nullptr;  // "ForceProp"
    float m_ForceSystem_fSplineLength = 0.0f;          // first to last node of that spline

    // The attack state of that name (case ignored) in the type's first attack machine, or null.
    AttackState* AttackSystem_FindState(const char* name);

    // The spline steps of LoadDone: the pairs the ability words ask for, and
    // the force prop's spline.
    void ResolveJumpSplines(bool jump, bool basicJump, bool swing);
    void ResolveForceSpline();
    void FreeSplines();
};
