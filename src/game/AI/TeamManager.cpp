/*
 * Builds a level's teams from ini data, keeps their member lists and squads, and works out which
 * members of different teams can see each other. An entity's team data holds its index in its
 * team's list, so the list and that index have to change together. Two teams share one table of
 * byte cells, stored under the lower team index. Update runs the squads first and then resumes the
 * sight pass from cursors kept in the manager, stopping when its time is spent. When a team has
 * been tested against the teams after it, its squads share what their members see.
 */
#include "game/AI/TeamManager.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "game/AI/Squads/MekkanSquad.h"
#include "game/AI/Squads/VexanSquad.h"
#include "qv/collision/QVCollision.h"
#include "qv/core/Debug.h"
#include "qv/core/QVHeap.h"
#include "qv/ini/QVIni.h"
#include "qv/math/Matrix.h"

namespace {

const char* const kLevelsIniName = "levels.ini";
const char* const kTeamNamesIniName = "TeamNames.ini";

// The pass stops once it has spent this long (1.25 ms of the console's clock).
const OSTick kLOSTickBudget = 75937;

// A null on either side is no match, so two missing names do not count as equal.
bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Unit copy of v; a direction shorter than 0.001 is the zero vector.
QVVector3 Direction(const QVVector3& v) {
    const float len = v.Magnitude();
    // The cutoff avoids dividing by zero when two eyes coincide. The zero vector then gives a dot
    // product of 0 in the field of view tests.
    return len < 0.001f ? QVVector3::zero : v * (1.0f / len);
}

// The copy belongs to the caller, who releases it with QVH_FREE. The name must not be null.
char* CopyName(const char* name) {
    const size_t n = strlen(name) + 1;
    char* s = (char*)QV_ALLOC(n);
    memcpy(s, name, n);
    return s;
}

// Writes a loader message into the caller's buffer.
bool Refuse(char* error, int size, const char* fmt, ...) {
    // The result is false whether or not there is a buffer, so a caller can refuse and return in
    // one statement.
    if (error && size > 0) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(error, (size_t)size, fmt, ap);
        va_end(ap);
    }
    return false;
}

}  // namespace

QVVector3 TeamMember::TeamPosition() const {
    const Matrix* m = TeamMatrix();
    return m ? m->Translation3() : QVVector3::zero;
}

// ---------------------------------------------------------------------------
// Team

Team::~Team() {
    if (pName) QVH_FREE(pName, __FILE__, __LINE__);
    // The team owns idle and active squads alike, so this starts at 0 and not at numIdleSquads.
    for (int i = 0; i < numSquads; i++) delete squadList[i];
    if (squadList) QVH_FREE(squadList, __FILE__, __LINE__);
    if (pList) QVH_FREE(pList, __FILE__, __LINE__);
    if (pAlliance) QVH_FREE(pAlliance, __FILE__, __LINE__);
}

// Takes the first "name" line that has a value and leaves pName null if there is none. Call it
// once per team, since it does not release an earlier copy.
void Team::LoadName(QVIniLine* line) {
    QVIni* ini = line->GetIni();
    for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) {
        const char* name = nullptr;
        if (sub->IsField("name") && sub->AsString(0, &name) && name) {
            pName = CopyName(name);
            return;
        }
    }
}

// The index is the team's place in the manager's array, while id is its line in the names file or
// -1. Storage that already exists is kept, and the alliance row has one byte per team of the
// level.
void Team::CreateMemberData(int index, int capacity, int teamCount, int id) {
    uniqueID = (unsigned int)index;
    numberOfMembers = capacity;
    ID = (unsigned int)id;
    if (!pList) {
        pList = (MemberData*)QV_ALLOC(sizeof(MemberData) * capacity);
        memset((void*)pList, 0, sizeof(MemberData) * capacity);
    }
    if (!pAlliance) {
        pAlliance = (unsigned char*)QV_ALLOC(teamCount);
        memset(pAlliance, 0, teamCount);
    }
    // A team counts as its own ally, so loops that skip allies skip the team itself without a
    // separate test.
    pAlliance[index] = 1;
}

