// Laser bolts: the pool and its refusals, the flight and its end, the light
// that stays behind, a bolt sent back by a deflection (its later hits count
// for the deflector) and a muzzle inside a wall.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/AttachedItems/Laser.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/GameMessageQueries.h"
#include "game/Entities/PropCreationTable.h"
#include "game/QVPhysics/CollisionManager.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/game/TestVISFX.h"

namespace {

const char* const kLaserTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Blaster]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
damageType = "DamageType_Blaster"
damageAmount = 10
rateofFire = 1000
[Bolt]
lightColour = 0.5 0.25 1 1
lightRadius = 80
[Wall]
)";

constexpr float kLaserDt = 1.0f / 60.0f;

struct LaserBlow {
    const GameEntity* to;
    GameEntity* sender;
    float amount;
};
std::vector<LaserBlow>& LaserBlows() {
    static std::vector<LaserBlow> blows;
    return blows;
}

// An actor that keeps the blows it gets and may send bolts straight back.
class Deflector : public Actor {
public:
    bool deflects = false;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) {
            MsgDamage* d = static_cast<MsgDamage*>(msg);
            LaserBlows().push_back({this, d->pSender, d->fDamageValue});
            if (deflects) {
                d->responseType = DR_Reflected;
                d->vReflectVel = -d->m_damageVel;
                return;
            }
        }
        Actor::Message(msg);
    }
};

class LaserTest : public ActorPlayersFixture {
protected:
    static constexpr int kMaxBodies = 4;
    QVCollisionManager man;
    QVVector3 centres[kMaxBodies];
    QVCollisionInfo infos[kMaxBodies];
    int bodies = 0;
    float savedDelta = 0.0f;
    VISFXManager visfx;
    std::optional<CollisionManager> records;
    CollisionManager* savedRecords = nullptr;
    std::vector<Laser*> lasers;

    void SetUp() override {
        savedRecords = CollisionManager::pInstance;
        records.emplace();
        SetUpWith(kLaserTypes);
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = kLaserDt;
        QVCollision_Init();
        man.Init(nullptr, -1, nullptr, 0);
        QVCollision_AddManager(&man);
        GameLightManager::InitModule();
        TestVISFX_Reset();
        LaserBlows().clear();
    }
    void TearDown() override {
        for (Laser* l : lasers) l->Disable();  // the lights go back before their manager
        GameLightManager::DeinitModule();
        QVCollision_RemoveManager(&man);
        man.Deinit();
        QVCollision_Deinit();
        gUpdateTimeDelta = savedDelta;
        ActorPlayersFixture::TearDown();
        records.reset();
        CollisionManager::pInstance = savedRecords;
        TestVISFX_Reset();
        LaserBlows().clear();
    }
    // A body of radius 50 at the position, of the entity (none: the world).
    void Body(QVProp* owner, const QVVector3& at, QVCollisionMode mode = QVCM_Dynamic) {
        ASSERT_LT(bodies, kMaxBodies);
        centres[bodies] = at;
        infos[bodies].Init(owner);
        man.AddSphere(&centres[bodies], 50.0f, 0.0f, QVVector4(1, 1, 1, 1), mode, &infos[bodies], 0, nullptr);
        bodies++;
    }
    Deflector* Place(const QVVector3& at, bool body) {
        Deflector* a = Entity<Deflector>(Descriptor<ActorDescriptor, Deflector>("Fighter"));
        actors.push_back(a);
        if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(at);
        if (body) Body(a, at);
        return a;
    }
    // A blaster held by the owner, its laser set up; it fires from `muzzle`.
    ProjectileWeapon* Blaster(Actor* owner, const QVVector3& muzzle) {
        ProjectileWeapon* w = Entity<ProjectileWeapon>(Descriptor<ProjectileWeaponDescriptor, ProjectileWeapon>("Blaster"));
        Laser* l = Entity<Laser>(Descriptor<LaserDescriptor, Laser>("Bolt"));
        lasers.push_back(l);
        w->m_pProjectile = l;
        w->Setup(owner);
        Matrix m = Matrix::identity;
        m.SetTranslation(muzzle);
        w->TeleportTransform(m);
        return w;
    }
    static Laser* LaserOf(ProjectileWeapon* w) { return static_cast<Laser*>(w->m_pProjectile); }
    // Updates weapon and laser for the frames.
    static void Frames(ProjectileWeapon* w, int n) {
        for (int i = 0; i < n; i++) {
            w->Update();
            LaserOf(w)->Update();
        }
    }
};

