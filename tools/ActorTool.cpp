/*
 * Prints records from compiled ini files as readable ini text for five console commands. Each
 * command checks its arguments and passes the opened ini to a dump function, which appends to an
 * output string or sets an error and returns false. Dumps of a type first follow its alias chain,
 * then read the sections from the most basic to the requested one into a fresh record. The records
 * print themselves: LoadDone, called between Reflect_BeginDump and Reflect_EndDump, writes the
 * keys into the output. Definitions that fill a whole file, and combos, are read by the game's own
 * readers and only printed here.
 */
#include "ActorTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Entities/Actors/Kinds/Nyxa.h"
#include "game/Entities/Actors/Kinds/Varkos.h"
#include "game/Entities/Actors/Records/ActorAttackData.h"
#include "game/Entities/Actors/Kinds/ActorDeath.h"
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"
#include "game/Entities/Actors/Combat/ComboManager.h"
#include "game/Entities/Actors/Combat/SlicedSystem.h"
#include "game/Entities/Actors/Kinds/Behemoth.h"
#include "game/Entities/BossFight/OrvanDraskTemplateReflect.h"
#include "game/Entities/Actors/Kinds/Vehicle.h"
#include "game/Entities/AttachedItems/AttachedItem.h"
#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Entities/LevelProps/SplineArrow.h"
#include "qv/core/QVHeap.h"
#include "qv/core/QVString.h"
#include "qv/ini/QVIni.h"

namespace {

// The longest alias chain the scene manager follows.
constexpr int kMaxAliasChain = 16;

// Looks only at the plain fields at the head of the section: the walk stops at the first line that
// has a section name, so a field inside a nested block is not found. The first match wins, and
// null means there is none.
QVIniLine* SectionField(QVIni* ini, QVIniLine* section, const char* field) {
    for (QVIniLine* l = ini->GetSubLine(section); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->IsField(field)) return l;
    return nullptr;
}


// A null pointer gives nothing at all, while an empty string gives a pair of quotes. The dumps
// rely on this to tell a missing string, shown as its key alone, from one set to be empty.
std::string Text(const char* s) { return s ? std::string("\"") + s + "\"" : std::string(); }
// Six significant digits hide the rounding of a float widened to double, so 0.1f prints as 0.1;
// the longest result fits the buffer easily.
std::string Num(float f) {
    char b[32];
    snprintf(b, sizeof b, "%g", (double)f);
    return b;
}

}  // namespace

// Fills the chain with the requested section first and the most basic one last. The caller passes
// an empty chain, and after true it holds at least one section. On failure it may be partly filled
// and is not to be used.
bool ActorTool_AliasChain(QVIni* ini, const char* section, std::vector<QVIniLine*>* chain, std::string* error) {
    QVIniLine* s = ini->GotoLine(section, nullptr);
    if (!s) {
        *error = std::string("no section [") + section + "]";
        return false;
    }
    chain->push_back(s);
    // Each turn asks the section added last for its alias, so the loop ends by itself at a section
    // without one.
    for (QVIniLine* alias = SectionField(ini, s, "alias"); alias; alias = SectionField(ini, chain->back(), "alias")) {
        const char* next = alias->GetString(0);
        // An alias line without a value ends the chain like a missing alias.
        if (!next) break;
        // Compares with every section passed so far, not just the first, so a loop that starts
        // further down is caught too: with A to B to C to B, the second B is found. Case is
        // ignored, so a different spelling does not hide a loop.
        for (QVIniLine* seen : *chain)
            if (QVString_CaseCompare(seen->GetSectionName(), next) == 0) {
                *error = std::string("section [") + section + "]: its alias chain comes back to [" + next + "]";
                return false;
            }
        QVIniLine* n = ini->GotoLine(next, nullptr);
        if (!n) break;  // the chain ends at a type without a section
        // Checked after the lookup and before the section is added: sixteen sections pass and a
        // seventeenth is refused, but a seventeenth name that is only a class without a section
        // has already ended the loop above.
        if ((int)chain->size() == kMaxAliasChain) {
            *error = std::string("section [") + section + "]: alias chain longer than " +
                     std::to_string(kMaxAliasChain) + " sections";
            return false;
        }
        chain->push_back(n);
    }
    return true;
}

