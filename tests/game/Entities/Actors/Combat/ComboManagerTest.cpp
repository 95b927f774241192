// Special combos: reading the combo file (what is kept, cut and left out) and
// following a player's presses while the two combo buttons are held.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/Entities/Actors/Combat/ComboManager.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/DiscFixture.h"
#include "qv/core/QVHeap.h"
#include "support/TestIni.h"
#include "support/game/StateTestActor.h"

namespace combo {

// Joins the section heading, the head lines and the combo blocks in that order. The default head
// announces one combo; tests pass another head to make the count wrong or to let it disagree with
// the blocks that follow.
std::string ComboFile(const std::string& combos, const char* head = "numCombos = 1\n") {
    return std::string("[SpecialCombos]\n") + head + combos;
}
// Writes one complete block. The inputs must already be whole lines, as Inputs() makes them,
// because they go unchanged between the inner braces. The time is text, so it reaches the reader
// as a file would give it.
std::string Combo(const std::string& inputs, const char* state = "SpecialCombo", const char* anim = "Spin",
                  const char* time = "0.5") {
    return std::string("SpecialCombo\n{\n    pStateToEnter = ") + state + "\n    pAnimToTrigger = " + anim +
           "\n    triggerTime = " + time + "\n    Inputs\n    {\n" + inputs + "    }\n}\n";
}
// Repeats the same key once per name. The order of the lines is the order in which the player has
// to press.
std::string Inputs(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names) s += std::string("        input = ") + n + "\n";
    return s;
}

struct Read {
    bool ok = false;
    std::vector<SpecialComboStruct> combos;
    std::string problems;
};
// Runs the reader on a text held in memory and copies the result into a vector, so that no test
// has to free anything.
Read ReadText(const std::string& text) {
    TestIni ini(text);
    Read r;
    SpecialComboStruct* array = nullptr;
    // Looked at only when an array came back, so the starting -1 is never used as a length.
    int n = -1;
    r.ok = ComboManager_ReadCombos(&ini.ini, &array, &n, &r.problems);
    if (array) r.combos.assign(array, array + n);
    // The array belongs to the caller once the reader returns. It is freed only after the copy
    // above has been taken.
    if (array) QVH_FREE(array, __FILE__, __LINE__);
    return r;
}

}  // namespace combo

using namespace combo;

TEST(ComboFile, ReadsKeepsCutsAndLeavesOut) {
    const std::string longName(40, 'a');
    struct Case {
        const char* what;
        std::string text;
        // Each list has four entries because the four slots are compared whole; a slot without an
        // input must read 0.
        std::vector<std::vector<int>> inputs;  // per combo read
        // A name that matches no state is stored as -1, and the combo itself is still kept.
        int state;                             // of the first combo
        std::string anim;                      // of the first combo
        const char* problem;                   // a word of the message, null for none
    } cases[] = {
        {"three inputs", ComboFile(Combo(Inputs({"Melee", "jump", "WiiMoteSwingDown"}))),
         {{GIA_Melee, GIA_Jump, GIA_WiiMoteSwingDown, 0}}, ACTORSTATE_SpecialCombo, "Spin", nullptr},
        {"an unknown name is skipped", ComboFile(Combo(Inputs({"Melee", "Kick", "Jump"}))),
         {{GIA_Melee, GIA_Jump, 0, 0}}, ACTORSTATE_SpecialCombo, "Spin", "Kick"},
        {"a fifth input is left out", ComboFile(Combo(Inputs({"Melee", "Jump", "Force", "Sprint", "Dance"}))),
         {{GIA_Melee, GIA_Jump, GIA_Force, GIA_Sprint}}, ACTORSTATE_SpecialCombo, "Spin", "four"},
        {"an unknown state", ComboFile(Combo(Inputs({"Melee"}), "Dance")), {{GIA_Melee, 0, 0, 0}}, -1, "Spin",
         nullptr},
        {"a long animation name is cut", ComboFile(Combo(Inputs({"Melee"}), "SpecialCombo", longName.c_str())),
         {{GIA_Melee, 0, 0, 0}}, ACTORSTATE_SpecialCombo, std::string(31, 'a'), "cut"},
        {"a block before the count", "[SpecialCombos]\n" + Combo(Inputs({"Jump"})) + "numCombos = 1\n" +
                                         Combo(Inputs({"Melee"})),
         {{GIA_Melee, 0, 0, 0}}, ACTORSTATE_SpecialCombo, "Spin", "before"},
        {"a block beyond the count", ComboFile(Combo(Inputs({"Melee"})) + Combo(Inputs({"Jump"}))),
         {{GIA_Melee, 0, 0, 0}}, ACTORSTATE_SpecialCombo, "Spin", "beyond"},
        {"a count beyond the blocks", ComboFile(Combo(Inputs({"Melee"})), "numCombos = 9\n"),
         {{GIA_Melee, 0, 0, 0}}, ACTORSTATE_SpecialCombo, "Spin", nullptr},
    };
    // With "Melee, Kick, Jump" the unknown name leaves no gap: the slots read Melee, Jump, 0, 0.
    // With a count of 9 and a single block, one combo comes back, so the count handed out is that
    // of the blocks read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadText(c.text);
        ASSERT_TRUE(r.ok) << r.problems;
        // Stops the case here on a mismatch, since the lines below index the combos by the
        // expected size and read the first one.
        ASSERT_EQ(r.combos.size(), c.inputs.size());
        for (size_t i = 0; i < c.inputs.size(); i++)
            EXPECT_EQ(std::vector<int>(r.combos[i].inputs, r.combos[i].inputs + 4), c.inputs[i]);
        EXPECT_EQ(r.combos[0].comboState, c.state);
        EXPECT_EQ(std::string(r.combos[0].pAnimToTrigger), c.anim);
        EXPECT_FLOAT_EQ(r.combos[0].triggerTime, 0.5f);
        if (c.problem)
            EXPECT_NE(r.problems.find(c.problem), std::string::npos) << r.problems;
        else
            EXPECT_EQ(r.problems, "");
    }
}

