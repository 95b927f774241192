// AI fighters: 100 and 1,000 fighters, each with a training dummy of its own
// as its target, in groups of 20 that stand 3,000 apart: in each group ten
// swordsmen stand in the melee band of their dummies and run the attack
// action, and ten gunners (a blaster in slot 1) guard from cover with the
// cover guard in the group's cover region of 24 points round the group's
// dummies (one region per 20 fighters, so the larger crowd has ten times as
// many regions to look through). Every frame each fighter's brain runs its
// frame: its goal script ("AIAttack" for the swordsmen, "AIGuard" with cover
// for the gunners, each started again after a tenth of a second should it
// end), the target's refresh and the action: the swordsmen's melee presses,
// the gunners' cover search, the walk into cover, the fight from the point
// with its lock renewed every frame and, after the 10 s boredom time, the
// search for another point. The crowds are built afresh for each run and
// measured in turns, round after round; each pass of the brains follows the
// rest of a game frame and is timed on its own (BenchFrameCache: the other
// work of the frame leaves the core's own caches holding other records; a
// crowd's time sums each frame's median over the rounds). The cost per actor
// must stay flat: the larger crowd at most 11 times the smaller (1.1 times
// the cost per actor). A fighter's AI frame is short (a few tenths of a
// microsecond) and reads some thirty cache lines of its own, its
// dummy's and its cover point's records; the work per fighter is the same in both crowds
// (as many instructions per fighter), but played back to back with nothing in
// between, the 100 fighters' lines (about a quarter of a MiB) would stay in
// the core's second-level cache from frame to frame and the 1,000 fighters'
// could not, which no game frame sees. For the same reason the crowd's heap
// lies on the host's huge pages: a fighter's frame touches some six pages of
// 4 KiB of its own (its records, its dummy's, its goals'), so the 100
// fighters' pages fit the core's page cache (its TLB) and the 1,000
// fighters' could not, and each of them would pay page walks that the
// console, which reaches its memory without page tables, never makes. The
// back-to-back figures (the thread's CPU time, medians of the rounds) are
// printed too, for reference.
// Two other sizes (multiples of 20) may be given:
//     bench_ai_fighters [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchFrameCache.h"
#include "BenchRounds.h"
#include "BenchScripts.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/AttachedItems/AttachmentManager.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/Entities/Brains/AIAction.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Entities/Brains/AICoverActions.h"
#include "game/Entities/Placements/CoverPointManager.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "game/Entities/Regions/CoverRegionManager.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/FrameGlobals.h"

namespace {

const int kArena = 512 << 20;
const int kFrames = 600;
const int kGroup = 20;        // fighters per group and per cover region
const int kPointsPerRegion = 24;
const float kGroupGap = 3000.0f;
const float kSpacing = 120.0f;  // between neighbours in a row
const float kMeleeGap = 250.0f;  // a swordsman and its dummy: inside the melee band (200, 300)
const float kCoverGap = 600.0f;  // the gunners' row from the dummies'

// The swordsmen's and gunners' type, the dummies' and the regions'; the
// template's melee band is the default one (2 to 3 metres).
const char kTypes[] = R"([Fighter]
gameEntityFlags = "GEFLAG_Actor|GEFLAG_ValidAttackTarget"
defaultAbilities = "AA_Biped"
defaultAbilities2 = AA2_Alert
internalAIBrainData
{
    AIGoalData
    {
        pName = Fight
        pGoalScript = "AIAttack; AISetGoal FightAgain"
    }
    AIGoalData
    {
        pName = FightAgain
        pGoalScript = "AIWait 0.1; AISetGoal Fight"
    }
    AIGoalData
    {
        pName = Cover
        pGoalScript = "AIGuard; AISetGoal CoverAgain"
    }
    AIGoalData
    {
        pName = CoverAgain
        pGoalScript = "AIWait 0.1; AISetGoal Cover"
    }
}
[Dummy]
gameEntityFlags = "GEFLAG_Actor|GEFLAG_ValidAttackTarget"
defaultAbilities = "AA_Biped"
[Region]
)";

// Group g's centre: the groups side by side along x.
QVVector3 GroupCentre(int g) { return QVVector3((float)g * kGroupGap, 0.0f, 0.0f); }

// Member m of group g: its dummy stands on the row z = 0; a swordsman (m
// even) stands 250 +z of it, a gunner (m odd) 600 +z.
QVVector3 DummyAt(int g, int m) { return GroupCentre(g) + QVVector3((float)(m - kGroup / 2) * kSpacing, 0, 0); }
QVVector3 FighterAt(int g, int m) { return DummyAt(g, m) + QVVector3(0, 0, m % 2 ? kCoverGap : kMeleeGap); }

std::string Vec(const QVVector3& v) {
    char b[96];
    snprintf(b, sizeof b, "%g %g %g", (double)v.x, (double)v.y, (double)v.z);
    return b;
}

