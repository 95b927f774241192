/*
 * Checks how archives are registered, searched, read and removed, using small archives written to
 * an emulated disc. Most cases follow one path: write an archive, register it, then load by name
 * and compare the text, while the drive's counters show whether and where the disc was read. The
 * order of registration matters throughout, since it helps decide which archive supplies a name
 * that several hold. Damaged files, a full registry and a failing drive cover the refusals, which
 * must leave the registry or the caller's buffer as it was.
 */
#include "qv/file/QVArchive.h"

#include <cstdlib>
#include <cstring>

#include "qv/DiscFixture.h"
#include "qv/file/RkvFormat.h"

namespace {

class QVArchiveTest : public DiscFixture {};

// A later archive takes over a name only if its stamp equals that of the entry found so far. For
// same.txt both stamps are 1, so DATA wins; for diff.txt they are 1 and 2, so the first archive's
// LANG stays.
TEST_F(QVArchiveTest, SameFileInALaterArchiveIsReadFromIt) {
    WriteArchive("Lang_WI.rkv", {Stamped("same.txt", "LANG", 1), Stamped("diff.txt", "LANG", 1)});
    WriteArchive("Data_WI.rkv", {Stamped("same.txt", "DATA", 1), Stamped("diff.txt", "DATA", 2)});
    ASSERT_TRUE(QVArchive_RegisterArchive("Lang_WI.rkv", false));
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    EXPECT_EQ(LoadText("same.txt"), "DATA");
    EXPECT_EQ(LoadText("diff.txt"), "LANG");
    EXPECT_EQ(LoadText("SAME.TXT"), "DATA");
    EXPECT_EQ(LoadText("absent.txt"), "<none>");
    EXPECT_STREQ(QVArchive_GetMainArchive()->name, "Data_WI.rkv");
    EXPECT_EQ(QVArchive_GetOffset("same.txt"), QVArchive_FindEntry("same.txt", nullptr)->offset);
    EXPECT_EQ(QVArchive_GetOffset("diff.txt"), -1);  // chosen entry is not in the last archive
    int size = 0;
    EXPECT_TRUE(QVArchive_Exists("Diff.Txt", &size));
    EXPECT_EQ(size, 4);
    EXPECT_FALSE(QVArchive_Exists("nope", &size));
    EXPECT_EQ(QVArchive_Open("nope", &size, false), -1);
}

// The sizes are chosen around the 32-byte unit: 100 ends inside a unit, 96 fills exactly three, so
// its terminator needs room beyond the data, and 0 has nothing but the terminator.
TEST_F(QVArchiveTest, WholeFileLoadsAreAlignedAndZeroTerminated) {
    WriteArchive("Data_WI.rkv", {File("hundred.bin", std::string(100, 'a')), File("ninetysix.bin", std::string(96, 'b')),
                                 File("empty.bin", "")},
                 4);
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    struct {
        const char* name;
        int size;
    } cases[] = {{"hundred.bin", 100}, {"ninetysix.bin", 96}, {"empty.bin", 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        int size = -1;
        DVDHostResetStats();
        char* p = (char*)QVArchive_Load(c.name, &size, nullptr, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(((uintptr_t)p) & 31u, 0u);
        EXPECT_EQ(p[c.size], 0);
        // One drive read for the file (none for an empty one), no seek.
        EXPECT_EQ(DVDHostGetStats().reads, c.size == 0 ? 0 : 1);
        EXPECT_EQ(DVDHostGetStats().seeks, 0);
        QVArchive_FreeBuffer(p);
    }
    // Into a caller's buffer, with a negative capacity meaning the file's size.
    alignas(32) char buf[128];
    memset(buf, 'x', sizeof buf);
    // The buffer has 128 bytes because 100 rounded up to whole 32-byte units is 128.
    EXPECT_EQ(QVArchive_Load("hundred.bin", nullptr, buf, -1), buf);
    EXPECT_EQ(buf[99], 'a');
    // A file larger than the caller's capacity is refused, the buffer untouched.
    alignas(32) char small[64];
    memset(small, 'x', sizeof small);
    EXPECT_EQ(QVArchive_Load("hundred.bin", nullptr, small, 64), nullptr);
    EXPECT_EQ(small[0], 'x');
}

void* gServed = nullptr;
int gInterceptCalls = 0;
// Returning null means the name is not served here, and the load goes on to the archives. That is
// how real.txt is still read from the disc while this handler is installed.
void* ServeMagic(const char* name, int* size, void* buffer, int capacity, int* flags) {
    gInterceptCalls++;
    if (strcmp(name, "magic") != 0) return nullptr;
    if (size) *size = 5;
    return gServed;
}

TEST_F(QVArchiveTest, InterceptServesLoadsWithoutTheDisc) {
    WriteArchive("Data_WI.rkv", {File("real.txt", "real")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    static char magic[] = "magic";
    gServed = magic;
    EXPECT_EQ(QVArchive_SetLoadInterceptHandler(ServeMagic), nullptr);
    DVDHostResetStats();
    int size = 0;
    EXPECT_EQ(QVArchive_Load("magic", &size, nullptr, 0), magic);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(DVDHostGetStats().reads, 0);
    EXPECT_EQ(LoadText("real.txt"), "real");
    // Setting a handler returns the one before it. Passing null removes ServeMagic, so that later
    // tests load without it.
    EXPECT_EQ(QVArchive_SetLoadInterceptHandler(nullptr), ServeMagic);
}

TEST_F(QVArchiveTest, AsynchronousRegistration) {
    WriteArchive("Data_WI.rkv", {File("a.txt", "A")});
    EXPECT_EQ(QVArchive_GetAsyncRegistrationStatus(), 2);
    // An asynchronous registration returns true even when the file is missing; the failure shows
    // up only as status -1.
    EXPECT_TRUE(QVArchive_RegisterArchive("Missing_WI.rkv", true));
    EXPECT_EQ(QVArchive_GetAsyncRegistrationStatus(), -1);
    EXPECT_EQ(QVArchive_GetCount(), 0);

    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", true));
    int status, polls = 0;
    while ((status = QVArchive_GetAsyncRegistrationStatus()) == 0) polls++;
    EXPECT_EQ(status, 1);
    EXPECT_EQ(QVArchive_GetCount(), 1);
    // A final status is reported once. After the 1 above, the next call returns 2, which stands
    // for no registration in progress.
    EXPECT_EQ(QVArchive_GetAsyncRegistrationStatus(), 2);
    EXPECT_EQ(LoadText("a.txt"), "A");
}

TEST_F(QVArchiveTest, NestedArchiveReadsInsideItsHolder) {
    RkvInputFile inner = Archive("Pack.bpk", {File("x.txt", "inner x"), File("y.txt", "inner y")});
    // The 1000 bytes of padding go into the holder together with the inner archive, so that
    // reading from the wrong place in the holder is less likely to pass unnoticed.
    WriteArchive("Bpkdata_WI.rkv", {File("pad.bin", std::string(1000, 'p')), inner});
    ASSERT_TRUE(QVArchive_RegisterArchive("Bpkdata_WI.rkv", false));
    const RkvFileEntry* holder = QVArchive_FindEntry("Pack.bpk", nullptr);
    ASSERT_NE(holder, nullptr);
    DVDHostResetStats();
    ASSERT_TRUE(QVArchive_RegisterArchive("Pack.bpk", false));
    // The header was read at the entry's offset in the holder.
    DVDHostStats st = DVDHostGetStats();
    ASSERT_GE(st.reads, 1);
    // Drive reads start on a 32-byte boundary, so the entry's offset is rounded down: 1000, for
    // example, would give 992.
    EXPECT_EQ(st.log[0].offset, holder->offset & ~31);
    const RkvTOC* pack = QVArchive_GetArchive(1);
    EXPECT_STREQ(pack->name, "Pack.bpk");
    EXPECT_STREQ(pack->path, "Bpkdata_WI.rkv");
    const RkvTOC* where = nullptr;
    const RkvFileEntry* x = QVArchive_FindEntry("x.txt", &where);
    EXPECT_EQ(where, pack);
    // Offsets of nested entries count from the start of the holder's file, not of the inner
    // archive, so they can be used directly on the file named by path.
    EXPECT_GT(x->offset, holder->offset);
    EXPECT_EQ(LoadText("y.txt"), "inner y");
    EXPECT_EQ(QVArchive_GetOffset("x.txt"), x->offset);
    EXPECT_TRUE(QVArchive_DeregisterArchive("pack.BPK"));
    EXPECT_FALSE(QVArchive_Exists("x.txt", nullptr));
}

// A streamed open reuses the archive's own stream, so the first must be closed before the second,
// and both get the same handle. A plain open made while the stream is in use must get a different
// one.
TEST_F(QVArchiveTest, StreamedOpensShareTheArchiveStreamSlot) {
    WriteArchive("Data_WI.rkv", {File("one.txt", "first file"), File("two.txt", "second")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    int size = 0;
    int s1 = QVArchive_Open("one.txt", &size, true);
    ASSERT_GE(s1, 0);
    EXPECT_EQ(size, 10);
    alignas(32) char buf[32];
    File_Read(s1, buf, size, sizeof buf);
    File_Sync(s1, 0);
    EXPECT_EQ(std::string(buf, 10), "first file");
    QVArchive_Close(s1);
    int s2 = QVArchive_Open("two.txt", &size, true);
    EXPECT_EQ(s2, s1);
    File_Read(s2, buf, size, sizeof buf);
    File_Sync(s2, 0);
    EXPECT_EQ(std::string(buf, 6), "second");
    // A plain open takes a slot of its own.
    int s3 = QVArchive_Open("one.txt", &size, false);
    EXPECT_NE(s3, s2);
    EXPECT_EQ(File_Read(s3, buf, size, sizeof buf), 10);
    QVArchive_Close(s3);
    QVArchive_Close(s2);
    // Open returns -1 for a name it cannot find, so Close has to accept that value.
    QVArchive_Close(-1);
}

TEST_F(QVArchiveTest, DeregisteringKeepsTheOrderOfTheOthers) {
    WriteArchive("A.rkv", {Stamped("f", "AAAA", 1)});
    WriteArchive("B.rkv", {Stamped("f", "BBBB", 1)});
    WriteArchive("C.rkv", {Stamped("f", "CCCC", 2), Stamped("g", "g", 0)});
    for (const char* n : {"A.rkv", "B.rkv", "C.rkv"}) ASSERT_TRUE(QVArchive_RegisterArchive(n, false));
    // B has the same stamp as A and takes over from it; C has stamp 2 and does not. Once B is
    // gone, A is compared with C directly, the stamps differ, and A's text is found.
    EXPECT_EQ(LoadText("f"), "BBBB");
    EXPECT_TRUE(QVArchive_DeregisterArchive("b.rkv"));
    EXPECT_FALSE(QVArchive_DeregisterArchive("b.rkv"));
    ASSERT_EQ(QVArchive_GetCount(), 2);
    EXPECT_STREQ(QVArchive_GetArchive(0)->name, "A.rkv");
    EXPECT_STREQ(QVArchive_GetArchive(1)->name, "C.rkv");
    EXPECT_EQ(LoadText("f"), "AAAA");
    // C has moved from index 2 to 1, and a file that only it holds must still be found.
    EXPECT_EQ(LoadText("g"), "g");
}

TEST_F(QVArchiveTest, NinthArchiveIsRefused) {
    for (int i = 0; i < QVARCHIVE_MAX_ARCHIVES + 1; i++)
        WriteArchive(Numbered("A", i, ".rkv"), {File(Numbered("f", i), "x")});
    for (int i = 0; i < QVARCHIVE_MAX_ARCHIVES; i++)
        ASSERT_TRUE(QVArchive_RegisterArchive(Numbered("A", i, ".rkv").c_str(), false));
    EXPECT_FALSE(QVArchive_RegisterArchive("A8.rkv", false));
    // A full registry is refused by the call itself even in asynchronous mode, unlike a missing
    // file, which is reported through the status.
    EXPECT_FALSE(QVArchive_RegisterArchive("A8.rkv", true));
    EXPECT_EQ(QVArchive_GetCount(), QVARCHIVE_MAX_ARCHIVES);
    EXPECT_TRUE(QVArchive_Exists("f7", nullptr));
    EXPECT_FALSE(QVArchive_Exists("f8", nullptr));
}

TEST_F(QVArchiveTest, DamagedArchivesAreRefused) {
    std::vector<uint8_t> good;
    std::string err;
    ASSERT_TRUE(Rkv_Build({File("b.txt", "bb"), File("a.txt", "aa")}, &good, &err));
    // Works on a copy of the good image, so each case carries just its own damage.
    auto variant = [&](auto fn) {
        std::vector<uint8_t> b = good;
        fn(b);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    } cases[] = {
        {"empty file", {}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
        {"table past the end", variant([](std::vector<uint8_t>& b) { RkvPut32(&b[0], RKV_HEADER_TOC_SIZE, 100000); })},
        {"more entries than the table", variant([](std::vector<uint8_t>& b) { RkvPut32(&b[0], RKV_HEADER_COUNT, 1000); })},
        {"name outside the names", variant([](std::vector<uint8_t>& b) { RkvPut32(&b[RKV_HEADER_SIZE], RKV_ENTRY_NAME_OFFSET, 5000); })},
        {"data past the end", variant([](std::vector<uint8_t>& b) { RkvPut32(&b[RKV_HEADER_SIZE], RKV_ENTRY_FILE_SIZE, 1u << 20); })},
        {"unsorted", variant([](std::vector<uint8_t>& b) {
             // Swaps only the two name offsets. Each still points at a valid name, so the order of
             // the table is the only thing wrong. A search by halves depends on that order.
             uint8_t* first = &b[RKV_HEADER_SIZE];
             uint8_t* second = first + RKV_ENTRY_SIZE;
             const uint32_t a = RkvGet32(first, RKV_ENTRY_NAME_OFFSET);
             RkvPut32(first, RKV_ENTRY_NAME_OFFSET, RkvGet32(second, RKV_ENTRY_NAME_OFFSET));
             RkvPut32(second, RKV_ENTRY_NAME_OFFSET, a);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("Bad.rkv", c.image);
        EXPECT_FALSE(QVArchive_RegisterArchive("Bad.rkv", false));
        EXPECT_EQ(QVArchive_GetCount(), 0);
    }
    // The undamaged image under the same name is accepted, which shows that the refusals came from
    // the damage and left nothing behind that blocks the name.
    WriteFile("Bad.rkv", good);
    EXPECT_TRUE(QVArchive_RegisterArchive("Bad.rkv", false));
}

TEST_F(QVArchiveTest, NamesEqualButForCaseFindTheFirstInTableOrder) {
    std::vector<uint8_t> image;
    std::string err;
    ASSERT_TRUE(Rkv_Build({File("a.txt", "first"), File("b.txt", "second"), File("c.txt", "third")}, &image, &err));
    // Names block "a.txt b.txt c.txt": the second becomes "A.txt", which the
    // middle probe of a search meets first.
    const size_t second = 128 + 3 * 20 + 6;
    ASSERT_EQ(image[second], 'b');
    // Ignoring case, the table now reads a, a, c and is still sorted, so registration accepts it.
    image[second] = 'A';
    WriteFile("Data_WI.rkv", image);
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    EXPECT_EQ(LoadText("a.txt"), "first");
    // The search meets entry 1 first and has to step back to entry 0, whichever letter case the
    // caller uses.
    EXPECT_EQ(LoadText("A.TXT"), "first");
    EXPECT_EQ(LoadText("c.txt"), "third");
    EXPECT_EQ(LoadText("b.txt"), "<none>");
}

TEST_F(QVArchiveTest, ReadFailureIsNotHandedOutAsTheFile) {
    WriteArchive("Data_WI.rkv", {File("a.txt", "abc")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    // Only one read is made to fail, so the first load returns null and the second reads the file
    // normally, showing that the failure is not remembered.
    DVDHostInjectReadErrors(1, DVD_RESULT_FATAL_ERROR);
    EXPECT_EQ(QVArchive_Load("a.txt", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(LoadText("a.txt"), "abc");
}

}  // namespace
