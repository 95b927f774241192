// Entity property blocks from a compiled ini: every section of the input (up
// to 16) is read as an entity type whose property records (any classes, any
// keys) build one entity's block, which then runs 600 frames of update and
// draw walks with messages of ids drawn from the input (animation requests by
// name, jet thrusts among them) and entity state changes between them, and is
// torn down, all on a heap of its own.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "PropHarness.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/Messages/GameMessages.h"
#include "game/Properties/Properties.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {
const int kArena = 16 << 20;
constexpr int kFrames = 600;
// State names an animation request may carry.
const char* const kStates[] = {"idle", "wave", "rest", "", "nosuch"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 20)) return 0;
    Fuzz_Arena arena(kArena);
    QVIni ini;
    PropertySystem system;
    gUpdateTimeDelta = 1.0f / 60.0f;
    // The messages' ids and the state changes come from the input's bytes.
    uint32_t draw = 2166136261u;
    for (size_t i = 0; i < size; i++) draw = (draw ^ data[i]) * 16777619u;
    auto next = [&]() {
        draw = draw * 1664525u + 1013904223u;
        return draw >> 8;
    };
    if (Fuzz_InitIni(&ini, data, size)) {
        int sections = 0;
        for (QVIniLine* s = ini.GetFirstLine(); s && sections < 16; s = ini.GetNextLine(s)) {
            if (!s->GetSectionName()) continue;
            sections++;
            GameEntityDescriptor* d = (GameEntityDescriptor*)TZPropEx_CreateDescriptor<GameEntityDescriptor, GameEntity>();
            d->pName = s->GetSectionName();
            d->Init();
            d->ParseGMSection(&ini, s);
            d->LoadDone();
            GameEntity* e = (GameEntity*)TZPropEx_CreateProp<GameEntity>(d);
            if (e) {
                Fuzz_LoadProp(e, d, &ini, s);
                for (int f = 0; f < kFrames && e->pProperties; f++) {
                    e->pProperties->Update();
                    e->pProperties->Draw();
                    const uint32_t r = next();
                    if (r % 4 == 0) {
                        MsgU32 state(MSG_EntityPropertyStateChange, next() % 80u);
                        e->pProperties->Message(&state);
                    }
                    // Plain messages only: a message record of a larger kind is never sent bare.
                    static const int kPlain[] = {MSG_On,      MSG_Off,       MSG_TrapOn, MSG_TrapOff,
                                                 MSG_WarningOn, MSG_WarningOff, MSG_Apply,  MSG_Trigger,
                                                 MSG_EnableMaterialAlias, MSG_DisableMaterialAlias,
                                                 MSG_ObjectiveIndicatorOn, MSG_ObjectiveIndicatorOff, MSG_Disable};
                    QVMessage m = {kPlain[r % (sizeof kPlain / sizeof kPlain[0])], nullptr};
                    e->pProperties->Message(&m);
                    if (r % 5 == 0) {
                        MsgPlayAnimation play(kStates[next() % 5], 0.0f, false);
                        e->pProperties->Message(&play);
                    }
                    if (r % 11 == 0) {
                        MsgSetJetpackThrust thrust((float)(next() % 5) * 0.25f);
                        e->pProperties->Message(&thrust);
                    }
                    if (r % 7 == 0) {
                        MsgObjectRotate turn((float)(int)(next() % 13) - 6.0f, (float)(next() % 5));
                        e->pProperties->Message(&turn);
                    }
                }
                e->Deinit();
            }
            d->Deinit();
        }
    }
    ini.Deinit();
    return 0;
}
