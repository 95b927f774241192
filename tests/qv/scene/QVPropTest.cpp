/*
 * Checks how props and their descriptors take their state from ini text. The scene cases write a
 * small disc, start a manager over it, then either load a chunk and read its props back or create
 * props and descriptors by name in slot 1. The disc has to come first, because the manager is
 * handed the model ini that MakeDisc opens. Tests that go through a table of cases call NextCase
 * after each row, which stops the manager and gives the heap memory back.
 */
#include "qv/scene/QVProp.h"

#include <cmath>

#include "qv/math/QVFrustum.h"
#include "qv/scene/QVMessage.h"
#include "qv/scene/SceneFixture.h"

namespace {

// Crate has no lines of its own beyond the alias, so its props start from the defaults. The alias
// leads to the fixture's CLS_Prop entry, whose creator makes a TestProp; the casts in Props() rely
// on that.
const char* kModels =
    "[CLS_Prop]\n"
    "[Crate]\nalias = CLS_Prop\n";

class QVPropTest : public SceneTest {};

TEST_F(QVPropTest, InstanceLinesGiveTransformZoneAndState) {
    // A line holding only "=" ends one prop and starts the next of the same type, so this single
    // section places four props.
    MakeDisc(kModels, {{"Town",
                        "[Crate]\n"
                        "tag = 1\npos = 1 2 3\nrot = 0.1 0.2 0.3\nscale = 2 3 4\n"
                        "=\n"
                        "tag = 2\npos = 1 2 3\nscale = 2 2 2\n"
                        "worldMatrix = 0 1 0 0  -1 0 0 0  0 0 1 0  7 8 9 1\n"
                        "=\n"
                        "tag = 3\nzone = 6\nbEnabled = false\ncollide = false\n"
                        "=\n"
                        "tag = 4\nzone = 0\nworldMatrix = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\npos = 5 6 7\n"}});
    StartManager();
    ASSERT_TRUE(Load(1, "Town"));
    std::vector<TestProp*> props = Props(1);
    ASSERT_EQ(props.size(), 4u);

    // Rotation from pitch, yaw and roll, each axis row scaled, position in the translation row.
    Matrix r = Matrix::identity;
    r.SetRotationPYR(QVVector3(0.1f, 0.2f, 0.3f));
    const float scale[3] = {2, 3, 4};
    // The three scales differ, so scaling columns instead of rows would fail: row 1 must be 3
    // times the rotation's row 1 in all its columns. The tolerance allows for float rounding.
    for (int row = 0; row < 3; row++)
        for (int c = 0; c < 3; c++) EXPECT_NEAR(props[0]->world.m[row][c], r.m[row][c] * scale[row], 1e-5f);
    // The position must come through neither rotated nor scaled, and 1, 2 and 3 are exact floats,
    // so it is compared without a tolerance.
    EXPECT_EQ(props[0]->GetPos().x, 1.0f);
    EXPECT_EQ(props[0]->GetPos().y, 2.0f);
    EXPECT_EQ(props[0]->GetPos().z, 3.0f);
    EXPECT_EQ(props[0]->world.m[3][3], 1.0f);

    // A non-identity worldMatrix wins over pos, rot and scale.
    const Matrix given(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1);
    // MatrixCompare gives 0 for equal matrices. Had the scale of 2 been applied on top, the first
    // row would read 0 2 0 instead of 0 1 0.
    EXPECT_EQ(MatrixCompare(&props[1]->world, &given), 0u);

    // bEnabled false keeps the zone bits and sets the disabled bit; collide false sets no-collision.
    EXPECT_EQ(props[2]->groupMask, 6u | QVPROP_DISABLED);
    EXPECT_FALSE(props[2]->IsEnabled());
    EXPECT_TRUE(props[2]->flags & QVPF_NoCollision);

    // Zone 0 becomes 1; an identity worldMatrix counts as none.
    EXPECT_EQ(props[3]->groupMask, 1u);
    EXPECT_EQ(props[3]->GetPos().x, 5.0f);
    EXPECT_EQ(props[3]->GetPos().z, 7.0f);
    EXPECT_FALSE(props[3]->flags & QVPF_NoCollision);
}

// A placing value that is no finite number (too large for a float, infinite
// or not a number) is refused with a message naming the file, the type and
// the prop's id; the prop keeps its default for that line.
TEST_F(QVPropTest, PlacingValuesThatAreNotFiniteAreRefused) {
    // One bad component refuses the whole line: 3.5e38 is just above the largest float (about
    // 3.4e38), so the valid 300 before it must not reach the prop either. The third prop has only
    // good values and shows that a refusal does not spread.
    MakeDisc(kModels, {{"Town",
                        "[Crate]\n"
                        "pName = 7\npos = 300 0 3.5e38\nrot = 0 nan 0\nscale = 2 2 2\n"
                        "=\n"
                        "pName = 8\npos = -1e39 0 0\nworldMatrix = 0 1 0 0  -1 0 0 0  0 0 1 0  7 8 inf 1\n"
                        "=\n"
                        "pName = 9\npos = 4 5 6\n"}});
    StartManager();
    BeginCapture();
    ASSERT_TRUE(Load(1, "Town"));
    const std::string out = EndCapture();
    std::vector<TestProp*> props = Props(1);
    ASSERT_EQ(props.size(), 3u);
    for (const char* refused : {"[Crate] 7: \"pos\" refused: \"3.5e38\" is not a finite number",
                                "[Crate] 7: \"rot\" refused: \"nan\"", "[Crate] 8: \"pos\" refused: \"-1e39\"",
                                "[Crate] 8: \"worldMatrix\" refused: \"inf\""})
        EXPECT_NE(out.find(refused), std::string::npos) << refused << "\n" << out;
    EXPECT_NE(out.find("QVProp: Town"), std::string::npos) << out;
    // The refused lines leave the defaults: at the origin, unrotated; the scale still applies.
    Matrix scaled = Matrix::identity;
    for (int row = 0; row < 3; row++) scaled.m[row][row] = 2.0f;
    EXPECT_EQ(MatrixCompare(&props[0]->world, &scaled), 0u);
    EXPECT_EQ(MatrixCompare(&props[1]->world, &Matrix::identity), 0u);
    EXPECT_EQ(props[2]->GetPos().z, 6.0f);
}

TEST_F(QVPropTest, EngineMessagesMarkMovingPropsForANewCell) {
    // The std::string is needed for the join, since two const char pointers cannot be added. No
    // prop files are written because the props are created by name.
    MakeDisc(kModels + std::string("[Mover]\nalias = CLS_Prop\nType = dynamic\n"), {});
    StartManager();
    mgr->SetWorkingChunk(mgr->slots[1]);
    QVProp* still = mgr->CreateProp("Crate", nullptr, nullptr);
    QVProp* mover = mgr->CreateProp("Mover", nullptr, nullptr);
    ASSERT_TRUE(still && mover);
    QVMessage joined{QVMSG_JoinedUpdate, nullptr}, left{QVMSG_LeftUpdate, nullptr};
    still->Message(&joined);
    mover->Message(&joined);
    // Crate has no Type line and so is not dynamic; the same message must leave both of its bits
    // clear.
    EXPECT_EQ(still->flags & (QVPF_CellDirty | QVPF_CellDirty2), 0u);
    EXPECT_EQ(mover->flags & (QVPF_CellDirty | QVPF_CellDirty2), QVPF_CellDirty | QVPF_CellDirty2);
    // Leaving must not clear the bits that joining set.
    mover->Message(&left);
    EXPECT_EQ(mover->flags & (QVPF_CellDirty | QVPF_CellDirty2), QVPF_CellDirty | QVPF_CellDirty2);
    mover->Disable();
    EXPECT_FALSE(mover->IsEnabled());
    mover->Enable();
    EXPECT_TRUE(mover->IsEnabled());
}

// ---------------------------------------------------------------------------
// Descriptors

class QVPropDescriptorTest : public SceneTest {
protected:
    // The descriptor of a type whose section is `body`, made in slot 1.
    QVPropDescriptor* Describe(const std::string& body, std::vector<RkvInputFile> files = {},
                               const char* type = "T") {
        // The body goes straight after the alias line, into the type's own section. Each call
        // makes a new disc and manager, so a test that calls this again must call NextCase in
        // between.
        MakeDisc("[CLS_Prop]\n[" + std::string(type) + "]\nalias = CLS_Prop\n" + body, {}, files);
        StartManager();
        mgr->SetWorkingChunk(mgr->slots[1]);
        return mgr->CreateDescriptor(type, nullptr);
    }
};

TEST_F(QVPropDescriptorTest, DefaultsAndTypeKeys) {
    QVPropDescriptor* d = Describe(
        "MaxDrawDist = 50\nUpdatePriority = 4\nCanHandleMissingFiles = 1\nLit = false\ncacheWorldspace = true\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->maxDrawDist, 50.0f);
    // No MaxUpdateDist line is given, so this is the default.
    EXPECT_EQ(d->maxUpdateDist, 1000.0f);
    EXPECT_EQ(d->updatePriority, 4);
    EXPECT_EQ(d->cacheMatricesMode, 1);
    // The whole word is compared, so a key that changed some other flag would fail here too. "Lit
    // = false" shows up as the prelit bit being set.
    EXPECT_EQ(d->flags, QVPROPDESC_DEFAULT_FLAGS | QVPF_CanHandleMissingFiles | QVPF_Prelit);
    EXPECT_EQ(d->maxScissorDist, 0.0f);  // no volume: nothing to derive it from
}

// Bits named in neither mask are not checked. The "bogus" row names all of them between its two
// masks, so an unknown word must leave the defaults exactly as they were.
struct TypeCase {
    const char* type;
    unsigned int set;    // bits expected set
    unsigned int clear;  // bits expected clear
};

TEST_F(QVPropDescriptorTest, TypeWordsApplyInOrder) {
    // The first two rows hold the same words in opposite order: "dynamic" clears an earlier
    // "update-", while a later "update-" stays in force. "static" leaves no type bit at all, hence
    // the check against the whole type mask. "ALPHA" shows that case is ignored.
    const TypeCase cases[] = {
        {"dynamic update-", QVPF_TypeDynamic | QVPF_NoUpdate, QVPF_TypeGlobal},
        {"update- dynamic", QVPF_TypeDynamic, QVPF_TypeGlobal | QVPF_NoUpdate},
        {"global ALPHA drawlast+ draw- scissor- fog-", QVPF_TypeGlobal | QVPF_Alpha | QVPF_DrawLast | QVPF_NoDraw,
         QVPF_TypeDynamic | QVPF_Scissor | QVPF_Fog},
        {"dynamic static prelit- capture sortableGlobal", QVPF_Capture | QVPF_SortableGlobal,
         QVPF_TypeMask | QVPF_Prelit},
        {"DontCreateDescModelMatrices belowwater drawbeforewater drawDistanceCull",
         QVPF_NoDescModelMatrices | QVPF_BelowWater | QVPF_DrawBeforeWater | QVPF_DrawDistanceCull, 0},
        {"DontCreateDescModelMatrices descCreateModelMatrices+", 0, QVPF_NoDescModelMatrices},
        {"bogus", QVPROPDESC_DEFAULT_FLAGS, ~QVPROPDESC_DEFAULT_FLAGS},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        QVPropDescriptor* d = Describe(std::string("Type = ") + c.type + "\n");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->flags & c.set, c.set);
        EXPECT_EQ(d->flags & c.clear, 0u);
        NextCase();
    }
}

struct ModelCase {
    const char* type;
    const char* lines;
    const char* file;  // on the disc besides the ini files, or null
    int expectedType;  // 0 static, 2 global
};

TEST_F(QVPropDescriptorTest, ResourceNamesAreFormatsAndMissingFilesMakeTheTypeGlobal) {
    // "%s" stands for the type name, so "%s_lod" in Crate looks for Crate_lod, and a disc with
    // only Crate.mdl counts as missing. A name starting with prop_static is looked up as prop_
    // plus the rest: prop_staticRock finds prop_Rock.mdl, and a file under the unmapped name does
    // not help.
    const ModelCase cases[] = {
        {"Crate", "Model = %s_lod\n", "Crate_lod.mdl", 0},
        {"Crate", "Model = %s_lod\n", "Crate.mdl", 2},
        {"Rock", "pModelName = prop_staticRock\n", "prop_Rock.mdl", 0},
        {"Rock", "Model = PROP_STATIC%s\n", "prop_Rock.mdl", 0},
        {"Rock", "Model = prop_staticRock\n", "prop_staticRock.mdl", 2},
        {"Flag", "Animation = %s_wave\n", "Flag_wave.anm", 0},
        {"Flag", "Animation = %s_wave\n", nullptr, 2},
        // An anim script that is not there leaves no model and does not look at the model name.
        {"Guard", "BadFile = %s_ast\nModel = Missing\n", nullptr, 0},
        {"Guard", "pASTName = %s_ast\nModel = Missing\n", "Guard_ast.bbi", 0},
        // Only "%s" and "%%" are directives; anything else is text.
        {"Odd", "Model = %d%n%x%s\n", "%d%n%xOdd.mdl", 0},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + ": " + c.lines);
        std::vector<RkvInputFile> files;
        // Only the file's presence matters to these rows; its content is a dummy.
        if (c.file) files.push_back(File(c.file, "x"));
        QVPropDescriptor* d = Describe(c.lines, files, c.type);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetType(), c.expectedType);
        // The model pointer is null in every row, whether the file is there or not, so the type is
        // what tells the rows apart.
        EXPECT_EQ(d->pModel, nullptr);
        NextCase();
    }
}

