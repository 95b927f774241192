/*
 * Works out the property block of an entity type, with or without a placed instance, and prints it
 * as text. PropsToolMain parses the arguments, opens the level when one is named, and runs
 * PropsTool_DumpBlock as the callback of the shared ini dump. That function follows the alias
 * chain, loads the type's and the instance's records, merges their flags, puts the components in
 * block order and only then prints. The two reflect objects hold the records that the entry lists
 * point to, so they are released last.
 */
#include "PropsTool.h"

#include <cstdio>
#include <vector>

#include "ActorTool.h"
#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/Entities/Core/GameEntity.h"
#include "game/Entities/Core/GameEntityDescriptor.h"
#include "game/Entities/PropertyKinds/PropertySystem.h"
#include "game/Properties/PropertyReflect_AnimPlayer.h"
#include "game/Properties/PropertyReflect_ConsoleHack.h"
#include "qv/ini/QVIni.h"

namespace {

// One record that makes a component. Both pointers are borrowed: the record comes from the type's
// or the instance's reflect object, the creator from the PropertySystem, so an entry must not
// outlive either.
struct Entry {
    PropertyReflect* record;
    const PropertyCreator* creator;
    bool instance;
};

// Joins the words of the set bits in table order, so PRF_Draw with PRF_Update reads "update|draw".
// Zero, or bits the table lacks, gives "none".
std::string FlagWords(int flags) {
    std::string s;
    const struct {
        int bit;
        const char* word;
    } words[] = {{PRF_NoUpdate, "no-update"}, {PRF_Update, "update"},  {PRF_Draw, "draw"},
                 {PRF_Messages, "messages"},  {PRF_Shared, "shared"}};
    for (const auto& w : words)
        if (flags & w.bit) {
            if (!s.empty()) s += '|';
            s += w.word;
        }
    return s.empty() ? "none" : s;
}

// The level's section whose "pName" starts with the id.
QVIniLine* SectionOfId(QVIni* level, int uid) {
    // The line walk passes fields as well as section headers, hence the skip. A section's fields
    // end at the next line that has a section name, and the first section that matches wins.
    for (QVIniLine* s = level->GetFirstLine(); s; s = level->GetNextLine(s)) {
        if (!s->GetSectionName()) continue;
        for (QVIniLine* l = level->GetSubLine(s); l && !l->GetSectionName(); l = level->GetNextLine(l))
            if (l->IsField("pName") && l->GetInt(0) == uid) return s;
    }
    return nullptr;
}

// Serves both a state's own transitions and the player's global ones; a null target name prints as
// an empty string.
void Transitions(const AnimPlayer_Transition* t, int count, const char* indent, std::string* out) {
    char line[256];
    for (int i = 0; i < count; i++) {
        snprintf(line, sizeof line, "%s-> \"%s\" weight %g tween %g\n", indent, t[i].pToState ? t[i].pToState : "",
                 t[i].fWeight, t[i].fTweenTime);
        *out += line;
    }
}

// What the kinds that carry nested records hold: an anim player's states with
// their transitions and weights, a console hack's rings.
void Details(const PropertyReflect* r, std::string* out) {
    char line[256];
    // The type tag decides the cast, so it must be tested first. Records of other kinds add no
    // detail lines.
    if (r->type == PRT_PropertyReflect_AnimPlayer) {
        const auto* a = static_cast<const PropertyReflect_AnimPlayer*>(r);
        for (int i = 0; i < a->iStateCount; i++) {
            const AnimPlayer_State& s = a->pStates[i];
            snprintf(line, sizeof line, "   state \"%s\" anim \"%s\" plays %d delay %g+%g speed %g%s\n",
                     s.Name() ? s.Name() : "", s.pAnimName ? s.pAnimName : "", s.iPlayCount, s.fDelayTime,
                     s.fDelayRandomTime, s.fSpeedMultiplier, s.bStopAtEnd ? " stops at end" : "");
            *out += line;
            Transitions(s.pTransitions, s.iTransitionCount, "      ", out);
        }
        if (a->iTransitionCount > 0) *out += "   global transitions\n";
        Transitions(a->pTransitions, a->iTransitionCount, "      ", out);
    } else if (r->type == PRT_PropertyReflect_ConsoleHack) {
        const auto* h = static_cast<const PropertyReflect_ConsoleHack*>(r);
        for (int i = 0; i < h->iRingCount; i++) {
            const Ring& ring = h->pRings[i];
            snprintf(line, sizeof line, "   ring %d (iRingNum %d):", i, ring.iRingNum);
            *out += line;
            for (int k = 0; k < ring.iSegmentCount; k++) {
                *out += ' ';
                *out += Reflect_DumpEnumText(ring.pSegment[k].colour, SegmentColourTable, 0);
            }
            *out += "\n";
        }
        snprintf(line, sizeof line, "   repeats %d in %g s, reward %d%s\n", h->iNumRepeatsWii, h->fTimeLimitWii,
                 h->iForceReward, h->IsPlayable() ? "" : "; not playable: the first ring needs four segments");
        *out += line;
    }
}

}  // namespace

