/*
 * Checks two sets of starting values: the engine defaults Game_InitSystem writes into the global
 * gQVDefaults, and the GlobalData fields that Reset restores or leaves alone. The first test
 * resets gQVDefaults before and after itself, because later tests share it.
 */
#include "game/GameSystems/Game.h"

#include <gtest/gtest.h>

#include <cstring>

#include "qv/core/Debug.h"
#include "qv/core/QVDefaults.h"

namespace {

TEST(GameTest, InitSystemSetsTheGamesEngineDefaults) {
    QVDefaults_ResetToBuiltIn();
    const char* savedVersion = gpBuildVersion;
    Game_InitSystem();
    EXPECT_FALSE(gQVDefaults.sys.lockTo30);
    EXPECT_EQ(gQVDefaults.sys.showProfileInfo, 0);
    EXPECT_STREQ(gQVDefaults.sys.pLevelExt, ".lv3");
    EXPECT_STREQ(gQVDefaults.sys.pFileServerOutDir, "Home\\WI\\");
    EXPECT_EQ(gQVDefaults.tex.mipMapBias, -1.0f);
    EXPECT_EQ(gQVDefaults.heap.trackerSize, 614400);
    EXPECT_EQ(gQVDefaults.heap.maxTempAllocs, 800);
    EXPECT_EQ(gQVDefaults.effects.maxGrassModels, 1024);
    EXPECT_EQ(gQVDefaults.effects.maxZRequests, 4);
    EXPECT_EQ(gQVDefaults.sound.maxSounds, 1024);
    EXPECT_STRNE(gpBuildVersion, "<not set>");
    gpBuildVersion = savedVersion;
    QVDefaults_ResetToBuiltIn();
}

TEST(GameTest, ResetKeepsCheatsModeAndPauseFields) {
    GlobalData g;
    EXPECT_EQ(g.gameMode, TGM_Normal);
    EXPECT_EQ(g.uniqueID, 10000);
    // The expected value is the nearest float below 1980, where floats are about 0.000122 apart,
    // so 1980.0f itself would not match.
    EXPECT_EQ(g.fGravity, 1979.9998779296875f);
    EXPECT_LT(g.fGravity, 1980.0f);
    // Fields are moved off their initial values first, so a kept field can be told from a restored
    // one.
    g.m_cheatMask = 0x204;
    g.gameMode = TGM_Hard;
    g.bPauseGame = true;
    g.bDoubleJumpEnabled = true;
    g.bBossFight = true;
    g.uniqueID = 5;
    g.vGlydScrollUpDirection = QVVector3(1, 0, 0);
    g.Reset();
    EXPECT_EQ(g.m_cheatMask, 0x204u);
    EXPECT_EQ(g.gameMode, TGM_Hard);
    EXPECT_TRUE(g.bPauseGame);
    EXPECT_TRUE(g.bDoubleJumpEnabled);
    EXPECT_FALSE(g.bBossFight);
    EXPECT_EQ(g.uniqueID, 10000);
    EXPECT_EQ(g.vGlydScrollUpDirection.y, 1.0f);
}

}  // namespace
