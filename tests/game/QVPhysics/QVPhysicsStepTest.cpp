#include "PhysicsFixture.h"
#include "support/TestGround.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "game/Messages/GameMessages.h"
#include "game/QVPhysics/QVPhysicsMessages.h"

namespace {

class GroundProp : public TZProp {
public:
    int hits = 0;
    QVProp* lastOther = reinterpret_cast<QVProp*>(1);
    void Message(QVMessage* msg) override {
        if (msg->eType != MSG_ODECollision) return;
        hits++;
        lastOther = ((ODECollisionMessage*)msg)->pCollidedProp;
    }
};

// The coloured ground of the engine's collision under a running physics world.
class PhysicsOnGround : public GroundDiscFixture {
protected:
    QVPhysics_Internal_odeGlobal& g = QVPhysics_Internal::globalPhysics;
    float savedDelta = 0;
    TZPropDescriptor desc;
    GroundProp prop;
    QVPhysicsActor_Info info;
    QVPhysicsActor_Descriptor physDesc;

    void SetUp() override {
        GroundDiscFixture::SetUp();
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = 1.0f / 60.0f;
        QVPhysics_InitModule();
        prop.pDescriptor = &desc;
        prop.colInfo.Init(&prop);
        QVVector3 one(1, 1, 1);
        info.Init(&prop, &prop.colInfo, one, &physDesc);
    }
    void TearDown() override {
        QVPhysics_DeinitModule();
        gUpdateTimeDelta = savedDelta;
        GroundDiscFixture::TearDown();
    }
    QVPhysicsActor* Ball(float y, float x = 0) {
        Matrix at = Matrix::identity;
        at.SetTranslation(QVVector3(x, y, 0));
        QVVector3 dims(5, 0, 0), offset;
        QVVector4 colour(0, 0, 0, 0);
        QVPhysicsActor* a = QVPhysics_CreateShapeExplicit(QVPhys_Sphere, at, dims, QVPhys_MoveState_Dynamic, "ball", 0,
                                                          offset, 1e-3f, &colour, 0x7, QV_DYNAMIC_SHAPES);
        QVPhysicsActor_SetUserData(a, &info);
        return a;
    }
    void Frame() {
        QVPhysics_UpdateCollisions();
        QVPhysics_UpdatePositions();
    }
};

TEST_F(PhysicsOnGround, ABallTouchingTheGroundGetsContactsItsColourAndOneMessage) {
    QVPhysicsActor* a = Ball(-5.5f);  // 0.5 into the ground at y -10
    Frame();
    EXPECT_GT(g.contactUsedCount, 0);
    // The ground's vertex colour, as stored in bytes.
    EXPECT_NEAR(Internal(a)->groundColour.x, kGroundColour.x, 0.01f);
    EXPECT_NEAR(Internal(a)->groundColour.z, kGroundColour.z, 0.01f);
    // Static geometry: one message, to the moving prop, with no collided prop.
    EXPECT_EQ(prop.hits, 1);
    EXPECT_EQ(prop.lastOther, nullptr);
    // The prop's own registration is back on after the test.
    EXPECT_TRUE(prop.colInfo.bEnabled);
    // It rests on the ground: the row solver holds it up.
    for (int i = 0; i < 30; i++) Frame();
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_NEAR(p.y, -5, 1.0f);
}

TEST_F(PhysicsOnGround, ASleepingBallMakesNoContactsAndSendsNothing) {
    QVPhysicsActor* a = Ball(-5.5f);
    QVPhysicsActor_Sleep(a);
    Frame();
    EXPECT_EQ(prop.hits, 0);
    EXPECT_EQ(g.contactUsedCount, 0);
}

TEST_F(PhysicsOnGround, AFastFallIsStoppedAtTheGround) {
    QVPhysicsActor* a = Ball(20);
    QVVector3 v(0, -3000, 0);  // 50 a frame: through the ground in one step
    QVPhysicsActor_SetLinearVelocity(a, &v);
    Frame();
    QVVector3 p;
    QVPhysicsActor_GetPosition(a, &p, -1);
    EXPECT_GT(p.y, -6);
}

// Crates of side 10 standing on the ground, and what they do over some frames.
class CratesOnGround : public PhysicsOnGround {
protected:
    std::vector<QVPhysicsActor*> crates;

