// The AI brain's weapons: the scores of a sword and a gun at a distance, the
// weapon chosen with a preference, the line-of-fire test with the fire
// control message the target answers, and the shot pressed at a target in
// front. A guard of team "Enemy" stands at the origin facing -z; its target,
// of team "Player", answers the fire control message as the test says.
#include <gtest/gtest.h>

#include <memory>

#include "../Actors/ActorPlayersFixture.h"
#include "game/AI/TeamData.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/MeleeWeapon.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Messages/GameMessages.h"
#include "support/game/TestActor.h"
#include "support/game/TestTeamManager.h"

namespace {

const char* const kWeaponTypes = R"([Soldier]
defaultAbilities = "AA_Biped"
maxHealth = 100
collisionRadius = 50
losModifier = 0.6
[Sword]
attachedType = "AIT_MeleeWeapon"
bHasModel = 0
damageAmount = 10
attackDistance = 500
[Gun]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
damageAmount = 20
accuracy = 0.2
range = 3000
minRange = 100
magazineSize = 10
[SwordCalledGun]
attachedType = "AIT_ProjectileWeapon"
bHasModel = 0
damageAmount = 10
[SwordCalledLayer]
attachedType = "AIT_PlacementWeapon"
bHasModel = 0
[GunCalledSword]
attachedType = "AIT_MeleeWeapon"
bHasModel = 0
damageAmount = 20
range = 3000
[Placed]
)";

// A soldier that answers the fire control message: it may refuse the shot
// and changes the accuracy; it keeps the distance it was asked about.
class FireControlledActor : public TestActor {
public:
    bool refuse = false;
    float accuracy = 1.0f;
    int asked = 0;
    float askedDistSqr = 0.0f;
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_FireControl) {
            MsgFireControl* m = static_cast<MsgFireControl*>(msg);
            asked++;
            askedDistSqr = m->m_distToTargetSqr;
            if (refuse) m->m_bCanFire = false;
            m->m_accuracyModifier = accuracy;
            return;
        }
        TestActor::Message(msg);
    }
};

// A gun whose readiness, rounds and kind of fire the test sets.
class TestGun : public ProjectileWeapon {
public:
    bool ready = true, direct = true;
    int rounds = 10;
    bool IsReady() override { return ready; }
    bool IsDirectFire() const override { return direct; }
    int GetNumRounds() override { return rounds; }
};

class AIBrainWeaponsTest : public ActorPlayersFixture {
protected:
    void SetUp() override {
        SetUpWith(kWeaponTypes);
        teams = std::make_unique<TestTeamManager>(
            "team\n{\nname = Enemy\n}\nteam\n{\nname = Player\n}\n");
        guard = Soldier(QVVector3(0, 0, 0));
        target = Soldier(QVVector3(0, 0, -1000));
        ASSERT_EQ(teams->Add("Enemy", guard), 0);
        ASSERT_EQ(teams->Add("Player", target), 0);
        brain = guard->pAIBrain;
        ASSERT_NE(brain, nullptr);
    }
    void TearDown() override {
        if (brain) brain->target.Clear();
        teams.reset();
        ActorPlayersFixture::TearDown();
    }
    FireControlledActor* Soldier(const QVVector3& at) {
        FireControlledActor* a =
            Entity<FireControlledActor>(Descriptor<ActorDescriptor, FireControlledActor>("Soldier"), "Placed");
        actors.push_back(a);
        a->pLocalToWorld->SetTranslation(at);
        return a;
    }
    template <class Item, class Desc>
    Item* Give(const char* type, ItemLocation loc, ItemType kind) {
        Item* item = Entity<Item>(Descriptor<Desc, Item>(type));
        guard->pAttachments->AddItem(loc, item, kind, ItemLocation_None);
        return item;
    }
    MeleeWeapon* Sword() { return Give<MeleeWeapon, MeleeWeaponDescriptor>("Sword", ItemLocation_Slot1, ItemType_Blade); }
    TestGun* Gun(ItemLocation loc = ItemLocation_Slot2) {
        TestGun* g = Give<TestGun, ProjectileWeaponDescriptor>("Gun", loc, ItemType_Blaster);
        g->Setup(guard);
        return g;
    }
    // The target as the brain's, seen and in view.
    void Aim() {
        brain->target.hTarget = target;
        brain->target.bVisible = brain->target.bInFOV = true;
        brain->target.bBlocked = false;
    }

    std::unique_ptr<TestTeamManager> teams;
    FireControlledActor *guard = nullptr, *target = nullptr;
    AIBrain* brain = nullptr;
};

