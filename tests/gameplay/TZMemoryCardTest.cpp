#include <gtest/gtest.h>

#include "gameplay/TZMemoryCard.h"
#include "support/gameplay/TestMemoryCardLayer.h"

namespace {

class TZMemoryCardTest : public ::testing::Test {
protected:
    TestMemoryCardLayer& layer = TestCardLayer();
    void SetUp() override {
        layer.Clear();
        TZMemoryCard::InitModule(3);
    }
    // Answers the running request with `status` and updates once.
    int Answer(int status) {
        layer.status = status;
        return TZMemoryCard::Update();
    }
    // A full check of a formatted, prepared device holding `files`.
    void CheckPrepared() {
        card.SetState(TZMC_CheckCard);
        ASSERT_EQ(Answer(QVMC_STATUS_OK), 1);  // information in: prepared check
        ASSERT_EQ(Answer(QVMC_STATUS_OK), 1);  // prepared: directory
        ASSERT_EQ(Answer(QVMC_STATUS_OK), 0);
    }
};

TEST_F(TZMemoryCardTest, UpdateWithoutARequestAsksNothing) {
    EXPECT_EQ(TZMemoryCard::Update(), 0);
    EXPECT_TRUE(layer.calls.empty());
    card.SetState(TZMC_IsAttached);
    EXPECT_EQ(TZMemoryCard::Update(), 1);  // busy
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_EQ(TZMemoryCard::Update(), 0);
    EXPECT_EQ(layer.calls.size(), 1u);
}

TEST_F(TZMemoryCardTest, CheckOfAnUnformattedDeviceEndsIdleWithoutThePreparedCheck) {
    layer.formatted = 0;
    card.SetState(TZMC_CheckCard);
    EXPECT_EQ(TZMemoryCard::Update(), 1);
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_EQ(TZMemoryCard::state, TZMC_Idle);
    EXPECT_EQ(card.formatted, 0);
    EXPECT_FALSE(card.dirtyData);
    EXPECT_TRUE(card.present);
    EXPECT_EQ(layer.Count("IsPrepared"), 0);
}

TEST_F(TZMemoryCardTest, FullCheckReadsTheDirectory) {
    layer.dir[0].exists = 1;
    layer.dir[2].exists = 1;
    layer.dir[2].time.seconds = 7;
    CheckPrepared();
    EXPECT_EQ(card.prepared, 1);
    EXPECT_EQ(card.numFilesPresent, 2);
    EXPECT_EQ(card.fileInfo[2].time.seconds, 7);
    EXPECT_EQ(card.freeBlocks, 100);
    EXPECT_FALSE(card.dirtyData);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 1);

    // The prepared check's answers: missing save area, a corrupt file system.
    for (int status : {(int)QVMC_STATUS_NOFILE, (int)TZMC_STATUS_CORRUPTFS}) {
        card.SetState(TZMC_CheckCard);
        Answer(QVMC_STATUS_OK);
        EXPECT_EQ(Answer(status), 0);
        EXPECT_EQ(card.prepared, 0);
        EXPECT_EQ(card.corrupt, status == TZMC_STATUS_CORRUPTFS);
        EXPECT_FALSE(card.dirtyData);
    }
}

TEST_F(TZMemoryCardTest, DeletingTwoCorruptFilesRunsThreeTimes) {
    for (int i : {0, 1, 2}) layer.dir[i].exists = 1;
    layer.dir[0].corrupt = layer.dir[2].corrupt = 1;
    CheckPrepared();
    ASSERT_EQ(card.numFilesPresent, 3);
    layer.calls.clear();
    card.SetState(TZMC_DeleteCorrupted);
    EXPECT_EQ(card.file, 0);
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 1);
    EXPECT_EQ(card.file, 2);
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_EQ(TZMemoryCard::state, TZMC_Idle);
    EXPECT_EQ(card.file, -1);
    EXPECT_EQ(card.numFilesPresent, 1);
    EXPECT_EQ(layer.calls, (std::vector<std::string>{"Delete 0", "Delete 2"}));
    EXPECT_TRUE(card.fileInfo[1].exists);

    // A failed delete is an error and keeps the file.
    card.fileInfo[1].corrupt = 1;
    card.SetState(TZMC_DeleteCorrupted);
    EXPECT_EQ(Answer(QVMC_STATUS_FAILED), 0);
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_TRUE(card.fileInfo[1].exists);
}

TEST_F(TZMemoryCardTest, SaveAndLoadResults) {
    CheckPrepared();
    char data[16] = {};
    layer.saveTime.minutes = 42;
    card.SaveData(1, data, 16, "d");
    EXPECT_EQ(card.fileInfo[1].time.minutes, 42);  // the layer writes the new stamp
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_TRUE(card.fileInfo[1].exists);
    EXPECT_EQ(card.file, -1);
    EXPECT_FALSE(TZMemoryCard::WasErrorDuringLast());

    // A save failing because the device went: error, device gone.
    card.SaveData(2, data, 16, "d");
    EXPECT_EQ(Answer(TZMC_STATUS_NOCARD), 0);
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_FALSE(card.present);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 0);
    EXPECT_EQ(card.numFilesPresent, 0);
    EXPECT_FALSE(card.fileInfo[1].exists);
    EXPECT_EQ(card.file, -1);

    // Loads: success idle; a plain failure keeps the device.
    CheckPrepared();
    card.LoadData(1, data, 16);
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_FALSE(TZMemoryCard::WasErrorDuringLast());
    card.LoadData(1, data, 16);
    EXPECT_EQ(Answer(QVMC_STATUS_CORRUPT), 0);
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_TRUE(card.present);
}

TEST_F(TZMemoryCardTest, AttachPollKeepsAKnownDeviceUnlessExchanged) {
    CheckPrepared();
    card.SetState(TZMC_IsAttached);
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_FALSE(card.dirtyData);
    EXPECT_EQ(card.prepared, 1);

    card.SetState(TZMC_IsAttached);
    EXPECT_EQ(Answer(TZMC_STATUS_CHANGED), 0);
    EXPECT_TRUE(card.dirtyData);
    EXPECT_TRUE(card.present);
    EXPECT_EQ(card.prepared, 0);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 1);

    card.SetState(TZMC_IsAttached);
    EXPECT_EQ(Answer(TZMC_STATUS_NOCARD2), 0);
    EXPECT_FALSE(card.present);
    EXPECT_EQ(TZMemoryCard::numCardsPresent, 0);
    EXPECT_EQ(TZMemoryCard::GetFirstAvailable(), nullptr);
}

TEST_F(TZMemoryCardTest, FormatAndPrepare) {
    layer.formatted = 0;
    card.SetState(TZMC_CheckCard);
    Answer(QVMC_STATUS_OK);
    card.SetState(TZMC_Format);
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_EQ(card.formatted, 1);
    card.SetState(TZMC_Prepare);
    EXPECT_EQ(Answer(QVMC_STATUS_FAILED), 0);
    EXPECT_TRUE(TZMemoryCard::WasErrorDuringLast());
    EXPECT_EQ(card.prepared, 0);
    card.SetState(TZMC_Prepare);
    EXPECT_EQ(Answer(QVMC_STATUS_OK), 0);
    EXPECT_EQ(card.prepared, 1);
}

}  // namespace
