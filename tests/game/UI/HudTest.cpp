// The HUD's object tree, its root with the hard points, the ring meters, the
// reticle's screen side, the challenge medals, the phrase player's refusals
// and the banter queue.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "game/UI/Banter/BanterSystem.h"
#include "game/UI/Banter/PhrasePlayer.h"
#include "game/UI/Hud/PZHud.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/DiscFixture.h"
#include "qv/text/QVStringTable.h"
#include "qv/core/FrameGlobals.h"
#include "support/TestUIFiles.h"

namespace {

// A bare object with the two values the stacking tests choose, height and alignment; its width
// stays at the default.
struct Box : HudObject {
    Box(float h, HudObjectAlignment a) {
        m_height = h;
        m_alignment = a;
    }
};

// Sets the frame time for a scope and puts the old one back at its end, even when an ASSERT
// returns early. The member initialiser saves the old value before the constructor body overwrites
// it.
struct FrameTime {
    float old = gUpdateTimeDelta;
    explicit FrameTime(float dt) { gUpdateTimeDelta = dt; }
    ~FrameTime() { gUpdateTimeDelta = old; }
};

// Makes a local PZHud the global instance for one test. The old pointer is read while the fixture
// is built, before SetUp replaces it, and Deinit runs while the local one is still installed.
class HudRootTest : public ::testing::Test {
protected:
    PZHud* old = PZHud::pInstance;
    PZHud hud;
    void SetUp() override {
        PZHud::pInstance = &hud;
        hud.Init();
    }
    void TearDown() override {
        hud.Deinit();
        PZHud::pInstance = old;
    }
};

TEST_F(HudRootTest, HardPointZeroStacksCentredObjectsDownwardsAndMovesOneAddedTwice) {
    Box a(20, PZ_ALIGN_CENTRE), b(20, PZ_ALIGN_CENTRE), c(20, PZ_ALIGN_CENTRE);
    for (Box* o : {&a, &b, &c}) hud.AddObject(o, 0);
    // Centres are 25 apart, the height of 20 and a gap of 5: the first lies at half its height,
    // 10, then 35 and 60.
    EXPECT_FLOAT_EQ(a.m_position.y, 10.0f);
    EXPECT_FLOAT_EQ(b.m_position.y, 35.0f);
    EXPECT_FLOAT_EQ(c.m_position.y, 60.0f);
    for (Box* o : {&a, &b, &c}) EXPECT_FLOAT_EQ(o->m_position.x, o->m_width / 2);
    // The order becomes a, c, b, so b takes the last centre, 60, where c was.
    hud.AddObject(&b, 0);  // held already: moves to the newest place, not held twice
    int n = 0;
    HudObject* first = hud.m_pHardPoint[0].m_pChild;
    HudObject* o = first;
    // The children form a ring through m_pNext, so the walk ends on coming back to the first. It
    // needs at least one child; b held twice would not give 3.
    do {
        ++n;
        o = o->m_pNext;
    } while (o != first);
    EXPECT_EQ(n, 3);
    EXPECT_FLOAT_EQ(b.m_position.y, 60.0f);
    hud.RemoveObject(&a, 0);
    EXPECT_TRUE(hud.m_pHardPoint[0].Holds(&b));
    EXPECT_TRUE(hud.m_pHardPoint[0].Holds(&c));
    // The boxes are locals and are gone before TearDown runs, so they are unhooked here while they
    // still exist.
    hud.RemoveObject(&b, 0);
    hud.RemoveObject(&c, 0);
}

TEST_F(HudRootTest, TablesRefuseTheEleventhContainerAndObjectAndTheThirdReticle) {
    HudContainer* c[11];
    for (int i = 0; i < 11; ++i) c[i] = new HudContainer(1);
    // The return value is the place in the table, 0 to 9; -1 means the table is full.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(hud.AddContainer(c[i], 0.0f, -1), i);
    EXPECT_EQ(hud.AddContainer(c[10], 0.0f, -1), -1);
    Box boxes[11] = {{1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE},
                     {1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE},
                     {1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE}, {1, PZ_ALIGN_CENTRE}};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(hud.AddObject3D(&boxes[i]), i);
    EXPECT_EQ(hud.AddObject3D(&boxes[10]), -1);
    EXPECT_FALSE(hud.RemoveObject3D(&boxes[10])) << "an object not listed";
    Reticle r[3];
    for (Reticle& x : r) hud.AddReticle(&x);
    // Three adds leave two reticles, and place 0 holds the second one added, not the first.
    EXPECT_EQ(hud.numReticles, 2);
    EXPECT_EQ(hud.reticles[0], &r[1]);
    // The containers hang on hard point 6 and must be unlinked before they are deleted. The
    // eleventh was refused, so this loop stops at ten while the delete below covers eleven.
    for (int i = 0; i < 10; ++i) hud.RemoveObject(c[i], 6);
    for (HudContainer* x : c) delete x;
}

TEST_F(HudRootTest, ATimedContainerLeavesHardPointSixAfterTwoSeconds) {
    FrameTime t(1.0f / 60.0f);
    HudContainer c(1);
    HudContainer forever(1);
    const int slot = hud.AddContainer(&c, 2.0f, -1);
    hud.AddContainer(&forever, 0.0f, -1);
    // 2 s at 60 updates a second is 120 updates: after 119 the container is still held, and the
    // next one removes it and frees its table entry.
    for (int i = 0; i < 119; ++i) hud.Update();
    EXPECT_TRUE(hud.m_pHardPoint[6].Holds(&c));
    hud.Update();
    EXPECT_FALSE(hud.m_pHardPoint[6].Holds(&c)) << "gone after 120 updates";
    EXPECT_TRUE(hud.m_containers[slot].bEmpty);
    EXPECT_TRUE(hud.m_pHardPoint[6].Holds(&forever)) << "0 seconds never expires";
    hud.RemoveObject(&forever, 6);
}

TEST_F(HudRootTest, AFadeOutFallsLinearlyOverThreeSecondsAndEnds) {
    FrameTime t(0.5f);
    hud.m_fadeType = 2;
    hud.m_fadeTimer = 0.0f;
    hud.m_fadeValue = 1.0f;
    hud.Update();
    // One step of 0.5 s out of 3 s takes off a sixth, leaving about 0.833.
    EXPECT_NEAR(hud.m_fadeValue, 1.0f - 0.5f / 3.0f, 1e-5);
    // Seven updates make 3.5 s, half a second past the end, so the value has to stop at 0 instead
    // of going negative, and the fade type returns to 0.
    for (int i = 0; i < 6; ++i) hud.Update();
    EXPECT_EQ(hud.m_fadeValue, 0.0f);
    EXPECT_EQ(hud.m_fadeType, 0);
}

// Notes the fade value at the moment of drawing, since the parent puts the old one back before its
// own Draw returns. A value of -1 would mean the child was never drawn.
struct FadeProbe : HudObject {
    float seen = -1.0f;
    void Draw(const Matrix&) override { seen = m_fadeValue; }
};

TEST(HudTree, APlayerBlockMultipliesItsFadesIntoAChildAndRestoresIt) {
    PlayerHudContainer block(2);
    FadeProbe child;
    block.AddChild(&child);
    block.m_fadeValue = 0.5f;
    block.m_playerHudFadeValue = 0.5f;
    block.Draw(Matrix::identity);
    // 0.5 * 0.5 * the child's own 1.0 gives 0.25. Were that left in the child, the next draw would
    // start from 0.25 and the child would grow fainter with each frame.
    EXPECT_FLOAT_EQ(child.seen, 0.25f);
    EXPECT_FLOAT_EQ(child.m_fadeValue, 1.0f);
}

TEST(HudTree, ContainersTakeTheLowestFreePlaceAndRemoveNothingOutsideTheirPlaces) {
    HudContainer c(3);
    FadeProbe a, b, x;
    EXPECT_EQ(c.AddChild(&a), 0);
    EXPECT_EQ(c.AddChild(&b), 1);
    EXPECT_EQ(c.AddChild(&x), 2);
    EXPECT_EQ(c.AddChild(&x), -1) << "full";
    // -1 and 3 lie just outside the valid places 0 to 2; the count must stay at 3 after both.
    EXPECT_FALSE(c.RemoveChild(-1));
    EXPECT_FALSE(c.RemoveChild(3));
    EXPECT_EQ(c.m_childCount, 3);
    EXPECT_TRUE(c.RemoveChild(1));
    // The freed place 1 is used again, and the child in place 2 does not move up.
    EXPECT_EQ(c.AddChild(&b), 1);
}

TEST(HudTree, TextsAreCutToTheirBuffer) {
    // The size of 5 includes the closing zero, so four characters remain. The "NULL" shown for a
    // null text just fits.
    HudText t(5, nullptr, 0, 0, FONTJUSTIFY_CENTRE);
    t.SetText("123456789");
    EXPECT_STREQ(t.m_pText, "1234");
    t.SetText(nullptr);
    EXPECT_STREQ(t.m_pText, "NULL");
}

// With eight segments each one stands for 0.125 of the force, which the progress values in the
// meter tests are chosen by.
SegmentData ForceSegments() {
    SegmentData d;
    d.numSegments = 8;
    d.playerIndex = 0;
    d.segmentFlashDuration = 0.5f;
    return d;
}

TEST(HudMeters, ForceMeterSegmentsFallWhenForceDropsAndTheNewOneFlashesWhenItRises) {
    ForceMeter m(ForceSegments());
    m.SetProgress(0.5f);
    // Dropping to 0.5 keeps four of the eight segments, 0 to 3, and sends 4 to 7 falling, each
    // with a timer of 1 s.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.IsFalling(i), i >= 4) << i;
    EXPECT_FLOAT_EQ(m.m_segmentPosRot[4].fFallTimer, 1.0f);
    FrameTime t(1.0f / 60.0f);
    for (int i = 0; i < 60; ++i) m.Update();
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(m.IsFalling(i)) << "back after 1 s";
    // Compared exactly: a fallen segment must return to its original height without any drift left
    // over.
    EXPECT_EQ(m.m_segmentPosRot[5].vPos.y, m.m_segmentPosRot[5].vOrigPos.y);
    m.SetProgress(0.625f);
    // 0.625 * 8 is 5, so segment 4 is newly lit and flashes alone. 0.65 * 8 is 5.2, still five
    // whole segments.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m.m_segmentScaler[i].fSegmentTimer > 0.0f, i == 4) << i;
    m.SetProgress(0.65f);  // within the same segment: nothing new flashes
    EXPECT_EQ(m.m_segmentScaler[5].fSegmentTimer, 0.0f);
}

TEST(HudMeters, ThePlayersRingsRunInOppositeDirections) {
    SegmentData d = ForceSegments();
    d.radius = 32.0f;
    d.segmentGap = 0.5f;
    ForceMeter one(d);
    d.playerIndex = 1;
    ForceMeter two(d);
    // Both meters get the same radius and gap and differ in playerIndex alone, so the side on
    // which segment 1 lies comes from the player.
    EXPECT_GT(one.m_segmentPosRot[1].vPos.x, 0.0f);
    EXPECT_LT(two.m_segmentPosRot[1].vPos.x, 0.0f);
}

TEST(HudReticle, TheMarkShrinksWithDistanceAndPointsOffTheLeftEdgeFirst) {
    Reticle r;
    r.Init();
    r.m_projectionCollisionTime = 3000.0f / 6000.0f;
    EXPECT_FLOAT_EQ(r.Radius(), 12.5f);
    r.m_projectionCollisionTime = 1.0f;
    EXPECT_FLOAT_EQ(r.Radius(), 10.0f);
    r.m_viewDimensions = QVVector3(856, 512, 0);
    // This point counts as off the left edge at x = 0 and is also above the top at y = -5. Left
    // wins as the direction, yet y is still brought back to 0.
    r.m_screenPosPixel = QVVector3(0, -5, 0);
    r.ClampScreenPos();
    EXPECT_EQ(r.m_offScreenDir, OffScreen_Left);
    EXPECT_EQ(r.m_screenPosPixel.y, 0.0f);
    r.m_screenPosPixel = QVVector3(100, 100, 0);
    r.ClampScreenPos();
    // The same reticle was off the left edge a moment ago, so the old direction must be cleared
    // once the point is inside.
    EXPECT_EQ(r.m_offScreenDir, OffScreen_None);
}

TEST(HudReticle, EnablingTwiceKeepsTheFirstDevice) {
    PZHud* old = PZHud::pInstance;
    PZHud hud;
    // Enabling enters the reticle in the global HUD's list, so the local HUD has to be installed
    // before that.
    PZHud::pInstance = &hud;
    hud.Init();
    Reticle r;
    r.Init();
    r.Enable(QVIDEV_Joy0);
    r.Enable(QVIDEV_Joy1);
    EXPECT_EQ(r.m_inputDevice, QVIDEV_Joy0);
    EXPECT_EQ(hud.numReticles, 1);
    r.Disable();
    // The second call must not take the count below 0.
    r.Disable();
    EXPECT_EQ(r.m_inputDevice, QVIDEV_Max);
    EXPECT_EQ(hud.numReticles, 0);
    hud.Deinit();
    PZHud::pInstance = old;
}

TEST(HudChallenge, MedalsFollowTheMarkersThresholds) {
    ChallengeData d;
    d.iPlatinumPoints = 30;
    d.iGoldPoints = 20;
    d.iSilverPoints = 10;
    // The thresholds are inclusive: exactly 10 is silver and exactly 30 platinum, while 9 is one
    // short of silver and stays bronze.
    EXPECT_EQ(InstantChallengeManager::MedalFor(&d, 25), GM_Gold);
    EXPECT_EQ(InstantChallengeManager::MedalFor(&d, 9), GM_Bronze);
    EXPECT_EQ(InstantChallengeManager::MedalFor(&d, 10), GM_Silver);
    EXPECT_EQ(InstantChallengeManager::MedalFor(&d, 30), GM_Platinum);
}

TEST(HudPhrases, ChatterMasksMustReadWhatTheyAreGiven) {
    struct Case {
        const char* mask;
        bool code;
        bool ok;
    } cases[] = {
        {"TB_Alert%02d", false, true},  {"TB_%d_%s", false, true}, {"TB_%d_%s_%s", true, true},
        {"TB_%s", false, false},        {"TB_%d_%s_%s", false, false}, {"TB_%d%%", false, true},
        {"TB_%d_%n", true, false},
    };
    // The masks are printf formats, where a conversion without a matching argument is undefined
    // behaviour. A number must come first, so "TB_%s" fails; a second %s is accepted just when
    // code is set. "%%" takes no argument, and "%n" is refused because it would write through one.
    for (const Case& c : cases) EXPECT_EQ(PhrasePlayer::ChatterMaskValid(c.mask, c.code), c.ok) << c.mask;
}

// Global because the callback is a plain function that can't carry state. The tests set it to -1
// before each load to tell a fresh report from an old one.
int gLastStatus = -1;
void Status(int s) { gLastStatus = s; }

TEST(HudPhrases, ANameOverThirtyOneCharactersIsRefusedAndMissingBanksReportNoSound) {
    PhrasePlayer p;
    p.Init();
    gLastStatus = -1;
    // The name has 32 characters, one over the limit. Load still returns true; the refusal shows
    // in status 4 and in the state staying 0.
    EXPECT_TRUE(p.Load("A_PHRASE_NAME_OF_THIRTY_TWO_CHRS", nullptr, Status));
    EXPECT_EQ(gLastStatus, 4);
    EXPECT_EQ(p.m_state, 0);
    gLastStatus = -1;
    EXPECT_TRUE(p.Load("NO_SUCH_BANK", nullptr, Status));
    EXPECT_EQ(gLastStatus, 4);
    p.Deinit();
}

TEST(HudBanter, TheQueueKeepsTheNewestTwentyLines) {
    TZCircularQueue<BanterRequest> q;
    q.Init(BanterSystem::kQueueSize);
    // A request keeps a pointer to its name, so each line needs a buffer of its own; with a shared
    // one, all the entries would read L20.
    static char names[21][8];
    for (int i = 0; i < 21; ++i) {
        snprintf(names[i], sizeof names[i], "L%02d", i);
        BanterRequest r;
        r.bIsSingleLine = true;
        r.singleLine.pBanterPhraseID = names[i];
        q.Add(r);
    }
    // The 21st add pushes out the oldest line, L00. Get counts from the oldest, so 19 is the
    // newest.
    EXPECT_EQ(q.Count(), 20);
    EXPECT_STREQ(q.First()->singleLine.pBanterPhraseID, "L01");
    EXPECT_STREQ(q.Get(19)->singleLine.pBanterPhraseID, "L20");
    q.Deinit();
}

// A subtitle is the line's text in its table; a line the table lacks, or a
// table that never loaded, shows "<Missing text>" and never the line's key.
class HudBanterText : public DiscFixture {};

TEST_F(HudBanterText, AMissingLineShowsMissingTextNeverItsKey) {
    WriteArchive("Data_WI.rkv", {File("Banter_TS1.mst", "T1_HelloHE = Stay sharp.\n")});
    // The archive has to be registered before the table is created, as the table's file lies
    // inside it.
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    QVStringTable* table = QVStringTable_Create("Banter_TS1.mst", false);
    ASSERT_NE(table, nullptr);
    BanterSystem banter;
    struct {
        QVStringTable* table;
        const char* phrase;
        const char* shown;
    } cases[] = {
        {table, "T1_HelloHE", "Stay sharp."},
        {table, "t1_hellohe", "Stay sharp."},
        {table, "T1_GoneHE", "<Missing text>"},
        {nullptr, "T1_HelloHE", "<Missing text>"},
        {table, nullptr, "<Missing text>"},
    };
    for (const auto& c : cases) {
        // Setting the current line directly tests the lookup without playing anything. The second
        // case shows that keys ignore case.
        banter.current.pLanguageTable = c.table;
        banter.current.pPhraseName = c.phrase;
        EXPECT_STREQ(banter.SubtitleText(), c.shown) << (c.phrase ? c.phrase : "(none)");
    }
    QVStringTable_Destroy(&table);
}

// The delay after a line runs down once the line is over: a background line
// whose sound has finished, with half a second of delay, ends half a second
// later and the system is ready for the next line.
TEST(HudBanter, TheDelayAfterALineRunsDownAndEndsIt) {
    BanterSystem banter;
    // Only the queue is initialised; the state, the line and its status are set by hand to start
    // just after the sound has ended.
    banter.queue.Init(BanterSystem::kQueueSize);
    banter.fsm.current = BanterSystem::STATE_BGPlaying;
    banter.current.banterType = BANTER_BGBanter;
    banter.current.fDelay = 0.5f;
    banter.m_phraseStatus = 3;  // the phrase has finished
    const float saved = gUpdateTimeDelta;
    gUpdateTimeDelta = 0.1f;
    int frames = 0;
    // 0.5 s in steps of 0.1 s takes five updates, or six when float rounding leaves a trace of the
    // delay. The limit of 100 keeps a delay that never runs down from hanging the test.
    for (; frames < 100 && banter.fsm.current == BanterSystem::STATE_BGPlaying; frames++) banter.Update();
    EXPECT_EQ(banter.fsm.current, BanterSystem::STATE_None);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 6);
    gUpdateTimeDelta = saved;
    banter.queue.Deinit();
}