// A sword scores 0.05 a point of damage inside its reach and next to nothing
// beyond; a gun scores its damage, its accuracy and a full magazine, inside
// its range only, a quarter of it while not ready (unless linked), and a
// random half to all of it when its fire is not direct.
TEST_F(AIBrainWeaponsTest, WeaponsScoreByDamageReachAndRange) {
    MeleeWeapon* sword = Sword();
    TestGun* gun = Gun();
    const float full = 0.01f * 20.0f + 0.25f * (1.0f - 0.2f) + 0.1f;
    const struct {
        float dist, sword, gun;
    } cases[] = {
        {50.0f, 0.5f, 0.0f},       // inside the gun's minimum range
        {400.0f, 0.5f, full},      // both reach
        {600.0f, 0.0001f, full},   // past the sword's reach
        {3500.0f, 0.0001f, 0.0f},  // past the gun's range
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(brain->ProcessMeleeWeapon(sword, c.dist), c.sword) << c.dist;
        EXPECT_FLOAT_EQ(brain->ProcessProjectileWeapon(gun, c.dist, false), c.gun) << c.dist;
    }
    gun->rounds = 9;  // short of a full magazine: the whole-number share is gone
    EXPECT_FLOAT_EQ(brain->ProcessProjectileWeapon(gun, 400.0f, false), full - 0.1f);
    gun->rounds = 10;
    gun->ready = false;
    EXPECT_FLOAT_EQ(brain->ProcessProjectileWeapon(gun, 400.0f, false), 0.25f * full);
    EXPECT_FLOAT_EQ(brain->ProcessProjectileWeapon(gun, 400.0f, true), full);
    gun->ready = true;
    gun->direct = false;
    for (int i = 0; i < 20; i++) {
        const float s = brain->ProcessProjectileWeapon(gun, 400.0f, false);
        EXPECT_GE(s, 0.5f * full);
        EXPECT_LT(s, full);
    }
}

// At 1,000 the gun outscores the sword; a preferred sword type does not
// count (melee scores take no preference), a preferred gun type does.
TEST_F(AIBrainWeaponsTest, TheBestWeaponTakesThePreferenceOfGunsOnly) {
    Sword();
    Gun();
    EXPECT_EQ(brain->SelectBestWeapon(), ItemLocation_None) << "no target";
    Aim();
    EXPECT_EQ(brain->SelectBestWeapon(), ItemLocation_Slot2);
    target->pLocalToWorld->SetTranslation(QVVector3(0, 0, -300));
    EXPECT_EQ(brain->SelectBestWeapon(), ItemLocation_Slot1) << "the sword's 0.5 beats the gun";
    brain->m_iPreferredWeapons = ItemType_Blaster;
    EXPECT_EQ(brain->SelectBestWeapon(), ItemLocation_Slot2);
    brain->m_iPreferredWeapons = ItemType_Blade;
    target->pLocalToWorld->SetTranslation(QVVector3(0, 0, -1000));
    EXPECT_EQ(brain->SelectBestWeapon(), ItemLocation_Slot2);
    brain->m_iEnabledWeaponTypes &= ~(unsigned int)ItemType_Blaster;
    EXPECT_EQ(brain->SelectBestWeapon(), ItemLocation_Slot1) << "guns switched off";
}

// With a gun in hand the refresh asks the target about the shot, over the
// distance and 50 past it: a refusal blocks it, the accuracy goes to the gun.
// A team mate in the line of fire blocks it before anyone is asked; one
// beside it or behind the guard does not.
TEST_F(AIBrainWeaponsTest, TheRefreshAsksTheTargetAboutTheShotUnlessAMateStandsInTheWay) {
    TestGun* gun = Gun();
    ASSERT_TRUE(guard->ActivateWeapon(ItemLocation_Slot2));
    Aim();
    target->accuracy = 0.5f;
    brain->UpdateTarget();
    EXPECT_EQ(target->asked, 1);
    EXPECT_FLOAT_EQ(target->askedDistSqr, 1050.0f * 1050.0f);
    EXPECT_FALSE(brain->target.bBlocked);
    EXPECT_FLOAT_EQ(gun->m_fireControlModifier, 0.5f);
    target->refuse = true;
    brain->UpdateTarget();
    EXPECT_TRUE(brain->target.bBlocked);
    target->refuse = false;

    FireControlledActor* mate = Soldier(QVVector3(0, 0, 0));
    ASSERT_EQ(teams->Add("Enemy", mate), 1);
    const struct {
        QVVector3 at;
        bool blocks;
    } cases[] = {
        {QVVector3(20, 0, -500), true},     // in the line of fire
        {QVVector3(0, 0, -1040), true},     // just past the target, still within 50
        {QVVector3(400, 0, -500), false},   // well beside it
        {QVVector3(0, 0, 200), false},      // behind the guard
        {QVVector3(0, 0, -1200), false},    // far past the target
    };
    for (const auto& c : cases) {
        mate->pLocalToWorld->SetTranslation(c.at);
        const int asked = target->asked;
        brain->UpdateTarget();
        EXPECT_EQ(brain->target.bBlocked, c.blocks) << c.at.x << " " << c.at.z;
        EXPECT_EQ(target->asked - asked, c.blocks ? 0 : 1) << c.at.x << " " << c.at.z;
    }
}