// Allies are looked up by name, so all the teams must have their names, and this one its alliance
// row, before this runs.
void Team::LoadLine(QVIniLine* line, const TeamManager& teams) {
    unsigned int type = ST_None;
    QVIni* ini = line->GetIni();
    for (QVIniLine* sub = ini ? ini->GetSubLine(line) : nullptr; sub; sub = ini->GetNextLine(sub)) {
        const char* word = nullptr;
        if (sub->IsField("pAllied")) {
            for (int i = 0; sub->AsString(i, &word); i++) {
                numberOfAllies++;
                const int id = word ? teams.GetTeamID(word) : -1;
                // The mark is one-sided: the named team does not get this one as an ally unless
                // its own block says so.
                if (id >= 0 && pAlliance) pAlliance[id] = 1;
            }
        } else if (sub->IsField("squadType") && sub->AsString(0, &word) && word) {
            if (SameName(word, "ST_None")) type = ST_None;
            else if (SameName(word, "ST_Vexan")) type = ST_Vexan;
            else if (SameName(word, "ST_Mekkan")) type = ST_Mekkan;
        }
    }
    // Without a squadType line the type is still ST_None, which creates plain squads rather than
    // none.
    CreateSquads(type);
}

// Appends the member and returns its index, or -1 when the list is full or not yet allocated.
// Storing that index in the member's team data is left to the caller.
int Team::AddMember(TeamMember* e, float losOffset, float fov, int squadID) {
    if (!pList || numActivteMembers >= numberOfMembers) return -1;
    MemberData& m = pList[numActivteMembers];
    m.pProp = e->TeamEntity();
    m.pMember = e;
    m.LOSOffset = losOffset;
    m.fov = fov;
    m.bActive = true;
    const int index = numActivteMembers++;
    // This happens before the caller has stored the new index, so code reached from here must not
    // rely on the member's locationID.
    if (squadID != -1) AddSquadMember(squadID, e);
    return index;
}

void Team::RemoveMember(TeamMember* e) {
    TeamData* td = e->pTeamData;
    // The entry must really hold this member. A stale or refused index would otherwise remove
    // someone else.
    if (!td || td->locationID < 0 || td->locationID >= numActivteMembers || pList[td->locationID].pMember != e) return;
    const int last = numActivteMembers - 1;
    if (td->locationID != last) {
        // The last entry fills the gap to keep the list dense. Removing index 1 of 5 moves entry 4
        // into slot 1, sets that member's locationID to 1 and leaves four members.
        pList[td->locationID] = pList[last];
        if (TeamData* moved = pList[last].pMember->pTeamData) moved->locationID = td->locationID;
    }
    pList[last].pProp = nullptr;
    pList[last].pMember = nullptr;
    numActivteMembers--;
    if (td->m_squadData.m_pSquad) RemoveSquadMember(e);
}

void Team::SetActiveFlag(int member, bool on) {
    // A member the full list refused (-1) has no entry.
    if (member < 0 || member >= numActivteMembers) return;
    // Switching a member off also wipes its sight cells at once, instead of leaving old sightings
    // until the pass gets there. Switching it on leaves the cells for the pass to fill.
    pList[member].bActive = on;
    if (!on)
        if (TeamManager* teams = TeamManager::Get()) teams->ClearLOSData((int)uniqueID, member);
}

void Team::CreateSquads(unsigned int type) {
    // Rounds up to one squad per seven members: 7 gives 1.99, cut to 1, and 8 gives about 2.13,
    // cut to 2.
    const int count = (int)(numberOfMembers / 7.0 + 0.99);
    if (count <= 0 || type > ST_Mekkan || squadList) return;
    squadList = (Squad**)QV_ALLOC(sizeof(Squad*) * count);
    for (int i = 0; i < count; i++) {
        if (type == ST_Vexan) squadList[i] = QV_NEW VexanSquad;
        else if (type == ST_Mekkan) squadList[i] = QV_NEW MekkanSquad;
        else squadList[i] = QV_NEW Squad;
    }
    // The list has two parts: idle squads below numIdleSquads and active ones from there to the
    // end. At first all are idle.
    numSquads = numIdleSquads = count;
}

