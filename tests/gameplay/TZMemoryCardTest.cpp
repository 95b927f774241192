// The save device's state machine over the engine's save layer, on flash
// memory in a temporary folder, driven frame by frame as the game drives it.
// A memory card's answers that flash memory never gives (no card, a card
// exchanged, a corrupt file system, an unformatted card, a failed format or
// prepare) are handed to the state's own step, as Update hands it the status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gameplay/TZMemoryCard.h"
#include "platform/NAND.h"
#include "platform/OS.h"
#include "qv/core/Timer.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/system/System.h"
#include "support/TempFolders.h"

namespace {

// The game's save files: three of 4,520 bytes.
int sCardFiles[] = {3, 4520, 4520, 4520};

std::vector<unsigned char> CardPayload(int seed) {
    std::vector<unsigned char> v(4520);
    for (size_t i = 0; i < v.size(); i++) v[i] = (unsigned char)(i * 5 + seed * 17 + 3);
    return v;
}

class TZMemoryCardTest : public ::testing::Test {
protected:
    TempFlash flash{"tzcard"};

    void SetUp() override {
        System_HostResetFrameTime();  // the layer's retries wait on the frame time
        QVMemoryCard_InitModule();
        QVMemoryCard_SetAppInfo("Title", "", sCardFiles);
        TZMemoryCard::InitModule(3);
    }
    void TearDown() override { EXPECT_TRUE(QVMemoryCardInternal_IsIdle()) << "a save request still runs"; }

    // One frame as the game runs it: the flash memory's completions come in,
    // the save layer takes its step, the device polls. Returns Update().
    int Frame() {
        NANDHostUpdate();
        QVMemoryCard_Update();
        return TZMemoryCard::Update();
    }
    // Runs frames until the device's request ends; false when it did not.
    bool Finish() {
        for (int i = 0; i < 1000; i++)
            if (Frame() == 0) return true;
        return false;
    }
    // Lets a request the layer started run out without the device seeing its
    // answer: the test hands the state another status itself.
    void LayerRunsOut() {
        for (int i = 0; i < 1000 && !QVMemoryCardInternal_IsIdle(); i++) {
            NANDHostUpdate();
            QVMemoryCard_Update();
        }
        ASSERT_TRUE(QVMemoryCardInternal_IsIdle());
    }
    // A full check of the device.
    void CheckAll() {
        card.SetState(TZMC_CheckCard);
        ASSERT_TRUE(Finish());
        ASSERT_FALSE(TZMemoryCard::WasErrorDuringLast());
    }
    void Save(int slot, const std::vector<unsigned char>& data) {
        std::vector<unsigned char> copy = data;
        card.SaveData(slot, copy.data(), (int)copy.size(), "d");
        ASSERT_TRUE(Finish());
        ASSERT_FALSE(TZMemoryCard::WasErrorDuringLast());
    }
    std::vector<unsigned char> ReadFlash(const char* name) {
        std::ifstream f(flash.Root() + "/" + name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Damages one payload byte of a save file: its check sum no longer fits.
    void Damage(const char* name) {
        std::vector<unsigned char> bytes = ReadFlash(name);
        ASSERT_GT(bytes.size(), 40u);
        bytes[40] ^= 0xFF;
        std::ofstream f(flash.Root() + "/" + name, std::ios::binary | std::ios::trunc);
        f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
    }
};

TEST_F(TZMemoryCardTest, UpdateWithoutARequestAsksNothing) {
    const int calls = NANDHostCallCount();
    EXPECT_EQ(TZMemoryCard::Update(), 0);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(NANDHostCallCount(), calls);
    EXPECT_TRUE(QVMemoryCardInternal_IsIdle());

    // The attach poll: flash memory is always there, so the layer answers at
    // once without a flash call, and the device is new to the game.
    card.SetState(TZMC_IsAttached);
    EXPECT_EQ(TZMemoryCard::Update(), 0);
    EXPECT_EQ(TZMemoryCard::state, TZMC_Idle);
    EXPECT_TRUE(card.present);
    EXPECT_TRUE(card.dirtyData) << "nothing is known of it yet";
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 1);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(NANDHostCallCount(), calls);
}

TEST_F(TZMemoryCardTest, CheckOfAnUnformattedDeviceEndsIdleWithoutThePreparedCheck) {
    const int calls = NANDHostCallCount();
    card.SetState(TZMC_CheckCard);
    EXPECT_EQ(card.formatted, 1) << "flash memory is always formatted";
    card.formatted = 0;  // a memory card that reports itself unformatted
    ASSERT_TRUE(Finish());
    EXPECT_EQ(TZMemoryCard::state, TZMC_Idle);
    EXPECT_EQ(card.formatted, 0);
    EXPECT_FALSE(card.dirtyData);
    EXPECT_TRUE(card.present);
    EXPECT_EQ(card.prepared, 0);
    EXPECT_EQ(NANDHostCallCount() - calls, 1) << "the space query alone: the save area is not looked for";
}

TEST_F(TZMemoryCardTest, FullCheckReadsTheDirectory) {
    NANDHostSetCapacity(200, 20);
    // Fresh flash memory: formatted, but the game's save area is not made yet.
    CheckAll();
    EXPECT_EQ(card.formatted, 1);
    EXPECT_EQ(card.prepared, 0);
    EXPECT_FALSE(card.corrupt);
    EXPECT_FALSE(card.dirtyData);
    EXPECT_EQ(card.freeBlocks, 200);
    EXPECT_EQ(card.freeFiles, 20);
    EXPECT_EQ(card.numFilesPresent, 0);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 1);

