/*
 * Advances a position along a line list, held as a time from 0 to 1, and reacts to the nodes it
 * reaches. Init attaches the list and events and must come before moving. Move hands its distance
 * to MoveForward or MoveBackward, which step to the next segment on reaching a node or an end;
 * that step applies the node's stop, wait and script, then works out the next node's time and
 * position. The flags, wait timer and node index are shared by all of these and by GotoNode,
 * SetNode and SwitchOn.
 */
#include "game/Properties/PathIterator.h"

#include "game/Script/Language/ScriptManager.h"
#include "game/Tools/LineList.h"
#include "qv/core/FrameGlobals.h"

const EnumReflect PlatformMoveTypeTable[] = {
    {"PMT_PingPong", PMT_PingPong}, {"PMT_Stop", PMT_Stop}, {"PMT_Loop", PMT_Loop},
    {"PMT_None", PMT_None},         {"PMT_Max", PMT_Max},   {nullptr, 0},
};
const int PlatformMoveTypeFlags = 0;

REFLECT_RECORD_REFLECTALL(PlatformNodeEvent, PLATFORMNODEEVENT_FIELDS)

void PathIterator::Init(LineList* list, PlatformNodeEvent* events, int count, bool moveBackwards, bool stopInitially,
                        float startTime, int moveType, float slowDownDistance, GameEntity* owner) {
    // Releases the previous events' scripts while pNodeEvents and eventCount still describe them,
    // so the old array must still exist here.
    DeinitNodeEvents();
    pList = list;
    pNodeEvents = events;
    eventCount = events ? count : 0;
    if (moveBackwards) flags &= ~PIF_Forward;
    if (stopInitially) flags |= PIF_Stopped;
    fCurTime = startTime;
    eMoveType = moveType;
    fSlowDownDistance = slowDownDistance;
    m_pOwner = owner;
    // Needs the new list to look up node names, so it follows the assignments above.
    InitNodeEvents();
    SetSegmentAndNextTimeUsingCurrentTime();
}

int PathIterator::NodeOf(int index, const char* name) const {
    // A name takes precedence over the index.
    if (name) return pList ? pList->GetNodeIndexFromName(name) : -1;
    return index;
}

void PathIterator::SetSegmentAndNextTimeUsingCurrentTime() {
    if (!pList || pList->GetNodeCount() <= 0) return;
    const int last = pList->GetLastNodeIndex();
    // At (or past) the last node the segment is the last one, so that a trip
    // backward from the end passes every node on its way.
    if (last > 0 && fCurTime >= pList->GetNodeTime(last))
        iNodeIndexFrom = last - 1;
    else
        iNodeIndexFrom = pList->GetSegment(fCurTime);
    // The index is the node being left, which going backward is the segment's upper end. With four
    // nodes and the time at the end, 2 becomes 3, and the next node is 2.
    if (!(flags & PIF_Forward)) iNodeIndexFrom++;
    SetTime();
}

void PathIterator::SetTime() {
    if (!pList || pList->GetNodeCount() <= 0) return;
    QVVector3 dir;
    if (flags & PIF_Forward) {
        const int n = iNodeIndexFrom + 1;
        fFwdTime = n >= 0 && n < pList->GetNodeCount() ? pList->GetNodeTime(n) : 1.0f;
        // A next node at time 0 is taken as the path's end, since going forward the target must
        // lie ahead.
        if (fFwdTime == 0.0f) fFwdTime = 1.0f;
        pList->GetPositionAndDirection(fFwdTime, vTargetPos, dir);
    } else {
        const int n = iNodeIndexFrom - 1;
        fBackTime = n > 0 && n < pList->GetNodeCount() ? pList->GetNodeTime(n) : 0.0f;
        if (fBackTime == 1.0f) fBackTime = 0.0f;
        pList->GetPositionAndDirection(fBackTime, vTargetPos, dir);
    }
}

