/*
 * Walks the lines of an ini and prints the template record of each section whose alias chain
 * reaches one of two boss classes. BossClass picks the class, which only selects the heading, and
 * ActorTool_DumpTemplate writes the record itself.
 */
#include "SwordBossTool.h"

#include <vector>

#include "ActorTool.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

// "CLS_Varkos" or "CLS_Nyxa" along the section's chain, or null.
const char* BossClass(QVIni* ini, QVIniLine* section) {
    std::vector<QVIniLine*> chain;
    std::string ignored;
    if (!ActorTool_AliasChain(ini, section->GetSectionName(), &chain, &ignored)) return nullptr;
    // The first line of the chain that matches decides, ignoring case.
    for (QVIniLine* l : chain)
        for (const char* c : {"CLS_Varkos", "CLS_Nyxa"})
            if (QVString_CaseCompare(l->GetSectionName(), c) == 0) return c;
    return nullptr;
}

}  // namespace

bool SwordBossTool_Dump(QVIni* ini, std::string* out, std::string* error) {
    int found = 0;
    for (QVIniLine* s = ini ? ini->GetFirstLine() : nullptr; s; s = ini->GetNextLine(s)) {
        const char* name = s->GetSectionName();
        // The two classes themselves are passed over, as are unnamed lines; only sections built on
        // them are printed.
        if (!name || QVString_CaseCompare(name, "CLS_Varkos") == 0 || QVString_CaseCompare(name, "CLS_Nyxa") == 0)
            continue;
        const char* cls = BossClass(ini, s);
        if (!cls) continue;
        *out += QVString_CaseCompare(cls, "CLS_Varkos") == 0 ? "// The sword boss:\n" : "// The third boss:\n";
        if (!ActorTool_DumpTemplate(ini, name, out, error)) return false;
        *out += "\n";
        found++;
    }
    if (found == 0) *out += "// no sword boss types (no section reaches CLS_Varkos or CLS_Nyxa)\n";
    return true;
}