TEST(QVPropDescriptorNames, ExpandAndMap) {
    char out[32];
    QVPropDescriptor_ExpandName("%s_lod", "Crate", out, sizeof out);
    EXPECT_STREQ(out, "Crate_lod");
    QVPropDescriptor_ExpandName("a%%b%s%s", "X", out, sizeof out);
    EXPECT_STREQ(out, "a%bXX");
    // Three times 16 letters make 48, which must be cut to 31 so that the terminator still fits in
    // the 32 bytes.
    QVPropDescriptor_ExpandName("%s%s%s", "ABCDEFGHIJKLMNOP", out, sizeof out);
    EXPECT_EQ(strlen(out), 31u);
    // The prefix matches in any case and is replaced by a lower-case "prop_"; the rest keeps its
    // spelling.
    char name[32] = "Prop_StaticTree";
    QVPropDescriptor_MapStaticName(name);
    EXPECT_STREQ(name, "prop_Tree");
    // One letter short of the prefix, so the name must stay untouched.
    char other[32] = "prop_stati";
    QVPropDescriptor_MapStaticName(other);
    EXPECT_STREQ(other, "prop_stati");
}

// A descriptor whose model volume is known: 200 plus the length of its size.
class VolumeDescriptor : public QVPropDescriptor {
public:
    BoundingVolume volume;
    void Init() override {
        QVPropDescriptor::Init();
        volume.v1 = QVVector3(0, 0, 0);
        // A size of 3, 4, 0 has length 5, which gives the distance of 205 expected below.
        volume.v2 = QVVector3(3, 4, 0);
        // Set after the base Init, so nothing done there can undo it. The volume is a member and
        // lives as long as the descriptor.
        pVolume = &volume;
    }
};

TEST_F(QVPropDescriptorTest, ScissorDistanceFollowsTheVolumeUnlessGiven) {
    // The entry must be in place before StartManager, which hands the table over and has it sorted
    // in place; after that, index 3 may hold another class.
    table[3] = {"CLS_Volume", [] { return (QVPropDescriptor*)QV_NEW VolumeDescriptor; }, CreateTestProp};
    MakeDisc("[CLS_Volume]\n[Box]\nalias = CLS_Volume\n[Fixed]\nalias = CLS_Volume\nmaxScissorDist = 50\n", {});
    StartManager();
    mgr->SetWorkingChunk(mgr->slots[1]);
    QVPropDescriptor* box = mgr->CreateDescriptor("Box", nullptr);
    QVPropDescriptor* fixed = mgr->CreateDescriptor("Fixed", nullptr);
    ASSERT_TRUE(box && fixed);
    EXPECT_FLOAT_EQ(box->maxScissorDist, 205.0f);
    // Fixed has the same volume as Box, so 50 rather than 205 shows that the given line wins.
    EXPECT_FLOAT_EQ(fixed->maxScissorDist, 50.0f);
}

}  // namespace
