/*
 * Checks how records built on EntityReflect take their fields from ini text: defaults, enumeration
 * words, refused input, strings, arrays, nested records and lists of classes. The fixture calls
 * Init before each test and Deinit after it; between them Read feeds the lines of the named
 * sections to LoadLine in the order given, then calls LoadDone once. TestRecord::ReflectAll names
 * every field together with its default, and the tests compare the fields with what the text
 * should leave, some of them also with the captured stdout. The last test follows StartRecord,
 * generated from a field table, through construction, Init and LoadDone.
 */
#include "game/Reflection/Reflect.h"
#include "game/Reflection/ReflectRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestIni.h"

namespace {

// The two GEFLAG words share their bits with A and B but exclude each other: "A|B" gives 0x3,
// while the static word followed by the dynamic one leaves 0x2. The null name ends the table.
const EnumReflect kTestFlagsTable[] = {
    {"A", 0x1},
    {"B", 0x2},
    {"C", 0x4},
    {"GEFLAG_StaticCollision", 0x1},
    {"GEFLAG_DynamicCollision", 0x2},
    {nullptr, 0},
};

// A record that counts its LoadDone calls and keeps what it read.
class SubRecord : public EntityReflect {
public:
    int value = 0;
    int loadDones = 0;
    // The result of Reflect is passed on, as a nonzero result tells the caller that the line was
    // taken. The default of 7 shows up in the tests whenever a record is reset.
    int ReflectAll(QVIniLine* line, ReflectMethod m) override {
        if (m == RM_LoadDone) loadDones++;
        return Reflect(line, value, m, 7, "value", 0);
    }
};
class OtherSubRecord : public SubRecord {};

EntityReflect* CreateSub() { return QV_NEW SubRecord; }
EntityReflect* CreateOther() { return QV_NEW OtherSubRecord; }
// A creator may fail: the entry is found by its name, but there is no object to put in the list.
// The list must then stay without a null element.
EntityReflect* CreateNothing() { return nullptr; }
const ClassCreatorReflect kCreators[] = {
    {"Sub", CreateSub},
    {"Other", CreateOther},
    {"Broken", CreateNothing},
    {nullptr, nullptr},
};

class TestRecord : public EntityReflect {
public:
    int accumulated;
    int plain;
    int count;
    float scale;
    const char* ownedName;
    // Points into the ini text itself, so it can be read only while the TestIni it was loaded from
    // is alive. ownedName is a copy and has no such tie.
    const char* borrowedName;
    unsigned char small;
    QVVector3 pos;
    const char** pNames;
    int nameCount;
    int* pKinds;
    int kindCount;
    SubRecord nested;
    SubRecord* pSubs;
    int subCount;
    SubRecord** ppList;
    int listCount;

    int ReflectAll(QVIniLine* line, ReflectMethod m) override {
        // The four array calls ignore their results and come before the scalars, whose calls
        // return early once one of them takes the line. The cast gives the element default the
        // type const char*, since a bare nullptr has a type of its own.
        ReflectArray(line, pNames, nameCount, m, (const char*)nullptr, "names", "nameCount", REFLECT_OWNCOPY);
        ReflectArrayEnum(line, pKinds, kindCount, m, 0, "kinds", "kindCount", "TestFlags", kTestFlagsTable, 2);
        ReflectArrayClass(line, pSubs, subCount, m, "subs", "subCount", "SubRecord");
        ReflectArrayClassPtr(line, ppList, listCount, m, "ppList", "listCount", "ppList", kCreators);
        // The last argument is what sets accumulated apart from plain: with 2 a later line works
        // on the bits already held, with 0 each line starts from zero. "A|B" and then "-B" leaves
        // 0x1 here but 0x0 in plain.
        if (ReflectEnum(line, accumulated, m, 0x4, "accumulated", "TestFlags", kTestFlagsTable, 2)) return 1;
        if (ReflectEnum(line, plain, m, 0x4, "plain", "TestFlags", kTestFlagsTable, 0)) return 1;
        if (Reflect(line, count, m, -1, "count", 0)) return 1;
        if (Reflect(line, scale, m, 1.5f, "scale", 0)) return 1;
        if (Reflect(line, ownedName, m, "none", "ownedName", REFLECT_OWNCOPY)) return 1;
        if (Reflect(line, borrowedName, m, nullptr, "borrowedName", 0)) return 1;
        if (Reflect(line, small, m, (unsigned char)3, "small", 0)) return 1;
        if (Reflect(line, pos, m, QVVector3(1.0f, 2.0f, 3.0f), "pos", 0)) return 1;
        if (ReflectClass(line, nested, m, "nested")) return 1;
        return 0;
    }
};

class ReflectTest : public ::testing::Test {
protected:
    // Declared before rec and so destroyed after it, which keeps the text behind borrowedName
    // valid for as long as the record exists.
    TestIni ini;
    TestRecord rec;

