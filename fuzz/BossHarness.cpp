/*
 * Compiles the input's actor types twice: once to search for sections whose alias chains reach a
 * boss class, and again with generated sections added for the bosses found, their hero and their
 * places. The second ini feeds a scene in which the types and actors are made, resolved, reset,
 * spawned and run frame by frame. The fight goals and the events of the frames come from one seed
 * hashed from the input, so they are drawn alike whenever the same bytes are given. The physics
 * stage is started before the fight and outlives the scene and both inis.
 */
#include "BossHarness.h"

#include <cmath>
#include <cstring>
#include <string>

#include "../tests/support/TestCollisionWorld.h"
#include "../tests/support/TestScene.h"
#include "../tests/support/game/TestAnimSet.h"
#include "FuzzSupport.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/QVPhysics/CollisionManager.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 32 << 20;
const int kChunkMem = 8 << 20;
const int kFrames = 600;
const int kMaxBosses = 2;
const int kSectionsLooked = 64;

// The section name is copied, but kind points into the caller's list of kinds, which must stay
// unchanged until the fight is over.
struct Found {
    std::string section;
    const FuzzBossKind* kind;
};

// The first sections whose chains reach a kind's class.
std::vector<Found> FindBosses(QVIni* ini, const std::vector<FuzzBossKind>& kinds) {
    std::vector<Found> found;
    int looked = 0;
    for (QVIniLine* l = ini->GetFirstLine(); l && looked < kSectionsLooked && (int)found.size() < kMaxBosses;
         l = ini->GetNextLine(l)) {
        const char* name = l->GetSectionName();
        if (!name) continue;
        // Counted before the quote test, so a section skipped for its name still uses up one of
        // the 64.
        looked++;
        if (strchr(name, '"')) continue;  // a name the text cannot carry back in quotes
        std::vector<std::string> names;
        Fuzz_AliasChain(ini, name, &names);
        const FuzzBossKind* kind = nullptr;
        // The nearest name in the chain wins, because kind is set only once. The names include a
        // last alias that has no section of its own, so a class name matches without the input
        // defining it.
        for (const std::string& n : names)
            for (const FuzzBossKind& k : kinds)
                if (!kind && n == k.cls) kind = &k;
        if (kind) found.push_back({name, kind});
    }
    return found;
}

// The bosses' types over the sections found, the hero's, and the placements.
std::string FightText(const std::vector<Found>& bosses, uint32_t seed) {
    // The newline ends an unfinished last line of the input, so that the first header added starts
    // a line of its own.
    std::string t = "\n";
    for (size_t i = 0; i < bosses.size(); i++) {
        // Each boss reads the seed from four bits higher. With three fights, seed 0x35 gives boss
        // 0 entry 53 % 3 = 2 and boss 1 entry 3 % 3 = 0. The list of fights must not be empty.
        const std::vector<const char*>& fights = bosses[i].kind->fights;
        t += "[FuzzBoss" + std::to_string(i) + "]\nalias = \"" + bosses[i].section + "\"\npExtraGoal = " +
             fights[(seed >> (4 * i)) % fights.size()] + "\n[Boss" + std::to_string(i) + "]\npos = " +
             std::to_string(500 * (int)i) + " 0 0\n";
    }
    t += "[FuzzHero]\nmaxHealth = 100\n[Hero]\npos = 0 0 -600\n";
    return t;
}

