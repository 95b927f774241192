/*
 * Tests the reader of compiled ini files. Most tests write text, have it compiled into an archive
 * on a temporary disc, load it with Init and then either walk the lines in order or look them up
 * by section and field. The tests for damaged files take the compiled bytes, change one big-endian
 * field or cut the end off, and expect the load to be refused with nothing kept. One QVIni object
 * serves a whole test, so Deinit comes before a second successful load.
 */
#include "qv/ini/QVIni.h"

#include <cstdlib>
#include <cstring>

#include "qv/DiscFixture.h"
#include "qv/math/Matrix.h"

namespace {

class QVIniTest : public DiscFixture {
protected:
    QVIni ini;
    void SetUp() override {
        DiscFixture::SetUp();
        // Zeroed because TearDown calls Deinit even when a test has loaded nothing into the
        // object.
        memset(&ini, 0, sizeof ini);
    }
    void TearDown() override {
        // The object is released before the disc fixture beneath it is taken down.
        ini.Deinit();
        DiscFixture::TearDown();
    }
    // Puts the files into "Data_WI.rkv" and registers it.
    void Disc(const std::vector<RkvInputFile>& files) {
        WriteArchive("Data_WI.rkv", files);
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    }
    // Compiles the text as "test" and loads it. Tests that reload it with another mask call
    // Init("test") again, since the archive stays registered.
    void Load(const std::string& text, int flags = 0, const char* mask = nullptr) {
        Disc({Ini("test", text)});
        ASSERT_EQ(ini.Init("test", flags, mask), 1);
    }
    // Lists what a caller sees going from line to line: section names, field names, and "?" for a
    // line with neither. Blocks are not entered, so a field with a block counts as one line, and
    // lines hidden by a mask are missing.
    std::vector<std::string> Walk() {
        std::vector<std::string> seen;
        for (QVIniLine* l = ini.GetFirstLine(); l; l = ini.GetNextLine(l))
            seen.push_back(l->GetSectionName() ? l->GetSectionName() : l->GetFieldName() ? l->GetFieldName() : "?");
        return seen;
    }
};

TEST_F(QVIniTest, WalksSectionsFieldsAndNestedBlocks) {
    Load(R"(
// settings
[Alpha]
a = 1 2 3
b
{
    inner = x
    deeper = y
    {
        leaf = "a b"
    }
}
[Beta]
= 7, 8
)");
    // "inner", "deeper" and "leaf" are missing because they sit in blocks; the walk goes from b
    // straight on to the next section.
    EXPECT_EQ(Walk(), (std::vector<std::string>{"Alpha", "a", "b", "Beta", "?"}));
    QVIniLine* alpha = ini.GotoLine("alpha", nullptr);
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->IsSection("ALPHA"));
    // A section's sub line is its first field, reached by the same call that enters a block.
    QVIniLine* a = ini.GetSubLine(alpha);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsField("A"));
    EXPECT_EQ(a->dataCount, 3);
    EXPECT_EQ(a->GetInt(2), 3);
    // Three values have the indexes 0 to 2; the next one gives null instead of reading on into the
    // values of another line.
    EXPECT_EQ(a->GetString(3), nullptr);
    EXPECT_EQ(a->GetIni(), &ini);

    QVIniLine* b = ini.GotoLine("Alpha", "b");
    ASSERT_NE(b, nullptr);
    // Counts inner and deeper but not leaf, which belongs to the block of deeper.
    EXPECT_EQ(b->GetNmbrOfSubLines(), 2);
    QVIniLine* inner = ini.GetSubLine(b);
    EXPECT_TRUE(inner->IsField("inner"));
    QVIniLine* deeper = ini.GetNextLine(inner);
    EXPECT_TRUE(deeper->IsField("deeper"));
    // The end of a block gives null; the walk does not climb back out to the next section.
    EXPECT_EQ(ini.GetNextLine(deeper), nullptr);
    // Quotes keep "a b" together as one value, where a space would otherwise separate two.
    EXPECT_STREQ(ini.GetSubLine(deeper)->GetString(0), "a b");

    QVIniLine* values = ini.GotoLine("Beta", nullptr);
    QVIniLine* anon = ini.GetSubLine(values);
    // A line that begins with "=" has values but no name, so it can be reached by walking and not
    // by a field lookup.
    EXPECT_EQ(anon->GetFieldName(), nullptr);
    EXPECT_EQ(anon->GetInt(1), 8);
    // Fields are looked up within their section only.
    EXPECT_EQ(ini.GotoLine("Beta", "a"), nullptr);
    EXPECT_EQ(ini.GotoLine("Gamma", nullptr), nullptr);
    // With neither name given the lookup yields the first line of the file, here the first
    // section.
    EXPECT_EQ(ini.GotoLine(nullptr, nullptr), ini.GotoLine("Alpha", nullptr));
}

