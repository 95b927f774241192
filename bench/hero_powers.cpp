// Heroes blocking, casting and slicing: 100 and 1,000 heroes of one type, for
// 600 frames each, are hit by a blaster shot from a side that turns round them
// (their automatic block pays from the force meter, picks the side's block
// animation on its layer and reflects the shot), cast the lightning at the
// next hero of the ring (start, loop with its bolts and damage, end, and again,
// as the lightning state runs the power), and take a blade's blow that may cut
// one of their type's two slice pieces off (half the blows do, each piece's
// weighting drawn; both gone, the pieces are put back as on a respawn); their
// abilities' frame steps and their animation advance too. The cost per actor must stay flat: the larger
// crowd at most 11 times the smaller (1.1 times the cost per actor). Two other
// sizes may be given on the command line:
//     bench_hero_powers [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchArena.h"
#include "BenchGoal.h"
#include "BenchRounds.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Reflection/ForcePowersData.h"
#include "qv/collision/QVCollisionTypes.h"
#include "qv/core/QVHeap.h"
#include "IniCompiler.h"
#include "qv/ini/QVIni.h"
#include "support/game/StateTestActor.h"

namespace {

// The type's slicing file: two arms, each cut by half the blade's blows.
const char kSliceFile[] =
    "[ActorSliceableDataDefinition]\n"
    "SlicePiece\n{\n    pSubObjectName = M_L_Arm\n    iRandomWeighting = 50\n}\n"
    "SlicePiece\n{\n    pSubObjectName = M_R_Arm\n    iRandomWeighting = 50\n}\n";

const int kArena = 256 << 20;
const int kFrames = 600;
const float kRing = 2000.0f;  // the heroes stand round a circle this wide

// What every hero shares, as actors of one type do: the template with its
// lightning record, the descriptor with its block animations and slicing
// data, and the type's animations.
struct HeroType {
    StateTestActor proto{AA_Biped | AA_AutoBlock,
                         {{"Idle", 40, {}, 1}, {"ZapStart", 8}, {"ZapLoop", 20, {}, 1}, {"ZapEnd", 8}, {"Front", 10},
                          {"Front_2", 10}, {"Front_3", 10}, {"Front_4", 10}, {"Right", 10}, {"Right_2", 10},
                          {"Back", 10}, {"Back_2", 10}, {"Left", 10}, {"Left_2", 10}}};
    MorrakLightning rec;
    AutoBlockAnims set{};

    explicit HeroType(ActorSliceableDataDefinition* slicing) {
        rec.pAnimName_Start = "ZapStart";
        rec.pAnimName_Loop = "ZapLoop";
        rec.pAnimName_End = "ZapEnd";
        rec.maxTime = 0.5f;
        rec.rechargeTime = 0.0f;
        rec.maxDistance = 2.0f * kRing;
        proto.tmpl.forcePowers.pLightning = &rec;
        proto.tmpl.forcePowers.iLightningCount = 1;
        TestAnimSet& a = proto.anims;
        set = {a.Find("Front"), a.Find("Front_2"), a.Find("Front_3"), a.Find("Front_4"), a.Find("Right"),
               a.Find("Right_2"), a.Find("Back"),  a.Find("Back_2"),  a.Find("Left"),    a.Find("Left_2")};
        proto.desc.m_pAutoBlockAnims = &set;
        proto.desc.pSliceableData = slicing;
    }
    ~HeroType() {
        proto.desc.pSliceableData = nullptr;
        proto.desc.m_pAutoBlockAnims = nullptr;
        proto.tmpl.forcePowers.pLightning = nullptr;
        proto.tmpl.forcePowers.iLightningCount = 0;
        rec.pAnimName_Start = rec.pAnimName_Loop = rec.pAnimName_End = nullptr;
    }
};

// A hero of the shared type: its own animation script on the type's
// animations, a force meter, the two abilities, and a place on the ring.
struct Hero : StateTestActor {
    const HeroType& type;
    ForcePower meter;
    Matrix at = Matrix::identity;
    std::unique_ptr<AutoBlockAbility> block;
    std::unique_ptr<MorrakLightningPower> lightning;
    bool casting = false;
    int blocks = 0, casts = 0, cuts = 0;

