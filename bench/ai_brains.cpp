// AI brains: 100 and 1,000 guards (actors of one type whose brain waits a
// second at a time until its interrupt goal finds the closest enemy, as the
// sample level's guard does, and then attacks it), in teams of 50 that stand
// in facing rows, each team at war with one other and allied with the rest.
// Every frame the team manager refreshes its line-of-sight table (its pass
// capped at the console's 1.25 ms, read on the host's clock) and every brain
// runs its frame: the periodic target search, the target's refresh, the
// interrupt goal's condition (a search of its own), the goal scripts and the
// action. Over 600 frames the guards see their enemies, take them as targets
// and are alerted. The crowds are built afresh for each run and measured in
// turns, round after round, by the CPU time of the thread; the cost per actor
// must stay flat: the larger crowd at most 11 times the smaller (1.1 times
// the cost per actor). Two other sizes (multiples of 100) may be given:
//     bench_ai_brains [BENCHMARK OPTIONS] [SMALLER LARGER]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchEntityWorld.h"
#include "BenchGoal.h"
#include "BenchRounds.h"
#include "BenchScripts.h"
#include "IniCompiler.h"
#include "game/AI/TeamManager.h"
#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Brains/AIBrain.h"
#include "game/Messages/GameMessages.h"
#include "platform/OS.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

const int kArena = 256 << 20;
const int kFrames = 600;
const int kTeamSize = 50;
// The rows of a team and of its enemy stand this far apart, face to face;
// the pairs of teams stand this far apart side by side (beyond every view).
const float kRowGap = 1500.0f, kPairGap = 20000.0f, kSpacing = 100.0f;

const char kGuardType[] = R"([Guard]
gameEntityFlags = "GEFLAG_Actor|GEFLAG_ValidAttackTarget"
defaultAbilities = "AA_Biped"
defaultAbilities2 = AA2_Alert
internalAIBrainData
{
    AIGoalData
    {
        pName = Wait
        flags = AIGOAL_Interruptable
        pGoalScript = "AIWait 1"
    }
    AIGoalData
    {
        pName = Spot
        flags = AIGOAL_Interruptable
        pConditionScript = "AIFindClosestEnemy 3000"
        pGoalScript = "AIAttack"
    }
}
)";

// The guards' type and instances: team k's member m stands in row k % 2 of
// pair k / 2, the first row facing -z towards the second, which faces +z.
std::string GuardsText(int count) {
    std::string text = kGuardType;
    char line[160];
    for (int i = 0; i < count; i++) {
        const int team = i / kTeamSize, member = i % kTeamSize;
        const float x = (float)(team / 2) * kPairGap + (float)member * kSpacing;
        const float z = team % 2 ? -kRowGap : 0.0f;
        snprintf(line, sizeof line, "[I%d]\npos = %g 0 %g\nrot = 0 %s 0\ngameEntityFlags = GEFLAG_TeamData\npTeamName = T%d\n", i,
                 x, z, team % 2 ? "3.1415927" : "0", team);
        text += line;
    }
    return text;
}

// The level's "teamManager" block: `teams` teams, 2k and 2k + 1 at war, each
// allied with every other team (and itself).
std::string TeamsText(int teams) {
    std::string text = "level = bench\n{\n    teamManager\n    {\n";
    for (int k = 0; k < teams; k++) {
        text += "        team\n        {\n            name = T" + std::to_string(k) + "\n            pAllied =";
        for (int j = 0; j < teams; j++)
            if (j != (k ^ 1)) text += " T" + std::to_string(j);
        text += "\n        }\n";
    }
    return text + "    }\n}\n";
}

bool LoadIni(QVIni* ini, const std::string& text) {
    std::vector<uint8_t> image;
    std::string err;
    if (!Ini_Compile(text, "bench", &image, &err)) {
        fprintf(stderr, "bench ini: %s\n", err.c_str());
        return false;
    }
    void* copy = malloc(image.size());
    memcpy(copy, image.data(), image.size());
    memset(ini, 0, sizeof *ini);
    return ini->InitFromImage("bench", copy, (int)image.size(), 0, nullptr) == 1;
}

// One crowd: its heap and guards, the script system and the teams.
struct Crowd : BenchEntityWorld<ActorDescriptor, Actor> {
    Crowd() : BenchEntityWorld(kArena) {}
    BenchScripts script;
    TeamManager* teams = nullptr;
    QVIni levels{};

