/*
 * Finds one named section of a compiled model file, loads its lines into a destructable template
 * record and prints the stages gathered there. Small text helpers turn numbers, table values and
 * possibly null names into words, and one of them joins the pieces into a line. The dump follows
 * the record's nesting: stages, then the items, frags, particle events and property lists of a
 * stage. The record is released after the last line is printed, because the printing reads names
 * and arrays through it.
 */
#include "DestructableTool.h"

#include <cstdio>
#include <initializer_list>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Entities/LevelProps/Destructable.h"
#include "qv/ini/QVIni.h"

namespace {
// Appends the parts and a line end.
void Line(std::string* out, std::initializer_list<std::string> parts) {
    // Appends rather than replaces, so the text builds up over many calls; the same helper also
    // serves for error messages, whose callers then take the line end off again.
    for (const std::string& p : parts) out->append(p);
    out->push_back('\n');
}
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}
std::string Name(int v, const EnumReflect* table) {
    // The entry with a null name ends the table. A value that is not listed prints as its number,
    // so odd data still shows up in the listing.
    for (const EnumReflect* e = table; e->pName; e++)
        if ((int)e->value == v) return e->pName;
    return std::to_string(v);
}
std::string Str(const char* s) {
    // The missing name is written without quotes, which tells it from a name that really is the
    // word none, shown as "none" in quotes.
    if (!s) return "none";
    std::string q(1, '"');
    q += s;
    q += '"';
    return q;
}
std::string List(const char* const* names, int n) {
    std::string s;
    for (int i = 0; i < n; i++) {
        // The space goes before each name but the first, so two names come out as "a" "b" with
        // nothing trailing.
        if (i) s += ' ';
        s += Str(names[i]);
    }
    return s.empty() ? "none" : s;
}
}  // namespace

bool DestructableTool_Dump(QVIni* ini, const char* section, std::string* out, std::string* error) {
    QVIniLine* s = ini->GotoLine(section, nullptr);
    if (!s) {
        // The helper ends its text with a line end, which pop_back removes so that the message is
        // a bare sentence.
        Line(error, {"no section [", section, "]"});
        error->pop_back();
        return false;
    }
    DestructableTemplateReflect r;
    // Init, then the section's own lines, then LoadDone: the stage count and stages are read only
    // after that last step. The walk stops at the first line that carries a section name.
    r.Init();
    for (QVIniLine* l = ini->GetSubLine(s); l && !l->GetSectionName(); l = ini->GetNextLine(l)) r.LoadLine(l);
    r.LoadDone();
    Line(out, {"[", section, "] ", std::to_string(r.iDestructableStageCount), " stages"});
    for (int i = 0; i < r.iDestructableStageCount; i++) {
        // The stage is taken by reference, so the record must stay loaded until the loop is done.
        const DestructableStage& st = r.DestructableStages[i];
        Line(out, {"stage ", std::to_string(i), ": fHealth ", Num(st.fHealth), " ", Name(st.eStageType, DestructableTypeTable),
                   " regeneration ", Num(st.fRegenerationValue), " every ", Num(st.fRegenerationTime), " s, area damage ",
                   Num(st.fDamageAmount), " within ", Num(st.fDamageRadius), ", event ", Str(st.EventName)});
        for (int k = 0; k < st.iDamageItemCount; k++) {
            const DamageItem& it = st.pDamageItem[k];
            Line(out, {"  item ", Name(it.eDamageItemType, DamageItemTypeTable), " ", Name(it.eDamageType, DamageTypeTable),
                       " x", Num(it.fMultiply)});
        }
        for (int k = 0; k < st.iFragCount; k++) {
            const DestructableFrag& f = st.Frag[k];
            Line(out, {"  frags ", List(f.FragName, f.iFragCount), " on ", Name(f.bOnStage, OnStageTable), " life ",
                       Num(f.fLifeTime)});
        }
        for (int k = 0; k < st.iParticleEventCount; k++) {
            const ParticleEvent& e = st.Particles[k];
            Line(out, {"  particles ", Name(e.eType, ParticleEventTypeTable), " ", Str(e.ParticlePropertyName), " ",
                       std::to_string(e.iTotalParticlesToEmit), " on ", Name(e.bOnstage, OnStageTable)});
        }
        for (int k = 0; k < st.iPropertyCount; k++) {
            const PropertyList& l = st.Properties[k];
            Line(out, {"  properties ", l.bEnable ? "on " : "off ", List(l.PropertyName, l.iPropertyCount), " on ",
                       Name(l.bOnstage, OnStageTable)});
        }
    }
    // An empty type has already had its heading with "0 stages" written, so the caller sees both
    // the listing and the reason for the failure.
    const bool ok = r.iDestructableStageCount > 0;
    if (!ok) Line(error, {"[", section, "] lists no stage: the prop is never damaged"});
    if (!ok && !error->empty()) error->pop_back();
    r.Deinit();
    return ok;
}

namespace {

int DestructableToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 2, "destructable dump FILE SECTION")) return 2;
    // Read only once the call check has passed, which asks for the two arguments after "dump".
    const char* section = argv[2];
    // The lambda carries the section name along, since the shared runner calls a dump with just
    // the ini and the two texts.
    return Tool_RunIniDump(argv[1], "destructable", true, [section](QVIni* ini, std::string* out, std::string* error) {
        return DestructableTool_Dump(ini, section, out, error);
    });
}

}  // namespace

QVToolCommand sDestructableCommand(
    "destructable", "dump FILE SECTION", DestructableToolMain,
    "  FILE: a compiled model file (global.model compiled as ini); SECTION: a destructable type in it.\n"
    "  Prints the type's stages as the game gathers them: health, kind, regeneration, area damage and\n"
    "  event of each, then its damage items, frag records, particle events and property lists. A section\n"
    "  that is missing or lists no stage is refused with the reason, and the command exits 1.\n");
