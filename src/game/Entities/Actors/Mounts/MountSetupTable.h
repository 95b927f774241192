#pragma once
// The named ways of getting onto a ridden actor: how the rider travels onto
// the mount, what it checks each frame while it drives, and what runs when
// its driving starts and stops. Templates name them by text; the names are
// found through a hash table built when the game systems start.
#include "game/Tools/HashTable.h"

class Actor;
class GameEntity;
struct QVVector3;

// The bit of a mount's actor flags that keeps it from being hurt: set while
// nobody drives it, cleared by the set-ups whose mounts may be hit while driven.
constexpr unsigned long long kInvulnerableFlag = 0x40;

class MountSetup : public HashTableEntry {
public:
    // The rider starts mounting: mode 0 jumps onto the mount from where it
    // stands, mode 1 attaches at once (spawned crews, scripted seating).
    typedef void (Actor::*SetupFunc)(Actor* mount, QVVector3* pos, int refPoint, unsigned int mode);
    // Extra set-up when the mounting starts from a jump-lock jump.
    typedef void (Actor::*SetupJumpLockFunc)(Actor* mount, QVVector3* pos);
    // Runs each frame while driving; true when it changed the rider's state.
    typedef bool (Actor::*TransitionFunc)();
    typedef void (Actor::*EnterExitFunc)();

    SetupFunc pSetupFunc = nullptr;
    SetupJumpLockFunc pSetupJumpLockFunc = nullptr;
    TransitionFunc pTransitionFunc = nullptr;
    EnterExitFunc pEnter = nullptr, pExit = nullptr;

    constexpr MountSetup() = default;
    constexpr MountSetup(const char* name, SetupFunc setup, SetupJumpLockFunc jumpLock, TransitionFunc transition,
                         EnterExitFunc enter, EnterExitFunc exit)
        : HashTableEntry(name),
          pSetupFunc(setup),
          pSetupJumpLockFunc(jumpLock),
          pTransitionFunc(transition),
          pEnter(enter),
          pExit(exit) {}
};

// The rows, closed by a row without a name.
extern MountSetup mountSetupTable[];
// The table of the rows by name while the game systems run; null otherwise.
extern HashTable* mountTable;

// Runs the set-up's start on the rider (nothing for a null set-up, a mount
// that is no actor, or a set-up without a start).
void MountSetup_Run(MountSetup* setup, Actor* rider, GameEntity* mount, QVVector3* pos, int refPoint,
                    unsigned int mode);
// Runs the set-up's jump-lock start on the rider, when it has one.
void MountSetup_RunJumpLock(MountSetup* setup, Actor* rider, Actor* mount, QVVector3* pos);
