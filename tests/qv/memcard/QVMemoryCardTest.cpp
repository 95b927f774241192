#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/NAND.h"
#include "platform/OS.h"
#include "qv/core/Crc.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/memcard/SaveFormat.h"
#include "qv/system/System.h"
#include "support/TempFolders.h"

namespace fs = std::filesystem;

namespace {

int sGameFiles[] = {3, 4520, 4520, 4520};

std::vector<unsigned char> Payload(int size, int seed) {
    std::vector<unsigned char> v(size);
    for (int i = 0; i < size; i++) v[i] = (unsigned char)(i * 7 + seed * 13 + 1);
    return v;
}

unsigned BE32(const std::vector<unsigned char>& b, int at) {
    return (unsigned)b[at] << 24 | (unsigned)b[at + 1] << 16 | (unsigned)b[at + 2] << 8 | b[at + 3];
}

class MemoryCardTest : public ::testing::Test {
protected:
    TempFlash flash{"memcard"};
    const std::string dir = flash.Root();

    void SetUp() override {
        System_HostResetFrameTime();  // retries wait on the frame time
        StartRun("Test Title");
    }

    // A fresh program run: the module forgets what it examined.
    void StartRun(const char* title) {
        QVMemoryCard_InitModule();
        QVMemoryCard_SetAppInfo(title, "", sGameFiles);
    }

    // Runs frames until the request ends; returns its status.
    int Finish(int maxFrames = 1000) {
        for (int i = 0; i < maxFrames && QVMemoryCard_GetStatus(0) == QVMC_STATUS_BUSY; i++) {
            NANDHostUpdate();
            QVMemoryCard_Update();
        }
        EXPECT_TRUE(QVMemoryCardInternal_IsIdle());
        return QVMemoryCard_GetStatus(0);
    }

    int Save(int slot, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> copy = data;
        QVMemoryCard_Save(0, slot, copy.data(), (int)copy.size(), "name", nullptr);
        std::fill(copy.begin(), copy.end(), 0xEE);  // the layer copied it at once
        return Finish();
    }

    int Load(int slot, std::vector<unsigned char>* out, int size = 4520) {
        out->assign(size, 0xAB);
        QVMemoryCard_Load(0, slot, out->data(), size);
        return Finish();
    }

    std::vector<unsigned char> ReadFile(const char* name) {
        std::ifstream f(dir + "/" + name, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    void WriteFile(const char* name, const std::vector<unsigned char>& data) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f.write((const char*)data.data(), (std::streamsize)data.size());
    }
    std::vector<std::string> Listing() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MemoryCardTest, FirstSaveWritesFramedSlotBlankSlotsAndBanner) {
    std::vector<unsigned char> data = Payload(4520, 1);
    ASSERT_EQ(Save(0, data), QVMC_STATUS_OK);

    EXPECT_EQ(Listing(), (std::vector<std::string>{"Data0", "Data1", "Data2", "banner.bin"}));
    std::vector<unsigned char> file = ReadFile("Data0");
    ASSERT_EQ(file.size(), 4544u);
    EXPECT_EQ(BE32(file, 0), 4520u);
    EXPECT_EQ(BE32(file, 4), 12u);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), file.begin() + 12));
    for (int i = 4532; i < 4544; i++) EXPECT_EQ(file[i], 0) << i;
    unsigned stored = BE32(file, 8);
    std::fill(file.begin() + 8, file.begin() + 12, 0);
    EXPECT_EQ(Crc_Calculate(file.data(), (int)file.size()), stored);

    for (const char* blank : {"Data1", "Data2"}) {
        std::vector<unsigned char> b = ReadFile(blank);
        EXPECT_EQ(b.size(), 4544u) << blank;
        EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](unsigned char c) { return c == 0; })) << blank;
    }
    int bannerLength = 0;
    const NANDBanner* banner = QVMemoryCard_GetBanner(&bannerLength);
    std::vector<unsigned char> onFlash = ReadFile("banner.bin");
    ASSERT_EQ((int)onFlash.size(), bannerLength);
    EXPECT_EQ(memcmp(onFlash.data(), banner, bannerLength), 0);
    EXPECT_EQ(memcmp(onFlash.data(), "WIBN", 4), 0);

    // The directory lists the saved slot with its first payload bytes, and
    // the blank slots as not existing.
    QVMemoryCardFileInfo infos[3] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(infos[0].exists, 1);
    EXPECT_EQ(infos[0].corrupt, 0);
    EXPECT_EQ(infos[0].size, 4544);
    EXPECT_EQ(infos[0].blocks, 1);
    EXPECT_EQ(memcmp(infos[0].header, data.data(), 128), 0);
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(infos[i].exists, 0) << i;
        EXPECT_EQ(infos[i].corrupt, 0) << i;
    }

    std::vector<unsigned char> back;
    ASSERT_EQ(Load(0, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, data);
}

