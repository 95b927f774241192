// Grass types from "grass_types.ini", their per-chunk records, random
// tables, sway and the blades of one triangle.
#include "qv/render/QVGrass.h"

#include <gtest/gtest.h>

#include "IniCompiler.h"
#include "ModelFixture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVResource.h"
#include "qv/file/QV3Resource.h"

namespace {

const char* kTypes =
    "[Meadow]\n"
    "model = blade\nseed = 7\nupVector = 2\nminRotation = -90\nmaxRotation = 300\n"
    "minColorSub = 1, 0.5, 0, 2\nmaxColorSub = 1, 0.5, 0, 9\nmovement = 2\ncolor3 = 0.5 0.25 1\n"
    "[Tall]\n"
    "overlay = Meadow\nmodel = blade\nupVector = 0 0 0 0.5\ndensity = 3\nclumpSize = 2\n"
    "minRotation = 10\nmaxRotation = 10\nhighDetailRadius = 1\nmaxVisibleRadius = 3\n"
    "[Bare]\n";

class GrassTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        std::vector<uint8_t> bni;
        std::string err;
        ASSERT_TRUE(Ini_Compile(kTypes, "grass_types.ini", &bni, &err)) << err;
        gModelFixtureFiles["grass_types.ini.bni"] = bni;
        Add("blade", Quads(3, {"leaf"}), "");
        gQVDefaults.effects.maxGrassModels = 8;
        QVResource::sWorkingChunkID = 4;
        QVGrass_InitModule();
    }
    void TearDown() override {
        QVGrass_DeinitModule();
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        QVResource::sWorkingChunkID = -1;
        ModelFixture::TearDown();
    }
    // A record of the working chunk for every type, as a grass model's first instance makes it.
    static void Use(int chunk) {
        for (int t = 0; t < gnGrassTypes; t++) {
            QVGrassType::Data** link = &gpGrassTypes[t].pData;
            while (*link) link = &(*link)->pNext;
            *link = (QVGrassType::Data*)QVHeap_AllocAndZero(sizeof(QVGrassType::Data));
            (*link)->chunkId = chunk;
        }
    }
};

TEST_F(GrassTest, TypeSectionsAreReadIntoTheChunksRecord) {
    ASSERT_EQ(gnGrassTypes, 3);
    EXPECT_EQ(QVGrass_GetGrassTypeId("tall"), 1);
    EXPECT_EQ(QVGrass_GetGrassTypeId("Lawn"), -1);
    EXPECT_EQ(gpGrassTypes[1].pOverlay, &gpGrassTypes[0]);
    EXPECT_TRUE(gpGrassTypes[0].bIsOverlay);
    EXPECT_EQ(gpGrassTypes[0].seed, 7);
    Use(4);
    QVGrass_LevelInit();
    const QVGrassType::Data* m = gpGrassTypes[0].pData;
    const QVGrassType::Data* t = gpGrassTypes[1].pData;
    const QVGrassType::Data* b = gpGrassTypes[2].pData;
    ASSERT_TRUE(m->bActive && m->bInitialised && m->pModel);
    EXPECT_EQ(m->upVector, QVVector3(0, 1, 0));
    EXPECT_EQ(m->upVector.w, 1.0f);
    EXPECT_EQ(t->upVector, QVVector3(0, 0, 0));
    EXPECT_EQ(t->upVector.w, 0.5f);
    EXPECT_EQ(m->minRotation, 270);
    EXPECT_EQ(m->minColorSub[2], 0x00004080u);
    EXPECT_EQ(m->maxColorSub[2], 0xFFFFFFFFu);  // index 9 is ignored
    EXPECT_TRUE(m->bHasSubOverrides);
    EXPECT_EQ(m->colors[3].x, 0.5f);            // a given colour survives the tables
    EXPECT_FLOAT_EQ(t->highDetailRadius, 100.0f);
    EXPECT_EQ(t->maxRotation, 11);              // equal bounds become min, min + 1
    for (const GrassSlotRotation& r : t->slotRotations) EXPECT_NEAR(r.sinAngle, std::sin(10.0f * 0.0174533f), 1e-3f);
    EXPECT_FLOAT_EQ(t->invFadeRangeSq, 1.0f / 40000.0f);
    // A section without keys gets the defaults and an empty model name.
    EXPECT_EQ(b->density, 1);
    EXPECT_EQ(b->pModel, nullptr);
    EXPECT_FLOAT_EQ(b->maxScale, 1.2f);
}

