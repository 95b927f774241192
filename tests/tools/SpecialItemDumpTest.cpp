// `qvtool item dump` on the special items and the projectiles: each class
// dumps its own record's keys (repeated keys, blocks and flag keys among
// them) before its base's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActorTool.h"
#include "support/TestIni.h"

namespace {

// Each case is a one-section file whose alias picks the class. The text sets just a few keys, and
// the dump must show those together with keys the text leaves out, such as reflectedShots = 2 for
// CLS_BlasterShield.
TEST(SpecialItemDump, EachClassDumpsItsOwnKeys) {
    struct Case {
        const char* text;
        // Pieces the dump must contain, in any order. Those that end in a newline also pin the end
        // of the value, so "maxHealth = 40\n" does not match 400. Names come back in quotes
        // although the text has none (pIdle = Rest gives "Rest"), while flag and enum values stay
        // bare. Booleans keep the form they were written in: True stays True and 1 stays 1. A
        // repeated key, such as pImmunity or pRefName, must appear once for each value given.
        std::vector<const char*> lines;
        // Need not be set in the text: regenerationTime is absent from the CLS_BlasterShield
        // section, yet the dump has to list it.
        const char* ownKey;   // one of the class's keys ...
        const char* baseKey;  // ... which comes before one of the base's
    } const cases[] = {
        {"[Item]\nalias = CLS_BlasterShield\nmaxHealth = 40\npImmunity = DamageType_Blade\n"
         "pImmunity = DamageType_EMP\nbShrinkOnHit = True\n",
         {"// [Item], class CLS_BlasterShield\n", "maxHealth = 40\n", "pImmunity = DamageType_Blade\n",
          "pImmunity = DamageType_EMP\n", "bShrinkOnHit = True\n", "reflectedShots = 2"},
         "regenerationTime", "attachedType"},
        {"[Item]\nalias = CLS_ProximityMine\nproximityRadius = 3\npAnimNames\n{\n    pIdle = Rest\n}\n",
         {"// [Item], class CLS_ProximityMine\n", "proximityRadius = 3\n", "    pIdle = \"Rest\"\n",
          "explosionRadius = 300"},
         "flashSpeed", "explosionRadius"},
        {"[Item]\nalias = CLS_TimedMine\nmaxTime = 4\npSpinName = Spin\n",
         {"// [Item], class CLS_TimedMine\n", "maxTime = 4\n", "pSpinName = \"Spin\"\n", "damageForce = 600"},
         "minFlashSpeed", "damageForce"},
        {"[Item]\nalias = CLS_BeamLaser\nsideWidth = 6\nbLeaveMarkOnHit = False\nfChargeTime = 1.5\n",
         {"// [Item], class CLS_BeamLaser\n", "sideWidth = 6\n", "bLeaveMarkOnHit = False\n", "fChargeTime = 1.5\n",
          "moveSpeed = 10"},
         "trailLife", "attachedType"},
        {"[Item]\nalias = CLS_RangedMeleeWeapon\nnumSections = 14\nbStopOnCollision = 1\n",
         {"// [Item], class CLS_RangedMeleeWeapon\n", "numSections = 14\n", "bStopOnCollision = 1\n",
          "attackDistance = 500"},
         "ropeRadius", "attackDistance"},
        {"[Item]\nalias = CLS_PlacementWeapon\nmineData\n{\n    eMineType = MT_Timed\n    fTime = 3\n}\n",
         {"// [Item], class CLS_PlacementWeapon\n", "    eMineType = MT_Timed\n", "    fTime = 3\n", "magazineSize = 20"},
         "mineData", "magazineSize"},
        {"[Item]\nalias = CLS_Grenade\ngravity = 500\nTrailData\n{\n    steps = 8\n    pMaterialName = \"Smoke\"\n}\n"
         "pTrailData\n{\n    scale = 2\n}\n",
         {"// [Item], class CLS_Grenade\n", "gravity = 500\n", "steps = 8\n", "pMaterialName = \"Smoke\"\n",
          "scale = 2\n", "explosionRadius = 300"},
         "numSplineNodes", "projectileFlags"},
        {"[Item]\nalias = CLS_Rocket\nturnRate = 3\nlockOnTime = 1.5\n",
         {"// [Item], class CLS_Rocket\n", "turnRate = 3\n", "lockOnTime = 1.5\n", "noLockOffset = 500"},
         "pathOffset", "gravity"},
        {"[Item]\nalias = CLS_Projectile\nshockWaveDamage = 30\npAnimations\n{\n    pStart = Launch\n}\n",
         {"// [Item], class CLS_Projectile\n", "shockWaveDamage = 30\n", "    pStart = \"Launch\"\n",
          "projectileFlags = PF_DirectFire|PF_StoppedByCollision"},
         "shockWaveRadius", "targetingFOV"},
        {"[Item]\nalias = CLS_ProjectileWeapon\nvolleySize = 5\nbHeavyAttack = True\n",
         {"// [Item], class CLS_ProjectileWeapon\n", "volleySize = 5\n", "bHeavyAttack = True\n", "range = 5000"},
         "rateofFire", "attachedType"},
        {"[Item]\nalias = CLS_Laser\nnumOfBulletsActiveAtOnetime = 4\niAttackFlags = AttackActionFlags_HeavyAttack\n",
         {"// [Item], class CLS_Laser\n", "numOfBulletsActiveAtOnetime = 4\n", "AttackActionFlags_HeavyAttack",
          "bulletRadius = 12.5"},
         "lengthMultiplier", "projectileFlags"},
        {"[Item]\nalias = CLS_MiniGun\nbulletsPerShot = 5\npBarrelName = Barrel\n",
         {"// [Item], class CLS_MiniGun\n", "bulletsPerShot = 5\n", "pBarrelName = \"Barrel\"\n", "maxRotRate = 6.28"},
         "maxRotRate", "rateofFire"},
        {"[Item]\nalias = CLS_RocketLauncher\npRefName = fp1\npRefName = fp2\nbHeatSeeking = 1\n",
         {"// [Item], class CLS_RocketLauncher\n", "pRefName = \"fp1\"\n", "pRefName = \"fp2\"\n", "bHeatSeeking = 1\n"},
         "missileSpread", "rateofFire"},
        {"[Item]\nalias = CLS_PlasmaBlast\nbulletRadius = 20\nlightColour = 1 0 1 1\n",
         {"// [Item], class CLS_PlasmaBlast\n", "bulletRadius = 20\n", "iAttackFlags = AttackActionFlags_AnimatedDeath"},
         "lengthMultiplier", "projectileFlags"},
        {"[Item]\nalias = CLS_Lightning\nmaxTime = 2\ncolour = 1 0 0 1\n",
         {"// [Item], class CLS_Lightning\n", "maxTime = 2\n", "widthScale = 1"}, "widthScale", "lockOnTime"},
    };
    for (const Case& c : cases) {
        // The failure messages below show a line and the dump but not which case was running, so
        // the section's text is added to them.
        SCOPED_TRACE(c.text);
        // The cases all call their section [Item], so each one gets an ini of its own.
        TestIni ini(c.text);
        std::string out, error;
        // "Item" is the name of the section; the class comes from its alias. A failed dump ends
        // the whole test here, while a missing line below is reported and the loop goes on.
        ASSERT_TRUE(ActorTool_DumpItem(&ini.ini, "Item", &out, &error)) << error;
        for (const char* line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        // Checked before the order is compared, so that a key that is not there at all is reported
        // with the dump instead of as a wrong order.
        ASSERT_NE(out.find(c.ownKey), std::string::npos) << out;
        // Compares the first place where each key occurs. For CLS_Rocket, pathOffset has to come
        // before gravity, which the dump lists with the base's keys. A new case needs an ownKey
        // whose text does not turn up earlier in the dump, for example in the class line at the
        // top.
        EXPECT_LT(out.find(c.ownKey), out.find(c.baseKey)) << out;
    }
}

}  // namespace
