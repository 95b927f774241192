// The projectile weapon: magazine, clips and reloads, volleys and their
// pauses, the rate of fire, refused shots, charging, the aim correction
// toward a target and the aim error, lobbing, and the volley values a gun
// keeps for itself.
#include <gtest/gtest.h>

#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "qv/math/QVRand.h"
#include "support/game/TestBrain.h"

namespace {

const char* const kGunWeaponTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Gun]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
rateofFire = 1000
[Volleys]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
rateofFire = 1000
volleySize = 5
[Pistol]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
[Endless]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
rateofFire = 1000
magazineSize = 0
[EndlessVolleys]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
rateofFire = 1000
magazineSize = 0
volleySize = 4
reloadTime = 0.5
[Clips]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
rateofFire = 1000
magazineSize = 2
numClips = 3
[Charged]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
chargeTime = 2
[ChargedAnyway]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
chargeTime = 2
bFireAnyway = 1
[Perfect]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
playerAccuracy = 0
accuracy = 0.5
[Bolt]
[Lob]
projectileFlags = "PF_StoppedByCollision"
)";

constexpr float kWeaponDt = 1.0f / 64.0f;

// A projectile that keeps its launches and may refuse them.
class PWCountingProjectile : public Projectile {
public:
    bool refuse = false;
    struct Shot {
        QVVector3 pos, dir;
        float damagePercent;
    };
    GameEntity* target = nullptr;
    bool Fire(const QVVector3& pos, const QVVector3& dir) override;
    void SetTarget(GameEntity* e) override { target = e; }
};

// The launches of the projectile made last (entities go without their destructors).
std::vector<PWCountingProjectile::Shot>& PWShots() {
    static std::vector<PWCountingProjectile::Shot> shots;
    return shots;
}
bool PWCountingProjectile::Fire(const QVVector3& pos, const QVVector3& dir) {
    if (refuse) return false;
    PWShots().push_back({pos, dir, m_damagePercent});
    return true;
}

// A target that answers where to aim at.
class PWAimedActor : public Actor {
public:
    QVVector3 aimAt;
    bool answer = false;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_GetAttackPos && answer) {
            static_cast<MsgVector*>(msg)->vValue = aimAt;
            return;
        }
        Actor::Message(msg);
    }
};

class ProjectileWeaponTest : public ActorPlayersFixture {
protected:
    float savedDelta = 0.0f;
    Actor* owner = nullptr;
    TestBrain brain;  // the owner's, when a test gives it one

    void SetUp() override {
        SetUpWith(kGunWeaponTypes);
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = kWeaponDt;
        owner = Place(QVVector3(0, 0, 0));
    }
    void TearDown() override {
        owner->pBrain = nullptr;
        PWShots().clear();
        gUpdateTimeDelta = savedDelta;
        ActorPlayersFixture::TearDown();
    }
    Actor* Place(const QVVector3& at) {
        PWAimedActor* a = Entity<PWAimedActor>(Descriptor<ActorDescriptor, PWAimedActor>("Fighter"));
        actors.push_back(a);
        if (a->pLocalToWorld) a->pLocalToWorld->SetTranslation(at);
        return a;
    }
    PWCountingProjectile* projectile = nullptr;
    ProjectileWeapon* Gun(const char* type, const char* shot = "Bolt") {
        ProjectileWeapon* w = Entity<ProjectileWeapon>(Descriptor<ProjectileWeaponDescriptor, ProjectileWeapon>(type));
        projectile = Entity<PWCountingProjectile>(Descriptor<ProjectileDescriptor, PWCountingProjectile>(shot));
        PWShots().clear();
        w->m_pProjectile = projectile;
        w->Setup(owner);
        return w;
    }
    static bool Shoot(ProjectileWeapon* w) { return w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true); }
};

// The shots after which a volley pause began, firing each frame while the
// weapon lets a shot go, for at most `frames` frames.
std::vector<int> PWPausesAfter(ProjectileWeapon* w, int frames, int* shots) {
    std::vector<int> pauses;
    *shots = 0;
    for (int f = 0; f < frames; f++) {
        if (w->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true)) {
            ++*shots;
            if (w->IsVolleyPaused()) pauses.push_back(*shots);
        }
        w->Update();
    }
    return pauses;
}

