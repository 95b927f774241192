// `qvtool catalogue dump FILE`: the menus' catalogues as their screens read
// them: "credits.ini" (the credits' pages), "Databank.ini" (the databank's
// entries), "Cheats.ini" and the shop files ("Costumes.ini",
// "Combat_Shop.ini", "Mekkans_Shop.ini", "Dance_Shop.ini").
#include <cstdio>
#include <cstring>
#include <string>

#include "ToolCommands.h"
#include "ToolUtil.h"
#include "game/GameUser/PlayerManager.h"
#include "game/Reflection/MenuDataReflect.h"
#include "game/Reflection/ShopItemsReflect.h"
#include "qv/ini/QVIni.h"

namespace {

// Stands in for a null string, which printf's %s must not be given.
const char* S(const char* s) { return s ? s : "-"; }

// Prints one line per entry under the same key. A count of zero prints nothing and leaves the list
// pointer unread.
void PrintList(const char* key, const char* const* list, int count) {
    for (int i = 0; i < count; i++) printf("        %s = %s\n", key, S(list[i]));
}

// The heading line carries the page count, then each page follows under its index from 0 with its
// image and its three lists. The lists have separate counts, so a page may have names but no
// title.
void PrintPages(const char* title, const UICreditPage* pages, int count) {
    printf("%s = %d\n", title, count);
    for (int i = 0; i < count; i++) {
        const UICreditPage& p = pages[i];
        printf("    %d: image %s %g x %g\n", i, S(p.image), (double)p.fImageWidth, (double)p.fImageHeight);
        PrintList("heading", p.pHeadingTranslationToken, p.iHeadingCount);
        PrintList("title", p.pTitleTranslationToken, p.iTitleCount);
        PrintList("name", p.ppPerson, p.iItemsCount);
    }
}

// The caller owns the returned record. Each branch of CatalogueToolMain gives it back through
// PlayerManager_DestroyRecord, which has to match the type loaded here.
template <class T>
T* Load(QVIni* ini, const char* file, const char* section) {
    T* record = new T;
    PlayerManager_LoadRecordFrom(record, ini, file, section);
    return record;
}

// Returns 2 for a wrong call, 1 when the file can't be opened or holds none of the four sections,
// and 0 after a dump.
int CatalogueToolMain(int argc, char** argv) {
    if (argc != 2 || strcmp(argv[0], "dump") != 0) {
        fprintf(stderr, "usage: qvtool catalogue dump FILE\n");
        return 2;
    }
    QVIni ini;
    std::string error;
    if (!Tool_OpenCompiledIni(argv[1], "catalogue", &ini, &error)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const char* file = argv[1];
    int status = 0;
    // The kind of catalogue is decided by the section found, not by the file name, so a renamed
    // file still works. The tests run in a fixed order and the first match wins: a file with both
    // credits and shop items would print the credits only.
    if (ini.GotoLine("UICreditMetadata", nullptr)) {
        UICreditMetadata* c = Load<UICreditMetadata>(&ini, file, "UICreditMetadata");
        printf("credits\n");
        PrintPages("static pages", c->pStaticPage, c->iStaticPageCount);
        PrintPages("scrolling pages", c->pPage, c->iPageCount);
        // Destroyed only after both page lists are printed, since PrintPages reads its strings
        // straight from the record.
        PlayerManager_DestroyRecord(c);
    } else if (ini.GotoLine("DatabankItemsReflect", nullptr)) {
        DatabankItemsReflect* d = Load<DatabankItemsReflect>(&ini, file, "DatabankItemsReflect");
        printf("databank entries = %d\n", d->iItemsCount);
        for (int i = 0; i < d->iItemsCount; i++) {
            const DatabankItemReflect& e = d->pItems[i];
            printf("    %d = %s desc %s group %s/%s image %s unlock %d\n", i, S(e.pName), S(e.pDesc), S(e.pGroup),
                   S(e.pGroup2), S(e.pImageName), e.iUnlockId);
        }
        PlayerManager_DestroyRecord(d);
    } else if (ini.GotoLine("CheatItemsReflect", nullptr)) {
        CheatItemsReflect* c = Load<CheatItemsReflect>(&ini, file, "CheatItemsReflect");
        printf("cheats = %d\n", c->iItemsCount);
        for (int i = 0; i < c->iItemsCount; i++) {
            const CheatItemReflect& e = c->pItems[i];
            // A cheat's index is its bit in a 32-bit mask, so only 0 to 31 name a bit. An index of
            // 31 prints plainly, while -1 or 32 prints with the note that it has none.
            const bool bit = e.iCheatIndex >= 0 && e.iCheatIndex < 32;
            printf("    %d = %s bit %d%s cost %d available %d code %s\n", i, S(e.pName), e.iCheatIndex,
                   bit ? "" : " (none: never shown in use)", e.iCheatCost, e.bAvailable, S(e.pCheatCode));
        }
        PlayerManager_DestroyRecord(c);
    } else if (ini.GotoLine("ShopItemsReflect", nullptr)) {
        ShopItemsReflect* s = Load<ShopItemsReflect>(&ini, file, "ShopItemsReflect");
        printf("shop items = %d\n", s->iItemsCount);
        for (int i = 0; i < s->iItemsCount; i++) {
            const ShopItemReflect& e = s->pItems[i];
            printf("    %d = %s cost %d available %d model %s node %s replace head %d\n", i, S(e.pName), e.iCost,
                   e.bAvailable, S(e.pModelName), S(e.pAttachNode), e.bReplaceHead);
        }
        PlayerManager_DestroyRecord(s);
    } else {
        fprintf(stderr,
                "%s: no section \"UICreditMetadata\", \"DatabankItemsReflect\", \"CheatItemsReflect\" or "
                "\"ShopItemsReflect\"\n",
                file);
        // Sets the status instead of returning, so that the ini is still released below.
        status = 1;
    }
    // All branches meet here, so an opened ini is released once whichever section matched.
    ini.Deinit();
    return status;
}

}  // namespace

QVToolCommand sCatalogueCommand(
    "catalogue", "dump FILE", CatalogueToolMain,
    "  FILE: a compiled \"credits.ini\" (section \"UICreditMetadata\"), \"Databank.ini\" (\"DatabankItemsReflect\"),\n"
    "  \"Cheats.ini\" (\"CheatItemsReflect\") or shop catalogue (\"ShopItemsReflect\": \"Costumes.ini\",\n"
    "  \"Combat_Shop.ini\", \"Mekkans_Shop.ini\", \"Dance_Shop.ini\"), read as the credits, the databank and the\n"
    "  shop read them. Prints the credits' static and scrolling pages with their headings, titles and names;\n"
    "  the databank's entries with their groups, picture and unlocking artefact; the cheats with their bit in\n"
    "  the active-cheats mask and price; the shop's items with their price.\n");
