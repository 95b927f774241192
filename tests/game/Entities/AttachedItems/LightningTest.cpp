// The lightning arc: one shot lasts its type's "maxTime" and deals the
// weapon's damage per second of arc, split over the frames; a shot fired
// while the arc is on is refused; a type whose "maxTime" is 0 ends its arc at
// the first update, so the weapon fires again next frame.
#include <gtest/gtest.h>

#include <vector>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/AttachedItems/Lightning.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/core/FrameGlobals.h"

namespace {

const char* const kLightningTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Zapper]
attachedType = "AIT_ProjectileWeapon"
damageAmount = 30
bHasModel = 0
bCreateProjectile = 0
[Arc]
maxTime = 1
colour = 0.5 0.5 1 1
[Flash]
[Target]
)";

std::vector<MsgDamage>& Zaps() {
    static std::vector<MsgDamage> log;
    return log;
}
class ZappedCrate : public GameEntity {
public:
    void Message(QVMessage* msg) override {
        if (msg->eType == MSG_Damage) Zaps().push_back(*static_cast<MsgDamage*>(msg));
        GameEntity::Message(msg);
    }
};

class LightningTest : public ActorPlayersFixture {
protected:
    void SetUp() override {
        SetUpWith(kLightningTypes);
        Zaps().clear();
        gUpdateTimeDelta = 1.0f / 60.0f;
    }
    void TearDown() override {
        ActorPlayersFixture::TearDown();
        Zaps().clear();
    }
    Lightning* Shot(const char* type) {
        Lightning* l = Entity<Lightning>(Descriptor<LightningDescriptor, Lightning>(type));
        ProjectileWeapon* w =
            Entity<ProjectileWeapon>(Descriptor<ProjectileWeaponDescriptor, ProjectileWeapon>("Zapper"));
        w->Setup(Make("Fighter", nullptr));
        l->Setup(w->pOwner, w);
        l->gameEntityFlags |= GEFLAG_StartDisabled;  // as its weapon makes it
        l->Resolve();
        return l;
    }
};

TEST_F(LightningTest, ASecondOfArcDealsTheWeaponsDamage) {
    Lightning* arc = Shot("Arc");
    EXPECT_EQ(arc->GetLightningTemplate()->colour.x, 0.5f);
    ZappedCrate* target = Entity<ZappedCrate>(Descriptor<GameEntityDescriptor, ZappedCrate>("Target"));
    target->pLocalToWorld->SetTranslation(QVVector3(0, 0, -800));
    arc->SetTarget(target);
    ASSERT_TRUE(arc->Fire(QVVector3::zero, QVVector3(0, 0, -1)));
    EXPECT_EQ(arc->m_end, QVVector3(0, 0, -5000)) << "the weapon's range";
    int frames = 0;
    while (arc->IsFiring() && frames < 200) {
        arc->Update();
        frames++;
        if (frames == 10) {
            EXPECT_FALSE(arc->Fire(QVVector3(0, 50, 0), QVVector3(1, 0, 0))) << "the arc is on";
            EXPECT_EQ(arc->m_start, QVVector3(0, 50, 0)) << "though it is aimed again";
        }
    }
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(arc->m_end, QVVector3(0, 0, -800)) << "on the target";
    float total = 0.0f;
    for (const MsgDamage& z : Zaps()) {
        EXPECT_EQ(z.type, (unsigned)DamageType_Electricity);
        EXPECT_EQ(z.pSender, arc->m_pOwner);
        total += z.fDamageValue;
    }
    EXPECT_NEAR(total, 30.0f, 0.6f);
    EXPECT_TRUE(arc->IsProjectileAvailable());
}

// "maxTime" 0 (the default): the arc ends at its first update and the next
// frame's shot is taken.
TEST_F(LightningTest, AnArcWithoutTimeEndsAtOnce) {
    Lightning* flash = Shot("Flash");
    for (int shot = 0; shot < 2; shot++) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(flash->IsProjectileAvailable());
        ASSERT_TRUE(flash->Fire(QVVector3::zero, QVVector3(0, 0, -1)));
        EXPECT_TRUE(flash->IsFiring());
        flash->Update();
        EXPECT_FALSE(flash->IsFiring());
    }
    EXPECT_TRUE(Zaps().empty());
}

}  // namespace
