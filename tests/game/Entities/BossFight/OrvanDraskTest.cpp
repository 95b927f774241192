// The hover boss: its type record (defaults, lists, damage types), how damage
// moves it between its own states, and the state machine's rules.
#include <gtest/gtest.h>

#include <cstring>

#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/Messages/GameMessages.h"
#include "game/Entities/BossFight/OrvanDraskFixture.h"
#include "game/Animation/Animator.h"
#include "support/game/TestAnimSet.h"

namespace orvan {
namespace {

// Reads one record that mixes set keys, omitted keys, blocks and bare keys, then checks three
// things: omitted fields keep their defaults, repeated keys add elements in file order, and keys
// the boss does not know still reach its base record.
TEST(OrvanDraskRecord, KeysLeftOutKeepTheirDefaultsAndListsCountTheirLines) {
    OrvanDraskTemplateReflect t;
    ReadTemplate(t, R"([Boss]
maxHealth = 100
pGattling
{
    pStart = G0
}
waitTimer = 5
Gattling
{
    pStart = G1
}
pTaunt
{
    pAnimName = T0
    pAnimName = T1
}
pGattling
{
    pStart = G2
}
pChameleon
pGraple
pHarpoon
pStomp
pStunned
pDamageType = DamageType_Blade
pDamageType = DamageType_Blaster
)");
    EXPECT_FLOAT_EQ(t.waitTimer, 5.0f);
    EXPECT_FLOAT_EQ(t.damageFromBlasters, 1.0f);
    // The three blocks are separated by other keys and one is spelled without the p, yet they land
    // in a single array in the order they appear: G0, G1, G2.
    ASSERT_EQ(t.iGattlingCount, 3) << "a \"Gattling\" line counts like \"pGattling\"";
    EXPECT_STREQ(t.pGattling[0].pStart, "G0");
    EXPECT_STREQ(t.pGattling[1].pStart, "G1");
    EXPECT_STREQ(t.pGattling[2].pStart, "G2");
    // The first block sets only pStart, so its times and weaponSelection must come from the
    // element's own defaults.
    EXPECT_FLOAT_EQ(t.pGattling[0].minTime, 3.0f);
    EXPECT_FLOAT_EQ(t.pGattling[0].maxTime, 4.0f);
    EXPECT_FLOAT_EQ(t.pGattling[0].weaponSelection, 0.25f);
    // A bare key with no braces still adds one element, filled entirely with defaults. The graple,
    // harpoon, stomp and stunned checks below rely on the same rule.
    ASSERT_EQ(t.iChameleonCount, 1);
    const ChameleonAttack& c = t.pChameleon[0];
    EXPECT_FLOAT_EQ(c.minInvisibleTime, 1.0f);
    EXPECT_FLOAT_EQ(c.maxInvisibleTime, 1.1f);
    EXPECT_EQ(c.maxAttacks, 2);
    EXPECT_FLOAT_EQ(c.laserStartDist, 300.0f);
    EXPECT_FLOAT_EQ(c.laserEndDist, 4000.0f);
    EXPECT_FLOAT_EQ(c.laserStartY, -500.0f);
    EXPECT_FLOAT_EQ(c.laserEndY, -500.0f);
    ASSERT_EQ(t.iGrappleCount, 1);
    EXPECT_FLOAT_EQ(t.pGraple[0].minRange, 6.0f);
    EXPECT_FLOAT_EQ(t.pGraple[0].maxRange, 20.0f);
    ASSERT_EQ(t.iHarpoonCount, 1);
    EXPECT_FLOAT_EQ(t.pHarpoon[0].stuckTimer, 1.0f);
    EXPECT_FLOAT_EQ(t.pHarpoon[0].damage, 20.0f);
    ASSERT_EQ(t.iStompCount, 1);
    EXPECT_FLOAT_EQ(t.pStomp[0].shockWaveSize, 500.0f);
    EXPECT_FLOAT_EQ(t.pStomp[0].shockWaveTime, 0.5f);
    EXPECT_FLOAT_EQ(t.pStomp[0].knockBackForce, 30.0f);
    ASSERT_EQ(t.iStunnedCount, 1);
    EXPECT_FLOAT_EQ(t.pStunned[0].stunnedTime, 5.0f);
    // Two counts are at work: the single pTaunt block makes one taunt, and the two pAnimName lines
    // inside it make that taunt's two animations.
    ASSERT_EQ(t.iTauntCount, 1);
    EXPECT_EQ(t.pTaunt[0].animCount, 2);
    EXPECT_EQ(t.iMissileCount, 0) << "an absent list stays empty";
    ASSERT_EQ(t.damageCount, 2);
    EXPECT_EQ(t.pDamageType[0], (int)DamageType_Blade);
    EXPECT_EQ(t.pDamageType[1], (int)DamageType_Blaster);
    EXPECT_FLOAT_EQ(t.maxHealth, 100.0f) << "keys not its own reach the actor template";
    t.Deinit();

    // The table ends at a row with a null name. The boss's row must carry both a prop and a
    // descriptor creation function; a row with just one of them leaves the flag false.
    bool made = false;
    for (QVPropCreationTable* row = gCreationTable; row->pName; row++)
        if (!strcmp(row->pName, "CLS_OrvanDrask")) made = row->pCreatePropFunc && row->pCreateDescFunc;
    EXPECT_TRUE(made);
}

// Shared type for the damage and shield tests: 100 health, three damage types it reacts to, and 40
// points of damage before the shield gives way. Changing these numbers shifts the expected healths
// below.
const char* const kFighter = R"([Boss]
maxHealth = 100
pDamageType = DamageType_Blaster
pDamageType = DamageType_Blade
pDamageType = DamageType_RocketExplosion
pStunned
{
    damage = 40
}
)";

// Delivers a hit as a message, the way the boss takes damage, so its state and health can be
// checked right after the call without running a frame.
void Hit(OrvanDrask& b, unsigned int type, float amount) {
    MsgDamage d(type, nullptr, nullptr, nullptr);
    d.SetDamageAmount(amount);
    b.Message(&d);
}

TEST(OrvanDraskDamage, BlasterHitsInTheAirCostTheTypesValueAndTheFiftiethBringsItDown) {
    TestOrvan b(kFighter);
    b.Put(OrvanDrask::STATE_HoverIdle);
    for (int i = 0; i < 49; i++) Hit(b, DamageType_Blaster, 7.0f);
    // Each hit costs damageFromBlasters, 1 by default, and not the 7 it carries: 100 - 49 = 51.
    // The fiftieth hit makes it 50 and starts the fall.
    EXPECT_FLOAT_EQ(b.m_health, 51.0f) << "1 a hit whatever the hit's own value";
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_HoverIdle);
    Hit(b, DamageType_Blaster, 7.0f);
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_Fall);
    EXPECT_FLOAT_EQ(b.m_health, 50.0f);

    // A second boss is used because the first has already fallen and carries fifty hits. This one
    // starts from full health, so any loss during the stomp would show.
    TestOrvan melee(kFighter);
    melee.Put(OrvanDrask::STATE_Melee);
    Hit(melee, DamageType_Blaster, 7.0f);
    EXPECT_FLOAT_EQ(melee.m_health, 100.0f) << "nothing while it stomps";
}