    // Slots 0 and 2 saved (the first save makes the save area: the blank
    // files and the banner).
    const std::vector<unsigned char> second = CardPayload(2);
    Save(0, CardPayload(1));
    OSHostAdvanceTime(OSMillisecondsToTicks(1500));
    Save(2, second);
    const TimerInfo saved = card.fileInfo[2].time;
    EXPECT_NE(saved.year, 0) << "the layer wrote the new stamp";
    CheckAll();
    EXPECT_EQ(card.prepared, 1);
    EXPECT_EQ(card.numFilesPresent, 2);
    EXPECT_TRUE(card.fileInfo[0].exists);
    EXPECT_FALSE(card.fileInfo[1].exists) << "a blank file is no save";
    EXPECT_TRUE(card.fileInfo[2].exists);
    EXPECT_EQ(memcmp(&card.fileInfo[2].time, &saved, sizeof saved), 0);
    EXPECT_EQ(memcmp(card.fileInfo[2].header, second.data(), sizeof card.fileInfo[2].header), 0);
    EXPECT_EQ(card.freeBlocks, 200 - 3 - 2);  // three data files of one block, a banner of two
    EXPECT_EQ(card.freeFiles, 20 - 4);
    EXPECT_FALSE(card.dirtyData);

    // The prepared check's other answers: a missing file (the banner gone
    // between its look-up and its opening, in a fresh run of the layer) and a
    // memory card's corrupt file system. Neither counts as prepared, and no
    // directory is read.
    QVMemoryCard_InitModule();
    QVMemoryCard_SetAppInfo("Title", "", sCardFiles);
    card.SetState(TZMC_CheckCard);
    while (TZMemoryCard::state == TZMC_CheckCard) ASSERT_EQ(Frame(), 1);
    ASSERT_EQ(TZMemoryCard::state, TZMC_CheckIsPrepared);
    NANDHostInjectResult(NANDHostCallCount(), NAND_RESULT_NOEXISTS, true);  // the banner's opening
    ASSERT_TRUE(Finish());
    EXPECT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_NOFILE);
    EXPECT_EQ(card.prepared, 0);
    EXPECT_FALSE(card.corrupt);
    EXPECT_FALSE(card.dirtyData);
    EXPECT_EQ(card.numFilesPresent, 0);
    EXPECT_FALSE(TZMemoryCard::WasErrorDuringLast());