TEST_F(ProjectileWeaponTest, VolleysPauseBetweenThemButNotAtTheMagazinesEnd) {
    struct Case {
        const char* type;
        std::vector<int> pauses;
        int shots;
    } const cases[] = {
        {"Volleys", {5, 10, 15}, 20},  // the 20th empties it without a pause
        {"Gun", {}, 20},               // the whole magazine is one volley
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ProjectileWeapon* w = Gun(c.type);
        int shots = 0;
        EXPECT_EQ(PWPausesAfter(w, 200, &shots), c.pauses);
        EXPECT_EQ(shots, c.shots);
        EXPECT_TRUE(w->IsEmpty());
        EXPECT_EQ(w->GetNumRounds(), 0);
        EXPECT_EQ((int)PWShots().size(), c.shots);
    }
    // The volley pause lasts "volleyTime".
    ProjectileWeapon* w = Gun("Volleys");
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE(Shoot(w));
        w->Update();
    }
    int frames = 0;
    while (!Shoot(w) && frames < 100) {
        w->Update();
        frames++;
    }
    EXPECT_NEAR(frames * kWeaponDt, 0.2f, kWeaponDt);
}

// After a completed reload a weapon without volleys starts its next magazine
// with a pause (its volley count is 0 then); the first magazine has none.
TEST_F(ProjectileWeaponTest, AReloadedMagazineStartsWithAVolleyPause) {
    ProjectileWeapon* w = Gun("Gun");
    int shots = 0;
    PWPausesAfter(w, 100, &shots);
    ASSERT_TRUE(w->IsEmpty());
    w->Reload(true);
    EXPECT_EQ(w->GetNumRounds(), 20);
    ASSERT_TRUE(Shoot(w));
    EXPECT_TRUE(w->IsVolleyPaused());
    EXPECT_EQ(w->m_ammo.volleyCount, 20);
}

TEST_F(ProjectileWeaponTest, AWeaponWithoutMagazineNeverEmpties) {
    ProjectileWeapon* w = Gun("Endless");
    int shots = 0;
    EXPECT_TRUE(PWPausesAfter(w, 100, &shots).empty());
    EXPECT_EQ(shots, 100);
    EXPECT_EQ(w->GetNumRounds(), 1);
    EXPECT_FALSE(w->IsEmpty());
    EXPECT_TRUE(w->HaveAnyAmmo());

    // With volleys it pauses exactly "reloadTime" after each, then refills the volley.
    w = Gun("EndlessVolleys");
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(Shoot(w)) << i;
        w->Update();
    }
    EXPECT_TRUE(w->IsReloading());
    int frames = 0;
    while (!Shoot(w) && frames < 100) {
        w->Update();
        frames++;
    }
    EXPECT_EQ(frames, 31) << "0.5 s of reload, the shot in the frame it ends";
    EXPECT_EQ(w->GetNumRounds(), 1);
}

TEST_F(ProjectileWeaponTest, AHeldTriggerFiresAtTheRateOfFire) {
    ProjectileWeapon* w = Gun("Pistol");  // rateofFire 3
    std::vector<int> frames;
    for (int f = 0; f < 64 * 2; f++) {
        if (Shoot(w)) frames.push_back(f);
        w->Update();
    }
    ASSERT_GE(frames.size(), 2u);
    for (size_t i = 1; i < frames.size(); i++) {
        const float gap = (frames[i] - frames[i - 1]) * kWeaponDt;
        EXPECT_GE(gap, 1.0f / 3.0f - 1e-5f);
        EXPECT_LT(gap, 1.0f / 3.0f + kWeaponDt);
    }
    EXPECT_EQ(frames.size(), 6u) << "two seconds";
    // The override rate, while it is on.
    w = Gun("Pistol");
    w->m_fireMode |= ProjectileWeapon::kFireModeOverrideRate;
    EXPECT_FLOAT_EQ(w->GetRateOfFire(), 6.0f);
}

