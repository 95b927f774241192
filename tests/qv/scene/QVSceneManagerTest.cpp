#include "qv/scene/QVSceneManager.h"

#include "qv/scene/SceneFixture.h"

namespace {

class QVSceneManagerTest : public SceneTest {
protected:
    QVPropDescriptor* Describe(const char* type, QVPropCreationTable** creator = nullptr) {
        mgr->SetWorkingChunk(mgr->slots[1]);
        return mgr->CreateDescriptor(type, creator);
    }
};

TEST_F(QVSceneManagerTest, CreationTableIsSortedInPlace) {
    table[3] = {"AAA_First", nullptr, CreateTestProp};
    MakeDisc("[*]\n", {});
    StartManager();
    ASSERT_EQ(mgr->numberOfCreatorFunctions, 4);
    for (int i = 1; i < 4; i++) EXPECT_LT(Str_CompareIgnoreCase(table[i - 1].pName, table[i].pName), 0);
    EXPECT_STREQ(table[0].pName, "AAA_First");
}

TEST_F(QVSceneManagerTest, AliasChainLoadsBaseFirstAndFindsTheCreatorThroughIt) {
    MakeDisc(
        "[C]\nMaxDrawDist = 10\nMaxUpdateDist = 30\nUpdatePriority = 3\n"
        "[CLS_Recording]\nalias = C\nMaxDrawDist = 20\n"
        "[A]\nalias = CLS_Recording\nMaxDrawDist = 40\n",
        {});
    StartManager();
    QVPropCreationTable* creator = nullptr;
    RecordingDescriptor* d = (RecordingDescriptor*)Describe("A", &creator);
    ASSERT_TRUE(d);
    ASSERT_TRUE(creator);
    EXPECT_STREQ(creator->pName, "CLS_Recording");
    EXPECT_EQ(d->pCreator, creator);
    ASSERT_EQ(d->seenCount, 3);
    EXPECT_EQ(d->seen[0], 10.0f);  // C, then B, then A
    EXPECT_EQ(d->seen[1], 20.0f);
    EXPECT_EQ(d->seen[2], 40.0f);
    EXPECT_EQ(d->maxDrawDist, 40.0f);
    EXPECT_EQ(d->maxUpdateDist, 30.0f);
    EXPECT_EQ(d->updatePriority, 3);
    EXPECT_STREQ(d->pName, "A");
    EXPECT_FALSE(d->flags & QVPF_OwnsName);
    // The chunk shares one descriptor per type.
    EXPECT_EQ(Describe("a"), d);
    EXPECT_EQ(mgr->Slot(1)->descriptorCount, 1);
}

TEST_F(QVSceneManagerTest, UnknownTypeTakesTheDefaultSectionWithACopiedName) {
    MakeDisc("[CLS_Prop]\n[*]\nalias = CLS_Prop\nMaxDrawDist = 99\n", {});
    StartManager();
    char name[] = "Widget";
    QVPropDescriptor* d = Describe(name);
    ASSERT_TRUE(d);
    name[0] = 'X';  // the descriptor's name is its own copy
    EXPECT_STREQ(d->pName, "Widget");
    EXPECT_TRUE(d->flags & QVPF_OwnsName);
    EXPECT_EQ(d->maxDrawDist, 99.0f);
    d->Deinit();
    EXPECT_FALSE(d->flags & QVPF_OwnsName);
}

TEST_F(QVSceneManagerTest, RefusedChainsAndTypesWithoutClassNameTheSection) {
    std::string models = "[Loop1]\nalias = Loop2\n[Loop2]\nalias = loop1\n[Self]\nalias = Self\n[Orphan]\nMaxDrawDist = 1\n";
    // A chain of exactly 16 sections is fine, one of 17 is not.
    for (int i = 0; i < 16; i++) models += Numbered("[Long", i, "]\n") + Numbered("alias = Long", i + 1, "\n");
    models += "[Long16]\nalias = CLS_Prop\n[CLS_Prop]\n";
    MakeDisc(models, {});
    StartManager();
    EXPECT_TRUE(Describe("Long2"));  // Long2 .. Long16 and CLS_Prop: 16 sections
    struct {
        const char* type;
        const char* words;
    } refused[] = {{"Loop1", "comes back"}, {"Self", "comes back"}, {"Long1", "longer than 16"}, {"Orphan", "no class"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.type);
        BeginCapture();
        QVPropCreationTable* creator = table;
        EXPECT_EQ(Describe(r.type, &creator), nullptr);
        EXPECT_EQ(creator, nullptr);
        std::string out = EndCapture();
        EXPECT_NE(out.find(std::string("[") + r.type + "]"), std::string::npos) << out;
        EXPECT_NE(out.find(r.words), std::string::npos) << out;
    }
}

TEST_F(QVSceneManagerTest, CreatePropRunsTheCallbackBeforeLoadDone) {
    MakeDisc("[CLS_Prop]\n[Crate]\nalias = CLS_Prop\n[Ghost]\nalias = CLS_NoProps\n", {});
    StartManager();
    mgr->SetWorkingChunk(mgr->slots[1]);
    static bool yes = true;
    TestProp* p = (TestProp*)mgr->CreateProp(
        "Crate", [](QVProp* prop, void* user) { ((TestProp*)prop)->callbackRan = *(bool*)user; }, &yes);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->callbackBeforeLoadDone);
    EXPECT_EQ(p->parentChunkID, 1);
    EXPECT_STREQ(p->pDescriptor->pName, "Crate");
    EXPECT_EQ(mgr->Slot(1)->propCount, 1);
    // A class without a prop creator makes nothing.
    BeginCapture();
    EXPECT_EQ(mgr->CreateProp("Ghost", nullptr, nullptr), nullptr);
    EndCapture();
    EXPECT_EQ(mgr->Slot(1)->propCount, 1);
}

