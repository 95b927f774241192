// Lines: 100 and 1,000 actors among the 256 line records the line manager
// holds (128 rails and 128 edge lines spread over a grid), for 600 frames.
// Half the actors ride rails: each frame their rail state runs, they step
// along the line by their root motion (turning back now and then) and look
// for the next rail ahead. The other half walk beside edge lines: each frame
// their move is bent along the nearest edge, they look for a rail to take and
// for one ahead. The cost per actor must stay flat: the larger over the
// smaller at most 11.
// The two crowds are one world's actors (the smaller crowd the first of the
// larger, placed alike over the whole grid), played in turns round after
// round, each frame after the rest of a game frame (BenchFrameCache): an
// actor's frame here reads some twenty cache lines of its own records, so
// played back to back with nothing in between the 100 actors' records (about
// 190 KiB) would stay in the core's second-level cache from frame to frame
// and the 1,000 actors' (about 1.9 MiB) could not, which no game frame sees.
// The back-to-back figures are printed too, for reference. Two other sizes
// may be given on the command line:
//     bench_lines [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchCrowdRounds.h"
#include "BenchGoal.h"
#include "game/Animation/Animator.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Abilities/ActorAbilities.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Targets/ActorTargetting.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Tools/LineManager.h"
#include "qv/core/FrameGlobals.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;
const int kGrid = 16;          // 16 x 16 cells, one line record each
const float kCell = 600.0f;    // the cells' size
const float kLineLength = 400.0f;
const float kStep = 5.0f;      // root motion and walk per frame

// A brain that holds the stick where the bench puts it.
struct StickBrain : AIBrain {
    QVVector3 dir;
    QVVector3 GetMoveDirection() override { return dir; }
    float GetMoveMagnitude() override { return 1.0f; }
};

std::string WorldText(int count) {
    std::string text =
        "[Railer]\ngameEntityFlags = \"GEFLAG_Actor\"\n"
        "defaultAbilities = \"AA_Biped|AA_Rail|AA_Jump\"\n"
        "collisionRadius = 40\ncollisionHeight = 100\n";
    char line[64];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "[I%d]\n", i);
        text += line;
    }
    return text;
}

QVVector3 CellOrigin(int cell) { return QVVector3((cell % kGrid) * kCell, 0.0f, (cell / kGrid) * kCell); }

// The 256 records: even cells a rail along +x with hard ends, odd cells an
// edge line along +x (its outer side -z).
void BuildLines(LineManager& lines) {
    lines.Init();
    LineData ends;
    ends.Init();
    ends.propertyData.bHasHardEdgeAtStart = true;
    ends.propertyData.bHasHardEdgeAtEnd = true;
    for (int cell = 0; cell < LineManager::kMaxRecords; cell++) {
        const QVVector3 o = CellOrigin(cell);
        const QVVector3 pts[3] = {o, o + QVVector3(kLineLength * 0.5f, 0, 0), o + QVVector3(kLineLength, 0, 0)};
        const bool rail = cell % 2 == 0;
        LineDataLists& r = lines.pLines[lines.iNumLines++];
        r = LineDataLists();
        r.pLinesStatic = QV_NEW LineList(rail ? LT_WalkLine : LT_Edge, -1, pts, 3, rail ? &ends : nullptr);
        r.pLinesStatic->pReflectData = nullptr;
    }
}

struct Lines : BenchEntityWorld<ActorDescriptor, Actor> {
    LineManager lines;
    std::vector<StickBrain> brains;
    std::vector<Animator> animators;
    QVVector3 lve = QVVector3(0, 0, -kStep);  // every rider's root motion: forward

    Lines() : BenchEntityWorld(kArena) {}
    bool Start(int count) {
        if (!BenchEntityWorld::Start(WorldText(count))) return false;
        BenchEntityWorld::Load("Railer", count);
        BuildLines(lines);
        brains.resize(count);
        animators.resize(count);
        for (int i = 0; i < count; i++) {
            Actor* a = entities[i];
            animators[i].Init(nullptr, &lve);
            a->pAnimator = &animators[i];
            a->pBrain = &brains[i];
        }
        return true;
    }
    // Riders (even) on the rail of their cell, walkers (odd) 40 inside the
    // edge line of theirs, pushing toward it. Both crowds stand alike: over
    // the whole grid (a crowd smaller than the grid takes every cell pair
    // in turn, not the first rows only) and at four places along the lines
    // in equal shares, since a search costs more or less with where it is
    // asked; so that the two cost the same per actor but for the crowd's size.
    // The first `count` actors placed; the others are left where they are.
    void Place(int count) {
        for (size_t i = 0; i < (size_t)count; i++) {
            Actor* a = entities[i];
            a->Detach(false);
            const int pairs = LineManager::kMaxRecords / 2;
            const int cell = count >= LineManager::kMaxRecords
                                 ? (int)(i % LineManager::kMaxRecords)
                                 : (int)(i / 2) * pairs / std::max(1, (count + 1) / 2) * 2 + (int)(i % 2);
            const int place = (int)(i / LineManager::kMaxRecords + i / 2) % 4;
            const float along = 40.0f + (float)place * 60.0f;
            const QVVector3 o = CellOrigin(cell);
            a->vVelocity = QVVector3::zero;
            if (cell % 2 == 0) {
                brains[i].dir = QVVector3(1, 0, 0);
                a->pSM->SetState(ACTORSTATE_Idle, true);
                a->pMovementObject->Teleport(o + QVVector3(along, 0, 0), 0x1FF);
                a->CheckLineAttachTransition(50.0f);
            } else {
                brains[i].dir = QVVector3(0, 0, -1);
                a->pSM->SetState(ACTORSTATE_WalkRun, true);
                a->pMovementObject->Teleport(o + QVVector3(along, 0, 40), 0x1FF);
            }
        }
    }
    void Stop() {
        for (Actor* a : entities) {
            a->Detach(false);
            a->pAnimator = nullptr;
            a->pBrain = a->pAIBrain;
        }
        lines.Deinit();
        BenchEntityWorld::Stop();
    }
};