// The reticle's sets: read in order from the sample disc's file, a sixth set
// ends the scan, and a later "ShowLockOnSecondary" of a set overrides an
// earlier one. The sample file gives every set its three materials by name.
TEST(HudReticle, SetsAreReadInOrderAndASixthEndsTheScan) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/ReticleSets.ini");
    std::stringstream sample;
    sample << in.rdbuf();
    const std::string text = sample.str();
    ASSERT_FALSE(text.empty());
    // Steps from one set's heading to the next and looks for the names between the heading and its
    // closing brace, so a name missing in one set is not covered by the next. The ++at moves past
    // the match just found.
    for (size_t at = 0, sets = 0; (at = text.find("\nReticleSet\n", at)) != std::string::npos; ++at, ++sets) {
        const size_t end = text.find('}', at);
        for (const char* key : {"ScanMaterial = Reticle_", "LockMaterial = Reticle_", "SpinMaterial = Reticle_"})
            EXPECT_NE(text.substr(at, end - at).find(key), std::string::npos) << "set " << sets << " " << key;
    }
    struct Case {
        std::string text;
        bool shows[AIR_Max];
    };
    const Case cases[] = {
        {text, {false, true, true, false, true}},
        {"[ReticleSets]\nReticleSet\n{\n    ShowLockOnSecondary = 1\n    ShowLockOnSecondary = 0\n}\n"
         "ReticleSet\n{\n    Other = 1\n}\nReticleSet\n{\n}\nReticleSet\n{\n}\nReticleSet\n{\n}\n"
         "ReticleSet\n{\n    ShowLockOnSecondary = 1\n}\n",
         {false, false, false, false, false}},
    };
    // The second text turns the flag on and off again in its first set and on in its sixth. Five
    // false values therefore prove both that the later line wins and that the sixth set is not
    // read.
    for (const Case& c : cases) {
        TestUIFiles files;
        // The file must be in place before CreateMaterials, which reads the sets.
        ASSERT_TRUE(files.Make({{"ReticleSets.ini", c.text}}));
        Reticle r;
        r.Init();
        r.CreateMaterials();
        for (int i = 0; i < AIR_Max; i++) EXPECT_EQ(r.m_reticleSets[i].m_showOnSecondary, c.shows[i]) << i;
        EXPECT_EQ(r.m_currentSet, AIR_Normal);
        r.Deinit();
    }
}

}  // namespace
