/*
 * Loads actor template and placed-actor records from INI text and checks how values combine along
 * an alias chain, base section first. The fixture has the descriptor create the record and Init
 * set the defaults; Read then passes each section's lines to LoadLine in order and ends with
 * LoadDone. Depending on the key, a later section's value replaces the earlier one, adds to it or
 * is ignored, so the order of sections matters throughout. Tests that need several records build
 * their own and follow the same sequence of Init, LoadLine, LoadDone and Deinit.
 */
#include "game/Entities/Actors/Records/ActorTemplateReflect.h"

#include <gtest/gtest.h>

#include <string>

#include "game/Entities/Actors/Core/Actor.h"
#include "game/Entities/Actors/Records/ActorDescriptor.h"
#include "game/Entities/Actors/Records/ActorReflect.h"
#include "support/TestIni.h"

namespace {

// A template record made as the actor descriptor makes it, read along an
// alias chain (base section first) and finished.
class ActorTemplateTest : public ::testing::Test {
protected:
    ActorDescriptor desc;
    ActorTemplateReflect* t = nullptr;
    // A member and not a local of Read, because some strings in the record point into the file's
    // memory and must stay readable until the test ends.
    TestIni ini;

    void SetUp() override {
        ASSERT_TRUE(desc.CreateReflect());
        t = static_cast<ActorTemplateReflect*>(desc.pReflect);
        t->Init();
    }
    void TearDown() override {
        t->Deinit();
        delete t;
    }
    // The sections are read in the order given, so the base has to come first. Whatever the
    // loading prints, for instance on the unknown names some tests use, is captured and dropped.
    // LoadDone closes the record, after all sections and not after each one.
    void Read(const std::string& text, std::initializer_list<const char*> sections) {
        ASSERT_TRUE(ini.Load(text));
        testing::internal::CaptureStdout();
        for (const char* s : sections)
            for (QVIniLine* l : ini.Lines(s)) t->LoadLine(l);
        testing::internal::GetCapturedStdout();
        t->LoadDone();
    }
};

// Ability lines add to the default 0x80 instead of replacing it: Jump and Ledge are 0x6 and give
// 0x86. The Clear key empties what was gathered so far, default included, so it leaves 0x6 when it
// comes first and 0 when it comes last. A minus takes a bit away, a plus adds one, and a plain
// number replaces the whole set.
TEST_F(ActorTemplateTest, AbilitySets) {
    struct Case {
        const char* base;
        const char* derived;
        unsigned int a1, a2, a3;
    } cases[] = {
        {"", "", 0x80, 0, 0},
        {"defaultAbilities = \"AA_Jump|AA_Ledge\"\n", "", 0x86, 0, 0},
        {"defaultAbilitiesClear\ndefaultAbilities = \"AA_Jump|AA_Ledge\"\n", "", 0x6, 0, 0},
        {"defaultAbilities = \"AA_Jump|AA_Ledge\"\ndefaultAbilitiesClear\n", "", 0, 0, 0},
        {"defaultAbilities2 = AA2_Shield\n", "defaultAbilities2 = -AA2_Shield +AA2_Crouch\n", 0x80, 0x4000, 0},
        {"defaultAbilities = AA_Jump\n", "defaultAbilities = -AA_Jump\ndefaultAbilities3 = AA3_Stomp\n", 0x80, 0,
         0x80000000u},
        {"defaultAbilities = AA_Jump\n", "defaultAbilities = 0\n", 0, 0, 0},
        {"defaultAbilities = 0x10\n", "", 0x80, 0, 0},  // decimal only: a hex text is an unknown name
    };
    for (const Case& c : cases) {
        // The fixture's record cannot be used for this, since each row needs one that starts from
        // the defaults.
        ActorTemplateReflect r;
        r.Init();
        TestIni text(std::string("[Base]\n") + c.base + "[Derived]\n" + c.derived);
        testing::internal::CaptureStdout();
        for (const char* s : {"Base", "Derived"})
            for (QVIniLine* l : text.Lines(s)) r.LoadLine(l);
        testing::internal::GetCapturedStdout();
        r.LoadDone();
        EXPECT_EQ(r.defaultAbilities, c.a1) << c.base << "|" << c.derived;
        EXPECT_EQ(r.defaultAbilities2, c.a2) << c.base << "|" << c.derived;
        EXPECT_EQ(r.defaultAbilities3, c.a3) << c.base << "|" << c.derived;
        r.Deinit();
    }
}

// One key is given and the rest must keep the values set by Init, both in plain fields and in the
// records embedded in the template.
TEST_F(ActorTemplateTest, DefaultsOfKeysAndRecords) {
    Read("[T]\nfTurnSpeed = 2\n", {"T"});
    EXPECT_FLOAT_EQ(t->fTurnSpeed, 2.0f);
    EXPECT_FLOAT_EQ(t->fGravity, 1480.0f);
    EXPECT_FLOAT_EQ(t->fMoveToTarget_NoTargetDistance, -0.4f);
    EXPECT_EQ(t->iDeathTypeSelectionWeight_Animated, 100);
    EXPECT_EQ(t->bMountOutline, 1);
    EXPECT_EQ(t->bGoldMekkan, 0);
    EXPECT_FALSE(t->bRearAttack_KillInstantly);
    EXPECT_EQ(t->eGameActorType, GAT_Unknown);
    EXPECT_EQ(t->iDeathCapabilities, (unsigned int)eActorDeathCapability_Animated);
    EXPECT_EQ(t->pDeathScript, nullptr);
    EXPECT_EQ(t->pAnimName_Idle, nullptr);
    EXPECT_EQ(t->iAttachmentCount, 0);
    EXPECT_FLOAT_EQ(t->losOffset, 150.0f);
    EXPECT_FLOAT_EQ(t->targetingFOV, 0.34f);
    // Embedded records.
    EXPECT_EQ(t->defaultAIBrainData.flags, (unsigned int)AIBF_Active);
    EXPECT_FLOAT_EQ(t->AIGuardRandomMovement.fMaxReDeploymentDistance, 2000.0f);
    EXPECT_EQ(t->cloakAbilityData.bDamageDisruptsCloak, 1);
    EXPECT_FLOAT_EQ(t->fleeAbilityData.fChangeDirTimeMin, 0.25f);
    EXPECT_FLOAT_EQ(t->ThrowBlade.fSpinSpeed, 25.0f);
    EXPECT_EQ(t->jumpTargetHudInfo.eButtonToSpam, CB_None);
    // HUD data and phrases (the latter set when the descriptor made the record).
    EXPECT_FLOAT_EQ(t->hudData.fInitialFlashSpeed, 30.0f);
    EXPECT_EQ(t->hudData.pAvatarName, nullptr);
    // The loop goes over all phrase kinds, since each has its own record with its own defaults.
    for (const ChatterDescriptor& d : t->phrases) {
        EXPECT_TRUE(d.playRandom);
        EXPECT_FLOAT_EQ(d.pauseTime, 5.0f);
        EXPECT_FLOAT_EQ(d.playChance, 50.0f);
        EXPECT_EQ(d.count, 0);
    }
}

// For these keys the derived section's value takes the place of the base's, a key the derived
// section leaves out keeps the base's value, and a plus sign adds to what is there.
TEST_F(ActorTemplateTest, EnumerationsAndStrings) {
    Read(R"([Base]
gameEntityFlags = GEFLAG_DynamicCollision
eGameActorType = GAT_Vexan
iMekkanType = MekkanType_PravikGuard
pAnimName_Idle = idle_a
iDeathCapabilities = eActorDeathCapability_RagdollFromWorld
[Derived]
gameEntityFlags = GEFLAG_StaticCollision
iMekkanType = Nonsense
pAnimName_Idle = idle_b
pLiftAnimName = lift
iDeathCapabilities = +eActorDeathCapability_SwitchAnimated
)",
         {"Base", "Derived"});
    EXPECT_EQ(t->gameEntityFlags, 0x1) << "the static bit replaces the dynamic one";
    EXPECT_EQ(t->eGameActorType, GAT_Vexan);
    // The base section had set a valid type before; the unknown name still overwrites it.
    EXPECT_EQ(t->iMekkanType, 0) << "an unknown name: 0, not the default";
    EXPECT_STREQ(t->pAnimName_Idle, "idle_b");
    EXPECT_STREQ(t->pLiftAnimName, "lift");
    // The bounds of the file's memory tell a borrowed string from a copied one: pLiftAnimName
    // points inside, so it is valid only as long as the file, while pAnimName_Idle has its own
    // memory.
    const char* image = (const char*)ini.ini.pBaseMemory;
    EXPECT_TRUE(t->pLiftAnimName >= image && t->pLiftAnimName < image + ini.ini.memSize) << "not copied";
    EXPECT_TRUE(t->pAnimName_Idle < image || t->pAnimName_Idle >= image + ini.ini.memSize) << "a copy";
    // Two bits, 0x2 and 0x8: the one left by the base section and the one the plus sign added.
    EXPECT_EQ(t->iDeathCapabilities, 0xAu);
}