// A gun in hand presses a shot while the target is not blocked and in view
// and the gun's flattened facing bears on it: against the flattened line from
// the target back to the muzzle, below its "fTargetFacingAngle" (-0.8). The
// brain then faces the target. Otherwise it presses nothing (a target behind
// the gun draws no shot).
TEST_F(AIBrainWeaponsTest, AGunShootsOnlyAtAClearTargetItBearsOn) {
    Gun();
    ASSERT_TRUE(guard->ActivateWeapon(ItemLocation_Slot2));
    const QVVector3 facing = guard->GetActiveItem()->GetAttachmentFacing();
    const struct {
        const char* what;
        bool blocked, inView;
        float along;  // the target's place along the gun's facing
        AttackType press;
    } cases[] = {
        {"clear, ahead of the gun", false, true, 1000.0f, AttackType_Shoot},
        {"blocked", true, true, 1000.0f, AttackType_None},
        {"out of view", false, false, 1000.0f, AttackType_None},
        {"behind the gun", false, true, -1000.0f, AttackType_None},
    };
    for (const auto& c : cases) {
        target->pLocalToWorld->SetTranslation(facing * c.along);
        Aim();
        brain->target.bBlocked = c.blocked;
        brain->target.bInFOV = c.inView;
        brain->attack = AttackType_Melee;
        brain->SetFaceDirection(QVVector3(1, 0, 0));
        brain->ChooseAttack();
        EXPECT_EQ(brain->attack, c.press) << c.what;
        if (c.press == AttackType_Shoot) {
            EXPECT_NEAR(brain->GetFaceDirection().Dot(facing), 1.0f, 1e-4f) << c.what;
        }
    }
}

// An item is taken by its class, whatever kind its record names: a sword
// whose record calls it a gun or a mine layer, and a gun whose record calls
// it a sword, score nothing, are not chosen, ask the target nothing and draw
// no shot.
TEST_F(AIBrainWeaponsTest, AnItemIsTakenByItsClassNotByTheKindItsRecordNames) {
    MeleeWeapon* swordAsGun =
        Give<MeleeWeapon, MeleeWeaponDescriptor>("SwordCalledGun", ItemLocation_Slot1, ItemType_Blaster);
    MeleeWeapon* swordAsLayer =
        Give<MeleeWeapon, MeleeWeaponDescriptor>("SwordCalledLayer", ItemLocation_Slot3, ItemType_Mine);
    TestGun* gunAsSword =
        Give<TestGun, ProjectileWeaponDescriptor>("GunCalledSword", ItemLocation_Slot2, ItemType_Blade);
    guard->pAttachments->SetActive(ItemLocation_Slot3, true);
    Aim();
    EXPECT_FLOAT_EQ(brain->ProcessProjectileWeapon(swordAsGun, 400.0f, false), 0.0f);
    EXPECT_FLOAT_EQ(brain->ProcessPlacementWeapon(swordAsLayer, 400.0f), 0.0f);
    EXPECT_FLOAT_EQ(brain->ProcessMeleeWeapon(gunAsSword, 400.0f), 0.0f);
    brain->m_iEnabledWeaponTypes = ~0u;
    EXPECT_EQ(brain->SelectBestWeapon(), ItemLocation_None);
    EXPECT_EQ(brain->SelectBestRangedWeapon(), ItemLocation_None);
    ASSERT_TRUE(guard->ActivateWeapon(ItemLocation_Slot1));
    brain->UpdateTarget();
    EXPECT_EQ(target->asked, 0);
    brain->attack = AttackType_Melee;
    brain->ChooseAttack();
    EXPECT_EQ(brain->attack, AttackType_None);
}

}  // namespace
