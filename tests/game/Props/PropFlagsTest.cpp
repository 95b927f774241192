/*
 * Checks that ini keys and messages leave a prop's flag word alone, that the load rule can disable
 * a prop, and that a table row sets or clears its mask by the operation given for true or false.
 */
#include "game/Props/PropFlags.h"

#include <gtest/gtest.h>

#include "qv/scene/QVMessage.h"
#include "qv/scene/QVProp.h"
#include "support/TestIni.h"

namespace {

TEST(PropFlagsTest, KeysAndMessagesPassThroughAndTheLoadRuleDisables) {
    TestIni ini("[T]\nbHidden = true\nNoDraw = 1\n");
    unsigned int flags = 0x1234;
    for (QVIniLine* l : ini.Lines("T")) EXPECT_FALSE(PropFlagsLoadLine(flags, l));
    QVMessage msg = {1, nullptr};
    PropFlagsMessage(flags, &msg);
    EXPECT_EQ(flags, 0x1234u);

    struct Case {
        unsigned int flags;
        bool disabled;
    } cases[] = {{0x800000C, true}, {0x8000004, false}, {0xC, false}, {0xFFFFFFFF, true}};
    // Bits 0x8 and 0x8000000 are both needed: 0x8000004 lacks the first and 0xC the second.
    for (const Case& c : cases) {
        QVProp prop;
        unsigned int f = c.flags;
        PropFlagsLoadDone(f, &prop);
        EXPECT_EQ(!prop.IsEnabled(), c.disabled) << std::hex << c.flags;
    }
    unsigned int f = 0x800000C;
    PropFlagsLoadDone(f, nullptr);  // nothing for no prop
}

TEST(PropFlagsTest, RowOperations) {
    PropFlagHandleTypes row = {0x30, "Key", 5, 6, OP_BitwiseOr, OP_BitwiseAndCompliment};
    unsigned int flags = 0x1;
    // 0x1 | 0x30 gives 0x31, and clearing 0x30 gives back 0x1.
    PropFlagsHandleOperation(flags, &row, true);
    EXPECT_EQ(flags, 0x31u);
    PropFlagsHandleOperation(flags, &row, false);
    EXPECT_EQ(flags, 0x1u);
    row.trueOperation = OP_Max;
    PropFlagsHandleOperation(flags, &row, true);
    EXPECT_EQ(flags, 0x1u);
}

}  // namespace
