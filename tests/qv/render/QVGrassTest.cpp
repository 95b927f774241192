// Grass types from "grass_types.ini", their per-chunk records, random
// tables, sway and the blades of one triangle.
#include "qv/render/QVGrass.h"

#include <gtest/gtest.h>

#include <cstring>

#include "IniCompiler.h"
#include "ModelFixture.h"
#include "qv/core/FrameGlobals.h"
#include "qv/core/QVDefaults.h"
#include "qv/core/QVResource.h"
#include "qv/file/QV3Resource.h"
#include "qv/render/QVView.h"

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


TEST_F(GrassTest, MoreBladesATriangleThanABatchHoldsAreRefusedWithAMessage) {
    QVGrass_DeinitModule();
    std::vector<uint8_t> bni;
    std::string err;
    ASSERT_TRUE(Ini_Compile("[Thick]\nmodel = blade\ndensity = 40\nclumpSize = 2\n"
                            "[Clumps]\nmodel = blade\nclumpSize = 100\n"
                            "[Full]\nmodel = blade\ndensity = 8\nclumpSize = 8\n",
                            "grass_types.ini", &bni, &err))
        << err;
    gModelFixtureFiles["grass_types.ini.bni"] = bni;
    QVGrass_InitModule();
    Use(4);
    testing::internal::CaptureStdout();
    QVGrass_LevelInit();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Thick asks for 80 blades a triangle"), std::string::npos) << said;
    EXPECT_NE(said.find("Clumps asks for 100 blades a triangle"), std::string::npos) << said;
    EXPECT_EQ(said.find("Full"), std::string::npos) << said;
    struct {
        int type, density, clumpSize;
    } kept[] = {{0, 32, 2}, {1, 1, 64}, {2, 8, 8}};
    const QVVector3 P[3] = {QVVector3(0, 0, 0), QVVector3(0, 0, 10), QVVector3(10, 0, 0)};
    const QVVector4 C[3] = {QVVector4(1, 1, 1, 1), QVVector4(1, 1, 1, 1), QVVector4(1, 1, 1, 1)};
    for (const auto& k : kept) {
        QVGrassType* t = &gpGrassTypes[k.type];
        SCOPED_TRACE(t->name);
        EXPECT_EQ(t->pData->density, k.density);
        EXPECT_EQ(t->pData->clumpSize, k.clumpSize);
        // A triangle near the camera fills one whole batch, every blade of it drawn.
        QVGrass_FlushSubObject(t);
        EXPECT_EQ(QVGrass_BuildTriangleBlades(t, P, C, 0, 1.0f, 1.0f), 64);
        EXPECT_EQ(QVGrass_GetBatchCount(), 64);
        QVGrass_FlushSubObject(t);
    }
}

// The grass of a level model drawn in the world: the camera sits at the
// origin looking along z, so the model-view matrix of a blade is its
// local-to-world matrix and its translation is where the blade stands.
class GrassDrawTest : public GrassTest {
protected:
    QVModel* field = nullptr;
    QVMaterial* turf = nullptr;
    void SetUp() override {
        GrassTest::SetUp();
        QVView_InitModule();
        // The level's grass material, made before the model that shares it
        // (the served files reach the model loader only).
        turf = QVMaterial_Create("turf");
        ASSERT_TRUE(turf);
        strcpy(QVMaterial_GetMatInfo(turf)->effectType, "Grass");
        strcpy(QVMaterial_GetMatInfo(turf)->subEffectType, "Meadow");
    }
    void TearDown() override {
        if (field) Release(field);
        if (turf) QVMaterial_Destroy(turf);
        QVGrass_LevelDeinit();
        QVView_InitModule();
        GrassTest::TearDown();
    }
    // A level model of one small grass triangle per sub-object, around each centre.
    void MakeField(const std::vector<std::pair<std::string, QVVector3>>& parts) {
        std::string obj, faces;
        int v = 1;
        for (const auto& [name, c] : parts) {
            for (const QVVector3& d : {QVVector3(-2, 0, 0), QVVector3(2, 0, 0), QVVector3(0, 0, 4)})
                obj += "v " + std::to_string(c.x + d.x) + " " + std::to_string(c.y + d.y) + " " + std::to_string(c.z + d.z) + "\n";
            faces += "o " + name + "\nusemtl turf\nf " + std::to_string(v) + "/1/1 " + std::to_string(v + 1) + "/1/1 " +
                     std::to_string(v + 2) + "/1/1\n";
            v += 3;
        }
        Add("field", obj + "vt 0 0\nvn 0 1 0\n" + faces, "");
        field = QVModel_Create("field", nullptr, 2, nullptr);
        ASSERT_TRUE(field && field->pTemplate->pGrassModelData);
        QVGrass_LevelInit();
        ASSERT_TRUE(gpGrassTypes[0].pData && gpGrassTypes[0].pData->pModel);
    }
    // Where each blade of one grass draw of the field stands.
    std::vector<QVVector3> DrawBlades() {
        GXHostClearLog();
        QVGrass_QueueDraw(field, nullptr);
        std::vector<QVVector3> blades;
        QVVector3 at;
        for (const GXHostCommand& c : GXHostLog()) {
            if (c.type == GXCMD_LoadPosMtx && c.a == GX_PNMTX0) at = QVVector3(c.mtx[0][3], c.mtx[1][3], -c.mtx[2][3]);
            if (c.type == GXCMD_CallDisplayList) blades.push_back(at);
        }
        return blades;
    }
    // The parts whose triangle (model space, placed by P) has a blade on it.
    static std::vector<std::string> PartsWithBlades(const std::vector<QVVector3>& blades,
                                                    const std::vector<std::pair<std::string, QVVector3>>& parts,
                                                    const Matrix& P = Matrix::identity) {
        std::vector<std::string> out;
        for (const auto& [name, c] : parts) {
            const QVVector3 mid = Place(c + QVVector3(0, 0, 2), P);
            for (const QVVector3& b : blades)
                if ((b - mid).Magnitude() < 3.0f) {
                    out.push_back(name);
                    break;
                }
        }
        return out;
    }
    static QVVector3 Place(const QVVector3& p, const Matrix& P) {
        return P.row[0] * p.x + P.row[1] * p.y + P.row[2] * p.z + P.row[3];
    }
};

