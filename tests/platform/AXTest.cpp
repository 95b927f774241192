/*
 * Plays small hand-made ADPCM samples through AX and MIX and compares the mixed frames with values
 * worked out by hand, then tests the WENC codec and the AXFX reverb without the fixture. The
 * fixture starts the libraries and gives AX a byte array as its sample memory; a test writes
 * samples there, gets a voice over them, sets it running and mixes a frame. Frames are mixed
 * either by a direct call or by moving the host clock. Voice settings have to be made before the
 * frame that should show them, and changes made through MIX need MIXUpdateSettings first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AX.h"
#include "platform/AXFX.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "platform/WENC.h"
#include "support/TempFolders.h"

namespace {

// Frames with predictor 0 (no prediction): sample = nibble << scale.
struct AudioMem {
    // Has to start out zeroed, because Put merges nibbles into the bytes with OR.
    alignas(32) u8 bytes[4096] = {};
    // Writes `n` samples (each -8..7) at byte offset `at`, scale exponent 4.
    u32 Put(u32 at, const std::vector<int>& nibs) {
        for (size_t k = 0; k < nibs.size(); k++) {
            // A frame is 8 bytes: one header byte and 7 bytes with 14 samples, high nibble first.
            // Sample 15 therefore lands in the second frame, in the low nibble of byte at + 9.
            u8* fr = bytes + at + (k / 14) * 8;
            fr[0] = 0x04;
            int i = (int)(k % 14);
            u8& b = fr[1 + i / 2];
            b |= (i & 1) ? (u8)(nibs[k] & 15) : (u8)((nibs[k] & 15) << 4);
        }
        return at;
    }
};

class AXTest : public ::testing::Test {
protected:
    AudioMem mem;
    void SetUp() override {
        OSHostReset();
        AXInitEx(1);
        MIXInit();
        // From here on, sample addresses count from the start of mem.bytes.
        AXHostSetMemory(mem.bytes, sizeof mem.bytes);
    }
    void TearDown() override {
        MIXQuit();
        AXQuit();
        // The array goes away with the fixture, so AX must not keep a pointer to it.
        AXHostSetMemory(nullptr, 0);
    }
    // A voice over samples at byte `at`, full left, 0 dB.
    AXVPB* Voice(u32 at, size_t count, bool loop, u32 prio = 1, AXVoiceCallback cb = nullptr) {
        AXVPB* v = AXAcquireVoice(prio, cb, 0);
        if (!v) return nullptr;
        AXPBADDR a = {};
        a.loopFlag = loop ? AXPBADDR_LOOP_ON : AXPBADDR_LOOP_OFF;
        // Addresses count nibbles, two to a byte, and the + 2 steps over the frame's header byte.
        a.loopAddress = a.currentAddress = 2 * at + 2;
        u32 n = (u32)count - 1;
        // The end address is that of the last sample itself. For 30 samples at byte 64, n is 29,
        // which gives 128 + 2 * 16 + 1 + 2 = 163. The count must be at least 1, or n wraps around.
        a.endAddress = 2 * at + (n / 14) * 16 + (n % 14) + 2;
        AXSetVoiceAddr(v, &a);
        AXPBADPCM ad = {};
        // The start address lies past the first header, so the voice is given that header's value
        // here; the loop start needs it again below.
        ad.pred_scale = 0x04;
        AXSetVoiceAdpcm(v, &ad);
        AXPBADPCMLOOP lp = {0x04, 0, 0};
        AXSetVoiceAdpcmLoop(v, &lp);
        AXSetVoiceSrcType(v, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrcRatio(v, 1.0f);
        MIXInitChannel(v, 0, 0, -960, -960, -960, 0, 127, 0);
        // The caller sets the voice running, and can change its address, ratio or mix before that.
        return v;
    }
    std::vector<int> Left() {
        std::vector<int> out;
        // Left and right samples alternate, so the left ones are at the even places.
        for (int i = 0; i < AX_SAMPLES_PER_FRAME; i++) out.push_back(AXHostLastFrame()[2 * i]);
        return out;
    }
};

std::vector<int> Ramp(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(i % 16 - 8);
    return v;
}

TEST_F(AXTest, DecodesAcrossFramesAndStopsAtTheEnd) {
    std::vector<int> nibs = Ramp(30);  // three frames, the last one partial
    AXVPB* v = Voice(mem.Put(64, nibs), nibs.size(), false);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    AXHostRunFrame();
    std::vector<int> left = Left();
    // A scale exponent of 4 multiplies by 16, so the ramp's -8 comes out as -128.
    for (size_t i = 0; i < nibs.size(); i++) EXPECT_EQ(left[i], nibs[i] * 16) << i;
    for (size_t i = nibs.size(); i < left.size(); i++) EXPECT_EQ(left[i], 0) << i;
    for (int i = 0; i < AX_SAMPLES_PER_FRAME; i++) EXPECT_EQ(AXHostLastFrame()[2 * i + 1], 0);
    EXPECT_FALSE(AXIsVoiceRunning(v));
}

TEST_F(AXTest, LoopingVoiceWrapsAndRatioInterpolates) {
    std::vector<int> nibs = {1, 2, 3, 4, 5};
    AXVPB* v = Voice(mem.Put(0, nibs), nibs.size(), true);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    AXHostRunFrame();
    std::vector<int> left = Left();
    for (int i = 0; i < 20; i++) EXPECT_EQ(left[i], nibs[i % 5] * 16) << i;
    EXPECT_TRUE(AXIsVoiceRunning(v));

    AXVPB* w = Voice(mem.Put(128, {2, 4, 6}), 3, false);
    // The first voice is still looping, so it is silenced to leave only the second one in the sums
    // below.
    MIXSetInput(v, MIX_SILENCE);
    MIXUpdateSettings();
    // Half a source sample per output sample puts a midpoint between neighbours: 2, 3, 4, 5, each
    // times 16.
    AXSetVoiceSrcRatio(w, 0.5f);
    AXSetVoiceState(w, AX_PB_STATE_RUN);
    AXHostRunFrame();
    left = Left();
    EXPECT_EQ(left[0], 32);
    EXPECT_EQ(left[1], 48);
    EXPECT_EQ(left[2], 64);
    EXPECT_EQ(left[3], 80);
}

TEST_F(AXTest, AddressesOutsideTheWindowStopTheVoiceQuietly) {
    AXVPB* v = Voice(0, 10, false);
    // Nibble 200002 is far beyond the 8192 nibbles of the sample memory.
    AXSetVoiceCurrentAddr(v, 2 * 100000 + 2);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    AXHostRunFrame();
    EXPECT_FALSE(AXIsVoiceRunning(v));
    for (int x : Left()) EXPECT_EQ(x, 0);
}

// The callback receives nothing but the voice, so what it records has to be global, and the test
// clears it first.
std::vector<AXVPB*> gDropped;
void Dropped(void* vpb) { gDropped.push_back((AXVPB*)vpb); }

TEST_F(AXTest, HigherPriorityTakesBackTheLowestVoice) {
    gDropped.clear();
    std::vector<AXVPB*> all;
    for (int i = 0; i < AX_MAX_VOICES; i++) all.push_back(AXAcquireVoice(i == 5 ? 1 : 20, Dropped, 0));
    EXPECT_EQ(AXAcquireVoice(1, Dropped, 0), nullptr);  // nothing lower than 1
    EXPECT_TRUE(gDropped.empty());
    // Voice 5 is the only one of priority 1 among voices of 20, so it is the one taken: its owner
    // is told once, and the same voice comes back with the new context.
    AXVPB* v = AXAcquireVoice(31, Dropped, 7);
    ASSERT_EQ(gDropped.size(), 1u);
    EXPECT_EQ(gDropped[0], all[5]);
    EXPECT_EQ(v, all[5]);
    EXPECT_EQ(v->userContext, 7u);
    AXFreeVoice(all[0]);
    // A free voice is given out even at the lowest priority used here, without taking one from
    // another owner.
    EXPECT_EQ(AXAcquireVoice(1, nullptr, 0), all[0]);
}

TEST_F(AXTest, AudioFollowsTheClockAndRemoteMixRunsAtSixKilohertz) {
    AXVPB* v = Voice(mem.Put(0, {7, 7, 7, 7}), 4, true);
    MIXSetTvMute(v, TRUE);
    MIXUpdateSettings();
    AXSetVoiceRmtOn(v, AX_PB_REMOTE_ON);
    AXPBRMTMIX rm = {};
    // 0x4000 halves the sample, so 7 * 16 = 112 is read back as 56 on channel 2.
    rm.vMain2 = 0x4000;
    AXSetVoiceRmtMix(v, &rm);
    AXSetVoiceState(v, AX_PB_STATE_RUN);
    u64 before = AXHostFramesMixed();
    OSHostAdvanceTime(OSMillisecondsToTicks(30));
    // A frame lasts 3 ms, so 30 ms make 10 frames, and at 6 kHz they leave 180 remote samples.
    EXPECT_EQ(AXHostFramesMixed() - before, 10u);
    for (int x : Left()) EXPECT_EQ(x, 0);  // kept out of the television mix
    s16 buf[200];
    EXPECT_EQ(AXRmtGetSamples(2, buf, 200), 180);
    EXPECT_EQ(buf[10], 7 * 16 / 2);
    EXPECT_EQ(AXRmtGetSamples(0, buf, 40), 40);
    EXPECT_EQ(buf[0], 0);
    // Reading does not use samples up; only this call does. After 170 of the 180, a request for 40
    // gets the last 10.
    EXPECT_EQ(AXRmtAdvancePtr(170), 170);
    EXPECT_EQ(AXRmtGetSamples(2, buf, 40), 10);
}

// However the run stops (the file closed, Ctrl-C, a time-out's SIGTERM),
// the file's header counts what was played.
TEST_F(AXTest, WavFileHoldsWhatWasPlayedHoweverTheRunStops) {
    TempFolder dir("axwav");
    for (int stop : {SIGINT, SIGTERM, 0}) {  // each signal stops a child copy of this process
        const std::string path = dir.At("out" + std::to_string(stop) + ".wav");
        auto play = [&] {
            ASSERT_TRUE(AXHostOpenWav(path.c_str()));
            AXVPB* v = Voice(mem.Put(0, {3, -3}), 2, true);
            AXSetVoiceState(v, AX_PB_STATE_RUN);
            AXHostRunFrame();
            AXHostRunFrame();
        };
        if (stop == 0) {
            play();
            AXHostCloseWav();
        } else {
            // The child must write its message and still die of the signal itself. The file it
            // leaves on disk is then read by the parent.
            EXPECT_EXIT(
                {
                    play();
                    raise(stop);
                },
                ::testing::KilledBySignal(stop), "the WAV file is finished")
                << stop;
        }
        FILE* f = fopen(path.c_str(), "rb");
        ASSERT_TRUE(f);
        // Larger than the expected file, so surplus bytes would show in the size.
        std::vector<u8> b(100000);
        b.resize(fread(b.data(), 1, b.size(), f));
        fclose(f);
        ASSERT_EQ(b.size(), 44u + 2 * AX_SAMPLES_PER_FRAME * 4) << stop;
        EXPECT_EQ(memcmp(b.data(), "RIFF", 4), 0);
        // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44. A sample pair takes
        // 4 bytes.
        const u32 riffSize = b[4] | (b[5] << 8) | (b[6] << 16) | (b[7] << 24);
        const u32 dataSize = b[40] | (b[41] << 8) | (b[42] << 16) | (b[43] << 24);
        EXPECT_EQ(riffSize, 36u + 2 * AX_SAMPLES_PER_FRAME * 4) << stop;
        EXPECT_EQ(dataSize, 2u * AX_SAMPLES_PER_FRAME * 4) << stop;
        EXPECT_EQ((s16)(b[44] | (b[45] << 8)), 48);
        EXPECT_EQ((s16)(b[48] | (b[49] << 8)), -48);
    }
}

TEST(WENCTest, FortySamplesMakeTwentyBytesThatDecodeBack) {
    std::vector<s16> pcm(400);
    for (size_t i = 0; i < pcm.size(); i++) pcm[i] = (s16)(8000 * sin(i * 0.2));
    // Encoder and decoder each carry their state from block to block, so the blocks must go
    // through in order, with the first one flagged.
    WENCInfo enc = {}, dec = {};
    std::vector<s16> back(pcm.size());
    for (size_t p = 0; p < pcm.size(); p += 40) {
        u8 bytes[20];
        u32 flag = p == 0 ? WENC_FLAG_FIRST : WENC_FLAG_CONT;
        ASSERT_EQ(WENCGetEncodeData(&enc, flag, &pcm[p], 40, bytes), 20);
        ASSERT_EQ(WENCHostDecode(&dec, flag, bytes, 40, &back[p]), 40);
    }
    // The codec is lossy: the first block is left out of the comparison and the rest may differ by
    // up to 1200.
    for (size_t i = 40; i < pcm.size(); i++) EXPECT_NEAR(back[i], pcm[i], 1200) << i;
}

// Counts the blocks now held, so it is back at 0 once everything is freed.
int gAllocs = 0;
u32 gBytes = 0;
void* CountAlloc(u32 n) {
    gAllocs++;
    gBytes += n;
    return malloc(n);
}
void CountFree(void* p) {
    gAllocs--;
    free(p);
}

TEST(AXFXTest, ReverbTakesAndReturnsItsMemoryThroughTheHooks) {
    AXFXSetHooks(CountAlloc, CountFree);
    AXFX_REVERBSTD_EXP r = {5, 0.05f, 0.03f, 0, 1.5f, 0.5f, 0.5f, 0.0f, 0.5f, nullptr, nullptr, 1.0f, 0.0f, nullptr};
    ASSERT_TRUE(AXFXReverbStdExpSettings(&r));
    int held = gAllocs;
    EXPECT_GT(held, 1);
    EXPECT_LE(AXFXHostReverbMemory(r.state), 177904u);
    ASSERT_TRUE(AXFXReverbStdExpSettings(&r));  // again: the old memory goes back first
    EXPECT_EQ(gAllocs, held);
    // An impulse comes out delayed by the pre-delay and decays.
    s32 l[AX_SAMPLES_PER_FRAME] = {}, rr[AX_SAMPLES_PER_FRAME] = {}, s[AX_SAMPLES_PER_FRAME] = {};
    l[0] = 10000;
    AXFX_BUFFERUPDATE up = {l, rr, s};
    AXFXReverbStdExpCallback(&up, &r);
    double energy = 0;
    for (int f = 0; f < 40; f++) {
        // The buffers are processed in place: the output is summed, then cleared so that the next
        // call gets silence on the left.
        for (int i = 0; i < AX_SAMPLES_PER_FRAME; i++) energy += (double)l[i] * l[i], l[i] = 0;
        AXFXReverbStdExpCallback(&up, &r);
    }
    EXPECT_GT(energy, 0.0);
    EXPECT_TRUE(AXFXReverbStdExpShutdown(&r));
    EXPECT_EQ(gAllocs, 0);
    r.damping = 2.0f;
    // Settings that are refused must not leave memory allocated.
    EXPECT_FALSE(AXFXReverbStdExpSettings(&r));
    EXPECT_EQ(gAllocs, 0);
    // The hooks are global, so they are removed for the tests that follow.
    AXFXSetHooks(nullptr, nullptr);
}

}  // namespace
