#pragma once
// The per-type object of actors, shared by every actor of the type: the
// collision capsule of the type, and what the template's names turn into once
// the type has loaded (the named animations of the type's animation script,
// the per-set animation arrays, the jump and swing spline pairs, the attack
// data and the sliceable data). Actors read it without further lookups.
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/Core/GameEntityDescriptor.h"

class ActorAttackDataDefinition;
class ActorSliceableDataDefinition;
class ActorTemplateReflect;
class AttackState;
struct QVAnim;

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

// The animation slots filled from the template key "pAnimName_<slot>", in
// the order of the ability groups that fill them.
#define ACTOR_ANIM_SLOTS(X)                                                                                      \
    X(Idle) X(AttackIdle) X(AttackIdleToIdle) X(ToyStart) X(IdleReadyToGo) X(IdleTurnLeft_Small)                 \
    X(IdleTurnRight_Small) X(IdleTurnLeft) X(IdleTurnRight) X(Walk) X(Run) X(Fall) X(Death) X(SliceDeath01)      \
    X(SliceDeath02) X(GlydIdle) X(GlydRideLeft) X(GlydRideRight) X(RWLKIdle) X(JWWild) X(JWWildL) X(JWWildR)      \
    X(MountBoost) X(MountRQStart) X(GLYDKickDismount) X(AgressiveIdle) X(BladeAttack) X(Land) X(IdleTurn180)     \
    X(Run180) X(RunStart180) X(WalkStart) X(RunStart) X(LandRun) X(LandHeavy) X(HVK_Kill) X(HVK_Recover)         \
    X(HVK_Death) X(RunEnd) X(Sprint) X(RQ_Start) X(RQ_RunRoll) X(SprintCollide) X(ChargeStart) X(Charge)         \
    X(ChargeImpact) X(ChargeEnd) X(AttackCharge) X(SprintStop) X(RailSprint) X(Dash) X(JumpIdle) X(Jump)         \
    X(JumpToActorFromGround) X(Jump180) X(JumpBack) X(JumpBack180) X(AttackJump) X(AttackJump180)                \
    X(AttackJumpBack) X(AttackJumpBack180) X(AttackJumpLand) X(AttackJump180Land) X(AttackJumpBackLand)          \
    X(AttackJumpBack180Land) X(JumpLockForw) X(JumpLockDown) X(BlockIdleStart) X(BlockIdleStartForw)             \
    X(BlockIdle) X(JumpLaunch) X(JumpLaunchIdle) X(JumpRoll) X(JumpEdge) X(JumpEdgeLand) X(JumpWall)             \
    X(DoubleJumpWall) X(JumpWallToWall) X(JumpWallLand) X(WallDrop) X(JumpWallFlipUp) X(JumpWallFlipUpLand)      \
    X(JumpLand) X(FallLand) X(JumpActorSideLand) X(JumpToGlydLand) X(JumpToGlydFrontLand) X(GlydTakeOver)        \
    X(RQ_Idle) X(RQ_Walk) X(RQ_Run) X(RQ_JumpLand) X(SlamRQ) X(JumpInto) X(RailIdle) X(RailIdleFacing90)         \
    X(RailIdleTurnLeft) X(RailIdleTurnRight) X(RailIdleTurn180) X(RailIdleTurn180Run) X(RailWalk) X(RailRun)     \
    X(RailRunTurn180) X(RailIdleReTurnLeft) X(RailIdleReTurnRight) X(RailIdleReTurn180) X(RailLand)              \
    X(RailLandFacing90) X(LedgeGrab) X(LedgeHang) X(LedgeHang2) X(LedgePullUp) X(LedgeJump) X(LedgeDrop)         \
    X(LedgeGrab_Thin) X(LedgeHang_Thin) X(LedgeHang2_Thin) X(LedgePullUp_Thin) X(LedgeDrop_Thin)                 \
    X(LedgeGrab_FromAboveForward_Start) X(LedgeGrab_FromAboveForward_End) X(LedgeGrab_FromAboveForward_LVE)      \
    X(LedgeGrab_FromAboveBackward_Start) X(LedgeGrab_FromAboveBackward_End) X(LedgeGrab_FromAboveBackward_LVE)   \
    X(LedgeToWallSlide) X(Vault) X(VaultUp) X(GroundSlideStart) X(GroundSlide) X(GroundSlideEnd)                 \
    X(SteepSlideStart) X(SteepSlide) X(SteepSlideEnd) X(Swing) X(SwingDismountToSwing) X(SwingDismount)          \
    X(SwingMount) X(SwingMountLand) X(SwingMountIdle) X(SwingMountDropToSwingStart) X(SwingMountDropToSwing)     \
    X(SwingSwitchDirection) X(FlinchBack) X(FlinchForward) X(FlinchLeft) X(FlinchRight) X(FlinchDown)            \
    X(FlinchLargeBack) X(FlinchLargeForward) X(FlinchKnockdownForward) X(FlinchKnockdownBackward)                \
    X(FlinchShock) X(FlinchBlaster1_Backward) X(FlinchBlaster2_Backward) X(FlinchBlaster1_Forward)               \
    X(FlinchBlaster2_Forward) X(ForwardStabFlinchStart) X(ForwardStabFlinchHold) X(ForwardStabFlinchEnd)         \
    X(BackwardStabFlinchStart) X(BackwardStabFlinchHold) X(BackwardStabFlinchEnd) X(Cower) X(Salute)             \
    X(CrouchStart) X(CrouchLoop) X(CrouchFire) X(CrouchEnd) X(Strafe_DiveRoll) X(StrafeHover_LiftOff)            \
    X(StrafeHover_Idle) X(StrafeHover_Left) X(StrafeHover_Right) X(StrafeHover_Forward) X(StrafeHover_Back)      \
    X(StrafeHover_Land) X(WallMountInternal) X(WallDismountInternal) X(WallMountExternal)                        \
    X(WallDismountExternal) X(WallWalk) X(HackConsoleStart) X(HackConsoleCrouch) X(HackConsoleKneel)             \
    X(HackConsoleEnd) X(ThrownStart) X(ThrownFly) X(ThrownLand) X(ForceLift) X(ForcePushStart)                   \
    X(ForcePushHold) X(ForcePushEnd) X(ForcePullStart) X(ForcePullHold) X(ForcePullEnd) X(ForceHeld)             \
    X(ForceFlinchWallBack) X(ForcePullStart_Upgrade) X(ForcePullHold_Upgrade) X(ForcePullEnd_Upgrade)            \
    X(Stunned) X(DisabledOne) X(DisabledTwo) X(DisabledThree) X(Alert1) X(Alert2) X(Alert3) X(SSLeft)            \
    X(SSRight) X(SSBack) X(ResistForcePushStart) X(ThrowBladeIdle) X(ThrowBladeEnd) X(StartDeathAnimation)       \
    X(Flee) X(FallBack) X(ShimmySlowR) X(ShimmySlowL) X(ForceJumpKill)