// Every failure returns before the first append, so `out` is untouched when the result is false.
bool PropsTool_DumpBlock(QVIni* model, const char* section, QVIni* level, int uid, std::string* out,
                         std::string* error) {
    std::vector<QVIniLine*> chain;
    if (!model || !section || !ActorTool_AliasChain(model, section, &chain, error)) return false;
    QVIniLine* placed = nullptr;
    if (level && !(placed = SectionOfId(level, uid))) {
        *error = "no section of the level has the unique id " + std::to_string(uid);
        return false;
    }
    GameEntityTemplateReflect t;
    t.Init();
    // The chain starts with the asked section and ends with the most basic one, so it is walked
    // backwards: for three sections i takes 2, 1, 0. Testing before decrementing keeps the
    // unsigned index from wrapping. The "alias" lines are left out because the chain has already
    // followed them.
    for (size_t i = chain.size(); i-- > 0;)
        for (QVIniLine* l = model->GetSubLine(chain[i]); l && !l->GetSectionName(); l = model->GetNextLine(l))
            if (l->GetFieldName() && !l->IsField("alias")) t.LoadLine(l);
    t.LoadDone();
    // Goes through Init, LoadDone and Deinit even when nothing is placed, so the steps below need
    // no separate case for a missing instance.
    GameEntityReflect inst;
    inst.Init();
    if (placed)
        for (QVIniLine* l = level->GetSubLine(placed); l && !l->GetSectionName(); l = level->GetNextLine(l))
            inst.LoadLine(l);
    inst.LoadDone();

    PropertySystem system;
    std::vector<Entry> entries;
    int blockFlags = 0;
    // Collects the records that have a creator and skips null ones. The flags must be merged
    // before they are read for the block. PRF_NoUpdate concerns a single record and is kept out of
    // the union: records with "draw" and "no-update|update" give the block "update|draw".
    auto take = [&](PropertyReflect** records, int count, bool instance) {
        for (int i = 0; i < count; i++) {
            const PropertyCreator* c = records[i] ? system.FindCreator(records[i]->type) : nullptr;
            if (!c) continue;
            PropertySystem_MergeFlags(records[i], c, instance);
            blockFlags |= records[i]->flags & ~PRF_NoUpdate;
            entries.push_back({records[i], c, instance});
        }
    };
    take(t.ppProperty, t.iPropertyCount, false);
    take(inst.ppProperty, inst.iPropertyCount, true);
    // The type's shared components lead the block.
    std::vector<Entry> ordered;
    // Two passes keep the loaded order within each group: type record A, shared record B and
    // instance record C come out as B, A, C.
    for (const Entry& e : entries)
        if (e.record->flags & PRF_Shared) ordered.push_back(e);
    for (const Entry& e : entries)
        if (!(e.record->flags & PRF_Shared)) ordered.push_back(e);
    // Stays -1 when no record updates, which prints as "nothing updates". The call gets the
    // mutable array, so the listing has to come after it for the printed positions to agree with
    // this index.
    int first = -1;
    if (blockFlags & PRF_Update)
        first = PropertySystem_UpdatingLast(ordered.data(), (int)ordered.size(),
                                            [](const Entry& e) { return e.record->flags; });

    *out += "// [" + std::string(section) + "]";
    // Starts at 1 because entry 0 is the asked section, already printed in front.
    for (size_t i = 1; i < chain.size(); i++) *out += std::string(" <- [") + chain[i]->GetSectionName() + "]";
    if (placed) *out += ", instance " + std::to_string(uid) + " [" + placed->GetSectionName() + "]";
    *out += "\n";
    if (ordered.empty()) {
        *out += "no block: no property record makes a component\n";
    } else {
        char line[256];
        for (size_t i = 0; i < ordered.size(); i++) {
            const Entry& e = ordered[i];
            snprintf(line, sizeof line, "%zu: %s \"%s\" (%s) flags %s\n", i, e.creator->pName,
                     e.record->pName ? e.record->pName : "", e.instance ? "instance" : "type",
                     FlagWords(e.record->flags).c_str());
            *out += line;
            Details(e.record, out);
        }
        *out += "block flags " + FlagWords(blockFlags) + "\n";
        if (first >= 0) {
            *out += "updating from ";
            *out += std::to_string(first);
            *out += "\n";
        } else {
            *out += "nothing updates\n";
        }
    }
    // Only now may the records go, since the entries printed above point into them.
    inst.Deinit();
    t.Deinit();
    return true;
}

