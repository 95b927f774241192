// FFT wave normal maps, water types from "water.ini" and the ocean's waves.
#include "qv/core/FrameGlobals.h"
#include "qv/render/QVFFTWater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "IniCompiler.h"
#include "ModelFixture.h"
#include "MinTool.h"
#include "RkvWriter.h"
#include "platform/DVD.h"
#include "platform/GX.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/render/QVMat_QV2_Standard.h"
#include "qv/render/QVOcean.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "support/TempFolders.h"

namespace {

// FFT2D works in place on a row-by-row grid. A single one at the origin holds every frequency
// equally and without phase, so each cell must become exactly 1; this also shows that the result
// is not divided by the 1024 cells.
TEST(FFTNormalMapTest, ASingleOneAtTheOriginTransformsToOnesEverywhere) {
    static ComplexNumber g[32][32];
    for (auto& row : g)
        for (auto& c : row) c = ComplexNumber{0, 0};
    g[0][0] = ComplexNumber{1, 0};
    QVFFTNormalMap::FFT2D(32, &g[0][0]);
    for (auto& row : g)
        for (auto& c : row) {
            EXPECT_NEAR(c.rPart, 1.0f, 1e-5f);
            EXPECT_NEAR(c.iPart, 0.0f, 1e-5f);
        }
    // One wave along x: the inverse transform (exponent +) of cell (0, 1).
    for (auto& row : g)
        for (auto& c : row) c = ComplexNumber{0, 0};
    // Cell (0, 1) is one wave along the columns, the same in every row, so row 3 serves as well as
    // row 0. At j = 5 the angle is 56.25 degrees, giving about 0.556 and +0.831; the opposite
    // exponent would turn the sign of the imaginary part.
    g[0][1] = ComplexNumber{1, 0};
    QVFFTNormalMap::FFT2D(32, &g[0][0]);
    for (int j = 0; j < 32; j += 5) {
        EXPECT_NEAR(g[3][j].rPart, std::cos(2 * 3.14159265f * j / 32), 1e-4f);
        EXPECT_NEAR(g[3][j].iPart, std::sin(2 * 3.14159265f * j / 32), 1e-4f);
    }
}

// Makes a map with fixed wind and patch values and builds its starting waves. The caller owns the
// map and must delete it.
QVFFTNormalMap* MakeMap(int seed, float directionality) {
    QVFFTNormalMap* m = new QVFFTNormalMap{};
    m->gravity = 9.8f;
    m->patchWidth = 4.0f;
    m->windAngle = 208.0f;
    m->windSpeed = 3.2311f;
    m->overallWaveHeight = 0.0015f;
    m->smoothness = 0.02f;
    m->directionality = directionality;
    m->waterDepth = 1.0f;
    m->randomSeed = seed;
    // The shared seed is set again right before BuildWave, so a second map with the same seed does
    // not carry on from where the first one left the generator.
    gRandomSeed = seed;
    m->BuildWave();
    return m;
}

TEST(FFTNormalMapTest, OneSeedGivesIdenticalMapsAndTheCentreStaysStill) {
    QVFFTNormalMap* a = MakeMap(99, 1.0f);
    QVFFTNormalMap* b = MakeMap(99, 1.0f);
    QVFFTNormalMap* c = MakeMap(100, 1.0f);
    // Compared byte by byte, since one seed must give the same bits and not just close values.
    // Cell (0, 0) is the zero frequency; were it not 0, it would add a constant offset to the
    // whole surface.
    EXPECT_EQ(memcmp(a->HK0, b->HK0, sizeof a->HK0), 0);
    EXPECT_NE(memcmp(a->HK0, c->HK0, sizeof a->HK0), 0);
    EXPECT_EQ(a->HK0[0][0].rPart, 0.0f);
    EXPECT_EQ(a->HK0[0][0].iPart, 0.0f);
    gUpdateTimeDelta = 0.5f;
    // Both maps take the same half second, so the normals must still agree bit for bit after the
    // step, and the time is 0 + 0.5.
    a->Update();
    b->Update();
    EXPECT_EQ(memcmp(a->N, b->N, sizeof a->N), 0);
    EXPECT_FLOAT_EQ(a->time, 0.5f);
    // Directionality: 2 counts every direction fully, 0.5 halves waves against the wind.
    QVFFTNormalMap* all = MakeMap(1, 2.0f);
    EXPECT_FLOAT_EQ(all->GetDirectionScale(0.3f, -0.5f), 1.0f);
    delete all;
    // The sign of the second argument chooses the case. With directionality 0.5, a value of -0.5
    // turns 0.25 into 0.25 * 0.5 = 0.125, while +0.5 leaves 0.25 as it is. At 2, above, even a
    // negative value gives 1.
    QVFFTNormalMap* h = MakeMap(1, 0.5f);
    EXPECT_FLOAT_EQ(h->GetDirectionScale(0.25f, -0.5f), 0.125f);
    EXPECT_FLOAT_EQ(h->GetDirectionScale(0.25f, 0.5f), 0.25f);
    delete a;
    delete b;
    delete c;
    delete h;
}

// Each section is a water type looked for in the mesh's sub-object names. River sets just one
// colour component, so its other values show the defaults, and Lake is there to match nothing.
const char* kWater =
    "[Pool]\nbaseColor = 0.1 0.2 0.3 0.4\nrandomSeed = 5\nuseSkyMap = sky\nspecularPower = 8\n"
    "[River]\nwaterRed = 0.5\n"
    "[Ocean_Deep]\nWaveHeight = 0.02\nwindAngle = 90\n"
    "[Lake]\nspecularPower = 3\n";

// Serves a compiled water.ini and a mesh of four quads from memory. A test may replace either one,
// as long as it does so before QVFFTWater's Init, which picks up the sections and the mesh.
class WaterTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gUpdateTimeDelta = 1.0f / 60.0f;  // the waves step by the frame time
        Texture::InitModule();
        std::vector<uint8_t> bni;
        std::string err;
        ASSERT_TRUE(Ini_Compile(kWater, "water.ini", &bni, &err)) << err;
        gModelFixtureFiles["water.ini.bni"] = bni;
        // Sub-objects 0 to 3, in the order of the names. The quads lie 10 units apart along x,
        // which the draw tests use to tell them apart.
        Add("sea", Quads(4, {"wet"}, {"pool_a", "BigPool01", "ocean_deep_1", "river"}), "");
        QVFFTWater::InitModule();
    }
    void TearDown() override {
        QVFFTWater::DeinitModule();
        // Destroyed models wait to be removed, so the removal runs before the texture list is
        // searched; a model still waiting could keep a texture alive.
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        // With a start of 0, rfind can match only at the front of the name, so it gives 0 exactly
        // for names that begin with "FFT_". Such a texture belongs to a water that a test did not
        // take down fully.
        for (Texture* t = Texture_pTextures; t; t = t->pNext)
            EXPECT_NE(std::string(t->name).rfind("FFT_", 0), 0u) << "a water texture was left behind: " << t->name;
        ModelFixture::TearDown();
    }
};

