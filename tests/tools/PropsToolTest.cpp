// `qvtool props dump`: the property block an entity of a type would get, on
// the sample disc's turntable (its type in "global.model", its instance in
// "t2_a.lv3") and on small types of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "PropsTool.h"
#include "support/TestIni.h"

namespace propstool {
namespace {

// Reads a sample file whole. A file that can't be opened gives an empty string here, so the
// failure shows up in the caller's checks.
std::string SampleText(const char* name) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PropsTool, TheTurntablesBlockInOrderWithItsUpdatingTail) {
    TestIni model(SampleText("global.model")), level(SampleText("t2_a.lv3"));
    std::string out, error;
    ASSERT_TRUE(PropsTool_DumpBlock(&model.ini, "TestTurntable", &level.ini, 5, &out, &error)) << error;
    // The whole text is compared, so order matters. Block flags are the union of the records'
    // flags, and since record 0 already updates, the updating tail starts at 0.
    EXPECT_EQ(out,
              "// [TestTurntable] <- [CLS_LitGameProp], instance 5 [TestTurntable]\n"
              "0: Property_Rotate \"Rotate\" (type) flags update\n"
              "1: Property_Timer \"TurntableTimer\" (type) flags update\n"
              "2: Property_VectorSequencer \"TurntableColour\" (type) flags update|messages\n"
              "3: Property_Sound \"TurntableHum\" (type) flags update|messages\n"
              "block flags update|messages\n"
              "updating from 0\n");
    EXPECT_FALSE(PropsTool_DumpBlock(&model.ini, "TestTurntable", &level.ini, 77, &out, &error));
    EXPECT_EQ(error, "no section of the level has the unique id 77");
}

TEST(PropsTool, InstanceRecordsJoinAfterTheTypesAndTheNonUpdatingLead) {
    // Box gets its timer through the alias to Base, while its Shadow record adds no line to the
    // dump. Still has a timer whose flags = 1 shows up as no-update.
    TestIni model(R"([Base]
*PropertyReflect_Timer = ppProperty
{
    pName = Tick
}
[Box]
alias = Base
*PropertyReflect_Shadow = ppProperty
{
    pName = Nothing
}
[Still]
*PropertyReflect_Timer = ppProperty
{
    flags = 1
}
)");
    // The number that leads pName is the unique id, the 9 passed to the dump below.
    TestIni level("[Box]\npName = 9 Placed\n*PropertyReflect_Event = ppProperty\n{\npName = Opened\n}\n");
    std::string out, error;
    ASSERT_TRUE(PropsTool_DumpBlock(&model.ini, "Box", &level.ini, 9, &out, &error)) << error;
    // The event comes from the instance, yet it is listed first: it takes messages but doesn't
    // update, and records that don't update go before those that do. The updating tail therefore
    // starts at 1.
    EXPECT_EQ(out,
              "// [Box] <- [Base], instance 9 [Box]\n"
              "0: Property_Event \"Opened\" (instance) flags messages\n"
              "1: Property_Timer \"Tick\" (type) flags update\n"
              "block flags update|messages\n"
              "updating from 1\n");
    out.clear();
    // With no level the block is built from the type alone, and the heading names no instance. Its
    // one record doesn't update, so there is no tail.
    ASSERT_TRUE(PropsTool_DumpBlock(&model.ini, "Still", nullptr, 0, &out, &error)) << error;
    EXPECT_EQ(out, "// [Still]\n0: Property_Timer \"\" (type) flags no-update\nblock flags none\nnothing updates\n");
}

}  // namespace
}  // namespace propstool
