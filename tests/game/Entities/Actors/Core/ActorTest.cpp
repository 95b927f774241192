/*
 * Tests how an actor moves between states. A golden table is compared row by row with
 * Actor::actorStates, and small actors built on the stack are then driven through the state
 * machine, through Actor's own request mapping, and through mounts and deaths. The last test loads
 * jump splines from ini text, resolves them for a descriptor and fits one to a target. Time passes
 * only through the global gUpdateTimeDelta, so tests that set it put it back to zero before they
 * end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "support/MathTestUtil.h"
#include "support/TestIni.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Movement/ActorSplineJump.h"
#include "support/game/StateTestActor.h"
#include "support/game/TestBrain.h"
#include "qv/core/FrameGlobals.h"
#include "support/game/TestJumpSplines.h"

namespace {

// An actor with its own template and machine, recording handler calls.
struct StateActor : public Actor {
    // GetTemplateReflect hands out this template, so a test gives the actor its abilities by
    // writing defaultAbilities here. It must be filled in before a SetState whose mapping depends
    // on those abilities.
    ActorTemplateReflect tmpl;
    // Supplies the input side of a request. Its magnitude decides, for example, whether a bastion
    // actor asked for WalkRun walks (0.4) or runs (0.41).
    TestBrain brain;
    Matrix m = Matrix::identity;
    // Tests call SetState on this machine directly to put the actor in an exact state, and
    // SetState on the actor when they want the request mapped by kind and ability first.
    StateMachine sm;
    MovementObject body;  // every loaded actor has one (the fall state reads it)
    // Log of the Attack handlers in the order they ran. The transition test reads it by index, so
    // a new push_back in any handler shifts the entries it expects.
    std::vector<std::string> calls;
    int enterRequest = -1;  // the attack state's enter handler asks for this state

    // Points the actor at members of this same object, so a StateActor has to stay at its address
    // for as long as it is used; a byte-for-byte copy would still refer to the first object's
    // matrix, brain and machine.
    StateActor() {
        pLocalToWorld = &m;
        pAnimator = nullptr;
        pModel = nullptr;
        pTeamData = nullptr;  // what an actor's Init would clear
        pProperties = nullptr;
        gameEntityFlags = 0;
        pBrain = &brain;
        pMovementObject = &body;
        // Reset has to come before the two assignments below, because it clears pStates, as the
        // transition test checks at its end. In the other order the machine would be left without
        // a table.
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
    }
    // The base class asks for its template through this virtual, so overriding it is enough to
    // give each test actor separate abilities with no loaded data behind it.
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    // It has no type for the entity layer to pass messages to (the idle state sends itself one).
    void Message(QVMessage*) override {}
    // Logs first and requests afterwards, so when enterRequest is set the log shows this entry
    // before the exit that the nested request causes. The request is made while the outer
    // transition is still running, which is the case the machine has to survive. enterRequest is
    // not cleared here, so each later entry into Attack would ask again.
    void State_Attack_Enter() override {
        calls.push_back("enter Attack");
        if (enterRequest != -1) SetState(enterRequest);
    }
    // Records iNextState as well, which proves that the machine sets the coming state before it
    // calls the exit handler. A restart of Attack therefore logs "exit Attack next 72", 72 being
    // Attack's own index.
    void State_Attack_Exit() override { calls.push_back("exit Attack next " + std::to_string(pSM->iNextState)); }
    void State_Attack_Update() override { calls.push_back("update Attack"); }
};

// Translates the flag words of the golden rows into bits. The values are written out as numbers,
// not taken from the ASF_ constants, so a changed constant shows up as a mismatch in the table
// test. They need 64 bits: RespawnRegionCheck and those above it lie past bit 31. A bit without a
// name here, such as 0x8, cannot be expected of a row, so a row that sets it fails.
const std::map<std::string, unsigned long long> kFlagNames = {
    {"Jumping", 0x2}, {"InAir", 0x4}, {"Falling", 0x10}, {"Dead", 0x20}, {"LineAttach", 0x40},
    {"FilteredInput", 0x80}, {"OnWall", 0x100}, {"JumpLockTarget", 0x200}, {"Attacking", 0x400},
    {"Emoting", 0x800}, {"Reloading", 0x1000}, {"CanAutoBlock", 0x2000}, {"FiringPrimary", 0x4000},
    {"FiringSecondary", 0x8000}, {"NoEdgeRedirect", 0x10000}, {"CanPush", 0x20000}, {"Pushable", 0x40000},
    {"SwingSwitchDirection", 0x80000}, {"Swinging", 0x100000}, {"CameraFrustumTarget", 0x400000},
    {"OnRail", 0x800000}, {"TargetByMoveDirection", 0x1000000}, {"IgnoreDamage", 0x2000000},
    {"SlopeSliding", 0x8000000}, {"WallJumpStart", 0x10000000}, {"Interacting", 0x40000000},
    {"SafePoint", 0x80000000}, {"RespawnRegionCheck", 0x100000000}, {"Mounting", 0x200000000},
    {"TargetAwayFromWall", 0x400000000}, {"ShieldOff", 0x800000000}, {"WallMount", 0x1000000000},
    {"KeepGroundHeight", 0x4000000000}, {"KeepAttackState", 0x8000000000}, {"LedgeGrabInSplineJump", 0x10000000000},
    {"OnJumpPoint", 0x40000000000}, {"AllowEmote", 0x100000000000}, {"JumpLockLook", 0x200000000000},
};

// One expected row of the state table. The id repeats the row's position so that a missing or
// swapped line is caught. The flags are words from kFlagNames separated by spaces, or "-" for
// none, and a null afsm or anim means that the row must hold a null pointer, not an empty string.
struct GoldenRow {
    int id;
    const char* name;
    int move, rot;
    float tween;
    const char* flags;
    const char* afsm;
    const char* anim;
};

// The states as the design lists them, flags by name.
const GoldenRow kGolden[] = {
    {0, "Idle", 2, 0, 0.1f, "FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable SafePoint RespawnRegionCheck AllowEmote", "IdleReady", nullptr},
    {1, "IdleTurnSmall", 2, 4, 0.1f, "FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable RespawnRegionCheck AllowEmote", nullptr, nullptr},
    {2, "IdleTurn90", 2, 4, 0.1f, "FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable RespawnRegionCheck AllowEmote", nullptr, nullptr},
    {3, "IdleTurn180", 2, 1, 0.1f, "FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable RespawnRegionCheck AllowEmote", nullptr, nullptr},
    {4, "WalkRunStart", 2, 3, 0.1f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable AllowEmote", "MoveReady", nullptr},
    {5, "WalkRun", 1, 3, 0.1f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable SafePoint RespawnRegionCheck AllowEmote", "MoveReady", nullptr},
    {6, "WalkRunStop", 2, 3, 0.1f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable AllowEmote", "MoveReady", "Run_Stop_L"},
    {7, "RunStart180", 2, 1, 0.1f, "FilteredInput CanAutoBlock CanPush Pushable AllowEmote", "MoveReady", "Run_Start_180"},
    {8, "Run180", 2, 1, 0.1f, "FilteredInput CanAutoBlock CanPush Pushable AllowEmote", "MoveReady", nullptr},
    {9, "SprintStart", 1, 3, 0.05f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush SafePoint AllowEmote", "SprintReady", "SprintStart"},
    {10, "Sprint", 1, 3, 0.0f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush SafePoint AllowEmote", "SprintReady", nullptr},
    {11, "SprintStop", 2, 3, 0.1f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable AllowEmote", "MoveReady", nullptr},
    {12, "Dash", 2, 4, 0.0f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush SafePoint AllowEmote", "DashReady", nullptr},
    {13, "Flee", 2, 3, 0.1f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable RespawnRegionCheck AllowEmote", "MoveReady", nullptr},
    {14, "Alert", 2, 3, 0.1f, "LineAttach FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable RespawnRegionCheck AllowEmote", nullptr, nullptr},
    {15, "WallMountInternal", 0, 3, 0.1f, "WallMount", nullptr, nullptr},
    {16, "WallDismountInternal", 0, 0, 0.1f, "OnWall", nullptr, nullptr},
    {17, "WallMountExternal", 0, 3, 0.1f, "WallMount", nullptr, nullptr},
    {18, "WallDismountExternal", 0, 0, 0.1f, "OnWall", nullptr, nullptr},
    {19, "WallIdle", 0, 0, 0.1f, "OnWall", nullptr, nullptr},
    {20, "WallWalk", 0, 0, 0.1f, "OnWall", nullptr, nullptr},
    {21, "JumpLaunch", 1, 0, 0.1f, "Jumping FilteredInput CanAutoBlock NoEdgeRedirect CanPush CameraFrustumTarget KeepGroundHeight", "JumpReady", nullptr},
    {22, "Jump", 8, 0, 0.1f, "Jumping InAir LineAttach FilteredInput CanAutoBlock NoEdgeRedirect CanPush CameraFrustumTarget TargetByMoveDirection KeepGroundHeight", "JumpReady", nullptr},
    {23, "DoubleJump", 8, 0, 0.1f, "Jumping InAir LineAttach FilteredInput CanAutoBlock NoEdgeRedirect CanPush CameraFrustumTarget TargetByMoveDirection KeepGroundHeight LedgeGrabInSplineJump", "JumpReady", nullptr},
    {24, "JumpRollLand", 5, 0, 0.1f, "CanPush", "JumpRollReady", nullptr},
    {25, "JumpTo2mEdge", 8, 0, 0.1f, "Jumping InAir CanPush CameraFrustumTarget KeepGroundHeight", "JumpEdgeReady", nullptr},
    {26, "JumpTo2mEdgeLand", 1, 0, 0.1f, "CanPush", "JumpEdgeReady", nullptr},
    {27, "JumpToWall", 8, 0, 0.1f, "Jumping InAir CanPush CameraFrustumTarget KeepGroundHeight", "JumpToWallReady", nullptr},
    {28, "JumpToWallLand", 0, 0, 0.1f, "OnWall CanPush TargetAwayFromWall", "JumpWallReady", nullptr},
    {29, "WallStab", 0, 0, 0.0f, "OnWall TargetAwayFromWall", "JumpWallReady", "Wall_Stab"},
    {30, "WallSlide", 12, 0, 0.1f, "OnWall TargetAwayFromWall", "JumpWallReady", "Wall_SlideBlade"},
    {31, "FallFromWallBack", 8, 0, 0.1f, "InAir CanPush KeepGroundHeight", "FallFromWallReady", nullptr},
    {32, "JumpFromWallBack", 8, 0, 0.1f, "InAir CanPush KeepGroundHeight", "JumpBackReady", nullptr},
    {33, "JumpFromWallBack180", 8, 1, 0.1f, "InAir CanPush KeepGroundHeight", "JumpBackReady", nullptr},
    {34, "JumpFromWallToWall", 8, 0, 0.1f, "InAir OnWall CameraFrustumTarget KeepGroundHeight", "JumpFromWallReady", nullptr},
    {35, "JumpFromWallToWallStart", 0, 0, 0.0f, "OnWall WallJumpStart", "JumpWallReady", "JumpBack180_WallStart"},
    {36, "JumpFromWallToEdgeStart", 0, 0, 0.0f, "OnWall WallJumpStart", "JumpWallReady", "JumpBack180_WallStart"},
    {37, "JumpFromWallToSwingStart", 0, 0, 0.0f, "OnWall WallJumpStart", "JumpWallReady", "JumpBack180_WallStart"},
    {38, "JumpFromWallToJumpPointStart", 0, 0, 0.0f, "OnWall WallJumpStart", "JumpWallReady", "JumpBack180_WallStart"},
    {39, "JumpFromWallToRailStart", 0, 0, 0.0f, "OnWall WallJumpStart", "JumpWallReady", "JumpBack180_WallStart"},
    {40, "JumpFromWallFlipUp", 8, 0, 0.1f, "NoEdgeRedirect CanPush", "JumpFromWallReady", nullptr},
    {41, "JumpFromWallFlipUpLand", 1, 0, 0.0f, "NoEdgeRedirect CanPush", "JumpFromWallFlipUpLandReady", "JumpForw_Wall_FlipUp_Land"},
    {42, "SpecialSlideAttack", 0, 0, 0.1f, "NoEdgeRedirect KeepAttackState", nullptr, "Attack_Slide_1B"},
    {43, "JumpInsideHVK", 8, 0, 0.1f, "InAir NoEdgeRedirect KeepGroundHeight KeepAttackState", nullptr, nullptr},
    {44, "JumpToGlyd", 8, 0, 0.1f, "InAir NoEdgeRedirect CameraFrustumTarget Mounting KeepGroundHeight", "JumpToActorReady", nullptr},
    {45, "JumpToGlydLand", 8, 0, 0.1f, "NoEdgeRedirect Mounting", "JumpToActorReady", nullptr},
    {46, "JumpToGlydFront", 8, 0, 0.1f, "InAir NoEdgeRedirect CameraFrustumTarget Mounting KeepGroundHeight", nullptr, nullptr},
    {47, "JumpToGlydFrontLand", 0, 4, 0.1f, "NoEdgeRedirect Mounting", nullptr, nullptr},
    {48, "JumpToGlydTakeOver", 3, 0, 0.1f, "Mounting", "GLYDTakeover", nullptr},
    {49, "JumpToActor", 8, 0, 0.1f, "Jumping InAir NoEdgeRedirect CameraFrustumTarget Mounting KeepGroundHeight", "JumpReady", nullptr},
    {50, "JumpToActorLand", 0, 0, 0.1f, "Falling NoEdgeRedirect Mounting", "JumpReadyNone", nullptr},
    {51, "FallFromActorLand", 8, 0, 0.1f, "InAir NoEdgeRedirect CanPush KeepGroundHeight", "FallFromActorReady", nullptr},
    {52, "JumpToPlayerSide", 8, 0, 0.1f, "Jumping InAir NoEdgeRedirect CameraFrustumTarget KeepGroundHeight", "JumpToActorReady", "JumpForw_Char"},
    {53, "JumpToActorSide", 8, 0, 0.1f, "InAir NoEdgeRedirect CameraFrustumTarget KeepGroundHeight", "JumpReady", nullptr},
    {54, "JumpToActorSideLand", 0, 0, 0.1f, "InAir NoEdgeRedirect", "JumpToActorReady", nullptr},
    {55, "JumpToJumpPoint", 8, 0, 0.1f, "Jumping InAir NoEdgeRedirect CameraFrustumTarget TargetByMoveDirection KeepGroundHeight", "JumpToActorReady", nullptr},
    {56, "JumpToJumpPointLand", 0, 0, 0.1f, "Jumping NoEdgeRedirect CanPush TargetByMoveDirection OnJumpPoint", "JumpToActorReady", "JumpLand_Rail"},
    {57, "JumpPointIdle", 0, 0, 0.1f, "NoEdgeRedirect TargetByMoveDirection OnJumpPoint", "JumpToActorReady", "AttackIdle_Off_Rail"},
    {58, "JumpPointIdleTurn", 0, 4, 0.1f, "NoEdgeRedirect TargetByMoveDirection OnJumpPoint", "JumpToActorReady", nullptr},
    {59, "JumpReaction", 8, 0, 0.1f, "InAir", "JumpEdgeReady", nullptr},
    {60, "Vault", 0, 0, 0.1f, "InAir CanPush CameraFrustumTarget", nullptr, nullptr},
    {61, "VaultUp", 0, 4, 0.1f, "InAir CanPush CameraFrustumTarget", nullptr, nullptr},
    {62, "Fall", 5, 0, 0.1f, "InAir Falling LineAttach NoEdgeRedirect CanPush TargetByMoveDirection RespawnRegionCheck KeepGroundHeight", "FallReady", nullptr},
    {63, "Land", 2, 0, 0.1f, "LineAttach CanPush Pushable", "MoveReady", nullptr},
    {64, "StepUp", 8, 0, 0.1f, "CanPush", nullptr, nullptr},
    {65, "SlopeSlide", 0, 0, 0.1f, "SlopeSliding", nullptr, nullptr},
    {66, "SlopeSlideEnd", 0, 0, 0.1f, "-", nullptr, nullptr},
    {67, "SteepSlopeSlide", 0, 0, 0.1f, "-", nullptr, nullptr},
    {68, "SteepSlopeSlideEnd", 0, 0, 0.1f, "-", nullptr, nullptr},
    {69, "RailSlopeSlide", 0, 0, 0.1f, "-", nullptr, nullptr},
    {70, "SlideBackFromSlope", 0, 0, 0.1f, "-", nullptr, nullptr},
    {71, "Slide", 0, 0, 0.1f, "CameraFrustumTarget", "SlideReady", nullptr},
    {72, "Attack", 2, 3, 0.1f, "JumpLockTarget Attacking CanPush Pushable KeepAttackState", nullptr, nullptr},
    {73, "RailIdle", 0, 4, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", "RailAttack", nullptr},
    {74, "RailIdleTurn90", 0, 4, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, nullptr},
    {75, "RailIdleFacing90", 0, 4, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, nullptr},
    {76, "RailIdleTurnBack90", 0, 4, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, nullptr},
    {77, "RailIdleTurnBack180", 0, 1, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, "AttackIdle_RailOut_180"},
    {78, "RailIdleTurn180", 0, 1, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, "AIdle_Off_rail_180"},
    {79, "RailIdleTurn180Run", 0, 1, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, "Run_Start_Rail_180"},
    {80, "RailWalk", 13, 4, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", "RailAttack", nullptr},
    {81, "RailWalkTurn180", 13, 1, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, "Run_Rail_180"},
    {82, "RailSprint", 13, 4, 0.1f, "FilteredInput CanAutoBlock OnRail AllowEmote", "RailAttack", nullptr},
    {83, "RailLand", 0, 4, 0.0f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, nullptr},
    {84, "RailLandFacing90", 0, 4, 0.0f, "FilteredInput CanAutoBlock OnRail AllowEmote", nullptr, nullptr},
    {85, "RailAttack", 0, 4, 0.1f, "FilteredInput Attacking CanAutoBlock OnRail KeepAttackState AllowEmote", nullptr, nullptr},
    {86, "LedgeGrab", 0, 0, 0.0f, "-", "LedgeGrabReady", nullptr},
    {87, "LedgeHang", 0, 0, 0.1f, "OnWall", "LedgeHang", nullptr},
    {88, "LedgeJump", 0, 0, 0.1f, "-", "LedgeClimb", nullptr},
    {89, "LedgeClimb", 0, 0, 0.1f, "-", "LedgeClimb", nullptr},
    {90, "LedgeDropStart", 0, 0, 0.0f, "InAir", "LedgeClimb", nullptr},
    {91, "LedgeDrop", 8, 0, 0.0f, "InAir", "LedgeClimb", nullptr},
    {92, "LedgeGrabFromAbove", 0, 0, 0.0f, "-", "LedgeGrabReady", nullptr},
    {93, "LedgeGrabFromAboveBackward", 0, 0, 0.0f, "-", "LedgeGrabReady", nullptr},
    {94, "LedgeToWallSlide", 0, 0, 0.1f, "-", "LedgeClimb", nullptr},
    {95, "ShimmyRight", 0, 0, 0.1f, "FilteredInput", "LedgeHang", nullptr},
    {96, "ShimmyRightStart", 0, 0, 0.1f, "-", "LedgeHang", nullptr},
    {97, "ShimmyRightStop", 0, 0, 0.1f, "OnWall", "LedgeHang", nullptr},
    {98, "ShimmyRightTurn", 0, 4, 0.1f, "-", "LedgeHang", nullptr},
    {99, "ShimmyRightTurn180", 0, 0, 0.1f, "-", "LedgeHang", nullptr},
    {100, "ShimmyMoveToInnerCorner", 0, 0, 0.1f, "-", "LedgeHang", nullptr},
    {101, "ShimmyMoveFromInnerCorner", 0, 0, 0.1f, "-", "LedgeHang", nullptr},
    {102, "ShimmyThinLedge", 0, 0, 0.1f, "-", "LedgeHang", nullptr},
    {103, "JumpToSwingProp", 8, 0, 0.1f, "InAir Swinging CameraFrustumTarget KeepGroundHeight", "JumpToSwingReady", nullptr},
    {104, "Swing", 0, 0, 0.1f, "Swinging", "SwingReady", nullptr},
    {105, "SwingDismountToSwing", 8, 0, 0.1f, "InAir Swinging CameraFrustumTarget KeepGroundHeight", "SwingDismountToSwingReady", nullptr},
    {106, "SwingDismount", 8, 0, 0.1f, "InAir Swinging KeepGroundHeight LedgeGrabInSplineJump", "SwingDismountReady", nullptr},
    {107, "SwingMount", 8, 0, 0.1f, "Swinging Mounting KeepGroundHeight", "SwingMountReady", nullptr},
    {108, "SwingMountLand", 1, 0, 0.1f, "Swinging Mounting", "SwingMountLand", nullptr},
    {109, "SwingMountIdle", 0, 0, 0.1f, "Swinging", nullptr, nullptr},
    {110, "SwingMountDropToSwingStart", 0, 0, 0.1f, "Swinging", nullptr, nullptr},
    {111, "SwingMountDropToSwing", 8, 0, 0.1f, "Swinging", nullptr, nullptr},
    {112, "SwingSwitchDirection", 8, 0, 0.1f, "SwingSwitchDirection", nullptr, nullptr},
    {113, "CheatMove", 0, 4, 0.1f, "IgnoreDamage", nullptr, nullptr},
    {114, "Flinch", 2, 0, 0.1f, "NoEdgeRedirect CanPush Pushable RespawnRegionCheck AllowEmote", "FlinchReady", nullptr},
    {115, "StabFlinch", 2, 4, 0.1f, "CanPush Pushable AllowEmote", "FlinchReady", nullptr},
    {116, "Death", 2, 0, 0.1f, "Dead Pushable IgnoreDamage ShieldOff", nullptr, nullptr},
    {117, "Dead", 6, 0, 0.1f, "Dead Pushable IgnoreDamage ShieldOff", nullptr, nullptr},
    {118, "HoverIdle", 10, 5, 0.1f, "JumpLockTarget CanPush Pushable", nullptr, "Idle"},
    {119, "Hover", 11, 5, 0.1f, "JumpLockTarget CanPush Pushable", nullptr, "Idle"},
    {120, "MountedPlayerStart", 0, 0, 0.1f, "-", nullptr, "Idle_00"},
    {121, "MountedPlayerReact", 0, 0, 0.1f, "-", nullptr, "Stepped_Partner"},
    {122, "MountedDriverStart", 2, 0, 0.1f, "-", nullptr, nullptr},
    {123, "MountedDriver", 2, 3, 0.1f, "-", nullptr, nullptr},
    {124, "MineLayer", 2, 3, 0.1f, "-", nullptr, nullptr},
    {125, "MountedPassenger", 2, 3, 0.1f, "-", nullptr, nullptr},
    {126, "MountedGlyd", 11, 5, 0.1f, "-", nullptr, nullptr},
    {127, "MountedHVK", 10, 0, 0.1f, "-", nullptr, "kill"},
    {128, "DriverHVK", 0, 0, 0.1f, "-", nullptr, nullptr},
    {129, "DriverStart", 0, 0, 0.1f, "-", nullptr, "Attack_Land_K7_1A"},
    {130, "Driver", 0, 0, 0.1f, "SafePoint", nullptr, nullptr},
    {131, "Passenger", 0, 0, 0.1f, "SafePoint", nullptr, nullptr},
    {132, "StrafeIdle", 0, 0, 0.1f, "JumpLockTarget CanPush Pushable SafePoint RespawnRegionCheck AllowEmote", "MoveReady", nullptr},
    {133, "StrafeRun", 0, 0, 0.1f, "JumpLockTarget Attacking CanPush Pushable SafePoint RespawnRegionCheck AllowEmote", "MoveReady", nullptr},
    {134, "StrafeHover", 0, 0, 0.1f, "JumpLockTarget Attacking CanPush", nullptr, nullptr},
    {135, "StrafeRoll", 0, 0, 0.1f, "CanPush", nullptr, nullptr},
    {136, "FallBack", 2, 4, 0.1f, "JumpLockTarget Attacking CanPush Pushable SafePoint RespawnRegionCheck AllowEmote", "MoveReady", nullptr},
    {137, "Reload", 6, 0, 0.1f, "Attacking Reloading Pushable", nullptr, nullptr},
    {138, "Emote", 0, 3, 0.1f, "Emoting Pushable", "MoveReady", nullptr},
    {139, "SlicePropHorizontal", 2, 4, 0.1f, "Attacking CanPush Pushable", "SliceHorizontalReady", nullptr},
    {140, "SlicePropVertical", 2, 4, 0.1f, "Attacking CanPush Pushable", "SliceVerticalReady", nullptr},
    {141, "Sliced", 2, 4, 0.1f, "Pushable", "MoveReady", nullptr},
    {142, "CrouchingFire", 2, 0, 0.1f, "FilteredInput JumpLockTarget FiringPrimary CanPush Pushable", nullptr, nullptr},
    {143, "SimpleIdleFire", 2, 0, 0.1f, "FilteredInput JumpLockTarget FiringPrimary CanPush Pushable", nullptr, nullptr},
    {144, "IdleFire", 2, 0, 0.1f, "FilteredInput JumpLockTarget FiringPrimary CanPush Pushable", nullptr, nullptr},
    {145, "FireSecondary", 1, 4, 0.1f, "FilteredInput JumpLockTarget FiringSecondary CanPush Pushable", nullptr, nullptr},
    {146, "Shield", 0, 0, 0.1f, "FilteredInput JumpLockTarget CanPush IgnoreDamage", nullptr, nullptr},
    {147, "RQWalk", 1, 3, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable RespawnRegionCheck ShieldOff", "MoveReady", nullptr},
    {148, "RQRun", 2, 3, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable RespawnRegionCheck ShieldOff", "MoveReady", nullptr},
    {149, "RQTumbleRush", 9, 0, 0.1f, "CanPush ShieldOff", nullptr, nullptr},
    {150, "Interact", 2, 0, 0.1f, "Interacting", "MoveReady", nullptr},
    {151, "JumpInto", 0, 0, 0.1f, "Jumping", nullptr, nullptr},
    {152, "BasicJump", 8, 4, 0.1f, "Jumping InAir FilteredInput Pushable CameraFrustumTarget KeepGroundHeight", "JumpReady", nullptr},
    {153, "Thrown", 14, 4, 0.1f, "-", nullptr, nullptr},
    {154, "Charge", 2, 0, 0.1f, "CanPush", nullptr, nullptr},
    {155, "Stunned", 2, 0, 0.1f, "JumpLockTarget CanPush Pushable RespawnRegionCheck ShieldOff", nullptr, nullptr},
    {156, "JumpKill", 0, 0, 0.1f, "-", nullptr, nullptr},
    {157, "ForceControlled", 2, 0, 0.1f, "JumpLockTarget Pushable RespawnRegionCheck", nullptr, nullptr},
    {158, "ForceUsing", 2, 4, 0.1f, "Pushable", nullptr, nullptr},
    {159, "ForcePush", 2, 4, 0.1f, "Pushable", nullptr, nullptr},
    {160, "ForcePushed", 15, 0, 0.1f, "CanPush Pushable RespawnRegionCheck", nullptr, nullptr},
    {161, "MountBoost", 0, 0, 0.1f, "-", nullptr, nullptr},
    {162, "Disabled", 2, 0, 0.1f, "JumpLockTarget", "DisabledReady", nullptr},
    {163, "SideStep", 4, 4, 0.1f, "FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable AllowEmote", nullptr, nullptr},
    {164, "MorrakLightning", 0, 4, 0.1f, "Pushable", nullptr, nullptr},
    {165, "Cutscene", 0, 0, 0.0f, "IgnoreDamage AllowEmote", nullptr, nullptr},
    {166, "QKHover", 1, 3, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable RespawnRegionCheck ShieldOff", "MoveReady", nullptr},
    {167, "QKHoverLand", 0, 3, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable ShieldOff", "MoveReady", nullptr},
    {168, "QKHoverTakeOff", 1, 3, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable ShieldOff", "MoveReady", nullptr},
    {169, "QKChargeAttack", 0, 0, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable ShieldOff KeepAttackState", nullptr, nullptr},
    {170, "QKSpinAttack", 0, 0, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable ShieldOff KeepAttackState", nullptr, nullptr},
    {171, "QKChargeAttackEnd", 0, 0, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable ShieldOff KeepAttackState", nullptr, nullptr},
    {172, "SabotageSwarmTarget", 1, 4, 0.1f, "FilteredInput JumpLockTarget CanPush Pushable ShieldOff KeepAttackState", "SwarmReady", nullptr},
    {173, "EarthQuakeMachine", 0, 0, 0.1f, "-", "EarthQuake", nullptr},
    {174, "SlamRQ", 0, 0, 0.1f, "-", nullptr, nullptr},
    {175, "HVKDeath", 10, 0, 0.1f, "Dead Pushable IgnoreDamage ShieldOff", nullptr, nullptr},
    {176, "GLYDKickDismount", 3, 0, 0.1f, "-", nullptr, nullptr},
    {177, "QKMount", 2, 3, 0.1f, "-", nullptr, nullptr},
    {178, "Dance", 3, 0, 0.1f, "RespawnRegionCheck", nullptr, nullptr},
    {179, "ThrowBlade", 2, 4, 0.1f, "KeepAttackState", nullptr, nullptr},
    {180, "Override", 0, 0, 0.1f, "CanPush AllowEmote", nullptr, nullptr},
    {181, "ForceJumpKill", 3, 0, 0.1f, "InAir", nullptr, nullptr},
    {182, "JumpLock", 0, 0, 0.1f, "InAir", nullptr, nullptr},
    {183, "JumpLockIdle", 0, 0, 0.1f, "FilteredInput JumpLockTarget CanAutoBlock CanPush Pushable JumpLockLook", "JumpLockIdleReady", nullptr},
    {184, "JumpLockJumpToTarget", 0, 0, 0.1f, "InAir", nullptr, nullptr},
    {185, "Trispindle", 3, 0, 0.1f, "InAir", nullptr, nullptr},
    {186, "WhirlWind", 2, 3, 0.1f, "CanPush Pushable", nullptr, nullptr},
    {187, "HomingBomb", 2, 4, 0.1f, "CanPush IgnoreDamage", nullptr, nullptr},
    {188, "ForceBlast", 0, 0, 0.1f, "CanPush IgnoreDamage", nullptr, nullptr},
    {189, "ForceThrow", 0, 4, 0.1f, "CanPush IgnoreDamage", nullptr, nullptr},
    {190, "LightningBall", 2, 4, 0.1f, "CanPush Pushable IgnoreDamage", nullptr, nullptr},
    {191, "Stomp", 0, 0, 0.1f, "-", nullptr, nullptr},
    {192, "SpecialCombo", 0, 0, 0.1f, "-", nullptr, nullptr},
    {193, "JumpToTrispindle", 0, 0, 0.1f, "InAir", nullptr, nullptr},
};

// The handlers each row must bind, by name.
typedef void (Actor::*H)();
// Expected handlers of one state as pointers to members of Actor. Called through such a pointer, a
// virtual handler still dispatches to the override, which is how StateActor's Attack handlers run
// from the shared table.
struct Bound {
    H enter, exit, update;
};
// Builds the three handler names from the state's name: BOUND(Attack) gives State_Attack_Enter,
// State_Attack_Exit and State_Attack_Update. The trailing comma lets the entries follow one
// another as array initialisers.
#define BOUND(N) {&Actor::State_##N##_Enter, &Actor::State_##N##_Exit, &Actor::State_##N##_Update},
// The list macro takes two entry macros, and both are BOUND here, so its entries expand to the
// same form whichever of the two they use. The entries come out in list order and are compared by
// index, so the list must keep the order of the state numbers.
const Bound kBound[] = {ACTOR_STATE_LIST(BOUND, BOUND)};
#undef BOUND

// Compares by content, with null as a value of its own: two nulls match, while a null and a
// string, even an empty one, do not. The null checks must come first because building a
// std::string from a null pointer is undefined.
bool Same(const char* a, const char* b) { return (!a && !b) || (a && b && std::string(a) == b); }

}  // namespace

// Walks the golden rows and the real table side by side, so adding, removing or moving a state
// means editing kGolden in the same position. The scoped trace names the state in each failure
// message.
TEST(ActorStateTable, EveryRowMatchesTheDesign) {
    // Fails at compile time when a state is added without a golden row, which also keeps the loop
    // below within kGolden. With the last index at 193 the count is 194.
    static_assert(sizeof(kGolden) / sizeof(kGolden[0]) == ACTORSTATE_MaxStates);
    for (int i = 0; i < ACTORSTATE_MaxStates; i++) {
        const GoldenRow& g = kGolden[i];
        const Actor::StateMachine::State& row = Actor::actorStates[i];
        SCOPED_TRACE(g.name);
        // Fatal, unlike the checks after it: once a row is out of place, each later comparison
        // would set one state against another and bury the real cause.
        ASSERT_EQ(g.id, i);
        unsigned long long flags = 0;
        std::istringstream words(g.flags);
        // Ors together the bits of the words. A misspelt word makes at() throw, which fails the
        // test instead of silently dropping the flag. "-" is skipped, so such a row must have no
        // flags at all.
        for (std::string w; words >> w;)
            if (w != "-") flags |= kFlagNames.at(w);
        EXPECT_EQ(row.stateData.iFlags, flags);
        EXPECT_EQ(row.stateData.iMoveType, g.move);
        EXPECT_EQ(row.stateData.iRotateType, g.rot);
        EXPECT_FLOAT_EQ(row.stateData.fAnimTweenRate, g.tween);
        EXPECT_TRUE(Same(row.stateData.pAFSMName, g.afsm));
        EXPECT_TRUE(Same(row.stateData.pAnimName, g.anim));
        // Compares the handler pointers with those derived from the state's name, so a row that
        // runs another state's handler is caught even when its data is right.
        EXPECT_TRUE(row.pEnterFunc == kBound[i].enter && row.pExitFunc == kBound[i].exit &&
                    row.pUpdateFunc == kBound[i].update);
        // No row has a state change handler; giving one to a state means changing this check too.
        EXPECT_EQ(row.pStateChangeFunc, nullptr);
    }
    // Checks one row against a finished number, without going through kFlagNames. Idle's words add
    // up as 0x80 + 0x200 + 0x2000 + 0x20000 + 0x40000 = 0x62280, then 0x80000000, 0x100000000 and
    // 0x100000000000 on top, giving 0x100180062280.
    EXPECT_EQ(Actor::actorStates[ACTORSTATE_Idle].stateData.iFlags, 0x0000100180062280ull);
    EXPECT_STREQ(Actor::actorStates[ACTORSTATE_WalkRunStop].stateData.pAnimName, "Run_Stop_L");
    EXPECT_EQ(ACTORSTATE_JumpToTrispindle, 193);
}

// Follows a single machine through first entry, repeated request, forced restart, change of state,
// nested request and no state. The steps build on each other: the call log and the time in state
// carry over from one to the next, so they cannot be reordered freely.
TEST(ActorStateMachine, TransitionsRunExitAndEnterInOrder) {
    StateActor a;
    gUpdateTimeDelta = 0.25f;
    a.sm.SetState(ACTORSTATE_Attack, false);
    EXPECT_EQ(a.calls, (std::vector<std::string>{"enter Attack"})) << "the virtual handler of the class runs";
    // Runs the update handler, which adds the second log entry, and adds one frame of 0.25 to the
    // time in state.
    a.sm.Update();
    // Without the force flag a request for the current state is dropped whole: the log stays at
    // two entries and the time stays at 0.25, so asking for the same state every frame does not
    // restart it.
    a.sm.SetState(ACTORSTATE_Attack, false);
    EXPECT_EQ(a.calls.size(), 2u) << "a request for the current state runs nothing";
    EXPECT_FLOAT_EQ(a.sm.fTimeInState, 0.25f);
    // With the force flag the same request is a full transition: exit, then enter, and the time in
    // state starts again at zero. These are log entries 2 and 3.
    a.sm.SetState(ACTORSTATE_Attack, true);
    EXPECT_EQ(a.calls[2], "exit Attack next 72");
    EXPECT_EQ(a.calls[3], "enter Attack");
    EXPECT_FLOAT_EQ(a.sm.fTimeInState, 0.0f);

    // Leaves Attack for good. Once the transition is over iNextState is back at -1, so it names a
    // state only while a change is under way, and the previous state's flags can still be tested:
    // Attack's row has Attacking and Idle's does not.
    a.sm.SetState(ACTORSTATE_Idle, false);
    EXPECT_EQ(a.sm.iLastState, ACTORSTATE_Attack);
    EXPECT_EQ(a.sm.iNextState, -1);
    EXPECT_TRUE(a.TestPrevStateFlags(ASF_Attacking));

    // An enter handler that requests another state leaves its state again.
    a.enterRequest = ACTORSTATE_Fall;
    // The enter handler asks for Fall before this call has returned. The nested change must win,
    // so the machine ends in Fall, and the last state is Attack, not Idle, because Attack was
    // really entered on the way.
    a.sm.SetState(ACTORSTATE_Attack, false);
    EXPECT_EQ(a.sm.iState, ACTORSTATE_Fall);
    EXPECT_EQ(a.sm.iLastState, ACTORSTATE_Attack);

    // -1 stands for no state. Going there also zeroes the time, which is why one further update
    // gives exactly 0.25, and Update must cope with having no row to look up.
    a.sm.SetState(-1, false);
    EXPECT_EQ(a.sm.iState, -1);
    a.sm.Update();
    EXPECT_FLOAT_EQ(a.sm.fTimeInState, 0.25f) << "the time runs on without a state";
    a.sm.Reset();
    EXPECT_EQ(a.sm.pStates, nullptr);
    // The frame time is a global shared by the tests in this program, so it is put back to zero.
    // The checks above are all EXPECT for this to work: a failing ASSERT would return early and
    // leave 0.25 behind for later tests.
    gUpdateTimeDelta = 0.0f;
}

// Checks how Actor::SetState turns a general request into the state that suits the actor. The same
// request can end differently: Idle becomes HoverIdle, WallIdle or StrafeIdle, depending on the
// abilities and on the state the actor is in.
TEST(ActorStateRequests, RequestsMapByKindAndAbility) {
    // One mapping: an actor with these abilities, already in state from, is asked for request
    // while its brain reports magnitude, and must end in expect. The pair at 0.4 and 0.41 pins the
    // edge between walking and running, with 0.4 itself still a walk.
    struct Case {
        const char* what;
        unsigned int abilities;
        int from, request;
        float magnitude;
        int expect;
    } const cases[] = {
        {"a hover vehicle idles hovering", AA_Vehicle, ACTORSTATE_Fall, ACTORSTATE_Idle, 0, ACTORSTATE_HoverIdle},
        {"on a wall idle is wall idle", AA_Vehicle, ACTORSTATE_WallWalk, ACTORSTATE_Idle, 0, ACTORSTATE_WallIdle},
        {"bastion walks at 0.4", AA_Biped | AA_BastionMekkan, ACTORSTATE_Idle, ACTORSTATE_WalkRun, 0.4f,
         ACTORSTATE_RQWalk},
        {"bastion runs at 0.41", AA_Biped | AA_BastionMekkan, ACTORSTATE_Idle, ACTORSTATE_WalkRun, 0.41f,
         ACTORSTATE_RQRun},
        {"no smooth transitions: a start is a walk-run", AA_Biped, ACTORSTATE_Idle, ACTORSTATE_WalkRunStart, 0.5f,
         ACTORSTATE_WalkRun},
        {"sabotage robot takes off", AA_SabotageMekkan, ACTORSTATE_Idle, ACTORSTATE_WalkRun, 1, ACTORSTATE_QKHoverTakeOff},
        {"sabotage robot hovering stays", AA_SabotageMekkan, ACTORSTATE_QKHover, ACTORSTATE_WalkRun, 1,
         ACTORSTATE_QKHover},
        {"slide attackers die the vehicle way", AA_SlideAttack, ACTORSTATE_Idle, ACTORSTATE_Death, 0,
         ACTORSTATE_HVKDeath},
        {"a strafer asked for idle strafes", AA_Strafe, ACTORSTATE_Fall, ACTORSTATE_Idle, 0, ACTORSTATE_StrafeIdle},
    };
    // Each case gets a fresh actor, so neither the state nor the counters of one case can reach
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateActor a;
        a.tmpl.defaultAbilities = c.abilities;
        a.brain.magnitude = c.magnitude;
        // Enters the starting state through the machine and not through the actor, so that it is
        // not itself mapped to something else before the request under test is made.
        a.sm.SetState(c.from, false);
        // This value and the flinch count below are set to something other than what the request
        // should leave, so that the checks can tell a real write from a field that was never
        // touched.
        a.fBlendWeight = 0.3f;
        a.m_numFlinches = 2;
        a.SetState(c.request);
        EXPECT_EQ(a.sm.iState, c.expect);
        // Only a request for WalkRunStart is checked for the blend weight. It goes from 0.3 to 1
        // even though the actor has no smooth transitions and lands in WalkRun.
        if (c.request == ACTORSTATE_WalkRunStart) { EXPECT_FLOAT_EQ(a.fBlendWeight, 1.0f); }
        // A robot that already hovers refuses the walk request: the state stays QKHover and no
        // request is left pending. The accepted requests are the ones that must clear the flinch
        // count, from 2 to 0.
        if (c.expect == ACTORSTATE_QKHover) { EXPECT_EQ(a.requestedState, -1) << "refused"; }
        if (c.expect != ACTORSTATE_QKHover) { EXPECT_EQ(a.m_numFlinches, 0); }
    }
    // A shield request that is already pending beats the state asked for next: WalkRun is
    // requested, but the actor ends in Shield.
    StateActor shield;
    shield.sm.SetState(ACTORSTATE_Fall, false);
    shield.RequestedState(ACTORSTATE_Shield);
    shield.SetState(ACTORSTATE_WalkRun);
    EXPECT_EQ(shield.sm.iState, ACTORSTATE_Shield);
}

// A swing request starts the swing animation at once; one that switches
// direction turns the actor round and shows the swing advanced by the frame.
TEST(ActorStateRequests, ASwingThatSwitchesDirectionAdvancesTheAnimator) {
    // The same request is made with and without the switch, so the second pass shows that the turn
    // and the extra frame come from that argument alone.
    for (bool switchDirection : {false, true}) {
        SCOPED_TRACE(switchDirection ? "switching direction" : "same direction");
        StateTestActor a(AA_Biped, {{"Swing", 30, {}, 1}});
        // The descriptor's swing slot is empty until it is pointed at the animation that the test
        // actor owns; Playing() is then compared with this very pointer.
        a.desc.anims.pSwing = a.anims.Find("Swing");
        a.fYaw = 0.5f;
        a.SetState(ACTORSTATE_Swing, false, switchDirection);
        EXPECT_EQ(a.sm.iState, ACTORSTATE_Swing);
        EXPECT_EQ(a.Playing(), a.desc.anims.pSwing);
        const float relPos = a.anims.Script()->currAnim.relPos;
        if (switchDirection) {
            // The absolute value accepts a half turn either way: from 0.5 the yaw may become about
            // 3.64 or about -2.64, and both face backwards.
            EXPECT_NEAR(std::fabs(a.fYaw - 0.5f), 3.14159265f, 1e-5f) << "turned round";
            EXPECT_GT(relPos, 0.0f) << "the animator ran one frame";
        } else {
            EXPECT_FLOAT_EQ(a.fYaw, 0.5f);
            // Without a switch the animation has been started but not advanced, so its position is
            // exactly zero and needs no tolerance.
            EXPECT_EQ(relPos, 0.0f);
        }
    }
}

// Several answers about a rider come from its mount unless the caller asks for the rider alone.
// The second part checks an actor that is already dead.
TEST(Actor, AbilitiesDeathAndKillFollowTheMount) {
    StateActor rider, mount;
    rider.tmpl.defaultAbilities = AA_Biped;
    mount.tmpl.defaultAbilities = AA_Vehicle;
    mount.uniqueID = 0;
    rider.m_mount.hActor = &mount;
    // Fatal because what follows reaches the mount through this handle. The mount is given its ID
    // before the handle is assigned.
    ASSERT_TRUE(rider.m_mount.hActor.IsValid());
    {
        // The rider's own template has only AA_Biped, so this ability can come only from the
        // mount. Passing true leaves the mount out, and the answer turns to false.
        EXPECT_TRUE(rider.HasAbility(AA_Vehicle));
        EXPECT_FALSE(rider.HasAbility(AA_Vehicle, true));
        // The rider has to be in the Driver state for the kill to pass to the mount. Its own
        // health therefore stays at 5 while the mount goes to Dead.
        rider.sm.SetState(ACTORSTATE_Driver, false);
        rider.m_health = 5.0f;
        rider.KillMe(false, true, false);
        EXPECT_FLOAT_EQ(rider.m_health, 5.0f) << "the driver's mount dies instead";
        EXPECT_EQ(mount.sm.iState, ACTORSTATE_Dead) << "killed to vanish: through the death into the dead state";
        // The rider counts as dead because its mount is; with true only its own state is looked
        // at, and that is still Driver.
        EXPECT_TRUE(rider.IsDead());
        EXPECT_FALSE(rider.IsDead(true));
    }
    StateActor dead;
    dead.sm.SetState(ACTORSTATE_Dead, false);
    dead.KillMe(true, false, false);
    EXPECT_EQ(dead.sm.iState, ACTORSTATE_Dead);
    // Compares the whole flag word, so a further bit set on the way through KillMe or the Dead
    // state fails here as well.
    EXPECT_EQ(dead.iActorFlags, 0x400ull);
    EXPECT_EQ(dead.lastDamageType, 3u);
    // The pitch is stored as given. 7 is more than a full turn of about 6.28 radians, so a setter
    // that wrapped its angle would leave about 0.72.
    dead.SetPitch(7.0f);
    EXPECT_FLOAT_EQ(dead.fPitch, 7.0f);
}

namespace {
// Ini text with one usable spline and two that the loader must refuse. Each entry gives a name, a
// time (null to leave it out), the animations and the points. NormalJump ends at y 150 and z -400,
// and the numbers in the fit below are derived from that last point.
const std::string kSplines = TestJumpSplinesText({
    {"NormalJump", "0.5", {"Jump_Up"}, {"0 0 0", "0 200 -200", "0 150 -400"}},
    {"Flat", nullptr, {}, {"0 0 0", "0 100 0"}},
    {"One", nullptr, {}, {"0 0 -10"}},
});
}  // namespace

// Runs from loading through resolving to fitting, with the single loaded spline used all the way.
// The manager must outlive the descriptor and the jump, which both work with the spline it holds.
TEST(JumpSplines, LoadRefuseAndFitToATarget) {
    TestIni ini(kSplines);
    JumpSplineManager manager;  // no disc here: starts empty
    JumpSplineManager* m = &manager;
    m->LoadFromIni(&ini.ini);
    // The name is found although the ini spells it NormalJump, so the lookup ignores case.
    JumpSpline* jump = m->GetSpline("normaljump");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->iPointCount, 3u);
    EXPECT_FLOAT_EQ(jump->fTime, 0.5f);
    // A fit scales the spline by the target's distance over that of the last point, and a last
    // point at z 0 would leave nothing to divide by.
    EXPECT_EQ(m->GetSpline("Flat"), nullptr) << "last point at z 0";
    EXPECT_EQ(m->GetSpline("One"), nullptr) << "one point";

    ActorDescriptor d;
    // The descriptor is not handed the manager, yet it comes back with the same spline object, so
    // a manager must exist and be loaded before this call. When the low gravity variant is
    // missing, the second slot falls back to the normal spline and is not left null.
    d.ResolveJumpSplines(true, false, false);
    EXPECT_EQ(d.pJumpSplines->pJump[0], jump);
    EXPECT_EQ(d.pJumpSplines->pJump[1], jump) << "no _LowGravity variant";
    // The ini holds no force spline, so the pointer stays null and the length is zero.
    d.ResolveForceSpline();
    EXPECT_EQ(d.m_ForceSystem_pLocalSpline, nullptr);
    EXPECT_FLOAT_EQ(d.m_ForceSystem_fSplineLength, 0.0f);
    // Gives up what the descriptor holds, not the manager's splines: jump is still used in the
    // rest of the test.
    d.FreeSplines();

    StateActor a;
    ActorSplineJump j;
    QVVector3 target(0, 50, -200);
    // Fits the spline to a point at y 50 and z -200. The depth is scaled by 200 / 400 = 0.5. The
    // height is not scaled but corrected by an offset, 50 - 150 = -100. The index 5 is deliberate,
    // since the spline has a single animation and FindAnim must return null for it.
    j.Init(&a, 5, jump, &target, ASJ_ToPoint, 1.0f, nullptr);
    EXPECT_FLOAT_EQ(j.vScale.z, 0.5f);
    EXPECT_FLOAT_EQ(j.fTargetYOffset, -100.0f);
    EXPECT_EQ(j.FindAnim(&a), nullptr) << "index past the list";
    j.fSplineTime = 0.5f;  // |z| 200 of 400: lowered by 50
    const QVVector3 plain = jump->pSpline->GetMeasure(0.5f, &PZSpline_PositionMixer);
    // The height offset is applied in proportion to the distance covered, not all at once, so the
    // jump starts level and meets the target height only at the end. Half way along that is 100 *
    // 200 / 400 = 50 below the plain curve.
    EXPECT_NEAR(j.GetSplinePos().y, plain.y - 100.0f * std::fabs(plain.z) / 400.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(plain.z), 200.0f, 1e-3f);
    EXPECT_TRUE(VecNear(j.vTargetPos, target, 0.0f));
    // Starts the jump again from the beginning. The spline lasts 0.5, so each frame of 0.25 adds
    // 0.25 / 0.5 = 0.5 to the spline time, and two updates bring it to exactly 1, the end.
    j.fSplineTime = 0.0f;
    gUpdateTimeDelta = 0.25f;
    j.Update(&a);
    j.Update(&a);
    EXPECT_FLOAT_EQ(j.fSplineTime, 1.0f);
    gUpdateTimeDelta = 0.0f;

    QVVector3 dir(0, 0, -1);
    // Uses the same object for a second jump, so Init has to replace the 0.5 left by the first.
    // Here the vector is passed without ASJ_ToPoint, and the scale of 0.005 is taken as zero, not
    // as a very short jump.
    j.Init(&a, 0, jump, &dir, 0, 0.005f, nullptr);
    EXPECT_FLOAT_EQ(j.vScale.z, 0.0f) << "a tiny scale jumps on the spot";

}
