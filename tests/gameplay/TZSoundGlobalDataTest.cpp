// The sound event database and the reverb presets.
#include "SoundEventFixture.h"

#include "platform/OS.h"

namespace {

using TZSoundGlobalDataTest = SoundEventFixture;

TEST_F(TZSoundGlobalDataTest, BuildsEventsMaterialsVariationsAndPresets) {
    LoadStandard();
    ASSERT_EQ(gsData.numSoundEvents, 5);
    // Valid indices run from 0 to numSoundEvents - 1, here 0 to 4, so -1 and 5 are the nearest
    // values on either side that must give null.
    EXPECT_EQ(gsData.GetSoundEvent(-1), nullptr);
    EXPECT_EQ(gsData.GetSoundEvent(5), nullptr);
    // Lookups ignore case: the upper-case spelling has to reach the same entry as the index does.
    TZSoundEvent* e = gsData.FindSound("LIMITED");
    ASSERT_EQ(e, gsData.GetSoundEvent(kLimited));
    EXPECT_EQ(gsData.FindSound("nothing"), nullptr);
    EXPECT_EQ(e->uniqueID, 0u);
    EXPECT_FLOAT_EQ(e->zeroDist, 10.0f);
    EXPECT_EQ(e->maxPlayCount, 2);
    EXPECT_FALSE(e->reverb);
    // This check is fatal because the lines after it read pMaterials[1].
    ASSERT_EQ(e->numMaterials, 2);
    // Pitches given high-low are swapped; every material takes the event's volume.
    EXPECT_FLOAT_EQ(e->pMaterials[0].pitchMin, 0.75f);
    EXPECT_FLOAT_EQ(e->pMaterials[0].pitchMax, 1.25f);
    EXPECT_FLOAT_EQ(e->pMaterials[1].volume, 0.5f);
    EXPECT_EQ(e->pMaterials[1].matID, 6u);
    EXPECT_EQ(e->pMaterials[1].pVariations->soundID, 2);
    // Each event's materials and each material's variations are contiguous.
    TZSoundEvent* loop = gsData.GetSoundEvent(kLoop);
    // Both offsets are measured from the shared arrays: this event starts at material 4 and
    // variation 5. Storage allocated separately for each event would fail here even with the right
    // values in it.
    EXPECT_EQ(loop->pMaterials, gsData.pSoundMaterials + 4);
    EXPECT_EQ(loop->pMaterials->pVariations, gsData.pSoundDatas + 5);
    EXPECT_EQ(loop->pMaterials->pVariations[1].soundID, 4);  // a repeated name shares the id
    // An event without a block takes the defaults.
    TZSoundEvent* bare = gsData.GetSoundEvent(kBare);
    EXPECT_FLOAT_EQ(bare->minDist, 1.0f);
    EXPECT_FLOAT_EQ(bare->zeroDist, 1000.0f);
    EXPECT_EQ(bare->maxPlayCount, -1);
    EXPECT_TRUE(bare->reverb);
    EXPECT_EQ(bare->numMaterials, 0);
    // A name no bank holds resolves to 0.
    EXPECT_EQ(gsData.GetSoundEvent(kMissing)->pMaterials->pVariations->soundID, 0);

    ASSERT_EQ(gsData.numReverbPresets, 2);
    TZReverbPreset* hall = gsData.GetReverbPreset(0);
    EXPECT_STREQ(hall->pName, "Hall");
    EXPECT_EQ(hall->params.earlyMode, 2u);
    EXPECT_FLOAT_EQ(hall->params.preDelayTime, 0.02f);
    EXPECT_FLOAT_EQ(hall->outGain, 0.7f);
    TZReverbPreset* unnamed = gsData.GetReverbPreset(1);
    // A preset without a name has a null pName rather than an empty string, so code that prints or
    // compares names must test for null first.
    EXPECT_EQ(unnamed->pName, nullptr);
    EXPECT_FLOAT_EQ(unnamed->outGain, 1.0f);
    EXPECT_FLOAT_EQ(unnamed->params.coloration, 0.25f);
    EXPECT_EQ(gsData.GetReverbPreset(2), nullptr);

    // After Deinit a lookup must still be callable and find nothing, so the count and the name
    // search may not refer to released events.
    gsData.Deinit();
    EXPECT_EQ(gsData.numSoundEvents, 0);
    EXPECT_EQ(gsData.FindSound("Limited"), nullptr);
}

// Names that differ only in case are both kept as events 0 and 1. A search returns the first,
// which leaves the second reachable by index alone. The counts m and v are 0 because neither event
// has a block.
TEST_F(TZSoundGlobalDataTest, DuplicateNamesAndASetupSection) {
    Archive({Ini("dup.sound", "[setup]\nn = 2\nm = 0\nv = 0\ne = Twice\ne = twice\n"),
             Ini("audioeffects.ini", "")});
    ASSERT_EQ(gsData.Init("dup.sound", 0), 1);
    EXPECT_EQ(gsData.numSoundEvents, 2);
    EXPECT_EQ(gsData.FindSound("TWICE"), gsData.GetSoundEvent(0));
}

TEST_F(TZSoundGlobalDataTest, DamagedOrMissingFilesLeaveTheDatabaseEmptyWithAMessage) {
    // One complete event: six values, then a material with its mask, two pitches and one variation
    // made of a sound name and a chance. It needs n, m and v of 1 each, so the first cases break
    // it through the counts alone.
    const char* event = "e = A\n{\n v = 1\n min = 1\n zero = 5\n d = 1\n max = -1\n r = 1\n m\n {\n x = 1\n {\n p = 1\n p = 1\n s = s0\n c = 1\n }\n }\n}\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"counts too small", std::string("n = 1\nm = 1\nv = 0\n") + event},
        {"negative count", std::string("n = -1\nm = 1\nv = 1\n") + event},
        {"no counts", "n = 1\n"},
        {"short event block", "n = 1\nm = 0\nv = 0\ne = A\n{\n v = 1\n min = 1\n}\n"},
        {"material without pitches", "n = 1\nm = 1\nv = 0\ne = A\n{\n v = 1\n a = 1\n b = 1\n c = 1\n d = 1\n e = 1\n m\n {\n x = 1\n {\n p = 1\n }\n }\n}\n"},
        {"variation without chance", "n = 1\nm = 1\nv = 1\ne = A\n{\n v = 1\n a = 1\n b = 1\n c = 1\n d = 1\n e = 1\n m\n {\n x = 1\n {\n p = 1\n p = 1\n s = s0\n }\n }\n}\n"},
    };
    for (const Case& c : cases) {
        // Each case registers a file of the same name, so the archive module is restarted to keep
        // the text of the previous case from being found instead.
        QVArchive_DeinitModule();
        QVArchive_InitModule();
        Archive({Ini("bad.sound", c.text), Ini("audioeffects.ini", kAudioEffects)});
        // Only one stdout capture can be open at a time, so it is closed right after Init, before
        // the next round opens another.
        testing::internal::CaptureStdout();
        EXPECT_EQ(gsData.Init("bad.sound", 0), 0) << c.what;
        std::string msg = testing::internal::GetCapturedStdout();
        EXPECT_NE(msg.find("\"bad.sound\""), std::string::npos) << c.what << ": " << msg;
        EXPECT_EQ(gsData.numSoundEvents, 0) << c.what;
        EXPECT_EQ(gsData.FindSound("A"), nullptr) << c.what;
        // Deinit also has to accept a database whose load failed.
        gsData.Deinit();
    }
    // A file of more names than the pool holds.
    QVArchive_DeinitModule();
    QVArchive_InitModule();
    Archive({Ini("ok.sound", std::string("n = 1\nm = 1\nv = 1\n") + event), Ini("audioeffects.ini", "")});
    testing::internal::CaptureStdout();
    EXPECT_EQ(gsData.Init("ok.sound", 4), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\"ok.sound\""), std::string::npos);
    // No Deinit comes between the two calls: a failed Init must leave the object ready for another
    // attempt.
    ASSERT_EQ(gsData.Init("ok.sound", 0), 1);  // the same file with room for its names
    gsData.Deinit();

    for (const char* missing : {"none.sound", "audioeffects.ini"}) {
        QVArchive_DeinitModule();
        QVArchive_InitModule();
        std::vector<RkvInputFile> files = {Ini("none.sound", kSoundDb), Ini("audioeffects.ini", kAudioEffects)};
        // Drops whichever file this round calls missing: the first entry for "none.sound",
        // otherwise the second. The other file stays, so the message must name the absent one.
        files.erase(files[0].name.find(missing) == 0 ? files.begin() : files.begin() + 1);
        Archive(files);
        testing::internal::CaptureStdout();
        EXPECT_EQ(gsData.Init("none.sound", 0), 0);
        std::string msg = testing::internal::GetCapturedStdout();
        EXPECT_NE(msg.find(std::string("\"") + missing + "\""), std::string::npos) << msg;
        EXPECT_EQ(gsData.FindSound("Limited"), nullptr);
        // Playing by index on the empty database must return -1 rather than read an event.
        EXPECT_EQ(TZSound_Play(kLimited, 0, 1, 0), -1);
    }
}