TEST_F(WaterTest, SectionsMatchSubObjectNamesAndOceanSectionsMakeTheOcean) {
    QVFFTWater* w = new QVFFTWater;
    w->Init("sea");
    ASSERT_EQ(w->numTypes, 2);  // Pool and River; Lake matches nothing
    QVFFTWaterType& pool = w->waterType[0];
    EXPECT_STREQ(pool.realTypeName, "Pool");
    // The section name may stand anywhere in the sub-object name and in either case: "Pool" is
    // found in both "pool_a" and "BigPool01".
    EXPECT_TRUE(pool.bUsed[0] && pool.bUsed[1]);
    EXPECT_FALSE(pool.bUsed[2]);
    EXPECT_EQ(pool.baseColor.w, 0.4f);
    EXPECT_EQ(pool.specularPower, 8);
    // River gives no specularPower, so 16 is the default; its waterRed lands in the x of the base
    // colour.
    EXPECT_EQ(w->waterType[1].specularPower, 16);
    EXPECT_EQ(w->waterType[1].baseColor.x, 0.5f);
    EXPECT_EQ(pool.normalMap.randomSeed, 5);
    ASSERT_TRUE(w->pOcean);
    EXPECT_TRUE(w->pOcean->bUsed[2]);
    EXPECT_FLOAT_EQ(w->pOcean->overallHeight, 0.02f);
    EXPECT_TRUE(w->pOcean->pWhiteTexture);
    // Each slot of pWaterTypes heads the chain of the types that share one name.
    EXPECT_EQ(pWaterTypes[0], &pool);
    // A second chunk's Pool joins the chain; the first animates both.
    QVFFTWater* w2 = new QVFFTWater;
    w2->Init("sea");
    EXPECT_EQ(pool.pNext, &w2->waterType[0]);
    // A visible list starts with its count and ends with 0xFFFF. The low bits of an entry are the
    // sub-object's index; a set top bit, as in 0x8001 for index 1, is carried over into the type's
    // own list.
    const unsigned short visible[] = {2, 0x8001, 3, 0xFFFF};
    w2->Draw(visible, 0);
    EXPECT_EQ(w2->waterType[0].currentVisible[0], 1);
    EXPECT_EQ(w2->waterType[0].currentVisible[1], 0x8001);
    EXPECT_EQ(w2->waterType[1].currentVisible[0], 1);  // river is sub-object 3
    // Draw just notes what is visible; ManagedDraw does the work and empties the lists for the
    // next frame. The second chunk alone is visible here, yet the time moves on in the chain's
    // head and stays 0 in the second Pool.
    QVFFTWater::ManagedDraw();
    EXPECT_EQ(QVFFTWater::numTypesVisible, 2);
    EXPECT_GT(pool.normalMap.time, 0.0f);
    EXPECT_EQ(w2->waterType[0].normalMap.time, 0.0f);
    EXPECT_EQ(w2->waterType[0].currentVisible[0], 0);
    // Unloading the first leaves the second as head.
    w->Deinit();
    delete w;
    EXPECT_EQ(pWaterTypes[0], &w2->waterType[0]);
    w2->Deinit();
    delete w2;
    // With both chunks gone no slot may keep a pointer, since the types lived inside the deleted
    // waters.
    for (QVFFTWaterType* t : pWaterTypes) EXPECT_EQ(t, nullptr);
}