float PathIterator::GetSpeedModifier() {
    if (fSlowDownDistance <= 0.01f || !pList) return 1.0f;
    QVVector3 p, dir;
    pList->GetPositionAndDirection(fCurTime, p, dir);
    // Measured in a straight line to the next node, so the slowdown applies on the approach to
    // each node, not just the last.
    const float d = (vTargetPos - p).Magnitude();
    if (d >= fSlowDownDistance) return 1.0f;
    // With a slowdown distance of 10 and 5 left, the factor is 1 - 0.99 * 0.5 = 0.505. The floor
    // of 0.1 below keeps the iterator moving, so it still reaches the node.
    float m = 1.0f - 0.99f * (1.0f - d / fSlowDownDistance);
    if (m < 0.1f) m = 0.1f;
    if (m > 1.0f) m = 1.0f;
    return m;
}

float PathIterator::Move(float distance) {
    if (!pList || (flags & (PIF_Stopped | PIF_Held))) return fCurTime;
    if (fWaitTimer > 0.0f) {
        // The call that uses up the wait does not move; movement resumes with the next one.
        fWaitTimer -= gUpdateTimeDelta;
        return fCurTime;
    }
    // A list without length is turned away here because both move methods divide by fTotalDist.
    if (eMoveType == PMT_None || pList->fTotalDist <= 0.0f) return fCurTime;
    if (flags & PIF_Forward)
        MoveForward(distance);
    else
        MoveBackward(distance);
    return fCurTime;
}

void PathIterator::MoveForward(float distance) {
    // Distance becomes a share of the whole path: 5 on a path of 100 adds 0.05 at full speed.
    const float t = fCurTime + distance / pList->fTotalDist * GetSpeedModifier();
    float leftover = 0.0f;
    if (t >= 1.0f) {
        switch (eMoveType) {
            case PMT_PingPong:
                leftover = t - 1.0f;
                fCurTime = 1.0f;
                // Turned before NextSegment, so that SetTime inside it picks the node behind as
                // the next target.
                flags ^= PIF_Forward;
                NextSegment(false);
                break;
            case PMT_Loop:
                leftover = t - 1.0f;
                fCurTime = 0.0f;
                // The wrap lands on node 0, so this step applies node 0's stop, wait and event
                // rather than the last node's.
                NextSegment(true);
                break;
            case PMT_Stop:
                fCurTime = 1.0f;
                flags |= PIF_Stopped;
                NextSegment(false);
                break;
            default:
                return;
        }
    } else {
        fCurTime = t;
        if (t >= fFwdTime) {
            // The time snaps to the node and the excess is kept: reaching 0.52 with the node at
            // 0.5 leaves 0.02, added back below unless the node waits or stops.
            leftover = t - fFwdTime;
            fCurTime = fFwdTime;
            NextSegment(false);
        }
    }
    if (leftover > 0.0f && !(fWaitTimer > 0.0f) && !(flags & PIF_Stopped)) fCurTime += leftover;
}

void PathIterator::MoveBackward(float distance) {
    const float t = fCurTime - distance / pList->fTotalDist * GetSpeedModifier();
    float leftover = 0.0f;
    if (t <= 0.0f) {
        switch (eMoveType) {
            case PMT_PingPong:
                leftover = t;
                fCurTime = 0.0f;
                flags ^= PIF_Forward;
                PrevSegment(false);
                break;
            case PMT_Loop:
                // The leftover is negative going backward: a time of -0.02 wraps to 1.0 and ends
                // at 0.98 if the last node does not hold it.
                leftover = t;
                fCurTime = 1.0f;
                PrevSegment(true);
                break;
            case PMT_Stop:
                fCurTime = 0.0f;
                flags |= PIF_Stopped;
                PrevSegment(false);
                break;
            default:
                return;
        }
    } else {
        fCurTime = t;
        if (t <= fBackTime) {
            leftover = t - fBackTime;
            fCurTime = fBackTime;
            PrevSegment(false);
        }
    }
    // As going forward, a node that stopped the iterator keeps it on the node.
    if (leftover < 0.0f && !(fWaitTimer > 0.0f) && !(flags & PIF_Stopped)) fCurTime += leftover;
}

