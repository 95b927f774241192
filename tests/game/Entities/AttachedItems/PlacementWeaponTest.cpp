// The mine layer: its record and class row, laying from its pool of six
// (the next in turn taken back when all lie), counting the mines out, each
// weapon's own count-down for its timed mines, and a mine kind it does not know.
#include <gtest/gtest.h>

#include <cstring>

#include "../Actors/ActorPlayersFixture.h"
#include "game/Entities/AttachedItems/PlacementWeapon.h"
#include "game/Entities/AttachedItems/TimedMine.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "qv/core/FrameGlobals.h"

namespace {

const char* const kLayerTypes = R"([Timed]
attachedType = "AIT_Mine"
bHasModel = 0
[Layer3]
attachedType = "AIT_PlacementWeapon"
bHasModel = 0
bCreateProjectile = 0
magazineSize = 10
pProjectileName = "Timed"
mineData
{
    eMineType = "MT_Timed"
    fTime = 3
}
[Layer6]
attachedType = "AIT_PlacementWeapon"
bHasModel = 0
bCreateProjectile = 0
pProjectileName = "Timed"
mineData
{
    eMineType = "MT_Timed"
    fTime = 6
}
[Odd]
attachedType = "AIT_PlacementWeapon"
bHasModel = 0
bCreateProjectile = 0
mineData
{
    eMineType = 5
}
)";

class PlacementWeaponTest : public ActorPlayersFixture {
protected:
    float savedDelta = 0.0f;
    void SetUp() override {
        SetUpWith(kLayerTypes);
        savedDelta = gUpdateTimeDelta;
        gUpdateTimeDelta = 1.0f / 64.0f;
        MineDescriptor::pActive = nullptr;
    }
    void TearDown() override {
        gUpdateTimeDelta = savedDelta;
        ActorPlayersFixture::TearDown();
        MineDescriptor::pActive = nullptr;
    }
    // A layer of the type with its pool filled by hand (no scene makes the mines here).
    PlacementWeapon* Layer(const char* type) {
        PlacementWeapon* w = Entity<PlacementWeapon>(Descriptor<PlacementWeaponDescriptor, PlacementWeapon>(type));
        TimedMineDescriptor* d = Descriptor<TimedMineDescriptor, TimedMine>("Timed");
        for (int i = 0; w->m_pMineList && i < PlacementWeapon::kMines; i++) w->TakeMine(i, Entity<TimedMine>(d));
        return w;
    }
    static int FramesTillBlast(TimedMine* m) {
        int n = 0;
        while (m->m_state != MS_Activated && n < 100) m->Update(), n++;
        for (n = 0; m->m_state == MS_Activated && n < 10000; n++) m->Update();
        return n;
    }
};

TEST_F(PlacementWeaponTest, TheRecordAndTheClassRow) {
    PlacementWeapon* w = Layer("Layer3");
    const PlacementWeaponTemplateReflect* t = w->GetPlacementTemplate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->mineData.eMineType, MT_Timed);
    EXPECT_EQ(t->mineData.fTime, 3.0f);
    EXPECT_EQ(t->magazineSize, 10) << "the projectile weapon's keys follow";
    EXPECT_FALSE(w->IsFiring());
    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_PlacementWeapon") != 0) row++;
    ASSERT_NE(row->pName, nullptr);
    QVPropDescriptor* made = row->pCreateDescFunc();
    EXPECT_NE(dynamic_cast<PlacementWeaponDescriptor*>(made), nullptr);
    QVHeapObject::operator delete(made);
}

TEST_F(PlacementWeaponTest, LayingFromThePoolOfSix) {
    PlacementWeapon* w = Layer("Layer3");
    ASSERT_NE(w->m_pMineList, nullptr);
    EXPECT_EQ(w->GetNumActiveMines(), 0);
    for (int i = 0; i < 6; i++) {
        EXPECT_TRUE(w->Fire(QVVector3(), nullptr, nullptr, false));
        EXPECT_EQ(w->m_iMostRecentMineIndex, i);
    }
    EXPECT_EQ(w->GetNumActiveMines(), 6);
    EXPECT_EQ(w->GetNumRounds(), 4);
    // All six lie: the one after the mine laid last is taken back, and so on round.
    EXPECT_TRUE(w->Fire(QVVector3(), nullptr, nullptr, false));
    EXPECT_EQ(w->m_iMostRecentMineIndex, 0);
    EXPECT_EQ(w->m_pMineList[0]->m_state, (unsigned int)MS_Idle) << "laid again";
    EXPECT_TRUE(w->Fire(QVVector3(), nullptr, nullptr, false));
    EXPECT_EQ(w->m_iMostRecentMineIndex, 1);
    EXPECT_EQ(w->GetNumActiveMines(), 6);
    // A mine that went off is free again and is used first.
    w->m_pMineList[4]->Disable();
    EXPECT_TRUE(w->Fire(QVVector3(), nullptr, nullptr, false));
    EXPECT_EQ(w->m_iMostRecentMineIndex, 4);
    // Out of rounds: nothing is laid.
    w->SetNumRounds(0);
    EXPECT_FALSE(w->Fire(QVVector3(), nullptr, nullptr, false));
    EXPECT_FALSE(w->IsReady());
}

TEST_F(PlacementWeaponTest, EachWeaponsTimedMinesKeepItsOwnCountDown) {
    PlacementWeapon* three = Layer("Layer3");
    PlacementWeapon* six = Layer("Layer6");
    ASSERT_TRUE(three->Fire(QVVector3(), nullptr, nullptr, false));
    ASSERT_TRUE(six->Fire(QVVector3(), nullptr, nullptr, false));
    TimedMine* a = static_cast<TimedMine*>(three->m_pMineList[0]);
    TimedMine* b = static_cast<TimedMine*>(six->m_pMineList[0]);
    EXPECT_EQ(FramesTillBlast(a), 96) << "1.5 s: half of 3";
    EXPECT_EQ(FramesTillBlast(b), 192) << "3 s: half of 6";
    EXPECT_EQ(a->GetTimedTemplate()->maxTime, 5.0f) << "the shared type is left alone";
}

TEST_F(PlacementWeaponTest, AnUnknownMineKindLaysNothingAndCountsNothing) {
    PlacementWeapon* w = Layer("Odd");
    EXPECT_EQ(w->m_pMineList, nullptr);
    EXPECT_FALSE(w->Fire(QVVector3(), nullptr, nullptr, false));
    EXPECT_EQ(w->GetNumActiveMines(), 0);
    EXPECT_EQ(MineDescriptor::pActive, nullptr);
}

}  // namespace
