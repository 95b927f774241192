#pragma once
// The places of attackers that take turns on one target: at most three, in
// joining order. A holder renews its place every frame; a place not renewed
// for five frames runs out and leaves at the next add or free-place query.
// Attackers are identified by any stable address, compared and never followed.

class AttackerQueue {
public:
    struct QueueEntry {
        const void* attacker;
        int lockFrame;  // gFrameCounter when added or last renewed
    };
    static constexpr unsigned int kCapacity = 3;

    QueueEntry m_queue[kCapacity] = {};
    unsigned int m_NumAttackers = 0;  // entries 0 .. count - 1 in use, without gaps

    AttackerQueue() = default;
    void Reset() { m_NumAttackers = 0; }
    // Purges one stale place, then joins at the back; false when full. A caller
    // that must not hold two places asks GetQueuePosition first.
    bool AddAttacker(const void* a);
    // Renews the attacker's first place; false when it holds none.
    bool UpdateAttacker(const void* a);
    // Gives up the attacker's first place; those behind move up with their frames.
    void RemoveAttacker(const void* a);
    // The index of the attacker's first place, or -1.
    int GetQueuePosition(const void* a) const;
    // Purges one stale place, then the place a newcomer would take, or -1 when full.
    int GetNextFreePosition();

private:
    void PurgeStale();
};