void PathIterator::NextSegment(bool toStart) {
    iNodeIndexFrom = toStart ? 0 : iNodeIndexFrom + 1;
    // Both calls read iNodeIndexFrom, so the index has to be updated first.
    CheckStopAndWait();
    SetTime();
}

void PathIterator::PrevSegment(bool toEnd) {
    iNodeIndexFrom = toEnd ? (pList ? pList->GetLastNodeIndex() : 0) : iNodeIndexFrom - 1;
    CheckStopAndWait();
    SetTime();
}

void PathIterator::CheckStopAndWait() {
    if (const LineNode_Platform* data = pList ? pList->GetPlatformPathNodeData(iNodeIndexFrom) : nullptr) {
        if (iNodeIndexFrom == iTargetNodeIndexTo || (data->iFlags & PNF_StopAtWaypoint)) {
            flags |= PIF_Stopped;
            // Either kind of stop clears the target, so a later pass over that node does not stop
            // because of an old GotoNode.
            iTargetNodeIndexTo = -1;
        }
        fWaitTimer = data->fWaitTime;
    }
    // Runs for nodes without platform data too; those just cause no stop or wait.
    ExecuteNodeEvent(iNodeIndexFrom);
}

void PathIterator::GotoNode(bool forward, int index, const char* name) {
    iTargetNodeIndexTo = NodeOf(index, name);
    flags &= ~(PIF_Stopped | PIF_Held);
    fWaitTimer = -1.0f;
    if (forward)
        flags |= PIF_Forward;
    else
        flags &= ~PIF_Forward;
    // The segment index depends on the direction, which may just have changed. Nothing jumps: the
    // iterator travels on from its current time.
    SetSegmentAndNextTimeUsingCurrentTime();
}

void PathIterator::SetNode(bool forward, int index, const char* name) {
    const int node = NodeOf(index, name);
    // An invalid node leaves the iterator as it was.
    if (!pList || node < 0 || node >= pList->GetNodeCount()) return;
    iTargetNodeIndexTo = node;
    iNodeIndexFrom = node;
    // Jumps straight to the node and stays stopped there, without applying the node's wait or
    // running its event.
    fCurTime = pList->GetNodeTime(node);
    flags |= PIF_Stopped;
    fWaitTimer = -1.0f;
    if (forward)
        flags |= PIF_Forward;
    else
        flags &= ~PIF_Forward;
}

void PathIterator::SwitchOn() {
    // Clears all that makes Move return early through flags, while the next line drops any
    // remaining wait; position and direction stay.
    flags &= ~(PIF_Stopped | PIF_Held);
    fWaitTimer = -1.0f;
}

void PathIterator::InitNodeEvents() {
    for (int i = 0; i < eventCount; i++) {
        PlatformNodeEvent& e = pNodeEvents[i];
        // Reset before the checks, so an event without a usable node holds no script and
        // DeinitNodeEvents can pass over the whole array.
        e.iNodeIndex = -1;
        e.pCompiledScript = nullptr;
        if (!e.pNodeName || !pList) continue;
        e.iNodeIndex = pList->GetNodeIndexFromName(e.pNodeName);
        if (e.iNodeIndex != -1 && e.pScript) e.pCompiledScript = ScriptManager::Compile(e.pScript);
    }
}

void PathIterator::DeinitNodeEvents() {
    for (int i = 0; i < eventCount; i++) ScriptManager::Destroy(&pNodeEvents[i].pCompiledScript);
}

void PathIterator::ExecuteNodeEvent(int node) {
    for (int i = 0; i < eventCount; i++) {
        if (pNodeEvents[i].iNodeIndex != node) continue;
        if (pNodeEvents[i].pCompiledScript) ScriptManager::Run(pNodeEvents[i].pCompiledScript, m_pOwner);
        // The first event for the node ends the search, even if it has no script, so a second
        // event on the same node does not run.
        return;
    }
}
