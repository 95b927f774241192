// The energy sword: its record and class row, the on/off machine with its
// timings and requests, the blade's matrix and light, the tip's motion, what
// a hit throws (sparks, a clash glow, a slash mark) and when it throws
// nothing, the blade's hum, and the remote speaker's sound table.
// Effects are read back from the effect manager and its modules (support/game/VISFXFixture.h).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../Actors/ActorBodiesFixture.h"
#include "game/Entities/AttachedItems/Brandglow.h"
#include "game/Entities/Core/GameMessageQueries.h"
#include "game/Entities/Core/PropCreationTable.h"
#include "game/QVPhysics/CollisionData.h"
#include "game/QVPhysics/CollisionObject.h"
#include "game/GameInfo/GlobalData.h"
#include "game/GameInfo/Music.h"
#include "game/Props/Lights/GameLight.h"
#include "gameplay/QVSound.h"
#include "qv/collision/QVCollision.h"
#include "qv/collision/QVCollisionManager.h"
#include "qv/core/QVUtil.h"
#include "qv/math/QVRand.h"
#include "qv/render/QVModel.h"
#include "support/game/VISFXFixture.h"

namespace {

// Glow has no model, so it serves the tests of states and hits that need no mesh; Blade is given
// one by GlowModel. Blade's two blocks, spelt differently, land in one array of two entries, and
// its second block names a tip the test model lacks. Wall is an empty section because its prop
// needs no settings of its own.
const char* const kGlowTypes = R"([Fighter]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Dummy]
defaultAbilities = "AA_Biped"
maxHealth = 100
[Ghost]
defaultAbilities = "AA_Biped"
maxHealth = 100
bDisableBrandglowCollision = True
[Glow]
attachedType = "AIT_MeleeWeapon"
damageType = "DamageType_Blade"
damageAmount = 25
bHasModel = 0
[Blade]
attachedType = "AIT_MeleeWeapon"
damageType = "DamageType_Blade"
damageAmount = 25
vBladeColour = 0.25 0.5 0.75 1
pHitEffect = "Sparks"
BladeRefs
{
    pBladeTip = "tip"
    pBladeBase = "base"
    tipRefPoint = 12
}
pRefs
{
    pBladeTip = "nowhere"
}
[Wall]
)";

// Frames of 1/64 s: every sum of them is exact, so "0.15 s" and "1 s" are
// counted without rounding.
constexpr float kGlowDt = 1.0f / 64.0f;