TEST_F(GrassTest, OneSeedGivesTheSameTablesAndALaterChunkKeepsSwaying) {
    Use(4);
    QVGrass_LevelInit();
    QVGrassType::Data first = *gpGrassTypes[0].pData;
    // Another chunk's record copies the head; when the head's chunk goes it takes over.
    QVResource::sWorkingChunkID = 5;
    Use(5);
    QVGrass_LevelInit();
    QVGrassType::Data* second = gpGrassTypes[0].pData->pNext;
    ASSERT_TRUE(second && second->bInitialised && second->pModel);
    // Run the tables again for chunk 4's record: identical but for the phases.
    QVResource::sWorkingChunkID = 4;
    QVGrass_ProcessTypes(nullptr);
    const QVGrassType::Data& again = *gpGrassTypes[0].pData;
    for (int k = 0; k < GRASS_SPOTS; k++) {
        EXPECT_EQ(again.bladeSpots[k].a, first.bladeSpots[k].a);
        EXPECT_EQ(again.bladeSpots[k].variant, first.bladeSpots[k].variant);
    }
    for (int j = 0; j < GRASS_SLOTS; j++) {
        EXPECT_EQ(again.slotRotations[j].scale, first.slotRotations[j].scale);
        EXPECT_EQ(again.slotRotations[j].cosAngle, first.slotRotations[j].cosAngle);
        EXPECT_EQ(again.colors[j].x, first.colors[j].x);
    }
    QVGrass_LevelDeinit();
    ASSERT_EQ(gpGrassTypes[0].pData, second);
    gUpdateTimeDelta = 0.25f;
    QVGrass_Update();
    float sway = 0.0f;
    for (float s : second->sway) sway += std::fabs(s);
    EXPECT_GT(sway, 0.0f);
}

TEST_F(GrassTest, FadeThinsTheLastGroupOfBlades) {
    Use(4);
    QVGrass_LevelInit();
    QVGrassType* tall = &gpGrassTypes[1];
    const QVVector3 P[3] = {QVVector3(0, 0, 0), QVVector3(0, 0, 10), QVVector3(10, 0, 0)};
    const QVVector4 C[3] = {QVVector4(1, 1, 1, 1), QVVector4(1, 1, 1, 1), QVVector4(1, 1, 1, 1)};
    QVGrass_FlushSubObject(tall);
    EXPECT_EQ(QVGrass_BuildTriangleBlades(tall, P, C, 0, 1.0f, 0.5f), 4);
    ASSERT_EQ(QVGrass_GetBatchCount(), 4);
    const QVModel_Blob* b = QVGrass_GetBatch();
    const float s = tall->pData->slotRotations[0].scale;
    EXPECT_NEAR(b[0].matrix.row[1].Magnitude(), tall->pData->slotRotations[0].scale, 1e-4f);
    EXPECT_NEAR(b[2].matrix.row[1].Magnitude(), 0.5f * tall->pData->slotRotations[6].scale, 1e-4f);
    EXPECT_NEAR(b[3].matrix.row[1].Magnitude(), 0.5f * tall->pData->slotRotations[9].scale, 1e-4f);
    (void)s;
    // Full fade: density x clumpSize blades; a full batch is drawn before it overflows.
    for (int i = 0; i < 10; i++) QVGrass_BuildTriangleBlades(tall, P, C, 0, 1.0f, 1.0f);
    EXPECT_LE(QVGrass_GetBatchCount(), 64);
    QVGrass_FlushSubObject(tall);
    EXPECT_EQ(QVGrass_GetBatchCount(), 0);
}

}  // namespace