// The eleventh type is still made and counted, but it gets no slot in pWaterTypes and so does not
// animate.
TEST_F(WaterTest, AnEleventhNameIsRefusedWithAMessage) {
    std::string ini;
    std::vector<std::string> names;
    // The x at the end keeps the names from matching one another: without it, "w1" would also be
    // found in "w10".
    for (int i = 0; i < 11; i++) {
        ini += "[w" + std::to_string(i) + "x]\n";
        names.push_back("w" + std::to_string(i) + "x");
    }
    std::vector<uint8_t> bni;
    std::string err;
    ASSERT_TRUE(Ini_Compile(ini, "water.ini", &bni, &err)) << err;
    gModelFixtureFiles["water.ini.bni"] = bni;
    Add("lakes", Quads(11, {"wet"}, names), "");
    testing::internal::CaptureStdout();
    QVFFTWater* w = new QVFFTWater;
    w->Init("lakes");
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_EQ(w->numTypes, 11);
    EXPECT_NE(said.find("more than 10 water names; w10x does not animate"), std::string::npos) << said;
    for (int i = 0; i < 10; i++) EXPECT_EQ(pWaterTypes[i], &w->waterType[i]);
    w->Deinit();
    delete w;
    for (QVFFTWaterType* t : pWaterTypes) EXPECT_EQ(t, nullptr);
}

// The name has 44 characters and is cut to 28, "a_very_long_water_name_over_". The sub-object
// carries the full name with "_1" after it and must still be matched.
TEST_F(WaterTest, ALongSectionNameIsCutAndItsMaterialsStillGo) {
    const std::string name = "a_very_long_water_name_over_forty_characters";
    std::vector<uint8_t> bni;
    std::string err;
    ASSERT_TRUE(Ini_Compile("[" + name + "]\nspecularPower = 4\n", "water.ini", &bni, &err)) << err;
    gModelFixtureFiles["water.ini.bni"] = bni;
    Add("long", Quads(1, {"wet"}, {name + "_1"}), "");
    testing::internal::CaptureStdout();
    QVFFTWater* w = new QVFFTWater;
    w->Init("long");
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_EQ(w->numTypes, 1);
    QVFFTWaterType& t = w->waterType[0];
    EXPECT_NE(said.find("is cut to 28 characters"), std::string::npos) << said;
    EXPECT_STREQ(t.realTypeName, name.substr(0, 28).c_str());
    ASSERT_TRUE(t.pFresnel && t.pSpecular);
    // Each name keeps its ending, so the Fresnel and specular pairs stay apart.
    EXPECT_NE(t.pFresnel, t.pSpecular);
    EXPECT_NE(t.pFresnelTexture, t.pSpecularTexture);
    EXPECT_NE(t.pSpecularTexture, t.pIndirectMap);
    EXPECT_EQ(QVMaterialInternal_Find(QVMaterial_GetName(t.pFresnel)), t.pFresnel);
    // Copied into strings because Deinit destroys the materials, and the names are needed
    // afterwards to look for survivors.
    const std::string fres = QVMaterial_GetName(t.pFresnel), specular = QVMaterial_GetName(t.pSpecular);
    EXPECT_EQ(fres.substr(fres.size() - 5), "_Fres");
    EXPECT_EQ(specular.substr(specular.size() - 5), "_Spec");
    w->Deinit();
    delete w;
    EXPECT_EQ(QVMaterialInternal_Find(fres.c_str()), nullptr) << "the Fresnel material was left alive";
    EXPECT_EQ(QVMaterialInternal_Find(specular.c_str()), nullptr) << "the specular material was left alive";
}

