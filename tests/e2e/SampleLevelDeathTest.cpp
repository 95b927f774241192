// The training dummy's death on the sample level "TS1_01": the default run's four
// swings (data/input/strike.txt) kill it, the first cutting off its left arm
// (the sub-object "M_L_Arm" of its body is no longer drawn); its death
// animation (a second) ends within the three seconds it stands, then it
// fades out with the energy sword in its hand and is gone seven seconds after
// it died. The level runs
// inside a child of the test, started as the game executable starts it, and
// the child watches the dummy every frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/AttachedItems/Brandglow.h"
#include "game/Entities/Core/World.h"
#include "game/GameSystems/Game.h"
#include "game/GameSystems/GameStart.h"
#include "platform/Host.h"
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVModel.h"
#include "qv/system/System.h"
#include "support/TempFolders.h"

namespace {

constexpr int kDummyID = 30;
constexpr int kDeathRunFrames = 900;

// What the child saw of the dummy, one record per moment of its death.
struct DeathWatch {
    int updates = 0;
    Actor* dummy = nullptr;
    int deathFrame = -1;          // the update the dummy entered its death
    float alphaAt3 = -1.0f;       // its alpha and its sword's at 3 s and 5 s
    float alphaAt5 = -1.0f;
    float swordAlphaAt5 = -1.0f;
    bool swordOverridden = false;
    bool swordIsEnergySword = false;
    bool enabledAt69 = false;     // still there at 6.9 s
    bool enabledAt71 = true;      // gone by 7.1 s
    bool armShownFirst = false;   // the left arm drawn as the dummy appears
    bool armHiddenAtDeath = true; // and no longer as it dies, the one piece cut
    int piecesAtDeath = -1;
} sDeath;

bool ArmShown(Actor* a) {
    const int arm = a->pModel ? QVModel_GetSubObjectIndex(a->pModel, SOT_Mesh, "M_L_Arm") : -1;
    return arm >= 0 && QVModel_IsSubObjectEnabled(a->pModel, SOT_Mesh, arm);
}

float SecondsSinceDeath() { return (sDeath.updates - sDeath.deathFrame) / 60.0f; }

int DeathWatchedUpdate() {
    if (sDeath.updates++ == kDeathRunFrames) return 1;
    const int r = Game_Update();
    if (!sDeath.dummy) {
        GameEntity* e = World::Get() ? World::Find(kDummyID) : nullptr;
        sDeath.dummy = e && e->IsActor() ? static_cast<Actor*>(e) : nullptr;
        if (sDeath.dummy) sDeath.armShownFirst = ArmShown(sDeath.dummy);
    }
    Actor* a = sDeath.dummy;
    if (!a || !a->pSM) return r;
    if (sDeath.deathFrame < 0) {
        if (a->pSM->iState == ACTORSTATE_Death) {
            sDeath.deathFrame = sDeath.updates;
            sDeath.armHiddenAtDeath = !ArmShown(a);
            sDeath.piecesAtDeath = SliceSystem_GetTotalPiecesRemoved(a);
        }
        return r;
    }
    const float t = SecondsSinceDeath();
    AttachedItem* sword = a->pAttachments ? a->pAttachments->m_slot[ItemLocation_Slot1].pItem : nullptr;
    if (sDeath.alphaAt3 < 0.0f && t >= 3.0f) sDeath.alphaAt3 = a->alpha;
    if (sDeath.alphaAt5 < 0.0f && t >= 5.0f) {
        sDeath.alphaAt5 = a->alpha;
        sDeath.swordIsEnergySword = dynamic_cast<Brandglow*>(sword) != nullptr;
        if (sword) {
            sDeath.swordAlphaAt5 = sword->alpha;
            sDeath.swordOverridden = sword->overrideAlpha;
        }
    }
    if (std::fabs(t - 6.9f) < 0.5f / 60.0f) sDeath.enabledAt69 = a->IsEnabled();
    if (std::fabs(t - 7.1f) < 0.5f / 60.0f) sDeath.enabledAt71 = a->IsEnabled();
    return r;
}

// Plays the default run and reports what it saw; exits 0 when the death
// went as it should.
[[noreturn]] void RunDeath(const std::string& dir) {
    gHostOptions.disc = std::string(QV_BINARY_DIR) + "/disc";
    gHostOptions.nand = dir + "/nand";
    gHostOptions.input = std::string(QV_SOURCE_DIR) + "/data/input/strike.txt";
    static char commandLine[] = "level=TS1_01";
    SystemGameEntries entries = Game_Entries();
    entries.Update = DeathWatchedUpdate;
    if (!Game_StartOnHost(commandLine, entries)) _exit(3);
    System_DoGameLoop();
    const DeathWatch& d = sDeath;
    const bool ok = d.deathFrame > 0 && d.alphaAt3 >= 0.99f && std::fabs(d.alphaAt5 - 0.5f) < 0.01f &&
                    d.swordIsEnergySword && d.swordAlphaAt5 == d.alphaAt5 && d.swordOverridden && d.enabledAt69 &&
                    !d.enabledAt71 && d.armShownFirst && d.armHiddenAtDeath && d.piecesAtDeath == 1;
    fprintf(stderr,
            "dummy died at update %d; alpha %.3f at 3 s, %.3f at 5 s (its %s %.3f%s); there at 6.9 s: %d, "
            "at 7.1 s: %d; left arm shown at first: %d, hidden at death: %d, pieces cut: %d\n",
            d.deathFrame, d.alphaAt3, d.alphaAt5, d.swordIsEnergySword ? "energy sword" : "item", d.swordAlphaAt5,
            d.swordOverridden ? ", overridden" : "", d.enabledAt69, d.enabledAt71, d.armShownFirst,
            d.armHiddenAtDeath, d.piecesAtDeath);
    fflush(stderr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    _exit(ok ? 0 : 1);
}

TEST(SampleLevelDeath, TheDummyDiesFadesAndIsGoneSevenSecondsLater) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder("leveldeath");
    const std::string dir = folder.Path();
    std::filesystem::create_directories(dir + "/nand");
    // A fresh process: the test program's own engine threads are not the level's.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunDeath(dir), ::testing::ExitedWithCode(0), "dummy died at update");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