void Team::AddSquadMember(int squadID, TeamMember* e) {
    // A member that already has a squad is left there, because its single chain link cannot serve
    // two squads.
    if (squadID < 0 || !e->pTeamData || e->pTeamData->m_squadData.m_pSquad) return;
    for (int i = numIdleSquads; i < numSquads; i++)
        if (squadList[i]->m_uniqueID == squadID) {
            squadList[i]->AddMember(e);
            return;
        }
    // With no idle squad left, the member stays in the team without a squad.
    if (numIdleSquads == 0) return;
    // Lowering the boundary makes the last idle squad the first active one. With three idle squads
    // the new one is slot 2, and slots 0 and 1 stay idle.
    Squad* s = squadList[--numIdleSquads];
    s->Reset(squadID);
    s->AddMember(e);
}

// The chain is linked one way, so it is walked from the start to find the predecessor that
// Squad::RemoveMember needs.
void Team::RemoveSquadMember(TeamMember* e) {
    Squad* s = e->pTeamData ? e->pTeamData->m_squadData.m_pSquad : nullptr;
    if (!s) return;
    TeamMember* prev = nullptr;
    TeamMember* m = s->m_pStart;
    while (m && m != e) prev = m, m = Squad::Next(m);
    if (!m) return;
    s->RemoveMember(e, prev);
    if (s->m_count > 0) return;
    // Back to the idle part: swap with the first active squad, move the boundary past it.
    for (int i = numIdleSquads; i < numSquads; i++)
        if (squadList[i] == s) {
            // With active squads in slots 1 to 3 and slot 3 emptied, the squad in slot 1 moves to
            // 3, the empty one goes to 1 and the boundary becomes 2. If both are the same slot,
            // the swap changes nothing.
            squadList[i] = squadList[numIdleSquads];
            squadList[numIdleSquads] = s;
            numIdleSquads++;
            return;
        }
}

void Team::Update() {
    for (int i = numIdleSquads; i < numSquads; i++) squadList[i]->Update();
}

void Team::UpdateSquadData() {
    TeamManager* teams = TeamManager::Get();
    if (!teams || !pAlliance) return;
    const int A = (int)uniqueID;
    // Pass 0 clears the old marks and pass 1 sets new ones. In a single pass, clearing a later
    // member would erase the marks an earlier squad mate had just given it.
    for (int pass = 0; pass < 2; pass++)
        for (int si = numIdleSquads; si < numSquads; si++)
            for (TeamMember* m = squadList[si]->m_pStart; m; m = Squad::Next(m)) {
                const int mi = m->pTeamData->locationID;
                if (mi < 0) continue;
                for (int t = 0; t < teams->numberOfTeams; t++) {
                    if (pAlliance[t] == 1) continue;
                    const Team& other = teams->pTeam[t];
                    for (int k = 0; k < other.numActivteMembers; k++) {
                        if (pass == 0) {
                            teams->ClearSeenBySquadMember(A, mi, t, k);
                            continue;
                        }
                        const LOSReadable* los = teams->GetLosDataForTarget(A, mi, t, k);
                        // Only direct sight is passed on. A mark received from a mate does not set
                        // bVisible, so the result does not depend on the order of the chain.
                        if (!los || !los->bVisible) continue;
                        for (TeamMember* m2 = squadList[si]->m_pStart; m2; m2 = Squad::Next(m2))
                            if (m2 != m && m2->pTeamData->locationID >= 0)
                                teams->SeenBySquadMember(A, m2->pTeamData->locationID, t, k);
                    }
                }
            }
}

// ---------------------------------------------------------------------------
// TeamManager: life cycle and loading

TeamManager::~TeamManager() { Clear(); }

void TeamManager::Init() {
    if (bInit) return;
    // LoadLevelData pushes the heap that is current here, so Init should run while the heap meant
    // for team storage is in place.
    pHeap = QVHeap::Current();
    bInit = true;
    Clear();
    cTeamA = 0;
    cTeamB = 1;
    cTeamAMember = cTeamBMember = currentLos = 0;
    // This is 5000 units squared, or 50 metres at the 100 units per metre LoadBlock uses. It holds
    // until a block gives a MaxVisDist.
    maxVisDistSqr = 25000000.0f;
    data = LOSReadable();
}