// ---------------------------------------------------------------------------
// Reading a chunk's prop file

const char* kSceneTypes =
    "[CLS_Prop]\n[Crate]\nalias = CLS_Prop\n[Barrel]\nalias = CLS_Prop\n[Spawned]\nalias = CLS_Prop\n";

TEST_F(QVSceneManagerTest, PoolsSkippedSectionsUnknownTypesAndDeferredRequests) {
    MakeDisc(kSceneTypes, {{"Town",
                       "[HEADER]\nversion = 1\n[BOUNDING_REGION]\nmin = 0 0 0\n"
                       "[Crate]\npool = 3\ntag = 1\n=\ntag = 2\n"
                       "[Gizmo]\ntag = 99\n"
                       "[Barrel]\ntag = 10\npName = 77 Barrel77\n=\n=\ntag = 11\n"}});
    StartManager();
    // Made while no chunk loads: created at the first section with a descriptor.
    QVProp* spawned = nullptr;
    ASSERT_TRUE(mgr->CreatePropDeferred("Spawned", &spawned, nullptr, nullptr));
    EXPECT_EQ(spawned, nullptr);
    // While the chunk is read its props resolve in it, and nowhere else.
    static QVProp* inLoad;
    static QVProp* elsewhere;
    inLoad = elsewhere = nullptr;
    QVLevelChunk::pResolver = [](const char*) {
        inLoad = QVSceneManager::PropResolver_Resolve(77);
        const int working = QVResource::sWorkingChunkIndex;
        QVResource::sWorkingChunkIndex = 2;
        elsewhere = QVSceneManager::PropResolver_Resolve(77);
        QVResource::sWorkingChunkIndex = working;
    };
    BeginCapture();
    ASSERT_TRUE(Load(1, "Town"));
    std::string out = EndCapture();
    EXPECT_NE(out.find("chunk Town: section [Gizmo]"), std::string::npos) << out;

    std::vector<TestProp*> props = Props(1);
    ASSERT_EQ(props.size(), 6u);
    EXPECT_EQ(props[0], spawned);
    EXPECT_STREQ(spawned->pDescriptor->pName, "Spawned");
    for (int i = 1; i <= 3; i++) {
        EXPECT_STREQ(props[i]->pDescriptor->pName, "Crate");
        EXPECT_EQ(props[i]->tag, 0);  // pooled props read no lines
        EXPECT_FALSE(props[i]->IsEnabled());
    }
    EXPECT_EQ(props[4]->tag, 10);
    EXPECT_EQ(props[5]->tag, 11);
    EXPECT_TRUE(props[5]->IsEnabled());
    EXPECT_EQ(inLoad, props[4]);
    EXPECT_EQ(elsewhere, nullptr);
    // Once the chunk is ready its props resolve from any chunk.
    mgr->SetWorkingChunk(mgr->slots[2]);
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(77), props[4]);
}

