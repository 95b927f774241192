#include "IniCompiler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ToolUtil.h"
#include "qv/ini/QVIni.h"
#include "support/TestMain.h"

namespace {

std::vector<uint8_t> Compile(const std::string& text) {
    std::vector<uint8_t> image;
    std::string err;
    EXPECT_TRUE(Ini_Compile(text, "in.ini", &image, &err)) << err;
    return image;
}

TEST(IniCompiler, DumpAndCompileRoundTrip) {
    const std::string text = R"(// leading comment
top = 1
[Section One]
field = v1 v2 "v 3" #255 "" "quote \" back \\ slash" "a//b"
bare
= only values
<WI:PC> masked = x
parent = p
{
    child = 1
    <Level> nested
    {
        deep = "d d"
    }
    empty
    {
    }
}
[Other]
<P3> [Masked Section]
k = v // trailing comment
)";
    std::vector<uint8_t> first = Compile(text);
    std::string dumped, err;
    ASSERT_TRUE(Ini_Dump(first, "in.bni", &dumped, &err)) << err;
    std::vector<uint8_t> second = Compile(dumped);
    EXPECT_EQ(first, second) << dumped;
    std::string again;
    ASSERT_TRUE(Ini_Dump(second, "again.bni", &again, &err));
    EXPECT_EQ(dumped, again);
    EXPECT_NE(dumped.find("field = v1 v2 \"v 3\" #255 \"\" \"quote \\\" back \\\\ slash\" \"a//b\""), std::string::npos)
        << dumped;
    EXPECT_NE(dumped.find("<WI:PC> masked = x"), std::string::npos);
}

TEST(IniCompiler, LayoutOfSectionsAndNestedBlocks) {
    std::vector<uint8_t> image = Compile("[B]\nx = 1\ny\n{\nz = 2\n}\n[a]\n[C]\nw\n");
    const uint8_t* b = image.data();
    const uint32_t lines = Tool_GetBe32(b + 36);
    // [B] x y [a] [C] w <end> z <end>
    ASSERT_EQ(lines, 9u);
    auto rec = [&](int i, int field) { return Tool_GetBe16(b + 68 + 16 * i + 2 * field); };
    EXPECT_EQ(rec(0, 4), 1);       // [B] -> its first field
    EXPECT_EQ(rec(3, 4), 0xFFFF);  // [a] has no fields
    EXPECT_EQ(rec(2, 4), 7);       // y -> its nested block after the top level
    EXPECT_EQ((int16_t)rec(6, 0), -1);
    EXPECT_EQ((int16_t)rec(8, 0), -1);
    // Sorted section index: a, B, C.
    const uint32_t sortedAt = 68 + Tool_GetBe32(b + 60);
    ASSERT_EQ(Tool_GetBe32(b + 64), 3u);
    EXPECT_EQ(Tool_GetBe16(b + sortedAt), 3);
    EXPECT_EQ(Tool_GetBe16(b + sortedAt + 2), 0);
    EXPECT_EQ(Tool_GetBe16(b + sortedAt + 4), 4);
    // Every section sits in its hash bucket.
    const uint32_t hashAt = 68 + Tool_GetBe32(b + 52), hashSize = Tool_GetBe32(b + 56);
    ASSERT_GT(hashSize, 0u);
    const char* names[] = {"B", "a", "C"};
    const int idx[] = {0, 3, 4};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Tool_GetBe16(b + hashAt + 2 * (QVIni_SectionHash(names[i]) % hashSize)), idx[i]);
}

TEST(IniCompiler, ErrorsNameTheFileAndLine) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"a = 1\n\n[S\n", "in.ini:3:"},
        {"a = \"open\n", "in.ini:1:"},
        {"[S]\n{\n", "in.ini:2:"},
        {"a\n{\nb\n", "in.ini:2:"},
        {"}\n", "in.ini:1:"},
        {"a\n{\n[S]\n}\n", "in.ini:3:"},
        {"<WI\n", "in.ini:1:"},
        {"<WI::PC> a\n", "in.ini:1:"},
        {"<WI>\n", "in.ini:1:"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> image;
        std::string err;
        EXPECT_FALSE(Ini_Compile(c.text, "in.ini", &image, &err));
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
}

TEST(IniCompiler, FailedCompileLeavesNoOutput) {
    std::string dir = Test_MakeTempDir("ini");
    std::string err;
    ASSERT_TRUE(Tool_WriteFileAtomic(dir + "/bad.ini", std::vector<uint8_t>{'[', 'x', '\n'}, &err));
    ASSERT_TRUE(Tool_WriteFileAtomic(dir + "/out.bni", std::vector<uint8_t>{'o', 'l', 'd'}, &err));
    EXPECT_FALSE(Ini_CompileFile(dir + "/bad.ini", dir + "/out.bni", &err));
    EXPECT_NE(err.find("bad.ini:1:"), std::string::npos) << err;
    std::vector<uint8_t> old;
    ASSERT_TRUE(Tool_ReadFile(dir + "/out.bni", &old, &err));
    EXPECT_EQ(old, (std::vector<uint8_t>{'o', 'l', 'd'}));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
    EXPECT_FALSE(Ini_CompileFile(dir + "/missing.ini", dir + "/x.bni", &err));
    EXPECT_NE(err.find("missing.ini"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
