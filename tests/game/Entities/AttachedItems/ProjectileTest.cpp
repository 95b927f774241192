// The projectile base: its record and flags, starting disabled, the messages
// of enabling and disabling, and the common impact (sound, effect with its
// three random draws, wall decals, the shock wave and the owner's hit
// notification).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Entities/Core/World.h"
#include "game/Messages/MsgListType.h"
#include "game/QVPhysics/CollisionManager.h"
#include "gameplay/TZMath.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/math/QVRand.h"
#include "support/TestCollisionManagers.h"
#include "support/game/VISFXFixture.h"
#include "support/game/TestCollisionManager.h"

namespace {

// "Layered" has the key twice, once in lower case and once with a minus sign, and "Bolt" spells
// its animation block two ways, so the table also exercises the parser. "Bolt" sets both an effect
// name and the number 55, and the first test expects the name to win.
const char* const kProjectileTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Bolt]
pCollisionEffect = "BoltSpark"
iCollisionEffectID = 55
pCollisionDecalName = "FX_DecalBladeSlash"
ProjectileAnimList
{
    pStart = "a"
    pLoop = "b"
}
pAnimations
{
    pStart = "c"
}
[Lobbed]
projectileFlags = "PF_StoppedByCollision"
[Layered]
projectileFlags = "pf_directfire"
projectileFlags = "-PF_DirectFire PF_RequiresWeaponLock"
[Wave]
pCollisionEffect = "BoltSpark"
shockWaveDamage = 30
shockWaveRadius = 200
[Crate]
iBroadcastCategories = "MLT_Explosion"
)";

// Entities that keep the messages they get.
struct ProjHeard {
    // Kept for comparing addresses only; the log never reads through it.
    const QVProp* to;
    int type;
    GameEntity* entity;  // of a MSG_Hit
    float amount;        // of a MSG_Damage
    unsigned int damageType;
};
// One log serves every listening class, so entries from different entities stand in order of
// arrival. It outlives each test, which is why the fixture empties it at both ends.
std::vector<ProjHeard>& ProjHeardLog() {
    static std::vector<ProjHeard> log;
    return log;
}
// The message type decides the cast, so the extra fields are read only for MSG_Hit and MSG_Damage;
// for other types they stay null and 0.
void ProjHear(const QVProp* to, QVMessage* msg) {
    ProjHeard h{to, msg->eType, nullptr, 0.0f, 0};
    if (msg->eType == MSG_Hit) h.entity = static_cast<MsgEntity*>(msg)->pEntity;
    if (msg->eType == MSG_Damage) {
        h.amount = static_cast<MsgDamage*>(msg)->fDamageValue;
        h.damageType = static_cast<MsgDamage*>(msg)->type;
    }
    ProjHeardLog().push_back(h);
}
std::vector<int> ProjHeardBy(const QVProp* e) {
    std::vector<int> out;
    for (const ProjHeard& h : ProjHeardLog())
        if (h.to == e) out.push_back(h.type);
    return out;
}

// Records first and then hands the message to the base class, so the actor still behaves as usual
// and anything its handler sends to a listener is logged after the message that caused it.
class ProjListeningActor : public Actor {
public:
    void Message(QVMessage* msg) override {
        ProjHear(this, msg);
        Actor::Message(msg);
    }
};
class ProjListeningCrate : public GameEntity {
public:
    void Message(QVMessage* msg) override {
        ProjHear(this, msg);
        GameEntity::Message(msg);
    }
};
class ProjListeningProjectile : public Projectile {
public:
    void Message(QVMessage* msg) override {
        ProjHear(this, msg);
        Projectile::Message(msg);
    }
};

// The sphere and the hits are given the addresses of "centre" and "info", so both are fixture
// members that last for the whole test, not locals of Body.
class ProjectileTest : public ActorPlayersFixture {
protected:
    QVCollisionManager man;
    QVVector3 centre;
    QVCollisionInfo info;
    VISFXManager visfx;
    VISFXFixture effects;
    // The collision records of the actors' bodies.
    TestCollisionManager records;