// A normal name builds the names as they stand.
TEST_F(WaterTest, ShortSectionNamesGiveTheirMaterialsTheFullName) {
    QVFFTWater* w = new QVFFTWater;
    w->Init("sea");
    ASSERT_GE(w->numTypes, 1);
    EXPECT_STREQ(QVMaterial_GetName(w->waterType[0].pFresnel), "FFT_Pool_Fres");
    EXPECT_STREQ(QVMaterial_GetName(w->waterType[0].pSpecular), "FFT_Pool_Spec");
    EXPECT_STREQ(w->waterType[0].pIndirectMap->name, "FFT_Pool_Ind");
    w->Deinit();
    delete w;
}

// The water's draw: the material "wet" of the mesh is a water material, read
// from a small archive (the mesh and water.ini still come from memory).
class WaterDrawTest : public WaterTest {
protected:
    // Made in SetUp and reset by hand in TearDown, so the folder outlives the archive that is read
    // from it.
    std::optional<TempDisc> disc;
    void SetUp() override {
        WaterTest::SetUp();
        disc.emplace("waterdraw");
        std::vector<uint8_t> min, rkv;
        std::string err;
        // Gives "wet" the water material as its parent; the first test assertion on the type ID
        // makes sure that this file was really used.
        ASSERT_TRUE(Min_Build("parentName = QV2_FFTwater\n", "wet", &min, &err)) << err;
        RkvInputFile f;
        f.name = "wet.min";
        f.data = min;
        ASSERT_TRUE(Rkv_Build({f}, &rkv, &err)) << err;
        ASSERT_TRUE(disc->Write("Data_WI.rkv", rkv));
        File_InitModule();
        QVArchive_InitModule();
        QVArchive_SetLoadInterceptHandler(ModelFixture_Serve);
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        QVView_InitModule();
    }
    // Undoes SetUp from the inside out: no material stays current, the archive closes, the DVD
    // host is reset and the file module starts again on it. Only then does the folder go, with the
    // water and model parts last.
    void TearDown() override {
        QVMaterial_SetMaterial(nullptr);
        QVArchive_DeinitModule();
        DVDHostReset();
        File_InitModule();
        disc.reset();
        WaterTest::TearDown();
    }
};