TEST_F(QVSceneManagerTest, AFullDeferredRingRefusesAndKeepsWhatItHolds) {
    MakeDisc(kSceneTypes, {{"Town", "[Crate]\ntag = 1\n"}});
    StartManager();
    static QVProp* outs[QVSCENE_DEFERRED_PROPS + 1];
    for (int i = 0; i < QVSCENE_DEFERRED_PROPS; i++)
        ASSERT_TRUE(mgr->CreatePropDeferred("Spawned", &outs[i], nullptr, nullptr));
    BeginCapture();
    EXPECT_FALSE(mgr->CreatePropDeferred("Barrel", &outs[QVSCENE_DEFERRED_PROPS], nullptr, nullptr));
    EXPECT_NE(EndCapture().find("[Barrel]"), std::string::npos);
    ASSERT_TRUE(Load(1, "Town"));
    for (int i = 0; i < QVSCENE_DEFERRED_PROPS; i++) {
        ASSERT_TRUE(outs[i]) << i;
        EXPECT_STREQ(outs[i]->pDescriptor->pName, "Spawned");
    }
    EXPECT_EQ(outs[QVSCENE_DEFERRED_PROPS], nullptr);
    EXPECT_EQ(mgr->Slot(1)->propCount, QVSCENE_DEFERRED_PROPS + 1);
}

TEST_F(QVSceneManagerTest, ATinyBudgetGivesTheSamePropsOverManyCalls) {
    std::string text;
    for (int s = 0; s < 6; s++) {
        text += s % 2 ? "[Crate]\n" : "[Barrel]\n";
        if (s == 3) text += "pool = 2\n";
        for (int i = 0; i < 4; i++) text += Numbered("tag = ", s * 10 + i, "\n=\n");
    }
    MakeDisc(kSceneTypes, {{"Town", text}});
    StartManager();
    QVIni ini{};
    ASSERT_EQ(ini.Init("Town.lv3", 4, nullptr), 1);
    auto read = [&](int slot, int* calls) {
        mgr->SetWorkingChunk(mgr->slots[slot]);
        mgr->BeginChunkLoad(&ini);
        *calls = 1;
        while (!mgr->LoadChunk()) ++*calls;
        mgr->SetWorkingChunk(nullptr);
        std::vector<std::string> seen;
        for (TestProp* p : Props(slot))
            seen.push_back(std::string(p->pDescriptor->pName) + ":" + std::to_string(p->tag) +
                           (p->IsEnabled() ? "" : " off"));
        return seen;
    };
    int unlimitedCalls = 0, slicedCalls = 0;
    std::vector<std::string> unlimited = read(1, &unlimitedCalls);
    mgr->availableFrameFraction = 0.001f;  // 1012 ticks: less than one prop's work
    mgr->ticksPerAdd = 2000;
    std::vector<std::string> sliced = read(2, &slicedCalls);
    ini.Deinit();
    EXPECT_EQ(unlimitedCalls, 1);
    EXPECT_EQ(unlimited.size(), 22u);  // 5 sections of 4 placed props, one pool of 2
    EXPECT_EQ(sliced, unlimited);
    EXPECT_GE(slicedCalls, (int)unlimited.size());
}

// A prop that asks for one more prop of its own type while it loads, as an
// attachment naming its own type does.
class SelfAttachingProp : public TestProp {
public:
    QVProp* attached = nullptr;
    void LoadDone() override {
        TestProp::LoadDone();
        gQV->CreatePropDeferred(pDescriptor->pName, &attached, nullptr, nullptr);
    }
};
QVProp* CreateSelfAttachingProp(QVPropDescriptor*) { return QV_NEW SelfAttachingProp; }

