// A vehicle and a mount built from any actor type, ridden: the input is actor
// types in text (as in the global model ini), compiled as the data tools do.
// Its first section is the base of three types: a vehicle (class
// "CLS_Vehicle", with the vehicle and mountable abilities added), a mount
// (class "CLS_Actor", mountable) and a rider (class "CLS_Actor", with the
// jump); the vehicle and the mount each get a driver's jump target with a
// mount set-up drawn from the mount table's names. One vehicle, one mount and
// three riders stand on a floor in a physics world; for 600 frames the
// riders' brains press the buttons and push the stick at random, and riders
// jump on (the AI's jump onto a driver point, or straight into the driver's
// seat) and off (a dismount, a jump, the mount dropping its riders) at
// random, now and then a mount is hurt (the draws seeded by the input).
// Everything is torn down after each input.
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
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Mounts/MountSetupTable.h"
#include "game/Entities/Actors/Abilities/MountableAbility.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/QVPhysics/CollisionManager.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 32 << 20;
const int kChunkMem = 4 << 20;
const int kFrames = 600;
const int kRiders = 3;
const int kMaxAliases = 8;

// The set-ups a driver point may name (an unknown name among them: no set-up).
const char* const kSetups[] = {"DriverSetup", "JWMekkanSetup", "ZTSetup",     "RWLKSetup",  "StepupSetup",
                               "GLYDSetup",   "HVKSlideSetup", "GLYDTakeoverSetup", "ThrowActor", "HarrierSetup",
                               "NoSuchSetup"};

// The three types over the input's first section, and the placed actors.
std::string RidingText(const std::string& base, uint32_t seed) {
    auto point = [&](int k) {
        return std::string("pJumpTarget\n{\n    pSetupFunc = ") + kSetups[k % (sizeof kSetups / sizeof *kSetups)] +
               "\n    iType = TMT_DriverTarget\n    iGroupId = 1\n}\n";
    };
    std::string t = "\n[FuzzVehicle]\nalias = \"" + base + "\"\ndefaultAbilities = \"+AA_Vehicle +AA_Mountable\"\n" +
                    point((int)(seed >> 4)) + "[FuzzMount]\nalias = \"" + base +
                    "\"\ndefaultAbilities = \"+AA_Mountable\"\n" + point((int)(seed >> 12)) +
                    "[FuzzRider]\nalias = \"" + base + "\"\ndefaultAbilities = \"+AA_Jump\"\n";
    t += "[Vehicle]\npos = 0 0 0\n[Mount]\npos = 300 0 0\n";
    for (int i = 0; i < kRiders; i++) t += "[Rider" + std::to_string(i) + "]\npos = " + std::to_string(-200 + 150 * i) + " 0 200\n";
    return t;
}

// The section's lines, its alias chain's first (so that its own override
// them), as the scene manager reads a type; a chain that comes back on itself
// or runs past kMaxAliases is cut there.
void ParseChain(QVPropDescriptor* d, QVIni* ini, const char* name) {
    QVIniLine* chain[kMaxAliases];
    int n = 0;
    for (const char* next = name; next && n < kMaxAliases;) {
        QVIniLine* section = ini->GotoLine(next, nullptr);
        if (!section) break;
        bool seen = false;
        for (int i = 0; i < n; i++) seen |= chain[i] == section;
        if (seen) break;
        chain[n++] = section;
        next = nullptr;
        for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
            if (l->IsField("alias")) next = l->GetString(0);
    }
    for (int i = n - 1; i >= 0; i--) d->ParseGMSection(ini, chain[i]);
}

ActorDescriptor* MakeType(TestSceneManager* mgr, QVIni* ini, const char* name, const char* cls, QVAnimScript* anims) {
    QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, cls) != 0) row++;
    if (!row->pName || !row->pCreateDescFunc) return nullptr;
    ActorDescriptor* d = dynamic_cast<ActorDescriptor*>(row->pCreateDescFunc());
    if (!d) return nullptr;
    mgr->AddPropDescriptor(d);
    d->pName = name;
    d->Init();
    d->pCreator = row;
    ParseChain(d, ini, name);
    d->pAnimScr = anims;
    d->LoadDone();
    return d;
}

// One rider's draw of the frame: on, off, or nothing.
void Act(Actor* rider, Actor* mounts[2], FuzzDraws& draws) {
    const uint32_t d = draws.Next();
    Actor* mount = mounts[d >> 8 & 1];
    switch (d % 64) {
    case 0:
        rider->AIMount(mount);  // the jump onto the driver point
        break;
    case 1:
        if (!rider->GetMount()) rider->StartRidingMount(mount, (int)(d >> 9 & 3) - 1);  // straight into the seat
        break;
    case 2:
        rider->Dismount(nullptr, (d >> 9 & 1) != 0);
        break;
    case 3:
        rider->SetStateJump(AJT_Normal, nullptr, nullptr);
        break;
    case 4:
        MountableAbility_RemoveRiders(mount);
        break;
    case 5:
        if (mount->pMountableAbility)  // a passenger or a driver added by the mount itself
            mount->pMountableAbility->AddRider(rider, (ActorRiderMountType)((int)(d >> 9 & 3) - 1), 0, 0.1f, false);
        break;
    case 6:
        if ((d >> 9 & 15) == 0) mount->AlterHealth(-(float)(d >> 13 & 63), 0);
        break;
    default:
        break;
    }
}