TEST(OrvanDraskDamage, BlockedRocketsFlinchTwiceThenTheThirdBringsItDownWithItsDamage) {
    // The extra key follows the closing brace of the pStunned block, so it belongs to the boss's
    // section and not to that block.
    TestOrvan b(std::string(kFighter) + "bBlockMissile = True\n");
    b.Put(OrvanDrask::STATE_HoverIdle);
    Hit(b, DamageType_RocketExplosion, 30.0f);
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_Flinch);
    // Put only rewrites the state and its time, with no exit or enter handler, so the count of
    // blocked rockets carries over from one hit to the next.
    b.Put(OrvanDrask::STATE_HoverIdle);
    Hit(b, DamageType_RocketExplosion, 30.0f);
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_Flinch);
    EXPECT_FLOAT_EQ(b.m_health, 100.0f);
    b.Put(OrvanDrask::STATE_HoverIdle);
    Hit(b, DamageType_RocketExplosion, 30.0f);
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_Fall);
    // The two blocked rockets cost nothing; the third is taken in full, 100 - 30 = 70, and sets
    // the block count back to zero for the next round.
    EXPECT_FLOAT_EQ(b.m_health, 70.0f);
    EXPECT_EQ(b.m_blockCount, 0);
}

TEST(OrvanDraskDamage, BladeOnTheStunnedBossRaisesTheShieldAndTheShieldTakesHalf) {
    TestOrvan b(kFighter);
    b.Put(OrvanDrask::STATE_Stunned);
    Hit(b, DamageType_Blade, 10.0f);
    // The stunned boss takes the whole 10, and that hit raises the shield. The next 10 is halved
    // to 5, giving 85, and m_amountDamage holds just that 5: the hit that raised the shield is not
    // part of it.
    EXPECT_FLOAT_EQ(b.m_health, 90.0f);
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_Shield);
    Hit(b, DamageType_Blade, 10.0f);
    EXPECT_FLOAT_EQ(b.m_health, 85.0f);
    EXPECT_FLOAT_EQ(b.m_amountDamage, 5.0f);

    // Types the record does not list change nothing.
    TestOrvan other(kFighter);
    other.Put(OrvanDrask::STATE_HoverIdle);
    Hit(other, DamageType_EMP, 50.0f);
    EXPECT_FLOAT_EQ(other.m_health, 100.0f);
    EXPECT_EQ(other.OrvanState(), OrvanDrask::STATE_HoverIdle);
}