// Without a section the field search starts at the top of the file (past a
// first section line) and stops at the next section line.
TEST_F(QVIniTest, FieldLookupWithoutSection) {
    Disc({Ini("lead", "top = 1\n[A]\na = 2\n"), Ini("sections", "[A]\na = 2\n[B]\nb = 3\n")});
    ASSERT_EQ(ini.Init("lead", 0, nullptr), 1);
    ASSERT_NE(ini.GotoLine(nullptr, "TOP"), nullptr);
    EXPECT_EQ(ini.GotoLine(nullptr, "TOP")->GetInt(0), 1);
    // The search begins at top and stops at [A], so the field behind that line is not found.
    EXPECT_EQ(ini.GotoLine(nullptr, "a"), nullptr);
    ini.Deinit();
    ASSERT_EQ(ini.Init("sections", 0, nullptr), 1);
    // Here the file opens with [A]. That first section line is stepped over, a is found, and [B]
    // then ends the search before b.
    ASSERT_NE(ini.GotoLine(nullptr, "a"), nullptr);
    EXPECT_EQ(ini.GotoLine(nullptr, "a")->GetInt(0), 2);
    EXPECT_EQ(ini.GotoLine(nullptr, "b"), nullptr);
    ASSERT_NE(ini.GotoLine("b", "b"), nullptr);
    EXPECT_EQ(ini.GotoLine("b", "b")->GetInt(0), 3);
}

TEST_F(QVIniTest, MaskRules) {
    Load(R"(
[S]
plain = 1
<WI> wi = 1
<PC> pc = 1
<P3:X3> p3x3 = 1
<wi:pc> wiAndPc = 1
<Level> level = 1
<WI:Level> wiLevel = 1
<PC:Level> pcLevel = 1
<zz> zz = 1
)",
         0, "LevelOne");
    // The platform tag WI passes in either case, and one fitting platform out of several is
    // enough, as in wi:pc. Level passes because the mask is "LevelOne". Where a tag names a
    // platform and a level, both must fit, so PC:Level is hidden. The tag zz hides nothing.
    EXPECT_EQ(Walk(), (std::vector<std::string>{"S", "plain", "wi", "wiAndPc", "level", "wiLevel", "zz"}));
    // Masked lines are still found by name.
    EXPECT_NE(ini.GotoLine("S", "pc"), nullptr);
    ini.Deinit();

    // With another mask the lines tagged Level go, including wiLevel, although its platform still
    // fits.
    ASSERT_EQ(ini.Init("test", 0, "Other"), 1);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"S", "plain", "wi", "wiAndPc", "zz"}));
    ini.Deinit();
    // Without a mask the level lines are hidden just as with one that does not fit.
    ASSERT_EQ(ini.Init("test", 0, nullptr), 1);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"S", "plain", "wi", "wiAndPc", "zz"}));
    ini.Deinit();
    ASSERT_EQ(ini.Init("test", QVINI_FLAG_NOMASK, nullptr), 1);
    // The flag switches the tags off: one section line and nine fields.
    EXPECT_EQ(Walk().size(), 10u);
}

TEST_F(QVIniTest, SubLineCountSkipsMaskedLines) {
    Load("a\n{\n<PC> x = 1\ny = 2\n<WI> z = 3\n}\n");
    QVIniLine* a = ini.GetFirstLine();
    // Three lines are stored, but the one for PC is hidden, so the count is 2 and the first sub
    // line is y.
    EXPECT_EQ(a->GetNmbrOfSubLines(), 2);
    EXPECT_TRUE(ini.GetSubLine(a)->IsField("y"));
}

