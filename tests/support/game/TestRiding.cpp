// The riding neighbours' test seam (TestRiding.h).
// Stands in for: src/game/Entities/Actors/ActorRiding.cpp
#include "support/game/TestRiding.h"

#include <map>
#include <strings.h>

#include "game/Entities/Actors/Actor.h"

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
ActorRiderData*& TestRidingDriver() {
    static ActorRiderData* driver = nullptr;
    return driver;
}
namespace {
// The set-ups are opaque to the actor: a distinct address per name stands for each.
std::map<std::string, char>& Entries() {
    static std::map<std::string, char> entries;
    return entries;
}
}  // namespace
MountSetup* TestMountEntry(const char* name) { return reinterpret_cast<MountSetup*>(&Entries()[name ? name : ""]); }
void TestMountTableClear() { Entries().clear(); }

namespace {
void Log(const char* what, const void* on, const void* with, int index = 0, float value = 0.0f) {
    TestRidingLog().push_back({what, on, with, index, value});
}
}  // namespace

MountableAbility::MountableAbility(Actor* actor) { m_pActor = actor; }
PassengerData* MountableAbility::GetPassengerData() { return nullptr; }
ActorRiderData* MountableAbility::GetDriverData() { return TestRidingDriver(); }
void MountableAbility::AddRider(Actor* rider, ActorRiderMountType, int refPoint, bool, float tweenTime) {
    Log("AddRider", m_pActor, rider, refPoint, tweenTime);
}
void MountableAbility::MoveAttachedRiders() { Log("MoveAttachedRiders", m_pActor, nullptr); }
void MountableAbility_RemoveAllRiders(MountableAbility* a) { Log("RemoveRiders", a ? a->m_pActor : nullptr, nullptr); }
void MountableAbility_RemoveRiders(Actor* mount) { Log("RemoveRiders", mount, nullptr); }

void Actor::CreateMountTable() {}
void Actor::DestroyMountTable() {}
MountSetup* Actor::FindMountEntry(const char* name) {
    // Names match without regard to case.
    for (auto& [key, entry] : Entries())
        if (name && strcasecmp(key.c_str(), name) == 0) return reinterpret_cast<MountSetup*>(&entry);
    return nullptr;
}
void MountSetup_Run(MountSetup* setup, Actor* rider, GameEntity* mount, QVVector3*, int refPoint, unsigned int) {
    Log("MountSetup_Run", rider, mount, refPoint);
    (void)setup;
}

void MountSetup_RunJumpLock(MountSetup*, Actor* rider, Actor* mount, QVVector3*) {
    Log("MountSetup_RunJumpLock", rider, mount);
}
const char* MountSetup_GetName(MountSetup* setup) {
    for (auto& [key, entry] : Entries())
        if (reinterpret_cast<MountSetup*>(&entry) == setup) return key.c_str();
    return nullptr;
}

void Actor::StartRidingMount(Actor* mount, int refPoint) { Log("StartRidingMount", this, mount, refPoint); }
void Actor::SetMountData(MountSetup* s) {
    m_mount.pSetup = s;
    Log("SetMountData", this, s);
}
void Actor::PlayerJumpSideReactAnim(float seconds) { Log("PlayerJumpSideReactAnim", this, nullptr, 0, seconds); }