TEST_F(MemoryCardTest, LaterSaveInTheSameRunGoesStraightToTheSlotFile) {
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    int calls = NANDHostCallCount();
    ASSERT_EQ(Save(0, Payload(4520, 2)), QVMC_STATUS_OK);
    EXPECT_EQ(NANDHostCallCount() - calls, 4);  // type, open, write, close
    std::vector<unsigned char> back;
    ASSERT_EQ(Load(0, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, Payload(4520, 2));
}

TEST_F(MemoryCardTest, ChangedPayloadByteFailsTheLoadAndLeavesTheFile) {
    ASSERT_EQ(Save(1, Payload(4520, 3)), QVMC_STATUS_OK);
    std::vector<unsigned char> file = ReadFile("Data1");
    file[12 + 100] ^= 0x01;
    WriteFile("Data1", file);
    std::vector<unsigned char> back;
    EXPECT_EQ(Load(1, &back), QVMC_STATUS_CORRUPT);
    EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](unsigned char c) { return c == 0xAB; }));
    EXPECT_EQ(ReadFile("Data1"), file);

    QVMemoryCardFileInfo infos[3] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(infos[1].exists, 1);
    EXPECT_EQ(infos[1].corrupt, 1);
}

TEST_F(MemoryCardTest, MissingSlotLoadsAsNoFile) {
    std::vector<unsigned char> back;
    EXPECT_EQ(Load(2, &back), QVMC_STATUS_NOFILE);
    EXPECT_TRUE(Listing().empty());
    QVMemoryCardFileInfo infos[3] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    EXPECT_EQ(Finish(), QVMC_STATUS_OK);
    for (auto& i : infos) EXPECT_EQ(i.exists, 0);
}

TEST_F(MemoryCardTest, FullFlashEndsWithNoSpaceAndWritesNothing) {
    struct Case {
        unsigned blocks, files;
    } cases[] = {{1, 100}, {100, 3}, {0, 0}};
    for (const Case& c : cases) {
        NANDHostSetCapacity(c.blocks, c.files);
        StartRun("Test Title");
        EXPECT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_NOSPACE) << c.blocks << " " << c.files;
        EXPECT_TRUE(Listing().empty());
    }
}

TEST_F(MemoryCardTest, SpaceQueryAnswersFreeBlocksAndFiles) {
    NANDHostSetCapacity(100, 50);
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    int blocks = -1, files = -1, type = 0, formatted = 0;
    QVMemoryCard_GetInfo(0, &blocks, &files, &type, &formatted);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(formatted, 1);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(blocks, 100 - 3 - 2);  // three data files of one block, a banner of two
    EXPECT_EQ(files, 50 - 4);
}