TEST_F(QVIniTest, SectionsSharingABucketAreBothFound) {
    // Find two names whose hashes share a bucket of the table the compiler makes.
    std::string text;
    std::vector<std::string> names;
    // Forty similar names make shared buckets very likely; the check on collisions below makes
    // sure of it.
    for (int i = 0; i < 40; i++) {
        names.push_back("Sec" + std::to_string(i));
        text += "[" + names.back() + "]\nv = " + std::to_string(i) + "\n";
    }
    Load(text);
    ASSERT_GT(ini.sectionHashTableSize, 0u);
    int collisions = 0;
    std::vector<int> bucketUse(ini.sectionHashTableSize, 0);
    for (const std::string& n : names) bucketUse[QVIni_SectionHash(n.c_str()) % ini.sectionHashTableSize]++;
    // A bucket with u names adds u - 1 collisions: three names in one bucket count as 2, a single
    // name as 0.
    for (int u : bucketUse) collisions += u > 1 ? u - 1 : 0;
    ASSERT_GT(collisions, 0) << "fixture should contain colliding names";
    for (size_t i = 0; i < names.size(); i++) {
        // Searching in lower case shows that a name finds its bucket whatever its case.
        std::string lower = names[i];
        for (char& c : lower) c = (char)tolower(c);
        QVIniLine* l = ini.GotoLine(lower.c_str(), "v");
        ASSERT_NE(l, nullptr) << names[i];
        // The field v is in all forty sections, so its value tells whether the right one was found
        // and not just a neighbour in the same bucket.
        EXPECT_EQ(l->GetInt(0), (int)i);
    }
    // Names that are not there end their search empty-handed.
    for (const char* missing : {"Sec40", "Sec", "Sec01", "ec1"}) EXPECT_EQ(ini.GotoLine(missing, nullptr), nullptr) << missing;
}

TEST_F(QVIniTest, ValueReaders) {
    Load(R"(
[V]
f = #255 #0 2.5 abc
b = ON Off 1 0 2 yes true false
)");
    QVIniLine* f = ini.GotoLine("V", "f");
    // GetFloat reads the # form on a scale where #255 is 1.0 and #0 is 0.0.
    EXPECT_FLOAT_EQ(f->GetFloat(0), 1.0f);
    EXPECT_FLOAT_EQ(f->GetFloat(1), 0.0f);
    EXPECT_FLOAT_EQ(f->GetFloat(2), 2.5f);
    // An index past the line's four values gives 0 without any sign of failure; callers who must
    // tell the two apart use the As readers.
    EXPECT_FLOAT_EQ(f->GetFloat(9), 0.0f);
    float out = 5.0f;
    // AsFloat does not know the # form: the value read as 1.0 above comes back as 0.0, and the
    // call still reports success.
    EXPECT_TRUE(f->AsFloat(0, &out));
    EXPECT_FLOAT_EQ(out, 0.0f);
    out = 5.0f;
    // With no value at index 4 the call fails and leaves the caller's default of 5.0 in place.
    EXPECT_FALSE(f->AsFloat(4, &out));
    EXPECT_FLOAT_EQ(out, 5.0f);
    int iv = 9;
    // Success means that the value is there, not that it is a number: "abc" gives true and 0.
    EXPECT_TRUE(f->AsInt(3, &iv));
    EXPECT_EQ(iv, 0);

    QVIniLine* b = ini.GotoLine("V", "b");
    // ON, 1, 2 and true count as true. "yes" does not, although it reads like one.
    const bool expected[] = {true, false, true, false, true, false, true, false};
    for (int i = 0; i < 8; i++) EXPECT_EQ(b->GetBool(i), expected[i]) << i;
    int flag = -1;
    // Unlike GetBool, AsFlag keeps the number itself, so "2" gives 2, while the word true gives 1.
    EXPECT_TRUE(b->AsFlag(4, &flag));
    EXPECT_EQ(flag, 2);
    EXPECT_TRUE(b->AsFlag(6, &flag));
    EXPECT_EQ(flag, 1);

    bool bv = false;
    // The Load readers compare the field name first, ignoring case, and read the value just when
    // it fits. Calling several of them on one line therefore picks out the right one.
    EXPECT_TRUE(b->LoadBool("B", &bv, 0));
    EXPECT_TRUE(bv);
    EXPECT_FALSE(b->LoadBool("other", &bv, 1));
    EXPECT_TRUE(bv);
    const char* s = nullptr;
    EXPECT_TRUE(b->LoadString("b", &s, 5));
    EXPECT_STREQ(s, "yes");
}

