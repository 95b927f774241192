/*
 * Checks how named view volumes are read from an ini section, placed on a model and tested against
 * points and spheres. Loading fills a list of records with their projections; CalculateFrustums
 * then turns them into world planes for one model matrix, and GetFrustum hands out the planes and
 * the apex by name. That order matters: the planes describe the matrix last passed in, so the
 * tests recalculate after each move. Half the cases concern bad input, such as repeated names,
 * missing sections and volumes that can hold nothing.
 */
#include "game/Camera/TargetFrustumManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "support/RefPointModel.h"
#include "support/TestIni.h"

namespace {

// Five records count, numbered in file order: Cone 0, Up 1, CONE 2, Flat 3, Inverted 4. Elsewhere
// lies in another section and the comment line isn't a record, so neither may shift those numbers.
// Flat has no width, and Inverted has no depth because its two distances are equal.
const char* const kFrustumFile = R"(
[Other]
pFrustum
{
    pName = "Elsewhere"
}
[TargetFrustumList]
comment = "not a record"
TargetFrustum
{
    pName = "Cone"
    nearDistance = 100
    farDistance = 1100
    xAngle = 45
    yAngle = 45
}
pFrustum
{
    pName = "Up"
    pRefPointName = "z_Head"
    localOffset = 10 20 30
    nearDistance = 10
    farDistance = 1000
    xAngle = 30
    yAngle = 30
    pitchAngle = 90
}
TargetFrustum
{
    pName = "CONE"
    nearDistance = 1
    farDistance = 2
    xAngle = 1
    yAngle = 1
}
TargetFrustum
{
    pName = "Flat"
    nearDistance = 100
    farDistance = 1000
    xAngle = 0
    yAngle = 45
}
TargetFrustum
{
    pName = "Inverted"
    nearDistance = 500
    farDistance = 500
    xAngle = 30
    yAngle = 30
}
)";

// The planes face inwards and have unit normals, so each sum is a distance in units, positive
// inside. A sphere is rejected only when it lies wholly behind some plane; with radius 0 this is a
// plain point test, and a point on a plane counts as held.
bool FrustumHolds(const QVFrustum* f, const QVVector3& p, float radius = 0.0f) {
    for (const QVVector4& pl : f->planes_n)
        if (pl.x * p.x + pl.y * p.y + pl.z * p.z + pl.w < -radius) return false;
    return true;
}

// Each test starts from a manager loaded with the text above and keeps what loading printed, so
// the warnings can be checked later.
class TargetFrustumManagerTest : public ::testing::Test {
protected:
    TargetFrustumManager manager;
    TestIni ini{kFrustumFile};
    std::string report;
    void SetUp() override {
        testing::internal::CaptureStdout();
        const bool loaded = manager.LoadFromIni(&ini.ini);
        // Capture ends before the assertion, so a failed load can't leave the output redirected
        // for later tests.
        report = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
    }
    // Returns null and leaves the apex alone for an unknown name. The planes are only meaningful
    // after CalculateFrustums.
    const QVFrustum* Planes(const char* name, QVVector3* apex = nullptr) {
        TargetFrustumInfo info;
        if (!manager.GetFrustum(name, &info)) return nullptr;
        if (apex) *apex = info.vSrcPos;
        return info.pFrustum;
    }
};

TEST_F(TargetFrustumManagerTest, TheProjectionMapsNearToFar) {
    ASSERT_EQ(manager.Find("Cone"), 0);
    const Matrix& p = manager.m_pInternal[0].projectionMatrix;
    // For near 100 and far 1100 the depth scale is 1100 / (1100 - 100) = 1.1 and the depth offset
    // -100 * 1.1 = -110, so depth 100 maps to 0. The half-angles of 45 degrees give 1 / tan 45 = 1
    // for both sides.
    const float expect[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.1f, 1}, {0, 0, -110, 1}};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(p.m[r][c], expect[r][c], 1e-5f) << r << "," << c;
}