void TeamManager::Deinit() {
    bInit = false;
    Clear();
}

void TeamManager::Clear() {
    if (pTeam) {
        // Members that outlive their level (the players' actors) keep no
        // pointer into the freed teams.
        for (int i = 0; i < numberOfTeams; i++)
            for (int k = 0; k < pTeam[i].numActivteMembers; k++)
                if (TeamData* td = pTeam[i].pList[k].pMember->pTeamData) {
                    td->pTeam = nullptr;
                    td->m_squadData = SquadInterface();
                    td->teamID = td->locationID = -1;
                }
        // The teams were constructed in place in a raw block, so their destructors are called by
        // hand before it is freed. The loop above must come first, as it reads the member lists
        // they release.
        for (int i = 0; i < numberOfTeams; i++) pTeam[i].~Team();
        QVH_FREE(pTeam, __FILE__, __LINE__);
    }
    pTeam = nullptr;
    // One call frees the tables too, since they lie in the same block behind the pointers.
    if (pLOS) QVH_FREE(pLOS, __FILE__, __LINE__);
    pLOS = nullptr;
    numberOfTeams = 0;
    ResetSquadData();
}

void TeamManager::LoadLevelData(const char* level) {
    if (pHeap) pHeap->Push();
    Clear();
    QVIni levels, names;
    memset((void*)&levels, 0, sizeof levels);
    memset((void*)&names, 0, sizeof names);
    QVHeap::ActivateTempMemOverride();
    const int haveLevels = levels.Init(kLevelsIniName, 0, nullptr);
    const int haveNames = haveLevels ? names.Init(kTeamNamesIniName, 0, nullptr) : 0;
    // The override covers opening and closing the ini files only. It is off while the teams are
    // built in between.
    QVHeap::DeactivateTempMemOverride();
    char error[256] = "";
    if (!haveLevels)
        OSReport("Teams: \"%s\" is missing or damaged; no teams\n", kLevelsIniName);
    else if (!LoadLevelDataFrom(&levels, haveNames ? &names : nullptr, level, error, sizeof error))
        OSReport("Teams: %s: %s\n", kLevelsIniName, error);
    else if (error[0])
        OSReport("Teams: %s: %s\n", kTeamNamesIniName, error);
    if (numberOfTeams > 0) OSReport("Teams: level \"%s\" has %d teams\n", level, numberOfTeams);
    QVHeap::ActivateTempMemOverride();
    // The teams copied the names they need, so both files can be closed while the teams live on.
    if (haveNames) names.Deinit();
    if (haveLevels) levels.Deinit();
    QVHeap::DeactivateTempMemOverride();
    if (pHeap) QVHeap::Pop();
}

// Returns false only for a refused block. A null or unlisted level is a success with no teams, and
// a success may still leave a note in the error buffer.
bool TeamManager::LoadLevelDataFrom(QVIni* levels, QVIni* names, const char* level, char* error, int errorSize) {
    Clear();
    if (error && errorSize > 0) error[0] = 0;
    QVIniLine* entry = nullptr;
    const char* value = nullptr;
    for (QVIniLine* l = level ? levels->GetFirstLine() : nullptr; l && !entry; l = levels->GetNextLine(l))
        if (l->AsString(0, &value) && SameName(value, level)) entry = l;
    // A level without a line has no teams.
    if (!entry) return true;
    for (QVIniLine* sub = levels->GetSubLine(entry); sub; sub = levels->GetNextLine(sub)) {
        if (!sub->IsField("teamManager")) continue;
        if (pTeam || numberOfTeams) continue;  // the first block counts
        if (!CheckBlock(sub, level, error, errorSize)) return false;
        LoadBlock(sub, names, error, errorSize);
    }
    return true;
}

