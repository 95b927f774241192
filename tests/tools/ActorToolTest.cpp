// `qvtool actor dump`, `qvtool attack dump`, `qvtool item dump`, `qvtool slice
// dump` and `qvtool combo dump` on the sample disc's actor type, items (in
// "global.model", the file the game reads its types from), attack data file
// and combo file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ActorTool.h"
#include "SwordBossTool.h"
#include "support/TestIni.h"

namespace {

// A file that cannot be opened gives an empty string and no error here; the failure then shows in
// the checks on the dump.
std::string SampleText(const char* name) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A plain substring search, so the way a line is written decides how strict it is. A closing
// newline pins the end of the value, while "maxYaw = 1.5" without one would also match 1.55.
// Leading spaces ask for at least that much indentation, and leaving them out accepts any.
bool Has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST(ActorTool, DumpsTheTemplateAlongTheAliasChain) {
    TestIni ini(SampleText("global.model"));
    std::string out, error;
    // The call is asserted, not just expected, so that the test ends here with the tool's error
    // and does not go on to report every line as missing from an empty dump.
    ASSERT_TRUE(ActorTool_DumpTemplate(&ini.ini, "TestBiped", &out, &error)) << error;
    // The first line expected is the header, which names the type and then each section its
    // aliases lead through, down to the class.
    for (const char* line : {"// [TestBiped] <- [PlayerBiped] <- [BaseBiped] <- [CLS_Actor]\n",
                             "defaultAbilities = AA_Jump|AA_Ledge|AA_Vault|AA_Sprint|AA_Slide|AA_Biped|AA_Flinch|AA_Rail\n",
                             "eGameActorType = GAT_Vexan\n", "pAnimName_Idle = \"Biped_Idle\"\n",
                             "pAnimName_Jump = \"Biped_Jump\"\n", "pAnimName_Land = \"Biped_Land\"\n",
                             "    pAvatarName = \"HUD_Biped\"\n", "        count = 3\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // No newline is asked for after the value, since the default mark follows it on the line.
    EXPECT_TRUE(Has(out, "fGravity = 1480")) << out;
    // The search for the mark starts at the key. If the key is missing, the inner find gives npos,
    // the outer one then finds nothing either, and the check fails as it should.
    EXPECT_NE(out.find("// default", out.find("fGravity = 1480")), std::string::npos) << "defaults marked";
    // This radius must not be marked as a default. The text is expected to be absent, so its run
    // of spaces has to follow the dump's column layout whenever that changes.
    EXPECT_EQ(out.find("collisionRadius = 40                             // default"), std::string::npos);

    // The sample hero: the trooper's moves under the hero class, with its own sword and force powers.
    out.clear();
    ASSERT_TRUE(ActorTool_DumpTemplate(&ini.ini, "TestHero", &out, &error)) << error;
    for (const char* line : {"// [TestHero] <- [CLS_Vardan] <- [PlayerBiped] <- [BaseBiped] <- [CLS_Actor]\n",
                             "    ModelName = \"TestBlade\"\n", "    ability = FP_ForcePush|FP_MorrakLightning\n",
                             "pActorComboIniFile = \"TestCombo\"\n", "pAnimName_BlockBack_2 = \"Biped_Block\"\n",
                             "pAnimName_Vault = \"Biped_Vault\"\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // Just the flag's name is looked for, so its place among the other abilities does not matter.
    EXPECT_TRUE(Has(out, "AA_AutoBlock")) << out;
    // The name must be absent from the whole dump, not just from the item's block.
    EXPECT_FALSE(Has(out, "TestSword")) << "the hero names its own sword";

    // The sample speeder: a vehicle type, whose own keys come first.
    out.clear();
    ASSERT_TRUE(ActorTool_DumpTemplate(&ini.ini, "TestSpeeder", &out, &error)) << error;
    // The bar before AA_Vehicle and the newline after it require the flag to be the last of
    // several in its list.
    for (const char* line : {"// [TestSpeeder] <- [CLS_Vehicle] <- [CLS_Actor]\n", "|AA_Vehicle\n",
                             "minHoverHeight = 60\n", "airCoeff = 12\n", "bStaticCollisionTestOnly = 1\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // Order is checked by comparing positions. A missing fForceControlRange gives npos, the
    // greatest position, and so fails the check too.
    EXPECT_LT(out.find("fForceControlRange"), out.find("defaultAbilities")) << out;
    EXPECT_TRUE(Has(out, "fForcedScrollSideSpeedModifier = 1")) << out;

    // A behemoth type reads its engine sound before the actor's keys.
    TestIni beast(R"([CLS_Actor]
[CLS_Behemoth]
alias = CLS_Actor
[Beast]
alias = CLS_Behemoth
pEngineSound = Stomps
maxHealth = 900
)");
    out.clear();
    ASSERT_TRUE(ActorTool_DumpTemplate(&beast.ini, "Beast", &out, &error)) << error;
    // The value is written bare in the text above and comes back in quotes, as strings do in the
    // dump.
    EXPECT_TRUE(Has(out, "pEngineSound = \"Stomps\"\n")) << out;
    EXPECT_LT(out.find("pEngineSound"), out.find("defaultAbilities")) << out;

    // A robot's turret, rolling ball and button-mash records show with their keys.
    TestIni robot(R"([CLS_Actor]
[Robot]
alias = CLS_Actor
pTurret
{
    pLookNodeName = Head
    maxYaw = 1.5
    rotateType = TRT_Yaw|TRT_Pitch
}
pTumble
{
    bounceFactor = 4
}
pHVKAbility
{
    pInsideRefPointName = r_inside
    spamButtonData
    {
        m_maxValue = 10
    }
}
)");
    out.clear();
    ASSERT_TRUE(ActorTool_DumpTemplate(&robot.ini, "Robot", &out, &error)) << error;
    // timeBetweenHits and m_paramAtMin are not set in the text above. Finding them shows that a
    // nested record is dumped with its unset keys as well, not just with those the file gives.
    for (const char* line : {"pLookNodeName = \"Head\"", "maxYaw = 1.5", "bounceFactor = 4", "timeBetweenHits = 0.25",
                             "pInsideRefPointName = \"r_inside\"", "m_maxValue = 10", "m_paramAtMin = 0"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;

    // A leads to B and B back to A. The walk along the aliases has to notice this and fail, naming
    // the section it meets again, where following them blindly would not end.
    TestIni bad("[A]\nalias = B\n[B]\nalias = A\n");
    EXPECT_FALSE(ActorTool_DumpTemplate(&bad.ini, "A", &out, &error));
    EXPECT_TRUE(Has(error, "comes back to [A]")) << error;
    // The same file serves for a type that has no section; the cause is told apart by the error
    // text, as both calls return false.
    EXPECT_FALSE(ActorTool_DumpTemplate(&bad.ini, "Missing", &out, &error));
    EXPECT_TRUE(Has(error, "no section [Missing]")) << error;
}

TEST(ActorTool, AttackDumpCompilesBackToTheSameData) {
    TestIni ini(SampleText("TestMelee.ini"));
    std::string out, error;
    ASSERT_TRUE(ActorTool_DumpAttackData(&ini.ini, &out, &error)) << error;
    // These two values are checked by hand because the comparison of dumps below cannot notice a
    // key that the first dump already left out.
    EXPECT_TRUE(Has(out, "attackType = AttackType_Melee|AttackType_Jump\n")) << out;
    EXPECT_TRUE(Has(out, "pEnvelopePair = 0.5\n")) << out;
    // The dump is itself an attack data file that reads to the same dump.
    TestIni again(out);
    std::string out2;
    ASSERT_TRUE(ActorTool_DumpAttackData(&again.ini, &out2, &error)) << error;
    // The texts must be equal to the last character, so the order of keys, the spacing and the way
    // numbers are written all have to survive a second reading.
    EXPECT_EQ(out2, out);

    TestIni none("[Other]\nx = 1\n");
    // A file that holds just some other section is refused.
    EXPECT_FALSE(ActorTool_DumpAttackData(&none.ini, &out, &error));
}

TEST(ActorTool, ItemDumpReadsTheRecordOfTheItemsClass) {
    // The class ends the chain without a section of its own, as in "global.model".
    TestIni ini(
        "[BaseItem]\nalias = CLS_AttachedItem\ndamageAmount = 10\nrefAxis = MA_PosZ\n"
        "[Shield]\nalias = BaseItem\nattachedType = AIT_Shield\ndamageAmount = 4\nbHasModel = 0\n"
        "[Body]\nalias = CLS_Actor\n[Loop]\nalias = Loop2\n[Loop2]\nalias = Loop\n[Plain]\nx = 1\n");
    std::string out, error;
    ASSERT_TRUE(ActorTool_DumpItem(&ini.ini, "Shield", &out, &error)) << error;
    // Shield's own damageAmount of 4 wins over BaseItem's 10, while refAxis, which Shield does not
    // set, comes from BaseItem. The class stands after a comma in the header because it is not a
    // section of this file.
    for (const char* line : {"// [Shield] <- [BaseItem], class CLS_AttachedItem\n", "attachedType = AIT_Shield\n",
                             "damageAmount = 4\n", "refAxis = MA_PosZ\n", "bHasModel = 0\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // Neither Shield nor BaseItem sets this key, so it must appear with its default value and the
    // mark.
    EXPECT_TRUE(Has(out, "hardModeMultiplier = 1")) << out;
    EXPECT_NE(out.find("// default", out.find("hardModeMultiplier = 1")), std::string::npos) << out;

    // The sample disc's sword, a melee weapon drawn with its model, with its class's own keys.
    TestIni sample(SampleText("global.model"));
    out.clear();
    ASSERT_TRUE(ActorTool_DumpItem(&sample.ini, "TestSword", &out, &error)) << error;
    // TestSword's alias is the class itself, so its header has no arrow.
    for (const char* line : {"// [TestSword], class CLS_MeleeWeapon\n", "damageType = DamageType_Blade\n",
                             "damageAmount = 25\n", "bHasModel = 1"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    EXPECT_TRUE(Has(out, "attackDistance = 500")) << out;

    // The sample disc's energy sword: its own keys (the blade block among them), then the melee weapon's.
    out.clear();
    ASSERT_TRUE(ActorTool_DumpItem(&sample.ini, "TestBlade", &out, &error)) << error;
    for (const char* line : {"// [TestBlade], class CLS_Brandglow\n", "pBladeTip = \"tip\"\n", "pBladeBase = \"base\"\n",
                             "vBladeColour = 0.4 0.7 1 1\n", "damageAmount = 25\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // The energy sword's own keys have to come before those it shares with melee weapons; a
    // missing vBladeColour fails here too.
    EXPECT_LT(out.find("vBladeColour"), out.find("attackDistance")) << out;

    // The sample disc's blaster and grenade thrower and their projectiles.
    const struct {
        const char* section;
        // A vector, since the rows list from two to four lines each.
        std::vector<const char*> lines;
    } ranged[] = {
        {"TestBlaster", {"// [TestBlaster], class CLS_ProjectileWeapon\n", "pProjectileName = \"TestBlasterBolt\"\n",
                         "damageType = DamageType_Blaster\n", "rateofFire = 3"}},
        {"TestBlasterBolt", {"// [TestBlasterBolt], class CLS_Laser\n", "lightRadius = 80\n"}},
        {"TestGrenadeThrower", {"// [TestGrenadeThrower], class CLS_ProjectileWeapon\n",
                                "pProjectileName = \"TestGrenade\"\n", "damageType = DamageType_Explosion\n"}},
        {"TestGrenade", {"// [TestGrenade], class CLS_Grenade\n", "projectileFlags = PF_StoppedByCollision\n"}},
    };
    for (const auto& r : ranged) {
        // The dump is emptied for each type, so a line left from the one before cannot satisfy a
        // check.
        out.clear();
        ASSERT_TRUE(ActorTool_DumpItem(&sample.ini, r.section, &out, &error)) << error;
        for (const char* line : r.lines) EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    }

    // A death body: its lists and its sub-object blocks.
    TestIni body(
        "[Body]\nalias = CLS_ActorDeath\npAnimationNames = Fall\nfTimeToHoldDeath = 2\npSubObjectName = Helmet\n"
        "SubObjectEnable\n{\n    pSubObjectName = Arm\n    pSubObjectName = Leg\n}\n");
    out.clear();
    ASSERT_TRUE(ActorTool_DumpItem(&body.ini, "Body", &out, &error)) << error;
    // pSubObjectName occurs at the top level and twice in the block. Looking for Helmet and for
    // Leg, the second name in the block, shows that a repeated key keeps its later values and that
    // the two lists do not replace each other.
    for (const char* line : {"// [Body], class CLS_ActorDeath\n", "pAnimationNames = \"Fall\"\n",
                             "fTimeToHoldDeath = 2\n", "pSubObjectName = \"Helmet\"\n", "pSubObjectName = \"Leg\"\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;

    // These rows are run on the first file of this test, not on the death body's: its [Body] ends
    // at CLS_Actor, which is an actor's class. [Plain] has no alias and so no class, and [Loop]
    // reaches itself through [Loop2].
    struct {
        const char* section;
        const char* error;
    } bad[] = {{"Body", "class CLS_Actor is not an item class"},
               {"Plain", "no class for the type"},
               {"Loop", "comes back to [Loop]"},
               {"Missing", "no section [Missing]"}};
    for (const auto& c : bad) {
        out.clear();
        EXPECT_FALSE(ActorTool_DumpItem(&ini.ini, c.section, &out, &error)) << c.section;
        // Each row fails for its own reason, so the error text is checked as well as the result.
        EXPECT_TRUE(Has(error, c.error)) << c.section << ": " << error;
    }
}

TEST(ActorTool, ItemDumpShowsAForcePropRecordOfTheType) {
    // The starred line gives the record's type on the left and the key that holds it on the right;
    // the block after it fills the record.
    TestIni ini(
        "[Thrown]\nalias = CLS_AttachedItem\n*PropertyReflect_Force = ppProperty\n{\n    fThrowForce = 350\n"
        "    bUseRayTest = 1\n}\n");
    std::string out, error;
    ASSERT_TRUE(ActorTool_DumpItem(&ini.ini, "Thrown", &out, &error)) << error;
    // The dump names the block by its key, ppProperty, and indents what is inside.
    for (const char* line : {"ppProperty\n{\n", "    fThrowForce = 350\n", "    bUseRayTest = 1\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // The minimum speed is not set in the block above, so it has to show as -1 with the default
    // mark after it.
    EXPECT_NE(out.find("// default", out.find("fMinimumSpeedForWorldDamage = -1")), std::string::npos) << out;
}

TEST(ActorTool, ComboDumpCompilesBackToTheSameCombos) {
    TestIni ini(SampleText("TestCombo.ini"));
    std::string out, error;
    ASSERT_TRUE(ActorTool_DumpCombos(&ini.ini, &out, &error)) << error;
    // The three inputs are one string because their order is the combo: as separate lines they
    // would also match in another order.
    for (const char* line : {"numCombos = 1\n", "    pStateToEnter = SpecialCombo\n",
                             "    pAnimToTrigger = \"Biped_Swing1\"\n", "    triggerTime = 0.5\n",
                             "        input = Melee\n        input = Jump\n        input = Melee\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // The combo dump goes back under a section line added here, unlike the attack and slice dumps,
    // which are read again as they are.
    TestIni again("[SpecialCombos]\n" + out);
    std::string out2;
    ASSERT_TRUE(ActorTool_DumpCombos(&again.ini, &out2, &error)) << error;
    EXPECT_EQ(out2, out);
}

TEST(ActorTool, ComboDumpRefusesWhatTheGameWouldReadOnlyInPart) {
    // One block that is valid by itself, so that in the rows using it the fault lies in the count
    // or in the place of the block.
    const std::string combo = "SpecialCombo\n{\n    Inputs\n    {\n        input = Melee\n    }\n}\n";
    struct {
        // A string, not a pointer, because the rows are put together from pieces. The name of 32
        // characters is one more than the 31 allowed, the smallest length that must be refused.
        std::string text;
        const char* error;
    } const bad[] = {
        {"[C]\n" + combo + "numCombos = 1\n" + combo, "SpecialCombo: block before \"numCombos\""},
        {"[C]\nnumCombos = 1\n" + combo + combo, "SpecialCombo: block beyond \"numCombos\""},
        {"[C]\nnumCombos = -2\n" + combo, "numCombos = -2: not a count of 0 or more"},
        {"[C]\nnumCombos = 1\nSpecialCombo\n{\n    Inputs\n    {\n        input = Kick\n    }\n}\n",
         "input = Kick: not an input name"},
        {"[C]\nnumCombos = 1\nSpecialCombo\n{\n    pAnimToTrigger = " + std::string(32, 'x') + "\n}\n",
         "longer than 31 characters"},
        {"", "no lines"},
    };
    for (const auto& c : bad) {
        TestIni ini(c.text);
        // Both strings are new on each turn, so the check for an empty dump below really tests
        // that the failed call wrote nothing, even where a valid block came before the fault.
        std::string out, error;
        EXPECT_FALSE(ActorTool_DumpCombos(&ini.ini, &out, &error)) << c.text;
        EXPECT_TRUE(Has(error, c.error)) << c.text << "\n" << error;
        EXPECT_EQ(out, "") << "no dump of a file read in part";
    }
}

// `qvtool boss dump`: the sword bosses' records.
TEST(SwordBossTool, DumpsEachSwordBossTypeOfTheFileWithItsFightData) {
    // The tool is given the file without a type name and has to pick out the boss types itself.
    TestIni ini(SampleText("global.model"));
    std::string out, error;
    ASSERT_TRUE(SwordBossTool_Dump(&ini.ini, &out, &error)) << error;
    // The heading and the chain are one string, which ties this type to this kind of boss and not
    // merely to some place in the dump.
    for (const char* line : {"// The sword boss:\n// [TestSwordBoss] <- [CLS_Varkos] <- [TestHero]", "numHits = 3",
                             "maxHealth = 100\n", "        pAnimName = \"Biped_Swing1\"\n", "useLightning = 5"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;

    TestIni third(R"([CLS_Actor]
[CLS_Nyxa]
alias = CLS_Actor
[Third]
alias = CLS_Nyxa
pSummonAnimName = Summon
bAttackable = 0
)");
    out.clear();
    ASSERT_TRUE(SwordBossTool_Dump(&third.ini, &out, &error)) << error;
    // percentBladeHit is not set in the text above, so its 0.3 comes from the record's defaults.
    for (const char* line : {"// The third boss:\n// [Third] <- [CLS_Nyxa] <- [CLS_Actor]", "pSummonAnimName = \"Summon\"",
                             "bAttackable = 0\n", "percentBladeHit = 0.3"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;

    TestIni none("[CLS_Actor]\n[Plain]\nalias = CLS_Actor\n");
    out.clear();
    // A file without bosses is no error: the call succeeds and the dump says so. This differs from
    // asking for a named type that is missing, which fails.
    ASSERT_TRUE(SwordBossTool_Dump(&none.ini, &out, &error));
    EXPECT_TRUE(Has(out, "no sword boss types")) << out;
}

}  // namespace

// The sample dummy's slicing file: its one piece, the left arm.
TEST(ActorTool, SliceDumpReadsTheSampleDummysArm) {
    TestIni ini(SampleText("TestDummySlice.ini"));
    std::string out, error;
    ASSERT_TRUE(ActorTool_DumpSliceableData(&ini.ini, &out, &error)) << error;
    // No newline is asked for after the damage type, so further flags may follow it.
    for (const char* line : {"    pSubObjectName = \"M_L_Arm\"\n", "    iDamageTypes = DamageTypeBit_Blade",
                             "    iRandomWeighting = 99\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
}

TEST(ActorTool, SliceDumpListsThePiecesAndCompilesBackToTheSameData) {
    // The piece repeats two keys that are treated differently: pSubObjectName is a list of names,
    // while the two iDamageTypes lines are flags of one value. The settings under SlicePieces are
    // a separate block, despite the similar name.
    TestIni ini(
        "[ActorSliceableDataDefinition]\niDestroyActorWhenTotalPiecesRemoved = 1\n"
        "SlicePiece\n{\n    pSubObjectName = M_R_Arm\n    pSubObjectName = M_R_Hand\n"
        "    iDamageTypes = DamageTypeBit_Blade\n    iDamageTypes = DamageTypeBit_Blaster\n    iRandomWeighting = 99\n"
        "    eDisableItemLocation = ItemLocation_Slot1\n}\nSlicePieces\n{\n    bHeadRemoved = True\n}\n"
        "FraggedPiece\n{\n    fLifeTime = 3\n}\n");
    std::string out, error;
    ASSERT_TRUE(ActorTool_DumpSliceableData(&ini.ini, &out, &error)) << error;
    // The two damage types have to come out joined by a bar on one line, and the second sub-object
    // name still on a line of its own.
    for (const char* line : {"iDestroyActorWhenTotalPiecesRemoved = 1\n", "    pSubObjectName = \"M_R_Hand\"\n",
                             "    iDamageTypes = DamageTypeBit_Blade|DamageTypeBit_Blaster\n",
                             "    eDisableItemLocation = ItemLocation_Slot1\n", "    bHeadRemoved = True\n"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // Compares a name from the first block with a key from the second.
    EXPECT_LT(out.find("M_R_Arm"), out.find("bHeadRemoved = True")) << "pieces in file order";
    TestIni again(out);
    std::string out2;
    ASSERT_TRUE(ActorTool_DumpSliceableData(&again.ini, &out2, &error)) << error;
    // Equal texts show that the joined flags read back to the same value as the two separate lines
    // did.
    EXPECT_EQ(out2, out);

    // The section here belongs to another kind of data file, and the error has to name the section
    // that was looked for.
    TestIni none("[ActorAttackDataDefinition]\n");
    EXPECT_FALSE(ActorTool_DumpSliceableData(&none.ini, &out, &error));
    EXPECT_TRUE(Has(error, "no section [ActorSliceableDataDefinition]")) << error;
}

namespace {

// A type's "bodyFX" block dumps as nested blocks of its nodes, chains and
// emitters; the throw guide's type (the sample disc's) dumps its own keys.
TEST(ActorTool, DumpsBodyEffectRecordsAndTheGuideArrowsKeys) {
    TestIni ini(R"([CLS_Actor]
[Glowing]
alias = CLS_Actor
bodyFX
{
    CBFXNode
    {
        pName = z_Spine01
        fScale = 2
    }
    CBFXNodeChain
    {
        pName = Back
        pChain = 0
        pChain = 0
    }
    CBFXEmitterParams
    {
        pName = Embers
        ppChainsToEmitFrom = Back
        pEffectName = HitGlow
        iNumPerEmit = 2
    }
}
)");
    std::string out, error;
    ASSERT_TRUE(ActorTool_DumpTemplate(&ini.ini, "Glowing", &out, &error)) << error;
    // The blocks are written one by one under their type names, but the dump gathers them under
    // the record's lists pNodes, pNodeChains and pEmitterParams. The lines carry no indentation,
    // so they check the content and not the depth.
    for (const char* line : {"bodyFX\n", "pNodes\n", "pName = \"z_Spine01\"", "fScale = 2", "pNodeChains\n",
                             "pName = \"Back\"", "pChain = 0", "pEmitterParams\n", "pName = \"Embers\"",
                             "ppChainsToEmitFrom = \"Back\"", "pEffectName = \"HitGlow\"", "iNumPerEmit = 2"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;

    TestIni disc(SampleText("global.model"));
    out.clear();
    ASSERT_TRUE(ActorTool_DumpTemplate(&disc.ini, "SplineArrow", &out, &error)) << error;
    // The alias chain here ends at CLS_SplineArrow without passing through CLS_Actor.
    for (const char* line : {"// [SplineArrow] <- [CLS_SplineArrow]\n", "pArrowName = \"FX_ArrowPath\"",
                             "pTargetName = \"FX_ArrowTarget\"", "pTargetArrowName = \"FX_ArrowTargetArrow\"",
                             "maxSplineNodes = 8", "halfWidth = 20", "targetWidthMultiplier = 10",
                             "targetArrowWidthMultiplier = 0.25", "vStep = 0.33"})
        EXPECT_TRUE(Has(out, line)) << line << "\n" << out;
    // A word looked for anywhere in the dump, so that no part of an actor's keys is printed for
    // this type.
    EXPECT_FALSE(Has(out, "Phrases")) << "no actor record";
}

}  // namespace
