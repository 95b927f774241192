// `qvtool destructable dump`: a type's stages as the game gathers them, and
// the types it refuses.
#include <gtest/gtest.h>

#include <string>

#include "DestructableTool.h"
#include "support/TestIni.h"

namespace {

// Compares the whole dump, so a change in wording or in a default value shows up here. Stage 1
// sets only its health and event; the type, regeneration and area damage printed for it are
// defaults. Repeated FragName lines gather into one list.
TEST(DestructableTool, DumpsTheStagesWithTheirRecordsAndRefusesATypeWithoutStages) {
    TestIni ini(
        "[Barrel]\n"
        "DestructableStages\n{\n    fHealth = 100\n    pDamageItem\n    {\n"
        "        eDamageItemType = DamageItemType_DamageOnlyFrom\n        eDamageType = DamageType_Explosion\n    }\n"
        "    Frag\n    {\n        FragName = Lid\n        FragName = Hoop\n        fLifeTime = 4\n    }\n"
        "    Properties\n    {\n        PropertyName = Smoke\n        bEnable = False\n    }\n}\n"
        "DestructableStages\n{\n    fHealth = 50\n    EventName = Broken\n}\n"
        "[Crate]\nLit = 1\n");
    std::string out, error;
    ASSERT_TRUE(DestructableTool_Dump(&ini.ini, "Barrel", &out, &error)) << error;
    EXPECT_EQ(out,
              "[Barrel] 2 stages\n"
              "stage 0: fHealth 100 DestructableType_Shatter regeneration -1 every 0 s, area damage 0 within -1, event none\n"
              "  item DamageItemType_DamageOnlyFrom DamageType_Explosion x-1\n"
              "  frags \"Lid\" \"Hoop\" on Exit life 4\n"
              "  properties off \"Smoke\" on Exit\n"
              "stage 1: fHealth 50 DestructableType_Shatter regeneration -1 every 0 s, area damage 0 within -1, event "
              "\"Broken\"\n");
    // Two ways to have no stages: Crate is there without any, Missing is not there at all. Both
    // must fail and name the section.
    for (const char* section : {"Crate", "Missing"}) {
        out.clear();
        // Cleared so that a message left from the first section cannot pass for the second one's.
        error.clear();
        EXPECT_FALSE(DestructableTool_Dump(&ini.ini, section, &out, &error)) << section;
        EXPECT_NE(error.find(section), std::string::npos) << error;
    }
}

}  // namespace