TEST_F(ActorTemplateTest, PropertyLinesOfClassesWithoutCreatorMakeNothing) {
    int rows = 0;
    // The table ends with a row whose name is null, which is not counted.
    for (const ClassCreatorReflect* r = PropertyReflectClassCreateTable; r->pName; r++) rows++;
    EXPECT_EQ(rows, 43);
    Read("[T]\nPropertyReflect_Shadow = ppProperty\n*PropertyReflect_Hologram = ppProperty\n{\n    x = 1\n}\n", {"T"});
    // Neither the plain line nor the one with a star and a block makes a property.
    EXPECT_EQ(t->iPropertyCount, 0);
}

// An array is filled from one section only: the first in the chain that has entries for it.
// Attachments therefore come from the base and the derived entry is dropped, while jump targets,
// turrets and mine layers come from the derived section because the base has none. Other keys may
// stand between the entries of an array.
TEST_F(ActorTemplateTest, RecordArraysComeFromTheFirstSectionThatHasEntries) {
    Read(R"([Base]
pAttachments = a
{
    ModelName = gun
    location = ItemLocation_LeftHand
}
fGravity = 100
ActorAttachment
pIKData
HeadLookAtData
{
    pBoneName = neck
    pBoneName = head
    yawRate = 2
}
pArmOverride
{
    yawRate = 3
}
[Derived]
pAttachments
{
    ModelName = other
}
pJumpTarget
{
    iGroupId = 4
}
pTurret
{
    rotateType = TRT_Pitch
}
pTurret
pMineLayerToy
{
    pNumMines = 2
    pRootNodeName = root
    pNumMines = 4
    pFireAnimName = fire
    pNumMines = 6
}
)",
         {"Base", "Derived"});
    ASSERT_EQ(t->iAttachmentCount, 2) << "the derived section's entry is ignored";
    EXPECT_STREQ(t->pAttachments[0].ModelName, "gun");
    EXPECT_EQ(t->pAttachments[0].location, ItemLocation_LeftHand);
    // The bare ActorAttachment line made this entry, so the following values are the defaults of
    // an attachment.
    EXPECT_EQ(t->pAttachments[1].ModelName, nullptr);
    EXPECT_EQ(t->pAttachments[1].location, ItemLocation_Slot1);
    EXPECT_EQ(t->pAttachments[1].link, ItemLocation_None);
    EXPECT_EQ(t->pAttachments[1].animType, (int)ItemType_Blaster);
    EXPECT_EQ(t->pAttachments[1].bActive, 1);
    ASSERT_EQ(t->ikCount, 1);
    // pIKData also stands without a block, so its one entry shows the defaults.
    EXPECT_FLOAT_EQ(t->pIKData[0].startOffset, 50.0f);
    EXPECT_FLOAT_EQ(t->pIKData[0].endOffset, -50.0f);
    EXPECT_FLOAT_EQ(t->pIKData[0].startDistance, 40.0f);
    EXPECT_FLOAT_EQ(t->pIKData[0].endDistance, 20.0f);
    // A line named by the class goes to both arrays of that class.
    ASSERT_EQ(t->iHeadDataCount, 1);
    // Entry 0 comes from the HeadLookAtData block that both arrays share, entry 1 from the
    // pArmOverride block, which goes to this array alone.
    ASSERT_EQ(t->armOverrideCount, 2);
    // Repeated pBoneName lines build a list in file order: neck, then head.
    ASSERT_EQ(t->pHeadData[0].boneCount, 2);
    EXPECT_STREQ(t->pHeadData[0].pBoneName[1], "head");
    EXPECT_FLOAT_EQ(t->pArmOverride[1].yawRate, 3.0f);
    ASSERT_EQ(t->iJumpTargetCount, 1);
    EXPECT_EQ(t->pJumpTarget[0].iType, 0) << "an auto-vault target, not TMT_None";
    EXPECT_EQ(t->pJumpTarget[0].iGroupId, 4);
    ASSERT_EQ(t->numTurrets, 2);
    EXPECT_EQ(t->pTurret[0].rotateType, (unsigned int)TRT_Pitch);
    EXPECT_EQ(t->pTurret[1].rotateType, (unsigned int)TRT_Yaw);
    EXPECT_FLOAT_EQ(t->pTurret[1].lookAtDir.z, -1.0f);
    ASSERT_EQ(t->iMineLayerToyCount, 1);
    const MineLayingMachine& mines = t->pMineLayerToy[0];
    // The pNumMines lines are gathered in order, 2, 4 and 6, although other keys stand between
    // them; their number becomes the level count.
    ASSERT_EQ(mines.levelCount, 3);
    EXPECT_EQ(mines.pNumMines[0], 2);
    EXPECT_EQ(mines.pNumMines[1], 4);
    EXPECT_EQ(mines.pNumMines[2], 6);
    EXPECT_STREQ(mines.pFireAnimName, "fire");
}

