// The table of mount set-ups: its rows, the hash table that finds them by
// name, and the actor's current set-up.
#include "game/Entities/Actors/Mounts/MountSetupTable.h"

#include "game/Entities/Actors/Core/Actor.h"

// Rows later in the table go in front of their bucket, so of two rows of one
// name the later one is found.
MountSetup mountSetupTable[] = {
    {"DriverSetup", &Actor::DriverSetup, &Actor::DriverSetup_JumpLock, nullptr, nullptr, nullptr},
    {"JWMekkanSetup", &Actor::DriverSetup, &Actor::DriverSetup_JumpLock, &Actor::JWMekkanTransition, &Actor::JWEnter,
     &Actor::JWExit},
    {"ZTSetup", &Actor::DriverSetup, &Actor::DriverSetup_JumpLock, &Actor::TumbleRushTransition,
     &Actor::TumbleRushEnter, nullptr},
    {"RWLKSetup", &Actor::DriverSetup, &Actor::DriverSetup_JumpLock, nullptr, &Actor::RWLKEnter, &Actor::RWLKExit},
    {"StepupSetup", &Actor::DriverSetup, &Actor::DriverSetup_JumpLock, nullptr, nullptr, nullptr},
    {"GLYDSetup", &Actor::GLYDSetup, nullptr, &Actor::GlydTransition, &Actor::GLYDEnter, &Actor::GLYDExit},
    {"HVKSlideSetup", &Actor::HVKSetup, nullptr, nullptr, nullptr, nullptr},
    {"GLYDTakeoverSetup", &Actor::GLYDTakeoverSetup, nullptr, nullptr, nullptr, nullptr},
    {"ThrowActor", &Actor::Throw, nullptr, nullptr, nullptr, nullptr},
    {"HarrierSetup", &Actor::DriverSetup, &Actor::DriverSetup_JumpLock, &Actor::HarrierTransition,
     &Actor::HarrierEnter, &Actor::HarrierExit},
    {"ThrowActor", &Actor::Throw, nullptr, nullptr, nullptr, nullptr},
    {},
};

// Null until CreateMountTable runs and again after DestroyMountTable, which is how both recognise
// a repeated call.
HashTable* mountTable = nullptr;

namespace {
constexpr int kMountTableBuckets = 100;
}

void Actor::CreateMountTable() {
    if (mountTable) return;
    mountTable = new HashTable("Mount Setup", kMountTableBuckets);
    // The empty last row, with its null name, ends this loop and the one in DestroyMountTable, so
    // it must stay last.
    for (MountSetup* row = mountSetupTable; row->pName; row++) mountTable->Insert(row);
}

void Actor::DestroyMountTable() {
    if (!mountTable) return;
    // The rows belong to the static array and are only unlinked. The counts are per row, so the
    // two ThrowActor rows are released separately.
    for (MountSetup* row = mountSetupTable; row->pName; row++)
        if (--row->referenceCount == 0) mountTable->Remove(row);
    delete mountTable;
    mountTable = nullptr;
}

MountSetup* Actor::FindMountEntry(const char* name) {
    // Before the table is created every name gives null, which the MountSetup_Run functions
    // accept.
    return mountTable ? static_cast<MountSetup*>(mountTable->Find(name)) : nullptr;
}

void Actor::SetMountData(MountSetup* setup) {
    MountSetup* old = m_mount.pSetup;
    // The old set-up's exit runs only if the rider is actually driving; in any other state the
    // set-up is just replaced.
    if (pSM && pSM->iState == ACTORSTATE_Driver && old && old->pExit) {
        // The mount gets the flag before the exit function runs, so it already holds during the
        // exit.
        if (Actor* mount = GetMount()) mount->iActorFlags |= kInvulnerableFlag;
        const MountSetup::EnterExitFunc exit = old->pExit;
        (this->*exit)();
    }
    // Replaced last, so the exit function still sees the old set-up in m_mount.
    m_mount.pSetup = setup;
}

void MountSetup_Run(MountSetup* setup, Actor* rider, GameEntity* mount, QVVector3* pos, int refPoint,
                    unsigned int mode) {
    // The entity must be an actor, since it is cast without a further check below.
    if (!setup || !rider || !setup->pSetupFunc || !mount || !mount->IsActor()) return;
    const MountSetup::SetupFunc f = setup->pSetupFunc;
    (rider->*f)(static_cast<Actor*>(mount), pos, refPoint, mode);
}

void MountSetup_RunJumpLock(MountSetup* setup, Actor* rider, Actor* mount, QVVector3* pos) {
    // Rows without a jump-lock function, such as GLYDSetup, make this call do nothing.
    if (!setup || !rider || !setup->pSetupJumpLockFunc || !mount) return;
    const MountSetup::SetupJumpLockFunc f = setup->pSetupJumpLockFunc;
    (rider->*f)(mount, pos);
}
