// The secondary weapon's aim: the fresh end point, the lock on the ranged
// target and the range it never leaves, the sticks that switch to manual aim
// (and the reticle that keeps it), the arc an AI thrower's grenade gets and
// the flat path of a direct-fire weapon whose end follows the muzzle height.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Actors/FireActorFixture.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Messages/GameMessages.h"

namespace secondary {
namespace {

// Records the path and the lock-on it is given.
struct Shell : public Projectile {
    int lockOns = 0, stops = 0, splines = 0;
    QVVector3 from, to;
    float height = -1.0f;
    GameEntity* lockedOn = nullptr;
    void SetSpline(const QVVector3& s, const QVVector3& e, float h) override {
        splines++;
        from = s;
        to = e;
        height = h;
    }
    void StartLockOn(const GameEntityHandle& t) override {
        lockOns++;
        lockedOn = t.pEntity;
    }
    void StopLockOn() override { stops++; }
};

struct Enemy : public StateTestActor {
    Matrix at = Matrix::identity;
    explicit Enemy(const QVVector3& pos) : StateTestActor(AA_Biped, {{"Idle", 10}}) {
        at.SetTranslation(pos);
        pLocalToWorld = &at;
        m_health = 100.0f;
    }
};

// An AI grenadier facing -z at the origin: its gun fires from 120 up, reaches
// 300 to 2000 at speed 6000; its shell is lobbed unless direct.
struct Thrower : public fire::FireActor {
    ProjectileWeaponTemplateReflect gunType;
    ProjectileWeaponDescriptor gunDesc;
    ProjectileTemplateReflect shellType;
    ProjectileDescriptor shellDesc;
    Shell shell;
    Matrix muzzle = Matrix::identity;
    SecondaryAbility* aim = nullptr;

    explicit Thrower(bool direct = false) : FireActor(ItemType_Grenade) {
        gunType.attachedType = AIT_ProjectileWeapon;
        gunType.speed = 6000.0f;
        gunType.minRange = 300.0f;
        gunType.range = 2000.0f;
        gunDesc.pReflect = &gunType;
        gun.pDescriptor = &gunDesc;
        shellType.projectileFlags = direct ? static_cast<unsigned>(PF_DirectFire) : 0u;
        shellDesc.pReflect = &shellType;
        shell.pDescriptor = &shellDesc;
        gun.m_pProjectile = &shell;
        muzzle.SetTranslation(QVVector3(0, 120, 0));
        gun.pLocalToWorld = &muzzle;
        m_reticle = nullptr;
        pTargetting = QV_NEW ActorTargetting(TTM_Ranged);
        secondaryNames.Init();  // the record's defaults: the spine override on, a turn rate of 0.9
        secodaryActiveItemAnimSet = 0;
        aim = pSecondaryAbility = QV_NEW SecondaryAbility(this);
    }
    ~Thrower() override {
        delete aim;
        pSecondaryAbility = nullptr;
        delete pTargetting;
        pTargetting = nullptr;
        gun.m_pProjectile = nullptr;
        gun.pDescriptor = nullptr;
        gun.pLocalToWorld = nullptr;
        shell.pDescriptor = nullptr;
    }
    TargetDataAttack& Ranged() { return pTargetting->targetDataRanged; }
    void Stick(GameInputAction a, float v) { brain.axis[a] = v; }
};

}  // namespace

TEST(SecondaryAim, AFreshAimLandsAtTheWeaponsRangeAheadAndAnAIsGrenadeGetsTheArc) {
    Thrower a;
    a.Enter(ACTORSTATE_Idle);
    a.aim->Enable();
    EXPECT_EQ(a.aim->m_targetMode, 0) << "no reticle: automatic";
    EXPECT_FLOAT_EQ(a.aim->m_distance, 6000.0f) << "the weapon's speed";
    a.aim->Update();
    // Clamped to the range, straight ahead of the muzzle.
    EXPECT_FLOAT_EQ(a.aim->m_distance, 2000.0f);
    EXPECT_NEAR(a.aim->m_end.z, -2000.0f, 1.0f);
    EXPECT_NEAR(a.aim->m_end.x, 0.0f, 1.0f);
    ASSERT_EQ(a.shell.splines, 1) << "no arrow for an AI, but its grenade gets the path";
    EXPECT_FLOAT_EQ(a.shell.height, 0.2f * 2000.0f);
    EXPECT_NEAR(a.shell.from.y, 120.0f, 1e-3f);
    EXPECT_EQ(a.aim->m_pArrow, nullptr);
}

TEST(SecondaryAim, ALockedTargetFartherThanTheRangeIsAimedAtWithinIt) {
    Thrower a;
    Enemy far(QVVector3(0, 0, -9000));
    a.Ranged().hCurrentTarget = &far;
    a.Ranged().hLockedTarget = &far;
    a.aim->Enable();
    EXPECT_EQ(a.aim->GetTargetProp(), &far);
    a.Stick(GIA_FireSecondary, 1.0f);
    a.aim->Update();
    EXPECT_TRUE(a.IsTargetLocked(7));
    EXPECT_FLOAT_EQ(a.aim->m_distance, 2000.0f);
    EXPECT_EQ(a.shell.lockOns, 1);
    EXPECT_EQ(a.shell.lockedOn, &far);

    // A dead target lets go: the lock-on stops and the lock is released.
    far.m_health = 0.0f;
    a.aim->Update();
    EXPECT_FALSE(a.IsTargetLocked(7));
    EXPECT_GE(a.shell.stops, 1);

    // A near one is kept within the minimum range.
    Thrower b;
    Enemy near(QVVector3(0, 0, -50));
    b.Ranged().hCurrentTarget = &near;
    b.Ranged().hLockedTarget = &near;
    b.aim->Enable();
    b.aim->Update();
    EXPECT_FLOAT_EQ(b.aim->m_distance, 300.0f);
}

TEST(SecondaryAim, TheSticksSwitchToManualAimWhereTheyDoNotCancel) {
    struct Case {
        float rightX, leftY, leftX, rightY;
        int mode;
    } const cases[] = {
        {0.5f, -0.5f, 0, 0, 0},  // the right stick's x and the left stick's y cancel
        {0.5f, 0.5f, 0, 0, 1},
        {0, 0, 0.2f, 0, 1},
        {0, 0, 0, -0.2f, 1},
        {0, 0, 0.04f, 0.04f, 0},  // within the dead zone of 0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rightX << " " << c.leftY << " " << c.leftX << " " << c.rightY);
        Thrower a;
        a.aim->Enable();
        a.Stick(GIA_RightXDir, c.rightX);
        a.Stick(GIA_LeftYDir, c.leftY);
        a.Stick(GIA_LeftXDir, c.leftX);
        a.Stick(GIA_RightYDir, c.rightY);
        a.aim->Update();
        EXPECT_EQ(a.aim->m_targetMode, c.mode);
        if (c.mode == 1) {
            EXPECT_FLOAT_EQ(a.aim->m_autoTimer, 0.2f);
            EXPECT_EQ(a.aim->GetTargetProp(), nullptr);
        }
    }
}

TEST(SecondaryAim, ManualAimFallsBackAfterTheLeftStickLetsGoUnlessThereIsAReticle) {
    Thrower a;
    a.aim->Enable();
    a.Stick(GIA_LeftXDir, 0.5f);
    a.aim->Update();
    ASSERT_EQ(a.aim->m_targetMode, 1);
    a.Stick(GIA_LeftXDir, 0.0f);
    int frames = 0;
    while (a.aim->m_targetMode == 1 && frames < 20) {
        a.aim->Update();
        frames++;
    }
    // 0.2 s at 0.05 s a frame (the last step may land a hair above 0).
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);