    bool Start(int count) {
        if (!BenchEntityWorld::Start(GuardsText(count))) return false;
        script.Start();
        teams = new TeamManager;
        teams->Init();
        char error[256] = "";
        if (!LoadIni(&levels, TeamsText(count / kTeamSize)) ||
            !teams->LoadLevelDataFrom(&levels, nullptr, "bench", error, sizeof error)) {
            fprintf(stderr, "bench teams: %s\n", error);
            return false;
        }
        Load("Guard", count);
        for (Actor* a : entities) {
            a->Reset();
            a->Enable();
            if (!a->pTeamData || !a->pTeamData->pTeam || !a->pAIBrain) return false;
            a->pAIBrain->Enable();
        }
        return true;
    }
    void Stop() {
        if (teams) teams->Deinit();
        Unload();
        delete teams;
        script.Stop();
        levels.Deinit();
        BenchEntityWorld::Stop();
    }
    // The 600 frames; CPU seconds of this thread, in all and in the team
    // manager's frame (its line-of-sight pass).
    double Play(double* teamSeconds) {
        const double t0 = BenchRounds::ThreadCpuSeconds();
        *teamSeconds = 0.0;
        for (int frame = 0; frame < kFrames; frame++) {
            const double t = BenchRounds::ThreadCpuSeconds();
            teams->Update();
            *teamSeconds += BenchRounds::ThreadCpuSeconds() - t;
            for (Actor* a : entities) a->pAIBrain->Update();
        }
        return BenchRounds::ThreadCpuSeconds() - t0;
    }
    int Alerted() const {
        int n = 0;
        for (Actor* a : entities) n += a->pAIBrain->IsAlert();
        return n;
    }
    int Targeting() const {
        int n = 0;
        for (Actor* a : entities) n += a->pAIBrain->GetTarget() != nullptr;
        return n;
    }
};

// One run of a crowd of `count`: its seconds (and the team manager's), and
// how many guards ended alerted and with a target. The game's lines (each
// guard's alert and target) go to /dev/null meanwhile.
struct Run {
    double seconds = -1.0, teamSeconds = 0.0;
    int alerted = 0, targeting = 0;
};
Run PlayCrowd(int count) {
    return BenchRounds::Quietly([count] {
        Run r;
        Crowd c;
        if (c.Start(count)) {
            r.seconds = c.Play(&r.teamSeconds);
            r.alerted = c.Alerted();
            r.targeting = c.Targeting();
        }
        c.Stop();
        return r;
    });
}

void BM_AIBrains(benchmark::State& state) {
    BenchRounds b;
    if (!b.Sizes(state)) return;
    if (b.small % (2 * kTeamSize) || b.large % (2 * kTeamSize) || b.large / kTeamSize > TEAM_MAX_TEAMS) {
        state.SkipWithError("the sizes must be multiples of 100, at most 1,600");
        return;
    }
    gUpdateTimeDelta = 1.0f / 60.0f;
    // The line-of-sight pass's budget is of the console's clock: here it
    // follows the host's.
    OSHostInit(true);
    const int rounds = 5;
    Run last[2];
    std::vector<double> teamTimes[2];
    for (auto _ : state)
        for (int r = 0; r < rounds; r++)
            for (int k = 0; k < 2; k++) {
                last[k] = PlayCrowd(k ? b.large : b.small);
                if (last[k].seconds < 0.0) {
                    state.SkipWithError("a crowd could not be built");
                    return;
                }
                b.times[k].push_back(last[k].seconds);
                teamTimes[k].push_back(last[k].teamSeconds);
            }
    auto perActor = [&](int k, const std::vector<double>& v) {
        return 1e6 * BenchRounds::Median(v) / ((double)(k ? b.large : b.small) * kFrames);
    };
    for (int k = 0; k < 2; k++)
        printf("AI brains, %d guards in teams of %d, %d frames, medians of %d rounds: %.2f us per actor and frame "
               "(the line-of-sight pass %.2f of it); %d alerted, %d with a target\n",
               k ? b.large : b.small, kTeamSize, kFrames, rounds, b.PerActor(k, kFrames), perActor(k, teamTimes[k]),
               last[k].alerted, last[k].targeting);
    b.Report(state, "AI brains", kFrames);
}

}  // namespace

// One run: both crowds in turns.
BENCHMARK(BM_AIBrains)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(1);
