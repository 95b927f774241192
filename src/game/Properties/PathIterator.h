#pragma once
// Movement along an authored path (a line list) in normalised path time:
// moving platforms own one and the follow-path component embeds one. It
// waits and stops at nodes, reverses, loops or stops at the ends, slows down
// near the node ahead and runs a node's script on arrival. It moves nothing
// itself: the owner reads fCurTime and asks the line list where that is.
#include "game/Reflection/ReflectRecord.h"
#include "qv/math/QVVector3.h"

class GameEntity;
class LineList;
struct Script;

// What happens at the ends of a path.
enum PlatformMoveType {
    PMT_PingPong = 0,  // reverse at either end
    PMT_Stop = 1,      // stop at the end
    PMT_Loop = 2,      // jump to the other end and go on
    PMT_None = 3,      // never move
    PMT_Max = 4,
};
extern const EnumReflect PlatformMoveTypeTable[];
extern const int PlatformMoveTypeFlags;

// Bits of PathIterator::flags.
enum : unsigned int {
    PIF_Stopped = 0x1,  // not moving (stop node, PMT_Stop end, SetNode, switched off)
    PIF_Forward = 0x2,  // towards higher path times
    PIF_Held = 0x8,     // held in place by the owner (a force hold)
};

// A script the iterator runs when it arrives at the named node.
#define PLATFORMNODEEVENT_FIELDS(X) \
    X(STR, pNodeName, _, _, _)      \
    X(STR, pScript, _, _, _)
class PlatformNodeEvent : public EntityReflect {
public:
    PLATFORMNODEEVENT_FIELDS(REFLECT_FIELD)
    int iNodeIndex = -1;               // resolved from the name
    Script* pCompiledScript = nullptr;  // made and destroyed by the iterator
    int ReflectAll(QVIniLine* line, ReflectMethod m) override;
};

class PathIterator {
public:
    LineList* pList = nullptr;  // not owned; null: never moves
    QVVector3 vTargetPos;       // position of the node ahead
    float fCurTime = 0.0f;
    float fFwdTime = 0.0f;   // time of the node ahead going forward
    float fBackTime = 0.0f;  // time of the node ahead going backward
    int iNodeIndexFrom = 0;  // node the current segment starts from in the direction of travel
    float fWaitTimer = -1.0f;  // seconds still to wait; moves only at 0 or below
    int iTargetNodeIndexTo = -1;  // node to stop at (GotoNode), -1 none
    float fSlowDownDistance = 0.0f;
    int eMoveType = PMT_PingPong;
    unsigned int flags = PIF_Forward;
    GameEntity* m_pOwner = nullptr;  // the entity node scripts run for
    PlatformNodeEvent* pNodeEvents = nullptr;  // not owned; their scripts are
    int eventCount = 0;

    PathIterator() = default;
    ~PathIterator() { DeinitNodeEvents(); }
    PathIterator(const PathIterator&) = delete;
    PathIterator& operator=(const PathIterator&) = delete;

    void Init(LineList* list, PlatformNodeEvent* events, int eventCount, bool moveBackwards, bool stopInitially,
              float startTime, int moveType, float slowDownDistance, GameEntity* owner);
    // One frame's move by `distance` world units; the new time.
    float Move(float distance);
    // Heads for a node (by name when given, else by index) and stops there.
    void GotoNode(bool forward, int index, const char* name);
    // Puts the iterator on a node at once, stopped. An unknown node does nothing.
    void SetNode(bool forward, int index, const char* name);
    void NextSegment(bool toStart);
    void PrevSegment(bool toEnd);
    bool IsMoving() const { return !(flags & (PIF_Stopped | PIF_Held)) && !(fWaitTimer > 0.0f); }
    bool IsForward() const { return (flags & PIF_Forward) != 0; }
    // The owner switches it on (clears stopped and held, ends any wait) or off.
    void SwitchOn();
    void SwitchOff() { flags |= PIF_Stopped; }

    void InitNodeEvents();
    void DeinitNodeEvents();
    void ExecuteNodeEvent(int node);

    void SetSegmentAndNextTimeUsingCurrentTime();
    void SetTime();
    float GetSpeedModifier();

private:
    void MoveForward(float distance);
    void MoveBackward(float distance);
    void CheckStopAndWait();
    // The node of a name (when given) or the index; -1 when none.
    int NodeOf(int index, const char* name) const;
};
