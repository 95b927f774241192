// The spawn ability: the spawn point's record from the carrier's spawn-kind
// jump targets and its placement, the crew spawned and seated one per
// target, and an actor seated on a vehicle's driver set-up.
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Targets/ActorJumpTargets.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Actors/Records/ActorTemplateRecords.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Abilities/SpawnAbility.h"
#include "game/Entities/Core/GameEntityFlags.h"
#include "game/Messages/GameMessages.h"
#include "support/game/StateTestActor.h"

namespace spawnability {
namespace {

// A carrier whose type lists jump targets of the given kinds (reference
// points 10, 11, 12 ...), placed with a spawn block; each target offers the
// driver's set-up, which seats a spawned actor at once. It keeps the mount
// requests of the actors seated on it.
struct Carrier : StateTestActor {
    std::vector<ActorJumpTarget> targets;
    ActorReflect placed;
    ActorJumpTargets* instances = nullptr;
    MountSetup* crewSetup = nullptr;
    std::vector<MsgMountActor> mounts;
    SpawnAbility ability{this};

    explicit Carrier(std::initializer_list<int> kinds) : StateTestActor(AA_Biped | AA_Spawn, {}) {
        for (int k : kinds) {
            targets.emplace_back();
            targets.back().iType = k;
            targets.back().fMaxHeight = 3.0f;
            targets.back().fMinHeight = -2.0f;
            targets.back().fMaxDriverHeight = 1.2f;
        }
        tmpl.pJumpTarget = targets.data();
        tmpl.iJumpTargetCount = (int)targets.size();
        tmpl.bDisableTargetLineOfSightTest = 1;
        placed.spawnData.bUseSpawner = 1;
        placed.spawnData.bCreateSpawnPoint = 1;
        placed.spawnData.flags = SPF_Active | SPF_Enabled;
        pReflect = &placed;
        Actor::CreateMountTable();
        crewSetup = Actor::FindMountEntry("DriverSetup");
        instances = new ActorJumpTargets(this);
        for (int i = 0; i < (int)targets.size(); i++) {
            targets[i].iAttachRefPtIndex = 10 + i;
            instances->pInstances[i].pSetup = crewSetup;
        }
        pJumpTargets = instances;
    }
    ~Carrier() override {
        pJumpTargets = nullptr;
        delete instances;
        tmpl.pJumpTarget = nullptr;
        tmpl.iJumpTargetCount = 0;
        pReflect = nullptr;
        Actor::DestroyMountTable();
    }
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_MountActor) mounts.push_back(*static_cast<MsgMountActor*>(msg));
        StateTestActor::Message(msg);
    }
};

TEST(SpawnAbility, ThePointsComeFromTheSpawnKindTargetsOfAPlacementThatUsesASpawner) {
    struct Case {
        const char* what;
        std::initializer_list<int> kinds;
        bool useSpawner, createPoint;
        int activeCount;
        int points, maxActive;
    } const cases[] = {
        {"driver, gunner and a passenger seat", {TMT_DriverTarget, TMT_GunnerTarget, TMT_PassengerTarget}, true, true, 0,
         2, 2},
        {"an active count of its own", {TMT_DriverTarget, TMT_JumpPoint, TMT_ThrowTarget}, true, true, 1, 3, 1},
        {"every spawn kind", {TMT_DriverTarget, TMT_GunnerTarget, TMT_JumpPoint, TMT_JumpPointSoftLock, TMT_ThrowTarget},
         true, false, 0, 5, 5},
        {"a placement without a spawner", {TMT_DriverTarget, TMT_GunnerTarget}, false, true, 0, 0, 0},
        {"no spawn kind", {TMT_PassengerTarget, TMT_StepupTarget}, true, true, 0, 0, 0},
        {"no jump targets", {}, true, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Carrier a(c.kinds);
        a.placed.spawnData.bUseSpawner = c.useSpawner;
        a.placed.spawnData.bCreateSpawnPoint = c.createPoint;
        a.placed.spawnData.iActiveCount = c.activeCount;
        a.placed.spawnData.spawnDelay = 2.5f;
        a.placed.spawnData.brainData.fTargetActorFollowDistance = 321.0f;
        a.m.SetTranslation(QVVector3(100, 0, 50));
        a.ability.CreateSpawnPoint(&a);
        const SpawnPointObjectData& d = a.ability.m_data;
        EXPECT_EQ(d.numPoints, c.points);
        EXPECT_EQ(d.maxActiveItems, c.maxActive);
        EXPECT_EQ(a.ability.m_pSpawnPoint != nullptr, c.points && c.createPoint);
        if (!c.points) continue;
        EXPECT_EQ(d.flags, SPF_Active | SPF_Enabled | SPF_SpawnOnScreen | SPF_SpawnSequentially | SPF_DisableCollisionTest);
        EXPECT_EQ(d.maxSpawnItems, 0);
        EXPECT_FLOAT_EQ(d.spawnDelay, 2.5f);
        EXPECT_FLOAT_EQ(d.brainData.fTargetActorFollowDistance, 321.0f);
        // Without a model every point is at the carrier.
        EXPECT_FLOAT_EQ(d.pPoints[c.points - 1].pos.x, 100.0f);
        if (c.createPoint) {
            EXPECT_EQ(a.ability.m_pSpawnPoint->m_pAttach, &a.m) << "the point rides on the carrier";
            EXPECT_EQ(a.ability.m_pSpawnPoint->pData, &a.ability.m_data);
        }
    }
}

// Each crew member is seated on its own spawn target, by that target's
// reference point.
TEST(SpawnAbility, EachSpawnedActorIsSeatedOnItsOwnTarget) {
    Carrier a({TMT_DriverTarget, TMT_JumpPoint, TMT_ThrowTarget});
    StateTestActor crew[3] = {{AA_Biped, {}}, {AA_Biped, {}}, {AA_Biped, {}}};
    ASSERT_NE(a.crewSetup, nullptr);
    for (int i = 0; i < 3; i++) a.ability.AttachActor(&crew[i], i);
    // The driver's set-up seats each at once: it drives the carrier from its
    // target's reference point and asks the carrier to take it on there.
    ASSERT_EQ(a.mounts.size(), 3u);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(crew[i].m_mount.pSetup, a.crewSetup);
        EXPECT_EQ(crew[i].GetMount(), &a);
        EXPECT_EQ(crew[i].m_mount.refPoint, 10 + i) << "seated on its own target's reference point";
        EXPECT_EQ(crew[i].sm.iState, ACTORSTATE_Driver);
        EXPECT_EQ(a.mounts[i].pRider, &crew[i]);
        EXPECT_EQ(a.mounts[i].iAttachRefPtIndex, 10 + i);
    }
}

