// Teams: the input is a compiled "levels.ini", then "\n--\n", a compiled
// "TeamNames.ini" and, after another "\n--\n", the level's name (default
// "t1"). The team manager loads the level's teams from the pair; members
// (more than a team holds, in squads the input's bytes pick, some players,
// some marked leaders) join every team, the frames run the squads and the
// line-of-sight pass on a clock that stops it often, every pair is asked,
// members die, leave and join again, and the teams are cleared.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../tests/support/game/TestTeamMember.h"
#include "FuzzSupport.h"
#include "game/AI/Squads/Squad.h"
#include "game/AI/TeamManager.h"
#include "platform/OS.h"
#include "qv/collision/QVCollision.h"
#include "qv/core/FrameGlobals.h"
#include "qv/ini/QVIni.h"

namespace {

// A slow machine: the line-of-sight pass's budget runs out every few rays.
const OSTime kSlowClockStep = 30000;

bool Load(QVIni* ini, const std::vector<uint8_t>& bytes) {
    memset((void*)ini, 0, sizeof *ini);
    void* image = malloc(bytes.size() + 1);
    if (!bytes.empty()) memcpy(image, bytes.data(), bytes.size());
    return ini->InitFromImage("teams", image, (int)bytes.size(), 0, nullptr) == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::vector<uint8_t>> parts = Fuzz_Split(data, size, 3);
    QVIni levels, names;
    const bool haveLevels = Load(&levels, parts[0]);
    const bool haveNames = parts.size() > 1 && Load(&names, parts[1]);
    std::string level = parts.size() > 2 ? std::string(parts[2].begin(), parts[2].end()) : "t1";
    level = level.substr(0, strnlen(level.c_str(), 64));

    std::unique_ptr<TeamManager> own;
    if (!TeamManager::Get()) own = std::make_unique<TeamManager>();
    TeamManager* m = TeamManager::Get();
    OSHostSetReadStep(kSlowClockStep);
    const float savedDelta = gUpdateTimeDelta;
    gUpdateTimeDelta = 1.0f / 30.0f;
    QVCollision_Init();

    char error[256];
    if (haveLevels) m->LoadLevelDataFrom(&levels, haveNames ? &names : nullptr, level.c_str(), error, sizeof error);
    std::vector<std::unique_ptr<TestTeamMember>> members;
    for (int t = 0; t < m->numberOfTeams; t++) {
        const int count = t == 0 ? TEAM_MAX_MEMBERS + 2 : 3 + (int)(size % 5);
        for (int i = 0; i < count; i++) {
            const uint8_t b = size ? data[(t * 31 + i) % size] : 0;
            auto e = std::make_unique<TestTeamMember>(QVVector3(100.0f * i, (float)(b % 7), -250.0f * t));
            e->settings.squadID = (b & 3) == 3 ? -1 : (int)(b % 13);
            e->settings.bCommander = (b & 8) != 0;
            e->player = (b & 16) != 0;
            e->moved = (b & 32) != 0;
            e->facing = QVVector3((b & 1) ? 1.0f : 0.0f, 0.0f, (b & 2) ? 1.0f : -1.0f);
            m->AddToTeam(m->pTeam[t].pName, e.get());
            members.push_back(std::move(e));
        }
    }
    for (int frame = 0; frame < 40; frame++) {
        for (size_t i = frame; i < members.size(); i += 7) members[i]->At(QVVector3(20.0f * frame, 0.0f, 3.0f * i));
        m->Update();
        if (frame == 10 && !members.empty()) {
            const TeamData& d = members[0]->data;
            if (d.pTeam) d.pTeam->SetActiveFlag(d.locationID, false);
        }
        if (frame == 20)
            for (size_t i = 0; i < members.size(); i += 3) m->RemoveFromTeam(members[i].get());
        if (frame == 30)
            for (size_t i = 0; i < members.size(); i += 6)
                if (members[i]->data.pTeamName == nullptr && m->numberOfTeams)
                    m->AddToTeam(m->pTeam[i % m->numberOfTeams].pName, members[i].get());
    }
    for (int a = -1; a <= m->numberOfTeams; a++)
        for (int b = -1; b <= m->numberOfTeams; b++)
            for (int i : {-1, 0, 1, 69, 70})
                if (const LOSReadable* los = m->GetLosDataForTarget(a, i, b, 2)) (void)los->distSqr;
    for (int t = 0; t < m->numberOfTeams; t++) (void)m->GetNearestEnemyTarget((unsigned int)t, QVVector3::zero);
    for (auto& e : members)
        if (Squad* s = e->data.m_squadData.m_pSquad) (void)s->GetPos(e.get());
    m->Clear();

    QVCollision_Deinit();
    gUpdateTimeDelta = savedDelta;
    OSHostSetReadStep(0);
    if (haveNames) names.Deinit();
    if (haveLevels) levels.Deinit();
    return 0;
}
