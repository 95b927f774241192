#include "game/Effects/CharacterBodyFXManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/GameSystems/GameSystems.h"
#include "game/Reflection/CBFXReflect.h"
#include "support/TestIni.h"

namespace {

// The "bodyFX" block of a type's section read into a record, as the actor
// template reads its nested record.
struct LoadedBodyFX {
    TestIni ini;
    CBFXReflect rec;
    std::string out;
    explicit LoadedBodyFX(const std::string& text) {
        rec.ReflectAll(nullptr, RM_Init);
        if (!ini.Load(text)) return;
        testing::internal::CaptureStdout();
        for (QVIniLine* l : ini.Lines("Hero")) ReflectClass(l, rec, RM_LoadLine, "bodyFX");
        out = testing::internal::GetCapturedStdout();
        rec.ReflectAll(nullptr, RM_LoadDone);
    }
    ~LoadedBodyFX() { rec.ReflectAll(nullptr, RM_Deinit); }
};

const char* const kBodyFXHero = R"([Hero]
health = 5
bodyFX
{
    CBFXNode
    {
        pName = z_Spine01
        fScale = 2
    }
    pNodes
    {
        pName = Z_Hand
    }
    CBFXNode
    {
        pName = R_Hip
    }
    CBFXNodeChain
    {
        pName = Arm
        pChain = 0
        pChain = 1
    }
    CBFXEmitterParams
    {
        pName = Sparks
        ppChainsToEmitFrom = arm
        ppChainsToEmitFrom = Leg
        ppChainsToEmitFrom = ARM
        pEffectName = HitGlow
        iNumPerEmit = 3
        vMaxEmissionVel = 1 2 3
    }
    pNodeChains
    {
        pName = Leg
        pChain = 2
    }
    CBFXNodeChain
    {
        pName = ARM
        pChain = 1
        pChain = 0
    }
}
)";

TEST(CBFXReflectTest, ABodyFXBlockGathersNodesChainsAndEmittersUnderEitherKey) {
    LoadedBodyFX t(kBodyFXHero);
    const CBFXReflect& r = t.rec;
    ASSERT_EQ(r.iNodesCount, 3);
    EXPECT_STREQ(r.pNodes[0].pName, "z_Spine01");
    EXPECT_EQ(r.pNodes[0].fScale, 2.0f);
    EXPECT_STREQ(r.pNodes[1].pName, "Z_Hand");
    EXPECT_EQ(r.pNodes[1].fScale, 1.0f);
    EXPECT_EQ(r.pNodes[2].iIdx, -1);
    EXPECT_EQ(r.pNodes[2].bBone, 0);

    ASSERT_EQ(r.iNodeChainsCount, 3);  // file order across both keys
    EXPECT_STREQ(r.pNodeChains[0].pName, "Arm");
    ASSERT_EQ(r.pNodeChains[0].iChainCount, 2);
    EXPECT_EQ(r.pNodeChains[0].pChain[1], 1);
    EXPECT_STREQ(r.pNodeChains[1].pName, "Leg");
    EXPECT_EQ(r.pNodeChains[1].iChainCount, 1);

    ASSERT_EQ(r.iEmitterParamsCount, 1);
    const CBFXEmitterParams& e = r.pEmitterParams[0];
    EXPECT_STREQ(e.pName, "Sparks");
    ASSERT_EQ(e.iChainsToEmitFromCount, 3);
    EXPECT_STREQ(e.ppChainsToEmitFrom[1], "Leg");
    EXPECT_STREQ(e.pEffectName, "HitGlow");
    EXPECT_EQ(e.iNumPerEmit, 3);
    EXPECT_EQ(e.vMaxEmissionVel.z, 3.0f);
    // Keys not given keep their defaults; nothing is resolved yet.
    EXPECT_EQ(e.fMinEmissionScale, 1.0f);
    EXPECT_EQ(e.fMaxEmissionDelay, 0.0f);
    EXPECT_EQ(e.iEffectID, -1);
    EXPECT_EQ(e.pChainsToEmitFromIdx, nullptr);
}

TEST(CBFXReflectTest, AnEmptyBlockIsAnEmptyRecordAndAWrongCountIsReported) {
    LoadedBodyFX empty("[Hero]\nbodyFX\n{\n}\n");
    EXPECT_EQ(empty.rec.pNodes, nullptr);
    EXPECT_EQ(empty.rec.iNodesCount + empty.rec.iNodeChainsCount + empty.rec.iEmitterParamsCount, 0);

    // A count that disagrees with the names would send the resolve past them.
    LoadedBodyFX wrong(
        "[Hero]\nbodyFX\n{\nCBFXEmitterParams\n{\npName = E\nppChainsToEmitFrom = A\niChainsToEmitFromCount = 4\n}\n}\n");
    ASSERT_EQ(wrong.rec.iEmitterParamsCount, 1);
    EXPECT_EQ(wrong.rec.pEmitterParams[0].iChainsToEmitFromCount, 1);
    EXPECT_NE(wrong.out.find("iChainsToEmitFromCount 4"), std::string::npos) << wrong.out;
}