// The section names looked up here must match those FightText writes. The seed is this call's own
// copy, advanced by every draw.
void Fight(QVIni* models, const std::vector<Found>& found, uint32_t seed, CollisionManager* collisions) {
    TestSceneManager mgr;
    QVSceneManager* saved = nullptr;
    TestLevelChunk* slot = Fuzz_BeginScene(&mgr, models, kChunkMem, 2, &saved);
    // The animations that the bosses' types and states may name.
    TestAnimSet anims({{"Idle", 40, {}, 1}, {"Biped_Idle", 40, {}, 1}, {"FlinchBack", 20}, {"FlinchForward", 20},
                       {"FlinchLeft", 20}, {"FlinchRight", 20}, {"FlinchLargeBack", 60}, {"Biped_Land", 12},
                       {"Biped_Swing1", 24}, {"Reflect", 30}, {"Blast", 30}, {"Summon", 30}, {"Hover_Start", 10},
                       {"Hover_Loop", 30, {}, 1}, {"Hover_End", 10}, {"Hover_LiftOff", 10}, {"Long", 300}});
    std::vector<ActorDescriptor*> types;
    std::vector<Actor*> bosses;
    for (size_t i = 0; i < found.size(); i++) {
        const std::string name = "FuzzBoss" + std::to_string(i);
        // A type that cannot be made is kept as null, and Fuzz_MakeActor answers it with a null
        // actor, so the one test of the actors below covers both failures.
        ActorDescriptor* d = Fuzz_MakeType(&mgr, models, name.c_str(), found[i].kind->cls, anims.Script());
        types.push_back(d);
        bosses.push_back(Fuzz_MakeActor(d, models, ("Boss" + std::to_string(i)).c_str()));
    }
    ActorDescriptor* heroType = Fuzz_MakeType(&mgr, models, "FuzzHero", "CLS_Actor", anims.Script());
    types.push_back(heroType);
    Actor* hero = Fuzz_MakeActor(heroType, models, "Hero");
    bool all = hero != nullptr;
    for (Actor* b : bosses) all = all && b;
    // One missing actor skips the whole fight, yet the clean-up below still runs for whatever was
    // made.
    if (all) {
        slot->ResolveAllProps();
        slot->ResetAllProps();
        std::vector<Actor*> actors = bosses;
        actors.push_back(hero);
        for (Actor* a : actors) {
            a->Enable();
            Matrix at = *a->pLocalToWorld;
            a->Spawn(at, true, true, true);
        }
        // The level's script starts each fight at its stage.
        for (size_t i = 0; i < bosses.size(); i++)
            if (AIBrain* brain = bosses[i]->pAIBrain) {
                brain->Enable();
                brain->SetTarget(hero);
                (brain->*found[i].kind->start)((int)(Fuzz_Draw(seed) % 4));
            }
        for (int f = 0; f < kFrames; f++) {
            for (size_t i = 0; i < bosses.size(); i++) {
                Actor* boss = bosses[i];
                AIBrain* brain = boss->pAIBrain;
                // One draw decides a boss's event for the frame: the low four bits pick it and
                // higher bits fill in its details. Values 7 to 15 reach the default, so in nine
                // cases of sixteen the boss is left alone.
                const uint32_t r = Fuzz_Draw(seed);
                switch (r % 16) {
                    case 0:
                    case 1:
                    case 2: {
                        MsgDamage d((r >> 4) % 16, hero, nullptr, hero);
                        // One hit in sixteen is huge and the others deal 0 to 59. With r = 0x2A151
                        // the last digit 1 means a hit, the 5 is its type, the next 1 makes it an
                        // ordinary one, and 0x2A gives 42 damage.
                        d.fDamageValue = (r >> 8) % 16 == 0 ? 20000.0f : (float)((r >> 12) % 60);
                        boss->Message(&d);
                        break;
                    }
                    case 3: {
                        MsgLightningBallTarget ask{};
                        ask.eType = MSG_LightningBallTarget;
                        ask.m_startPos = hero->GetPos();
                        ask.m_startDir = QVVector3(0.0f, 0.0f, 1.0f);
                        // Both factors use the same bits, so this is the exact square of a range
                        // from 0 to 4999.
                        ask.m_curRangeSqr = (float)((r >> 4) % 5000) * (float)((r >> 4) % 5000);
                        ask.m_curAngle = 0.5f;
                        boss->Message(&ask);
                        break;
                    }
                    case 4:
                        if (brain) brain->DoCustomAttack();
                        break;
                    case 5:
                        // Four more bits must be zero, so about one draw in 256 restarts the
                        // fight: two or three times per boss in 600 frames.
                        if (brain && (r >> 4) % 16 == 0) (brain->*found[i].kind->start)((int)((r >> 8) % 4));
                        break;
                    case 6: {
                        // The hero moves round the boss, near and far.
                        const float angle = (float)((r >> 4) % 628) / 100.0f;
                        // The angle goes up to 6.27 radians, just short of a full turn, and the
                        // radius from 0 to 2999, so the hero can land right on the boss.
                        const float radius = (float)((r >> 14) % 3000);
                        Matrix at = Matrix::identity;
                        at.SetTranslation(boss->GetPos() +
                                          QVVector3(radius * std::cos(angle), 0.0f, radius * std::sin(angle)));
                        hero->TeleportTransform(at);
                        break;
                    }
                    default: break;
                }
            }
            // Runs after every boss has had its event, so the props' update follows all of the
            // frame's messages.
            slot->UpdateProps();
            collisions->Update();
        }
    }
    // Has to come before Fuzz_EndScene, which calls Deinit on the descriptors. An entry is null
    // where a type could not be made.
    for (ActorDescriptor* d : types)
        if (d) d->pAnimScr = nullptr;  // the animation set is the harness's
    Fuzz_EndScene(&mgr, slot, saved);
}

}  // namespace

void Fuzz_FightBosses(const uint8_t* data, size_t size, const std::vector<FuzzBossKind>& kinds) {
    if (size == 0 || size > (1 << 19)) return;
    Fuzz_StartGameModules();
    // Fuzz_Draw never leaves zero once there, so the low bit is forced on.
    uint32_t seed = Fuzz_Seed(data, size) | 1u;
    FuzzPhysicsStage stage(kArena, 4000.0f);
    stage.Start();
    const std::string text = Fuzz_Text(data, size);
    QVIni types, models;
    // Zeroed because Deinit runs on both at the end, even on models when no boss was found and
    // nothing was loaded into it.
    memset(&types, 0, sizeof types);
    memset(&models, 0, sizeof models);
    if (Fuzz_LoadIniText(&types, text, "types")) {
        const std::vector<Found> found = FindBosses(&types, kinds);
        if (!found.empty() && Fuzz_LoadIniText(&models, text + FightText(found, seed), "models"))
            Fight(&models, found, seed, stage.Collisions());
    }
    // Let go only after Fight, whose types take their names from models, and while the stage's
    // heaps still stand.
    models.Deinit();
    types.Deinit();
}
