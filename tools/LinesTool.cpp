/*
 * Rebuilds the line of each section that holds a "lineData" block and prints it as text.
 * LinesTool_Dump walks the ini, feeds the block's sub-lines into a LineData, hands the node
 * positions to a LineList, and DumpLine prints from that list. A LineData goes through Init,
 * LoadLine per sub-line, LoadDone and, at the end, Deinit before delete. Output is appended to the
 * caller's string, section by section.
 */
#include "LinesTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Reflection/Reflect.h"
#include "game/Tools/LineList.h"
#include "qv/ini/QVIni.h"

namespace {

// %g keeps six significant digits: 0.5 prints as 0.5 and 1234567 as 1.23457e+06, so the longest
// result still fits the buffer.
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}
std::string Vec(const QVVector3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

std::string TypeName(int type) {
    // The table ends at the entry with a null pName; a type it doesn't list is printed as its
    // number.
    for (const EnumReflect* e = LineTypeTable; e->pName; e++)
        if ((int)e->value == type) return e->pName;
    return std::to_string(type);
}

// Tests bits 0 to 3 in the order of the names: 5 (bits 0 and 2) gives "enabled|hard-start". Higher
// bits are not shown, so 16 alone gives "none".
std::string Flags(int f) {
    std::string s;
    const char* names[] = {"enabled", "closed", "hard-start", "hard-end"};
    for (int b = 0; b < 4; b++)
        if (f & (1 << b)) {
            if (!s.empty()) s += '|';
            s += names[b];
        }
    return s.empty() ? "none" : s;
}

// The section's "lineData" line (its field or its first value), or null.
QVIniLine* LineDataLine(QVIni* ini, QVIniLine* section) {
    // The walk ends at the next section header, so a block of a later section is not taken for
    // this one's.
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (Reflect_LineIsFieldOrValue(l, "lineData", nullptr)) return l;
    return nullptr;
}

// The values of the section's line `field`, joined by blanks.
std::string SectionValues(QVIni* ini, QVIniLine* section, const char* field) {
    // The first line with the field decides, even if it has no values; without such a line the
    // result is empty.
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l)) {
        if (!l->IsField(field)) continue;
        std::string s;
        const char* v;
        for (int i = 0; l->AsString(i, &v) && v; i++) {
            // The blank goes before each value, so a non-empty result starts with one;
            // LinesTool_Dump relies on it to part the name from the "]".
            s += ' ';
            s += v;
        }
        return s;
    }
    return std::string();
}

void DumpLine(LineList* l, std::string* out) {
    *out += "    type = " + TypeName(l->iType) + "\n";
    *out += "    flags = " + Flags(l->iFlags) + "\n";
    *out += "    points = " + std::to_string(l->iNumPoints) + "\n";
    *out += "    length = " + Num(l->fTotalDist) + "\n";
    *out += "    yOffset = " + Num(l->fYoffset) + "\n";
    *out += "    bound = " + Num(l->vBoundSphere.x) + " " + Num(l->vBoundSphere.y) + " " + Num(l->vBoundSphere.z) +
            " radius " + Num(l->vBoundSphere.w) + "\n";
    for (int i = 0; i < l->iNumPoints; i++) {
        *out += "    point " + std::to_string(i) + " = " + Vec(l->GetNodePos(i)) + "  time " + Num(l->GetNodeTime(i));
        // A direction leads to the next point, so the last point has none, and splines print none
        // at all.
        if (!l->IsSpline() && i + 1 < l->iNumPoints) *out += "  dir " + Vec(l->pData[i].vDir);
        // A platform path's node: how long a path iterator waits there and whether it stops.
        if (const LineNode_Platform* node = l->GetPlatformPathNodeData(i)) {
            *out += "  wait " + Num(node->fWaitTime) + "  flags ";
            *out += (node->iFlags & PNF_StopAtWaypoint) ? "PNF_StopAtWaypoint" : "none";
            if (node->iFlags & ~(unsigned int)PNF_StopAtWaypoint) *out += "|" + std::to_string(node->iFlags & ~1u);
            if (node->pName) *out += std::string("  name ") + node->pName;
        }
        *out += "\n";
    }
}

}  // namespace

bool LinesTool_Dump(QVIni* ini, std::string* out, std::string* error) {
    int found = 0;
    // A null ini skips the loop and ends in the same error as a chunk without line data.
    for (QVIniLine* s = ini ? ini->GetFirstLine() : nullptr; s; s = ini->GetNextLine(s)) {
        if (!s->GetSectionName()) continue;
        QVIniLine* block = LineDataLine(ini, s);
        if (!block) continue;
        // Each section gets a fresh LineData, so no nodes or fields carry over from the section
        // before.
        LineData* data = QV_NEW LineData;
        data->Init();
        for (QVIniLine* sub = Reflect_FirstSubLine(block); sub; sub = Reflect_NextSubLine(sub)) data->LoadLine(sub);
        data->LoadDone();
        *out += '[';
        *out += s->GetSectionName();
        *out += ']';
        *out += SectionValues(ini, s, "pName");
        *out += '\n';
        std::vector<QVVector3> points;
        // A null node becomes a zero vector instead of being skipped, which keeps point i matched
        // to node i.
        for (int i = 0; i < data->iLineNodeCount; i++)
            points.push_back(data->ppLineNode[i] ? data->ppLineNode[i]->vPos : QVVector3::zero);
        // An empty node list or an unknown type prints a remark in place of a line. The section
        // still counts as found, so it causes no error.
        if (points.empty()) {
            *out += "    // no nodes: no line\n";
        } else if (!LineData_IsLineType(data->iLineType)) {
            *out += "    // \"iLineType\" " + std::to_string(data->iLineType) + " is no line type: no line\n";
        } else {
            LineList* l = QV_NEW LineList((LineType)data->iLineType, -1, points.data(), (int)points.size(), data);
            DumpLine(l, out);
            // The list was built with a pointer to data, so it is deleted before data is.
            delete l;
        }
        data->Deinit();
        delete data;
        found++;
    }
    if (!found) *error = "no section with a \"lineData\" block";
    return found > 0;
}

namespace {

int LinesToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 1, "lines dump FILE")) return 2;
    return Tool_RunIniDump(argv[1], "lines", false, LinesTool_Dump);
}

}  // namespace

QVToolCommand sLinesCommand(
    "lines", "dump FILE", LinesToolMain,
    "  FILE: a compiled chunk file (.lv3 compiled as ini). Every section with a \"lineData\" block (a line\n"
    "        prop) is read as the game reads it: \"iLineType\", the \"ppLineNode\" nodes in order (any number)\n"
    "        and \"propertyData\".\n"
    "  Prints, per section, its name and \"pName\", then the line built from it: type, flags, point count,\n"
    "  length, height offset, bound sphere and each point with its time, the path time a path iterator\n"
    "  reaches it at (and direction on straight lines; on platform paths the node's wait in seconds, its\n"
    "  flags and its name).\n"
    "  A spline whose last node repeats its first is closed and loses that node. A chunk without such a\n"
    "  section is an error.\n");
