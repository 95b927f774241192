// Combo files: the input is a compiled combo file, packed on the disc as
// "FuzzCombo.ini" and loaded by a hero's combo manager as an actor's load
// does ("pActorComboIniFile = FuzzCombo"), and dumped as `qvtool combo dump`
// does. For 600 frames a player's brain holds and releases the two combo
// buttons and presses the inputs a combo may name at random (the draws seeded
// by the input); a completed combo enters the special combo state, which
// plays its animation (the hero has "Idle", "Spin" and "Biped_Swing1") to the
// end and hands back. Everything is torn down after each input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../tests/support/game/StateTestActor.h"
#include "ActorTool.h"
#include "FuzzSupport.h"
#include "game/Entities/Actors/Combat/ComboManager.h"
#include "game/UI/Hud/Reticle.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const int kFrames = 600;

// Holds the combo buttons most of the time and presses inputs at random.
class ComboPresser : public TestBrain {
public:
    explicit ComboPresser(uint32_t seed) : state(seed | 1u) { player = true; }
    void Update() override {
        held = Draw() % 8 != 0 ? (1ull << GIA_Interact) | (1ull << GIA_FirePrimary) : 0;
        pressedNow = 0;
        for (int i = 0, n = (int)(Draw() % 3); i < n; i++) pressedNow |= 1ull << kInputs[Draw() % kInputCount];
    }

private:
    static constexpr int kInputs[] = {GIA_Melee,          GIA_Jump,           GIA_Force,        GIA_Sprint,
                                      GIA_Interact,       GIA_FirePrimary,    GIA_Dance,        GIA_Crouch,
                                      GIA_WiiMoteSwingLeft, GIA_WiiMoteSwingRight, GIA_WiiMoteSwingUp,
                                      GIA_WiiMoteSwingDown, GIA_None};
    static constexpr int kInputCount = sizeof(kInputs) / sizeof(kInputs[0]);
    uint32_t state;
    uint32_t Draw() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// A hero in the idle state's place: only the special combo state runs here;
// any other state requested ends the current one.
struct ComboHero : public StateTestActor {
    ComboPresser presser;
    Reticle reticle;
    explicit ComboHero(uint32_t seed)
        : StateTestActor(AA_Biped, {{"Idle", 40, {}, 1}, {"Spin", 20}, {"Biped_Swing1", 30}}), presser(seed) {
        pBrain = &presser;
        pPlayerBrain = &presser;
        m_reticle = &reticle;
        animator.PlayAnim(anims.Find("Idle"), 0.0f, 1.0f, 1.0f, 0.0f);
        comboManager.Init(this);
    }
    ~ComboHero() override {
        sm.Exit();
        comboManager.Deinit();
        m_reticle = nullptr;
        pPlayerBrain = nullptr;
        pBrain = &brain;
    }
    void SetState(int s, bool reenter, bool) override {
        if (s == ACTORSTATE_SpecialCombo)
            sm.SetState(s, reenter);
        else
            sm.Exit();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    uint32_t seed = 2166136261u;
    for (size_t i = 0; i < size; i++) seed = (seed ^ data[i]) * 16777619u;

    // The dump, as the tool reads the file.
    Fuzz_WithIni(data, size, [](QVIni* ini) {
        std::string out, error;
        ActorTool_DumpCombos(ini, &out, &error);
    });

    // The game's load, from the disc, and the frames.
    Fuzz_DiscBegin();
    if (Fuzz_DiscArchive("Data_WI.rkv", {Fuzz_File("FuzzCombo.ini.bni", data, size)})) {
        ComboHero hero(seed);
        hero.comboManager.LoadComboData("FuzzCombo");
        for (int f = 0; f < kFrames; f++) {
            hero.presser.Update();
            hero.comboManager.Update();
            hero.sm.Update();
            hero.animator.Update(gUpdateTimeDelta);
        }
    }
    Fuzz_DiscEnd();
    return 0;
}
