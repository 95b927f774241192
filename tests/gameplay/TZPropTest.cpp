#include "gameplay/TZProp.h"

#include "GameplayFixture.h"
#include "support/TestGround.h"
#include "qv/math/QVFrustum.h"
#include "qv/system/System.h"

namespace {

// A type whose instances get the stand-in model "crate".
void UseCrate(TZPropExDescriptor* d) {
    static QVModel* archetype = nullptr;
    archetype = (QVModel*)TestModel_Add("crate", {"F_marker", "l_light", "C_col", "c_low", "Cx_y", "body"}, {"metal"});
    d->pModel = archetype;
}
void UseCrateName(TZPropExDescriptor* d) {
    UseCrate(d);
}

template <class Base>
class TZPropTestOn : public GameplayTestOn<Base> {
protected:
    // LoadDone forgets the model name (no model file exists); give it back so
    // that each instance creates its own stand-in model.
    TZPropEx* CrateProp(const char* instance) {
        TZPropExDescriptor* d = this->template Descriptor<>("Crate", UseCrateName);
        strcpy(d->modelName, "crate");
        return this->template Prop<>(d, instance);
    }
};
using TZPropTest = TZPropTestOn<::testing::Test>;

TEST_F(TZPropTest, GroundColorLineIsBrightenedAndAppliesToTheNextPropOnly) {
    Load("[Crate]\n[Lit]\ngroundColor = 0.95 0.5 0.0 0.7\n[Plain]\n");
    TZPropModuleInfo info = {4, nullptr, nullptr, true, false};
    TZProp_InitModule(&info);
    TZPropEx* lit = CrateProp("Lit");
    const QVVector4 c = AsTest(lit->pModel)->colour;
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
    EXPECT_FLOAT_EQ(AsTest(spawned->pModel)->colour.x, 0.95f);
    EXPECT_FLOAT_EQ(AsTest(spawned->pModel)->colour.z, 0.0f);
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

TEST_F(TZPropTest, MarkerPrefixesHideSubObjectsInEitherCaseAndCollisionOnesRegister) {
    Load("[Crate]\n[One]\n[NoCollide]\ncollide = 0\n");
    TZPropEx* p = CrateProp("One");
    const std::vector<bool> expected = {false, false, false, false, true, true};
    EXPECT_EQ(AsTest(p->pModel)->subObjectEnabled, expected);
    EXPECT_EQ(gTestModels.collisionSubObjects, (std::vector<int>{2, 3}));
    EXPECT_TRUE(p->colInfo.bEnabled);

    gTestModels.collisionSubObjects.clear();
    TZPropEx* q = CrateProp("NoCollide");
    EXPECT_TRUE(gTestModels.collisionSubObjects.empty());
    EXPECT_FALSE(q->colInfo.bEnabled);  // "collide = 0" reaches the prop and is still not taken
}

TEST_F(TZPropTest, DisabledPropKeepsCollisionUntilItsFirstReset) {
    Load("[Crate]\n[Off]\nbEnabled = 0\n");
    TZPropExDescriptor* d = Descriptor<>("Crate", UseCrateName);
    strcpy(d->modelName, "crate");
    TZPropEx* p = (TZPropEx*)TZPropEx_CreateProp<TZPropEx>(d);
    p->pDescriptor = d;
    p->Init();
    for (QVIniLine* l = ini.GetSubLine(Section("Off")); l && !l->GetSectionName(); l = ini.GetNextLine(l)) p->LoadLine(l);
    p->LoadDone();
    props.push_back(p);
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
    short window[2] = {10, 20};
    short others[16][2];
    for (int i = 0; i < 16; i++) {
        others[i][0] = 0;
        others[i][1] = 100;
    }
    QVAnimScriptedEvent* ev = (QVAnimScriptedEvent*)window;
    p->AddSoundHandle(ev, 7, 3);
    for (int i = 0; i < 16; i++) p->AddSoundHandle((QVAnimScriptedEvent*)others[i], 8 + i, 4);
    EXPECT_TRUE(p->IsSoundPlaying(ev));
    EXPECT_FALSE(p->IsSoundPlaying((QVAnimScriptedEvent*)others[15]));  // all slots were taken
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
    AsTest(owner->pModel)->colour = QVVector4(0.5f, 0.5f, 0.5f, 1.0f);
    r.bCollide = true;
    r.pInfo = &owner->colInfo;
    c = TZProp_GroundColor(&r);
    EXPECT_FLOAT_EQ(c.x, 0.25f);
    EXPECT_FLOAT_EQ(c.y, 0.45f);
}

TEST_F(TZPropTest, GroundRaySampleIsCombinedWithTheBaseColourOrRetriedOnAMiss) {
    Load("[Crate]\nType = prelit-\n[Red]\ncolor = 1 0.5 0.5 1\n");
    TZPropModuleInfo info = {4, nullptr, nullptr, true, true};
    TZProp_InitModule(&info);
    static int sIgnored = -1;
    static QVVector3 sFrom;
    gGameplayNeighbours.RayCollide = [](const QVVector3& start, const QVVector3& end, QVCollisionResult* r, int mode,
                                        int ignore) {
        sIgnored = ignore;
        sFrom = start;
        r->color = QVVector4(0.4f, 0.4f, 0.4f, 1.0f);
        return mode == QVCM_Ground && end.y == start.y - 10000.0f;
    };
    TZPropEx* p = CrateProp("Red");
    EXPECT_EQ(sIgnored, 4);
    EXPECT_FALSE(p->bFailedToSetGroundColor);
    const QVVector4 c = AsTest(p->pModel)->colour;
    EXPECT_FLOAT_EQ(c.x, 0.6f);  // (0.4 + 0.2) times the base colour
    EXPECT_FLOAT_EQ(c.y, 0.3f);
    gGameplayNeighbours.RayCollide = [](const QVVector3&, const QVVector3&, QVCollisionResult*, int, int) { return false; };
    TZPropEx* missed = CrateProp("Red");
    EXPECT_TRUE(missed->bFailedToSetGroundColor);
    TZPropModuleInfo off = {0, nullptr, nullptr, false, false};
    TZProp_InitModule(&off);
}

// The default ray query is the collision module's: the ground below the prop
// gives the colour.
using TZPropGroundTest = TZPropTestOn<GroundDiscFixture>;

TEST_F(TZPropGroundTest, GroundColourIsSampledFromTheCollisionWorld) {
    Load("[Crate]\nType = prelit-\n[Red]\ncolor = 1 0.5 0.5 1\n");
    TZPropModuleInfo info = {4, nullptr, nullptr, true, true};
    TZProp_InitModule(&info);
    TZPropEx* p = CrateProp("Red");
    EXPECT_FALSE(p->bFailedToSetGroundColor);
    const QVVector4 c = AsTest(p->pModel)->colour;
    EXPECT_NEAR(c.x, kGroundColour.x + 0.2f, 0.01f);  // brightened, times the base colour
    EXPECT_NEAR(c.y, (kGroundColour.y + 0.2f) * 0.5f, 0.01f);
    EXPECT_NEAR(c.z, (kGroundColour.z + 0.2f) * 0.5f, 0.01f);

    // Nothing below once the chunk's collision is gone: the prop tries again later.
    QVCollision_RemoveManager(&ground);
    EXPECT_TRUE(CrateProp("Red")->bFailedToSetGroundColor);
    TZPropModuleInfo off = {0, nullptr, nullptr, false, false};
    TZProp_InitModule(&off);
}

}  // namespace
