#include "IniCompiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "ToolUtil.h"
#include "qv/ini/QVIni.h"
#include "support/TempFolders.h"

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

// Lines whose text is easy to misread: names that look like braces or hold a
// quote, a quote inside a bare value, comments after each kind of line.
TEST(IniCompiler, OddNamesAndCommentsRoundTrip) {
    const std::string text = "[S] // section comment\n"
                             "{ =\n"
                             "} =\n"
                             "a\"b = 1 // comment\n"
                             "c = x\"y // comment\n"
                             "d // comment\n"
                             "e = 2 \"cr\r\"\n";
    std::vector<uint8_t> image = Compile(text);
    std::string dumped, err;
    ASSERT_TRUE(Ini_Dump(image, "in.bni", &dumped, &err)) << err;
    EXPECT_EQ(Compile(dumped), image) << dumped;

    QVIni ini;
    memset(&ini, 0, sizeof ini);
    void* mem = malloc(image.size());
    memcpy(mem, image.data(), image.size());
    ASSERT_EQ(ini.InitFromImage("odd", mem, (int)image.size(), 0, nullptr), 1);
    struct {
        const char* field;
        int count;
        const char* first;
    } lines[] = {{"{", 0, nullptr}, {"}", 0, nullptr}, {"a\"b", 1, "1"}, {"c", 1, "x\"y"}, {"d", 0, nullptr},
                 {"e", 2, "2"}};
    for (auto& l : lines) {
        SCOPED_TRACE(l.field);
        QVIniLine* line = ini.GotoLine("S", l.field);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->dataCount, l.count);
        if (l.first) {
            EXPECT_STREQ(line->GetString(0), l.first);
        }
    }
    EXPECT_EQ(ini.GetSubLine(ini.GotoLine("S", "{")), nullptr);
    ini.Deinit();
}

// Nesting deeper than the host stack would take if walked recursively.
TEST(IniCompiler, DeepNestingRoundTrips) {
    const int depth = 30000;
    std::string text;
    for (int i = 0; i < depth; i++) text += "a\n{\n";
    text += "leaf = 1\n";
    for (int i = 0; i < depth; i++) text += "}\n";
    std::vector<uint8_t> image = Compile(text);
    std::string dumped, err;
    ASSERT_TRUE(Ini_Dump(image, "deep.bni", &dumped, &err)) << err;
    EXPECT_EQ(Compile(dumped), image);
    EXPECT_NE(dumped.find("leaf = 1"), std::string::npos);
}

// Decodes a compiled image by hand: header, records, value index, string
// offsets in 4-byte units, masks and sub-lines.
TEST(IniCompiler, LayoutOfRecordsValuesAndStrings) {
    std::vector<uint8_t> image = Compile("top = 1\n[Sec]\n<WI:Lvl> f = a \"b c\"\ng\n= 7\n");
    const uint8_t* b = image.data();
    ASSERT_GE(image.size(), 68u);
    const uint32_t n = ReadBE32(b + 36);
    ASSERT_EQ(n, 5u);  // top [Sec] f g <no name>; no nested block, so no terminator
    const uint32_t strAt = 68 + ReadBE32(b + 44), valAt = 68 + ReadBE32(b + 48);
    ASSERT_EQ(strAt % 4, 0u);
    EXPECT_GE(valAt, 68u + 16 * n);
    auto rec = [&](int i, int field) { return ReadBE16(b + 68 + 16 * i + 2 * field); };
    auto str = [&](uint16_t off) {
        EXPECT_NE(off, 0xFFFF);
        EXPECT_LT(strAt + 4u * off, image.size());
        return std::string((const char*)b + strAt + 4 * off);
    };
    auto value = [&](int line, int k) { return str(ReadBE16(b + valAt + 2 * (rec(line, 3) + k))); };
    // top = 1: before any section.
    EXPECT_EQ((int16_t)rec(0, 0), 1);
    EXPECT_EQ(rec(0, 1), 0xFFFF);
    EXPECT_EQ(str(rec(0, 2)), "top");
    EXPECT_EQ(value(0, 0), "1");
    EXPECT_EQ(rec(0, 4), 0xFFFF);
    EXPECT_EQ(rec(0, 5), 0xFFFF);
    // [Sec]: a section line pointing at its first field.
    EXPECT_EQ((int16_t)rec(1, 0), 0);
    EXPECT_EQ(str(rec(1, 1)), "Sec");
    EXPECT_EQ(rec(1, 2), 0xFFFF);
    EXPECT_EQ(rec(1, 4), 2);
    // <WI:Lvl> f = a "b c"
    EXPECT_EQ((int16_t)rec(2, 0), 2);
    EXPECT_EQ(rec(2, 1), 0xFFFF);
    EXPECT_EQ(str(rec(2, 2)), "f");
    EXPECT_EQ(value(2, 0), "a");
    EXPECT_EQ(value(2, 1), "b c");
    EXPECT_EQ(str(rec(2, 5)), "WI:Lvl");
    // g: a field without values; "= 7": values without a field.
    EXPECT_EQ((int16_t)rec(3, 0), 0);
    EXPECT_EQ(str(rec(3, 2)), "g");
    EXPECT_EQ((int16_t)rec(4, 0), 1);
    EXPECT_EQ(rec(4, 2), 0xFFFF);
    EXPECT_EQ(value(4, 0), "7");
    // One section: in its hash bucket and alone in the sorted index.
    const uint32_t hashAt = 68 + ReadBE32(b + 52), hashSize = ReadBE32(b + 56);
    ASSERT_GT(hashSize, 0u);
    EXPECT_EQ(ReadBE16(b + hashAt + 2 * (QVIni_SectionHash("Sec") % hashSize)), 1);
    ASSERT_EQ(ReadBE32(b + 64), 1u);
    EXPECT_EQ(ReadBE16(b + 68 + ReadBE32(b + 60)), 1);
}