TEST_F(QVIniTest, VectorAndMatrixReaders) {
    Load(R"(
[V]
three = 1 2 3
two = 1 2
four = 1 2 3 4
m = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
)");
    QVIniLine* three = ini.GotoLine("V", "three");
    QVVector4 v4 = three->GetVector4(0);
    EXPECT_FLOAT_EQ(v4.x, 1.0f);
    EXPECT_FLOAT_EQ(v4.z, 3.0f);
    // A fourth component that the line does not give is filled with 1.
    EXPECT_FLOAT_EQ(v4.w, 1.0f);
    QVVector3 v3 = three->GetVector3(0);
    EXPECT_FLOAT_EQ(v3.y, 2.0f);
    EXPECT_FLOAT_EQ(v3.w, 1.0f);
    QVIniLine* two = ini.GotoLine("V", "two");
    QVVector4 z = two->GetVector4(0);
    // Two values are too few for a vector: the result is zero throughout, w included, and not a
    // partly filled one.
    EXPECT_EQ(z.x + z.y + z.z + z.w, 0.0f);
    // Filled with 9 to show that a failed read leaves the caller's vector alone.
    QVVector3 keep(9, 9, 9, 9);
    EXPECT_FALSE(two->AsVector3(0, &keep));
    EXPECT_FLOAT_EQ(keep.x, 9.0f);
    EXPECT_FLOAT_EQ(ini.GotoLine("V", "four")->GetVector4(0).w, 4.0f);
    Matrix m;
    EXPECT_TRUE(ini.GotoLine("V", "m")->LoadMatrix("m", &m, 0));
    // Values fill the matrix row by row: row 1, column 2 is index 1 * 4 + 2 = 6, the seventh
    // value.
    EXPECT_FLOAT_EQ(m.m[1][2], 7.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 16.0f);
    // Starting at index 1 leaves 15 values, one short of a matrix.
    EXPECT_FALSE(ini.GotoLine("V", "m")->LoadMatrix("m", &m, 1));
}

TEST_F(QVIniTest, EmptyAndMissingFiles) {
    Disc({Ini("empty", "// nothing\n")});
    EXPECT_EQ(ini.Init("missing", 0, nullptr), 0);
    EXPECT_EQ(ini.GetFirstLine(), nullptr);
    EXPECT_EQ(ini.GotoLine("a", "b"), nullptr);
    EXPECT_EQ(ini.Init(nullptr, 0, nullptr), 0);
    // A null name is replaced by readable text, so that name can still be printed.
    EXPECT_STREQ(ini.name, "(NULL)");
    // A file with just a comment is a valid one: the load succeeds with no lines, and lookups give
    // null as they do after a failed load.
    ASSERT_EQ(ini.Init("empty", 0, nullptr), 1);
    EXPECT_EQ(ini.nmbrOfLines, 0);
    EXPECT_EQ(ini.GetFirstLine(), nullptr);
    EXPECT_EQ(ini.GotoLine(nullptr, nullptr), nullptr);
    EXPECT_TRUE(QVIni::Exists("empty"));
    EXPECT_TRUE(QVIni::Exists("empty.bni"));
    EXPECT_FALSE(QVIni::Exists("missing"));
}

// Damaged images: each is refused, with nothing loaded.
std::vector<uint8_t> Compiled(const std::string& text) {
    std::vector<uint8_t> image;
    std::string err;
    EXPECT_TRUE(Ini_Compile(text, "t", &image, &err)) << err;
    return image;
}
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) { Tool_PutBe32(b, at, v); }
void PutBe16(std::vector<uint8_t>& b, size_t at, uint16_t v) { Tool_PutBe16(b, at, v); }
// Byte offset of record i in an image: the records follow the header directly and have a fixed
// size.
size_t Line(size_t i) { return QVINI_HEADER_SIZE + i * QVINI_LINE_SIZE; }

