#include "gameplay/TZProp.h"

#include "GameplayFixture.h"
#include "support/TestGround.h"
#include "support/TestScene.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/math/QVFrustum.h"
#include "qv/system/System.h"

namespace {

// A type whose instances get their own model "crate".
void UseCrate(TZPropExDescriptor* d) {
    d->pModel = TestModel_Add("crate", {"F_marker", "l_light", "C_col", "c_low", "Cx_y", "body"}, {"metal"});
}

QVVector4 Colour(QVProp* p) { return *QVModel_GetColor(p->pModel); }

template <class Base>
class TZPropTestOn : public GameplayTestOn<Base> {
protected:
    // The type's model is served, not on the disc: LoadDone forgets its name;
    // give it back so that each instance creates its own model.
    TZPropEx* CrateProp(const char* instance, bool placeOnly = false) {
        TZPropExDescriptor* d = this->template Descriptor<>("Crate", UseCrate);
        strcpy(d->modelName, "crate");
        return this->template Prop<>(d, instance, placeOnly);
    }
};
using TZPropTest = TZPropTestOn<::testing::Test>;

TEST_F(TZPropTest, GroundColorLineIsBrightenedAndAppliesToTheNextPropOnly) {
    Load("[Crate]\n[Lit]\ngroundColor = 0.95 0.5 0.0 0.7\n[Plain]\n");
    TZPropModuleInfo info = {4, nullptr, nullptr, true, false};
    TZProp_InitModule(&info);
    TZPropEx* lit = CrateProp("Lit");
    const QVVector4 c = Colour(lit);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 0.7f);
    EXPECT_FLOAT_EQ(c.z, 0.2f);
    EXPECT_FLOAT_EQ(c.w, 0.7f);
    EXPECT_FALSE(lit->bFailedToSetGroundColor);
    bool set = true;
    const QVVector4 pending = TZProp_GetPendingGroundColor(&set);
    EXPECT_FALSE(set);
    EXPECT_EQ(pending.x + pending.y + pending.z + pending.w, 4.0f);

    // A colour handed in by a creator is used unchanged.
    TZProp_SetLoadInfoGroundColor(QVVector4(0.95f, 0.5f, 0.0f, 0.7f));
    TZPropEx* spawned = CrateProp("Plain");
    EXPECT_FLOAT_EQ(Colour(spawned).x, 0.95f);
    EXPECT_FLOAT_EQ(Colour(spawned).z, 0.0f);
}

TEST_F(TZPropTest, CalculatedDrawDistanceIsClampedToRangeAndUpdateDistance) {
    struct Case {
        float size;  // length of the volume's diagonal
        float updateDist;
        float expected;
    } cases[] = {{1.0f, 20000.0f, 3000.0f}, {1.0f, 2000.0f, 2000.0f}, {300.0f, 20000.0f, 5100.0f},
                 {100000.0f, 20000.0f, 10000.0f}};
    Load("[Box]\nbCalculateDrawDist = 1\n[Off]\n");
    for (const Case& c : cases) {
        BoundingVolume volume;
        volume.v2 = QVVector3(c.size, 0.0f, 0.0f);
        TZPropExDescriptor* d = Descriptor<>("Box");
        d->maxUpdateDist = c.updateDist;
        d->pVolume = &volume;
        d->CalculateDrawDist();
        EXPECT_FLOAT_EQ(d->maxDrawDist, c.expected) << c.size;
        d->pVolume = nullptr;
    }
    TZPropExDescriptor* off = Descriptor<>("Off");
    const float before = off->maxDrawDist;
    BoundingVolume volume;
    volume.v2 = QVVector3(1.0f, 0.0f, 0.0f);
    off->pVolume = &volume;
    off->CalculateDrawDist();
    EXPECT_EQ(off->maxDrawDist, before);
    off->pVolume = nullptr;
}

TEST_F(TZPropTest, MarkerPrefixesHideSubObjectsInEitherCase) {
    Load("[Crate]\n[One]\n");
    TZPropEx* p = CrateProp("One");
    const std::vector<bool> expected = {false, false, false, false, true, true};
    std::vector<bool> enabled;
    for (int i = 0; i < 6; i++) enabled.push_back(QVModel_IsSubObjectEnabled(p->pModel, SOT_Mesh, i));
    EXPECT_EQ(enabled, expected);
}

TEST_F(TZPropTest, WithoutACollisionManagerNothingRegistersAndTheFlagIsStillSet) {
    Load("[Crate]\n[One]\n");
    TestSceneManager scene;
    QVSceneManager* saved = gQV;
    gQV = &scene;
    TZPropEx* p = CrateProp("One");
    gQV = saved;
    EXPECT_EQ(p->colInfo.itemHandle, nullptr);
    EXPECT_TRUE(p->colInfo.bEnabled);
}