// Exact comparison without tolerance, so it suits values that are copied through unchanged, such
// as colours from the ini, and not results of arithmetic that may round.
bool GlowSame(const QVVector4& a, const QVVector4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

void GlowFrames(Brandglow* w, int n) {
    for (int i = 0; i < n; i++) w->Update();
}
// Updates until the state leaves `state`; the frames it took (at most `limit`).
int GlowFramesIn(Brandglow* w, int state, int limit = 1000) {
    // The update that leaves the state is counted too, so a wait of 4 s gives 4 * 64 = 256. The
    // limit makes a state that is stuck fail the caller's check instead of hanging the test.
    int n = 0;
    while (w->iBladeState == state && n < limit) {
        w->Update();
        n++;
    }
    return n;
}
// The swords' lights go back before the light manager does (the manager's
// block lives on the test's heap).
void GlowReturnLights(std::vector<Brandglow*>& swords) {
    for (Brandglow* w : swords) {
        // The sword outlives this call, so its pointer is cleared once the light has gone back and
        // cannot refer to a light of a manager that is shut down below.
        GameLightManager::RemoveDynamicLight(w->bladeBlade.pLight);
        w->bladeBlade.pLight = nullptr;
    }
    // Only the list is emptied; the swords are not deleted here.
    swords.clear();
    GameLightManager::DeinitModule();
}

// Swords made through Sword() are remembered so that TearDown can hand back their lights. A sword
// made any other way would keep its light past the manager's end.
class BrandglowTest : public ActorBodiesFixture {
protected:
    VISFXManager visfx;
    VISFXFixture effects;
    // The sword's own spark system: the fixture's.
    TrailParticleSystem& sparks = effects.sparks;
    std::vector<Brandglow*> swords;

    void SetUp() override {
        // The effect data has to be in place before a test loads a sword, which looks up the clash
        // glow and the slash decal by name. The three spark colours differ in one channel each, so
        // a spark's colour tells which entry was chosen.
        effects.Start(visfx,
                      "bladeSparkData\n{\n damagedColour = 1 0 0 1\n blockedColour = 0 1 0 1\n"
                      " defaultColour = 0 0 1 1\n}\n"
                      "VISFXParticleType\n{\n pClassName = VISFXParticleSystem\n pName = BladeClashGlow\n}\n" +
                          VISFXFixture::DecalKind("FX_DecalBladeSlash", "60 10 10"));
        // Type 0 is BladeClashGlow, the sole particle type in the data above; Particles(0) reads
        // its particles back.
        effects.GiveSystem(0);
        SetUpWith(kGlowTypes, kGlowDt);
        GameLightManager::InitModule();
        // This is global state that another test could have left set, so it is put to a known
        // value.
        gb.bBossFight = false;
    }
    void TearDown() override {
        // The order is SetUp's in reverse: lights first, then the actors and their heap, and the
        // effects last because they were started first.
        GlowReturnLights(swords);
        ActorBodiesFixture::TearDown();
        effects.Stop();
    }
    // An actor looks along its negative z axis, so the z axis is the reversed facing and the x
    // axis is up cross z. The default facing of (0, 0, -1) gives the identity rotation; facing +x
    // gives z = (-1, 0, 0) and x = (0, 0, 1). A vertical facing would make the cross product zero
    // and the matrix degenerate.
    Actor* Place(const char* type, const QVVector3& at, const QVVector3& facing = QVVector3(0, 0, -1)) {
        Actor* a = Make(type, nullptr);
        Matrix m = Matrix::identity;
        m.SetZAxis(-facing);
        m.SetXAxis(QVVector3(0, 1, 0).Cross(-facing));
        m.SetTranslation(at);
        if (a->pLocalToWorld) *a->pLocalToWorld = m;
        // The matrix is written directly, so the collision object's position is set by hand to
        // agree with it.
        if (a->pCollisionData && a->pCollisionData->pColObj) a->pCollisionData->pColObj->pos = at;
        a->m_health = a->GetMaxHealth();
        Body(a, at);
        return a;
    }
    // A sword of the type, loaded, with the spark system and the owner given.
    Brandglow* Sword(Actor* owner, const char* type = "Glow", BrandglowDescriptor* d = nullptr) {
        // A given descriptor wins and the type name is then ignored, which is why callers with a
        // descriptor pass nullptr for the type.
        Brandglow* w = Entity<Brandglow>(d ? d : Descriptor<BrandglowDescriptor, Brandglow>(type));
        w->Setup(owner);
        // Set after Setup, so it replaces whatever Setup left there. All swords of a test share
        // this one system, hence the clearing of sparks between cases.
        w->pHitEffect = &sparks;
        swords.push_back(w);
        return w;
    }
    // A contact at the position with the entity (none: the world) and the material.
    static QVCollisionResult Contact(QVCollisionInfo* info, unsigned int mat = 0) {
        // Only the entity and the material are filled in; the rest stays as Init leaves it. The
        // result keeps the pointer, so the info must live as long as the result is used.
        QVCollisionResult r;
        r.Init();
        r.pInfo = info;
        r.matID = mat;
        return r;
    }
};

void GlowModel(BrandglowDescriptor* d) {
    // The reference points are the tip and base that Blade's first block names, and r_hit01, where
    // the light test expects the light. None is called "nowhere", so Blade's second block finds
    // nothing.
    d->pModel = TestModel_Add("glow", {"M_Hilt", "M_Blade"}, {}, {"tip", "base", "r_hit01"});
}

// The checks come in two stages: first the record as loaded, then the same record after a sword
// has been made from it, because the reference point indices are filled in only by the second
// step.
TEST_F(BrandglowTest, TheRecordTheClassRowAndTheLoadedSword) {
    BrandglowDescriptor* d = Descriptor<BrandglowDescriptor, Brandglow>("Blade", GlowModel);
    strcpy(d->modelName, "glow");
    const BrandglowTemplateReflect* t = static_cast<const BrandglowTemplateReflect*>(d->pReflect);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->refBladeCount, 2) << "both spellings of the block";
    EXPECT_STREQ(t->pRefs[0].pBladeTip, "tip");
    EXPECT_STREQ(t->pRefs[0].pBladeBase, "base");
    EXPECT_EQ(t->pRefs[0].tipRefPoint, -1) << "the ini's index is overwritten at load";
    EXPECT_STREQ(t->pHitEffect, "Sparks");
    EXPECT_TRUE(GlowSame(t->vBladeColour, QVVector4(0.25f, 0.5f, 0.75f, 1.0f)));
    EXPECT_EQ(d->iClashGlowPSID, 0) << "the effect manager's particle type \"BladeClashGlow\"";

    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Brandglow* w = Sword(owner, nullptr, d);
    EXPECT_EQ(w->iBladeState, BladeState_Off);
    EXPECT_EQ(w->m_onOffTime, 0.15f);
    EXPECT_EQ(w->GetBladePercentOn(), 0.0f);
    EXPECT_TRUE(GlowSame(w->GetBladeColor(), QVVector4(0.25f, 0.5f, 0.75f, 1.0f)));
    ASSERT_NE(w->pTipPos, nullptr);
    // These were -1 before the sword existed; making it looked the names up in its model. The
    // second block stays at -1 for both points, one name being unknown and the other not given.
    EXPECT_GE(t->pRefs[0].tipRefPoint, 0);
    EXPECT_GE(t->pRefs[0].baseRefPoint, 0);
    EXPECT_EQ(t->pRefs[1].tipRefPoint, -1) << "a name the model lacks";
    EXPECT_EQ(t->pRefs[1].baseRefPoint, -1);
    ASSERT_GE(w->bladeBlade.iSubObjectIdx, 0);
    EXPECT_FALSE(QVModel_IsSubObjectEnabled(w->pModel, SOT_Mesh, w->bladeBlade.iSubObjectIdx)) << "hidden at load";
    EXPECT_NE(w->pBladeSlashDecal, nullptr);
    EXPECT_EQ(w->pBladeSlashDecal, DecalFX::ResolveDecalDesc("FX_DecalBladeSlash"));
    // The light: blue-white, 130 across.
    GameLight* light = w->bladeBlade.pLight;
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(GlowSame(light->color, QVVector4(0.1f, 0.4f, 2.0f, 1.0f)));
    // The w component holds the radius, and the inverse square stored beside it must match: 130 *
    // 130 = 16900.
    EXPECT_EQ(light->pos.w, 130.0f);
    EXPECT_FLOAT_EQ(light->fInvRadiusSq, 1.0f / 16900.0f);

    // The class row makes the sword and its descriptor.
    const QVPropCreationTable* row = gCreationTable;
    while (row->pName && strcmp(row->pName, "CLS_Brandglow") != 0) row++;
    ASSERT_NE(row->pName, nullptr);
    QVPropDescriptor* made = row->pCreateDescFunc();
    EXPECT_NE(dynamic_cast<BrandglowDescriptor*>(made), nullptr);
    // Calling operator delete directly gives the memory back without running the descriptor's
    // destructor.
    QVHeapObject::operator delete(made);
}