    void SetUp() override { rec.Init(); }
    void TearDown() override { rec.Deinit(); }

    // Reads the sections base first, as a type's alias chain is read, then finishes.
    void Read(const std::string& text, std::initializer_list<const char*> sections) {
        // A failed ASSERT returns from Read alone, not from the test that called it, so the test's
        // own checks still run on the untouched record.
        ASSERT_TRUE(ini.Load(text));
        for (const char* s : sections)
            for (QVIniLine* l : ini.Lines(s)) rec.LoadLine(l);
        // Needed before any default of an enumeration can be checked: until this call an unnamed
        // one holds REFLECT_ENUM_UNSET instead of its default.
        rec.LoadDone();
    }
};

TEST_F(ReflectTest, DefaultsAndUnsetEnumerations) {
    EXPECT_EQ(rec.accumulated, REFLECT_ENUM_UNSET) << "unset until a line names it";
    Read("[T]\nplain = 0\n", {"T"});
    EXPECT_EQ(rec.accumulated, 0x4) << "never named: the default after LoadDone";
    EXPECT_EQ(rec.plain, 0) << "named \"0\": zero, not the default";
    EXPECT_EQ(rec.count, -1);
    EXPECT_EQ(rec.scale, 1.5f);
    EXPECT_STREQ(rec.ownedName, "none");
    EXPECT_EQ(rec.small, 3);
    EXPECT_EQ(rec.pNames, nullptr);
    EXPECT_EQ(rec.nameCount, 0);
}

TEST_F(ReflectTest, EnumerationTokens) {
    // derived is the line of a second section, or null for none. A bare word or number replaces
    // the value, while + and - change it: "A" then "+C" is 0x1 | 0x4 = 0x5. Words match in any
    // case, a space separates them like a bar, and an unknown word is skipped without losing the
    // known ones.
    struct Case {
        const char* base;
        const char* derived;
        const char* key;
        int expect;
    } cases[] = {
        {"GEFLAG_StaticCollision|GEFLAG_DynamicCollision", nullptr, "accumulated", 0x2},
        {"GEFLAG_DynamicCollision|GEFLAG_StaticCollision", nullptr, "accumulated", 0x1},
        {"A|B", "-B", "accumulated", 0x1},
        {"A|B", "-B", "plain", 0x0},
        {"A|B", "12", "accumulated", 12},
        {"A", "+C", "accumulated", 0x5},
        {"A", "C", "plain", 0x4},
        {"a b", nullptr, "plain", 0x3},
        {"A-A+B", nullptr, "plain", 0x2},
        {"A|Nonsense", nullptr, "plain", 0x1},
    };
    for (const Case& c : cases) {
        TestRecord r;
        r.Init();
        // The value is quoted so that spaces, bars and signs reach the enumeration reader as one
        // string.
        std::string text = std::string("[Base]\n") + c.key + " = \"" + c.base + "\"\n[Derived]\n";
        if (c.derived) text += std::string(c.key) + " = \"" + c.derived + "\"\n";
        TestIni t(text);
        testing::internal::CaptureStdout();
        for (const char* s : {"Base", "Derived"})
            for (QVIniLine* l : t.Lines(s)) r.LoadLine(l);
        testing::internal::GetCapturedStdout();
        r.LoadDone();
        // Both field names differ in their first letter, which is enough to pick the member to
        // check.
        EXPECT_EQ(c.key[0] == 'a' ? r.accumulated : r.plain, c.expect)
            << c.key << ": " << c.base << " then " << (c.derived ? c.derived : "-");
        r.Deinit();
    }
}

TEST_F(ReflectTest, BadWordsAndNumbersAreReportedAndLeaveTheValue) {
    // Gives the reports an owner to name while it is in scope; the test looks for "Crate_01" in
    // the output.
    ReflectOwnerScope owner("Crate_01");
    testing::internal::CaptureStdout();
    Read("[T]\nplain = \"A|Bogus\"\ncount = 12x\nscale = wide\nsmall = 9q\n", {"T"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rec.plain, 0x1) << "the known word still applies";
    EXPECT_EQ(rec.count, -1);
    EXPECT_EQ(rec.scale, 1.5f);
    EXPECT_EQ(rec.small, 3);
    for (const char* s : {"Crate_01", "\"plain\"", "Bogus", "\"count\"", "12x", "\"scale\"", "wide", "9q"})
        EXPECT_NE(out.find(s), std::string::npos) << s << " missing from:\n" << out;
}

// Numbers a record cannot use: not finite (also past the float range) or an
// enumeration number past 32 bits. Each is reported and leaves the field.
TEST_F(ReflectTest, NonFiniteNumbersAndOversizedEnumerationNumbersAreRefused) {
    // 1e40 and 1e39 are finite as doubles but exceed the float range, and -2147483649 is one below
    // the smallest 32-bit integer. A vector with one bad component is refused whole, so "1 nan 2"
    // must not leave its 2 in z.
    const char* lines[] = {"scale = nan", "scale = -inf", "scale = 1e40", "pos = 1 nan 2", "pos = 1 2 1e39",
                           "plain = 99999999999", "plain = -2147483649"};
    for (const char* line : lines) {
        TestRecord r;
        r.Init();
        // The good line "plain = B" comes first, so a refused number has to leave 0x2 rather than
        // the default 0x4.
        TestIni t(std::string("[T]\nplain = B\n") + line + "\n");
        testing::internal::CaptureStdout();
        for (QVIniLine* l : t.Lines("T")) r.LoadLine(l);
        const std::string out = testing::internal::GetCapturedStdout();
        r.LoadDone();
        EXPECT_EQ(r.scale, 1.5f) << line;
        EXPECT_EQ(r.pos.x, 1.0f) << line;
        EXPECT_EQ(r.pos.y, 2.0f) << line;
        EXPECT_EQ(r.pos.z, 3.0f) << line;
        EXPECT_EQ(r.plain, 0x2) << line;
        EXPECT_NE(out.find("is not a"), std::string::npos) << line << ": " << out;
        r.Deinit();
    }
}

TEST_F(ReflectTest, ScalarsTakeTheLastLineAndOwnedStringsAreCopies) {
    Read("[Base]\ncount = 1\nownedName = first\nborrowedName = b1\n[Derived]\ncount = 2\nownedName = second\n"
         "small = 258\nscale = 2.5f\n",
         {"Base", "Derived"});
    EXPECT_EQ(rec.count, 2);
    // 258 is 0x102; the unsigned char keeps 0x02. Unlike the letter in "12x", the f after 2.5 is
    // accepted as part of the number.
    EXPECT_EQ(rec.small, 2) << "the low 8 bits";
    EXPECT_EQ(rec.scale, 2.5f);
    EXPECT_STREQ(rec.ownedName, "second");
    EXPECT_STREQ(rec.borrowedName, "b1");
    // The loaded text is one block of memSize bytes, so comparing addresses tells a copy from a
    // pointer into it.
    const char* image = (const char*)ini.ini.pBaseMemory;
    EXPECT_TRUE(rec.ownedName < image || rec.ownedName >= image + ini.ini.memSize) << "a copy, not the ini text";
    EXPECT_TRUE(rec.borrowedName >= image && rec.borrowedName < image + ini.ini.memSize);
}

TEST_F(ReflectTest, ArraysAreReadOnceFromTheFirstSectionThatNamesThem) {
    // Lines of one array need not be adjacent: "other = 1" stands between a and b, and both are
    // gathered. Derived names the arrays again, but its c and A are ignored because Base already
    // filled them.
    Read("[Base]\nnames = a\nother = 1\nnames = b\nkinds = \"A|B\"\nkinds = C\n[Derived]\nnames = c\nkinds = A\n",
         {"Base", "Derived"});
    ASSERT_EQ(rec.nameCount, 2);
    EXPECT_STREQ(rec.pNames[0], "a");
    EXPECT_STREQ(rec.pNames[1], "b");
    ASSERT_EQ(rec.kindCount, 2);
    EXPECT_EQ(rec.pKinds[0], 0x3);
    EXPECT_EQ(rec.pKinds[1], 0x4);
}

TEST_F(ReflectTest, NestedRecordsAndLists) {
    testing::internal::CaptureStdout();
    Read(R"([T]
nested = x
{
    value = 1
}
nested = y
{
    junk = 5
}
subs = s
{
    value = 10
}
SubRecord = s
{
    value = 11
}
*Sub = ppList
{
    value = 20
}
*Missing = ppList
Broken = ppList
Other = ppList
{
    value = 21
}
)",
         {"T"});
    // Only the class that has no creator is looked for in the output. Both "subs" and "SubRecord"
    // added elements to the same array, and list lines worked with or without the star.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rec.nested.value, 7) << "the last line naming the record resets it whole";
    ASSERT_EQ(rec.subCount, 2);
    EXPECT_EQ(rec.pSubs[0].value, 10);
    EXPECT_EQ(rec.pSubs[1].value, 11);
    EXPECT_EQ(rec.pSubs[0].loadDones, 2) << "at gathering and again in the record's LoadDone";
    ASSERT_EQ(rec.listCount, 2) << "no gap for the classes that were not made";
    EXPECT_EQ(rec.ppList[0]->value, 20);
    EXPECT_EQ(rec.ppList[1]->value, 21);
    EXPECT_NE(dynamic_cast<OtherSubRecord*>(rec.ppList[1]), nullptr);
    EXPECT_NE(out.find("Missing"), std::string::npos) << out;
}

// A record in table form whose fields state the value they hold from
// construction on; the others start at zero until Init.
enum StartKind { SK_Low = -1, SK_High = 5 };
// The cast stores -1 as an unsigned bit pattern, as the table column is unsigned; reading it back
// into the field gives -1 again.
const EnumReflect StartKindTable[] = {{"SK_Low", (unsigned int)SK_Low}, {"SK_High", SK_High}, {nullptr, 0}};
const int StartKindFlags = 0;
// The third column is the default that Init or LoadDone gives, the optional sixth the value held
// from construction. plainInt has no sixth column and so reads 0 until Init makes it 4.
#define STARTRECORD_FIELDS(X)                                               \
    X(INT, counted, -1, _, _, -1)                                           \
    X(INT, plainInt, 4, _, _)                                               \
    X(FLOAT, scale, 2.5f, _, _, 2.5f)                                       \
    X(ENUM, kind, SK_Low, StartKind, _, SK_Low)                             \
    X(VEC3, where, (1.0f, 2.0f, 3.0f), _, _, QVVector3(1.0f, 2.0f, 3.0f))   \
    X(MATRIX, frame, (Matrix::identity), _, _, Matrix::identity)
REFLECT_RECORD_CLASS(StartRecord, STARTRECORD_FIELDS)
REFLECT_RECORD_REFLECTALL(StartRecord, STARTRECORD_FIELDS)

TEST(ReflectRecordTest, StatedStartValuesHoldUntilInitGivesTheDefaults) {
    struct Case {
        const char* field;
        // The same record goes through all three stages, so each stage is checked for every field
        // before the next begins. kind is the one that differs in the middle: -1, then unset after
        // Init, then -1 again from LoadDone.
        double constructed, afterInit, afterDone;
        double (*get)(const StartRecord&);
    } cases[] = {
        {"counted", -1, -1, -1, [](const StartRecord& r) { return (double)r.counted; }},
        {"plainInt (no start value)", 0, 4, 4, [](const StartRecord& r) { return (double)r.plainInt; }},
        {"scale", 2.5, 2.5, 2.5, [](const StartRecord& r) { return (double)r.scale; }},
        {"kind", SK_Low, REFLECT_ENUM_UNSET, SK_Low, [](const StartRecord& r) { return (double)r.kind; }},
        {"where.y", 2, 2, 2, [](const StartRecord& r) { return (double)r.where.y; }},
        {"frame row 1", 1, 1, 1, [](const StartRecord& r) { return (double)r.frame.m[1][1]; }},
    };
    StartRecord r;
    for (const Case& c : cases) EXPECT_EQ(c.get(r), c.constructed) << c.field << " when constructed";
    r.Init();
    for (const Case& c : cases) EXPECT_EQ(c.get(r), c.afterInit) << c.field << " after Init";
    r.LoadDone();
    for (const Case& c : cases) EXPECT_EQ(c.get(r), c.afterDone) << c.field << " after LoadDone";
    r.Deinit();
}

}  // namespace
