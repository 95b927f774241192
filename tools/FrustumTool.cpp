/*
 * Prints the target frustums of a compiled ini as text and registers the "frustum" command for it.
 * Records are loaded and projected by the game's TargetFrustumManager, so the dump relies on its
 * rules rather than repeating them here. FrustumTool_Dump appends to the caller's text record by
 * record and goes on past a bad one, remembering the first fault for the error. FrustumToolMain
 * only checks the call and passes that function to the shared ini dump runner.
 */
#include "FrustumTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Camera/TargetFrustumManager.h"
#include "qv/ini/QVIni.h"

namespace {

// "%g" keeps six significant digits, so 1234567 prints as 1.23457e+06: the text is for reading,
// not for an exact copy.
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}

// A null pointer prints as a bare none, while a string that spells none appears in quotes.
std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : std::string("none"); }

void Field(std::string* out, const char* key, const std::string& value) {
    *out += "    ";
    *out += key;
    *out += " = " + value + "\n";
}

}  // namespace

bool FrustumTool_Dump(QVIni* ini, std::string* out, std::string* error) {
    TargetFrustumManager manager;
    if (!manager.LoadFromIni(ini, false)) {
        *error = "no section \"TargetFrustumList\"";
        return false;
    }
    const int n = manager.GetFrustumCount();
    std::string bad;
    for (int i = 0; i < n; i++) {
        // The reference goes straight to the manager's record, so the manager must outlive the
        // loop.
        const TargetFrustum& d = *manager.m_pInternal[i].pFrustumData;
        *out += "frustum " + std::to_string(i) + " " + Str(d.pName) + "\n";
        Field(out, "pRefPointName", Str(d.pRefPointName));
        Field(out, "localOffset", Num(d.localOffset.x) + " " + Num(d.localOffset.y) + " " + Num(d.localOffset.z));
        Field(out, "debugColor",
              Num(d.debugColor.x) + " " + Num(d.debugColor.y) + " " + Num(d.debugColor.z) + " " + Num(d.debugColor.w));
        Field(out, "nearDistance", Num(d.nearDistance));
        Field(out, "farDistance", Num(d.farDistance));
        Field(out, "yAngle", Num(d.yAngle));
        Field(out, "xAngle", Num(d.xAngle));
        Field(out, "pitchAngle", Num(d.pitchAngle));
        Field(out, "coneRange", Num(d.coneRange));
        Matrix p;
        // A null result means success; otherwise it is the reason, and the matrix is not read.
        if (const char* why = TargetFrustumManager::BuildProjection(d, &p)) {
            *out += std::string("    // holds nothing: ") + why + "\n";
            // Later bad records are marked in the text as well, but only the first one reaches the
            // error.
            if (bad.empty()) bad = "frustum " + std::to_string(i) + " " + Str(d.pName) + " holds nothing: " + why;
            continue;
        }
        for (int r = 0; r < 4; r++)
            Field(out, ("projection[" + std::to_string(r) + "]").c_str(),
                  Num(p.m[r][0]) + " " + Num(p.m[r][1]) + " " + Num(p.m[r][2]) + " " + Num(p.m[r][3]));
    }
    if (n == 0) *out += "// no frustums\n";
    if (!bad.empty()) *error = bad;
    // On a false return caused by a bad record, the text still holds all records.
    return bad.empty();
}

namespace {

int FrustumToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 1, "frustum dump FILE")) return 2;
    return Tool_RunIniDump(argv[1], "TargetFrustum", true, FrustumTool_Dump);
}

}  // namespace

QVToolCommand sFrustumCommand(
    "frustum", "dump FILE", FrustumToolMain,
    "  FILE: a compiled \"TargetFrustum.ini\". Its section \"TargetFrustumList\" is read as the game reads\n"
    "        it: every \"TargetFrustum\" or \"pFrustum\" line starts a record (any number, in file order)\n"
    "        whose sub-lines give pName, pRefPointName, localOffset, debugColor, nearDistance,\n"
    "        farDistance, yAngle, xAngle, pitchAngle and coneRange (angles in degrees).\n"
    "  Prints each record's fields and the four rows of its projection. A file without the section, or\n"
    "  with a record that can hold nothing (a half-angle not above 0, a far distance not beyond the near\n"
    "  one), is an error; such a record is printed without a projection.\n");
