// Laser bolts: the pool and its refusals, the flight and its end, the light
// that stays behind, a bolt sent back by a deflection (its later hits count
// for the deflector) and a muzzle inside a wall. Plasma bolts: their share of
// a charge in damage and thickness, and passing through what takes the hit.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "../Actors/ActorBodiesFixture.h"
#include "game/Entities/AttachedItems/Laser.h"
#include "game/Entities/AttachedItems/PlasmaBlast.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/GameUser/PlayerInfo.h"
#include "game/QVPhysics/CollisionManager.h"
#include "platform/GXHost.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "support/TestModel.h"
#include "support/game/TestBrain.h"
#include "support/game/TestCollisionManager.h"
#include "support/game/VISFXFixture.h"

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
pCollisionEffect = "Impact"
[Plasma]
pCollisionEffect = "Impact"
[Wide]
bulletRadius = 20
lengthMultiplier = 3
pMaterialName = "BoltGlow"
[Glyd]
defaultAbilities = "AA_Biped"
eGameActorType = GAT_Glyd
[Walker]
defaultAbilities = "AA_Biped"
eGameActorType = GAT_MiteMekkan
[Wall]
)";

constexpr float kLaserDt = 1.0f / 60.0f;

struct LaserBlow {
    const GameEntity* to;
    GameEntity* sender;
    float amount;
    bool dat, player;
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
            LaserBlows().push_back({this, d->pSender, d->fDamageValue, d->bDATDamage, d->bPlayerDamage});
            if (deflects) {
                d->responseType = DR_Reflected;
                d->vReflectVel = -d->m_damageVel;
                return;
            }
        }
        Actor::Message(msg);
    }
};

class LaserTest : public ActorBodiesFixture {
protected:
    VISFXManager visfx;
    VISFXFixture effects;
    TestCollisionManager records;
    std::vector<Projectile*> lasers;