namespace {

// Returns 2 for a malformed call and 1 when the level can't be opened; otherwise the code of the
// ini dump is passed on.
int PropsToolMain(int argc, char** argv) {
    const char* usage = "props dump MODELFILE SECTION [LEVELFILE UID]";
    if (argc == 5) {
        int uid = 0;
        // The level file and the id are taken off the count, so that the shared check sees the
        // short form: 5 arguments become 3, "dump" and its two operands.
        if (!Tool_IsDumpCall(argc - 2, argv, 2, usage)) return 2;
        if (!Tool_ParseInt(argv[4], 1, 0x7FFFFFFF, &uid)) {
            fprintf(stderr, "qvtool props: UID \"%s\" is not a unique id (1 or more)\n", argv[4]);
            return 2;
        }
        // The level must stay open for the whole dump, because the callback reads it by reference.
        // The exit code is therefore kept in a variable until the level has been closed.
        QVIni level;
        std::string error;
        if (!Tool_OpenCompiledIni(argv[3], "level", &level, &error)) {
            fprintf(stderr, "qvtool props: %s\n", error.c_str());
            return 1;
        }
        const int code = Tool_RunIniDump(argv[1], "dump", false, [&](QVIni* ini, std::string* out, std::string* err) {
            return PropsTool_DumpBlock(ini, argv[2], &level, uid, out, err);
        });
        level.Deinit();
        return code;
    }
    if (!Tool_IsDumpCall(argc, argv, 2, usage)) return 2;
    // With a null level the id is not looked at, so 0 is just a filler.
    return Tool_RunIniDump(argv[1], "dump", false, [&](QVIni* ini, std::string* out, std::string* error) {
        return PropsTool_DumpBlock(ini, argv[2], nullptr, 0, out, error);
    });
}

}  // namespace

QVToolCommand sPropsCommand(
    "props", "dump MODELFILE SECTION [LEVELFILE UID]", PropsToolMain,
    "  MODELFILE: a compiled ini (.bni) of entity types (a model ini). SECTION: the type; its \"alias\"\n"
    "        chain is followed, the most basic section read first. LEVELFILE, UID: a compiled level\n"
    "        (.lv3 compiled as ini) and the unique id (the first value of \"pName\") of the placed entity\n"
    "        whose instance records join the type's.\n"
    "  Prints the property block the entity would get: each component in block order (\"N: class \"name\"\n"
    "  (type|instance) flags ...\"), the block's flags and the index the updating walk starts at. Records\n"
    "  of a class that makes no component are left out. A missing section, an alias chain that loops or\n"
    "  exceeds 16 sections, or an id no section of the level has is an error.\n");
