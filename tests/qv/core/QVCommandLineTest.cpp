/*
 * Parses short command lines into the global table cmdLine and looks the arguments up by name.
 * Constructing a Line copies the text and fills the table from that copy, replacing what the
 * previous Line left there, so lookups belong inside the scope of the newest Line. The last test
 * is separate and covers byte swapping and the platform number.
 */
#include "qv/core/QVCommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The table points into the text, which must stay alive while it is read.
struct Line {
    char text[512];
    explicit Line(const char* s) {
        strncpy(text, s, sizeof text - 1);
        // strncpy writes no terminator when the source fills the space, so text beyond 511
        // characters is cut here.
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
        // The pair \r\n separates arguments once and adds no empty entry.
        Line l("a\r\nb\nc");
        EXPECT_EQ(cmdLine.count, 3);
        EXPECT_NE(Get("b"), nullptr);
    }
    {
        std::string text;
        // One argument more than the table holds: the first 16 stay and the last is dropped.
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
        // Without a closing quote the value runs to the end of the text, blanks and opening quote
        // included.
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
    // Only the round trip is compared, as the swapped bytes are no useful float value.
    FlipEndian(&f);
    FlipEndian(&f);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(System_GetPlatformType(), 5);
}

}  // namespace