    void SetUp() override {
        effects.Start(visfx, VISFXFixture::Recorded("Impact"));
        SetUpWith(kLaserTypes, kLaserDt);
        GameLightManager::InitModule();
        LaserBlows().clear();
    }
    void TearDown() override {
        for (Projectile* l : lasers) l->Disable();  // the lights go back before their manager
        GameLightManager::DeinitModule();
        ActorBodiesFixture::TearDown();
        effects.Stop();
        LaserBlows().clear();
    }
    Deflector* Place(const QVVector3& at, bool body, const char* type = "Fighter") {
        Deflector* a = Entity<Deflector>(Descriptor<ActorDescriptor, Deflector>(type));
        actors.push_back(a);
        if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(at);
        if (body) Body(a, at);
        return a;
    }
    // A blaster held by the owner, its laser (or plasma blast) set up; it fires from `muzzle`.
    template <class P = Laser, class D = LaserDescriptor>
    ProjectileWeapon* Blaster(Actor* owner, const QVVector3& muzzle, const char* shot = "Bolt") {
        ProjectileWeapon* w = Entity<ProjectileWeapon>(Descriptor<ProjectileWeaponDescriptor, ProjectileWeapon>("Blaster"));
        P* l = Entity<P>(Descriptor<D, P>(shot));
        lasers.push_back(l);
        w->m_pProjectile = l;
        w->Setup(owner);
        Matrix m = Matrix::identity;
        m.SetTranslation(muzzle);
        w->TeleportTransform(m);
        return w;
    }
    static Laser* LaserOf(ProjectileWeapon* w) { return static_cast<Laser*>(w->m_pProjectile); }
    static PlasmaBlast* PlasmaOf(ProjectileWeapon* w) { return static_cast<PlasmaBlast*>(w->m_pProjectile); }
    ProjectileWeapon* PlasmaGun(Actor* owner, const QVVector3& muzzle) {
        return Blaster<PlasmaBlast, PlasmaBlastDescriptor>(owner, muzzle, "Plasma");
    }
    // Updates weapon and its projectile for the frames.
    static void Frames(ProjectileWeapon* w, int n) {
        for (int i = 0; i < n; i++) {
            w->Update();
            w->m_pProjectile->Update();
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
    ASSERT_EQ(effects.Played("Impact").size(), 1u) << "the impact";
    Frames(w, 1);
    EXPECT_TRUE(LaserOf(w)->bullets.IsEmpty());
}

// A player's bolt: the steady hand's bonus while crouch-firing, the vehicle
// ace's while riding (either way once bought). A shot is a player's by the
// brain that steers its owner: a robot that a player drives takes the
// player's brain and fires for its driver, and the damage of a driven robot
// of the four kinds is marked as such.
TEST_F(LaserTest, APlayersBoltCarriesTheBonusesItsPlayerBought) {
    Deflector* target = Place(QVVector3(0, 100, -600), true);
    PlayerGlobals globals;
    float steady[1] = {1.5f}, ace[1] = {2.0f};
    globals.SteadyHand_fDamageMultiplier = steady;
    globals.iSteadyHandDamageMultiplierCount = 1;
    globals.VehicleAce_fDamageMultiplier = ace;
    globals.iVehicleAceDamageMultiplierCount = 1;
    players.m_pPlayerGlobals = &globals;
    PlayerInfo info;
    TestBrain playerBrain, aiBrain;
    playerBrain.player = true;
    const unsigned int bought = g_SaveGameData.boughtData.combatBought;
    enum Shooter { OnFoot, Glyd, Walker };
    struct Case {
        IBrain* brain;  // steering the player's actor, and the robot it drives
        bool crouching;
        unsigned int combatBought;  // bit 1: steady hand, bit 3: vehicle ace
        Shooter shooter;            // the player's actor itself, or the robot it drives
        float amount;
        bool dat, player;
    } const cases[] = {
        {nullptr, true, 0xa, OnFoot, 10.0f, false, false},  // no brain: not a player's shot
        {&aiBrain, true, 0xa, OnFoot, 10.0f, false, false},  // the player's actor under the AI's control
        {&aiBrain, false, 0x8, Glyd, 10.0f, false, false},   // a robot driven by the AI
        {&playerBrain, false, 0xa, OnFoot, 10.0f, false, true},
        {&playerBrain, true, 0x0, OnFoot, 10.0f, false, true},
        {&playerBrain, true, 0x2, OnFoot, 15.0f, false, true},
        {&playerBrain, true, 0xa, Glyd, 30.0f, false, true},  // crouch-firing on a mount: both, and no robot mark
        {&playerBrain, false, 0x0, Glyd, 10.0f, true, true},
        {&playerBrain, false, 0x8, Glyd, 20.0f, true, true},
        {&playerBrain, false, 0x8, Walker, 20.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        LaserBlows().clear();
        g_SaveGameData.boughtData.combatBought = c.combatBought;
        Deflector* player = Place(QVVector3(0, 0, 0), false);
        player->pPlayerInfo = &info;
        player->pBrain = c.brain;
        if (c.crouching) player->pSM->iState = ACTORSTATE_CrouchingFire;
        Deflector* shooter = player;
        if (c.shooter != OnFoot) {
            shooter = Place(QVVector3(0, 0, 0), false, c.shooter == Glyd ? "Glyd" : "Walker");
            shooter->pBrain = c.brain;
            player->m_mount.hActor = shooter;
        }
        // A robot's weapons fire for its driver (the damager given to the shot).
        ProjectileWeapon* w = Blaster(shooter, QVVector3(0, 100, -60));
        ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, shooter == player ? nullptr : player, true));
        Frames(w, 6);
        ASSERT_EQ(LaserBlows().size(), 1u);
        EXPECT_EQ(LaserBlows()[0].to, target);
        EXPECT_EQ(LaserBlows()[0].sender, player);
        EXPECT_FLOAT_EQ(LaserBlows()[0].amount, c.amount);
        EXPECT_EQ(LaserBlows()[0].dat, c.dat);
        EXPECT_EQ(LaserBlows()[0].player, c.player);
        player->pPlayerInfo = nullptr;
        player->pBrain = shooter->pBrain = nullptr;
        player->m_mount.hActor = nullptr;
    }
    g_SaveGameData.boughtData.combatBought = bought;
    globals.SteadyHand_fDamageMultiplier = globals.VehicleAce_fDamageMultiplier = nullptr;
    globals.iSteadyHandDamageMultiplierCount = globals.iVehicleAceDamageMultiplierCount = 0;
    players.m_pPlayerGlobals = nullptr;
}

// Each bolt is the beam model, its sides scaled by a tenth of "bulletRadius"
// and its length by "lengthMultiplier", at the bolt's head, in the type's
// material (given back to the model after the draw).
TEST_F(LaserTest, EachBoltIsTheBeamModelStretchedAlongItsFlight) {
    TestModel_Serve("FX_BeamLaser", {"M_Beam"}, {});
    Deflector* owner = Place(QVVector3(0, 0, 0), false);
    ProjectileWeapon* w = Blaster(owner, QVVector3(0, 100, -60), "Wide");
    Laser* l = LaserOf(w);
    const LaserDescriptor* d = static_cast<const LaserDescriptor*>(l->pDescriptor);
    ASSERT_NE(d->pLaserModel, nullptr);
    GXHostClearLog();
    l->DrawAlpha();
    EXPECT_EQ(GXHostCount(GXCMD_Draw), 0u) << "no bolt, no draw";
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
        Frames(w, 1);
    }
    GXHostClearLog();
    l->DrawAlpha();
    EXPECT_EQ(GXHostCount(GXCMD_Draw), 2u) << "one quad a bolt";
    const Matrix* m = QVModel_GetWorldMatrix(d->pLaserModel);
    const Bullet* last = l->bullets.end() - 1;
    EXPECT_NEAR(m->XAxis3().Mag3(), 2.0f, 1e-4f);
    EXPECT_NEAR(m->YAxis3().Mag3(), 2.0f, 1e-4f);
    EXPECT_NEAR(m->ZAxis3().Mag3(), 3.0f, 1e-4f);
    EXPECT_EQ(m->Translation3(), last->mLocalToWorld.Translation3());
    EXPECT_EQ(QVModel_GetMaterial(d->pLaserModel, 0, false), QVModel_GetMaterial(d->pLaserModel, 0, true));
}