// Instance sections: fighters "I0".., dummies "D0".., regions "R0".. whose
// 24 points face the dummies from a row 500 +z of them (every other one
// 150 further back), the region's sphere round the group.
std::string WorldText(int count) {
    std::string text = kTypes;
    for (int i = 0; i < count; i++) {
        const int g = i / kGroup, m = i % kGroup;
        text += "[I" + std::to_string(i) + "]\npos = " + Vec(FighterAt(g, m)) + "\nbrainData\n{\n    pStartGoal = " +
                (m % 2 ? "Cover" : "Fight") + "\n}\n";
        text += "[D" + std::to_string(i) + "]\npos = " + Vec(DummyAt(g, m)) + "\nrot = 0 3.1415927 0\n";
    }
    for (int g = 0; g < count / kGroup; g++) {
        const QVVector3 c = GroupCentre(g);
        text += "[R" + std::to_string(g) + "]\nregion\n{\n    pSphereData\n    {\n        vSphere = " + Vec(c) +
                " 2000\n    }\n}\n";
        for (int p = 0; p < kPointsPerRegion; p++) {
            // Facing -z, toward the dummies.
            const QVVector3 at = c + QVVector3((float)(p - kPointsPerRegion / 2) * 100.0f, 0, 500.0f + 150.0f * (p % 2));
            text += "pCoverPoints\n{\n    mWorld = 1 0 0 0  0 1 0 0  0 0 1 0  " + Vec(at) + " 1\n}\n";
        }
    }
    return text;
}

// A blaster that is always ready; the bench's gunners carry it in slot 1.
struct BenchGun : ProjectileWeapon {
    BenchGun() { pReflect = nullptr; }
    bool IsReady() override { return true; }
};
struct Armoury {
    ProjectileWeaponTemplateReflect type;
    ProjectileWeaponDescriptor desc;
    std::vector<std::unique_ptr<BenchGun>> guns;
    std::vector<std::unique_ptr<AttachmentManager>> slots;
    Armoury() {
        type.attachedType = AIT_ProjectileWeapon;
        desc.pReflect = &type;
    }
    void Arm(Actor* a) {
        guns.push_back(std::make_unique<BenchGun>());
        guns.back()->pDescriptor = &desc;
        slots.push_back(std::make_unique<AttachmentManager>());
        slots.back()->AddItem(ItemLocation_Slot1, guns.back().get(), ItemType_Blaster, ItemLocation_None);
        a->pAttachments = slots.back().get();
        a->activeItem = ItemLocation_Slot1;
    }
};

struct Crowd : BenchEntityWorld<ActorDescriptor, Actor> {
    Crowd() : BenchEntityWorld(kArena, true) {}
    BenchScripts script;
    CoverPointManager* points = nullptr;
    CoverRegionManager* regionManager = nullptr;
    std::vector<Actor*> dummies;
    std::vector<CoverRegion*> regions;
    std::unique_ptr<Armoury> armoury;
    ActorAttackDataDefinition attackData;  // the swordsmen's: melee needs attack data
    int frame0 = 0;

