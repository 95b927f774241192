// The model of the sample disc, loaded the way a level loads it: its
// template and geometry, its material and the material's texture.
#include <gtest/gtest.h>


#include "platform/DVD.h"
#include "platform/GX.h"
#include "platform/GXRaster.h"
#include "qv/file/File.h"
#include "qv/file/QVArchive.h"
#include "qv/render/GP.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "qv/render/QVView.h"
#include "qv/render/Texture.h"
#include "support/SampleDisc.h"

namespace {

// The modules come up in the order view, texture, material, model, and the crate's checks follow
// the same chain down from geometry to material to texture. The first half counts what a draw
// sends to the graphics layer; the second half reads back the pixels it leaves.
TEST(SampleDisc, TheCrateLoadsWithItsMaterialTextureAndShadow) {
    ASSERT_TRUE(UseSampleDiscData());
    GXHostReset();
    QVView_InitModule();
    Texture::InitModule();
    QVMaterial_InitModule();
    QVModel_InitModule();

    QVModel* crate = QVModel_Create("Crate", nullptr, 2, nullptr);
    // This has to be an assertion that stops the test, since the lines below go straight through
    // the pointer; the loader's own error text is printed on failure.
    ASSERT_NE(crate, nullptr) << QVModel_GetLastLoadError();
    EXPECT_NE(crate->pTemplate->pGuts, nullptr) << "the geometry is on the disc";
    ASSERT_EQ(QVModel_GetNmbrOfMaterials(crate), 1);
    QVMaterial* wood = QVModel_GetMaterial(crate, 0, true);
    EXPECT_STREQ(QVMaterial_GetName(wood), "Crate_Wood");
    EXPECT_STREQ(QVMat_QV2_GetBaseTexture(wood), "Crate_Wood") << "the texture came from the disc";
    EXPECT_EQ(QVModel_GetNmbrOfSubObjects(crate, SOT_Mesh), 1);
    EXPECT_EQ(QVModel_GetNmbrOfSubObjects(crate, SOT_Shadow), 1);
    EXPECT_EQ(QVModel_GetRefPointIndex(crate, "top"), 0);

    // The log is emptied first, so the count covers this one draw: the crate's single mesh gives
    // one display list call. The check that the draws are not empty guards the call to back().
    GXHostClearLog();
    QVModel_Draw(crate, nullptr);
    EXPECT_EQ(GXHostCount(GXCMD_CallDisplayList), 1u);
    ASSERT_GT(GXHostDraws().size(), 0u);
    EXPECT_EQ(GXHostDraws().back().vertices.size(), 3u);

    // Seen through a camera, the crate fills the middle of the picture with its
    // planks' texture and leaves the corners clear.
    QVView_Push();
    const QVRect screen = {0, 0, 640, 480};
    QVView_SetViewport(&screen);
    QVView_SetCameraLookAt(QVVector3(120, 160, -220), QVVector3(0, 50, 0), 0);
    QVView_SetProjection(1.0f, 10.0f, 2000.0f);  // radians
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    GXRaster_Reset();
    QVModel_Draw(crate, nullptr);
    // The centre is (320, 240), half of 640 by 480. Its three colour channels must sum to more
    // than 60, so a nearly black pixel fails, and red must exceed blue. The corner must sum to
    // exactly 0, which shows the crate does not fill the whole view.
    u8 centre[4] = {}, corner[4] = {};
    u32 depth = 0;
    ASSERT_TRUE(GXHostReadEfb(320, 240, centre, &depth));
    ASSERT_TRUE(GXHostReadEfb(4, 4, corner, &depth));
    EXPECT_GT(centre[0] + centre[1] + centre[2], 60) << (int)centre[0] << "," << (int)centre[1] << "," << (int)centre[2];
    EXPECT_GT(centre[0], centre[2]) << "yellow-brown planks";
    EXPECT_EQ(corner[0] + corner[1] + corner[2], 0);
    QVView_Pop();

    // The model goes before its module and the materials after the models that use them. The two
    // null checks in between catch a template or texture that is still held once its last user has
    // gone.
    QVModel_Destroy(crate);
    QVModel_DeinitModule();
    EXPECT_EQ(QVModel_GetTemplateList(), nullptr);
    QVMaterial_DeinitModule();
    EXPECT_EQ(Texture_pTextures, nullptr) << "the material gave its texture back";
    QVView_InitModule();
    GXHostReset();
    QVArchive_DeinitModule();
    File_InitModule();
    DVDHostReset();
}

}  // namespace
