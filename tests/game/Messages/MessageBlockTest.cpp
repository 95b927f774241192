/*
 * Checks that message blocks deliver their messages to props found by unique id, first with trees
 * built by hand and then with blocks parsed from ini text. The fixture registers two recording
 * props with the resolver and lends the blocks a memory pool, so the effect of a Send can be read
 * as pairs of message id and sender in a target's list. Resolver and pool are ready before a test
 * body runs and are taken down in the reverse order.
 */
#include "game/Messages/MessageBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/Tools/MemPool.h"
#include "game/Messages/GameMessages.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/QVProp.h"
#include "qv/scene/QVSceneManager.h"
#include "support/TestIni.h"

namespace {

struct Target : public QVProp {
    std::vector<std::pair<int, QVProp*>> got;
    // Copies the two values instead of keeping the message pointer, so the checks can run after
    // Send has returned.
    void Message(QVMessage* m) override { got.push_back({m->eType, m->pSender}); }
};

class MessageBlockTest : public ::testing::Test {
protected:
    GameMessageStrings strings;
    Target targets[2];  // unique ids 101 and 102
    QVProp sender;
    MemPool pool;

    void SetUp() override {
        QVSceneManager::PropResolver_Init();
        for (int i = 0; i < 2; i++) {
            targets[i].uniqueID = 101 + i;
            QVSceneManager::PropResolver_Add(&targets[i], "t");
        }
        pool.Init();
        pool.ReserveSpace(256);
        MessageBlock::pMessagePool = &pool;
    }
    void TearDown() override {
        // The static pointer is cleared before the pool is torn down, so it does not outlive the
        // memory it names.
        MessageBlock::pMessagePool = nullptr;
        pool.Deinit();
        QVSceneManager::PropResolver_Deinit();
    }
    using Got = std::vector<std::pair<int, QVProp*>>;
};

TEST_F(MessageBlockTest, InnerNodesSendEachChildAndSkipEmptyOnes) {
    MessageBlock children[3] = {};
    children[0].messageId = MSG_Enable;
    children[0].targetId = 101;
    children[2].messageId = MSG_Disable;
    children[2].targetId = 102;
    MessageBlock block;
    // The top bit marks an inner node and the low bits hold the child count, here 3, which must
    // match the array behind pData. The middle child stays zeroed and is the one to be skipped.
    block.messageId = (int)0x80000003u;
    block.pData = children;
    block.Send(&sender);
    EXPECT_EQ(targets[0].got, (Got{{MSG_Enable, &sender}}));
    EXPECT_EQ(targets[1].got, (Got{{MSG_Disable, &sender}}));

    EventMessage empty;
    empty.Init();
    empty.Send(&sender);
    MessageBlock missing = {};
    missing.messageId = MSG_Open;
    missing.targetId = 999;  // no prop carries it
    missing.Send(&sender);
    EXPECT_EQ(targets[0].got.size(), 1u);
}

TEST_F(MessageBlockTest, LinesLoadLeavesAndTrees) {
    TestIni ini(R"([Inst]
One = Open 101
Single
{
    Script = 2 102
}
Three
{
    Note = Enable 101
    Script = Enable 101
    Other = 1 102
}
Nested
{
    Script
    {
        Script = Open 101
        Script = Close 102
    }
    Script = Disable 101
}
Bad = NoSuchMessage 101
NoTarget = Open
)");
    std::vector<QVIniLine*> lines = ini.Lines("Inst");
    ASSERT_EQ(lines.size(), 6u);
    EventMessage b;

    b.Init();
    EXPECT_FALSE(b.LoadLine(lines[0], "Two"));
    ASSERT_TRUE(b.LoadLine(lines[0], "one")) << "the field is matched without case";
    EXPECT_EQ(b.messageId, MSG_Open);
    EXPECT_EQ(b.targetId, 101);

    // A message may also be written as a number: "2 102" loads as MSG_Disable for prop 102.
    ASSERT_TRUE(b.LoadLine(lines[1], "Single"));
    EXPECT_EQ(b.messageId, MSG_Disable) << "one nested line fills the block itself";
    EXPECT_EQ(b.targetId, 102);

    ASSERT_TRUE(b.LoadLine(lines[2], "Three"));
    // All three nested lines count towards the children, although one alone is a Script line; the
    // others keep their place with id 0.
    ASSERT_EQ(b.messageId, (int)0x80000003u);
    EXPECT_EQ(b.pData[0].messageId, 0);
    EXPECT_EQ(b.pData[1].messageId, MSG_Enable);
    EXPECT_EQ(b.pData[2].messageId, 0) << "only Script lines fill their child";
    b.Send(&sender);
    EXPECT_EQ(targets[0].got, (Got{{MSG_Enable, &sender}}));
    EXPECT_TRUE(targets[1].got.empty());

    targets[0].got.clear();
    ASSERT_TRUE(b.LoadLine(lines[3], "Nested"));
    b.Send(&sender);
    // Target 101 is named by the inner block and by the line after it, so the order Open, Disable
    // shows that children are sent in line order.
    EXPECT_EQ(targets[0].got, (Got{{MSG_Open, &sender}, {MSG_Disable, &sender}}));
    EXPECT_EQ(targets[1].got, (Got{{MSG_Close, &sender}}));

    for (int i : {4, 5}) {
        testing::internal::CaptureStdout();
        // The result is true because the field name matched. That the value was unusable shows in
        // the zero id and in the printed text naming the field.
        ASSERT_TRUE(b.LoadLine(lines[(size_t)i], lines[(size_t)i]->GetFieldName()));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(b.messageId, 0) << "a bad leaf sends nothing";
        EXPECT_NE(out.find(lines[(size_t)i]->GetFieldName()), std::string::npos) << out;
    }
}

}  // namespace