TEST_F(TZPropTest, DisabledPropKeepsCollisionUntilItsFirstReset) {
    Load("[Crate]\n[Off]\nbEnabled = 0\n");
    TZPropEx* p = CrateProp("Off", true);
    EXPECT_FALSE(p->IsEnabled());
    EXPECT_TRUE(p->colInfo.bEnabled);
    p->Reset();
    EXPECT_FALSE(p->colInfo.bEnabled);
    EXPECT_FALSE(p->flags & QVPF_DisableAtReset);
    p->Enable();
    EXPECT_TRUE(p->IsEnabled());
    EXPECT_TRUE(p->colInfo.bEnabled);
}

TEST_F(TZPropTest, SoundSlotsHoldSixteenAndFreeOutsideTheirWindow) {
    Load("[Crate]\n[One]\n");
    TZPropEx* p = CrateProp("One");
    QVAnimScriptedEvent window = {}, others[16] = {};
    window.frameNo = 10;
    window.to = 20;
    for (QVAnimScriptedEvent& e : others) e.to = 100;
    QVAnimScriptedEvent* ev = &window;
    p->AddSoundHandle(ev, 7, 3);
    for (int i = 0; i < 16; i++) p->AddSoundHandle(&others[i], 8 + i, 4);
    EXPECT_TRUE(p->IsSoundPlaying(ev));
    EXPECT_FALSE(p->IsSoundPlaying(&others[15]));  // all slots were taken
    for (int frame : {10, 15, 20}) {
        p->CleanUpSounds(frame);
        EXPECT_TRUE(p->IsSoundPlaying(ev)) << frame;
    }
    p->CleanUpSounds(21);
    EXPECT_FALSE(p->IsSoundPlaying(ev));
    EXPECT_EQ(p->playingSounds[0].soundID, -1);
    p->AddSoundHandle(ev, 7, 3);
    p->CleanUpSounds(0);  // the animation wrapped
    EXPECT_FALSE(p->IsSoundPlaying(ev));
    p->CleanUpSounds(-1);
    for (const SoundPair& s : p->playingSounds) EXPECT_EQ(s.event, nullptr);
}

TEST_F(TZPropTest, CameraFadeLowersAlphaToTheMinimumAndRecoversToDescriptorFlags) {
    Load("[Crate]\n[One]\n");
    float minAlpha = 0.5f;
    TZPropModuleInfo info = {4, &minAlpha, nullptr, true, true};
    TZProp_InitModule(&info);
    TZPropEx* p = CrateProp("One");
    const unsigned int descFlags = p->pDescriptor->flags;
    QVMessage fade = {TZPROP_MSG_CAMERA_FADE, nullptr};
    gUpdateTimeDelta = 0.1f;
    p->Message(&fade);
    EXPECT_FLOAT_EQ(p->cameraAlpha, 0.7f);
    EXPECT_TRUE(p->flags & QVPF_DrawVeryLast);
    for (int i = 0; i < 5; i++) p->Message(&fade);
    EXPECT_FLOAT_EQ(p->cameraAlpha, 0.5f);
    for (int i = 0; i < 10; i++) p->UpdateCameraAlpha();
    EXPECT_EQ(p->cameraAlpha, 1.0f);
    EXPECT_EQ(p->flags & (QVPF_NoUpdate | QVPF_DrawVeryLast), descFlags & (QVPF_NoUpdate | QVPF_DrawVeryLast));
    gUpdateTimeDelta = 1.0f / 60.0f;
    TZPropModuleInfo off = {0, nullptr, nullptr, false, false};
    TZProp_InitModule(&off);
}