// Checks the whole block before anything is built from it, so a refusal never leaves a half-built
// set of teams.
bool TeamManager::CheckBlock(QVIniLine* block, const char* level, char* error, int errorSize) {
    QVIni* ini = block->GetIni();
    int count = 0;
    for (QVIniLine* sub = ini->GetSubLine(block); sub; sub = ini->GetNextLine(sub)) {
        if (sub->IsField("MaxVisDist")) {
            const char* text = sub->GetString(0);
            char* end = nullptr;
            // Missing text becomes -1 and is refused. The negated comparison also catches NaN, and
            // the square is tested because it can overflow when the distance does not: 1e18 metres
            // squares to 1e40 units, beyond a float.
            const float metres = text ? strtof(text, &end) : -1.0f;
            if (!text || end == text || *end || !(metres >= 0.0f) || !std::isfinite(100.0f * metres * 100.0f * metres))
                return Refuse(error, errorSize,
                              "level \"%s\": teamManager: \"MaxVisDist\" is not a distance from 0 up in metres; "
                              "no teams",
                              level);
        } else if (sub->IsField("team")) {
            count++;
            // The probe reuses LoadName to test the name, and its destructor frees the copy at the
            // end of each turn.
            Team probe;
            probe.LoadName(sub);
            if (!probe.pName || !probe.pName[0])
                return Refuse(error, errorSize, "level \"%s\": teamManager: team %d has no \"name\"; no teams",
                              level, count);
        }
    }
    if (count > TEAM_MAX_TEAMS)
        return Refuse(error, errorSize, "level \"%s\": teamManager: %d teams, at most %d; no teams", level, count,
                      TEAM_MAX_TEAMS);
    return true;
}

// Returns 1 when the line was a teamManager block, even a refused one, and 0 when it was some
// other line.
int TeamManager::LoadLine(QVIniLine* line) {
    if (!line->IsField("teamManager")) return 0;
    QVIni names;
    memset((void*)&names, 0, sizeof names);
    QVHeap::ActivateTempMemOverride();
    const int haveNames = names.Init(kTeamNamesIniName, 0, nullptr);
    QVHeap::DeactivateTempMemOverride();
    char error[256] = "";
    if (!CheckBlock(line, "", error, sizeof error)) {
        // LoadBlock clears the old teams itself, so the refused path has to do it here.
        Clear();
        OSReport("Teams: %s: %s\n", kLevelsIniName, error);
    } else {
        LoadBlock(line, haveNames ? &names : nullptr, error, sizeof error);
        if (error[0]) OSReport("Teams: %s: %s\n", kTeamNamesIniName, error);
    }
    if (haveNames) {
        QVHeap::ActivateTempMemOverride();
        names.Deinit();
        QVHeap::DeactivateTempMemOverride();
    }
    return 1;
}

// Expects a block that CheckBlock accepted. It walks the lines several times because each step
// needs the one before: the count sizes the array, the names find the ids, and member storage and
// alliance rows must exist before allies and squads are read.
void TeamManager::LoadBlock(QVIniLine* block, QVIni* names, char* note, int noteSize) {
    Clear();
    QVIni* ini = block->GetIni();
    int count = 0;
    for (QVIniLine* sub = ini->GetSubLine(block); sub; sub = ini->GetNextLine(sub)) {
        float metres;
        if (sub->IsField("MaxVisDist") && sub->AsFloat(0, &metres)) {
            // A MaxVisDist of 30 becomes 3000 units and is kept as 9000000, so the sight pass can
            // compare squared distances without a root.
            const float range = 100.0f * metres;
            maxVisDistSqr = range * range;
        } else if (sub->IsField("team")) {
            count++;
        }
    }
    if (count <= 0) return;
    pTeam = (Team*)QV_ALLOC(sizeof(Team) * count);
    for (int i = 0; i < count; i++) new (&pTeam[i]) Team;
    // Set before the names and allies are read, because GetTeamID searches only this many teams.
    numberOfTeams = count;
    int index = 0;
    for (QVIniLine* sub = ini->GetSubLine(block); sub; sub = ini->GetNextLine(sub))
        if (sub->IsField("team")) pTeam[index++].LoadName(sub);

    // Each team's id is its line in the names file.
    int line = 0;
    const char* name = nullptr;
    // The line number also advances over lines without a usable string, so an id is a position in
    // the file, counted from 0. Once a team has an id, later lines with the same name do not
    // change it.
    for (QVIniLine* l = names ? names->GetFirstLine() : nullptr; l; l = names->GetNextLine(l), line++)
        if (l->AsString(0, &name))
            for (int t = 0; t < count; t++)
                if (pTeam[t].ID == (unsigned int)-1 && SameName(pTeam[t].pName, name))
                    pTeam[t].CreateMemberData(t, TEAM_MAX_MEMBERS, count, line);
    // A team the names file lacks gets its storage all the same (its id stays -1).
    for (int t = 0; t < count; t++) {
        // A member list exists only if some line of the names file matched, since CreateMemberData
        // allocates it.
        if (pTeam[t].pList) continue;
        pTeam[t].CreateMemberData(t, TEAM_MAX_MEMBERS, count, -1);
        if (note && noteSize > 0 && !note[0])
            snprintf(note, (size_t)noteSize, "no team \"%s\"; it is loaded without a name id",
                     pTeam[t].pName ? pTeam[t].pName : "");
    }

    index = 0;
    // Team lines come up in the same order as in the name walk, so the running index meets the
    // same teams again.
    for (QVIniLine* sub = ini->GetSubLine(block); sub; sub = ini->GetNextLine(sub))
        if (sub->IsField("team")) pTeam[index++].LoadLine(sub, *this);
    AllocatePairTables();
}