    // The effects and the decal kind that the type table names are set up before any type is made
    // from it. The log is cleared last, so nothing sent during set-up counts.
    void SetUp() override {
        effects.Start(visfx, VISFXFixture::Recorded("BoltSpark") + VISFXFixture::Recorded("ComboPointEffect") +
                                 VISFXFixture::DecalKind("FX_DecalBladeSlash", "40 30 10"));
        SetUpWith(kProjectileTypes);
        TestCollisionManagers_Start(man);
        ProjHeardLog().clear();
    }
    // The log is emptied at the end because it holds raw pointers to this test's entities.
    void TearDown() override {
        TestCollisionManagers_Stop(man);
        ActorPlayersFixture::TearDown();
        effects.Stop();
        ProjHeardLog().clear();
    }
    ProjectileDescriptor* Type(const char* name) { return Descriptor<ProjectileDescriptor, ProjListeningProjectile>(name); }
    // The owner may be null. Setup may send messages of its own, so tests that count messages
    // clear the log after this call.
    ProjListeningProjectile* Shot(const char* type, GameEntity* owner) {
        ProjListeningProjectile* p = Entity<ProjListeningProjectile>(Type(type));
        p->Setup(owner, nullptr);
        return p;
    }
    // Adds an actor with a sphere of radius 50 and points "info" at it, so a hit made with &info
    // is a hit on this actor. A second call in the same test would overwrite "centre" and "info",
    // so use it once.
    ProjListeningActor* Body(const QVVector3& at) {
        ProjListeningActor* a = Entity<ProjListeningActor>(Descriptor<ActorDescriptor, ProjListeningActor>("Fighter"));
        actors.push_back(a);
        centre = at;
        info.Init(a);
        man.AddSphere(&centre, 50.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Dynamic, &info, 0, nullptr);
        return a;
    }
    // A hit at (0, 0, -100) on a surface facing +z.
    static QVCollisionResult Hit(QVCollisionInfo* with, unsigned int mat = 0, bool collide = true) {
        QVCollisionResult r;
        // Init comes first, so that the fields set below are not overwritten and the rest hold
        // their initial values.
        r.Init();
        r.pos = QVVector3(0, 0, -100);
        r.normal = QVVector3(0, 0, 1);
        r.pInfo = with;
        r.matID = mat;
        r.bCollide = collide;
        return r;
    }
};

TEST_F(ProjectileTest, TheRecordItsFlagsAndTheClassRow) {
    ProjectileDescriptor* bolt = Type("Bolt");
    const ProjectileTemplateReflect* t = static_cast<const ProjectileTemplateReflect*>(bolt->pReflect);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->projectileFlags, (unsigned)(PF_DirectFire | PF_StoppedByCollision)) << "3 without the key";
    EXPECT_EQ(t->iCollisionEffectID, 0) << "the named effect's id in the database";
    EXPECT_EQ(t->pCollisionDecal, DecalFX::ResolveDecalDesc("FX_DecalBladeSlash"));
    EXPECT_NE(t->pCollisionDecal, nullptr);
    // Each block adds one entry. Entry 0 comes from "ProjectileAnimList", the only one that gives
    // a pLoop.
    ASSERT_EQ(t->animCount, 2) << "both spellings of the block";
    EXPECT_STREQ(t->pAnimations[0].pLoop, "b");
    // "Bolt" has neither shock wave key, so these two are the defaults.
    EXPECT_EQ(t->shockWaveDamage, -1.0f);
    EXPECT_EQ(t->shockWaveRadius, 400.0f);

    struct Case {
        const char* type;
        unsigned int flags;
        bool direct;
    } const cases[] = {
        {"Bolt", 3, true},
        {"Lobbed", PF_StoppedByCollision, false},
        {"Layered", PF_RequiresWeaponLock, false},  // the second line starts from the first's value
    };
    // For "Layered" the first line replaces the default 3 with PF_DirectFire alone; the second
    // removes that flag and adds PF_RequiresWeaponLock. Had the first line added to the default,
    // PF_StoppedByCollision would remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Projectile* p = Shot(c.type, nullptr);
        EXPECT_EQ(p->GetTemplateReflect()->projectileFlags, c.flags);
        EXPECT_EQ(p->IsEnabled(PF_DirectFire), c.direct);
    }

    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_Projectile") != 0) row++;
    // The table ends with a null name, so this stops the test before it calls through the end row.
    ASSERT_NE(row->pName, nullptr);
    QVPropDescriptor* made = row->pCreateDescFunc();
    EXPECT_NE(dynamic_cast<ProjectileDescriptor*>(made), nullptr);
    // Calling the operator directly frees the memory without running the descriptor's destructor.
    QVHeapObject::operator delete(made);
}

