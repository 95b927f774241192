#pragma once
// The riding neighbours' test seam: game tests link this recording stand-in
// (TestRiding.cpp) in place of their placeholders. Each call is logged with
// the actor it was made on (a mountable ability's: its actor), the other
// party, a reference point or type and a time.
#include <string>
#include <vector>

#include "game/Entities/Actors/Abilities/ActorAbilities.h"

struct RidingCall {
    std::string what;   // "RemoveRiders", "AddRider", "MoveAttachedRiders", "MountSetup_Run",
                        // "MountSetup_RunJumpLock", "StartRidingMount", "SetMountData", "PlayerJumpSideReactAnim"
    const void* on;     // the mount, the rider or the actor called
    const void* with;   // the rider added, the mount run or ridden, the set-up stored
    int index;          // the reference point
    float value;        // the tween or the reaction's seconds
    bool operator==(const RidingCall&) const = default;
};
std::vector<RidingCall>& TestRidingLog();
// The calls of one kind, in order.
std::vector<RidingCall> TestRidingCalls(const std::string& what);
// What every mountable ability answers GetDriverData (null: no driver).
ActorRiderData*& TestRidingDriver();
// The mount table: FindMountEntry answers the entry of a name added here (a
// set-up of that name without functions, one per name), null for others; the
// test clears it.
MountSetup* TestMountEntry(const char* name);
void TestMountTableClear();