// At 64 frames a second the fast blade needs 0.15 * 64 = 9.6, so 10 frames, and the slow one
// exactly 48. The two inequalities on the frame count pin it to the first frame at or past the set
// time, without depending on how 0.15 rounds.
TEST_F(BrandglowTest, ExtendingTakesItsTimeAndRetractingExactlyOneSecond) {
    struct Case {
        bool slow;
        float extend;
    } const cases[] = {{false, 0.15f}, {true, 0.75f}};
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slow ? "slow" : "fast");
        Brandglow* w = Sword(owner);
        c.slow ? w->TurnBladeOnSlow() : w->TurnBladeOn();
        EXPECT_EQ(w->iBladeState, BladeState_TurnOn) << "a request only";
        // This update only takes up the request: it moves the state on and adds no time to the
        // extension, so the counting starts with the next one.
        w->Update();
        ASSERT_EQ(w->iBladeState, BladeState_TurningOn);
        EXPECT_EQ(w->m_onOffTime, c.extend);
        // Half-way the blade is half out.
        const int half = (int)(c.extend / 2 / kGlowDt);
        // Rounded down, the fast case runs 4 frames and expects 4 / 64 / 0.15, about 0.417; the
        // slow case runs 24 and expects exactly 0.5.
        GlowFrames(w, half);
        EXPECT_NEAR(w->GetBladePercentOn(), half * kGlowDt / c.extend, 1e-5f);
        const int frames = half + GlowFramesIn(w, BladeState_TurningOn);
        EXPECT_EQ(w->iBladeState, BladeState_On);
        EXPECT_EQ(w->GetBladePercentOn(), 1.0f);
        EXPECT_GE(frames * kGlowDt, c.extend);
        EXPECT_LT((frames - 1) * kGlowDt, c.extend);

        // Off: four seconds out, then a second back in.
        w->TurnBladeOff();
        EXPECT_EQ(w->iBladeState, BladeState_PreOff);
        EXPECT_EQ(GlowFramesIn(w, BladeState_PreOff), 256) << "4 s";
        EXPECT_EQ(w->iBladeState, BladeState_TurnOff);
        EXPECT_EQ(w->GetBladePercentOn(), 1.0f);
        w->Update();
        EXPECT_EQ(w->iBladeState, BladeState_TurningOff);
        EXPECT_EQ(GlowFramesIn(w, BladeState_TurningOff), 64) << "1 s, whatever the extension took";
        EXPECT_EQ(w->iBladeState, BladeState_Off);
        EXPECT_EQ(w->GetBladePercentOn(), 0.0f);
        // A completed retraction clears the wait timer, so the next switching off waits the full
        // four seconds again.
        EXPECT_EQ(w->m_preOffTimer, 0.0f);
    }
}

