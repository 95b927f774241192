// The rocket launcher and the mini-gun: the launcher's pool of rockets made
// by the scene manager, its fire points taken in turn, refusals when every
// rocket flies or when it has no fire points or rockets; the mini-gun's bolts
// of one pull, each costing a round, refused together with the pull when the
// magazine runs dry.
#include <gtest/gtest.h>

#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/AttachedItems/MiniGun.h"
#include "game/Entities/AttachedItems/Rocket.h"
#include "game/Entities/AttachedItems/RocketLauncher.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "qv/core/FrameGlobals.h"
#include "support/RefPointModel.h"
#include "support/TestScene.h"

namespace {

const char* const kLauncherTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Missile]
alias = "CLS_Rocket"
[Launcher]
alias = "CLS_RocketLauncher"
attachedType = "AIT_ProjectileWeapon"
pProjectileName = "Missile"
magazineSize = 3
rateofFire = 1000
pRefName = "fp1"
pRefName = "fp2"
pRefName = "fp3"
[Pointless]
alias = "CLS_RocketLauncher"
attachedType = "AIT_ProjectileWeapon"
pProjectileName = "Missile"
magazineSize = 3
[Rocketless]
alias = "CLS_RocketLauncher"
attachedType = "AIT_ProjectileWeapon"
pProjectileName = "Bolt"
magazineSize = 3
pRefName = "fp1"
[Bolt]
alias = "CLS_Projectile"
[Gun]
alias = "CLS_MiniGun"
attachedType = "AIT_ProjectileWeapon"
pProjectileName = "Bolt"
bHasModel = 0
magazineSize = 5
)";

constexpr int kLauncherChunkMem = 256 << 10;

class RocketLauncherTest : public ActorPlayersFixture {
protected:
    TestSceneManager scene;
    QVSceneManagerInit init{};
    QVSceneManager* savedScene = nullptr;
    float savedDelta = 0.0f;
    RefPointModel points{{{"fp1", QVVector3(-10, 0, 0)}, {"fp2", QVVector3(0, 10, 0)}, {"fp3", QVVector3(10, 0, 0)}}};

    void SetUp() override {
        SetUpWith(kLauncherTypes);
        init.pGlobalModelIni = &ini;
        init.pPropCreationTable = gCreationTable;
        init.maxLoadedChunks = 1;
        init.availableFrameTime = 1.0f;
        init.chunkInit[0] = QVChunkInit{kLauncherChunkMem, 0, 0, 0, true, nullptr, kLauncherChunkMem, 0};
        savedScene = gQV;
        gQV = &scene;
        scene.Init(&init);
        scene.SetWorkingChunk(scene.Slot(0));
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        for (RocketLauncher* l : launchers) l->pModel = nullptr;  // the test's model
        TestLevelChunk* slot = scene.Slot(0);
        for (QVProp* p = slot->pProps; p; p = p->pNext) p->Deinit();
        for (QVPropDescriptor* d = slot->pDescriptors; d; d = d->pNext) d->Deinit();
        slot->pProps = nullptr;
        slot->pDescriptors = nullptr;
        slot->propCount = slot->descriptorCount = 0;
        scene.SetWorkingChunk(nullptr);
        scene.Deinit();
        gQV = savedScene;
        gUpdateTimeDelta = savedDelta;
        ActorPlayersFixture::TearDown();
    }
    std::vector<RocketLauncher*> launchers;

    // A launcher on the test's model of three fire points; its rockets
    // resolved (so switched off until fired), as their chunk resolves them.
    RocketLauncher* Launcher(const char* type) {
        RocketLauncher* l = Entity<RocketLauncher>(Descriptor<RocketLauncherDescriptor, RocketLauncher>(type));
        launchers.push_back(l);
        l->pModel = points.Model();
        l->Setup(Make("Fighter", nullptr));
        for (int i = 0; i < l->m_rocketCount; i++) l->m_ppRocket[i]->Resolve();
        return l;
    }
};

// Three fire points fire from the second, the third, then the first; with
// every rocket of the pool out, the launcher fires nothing; a rocket that has
// blown up and gone is the next one out.
TEST_F(RocketLauncherTest, FirePointsInTurnAndNoShotWithEveryRocketOut) {
    RocketLauncher* l = Launcher("Launcher");
    ASSERT_EQ(l->m_rocketCount, 3);
    l->SetUnlimitedAmmo(true);  // only the pool limits the shots
    const QVVector3 expected[] = {QVVector3(0, 10, 0), QVVector3(10, 0, 0), QVVector3(-10, 0, 0)};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(l->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
        EXPECT_EQ(l->m_ppRocket[i]->m_pos, expected[i]);
        EXPECT_TRUE(l->m_ppRocket[i]->IsFiring());
        l->Update();  // the fire pause of 1/1000 s runs out
    }
    EXPECT_FALSE(l->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true)) << "all rockets out";

    Rocket* first = l->m_ppRocket[0];
    first->Explode(first->m_pos, nullptr);
    for (int f = 0; f < 200 && first->IsEnabled(); f++) first->Update();
    ASSERT_FALSE(first->IsEnabled());
    EXPECT_TRUE(l->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    EXPECT_TRUE(first->IsFiring());
}

// A launcher needs fire points and rockets: without either it fires nothing
// and spends no round.
TEST_F(RocketLauncherTest, ALauncherWithoutFirePointsOrRocketsRefusesToFire) {
    for (const char* type : {"Pointless", "Rocketless"}) {
        SCOPED_TRACE(type);
        RocketLauncher* l = Launcher(type);
        EXPECT_FALSE(l->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
        for (int i = 0; i < l->m_rocketCount; i++) EXPECT_FALSE(l->m_ppRocket[i]->IsFiring());
        EXPECT_EQ(l->GetNumRounds(), 3);
    }
}

// One pull fires "bulletsPerShot" bolts, a round each, and leaves the fire
// pause of the last; a pull that finds the magazine dry part way fails after
// the bolts that left.
TEST_F(RocketLauncherTest, AMiniGunPullFiresItsBoltsUntilTheMagazineRunsDry) {
    MiniGun* g = Entity<MiniGun>(Descriptor<MiniGunDescriptor, MiniGun>("Gun"));
    g->Setup(Make("Fighter", nullptr));
    ASSERT_NE(g->m_pProjectile, nullptr);
    EXPECT_EQ(g->GetMiniGunTemplate()->bulletsPerShot, 3);
    EXPECT_TRUE(g->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true));
    EXPECT_EQ(g->GetNumRounds(), 2);
    EXPECT_EQ(g->m_currentShot, 0.0f);
    EXPECT_TRUE(g->IsPaused());
    EXPECT_FALSE(g->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true)) << "paused";
    EXPECT_EQ(g->GetNumRounds(), 2);
    g->m_firePause = 0.0f;
    EXPECT_FALSE(g->Fire(QVVector3(0, 0, -1), nullptr, nullptr, true)) << "two bolts left, the third had no round";
    EXPECT_EQ(g->GetNumRounds(), 0);
    EXPECT_EQ(g->m_currentShot, 0.0f);
}

}  // namespace
