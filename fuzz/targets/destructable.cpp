// Destructables, gates, traps and interact props from a compiled ini: each
// section of the input (up to 8) is read as a type of one of the four classes
// (chosen by its place) and as the instance lines of one prop of it, which
// is loaded and then lives 600 frames of damage, destroy and switch messages
// chosen from the input's bytes before it is torn down, on a heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/LevelProps/GateEntity.h"
#include "game/Entities/LevelProps/InteractProp.h"
#include "game/Entities/LevelProps/TrapProp.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {
const int kArena = 16 << 20;
const int kFrames = 600;
const int kMessages[] = {MSG_Destroy,  MSG_DestroyAll, MSG_Open,      MSG_Close,  MSG_On,      MSG_Off,
                         MSG_TrapOn,   MSG_TrapOff,    MSG_Enable,    MSG_Disable, MSG_LockOpen, MSG_Trigger,
                         MSG_WarningOn, MSG_WarningOff, MSG_Invulnerable, MSG_Vulnerable, MSG_ForcePushEnable};

template <class D, class P>
Destructable* Place(QVIni* ini, QVIniLine* s, D** out) {
    D* d = (D*)TZPropEx_CreateDescriptor<D, P>();
    d->pName = s->GetSectionName();
    d->Init();
    d->ParseGMSection(ini, s);
    d->LoadDone();
    *out = d;
    return Fuzz_PlaceProp<P>(d, ini, s);
}

// Frames of what the input's bytes pick: damage of a type and amount, a
// message, a force push (without an actor, as a stray one arrives), an update.
void Live(Destructable* p, const uint8_t* data, size_t size) {
    gUpdateTimeDelta = 1.0f / 60.0f;
    for (int f = 0; f < kFrames; f++) {
        const uint8_t b = data[(f * 7) % size], c = data[(f * 13 + 1) % size];
        switch (b & 3) {
            case 0: {
                MsgDamage d(c % 12, nullptr, nullptr, nullptr);
                d.SetDamageAmount((float)(b >> 2) * 4.0f);
                p->Message(&d);
                break;
            }
            case 1: {
                QVMessage m{kMessages[c % (sizeof kMessages / sizeof kMessages[0])], nullptr};
                p->Message(&m);
                break;
            }
            case 2: {
                MsgForceApplied m(nullptr);
                p->Message(&m);
                break;
            }
            default:
                break;
        }
        p->Update();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20)) return 0;
    Fuzz_Arena arena(kArena);
    QVIni ini;
    if (Fuzz_InitIni(&ini, data, size)) {
        int sections = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && sections < 8; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            QVPropDescriptor* d = nullptr;
            Destructable* p = nullptr;
            switch (sections++ % 4) {
                case 0: p = Place<DestructableDescriptor, Destructable>(&ini, s, (DestructableDescriptor**)&d); break;
                case 1: p = Place<GateEntityDescriptor, GateEntity>(&ini, s, (GateEntityDescriptor**)&d); break;
                case 2: p = Place<TrapPropDescriptor, TrapProp>(&ini, s, (TrapPropDescriptor**)&d); break;
                default: p = Place<InteractPropDescriptor, InteractProp>(&ini, s, (InteractPropDescriptor**)&d); break;
            }
            if (p) {
                Live(p, data, size);
                p->Deinit();
            }
            if (d) d->Deinit();
        }
    }
    ini.Deinit();
    return 0;
}