TEST_F(ProjectileTest, StartsDisabledAndTellsItsPropertiesWhenSwitched) {
    ProjListeningProjectile* p = Shot("Bolt", nullptr);
    ProjHeardLog().clear();
    p->Resolve();
    EXPECT_FALSE(p->IsEnabled());
    std::vector<int> heard = ProjHeardBy(p);
    // Guards the end() - 2 below. Only the last two messages are compared, as Resolve may send
    // others before them.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(std::vector<int>(heard.end() - 2, heard.end()), (std::vector<int>{MSG_Reset, MSG_Off}));
    ProjHeardLog().clear();
    p->Enable();
    EXPECT_EQ(ProjHeardBy(p), (std::vector<int>{MSG_On}));
    EXPECT_TRUE(p->Fire(QVVector3::zero, QVVector3(0, 0, -1))) << "the base launches nothing and agrees";
    EXPECT_TRUE(p->IsProjectileAvailable());
    EXPECT_FALSE(p->IsFiring());
}

// The impact effect faces back out of the surface, scattered by three draws
// of the view seed taken as c, b, a.
TEST_F(ProjectileTest, TheImpactEffectIsScatteredByThreeViewSeedDraws) {
    Projectile* p = Shot("Bolt", nullptr);
    // A known seed lets the local copy run through the same draws as OnHit.
    gViewSeed = 1234;
    int seed = 1234;
    const float c = QVRand_Float(&seed, -1.0f, 1.0f);
    const float b = QVRand_Float(&seed, -1.0f, 1.0f);
    const float a = QVRand_Float(&seed, -1.0f, 1.0f);
    QVCollisionResult r = Hit(nullptr);
    p->OnHit(r);
    // Each draw advances the seed, so equal seeds at the end show that no draw was left out or
    // added.
    EXPECT_EQ(gViewSeed, seed) << "three draws exactly";
    ASSERT_EQ(effects.Played("BoltSpark").size(), 1u);
    const EffectData& e = effects.Played("BoltSpark")[0]->baseData;
    Matrix expect = Matrix::identity;
    // The expected forward is the reversed normal plus a quarter of the draws. With a = 1 and b =
    // c = 0 it would be (0.25, 0, -1), normalised to about (0.243, 0, -0.970).
    TZMath_BuildMatrixFromFwd(&expect, Normalise(QVVector3(0, 0, -1) + QVVector3(a, b, c) * 0.25f));
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(e.mLTW.m[2][i], expect.m[2][i]) << i;
        EXPECT_FLOAT_EQ(e.mLTW.m[0][i], expect.m[0][i]) << i;
    }
    EXPECT_EQ(e.mLTW.Translation3(), r.pos);
    EXPECT_EQ(e.vColor.w, 1.0f);
    EXPECT_EQ(e.iRefPtIdx, -1);
}

// Decals go on static surfaces only, and not on those whose material says no.
TEST_F(ProjectileTest, DecalsGoOnPlainStaticSurfacesOnly) {
    ProjListeningActor* target = Body(QVVector3(0, 0, -100));
    Projectile* p = Shot("Bolt", nullptr);
    struct Case {
        bool onEntity;
        unsigned int mat;
        bool decal;
    } const cases[] = {{false, 0, true}, {true, 0, false}, {false, 0x8000, false}, {false, 0x40000, false}};
    // Decals pile up over the cases, so each is judged by the growth in their number. Each
    // refusing case differs from the first in one thing only: the entity or one material bit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mat + (c.onEntity ? 1 : 0));
        const size_t before = effects.Decals().size();
        QVCollisionResult r = Hit(c.onEntity ? &info : nullptr, c.mat);
        p->OnHit(r);
        ASSERT_EQ(effects.Decals().size(), before + (c.decal ? 1u : 0u));
        if (!c.decal) continue;
        // Index 0 is right because the first case is the only one that leaves a decal.
        const DecalStruct& d = *effects.Decals()[0];
        // The decal is lifted 0.1 along the normal, from -100 to -99.9.
        EXPECT_EQ(d.mLTW.Translation3(), QVVector3(0, 0, -99.9f));
        EXPECT_EQ(d.mLTW.m[2][2], -1.0f) << "facing along the normal";
        EXPECT_EQ(d.vScale, QVVector3(40, 30, 10)) << "the decal kind's own size";
        // Turned about the normal by the side direction (1, 0, 0): its y axis is side x normal.
        EXPECT_NEAR(d.mLTW.m[1][1], 30.0f, 1e-4f);
    }
    (void)target;
}

