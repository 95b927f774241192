/*
 * Prints one boss type of a compiled ini as text, or every sword boss type when no section is
 * given. BossTool_Dump gathers the section's alias chain first, and the classes found along it
 * decide the output: the template dump alone, or for CLS_OrvanDrask the same dump followed by list
 * sizes taken from a template record loaded from that chain. BossToolMain picks between the two
 * forms by argument count and hands the matching function to Tool_RunIniDump as a callback.
 */
#include "BossTool.h"

#include <string>
#include <vector>

#include "ActorTool.h"
#include "ToolCommands.h"
#include "SwordBossTool.h"
#include "ToolUtil.h"
#include "game/Entities/BossFight/OrvanDraskTemplateReflect.h"
#include "qv/ini/QVIni.h"

// A false return comes before the list sizes are added, and those are appended to whatever out
// already holds.
bool BossTool_Dump(QVIni* ini, const char* section, std::string* out, std::string* error) {
    std::vector<QVIniLine*> chain;
    if (!ini || !section || !ActorTool_AliasChain(ini, section, &chain, error)) return false;
    // CLS_OrvanDrask is tested first, so a chain that reaches it gets the list sizes even if a
    // sword boss class lies on it too.
    if (!ActorTool_ChainHasClass(ini, chain, "CLS_OrvanDrask")) {
        // A sword boss's record is its template alone.
        if (ActorTool_ChainHasClass(ini, chain, "CLS_Varkos") || ActorTool_ChainHasClass(ini, chain, "CLS_Nyxa"))
            return ActorTool_DumpTemplate(ini, section, out, error);
        *error = std::string("section [") + section +
                 "]: not a boss type (no CLS_OrvanDrask, CLS_Varkos or CLS_Nyxa along its alias chain)";
        return false;
    }
    if (!ActorTool_DumpTemplate(ini, section, out, error)) return false;
    // The counts as the boss reads them.
    OrvanDraskTemplateReflect t;
    t.Init();
    // The chain starts at the requested section, so it is walked backwards to load the most basic
    // section first. With three sections i takes 2, 1, 0. The inner loop ends at the next line
    // that carries a section name, which is where the following section begins.
    for (size_t i = chain.size(); i-- > 0;)
        for (QVIniLine* l = ini->GetSubLine(chain[i]); l && !l->GetSectionName(); l = ini->GetNextLine(l))
            if (l->GetFieldName() && !l->IsField("alias")) t.LoadLine(l);
    t.LoadDone();
    // The counts are copied into this table, so it must be built after LoadDone and before Deinit.
    const struct {
        const char* key;
        int count;
    } lists[] = {{"pHoverAnims", t.haCount},         {"pMoveAnims", t.iMoveAnimsCount},
                 {"pFallAnims", t.iFallAnimsCount},  {"pChargeAnims", t.iChargeAnimsCount},
                 {"pShieldAnims", t.iShieldAnimsCount}, {"pDamageType", t.damageCount},
                 {"pTaunt", t.iTauntCount},          {"pStomp", t.iStompCount},
                 {"pStunned", t.iStunnedCount},      {"pGroundShockWave", t.iGroundShockWaveCount},
                 {"pSummon", t.iSummonCount},        {"pGattling", t.iGattlingCount},
                 {"pChameleon", t.iChameleonCount},  {"pGraple", t.iGrappleCount},
                 {"pMissile", t.iMissileCount},      {"pHarpoon", t.iHarpoonCount},
                 {"pFlinch", t.iFlinchCount}};
    *out += "// list sizes\n";
    for (const auto& l : lists) *out += std::string("// ") + l.key + ": " + std::to_string(l.count) + "\n";
    t.Deinit();
    return true;
}

namespace {

// Two arguments select the whole file, and a section name selects one type. Arguments that fit
// neither form return 2.
int BossToolMain(int argc, char** argv) {
    // Without a section: every sword boss type of the file.
    if (argc == 2 && Tool_IsDumpCall(argc, argv, 1, "boss dump FILE [SECTION]"))
        return Tool_RunIniDump(argv[1], "dump", false, SwordBossTool_Dump);
    if (!Tool_IsDumpCall(argc, argv, 2, "boss dump FILE [SECTION]")) return 2;
    return Tool_RunIniDump(argv[1], "dump", false, [&](QVIni* ini, std::string* out, std::string* error) {
        return BossTool_Dump(ini, argv[2], out, error);
    });
}

}  // namespace

QVToolCommand sBossCommand(
    "boss", "dump FILE [SECTION]", BossToolMain,
    "  FILE: a compiled ini (.bni) holding actor type sections. SECTION: a boss type (CLS_OrvanDrask,\n"
    "        the hover boss, or CLS_Varkos / CLS_Nyxa, the sword bosses, along its \"alias\" chain), read\n"
    "        most basic section first, as the game reads it.\n"
    "  Prints the type's template record in ini form (every key with its value, values equal to their\n"
    "  default marked \"// default\", each list entry as a block, the damage types by name); for the\n"
    "  hover boss then the size of each list. Without SECTION: every type of the file whose chain reaches\n"
    "  \"CLS_Varkos\" (the sword boss) or \"CLS_Nyxa\" (the third boss), a heading naming the boss, then\n"
    "  its template record. A missing section, an alias chain that loops or exceeds 16 sections, or a\n"
    "  type that is not a boss is an error.\n");