// One frame of the first `count` actors.
void Frame(Lines& w, size_t count, int frame) {
    w.lines.Update();
    for (size_t i = 0; i < count; i++) {
        Actor* a = w.entities[i];
        LineFindResult found;
        if (i % 2 == 0) {
            // A rider turns back every 150 frames: the stick and the
            // facing at once, as the half turn's animation would leave them.
            if ((frame + (int)i) % 150 == 0) {
                w.brains[i].dir = -w.brains[i].dir;
                a->SetYaw(a->fYaw + QV_PI);
                a->SetTargetYaw(a->fTargetYaw + QV_PI);
            }
            a->pSM->Update();
            if (a->TestStateFlags(ASF_OnRail)) a->RailMove();
        } else {
            MovementObject* body = a->pMovementObject;
            const QVVector3 move = a->LineEdgeRedirectMove(w.brains[i].dir * kStep);
            body->Teleport(body->GetPosition() + move, 0);
            a->CheckLineAttachTransition(50.0f);
        }
        a->pTargetting->FindRailTarget(a, found, a->GetStateFlags(), true);
    }
}

void BM_LinesRidersAndEdgeWalkers(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    BenchFrameCache cache;
    if (!cache.Ready()) {
        state.SkipWithError("no memory for the rest of the frame");
        return;
    }
    Lines w;
    if (!w.Start(b.large)) {
        state.SkipWithError("could not build the bench ini");
        return;
    }
    gUpdateTimeDelta = 1.0f / 60.0f;
    const int rounds = 7;
    BenchRounds backToBack;  // the same crowds without the rest of the frame, for reference
    backToBack.small = b.small;
    backToBack.large = b.large;
    std::vector<BenchCrowdRound> framed[2];  // the smaller crowd first
    int onRail[2] = {0, 0};
    for (auto _ : state)
        for (int r = 0; r < rounds; r++)
            for (int k = 0; k < 4; k++) {
                const int n = k % 2 ? b.large : b.small;
                w.Place(n);
                if (k < 2) {
                    framed[k].push_back(BenchCrowdRounds_PlayFrames(
                        cache, kFrames, [&](int frame) { Frame(w, (size_t)n, frame); }));
                } else {
                    const double t0 = BenchRounds::ThreadCpuSeconds();
                    for (int frame = 0; frame < kFrames; frame++) Frame(w, (size_t)n, frame);
                    backToBack.times[k % 2].push_back(BenchRounds::ThreadCpuSeconds() - t0);
                }
                onRail[k % 2] = 0;
                for (int i = 0; i < n; i++) onRail[k % 2] += w.entities[(size_t)i]->pRailAbility->m_pLineList != nullptr;
            }
    int setAside = 0;
    for (int k = 0; k < 2; k++) b.times[k] = {BenchCrowdRounds_Total(framed[k], &setAside)};
    w.Stop();
    printf("line riders and edge walkers, %d frames, each after the rest of a game frame, sums of the frames' medians "
           "over %d rounds: %.2f us per actor and frame with %d, %.2f with %d (%d of %d frame times set aside: the "
           "thread left its core); at the end %d and %d on a rail\n",
           kFrames, rounds, b.PerActor(0, kFrames), b.small, b.PerActor(1, kFrames), b.large, setAside,
           2 * rounds * kFrames, onRail[0], onRail[1]);
    printf("line riders and edge walkers with the frames back to back, for reference (the smaller crowd's records stay "
           "in the core's own cache between frames): %d/%d: cost %.2f times\n",
           b.large, b.small, BenchRounds::Median(backToBack.times[1]) / BenchRounds::Median(backToBack.times[0]));
    b.Report(state, "line riders and edge walkers", kFrames);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_LinesRidersAndEdgeWalkers)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
