/*
 * Checks the two kinds of handle that refer to an entity by pointer and unique id together. A
 * handle is valid while its stored id equals the entity's present one, so giving the entity a new
 * id makes older handles stale. The fixture puts three actors in the prop resolver and two of them
 * in player slots, and the tests then resolve handles from numbers and names through those tables.
 * Entity and actor handles differ in how they copy, compare and treat names they do not know.
 */
#include "game/GameUser/GameActorHandle.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/Entities/Actors/Core/Actor.h"
#include "qv/core/QVResource.h"
#include "qv/scene/QVSceneManager.h"
#include "support/game/TestPlayers.h"

namespace {

// Overrides Message to note the type of each message instead of acting on it, so a test can tell
// who received what and how often.
struct Listener : public Actor {
    std::vector<int> ids;
    void Message(QVMessage* m) override { ids.push_back(m->eType); }
};

// Registers props[2] (id 7) with the resolver but gives it no player slot, so tests can use it as
// a starting value that no player name yields.
class HandleTest : public ::testing::Test {
protected:
    Listener props[3];  // unique ids 1, 2 and 7
    PlayerManager players;

    void SetUp() override {
        TestPlayers_Reset();
        QVSceneManager::PropResolver_Init();
        const int ids[3] = {1, 2, 7};
        for (int i = 0; i < 3; i++) {
            props[i].uniqueID = ids[i];
            QVSceneManager::PropResolver_Add(&props[i], "p");
        }
        TestPlayers_SetActor(0, &props[0]);
        TestPlayers_SetActor(1, &props[1]);
    }
    void TearDown() override {
        // The resolver and the player slots point into props, so both are emptied while the actors
        // still exist.
        QVSceneManager::PropResolver_Deinit();
        TestPlayers_Reset();
    }
};

TEST_F(HandleTest, ReuseMakesHandlesStaleAndOnlyCopyConstructionRereadsTheId) {
    GameEntityHandle h(&props[2]);
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.uUID, 7u);
    // The handle keeps 7 while the entity moves on to another id, and that mismatch alone makes it
    // invalid; the pointer has not changed.
    props[2].AssignUID();
    ASSERT_NE(props[2].uniqueID, 7);
    EXPECT_FALSE(h.IsValid());

    GameEntityHandle constructed(h);
    EXPECT_TRUE(constructed.IsValid()) << "a copy-constructed handle reads the entity's present id";
    EXPECT_EQ(constructed.uUID, (unsigned int)props[2].uniqueID);
    GameEntityHandle assigned;
    assigned = h;
    EXPECT_FALSE(assigned.IsValid()) << "an assigned copy keeps the stale id";
    EXPECT_TRUE(assigned == h);
    // Both point at the same entity, but one holds the new id and the other still holds 7.
    EXPECT_FALSE(constructed == h);

    // Actor handles copy the stored id both ways.
    props[1].uniqueID = 2;
    GameActorHandle a(&props[1]);
    // The handle a holds 2 while the actor now has 20. The copy carries the 2 along and is
    // invalid; a handle made from the actor itself reads 20.
    props[1].uniqueID = 20;
    GameActorHandle copy(a);
    EXPECT_FALSE(copy.IsValid());
    GameActorHandle fresh(&props[1]);
    // For the same actor under two ids both operators give false, so one cannot be written as the
    // negation of the other.
    EXPECT_FALSE(fresh != a) << "!= compares pointers only";
    EXPECT_FALSE(fresh == a) << "== compares the ids too";
}

TEST_F(HandleTest, EmptyHandlesAreInvalidAndEqual) {
    GameEntityHandle a, b((GameEntity*)nullptr);
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(a == b);
    EXPECT_EQ(b.uUID, 0u);
    StaticArray<GameEntityHandle, 16> array;
    for (int i = 0; i < array.Size(); i++) EXPECT_TRUE(array[i] == a);
    GameActorHandle actor;
    EXPECT_FALSE(actor.IsValid());
}

TEST_F(HandleTest, EntityHandlesResolveNumbersAndPlayerNames) {
    struct Case {
        const char* name;
        GameEntity* expected;
    } cases[] = {
        {"7", &props[2]},        {"player2", &props[1]}, {"PLAYER1", &props[0]},
        {"Player1x", &props[0]}, {"Player3", nullptr},   {"Boss", nullptr},
        {"0", nullptr},          {"5", nullptr},
    };
    // A prop that is no entity resolves to nothing rather than to a wrong pointer.
    QVProp plain;
    // Registered under 5, so the "5" case does find a prop and is turned down for its type, not
    // for a missing id.
    plain.uniqueID = 5;
    QVSceneManager::PropResolver_Add(&plain, "plain");
    for (const Case& c : cases) {
        // Each case starts from a valid handle, which shows that a failed lookup clears both
        // pointer and id. Player names match by prefix in either case, so "Player1x" finds player
        // 1.
        GameEntityHandle h(&props[2]);
        h.Resolve(c.name);
        EXPECT_EQ(h.pEntity, c.expected) << c.name;
        EXPECT_EQ(h.uUID, c.expected ? (unsigned int)c.expected->uniqueID : 0u) << c.name;
        EXPECT_EQ(h.IsValid(), c.expected != nullptr) << c.name;
    }
    GameEntityHandle untouched(&props[2]);
    // A null name, unlike an unknown one, leaves the handle alone.
    untouched.Resolve((const char*)nullptr);
    EXPECT_EQ(untouched.pEntity, &props[2]);
}

TEST_F(HandleTest, ActorHandlesTakeOnlyExactPlayerNames) {
    struct Case {
        const char* name;
        Actor* expected;
    } cases[] = {
        {"Player1", &props[0]}, {"pLAYER2", &props[1]}, {"Player1x", &props[2]}, {"7", &props[2]},
        {"Player", &props[2]},
    };
    for (const Case& c : cases) {
        // Starting at props[2] tells an untouched handle from an emptied one. Even "7" changes
        // nothing, since text is not read as an id here.
        GameActorHandle h(&props[2]);
        h.Resolve(c.name);
        EXPECT_EQ(h.pActor, c.expected) << c.name << ": other names leave the handle as it was";
    }
    GameActorHandle h;
    h.Resolve(2);
    EXPECT_EQ(h.pActor, &props[1]);
    // An unknown number empties the handle, whereas an unknown name leaves it as it was.
    h.Resolve(99);
    EXPECT_EQ(h.pActor, nullptr);
    EXPECT_EQ(h.uUID, 0u);
    QVProp plain;
    plain.uniqueID = 5;
    QVSceneManager::PropResolver_Add(&plain, "plain");
    h.Resolve(5);
    EXPECT_EQ(h.pActor, nullptr) << "a prop that is no entity";
    EXPECT_FALSE(h.IsValid());

    TestPlayers_SetActor(1, nullptr);
    GameActorHandle empty(&props[2]);
    empty.Resolve("Player2");
    EXPECT_EQ(empty.pActor, nullptr) << "an empty slot empties the handle";
    EXPECT_EQ(empty.uUID, 0u);
}

TEST_F(HandleTest, MessagesGoToTheEntity) {
    GameEntityHandle e(&props[0]);
    GameActorHandle a(&props[1]);
    QVMessage m = {29, nullptr};
    e.Message(&m);
    a.Message(&m);
    // A single entry in each list shows that each handle delivered once, and only to its own
    // entity.
    EXPECT_EQ(props[0].ids, std::vector<int>{29});
    EXPECT_EQ(props[1].ids, std::vector<int>{29});
}

}  // namespace