void TeamManager::AllocatePairTables() {
    const int n = numberOfTeams;
    // With fewer than two teams pLOS stays null, which Cell and UpdateLOS both check.
    if (n < 2) return;
    // Each unordered pair of teams gets one table: four teams need 4 * 3 / 2 = 6.
    const int pairs = n * (n - 1) / 2;
    const size_t cells = (size_t)TEAM_MAX_MEMBERS * TEAM_MAX_MEMBERS;
    const size_t size = sizeof(LOSStruct*) * pairs + cells * pairs;
    pLOS = (LOSStruct**)QV_ALLOC(size);
    LOSStruct* tables = (LOSStruct*)(pLOS + pairs);
    memset(tables, 0, cells * pairs);
    for (int i = 0; i < pairs; i++) pLOS[i] = tables + cells * i;
}

// ---------------------------------------------------------------------------
// Members

int TeamManager::GetTeamID(const char* name) const {
    // The result is the index in the array and not the team's ID field. If two teams share a name,
    // the first is found.
    for (int i = 0; i < numberOfTeams; i++)
        if (SameName(pTeam[i].pName, name)) return i;
    return -1;
}

Team* TeamManager::GetTeam(unsigned int id) {
    // A team's id is its index in the array (CreateMemberData): searches
    // that ask for every team in turn stay linear in the number of teams.
    return pTeam && id < (unsigned int)numberOfTeams && pTeam[id].uniqueID == id ? &pTeam[id] : nullptr;
}

int TeamManager::AddToTeam(const char* name, TeamMember* e) {
    const int id = name ? GetTeamID(name) : -1;
    if (id < 0 || !e || !e->pTeamData) return -1;
    TeamData* td = e->pTeamData;
    Team& team = pTeam[id];
    // An entity enabled again without being disabled is listed once.
    if (td->pTeam) RemoveFromTeam(e);
    td->pTeam = &team;
    td->pTeamName = team.pName;
    td->teamID = id;
    // The squad link must be empty here, because AddSquadMember refuses a member that already has
    // a squad.
    td->m_squadData = SquadInterface();
    const TeamMemberSettings s = e->TeamSettings();
    // A full team gives -1 while pTeam and teamID stay set, so users of locationID must check for
    // a negative value.
    td->locationID = team.AddMember(e, s.losOffset, s.targetingFOV, s.squadID);
    return td->locationID;
}

void TeamManager::RemoveFromTeam(TeamMember* e) {
    TeamData* td = e ? e->pTeamData : nullptr;
    if (!td) return;
    // RemoveMember needs the old index and squad link, so the fields are reset only afterwards.
    if (td->pTeam) td->pTeam->RemoveMember(e);
    td->pTeam = nullptr;
    td->m_squadData = SquadInterface();
    td->teamID = td->locationID = -1;
}

