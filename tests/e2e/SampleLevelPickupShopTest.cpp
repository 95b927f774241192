// The pick-up shop, the sample level "t160" (data/input/shop16_ammo.txt): the
// player character, the sample actor with its sword, strikes the chest open
// for 150 force points, spends them in the pause menu's shop on double
// ammunition (the combat catalogue's third item) and walks north over the
// practice pistol's rack: the pistol goes to its right hand holding twice
// its magazine of six. Its rounds are blanks, the plain projectile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/Entities/AttachedItems/Projectile.h"
#include "game/Entities/AttachedItems/ProjectileWeapon.h"
#include "game/GameUser/SaveGameData.h"
#include "support/WatchedLevel.h"

// Its own namespace: the end-to-end tests are compiled together.
namespace pickupshop {
namespace {

// The player's unique id in "t160_a.lv3".
WatchedActor sPlayer(1, "player");
unsigned sCombatBought = 0;
int sRounds = -1;           // the rounds of the pistol in the player's hand, once it holds it
const char* sBlank = "";    // the type of the pistol's projectile

void Watch(int) {
    sPlayer.Record();
    sCombatBought = g_SaveGameData.boughtData.combatBought;
    Actor* player = sPlayer.Get();
    AttachedItem* item = player ? player->GetActiveItem() : nullptr;
    if (!item || std::strcmp(QVProp_TypeName(item), "T160Pistol") != 0) return;
    ProjectileWeapon* pistol = static_cast<ProjectileWeapon*>(item);
    sRounds = pistol->GetNumRounds();
    sBlank = pistol->m_pProjectile ? QVProp_TypeName(pistol->m_pProjectile) : "";
}

int Failed(const char* what) {
    for (const std::string& line : gWatched.out)
        if (line.rfind("Shop: ", 0) == 0 || line.rfind("PauseMenu: ", 0) == 0 || line.rfind("Collectable: ", 0) == 0)
            fprintf(stderr, "  %s\n", line.c_str());
    return sPlayer.Failed("pick-up shop", what);
}

int Check() {
    if (!gWatched.InOrder({"the chest breaks open: 150 force points", "PauseMenu: screen \"ShopScreen\"",
                           "Shop: bought \"COMBAT_DOUBLEAMMO\" for 150 points", "PauseMenu: closed",
                           "Collectable: T160PistolRack 40 collected by TestBiped 1"}))
        return Failed("the lines of the chest, the shop and the pick-up");
    // The catalogue's third item is the purchase of double ammunition, and
    // nothing else was bought.
    if (sCombatBought != 1u << 2) {
        fprintf(stderr, "combat purchases 0x%x\n", sCombatBought);
        return Failed("the save data does not hold double ammunition alone");
    }
    fprintf(stderr, "the pistol holds %d rounds of %s\n", sRounds, sBlank);
    if (sRounds != 12) return Failed("the pistol taken up does not hold twice its magazine");
    if (std::strcmp(sBlank, "T160Blank") != 0) return Failed("the pistol's rounds are not its blanks");
    return 0;
}

TEST(SampleLevelPickupShop, DoubleAmmunitionBoughtDoublesThePistolTakenUp) {
    sPlayer.frames.clear();
    sRounds = -1;
    sBlank = "";
    // Frame 420: the shop's combat catalogue just after the purchase, the
    // double ammunition's text and price over the points left (none).
    ExpectWatchedLevelPasses("pick-up shop", "shop16_ammo.txt", 800, Check, "t160", Watch,
                             {420, "t160_shop_frame420.png"});
}

}  // namespace
}  // namespace pickupshop
