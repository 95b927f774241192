#include "qv/core/QVCommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qv/core/QVDefaults.h"
#include "qv/DiscFixture.h"

namespace {

// The table points into the text, which must stay alive while it is read.
struct Line {
    char text[512];
    explicit Line(const char* s) {
        strncpy(text, s, sizeof text - 1);
        text[sizeof text - 1] = 0;
        System_InitCommandLineArgs(text);
    }
};

const char* Get(const char* name, bool defaultOn = false) { return System_GetCommandLineParameter(name, defaultOn); }

TEST(QVCommandLine, SwitchesAndValues) {
    Line l("x- y+ z w=5 plus+5 minus-3 LEVEL=Tatooine quote=\"a b\" \"c d\"");
    struct {
        const char* name;
        bool defaultOn;
        const char* expected;  // null for none
    } cases[] = {
        {"x", true, nullptr}, {"x", false, nullptr}, {"y", false, "+"},  {"z", false, "+"},
        {"w", false, "5"},    {"plus", false, "5"},  {"minus", false, "3"}, {"level", false, "Tatooine"},
        {"quote", false, "\"a b\""}, {"absent", true, "+"}, {"absent", false, nullptr},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        const char* got = Get(c.name, c.defaultOn);
        if (c.expected) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.expected);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
    // A quoted argument whose blank comes first: the name is cut at the blank.
    EXPECT_EQ(cmdLine.count, 9);
    EXPECT_STREQ(cmdLine.params[8].name, "\"c");
}

TEST(QVCommandLine, CommentsLineBreaksAndLimits) {
    {
        Line l("one two // three four");
        EXPECT_EQ(cmdLine.count, 2);
        EXPECT_NE(Get("two"), nullptr);
        EXPECT_EQ(Get("three"), nullptr);
    }
    {
        Line l("a\r\nb\nc");
        EXPECT_EQ(cmdLine.count, 3);
        EXPECT_NE(Get("b"), nullptr);
    }
    {
        std::string text;
        for (int i = 1; i <= 17; i++) {
            char arg[32];
            snprintf(arg, sizeof arg, "k%d=%d ", i, i);
            text += arg;
        }
        Line l(text.c_str());
        EXPECT_EQ(cmdLine.count, 16);
        EXPECT_STREQ(Get("k16"), "16");
        EXPECT_EQ(Get("k17"), nullptr);
    }
    {
        Line l("");
        EXPECT_EQ(cmdLine.count, 0);
        Line u("unclosed=\"a b c");
        EXPECT_STREQ(Get("unclosed"), "\"a b c");
    }
    System_InitCommandLineArgs(nullptr);
}

TEST(QVCommandLine, ByteOrderAndPlatform) {
    short s = 0x1234;
    FlipEndian(&s);
    EXPECT_EQ((unsigned short)s, 0x3412);
    unsigned int u = 0x11223344u;
    FlipEndian(&u);
    EXPECT_EQ(u, 0x44332211u);
    float f = 1.0f;
    FlipEndian(&f);
    FlipEndian(&f);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(System_GetPlatformType(), 5);
}

class QVDefaultsTest : public DiscFixture {
protected:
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