GameEntity* TeamManager::GetNearestEnemyTarget(unsigned int team, const QVVector3& pos) {
    GameEntity* best = nullptr;
    float bestDist = 0.0f;
    for (int t = 0; t < numberOfTeams; t++) {
        const Team& other = pTeam[t];
        // The alliance is read from the other team's side. A team number out of range has no
        // allies, so the members of every team are then candidates.
        if ((unsigned int)t == team || (team < (unsigned int)numberOfTeams && other.pAlliance && other.pAlliance[team] == 1))
            continue;
        for (int i = 0; i < other.numActivteMembers; i++) {
            const float d = (other.pList[i].pMember->TeamPosition() - pos).MagSquared();
            // On equal distances the member found first stays. The result is null when there is no
            // enemy.
            if (!best || d < bestDist) best = other.pList[i].pProp, bestDist = d;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Line of sight

int TeamManager::PairNumber(int n, int a, int b) {
    // Numbers the pairs row by row and needs a < b. For four teams, pair (1, 3) skips the three
    // pairs of team 0 and adds 3 - 1 - 1 = 1, giving 4; the last pair, (2, 3), gives 5.
    int number = 0;
    for (int i = 0; i < a; i++) number += n - 1 - i;
    return number + (b - a - 1);
}

LOSStruct* TeamManager::Cell(int teamA, int memberA, int teamB, int memberB) {
    if (!pLOS || teamA == teamB || teamA < 0 || teamB < 0 || teamA >= numberOfTeams || teamB >= numberOfTeams ||
        memberA < 0 || memberB < 0 || memberA >= TEAM_MAX_MEMBERS || memberB >= TEAM_MAX_MEMBERS)
        return nullptr;
    // Either order of the teams reaches the same cell. Team 2 member 5 against team 0 member 3
    // becomes row 3, column 5 of the table for teams 0 and 2.
    if (teamA > teamB) {
        const int t = teamA, m = memberA;
        teamA = teamB, memberA = memberB;
        teamB = t, memberB = m;
    }
    return pLOS[PairNumber(numberOfTeams, teamA, teamB)] + memberA * TEAM_MAX_MEMBERS + memberB;
}

LOSReadable* TeamManager::GetLosDataForTarget(int teamA, int memberA, int teamB, int memberB) {
    const LOSStruct* cell = Cell(teamA, memberA, teamB, memberB);
    // A member index past the list's use names no entity.
    if (!cell || memberA >= pTeam[teamA].numActivteMembers || memberB >= pTeam[teamB].numActivteMembers) return nullptr;
    data.bVisible = (*cell & LOS_ClearLOSToTarget) != 0;
    // AtoB is the view from the lower team index, so the bit to read depends on which side asks.
    data.bInFOV = (*cell & (teamA < teamB ? LOS_InFOV_AtoB : LOS_InFOV_BtoA)) != 0;
    data.bVisibleBySquadMember = (*cell & LOS_SeenBySquadMember) != 0;
    // The distance is measured now, between positions and not eyes, while the bits date from the
    // last time the pass reached this pair.
    data.distSqr = (pTeam[teamA].pList[memberA].pMember->TeamPosition() -
                    pTeam[teamB].pList[memberB].pMember->TeamPosition())
                       .MagSquared();
    // All calls share this one record, so copy what you need before asking about another pair.
    return &data;
}

void TeamManager::SeenBySquadMember(int teamA, int memberA, int teamB, int memberB) {
    if (LOSStruct* cell = Cell(teamA, memberA, teamB, memberB)) *cell |= LOS_SeenBySquadMember;
}

void TeamManager::ClearSeenBySquadMember(int teamA, int memberA, int teamB, int memberB) {
    if (LOSStruct* cell = Cell(teamA, memberA, teamB, memberB)) *cell &= (LOSStruct)~LOS_SeenBySquadMember;
}

// Zeroing the shared cell removes both directions of view and the squad mark, so neither side
// keeps a sighting.
void TeamManager::ClearLOSData(int team, int member) {
    for (int t = 0; t < numberOfTeams; t++) {
        if (t == team) continue;
        for (int k = 0; k < pTeam[t].numActivteMembers; k++)
            if (LOSStruct* cell = Cell(team, member, t, k)) *cell = 0;
    }
}

void TeamManager::Update() {
    for (int i = 0; i < numberOfTeams; i++) pTeam[i].Update();
    UpdateLOS();
}

void TeamManager::UpdateLOS() {
    const int n = numberOfTeams;
    if (n < 2 || !pLOS) return;
    // Cursors left by a level with other teams start over.
    if (cTeamA < 0 || cTeamA >= n - 1 || cTeamB <= cTeamA || cTeamB >= n || cTeamAMember < 0 || cTeamBMember < 0) {
        cTeamA = 0;
        cTeamB = 1;
        cTeamAMember = cTeamBMember = currentLos = 0;
    }
    const OSTick start = OSGetTick();
    // The step reads the old cTeamA, so cTeamB becomes the new cTeamA + 1: after team 0 it is 2,
    // then cTeamA becomes 1. The loops have no start values because they continue from the saved
    // cursors.
    for (; cTeamA < n - 1; cTeamB = cTeamA + 2, cTeamA++) {
        Team& A = pTeam[cTeamA];
        for (; cTeamB < n; cTeamB++, cTeamAMember = 0) {
            Team& B = pTeam[cTeamB];
            currentLos = PairNumber(n, cTeamA, cTeamB);
            LOSStruct* table = pLOS[currentLos];
            for (; cTeamAMember < A.numActivteMembers; cTeamAMember++, cTeamBMember = 0) {
                const MemberData& a = A.pList[cTeamAMember];
                LOSStruct* row = table + cTeamAMember * TEAM_MAX_MEMBERS;
                if (!a.bActive) {
                    // Only the sight bit is cleared. The view bits keep their last values, so a
                    // reader should check bVisible before bInFOV.
                    for (int b = cTeamBMember; b < B.numActivteMembers; b++) row[b] &= (LOSStruct)~LOS_ClearLOSToTarget;
                    continue;
                }
                const QVVector3 eyeA = a.pMember->TeamPosition() + QVVector3(0.0f, a.LOSOffset, 0.0f);
                while (cTeamBMember < B.numActivteMembers) {
                    const int b = cTeamBMember;
                    const MemberData& mb = B.pList[b];
                    LOSStruct& cell = row[b];
                    if (!mb.bActive) {
                        cell &= (LOSStruct)~LOS_ClearLOSToTarget;
                        cTeamBMember++;
                        continue;
                    }
                    const QVVector3 eyeB = mb.pMember->TeamPosition() + QVVector3(0.0f, mb.LOSOffset, 0.0f);
                    if ((eyeB - eyeA).MagSquared() > maxVisDistSqr) {
                        cell &= (LOSStruct)~LOS_ClearLOSToTarget;
                        cTeamBMember++;
                        continue;
                    }
                    QVCollisionResult hit;
                    // A hit anywhere between the two eyes blocks sight for both sides, so one ray
                    // serves both directions.
                    if (QVCollision_RayCollide(eyeB, eyeA, &hit, QVCM_All, 0x1000)) {
                        cell &= (LOSStruct)~LOS_ClearLOSToTarget;
                    } else {
                        const QVVector3 aToB = Direction(eyeB - eyeA);
                        // Only the squad mark is carried over. Starting from it drops old view
                        // bits, which the tests below set again if they still hold.
                        LOSStruct bits = (LOSStruct)((cell & LOS_SeenBySquadMember) | LOS_ClearLOSToTarget);
                        // The fov is a cosine, so a larger dot product means closer to straight
                        // ahead. The default 0.34 accepts about 70 degrees to either side.
                        if (a.pMember->GetFacing().Dot(aToB) >= a.fov) bits |= LOS_InFOV_AtoB;
                        if (mb.pMember->GetFacing().Dot(-aToB) >= mb.fov) bits |= LOS_InFOV_BtoA;
                        cell = bits;
                    }
                    // The cursor moves on before the time check, so the next call starts with the
                    // following member instead of repeating this ray.
                    cTeamBMember++;
                    if ((OSTick)(OSGetTick() - start) > kLOSTickBudget) return;
                }
            }
        }
        // This team's pairs with later teams have just been done, and those with earlier teams
        // were done in their turns, so its squads share results of the current pass.
        A.UpdateSquadData();
    }
    // A finished pass starts over on the next call and not in this one, so a small level is tested
    // at most once per update.
    cTeamA = 0;
    cTeamB = 1;
    cTeamAMember = cTeamBMember = currentLos = 0;
}