TEST(OrvanDraskDamage, OnlyAStunnedShieldedOrLandedBossCanBeAttacked) {
    struct Case {
        OrvanDrask::State s;
        bool floor, open;
    } const cases[] = {{OrvanDrask::STATE_HoverIdle, false, false}, {OrvanDrask::STATE_Stunned, true, true},
                       {OrvanDrask::STATE_Shield, true, true},      {OrvanDrask::STATE_Fall, false, false},
                       {OrvanDrask::STATE_Fall, true, true}};
    // The boss answers by leaving the asked attack types as they are or clearing them to zero.
    // Fall appears twice in the table because there floor contact alone decides the answer.
    for (const Case& c : cases) {
        TestOrvan b(kFighter);
        b.Put(c.s);
        b.body.flags = c.floor ? (unsigned)MOVE_OnFloor : 0u;
        MsgAreYouAttackable q;
        q.uAttackTypes = 7;
        b.Message(&q);
        EXPECT_EQ(q.uAttackTypes, c.open ? 7u : 0u) << OrvanDrask::StateNames[c.s];
    }
}

TEST(OrvanDraskStates, ARequestForTheCurrentStateIsIgnoredUnlessForced) {
    TestOrvan b;
    b.SetOrvanState(OrvanDrask::STATE_Idle);
    b.Frames(3);
    const float t = b.m_pSubSM->fTimeInState;
    // A marker: a real transition would overwrite iLastState, so finding Move afterwards proves
    // that the unforced request did nothing. The forced one replaces it with Idle and restarts the
    // time.
    b.m_pSubSM->iLastState = OrvanDrask::STATE_Move;
    b.SetOrvanState(OrvanDrask::STATE_Idle, false);
    EXPECT_FLOAT_EQ(b.m_pSubSM->fTimeInState, t);
    EXPECT_EQ(b.m_pSubSM->iLastState, OrvanDrask::STATE_Move) << "no exit and no enter";
    b.SetOrvanState(OrvanDrask::STATE_Idle, true);
    EXPECT_FLOAT_EQ(b.m_pSubSM->fTimeInState, 0.0f);
    EXPECT_EQ(b.m_pSubSM->iLastState, OrvanDrask::STATE_Idle);
}