TEST_F(LaserTest, ThePoolRefusesTheSeventhBoltWithinABoltsLife) {
    Deflector* owner = Place(QVVector3(0, 0, 0), false);
    ProjectileWeapon* w = Blaster(owner, QVVector3(0, 100, -60));
    Laser* l = LaserOf(w);
    const LaserTemplateReflect* t = l->GetLaserTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->numOfBulletsActiveAtOnetime, 6);
    EXPECT_EQ(t->iAttackFlags, (unsigned)AttackActionFlags_AnimatedDeath);
    int fired = 0;
    for (int f = 0; f < 7; f++) {
        fired += w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true);
        Frames(w, 1);
    }
    EXPECT_EQ(fired, 6);
    EXPECT_EQ(w->GetNumRounds(), 14) << "the refused shot costs no round";
    EXPECT_FALSE(w->IsReady());
    // A bolt lives range / speed = 0.833 s; then the pool has room again and the laser switches off.
    Frames(w, 40);
    EXPECT_EQ(l->bullets.Count(), 6);
    Frames(w, 10);
    EXPECT_EQ(l->bullets.Count(), 0);
    EXPECT_FALSE(l->IsEnabled());
    EXPECT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
}

// The light stays where the shot left and goes out after 0.3 s.
TEST_F(LaserTest, ABoltsLightStaysAtTheMuzzleForAMoment) {
    Deflector* owner = Place(QVVector3(0, 0, 0), false);
    ProjectileWeapon* w = Blaster(owner, QVVector3(0, 100, -60));
    ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    Bullet* b = LaserOf(w)->bullets.Begin();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->pLight, nullptr);
    GameLight* light = b->pLight;
    EXPECT_EQ(QVVector3(light->pos.x, light->pos.y, light->pos.z), QVVector3(0, 100, -60));
    EXPECT_FLOAT_EQ(light->color.x, 0.75f);
    EXPECT_FLOAT_EQ(light->fInvRadiusSq, 1.0f / 6400.0f);
    Frames(w, 17);
    EXPECT_EQ(b->pLight, light);
    EXPECT_EQ(QVVector3(light->pos.x, light->pos.y, light->pos.z), QVVector3(0, 100, -60)) << "it does not follow";
    Frames(w, 2);
    EXPECT_EQ(b->pLight, nullptr);
}

// A bolt that hits an actor damages it and ends there; one sent back flies
// the other way with a fresh life and its later hits count for the deflector.
TEST_F(LaserTest, ADeflectedBoltTurnsBackAndCreditsTheDeflector) {
    Deflector* owner = Place(QVVector3(0, 0, 0), false);
    Deflector* guard = Place(QVVector3(0, 100, -600), true);
    Deflector* behind = Place(QVVector3(0, 100, 600), true);
    guard->deflects = true;
    ProjectileWeapon* w = Blaster(owner, QVVector3(0, 100, -60));
    ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    Laser* l = LaserOf(w);
    Frames(w, 6);  // 600 a frame at 6000 per second... 100 a frame: the guard's body after about five
    ASSERT_EQ(LaserBlows().size(), 1u);
    EXPECT_EQ(LaserBlows()[0].to, guard);
    EXPECT_EQ(LaserBlows()[0].sender, owner);
    EXPECT_FLOAT_EQ(LaserBlows()[0].amount, 10.0f);
    Bullet* b = l->bullets.Begin();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->pReflector, guard);
    EXPECT_EQ(b->vDir, QVVector3(0, 0, 1));
    EXPECT_FALSE(b->bIgnoreCollision);
    Frames(w, 14);
    ASSERT_EQ(LaserBlows().size(), 2u) << "the guard is not struck again on the way back";
    EXPECT_EQ(LaserBlows()[1].to, behind);
    EXPECT_EQ(LaserBlows()[1].sender, guard);
    Frames(w, 1);
    EXPECT_TRUE(l->bullets.IsEmpty()) << "it ends at the hit";
}

TEST_F(LaserTest, AMuzzleInsideAWallHitsItAtLaunch) {
    Deflector* owner = Place(QVVector3(0, 0, 0), false);
    Body(nullptr, QVVector3(0, 100, -60), QVCM_Static);
    ProjectileWeapon* w = Blaster(owner, QVVector3(0, 100, -60));
    ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    Bullet* b = LaserOf(w)->bullets.Begin();
    ASSERT_NE(b, nullptr);
    EXPECT_LE(b->fLife, 0.0f) << "it ends in its first update";
    EXPECT_EQ(TestVISFX().effects.size(), 1u) << "the impact";
    Frames(w, 1);
    EXPECT_TRUE(LaserOf(w)->bullets.IsEmpty());
}

TEST_F(LaserTest, TheClassRow) {
    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_Laser") != 0) row++;
    ASSERT_NE(row->pName, nullptr);
    QVPropDescriptor* made = row->pCreateDescFunc();
    EXPECT_NE(dynamic_cast<LaserDescriptor*>(made), nullptr);
    QVHeapObject::operator delete(made);
}

}  // namespace
