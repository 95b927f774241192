/*
 * Checks the path from ini text and model reference points to physics bodies. The first tests load
 * descriptor lines into a PhysicsIsland, whose definitions each hold a linked list of shapes, and
 * need no running physics module. The PhysicsBodies tests start the module through their base
 * fixture, tie a prop to a hand-made model with Own, and then create actors to inspect their
 * geoms, mass, flags and pooled boxes. The last test loads the sample crate from the data
 * directory.
 */
#include <fstream>
#include <sstream>

#include "PhysicsFixture.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/QVPhysicsDescriptor.h"
#include "support/TestIni.h"

namespace {

// Gives the first line of section T with this key, or null if there is none. Lines of other
// sections are not found, which is why the U section is read through Lines instead.
QVIniLine* Field(TestIni& ini, const char* field) {
    for (QVIniLine* l : ini.Lines("T"))
        if (l->IsField(field)) return l;
    return nullptr;
}

// The text holds the edge cases on purpose: a shape with no block, a key that is no joint type,
// and a Mass placed after the sub-object list.
const char* const kBodies = R"([T]
PhysicsBodies
{
    Free = Root
    {
        Mass = 4
        MinAxesConstraints = 90, 0, -45
        Type = ragdoll
        Severable = true
        PhysicsShape
        {
            Sphere
            {
                radius = 3
            }
            Sphere
            Box
            {
                width = 2
                density = 0.5
            }
        }
    }
    Other = ignored
    Hinge = Arm
    {
        SubObjectsAffected
        {
            ArmMesh
            HandMesh
        }
        Mass = 9
    }
}
)";

TEST(PhysicsDefinition, BodiesAreReadWithTheirShapesAndKeys) {
    TestIni ini(kBodies);
    QVPhysicsActor_Descriptor desc;
    ASSERT_TRUE(desc.LoadLine(Field(ini, "PhysicsBodies")));
    PhysicsIsland& island = desc.physicsBodies;
    // One definition per sub-line, the other key's one left at its defaults.
    ASSERT_EQ(island.numberOfBodies, 3);
    PhysicsDefinition* root = island.bodies;
    EXPECT_STREQ(root->pBoneName, "Root");
    EXPECT_EQ(root->joint, QVPhys_JointFree);
    EXPECT_EQ(root->mass, 4.0f);
    // Angles are written in degrees and kept in radians: 90 becomes 1.5708 and -45 becomes
    // -0.7854.
    EXPECT_NEAR(root->constraint_min.x, 1.5708f, 1e-4);
    EXPECT_NEAR(root->constraint_min.z, -0.7854f, 1e-4);
    EXPECT_EQ(root->State, QVPhys_StateRagdollDef);
    EXPECT_EQ(root->flags, (unsigned)PDF_Severable);
    ASSERT_EQ(root->numberObjects, 3);
    PhysicsObject* o = root->objects;
    EXPECT_EQ(o->type, QVPhys_Sphere);
    EXPECT_EQ(o->Sphere.radius, 3.0f);
    // The block sets only the radius, so material and density show their defaults.
    EXPECT_EQ(o->matID, 0x20000u);
    EXPECT_EQ(o->density, kPhysDensityUnset);
    o = o->next;
    // The second sphere has no block at all and still counts as a shape, with the default radius
    // of 1.
    EXPECT_EQ(o->Sphere.radius, 1.0f);
    o = o->next;
    EXPECT_EQ(o->type, QVPhys_Box);
    EXPECT_EQ(o->Box.width, 2.0f);
    EXPECT_EQ(o->Box.height, 1.0f);
    EXPECT_EQ(o->density, 0.5f);
    // Arm follows Root directly although Other stands between them in the text, so the list does
    // not keep the text order for a key that is no joint.
    PhysicsDefinition* arm = root->next;
    EXPECT_EQ(arm->joint, QVPhys_JointHinge);
    EXPECT_EQ(arm->numberSubObjectsInfluenced, 2);
    EXPECT_STREQ(arm->ppsubObjectNames[1], "HandMesh");
    EXPECT_EQ(arm->mass, 1.0f);  // read after the sub-objects: not read
    EXPECT_EQ(arm->State, QVPhys_StateLocalDef);
}

