/*
 * Finds a level section by its unique id, prints the volumes of its region and can tell which
 * volume holds a given point. RegionToolMain checks the arguments and passes RegionTool_Dump to
 * the shared ini dump; that one searches the sections and lets DumpSection pick the record type by
 * class name. Classes with a region block go through DumpRegion, those with a single box through
 * DumpLoneBox. Either way the matrices or volumes are brought up to date before anything is
 * printed or tested.
 */
#include "RegionTool.h"

#include <cstdio>
#include <cstdlib>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Entities/Regions/DamageRegion.h"
#include "game/Entities/Regions/ProgressCheckPointManager.h"
#include "game/Entities/Regions/RespawnRegion.h"
#include "game/Entities/Regions/Trigger.h"
#include "game/Entities/Regions/WaterVolumeManager.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

// "%g" keeps six significant digits and drops trailing zeros: 2.5 prints as "2.5", 1234567 as
// "1.23457e+06".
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
// Appends the pieces in order (one append each, no temporaries joined).
template <class... T>
void Add(std::string* out, const T&... pieces) {
    (out->append(pieces), ...);
}

// The unique id a section's "pName" starts with; 0 for none.
int SectionUID(QVIni* ini, QVIniLine* section) {
    // The first "pName" that has a value decides. atoi turns text without leading digits into 0,
    // the same as no name; the command line takes ids from 1 up, so such sections can't match.
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->IsField("pName") && l->dataCount > 0) return atoi(l->GetString(0));
    return 0;
}

// Works for any record type with Init, LoadLine and LoadDone, called in that order. The caller has
// to Deinit the record once its volumes are printed.
template <class R>
void ReadSection(QVIni* ini, QVIniLine* section, R& r) {
    r.Init();
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l)) r.LoadLine(l);
    r.LoadDone();
}

void DumpBox(const char* what, const BoxData& b, std::string* out) {
    const QVVector3& t = b.mLocalToWorld.Translation3();
    Add(out, "  ", what, " at ", Vec(t), " x axis ", Vec(b.mLocalToWorld.XAxis3()), " half-sizes ", Vec(b.volume.v2),
        "\n");
}

// The region's volumes as resolved, and the one holding the point (the
// first in the game's order), when a point is given.
void DumpRegion(RegionReflect& r, const float* point, std::string* out) {
    // Has to come first: the printing and the point test below both use the volumes as this call
    // leaves them.
    RegionHelper::Resolve(&r);
    for (int i = 0; i < r.iSphereDataCount; i++)
        Add(out, "  sphere ", std::to_string(i), " at ", Vec(r.pSphereData[i].vSphere), " radius ",
            Num(r.pSphereData[i].vSphere.w), "\n");
    for (int i = 0; i < r.iBoxDataCount; i++) {
        char what[24];
        snprintf(what, sizeof what, "box %d", i);
        DumpBox(what, r.pBoxData[i], out);
    }
    for (int i = 0; i < r.iPolyDataCount; i++) {
        const PolyData& p = r.pPolyData[i];
        Add(out, "  prism ", std::to_string(i), " of ", std::to_string(p.iPointCount), " corners, y ", Num(p.fBottom),
            " to ", Num(p.fTop), ":");
        for (int k = 0; k < p.iPointCount; k++) Add(out, " ", Vec(p.pPoints[k]));
        *out += "\n";
    }
    if (r.iSphereDataCount + r.iBoxDataCount + r.iPolyDataCount == 0) *out += "  no volume: holds nothing\n";
    if (!point) return;
    const QVVector3 p(point[0], point[1], point[2]);
    // Stands as the answer if no test succeeds. `found` ends its own loop and skips the later
    // ones, so a point inside both box 0 and prism 1 is reported as "box 0".
    char in[32] = "no volume";
    bool found = false;
    for (int i = 0; i < r.iSphereDataCount && !found; i++)
        if ((found = RegionHelper::IsTargetInside(&r.pSphereData[i], p, nullptr, nullptr))) snprintf(in, sizeof in, "sphere %d", i);
    for (int i = 0; i < r.iBoxDataCount && !found; i++)
        if ((found = RegionHelper::IsTargetInside(&r.pBoxData[i], p, nullptr, nullptr))) snprintf(in, sizeof in, "box %d", i);
    for (int i = 0; i < r.iPolyDataCount && !found; i++)
        if ((found = RegionHelper::IsTargetInside(&r.pPolyData[i], p))) snprintf(in, sizeof in, "prism %d", i);
    Add(out, "point ", Vec(p), ": in ", in, "\n");
}

// A lone box doesn't pass through RegionHelper::Resolve, so its world-to-local matrix is set here
// from the local-to-world one. This has to happen before the point test.
void DumpLoneBox(BoxData& b, const float* point, std::string* out) {
    b.mWorldToLocal.Inverse(&b.mLocalToWorld);
    DumpBox("box", b, out);
    if (!point) return;
    const QVVector3 p(point[0], point[1], point[2]);
    Add(out, "point ", Vec(p), ": in ", RegionHelper::IsTargetInside(&b, p, nullptr, nullptr) ? "box" : "no volume", "\n");
}