    card.SetState(TZMC_CheckIsPrepared);
    LayerRunsOut();
    card.UpdateCheckIsPrepared(TZMC_STATUS_CORRUPTFS);
    EXPECT_EQ(TZMemoryCard::state, TZMC_Idle);
    EXPECT_EQ(card.prepared, 0);
    EXPECT_TRUE(card.corrupt);
    EXPECT_FALSE(card.dirtyData);
}

TEST_F(TZMemoryCardTest, DeletingTwoCorruptFilesRunsThreeTimes) {
    const std::vector<unsigned char> kept = CardPayload(2);
    Save(0, CardPayload(1));
    Save(1, kept);
    Save(2, CardPayload(3));
    Damage("Data0");
    Damage("Data2");
    CheckAll();
    ASSERT_EQ(card.numFilesPresent, 3);
    ASSERT_TRUE(card.fileInfo[0].corrupt && card.fileInfo[2].corrupt);
    ASSERT_FALSE(card.fileInfo[1].corrupt);

    // The files the state takes in turn: 0, then 2, then none.
    card.SetState(TZMC_DeleteCorrupted);
    std::vector<int> taken = {card.file};
    while (Frame())
        if (card.file != taken.back()) taken.push_back(card.file);
    EXPECT_EQ(taken, (std::vector<int>{0, 2}));
    EXPECT_EQ(TZMemoryCard::state, TZMC_Idle);
    EXPECT_EQ(card.file, -1);
    EXPECT_EQ(card.numFilesPresent, 1);
    EXPECT_FALSE(card.fileInfo[0].exists);
    EXPECT_TRUE(card.fileInfo[1].exists);
    EXPECT_FALSE(card.fileInfo[2].exists);
    // On flash the damaged files are blank again; the good one is untouched.
    const std::vector<unsigned char> slot1 = ReadFlash("Data1");
    for (const char* name : {"Data0", "Data2"}) {
        const std::vector<unsigned char> blank = ReadFlash(name);
        EXPECT_EQ(blank.size(), slot1.size()) << name;
        EXPECT_EQ(std::count(blank.begin(), blank.end(), 0), (long)blank.size()) << name;
    }
    CheckAll();
    EXPECT_EQ(card.numFilesPresent, 1);
    EXPECT_FALSE(card.fileInfo[1].corrupt);

    // A failed delete is an error and keeps the file.
    card.fileInfo[1].corrupt = 1;
    NANDHostInjectResult(NANDHostCallCount(), NAND_RESULT_ACCESS, true);
    card.SetState(TZMC_DeleteCorrupted);
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_TRUE(card.fileInfo[1].exists);
    EXPECT_EQ(ReadFlash("Data1"), slot1);
}

