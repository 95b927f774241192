/*
 * Builds small animation files from text, loads them through the archive layer and checks the
 * poses they give. The usual path is AddAnm and Mount to put kWalk in place, Animation::Create to
 * load or share its template, Tween to set a target time and weight, then a matrix calculation
 * whose results are read from the instance. Node numbers follow the order of the text: 0 is
 * root_lve, 1 is arm, 2 is z_eyeBlink. Templates are counted by name, so a test destroys each
 * animation it made. The last test gives damaged images to the checks and the loader and expects
 * refusal.
 */
#include <cmath>
#include <cstring>
#include <functional>

#include "qv/render/AnimFormat.h"
#include "qv/render/AnimFixture.h"

namespace {

// A root that travels along z, an arm whose RI keys hold opposite
// quaternions, a TRSI node with the same keys, a blend channel tied to a
// node by name and one that falls back to node 0.
const char* kWalk = R"(
frames 31
node root_lve kind trsi
key 0 pos 0 0 0
key 30 pos 0 0 30
node arm parent root_lve kind ri
key 0 rot 0 0 0 1
key 30 rot 0 0 0 -1
node z_eyeBlink parent arm kind trsi
key 0 rot 0 0 0 1
key 30 rot 0 0 0 -1
blend t_eyeBlink_00 range 2
key 0 0 255
key 30 255 0
blend t_brow_00
key 0 0
key 30 255
)";

// Adds nothing to AnimFixture; it only gives the tests that need mounted files their own suite
// name.
class AnimationTest : public AnimFixture {};

TEST(AnimFormatTest, DecodesPackedVectorsAndRotations) {
    const u8 packed[8] = {0x40, 0x00, 0, 0, 0, 0, 0x3D, 0xEF};  // exponents 15, 15, 15
    // The last two bytes, 0x3DEF, hold three five-bit exponents of 15, which stand for a factor of
    // 1. In x, 0x4000 adds a half to an implied one, giving 1.5; y and z have no fraction and stay
    // at 1.0.
    QVVector3 v = Anm_DecodePackedVector(packed);
    EXPECT_EQ(v.x, 1.5f);
    EXPECT_EQ(v.y, 1.0f);
    EXPECT_EQ(v.z, 1.0f);
    const u8 zero[8] = {};
    // With the exponent field at 0 the implied one is still there, so the smallest value is 1
    // times 2 to the power -15.
    EXPECT_EQ(Anm_DecodePackedVector(zero).x, std::ldexp(1.0f, -15)) << "there is no exact zero";
    const u8 rot[8] = {0, 0, 0, 0, 0, 0, 0x3F, 0xFF};
    QVVector4 q = Anm_DecodeRotation(rot);
    EXPECT_EQ(q.x, 0.0f);
    // 0x3FFF is 16383, so the tolerance accepts a scale of either 16383 or 16384 for a full w.
    EXPECT_NEAR(q.w, 1.0f, 1.0f / 16383.0f);
}

TEST_F(AnimationTest, TemplatesAreSharedByNameAndReleasedWithTheLastInstance) {
    AddAnm("walk", kWalk);
    Mount();
    Animation* a = Animation::Create("walk.anm", 0);
    ASSERT_NE(a, nullptr);
    // Kept from the first load and compared after the second Create, to show that both instances
    // use one key block.
    const u8* keys = a->GetTemplate()->pKeyframeFile;
    Animation* b = Animation::Create("walk", 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetTemplate(), b->GetTemplate());
    EXPECT_EQ(a->GetTemplate()->referenceCount, 2);
    EXPECT_EQ(b->GetTemplate()->pKeyframeFile, keys) << "the second instance loads no file";
    EXPECT_TRUE(QVAnimation_IsAvailable("WALK"));
    EXPECT_EQ(a->lveNodeIdx, 0);
    // The count goes from 2 to 1 here, so the name stays available until b is destroyed too.
    a->Destroy();
    EXPECT_TRUE(QVAnimation_IsAvailable("walk"));
    b->Destroy();
    EXPECT_FALSE(QVAnimation_IsAvailable("walk"));
    EXPECT_EQ(Animation::Create("run", 0), nullptr) << "a missing file gives no animation";
}