// The game's manager, its pools made for each test.
class BodyFXManagerTest : public ::testing::Test {
protected:
    CharacterBodyFXManager& manager = gameSystems.characterBodyFXManager;
    void SetUp() override { manager.Init(); }
    void TearDown() override { manager.Deinit(); }
    int LiveCount() const {
        int n = 0;
        for (CharacterBodyFXDesc** s = manager.descriptors.Begin(); *s; s++) n++;
        return n;
    }
};

TEST_F(BodyFXManagerTest, ResolvingNamesBonesByPrefixAndChainsByNameTheLastMatchWinning) {
    LoadedBodyFX t(kBodyFXHero);
    CharacterBodyFXDescHandle h = manager.CreateDesc("Hero", &t.rec, nullptr);
    const CharacterBodyFXDesc* d = manager.GetDesc(h);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pMetadata, &t.rec);
    EXPECT_EQ(d->iRefCount, 1);
    // "z_" (this case only) names a skeleton node; anything else a reference point.
    EXPECT_EQ(t.rec.pNodes[0].bBone, 1);
    EXPECT_EQ(t.rec.pNodes[1].bBone, 0);
    EXPECT_EQ(t.rec.pNodes[2].bBone, 0);
    EXPECT_EQ(t.rec.pNodes[0].iIdx, -1);  // no model: not found
    const CBFXEmitterParams& e = t.rec.pEmitterParams[0];
    ASSERT_NE(e.pChainsToEmitFromIdx, nullptr);
    EXPECT_EQ(e.pChainsToEmitFromIdx[0], 2);  // "arm": "Arm" (0) and "ARM" (2), the last wins
    EXPECT_EQ(e.pChainsToEmitFromIdx[1], 1);
    EXPECT_EQ(e.pChainsToEmitFromIdx[2], 2);
    manager.DestroyDesc(&h);
    EXPECT_EQ(e.pChainsToEmitFromIdx, nullptr);  // the last holder's Deinit frees the positions
}

TEST_F(BodyFXManagerTest, OneTypeSharesADescriptorAcrossCaseAndAStaleHandleDoesNothing) {
    CBFXReflect rec;
    rec.ReflectAll(nullptr, RM_Init);
    CharacterBodyFXDescHandle a = manager.CreateDesc("Trooper", &rec, nullptr);
    CharacterBodyFXDescHandle b = manager.CreateDesc("TROOPER", &rec, nullptr);
    ASSERT_NE(manager.GetDesc(a), nullptr);
    EXPECT_EQ(manager.GetDesc(a), manager.GetDesc(b));
    EXPECT_EQ(manager.GetDesc(a)->iRefCount, 2);
    EXPECT_EQ(LiveCount(), 1);

    CharacterBodyFXDescHandle kept = a;  // a copy the holder forgot to drop
    manager.DestroyDesc(&a);
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(manager.GetDesc(b)->iRefCount, 1);
    manager.DestroyDesc(&b);
    EXPECT_EQ(LiveCount(), 0);

    // A third actor of the type resolves the record anew, in a new generation:
    // the kept handle neither reaches it nor takes a holder from it.
    CharacterBodyFXDescHandle c = manager.CreateDesc("trooper", &rec, nullptr);
    ASSERT_NE(manager.GetDesc(c), nullptr);
    EXPECT_EQ(manager.GetDesc(kept), nullptr);
    manager.DestroyDesc(&kept);
    EXPECT_EQ(manager.GetDesc(c)->iRefCount, 1);
    manager.DestroyDesc(&c);
    rec.ReflectAll(nullptr, RM_Deinit);
}

TEST_F(BodyFXManagerTest, TwentyTypesFillThePoolAndNullHandlesAreIgnored) {
    static char names[21][8];
    CharacterBodyFXDescHandle h[21];
    for (int i = 0; i < 21; i++) {
        snprintf(names[i], sizeof names[i], "T%d", i);
        h[i] = manager.CreateDesc(names[i], nullptr, nullptr);
    }
    for (int i = 0; i < 20; i++) EXPECT_NE(manager.GetDesc(h[i]), nullptr) << i;
    EXPECT_TRUE(h[20].IsNull());
    EXPECT_TRUE(manager.CreateDesc(nullptr, nullptr, nullptr).IsNull());
    // The refused type's null handle (and a default one) are given back harmlessly.
    manager.DestroyDesc(&h[20]);
    CharacterBodyFXDescHandle none;
    manager.DestroyDesc(&none);
    manager.DestroyDesc(nullptr);
    EXPECT_EQ(LiveCount(), 20);
    // An existing type still shares; a freed slot takes a new type.
    EXPECT_EQ(manager.GetDesc(manager.CreateDesc("t3", nullptr, nullptr))->iRefCount, 2);
    manager.DestroyDesc(&h[0]);
    EXPECT_FALSE(manager.CreateDesc("T20", nullptr, nullptr).IsNull());
    // After the pools are freed every handle is stale.
    manager.Deinit();
    EXPECT_EQ(manager.GetDesc(h[1]), nullptr);
    manager.DestroyDesc(&h[1]);
}

TEST_F(BodyFXManagerTest, NoEmitterIsActiveAndAnIdleOneDoesNothing) {
    EXPECT_EQ(*manager.emitters.Begin(), nullptr);
    manager.Update();
    CharacterBodyFXEmitter e;
    e.fEmitTimer = 1.0f;
    e.Update();  // not enabled, no descriptor: untouched
    EXPECT_EQ(e.fEmitTimer, 1.0f);
}

}  // namespace
