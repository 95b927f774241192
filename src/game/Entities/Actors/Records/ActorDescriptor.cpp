/*
 * Builds and releases the data that all actors of one type share. LoadDone takes the finished
 * template record and turns its names into animation pointers, spline pairs and attack data. The
 * ability bits of the record decide which groups are looked up, and what a type lacks stays null,
 * so users must test before use. Single animations go into anims, while sets and lists get zeroed
 * blocks of their own. The steps of LoadDone depend on each other: slots are cleared before they
 * are filled, and attack data is loaded before it is resolved. Deinit undoes the work, ending with
 * the base class.
 */
#include "game/Entities/Actors/Records/ActorDescriptor.h"

#include <cstring>

#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Combat/ActorForce.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/QVPhysics/QVPhysics.h"
#include "gameplay/QVSound.h"
#include "qv/core/Debug.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"
#include "qv/render/QVAnimScript.h"

namespace {
// A zeroed block of n records from the current heap; null for none.
template <class T>
T* NewZeroed(int n, int extraBytes = 0) {
    // Callers put the allocation inside their condition, so an empty list and a failed allocation
    // both skip the filling.
    if (n <= 0) return nullptr;
    // The extra bytes lie behind the last record. CreateStepupAnims and CreateDanceAnims keep
    // their pointer lists there, so that one free releases both parts.
    const int size = (int)sizeof(T) * n + extraBytes;
    void* p = QV_ALLOC(size);
    // No constructor runs, so T has to be a plain type for which zero bytes mean empty.
    if (p) memset(p, 0, size);
    return static_cast<T*>(p);
}
template <class T>
void FreeBlock(T*& p) {
    if (p) QVH_FREE(p, __FILE__, __LINE__);
    // The pointer is taken by reference and cleared, so a second call on it does nothing.
    p = nullptr;
}

// One animation slot and the template key that names it.
struct AnimSlot {
    // Pointers to members, not addresses: the same pair works for any descriptor and any template
    // record.
    QVAnim* ActorAnims::*slot;
    const char* ActorTemplateReflect::*key;
};
// S(Idle) pairs ActorAnims::pIdle with ActorTemplateReflect::pAnimName_Idle. A new slot therefore
// needs the same ending in both classes, or the macro does not compile.
#define S(n) AnimSlot{&ActorAnims::p##n, &ActorTemplateReflect::pAnimName_##n}
}  // namespace

// Fills a pair: entry 0 is the normal spline and entry 1 the one for low gravity. For "NormalJump"
// the second lookup asks for "NormalJump_LowGravity". Without a spline manager both entries are
// null.
void ResolveSplines(JumpSpline** a_ppSpline, const char* a_pSplineName) {
    JumpSplineManager* m = JumpSplineManager::pInstance;
    a_ppSpline[0] = m ? m->GetSpline(a_pSplineName) : nullptr;
    JumpSpline* low = m ? m->GetSpline(Str_Printf("%s_LowGravity", a_pSplineName)) : nullptr;
    // A type without a low-gravity version uses the normal spline in both cases, so readers can
    // index the pair without a fallback of their own.
    a_ppSpline[1] = low ? low : a_ppSpline[0];
}

const ActorTemplateReflect* ActorDescriptor::ActorTemplate() const {
    return ActorTemplateReflect::Of(pReflect);
}

void ActorDescriptor::Init() {
    GameEntityDescriptor::Init();
    // These are defaults that hold until the template is loaded. CreatePhysicsDefintion then
    // replaces the sizes.
    InitPhysicsDefinition();
    pActorAttackDataReflection = nullptr;
    pActorSliceableDataReflection = nullptr;
    // Added after InitPhysicsDefinition, which takes a different bit out of the same mask. The
    // other bits stay as they were.
    searchMask |= 0x800;
}

void ActorDescriptor::InitPhysicsDefinition() {
    physicsDescriptor.Init();
    colObjDesc.Init();
    ColObjDescriptor& c = colObjDesc;
    // Radius and offset start out equal and are kept equal when the template's radius replaces
    // them.
    c.radius = c.yOffset = 40.0f;
    c.collisionMode = QVCM_All;
    c.resolveType = COR_Slide;
    c.maxTries = 4;
    c.bAlwaysFindFloor = c.bUseQuickCollision = false;
    c.ignoreMatID = 0x4000;
    c.floor.ratio = 0.5f;
    c.floor.overrideRatio = 0.5f;
    c.floor.resolveOverride = COR_Slide;
    c.wall.ratio = 0.8f;
    c.wall.overrideRatio = -1.0f;
    c.wall.resolveOverride = COR_Slide;
    c.wall.matID = 1;
    c.roof.ratio = -0.8f;
    c.roof.overrideRatio = -1.0f;
    c.roof.resolveOverride = COR_Slide;
    c.roof.matID = 0;
    collisionShape = CS_Capsule;
    collisionObjectType = COT_Vardan;
    // Clears bit 0x100, sets 0x80 and 0x08 and leaves the rest. A value of 0x101 becomes 0x89.
    gamePropDescFlags = (gamePropDescFlags & ~0x100u) | 0x88u;
    searchMask &= ~0x20000u;
}