TEST(PhysicsDefinition, DescriptorFlagsAndAShapeReplacingBodies) {
    TestIni ini(std::string(kBodies) + R"([U]
CollideWithForceFields = true
CollideWithForceFields = false
AttachToWorld = false
PhysicsShape
{
    Capsule
    {
        radius = 5
        length = 20
    }
}
Unknown = 1
)");
    QVPhysicsActor_Descriptor desc;
    ASSERT_TRUE(desc.LoadLine(Field(ini, "PhysicsBodies")));
    std::vector<QVIniLine*> lines = ini.Lines("U");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(desc.LoadLine(lines[0]));
    EXPECT_TRUE(desc.LoadLine(lines[1]));
    EXPECT_TRUE(desc.LoadLine(lines[2]));
    // A false value counts as a handled line but does not clear a flag: the second line leaves the
    // bit set by the first, and AttachToWorld = false adds none.
    EXPECT_EQ(desc.flags, (unsigned)PADF_CollideWithForceFields);
    EXPECT_TRUE(desc.LoadLine(lines[3]));
    // The shape line drops the three bodies loaded before and leaves a single one that holds the
    // capsule.
    ASSERT_EQ(desc.physicsBodies.numberOfBodies, 1);
    PhysicsObject* cap = desc.physicsBodies.bodies->objects;
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->type, QVPhys_Capsule);
    EXPECT_EQ(cap->Capsule.radius, 5.0f);
    EXPECT_EQ(cap->Capsule.length, 20.0f);
    // False tells the caller that the key was not recognised; the four lines before it all return
    // true.
    EXPECT_FALSE(desc.LoadLine(lines[4]));
}

TEST(PhysicsDefinition, AttachmentsAndTheirNames) {
    TestIni ini(R"([T]
PhysicsPropAttachments
{
    = Lamp, R_Top
    = Sign, R_Front
}
)");
    QVPhys_AttachedProps att{};
    att.ReadAttachments(Field(ini, "PhysicsPropAttachments"));
    ASSERT_EQ(att.numAttachments, 2);
    // Each entry has an empty key and two values, first the prop and then the reference point it
    // hangs on.
    EXPECT_STREQ(att.GetPropName(1), "Sign");
    EXPECT_STREQ(att.GetRefPointName(0), "R_Top");
    // An index below zero or equal to the count gives null instead of reading outside the list.
    EXPECT_EQ(att.GetPropName(-1), nullptr);
    EXPECT_EQ(att.GetPropName(2), nullptr);
    att.TriggerDetachedChildScript(0, nullptr);  // no script: nothing
    att.Deinit();
    EXPECT_EQ(att.numAttachments, 0);
}