// In PreOff and TurnOff the blade is still fully out, so a request to switch on goes straight back
// to On and leaves the time alone. From TurningOff it has to extend again and takes the time of
// the new request. While the blade is already coming out, a further request changes neither state
// nor time, so a slow one cannot slow down a fast one.
TEST_F(BrandglowTest, RequestsFromEveryState) {
    struct Case {
        int from;
        void (Brandglow::*request)();
        int to;
        float onOffTime;  // after the request (0.5 before it)
    } const cases[] = {
        {BladeState_Off, &Brandglow::TurnBladeOn, BladeState_TurnOn, 0.15f},
        {BladeState_TurningOff, &Brandglow::TurnBladeOn, BladeState_TurnOn, 0.15f},
        {BladeState_TurningOff, &Brandglow::TurnBladeOnSlow, BladeState_TurnOn, 0.75f},
        {BladeState_TurnOff, &Brandglow::TurnBladeOn, BladeState_On, 0.5f},
        {BladeState_PreOff, &Brandglow::TurnBladeOnSlow, BladeState_On, 0.5f},
        {BladeState_On, &Brandglow::TurnBladeOn, BladeState_On, 0.5f},
        {BladeState_TurnOn, &Brandglow::TurnBladeOnSlow, BladeState_TurnOn, 0.5f},
        {BladeState_TurningOn, &Brandglow::TurnBladeOn, BladeState_TurningOn, 0.5f},
        {BladeState_Off, &Brandglow::TurnBladeOff, BladeState_Off, 0.5f},
        {BladeState_TurningOn, &Brandglow::TurnBladeOff, BladeState_PreOff, 0.5f},
        {BladeState_TurningOff, &Brandglow::TurnBladeOff, BladeState_PreOff, 0.5f},
        {BladeState_Off, &Brandglow::TurnBladeOffImediate, BladeState_TurnOff, 0.5f},
        {BladeState_On, &Brandglow::TurnBladeOffImediate, BladeState_TurnOff, 0.5f},
    };
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Brandglow* w = Sword(owner);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " to " << c.to);
        w->iBladeState = c.from;
        // The value 0.5 is neither of the two extension times, so it shows whether the request
        // wrote the time.
        w->m_onOffTime = 0.5f;
        (w->*c.request)();
        EXPECT_EQ(w->iBladeState, c.to);
        EXPECT_EQ(w->m_onOffTime, c.onOffTime);
    }
    // An owner that has put its sword away ignores the fast request only.
    owner->iActorFlags |= 0x80000;
    // The last case left the sword in TurnOff, where a request would be answered with On; only
    // from Off does a refused request show as no change.
    w->iBladeState = BladeState_Off;
    w->TurnBladeOn();
    EXPECT_EQ(w->iBladeState, BladeState_Off);
    w->TurnBladeOnSlow();
    EXPECT_EQ(w->iBladeState, BladeState_TurnOn);
}

TEST_F(BrandglowTest, BackOnWhileRetractingExtendsAnewAndTheWaitKeepsWhatItHad) {
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Brandglow* w = Sword(owner);
    w->iBladeState = BladeState_TurningOff;
    w->bladeBlade.fPercentOn = 0.6f;
    w->TurnBladeOn();
    w->Update();
    // The first update takes up the request and drops the 0.6 that was left; the second adds one
    // frame. Had the old length been kept, the result would be about 0.70 instead of 0.10.
    EXPECT_EQ(w->iBladeState, BladeState_TurningOn);
    w->Update();
    EXPECT_NEAR(w->GetBladePercentOn(), kGlowDt / 0.15f, 1e-6f) << "from nothing again";
    // A second of waiting, back on, then off again: the wait goes on from one second.
    w->iBladeState = BladeState_On;
    w->TurnBladeOff();
    GlowFrames(w, 64);
    w->TurnBladeOn();
    GlowFrames(w, 10);
    w->TurnBladeOff();
    // The 64 frames before the blade came back on still count, and the 10 frames spent on do not:
    // 256 - 64 = 192. Only a finished retraction resets the timer.
    EXPECT_EQ(GlowFramesIn(w, BladeState_PreOff), 192);
}