// "numClips" 3: the magazine in the gun plus two to reload; then no ammunition.
TEST_F(ProjectileWeaponTest, ClipsAllowThatManyMagazinesInAll) {
    ProjectileWeapon* w = Gun("Clips");
    int fired = 0, reloads = 0;
    for (int f = 0; f < 2000; f++) {
        if (Shoot(w)) fired++;
        if (w->IsEmpty() && !w->IsReloading() && w->HaveAnyAmmo()) {
            w->Reload(false);
            reloads++;
        }
        w->Update();
    }
    EXPECT_EQ(reloads, 2);
    EXPECT_EQ(fired, 6);
    EXPECT_FALSE(w->HaveAnyAmmo());
    // A reload that runs is not restarted, and takes "reloadTime" give or take half a second.
    w = Gun("Clips");
    w->SetNumRounds(0);
    w->Reload(false);
    const float first = w->m_ammo.reloadPauseTime;
    EXPECT_GE(first, 0.5f);
    EXPECT_LE(first, 1.5f);
    w->Update();
    w->Reload(false);
    EXPECT_FLOAT_EQ(w->m_ammo.reloadPauseTime, first - kWeaponDt);
}

TEST_F(ProjectileWeaponTest, ARefusedShotCostsNoRoundAndNoPause) {
    ProjectileWeapon* w = Gun("Volleys");
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(Shoot(w));
        w->Update();
    }
    projectile->refuse = true;
    EXPECT_FALSE(Shoot(w));
    EXPECT_EQ(w->GetNumRounds(), 16);
    EXPECT_FALSE(w->IsPaused());
    EXPECT_FALSE(w->IsVolleyPaused());
    EXPECT_EQ(w->m_fireDirection, QVVector3(0, 0, -1)) << "the direction is kept all the same";
    projectile->refuse = false;
    EXPECT_TRUE(Shoot(w));
    EXPECT_TRUE(w->IsVolleyPaused()) << "the fifth shot that left ends the volley";
}

TEST_F(ProjectileWeaponTest, UnlimitedAmmunitionAndTheOverrideUseNoRounds) {
    ProjectileWeapon* w = Gun("Volleys");
    w->SetUnlimitedAmmo(true);
    int shots = 0;
    EXPECT_TRUE(PWPausesAfter(w, 40, &shots).empty());
    EXPECT_EQ(shots, 40);
    EXPECT_EQ(w->GetNumRounds(), 20);
    // The override lets an empty weapon fire.
    w = Gun("Gun");
    w->SetNumRounds(0);
    EXPECT_FALSE(Shoot(w));
    w->m_fireMode |= ProjectileWeapon::kFireModeOverrideRate;
    EXPECT_TRUE(Shoot(w));
    EXPECT_EQ(w->GetNumRounds(), 0);
}

// A special combo's volley values go on the gun that fires it; another gun
// of the type keeps the type's.
TEST_F(ProjectileWeaponTest, AGunsOwnVolleyValuesLeaveItsTypeAlone) {
    ProjectileWeapon* own = Gun("Pistol");
    ProjectileWeapon* other = Gun("Pistol");
    own->m_fireMode |= ProjectileWeapon::kFireModeOverrideRate;
    other->m_fireMode |= ProjectileWeapon::kFireModeOverrideRate;
    own->m_bOwnVolley = true;
    own->m_ownVolley = {3, 50.0f, 0.3f};
    EXPECT_FLOAT_EQ(own->GetRateOfFire(), 50.0f);
    EXPECT_FLOAT_EQ(other->GetRateOfFire(), 6.0f);
    own->ResetVolleyCount();
    other->ResetVolleyCount();
    EXPECT_EQ(own->m_ammo.volleyCount, 3);
    EXPECT_EQ(other->m_ammo.volleyCount, 20);
    EXPECT_EQ(own->GetTemplateReflect()->volleySize, 0);
    EXPECT_FLOAT_EQ(own->GetTemplateReflect()->overrideRateofFire, 6.0f);
}

