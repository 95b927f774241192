#include <gtest/gtest.h>

#include "platform/HBM.h"
#include "qv/hbm/HBMHelper.h"

namespace {

TEST(HBMHelper, MenuFunctionsAreBoundByName) {
    EXPECT_TRUE(HBMHelper_InitRSOModule(false));
    EXPECT_TRUE(HBMHelper_InitRSOModule(true));  // once per run
    EXPECT_EQ(HBMHostFindSymbol("HBMCalc"), (void*)&HBMCalc);
    EXPECT_EQ(HBMHostFindSymbol("NoSuchFunction"), nullptr);
}

TEST(HBMHelper, LayoutArchiveFollowsTheConsoleLanguage) {
    struct Case {
        int language;
        const char* archive;
        int region;
    } cases[] = {{0, "homeBtn.arc", 0},     {1, "homeBtn_ENG.arc", 1}, {2, "homeBtn_GER.arc", 2},
                 {3, "homeBtn_FRA.arc", 3}, {4, "homeBtn_SPA.arc", 4}, {5, "homeBtn_ITA.arc", 5},
                 {6, "homeBtn_NED.arc", 6}, {9, "homeBtn.arc", 0},     {-1, "homeBtn.arc", 0}};
    for (const Case& c : cases) {
        int region = -5;
        EXPECT_STREQ(HBMHelper_LayoutArchive(c.language, &region), c.archive) << c.language;
        EXPECT_EQ(region, c.region) << c.language;
    }
}

TEST(HBMHelper, ProhibitionAndBackground) {
    HBMHelper_Init();
    EXPECT_TRUE(HBMHelper_IsProhibited());  // not enabled yet
    HBMHelper_Enable();
    EXPECT_FALSE(HBMHelper_IsProhibited());
    HBMHelper_Prohibit(true);
    HBMHelper_Prohibit(true);
    EXPECT_TRUE(HBMHelper_IsProhibited());
    HBMHelper_Prohibit(false);  // a flag, not a count
    EXPECT_FALSE(HBMHelper_IsProhibited());
    EXPECT_TRUE(HBMHelper_IsGameBackgroundDrawn());
    HBMHelper_DrawGameBackground(false);
    EXPECT_FALSE(HBMHelper_IsGameBackgroundDrawn());
    EXPECT_EQ(HBMHelper_GetData()->info.backFlag, 1);
    EXPECT_EQ(HBMHelper_GetData()->prohibitionIconX, 32.0f);
    EXPECT_FLOAT_EQ(HBMHelper_GetData()->info.adjust.x, 1.3684211f);
    HBMHelper_Deinit();
}

}  // namespace