// True when the type or anything it aliases is the class, in any case of letters. Sections along
// the chain are compared by their own names, which covers every alias but the last, and that one
// is read from the final section's fields.
bool ActorTool_ChainHasClass(QVIni* ini, const std::vector<QVIniLine*>& chain, const char* cls) {
    for (QVIniLine* l : chain)
        if (QVString_CaseCompare(l->GetSectionName(), cls) == 0) return true;
    // The chain may end in a class name that has no section of its own.
    for (QVIniLine* l = chain.empty() ? nullptr : ini->GetSubLine(chain.back()); l && !l->GetSectionName(); l = ini->GetNextLine(l))
        if (l->IsField("alias") && l->GetString(0) && QVString_CaseCompare(l->GetString(0), cls) == 0) return true;
    return false;
}

// Appends the type's record to the output and returns false when the alias chain cannot be
// followed. The kind of record depends on the classes found along the chain, since a plain actor
// record does not know the keys of the special kinds.
bool ActorTool_DumpTemplate(QVIni* ini, const char* section, std::string* out, std::string* error) {
    std::vector<QVIniLine*> chain;
    if (!ini || !section || !ActorTool_AliasChain(ini, section, &chain, error)) return false;

    // The throw guide's type ("CLS_SplineArrow") is no actor: its own record,
    // the keys of its ribbon and target.
    if (ActorTool_ChainHasClass(ini, chain, "CLS_SplineArrow")) {
        // This record shares nothing with an actor's, so the branch prints it, frees it and
        // returns before the HUD data and phrases, which it does not have.
        SplineArrowTemplateReflect* a = QV_NEW SplineArrowTemplateReflect;
        a->Init();
        *out += "// [" + std::string(section) + "]";
        for (size_t i = 1; i < chain.size(); i++) *out += std::string(" <- [") + chain[i]->GetSectionName() + "]";
        *out += "\n";
        // Counts down without the unsigned index passing zero: for three sections it takes 2, 1,
        // 0. The requested section is thus read last, after everything it builds on.
        for (size_t i = chain.size(); i-- > 0;)
            for (QVIniLine* l = ini->GetSubLine(chain[i]); l && !l->GetSectionName(); l = ini->GetNextLine(l))
                if (l->GetFieldName() && !l->IsField("alias")) a->LoadLine(l);
        // Finishes the record while no dump is active; the second call below is the one that
        // prints.
        a->LoadDone();
        Reflect_BeginDump(out);
        a->LoadDone();
        Reflect_EndDump();
        // Cuts the three characters before the line end wherever a value is missing, so the key is
        // left alone on its line.
        for (size_t at; (at = out->find(" = \n")) != std::string::npos;) out->erase(at, 3);
        a->Deinit();
        delete a;
        return true;
    }

    // Made and read as the actor descriptor does: phrase defaults at creation,
    // then every line of the chain, the most basic section first. The
    // descriptor takes "losOffset" itself, so the record never sees it.
    // A vehicle or behemoth type (the class "CLS_Vehicle" or "CLS_Behemoth"
    // along its chain) reads its own keys too.
    // So does a boss's: the hover boss ("CLS_OrvanDrask"), the sword bosses ("CLS_Varkos", "CLS_Nyxa").
    const bool vehicle = ActorTool_ChainHasClass(ini, chain, "CLS_Vehicle");
    const bool behemoth = ActorTool_ChainHasClass(ini, chain, "CLS_Behemoth");
    const bool hoverBoss = ActorTool_ChainHasClass(ini, chain, "CLS_OrvanDrask");
    const bool varkos = ActorTool_ChainHasClass(ini, chain, "CLS_Varkos");
    const bool nyxa = ActorTool_ChainHasClass(ini, chain, "CLS_Nyxa");
    // The kinds are tried in this order and the first match decides; a type with none of these
    // classes gets the plain actor record. The casts give the branches one common pointer type,
    // which the conditional operator needs. A new kind with its own keys needs a flag and a branch
    // here.
    ActorTemplateReflect* t = vehicle     ? QV_NEW VehicleTemplateReflect
                              : behemoth  ? static_cast<ActorTemplateReflect*>(QV_NEW BehemothTemplateReflect)
                              : hoverBoss ? static_cast<ActorTemplateReflect*>(QV_NEW OrvanDraskTemplateReflect)
                              : varkos    ? static_cast<ActorTemplateReflect*>(QV_NEW VarkosTemplateReflect)
                              : nyxa      ? static_cast<ActorTemplateReflect*>(QV_NEW NyxaTemplateReflect)
                                          : QV_NEW ActorTemplateReflect;
    // Comes before any line is read, so that phrase keys in the file replace the defaults and not
    // the other way round.
    t->SetPhraseDefaults();
    t->Init();
    *out += "// [" + std::string(section) + "]";
    // The heading shows the path taken, for example "// [A] <- [B]" for A with alias B. A class
    // name at the end that has no section is not listed.
    for (size_t i = 1; i < chain.size(); i++) *out += std::string(" <- [") + chain[i]->GetSectionName() + "]";
    *out += "\n";
    for (size_t i = chain.size(); i-- > 0;)
        for (QVIniLine* l = ini->GetSubLine(chain[i]); l && !l->GetSectionName(); l = ini->GetNextLine(l)) {
            // Lines without a field name carry no key, and the alias has already served to build
            // the chain.
            if (!l->GetFieldName() || l->IsField("alias") || l->IsField("losOffset")) continue;
            t->LoadLine(l);
        }
    // The record must be complete before it is printed, so this call stands outside the dump and
    // the next one inside it.
    t->LoadDone();

    Reflect_BeginDump(out);
    t->LoadDone();
    Reflect_EndDump();

    // The HUD data and the phrases are written out field by field after the record's own dump, so
    // a field added to either structure shows up only once it gets a line here. This is a
    // reference into the record, which therefore has to live until the last of these lines.
    const HudData& h = t->hudData;
    *out += "hudData\n{\n";
    *out += "    eType = " + std::string(h.eType == 1 ? "HT_Vexan" : "HT_Vardan") + "\n";
    *out += "    pAvatarName = " + Text(h.pAvatarName) + "\n";
    *out += "    pDisplayName = " + Text(h.pDisplayName) + "\n";
    *out += "    pJumpTargetName = " + Text(h.pJumpTargetName) + "\n";
    *out += "    iDrawAtFeet = " + std::to_string(h.iDrawAtFeet) + "\n";
    *out += "    fInitialFlashSpeed = " + Num(h.fInitialFlashSpeed) + "\n";
    *out += "    fForceStartFlash = " + Num(h.fForceStartFlash) + "\n";
    *out += "    fForceSwitchAvatar = " + Num(h.fForceSwitchAvatar) + "\n}\n";
    *out += "Phrases\n{\n";
    // Names and phrases are parallel arrays under one index, so their order has to agree. The play
    // chance is written as a comment line and not as a key with a value.
    for (int i = 0; i < AP_Count; i++) {
        const ChatterDescriptor& d = t->phrases[i];
        *out += std::string("    ") + ActorPhraseNames[i] + "\n    {\n";
        *out += "        mask = " + Text(d.pMask) + "\n";
        *out += "        actorCode = " + Text(d.pActorCode) + "\n";
        *out += "        count = " + std::to_string(d.count) + "\n";
        *out += std::string("        playRandom = ") + (d.playRandom ? "true" : "false") + "\n";
        *out += "        baseIndex = " + std::to_string(d.baseIndex) + "\n";
        *out += "        TimeBetweenPhrases = " + Num(d.pauseTime) + "\n";
        *out += "        // play chance " + Num(d.playChance) + "%\n    }\n";
    }
    *out += "}\n";
    // A missing string shows as its key alone, as in the record dump.
    for (size_t at; (at = out->find(" = \n")) != std::string::npos;) out->erase(at, 3);
    // Only now may the record let go of its strings: everything needed from them has been copied
    // into the output.
    t->Deinit();
    delete t;
    return true;
}

