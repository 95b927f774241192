// The entity table's engine entries as the game runs with them: model
// questions answered from a real model built by the data tools, and the
// ground ray asked of the collision module; beside them the gameplay layer's
// registration of a prop's collision sub-object on that model.
#include "game/Entities/EntityNeighbours.h"

#include <gtest/gtest.h>

#include <string>

#include "MdlTool.h"
#include "gameplay/GameplayNeighbours.h"
#include "platform/GXHost.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "support/TestGround.h"

namespace {

// Four sub-objects side by side (a unit quad each, 10 apart), in the named
// materials: "c_hull" is collision, "glass" and "mixed" hold a blending
// material, "mixed" an opaque one beside it.
const char* kObj = R"(v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
v 10 0 0
v 11 0 0
v 11 1 0
v 10 1 0
v 20 0 0
v 21 0 0
v 21 1 0
v 20 1 0
v 30 0 0
v 31 0 0
v 31 1 0
v 30 1 0
vt 0 0
vn 0 0 1
o body
usemtl paint
f 1/1/1 2/1/1 3/1/1
o c_hull
usemtl paint
f 5/1/1 6/1/1 7/1/1
o glass
usemtl window
f 9/1/1 10/1/1 11/1/1
o mixed
usemtl window
f 13/1/1 14/1/1 15/1/1
usemtl paint
f 13/1/1 15/1/1 16/1/1
)";

class EntityNeighboursTest : public DiscFixture {
protected:
    QVModel* model = nullptr;
    const EntityNeighbours& n = kEntityNeighboursDefault;

    void SetUp() override {
        DiscFixture::SetUp();
        GXHostReset();
        QVMaterial_InitModule();
        QVModel_InitModule();
        RkvInputFile mdl, mdg;
        mdl.name = "car.mdl";
        mdg.name = "car.mdg";
        std::string err;
        ASSERT_TRUE(Mdl_Build(kObj, "refpoint hinge 0 0 0 radius 4\nrefpoint R_R_hand 1 0 0 radius 3\n"
                                    "refpoint r_r_foot 2 0 0 radius 2\n",
                              &mdl.data, &mdg.data, &err))
            << err;
        // The collision model of sub-object 1 ("c_hull"): a floor under it.
        RkvInputFile hull;
        hull.name = "car_01.cgr";
        hull.data = BuildCgr("v -50 0 -50\nv 50 0 -50\nv 50 0 50\nv -50 0 50\nf 1 3 2\nf 1 4 3\n");
        WriteArchive("Data_WI.rkv", {mdl, mdg, hull});
        ASSERT_TRUE(QVArchive_RegisterArchive("Data_WI.rkv", false));
        model = QVModel_Create("car", nullptr, 2, nullptr);
        ASSERT_NE(model, nullptr);
        // The window material blends; materials are shared by name.
        QVMaterial* window = QVMaterial_Create("window");
        QVMaterial_SetParameter(window, QVMP_BlendMode, 2);
        QVMaterial_Destroy(window);
    }
    void TearDown() override {
        if (model) QVModel_Destroy(model);
        for (int i = 0; i < 3; i++) QVModel_RemoveDestroyedModels();
        QVModel_DeinitModule();
        QVMaterial_DeinitModule();
        QVArchive_DeregisterArchive("Data_WI.rkv");
        DiscFixture::TearDown();
    }
    int SubObject(const char* name) { return QVModel_GetSubObjectIndex(model, SOT_Mesh, name); }
};