TEST(PhysicsDefinition, ShapesFromReferencePointsAndTemplateCapsules) {
    // For a type 3 point the sizes are length, then radius. Type 7 matches no shape, so it should
    // end up as a sphere of radius 10 whatever its sizes say.
    PhysModel model({{"PX_Cap", 3, {20, 4, 0}, QVVector3(1, 2, 3)}, {"odd", 7, {1, 1, 1}}});
    PhysicsObject o;
    o.Init(model.Model(), 0);
    EXPECT_EQ(o.type, QVPhys_Capsule);
    EXPECT_EQ(o.Capsule.radius, 4.0f);
    EXPECT_EQ(o.Capsule.length, 20.0f);
    EXPECT_EQ(o.xform.pos.y, 2.0f);
    // The same object is initialised again, so nothing of the capsule may survive in its type.
    o.Init(model.Model(), 1);
    EXPECT_EQ(o.type, QVPhys_Sphere);
    EXPECT_EQ(o.Sphere.radius, 10.0f);
    PhysicsIsland island;
    island.Init();
    QVVector3 dims(30, 100, 0), pos(0, 80, 0), rot(1.57f, 0, 0);
    island.AddColDescShapeToPhysicsDef(QVPhys_Capsule, dims, pos, rot, true);
    // A plane is not taken over as a body, so the count stays at one and the capsule remains the
    // first shape.
    island.AddColDescShapeToPhysicsDef(QVPhys_Plane, dims, pos, rot, true);
    ASSERT_EQ(island.numberOfBodies, 1);
    EXPECT_EQ(island.bodies->flags, (unsigned)PDF_Kinematic);
    // Here the length comes from the second component, the reverse of the order used by reference
    // points.
    EXPECT_EQ(island.bodies->objects->Capsule.length, 100.0f);
    island.Deinit();
}

class PhysicsBodies : public PhysicsTest {
protected:
    TZPropDescriptor desc;
    RecordingProp prop;
    QVPhysicsActor_Info info;
    // Must run before an actor is created, since info reaches the descriptor and the model through
    // the prop. The model is held by pointer and has to outlive its use. In these tests flags of
    // 0x1 lead to a dynamic body and 0 to a kinematic one.
    void Own(PhysModel& model, unsigned int descFlags) {
        desc.flags = descFlags;
        prop.pDescriptor = &desc;
        prop.pModel = model.Model();
        QVVector3 one(1, 1, 1);
        info.Init(&prop, nullptr, one, nullptr);
    }
};

TEST_F(PhysicsBodies, TwoSpheresOffTheOriginMakeOneBody) {
    PhysModel model({}, QVVector3(0, 200, 0));
    Own(model, 0x1);
    PhysicsIsland island;
    island.Init();
    island.density = 1e-3f;
    PhysicsDefinition* d = island.AddDefinition();
    for (float x : {-10.0f, 10.0f}) {
        PhysicsObject* o = d->AddObject();
        o->type = QVPhys_Sphere;
        o->Sphere.radius = 5;
        o->xform.pos = QVVector3(x, 0, 0);
    }
    QVPhysicsActor* a = QVPhysics_CreateCompound(info, &island, 0.5f, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QVPhysicsActor_GetMoveState(a), QVPhys_MoveState_Dynamic);
    // Both spheres hang on one body as two geoms, so only one entry is in use.
    EXPECT_EQ(g.usedBodyList.Count(), 1);
    EXPECT_EQ(Internal(a)->GetNumberOfGeoms(), 2);
    // A sphere of radius 5 has a volume of 4.18879 * 125, about 523.6, so at density 0.001 the
    // pair weighs about 1.047.
    EXPECT_NEAR(Internal(a)->GetMass(), 2 * 1e-3f * 4.18879f * 125, 1e-3);
    unsigned long collide, category;
    QVPhysicsActor_GetCollisionFlags(a, &collide, &category);
    EXPECT_EQ(collide, 0x17u);
    EXPECT_EQ(category, (unsigned long)QV_DYNAMIC_SHAPES);
    island.Deinit();
}

TEST_F(PhysicsBodies, APropWithoutDynamicFlagsIsKinematicWithoutCollideBits) {
    PhysModel model({{"PX_Box", 2, {10, 20, 30}}});
    Own(model, 0);
    // The island stays without definitions, so the shape has to come from the model's PX_Box
    // point.
    PhysicsIsland island;
    island.Init();
    QVPhysicsActor* a = QVPhysics_CreateCompound(info, &island, 0.5f, 0, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QVPhysicsActor_GetMoveState(a), QVPhys_MoveState_Kinematic);
    unsigned long collide, category;
    QVPhysicsActor_GetCollisionFlags(a, &collide, &category);
    EXPECT_EQ(collide, 0u);
    EXPECT_EQ(category, (unsigned long)QV_STATIC_SHAPES);
    dVector3 len;
    dGeomBoxGetLengths(QVPhys_HeldGeom(Internal(a)->ODEdata.pGeoms->geom), len);
    // ODE works with full side lengths, so the 30 of the reference point must arrive unhalved.
    EXPECT_EQ(len[2], 30);
}

