// The sample level "TS1_01" on discs whose texts were changed as fuzzing the
// disc's data changed them, each change once faulting the game: the level
// loads and plays on, and what was refused is said.
//   - the guard's sword "TestSword" with a record calling it a gun
//     ("attachedType = AIT_ProjectileWeapon"): the guard attacks the hero
//     without taking its sword for a gun;
//   - the crate type in the actors' broadcast list: the crates are no actors;
//   - the gunners' blaster "TestBlaster" naming itself as its projectile: the
//     type contains itself and is refused where it repeats;
//   - the hero placed at "pos = 300 0 3.5e38", too large for a float: the
//     position is refused;
//   - the dummy's slice piece with "ActorState = 3096", past the state table:
//     the blade still takes the arm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/World.h"
#include "support/ChangedSampleDisc.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace changeddata {
namespace {

// The updates each run plays: past the first frames in game (some 160 in), past the
// first blow on the dummy.
constexpr int kInGameFrames = 200;
constexpr int kSliceFrames = 260;
// The guard, told to attack the hero at update 100 (on its own it notices
// the hero only some 700 updates in), chooses its weapon at once.
constexpr int kGuardId = 31;
constexpr int kGuardAttacks = 100;
constexpr int kGuardFrames = 160;

// The sample text with `from` (which it holds once) changed to `to`.
std::string ChangedOnce(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = ReadWholeText(std::string(QV_SOURCE_DIR) + "/data/sample/Data/" + file);
    const size_t at = text.find(from);
    EXPECT_TRUE(at != std::string::npos && text.find(from, at + 1) == std::string::npos)
        << file << " holds \"" << from << "\" other than once";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The number of the game's lines that hold `part`.
long Saying(const std::string& part) {
    return std::count_if(gWatched.out.begin(), gWatched.out.end(),
                         [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// Whether the run played all its frames (a fault would have ended it first).
int PlayedThrough(const char* tag) {
    return gWatched.updates == gWatched.frames ? 0 : gWatched.Failed(tag, "the run ended early");
}

// The run of the level with data/input/<input> for `frames` updates on the
// sample disc with `file` changed from `from` to `to`.
void ExpectChangedRunPasses(const char* tag, const char* file, const char* from, const char* to, const char* input,
                            int frames, int (*check)(), void (*onUpdate)(int) = nullptr) {
    if (!std::filesystem::exists(std::string(QV_BINARY_DIR) + "/disc/Data_WI.rkv"))
        GTEST_SKIP() << "the sample disc is not built";
    TempFolder folder(tag);
    std::string name = file;
    ASSERT_TRUE(MakeChangedSampleDisc(folder.At("disc"), {{name, ChangedOnce(file, from, to)}}));
    ExpectWatchedLevelPasses(tag, input, frames, check, "TS1_01", onUpdate, {}, folder.At("disc"));
}

bool sGuardAttacked = false;

void GuardAttacksHero(int update) {
    if (sGuardAttacked || update < kGuardAttacks) return;
    GameEntity* g = World::Find(kGuardId);
    PlayerManager* pm = PlayerManager::Get();
    PlayerInfo* p = pm ? pm->pPlayers[0] : nullptr;
    Actor* hero = p && p->hEntity.IsValid() ? p->hEntity.pActor : nullptr;
    Actor* guard = g && g->IsActor() ? static_cast<Actor*>(g) : nullptr;
    if (!guard || !guard->pAIBrain || !hero) return;
    sGuardAttacked = true;
    guard->pAIBrain->Attack(hero, 0.0f, false);
}

TEST(SampleLevelChangedData, ASwordWhoseRecordCallsItAGunIsNoGun) {
    ExpectChangedRunPasses(
        "swordasgun", "global.model", "[TestSword]\nalias = CLS_MeleeWeapon\nattachedType = AIT_MeleeWeapon",
        "[TestSword]\nalias = CLS_MeleeWeapon\nattachedType = AIT_ProjectileWeapon", "strike.txt", kGuardFrames,
        [] {
            if (!sGuardAttacked) return gWatched.Failed("swordasgun", "the guard was never told to attack");
            return PlayedThrough("swordasgun");
        },
        GuardAttacksHero);
}

TEST(SampleLevelChangedData, ACrateInTheActorsListIsNoActor) {
    ExpectChangedRunPasses("crateasactor", "global.model", "[Crate]\nalias = CLS_LitGameProp\n",
                           "[Crate]\nalias = CLS_LitGameProp\niBroadcastCategories = \"MLT_Actors\"\n",
                           "player1.txt", kInGameFrames, [] { return PlayedThrough("crateasactor"); });
}

TEST(SampleLevelChangedData, AGunThatNamesItselfAsItsProjectileIsRefusedWhereItRepeats) {
    ExpectChangedRunPasses("selfgun", "global.model", "pProjectileName = TestBlasterBolt",
                           "pProjectileName = TestBlaster", "player1.txt", kInGameFrames, [] {
                               if (Saying("[TestBlaster] not created: the type contains itself") < 1)
                                   return gWatched.Failed("selfgun", "the self-containing gun was not refused");
                               return PlayedThrough("selfgun");
                           });
}

TEST(SampleLevelChangedData, AHeroPlacedBeyondTheFloatsRangeIsRefusedThatPosition) {
    ExpectChangedRunPasses("heroatinfinity", "t1_a.lv3", "pos = 300 0 -300", "pos = 300 0 3.5e38", "player1.txt",
                           kInGameFrames, [] {
                               const char* refused = "t1_a.lv3: [TestHero]: \"pos\" refused: \"3.5e38\" is not a finite";
                               if (Saying(refused) != 1)
                                   return gWatched.Failed("heroatinfinity", "the position was not refused");
                               return PlayedThrough("heroatinfinity");
                           });
}

TEST(SampleLevelChangedData, ASlicePieceWithAStateNumberPastTheTableStillComesOff) {
    ExpectChangedRunPasses("slicestate", "TestDummySlice.ini", "iRandomWeighting = 99\n}",
                           "iRandomWeighting = 99\n    ActorState = 3096\n}", "strike.txt", kSliceFrames, [] {
                               if (Saying("Actor: TestDummy 30 lost slice piece 0 (M_L_Arm)") != 1)
                                   return gWatched.Failed("slicestate", "the dummy's arm did not come off");
                               return PlayedThrough("slicestate");
                           });
}

}  // namespace
}  // namespace changeddata