// Runs once the template is loaded, since the sizes come from it. It adds the capsule to the
// physics bodies, so calling it twice on the same definition would add a second one.
void ActorDescriptor::CreatePhysicsDefintion() {
    const ActorTemplateReflect* t = ActorTemplate();
    if (!t) return;
    colObjDesc.radius = colObjDesc.yOffset = t->collisionRadius;
    colObjDesc.capsuleLength = t->collisionHeight;
    // The same bit that InitPhysicsDefinition stores in ignoreMatID. Change the two together.
    materialID |= 0x4000;
    QVVector3 size(t->collisionRadius, t->collisionHeight, 0.0f);
    // The middle of the capsule: half its height above the offset, which was just set to the
    // radius. A radius of 40 and a height of 100 give 50 + 40 = 90. The offset must be assigned
    // first, or the default of 40 would be used here.
    QVVector3 offset(0.0f, t->collisionHeight * 0.5f + colObjDesc.yOffset, 0.0f);
    // 1.57 radians is about a quarter turn, here around the x axis.
    QVVector3 rot(1.57f, 0.0f, 0.0f);
    physicsDescriptor.physicsBodies.AddColDescShapeToPhysicsDef(QVPhys_Capsule, size, offset, rot, true);
}

// The index it returns also fits m_pSWeaponAnims, which CreateAttackAnims fills in the order of
// pSecondary. If two entries have the same type, the first wins. The result is -1 when there is no
// match or no template, so check it before indexing.
int ActorDescriptor::GetAnimSet(int itemType) const {
    const ActorTemplateReflect* t = ActorTemplate();
    if (!t) return -1;
    for (int i = 0; i < t->secondaryWeaponCount; i++)
        if ((int)t->pSecondary[i].type == itemType) return i;
    return -1;
}

// Looks in the animation script of this type, so the same name may lead to different animations in
// different types.
QVAnim* ActorDescriptor::FindAnim(const char* name) const { return QVAnimDataSet_FindAnim(pAnimScr, name); }

// LoadDone: the type's record is finished; turn its names into animations,
// splines and the attack data.
void ActorDescriptor::LoadDone() {
    GameEntityDescriptor::LoadDone();
    // The record is handed out as const, but some results are written back into it: the
    // earthquake, whirlwind, homing and lightning ball entries keep their animations beside their
    // names.
    ActorTemplateReflect* t = const_cast<ActorTemplateReflect*>(ActorTemplate());
    // Every step below relies on this test. The Create methods that fill animations fetch the
    // template again and use it without checking.
    if (!t) return;
    // Paired with DeinitData in Deinit, which walks the same goals.
    for (int i = 0; i < t->internalAIBrainData.iGoalCount; i++) t->internalAIBrainData.pGoals[i].InitData();
    CreatePhysicsDefintion();
    // Clears every slot, so that those whose ability is missing read as null. CreateAnimSlots also
    // depends on this when it tests pLandRun.
    anims = ActorAnims{};
    // CreateAnimSlots can reach ResolveJumpSplines, which deletes the old holders before making
    // new ones. The pointers have to be null by then. Setting them here frees nothing, so holders
    // from an earlier load must already have been released.
    pJumpSplines = nullptr;
    pJumpBasicSplines = nullptr;
    pSwingSplines = nullptr;
    m_pShieldAnims = nullptr;
    CreateAnimSlots();
    CreateShimmyAnims();
    CreateAttackAnims();
    CreateDriverAnims();
    CreateStepupAnims();
    CreateDanceAnims();
    // Loading leaves pAttackData null when there is no file or no section, and resolving then
    // returns at once.
    LoadActorAttackDataDefinition();
    ResolveActorAttackDataDefinition();
    LoadActorSliceableDataDefinition();
    ResolveActorSliceableDataDefinition();
    ResolveForceSpline();
    // The foot-step effects keep no effect names yet: nothing to resolve.
    for (int i = 0; i < t->iEarthQuakeToyCount; i++) {
        EarthQuakeMachine& e = t->pEarthQuakeToy[i];
        e.pAnim_Start = FindAnim(e.pName_Start);
        e.pAnim_Loop = FindAnim(e.pName_Loop);
        e.pAnim_End = FindAnim(e.pName_End);
    }
    for (int i = 0; i < t->iWhirlWindCount; i++) t->pWhirlWind[i].pAnim_Attack = FindAnim(t->pWhirlWind[i].pName_Attack);
    for (int i = 0; i < t->iHomingCount; i++) {
        HomingBomb& h = t->pHomingBomb[i];
        h.pAttackIdle = FindAnim(h.pAnimName_Attack_Idle);
        h.pAttack = FindAnim(h.pAnimName_Attack);
    }
    const char* const sliceDeaths[5] = {t->pAnimName_SliceDeathLG01, t->pAnimName_SliceDeathLG02,
                                        t->pAnimName_SliceDeathLG03, t->pAnimName_SliceDeathLG04,
                                        t->pAnimName_SliceDeathLG05};
    // One animation is enough to set the flag, and the array may have gaps. If just the third name
    // is found, the flag is true while entry 0 is null, so each entry still needs its own test.
    bHasSliceDeathAnims = false;
    for (int i = 0; i < 5; i++) {
        anims.pSliceDeathLG[i] = FindAnim(sliceDeaths[i]);
        if (anims.pSliceDeathLG[i]) bHasSliceDeathAnims = true;
    }
}

