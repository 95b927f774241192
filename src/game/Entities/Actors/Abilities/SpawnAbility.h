#pragma once
// A carrier's own crew: a transport or vehicle whose placement uses a spawner
// spawns actors at spawn points built on its spawn-kind jump targets and
// seats each on the target's mount set-up. The same ability seats an actor
// already in the level on a vehicle (the script's and checkpoints' request).
#include "game/Entities/Placements/SpawnPointObject.h"
#include "qv/core/QVHeap.h"

class Actor;

class SpawnAbility : public QVHeapObject {
public:
    Actor* m_pOwner = nullptr;
    SpawnPointObject* m_pSpawnPoint = nullptr;  // owned
    SpawnPointObjectData m_data;                // its points owned

    explicit SpawnAbility(Actor* owner);
    ~SpawnAbility();
    // From the owner's resolve: builds the spawn point and, unless the owner
    // starts disabled or the record says otherwise, spawns the crew.
    void Resolve();
    // The record and, when the placement asks for one, the spawn point: one
    // place per spawn-kind jump target of the owner's type.
    void CreateSpawnPoint(Actor* owner);
    // Spawns the crew from the ability's own spawn point (the argument is
    // always 0). True when every spawn produced an actor.
    bool Spawn(unsigned int uid);
    // Seats a spawned actor by the jump target the owner offers it.
    void AttachActor(Actor* spawned, int index);
    // Seats the rider on the vehicle's driver set-up at jump target `index`.
    void AttachActorToVehicle(Actor* rider, int index);
};