void Ride(QVIni* models, const std::string& base, uint32_t seed, CollisionManager* collisions) {
    TestSceneManager mgr;
    QVSceneManager* saved = nullptr;
    TestLevelChunk* slot = Fuzz_BeginScene(&mgr, models, kChunkMem, 2, &saved);
    Actor::CreateMountTable();

    // The animations that the riding states and set-ups may name.
    TestAnimSet anims({{"Idle", 40, {}, 1}, {"Walk", 30, {}, 1}, {"Biped_Land", 12}, {"Toy_Start", 20}, {"Long", 300}});
    ActorDescriptor* types[3] = {MakeType(&mgr, models, "FuzzVehicle", "CLS_Vehicle", anims.Script()),
                                 MakeType(&mgr, models, "FuzzMount", "CLS_Actor", anims.Script()),
                                 MakeType(&mgr, models, "FuzzRider", "CLS_Actor", anims.Script())};
    Actor* mounts[2] = {Fuzz_MakeActor(types[0], models, "Vehicle"), Fuzz_MakeActor(types[1], models, "Mount")};
    Actor* riders[kRiders] = {};
    for (int i = 0; i < kRiders; i++)
        riders[i] = Fuzz_MakeActor(types[2], models, ("Rider" + std::to_string(i)).c_str());
    bool all = mounts[0] && mounts[1];
    for (Actor* r : riders) all = all && r;
    std::vector<FuzzRandomBrain> brains;
    brains.reserve(kRiders);  // never moved: the riders hold them
    for (int i = 0; i < kRiders; i++)
        brains.emplace_back(seed + 977u * (uint32_t)i, std::initializer_list<GameInputAction>{GIA_Melee, GIA_Jump, GIA_Hover, GIA_Sprint, GIA_Force, GIA_Dance, GIA_FirePrimary});
    IBrain* own[kRiders] = {};
    if (all) {
        slot->ResolveAllProps();
        slot->ResetAllProps();
        // The harness's own actors: the slot also holds what they make (a
        // blade, mines, projectiles), which are no actors.
        std::vector<Actor*> actors(std::begin(mounts), std::end(mounts));
        actors.insert(actors.end(), std::begin(riders), std::end(riders));
        for (Actor* a : actors) {
            a->Enable();
            Matrix at = *a->pLocalToWorld;
            a->Spawn(at, true, true, true);
        }
        for (int i = 0; i < kRiders; i++) {
            own[i] = riders[i]->pBrain;
            riders[i]->pBrain = &brains[i];
        }
        FuzzDraws draws(seed ^ 0x9e3779b9u);
        for (int f = 0; f < kFrames; f++) {
            for (Actor* r : riders) Act(r, mounts, draws);
            slot->UpdateProps();
            collisions->Update();
        }
        // Everyone off before the brains go back: a mount steered by a
        // rider's brain hands it back with its riders.
        for (Actor* m : mounts) MountableAbility_RemoveRiders(m);
        for (int i = 0; i < kRiders; i++) riders[i]->pBrain = own[i];
    }
    for (ActorDescriptor* d : types)
        if (d) d->pAnimScr = nullptr;  // the animation set is the harness's
    Actor::DestroyMountTable();
    Fuzz_EndScene(&mgr, slot, saved);
}

// The name of the text's first section, or empty.
std::string FirstSection(QVIni* ini) {
    for (QVIniLine* l = ini->GetFirstLine(); l; l = ini->GetNextLine(l))
        if (const char* s = l->GetSectionName()) return s;
    return std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    Fuzz_StartGameModules();
    const uint32_t seed = Fuzz_Seed(data, size);

    // A floor 2,000 across, with a step to hover and walk over.
    FuzzPhysicsStage stage(kArena, 1000.0f);
    stage.World()->AddBox(QVVector3(100.0f, 0.0f, -100.0f), QVVector3(200.0f, 40.0f, 100.0f));
    stage.Start();

    const std::string text = Fuzz_Text(data, size);
    QVIni types, models;
    memset(&types, 0, sizeof types);
    memset(&models, 0, sizeof models);
    if (Fuzz_LoadIniText(&types, text, "types")) {
        const std::string base = FirstSection(&types);
        // A name the text cannot carry back in quotes is left alone.
        if (!base.empty() && base.find('"') == std::string::npos &&
            Fuzz_LoadIniText(&models, text + RidingText(base, seed), "models"))
            Ride(&models, base, seed, stage.Collisions());
    }
    models.Deinit();
    types.Deinit();
    return 0;
}