TEST_F(QVIniTest, DamagedImagesAreRefused) {
    // Gives the records 0 [S], 1 a, 2 b, 3 end, 4 c, 5 end, where an end record closes the list
    // before it. The record numbers used in the patches below refer to this order.
    const std::string text = "[S]\na = 1 2\nb\n{\nc = 3\n}\n";
    const std::vector<uint8_t> good = Compiled(text);
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.begin() + 40)});
    cases.push_back({"truncated records", std::vector<uint8_t>(good.begin(), good.begin() + 80)});
    cases.push_back({"truncated strings", std::vector<uint8_t>(good.begin(), good.end() - 6)});
    // Works on a copy of the good image, so each case carries just its own damage.
    auto patched = [&](const char* what, auto fn) {
        std::vector<uint8_t> b = good;
        fn(b);
        cases.push_back({what, b});
    };
    patched("line count too large", [](std::vector<uint8_t>& b) { PutBe32(b, QVINI_HEADER_LINE_COUNT, 100000); });
    patched("string block past the end", [](std::vector<uint8_t>& b) { PutBe32(b, QVINI_HEADER_STRINGS, 0x7FFFFFF0u); });
    // An offset equal to the image's size is the first one outside it, the closest miss a range
    // check has to catch.
    patched("value index past the end", [](std::vector<uint8_t>& b) { PutBe32(b, QVINI_HEADER_VALUES, (uint32_t)b.size()); });
    patched("hash table past the end", [](std::vector<uint8_t>& b) { PutBe32(b, QVINI_HEADER_HASH_COUNT, 0x10000000u); });
    patched("sorted index odd offset", [](std::vector<uint8_t>& b) { PutBe32(b, QVINI_HEADER_SORTED, BniGet32(&b[0], QVINI_HEADER_SORTED) + 1); });
    patched("field name offset out of range", [](std::vector<uint8_t>& b) { PutBe16(b, Line(1) + QVINI_LINE_FIELD_NAME, 0xFFF0); });
    patched("sub line out of range", [](std::vector<uint8_t>& b) { PutBe16(b, Line(2) + QVINI_LINE_SUB_LINE, 0x0100); });
    // Record 1 comes before b, so a walk that enters b's block would arrive at b again and never
    // end.
    patched("nested block loops back", [](std::vector<uint8_t>& b) { PutBe16(b, Line(2) + QVINI_LINE_SUB_LINE, 0x0001); });
    // As a signed 16-bit number 0xFFF0 is -16.
    patched("value count below -1", [](std::vector<uint8_t>& b) { PutBe16(b, Line(1) + QVINI_LINE_DATA_COUNT, 0xFFF0); });
    patched("value count past the index", [](std::vector<uint8_t>& b) { PutBe16(b, Line(1) + QVINI_LINE_DATA_COUNT, 0x7000); });
    // The bucket of "S" names the terminator record 3, whose name field is wild.
    patched("hash bucket names a terminator", [](std::vector<uint8_t>& b) {
        const uint32_t hashAt = QVINI_HEADER_SIZE + BniGet32(&b[0], QVINI_HEADER_HASH);
        const uint32_t hashSize = BniGet32(&b[0], QVINI_HEADER_HASH_COUNT);
        PutBe16(b, hashAt + QVINI_INDEX_ENTRY_SIZE * (QVIni_SectionHash("S") % hashSize), 3);
        PutBe16(b, Line(3) + QVINI_LINE_SECTION_NAME, 0x7FFF);
    });

    // Several lines opening one block would have it walked once per opener.
    patched("two lines open one block", [](std::vector<uint8_t>& b) { PutBe16(b, 68 + 16 + 8, 4); });
    patched("nested block inside the top level", [](std::vector<uint8_t>& b) { PutBe16(b, 68 + 16 + 8, 2); });
    {
        // Records: 0 [S], 1 a, 2 d, 3 end, 4 b, 5 c, 6 end, 7 e, 8 end; d's block made a tail of a's.
        std::vector<uint8_t> b = Compiled("[S]\na\n{\nb = 1\nc = 2\n}\nd\n{\ne = 3\n}\n");
        // Makes sure that the offset really is d's sub line, which must name record 7, before it
        // is overwritten.
        EXPECT_EQ(ReadBE16(&b[68 + 2 * 16 + 8]), 7);
        PutBe16(b, 68 + 2 * 16 + 8, 5);
        cases.push_back({"nested block inside another", b});
    }

    {
        std::vector<uint8_t> copy = good;
        void* mem = malloc(copy.size());
        memcpy(mem, copy.data(), copy.size());
        // The undamaged image must load through the same call, or the refusals below would prove
        // nothing. The block is not freed here or in the loop, so the test counts on InitFromImage
        // to take it over, on refusal too.
        ASSERT_EQ(ini.InitFromImage("good", mem, (int)copy.size(), 0, nullptr), 1);
        ini.Deinit();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* mem = malloc(c.image.size() + 1);
        memcpy(mem, c.image.data(), c.image.size());
        EXPECT_EQ(ini.InitFromImage(c.what, mem, (int)c.image.size(), 0, nullptr), 0);
        EXPECT_EQ(ini.GetFirstLine(), nullptr);
        EXPECT_EQ(ini.pBaseMemory, nullptr);
    }
}

TEST_F(QVIniTest, DamagedFileOnTheDiscIsRefusedByName) {
    std::vector<uint8_t> bad = Compiled("[S]\na = 1\n");
    // Puts a number far larger than this small image into one of the header's words.
    PutBe32(bad, 44, 0x00FFFFFF);
    RkvInputFile f;
    f.name = "broken.bni";
    f.data = bad;
    Disc({f});
    testing::internal::CaptureStdout();
    EXPECT_EQ(ini.Init("broken", 0, nullptr), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // Init was given "broken"; the message must name the file with its extension, so that someone
    // reading the log can find it.
    EXPECT_NE(out.find("broken.bni"), std::string::npos) << out;
    EXPECT_EQ(ini.GotoLine("S", "a"), nullptr);
}

}  // namespace