TEST_F(EntityNeighboursTest, ModelQuestionsAreAnsweredFromTheModel) {
    // Reference points by prefix, in either case; the first one that matches.
    struct {
        const char* prefix;
        bool found;
        int index;
    } refs[] = {{"R_R_", true, 1}, {"r_r_f", true, 2}, {"", true, 0}, {"R_L_", false, -1}, {"hinge2", false, -1}};
    for (const auto& c : refs) {
        SCOPED_TRACE(c.prefix);
        int index = -1;
        EXPECT_EQ(n.ModelHasRefPointPrefix(model, c.prefix, &index), c.found);
        EXPECT_EQ(index, c.index);
    }
    EXPECT_FLOAT_EQ(n.ModelRefPointRadius(model, 1), 3.0f);

    // "c_hull" counts as a collision sub-object ("C_" in either case).
    EXPECT_TRUE(n.ModelHasCollisionSubObject(model));

    // The alpha pass takes a sub-object whose every material blends and has no
    // material-ID flags.
    EXPECT_EQ(n.ModelSubObjectPass(model, SubObject("body")), 0);
    EXPECT_EQ(n.ModelSubObjectPass(model, SubObject("glass")), 1);
    EXPECT_EQ(n.ModelSubObjectPass(model, SubObject("mixed")), 0);
    QVMaterial* window = QVModel_GetMaterial(model, 1, false);
    ASSERT_STREQ(QVMaterial_GetName(window), "window");
    QVMaterial_GetMatInfo(window)->materialIdFlags = 0x8;
    EXPECT_EQ(n.ModelSubObjectPass(model, SubObject("glass")), 0);

    // Lit by the game's lights when a material is of the lit kind.
    EXPECT_FALSE(n.ModelHasLitMaterial(model));
    QVMaterial_GetMatInfo(window)->materialType = 7;
    EXPECT_TRUE(n.ModelHasLitMaterial(model));

    // The centre in the world and the bounding radius.
    QVModel_SetPosition(model, QVVector3(100, 0, 0));
    QVVector3 centre;
    float radius = -1;
    n.ModelCentre(model, &centre, &radius);
    const BoundingVolume* v = QVModel_GetBoundingVolume(model, SOT_Mesh, -1);
    EXPECT_FLOAT_EQ(centre.x, 100 + v->v1.x + v->v2.x * 0.5f);
    EXPECT_FLOAT_EQ(radius, v->v1.w);
    EXPECT_GT(radius, 0.0f);

    n.ModelSetColor(model, QVVector4(0.5f, 0.25f, 1, 1));
    EXPECT_FLOAT_EQ(QVModel_GetColor(model)->y, 0.25f);
}

// A prop's collision sub-object goes to the chunk's collision manager through
// the gameplay layer's default entry: a ray then hits it, with the prop's
// registration record and the type's material id. Without a manager nothing
// is registered.
TEST_F(EntityNeighboursTest, PropCollisionSubObjectIsRegisteredWithTheManager) {
    QVCollision_Init();
    QVCollisionManager manager;
    manager.Init(nullptr, -1, nullptr, 0);
    QVCollision_AddManager(&manager);
    QVCollisionInfo info;
    info.Init(nullptr);
    const int hull = SubObject("c_hull");
    kGameplayNeighboursDefault.CollisionAddModel(nullptr, model, hull, QVCM_Static, &info, 0x20);
    EXPECT_EQ(info.itemHandle, nullptr);
    kGameplayNeighboursDefault.CollisionAddModel(&manager, model, hull, QVCM_Static, &info, 0x20);
    EXPECT_NE(info.itemHandle, nullptr);
    QVCollisionResult r;
    r.Init();
    ASSERT_TRUE(QVCollision_RayCollide(QVVector3(5, 100, 5), QVVector3(5, -100, 5), &r, QVCM_Static, 0));
    EXPECT_EQ(r.pInfo, &info);
    EXPECT_EQ(r.matID & 0x20, 0x20u);
    EXPECT_FALSE(QVCollision_RayCollide(QVVector3(5, 100, 5), QVVector3(5, -100, 5), nullptr, QVCM_Dynamic, 0));
    QVCollision_RemoveManager(&manager);
    manager.Deinit();
    QVCollision_Deinit();
}

// The ground under an entity: the colour the ground model reports.
class EntityGroundRayTest : public GroundDiscFixture {};

TEST_F(EntityGroundRayTest, TakesTheColourOfTheGroundItHits) {
    const EntityNeighbours& n = kEntityNeighboursDefault;
    QVVector4 c;
    ASSERT_TRUE(n.GroundRay(QVVector3(0, 100, 0), QVVector3(0, -1000, 0), &c));
    EXPECT_NEAR(c.x, kGroundColour.x, 0.01f);
    EXPECT_NEAR(c.y, kGroundColour.y, 0.01f);
    EXPECT_NEAR(c.z, kGroundColour.z, 0.01f);
    c = QVVector4(5, 5, 5, 5);
    EXPECT_FALSE(n.GroundRay(QVVector3(500, 100, 0), QVVector3(500, -1000, 0), &c));
    EXPECT_EQ(c.x, 5.0f) << "a miss leaves the colour alone";
    EXPECT_FALSE(n.GroundRay(QVVector3(0, 100, 0), QVVector3(0, 0, 0), &c)) << "the ground is beyond the end";
}

}  // namespace