// Each type with visible sub-objects draws exactly those, through its water
// material, from its own colour texture blended over the frame; a chain's
// second instance draws its own list with the head's waves.
TEST_F(WaterDrawTest, TheVisibleSubObjectsAreDrawnInTheirTypesColour) {
    QVFFTWater* w = new QVFFTWater;
    w->Init("sea");
    ASSERT_EQ(w->numTypes, 2);
    ASSERT_EQ(QVMaterial_GetTypeID(QVModel_GetMaterial(w->pModel, 0, false)), QVMat_QV2_FFTWater_TypeInfo.typeID);
    QVFFTWaterType& pool = w->waterType[0];
    // Sub-objects 1 (BigPool01, a Pool) and 3 (river) visible; 0 and 2 not.
    const unsigned short visible[] = {2, 0x8001, 3, 0xFFFF};
    w->Draw(visible, 0);
    // Cleared after Draw, so the log holds just what ManagedDraw sends.
    GXHostClearLog();
    QVFFTWater::ManagedDraw();
    // The first x of each mesh drawn from a display list.
    auto drawn = [] {
        std::vector<float> x;
        // Geometry sent without a display list is left out, so the count is that of mesh pieces.
        // The first x is enough to name the piece, because the quads lie 10 apart.
        for (const GXHostDraw& d : GXHostDraws())
            if (d.fromDisplayList && !d.vertices.empty()) x.push_back(d.vertices[0].pos[0]);
        return x;
    };
    std::vector<float> drawnX = drawn();
    ASSERT_EQ(drawnX.size(), 2u);
    EXPECT_GE(drawnX[0], 10.0f);  // the pool's sub-object 1 (x from 10 to 11)
    EXPECT_LE(drawnX[0], 11.0f);
    EXPECT_GE(drawnX[1], 30.0f);  // the river's sub-object 3
    EXPECT_LE(drawnX[1], 31.0f);
    const GXHostCommand* blend = GXHostFindLast(GXCMD_SetBlendMode);
    ASSERT_TRUE(blend);
    EXPECT_EQ(blend->a, (u32)GX_BM_BLEND);
    EXPECT_EQ(blend->b, (u32)GX_BL_SRCALPHA);
    // The pool's texture: its base colour (0.1 0.2 0.3 0.4), shaded by the waves.
    ASSERT_TRUE(pool.pWhiteTexture);
    // A texture load is logged with the address of its texels, so the pool's own texture is
    // recognised by that pointer.
    bool poolTexture = false;
    for (const GXHostCommand& c : GXHostLog())
        if (c.type == GXCMD_LoadTexObj && c.ptr == GXGetTexObjData(&pool.pWhiteTexture->textureObject)) poolTexture = true;
    EXPECT_TRUE(poolTexture);
    // A second chunk's Pool, visible at sub-object 0, draws with the first's waves.
    QVFFTWater* w2 = new QVFFTWater;
    w2->Init("sea");
    const unsigned short first[] = {1, 0x8000, 0xFFFF};
    w2->Draw(first, 0);
    GXHostClearLog();
    QVFFTWater::ManagedDraw();
    drawnX = drawn();
    // One draw and not three: the lists of the first water were emptied by the ManagedDraw before.
    ASSERT_EQ(drawnX.size(), 1u);
    EXPECT_LE(drawnX[0], 1.0f);
    // Here the second in the chain goes first; the test above takes the head down first. Both
    // orders must work.
    w2->Deinit();
    delete w2;
    w->Deinit();
    delete w;
}

TEST(OceanTest, WavelengthsRunGeometricallyAndLongWavesAreCapped) {
    QVOcean* o = new QVOcean{};
    o->normalMap.gravity = 9.8f;
    o->normalMap.windAngle = 208.0f;
    o->normalMap.directionality = 2.0f;  // every direction counts fully
    o->overallHeight = 1.0f;
    o->smallestWaveLength = 0.8f;
    o->largestWaveLength = 10.0f;
    o->BuildOceanWaves();
    // Eight waves run from the largest to the smallest length in equal ratios: (0.8 / 10)^(1/7) is
    // about 0.697, giving 10, 6.971, 4.860 and so on down to 0.8. The widths are 100 times these
    // lengths.
    const float expected[] = {10.0f, 6.971f, 4.860f};
    for (int i = 0; i < 3; i++) EXPECT_NEAR(o->wave[i].width, 100.0f * expected[i], 0.5f);
    EXPECT_NEAR(o->wave[7].width, 80.0f, 0.01f);
    // Heights follow the length up to a cap of 540. The third wave gives 100 * 4.860 = 486, but
    // the first two would reach 1000 and 697 and are held at the cap.
    EXPECT_NEAR(o->wave[0].height, 540.0f, 1e-3f);
    EXPECT_NEAR(o->wave[1].height, 540.0f, 1e-3f);
    EXPECT_NEAR(o->wave[2].height, 486.0f, 0.5f);
    // The wave number of the longest wave, about 0.628. Its speed is the deep-water sqrt(g * k),
    // about 2.48. The frequencies are divided by 100 to suit the enlarged widths, and hypot takes
    // out the wave's direction.
    const float k = 2 * 3.14159265f / 10.0f;
    EXPECT_NEAR(o->wave[0].speed, std::sqrt(9.8f * k), 1e-4f);
    EXPECT_NEAR(std::hypot(o->wave[0].frequencyX, o->wave[0].frequencyZ), k / 100.0f, 1e-5f);
    // Equal bounds: eight waves of one length.
    o->smallestWaveLength = 3.0f;
    // The ratio becomes (3 / 3)^(1/7) = 1, so no wave may drift from 300. This also builds the
    // waves a second time on the same object.
    o->largestWaveLength = 3.0f;
    o->BuildOceanWaves();
    for (const WaveData& w : o->wave) EXPECT_NEAR(w.width, 300.0f, 1e-3f);
    delete o;
}

}  // namespace
