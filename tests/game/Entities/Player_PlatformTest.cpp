/*
 * Checks how Player_Platform ties a rider to the platform it stands on, without running a
 * collision step. StandOn writes the floor contact and the MOVE_OnFloor flag by hand, then
 * UpdateAttachments turns them into a handle, a movement flag and messages to the platform.
 * Platform logs those messages, so a test can see both their order and that none is sent twice.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Actor.h"
#include "game/Entities/Actors/Player_Platform.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionManager.h"
#include "game/QVPhysics/CollisionObject.h"

namespace {

// An entity that says it is a platform (or not) and logs its riders' messages.
struct Platform : public GameEntity {
    bool isPlatform = true;
    std::vector<int> got;
    void Message(QVMessage* msg) override {
        // Leaving m_pEntity unwritten is how an entity says no.
        if (msg->eType == MSG_IsTypePlatform && isPlatform) static_cast<MsgIsType*>(msg)->m_pEntity = this;
        if (msg->eType == MSG_Attach || msg->eType == MSG_Detach) got.push_back(msg->eType);
    }
};

struct Rider : public Actor {
    MovementObject move;
    Rider() {
        pMovementObject = &move;
        pCollisionData = nullptr;
    }
};

class PlayerPlatformTest : public ::testing::Test {
protected:
    CollisionManager manager;
    ColObjDescriptor desc;
    Rider rider;
    Platform a, b;
    Player_Platform link;

    void SetUp() override {
        desc.Init();
        desc.radius = 10;
        CollisionData* d = rider.pCollisionData = manager.Add();
        d->Init(QVVector3(0, 50, 0), QVVector3(), QVCM_Dynamic, -1.0f, CollisionResolveType_None, &rider, &desc, nullptr,
                QVProp::loadInfo, nullptr, CS_None, COT_Normal, false, false, true, nullptr, false);
        rider.move.Init(&rider, 10, 80);
        // Makes b plain floor: it still logs messages but never claims to be a platform.
        b.isPlatform = false;
    }
    void TearDown() override { rider.pCollisionData->Deinit(); }
    // The last move stood on `p` (null: on nothing).
    void StandOn(GameEntity* p) {
        CollisionObject* o = rider.pCollisionData->pColObj;
        o->floor.numValid = p ? 1 : 0;
        o->floor.pCr[0].Init();
        o->floor.pCr[0].bCollide = p != nullptr;
        o->floor.pCr[0].pInfo = p ? &p->colInfo : nullptr;
        // The contact holds only a colInfo, so pProp is the way back from it to the entity.
        a.colInfo.pProp = &a;
        b.colInfo.pProp = &b;
        rider.move.flags = p ? MOVE_OnFloor : 0;
    }
};

TEST_F(PlayerPlatformTest, LandingAttachesAndJumpingOffDetachesAtOnce) {
    StandOn(&a);
    link.UpdateAttachments(&rider);
    EXPECT_EQ(link.hPlatform.pEntity, &a);
    EXPECT_TRUE(rider.move.flags & MOVE_OnPlatform);
    link.UpdateAttachments(&rider);  // still there: no second attach
    EXPECT_EQ(a.got, std::vector<int>{MSG_Attach});
    // No StandOn follows the jump, so floor.numValid is still 1 and the detachment has to come
    // from the movement state.
    rider.move.Jump();
    link.UpdateAttachments(&rider);  // the contact is still the platform's
    EXPECT_EQ(link.hPlatform.pEntity, nullptr);
    EXPECT_FALSE(rider.move.flags & MOVE_OnPlatform);
    EXPECT_EQ(a.got, (std::vector<int>{MSG_Attach, MSG_Detach}));
}

TEST_F(PlayerPlatformTest, LandingOnSomethingElseDetaches) {
    StandOn(&a);
    link.UpdateAttachments(&rider);
    // MOVE_OnFloor stays set here, so only the change of floor entity can cause the detachment.
    StandOn(&b);
    link.UpdateAttachments(&rider);
    EXPECT_EQ(link.hPlatform.pEntity, nullptr);
    EXPECT_EQ(a.got, (std::vector<int>{MSG_Attach, MSG_Detach}));
    EXPECT_TRUE(b.got.empty());
}

}  // namespace
