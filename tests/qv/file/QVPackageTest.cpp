#include "qv/file/QVPackage.h"

#include <cstring>

#include "platform/OS.h"
#include "platform/VI.h"
#include "qv/DiscFixture.h"
#include "qv/core/QVCommandLine.h"
#include "qv/system/DiscErr.h"
#include "qv/system/System.h"

namespace {

class QVPackageTest : public DiscFixture {
protected:
    char noArgs[1] = "";
    void SetUp() override {
        DiscFixture::SetUp();
        System_InitCommandLineArgs(noArgs);
        QVPackage_InitModule();
    }
    void TearDown() override {
        QVPackage_Free();
        QVPackage_DeinitModule();
        DiscFixture::TearDown();
    }
    // Files in "Data_WI.rkv", the list "<pkg>.pkg" beside them and the
    // package archive "<pkg>.bpk" inside "Bpkdata_WI.rkv".
    void MakeDisc(const std::string& pkg, const std::string& list, const std::vector<RkvInputFile>& files,
                  const std::vector<RkvInputFile>& bpkFiles) {
        std::vector<RkvInputFile> data = files;
        data.push_back(File(pkg + ".pkg", list));
        WriteArchive("Data_WI.rkv", data);
        WriteArchive("Bpkdata_WI.rkv", {Archive(pkg + ".bpk", bpkFiles)});
        ASSERT_TRUE(QVArchive_RegisterArchive("Bpkdata_WI.rkv", false));
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    }
    // Steps the package like frames do, letting the file thread finish each read.
    static bool WaitLoaded(int h) {
        for (int i = 0; i < 100000; i++) {
            if (QVPackage_QIsLoaded(h, nullptr, nullptr)) return true;
            while (File_IsAnyBusy()) {
            }
            QVPackage_Update();
        }
        return false;
    }
    int LoadQueued(const char* name) {
        int h = QVPackage_QLoad(name, 0);
        EXPECT_NE(h, 0);
        EXPECT_TRUE(WaitLoaded(h));
        return h;
    }
};

TEST_F(QVPackageTest, ListLinesMarksAndDuplicates) {
    MakeDisc("P", "  +#a.txt  \r\nb.txt\n\nB.TXT\n\t+c.gsb\nmissing.txt\n", {File("a.txt", "A"), File("b.txt", "BB"), File("c.gsb", "C")},
             {File("a.txt", "A"), File("b.txt", "BB"), File("c.gsb", "C")});
    int h = LoadQueued("P");
    ASSERT_EQ(QVPackage_GetEntryCount(), 3);
    for (int i = 0; i < 3; i++) {
        const PackageEntry* e = QVPackage_GetEntry(i);
        SCOPED_TRACE(e->name);
        EXPECT_GE(e->offset, 0);  // every file lies in the package archive
        if (strcmp(e->name, "a.txt") == 0) {
            EXPECT_TRUE(e->temp);
            EXPECT_TRUE(e->mem2);
        } else if (strcmp(e->name, "c.gsb") == 0) {
            EXPECT_TRUE(e->temp);
            EXPECT_FALSE(e->mem2);
        } else {
            EXPECT_STREQ(e->name, "b.txt");
            EXPECT_FALSE(e->temp);
        }
        if (i > 0) {
            EXPECT_LT(QVPackage_GetEntry(i - 1)->offset, e->offset);
        }
    }
    float progress = 0;
    int bytes = 0;
    EXPECT_TRUE(QVPackage_QIsLoaded(h, &progress, &bytes));
    EXPECT_FLOAT_EQ(progress, 1.0f);
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(QVArchive_GetCount(), 3);  // the .bpk is registered while the package is in
    QVPackage_QFree(h);
    EXPECT_EQ(QVArchive_GetCount(), 2);
}

TEST_F(QVPackageTest, EachFileIsHandedOutOnceThenReadFromTheDisc) {
    MakeDisc("P", "a.txt\n", {File("a.txt", "alpha")}, {File("a.txt", "alpha")});
    int h = LoadQueued("P");
    DVDHostResetStats();
    EXPECT_EQ(LoadText("a.txt"), "alpha");
    EXPECT_EQ(DVDHostGetStats().reads, 0);
    EXPECT_EQ(QVPackage_GetMissCount(), 0);
    EXPECT_EQ(LoadText("a.txt"), "alpha");
    EXPECT_GT(DVDHostGetStats().reads, 0);
    EXPECT_EQ(QVPackage_GetMissCount(), 1);
    // A file the package does not hold is a miss served by the disc.
    WriteArchive("Other.rkv", {File("other.txt", "o")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Other.rkv", false));
    EXPECT_EQ(LoadText("other.txt"), "o");
    EXPECT_EQ(QVPackage_GetMissCount(), 2);
    QVPackage_QFree(h);
}

TEST_F(QVPackageTest, InterceptRefusesAFileLargerThanTheCallersBuffer) {
    MakeDisc("P", "big.txt\nsmall.txt\n", {File("big.txt", std::string(100, 'b')), File("small.txt", "s")},
             {File("big.txt", std::string(100, 'b')), File("small.txt", "s")});
    int h = LoadQueued("P");
    alignas(32) char buf[64];
    memset(buf, 'x', sizeof buf);
    int size = 0;
    EXPECT_EQ(QVArchive_Load("big.txt", &size, buf, sizeof buf), nullptr);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(QVPackage_GetMissCount(), 1);
    EXPECT_EQ(QVArchive_Load("small.txt", &size, buf, sizeof buf), buf);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(buf[0], 's');
    // The refused file is still the package's to hand out into memory of its own.
    EXPECT_EQ(LoadText("big.txt"), std::string(100, 'b'));
    EXPECT_EQ(QVPackage_GetMissCount(), 1);
    QVPackage_QFree(h);
}

TEST_F(QVPackageTest, FileStillBeingReadIsNotHandedOut) {
    WriteArchive("Data_WI.rkv", {File("a.txt", "alpha"), File("b.txt", "beta")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    // Hold the drive: the package's first read is queued, its memory taken,
    // its bytes not there yet. (A dynamic list needs no read of its own.)
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    int h = QVPackage_QLoadDynamic("a.txt\nb.txt\n", 0);
    ASSERT_EQ(QVPackage_GetEntryCount(), 2);
    for (int i = 0; i < 100000 && QVPackage_GetEntry(0)->data == nullptr; i++) {
        QVPackage_Update();
        OSYieldThread();
    }
    ASSERT_NE(QVPackage_GetEntry(0)->data, nullptr);
    const std::string first = QVPackage_GetEntry(0)->name, second = QVPackage_GetEntry(1)->name;
    int size = 0, flags = 0;
    EXPECT_EQ(PackageIntercept(first.c_str(), &size, nullptr, -1, &flags), nullptr);
    EXPECT_EQ(QVPackage_GetMissCount(), 1);
    DVDHostSetDriveStatus(DVD_STATE_END);
    ASSERT_TRUE(WaitLoaded(h));
    DVDHostResetStats();
    EXPECT_EQ(LoadText(second.c_str()), second == "a.txt" ? "alpha" : "beta");
    EXPECT_EQ(DVDHostGetStats().reads, 0);
    QVPackage_QFree(h);
}

TEST_F(QVPackageTest, NeighbouringFilesAreReadTogether) {
    // Data 0, 1000 and 70000 bytes after the first file's start; sizes 900, 900, 100.
    RkvInputFile f1 = File("f1.bin", std::string(900, '1'));
    RkvInputFile f2 = File("f2.bin", std::string(900, '2'));
    f2.gapBefore = 100;
    RkvInputFile f3 = File("f3.bin", std::string(100, '3'));
    f3.gapBefore = 68100;
    std::vector<RkvInputFile> files{f1, f2, f3};
    std::vector<uint8_t> bpk;
    std::string err;
    ASSERT_TRUE(Rkv_Build(files, &bpk, &err, 1));
    RkvInputFile bpkFile;
    bpkFile.name = "P.bpk";
    bpkFile.data = bpk;
    WriteArchive("Data_WI.rkv", {File("f1.bin", std::string(900, '1')), File("f2.bin", std::string(900, '2')),
                                 File("f3.bin", std::string(100, '3')), File("P.pkg", "f3.bin\nf2.bin\nf1.bin\n")});
    WriteArchive("Bpkdata_WI.rkv", {bpkFile});
    ASSERT_TRUE(QVArchive_RegisterArchive("Bpkdata_WI.rkv", false));
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));

    DVDHostResetStats();
    int h = QVPackage_QLoad("P", 0);
    for (int i = 0; i < 100000 && (QVPackage_GetState() != PACKAGE_STATE_LOADING || QVPackage_GetEntryCount() == 0);
         i++) {
        while (File_IsAnyBusy()) {
        }
        QVPackage_Update();
    }
    const int o1 = QVPackage_GetEntry(0)->offset, o2 = QVPackage_GetEntry(1)->offset,
              o3 = QVPackage_GetEntry(2)->offset;
    ASSERT_EQ(o2 - o1, 1000);
    ASSERT_EQ(o3 - o1, 70000);
    ASSERT_TRUE(WaitLoaded(h));
    DVDHostStats st = DVDHostGetStats();
    bool together = false, thirdWithOthers = false;
    for (int i = 0; i < st.logged; i++) {
        const DVDHostRequest& r = st.log[i];
        if (r.kind != 'r') continue;
        const int from = r.offset, to = r.offset + r.length;
        if (from <= o1 && to >= o2 + 900) together = true;
        if (from <= o2 + 900 && to > o3) thirdWithOthers = true;
    }
    EXPECT_TRUE(together);
    EXPECT_FALSE(thirdWithOthers);
    EXPECT_EQ(LoadText("f2.bin"), std::string(900, '2'));
    EXPECT_EQ(LoadText("f3.bin"), std::string(100, '3'));
    EXPECT_EQ(QVPackage_GetMissCount(), 0);
    QVPackage_QFree(h);
}

TEST_F(QVPackageTest, RunEndsBeforeTheFileThatCrossesOneMebibyte) {
    std::vector<RkvInputFile> files{File("big1.bin", std::string(600000, '1')), File("big2.bin", std::string(600000, '2')),
                                    File("tail.bin", std::string(100, 't'))};
    MakeDisc("P", "big1.bin\nbig2.bin\ntail.bin\n", files, files);
    DVDHostResetStats();
    int h = LoadQueued("P");
    const int o1 = QVPackage_GetEntry(0)->offset, o2 = QVPackage_GetEntry(1)->offset,
              o3 = QVPackage_GetEntry(2)->offset;
    ASSERT_TRUE(o1 < o2 && o2 < o3);
    DVDHostStats st = DVDHostGetStats();
    bool firstTwo = false, lastTwo = false;
    for (int i = 0; i < st.logged; i++) {
        const DVDHostRequest& r = st.log[i];
        if (r.kind != 'r') continue;
        if (r.offset <= o1 && r.offset + r.length >= o2 + 600000) firstTwo = true;
        if (r.offset <= o2 && r.offset + r.length >= o3 + 100) lastTwo = true;
    }
    EXPECT_FALSE(firstTwo);
    EXPECT_TRUE(lastTwo);
    EXPECT_EQ(LoadText("big2.bin"), std::string(600000, '2'));
    QVPackage_QFree(h);
}

TEST_F(QVPackageTest, ListOfMoreThan1023FilesIsCutAt1023) {
    std::vector<RkvInputFile> files;
    std::string list;
    for (int i = 0; i < 1030; i++) {
        files.push_back(File(Numbered("f", i), "x"));
        list += Numbered("f", i, "\n");
    }
    files.push_back(File("Big.pkg", list));
    WriteArchive("Data_WI.rkv", files);
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    testing::internal::CaptureStdout();
    int h = LoadQueued("Big");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(QVPackage_GetEntryCount(), MAX_PACKAGE_ENTRIES - 1);
    EXPECT_NE(out.find("Big.pkg"), std::string::npos) << out;
    QVPackage_QFree(h);
}

TEST_F(QVPackageTest, QueueRunsOnePackageAtATime) {
    MakeDisc("P", "a.txt\n", {File("a.txt", "A"), File("Q.pkg", "b.txt\n"), File("b.txt", "B")}, {File("a.txt", "A")});
    int h1 = QVPackage_QLoad("P", 0);
    int h2 = QVPackage_QLoad("Q", 0);
    EXPECT_NE(h1, h2);
    EXPECT_TRUE(WaitLoaded(h1));
    EXPECT_FALSE(QVPackage_QIsLoaded(h2, nullptr, nullptr));
    QVPackage_QFree(h1);
    EXPECT_TRUE(WaitLoaded(h2));
    EXPECT_EQ(QVPackage_GetActiveHandle(), h2);
    QVPackage_QFree(h2);
    EXPECT_EQ(QVPackage_GetActiveHandle(), 0);
}

// Each update gives the disc-error watch one retrace (so it runs) when the
// reset button changed since the last update, or when the watch has not run
// for more than a second; otherwise it does not wait.
TEST_F(QVPackageTest, UpdateWaitsARetraceForAStaleWatchOrAResetChange) {
    MakeDisc("P", "a.txt\n", {File("a.txt", "A")}, {File("a.txt", "A")});
    const u32 lastIdle = gQVLastIdleTime;
    int h = QVPackage_QLoad("P", 0);
    gSystemReset = false;
    QVPackage_Update();  // the reset button as the cases start
    struct Case {
        const char* what;
        u32 watchAge;  // ticks since the watch last ran
        bool reset;
        u32 retraces;
    } cases[] = {
        {"watch just ran", 0, false, 0},
        {"watch ran a second ago", (u32)OS_TIMER_CLOCK, false, 0},
        {"watch ran over a second ago", (u32)OS_TIMER_CLOCK + 1, false, 1},
        {"reset pressed", 0, true, 1},
        {"reset still held", 0, true, 0},
        {"reset let go", 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gQVLastIdleTime = OSGetTick() - c.watchAge;
        gSystemReset = c.reset;
        const u32 before = VIGetRetraceCount();
        QVPackage_Update();
        EXPECT_EQ(VIGetRetraceCount() - before, c.retraces);
    }
    gSystemReset = false;
    gQVLastIdleTime = lastIdle;
    EXPECT_TRUE(WaitLoaded(h));
}

TEST_F(QVPackageTest, FreeingWhileLoadingStopsAtTheNextFile) {
    std::vector<RkvInputFile> files;
    std::string list;
    for (int i = 0; i < 6; i++) {
        RkvInputFile f = File("f" + std::to_string(i), std::string(100, (char)('a' + i)));
        f.gapBefore = 0x20000;  // too far apart for combined reads
        files.push_back(f);
        list += f.name + "\n";
    }
    std::vector<RkvInputFile> data = files;
    for (auto& f : data) f.gapBefore = 0;
    MakeDisc("P", list, data, files);
    int h = QVPackage_QLoad("P", 0);
    for (int i = 0; i < 100000 && QVPackage_GetState() != PACKAGE_STATE_LOADING; i++) {
        while (File_IsAnyBusy()) {
        }
        QVPackage_Update();
    }
    // An update goes on to the next file whenever the last read has already
    // finished, so how far it got depends on the job thread: count from the free.
    ASSERT_EQ(QVPackage_GetState(), PACKAGE_STATE_LOADING);
    DVDHostResetStats();
    EXPECT_EQ(QVPackage_QFree(h), 0);
    for (int i = 0; i < 10; i++) QVPackage_Update();
    // At most the file in flight was read; none behind it.
    EXPECT_LE(DVDHostGetStats().reads, 1);
    EXPECT_EQ(QVPackage_GetState(), PACKAGE_STATE_NONE);
    EXPECT_EQ(QVArchive_GetCount(), 2);
    EXPECT_EQ(LoadText("f5"), std::string(100, 'f'));
}

TEST_F(QVPackageTest, RecordingModeStartsEmptyAndRecordsTheRequests) {
    MakeDisc("P", "a.txt\n", {File("a.txt", "A"), File("b.txt", "B")}, {File("a.txt", "A")});
    char args[] = "OutputPackages";
    System_InitCommandLineArgs(args);
    int h = LoadQueued("P");
    EXPECT_EQ(QVPackage_GetEntryCount(), 0);
    EXPECT_EQ(LoadText("b.txt"), "B");
    EXPECT_EQ(LoadText("a.txt"), "A");
    EXPECT_EQ(QVPackage_GetMissCount(), 2);
    EXPECT_EQ(QVPackage_QFree(h), 1);  // the recorded list was saved (development output)
    System_InitCommandLineArgs(noArgs);
}

TEST_F(QVPackageTest, DynamicAndMissingPackages) {
    WriteArchive("Data_WI.rkv", {File("a.txt", "A"), File("b.txt", "B")});
    ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
    int h = QVPackage_QLoadDynamic("a.txt\r\n+b.txt", 0);
    ASSERT_TRUE(WaitLoaded(h));
    EXPECT_EQ(QVPackage_GetEntryCount(), 2);
    DVDHostResetStats();
    EXPECT_EQ(LoadText("b.txt"), "B");
    EXPECT_EQ(DVDHostGetStats().reads, 0);
    QVPackage_QFree(h);

    int m = LoadQueued("NoSuchPackage");
    EXPECT_EQ(QVPackage_GetEntryCount(), 0);
    EXPECT_EQ(LoadText("a.txt"), "A");
    QVPackage_QFree(m);

    // The synchronous form loads everything at once.
    WriteArchive("More.rkv", {File("S.pkg", "a.txt\n")});
    ASSERT_TRUE(QVArchive_RegisterArchive("More.rkv", false));
    char name[] = "S";
    QVPackage_Load(name, false);
    EXPECT_EQ(QVPackage_GetEntryCount(), 1);
    EXPECT_NE(QVPackage_GetEntry(0)->data, nullptr);
    QVPackage_Free();
}

// Damaged copies of one good list, as the tool writes it ("+a.txt", "#b.txt",
// "c.txt", CR LF). The list is only a read-ahead of files the archives hold, so
// the loader accepts every one: a line naming no file (a cut or damaged name,
// marks out of order, bytes that are no name) is left out, and so is all text
// after a NUL byte, which ends the list. Whatever the list says, every file
// still loads with its own contents; what is left out is read from the disc
// when asked for. (A list of more than 1,023 files is the one that is cut with
// a message, above.)
struct DamagedList {
    const char* what;
    std::string list;
    const char* entries;  // marks and names of the entries in package order
};

using namespace std::string_literals;

std::string LongLine() { return std::string(4096, 'x'); }

const DamagedList kDamagedLists[] = {
    {"good", "+a.txt\r\n#b.txt\r\nc.txt\r\n", "+a.txt #b.txt c.txt"},
    {"cut inside a name", "+a.txt\r\n#b.t", "+a.txt"},
    {"cut after a mark", "+a.txt\r\n#", "+a.txt"},
    {"cut inside a line end", "+a.txt\r\n#b.txt\r", "+a.txt #b.txt"},
    {"line feeds only, no last one", "+a.txt\n#b.txt\nc.txt", "+a.txt #b.txt c.txt"},
    {"carriage returns only", "+a.txt\r#b.txt\rc.txt\r", "+a.txt #b.txt c.txt"},
    {"blank, tab and empty lines", " \t \r\n\r\n\r\n+a.txt\r\n\t\r\n#b.txt\r\nc.txt\r\n", "+a.txt #b.txt c.txt"},
    {"NUL byte ends the list", "+a.txt\r\n\0#b.txt\r\nc.txt\r\n"s, "+a.txt"},
    {"marks swapped", "#+a.txt\r\n#b.txt\r\nc.txt\r\n", "#b.txt c.txt"},
    {"mark doubled", "++a.txt\r\n#b.txt\r\nc.txt\r\n", "#b.txt c.txt"},
    {"blank inside a name", "+a .txt\r\n#b.txt\r\nc.txt\r\n", "#b.txt c.txt"},
    {"name in other letter case", "+A.TXT\r\n#b.txt\r\nc.txt\r\n", "+A.TXT #b.txt c.txt"},
    {"name outside the archives", "+../a.txt\r\n#b.txt\r\nc.txt\r\n", "#b.txt c.txt"},
    {"bytes that are no name", "+a.txt\r\n\xff\xfe\x01\x80\x7f\r\nc.txt\r\n", "+a.txt c.txt"},
    {"very long line", "+a.txt\r\n" + LongLine() + "\r\n#b.txt\r\nc.txt\r\n", "+a.txt #b.txt c.txt"},
    {"lines repeated with other marks", "+a.txt\r\n#b.txt\r\nc.txt\r\na.txt\r\n#+c.txt\r\n+#A.txt\r\n",
     "+a.txt #b.txt c.txt"},
    {"empty", "", ""},
};

class QVPackageDamagedListTest : public QVPackageTest, public ::testing::WithParamInterface<DamagedList> {};

TEST_P(QVPackageDamagedListTest, IsReadAsFarAsItNamesFilesAndLosesNothing) {
    const DamagedList& c = GetParam();
    const std::vector<RkvInputFile> files = {File("a.txt", "A"), File("b.txt", "BB"), File("c.txt", "CCC")};
    MakeDisc("P", c.list, files, files);
    testing::internal::CaptureStdout();
    int h = LoadQueued("P");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "") << "the loader says nothing of a list within its limit";
    std::string entries;
    for (int i = 0; i < QVPackage_GetEntryCount(); i++) {
        const PackageEntry* e = QVPackage_GetEntry(i);
        if (!entries.empty()) entries += ' ';
        entries += std::string(e->temp ? "+" : "") + (e->mem2 ? "#" : "") + e->name;
    }
    EXPECT_EQ(entries, c.entries);
    EXPECT_TRUE(QVPackage_QIsLoaded(h, nullptr, nullptr));
    EXPECT_EQ(LoadText("a.txt"), "A");
    EXPECT_EQ(LoadText("b.txt"), "BB");
    EXPECT_EQ(LoadText("c.txt"), "CCC");
    QVPackage_QFree(h);
}

INSTANTIATE_TEST_SUITE_P(Lists, QVPackageDamagedListTest, ::testing::ValuesIn(kDamagedLists),
                         [](const ::testing::TestParamInfo<DamagedList>& info) {
                             std::string n;
                             for (const char* p = info.param.what; *p; p++)
                                 n += isalnum((unsigned char)*p) ? *p : '_';
                             return n;
                         });

}  // namespace
