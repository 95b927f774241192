// The grenade and the rocket: a throw's flight time, its mid-air blast and
// what the blast message carries, throws refused while one flies, surfaces
// that stop it or let it through; the rocket's path after the jump spline of
// its name (or a straight flight without one) and its lock-on aim error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/Actors/Records/JumpSplineManager.h"
#include "game/Entities/AttachedItems/Grenade.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/AttachedItems/Rocket.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/World.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestCollisionManagers.h"
#include "support/TestIni.h"
#include "support/game/TestJumpSplines.h"
#include "support/game/VISFXFixture.h"

namespace {

const char* const kGrenadeTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Thrower]
attachedType = "AIT_ProjectileWeapon"
damageType = "DamageType_Blade"
damageAmount = 40
bHasModel = 0
bCreateProjectile = 0
[EmpThrower]
attachedType = "AIT_ProjectileWeapon"
damageType = "DamageType_EMP"
damageAmount = 40
bHasModel = 0
bCreateProjectile = 0
[RocketThrower]
attachedType = "AIT_ProjectileWeapon"
damageType = "DamageType_RocketExplosion"
damageAmount = 40
bHasModel = 0
bCreateProjectile = 0
[Frag]
pExplosionEffect = "Boom"
[Homer]
lockOnTime = 2
[Locked]
[Dumb]
[Crate]
iBroadcastCategories = "MLT_Explosion"
)";

// The path shapes: "Homer" and "Locked" have one of their name, "Dumb" none.
const std::string kRocketShapes = TestJumpSplinesText({
    {"Homer", nullptr, {}, {"0 0 0", "100 300 -300", "50 300 -700", "0 0 -1000"}},
    {"Locked", nullptr, {}, {"0 0 0", "100 300 -300", "0 0 -1000"}},
});

// What the crates were told.
struct Blow {
    const QVProp* to;
    MsgDamage msg;
};
std::vector<Blow>& Blows() {
    static std::vector<Blow> log;
    return log;
}
class BlastCrate : public GameEntity {
public:
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) Blows().push_back({this, *static_cast<MsgDamage*>(msg)});
        GameEntity::Message(msg);
    }
};

class GrenadeTest : public ActorPlayersFixture {
protected:
    QVCollisionManager man;
    VISFXManager visfx;
    VISFXFixture effects;
    JumpSplineManager* splines = nullptr;  // on the test's heap
    TestIni splineIni{kRocketShapes};
    World* world = nullptr;
    std::vector<QVProp*> crates;

    void SetUp() override {
        // The explosion is a ring: it shows where the effect was played.
        effects.Start(visfx, "VISFXEffectType\n{\n pClassName = EffectShockwave\n pEffectName = Boom\n"
                             " ppParticleSysName = BoomRing\n}\n");
        SetUpWith(kGrenadeTypes);
        TestCollisionManagers_Start(man);
        Blows().clear();
        splines = new JumpSplineManager;
        splines->LoadFromIni(&splineIni.ini);
        world = new World;
        world->Init();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        // The crates leave the world's lists before it goes.
        for (QVProp* e : crates) {
            e->Deinit();
            props.erase(std::find(props.begin(), props.end(), e));
        }
        world->Deinit();
        delete world;
        delete splines;
        TestCollisionManagers_Stop(man);
        ActorPlayersFixture::TearDown();
        effects.Stop();
        Blows().clear();
    }

    Actor* Owner() { return Make("Fighter", nullptr); }
    ProjectileWeapon* Weapon(const char* type) {
        return Entity<ProjectileWeapon>(Descriptor<ProjectileWeaponDescriptor, ProjectileWeapon>(type));
    }
    template <class P, class D>
    P* Shot(const char* type, const char* weaponType = "Thrower") {
        P* p = Entity<P>(Descriptor<D, P>(type));
        ProjectileWeapon* w = Weapon(weaponType);
        w->Setup(Owner());
        p->Setup(w->pOwner, w);
        p->gameEntityFlags |= GEFLAG_StartDisabled;  // as its weapon makes it
        p->Resolve();
        return p;
    }
    Grenade* Frag(const char* weaponType = "Thrower") { return Shot<Grenade, GrenadeDescriptor>("Frag", weaponType); }
    Rocket* RocketOf(const char* type, const char* weaponType = "Thrower") {
        return Shot<Rocket, RocketDescriptor>(type, weaponType);
    }
    BlastCrate* Crate(const QVVector3& at) {
        BlastCrate* c = Entity<BlastCrate>(Descriptor<GameEntityDescriptor, BlastCrate>("Crate"));
        c->pLocalToWorld->SetTranslation(at);
        crates.push_back(c);
        return c;
    }
    // Frames until the grenade stops flying (at most `limit`).
    static int FlyOut(Grenade* g, int limit = 600) {
        int frames = 0;
        while (g->IsFiring() && frames < limit) {
            g->Update();
            frames++;
        }
        return frames;
    }
};

