// The game module that starts and stops entities' sound objects.
#include "game/Managers/SoundManager.h"
#include "gameplay/QVSound.h"
#include "gameplay/SoundEventFixture.h"

namespace {

using SoundManagerTest = SoundEventFixture;

// PlaySound returns 0 and starts nothing for a null sound or for one given no place to play from;
// a position without an entity is enough. StopSound returns 1 even for a null sound, so its result
// does not tell whether anything was stopped. The test destroys the sound it created.
TEST_F(SoundManagerTest, StartsAndStopsGivenSoundsAndIgnoresNull) {
    LoadStandard();
    SoundManager manager;
    EXPECT_EQ(Singleton<SoundManager>::Get(), &manager);
    QVSound* s = QVSound_Create("Loop");
    ASSERT_NE(s, nullptr);
    QVVector3 p(2, 0, 0);
    EXPECT_EQ(manager.PlaySound(nullptr, 0, &p, nullptr, false), 0);
    EXPECT_EQ(manager.PlaySound(s, 0, nullptr, nullptr, false), 0);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(manager.GetSoundEmitter3D(s, nullptr), nullptr);  // no entity, no position
    EXPECT_FALSE(s->IsPlaying());
    manager.PlaySound(s, 0, &p, nullptr, false);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(manager.StopSound(nullptr, nullptr), 1);
    EXPECT_EQ(manager.StopSound(s, nullptr), 1);
    EXPECT_FALSE(s->IsPlaying());
    QVSound_Destroy(&s);
}

}  // namespace