TEST_F(PhysicsBodies, ABodyFromAReferencePointIsSwitchedOffAndOnAgainNotLost) {
    // As a blaster shield's pane: switched off as it loads, on as it stands up.
    PhysModel model({{"PX_Pane", 1, {5}}});
    Own(model, 0);
    QVPhysicsActor_Descriptor physics;
    CollisionData d;
    d.Init(&prop, model.Model(), 0, &physics);
    ASSERT_NE(d.PhysicsData, nullptr);
    QVPhysicsActor* body = d.PhysicsData;
    // The second round shows that Enable leaves the body in a state that can be switched off
    // again.
    for (int round = 0; round < 2; round++) {
        d.Disable();
        // A fatal check, because the lines after it use the body pointer and must not run if it
        // was freed or replaced.
        ASSERT_EQ(d.PhysicsData, body) << "the body was freed, and nothing builds it again";
        EXPECT_FALSE(QVPhysicsActor_IsEnabled(body));
        d.Enable();
        ASSERT_EQ(d.PhysicsData, body);
        EXPECT_TRUE(QVPhysicsActor_IsEnabled(body));
        EXPECT_TRUE(dGeomIsEnabled(QVPhys_HeldGeom(Internal(body)->ODEdata.pGeoms->geom))) << "its shape collides";
    }
    d.Deinit();
    EXPECT_EQ(d.PhysicsData, nullptr);
    physics.Deinit();
}

TEST_F(PhysicsBodies, LevelCompoundGetsOneLockedBoxPerGeom) {
    // PX_A and R_PX_B both supply a geom, with or without the R_ prefix, while HEAD is passed
    // over; hence two geoms from three points.
    PhysModel model({{"PX_A", 1, {5}}, {"R_PX_B", 1, {5}, QVVector3(40, 0, 0)}, {"HEAD", 1, {5}}});
    QVPhysicsActor* a = QVPhysics_CreateCompoundFromModel(model.Model(), true);
    ASSERT_NE(a, nullptr);
    QVPhysicsActor_Internal* in = Internal(a);
    EXPECT_EQ(in->GetNumberOfGeoms(), 2);
    EXPECT_EQ(in->originalModel, nullptr);
    EXPECT_TRUE(in->ODEdata.flags & ODEF_LevelGeometry);
    int boxes = 0;
    for (SPAABBLinkable* l = in->geomSPAABBList; l; l = l->pNext) {
        boxes++;
        EXPECT_TRUE(SPExtent_IsLocked(l->box.m_minExtents[0]));
        EXPECT_EQ(l->box.m_type, 4);
    }
    EXPECT_EQ(boxes, 2);
    QVPhysics_Remove(a);
    // Removing the actor must hand its boxes back: the free list is as long as the whole pool
    // again, so none has leaked.
    int free = 0;
    for (SPAABBLinkable* l = g.spaabbFreeList; l; l = l->pNext) free++;
    EXPECT_EQ(free, kPhysSpaabbPool);
}