// A grenade of the weapon defaults ("range" 5000, "speed" 6000) that hits
// nothing blows up in mid-air after 0.83 s, with the blast of its type; a
// second throw while it flies is refused.
TEST_F(GrenadeTest, AThrowBlowsUpInMidAirAfterItsFlightTime) {
    Grenade* g = Frag();
    const QVVector3 from(0, 2000, 0), ahead(0, 0, -1);
    ASSERT_TRUE(g->Fire(from, ahead));
    EXPECT_EQ(g->m_pos, from) << "a throw of a grenade not held ready keeps its start";
    EXPECT_EQ(g->m_dir, ahead);
    EXPECT_FLOAT_EQ(g->m_life, 5000.0f / 6000.0f);
    for (int f = 0; f < 10; f++) g->Update();
    EXPECT_TRUE(g->IsFiring());
    EXPECT_FALSE(g->Fire(from, ahead)) << "still flying";
    EXPECT_FALSE(g->IsProjectileAvailable());
    const int frames = 10 + FlyOut(g);
    EXPECT_GE(frames, 50);  // 0.833 s at 60 frames a second
    EXPECT_LE(frames, 51);
    ASSERT_EQ(effects.Shockwaves().size(), 1u) << "the explosion, and no impact: it hit nothing";
    const QVVector3 blast = effects.Shockwaves()[0]->vPos;
    EXPECT_EQ(blast, g->m_pos);
    EXPECT_LT(blast.z, -4000.0f) << "it flew ahead";
    EXPECT_LT(blast.y, from.y) << "and fell";

    // The same throw again, now with crates just inside and just outside the
    // default radius of 300 around where it blows up; the two weapon kinds.
    struct Case {
        const char* weapon;
        int attackFlags;
    } const cases[] = {{"Thrower", 0x8009}, {"EmpThrower", 9}};
    BlastCrate* near = Crate(blast + QVVector3(0, 0, 290));
    BlastCrate* far = Crate(blast + QVVector3(0, 310, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        Blows().clear();
        Grenade* again = Frag(c.weapon);
        ASSERT_TRUE(again->Fire(from, ahead));
        FlyOut(again);
        ASSERT_EQ(Blows().size(), 1u);
        const Blow& b = Blows()[0];
        EXPECT_EQ(b.to, near);
        EXPECT_NE(b.to, far);
        EXPECT_EQ(b.msg.eFlinchReaction, (unsigned)FR_LargeBack);
        EXPECT_EQ(b.msg.iAttackFlags, c.attackFlags);
        EXPECT_EQ(b.msg.fExplosionForce, 600.0f);
        EXPECT_EQ(b.msg.fDamageValue, 40.0f);
        EXPECT_EQ(b.msg.pSender, again->m_pOwner);
        EXPECT_EQ(b.msg.iTeamFlags, 0u);
    }
}

// A grenade its weapon primed before its chunk started it switched off is
// switched on by its throw: the scene updates only what is switched on, so a
// throw that left it off would fly nowhere and never burst.
TEST_F(GrenadeTest, AThrowSwitchesOnAGrenadePrimedWhileSwitchedOff) {
    Grenade* g = Frag();
    g->Enable();   // the weapon's switching on primes it
    g->Disable();  // the chunk starts it switched off
    ASSERT_GT(g->m_primed, 0.0f);
    ASSERT_FALSE(g->IsEnabled());
    ASSERT_TRUE(g->Fire(QVVector3(0, 2000, 0), QVVector3(0, 0, -1)));
    EXPECT_TRUE(g->IsEnabled());
    EXPECT_EQ(g->m_pos, QVVector3(0, 2000, 0)) << "the throw keeps its start";
    FlyOut(g);
    EXPECT_EQ(effects.Shockwaves().size(), 1u) << "it burst";
}

// A body in the way stops the grenade where the ray meets it, unless its
// material carries the pass-through bit.
TEST_F(GrenadeTest, ASurfaceStopsItUnlessItsMaterialLetsItThrough) {
    struct Case {
        float x;
        unsigned int material;
        bool stops;
    } const cases[] = {{0.0f, 0, true}, {1000.0f, 0x8000, false}};
    QVVector3 centres[2];
    QVCollisionInfo infos[2];
    for (int i = 0; i < 2; i++) {
        centres[i] = QVVector3(cases[i].x, 2000, -1000);
        infos[i].Init(nullptr);
        man.AddSphere(&centres[i], 100.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Dynamic, &infos[i], cases[i].material,
                      nullptr);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        Grenade* g = Frag();
        ASSERT_TRUE(g->Fire(QVVector3(c.x, 2000, 0), QVVector3(0, 0, -1)));
        const int frames = FlyOut(g);
        EXPECT_EQ(frames < 20, c.stops) << frames;
        if (c.stops) {
            EXPECT_GT(g->m_pos.z, -1000.0f) << "stopped at the near side";
        }
    }
}

// A rocket type without a jump spline of its name has no path shape: it flies
// straight from the launcher; one with a shape flies a curved path that ends
// at the target.
TEST_F(GrenadeTest, ARocketFliesItsShapeOrStraightWithoutOne) {
    const QVVector3 start(0, 100, 0), target(0, 100, -5000);
    Rocket* dumb = RocketOf("Dumb");
    dumb->SetSpline(start, target, 0.0f);
    EXPECT_EQ(dumb->m_spline.nodeIndex, 0);
    ASSERT_TRUE(dumb->Fire(start, QVVector3(0, 0, -1)));
    EXPECT_FALSE(dumb->m_bSplineMode);
    dumb->Update();
    EXPECT_EQ(dumb->m_pos.x, 0.0f) << "straight ahead";
    EXPECT_LT(dumb->m_pos.z, -90.0f);

    Rocket* locked = RocketOf("Locked");
    const RocketDescriptor* d = static_cast<const RocketDescriptor*>(locked->Desc());
    EXPECT_FLOAT_EQ(d->m_splineLength, 1000.0f);
    EXPECT_EQ(locked->GetRocketTemplate()->numSplineNodes, 5) << "its points and two";
    EXPECT_TRUE(locked->IsEnabled(PF_DirectFire));
    locked->SetSpline(start, target, 0.0f);
    ASSERT_EQ(locked->m_spline.nodeIndex, 3) << "start, the one inner point, the aim";
    EXPECT_EQ(locked->m_spline.list[0].pos, start);
    EXPECT_EQ(locked->m_spline.list[2].pos, target) << "no lock time: no aim error";
    const QVVector3 inner = locked->m_spline.list[1].pos;
    EXPECT_GT(inner.y, start.y + 5 * 300.0f * 0.1f) << "lifted, though less than in proportion";
    EXPECT_GT(std::fabs(inner.x), 5 * 100.0f - 5 * 40.0f) << "to one side or the other";
    ASSERT_TRUE(locked->Fire(start, QVVector3(0, 0, -1)));
    EXPECT_TRUE(locked->m_bSplineMode);
    for (int f = 0; f < 5; f++) locked->Update();
    EXPECT_GT(std::fabs(locked->m_pos.x), 1.0f) << "off the straight line";
}

// The aim error of a rocket grows with the lock time still needed; a type
// whose "lockOnTime" is 0 is always locked (no error, and no 0/0).
TEST_F(GrenadeTest, TheAimErrorFollowsTheLockTimeLeft) {
    const QVVector3 start(0, 100, 0), target(0, 100, -5000);  // full weapon range
    Rocket* homer = RocketOf("Homer");
    homer->Enable();
    EXPECT_EQ(homer->m_lockTime, 2.0f);
    homer->SetSpline(start, target, 0.0f);
    const QVVector3 aim = homer->m_spline.list[homer->m_spline.nodeIndex - 1].pos;
    const float error = (aim - target).Magnitude();
    EXPECT_GT(error, 1.0f);
    EXPECT_LE(error, 500.0f + 0.01f);

    Actor* prey = Owner();
    homer->m_lockTime = gUpdateTimeDelta;
    homer->StartLockOn(GameEntityHandle(prey));
    EXPECT_EQ(homer->m_lockTime, 0.0f);
    homer->SetSpline(start, target, 0.0f);
    EXPECT_EQ(homer->m_spline.list[homer->m_spline.nodeIndex - 1].pos, target) << "locked";
    homer->StartLockOn(GameEntityHandle());
    EXPECT_EQ(homer->m_lockTime, 2.0f) << "losing the target resets the lock";

    Rocket* locked = RocketOf("Locked");
    locked->Enable();
    EXPECT_EQ(locked->m_lockTime, 0.0f);
    locked->SetSpline(start, target, 0.0f);
    for (int i = 0; i < locked->m_spline.nodeIndex; i++) {
        const QVVector3 p = locked->m_spline.list[i].pos;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
    EXPECT_EQ(locked->m_spline.list[locked->m_spline.nodeIndex - 1].pos, target);
}

// A force push sends a flying rocket back at whoever fired it: it leaves its
// path, homes on its owner after a second and credits its blast to the
// pusher; a second push changes nothing.
TEST_F(GrenadeTest, APushedRocketGoesBackAndCountsForThePusher) {
    Rocket* r = RocketOf("Dumb", "RocketThrower");
    ASSERT_TRUE(r->Fire(QVVector3(0, 100, 0), QVVector3(0, 0, -1)));
    for (int f = 0; f < 10; f++) r->Update();
    const QVVector3 at = r->m_pos;
    ASSERT_LT(at.z, -900.0f);

    Actor* pusher = Owner();
    Actor* late = Owner();
    MsgForceApplied push(pusher);
    r->Message(&push);
    EXPECT_EQ(r->m_pReflector, pusher);
    EXPECT_EQ(r->m_lockTime, 1.0f);
    EXPECT_GT(r->m_dir.z, 0.9f) << "back toward its owner";
    EXPECT_GT(r->m_dir.y, 0.0f) << "raised";
    EXPECT_FLOAT_EQ(r->m_life, 5000.0f / 6000.0f) << "a whole flight again";
    const QVVector3 dir = r->m_dir;
    MsgForceApplied again(late);
    r->Message(&again);
    EXPECT_EQ(r->m_pReflector, pusher) << "the first push keeps the credit";
    EXPECT_EQ(r->m_dir, dir);

    // It meets a body at its owner and blows up there.
    QVVector3 centre(0, 100, 0);
    QVCollisionInfo info;
    info.Init(nullptr);
    man.AddSphere(&centre, 100.0f, 0.0f, QVVector4(1, 1, 1, 1), QVCM_Dynamic, &info, 0, nullptr);
    BlastCrate* crate = Crate(QVVector3(0, 100, 50));
    for (int f = 0; f < 60 && r->IsFiring(); f++) r->Update();
    EXPECT_FALSE(r->IsFiring());
    ASSERT_FALSE(Blows().empty());
    const Blow& b = Blows()[0];
    EXPECT_EQ(b.to, crate);
    EXPECT_EQ(b.msg.pSender, pusher) << "a rocket sent back counts for the pusher";
    EXPECT_EQ(b.msg.iTeamFlags, 3u);
}

// A push that finds a rocket still primed in its weapon (the force search
// offers primed rockets too) sends it off: it leaves the weapon and flies its
// flight out, and the weapon has a rocket to fire again.
TEST_F(GrenadeTest, APushedPrimedRocketLeavesItsWeapon) {
    Rocket* r = RocketOf("Dumb", "RocketThrower");
    r->Enable();
    ASSERT_GT(r->m_primed, 0.0f);
    ASSERT_TRUE(r->IsProjectileAvailable());
    MsgForceApplied push(Owner());
    r->Message(&push);
    EXPECT_EQ(r->m_primed, 0.0f);
    EXPECT_TRUE(r->IsFiring());
    EXPECT_LT(FlyOut(r), 600) << "its flight runs out";
    EXPECT_TRUE(r->IsProjectileAvailable()) << "the weapon can fire it again";
}

}  // namespace
