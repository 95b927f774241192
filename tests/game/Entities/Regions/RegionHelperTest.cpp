// Region volumes read from inline "region" blocks: spheres, oriented boxes
// and vertical prisms, the point test with and without a carrying matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "game/Entities/Regions/RegionHelper.h"
#include "support/TestIni.h"

namespace {

// An owner record holding one region, as the region entities hold theirs.
class RegionOwnerReflect : public GameEntityReflect {
public:
    RegionReflect region;
    int ReflectAll(QVIniLine* line, ReflectMethod method) override {
        if (ReflectClass(line, region, method, "region")) return 1;
        return GameEntityReflect::ReflectAll(line, method);
    }
};

class RegionTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (loaded) owner.Deinit();
    }
    // Reads section `name` of `text` into the owner and resolves its region.
    RegionReflect* Read(const char* text, const char* name = "Owner") {
        if (!ini.Load(text)) return nullptr;
        owner.Init();
        loaded = true;
        for (QVIniLine* l : ini.Lines(name)) owner.LoadLine(l);
        owner.LoadDone();
        RegionHelper::Resolve(&owner.region);
        return &owner.region;
    }
    bool In(float x, float y, float z, Matrix* m = nullptr, QVVector3* offset = nullptr) {
        return RegionHelper::IsTargetWithin(&owner.region, QVVector3(x, y, z), m, offset);
    }

    TestIni ini;
    RegionOwnerReflect owner;
    bool loaded = false;
};

TEST_F(RegionTest, NullAndEmptyRegionsHoldNothing) {
    RegionHelper::Resolve(nullptr);
    EXPECT_FALSE(RegionHelper::IsTargetWithin(nullptr, QVVector3::zero, nullptr, nullptr));
    RegionReflect* r = Read("[Owner]\nregion\n{\n    unknownKey = 1\n}\n");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->iSphereDataCount + r->iBoxDataCount + r->iPolyDataCount, 0);
    EXPECT_FALSE(In(0, 0, 0));
}

