// What entities ask of their model, answered from a real model built by the
// data tools, and the ground ray of the physics layer; beside them the
// gameplay layer's registration of a prop's collision sub-object on that model.
#include "game/Entities/Core/EntityQueries.h"

#include <gtest/gtest.h>

#include <string>

#include "MdlTool.h"
#include "game/QVPhysics/QVPhysics.h"
#include "platform/GXHost.h"
#include "qv/render/QVMaterial.h"
#include "qv/render/QVModel.h"
#include "support/TestCollisionManagers.h"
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

class EntityQueriesTest : public DiscFixture {
protected:
    QVModel* model = nullptr;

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

TEST_F(EntityQueriesTest, ModelQuestionsAreAnsweredFromTheModel) {
    // Reference points by prefix, in either case; the first one that matches.
    struct {
        const char* prefix;
        bool found;
        int index;
    } refs[] = {{"R_R_", true, 1}, {"r_r_f", true, 2}, {"", true, 0}, {"R_L_", false, -1}, {"hinge2", false, -1}};
    for (const auto& c : refs) {
        SCOPED_TRACE(c.prefix);
        int index = -1;
        EXPECT_EQ(EntityModel_FindRefPointPrefix(model, c.prefix, &index), c.found);
        EXPECT_EQ(index, c.index);
    }
    // "c_hull" counts as a collision sub-object ("C_" in either case).
    EXPECT_TRUE(EntityModel_HasCollisionSubObject(model));

    // The alpha pass takes a sub-object whose every material blends and has no
    // material-ID flags.
    EXPECT_FALSE(EntityModel_IsAlphaSubObject(model, SubObject("body")));
    EXPECT_TRUE(EntityModel_IsAlphaSubObject(model, SubObject("glass")));
    EXPECT_FALSE(EntityModel_IsAlphaSubObject(model, SubObject("mixed")));
    QVMaterial* window = QVModel_GetMaterial(model, 1, false);
    ASSERT_STREQ(QVMaterial_GetName(window), "window");
    QVMaterial_GetMatInfo(window)->materialIdFlags = 0x8;
    EXPECT_FALSE(EntityModel_IsAlphaSubObject(model, SubObject("glass")));

    // Lit by the game's lights when a material is of the lit kind.
    EXPECT_FALSE(EntityModel_HasLitMaterial(model));
    QVMaterial_GetMatInfo(window)->materialType = 7;
    EXPECT_TRUE(EntityModel_HasLitMaterial(model));
}

// A prop's collision sub-object goes to the collision manager: a ray then
// hits it, with the prop's registration record and the type's material id.
TEST_F(EntityQueriesTest, PropCollisionSubObjectIsRegisteredWithTheManager) {
    QVCollision_Init();
    QVCollisionManager manager;
    manager.Init(nullptr, -1, nullptr, 0);
    QVCollision_AddManager(&manager);
    QVCollisionInfo info;
    info.Init(nullptr);
    const int hull = SubObject("c_hull");
    manager.AddModel(model, hull, QVCM_Static, &info, 0x20, nullptr);
    EXPECT_NE(info.itemHandle, nullptr);
    QVCollisionResult r;
    r.Init();
    ASSERT_TRUE(QVCollision_RayCollide(QVVector3(5, 100, 5), QVVector3(5, -100, 5), &r, QVCM_Static, 0));
    EXPECT_EQ(r.pInfo, &info);
    EXPECT_EQ(r.matID & 0x20, 0x20u);
    EXPECT_FALSE(QVCollision_RayCollide(QVVector3(5, 100, 5), QVVector3(5, -100, 5), nullptr, QVCM_Dynamic, 0));
    TestCollisionManagers_Stop(manager);
}

// The physics layer's ground ray: the colour the ground model reports.
class EntityGroundRayTest : public GroundDiscFixture {};

TEST_F(EntityGroundRayTest, TakesTheColourOfTheGroundItHits) {
    QVCollisionResult r;
    r.Init();
    ASSERT_TRUE(QVPhysics_RayCollide(QVVector3(0, 100, 0), QVVector3(0, -1000, 0), &r, QVCM_Ground, 0));
    EXPECT_NEAR(r.color.x, kGroundColour.x, 0.01f);
    EXPECT_NEAR(r.color.y, kGroundColour.y, 0.01f);
    EXPECT_NEAR(r.color.z, kGroundColour.z, 0.01f);
    EXPECT_FALSE(QVPhysics_RayCollide(QVVector3(500, 100, 0), QVVector3(500, -1000, 0), &r, QVCM_Ground, 0));
    EXPECT_FALSE(QVPhysics_RayCollide(QVVector3(0, 100, 0), QVVector3(0, 0, 0), &r, QVCM_Ground, 0))
        << "the ground is beyond the end";
}

}  // namespace