// Covers blocks nested in array entries. A single embedded record such as block or emote is reset
// to its defaults each time its line appears, while array entries such as tumble levels pile up.
TEST_F(ActorTemplateTest, CombatAndMachineRecords) {
    Read(R"([T]
pVardanCombat
{
    flags = "VCF_Block|VCF_Shield"
    block
    {
        maxBlockTime = 7
        healthLost = 1
    }
    block
    {
        healthLost = 2
    }
    emote
    {
        minTime = 1
    }
    emote
    {
        pName = wave
    }
}
pDamageControlData
{
    pImmunityType = DamageType_Blade
    coolDownTime = 1
    pImmunityType = DamageType_EMP
    pImmunityType = Nonsense
}
pDeathAnimationOverride
{
    iDamageTypes = "DamageTypeBit_Blade|DamageTypeBit_Blaster"
}
pDeathAnimationOverride
pTumble
{
    TumbleRushData
    {
        hitDamage = 1
    }
    walkSpeed = 5
    pLevel
    {
        hitDamage = 2
    }
}
jumpTargetHudInfo
{
    eButtonToSpam = CB_WiimoteUpDown
    ActivePromptButton
    pActivePromptButton
    {
        ePromptButton = CB_CircleOrB
    }
}
)",
         {"T"});
    ASSERT_EQ(t->iVardanCombatCount, 1);
    const VardanCombatData& v = t->pVardanCombat[0];
    EXPECT_EQ(v.flags, (unsigned int)(VCF_Block | VCF_Shield));
    // The first block had set 7; the second does not mention the key, so the default of 3 is back.
    EXPECT_FLOAT_EQ(v.block.maxBlockTime, 3.0f) << "the second block line resets the record";
    EXPECT_FLOAT_EQ(v.block.healthLost, 2.0f);
    EXPECT_FLOAT_EQ(v.Shield.fMinTime, -1.0f);
    ASSERT_EQ(v.emote.emoteCount, 1) << "a list searched empty in one block is searched again in the next";
    EXPECT_STREQ(v.emote.pName[0], "wave");
    // The 1 from the first emote block is gone for the same reason, and the default of 10 stands.
    EXPECT_FLOAT_EQ(v.emote.minTime, 10.0f);
    ASSERT_EQ(t->iDamageControlDataCount, 1);
    const DamageControlData& dc = t->pDamageControlData[0];
    // The unknown name still takes a place in the list, with the value 0, so the count is 3 and
    // not 2.
    ASSERT_EQ(dc.immunityCount, 3);
    EXPECT_EQ(dc.pImmunityType[0], 1);
    EXPECT_EQ(dc.pImmunityType[1], 7);
    EXPECT_EQ(dc.pImmunityType[2], 0);
    EXPECT_FLOAT_EQ(dc.coolDownTime, 1.0f);
    ASSERT_EQ(t->iDeathAnimationOverrideCount, 2);
    // Two damage bits joined in one quoted text, 0x2 and 0x4; the bare second entry keeps the
    // default 0x1.
    EXPECT_EQ(t->pDeathAnimationOverride[0].iDamageTypes, 0x6u);
    EXPECT_EQ(t->pDeathAnimationOverride[1].iDamageTypes, 0x1u);
    ASSERT_EQ(t->iTumbleCount, 1);
    // TumbleRushData and pLevel both name the level array, and the walkSpeed line between them
    // belongs to the tumble record itself.
    ASSERT_EQ(t->pTumble[0].levelCount, 2);
    EXPECT_FLOAT_EQ(t->pTumble[0].pLevel[0].hitDamage, 1.0f);
    EXPECT_FLOAT_EQ(t->pTumble[0].pLevel[1].hitDamage, 2.0f);
    EXPECT_FLOAT_EQ(t->pTumble[0].walkSpeed, 5.0f);
    EXPECT_EQ(t->jumpTargetHudInfo.eButtonToSpam, CB_WiimoteUpDown);
    ASSERT_EQ(t->jumpTargetHudInfo.promptButtonCount, 2);
    // The bare ActivePromptButton line made this entry, so it shows the default button.
    EXPECT_EQ(t->jumpTargetHudInfo.pActivePromptButton[0].ePromptButton, CB_CrossOrA);
    EXPECT_EQ(t->jumpTargetHudInfo.pActivePromptButton[1].ePromptButton, CB_CircleOrB);
}