TEST_F(BrandglowTest, TheBladeSubObjectGrowsAlongZAndTheLightFollowsTheBlade) {
    BrandglowDescriptor* d = Descriptor<BrandglowDescriptor, Brandglow>("Blade", GlowModel);
    strcpy(d->modelName, "glow");
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Brandglow* w = Sword(owner, nullptr, d);
    const int blade = w->bladeBlade.iSubObjectIdx;
    // Copied by value, so the expected numbers below do not depend on what the updates do to the
    // model.
    const QVVector3 origin = *QVModel_GetSubObjectOrigin(w->pModel, SOT_Mesh, blade);
    GameLight* light = w->bladeBlade.pLight;
    Matrix at = Matrix::identity;
    at.SetTranslation(QVVector3(100, 0, 0));
    w->SetWorldMatrix(at);
    w->TurnBladeOnSlow();
    // The extra update takes up the request; the 24 after it do the extending.
    GlowFrames(w, 1 + 24);  // 0.375 s of 0.75: half out
    ASSERT_EQ(w->iBladeState, BladeState_TurningOn);
    EXPECT_TRUE(QVModel_IsSubObjectEnabled(w->pModel, SOT_Mesh, blade)) << "shown while it extends";
    // The matrix first moves the sub-object's origin to zero and then scales z, so the
    // translation's z is scaled as well: z' = 0.5 * (z - origin.z). Without that the blade would
    // slide along the hilt as it grows instead of growing from its foot.
    const Matrix& m = w->bladeBlade.mSubobjectLocalMatrix;
    EXPECT_FLOAT_EQ(m.m[2][2], 0.5f);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], -origin.x);
    EXPECT_FLOAT_EQ(m.m[3][1], -origin.y);
    EXPECT_FLOAT_EQ(m.m[3][2], -origin.z * 0.5f);
    GlowFramesIn(w, BladeState_TurningOn);
    w->Update();
    EXPECT_FALSE(QVModel_IsSubObjectEnabled(w->pModel, SOT_Mesh, blade)) << "the owner draws the blade once out";
    EXPECT_TRUE(light->bEnabled);
    QVVector3 hit;
    // The expected place is worked out from the model, so it includes the 100 units by which the
    // sword was moved and holds for any layout of the test model.
    QVModel_CalculateRefPointWorldPosition(w->pModel, QVModel_GetRefPointIndex(w->pModel, "r_hit01"), &hit);
    EXPECT_EQ(QVVector3(light->pos.x, light->pos.y, light->pos.z), hit);
    EXPECT_EQ(light->pos.w, 130.0f) << "the radius stays";
    w->TurnBladeOffImediate();
    // One update to take up the request, 64 to retract, and one more spent in Off, after which the
    // light must be out.
    GlowFrames(w, 1 + 64 + 1);
    EXPECT_EQ(w->iBladeState, BladeState_Off);
    EXPECT_FALSE(light->bEnabled);

    // Switched off outright: in at once; switched on: white.
    w->iBladeState = BladeState_On;
    w->bladeBlade.fPercentOn = 1.0f;
    w->Disable();
    EXPECT_EQ(w->iBladeState, BladeState_Off);
    EXPECT_EQ(w->GetBladePercentOn(), 0.0f);
    // Red is set first so that the white seen after Enable must come from Enable.
    QVModel_SetColor(w->pModel, QVVector4(1, 0, 0, 1));
    w->Enable();
    EXPECT_TRUE(GlowSame(*QVModel_GetColor(w->pModel), QVVector4(1, 1, 1, 1)));
}

// The velocity is the tip's displacement between two updates, not a speed per second: from x 10 to
// x 25 it reads 15, whatever the frame time. Two updates are needed because the first one only
// provides the position to measure from.
TEST_F(BrandglowTest, TheTipsMotionIsMeasuredOnlyWhileTheBladeIsOut) {
    BrandglowDescriptor* d = Descriptor<BrandglowDescriptor, Brandglow>("Blade", GlowModel);
    strcpy(d->modelName, "glow");
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Brandglow* w = Sword(owner, nullptr, d);
    auto moveTo = [&](float x) {
        Matrix at = Matrix::identity;
        at.SetTranslation(QVVector3(x, 0, 0));
        w->SetWorldMatrix(at);
    };
    w->iBladeState = BladeState_On;
    moveTo(10);
    w->Update();
    moveTo(25);
    w->Update();
    EXPECT_EQ(w->vBladeTipVel, QVVector3(15, 0, 0));
    // In this state the old value is kept, neither measured again nor cleared; the jump of 75
    // units must not show up in it.
    w->iBladeState = BladeState_Off;
    moveTo(100);
    w->Update();
    EXPECT_EQ(w->vBladeTipVel, QVVector3(15, 0, 0)) << "not while in";
}

TEST_F(BrandglowTest, OnlyAnOutBladeSweeps) {
    // The owner faces +x; its attack's sphere reaches the dummy 200 ahead.
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0), QVVector3(1, 0, 0));
    Actor* dummy = Place("Dummy", QVVector3(200, 0, 0));
    Brandglow* w = Sword(owner);
    // The sphere is given in the owner's space, where ahead is negative z. With the owner facing
    // +x, (0, 0, -200) lands at (200, 0, 0) in the world, on the dummy, with radius 20.
    owner->m_AttackSystem_vInstantAttackSphere = QVVector4(0, 0, -200, 20);
    w->SetDamageEnabled(true, 1.0f, 0, 0, "Slash");
    GlowFrames(w, 10);
    EXPECT_EQ(dummy->m_health, 100.0f) << "off: no sweep although the window is open";
    w->TurnBladeOn();
    w->Update();
    // One hit of the type's damage of 25 from 100. The blade has not begun to lengthen at this
    // point, so the sweep depends on the state and not on the length.
    EXPECT_EQ(dummy->m_health, 75.0f) << "swept from the first update of the request";
}