TEST_F(GrassDrawTest, SubObjectsOutsideTheViewOrTooFarAwayGetNoBlades) {
    const std::vector<std::pair<std::string, QVVector3>> parts = {
        {"ahead", QVVector3(0, -20, 200)},
        {"behind", QVVector3(0, -20, -200)},
        {"beyondReach", QVVector3(0, -20, 20000)},  // past maxVisibleRadius (10000) though inside the view
        {"justBelowTheView", QVVector3(0, -150, 200)},  // the grass frustum reaches lower: blade tips show
        {"farBelowTheView", QVVector3(0, -2000, 200)},
        {"leftOfTheView", QVVector3(-1000, -20, 200)},
    };
    MakeField(parts);
    ASSERT_TRUE(QVModel_IsAtIdentity(field));
    std::vector<QVVector3> blades = DrawBlades();
    EXPECT_EQ(PartsWithBlades(blades, parts), (std::vector<std::string>{"ahead", "justBelowTheView"}));
    EXPECT_EQ(blades.size(), 2u) << "one blade per triangle at density 1";
    // A disabled sub-object draws no blades; the others still do.
    QVModel_EnableSubObject(field, SOT_Mesh, 0, false, 1);
    EXPECT_EQ(PartsWithBlades(DrawBlades(), parts), (std::vector<std::string>{"justBelowTheView"}));
    QVModel_EnableSubObject(field, SOT_Mesh, 0, true, 1);
    // At identity the sub-object's own volume decides before any strip is
    // looked at: a volume out of view or out of reach drops grass that is in view.
    BoundingVolume& volume = field->pTemplate->pSubObjects[0].volume;
    const BoundingVolume kept = volume;
    for (const QVVector3& corner : {QVVector3(-2, -20, -300), QVVector3(-2, -20, 20000)}) {
        volume.v1 = QVVector3(corner.x, corner.y, corner.z, kept.v1.w);
        EXPECT_EQ(PartsWithBlades(DrawBlades(), parts), (std::vector<std::string>{"justBelowTheView"}));
    }
    // Placed by a world matrix (even one that moves nothing) the strips decide.
    QVModel_SetPosition(field, QVVector3(0, 0, 0));
    EXPECT_EQ(PartsWithBlades(DrawBlades(), parts), (std::vector<std::string>{"ahead", "justBelowTheView"}));
    volume = kept;
}

TEST_F(GrassDrawTest, BladesArePlacedThroughTheWorldAndAttachmentMatrices) {
    const std::vector<std::pair<std::string, QVVector3>> parts = {{"ahead", QVVector3(0, -20, 200)},
                                                                  {"behind", QVVector3(0, -20, -200)}};
    MakeField(parts);
    const std::vector<QVVector3> home = DrawBlades();
    ASSERT_EQ(PartsWithBlades(home, parts), (std::vector<std::string>{"ahead"}));
    Matrix moved = Matrix::identity;
    moved.SetTranslation(QVVector3(100, 0, 0));
    Matrix turned = Matrix::identity;
    turned.SetRotationYaw(3.14159265f);
    Matrix turnedThenMoved;
    turnedThenMoved.Multiply(&turned, &moved);
    QVModel* parent = QVModel_Create("blade", nullptr, 2, nullptr);
    QVModel_SetPosition(parent, QVVector3(100, 0, 0));
    QVAttachment toMatrix, toModel;
    toMatrix.Set(&moved, 0, 0);
    toModel.Set(parent, 1, 0);
    struct Case {
        const char* what;
        const Matrix* world;  // the field's own world matrix; null: at identity
        QVAttachment* attachment;
        const Matrix* placed;  // where the blades go: world, then attachment
        const char* drawn;
    } cases[] = {
        {"attached to a matrix moved by 100 in x", nullptr, &toMatrix, &moved, "ahead"},
        {"attached to a model at 100 in x", nullptr, &toModel, &moved, "ahead"},
        {"turned round", &turned, nullptr, &turned, "behind"},
        {"turned round, then attached to a matrix moved by 100", &turned, &toMatrix, &turnedThenMoved, "behind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVModel_SetWorldMatrix(field, c.world ? *c.world : Matrix::identity);
        if (!c.world) field->flags |= QVMF_LocalToWorldIdentity;
        field->pAttachment = c.attachment;
        const std::vector<QVVector3> blades = DrawBlades();
        field->pAttachment = nullptr;
        EXPECT_EQ(PartsWithBlades(blades, parts, *c.placed), std::vector<std::string>{c.drawn});
        if (std::string(c.drawn) != "ahead") continue;
        // The same blades as at home, each moved by the attachment.
        ASSERT_EQ(blades.size(), home.size());
        for (size_t i = 0; i < blades.size(); i++) EXPECT_TRUE((blades[i] - Place(home[i], *c.placed)).Magnitude() < 1e-3f);
    }
    QVModel_SetWorldMatrix(field, Matrix::identity);
    Release(parent);
}

}  // namespace