// The avatar name is built from the text in the file: the first five characters are cut off and
// HUD_ is put in front, so ABCDEFGHIJ becomes HUD_FGHIJ. Once the base section has set it, the
// derived name is ignored, yet other keys of the derived block, such as pDisplayName, are still
// taken.
TEST_F(ActorTemplateTest, HudData) {
    Read(R"([Base]
hudData
{
    pAvatarName = ABCDEFGHIJ
    eType = HT_Vexan
    fForceStartFlash = 2
}
[Derived]
hudData
{
    pAvatarName = KLMNOPQRST
    eType = Something
    pDisplayName = Name
}
)",
         {"Base", "Derived"});
    ASSERT_NE(t->hudData.pAvatarName, nullptr);
    EXPECT_STREQ(t->hudData.pAvatarName, "HUD_FGHIJ") << "the base section's name wins";
    EXPECT_EQ(t->hudData.eType, 1) << "another text keeps the earlier value";
    EXPECT_FLOAT_EQ(t->hudData.fForceStartFlash, 2.0f);
    EXPECT_STREQ(t->hudData.pDisplayName, "Name");

    // The short names test the edge of the cut: with three characters, or exactly five, nothing is
    // left after the prefix and the result is HUD_ alone.
    for (const char* name : {"ABC", "ABCDE"}) {
        ActorTemplateReflect r;
        r.Init();
        TestIni text(std::string("[T]\nhudData\n{\n    pAvatarName = ") + name + "\n}\n");
        for (QVIniLine* l : text.Lines("T")) r.LoadLine(l);
        r.LoadDone();
        EXPECT_STREQ(r.hudData.pAvatarName, "HUD_") << name;
        r.Deinit();
        // The built name is the record's own, and Deinit also sets the pointer to null.
        EXPECT_EQ(r.hudData.pAvatarName, nullptr);
    }
}