// The number of sparks goes with their speed. On a wall the speed is 700 plus three times the
// tip's motion, so a tip moving 100 gives 1000 and 23 sparks; on an actor the speed is fixed at
// 1000, which gives the same 23 however fast the tip is. The count stops at 30.
TEST_F(BrandglowTest, SparksByWhatWasStruckAndHowFastTheTipMoved) {
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Actor* dummy = Place("Dummy", QVVector3(0, 0, -100));
    const QVVector3 at(0, 50, -60);
    struct Case {
        const char* what;
        bool actor;
        QVVector3 tipVel;
        size_t sparks;
    } const cases[] = {
        {"wall, still blade", false, QVVector3(0, 0, 0), 19},
        {"wall, tip moving 100 a frame", false, QVVector3(0, 0, -100), 23},
        {"wall, fast tip: the most", false, QVVector3(0, 0, -10000), 30},
        {"actor, still blade", true, QVVector3(0, 0, 0), 23},
        {"actor, fast tip", true, QVVector3(0, 0, -10000), 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        effects.ClearSparks();
        Brandglow* w = Sword(owner);
        w->vBladeTipVel = c.tipVel;
        QVCollisionInfo info;
        info.Init(dummy);
        QVCollisionResult r = Contact(c.actor ? &info : nullptr);
        MsgDamage msg(DamageType_Blade, owner, &r, nullptr);
        msg.responseType = 5;  // damaged: the database's damaged colour
        // A wall hit comes without a damage message, so there is no response to choose a colour by
        // and the default is used.
        w->OnHit(at, &r, c.actor ? &msg : nullptr);
        const std::vector<TrailParticle*> p = effects.Sparks();
        ASSERT_EQ(p.size(), c.sparks);
        // The response's colour on an actor, the default colour on a wall.
        const QVVector4 colour = c.actor ? QVVector4(1, 0, 0, 1) : QVVector4(0, 0, 1, 1);
        // Thrown from the hit point, upward on the whole, at speed S times 0.25 to 1.75.
        const float speed = c.actor ? 1000.0f : 3.0f * c.tipVel.Magnitude() + 700.0f;
        for (const TrailParticle* s : p) {
            EXPECT_EQ(s->pos, at);
            EXPECT_EQ(s->scale, 12.0f);
            EXPECT_TRUE(GlowSame(s->colour, colour));
            // The factor is slightly above the real maximum of 1.75 to allow for rounding; for a
            // still blade on a wall the bound is 1232 against 1225.
            EXPECT_LE(s->vel.Magnitude(), speed * 1.76f);
        }
        if (c.actor) {
            // The list runs from the newest spark to the oldest, so the first one thrown is at the
            // back. The owner stands at the origin and the hit is at z -60, so away from the owner
            // means negative z.
            EXPECT_LT(p.back()->vel.z, 0.0f) << "the first spark: away from the owner";
        }
    }
}

TEST_F(BrandglowTest, HitsThatThrowNothing) {
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Actor* ghost = Place("Ghost", QVVector3(0, 0, -100));
    QVCollisionInfo ghostInfo;
    ghostInfo.Init(ghost);
    struct Case {
        const char* what;
        QVCollisionInfo* entity;
        unsigned int mat;
        bool hitEffect;
    } const cases[] = {
        {"no spark system", nullptr, 0, false},
        {"a surface the blade slides off", nullptr, 0x40000, true},
        {"a surface that takes no marks", nullptr, 0x8000, true},
        {"an actor the blade passes through", &ghostInfo, 0, true},
    };
    // The ghost has no body of its own.
    CollisionData* ghostBody = ghost->pCollisionData;
    ghost->pCollisionData = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        effects.ClearSparks();
        // Clearing the sparks leaves glows and marks alone, so these are compared with the counts
        // before the hits and not with zero.
        const size_t glows = effects.Particles(0).size(), marks = effects.Decals().size();
        Brandglow* w = Sword(owner);
        if (!c.hitEffect) w->pHitEffect = nullptr;
        // With the window closed no mark would be made anyway, and the check on the marks would
        // prove nothing.
        w->SetDamageEnabled(true, 1.0f, 0, 0, nullptr);
        QVCollisionResult r = Contact(c.entity, c.mat);
        // A glow comes on only about half the hits, so a single hit without one would say little;
        // eight in a row would all miss by luck about once in 256.
        for (int i = 0; i < 8; i++) w->OnHit(QVVector3(0, 50, -60), &r, nullptr);
        EXPECT_TRUE(effects.Sparks().empty());
        EXPECT_EQ(effects.Particles(0).size(), glows);
        EXPECT_EQ(effects.Decals().size(), marks);
    }
    ghost->pCollisionData = ghostBody;
    // A spark system out of particles stops the sparks there.
    effects.ClearSparks(5);
    // A still blade on a wall asks for 19 sparks, more than the system has left, so the throw has
    // to end when CreateParticle returns null.
    QVCollisionResult wall = Contact(nullptr);
    Sword(owner)->OnHit(QVVector3(0, 50, -60), &wall, nullptr);
    EXPECT_EQ(effects.Sparks().size(), (size_t)TRAIL_PARTICLES);
    EXPECT_EQ(sparks.CreateParticle(), nullptr) << "full";
}