void ActorDescriptor::CreateAnimSlots() {
    const ActorTemplateReflect* t = ActorTemplate();
    // Two separate words of ability bits: AA_ values belong to the first and AA2_ values to the
    // second. Testing a value against the wrong word would pick an unrelated ability.
    const unsigned int a1 = t->defaultAbilities, a2 = t->defaultAbilities2;
    auto fill = [&](std::initializer_list<AnimSlot> slots) {
        // Looks up the name stored under the key and puts the result in the matching slot. A slot
        // listed under several abilities gets the same result each time, because its key is the
        // same.
        for (const AnimSlot& s : slots) anims.*s.slot = FindAnim(t->*s.key);
    };
    // These slots need no ability, and neither do the groups with Cower and DisabledOne further
    // down.
    fill({S(Idle), S(AttackIdle), S(AttackIdleToIdle), S(ToyStart)});
    if (a1 & AA_Biped)
        fill({S(IdleReadyToGo), S(IdleTurnLeft_Small), S(IdleTurnRight_Small), S(IdleTurnLeft), S(IdleTurnRight),
              S(Walk), S(Run), S(Fall), S(Death), S(SliceDeath01), S(SliceDeath02), S(GlydIdle), S(GlydRideLeft),
              S(GlydRideRight), S(RWLKIdle), S(JWWild), S(JWWildL), S(JWWildR), S(MountBoost), S(MountRQStart),
              S(GLYDKickDismount), S(AgressiveIdle), S(BladeAttack), S(Land)});
    if (a1 & AA_SmoothTransitions)
        fill({S(IdleTurn180), S(Run180), S(RunStart180), S(WalkStart), S(RunStart), S(LandRun), S(LandHeavy)});
    if (a1 & AA_HVK) fill({S(HVK_Kill), S(HVK_Recover), S(HVK_Death)});
    if (a1 & AA_BastionMekkan)
        fill({S(RunStart), S(RunEnd), S(Sprint), S(RQ_Start), S(RQ_RunRoll), S(SprintCollide), S(ChargeStart),
              S(Charge), S(ChargeImpact), S(ChargeEnd)});
    if (a1 & AA_SabotageMekkan) fill({S(AttackCharge)});
    if (a1 & AA_Sprint) {
        fill({S(Sprint), S(SprintStop)});
        // Asked for when the type has both abilities: sprinting alone does not bring the rail
        // version.
        if (a1 & AA_Rail) fill({S(RailSprint)});
    }
    if (a2 & AA2_Dash) fill({S(Dash)});
    if (a1 & AA_Jump) {
        fill({S(JumpIdle), S(Jump), S(JumpToActorFromGround), S(Jump180), S(JumpBack), S(JumpBack180)});
        // The attack jumps are nested here, so AA2_AttackJump has no effect on a type without
        // AA_Jump. The same holds for AA2_WallJump below.
        if (a2 & AA2_AttackJump)
            fill({S(AttackJump), S(AttackJump180), S(AttackJumpBack), S(AttackJumpBack180), S(AttackJumpLand),
                  S(AttackJump180Land), S(AttackJumpBackLand), S(AttackJumpBack180Land), S(JumpLockForw),
                  S(JumpLockDown), S(BlockIdleStart), S(BlockIdleStartForw), S(BlockIdle)});
        fill({S(JumpLaunch), S(JumpLaunchIdle)});
        if (a2 & AA2_WallJump)
            fill({S(JumpRoll), S(JumpEdge), S(JumpEdgeLand), S(JumpWall), S(DoubleJumpWall), S(JumpWallToWall),
                  S(JumpWallLand), S(WallDrop), S(JumpWallFlipUp), S(JumpWallFlipUpLand), S(JumpLand), S(FallLand),
                  S(JumpActorSideLand)});
        fill({S(JumpToGlydLand), S(JumpToGlydFrontLand), S(GlydTakeOver), S(RQ_Idle), S(RQ_Walk), S(RQ_Run),
              S(RQ_JumpLand), S(SlamRQ)});
        // AA_SmoothTransitions may have filled this slot already. The lookup is repeated when it
        // did not, or when it found nothing.
        if (!anims.pLandRun) fill({S(LandRun)});
        ResolveJumpSplines(true, false, false);
    } else if (a1 & AA_BasicJump) {
        // Reached when AA_Jump is absent. A type with both bits gets the full set of jumps and no
        // basic splines.
        fill({S(Jump), S(JumpInto), S(LandRun)});
        ResolveJumpSplines(false, true, false);
    }
    if (a1 & AA_Rail)
        fill({S(RailIdle), S(RailIdleFacing90), S(RailIdleTurnLeft), S(RailIdleTurnRight), S(RailIdleTurn180),
              S(RailIdleTurn180Run), S(RailWalk), S(RailRun), S(RailRunTurn180), S(RailIdleReTurnLeft),
              S(RailIdleReTurnRight), S(RailIdleReTurn180), S(RailLand), S(RailLandFacing90)});
    if (a1 & AA_Ledge)
        fill({S(LedgeGrab), S(LedgeHang), S(LedgeHang2), S(LedgePullUp), S(LedgeJump), S(LedgeDrop),
              S(LedgeGrab_Thin), S(LedgeHang_Thin), S(LedgeHang2_Thin), S(LedgePullUp_Thin), S(LedgeDrop_Thin),
              S(LedgeGrab_FromAboveForward_Start), S(LedgeGrab_FromAboveForward_End),
              S(LedgeGrab_FromAboveForward_LVE), S(LedgeGrab_FromAboveBackward_Start),
              S(LedgeGrab_FromAboveBackward_End), S(LedgeGrab_FromAboveBackward_LVE), S(LedgeToWallSlide)});
    if (a1 & AA_Vault) fill({S(Vault), S(VaultUp)});
    if (a1 & AA_Slide)
        fill({S(GroundSlideStart), S(GroundSlide), S(GroundSlideEnd), S(SteepSlideStart), S(SteepSlide),
              S(SteepSlideEnd)});
    if (a1 & AA_Swing) {
        fill({S(Swing), S(SwingDismountToSwing), S(SwingDismount), S(SwingMount), S(SwingMountLand),
              S(SwingMountIdle), S(SwingMountDropToSwingStart), S(SwingMountDropToSwing), S(SwingSwitchDirection)});
        // Independent of the jump branches above, so a type can own swing splines together with
        // either kind of jump splines.
        ResolveJumpSplines(false, false, true);
    }
    if (a1 & AA_Flinch)
        fill({S(FlinchBack), S(FlinchForward), S(FlinchLeft), S(FlinchRight), S(FlinchDown), S(FlinchLargeBack),
              S(FlinchLargeForward), S(FlinchKnockdownForward), S(FlinchKnockdownBackward), S(FlinchShock),
              S(FlinchBlaster1_Backward), S(FlinchBlaster2_Backward), S(FlinchBlaster1_Forward),
              S(FlinchBlaster2_Forward)});
    if (a1 & AA_StabFlinch)
        fill({S(ForwardStabFlinchStart), S(ForwardStabFlinchHold), S(ForwardStabFlinchEnd),
              S(BackwardStabFlinchStart), S(BackwardStabFlinchHold), S(BackwardStabFlinchEnd)});
    fill({S(Cower), S(Salute)});
    if (a1 & AA_RangedAttack) fill({S(CrouchStart), S(CrouchLoop), S(CrouchFire), S(CrouchEnd)});
    if (a1 & AA_Strafe) fill({S(Strafe_DiveRoll)});
    if (a2 & AA2_Hover)
        fill({S(StrafeHover_LiftOff), S(StrafeHover_Idle), S(StrafeHover_Left), S(StrafeHover_Right),
              S(StrafeHover_Forward), S(StrafeHover_Back), S(StrafeHover_Land)});
    if (a2 & AA2_WallWalk)
        fill({S(WallMountInternal), S(WallDismountInternal), S(WallMountExternal), S(WallDismountExternal),
              S(WallWalk)});
    if (a1 & AA_HackConsole) fill({S(HackConsoleStart), S(HackConsoleCrouch), S(HackConsoleKneel), S(HackConsoleEnd)});
    if (a1 & AA_Thrown) fill({S(ThrownStart), S(ThrownFly), S(ThrownLand)});
    if (a1 & AA_ForcePushPull)
        fill({S(ForceLift), S(ForcePushStart), S(ForcePushHold), S(ForcePushEnd), S(ForcePullStart),
              S(ForcePullHold), S(ForcePullEnd), S(ForceHeld), S(ForceFlinchWallBack), S(ForcePullStart_Upgrade),
              S(ForcePullHold_Upgrade), S(ForcePullEnd_Upgrade)});
    if (a1 & AA_Stun) fill({S(Stunned)});
    fill({S(DisabledOne), S(DisabledTwo), S(DisabledThree), S(Alert1), S(Alert2), S(Alert3)});
    if (a2 & AA2_SideStep) fill({S(SSLeft), S(SSRight), S(SSBack)});
    if (a2 & AA2_ResistForcePush) fill({S(ResistForcePushStart)});
    if (a2 & AA2_ThrowBlade) fill({S(ThrowBladeIdle), S(ThrowBladeEnd)});
    if (a2 & AA2_TrispindleMekkan) fill({S(StartDeathAnimation)});
    if (a2 & AA2_Flee) fill({S(Flee)});
    if (a2 & AA2_FallBack) fill({S(FallBack)});
}