// A phrase block is found by its kind's name and changes only the fields it lists. The derived
// AlertPhrase thus turns the count from 3 to 4 and the random play off, but keeps the base's mask
// and pause, unlike the embedded combat blocks, which start again from their defaults.
TEST_F(ActorTemplateTest, Phrases) {
    Read(R"([Base]
Phrases
{
    Bogus
    {
        count = 9
    }
    AlertPhrase
    {
        mask = "alert_%d"
        count = 3
        TimeBetweenPhrases = 2
    }
}
[Derived]
Phrases
{
    AlertPhrase
    {
        count = 4
        playRandom = false
    }
    PulledPhrase
    {
        actorCode = XY
    }
}
)",
         {"Base", "Derived"});
    const ChatterDescriptor& alert = t->phrases[AP_Alert];
    EXPECT_STREQ(alert.pMask, "alert_%d") << "fields the later block omits keep their values";
    EXPECT_EQ(alert.count, 4);
    EXPECT_FALSE(alert.playRandom);
    // Filled from the TimeBetweenPhrases key of the base section; the default would be 5.
    EXPECT_FLOAT_EQ(alert.pauseTime, 2.0f);
    EXPECT_STREQ(t->phrases[AP_Pulled].pActorCode, "XY");
    EXPECT_EQ(t->phrases[AP_Idle].count, 0) << "an unknown kind's block goes nowhere";
}

