#pragma once
#include "qv/math/QVRand.h"
// The gameplay sound layer over the sound module and a disc: the sound
// database and "audioeffects.ini" are compiled from text into the disc's
// data archive; banks are loaded from memory.
#include <string>
#include <vector>

#include "IniCompiler.h"
#include "RkvWriter.h"
#include "gameplay/TZMusic.h"
#include "gameplay/TZSound.h"
#include "gameplay/TZSoundGlobalData.h"
#include "qv/core/FrameGlobals.h"
#include "platform/DVD.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/sound/SoundFixture.h"

// A database of four events over the bank "s" (sounds s0..s3, a second each).
inline const char* kSoundDb = R"(
events = 5
materials = 5
variations = 7
event = Limited
{
    volume = 0.5
    minDist = 1
    zeroDist = 10
    doppler = 1
    maxPlayCount = 2
    reverb = 0
    materials
    {
        mat = 1
        {
            pitch = 1.25
            pitch = 0.75
            sound = s0
            chance = 1.0
        }
        mat = 6
        {
            pitch = 1
            pitch = 1
            sound = s1
            chance = 1.0
        }
    }
}
event = Sometimes
{
    volume = 1
    minDist = 1
    zeroDist = 100
    doppler = 1
    maxPlayCount = -1
    reverb = 1
    materials
    {
        mat = 0
        {
            pitch = 1
            pitch = 1
            sound = s2
            chance = 0.25
            sound = s3
            chance = 0.25
        }
    }
}
event = Bare
event = Missing
{
    volume = 1
    minDist = 1
    zeroDist = 100
    doppler = 1
    maxPlayCount = -1
    reverb = 1
    materials
    {
        mat = 0
        {
            pitch = 1
            pitch = 1
            sound = nosuchsound
            chance = 1.0
        }
    }
}
event = Loop
{
    volume = 0.8
    minDist = 1
    zeroDist = 20
    doppler = 1
    maxPlayCount = -1
    reverb = 0
    materials
    {
        mat = 0
        {
            pitch = 1
            pitch = 1
            sound = s3
            chance = 1.0
            sound = s3
            chance = 0
        }
    }
}
)";

inline const char* kAudioEffects = R"(
[Reverb]
name = Hall
earlyMode = 2
preDelayTime = 0.02
damping = 0.5
outGain = 0.7
[Reverb]
coloration = 0.25
)";

enum { kLimited = 0, kSometimes = 1, kBare = 2, kMissing = 3, kLoop = 4 };

class SoundEventFixture : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        gUpdateTimeDelta = 1.0f / 60.0f;
        gViewSeed = (int)0xBABECAFEu;  // pitches and variations drawn the same way whatever ran before
        kdsState.Init();
    }
    void TearDown() override {
        gsData.Deinit();
        pTzmState = nullptr;  // its records lived in the fixture's heap
        SoundFixture::TearDown();
    }
    static RkvInputFile Ini(const std::string& name, const std::string& text) {
        RkvInputFile f;
        f.name = name + ".bni";
        std::string err;
        EXPECT_TRUE(Ini_Compile(text, name, &f.data, &err)) << err;
        return f;
    }
    // The standard database as "test.sound", its bank loaded and resolved.
    void LoadStandard() {
        Archive({Ini("test.sound", kSoundDb), Ini("audioeffects.ini", kAudioEffects)});
        ASSERT_EQ(Load(Bank("s", 4, 32000)), 1);
        ASSERT_EQ(gsData.Init("test.sound", 0), 1);
        gsData.ResolveSoundIDs();
    }
    // Runs the sound module for `ms` of game time.
    void Frames(int ms) { Run(ms); }
};