TEST_F(TZSoundGlobalDataTest, AsyncResolutionSpendsItsBudgetAndFinishes) {
    Archive({Ini("test.sound", kSoundDb), Ini("audioeffects.ini", kAudioEffects)});
    // The bank is loaded before resolution starts, since a name that no bank holds resolves to 0.
    ASSERT_EQ(Load(Bank("s", 4, 28)), 1);
    ASSERT_EQ(gsData.Init("test.sound", 0), 1);
    // The headless clock stands still: a budget of no ticks resolves one
    // event per call.
    gsData.ResolveSoundIDsAsync(1e-9f);
    EXPECT_EQ(gsData.iNextSoundID, 1);
    EXPECT_EQ(gsData.GetSoundEvent(kLimited)->pMaterials->pVariations->soundID, 1);
    // Still 0 because the cursor, now at 1, has not passed this event yet.
    EXPECT_EQ(gsData.GetSoundEvent(kSometimes)->pMaterials->pVariations->soundID, 0);
    // Update carries on with the budget given above, one event per call: the cursor goes from 1 to
    // 4 in three calls.
    for (int i = 0; i < 3; i++) gsData.Update();
    EXPECT_EQ(gsData.iNextSoundID, 4);
    // One more call handles the event at index 4 and ends the pass, which sets the fraction back
    // to 0.
    gsData.Update();
    EXPECT_EQ(gsData.fFrameFraction, 0.0f);
    EXPECT_EQ(gsData.GetSoundEvent(kLoop)->pMaterials->pVariations->soundID, 4);
    // A full frame's budget resolves everything in one call.
    gsData.ResolveSoundIDsAsync(1.0f);
    EXPECT_EQ(gsData.fFrameFraction, 0.0f);
}

}  // namespace
