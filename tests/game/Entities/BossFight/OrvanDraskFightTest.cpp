// The hover boss's fight goals: the hover-node scan, the taunt's choice of
// animation, the attack actions' start and end, and the stage rules that
// choose the next attack when one ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/AI/NodeGraph.h"
#include "game/Entities/AttachedItems/Mine.h"
#include "game/Properties/Property.h"
#include "game/Messages/GameMessages.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "game/Entities/BossFight/OrvanDraskFixture.h"

namespace orvan {
namespace {

// A banter property that writes its letter into the log when played.
struct BanterLog : Property {
    std::string* log = nullptr;
    char letter = '?';
    void Message(QVMessage* m) override {
        if (m->eType == MSG_Play) *log += letter;
    }
};

const char* const kTaunts = R"([Boss]
maxHealth = 100
pTaunt
{
    pAnimName = Taunt0
    pAnimName = Taunt1
    pAnimName = Taunt2
    pAnimName = Taunt3
}
pGattling
pChameleon
{
    maxAttacks = 2
}
pSummon
{
    pAnimName = Attack_MineDrop
}
)";

// A goal of fight F on a hovering boss; `Ended()` ends the running child and
// runs the stage rule once, `Log()` names the children started so far.
template <class F>
struct Fight {
    TestOrvan b{kTaunts};
    F goal{&b.ai, b.move};
    std::string banter;
    BanterLog s, l, w;
    std::vector<std::string> started;
    explicit Fight(int stage) {
        s.log = l.log = w.log = &banter;
        s.letter = 'S';
        l.letter = 'L';
        w.letter = 'W';
        goal.pTaunt[0] = &s;
        goal.pTaunt[1] = &l;
        goal.pTaunt[2] = &w;
        b.Put(OrvanDrask::STATE_HoverIdle);
        goal.m_stage = stage;
        goal.Activate(true);
        Note();
    }
    void Note() { started.push_back(Name(goal.m_pActiveAction) + (banter.empty() ? "" : "+" + banter)), banter.clear(); }
    void Ended() {
        goal.m_status = AIAction::Finished;
        goal.CheckForTransition();
        Note();
    }
    std::string Name(AIAction* a);
};

std::string Named(AIAction* a, std::initializer_list<std::pair<AIAction*, const char*>> names) {
    for (const auto& n : names)
        if (n.first == a) return n.second;
    return "?";
}
template <>
std::string Fight<OrvanDrask_Fight1>::Name(AIAction* a) {
    return Named(a, {{&goal.m_move, "move"}, {&goal.m_emote, "emote"}, {&goal.m_wait, "wait"},
                     {&goal.m_gattlingAttack, "gattling"}, {&goal.m_groundSlam, "slam"}, {&goal.m_charge, "charge"},
                     {&goal.m_groundSlamWait, "shockwait"}, {&goal.m_chameleon, "chameleon"}, {&goal.m_graple, "graple"},
                     {&goal.m_missile, "missile"}, {&goal.m_safe, "safe"}});
}
template <>
std::string Fight<OrvanDrask_Fight2>::Name(AIAction* a) {
    return Named(a, {{&goal.m_move, "move"}, {&goal.m_emote, "emote"}, {&goal.m_safe, "safe"}, {&goal.m_charge, "charge"},
                     {&goal.m_missile, "missile"}, {&goal.m_shower, "shower"}, {&goal.m_gattlingAttack, "gattling"},
                     {&goal.m_groundSlam, "slam"}, {&goal.m_groundSlamWait, "shockwait"}});
}

template <>
std::string Fight<OrvanDrask_Fight3>::Name(AIAction* a) {
    return Named(a, {{&goal.m_move, "move"}, {&goal.m_emote, "emote"}, {&goal.m_wait, "wait"},
                     {&goal.m_chameleon, "chameleon"}, {&goal.m_charge, "charge"}, {&goal.m_launch, "launch"},
                     {&goal.m_gattlingAttack, "gattling"}, {&goal.m_missile, "missile"}, {&goal.m_safe, "safe"}});
}

std::string Join(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

TEST(OrvanDraskFight, FightOneStageOneRunsItsWholeCycle) {
    Fight<OrvanDrask_Fight1> f(OrvanDrask_Action::Stage_1);
    f.Ended();  // the gattling burst
    f.Ended();  // the move: mines are laid
    f.Ended();  // the summon emote
    // Waits and taunts while less than 5 s have passed since the summon.
    f.Ended();  // the wait
    f.Ended();  // the move
    f.Ended();  // the taunt
    EXPECT_EQ(Join(f.started), "gattling move emote wait move emote+S wait");
    f.started.clear();
    // Frames pass on the wait until 5 s are up: the wait is cut short.
    for (int i = 0; i < 200 && f.goal.m_pActiveAction == &f.goal.m_wait; i++) {
        f.goal.m_status = AIAction::Active;
        f.goal.m_wait.m_status = AIAction::Active;
        f.goal.CheckForTransition();
    }
    f.Note();
    for (int i = 0; i < 14; i++) f.Ended();
    EXPECT_EQ(Join(f.started),
              "move slam+W move slam move slam move emote+L charge move charge move charge move gattling");
    EXPECT_EQ(f.goal.m_numGroundSlams, 0) << "gattling starts the next cycle";
}

TEST(OrvanDraskFight, FightOneNeverLeavesTheMinePhaseWhileAMineIsActive) {
    Fight<OrvanDrask_Fight1> f(OrvanDrask_Action::Stage_1);
    f.Ended();
    f.Ended();
    f.Ended();
    Mine* mine = reinterpret_cast<Mine*>(&f);  // any non-null head marks a live mine
    MineDescriptor::pActive = mine;
    f.goal.m_delay = 100.0f;
    for (int i = 0; i < 6; i++) f.Ended();
    MineDescriptor::pActive = nullptr;
    EXPECT_EQ(Join(f.started), "gattling move emote wait move emote+S wait move emote+S wait");
}

TEST(OrvanDraskFight, AShockDuringFightOneLeadsToTheShockWaitThenAMove) {
    Fight<OrvanDrask_Fight1> f(OrvanDrask_Action::Stage_1);
    f.b.Put(OrvanDrask::STATE_Shock);
    f.goal.m_status = AIAction::Active;
    f.goal.CheckForTransition();
    f.Note();
    f.goal.m_status = AIAction::Active;
    f.goal.CheckForTransition();  // still shocked: the shock wait is exempt
    f.Note();
    f.b.Put(OrvanDrask::STATE_HoverIdle);
    f.Ended();
    EXPECT_EQ(Join(f.started), "gattling shockwait shockwait move");
}

// In fight three's last stage a flinch cuts short the summon it opens with
// (banter W and a taunt instead), but not the taunt it has started itself,
// however long the flinch lasts; once that taunt ends the stage goes on.
TEST(OrvanDraskFight, FightThreesLastStageFlinchSparesOnlyTheTauntItStarted) {
    Fight<OrvanDrask_Fight3> f(OrvanDrask_Action::Stage_3);
    f.b.Put(OrvanDrask::STATE_Flinch);
    for (int frame = 0; frame < 3; frame++) {
        f.goal.m_status = AIAction::Active;
        f.goal.CheckForTransition();
        f.Note();
    }
    f.b.Put(OrvanDrask::STATE_HoverIdle);
    f.Ended();
    EXPECT_EQ(Join(f.started), "emote emote+W emote emote chameleon");
}

TEST(OrvanDraskFight, FightTwoStageOnePlaysBanterBeforeTheThirdMissileAndTheShower) {
    Fight<OrvanDrask_Fight2> f(OrvanDrask_Action::Stage_1);
    for (int i = 0; i < 17; i++) f.Ended();
    EXPECT_EQ(Join(f.started), "safe charge safe charge safe charge safe missile safe missile safe missile+S safe missile "
                               "safe missile shower+S safe");
}

TEST(OrvanDraskFight, FightTwoStartedAtItsThirdStageStartsNothing) {
    Fight<OrvanDrask_Fight2> f(OrvanDrask_Action::Stage_3);
    EXPECT_EQ(f.goal.m_pActiveAction, nullptr);
    EXPECT_EQ(f.goal.Process(), AIAction::Active) << "no child, no rule: the goal waits to be ended";
}

// Nodes 4 to 7 of an eight-node graph are hover nodes: enabled, every link hover.
struct Graph {
    NodeGraphData data;
    NodeData nodes[8];
    NodeLinkData links[8];
    int linkIdx[8][1];
    Graph() {
        data.pNodes = nodes;
        data.nodeCount = 8;
        data.pLinks = links;
        data.linkCount = 8;
        for (int i = 0; i < 8; i++) {
            nodes[i].index = i;
            nodes[i].flags = NF_Enabled;
            nodes[i].vSphere = QVVector4(100.0f * i, 0.0f, 0.0f, 10.0f);
            linkIdx[i][0] = i;
            nodes[i].pLinks = linkIdx[i];
            nodes[i].linkCount = 1;
            links[i].flags = i >= 4 ? int(NF_Hover) : 0;
            links[i].sourceNodeIndex = i;
            links[i].targetNodeIndex = (i + 1) % 8;
        }
    }
    ~Graph() {
        data.pNodes = nullptr;
        data.pLinks = nullptr;
        data.nodeCount = data.linkCount = 0;
        for (NodeData& n : nodes) {
            n.pLinks = nullptr;
            n.linkCount = 0;
        }
    }
};

TEST(OrvanDraskFight, TheScanFindsTheHoverNodesAndARandomOneIsAlwaysAHoverNode) {
    TestOrvan b(kTaunts);
    Graph g;
    NodeGraph graph(&g.data);
    b.ai.pNodeGraph = &graph;
    OrvanDrask_Fight1 goal(&b.ai, b.move);
    goal.OrvanDrask_Action::Activate(false);
    EXPECT_EQ(goal.m_firstHoverNode, 4);
    EXPECT_EQ(goal.m_hoverNodeCount, 4);
    for (int i = 0; i < 20; i++) {
        NodeData* last = goal.m_pCurrentNode;
        goal.FindNode(&graph);
        ASSERT_NE(goal.m_pCurrentNode, nullptr);
        EXPECT_GE(goal.m_pCurrentNode->index, 4);
        EXPECT_NE(goal.m_pCurrentNode, last) << "never the current node again";
    }
    b.ai.pNodeGraph = nullptr;
}

TEST(OrvanDraskFight, AGraphWithoutHoverNodesKeepsTheCurrentNodeAndDrawsNothing) {
    TestOrvan b(kTaunts);
    Graph g;
    for (NodeLinkData& l : g.links) l.flags = 0;
    NodeGraph graph(&g.data);
    b.ai.pNodeGraph = &graph;
    OrvanDrask_Fight1 goal(&b.ai, b.move);
    goal.OrvanDrask_Action::Activate(false);
    EXPECT_EQ(goal.m_hoverNodeCount, 0);
    const int seed = QVUtil_gRandomSeed;
    goal.FindNode(&graph);
    EXPECT_EQ(goal.m_pCurrentNode, nullptr);
    EXPECT_EQ(QVUtil_gRandomSeed, seed) << "no random number drawn";
    b.ai.pNodeGraph = nullptr;
}

TEST(OrvanDraskFight, TheTauntIsTheLastOnTheFloorAndNeverRepeatsInTheAir) {
    TestOrvan b(kTaunts);
    OrvanDrask_Fight1 goal(&b.ai, b.move);
    b.body.flags = MOVE_OnFloor;
    for (int i = 0; i < 5; i++) {
        goal.ActivateTaunt();
        EXPECT_STREQ(goal.m_emote.m_pEmoteAnimName, "Taunt3");
    }
    b.body.flags = 0;
    std::string last;
    for (int i = 0; i < 30; i++) {
        goal.ActivateTaunt();
        const std::string now = goal.m_emote.m_pEmoteAnimName;
        EXPECT_NE(now, "Taunt3");
        EXPECT_NE(now, last);
        last = now;
    }
}

TEST(OrvanDraskFight, TauntListsOfNoneOrOneAnimationDrawNoRandomNumber) {
    for (const char* list : {"", "pTaunt\n{\n    pAnimName = Only\n}\n", "pTaunt\n"}) {
        TestOrvan b(std::string("[Boss]\nmaxHealth = 100\n") + list);
        OrvanDrask_Fight1 goal(&b.ai, b.move);
        const int seed = QVUtil_gRandomSeed;
        goal.ActivateTaunt();
        goal.ActivateTaunt();
        EXPECT_EQ(QVUtil_gRandomSeed, seed) << list;
        EXPECT_EQ(goal.m_lastTaunt, 0);
        EXPECT_EQ(goal.m_pActiveAction, &goal.m_emote);
    }
}

TEST(OrvanDraskFight, AnAttackRunsUntilTheBossHasEnteredAndLeftItsState) {
    TestOrvan b(kTaunts);
    OrvanDrask_Fight1 goal(&b.ai, b.move);
    b.Put(OrvanDrask::STATE_HoverIdle);
    goal.m_charge.Activate(false);
    EXPECT_EQ(goal.m_charge.Process(), AIAction::Active);
    EXPECT_EQ(b.ai.attack, AttackType_Charge);
    b.Put(OrvanDrask::STATE_Charge);
    EXPECT_EQ(goal.m_charge.Process(), AIAction::Active);
    b.Put(OrvanDrask::STATE_HoverIdle);
    EXPECT_EQ(goal.m_charge.Process(), AIAction::Finished);
    goal.m_charge.Deactivate();
    EXPECT_EQ(b.ai.attack, AttackType_None);

    goal.m_groundSlamWait.Activate(false);
    b.Put(OrvanDrask::STATE_ShockLaunch);
    EXPECT_EQ(goal.m_groundSlamWait.Process(), AIAction::Active);
    b.Put(OrvanDrask::STATE_HoverIdle);
    EXPECT_EQ(goal.m_groundSlamWait.Process(), AIAction::Finished);
}

}  // namespace
}  // namespace orvan

namespace orvan {
namespace {

// A boss type that carries no weapons: its gattling burst picks no gun and
// nothing reads a slot it does not have.
TEST(OrvanDraskGattling, ABossWithoutWeaponsPicksNoGun) {
    TestOrvan b{kTaunts};
    ASSERT_EQ(b.pAttachments, nullptr);
    OrvanDrask_Gattling g(&b.ai);
    g.UpdateWeapons();
    EXPECT_EQ(g.m_location, ItemLocation_None);
    b.Reset();
}

}  // namespace
}  // namespace orvan
