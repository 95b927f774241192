// The sword bosses' records and fight goals: the input is ini text whose
// sections are read, in turn, as the sword boss's record (its fight data and
// taunts, counts, chances) and as the third boss's, each through its record's
// own reflection passes, as the data tools compile them. Each record is given
// to a boss of its class, whose fight goal then runs 600 frames at a stage
// the input picks, while the input's bytes send it damage of every type
// (beam hits among them, as the beam's cycles strike), lightning balls,
// custom attacks and state changes. Everything is torn down after each input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "support/game/SwordBossRig.h"

namespace {

const int kArena = 32 << 20;
const int kFrames = 600;
const int kStates[] = {ACTORSTATE_Idle, ACTORSTATE_Flinch, ACTORSTATE_ForceBlast, ACTORSTATE_Override,
                       ACTORSTATE_Emote, ACTORSTATE_Jump, ACTORSTATE_Attack};

// Reads the section's lines into the record through its reflection passes.
template <class R>
void Read(R& r, QVIni* ini, QVIniLine* section) {
    r.Init();
    for (QVIniLine* l = ini->GetNextLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l)) r.LoadLine(l);
    r.LoadDone();
}

// One frame of what the input's bytes pick for the boss, then its goal and state.
template <class Rig, class Goal>
void Frame(Rig& b, Goal& goal, uint32_t& seed) {
    const uint32_t r = Fuzz_Draw(seed);
    switch (r % 8) {
        case 0:
        case 1: {
            MsgDamage d((r >> 3) % 15, nullptr, nullptr, nullptr);
            d.fDamageValue = (float)((r >> 8) % 20000);
            b.Message(&d);
            break;
        }
        case 2: {
            MsgLightningBallTarget ask{};
            ask.eType = MSG_LightningBallTarget;
            ask.m_startDir = QVVector3(0, 0, -1);
            ask.m_curRangeSqr = (float)((r >> 3) % 5000);
            ask.m_curAngle = 0.5f;
            b.Message(&ask);
            break;
        }
        case 3: goal.DoCustomAttack(); break;
        case 4: b.Enter(kStates[(r >> 3) % (sizeof kStates / sizeof kStates[0])]); break;
        case 5: b.FinishAnim(); break;
        default: break;
    }
    goal.Process();
    b.sm.Update();
}

template <class Rig, class Goal, class Record>
void Fight(QVIni* ini, QVIniLine* section, uint32_t& seed) {
    Rig boss;
    Read<Record>(boss.tmpl, ini, section);
    boss.tmpl.maxHealth = 100.0f;
    boss.AddEvent("Summon", "Summon");
    boss.AddEvent("Reflect", "Reflect");
    std::unique_ptr<Goal> goal(new (__FILE__, __LINE__) Goal(&boss.ai, boss.move));
    goal->m_stage = (int)(Fuzz_Draw(seed) % 4);
    goal->Activate(true);
    for (int f = 0; f < kFrames; f++) Frame(boss, *goal, seed);
    goal->Deactivate();
    goal.reset();
    boss.tmpl.Deinit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    Fuzz_StartGameModules();
    QVHeap::InitModule();
    static void* mem = aligned_alloc(64, kArena);  // taken once, reused by every input
    QVHeap heap;
    heap.Init(kArena, 0, "Fuzz", mem, false);
    heap.Push();
    QVIni ini;
    memset(&ini, 0, sizeof ini);
    uint32_t seed = Fuzz_Seed(data, size);
    if (Fuzz_LoadIniText(&ini, Fuzz_Text(data, size), "fuzz")) {
        int sections = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && sections < 4; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            if (sections++ % 2 == 0)
                Fight<swordboss::TestVarkos, Varkos_Fight, VarkosTemplateReflect>(&ini, s, seed);
            else
                Fight<swordboss::TestNyxa, NyxaFight, NyxaTemplateReflect>(&ini, s, seed);
        }
    }
    ini.Deinit();
    while (QVHeap::Current()) QVHeap::Pop();
    heap.DeInit();
    QVHeap::InitModule();
    return 0;
}