namespace {

// Dumps a definition read from its section `section` (null when the file has
// none) in ini form, as its LoadDone prints it, and lets it go.
template <class Definition>
bool DumpDefinition(Definition* def, const char* section, std::string* out, std::string* error) {
    // The readers return null when there is nothing to dump, and this turns that into the error
    // message, so callers can pass the result straight in.
    if (!def) {
        *error = std::string("no section [") + section + "]";
        return false;
    }
    *out += std::string("[") + section + "]\n";
    // One LoadDone is enough here: the definition arrives already read, so only the printing pass
    // is left. The function owns it and deletes it afterwards.
    Reflect_BeginDump(out);
    def->LoadDone();
    Reflect_EndDump();
    def->Deinit();
    delete def;
    return true;
}

}  // namespace

// The section name is passed for the heading and the error text only; which section is read is
// decided by the reader.
bool ActorTool_DumpAttackData(QVIni* ini, std::string* out, std::string* error) {
    return DumpDefinition(ActorAttackData_Read(ini), "ActorAttackDataDefinition", out, error);
}

// Stricter than the reader it uses: a file that can be read only in part is refused, with the
// reader's messages as the error, and nothing is added to the output.
bool ActorTool_DumpCombos(QVIni* ini, std::string* out, std::string* error) {
    SpecialComboStruct* combos = nullptr;
    int count = 0;
    // True alone does not mean that everything was taken: the reader can return combos and still
    // describe faults in the error, so both are checked here and in the result.
    const bool read = ComboManager_ReadCombos(ini, &combos, &count, error);
    if (read && error->empty()) {
        char buf[128];
        snprintf(buf, sizeof buf, "numCombos = %d\n", count);
        *out += buf;
        for (int i = 0; i < count; i++) {
            // A negative combo state means the named state was not recognised. It prints as a
            // comment line, so the output does not show a state the combo would never enter.
            const SpecialComboStruct& c = combos[i];
            *out += "SpecialCombo\n{\n";
            *out += c.comboState >= 0 ? "    pStateToEnter = SpecialCombo\n" : "    // pStateToEnter: no known state; enters none\n";
            *out += std::string("    pAnimToTrigger = \"") + c.pAnimToTrigger + "\"\n";
            snprintf(buf, sizeof buf, "    triggerTime = %g\n", c.triggerTime);
            *out += buf;
            *out += "    Inputs\n    {\n";
            // The list ends at the first zero or at the array's full length, so a combo using
            // every input needs no zero after it.
            for (int k = 0; k < kComboMaxInputs && c.inputs[k]; k++)
                *out += std::string("        input = ") + ComboManager_InputName(c.inputs[k]) + "\n";
            *out += "    }\n}\n";
        }
    }
    // Outside the printing branch, because the array may have been allocated even when the file is
    // refused.
    if (combos) QVH_FREE(combos, __FILE__, __LINE__);
    // What the game would leave out refuses the file here.
    if (!error->empty() && error->back() == '\n') error->pop_back();
    return read && error->empty();
}

