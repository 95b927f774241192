/*
 * Checks the gameplay helper functions against small cases worked out by hand. The push-out tests
 * build contacts with Contact, run them through Push, which wraps Tools_PushOut, and compare the
 * resulting position or the per-contact used flags. The other tests call their function directly
 * on literal input. Only the model lookup test needs setup, and it creates and destroys its models
 * between TestModel_Install and TestModel_Uninstall.
 */
#include "gameplay/Tools.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestModel.h"

namespace {

QVCollisionResult Contact(QVVector3 pos, QVVector3 normal, float time = 1.0f) {
    QVCollisionResult r = {};
    r.pos = pos;
    r.normal = normal;
    r.time = time;
    return r;
}

// Tools_PushOut moves its position argument in place, so the by-value copy is what comes back. The
// flag array holds 32 entries, so a case may pass at most 32 contacts; usedOut receives one flag
// per contact, in input order.
QVVector3 Push(std::vector<QVCollisionResult> contacts, QVVector3 pos, std::vector<bool>* usedOut = nullptr,
               bool facing = false) {
    bool used[32] = {};
    Tools_PushOut(contacts.data(), pos, (int)contacts.size(), 1.0f, used, 1.0f, nullptr, facing);
    if (usedOut) usedOut->assign(used, used + contacts.size());
    return pos;
}

void ExpectNear(const QVVector3& a, const QVVector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

const QVVector3 kUp(0, 1, 0), kRight(1, 0, 0), kFwd(0, 0, 1);

TEST(ToolsPushOut, SinglePlaneMovesToRadiusAndNoFurther) {
    ExpectNear(Push({Contact({0, 0, 0}, kUp)}, {0, 0.25f, 0}), {0, 1, 0});
    ExpectNear(Push({Contact({0, 0, 0}, kUp)}, {0, 2, 0}), {0, 2, 0});
}

TEST(ToolsPushOut, PlaneSelectionKeepsNearerContactAndRefusesCeilingsAndBackfaces) {
    std::vector<bool> used;
    // Both contacts lie on the plane y = 0, so only one is needed: the one with the smaller time,
    // 0.2. The swapped list below shows that input order does not decide it.
    Push({Contact({0, 0, 0}, kUp, 0.5f), Contact({3, 0, 0}, kUp, 0.2f)}, {0, 0.25f, 0}, &used);
    EXPECT_EQ(used, (std::vector<bool>{false, true}));
    Push({Contact({3, 0, 0}, kUp, 0.2f), Contact({0, 0, 0}, kUp, 0.5f)}, {0, 0.25f, 0}, &used);
    EXPECT_EQ(used, (std::vector<bool>{true, false}));
    // A unit normal tilted 30 degrees downward. The point at z = 0.5 is only 0.433 from this
    // plane, so it would move if the contact were accepted.
    const QVVector3 ceiling(0, -0.5f, 0.8660254f);
    ExpectNear(Push({Contact({0, 0, 0}, ceiling)}, {0, 0, 0.5f}, &used), {0, 0, 0.5f});
    EXPECT_EQ(used, (std::vector<bool>{false}));
    // With facing set, a point behind the plane is left where it is.
    ExpectNear(Push({Contact({0, 0, 0}, kUp)}, {0, -0.25f, 0}, &used, true), {0, -0.25f, 0});
    EXPECT_EQ(used, (std::vector<bool>{false}));
}

TEST(ToolsPushOut, CornersSolveTwoAndThreePlanes) {
    // The contact points differ so that the planes stay separate. The start is 0.5 from floor and
    // wall, and (1, 1, 0) is 1 from both.
    ExpectNear(Push({Contact({0.5f, 0, 0}, kUp), Contact({0, 0.5f, 0}, kRight)}, {0.5f, 0.5f, 0}), {1, 1, 0});
    // Coinciding contact points merge into one plane.
    const QVVector3 merged = Push({Contact({0, 0, 0}, kUp), Contact({0, 0, 0}, kRight)}, {0.5f, 0.5f, 0});
    // The merged normal is the diagonal (0.707, 0.707, 0), so only the distance along it is
    // checked, not x and y separately.
    EXPECT_NEAR((merged.x + merged.y) * 0.70710678f, 1.0f, 1e-4f);
    ExpectNear(Push({Contact({0.5f, 0, 0.5f}, kUp), Contact({0, 0.5f, 0.5f}, kRight), Contact({0.5f, 0.5f, 0}, kFwd)},
                    {0.5f, 0.5f, 0.5f}),
               {1, 1, 1});
    // Walls facing each other closer than the diameter stop the solve.
    const QVVector3 squeezed = Push({Contact({-0.5f, 0, 0}, kRight), Contact({0.5f, 0, 0}, QVVector3(-1, 0, 0))}, {0, 0, 0});
    // The walls are 1 apart and the diameter is 2, so no position satisfies both; the point must
    // still end between them.
    EXPECT_LE(fabsf(squeezed.x), 0.5f);
}

// Units are 1024-based and ignore case: 1.5 * 1048576 = 1572864. "Default" yields the second
// argument, an unknown unit leaves the bare number, and text without a number gives 0.
TEST(Tools, SizeText) {
    struct {
        const char* text;
        int expected;
    } cases[] = {{"1.5 mb", 1572864}, {"512 KB", 524288}, {"Default", 77}, {"100", 100}, {"3 pages", 3},
                 {"64 bytes", 64},    {"none", 0}};
    for (const auto& c : cases) EXPECT_EQ(Tools_SizeToInt(c.text, 77), c.expected) << c.text;
}

TEST(Tools, SegmentsInTheGroundPlane) {
    float ta = -1, tb = -1;
    EXPECT_TRUE(Tools_LineToLineIntersect2D({0, 0, 0}, {2, 0, 0}, {1, 0, -1}, {1, 0, 1}, &ta, &tb));
    EXPECT_FLOAT_EQ(ta, 0.5f);
    EXPECT_FLOAT_EQ(tb, 0.5f);
    // Touching at an endpoint does not count as crossing, and neither do the parallel segments
    // below.
    EXPECT_FALSE(Tools_LineToLineIntersect2D({0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 0, 1}, nullptr, nullptr));
    EXPECT_FALSE(Tools_LineToLineIntersect2D({0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}, nullptr, nullptr));
}

TEST(Tools, SmallHelpers) {
    ExpectNear(Tools_Normalize2D({3, 7, 4}), {0.6f, 0, 0.8f});
    ExpectNear(Tools_Normalize2D({0, 5, 0}), {0, 0, 0});
    // An estimate, not the true length 5: 4.75 equals 4 + 3 / 4.
    EXPECT_FLOAT_EQ(Tools_ApproxMagnitude({3, 4, 0}), 4.75f);
    EXPECT_EQ(Tools_QuickStringCompare("level", "LEVEL"), 0);
    EXPECT_NE(Tools_QuickStringCompare("level", "lever"), 0);
    EXPECT_NE(Tools_QuickStringCompare("level", "bevel"), 0);
}

TEST(Tools, FrustumSweepAndInsideTests) {
    QVFrustum f = {};
    // One enabled plane: y >= 0 (normal up).
    f.planes_n[0] = QVVector4(0, 1, 0, 0);
    float t = -1;
    QVVector3 hit;
    QVVector4 plane;
    EXPECT_TRUE(Tools_SweepSphereFrustumIntersect(&f, {0, 5, 0}, {0, -5, 0}, 1.0f, &t, &hit, &plane, 1));
    // The centre falls from y = 5 to -5 and touches at y = 1, one radius above the plane: (5 - 1)
    // / 10 = 0.4. The reported hit is that centre.
    EXPECT_FLOAT_EQ(t, 0.4f);
    ExpectNear(hit, {0, 1, 0});
    EXPECT_FALSE(Tools_SweepSphereFrustumIntersect(&f, {0, 5, 0}, {0, 9, 0}, 1.0f, &t, &hit, &plane, 1));
    // The sphere straddles the plane, 0.5 inside with radius 1. The flag decides whether that
    // passes; when it is false, a direction pointing inward still lets it pass.
    EXPECT_TRUE(Tools_IsSphereInsideEnabledFrustumPlanes(&f, QVVector4(0, 0.5f, 0, 1), 1, true, nullptr));
    EXPECT_FALSE(Tools_IsSphereInsideEnabledFrustumPlanes(&f, QVVector4(0, 0.5f, 0, 1), 1, false, nullptr));
    const QVVector3 away(0, 1, 0);
    EXPECT_TRUE(Tools_IsSphereInsideEnabledFrustumPlanes(&f, QVVector4(0, 0.5f, 0, 1), 1, false, &away));
}

TEST(Tools, NamedLookupsOnAModel) {
    TestModel_Install();
    QVModel* model = TestModel_Add("arm", {"body"}, {}, {"R_ArmHand", "R_Arm_Hand", "hand"});
    // "R_ArmHand" is skipped because no underscore precedes "Hand", while "R_Arm_Hand" matches
    // ahead of the later whole name "hand".
    EXPECT_EQ(Tools_GetMatchingRefPointIndex(model, "Hand"), 1);
    QVModel* other = TestModel_Add("arm2", {"body"}, {}, {"R_ArmHand", "HAND"});
    EXPECT_EQ(Tools_GetMatchingRefPointIndex(other, "Hand"), 1);
    EXPECT_EQ(Tools_GetMatchingRefPointIndex(other, "Foot"), -1);
    EXPECT_EQ(Tools_GetMatchingRefPointIndex(nullptr, "Hand"), -1);
    EXPECT_EQ(Tools_GetMatchingSubobjectIndex(model, "body"), 0);
    // A missing subobject gives 65535, unlike the -1 of a missing reference point.
    EXPECT_EQ(Tools_GetMatchingSubobjectIndex(model, "lid"), 65535);
    QVModel_Destroy(model);
    QVModel_Destroy(other);
    TestModel_Uninstall();
}

TEST(Tools, SphereInTheViewCone) {
    Matrix camera = Matrix::identity;  // at the origin, looking along +z
    FrustumInfo info;
    CalcFustumInfo(&info, &camera, 1.5707963f, 1.5707963f);
    EXPECT_TRUE(SphereVisibilityTest(&camera, 1.0f, &info, {0, 0, 10}, 1.0f));
    EXPECT_FALSE(SphereVisibilityTest(&camera, 1.0f, &info, {0, 0, -10}, 1.0f));
    EXPECT_FALSE(SphereVisibilityTest(&camera, 1.0f, &info, {20, 0, 10}, 1.0f));
    // With 90 degree angles the view is 10 wide to each side at depth 10. This centre lies about
    // 0.35 outside the side plane, less than the radius, so the sphere still shows; at x = 20 it
    // is about 7.07 outside.
    EXPECT_TRUE(SphereVisibilityTest(&camera, 1.0f, &info, {10.5f, 0, 10}, 1.0f));
    EXPECT_FALSE(SphereVisibilityTest(&camera, 1.0f, &info, {0, 20, 10}, 1.0f));
}

}  // namespace
