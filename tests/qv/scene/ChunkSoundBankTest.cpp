// A chunk slot's sound bank "sfx_<chunk>", loaded with the chunk through the
// real sound module.
#include <cmath>

#include "SoundTool.h"
#include "platform/OS.h"
#include "platform/WPAD.h"
#include "qv/scene/SceneFixture.h"
#include "qv/sound/Sound.h"

namespace {

class ChunkSoundBankTest : public SceneTest {
protected:
    void SetUp() override {
        OSHostReset();
        WPADHostReset();
        SceneTest::SetUp();
        Sound_InitModule();
    }
    void TearDown() override {
        StopManager();  // slots give their banks back
        Sound_DeinitModule();
        SceneTest::TearDown();
        OSHostReset();
    }
    void OnFrame() override { Sound_Update(); }
    // A bank of one short sound named `sound`.
    static RkvInputFile Bank(const std::string& name, const std::string& sound) {
        std::vector<int16_t> tone(64);
        for (size_t i = 0; i < tone.size(); i++) tone[i] = (int16_t)(3000 * sin(0.3 * (double)i));
        RkvInputFile f;
        f.name = name + ".wsb";
        std::string err;
        EXPECT_TRUE(SoundTool_BuildBank({{sound, tone, 32000, false}}, &f.data, &err)) << err;
        return f;
    }
    void Unload(int slot) {
        mgr->slots[slot]->UnloadChunkAsync();
        ASSERT_TRUE(RunToState(slot, CS_Unloaded));
    }
};

TEST_F(ChunkSoundBankTest, TheFirstBankFixesTheSlotsAreaAndGlobalLoadsNone) {
    MakeDisc("[CLS_Prop]\n",
             {{"global", "[HEADER]\n"}, {"Town", "[HEADER]\n"}, {"Other", "[HEADER]\n"}, {"Quiet", "[HEADER]\n"}},
             {Bank("sfx_global", "g0"), Bank("sfx_Town", "t0"), Bank("sfx_Other", "o0")});
    StartManager();

    ASSERT_TRUE(Load(0, "global"));
    EXPECT_EQ(Sound_GetID("g0"), 0);  // the global chunk's bank is the game's to load
    EXPECT_EQ(mgr->slots[0]->soundBankMemID, -1);

    ASSERT_TRUE(Load(1, "Town"));
    const int id = mgr->slots[1]->soundBankMemID;
    EXPECT_GE(id, 0);
    EXPECT_NE(Sound_GetID("t0"), 0);
    Unload(1);
    // The next chunk of the slot goes into the same area, in place of the old bank.
    ASSERT_TRUE(Load(1, "Other"));
    EXPECT_EQ(mgr->slots[1]->soundBankMemID, id);
    EXPECT_EQ(Sound_GetID("o0"), id);
    EXPECT_EQ(Sound_GetID("t0"), 0);

    // A slot whose first chunk has no bank takes no other slot's area.
    ASSERT_TRUE(Load(2, "Quiet"));
    EXPECT_EQ(mgr->slots[2]->soundBankMemID, -1);
}

}  // namespace
