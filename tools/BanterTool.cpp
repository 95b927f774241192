/*
 * Loads the portrait actors and a level's banter list from two compiled ini files and prints them
 * as indented text. BanterToolMain opens both files, hands them to BanterTool_Dump and closes them
 * again. The dump checks that both sections exist, fills one record from each, appends all its
 * text to a string and releases the records. The text reaches standard output after the whole dump
 * has succeeded, so a failed run prints just an error.
 */
#include "BanterTool.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/GameUser/PlayerManager.h"
#include "game/UI/Banter/BanterReflect.h"
#include "game/UI/Banter/BanterSystem.h"
#include "qv/ini/QVIni.h"

namespace {

// Treats null and empty alike, so a missing name shows up as a visible placeholder in the listing.
const char* Or(const char* s, const char* none) { return s && *s ? s : none; }

// Walks the reflection table up to its entry with a null name. A value that is not in the table
// prints as "?" instead of stopping the dump.
const char* TypeName(int type) {
    for (const EnumReflect* e = BanterTypeTable; e->pName; e++)
        if ((int)e->value == type) return e->pName;
    return "?";
}

void Add(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends one formatted piece. The buffer holds 511 characters and the terminator, and anything
// longer is cut. The format attribute on the declaration lets the compiler check arguments against
// the format.
void Add(std::string* out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *out += line;
}

}  // namespace

// Appends to *out without clearing it. Both sections are looked up before either record is loaded,
// so the error returns have nothing to release.
bool BanterTool_Dump(QVIni* actorsIni, QVIni* listIni, const char* lang, std::string* out, std::string* error) {
    if (!actorsIni->GotoLine("BanterActors", nullptr)) {
        *error = "no section \"BanterActors\"";
        return false;
    }
    if (!listIni->GotoLine("BanterList", nullptr)) {
        *error = "no section \"BanterList\"";
        return false;
    }
    // From the load calls on, these records hold data that the two Deinit calls at the end
    // release. A new early return in between has to call them too.
    BanterActors actors;
    BanterList list;
    PlayerManager_LoadRecordFrom(&actors, actorsIni, "Banter_Actors", "BanterActors");
    PlayerManager_LoadRecordFrom(&list, listIni, "BanterList", "BanterList");
    Add(out, "actors = %d\n", actors.iActorCount);
    for (int i = 0; i < actors.iActorCount; i++) {
        const BanterActorReflect& a = actors.pActor[i];
        Add(out, "actor %s\n    model = %s\n    anim = %s\n", Or(a.pActorName, "(none)"), Or(a.pModelName, "(none)"),
            Or(a.pAnimName, "(none)"));
    }
    *out += "speakers =";
    // The entries follow "speakers =" on one line, and an empty list ends it with " none".
    for (int i = 0; i < list.iActorCount; i++) Add(out, " %s", Or(list.ppActors[i], "(none)"));
    *out += list.iActorCount ? "\n" : " none\n";
    Add(out, "banters = %d\n", list.iBanterCount);
    for (int b = 0; b < list.iBanterCount; b++) {
        const BanterReflect& banter = list.pBanter[b];
        Add(out, "banter %s = %s\n", Or(banter.pName, "(none)"), TypeName(banter.type));
        for (int p = 0; p < banter.iPhraseCount; p++) {
            const BanterPhraseReflect& ph = banter.pPhrase[p];
            const char* name = Or(ph.pPhraseName, "");
            const char* code = BanterSystem::GetActorCodeFromPhraseName(ph.pPhraseName);
            // The phrase player's request holds 31 characters: a longer sound name is refused.
            char sound[64];
            snprintf(sound, sizeof sound, "%s%s", name, lang);
            // Tested on the two lengths, not on the buffer, which could hold more: a 29-character
            // name with "EN" makes 31 and fits, while 30 makes 32 and is refused.
            const bool fits = strlen(name) + strlen(lang) <= 31;
            Add(out, "    phrase %s\n        actor = %s\n        text = %s\n", Or(ph.pPhraseName, "(none)"),
                Or(code, "(none)"), name);
            if (fits)
                Add(out, "        bank = %s.wsb\n        sound = %s\n", sound, sound);
            else
                Add(out, "        bank = (refused: \"%s\" is longer than 31 characters)\n", sound);
            // A zero delay is left out of the listing. Nine significant digits are enough to tell
            // any two float values apart.
            if (ph.fDelay != 0.0f) Add(out, "        delay = %.9g\n", (double)ph.fDelay);
            // The three image slots are independent: a null one is skipped and the others still
            // print.
            for (const char* image : {ph.pTutorialImage1, ph.pTutorialImage2, ph.pTutorialImage3})
                if (image) Add(out, "        tutorialImage = %s\n", image);
            if (ph.pScript) Add(out, "        script = %s\n", ph.pScript);
        }
    }
    list.Deinit();
    actors.Deinit();
    return true;
}

namespace {

int BanterToolMain(int argc, char** argv) {
    // Here argv[0] is the subcommand, not the program name, so "dump" and two paths make three
    // arguments. Wrong usage returns 2, a failed run 1.
    if (argc != 3 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool banter dump ACTORS LIST\n");
        return 2;
    }
    QVIni actors, list;
    std::string error;
    if (!Tool_OpenCompiledIni(argv[1], "banter", &actors, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!Tool_OpenCompiledIni(argv[2], "banter", &list, &error)) {
        // The first file is already open at this point and must be closed before leaving.
        actors.Deinit();
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::string out;
    // The language is fixed to "EN" for this command. The inis stay open until the dump has
    // finished with its records, and are closed before the result is checked so that both outcomes
    // release them.
    const bool ok = BanterTool_Dump(&actors, &list, "EN", &out, &error);
    list.Deinit();
    actors.Deinit();
    if (!ok) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    fputs(out.c_str(), stdout);
    return 0;
}

}  // namespace

// Ties the command name to its handler, along with the argument summary and the help text. As a
// namespace-scope object it needs no call from the code here.
QVToolCommand sBanterCommand(
    "banter", "dump ACTORS LIST", BanterToolMain,
    "  ACTORS: a compiled \"Banter_Actors.ini\" (section \"BanterActors\"); LIST: a level's compiled banter\n"
    "  list \"Banter_<level>.ini\" (section \"BanterList\"). Prints the portrait actors (code, model, talk\n"
    "  animation), the list's speakers and each banter with its type and phrases: the speaker's code (the\n"
    "  phrase name's last two characters), the subtitle key of the level's string table (the phrase name)\n"
    "  and the English phrase bank and sound (the phrase name and \"EN\"); a name over 31 characters is\n"
    "  refused as the phrase player refuses it. A missing section is an error.\n");
