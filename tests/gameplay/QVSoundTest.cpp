// Game sound objects, their resource tracker and the sound emitter prop.
#include "SoundEventFixture.h"

#include "gameplay/QVSound.h"
#include "gameplay/TZSoundProp.h"
#include "qv/ini/QVIni.h"
#include "qv/scene/QVMessage.h"

namespace {

using QVSoundTest = SoundEventFixture;

TEST_F(QVSoundTest, PlaysOnceFadesOutAndStopsOutOfRange) {
    LoadStandard();
    EXPECT_EQ(QVSound_Create("nothing"), nullptr);
    // The lower-case name still finds the event "Loop", so names match without regard to case.
    QVSound* s = QVSound_Create("loop");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->id, kLoop);
    // The event's zeroDist of 20, kept squared so that range checks can compare squared distances.
    EXPECT_FLOAT_EQ(s->m_ZeroDistSq, 400.0f);
    QVVector3 p(3, 0, 0);
    EXPECT_FALSE(s->UpdateRange(&p));  // no voice
    int h = s->Play(&p);
    ASSERT_NE(h, -1);
    EXPECT_EQ(s->Play(&p), h);  // still playing: the same voice, nothing new
    EXPECT_EQ(gsData.GetSoundEvent(kLoop)->playCount, 1);

    s->FadeVolume(1.0f, 0.0f, 2.0f);
    // The fade runs from 1 to 0 over 2 seconds. Three half-second steps leave 1 - 1.5/2 = 0.25,
    // and the fourth reaches zero, which ends the voice and clears the channel.
    for (int i = 0; i < 3; i++) s->Update(0.5f);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FLOAT_EQ(s->m_CurrentVolume, 0.25f);
    s->Update(0.5f);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(s->channel, -1);

    h = s->Play(&p);
    QVVector3 far(30, 0, 0);
    EXPECT_FALSE(s->UpdateRange(&p));
    // True means the call stopped the voice: 30 units lies beyond the 20-unit zero distance, while
    // the 3 units above kept it playing.
    EXPECT_TRUE(s->UpdateRange(&far));
    EXPECT_FALSE(TZSound_IsPlaying(h));
    s->SetVolume(0.3f);  // without a voice nothing changes
    EXPECT_FLOAT_EQ(s->m_CurrentVolume, 0.0f);
    QVSound_Destroy(&s);
    EXPECT_EQ(s, nullptr);
    // The first call nulled the pointer, so destroying again must be harmless.
    QVSound_Destroy(&s);
}

TEST_F(QVSoundTest, TrackerPoolRunsOutWithoutDamageAndFreesEverything) {
    LoadStandard();
    ResourceTracker t;
    t.Init();
    std::vector<QVSound*> sounds(RESOURCE_POOL_NODES);
    for (int i = 0; i < RESOURCE_POOL_NODES; i++) ASSERT_TRUE(t.CreateSound(&sounds[i], "Limited")) << i;
    // Each node taken lowers the position by one, from RESOURCE_POOL_NODES + 1 when all are free
    // to 1 when none are. A failed create must leave it at 1.
    EXPECT_EQ(s_resourcePool.position, 1);
    QVSound* extra = nullptr;
    EXPECT_FALSE(t.CreateSound(&extra, "Limited"));
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(s_resourcePool.position, 1);
    EXPECT_EQ(s_resourcePool.ppStack[0], nullptr);
    EXPECT_EQ(t.m_resources.prev->pSound, sounds.back());  // appended at the tail
    t.FreeResources();
    // The list is circular around m_resources: its prev is the tail, and an empty list points back
    // to itself.
    EXPECT_EQ(t.m_resources.next, &t.m_resources);
    EXPECT_EQ(s_resourcePool.position, RESOURCE_POOL_NODES + 1);
    EXPECT_EQ(s_resourcePool.ppStack[RESOURCE_POOL_NODES + 1], nullptr);

    // An unknown name hands its node back.
    QVSound* unknown = (QVSound*)&t;
    // The pointer starts out as a bogus non-null value, so the null below proves that a failed
    // create overwrites it.
    EXPECT_FALSE(t.CreateSound(&unknown, "nothing"));
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(s_resourcePool.position, RESOURCE_POOL_NODES + 1);
    QVSound* a = nullptr;
    ASSERT_TRUE(t.CreateSound(&a, "Loop"));
    t.FreeResources();
    t.Deinit();
    EXPECT_EQ(s_resourcePool.pBlock, nullptr);
}

class TZSoundPropTest : public SoundEventFixture {
protected:
    TZSoundPropDescriptor desc;
    TZSoundProp prop;
    // Builds the prop from ini lines at the given position. The database and its bank must be
    // ready before the prop's lines are read, because pSoundName is turned into an event index. A
    // failed ASSERT returns only from here, and the calling test carries on.
    void Place(const std::string& lines, QVVector3 pos) {
        desc.Init();
        prop.pDescriptor = &desc;
        prop.Init();
        Archive({Ini("test.sound", kSoundDb), Ini("audioeffects.ini", kAudioEffects), Ini("prop", lines)});
        ASSERT_EQ(Load(Bank("s", 4, 32000)), 1);
        ASSERT_EQ(gsData.Init("test.sound", 0), 1);
        gsData.ResolveSoundIDs();
        ASSERT_TRUE(ini.Init("prop", 0, nullptr));
        for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l)) EXPECT_EQ(prop.LoadLine(l), 1);
        QVProp::loadInfo.Init();
        // The load position is shared static state, so it is set just before LoadDone, which
        // places the prop there.
        QVProp::loadInfo.pos = pos;
        prop.LoadDone();
    }
    void TearDown() override {
        // The prop goes first, while the sound data and heap that the base fixture tears down
        // still exist.
        prop.Deinit();
        ini.Deinit();
        SoundEventFixture::TearDown();
    }
    QVIni ini;
};