TEST_F(ProjectileWeaponTest, ChargingGatesTheShotAndScalesItsDamage) {
    ProjectileWeapon* w = Gun("Charged");
    EXPECT_TRUE(w->RequiresCharging());
    EXPECT_FALSE(Shoot(w)) << "not charged";
    for (int f = 0; f < 64; f++) {
        w->Charge();
        w->Update();
    }
    EXPECT_FALSE(w->HasCharged());
    EXPECT_TRUE(w->HasAnyCharge());
    EXPECT_FALSE(Shoot(w)) << "half charged, and not allowed early";
    for (int f = 0; f < 64; f++) {
        w->Charge();
        w->Update();
    }
    EXPECT_TRUE(w->HasCharged());
    ASSERT_TRUE(Shoot(w));
    EXPECT_EQ(PWShots().back().damagePercent, 1.0f);
    // Uncharged frames drain it back at the same speed.
    w = Gun("Charged");
    for (int f = 0; f < 64; f++) {
        w->Charge();
        w->Update();
    }
    for (int f = 0; f < 32; f++) w->Update();
    EXPECT_FLOAT_EQ(w->m_chargeTime, 1.5f);

    struct Case {
        int frames;
        float percent;
    } const cases[] = {{64, 0.5f}, {0, 0.2f}, {8, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        w = Gun("ChargedAnyway");
        for (int f = 0; f < c.frames; f++) {
            w->Charge();
            w->Update();
        }
        ASSERT_TRUE(Shoot(w)) << "allowed early";
        EXPECT_FLOAT_EQ(PWShots().back().damagePercent, c.percent);
    }
}

// Aim correction bends a shot toward the target's aim point only when the
// shot already points close to it in the ground plane.
TEST_F(ProjectileWeaponTest, ShotsBendTowardTheTargetOnlyWithinTheOverrideAngle) {
    PWAimedActor* target = static_cast<PWAimedActor*>(Place(QVVector3(0, 0, -1000)));
    target->answer = true;
    target->aimAt = QVVector3(10, 150, -1000);
    // A non-player's shots carry an error of 2500 x "accuracy"; with
    // "playerAccuracy" 0 a player's carry none.
    brain.player = false;
    owner->pBrain = &brain;
    ProjectileWeapon* w = Gun("Perfect");
    w->Update();
    EXPECT_NEAR(w->m_accuracyModifier.target.Mag3(), 1250.0f, 1.0f);
    brain.player = true;
    w->Update();
    EXPECT_EQ(w->m_accuracyModifier.target, QVVector3::zero);
    const QVVector3 start = w->GetFirePos();
    struct Case {
        QVVector3 dir;
        bool corrected;
    } const cases[] = {{QVVector3(0, 0, -1), true}, {Normalise(QVVector3(0.2f, 0, -1)), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corrected);
        w = Gun("Perfect");
        w->Update();
        ASSERT_TRUE(w->Fire(c.dir, target, nullptr, true));
        const QVVector3 expect = c.corrected ? Normalise(target->aimAt - start) : c.dir;
        const QVVector3 got = PWShots().back().dir;
        EXPECT_NEAR(got.x, expect.x, 1e-4f);
        EXPECT_NEAR(got.y, expect.y, 1e-4f);
        EXPECT_NEAR(got.z, expect.z, 1e-4f);
        EXPECT_EQ(projectile->target, target);
    }
}

TEST_F(ProjectileWeaponTest, ALobbedShotRisesWithItsDistance) {
    ProjectileWeapon* w = Gun("Pistol", "Lob");
    EXPECT_FALSE(w->IsDirectFire());
    Actor* target = Place(QVVector3(0, 0, -4800));
    const QVVector3 start = w->GetFirePos();
    ASSERT_TRUE(w->Fire(QVVector3(0, 0, -1), target, nullptr, true));
    // d = 4800, (d / (0.8 x 6000))^2 x 333.3 = 333.3 upward
    QVVector3 v = QVVector3(0, 0, -4800) - start;
    v.y = 333.3f;
    const QVVector3 expect = Normalise(v);
    EXPECT_NEAR(PWShots().back().dir.y, expect.y, 1e-4f);
    EXPECT_NEAR(PWShots().back().dir.z, expect.z, 1e-4f);
}

TEST_F(ProjectileWeaponTest, ModifyDamageChangesEveryWeaponOfTheType) {
    ProjectileWeaponDescriptor* d = Descriptor<ProjectileWeaponDescriptor, ProjectileWeapon>("Pistol");
    ProjectileWeapon* a = Entity<ProjectileWeapon>(d);
    ProjectileWeapon* b = Entity<ProjectileWeapon>(d);
    a->ModifyDamage(0.25f);
    EXPECT_EQ(b->GetTemplateReflect()->nonPlayerDamageModifier, 0.25f);

    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_ProjectileWeapon") != 0) row++;
    ASSERT_NE(row->pName, nullptr);
    QVPropDescriptor* made = row->pCreateDescFunc();
    EXPECT_NE(dynamic_cast<ProjectileWeaponDescriptor*>(made), nullptr);
    QVHeapObject::operator delete(made);
}

}  // namespace
