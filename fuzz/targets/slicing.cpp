// Slicing files: the input is a slicing file in text (its section
// "ActorSliceableDataDefinition"), compiled as the data tools do and read
// as an actor type's slicing data onto a dummy biped. For 600 frames the
// dummy takes hits drawn from a seed the input gives (a piece or every
// piece, a damage type from -1 to 15, now and then the killing blow, an
// attack state name, from behind or not, with or without its combat
// shield), its pieces are asked after, and now and then all come back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/game/TestBrain.h"
#include "../../tests/support/game/TestActor.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "IniCompiler.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "qv/ini/QVIni.h"

namespace {

const int kFrames = 600;

// A biped standing idle with its own template, descriptor and state machine;
// the messages it is sent (the kill a cut may send) go nowhere.
struct Dummy : public Actor {
    ActorTemplateReflect tmpl;
    ActorDescriptor desc;
    TestBrain brain;
    Matrix m = Matrix::identity;
    StateMachine sm;
    MovementObject body;
    Dummy() {
        tmpl.defaultAbilities = AA_Biped;
        TestActor_StandAlone(this, &m, &desc, &brain);
        body.flags = MOVE_OnFloor;
        pMovementObject = &body;
        sm.Reset();
        sm.pStates = actorStates;
        sm.pInstance = this;
        pSM = &sm;
    }
    ~Dummy() override { pDescriptor = nullptr; }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &tmpl; }
    void Message(QVMessage*) override {}
    void Enter(int state) { sm.SetState(state, true); }
};

uint32_t Next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

void Hit(Dummy& dummy, const ActorSliceableDataDefinition& def, uint32_t& seed) {
    static const char* const kStates[] = {nullptr, "JumpKill", "Swing1", "JumpSlice"};
    const int piece = (int)(Next(seed) % (uint32_t)(def.iSlicePieceCount + 2)) - 1;
    const int type = (int)(Next(seed) % 17) - 1;
    const bool death = Next(seed) % 8 == 0;
    const char* state = kStates[Next(seed) % 4];
    QVVector3 direction((float)(Next(seed) % 3) - 1.0f, 0.0f, (float)(Next(seed) % 3) - 1.0f);
    dummy.m_bVardanCombat_ShieldActive = Next(seed) % 2 == 0;
    dummy.SliceSystem_SlicePieceOff(piece, type, death, state, &direction, Next(seed) % 2 == 0, nullptr);
    dummy.SliceSystem_AnyPieceSlicedOff();
    dummy.SliceSystem_HeadRemoved();
    dummy.SliceSystem_CheckForIdleDisable();
    dummy.SlicedSystem_IsPieceRemoved(piece);
    SliceSystem_CheckForReactionAnimation(&dummy);
    if (Next(seed) % 50 == 0) dummy.SliceSystem_Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image;
    std::string error;
    if (!Ini_Compile(std::string((const char*)data, size), "fuzz", &image, &error)) return 0;
    void* block = malloc(image.size() + 1);
    memcpy(block, image.data(), image.size());
    QVIni ini;
    memset((void*)&ini, 0, sizeof ini);
    if (ini.InitFromImage("fuzz", block, (int)image.size(), 0, nullptr)) {
        if (ActorSliceableDataDefinition* def = SliceableData_Read(&ini)) {
            uint32_t seed = 2166136261u;
            for (size_t i = 0; i < size; i++) seed = (seed ^ data[i]) * 16777619u;
            seed |= 1u;
            {
                Dummy dummy;
                dummy.m_health = 100.0f;
                dummy.desc.pSliceableData = def;
                SliceSystem_ResolveActor(&dummy);
                dummy.Enter(ACTORSTATE_Idle);
                for (int f = 0; f < kFrames; f++) {
                    Hit(dummy, *def, seed);
                    dummy.Enter(ACTORSTATE_Idle);  // a piece's state request is taken back at once
                }
                delete[] dummy.pSlicedPieceStatusList;
                dummy.pSlicedPieceStatusList = nullptr;
                dummy.desc.pSliceableData = nullptr;
            }
            def->Deinit();
            delete def;
        }
    }
    ini.Deinit();
    return 0;
}