TEST_F(TZSoundPropTest, ReadsItsKeysAndIsAStaticUpdatedType) {
    Place("pSoundName = *Loop\niRepeatCount = 3\niRadius = 7\ndummySphere = x\nloop = 0\nplay2D = 1\n"
          "fMinDelay = 0.5\nfMaxDelay = 1.5\n",
          QVVector3(1, 2, 3));
    // The leading asterisk in "*Loop" is not part of the name looked up.
    EXPECT_EQ(prop.iSoundIdx, kLoop);
    EXPECT_EQ(prop.iRepeatCount, 3);
    EXPECT_EQ(prop.iRadius, 7);
    EXPECT_FALSE(prop.bLooping);
    EXPECT_TRUE(prop.bIs2D);
    EXPECT_FLOAT_EQ(prop.fMaxDelay, 1.5f);
    EXPECT_EQ(prop.pLocalToWorld, &prop.localToWorld);
    EXPECT_FLOAT_EQ(prop.GetPos().z, 3.0f);
    EXPECT_EQ(desc.flags & 0x7u, 0u);
    EXPECT_FLOAT_EQ(desc.pVolume->v1.x, -5.0f);
    EXPECT_FLOAT_EQ(desc.pVolume->v2.y, 10.0f);
}

TEST_F(TZSoundPropTest, RepeatCountOneDisablesAfterTheFirstPlay) {
    Place("pSoundName = Loop\niRepeatCount = 1\nplay2D = 1\n", QVVector3());
    prop.Update();
    EXPECT_EQ(prop.iState, TZSOUNDPROP_PLAYING);
    int voice = prop.channel;
    // The sound lasts one second at pitch 1, so 1200 ms is enough for the voice to end by itself.
    Run(1200);
    EXPECT_FALSE(TZSound_IsPlaying(voice));
    // Disabling takes two updates: this one notices the finished voice and starts waiting, the
    // next finds the single repeat used up.
    prop.Update();
    EXPECT_EQ(prop.iState, TZSOUNDPROP_WAITING);
    EXPECT_TRUE(prop.IsEnabled());
    prop.Update();
    EXPECT_FALSE(prop.IsEnabled());
    EXPECT_FALSE(prop.bLooping);
    // Reset and leaving the updated set return it to the start.
    prop.Reset();
    EXPECT_EQ(prop.iState, TZSOUNDPROP_START);
    prop.Update();
    // The only repeat was spent above, so a playing voice shows that Reset made the prop ready to
    // play again.
    ASSERT_TRUE(TZSound_IsPlaying(prop.channel));
    voice = prop.channel;
    QVMessage left = {QVMSG_LeftUpdate, nullptr};
    prop.Message(&left);
    EXPECT_FALSE(TZSound_IsPlaying(voice));
    EXPECT_EQ(prop.iState, TZSOUNDPROP_START);
}

TEST_F(TZSoundPropTest, PositionalPropWaitsForTheListenerAndLoopsWithDelays) {
    Place("pSoundName = Loop\nfMinDelay = 0.1\nfMaxDelay = 0.2\n", QVVector3(50, 0, 0));
    for (int i = 0; i < 3; i++) prop.Update();
    EXPECT_EQ(prop.iState, TZSOUNDPROP_START);  // beyond the event's 20 units
    Matrix listener = Matrix::identity;
    // The prop at x = 50 is now 10 units away, inside the event's range of 20.
    listener.Translation3() = QVVector3(40, 0, 0);
    TZSound_SetListener(&listener, nullptr);
    prop.Update();
    EXPECT_EQ(prop.iState, TZSOUNDPROP_PLAYING);
    int voice = prop.channel;
    // Out of range while playing: stopped, then a delay before the next try.
    TZSound_SetListener(nullptr, nullptr);
    prop.Update();
    EXPECT_FALSE(TZSound_IsPlaying(voice));
    EXPECT_EQ(prop.iState, TZSOUNDPROP_WAITING);
    EXPECT_GE(prop.fDelay, 0.1f);
    EXPECT_LT(prop.fDelay, 0.2f);
    // The delay is below 0.2 seconds, so two updates of 0.1 use it up whatever value was drawn.
    // With the listener still out of range, the prop then stays at the start.
    gUpdateTimeDelta = 0.1f;
    prop.Update();
    prop.Update();
    EXPECT_EQ(prop.iState, TZSOUNDPROP_START);
    EXPECT_TRUE(prop.IsEnabled());  // unlimited repeats
}

TEST_F(TZSoundPropTest, UnknownSoundLeavesThePropSilent) {
    Place("pSoundName = nothing\nplay2D = 1\n", QVVector3());
    // An unknown name loads without error and gives index -1; updates then never leave the start
    // state or take a channel.
    EXPECT_EQ(prop.iSoundIdx, -1);
    for (int i = 0; i < 3; i++) prop.Update();
    EXPECT_EQ(prop.iState, TZSOUNDPROP_START);
    EXPECT_EQ(prop.channel, -1);
}

}  // namespace