// The type's named animations, one per slot; null when the type has none.
struct ActorAnims {
#define ACTOR_ANIM_SLOT_FIELD(n) QVAnim* p##n;
    ACTOR_ANIM_SLOTS(ACTOR_ANIM_SLOT_FIELD)
#undef ACTOR_ANIM_SLOT_FIELD
    QVAnim* pSliceDeathLG[5];
    // The force record's animations (its keys come with the force system).
    QVAnim *pForce_Lift, *pForce_LiftHold, *pForce_PullStart, *pForce_Pull, *pForce_Aim, *pForce_Drop,
        *pForce_PushForwardHold, *pForce_PushForward, *pForce_PushBackward, *pForce_PushLeft, *pForce_PushRight;
    // No key fills these.
    QVAnim *pResistForcePushCycle, *pResistForcePushEnd;
};

struct ShimmyFastAnims {
    QVAnim *pStart, *pStop, *pLoop, *pTurn90, *pTurn180;
};
struct AttackAnims {
    QVAnim *pStart, *pIdle, *pFire, *pEnd;
};
struct StrafeIdleAnims {
    QVAnim *pIdle, *pForward, *pLeft, *pRight, *pLeftToForward, *pRightToForward, *pReload;
};
struct StrafeRunAnims {
    QVAnim *pForward, *pLeft, *pRight, *pBackLeft, *pBackRight, *pBack;
};
struct AutoBlockAnims {
    QVAnim *pFront, *pFront_2, *pFront_3, *pFront_4, *pRight, *pRight_2, *pBack, *pBack_2, *pLeft, *pLeft_2;
};
struct ShieldAnims {
    QVAnim *pFrontStart, *pFrontLoop, *pFrontEnd, *pBackStart, *pBackLoop, *pBackEnd;
};
struct SecondaryWeaponAnims {
    QVAnim *pStart, *pAim, *pFire, *pEnd;
};
struct StepUpAnims {
    QVAnim *pForward, *pForwardReact, *pForwardDeath, *pForwardDeathAlt, *pBackward, *pBackwardReact,
        *pBackwardDeath, *pBackwardDeathAlt, *pDown, *pDownBig;
};
// Three lists of animations in one block with them.
struct StepupJumpAnims {
    QVAnim** pAnim[3];
    int iCount[3];
};
struct ForcePushAbilityAnims {
    QVAnim* pForcePush;
};
struct DanceAnims {
    QVAnim** ppAnims;
    int animCount;
    int type;
};