// A placement that names no spawner: its spawns yield nothing, so nothing is
// seated, at resolve or later.
TEST(SpawnAbility, APointWithoutASpawnerSpawnsNoCrew) {
    Carrier a({TMT_DriverTarget, TMT_GunnerTarget});
    a.ability.Resolve();
    ASSERT_NE(a.ability.m_pSpawnPoint, nullptr);
    EXPECT_EQ(a.ability.m_pSpawnPoint->numCurrentlySpawned, 0);
    EXPECT_FALSE(a.ability.Spawn(0));
    EXPECT_TRUE(a.mounts.empty()) << "nobody was seated";

    Carrier none({TMT_DriverTarget});
    EXPECT_FALSE(none.ability.Spawn(0)) << "no spawn point: nothing spawns";
}

// The placement names the spawner its crew comes from by its unique id; the
// spawn point looks that spawner up when it resolves.
TEST(SpawnAbility, ThePointTakesItsCrewFromTheSpawnerThePlacementNames) {
    Carrier a({TMT_DriverTarget, TMT_GunnerTarget});
    a.placed.spawnData.pSpawnerName = "45";
    a.ability.CreateSpawnPoint(&a);
    EXPECT_EQ(a.ability.m_data.pSpawner, 45);
    a.placed.spawnData.pSpawnerName = nullptr;
    a.ability.CreateSpawnPoint(&a);
    EXPECT_EQ(a.ability.m_data.pSpawner, 0) << "no name: no spawner";
}

// Seating checks the index against the type's jump targets.
TEST(SpawnAbility, SeatingChecksTheTargetIndex) {
    Carrier a({TMT_DriverTarget, TMT_GunnerTarget});
    StateTestActor extra(AA_Biped, {});
    a.ability.AttachActor(&extra, 2);
    EXPECT_TRUE(a.mounts.empty());
    EXPECT_EQ(extra.m_mount.pSetup, nullptr);
    EXPECT_EQ(extra.GetMount(), nullptr);

    // Seating on a vehicle checks the index the same way.
    StateTestActor rider(AA_Biped, {});
    a.ability.AttachActorToVehicle(&rider, 5);
    EXPECT_TRUE(a.mounts.empty());
    EXPECT_EQ(rider.GetMount(), nullptr);
    a.ability.AttachActorToVehicle(&rider, 1);
    ASSERT_EQ(a.mounts.size(), 1u);
    EXPECT_EQ(a.mounts[0].pRider, &rider);
    EXPECT_EQ(a.mounts[0].iAttachRefPtIndex, 11);
    EXPECT_EQ(rider.GetMount(), &a);
    EXPECT_EQ(rider.m_mount.refPoint, 11);
    EXPECT_EQ(rider.m_mount.pSetup, a.crewSetup) << "the driver target's set-up";
}

}  // namespace
}  // namespace spawnability