bool ActorTool_DumpSliceableData(QVIni* ini, std::string* out, std::string* error) {
    return DumpDefinition(SliceableData_Read(ini), "ActorSliceableDataDefinition", out, error);
}

namespace {

// The class row of the first name along the chain that the creation table
// knows, as the scene manager picks it; the chain may end in a class name
// that has no section of its own.
const QVPropCreationTable* ChainClass(QVIni* ini, const std::vector<QVIniLine*>& chain, const char** name) {
    // Holds the names in the order they are to be tried: the requested type, its aliases, then the
    // last alias even if it has no section. The chain must not be empty, which a successful alias
    // walk guarantees.
    std::vector<const char*> names;
    for (QVIniLine* s : chain) names.push_back(s->GetSectionName());
    if (QVIniLine* alias = SectionField(ini, chain.back(), "alias"))
        if (const char* next = alias->GetString(0)) names.push_back(next);
    // The names form the outer loop, so the class nearest to the requested type wins wherever it
    // stands in the table. The table ends at a row with a null name. The caller gets the table's
    // spelling of the class, not the file's, and on failure its name is left untouched.
    for (const char* n : names)
        for (const QVPropCreationTable* row = gCreationTable; row->pName; row++)
            if (QVString_CaseCompare(row->pName, n) == 0) {
                *name = row->pName;
                return row;
            }
    return nullptr;
}

}  // namespace

