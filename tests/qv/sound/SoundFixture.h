#pragma once
// The sound module over the audio stand-in, on heaps of its own, with files
// served from a temporary folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "SoundTool.h"
#include "platform/AX.h"
#include "platform/Host.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/QVHeap.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/sound/Sound.h"
#include "qv/sound/SoundFile.h"
#include "qv/sound/SoundInternal.h"
#include "support/TempFolders.h"
#include "support/TestSoundFiles.h"

class SoundFixture : public ::testing::Test {
protected:
    static constexpr int kMem2 = 12 << 20;
    static constexpr int kMain = 4 << 20;
    void SetUp() override {
        OSHostReset();
        WPADHostReset();
        QVHeap::InitModule();
        mem2Block = aligned_alloc(64, kMem2 + 4096);
        mainBlock = aligned_alloc(64, kMain);
        mem2.Init(kMem2, 32, "MainHeapMem2", mem2Block, true);
        main.Init(kMain, 0, "Main", mainBlock, false);
        main.Push();
        files.emplace("sound");
        TestSoundFiles_Reset();
        TestSoundFiles_SetRoot(files->Path());
        SoundFile_SetOps(TestSoundFiles_Ops());
        Sound_InitModule();
    }
    void TearDown() override {
        Sound_DeinitModule();
        TestSoundFiles_Reset();
        SoundFile_SetOps(nullptr);
        while (QVHeap::Current()) QVHeap::Pop();
        main.DeInit();
        mem2.DeInit();
        QVHeap::InitModule();
        free(mainBlock);
        free(mem2Block);
        OSHostReset();
        files.reset();
    }

    static std::vector<int16_t> Tone(size_t n, double freq = 440, double amp = 9000, double rate = 32000) {
        std::vector<int16_t> v(n);
        for (size_t i = 0; i < n; i++) v[i] = (int16_t)(amp * sin(2 * M_PI * freq * i / rate));
        return v;
    }
    static std::vector<uint8_t> Bank(const std::vector<SoundToolSound>& sounds) {
        std::vector<uint8_t> img;
        std::string err;
        EXPECT_TRUE(SoundTool_BuildBank(sounds, &img, &err)) << err;
        return img;
    }
    // A bank of `count` short sounds named prefix0, prefix1 ...
    static std::vector<uint8_t> Bank(const char* prefix, int count, size_t samples = 28, bool loop = false) {
        std::vector<SoundToolSound> s;
        for (int i = 0; i < count; i++) {
            std::string name = prefix;
            name.append(std::to_string(i));
            s.push_back({name, Tone(samples), 32000, loop});
        }
        return Bank(s);
    }
    static s32 Load(const std::vector<uint8_t>& img, s32 bankId = -1) {
        return Sound_LoadBankFromMemory((const SoundBankHeader*)img.data(), false, bankId);
    }
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) { ASSERT_TRUE(files->Write(name, bytes)); }
    // Advances the fake clock by `ms`, one display frame (about 16 ms) at a
    // time, running Sound_Update after each.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 16) {
            OSHostAdvanceTime(OSMillisecondsToTicks(16));
            Sound_Update();
        }
    }
    static AXVPB* VoiceOf(s32 handle) { return voiceList[handle & 0xFF].voice; }

    QVHeap mem2, main;
    void* mem2Block = nullptr;
    void* mainBlock = nullptr;
    std::optional<TempFolder> files;  // the files the sound module reads
};