TEST_F(LaserTest, TheClassRows) {
    for (const char* name : {"CLS_Laser", "CLS_PlasmaBlast"}) {
        SCOPED_TRACE(name);
        const QVPropCreationTable* row = gCreationTable;
        while (row->pName && strcmp(row->pName, name) != 0) row++;
        ASSERT_NE(row->pName, nullptr);
        QVPropDescriptor* made = row->pCreateDescFunc();
        EXPECT_NE(dynamic_cast<ProjectileDescriptor*>(made), nullptr);
        EXPECT_EQ(dynamic_cast<PlasmaBlastDescriptor*>(made) != nullptr, strcmp(name, "CLS_PlasmaBlast") == 0);
        QVHeapObject::operator delete(made);
    }
}

// A shot fired at half charge does half the damage and is drawn half as
// thick: two crossed quads of 12 vertices trailing back from the head.
TEST_F(LaserTest, AHalfChargedPlasmaShotDoesHalfDamageAndIsDrawnHalfAsThick) {
    Deflector* owner = Place(QVVector3(0, 0, 0), false);
    Deflector* target = Place(QVVector3(0, 100, -600), true);
    ProjectileWeapon* w = PlasmaGun(owner, QVVector3(0, 100, -60));
    PlasmaBlast* p = PlasmaOf(w);
    w->m_chargeTime = 1.0f;  // of 2
    w->GetTemplateReflect()->chargeTime = 2.0f;
    w->GetTemplateReflect()->bFireAnyway = 1;
    ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    w->GetTemplateReflect()->chargeTime = 0.0f;
    w->GetTemplateReflect()->bFireAnyway = 0;
    Bullet* b = p->bullets.Begin();
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->damagePercent, 0.5f);
    EXPECT_FLOAT_EQ(b->fLife, 5000.0f / 6000.0f);
    p->Update();
    GXHostClearLog();
    p->DrawAlpha();
    ASSERT_EQ(GXHostDraws().size(), 1u);
    const std::vector<GXHostVertex>& v = GXHostDraws()[0].vertices;
    ASSERT_EQ(v.size(), 12u);
    const QVVector3 head = b->mLocalToWorld.Translation3();
    EXPECT_NEAR(head.z, -160.0f, 1e-3f);
    for (int i = 0; i < 12; i++) {
        SCOPED_TRACE(i);
        const QVVector3 at(v[i].pos[0], v[i].pos[1], v[i].pos[2]);
        // Off the line of flight by the radius, at the head or one step (100) behind it.
        EXPECT_NEAR(QVVector3(at.x - head.x, at.y - head.y, 0).Mag3(), 6.25f, 1e-3f);
        EXPECT_NEAR(std::fabs(at.z - head.z - 50.0f), 50.0f, 1e-3f);
    }
    EXPECT_NEAR(v[0].pos[1] - head.y, 6.25f, 1e-3f);
    EXPECT_NEAR(std::fabs(v[6].pos[0] - head.x), 6.25f, 1e-3f) << "the second quad lies across";

    Frames(w, 5);
    ASSERT_GE(LaserBlows().size(), 1u);
    EXPECT_EQ(LaserBlows()[0].to, target);
    EXPECT_FLOAT_EQ(LaserBlows()[0].amount, 5.0f);
}

