#pragma once
// Props that shape the navigation cell map: a path override hangs an extra
// path segment on the nearest cell; a navigation-cell prop marks its cell as
// death, zero-gravity or suction ground and closes its portals; a path-node
// prop holds paths of nodes hung on the cells they lie in, each node also in
// a ring of linked nodes; path-node triggers mark places along such paths.
#include "game/AI/PathMap.h"
#include "game/Entities/Core/GameEntity.h"
#include "gameplay/TZPath.h"
#include "gameplay/TZPropEx.h"


struct PathOverrideData : ExtraData {
    TZPathSegment* pSeg = nullptr;
};

class PathOverride : public TZPathSegmentProp {
public:
    PathOverrideData overrideData;
    Cell* pCell = nullptr;

    void Init() override;
    // A segment of path 2 is hung on the cell nearest its first point.
    void Resolve() override;
    void Deinit() override;
    // MSG_Enable / MSG_FunctionOn enable, MSG_Disable / MSG_FunctionOff
    // disable; the rest goes to QVProp::Message.
    void Message(QVMessage* msg) override;
};

enum NavCellType { NCT_Death = 0, NCT_ZeroGravity = 1, NCT_Suction = 2 };

class NavCellPropDescriptor : public GameEntityDescriptor {
public:
    int type = NCT_Death;  // "CellType": "death", "zerogravity", "suction"
    int LoadLine(QVIniLine* line) override;
};

// What a zero-gravity or suction cell does to a prop it holds.
struct NavCellPropData {
    QVVector3 vel;
    QVVector3 rotAxis;
    QVProp* pProp;
    float rotAmount;
    bool trackNextFrame;
};

class NavCellProp : public GameEntity {
public:
    static constexpr int kTableSize = 16;
    NavCellPropData* pPropData = nullptr;  // zero-gravity and suction cells only
    QVVector3 vSuctionPoint = QVVector3::zero;
    float fSuckSpeed = 0.0f;

    void Init() override;
    int LoadLine(QVIniLine* line) override;
    // Closes every portal of the prop's cell.
    void Resolve() override;
    void Deinit() override;
    bool IsOnList(QVProp* prop) const;
};

class PathNodeProp : public TZProp {
public:
    // At most this many cells are validated after a disable; nodes in further
    // cells are reported and their cells left as they are.
    static constexpr int kMaxRememberedCells = 128;
    PathNodePath* pPath = nullptr;
    int numPaths = 0;

    void Init() override;
    // The "Paths" block: a sub-line a path, its "PathNodes" lines its nodes.
    int LoadLine(QVIniLine* line) override;
    // Hangs each node on the cell it lies in (unless flag 0x800000 is set).
    void LoadDone() override;
    void Enable() override;
    // Unhooks every node and takes it out of its ring, then validates each
    // cell involved once.
    void Disable() override;
    void Deinit() override;
    // Enable and disable messages, acted on only when they change the state
    // the scene manager reports; others are dropped.
    void Message(QVMessage* msg) override;
};

class PathNodeTrigger : public TZPropEx {
public:
    void Resolve() override {}
};

// The cell of the world's path map holding the point, and the cell nearest
// to it; none without a world, a map or a sphere tree.
Cell* PathMap_CurrentCell(const QVVector3& p);
Cell* PathMap_NearestCell(const QVVector3& p);
// How a report line names a cell: its name, "an unnamed cell", or "no cell".
const char* PathMap_CellText(const Cell* c);