// A negative count and a key without a value both fail the whole read, although a valid block
// follows. The message has to name the key.
TEST(ComboFile, RefusesABadCount) {
    for (const char* head : {"numCombos = -1\n", "numCombos\n"}) {
        SCOPED_TRACE(head);
        const Read r = ReadText(ComboFile(Combo(Inputs({"Melee"})), head));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.combos.empty());
        EXPECT_NE(r.problems.find("numCombos"), std::string::npos) << r.problems;
    }
}

namespace combo {

// A player's hero: its player brain active, its reticle, and the states it is sent to.
struct ComboManagerActor : public StateTestActor {
    Reticle reticle;
    // Each state number asked for, in order. An exact comparison therefore also shows that a state
    // was not requested twice.
    std::vector<int> requested;
    // The brain and the reticle are linked before Init, so the manager starts on an actor that is
    // already complete.
    ComboManagerActor() : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}}) {
        brain.player = true;
        pPlayerBrain = &brain;
        m_reticle = &reticle;
        comboManager.Init(this);
    }
    // Deinit runs while brain and reticle are still linked. The pointers are then cleared because
    // the reticle is a member of this class and is gone before the base destructor runs.
    ~ComboManagerActor() override {
        comboManager.Deinit();
        m_reticle = nullptr;
        pPlayerBrain = nullptr;
    }
    // Only records the request. The actor stays in its present state, so a test sees what the
    // manager asked for and not what the state would do.
    void SetState(int s, bool, bool) override { requested.push_back(s); }
    // Fills the manager's own array and count directly, without an archive; Deinit in the
    // destructor comes after. A failed assertion here leaves this helper only, and the calling
    // test goes on.
    void Use(const std::string& text) {
        TestIni ini(text);
        std::string problems;
        ASSERT_TRUE(ComboManager_ReadCombos(&ini.ini, &comboManager.comboArray, &comboManager.numCombos, &problems));
    }
    // Sets what is held from the next frame on. Off keeps the interact button down and lets go of
    // the other, so losing one of the two is enough to count as a release.
    void Hold(bool on) {
        const unsigned long long both = (1ull << GIA_Interact) | (1ull << GIA_FirePrimary);
        brain.held = on ? both : (1ull << GIA_Interact);
    }
    // One frame; `press` pressed in it (GIA_None for none).
    void Frame(int press) {
        // Replaced in each frame, so a press lasts for one Update. The 64-bit one keeps the shift
        // valid for action numbers above 31.
        brain.pressedNow = press ? 1ull << press : 0;
        comboManager.Update();
    }
};

}  // namespace combo

TEST(ComboManager, ThreePressesWithinTheirTimesEnterTheComboState) {
    ComboManagerActor a;
    a.Use(ComboFile(Combo(Inputs({"Melee", "Jump", "Force"}))));
    a.Hold(true);
    // The empty frames show that presses need not follow each other directly. Each awaited press
    // comes two frames, 0.1 s, after the one before, well within the default 0.5 s.
    for (int press : {GIA_Melee, GIA_None, GIA_Jump, GIA_None, GIA_Force}) a.Frame(press);
    EXPECT_EQ(a.requested, std::vector<int>{192});
    EXPECT_TRUE(a.comboManager.isComboActivated);
    EXPECT_TRUE(a.reticle.m_isLocked);
    EXPECT_STREQ(a.comboManager.GetCurrentComboAnim(), "Spin");

    // Activated, the combo survives the buttons' release until its state consumes it.
    a.Hold(false);
    a.Frame(GIA_None);
    EXPECT_TRUE(a.comboManager.isComboActivated);
    EXPECT_TRUE(a.reticle.m_isLocked);
}

