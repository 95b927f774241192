/*
 * Loads animation scripts in their text and binary forms, then plays them on a small skeleton.
 * Init gives a script a template that scripts of the same name share; the template holds named
 * anims with frame ranges and events. SetAnim picks an anim, and Animate advances it by the global
 * time step, leaving a window of passed frames that event queries are answered from. The playback
 * tests therefore go through Load, SetAnim and Step in that order before they check events,
 * frames, travel or the blended pose.
 */
#include <cstring>
#include <functional>

#include "qv/render/AnimFixture.h"
#include "qv/render/AnimScriptFormat.h"

namespace {

// The root's z equals the frame number, so travel and blended poses can be read directly as
// frames.
const char* kSkeleton = R"(
frames 31
node root_lve kind trsi
key 0 pos 0 0 0
key 30 pos 0 0 30
)";

// The anims have indices 0 to 3 in this order. An anim without a cycle line stops at its end, and
// loop lists its events out of frame order on purpose of no sorted input being needed.
const char* kScript = R"(
mesh = hero.ase
skeleton = walk.anm
anim = loop
0-30
cycle = loop
event = Step30, 30
event = Step0, 0
event = Step15, 15
event = QVSound, OnEnter, enterSound
event = QVSound, OnExit, leaveSound
anim = stopper
0-30
event = Last, 30
event = Param, 10-12
event = p1, 0
event = p2, 0
event = Step15, 20
event = Enter, OnEnter
event = Leave, OnExit
anim = bounce
0-30
cycle = rebound
anim = still
5-5
)";

// CheckEvent takes an index into this null-terminated list, so the enum below must keep the same
// order. p1 and p2 are not listed; they are read back as parameters of Param.
const char* kEvents[] = {"Step30", "Step0", "Step15", "Last", "Param", "Enter", "Leave", nullptr};
enum { STEP30, STEP0, STEP15, LAST, PARAM, ENTER, LEAVE };

class QVAnimScriptTest : public AnimFixture {
protected:
    QVAnimScript script;
    Animation* anim = nullptr;

    // Files must be added before Mount, and the script loaded before the animation is created,
    // because the skeleton's name comes from the script.
    void Load(bool binary) {
        AddAnm("walk", kSkeleton);
        if (binary)
            AddBbi("hero", kScript);
        else
            AddBad("hero", kScript);
        Mount();
        script.Init("hero", nullptr);
        ASSERT_NE(script.pTemplate, nullptr);
        script.InitEvents(kEvents);
        anim = Animation::Create(script.GetAnimName(), 0);
        ASSERT_NE(anim, nullptr);
        script.SetAnimation(anim);
    }
    // Also runs for tests that never call Load, where anim is still null and script was never
    // initialised.
    void TearDown() override {
        if (anim) anim->Destroy();
        script.Deinit();
        AnimFixture::TearDown();
    }
    // Animate takes its time step from the global, in seconds. At 30 frames a second, a dt of 0.1
    // moves an anim at speed 1 by 3 frames.
    void Step(float dt, QVVector3* travel = nullptr) {
        gUpdateTimeDelta = dt;
        script.Animate(anim, -1, travel);
    }
};