void ActorDescriptor::CreateShimmyAnims() {
    const ActorTemplateReflect* t = ActorTemplate();
    // Without the ability neither the fast sets nor the slow pair is looked up.
    if (!(t->defaultAbilities2 & AA2_Shimmy)) return;
    if ((m_pShimmyFastAnims = NewZeroed<ShimmyFastAnims>(t->shimmyFastCount))) {
        // Set after the allocation has succeeded, so a failed one does not leave a count without
        // an array.
        m_iShimmyFastCount = t->shimmyFastCount;
        for (int i = 0; i < t->shimmyFastCount; i++) {
            // The new entry keeps the index of its name record.
            const ShimmyFastAnimNames& n = t->pShimmyFastAnimNames[i];
            m_pShimmyFastAnims[i] = {FindAnim(n.pStart), FindAnim(n.pStop), FindAnim(n.pLoop), FindAnim(n.pTurn90),
                                     FindAnim(n.pTurn180)};
        }
    }
    // The slow moves are single slots in anims and do not depend on how many fast sets there are.
    anims.pShimmySlowR = FindAnim(t->pAnimName_ShimmySlowR);
    anims.pShimmySlowL = FindAnim(t->pAnimName_ShimmySlowL);
}

void ActorDescriptor::CreateAttackAnims() {
    const ActorTemplateReflect* t = ActorTemplate();
    // Each block below is made under its own condition, so all start null. Null then tells users
    // that the type has no such set.
    pAttackAnims = nullptr;
    pStrafeIdleAnims = nullptr;
    pStrafeRunAnims = nullptr;
    m_pAutoBlockAnims = nullptr;
    m_pShieldAnims = nullptr;
    m_pSWeaponAnims = nullptr;
    m_pForcePushAbilityAnims = nullptr;
    if ((t->defaultAbilities & AA_RangedAttack) && (pAttackAnims = NewZeroed<AttackAnims>(t->attackCount)))
        for (int i = 0; i < t->attackCount; i++) {
            // The braces assign by position, here and in the sets below. The order of the lookups
            // must follow the order of the members, and the compiler would not notice two that
            // were swapped.
            const AttackAnimNames& n = t->pAttack[i];
            pAttackAnims[i] = {FindAnim(n.pStart), FindAnim(n.pIdle), FindAnim(n.pFire), FindAnim(n.pEnd)};
        }
    if (t->defaultAbilities & AA_Strafe) {
        // The record can hold a list, but the first entry alone is used. The running set below
        // does the same.
        if (t->iStrafeIdleAnimNamesCount > 0 && (pStrafeIdleAnims = NewZeroed<StrafeIdleAnims>(1))) {
            const StrafeIdleAnimNames& n = t->pStrafeIdleAnimNames[0];
            *pStrafeIdleAnims = {FindAnim(n.pIdle),          FindAnim(n.pForward),        FindAnim(n.pLeft),
                                 FindAnim(n.pRight),         FindAnim(n.pLeftToForward), FindAnim(n.pRightToForward),
                                 FindAnim(n.pReload)};
        }
        if (t->iStrafeRunAnimNamesCount > 0 && (pStrafeRunAnims = NewZeroed<StrafeRunAnims>(1))) {
            const StrafeRunAnimNames& n = t->pStrafeRunAnimNames[0];
            *pStrafeRunAnims = {FindAnim(n.pForward),  FindAnim(n.pLeft),      FindAnim(n.pRight),
                                FindAnim(n.pBackLeft), FindAnim(n.pBackRight), FindAnim(n.pBack)};
        }
    }
    if ((t->defaultAbilities & AA_AutoBlock) && (m_pAutoBlockAnims = NewZeroed<AutoBlockAnims>(1)))
        *m_pAutoBlockAnims = {FindAnim(t->pAnimName_BlockFront),   FindAnim(t->pAnimName_BlockFront_2),
                              FindAnim(t->pAnimName_BlockFront_3), FindAnim(t->pAnimName_BlockFront_4),
                              FindAnim(t->pAnimName_BlockRight),   FindAnim(t->pAnimName_BlockRight_2),
                              FindAnim(t->pAnimName_BlockBack),    FindAnim(t->pAnimName_BlockBack_2),
                              FindAnim(t->pAnimName_BlockLeft),    FindAnim(t->pAnimName_BlockLeft_2)};
    if ((t->defaultAbilities2 & AA2_Shield) && (m_pShieldAnims = NewZeroed<ShieldAnims>(1)))
        *m_pShieldAnims = {FindAnim(t->pAnimName_ShieldFront_Start), FindAnim(t->pAnimName_ShieldFront_Loop),
                           FindAnim(t->pAnimName_ShieldFront_End),   FindAnim(t->pAnimName_ShieldBack_Start),
                           FindAnim(t->pAnimName_ShieldBack_Loop),   FindAnim(t->pAnimName_ShieldBack_End)};
    // No ability bit is tested: the number of secondary weapons decides, and zero leaves the
    // pointer null. The index of an entry is the one GetAnimSet returns.
    if ((m_pSWeaponAnims = NewZeroed<SecondaryWeaponAnims>(t->secondaryWeaponCount)))
        for (int i = 0; i < t->secondaryWeaponCount; i++) {
            const SecondaryAnimNames& n = t->pSecondary[i];
            m_pSWeaponAnims[i] = {FindAnim(n.pAnimName_Start), FindAnim(n.pAnimName_Loop),
                                  FindAnim(n.pAnimName_Fire), FindAnim(n.pAnimName_End)};
        }
    // The force itself ("FP_Force"): the generic force moves of the first
    // "pMiscForce" entry and the kill that ends a jump onto a mount.
    const ForcePowersData& force = t->forcePowers;
    // Force powers have a bit word of their own, force.ability, which is separate from the two
    // ability words of the template.
    if (force.ability & FP_Force) {
        if (force.iMiscForceCount > 0) {
            const ForceMisc& m = force.pMiscForce[0];
            anims.pForce_Lift = FindAnim(m.pAnimName_Force_Lift);
            anims.pForce_LiftHold = FindAnim(m.pAnimName_Force_LiftHold);
            anims.pForce_PullStart = FindAnim(m.pAnimName_Force_PullStart);
            anims.pForce_Pull = FindAnim(m.pAnimName_Force_Pull);
            anims.pForce_Aim = FindAnim(m.pAnimName_Force_Aim);
            anims.pForce_Drop = FindAnim(m.pAnimName_Force_Drop);
            anims.pForce_PushForwardHold = FindAnim(m.pAnimName_Force_PushForwardHold);
            anims.pForce_PushForward = FindAnim(m.pAnimName_Force_PushForward);
            anims.pForce_PushBackward = FindAnim(m.pAnimName_Force_PushBackward);
            anims.pForce_PushLeft = FindAnim(m.pAnimName_Force_PushLeft);
            anims.pForce_PushRight = FindAnim(m.pAnimName_Force_PushRight);
        }
        // Stands outside the count test, so it is looked up even when the template has no
        // "pMiscForce" entry.
        anims.pForceJumpKill = FindAnim(t->pAnimName_ForceJumpKill);
    }
    // The force push's own move, from the first "pForcePush" record.
    if ((force.ability & FP_ForcePush) && force.iForcePushCount > 0 &&
        (m_pForcePushAbilityAnims = NewZeroed<ForcePushAbilityAnims>(1)))
        m_pForcePushAbilityAnims->pForcePush = FindAnim(force.pForcePush[0].pAnimName_ForcePush);
    // The charged lightning ball's three moves, kept in its first record.
    if ((force.ability & FP_LightningBall) && force.iLightningBallCount > 0) {
        // The results go into the template record itself, so there is no block to allocate here or
        // to free in FreeAnimSets.
        LightningBall& ball = force.pLightningBall[0];
        ball.pStart = FindAnim(ball.pAnimName_Start);
        ball.pLoop = FindAnim(ball.pAnimName_Loop);
        ball.pEnd = FindAnim(ball.pAnimName_End);
    }
}

