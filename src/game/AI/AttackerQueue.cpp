/*
 * Keeps attackers in joining order, each stamped with the frame of its last renewal. Joining and
 * asking for a free place purge first, while renewal and removal only look up the address. Entries
 * stay packed, so the count doubles as the next free index.
 */
#include "game/AI/AttackerQueue.h"

#include "qv/core/FrameGlobals.h"

// A place renewed in frame f is live up to f + 4.
static bool IsStale(const AttackerQueue::QueueEntry& e) { return e.lockFrame < gFrameCounter - 4; }

void AttackerQueue::PurgeStale() {
    for (unsigned int i = 0; i < m_NumAttackers; i++) {
        if (IsStale(m_queue[i])) {
            RemoveAttacker(m_queue[i].attacker);
            return;
        }
    }
}

bool AttackerQueue::AddAttacker(const void* a) {
    PurgeStale();
    if (m_NumAttackers >= kCapacity) return false;
    m_queue[m_NumAttackers++] = {a, gFrameCounter};
    return true;
}

bool AttackerQueue::UpdateAttacker(const void* a) {
    const int pos = GetQueuePosition(a);
    if (pos < 0) return false;
    m_queue[pos].lockFrame = gFrameCounter;
    return true;
}

void AttackerQueue::RemoveAttacker(const void* a) {
    const int pos = GetQueuePosition(a);
    if (pos < 0) return;
    // Shifting down closes the gap and keeps the joining order: removing index 0 of three leaves
    // the old second and third at 0 and 1.
    for (unsigned int i = (unsigned int)pos; i + 1 < m_NumAttackers; i++) m_queue[i] = m_queue[i + 1];
    m_NumAttackers--;
}

int AttackerQueue::GetQueuePosition(const void* a) const {
    for (unsigned int i = 0; i < m_NumAttackers; i++)
        if (m_queue[i].attacker == a) return (int)i;
    return -1;
}

int AttackerQueue::GetNextFreePosition() {
    PurgeStale();
    return m_NumAttackers < kCapacity ? (int)m_NumAttackers : -1;
}
