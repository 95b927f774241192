#pragma once
// The catalogues of the pause menu's shop: "Costumes.ini", "Combat_Shop.ini",
// "Mekkans_Shop.ini" and "Dance_Shop.ini" hold a "ShopItemsReflect" section
// each, one "ShopItemReflect" line per item; "Cheats.ini" a
// "CheatItemsReflect" section of "CheatItemReflect" lines. Item i of a
// catalogue is bit i of its bought-items word in the save data.
#include "game/Reflection/ReflectRecord.h"

// One item: its text key (also its picture's name), the model worn and the
// node it hangs from (costumes), whether it can be bought and its price.
#define SHOPITEMREFLECT_FIELDS(X)     \
    X(NAME, pName, _, _, _)       \
    X(STR, pGroup, _, _, _)      \
    X(STR, pModelName, _, _, _)  \
    X(STR, pAttachNode, _, _, _) \
    X(STR, pCheatCode, _, _, _)  \
    X(BOOLTYPE, bAvailable, 1, _, _, 1) \
    X(BOOLTYPE, bReplaceHead, 0, _, _)  \
    X(INT, iCost, 0, _, _)
REFLECT_RECORD_CLASS(ShopItemReflect, SHOPITEMREFLECT_FIELDS)

// One "ShopItemReflect" (or "pItems") line per item.
#define SHOPITEMSREFLECT_FIELDS(X) X(RECORDS, pItems, _, ShopItemReflect, iItemsCount)
REFLECT_RECORD_CLASS(ShopItemsReflect, SHOPITEMSREFLECT_FIELDS)

// One cheat: its text key, its bit in the active-cheats mask, whether it can
// be bought and its price.
#define CHEATITEMREFLECT_FIELDS(X)    \
    X(NAME, pName, _, _, _)       \
    X(INT, iCheatIndex, 0, _, _)       \
    X(BOOLTYPE, bAvailable, 1, _, _, 1) \
    X(INT, iCheatCost, 0, _, _)        \
    X(STR, pCheatCode, _, _, _)
REFLECT_RECORD_CLASS(CheatItemReflect, CHEATITEMREFLECT_FIELDS)

#define CHEATITEMSREFLECT_FIELDS(X) X(RECORDS, pItems, _, CheatItemReflect, iItemsCount)
REFLECT_RECORD_CLASS(CheatItemsReflect, CHEATITEMSREFLECT_FIELDS)