void ActorDescriptor::CreateDriverAnims() {
    const ActorTemplateReflect* t = ActorTemplate();
    m_pDriverAnims = nullptr;
    // The pointer has been cleared by now, so a type without driver names ends with null.
    if (t->iDriverAnimsCount <= 0) return;
    const DriverAnimNames& n = t->pDriverAnims[0];
    // A plain array of pointers, one per name. A count of zero gives null and the loop is not
    // entered.
    if ((m_pDriverAnims = NewZeroed<QVAnim*>(n.count)))
        for (int i = 0; i < n.count; i++) m_pDriverAnims[i] = FindAnim(n.pName[i]);
}

void ActorDescriptor::CreateStepupAnims() {
    const ActorTemplateReflect* t = ActorTemplate();
    m_pStepUpAnims = nullptr;
    m_pStepUpJumpAnims = nullptr;
    // The step-up moves are made for types that also have jump targets. Having the names alone is
    // not enough.
    if (t->iJumpTargetCount != 0 && t->iStepupAnimsCount > 0 && (m_pStepUpAnims = NewZeroed<StepUpAnims>(1))) {
        const StepUpAnimNames& n = t->pStepupAnims[0];
        StepUpAnims& s = *m_pStepUpAnims;
        // The tenth member has no name in the record and is set to null.
        s = {FindAnim(n.pForward),  FindAnim(n.pForwardReact),  FindAnim(n.pForwardDeath),  FindAnim(n.pForwardDeathAlt),
             FindAnim(n.pBackward), FindAnim(n.pBackwardReact), FindAnim(n.pBackwardDeath), FindAnim(n.pBackwardDeathAlt),
             FindAnim(n.pDown),     nullptr};
    }
    if (t->iStepupDataCount <= 0) return;
    int total = 0;
    // At most three lists are used, and the loop also stops at the number the record has. Counts
    // of 2, 3 and 1 give a total of 6 pointers.
    for (int i = 0; i < 3 && i < t->iStepupDataCount; i++) total += t->pStepupData[i].count;
    StepupJumpAnims* j = m_pStepUpJumpAnims = NewZeroed<StepupJumpAnims>(1, total * (int)sizeof(QVAnim*));
    if (!j) return;
    // The first byte behind the struct, where the extra space begins.
    QVAnim** next = reinterpret_cast<QVAnim**>(j + 1);
    for (int i = 0; i < 3 && i < t->iStepupDataCount; i++) {
        const StepUpNames& n = t->pStepupData[i];
        // Each list starts where the one before it ended: with counts of 2, 3 and 1 they begin at
        // places 0, 2 and 5. Lists the record does not have keep the null and zero of the cleared
        // block.
        j->pAnim[i] = next;
        j->iCount[i] = n.count;
        // Writes exactly as many pointers as were counted above. The two loops must keep the same
        // bounds, or this one would run past the block.
        for (int k = 0; k < n.count; k++) *next++ = FindAnim(n.pAnimName[k]);
    }
}