TEST_F(AnimationTest, ImageStaysByteForByteAsLoaded) {
    AddAnm("walk", kWalk);
    Mount();
    int size = 0;
    // A second, independent copy of the file, taken to compare with the template's image after
    // playback has run over it.
    u8* file = (u8*)QVArchive_Load("walk.anm", &size, nullptr, -1);
    Animation* a = Animation::Create("walk", 0);
    ASSERT_NE(a, nullptr);
    a->Tween(12.5f, 1.0f);
    a->CalculateMatrices(nullptr, 0, nullptr, nullptr);
    // Must hold before the memcmp, which reads size bytes from both buffers.
    ASSERT_EQ(a->GetTemplate()->animDataSize, size);
    EXPECT_EQ(memcmp(a->GetTemplate()->pAnimData, file, size), 0);
    QVArchive_FreeBuffer(file);
    a->Destroy();
}

TEST_F(AnimationTest, BlendChannelsLinkNodesByName) {
    AddAnm("walk", kWalk);
    Mount();
    Animation* a = Animation::Create("walk", 0);
    ASSERT_NE(a, nullptr);
    AnimationTemplate* t = a->GetTemplate();
    EXPECT_EQ(t->pBlendShapes[0].nodeIndex, 2);  // t_eyeBlink_00 -> z_eyeBlink
    // The link is kept in both directions: the channel knows its node and the node knows its
    // channel.
    EXPECT_EQ(t->pNodes[2].blendShapeLinked, 0);
    EXPECT_EQ(t->pBlendShapes[1].nodeIndex, 0);  // t_brow_00 without z_brow -> node 0
    EXPECT_EQ(t->pNodes[0].blendShapeLinked, 1);

    // Weights follow the node's target: range 2 scales the bytes.
    a->Tween(15.0f, 1.0f);
    a->CalculateMatrices(nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(a->pBlendShapeStates[0].nmbrOfTargets, 2);
    // Frame 15 is halfway between the keys, so a byte going from 0 to 255 gives 0.5; range 2
    // doubles that to 1.0. The second channel names no range and stays at 0.5.
    EXPECT_NEAR(a->pBlendShapeStates[0].weights[0], 1.0f, 1e-5f);
    EXPECT_NEAR(a->pBlendShapeStates[1].weights[0], 0.5f, 1e-5f);
    a->Destroy();
}

TEST_F(AnimationTest, TweenClampsAndBlendsPendingTargets) {
    AddAnm("walk", kWalk);
    Mount();
    Animation* a = Animation::Create("walk", 0);
    ASSERT_NE(a, nullptr);
    a->Tween(0.0f, 1.5f);
    EXPECT_EQ(a->frames[0].targetWeight, 1.0f);
    // Unlike Tween, TweenNode keeps a weight above 1. Started at node 0, it also reaches node 2, a
    // grandchild.
    a->TweenNode(0.0f, 1.5f, 0, true, true);
    EXPECT_EQ(a->frames[0].targetWeight, 1.5f);
    EXPECT_EQ(a->frames[2].targetWeight, 1.5f) << "the whole subtree";

    Matrix m;
    // A full weight replaces the 1.5 targets left by TweenNode, so the blend below starts from a
    // known pose.
    a->Tween(0.0f, 1.0f);
    a->Tween(30.0f, 0.5f);  // the pending frame-0 target is baked in first
    a->CalculateNodeMatrix(&m, 0, nullptr);
    // Row 3 holds the translation. Half of the way from z 0 at frame 0 to z 30 at frame 30 is 15.
    EXPECT_NEAR(m.m[3][2], 15.0f, 1e-3f);

    a->Tween(0.0f, 1.0f);
    a->Tween(30.0f, 1.0f);  // a full target discards the pending one
    a->CalculateNodeMatrix(&m, 0, nullptr);
    EXPECT_NEAR(m.m[3][2], 30.0f, 1e-3f);

    a->Tween(40.0f, 1.0f);  // outside the animation: ignored
    // The last key is at frame 30, so the request for 40 leaves the earlier target as it was.
    EXPECT_EQ(a->frames[0].targetFrame, 30.0f);
    a->Destroy();
}

TEST_F(AnimationTest, RotationBlendsOfOppositeKeys) {
    AddAnm("walk", kWalk);
    Mount();
    Animation* a = Animation::Create("walk", 0);
    ASSERT_NE(a, nullptr);
    a->Tween(15.0f, 1.0f);
    a->CalculateMatrices(nullptr, 0, nullptr, nullptr);
    // RI keys blend through the longer way and meet at zero; TRSI keys take
    // the shorter arc and stay a unit rotation.
    const QVVector4& ri = a->frames[1].rotation;
    // Halfway between w = 1 and w = -1 a plain blend gives 0.5 - 0.5 = 0, which is why these
    // comparisons can be exact.
    EXPECT_EQ(ri.x, 0.0f);
    EXPECT_EQ(ri.w, 0.0f);
    // The two keys are the same rotation with opposite signs, and either sign is a correct result,
    // so only the size of w is checked.
    EXPECT_NEAR(std::fabs(a->frames[2].rotation.w), 1.0f, 1e-4f);
    a->Destroy();
}

TEST_F(AnimationTest, MotionOffsetAndChainedRotation) {
    AddAnm("walk", kWalk);
    Mount();
    Animation* a = Animation::Create("walk", 0);
    ASSERT_NE(a, nullptr);
    // Sampled straight from the keys at the given time; no Tween has been made yet.
    EXPECT_NEAR(a->GetPositionalOffset(10.0f).z, 10.0f, 1e-3f);
    a->Tween(20.0f, 1.0f);
    EXPECT_NEAR(a->GetPositionalOffset(-1.0f).z, 20.0f, 1e-3f) << "a negative time samples the target";

    // The rotations are written straight into the frames, so the chain is tested without depending
    // on key data.
    a->frames[2].rotation = QVVector4(0, 1, 0, 0);
    a->frames[1].rotation = QVVector4(1, 0, 0, 0);
    QuatRotation q;
    a->BuildQuaternion(q, 2, 1);
    EXPECT_EQ(q.y, 1.0f) << "up to its own parent: its own rotation";
    // With -1 the walk goes on through the root. As quaternions, j times i is minus k, hence z =
    // -1.
    a->BuildQuaternion(q, 2, -1);
    EXPECT_NEAR(q.z, -1.0f, 1e-6f) << "(0,1,0,0) then (1,0,0,0)";
    // Node 2 is a child of node 1, so walking up from 1 cannot meet it.
    a->BuildQuaternion(q, 1, 2);
    EXPECT_TRUE(q == QuatRotation::identity) << "an ancestor off the chain gives the identity";

    EXPECT_EQ(QVAnimation_GetNodeIndex(a, "Z_EYEBLINK"), 2);
    EXPECT_EQ(QVAnimation_GetNodeIndex(nullptr, "arm"), -1);
    EXPECT_EQ(QVAnimation_GetNodeIndex(a, nullptr), -1) << "no name: no node (a template's unset bone name)";
    EXPECT_EQ(QVAnimation_GetNmbrOfNodes(nullptr), 0);
    a->Destroy();
}

// Corruptions of one good image, each refused with a reason, by the check
// and by the loader.
TEST_F(AnimationTest, DamagedFilesAreRefused) {
    std::vector<uint8_t> anm, ang;
    std::string err;
    ASSERT_TRUE(Anm_Build(kWalk, "walk", &anm, &ang, &err)) << err;
    // The undamaged image has to pass first, or the refusals below would prove nothing.
    ASSERT_EQ(Anm_CheckImage(anm.data(), (int)anm.size()), nullptr);
    const int node1 = ANM_HEADER_SIZE + ANM_NODE_SIZE;
    // The blend table offset is little-endian, while the key list and name offsets in the node
    // records are big-endian, so each patch must use the matching writer.
    const u32 blendTable = ReadLE32(&anm[ANM_H_BLENDSHAPETABLE]);
    // Each damage function changes a fresh copy of the good image, so the cases do not add up.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"cut inside the header", [](auto& b) { b.resize(20); }},
        {"more nodes than records", [](auto& b) { b[ANM_H_NODES] = 100; }},
        {"negative node count", [](auto& b) { b[ANM_H_NODES] = 0x80; }},
        {"cache table past the end", [](auto& b) { WriteBE32(&b[ANM_H_VECTORCACHES], (u32)b.size() - 4); }},
        {"parent after its child", [=](auto& b) { b[node1 + ANM_N_PARENT] = 2; }},
        {"one key", [=](auto& b) { WriteBE16(&b[node1 + ANM_N_NKEYS], 1); }},
        {"keys past the end", [=](auto& b) { WriteBE16(&b[node1 + ANM_N_NKEYS], 5000); }},
        {"key list offset past the end", [=](auto& b) { WriteBE32(&b[node1 + ANM_N_KEYS], 0x7FFFFFF0); }},
        {"frames not increasing", [=](auto& b) { WriteBE16(&b[ReadBE32(&b[node1 + ANM_N_KEYS]) + 4], 0); }},
        {"no such cache", [=](auto& b) { b[node1 + ANM_N_CACHE] = 9; }},
        {"name outside the file", [=](auto& b) { WriteBE32(&b[node1 + ANM_N_NAME], (u32)b.size()); }},
        {"blend table past the end", [](auto& b) { WriteLE32(&b[ANM_H_BLENDSHAPETABLE], (u32)b.size() - 8); }},
        {"blend keys past the end", [=](auto& b) { WriteLE16(&b[blendTable + ANM_B_NKEYS], 900); }},
        {"blend cache missing", [=](auto& b) { b[blendTable + ANM_B_CACHE] = 40; }},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = anm;
        c.damage(bad);
        EXPECT_NE(Anm_CheckImage(bad.data(), (int)bad.size()), nullptr) << c.what;
        std::string name = Numbered("bad", n++);
        AddRaw(name + ".anm", bad);
        // The key file is the good one, which leaves the damaged template as the only reason for
        // the loader to refuse.
        AddRaw(name + ".ang", ang);
    }
    // Key files that do not fit their template.
    std::vector<uint8_t> shortAng(ang.begin(), ang.begin() + 8);
    AddRaw("shortkeys.anm", anm);
    AddRaw("shortkeys.ang", shortAng);
    std::vector<uint8_t> badIndex = anm;
    // A key here is four bytes, the frame and then an entry index. The arm has two keys, so index
    // 77 has no entry in the key file.
    WriteBE16(&badIndex[ReadBE32(&badIndex[node1 + ANM_N_KEYS]) + 2], 77);  // RI entry index
    EXPECT_NE(Anm_CheckKeyImage(badIndex.data(), (int)badIndex.size(), ang.data(), (int)ang.size()), nullptr);
    AddRaw("badindex.anm", badIndex);
    AddRaw("badindex.ang", ang);
    // Added without an .ang file, so the loader finds the template but not its keys.
    AddRaw("nokeys.anm", anm);
    Mount();
    // The numbers match those given out in the loop above, so cases[i] names the damage behind a
    // failure.
    for (int i = 0; i < n; i++) EXPECT_EQ(Animation::Create(Numbered("bad", i).c_str(), 0), nullptr) << cases[i].what;
    for (const char* name : {"shortkeys", "badindex", "nokeys"}) EXPECT_EQ(Animation::Create(name, 0), nullptr) << name;
}

}  // namespace
