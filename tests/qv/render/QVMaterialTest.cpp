/*
 * Checks name hashing, power-of-two rounding and drawing without a batch, then follows material
 * text through building, reading one record and merging it into an initialised material.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MinTool.h"
#include "qv/render/MinFormat.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVRenderBatch.h"

TEST(MaterialCore, NamesHashAlikeIgnoringCase) {
    EXPECT_EQ(QVMaterial_HashName("Stone"), QVMaterial_HashName("STONE"));
    EXPECT_LT(QVMaterial_HashName("Stone"), 512u);
}

TEST(RenderBatch, PowerOfTwoAndNoInstance) {
    // Each pair is input and expected result: 100 rounds down to 64, exact powers stay, and zero
    // gives zero.
    const int cases[][2] = {{100, 64}, {64, 64}, {1, 1}, {0, 0}};
    for (auto& c : cases) EXPECT_EQ(GetPowerOf2(c[0]), c[1]) << c[0];
    EXPECT_EQ(QVRenderBatch::GetActiveRenderBatch(), nullptr);
    // There is no assertion here: with no active batch, the call just has to return.
    QVRenderBatch::Draw();
}

TEST(MinFile, ColourOnlySetsBitThreeAndMergesOnlyColour) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(Min_Build("color = 1 0 0 0.5\n", "t", &file, &error)) << error;
    MatInfo rec, dest;
    const char* why = nullptr;
    ASSERT_TRUE(Min_ReadRecord(file.data() + MIN_RECORD_OFFSET(5), &rec, &why));
    EXPECT_EQ(rec.parameterFlags, 8ull);
    QVMatInfo_Init(&dest, "Stone");
    // Copied after initialisation but before the merge, so the later comparisons show that fields
    // absent from the text keep their initial values.
    MatInfo before = dest;
    QVMatInfo_Merge(&dest, &rec);
    EXPECT_EQ(dest.color[1], 0.0f);
    EXPECT_EQ(dest.blendMode, before.blendMode);
    EXPECT_EQ(dest.materialType, before.materialType);
    EXPECT_STREQ(dest.alias, "Stone");
}

TEST(MinFile, BumpOverrideMakesABumpMaterial) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(Min_Build("materialType = 3\nbumpMapOverride = 7\neffectType = bumpy\n"
                          "parameterFlags = 4\n",
                          "t", &file, &error))
        << error;
    MatInfo rec, dest;
    ASSERT_TRUE(Min_ReadRecord(file.data() + MIN_RECORD_OFFSET(5), &rec, nullptr));
    QVMatInfo_Init(&dest, "B");
    QVMatInfo_Merge(&dest, &rec);
    // The override's 7 replaces the 3 given as materialType, and the effectType text ends up as
    // the bump map's name.
    EXPECT_EQ(dest.materialType, 7);
    EXPECT_STREQ(dest.bumpMapName, "bumpy");
    EXPECT_EQ(dest.parameterFlags, 4ull);
}