TEST(OrvanDraskStates, AMovePositionMoreThanFiftyAboveTheIdleBossLaunchesIt) {
    // The two heights lie on either side of the limit of 50: 60 launches the boss, 40 leaves it
    // idle.
    for (float above : {60.0f, 40.0f}) {
        TestOrvan b;
        b.body.flags = MOVE_OnFloor;
        MoveTo to(&b.ai);
        to.pos = QVVector3(0.0f, above, 0.0f);
        b.ai.pCurrentAction = &to;
        b.SetOrvanState(OrvanDrask::STATE_Idle);
        b.Frames(1);
        EXPECT_EQ(b.OrvanState(), above > 50.0f ? OrvanDrask::STATE_Launch : OrvanDrask::STATE_Idle) << above;
        // The action is declared after the boss and so is destroyed first; the brain must let go
        // of it before then.
        b.ai.pCurrentAction = nullptr;
    }
}

TEST(OrvanDraskStates, TheShieldEndsInTheShockAfterTheStunnedTimeOrOnceItsDamageIsTaken) {
    // The type already has a pStunned block, so this adds a second element. Both give the same
    // limits, as the first leaves stunnedTime at its default of 5.
    TestOrvan quiet(std::string(kFighter) + "pStunned\n{\n    stunnedTime = 5\n    damage = 40\n}\n");
    quiet.SetOrvanState(OrvanDrask::STATE_Shield);
    // A frame lasts 0.05 s here, so 99 frames make 4.95 s, just short of the limit, and the
    // hundredth reaches 5 s.
    quiet.Frames(99);
    EXPECT_EQ(quiet.OrvanState(), OrvanDrask::STATE_Shield);
    quiet.Frames(1);
    EXPECT_EQ(quiet.OrvanState(), OrvanDrask::STATE_Shock) << "after 5 s";

    TestOrvan hit(kFighter);
    hit.SetOrvanState(OrvanDrask::STATE_Shield);
    // The shield halves each hit, so eight hits of 10 add up to 8 * 5 = 40, the limit in the type.
    // The frame that follows lets the state's update act on that total.
    for (int i = 0; i < 8; i++) Hit(hit, DamageType_Blade, 10.0f);
    hit.Frames(1);
    EXPECT_EQ(hit.OrvanState(), OrvanDrask::STATE_Shock) << "40 taken on the shield";
}

TEST(OrvanDraskStates, ActorStateRequestsMapToItsOwnStatesOrAreIgnored) {
    TestOrvan b;
    b.body.flags = MOVE_OnFloor;
    b.SetOrvanState(OrvanDrask::STATE_Idle);
    // WalkRun has a counterpart among the boss's states and moves it there; Jump has none and
    // changes nothing. The actor's own machine stays parked in the override state through both.
    b.SetState(ACTORSTATE_WalkRun);
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_Move);
    b.SetState(ACTORSTATE_Jump);
    EXPECT_EQ(b.OrvanState(), OrvanDrask::STATE_Move);
    EXPECT_EQ(b.sm.iState, ACTORSTATE_Override);
}

TEST(OrvanDraskStates, APendingTauntWaitsForTheBossesOwnEmoteStateNotTheActors) {
    TestOrvan b;
    // The fixture parks the actor's machine in the override state, which would hide the case under
    // test, so it is moved to idle here.
    b.sm.iState = ACTORSTATE_Idle;  // a state that lets an actor start its emote
    QVAnim taunt{};
    b.m_pEmoteAnim = &taunt;
    static_cast<Actor&>(b).UpdateEmote();
    EXPECT_EQ(b.m_pEmoteAnim, &taunt) << "kept for the boss's emote state";
    EXPECT_EQ(b.sm.iState, ACTORSTATE_Idle);
    // The animation is a local that dies before the boss does, so the pointer is cleared first.
    b.m_pEmoteAnim = nullptr;
}