// The per-type descriptor of actors; its record is an ActorTemplateReflect.
class ActorDescriptor : public GameEntityDescriptor {
public:
    // The walk/run blend's rate of change, per second.
    static constexpr float blendInc = 2.0f;
    ActorAnims anims{};
    ShimmyFastAnims* m_pShimmyFastAnims = nullptr;
    int m_iShimmyFastCount = 0;  // entries of m_pShimmyFastAnims (0 right, 1 left)
    AttackAnims* pAttackAnims = nullptr;
    StrafeIdleAnims* pStrafeIdleAnims = nullptr;
    StrafeRunAnims* pStrafeRunAnims = nullptr;
    AutoBlockAnims* m_pAutoBlockAnims = nullptr;
    ShieldAnims* m_pShieldAnims = nullptr;
    QVAnim** m_pDriverAnims = nullptr;
    SecondaryWeaponAnims* m_pSWeaponAnims = nullptr;
    StepUpAnims* m_pStepUpAnims = nullptr;
    StepupJumpAnims* m_pStepUpJumpAnims = nullptr;
    ForcePushAbilityAnims* m_pForcePushAbilityAnims = nullptr;
    DanceAnims* m_pDanceAnims = nullptr;
    int iBoneIndex[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    int iHandNodeIndex = -1, iHandNodeIndexR = -1;
    ActorJumpSplines* pJumpSplines = nullptr;
    ActorBasicJumpSplines* pJumpBasicSplines = nullptr;
    ActorSwingSplines* pSwingSplines = nullptr;
    EntityReflect* pActorAttackDataReflection = nullptr;
    ActorAttackDataDefinition* pAttackData = nullptr;
    EntityReflect* pActorSliceableDataReflection = nullptr;
    ActorSliceableDataDefinition* pSliceableData = nullptr;  // the type's slicing file, or null
    JumpSpline* m_ForceSystem_pLocalSpline = nullptr;  // "ForceProp"
    float m_ForceSystem_fSplineLength = 0.0f;          // first to last node of that spline
    bool bHasSliceDeathAnims = false;

    bool CreateReflect() override;
    ActorDescriptor* AsActorDescriptor() override { return this; }
    // Makes the new template record (of the class's own kind) the type's,
    // with its phrase defaults; false when it could not be made.
    bool AdoptTemplate(ActorTemplateReflect* t);
    void Init() override;
    void LoadDone() override;
    void Deinit() override;
    const ActorTemplateReflect* ActorTemplate() const;

    // Actor defaults of the collision description, and the capsule from the template.
    void InitPhysicsDefinition();
    void CreatePhysicsDefintion();
    // Index of the first "pSecondary" entry of the item type; -1 when none.
    int GetAnimSet(int itemType) const;

    // The attack state of that name (case ignored) in the type's first attack machine, or null.
    AttackState* AttackSystem_FindState(const char* name) const;
    void LoadActorAttackDataDefinition();
    // Resolves the first attack machine: animations (a state whose animation
    // is missing is dropped, "None" stays without one), global states,
    // transition targets (a transition to a missing state is dropped), action
    // sounds and effect times.
    void ResolveActorAttackDataDefinition();
    // Destroys the action sounds of the attack data (every actor's Deinit calls it).
    void FreeActorAttackDataDefinition();
    void LoadActorSliceableDataDefinition();
    void ResolveActorSliceableDataDefinition();

    // The animation of that name in the type's animation script; null for
    // no name or a name the script lacks.
    QVAnim* FindAnim(const char* name) const;
    void CreateAnimSlots();
    void CreateShimmyAnims();
    void CreateAttackAnims();
    void CreateDriverAnims();
    void CreateStepupAnims();
    void CreateDanceAnims();
    void FreeAnimSets();

    // The spline steps of LoadDone: the pairs the ability words ask for, and
    // the force prop's spline.
    void ResolveJumpSplines(bool jump, bool basicJump, bool swing);
    void ResolveForceSpline();
    void FreeSplines();
};
