// Spawning from any records: the input is ini text, compiled as the data
// tools do. Its sections (the first 12) are placed by the start of their
// names: "Spawner..." as spawners (its "pActorName" may name the grunt type
// "FuzzGrunt"), "Point..." as spawn points, "Fight..." as boss fights of a
// type of two stages fought by grunts (the section's "SpawnPointObjectData"
// blocks are its stages' spawn records). Spawner ids and spawn records may
// name each other by unique id. For 600 frames the props update, and each
// frame the input's bytes kill a spawned actor, take one back into its pool,
// recycle one for a point, or switch a prop on, off, disabled or onward
// (MSG_On, MSG_Off, MSG_Disable, MSG_Next, MSG_Reset); everything is torn
// down after each input.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/support/TestScene.h"
#include "FuzzSupport.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/BossFight/BossFight.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Entities/Placements/Spawner.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 32 << 20;
const int kChunkMem = 8 << 20;
const int kFrames = 600;
const int kMaxSections = 12;

const char* const kTypes = "\n[FuzzGrunt]\nalias = CLS_Actor\ndefaultAbilities = AA_Biped\nmaxHealth = 50\n"
                           "[FuzzFight]\nalias = CLS_BossFight\npStage\n{\n    pBossName = FuzzGrunt\n}\n"
                           "pStage\n{\n    pBossName = FuzzGrunt\n}\n";

QVPropCreationTable* Row(const char* cls) {
    for (QVPropCreationTable* r = gCreationTable; r->pName; r++)
        if (strcmp(r->pName, cls) == 0) return r;
    return nullptr;
}

// A prop of the row's class whose type is section `type` of the models and
// whose instance lines are section `instance`, made as a chunk makes it.
GameEntity* MakeProp(TestSceneManager* mgr, const char* cls, QVIni* models, const char* type, const char* instance) {
    QVPropCreationTable* row = Row(cls);
    QVIniLine* typeLine = models->GotoLine(type, nullptr);
    QVIniLine* instanceLine = models->GotoLine(instance, nullptr);
    if (!row || !typeLine || !instanceLine) return nullptr;
    QVPropDescriptor* d = row->pCreateDescFunc();
    if (!d) return nullptr;
    mgr->AddPropDescriptor(d);
    d->pName = type;
    d->Init();
    d->pCreator = row;
    d->ParseGMSection(models, typeLine);
    d->LoadDone();
    QVProp* p = row->pCreatePropFunc(d);
    if (!p) return nullptr;
    p->pDescriptor = d;
    p->Init();
    for (QVIniLine* l = models->GetSubLine(instanceLine); l && !l->GetSectionName(); l = models->GetNextLine(l))
        p->LoadLine(l);
    p->LoadDone();
    gQV->AddProp(p);
    return static_cast<GameEntity*>(p);
}

void Play(QVIni* models, const std::vector<std::string>& sections, const uint8_t* data, size_t size) {
    TestSceneManager mgr;
    QVSceneManager* saved = nullptr;
    TestLevelChunk* slot = Fuzz_BeginScene(&mgr, models, kChunkMem, 1, &saved);
    std::vector<Spawner*> spawners;
    std::vector<SpawnPoint*> points;
    std::vector<GameEntity*> all;
    for (const std::string& s : sections) {
        const char* name = s.c_str();
        GameEntity* e = nullptr;
        if (strncmp(name, "Spawner", 7) == 0) {
            e = MakeProp(&mgr, "CLS_Spawner", models, name, name);
            if (e) spawners.push_back(static_cast<Spawner*>(e));
        } else if (strncmp(name, "Point", 5) == 0) {
            e = MakeProp(&mgr, "CLS_SpawnPoint", models, name, name);
            if (e) points.push_back(static_cast<SpawnPoint*>(e));
        } else if (strncmp(name, "Fight", 5) == 0) {
            e = MakeProp(&mgr, "CLS_BossFight", models, "FuzzFight", name);
        }
        if (e) all.push_back(e);
    }
    slot->ResolveAllProps();
    slot->ResetAllProps();
    for (int f = 0; f < kFrames && !all.empty(); f++) {
        gFrameCounter++;
        const uint8_t b = data[(f * 7) % size], c = data[(f * 13 + 1) % size];
        SpawnPoint* point = points.empty() ? nullptr : points[c % points.size()];
        SpawnPointObject* obj = point ? point->pObj : nullptr;
        Actor* spawned = obj && obj->numCurrentlySpawned > 0 ? obj->pSpawnedList[c % obj->numCurrentlySpawned] : nullptr;
        Spawner* spawner = spawners.empty() ? nullptr : spawners[c % spawners.size()];
        switch (b % 8) {
            case 0:  // a kill
                if (spawned) {
                    spawned->m_health = 0.0f;
                    if (spawned->pSpawnPoint) spawned->pSpawnPoint->Dead(spawned);
                    spawned->Despawn(false);
                }
                break;
            case 1:  // back into the pool
                if (spawned && spawner) spawner->DespawnActor(spawned, obj);
                break;
            case 2:  // recycled for a point
                if (spawner && obj) spawner->RecycleActor(obj, (c & 1) != 0);
                break;
            case 3: {
                static const int kMessages[] = {MSG_On, MSG_Off, MSG_Disable, MSG_Next, MSG_Reset};
                QVMessage m{kMessages[c % 5], nullptr};
                all[c % all.size()]->Message(&m);
                break;
            }
            case 4:  // a boss beaten
                for (GameEntity* e : all)
                    if (BossFight* fight = dynamic_cast<BossFight*>(e))
                        if (Actor* boss = fight->CurrentBoss()) boss->m_health = 0.0f;
                break;
            default:
                break;
        }
        slot->UpdateProps();
    }
    Fuzz_EndScene(&mgr, slot, saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 16)) return 0;
    Fuzz_StartGameModules();
    FuzzPhysicsStage stage(kArena, 2000.0f);
    stage.Start();
    QVIni input, models;
    memset((void*)&input, 0, sizeof input);
    memset((void*)&models, 0, sizeof models);
    const std::string text = Fuzz_Text(data, size);
    std::vector<std::string> sections;
    if (Fuzz_LoadIniText(&input, text, "spawns")) {
        for (QVIniLine* l = input.GetFirstLine(); l && (int)sections.size() < kMaxSections; l = input.GetNextLine(l))
            if (const char* s = l->GetSectionName()) sections.push_back(s);
        if (Fuzz_LoadIniText(&models, std::string(text.c_str()) + kTypes, "models")) Play(&models, sections, data, size);
    }
    models.Deinit();
    input.Deinit();
    return 0;
}