TEST_F(QVAnimScriptTest, TextFormGrammar) {
    AddBad("a", "mesh = hero.ase\nskeleton = hero_anims.anm\nanim = x\n10-40\n50-60\n"
                "event = Footstep, 0.5\nevent = QVSound, 3\nanim = y\nevent = footstep, 2\n");
    AddBad("b", "mesh = hero.mdl\n[sec]\nevent = Step, 1-4\n");
    AddBad("c", "anim = x\n10-30\nevent = Footstep, 0.5\nevent = Half, 0.25-0.5\n");
    Mount();
    QVAnimScript a, b, c;
    a.Init("a", nullptr);
    b.Init("b", nullptr);
    c.Init("c", nullptr);
    ASSERT_NE(a.pTemplate, nullptr);
    ASSERT_NE(b.pTemplate, nullptr);
    ASSERT_NE(c.pTemplate, nullptr);
    // The .ase ending is cut from the mesh name, while .mdl stays.
    EXPECT_STREQ(a.GetMeshName(), "hero");
    EXPECT_STREQ(b.GetMeshName(), "hero.mdl");
    EXPECT_STREQ(a.GetAnimName(), "hero_anims.anm");

    QVAnim* x = a.GetAnim("X");
    ASSERT_NE(x, nullptr);
    // With two ranges the last one sets from and to, but totalFrames sums both: 30 + 10 = 40.
    EXPECT_EQ(x->from, 50);
    EXPECT_EQ(x->to, 60);
    EXPECT_EQ(x->totalFrames, 40);
    EXPECT_EQ(x->noOfSoundEvents, 0) << "a sound event without a sound name is dropped";
    // Compares pointers, not text: Footstep and footstep differ only in case and share one stored
    // string.
    EXPECT_EQ(a.GetAnim("y")->pCodeEvents[0].pName, x->pCodeEvents[0].pName) << "one copy of a name";
    EXPECT_EQ(a.GetAnim(""), nullptr);
    EXPECT_EQ(a.GetAnim(2), nullptr);

    // A bracketed heading opens an anim just as an "anim =" line does.
    QVAnim* sec = b.GetAnim("sec");
    ASSERT_NE(sec, nullptr);
    EXPECT_EQ(sec->pCodeEvents[0].frameNo, 1);
    EXPECT_EQ(sec->pCodeEvents[0].to, 4);

    QVAnim* cx = c.GetAnim("x");
    // Fractions are shares of the range: in 10-30, 0.5 gives 10 + 0.5 * 20 = 20 and 0.25 gives 15.
    // A single position fills both frameNo and to.
    EXPECT_EQ(cx->pCodeEvents[0].frameNo, 20);
    EXPECT_EQ(cx->pCodeEvents[0].to, 20);
    EXPECT_EQ(cx->pCodeEvents[1].frameNo, 15);
    EXPECT_EQ(cx->pCodeEvents[1].to, 20);
    EXPECT_FLOAT_EQ(QVAnimSourceData_GetLength(cx), 20.0f / 30.0f);
    a.Deinit();
    b.Deinit();
    c.Deinit();
}

TEST_F(QVAnimScriptTest, BinaryFormLoadsLikeTheTextFormAndIsShared) {
    AddBad("text", kScript);
    AddBbi("bin", kScript);
    Mount();
    // Using the name's length as the sound id gives each event a predictable value to check after
    // loading.
    QVAnimScript::SetResolveSoundCallback([](const char* name, int*) { return (int)strlen(name); });
    QVAnimScript t, b, b2;
    t.Init("text", nullptr);
    b.Init("bin", nullptr);
    b2.Init("BIN", nullptr);
    ASSERT_NE(t.pTemplate, nullptr);
    ASSERT_NE(b.pTemplate, nullptr);
    // Names are matched without regard to case, so both scripts hold one template and its count is
    // 2.
    EXPECT_EQ(b.pTemplate, b2.pTemplate);
    EXPECT_EQ(b.pTemplate->referenceCount, 2);
    EXPECT_TRUE(QVAnimScript_IsAvailable("bin"));
    EXPECT_STREQ(b.GetMeshName(), t.GetMeshName());
    for (int i = 0; i < 4; i++) {
        QVAnim *x = t.GetAnim(i), *y = b.GetAnim(i);
        ASSERT_NE(y, nullptr);
        EXPECT_STREQ(x->pName, y->pName);
        EXPECT_EQ(x->from, y->from);
        EXPECT_EQ(x->to, y->to);
        EXPECT_EQ(x->cycleType, y->cycleType);
        for (int kind : {0, 1, 2, 6}) {
            // Equal counts are required first, so that the loop below stays inside both lists.
            ASSERT_EQ(x->GetNumberOfEvents(kind), y->GetNumberOfEvents(kind));
            for (int k = 0; k < x->GetNumberOfEvents(kind); k++) {
                const QVAnimScriptedEvent &ex = x->GetFirstEvent(kind)[k], &ey = y->GetFirstEvent(kind)[k];
                EXPECT_STREQ(ex.pName, ey.pName);
                EXPECT_EQ(ex.frameNo, ey.frameNo);
                EXPECT_EQ(ex.to, ey.to);
                if (kind == 1) {
                    EXPECT_EQ(ex.soundId, (int)strlen(ex.pName)) << "both forms resolve their sounds";
                    EXPECT_EQ(ey.soundId, (int)strlen(ey.pName));
                }
            }
        }
    }
    EXPECT_STREQ(b.GetEventByName("entersound", QVAnimScriptedEvent::ET_Sound), "enterSound");
    t.Deinit();
    b.Deinit();
    // The template outlives the first release and goes with the last one.
    EXPECT_TRUE(QVAnimScript_IsAvailable("bin"));
    b2.Deinit();
    EXPECT_FALSE(QVAnimScript_IsAvailable("bin"));
}