// The owner is told of the entity struck, only by a real collision.
TEST_F(ProjectileTest, TheOwnerHearsOfEntitiesHitByACollision) {
    ProjListeningActor* target = Body(QVVector3(0, 0, -100));
    ProjListeningActor* owner = Entity<ProjListeningActor>(Descriptor<ActorDescriptor, ProjListeningActor>("Fighter"));
    actors.push_back(owner);
    Projectile* p = Shot("Bolt", owner);
    struct Case {
        bool collide;
        bool onEntity;
        bool told;
    } const cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.collide * 2 + c.onEntity);
        ProjHeardLog().clear();
        QVCollisionResult r = Hit(c.onEntity ? &info : nullptr, 0, c.collide);
        p->OnHit(r);
        std::vector<GameEntity*> hits;
        for (const ProjHeard& h : ProjHeardLog())
            if (h.to == owner && h.type == MSG_Hit) hits.push_back(h.entity);
        // Comparing whole lists checks the entity and also that the owner is told exactly once.
        EXPECT_EQ(hits, c.told ? std::vector<GameEntity*>{target} : std::vector<GameEntity*>{});
    }
    Projectile* ownerless = Shot("Bolt", nullptr);
    QVCollisionResult r = Hit(&info);
    // No expectation follows; the call only has to get through with a null owner.
    ownerless->OnHit(r);  // tells nobody
}

// A type with a shock wave damages what lies in its sphere, credited to the
// owner, and plays the combo point effect; the default has none.
TEST_F(ProjectileTest, AShockWaveReachesTheExplosionListInItsSphere) {
    // The world is running before the crates are made, so that they can enter the lists the shock
    // wave searches.
    World* world = new World;
    world->Init();
    ProjListeningActor* owner = Entity<ProjListeningActor>(Descriptor<ActorDescriptor, ProjListeningActor>("Fighter"));
    actors.push_back(owner);
    GameEntityDescriptor* crateType = Descriptor<GameEntityDescriptor, ProjListeningCrate>("Crate");
    ProjListeningCrate* near = Entity<ProjListeningCrate>(crateType);
    ProjListeningCrate* far = Entity<ProjListeningCrate>(crateType);
    ASSERT_NE(near->pLocalToWorld, nullptr);
    // The hit is at z = -100, so this crate is 150 away, inside the radius of 200, and the other
    // is 600 away, outside it.
    near->pLocalToWorld->SetTranslation(QVVector3(0, 0, -250));
    far->pLocalToWorld->SetTranslation(QVVector3(0, 0, -700));
    for (const char* type : {"Bolt", "Wave"}) {
        SCOPED_TRACE(type);
        ProjHeardLog().clear();
        const size_t sparksBefore = effects.Played("BoltSpark").size();
        const size_t ringsBefore = effects.Played("ComboPointEffect").size();
        QVCollisionResult r = Hit(nullptr);
        Shot(type, owner)->OnHit(r);
        const bool wave = !strcmp(type, "Wave");
        std::vector<float> nearBlows;
        for (const ProjHeard& h : ProjHeardLog()) {
            // The far crate must get no message of any type, not just no damage.
            EXPECT_NE(h.to, far);
            if (h.to == near && h.type == MSG_Damage) {
                nearBlows.push_back(h.amount);
                EXPECT_EQ(h.damageType, (unsigned)DamageType_ShockWave);
            }
        }
        // One blow of the full 30, although the crate lies at three quarters of the radius: the
        // damage does not fall off with distance.
        EXPECT_EQ(nearBlows, wave ? std::vector<float>{30.0f} : std::vector<float>{});
        // The number of sparks found is expected to stop growing at EFFECT_ENVELOPED_MODELS, hence
        // the cap.
        EXPECT_EQ(effects.Played("BoltSpark").size(), std::min<size_t>(sparksBefore + 1, EFFECT_ENVELOPED_MODELS));
        ASSERT_EQ(effects.Played("ComboPointEffect").size(), ringsBefore + (wave ? 1u : 0u));
        if (wave) {
            // "Wave" runs last and is the only type to play this effect, so the first entry is its
            // ring.
            const EffectData& ring = effects.Played("ComboPointEffect")[0]->baseData;
            EXPECT_EQ(ring.mLTW.Translation3(), r.pos);
            EXPECT_EQ(ring.mLTW.m[0][0], 1.0f) << "unrotated";
        }
    }
    // The crates leave the world's lists before it goes.
    for (QVProp* e : {(QVProp*)near, (QVProp*)far}) {
        e->Deinit();
        // Taken out of the fixture's list because they are already deinitialised here. The erase
        // relies on both being in it; erasing end() would be undefined.
        props.erase(std::find(props.begin(), props.end(), e));
    }
    world->Deinit();
    delete world;
}

}  // namespace