    void Crate(float x, float y, float z) {
        Matrix at = Matrix::identity;
        at.SetTranslation(QVVector3(x, y, z));
        QVVector3 dims(10, 10, 10), offset;
        QVVector4 colour(0, 0, 0, 0);
        crates.push_back(QVPhysics_CreateShapeExplicit(QVPhys_Box, at, dims, QVPhys_MoveState_Dynamic, "crate", 0,
                                                       offset, 1e-3f, &colour, 0x7, QV_DYNAMIC_SHAPES));
        ASSERT_NE(crates.back(), nullptr);
    }
    // The lowest crate centre over the frames, and how many crates sleep at the end.
    float Run(int frames, int* asleep) {
        float lowest = 1e9f;
        for (int f = 0; f < frames; f++) {
            Frame();
            for (QVPhysicsActor* c : crates) {
                QVVector3 p;
                QVPhysicsActor_GetPosition(c, &p, -1);
                lowest = std::min(lowest, p.y);
            }
        }
        *asleep = 0;
        for (QVPhysicsActor* c : crates) *asleep += QVPhysicsActor_IsSleeping(c) ? 1 : 0;
        return lowest;
    }
};

// More crates on the ground than the contact pool holds four floor contacts
// for (the pool cut down to 150 joints): each keeps its support, none sinks,
// and all come to rest, whatever order the solver takes its rows in. The
// solver's row order and its first step are fixed, as they are in the game
// after its first frame, so that the outcome does not hang on the tests before.
// Under some orders a crate once lost all four joints in one frame: ranks
// taken in the order joints were attached went stale, and other crates' later
// supports took the joints of its first.
class CrowdedFloor : public CratesOnGround, public ::testing::WithParamInterface<unsigned long> {};

TEST_P(CrowdedFloor, HoldsEveryCrateUp) {
    const bool savedSwitch = g_ODE_useNewQuickStep;
    const unsigned long savedSeed = dRandGetSeed();
    g_ODE_useNewQuickStep = true;
    dRandSetSeed(GetParam());
    g.contactFreeCount = 150;
    for (int i = 0; i < 64; i++) Crate((i % 8) * 22.0f - 77, -4.9f, (i / 8) * 22.0f - 77);
    int asleep = 0;
    const float lowest = Run(120, &asleep);
    EXPECT_GT(lowest, -6.0f);
    EXPECT_EQ(asleep, (int)crates.size());
    g_ODE_useNewQuickStep = savedSwitch;
    dRandSetSeed(savedSeed);
}

INSTANTIATE_TEST_SUITE_P(RowOrders, CrowdedFloor, ::testing::Values(0ul, 849655170ul, 1ul, 12345ul, 3735928559ul));

// A pyramid of fourteen crates (three by three, two by two, one) settles and
// falls asleep, and no crate sinks into the ground.
TEST_F(CratesOnGround, ASmallPyramidComesToRest) {
    for (int layer = 0, side = 3; side > 0; layer++, side--)
        for (int i = 0; i < side * side; i++) {
            const float off = (side - 1) * 5.0f;
            Crate((i % side) * 10.0f - off, -5.0f + layer * 10.0f, (i / side) * 10.0f - off);
        }
    ASSERT_EQ(crates.size(), 14u);
    int asleep = 0;
    const float lowest = Run(300, &asleep);
    EXPECT_GT(lowest, -6.0f);
    EXPECT_EQ(asleep, 14);
    QVVector3 top;
    QVPhysicsActor_GetPosition(crates.back(), &top, -1);
    EXPECT_NEAR(top.y, 15, 1.0f);
}

// Crates standing on crates, kept awake: once settled each keeps its contacts
// frame after frame and stays still. Resting contacts at no depth at all come
// and go with the least tilt (a face held by one corner for a frame drops and
// rocks), which kept a pile awake.
TEST_F(CratesOnGround, StackedCratesStayStillOnTheirContacts) {
    // Away from the ground's diagonal edge (x = z).
    for (int t = 0; t < 4; t++)
        for (int k = 0; k < 2; k++) Crate((t % 2) * 20.0f - 40 + k * 1.5f, -4.9f + k * 12.0f, (t / 2) * 20.0f + 20 - k);
    pPhysics->SetAutoDisable(false);
    for (int f = 0; f < 60; f++) Frame();
    float fastest = 0, spin = 0;
    int fewest = 1 << 30;
    for (int f = 0; f < 60; f++) {
        Frame();
        for (QVPhysicsActor* c : crates) {
            QVVector3 v, w;
            QVPhysicsActor_GetLinearVelocity(c, &v, -1);
            Internal(c)->GetAngularVel(&w);
            fastest = std::max(fastest, sqrtf(v.Dot()));
            spin = std::max(spin, sqrtf(w.Dot()));
            const dBodyID b = Internal(c)->ODEdata.body;
            int n = 0;
            for (int i = 0; i < g.contactUsedCount; i++)
                n += g.contactUsedList[i]->body[0] == b || g.contactUsedList[i]->body[1] == b;
            fewest = std::min(fewest, n);
        }
    }
    // Below the thresholds that let a body sleep (20 and 0.8).
    EXPECT_LT(fastest, 2.0f);
    EXPECT_LT(spin, 0.08f);
    EXPECT_GE(fewest, 4);
}

// A game entity that counts the engine-collision messages it is sent.
class EntityBall : public GameEntity {
public:
    int hits = 0;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_ODECollision) hits++;
    }
};