// Each kind of volume is consulted; a point in none of them is outside.
TEST_F(RegionTest, SpheresBoxesAndPrismsEachHoldTheirOwnPoints) {
    RegionReflect* r = Read(R"([Owner]
region
{
    SphereData
    {
        vSphere = 0 0 0 10
    }
    pSphereData
    {
        vSphere = 500 0 0
    }
    pBoxData
    {
        volume = 0 0 0 1 10 5 2
        mLocalToWorld = 0 0 -1 0 0 1 0 0 1 0 0 0 100 0 0 1
    }
    PolyData
    {
        pPoints = 1000 0 0
        pPoints = 1100 50 0
        pPoints = 1100 0 100
        pPoints = 1000 0 100
    }
}
)");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->iSphereDataCount, 2);
    ASSERT_EQ(r->iBoxDataCount, 1);
    ASSERT_EQ(r->iPolyDataCount, 1);
    EXPECT_FLOAT_EQ(r->pSphereData[1].vSphere.w, 1.0f);  // three values: radius 1
    EXPECT_FLOAT_EQ(r->pPolyData[0].fTop, 50.0f);
    EXPECT_FLOAT_EQ(r->pPolyData[0].fBottom, 0.0f);

    struct Case {
        float x, y, z;
        bool in;
    };
    const Case cases[] = {
        {9.99f, 0, 0, true},    {10, 0, 0, false},  // the sphere's surface is outside
        {500.5f, 0, 0, true},   {501, 0, 0, false},
        // The box turned a quarter about y: its 10 half-size runs along world z.
        {100, 0, 9.5f, true},   {100, 0, 10, true},  // on a face: inside
        {100, 0, 10.01f, false}, {109, 0, 0, false},  // inside if it were not turned
        {100, 5, -10, true},    {100, 5.01f, 0, false},
        {1050, 25, 50, true},   {1050, 50, 50, true}, {1050, 0, 50, true},  // top and bottom heights count
        {1050, 50.01f, 50, false}, {1050, -0.01f, 50, false}, {1150, 10, 50, false},
        {300, 0, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(In(c.x, c.y, c.z), c.in) << c.x << " " << c.y << " " << c.z;
}

// The world box round a region only spares the volume tests of far points:
// every point answers as the volumes themselves answer, on their faces too,
// for turned, scaled and skewed boxes (a skewed frame gets no box).
TEST_F(RegionTest, TheBoundingBoxNeverChangesAnAnswer) {
    struct Case {
        const char* what;
        const char* volumes;
        bool bounded;
    } const cases[] = {
        {"spheres", "SphereData\n{\n    vSphere = 10 20 30 15\n}\nSphereData\n{\n    vSphere = -40 0 0 5\n}\n", true},
        {"a turned box", "BoxData\n{\n    volume = 0 0 0 1 10 5 2\n    mLocalToWorld = 0.6 0 -0.8 0 0 1 0 0 0.8 0 0.6 0 100 0 0 1\n}\n", true},
        {"a scaled box", "BoxData\n{\n    volume = 0 0 0 1 10 5 2\n    mLocalToWorld = 0.5 0 0 0 0 2 0 0 0 0 1 0 5 5 5 1\n}\n", true},
        {"a skewed box", "BoxData\n{\n    volume = 0 0 0 1 10 5 2\n    mLocalToWorld = 1 0.5 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n", false},
        {"a prism", "PolyData\n{\n    pPoints = 0 0 0\n    pPoints = 30 12 0\n    pPoints = 0 -3 20\n}\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestIni text;
        ASSERT_TRUE(text.Load(std::string("[Owner]\nregion\n{\n") + c.volumes + "}\n"));
        RegionOwnerReflect own;
        own.Init();
        for (QVIniLine* l : text.Lines("Owner")) own.LoadLine(l);
        own.LoadDone();
        RegionHelper::Resolve(&own.region);
        RegionReflect* r = &own.region;
        auto In = [r](float x, float y, float z) { return RegionHelper::IsTargetWithin(r, QVVector3(x, y, z), nullptr, nullptr); };
        EXPECT_EQ(r->bBoundsSet, c.bounded);
        int inside = 0;
        for (float x = -60.0f; x <= 120.0f; x += 1.0f)
            for (float y = -12.0f; y <= 40.0f; y += 1.0f)
                for (float z = -10.0f; z <= 50.0f; z += 0.5f) {
                    r->bBoundsSet = c.bounded;
                    const bool bounded = In(x, y, z);
                    r->bBoundsSet = false;
                    ASSERT_EQ(bounded, In(x, y, z)) << x << " " << y << " " << z;
                    inside += bounded;
                }
        EXPECT_GT(inside, 0);
        r->bBoundsSet = c.bounded;
        EXPECT_FALSE(In(5000, 0, 0));
        own.Deinit();
    }
}

// The crossing count works for either winding and for concave outlines.
TEST_F(RegionTest, PrismsOfEitherWindingAndConcaveOutlines) {
    RegionReflect* r = Read(R"([Owner]
region
{
    PolyData
    {
        pPoints = 0 0 0
        pPoints = 100 0 0
        pPoints = 100 0 100
        pPoints = 0 0 100
    }
    PolyData
    {
        pPoints = 200 0 0
        pPoints = 200 0 100
        pPoints = 300 0 100
        pPoints = 300 0 0
    }
    PolyData
    {
        pPoints = 400 0 0
        pPoints = 600 0 0
        pPoints = 600 100 100
        pPoints = 500 0 100
        pPoints = 500 0 200
        pPoints = 400 0 200
    }
    PolyData
    {
        pPoints = 700 0 0
    }
    PolyData
    {
    }
}
)");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->iPolyDataCount, 5);
    EXPECT_EQ(r->pPolyData[2].iPointCount, 6);
    EXPECT_EQ(r->pPolyData[4].iPointCount, 0);
    EXPECT_LT(r->pPolyData[4].fTop, -1e38f);  // no corners: below every point
    EXPECT_TRUE(In(50, 0, 50));
    EXPECT_TRUE(In(250, 0, 50));
    EXPECT_FALSE(In(150, 0, 50));
    EXPECT_TRUE(In(450, 50, 150));   // the L's long arm
    EXPECT_TRUE(In(550, 50, 50));    // its foot
    EXPECT_FALSE(In(550, 50, 150));  // the notch
    EXPECT_FALSE(In(700, 0, 0));     // one corner: a degenerate edge only
    EXPECT_FALSE(In(-50, 0, 50));
}

// A carrying matrix turns spheres about the world origin, carries boxes
// whole, and leaves prisms where they are.
TEST_F(RegionTest, MatrixAndOffsetArguments) {
    ASSERT_TRUE(Read(R"([Owner]
region
{
    SphereData
    {
        vSphere = 100 0 0 10
    }
    BoxData
    {
        volume = 0 0 0 1 10 10 10
        mLocalToWorld = 1 0 0 0 0 1 0 0 0 0 1 0 0 0 300 1
    }
    PolyData
    {
        pPoints = -1000 0 -1000
        pPoints = -900 0 -1000
        pPoints = -900 0 -900
        pPoints = -1000 10 -900
    }
}
)"));
    Matrix m = Matrix::identity;
    m.SetRotationYaw(1.5707964f);
    m.SetTranslation(QVVector3(1000, 0, 0));
    const QVVector3 sphereAt = ApplyRotMatrix(QVVector3(100, 0, 0), &m);
    const QVVector3 boxAt = QVMath_ApplyMatrix(QVVector3(0, 0, 300), m);
    EXPECT_TRUE(In(sphereAt.x, sphereAt.y, sphereAt.z, &m));
    EXPECT_FALSE(In(sphereAt.x + 1000, sphereAt.y, sphereAt.z, &m));  // the translation is not added
    EXPECT_FALSE(In(100, 0, 0, &m));
    EXPECT_TRUE(In(boxAt.x, boxAt.y, boxAt.z, &m));
    EXPECT_FALSE(In(0, 0, 300, &m));
    EXPECT_TRUE(In(-950, 5, -950, &m));  // the prism ignores the matrix

    // With an offset the sphere's centre moves before it turns.
    QVVector3 offset(0, 0, 50);
    const QVVector3 moved = ApplyRotMatrix(QVVector3(100, 0, 50), &m);
    EXPECT_TRUE(In(moved.x, moved.y, moved.z, &m, &offset));
    EXPECT_FALSE(In(sphereAt.x, sphereAt.y, sphereAt.z, &m, &offset));
    // A box with matrix and offset turns about the matrix's origin, without
    // the matrix's translation; the offset leaves it where it is.
    const QVVector3 trapBox = ApplyRotMatrix(QVVector3(0, 0, 300), &m);
    EXPECT_TRUE(In(trapBox.x, trapBox.y, trapBox.z, &m, &offset));
    EXPECT_FALSE(In(boxAt.x, boxAt.y, boxAt.z, &m, &offset));
}

// A second "region" block replaces the first; a short "volume" line is
// refused, and a box without one takes a bounding radius from its size.
TEST_F(RegionTest, RereadBlocksShortVolumesAndBoxesWithoutVolume) {
    ASSERT_TRUE(Read(R"([Owner]
region
{
    SphereData
    {
        vSphere = 0 0 0 10
    }
}
= region
{
    BoxData
    {
        volume = 500 0 0 1 10 10 10
        mLocalToWorld = 1 0 0 0 0 1 0 0 0 0 1 0 500 0 0 1
    }
}
[Short]
volume = 1 2 3 4 5 6
)"));
    EXPECT_EQ(owner.region.iSphereDataCount, 0);
    EXPECT_EQ(owner.region.iBoxDataCount, 1);
    EXPECT_FALSE(In(0, 0, 0));
    EXPECT_TRUE(In(505, 0, 0));

    BoxData box;
    box.Init();
    EXPECT_EQ(box.LoadLine(ini.Lines("Short")[0]), 0);
    EXPECT_FLOAT_EQ(box.volume.v2.x, 0.0f);
    box.volume = {QVVector3::zero, QVVector3(2, 4, 4)};
    RegionReflect bare;
    bare.pBoxData = &box;
    bare.iBoxDataCount = 1;
    RegionHelper::Resolve(&bare);
    EXPECT_FLOAT_EQ(box.volume.v1.w, 3.0f);
    bare.pBoxData = nullptr;
    bare.iBoxDataCount = 0;
    box.Deinit();
}

TEST(RegionHelper2D, SidesAreStrict) {
    const QVVector3 d = RegionHelper::Sub2D(QVVector3(1, 5, 1), QVVector3(3, -7, 2));
    EXPECT_EQ(d.x, 2.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 1.0f);
    EXPECT_TRUE(RegionHelper::IsCounterClockWise(QVVector3(1, 0, 0), QVVector3(0, 0, 1)));
    EXPECT_FALSE(RegionHelper::IsCounterClockWise(QVVector3(0, 0, 1), QVVector3(1, 0, 0)));
    EXPECT_FALSE(RegionHelper::IsCounterClockWise(QVVector3(1, 0, 1), QVVector3(2, 0, 2)));  // in line
}

}  // namespace
