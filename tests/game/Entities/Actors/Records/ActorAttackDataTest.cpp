/*
 * Feeds a small INI text to ActorAttackData_Read and checks the tree it returns: attack machines
 * with states, transitions, attacks, actions and effects, and beside them the animation envelopes.
 * The checks cover the values given as well as the defaults of entries that leave keys out. The
 * definition belongs to the caller, who calls Deinit and then deletes it, and its strings stay
 * valid after the file has been released. Without the right section, or without a file, the reader
 * returns null.
 */
#include "game/Entities/Actors/Records/ActorAttackData.h"

#include <gtest/gtest.h>

#include "support/TestIni.h"

namespace {

// An entry may be named by its class (AttackFSM, ActorTransitionCondition) or by its array field
// (pAttackFSM, pConditions); both kinds of line go into the same array in file order. A bare name
// with no block still makes an entry, filled with defaults.
const char* const kAttackFile = R"([Other]
pAttackFSM
[ActorAttackDataDefinition]
AttackFSM
{
    AttackState
    {
        name = Swing1
        anim = swing
        actorState = ACTORSTATE_Flinch
        flags = AttackStateFlags_ShieldFront
        ActorTransition
        {
            TargetName = Swing2
            ActorTransitionCondition
            {
                type = ConditionType_ButtonPressed
            }
            pConditions
            {
                type = ConditionType_TargetBehind
                inputType = GIT_Jump
            }
        }
        ActorAttack
        {
            attackType = AttackType_Melee
            attackType = AttackType_Jump
            ActorAction
            pActions
            {
                type = ActionType_ApplyDamage
                type = ActionType_TravelToTarget
                vOffset = 1 2 3 4
                pActionSoundName = hit
            }
            ActorEffect
            {
                type = EffectType_CameraShakeByType
            }
        }
    }
    pStates
    {
        name = Swing2
        anim = None
        actorState = 12
    }
}
pAttackFSM
AnimEnvelopes
{
    AnimEnvelopeData
    {
        pName = swing
        envelope
        {
            pEnvelopePair = 0
            pEnvelopePair = 0.5
            pEnvelopePair = 1
        }
    }
}
)";

TEST(ActorAttackDataTest, ReadsTheMachineAndTheEnvelopes) {
    TestIni ini(kAttackFile);
    ActorAttackDataDefinition* def = ActorAttackData_Read(&ini.ini);
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->iAttackCount, 2) << "two machines; the section [Other] is not read";
    EXPECT_EQ(def->iGlobalInfoCount, 0);
    // AttackState and pStates each gave one; the second machine is the bare pAttackFSM line and
    // has none.
    ASSERT_EQ(def->pAttackFSM[0].iStateCount, 2);
    EXPECT_EQ(def->pAttackFSM[1].iStateCount, 0);
    const AttackState& s1 = def->pAttackFSM[0].pStates[0];
    EXPECT_STREQ(s1.name, "Swing1");
    // The state name is looked up and gives 114, while the second state writes its number, 12,
    // directly.
    EXPECT_EQ(s1.actorState, 114);
    EXPECT_EQ(s1.flags, 1u);
    EXPECT_FLOAT_EQ(s1.turnSpeed, 720.0f);
    ASSERT_EQ(s1.iTransitionCount, 1);
    ASSERT_EQ(s1.pTransitions[0].iTransitionConditionCount, 2);
    const ActorTransitionCondition& c0 = s1.pTransitions[0].pConditions[0];
    EXPECT_EQ(c0.type, ConditionType_ButtonPressed);
    EXPECT_EQ(c0.inputType, 3) << "GIT_PrimaryAttack by default";
    EXPECT_FLOAT_EQ(c0.windowEnd, 1.0f);
    EXPECT_EQ(c0.itemLocation, 0);
    EXPECT_EQ(s1.pTransitions[0].pConditions[1].type, ConditionType_TargetBehind);
    EXPECT_EQ(s1.pTransitions[0].pConditions[1].inputType, 4);
    ASSERT_EQ(s1.iAttackCount, 1);
    const ActorAttack& a = s1.pAttacks[0];
    EXPECT_EQ(a.attackType, (unsigned int)(AttackType_Melee | AttackType_Jump)) << "a flag set gathers both lines";
    // The bare ActorAction line is entry 0 and the pActions block is entry 1.
    ASSERT_EQ(a.iActionCount, 2);
    EXPECT_EQ(a.pActions[0].type, ActionType_None) << "an entry without sub-lines keeps every default";
    EXPECT_FLOAT_EQ(a.pActions[0].knockbackSpeed, 1500.0f);
    EXPECT_FLOAT_EQ(a.pActions[0].hitSlowDownTime, -1.0f);
    EXPECT_EQ(a.pActions[1].type, ActionType_TravelToTarget) << "a plain enumeration keeps the last line";
    EXPECT_FLOAT_EQ(a.pActions[1].vOffset.w, 4.0f);
    ASSERT_EQ(a.iEffectCount, 1);
    EXPECT_EQ(a.pEffects[0].cameraShakeType, CameraShakeType_Small);
    EXPECT_FLOAT_EQ(a.pEffects[0].translation, 200.0f);
    const AttackState& s2 = def->pAttackFSM[0].pStates[1];
    // The text None is kept as a string and not turned into a null pointer.
    EXPECT_STREQ(s2.anim, "None");
    EXPECT_EQ(s2.actorState, 12);
    EXPECT_EQ(s2.aiAttackType, AFSMMAI_All);

    ASSERT_EQ(def->iAnimEnvelopeCount, 1);
    ASSERT_EQ(def->pAnimEnvelope[0].iAnimEnvelopeCount, 1);
    const AnimEnvelopeData& e = def->pAnimEnvelope[0].pAnimEnvelope[0];
    EXPECT_FLOAT_EQ(e.fSpeedMultiplier, 1.0f);
    // Each pEnvelopePair line adds one number to the list instead of replacing the one before.
    ASSERT_EQ(e.envelope.iEnvelopePairCount, 3);
    EXPECT_FLOAT_EQ(e.envelope.pEnvelopePair[0], 0.0f);
    EXPECT_FLOAT_EQ(e.envelope.pEnvelopePair[1], 0.5f);
    EXPECT_FLOAT_EQ(e.envelope.pEnvelopePair[2], 1.0f);

    // The strings outlive the file.
    const char* image = (const char*)ini.ini.pBaseMemory;
    for (const char* s : {s1.name, e.pName, a.pActions[1].pActionSoundName})
        EXPECT_TRUE(s < image || s >= image + ini.ini.memSize) << s;
    // The file is released before the definition on purpose: reading e.pName afterwards works only
    // because the name was copied.
    ini.ini.Deinit();
    EXPECT_STREQ(e.pName, "swing");
    def->Deinit();
    delete def;
}

TEST(ActorAttackDataTest, AFileWithoutTheSectionGivesNoDefinition) {
    TestIni ini("[Something]\nx = 1\n");
    EXPECT_EQ(ActorAttackData_Read(&ini.ini), nullptr);
    EXPECT_EQ(ActorAttackData_Read(nullptr), nullptr);
}

}  // namespace
