/*
 * Loads one level's teams through the game's TeamManager and prints them as text. TeamsToolMain
 * opens the two inis, TeamsTool_Dump does the loading and formatting, and the results come back as
 * strings, so the inis can be released before anything is printed. The manager is reached through
 * TeamManager::Get(), so its state is shared: the dump sets its range before loading and puts the
 * old one back on both ways out.
 */
#include "TeamsTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/AI/Squads/MekkanSquad.h"
#include "game/AI/Squads/VexanSquad.h"
#include "game/AI/TeamManager.h"
#include "qv/ini/QVIni.h"

namespace {

// The type is not taken from the ini text but from the class of the first squad in the pool. An
// empty pool is tested first, since it has no squadList[0] to look at.
const char* SquadTypeName(const Team& t) {
    if (t.numSquads == 0) return "none";
    if (dynamic_cast<VexanSquad*>(t.squadList[0])) return "ST_Vexan";
    if (dynamic_cast<MekkanSquad*>(t.squadList[0])) return "ST_Mekkan";
    return "ST_None";
}


}  // namespace

bool TeamsTool_Dump(QVIni* levels, QVIni* names, const char* level, std::string* out, std::string* error,
                    std::string* note) {
    // The game's own manager when there is one, else one of the tool's.
    std::unique_ptr<TeamManager> own;
    // This relies on the constructor making the new object the one Get() returns. `own` destroys
    // it when the function ends.
    if (!TeamManager::Get()) own = std::make_unique<TeamManager>();
    TeamManager* m = TeamManager::Get();
    const float savedRange = m->maxVisDistSqr;
    // A fixed starting value, so the printed range does not depend on what an existing manager
    // held before.
    m->maxVisDistSqr = 25000000.0f;
    // One buffer serves two ends: the reason when loading fails, the note when it succeeds.
    char message[256] = "";
    const bool ok = m->LoadLevelDataFrom(levels, names, level, message, sizeof message);
    if (!ok) {
        *error = message;
        m->maxVisDistSqr = savedRange;
        return false;
    }
    if (note) *note = message;
    char line[256];
    snprintf(line, sizeof line, "level = %s\nmaxVisDistSqr = %.9g\nteams = %d\n", level, (double)m->maxVisDistSqr,
             m->numberOfTeams);
    *out += line;
    for (int i = 0; i < m->numberOfTeams; i++) {
        const Team& t = m->pTeam[i];
        snprintf(line, sizeof line, "team %d = %s\n    ID = %d\n", i, t.pName, (int)t.ID);
        *out += line;
        std::string allied;
        // Only this team's own row is read, so A may list B while B does not list A.
        for (int j = 0; j < m->numberOfTeams; j++)
            if (j != i && t.pAlliance && t.pAlliance[j] == 1) allied += std::string(" ") + m->pTeam[j].pName;
        *out += "    allied =" + (allied.empty() ? std::string(" none") : allied) + "\n";
        snprintf(line, sizeof line, "    squadType = %s\n    squads = %d\n", SquadTypeName(t), t.numSquads);
        *out += line;
    }
    // Comes after the last use of the team names, which the loop reads straight from the manager.
    m->Clear();
    m->maxVisDistSqr = savedRange;
    return true;
}

namespace {

int TeamsToolMain(int argc, char** argv) {
    if (argc != 4 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool teams dump LEVELS TEAMNAMES LEVEL\n");
        return 2;
    }
    QVIni levels, names;
    std::string error;
    if (!Tool_OpenCompiledIni(argv[1], "teams", &levels, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!Tool_OpenCompiledIni(argv[2], "teams", &names, &error)) {
        // The first ini is already open here and has to be released on this path too.
        levels.Deinit();
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string out, note;
    const bool ok = TeamsTool_Dump(&levels, &names, argv[3], &out, &error, &note);
    names.Deinit();
    levels.Deinit();
    if (!ok) {
        fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The note goes to stderr, so stdout holds just the dump.
    if (!note.empty()) fprintf(stderr, "%s: %s\n", argv[2], note.c_str());
    fputs(out.c_str(), stdout);
    return 0;
}

}  // namespace

QVToolCommand sTeamsCommand(
    "teams", "dump LEVELS TEAMNAMES LEVEL", TeamsToolMain,
    "  LEVELS: a compiled \"levels.ini\"; TEAMNAMES: a compiled \"TeamNames.ini\"; LEVEL: a level's name.\n"
    "  The level's line is the top-level line whose first value is LEVEL (case ignored); its \"teamManager\"\n"
    "  block is read as the game reads it: \"MaxVisDist\" (metres, from 0 up), then one \"team\" block per team\n"
    "  with \"name\" (required), \"pAllied\" (team names) and \"squadType\" (ST_None, ST_Vexan, ST_Mekkan).\n"
    "  At most 32 teams. Prints the squared line-of-sight range (maxVisDistSqr) and, per team in order, its\n"
    "  id, its line in TEAMNAMES (-1 when it is not there: a note says so, and the team is loaded all the\n"
    "  same), the teams it counts as allied (one-sided) and its squad type with the size of its squad pool.\n"
    "  A level without a line or without the block has no teams. A refused block is an error.\n");
