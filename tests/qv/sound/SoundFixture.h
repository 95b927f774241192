#pragma once
// The sound module over the audio stand-in, on heaps of its own, reading its
// files as the engine does: from archives on a disc in a temporary folder,
// through the file job layer in lockstep with the frames (as headless runs
// read), so that every queued read is done by the time the module asks after
// it. A test that needs reads outstanding holds them in the drive
// (DVDHostHoldReads).
#include <gtest/gtest.h>
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RkvWriter.h"
#include "SoundTool.h"
#include "platform/AX.h"
#include "platform/DVD.h"
#include "platform/Host.h"
#include "platform/MIX.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/core/QVHeap.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/math/Matrix.h"
#include "qv/math/QVVector3.h"
#include "qv/sound/Sound.h"
#include "qv/sound/SoundInternal.h"
#include "support/TempFolders.h"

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
        OSSetIdleFunction(WaitedForAHeldRead, nullptr, nullptr, 0);
        disc.emplace("sound");
        File_InitModule();
        File_SetLockstep(true);
        QVArchive_InitModule();
        filesOpenBefore = DVDHostGetStats().filesOpen;
        soundFiles.clear();
        soundArchive.clear();
        Sound_InitModule();
    }
    void TearDown() override {
        OSSetIdleFunction(nullptr, nullptr, nullptr, 0);
        DVDHostReset();  // held reads would keep the music rings waiting for them
        Sound_DeinitModule();
        QVArchive_DeinitModule();
        File_SetLockstep(false);
        File_InitModule();  // waits for the queued closes and frees every slot
        while (QVHeap::Current()) QVHeap::Pop();
        main.DeInit();
        mem2.DeInit();
        QVHeap::InitModule();
        free(mainBlock);
        free(mem2Block);
        OSHostReset();
        disc.reset();
    }

    // The sound module never waits for the drive: it asks after its reads
    // once a frame. A wait of the main thread runs the idle function; one
    // that waits for a read the test holds back would never end, so it fails
    // the test and lets the reads go.
    static void WaitedForAHeldRead(void*) {
        if (DVDGetDriveStatus() != DVD_STATE_WAITING) return;
        ADD_FAILURE() << "the main thread waits for a read that the drive holds";
        DVDHostHoldReads(-1);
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
    // Puts a file where the sound module finds it: the fixture's archive is
    // written again with it (in place of an earlier file of the name) under a
    // new disc name, so that a file opened in an earlier one reads on, and
    // registered in place of the earlier one. The file written last lies at
    // the end of the archive: a read past its end reaches past the end of the
    // disc file, where the drive refuses it and counts it (ReadsPastEnd).
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < soundFiles.size(); i++) {
            if (strcasecmp(soundFiles[i].first.c_str(), name.c_str()) == 0) {
                soundFiles.erase(soundFiles.begin() + (long)i);
                break;
            }
        }
        soundFiles.emplace_back(name, bytes);
        std::vector<RkvInputFile> in;
        for (const auto& f : soundFiles) {
            RkvInputFile r;
            r.name = f.first;
            r.data = f.second;
            in.push_back(r);
        }
        std::vector<uint8_t> image;
        std::string err;
        ASSERT_TRUE(Rkv_Build(in, &image, &err)) << err;
        const std::string archive = "SoundFiles" + std::to_string(++archiveVersion) + ".rkv";
        ASSERT_TRUE(disc->Write(archive, image));
        if (!soundArchive.empty()) QVArchive_DeregisterArchive(soundArchive.c_str());
        soundArchive = archive;
        ASSERT_TRUE(QVArchive_RegisterArchive(archive.c_str(), false));
    }
    // Writes the data archive with these files and registers it.
    void Archive(const std::vector<RkvInputFile>& files) {
        std::vector<uint8_t> image;
        std::string err;
        ASSERT_TRUE(Rkv_Build(files, &image, &err)) << err;
        ASSERT_TRUE(disc->Write("Data_WI.rkv", image));
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    }
    // Files the drive holds open for the sound module, once the jobs that can
    // run have run: all open ones less those open before the test and those
    // the archives keep for themselves (each one's own file, and its
    // streaming file while no one reads it).
    int FilesOpen() const {
        File_Settle();
        return DVDHostGetStats().filesOpen - filesOpenBefore - QVArchive_HostOwnOpenFiles();
    }
    // Reads the drive refused since the last reset of its counters because
    // they ran past the end of their file.
    static int ReadsPastEnd() { return DVDHostGetStats().readsPastEnd; }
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
    std::optional<TempDisc> disc;  // the disc the sound module reads
    int filesOpenBefore = 0;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> soundFiles;  // in the order written
    std::string soundArchive;  // the fixture's archive registered now
    int archiveVersion = 0;
};
