/*
 * Checks the reverb memory pool by itself, then the standard and surround reverbs that draw on it.
 * FreeBlockSizes reads the pool's block list, and the tests use it to show that freed memory
 * returns to the pool. Sound_SetReverb ties the two together: a preset takes blocks from the pool
 * and registers an aux A callback, and null undoes both.
 */
#include "SoundFixture.h"

#include "platform/AXFX.h"
#include "platform/SC.h"

namespace {

using SoundReverbTest = SoundFixture;

// Returns the number of blocks in use and fills `sizes` with the free ones in list order; the
// links form a ring that ends at kHead. Free neighbours left unmerged would show as separate
// entries.
u32 FreeBlockSizes(std::vector<u32>* sizes) {
    sizes->clear();
    QVMemoryPoolManager::BlockHeader* head = gReverbPool.Head();
    u32 inUse = 0;
    for (u32 link = head->next; link != QVMemoryPoolManager::kHead; link = gReverbPool.At(link)->next) {
        QVMemoryPoolManager::BlockHeader* b = gReverbPool.At(link);
        if (b->inUse) inUse++;
        else sizes->push_back(b->size);
    }
    return inUse;
}

TEST_F(SoundReverbTest, PoolSplitsFirstFitAndMergesFreedNeighbours) {
    std::vector<u32> free;
    EXPECT_STREQ(gReverbPool.Name(), "Reverb");
    EXPECT_EQ(FreeBlockSizes(&free), 0u);
    EXPECT_EQ(free, std::vector<u32>{177904});
    u8* a = (u8*)SoundAlloc(100);
    u8* b = (u8*)SoundAlloc(201);  // rounded to 204
    u8* c = (u8*)SoundAlloc(300);
    EXPECT_EQ(b - a, 100 + 16);
    EXPECT_EQ(c - b, 204 + 16);
    EXPECT_EQ(SoundAlloc(200000), nullptr);
    SoundFree(a);
    SoundFree(c);
    // Only b is in use: it keeps a apart as a free block of 100, while c has merged with the tail
    // into 177904 - 100 - 204 - 2 * 16 = 177568.
    EXPECT_EQ(FreeBlockSizes(&free), 1u);
    EXPECT_EQ(free.size(), 2u);
    SoundFree(b);
    EXPECT_EQ(FreeBlockSizes(&free), 0u);
    EXPECT_EQ(free, std::vector<u32>{177904});  // 100 + 204 + the rest, plus the headers between them
    // A block too small to split is taken whole.
    u8* big = (u8*)SoundAlloc(177904 - 12);
    ASSERT_NE(big, nullptr);
    // The 12 bytes left over cannot hold a 16-byte header, so the block keeps its full size.
    EXPECT_EQ(gReverbPool.At(0)->size, 177904u);
    SoundFree(big);
}

TEST_F(SoundReverbTest, PresetRunsTheReverbFromThePoolAndNullRemovesIt) {
    AXRegisterAuxACallback([](void*, void*) {}, nullptr);
    EXPECT_EQ(Sound_SetReverb(nullptr, 1.0f), 0);  // no reverb runs: still unregisters
    AXAuxCallback cb;
    void* ctx;
    AXGetAuxACallback(&cb, &ctx);
    EXPECT_EQ(cb, nullptr);

    Wii_ReverbParams hall = {5, 0.05f, 0.02f, 0, 2.5f, 0.6f, 0.3f, 0.2f, 0.8f};
    Sound_SetReverb(&hall, 0.9f);
    AXGetAuxACallback(&cb, &ctx);
    EXPECT_EQ(cb, &Sound_ReverbCallbackStd);
    std::vector<u32> free;
    EXPECT_GT(FreeBlockSizes(&free), 3u);
    auto* std = (AXFX_REVERBSTD_EXP*)ctx;
    EXPECT_EQ(std->outGain, 0.9f);
    EXPECT_EQ(std->fusedTime, 2.5f);

    // A short click sent to the reverb rings on after the voice has ended.
    ASSERT_EQ(Load(Bank({{"click", Tone(200, 1000, 20000), 32000, false}})), 1);
    // 200 samples at 32000 Hz last 6.25 ms, so the three frames run next outlast the voice.
    s32 h = Sound_Play2D(1, 1, 1, 0, nullptr, nullptr, true);
    Run(48);
    EXPECT_FALSE(Sound_IsVoicePlaying(h));
    Run(32);
    int tail = 0;
    for (int i = 0; i < 2 * AX_SAMPLES_PER_FRAME; i++) tail += AXHostLastFrame()[i] != 0;
    EXPECT_GT(tail, 0);

    Sound_SetReverb(&hall, 1.0f);  // again: the old memory goes back first
    Sound_SetReverb(nullptr, 0.0f);
    EXPECT_EQ(FreeBlockSizes(&free), 0u);
    EXPECT_EQ(free, std::vector<u32>{177904});
    Run(32);
    for (int i = 0; i < 2 * AX_SAMPLES_PER_FRAME; i++) ASSERT_EQ(AXHostLastFrame()[i], 0);
}

TEST_F(SoundReverbTest, SurroundOutputUsesTheSurroundReverbAndSurroundPan) {
    // The fixture has already started the module, so it is taken down and set up again with
    // surround chosen in between; the framework's own TearDown then matches the second SetUp.
    TearDown();
    SCHostSetSoundMode(SC_SOUND_MODE_SURROUND);
    SetUp();
    // The mixer keeps the mode it took during SetUp, so the setting can be reset here and not
    // reach later tests.
    SCHostReset();
    EXPECT_EQ(MIXGetSoundMode(), (u32)MIX_SOUND_MODE_DPL2);
    Wii_ReverbParams room = {5, 0.05f, 0.01f, 0, 0.8f, 0.5f, 0.5f, 0.3f, 0.6f};
    Sound_SetReverb(&room, 1.0f);
    AXAuxCallback cb;
    AXGetAuxACallback(&cb, nullptr);
    EXPECT_EQ(cb, &Sound_ReverbCallbackDpl2);
    ASSERT_EQ(Load(Bank("s", 1, 2000, true)), 1);
    s32 front = Sound_Play3D(1, 1, 1, QVVector3(0, 0, 5), nullptr, 10, 100, nullptr, nullptr, true, 1);
    s32 back = Sound_Play3D(1, 1, 1, QVVector3(0, 0, -5), nullptr, 10, 100, nullptr, nullptr, true, 1);
    EXPECT_EQ(MIXGetSPan(VoiceOf(front)), 127);
    EXPECT_EQ(MIXGetSPan(VoiceOf(back)), 0);
    EXPECT_EQ(MIXGetAuxA(VoiceOf(front)), 0);
    Run(64);
    Sound_SetReverb(nullptr, 0);
    std::vector<u32> free;
    EXPECT_EQ(FreeBlockSizes(&free), 0u);
}

}  // namespace
