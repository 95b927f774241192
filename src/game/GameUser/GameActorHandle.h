#pragma once
// Handles to actors. Beside the player records because a handle takes the
// actor of a player slot by the names "Player1" and "Player2".
#include "game/Tools/GameEntityHandle.h"

class GameActorHandle : public GameEntityHandleBase {
public:
    Actor* pActor = nullptr;

    GameActorHandle() {}
    GameActorHandle(HandleTarget* a) { *this = a; }
    GameActorHandle(const GameActorHandle& h) = default;
    GameActorHandle& operator=(HandleTarget* a);
    GameActorHandle& operator=(const GameActorHandle& h) = default;
    bool operator==(const GameActorHandle& h) const { return pActor == h.pActor && uUID == h.uUID; }
    // Only the pointers are compared.
    bool operator!=(const GameActorHandle& h) const { return pActor != h.pActor; }

    bool IsValid() const override;
    // Exactly "Player1" or "Player2" (any case) takes the actor of player slot
    // 0 or 1; any other name leaves the handle as it was.
    void Resolve(const char* name) override;
    void Message(QVMessage* msg) const override;
    // As for entity handles; a prop found that is no actor leaves the handle without one.
    void Resolve(int id) override;
};