TEST_F(QVAnimScriptTest, DamagedBinaryScriptsAreRefused) {
    std::vector<uint8_t> good;
    std::string err;
    ASSERT_TRUE(Bbi_BuildFromText(kScript, "hero", &good, &err)) << err;
    const char* why = "";
    // The undamaged image must load first, or the refusals below would prove nothing about the
    // damage.
    QVAnimScriptTemplate* ok = QVAnimScript_ReadBinaryImage(good.data(), (int)good.size(), &why);
    ASSERT_NE(ok, nullptr);
    QVAnimScript_FreeTemplate(ok);
    const int anim0 = BBI_ANIMS;
    // Each entry breaks one field of a fresh copy. For example, 0xFFFF reads as -1 in a signed
    // 16-bit count, and a name starting at the last byte, set to 'x', has no terminating zero
    // inside the file.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"cut inside the header", [](auto& b) { b.resize(60); }},
        {"more anims than records", [](auto& b) { WriteBE16(&b[BBI_D_NANIMS], 900); }},
        {"mesh name outside the file", [](auto& b) { WriteBE32(&b[BBI_D_MESHNAME], (u32)b.size() + 3); }},
        {"name without its end", [](auto& b) { WriteBE32(&b[BBI_D_MESHNAME], (u32)b.size() - 1), b.back() = 'x'; }},
        {"negative event count", [=](auto& b) { WriteBE16(&b[anim0 + BBI_A_NCODE], 0xFFFF); }},
        {"event list past the end", [=](auto& b) { WriteBE32(&b[anim0 + BBI_A_PCODE], (u32)b.size() - 20); }},
        {"event list missing", [=](auto& b) { WriteBE32(&b[anim0 + BBI_A_PSOUND], 0); }},
        {"event name outside the file",
         [=](auto& b) { WriteBE32(&b[ReadBE32(&b[anim0 + BBI_A_PCODE]) + BBI_E_NAME], 0x7FFFFFFF); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        why = nullptr;
        EXPECT_EQ(QVAnimScript_ReadBinaryImage(bad.data(), (int)bad.size(), &why), nullptr) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        // The same images are kept as files, so that the second loop can check the refusal through
        // Init as well.
        AddRaw(Numbered("bad", n++, ".bbi"), bad);
    }
    Mount();
    for (int i = 0; i < n; i++) {
        QVAnimScript s;
        s.Init(Numbered("bad", i).c_str(), nullptr);
        EXPECT_EQ(s.pTemplate, nullptr) << cases[i].what;
    }
}

TEST_F(QVAnimScriptTest, LoopWrapsFiresEventsOnBothSidesAndReportsTravel) {
    Load(false);
    QVAnim* loop = script.GetAnim("loop");
    script.SetAnim(loop, 1.0f, 0.0f, 0, -1);
    // Positions are shares of the anim's length: 0.95 * 30 is 28.5, reported as whole frame 28.
    script.JumpToPos(0.95f, -1);  // frame 28
    QVVector3 travel;
    Step(0.1f, &travel);  // to 1.05: wraps to 0.05, frame 1
    EXPECT_TRUE(script.CheckEvent(STEP30));
    EXPECT_TRUE(script.CheckEvent(STEP0));
    EXPECT_FALSE(script.CheckEvent(STEP15));
    EXPECT_EQ(script.loopCount, 1);
    // Travel adds the part up to the end and the part after the start, 1.5 + 1.5 = 3, instead of
    // the plain difference 1.5 - 28.5 = -27.
    EXPECT_NEAR(travel.z, (30.0f - 28.5f) + (1.5f - 0.0f), 1e-3f);
    EXPECT_EQ(script.GetCurrentFrame(), 1);
    // Both switch sounds count in a wrapped window.
    EXPECT_STREQ(script.GetEvent(0, QVAnimScriptedEvent::ET_Sound), "enterSound");
    EXPECT_STREQ(script.GetEvent(1, QVAnimScriptedEvent::ET_Sound), "leaveSound");

    // The same anim again without flags changes nothing; with 4 it restarts.
    script.SetAnim(loop, 1.0f, 0.0f, 0, -1);
    EXPECT_EQ(script.GetCurrentFrame(), 1);
    EXPECT_EQ(script.loopCount, 1);
    script.SetAnim(loop, 1.0f, 0.0f, ANIMSCRIPT_RESTART, -1);
    EXPECT_EQ(script.GetCurrentFrame(), 0);
    EXPECT_EQ(script.loopCount, 0);
}

TEST_F(QVAnimScriptTest, SwitchingFiresLeaveAndEnterAndBackwardPlayStartsAtTheEnd) {
    Load(false);
    QVAnim* stopper = script.GetAnim("stopper");
    script.SetAnim(stopper, 1.0f, 0.0f, 0, -1);
    EXPECT_TRUE(script.CheckEvent(ENTER));
    script.SetAnim(script.GetAnim("loop"), -1.0f, 0.0f, 0, -1);
    EXPECT_TRUE(script.CheckEvent(LEAVE)) << "the old anim's leave events";
    EXPECT_FALSE(script.CheckEvent(ENTER));
    // A negative speed starts the anim at its end, so the step of 0.05 goes back 1.5 frames, from
    // 30 to 28.5.
    EXPECT_FLOAT_EQ(script.currAnim.relPos, 1.0f);
    Step(0.05f);
    EXPECT_EQ(script.GetCurrentFrame(), 28);
    EXPECT_EQ(script.startEventFrame, 30);
    // Played backward the window is (28, 30].
    EXPECT_TRUE(script.CheckEvent(STEP30));
    EXPECT_FALSE(script.CheckEvent(STEP15));
    EXPECT_FALSE(script.CheckEvent(STEP0));
}

TEST_F(QVAnimScriptTest, StopAnimHoldsItsLastEventsAndPolledEvents) {
    Load(false);
    script.SetAnim(script.GetAnim("stopper"), 1.0f, 0.0f, 0, -1);
    // 0.37 * 30 is 11.1. The odd fraction keeps the later steps of five frames, to 16.1 and 21.1,
    // clear of whole-frame rounding.
    Step(0.37f);  // window (0, 11]: Param 10-12 is active
    EXPECT_TRUE(script.CheckEvent(PARAM));
    EXPECT_NE(script.CheckEvent("param"), nullptr);
    EXPECT_STREQ(script.GetEventParameter(PARAM, 0), "p1");
    EXPECT_STREQ(script.GetEventParameter(PARAM, 1), "p2");
    EXPECT_EQ(script.GetEventParameter(PARAM, 2), nullptr);
    Step(5.0f / 30.0f);  // (11, 16]: Param 10-12 ends at 12
    // An event with a range is active while any of it overlaps the window; here frame 12 still
    // does.
    EXPECT_TRUE(script.CheckEvent(PARAM));
    Step(5.0f / 30.0f);  // (16, 21]
    EXPECT_FALSE(script.CheckEvent(PARAM));
    EXPECT_EQ(script.CheckEvent("Param"), nullptr);

    Step(1.0f);  // past the end: finishes on frame 30
    EXPECT_TRUE(script.currAnim.flags & QVAnimScript_AnimInfo::AF_Finished);
    EXPECT_TRUE(script.CheckEvent(LAST));
    Step(1.0f / 30.0f);
    Step(1.0f / 30.0f);
    EXPECT_TRUE(script.CheckEvent(LAST)) << "kept until the next SetAnim";
    // Starts non-zero, so the check proves that a finished anim writes zero travel.
    QVVector3 travel(1, 1, 1);
    Step(1.0f / 30.0f, &travel);
    EXPECT_EQ(travel.z, 0.0f);
}

TEST_F(QVAnimScriptTest, ReboundCountsOncePerRoundTripAndOneFrameAnimsFinishAtOnce) {
    Load(false);
    script.SetAnim(script.GetAnim("bounce"), 1.0f, 0.0f, 0, -1);
    int wraps = 0;
    for (int i = 0; i < 25; i++) {
        Step(0.1f);
        wraps += (script.currAnim.flags & QVAnimScript_AnimInfo::AF_Wrapped) ? 1 : 0;
    }
    // 25 steps cover 2.5 seconds of a one-second anim: forward, back, then half way forward.
    // Turning round at the far end is not a wrap, and the flag lasts for a single step, or the sum
    // would exceed 1.
    EXPECT_EQ(wraps, 1);
    EXPECT_EQ(script.loopCount, 1);

    script.SetAnim(script.GetAnim("still"), 1.0f, 0.0f, 0, -1);
    // A range of 5-5 has no length, so SetAnim drops the requested speed of 1 to 0.
    EXPECT_EQ(script.currAnim.speed, 0.0f);
    Step(1.0f / 30.0f);
    EXPECT_TRUE(script.currAnim.flags & QVAnimScript_AnimInfo::AF_Finished);
}

TEST_F(QVAnimScriptTest, CrossFadeBlendsFromThePreviousAnim) {
    Load(true);
    script.SetAnim(script.GetAnim("stopper"), 1.0f, 0.0f, 0, -1);
    script.JumpToPos(20.0f / 30.0f, -1);  // previous pose at frame 20
    // The fourth argument asks for a cross-fade and the third is its length, one second here.
    script.SetAnim(script.GetAnim("loop"), 1.0f, 1.0f, ANIMSCRIPT_CROSSFADE, -1);
    EXPECT_EQ(script.prevAnim.pQVAnim, script.GetAnim("stopper"));
    Step(0.5f);  // mix 0.5: previous at frame 35 -> held at 30, current at frame 15
    EXPECT_FLOAT_EQ(script.currentMix, 0.5f);
    Matrix m;
    anim->CalculateNodeMatrix(&m, 0, nullptr);
    // The previous anim keeps running during the fade: 30 * 0.5 + 15 * 0.5 = 22.5. Had it frozen
    // at frame 20, the result would be 17.5.
    EXPECT_NEAR(m.m[3][2], 30.0f * 0.5f + 15.0f * 0.5f, 1e-2f);
    Step(0.6f);
    // After 1.1 seconds the fade is over, so the previous anim is let go.
    EXPECT_EQ(script.prevAnim.pQVAnim, nullptr);
    EXPECT_FALSE(script.currAnim.flags & QVAnimScript_AnimInfo::AF_MixingIn);
}

}  // namespace
