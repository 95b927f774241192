// The sample disc's banner (a model with a cloth), its grass type and its
// water: each loads from the disc as the engine reads it.
#include <gtest/gtest.h>

#include "MdlTool.h"
#include "platform/GXHost.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVResource.h"
#include "qv/render/Animation.h"
#include "qv/render/GP.h"
#include "qv/render/QVCloth.h"
#include "qv/render/QVFFTWater.h"
#include "qv/render/QVGrass.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/math/QVRect.h"
#include "qv/render/QVView.h"
#include "qv/render/SoftBody.h"
#include "qv/render/Texture.h"
#include "support/SampleDisc.h"

namespace {

std::vector<uint8_t> gPondMdl, gPondMdg;

// A water mesh for the disc's water types (a level chunk would bring its own).
void* ServePond(const char* name, int* size, void*, int, int*) {
    const std::vector<uint8_t>* f = strcmp(name, "pond.mdl") == 0 ? &gPondMdl : strcmp(name, "pond.mdg") == 0 ? &gPondMdg : nullptr;
    if (!f) return nullptr;
    u8* copy = (u8*)QVArchive_AllocBuffer((int)f->size() + 1, false);
    memcpy(copy, f->data(), f->size());
    if (size) *size = (int)f->size();
    return copy;
}

class SampleDiscEffects : public ::testing::Test {
protected:
    decltype(gQVDefaults) savedDefaults = gQVDefaults;
    void SetUp() override {
        // The graphics layer starts with the stand-in: it remembers the vertex
        // layout it sent last, which a bare stand-in reset would leave stale
        // after an earlier test's drawing.
        GPInit(nullptr);
        ASSERT_TRUE(UseSampleDiscData());
        QVView_InitModule();
        Texture::InitModule();
        Animation_InitModule();
        QVMaterial_InitModule();
        QVModel_InitModule();
    }
    void TearDown() override {
        QVModel_DeinitModule();
        EXPECT_EQ(QVModel_GetTemplateList(), nullptr);
        QVMaterial_DeinitModule();
        Animation_DeinitModule();
        EXPECT_EQ(Texture_pTextures, nullptr) << "a texture was left behind";
        QVView_InitModule();
        GXHostReset();
        QVArchive_DeinitModule();
        File_InitModule();
        DVDHostReset();
        gQVDefaults = savedDefaults;
        gUpdateTimeDelta = 0.0f;
        QVResource::sWorkingChunkID = -1;
    }
    // The cloth manager started with room for two cloths, and the disc's banner made.
    static QVModel* Banner() {
        SoftBody_Init();
        gQVDefaults.effects.maxClothModels = 2;
        gClothManager.Init();
        QVCloth::clothCreateDisabled = false;
        QVSoftBody_enableCloth = 1;
        return QVModel_Create("Banner", nullptr, 2, nullptr);
    }
    static void Release(QVModel* m) {
        QVModel_Destroy(m);
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    }
};

TEST_F(SampleDiscEffects, TheBannersClothHangsFromItsBarAndSways) {
    QVModel* banner = Banner();
    ASSERT_NE(banner, nullptr) << QVModel_GetLastLoadError();
    QVCloth* flag = QVModel_GetClothSubObject(banner, 0);
    ASSERT_TRUE(flag && flag->initialised);
    EXPECT_STREQ(flag->GetName(), "flag");
    EXPECT_EQ(flag->NodeCount(), 20);
    EXPECT_EQ(flag->capsuleCount, 1) << "the pole's private capsule";
    EXPECT_STREQ(QVMaterial_GetName(QVModel_GetClothBatchMaterial(banner, 0, 0)), "Banner_Cloth");
    // Built standing out level with the bar, the cloth swings down.
    const QVVector3 corner = flag->pNodeList[19].pos;
    EXPECT_EQ(corner, QVVector3(130, 290, 90));
    gUpdateTimeDelta = 1.0f / 60.0f;
    flag->SetForce(1, QVVector3(0, 0, 300), -1);
    for (int f = 0; f < 10; f++) {
        gFrameCounter++;
        gClothManager.Update();
    }
    EXPECT_EQ(flag->pNodeList[0].pos, QVVector3(10, 290, 0)) << "the bar holds the top row";
    EXPECT_LT(flag->pNodeList[19].pos.y, corner.y - 5.0f) << "the free corner swings down";
    EXPECT_LT((flag->pNodeList[19].pos - flag->pNodeList[4].pos).Magnitude(), 99.0f) << "held by its constraints";
    GXHostClearLog();
    QVModel_GetCloth(banner)->Draw();
    EXPECT_GT(GXHostDraws().size(), 0u) << "the cloth is drawn";
    Release(banner);
    gClothManager.Deinit();
}

// The banner's cloth drawn as a level draws it, under the sample disc's
// lighting model: its material's colour (0.8, 0.1, 0.1) is applied once, so
// the cloth shows that red (the vertex colour is white).
TEST_F(SampleDiscEffects, TheBannersClothShowsItsMaterialsColourOnce) {
    const Display savedDisplay = gDisplay;
    gDisplay.displayWidth = 640;
    gDisplay.displayHeight = 480;
    GXHostReset();
    GPInit(nullptr);
    QVMaterial_InitModule_PlatformSpecific();  // the immediate-mode formats over the start-up ones
    QVView_InitModule();
    gQVDefaults.qvMaterialSettings.drelmoorLightingModel = true;
    QVModel* banner = Banner();
    ASSERT_NE(banner, nullptr) << QVModel_GetLastLoadError();
    QVRect whole{0.0f, 0.0f, 640.0f, 480.0f};
    QVView_SetViewport(&whole);
    QVView_SetProjection(1.0f, 1.0f, 10000.0f);
    QVView_SetCameraLookAt(QVVector3(70, 450, 120), QVVector3(70, 290, 45), 0.0f);  // the flag's middle, from above
    QVMaterial_SetMaterial(nullptr);
    QVView_Clear(7, QVVector4(0, 0, 0, 0), 1.0f, 0);
    QVModel_GetClothSubObject(banner, 0)->Draw(nullptr);
    u8 c[4];
    ASSERT_TRUE(GXHostReadEfb(320, 240, c, nullptr));
    EXPECT_NEAR(c[0], 204, 2);
    EXPECT_NEAR(c[1], 25, 2);
    EXPECT_NEAR(c[2], 25, 2);
    Release(banner);
    gClothManager.Deinit();
    gDisplay = savedDisplay;
}

TEST_F(SampleDiscEffects, TheMeadowGrassTypeTakesItsBladesFromTheDisc) {
    gQVDefaults.effects.maxGrassModels = 4;
    QVResource::sWorkingChunkID = 2;
    QVGrass_InitModule();
    ASSERT_TRUE(QVGrass_bEnable);
    ASSERT_EQ(gnGrassTypes, 2);  // the meadow and the render yard's clover
    EXPECT_EQ(QVGrass_GetGrassTypeId("meadow"), 0);
    EXPECT_EQ(QVGrass_GetGrassTypeId("clover"), 1);
    EXPECT_EQ(gpGrassTypes[0].seed, 11);
    // The chunk's record, as its first grass-bearing model makes it.
    gpGrassTypes[0].pData = (QVGrassType::Data*)QVHeap_AllocAndZero(sizeof(QVGrassType::Data));
    gpGrassTypes[0].pData->chunkId = 2;
    QVGrass_LevelInit();
    const QVGrassType::Data* d = gpGrassTypes[0].pData;
    ASSERT_TRUE(d->bActive && d->pModel) << "the blade model \"GrassBlade\" loads";
    EXPECT_EQ(QVModel_GetNmbrOfSubObjects(d->pModel, SOT_Mesh), 2);
    EXPECT_EQ(d->density, 2);
    EXPECT_EQ(d->clumpSize, 2);
    for (const GrassBladeSpot& s : d->bladeSpots) EXPECT_LT(s.variant, 2);
    QVGrass_LevelDeinit();
    QVGrass_DeinitModule();
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
}

TEST_F(SampleDiscEffects, ThePoolWaterTypeSetsUpOnAPoolMesh) {
    std::string err;
    ASSERT_TRUE(Mdl_Build("v 0 0 0\nv 8 0 0\nv 8 0 8\nvt 0 0\nvn 0 1 0\no pool_1\nusemtl wet\nf 1/1/1 3/1/1 2/1/1\n", "",
                          &gPondMdl, &gPondMdg, &err))
        << err;
    QVArchiveLoadIntercept old = QVArchive_SetLoadInterceptHandler(ServePond);
    QVFFTWater::InitModule();
    QVResource::sWorkingChunkID = 3;
    QVFFTWater* w = new QVFFTWater;
    w->Init("pond");
    ASSERT_EQ(w->numTypes, 1);
    EXPECT_STREQ(w->waterType[0].realTypeName, "Pool");
    EXPECT_FLOAT_EQ(w->waterType[0].baseColor.w, 0.7f);
    EXPECT_EQ(w->waterType[0].specularPower, 12);
    EXPECT_EQ(w->waterType[0].normalMap.randomSeed, 17);
    EXPECT_EQ(w->pOcean, nullptr);
    w->Deinit();
    delete w;
    QVFFTWater::DeinitModule();
    for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
    QVArchive_SetLoadInterceptHandler(old);
}

}  // namespace
