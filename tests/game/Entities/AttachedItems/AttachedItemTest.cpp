// The attached item base: its records, its damage amount by difficulty, and
// where it sits: a model-less item on its own matrix with its owner's model
// borrowed, an item with a model by its own attach point.
#include <gtest/gtest.h>

#include <cstring>

#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/EntityFixture.h"
#include "game/GameInfo/GlobalData.h"
#include "qv/render/QVModel.h"

namespace {

const char* const kItemTypes = R"([Sword]
attachedType = "AIT_MeleeWeapon"
itemReticle = "AIR_Grenade"
damageType = "DamageType_Blaster"
damageAmount = 20
hardModeMultiplier = 1.5
bHasModel = 0
[Gun]
attachedType = "AIT_ProjectileWeapon"
itemReticle = "AIR_Vehicle"
pAttachRef = "attach"
[Carrier]
)";

class AttachedItemTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Load(kItemTypes);
        savedMode = gb.gameMode;
    }
    void TearDown() override {
        gb.gameMode = savedMode;
        EntityTest::TearDown();
    }
    AttachedItem* Item(const char* type, void (*beforeDone)(AttachedItemDescriptor*) = nullptr) {
        AttachedItemDescriptor* d = Descriptor<AttachedItemDescriptor, AttachedItem>(type, beforeDone);
        if (beforeDone) strcpy(d->modelName, "gun");  // instances get their own model
        return Entity<AttachedItem>(d);
    }
    TheGameMode savedMode = TGM_Normal;
};

void GunModel(AttachedItemDescriptor* d) { d->pModel = TestModel_Add("gun", {}, {}, {"grip", "attach"}); }
void CarrierModel(GameEntityDescriptor* d) { d->pModel = TestModel_Add("carrier", {}, {}, {"hand"}); }

TEST_F(AttachedItemTest, RecordsAndTheDamageAmountByDifficulty) {
    AttachedItem* sword = Item("Sword");
    const AttachedItemTemplateReflect* t = sword->GetTemplateReflect();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(sword->GetAttachedType(), (unsigned)AIT_MeleeWeapon);
    EXPECT_EQ(t->itemReticle, AIR_Grenade);
    EXPECT_EQ(t->damageType, (int)DamageType_Blaster);
    EXPECT_EQ(t->refAxis, MA_NegX);
    EXPECT_FALSE(sword->HasModel());
    EXPECT_TRUE(t->bEnable);

    gb.gameMode = TGM_Normal;
    EXPECT_FLOAT_EQ(sword->GetDamageAmount(), 20.0f);
    gb.gameMode = TGM_Hard;
    EXPECT_FLOAT_EQ(sword->GetDamageAmount(), 30.0f);
    sword->SetIgnoreTeams(true);  // also ignores the difficulty
    EXPECT_FLOAT_EQ(sword->GetDamageAmount(), 20.0f);

    AttachedItem* gun = Item("Gun", GunModel);
    EXPECT_EQ(gun->GetTemplateReflect()->itemReticle, AIR_Normal) << "AIR_Vehicle is no ini name";
}

TEST_F(AttachedItemTest, AModelLessItemSitsOnItsOwnMatrixAndOnlyBorrowsItsOwnersModel) {
    GameEntityDescriptor* carrierType = Type("Carrier", CarrierModel);
    strcpy(carrierType->modelName, "carrier");
    GameEntity* carrier = Entity(carrierType);
    ASSERT_NE(carrier->pModel, nullptr);
    AttachedItem* sword = Item("Sword");
    EXPECT_EQ(sword->pModel, nullptr);
    ASSERT_NE(sword->pLocalToWorld, nullptr);
    sword->Setup(carrier);
    EXPECT_EQ(sword->pOwner, carrier);
    EXPECT_EQ(sword->pModel, carrier->pModel) << "for reference-point lookups";

    Matrix m = Matrix::identity;
    m.SetTranslation(QVVector3(10, 20, 30));
    sword->SetWorldMatrix(m);
    EXPECT_EQ(sword->GetPos().x, 10.0f);
    EXPECT_EQ(sword->GetPos().z, 30.0f);
    EXPECT_NE(sword->pLocalToWorld, carrier->pLocalToWorld);

    // Torn down before its owner, the item leaves the owner's model alone
    // (the sanitizer sees a model destroyed twice).
    sword->Deinit();
    EXPECT_NE(QVModel_GetColor(carrier->pModel), nullptr);
}

TEST_F(AttachedItemTest, AnItemWithAModelPutsItsAttachPointOnTheOwnersReferencePoint) {
    AttachedItem* gun = Item("Gun", GunModel);
    ASSERT_NE(gun->pModel, nullptr);
    EXPECT_EQ(static_cast<AttachedItemDescriptor*>(gun->pDescriptor)->attachRefIndex, 1);
    Matrix m = Matrix::identity;
    m.SetTranslation(QVVector3(100, 50, 0));
    gun->SetWorldMatrix(m);
    // The attach point is one unit above the model's origin.
    EXPECT_FLOAT_EQ(gun->GetPos().x, 100.0f);
    EXPECT_FLOAT_EQ(gun->GetPos().y, 49.0f);
}

}  // namespace
