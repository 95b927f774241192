// The riding neighbours' test seam (TestRiding.h).
// Stands in for: src/game/Entities/Actors/Abilities/MountableAbility.cpp, src/game/Entities/Actors/Mounts/MountSetupTable.cpp,
// src/game/Entities/Actors/Mounts/ActorRiding.cpp
#include "support/game/TestRiding.h"

#include <map>
#include <strings.h>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"

// The log is shared by all actors and nothing here empties it, so a test clears it through the
// reference.
std::vector<RidingCall>& TestRidingLog() {
    static std::vector<RidingCall> log;
    return log;
}
std::vector<RidingCall> TestRidingCalls(const std::string& what) {
    std::vector<RidingCall> out;
    for (const RidingCall& c : TestRidingLog())
        if (c.what == what) out.push_back(c);
    return out;
}
// Returns a reference to the pointer itself, so a test sets the driver by assigning to the call.
ActorRiderData*& TestRidingDriver() {
    static ActorRiderData* driver = nullptr;
    return driver;
}
namespace {
// One set-up without functions per name, named by its key.
std::map<std::string, MountSetup>& Entries() {
    // Map nodes don't move when others are added, so entry pointers and the key text behind pName
    // stay valid until the table is cleared.
    static std::map<std::string, MountSetup> entries;
    return entries;
}
}  // namespace
// An existing entry is kept and returned again. Keys are case-sensitive here, so "Horse" and
// "horse" make two entries, and FindMountEntry then answers the one that sorts first, "Horse".
MountSetup* TestMountEntry(const char* name) {
    auto it = Entries().try_emplace(name ? name : "").first;
    it->second.pName = it->first.c_str();
    return &it->second;
}
// Every entry pointer handed out before this dangles afterwards.
void TestMountTableClear() { Entries().clear(); }

namespace {
void Log(const char* what, const void* on, const void* with, int index = 0, float value = 0.0f) {
    TestRidingLog().push_back({what, on, with, index, value});
}
}  // namespace

MountableAbility::MountableAbility(Actor* actor) : m_pOwner(actor) {}
MountableAbility::~MountableAbility() {}
ActorRiderData* MountableAbility::GetPassengerData() { return nullptr; }
ActorRiderData* MountableAbility::GetDriverData() { return TestRidingDriver(); }
// Follows the test's driver alone; AddRider and RemoveRiders are logged but change neither this
// count nor GetDriverData.
int MountableAbility::RiderCount() const { return TestRidingDriver() ? 1 : 0; }
void MountableAbility::AddRider(Actor* rider, ActorRiderMountType, int refPoint, float tweenTime, bool) {
    Log("AddRider", m_pOwner, rider, refPoint, tweenTime);
}
void MountableAbility::RemoveRiders() { Log("RemoveRiders", m_pOwner, nullptr); }
void MountableAbility::MoveAttachedRiders(QVModel*) { Log("MoveAttachedRiders", m_pOwner, nullptr); }
// Logged under the same name as the other two removals, and on the owning actor, so a test sees
// the same record whichever one was called.
void MountableAbility_RemoveAllRiders(MountableAbility* a) { Log("RemoveRiders", a ? a->m_pOwner : nullptr, nullptr); }
void MountableAbility_RemoveRiders(Actor* mount) { Log("RemoveRiders", mount, nullptr); }

void Actor::CreateMountTable() {}
void Actor::DestroyMountTable() {}
MountSetup* Actor::FindMountEntry(const char* name) {
    // Names match without regard to case.
    for (auto& [key, entry] : Entries())
        if (name && strcasecmp(key.c_str(), name) == 0) return &entry;
    return nullptr;
}
void MountSetup_Run(MountSetup* setup, Actor* rider, GameEntity* mount, QVVector3*, int refPoint, unsigned int) {
    // The set-up isn't part of the record; only the rider, the mount and the reference point are.
    Log("MountSetup_Run", rider, mount, refPoint);
    (void)setup;
}

void MountSetup_RunJumpLock(MountSetup*, Actor* rider, Actor* mount, QVVector3*) {
    Log("MountSetup_RunJumpLock", rider, mount);
}

void Actor::StartRidingMount(Actor* mount, int refPoint) { Log("StartRidingMount", this, mount, refPoint); }
void Actor::SetMountData(MountSetup* s) {
    // Unlike the other calls, this one also changes the actor, so code that reads the mount set-up
    // back finds the new one.
    m_mount.pSetup = s;
    Log("SetMountData", this, s);
}
void Actor::PlayerJumpSideReactAnim(float seconds) { Log("PlayerJumpSideReactAnim", this, nullptr, 0, seconds); }
