/*
 * Pins the results of the engine's string helpers: the formatting ring, comparison, searching,
 * bounded copying, tokenising, wildcard lists and the packed string cache. The ring keeps one
 * global index, so its tests set that index before they format and do not depend on each other's
 * order. The cache is a block of characters whose own address serves both as the empty string and
 * as the answer when an add does not fit.
 */
#include "qv/core/QVString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "qv/core/QVHeap.h"
#include "qv/core/QVStringCache.h"

namespace {

TEST(StrRing, ResultsStartOnSixteenByteSteps) {
    Str_SetBufferIndex(0);
    char* base = Str_GetBuffer();
    EXPECT_EQ(Str_Printf("%s", "abcde") - base, 0);
    // Starts at 16 because "abcde" and its terminator took 6 bytes, rounded up to 16. This text
    // needs 17 bytes, rounded up to 32, so the next result begins at 48; that one fills 32 bytes
    // exactly and leaves the index at 80.
    EXPECT_EQ(Str_Printf("%s", std::string(16, 'x').c_str()) - base, 16);
    EXPECT_EQ(Str_Printf("%s", std::string(31, 'y').c_str()) - base, 48);
    EXPECT_EQ(Str_GetBufferIndex(), 80);
}

TEST(StrRing, WrapsWhenLessThanOneKilobyteWouldRemain) {
    Str_SetBufferIndex(15344);
    Str_Printf("%s", "0123456789abcdef");  // index becomes 15,376: past 15,360
    EXPECT_EQ(Str_GetBufferIndex(), 0);
    Str_SetBufferIndex(15328);
    Str_Printf("%s", "0123456789abcde");  // index becomes 15,344: still room
    EXPECT_EQ(Str_GetBufferIndex(), 15344);
}

TEST(StrRing, OverlongResultIsCutInsideTheBuffer) {
    Str_SetBufferIndex(15344);
    // Far more text than fits after index 15,344, so the result has to stop one byte early to
    // leave room for its terminator.
    std::string big(4000, 'z');
    char* r = Str_Printf("%s", big.c_str());
    EXPECT_EQ(strlen(r), (size_t)(STR_BUFFER_SIZE - 15344 - 1));
    EXPECT_EQ(Str_GetBufferIndex(), 0);
}

TEST(StrFunctions, CopiesAndFileNames) {
    EXPECT_STREQ(Str_CopyString("abcdef", 3), "abc");
    EXPECT_STREQ(Str_CopyString("ab", 10), "ab");
    EXPECT_STREQ(Str_Upper("MiXed1"), "MIXED1");
    EXPECT_STREQ(Str_Lower("MiXed1"), "mixed1");
    EXPECT_STREQ(Str_GetFilenameFromPath("dir/sub\\x:name.ini"), "name.ini");
    EXPECT_STREQ(Str_GetFilenameFromPath("dir/"), "");
    EXPECT_STREQ(Str_GetFilenameFromPath("plain"), "plain");
    EXPECT_EQ(Str_FindChar("abc", 0), nullptr);
    EXPECT_EQ(Str_CompareIgnoreCase("ABC", "abc"), 0);
    EXPECT_LT(Str_CompareIgnoreCase("abc", "abd"), 0);
    EXPECT_GT(Str_CompareIgnoreCase("abcd", "ABC"), 0);
}

TEST(QVStringFunctions, ComparesWithTheEngineCaseRules) {
    // The byte 0xE9 sorts before 'a' here because it counts as negative, -23 against 97; the plain
    // compare below sees 233 and puts it after.
    struct {
        const char *a, *b;
        int sign;
    } cases[] = {{"abc", "ABC", 0}, {"abc", "abd", -1}, {"b", "A", 1}, {"\xE9", "a", -1}, {"", "", 0}};
    for (auto& c : cases) {
        int r = QVString_CaseCompare(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_GT(QVString_Compare("\xE9", "a"), 0);  // plain compare is unsigned
    EXPECT_EQ(QVString_CompareN("abcX", "abcY", 3), 0);
    EXPECT_EQ(QVString_CompareN("a", "b", 0), 0);
    EXPECT_EQ(strnicmp("HeLLo", "hello", 5), 0);
    EXPECT_EQ(strnicmp("abc", "abd", 3), -1);
    EXPECT_EQ(strnicmp("abd", "abc", 3), 1);
    EXPECT_EQ(strnicmp("abd", "abc", 2), 0);
    EXPECT_EQ(strnicmp("x", "y", 0), 0);
}

TEST(QVStringFunctions, SearchAndCopy) {
    const char* s = "a,b;c";
    EXPECT_EQ(QVString_FindChar(s, ';'), s + 3);
    EXPECT_EQ(QVString_FindChar(s, 0), s + 5);
    const char* t = "abca";
    EXPECT_EQ(QVString_FindCharReverse(t, 'a'), t + 3);
    EXPECT_EQ(QVString_FindCharReverse(t, 0), nullptr);
    // Without a delimiter the result is the length of the text, 3, the same number as the real hit
    // in the next check. A caller must look at the character there to tell them apart.
    EXPECT_EQ(QVString_FindDelimiter("abc", ",;"), 3);
    EXPECT_EQ(QVString_FindDelimiter(s, ";"), 3);
    EXPECT_EQ(QVString_BeginsWith("Hello", "hE"), 1);
    EXPECT_EQ(QVString_BeginsWith("Hello", ""), 1);
    EXPECT_EQ(QVString_BeginsWith("He", "Hello"), 0);
    const char* hay = "xxNeedle";
    EXPECT_EQ(QVString_Contains(hay, "nEEDLE"), hay + 2);
    EXPECT_EQ(QVString_Contains(hay, "pin"), nullptr);

    char buf[8];
    EXPECT_EQ(QVString_CopySafe(buf, "abc", 8), 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(QVString_CopySafe(buf, "abcdefghij", 4), 0);
    EXPECT_STREQ(buf, "abc");
    memset(buf, 'Q', sizeof buf);
    EXPECT_EQ(QVString_CopySafe(buf, "abc", 0), 0);
    EXPECT_EQ(buf[0], 'Q');

    memset(buf, 'Q', sizeof buf);
    QVString_CopyN(buf, "abcdef", 3);
    EXPECT_EQ(std::string(buf, 4), "abcQ");  // no terminator
    QVString_CopyN(buf, "x", 3);
    EXPECT_EQ(std::string(buf, 4), std::string("x\0\0Q", 4));
}

TEST(QVStringFunctions, NextToken) {
    char text[] = "one,two";
    char out[16];
    char* rest = GetNextToken(text, out, ",");
    EXPECT_STREQ(out, "one");
    ASSERT_NE(rest, nullptr);
    // Null means that no text follows, yet the last token has been written to out; a loop must use
    // out before it tests the pointer.
    EXPECT_EQ(GetNextToken(rest, out, ","), nullptr);
    EXPECT_STREQ(out, "two");
}

TEST(QVStringFunctions, DupUsesTheCurrentHeap) {
    char* d = QVString_Dup("dup");
    EXPECT_STREQ(d, "dup");
    QVH_FREE(d, __FILE__, __LINE__);  // no heap current: the C library
}

TEST(Wildcard, PatternLists) {
    // Semicolons separate the patterns and empty ones are skipped. A pattern without a star is a
    // prefix, so "level" accepts "level01.ini". The parts on both sides of a star may share
    // characters: "a*a" accepts "a". A second star is no wildcard, or "*y*" would accept "x*y".
    struct {
        const char* name;
        const char* patterns;
        bool match;
    } cases[] = {
        {"X.GSB", "*.gsb;*.qsm", true},   {"x.gs", "*.gsb;*.qsm", false},  {"a.qsm", ";;*.gsb;;*.qsm", true},
        {"level01.ini", "level", true},   {"lev", "level", false},         {"abc", "", false},
        {"abc", nullptr, false},          {"ab", "a*b", true},             {"a", "a*a", true},
        {"pre_mid_suf", "PRE*SUF", true}, {"x*y", "*y*", false},           {"anything", "*", true},
    };
    for (auto& c : cases)
        EXPECT_EQ(Util_WildcardPatternMatch(c.name, c.patterns), c.match)
            << c.name << " / " << (c.patterns ? c.patterns : "(null)");
}

TEST(StringCache, AddFindAndFullCache) {
    char* cache = QVStringCache::Create(8);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(QVStringCache::Add(cache, ""), cache);
    EXPECT_EQ(QVStringCache::Add(cache, "abcdef"), cache);  // six characters do not fit
    // Byte 0, five characters, their terminator and the end marker make exactly 8; six characters
    // would need 9.
    const char* five = QVStringCache::Add(cache, "abcde");
    EXPECT_STREQ(five, "abcde");
    EXPECT_EQ(five, cache + 1);
    EXPECT_EQ(QVStringCache::Add(cache, "x"), cache);  // now full
    QVStringCache::Destroy(cache);

    cache = QVStringCache::Create(64);
    const char* lower = QVStringCache::Add(cache, "name");
    // Add first looks for an equal string, ignoring case, and returns the spelling stored earlier.
    // AddFast below stores a duplicate instead.
    EXPECT_EQ(QVStringCache::Add(cache, "NAME"), lower);
    EXPECT_EQ(QVStringCache::Find(cache, "NaMe"), lower);
    EXPECT_EQ(QVStringCache::Find(cache, "nam"), nullptr);
    const char* other = QVStringCache::AddFast(cache, "name");
    EXPECT_NE(other, lower);
    // Byte 0, two copies of "name", the end marker, plus one.
    EXPECT_EQ(QVStringCache::GetUsedLength(cache), 1 + 5 + 5 + 1 + 1);
    cache = QVStringCache::Optimise(cache);
    EXPECT_EQ(QVStringCache::Find(cache, "name"), cache + 1);
    // Shrunk to the used length plus two: two free bytes remain before the guard.
    EXPECT_EQ(QVStringCache::Add(cache, "abc"), cache);
    const char* two = QVStringCache::Add(cache, "ab");
    EXPECT_STREQ(two, "ab");
    EXPECT_EQ(QVStringCache::Add(cache, "x"), cache);
    QVStringCache::Destroy(cache);
}

}  // namespace
