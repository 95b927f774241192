/*
 * Tests the libraries behind qvtool's data commands: archives, translation tables and packages,
 * and then the built program itself. Most tests write small source files into a temporary folder,
 * build from them, and read the result back through the matching reader or dump. Bad input is
 * expected to give false and a message that names the file, line or entry at fault; where an
 * archive was being built, no file may be left under its name. The package tests rest on the
 * archive format, since a package's data file is read with the same table reader.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "LocCompiler.h"
#include "PkgBuilder.h"
#include "RkvWriter.h"
#include "ToolUtil.h"
#include "qv/text/LocFormat.h"
#include "support/TempFolders.h"

namespace {

// Gives each test a temporary folder of its own. The folder must be declared before dir, because
// members are initialised in that order and dir takes its path from it.
class DataToolsTest : public ::testing::Test {
protected:
    TempFolder temp{"tools"};
    const std::string dir = temp.Path();
    // Creates missing parent folders first, so names such as "src/sub/a.txt" work at once, and
    // replaces a file that is already there. A failed ASSERT leaves only this helper; the calling
    // test runs on.
    void Write(const std::string& name, const std::string& text) {
        std::string err;
        ASSERT_TRUE(Tool_MakeParentDirs(dir + "/" + name, &err));
        ASSERT_TRUE(Tool_WriteFileAtomic(dir + "/" + name, text.data(), text.size(), &err)) << err;
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed read
    // is reported, and the caller still gets a string to compare.
    std::string Read(const std::string& path) {
        std::string text, err;
        EXPECT_TRUE(Tool_ReadTextFile(path, &text, &err)) << err;
        return text;
    }
    int Files() {
        int n = 0;
        for (auto& e : std::filesystem::recursive_directory_iterator(dir)) n += e.is_regular_file();
        return n;
    }
};

TEST_F(DataToolsTest, ArchivesPackListAndExtract) {
    Write("src/b.txt", "bee");
    Write("src/sub/a.txt", "A");
    Write("src/Z.bin", std::string(40, 'z'));
    std::string err;
    // The order given is the reverse of the sorted order, so the offsets below can tell the two
    // apart. Z.bin has 40 bytes, not a multiple of 32, so the file after it lands on an aligned
    // offset only through padding.
    ASSERT_TRUE(Rkv_PackFiles(dir + "/out.rkv", dir + "/src", {"Z.bin", "sub/a.txt", "b.txt"}, &err)) << err;
    std::vector<uint8_t> image;
    std::vector<RkvEntryInfo> entries;
    ASSERT_TRUE(Tool_ReadFile(dir + "/out.rkv", &image, &err));
    ASSERT_TRUE(Rkv_ReadTable(image, "out.rkv", &entries, &err)) << err;
    ASSERT_EQ(entries.size(), 3u);
    // Stored sorted by name ignoring case; data in the order given, 32-byte aligned.
    EXPECT_EQ(entries[0].name, "b.txt");
    EXPECT_EQ(entries[1].name, "sub/a.txt");
    EXPECT_EQ(entries[2].name, "Z.bin");
    EXPECT_LT(entries[2].offset, entries[1].offset);
    EXPECT_LT(entries[1].offset, entries[0].offset);
    for (const RkvEntryInfo& e : entries) EXPECT_EQ(e.offset % 32, 0u);
    // The expected stamp is worked out from the file's bytes alone, so it does not depend on when
    // the test wrote the file.
    EXPECT_EQ(entries[0].stamp, Rkv_DefaultStamp({'b', 'e', 'e'}));

    ASSERT_TRUE(Rkv_Extract(dir + "/out.rkv", dir + "/x", &err)) << err;
    EXPECT_EQ(Read(dir + "/x/sub/a.txt"), "A");
    EXPECT_EQ(Read(dir + "/x/Z.bin"), std::string(40, 'z'));

    // The first name exists and only the second is missing: a pack that fails partway must not
    // leave an archive behind.
    EXPECT_FALSE(Rkv_PackFiles(dir + "/bad.rkv", dir + "/src", {"b.txt", "missing.txt"}, &err));
    EXPECT_NE(err.find("missing.txt"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/bad.rkv"));
    // Names equal but for case: the message names the archive and both names.
    Write("src/B.TXT", "BEE");
    EXPECT_FALSE(Rkv_PackFiles(dir + "/dup.rkv", dir + "/src", {"b.txt", "B.TXT"}, &err));
    EXPECT_NE(err.find("dup.rkv"), std::string::npos) << err;
    EXPECT_NE(err.find("'b.txt'"), std::string::npos) << err;
    EXPECT_NE(err.find("'B.TXT'"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/dup.rkv"));
}

TEST_F(DataToolsTest, ExtractRefusesNamesLeavingTheFolder) {
    std::vector<uint8_t> image;
    std::string err;
    RkvInputFile evil;
    evil.name = "../evil.txt";
    evil.data = {'x'};
    // Building accepts the name with "..", so the refusal has to come from the extraction.
    ASSERT_TRUE(Rkv_Build({evil}, &image, &err));
    ASSERT_TRUE(Tool_WriteFileAtomic(dir + "/evil.rkv", image, &err));
    // The folder must exist for "out/../evil.txt" to resolve. Without it the file could be absent
    // simply because the path was invalid, and the last check would prove nothing.
    std::filesystem::create_directories(dir + "/out");
    EXPECT_FALSE(Rkv_Extract(dir + "/evil.rkv", dir + "/out", &err));
    EXPECT_NE(err.find("evil.txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir + "/evil.txt"));
}

TEST_F(DataToolsTest, TranslationTextCompiles) {
    std::vector<uint8_t> b;
    std::string err;
    // One text with a comment line, a CRLF ending, a blank line, a plain value and a quoted one.
    // The quotes keep the outer spaces, and the escapes become a quote mark and a line break.
    ASSERT_TRUE(Loc_Compile("// menu\nTEXT_YES = Yes please\r\n\nTEXT_Q = \"  a \\\"b\\\" \\n c  \"\n", "en.txt", &b, &err))
        << err;
    // The table starts with a big-endian count, followed by 12 bytes for each entry, with the
    // key's offset at +0 and the value's at +8. The first entry is at 4, so its value offset is at
    // 12; the second is at 16, so its value offset is at 24.
    ASSERT_EQ(ReadBE32(&b[0]), 2u);
    // Offsets count from the start of the image, and each string ends at its zero byte.
    auto str = [&](uint32_t off) { return std::string((const char*)&b[off]); };
    EXPECT_EQ(str(ReadBE32(&b[4])), "TEXT_YES");
    EXPECT_EQ(str(ReadBE32(&b[12])), "Yes please");
    EXPECT_EQ(str(ReadBE32(&b[24])), "  a \"b\" \n c  ");

    using namespace std::string_literals;
    // Each error must begin with the file and the right line. "A" and "a" count as the same key,
    // so the second is refused. The s suffix keeps the full length of a text with a zero byte in
    // it; a plain literal would be cut off there.
    struct {
        std::string text;
        const char* error;
    } bad[] = {{"A = 1\nno equals\n", "en.txt:2:"},
               {" = v\n", "en.txt:1:"},
               {"A = 1\na = 2\n", "en.txt:2:"},
               {"A = \"open\n", "en.txt:1:"},
               // "A\0B" would be stored as the key "A" beside the real one.
               {"A = 1\nA\0B = 2\n"s, "en.txt:2:"},
               {"A = x\0y\n"s, "en.txt:1:"}};
    for (auto c : bad) {
        EXPECT_FALSE(Loc_Compile(c.text, "en.txt", &b, &err)) << c.text;
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
}

// The dump is the text form: it compiles back to the same table.
TEST_F(DataToolsTest, TranslationDumpCompilesBack) {
    std::vector<uint8_t> image, again;
    std::string err, text;
    ASSERT_TRUE(Loc_Compile("A = plain\nB = \"  \\\"q\\\" \\\\ \\n\\t  \"\nC =\n", "en.txt", &image, &err)) << err;
    ASSERT_TRUE(Loc_Dump(image, "en.loc", &text, &err)) << err;
    EXPECT_NE(text.find("A = \"plain\"\n"), std::string::npos) << text;
    ASSERT_TRUE(Loc_Compile(text, "dump", &again, &err)) << err << "\n" << text;
    // The images are compared and not the texts, because the dump does not repeat the source word
    // for word: the bare value of A comes back in quotes.
    EXPECT_EQ(again, image);

    // Leaves the count of three entries in place but only two bytes after the header, so the table
    // runs past the end and must be refused.
    image.resize(LOC_HEADER_SIZE + 2);
    EXPECT_FALSE(Loc_Dump(image, "en.loc", &text, &err));
    EXPECT_EQ(err.rfind("en.loc: ", 0), 0u) << err;
}

TEST_F(DataToolsTest, PackagesFromAList) {
    Write("files/a.bni", "AAAA");
    Write("files/b.tex", "BB");
    Write("System_EN.list", "// not a comment: names only\n");
    std::string err;
    // The folders are searched in turn; the first does not exist, which must not stop the search
    // from reaching the second.
    EXPECT_FALSE(Pkg_BuildFiles(dir + "/System_EN.list", dir + "/out/System_EN", {dir + "/none", dir + "/files"}, &err));
    EXPECT_NE(err.find("System_EN.list:1:"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/out/System_EN.bpk"));

    // Spaces around a name, CRLF endings and blank lines are dropped, while the "+#" mark stays in
    // the written .pkg. The mark is not part of the file name: the archive entry is plain "b.tex".
    Write("System_EN.list", "  +#b.tex \r\na.bni\n\n");
    ASSERT_TRUE(Pkg_BuildFiles(dir + "/System_EN.list", dir + "/out/System_EN", {dir + "/none", dir + "/files"}, &err)) << err;
    EXPECT_EQ(Read(dir + "/out/System_EN.pkg"), "+#b.tex\r\na.bni\r\n");
    std::vector<uint8_t> bpk;
    std::vector<RkvEntryInfo> entries;
    ASSERT_TRUE(Tool_ReadFile(dir + "/out/System_EN.bpk", &bpk, &err));
    ASSERT_TRUE(Rkv_ReadTable(bpk, "bpk", &entries, &err));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.bni");
    EXPECT_GT(entries[0].offset, entries[1].offset);  // list order on the disc
    std::string dump;
    // The dump needs both halves: the list for order and marks, the archive for sizes and offsets.
    // The two files have 2 and 4 bytes, hence the total of 6.
    ASSERT_TRUE(Pkg_Dump(Read(dir + "/out/System_EN.pkg"), bpk, "System_EN", &dump, &err)) << err;
    EXPECT_NE(dump.find("b.tex"), std::string::npos) << dump;
    EXPECT_NE(dump.find("2 bytes at offset"), std::string::npos) << dump;
    EXPECT_NE(dump.find(" temporary MEM2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("2 files, 6 bytes\n"), std::string::npos) << dump;
    // A name in the list that the archive does not have is an error, not a skipped line.
    EXPECT_FALSE(Pkg_Dump("missing.bni\r\n", bpk, "System_EN", &dump, &err));
    EXPECT_NE(err.find("missing.bni"), std::string::npos) << err;

    Write("dup.list", "a.bni\nA.BNI\n");
    EXPECT_FALSE(Pkg_BuildFiles(dir + "/dup.list", dir + "/out/dup", {dir + "/files"}, &err));
    EXPECT_NE(err.find("dup.list:2:"), std::string::npos) << err;
}

TEST_F(DataToolsTest, QvtoolCommands) {
    const std::string tool = std::string(QV_BINARY_DIR) + "/qvtool";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "qvtool not built";
    Write("in.ini", "[S]\nk = v\n");
    // Gives the raw result of system(), which is only good for comparing with 0. Both streams go
    // to the same out.txt, which the next run overwrites, so it must be read before that.
    auto run = [&](const std::string& args) { return system((tool + " " + args + " >" + dir + "/out.txt 2>&1").c_str()); };
    EXPECT_EQ(run("ini compile " + dir + "/in.ini " + dir + "/in.bni"), 0);
    EXPECT_EQ(run("ini dump " + dir + "/in.bni"), 0);
    EXPECT_EQ(Read(dir + "/out.txt"), "[S]\nk = v\n");
    // The names are looked up under the -C folder and stored without it, which is why the listing
    // shows plain "in.bni". The last argument is the archive to write.
    EXPECT_EQ(run("rkv pack -C " + dir + " in.bni in.ini " + dir + "/d.rkv"), 0);
    EXPECT_EQ(run("rkv list " + dir + "/d.rkv"), 0);
    std::string listing = Read(dir + "/out.txt");
    EXPECT_EQ(listing.rfind("name ", 0), 0u) << listing;
    EXPECT_NE(listing.find("\nin.bni "), std::string::npos) << listing;
    // The line break in front ties the match to the start of a row; the + 1 below steps over it.
    // The second column is then read as the size: "[S]\nk = v\n" is 10 bytes.
    const size_t ini = listing.find("\nin.ini ");
    ASSERT_NE(ini, std::string::npos) << listing;
    std::string name;
    long bytes = 0;
    std::istringstream(listing.substr(ini + 1)) >> name >> bytes;
    EXPECT_EQ(bytes, 10) << listing;
    Write("bad.ini", "[S\n");
    EXPECT_NE(run("ini compile " + dir + "/bad.ini " + dir + "/bad.bni"), 0);
    EXPECT_NE(Read(dir + "/out.txt").find("bad.ini:1:"), std::string::npos);
    EXPECT_NE(run("nosuchcommand"), 0);
}

}  // namespace
