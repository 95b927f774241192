/*
 * Checks that an entity enters the world's broadcast lists named in its type's data, hears
 * messages sent to them, and leaves them on Deinit. The world is created before the entity loads,
 * so there is a registry to join.
 */
#include <vector>

#include "game/Entities/EntityFixture.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"

namespace {

struct Counter : public GameEntity {
    int received = 0;
    void Message(QVMessage* msg) override {
        received++;
        GameEntity::Message(msg);
    }
};

// Entities join the world's registry as they finish loading and leave every
// list when torn down.
TEST_F(EntityTest, EntitiesJoinAndLeaveTheWorldsBroadcastLists) {
    World* world = new World;
    world->Init();
    Load("[Crate]\niBroadcastCategories = \"MLT_Actors|MLT_Explosion\"\n");
    Counter* e = Entity<Counter>(Type<Counter>("Crate"));
    EXPECT_TRUE(world->BroadcastListExists(e, MLT_Explosion));
    EXPECT_FALSE(world->BroadcastListExists(e, MLT_ForceTargets));

    world->BroadcastListAdd(e, MLT_ForceTargets);  // joined later
    QVMessage msg = {MSG_Open, nullptr};
    // The entity is in both lists, so one broadcast reaches it twice.
    world->BroadcastMessage(&msg, MLT_Actors | MLT_ForceTargets);
    EXPECT_EQ(e->received, 2);
    // Only this bounded broadcast counts, taking the total from 2 to 3: the next one names e as
    // the exception, and the last is centred 500 away with reach 10.
    world->BroadcastMessage(&msg, QVVector4(0, 0, 0, 10), MLT_Explosion, nullptr);
    world->BroadcastMessage(&msg, QVVector4(0, 0, 0, 10), MLT_Explosion, e);
    world->BroadcastMessage(&msg, QVVector4(500, 0, 0, 10), MLT_Explosion, nullptr);
    EXPECT_EQ(e->received, 3);

    e->Deinit();
    props.clear();
    // -1 sets every bit, so this asks about all lists at once.
    EXPECT_FALSE(world->BroadcastListExists(e, -1));
    world->Deinit();
    delete world;
    EXPECT_EQ(World::Get(), nullptr);
}

}  // namespace