void ActorDescriptor::CreateDanceAnims() {
    const ActorTemplateReflect* t = ActorTemplate();
    m_pDanceAnims = nullptr;
    if (t->danceSetCount <= 0) return;
    int total = 0;
    // The names of all sets are counted first, because sets and pointer lists share a single
    // block.
    for (int i = 0; i < t->danceSetCount; i++) total += t->pDanceSet[i].animCount;
    DanceAnims* d = m_pDanceAnims = NewZeroed<DanceAnims>(t->danceSetCount, total * (int)sizeof(QVAnim*));
    if (!d) return;
    // The pointers begin behind the last of the set headers, not behind the first as in
    // CreateStepupAnims.
    QVAnim** next = reinterpret_cast<QVAnim**>(d + t->danceSetCount);
    for (int i = 0; i < t->danceSetCount; i++) {
        const DanceAnimSet& set = t->pDanceSet[i];
        // Sets of 4 and 2 animations get lists at places 0 and 4. These lists point into the block
        // itself and must not be freed separately.
        d[i].ppAnims = next;
        d[i].animCount = set.animCount;
        d[i].type = (int)set.type;
        for (int k = 0; k < set.animCount; k++) *next++ = FindAnim(set.ppAnimName[k]);
    }
}

// Releases the arrays and not the animations they point to. The pointer lists of the step-up jumps
// and dances go with their blocks. Blocks that were not made are null and are skipped.
void ActorDescriptor::FreeAnimSets() {
    FreeBlock(m_pDanceAnims);
    FreeBlock(pAttackAnims);
    FreeBlock(pStrafeIdleAnims);
    FreeBlock(pStrafeRunAnims);
    FreeBlock(m_pStepUpAnims);
    FreeBlock(m_pStepUpJumpAnims);
    FreeBlock(m_pShieldAnims);
    FreeBlock(m_pAutoBlockAnims);
    FreeBlock(m_pSWeaponAnims);
    FreeBlock(m_pShimmyFastAnims);
    // Reset together with its array, so the count does not outlive it.
    m_iShimmyFastCount = 0;
    FreeBlock(m_pDriverAnims);
    FreeBlock(m_pForcePushAbilityAnims);
}

// The attack data.

