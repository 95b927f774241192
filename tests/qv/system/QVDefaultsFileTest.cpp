/*
 * Checks how a settings file inside a registered archive overrides the global gQVDefaults.
 * Accepted values replace the current ones, some numbers are brought to an allowed value, such as
 * displayMode 3 to 1, and refused, incomplete or unknown entries are passed over without stopping
 * the rest.
 */
#include "qv/system/QVDefaultsFile.h"

#include <gtest/gtest.h>

#include "qv/DiscFixture.h"
#include "qv/core/QVDefaults.h"

namespace {

class QVDefaultsTest : public DiscFixture {
protected:
    // The settings are global, so the overrides would otherwise reach later tests.
    void TearDown() override {
        System_ResetDefaultSettings();
        DiscFixture::TearDown();
    }
};

TEST_F(QVDefaultsTest, SettingsFileOverridesWithinItsRules) {
    System_ResetDefaultSettings();
    EXPECT_EQ(System_InitDefaultsFromFile(), 0);  // no archives: built-in values stay
    EXPECT_EQ(gQVDefaults.sound.maxSounds, 512);
    WriteArchive("Data_WI.rkv", {Ini("QVDefaults.ini", R"(
[SystemSettings]
showProfileInfo = 7
lockTo30 = 1
pLevelExt = .lv9
pFileServerOutDir = "Out\\"
displayMode = 3
[SoundSettings]
maxSounds = -1
heapSize = 1000
[HeapSettings]
mainHeapSize = 1
[TextureSettings]
mipMapBias = -1.5
unknownField = 1
[DebugSettings]
statusPositionY = -3
maxLines
[NoSuchBlock]
x = 1
[qvmaterialsettings]
drelmoorLightingModel = 0
)")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    // 1024 differs from the built-in 512, so the test can tell that -1 keeps the current value and
    // does not bring back the default.
    gQVDefaults.sound.maxSounds = 1024;
    EXPECT_EQ(System_InitDefaultsFromFile(), 1);
    EXPECT_EQ(gQVDefaults.sys.showProfileInfo, 1);
    EXPECT_TRUE(gQVDefaults.sys.lockTo30);
    EXPECT_STREQ(gQVDefaults.sys.pLevelExt, ".lv9");
    EXPECT_STREQ(gQVDefaults.sys.pFileServerOutDir, "Out\\");
    EXPECT_EQ(gQVDefaults.sys.displayMode, 1);
    EXPECT_EQ(gQVDefaults.sound.maxSounds, 1024);
    EXPECT_EQ(gQVDefaults.sound.heapSize, 1000);
    EXPECT_EQ(gQVDefaults.heap.mainHeapSize, 28835840);
    EXPECT_FLOAT_EQ(gQVDefaults.tex.mipMapBias, -1.5f);
    EXPECT_FLOAT_EQ(gQVDefaults.dbg.statusPositionY, 450.0f);
    EXPECT_EQ(gQVDefaults.dbg.maxLines, 200);
    EXPECT_FALSE(gQVDefaults.qvMaterialSettings.drelmoorLightingModel);
    EXPECT_STREQ(File_FileServerOutputFilename("x.txt"), "Out\\x.txt");
}

}  // namespace