TEST_F(BrandglowTest, AClashGlowOnAboutHalfTheHits) {
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Brandglow* w = Sword(owner);
    EXPECT_EQ(static_cast<BrandglowDescriptor*>(w->pDescriptor)->iClashGlowPSID, 0) << "\"BladeClashGlow\"";
    QVCollisionResult wall = Contact(nullptr);
    QVUtil_gRandomSeed = 12345;
    int seed = 12345, expected = 0;
    // The same draws are made on a private copy of the seed to predict the glows. This holds only
    // while a hit takes exactly one number from the global generator; another draw from it inside
    // OnHit would shift the sequence and break the count.
    for (int i = 0; i < 40; i++) expected += QVUtil_RandomInt(&seed, 0, 2) == 0;
    for (int i = 0; i < 40; i++) w->OnHit(QVVector3(i, 0, 0), &wall, nullptr);
    const std::vector<QVParticle*> glows = effects.Particles(0);
    ASSERT_EQ((int)glows.size(), expected);
    // These bounds guard against a seed whose draws come out nearly all alike, with which the
    // equality above would show little.
    EXPECT_GT(expected, 5);
    EXPECT_LT(expected, 35);
    EXPECT_EQ(visfx.pExplorer, nullptr) << "every emission ended";
    for (const QVParticle* e : glows) {
        EXPECT_EQ(static_cast<const QVParticleSystem::ParticleData*>(e->pUserData)->GetVelocity(), QVVector3::zero);
        EXPECT_TRUE(GlowSame(QVParticle_GetColor(e), QVVector4(1, 1, 1, 1)));
        EXPECT_EQ(e->scale, 0.0f) << "the starting scale of a particle emitted by hand";
    }
}

TEST_F(BrandglowTest, SlashMarksOnlyOnStaticWallsAndOnlyWhileTheWindowIsOpen) {
    // The owner faces -z; a wall (a static sphere of radius 50) 250 ahead, a crate entity to the east.
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    // The body belongs to no entity, which makes it part of the world. The crate below is static
    // as well, so the entity behind the body is what sets the two apart.
    Body(nullptr, QVVector3(0, 0, -250), QVCM_Static);
    LitGameProp* crate = Entity<LitGameProp>(Type<LitGameProp>("Wall"));
    Body(crate, QVVector3(500, 0, -250), QVCM_Static);
    QVCollisionResult wall = Contact(nullptr);
    Brandglow* w = Sword(owner);
    w->vBladeTipVel = QVVector3(0, 0, -50);
    // Sparks do not need the damage window, marks do; the same hit is repeated below with the
    // window open.
    w->OnHit(QVVector3(0, 0, -190), &wall, nullptr);
    EXPECT_FALSE(effects.Sparks().empty());
    EXPECT_TRUE(effects.Decals().empty()) << "the window is closed";
    w->SetDamageEnabled(true, 1.0f, 0, 0, nullptr);
    w->OnHit(QVVector3(0, 0, -190), &wall, nullptr);
    ASSERT_EQ(effects.Decals().size(), 1u);
    const DecalStruct& mark = *effects.Decals()[0];
    EXPECT_EQ(mark.pDesc, DecalFX::ResolveDecalDesc("FX_DecalBladeSlash"));
    // The ray meets the sphere's face at z -200, whose normal points back at the owner.
    EXPECT_NEAR(mark.mLTW.m[3][2], -200.0f + 0.15f, 0.01f);
    EXPECT_NEAR(mark.mLTW.m[2][2], -1.0f, 1e-3f) << "facing along the normal";
    // The length varies from mark to mark, so it is checked as a range; the other two sizes are
    // the fixed 10 of the decal's data.
    EXPECT_GE(mark.vScale.x, 50.0f);
    EXPECT_LE(mark.vScale.x, 80.0f);
    EXPECT_EQ(mark.vScale.y, 10.0f);
    EXPECT_EQ(mark.vScale.z, 10.0f);
    // In front of the crate: no mark on an entity.
    owner->pLocalToWorld->SetTranslation(QVVector3(500, 0, 0));
    if (owner->pCollisionData && owner->pCollisionData->pColObj) owner->pCollisionData->pColObj->pos = QVVector3(500, 0, 0);
    // The contact passed in still says it struck the world, so the mark is refused because of what
    // the ray finds in front of the owner, not because of the contact.
    w->OnHit(QVVector3(500, 0, -190), &wall, nullptr);
    EXPECT_EQ(effects.Decals().size(), 1u);
}