TEST_F(PhysicsBodies, AShapeWithoutVolumeIsLeftOutAndNamedOnce) {
    // A flat box point beside a whole one, and a sphere of radius 0 beside a whole one.
    PhysModel points({{"PX_Flat", 2, {10, 0, 30}}, {"PX_Box", 2, {10, 20, 30}}});
    // The message is expected to begin with the template's name, so each model gets its own.
    strcpy(points.tmpl.name, "flatcrate");
    PhysModel plain({});
    strcpy(plain.tmpl.name, "flatball");
    PhysicsIsland spheres;
    spheres.Init();
    spheres.density = 1e-3f;
    PhysicsDefinition* d = spheres.AddDefinition();
    for (float r : {5.0f, 0.0f}) {
        PhysicsObject* o = d->AddObject();
        o->type = QVPhys_Sphere;
        o->Sphere.radius = r;
    }
    struct Case {
        PhysModel* model;
        PhysicsIsland* island;
        // Only the whole shape counts towards the mass: 10 * 20 * 30 = 6000 times the unset
        // density for the box, and about 0.5236 for the sphere of radius 5. A null island makes
        // the shapes come from the model's points.
        float mass;
    } cases[] = {{&points, nullptr, 10 * 20 * 30 * kPhysDensityUnset}, {&plain, &spheres, 1e-3f * 4.18879f * 125}};
    for (const Case& c : cases) {
        Own(*c.model, 0x1);
        // Googletest allows one capture per stream at a time, so each case ends both captures
        // before the next one starts them.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Building twice is what tests the "once": the second build must leave the shape out again
        // without another message.
        for (int build = 0; build < 2; build++) {
            QVPhysicsActor* a = QVPhysics_CreateCompound(info, c.island, 0.5f, 0, 0);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(Internal(a)->GetNumberOfGeoms(), 1) << c.model->tmpl.name;
            // The tolerance scales with the mass because the two cases have very different
            // expected values.
            EXPECT_NEAR(Internal(a)->GetMass(), c.mass, c.mass * 1e-4f) << c.model->tmpl.name;
            QVPhysics_Remove(a);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(err.find("mass must be"), std::string::npos) << err;
        const size_t first = out.find(std::string(c.model->tmpl.name) + " has a shape without volume");
        EXPECT_NE(first, std::string::npos) << out;
        // The inner search finds the first message and the outer one starts a character later, so
        // any hit would be a repeat. With no message at all npos + 1 wraps to 0 and this passes,
        // which is why the check above is needed.
        EXPECT_EQ(out.find("without volume", out.find("without volume") + 1), std::string::npos) << out;
    }
    spheres.Deinit();
}

TEST_F(PhysicsBodies, ShortPointNamesTakeTheFallbackMaterial) {
    struct Case {
        const char* name;
    } cases[] = {{"PX"}, {"PX_"}, {"PX_ab"}, {"PX_ab_"}, {"R_PX"}, {"R_PX_a_"}, {"HEAD"}};
    // The fallback of 77 is the caller's own value, so getting it back shows that no material was
    // read from the name.
    for (const Case& c : cases) EXPECT_EQ(GetMaterialIDFromName(c.name, 77u), 77u) << c.name;
}

}  // namespace

namespace {

TEST(PhysicsDefinition, TheSampleCrateHasOneBoxBody) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/data/sample/Data/global.model");
    ASSERT_TRUE(in) << "the global model ini";
    std::stringstream text;
    text << in.rdbuf();
    TestIni ini(text.str());
    QVPhysicsActor_Descriptor desc;
    // Stays false if the section has no PhysicsShape line, so a missing line fails the test just
    // as a rejected one does.
    bool taken = false;
    for (QVIniLine* l : ini.Lines("Crate"))
        if (l->IsField("PhysicsShape")) taken = desc.LoadLine(l);
    ASSERT_TRUE(taken);
    ASSERT_EQ(desc.physicsBodies.numberOfBodies, 1);
    const PhysicsObject* box = desc.physicsBodies.bodies->objects;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, QVPhys_Box);
    EXPECT_EQ(box->Box.height, 100.0f);
    // With a height of 100 and its centre at 50, the box reaches from 0 to 100, so the crate
    // stands on its origin.
    EXPECT_EQ(box->xform.pos.y, 50.0f);
    EXPECT_EQ(box->next, nullptr);
}

}  // namespace