// Works like the actor dump, except that the class comes from the creation table and its
// descriptor makes the record. A new item kind derived from one of the accepted descriptors
// therefore needs no change here.
bool ActorTool_DumpItem(QVIni* ini, const char* section, std::string* out, std::string* error) {
    std::vector<QVIniLine*> chain;
    if (!ini || !section || !ActorTool_AliasChain(ini, section, &chain, error)) return false;
    const char* className = nullptr;
    const QVPropCreationTable* row = ChainClass(ini, chain, &className);
    // A class may be in the table without a function that makes a descriptor; that counts as no
    // class too.
    if (!row || !row->pCreateDescFunc) {
        *error = std::string("section [") + section + "]: no class for the type or its aliases";
        return false;
    }
    // The class's own descriptor makes the type's record, so every item kind
    // dumps its own keys; nothing else of the descriptor is set up. As in the
    // actor dump, "losOffset" is the descriptor's and never reaches the record.
    QVPropDescriptor* desc = row->pCreateDescFunc();
    // The items (swords among them), the projectiles and the death body.
    GameEntityDescriptor* itemDesc = dynamic_cast<AttachedItemDescriptor*>(desc);
    // The three families are tried in turn, and a class outside them leaves the pointer null,
    // which the next check refuses.
    if (!itemDesc) itemDesc = dynamic_cast<ProjectileDescriptor*>(desc);
    if (!itemDesc) itemDesc = dynamic_cast<ActorDeathDescriptor*>(desc);
    // The order matters: CreateReflect is called only on an accepted descriptor, and the record is
    // looked at only after it reported success.
    if (!itemDesc || !itemDesc->CreateReflect() || !itemDesc->pReflect) {
        *error = std::string("section [") + section + "]: class " + className + " is not an item class (nor a death body)";
        // The descriptor was already made when the class turned out unsuitable, so it has to be
        // released on this path as well.
        QVHeapObject::operator delete(desc);
        return false;
    }
    // The descriptor only lends its pointer: from here on this function fills, prints and deletes
    // the record itself.
    EntityTemplateReflect* t = itemDesc->pReflect;
    t->Init();
    *out += "// [" + std::string(section) + "]";
    for (size_t i = 1; i < chain.size(); i++) *out += std::string(" <- [") + chain[i]->GetSectionName() + "]";
    *out += std::string(", class ") + className + "\n";
    for (size_t i = chain.size(); i-- > 0;)
        for (QVIniLine* l = ini->GetSubLine(chain[i]); l && !l->GetSectionName(); l = ini->GetNextLine(l))
            if (l->GetFieldName() && !l->IsField("alias") && !l->IsField("losOffset")) t->LoadLine(l);
    // Completes the record first; the printing call follows inside the dump.
    t->LoadDone();
    Reflect_BeginDump(out);
    t->LoadDone();
    Reflect_EndDump();
    for (size_t at; (at = out->find(" = \n")) != std::string::npos;) out->erase(at, 3);
    t->Deinit();
    delete t;
    // The record is gone, so the descriptor must not keep pointing at it while it is released.
    itemDesc->pReflect = nullptr;
    // Descriptors have no destructors to run (a chunk's heap takes them back whole).
    QVHeapObject::operator delete(desc);
    return true;
}

namespace {

// A malformed call returns 2 before any argument is used. The lambda is there to bring in the
// section name, since the runner hands its callback only the ini, the output and the error.
int ActorToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 2, "actor dump FILE SECTION")) return 2;
    return Tool_RunIniDump(argv[1], "dump", false, [&](QVIni* ini, std::string* out, std::string* error) {
        return ActorTool_DumpTemplate(ini, argv[2], out, error);
    });
}

// This dump needs no section name, so the function already has the shape the runner calls and is
// passed directly.
int AttackToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 1, "attack dump FILE")) return 2;
    return Tool_RunIniDump(argv[1], "dump", false, ActorTool_DumpAttackData);
}

int SliceToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 1, "slice dump FILE")) return 2;
    return Tool_RunIniDump(argv[1], "dump", false, ActorTool_DumpSliceableData);
}

int ComboToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 1, "combo dump FILE")) return 2;
    return Tool_RunIniDump(argv[1], "dump", false, ActorTool_DumpCombos);
}

int ItemToolMain(int argc, char** argv) {
    if (!Tool_IsDumpCall(argc, argv, 2, "item dump FILE SECTION")) return 2;
    return Tool_RunIniDump(argv[1], "dump", false, [&](QVIni* ini, std::string* out, std::string* error) {
        return ActorTool_DumpItem(ini, argv[2], out, error);
    });
}

}  // namespace