// A plasma bolt passes through an actor that takes the hit and strikes the
// next one; a shot that ignores teams stops at the first. A sent-back bolt
// turns and credits the deflector; a muzzle in a wall strikes the wall.
TEST_F(LaserTest, APlasmaBoltFliesOnThroughWhatTakesTheHitUnlessItIgnoresTeams) {
    Deflector* owner = Place(QVVector3(0, 0, 0), false);
    Deflector* first = Place(QVVector3(0, 100, -600), true);
    Deflector* second = Place(QVVector3(0, 100, -1200), true);
    for (bool ignoreTeams : {false, true}) {
        SCOPED_TRACE(ignoreTeams);
        LaserBlows().clear();
        ProjectileWeapon* w = PlasmaGun(owner, QVVector3(0, 100, -60));
        w->SetIgnoreTeams(ignoreTeams);
        ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
        Frames(w, 14);
        ASSERT_GE(LaserBlows().size(), 1u);
        EXPECT_EQ(LaserBlows()[0].to, first);
        if (ignoreTeams) {
            EXPECT_EQ(LaserBlows().size(), 1u);
        }
        EXPECT_EQ(LaserBlows().back().to, ignoreTeams ? first : second);
        EXPECT_EQ(PlasmaOf(w)->bullets.IsEmpty(), ignoreTeams);
        w->m_pProjectile->Disable();
    }

    LaserBlows().clear();
    first->deflects = true;
    Deflector* behind = Place(QVVector3(0, 100, 600), true);
    ProjectileWeapon* w = PlasmaGun(owner, QVVector3(0, 100, -60));
    ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    Frames(w, 20);
    ASSERT_GE(LaserBlows().size(), 2u);
    EXPECT_EQ(LaserBlows()[1].to, behind);
    EXPECT_EQ(LaserBlows()[1].sender, first);

    Body(nullptr, QVVector3(300, 100, -60), QVCM_Static);
    ProjectileWeapon* walled = PlasmaGun(owner, QVVector3(300, 100, -60));
    const size_t before = effects.Played("Impact").size();
    ASSERT_TRUE(walled->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    EXPECT_LE(PlasmaOf(walled)->bullets.Begin()->fLife, 0.0f);
    EXPECT_EQ(effects.Played("Impact").size(), before + 1) << "the impact";
}

}  // namespace