TEST_F(TZMemoryCardTest, SaveAndLoadResults) {
    CheckAll();
    OSHostAdvanceTime(OSMillisecondsToTicks(250));
    const std::vector<unsigned char> data = CardPayload(1);
    std::vector<unsigned char> copy = data;
    card.SaveData(1, copy.data(), (int)copy.size(), "d");
    EXPECT_EQ(card.file, 1);
    EXPECT_EQ(TZMemoryCard::Update(), 1) << "the save runs over several frames";
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_TRUE(card.fileInfo[1].exists);
    EXPECT_EQ(card.file, -1);
    // The layer wrote the file's new stamp into the device's entry.
    OSTime written = 0;
    ASSERT_EQ(NANDGetFileTime("Data1", &written), NAND_RESULT_OK);
    TimerInfo stamp{};
    Timer_FromTicks(written, &stamp);
    EXPECT_EQ(memcmp(&card.fileInfo[1].time, &stamp, sizeof stamp), 0);

    // A save the flash memory fails: error, the device is kept and the old
    // (blank) file stays.
    const std::vector<unsigned char> before = ReadFlash("Data2");
    NANDHostInjectResult(NANDHostCallCount() + 2, NAND_RESULT_CORRUPT, true);  // type, open, write
    card.SaveData(2, copy.data(), (int)copy.size(), "d");
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_TRUE(card.present);
    EXPECT_FALSE(card.fileInfo[2].exists);
    EXPECT_EQ(card.file, -1);
    EXPECT_EQ(ReadFlash("Data2"), before);

    // A save failing because a memory card went (-2): error, device gone.
    card.file = 2;
    card.SetState(TZMC_SaveData);
    card.UpdateSaveData(TZMC_STATUS_NOCARD);
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_FALSE(card.present);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 0);
    EXPECT_EQ(card.numFilesPresent, 0);
    EXPECT_FALSE(card.fileInfo[1].exists);
    EXPECT_EQ(card.file, -1);

    // Loads: success idle with the data back; a damaged file fails and keeps the device.
    CheckAll();
    std::vector<unsigned char> back(data.size(), 0xAB);
    card.LoadData(1, back.data(), (int)back.size());
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_EQ(back, data);
    Damage("Data1");
    card.LoadData(1, back.data(), (int)back.size());
    ASSERT_TRUE(Finish());
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_CORRUPT);
    EXPECT_TRUE(card.present);
}

TEST_F(TZMemoryCardTest, AttachPollKeepsAKnownDeviceUnlessExchanged) {
    Save(0, CardPayload(1));
    CheckAll();
    ASSERT_EQ(card.prepared, 1);
    const int calls = NANDHostCallCount();
    card.SetState(TZMC_IsAttached);
    EXPECT_EQ(TZMemoryCard::Update(), 0);
    EXPECT_FALSE(card.dirtyData);
    EXPECT_EQ(card.prepared, 1);
    EXPECT_EQ(card.numFilesPresent, 1);
    EXPECT_EQ(NANDHostCallCount(), calls);

    // A memory card's answers: exchanged (-12) drops what was known, the
    // device stays; gone (-3) drops the device.
    card.SetState(TZMC_IsAttached);
    card.UpdateIsAttached(TZMC_STATUS_CHANGED);
    EXPECT_EQ(TZMemoryCard::state, TZMC_Idle);
    EXPECT_TRUE(card.dirtyData);
    EXPECT_TRUE(card.present);
    EXPECT_EQ(card.prepared, 0);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 1);

    card.SetState(TZMC_IsAttached);
    card.UpdateIsAttached(TZMC_STATUS_NOCARD2);
    EXPECT_FALSE(card.present);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 0);
    EXPECT_EQ(TZMemoryCard::GetFirstAvailable(), nullptr);
}

TEST_F(TZMemoryCardTest, FormatAndPrepare) {
    card.SetState(TZMC_CheckCard);
    card.formatted = 0;  // a memory card that reports itself unformatted
    ASSERT_TRUE(Finish());
    // On flash memory both are done at once, without a flash call.
    const int calls = NANDHostCallCount();
    card.SetState(TZMC_Format);
    EXPECT_EQ(TZMemoryCard::Update(), 0);
    EXPECT_EQ(card.formatted, 1);
    card.SetState(TZMC_Prepare);
    EXPECT_EQ(TZMemoryCard::Update(), 0);
    EXPECT_FALSE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_EQ(card.prepared, 1);
    EXPECT_EQ(NANDHostCallCount(), calls);

    // A memory card failing either: error, and nothing gained.
    card.formatted = card.prepared = 0;
    card.SetState(TZMC_Format);
    card.UpdateFormat(QVMC_STATUS_FAILED);
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_EQ(card.formatted, 0);
    card.SetState(TZMC_Prepare);
    card.UpdatePrepare(QVMC_STATUS_FAILED);
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_EQ(card.prepared, 0);
}

}  // namespace