    Thrower b;
    b.m_reticle = &b.reticle;
    b.reticle.m_worldPos = QVVector3(100, 0, -800);
    b.aim->Enable();
    EXPECT_EQ(b.aim->m_targetMode, 1);
    // The aim turns at pi x 0.9 radians a second toward the point under the reticle.
    b.aim->Update();
    EXPECT_NEAR(std::acos(b.aim->m_targetDir.Dot(QVVector3(0, 0, -1))), 3.14159265f * 0.05f * 0.9f, 1e-3f);
    for (int i = 0; i < 40; i++) b.aim->Update();
    EXPECT_EQ(b.aim->m_targetMode, 1) << "with a reticle manual aim stays";
    const QVVector3 toPoint = Normalise(QVVector3(100, -120, -800));
    EXPECT_NEAR(b.aim->m_targetDir.Dot(toPoint), 1.0f, 1e-4f);
    b.m_reticle = nullptr;
}

TEST(SecondaryAim, ADirectFireWeaponHasAFlatPathWhoseEndFollowsTheMuzzleHeight) {
    Thrower a(true);
    a.aim->Enable();
    a.aim->m_end.y = 0.0f;
    a.aim->Update();
    EXPECT_FLOAT_EQ(a.shell.height, 0.0f);
    // At most 500 a second toward the muzzle's 120: 25 a frame.
    EXPECT_NEAR(a.aim->m_end.y, 25.0f, 1e-3f);
    for (int i = 0; i < 10; i++) a.aim->Update();
    EXPECT_NEAR(a.aim->m_end.y, 120.0f, 1e-3f);
}

TEST(SecondaryAim, OnlyAProjectileWeaponOfASecondaryKindIsAimed) {
    Thrower a;
    a.gunType.attachedType = AIT_MeleeWeapon;
    a.aim->Enable();
    a.aim->Update();
    EXPECT_EQ(a.shell.splines, 0);
    EXPECT_FLOAT_EQ(a.aim->m_distance, 1000.0f) << "untouched";
}

TEST(SecondaryAim, TweenOutEasesTheSpineBackAndDisableLetsTheTargetGo) {
    Thrower a;
    a.aim->SetYawAndPitch(1.0f, 0.5f);
    a.aim->TweenOut();
    EXPECT_LT(a.aim->m_currentYaw, 1.0f);
    EXPECT_GT(a.aim->m_currentYaw, 0.0f);
    EXPECT_LT(a.aim->m_currentPitch, 0.5f);
    a.LockTarget(7);
    a.aim->Disable();
    EXPECT_FALSE(a.IsTargetLocked(7));
    EXPECT_EQ(a.shell.stops, 1);
}

}  // namespace secondary
