// Hover boss types: the input is a compiled ini. Each section (the first 8)
// is dumped as `qvtool boss dump` does; the first section is then read as a
// hover boss's template record, and a boss of that type plays 600 frames of
// each of its three fights, at a stage and with hits of damage, floor
// contact and button presses drawn from the input's bytes.
#include <cstdint>
#include <string>

#include "BossTool.h"
#include "FuzzSupport.h"
#include "game/Entities/BossFight/OrvanDraskFixture.h"
#include "game/Entities/Core/GameMessageQueries.h"

namespace {

// A small generator over the input's bytes.
struct Bytes {
    const uint8_t* data;
    size_t size, at = 0;
    uint32_t Next() {
        if (!size) return 0;
        const uint32_t v = data[at % size] * 2654435761u + (uint32_t)at;
        at++;
        return v >> 8;
    }
};

template <class Fight>
void Play(QVIni* ini, QVIniLine* section, Bytes& bytes) {
    orvan::TestOrvan b;
    orvan::ReadTemplate(b.tmpl, ini, section);
    b.m_health = b.tmpl.maxHealth > 0.0f ? b.tmpl.maxHealth : 100.0f;
    Fight goal(&b.ai, b.move);
    goal.m_stage = (int)(bytes.Next() % 4);
    goal.Activate(true);
    b.SetOrvanState((OrvanDrask::State)(bytes.Next() % OrvanDrask::STATE_Max));
    for (int frame = 0; frame < 600; frame++) {
        const uint32_t r = bytes.Next();
        b.body.flags = (r & 1) ? (unsigned)MOVE_OnFloor : 0u;
        b.ai.attack = (AttackType)(1u << ((r >> 1) % 10));
        if ((r >> 5) % 7 == 0) {
            MsgDamage d((r >> 8) % 16, nullptr, nullptr, nullptr);
            d.SetDamageAmount((float)((r >> 12) % 200));
            b.Message(&d);
        }
        goal.Process();
        if (goal.m_status != AIAction::Active && (r >> 20) % 5 == 0) goal.Activate(true);
        b.m_pSubSM->Update();
    }
    goal.Deactivate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QVIniLine* first = nullptr;
    Fuzz_EachIniSection(data, size, 8, [&](QVIni* ini, const char* name) {
        std::string out, error;
        BossTool_Dump(ini, name, &out, &error);
    });
    Fuzz_WithIni(data, size, [&](QVIni* ini) {
        for (QVIniLine* l = ini->GetFirstLine(); l && !first; l = ini->GetNextLine(l))
            if (l->GetSectionName()) first = l;
        if (!first) return;
        Bytes bytes{data, size};
        Play<OrvanDrask_Fight1>(ini, first, bytes);
        Play<OrvanDrask_Fight2>(ini, first, bytes);
        Play<OrvanDrask_Fight3>(ini, first, bytes);
    });
    return 0;
}
