#pragma once
// Portal locks: a box placed over a portal of the navigation cell map that
// closes it (for every kind of entity, or marks it locked for the kinds the
// path search keeps out) while the lock is enabled. The portal is the first
// of the cell's whose side's middle lies in the box; its twin in the
// neighbour cell is locked with it.
#include "game/AI/PathMap.h"
#include "gameplay/TZPropEx.h"

// The excluded-type value that closes the portal for everything.
constexpr int kPortalLockAll = 100000;

struct PortalLockData : ExtraData {
    Cell* pCell = nullptr;
    QVProp* pOwner = nullptr;
    float dist = 800.0f;       // "MaxDist"
    int portal = -1;
    int neighbourPortal = -1;
    int numTypes = 0;
    int* pEntityType = nullptr;  // "ExcludeType", one a sub-line
    bool bVisCull = false;

    void Init(QVProp* owner);
    // The "Box" block ("Pos", "Rot", "Scale"; a box not over 100.1 in any
    // size finds no portal), "ExcludeType", "MaxDist" and "bVisCull";
    // true when the line was one of them.
    bool LoadLine(QVIniLine* line, const QVVector3& propPos);
    // Locks and unlocks the portals found; nothing when none was.
    void Enable();
    void Disable();
    void Free();
};

class PortalLock : public TZPropEx {
public:
    PortalLockData data;
    QVProp* pLinkedProp = nullptr;
    int linkedPropID = 0;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    void LoadDone() override;
    // Locks the portal (a lock starts locked) and finds the linked prop.
    void Resolve() override;
    void Deinit() override;
    void Enable() override;
    void Disable() override;
    // MSG_Enable / MSG_FunctionOn enable, MSG_Disable / MSG_FunctionOff
    // disable; every message then goes on to the linked prop.
    void Message(QVMessage* msg) override;
};