TEST(ComboManager, ReleasingMidwayOrWaitingTooLongEndsTheAttempt) {
    ComboManagerActor a;
    a.Use(ComboFile(Combo(Inputs({"Melee", "Jump", "Force"}), "SpecialCombo", "Spin", "0.12")));
    a.Hold(true);
    a.Frame(GIA_Melee);
    a.Frame(GIA_Jump);
    a.Hold(false);
    // Hold changes only the brain; it takes an Update for the manager to notice the release and
    // drop the attempt.
    a.Frame(GIA_None);
    EXPECT_FALSE(a.comboManager.comboAttempt);
    EXPECT_EQ(a.comboManager.currentIndex, 0);
    EXPECT_FALSE(a.reticle.m_isLocked);
    a.Hold(true);
    a.Frame(GIA_Force);  // the attempt starts again from the first input
    EXPECT_TRUE(a.requested.empty());
    EXPECT_FALSE(a.comboManager.comboAttempt);

    // 0.05 s a frame: the third press comes after its 0.12 s have run out.
    a.Frame(GIA_Melee);
    a.Frame(GIA_Jump);
    // Three empty frames take 0.15 s, more than the 0.12 s allowed, so Force in the fourth frame
    // is too late. In the first half Jump followed Melee after 0.05 s and was in time.
    for (int i = 0; i < 3; i++) a.Frame(GIA_None);
    a.Frame(GIA_Force);
    EXPECT_TRUE(a.requested.empty());
    EXPECT_TRUE(a.comboManager.comboAttempt) << "the attempt ends only with the buttons' release";
}

TEST(ComboManager, AnUnknownInputMakesTheComboShorterAndAComboWithoutAStateEntersNone) {
    ComboManagerActor a;
    // The first block is stored as Melee, Jump, so two presses complete it. The second names a
    // state that does not exist.
    a.Use(ComboFile(Combo(Inputs({"Melee", "Kick", "Jump"})) + Combo(Inputs({"Force", "Sprint"}), "Dance"),
                    "numCombos = 2\n"));
    a.Hold(true);
    a.Frame(GIA_Melee);
    a.Frame(GIA_Jump);
    EXPECT_EQ(a.requested, std::vector<int>{192});

    // A fresh actor holds only the combo without a state, so no other combo can answer the
    // presses.
    ComboManagerActor b;
    b.Use(ComboFile(Combo(Inputs({"Force", "Sprint"}), "Dance")));
    b.Hold(true);
    b.Frame(GIA_Force);
    b.Frame(GIA_Sprint);
    EXPECT_TRUE(b.requested.empty()) << "no state -1: the actor would be left without a state";
    EXPECT_FALSE(b.comboManager.isComboActivated);
    EXPECT_FALSE(b.comboManager.comboAttempt);
    // The buttons were not released in between: finishing a combo that has no state also clears
    // the attempt, and its first input starts a new one.
    b.Frame(GIA_Force);
    EXPECT_TRUE(b.comboManager.comboAttempt) << "ready for the next attempt";
}

TEST(ComboManager, NothingHappensWithoutAnActivePlayerBrain) {
    ComboManagerActor a;
    a.Use(ComboFile(Combo(Inputs({"Melee", "Jump"}))));
    // The brain pointer stays set, so it is the brain being inactive that stops the manager. The
    // same two presses would otherwise complete the combo.
    a.brain.player = false;
    a.Hold(true);
    a.Frame(GIA_Melee);
    a.Frame(GIA_Jump);
    EXPECT_TRUE(a.requested.empty());
    EXPECT_FALSE(a.comboManager.comboKeysActive);
}

namespace combo {
class ComboDisc : public DiscFixture {};
}  // namespace combo

TEST_F(ComboDisc, LoadsTheNamedFileAndRefusesNamesOutsideTheArchives) {
    WriteArchive("Data_WI.rkv", {Ini("Hero/Combos.ini", ComboFile(Combo(Inputs({"Melee", "Jump"}))))});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    ComboManager m;
    m.Init(nullptr);
    // The name is given without its extension: "Hero/Combos" finds "Hero/Combos.ini" in the
    // archive.
    m.LoadComboData("Hero/Combos");
    ASSERT_EQ(m.numCombos, 1);
    EXPECT_EQ(m.comboArray[0].inputs[1], GIA_Jump);
    // The third name would lead back to the file that exists and is still refused, so the spelling
    // decides and not the place it ends at. "Missing" is well formed and fails only because there
    // is no such file.
    for (const char* bad : {"/Hero/Combos", "../Hero/Combos", "Hero/../Hero/Combos", "Missing"}) {
        SCOPED_TRACE(bad);
        testing::internal::CaptureStdout();
        m.LoadComboData(bad);
        const std::string said = testing::internal::GetCapturedStdout();
        // A failed load also drops what was loaded before: the first bad name takes the count from
        // 1 to 0, and no earlier combo stays in use.
        EXPECT_EQ(m.numCombos, 0);
        EXPECT_EQ(m.comboArray, nullptr);
        if (strcmp(bad, "Missing") != 0) {
            EXPECT_NE(said.find("inside the archives"), std::string::npos) << said;
        }
    }
    m.Deinit();
    QVArchive_DeregisterArchive("Data_WI.rkv");
}