// The 16 sections named in the help text repeat kMaxAliasChain, so the two have to change
// together.
QVToolCommand sActorCommand(
    "actor", "dump FILE SECTION", ActorToolMain,
    "  FILE: a compiled ini (.bni) holding actor type sections. SECTION: the type; its \"alias\" chain is\n"
    "        followed to the most basic section, which is read first, as the game reads it.\n"
    "  Prints the type's template record in ini form: every key with its value (values equal to their\n"
    "  default marked \"// default\"), nested records and array entries as blocks, then \"hudData\" and\n"
    "  \"Phrases\"; an actor type's \"bodyFX\" block shows its nodes, node chains and emitter parameter sets.\n"
    "  The throw guide's type (class CLS_SplineArrow) shows its own keys instead. A missing section or an\n"
    "  alias chain that loops or exceeds 16 sections is an error.\n");
// The section named here is the one DumpAttackData puts in its heading and error; keep the
// spellings equal.
QVToolCommand sAttackCommand(
    "attack", "dump FILE", AttackToolMain,
    "  FILE: a compiled ini (.bni) attack data file; only its section \"ActorAttackDataDefinition\" is read.\n"
    "  Prints every attack machine, state, transition, condition, attack, action and effect and every\n"
    "  animation envelope in ini form, values equal to their default marked \"// default\". A file\n"
    "  without that section is an error.\n");
QVToolCommand sSliceCommand(
    "slice", "dump FILE", SliceToolMain,
    "  FILE: a compiled ini (.bni) slicing file, as an actor type names it in\n"
    "        \"pActorSliceableDataFileName\"; only its section \"ActorSliceableDataDefinition\" is read.\n"
    "  Prints the definition's keys, then every slice piece (\"SlicePiece\" or \"SlicePieces\" blocks) and\n"
    "  every fragment (\"FraggedPiece\" or \"FraggedPieces\") as a block, in file order, in ini form,\n"
    "  values equal to their default marked \"// default\". A file without that section, or one that\n"
    "  is not a compiled ini, is an error.\n");
// The faults listed here come from the combo reader's messages, so a new check there belongs in
// this text too.
QVToolCommand sComboCommand(
    "combo", "dump FILE", ComboToolMain,
    "  FILE: a compiled ini (.bni) combo file, as an actor template's \"pActorComboIniFile\" names it; the\n"
    "        sub-lines of its first line are read: \"numCombos\", then one \"SpecialCombo\" block a combo\n"
    "        (\"pStateToEnter\", \"pAnimToTrigger\" of at most 31 characters, \"triggerTime\", and an \"Inputs\"\n"
    "        block of up to four \"input\" lines naming game inputs such as Melee, Jump or WiiMoteSwingLeft).\n"
    "  Prints the combos as the game reads them, in ini form. A file the game would read only in part (a\n"
    "  block before \"numCombos\" or beyond its count, an unknown input name, a fifth input, an animation\n"
    "  name cut to fit) or not at all (no lines, a count that is not 0 or more) is an error, each fault\n"
    "  named on its own line.\n");
// The kinds listed follow the three descriptor families DumpItem accepts, and the limit of 16
// follows kMaxAliasChain; a change to either belongs here as well.
QVToolCommand sItemCommand(
    "item", "dump FILE SECTION", ItemToolMain,
    "  FILE: a compiled ini (.bni) holding entity type sections. SECTION: an item type (an attached item\n"
    "        or one of its kinds, the energy sword CLS_Brandglow among them), a projectile type\n"
    "        (CLS_Grenade, CLS_Rocket, CLS_Lightning ...) or a death body type (CLS_ActorDeath); its\n"
    "        \"alias\" chain is followed to the class, the most basic section read first, as the game\n"
    "        reads it.\n"
    "  Prints the type's template record of its class in ini form: every key with its value (values\n"
    "  equal to their default marked \"// default\"), nested records as blocks. A missing section, an\n"
    "  alias chain that loops or exceeds 16 sections, or a class that is neither an item class, a\n"
    "  projectile class nor the death body is an error.\n");
