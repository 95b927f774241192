/*
 * Finds the section of a level ini that carries a given unique id and describes the spawn entity
 * in it as text. The keys a section holds, not its name, decide whether it is read as a spawn
 * point, a boss fight or a spawner. The matching reflect object is then filled line by line,
 * printed, and released with Deinit. Sections of other kinds are passed over, and an id that leads
 * to no spawn entity gives an error.
 */
#include "SpawnTool.h"

#include <cstdio>
#include <cstdlib>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Entities/BossFight/BossFight.h"
#include "game/Entities/Placements/SpawnPoint.h"
#include "game/Entities/Placements/Spawner.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

// Prints up to six significant digits without trailing zeros: 1.50 gives "1.5" and 2 gives "2".
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}

std::string Vec(const QVVector3& v) {
    char b[96];
    snprintf(b, sizeof b, "(%g, %g, %g)", (double)v.x, (double)v.y, (double)v.z);
    return b;
}

// The first "pName" line with a value decides. atoi takes its leading digits, so "120_gate" gives
// 120; a name without them, or no such line, gives 0.
int SectionUID(QVIni* ini, QVIniLine* section) {
    // GetNextLine runs on into the following section, so the loop has to stop at the next line
    // that has a section name.
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->IsField("pName") && l->dataCount > 0) return atoi(l->GetString(0));
    return 0;
}

// Whether a line of the section has the field, or the value as its first one.
bool SectionHas(QVIni* ini, QVIniLine* section, const char* key) {
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->IsField(key) || (!l->GetFieldName() && l->dataCount > 0 && QVString_CaseCompare(l->GetString(0), key) == 0))
            return true;
    return false;
}

// R needs Init, LoadLine and LoadDone, called in this order. The caller must call Deinit on r once
// it has finished with the data.
template <class R>
void ReadSection(QVIni* ini, QVIniLine* section, R& r) {
    r.Init();
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l)) r.LoadLine(l);
    r.LoadDone();
}

// The slot ids a point gives its actors: "pInstanceName" and on, one a slot.
std::string SlotIds(const char* instanceName, int slots) {
    if (!instanceName || !instanceName[0] || slots <= 0) return "none";
    // Ids count up from the number the name starts with: "200_guard" with 3 slots gives "200, 201,
    // 202".
    const int first = atoi(instanceName);
    std::string s;
    for (int i = 0; i < slots; i++) s += (i ? ", " : "") + std::to_string(first + i);
    return s;
}

// Every line starts with indent, so that boss stages can be nested deeper. A null instanceName is
// allowed and prints the slot ids as "none".
void DumpRecord(const SpawnPointObjectData& d, const char* instanceName, const char* indent, std::string* out) {
    *out += indent;
    *out += "flags " + Tool_FlagNames(d.flags, SpawnPointFlagsTable) + "\n";
    *out += indent;
    *out += "limits: " + (d.maxSpawnItems ? std::to_string(d.maxSpawnItems) : std::string("no limit")) + " in all, " +
            std::to_string(d.maxActiveItems) + " at once, delay " + Num(d.spawnDelay) + " s\n";
    *out += indent;
    *out += "spawner " + (d.pSpawner ? std::to_string(d.pSpawner) : std::string("none")) + "\n";
    for (int i = 0; i < d.numPoints; i++) {
        *out += indent;
        *out += "point " + std::to_string(i) + " at " + Vec(d.pPoints[i].pos) + " turned " + Vec(d.pPoints[i].rot);
        if (d.pPoints[i].targetCount) *out += ", " + std::to_string(d.pPoints[i].targetCount) + " move targets";
        *out += "\n";
        // Stops after the last point in use, and says so only when more follow; exactly
        // kSpawnMaxPoints points print no note.
        if (i + 1 == kSpawnMaxPoints && d.numPoints > kSpawnMaxPoints) {
            *out += indent;
            *out += "(the points past the first " + std::to_string(kSpawnMaxPoints) + " are not used)\n";
            break;
        }
    }
    if (d.numPoints == 0) *out += std::string(indent) + "no point: nothing spawns\n";
    *out += indent;
    *out += "slot ids: " + SlotIds(instanceName, d.maxActiveItems) + "\n";
}