// The same ground, of a material that players pass through ("PlayerIgnore"),
// under the body of a game entity. (A collision model it must be: sphere and
// capsule items answer no contact queries, so a body makes no contacts with
// them whatever its mask.)
class EntityOnPlayerIgnoreGround : public PhysicsOnGround {
protected:
    GameEntityDescriptor entityDesc;
    EntityBall entity;

    EntityOnPlayerIgnoreGround() { groundMaterialFlags = 0x4000; }
    void SetUp() override {
        PhysicsOnGround::SetUp();
        entityDesc.searchMask |= GESM_GameEntity;
        entity.pDescriptor = &entityDesc;
        entity.colInfo.Init(&entity);
        QVVector3 one(1, 1, 1);
        info.Init(&entity, &entity.colInfo, one, &physDesc);
    }
    void TearDown() override {
        entity.pDescriptor = nullptr;
        PhysicsOnGround::TearDown();
    }
};

// The body takes the collision object's ignore mask of its entity type: with
// "PlayerIgnore" in it the ground makes no contacts, sends nothing and does
// not stop a fast fall; with the mask cleared the same ground holds it.
TEST_F(EntityOnPlayerIgnoreGround, TheBodyPassesOverTheMaterialsItsCollisionObjectIgnores) {
    struct Case {
        unsigned int ignore;
        bool collides;
    } cases[] = {{0x4000, false}, {0x4004, false}, {0x8000, true}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ignore);
        entityDesc.colObjDesc.ignoreMatID = c.ignore;
        entity.hits = 0;
        Ball(-5.5f);  // 0.5 into the ground at y -10
        QVPhysicsActor* falling = Ball(20, 40);
        QVVector3 v(0, -3000, 0);  // 50 a frame: through the ground in one step
        QVPhysicsActor_SetLinearVelocity(falling, &v);
        Frame();
        EXPECT_EQ(g.contactUsedCount > 0, c.collides);
        EXPECT_EQ(entity.hits > 0, c.collides);
        QVVector3 p;
        QVPhysicsActor_GetPosition(falling, &p, -1);
        EXPECT_EQ(p.y > -6, c.collides) << p.y;
        QVPhysics_DeinitModule();  // a fresh world for the next case
        QVPhysics_InitModule();
    }
}

}  // namespace