// Reads the section's record and dumps its region; false for a class without one.
bool DumpSection(QVIni* ini, QVIniLine* s, const float* point, std::string* out) {
    // The class line is appended before the class is known to have a region, so `out` holds text
    // even when the result is false. RegionTool_Dump passes a scratch string for that reason.
    const char* cls = s->GetSectionName();
    // Class names match regardless of case.
    auto is = [&](const char* name) { return QVString_CaseCompare(cls, name) == 0; };
    Add(out, "[", cls, "]\n");
    // Each branch reads its own record type but keeps one order: read, dump, Deinit. The dump
    // works on volumes inside the record, so it can't come after the Deinit. A new region class
    // needs a branch here.
    if (is("CLS_Trigger")) {
        TriggerReflect r;
        ReadSection(ini, s, r);
        DumpRegion(r.region, point, out);
        r.Deinit();
    } else if (is("CLS_ProgressCheckPoint")) {
        ProgressCheckPointReflect r;
        ReadSection(ini, s, r);
        DumpRegion(r.region, point, out);
        r.Deinit();
    } else if (is("CLS_RespawnRegion")) {
        RespawnRegionReflect r;
        ReadSection(ini, s, r);
        DumpRegion(r.region, point, out);
        r.Deinit();
    } else if (is("CLS_DamageRegion")) {
        DamageRegionReflect r;
        ReadSection(ini, s, r);
        DumpRegion(r.region, point, out);
        r.Deinit();
    } else if (is("CLS_PlaneTrigger")) {
        // This class and the water volume hold one box instead of a region block.
        PlaneTriggerReflect r;
        ReadSection(ini, s, r);
        DumpLoneBox(r.boxData, point, out);
        r.Deinit();
    } else if (is("CLS_WaterVolume")) {
        WaterVolumeReflect r;
        ReadSection(ini, s, r);
        DumpLoneBox(r.volume, point, out);
        r.Deinit();
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool RegionTool_Dump(QVIni* ini, int uid, const float* point, std::string* out, std::string* error) {
    // A section with the right id but a class without a region doesn't end the search; the walk
    // goes on to later sections with that id. A null ini goes straight to the error.
    for (QVIniLine* s = ini ? ini->GetFirstLine() : nullptr; s; s = ini->GetNextLine(s)) {
        if (!s->GetSectionName() || SectionUID(ini, s) != uid) continue;
        std::string text;
        if (DumpSection(ini, s, point, &text)) {
            *out += text;
            return true;
        }
    }
    char why[80];
    snprintf(why, sizeof why, "no region entity with the unique id %d", uid);
    *error = why;
    return false;
}

namespace {

int RegionToolMain(int argc, char** argv) {
    // The coordinates come all three or not at all. Six arguments are "dump", the file, the id and
    // X Y Z, which makes five operands; any other count is held against the two-operand form.
    if (!Tool_IsDumpCall(argc, argv, argc == 6 ? 5 : 2, "region dump LEVELFILE UID [X Y Z]")) return 2;
    int uid = 0;
    float point[3];
    if (!Tool_ParseInt(argv[2], 1, 0x7fffffff, &uid)) {
        fprintf(stderr, "qvtool region: bad UID \"%s\" (a unique id, 1 or more)\n", argv[2]);
        return 2;
    }
    // The count is part of the loop condition, so without coordinates nothing is parsed and
    // `point` stays unset; the call below then passes null in its place. The limits keep each
    // value within the range of a float.
    for (int i = 0; argc == 6 && i < 3; i++)
        if (!Tool_ParseFloat(argv[3 + i], -1e30, 1e30, &point[i])) {
            fprintf(stderr, "qvtool region: bad coordinate \"%s\"\n", argv[3 + i]);
            return 2;
        }
    // The callback uses `uid` and `point` by reference, which works because both live until this
    // call returns.
    return Tool_RunIniDump(argv[1], "region", false, [&](QVIni* ini, std::string* out, std::string* error) {
        return RegionTool_Dump(ini, uid, argc == 6 ? point : nullptr, out, error);
    });
}

}  // namespace

QVToolCommand sRegionCommand(
    "region", "dump LEVELFILE UID [X Y Z]", RegionToolMain,
    "  LEVELFILE: a compiled level file (.lv3 compiled as ini). UID: the unique id its \"pName\" starts with,\n"
    "        of a section of class CLS_Trigger, CLS_ProgressCheckPoint, CLS_RespawnRegion, CLS_DamageRegion\n"
    "        (a \"region\" block of spheres, boxes and prisms), CLS_PlaneTrigger (\"boxData\") or\n"
    "        CLS_WaterVolume (\"volume\").\n"
    "  X Y Z: a world point.\n"
    "  Prints the entity's volumes as the game resolves them (spheres: centre and radius; boxes: position,\n"
    "  x axis and half-sizes; prisms: corners and height range) and, given a point, the first volume that\n"
    "  holds it in the game's order (spheres, boxes, prisms), or \"no volume\". An id naming no such\n"
    "  entity is an error.\n");
