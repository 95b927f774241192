/*
 * Walks a compiled level file section by section and writes its cover points and cover regions as
 * text. A section is taken as a point or a region by its name, or as a region by the cover point
 * lines in it; its lines are loaded into a record, which is printed and then released. Lone points
 * and region entries go through the same check, which yields either their data or the reason for
 * refusal. The error text keeps the first refusal and doubles as the result, so the walk runs to
 * the end, and the caller must pass that text in empty.
 */
#include "CoverTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Entities/Regions/CoverRegion.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

// Gives up to six significant digits without trailing zeros: 2.50 becomes "2.5" and 1000000
// becomes "1e+06".
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}

std::string Vec(const QVVector3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

std::string Names(unsigned int bits, const EnumReflect* table) { return Tool_FlagNames(bits, table); }

std::string TeamName(int t) {
    // The table ends at the entry whose name is null. A value that it does not list is shown as
    // its number.
    for (const EnumReflect* e = CoverTeamTypeTable; e->pName; e++)
        if ((int)e->value == t) return e->pName;
    return std::to_string(t);
}

bool IsSection(QVIniLine* s, const char* name) { return QVString_CaseCompare(s->GetSectionName(), name) == 0; }

// Whether the section lists cover points of its own.
bool HasPointLines(QVIni* ini, QVIniLine* section) {
    // A line with a section name ends the walk, so lines that belong to a later section are not
    // counted for this one.
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->IsField("pCoverPoints") || l->IsField("CoverPointReflect")) return true;
    return false;
}

// Reads a record from the lines of a section as an entity's load does.
template <class R>
void ReadSection(QVIni* ini, QVIniLine* section, R& r) {
    // Init has to come before the first line and LoadDone after the last. The caller owes the
    // record a Deinit, and only after it has finished printing, since the printing reads the
    // record's names and arrays.
    r.Init();
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l)) r.LoadLine(l);
    r.LoadDone();
}

// One point's line; false (with `why`) when the game refuses its record.
bool DumpPoint(const std::string& lead, const CoverPointReflect& r, std::string* out, std::string* why) {
    *out += lead + (r.pName ? r.pName : "(unnamed)") + ": ";
    char reason[200];
    // The check runs before a CoverPoint is built, so a refused record never reaches the
    // constructor below.
    if (!CoverPoint::Check(&r, reason, sizeof reason)) {
        *out += std::string("refused: ") + reason + "\n";
        if (why->empty()) *why = reason;
        return false;
    }
    // Position and facing are asked of a real CoverPoint rather than worked out here, so the
    // listing follows the game's own class. The constructor takes a non-const pointer, hence the
    // cast.
    CoverPoint cp(const_cast<CoverPointReflect*>(&r));
    *out += "flags " + Names(r.coverFlags, CoverTypeFlagsTable) + " team " + TeamName(r.eTeamType) + " actors " +
            (r.actorTypes ? Names(r.actorTypes, CoverActorTypeFlagsTable) : std::string("any")) + " enabled " +
            (r.bEnabled ? "yes" : "no") + " at " + Vec(cp.GetPos()) + " facing " + Vec(cp.GetDirection()) + "\n";
    return true;
}

void DumpVolumes(const RegionReflect& v, std::string* out) {
    for (int i = 0; i < v.iSphereDataCount; i++)
        *out += "  sphere at " + Vec(v.pSphereData[i].vSphere) + " radius " + Num(v.pSphereData[i].vSphere.w) + "\n";
    for (int i = 0; i < v.iBoxDataCount; i++)
        *out += "  box at " + Vec(v.pBoxData[i].mLocalToWorld.row[3]) + " half-sizes " + Vec(v.pBoxData[i].volume.v2) +
                "\n";
    for (int i = 0; i < v.iPolyDataCount; i++) *out += "  prism of " + std::to_string(v.pPolyData[i].iPointCount) + " corners\n";
    if (v.iSphereDataCount + v.iBoxDataCount + v.iPolyDataCount == 0) *out += "  no volume: holds no target\n";
}

}  // namespace

bool CoverTool_Dump(QVIni* ini, std::string* out, std::string* error) {
    int points = 0, regions = 0;
    // A null ini counts as a file without sections and ends in the "no cover" error below.
    for (QVIniLine* s = ini ? ini->GetFirstLine() : nullptr; s; s = ini->GetNextLine(s)) {
        if (!s->GetSectionName()) continue;
        // This test comes first, so a point entity stays a point even if it holds lines that would
        // otherwise make its section a region.
        if (IsSection(s, "CLS_CoverPointEntity")) {
            CoverPointReflect r;
            ReadSection(ini, s, r);
            std::string why;
            if (!DumpPoint("point ", r, out, &why) && error->empty())
                *error = std::string("section [") + s->GetSectionName() + "]: " + why;
            r.Deinit();
            points++;
        } else if (IsSection(s, "CLS_CoverRegion") || HasPointLines(ini, s)) {
            CoverRegionReflect r;
            ReadSection(ini, s, r);
            *out += std::string("region ") + (r.pName ? r.pName : "(unnamed)") + ": " +
                    std::to_string(r.iCoverPointCount) + " entries\n";
            DumpVolumes(r.region, out);
            int searched = 0;
            for (int i = 0; i < r.iCoverPointCount; i++) {
                std::string why;
                const bool ok = DumpPoint("  entry " + std::to_string(i) + " ", r.pCoverPoints[i], out, &why);
                if (!ok && error->empty())
                    *error = std::string("section [") + s->GetSectionName() + "] entry " + std::to_string(i) + ": " +
                             why;
                // Refused entries use up none of the search limit. With a limit of 24 and entry 3
                // refused, entries 0 to 2 and 4 to 24 are searched, and entry 25 is the first one
                // marked.
                if (ok && searched < CoverRegion::kSearchedPoints) searched++;
                else if (ok) *out += "    (not searched: past the first " + std::to_string(CoverRegion::kSearchedPoints) +
                                      ")\n";
            }
            *out += "  searches " + std::to_string(searched) + " points\n";
            r.Deinit();
            regions++;
        }
    }
    // Both counts include refused records, so this message is for files in which no cover was
    // found at all.
    if (points + regions == 0 && error->empty()) *error = "no cover point entity or cover region in the file";
    return error->empty();
}

namespace {

int CoverToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 1, "cover dump FILE")) return 2;
    return Tool_RunIniDump(argv[1], "cover", true, CoverTool_Dump);
}

}  // namespace

QVToolCommand sCoverCommand(
    "cover", "dump FILE", CoverToolMain,
    "  FILE: a compiled level file (.lv3 compiled as ini). Its [CLS_CoverPointEntity] sections are cover\n"
    "        points; its [CLS_CoverRegion] sections, and any section with \"pCoverPoints\" or\n"
    "        \"CoverPointReflect\" blocks, are cover regions. Records are read as the game reads them.\n"
    "  Prints each point (name, coverFlags, eTeamType, actorTypes, whether bEnabled, position and facing)\n"
    "  and each region (name, volumes, every entry, and how many points its cover search visits: the\n"
    "  first 24 accepted; later ones are marked). A point record with unknown flag bits, a team type\n"
    "  outside CTT_Any..CTT_Enemy or unknown actor kinds is refused with the reason, as the game refuses\n"
    "  it, and the command exits 1.\n");