// Every flash call of a save, failed in turn (when started and when
// completing), leaves the previous save loadable, and no half file.
TEST_F(MemoryCardTest, SaveCutOffAtAnyStepKeepsThePreviousSave) {
    std::vector<unsigned char> before = Payload(4520, 4), after = Payload(4520, 5);
    const int writeCall = 3;  // calls: banner type, slot type, open, write, close
    for (bool onCompletion : {false, true}) {
        for (int cut = 0;; cut++) {
            fs::remove_all(dir);
            NANDHostSetRoot(dir.c_str());
            StartRun("Test Title");
            ASSERT_EQ(Save(0, before), QVMC_STATUS_OK);
            StartRun("Test Title");  // a new run: the banner is examined again
            int base = NANDHostCallCount();
            NANDHostInjectResult(base + cut, NAND_RESULT_UNKNOWN, onCompletion);
            int status = Save(0, after);
            bool reached = NANDHostCallCount() > base + cut;
            if (!reached) NANDHostReset();  // drop the unused injection
            std::vector<unsigned char> back;
            ASSERT_EQ(Load(0, &back), QVMC_STATUS_OK) << "cut " << cut;
            if (!reached) {
                EXPECT_EQ(status, QVMC_STATUS_OK);
                EXPECT_EQ(back, after);
                break;
            }
            EXPECT_EQ(status, QVMC_STATUS_FAILED) << "cut " << cut;
            // Up to the end of the write the old save stays; once the whole
            // image is written, a failed close may leave the new one. Never half.
            if (cut <= writeCall)
                EXPECT_EQ(back, before) << "cut " << cut;
            else
                EXPECT_TRUE(back == before || back == after) << "cut " << cut;
            for (auto& n : Listing()) EXPECT_EQ(n.find(".nandtmp"), std::string::npos) << n;
            ASSERT_LT(cut, 50);
        }
    }
}

TEST_F(MemoryCardTest, ShortWriteFailsAndKeepsTheOldFile) {
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    int base = NANDHostCallCount();
    NANDHostInjectResult(base + 2, 100, true);  // type, open, then the write moves 100 bytes
    EXPECT_EQ(Save(0, Payload(4520, 2)), QVMC_STATUS_FAILED);
    std::vector<unsigned char> back;
    ASSERT_EQ(Load(0, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, Payload(4520, 1));
}

TEST_F(MemoryCardTest, FlashFillingUpDuringTheWriteIsNoSpace) {
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    int base = NANDHostCallCount();
    NANDHostInjectResult(base + 2, NAND_RESULT_MAXBLOCKS, true);  // type, open, then the write
    EXPECT_EQ(Save(0, Payload(4520, 2)), QVMC_STATUS_NOSPACE);
    std::vector<unsigned char> back;
    ASSERT_EQ(Load(0, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, Payload(4520, 1));
}

TEST_F(MemoryCardTest, BusyIsRetriedFiveTimes) {
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    for (int busy : {5, 6}) {
        int base = NANDHostCallCount();
        // The type query answers busy `busy` times, alternating start and completion.
        for (int i = 0; i < busy; i++) NANDHostInjectResult(base + i, NAND_RESULT_BUSY, i % 2 == 1);
        int status = Save(0, Payload(4520, busy));
        if (busy == 5) {
            EXPECT_EQ(status, QVMC_STATUS_OK);
        } else {
            EXPECT_EQ(status, QVMC_STATUS_FAILED);
        }
    }
}

TEST_F(MemoryCardTest, ResultCodesOutsideTheTableEndTheRequest) {
    for (s32 code : {NAND_RESULT_NOTEMPTY, NAND_RESULT_EXISTS, (s32)-99, (s32)7}) {
        int base = NANDHostCallCount();
        NANDHostInjectResult(base, code, true);
        std::vector<unsigned char> back;
        EXPECT_EQ(Load(0, &back), QVMC_STATUS_FAILED) << code;
    }
}

TEST_F(MemoryCardTest, HostileSaveFilesAreRefused) {
    std::vector<unsigned char> back;
    // Longer than the work buffer.
    WriteFile("Data0", std::vector<unsigned char>(60000, 0));
    EXPECT_EQ(Load(0, &back), QVMC_STATUS_CORRUPT);
    // A valid frame with a stored size larger than the caller's buffer.
    ASSERT_EQ(Save(1, Payload(4520, 1)), QVMC_STATUS_OK);
    EXPECT_EQ(Load(1, &back, 1000), QVMC_STATUS_CORRUPT);
    EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](unsigned char c) { return c == 0xAB; }));
    // A size field claiming more than was read: no copy, and the directory
    // never computes a CRC past the bytes it read.
    std::vector<unsigned char> file = ReadFile("Data1");
    file[0] = 0x00, file[1] = 0x10, file[2] = 0x00, file[3] = 0x00;
    WriteFile("Data2", file);
    EXPECT_EQ(Load(2, &back), QVMC_STATUS_CORRUPT);
    file[0] = 0x80;  // negative
    WriteFile("Data2", file);
    EXPECT_EQ(Load(2, &back), QVMC_STATUS_CORRUPT);
    QVMemoryCardFileInfo infos[3] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(infos[0].corrupt, 1);
    EXPECT_EQ(infos[1].corrupt, 0);
    EXPECT_EQ(infos[2].corrupt, 1);
}

