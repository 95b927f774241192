/*
 * Checks that the damage and item enums agree with the name tables used to read them from ini
 * text. Find looks names up in the tables directly, while DamageBitsRecord sends whole ini lines
 * through the reflection code, in the order Init, LoadLine, LoadDone, Deinit.
 */
#include "game/Reflection/ReflectTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/TestIni.h"

namespace {

// Reads one DamageTypeBit key the way the flinch and death overrides do.
class DamageBitsRecord : public EntityReflect {
public:
    int bits;
    int ReflectAll(QVIniLine* line, ReflectMethod m) override {
        return ReflectEnum(line, bits, m, DamageTypeBit_None, "iDamageTypes", "DamageTypeBit", DamageTypeBitTable,
                           DamageTypeBitFlags);
    }
};

// Walks the table up to its closing entry, whose pName is null, and returns null for an unknown
// name.
const EnumReflect* Find(const EnumReflect* table, const std::string& name) {
    for (const EnumReflect* r = table; r->pName; r++)
        if (name == r->pName) return r;
    return nullptr;
}

}  // namespace

// Every named damage kind has its bit under the matching name, and the two
// code-only values have no ini name.
TEST(CombatEnumsTest, DamageTypeNamesAndBitsAgree) {
    int named = 0;
    for (const EnumReflect* r = DamageTypeTable; r->pName; r++, named++) {
        ASSERT_EQ(strncmp(r->pName, "DamageType_", 11), 0);
        // Skips the 11 characters of "DamageType_", so "DamageType_Blade" is looked up as
        // "DamageTypeBit_Blade". Blade has value 1 and so must have bit 1 << 1, or 0x2.
        const EnumReflect* bit = Find(DamageTypeBitTable, std::string("DamageTypeBit_") + (r->pName + 11));
        ASSERT_NE(bit, nullptr) << r->pName;
        EXPECT_EQ(bit->value, 1u << r->value) << r->pName;
    }
    EXPECT_EQ(named, (int)DamageType_All) << "None through ForcePushedActor";
    EXPECT_EQ(Find(DamageTypeTable, "DamageType_All"), nullptr);
    EXPECT_EQ(Find(DamageTypeTable, "DamageType_Max"), nullptr);
    EXPECT_EQ(Find(DamageTypeBitTable, "DamageTypeBit_All")->value, 0x8000u);
    EXPECT_EQ((int)DamageType_Max, 16);
}

// Names may be joined by a bar, a space or a plus sign, and a plain number is taken as it stands.
// Blade and VarkosBeam give 0x2 | 0x2000 = 0x2002. None has a bit of its own, 0x1, so adding it to
// All gives 0x8001.
TEST(CombatEnumsTest, DamageTypeBitKeyCombinesNames) {
    struct Case {
        const char* text;
        int bits;
    } cases[] = {
        {"DamageTypeBit_Blade|DamageTypeBit_VarkosBeam", 0x2002},
        {"DamageTypeBit_Blade DamageTypeBit_Explosion DamageTypeBit_ShockWave", 0x842},
        {"DamageTypeBit_All+DamageTypeBit_None", 0x8001},
        {"20", 20},
    };
    for (const Case& c : cases) {
        TestIni ini(std::string("[T]\niDamageTypes = ") + c.text + "\n");
        DamageBitsRecord rec;
        rec.Init();
        for (QVIniLine* l : ini.Lines("T")) rec.LoadLine(l);
        rec.LoadDone();
        EXPECT_EQ(rec.bits, c.bits) << c.text;
        rec.Deinit();
    }
}

// The three masks are exactly their members; the laser beam is in none.
TEST(CombatEnumsTest, ItemTypeMasks) {
    // Comparing with the full OR catches an extra bit as well as a missing one.
    EXPECT_EQ(ItemType_AnyMelee, ItemType_Blade | ItemType_VenaHossBlade | ItemType_UlovBrennBlade | ItemType_Physical);
    EXPECT_EQ(ItemType_AnyProjectile,
              ItemType_Pistol | ItemType_Blaster | ItemType_Rifle | ItemType_BlasterRifle | ItemType_Lightning);
    EXPECT_EQ(ItemType_AnySecondary,
              ItemType_Grenade | ItemType_Rocket | ItemType_MiniGun | ItemType_Mine | ItemType_ChargeLaser);
    for (unsigned int mask : {ItemType_AnyMelee, ItemType_AnyProjectile, ItemType_AnySecondary})
        EXPECT_EQ(ItemType_LaserBeam & mask, 0u) << std::hex << mask;
}
