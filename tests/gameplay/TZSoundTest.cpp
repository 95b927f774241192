// Playing sound events through the gameplay layer's interface.
#include "SoundEventFixture.h"

#include "gameplay/TZMusic.h"
#include "gameplay/TZProp.h"
#include "qv/render/QVAnimScript.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVRand.h"

namespace {

using TZSoundTest = SoundEventFixture;

// An animation script playing one anim whose sound events (ids in order,
// frames `from` to `to` each) all lie in the window of this frame (frames 3 to 5).
struct SoundEventScript {
    QVAnimScriptedEvent events[8] = {};
    QVAnim anim = {};
    QVAnimScript script;

    SoundEventScript() {
        anim.pName = "walk";
        anim.from = 0;
        anim.to = 10;
        anim.pSoundEvents = events;
        script.currAnim.pQVAnim = &anim;
        script.speedMultiplier = 1.0f;
        script.startEventFrame = 3;
        script.endEventFrame = 5;
    }
    // The anim's events become records `first`, `first` + 1, … of `events`.
    void Report(std::vector<int> ids, int from, int to, int first = 0) {
        anim.noOfSoundEvents = (s16)ids.size();
        anim.pSoundEvents = events + first;
        for (size_t i = 0; i < ids.size(); i++) {
            QVAnimScriptedEvent& e = anim.pSoundEvents[i];
            e = QVAnimScriptedEvent{};
            e.pName = "step";
            e.eventType = QVAnimScriptedEvent::ET_Sound;
            e.frameNo = (s16)from;
            e.to = to;
            e.soundId = ids[i];
        }
    }
};

int NextSeed(int seed) { return (int)((unsigned)seed * 214013u + 2531011u); }

TEST_F(TZSoundTest, PlayLimitHoldsUntilAVoiceEnds) {
    LoadStandard();
    TZSoundEvent* e = gsData.GetSoundEvent(kLimited);
    int a = TZSound_Play(kLimited, 0, 1, 0);
    int b = TZSound_Play(kLimited, 0, 1, 0);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    EXPECT_EQ(e->playCount, 2);
    EXPECT_EQ(TZSound_Play(kLimited, 0, 1, 0), -1);
    TZSound_Stop(a);
    EXPECT_EQ(e->playCount, 1);
    int c = TZSound_Play(kLimited, 0, 1, 0);
    EXPECT_NE(c, -1);
    Frames(1200);  // both voices run out
    EXPECT_EQ(e->playCount, 0);
    EXPECT_NE(TZSound_Play(kLimited, 0, 1, 0), -1);
}

TEST_F(TZSoundTest, VariationAndMaterialChoice) {
    LoadStandard();
    // A first chance of exactly 1.0 draws no number: only the pitch advances the seed.
    gViewSeed = 1234;
    int h = TZSound_Play(kLimited, 0, 1, 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(gViewSeed, NextSeed(1234));
    EXPECT_EQ(soundList[voiceList[h & 0xFF].soundId].playCount, 1u);
    EXPECT_EQ(voiceList[h & 0xFF].soundId, 1);  // no material shares a bit: the first
    h = TZSound_Play(kLimited, 4, 1, 0);
    EXPECT_EQ(voiceList[h & 0xFF].soundId, 2);  // mask 4 meets material 6
    // Chances summing to 0.5 pick nothing for half of the draws.
    int none = 0, s2 = 0, s3 = 0;
    for (int i = 0; i < 200; i++) {
        int v = TZSound_Play(kSometimes, 0, 1, 0);
        if (v == -1) none++;
        else (voiceList[v & 0xFF].soundId == 3 ? s2 : s3)++;
        TZSound_Stop(v);
    }
    EXPECT_GT(none, 50);
    EXPECT_GT(s2, 20);
    EXPECT_GT(s3, 20);
    // Names no bank holds and events without materials never play.
    EXPECT_EQ(TZSound_Play(kMissing, 0, 1, 0), -1);
    EXPECT_EQ(TZSound_Play(kBare, 0, 1, 0), -1);
    EXPECT_EQ(TZSound_Play(99, 0, 1, 0), -1);
}

TEST_F(TZSoundTest, PositionalPlaysAreCulledAtTheSilentDistance) {
    LoadStandard();
    Matrix listener = Matrix::identity;
    listener.Translation3() = QVVector3(100, 0, 0);
    TZSound_SetListener(&listener, nullptr);
    EXPECT_FLOAT_EQ(TZSound_GetListenerPosition()->x, 100.0f);
    QVVector3 edge(110, 0, 0), inside(109.5f, 0, 0);
    EXPECT_FALSE(TZSound_IsInRange(kLimited, &edge));
    EXPECT_EQ(TZSound_Play3D(kLimited, &edge, 0, 1.0f, false), -1);
    EXPECT_TRUE(TZSound_IsInRange(kLimited, &inside));
    int h = TZSound_Play3D(kLimited, &inside, 0, 1.0f, false);
    ASSERT_NE(h, -1);
    EXPECT_TRUE(TZSound_IsPlaying(h));
    EXPECT_FALSE(TZSound_IsInRange(99, &inside));
    TZSound_SetListener(nullptr, nullptr);
    EXPECT_FLOAT_EQ(TZSound_GetListenerPosition()->x, 0.0f);
    // Negative handles are ignored everywhere.
    TZSound_Stop(-1);
    TZSound_SetVolume(-1, 0.5f);
    TZSound_SetPitch(-2, 0.5f);
    TZSound_SetPosition(-1, &inside, nullptr);
    EXPECT_FALSE(TZSound_IsPlaying(-1));
    EXPECT_TRUE(TZSound_IsPlaying(h));
}

TEST_F(TZSoundTest, SpeakerPlaysNeedAChannelAndTakeTheGamesVariant) {
    LoadStandard();
    EXPECT_EQ(TZSound_WiimotePlay(kLimited, 0, 1), -1);  // no channel
    TZSound_SetWiimote(1);
    EXPECT_EQ(TZSound_WiimotePlay(kLimited, 0, 1), -1);  // the speaker is not on
    WPADHostSetConnected(1, true);
    testing::internal::CaptureStdout();
    QVSound_ControllerConnectCallback(1, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(TZSound_WiimotePlay(kLimited, 0, 1), -1);
    EXPECT_EQ(g_soundsPlayingOnRemote[1], 1);
    EXPECT_EQ(gsData.GetSoundEvent(kLimited)->playCount, 0);  // speaker plays are not counted
    // A positional play with a speaker variant also plays the variant on the remote.
    TZSound_SetWiimoteVariantCallback([](int id, int& variant, float& volume) {
        if (id != kSometimes) return false;
        variant = kLoop;
        volume = 1.0f;
        return true;
    });
    QVVector3 p(1, 0, 0);
    TZSound_Play3D(kLimited, &p, 0, 1.0f, false);
    EXPECT_EQ(g_soundsPlayingOnRemote[1], 1);
    TZSound_Play3D(kSometimes, &p, 0, 1.0f, false);
    EXPECT_EQ(g_soundsPlayingOnRemote[1], 2);
    TZSound_SetWiimoteVariantCallback(nullptr);
    TZSound_SetWiimote(-1);
}

TEST_F(TZSoundTest, ReverbAndMasterVolumes) {
    LoadStandard();
    EXPECT_EQ(TZSound_GetReverb(), -1);
    EXPECT_TRUE(TZSound_SetReverb(1));
    EXPECT_EQ(TZSound_GetReverb(), 1);
    EXPECT_FALSE(TZSound_SetReverb(2));  // the number of presets
    EXPECT_EQ(TZSound_GetReverb(), 1);
    EXPECT_TRUE(TZSound_SetReverb(-1));
    EXPECT_EQ(TZSound_GetReverb(), -1);

    TZSound_SetMasterSFXVolume(1.5f);
    TZSound_SetMasterDialogueVolume(-0.5f);
    EXPECT_EQ(TZSound_GetMasterSFXVolume(), 1.0f);
    EXPECT_EQ(TZSound_GetMasterDialogueVolume(), 0.0f);
    f32 sfx = 0, dialogue = 1;
    Sound_GetMasterVolume(&sfx, &dialogue, nullptr);
    EXPECT_EQ(sfx, 1.0f);
    EXPECT_EQ(dialogue, 0.0f);
}

TEST_F(TZSoundTest, LevelStartLoadsDatabaseAndBankAndEndsThem) {
    std::vector<uint8_t> level = Bank("lv", 2, 28);
    Archive({Ini("Moon.sound", "n = 1\nm = 1\nv = 1\ne = Lv\n{\n v = 1\n a = 1\n b = 9\n c = 1\n d = -1\n e = 1\n m\n {\n x = 0\n {\n p = 1\n p = 1\n s = lv1\n c = 1\n }\n }\n}\n"),
             Ini("audioeffects.ini", ""), RkvInputFile{"SFX_Moon.wsb", level}});
    WriteFile("sfx_global.wsb", Bank("g", 1, 28));
    WriteFile("SFX_Moon.wsb", level);
    TZSound_InitModule();
    EXPECT_EQ(kdsState.globalBankId, 1);
    TZMusic_Init();
    pTzmState[0].duckState = TZMUSIC_DUCKED;
    pTzmState[0].duck = 0.5f;
    TZSound_Init("Moon");
    EXPECT_EQ(kdsState.levelBankId, 2);
    EXPECT_EQ(TZMusic_GetDuckMultiplier(), 0.5f);
    EXPECT_EQ(pTzmState[0].duckState, TZMUSIC_RETURNING);  // un-ducked at once
    TZSound_ResolveSoundIDs();
    EXPECT_EQ(TZSound_ResolveSound("lv", nullptr), 0);
    int h = TZSound_Play(0, 0, 1, 0);
    EXPECT_EQ(voiceList[h & 0xFF].soundId, 3);
    TZSound_Deinit();
    EXPECT_FALSE(TZSound_IsPlaying(h));
    EXPECT_EQ(kdsState.levelBankId, -1);
    EXPECT_EQ(Sound_GetID("lv1"), 0);
    EXPECT_EQ(TZSound_ResolveSound("lv", nullptr), -1);
    TZSound_DeinitModule();
    EXPECT_EQ(Sound_GetID("g0"), 0);
}

TEST_F(TZSoundTest, AnimationSoundsStopAtIdZeroAndWindowedEventsPlayOnce) {
    LoadStandard();
    SoundEventScript s;
    QVAnimScript* script = &s.script;
    QVVector3 p(1, 0, 0);
    // The walk stops at an id of 0 (so event 0 never plays from scripts) and skips unknown ids.
    s.Report({-1, kLoop, 0, kSometimes}, 4, 4);
    EXPECT_EQ(TZSound_Play(script, 0), -1);
    EXPECT_EQ(gsData.GetSoundEvent(kLoop)->playCount, 1);
    EXPECT_EQ(TZSound_Play3D(script, &p, 0, false), -1);
    EXPECT_EQ(gsData.GetSoundEvent(kLoop)->playCount, 2);
    EXPECT_EQ(gsData.GetSoundEvent(kSometimes)->playCount, 0);

    TZProp prop;
    prop.pAnimScr = script;
    memset(prop.playingSounds, 0, sizeof prop.playingSounds);
    s.Report({kLoop}, 2, 8);
    TZSound_Play3D(&prop, &p, 0, false);
    TZSound_Play3D(&prop, &p, 0, false);
    EXPECT_EQ(gsData.GetSoundEvent(kLoop)->playCount, 3);  // the windowed event is kept in the prop's slot
    EXPECT_TRUE(prop.IsSoundPlaying(&s.events[0]));
    EXPECT_EQ(prop.playingSounds[0].soundID, kLoop);
    s.Report({kLoop}, 4, 4, 4);
    TZSound_Play3D(&prop, &p, 0, false);
    TZSound_Play3D(&prop, &p, 0, false);
    EXPECT_EQ(gsData.GetSoundEvent(kLoop)->playCount, 5);  // single-frame events play each time
    EXPECT_FALSE(prop.IsSoundPlaying(&s.events[4]));
    // Nothing when the window is empty (the script did not move this frame).
    s.script.endEventFrame = s.script.startEventFrame;
    TZSound_Play3D(&prop, &p, 0, false);
    EXPECT_EQ(gsData.GetSoundEvent(kLoop)->playCount, 5);
}

}  // namespace
