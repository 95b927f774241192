// `qvtool item dump` on the special items: each class dumps its own record's
// keys (repeated keys, blocks and flag keys among them) before its base's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActorTool.h"
#include "support/TestIni.h"

namespace {

TEST(SpecialItemDump, EachClassDumpsItsOwnKeys) {
    struct Case {
        const char* text;
        std::vector<const char*> lines;
        const char* ownKey;   // one of the class's keys ...
        const char* baseKey;  // ... which comes before one of the base's
    } const cases[] = {
        {"[Item]\nalias = CLS_BlasterShield\nmaxHealth = 40\npImmunity = DamageType_Blade\n"
         "pImmunity = DamageType_EMP\nbShrinkOnHit = True\n",
         {"// [Item], class CLS_BlasterShield\n", "maxHealth = 40\n", "pImmunity = DamageType_Blade\n",
          "pImmunity = DamageType_EMP\n", "bShrinkOnHit = True\n", "reflectedShots = 2"},
         "regenerationTime", "attachedType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestIni ini(c.text);
        std::string out, error;
        ASSERT_TRUE(ActorTool_DumpItem(&ini.ini, "Item", &out, &error)) << error;
        for (const char* line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        ASSERT_NE(out.find(c.ownKey), std::string::npos) << out;
        EXPECT_LT(out.find(c.ownKey), out.find(c.baseKey)) << out;
    }
}

}  // namespace