TEST_F(TZPropTest, GroundColourOfAHitTakesTheOwnersModelColourOrBrightens) {
    QVCollisionResult r = {};
    r.color = QVVector4(0.5f, 0.9f, 0.1f, 0.3f);
    QVVector4 c = TZProp_GroundColor(&r);
    EXPECT_FLOAT_EQ(c.x, 0.7f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    EXPECT_FLOAT_EQ(c.z, 0.3f);
    EXPECT_FLOAT_EQ(c.w, 1.0f);
    Load("[Crate]\n[One]\n");
    TZPropEx* owner = CrateProp("One");
    QVModel_SetColor(owner->pModel, QVVector4(0.5f, 0.5f, 0.5f, 1.0f));
    r.bCollide = true;
    r.pInfo = &owner->colInfo;
    c = TZProp_GroundColor(&r);
    EXPECT_FLOAT_EQ(c.x, 0.25f);
    EXPECT_FLOAT_EQ(c.y, 0.45f);
}

// The ground below the prop gives the colour, brightened and combined with
// the prop's base colour; a miss leaves the prop to try again.
using TZPropGroundTest = TZPropTestOn<GroundDiscFixture>;

TEST_F(TZPropGroundTest, GroundColourIsSampledFromTheCollisionWorld) {
    Load("[Crate]\nType = prelit-\n[Red]\ncolor = 1 0.5 0.5 1\n");
    TZPropModuleInfo info = {4, nullptr, nullptr, true, true};
    TZProp_InitModule(&info);
    TZPropEx* p = CrateProp("Red");
    EXPECT_FALSE(p->bFailedToSetGroundColor);
    const QVVector4 c = Colour(p);
    EXPECT_NEAR(c.x, kGroundColour.x + 0.2f, 0.01f);  // brightened, times the base colour
    EXPECT_NEAR(c.y, (kGroundColour.y + 0.2f) * 0.5f, 0.01f);
    EXPECT_NEAR(c.z, (kGroundColour.z + 0.2f) * 0.5f, 0.01f);

    // Nothing below once the chunk's collision is gone: the prop tries again later.
    QVCollision_RemoveManager(&ground);
    EXPECT_TRUE(CrateProp("Red")->bFailedToSetGroundColor);
    TZPropModuleInfo off = {0, nullptr, nullptr, false, false};
    TZProp_InitModule(&off);
}

// Collision sub-objects ("C_" in either case) register with the scene's
// collision manager, each as its own collision model: a ray down through one
// then hits the prop's record before the ground.
// A white floor 1 unit wide along x from `x0`, 2 deep, at y = 0: the collision model of a sub-object.
std::vector<uint8_t> Floor(float x0) {
    const std::string a = std::to_string(x0), b = std::to_string(x0 + 1.0f);
    return BuildCgr("v " + a + " 0 -1 1 1 1\nv " + b + " 0 -1 1 1 1\nv " + b + " 0 1 1 1 1\nv " + a +
                    " 0 1 1 1 1\nf 1 3 2\nf 1 4 3\n");
}

// The ground disc with collision models for the props' sub-objects, and a
// scene whose collision manager takes the props' registrations.
class TZPropCollisionTest : public TZPropTestOn<GroundDiscFixture> {
protected:
    QVCollisionManager manager;
    TestSceneManager scene;
    QVSceneManager* saved = nullptr;

    // Collision models "<model>_NN" of sub-objects, in an archive of their own.
    void ServeCollision(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& models) {
        std::vector<RkvInputFile> files;
        for (const auto& [name, data] : models) files.push_back({name + ".cgr", data});
        WriteArchive("Props_WI.rkv", files);
        QVHeap::Pop();  // the archive keeps its table apart from the props' heap
        const bool registered = QVArchive_RegisterArchive("Props_WI.rkv", false);
        heap.Push();
        ASSERT_TRUE(registered);
        manager.Init(nullptr, -1, nullptr, 0);
        QVCollision_AddManager(&manager);
        scene.pCollisionManager = &manager;
        saved = gQV;
        gQV = &scene;
    }
    // The props and the manager go before the props' heap.
    void TearDown() override {
        for (auto it = props.rbegin(); it != props.rend(); ++it) (*it)->Deinit();
        props.clear();
        if (saved || gQV == &scene) gQV = saved;
        QVCollision_RemoveManager(&manager);
        manager.Deinit();
        QVArchive_DeregisterArchive("Props_WI.rkv");
        TZPropTestOn<GroundDiscFixture>::TearDown();
    }
};

TEST_F(TZPropCollisionTest, CollisionSubObjectsRegisterWithTheScenesManager) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> models;
    for (int i = 0; i < 6; i++) models.push_back({QVCollision_MangleName("crate", i), Floor((float)i * 10.0f)});
    ServeCollision(models);
    auto hits = [&](QVProp* p) {
        std::vector<int> out;
        for (int i = 0; i < 6; i++) {
            QVCollisionResult r;
            r.Init();
            const float x = (float)i * 10.0f + 0.5f;
            if (QVCollision_RayCollide(QVVector3(x, 5, 0), QVVector3(x, -5, 0), &r, QVCM_All, 0) &&
                r.pInfo == &((TZProp*)p)->colInfo)
                out.push_back(i);
        }
        return out;
    };
    Load("[Crate]\n[One]\n[NoCollide]\ncollide = 0\n");
    TZPropEx* p = CrateProp("One");
    EXPECT_EQ(hits(p), (std::vector<int>{2, 3}));
    EXPECT_TRUE(p->colInfo.bEnabled);
    TZPropEx* q = CrateProp("NoCollide");
    EXPECT_EQ(q->colInfo.itemHandle, nullptr);
    EXPECT_FALSE(q->colInfo.bEnabled);  // "collide = 0" reaches the prop and is still not taken
}

}  // namespace
