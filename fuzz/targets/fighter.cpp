// A fighter built from any attack data and items: the input is an attack data
// file in text (its section "ActorAttackDataDefinition"), then "\n--\n" and
// item types in text (sections whose "alias" chains reach an item class, as
// in the global model ini); both are compiled as the data tools do. A biped
// type carrying the first eight item sections in its eight slots (each as a
// blade, linked to the slot before it when the section's name starts with
// "L"), with a small animation set that attack states may name ("Idle",
// "Swing", "Stab", "Biped_Swing1", "Long"), takes the attack data; its items
// are made through the scene manager from those sections, as the actor makes
// them. It stands in a physics world beside a dummy of its own type, and for
// 600 frames on a floor a brain presses, holds and releases the attack, jump, force,
// sprint and interact buttons and pushes the stick at random (the draws
// seeded by the input). Everything is torn down after each input.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/TestCollisionWorld.h"
#include "../../tests/support/TestScene.h"
#include "../../tests/support/game/TestAnimSet.h"
#include "FuzzBrain.h"
#include "FuzzSupport.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/QVPhysics/CollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 32 << 20;
const int kChunkMem = 4 << 20;
const int kFrames = 600;
const int kMaxItems = 8;

// The item sections of the text, in order (the first kMaxItems).
std::vector<std::string> ItemSections(QVIni* items) {
    std::vector<std::string> names;
    for (QVIniLine* l = items->GetFirstLine(); l && (int)names.size() < kMaxItems; l = items->GetNextLine(l))
        if (const char* s = l->GetSectionName()) names.push_back(s);
    return names;
}

// The fighter's type and the placed fighter and dummy, after the item types.
std::string FighterText(const std::vector<std::string>& items) {
    std::string t = "\n[FuzzFighter]\nalias = CLS_Actor\n"
                    "gameEntityFlags = \"GEFLAG_Actor|GEFLAG_DynamicCollision\"\n"
                    "defaultAbilities = \"AA_Biped|AA_Jump|AA_Flinch|AA_Sprint\"\n"
                    "collisionRadius = 40\ncollisionHeight = 100\nmaxHealth = 100\n";
    for (size_t i = 0; i < items.size(); i++) {
        t += "pAttachments\n{\n    ModelName = \"" + items[i] + "\"\n    location = " + std::to_string(i) +
             "\n    animType = ItemType_Blade\n";
        if (i > 0 && (items[i][0] == 'L' || items[i][0] == 'l')) t += "    link = " + std::to_string(i - 1) + "\n";
        t += "}\n";
    }
    t += "[Fighter]\npos = 0 0 0\n[Dummy]\npos = 0 0 -110\nrot = 0 3.1415927 0\n";
    return t;
}

void Fight(QVIni* attacks, QVIni* models, uint32_t seed, CollisionManager* collisions) {
    TestSceneManager mgr;
    QVSceneManager* saved = nullptr;
    TestLevelChunk* slot = Fuzz_BeginScene(&mgr, models, kChunkMem, 2, &saved);

    // The type as a chunk makes it, with the animations and the attack data
    // given to it before it resolves them.
    TestAnimSet anims({{"Idle", 40, {}, 1}, {"Swing", 30}, {"Stab", 20}, {"Biped_Swing1", 30}, {"Long", 300}});
    QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_Actor") != 0) row++;
    if (!row->pName) row = nullptr;
    ActorDescriptor* d = row ? static_cast<ActorDescriptor*>(row->pCreateDescFunc()) : nullptr;
    if (d) {
        mgr.AddPropDescriptor(d);
        d->pName = "FuzzFighter";
        d->Init();
        d->pCreator = row;
        d->ParseGMSection(models, models->GotoLine("FuzzFighter", nullptr));
        d->pAnimScr = anims.Script();
        d->LoadDone();
        d->pAttackData = ActorAttackData_Read(attacks);
        d->ResolveActorAttackDataDefinition();
    }
    Actor* fighter = d ? Fuzz_MakeActor(d, models, "Fighter") : nullptr;
    Actor* dummy = d ? Fuzz_MakeActor(d, models, "Dummy") : nullptr;
    FuzzRandomBrain brain(seed, {GIA_Melee, GIA_Jump, GIA_Force, GIA_Sprint, GIA_Interact, GIA_FirePrimary});
    if (fighter && dummy) {
        slot->ResolveAllProps();
        slot->ResetAllProps();
        for (Actor* a : {fighter, dummy}) {
            a->Enable();
            Matrix at = *a->pLocalToWorld;
            a->Spawn(at, true, true, true);
        }
        IBrain* own = fighter->pBrain;
        fighter->pBrain = &brain;
        for (int f = 0; f < kFrames; f++) {
            slot->UpdateProps();
            collisions->Update();
        }
        fighter->pBrain = own;
    }
    // The props and descriptors go back with the arena: only their own teardown runs here.
    for (QVProp* p = slot->pProps; p; p = p->pNext) p->Deinit();
    if (d && d->pAttackData) {
        d->FreeActorAttackDataDefinition();
        d->pAttackData->Deinit();
        delete d->pAttackData;
        d->pAttackData = nullptr;
    }
    if (d) d->pAnimScr = nullptr;  // the animation set is the harness's
    for (QVPropDescriptor* p = slot->pDescriptors; p; p = p->pNext) p->Deinit();
    slot->pProps = nullptr;
    slot->pDescriptors = nullptr;
    slot->propCount = slot->descriptorCount = 0;
    mgr.SetWorkingChunk(nullptr);
    mgr.Deinit();
    gQV = saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 2);
    if (parts.size() != 2) return 0;
    Fuzz_StartGameModules();
    const uint32_t seed = Fuzz_Seed(data, size);

    // A floor 2,000 across for the two to stand and fight on.
    FuzzPhysicsStage stage(kArena, 1000.0f);
    stage.Start();

    QVIni attacks, items, models;
    memset(&attacks, 0, sizeof attacks);
    memset(&items, 0, sizeof items);
    memset(&models, 0, sizeof models);
    const std::string itemText(parts[1].begin(), parts[1].end());
    if (Fuzz_LoadIniText(&attacks, std::string(parts[0].begin(), parts[0].end()), "FuzzAttacks.ini") &&
        Fuzz_LoadIniText(&items, itemText, "items") &&
        Fuzz_LoadIniText(&models, itemText + FighterText(ItemSections(&items)), "models"))
        Fight(&attacks, &models, seed, stage.Collisions());
    models.Deinit();
    items.Deinit();
    attacks.Deinit();
    return 0;
}