    Hero(HeroType& t, const QVVector3& pos) : StateTestActor(AA_Biped | AA_AutoBlock, {}), type(t) {
        pDescriptor = &t.proto.desc;
        anims.Script()->pTemplate = t.proto.anims.Script()->pTemplate;
        at.Translation3() = pos;
        pLocalToWorld = &at;
        meter.m_pOwner = this;
        meter.m_currentForcePower = 1000.0f;
        m_pForcePower = &meter;
        animator.PlayAnim(anims.Find("Idle"), 0.0f, 1.0f, 1.0f, 0.0f);
        Enter(ACTORSTATE_Idle);
        block = std::make_unique<AutoBlockAbility>(this);
        lightning = std::make_unique<MorrakLightningPower>(this);
        pAutoBlockAbility = block.get();
        pMorrakLightningPower = lightning.get();
        SliceSystem_ResolveActor(this);
    }
    ~Hero() override {
        delete[] pSlicedPieceStatusList;
        pSlicedPieceStatusList = nullptr;
        pAutoBlockAbility = nullptr;
        pMorrakLightningPower = nullptr;
        lightning.reset();
        block.reset();
        m_pForcePower = nullptr;
    }
    const ActorTemplateReflect* GetTemplateReflect() const override { return &type.proto.tmpl; }
    // One frame: a shot from the side of the frame, the lightning's step, a
    // blade's blow at the pieces, the abilities' steps and the animation.
    void Frame(int frame) {
        QVCollisionResult contact;
        contact.Init();
        const float angle = 0.3f * (float)frame;
        contact.pos = at.Translation3() + QVVector3(std::sin(angle), 0.0f, std::cos(angle)) * 100.0f;
        MsgDamage shot(DamageType_Blaster, nullptr, &contact, nullptr);
        shot.fDamageValue = 1.0f;
        shot.m_damageVel = at.Translation3() - contact.pos;
        blocks += block->Block(&shot);
        meter.m_currentForcePower = 1000.0f;
        if (!casting) {
            lightning->Enter();
            casting = true;
            casts++;
        } else if (lightning->StateUpdate()) {
            casting = false;
        }
        const int before = SliceSystem_GetTotalPiecesRemoved(this);
        SliceSystem_SlicePieceOff(-1, DamageType_Blade, false, nullptr, &shot.m_damageVel, false, nullptr);
        const int missing = SliceSystem_GetTotalPiecesRemoved(this);
        cuts += missing - before;
        if (missing == 2) SliceSystem_Reset();
        block->Update();
        lightning->Update();
        animator.Update(gUpdateTimeDelta);
    }
};

struct Crowd {
    BenchArena arena;
    QVIni sliceIni{};
    ActorSliceableDataDefinition* slicing = nullptr;
    std::unique_ptr<HeroType> type;
    std::vector<std::unique_ptr<Hero>> heroes;
    void Start(int count) {
        arena.Start(kArena);
        // One type: its slicing data read once, shared by every hero with the rest of the type.
        std::vector<uint8_t> image;
        std::string error;
        if (Ini_Compile(kSliceFile, "slicing", &image, &error)) {
            void* block = malloc(image.size());
            memcpy(block, image.data(), image.size());
            if (sliceIni.InitFromImage("slicing", block, (int)image.size(), 0, nullptr) == 1)
                slicing = SliceableData_Read(&sliceIni);
        }
        type = std::make_unique<HeroType>(slicing);
        for (int i = 0; i < count; i++)
            heroes.push_back(std::make_unique<Hero>(*type, BenchArena::RingPlace(i, count, kRing)));
        for (int i = 0; i < count; i++) heroes[(size_t)i]->brain.target = heroes[(size_t)((i + 1) % count)].get();
    }
    void Stop() {
        heroes.clear();
        type.reset();
        if (slicing) {
            slicing->Deinit();
            delete slicing;
            slicing = nullptr;
        }
        sliceIni.Deinit();
        arena.Stop();
    }
};

// The two crowds in turns, round after round (the smaller crowd is the first
// heroes of the larger), so that both meet the same load of the machine.
void BM_HeroPowers(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    const int rounds = 7;
    Crowd c;
    c.Start(b.large);
    b.Alternate(state, rounds, [&](size_t n) { return BenchRounds::PlayFrames(c.heroes, n, kFrames); });
    long blocks = 0, casts = 0, cuts = 0;
    for (const auto& h : c.heroes) blocks += h->blocks, casts += h->casts, cuts += h->cuts;
    c.Stop();
    b.Summary(state, "heroes blocking, casting and slicing", "actor", kFrames, rounds,
              "%ld blocks, %ld casts, %ld pieces cut in all", blocks, casts, cuts);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_HeroPowers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
