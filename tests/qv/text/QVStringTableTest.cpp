/*
 * Checks how string tables are read from archive files, shared by name and freed, and how platform
 * names are parsed. Each table test writes an archive to the fixture's disc and registers it
 * before creating a table from it. Lookups then go through QVStringTable_Get, which gives back the
 * key itself when there is no text, so an expected value equal to its key means a skipped or
 * missing line.
 */
#include "qv/text/QVStringTable.h"

#include "qv/DiscFixture.h"
#include "qv/core/QVTypes.h"

namespace {

class QVStringTableTest : public DiscFixture {};

// Each line of Subs.mst tries one rule. Spaces before the key go and those after the value stay,
// while the carriage return is dropped. A platform prefix keeps the line only for this console, in
// either case of letters. A quoted value runs to the last quote, so the inner quotes survive and
// "trailing" does not. An unknown escape keeps its backslash, and the first of two equal keys
// wins.
TEST_F(QVStringTableTest, PlatformLinesQuotesAndEscapes) {
    WriteArchive("Data_WI.rkv", {File("Subs.mst", "  plain = hello world  \r\n"
                                                 "<wii>mine = for this console\n"
                                                 "<WII> both = also\n"
                                                 "<ps3>mine = not this one\n"
                                                 "<nothing>other = skipped\n"
                                                 "<open = skipped too\n"
                                                 "quoted = \"say \"hi\" now\" trailing\n"
                                                 "escaped = \"a\\nb\\tc\\q\"\n"
                                                 "dup = first\n"
                                                 "dup = second\n"
                                                 "noequals\n"
                                                 " = empty key\n"),
                                 File("other.txt", "k = v\n")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    QVStringTable* t = QVStringTable_Create("Subs", false);
    ASSERT_NE(t, nullptr);
    struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"plain", "hello world  "}, {"MINE", "for this console"}, {"both", "also"},
        {"other", "other"},         {"<open", "<open"},           {"quoted", "say \"hi\" now"},
        {"escaped", "a\nb\tc\\q"},  {"dup", "first"},             {"absent", "absent"},
    };
    for (auto c : cases) EXPECT_STREQ(QVStringTable_Get(t, c.key), c.value) << c.key;
    // A null key has no text to give back, so the result is null.
    EXPECT_EQ(QVStringTable_Get(t, nullptr), nullptr);

    // A name with a dot is the file name itself.
    QVStringTable* o = QVStringTable_Create("other.txt", true);
    EXPECT_STREQ(QVStringTable_Get(o, "k"), "v");
    EXPECT_GT(o->uid, t->uid);
    // Destroy takes the address of the caller's pointer and clears it.
    QVStringTable_Destroy(&o);
    EXPECT_EQ(o, nullptr);
    QVStringTable_Destroy(&t);
}

// Names match without regard to case, so both creates return one table with two references, and
// each needs its own destroy.
TEST_F(QVStringTableTest, SharedByNameAndFreedWithTheLastReference) {
    WriteArchive("Data_WI.rkv", {File("Banter_Common.mst", "a = b\n")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    QVStringTable* a = QVStringTable_Create("Banter_Common", false);
    QVStringTable* b = QVStringTable_Create("BANTER_COMMON", false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->referenceCount, 2);
    QVStringTable_pDefault = a;
    EXPECT_STREQ(QVStringTable_Get(nullptr, "a"), "b");
    QVStringTable_Destroy(&a);
    // One reference is left, so the default must still point to the table; the last destroy clears
    // it, and lookups without a table then return the key.
    EXPECT_EQ(QVStringTable_pDefault, b);
    QVStringTable_Destroy(&b);
    EXPECT_EQ(QVStringTable_pDefault, nullptr);
    EXPECT_STREQ(QVStringTable_Get(nullptr, "a"), "a");
    // Gone from the registry: a new create makes a fresh table.
    QVStringTable* c = QVStringTable_Create("Banter_Common", false);
    EXPECT_EQ(c->referenceCount, 1);
    QVStringTable_Destroy(&c);

    // A name past the 63 characters a table keeps: shared under its kept name
    // and fully gone from the registry after the last reference.
    const std::string longName(70, 'L');
    // The registry has to search and remove by the same shortened name. With the full 70
    // characters on one side, the second create would miss the first table, or the removal would
    // look in the wrong place.
    QVStringTable* l1 = QVStringTable_Create(longName.c_str(), false);
    QVStringTable* l2 = QVStringTable_Create(longName.c_str(), false);
    EXPECT_EQ(l1, l2);
    QVStringTable_Destroy(&l1);
    QVStringTable_Destroy(&l2);
    for (QVStringTable* bucket : QVStringTable_HashTable) EXPECT_EQ(bucket, nullptr);

    // No archive holds this file, and a lookup through the result still returns the key.
    QVStringTable* missing = QVStringTable_Create("NoSuchTable", false);
    EXPECT_STREQ(QVStringTable_Get(missing, "x"), "x");
    QVStringTable_Destroy(&missing);
}

// Case and a leading dash do not matter, and one platform can have several names. Unknown names
// and null both give QVP_MAX.
TEST(QVTypes, PlatformNames) {
    EXPECT_EQ(QVTypes_PlatformFromString("WII"), QVP_WII);
    EXPECT_EQ(QVTypes_PlatformFromString("-wi"), QVP_WII);
    EXPECT_EQ(QVTypes_PlatformFromString("x360"), QVP_X360);
    EXPECT_EQ(QVTypes_PlatformFromString("-PS2"), QVP_PS2);
    EXPECT_EQ(QVTypes_PlatformFromString("pc"), QVP_DX9);
    EXPECT_EQ(QVTypes_PlatformFromString("toaster"), QVP_MAX);
    EXPECT_EQ(QVTypes_PlatformFromString(nullptr), QVP_MAX);
}

}  // namespace