// The same sequence for an actor placed in a level, whose record is created by the actor itself.
// LoadLine must return 1 for each line of the section, the nested blocks included.
TEST(ActorReflectTest, PlacedActorRecord) {
    Actor actor;
    ASSERT_TRUE(actor.CreateReflect());
    ActorReflect* r = static_cast<ActorReflect*>(actor.pReflect);
    r->Init();
    TestIni ini(R"([P]
spawnData
{
    iCount = 3
}
brainData
{
    flags = AIBF_Walk
}
pTeamName = red
)");
    for (QVIniLine* l : ini.Lines("P")) EXPECT_EQ(r->LoadLine(l), 1);
    r->LoadDone();
    EXPECT_EQ(r->spawnData.iCount, 3);
    EXPECT_EQ(r->spawnData.flags, (unsigned int)(SPF_Active | SPF_Enabled));
    EXPECT_EQ(r->spawnData.bCreateSpawnPoint, 1);
    // The spawn data holds a brain record of its own, so AIBF_Walk from the outer brainData block
    // does not reach it.
    EXPECT_EQ(r->spawnData.brainData.flags, (unsigned int)AIBF_Active);
    // Here a plain flag replaces the default AIBF_Active and is not added to it.
    EXPECT_EQ(r->brainData.flags, (unsigned int)AIBF_Walk);
    EXPECT_EQ(r->squadID, -1);
    EXPECT_STREQ(r->pTeamName, "red");
    r->Deinit();
    delete r;
    // The record has been deleted above, so the actor must not keep a pointer to it when it is
    // destroyed at the end of the test.
    actor.pReflect = nullptr;
}

// The force record gathers the blocks of the alias chain: ability lines add
// to the same bits, plain keys of the derived type win, and each tuning array
// comes from the first block that has entries of its kind.
TEST_F(ActorTemplateTest, ForcePowersAddUpAlongTheAliasChain) {
    // Both sections tune the lightning, with damage 9 and 3, while only the derived one tunes the
    // push; this shows the choice of block made separately for each kind.
    Read(R"([Base]
forcePowers
{
    ability = "FP_ForcePush|FP_ForceBlast"
    iMaxForce = 800
    MorrakLightning
    {
        damage = 9
    }
}
[Derived]
forcePowers
{
    ability = "-FP_ForceBlast +FP_MorrakLightning"
    iInitialForcePower = 100
    MorrakLightning
    {
        damage = 3
    }
    ForcePush
    {
        fForceDamage = 40
    }
}
)",
         {"Base", "Derived"});
    const ForcePowersData& f = t->forcePowers;
    // The base gives push and blast; the derived line takes blast away and adds lightning, which
    // leaves push and lightning.
    EXPECT_EQ(f.ability, (unsigned)(FP_ForcePush | FP_MorrakLightning));
    EXPECT_EQ(f.iMaxForce, 800);
    EXPECT_EQ(f.iInitialForcePower, 100);
    // One entry, not two: the derived section's lightning block is dropped whole and its damage of
    // 3 is not merged in.
    ASSERT_EQ(f.iLightningCount, 1);
    EXPECT_EQ(f.pLightning[0].damage, 9.0f);
    ASSERT_EQ(f.iForcePushCount, 1);
    EXPECT_EQ(f.pForcePush[0].fForceDamage, 40.0f);
}

}  // namespace