// Corruptions of one good file: each loads as corrupt, with a message naming
// the file, and the caller's buffer and the good save are left alone.
TEST_F(MemoryCardTest, DamagedSaveFilesAreRefusedWithAMessage) {
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    const std::vector<unsigned char> good = ReadFile("Data0");
    auto patched = [&](int field, u32 value) {
        std::vector<unsigned char> b = good;
        SavePut32(b.data(), field, value);
        return b;
    };
    auto flipped = [&](size_t at) {
        std::vector<unsigned char> b = good;
        b[at] ^= 1;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<unsigned char> image;
    } cases[] = {
        {"cut to its first 32 bytes", std::vector<unsigned char>(good.begin(), good.begin() + QVMC_FILE_ALIGN)},
        {"cut by 32 bytes", std::vector<unsigned char>(good.begin(), good.end() - QVMC_FILE_ALIGN)},
        {"payload byte changed", flipped(QVMC_HEADER_SIZE + 100)},
        {"padding byte changed", flipped(good.size() - 1)},
        {"stored crc changed", flipped(QVMC_HEADER_CRC)},
        {"size past the end", patched(QVMC_HEADER_PAYLOAD_SIZE, 0x100000)},
        {"negative size", patched(QVMC_HEADER_PAYLOAD_SIZE, 0x80000000u)},
        {"header length past the end", patched(QVMC_HEADER_LENGTH, 5000)},
        {"negative header length", patched(QVMC_HEADER_LENGTH, 0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("Data1", c.image);
        std::vector<unsigned char> back;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Load(1, &back), QVMC_STATUS_CORRUPT);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Data1"), std::string::npos);
        EXPECT_TRUE(std::all_of(back.begin(), back.end(), [](unsigned char v) { return v == 0xAB; }));
    }
    std::vector<unsigned char> back;
    EXPECT_EQ(Load(0, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, Payload(4520, 1));
}

// The directory and the load judge a file by one rule, the CRC over its
// padded frame: a good save with bytes appended lists good and loads; one
// whose CRC was made over the whole longer file lists damaged and is refused.
TEST_F(MemoryCardTest, TheListAndTheLoadAgreeOnAFileLongerThanItsFrame) {
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    const std::vector<unsigned char> good = ReadFile("Data0");
    std::vector<unsigned char> appended = good;
    appended.insert(appended.end(), QVMC_FILE_ALIGN, 0x5A);
    std::vector<unsigned char> wholeCrc = appended;
    SavePut32(wholeCrc.data(), QVMC_HEADER_CRC, 0);
    SavePut32(wholeCrc.data(), QVMC_HEADER_CRC, Crc_Calculate(wholeCrc.data(), (int)wholeCrc.size()));
    WriteFile("Data1", appended);
    WriteFile("Data2", wholeCrc);
    QVMemoryCardFileInfo infos[3] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    std::vector<unsigned char> back;
    EXPECT_EQ(infos[1].corrupt, 0);
    EXPECT_EQ(Load(1, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, Payload(4520, 1));
    EXPECT_EQ(infos[2].corrupt, 1);
    EXPECT_EQ(Load(2, &back), QVMC_STATUS_CORRUPT);
}

TEST_F(MemoryCardTest, PreparedCheckKeepsAMatchingBannerAndRewritesAnother) {
    QVMemoryCard_IsPrepared(0);
    EXPECT_EQ(Finish(), QVMC_STATUS_FAILED);  // no banner yet
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);

    StartRun("Test Title");
    QVMemoryCard_IsPrepared(0);
    EXPECT_EQ(Finish(), QVMC_STATUS_OK);
    int calls = NANDHostCallCount();
    QVMemoryCard_IsPrepared(0);  // answered from memory
    EXPECT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_OK);
    EXPECT_EQ(NANDHostCallCount(), calls);

    StartRun("Another Title");
    QVMemoryCard_IsPrepared(0);
    EXPECT_EQ(Finish(), QVMC_STATUS_OK);
    int length = 0;
    const NANDBanner* banner = QVMemoryCard_GetBanner(&length);
    std::vector<unsigned char> onFlash = ReadFile("banner.bin");
    ASSERT_EQ((int)onFlash.size(), length);
    EXPECT_EQ(memcmp(onFlash.data(), banner, length), 0);
    std::vector<unsigned char> back;
    EXPECT_EQ(Load(0, &back), QVMC_STATUS_OK);  // the saves stay
}

TEST_F(MemoryCardTest, FirstSaveWithoutBannerKeepsOtherSlotsSaves) {
    ASSERT_EQ(Save(1, Payload(4520, 1)), QVMC_STATUS_OK);
    fs::remove(dir + "/banner.bin");  // say, a banner rewrite cut off after its delete
    StartRun("Test Title");
    ASSERT_EQ(Save(0, Payload(4520, 2)), QVMC_STATUS_OK);
    std::vector<unsigned char> back;
    ASSERT_EQ(Load(1, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, Payload(4520, 1));
    EXPECT_TRUE(fs::exists(dir + "/banner.bin"));
}

TEST_F(MemoryCardTest, DeleteLeavesABlankSlot) {
    ASSERT_EQ(Save(2, Payload(4520, 1)), QVMC_STATUS_OK);
    QVMemoryCard_Delete(0, 2);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    std::vector<unsigned char> blank = ReadFile("Data2");
    EXPECT_EQ(blank, std::vector<unsigned char>(4544, 0));
    QVMemoryCardFileInfo infos[3] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(infos[2].exists, 0);
}

TEST_F(MemoryCardTest, BannerTitleAndCounts) {
    StartRun("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");  // 30 characters
    const NANDBanner* b = QVMemoryCard_GetBanner(nullptr);
    for (int i = 0; i < 21; i++) EXPECT_EQ(b->comment[0][i * 2 + 1], (unsigned char)"ABCDEFGHIJKLMNOPQRSTU"[i]);
    EXPECT_EQ(b->comment[0][21 * 2 + 1], 0);
    StartRun("Caf\xC3\xA9");  // UTF-8 text becomes one unit per character
    EXPECT_EQ(b->comment[0][3 * 2], 0x00);
    EXPECT_EQ(b->comment[0][3 * 2 + 1], 0xE9);
    EXPECT_EQ(b->comment[0][4 * 2 + 1], 0);
    EXPECT_EQ(QVMemoryCard_TotalFilesRequired(), 4);
    EXPECT_EQ(QVMemoryCard_CalculateFileSize(), 12);
    EXPECT_EQ(QVMemoryCard_PaddedLength(4520), 4544);
}

// A file cut off before the end of its header (a save interrupted between
// creating and writing it) is judged on its own bytes, never on what an
// earlier request left in the work buffer.
TEST_F(MemoryCardTest, FileShorterThanItsHeaderIsCorrupt) {
    ASSERT_EQ(Save(0, Payload(4520, 3)), QVMC_STATUS_OK);
    std::vector<unsigned char> back;
    // An empty file has no frame; an 8-byte one is a short read of 32.
    const struct {
        size_t length;
        int status;
    } cases[] = {{0, QVMC_STATUS_CORRUPT}, {8, QVMC_STATUS_FAILED}};
    for (const auto& c : cases) {
        size_t length = c.length;
        // A blank image read last leaves zeros behind; a real one its header.
        WriteFile("Data2", std::vector<unsigned char>(QVMemoryCard_PaddedLength(4520), 0));
        QVMemoryCardFileInfo infos[3] = {};
        QVMemoryCard_GetDirInfo(0, infos);
        ASSERT_EQ(Finish(), QVMC_STATUS_OK);
        WriteFile("Data1", std::vector<unsigned char>(length, 0));
        EXPECT_EQ(Load(1, &back), c.status) << length;
        memset(infos, 0, sizeof infos);
        QVMemoryCard_GetDirInfo(0, infos);
        ASSERT_EQ(Finish(), QVMC_STATUS_OK);
        EXPECT_EQ(infos[1].exists, 1) << length;
        EXPECT_EQ(infos[1].corrupt, 1) << length;
    }
}

// A request abandoned by IsAttached while its call is on its way: the late
// completion must not be taken as the answer of the next request's call.
TEST_F(MemoryCardTest, LateCompletionOfAnAbandonedRequestIsIgnored) {
    std::vector<unsigned char> data = Payload(4520, 5);
    ASSERT_EQ(Save(2, data), QVMC_STATUS_OK);
    StartRun("Test Title");
    QVMemoryCard_IsPrepared(0);  // banner type query queued
    EXPECT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_BUSY);
    QVMemoryCard_IsAttached(0);
    EXPECT_TRUE(QVMemoryCardInternal_IsIdle());
    std::vector<unsigned char> back;
    EXPECT_EQ(Load(2, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, data);
}

// A load abandoned while its read is on the way, then a save at once: the
// late read lands in the work buffer over the framed image, and the save
// fails rather than write another file's bytes into its slot.
TEST_F(MemoryCardTest, SaveAfterAnAbandonedReadNeverWritesTheReadBytes) {
    ASSERT_EQ(Save(1, Payload(4520, 1)), QVMC_STATUS_OK);
    ASSERT_EQ(Save(2, Payload(4520, 2)), QVMC_STATUS_OK);
    std::vector<unsigned char> before = ReadFile("Data2");
    std::vector<unsigned char> back(4520);
    int base = NANDHostCallCount();
    QVMemoryCard_Load(0, 1, back.data(), (int)back.size());
    for (int i = 0; i < 100 && NANDHostCallCount() - base < 3; i++) {  // open, length, read
        NANDHostUpdate();
        QVMemoryCard_Update();
    }
    ASSERT_EQ(NANDHostCallCount() - base, 3);
    ASSERT_EQ(NANDHostPendingCount(), 1);
    QVMemoryCard_IsAttached(0);
    std::vector<unsigned char> fresh = Payload(4520, 9);
    EXPECT_EQ(Save(2, fresh), QVMC_STATUS_FAILED);
    EXPECT_EQ(ReadFile("Data2"), before);
    EXPECT_EQ(Save(2, fresh), QVMC_STATUS_OK);
    ASSERT_EQ(Load(2, &back), QVMC_STATUS_OK);
    EXPECT_EQ(back, fresh);
}

// Completions come from the flash library's alarm while the frame loop runs
// the request machine: a second thread fires the alarms here as the timer
// thread does in a real-time run (run it in a ThreadSanitizer build to see
// state shared without the interrupt lock).
TEST_F(MemoryCardTest, CompletionsFromTheAlarmThreadBesideTheFrameLoop) {
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        while (!stop.load()) {
            OSHostAdvanceTime(OSMillisecondsToTicks(2));
            std::this_thread::yield();
        }
    });
    struct Join {
        std::atomic<bool>& stop;
        std::thread& t;
        ~Join() {
            stop.store(true);
            t.join();
        }
    } join{stop, timer};
    // Runs the request machine until the request ends; the bound is generous
    // because the other thread's progress depends on how busy the machine is.
    auto finish = [] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (QVMemoryCard_GetStatus(0) == QVMC_STATUS_BUSY && std::chrono::steady_clock::now() < deadline) {
            QVMemoryCard_Update();
            std::this_thread::yield();
        }
    };
    std::vector<unsigned char> back(4520);
    for (int round = 0; round < 6; round++) {
        std::vector<unsigned char> data = Payload(4520, round);
        QVMemoryCard_Save(0, round % 3, data.data(), (int)data.size(), "", nullptr);
        finish();
        ASSERT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_OK) << round;
        if (round == 3) {
            QVMemoryCard_IsPrepared(0);
            QVMemoryCard_IsAttached(0);  // abandons it, perhaps with its call on the way
        }
        QVMemoryCard_Load(0, round % 3, back.data(), (int)back.size());
        finish();
        ASSERT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_OK) << round;
        EXPECT_EQ(back, data) << round;
    }
}