// Records in file order from either key; other lines and sections are not
// records; names match ignoring case, the first of two equal ones winning.
TEST_F(TargetFrustumManagerTest, RecordsAreFoundByNameIgnoringCase) {
    // The repeated name and the two empty frustums are counted as well; a bad record keeps its
    // place in the list.
    EXPECT_EQ(manager.GetFrustumCount(), 5);
    struct Case {
        const char* name;
        // -1 stands for not found, which also covers an empty and a null name.
        int index;
    } cases[] = {{"Cone", 0}, {"cone", 0}, {"CONE", 0}, {"up", 1}, {"Flat", 3},
                 {"Elsewhere", -1}, {"not a record", -1}, {"", -1}, {nullptr, -1}};
    for (const Case& c : cases) EXPECT_EQ(manager.Find(c.name), c.index) << (c.name ? c.name : "null");

    TargetFrustumInfo info;
    info.pFrustum = nullptr;
    EXPECT_FALSE(manager.GetFrustum("Missing", &info));
    EXPECT_EQ(info.pFrustum, nullptr) << "an unknown name changes nothing";
    // A static call, yet it has to reach this manager's own record; the unknown name after it must
    // do nothing.
    TargetFrustumManager::DebugEnable("up", true);
    TargetFrustumManager::DebugEnable("Missing", true);
    EXPECT_TRUE(manager.m_pInternal[1].bDraw);
    EXPECT_FALSE(manager.m_pInternal[0].bDraw);

    TestIni none("[Frustums]\nTargetFrustum\n{\n    pName = \"Cone\"\n}\n");
    EXPECT_FALSE(manager.LoadFromIni(&none.ini));
    // A failed load also drops the earlier records, so no frustum from the previous file can still
    // be found.
    EXPECT_EQ(manager.Find("Cone"), -1) << "without the section there are no frustums";
    EXPECT_FALSE(manager.LoadFromIni(nullptr));
    EXPECT_EQ(manager.GetFrustumCount(), 0);
}

// With no ref point, offset or pitch the apex is the model's position and the
// axis its facing (minus the matrix's z row), whatever way the model turns.
TEST_F(TargetFrustumManagerTest, AFrustumFollowsTheModelsFacing) {
    for (float yaw : {0.0f, 1.0f, -2.5f}) {
        SCOPED_TRACE(yaw);
        Matrix m = Matrix::identity;
        m.SetRotationYaw(yaw);
        m.SetTranslation(QVVector3(1000, 50, -300));
        // No model is given, so the apex comes from the matrix alone.
        manager.CalculateFrustums(nullptr, m);
        QVVector3 apex;
        const QVFrustum* f = Planes("Cone", &apex);
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR((apex - m.Translation3()).Magnitude(), 0.0f, 1e-3f);
        const QVVector3 ahead = -m.ZAxis3(), right = m.XAxis3(), up = m.YAxis3();
        const QVVector3 at = m.Translation3();
        // At 600 ahead, half-angles of 45 degrees make the frustum reach 600 to each side, so 500
        // is inside and 700 outside. Along the axis the limits are 100 and 1100: 50 and 1200 are
        // out, 1050 is in.
        struct Point {
            QVVector3 p;
            bool inside;
        } points[] = {
            {at + ahead * 600, true},           {at + ahead * 50, false},  // before the near plane
            {at + ahead * 1050, true},          {at + ahead * 1200, false},  // past the far plane
            {at - ahead * 600, false},          {at + ahead * 600 + right * 500, true},
            {at + ahead * 600 - right * 700, false}, {at + ahead * 600 + up * 500, true},
            {at + ahead * 600 - up * 700, false},
        };
        for (const Point& p : points) EXPECT_EQ(FrustumHolds(f, p.p), p.inside) << p.p.x << " " << p.p.y << " " << p.p.z;
    }
}