// The boss's emote state marks its actor state emoting, as every actor's
// emote state does (the AI's emote action waits on the flag), and its end
// takes the mark off again.
TEST(OrvanDraskStates, TheEmoteStateMarksTheBossEmotingUntilItEnds) {
    TestOrvan b;
    b.body.flags = MOVE_OnFloor;
    b.SetOrvanState(OrvanDrask::STATE_Idle);
    EXPECT_FALSE(b.TestStateFlagsAny(0x800));
    QVAnim taunt{};
    // The pending animation is set before the state is entered. Leaving the state clears the
    // pointer as well as the flag, so nothing refers to the local afterwards.
    b.m_pEmoteAnim = &taunt;
    b.SetOrvanState(OrvanDrask::STATE_Emote);
    EXPECT_TRUE(b.TestStateFlagsAny(0x800)) << "emoting while in the emote state";
    b.SetOrvanState(OrvanDrask::STATE_Idle);
    EXPECT_FALSE(b.TestStateFlagsAny(0x800));
    EXPECT_EQ(b.m_pEmoteAnim, nullptr);
}

// A taunt asked of the boss marks it emoting at once, before its own state
// machine has reached the emote state (the AI's emote action, which waits on
// the mark, would end in the same update otherwise), and the emote state's
// end takes the mark off; a taunt the boss has no animation for marks
// nothing.
TEST(OrvanDraskStates, ATauntAskedOfTheBossMarksItEmotingUntilItsEmoteStateEnds) {
    TestOrvan b;
    b.body.flags = MOVE_OnFloor;
    b.SetOrvanState(OrvanDrask::STATE_Idle);
    // The fixture's boss has no animator, so a real one with the single animation Taunt is hooked
    // up, letting one name be found and the other fail.
    TestAnimSet anims{TestAnimSet::Entry{"Taunt", 10}};
    QVVector3 lve;
    Animator animator;
    animator.Init(anims.Script(), &lve);
    b.pAnimator = &animator;

    // The unknown name goes first, while the flag is still clear; after a successful request the
    // check could not tell whether this one had set it.
    b.AIEmote("NoSuchTaunt", nullptr, 2.0f);
    EXPECT_FALSE(b.TestStateFlagsAny(0x800));
    b.AIEmote("Taunt", nullptr, 2.0f);
    EXPECT_TRUE(b.TestStateFlagsAny(0x800)) << "emoting from the request on";
    b.SetOrvanState(OrvanDrask::STATE_Emote);
    EXPECT_TRUE(b.TestStateFlagsAny(0x800));
    b.SetOrvanState(OrvanDrask::STATE_Idle);
    EXPECT_FALSE(b.TestStateFlagsAny(0x800));
    b.pAnimator = nullptr;
}

// A boss whose type answers with another record than its own.
struct Retyped : TestOrvan {
    // While this is null the boss answers with its own record, so a test can switch the type back
    // and forth on a living boss.
    const ActorTemplateReflect* other = nullptr;
    const ActorTemplateReflect* GetTemplateReflect() const override {
        return other ? other : TestOrvan::GetTemplateReflect();
    }
};

TEST(OrvanDraskRecord, TheRecordAndDescriptorKeptForAFrameFollowAChangeOfType) {
    Retyped b;
    ActorTemplateReflect plain;
    ActorDescriptor plainType;
    // The second pass repeats the checks after the type has been switched away and back, so an
    // answer remembered from the first pass, null or not, would be caught.
    for (int pass = 0; pass < 2; pass++) {
        EXPECT_EQ(b.Data(), &b.tmpl) << pass;
        EXPECT_EQ(b.OrvanDescriptor(), &b.desc) << pass;
        b.other = &plain;
        b.pDescriptor = &plainType;
        EXPECT_EQ(b.Data(), nullptr) << "a record of another class is none of the boss's";
        EXPECT_EQ(b.OrvanDescriptor(), nullptr);
        b.other = nullptr;
        // A missing descriptor is a separate case from one of another class; both must give null.
        // The boss's own is put back afterwards for the next pass.
        b.pDescriptor = nullptr;
        EXPECT_EQ(b.OrvanDescriptor(), nullptr);
        b.pDescriptor = &b.desc;
    }
}

}  // namespace
}  // namespace orvan