TEST_F(QVSceneManagerTest, CreationsThatKeepAskingForMoreStopAtTheNestingLimit) {
    table[3] = {"CLS_Self", nullptr, CreateSelfAttachingProp};
    MakeDisc(std::string(kSceneTypes) + "[CLS_Self]\n[Loop]\nalias = CLS_Self\n", {{"Town", "[Loop]\ntag = 1\n[Crate]\ntag = 2\n"}});
    StartManager();
    BeginCapture();
    ASSERT_TRUE(Load(1, "Town"));
    const std::string out = EndCapture();
    EXPECT_NE(out.find("chunk Town: deferred creation of [Loop] nested deeper than 16"), std::string::npos) << out;
    std::vector<TestProp*> props = Props(1);
    // The placed prop, the 16 nested ones it led to, then the next section.
    ASSERT_EQ(props.size(), 18u);
    for (int i = 0; i < 17; i++) EXPECT_STREQ(props[i]->pDescriptor->pName, "Loop") << i;
    for (int i = 0; i < 16; i++) EXPECT_EQ(((SelfAttachingProp*)props[i])->attached, props[i + 1]) << i;
    EXPECT_EQ(((SelfAttachingProp*)props[16])->attached, nullptr);
    EXPECT_EQ(props[17]->tag, 2);
}

// A prop that asks for two more of its own type while it loads, as a default
// type with two attachment lines makes every prop do.
class TwinAttachingProp : public TestProp {
public:
    void LoadDone() override {
        TestProp::LoadDone();
        for (int i = 0; i < 2; i++) gQV->CreatePropDeferred(pDescriptor->pName, nullptr, nullptr, nullptr);
    }
};
QVProp* CreateTwinAttachingProp(QVPropDescriptor*) { return QV_NEW TwinAttachingProp; }

TEST_F(QVSceneManagerTest, CreationsThatEachAskForTwoMoreStopAtTheFamilyLimit) {
    table[3] = {"CLS_Twin", nullptr, CreateTwinAttachingProp};
    MakeDisc(std::string(kSceneTypes) + "[CLS_Twin]\n[Tree]\nalias = CLS_Twin\n",
             {{"Town", "[Tree]\ntag = 1\n[Crate]\ntag = 2\n"}});
    StartManager();
    BeginCapture();
    ASSERT_TRUE(Load(1, "Town"));
    const std::string out = EndCapture();
    EXPECT_NE(out.find("chunk Town: deferred creation of [Tree] refused: one request led to 32 already"),
              std::string::npos)
        << out;
    std::vector<TestProp*> props = Props(1);
    // The placed prop's two requests each lead to at most 32 creations.
    ASSERT_EQ(props.size(), 1u + 2u * QVSCENE_MAX_DEFERRED_FAMILY + 1u);
    EXPECT_EQ(props.back()->tag, 2) << "the next section still loads";
}

// A prop that creates one prop at once while it loads, as a gun makes its
// projectile: "Loop" makes a "Loop", "Ping" a "Pong" and "Pong" a "Ping".
class MakingProp : public TestProp {
public:
    QVProp* made = nullptr;
    void LoadDone() override {
        TestProp::LoadDone();
        const std::string own = pDescriptor->pName;
        made = gQV->CreateProp(own == "Ping" ? "Pong" : own == "Pong" ? "Ping" : own.c_str(), nullptr, nullptr);
    }
};
QVProp* CreateMakingProp(QVPropDescriptor*) { return QV_NEW MakingProp; }