TEST(IniCompiler, LayoutOfSectionsAndNestedBlocks) {
    std::vector<uint8_t> image = Compile("[B]\nx = 1\ny\n{\nz = 2\n}\n[a]\n[C]\nw\n");
    const uint8_t* b = image.data();
    const uint32_t lines = ReadBE32(b + 36);
    // [B] x y [a] [C] w <end> z <end>
    ASSERT_EQ(lines, 9u);
    auto rec = [&](int i, int field) { return ReadBE16(b + 68 + 16 * i + 2 * field); };
    EXPECT_EQ(rec(0, 4), 1);       // [B] -> its first field
    EXPECT_EQ(rec(3, 4), 0xFFFF);  // [a] has no fields
    EXPECT_EQ(rec(2, 4), 7);       // y -> its nested block after the top level
    EXPECT_EQ((int16_t)rec(6, 0), -1);
    EXPECT_EQ((int16_t)rec(8, 0), -1);
    // Sorted section index: a, B, C.
    const uint32_t sortedAt = 68 + ReadBE32(b + 60);
    ASSERT_EQ(ReadBE32(b + 64), 3u);
    EXPECT_EQ(ReadBE16(b + sortedAt), 3);
    EXPECT_EQ(ReadBE16(b + sortedAt + 2), 0);
    EXPECT_EQ(ReadBE16(b + sortedAt + 4), 4);
    // Every section sits in its hash bucket.
    const uint32_t hashAt = 68 + ReadBE32(b + 52), hashSize = ReadBE32(b + 56);
    ASSERT_GT(hashSize, 0u);
    const char* names[] = {"B", "a", "C"};
    const int idx[] = {0, 3, 4};
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(ReadBE16(b + hashAt + 2 * (QVIni_SectionHash(names[i]) % hashSize)), idx[i]);
}

TEST(IniCompiler, ErrorsNameTheFileAndLine) {
    using namespace std::string_literals;
    struct {
        std::string text;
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
        {"<WI> // nothing\n", "in.ini:1:"},
        {"a = 1\nb = x\0y\n"s, "in.ini:2:"},
        // A carriage return inside a name would not survive a dump (carriage
        // returns around a name are trimmed like blanks).
        {"a\rb = 1\n", "in.ini:1:"},
        {"[S\rT]\n", "in.ini:1:"},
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
    TempFolder temp("ini");
    const std::string dir = temp.Path();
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
}

// The player characters take the unique ids 1 and 2 when they join; a level file that places a prop
// under either is refused (an ini of another kind may use the numbers freely).
TEST(IniCompiler, LevelFileMayNotPlaceUnderThePlayersIds) {
    struct Case {
        const char* pName;
        const char* error;  // null: compiles
    } cases[] = {
        {"pName = 1 Floor1", "t.lv3:3: unique id 1 belongs to player 1 (\"Player1\")"},
        {"  pName=2", "t.lv3:3: unique id 2 belongs to player 2 (\"Player2\")"},
        {"pName = 9 Floor1", nullptr},
        {"pName = 12 Floor1", nullptr},
        {"pName = TestHero01", nullptr},
        {"pName = sector S0", nullptr},
        {"pNameX = 1", nullptr},
        {"pName = \"02\" Floor1", "t.lv3:3: unique id 2 belongs to player 2"},
        {"// pName = 1", nullptr},
        {"box = 1\n{\n    pName = 1\n}", "t.lv3:5: unique id 1 belongs to player 1"},
    };
    TempFolder temp("lv3");
    const std::string dir = temp.Path();
    for (const Case& c : cases) {
        const std::string text = std::string("// a chunk\n[Floor]\n") + c.pName + "\npos = 0 0 0\n";
        std::string err;
        ASSERT_TRUE(Tool_WriteFileAtomic(dir + "/t.lv3", std::vector<uint8_t>(text.begin(), text.end()), &err));
        std::filesystem::remove(dir + "/t.bni");
        const bool ok = Ini_CompileFile(dir + "/t.lv3", dir + "/t.bni", &err);
        EXPECT_EQ(ok, c.error == nullptr) << c.pName << ": " << err;
        EXPECT_EQ(std::filesystem::exists(dir + "/t.bni"), ok) << c.pName;
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
        }
        ASSERT_TRUE(Tool_WriteFileAtomic(dir + "/t.ini", std::vector<uint8_t>(text.begin(), text.end()), &err));
        EXPECT_TRUE(Ini_CompileFile(dir + "/t.ini", dir + "/t2.bni", &err)) << c.pName << ": " << err;
    }
}

}  // namespace