// Returns false for a section that is no spawn entity. By then the section name is already in
// *out, so the caller passes a scratch string.
bool DumpSection(QVIni* ini, QVIniLine* s, std::string* out) {
    const char* cls = s->GetSectionName();
    // Appended piece by piece: g++ 12 at -O3 takes "[" + std::string(...) for an overlapping copy.
    *out += '[';
    *out += cls;
    *out += "]\n";
    // The tests run in this order and the first match wins: a section with "data" is a spawn point
    // whatever other keys it has.
    if (SectionHas(ini, s, "data")) {
        SpawnPointReflect r;
        ReadSection(ini, s, r);
        *out += "spawn point\n";
        DumpRecord(r.data, r.pInstanceName, "  ", out);
        // Comes after the printing, which still reads the points and the name held by r.
        r.Deinit();
    } else if (SectionHas(ini, s, "SpawnPointObjectData") || SectionHas(ini, s, "pData")) {
        BossFightReflect r;
        ReadSection(ini, s, r);
        *out += "boss fight: " + std::to_string(r.spawnDataCount) + " stage records; its boss carries the id " +
                std::to_string(SectionUID(ini, s) + kBossFightBossIdOffset) + "\n";
        for (int i = 0; i < r.spawnDataCount; i++) {
            *out += "  stage " + std::to_string(i + 1) + "\n";
            // A stage record has no instance name of its own to count slot ids from.
            DumpRecord(r.pData[i], nullptr, "    ", out);
        }
        r.Deinit();
    } else if (SectionHas(ini, s, "pActorName") || SectionHas(ini, s, "poolSize")) {
        SpawnerReflect r;
        ReadSection(ini, s, r);
        *out += "spawner: pool of " + std::to_string(r.poolSize) + " " +
                (r.pActorName ? std::string(r.pActorName) : std::string("(no actor type: no pool)")) + "\n";
        *out += "  actor ids: " + SlotIds(r.pInstanceName, r.pActorName ? r.poolSize : 0) + "\n";
        r.Deinit();
    } else {
        return false;
    }
    return true;
}

}  // namespace

// A null ini finds nothing and ends in the error below. *out is appended to, and only on success.
bool SpawnTool_Dump(QVIni* ini, int uid, std::string* out, std::string* error) {
    for (QVIniLine* s = ini ? ini->GetFirstLine() : nullptr; s; s = ini->GetNextLine(s)) {
        // A section without an id counts as 0, so a uid of 0 would match those; the command
        // accepts only 1 and up.
        if (!s->GetSectionName() || SectionUID(ini, s) != uid) continue;
        std::string text;
        // A section with the right id but of another kind doesn't end the search, and its partial
        // text is dropped with the local string.
        if (DumpSection(ini, s, &text)) {
            *out += text;
            return true;
        }
    }
    char why[80];
    snprintf(why, sizeof why, "no spawn entity with the unique id %d", uid);
    *error = why;
    return false;
}

namespace {

// Bad arguments return 2 before the level file is opened; after that the result is that of
// Tool_RunIniDump.
int SpawnToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 2, "spawn dump LEVELFILE UID")) return 2;
    int uid = 0;
    if (!Tool_ParseInt(argv[2], 1, 0x7fffffff, &uid)) {
        fprintf(stderr, "qvtool spawn: bad UID \"%s\" (a unique id, 1 or more)\n", argv[2]);
        return 2;
    }
    return Tool_RunIniDump(argv[1], "spawn", false, [&](QVIni* ini, std::string* out, std::string* error) {
        return SpawnTool_Dump(ini, uid, out, error);
    });
}

}  // namespace

QVToolCommand sSpawnCommand(
    "spawn", "dump LEVELFILE UID", SpawnToolMain,
    "  LEVELFILE: a compiled level file (.lv3 compiled as ini). UID: the unique id its \"pName\" starts with,\n"
    "        of a spawn point or player spawn (a \"data\" block), a boss fight (\"SpawnPointObjectData\"\n"
    "        blocks, one a stage) or a spawner (\"pActorName\", \"poolSize\").\n"
    "  Prints the spawn records as the game reads them: the flags by name, the limits (in all, at once, the\n"
    "  delay), the spawner's unique id, each point's place and turn, and the ids the slots give their actors\n"
    "  (from \"pInstanceName\"); a spawner's pool and its actors' ids. An id naming no such entity is an error.\n");