TEST_F(MemoryCardTest, BadArgumentsAreRefusedAtOnce) {
    std::vector<unsigned char> big(51200);
    QVMemoryCard_Save(0, 0, big.data(), (int)big.size(), "", nullptr);
    EXPECT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_FAILED);
    QVMemoryCard_Save(0, 3, big.data(), 10, "", nullptr);
    EXPECT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_FAILED);
    EXPECT_TRUE(QVMemoryCardInternal_IsIdle());
    EXPECT_TRUE(Listing().empty());
}

}  // namespace

// ---- the banner's images come from "Banner.tpl" and "Icons.tpl" -------------

#include "platform/TPL.h"
#include "qv/file/QVArchive.h"

namespace {

int sIconCount = 3;
size_t sIconsCut = 0;  // bytes cut from the end of an already bound "Icons.tpl"

// A palette of `count` RGB5A3 images of w x h whose texels all hold `fill + i`.
std::vector<unsigned char> Palette(int count, int w, int h, unsigned char fill) {
    size_t at = (8 + 16 * (size_t)count + 31) & ~(size_t)31;
    std::vector<unsigned char> f(at, 0);
    memcpy(f.data(), "QTPL", 4);
    f[7] = (unsigned char)count;
    for (int i = 0; i < count; i++) {
        unsigned size = (unsigned)(w * h * 2);
        unsigned char* d = &f[8 + 16 * i];
        d[0] = (unsigned char)(w >> 8), d[1] = (unsigned char)w, d[2] = (unsigned char)(h >> 8), d[3] = (unsigned char)h;
        d[7] = 5;
        for (int k = 0; k < 4; k++) d[8 + k] = (unsigned char)(at >> (24 - 8 * k)), d[12 + k] = (unsigned char)(size >> (24 - 8 * k));
        f.resize(at + size, (unsigned char)(fill + i));
        at += size;
    }
    return f;
}

void* ServePalettes(const char* name, int* size, void* buffer, int capacity, int* flags) {
    std::vector<unsigned char> f;
    if (strcmp(name, "Banner.tpl") == 0) {
        f = Palette(1, 192, 64, 0x40);
    } else if (strcmp(name, "Icons.tpl") == 0) {
        f = Palette(sIconCount, 48, 48, 0x10);
        if (sIconsCut) {
            TPLBind(f.data(), (u32)f.size());
            f.resize(f.size() - sIconsCut);
        }
    } else {
        return nullptr;
    }
    void* p = malloc(f.size());
    memcpy(p, f.data(), f.size());
    if (size) *size = (int)f.size();
    return p;
}

class MemoryCardBannerTest : public MemoryCardTest {
protected:
    QVArchiveLoadIntercept previous = nullptr;
    void SetUp() override {
        sIconCount = 3;
        sIconsCut = 0;
        previous = QVArchive_SetLoadInterceptHandler(ServePalettes);
        MemoryCardTest::SetUp();
    }
    void TearDown() override {
        QVArchive_SetLoadInterceptHandler(previous);
        MemoryCardTest::TearDown();
    }
};

TEST_F(MemoryCardBannerTest, ImagesAndIconSpeedsGoIntoTheBanner) {
    int length = 0;
    const NANDBanner* b = QVMemoryCard_GetBanner(&length);
    EXPECT_EQ(length, 24736 + 3 * 4608);
    EXPECT_EQ(NANDGetIconSpeed(b), 0x2A);  // three icons at speed 2, then 0
    EXPECT_EQ(b->bannerTexture[0], 0x40);
    EXPECT_EQ(b->bannerTexture[24575], 0x40);
    for (int i = 0; i < 3; i++) EXPECT_EQ(b->iconTexture[i][4607], 0x10 + i);
    EXPECT_EQ(b->iconTexture[3][0], 0);
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    EXPECT_EQ(ReadFile("banner.bin").size(), (size_t)length);
}

TEST_F(MemoryCardBannerTest, AnotherIconCountRewritesTheBanner) {
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    sIconCount = 2;
    StartRun("Test Title");
    QVMemoryCard_IsPrepared(0);
    EXPECT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(ReadFile("banner.bin").size(), 24736u + 2 * 4608);
}

TEST_F(MemoryCardBannerTest, ABoundPaletteCutShortIsDamaged) {
    sIconsCut = 4000;  // the last icon's texels run past the file
    StartRun("Test Title");
    int length = 0;
    const NANDBanner* b = QVMemoryCard_GetBanner(&length);
    EXPECT_EQ(length, 24736);
    EXPECT_EQ(NANDGetIconSpeed(b), 0);
    EXPECT_EQ(b->iconTexture[0][0], 0);
}

TEST_F(MemoryCardBannerTest, EightIconsAtMostAndTheirBannerChecksOut) {
    sIconCount = 10;
    StartRun("Test Title");
    int length = 0;
    QVMemoryCard_GetBanner(&length);
    EXPECT_EQ(length, 24736 + 8 * 4608);
    ASSERT_EQ(Save(0, Payload(4520, 1)), QVMC_STATUS_OK);
    StartRun("Test Title");
    int calls = NANDHostCallCount();
    QVMemoryCard_IsPrepared(0);
    EXPECT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(NANDHostCallCount() - calls, 5);  // type, open, length, read, close: no rewrite
}

TEST_F(MemoryCardTest, SaveAndDirectoryGiveTheFilesWriteTime) {
    OSHostAdvanceTime(OSMillisecondsToTicks(250));
    TimerInfo stamp{};
    std::vector<unsigned char> data = Payload(4520, 4);
    QVMemoryCard_Save(0, 1, data.data(), 4520, "name", &stamp);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    OSCalendarTime now;
    OSTicksToCalendarTime(OSGetTime(), &now);
    EXPECT_EQ(stamp.year, now.year);
    EXPECT_EQ(stamp.month, now.mon + 1);
    EXPECT_NE(stamp.year, 0);

    QVMemoryCardFileInfo infos[3] = {};
    QVMemoryCard_GetDirInfo(0, infos);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    ASSERT_TRUE(infos[1].exists);
    EXPECT_EQ(memcmp(&infos[1].time, &stamp, sizeof stamp), 0);

    // A later save of the slot gives a later stamp, which the directory sees.
    OSHostAdvanceTime(OSMillisecondsToTicks(1));
    TimerInfo again{};
    QVMemoryCard_Save(0, 1, data.data(), 4520, "name", &again);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    TimerInfo d;
    Timer_GetDifference(&d, &stamp, &again);
    EXPECT_TRUE(d.milliseconds != 0 || d.seconds != 0);
    QVMemoryCard_GetDirInfo(0, infos);
    ASSERT_EQ(Finish(), QVMC_STATUS_OK);
    EXPECT_EQ(memcmp(&infos[1].time, &again, sizeof again), 0);
}

}  // namespace