void ActorDescriptor::LoadActorAttackDataDefinition() {
    pAttackData = nullptr;
    const ActorTemplateReflect* t = ActorTemplate();
    if (!t || !t->pActorAttackDataFileName) return;
    QVIni ini;
    // The ini object is local and holds arbitrary bytes at first, so it is cleared before Init.
    memset(&ini, 0, sizeof ini);
    // The override covers opening and closing the ini and is off while the records are read. The
    // definition has to outlive this function, so it must not be built while temporary memory is
    // in force.
    QVHeap::ActivateTempMemOverride();
    const int opened = ini.Init(t->pActorAttackDataFileName, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    // The override has already been switched off, so this early return leaves nothing active.
    if (!opened) return;
    pAttackData = ActorAttackData_Read(&ini);
    // Switched on again so that the ini is taken down under the same setting it was opened with.
    QVHeap::ActivateTempMemOverride();
    ini.Deinit();
    QVHeap::DeactivateTempMemOverride();
}

namespace {
// Takes entry i out of a record array: its Deinit runs, the later entries
// move down one place and the count shrinks.
template <class T>
void DropEntry(T* array, int& count, int i) {
    // Releases what the entry owns, while the destructor on the next line ends the object itself.
    array[i].Deinit();
    array[i].~T();
    for (int k = i; k + 1 < count; k++) {
        // Moves an entry down by copying it and ending the original. Deinit is not called for the
        // original, because its strings and arrays now belong to the copy. Dropping entry 0 of A,
        // B, C leaves B, C and a count of 2. Entries behind the gap change their address, so
        // pointers to them taken earlier no longer fit.
        new (&array[k]) T(array[k + 1]);
        array[k + 1].~T();
    }
    count--;
}

AttackFSM* FirstMachine(ActorAttackDataDefinition* d) {
    // Null stands for no data, no array or an empty one, so callers need a single test.
    return d && d->pAttackFSM && d->iAttackCount > 0 ? &d->pAttackFSM[0] : nullptr;
}
}  // namespace

AttackState* ActorDescriptor::AttackSystem_FindState(const char* name) const {
    AttackFSM* fsm = FirstMachine(pAttackData);
    // A null name is allowed and finds nothing. This lets the resolver pass optional keys straight
    // in.
    if (!fsm || !name) return nullptr;
    // Matches the name without regard to case and returns the first hit. The result points into
    // the state array and holds good until an entry is dropped.
    for (int i = 0; i < fsm->iStateCount; i++)
        if (fsm->pStates[i].name && Str_CompareIgnoreCase(fsm->pStates[i].name, name) == 0) return &fsm->pStates[i];
    return nullptr;
}

void ActorDescriptor::ResolveActorAttackDataDefinition() {
    AttackFSM* fsm = FirstMachine(pAttackData);
    if (!fsm || fsm->iStateCount <= 0) return;
    // The index moves on when a state is kept. After a drop the next state sits in the same place
    // and has to be examined there.
    for (int i = 0; i < fsm->iStateCount;) {
        AttackState& s = fsm->pStates[i];
        // A state may ask for no animation by naming it "None". It is kept with a null pAnim,
        // while a name that cannot be found costs the state its place.
        const bool none = s.anim && Str_CompareIgnoreCase(s.anim, "None") == 0;
        s.pAnim = none ? nullptr : FindAnim(s.anim);
        if (!s.pAnim && !none) {
            DropEntry(fsm->pStates, fsm->iStateCount, i);
            continue;
        }
        i++;
    }
    // A second pass is needed because DropEntry moves states. Pointers to states taken during the
    // first pass could end up at the wrong state.
    for (int i = 0; i < fsm->iStateCount; i++) {
        AttackState& s = fsm->pStates[i];
        s.pGlobalLeft = AttackSystem_FindState(s.globalStateLeft);
        s.pGlobalRight = AttackSystem_FindState(s.globalStateRight);
        for (int k = 0; k < s.iTransitionCount;) {
            // States dropped above can no longer be found, so transitions that led to them
            // disappear here as well.
            s.pTransitions[k].pTargetState = AttackSystem_FindState(s.pTransitions[k].TargetName);
            if (!s.pTransitions[k].pTargetState) {
                DropEntry(s.pTransitions, s.iTransitionCount, k);
                continue;
            }
            k++;
        }
        // Length in seconds at 30 frames per second: 45 frames give 1.5. Without an animation it
        // is 0 and goes unused.
        const float length = s.pAnim ? (float)s.pAnim->totalFrames / 30.0f : 0.0f;
        for (int a = 0; a < s.iAttackCount; a++) {
            ActorAttack& attack = s.pAttacks[a];
            for (int k = 0; k < attack.iActionCount; k++) {
                ActorAction& action = attack.pActions[k];
                // Actions without a sound name get null, which FreeActorAttackDataDefinition
                // skips.
                action.pActionSound = action.pActionSoundName ? QVSound_Create(action.pActionSoundName) : nullptr;
            }
            if (s.pAnim)
                for (int k = 0; k < attack.iEffectCount; k++) {
                    ActorEffect& e = attack.pEffects[k];
                    // The window is a fraction of the animation. With 60 frames the length is 2
                    // seconds, and a window from 0.25 to 0.75 gives 2 * 0.5 = 1 second.
                    e.time = length * (e.windowEnd - e.windowBegin);
                }
        }
    }
}

void ActorDescriptor::FreeActorAttackDataDefinition() {
    // The same machine that ResolveActorAttackDataDefinition worked on, so every sound made there
    // is reached here.
    AttackFSM* fsm = FirstMachine(pAttackData);
    if (!fsm) return;
    for (int i = 0; i < fsm->iStateCount; i++)
        for (int a = 0; a < fsm->pStates[i].iAttackCount; a++) {
            ActorAttack& attack = fsm->pStates[i].pAttacks[a];
            for (int k = 0; k < attack.iActionCount; k++)
                if (attack.pActions[k].pActionSound) QVSound_Destroy(&attack.pActions[k].pActionSound);
        }
}


void ActorDescriptor::Deinit() {
    // The data hanging on the template is released first, while the record can still be reached
    // and before the base class is taken down at the end.
    if (ActorTemplateReflect* t = const_cast<ActorTemplateReflect*>(ActorTemplate())) {
        for (int i = 0; i < t->internalAIBrainData.iGoalCount; i++) t->internalAIBrainData.pGoals[i].DeinitData();
        // The death animations every actor of the type reads.
        for (int i = 0; i < t->iDeathAnimationOverrideCount; i++) FreeBlock(t->pDeathAnimationOverride[i].ppDeathAnimation);
        // The foot nodes every actor of the type looks its footsteps up in.
        FreeBlock(t->footStepEffects.pFootNodeIdx);
    }
    FreeSplines();
    // Must run before the loop below deletes the records, because the sounds are found through
    // them.
    FreeActorAttackDataDefinition();
    // The casts treat each member as a pointer to the base class. This works as long as
    // EntityReflect sits at the very start of the derived classes. Each object gets Deinit before
    // delete, and its pointer is cleared so that a second Deinit passes over it.
    for (EntityReflect** pp : {(EntityReflect**)&pAttackData, (EntityReflect**)&pSliceableData, &pActorSliceableDataReflection}) {
        if (*pp) {
            (*pp)->Deinit();
            delete *pp;
            *pp = nullptr;
        }
    }
    FreeAnimSets();
    // The slots own nothing. Clearing them keeps old animation pointers from being used after
    // this.
    anims = ActorAnims{};
    GameEntityDescriptor::Deinit();
}

// The spline pairs.

void ActorDescriptor::ResolveJumpSplines(bool jump, bool basicJump, bool swing) {
    // The full and the basic jump exclude each other, and jump wins if both are asked for. The
    // swing part below is decided separately, so one call could build both.
    if (jump) {
        // Replaces an earlier holder. Deleting null is allowed, which covers the first call.
        delete pJumpSplines;
        ActorJumpSplines* j = pJumpSplines = QV_NEW ActorJumpSplines;
        // One row per kind of jump. The spline names do not follow the member names by rule:
        // pJumpBoost uses "BoostJump" and pJumpUp uses "JumpUpSpline". A new pair needs its own
        // row here to be filled.
        struct {
            JumpSpline** pair;
            const char* name;
        } const rows[] = {
            {j->pJump, "NormalJump"},
            {j->pJumpDouble, "DoubleJump"},
            {j->pJumpBoost, "BoostJump"},
            {j->pJumpSprint, "JumpSprint"},
            {j->pJumpUp, "JumpUpSpline"},
            {j->pJumpFromWallBack, "JumpFromWallBackSpline"},
            {j->pJumpToActorSide, "JumpToActorSideSpline"},
            {j->pJumpToActorTop, "JumpToActorTop"},
            {j->pJumpFromActorToActor, "JumpFromActorToActor"},
            {j->pJumpToWall, "JumpToWallSpline"},
            {j->pJumpFromWallToWall, "JumpFromWallToWallSpline"},
            {j->pJumpFromWallFlipUp, "JumpWall_FlipUpSpline"},
            {j->pFallFromActorLand, "FallFromActorLandSpline"},
            {j->pBigDismount, "BigDismountSpline"},
            {j->pJumpReact, "JumpReactSpline"},
            {j->pWallDrop, "WallDropSpline"},
            {j->pLedgeDrop, "LedgeDropSpline"},
            {j->pTrispindleJump, "TrispindleJump"},
        };
        // Each row fills both entries of its pair, the normal one and the one for low gravity.
        for (const auto& r : rows) ResolveSplines(r.pair, r.name);
    } else if (basicJump) {
        delete pJumpBasicSplines;
        pJumpBasicSplines = QV_NEW ActorBasicJumpSplines;
        // The basic set consists of this one pair.
        ResolveSplines(pJumpBasicSplines->pJump, "RWLKJump");
    }
    if (swing) {
        // The same replacement as for the jumps. LoadDone clears the pointer beforehand, so
        // nothing is deleted on that path.
        delete pSwingSplines;
        ActorSwingSplines* s = pSwingSplines = QV_NEW ActorSwingSplines;
        ResolveSplines(s->pSwing, "SwingSpline");
        ResolveSplines(s->pSwingToSwing, "SwingDismountToSwingSpline");
        ResolveSplines(s->pSwingDismount, "SwingDismountSpline");
        ResolveSplines(s->pSwingMount, "SwingMount");
        ResolveSplines(s->pSwingDropToSwing, "SwingMountDropSpline");
        ResolveSplines(s->pSwingSwitch180, "SwingSwitch180");
    }
}

void ActorDescriptor::ResolveForceSpline() {
    JumpSplineManager* m = JumpSplineManager::pInstance;
    // A single spline, not a pair: no low-gravity version is looked up. It is null when there is
    // no manager.
    m_ForceSystem_pLocalSpline = m ? m->GetSpline("ForceProp") : nullptr;
    // Worked out once when the type loads and kept next to the spline it belongs to. Update both
    // together.
    m_ForceSystem_fSplineLength = ForceSpline_Length(m_ForceSystem_pLocalSpline);
}

void ActorDescriptor::FreeSplines() {
    delete pSwingSplines;
    delete pJumpSplines;
    delete pJumpBasicSplines;
    // Cleared after deletion, so that calling this again, or building new splines later, does not
    // delete the old holders twice.
    pSwingSplines = nullptr;
    pJumpSplines = nullptr;
    pJumpBasicSplines = nullptr;
}