TEST(BrandglowSpeaker, FiveSoundsGoOnTheRemote) {
    // The sound numbers are globals, so they are saved here and put back at the end. The checks in
    // between are EXPECTs, which carry on after a failure, so the restoring is reached.
    const int saved[] = {GS_BerrikBladeStrikeHoz, GS_BerrikBladeStrikeVert, GS_BlasterVXT, GS_BlasterVXTPistol,
                         GS_JoryStammPistolFire,  GS_BladeStrikeHozWii,    GS_BladeStrikeVertWii,
                         GS_BlasterVXTWii,        GS_JoryStammPistolFireWii};
    GS_BerrikBladeStrikeHoz = 10, GS_BerrikBladeStrikeVert = 11, GS_BlasterVXT = 12, GS_BlasterVXTPistol = 13,
    GS_JoryStammPistolFire = 14;
    GS_BladeStrikeHozWii = 20, GS_BladeStrikeVertWii = 21, GS_BlasterVXTWii = 22, GS_JoryStammPistolFireWii = 24;
    // Both blaster sounds, 12 and 13, share the remote sound 22. 15 belongs to no sound, and 20 is
    // itself a remote sound, which is not mapped again. The -7 stands for a number left untouched.
    const int cases[][2] = {{10, 20}, {11, 21}, {12, 22}, {13, 22}, {14, 24}, {15, -7}, {20, -7}};
    for (const auto& c : cases) {
        int wii = -7;
        float volume = -1.0f;
        EXPECT_EQ(SoundGoesOnWiimote(c[0], wii, volume), c[1] != -7) << c[0];
        EXPECT_EQ(wii, c[1]);
        EXPECT_EQ(volume, c[1] != -7 ? 1.0f : -1.0f) << "nothing written for another sound";
    }
    GS_BerrikBladeStrikeHoz = saved[0], GS_BerrikBladeStrikeVert = saved[1], GS_BlasterVXT = saved[2];
    GS_BlasterVXTPistol = saved[3], GS_JoryStammPistolFire = saved[4], GS_BladeStrikeHozWii = saved[5];
    GS_BladeStrikeVertWii = saved[6], GS_BlasterVXTWii = saved[7], GS_JoryStammPistolFireWii = saved[8];
}

// The hum: it starts only together with a turn-on sound and stops when the
// blade is in or the sword is switched off. The sounds are objects of an
// event the database lacks, so that they play nothing.
TEST_F(BrandglowTest, TheHumRunsFromTheTurnOnSoundUntilTheBladeIsIn) {
    Actor* owner = Place("Fighter", QVVector3(0, 0, 0));
    Brandglow* w = Sword(owner);
    QVSound on{}, off{}, hum{};
    for (QVSound* s : {&on, &off, &hum}) s->id = s->channel = -1;
    // Only the hum is given at first, to show that having a hum sound is not enough to start it.
    w->m_pBladeHumSound = &hum;
    w->TurnBladeOn();
    w->Update();
    EXPECT_FALSE(w->m_IsHumPlaying) << "no turn-on sound, no hum";
    // The first request left the blade extending, and in that state a new one is ignored, so the
    // state is put back by hand.
    w->iBladeState = BladeState_Off;
    w->m_pTurnOnSound = &on;
    w->m_pTurnOffSound = &off;
    w->TurnBladeOn();
    w->Update();
    EXPECT_TRUE(w->m_IsHumPlaying);
    GlowFramesIn(w, BladeState_TurningOn);
    w->TurnBladeOff();
    GlowFramesIn(w, BladeState_PreOff);
    // One update to begin the retraction and 63 of its 64 frames; the single update after the
    // check brings the blade in.
    GlowFrames(w, 1 + 63);
    EXPECT_TRUE(w->m_IsHumPlaying) << "until the blade is in";
    w->Update();
    EXPECT_EQ(w->iBladeState, BladeState_Off);
    EXPECT_FALSE(w->m_IsHumPlaying);
    // Switching the sword off stops it at once.
    w->TurnBladeOn();
    w->Update();
    ASSERT_TRUE(w->m_IsHumPlaying);
    w->Disable();
    EXPECT_FALSE(w->m_IsHumPlaying);
    EXPECT_EQ(w->iBladeState, BladeState_Off);
    // The three sounds are locals of this test while the sword lives on into TearDown, so it must
    // not keep pointers to them.
    w->m_pTurnOnSound = w->m_pTurnOffSound = w->m_pBladeHumSound = nullptr;
}

}  // namespace