    bool Start(int count) {
        if (!BenchEntityWorld::Start(WorldText(count))) return false;
        script.Start();
        points = new CoverPointManager;
        points->Init();
        regionManager = new CoverRegionManager;
        regionManager->Init();
        armoury = std::make_unique<Armoury>();
        frame0 = gFrameCounter;
        Load("Fighter", count);
        desc->pAttackData = &attackData;
        LoadMore<ActorDescriptor, Actor>("Dummy", count, "D", &dummies);
        LoadMore<GameEntityDescriptor, CoverRegion>("Region", count / kGroup, "R", &regions);
        if ((int)regions.size() != count / kGroup || regionManager->m_count != count / kGroup) return false;
        for (Actor* a : dummies) {
            a->Reset();
            a->Enable();
            Place(a);
        }
        for (int i = 0; i < count; i++) {
            Actor* a = entities[i];
            a->Reset();
            a->Enable();
            Place(a);
            if (!a->pAIBrain) return false;
            if (i % 2) armoury->Arm(a);
            a->pAIBrain->Enable();
            a->pAIBrain->SetTarget(dummies[i]);
            a->pAIBrain->Alert(true);
            if (!a->pAIBrain->IsEnabled()) return false;
        }
        return true;
    }
    // An actor's position is its collision object's, which starts at the
    // origin and takes the placement at the actor's first update; no actor
    // update runs here, so each is put where it is placed (else every fighter
    // would stand at the origin, far from its dummy and its cover).
    static void Place(Actor* a) {
        if (a->pMovementObject && a->pLocalToWorld)
            a->pMovementObject->Teleport(a->pLocalToWorld->Translation3(), 0x1FF);
    }
    void Stop() {
        if (desc) desc->pAttackData = nullptr;
        for (Actor* a : entities)
            if (a->pAttachments && armoury) {
                bool ours = false;
                for (auto& s : armoury->slots) ours |= s.get() == a->pAttachments;
                if (ours) a->pAttachments = nullptr;
            }
        Unload();
        dummies.clear();
        regions.clear();
        armoury.reset();
        if (regionManager) regionManager->Deinit();
        delete regionManager;
        if (points) points->Deinit();
        delete points;
        script.Stop();
        gFrameCounter = frame0;
        BenchEntityWorld::Stop();
    }
    // The 600 frames. With `cache` each of the brains' passes follows the
    // rest of a game frame (BenchFrameCache) and is timed on its own, into
    // `frames`; without it the passes run back to back and their CPU seconds
    // (this thread's) are returned.
    double Play(BenchFrameCache* cache, std::vector<double>* frames) {
        auto pass = [this](int) {
            gFrameCounter++;
            for (Actor* a : entities) a->pAIBrain->Update();
        };
        if (cache) {
            *frames = cache->Play(kFrames, pass);
            return 0.0;
        }
        const double t0 = BenchRounds::ThreadCpuSeconds();
        for (int frame = 0; frame < kFrames; frame++) pass(frame);
        return BenchRounds::ThreadCpuSeconds() - t0;
    }
    // Gunners holding a cover point and swordsmen in the attack action's melee state at the end.
    void Count(int* inCover, int* inMelee) const {
        *inCover = *inMelee = 0;
        for (size_t i = 0; i < entities.size(); i++) {
            AIBrain* ai = entities[i]->pAIBrain;
            if (i % 2) {
                AIAction_Guard* guard = ai->pAction_Guard;
                auto* cover = guard ? static_cast<AIAction_CoverGuard*>(guard->m_pCoverGuard) : nullptr;
                *inCover += cover && cover->m_CoverPointHandle.Get() != nullptr;
            } else {
                *inMelee += ai->pAction_Attack && ai->pAction_Attack->GetState() == AIAction_Attack::STATE_MeleeAttack;
            }
        }
    }
};

struct Run {
    bool played = false;
    double seconds = 0.0;        // back to back
    std::vector<double> frames;  // each frame's pass, after the rest of the frame
    int inCover = 0, inMelee = 0;
};
Run PlayCrowd(int count, BenchFrameCache* cache) {
    return BenchRounds::Quietly([count, cache] {
        Run r;
        Crowd c;
        if (c.Start(count)) {
            r.seconds = c.Play(cache, &r.frames);
            r.played = true;
            c.Count(&r.inCover, &r.inMelee);
        }
        c.Stop();
        return r;
    });
}

void BM_AIFighters(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    if (b.small % kGroup || b.large % kGroup) {
        state.SkipWithError("the sizes must be multiples of 20");
        return;
    }
    BenchFrameCache cache;
    if (!cache.Ready()) {
        state.SkipWithError("no memory for the rest of the frame");
        return;
    }
    gUpdateTimeDelta = 1.0f / 60.0f;
    const int rounds = 5;
    Run last[2];
    BenchRounds backToBack;  // the same crowds without the rest of the frame, for reference
    backToBack.small = b.small;
    backToBack.large = b.large;
    std::vector<std::vector<double>> framed[2];  // each round's frames, smaller crowd first
    for (auto _ : state)
        for (int r = 0; r < rounds; r++)
            for (int k = 0; k < 4; k++) {
                const bool isFramed = k < 2;
                const int n = k % 2 ? b.large : b.small;
                last[k % 2] = PlayCrowd(n, isFramed ? &cache : nullptr);
                if (!last[k % 2].played) {
                    state.SkipWithError("a crowd could not be built");
                    return;
                }
                if (isFramed) framed[k % 2].push_back(last[k % 2].frames);
                else backToBack.times[k % 2].push_back(last[k % 2].seconds);
            }
    for (int k = 0; k < 2; k++) b.times[k].push_back(BenchFrameCache::Total(framed[k]));
    for (int k = 0; k < 2; k++) {
        const int n = k ? b.large : b.small;
        printf("AI fighters, %d (half swordsmen, half gunners in %d cover regions of %d points) against as many "
               "dummies, %d frames, %d rounds: %.2f us per fighter and frame (%.2f with the passes back "
               "to back); at the end %d gunners under a point's rules, %d swordsmen fighting\n",
               n, n / kGroup, kPointsPerRegion, kFrames, rounds, b.PerActor(k, kFrames),
               backToBack.PerActor(k, kFrames), last[k].inCover, last[k].inMelee);
    }
    printf("AI fighters with the passes back to back, for reference (the smaller crowd's records stay in the "
           "core's own cache between passes): %d/%d: cost %.2f times\n",
           b.large, b.small, BenchRounds::Median(backToBack.times[1]) / BenchRounds::Median(backToBack.times[0]));
    b.Report(state, "AI fighters", kFrames);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_AIFighters)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
