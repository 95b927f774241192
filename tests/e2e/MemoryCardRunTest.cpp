// A save made from the frame loop: the power button waits for it.
#include <filesystem>
#include <vector>

#include "platform/NAND.h"
#include "qv/memcard/QVMemoryCard.h"
#include "qv/system/SystemFixture.h"
#include "support/TempFolders.h"

namespace {

int sFiles[] = {3, 4520, 4520, 4520};
unsigned char sPayload[4520];
int sStatusAtPower = 99;

class SaveInTheLoop : public StartedSystem {};

TEST_F(SaveInTheLoop, PowerOffWaitsUntilTheSaveIsWritten) {
    TempFlash flash("saveloop");
    const std::string dir = flash.Root();
    ASSERT_EQ(NANDInit(), NAND_RESULT_OK);  // the reset stopped the pump that start-up armed
    for (int i = 0; i < 4520; i++) sPayload[i] = (unsigned char)(i * 3);
    sOnUpdate = [](int frame) {
        if (frame == 1) {
            QVMemoryCard_SetAppInfo("Title", "", sFiles);
            QVMemoryCard_Save(0, 0, sPayload, 4520, "", nullptr);
        }
        if (frame == 2) {
            sStatusAtPower = QVMemoryCard_GetStatus(0);
            OSHostRaisePower();
        }
        return 0;
    };
    EXPECT_EQ(RunLoop(), OSHOST_EXIT_SHUTDOWN);
    EXPECT_EQ(sStatusAtPower, QVMC_STATUS_BUSY);
    EXPECT_EQ(QVMemoryCard_GetStatus(0), QVMC_STATUS_OK);
    EXPECT_GT(sUpdates, 2);  // the loop went on until the save was done
    EXPECT_EQ(std::filesystem::file_size(dir + "/Data0"), 4544u);
    EXPECT_TRUE(std::filesystem::exists(dir + "/banner.bin"));
}

}  // namespace