// A type that makes a prop of itself while it loads, directly or through
// the types it makes, would never end: the creation that would repeat a type
// still loading is refused with a message naming the chain, placed or made.
TEST_F(QVSceneManagerTest, ATypeThatContainsItselfIsRefusedWhereItRepeats) {
    table[3] = {"CLS_Making", nullptr, CreateMakingProp};
    MakeDisc(std::string(kSceneTypes) +
                 "[CLS_Making]\n[Loop]\nalias = CLS_Making\n[Ping]\nalias = CLS_Making\n[Pong]\nalias = CLS_Making\n",
             {{"Town", "[Loop]\ntag = 1\n[Ping]\ntag = 2\n[Crate]\ntag = 3\n"}});
    StartManager();
    BeginCapture();
    ASSERT_TRUE(Load(1, "Town"));
    std::string out = EndCapture();
    EXPECT_NE(out.find("chunk Town: [Loop] not created: the type contains itself (Loop > Loop)"), std::string::npos)
        << out;
    EXPECT_NE(out.find("chunk Town: [Ping] not created: the type contains itself (Ping > Pong > Ping)"),
              std::string::npos)
        << out;
    std::vector<TestProp*> props = Props(1);
    ASSERT_EQ(props.size(), 4u);  // Loop; Pong (made inside Ping's load) and Ping; Crate
    for (TestProp* p : props) {
        if (std::string(p->pDescriptor->pName) == "Loop") {
            EXPECT_EQ(((MakingProp*)p)->made, nullptr);
        }
    }
    EXPECT_EQ(props.back()->tag, 3) << "the next section still loads";

    // Made by name, the same: the chain stops where it would repeat.
    mgr->SetWorkingChunk(mgr->slots[1]);
    BeginCapture();
    MakingProp* pong = (MakingProp*)mgr->CreateProp("Pong", nullptr, nullptr);
    out = EndCapture();
    ASSERT_NE(pong, nullptr);
    ASSERT_NE(pong->made, nullptr);
    EXPECT_EQ(((MakingProp*)pong->made)->made, nullptr);
    EXPECT_NE(out.find("[Pong] not created: the type contains itself (Pong > Ping > Pong)"), std::string::npos)
        << out;
}

// ---------------------------------------------------------------------------
// The id resolver

class PropResolverTest : public ::testing::Test {
protected:
    TestProp props[QVSCENE_RESOLVER_SLOTS + 1];
    void SetUp() override {
        QVSceneManager::PropResolver_Init();
        QVResource::sWorkingChunkIndex = 0;
        for (TestProp& p : props) p.parentChunkID = 0;
    }
    void TearDown() override {
        QVSceneManager::PropResolver_Deinit();
        QVResource::sWorkingChunkIndex = -1;
    }
    TestProp* Add(int i, int id) {
        props[i].uniqueID = id;
        QVSceneManager::PropResolver_Add(&props[i], "name");
        return &props[i];
    }
};

TEST_F(PropResolverTest, CollidingIdsStayFoundAfterRemovals) {
    // Three ids on home slot 5, two ending the table and wrapping round, one on slot 0.
    const int ids[] = {5, 1029, 2053, 1023, 2047, 1024, 6};
    for (int i = 0; i < 7; i++) Add(i, ids[i]);
    EXPECT_EQ(QVSceneManager::nmbrOfMappings, 7);
    for (int removed : {0, 3}) {
        QVSceneManager::PropResolver_Remove(&props[removed]);
        EXPECT_EQ(QVSceneManager::PropResolver_Resolve(ids[removed]), nullptr);
    }
    for (int i : {1, 2, 4, 5, 6}) EXPECT_EQ(QVSceneManager::PropResolver_Resolve(ids[i]), &props[i]) << ids[i];
    EXPECT_EQ(QVSceneManager::nmbrOfMappings, 5);
    // Ids below 1 are never registered.
    Add(10, 0);
    Add(11, -4);
    EXPECT_EQ(QVSceneManager::nmbrOfMappings, 5);
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(0), nullptr);
}

TEST_F(PropResolverTest, AFullResolverRefusesWithAMessage) {
    for (int i = 0; i < QVSCENE_RESOLVER_SLOTS; i++) Add(i, i + 1);
    testing::internal::CaptureStdout();
    Add(QVSCENE_RESOLVER_SLOTS, 5000);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("5000"), std::string::npos) << out;
    EXPECT_EQ(QVSceneManager::nmbrOfMappings, QVSCENE_RESOLVER_SLOTS);
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(5000), nullptr);
    EXPECT_EQ(QVSceneManager::PropResolver_Resolve(1024), &props[1023]);
}

}  // namespace