// A ref point moves the apex, the offset goes along the model's axes (z
// forward) and the pitch tilts the axis: 90 degrees looks straight up.
TEST_F(TargetFrustumManagerTest, ARefPointOffsetAndPitchPlaceTheFrustum) {
    RefPointModel model({{"z_Head", QVVector3(0, 170, 0)}});
    Matrix m = Matrix::identity;
    // A quarter turn makes the model's axes differ from the world's, so an offset applied along
    // the wrong ones would show.
    m.SetRotationYaw(3.14159265f / 2);
    m.SetTranslation(QVVector3(100, 0, 200));
    model.inst.world = m;
    manager.CalculateFrustums(model.Model(), m);
    QVVector3 apex;
    const QVFrustum* f = Planes("Up", &apex);
    ASSERT_NE(f, nullptr);
    // The ref point lies on the turning axis, so the yaw leaves it alone and only the translation
    // is added: (100, 0, 200) + (0, 170, 0).
    const QVVector3 head = QVVector3(100, 170, 200);
    const QVVector3 expect = head + m.XAxis3() * 10 + m.YAxis3() * 20 - m.ZAxis3() * 30;
    EXPECT_NEAR((apex - expect).Magnitude(), 0.0f, 1e-3f);
    // 500 lies between the near 10 and the far 1000, straight along the tilted axis. The model's
    // facing is 90 degrees off that axis, far beyond the half-angle of 30.
    EXPECT_TRUE(FrustumHolds(f, apex + QVVector3(0, 500, 0)));
    EXPECT_FALSE(FrustumHolds(f, apex - m.ZAxis3() * 500)) << "the facing is out of a frustum that looks up";

    // A ref point the model lacks leaves the apex at the model's position.
    RefPointModel bare({{"z_Hand", QVVector3(0, 50, 0)}});
    // The offset still applies without the ref point; only the 170 of the head's height is lost.
    bare.inst.world = m;
    manager.CalculateFrustums(bare.Model(), m);
    Planes("Up", &apex);
    EXPECT_NEAR((apex - (m.Translation3() + m.XAxis3() * 10 + m.YAxis3() * 20 - m.ZAxis3() * 30)).Magnitude(), 0.0f,
                1e-3f);
}

// A half-angle of 0, or a far distance not beyond the near one, makes a
// frustum that holds nothing, with finite planes, reported when loaded.
TEST_F(TargetFrustumManagerTest, AFrustumThatCanHoldNothingIsEmptyAndReported) {
    EXPECT_NE(report.find("\"Flat\" holds nothing"), std::string::npos) << report;
    EXPECT_NE(report.find("\"Inverted\" holds nothing"), std::string::npos) << report;
    EXPECT_EQ(report.find("\"Cone\""), std::string::npos) << report;
    Matrix m = Matrix::identity;
    m.SetTranslation(QVVector3(5, 6, 7));
    manager.CalculateFrustums(nullptr, m);
    for (const char* name : {"Flat", "Inverted"}) {
        SCOPED_TRACE(name);
        const QVFrustum* f = Planes(name);
        ASSERT_NE(f, nullptr);
        // A zero angle or an equal near and far would divide by zero in an ordinary projection, so
        // the planes are checked for infinities and NaNs.
        for (int i = 0; i < 6; i++)
            for (float v : {f->planes[i].x, f->planes[i].y, f->planes[i].z, f->planes[i].w,
                            f->planes_n[i].x, f->planes_n[i].w})
                EXPECT_TRUE(std::isfinite(v));
        // The first point is 500 straight ahead of the apex, where a sound frustum would hold it.
        // Even a radius of 1e9 must not make the empty one accept a sphere.
        for (const QVVector3& p : {QVVector3(5, 6, -493), QVVector3(5, 6, 7), QVVector3()})
            for (float r : {0.0f, 1000.0f, 1.0e9f}) EXPECT_FALSE(FrustumHolds(f, p, r));
        // The engine's own sphere test must agree with the helper above.
        EXPECT_EQ(QVFrustum_IsSphereVisible(*f, QVVector4(5, 6, -493, 100), Matrix::identity), 0);
    }
}

// The sample disc's file: every frustum the targeting asks for is there and
// holds something.
TEST(TargetFrustumSample, TheSampleFileBuildsEveryFrustum) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/TargetFrustum.ini");
    std::stringstream text;
    text << in.rdbuf();
    TestIni ini(text.str());
    TargetFrustumManager manager;
    testing::internal::CaptureStdout();
    // A sample file that can't be opened gives an empty text without the section, so the load
    // fails here.
    ASSERT_TRUE(manager.LoadFromIni(&ini.ini));
    // Loading prints a line for each frustum that holds nothing, so silence means that none of the
    // sample's is empty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const char* name : {"JumpLock", "JumpLockSmall", "RailEndPoint", "SlideTarget", "JumpLock_LowGravity",
                             "JumpLockSmall_LowGravity", "RailEndPoint_LowGravity", "SlideTarget_LowGravity"})
        EXPECT_GE(manager.Find(name), 0) << name;
}

}  // namespace
